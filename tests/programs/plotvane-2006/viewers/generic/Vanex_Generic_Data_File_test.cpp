// The generic data file (.gdf) read into the generic-graphs store: the format's example, numpy curves, and the cases
// of the header, the blocks, the option and point lines that the reader accepts or refuses with its messages.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/plotvane-2006/viewers/generic/vanex_generic_test_support.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

using namespace vanex_generic_test;

// Each test starts from fresh(), and its files are written through the Scratch member. Every read
// goes through read(), which hands back the reader's status: 0 for a file taken into the store, 1
// for one refused. Tests then look at the one store that G::Generic_Graph_Store() returns, so a
// second read within a test replaces what the first one left there.
class GenericDataFile : public ::testing::Test {
 protected:
  Scratch s;
  void SetUp() override { fresh(); }
  // The status starts at -1, which is neither of the reader's two results, so a return without a
  // status set fails both kinds of expectation.
  int read(const std::string& path) {
    int status = -1;
    G::Read_Generic_Data_File(path, status);
    return status;
  }
  int read_text(const std::string& text) { return read(s.put("case.gdf", text)); }
};

// Compares the whole store with the expected curves, shape first: the value arrays must have one
// column per curve and as many rows as the longest curve. The shape checks are ASSERTs because the
// loops index by these sizes. They leave only this helper, so the calling test goes on after a
// failure here.
void expect_curves(const std::vector<Expected_Curve>& e) {
  const auto& st = G::Generic_Graph_Store();
  ASSERT_EQ(st.n_curves, static_cast<int>(e.size()));
  size_t largest = 0;
  for (const auto& c : e) largest = std::max(largest, c.points.size());
  ASSERT_EQ(st.x_values.rows(), static_cast<int>(largest));
  ASSERT_EQ(st.x_values.cols(), st.n_curves);
  for (int c = 1; c <= st.n_curves; ++c) {
    const auto& ec = e[static_cast<size_t>(c - 1)];
    EXPECT_EQ(st.key_text(c).trimmed(), ec.key) << c;
    ASSERT_EQ(st.n_points(c), static_cast<int>(ec.points.size())) << c;
    for (int i = 1; i <= st.x_values.rows(); ++i) {
      const bool real = i <= st.n_points(c);
      // Rows past a curve's own count are padding and must be 0. The tolerance scales with the
      // expected value: 300 may be off by 1.2e-4, while a padding 0 has only the 1e-30 left.
      const auto p = real ? ec.points[static_cast<size_t>(i - 1)] : std::vector<double>{0, 0, 0};
      // The library's number reading sums the digits in single precision: a few units of the last place.
      EXPECT_NEAR(st.x_values(i, c), p[0], 4e-7 * std::abs(p[0]) + 1e-30) << c << " " << i;
      EXPECT_NEAR(st.y_values(i, c), p[1], 4e-7 * std::abs(p[1]) + 1e-30) << c << " " << i;
      EXPECT_NEAR(st.z_values(i, c), p[2], 4e-7 * std::abs(p[2]) + 1e-30) << c << " " << i;
    }
  }
}

TEST_F(GenericDataFile, TheFormatsExampleGivesItsTwoCurves) {
  ASSERT_EQ(read(fixture("example.gdf")), 0) << last_box_text();
  const auto& st = G::Generic_Graph_Store();
  EXPECT_EQ(st.graph_title.trimmed(), "Cell volume against temperature");
  EXPECT_EQ(st.x_label.trimmed(), "T (K)");
  EXPECT_EQ(st.y_label.trimmed(), "V");
  EXPECT_EQ(st.plot_kind.trimmed(), "polyl");
  expect_curves(expected_gdf("example.gdf"));
  // Point 3 of the second curve does not exist: it stays 0.
  EXPECT_EQ(st.x_values(3, 2), 0.0f);
  // Options belong to the curve whose block names them: the first has error bars and a key but no
  // markers, the second has markers alone.
  EXPECT_TRUE(st.error_bars(1) && st.show_key(1) && !st.markers(1));
  EXPECT_TRUE(st.markers(2) && !st.error_bars(2) && !st.show_key(2) && !st.scatter(2));
  EXPECT_TRUE(K::test::boxes().empty());
}

TEST_F(GenericDataFile, NumpyCurvesOfThreeAndFivePoints) {
  ASSERT_EQ(read(fixture("curves_3_5.gdf")), 0) << last_box_text();
  expect_curves(expected_gdf("curves_3_5.gdf"));
  // The first curve has three points, but the second makes the arrays five rows deep, so rows 4
  // and 5 of column 1 exist and can be read.
  EXPECT_EQ(G::Generic_Graph_Store().y_values(4, 1), 0.0f);
  EXPECT_EQ(G::Generic_Graph_Store().y_values(5, 1), 0.0f);
}

TEST_F(GenericDataFile, PieBlockNamesItsSlicesByTheirWords) {
  ASSERT_EQ(read(fixture("pie_30_70.gdf")), 0) << last_box_text();
  const auto& st = G::Generic_Graph_Store();
  EXPECT_EQ(st.plot_kind.trimmed(), "piech");
  ASSERT_EQ(st.n_points(1), 2);
  EXPECT_EQ(st.y_values(1, 1), 30.0f);
  EXPECT_EQ(st.y_values(2, 1), 70.0f);
  // The first slice's word takes the place of the block's own name.
  EXPECT_EQ(st.key_text(1).trimmed(), "first");
  // In a pie the key texts are indexed by slice, not by curve: text 2 belongs to the second point
  // of curve 1.
  EXPECT_EQ(st.key_text(2).trimmed(), "second");
  EXPECT_TRUE(st.show_key(1));
}

// A complete block that ends in a line break, so copies can be joined directly behind a header or
// behind each other.
const std::string Block = "{/ one\nN_POINTS 2\n1 2 3\n4 5 6\n/}\n";

struct Case {
  const char* what;
  std::string text;
  std::string message;  // blank: read
};

TEST_F(GenericDataFile, HeaderBlockAndPointCases) {
  // The header and the blocks agree on 41 here, so the refusal comes from the number of curves and
  // not from a mismatch between the two.
  std::string forty_one = "N_PLOTS 41\n";
  for (int k = 0; k < 41; ++k) forty_one += Block;
  const std::vector<Case> cases = {
      {"two numbers after N_PLOTS", "N_PLOTS 2 3\n" + Block + Block, G::Msg_Plots_Number},
      {"no N_PLOTS", Block, G::Msg_Plots_Number},
      {"N_PLOTS of a commented line only", "! N_PLOTS 1\n" + Block, G::Msg_Plots_Number},
      {"N_PLOTS 0", "N_PLOTS 0\n" + Block, G::Msg_Plots_Zero},
      {"more plots than blocks", "N_PLOTS 2\n" + Block, G::Msg_Incompatible_Curves},
      {"41 blocks", forty_one, G::Msg_Incompatible_Curves},
      {"an unclosed block before a complete one", "N_PLOTS 1\n{/ open\nN_POINTS 2\n" + Block,
       G::Msg_Maximum_Points},
      {"negative N_POINTS", "N_PLOTS 1\n{/ a\nN_POINTS -3\n1 2\n/}\n", G::Msg_Maximum_Points},
      {"N_POINTS 5 with 3 point lines", "N_PLOTS 1\n{/ a\nN_POINTS 5\n1 2\n3 4\n5 6\n/}\n", G::Msg_Data},
      {"more points than lines to the end of the file", "N_PLOTS 1\n{/ a\nN_POINTS 4\n1 2\n/}", G::Msg_Data},
      {"a point line without number", "N_PLOTS 1\n{/ a\nN_POINTS 2\n1 2\nabc 3\n/}\n", G::Msg_Data},
      {"a NaN value", "N_PLOTS 1\n{/ a\nN_POINTS 1\nnan 2\n/}\n", G::Msg_Data},
      {"a block without its own N_POINTS", "N_PLOTS 2\n" + Block + "{/ two\n1 2\n/}\n", G::Msg_Points_Number},
      {"no line", "", G::Msg_No_Lines},
      {"lower case keywords after blanks", "   title small one\n   n_plots 1\n  {/ a\n  n_points 1\n 7 8\n /}\n", ""},
  };
  // The recorded boxes are cleared for each case, so the count of exactly one box below belongs to
  // this file alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    K::test::reset();
    answer_boxes();
    const int status = read_text(c.text);
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << last_box_text();
      EXPECT_TRUE(K::test::boxes().empty());
    } else {
      EXPECT_EQ(status, 1);
      ASSERT_EQ(K::test::boxes().size(), 1u);
      EXPECT_EQ(K::test::last_box().text, c.message);
      EXPECT_EQ(K::test::last_box().title, "Error Message");
      // The failed read leaves nothing a drawing could misread.
      EXPECT_EQ(G::Generic_Graph_Store().n_curves, 0);
    }
  }
  // These values come from the last case of the list, the one that is read successfully. A case
  // added after it would replace the store and break both checks.
  EXPECT_EQ(G::Generic_Graph_Store().graph_title.trimmed(), "small one");
  EXPECT_EQ(G::Generic_Graph_Store().x_values(1, 1), 7.0f);
}

// Numbers missing from a point line become 0: "1.5" alone gives x = 1.5, y = 0 and z = 0. The
// reference st is taken once and still shows the store after the later reads.
TEST_F(GenericDataFile, PointLineValuesAndNames) {
  ASSERT_EQ(read_text("N_PLOTS 1\n{/ a b\nN_POINTS 2\n1.5\n2 3 4 5\n/}\n"), 0) << last_box_text();
  const auto& st = G::Generic_Graph_Store();
  EXPECT_EQ(st.key_text(1).trimmed(), "a b");
  EXPECT_EQ(st.y_values(1, 1), 0.0f);
  EXPECT_EQ(st.z_values(1, 1), 0.0f);
  EXPECT_EQ(st.x_values(1, 1), 1.5f);
  // A fourth number is ignored.
  EXPECT_EQ(st.z_values(2, 1), 4.0f);
  // No blank after "{/": the whole first word goes.
  ASSERT_EQ(read_text("N_PLOTS 1\n{/name\nN_POINTS 1\n1 2\n/}\n"), 0);
  EXPECT_EQ(st.key_text(1).trimmed(), "");
  // The name is what follows the first word of the opening line. For "{/ a b" that word is "{/"
  // and "a b" remains; for "{/name rest" it is "{/name" and only "rest" remains.
  ASSERT_EQ(read_text("N_PLOTS 1\n{/name rest\nN_POINTS 1\n1 2\n/}\n"), 0);
  EXPECT_EQ(st.key_text(1).trimmed(), "rest");
}

TEST_F(GenericDataFile, PlotTypesAndOptionWords) {
  struct Kind {
    std::string word, kind;
  };
  // The kind is kept in lower case and cut to five characters, so "SCATTER" becomes "scatt". "pie"
  // is shorter than the cut and stays a kind of its own, distinct from "piech".
  for (const Kind& k : {Kind{"polyline", "polyl"}, Kind{"SCATTER", "scatt"}, Kind{"Histogram", "histo"},
                        Kind{"polar", "polar"}, Kind{"PieChart", "piech"}, Kind{"pie", "pie"}}) {
    ASSERT_EQ(read_text("N_PLOTS 1\nPLOT_TYPE " + k.word + "\n{/ a\nN_POINTS 1\n1 2 x\n/}\n"), 0) << k.word;
    EXPECT_EQ(G::Generic_Graph_Store().plot_kind.trimmed(), k.kind) << k.word;
  }
  // Seven characters are compared: "scatterplot" still counts, "markers" and "errbars" do not.
  // Option lines between the count and the points are passed over; any other line there is taken as a point.
  ASSERT_EQ(read_text("N_PLOTS 3\n{/ a\nN_POINTS 1\nscatterplot\n1 2\n/}\n{/ b\nN_POINTS 1\n1 2\n  MARKERS\n"
                      "errbars\n/}\n{/ c\nN_POINTS 1\n1 2\n  Legend\n/}\n"),
            0)
      << last_box_text();
  const auto& st = G::Generic_Graph_Store();
  // The single word "scatterplot" sets two flags, scatter and markers.
  EXPECT_TRUE(st.scatter(1) && st.markers(1));
  EXPECT_FALSE(st.markers(2) || st.error_bars(2) || st.scatter(2));
  // Curve 3 shows that an option may also stand after the points, indented and in mixed case. The
  // words of curve 2 are therefore passed over for their spelling, not for their place.
  EXPECT_TRUE(st.show_key(3));
  // With "markers" not known as an option, the line after the count is taken as the first point,
  // and having no number it fails the read.
  EXPECT_EQ(read_text("N_PLOTS 1\n{/ a\nN_POINTS 1\nmarkers\n1 2\n/}\n"), 1);
  EXPECT_EQ(last_box_text(), G::Msg_Data);
}

// The point lines are the bulk of a file and read without GETNUM's copies: every value is still GETNUM's own, bit
// for bit, and a word GETNUM refuses is refused.
TEST_F(GenericDataFile, PointValuesAreGetnumsOwn) {
  // Odd words such as "7E", "E3", "1.2.3" and a lone "-" belong in this list: GETNUM finds one
  // number in each of them, and the reader has to do the same.
  const std::vector<std::string> words = {"0",        "-0",        "1",       "12345678", "0.1",      "-0.0001",
                                          "3.14159265", "1E5",     "1.5e-3",  "-2.5E-12", "7E",       "E3",
                                          "123456789012", "1.2.3", "0.00000000000000000000000000000000000001",
                                          "9.99999e37", "125.30000305175781", "-", ".5", "5."};
  std::string text = "N_PLOTS 1\n{/ a\nN_POINTS " + std::to_string(words.size()) + "\n";
  // Each word fills all three columns of its line, with uneven blanks between them, so the value
  // is read at the start, in the middle and at the end of a line.
  for (const std::string& w : words) text += " " + w + "  " + w + " " + w + "\n";
  ASSERT_EQ(read_text(text + "/}\n"), 0) << last_box_text();
  for (size_t i = 0; i < words.size(); ++i) {
    vx::rt::FVec<float, 1> v{};
    vx::rt::FVec<int, 1> iv{};
    int n = 0;
    ORVL_Text_Tools::GETNUM(words[i], v, iv, n);
    ASSERT_EQ(n, 1) << words[i];
    const int p = static_cast<int>(i) + 1;
    // Comparing the bits is stricter than comparing floats, for which 0 and -0 are equal.
    EXPECT_EQ(std::bit_cast<uint32_t>(G::Generic_Graph_Store().x_values(p, 1)), std::bit_cast<uint32_t>(v(1)))
        << words[i];
    EXPECT_EQ(std::bit_cast<uint32_t>(G::Generic_Graph_Store().z_values(p, 1)), std::bit_cast<uint32_t>(v(1)))
        << words[i];
  }
  // The bad word stands in the x column before a valid 2, so the line does hold a number and is
  // still refused.
  for (const std::string bad : {"1-2", "1E-2.5", "1EE2", "+1", "0x10", "inf"}) {
    EXPECT_EQ(read_text("N_PLOTS 1\n{/ a\nN_POINTS 1\n" + bad + " 2\n/}\n"), 1) << bad;
  }
}

TEST_F(GenericDataFile, BadFilesGiveTheirMessagesOnly) {
  std::string binary;
  // 37 and 256 have no common factor, so each run of 256 bytes holds every byte value once, zero
  // bytes and line breaks included.
  for (int i = 0; i < 4000; ++i) binary.push_back(static_cast<char>((i * 37) % 256));
  EXPECT_EQ(read_text(binary), 1);
  // A file that cannot be found gives the same message as a file without lines.
  EXPECT_EQ(read(s.path("missing.gdf")), 1);
  EXPECT_EQ(last_box_text(), G::Msg_No_Lines);
  // A line of 10,000 characters is taken as its first 132.
  ASSERT_EQ(read_text("TITLE " + std::string(10000, 'T') + "\nN_PLOTS 1\n{/ a\nN_POINTS 1\n1 2\n/}\n"), 0);
  // "TITLE " takes 6 of the 132 characters kept, which leaves 126 for the title.
  EXPECT_EQ(G::Generic_Graph_Store().graph_title.trimmed(), std::string(126, 'T'));
  // A pie of more than 40 slices keeps 40 names.
  std::string pie = "N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 45\n";
  for (int i = 1; i <= 45; ++i) pie += std::to_string(i) + " 1 s" + std::to_string(i) + "\n";
  ASSERT_EQ(read_text(pie + "/}\n"), 0) << last_box_text();
  EXPECT_EQ(G::Generic_Graph_Store().key_text(40).trimmed(), "s40");
  // The limit holds for the names only: all 45 points stay in the store.
  EXPECT_EQ(G::Generic_Graph_Store().n_points(1), 45);
}

}  // namespace
