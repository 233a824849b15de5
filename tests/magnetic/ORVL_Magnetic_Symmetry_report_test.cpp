// Reports of magnetic structures read from .qvl blocks: magnetic sets and basis functions, Fourier
// coefficients with and without phases, centring vectors, domains and moments induced by a field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "support/listing_support.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace SF = ORVL_Structure_Files;
namespace CM = ORVL_Cell_Metrics;

using vx::rt::V3;

namespace {

SF::File_Lines block(const std::string& name) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/magnetic/qvl/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> v;
  for (std::string s; std::getline(in, s);) v.push_back(s);
  SF::File_Lines f;
  f.Count = static_cast<int>(v.size());
  f.Lines.allocate(f.Count);
  for (int i = 1; i <= f.Count; ++i) f.Lines(i) = v[static_cast<size_t>(i - 1)];
  return f;
}

struct Structure {
  ms::Magnetic_Kvector_Symmetry kv;
  ORVL_Atoms::Magnetic_Atom_List atoms;
  ms::Magnetic_Domain domains;
};

void read(const std::string& name, Structure& s) {
  ::setenv("VARDEX", VX_SHARE_DIR, 1);
  int first = 0, last = 0;
  ms::Read_Magnetic_Structure(block(name), first, last, s.kv, s.atoms, nullptr, &s.domains);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << name << ": " << ms::Magnetic_Symmetry_Error_Text.trimmed();
}

CM::Cell_Type tetragonal_cell() {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics(V3<float>{4.0f, 4.0f, 6.0f}, V3<float>{90.0f, 90.0f, 90.0f}, cell);
  return cell;
}

class MagneticStructureReport : public vxtest::UnitListingTest {
 protected:
  MagneticStructureReport() : UnitListingTest("vx_magnetic_report_") {}
  static constexpr int Unit = 43;

  void ExpectGolden(const std::string& input, const std::string& golden, bool with_domains,
                    const std::optional<CM::Cell_Type>& cell = std::nullopt) {
    Structure s;
    read(input, s);
    const auto got = Capture(Unit, [&] {
      ms::Write_Magnetic_Structure_Info(Unit, s.kv, s.atoms, with_domains ? &s.domains : nullptr, cell);
    });
    EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << input;
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + golden);
      f << "# Write_Magnetic_Structure_Info of Read_Magnetic_Structure(qvl/" << input << ")"
        << (with_domains ? " with its domains" : "") << (cell ? " and the cell 4 4 6 90 90 90" : "")
        << " (tests/magnetic/ORVL_Magnetic_Symmetry_report_test.cpp)\n";
      for (const auto& l : got) f << l << "\n";
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("magnetic", "report/" + golden), input);
  }
};

// Magnetic sets beside irreducible representations with real and complex basis functions; a k = 2H
// vector, whose coefficients are written without a phase.
TEST_F(MagneticStructureReport, HalfKWithBasisFunctions) { ExpectGolden("half_k.qvl", "half_k.txt", false); }

// The centred lattice with the inversion at the origin: anti-centric moments, one centring vector.
TEST_F(MagneticStructureReport, CentredLatticeWithInversion) {
  ExpectGolden("lattice_minus_i.qvl", "lattice_minus_i.txt", false);
}

// A general k with phases: complex coefficients turned by the magnetic operators, and the image of an
// operator that differs from an earlier one by the centring translation left out.
TEST_F(MagneticStructureReport, HelixWithPhasesOnACentredLattice) {
  ExpectGolden("helix_c_centred.qvl", "helix_c_centred.txt", false);
}

// No atoms: only the symmetry and the domains.
TEST_F(MagneticStructureReport, DomainsWithoutAtoms) { ExpectGolden("domains.qvl", "domains.txt", true); }

// The operators of the space-group line, the induced moments of each image and the local tensors.
TEST_F(MagneticStructureReport, MomentsInducedByTheAppliedField) {
  ExpectGolden("applied_field_tetragonal.qvl", "applied_field_tetragonal.txt", false, tetragonal_cell());
}

TEST_F(MagneticStructureReport, KVectorLineAndFieldWithoutACell) {
  Structure s;
  read("half_k.qvl", s);
  auto got = Capture(Unit, [&] { ms::Write_Magnetic_Structure_Info(Unit, s.kv, s.atoms); });
  EXPECT_NE(std::find(got.begin(), got.end(), " => Propagation vectors # 1 = (  0.5000  0.0000  0.0000 )"), got.end());

  // Without the cell the field's structure is listed with its coefficients, not its induced moments.
  Structure f;
  read("applied_field_tetragonal.qvl", f);
  got = Capture(Unit, [&] { ms::Write_Magnetic_Structure_Info(Unit, f.kv, f.atoms); });
  int chi = 0, induced = 0, images = 0;
  for (const auto& l : got) {
    chi += l.rfind("     Chi-Tensor( Chi11", 0) == 0;
    induced += l.find("Induced moment") != std::string::npos;
    images += l.rfind(" =>  Atom Ho1", 0) == 0;
  }
  EXPECT_EQ(chi, 2);
  EXPECT_EQ(induced, 0);
  EXPECT_EQ(images, 4);  // one for each operator given: the inversion half is not listed
}

TEST_F(MagneticStructureReport, ZeroFieldDirectionIsRefused) {
  Structure s;
  read("applied_field_tetragonal.qvl", s);
  s.atoms.Field_Direction = V3<float>{0.0f, 0.0f, 0.0f};
  const auto got = Capture(Unit, [&] { ms::Write_Magnetic_Structure_Info(Unit, s.kv, s.atoms, nullptr, tetragonal_cell()); });
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(), " Error in the applied magnetic field: the field direction is zero");
  EXPECT_TRUE(got.empty());
}

}  // namespace
