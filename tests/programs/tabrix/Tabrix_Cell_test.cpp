// The calculator's cell: orthogonalisation frame, metric, inverses, volumes, the listing, bad cells, and CELL.
#include "geometry/Tabrix_Cell.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Cell_Keyword_Files.hpp"
#include "support/listing_support.hpp"

namespace TC = Tabrix_Cell;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// Drives the cell calculation through shared global records: a test writes cell parameters or
// calls a keyword routine, captures what goes to unit 6, then compares records and lines with
// expected values. The geometry tests go through the Cell helper, which fills the calculator's
// record directly and runs the volume calculation. The keyword tests start from typed words and
// look at the crystal data record instead. Because both records outlive a test, SetUp resets them,
// and tests that loop over cases depend on what earlier cases left behind unless they reset again.
class TabrixCellTest : public vxtest::UnitListingTest {
 protected:
  TabrixCellTest() : UnitListingTest("tabrix_cell_") {}
  // The shell, cell, crystal data and crystal size are global state, so all four are reset here;
  // without that a test would see the cell or title of the one before it.
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // Writes the six parameters straight into the calculator's record, past the keyword checks, so
  // that values such as 0, NAN or INFINITY reach volume_calculation itself. Returns the lines the
  // calculation wrote to unit 6.
  Lines Cell(float a, float b, float c, float al, float be, float ga, const char* mode = "out") {
    Tabrix_Test_Access::cell_record.cell.a = a;
    Tabrix_Test_Access::cell_record.cell.b = b;
    Tabrix_Test_Access::cell_record.cell.c = c;
    Tabrix_Test_Access::cell_record.cell.alpha = al;
    Tabrix_Test_Access::cell_record.cell.beta = be;
    Tabrix_Test_Access::cell_record.cell.gamma = ga;
    // Set before the call, so a false flag afterwards can only come from the calculation refusing
    // the cell.
    Tabrix_Test_Access::cell_record.cell_known = true;
    return Capture(6, [&] { TC::volume_calculation(mode); });
  }
};

TEST_F(TabrixCellTest, TheOrthogonalisationFrame) {
  // The frame puts b along y, and a in the xy plane when alpha and beta are 90. With a = 5 and
  // gamma = 120 the first column is (5 sin 120, 5 cos 120, 0) = (4.33013, -2.5, 0), and the second
  // is (0, 6, 0).
  const vx::rt::M3<float> m = TC::set_ortho_matrix(5.f, 6.f, 7.f, 90.f, 90.f, 120.f);
  const std::array<std::array<float, 3>, 3> rows = {{{4.33013f, 0.f, 0.f}, {-2.5f, 6.f, 0.f}, {0.f, 0.f, 7.f}}};
  for (int i = 1; i <= 3; ++i) {
    // M3 is indexed from 1 and the expected array from 0, hence the shift by one.
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), rows[i - 1][j - 1], 2e-5f) << i << "," << j;
  }
  // The cosine of 90 degrees is not exactly 0 in float, so the off-diagonal terms are compared
  // with a tolerance and not for equality.
  const vx::rt::M3<float> cubic = TC::set_ortho_matrix(10.f, 10.f, 10.f, 90.f, 90.f, 90.f);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(cubic(i, j), i == j ? 10.f : 0.f, 1e-5f);
  }
  // Triclinic: the columns are the cell vectors, so M^T M is the metric tensor and det M the volume.
  const float a = 5.1f, b = 6.2f, c = 7.3f, al = 81.f, be = 97.f, ga = 103.f;
  const vx::rt::M3<float> t = TC::set_ortho_matrix(a, b, c, al, be, ga);
  const vx::rt::M3<float> g = TC::set_metric_tensor(a, b, c, al, be, ga);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      float s = 0.f;
      // k runs over rows, so this is the scalar product of columns i and j. For i = j = 1 it must
      // give a squared, 5.1 * 5.1 = 26.01; for (1, 2) it must give ab cos gamma, about -7.11.
      for (int k = 1; k <= 3; ++k) s += t(k, i) * t(k, j);
      EXPECT_NEAR(s, g(i, j), 2e-3f) << i << "," << j;
    }
  }
  vx::rt::M3<float> inv{};
  // Starts at a value the routine does not report, so the check for 0 also proves that the routine
  // sets it.
  int singular = -1;
  TC::inverse_matrice(t, inv, singular);
  ASSERT_EQ(singular, 0);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      float s = 0.f;
      // Row of the frame times column of the inverse: the product must be the identity.
      for (int k = 1; k <= 3; ++k) s += t(i, k) * inv(k, j);
      EXPECT_NEAR(s, i == j ? 1.f : 0.f, 1e-5f);
    }
  }
  vx::rt::M3<float> zero{}, kept{};
  // A marker value: a singular matrix must set the flag to 1 and leave the output matrix
  // untouched, so the 7 has to survive.
  kept(1, 1) = 7.f;
  TC::inverse_matrice(zero, kept, singular);
  EXPECT_EQ(singular, 1);
  EXPECT_EQ(kept(1, 1), 7.f);
}

// Compares the volume and reciprocal cell with values that can be worked out by hand, and checks
// that the frame, volume and reciprocal volume stored in the record agree with one another.
TEST_F(TabrixCellTest, VolumesAndReciprocalCells) {
  struct Case {
    std::array<float, 6> cell;
    float volume;
    // Three lengths a*, b*, c*, then three angles in degrees. The lengths carry no factor of 2 pi:
    // a cubic cell of 10 has a* = 0.1.
    std::array<float, 6> reciprocal;
  };
  // For gamma = 120 the volume is 5 * 6 * 7 * sin 120 = 181.8653, a* is 1 / (5 sin 120) =
  // 0.2309401 and gamma* is 60. For beta = 100 the volume is 210 * sin 100 = 206.8096 and beta* is
  // 80.
  const std::vector<Case> cases = {
      {{10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, 1000.f, {0.1f, 0.1f, 0.1f, 90.f, 90.f, 90.f}},
      {{5.f, 6.f, 7.f, 90.f, 90.f, 120.f}, 181.8653f, {0.2309401f, 0.1924501f, 1.f / 7.f, 90.f, 90.f, 60.f}},
      {{4.f, 4.f, 6.f, 90.f, 90.f, 90.f}, 96.f, {0.25f, 0.25f, 1.f / 6.f, 90.f, 90.f, 90.f}},
      {{5.f, 6.f, 7.f, 90.f, 100.f, 90.f}, 206.8096f, {0.2030853f, 1.f / 6.f, 0.1450609f, 90.f, 80.f, 90.f}},
      // 150/150/150 admits no cell: the angles become 30/30/30.
      {{150.f, 150.f, 150.f, 150.f, 150.f, 150.f}, 747377.2f, {0.01505f, 0.01505f, 0.01505f, 117.6521f, 117.6521f, 117.6521f}},
  };
  for (const Case& c : cases) {
    Cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], "no_out");
    const TC::Current_Cell& k = Tabrix_Test_Access::cell_record.cell;
    EXPECT_TRUE(Tabrix_Test_Access::cell_record.cell_known);
    // The tolerance is relative, since the volumes run from 96 to about 747377: for 1000 it allows
    // 0.002.
    EXPECT_NEAR(k.volume, c.volume, c.volume * 2e-6f) << c.cell[0];
    // The determinant reaches the volume by another route, from the frame, so a frame built from
    // different angles than the volume would show here. The margin is ten times wider than the one
    // for the volume.
    EXPECT_NEAR(TC::matrice_determinant(Tabrix_Test_Access::cell_record.ortho_matrix), k.volume, k.volume * 2e-5f);
    const std::array<float, 6> got = {k.a_star, k.b_star, k.c_star, k.alpha_star, k.beta_star, k.gamma_star};
    // The first three entries are lengths and the rest angles in degrees, which get a wider
    // margin.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.reciprocal[i], i < 3 ? 2e-5f : 2e-3f) << c.cell[0] << " " << i;
    EXPECT_NEAR(k.rec_volume * k.volume, 1.f, 1e-6f);
  }
  // The last case went in with 150 degrees. The replacement, 180 - 150 = 30, must be written back
  // to the record and not just used for the volume.
  EXPECT_EQ(Tabrix_Test_Access::cell_record.cell.alpha, 30.f);
}

TEST_F(TabrixCellTest, CellsThatGiveNoVolumeAreRefused) {
  // Angles 10/10/90 close no cell, because alpha + beta = 20 is less than gamma. The cube of 500
  // has V = 1.25e8, so V* = 8e-9 is too small. The others hold a zero length, a zero angle, NaN
  // and infinity.
  const std::vector<std::array<float, 6>> bad = {
      {10.f, 10.f, 10.f, 10.f, 10.f, 90.f}, {500.f, 500.f, 500.f, 90.f, 90.f, 90.f}, {0.f, 5.f, 5.f, 90.f, 90.f, 90.f},
      {5.f, 5.f, 5.f, 0.f, 90.f, 90.f},     {NAN, 5.f, 5.f, 90.f, 90.f, 90.f},      {INFINITY, 5.f, 5.f, 90.f, 90.f, 90.f},
  };
  for (const auto& c : bad) {
    Lines out = Cell(c[0], c[1], c[2], c[3], c[4], c[5], "no_out");
    // Equality with a one-line list: the refusal is written even in "no_out" mode, once, and
    // nothing else comes with it.
    EXPECT_EQ(out, Lines{"   => Bad cell parameters!"}) << c[0] << " " << c[3];
    EXPECT_FALSE(Tabrix_Test_Access::cell_record.cell_known);
    // A refused NaN or infinite cell must not leave NaN in the reciprocal values of the record.
    EXPECT_FALSE(std::isnan(Tabrix_Test_Access::cell_record.cell.a_star));
  }
  // The accepted side of the size limit: 400 cubed is 6.4e7, so V* is about 1.56e-8, still above
  // 1e-8. Silence in "no_out" mode means the cell was taken.
  Lines out = Cell(400.f, 400.f, 400.f, 90.f, 90.f, 90.f, "no_out");
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(Tabrix_Test_Access::cell_record.cell_known);
  EXPECT_FLOAT_EQ(Tabrix_Test_Access::cell_record.cell.volume, 6.4e7f);
}

// cctbx's values for the seven systems, acute and obtuse triclinic cells, large cubic cells and 30/30/30.
TEST_F(TabrixCellTest, CellsAgreeWithTheReference) {
  const Lines rows = vxtest::Fixture("tabrix/geometry", "cell_reference.txt");
  // Fixes the row count, so that a shortened or empty fixture fails instead of passing with fewer
  // comparisons.
  ASSERT_EQ(rows.size(), 12u);
  for (const std::string& row : rows) {
    std::istringstream in(row);
    std::string name;
    // Order within a row: 0-5 the cell, 6 the volume, 7-12 the reciprocal cell, 13 the reciprocal
    // volume, 14-19 the metric terms 11, 22, 33, 12, 13, 23.
    std::array<double, 20> r{};
    in >> name;
    for (double& v : r) in >> v;
    // A missing or unreadable number leaves the stream failed, so one check after the loop covers
    // the name and all twenty values.
    ASSERT_FALSE(in.fail()) << row;
    std::array<float, 6> p{};
    for (std::size_t i = 0; i < 6; ++i) p[i] = static_cast<float>(r[i]);
    if (name == "flipped_150") p[3] = p[4] = p[5] = 150.f;  // flipped to 30/30/30 before the volume
    Lines out = Cell(p[0], p[1], p[2], p[3], p[4], p[5], "no_out");
    const TC::Current_Cell& k = Tabrix_Test_Access::cell_record.cell;
    if (name == "cubic_500") {  // V* below 1e-8: refused
      EXPECT_EQ(out, Lines{"   => Bad cell parameters!"});
      EXPECT_FALSE(Tabrix_Test_Access::cell_record.cell_known);
      // A refused cell has no results to compare with the rest of the row.
      continue;
    }
    ASSERT_TRUE(Tabrix_Test_Access::cell_record.cell_known) << name;
    EXPECT_NEAR(k.volume, r[6], r[6] * 2e-6) << name;
    const std::array<float, 6> rec = {k.a_star, k.b_star, k.c_star, k.alpha_star, k.beta_star, k.gamma_star};
    // Printed with five decimals: the lengths agree to them, the angles within float's arc cosine.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(rec[i], r[7 + i], 5e-6) << name << " " << i;
    for (std::size_t i = 3; i < 6; ++i) EXPECT_NEAR(rec[i], r[7 + i], 3e-5) << name << " " << i;
    EXPECT_NEAR(k.rec_volume, r[13], r[13] * 2e-6) << name;
    // The metric is symmetric, so six terms are enough. The pairs follow the order of the row:
    // index 3 is (1, 2), compared with r[17], which is ab cos gamma.
    const std::array<std::pair<int, int>, 6> g = {{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};
    for (std::size_t i = 0; i < 6; ++i) {
      const auto [gi, gj] = g[i];
      // Scales the margin by a squared, but never below 1. A purely relative margin would shrink
      // to nothing for the off-diagonal terms that are 0 in right-angled cells.
      const double scale = std::max(1.0, std::fabs(r[14]));
      EXPECT_NEAR(Tabrix_Test_Access::cell_record.metric_tensor(gi, gj), r[14 + i], scale * 2e-6) << name << " G" << gi << gj;
      // The frame's columns are the cell vectors: their scalar products are the metric.
      double s = 0.0;
      // Summed in double, so the check adds almost no rounding of its own to the float frame.
      for (int m = 1; m <= 3; ++m) s += double(Tabrix_Test_Access::cell_record.ortho_matrix(m, gi)) * double(Tabrix_Test_Access::cell_record.ortho_matrix(m, gj));
      EXPECT_NEAR(s, r[14 + i], scale * 5e-6) << name << " frame " << gi << gj;
    }
    EXPECT_NEAR(TC::matrice_determinant(Tabrix_Test_Access::cell_record.ortho_matrix), r[6], r[6] * 1e-5) << name;
    // The library's record follows every change of the cell (taken before the angle check).
    EXPECT_EQ(Tabrix_Test_Access::cell_record.crystal_cell.Lengths(1), p[0]) << name;
    // The library's record is filled before 150 degrees becomes 30, so its volume belongs to the
    // unflipped angles and cannot match this row.
    if (name != "flipped_150") {
      EXPECT_NEAR(Tabrix_Test_Access::cell_record.crystal_cell.Volume, r[6], r[6] * 1e-5) << name;
    }
  }
}

TEST_F(TabrixCellTest, TheListingOfAHexagonalCell) {
  // Uses the default "out" mode, which writes the full listing. a and b differ, so exchanged axes
  // would show in the lines.
  Lines out = Cell(5.f, 6.f, 7.f, 90.f, 90.f, 120.f);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/geometry", "cell_5_6_7_120.txt"));
}

// Checks how the number of words decides which parameters they fill, then how a keyword line is
// split into words.
TEST_F(TabrixCellTest, CellArgumentCounts) {
  struct Case {
    std::vector<std::string> words;
    std::array<float, 6> cell;
    float wavelength;
  };
  // One word gives a = b = c; two give a = b and then c, so "5 6" is 5, 5, 6; three give the
  // lengths; a fourth is beta. Angles not given are 90. With seven words the first is the
  // wavelength, and with eight the last two are ignored. A deviation such as "(2)" is split off
  // the value.
  const std::vector<Case> cases = {
      {{"10"}, {10, 10, 10, 90, 90, 90}, 0.f},
      {{"5", "6"}, {5, 5, 6, 90, 90, 90}, 0.f},
      {{"5", "6", "7"}, {5, 6, 7, 90, 90, 90}, 0.f},
      {{"5", "6", "7", "100"}, {5, 6, 7, 90, 100, 90}, 0.f},
      {{"5", "6", "7", "80", "100", "110"}, {5, 6, 7, 80, 100, 110}, 0.f},
      {{"5.43(2)", "5.43", "5.43", "90", "90", "90"}, {5.43f, 5.43f, 5.43f, 90, 90, 90}, 0.f},
      {{"0.71073", "5", "6", "7", "90", "90", "90"}, {5, 6, 7, 90, 90, 90}, 0.71073f},
      {{"5", "6", "7", "80", "100", "110", "3", "4"}, {5, 6, 7, 80, 100, 110}, 0.f},
  };
  for (const Case& c : cases) {
    // Without a reset for each case the wavelength of the seven-word case would still be defined
    // in the eight-word case after it.
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
    Capture(6, [&] { EXPECT_TRUE(Tabrix_Cell_Keyword_Files::cell_keyword(c.words)) << c.words[0]; });
    for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(CD::crystal_data.cell_parameters[i], c.cell[i]) << c.words.size();
    EXPECT_TRUE(CD::crystal_data.cell_defined);
    // A wavelength of 0 in the table stands for "not given", so the flag must be false there.
    EXPECT_EQ(CD::crystal_data.wavelength_defined, c.wavelength != 0.f);
    EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, c.wavelength);
  }
  // The keyword goes, and "=", commas and blanks all separate words, whether or not "=" touches
  // the keyword.
  EXPECT_EQ(Tabrix_Crystal_Data_Keywords::argument_words("CELL= 5,6 7"), (std::vector<std::string>{"5", "6", "7"}));
  EXPECT_EQ(Tabrix_Crystal_Data_Keywords::argument_words("CELL = 5"), (std::vector<std::string>{"5"}));
  // Limits on a line: a word of 300 characters is cut to 256, and of 200 words the first 128
  // places are filled.
  EXPECT_EQ(Tabrix_Crystal_Data_Keywords::argument_words("CELL " + std::string(300, 'A')).front().size(), 256u);
  std::string many = "HKL";
  for (int i = 0; i < 200; ++i) many += " 1";
  EXPECT_EQ(Tabrix_Crystal_Data_Keywords::argument_words(many).size(), 128u);
}

TEST_F(TabrixCellTest, CellRefusalsLeaveTheCellAsItWas) {
  CD::reset_crystal_data();
  Tabrix_Crystal_Size::reset_crystal_size();
  // Stores a good cell with a deviation first, so the refusals below have values, deviations and a
  // flag they could damage.
  Capture(6, [] { Tabrix_Cell_Keyword_Files::cell_keyword({"5(1)", "6", "7"}); });
  // A copy, not a reference: it has to keep the state from before the refusals.
  const CD::Crystal_Data before = CD::crystal_data;
  // The one check of a cell, naming the value as given.
  const auto no_cell = [](const std::string& fault) { return "  ! Wrong CELL parameters: " + fault + " !"; };
  const std::string length = " is not a length of a cell: it is a positive number";
  // Both ends are excluded: 0 and 180 are refused. The message quotes the word as typed, so 180
  // given as "1.8E2" appears as "1.8E2".
  const std::string angle = " is not an angle of a cell: it lies between 0 and 180 degrees";
  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  // Zero and five words match no accepted count. A word that is no finite number is a reading
  // error, "nan" included. A word ending in .cif, .p4p or .rmat is taken as a file name and fails
  // with the message for that format. The remaining rows parse as numbers but break a range or
  // close no cell.
  const std::vector<Case> cases = {
      {{}, "  Warning: 6 arguments are mandatory for CELL keyword ..."},
      {{"1", "2", "3", "4", "5"}, "  Warning: 6 arguments are mandatory for CELL keyword ..."},
      {{"5", "x", "7"}, "   >> Error reading file at line: CELL !"},
      {{"5", "6", "nan"}, "   >> Error reading file at line: CELL !"},
      {{"job.cif"}, " >>> job.cif does not exist !"},
      {{"job.p4p"}, "   >>> Problem reading P4P file <<<"},
      {{"job.rmat"}, "   >>> Problem reading DIRAX .rmat file"},
      {{"0", "6", "7"}, no_cell("a 0" + length)},
      {{"-5", "6", "7", "90", "90", "90"}, no_cell("a -5" + length)},
      {{"5", "6", "7", "0", "90", "90"}, no_cell("alpha 0" + angle)},
      {{"5", "6", "7", "90", "1.8E2", "90"}, no_cell("beta 1.8E2" + angle)},
      {{"5", "6", "7", "90", "90", "-30"}, no_cell("gamma -30" + angle)},
      {{"5", "6", "7", "90", "90", "200"}, no_cell("gamma 200" + angle)},
      {{"5", "6", "7(2)", "10", "10", "90"},
       no_cell("the cell 5 6 7(2) 10 10 90 is no cell a crystal can have: its angles close no cell of finite volume")},
      {{"0.71073", "5", "6", "-7", "90", "90", "90"}, no_cell("c -7" + length)},  // nor is the wavelength taken
  };
  for (const Case& c : cases) {
    Lines out = Capture(6, [&] { EXPECT_FALSE(Tabrix_Cell_Keyword_Files::cell_keyword(c.words)); });
    ASSERT_GE(out.size(), 1u);
    // Drops the indentation of the expected line and searches for the rest, so the count checks
    // that the message occurs exactly once, whatever its margin.
    const std::string text = c.line.substr(c.line.find_first_not_of(' '));
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }), 1)
        << c.line;
    // No reset takes place between cases, so a change made by one refusal would also show in the
    // cases that follow.
    EXPECT_EQ(CD::crystal_data.cell_parameters, before.cell_parameters) << c.line;
    EXPECT_EQ(CD::crystal_data.cell_parameters_esd, before.cell_parameters_esd) << c.line;
    EXPECT_TRUE(CD::crystal_data.cell_esd_defined) << c.line;
    EXPECT_FALSE(CD::crystal_data.wavelength_defined) << c.line;
  }
  // A point that is no file extension is a number; an angle just short of 180 deg still makes a cell.
  Capture(6, [] { EXPECT_TRUE(Tabrix_Cell_Keyword_Files::cell_keyword({"5.5"})); });
  EXPECT_FLOAT_EQ(CD::crystal_data.cell_parameters[2], 5.5f);
  // The new cell came without a deviation, so accepting it must clear the flag left by "5(1)".
  EXPECT_FALSE(CD::crystal_data.cell_esd_defined);
  Capture(6, [] { EXPECT_TRUE(Tabrix_Cell_Keyword_Files::cell_keyword({"5", "6", "7", "90", "179.5", "90"})); });
  EXPECT_FLOAT_EQ(CD::crystal_data.cell_parameters[4], 179.5f);
}

TEST_F(TabrixCellTest, TitleSizeAndZ) {
  // The title is 16 characters plus 100 X, 116 in all, and is cut to 80. The blanks around "=" are
  // not part of it.
  Lines out = Capture(6, [] { Tabrix_Crystal_Data_Keywords::title_keyword("TITL   = SILICON AT 100 K" + std::string(100, 'X')); });
  EXPECT_EQ(CD::crystal_data.job_title.size(), 80u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].substr(0, 34), "    . TITL: SILICON AT 100 KXXXXXX");
  // Unlike argument_words, argument_text returns the rest of the line as one string and keeps the
  // blank between the words.
  EXPECT_EQ(Tabrix_Crystal_Data_Keywords::argument_text("TITLE= A B"), "A B");

  struct Case {
    std::vector<std::string> words;
    bool taken;
    std::string line;  // the line it writes (one of them), or the refusal
  };
  const std::vector<Case> size = {
      {{"0.1", "0.2", "0.3"}, true, ""},
      {{"0.1", "0.2"}, false, "Warning: 3 arguments are mandatory for SIZE keyword ..."},
      {{"0.1", "x", "0.3"}, false, ">> Error reading file at line: SIZE !"},
  };
  for (const Case& c : size) {
    out = Capture(6, [&] { EXPECT_EQ(Tabrix_Crystal_Data_Keywords::size_keyword(c.words), c.taken) << c.words.size(); });
    // An empty expected line means that the output of this case is not checked, just the return
    // value.
    if (!c.line.empty()) {
      EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.find(c.line) != std::string::npos; }), 1);
    }
  }
  // Read after two refusals: the size accepted in the first case must still stand.
  EXPECT_TRUE(CD::crystal_data.size_defined);
  EXPECT_FLOAT_EQ(CD::crystal_data.crystal_size[1], 0.2f);

  // Z is listed with one decimal, so 4 appears as 4.0. The value 1e20 is a valid number but far
  // beyond the range of an int, and it is refused with the same message as a word.
  const std::vector<Case> z = {
      {{"4"}, true, "  > Z (num. of molecular unit):   4.0"},
      {{"2.5"}, true, "  > Z (num. of molecular unit):   2.5"},
      {{}, false, "Warning: Argument(s) is(are) mandatory for ZUNIT keyword ..."},
      {{"four"}, false, ">> Error reading file at line: Zunit !"},
      {{"1e20"}, false, ">> Error reading file at line: Zunit !"},
  };
  for (const Case& c : z) {
    out = Capture(6, [&] { EXPECT_EQ(Tabrix_Crystal_Data_Keywords::zunit_keyword(c.words), c.taken); });
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.find(c.line) != std::string::npos; }), 1)
        << c.line;
  }
  // The last accepted value stays in place through the refusals. Its whole-number copy of 2.5 is
  // 2, not 3.
  EXPECT_FLOAT_EQ(CD::crystal_data.Z_unit, 2.5f);
  EXPECT_EQ(CD::crystal_data.Z_unit_integer, 2);
}

// The code string picks the wording: "0", "-1", "9" and "unknown" have sentences of their own, and
// any other text is put in where the count belongs. An empty code therefore leaves two blanks
// after "Warning:".
TEST_F(TabrixCellTest, ArgumentWarnings) {
  struct Case {
    std::string code, name, line;
  };
  const std::vector<Case> cases = {
      {"0", "STL", "  Warning: Argument(s) is(are) mandatory for STL keyword ..."},
      {"-1", "SG", "  Warning: At least one argument is mandatory for SG keyword ..."},
      {"9", "UB_MATRIX", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."},
      {"unknown", "SET", " Warning: Unknown argument for SET ..."},
      {"at least 2", "BARY", "  Warning: at least 2 arguments are mandatory for BARY keyword ..."},
      {"", "X", "  Warning:  arguments are mandatory for X keyword ..."},
  };
  for (const Case& c : cases) {
    Lines out = Capture(6, [&] { Tabrix_Crystal_Data_Keywords::write_argument_warning(c.code, c.name); });
    // The warning is framed by two lines of three blanks and indented by two more than the table
    // shows. Comparing the whole list also rules out extra lines.
    EXPECT_EQ(out, (Lines{"   ", "  " + c.line, "   "})) << c.code;
  }
}

}  // namespace
