// The magnetic CIF writer: a whole file of Pn'ma' against its golden copy, and the blocks that depend on
// the group's and the atoms' contents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "support/listing_support.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace CM = ORVL_Cell_Metrics;
namespace AT = ORVL_Atoms;

using vx::rt::V3;

namespace {

// A cell, two atoms and group 546 are built in memory, given to Write_Magnetic_Cif, and the lines
// written to this unit are captured and checked. One test compares the whole listing with a golden
// file after masking its date; the others change the group or atoms and look for single lines. The
// builders return new objects on each call, so a test can alter its copy without touching the
// others. The optional cell decides whether the _cell_ lines are written.
constexpr int Unit = 42;
// The date line is the only line that changes from one run to the next.
constexpr size_t Date_Line = 4;
// Applied with regex_match, so the whole line has to fit, with two blanks before the time and
// three digits of milliseconds.
const std::regex Date_Pattern(R"(#   Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})");

CM::Cell_Type pnma_cell() {
  CM::Cell_Type cell;
  // The last two vectors are the standard deviations of the lengths and of the angles; the right
  // angles carry none.
  CM::Set_Cell_Metrics(V3<float>{5.5367f, 7.6990f, 5.4720f}, V3<float>{90.0f, 90.0f, 90.0f}, cell, std::nullopt,
                       V3<float>{0.0002f, 0.0003f, 0.0002f}, V3<float>{0.0f, 0.0f, 0.0f});
  return cell;
}

// Mn on 4b with its moment, O on 8d without one.
AT::Magnetic_Atom_List pnma_atoms() {
  AT::Magnetic_Atom_List atoms;
  // Allocation has to come first, since the records are then filled in place through references.
  AT::Allocate_Magnetic_Atom_List(2, atoms);
  AT::Magnetic_Atom_Record& mn = atoms.Atoms(1);
  mn.Label = "Mn1";
  mn.Scattering_Symbol = "Mn3+";
  mn.Wyckoff_Letter = "b";
  mn.Multiplicity = 4;
  mn.Position = V3<float>{0.0f, 0.0f, 0.5f};
  // 4 of the 8 operators: a fully occupied 4b site has 0.5, and the 8d oxygen below has 1.
  mn.Occupancy = 0.5f;
  mn.B_Iso = 0.35f;
  mn.B_Iso_Sigma = 0.02f;
  mn.Moment = 1.0f;
  mn.Information = "Mn1 mx,0,mz";
  // Value and deviation are stored apart and written as one: 3.87 with 0.03 comes out as 3.87(3).
  mn.Fourier_Real(1, 1) = 3.87f;
  mn.Fourier_Real_Sigma(1, 1) = 0.03f;
  mn.Fourier_Real(3, 1) = -0.21f;
  mn.Fourier_Real_Sigma(3, 1) = 0.05f;
  AT::Magnetic_Atom_Record& o = atoms.Atoms(2);
  o.Label = "O1";
  o.Scattering_Symbol = "O";
  o.Wyckoff_Letter = "d";
  o.Multiplicity = 8;
  o.Position = V3<float>{0.2962f, 0.0440f, -0.2252f};
  o.Position_Sigma = V3<float>{0.0003f, 0.0002f, 0.0003f};
  o.Occupancy = 1.0f;
  o.B_Iso = 0.61f;
  o.Information = "O1";
  return atoms;
}

class MagneticCifWriter : public vxtest::UnitListingTest {
 protected:
  MagneticCifWriter() : UnitListingTest("vx_magnetic_mcif_writer_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
  }
  // The magnetic cell is the same for each call; passing std::nullopt as cell leaves the _cell_
  // lines out.
  vxtest::Lines Write(const ms::Magnetic_Space_Group_Type& g, const AT::Magnetic_Atom_List& atoms,
                      const std::optional<CM::Cell_Type>& cell) {
    const CM::Cell_Type magnetic = pnma_cell();
    return Capture(Unit, [&] { ms::Write_Magnetic_Cif(Unit, magnetic, g, atoms, cell); });
  }
  static ms::Magnetic_Space_Group_Type pnma() {
    ms::Magnetic_Space_Group_Type g;
    ms::Set_Shubnikov_Group("546", "", g, std::nullopt, true);
    // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
    return g;
  }
};

// Whole lines are compared, blanks at the end included, so a changed column width counts as a
// missing line.
bool has_line(const vxtest::Lines& lines, const std::string& l) {
  for (const std::string& s : lines)
    if (s == l) return true;
  return false;
}

TEST_F(MagneticCifWriter, PnmaPrimeAgainstGoldenFile) {
  ms::Magnetic_Space_Group_Type g = pnma();
  g.Moment_Constraints = true;
  const vxtest::Lines got = Write(g, pnma_atoms(), pnma_cell());
  // With VX_GOLDEN_OUT set, the listing is saved before any comparison, so a run that fails still
  // leaves the new text to look at.
  if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
    std::ofstream f(std::string(out) + "/pnma_prime_546.mcif");
    f << "# Write_Magnetic_Cif of Pn'ma' (546) with a hand-made cell and atoms "
         "(tests/magnetic/ORVL_Magnetic_Symmetry_mcif_writer_test.cpp)\n";
    for (const std::string& l : got) f << l << '\n';
  }
  vxtest::Lines expected = vxtest::Fixture("magnetic", "mcif_golden/pnma_prime_546.mcif");
  ASSERT_GT(got.size(), Date_Line);
  ASSERT_GT(expected.size(), Date_Line);
  EXPECT_TRUE(std::regex_match(got[Date_Line], Date_Pattern)) << got[Date_Line];
  vxtest::Lines masked = got;
  // The date has passed its own pattern by now; taking over the golden line lets the rest be
  // compared exactly.
  masked[Date_Line] = expected[Date_Line];
  vxtest::ExpectSameLines(masked, expected, "pnma_prime_546.mcif");
}

TEST_F(MagneticCifWriter, IrrepsVectorsAndAbsentValues) {
  ms::Magnetic_Space_Group_Type g = pnma();
  g.Magnetic_Cell = false;
  g.OG_Number_Text = "";
  g.OG_Symbol_Text = "";
  g.Irrep_Count = 2;
  g.Irrep_Id.allocate(2);
  // A count of 0 stands for an absent value, which the writer shows as '?'.
  g.Irrep_Dimension.allocate(2, 0);
  g.Small_Irrep_Dimension.allocate(2, 0);
  g.Irrep_Modes_Number.allocate(2, 0);
  g.Irrep_Direction_Type.allocate(2);
  g.Irrep_Action.allocate(2);
  g.Irrep_Id(1) = "mGM1+";
  g.Irrep_Dimension(1) = 1;
  g.Irrep_Direction_Type(1) = "(a)";
  g.Irrep_Action(1) = "primary";
  g.Irrep_Modes_Number(1) = 2;
  g.Irrep_Dimension(2) = 2;  // no id, no direction, no action, no modes
  g.Propagation_Vector_Count = 1;
  // Components run over the first index; the zero fill leaves the middle one at 0, and the halves
  // set below appear as '1/2,0,1/2'.
  g.Propagation_Vectors.allocate(3, 1, 0.0f);
  g.Propagation_Vectors(1, 1) = 0.5f;
  g.Propagation_Vectors(3, 1) = 0.5f;
  g.Propagation_Vector_Id.allocate(1);
  g.Propagation_Vector_Id(1) = "k1";
  AT::Magnetic_Atom_List atoms = pnma_atoms();
  atoms.Atoms(1).Label = "Mn1_long_l";  // longer than both label columns
  atoms.Atoms(2).Wyckoff_Letter = " ";
  atoms.Atoms(2).Multiplicity = 0;
  const vxtest::Lines l = Write(g, atoms, std::nullopt);

  // A column in which no representation has a value is left out with its name. The modes column
  // stays because the first row has 2, and the second row gets '?' there.
  EXPECT_FALSE(has_line(l, "_small_irrep_dimension"));
  EXPECT_TRUE(has_line(l, "_irrep_modes_number"));
  EXPECT_TRUE(has_line(l, "mGM1+     1   (a)  primary   2"));
  EXPECT_TRUE(has_line(l, "?     2   ?  ?   ?"));
  EXPECT_TRUE(has_line(l, "k1  '1/2,0,1/2'"));
  EXPECT_TRUE(has_line(l, "_space_group.magn_number_BNS  62.448"));
  EXPECT_FALSE(has_line(l, "_space_group.magn_number_OG "));
  for (const std::string& s : l) {
    // rfind with position 0 looks only at the beginning of the line, so this rejects lines that
    // start with the name.
    EXPECT_NE(s.rfind("_space_group.magn_name_OG", 0), 0u) << s;
    EXPECT_NE(s.rfind("_cell_", 0), 0u) << "no cell was given: " << s;
  }
  // The vector block follows the representations directly, with no cell between them.
  for (size_t i = 0; i + 1 < l.size(); ++i)
    if (l[i] == "?     2   ?  ?   ?") {
      // One line stands between the last representation and the next loop.
      EXPECT_EQ(l[i + 2], "loop_");
    }
  // Whole labels, a blank after them, and "?" for each absent column.
  bool site = false, moment = false;
  for (const std::string& s : l) {
    // The blank after the label shows that the label was not cut and does not run into the next
    // column. Mn3+ marks the row of the site loop and 3.87(3) the row of the moment loop.
    if (s.rfind("Mn1_long_l ", 0) == 0 && s.find("Mn3+") != std::string::npos) site = true;
    if (s.rfind("Mn1_long_l ", 0) == 0 && s.find("3.87(3)") != std::string::npos) moment = true;
    if (s.rfind("O1 ", 0) == 0) {
      // These are fixed character positions and move if an earlier column gets wider.
      EXPECT_EQ(s.substr(62, 11), " ?         ") << s;
      EXPECT_EQ(s.substr(73), "   0 ?") << s;
    }
  }
  // Without these two flags the loop would pass silently if the rows were never written.
  EXPECT_TRUE(site);
  EXPECT_TRUE(moment);
}

TEST_F(MagneticCifWriter, SmallDimensionsFillTheirColumn) {
  ms::Magnetic_Space_Group_Type g = pnma();
  g.Irrep_Count = 2;
  g.Irrep_Id.allocate(2);
  g.Irrep_Dimension.allocate(2, 2);
  g.Small_Irrep_Dimension.allocate(2, 0);
  g.Irrep_Modes_Number.allocate(2, 0);
  g.Irrep_Direction_Type.allocate(2);
  g.Irrep_Action.allocate(2);
  // Only the first of the two gets a value, which is enough to bring in the column; the second
  // then shows '?'.
  g.Small_Irrep_Dimension(1) = 1;
  for (int i = 1; i <= 2; ++i) {
    g.Irrep_Id(i) = i == 1 ? "mX1" : "mX2";
    g.Irrep_Direction_Type(i) = "(a,0)";
    g.Irrep_Action(i) = "secondary";
  }
  const vxtest::Lines l = Write(g, pnma_atoms(), std::nullopt);
  EXPECT_TRUE(has_line(l, "_small_irrep_dimension"));
  // All mode numbers are 0 here, so this time it is the modes column that disappears.
  EXPECT_FALSE(has_line(l, "_irrep_modes_number"));
  EXPECT_TRUE(has_line(l, "mX1     2   1   (a,0)  secondary"));
  EXPECT_TRUE(has_line(l, "mX2     2   ?   (a,0)  secondary"));
}

}  // namespace
