// Form-factor keys of magnetic species, rotated Fourier coefficients and field-induced moments.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace CM = ORVL_Cell_Metrics;
namespace AT = ORVL_Atoms;

using vx::rt::V3;
using cf = std::complex<float>;

namespace {

// Pins the whole path from a species text to its form-factor key, and that a readable species
// leaves the error flag down.
TEST(MagneticSpeciesKey, KeysOfTransitionMetalsAndRareEarths) {
  struct Case {
    const char* species;
    const char* key;
  };
  // A key is the letter M or J, the element in capitals and one charge digit. The charge may be
  // written 3+ or +3, case does not matter and blanks at either end are dropped. Without a charge
  // Co and Mn get 2, Nd and Gd get 3, while the 2 written in Dy2+ is kept.
  const std::vector<Case> cases = {
      {"Fe3+", "MFE3"}, {"Co", "MCO2"},  {"Ho3+", "JHO3"}, {"Nd", "JND3"},   {"Gd", "JGD3"},  {"Dy2+", "JDY2"},
      {"Mn", "MMN2"},   {"Fe+3", "MFE3"}, {"FE3+", "MFE3"}, {"fe3+", "MFE3"}, {"V4+", "MV4"},  {"Ce+3", "JCE3"},
      {" Ni2+", "MNI2"}, {"Tm3+  ", "JTM3"},
  };
  for (const Case& c : cases) {
    const vx::rt::Text<6> key = ms::Magnetic_Species_Key(c.species);
    EXPECT_EQ(key.trimmed(), c.key) << "species '" << c.species << "'";
    EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << "species '" << c.species << "'";
  }
}

TEST(MagneticSpeciesKey, UnreadableSpeciesGiveABlankKeyAndAnError) {
  // Each text breaks the form in its own way: a sign without a digit, a digit without a sign, a
  // negative charge, a letter after the sign, two digits, no element, nothing at all, and three
  // letters before the charge.
  for (const char* species : {"Fe+", "Fe3", "Fe2-", "Fe+x", "Fe33+", "3+", "", "Fee3+"}) {
    const vx::rt::Text<6> key = ms::Magnetic_Species_Key(species);
    EXPECT_EQ(key.trimmed(), "") << "species '" << species << "'";
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << "species '" << species << "'";
    EXPECT_NE(ms::Magnetic_Symmetry_Error_Text.trimmed().find("magnetic species"), std::string::npos) << species;
  }
  // A good key after a bad one clears the error.
  EXPECT_EQ(ms::Magnetic_Species_Key("Co2+").trimmed(), "MCO2");
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error);
}

// The operator's rotation acts on the complex vector first, then one common phase factor
// multiplies all three components.
TEST(RotateFourierCoefficient, PhaseTurnsTheRotatedVector) {
  // The nine values given to the matrix fill it column by column: (0,1,0) is the image of x and
  // (-1,0,0) the image of y.
  ms::Magnetic_Operator op;
  // A four-fold about c: (x, y, z) -> (-y, x, z).
  op.Moment_Rotation = vx::rt::M3<int>{0, 1, 0, -1, 0, 0, 0, 0, 1};
  const V3<cf> s{cf(1.0f, 0.5f), cf(2.0f, -1.0f), cf(0.0f, 3.0f)};
  // R.S worked by hand: the first component is -S2 = -(2 - i) = -2 + i, the second is S1 = 1 +
  // 0.5i, and the third is unchanged.
  const V3<cf> rs{cf(-2.0f, 1.0f), cf(1.0f, 0.5f), cf(0.0f, 3.0f)};
  struct Case {
    float phase;
    float sign_re;  // the expected result is sign * R.S, or i R.S for a quarter turn
    bool quarter;
  };
  for (const Case c : {Case{0.0f, 1.0f, false}, Case{0.5f, -1.0f, false}, Case{1.0f, 1.0f, false},
                       Case{0.25f, 1.0f, true}}) {
    // Here the field holds a phase in full turns and not a sign: 0.5 gives the factor -1, 1 gives
    // +1 again, and 0.25 gives +i, which fixes the sense of the turn as exp(+2 pi i phase).
    op.Time_Reversal = c.phase;
    const V3<cf> w = ms::Rotate_Fourier_Coefficient(op, s);
    for (int i = 1; i <= 3; ++i) {
      const cf expected = c.quarter ? cf(0.0f, 1.0f) * rs(i) : c.sign_re * rs(i);
      EXPECT_NEAR(w(i).real(), expected.real(), 1.0e-6f) << "phase " << c.phase << " component " << i;
      EXPECT_NEAR(w(i).imag(), expected.imag(), 1.0e-6f) << "phase " << c.phase << " component " << i;
    }
  }
}

// Sets up whichever group the symbol names; the tests pass P 1 as well as P m -3 m.
CS::Space_Group cubic_group(const char* symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  return g;
}

// Equal edges and right angles keep the crystal axes parallel to Cartesian ones, so expected
// moments can be worked out by hand.
CM::Cell_Type cubic_cell(float a) {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics(V3<float>{a, a, a}, V3<float>{90.0f, 90.0f, 90.0f}, cell);
  return cell;
}

class FieldInducedMoments : public vxtest::UnitListingTest {
 protected:
  FieldInducedMoments() : UnitListingTest("vx_magnetic_species_") {}
  // The same unit goes to Capture and to the routine under test, so that the lines it writes are
  // the ones compared.
  static constexpr int Unit = 41;
};

TEST_F(FieldInducedMoments, CubicCellFieldAlongC) {
  const CM::Cell_Type cell = cubic_cell(4.0f);
  const CS::Space_Group p1 = cubic_group("P 1");
  AT::Magnetic_Atom_List atoms;
  AT::Allocate_Magnetic_Atom_List(2, atoms);
  // The six components run 11, 22, 33, 12, 13, 23, so this atom has chi33 alone and can only
  // answer along c.
  atoms.Atoms(1).Chi = vx::rt::FVec<float, 6>{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  // A leftover imaginary part in set 1, which the call has to clear: an induced moment is real.
  atoms.Atoms(1).Fourier_Imag(3, 1) = 7.0f;
  atoms.Atoms(1).Fourier_Real(1, 2) = 5.0f;  // another set stays
  // With the field along c only chi33 = 3, chi13 = 0.25 and chi23 = 0.125 can show up in the
  // moment; chi12 = 0.5 must not.
  atoms.Atoms(2).Chi = vx::rt::FVec<float, 6>{1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 0.125f};
  const float field = 3.0f;
  // The direction has length 2 on purpose: it is normalised, so only the separate field value sets
  // the strength.
  ms::Field_Induced_Moments(cell, p1, field, V3<float>{0.0f, 0.0f, 2.0f}, atoms);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  // The field component comes out divided by the cell edge: 3 / 4 = 0.75. The second atom's moment
  // is then (0.1875, 0.09375, 2.25).
  const float h = field / 4.0f;
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(3, 1), h);
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Imag(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(1, 2), 5.0f);
  // The off-diagonal components enter through the symmetric tensor: M = chi(:, 3) H3.
  EXPECT_FLOAT_EQ(atoms.Atoms(2).Fourier_Real(1, 1), 0.25f * h);
  EXPECT_FLOAT_EQ(atoms.Atoms(2).Fourier_Real(2, 1), 0.125f * h);
  EXPECT_FLOAT_EQ(atoms.Atoms(2).Fourier_Real(3, 1), 3.0f * h);
}

TEST_F(FieldInducedMoments, SiteSymmetryIsImposedAndReported) {
  const CM::Cell_Type cell = cubic_cell(4.0f);
  const CS::Space_Group g = cubic_group("P m -3 m");
  AT::Magnetic_Atom_List atoms;
  AT::Allocate_Magnetic_Atom_List(1, atoms);
  // At the origin of Pm-3m the tensor is isotropic: the off-diagonal part vanishes.
  atoms.Atoms(1).Chi = vx::rt::FVec<float, 6>{2.0f, 2.0f, 2.0f, 0.3f, 0.3f, 0.3f};
  const vxtest::Lines lines =
      Capture(Unit, [&] { ms::Field_Induced_Moments(cell, g, 1.0f, V3<float>{1.0f, 0.0f, 0.0f}, atoms, Unit); });
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error);
  // The constraint is written back into the atom's own tensor, not just applied to a working copy.
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Chi(4), 0.0f);
  // The field component is 1 / 4 = 0.25, and the isotropic tensor gives 2 x 0.25 = 0.5 along a.
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(2, 1), 0.0f);
  // One line for the field, then three for the single atom: tensor, constraints and moment.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " => Applied Magnetic Field:   0.2500  0.0000  0.0000");
  // Only the label is compared in this line and the next; the values after it are left open.
  EXPECT_EQ(lines[1].substr(0, 29), " Atom #   1 Chi      values: ");
  EXPECT_EQ(lines[2].substr(0, 29), "            Chi constraints: ");
  EXPECT_EQ(lines[3], "            Induced  Moment:   0.5000  0.0000  0.0000");
}

TEST_F(FieldInducedMoments, ZeroDirectionIsRefusedAndChangesNothing) {
  const CM::Cell_Type cell = cubic_cell(4.0f);
  const CS::Space_Group p1 = cubic_group("P 1");
  AT::Magnetic_Atom_List atoms;
  AT::Allocate_Magnetic_Atom_List(1, atoms);
  atoms.Atoms(1).Chi = vx::rt::FVec<float, 6>{1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  // A marker value: finding 9 afterwards shows that the refusal comes before any coefficient is
  // overwritten.
  atoms.Atoms(1).Fourier_Real(1, 1) = 9.0f;
  const vxtest::Lines lines =
      Capture(Unit, [&] { ms::Field_Induced_Moments(cell, p1, 1.0f, V3<float>{0.0f, 0.0f, 0.0f}, atoms, Unit); });
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_NE(ms::Magnetic_Symmetry_Error_Text.trimmed().find("direction"), std::string::npos);
  EXPECT_FLOAT_EQ(atoms.Atoms(1).Fourier_Real(1, 1), 9.0f);
  // Not even the field line is written, so the direction has to be checked before the output
  // starts.
  EXPECT_TRUE(lines.empty());
}

TEST_F(FieldInducedMoments, NoAtomsWritesOnlyTheFieldLine) {
  const CM::Cell_Type cell = cubic_cell(4.0f);
  const CS::Space_Group p1 = cubic_group("P 1");
  // The list is left as declared, without an allocation, and the call must accept that as zero
  // atoms.
  AT::Magnetic_Atom_List atoms;
  const vxtest::Lines lines =
      Capture(Unit, [&] { ms::Field_Induced_Moments(cell, p1, 2.0f, V3<float>{0.0f, 1.0f, 0.0f}, atoms, Unit); });
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error);
  ASSERT_EQ(lines.size(), 1u);
  // The strength 2 over the edge 4 gives 0.5 along b.
  EXPECT_EQ(lines[0], " => Applied Magnetic Field:   0.0000  0.5000  0.0000");
}

}  // namespace
