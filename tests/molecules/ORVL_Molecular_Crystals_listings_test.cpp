/*
 * Captures what the molecule and crystal writers print on a numbered output unit and compares it
 * line by line with stored golden files. One builder makes the input molecules, free or placed in
 * a crystal, and fills them with distinct values so that a swapped or missing field changes the
 * text. Two tests also check single lines directly, for output that must be absent or must end in
 * a certain way. The unit given to the capture and to the writer has to be the same, 45
 * throughout.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "support/listing_support.hpp"
#include "support/molecule_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
using molecule_support::make_molecule;

// Gives the tests one comparison that can also regenerate the golden files.
class Listings : public vxtest::UnitListingTest {
 protected:
  Listings() : UnitListingTest("mol_listings_") {}
  // The listing against its golden file; with VX_GOLDEN_OUT set the file is written there instead.
  void expect_golden(const vxtest::Lines& got, const std::string& name, const std::string& banner) {
    // In this mode nothing is compared, so a passing run says nothing about the listing. The
    // directory must already exist, since the stream creates just the file.
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + name);
      f << banner << '\n';
      for (const auto& l : got) f << l << '\n';
      return;
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("molecules", name), name);
  }
};

// One molecule of each coordinate type, C with a DU (free) or ZE (placed) marker atom.
MC::Molecule_Record molecule_of(char type, bool in_crystal) {
  MC::Molecule_Record m = make_molecule({{"C1", "C", 1.25, -0.5, 0.75, 0, 0, 0},
                                         {"C2", "C", 2.5, 0.125, -1.0, 1, 0, 0},
                                         {"X3", in_crystal ? "ZE" : "DU", 3.0, 3.0, 3.0, 1, 2, 0}},
                                        type);
  m.Name = std::string("mol ") + type;
  // Not symmetric, so exchanging rows and columns would show in the listing.
  m.Orientation_Matrix = {0.f, 1.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
  // A free molecule stops here and keeps its defaults for centre, orientation and tensors.
  if (!in_crystal) return m;
  m.In_Crystal = true;
  m.Angle_Type = type == 'F' ? "E" : "P";
  m.Centre = {0.25f, 0.5f, 0.125f};
  m.Centre_Codes = {11.f, 0.f, 21.f};
  m.Orientation = {30.f, 45.f, -60.f};
  m.Orientation_Codes = {0.f, 31.f, 0.f};
  // The tensors below are filled for every type, even where this text is blank or leaves out a
  // letter.
  m.Tensor_Type = type == 'C' ? "TLS" : type == 'F' ? "TS " : "   ";
  for (int k = 1; k <= 6; ++k) {
    m.T_Tensor(k) = 0.01f * k;
    m.T_Codes(k) = static_cast<float>(40 + k);
    m.L_Tensor(k) = 0.5f * k;
    m.L_Codes(k) = static_cast<float>(50 + k);
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Value and code both tell the position: row 2, column 1 holds 0.021 with code 64.
      m.S_Tensor(i, j) = 0.001f * static_cast<float>(10 * i + j);
      m.S_Codes(i, j) = static_cast<float>(60 + 3 * (i - 1) + j);
    }
  m.Coordinate_Codes(2, 1) = 71.f;
  m.Occ_Codes(2) = 0.00002f;  // just above the threshold: a code row
  m.Biso_Codes(3) = 0.00001f;  // not above it: none
  return m;
}

// Goes into regenerated files as their first line; the comparison itself does not use it.
const char Banner[] = "! Golden listing made by tests/molecules/ORVL_Molecular_Crystals_listings_test.cpp";

TEST_F(Listings, MoleculesOfEachTypeWithShortHeaders) {
  const vxtest::Lines got = Capture(45, [] {
    // Mixes upper and lower case and adds 'Q', a letter outside the four coordinate types, so the
    // fallback output is covered too.
    for (char type : {'C', 'f', 'S', 'Z', 'Q'}) MC::Write_Molecule(molecule_of(type, false), 45);
  });
  expect_golden(got, "write_molecule_free.txt", Banner);
}

TEST_F(Listings, PlacedMoleculesOfEachTypeWithLongHeaders) {
  const vxtest::Lines got = Capture(45, [] {
    for (char type : {'C', 'F', 's', 'z', 'Q'}) MC::Write_Molecule(molecule_of(type, true), 45);
  });
  expect_golden(got, "write_molecule_in_crystal.txt", Banner);
}

TEST_F(Listings, CentreOfAMoleculeWithOnlyMarkerAtomsIsNotWritten) {
  MC::Molecule_Record m = make_molecule({{"D1", "DU", 1.0, 2.0, 3.0}}, 'C');
  const vxtest::Lines got = Capture(45, [&] { MC::Write_Molecule(m, 45); });
  for (const auto& l : got) EXPECT_EQ(l.find("Geometrical centre"), std::string::npos) << l;
  // Must come before the index below: with fewer than four lines the unsigned subtraction would
  // wrap round.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[got.size() - 4], "  => Euler Matrix of molecule ( test molecule ):");
}

TEST_F(Listings, FreeAtomsAndTheWholeCrystal) {
  MC::Molecular_Crystal_Record crystal;
  // Sizes the crystal for two free atoms and one molecule, so it has to run before any of them is
  // filled.
  MC::Init_Molecular_Crystal(crystal, 2, 1);
  ORVL_Cell_Metrics::Set_Cell_Metrics({10.f, 11.f, 12.f}, {90.f, 100.f, 90.f}, crystal.Cell);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", crystal.Group);
  crystal.Free_Atoms(1).Label = "Fe1";
  crystal.Free_Atoms(1).Chemical_Symbol = "Fe";
  crystal.Free_Atoms(1).Position = {0.1f, 0.2f, 0.3f};
  crystal.Free_Atoms(1).Occupancy = 0.5f;
  crystal.Free_Atoms(1).B_Iso = 0.75f;
  crystal.Free_Atoms(2).Label = "O15_long_label1";  // the symbol and numbers overwrite it
  crystal.Free_Atoms(2).Chemical_Symbol = "O";
  crystal.Molecules(1) = molecule_of('C', true);
  const vxtest::Lines got = Capture(45, [&] { MC::Write_Molecular_Crystal(crystal, 45); });
  expect_golden(got, "write_molecular_crystal.txt", Banner);

  // No free atoms and no molecules: the listing ends after the group's listing and its blank line.
  MC::Molecular_Crystal_Record bare;
  // Cell and group are copied so that the two listings differ in their atoms and molecules alone.
  bare.Cell = crystal.Cell;
  bare.Group = crystal.Group;
  const vxtest::Lines short_listing = Capture(45, [&] { MC::Write_Molecular_Crystal(bare, 45); });
  // Stops the test on an empty listing, as back() needs at least one line.
  ASSERT_FALSE(short_listing.empty());
  EXPECT_EQ(short_listing.back(), " ");
  for (const auto& l : short_listing) EXPECT_EQ(l.find("Free Atoms"), std::string::npos);
}

}  // namespace
