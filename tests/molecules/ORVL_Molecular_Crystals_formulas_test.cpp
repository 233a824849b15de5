/*
 * Checks two kinds of conversion: atoms to a chemical formula with its weight, and positions
 * between Cartesian and internal coordinates. The formula tests write into text buffers of set
 * length, so padding and cut-off are tested with the counts. The geometry tests place a point from
 * three reference points and then recover its distance, angle and torsion. The error flag is
 * shared state, so the refusal test resets it before each call and at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "support/molecule_support.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
namespace CT = ORVL_Chemical_Tables;
using molecule_support::make_molecule;

// The atom list counts from 1 and the vector from 0, hence the shift by one.
ORVL_Atoms::Atom_List atom_list(const std::vector<std::string>& symbols) {
  ORVL_Atoms::Atom_List list;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(symbols.size()), list);
  for (int i = 1; i <= list.Atom_Count; ++i) list.Atoms(i).Chemical_Symbol = symbols[static_cast<size_t>(i - 1)];
  return list;
}

// Releases the element table after the lookup, so the helper leaves no table allocated behind it.
float weight_of(const char* symbol) {
  const float w = CT::Atomic_Weight_Of(symbol);
  CT::Release_Element_Table();
  return w;
}

TEST(Formulas, ElementsInOrderOfAtomicNumberWithEveryCount) {
  struct Case {
    std::vector<std::string> symbols;
    const char* formula;
  } cases[] = {
      {{"O", "H", "H"}, "H2O1"},
      {{"fe", "FE", "O ", "C1", "  "}, "O1Fe2"},  // case-blind; C1 and a blank match nothing
      {{"C1", "", "Xx"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The '#' fill and the weight of -1 are values no correct call leaves behind: the rest of the
    // text must be blanked, and an empty formula must set the weight to 0.
    std::string formula(20, '#');
    float weight = -1.0f;
    MC::Formula_From_Atom_List(atom_list(c.symbols), vx::rt::TextRef(formula), &weight);
    EXPECT_EQ(vx::rt::trim(formula), c.formula);
    if (std::string(c.formula).empty()) {
      EXPECT_EQ(weight, 0.0f);
    }
  }
  std::vector<std::string> glucose;
  for (int i = 0; i < 6; ++i) glucose.insert(glucose.end(), {"C", "O", "H", "H"});
  // Six rounds give 6 C, 6 O and 12 H; "H12C6O6" takes seven of the nine characters, so two blanks
  // must follow.
  std::string formula(9, ' ');
  float weight = 0.0f;
  MC::Formula_From_Atom_List(atom_list(glucose), vx::rt::TextRef(formula), &weight);
  EXPECT_EQ(formula, "H12C6O6  ");
  EXPECT_FLOAT_EQ(weight, 12.0f * weight_of("H") + 6.0f * weight_of("C") + 6.0f * weight_of("O"));
  // Five characters hold just the first two elements: the text is cut without an error, and the
  // weight argument may be left out.
  std::string short_text(5, ' ');
  MC::Formula_From_Atom_List(atom_list(glucose), vx::rt::TextRef(short_text));
  EXPECT_EQ(short_text, "H12C6");
  EXPECT_FALSE(CT::Element_Table.allocated());  // released after the call
}

TEST(Formulas, MoleculeAndCrystalTakeTheirSymbolsDifferently) {
  MC::Molecule_Record water = make_molecule({{"O1", "O2-", 0, 0, 0}, {"H1", "H", 1, 0, 0}, {"H2", "H", 0, 1, 0}}, 'C');
  vx::rt::Text<20> formula;
  float weight = 0.0f;
  MC::Formula_From_Molecule(water, vx::rt::TextRef(formula), &weight);
  // Here the atom with symbol "O2-" counts as oxygen; the crystal formula below leaves the same
  // atom out.
  EXPECT_EQ(formula.trimmed(), "H2O1");
  EXPECT_FLOAT_EQ(weight, 2.0f * weight_of("H") + weight_of("O"));

  MC::Molecular_Crystal_Record crystal;
  MC::Init_Molecular_Crystal(crystal, 1, 1);
  crystal.Free_Atoms(1).Chemical_Symbol = "Fe";
  crystal.Molecules(1) = water;
  MC::Formula_From_Molecular_Crystal(crystal, vx::rt::TextRef(formula), &weight);
  EXPECT_EQ(formula.trimmed(), "H2Fe1");  // O2 is no element symbol
  // Without counts the crystal is emptied; formula and weight still hold the previous result, so
  // both must be overwritten.
  MC::Init_Molecular_Crystal(crystal);
  MC::Formula_From_Molecular_Crystal(crystal, vx::rt::TextRef(formula), &weight);
  EXPECT_TRUE(formula.blank());
  EXPECT_EQ(weight, 0.0f);
}

TEST(Zmatrix_Points, PlacementAndItsInverse) {
  vx::rt::V3<float> point{};
  const vx::rt::V3<float> a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
  // The triple is distance to a, angle at a towards b, and torsion about a-b against c. With b
  // along x and c towards y, 90 and 90 degrees leave just z, at 1.5.
  MC::Zmatrix_To_Cartesian_Point({1.5f, 90.0f, 90.0f}, point, a, b, c);
  EXPECT_NEAR(point(1), 0.0f, 1e-6);
  EXPECT_NEAR(point(2), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(point(3), 1.5f);
  vx::rt::V3<float> internal{};
  MC::Cartesian_To_Zmatrix_Point(internal, point, a, b, c);
  EXPECT_FLOAT_EQ(internal(1), 1.5f);
  EXPECT_NEAR(internal(2), 90.0f, 1e-4);
  EXPECT_NEAR(internal(3), 90.0f, 1e-4);

  for (float tau : {0.0f, 60.0f, -120.0f, 180.0f}) {
    MC::Zmatrix_To_Cartesian_Point({1.2f, 109.5f, tau}, point, {0.1f, 0.2f, 0.3f}, {1.5f, 0.2f, 0.4f}, {2.f, 1.f, 1.f});
    MC::Cartesian_To_Zmatrix_Point(internal, point, {0.1f, 0.2f, 0.3f}, {1.5f, 0.2f, 0.4f}, {2.f, 1.f, 1.f});
    EXPECT_NEAR(internal(1), 1.2f, 1e-5) << tau;
    EXPECT_NEAR(internal(2), 109.5f, 1e-3) << tau;
    EXPECT_NEAR(internal(3), tau, 1e-3) << tau;  // trans comes back as +180
  }
}

TEST(Zmatrix_Points, ReferencePointsThatFixNoFrameAreRefused) {
  MC::reset_err_molecule();
  vx::rt::V3<float> point{9, 9, 9};
  // The reference points lie on one line, so they span no plane to measure a torsion from. The
  // error is set and the point falls back to the first reference point, replacing the 9s.
  MC::Zmatrix_To_Cartesian_Point({1.5f, 90.0f, 0.0f}, point, {1, 1, 1}, {2, 2, 2}, {3, 3, 3});
  EXPECT_TRUE(MC::Molecule_Error);
  EXPECT_EQ(point(1), 1.0f);
  MC::reset_err_molecule();
  vx::rt::V3<float> internal{};
  // Now the reference points do span a plane, but the point coincides with the first one, so no
  // angle is defined and it comes back as 0.
  MC::Cartesian_To_Zmatrix_Point(internal, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 4});
  EXPECT_TRUE(MC::Molecule_Error);
  EXPECT_EQ(internal(2), 0.0f);
  MC::reset_err_molecule();
}

}  // namespace
