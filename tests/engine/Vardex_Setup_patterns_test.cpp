// Per-pattern steps of the run set-up: conditions from the codes, the correction table, the observed or
// calculated points with their capacity check, and the initial background of every kind this build carries.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "pattern_data_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PD = Vardex_Pattern_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SU = Vardex_Setup::detail;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

// Common start of the line that refuses a path. The tests append the name of the path and compare
// the whole line.
const std::string Not_Available = " => Not available in this build: ";

// "replace" creates the file or empties an old one, so a listing starts without lines from
// elsewhere.
void open_write(int unit, const std::string& file) {
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(unit, file, o);
}

// One job "job" in a folder of its own: dimensions, run-sized arrays, presets, listing and summary open.
class Job {
 public:
  // The order matters: the dimension file must exist before it is read, and the limits must be
  // read before the arrays are allocated to them. Arrays left from another test are released
  // first, because the dimensions and arrays are shared by the whole process.
  explicit Job(const std::string& name, int max_point = 7000) : folder_(name) {
    // MaxPOINT is the one limit a test can choose. The capacity test passes 1000 and the Fourier
    // test 2047 or 2048, each to sit near a boundary.
    write_file("vardex.dim", "MaxPOINT=" + std::to_string(max_point) + "!\nMaxREFLX=50!\nMaxPARAM=20!\nMaxOVERL=20!\n");
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
    D::Read_Dim_File();
    D::Allocate_Arrays();
    RD::Set_Control_Defaults();
    RD::Run.NPATT = 1;
    FE::Set_Job_Code("job");
    // The names of all data files are cleared, so none set by an earlier test can be picked up.
    for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
    FE::Init_Engine_Error();
    Vardex_Test_Access::values<PD::Pattern_Data_Store>().Keep_Open = false;
    open_write(7, "job.out");
    open_write(8, "job.sum");
  }
  // A step that stops the run can leave its files open, so the units are closed here whatever
  // happened. This body runs before the members are destroyed, so the files are closed while the
  // scratch folder and the screen capture still exist.
  ~Job() {
    for (int unit : {1, 4, 7, 8, 12, 25}) vx::rt::close(unit);
    Vardex_Test_Access::values<PD::Pattern_Data_Store>().Keep_Open = false;
    FE::Init_Engine_Error();
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  }
  // Reads a copy of the shipped control file and its data file with the control-file reader.
  void read_control_file(const std::string& code) {
    for (const std::string ext : {".pcr", ".dat"})
      std::filesystem::copy_file(Data_Dir + code + ext, code + ext, std::filesystem::copy_options::overwrite_existing);
    // The engine builds file names from the job code, so it must change from "job" to the copied
    // name before the control file is read. The listing keeps the name job.out, as it is already
    // open.
    FE::Set_Job_Code(code);
    RD::Run.Sequential_Flag = 0;
    vx::rt::OpenOptions o;
    o.status = "old";
    o.action = "read";
    vx::rt::open(Vardex_Control_Reader::PCR_Unit, code + ".pcr", o);
    Vardex_Control_Reader::Read_Control_File();
    vx::rt::close(Vardex_Control_Reader::PCR_Unit);
    // A failed ASSERT leaves just this helper and is recorded as a failure, but the calling test
    // goes on to its next statement.
    ASSERT_EQ(ORVL_Text_Tools::Input_Error_Code, 0);
  }
  // Runs a step; the stop code when it ended the run.
  std::optional<int> run(const std::function<void()>& step) {
    // A stop of the run arrives as an exception, and its code becomes the result. Any other
    // exception passes through and fails the test. An empty result means that the step came to its
    // end.
    try {
      step();
    } catch (const vx::rt::Stop_Request& s) {
      return s.code();
    }
    return std::nullopt;
  }
  // The three steps of one pattern in the order of the set-up.
  std::optional<int> all_steps(int n = 1) {
    // A stop in one step skips those after it, because the three share one guarded call. Tests
    // that need the state between two steps call run on single steps instead.
    return run([n] {
      SU::Pattern_Conditions(n);
      SU::Pattern_Parameters_And_Data(n);
      SU::Initial_Background(n);
    });
  }
  std::vector<std::string> screen() { return cap_.lines(); }
  std::vector<std::string> listing() {
    // Unit 7 stays open during the test, so buffered lines must be written out before the file is
    // read.
    vx::rt::flush(7);
    return file_lines("job.out");
  }

 private:
  // Members are built in this order and destroyed in reverse: the folder is ready before the
  // constructor body writes vardex.dim, and it outlives the screen capture.
  Scratch_Folder folder_;
  Screen_Capture cap_;
};

// A calculated neutron pattern (Job 3) over a range, with the polynomial background and no coefficients.
RD::Pattern_Record& calculated_pattern(float thmin, float step, float thmax) {
  // The result refers to the shared record of pattern 1, so a caller can change fields afterwards
  // and the set-up steps see them. Fields not set here keep the defaults given by the Job, which
  // must therefore exist first.
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Job = 3;
  p.Npr = 7;
  p.Nba = 0;
  // The background choice is split into a magnitude and a sign. Nba 3 with sign 1 means three
  // points to interpolate between, while Nba 3 with sign -1 is the polynomial of 12 terms.
  p.Nba_Sign = 1;
  p.Thmin = thmin;
  p.Step = step;
  p.Thmax = thmax;
  return p;
}

// The numbers after the first line of a free-format data file, read without the engine.
std::vector<float> counts_of(const std::string& path) {
  // The first line is dropped unread and reading ends at the first thing that is no number. Going
  // round the engine's own reader gives the comparison an independent source.
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  std::vector<float> v;
  float x;
  while (in >> x) v.push_back(x);
  return v;
}

// The reference formula: b[0] to b[8] multiply the powers 0 to 8 of x / bkpos - 1, and b[9] to
// b[11] are divided by x, x squared and x cubed. At x = bkpos the powers leave b[0] alone, since
// pow(0, 0) is 1. Neither bkpos nor x may be 0 here.
double polynomial(const std::vector<double>& b, double bkpos, double x) {
  const double g = x / bkpos - 1.0;
  double s = 0.0;
  for (int k = 0; k < 9; ++k) s += b[static_cast<size_t>(k)] * std::pow(g, k);
  for (int k = 1; k <= 3; ++k) s += b[static_cast<size_t>(8 + k)] / std::pow(x, k);
  return s;
}

::testing::AssertionResult near_rel(double got, double want, double rel) {
  // The tolerance is relative for large values and absolute below 1: with rel 1e-6, a wanted 100
  // allows 1e-4 and a wanted 0.01 allows 1e-6. A result that is not a number fails, because the
  // comparison is then false.
  if (std::fabs(got - want) <= rel * std::max(1.0, std::fabs(want))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

}  // namespace

// ------------------------------------------------------------------------------------------------ NaCl

TEST(Setup_Patterns, NaClPatternReadThroughTheSetUpStep) {
  Job job("setup_nacl");
  job.read_control_file("nacl_n");
  ASSERT_FALSE(job.all_steps().has_value());

  const RD::Pattern_Record& p = RD::Pattern(1);
  // From 10 to 145 degrees in steps of 0.05 there are 135 / 0.05 + 1 = 2701 points.
  EXPECT_EQ(p.NPTS, 2701);
  EXPECT_EQ(p.Step_Constant, 1);
  EXPECT_EQ(p.Xray_Pattern_Flag, 0);
  EXPECT_FALSE(RD::is_true(p.Background_File_Flag));
  EXPECT_EQ(p.Prf, 1);  // equally spaced points keep the pattern output option

  const std::vector<float> counts = counts_of(Data_Dir + "nacl_n.dat");
  // Without this check a short reading would let the loop below index past the end of counts.
  ASSERT_EQ(counts.size(), 2701u);
  for (int i = 1; i <= 2701; ++i) {
    const float c = counts[static_cast<size_t>(i - 1)];
    ASSERT_EQ(D::Y(i, 1), c) << "point " << i;
    // With the weighting of this control file the variance of a point equals its count. The unit
    // weights test below changes just that.
    ASSERT_EQ(D::VAR(i, 1), c) << "point " << i;
    ASSERT_EQ(D::TXV(i, 1), engine_test::grid_point(10.0f, i, 0.05f)) << "point " << i;
    ASSERT_EQ(D::BK(i, 1), 100.0f) << "point " << i;  // b0 = 100, the other coefficients 0
  }
  const std::vector<std::string> screen = job.screen();
  EXPECT_NE(std::find(screen.begin(), screen.end(), " => Reading intensity file of pattern  1  nacl_n.dat"),
            screen.end());
}

TEST(Setup_Patterns, NaClBackgroundOfTheGeneratorAgainstItsFormula) {
  // The generator's background: b0 + b1 t with t = 2theta/80 - 1.
  Job job("setup_nacl_bk");
  job.read_control_file("nacl_n");
  RD::Pattern_Record& p = RD::Pattern(1);
  // The coefficients are changed after the control file is read and before the steps run, so the
  // background is made from these values. Slot 13 + k holds coefficient Bk: 14 is the constant and
  // 15 the slope.
  p.Bkpos = 80.0f;
  p.Glb(14) = 100.0f;
  p.Glb(15) = -10.0f;
  ASSERT_FALSE(job.all_steps().has_value());
  struct Case {
    int point;
    float two_theta;
    double want;
  };
  // Worked out for point 1: t = 10/80 - 1 = -0.875, so 100 - 10t = 108.75. At 80 degrees t is 0
  // and the constant is left; at 110 degrees t = 0.375 gives 96.25.
  const Case cases[] = {{1, 10.0f, 108.75}, {1401, 80.0f, 100.0}, {2001, 110.0f, 96.25}, {2701, 145.0f, 91.875}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(D::TXV(c.point, 1), c.two_theta) << c.point;
    EXPECT_TRUE(near_rel(D::BK(c.point, 1), c.want, 1.0e-6)) << "point " << c.point;
  }
}

TEST(Setup_Patterns, UnitWeightsSetEveryVarianceToOne) {
  Job job("setup_iwg2");
  job.read_control_file("nacl_n");
  RD::Pattern(1).Iwg = 2;
  ASSERT_FALSE(job.all_steps().has_value());
  for (int i = 1; i <= 2701; ++i) ASSERT_EQ(D::VAR(i, 1), 1.0f) << i;
  // The weighting choice must leave the intensities alone: the first count is still 108.75.
  EXPECT_EQ(D::Y(1, 1), 108.75f);
}

// ------------------------------------------------------------------------------------------------ flags

TEST(Setup_Patterns, BackgroundFileAndXrayFlags) {
  struct Case {
    int job, nba, sign;
    bool file;
    int xray;
  };
  // Reading Nba with its sign, the file flag is expected for 1, -2 and -3 and for none of the
  // other values listed. The X-ray flag is 1 for Job 0 and 2 and 0 for Job 1 and 3, whatever the
  // background.
  const Case cases[] = {
      {0, 0, 1, false, 1},  {2, 1, 1, true, 1},   {1, 2, -1, true, 0},  {3, 3, -1, true, 0},
      {1, 1, -1, false, 0}, {3, 2, 1, false, 0},  {2, 3, 1, false, 1},  {3, 6, -1, false, 0},
  };
  for (const Case& c : cases) {
    Job job("setup_flags");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    p.Job = c.job;
    p.Nba = c.nba;
    p.Nba_Sign = c.sign;
    // The flag starts at the opposite of what is expected, so the check passes just when the step
    // really writes it.
    p.Xray_Pattern_Flag = 1 - c.xray;  // a previous value does not survive
    ASSERT_FALSE(job.run([] { SU::Pattern_Conditions(1); }).has_value()) << c.job << " " << c.nba;
    EXPECT_EQ(RD::is_true(p.Background_File_Flag), c.file) << "Nba " << c.sign * c.nba;
    EXPECT_EQ(p.Xray_Pattern_Flag, c.xray) << "Job " << c.job;
  }
}

TEST(Setup_Patterns, InvalidJobKindStopsTheRun) {
  for (int job_kind : {5, -5, 9}) {
    Job job("setup_jobtyp");
    calculated_pattern(10.0f, 1.0f, 20.0f).Job = job_kind;
    // The job kind is checked in the first step, before any points or background are made.
    EXPECT_EQ(job.run([] { SU::Pattern_Conditions(1); }), 1) << job_kind;
    EXPECT_EQ(job.screen(), std::vector<std::string>{" =>  Invalid JOBTYP"}) << job_kind;
  }
}

TEST(Setup_Patterns, RefinedWavelengthBecomesTheWorkingWavelength) {
  struct Case {
    const char* what;
    float lambda, code;
    float want;
  };
  // The value in slot 9 replaces both wavelengths when its code is above 0.5 and the value itself
  // is not too small. A code of exactly 0.5, a negative code or a wavelength of 0.01 keeps the 1.2
  // set before.
  const Case cases[] = {
      {"refined", 1.5406f, 11.0f, 1.5406f},
      {"code at the limit", 1.5406f, 0.5f, 1.2f},
      {"negative code", 1.5406f, -11.0f, 1.2f},
      {"wavelength too small", 0.01f, 11.0f, 1.2f},
  };
  for (const Case& c : cases) {
    Job job("setup_lambda");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    // Both wavelengths start at a value other than the one in slot 9, so a replacement and a
    // refusal give different results.
    p.Lambda1 = p.Lambda2 = 1.2f;
    p.Glb(9) = c.lambda;
    p.Glb_Code(9) = c.code;
    ASSERT_FALSE(job.all_steps().has_value()) << c.what;
    EXPECT_EQ(p.Lambda1, c.want) << c.what;
    EXPECT_EQ(p.Lambda2, c.want) << c.what;
  }
}

// ------------------------------------------------------------------------------------------------ calculated points

TEST(Setup_Patterns, CalculatedPatternAbscissaeFromTheRange) {
  struct Case {
    float thmin, step, thmax;
    int npts;
  };
  // The count is (thmax - thmin) / step + 1: 10 / 0.05 + 1 = 201 and 150 / 0.025 + 1 = 6001. Equal
  // limits with a step of 1 still give one point.
  const Case cases[] = {
      {10.0f, 0.05f, 20.0f, 201},
      {10.0f, 0.025f, 160.0f, 6001},
      {10.0f, 1.0f, 10.0f, 1},
      {10.0f, 1.0f, 9.0f, 0},   // an upper limit below the lower one gives no point
      {10.0f, 0.0f, 10.0f, 0},  // nor does a range of no width and no step
  };
  for (const Case& c : cases) {
    Job job("setup_calc");
    RD::Pattern_Record& p = calculated_pattern(c.thmin, c.step, c.thmax);
    p.Step_Constant = 0;
    // A marker that no grid here can produce: it must survive when the range holds no point.
    D::TXV(1, 1) = -7.0f;
    ASSERT_FALSE(job.all_steps().has_value()) << c.thmax;
    EXPECT_EQ(p.NPTS, c.npts) << c.thmin << " " << c.step << " " << c.thmax;
    EXPECT_EQ(p.Step_Constant, 1);
    if (c.npts == 0) {
      EXPECT_EQ(D::TXV(1, 1), -7.0f);
      continue;
    }
    // The loop runs to npts + 1 because the abscissa after the last point is filled as well. For a
    // range of 201 points, element 202 is checked too.
    for (int i = 1; i <= c.npts + 1; ++i)
      ASSERT_EQ(D::TXV(i, 1), engine_test::grid_point(c.thmin, i, c.step)) << i;
    // The last abscissa comes from steps in single precision, so it meets the upper limit within
    // rounding and not exactly.
    EXPECT_NEAR(D::TXV(c.npts, 1), c.thmax, 1.0e-4f);
    EXPECT_TRUE(job.screen().empty());  // nothing is read for a calculated pattern
  }
}

TEST(Setup_Patterns, TooManyPointsStopsBeforeAnyStore) {
  Job job("setup_maxpoint", 1000);
  calculated_pattern(10.0f, 0.01f, 30.0f);  // 2001 points
  D::TXV(1, 1) = -7.0f;
  // The capacity check has to come before the grid is written. The marker in the first abscissa
  // would be overwritten if the points were stored first and counted afterwards.
  EXPECT_EQ(job.all_steps(), 1);
  EXPECT_EQ(D::TXV(1, 1), -7.0f);
  EXPECT_EQ(job.screen(), (std::vector<std::string>{" =>  Too many data points NPTS>MaxPOINT!", " =>  Too many data points"}));
  const std::vector<std::string> out = job.listing();
  // Checked before the lines are addressed from the end: with fewer than two lines, size() - 2
  // would wrap round to a huge index.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], " => Program can handle only 1000 points");
  EXPECT_EQ(out[out.size() - 1], "      2001 points were input");
}

// ------------------------------------------------------------------------------------------------ backgrounds

TEST(Setup_Patterns, PolynomialBackgroundAgainstItsFormula) {
  struct Case {
    const char* what;
    int nba, sign;
    float bkpos;
    std::vector<double> b;  // B1..B12
  };
  // The last two cases share their coefficients and origin but choose different background kinds,
  // and both must follow the one reference formula. The third sets the inverse terms through slots
  // 23 to 25.
  const Case cases[] = {
      {"constant and slope", 0, 1, 80.0f, {100, -10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"six terms", 0, 1, 40.0f, {250.5, 12.25, -30.0, 4.0, 7.5, -2.0, 0, 0, 0, 0, 0, 0}},
      {"all twelve slots", 0, 1, 60.0f, {50, 3, -2, 1.5, -0.5, 0.25, 2, -1, 0.5, 300, -2000, 9000}},
      {"12-term kind", 3, -1, 60.0f, {50, 3, -2, 1.5, -0.5, 0.25, 2, -1, 0.5, 300, -2000, 9000}},
  };
  for (const Case& c : cases) {
    Job job("setup_poly");
    RD::Pattern_Record& p = calculated_pattern(5.0f, 0.5f, 150.0f);
    p.Nba = c.nba;
    p.Nba_Sign = c.sign;
    p.Bkpos = c.bkpos;
    for (int k = 1; k <= 12; ++k) p.Glb(13 + k) = static_cast<float>(c.b[static_cast<size_t>(k - 1)]);
    ASSERT_FALSE(job.all_steps().has_value()) << c.what;
    ASSERT_EQ(p.NPTS, 291);
    // The sample takes both ends and some points between. Point 1 at 5 degrees is where the
    // inverse terms weigh most, and point 291 at 150 degrees is where the high powers do.
    for (int i : {1, 2, 70, 151, 200, 291}) {
      const double x = D::TXV(i, 1);
      EXPECT_TRUE(near_rel(D::BK(i, 1), polynomial(c.b, c.bkpos, x), 2.0e-5)) << c.what << ", point " << i;
    }
  }
}

TEST(Setup_Patterns, PolynomialAtZeroUsesOnlyTheTermsGiven) {
  // A scan that starts at 0 with no inverse terms, and an origin at 0 with a constant only, are finite.
  {
    Job job("setup_poly_zero");
    RD::Pattern_Record& p = calculated_pattern(0.0f, 0.5f, 10.0f);
    p.Glb(14) = 20.0f;
    p.Glb(15) = 4.0f;
    p.Bkpos = 5.0f;
    ASSERT_FALSE(job.all_steps().has_value());
    // With the origin at 5, the point at 0 has t = -1 and gives 20 - 4 = 16. Point 21 lies at 10
    // degrees, where t = 1 gives 24.
    EXPECT_FLOAT_EQ(D::BK(1, 1), 16.0f);
    EXPECT_FLOAT_EQ(D::BK(21, 1), 24.0f);
  }
  {
    Job job("setup_poly_origin");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    p.Glb(14) = 20.0f;
    // With an origin of 0 the variable x / Bkpos - 1 cannot be formed. The constant does not need
    // it, so the background is still 20 at each point.
    p.Bkpos = 0.0f;
    ASSERT_FALSE(job.all_steps().has_value());
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(D::BK(i, 1), 20.0f) << i;
  }
  // Used terms that cannot be evaluated stop the run instead of leaving values that are not numbers.
  struct Case {
    const char* what;
    float thmin, bkpos;
    int slot;
  };
  // Slot 15 is the slope, which needs a non-zero origin. Slot 24 is the coefficient of 1/x
  // squared, which has no value at the first point of a scan from 0.
  const Case cases[] = {{"slope with origin 0", 10.0f, 0.0f, 15}, {"inverse term at 2theta 0", 0.0f, 40.0f, 24}};
  for (const Case& c : cases) {
    Job job("setup_poly_bad");
    RD::Pattern_Record& p = calculated_pattern(c.thmin, 1.0f, 20.0f);
    p.Bkpos = c.bkpos;
    p.Glb(c.slot) = 1.0f;
    EXPECT_EQ(job.all_steps(), 1) << c.what;
    const std::vector<std::string> s = job.screen();
    ASSERT_EQ(s.size(), 1u) << c.what;
    // rfind with position 0 tests the start of the line, so the rest of the message may change
    // without failing the test.
    EXPECT_EQ(s[0].rfind(" =>  Background polynomial", 0), 0u) << s[0];
  }
}

TEST(Setup_Patterns, ChebychevAndCosineBackgrounds) {
  const std::vector<double> b = {120.0, 15.0, -8.0, 3.0, 0.5, -0.25};
  struct Case {
    const char* what;
    int nba, uni;
  };
  // On a bank the cosine series takes its abscissa times 180/Thmax.
  for (const Case& c : {Case{"Chebychev", 5, 0}, Case{"cosine series", 4, 0}, Case{"cosine series on a bank", 4, 1}}) {
    Job job("setup_series");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 0.5f, 110.0f);
    // On the bank, x = 110 is scaled by 180/110 to 180 degrees, so the series spans up to half a
    // turn at Thmax whatever the units of x.
    p.Uni = c.uni;
    p.Nba = c.nba;
    p.Nba_Sign = -1;
    for (size_t k = 0; k < b.size(); ++k) p.Glb(14 + static_cast<int>(k)) = static_cast<float>(b[k]);
    ASSERT_FALSE(job.all_steps().has_value()) << c.what;
    for (int i : {1, 37, 101, 150, 201}) {
      const double x = D::TXV(i, 1);
      double want = b[0];
      // The range 10 to 110 is mapped to -1 to 1 about its middle, 60, and cos(k t) is then the
      // Chebychev polynomial of order k. At 110 degrees t is 0 and all cosines are 1, so the sum
      // is 130.25. The clamp keeps rounding at the ends from giving acos an argument beyond 1.
      const double t = std::acos(std::clamp(2.0 * (x - 60.0) / 100.0, -1.0, 1.0));
      for (size_t k = 1; k < b.size(); ++k)
        want += b[k] * (c.nba == 5 ? std::cos(static_cast<double>(k) * t)
                                   : std::cos(static_cast<double>(k) * x * (c.uni == 1 ? 180.0 / 110.0 : 1.0) *
                                              M_PI / 180.0));
      EXPECT_TRUE(near_rel(D::BK(i, 1), want, 2.0e-5)) << c.what << ", point " << i;
    }
  }
}

// The Fourier filter of 1000 points with a window of 10 takes a power of 2 of 2048: it passes with 2048 points in
// the arrays and stops with the four lines below that; a window below one point is refused.
TEST(Setup_Patterns, FourierFilterSizeAndWindow) {
  struct Case {
    int max_point;
    float window;
    std::optional<int> stop;
    std::vector<std::string> screen;
  };
  // The size needed is the power of 2 that holds 2 * (1000 + 10) = 2020 points, which is 2048. An
  // array of exactly 2048 passes and one of 2047 does not, which pins the limit to the point.
  const Case cases[] = {
      {2048, 10.0f, std::nullopt, {}},
      {2047, 10.0f, 1,
       {" =>  Too many data points for Fourier filtering, NPTS=    1000",
        " =>                                           FWINDOW=         10.0000",
        " =>  Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)=    2048", " =>  M(2^k) should be less than    2047",
        " =>  You should diminish your maximum 2Theta/TOF/En !"}},
      {2048, 0.5f, 1, {" =>  Window for Fourier filtering below one point: give a window of 1 or more"}},
  };
  for (const Case& c : cases) {
    Job job("setup_fourier_size", c.max_point);
    RD::Pattern_Record& p = calculated_pattern(10.0f, 0.1f, 109.9f);
    p.Nba = 2;
    p.Nba_Sign = -1;
    p.Fourier_Window = c.window;
    // The size and the window are checked along with the points, so a refused filter stops before
    // the background step is reached.
    EXPECT_EQ(job.run([] { SU::Pattern_Parameters_And_Data(1); }), c.stop) << c.max_point << " " << c.window;
    // The count is set in each case, also when the run stops, because the size check depends on
    // it.
    EXPECT_EQ(p.NPTS, 1000);
    EXPECT_EQ(job.screen(), c.screen) << c.max_point << " " << c.window;
  }
}

// A Chebychev series over a range of no width has no scale to live on: the run stops.
TEST(Setup_Patterns, ChebychevBackgroundOverNoRangeStopsTheRun) {
  Job job("setup_chebychev_no_range");
  RD::Pattern_Record& p = calculated_pattern(10.0f, 0.5f, 110.0f);
  p.Nba = 5;
  p.Nba_Sign = -1;
  ASSERT_FALSE(job.run([] { SU::Pattern_Parameters_And_Data(1); }).has_value());
  // The range is closed after the points have been made with a good one, so the second step passes
  // and the third meets the width of 0 that it must refuse. Setting it earlier would leave no
  // points at all.
  p.Thmax = p.Thmin;
  EXPECT_EQ(job.run([] { SU::Initial_Background(1); }), 1);
  const std::vector<std::string> s = job.screen();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.back(), " =>  Chebychev background over a range of no width: Thmax must differ from Thmin");
}

// The Debye-like terms join the polynomial at every point; a term of distance 0 adds its amplitude.
TEST(Setup_Patterns, DebyeLikeTermsJoinThePolynomial) {
  Job job("setup_debye");
  RD::Pattern_Record& p = calculated_pattern(10.0f, 0.5f, 110.0f);
  p.Nba = 1;
  p.Nba_Sign = -1;
  p.Bkpos = 60.0f;
  p.Lambda1 = 1.54f;
  p.Glb(14) = 100.0f;
  p.Glb(15) = -10.0f;
  const double c[6] = {40.0, -25.0, 7.0, 0, 0, 0}, r[6] = {2.8, 3.9, 0.0, 1.0, 1.0, 1.0};
  for (int k = 0; k < 6; ++k) {
    // Amplitudes fill slots 26 to 31 and distances slots 32 to 37, so a term's distance lies six
    // slots after its amplitude. The last three terms have amplitude 0 and must add nothing,
    // although their distance is 1.
    p.Glb(26 + k) = static_cast<float>(c[k]);
    p.Glb(32 + k) = static_cast<float>(r[k]);
  }
  ASSERT_FALSE(job.all_steps().has_value());
  for (int i : {1, 37, 101, 150, 201}) {
    const double x = D::TXV(i, 1);
    // x is 2theta in degrees, so the angle needed is half of it: x * pi / 360 is theta in radians.
    const double q = 4.0 * M_PI * std::sin(x * M_PI / 360.0) / 1.54;
    double want = 100.0 - 10.0 * (x / 60.0 - 1.0);
    // sin(z) / z tends to 1 as z goes to 0, so the term with distance 0 adds its full amplitude of
    // 7. The test for 0 keeps the reference from dividing 0 by 0.
    for (int k = 0; k < 6; ++k) want += q * r[k] != 0.0 ? c[k] * std::sin(q * r[k]) / (q * r[k]) : c[k];
    EXPECT_TRUE(near_rel(D::BK(i, 1), want, 2.0e-5)) << "point " << i;
  }
}

TEST(Setup_Patterns, LinearInterpolationBetweenBackgroundPoints) {
  Job job("setup_linear");
  RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 40.0f);  // 31 points
  p.Nba = 3;
  p.Nba_Sign = 1;
  const float pos[] = {15.0f, 25.0f, 30.0f};
  const float h[] = {100.0f, 200.0f, 150.0f};
  for (int j = 1; j <= 3; ++j) {
    p.Back_Pos(j) = pos[j - 1];
    p.Glb(13 + j) = h[j - 1];
  }
  ASSERT_FALSE(job.all_steps().has_value());
  struct Case {
    float x;
    float want;
  };
  // Between nodes the height is linear: 20 lies halfway from 15 to 25 and gives 150, and 27 gives
  // 200 - 50 * 2 / 5 = 180. Outside the nodes the nearest height is held, 100 below 15 and 150
  // above 30.
  const Case cases[] = {
      {10.0f, 100.0f}, {15.0f, 100.0f}, {20.0f, 150.0f}, {25.0f, 200.0f}, {27.0f, 180.0f},
      {30.0f, 150.0f}, {35.0f, 150.0f}, {40.0f, 150.0f},  // last point, at the upper limit: the last height
  };
  for (const Case& c : cases) {
    // With a start of 10 and a step of 1, 2theta 27 is point 18.
    const int i = static_cast<int>(c.x - 10.0f) + 1;
    EXPECT_FLOAT_EQ(D::BK(i, 1), c.want) << "2theta " << c.x;
  }
  // The number of nodes must come back as given, since the record is used again after the initial
  // background.
  EXPECT_EQ(p.Nba, 3);
  EXPECT_EQ(p.Glb(16), 150.0f);  // the extra node is not kept
}

TEST(Setup_Patterns, LinearInterpolationWithAFirstPointBeyondTheRange) {
  Job job("setup_linear_far");
  RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);  // 11 points
  p.Nba = 2;
  p.Nba_Sign = 1;
  // Both nodes lie far above the last point at 20, so the whole pattern falls before the first
  // node and takes its height, 42. The second height, 43, must not show up anywhere.
  p.Back_Pos(1) = 500.0f;
  p.Back_Pos(2) = 600.0f;
  p.Glb(14) = 42.0f;
  p.Glb(15) = 43.0f;
  D::BK(12, 1) = -1.0f;  // the row after the pattern's points stays untouched
  ASSERT_FALSE(job.all_steps().has_value());
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(D::BK(i, 1), 42.0f) << i;
  EXPECT_EQ(D::BK(12, 1), -1.0f);
}

TEST(Setup_Patterns, SplineThroughBackgroundPoints) {
  // A natural spline through points on a line is that line; at its nodes it takes the heights given.
  struct Case {
    const char* what;
    std::vector<float> h;
  };
  const std::vector<float> pos = {12.0f, 20.0f, 33.0f, 41.0f, 52.0f, 60.0f};
  // The first set of heights is 100 + 0.5x at the nodes, for example 106 at 12 and 126 at 52. The
  // second bends up and down, so a plain straight line cannot pass it.
  const Case cases[] = {
      {"points on a line", {106.0f, 110.0f, 116.5f, 120.5f, 126.0f, 130.0f}},
      {"curved", {100.0f, 180.0f, 90.0f, 140.0f, 60.0f, 75.0f}},
  };
  for (const Case& c : cases) {
    Job job("setup_spline");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 60.0f);  // 51 points, the last node at the end
    p.Nba = 6;
    p.Nba_Sign = -1;
    for (int j = 1; j <= 6; ++j) {
      p.Back_Pos(j) = pos[static_cast<size_t>(j - 1)];
      p.Glb(13 + j) = c.h[static_cast<size_t>(j - 1)];
    }
    ASSERT_FALSE(job.all_steps().has_value()) << c.what;
    EXPECT_EQ(D::BK(1, 1), c.h[0]) << c.what;  // before the first point: its height
    EXPECT_EQ(D::BK(2, 1), c.h[0]) << c.what;
    for (int j = 1; j <= 6; ++j) {
      // The node positions are whole degrees on a grid of step 1 from 10, so each falls exactly on
      // a point: 33 is point 24.
      const int i = static_cast<int>(pos[static_cast<size_t>(j - 1)] - 10.0f) + 1;
      EXPECT_NEAR(D::BK(i, 1), c.h[static_cast<size_t>(j - 1)], 1.0e-3f) << c.what << ", node " << j;
    }
    // The conversion to std::string compares the text; two char pointers would be compared by
    // address.
    if (c.what == std::string("points on a line")) {
      // The line is checked from point 3, at 12 degrees, the first node. Before it the height is
      // held at 106, where the line would give 105 at 10 degrees.
      for (int i = 3; i <= 51; ++i)
        EXPECT_NEAR(D::BK(i, 1), 100.0f + 0.5f * D::TXV(i, 1), 1.0e-3f) << "point " << i;
    }
  }
}

TEST(Setup_Patterns, BackgroundReadFromTheBacFile) {
  std::ostringstream values;
  values << "background of job\n";
  // The eleven values are 102 to 122, with a line break after each fourth, so the list runs over
  // three lines. The reader has to gather values across lines until each point has one.
  for (int i = 1; i <= 11; ++i) values << " " << 100 + 2 * i << (i % 4 == 0 ? "\n" : "");
  values << "\n";
  struct Case {
    const char* what;
    std::string content;
    std::vector<float> want;  // points 1..11; empty: the run stops with the line
    std::string stop_line;
  };
  const Case cases[] = {
      {"one list", values.str(), {102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122}, ""},
      {"too few values", "t\n 1 2 3\n", {}, " =>  End of file *.BAC"},
      {"title only", "t\n", {}, " =>  End of file *.BAC"},
      {"empty file", "", {}, " =>  End of file *.BAC"},
      {"a value that is not a number", "t\n 1 2 x 4\n", {},
       " => Background file job.bac, line 2: the background \"x\" is not a number"},
  };
  for (const Case& c : cases) {
    Job job("setup_bac");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    p.Nba = 1;
    p.Nba_Sign = 1;
    write_file("job.bac", c.content);
    const std::optional<int> stop = job.all_steps();
    if (c.want.empty()) {
      EXPECT_EQ(stop, 1) << c.what;
      EXPECT_EQ(job.screen(), std::vector<std::string>{c.stop_line}) << c.what;
      continue;
    }
    ASSERT_FALSE(stop.has_value()) << c.what;
    // The file's unit must be closed after a good read, or it would still be taken when the next
    // background file is opened.
    EXPECT_FALSE(vx::rt::is_open(12)) << c.what;
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(D::BK(i, 1), c.want[static_cast<size_t>(i - 1)]) << c.what << " " << i;
  }
}

TEST(Setup_Patterns, BackgroundFileOfUnequallySpacedPoints) {
  Job job("setup_bac_lines");
  RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 15.0f);  // 6 points
  p.Nba = 1;
  p.Nba_Sign = 1;
  ASSERT_FALSE(job.run([] { SU::Pattern_Parameters_And_Data(1); }).has_value());
  // The points are made with an equal step first, and the flag is then cleared by hand. This makes
  // the background step read the form with one abscissa and one value per line.
  p.Step_Constant = 0;
  for (int i = 1; i <= 6; ++i) D::BK(i, 1) = -1.0f;
  // The abscissae 10, 11.5 and 13 do not match the grid 10, 11, 12, yet the values land in points
  // 1, 2 and 3. They are stored in the order of the lines and not interpolated. Lines that begin
  // with "!" are passed over, also after blanks.
  write_file("job.bac", "title\n   ! a comment after blanks\n10.0 50\n11.5 51\n!another\n  13 52\n");
  ASSERT_FALSE(job.run([] { SU::Initial_Background(1); }).has_value());
  const float want[] = {50, 51, 52, -1, -1, -1};  // points after the last line keep their background
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(D::BK(i, 1), want[i - 1]) << i;
  EXPECT_TRUE(job.screen().empty());
}

TEST(Setup_Patterns, MissingBackgroundFileStopsTheRun) {
  Job job("setup_bac_missing");
  RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
  p.Nba = 1;
  p.Nba_Sign = 1;
  EXPECT_EQ(job.all_steps(), 1);
  const std::vector<std::string> s = job.screen();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].rfind(" => Error opening a BAC-file: job.bac", 0), 0u) << s[0];
}

// ------------------------------------------------------------------------------------------------ correction file

TEST(Setup_Patterns, CorrectionTableReadFromTheCorFile) {
  // With 160 records the file exceeds the 150 entries of the table. Reading must end at 150
  // without stopping the run.
  std::ostringstream long_file;
  long_file << "title\n";
  for (int i = 1; i <= 160; ++i) long_file << i << " " << 1.0 + 0.01 * i << "\n";
  struct Case {
    const char* what;
    std::string content;
    int n;
    std::vector<std::pair<float, float>> first;
  };
  // A record is a pair of numbers wherever the line breaks fall, and a comma may stand between
  // them. A file without records, or without any line, gives a table of 0 entries and no error.
  const Case cases[] = {
      {"three entries", "correction of job\n 10.0 1.10\n 50.0, 1.0\n 90.0 0.95\n", 3,
       {{10.0f, 1.1f}, {50.0f, 1.0f}, {90.0f, 0.95f}}},
      {"a record may span lines", "t\n 10.0\n 1.10\n 20.0 1.2\n", 2, {{10.0f, 1.1f}, {20.0f, 1.2f}}},
      {"title only", "title\n", 0, {}},
      {"empty file", "", 0, {}},
      {"more than the table holds", long_file.str(), 150, {{1.0f, 1.01f}, {2.0f, 1.02f}}},
  };
  for (const Case& c : cases) {
    Job job("setup_cor");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    p.Cor = 1;
    write_file("job.cor", c.content);
    // A count left from earlier must be replaced. The cases that expect 0 entries would otherwise
    // keep 99.
    RD::Intensity_Correction_Table(1).N = 99;
    ASSERT_FALSE(job.run([] { SU::Pattern_Conditions(1); }).has_value()) << c.what;
    const RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(1);
    EXPECT_EQ(t.N, c.n) << c.what;
    for (size_t k = 0; k < c.first.size(); ++k) {
      EXPECT_FLOAT_EQ(t.X(static_cast<int>(k) + 1), c.first[k].first) << c.what << " " << k;
      EXPECT_FLOAT_EQ(t.Y(static_cast<int>(k) + 1), c.first[k].second) << c.what << " " << k;
    }
    EXPECT_FALSE(vx::rt::is_open(25)) << c.what;
  }
}

// A table with a hole, or a value no number is, would correct the reflections after it with the wrong entries:
// the set-up stops at the line that holds it, in either form of the file.
TEST(Setup_Patterns, UnreadableCorrectionRecordStopsTheSetUp) {
  struct Case {
    int cor;
    std::string content;
    std::string screen;
  };
  const std::string at = " => Correction file job.cor, line ";
  const Case cases[] = {
      {1, "t\n 10.0 1.1\n abc def\n 30.0 1.3\n", at + "3: the value \"abc\" is not a number"},
      {1, "t\n 10.0 1.1\n 20.0 nan\n 30.0 1.3\n", at + "3: the value nan is not a finite number"},
      {1, "t\n 10.0\n inf\n", at + "3: the value inf is not a finite number"},
      {1, "t\n 10.0 1.1\n -1e39 1.2\n", at + "3: the value -inf is not a finite number"},
      {2, "t\n 1 1 3\n 1.0 nan 0.5\n", at + "3: the term nan is not a finite number"},
      {2, "t\n 2 1 2\n 1.0 0.1\n 2.0 x\n", at + "4: the term \"x\" is not a number"},
      {2, "t\n 1 1\n 3\n 1.0 2.0\n 1e30\n", at + "5: the term 1e+30 is beyond the range of the fit"},
      {2, "t\n 1 1 3\n 1.0 2.0\n", " => The terms do not read in the correction file job.cor"},
  };
  for (const Case& c : cases) {
    Job job("setup_cor_bad");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    p.Cor = c.cor;
    write_file("job.cor", c.content);
    EXPECT_EQ(job.run([] { SU::Pattern_Conditions(1); }), 1) << c.content;
    // The whole screen must be this one line, so the stop comes at the first bad value and adds no
    // second message.
    EXPECT_EQ(job.screen(), std::vector<std::string>{c.screen}) << c.content;
  }
}

TEST(Setup_Patterns, MissingCorrectionFileStopsTheRun) {
  Job job("setup_cor_missing");
  calculated_pattern(10.0f, 1.0f, 20.0f).Cor = 1;
  EXPECT_EQ(job.run([] { SU::Pattern_Conditions(1); }), 1);
  const std::vector<std::string> s = job.screen();
  ASSERT_EQ(s.size(), 1u);
  // Just the start is compared, so the file name and any reason after it are left open.
  EXPECT_EQ(s[0].rfind(" => Error opening file: ", 0), 0u) << s[0];
}

// The numerical profile's table is read with the pattern's conditions: without its file the set-up stops there,
// with the opener's message.
TEST(Setup_Patterns, NumericalProfileStopsWithoutItsFile) {
  Job job("setup_numerical_profile");
  calculated_pattern(10.0f, 1.0f, 20.0f).Npr = 8;
  EXPECT_EQ(job.run([] { SU::Pattern_Conditions(1); }), 1);
  const std::vector<std::string> s = job.screen();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].rfind(" => Error opening file: ", 0), 0u) << s[0];
  // The message must also name the table's file, which shows that the stop came from the profile
  // and not from another file the step opens.
  EXPECT_NE(s[0].find("global.shp"), std::string::npos) << s[0];
}

// ------------------------------------------------------------------------------------------------ gates

TEST(Setup_Patterns, PathsNotInThisBuildAreRefused) {
  struct Case {
    const char* what;
    std::function<void(RD::Pattern_Record&)> set;
    std::string line;
  };
  const Case cases[] = {
      {"least-squares variant", [](RD::Pattern_Record&) { RD::Run.Cry = 5; }, "Cry 5 (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)"},
  };
  for (const Case& c : cases) {
    Job job("setup_gates");
    RD::Pattern_Record& p = calculated_pattern(10.0f, 1.0f, 20.0f);
    // A marker in the background array: a refused run must stop before it writes there, or the
    // array could be taken for a calculated background.
    D::BK(1, 1) = -7.0f;
    // The case's change comes after the ordinary pattern is set up, so it is the one thing that
    // differs from a run that passes.
    c.set(p);
    EXPECT_EQ(job.all_steps(), 1) << c.what;
    EXPECT_EQ(job.screen(), std::vector<std::string>{Not_Available + c.line}) << c.what;
    EXPECT_EQ(D::BK(1, 1), -7.0f) << c.what;  // no background that looks like a result
  }
}

// The corrections of the observed data run where they were refused: Iwg 3 reads the variance-correction file
// (here none, which leaves the variances), Cor 2 with a type-2 function divides the observed data.
TEST(Setup_Patterns, VarianceAndIntensityCorrectionsRun) {
  {
    // The inner block ends this job before the next one starts. The destructor releases the shared
    // arrays, so two jobs alive at once would take them from each other.
    Job job("setup_iwg3");
    job.read_control_file("nacl_n");
    RD::Pattern(1).Iwg = 3;
    ASSERT_FALSE(job.run([] { SU::Pattern_Parameters_And_Data(1); }).has_value());
    const std::vector<std::string> out = job.listing();
    // A missing variance file leaves a warning in the listing and the step goes on, unlike the
    // background and correction files, whose absence stops the run.
    EXPECT_NE(std::find(out.begin(), out.end(), " => WARNING: File corr_var.wgt, for correcting variances, not found!"),
              out.end());
  }
  Job job("setup_cor2");
  job.read_control_file("nacl_n");
  // The table is filled by hand because the conditions step, which would read it from a file, is
  // not run here.
  RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(1);
  t.Type = 2;
  t.Kind = 1;
  t.N = 1;
  t.X(1) = 2.0f;
  RD::Pattern(1).Cor = 2;
  ASSERT_FALSE(job.run([] { SU::Pattern_Parameters_And_Data(1); }).has_value());
  // The function has the single term 2, so the first count, 108.75, is divided by 2 and becomes
  // 54.375.
  EXPECT_FLOAT_EQ(D::Y(1, 1), 108.75f / 2.0f);
}
