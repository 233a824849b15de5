/*
 * Checks how a powder pattern's range header and counts become abscissae, counts, variances and
 * pattern settings, and how unusable input ends. A test typically makes a Job, names or writes a
 * data file, presets a few fields and calls read, which gives an empty optional when reading
 * finished and a stop code when it did not. Results are then looked up in module-wide state: the
 * pattern record, the D columns, the open unit and the captured screen or listing. Because that
 * state is shared, fields are seeded with values the reader must replace or must leave alone, and
 * patterns that share a file are read in ascending order.
 */
#include "dimensions_test_access.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "pattern_data_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PD = Vardex_Pattern_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

// Compared as whole screen lines, so the leading blank and the spacing are part of the expected
// text.
const std::string Read_Error = " =>  Error on Intensity file, check your instr parameter!";
const std::string End_Of_File = " =>  End of file *.DAT";

std::string data_dir() { return std::string(VX_TEST_DATA_DIR) + "/engine"; }

using Job = engine_test::Pattern_Job;


// A range header followed by the counts 1, 2, 3, ... , ten per line.
std::string counted_file(const std::string& header, int count) {
  // Each count equals its own point number, so a lost, repeated or shifted point shows up as Y(i)
  // differing from i. The two line-end conditions are joined by "or", so a last count that is a
  // multiple of ten gets one newline, not two: 21 counts give lines of 10, 10 and 1.
  std::ostringstream s;
  s << header << "\n";
  for (int i = 1; i <= count; ++i) s << " " << i << (i % 10 == 0 || i == count ? "\n" : "");
  return s.str();
}

// The numbers after the first line of a free-format file, read independently of the engine.
std::vector<float> counts_of(const std::string& path) {
  // Drops exactly one line, so it suits files whose range is on the first line. Extraction ends at
  // the end of the file or at the first text that is not a number; the caller therefore checks the
  // size before comparing points.
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  std::vector<float> v;
  float x;
  while (in >> x) v.push_back(x);
  return v;
}

}  // namespace

TEST(Read_Profile_Data, NaClFileFromItsRangeHeader) {
  // The expected count follows from the range: (145 - 10) / 0.05 + 1 = 2701.
  Job job("nacl");
  job.name(1, data_dir() + "/nacl_n", "");
  RD::Pattern(1).Tsamp = 12.5f;  // no TSAMP on the header: left as it was
  RD::Pattern(1).Cnorm = 3.0f;
  // Cnorm and Step_Constant start at values other than the expected 1, so the checks below pass
  // only if the read sets them.
  RD::Pattern(1).Step_Constant = 0;
  ASSERT_FALSE(job.read(1).has_value());

  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.NPTS, 2701);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Step, 0.05f);
  EXPECT_FLOAT_EQ(p.Thmax, 145.0f);
  EXPECT_EQ(p.Step_Constant, 1);
  EXPECT_FLOAT_EQ(p.Cnorm, 1.0f);
  EXPECT_FLOAT_EQ(p.Tsamp, 12.5f);
  EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), ".dat");  // the opener's extension

  const std::vector<float> counts = counts_of(data_dir() + "/nacl_n.dat");
  // Must be an ASSERT: the loop below indexes this vector up to element 2700 and would run past
  // its end if the file gave fewer numbers.
  ASSERT_EQ(counts.size(), 2701u);
  for (int i = 1; i <= 2701; ++i) {
    // Engine columns count from 1 and the vector from 0, hence i - 1. The comparison is exact,
    // with no tolerance, and the variance equals the count itself.
    ASSERT_EQ(D::Y(i, 1), counts[static_cast<size_t>(i - 1)]) << "point " << i;
    ASSERT_EQ(D::VAR(i, 1), counts[static_cast<size_t>(i - 1)]) << "point " << i;
    ASSERT_EQ(D::TXV(i, 1), engine_test::grid_point(10.0f, i, 0.05f)) << "point " << i;
  }
  EXPECT_FLOAT_EQ(D::Y(1, 1), 108.75f);
  EXPECT_FLOAT_EQ(D::Y(11, 1), 108.6875f);
  EXPECT_EQ(p.Ymax, *std::max_element(counts.begin(), counts.end()));
  // Runs to the capacity of the column, not to NPTS, so the rows after the last point must hold
  // these starting values too.
  for (int i = 1; i <= D::MaxPOINT; ++i) {
    ASSERT_EQ(D::IWW(i, 1), 1) << i;
    ASSERT_EQ(D::YC(i, 1), 0.0f) << i;
  }
  EXPECT_FALSE(PD::Keep_Open);
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  const std::vector<std::string> expected = {"", " => Reading Intensity data  =>>", ""};
  EXPECT_EQ(job.listing(), expected);
}

TEST(Read_Profile_Data, HeadersGiveTheRangeAndPointCount) {
  struct Case {
    const char* what;
    std::string content;
    int npts;
    float thmin, step, thmax;
    float tsamp;  // expected; the pattern starts at -1
    int bank;     // expected; the module starts at 9
  };
  // The width 37 plus five blanks makes the 42 used for the other BANK headers, so the first angle
  // begins at the same column in all of them. The text after the step shows that the rest of the
  // line is ignored.
  const std::string bank_line =
      "BANK" + vx::rt::fit(" 3   500", 37) + "     " + "  20.0  0.1   these columns are not read";
  // A plain header gives (last - first) / step + 1 points, cut to a whole number: 10 to 20 by 0.03
  // is 334.3, so 334 points end at 19.99 while Thmax stays 20. A negative step works alike: (18 -
  // 20) / -0.5 + 1 = 5. A BANK header gives the count instead, and Thmax is derived from it: 20 +
  // 499 * 0.1 = 69.9.
  std::vector<Case> cases = {
      {"fine step", counted_file("10.000   0.025 160.000", 6001), 6001, 10.0f, 0.025f, 160.0f, -1.0f, 9},
      {"TSAMP on the header", counted_file("10.0 0.05 100.0  sample TSAMP 295.5 K", 1801), 1801, 10.0f, 0.05f, 100.0f,
       295.5f, 9},
      {"unreadable TSAMP", counted_file("10.0 0.5 20.0 TSAMP warm", 21), 21, 10.0f, 0.5f, 20.0f, 0.0f, 9},
      {"TSAMP with nothing after it", counted_file("10.0 0.5 20.0 TSAMP", 21), 21, 10.0f, 0.5f, 20.0f, 0.0f, 9},
      {"last point short of Thmax", counted_file("10.0 0.03 20.0", 334), 334, 10.0f, 0.03f, 20.0f, -1.0f, 9},
      {"BANK header", counted_file(bank_line, 500), 500, 20.0f, 0.1f, 20.0f + 499.0f * 0.1f, -1.0f, 3},
      {"comments and seven text lines first",
       "! comment\n# another\nNaCl data\nline two\n\n3\n4 x\n" + std::string("!\n") + "six\nseven\n" +
           counted_file("5, 1, 9", 5),
       5, 5.0f, 1.0f, 9.0f, -1.0f, 9},
      {"two numbers are not a header", "10.0 0.05\n" + counted_file("1 1 3", 3), 3, 1.0f, 1.0f, 3.0f, -1.0f, 9},
      {"counts over uneven lines, commas", "0 0.5 2\n1,2\n 3\n\n4 5\n", 5, 0.0f, 0.5f, 2.0f, -1.0f, 9},
      {"descending abscissae", counted_file("20 -0.5 18", 5), 5, 20.0f, -0.5f, 18.0f, -1.0f, 9},
  };
  for (const Case& c : cases) {
    Job job("headers");
    job.data(1, "pat", c.content);
    // Starting at -1 separates the outcomes: a header without TSAMP leaves -1, while TSAMP with a
    // missing or unreadable number gives 0. The 9 put in Bank does the same for headers that are
    // not BANK.
    RD::Pattern(1).Tsamp = -1.0f;
    Vardex_Test_Access::values<PD::Pattern_Data_Store>().Bank = 9;
    ASSERT_FALSE(job.read(1).has_value()) << c.what;
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.NPTS, c.npts) << c.what;
    EXPECT_FLOAT_EQ(p.Thmin, c.thmin) << c.what;
    EXPECT_FLOAT_EQ(p.Step, c.step) << c.what;
    EXPECT_FLOAT_EQ(p.Thmax, c.thmax) << c.what;
    EXPECT_FLOAT_EQ(p.Tsamp, c.tsamp) << c.what;
    EXPECT_EQ(PD::Bank, c.bank) << c.what;
    for (int i = 1; i <= c.npts; ++i) {
      ASSERT_EQ(D::Y(i, 1), static_cast<float>(i)) << c.what << " point " << i;
      ASSERT_EQ(D::VAR(i, 1), static_cast<float>(i)) << c.what << " point " << i;
      ASSERT_EQ(D::TXV(i, 1), engine_test::grid_point(c.thmin, i, c.step)) << c.what << " point " << i;
    }
    EXPECT_EQ(p.Ymax, static_cast<float>(c.npts)) << c.what;
    // One abscissa is stored past the last point, continuing the final step. For the range 0 to 2
    // by 0.5 the last two are 1.5 and 2, so row 6 holds 2 * 2 - 1.5 = 2.5.
    EXPECT_FLOAT_EQ(D::TXV(c.npts + 1, 1), 2.0f * D::TXV(c.npts, 1) - D::TXV(c.npts - 1, 1)) << c.what;
  }
}

TEST(Read_Profile_Data, LastOfTheFineStepHeader) {
  Job job("fine");
  job.data(1, "pat", counted_file("10.000   0.025 160.000", 6001));
  ASSERT_FALSE(job.read(1).has_value());
  // A tolerance is used because 0.025 has no exact binary value, and its rounding is multiplied by
  // 6000 steps at this point.
  EXPECT_NEAR(D::TXV(6001, 1), 160.0f, 1e-3f);
  EXPECT_NEAR(D::TXV(6002, 1), 160.025f, 1e-3f);
}

TEST(Read_Profile_Data, ZeroCountsArriveAsTheyAre) {
  // The set-up repairs zero variances later and reports each point; the reader keeps counting statistics.
  Job job("zero");
  job.name(1, data_dir() + "/pattern_data/zero_counts", "");
  ASSERT_FALSE(job.read(1).has_value());
  // Zeros stand in the middle and next to each other, so a reader that replaced or skipped them
  // would change a variance or move a later point.
  const std::vector<float> counts = {5, 0, 7, 0, 0, 3};
  ASSERT_EQ(RD::Pattern(1).NPTS, 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(D::Y(i, 1), counts[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(D::VAR(i, 1), counts[static_cast<size_t>(i - 1)]) << i;
  }
  EXPECT_FLOAT_EQ(RD::Pattern(1).Ymax, 7.0f);
}

// The largest value runs over every row of the column, the rows past the points (+0 in a fresh column) among them,
// as one pass max(ymax, y) from the first row gives it: a tie of -0 and +0 keeps the first, and a largest count
// anywhere in a long column is found.
TEST(Read_Profile_Data, LargestValueOverTheWholeColumn) {
  // Range 0 to 39 by 1 gives 40 points. All but point 37 are i % 5, at most 4, so 9.5 is found
  // only if the search gets that far down the column.
  std::string long_counts = "0 1 39\n";
  for (int i = 1; i <= 40; ++i) long_counts += (i == 37 ? "9.5" : std::to_string(i % 5)) + (i % 10 == 0 ? "\n" : " ");
  // -0 at point 3 comes before +0 at point 18: the pass keeps -0.
  std::string zeros = "0 1 19\n-1 -5 -0";
  // Continues from the three counts already in the string up to the 20 points of the header.
  // Everything but points 3 and 18 is negative, so the largest value is decided between the two
  // zeros alone.
  for (int i = 4; i <= 20; ++i) zeros += i == 18 ? " 0" : " -3";
  zeros += "\n";
  struct Case {
    const char* what;
    std::string content;
    float ymax;
  };
  // With only negative counts, the +0 rows after the last point win, which is why the expected
  // maximum is 0 and not -2. If the first count is -0, those later +0 rows merely tie with it, so
  // -0 stays.
  const Case cases[] = {
      {"negative counts", "0 1 2\n-5 -2 -7\n", 0.0f},
      {"a first count of -0", "0 1 2\n-0 -2 -7\n", -0.0f},
      {"-0 before +0 in a long column", zeros, -0.0f},
      {"largest count late in a long column", long_counts, 9.5f},
  };
  for (const Case& c : cases) {
    Job job("largest");
    job.data(1, "pat", c.content);
    ASSERT_FALSE(job.read(1).has_value()) << c.what;
    // Bits are compared because -0.0f == 0.0f is true, and an ordinary comparison could not tell
    // which zero was kept.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RD::Pattern(1).Ymax), std::bit_cast<std::uint32_t>(c.ymax)) << c.what;
  }
}

TEST(Read_Profile_Data, InputErrorsStopWithTheirMessage) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> screen;
  };
  // Seven unreadable lines before the range are accepted, and a blank line counts as one, while
  // lines starting with ! or # do not. Here the eighth stops the read, although a valid range and
  // its counts follow directly.
  const std::string eight_text = "a\nb\nc\nd\ne\nf\ng\nh\n10 1 12\n1 2 3\n";
  // Ranges are judged by the same point formula: 10 to 10 gives 1 point, and "7 6 5" gives (5 - 7)
  // / 6 + 1, below 2. Line numbers in the messages count comments and blank lines as well. The
  // count -1e30 is finite, but its square, 1e60, exceeds the largest float of about 3.4e38.
  std::vector<Case> cases = {
      {"empty file", "", {End_Of_File}},
      {"comments only", "! one\n# two\n", {End_Of_File}},
      {"seven text lines then the end", "a\nb\nc\nd\ne\nf\ng\n", {End_Of_File}},
      {"eighth unreadable line", eight_text, {Read_Error}},
      {"eight lines of two numbers", "1 2\n1 2\n1 2\n1 2\n1 2\n1 2\n1 2\n1 2\n", {Read_Error}},
      {"fewer counts than points", "1 1 5\n1 2 3 4\n", {Read_Error}},
      {"a word among the counts", "1 1 5\n1 2 x 4 5\n",
       {" => Data file pat.dat, line 2: the count \"x\" is not a number"}},
      // A range that makes no pattern names its line, and the line of text before it that was meant as the range.
      {"a single point", "10 0.05 10\n7\n",
       {" => Data file pat.dat, line 1: the range \"10 0.05 10\" (first, step, last) gives fewer than 2 points"}},
      {"no point at all", "20 0.05 10\n7\n",
       {" => Data file pat.dat, line 1: the range \"20 0.05 10\" (first, step, last) gives fewer than 2 points"}},
      {"zero step, no range", "10 0 10\n7\n", {Read_Error}},
      {"a word in the range, the counts taken for it", "! note\nabc 0.05 10.1\n7 6 5\n7 8\n",
       {" => Data file pat.dat, line 3: the range \"7 6 5\" (first, step, last) gives fewer than 2 points; line 2 "
        "before it does not read as a range"}},
      {"a range value nan", "10 nan 11\n7\n", {" => Data file pat.dat, line 1: the step nan is not a finite number"}},
      {"a range value beyond a real", "1e39 0.05 11\n7\n",
       {" => Data file pat.dat, line 1: the first angle inf is not a finite number"}},
      {"a last angle inf", "10 0.05 inf\n7\n",
       {" => Data file pat.dat, line 1: the last angle inf is not a finite number"}},
      {"unreadable BANK numbers", "BANK one two\n1 2 3\n", {Read_Error}},
      {"BANK without its range", "BANK 1 3\n1 2 3\n", {Read_Error}},
      {"BANK with one point", "BANK" + vx::rt::fit(" 1 1", 42) + " 5 1\n4\n", {Read_Error}},
      {"BANK with the lowest count", "BANK" + vx::rt::fit(" 1 -2147483648", 42) + " 5 1\n4\n", {Read_Error}},
      // A count that is no number, or one whose square no real holds, is named with its line of the file.
      {"a count nan", "1 1 4\n1 2 nan 4\n", {" => Data file pat.dat, line 2: the count nan is not a finite number"}},
      {"a count too large", "! note\n1 1 4\n1 2\n3 -1e30\n",
       {" => Data file pat.dat, line 4: the count -1e+30 is beyond the range of the fit"}},
      {"a count inf", "1 1 4\n1 2 3\n\ninf\n", {" => Data file pat.dat, line 4: the count inf is not a finite number"}},
      {"a word after a repeat count", "1 1 5\n2*1 3\n4 ?\n",
       {" => Data file pat.dat, line 3: the count \"?\" is not a number"}},
      // The values of a repeat count belong to its line: the value after them is on the same line.
      {"a count too large after a repeat count", "1 1 5\n2*1 -1e30\n4 5\n",
       {" => Data file pat.dat, line 2: the count -1e+30 is beyond the range of the fit"}},
      {"a count too large after a repeat count and null values", "1 1 7\n2*1,,\n, 2*7 1e30\n",
       {" => Data file pat.dat, line 3: the count 1e+30 is beyond the range of the fit"}},
  };
  for (const Case& c : cases) {
    Job job("errors");
    job.data(1, "pat", c.content);
    std::optional<int> code = job.read(1);
    // Must be an ASSERT, since the next line dereferences the optional, which is empty when the
    // read finished normally.
    ASSERT_TRUE(code.has_value()) << c.what;
    EXPECT_EQ(*code, 1) << c.what;
    EXPECT_EQ(job.screen(), c.screen) << c.what;
  }
}

TEST(Read_Profile_Data, InvalidFormatCodesAndMissingFile) {
  struct Case {
    int ins;
    bool file;
    std::string line;
  };
  const std::vector<Case> cases = {
      {-5, true, " =>  Invalid INSTR parameter"},
      {15, true, " =>  Invalid INSTR parameter"},
      {-1, true, " =>  Invalid INSTR parameter"},
      {0, false,
       " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=missing Unit: 4"},
  };
  for (const Case& c : cases) {
    Job job("invalid");
    // The bad codes get a file with a valid range and counts, so the code alone can be the cause
    // of the stop. The last case only names a file and never writes it.
    if (c.file) {
      job.data(1, "pat", "1 1 3\n1 2 3\n", c.ins);
    } else {
      job.name(1, "missing", "", c.ins);
    }
    std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << c.ins;
    EXPECT_EQ(*code, 1) << c.ins;
    EXPECT_EQ(job.screen(), std::vector<std::string>{c.line}) << c.ins;
  }
}

TEST(Read_Profile_Data, TooManyPointsStopsBeforeAnyStore) {
  // Both headers announce one point more than the capacity of 100 given to the Job below: (60 -
  // 10) / 0.5 + 1 = 101, and the BANK line states 101 itself.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"range header", counted_file("10 0.5 60", 101)},
      {"BANK header", counted_file("BANK" + vx::rt::fit(" 1 101", 42) + " 10 0.5", 101)},
  };
  for (const auto& [what, content] : cases) {
    Job job("toomany", 100);
    job.data(1, "pat", content);
    std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << what;
    EXPECT_EQ(*code, 1) << what;
    const std::vector<std::string> screen = {" => Program can handle  100 points,   101 points were input",
                                             " =>  Too many points"};
    EXPECT_EQ(job.screen(), screen) << what;
    // The listing breaks the message over two lines where the screen has it on one, and it lacks
    // the closing "Too many points" line.
    const std::vector<std::string> listing = {"",
                                              " => Reading Intensity data  =>>",
                                              "",
                                              " => Program can handle  100 points, ",
                                              "                        101 points were input"};
    EXPECT_EQ(job.listing(), listing) << what;
    // The file does hold 101 counts, so zeros throughout the column show that the limit is tested
    // before the first count is stored.
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(D::Y(i, 1), 0.0f) << what << " point " << i;
  }
}

TEST(Read_Profile_Data, PointCountsBeyondAnyIntegerAreTooMany) {
  Job job("huge", 100);
  // A zero step over a range that is not empty makes the point count infinite, so it is reported
  // as too many, with asterisks where the number does not fit its field. With equal ends, as in
  // "10 0 10", there is no range at all and the general read error appears instead.
  job.data(1, "pat", "10 0 20\n1 2 3\n");
  std::optional<int> code = job.read(1);
  ASSERT_TRUE(code.has_value());
  const std::vector<std::string> screen = {" => Program can handle  100 points, ***** points were input",
                                           " =>  Too many points"};
  EXPECT_EQ(job.screen(), screen);
}

TEST(Read_Profile_Data, AFullColumnIsReadWithoutWritingPastIt) {
  Job job("full", 20);
  // The point count equals the capacity, the largest that is accepted. The extrapolated abscissa
  // after the last point would then need row 21, which exists only if the column was given a spare
  // row.
  job.data(1, "pat", counted_file("1 1 20", 20));
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_EQ(RD::Pattern(1).NPTS, 20);
  EXPECT_EQ(D::Y(20, 1), 20.0f);
  EXPECT_EQ(D::TXV(20, 1), 20.0f);
  if (D::TXV.extent(1) > 20) {
    EXPECT_EQ(D::TXV(21, 1), 21.0f);  // the spare row, when the column has one
  }
}

TEST(Read_Profile_Data, ReductionKeepsEveryNthPoint) {
  struct Case {
    int ste;
    int npts;
    std::vector<float> kept;
  };
  // The new count is NPTS / Ste in whole numbers: 10 / 3 = 3 keeps points 1, 4 and 7. Point 10
  // would be next in the series but is dropped.
  const std::vector<Case> cases = {
      {0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {3, 3, {1, 4, 7}},
      {5, 2, {1, 6}},
  };
  for (const Case& c : cases) {
    Job job("ste");
    job.data(1, "pat", counted_file("10 0.5 14.5", 10));
    RD::Pattern(1).Ste = c.ste;
    ASSERT_FALSE(job.read(1).has_value()) << c.ste;
    const RD::Pattern_Record& p = RD::Pattern(1);
    // A reduction of 0 means the same as 1, no reduction, so the expected step must not be
    // multiplied by 0.
    const int s = std::max(c.ste, 1);
    EXPECT_EQ(p.NPTS, c.npts) << c.ste;
    EXPECT_FLOAT_EQ(p.Step, 0.5f * static_cast<float>(s)) << c.ste;
    // The end of the range follows the kept points and not the header: for Ste 3 the step is 1.5
    // and Thmax is 10 + 2 * 1.5 = 13, no longer 14.5.
    EXPECT_FLOAT_EQ(p.Thmax, 10.0f + static_cast<float>(c.npts - 1) * p.Step) << c.ste;
    for (int k = 1; k <= c.npts; ++k) {
      EXPECT_EQ(D::Y(k, 1), c.kept[static_cast<size_t>(k - 1)]) << c.ste << " point " << k;
      EXPECT_EQ(D::VAR(k, 1), c.kept[static_cast<size_t>(k - 1)]) << c.ste << " point " << k;
      // Each kept count is its old point number, so it also tells the abscissa the point must have
      // kept: count 4 belongs at 10 + 0.5 * 3 = 11.5.
      EXPECT_FLOAT_EQ(D::TXV(k, 1), 10.0f + 0.5f * (c.kept[static_cast<size_t>(k - 1)] - 1.0f)) << c.ste;
    }
    EXPECT_FLOAT_EQ(D::TXV(c.npts + 1, 1), 2.0f * D::TXV(c.npts, 1) - D::TXV(c.npts - 1, 1)) << c.ste;
    // Old points past the new count stay and take part in the largest value.
    EXPECT_EQ(p.Ymax, 10.0f) << c.ste;
  }
}

TEST(Read_Profile_Data, ReductionToOnePointIsAReadError) {
  Job job("ste1");
  job.data(1, "pat", counted_file("10 0.5 14.5", 10));
  // 10 / 6 leaves one point, below the two that a pattern needs.
  RD::Pattern(1).Ste = 6;
  std::optional<int> code = job.read(1);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(job.screen(), std::vector<std::string>{Read_Error});
}

TEST(Read_Profile_Data, PatternsOfOneFileShareItsOpening) {
  Job job("shared", 7000, 2);
  job.name(1, data_dir() + "/pattern_data/two_patterns", ".dat");
  job.name(2, data_dir() + "/pattern_data/two_patterns", ".dat");
  job.name(3, data_dir() + "/pattern_data/two_patterns", ".dat");  // beyond the job's patterns: not looked at

  ASSERT_FALSE(job.read(1).has_value());
  // Pattern 2 names the same file, so the unit stays open, placed after the first set; the next
  // read carries on from there and gets the second set.
  EXPECT_TRUE(PD::Keep_Open);
  EXPECT_TRUE(vx::rt::is_open(PD::Data_Unit));
  EXPECT_EQ(RD::Pattern(1).NPTS, 4);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, 10.0f);

  ASSERT_FALSE(job.read(2).has_value());
  EXPECT_FALSE(PD::Keep_Open);  // the last pattern closes it
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  const RD::Pattern_Record& p = RD::Pattern(2);
  EXPECT_EQ(p.NPTS, 3);
  EXPECT_FLOAT_EQ(p.Thmin, 50.0f);
  EXPECT_FLOAT_EQ(p.Tsamp, 20.0f);
  EXPECT_EQ(D::Y(1, 2), 11.0f);
  EXPECT_EQ(D::Y(3, 2), 13.0f);
  // Pattern 2 has three points, so its fourth row is still 0, while the fourth count of pattern 1
  // is untouched in its own column.
  EXPECT_EQ(D::Y(4, 2), 0.0f);
  EXPECT_EQ(D::Y(4, 1), 4.0f);
}

// A file of one set named by every pattern gives each pattern that set from its start (trailing blank lines
// included); a file of two sets named by three patterns reads on and ends with the end of its file.
TEST(Read_Profile_Data, AFileOfOneSetGivesItToEveryPatternThatNamesIt) {
  {
    Job job("one_set", 7000, 3);
    for (int n = 1; n <= 3; ++n) job.data(n, "pat", counted_file("10 0.5 14.5", 10) + "\n  \n");
    for (int n = 1; n <= 3; ++n) {
      // The screen lines are added to the failure text, because a stop code alone would not say
      // what the reader objected to.
      ASSERT_FALSE(job.read(n).has_value()) << n << " " << engine_test::join_lines(job.screen());
      EXPECT_EQ(RD::Pattern(n).NPTS, 10) << n;
      EXPECT_FLOAT_EQ(RD::Pattern(n).Thmin, 10.0f) << n;
      for (int i = 1; i <= 10; ++i) ASSERT_EQ(D::Y(i, n), static_cast<float>(i)) << n << " point " << i;
    }
    EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  }
  Job job("two_sets", 7000, 3);
  for (int n = 1; n <= 3; ++n) job.name(n, data_dir() + "/pattern_data/two_patterns", ".dat");
  ASSERT_FALSE(job.read(1).has_value());
  ASSERT_FALSE(job.read(2).has_value());
  EXPECT_FLOAT_EQ(RD::Pattern(2).Thmin, 50.0f);
  // Both sets are used up by now. The third read goes on from the same position, meets the end of
  // the file and stops with code 1; it does not start over as it does for a file of one set.
  EXPECT_EQ(job.read(3), std::optional<int>(1));
  EXPECT_EQ(job.screen(), std::vector<std::string>{End_Of_File});
}

TEST(Read_Profile_Data, BlankExtensionsOpenTheFileAgain) {
  Job job("blankext", 7000, 2);
  // Same file as in the sharing test, but without a given extension. The unit is then closed after
  // each read, and pattern 2 gets the four points of the first set, not the three of the second.
  job.name(1, data_dir() + "/pattern_data/two_patterns", "");
  job.name(2, data_dir() + "/pattern_data/two_patterns", "");
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_FALSE(PD::Keep_Open);
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  ASSERT_FALSE(job.read(2).has_value());
  EXPECT_EQ(RD::Pattern(2).NPTS, 4);  // the first block again
  EXPECT_EQ(D::Y(4, 2), 4.0f);
}

TEST(Read_Profile_Data, DifferentFilesAndSinglePatternClose) {
  Job job("different", 7000, 2);
  job.data(1, "first", "1 1 3\n1 2 3\n");
  job.data(2, "second", "1 1 4\n5 6 7 8\n");
  // Extensions are set because blank ones would prevent sharing by themselves. With them filled
  // in, the different file names are what makes the first read close its unit.
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Ext(1) = ".dat";
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Ext(2) = ".dat";
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_FALSE(PD::Keep_Open);
  ASSERT_FALSE(job.read(2).has_value());
  EXPECT_EQ(RD::Pattern(2).NPTS, 4);
  EXPECT_EQ(D::Y(1, 2), 5.0f);
}

TEST(Read_Profile_Data, AFileClosedBetweenPatternsIsOpenedAgain) {
  Job job("reopen", 7000, 2);
  // Two sets, of 3 and 2 points, are needed for the first read to leave the file open, and their
  // different sizes tell later which one was read.
  job.data(1, "pat", "1 1 3\n1 2 3\n1 1 2\n8 9\n");
  job.data(2, "pat", "1 1 3\n1 2 3\n1 1 2\n8 9\n");
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Ext(1) = ".dat";
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Ext(2) = ".dat";
  ASSERT_FALSE(job.read(1).has_value());
  ASSERT_TRUE(PD::Keep_Open);
  // Closes the unit behind the reader's back while Keep_Open is still true. The next read must
  // notice this, open the file again and return the first set.
  vx::rt::close(PD::Data_Unit);
  ASSERT_FALSE(job.read(2).has_value());
  EXPECT_EQ(RD::Pattern(2).NPTS, 3);  // read from the start, not from a closed unit
}

TEST(Read_Profile_Data, DattRecordWhenTheRunAsksForIt) {
  struct Case {
    int rpa;
    std::string content;
    int numor;
    std::vector<std::string> lines;
  };
  const std::string bank = "BANK" + vx::rt::fit(" 12 3", 42) + " 1 1\n1 2 3\n";
  // The record holds Numor, the bank and Tsamp. Without a BANK header the preset bank 7 is
  // written; the BANK header replaces it with 12. Rpa 1 and 2 both write a record, and 0 writes
  // none.
  const std::vector<Case> cases = {
      {1, "1 1 3 TSAMP 295.5\n1 2 3\n", 0, {"DATT        0   7      295.50"}},
      {2, bank, 4711, {"DATT     4711  12        0.00"}},
      {0, "1 1 3 TSAMP 295.5\n1 2 3\n", 0, {}},
  };
  for (const Case& c : cases) {
    Job job("datt");
    job.data(1, "pat", c.content);
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    // Unit 2 has to be open before the read, which adds its record there, and closed before the
    // file is compared, so that the output is complete on disk.
    vx::rt::open(2, "job.rpa", o);
    RD::Run.Rpa = c.rpa;
    RD::Pattern(1).Numor = c.numor;
    Vardex_Test_Access::values<PD::Pattern_Data_Store>().Bank = 7;
    ASSERT_FALSE(job.read(1).has_value()) << c.rpa;
    vx::rt::close(2);
    EXPECT_EQ(file_lines("job.rpa"), c.lines) << c.rpa;
  }
}

TEST(Shared_Steps, DataLineErrorExitPrintsTheStoredLines) {
  Scratch_Folder folder("dataline");
  Screen_Capture cap;
  auto& e = ORVL_Text_Tools::Input_Error_Lines;
  e.count = 2;
  e.lines(1) = " => Please check your input file at line:    3";
  e.lines(2) = "12.5 x";
  // A value the exit does not give, so a call that returned without throwing would fail the check
  // on code 1.
  int code = -1;
  try {
    PD::detail::Data_Line_Error_Exit();
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  // The stored lines are shared by the whole program, so the count is cleared before the checks
  // and later tests find none left over.
  e.count = 0;
  EXPECT_EQ(code, 1);
  // The first stored line already begins with " => " and is printed as it is; the second, "12.5
  // x", does not and gets that prefix.
  const std::vector<std::string> lines = {" =>  Error reading a profile DATA file:",
                                          " => Please check your input file at line:    3", " => 12.5 x",
                                          " =>  Program interrupted"};
  EXPECT_EQ(cap.lines(), lines);
}
