/*
 * Puts one atom on chosen sites of four space groups and checks that cell expansion, the cell
 * listing, the orbit listing and peak merging agree with Position_Multiplicity on how many
 * distinct positions the site has. The group comes from Set_SpaceGroup and one input list serves
 * all the calls of a case, so a mismatch points to the way a routine folds duplicate images.
 * Occupancies give a second check, since merged images add theirs up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/ORVL_Atoms_symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

using namespace ORVL_Atoms;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::V3;

Atom_List OneAtom(V3<float> p) {
  Atom_List l;
  Allocate_Atom_List(1, l);
  l.Atoms(1).Label = "X";
  l.Atoms(1).Chemical_Symbol = "X";
  l.Atoms(1).Position = p;
  l.Atoms(1).Occupancy = 1.0f;
  return l;
}

Cell_Type Cubic(float a) {
  Cell_Type c;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, a, a}, V3<float>{90.0f, 90.0f, 90.0f}, c);
  return c;
}

// The counts of the three expansions agree with the multiplicity of the site in groups made by the
// group constructor, centred ones among them.
TEST(AtomsInBuiltGroups, CountsAgreeWithPositionMultiplicity) {
  struct Case {
    const char* symbol;
    V3<float> position;
  };
  const std::vector<Case> cases = {
      {"C 2/m", {0.1f, 0.2f, 0.3f}}, {"C 2/m", {0.0f, 0.5f, 0.0f}},  {"C 2/m", {0.25f, 0.25f, 0.0f}},
      {"F m -3 m", {0.0f, 0.0f, 0.0f}}, {"F m -3 m", {0.25f, 0.25f, 0.25f}}, {"F m -3 m", {0.1f, 0.2f, 0.3f}},
      {"F m -3 m", {0.2f, 0.2f, 0.2f}}, {"I 4/m m m", {0.0f, 0.0f, 0.5f}}, {"I 4/m m m", {0.3f, 0.3f, 0.0f}},
      {"P 63/m m c", {1.0f / 3.0f, 2.0f / 3.0f, 0.25f}}, {"P 63/m m c", {0.0f, 0.0f, 0.0f}},
  };
  Cell_Type cell = Cubic(5.0f);
  for (const Case& c : cases) {
    Space_Group g;
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(c.symbol, g);
    ASSERT_GT(g.Multiplicity, 0) << c.symbol;
    std::string what = std::string(c.symbol) + " at " + std::to_string(c.position(1)) + "," +
                       std::to_string(c.position(2)) + "," + std::to_string(c.position(3));
    int m = ORVL_Crystallographic_Symmetry::Position_Multiplicity(c.position, g);

    Atom_List in = OneAtom(c.position);
    Atom_List out;
    Expand_Atoms_To_Cell(g, in, out, true);
    EXPECT_EQ(out.Atom_Count, m) << what;
    float occ = 0.0f;
    for (int i = 1; i <= out.Atom_Count; ++i) occ += out.Atoms(i).Occupancy;
    // Images that fall together add their occupancies, so with 1.0 on the input atom the sum
    // counts operators. At 0,0.5,0 in C 2/m the 8 operators give 2 copies of 4.0 each.
    EXPECT_FLOAT_EQ(occ, static_cast<float>(g.Multiplicity)) << what;
    // Without the centring translations, images that differ by a centring vector stay apart: only
    // the occupancies tell that every operator taken was counted once.
    Expand_Atoms_To_Cell(g, in, out, false);
    EXPECT_LE(out.Atom_Count, m) << what;
    occ = 0.0f;
    for (int i = 1; i <= out.Atom_Count; ++i) occ += out.Atoms(i).Occupancy;
    EXPECT_FLOAT_EQ(occ, static_cast<float>(g.Multiplicity / g.Centring_Count)) << what;

    Cell_Atom_List cells;
    Allocate_Cell_Atom_List(1, g.Multiplicity, 3.0f, cells);
    List_Atoms_In_Cell(6, false, true, g, in, cells);
    EXPECT_EQ(cells.Atom_Count, m) << what;
    List_Atoms_In_Cell(6, false, false, g, in, cells);
    // Here images a centring vector apart do count as duplicates: 0.25,0.25,0 in C 2/m gives 2
    // entries, and 2 times 2 centrings is 4.
    EXPECT_EQ(cells.Atom_Count * g.Centring_Count, m) << what;

    Atom_Orbit_List orbits;
    List_Atom_Orbits(g, cell, in, orbits);
    EXPECT_EQ(orbits.Orbits(1).Position_Count, m) << what;

    Atom_List merged;
    // A peak 0.05 A from the inverted site: found through the group's operators.
    vx::rt::Mat<float> peaks(4, 1, 0.0f);
    // These groups are centrosymmetric, so the inversion brings the peak back to the atom, off by
    // 0.01 of the 5 A edge.
    peaks(1, 1) = -c.position(1);
    peaks(2, 1) = -c.position(2);
    peaks(3, 1) = -c.position(3) + 0.01f;
    peaks(4, 1) = 1.0f;
    Merge_Peaks_With_Atoms(cell, in, 1, peaks, g, merged);
    ASSERT_EQ(merged.Atom_Count, 1) << what;
    EXPECT_EQ(std::string(merged.Atoms(1).Chemical_Symbol.view()), " 1") << what;
  }
}

}  // namespace
