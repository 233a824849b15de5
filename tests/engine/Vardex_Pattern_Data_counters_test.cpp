// The counter-instrument layouts of the engine's pattern reader (two-axis, multidetector, variable counting time,
// the 400-cell file), on the generated NaCl fixtures.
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

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "final/Vardex_Final_Results.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data_test_support.hpp"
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
using engine_test::write_file;

using engine_test::Expected;
using engine_test::expected_of;
using engine_test::formats_dir;
using engine_test::has_line;
using engine_test::join_lines;
using engine_test::Read_Error;

namespace {

// The last lines on the screen are the expected ones.
void expect_screen_ends_with(const std::vector<std::string>& s, const std::vector<std::string>& last,
                             const std::string& what) {
  // The size check protects the iterator arithmetic below. A failed ASSERT leaves this helper but
  // not the test that called it, so a loop over cases goes on with the next one.
  ASSERT_GE(s.size(), last.size()) << what;
  EXPECT_EQ(std::vector<std::string>(s.end() - static_cast<std::ptrdiff_t>(last.size()), s.end()), last)
      << what << "\n" << join_lines(s);
}

// Sets the extension that the data files of this suite have. max_point is the capacity for points,
// which the tests lower to reach the too-many-points stop without large files; npatt above 1 is
// for files shared by several patterns.
class Job : public engine_test::Pattern_Job {
 public:
  explicit Job(const std::string& name, int max_point = 7000, int npatt = 1) : Pattern_Job(name, max_point, npatt) {
    data_extension = ".dat";
  }
  // The .rpa file on unit 2 and the run's flag for it.
  void open_rpa() {
    // The flag and the open unit go together: the flag asks the reader for the DATT record and
    // unit 2 receives it. Call this before read(), and close unit 2 before looking into job.rpa.
    RD::Run.Rpa = 1;
    open_write(2, "job.rpa");
  }
  // An existing file of the name is replaced, so a job that opens the same unit again starts from
  // an empty file.
  static void open_write(int unit, const std::string& file) {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(unit, file, o);
  }
};

// A generated data file with the Ins value that selects its layout in the reader.
struct Fixture {
  const char* file;
  int ins;
};

const Fixture Fixtures[] = {
    {"twoaxis_ins5.dat", 5},
    {"n7_ins7.dat", 7},
    {"dmc_ins8.dat", 8},
    {"k3m_ins1.dat", 1},
    {"p8t_ins3.dat", 3},
    {"k3m_sum_ins6.dat", 6},
    {"vartime_ins11.dat", 11},
    {"p8t400_ins2.dat", 2},
};

// The job takes the stem and the extension apart. This drops the last four characters, so it suits
// names ending in an extension such as .dat.
std::string stem_of(const std::string& file) { return file.substr(0, file.size() - 4); }

// Pattern n of the job against the generator's values, from the expected point first on.
void expect_pattern(int n, const Expected& e, size_t first, const std::string& what) {
  // Compares what the generator recorded. The scalar values are checked where the expected file
  // has them, since the layouts do not all carry the same ones; the points are checked in full and
  // without tolerance. The argument first is the offset in the expected arrays, zero-based, while
  // the pattern's own points count from 1.
  const RD::Pattern_Record& p = RD::Pattern(n);
  if (e.has("npts")) {
    EXPECT_EQ(p.NPTS, e.integer("npts")) << what;
  }
  for (const char* k : {"thmin", "step", "thmax"}) {
    if (!e.has(k)) continue;
    const float v = std::string(k) == "thmin" ? p.Thmin : std::string(k) == "step" ? p.Step : p.Thmax;
    EXPECT_FLOAT_EQ(v, e.real(k)) << what << " " << k;
  }
  if (e.has("step_constant")) {
    EXPECT_EQ(p.Step_Constant, e.integer("step_constant")) << what;
  }
  if (e.has("tsamp")) {
    EXPECT_FLOAT_EQ(p.Tsamp, e.real("tsamp")) << what;
  }
  if (e.has("numor")) {
    EXPECT_EQ(p.Numor, e.integer("numor")) << what;
  }
  if (e.has("bank")) {
    // The bank is one variable of the reader, not a field of the pattern, so it has to be compared
    // before another pattern is read.
    EXPECT_EQ(PD::Bank, e.integer("bank")) << what;
  }
  if (e.has("cnorm")) {
    EXPECT_NEAR(p.Cnorm, e.real("cnorm"), 1e-6f * e.real("cnorm")) << what;
  }
  // Without this check, a pattern longer than the expected list would make the loop below read
  // past the end of the vectors.
  ASSERT_GE(e.x.size(), first + static_cast<size_t>(p.NPTS)) << what;
  for (int i = 1; i <= p.NPTS; ++i) {
    const size_t k = first + static_cast<size_t>(i - 1);
    ASSERT_EQ(D::TXV(i, n), e.x[k]) << what << " point " << i;
    ASSERT_EQ(D::Y(i, n), e.y[k]) << what << " point " << i;
    ASSERT_EQ(D::VAR(i, n), e.var[k]) << what << " point " << i;
    ASSERT_EQ(D::IWW(i, n), e.iww[k]) << what << " point " << i;
  }
  // One abscissa beyond the last point is also filled, continuing the last interval: after 10.1
  // and 10.3 comes 10.5. This needs at least two points and room for one more entry.
  EXPECT_FLOAT_EQ(D::TXV(p.NPTS + 1, n), 2.0f * D::TXV(p.NPTS, n) - D::TXV(p.NPTS - 1, n)) << what;
}

}  // namespace

TEST(Counter_Formats, FixturesGiveTheGeneratorsValues) {
  for (const Fixture& f : Fixtures) {
    const Expected e = expected_of(f.file);
    ASSERT_FALSE(e.x.empty()) << f.file;
    Job job("fixtures");
    job.name(1, formats_dir() + stem_of(f.file), ".dat", f.ins);
    job.open_rpa();
    // Gives the temperature a known start value. The DATT check below uses whatever the read has
    // left in the record.
    RD::Pattern(1).Tsamp = -7.0f;
    ASSERT_FALSE(job.read(1).has_value()) << f.file << "\n" << join_lines(job.screen());
    expect_pattern(1, e, 0, f.file);
    // With a single pattern the reader must close its data unit itself; otherwise the next fixture
    // would meet a unit in use.
    EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit)) << f.file;
    // One DATT record a pattern, but none for variable counting time; P8T sets write theirs before the set number is
    // read, with 1 in its place.
    vx::rt::close(2);
    const std::vector<std::string> rpa = file_lines("job.rpa");
    EXPECT_EQ(rpa.size(), f.ins == 11 ? 0u : 1u) << f.file;
    if (!rpa.empty()) {
      // The 29 characters are the label (5), the run number (8), the bank (4) and the temperature
      // (12). What some layouts add after them is checked in their own tests.
      EXPECT_EQ(rpa[0].substr(0, 29), vx::rt::sformat("(a,i8,i4,f12.2)", "DATT ", RD::Pattern(1).Numor,
                                                      f.ins == 3 ? 1 : PD::Bank,
                                                      RD::Pattern(1).Tsamp))
          << f.file;
    }
  }
}

// ---- Two-axis layouts ----

TEST(Read_Two_Axis, ListingAndTheDATTRecord) {
  Job job("ins5_listing");
  job.name(1, formats_dir() + "twoaxis_ins5", ".dat", 5);
  job.open_rpa();
  // This layout has no run number of its own, so the number set here is the one that must come out
  // in the DATT record.
  RD::Pattern(1).Numor = 12;
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const std::vector<std::string> listing = {
      "",
      " => Reading Intensity data  =>>",
      "",
      " -> Heading of input data:",
      "",
      "   -> NaCl neutron pattern, general two-axis layout",
      "   -> Generated by tools/engine_fixtures/make_data_formats.py from tests/data/engine/nacl_n.dat",
      "   -> third heading line",
      "   -> ! comment after the heading",
      "   -> ! indented comment",
      "   -> NPTS:   601 Temperature (Sample & Regul):   295.50  300.00",
      "   -> THMIN,STEP,THMAX,MONITs:     10.00000     0.05000    40.00000      5000.0      2500.0",
      "   -> Standard deviations of Yi read from file ",
      ""};
  // The whole listing is compared, which also fixes that comment lines after the heading are
  // echoed and that the first of the two temperatures, 295.50, is the one kept for the pattern.
  EXPECT_EQ(job.listing(), listing);
  vx::rt::close(2);
  EXPECT_EQ(file_lines("job.rpa"), std::vector<std::string>{"DATT       12   1      295.50"});
}

TEST(Read_Two_Axis, VariancesWithAndWithoutDeviations) {
  struct Case {
    const char* what;
    std::string params;
    std::string deviations;
    float cnorm, y1, var1, y2, var2;
    const char* line;
  };
  // Three heading lines come first. The parameter line then holds the number of points, two
  // temperatures, the switch for deviations and two monitors.
  const std::string head = "h1\nh2\nh3\n";
  // Without deviations the variance is the count times Cnorm, the ratio of the monitors: 5000 /
  // 2500 = 2 turns the count 7 into 14. With a second monitor of 1 no ratio is taken. With
  // deviations, 3 gives 9, while 0.0005 squared is 2.5e-7 and is lifted to 0.0001; a zero count
  // becomes 1 in that case but stays 0 in the others.
  const Case cases[] = {
      {"monitors give Cnorm", "2 10 10 0 5000 2500", "", 2.0f, 0.0f, 0.0f, 7.0f, 14.0f,
       "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) "},
      {"one monitor at 1", "2 10 10 0 5000 1", "", 1.0f, 0.0f, 0.0f, 7.0f, 7.0f,
       "   -> Standard deviations of Yi assumed SQRT(Yi) "},
      {"small deviation and zero count", "2 10 10 1 0 0", "0.0005 3\n", (1.0f / 1.0e-4f + 9.0f / 7.0f) / 2.0f,
       1.0e-4f, 1.0f, 7.0f, 9.0f, "   -> Standard deviations of Yi read from file "},
  };
  for (const Case& c : cases) {
    Job job("ins5_cases");
    // The range is split over two lines and still reads as start, step and end.
    job.data(1, "pat", head + c.params + "\n10 0.5\n10.5\n0 7\n" + c.deviations, 5);
    ASSERT_FALSE(job.read(1).has_value()) << c.what << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.NPTS, 2) << c.what;
    EXPECT_FLOAT_EQ(p.Thmax, 10.5f) << c.what;
    EXPECT_FLOAT_EQ(p.Cnorm, c.cnorm) << c.what;
    EXPECT_FLOAT_EQ(D::Y(1, 1), c.y1) << c.what;
    EXPECT_FLOAT_EQ(D::VAR(1, 1), c.var1) << c.what;
    EXPECT_FLOAT_EQ(D::Y(2, 1), c.y2) << c.what;
    EXPECT_FLOAT_EQ(D::VAR(2, 1), c.var2) << c.what;
    EXPECT_TRUE(has_line(job.listing(), c.line)) << c.what;
  }
}

// The triplets are position, count and deviation, and the variance is half the squared deviation:
// 2 gives 4 / 2 = 2, and 4 gives 16 / 2 = 8. A deviation of 0 stays a variance of 0 here.
TEST(Read_N7, DeviationsAreHalvedAndStepsMayVary) {
  Job job("ins7");
  job.data(1, "pat",
           "    3 12.5 title\n  10.00    100.0   2.0  10.10    200.0   4.0  10.30    300.0   0.0\n", 7);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.NPTS, 3);
  EXPECT_EQ(p.Step_Constant, 0);
  // The step is the first interval alone. The second one is 0.2, twice as wide, which is why
  // Step_Constant is 0. The difference is formed in float, as rounding to the decimal 0.1 would
  // not be the same number.
  EXPECT_FLOAT_EQ(p.Step, 10.1f - 10.0f);
  EXPECT_FLOAT_EQ(p.Thmax, 10.3f);
  EXPECT_FLOAT_EQ(p.Tsamp, 12.5f);
  EXPECT_FLOAT_EQ(D::VAR(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(D::VAR(2, 1), 8.0f);
  EXPECT_FLOAT_EQ(D::VAR(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(D::TXV(3, 1), 10.3f);
  // Nothing of this layout goes to the listing.
  EXPECT_EQ(job.listing().size(), 3u);
}

TEST(Read_DMC, RangeGivesThePointsWithItsOwnRounding) {
  struct Case {
    std::string range;
    int npts;  // 0: the read-error exit
  };
  for (const Case& c : {Case{"10 0.05 10.95", 20}, Case{"10 0.05 10.9", 0}}) {
    // Ten fields of eight columns make a line, and all counts come before the first deviation.
    // Here the squared deviation is the variance without halving, so 10 gives 100.
    std::string counts, sd;
    for (int i = 1; i <= 20; ++i) {
      counts += "   100.0";
      sd += "    10.0";
      if (i % 10 == 0) counts += "\n", sd += "\n";
    }
    Job job("ins8_range");
    job.data(1, "pat", "title TSAMP warm\nsecond\n" + c.range + "\n" + counts + sd, 8);
    // A start value other than 0, so the 0 expected below must come from the read.
    RD::Pattern(1).Tsamp = -1.0f;
    const std::optional<int> code = job.read(1);
    if (c.npts == 0) {
      ASSERT_TRUE(code.has_value()) << c.range;
      EXPECT_EQ(job.screen(), std::vector<std::string>{Read_Error}) << c.range;
      continue;
    }
    ASSERT_FALSE(code.has_value()) << c.range << "\n" << join_lines(job.screen());
    EXPECT_EQ(RD::Pattern(1).NPTS, c.npts) << c.range;
    EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, 0.0f);  // letters after TSAMP
    EXPECT_FLOAT_EQ(RD::Pattern(1).Cnorm, 1.0f);
    EXPECT_FLOAT_EQ(D::VAR(20, 1), 100.0f);
  }
}

// A file that ends inside its points keeps the points read in full, with a warning giving both counts.
TEST(Read_Two_Axis_Layouts, ShortFilesKeepThePointsRead) {
  std::string counts, sd;
  for (int i = 1; i <= 30; ++i) {
    counts += "   100.0";
    if (i % 10 == 0) counts += "\n";
  }
  // Left as one long string without line ends; the cases cut it at multiples of eight columns, so
  // the fields stay whole.
  for (int i = 1; i <= 25; ++i) sd += "     5.0";
  struct Case {
    const char* what;
    int ins;
    std::string content;
    int npts;
  };
  // The range 10 to 24.5 in steps of 0.5 announces 30 points. A point counts once its deviation is
  // there: two lines of ten give 20, and a second line cut after 56 columns gives 10 + 7 = 17. In
  // the triplet layout three of the four announced points are complete.
  const Case cases[] = {
      {"DMC ends in the deviations", 8, "t\nt\n10 0.5 24.5\n" + counts + sd.substr(0, 80) + "\n" + sd.substr(80, 80),
       20},
      {"DMC cut inside a line", 8, "t\nt\n10 0.5 24.5\n" + counts + sd.substr(0, 80) + "\n" + sd.substr(80, 56), 17},
      {"N7 ends in the triplets", 7,
       "    4   1.0\n  10.00    100.0   2.0  10.10    200.0   4.0  10.30    300.0   3.0\n", 3},
  };
  for (const Case& c : cases) {
    Job job("short");
    job.data(1, "pat", c.content, c.ins);
    ASSERT_FALSE(job.read(1).has_value()) << c.what << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.NPTS, c.npts) << c.what;
    // The end of the range has to follow the points kept, not the range given in the file.
    EXPECT_FLOAT_EQ(p.Thmax, D::TXV(c.npts, 1)) << c.what;
    const std::string warning = vx::rt::sformat("(a,i8,a,i8,a)", " => Warning: the file holds", c.npts, " of its",
                                                c.ins == 8 ? 30 : 4, " points");
    EXPECT_TRUE(has_line(job.listing(), warning)) << c.what << "\n" << join_lines(job.listing());
  }
}

TEST(Read_Two_Axis_Layouts, BadFilesStopWithTheirMessage) {
  const std::vector<std::string> too_many = {" => Program can handle    4 points,     5 points were input",
                                             " =>  Too many points"};
  struct Case {
    const char* what;
    int ins;
    std::string content;
    std::vector<std::string> screen;
  };
  // A line of ten blank fields, enough for half of the 20 counts its case announces.
  const std::string twenty = std::string(8 * 10, ' ') + "\n";
  // The cases separate three outcomes: a file that ends too early gives the general read error, a
  // field that holds no number is named with its line, and a pattern above the capacity gives both
  // numbers. For Ins 7 and 8 the capacity is checked before the points are read, as their contents
  // end with the announcement.
  const Case cases[] = {
      {"Ins 5 empty", 5, "", {Read_Error}},
      {"Ins 5 only comments after the heading", 5, "1\n2\n3\n! c\n", {Read_Error}},
      {"Ins 5 short parameter line", 5, "1\n2\n3\n2 10 10 0 5000\n10 1 11\n1 2\n", {Read_Error}},
      {"Ins 5 no point", 5, "1\n2\n3\n0 10 10 0 5000 2500\n10 1 11\n", {Read_Error}},
      {"Ins 5 too many points", 5, "1\n2\n3\n5 10 10 0 1 1\n10 1 14\n1 2 3 4 5\n", too_many},
      {"Ins 5 counts missing", 5, "1\n2\n3\n3 10 10 0 1 1\n10 1 12\n1 2\n", {Read_Error}},
      {"Ins 5 deviations missing", 5, "1\n2\n3\n2 10 10 1 1 1\n10 1 11\n1 2\n3\n", {Read_Error}},
      {"Ins 5 unreadable count", 5, "1\n2\n3\n2 10 10 0 1 1\n10 1 11\n1 x\n",
       {" => Data file pat.dat, line 6: the count \"x\" is not a number"}},
      {"Ins 7 unreadable first line", 7, "  two   1.0\n", {Read_Error}},
      {"Ins 7 one point", 7, "    1   1.0\n  10.00    100.0   2.0\n", {Read_Error}},
      {"Ins 7 ends before two points", 7, "    3   1.0\n  10.00    100.0   2.0\n", {Read_Error}},
      {"Ins 7 too many points", 7, "    5   1.0\n", too_many},
      // A triplet that does not read is refused at its line, never taken as the end of the points.
      {"Ins 7 unreadable triplet", 7,
       "    4   1.0\n  10.00    100.0   2.0  10.10    200.0   4.0  10.30   thirty   3.0  10.40    100.0   1.0\n",
       {" => Data file pat.dat, line 2: the count \"thirty\" is not a number"}},
      {"Ins 8 no range", 8, "t\nt\n", {Read_Error}},
      {"Ins 8 too many points", 8, "t\nt\n10 1 14\n", too_many},
      {"Ins 8 unreadable count", 8, "t\nt\n10 1 29\n   100.0     one\n",
       {" => Data file pat.dat, line 4: the count \"one\" is not a number"}},
      {"Ins 8 ends in the counts", 8, "t\nt\n10 1 29\n" + twenty, {Read_Error}},
  };
  for (const Case& c : cases) {
    // The small capacity is for the cases expecting the too-many message; the others keep the
    // usual one, so they cannot stop for that reason first.
    Job job("bad", c.screen == too_many ? 4 : 7000);
    job.data(1, "pat", c.content, c.ins);
    const std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << c.what;
    EXPECT_EQ(*code, 1) << c.what;
    expect_screen_ends_with(job.screen(), c.screen, c.what);
  }
}

// ---- Multidetector layouts ----

TEST(Read_K3M, CountsAndCounterNumbersOfThePerPointStep) {
  // A field pair is the number of counters that measured a point and the count. The variance is
  // the count divided by that number, 0.5 / 2 = 0.25 in the third case. A count of 0 or less is
  // replaced by 1, and a counter number of 0 or less by 1, so the division is defined.
  struct Case {
    const char* what;
    std::string pair;
    float y, var;
    int iww;
  };
  const Case cases[] = {
      {"zero count", " 2     0", 1.0f, 0.5f, 2},
      {"negative count", " 2    -5", 1.0f, 0.5f, 2},
      {"half a count stays", " 2   0.5", 0.5f, 0.25f, 2},
      {"no counter", " 0   100", 100.0f, 100.0f, 1},
      {"negative counter", "-2   100", 100.0f, 100.0f, 1},
  };
  for (const Case& c : cases) {
    std::string line = c.pair;
    for (int k = 2; k <= 10; ++k) line += " 1   100";
    std::string data = line + "\n";
    const std::string full = " 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n";
    // Eleven lines of ten pairs in total. With Ins 1 the range 10 to 20 in steps of 0.1 asks for
    // 101 points, so one pair of the last line is used.
    for (int k = 1; k <= 10; ++k) data += full;
    for (int ins : {1, 6}) {
      Job job("k3m_step");
      const std::string head = ins == 1 ? "10 0.1 20\n" : "title\n" + std::string(16, ' ') + "   0.100\n  10.000\n";
      job.data(1, "pat", head + (ins == 6 ? "       1       0\n" : "") + data + (ins == 6 ? " 1 -1000\n" : ""), ins);
      ASSERT_FALSE(job.read(1).has_value()) << c.what << " Ins " << ins << "\n" << join_lines(job.screen());
      // With Ins 6 the number of points follows from the lines before the terminator, and the last
      // of them is left out: eleven lines give 100 points, ending at 19.9.
      EXPECT_EQ(RD::Pattern(1).NPTS, ins == 1 ? 101 : 100) << c.what << " Ins " << ins;
      EXPECT_FLOAT_EQ(RD::Pattern(1).Thmax, 20.0f - (ins == 1 ? 0.0f : 0.1f)) << c.what << " Ins " << ins;
      EXPECT_FLOAT_EQ(D::Y(1, 1), c.y) << c.what << " Ins " << ins;
      EXPECT_FLOAT_EQ(D::VAR(1, 1), c.var) << c.what << " Ins " << ins;
      EXPECT_EQ(D::IWW(1, 1), c.iww) << c.what << " Ins " << ins;
      // The same value for two reasons: it is the last point with Ins 1 and the extrapolated
      // abscissa behind the last point with Ins 6.
      EXPECT_FLOAT_EQ(D::TXV(101, 1), 20.0f) << c.what << " Ins " << ins;
    }
  }
}

TEST(Read_K3M_Sum, ListingAndMonitors) {
  const std::string data = " 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n";
  struct Case {
    std::string monitors;
    float cnorm;
    const char* line;
  };
  // A second monitor of 0 is replaced by the first, so the ratio is 1 and both print as 12000.
  // With 6000 the ratio is 2 and the variance of a count of 100 is 200.
  for (const Case& c : {Case{"   12000       0", 1.0f, "   -> Monitors:   12000.  12000."},
                        Case{"   12000    6000", 2.0f, "   -> Monitors:   12000.   6000."}}) {
    Job job("k3m_sum");
    job.data(1, "pat",
             "summed TSAMP 4.2 K\n" + std::string(16, ' ') + "   0.050\n  10.000\n" + c.monitors + "\n" + data + data +
                 data + " 1 -1000\n",
             6);
    ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
    // Three lines stand before the terminator and two of them count.
    EXPECT_EQ(RD::Pattern(1).NPTS, 20);
    EXPECT_FLOAT_EQ(RD::Pattern(1).Cnorm, c.cnorm);
    EXPECT_FLOAT_EQ(D::VAR(1, 1), 100.0f * c.cnorm);
    EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, 4.2f);
    const std::vector<std::string> listing = {"",
                                              " => Reading Intensity data  =>>",
                                              "",
                                              " -> Heading of input data:",
                                              "",
                                              "   ->   Title: summed TSAMP 4.2 K",
                                              "",
                                              "   ->    Step:  0.050",
                                              "   ->   Thmin:   10.000",
                                              c.line};
    EXPECT_EQ(job.listing(), listing);
  }
}

// Sets of one file are read by consecutive patterns in turn; each writes its DATT record and summary line before its
// counts, and a count whose last lines the layout does not hold keeps the points read.
TEST(Read_P8T, ConsecutivePatternsReadTheSetsInTurn) {
  const Expected e = expected_of("p8t_ins3.dat");
  Job job("p8t_sets", 7000, 2);
  // Both patterns name the same file. The second read has to go on after the first set and not
  // start again at the top.
  job.name(1, formats_dir() + "p8t_ins3", ".dat", 3);
  job.name(2, formats_dir() + "p8t_ins3", ".dat", 3);
  job.open_rpa();
  Job::open_write(8, "job.sum");
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  // Checked between the two reads, because the second one overwrites it.
  EXPECT_EQ(PD::Bank, e.integer("bank"));
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  const RD::Pattern_Record& p = RD::Pattern(2);
  EXPECT_EQ(p.NPTS, e.integer("npts2"));
  EXPECT_EQ(p.Numor, e.integer("numor2"));
  EXPECT_EQ(PD::Bank, e.integer("bank2"));
  EXPECT_FLOAT_EQ(p.Thmin, 20.0f);
  EXPECT_FLOAT_EQ(p.Thmax, e.real("thmax2"));
  for (int i = 1; i <= p.NPTS; ++i) {
    // The expected file lists both sets one after the other, so the second begins after the points
    // of the first.
    const size_t k = static_cast<size_t>(RD::Pattern(1).NPTS + i - 1);
    ASSERT_EQ(D::TXV(i, 2), e.x[k]) << i;
    ASSERT_EQ(D::Y(i, 2), e.y[k]) << i;
    ASSERT_EQ(D::VAR(i, 2), e.var[k]) << i;
    ASSERT_EQ(D::IWW(i, 2), e.iww[k]) << i;
  }
  vx::rt::close(2);
  vx::rt::close(8);
  // Values 10, 11 and 4 to 8 of the parameter line, then the title as read from column 5.
  const std::string tail = "   6.500   7.500   1.500   2.500   3.500   4.500   5.500 NaCl from ";
  const std::vector<std::string> rpa = file_lines("job.rpa");
  ASSERT_EQ(rpa.size(), 2u);
  // Column 5 of the title line is the blank before NaCl. The text taken is therefore 23 characters
  // long with it, and the record pads it to 132.
  EXPECT_EQ(rpa[0], "DATT    51234   1      295.00" + tail + "10.0 degrees" + std::string(132 - 23, ' '));
  EXPECT_EQ(rpa[1], "DATT    51235   1      295.00" + tail + "20.0 degrees" + std::string(132 - 23, ' '));
  EXPECT_EQ(file_lines("job.sum"),
            (std::vector<std::string>{" => Numor & Tsample:  51234  295.00", " => Numor & Tsample:  51235  295.00"}));
  // Ten pairs stand on a line, so 153 lines hold 1530 points. The set that announces 1534 is four
  // short and gets the warning instead of a stop. These lines are looked up one by one, so their
  // order is not tested.
  const std::vector<std::string> l = job.listing();
  for (const std::string& line :
       {std::string("  -> Parameters from *.dat file:"), std::string("     Nset:    2"),
        std::string("       1   51234"),
        std::string("       12345.     100.   10.000    1.500    2.500    3.500    4.500    5.500    0.050    6.500"
                    "    7.500  295.000"),
        std::string("P8T 2theta scan    NaCl       set of Generated by tools/engine_fixtures/make_data_formats.py "
                    "from test"),
        std::string("1536 NaCl from 10.0 degrees"), std::string(" -> Numor & Tsample:  51234295.0000"),
        std::string(" => Number of data lines:   154"), std::string(" => Number of data lines:   153"),
        std::string(" => Warning: the file holds    1530 of its    1534 points")})
    EXPECT_TRUE(has_line(l, line)) << line << "\n" << join_lines(l);
}

TEST(Read_Multidetector, BadFilesStopWithTheirMessage) {
  const std::vector<std::string> too_many = {" => Program can handle   10 points,    20 points were input",
                                             " =>  Too many points"};
  const std::string line = " 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n";
  // The step stands in columns 17 to 24 of the second line, then come the start angle and the
  // monitors. The step and monitor cases below leave parts of this out.
  const std::string sum_head = "t\n" + std::string(16, ' ') + "   0.100\n  10.000\n    1000    1000\n";
  const std::string p8t_head = "    1\n title\n 1 5\n" + std::string(112, ' ') + "\n";
  // Pairs of two and eight columns, wider than the two and six of the line above, so the two kinds
  // of line cannot be exchanged.
  const std::string p8t_line = " 1     100 1     100 1     100 1     100 1     100 1     100 1     100 1     100"
                               " 1     100 1     100\n";
  struct Case {
    const char* what;
    int ins;
    std::string content;
    std::vector<std::string> screen;
    int max_point = 7000;
  };
  // For Ins 6 the missing terminator is an error in itself, and a single line before it leaves no
  // points, as the last line is not counted. For Ins 3 the line after the counts is required
  // although the points are already complete.
  const Case cases[] = {
      {"Ins 1 no range", 1, "", {Read_Error}},
      {"Ins 1 one point", 1, "10 1 10\n" + line, {Read_Error}},
      {"Ins 1 a line short", 1, "10 1 29\n" + line, {Read_Error}},
      {"Ins 1 unreadable counter", 1, "10 1 19\n x   100" + line.substr(8),
       {" => Data file pat.dat, line 2: the counter number \"x\" is not a number"}},
      {"Ins 1 too many points", 1, "10 1 29\n" + line + line, too_many, 10},
      {"Ins 6 terminator on the first line", 6, sum_head + " 1 -1000\n", {Read_Error}},
      {"Ins 6 one line before the terminator", 6, sum_head + line + " 1 -1000\n", {Read_Error}},
      {"Ins 6 no terminator", 6, sum_head + line + line, {Read_Error}},
      {"Ins 6 no step", 6, "t\n\n  10.000\n    1000    1000\n" + line + line + " 1 -1000\n", {Read_Error}},
      {"Ins 6 unreadable monitor", 6, "t\n\n  10.000\n   a1000\n", {Read_Error}},
      {"Ins 6 too many points", 6, sum_head + line + line + line + line, too_many, 10},
      {"Ins 3 no Bank line", 3, p8t_head + "  20 title\n" + p8t_line + p8t_line, {Read_Error}},
      {"Ins 3 unreadable parameter", 3, "    1\n title\n 1 5\n     x\n", {Read_Error}},
      {"Ins 3 too many points", 3, p8t_head + "  20 title\n" + p8t_line + p8t_line + "         1\n", too_many, 10},
      {"Ins 3 no point", 3, p8t_head + "   0 title\n         1\n", {Read_Error}},
  };
  for (const Case& c : cases) {
    Job job("multi_bad", c.max_point);
    job.data(1, "pat", c.content, c.ins);
    const std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << c.what;
    EXPECT_EQ(*code, 1) << c.what;
    // Compares the end of the screen, since some layouts may write to it before they stop.
    expect_screen_ends_with(job.screen(), c.screen, c.what);
  }
}

// ---- Variable counting time ----

// Both signs read alike: each count is brought to the mean counting time and is its own variance.
TEST(Read_Variable_Time, CountsAreNormalisedToTheMeanTime) {
  const Expected e = expected_of("vartime_ins11.dat");
  // The sign of Ins must not change what is read, so the same expected values serve both passes.
  for (int ins : {11, -11}) {
    Job job("vartime");
    job.name(1, formats_dir() + "vartime_ins11", ".dat", ins);
    ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
    expect_pattern(1, e, 0, "Ins " + std::to_string(ins));
    const std::vector<std::string> l = job.listing();
    // Skips the three opening lines that the listing has for this reader and takes the seven of
    // the heading.
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.begin() + 10),
              (std::vector<std::string>{
                  " -> Heading of input data:", "", "   -> NaCl with variable counting time TSAMP 300.0",
                  "   -> Generated by tools/engine_fixtures/make_data_formats.py from tests/data/engine/nacl_n.dat",
                  "   -> third heading line", "   -> fourth heading line",
                  "   -> THMIN,STEP,THMAX, NPTS:    10.0000    0.0500   39.9500     600"}));
    EXPECT_EQ(l.back(), " => Variable time data collection, Normalizing Time:     1.5000");
  }
  Job job("vartime_ten");
  // Five points counted for 1.0 and five for 2 have the mean time 15 / 10 = 1.5. The count 100
  // becomes 100 * 1.5 / 1 = 150 in the first line and 100 * 1.5 / 2 = 75 in the second, and the
  // variance takes the same value.
  std::string pairs = "   1.0       100   1.0       100   1.0       100   1.0       100   1.0       100\n"
                      "     2       100     2       100     2       100     2       100     2       100\n";
  job.data(1, "pat", "TSAMP ?\n2\n3\n4\n1 1 10\n" + pairs, 11);
  RD::Pattern(1).Tsamp = -1.0f;
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, 0.0f);
  EXPECT_FLOAT_EQ(D::Y(5, 1), 150.0f);
  EXPECT_FLOAT_EQ(D::Y(6, 1), 75.0f);
  EXPECT_FLOAT_EQ(D::VAR(6, 1), 75.0f);
}

TEST(Read_Variable_Time, BadFilesStopWithTheirMessage) {
  const std::string head = "1\n2\n3\n4\n";
  // Each pair is a time in six columns and a count in ten, so the offsets 16 and 32 used below
  // drop one or two whole pairs.
  const std::string five = "   1.0       100   1.0       100   1.0       100   1.0       100   1.0       100\n";
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> screen;
    int max_point = 7000;
  };
  // Missing pairs are an error here, where other layouts keep the points read: the mean time is
  // taken over the whole pattern. A time of 0 has its own message, as each count is divided by its
  // time.
  const Case cases[] = {
      {"heading ends early", "1\n2\n", {Read_Error}},
      {"no range", head, {Read_Error}},
      {"one point", head + "1 1 1\n" + five, {Read_Error}},
      {"pairs end early", head + "1 1 10\n" + five, {Read_Error}},
      {"unreadable time", head + "1 1 5\n   one       100" + five.substr(16),
       {" => Data file pat.dat, line 6: the counting time \"one\" is not a number"}},
      {"zero time", head + "1 1 5\n   1.0       100   0.0       100" + five.substr(32), {" =>  Zero time in *.DAT"}},
      {"too many points", head + "1 1 10\n" + five + five,
       {" => Program can handle    5 points,    10 points were input", " =>  Too many points"}, 5},
  };
  for (const Case& c : cases) {
    Job job("vartime_bad", c.max_point);
    job.data(1, "pat", c.content, 11);
    const std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << c.what;
    EXPECT_EQ(*code, 1) << c.what;
    EXPECT_EQ(job.screen(), c.screen) << c.what;
  }
}

// A job of Ins -11 reads its pattern and runs to its end with every profile layout, the plot files included.
TEST(Read_Variable_Time, MinusElevenRunsWithEveryLayout) {
  for (const char* prf : {"   4", "   7", "   1", "   0"}) {
    engine_test::Scratch_Folder folder{"vartime_job"};
    std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n0.pcr");
    // The line of control flags as it stands in the job file, four columns a flag. It is searched
    // for as a whole, so a changed input file fails at the ASSERT and is not edited in the wrong
    // place.
    const std::string flags = "   0   0   1   0   0   0   1   0   0   0   0\n";
    const size_t at = text.find(flags);
    ASSERT_NE(at, std::string::npos);
    // Column offset 24 is the seventh flag, and the eight characters replaced are the seventh and
    // eighth: the profile layout and Ins.
    text.replace(at + 24, 8, std::string(prf) + " -11");
    engine_test::set_up_job_text(text, "nacl_n0", "pattern_data/formats/vartime_ins11.dat");
    // Confirms that the replaced column really was Ins before the points are counted.
    ASSERT_EQ(RD::Pattern(1).Ins, -11);
    EXPECT_EQ(RD::Pattern(1).NPTS, 600);
    engine_test::close_job();
  }
}

// ---- The 400-cell file ----

TEST(Read_P8T_400, ListingSummaryAndDATTRecord) {
  Job job("p8t400");
  job.name(1, formats_dir() + "p8t400_ins2", ".dat", 2);
  job.open_rpa();
  Job::open_write(8, "job.sum");
  // Clears what earlier reads left in the reader's own variables, so the listing and the records
  // depend on this file alone.
  PD::Reset_Pattern_Data_Variables();
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  const RD::Pattern_Record& p = RD::Pattern(1);
  // The number of points is fixed at 400 by the layout, and the last angle is also the end of the
  // range.
  EXPECT_FLOAT_EQ(D::TXV(400, 1), 89.8f);
  EXPECT_FLOAT_EQ(p.Thmax, 89.8f);
  vx::rt::close(2);
  vx::rt::close(8);
  EXPECT_EQ(file_lines("job.rpa"), std::vector<std::string>{"DATT    51234   1    51234.00"});
  EXPECT_EQ(file_lines("job.sum"), std::vector<std::string>{" -> Numor & Tsample:  5123451234.00"});
  // The last heading line holds 24 characters and is printed in its full width of 132, which puts
  // the text IO: far to the right.
  const std::vector<std::string> listing = {
      "",
      " => Reading Intensity data  =>>",
      "",
      "  -> Parameters from *.dat file:",
      "",
      "=> Date of experiment: 27-DEC-2026 NaCl at room temperature",
      // The title's 80 columns.
      " => Numor:   51234 Title of experiment: NaCl in the 400-cell layout, Generated by "
      "tools/engine_fixtures/make_data_format",
      "           line four of the heading",
      "           line five of the heading" + std::string(132 - 24, ' ') + "IO:     3"};
  EXPECT_EQ(job.listing(), listing);
}

TEST(Read_P8T_400, BadFilesStopWithTheirMessage) {
  const std::vector<std::string> lines = file_lines(formats_dir() + "p8t400_ins2.dat");
  auto with = [&](size_t k, const std::string& line) {
    std::vector<std::string> v = lines;
    v[k] = line;
    return join_lines(v);
  };
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> screen;
    int max_point = 7000;
  };
  // One line less than the full file is already refused: this layout has no shortened form with
  // fewer points. The capacity 399 is one below the fixed number of cells.
  const Case cases[] = {
      {"44 lines", join_lines(std::vector<std::string>(lines.begin(), lines.end() - 1)), {Read_Error}},
      {"no run number", with(2, "3"), {Read_Error}},
      {"unreadable theta0", with(5, "  five"), {" => Data file pat.dat, line 6: the angle \"five\" is not a number"}},
      {"unreadable count", with(20, "    100   abc"),
       {" => Data file pat.dat, line 21: the count \"abc\" is not a number"}},
      {"fewer points than the cells", join_lines(lines),
       {" => Program can handle  399 points,   400 points were input", " =>  Too many points"}, 399},
  };
  for (const Case& c : cases) {
    Job job("p8t400_bad", c.max_point);
    job.data(1, "pat", c.content, 2);
    const std::optional<int> code = job.read(1);
    ASSERT_TRUE(code.has_value()) << c.what;
    EXPECT_EQ(*code, 1) << c.what;
    EXPECT_EQ(job.screen(), c.screen) << c.what;
  }
}

// Every fixture cut at every line boundary, and inside its last line kept: a clean stop with status 1, or a
// pattern whose points are the whole file's first points (half a line may read as points of its own).
TEST(Counter_Formats, TruncatedFixturesStopCleanlyOrKeepTheFirstPoints) {
  for (const Fixture& f : Fixtures) {
    const std::vector<std::string> lines = file_lines(formats_dir() + f.file);
    // Reference values from the uncut file. They come from the same reader, so this test checks
    // consistency under cuts, while the values themselves are checked against the generator
    // elsewhere.
    std::vector<float> y_full, var_full, x_full;
    {
      Job job("sweep_full");
      write_file("cut.dat", join_lines(lines));
      job.name(1, "cut", ".dat", f.ins);
      ASSERT_FALSE(job.read(1).has_value()) << f.file;
      for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
        x_full.push_back(D::TXV(i, 1));
        y_full.push_back(D::Y(i, 1));
        var_full.push_back(D::VAR(i, 1));
      }
    }
    // One job serves all cuts of a fixture, which is why the state has to be put back by hand
    // before each read.
    Job job("sweep");
    job.name(1, "cut", ".dat", f.ins);
    size_t screen_lines = 0;
    // Runs from the empty file at 0 up to and including the whole file.
    for (size_t k = 0; k <= lines.size(); ++k) {
      for (bool inside : {false, true}) {
        // There is no last line to halve at 0, and half of a line shorter than two characters
        // would be empty.
        if (inside && (k == 0 || lines[k - 1].size() < 2)) continue;
        std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
        if (inside) cut.back() = cut.back().substr(0, cut.back().size() / 2);
        write_file("cut.dat", join_lines(cut));
        // A read that stopped may leave the data unit open, and a set file may stay open for a
        // following pattern. Closing the unit and resetting the reader makes the next read begin
        // at the top of the new cut.dat.
        vx::rt::close(PD::Data_Unit);
        PD::Reset_Pattern_Data_Variables();
        FE::Init_Engine_Error();
        // A stop may have closed the listing; the next read needs unit 7 again.
        if (!vx::rt::is_open(7)) Job::open_write(7, "job.out");
        const std::optional<int> code = job.read(1);
        const std::string what =
            std::string(f.file) + " cut after " + std::to_string(k) + (inside ? " lines and half" : " lines");
        if (code.has_value()) {
          EXPECT_EQ(*code, 1) << what;
          const size_t now = job.screen().size();
          // The screen keeps growing through the sweep, so a stop counts as explained if it added
          // at least one line since the previous one.
          EXPECT_GT(now, screen_lines) << what;
          screen_lines = now;
          continue;
        }
        const int npts = RD::Pattern(1).NPTS;
        // Whatever is accepted needs two points, the minimum from which the abscissa behind the
        // last one can be extrapolated.
        ASSERT_GE(npts, 2) << what;
        // A number cut in half can still be a valid number, 100 becoming 10, so the values are
        // compared for cuts at line ends alone.
        if (inside) continue;
        ASSERT_LE(static_cast<size_t>(npts), x_full.size()) << what;
        for (int i = 1; i <= npts; ++i) {
          const size_t j = static_cast<size_t>(i - 1);
          // Exact equality means that a kept point may not depend on the lines that were cut off,
          // in its variance as well as in its count.
          ASSERT_EQ(D::TXV(i, 1), x_full[j]) << what << " point " << i;
          ASSERT_EQ(D::Y(i, 1), y_full[j]) << what << " point " << i;
          ASSERT_EQ(D::VAR(i, 1), var_full[j]) << what << " point " << i;
        }
      }
    }
  }
}

