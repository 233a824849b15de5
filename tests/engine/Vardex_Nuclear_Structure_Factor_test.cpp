// Nuclear structure factor: NaCl (neutrons), an acentric group with anomalous scattering and P -1 against
// cctbx; every derivative against a central difference; multipliers; closed forms of the special paths
// (one operator, partial structure factors, tabulated and electron factors, phase angle); the same structures
// as eight atoms or more; the vector kernels against the C library and the exact values; form-factor objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/strf_reference_test_support.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace FF = Vardex_Form_Factor;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;

// ------------------------------------------------------------------------------------------------ fixture

using strf_reference::Atom;
using strf_reference::Case;
using strf_reference::read_reference;
using strf_reference::Refl;
using strf_reference::Species;

const std::vector<Case>& reference() {
  static const std::vector<Case> cases = read_reference();
  return cases;
}

const Case& reference_case(const std::string& name) {
  for (const Case& c : reference())
    if (c.name == name) return c;
  static Case none;
  ADD_FAILURE() << "no reference case " << name;
  return none;
}

// ------------------------------------------------------------------------------------------------ run data

// A fresh one-pattern, one-phase job with small run-sized arrays. A run starts with no object frames: those of an
// earlier test's objects would otherwise serve this test's atoms of the same number.
void fresh_job() {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  FF::Reset_Form_Factor_Variables();
  RD::Clear_Phase_Record(RD::Phase(1));
  for (int a = 1; a <= 20; ++a) {
    RD::Atoms(a) = RD::Control_Atom_Record{};
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(a, 1) = 0;
  }
  RD::Run.N_Refined = 0;
  RD::Run.Cry = 0;
  RD::Run.Rpa = 0;
  RD::Run.ipow = 0;
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Pattern(1).Nsc = 0;
  RD::Pattern(1).Fou = 0;
  RD::Phase_Pattern(1, 1).Irf = 0;
  RD::Phase_Pattern(1, 1).Jtyp = 0;
}

// The phase's operators, centring and multiplicity factors as the control-file reader derives them.
void set_group(const std::string& symbol) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Isy = 0;
  CS::Set_SpaceGroup(symbol, ph.SpG);
  ASSERT_FALSE(CS::Symmetry_Error) << symbol;
  ph.Nsym = ph.SpG.Reduced_Operator_Count;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, symbol, D::NMAGM);
}

// The case's group, species slots and atom rows; every atom parameter unrefined.
void load_case(const Case& c) {
  fresh_job();
  set_group(c.group);
  RD::Phase(1).Nat = static_cast<int>(c.atoms.size());
  RD::Phase_Pattern(1, 1).Jtyp = c.radiation;
  for (size_t k = 0; k < c.species.size(); ++k) {
    const int slot = static_cast<int>(k) + 1;
    SD::Species_Slot& species = RD::Pattern(1).Scat(slot);
    species.Symbol = c.species[k].name;
    for (int i = 1; i <= 9; ++i) species.Table(i) = static_cast<float>(c.species[k].coef[i - 1]);
    species.N_Table = 0;
    species.Value1 = static_cast<float>(c.species[k].fp);
    species.Value2 = static_cast<float>(c.species[k].fpp);
  }
  Vardex_Test_Access::values<SD::Scattering_Data_Store>().Species_Count(1) = static_cast<int>(c.species.size());
  for (size_t j = 0; j < c.atoms.size(); ++j) {
    const Atom& a = c.atoms[j];
    RD::Control_Atom_Record& at = RD::Atoms(static_cast<int>(j) + 1);
    at.Atom = a.label;
    at.Typ = c.species[static_cast<size_t>(a.species - 1)].name;
    for (int i = 0; i < 3; ++i) at.Val(i + 1) = static_cast<float>(a.x[i]);
    at.Val(4) = static_cast<float>(a.biso);
    at.Val(5) = static_cast<float>(a.occ);
    for (int i = 0; i < 6; ++i) at.Val(13 + i) = static_cast<float>(a.beta[i]);
    at.N_t = 2;  // the betas are differentiated
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(static_cast<int>(j) + 1, 1) = a.species;
  }
}

V3<float> hv(const int h[3]) {
  return V3<float>{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

// When set, every structure factor takes the oriented objects' parameters afresh, as a new cycle does, so that
// a difference quotient sees the moved values.
bool Fresh_Frames = false;

double strf(const Refl& r, int refl = 1) {
  static int cycle = 100;
  if (Fresh_Frames) FF::Start_Cycle(++cycle);
  float f2 = 0.0f;
  const RD::Phase_Record& ph = RD::Phase(1);
  NS::Strf_Nuclear(1, refl, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv(r.h), static_cast<float>(r.s2), f2);
  return static_cast<double>(f2);
}

std::string hkl(const Refl& r) {
  return std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " + std::to_string(r.h[2]);
}

// F(-h) of the case when listed, else the value a centric or non-dispersive structure gives: F(h)*.
std::complex<double> friedel_mate(const Case& c, const Refl& r) {
  for (const Refl& o : c.refls)
    if (o.h[0] == -r.h[0] && o.h[1] == -r.h[1] && o.h[2] == -r.h[2]) return o.F;
  return std::conj(r.F);
}

double case_scale(const Case& c) {
  double s = 1.0;
  for (const Refl& r : c.refls) s = std::max(s, std::abs(r.F));
  return s;
}

// The case with each atom split into copies at the same place, each with its share of the occupancy: the same
// structure factors, summed over more atoms (eight or more take the kernels of a large structure).
Case split(const Case& c, int copies) {
  Case s = c;
  s.atoms.clear();
  for (const Atom& a : c.atoms)
    for (int k = 0; k < copies; ++k) {
      Atom part = a;
      part.label += std::to_string(k + 1);
      part.occ /= copies;
      s.atoms.push_back(part);
    }
  return s;
}

// ------------------------------------------------------------------------------------------------ values

namespace {

// Every reflection of the loaded case: F and the powder intensity (the mean of the Friedel pair) against cctbx's.
void expect_cctbx_values(const Case& c) {
  const double scale = case_scale(c);
  for (const Refl& r : c.refls) {
    const double f2 = strf(r);
    const std::complex<double> F(D::ASFA(1, 1), D::BSFA(1, 1));
    EXPECT_NEAR(F.real(), r.F.real(), 2e-5 * scale) << c.name << " " << hkl(r);
    EXPECT_NEAR(F.imag(), r.F.imag(), 2e-5 * scale) << c.name << " " << hkl(r);
    const double mean = 0.5 * (std::norm(r.F) + std::norm(friedel_mate(c, r)));
    EXPECT_NEAR(f2, mean, 4e-5 * scale * scale) << c.name << " " << hkl(r);
  }
}

}  // namespace

TEST(Strf_Nuclear, StructureFactorsEqualCctbx) {
  ASSERT_EQ(reference().size(), 3u);
  for (const Case& c : reference()) {
    load_case(c);
    expect_cctbx_values(c);
  }
}

// From eight atoms on the phases' cosines and sines and the exponentials are made in single precision and the sums
// over the atoms run as eight chains: the structure factors stay within single precision of cctbx's, with
// the anomalous pair, and the derivatives equal their central differences.
TEST(Strf_Nuclear, LargeStructuresEqualCctbx) {
  for (const Case& small : reference()) {
    const Case c = split(small, 4);
    ASSERT_GE(c.atoms.size(), 8u);
    load_case(c);
    expect_cctbx_values(c);
  }
}

// The same structures with their species slots filled by the species set-up from the suite's chemical
// tables (Cu K-alpha1 dispersion terms, element scattering lengths): the values fed to cctbx are the run's.
TEST(Strf_Nuclear, SpeciesFromTheRunSetupEqualCctbx) {
  engine_test::Scratch_Folder folder("strf_nuclear_species");
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "species.out", o);
  for (const Case& c : reference()) {
    load_case(c);
    for (int k = 1; k <= D::N_SPE; ++k) RD::Pattern(1).Scat(k) = RD::Scattering_Entry{};
    for (size_t j = 0; j < c.atoms.size(); ++j)
      Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(static_cast<int>(j) + 1, 1) = 0;
    RD::Phase_Pattern(1, 1).Contributes = 1;
    SD::Set_Chemical_Species(1, 1, RD::Phase(1).Nat, 0, 3, c.radiation, {RD::Pattern(1).Scat, RD::Phase(1).Phase_Counter});
    ASSERT_EQ(SD::Species_Count(1), static_cast<int>(c.species.size())) << c.name;
    for (size_t k = 0; k < c.species.size(); ++k) {
      const int slot = static_cast<int>(k) + 1;
      for (int i = 1; i <= 9; ++i)
        EXPECT_NEAR(SD::Species_Coef(i, slot, 1), c.species[k].coef[i - 1], 1e-5) << c.name << " " << slot;
      EXPECT_NEAR(SD::Species_Fp(slot, 1), c.species[k].fp, 1e-5) << c.name << " " << slot;
      EXPECT_NEAR(SD::Species_Fpp(slot, 1), c.species[k].fpp, 1e-5) << c.name << " " << slot;
    }
    for (size_t j = 0; j < c.atoms.size(); ++j)
      EXPECT_EQ(SD::Atom_Species(static_cast<int>(j) + 1, 1), c.atoms[j].species) << c.name << " " << j;
    const double scale = case_scale(c);
    for (const Refl& r : c.refls) {
      strf(r);
      EXPECT_NEAR(D::ASFA(1, 1), r.F.real(), 2e-5 * scale) << c.name << " " << hkl(r);
      EXPECT_NEAR(D::BSFA(1, 1), r.F.imag(), 2e-5 * scale) << c.name << " " << hkl(r);
    }
  }
  vx::rt::close(7);
}

TEST(Strf_Nuclear, FriedelPairsDifferWhenObservedApart) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  load_case(c);
  RD::Phase_Pattern(1, 1).Irf = 4;
  RD::Run.ipow = 0;
  const double scale = case_scale(c);
  int pairs = 0;
  for (const Refl& r : c.refls) {
    const double f2 = strf(r);
    EXPECT_NEAR(f2, std::norm(r.F), 4e-5 * scale * scale) << hkl(r);
    const double mate = std::norm(friedel_mate(c, r));
    const double diff = std::abs(std::norm(r.F) - mate);
    if (r.h[0] > 0 && diff > 0.003 * std::norm(r.F)) {
      Refl m = r;
      for (int& i : m.h) i = -i;
      EXPECT_GT(std::abs(f2 - strf(m)), 0.5 * diff) << hkl(r);
      ++pairs;
    }
  }
  EXPECT_GE(pairs, 3);
  // ipow 2 and above: powder-like, the mean again.
  RD::Run.ipow = 2;
  const Refl& r = c.refls.front();
  EXPECT_NEAR(strf(r), 0.5 * (std::norm(r.F) + std::norm(friedel_mate(c, r))), 4e-5 * scale * scale);
}

// One atom and one operator: |F|^2 = (occ Tiso)^2 (f^2 + f''^2) whatever the operator; operator ranges add.
TEST(Strf_Nuclear, AtomOperatorRangesInAndFin) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  load_case(c);
  RD::Phase(1).Nat = 1;
  const Refl& r = c.refls[0];
  const Species& zn = c.species[0];
  double fx = zn.coef[8];
  for (int i = 0; i < 4; ++i) fx += zn.coef[2 * i] * std::exp(-zn.coef[2 * i + 1] * r.s2);
  const double f = fx + zn.fp;
  const double t = std::exp(-0.55 * r.s2);
  struct Range {
    int in, fin;
  };
  std::complex<double> sum_parts;
  for (Range g : {Range{1, 1}, Range{2, 2}, Range{3, 3}, Range{4, 4}}) {
    RD::Atoms(1).In = g.in;
    RD::Atoms(1).Fin = g.fin;
    const double f2 = strf(r);
    EXPECT_NEAR(f2, t * t * (f * f + zn.fpp * zn.fpp), 1e-4 * f2) << g.in;
    sum_parts += std::complex<double>(D::ASFA(1, 1), D::BSFA(1, 1));
  }
  RD::Atoms(1).In = 2;
  RD::Atoms(1).Fin = 3;
  strf(r);
  std::complex<double> mid(D::ASFA(1, 1), D::BSFA(1, 1));
  RD::Atoms(1).In = 1;
  RD::Atoms(1).Fin = 1;
  strf(r);
  std::complex<double> first(D::ASFA(1, 1), D::BSFA(1, 1));
  RD::Atoms(1).In = 4;
  RD::Atoms(1).Fin = 4;
  strf(r);
  std::complex<double> last(D::ASFA(1, 1), D::BSFA(1, 1));
  RD::Atoms(1).In = 0;
  RD::Atoms(1).Fin = 0;
  strf(r);
  std::complex<double> all(D::ASFA(1, 1), D::BSFA(1, 1));
  EXPECT_NEAR(std::abs(first + mid + last - all), 0.0, 1e-4 * std::abs(all));
  EXPECT_NEAR(std::abs(sum_parts - all), 0.0, 1e-4 * std::abs(all));
}

// x, y, z, B, occupancy and the six betas of atoms 1 to 3 refined: parameters 1 to 33.
void refine_first_three_atoms() {
  for (int a = 1; a <= 3; ++a)
    for (int slot : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
      RD::Atoms(a).Num(slot) = 11 * (a - 1) + (slot <= 5 ? slot : slot - 7);
      RD::Atoms(a).Code(slot) = 1.0f;
    }
}

// F^2, A and B of one reflection of phase 1 in pattern 1, as the cycles call the kernel.
struct F2_A_B {
  float f2, A, B;
};

F2_A_B f2_a_b(const Refl& r) {
  float f2 = 0.0f;
  NS::Strf_Nuclear(1, 1, 1, RD::Phase(1).Nsym, RD::Phase(1).Nat, 0, RD::Phase(1).Cen, hv(r.h),
                   static_cast<float>(r.s2), f2);
  return F2_A_B{f2, D::ASFA(1, 1), D::BSFA(1, 1)};
}

// The result of call with the tables the structure factor keeps made afresh: a call for a single atom, which
// changes the atom count and the species used, goes before it.
template <typename Call>
auto call_afresh(Call call) {
  const int nat = RD::Phase(1).Nat;
  RD::Phase(1).Nat = 1;
  call();
  RD::Phase(1).Nat = nat;
  return call();
}

// The atom values are kept from call to call: a value changed between two calls counts at the second, bit for
// bit as in a table made afresh (after a call for another atom count), derivatives included.
TEST(Strf_Nuclear, ChangedAtomValuesCountAtTheNextCall) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species;
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"x", [] { RD::Atoms(2).Val(1) += 0.01f; }},
      {"z", [] { RD::Atoms(3).Val(3) = -RD::Atoms(3).Val(3); }},
      {"Biso", [] { RD::Atoms(1).Val(4) += 0.3f; }},
      {"Occ", [] { RD::Atoms(3).Val(5) *= 0.5f; }},
      {"beta11 of an isotropic atom", [] { RD::Atoms(1).Val(13) = 0.004f; }},
      {"beta23", [] { RD::Atoms(2).Val(18) = 0.002f; }},
      {"operator range", [] { RD::Atoms(2).In = 1, RD::Atoms(2).Fin = 2; }},
      {"species", [&] { species(3, 1) = 1; }},
  };
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  struct Result {
    float f2, A, B;
    std::vector<float> deriv;
  };
  const Refl& r = c.refls[1];
  auto call = [&] {
    for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.0f;
    float f2 = 0.0f;
    NS::Strf_Nuclear(1, 1, 1, RD::Phase(1).Nsym, RD::Phase(1).Nat, 0, RD::Phase(1).Cen, hv(r.h),
                     static_cast<float>(r.s2), f2);
    return Result{f2, D::ASFA(1, 1), D::BSFA(1, 1), std::vector<float>(&D::DERIV(1), &D::DERIV(1) + 33)};
  };
  for (const Change& change : changes) {
    load_case(c);
    RD::Run.N_Refined = 33;
    refine_first_three_atoms();
    const Result before = call();
    change.apply();
    const Result after = call();
    const Result fresh = call_afresh(call);
    EXPECT_NE(bits(after.A), bits(before.A)) << change.what;
    EXPECT_EQ(bits(after.f2), bits(fresh.f2)) << change.what;
    EXPECT_EQ(bits(after.A), bits(fresh.A)) << change.what;
    EXPECT_EQ(bits(after.B), bits(fresh.B)) << change.what;
    for (size_t n = 0; n < fresh.deriv.size(); ++n)
      EXPECT_EQ(bits(after.deriv[n]), bits(fresh.deriv[n])) << change.what << " parameter " << n + 1;
  }
}

// The kernel knows the atom rows unchanged by their generation, which every write access counts: a value written
// through each way the owners reach the rows (a row, the whole table as its presets walk it, a table assigned
// whole) counts at the next call, which gives what a table made afresh gives; a read through the module's view
// counts nothing. A stale F here would be a wrong result.
TEST(Strf_Nuclear, EveryWriteAccessToTheAtomRowsCountsAtTheNextCall) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  // Every owner's view and the tests' are the one table.
  EXPECT_EQ(static_cast<const void*>(&RD::Atoms), static_cast<const void*>(&Vardex_Run_Data::Atoms));
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"a row", [] { RD::Atoms(2).Val(1) += 0.01f; }},
      {"the whole table, row by row", [] {
         for (RD::Control_Atom_Record& at : RD::Atoms) at.Val(RD::atom::Biso) += 0.25f;
       }},
      {"a table assigned whole", [] {
         Vardex_Run_Data::Atom_Rows::Table rows = Vardex_Run_Data::Atoms;
         rows(3).Val(RD::atom::Occ) *= 0.5f;
         RD::Atoms = rows;
       }},
  };
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  using Result = F2_A_B;
  const Refl& r = c.refls[1];
  auto call = [&] { return f2_a_b(r); };
  for (const Change& change : changes) {
    load_case(c);
    const Result before = call();
    const std::uint64_t generation = Vardex_Run_Data::Atoms.Generation();
    // Reads through the module's view leave the generation as it is.
    float sum = Vardex_Run_Data::Atoms(1).Val(RD::atom::X);
    for (const RD::Control_Atom_Record& at : Vardex_Run_Data::Atoms) sum += at.Val(RD::atom::X);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(Vardex_Run_Data::Atoms.Generation(), generation) << change.what;
    change.apply();
    EXPECT_GT(Vardex_Run_Data::Atoms.Generation(), generation) << change.what;
    const Result after = call();
    const Result fresh = call_afresh(call);
    EXPECT_NE(bits(after.A), bits(before.A)) << change.what;
    EXPECT_EQ(bits(after.f2), bits(fresh.f2)) << change.what;
    EXPECT_EQ(bits(after.A), bits(fresh.A)) << change.what;
    EXPECT_EQ(bits(after.B), bits(fresh.B)) << change.what;
  }
}

// The operators' rows are kept between calls too: a changed translation or rotation, or an operator that loses its
// rotation, counts at the next call, which gives what a table made afresh from the changed operators gives.
TEST(Strf_Nuclear, ChangedOperatorsCountAtTheNextCall) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"translation", [] { RD::Phase(1).Op(2).Tr(1) += 0.25f; }},
      {"rotation", [] { RD::Phase(1).Op(2).Rot = -RD::Phase(1).Op(2).Rot; }},
      {"no rotation", [] { RD::Phase(1).Op(3).Rot = 0; }},
  };
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  using Result = F2_A_B;
  const Refl& r = c.refls[1];
  auto call = [&] { return f2_a_b(r); };
  for (const Change& change : changes) {
    load_case(c);
    const Result before = call();
    change.apply();
    const Result after = call();
    // A call in which every atom takes the first operator alone makes the operators' rows afresh at the next.
    for (int a = 1; a <= RD::Phase(1).Nat; ++a) RD::Atoms(a).In = 1, RD::Atoms(a).Fin = 1;
    call();
    for (int a = 1; a <= RD::Phase(1).Nat; ++a) RD::Atoms(a).In = 0, RD::Atoms(a).Fin = 0;
    const Result fresh = call();
    EXPECT_NE(bits(after.A), bits(before.A)) << change.what;
    EXPECT_EQ(bits(after.f2), bits(fresh.f2)) << change.what;
    EXPECT_EQ(bits(after.A), bits(fresh.A)) << change.what;
    EXPECT_EQ(bits(after.B), bits(fresh.B)) << change.what;
  }
}

// The species' form factors of a reflection are kept from call to call: a changed s2, species slot, species
// set-up or pattern counts at the next call for the same reflection number, bit for bit as when they are made
// afresh (after a call that changes the species used), the slope in s2 and the derivatives included; and a call
// that finds them kept gives what the call that made them gave.
TEST(Strf_Nuclear, KeptFormFactorsAreMadeAgainWhenTheirInputsChange) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species;
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  const Refl& r = c.refls[2];
  float s2 = 0.0f;
  int pattern = 1;
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool moves_F = true;
  };
  const std::vector<Change> changes = {
      {"s2", [&] { s2 *= 1.01f; }},
      {"a Gaussian's weight", [] { RD::Pattern(1).Scat(1).Table(3) += 0.5f; }},
      {"a Gaussian's width", [] { RD::Pattern(1).Scat(2).Table(4) *= 1.25f; }},
      {"the constant term", [] { RD::Pattern(1).Scat(2).Table(9) += 0.25f; }},
      {"f'", [] { RD::Pattern(1).Scat(1).Value1 += 0.5f; }},
      {"f''", [] { RD::Pattern(1).Scat(2).Value2 += 0.5f; }},
      {"electron factors", [] { RD::Phase_Pattern(1, 1).Jtyp = 4; }},
      {"the tabulated factor", [] {
         RD::Pattern(1).Nsc = -1;
         SD::Species_Slot& slot = RD::Pattern(1).Scat(1);
         slot.N_Table = 3;
         for (int i = 1; i <= 3; ++i) slot.Abscissa(i) = 200.0f * static_cast<float>(i);
       }},
      {"an atom's species", [&] { species(3, 1) = 1; }},
      {"the pattern", [&] { pattern = 2; }},
      {"a refinement begins (the slope kept before it)", [] { RD::Run.N_Refined = 33; }, false},
  };
  struct Result {
    float f2, A, B, slope;
    std::vector<float> deriv;
  };
  auto call = [&] {
    for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.0f;
    float f2 = 0.0f;
    NS::Strf_Nuclear(pattern, 1, 1, RD::Phase(1).Nsym, RD::Phase(1).Nat, 0, RD::Phase(1).Cen, hv(r.h), s2, f2);
    return Result{f2, D::ASFA(1, pattern), D::BSFA(1, pattern), NS::dF2_dS2,
                  std::vector<float>(&D::DERIV(1), &D::DERIV(1) + 33)};
  };
  auto expect_same = [&](const Result& x, const Result& y, const std::string& what) {
    EXPECT_EQ(bits(x.f2), bits(y.f2)) << what;
    EXPECT_EQ(bits(x.A), bits(y.A)) << what;
    EXPECT_EQ(bits(x.B), bits(y.B)) << what;
    EXPECT_EQ(bits(x.slope), bits(y.slope)) << what;
    for (size_t n = 0; n < y.deriv.size(); ++n) EXPECT_EQ(bits(x.deriv[n]), bits(y.deriv[n])) << what << " " << n + 1;
  };
  for (const Change& change : changes) {
    load_case(c);
    // A second pattern with the first one's species, but another f' for slot 1.
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 2;
    D::Allocate_Arrays();
    RD::Pattern(2).Nsc = 0;
    RD::Pattern(2).Fou = 0;
    RD::Phase_Pattern(1, 2) = RD::Phase_Pattern(1, 1);
    for (int k = 1; k <= static_cast<int>(c.species.size()); ++k) RD::Pattern(2).Scat(k) = RD::Pattern(1).Scat(k);
    RD::Pattern(2).Scat(1).Value1 += 1.0f;
    for (int a = 1; a <= RD::Phase(1).Nat; ++a) species(a, 2) = species(a, 1);
    s2 = static_cast<float>(r.s2);
    pattern = 1;
    RD::Run.N_Refined = change.moves_F ? 33 : 0;
    refine_first_three_atoms();
    const Result before = call();
    expect_same(call(), before, std::string(change.what) + ", kept");
    change.apply();
    const Result after = call();
    const Result fresh = call_afresh(call);
    if (change.moves_F) {
      EXPECT_NE(bits(after.A), bits(before.A)) << change.what;
    }
    expect_same(after, fresh, change.what);
  }
  engine_test::allocate_kernel_arrays();
}

// Every reflection number the arrays of reflections hold keeps its factors, the last one included, whatever the
// order of the calls; entries of other reflections do not leak into a reflection's factors.
TEST(Strf_Nuclear, KeptFormFactorsOfEveryReflectionNumber) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  load_case(c);
  const int last = D::ASFA.ubound(1);
  ASSERT_GE(static_cast<int>(c.refls.size()), 3);
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  auto call = [&](int refl, const Refl& r) {
    float f2 = 0.0f;
    NS::Strf_Nuclear(1, refl, 1, RD::Phase(1).Nsym, RD::Phase(1).Nat, 0, RD::Phase(1).Cen, hv(r.h),
                     static_cast<float>(r.s2), f2);
    return std::pair{bits(f2), bits(D::ASFA(refl, 1))};
  };
  // The reflections once at number 1, as the reference; then spread over the numbers, the last first: twice the
  // same way (the second finds them kept), then each at another number.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> reference_values;
  for (const Refl& r : c.refls) reference_values.push_back(call(1, r));
  const int numbers[] = {last, 1, last - 1, 2};
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < c.refls.size(); ++i) {
      const int refl = numbers[(i + (pass == 2 ? 1 : 0)) % 4];
      EXPECT_EQ(call(refl, c.refls[i]), reference_values[i]) << hkl(c.refls[i]) << " at " << refl << " pass " << pass;
    }
}

// Reflections read with a partial structure factor: it joins the sums and stays in ASFA/BSFA.
TEST(Strf_Nuclear, PartialStructureFactorsAreAddedAndKept) {
  const Case& c = reference_case("nacl_neutron");
  struct Row {
    int irf;
    int ipow;  // 0 with Irf -4: the reflection's own |F|^2, which here equals the Friedel mean
  };
  for (Row row : {Row{3, 0}, Row{-4, 0}, Row{-4, 2}}) {
    load_case(c);
    RD::Phase_Pattern(1, 1).Irf = row.irf;
    RD::Run.ipow = row.ipow;
    const Refl& r = c.refls[1];
    D::ASFA(1, 1) = 1.5f;
    D::BSFA(1, 1) = -0.75f;
    const double f2 = strf(r);
    EXPECT_EQ(D::ASFA(1, 1), 1.5f) << row.irf;
    EXPECT_EQ(D::BSFA(1, 1), -0.75f) << row.irf;
    // Centric, no dispersion: a = F/m, e = 0, so S = (a + ap)^2 + bp^2 either way.
    const double a = r.F.real() + 1.5, b = -0.75;
    EXPECT_NEAR(f2, a * a + b * b, 1e-4 * (a * a + b * b)) << row.irf << " " << row.ipow;
  }
}

// Tabulated species interpolated at R* = 2000 sin(theta)/lambda; electrons by the Mott-Bethe relation.
TEST(Strf_Nuclear, TabulatedAndElectronFactors) {
  struct Row {
    const char* what;
    int nsc, jtyp, nodes;
    double s2;
    double f;  // expected scattering factor before f'
  };
  const double zc = 26.0;
  const double coef[9] = {11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369};
  auto fx = [&](double s2) {
    double v = coef[8];
    for (int i = 0; i < 4; ++i) v += coef[2 * i] * std::exp(-coef[2 * i + 1] * s2);
    return v;
  };
  const std::vector<Row> rows = {
      {"table between nodes", -1, 0, 3, 0.01f, 9.0},           // R* = 200: midway 10 .. 8
      {"table beyond the last", -1, 0, 3, 0.09f, 6.0},         // R* = 600
      {"table below the first", -1, 0, 3, 0.0004f, 10.0},      // R* = 40
      {"no nodes: coefficients", -1, 0, 0, 0.05f, fx(0.05)},   // slot without a table
      {"not a user slot: coefficients", 0, 0, 3, 0.05f, fx(0.05)},
      {"electrons", 0, 4, 0, 0.05f, 0.023934 * (zc - (fx(0.05) + 0.0)) / 0.05},
  };
  for (const Row& row : rows) {
    fresh_job();
    set_group("P 1");
    RD::Phase(1).Nat = 1;
    RD::Pattern(1).Nsc = row.nsc;
    RD::Phase_Pattern(1, 1).Jtyp = row.jtyp;
    SD::Species_Slot& species = RD::Pattern(1).Scat(1);
    for (int i = 1; i <= 9; ++i) species.Table(i) = static_cast<float>(coef[i - 1]);
    species.Table(11) = static_cast<float>(zc);
    species.N_Table = row.nodes;
    if (row.nodes > 0) {
      const float x[3] = {100.0f, 300.0f, 500.0f}, y[3] = {10.0f, 8.0f, 6.0f};
      for (int i = 1; i <= 3; ++i) {
        species.Abscissa(i) = x[i - 1];
        species.Table(i) = y[i - 1];
      }
      if (row.nsc == 0) {  // the coefficients then stand in words 1..9 again
        for (int i = 1; i <= 9; ++i) species.Table(i) = static_cast<float>(coef[i - 1]);
      }
    }
    const float fp = row.jtyp == 4 ? 0.0f : 0.25f, fpp = row.jtyp == 4 ? 0.0f : 0.5f;
    species.Value1 = fp;
    species.Value2 = fpp;
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(1, 1) = 1;
    RD::Atoms(1).Val(5) = 1.0f;
    const Refl r{{1, 0, 0}, row.s2, {}};
    const double f2 = strf(r);
    const double f = row.f + static_cast<double>(fp);
    EXPECT_NEAR(f2, f * f + static_cast<double>(fpp * fpp), 2e-5 * f * f) << row.what;
  }
}

TEST(Strf_Nuclear, PhaseAngleOnlyWhenAskedFor) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  struct Row {
    int fou, rpa;
    bool written;
  };
  for (Row row : {Row{0, 0, false}, Row{0, 1, false}, Row{1, 0, true}, Row{0, -1, true}, Row{0, -4, true},
                  Row{0, -5, true}, Row{0, -2, false}}) {
    load_case(c);
    RD::Pattern(1).Fou = row.fou;
    RD::Run.Rpa = row.rpa;
    for (const Refl& r : c.refls) {
      if (std::abs(r.F) < 1e-3) continue;
      D::FHASEN(1, 1) = -7.0f;
      strf(r);
      if (!row.written) {
        EXPECT_EQ(D::FHASEN(1, 1), -7.0f) << row.fou << " " << row.rpa;
        continue;
      }
      double expected = std::arg(r.F);
      if (expected < 0.0) expected += 2.0 * Pi;
      EXPECT_NEAR(D::FHASEN(1, 1), expected, 1e-4) << hkl(r);
      EXPECT_GE(D::FHASEN(1, 1), 0.0f);
      EXPECT_LT(D::FHASEN(1, 1), 6.2832f);
    }
  }
}

// ------------------------------------------------------------------------------------------------ derivatives

struct Param {
  int atom, slot;
};

// Every position, Biso, Occ and beta of every atom refined, each with its own number and multiplier 1.
std::vector<Param> refine_all(int nat, const std::vector<int>& extra = {}) {
  std::vector<Param> ps;
  int n = 0;
  std::vector<int> slots = {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18};
  slots.insert(slots.end(), extra.begin(), extra.end());
  for (int a = 1; a <= nat; ++a)
    for (int s : slots) {
      ps.push_back({a, s});
      RD::Atoms(a).Num(s) = ++n;
      RD::Atoms(a).Code(s) = 1.0f;
    }
  RD::Run.N_Refined = n;
  return ps;
}

float step_of(int slot, float value) {
  if (slot <= 3) return 4.0e-3f;
  if (slot == 4) return 0.25f;
  if (slot == 5) return std::max(0.05f * std::fabs(value), 1.0e-3f);
  return 4.0e-3f;
}

// Fourth-order central difference of f2 in the value of one atom parameter.
double central_difference(const Refl& r, const Param& p) {
  // Each value is written through the rows' write access, which the kernel's kept atom table sees.
  const auto set = [&p](float x) { RD::Atoms(p.atom).Val(p.slot) = x; };
  const float v0 = RD::Atoms(p.atom).Val(p.slot);
  const float d = step_of(p.slot, v0);
  auto at = [&](float x) {
    set(x);
    return strf(r);
  };
  const double f1p = at(v0 + d), f1m = at(v0 - d), f2p = at(v0 + 2.0f * d), f2m = at(v0 - 2.0f * d);
  set(v0);
  return (8.0 * (f1p - f1m) - (f2p - f2m)) / (12.0 * static_cast<double>(d));
}

// Natural size of a derivative of f2 for the kind of parameter: a tenth of it is the floor of the relative
// comparison, for derivatives that vanish by symmetry and whose difference quotient is rounding alone.
double natural_scale(const Refl& r, const Param& p, double f2) {
  const double hmax = std::max({std::abs(r.h[0]), std::abs(r.h[1]), std::abs(r.h[2]), 1});
  const double occ = static_cast<double>(RD::Atoms(p.atom).Val(5));
  if (p.slot <= 3) return 2.0 * Pi * hmax * f2;
  if (p.slot == 4) return r.s2 * f2;
  if (p.slot == 5) return f2 / std::max(occ, 0.01);
  return hmax * hmax * f2;
}

void check_derivatives(const Case& c, const std::string& what, const std::vector<int>& extra = {}) {
  const std::vector<Param> ps = refine_all(static_cast<int>(c.atoms.size()), extra);
  for (const Refl& r : c.refls) {
    for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.0f;
    const double f2 = strf(r);
    if (f2 < 1e-3) continue;
    const std::vector<float> analytic(&D::DERIV(1), &D::DERIV(1) + ps.size());
    for (size_t i = 0; i < ps.size(); ++i) {
      const double fd = central_difference(r, ps[i]);
      const double tol = 1e-3 * std::max(std::abs(fd), 0.1 * natural_scale(r, ps[i], f2));
      EXPECT_NEAR(analytic[i], fd, tol) << what << " " << c.name << " " << hkl(r) << " atom " << ps[i].atom
                                        << " slot " << ps[i].slot;
    }
  }
}

TEST(Strf_Nuclear, DerivativesEqualCentralDifferences) {
  for (const Case& c : reference()) {
    load_case(c);
    check_derivatives(c, "Friedel mean");
  }
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  load_case(c);
  RD::Phase_Pattern(1, 1).Irf = 4;
  check_derivatives(c, "Friedel apart");
  // Eight atoms or more: the single-precision kernels and the sums in eight chains.
  const Case large = split(c, 3);
  load_case(large);
  check_derivatives(large, "nine atoms");
}

// The slope of f2 in s2 (temperature and form factors; the cell moves s2) against a fourth-order central
// difference, for every reference structure, with the Friedel pair averaged and apart, and for the tabulated
// and electron factors.
double s2_difference(const Refl& r) {
  const double d = 2e-2 * r.s2;
  auto at = [&](double s2) {
    Refl q = r;
    q.s2 = s2;
    return strf(q);
  };
  return (8.0 * (at(r.s2 + d) - at(r.s2 - d)) - (at(r.s2 + 2 * d) - at(r.s2 - 2 * d))) / (12.0 * d);
}

TEST(Strf_Nuclear, SlopeInS2EqualsCentralDifferences) {
  struct Row {
    const char* name;
    int irf;
  };
  std::vector<Row> rows;
  for (const Case& c : reference()) rows.push_back({c.name.c_str(), 0});
  rows.push_back({"zns_p212121_xray_anomalous", 4});
  for (const Row& row : rows) {
    const Case& c = reference_case(row.name);
    load_case(c);
    RD::Phase_Pattern(1, 1).Irf = row.irf;
    RD::Run.N_Refined = 1;
    for (const Refl& r : c.refls) {
      const double f2 = strf(r);
      const double slope = static_cast<double>(NS::dF2_dS2);
      const double fd = s2_difference(r);
      EXPECT_NEAR(slope, fd, 1e-3 * std::max(std::abs(fd), 0.1 * f2))
          << row.name << " irf " << row.irf << " " << hkl(r);
    }
  }
  // Outside a refinement the slope is not formed.
  const Case& c = reference().front();
  load_case(c);
  RD::Run.N_Refined = 0;
  strf(c.refls.front());
  EXPECT_EQ(NS::dF2_dS2, 0.0f);
}

TEST(Strf_Nuclear, OccupancyDerivativeAtZeroOccupancy) {
  const Case& c = reference_case("p_minus1_xray");
  load_case(c);
  RD::Atoms(2).Val(5) = 0.0f;
  RD::Atoms(2).Num(5) = 1;
  RD::Atoms(2).Code(5) = 1.0f;
  RD::Run.N_Refined = 1;
  const Refl& r = c.refls[1];
  D::DERIV(1) = 0.0f;
  const double f2 = strf(r);
  const double analytic = static_cast<double>(D::DERIV(1));
  const double fd = central_difference(r, {2, 5});
  EXPECT_TRUE(std::isfinite(analytic));
  EXPECT_NEAR(analytic, fd, 1e-3 * std::abs(fd) + 1e-6 * f2);
  EXPECT_GT(std::abs(fd), 1e-3 * f2);
}

// A derivative with respect to a refined parameter is the multiplier times the derivative in the value,
// whether the table holds the multipliers or still the code words.
TEST(Strf_Nuclear, MultipliersScaleTheDerivatives) {
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  struct Row {
    bool decoded;
    float code;
    float multiplier;
  };
  const std::vector<Row> rows = {{true, 1.0f, 1.0f},   {true, 2.0f, 2.0f},    {true, -0.5f, -0.5f},
                                 {false, 11.0f, 1.0f}, {false, 12.0f, 2.0f}, {false, -10.5f, -0.5f}};
  load_case(c);
  std::vector<Param> ps = refine_all(static_cast<int>(c.atoms.size()));
  const Refl& r = c.refls[0];
  for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.0f;
  strf(r);
  const std::vector<float> base(&D::DERIV(1), &D::DERIV(1) + ps.size());
  for (const Row& row : rows) {
    RD::Run.Codes_Decoded = row.decoded ? RD::L_True : RD::L_False;
    for (size_t i = 0; i < ps.size(); ++i) {
      // Code words carry the number: 10 n + |m|, here all with number 1 so the word stays small.
      RD::Atoms(ps[i].atom).Code(ps[i].slot) = row.code;
    }
    for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.0f;
    strf(r);
    for (size_t i = 0; i < ps.size(); ++i)
      EXPECT_NEAR(D::DERIV(static_cast<int>(i) + 1), row.multiplier * base[i], 1e-5f * std::fabs(base[i]) + 1e-6f)
          << row.code << " " << row.decoded << " atom " << ps[i].atom << " slot " << ps[i].slot;
  }
}

TEST(Strf_Nuclear, NoDerivativesOutsideARefinement) {
  const Case& c = reference_case("p_minus1_xray");
  struct Row {
    const char* what;
    std::function<void()> set;
  };
  const std::vector<Row> rows = {
      {"structure fixed", [] { RD::Phase(1).Fixed_Structure = RD::L_True; }},
      {"Monte Carlo search", [] { RD::Run.Cry = 2; }},
      {"annealing", [] { RD::Run.Cry = -3; }},
  };
  for (const Row& row : rows) {
    load_case(c);
    refine_all(static_cast<int>(c.atoms.size()));
    row.set();
    for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.5f;
    const double f2 = strf(c.refls[1]);
    EXPECT_GT(f2, 0.0) << row.what;
    for (int n = 1; n <= D::DERIV.ubound(); ++n) EXPECT_EQ(D::DERIV(n), 0.5f) << row.what << " " << n;
  }
  // Numbers beyond the refined count are never written.
  load_case(c);
  refine_all(static_cast<int>(c.atoms.size()));
  RD::Run.N_Refined = 3;
  for (int n = 1; n <= D::DERIV.ubound(); ++n) D::DERIV(n) = 0.0f;
  strf(c.refls[1]);
  for (int n = 4; n <= D::DERIV.ubound(); ++n) EXPECT_EQ(D::DERIV(n), 0.0f) << n;
}

// ------------------------------------------------------------------------------------------------ kernels

// The vector kernels must give the C library's cosf, sinf and expf bit for bit, so that the structure factors
// stay what they were: a sweep through the float patterns of the arguments the sums meet (and beyond their
// limits), with the special values, each compared with the library's own result.
std::vector<float> sweep(float limit, std::uint32_t stride, const std::vector<float>& specials) {
  std::vector<float> x = specials;
  const std::uint32_t top = std::bit_cast<std::uint32_t>(limit);
  for (std::uint32_t u = 0; u <= top; u += stride) {
    x.push_back(std::bit_cast<float>(u));
    x.push_back(-std::bit_cast<float>(u));
  }
  return x;
}

std::string bits(float v) { return std::to_string(std::bit_cast<std::uint32_t>(v)); }

TEST(Strf_Nuclear_Kernels, CosSinAndExpEqualTheCLibrary) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  {
    const std::vector<float> x = sweep(3.0e5f, 1237, {0.0f, -0.0f, tiny, 1.0e-30f, 0.7853982f, 1.5707964f, 3.1415927f,
                                                       120.0f, 1.0e5f, 1.00001e5f, -1.0e5f, 3.0e9f, inf, -inf, nan});
    const int n = static_cast<int>(x.size());
    std::vector<float> c(x.size()), s(x.size()), c_only(x.size()), unused(x.size());
    NS::detail::Cos_Sin(n, x.data(), c.data(), s.data(), true);
    NS::detail::Cos_Sin(n, x.data(), c_only.data(), unused.data(), false);
    int wrong = 0;
    for (size_t i = 0; i < x.size() && wrong < 10; ++i) {
      const float cl = std::cos(x[i]), sl = std::sin(x[i]);
      const bool ok = std::bit_cast<std::uint32_t>(c[i]) == std::bit_cast<std::uint32_t>(cl) &&
                      std::bit_cast<std::uint32_t>(s[i]) == std::bit_cast<std::uint32_t>(sl) &&
                      std::bit_cast<std::uint32_t>(c_only[i]) == std::bit_cast<std::uint32_t>(cl);
      if (!ok) {
        ++wrong;
        ADD_FAILURE() << "x " << bits(x[i]) << ": cos " << bits(c[i]) << " / " << bits(c_only[i]) << " library "
                      << bits(cl) << ", sin " << bits(s[i]) << " library " << bits(sl);
      }
    }
  }
  {
    const std::vector<float> x = sweep(130.0f, 311, {0.0f, -0.0f, tiny, -87.0f, -87.4f, -103.9f, -104.0f, 88.7f,
                                                     88.73f, 100.0f, -100.0f, 100.01f, 1.0e6f, inf, -inf, nan});
    std::vector<float> y(x.size());
    NS::detail::Exp(static_cast<int>(x.size()), x.data(), y.data());
    int wrong = 0;
    for (size_t i = 0; i < x.size() && wrong < 10; ++i) {
      const float yl = std::exp(x[i]);
      if (std::bit_cast<std::uint32_t>(y[i]) != std::bit_cast<std::uint32_t>(yl)) {
        ++wrong;
        ADD_FAILURE() << "x " << bits(x[i]) << ": exp " << bits(y[i]) << " library " << bits(yl);
      }
    }
  }
  // No arguments: nothing is read or written.
  NS::detail::Cos_Sin(0, nullptr, nullptr, nullptr, true);
  NS::detail::Exp(0, nullptr, nullptr);
}

// The cosines and sines without the library's lanes: every value within the vector pass's limits is the exact
// value (the double functions' result) rounded to the nearest float, either neighbour where that lies within a
// hair of a midpoint; arguments beyond the limits, or not finite, take the library's value. The cosines are the
// same with and without sines, and nothing past the run is written.
TEST(Strf_Nuclear_Kernels, RoundedCosinesAreTheExactValuesRoundedOnce) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  // Whether f is exact rounded to the nearest float, or exact lies within 0.001 units of the midpoint next to f.
  const auto rounded = [](float f, double exact) {
    const float n = static_cast<float>(exact);
    if (std::bit_cast<std::uint32_t>(f) == std::bit_cast<std::uint32_t>(n)) return true;
    const double mid = (static_cast<double>(f) + static_cast<double>(n)) / 2.0;
    const double unit = std::fabs(static_cast<double>(f) - static_cast<double>(n));
    return unit > 0.0 && std::fabs(exact - mid) <= 0.001 * unit;
  };
  const float guard = 99.0f;
  const std::vector<float> x = sweep(3.0e5f, 1237, {0.0f, -0.0f, tiny, 1.0e-30f, 0.7853982f, 1.5707964f, 3.1415927f,
                                                     120.0f, 1.0e5f, 1.00001e5f, -1.0e5f, 3.0e9f, inf, -inf, nan});
  const int n = static_cast<int>(x.size());
  std::vector<float> c(x.size() + 1, guard), s(x.size() + 1, guard), c_only(x.size() + 1, guard), unused(x.size());
  NS::detail::Cos_Sin_Rounded(n, x.data(), c.data(), s.data(), true);
  NS::detail::Cos_Sin_Rounded(n, x.data(), c_only.data(), unused.data(), false);
  EXPECT_EQ(c[x.size()], guard);
  EXPECT_EQ(s[x.size()], guard);
  int wrong = 0;
  for (size_t i = 0; i < x.size() && wrong < 10; ++i) {
    const double xd = static_cast<double>(x[i]);
    const bool library = !(std::fabs(x[i]) <= 1.0e5f);
    const bool ok = library ? bits(c[i]) == bits(std::cos(x[i])) && bits(s[i]) == bits(std::sin(x[i]))
                            : rounded(c[i], std::cos(xd)) && rounded(s[i], std::sin(xd));
    if (!ok || bits(c_only[i]) != bits(c[i])) {
      ++wrong;
      ADD_FAILURE() << "x " << bits(x[i]) << ": cos " << bits(c[i]) << " / " << bits(c_only[i]) << ", sin "
                    << bits(s[i]) << (library ? " (the library's)" : "");
    }
  }
  NS::detail::Cos_Sin_Rounded(0, nullptr, nullptr, nullptr, true);
}

// Runs of every length up to twelve, so that every remainder after the vector pass's groups is met: every value is
// the library's, lanes left to the library (arguments beyond the vector pass's limits) sit in those remainders too,
// and nothing past the run is written.
TEST(Strf_Nuclear_Kernels, ShortRunsOfEveryLength) {
  const float x[12] = {0.5f, -1.25f, 2.0f, 0.3f, 7.5f, -3.0f, 0.125f, 1.0e5f, 4.0f, 3.0e5f, 100.0f, -0.75f};
  const float guard = 99.0f;
  for (int n = 0; n <= 12; ++n) {
    float c[13], s[13], y[13];
    std::fill(std::begin(c), std::end(c), guard);
    std::fill(std::begin(s), std::end(s), guard);
    std::fill(std::begin(y), std::end(y), guard);
    NS::detail::Cos_Sin(n, x, c, s, true);
    NS::detail::Exp(n, x, y);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(bits(c[i]), bits(std::cos(x[i]))) << "length " << n << ", lane " << i;
      EXPECT_EQ(bits(s[i]), bits(std::sin(x[i]))) << "length " << n << ", lane " << i;
      EXPECT_EQ(bits(y[i]), bits(std::exp(x[i]))) << "length " << n << ", lane " << i;
    }
    EXPECT_EQ(c[n], guard) << "length " << n;
    EXPECT_EQ(s[n], guard) << "length " << n;
    EXPECT_EQ(y[n], guard) << "length " << n;
  }
}

// The lanes left to the library are listed eight at a time from the pattern of their marks: every pattern of
// eight lanes (lanes beyond the vector pass's limits where its bit is set) takes the library's values in those lanes
// and the vector values in the others, and the run's remainder after the last whole group still counts.
TEST(Strf_Nuclear_Kernels, EveryPatternOfLibraryLanes) {
  std::vector<float> trig, expo;
  for (int mask = 0; mask < 256; ++mask)
    for (int l = 0; l < 8; ++l) {
      const bool wild = (mask >> l) & 1;
      trig.push_back(wild ? 3.0e5f + static_cast<float>(l) : 0.25f + 0.5f * static_cast<float>(l));
      expo.push_back(wild ? 100.0f + static_cast<float>(l) : -0.3f * static_cast<float>(l + 1));
    }
  for (const float x : {3.5e5f, 1.5f, 3.7e5f}) {
    trig.push_back(x);
    expo.push_back(x > 2.0f ? 95.0f : -x);
  }
  const int n = static_cast<int>(trig.size());
  std::vector<float> c(trig.size()), s(trig.size()), y(expo.size());
  NS::detail::Cos_Sin(n, trig.data(), c.data(), s.data(), true);
  NS::detail::Exp(n, expo.data(), y.data());
  int wrong = 0;
  for (size_t i = 0; i < trig.size() && wrong < 10; ++i) {
    const bool ok = bits(c[i]) == bits(std::cos(trig[i])) && bits(s[i]) == bits(std::sin(trig[i])) &&
                    bits(y[i]) == bits(std::exp(expo[i]));
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "lane " << i << " (group pattern " << i / 8 << "): cos " << bits(c[i]) << ", sin " << bits(s[i])
                    << ", exp " << bits(y[i]);
    }
  }
}

// The sums over the operators start from +0 whatever the array held: a sum of -0 terms is +0, as clearing and
// adding gives, an atom outside every operator's range sums to +0, and no operator at all leaves zeros.
TEST(Strf_Nuclear_Kernels, OperatorSumsStartFromPositiveZero) {
  const int ops[2] = {1, 2};
  const float v[6] = {-0.0f, 0.5f, 2.0f, -0.0f, 0.25f, -1.0f};
  const float t[6] = {1.0f, 2.0f, 0.5f, 1.0f, 4.0f, 1.0f};
  const int first[3] = {1, 2, 3}, last[3] = {2, 2, 3};
  struct Case {
    const char* what;
    const int *first, *last;
    const float* t;
    float want[3];
  };
  const Case cases[] = {{"all operators", nullptr, nullptr, nullptr, {0.0f, 0.75f, 1.0f}},
                        {"with factors", nullptr, nullptr, t, {0.0f, 2.0f, 0.0f}},
                        {"operator ranges", first, last, nullptr, {0.0f, 0.25f, 0.0f}}};
  for (const Case& c : cases) {
    float sum[3] = {7.0f, -7.0f, 7.0f};
    NS::detail::Sum_Operator_Terms(2, 3, ops, c.first, c.last, c.t, v, sum);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(bits(sum[j]), bits(c.want[j])) << c.what << ", atom " << j + 1;
    }
  }
  float sum[3] = {7.0f, -7.0f, 7.0f};
  NS::detail::Sum_Operator_Terms(0, 3, ops, nullptr, nullptr, nullptr, v, sum);
  for (const float s : sum) EXPECT_EQ(bits(s), bits(0.0f));
}

// The single-precision cosines, sines and exponentials: every value within 1.5 units of the last place of the exact
// one (where a cosine or sine is small, within the reduction's absolute error of about 1e-11 |x| besides), the
// special values kept (sin of 0 and of tiny arguments is the argument, with its sign); arguments beyond the
// limits, or not finite, take the values of Cos_Sin_Rounded and of the library. Cosines without sines are the
// same, and nothing past the run is written.
TEST(Strf_Nuclear_Kernels, SinglePrecisionValuesWithinAUnitAndAHalf) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const auto within = [](float v, double exact, double x) {
    const double unit = std::ldexp(1.0, std::ilogb(std::max(std::fabs(exact), 1.0e-38)) - 23);
    return std::fabs(static_cast<double>(v) - exact) <= 1.5 * unit + 1.0e-11 * std::max(1.0, std::fabs(x));
  };
  const float guard = 99.0f;
  const std::vector<float> x = sweep(1.0e4f, 1237, {0.0f, -0.0f, tiny, -tiny, 1.0e-30f, 2.4e-4f, 0.7853982f,
                                                    1.5707964f, 3.1415927f, 8192.0f, 8192.001f, 1.0e5f, 3.0e9f,
                                                    inf, -inf, nan});
  const size_t n = x.size();
  std::vector<float> c(n + 1, guard), s(n + 1, guard), c_only(n + 1, guard), unused(n), cr(n), sr(n);
  NS::detail::Cos_Sin_Single(static_cast<int>(n), x.data(), c.data(), s.data(), true);
  NS::detail::Cos_Sin_Single(static_cast<int>(n), x.data(), c_only.data(), unused.data(), false);
  NS::detail::Cos_Sin_Rounded(static_cast<int>(n), x.data(), cr.data(), sr.data(), true);
  EXPECT_EQ(c[n], guard);
  EXPECT_EQ(s[n], guard);
  EXPECT_EQ(c_only[n], guard);
  int wrong = 0;
  for (size_t i = 0; i < n && wrong < 10; ++i) {
    const double xd = static_cast<double>(x[i]);
    const bool beyond = !(std::fabs(x[i]) <= 8192.0f);
    bool ok = beyond ? bits(c[i]) == bits(cr[i]) && bits(s[i]) == bits(sr[i])
                     : within(c[i], std::cos(xd), xd) && within(s[i], std::sin(xd), xd);
    if (std::fabs(x[i]) < 2.0e-4f) ok &= bits(s[i]) == bits(x[i]);
    if (!ok || bits(c_only[i]) != bits(c[i])) {
      ++wrong;
      ADD_FAILURE() << "x " << bits(x[i]) << ": cos " << bits(c[i]) << " / " << bits(c_only[i]) << ", sin "
                    << bits(s[i]) << (beyond ? " (beyond the limit)" : "");
    }
  }
  const std::vector<float> e = sweep(100.0f, 311, {0.0f, -0.0f, tiny, -87.0f, 87.0f, -87.01f, -103.9f, -104.0f,
                                                   88.7f, 89.0f, inf, -inf, nan});
  std::vector<float> y(e.size() + 1, guard);
  NS::detail::Exp_Single(static_cast<int>(e.size()), e.data(), y.data());
  EXPECT_EQ(y[e.size()], guard);
  wrong = 0;
  for (size_t i = 0; i < e.size() && wrong < 10; ++i) {
    const double xd = static_cast<double>(e[i]);
    const bool ok = std::fabs(e[i]) <= 87.0f ? within(y[i], std::exp(xd), 0.0) : bits(y[i]) == bits(std::exp(e[i]));
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "x " << bits(e[i]) << ": exp " << bits(y[i]);
    }
  }
  NS::detail::Cos_Sin_Single(0, nullptr, nullptr, nullptr, true);
  NS::detail::Exp_Single(0, nullptr, nullptr);
}

// The sums over the atoms of a large structure: atom j in chain j mod 8, each chain from +0 in the atoms' order,
// the chains added as ((0 + 4) + (2 + 6)) + ((1 + 5) + (3 + 7)), for every count up to twenty (every remainder after
// the whole groups), the imaginary part's products as well.
TEST(Strf_Nuclear_Kernels, AtomSumsInEightChains) {
  std::vector<float> p(20), q(20), re(20);
  for (int j = 0; j < 20; ++j) {
    p[static_cast<size_t>(j)] = 0.37f + 0.11f * static_cast<float>(j);
    q[static_cast<size_t>(j)] = -0.013f * static_cast<float>(j + 1);
    re[static_cast<size_t>(j)] = std::cos(1.3f * static_cast<float>(j) + 0.2f);
  }
  const float im = 0.25f;
  for (int n = 0; n <= 20; ++n) {
    float chains[4][8] = {};
    for (int j = 0; j < n; ++j) {
      const size_t i = static_cast<size_t>(j);
      chains[0][j % 8] += p[i] * re[i];
      chains[1][j % 8] += p[i] * im;
      chains[2][j % 8] += q[i] * re[i];
      chains[3][j % 8] += q[i] * im;
    }
    float sums[4];
    NS::detail::Sum_Atom_Terms(n, p.data(), q.data(), re.data(), im, sums);
    for (int k = 0; k < 4; ++k) {
      const float* v = chains[k];
      const float expected = ((v[0] + v[4]) + (v[2] + v[6])) + ((v[1] + v[5]) + (v[3] + v[7]));
      EXPECT_EQ(bits(sums[k]), bits(expected)) << n << " atoms, sum " << k;
    }
  }
}

// The kernels for fewer than eight atoms give the loops' values bit for bit: the phases of every operator, however
// the groups of eight overlap, and the sums over the operators (from +0, so a column of -0 terms sums to +0).
TEST(Strf_Nuclear_Kernels, FewAtomKernelsEqualTheLoopsOverTheAtoms) {
  const int n_ops = 4;
  const float hr[4 * n_ops] = {3.0f, -2.0f, 5.0f, 0.0f, -3.0f, 2.0f, 5.0f, 0.0f, 3.0f, 2.0f, -5.0f, 0.0f,
                               -3.0f, -2.0f, -5.0f, 0.0f};
  const float ht[4 * n_ops] = {0.0f, 0.0f, 0.0f, 0.0f, 1.5f, -1.0f, 2.5f, 0.0f, -1.5f, 0.0f, 2.5f, 0.0f,
                               0.0f, 1.0f, -2.5f, 0.0f};
  float x1[8], x2[8], x3[8];
  for (int j = 0; j < 8; ++j) {
    x1[j] = 0.1875f + 0.173f * static_cast<float>(j);
    x2[j] = j < 7 ? 0.25f : 0.0f;
    x3[j] = 0.8086f - 0.0917f * static_cast<float>(j);
  }
  for (int n = 1; n < 8; ++n) {
    std::vector<float> loops(static_cast<size_t>(n_ops * n)), few(static_cast<size_t>(n_ops * n + 8));
    NS::detail::Phase_Arguments_Of_Operators(n_ops, n, hr, ht, x1, x2, x3, loops.data());
    NS::detail::Phase_Arguments_Of_Few_Atoms(n_ops, n, hr, ht, x1, x2, x3, few.data());
    for (int i = 0; i < n_ops * n; ++i) EXPECT_EQ(bits(few[i]), bits(loops[i])) << n << " atoms, phase " << i;
    // Terms of either sign and -0 terms, the columns of the first atom all -0.
    std::vector<float> terms(few.size());
    for (size_t i = 0; i < terms.size(); ++i) terms[i] = i % static_cast<size_t>(n) == 0 ? -0.0f : std::cos(few[i]);
    const int ops[n_ops] = {1, 2, 3, 4};
    float sum_loops[8], sum_few[8];
    NS::detail::Sum_Operator_Terms(n_ops, n, ops, nullptr, nullptr, nullptr, terms.data(), sum_loops);
    NS::detail::Sum_Operator_Terms_Of_Few_Atoms(n_ops, n, terms.data(), sum_few);
    for (int j = 0; j < n; ++j) EXPECT_EQ(bits(sum_few[j]), bits(sum_loops[j])) << n << " atoms, atom " << j + 1;
    EXPECT_EQ(bits(sum_few[0]), bits(0.0f)) << n << " atoms";
  }
}

// ------------------------------------------------------------------------------------------------ objects

// Atom a becomes a shell (SPHS) of radius R holding one atom of its own species.
void as_shell(int a, float radius) {
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species;
  species(a, 1) = -std::abs(species(a, 1));
  RD::Atoms(a).Typ = "SPHS";
  RD::Atoms(a).N_t = 4;
  RD::Atoms(a).Val(19) = radius;
  RD::Atoms(a).Val(20) = 1.0f;
}

// A shell of radius 0 holding one atom is that atom, its dispersion term included: the same f2, averaged over
// the Friedel pair or apart, and the same derivatives; with a radius the shell's own rows are the slopes of f2.
TEST(Strf_Nuclear, FormFactorObjectsTakeTheirFactorPerOperator) {
  for (const Case& c : reference()) {
    for (const int irf : {0, 4}) {
      load_case(c);
      RD::Phase_Pattern(1, 1).Irf = irf;
      std::vector<double> point;
      for (const Refl& r : c.refls) point.push_back(strf(r));
      as_shell(1, 0.0f);
      for (size_t i = 0; i < c.refls.size(); ++i)
        EXPECT_NEAR(strf(c.refls[i]), point[i], 1e-6 * case_scale(c) * case_scale(c)) << c.name << " " << hkl(c.refls[i]);
      check_derivatives(c, "shell of radius 0, Irf " + std::to_string(irf));
    }
  }
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  load_case(c);
  as_shell(2, 1.3f);
  check_derivatives(c, "shell of radius 1.3", {19, 20});
}

// Oriented objects (a hollow cylinder, a layered spheroid, two boxes) in an acentric group: the kernel's f2 is
// the squared modulus of the term-by-term sum of each operator's own factor, and every row, the objects'
// dimensions, angles and contrasts included, is the slope of f2.
TEST(Strf_Nuclear, OrientedObjectsSumEachOperatorsFactor) {
  engine_test::Scratch_Folder folder("strf_oriented_objects");
  ASSERT_TRUE(vx::rt::open(7, "listing.txt", {.status = "replace", .action = "write"}).ok());
  const Case& c = reference_case("zns_p212121_xray_anomalous");
  load_case(c);
  FF::Reset_Form_Factor_Variables();
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{5.41f, 6.02f, 7.13f}, V3<float>{90.0f, 90.0f, 90.0f}, cell, "A");
  RD::Phase_Cell(1) = cell;
  RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
  const struct {
    const char* key;
    float p[13];  // parameters 19-31
  } shapes[3] = {{"CYLI", {0.4f, 1.1f, 0.9f, 0, 0, 0, 0, 0.3f, 0.7f, -0.2f, -1.0f, 1.0f, 0}},
                 {"ELLI", {0.5f, 0.8f, 1.2f, 1.4f, 0, 0, 0, 1.1f, -0.4f, 0.6f, 0.5f, -0.3f, 1.0f}},
                 {"PARA", {0.3f, 0.6f, 0.8f, 0.7f, 0.5f, 0.4f, 0, -0.5f, 0.9f, 0.2f, 1.0f, -0.6f, 0}}};
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species;
  for (int a = 1; a <= 3; ++a) {
    RD::Control_Atom_Record& at = RD::Atoms(a);
    at.Typ = shapes[a - 1].key;
    at.N_t = 4;
    for (int k = 0; k < 13; ++k) at.Val(19 + k) = shapes[a - 1].p[k];
    species(a, 1) = -std::abs(species(a, 1));
  }
  FF::Start_Cycle(1);
  const RD::Phase_Record& ph = RD::Phase(1);
  for (const Refl& r : c.refls) {
    std::complex<double> F = 0.0;
    for (int a = 1; a <= 3; ++a) {
      const RD::Control_Atom_Record& at = RD::Atoms(a);
      const double p = static_cast<double>(at.Val(5)) * std::exp(-static_cast<double>(at.Val(4)) * r.s2);
      for (int o = 1; o <= ph.Nsym; ++o) {
        const RD::Operator_Record& op = ph.Op(o);
        const int idx = std::abs(op.Rot);
        const float sg = op.Rot < 0 ? -1.0f : 1.0f;
        V3<float> hr{};
        for (int i = 1; i <= 3; ++i)
          hr(i) = sg * (static_cast<float>(r.h[0] * CS::Standard_Rotations(idx, 1, i)) +
                        static_cast<float>(r.h[1] * CS::Standard_Rotations(idx, 2, i)) +
                        static_cast<float>(r.h[2] * CS::Standard_Rotations(idx, 3, i)));
        double arg = 0.0, beta = 0.0;
        const double hh[6] = {hr(1) * hr(1), hr(2) * hr(2), hr(3) * hr(3), 2 * hr(1) * hr(2), 2 * hr(1) * hr(3),
                              2 * hr(2) * hr(3)};
        for (int i = 0; i < 6; ++i) beta += static_cast<double>(at.Val(13 + i)) * hh[i];
        for (int i = 1; i <= 3; ++i)
          arg += static_cast<double>(hr(i) * at.Val(i)) + static_cast<double>(static_cast<float>(r.h[i - 1]) * op.Tr(i));
        float fr = 0.0f, fi = 0.0f;
        FF::Form_Factor_Option(1, 1, species(a, 1), a, static_cast<float>(r.s2), hr, fr, fi);
        F += p * std::exp(-beta) * static_cast<double>(fr) * std::polar(1.0, 2.0 * Pi * arg);
      }
    }
    const double expected = static_cast<double>(ph.Multiplicity) * std::norm(F);
    EXPECT_NEAR(strf(r), expected, 2e-5 * std::max(expected, 1.0)) << hkl(r);
  }
  Fresh_Frames = true;
  check_derivatives(c, "oriented objects", {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31});
  Fresh_Frames = false;
  vx::rt::close(7);
}

}  // namespace

// ------------------------------------------------------------------------------------------------ closed forms

namespace closed_forms {

// Four isotropic atoms on general positions (X-ray factors, the second species anomalous), the positions, Biso and
// occupancy of all refined.
Case structure(const std::string& group) {
  Case c;
  c.name = group;
  c.group = group;
  c.species = {{"PB", {31.06, 0.69, 13.06, 2.36, 18.44, 8.62, 5.97, 47.26, 13.41}, -4.07, 8.51},
               {"O", {3.05, 13.28, 2.29, 5.70, 1.55, 0.32, 0.87, 32.91, 0.25}, 0.05, 0.03}};
  const double x[4][3] = {{0.1879, 0.2500, 0.1670}, {0.0633, 0.1371, 0.6842}, {0.9079, 0.3130, 0.5953},
                          {0.0811, 0.0272, 0.8086}};
  for (int j = 0; j < 4; ++j) {
    Atom a;
    a.label = "A" + std::to_string(j + 1);
    a.species = j == 0 ? 1 : 2;
    for (int i = 0; i < 3; ++i) a.x[i] = x[j][i];
    a.biso = 0.6 + 0.2 * j;
    a.occ = j == 3 ? 0.5 : 1.0;
    std::fill(std::begin(a.beta), std::end(a.beta), 0.0);
    c.atoms.push_back(a);
  }
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l)
        if (h != 0 || k != 0 || l != 0) c.refls.push_back({{h, k, l}, 0.004 * (h * h + k * k + l * l), {}});
  return c;
}

struct Result {
  float f2, a, b;
  std::vector<float> deriv;
};

// The operator by operator sums (first) and the closed forms at every reflection of the case, the parameters
// numbered 1..n. The general routine takes the closed forms too wherever they serve, but not for positions handed
// to it by a caller (a symmetry-mode phase's): handed the rows' own positions, it gives the operator sums of the
// same structure.
std::vector<std::pair<Result, Result>> both_kernels(const Case& c, int n) {
  std::vector<std::pair<Result, Result>> out;
  const RD::Phase_Record& ph = RD::Phase(1);
  std::vector<float> xs[3], spare[3];
  NS::detail::Position_Source own;
  for (int i = 0; i < 3; ++i) {
    for (int a = 1; a <= ph.Nat; ++a) xs[i].push_back(RD::Atoms(a).Val(RD::atom::X + i));
    spare[i].assign(xs[i].size(), 0.0f);
    own.X[i] = xs[i].data();
    own.Free_Derivative[i] = spare[i].data();
  }
  for (const Refl& r : c.refls) {
    Result res[2];
    for (int closed = 0; closed < 2; ++closed) {
      for (int p = 1; p <= n; ++p) D::DERIV(p) = 0.0f;
      float f2 = 0.0f;
      NS::detail::Positions = closed ? nullptr : &own;
      const auto kernel = closed ? NS::Strf_Nuclear_Closed_Forms : NS::Strf_Nuclear;
      kernel(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv(r.h), static_cast<float>(r.s2), f2);
      NS::detail::Positions = nullptr;
      res[closed] = {f2, D::ASFA(1, 1), D::BSFA(1, 1), std::vector<float>(&D::DERIV(1), &D::DERIV(1) + n)};
    }
    out.emplace_back(res[0], res[1]);
  }
  return out;
}

// F2 of the case at r in double precision, from the phase's operators as the kernel reads them (the Friedel mean,
// without betas): the reference both kernels are held to.
double reference_f2(const Case& c, const Refl& r) {
  const RD::Phase_Record& ph = RD::Phase(1);
  double a = 0.0, e = 0.0, p = 0.0, q = 0.0;  // sums of P Ar, Q Ar, P Br, Q Br
  for (size_t j = 0; j < c.atoms.size(); ++j) {
    const Atom& at = c.atoms[j];
    const Species& sp = c.species[static_cast<size_t>(at.species - 1)];
    double f = sp.coef[8] + sp.fp;
    for (int i = 0; i < 4; ++i) f += sp.coef[2 * i] * std::exp(-sp.coef[2 * i + 1] * r.s2);
    const double t = at.occ * std::exp(-at.biso * r.s2);
    double ar = 0.0, br = 0.0;
    for (int o = 1; o <= ph.Nsym; ++o) {
      const RD::Operator_Record& op = ph.Op(o);
      const int idx = std::abs(op.Rot);
      const int sg = op.Rot < 0 ? -1 : 1;
      double arg = 0.0;
      for (int i = 1; i <= 3; ++i) {
        int hr = 0;
        for (int k = 1; k <= 3; ++k) hr += r.h[k - 1] * CS::Standard_Rotations(idx, k, i);
        arg += sg * hr * static_cast<double>(static_cast<float>(at.x[i - 1])) + r.h[i - 1] * static_cast<double>(op.Tr(i));
      }
      ar += std::cos(2.0 * Pi * arg);
      br += std::sin(2.0 * Pi * arg);
    }
    if (ph.Cen != 1) br = 0.0;
    a += t * f * ar;
    e += t * sp.fpp * ar;
    p += t * f * br;
    q += t * sp.fpp * br;
  }
  return static_cast<double>(ph.Multiplicity) * (a * a + e * e + p * p + q * q);
}

}  // namespace closed_forms

// The sums over the operators in closed form against the operator by operator sums, over a whole list of
// reflections: within single precision (a few units of the last place of the largest value of the list) for the
// groups of signed permutations and quarter translations, centric and acentric, primitive and centred; bit for bit
// where the closed forms do not serve (hexagonal axes, anisotropic atoms, atoms without every operator).
TEST(Strf_Nuclear, ClosedFormsEqualTheOperatorSums) {
  struct Group {
    const char* symbol;
    bool closed;
  };
  const Group groups[] = {{"P n m a", true},   {"F m -3 m", true},   {"P 21 21 21", true}, {"P 4 3 2", true},
                          {"F d -3 m", true},  {"I 41/a m d", true}, {"I a -3 d", true},   {"P 21/c", true},
                          {"P -1", true},      {"P 1", true},        {"C m c m", true},    {"P 63/m m c", false},
                          {"R -3 m", false}};
  for (const Group& g : groups) {
    const Case c = closed_forms::structure(g.symbol);
    load_case(c);
    for (int a = 1; a <= 4; ++a) RD::Atoms(a).N_t = 0;
    // The positions, Biso and occupancy refined.
    int n = 0;
    for (int a = 1; a <= 4; ++a)
      for (int s = 1; s <= 18; ++s) {
        RD::Atoms(a).Num(s) = s <= 5 ? ++n : 0;
        RD::Atoms(a).Code(s) = s <= 5 ? 1.0f : 0.0f;
      }
    RD::Run.N_Refined = n;
    const auto rows = closed_forms::both_kernels(c, n);
    float top_f2 = 0.0f, top_f = 0.0f;
    std::vector<float> top_d(static_cast<size_t>(n), 0.0f);
    for (const auto& [ref, ours] : rows) {
      top_f2 = std::max(top_f2, ref.f2);
      top_f = std::max({top_f, std::fabs(ref.a), std::fabs(ref.b)});
      for (size_t p = 0; p < top_d.size(); ++p) top_d[p] = std::max(top_d[p], std::fabs(ref.deriv[p]));
    }
    const auto kind_of = [](size_t p) { return p % 5 < 3 ? 0 : static_cast<int>(p % 5) - 2; };
    // A derivative is compared on the scale of its kind (the positions, Biso, the occupancy): one that vanishes by
    // symmetry (a coordinate on a mirror) is rounding alone.
    for (int kind = 0; kind < 3; ++kind) {
      float top = 0.0f;
      for (size_t p = 0; p < top_d.size(); ++p)
        if (kind_of(p) == kind) top = std::max(top, top_d[p]);
      for (size_t p = 0; p < top_d.size(); ++p)
        if (kind_of(p) == kind) top_d[p] = top;
    }
    ASSERT_GT(top_f2, 0.0f) << g.symbol;
    int bad = 0, differ = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const closed_forms::Result& ref = rows[i].first;
      const closed_forms::Result& ours = rows[i].second;
      const std::string at = std::string(g.symbol) + " " + hkl(c.refls[i]);
      const bool same = std::bit_cast<std::uint32_t>(ours.f2) == std::bit_cast<std::uint32_t>(ref.f2) &&
                        ours.a == ref.a && ours.b == ref.b && ours.deriv == ref.deriv;
      differ += same ? 0 : 1;
      if (!g.closed) {
        if (!same) ++bad;
        EXPECT_TRUE(same) << at;
        continue;
      }
      // A few units of the last place of the list's largest value; the derivatives, sums of terms that cancel,
      // a few more.
      const auto near = [&](float x, float y, float top, const std::string& what, float within = 4e-6f) {
        if (std::fabs(x - y) <= within * top) return;
        if (++bad > 3) return;
        ADD_FAILURE() << at << " " << what << ": closed forms " << x << ", operator sums " << y;
      };
      near(ours.f2, ref.f2, top_f2, "F2");
      near(ours.a, ref.a, top_f, "A");
      near(ours.b, ref.b, top_f, "B");
      for (size_t p = 0; p < top_d.size(); ++p) near(ours.deriv[p], ref.deriv[p], top_d[p], "parameter " + std::to_string(p + 1), 3e-5f);
    }
    // Against the double-precision reference the closed forms are as close as the operator sums, or closer, but for
    // a unit of single precision of the list's largest value: the closed forms' products of P 1 (one atom's cosine
    // and sine made into four sums) round as often as the operator sums, so that either may be the closer by that.
    double err_ref = 0.0, err_closed = 0.0;
    const double top = static_cast<double>(top_f2);
    for (size_t i = 0; i < rows.size(); ++i) {
      const double f2 = closed_forms::reference_f2(c, c.refls[i]);
      err_ref = std::max(err_ref, std::abs(static_cast<double>(rows[i].first.f2) - f2));
      err_closed = std::max(err_closed, std::abs(static_cast<double>(rows[i].second.f2) - f2));
    }
    EXPECT_LE(err_closed, err_ref + static_cast<double>(std::numeric_limits<float>::epsilon()) * top) << g.symbol;
    // The closed forms did serve: their sums are added in another order.
    if (g.closed) {
      EXPECT_GT(differ, 0) << g.symbol;
    }
  }
  // An anisotropic atom, or one that takes part of the operators, keeps the operator sums.
  for (int variant = 0; variant < 2; ++variant) {
    const Case c = closed_forms::structure("P n m a");
    load_case(c);
    for (int a = 1; a <= 4; ++a) RD::Atoms(a).N_t = 0;
    RD::Run.N_Refined = 0;
    if (variant == 0) RD::Atoms(2).Val(13) = 0.002f;
    if (variant == 1) {
      RD::Atoms(3).In = 1;
      RD::Atoms(3).Fin = 2;
    }
    for (const auto& [ref, ours] : closed_forms::both_kernels(c, 0))
      ASSERT_TRUE(ours.f2 == ref.f2 && ours.a == ref.a && ours.b == ref.b) << "variant " << variant;
  }
}

// The closed forms keep each coordinate's cosines and sines per whole index from call to call: after positions
// moved, at indices beyond the kept ones (and far beyond, which are made at each call) and with another atom count, a
// call gives bit for bit what the kernel gives with its tables made afresh, derivatives included.
TEST(Strf_Nuclear, ClosedFormsKeptRowsFollowThePositions) {
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  struct Step {
    const char* what;
    int h[3];
    std::function<void()> apply;
  };
  const std::vector<Step> steps = {
      {"first", {1, 2, 3}, [] {}},
      {"same positions", {-3, 1, 2}, [] {}},
      {"x moved", {1, 2, 3}, [] { RD::Atoms(2).Val(1) += 0.01f; }},
      {"z to its neighbour", {2, 4, -5}, [] { RD::Atoms(4).Val(3) = std::nextafter(RD::Atoms(4).Val(3), 2.0f); }},
      {"indices beyond the kept ones", {11, -14, 30}, [] {}},
      {"indices made at each call", {70, -3, 129}, [] {}},
      {"back to small indices, y moved", {1, 2, 3}, [] { RD::Atoms(1).Val(2) -= 0.125f; }},
      {"an atom fewer", {2, 3, 1}, [] { RD::Phase(1).Nat -= 1; }},
  };
  struct Result {
    float f2, A, B;
    std::vector<float> deriv;
  };
  // Four atoms, and twelve (the rows of a large structure, more than one group of eight lanes).
  for (const int copies : {1, 3}) {
    const Case c = split(closed_forms::structure("P n m a"), copies);
    load_case(c);
    const int nat = static_cast<int>(c.atoms.size());
    for (int a = 1; a <= nat; ++a) RD::Atoms(a).N_t = 0;
    int n = 0;
    for (int a = 1; a <= nat; ++a)
      for (int s = 1; s <= 5; ++s) {
        RD::Atoms(a).Num(s) = ++n;
        RD::Atoms(a).Code(s) = 1.0f;
      }
    RD::Run.N_Refined = n;
    for (const Step& step : steps) {
      step.apply();
      const std::string what = std::to_string(nat) + " atoms, " + step.what;
      const float s2 =
          0.004f * static_cast<float>(step.h[0] * step.h[0] + step.h[1] * step.h[1] + step.h[2] * step.h[2]);
      auto call = [&] {
        for (int p = 1; p <= n; ++p) D::DERIV(p) = 0.0f;
        float f2 = 0.0f;
        NS::Strf_Nuclear_Closed_Forms(1, 1, 1, RD::Phase(1).Nsym, RD::Phase(1).Nat, 0, RD::Phase(1).Cen,
                                      V3<float>{static_cast<float>(step.h[0]), static_cast<float>(step.h[1]),
                                                static_cast<float>(step.h[2])},
                                      s2, f2);
        return Result{f2, D::ASFA(1, 1), D::BSFA(1, 1), std::vector<float>(&D::DERIV(1), &D::DERIV(1) + n)};
      };
      const Result kept = call();
      const Result fresh = call_afresh(call);
      EXPECT_EQ(bits(kept.f2), bits(fresh.f2)) << what;
      EXPECT_EQ(bits(kept.A), bits(fresh.A)) << what;
      EXPECT_EQ(bits(kept.B), bits(fresh.B)) << what;
      for (size_t p = 0; p < fresh.deriv.size(); ++p)
        EXPECT_EQ(bits(kept.deriv[p]), bits(fresh.deriv[p])) << what << " parameter " << p + 1;
    }
  }
}
