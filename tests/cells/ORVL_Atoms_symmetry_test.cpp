/*
 * Tests the symmetry routines for atom lists on small groups assembled by hand, so that the order
 * of the operators, and with it the numbering of the copies, is known. Helpers build groups,
 * atoms, lists and peak arrays; the tests then cover expansion to the cell, merging of map peaks,
 * listings of cells and orbits, and the constraints a site puts on a symmetric tensor. Tests of
 * printed output capture a numbered unit and compare its lines with stored listings or literal
 * text. The error flag of the atoms module is shared between tests, so the test that raises it
 * resets it before and after.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms_symmetry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"

namespace {

using namespace ORVL_Atoms;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using ORVL_Crystallographic_Symmetry::Symmetry_Operator;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::V3;
using vx::rt::Vec;

using Rows = std::array<int, 9>;  // a rotation written row by row

// Turns the row-wise array into the 1-based matrix: element (2,3) comes from r[5], since
// 3*(2-1)+3-1 = 5. Without a translation argument the operator is a pure rotation about the
// origin.
Symmetry_Operator Op(const Rows& r, V3<float> t = {}) {
  Symmetry_Operator op;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = r[static_cast<size_t>(3 * (i - 1) + j - 1)];
  op.Translation = t;
  return op;
}

// Multiplying a rotation by the inversion changes the sign of all nine elements, which is how the
// centric half of a group is made.
Rows Neg(const Rows& r) {
  Rows n = r;
  for (int& x : n) x = -x;
  return n;
}

const Rows kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// A group laid out as the group constructor lays it out: the reduced set, its products with the
// inversion through the origin (centric), then the copies with every further centring vector.
Space_Group Group(const std::vector<Rows>& reduced, bool centric, const std::string& letter,
                  const std::vector<V3<float>>& centrings = {}) {
  std::vector<Symmetry_Operator> ops;
  for (const Rows& r : reduced) ops.push_back(Op(r));
  if (centric)
    for (const Rows& r : reduced) ops.push_back(Op(Neg(r)));
  // The size is fixed before the loop below, which appends to the same vector. Testing against
  // ops.size() instead would copy the copies and never end.
  size_t base = ops.size();
  for (const V3<float>& c : centrings)
    for (size_t i = 0; i < base; ++i) {
      // Taken by value, because push_back may reallocate ops and leave a reference into it
      // dangling.
      Symmetry_Operator o = ops[i];
      o.Translation = orvl_math_general::modulo_lat(o.Translation + c);
      ops.push_back(o);
    }
  Space_Group g;
  g.Lattice_Letter = letter;
  g.Centrosymmetry_Code = centric ? 2 : 1;
  g.Reduced_Operator_Count = static_cast<int>(reduced.size());
  g.Multiplicity = static_cast<int>(ops.size());
  // The untranslated block counts as a centring too, so one extra vector gives 2 and an empty list
  // gives 1.
  g.Centring_Count = static_cast<int>(centrings.size()) + 1;
  g.Operators.allocate(g.Multiplicity);
  for (int i = 1; i <= g.Multiplicity; ++i) g.Operators(i) = ops[static_cast<size_t>(i - 1)];
  return g;
}

Space_Group P1bar() { return Group({kIdentity}, true, "P"); }
// Gives 2 rotations x 2 for the inversion x 2 for the centring = 8 operators: identity, two-fold
// along b, inversion, mirror, then the same four shifted by (1/2,1/2,0). The expected labels and
// second positions below depend on this order, and leaving out the centring means using the first
// four.
Space_Group C2m() { return Group({kIdentity, {-1, 0, 0, 0, 1, 0, 0, 0, -1}}, true, "C", {{0.5f, 0.5f, 0.0f}}); }
Space_Group I1bar() { return Group({kIdentity}, true, "I", {{0.5f, 0.5f, 0.5f}}); }

// The 48 signed permutation matrices: the holohedry m-3m, identity first.
Space_Group Pm3m() {
  std::vector<Rows> rot;
  // Entry p[i] is the column that holds the nonzero element of row i. The unchanged order 0,1,2
  // comes first and s = 0 gives no minus signs, so operator 1 is the identity.
  const int perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
  for (const auto& p : perms)
    for (int s = 0; s < 8; ++s) {
      Rows r{};
      // The shift binds tighter than the mask, so this tests bit i of s: s = 5 puts minus signs in
      // rows 0 and 2.
      for (int i = 0; i < 3; ++i) r[static_cast<size_t>(3 * i + p[i])] = (s >> i & 1) ? -1 : 1;
      rot.push_back(r);
    }
  // The 48 matrices already include their negatives, so Group must not add the inversion again,
  // which would give 96 operators with every one doubled. The centrosymmetry code is therefore set
  // afterwards by hand.
  Space_Group g = Group(rot, false, "P");
  g.Centrosymmetry_Code = 2;
  return g;
}

// The chemical symbol is simply the first two characters of the label, so "Fe12" gives "Fe" but
// "O1" gives "O1". Fields not set here keep the defaults of a new record.
Atom_Record AtomAt(const std::string& label, V3<float> p, float occ = 1.0f) {
  Atom_Record a;
  a.Label = label;
  a.Chemical_Symbol = label.substr(0, 2);
  a.Position = p;
  a.Occupancy = occ;
  return a;
}

// Vector entry 0 becomes atom 1. An empty vector gives a list of no atoms, which several tests use
// as the empty input.
Atom_List ListOf(const std::vector<Atom_Record>& atoms) {
  Atom_List l;
  Allocate_Atom_List(static_cast<int>(atoms.size()), l);
  for (size_t i = 0; i < atoms.size(); ++i) l.Atoms(static_cast<int>(i) + 1) = atoms[i];
  return l;
}

Cell_Type Cubic(float a) {
  Cell_Type c;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, a, a}, V3<float>{90.0f, 90.0f, 90.0f}, c);
  return c;
}

// Compares component by component without wrapping, so 0 and 1 count as different even though they
// are the same place in the crystal. Expected positions must therefore be written in the form the
// routine returns.
void ExpectNear3(const V3<float>& got, const V3<float>& want, const std::string& what) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got(i), want(i), 1e-5f) << what << " component " << i;
}

// --------------------------------------------------------------------------------------------
// Expansion to the cell

TEST(ExpandAtomsToCell, CountsOccupanciesAndLabels) {
  struct Case {
    const char* name;
    Space_Group group;
    bool all;
    V3<float> position;
    std::vector<std::string> labels;
    std::vector<float> occupancies;
  };
  const std::vector<Case> cases = {
      {"general position of -1", P1bar(), true, {0.1f, 0.2f, 0.3f}, {"O1", "O1_2"}, {0.5f, 0.5f}},
      {"origin of -1 merges both images", P1bar(), true, {0.0f, 0.0f, 0.0f}, {"O1"}, {1.0f}},
      {"general position of C2/m, all operators", C2m(), true, {0.1f, 0.2f, 0.3f},
       {"O1", "O1_2", "O1_3", "O1_4", "O1_5", "O1_6", "O1_7", "O1_8"}, std::vector<float>(8, 0.5f)},
      {"C2/m without centring", C2m(), false, {0.1f, 0.2f, 0.3f}, {"O1", "O1_2", "O1_3", "O1_4"},
       std::vector<float>(4, 0.5f)},
      {"2/m site of C2/m", C2m(), true, {0.0f, 0.5f, 0.0f}, {"O1", "O1_2"}, {2.0f, 2.0f}},
      // The inversion sends x = 1e-6 to 0.999999: the same site across the face, not a second one.
      {"site on a cell face", P1bar(), true, {1.0e-6f, 0.0f, 0.0f}, {"O1"}, {1.0f}},
  };
  for (const Case& c : cases) {
    // The atom enters with occupancy 0.5 and each operator adds 0.5 to the copy it lands on. At
    // the origin of -1 two images merge into 1.0; on the 2/m site 8 operators share 2 copies, 4 x
    // 0.5 = 2.0 each.
    Atom_List in = ListOf({AtomAt("O1", c.position, 0.5f)});
    Atom_List out;
    Expand_Atoms_To_Cell(c.group, in, out, c.all);
    // A wrong count must end the test here, since the loop below uses the copy number as an index
    // into the expected labels and occupancies.
    ASSERT_EQ(out.Atom_Count, static_cast<int>(c.labels.size())) << c.name;
    ASSERT_EQ(out.Atoms.size(), out.Atom_Count) << c.name;
    for (int i = 1; i <= out.Atom_Count; ++i) {
      const Atom_Record& a = out.Atoms(i);
      EXPECT_EQ(a.Label.trimmed(), c.labels[static_cast<size_t>(i - 1)]) << c.name << " copy " << i;
      EXPECT_FLOAT_EQ(a.Occupancy, c.occupancies[static_cast<size_t>(i - 1)]) << c.name << " copy " << i;
      EXPECT_TRUE(a.Active);
      // Copies are reduced to the half-open range from 0 up to but not including 1, so a site on a
      // cell face has one form only.
      for (int k = 1; k <= 3; ++k) {
        EXPECT_GE(a.Position(k), 0.0f) << c.name;
        EXPECT_LT(a.Position(k), 1.0f) << c.name;
      }
    }
  }
}

TEST(ExpandAtomsToCell, EmptyInactiveAndReducedInput) {
  Atom_List out;
  Atom_List none;
  Expand_Atoms_To_Cell(P1bar(), none, out, true);
  EXPECT_EQ(out.Atom_Count, 0);
  EXPECT_EQ(out.Atoms.size(), 0);

  // Reduction takes 1.25,-0.25,0.5 to 0.25,0.75,0.5, and the inverted image -1.25,0.25,-0.5 to
  // 0.75,0.25,0.5. The multiplicity of 7 shows which fields carry over: the first copy keeps it,
  // while the second is set to 1.
  Atom_Record a = AtomAt("A", {1.25f, -0.25f, 0.5f});
  a.Multiplicity = 7;
  a.Displacement_Tensor = FVec<float, 6>{1, 2, 3, 4, 5, 6};
  Atom_Record b = AtomAt("B", {0.1f, 0.1f, 0.1f});
  b.Active = false;
  Atom_Record c = AtomAt("C", {0.2f, 0.3f, 0.4f});
  Atom_List in = ListOf({a, b, c});
  Expand_Atoms_To_Cell(P1bar(), in, out, true);
  // A and C give two copies each and the inactive B gives none. Numbering starts again for every
  // atom, and the first copy keeps the plain label.
  ASSERT_EQ(out.Atom_Count, 4);
  EXPECT_EQ(out.Atoms(1).Label.trimmed(), "A");
  EXPECT_EQ(out.Atoms(1).Multiplicity, 7);
  ExpectNear3(out.Atoms(1).Position, {0.25f, 0.75f, 0.5f}, "first copy reduced");
  EXPECT_EQ(out.Atoms(2).Label.trimmed(), "A_2");
  EXPECT_EQ(out.Atoms(2).Multiplicity, 1);
  ExpectNear3(out.Atoms(2).Position, {0.75f, 0.25f, 0.5f}, "inverted copy");
  // The six tensor values reach the copy unchanged; an inversion leaves a symmetric second-rank
  // tensor as it is.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(out.Atoms(2).Displacement_Tensor(k), static_cast<float>(k));
  EXPECT_EQ(out.Atoms(3).Label.trimmed(), "C");
  EXPECT_EQ(out.Atoms(4).Label.trimmed(), "C_2");

  // A second call empties the result first.
  Expand_Atoms_To_Cell(P1bar(), ListOf({}), out, true);
  EXPECT_EQ(out.Atom_Count, 0);
}

// A label field holds 20 characters and the copy number is appended before the cut. With 18
// letters, "_12" would need 21, so the last digit is lost and "_1" remains. The position has three
// different nonzero coordinates, so m-3m gives 48 separate copies to pick from.
TEST(ExpandAtomsToCell, LongLabelsAreCut) {
  struct Case {
    std::string label;
    int copy;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::string(20, 'X'), 2, std::string(20, 'X')},
      {std::string(19, 'X'), 2, std::string(19, 'X') + "_"},
      {std::string(18, 'X'), 12, std::string(18, 'X') + "_1"},
      {"Fe", 48, "Fe_48"},
  };
  Atom_List out;
  for (const Case& c : cases) {
    Expand_Atoms_To_Cell(Pm3m(), ListOf({AtomAt(c.label, {0.11f, 0.23f, 0.37f})}), out, true);
    ASSERT_EQ(out.Atom_Count, 48) << c.label;
    EXPECT_EQ(out.Atoms(c.copy).Label.trimmed(), c.expected) << c.label;
  }
}

// --------------------------------------------------------------------------------------------
// Merging of map peaks

vx::rt::Mat<float> Peaks(const std::vector<std::array<float, 4>>& p) {
  // Each column is one peak: position in rows 1 to 3, height in row 4, and row 5 left at zero. An
  // empty set still gets one column, so the array has a valid shape and the peak count passed
  // beside it says that nothing is to be read.
  vx::rt::Mat<float> m(5, static_cast<int>(p.size()) > 0 ? static_cast<int>(p.size()) : 1, 0.0f);
  for (size_t j = 0; j < p.size(); ++j)
    for (int i = 1; i <= 4; ++i) m(i, static_cast<int>(j) + 1) = p[j][static_cast<size_t>(i - 1)];
  return m;
}

Space_Group P1() { return Group({kIdentity}, false, "P"); }

// The result holds matched atoms first, then unmatched atoms, then unmatched peaks. A matched atom
// gets the number of its peak as chemical symbol, here " 2" for O1. An unmatched peak is labelled
// by its place in the result and not by its own number, so peaks 1 and 3 become Pk_3 and Pk_4,
// with their heights as occupancies.
TEST(MergePeaksWithAtoms, OrderLabelsAndSymbols) {
  Cell_Type cell = Cubic(4.0f);
  Atom_List atoms = ListOf({AtomAt("Fe1", {0.1f, 0.1f, 0.1f}), AtomAt("O1", {0.5f, 0.5f, 0.5f})});
  atoms.Atoms(1).Active = false;  // inactive atoms take part as well
  // Peak 2 lies exactly 0.25 A from O1; peaks 1 and 3 near no atom.
  vx::rt::Mat<float> peaks = Peaks({{0.3f, 0.3f, 0.8f, 1.5f}, {0.5625f, 0.5f, 0.5f, 2.5f}, {0.8f, 0.2f, 0.3f, 3.5f}});
  Atom_List out;
  Merge_Peaks_With_Atoms(cell, atoms, 3, peaks, P1(), out);
  ASSERT_EQ(out.Atom_Count, 4);
  EXPECT_EQ(out.Atoms(1).Label.trimmed(), "O1");
  EXPECT_EQ(std::string(out.Atoms(1).Chemical_Symbol.view()), " 2");
  EXPECT_EQ(out.Atoms(2).Label.trimmed(), "Fe1");
  EXPECT_EQ(std::string(out.Atoms(2).Chemical_Symbol.view()), "Fe");
  EXPECT_FALSE(out.Atoms(2).Active);
  EXPECT_EQ(out.Atoms(3).Label.trimmed(), "Pk_3");
  EXPECT_EQ(std::string(out.Atoms(3).Chemical_Symbol.view()), "**");
  EXPECT_FLOAT_EQ(out.Atoms(3).Occupancy, 1.5f);
  EXPECT_EQ(out.Atoms(3).Multiplicity, 1);
  EXPECT_EQ(out.Atoms(4).Label.trimmed(), "Pk_4");
  EXPECT_FLOAT_EQ(out.Atoms(4).Occupancy, 3.5f);
  ExpectNear3(out.Atoms(4).Position, {0.8f, 0.2f, 0.3f}, "peak position unchanged");
}

TEST(MergePeaksWithAtoms, MatchingCases) {
  struct Case {
    const char* name;
    Space_Group group;
    std::vector<V3<float>> atoms;
    std::vector<std::array<float, 4>> peaks;
    std::vector<std::string> symbols;  // chemical symbols of the result, in order
  };
  // Distances follow from the 4 A edge: the peak at 0.52 is 0.08 A from both atoms and marks both.
  // For two peaks on one atom, "higher" means the peak number, as both have height 1: peak 2 marks
  // the atom and peak 1 is appended as "**". The last case lies at 0.0626 x 4 = 0.2504 A and stays
  // unmatched.
  const std::vector<Case> cases = {
      {"no peaks: a copy", P1(), {{0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}}, {}, {"Fe", "Fe"}},
      {"one peak near two atoms", P1(), {{0.50f, 0.5f, 0.5f}, {0.54f, 0.5f, 0.5f}}, {{0.52f, 0.5f, 0.5f, 1}},
       {" 1", " 1"}},
      {"two peaks near one atom: the higher wins", P1(), {{0.5f, 0.5f, 0.5f}},
       {{0.51f, 0.5f, 0.5f, 1}, {0.49f, 0.5f, 0.5f, 1}}, {" 2", "**"}},
      // Across the face x = 0: 0.02 of a 4 A edge, not 0.98.
      {"peak across a cell face", P1(), {{0.01f, 0.5f, 0.5f}}, {{0.99f, 0.5f, 0.5f, 1}}, {" 1"}},
      {"peak seen through the inversion", P1bar(), {{0.2f, 0.3f, 0.4f}}, {{-0.21f, -0.3f, -0.4f, 1}}, {" 1"}},
      {"just beyond 0.25 A", P1(), {{0.5f, 0.5f, 0.5f}}, {{0.5626f, 0.5f, 0.5f, 1}}, {"Fe", "**"}},
  };
  Cell_Type cell = Cubic(4.0f);
  for (const Case& c : cases) {
    std::vector<Atom_Record> recs;
    for (const V3<float>& p : c.atoms) recs.push_back(AtomAt("Fe", p));
    Atom_List out;
    Merge_Peaks_With_Atoms(cell, ListOf(recs), static_cast<int>(c.peaks.size()), Peaks(c.peaks), c.group, out);
    // The symbols are read by entry number below, so the counts have to agree first.
    ASSERT_EQ(out.Atom_Count, static_cast<int>(c.symbols.size())) << c.name;
    for (int i = 1; i <= out.Atom_Count; ++i)
      EXPECT_EQ(std::string(out.Atoms(i).Chemical_Symbol.view()), c.symbols[static_cast<size_t>(i - 1)])
          << c.name << " entry " << i;
  }
}

// With no atoms, all peaks read are appended. Their multiplicity is worked out from the group: 1
// at the origin of -1, 2 at a general position.
TEST(MergePeaksWithAtoms, NoAtomsAndLargePeakNumbers) {
  Cell_Type cell = Cubic(4.0f);
  Atom_List out;
  Merge_Peaks_With_Atoms(cell, ListOf({}), 2, Peaks({{0.0f, 0.0f, 0.0f, 1}, {0.1f, 0.2f, 0.3f, 2}}), P1bar(), out);
  ASSERT_EQ(out.Atom_Count, 2);
  EXPECT_EQ(out.Atoms(1).Label.trimmed(), "Pk_1");
  EXPECT_EQ(out.Atoms(1).Multiplicity, 1);  // the origin is its own image under -1
  EXPECT_EQ(out.Atoms(2).Label.trimmed(), "Pk_2");
  EXPECT_EQ(out.Atoms(2).Multiplicity, 2);
  EXPECT_FLOAT_EQ(orvl_math_general::epsg, 1.0e-5f);

  // Peak 100 matches the atom: its number does not fit two characters.
  std::vector<std::array<float, 4>> many(100, {0.9f, 0.9f, 0.9f, 1});
  // Index 99 is peak 100, the one peak on the atom; the others lie 0.4 of the edge away along each
  // axis. The result is the atom plus 99 peaks, hence 100 entries ending in Pk_100.
  many[99] = {0.5f, 0.5f, 0.5f, 1};
  Merge_Peaks_With_Atoms(cell, ListOf({AtomAt("Fe", {0.5f, 0.5f, 0.5f})}), 100, Peaks(many), P1(), out);
  ASSERT_EQ(out.Atom_Count, 100);
  // On a matched atom "**" stands for a number too wide for the field, whereas on an appended peak
  // it is the usual symbol. The label tells the two apart.
  EXPECT_EQ(std::string(out.Atoms(1).Chemical_Symbol.view()), "**");
  EXPECT_EQ(out.Atoms(100).Label.trimmed(), "Pk_100");

  // A count beyond the array reads only the columns it holds.
  Merge_Peaks_With_Atoms(cell, ListOf({}), 5, Peaks({{0.1f, 0.1f, 0.1f, 1}}), P1(), out);
  EXPECT_EQ(out.Atom_Count, 1);
}

// --------------------------------------------------------------------------------------------
// Listings of the cell

using vxtest::ExpectSameLines;
using vxtest::Lines;
using vxtest::ReadLines;

Lines Fixture(const std::string& name) { return vxtest::Fixture("cells", name); }

// Gives the listing tests the Capture call, which runs a function writing to a given unit and
// returns the lines written there.
class AtomSymmetryListing : public vxtest::UnitListingTest {
 protected:
  AtomSymmetryListing() : UnitListingTest("vx_atoms_sym_") {}
};

// Under C2m the iron is on a general position with 8 images, and the oxygen at the origin is on a
// 2/m site with 2. The totals of 10 in the tests below come from these two numbers. Only the iron
// has a moment, so charge and moment columns can be told apart.
Atom_List ListingAtoms() {
  Atom_Record fe = AtomAt("Fe12", {0.1f, 0.2f, 0.3f});
  fe.Charge = 2.0f;
  fe.Moment = 1.5f;
  Atom_Record o = AtomAt("O1", {0.0f, 0.0f, 0.0f});
  o.Charge = -2.0f;
  return ListOf({fe, o});
}

TEST_F(AtomSymmetryListing, AtomsInCellMatchGoldenListings) {
  struct Case {
    bool conventional;
    bool empty;
    const char* fixture;
    std::vector<int> multiplicities;
  };
  // Leaving out the centring halves both counts, from 8 and 2 to 4 and 1.
  const std::vector<Case> cases = {
      {true, false, "atoms_sym_cell_conventional_c2m.txt", {8, 2}},
      {false, false, "atoms_sym_cell_primitive_c2m.txt", {4, 1}},
      {false, true, "atoms_sym_cell_empty.txt", {}},
  };
  for (const Case& c : cases) {
    Atom_List atoms = c.empty ? ListOf({}) : ListingAtoms();
    Cell_Atom_List cells;
    // Room for 2 atoms x 8 operators, so no image is turned away for lack of space.
    Allocate_Cell_Atom_List(2, 8, 3.0f, cells);
    Lines got = Capture(21, [&] { List_Atoms_In_Cell(21, true, c.conventional, C2m(), atoms, cells); });
    ExpectSameLines(got, Fixture(c.fixture), c.fixture);
    // The number of positions found is also written back into the caller's atoms, which is why the
    // list is not passed as a temporary.
    for (size_t i = 0; i < c.multiplicities.size(); ++i)
      EXPECT_EQ(atoms.Atoms(static_cast<int>(i) + 1).Multiplicity, c.multiplicities[i]) << c.fixture;
    int total = 0;
    for (int m : c.multiplicities) total += m;
    EXPECT_EQ(cells.Atom_Count, total) << c.fixture;
  }
}

TEST_F(AtomSymmetryListing, AtomsInCellStoresEntriesSilently) {
  Atom_List atoms = ListingAtoms();
  atoms.Atoms(1).Position = V3<float>{1.1f, 0.2f, 0.3f};
  Cell_Atom_List cells;
  Allocate_Cell_Atom_List(2, 8, 3.0f, cells);
  Lines got = Capture(22, [&] { List_Atoms_In_Cell(22, false, true, C2m(), atoms, cells); });
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(cells.Atom_Count, 10);
  // Unlike the expansion, the listing numbers the first position as well, and it does not reduce
  // the atom's own coordinates. Entries run atom by atom: 1 to 8 for the iron, 9 and 10 for the
  // oxygen.
  EXPECT_EQ(cells.Labels(1).trimmed(), "Fe12_1");
  EXPECT_FLOAT_EQ(cells.Positions(1, 1), 1.1f);  // the atom's own position is kept as given
  EXPECT_EQ(cells.Labels(8).trimmed(), "Fe12_8");
  EXPECT_EQ(cells.Labels(10).trimmed(), "O1_2");
  for (int w = 1; w <= 8; ++w) {
    EXPECT_FLOAT_EQ(cells.Charges(w), 2.0f);
    EXPECT_FLOAT_EQ(cells.Moments(w), 1.5f);
  }
  EXPECT_EQ(atoms.Atoms(1).Multiplicity, 8);
}

TEST_F(AtomSymmetryListing, AtomsInCellDuplicateTests) {
  struct Case {
    const char* name;
    Space_Group group;
    bool conventional;
    V3<float> position;
    int positions;
  };
  // I1bar has 4 operators. The conventional listing keeps the 2 images shifted by (1/2,1/2,1/2)
  // and finds 4; the primitive one treats them as repeats and finds 2. On the cell face, x = 1e-6
  // and its image -1e-6 count as one position.
  const std::vector<Case> cases = {
      {"I-centred, primitive: the centring is a duplicate", I1bar(), false, {0.1f, 0.2f, 0.3f}, 2},
      {"I-centred, conventional: the centring is new", I1bar(), true, {0.1f, 0.2f, 0.3f}, 4},
      {"identity only", P1(), true, {0.1f, 0.2f, 0.3f}, 1},
      {"site on a cell face", P1bar(), true, {1.0e-6f, 0.0f, 0.0f}, 1},
  };
  for (const Case& c : cases) {
    Atom_List atoms = ListOf({AtomAt("O1", c.position)});
    Cell_Atom_List cells;
    Allocate_Cell_Atom_List(1, 8, 3.0f, cells);
    List_Atoms_In_Cell(6, false, c.conventional, c.group, atoms, cells);
    EXPECT_EQ(cells.Atom_Count, c.positions) << c.name;
    EXPECT_EQ(atoms.Atoms(1).Multiplicity, c.positions) << c.name;
  }
}

TEST_F(AtomSymmetryListing, AtomsInCellStopsAtTheRoomOfTheList) {
  Atom_List atoms = ListingAtoms();
  Cell_Atom_List cells;
  // Room for 1 x 4 entries, while the atoms need 10.
  Allocate_Cell_Atom_List(1, 4, 3.0f, cells);
  int room = cells.Labels.ubound();
  ASSERT_LT(room, 10);
  // The flag outlives a call, so a value left by an earlier test would make the check below pass
  // without this overflow. The reset at the end keeps the raised flag from later tests.
  Reset_Atoms_Error();
  List_Atoms_In_Cell(6, false, true, C2m(), atoms, cells);
  EXPECT_EQ(cells.Atom_Count, room);
  EXPECT_TRUE(Atoms_Error);
  // Counting goes on after the list is full: the oxygen still gets its multiplicity of 2 although
  // none of its positions could be stored.
  EXPECT_EQ(atoms.Atoms(2).Multiplicity, 2);
  Reset_Atoms_Error();
}

TEST_F(AtomSymmetryListing, AtomOrbitsMatchGoldenListings) {
  Cell_Type cell;
  // Three different edges keep the axes distinguishable in the stored listing.
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{5.0f, 6.0f, 7.0f}, V3<float>{90.0f, 90.0f, 90.0f}, cell);
  Atom_List atoms = ListingAtoms();
  Atom_Orbit_List orbits;
  Lines got = Capture(23, [&] { List_Atom_Orbits(C2m(), cell, atoms, orbits, 23); });
  ExpectSameLines(got, Fixture("atoms_sym_orbits_c2m.txt"), "orbits");
  ASSERT_EQ(orbits.Atom_Count, 2);
  EXPECT_EQ(orbits.Orbits(1).Position_Count, 8);
  EXPECT_EQ(orbits.Orbits(1).Labels(8).trimmed(), "Fe12_8");
  EXPECT_EQ(std::string(orbits.Orbits(1).Chemical_Symbol.view()), "Fe");
  EXPECT_EQ(orbits.Orbits(2).Position_Count, 2);
  // Positions are indexed by component, then by position number. The second position of the oxygen
  // at the origin is its centring image, so its x is 0.5.
  EXPECT_FLOAT_EQ(orbits.Orbits(2).Positions(1, 2), 0.5f);

  // The same orbit list is used again on purpose: an empty input must clear the two orbits left by
  // the first call.
  Atom_List none = ListOf({});
  got = Capture(23, [&] { List_Atom_Orbits(C2m(), cell, none, orbits, 23); });
  ExpectSameLines(got, Fixture("atoms_sym_orbits_empty.txt"), "empty orbits");
  EXPECT_EQ(orbits.Atom_Count, 0);
  EXPECT_EQ(orbits.Orbits.size(), 0);
}

TEST(AtomOrbits, DuplicatesAndReduction) {
  struct Case {
    const char* name;
    Space_Group group;
    V3<float> position;
    int positions;
    V3<float> first;
  };
  // Images count as one position when their differences, taken across cell faces and added over
  // the three axes, stay below 0.002. For 0.0003,0.0003,0.5003 the inversion gives
  // 0.9997,0.9997,0.4997: 0.0006 per axis, 0.0018 in all. With 0.0004 the sum is 0.0024 and the
  // images stay apart.
  const std::vector<Case> cases = {
      {"outside the cell: the first position is reduced", P1(), {1.25f, 0.5f, 0.5f}, 1, {0.25f, 0.5f, 0.5f}},
      // The inversion image differs by 0.0018 in all: one position, the first found.
      {"images closer than 0.002", P1bar(), {0.0003f, 0.0003f, 0.5003f}, 1, {0.0003f, 0.0003f, 0.5003f}},
      {"images 0.0024 apart", P1bar(), {0.0004f, 0.0004f, 0.5004f}, 2, {0.0004f, 0.0004f, 0.5004f}},
      {"site on a cell face", P1bar(), {1.0e-6f, 0.0f, 0.0f}, 1, {1.0e-6f, 0.0f, 0.0f}},
      {"general position of m-3m", Pm3m(), {0.11f, 0.23f, 0.37f}, 48, {0.11f, 0.23f, 0.37f}},
  };
  Cell_Type cell = Cubic(4.0f);
  for (const Case& c : cases) {
    Atom_Orbit_List orbits;
    List_Atom_Orbits(c.group, cell, ListOf({AtomAt("O1", c.position)}), orbits);
    ASSERT_EQ(orbits.Atom_Count, 1) << c.name;
    EXPECT_EQ(orbits.Orbits(1).Position_Count, c.positions) << c.name;
    // Column 1 is the atom's own position, here reduced to the cell, whereas the cell listing
    // keeps it as given.
    V3<float> p{orbits.Orbits(1).Positions(1, 1), orbits.Orbits(1).Positions(2, 1), orbits.Orbits(1).Positions(3, 1)};
    ExpectNear3(p, c.first, c.name);
    EXPECT_EQ(orbits.Orbits(1).Labels(c.positions).trimmed(), "O1_" + std::to_string(c.positions)) << c.name;
  }
}

// --------------------------------------------------------------------------------------------
// Tensor constraints

// A hexagonal group of the given rotations, identity first, so that op_list can name them.
Space_Group RotationsGroup(const std::vector<Rows>& rot) { return Group(rot, false, "P"); }

// Each letter of a pattern names the component that a value follows, in the order 11, 22, 33, 12,
// 13, 23, and 0 marks a value forced to zero. A component can follow a later one: in "abcbff" the
// fifth follows the sixth with multiplier 0.5.
TEST(SetTensorConstraints, PatternsOfSites) {
  struct Case {
    const char* name;
    std::vector<Rows> rotations;  // identity first
    std::string pattern;
    std::array<float, 6> multipliers;
    std::array<int, 6> codes;  // with codes (1..6) on entry
  };
  const std::vector<Case> cases = {
      {"identity only", {kIdentity}, "abcdef", {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}},
      {"three-fold along c, hexagonal",
       {kIdentity, {0, -1, 0, 1, -1, 0, 0, 0, 1}, {-1, 1, 0, -1, 0, 0, 0, 0, 1}},
       "aaca00",
       {1, 1, 1, 0.5f, 0, 0},
       {1, 1, 3, 1, 0, 0}},
      {"two-fold along [110], hexagonal", {kIdentity, {0, 1, 0, 1, 0, 0, 0, 0, -1}}, "aacdee", {1, 1, 1, 1, 1, -1},
       {1, 1, 3, 4, 5, 5}},
      {"two-fold along a, hexagonal", {kIdentity, {1, -1, 0, 0, -1, 0, 0, 0, -1}}, "abcbff",
       {1, 1, 1, 0.5f, 0.5f, 1}, {1, 2, 3, 2, 6, 6}},
      {"mirror perpendicular to b", {kIdentity, {1, 0, 0, 0, -1, 0, 0, 0, 1}}, "abc0e0", {1, 1, 1, 0, 1, 0},
       {1, 2, 3, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    Space_Group g = RotationsGroup(c.rotations);
    Vec<int> ops(static_cast<int>(c.rotations.size()));
    for (int i = 1; i <= ops.ubound(); ++i) ops(i) = i;
    FVec<float, 6> t{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    FVec<int, 6> codes{1, 2, 3, 4, 5, 6};
    FVec<float, 6> mult{1, 1, 1, 1, 1, 1};
    // All six codes are already numbered, so no new number is handed out and the counter has to
    // stay at 6.
    int counter = 6;
    Set_Tensor_Constraints(V3<float>{}, t, g, counter, codes, mult, ops.ubound(), ops);
    EXPECT_EQ(counter, 6) << c.name;
    for (int k = 1; k <= 6; ++k) {
      EXPECT_FLOAT_EQ(mult(k), c.multipliers[static_cast<size_t>(k - 1)]) << c.name << " multiplier " << k;
      EXPECT_EQ(codes(k), c.codes[static_cast<size_t>(k - 1)]) << c.name << " code " << k;
      char letter = c.pattern[static_cast<size_t>(k - 1)];
      // The tensor starts as 1 to 6, so a component's value equals its index. One that keeps its
      // own letter stays at k; any other is its multiplier times the index of the component it
      // follows. In "aaca00" the fourth becomes 0.5 x 1 = 0.5, and in "aacdee" the sixth becomes
      // -1 x 5 = -5.
      float expected = letter == '0' ? 0.0f
                                     : (letter - 'a' + 1 == k ? static_cast<float>(k)
                                                              : mult(k) * static_cast<float>(letter - 'a' + 1));
      EXPECT_FLOAT_EQ(t(k), expected) << c.name << " value " << k;
    }
  }
}

TEST(SetTensorConstraints, CubicSiteFoundFromItsPosition) {
  FVec<float, 6> t{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  FVec<int, 6> codes{0, 0, 0, 0, 0, 0};
  FVec<float, 6> mult{1, 1, 1, 1, 1, 1};
  int counter = 3;
  Set_Tensor_Constraints(V3<float>{0.0f, 0.0f, 0.0f}, t, Pm3m(), counter, codes, mult);
  // Starting from 3, the six zero codes take 4 to 9. The three diagonal components then share the
  // code of the first, 4, and the off-diagonal ones drop to zero. The unused numbers are not given
  // back, so the counter stays at 9.
  EXPECT_EQ(counter, 9);  // six new numbers, of which only the first is kept
  const std::array<int, 6> want_codes{4, 4, 4, 0, 0, 0};
  const std::array<float, 6> want_mult{1, 1, 1, 0, 0, 0};
  const std::array<float, 6> want_t{1, 1, 1, 0, 0, 0};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(codes(k), want_codes[static_cast<size_t>(k - 1)]) << k;
    EXPECT_FLOAT_EQ(mult(k), want_mult[static_cast<size_t>(k - 1)]) << k;
    EXPECT_FLOAT_EQ(t(k), want_t[static_cast<size_t>(k - 1)]) << k;
  }
}

TEST(SetTensorConstraints, OperatorListIsBounded) {
  // Entry 2 is the mirror, entries 3 to 48 name no operator of the group, and the mirror again past
  // entry 48 would break its relations if it were read: only the first 48 entries count.
  Space_Group g = RotationsGroup({kIdentity, {1, 0, 0, 0, -1, 0, 0, 0, 1}});
  // Filled with 2, the mirror, so entries 49 to 60 still name it after the loop below has
  // overwritten 3 to 48. The count of 200 passed later exceeds both the limit and the length of
  // the list.
  Vec<int> ops(60, 2);
  ops(1) = 1;
  for (int i = 3; i <= 48; ++i) ops(i) = i % 2 == 0 ? 99 : -5;
  FVec<float, 6> t{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  FVec<int, 6> codes{1, 2, 3, 4, 5, 6};
  FVec<float, 6> mult{1, 1, 1, 1, 1, 1};
  int counter = 6;
  Set_Tensor_Constraints(V3<float>{}, t, g, counter, codes, mult, 200, ops);
  const std::array<float, 6> want{1, 2, 3, 0, 5, 0};
  for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(t(k), want[static_cast<size_t>(k - 1)]) << k;
}

TEST_F(AtomSymmetryListing, TensorListingOfAGeneralSite) {
  Space_Group g = P1();
  FVec<float, 6> t{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  // Four of the five zero codes take a new number, taking the counter from 10 to 14. Component 3,
  // with multiplier 0, takes none, and component 2 keeps its code 5.
  FVec<int, 6> codes{0, 5, 0, 0, 0, 0};
  FVec<float, 6> mult{1, 1, 0, 1, 1, 1};
  int counter = 10;
  Lines got = Capture(24, [&] {
    Set_Tensor_Constraints(V3<float>{0.1f, 0.2f, 0.3f}, t, g, counter, codes, mult, 24);
  });
  ExpectSameLines(got, Fixture("atoms_sym_tensor_identity.txt"), "tensor listing");
  EXPECT_EQ(counter, 14);
  for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(t(k), static_cast<float>(k));
}

TEST_F(AtomSymmetryListing, TensorListingOfACubicSite) {
  FVec<float, 6> t{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  FVec<int, 6> codes{7, 0, 0, 0, 0, 0};
  FVec<float, 6> mult{1, 1, 1, 1, 1, 1};
  int counter = 7;
  Lines got = Capture(25, [&] { Set_Tensor_Constraints(V3<float>{}, t, Pm3m(), counter, codes, mult, 25); });
  // Lines are read by index below, so the size must be right before any is touched.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], "     Codes on TensVal       :      7    7    7    0    0    0");
  EXPECT_EQ(got[1], "     Codes and multipliers:  a a a 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000");
  EXPECT_EQ(got[3], "                          656.0000      0.0000      0.0000");
  EXPECT_EQ(got[5], "                            0.0000      0.0000    656.0000");
  // The first component brings its own code 7, so five new numbers are taken, 8 to 12, though the
  // diagonal ends up sharing 7.
  EXPECT_EQ(counter, 12);
}

}  // namespace
