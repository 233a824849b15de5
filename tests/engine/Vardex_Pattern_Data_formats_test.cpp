// The data-file formats of the engine's pattern reader beside free format, on the generated NaCl fixtures.
#include "dimensions_test_access.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "pattern_data_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PD = Vardex_Pattern_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

using engine_test::Expected;
using engine_test::expected_of;
using engine_test::formats_dir;
using engine_test::has_line;
using engine_test::join_lines;
using engine_test::Read_Error;

namespace {

// The data files of these tests are named to the reader with their extension.
class Job : public engine_test::Pattern_Job {
 public:
  // Setting the extension here lets job.data(1, "pat", ...) stand for the file pat.dat, the name
  // the range messages below print. A second pattern can then be pointed at the same file with
  // job.name(2, stem, ".dat", ...), which is how the tests with several blocks share one file.
  explicit Job(const std::string& name, int max_point = 7000, int npatt = 1) : Pattern_Job(name, max_point, npatt) {
    data_extension = ".dat";
  }
};

}  // namespace

// Points read as written (no interpolation): every value the generator gives, point for point.
TEST(Read_XY_Sigma, FixturesGiveTheGeneratorsValues) {
  for (const char* fixture : {"xy_comments.dat", "xy_zero_sigma.dat"}) {
    const Expected e = expected_of(fixture);
    ASSERT_FALSE(e.x.empty()) << fixture;
    Job job("xy");
    // The name and the extension go to the job separately, so the four characters of ".dat" are
    // cut off: "xy_comments.dat" becomes "xy_comments".
    std::string stem = std::string(fixture).substr(0, std::string(fixture).size() - 4);
    job.name(1, formats_dir() + stem, ".dat", 10);
    // A marker no fixture is expected to hold. When the expected values carry no tsamp, the check
    // below wants -7 back, which shows that a file without a temperature leaves the pattern's own
    // value alone.
    RD::Pattern(1).Tsamp = -7.0f;
    ASSERT_FALSE(job.read(1).has_value()) << fixture << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.NPTS, e.integer("npts")) << fixture;
    EXPECT_FLOAT_EQ(p.Thmin, e.real("thmin")) << fixture;
    EXPECT_FLOAT_EQ(p.Thmax, e.real("thmax")) << fixture;
    // Step is the mean spacing over the range, NPTS - 1 intervals for NPTS points, and is set this
    // way whether or not the points are evenly spaced.
    EXPECT_FLOAT_EQ(p.Step, (p.Thmax - p.Thmin) / static_cast<float>(p.NPTS - 1)) << fixture;
    EXPECT_EQ(p.Step_Constant, e.integer("step_constant")) << fixture;
    EXPECT_NEAR(p.Cnorm, e.real("cnorm"), 1e-6f) << fixture;
    EXPECT_FLOAT_EQ(p.Tsamp, e.has("tsamp") ? e.real("tsamp") : -7.0f) << fixture;
    // This has to stop the test before the loop, which indexes the expected vectors up to NPTS -
    // 1.
    ASSERT_EQ(static_cast<int>(e.x.size()), p.NPTS) << fixture;
    for (int i = 1; i <= p.NPTS; ++i) {
      // The engine's arrays count points from 1, the expected vectors from 0.
      const size_t k = static_cast<size_t>(i - 1);
      // Exact equality is right here because nothing is interpolated or scaled: text to single
      // precision must give the same bits on both sides.
      ASSERT_EQ(D::TXV(i, 1), e.x[k]) << fixture << " point " << i;
      ASSERT_EQ(D::Y(i, 1), e.y[k]) << fixture << " point " << i;
      ASSERT_EQ(D::VAR(i, 1), e.var[k]) << fixture << " point " << i;
      ASSERT_EQ(D::IWW(i, 1), 1) << fixture << " point " << i;
    }
    // The reader also fills one abscissa past the last point, carried on by the last interval:
    // points ending in 20.0 and 20.1 give 20.2 in slot NPTS + 1.
    EXPECT_FLOAT_EQ(D::TXV(p.NPTS + 1, 1), 2.0f * e.x.back() - e.x[e.x.size() - 2]) << fixture;
  }
}

TEST(Read_XY_Sigma, CommentLinesAreEchoedAndOnlyLinesTwoToSixGiveTsamp) {
  Job job("comments");
  job.data(1, "pat", "TSAMP 10\nline 2\n\nline 4 TSAMP cold\nline 5\nline 6\n10 5 1\n11 6 2\n", 10);
  RD::Pattern(1).Tsamp = -1.0f;
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, 0.0f);  // line 4's unreadable value; line 1 is not looked at
  const std::vector<std::string> listing = {"",
                                            " => Reading Intensity data  =>>",
                                            "",
                                            " -> No recognizable heading in input data file X,Y,sigma",
                                            "    First 6 lines are considered as COMMENTS (except for TSAMP keyword)",
                                            " -> COMMENT: TSAMP 10",
                                            " -> COMMENT: line 2",
                                            " -> COMMENT: ",
                                            " -> COMMENT: line 4 TSAMP cold",
                                            " -> COMMENT: line 5",
                                            " -> COMMENT: line 6"};
  EXPECT_EQ(job.listing(), listing);
  EXPECT_EQ(RD::Pattern(1).NPTS, 2);
  // Cnorm is the mean over the points of variance divided by intensity. The variances are the
  // squared deviations, 1 and 4, so the value is (0.2 + 0.6667) / 2 = 0.4333.
  EXPECT_FLOAT_EQ(RD::Pattern(1).Cnorm, (1.0f / 5.0f + 4.0f / 6.0f) / 2.0f);
}

// Mode 1 onto the step 0.05 from points every 0.1: the splines pass through the points read.
TEST(Read_XY_Sigma, InterpolationOntoTheConstantStep) {
  const Expected e = expected_of("xy_inter_step.dat");
  Job job("inter");
  job.name(1, formats_dir() + "xy_inter_step", ".dat", 10);
  // With Rpa at 1 the read leaves a temperature line on unit 2, so that unit has to be open on
  // job.rpa before job.read is called. The line is compared after the point checks.
  RD::Run.Rpa = 1;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(2, "job.rpa", o);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.NPTS, e.integer("npts"));
  EXPECT_FLOAT_EQ(p.Thmin, e.real("thmin"));
  EXPECT_FLOAT_EQ(p.Step, e.real("step"));
  EXPECT_FLOAT_EQ(p.Thmax, e.real("thmax"));
  EXPECT_EQ(p.Step_Constant, e.integer("step_constant"));
  EXPECT_FLOAT_EQ(p.Tsamp, e.real("tsamp"));
  EXPECT_EQ(p.Numor, e.integer("numor"));
  EXPECT_EQ(PD::Bank, e.integer("bank"));
  for (int i = 1; i <= p.NPTS; ++i) {
    // On this fixture no interpolated intensity or variance may fall below 1; a spline that
    // overshoots downwards would show up here first.
    ASSERT_GE(D::Y(i, 1), 1.0f) << i;
    ASSERT_GE(D::VAR(i, 1), 1.0f) << i;
    // The new abscissas are checked against 10 + (i - 1) * 0.05 and not against the fixture's own
    // x values, which exist only at every second point. The tolerance allows for single-precision
    // rounding.
    ASSERT_NEAR(D::TXV(i, 1), 10.0f + static_cast<float>(i - 1) * 0.05f, 1e-4f) << i;
  }
  for (size_t k = 0; k < e.x.size(); ++k) {
    // Halving the step puts one new point between two old ones, so node k lands on point 1 + 2k:
    // node 0 at 10.0 is point 1 and node 3 at 10.3 is point 7.
    const int i = 1 + 2 * static_cast<int>(k);
    ASSERT_NEAR(D::Y(i, 1), e.y[k], 1e-3f * e.y[k]) << "node " << k;
    ASSERT_NEAR(D::VAR(i, 1), e.var[k], 1e-3f * e.var[k]) << "node " << k;
  }
  // Between the nodes the spline stays between the slowly varying neighbours' range.
  for (int i = 2; i < p.NPTS; i += 2) {
    // Even points lie between two nodes. The spline may leave the range of its two neighbours by
    // 5% of their difference plus 0.001: between 100 and 120 it may run from 98.999 to 121.001.
    const float lo = std::min(D::Y(i - 1, 1), D::Y(i + 1, 1)), hi = std::max(D::Y(i - 1, 1), D::Y(i + 1, 1));
    ASSERT_GE(D::Y(i, 1), lo - 0.05f * (hi - lo) - 1e-3f) << i;
    ASSERT_LE(D::Y(i, 1), hi + 0.05f * (hi - lo) + 1e-3f) << i;
  }
  // The unit is closed before job.rpa is read back, so that what was written to it is complete in
  // the file.
  vx::rt::close(2);
  EXPECT_EQ(file_lines("job.rpa"), std::vector<std::string>{"DATT        1   1      150.00"});
  // The whole listing is compared in order. Lines two to six of the heading are echoed as written,
  // and the two multiplier lines follow directly on the INTER line that sets them, ahead of the
  // last echoed heading line.
  const std::vector<std::string> listing = {
      "",
      " => Reading Intensity data  =>>",
      "",
      " => Heading of input data file X,Y,sigma",
      "",
      " -> TITLE NaCl every 0.1 degrees, interpolated on reading",
      " -> ! Generated by tools/engine_fixtures/make_data_formats.py from tests/data/engine/nacl_n.dat",
      " -> TEMP   150.0",
      " -> INTER   1.0  1.0  1  0.05",
      " -> Input X-values multiplied internally by       1.0000",
      " -> Input Y & Sigma-values multiplied internally by       1.0000",
      " -> ! 2theta  Y  sigma",
      " -> Internal interpolation for constant STEP =  0.05000"};
  EXPECT_EQ(job.listing(), listing);
}

TEST(Read_XY_Sigma, HeadingMultipliersAndModes) {
  // The INTER line holds the x multiplier, the y multiplier, the mode and the step. The other
  // members are what the first point and the pattern record must show afterwards.
  struct Case {
    const char* what;
    std::string inter;
    int npts, step_constant;
    float x1, y1, var1, step;
  };
  const std::string data = "10 100 2\n10.5 110 3\n11 120 4\n";
  // The y multiplier also scales the deviation before it is squared: with 3, the count 100 becomes
  // 300 and the deviation 2 becomes 6, so the variance is 36. The x multiplier changes the step
  // too, from 0.5 to 1. In the last case a step of 0.25 from 10 to 11 gives 5 points, yet
  // Step_Constant stays 0 because the mode is 7.
  const Case cases[] = {
      {"x doubled, no interpolation", "INTER 2.0 1.0 0 0", 3, 0, 20.0f, 100.0f, 4.0f, 1.0f},
      {"y tripled", "INTER 1 3 0 0", 3, 0, 10.0f, 300.0f, 36.0f, 0.5f},
      {"multipliers at or below 0 are 1", "INTER -2 0 0 0", 3, 0, 10.0f, 100.0f, 4.0f, 0.5f},
      {"mode 2 on the data's own step", "INTER 1 1 2 0.5", 3, 1, 10.0f, 100.0f, 4.0f, 0.5f},
      {"another mode interpolates without a constant step", "INTER 1 1 7 0.25", 5, 0, 10.0f, 100.0f, 4.0f, 0.25f},
  };
  for (const Case& c : cases) {
    Job job("modes");
    // The heading takes six lines, filled up with three blank ones after INTER. The seventh, "not
    // data", must be passed over before the first point is taken, so each case also covers text
    // between heading and data.
    job.data(1, "pat", "XYDATA\ntitle\n" + c.inter + "\n\n\n\nnot data\n" + data, 10);
    ASSERT_FALSE(job.read(1).has_value()) << c.what << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.NPTS, c.npts) << c.what;
    EXPECT_EQ(p.Step_Constant, c.step_constant) << c.what;
    EXPECT_FLOAT_EQ(D::TXV(1, 1), c.x1) << c.what;
    EXPECT_FLOAT_EQ(D::Y(1, 1), c.y1) << c.what;
    // The variance gets a tolerance because two of the cases send it through the interpolation,
    // where the first node need not come back to the last bit.
    EXPECT_NEAR(D::VAR(1, 1), c.var1, 1e-4f) << c.what;
    EXPECT_FLOAT_EQ(p.Step, c.step) << c.what;
    // This relation has to hold in every case, whether Step was taken from INTER or worked out
    // from the range.
    EXPECT_FLOAT_EQ(p.Thmax, p.Thmin + static_cast<float>(p.NPTS - 1) * p.Step) << c.what;
  }
}

TEST(Read_XY_Sigma, SmallIntensitiesAndVariances) {
  Job job("small");
  job.data(1, "pat", "1\n2\n3\n4\n5\n6\n10 0 0\n11 5 0\n12 7 2\n", 10);
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_EQ(RD::Pattern(1).NPTS, 3);
  EXPECT_FLOAT_EQ(D::Y(1, 1), 1.0e-5f);  // a count at or below 1e-5 has the variance 1
  EXPECT_FLOAT_EQ(D::VAR(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(D::VAR(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(D::VAR(3, 1), 4.0f);
}

TEST(Read_XY_Sigma, BadFilesStopWithTheirMessage) {
  struct Case {
    const char* what;
    std::string content;
    int max_point;
    std::vector<std::string> screen;
  };
  const std::string six = "1\n2\n3\n4\n5\n6\n";
  // The numbers in the message come from the two cases that use a capacity of 4: five points
  // written out, and two points from 10 to 11 that a step of 0.25 turns into five. The limit
  // therefore applies to the interpolated count as well as to the count read.
  const std::vector<std::string> too_many = {" => Program can handle    4 points,     5 points were input",
                                             " =>  Too many points"};
  // The word nan is refused while the number is being parsed, so it gives the data-line message
  // with the offending text. 1e39 does parse, as infinity, and is caught afterwards by the range
  // check, which words its message differently.
  const std::vector<std::string> nan_line_7 = {
      " =>  Error reading a profile DATA file:", " =>  FindFMT: invalid character in a numeric field !", " =>  'nan 1 1'",
      " =>    ^----", " => Please check your input file at line:      7 !", " =>  Program interrupted"};
  const Case cases[] = {
      {"empty file", "", 100, {Read_Error}},
      {"file ends in the comments", "1\n2\n3\n", 100, {Read_Error}},
      {"heading without data", "XYDATA\n1\n2\n3\n4\n5\ntext\n", 100, {Read_Error}},
      {"one point", six + "10 5 1\n", 100, {Read_Error}},
      {"no point", six, 100, {Read_Error}},
      {"more points than the arrays hold", six + "1 1 1\n2 1 1\n3 1 1\n4 1 1\n5 1 1\n", 4, too_many},
      {"interpolation beyond the arrays", "XYDATA\nINTER 1 1 1 0.25\n\n\n\n\n10 1 1\n11 1 1\n", 4, too_many},
      {"interpolation without a step", "XYDATA\nINTER 1 1 1 0\n\n\n\n\n10 1 1\n11 1 1\n", 100, {Read_Error}},
      // A value that is no finite number, or a count whose square no real holds, is named with its line of the file.
      {"a count too large", six + "10 1 1\n11 -1e30 1\n12 1 1\n", 100,
       {" => Data file pat.dat, line 8: the count -1e+30 is beyond the range of the fit"}},
      {"a count that overflows", six + "10 1 1\n! a comment\n11 1e39 1\n", 100,
       {" => Data file pat.dat, line 9: the count inf is not a finite number"}},
      {"a deviation too large", "XYDATA\n\n\n\n\n\n10 1 1\n11 1 -2e19\n", 100,
       {" => Data file pat.dat, line 8: the deviation -2e+19 is beyond the range of the fit"}},
      {"an abscissa that overflows", six + "1e39 1 1\n11 1 1\n", 100,
       {" => Data file pat.dat, line 7: the abscissa inf is not a finite number"}},
      {"nan on the first line", six + "nan 1 1\n10 1 1\n11 1 1\n", 100, nan_line_7},
      {"nan on the first line after a heading", "XYDATA\n\n\n\n\n\nnan 1 1\n10 1 1\n11 1 1\n", 100, nan_line_7},
  };
  for (const Case& c : cases) {
    Job job("bad", c.max_point);
    job.data(1, "pat", c.content, 10);
    std::optional<int> code = job.read(1);
    // The read must have stopped before *code may be looked at, since an empty optional holds no
    // value.
    ASSERT_TRUE(code.has_value()) << c.what;
    EXPECT_EQ(*code, 1) << c.what;
    // The whole screen is compared, so a stray extra line fails the case just as a wrong message
    // does.
    EXPECT_EQ(job.screen(), c.screen) << c.what;
  }
}

// A rejected line is named by its number in the file: the comment or heading lines counted, in the first block and
// in the next.
TEST(Read_XY_Sigma, RejectedLinesTakeTheDataLineExit) {
  struct Case {
    std::string content;
    int pattern;  // the block read
    int line;
  };
  const Case cases[] = {
      {"1\n2\n3\n4\n5\n6\n10 1 1\n11 x 1\n", 1, 8},
      {"XYDATA\nINTER 1 one 0 0\n\n\n\n\n10 1 1\n", 1, 2},
      {"XYDATA\ntitle\n\n\n\n\nnot data\n10 1 1\n! note\n11 x 1\n", 1, 10},
      {"XYDATA a\n\n\n\n\n\n10 1 1\n11 1 1\nXYDATA b\nINTER 1 1 0\n\n\n\n\n20 1 1\n21 1 1\n22 y 1\n", 2, 17},
  };
  for (const Case& c : cases) {
    Job job("rejected", 7000, c.pattern);
    // All the patterns name the one file, so each read goes on where the one before it ended. The
    // blocks ahead of the one under test have to be read first, and without an error, or the line
    // count would not reach into the later block.
    for (int n = 1; n <= c.pattern; ++n) job.data(n, "pat", c.content, 10);
    for (int n = 1; n < c.pattern; ++n) ASSERT_FALSE(job.read(n).has_value()) << c.content;
    std::optional<int> code = job.read(c.pattern);
    ASSERT_TRUE(code.has_value()) << c.content;
    EXPECT_EQ(*code, 1);
    const std::vector<std::string> screen = job.screen();
    // Guards front() and back() below, and makes sure that the first, the located and the last
    // message can be three separate lines.
    ASSERT_GE(screen.size(), 3u) << c.content;
    EXPECT_EQ(screen.front(), " =>  Error reading a profile DATA file:") << c.content;
    EXPECT_TRUE(has_line(screen, " => Please check your input file at line: " + vx::rt::sformat("(i6)", c.line) + " !"))
        << c.content << join_lines(screen);
    EXPECT_EQ(screen.back(), " =>  Program interrupted") << c.content;
  }
}

// The whole NaCl pattern as X Y sigma refines from the true cell to the values it was made with, as the free-format
// file does.
TEST(Read_XY_Sigma, NaClAsXYSigmaConverges) {
  engine_test::expect_nacl_converges("xy_convergence", 10, "nacl_n_xy", "nacl_n_xy.dat");
}

namespace {

// Points 1..npts of pattern n against the expected values from the given one on.
void expect_points(int n, const Expected& e, size_t first, int npts, const std::string& what) {
  // Pattern n's points start at index first of the expected values, which hold the banks of a file
  // one after another. The size is checked once here so that the loop cannot run past the end.
  ASSERT_GE(e.x.size(), first + static_cast<size_t>(npts)) << what;
  for (int i = 1; i <= npts; ++i) {
    const size_t k = first + static_cast<size_t>(i - 1);
    ASSERT_EQ(D::TXV(i, n), e.x[k]) << what << " point " << i;
    ASSERT_EQ(D::Y(i, n), e.y[k]) << what << " point " << i;
    ASSERT_EQ(D::VAR(i, n), e.var[k]) << what << " point " << i;
    // The expected counter number is intensity over variance, rounded and never below 1: an
    // intensity of 100 with variance 25 gives 4, while 10 with variance 40 gives 0.25, which
    // rounds to 0 and is raised to 1.
    ASSERT_EQ(D::IWW(i, n), std::max(1, static_cast<int>(std::round(e.y[k] / e.var[k])))) << what << " point " << i;
  }
}

}  // namespace

TEST(Read_ISIS, RalfBankWithItsHeaderValues) {
  const Expected e = expected_of("isis_ralf.dat");
  Job job("ralf");
  job.name(1, formats_dir() + "isis_ralf", ".dat", -14);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.NPTS, e.integer("npts"));
  EXPECT_FLOAT_EQ(p.Thmin, e.real("thmin"));
  EXPECT_FLOAT_EQ(p.Thmax, e.real("thmax"));
  // Step_Constant is 0 for this bank, so Step is no more than the mean spacing and must not be
  // used to rebuild the abscissas.
  EXPECT_FLOAT_EQ(p.Step, (p.Thmax - p.Thmin) / static_cast<float>(p.NPTS - 1));
  EXPECT_EQ(p.Step_Constant, 0);
  EXPECT_FLOAT_EQ(p.Tsamp, e.real("tsamp"));
  EXPECT_EQ(p.Numor, e.integer("numor"));
  EXPECT_FLOAT_EQ(p.Cnorm, 1.0f);
  expect_points(1, e, 0, p.NPTS, "isis_ralf");
  const std::vector<std::string> l = job.listing();
  for (const std::string& line :
       {std::string(" -> Format ISIS multi-bank "),
        std::string(" -> Title: NaCl time-of-flight bank T=295.0K, RALF binned"),
        std::string(" -> Temperature read in Kelvin:  295.00"), std::string(" -> COMMENT: fac_y 10.0"),
        std::string(" -> COMMENT: Run number : ABC12345"),
        std::string(" => Input Data for RALF binning type are internally modified"),
        std::string("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)")})
    EXPECT_TRUE(has_line(l, line)) << line;
  // The BANK line ends the header. It is used to choose the binning and is not echoed as a
  // comment, unlike the header lines before it.
  EXPECT_FALSE(has_line(l, " -> COMMENT: BANK 1 200 200 RALF 5000 10 5000 0 ALT"));
  // The R-expected line is 100 * sqrt(N / sum(y * y / var)): if y * y / var were 100 at each
  // point, it would show 10. The sum is kept in single precision and in point order because the
  // result is compared as text to four decimals, where another rounding could change the last
  // digit.
  float q = 0.0f;
  for (int i = 1; i <= p.NPTS; ++i) q += D::Y(i, 1) * D::Y(i, 1) / D::VAR(i, 1);
  EXPECT_TRUE(has_line(l, vx::rt::sformat("(a,f12.4)", "    Maximum R-expected: ",
                                          100.0f * std::sqrt(static_cast<float>(p.NPTS) / q))));
}

// Two patterns naming one file read its banks in turn; the header's values go to the first pattern only.
TEST(Read_ISIS, ConsecutivePatternsReadTheBanksInTurn) {
  const Expected e = expected_of("isis_two_banks.dat");
  Job job("two_banks", 7000, 2);
  job.name(1, formats_dir() + "isis_two_banks", ".dat", 14);
  job.name(2, formats_dir() + "isis_two_banks", ".dat", 14);
  // Values that the header would overwrite if it were applied to the second pattern as well. Both
  // must come through the two reads unchanged.
  RD::Pattern(2).Tsamp = -3.0f;
  RD::Pattern(2).Numor = 77;
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  // Pattern 2 names the same file, so the unit has to stay open at the second bank. After the last
  // pattern that uses the file, Keep_Open is false again and the unit is closed.
  EXPECT_TRUE(PD::Keep_Open);
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  EXPECT_FALSE(PD::Keep_Open);
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  EXPECT_EQ(RD::Pattern(1).NPTS, e.integer("npts"));
  EXPECT_EQ(RD::Pattern(2).NPTS, e.integer("npts2"));
  EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, e.real("tsamp"));
  EXPECT_FLOAT_EQ(RD::Pattern(2).Tsamp, -3.0f);
  EXPECT_EQ(RD::Pattern(2).Numor, 77);
  expect_points(1, e, 0, RD::Pattern(1).NPTS, "bank 1");
  // The second bank's expected values start right after the first bank's, so the offset is the
  // number of points of pattern 1.
  expect_points(2, e, static_cast<size_t>(RD::Pattern(1).NPTS), RD::Pattern(2).NPTS, "bank 2");
}

// Two patterns naming one X Y sigma file read its blocks in turn, each from its own heading.
TEST(Read_XY_Sigma, ConsecutivePatternsReadTheBlocksInTurn) {
  Job job("two_blocks", 7000, 2);
  // Each block has its own six heading lines, filled up with "!" lines. The first block has no end
  // mark: the next XYDATA line ends it, which the count of 3 points confirms.
  job.data(1, "blocks",
           "XYDATA first block\nTEMP 300\nINTER 1 1 0\n!\n!\n!\n10.0 100 10\n10.1 110 11\n10.2 120 12\n"
           "XYDATA second block\nTEMP 10\nINTER 1 2 0\n!\n!\n!\n20.0 5 1\n20.2 6 2\n",
           10);
  job.name(2, "blocks", ".dat", 10);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  EXPECT_TRUE(PD::Keep_Open);
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  EXPECT_FALSE(PD::Keep_Open);
  ASSERT_EQ(RD::Pattern(1).NPTS, 3);
  ASSERT_EQ(RD::Pattern(2).NPTS, 2);
  EXPECT_FLOAT_EQ(D::TXV(3, 1), 10.2f);
  EXPECT_FLOAT_EQ(D::Y(3, 1), 120.0f);
  EXPECT_FLOAT_EQ(D::TXV(1, 2), 20.0f);
  EXPECT_FLOAT_EQ(D::Y(1, 2), 10.0f);  // the second heading's intensity multiplier
  // The deviation 2 times the multiplier 2 is 4, squared 16. The multiplier 1 of the first heading
  // would have given 4.
  EXPECT_FLOAT_EQ(D::VAR(2, 2), 16.0f);
}

// The binning of one file's banks is never carried to the next file.
TEST(Read_ISIS, RalfIsDecidedForEachFile) {
  Job job("ralf_per_file", 7000, 2);
  job.name(1, formats_dir() + "isis_ralf", ".dat", 14);
  // If the RALF conversion were still in force, the second count would come out as 1 * 20 / (1020
  // - 1010) = 2 and not 20. The deviation 4 must likewise stay as read and give the variance 16.
  job.data(2, "plain", "title\nfac_y 1\nBANK 1\n1000 10 2\n1010 20 4\n1020 30 5\n", 14);
  ASSERT_FALSE(job.read(1).has_value());
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  EXPECT_EQ(RD::Pattern(2).NPTS, 3);
  EXPECT_FLOAT_EQ(D::Y(2, 2), 20.0f);
  EXPECT_FLOAT_EQ(D::VAR(2, 2), 16.0f);
}

TEST(Read_ISIS, HeaderAndBankCases) {
  struct Case {
    const char* what;
    std::string content;
    int npts;
    float y1, var1;
    int numor;  // expected; the pattern starts at -1
    float tsamp;  // expected; the pattern starts at -1
  };
  // With the default fac_y of 1000 a count of 0.01 becomes 10 and a deviation of 0.002 becomes 2,
  // so the variance is 4. If no point of the bank has a deviation, the variance is the count
  // itself, 5 for the first point. The run number stays at -1 when no instrument has been named
  // ahead of it, and of two temperature words on one line TEMP2 gives the value. A "!" line inside
  // a bank is no point, and what follows the three zeros is not read.
  const Case cases[] = {
      {"fac_y 1000 by default", "t\nBANK\n1 0.01 0.002\n2 0.02 0.002\n", 2, 10.0f, 4.0f, -1, -1.0f},
      {"run number without an instrument sets nothing", "t\nfac_y 1\nRun number : ABC12\nBANK\n1 5 1\n2 5 1\n", 2,
       5.0f, 1.0f, -1, -1.0f},
      {"instrument named after the run number",
       "t\nfac_y 1\nRun number : XY42\nInstrument: XY\nBANK\n1 5 1\n2 5 1\n", 2, 5.0f, 1.0f, -1, -1.0f},
      {"TEMP2 before TSAMP", "t\nfac_y 1\nTEMP2 12.5 TSAMP 3\nBANK\n1 5 1\n2 5 1\n", 2, 5.0f, 1.0f, -1, 12.5f},
      {"unreadable TSAMP", "t\nfac_y 1\nTSAMP warm\nBANK\n1 5 1\n2 5 1\n", 2, 5.0f, 1.0f, -1, 0.0f},
      {"title T= without a number", "T=warmK\nfac_y 1\nBANK\n1 5 1\n2 5 1\n", 2, 5.0f, 1.0f, -1, -1.0f},
      {"three zeros end the bank", "t\nfac_y 1\nBANK\n1 5 1\n2 5 1\n! c\n3 6 1\n0 0 0\n4 6 1\n", 3, 5.0f, 1.0f, -1,
       -1.0f},
      {"no standard deviations", "t\nfac_y 1\nBANK\n1 5 0\n2 6 0\n", 2, 5.0f, 5.0f, -1, -1.0f},
      {"small counts", "t\nfac_y 2\nBANK\n1 0 0\n2 6 0.5\n", 2, 1.0e-5f, 2.0f, -1, -1.0f},
  };
  for (const Case& c : cases) {
    Job job("isis_cases");
    job.data(1, "pat", c.content, 14);
    // Both starting values are set before the read, so an expected -1 means that the header left
    // the field untouched, and the 0 for "TSAMP warm" means that the field was written.
    RD::Pattern(1).Numor = -1;
    RD::Pattern(1).Tsamp = -1.0f;
    ASSERT_FALSE(job.read(1).has_value()) << c.what << "\n" << join_lines(job.screen());
    EXPECT_EQ(RD::Pattern(1).NPTS, c.npts) << c.what;
    EXPECT_FLOAT_EQ(D::Y(1, 1), c.y1) << c.what;
    EXPECT_FLOAT_EQ(D::VAR(1, 1), c.var1) << c.what;
    EXPECT_EQ(RD::Pattern(1).Numor, c.numor) << c.what;
    EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, c.tsamp) << c.what;
  }
}

TEST(Read_ISIS, BadFilesStopWithTheirMessage) {
  const std::vector<std::string> too_many = {" => Program can handle    2 points,     3 points were input",
                                             " =>  Too many points"};
  // Two lines are enough for an ordinary bank but not for a RALF one: each count is divided by the
  // distance to the next time, and the last line has no next time. Two equal times would make that
  // distance zero, so that bank is refused as well. The last case has three points for a capacity
  // of 2.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {Read_Error}},
      {"title\nfac_y 1\n", {Read_Error}},
      {"t\nBANK\n1 5 1\n", {Read_Error}},
      {"t\nBANK RALF\n1 5 1\n2 5 1\n", {Read_Error}},
      {"t\nBANK RALF\n1 5 1\n1 5 1\n", {Read_Error}},
      {"t\nBANK\n1 5 1\n2 5 1\n3 5 1\n", too_many},
  };
  for (const auto& [content, screen] : cases) {
    Job job("isis_bad", 2);
    job.data(1, "pat", content, 14);
    std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1) << content;
    EXPECT_EQ(job.screen(), screen) << content;
  }
  // A field that cannot be parsed takes the longer data-line message, so this case stands apart
  // from the table and only its first line is compared.
  Job job("isis_rejected");
  job.data(1, "pat", "t\nBANK\n1 5 1\n2 x 1\n", 14);
  ASSERT_TRUE(job.read(1).has_value());
  EXPECT_EQ(job.screen().front(), " =>  Error reading a profile DATA file:");
}

TEST(Read_Gsas_Data, BanksGiveTheGeneratorsValues) {
  struct Case {
    const char* stem;
    int job;
  };
  // The third member is the pattern's Job value: 0 for the two banks with a constant angular step,
  // -1 for the time-of-flight bank. It has to be set before the read because it decides how the
  // coefficients of the BANK line are taken.
  for (const Case& c : {Case{"gsas_std_const", 0}, Case{"gsas_esd_const", 0}, Case{"gsas_alt_ralf", -1}}) {
    const Expected e = expected_of(std::string(c.stem) + ".gsa");
    Job job("gsas");
    job.name(1, formats_dir() + c.stem, ".gsa", 12);
    RD::Pattern(1).Job = c.job;
    ASSERT_FALSE(job.read(1).has_value()) << c.stem << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.NPTS, e.integer("npts")) << c.stem;
    EXPECT_FLOAT_EQ(p.Thmin, e.real("thmin")) << c.stem;
    EXPECT_FLOAT_EQ(p.Step, e.real("step")) << c.stem;
    // The expected values may leave thmax out; the end of the range is then the last abscissa.
    EXPECT_FLOAT_EQ(p.Thmax, e.has("thmax") ? e.real("thmax") : e.x.back()) << c.stem;
    EXPECT_EQ(p.Step_Constant, e.integer("step_constant")) << c.stem;
    // A relative tolerance, since the size of Cnorm differs from fixture to fixture.
    EXPECT_NEAR(p.Cnorm, e.real("cnorm"), 1e-6f * e.real("cnorm")) << c.stem;
    ASSERT_EQ(static_cast<int>(e.x.size()), p.NPTS) << c.stem;
    for (int i = 1; i <= p.NPTS; ++i) {
      const size_t k = static_cast<size_t>(i - 1);
      ASSERT_EQ(D::TXV(i, 1), e.x[k]) << c.stem << " point " << i;
      ASSERT_EQ(D::Y(i, 1), e.y[k]) << c.stem << " point " << i;
      ASSERT_EQ(D::VAR(i, 1), e.var[k]) << c.stem << " point " << i;
    }
  }
}

TEST(Read_Gsas_Data, ListingOfTheHeadingAndTheBankLine) {
  Job job("gsas_listing");
  job.name(1, formats_dir() + "gsas_std_const", ".gsa", 12);
  ASSERT_FALSE(job.read(1).has_value());
  // The nine items are those after the word BANK. 601 channels at ten a record need 61 records,
  // the third of them. The heading line and the BANK line are echoed first, and then the values
  // taken from them are listed.
  const std::vector<std::string> listing = {
      "",
      " => Reading Intensity data  =>>",
      "",
      "",
      " => Heading of GSAS file:",
      "    NaCl in GSAS STD layout, Generated by tools/engine_fixtures/make_data_formats.py",
      "    BANK 1 601 61 CONST 1000.0 5.0 0 0 STD",
      " => Number of items read in BANK line:  9",
      " -> IBANK,NCHAN,NREC:     1  601   61",
      " -> BINTYP          : CONST",
      " -> COEFFS          :       1000.000         5.000         0.000         0.000",
      " -> DATTYP          : STD"};
  EXPECT_EQ(job.listing(), listing);
  EXPECT_EQ(D::IWW(1, 1), 1);  // blank counter field
  EXPECT_EQ(D::IWW(2, 1), 1);
  EXPECT_EQ(D::IWW(3, 1), 2);
}

// Patterns naming one file read its banks in turn: the second takes the next line as its BANK line.
TEST(Read_Gsas_Data, ConsecutivePatternsReadTheBanksInTurn) {
  const Expected e = expected_of("gsas_two_banks.gsa");
  Job job("gsas_two", 7000, 2);
  job.name(1, formats_dir() + "gsas_two_banks", ".gsa", 12);
  job.name(2, formats_dir() + "gsas_two_banks", ".gsa", 12);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  ASSERT_EQ(RD::Pattern(1).NPTS, e.integer("npts"));
  ASSERT_EQ(RD::Pattern(2).NPTS, e.integer("npts2"));
  EXPECT_NEAR(RD::Pattern(2).Cnorm, e.real("cnorm2"), 1e-6f);
  const int n1 = RD::Pattern(1).NPTS;
  for (int i = 1; i <= RD::Pattern(2).NPTS; ++i) {
    // Pattern 2 starts at expected index n1, since the expected values hold both banks in one run.
    const size_t k = static_cast<size_t>(n1 + i - 1);
    ASSERT_EQ(D::Y(i, 2), e.y[k]) << i;
    ASSERT_EQ(D::VAR(i, 2), e.var[k]) << i;
  }
  const std::vector<std::string> l = job.listing();
  // The heading belongs to the file and not to the bank, so two patterns that share the file must
  // list it once.
  EXPECT_EQ(std::count(l.begin(), l.end(), " => Heading of GSAS file:"), 1);
}

// Two patterns naming one file with no extension do not share it: the opener gives the first its extension, so the
// names differ and the second opens the file again and reads its first bank.
TEST(Read_Gsas_Data, ABlankExtensionReopensTheFile) {
  Job job("gsas_blank_ext", 7000, 2);
  // The two-bank fixture is copied under the extension .dat, the one the opener fills in when none
  // is given. Its second bank is what makes the outcome visible: had the file been shared, pattern
  // 2 would have received that bank.
  engine_test::write_file("two.dat", engine_test::read_text(formats_dir() + "gsas_two_banks.gsa"));
  job.name(1, "two", "", 12);
  job.name(2, "two", "", 12);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), ".dat");
  // Closed already after the first read: pattern 1 now has an extension and pattern 2 has none, so
  // the file does not count as shared.
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  ASSERT_EQ(RD::Pattern(2).NPTS, RD::Pattern(1).NPTS);
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) ASSERT_EQ(D::Y(i, 2), D::Y(i, 1)) << i;
}

// COEFF 1000 and 5 are centidegrees: 2000 channels of a 2theta bank run from 10 to 109.95 by 0.05.
TEST(Read_Gsas_Data, CentidegreesOfAConstantStep) {
  Job job("gsas_centidegrees", 2100);
  // 1000 / 100 = 10 degrees for the start and 5 / 100 = 0.05 for the step, so the last of the 2000
  // points lies at 10 + 1999 * 0.05 = 109.95. The 200 records of ten points built below match the
  // channel and record numbers given here.
  std::string bank = "title\nBANK 1 2000 200 CONST 1000 5 0 0 STD\n";
  for (int r = 0; r < 200; ++r) {
    for (int k = 0; k < 10; ++k) bank += " 1   100";  // counter number and count
    bank += "\n";
  }
  job.data(1, "cent", bank, 12);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.NPTS, 2000);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Step, 0.05f);
  EXPECT_NEAR(p.Thmax, 109.95f, 1e-4f);
  EXPECT_FLOAT_EQ(D::Y(2000, 1), 100.0f);
}

TEST(Read_Gsas_Data, LayoutsAndShortBanks) {
  Job job("gsas_layouts");
  // Time of flight: ten F8.0 counts a record, every counter number 1, the coefficients as they are.
  job.data(1, "tof", "BANK 1 12 2 CONST 1000 5 0 0\n     10.     20.      30      40      50      60      70      80"
                     "      90     100\n     110       0\n", 12);
  // Set after the data is named and before the read. With -1 the coefficients are not divided by
  // 100, so the range starts at 1000 and ends at 1000 + 11 * 5 = 1055.
  RD::Pattern(1).Job = -1;
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_FLOAT_EQ(p.Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.Step, 5.0f);
  EXPECT_FLOAT_EQ(p.Thmax, 1055.0f);
  EXPECT_EQ(p.NPTS, 12);
  EXPECT_FLOAT_EQ(D::Y(11, 1), 110.0f);
  EXPECT_FLOAT_EQ(D::Y(12, 1), 1.0f);  // no count: one
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(D::IWW(i, 1), 1);

  Job short_job("gsas_short");
  // A record is read blank-padded, so the one record of this bank gives five points of the eight declared.
  short_job.data(1, "short", "BANK 1 8 2 CONST 1000 5 0 0 ESD\n  400.00   20.00  100.00   10.00\n", 12);
  ASSERT_FALSE(short_job.read(1).has_value()) << join_lines(short_job.screen());
  EXPECT_EQ(RD::Pattern(1).NPTS, 5);
  // In the ESD layout the count is followed by its deviation, so 20 gives the variance 400.
  EXPECT_FLOAT_EQ(D::VAR(1, 1), 400.0f);
  // The two points written out each have variance over count equal to 1 (400 / 400 and 100 / 100).
  // The three points read from blanks add nothing to the sum but are counted, hence 2 / 5.
  EXPECT_FLOAT_EQ(RD::Pattern(1).Cnorm, 2.0f / 5.0f);
  const std::vector<std::string> l = short_job.listing();
  EXPECT_TRUE(has_line(l, " => Warning: the bank holds       5 of its       8 points")) << join_lines(l);
}

TEST(Read_Gsas_Data, BadFilesStopWithTheirMessage) {
  const std::string not_found = " => Error in the input GSAS-file: BANK not found!";
  // The first case shows how far the search for BANK goes: a BANK line that is the eighth line is
  // too late. The bin type is compared with its case, so "const" is refused just like RALF for
  // standard data. The rest are an unknown data type, a count that is no number, a BANK line that
  // ends too soon, a bank without records and an ALT bank that repeats its first position.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1\n2\n3\n4\n5\n6\n7\nBANK 1 2 1 CONST 1000 5\n", not_found},
      {"title\n", not_found},
      {"BANK 1 2 1 RALF 1000 5\n 1   400 1   400\n", " => Only BINTYP=CONST is allowed for standard data"},
      {"BANK 1 2 1 const 1000 5\n 1   400 1   400\n", " => Only BINTYP=CONST is allowed for standard data"},
      {"BANK 1 2 1 RALF 1000 5 0 0 ESD\n", " => Only BINTYP=CONST is allowed for ESD data"},
      {"BANK 1 2 1 LOG6 1000 5 0 0 ALT\n", " => Only BINTYP=RALF or CONST is allowed for ALT data"},
      {"BANK 1 2 1 CONST 1000 5 0 0 FXYE\n 1 1 1 1\n", Read_Error},
      {"BANK 1 two 1 CONST 1000 5\n", Read_Error},
      {"BANK 1\n", Read_Error},
      {"BANK 1 2 1 CONST 1000 5\n", Read_Error},
      {"BANK 1 3 1 RALF 100 5 0 0 ALT\n     320 1.0000 0.10     320 1.0000 0.10     640 1.0000 0.10\n", Read_Error},
  };
  for (const auto& [content, line] : cases) {
    Job job("gsas_bad");
    job.data(1, "pat", content, 12);
    RD::Pattern(1).Job = 0;
    std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1) << content;
    const std::vector<std::string> s = job.screen();
    ASSERT_FALSE(s.empty()) << content;
    // Only the last screen line is compared; other lines may come before it.
    EXPECT_EQ(s.back(), line) << content;
  }
  // Five counts for a capacity of 4. This needs its own job, because the capacity is fixed when
  // the job is made.
  Job job("gsas_many", 4);
  job.data(1, "pat", "BANK 1 5 1 CONST 1000 5\n 1   400 1   400 1   400 1   400 1   400\n", 12);
  ASSERT_TRUE(job.read(1).has_value());
  EXPECT_EQ(job.screen().back(), " =>  Too many points");
}

// Every fixture cut at every line boundary, and inside its last line kept: a clean stop with status 1, or a
// pattern whose points are the whole file's first points (a cut line may give a point of its own). The fixtures run
// in parts side by side, fixture n in part n mod Cut_Slices.
constexpr int Cut_Slices = 3;
// The parameter is the part number, from 0 to Cut_Slices - 1. It picks fixtures and nothing else,
// so the parts together cover the whole table, each fixture once.
class Read_Profile_Data_Cuts : public ::testing::TestWithParam<int> {};

TEST_P(Read_Profile_Data_Cuts, TruncatedFixturesStopCleanlyOrKeepTheFirstPoints) {
  struct Case {
    const char* file;
    int ins, job;
    bool derived;  // points made from the whole set (interpolation): only the clean outcome is checked
  };
  const Case cases[] = {
      {"xy_comments.dat", 10, 0, false},   {"xy_inter_step.dat", 10, 0, true}, {"xy_zero_sigma.dat", 10, 0, false},
      {"isis_ralf.dat", 14, 0, false},     {"isis_two_banks.dat", 14, 0, false}, {"gsas_std_const.gsa", 12, 0, false},
      {"gsas_esd_const.gsa", 12, 0, false}, {"gsas_alt_ralf.gsa", 12, -1, false}, {"gsas_two_banks.gsa", 12, 0, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The index goes up for skipped fixtures too, so it is the position in the table: part 0 takes
    // entries 0, 3 and 6. With nine fixtures and three parts each part has three.
    if (index++ % Cut_Slices != GetParam()) continue;
    const std::vector<std::string> lines = file_lines(formats_dir() + c.file);
    std::vector<float> y_full, var_full, x_full;
    {
      // The whole file is read first to give the reference points. This job lives in its own
      // block, so it is gone before the job for the cuts is made.
      Job job("sweep_full");
      // The uncut file is written through the same join_lines as the cuts, so that both differ in
      // length alone and not in their line ends.
      write_file("cut.dat", join_lines(lines));
      job.name(1, "cut", ".dat", c.ins);
      RD::Pattern(1).Job = c.job;
      ASSERT_FALSE(job.read(1).has_value()) << c.file;
      for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
        x_full.push_back(D::TXV(i, 1));
        y_full.push_back(D::Y(i, 1));
        var_full.push_back(D::VAR(i, 1));
      }
    }
    // One job for all the cuts of a fixture: the reader's state and the units are put back after each read.
    Job job("sweep");
    job.name(1, "cut", ".dat", c.ins);
    RD::Pattern(1).Job = c.job;
    size_t screen_lines = 0;
    // k is the number of lines kept: 0 gives an empty file and lines.size() the whole one, so both
    // ends are covered.
    for (size_t k = 0; k <= lines.size(); ++k) {
      for (bool inside : {false, true}) {
        // Halving the last line needs a last line of at least two characters; a shorter one would
        // be cut to nothing.
        if (inside && (k == 0 || lines[k - 1].size() < 2)) continue;
        std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
        // The last kept line loses its second half: ten characters become five, which can break a
        // number in two.
        if (inside) cut.back() = cut.back().substr(0, cut.back().size() / 2);
        write_file("cut.dat", join_lines(cut));
        // A read that stopped may have left the data unit open on the previous cut, so it is
        // closed before the reader's state and the recorded error are reset. Without these three
        // steps a cut could go on from what the one before it left behind.
        vx::rt::close(PD::Data_Unit);
        PD::Reset_Pattern_Data_Variables();
        FE::Init_Engine_Error();
        // The listing unit may have been closed by a stop. It is reopened only then, since opening
        // it anew replaces job.out.
        if (!vx::rt::is_open(7)) {
          vx::rt::OpenOptions o;
          o.status = "replace";
          o.action = "write";
          vx::rt::open(7, "job.out", o);
        }
        const std::optional<int> code = job.read(1);
        const std::string what =
            std::string(c.file) + " cut after " + std::to_string(k) + (inside ? " lines and half" : " lines");
        if (code.has_value()) {
          EXPECT_EQ(*code, 1) << what;
          const size_t now = job.screen().size();
          // The screen keeps growing over all the cuts of one job, so its text cannot be compared
          // as in the other tests. A stop must have added at least one line since the last stop,
          // which rules out a silent failure.
          EXPECT_GT(now, screen_lines) << what;
          screen_lines = now;
          continue;
        }
        const int npts = RD::Pattern(1).NPTS;
        // A single point is refused by the readers, so a read that succeeds has at least two.
        ASSERT_GE(npts, 2) << what;
        if (c.derived || inside) continue;
        // A cut may not give more points than the whole file; this also keeps the index below
        // inside the reference vectors.
        ASSERT_LE(static_cast<size_t>(npts), x_full.size()) << what;
        for (int i = 1; i <= npts; ++i) {
          const size_t j = static_cast<size_t>(i - 1);
          ASSERT_EQ(D::TXV(i, 1), x_full[j]) << what << " point " << i;
          ASSERT_EQ(D::Y(i, 1), y_full[j]) << what << " point " << i;
          ASSERT_EQ(D::VAR(i, 1), var_full[j]) << what << " point " << i;
        }
      }
    }
  }
}

// The range gives 0, 1 and 2, while the names count from 1: part1 runs the fixtures whose table
// index divides evenly by Cut_Slices.
INSTANTIATE_TEST_SUITE_P(Slices, Read_Profile_Data_Cuts, ::testing::Range(0, Cut_Slices),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });
