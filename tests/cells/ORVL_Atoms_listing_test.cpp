/*
 * Captures the text listing of atom lists and compares it with stored fixtures, or with chosen
 * lines and columns where a full text is not needed. MakeAtom, Aniso and ListOf build the input,
 * and the fixture class captures what is written to a unit. The cases vary the listing kind, the
 * unit and the cell, which may be left out, and cover an empty list and a count larger than the
 * records.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"

namespace {

using namespace ORVL_Atoms;
using ORVL_Cell_Metrics::Cell_Type;
using vx::rt::V3;

using vxtest::ExpectSameLines;
using vxtest::Lines;
using vxtest::ReadLines;

Lines Fixture(const std::string& name) { return vxtest::Fixture("cells", name); }

class AtomListing : public vxtest::UnitListingTest {
 protected:
  AtomListing() : UnitListingTest("vx_atoms_listing_") {}
};

// Fields not passed keep the defaults of the record, so the atom is active, isotropic and has the
// information text "None" until a test changes it.
Atom_Record MakeAtom(const char* label, const char* chem, V3<float> pos, float b, float occ, int mult) {
  Atom_Record a;
  a.Label = label;
  a.Chemical_Symbol = chem;
  a.Position = pos;
  a.B_Iso = b;
  a.Occupancy = occ;
  a.Multiplicity = mult;
  return a;
}
// Works on a copy and returns it, so the caller's atom is unchanged unless reassigned. The first
// three tensor values are the diagonal; B_Iso stays as it was.
Atom_Record Aniso(Atom_Record a, const char* kind, vx::rt::FVec<float, 6> t) {
  a.Thermal_Kind = "aniso";
  a.Displacement_Kind = kind;
  a.Displacement_Tensor = t;
  return a;
}
Atom_List ListOf(const std::vector<Atom_Record>& atoms) {
  Atom_List l;
  Allocate_Atom_List(static_cast<int>(atoms.size()), l);
  // The vector counts from 0 and the list from 1.
  for (size_t i = 0; i < atoms.size(); ++i) l.Atoms(static_cast<int>(i) + 1) = atoms[i];
  return l;
}

// Atoms of the listings without a cell: long label, blank information, overflowing B, every
// tensor kind and one kind the listing does not know.
Atom_List Mixed() {
  // The label has exactly 20 characters and fills its field. The coordinates include a negative
  // one and one above 1, which are to be listed as they are.
  Atom_Record o = MakeAtom("O_long_label_0123456", "O", {-0.1234f, 0.98765f, 1.5f}, 12.3456f, 0.5f, 8);
  o.Information = "";
  o.Active = false;
  Atom_Record cu = MakeAtom("Cu2", "Cu", {0.0f, 0.5f, 0.75f}, 123456.7f, 0.25f, 16);
  cu.Information = "from cif file";
  return ListOf({
      MakeAtom("Fe1", "Fe", {0.125f, 0.25f, 0.5f}, 0.5f, 1.0f, 4),
      o,
      Aniso(cu, "u_ij", {0.01f, 0.03f, 0.05f, 0.002f, -0.001f, 0.0f}),
      Aniso(MakeAtom("Mn3", "Mn", {0.3f, 0.3f, 0.3f}, 0.0f, 1.0f, 2), "b_ij", {1.0f, 2.0f, 3.0f, 0.5f, 0.0f, -0.25f}),
      Aniso(MakeAtom("S4", "S", {0.9f, 0.1f, 0.2f}, 0.0f, 1.0f, 2), "beta", {0.004f, -0.002f, 0.008f, 0.001f, 0.0f, 0.0f}),
      Aniso(MakeAtom("Q5", "Q", {0.1f, 0.2f, 0.3f}, 0.0f, 1.0f, 1), "xxxx", {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}),
  });
}

// Cubic cell a = 5 whose matrices are exactly diagonal, so that the principal axes are the
// Cartesian axes whatever the rounding of the cosines.
Cell_Type ExactCubic() {
  // The fields are set by hand and depend on each other: for a = 5 the reciprocal length is 0.2,
  // the metric terms are 25 and 0.04, and the volumes are 125 and 0.008. A change of the edge must
  // be carried through all of them.
  Cell_Type c;
  c.Lengths = {5.0f, 5.0f, 5.0f};
  c.Angles = {90.0f, 90.0f, 90.0f};
  c.Rec_Lengths = {0.2f, 0.2f, 0.2f};
  c.Rec_Angles = {90.0f, 90.0f, 90.0f};
  c.GD = {25.0f, 0.0f, 0.0f, 0.0f, 25.0f, 0.0f, 0.0f, 0.0f, 25.0f};
  c.GR = {0.04f, 0.0f, 0.0f, 0.0f, 0.04f, 0.0f, 0.0f, 0.0f, 0.04f};
  c.Cr_Orth_cel = {5.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 5.0f};
  c.Orth_Cr_cel = {0.2f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.2f};
  c.BL_M = c.Orth_Cr_cel;
  c.BL_Minv = c.Cr_Orth_cel;
  c.Volume = 125.0f;
  c.Rec_Volume = 0.008f;
  c.Frame_Code = "C";
  return c;
}

TEST_F(AtomListing, GoldenListings) {
  Atom_List mixed = Mixed();
  Atom_List iso;
  Allocate_Atom_List(2, iso);
  // The first two mixed atoms are the isotropic ones, so this list has no tensor to print.
  iso.Atoms(1) = mixed.Atoms(1);
  iso.Atoms(2) = mixed.Atoms(2);
  // Never allocated, which makes the first case cover a list without any records.
  Atom_List empty;

  Atom_Record fe = MakeAtom("Fe1", "Fe", {0.125f, 0.25f, 0.5f}, 0.5f, 1.0f, 4);
  fe.Moment = 4.25f;
  fe.Charge = 3.0f;
  Atom_Record ba = MakeAtom("Inactive_atom_label", "Ba", {0.5f, 0.5f, 0.5f}, 1.0f, 0.5f, 1);
  ba.Information = "";
  ba.Active = false;
  ba.Moment = -1.5f;
  ba.Charge = -2.0f;
  Atom_Record cu = MakeAtom("Cu2", "Cu", {0.0f, 0.5f, 0.75f}, 0.7f, 1.0f, 16);
  cu.Information = "from cif file";
  cu = Aniso(cu, "u_ij", {0.01f, 0.02f, 0.04f, 0.0f, 0.0f, 0.0f});
  // The off-diagonal terms are all zero so that, in the diagonal cell, the principal values come
  // straight from the first three numbers. S4 has a negative one, -0.002, which covers a tensor
  // that is not positive definite.
  Atom_List with_cell = ListOf({
      fe,
      ba,
      cu,
      Aniso(MakeAtom("Q5", "Q", {0.1f, 0.2f, 0.3f}, 0.0f, 1.0f, 1), "xxxx", {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}),
      Aniso(MakeAtom("Mn3", "Mn", {0.3f, 0.3f, 0.3f}, 0.0f, 1.0f, 2), "b_ij", {0.8f, 1.6f, 2.4f, 0.0f, 0.0f, 0.0f}),
      Aniso(MakeAtom("S4", "S", {0.9f, 0.1f, 0.2f}, 0.0f, 1.0f, 2), "beta", {0.004f, -0.002f, 0.008f, 0.0f, 0.0f, 0.0f}),
  });
  Cell_Type cubic = ExactCubic();

  struct Case {
    const char* fixture;
    std::function<void(int)> call;
  } cases[] = {
      {"atoms_listing_empty.txt", [&](int u) { Write_Atom_List(empty, std::nullopt, u); }},
      {"atoms_listing_narrow_isotropic.txt", [&](int u) { Write_Atom_List(iso, 0, u); }},
      {"atoms_listing_narrow_mixed_nocell.txt", [&](int u) { Write_Atom_List(mixed, std::nullopt, u); }},
      // The unknown tensor kind (Q5) comes before others, so no tensor of another atom can stand in.
      {"atoms_listing_wide_cell.txt", [&](int u) { Write_Atom_List(with_cell, 1, u, cubic); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The unit given to Capture must be the one the listing writes to, hence 31 in both places.
    ExpectSameLines(Capture(31, [&] { c.call(31); }), Fixture(c.fixture));
  }
}

TEST_F(AtomListing, KindWithoutTableGoesToStandardOutputWhenNoUnit) {
  Atom_Record cu = Aniso(MakeAtom("Cu2", "Cu", {0.0f, 0.5f, 0.75f}, 0.7f, 1.0f, 16), "u_ij",
                         {0.01f, 0.02f, 0.04f, 0.0f, 0.0f, 0.0f});
  Atom_List l = ListOf({MakeAtom("Fe1", "Fe", {0.125f, 0.25f, 0.5f}, 0.5f, 1.0f, 4), cu});
  // Neither unit nor cell is passed, so the listing must arrive on unit 6.
  ExpectSameLines(Capture(6, [&] { Write_Atom_List(l, 2); }), Fixture("atoms_listing_kind2_nocell.txt"));
}

// Equal diagonal terms in a cubic cell give the same value along any axes, so the checks skip the
// printed directions, which rounding in the setter could change.
TEST_F(AtomListing, IsotropicUInACubicCellFromTheSetter) {
  Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{4.0f, 4.0f, 4.0f}, V3<float>{90.0f, 90.0f, 90.0f}, cell);
  ASSERT_FALSE(ORVL_Cell_Metrics::Cell_Error);
  Atom_List l = ListOf({Aniso(MakeAtom("U1", "U", {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 1), "u_ij",
                              {0.0225f, 0.0225f, 0.0225f, 0.0f, 0.0f, 0.0f})});
  Lines out = Capture(32, [&] { Write_Atom_List(l, 0, 32, cell); });
  // Header of the block, then the three axes: eigenvalue U and r.m.s. displacement sqrt(U) = 0.15.
  size_t h = 0;
  while (h < out.size() && out[h].find("U-Eigen Value") == std::string::npos) ++h;
  // If the header is not found, h equals the number of lines and the test stops here. It also
  // makes sure that the lines up to h + 6 exist before they are read.
  ASSERT_LT(h + 6, out.size());
  for (size_t k = 1; k <= 3; ++k) {
    const std::string& line = out[h + k];
    // The last column checked ends at 73 + 14 = 87, so a shorter line fails here and not inside
    // substr.
    ASSERT_GE(line.size(), 87u) << line;
    EXPECT_EQ(line.substr(15, 10), "   0.02250") << line;
    EXPECT_EQ(line.substr(72, 1), ")") << line;
    EXPECT_EQ(line.substr(73, 14), "       0.15000") << line;
  }
  EXPECT_EQ(out[h + 4], "               Isotropic temperature factor Uequiv(A**2):   0.0225");
  EXPECT_EQ(out[h + 5], "               Isotropic temperature factor Bequiv(A**2):   1.7765");  // 8 pi^2 0.0225
  EXPECT_EQ(out[h + 6], "");
}

TEST_F(AtomListing, CountBeyondTheRecordsListsTheRecords) {
  Atom_List l = ListOf({MakeAtom("Fe1", "Fe", {0.125f, 0.25f, 0.5f}, 0.5f, 1.0f, 4)});
  // Three atoms are claimed with one record present, so a loop up to Atom_Count would run past the
  // records.
  l.Atom_Count = 3;
  Lines out = Capture(33, [&] { Write_Atom_List(l, 0, 33); });
  // Six lines come before the atoms, so seven lines in all mean that just one atom was listed.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[6].substr(0, 7), "    Fe1");
}

}  // namespace
