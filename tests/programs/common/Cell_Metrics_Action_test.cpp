// The "Metrics Data" action of the small symmetry programs: the typed cell, optionally transformed, and its metrics listing.
#include "Cell_Metrics_Action.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Listing_Text.hpp"
#include "support/listing_support.hpp"

namespace CA = Cell_Metrics_Action;
namespace CM = ORVL_Cell_Metrics;
using vxtest::Lines;

namespace {

// The listing's lines (split at CR LF).
Lines ListingLines() { return vxtest::SplitCrLf(Listing_Text::shown()); }

// Splits on any run of whitespace, so the indexes the tests use count words, not columns. An empty
// or blank line gives an empty vector, which must not be indexed.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The cell of the last action taken, as the caller keeps it between actions.
CM::Cell_Type metrics_cell{};

// What one call of the action left behind. `setting` is read back after the call because the
// action may rewrite that field; the listing itself is read from Listing_Text.
struct Outcome {
  bool listed = false;
  std::vector<std::string> errors;
  std::string setting;
};

// Each call starts with an empty error list, so an error count belongs to that call alone. The
// cell is the shared `metrics_cell`, so a second call in the same test starts from what the first
// one left there.
Outcome Act(const std::string& lengths, const std::string& angles, const std::string& setting,
            CA::Blank_Lengths blank = CA::Blank_Lengths::Reported) {
  CA::Metrics_Fields f{lengths, angles, setting};
  Outcome o;
  o.listed = CA::metrics_data_action(f, blank, o.errors, metrics_cell);
  o.setting = f.setting;
  return o;
}

class CellMetricsActionTest : public ::testing::Test {
 protected:
  // Both the cell and the listing buffer outlive a test, so they are reset here; otherwise a test
  // could pass on the cell or listing of the one before it.
  void SetUp() override {
    metrics_cell = CM::Cell_Type{};
    Listing_Text::start("");
  }
};

TEST_F(CellMetricsActionTest, ACubicCellListsItsWholeListing) {
  const Outcome o = Act("5 5 5", "90 90 90", "a,b,c;0,0,0");
  ASSERT_TRUE(o.listed);
  EXPECT_TRUE(o.errors.empty());
  vxtest::ExpectSameLines(ListingLines(), vxtest::Fixture("programs/common", "metrics_cubic_cell_5.txt"));
}

TEST_F(CellMetricsActionTest, SettingsTransformTheCellOnlyWhenTheyAreNotTheStandardText) {
  // `refill` is the text expected in the setting field afterwards. `a` and `volume` are compared
  // as text, so their four decimals count too.
  struct Case {
    std::string setting, refill, a, volume;
  };
  // The expected values follow from the 5 x 5 x 5 cell of volume 125. Doubling a gives 10 and 2 *
  // 125 = 250. For a-b,a+b,c the new a is 5 * sqrt(2) = 7.0711, and the determinant 1*1 - (-1)*1 =
  // 2 again gives 250.
  const std::vector<Case> cases = {
      {"2a,b,c;0,0,0", "2a,b,c;0,0,0", "10.0000", "250.0000"},
      {" 2a, b, c ; 0,0,0", " 2a, b, c ; 0,0,0", "10.0000", "250.0000"},
      // Blank: refilled with the standard text.
      {"", "a,b,c;0,0,0", "5.0000", "125.0000"},
      // Not the standard text: transformed, the origin shift without effect.
      {"a,b,c;0,0,1/2", "a,b,c;0,0,1/2", "5.0000", "125.0000"},
      // Only 11 characters are compared: standard.
      {"a,b,c;0,0,0.5", "a,b,c;0,0,0.5", "5.0000", "125.0000"},
      {"a-b,a+b,c;0,0,0", "a-b,a+b,c;0,0,0", "7.0711", "250.0000"},
  };
  for (const Case& c : cases) {
    // The angles are separated by commas here and by blanks in the other tests; both forms must be
    // read.
    const Outcome o = Act("5 5 5", "90,90,90", c.setting);
    ASSERT_TRUE(o.listed) << c.setting;
    EXPECT_TRUE(o.errors.empty()) << c.setting;
    EXPECT_EQ(o.setting, c.refill);
    const Lines l = ListingLines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(Words(l[1])[2], c.a) << c.setting;
    EXPECT_EQ(Words(l[3]).back(), c.volume) << c.setting;
  }
}

TEST_F(CellMetricsActionTest, BadFieldsGiveTheirMessageAndKeepTheCell) {
  // A good 4 x 4 x 4 cell is put in place first. The refused inputs below use other lengths, so a
  // cell overwritten by one of them would no longer show 4.
  ASSERT_TRUE(Act("4 4 4", "90 90 90", "a,b,c;0,0,0").listed);
  const std::string before = Listing_Text::shown();
  struct Case {
    std::string lengths, angles;
    CA::Blank_Lengths blank;
    std::vector<std::string> errors;
  };
  // Silent drops the message for blank lengths only: blank angles are still reported under it. A
  // semicolon does not separate angles, and nan is refused although it can be read as a
  // floating-point value.
  const std::vector<Case> cases = {
      {"", "90 90 90", CA::Blank_Lengths::Reported, {"The unit cell parameters must be given"}},
      {"   ", "90 90 90", CA::Blank_Lengths::Silent, {}},
      {"5 5", "90 90 90", CA::Blank_Lengths::Reported, {"Bad unit cell parameters!"}},
      {"5 five 5", "90 90 90", CA::Blank_Lengths::Reported, {"Bad unit cell parameters!"}},
      {"5 nan 5", "90 90 90", CA::Blank_Lengths::Reported, {"Bad unit cell parameters!"}},
      {"5 5 5", "", CA::Blank_Lengths::Silent, {"The unit cell angles must be given"}},
      {"5 5 5", "90 90", CA::Blank_Lengths::Reported, {"Bad unit cell angles!"}},
      {"5 5 5", "90;90;90", CA::Blank_Lengths::Reported, {"Bad unit cell angles!"}},
  };
  for (const Case& c : cases) {
    const Outcome o = Act(c.lengths, c.angles, "a,b,c;0,0,0", c.blank);
    EXPECT_FALSE(o.listed) << c.lengths << " / " << c.angles;
    EXPECT_EQ(o.errors, c.errors) << c.lengths << " / " << c.angles;
    EXPECT_FLOAT_EQ(metrics_cell.Lengths(1), 4.0f);
    // A refused input neither clears the earlier listing nor adds to it.
    EXPECT_EQ(Listing_Text::shown(), before);
  }
  // A cell the library refuses: its message, no listing, the cell kept.
  const Outcome refused = Act("5 5 5", "10 10 170", "a,b,c;0,0,0");
  // Angles of 10, 10 and 170 close no cell, since each angle must be smaller than the sum of the
  // other two, here 20.
  EXPECT_FALSE(refused.listed);
  ASSERT_EQ(refused.errors.size(), 1u);
  EXPECT_FALSE(refused.errors[0].empty());
  EXPECT_FLOAT_EQ(metrics_cell.Lengths(1), 4.0f);
  // A setting the library cannot read: its message, then the listing of the cell as typed.
  const Outcome unread = Act("6 6 6", "90 90 90", "p,q,r;0,0,0");
  // An error message does not imply failure here: the action returns true and also reports the
  // unread setting.
  EXPECT_TRUE(unread.listed);
  ASSERT_EQ(unread.errors.size(), 1u);
  EXPECT_FALSE(unread.errors[0].empty());
  EXPECT_EQ(Words(ListingLines()[1])[2], "6.0000");
}

// The triclinic cell against gemmi's volume and reciprocal cell and cctbx's metric tensors, to the listed decimals.
TEST_F(CellMetricsActionTest, ATriclinicCellListsTheReferenceValues) {
  // Maps the first word of each reference line to the words after it, kept as text so that the
  // comparison is exact to the printed digits.
  std::map<std::string, std::vector<std::string>> ref;
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/programs/common/triclinic_cell_metrics.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> w = Words(line);
    ref[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
  }
  // Stops the test if the reference file could not be opened or lacks an entry, before any lookup
  // by name.
  ASSERT_EQ(ref.size(), 6u);
  ASSERT_TRUE(Act("5.1, 6.3, 7.7", "81 97 105", "a,b,c;0,0,0").listed);
  const Lines l = ListingLines();
  ASSERT_EQ(l.size(), 28u);
  // Picks words by their zero-based position, which skips the labels standing between the numbers.
  const auto values = [](const std::string& line, std::vector<int> at) {
    std::vector<std::string> w = Words(line), v;
    for (int i : at) v.push_back(w[static_cast<size_t>(i)]);
    return v;
  };
  EXPECT_EQ(values(l[3], {4}), ref["volume"]);
  EXPECT_EQ(values(l[6], {1, 3, 5}), ref["reciprocal_lengths"]);
  EXPECT_EQ(values(l[7], {1, 3, 5}), ref["reciprocal_angles"]);
  EXPECT_EQ(values(l[8], {4}), ref["reciprocal_volume"]);
  std::vector<std::string> gd, gr;
  // Each of these three lines holds a row of GD in its first three words and a row of GR in the
  // rest. Appending them collects both tensors row by row, and a surplus word would make `gr` too
  // long to match.
  for (int i = 12; i <= 14; ++i) {
    std::vector<std::string> w = Words(l[static_cast<size_t>(i)]);
    gd.insert(gd.end(), w.begin(), w.begin() + 3);
    gr.insert(gr.end(), w.begin() + 3, w.end());
  }
  EXPECT_EQ(gd, ref["GD"]);
  EXPECT_EQ(gr, ref["GR"]);

  // The frame of the listing: c along z, b in the y-z plane; the inverse beside it; B of the reciprocal cell.
  const CM::Cell_Type& c = metrics_cell;
  EXPECT_EQ(l[16], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
  // The columns of Cr_Orth_cel are the cell axes in the Cartesian frame. Column 3 is c = (0, 0,
  // 7.7), and a zero in (1, 2) leaves b without an x component.
  EXPECT_NEAR(c.Cr_Orth_cel(1, 3), 0.0f, 1e-6f);
  EXPECT_NEAR(c.Cr_Orth_cel(2, 3), 0.0f, 1e-6f);
  EXPECT_NEAR(c.Cr_Orth_cel(3, 3), 7.7f, 1e-5f);
  EXPECT_NEAR(c.Cr_Orth_cel(1, 2), 0.0f, 1e-6f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // `g` is the dot product of axes i and j, which must give the metric tensor: for i = j = 3
      // it is 7.7 * 7.7 = 59.29. `inv` is an element of the matrix times its inverse, and `b` does
      // for BL_M and GR what `g` does for the direct cell.
      double g = 0.0, inv = 0.0, b = 0.0;
      for (int k = 1; k <= 3; ++k) {
        g += static_cast<double>(c.Cr_Orth_cel(k, i)) * static_cast<double>(c.Cr_Orth_cel(k, j));
        inv += static_cast<double>(c.Cr_Orth_cel(i, k)) * static_cast<double>(c.Orth_Cr_cel(k, j));
        b += static_cast<double>(c.BL_M(k, i)) * static_cast<double>(c.BL_M(k, j));
      }
      // The tolerance is wider than for the two checks below because the entries of GD run up to
      // 59.29, while those of the other two are of order 1 or less.
      EXPECT_NEAR(g, static_cast<double>(c.GD(i, j)), 1e-4) << i << j;
      EXPECT_NEAR(inv, i == j ? 1.0 : 0.0, 1e-6) << i << j;
      EXPECT_NEAR(b, static_cast<double>(c.GR(i, j)), 1e-6) << i << j;
    }
}

}  // namespace
