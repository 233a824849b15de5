// The numerical-profile file: the generated pseudo-Voigt table read and used by profile 8, the fallback name,
// and the files that stop the run.
#include "profile/Vardex_Peak_Shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "test_access.hpp"

namespace PK = Vardex_Peak_Shapes;
namespace FE = Vardex_Front_End;

namespace {

using engine_test::dbl;

// Gives each test its own scratch folder and clears the peak-shape and error state before and
// after it, because both are global and a table read by one test would otherwise still count as
// read in the next.
class NumericalProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<engine_test::Scratch_Folder>("shp_file");
    PK::Reset_Peak_Shapes_Variables();
    // The job code makes job.shp the first file name tried and the one quoted in the error lines.
    FE::Set_Job_Code("job");
    FE::Init_Engine_Error();
  }
  void TearDown() override {
    PK::Reset_Peak_Shapes_Variables();
    FE::Init_Engine_Error();
    folder_.reset();
  }
  std::unique_ptr<engine_test::Scratch_Folder> folder_;
};

std::string generated() { return engine_test::read_text(engine_test::Data_Dir + "profile/pv_eta05.shp"); }

}  // namespace

TEST_F(NumericalProfileFile, GeneratedTableGivesThePseudoVoigtWithinItsInterpolation) {
  engine_test::write_file("job.shp", generated());
  PK::Read_Numerical_Profile_File();
  const PK::Numerical_Profile_Type& np = PK::Numerical_Profile;
  ASSERT_TRUE(np.Read);
  EXPECT_EQ(np.NP, 150);
  EXPECT_EQ(np.NB, 3);
  EXPECT_FLOAT_EQ(np.T(1), 20.0f);
  EXPECT_FLOAT_EQ(np.T(3), 120.0f);
  EXPECT_FLOAT_EQ(np.t(1), -6.0f);
  EXPECT_FLOAT_EQ(np.t(150), 6.0f);
  // Linear interpolation on steps of 12/149 in t: below s^2/8 times the largest curvature of the shape (about 9).
  const double bound = (12.0 / 149) * (12.0 / 149) / 8.0 * 9.0;
  // Profile_Value takes the width and the signed offset from this record, not from its arguments,
  // so both are set before each call.
  PK::Profile_Current_Type& pc = Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current;
  // The positions lie at the first abscissa (20), between abscissas (45) and past the last one
  // (120). The same eta 0.5 is expected at each, so mixing or holding shapes must not change the
  // value.
  for (float position : {20.0f, 45.0f, 130.0f})
    for (float t : {-3.1f, -0.5f, 0.0f, 0.26f, 1.9f, 5.5f}) {
      const float h = 0.15f;
      pc.Fwhm = h;
      pc.Delta = t * h;
      const float v = PK::Profile_Value(1, 8, t * t, position);
      // Multiplying by h brings the value back to unit width; the bound comes to about 0.0073.
      EXPECT_NEAR(dbl(v) * dbl(h), dbl(PK::Pseudo_Voigt_Value(0.5f, t * t)), bound) << position << " " << t;
    }
  // Read once per job: the tables stay when the file has gone.
  std::filesystem::remove("job.shp");
  // With neither job.shp nor global.shp present, a second real read would stop the run.
  PK::Read_Numerical_Profile_File();
  EXPECT_EQ(PK::Numerical_Profile.NP, 150);
  PK::Forget_Numerical_Profile();
  EXPECT_FALSE(PK::Numerical_Profile.Read);
}

TEST_F(NumericalProfileFile, GlobalFileWhenTheJobHasNone) {
  engine_test::write_file("global.shp", generated());
  PK::Read_Numerical_Profile_File();
  EXPECT_EQ(PK::Numerical_Profile.NB, 3);
}

TEST_F(NumericalProfileFile, FilesThatStopTheRun) {
  std::ostringstream many_points, many_shapes;
  many_points << "title\n151 1\n20\n";
  // All 151 rows are present, so the count, one above the 150 accepted earlier, is the only fault.
  for (int i = 0; i < 151; ++i) many_points << i << " 1 0\n";
  many_shapes << "title\n2 26\n";
  // No offset rows follow, so the count has to be refused before a missing row is noticed.
  for (int b = 1; b <= 26; ++b) many_shapes << b << ' ';
  struct Case {
    std::string name, text, line;
  };
  const std::string file = " => Error in the numerical profile file job.shp, line ";
  const std::vector<Case> cases{
      {"no file", "", " => Error opening file: global.shp Unit:24"},
      {"too many points", many_points.str(), " => Too many points in numerical profile!"},
      {"too many shapes", many_shapes.str(), " => Too many shapes in numerical profile! (at most 25)"},
      {"empty", "\n", file + "2: the file ends before the number of offsets"},
      {"short", "title\n3 1\n20\n-1 0 0\n0 1 0\n", file + "6: the file ends before an offset"},
      {"unreadable", "title\n2 1\n20\n-1 0 0\n0 x 0\n", file + "5: unreadable a profile value 'x'"},
      {"count not whole", "title\n2.5 1\n", file + "2: unreadable the number of offsets"},
      {"offsets out of order", "title\n2 1\n20\n1 0 0\n0 1 0\n", file + "5: the offsets are not increasing"},
      {"shapes out of order", "title\n2 2\n70 20\n", file + "3: the abscissas of the shapes are not increasing"},
      {"one offset", "title\n1 1\n", file + "2: at least 2 offsets and 1 shape are needed"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("job.shp");
    if (c.name != "no file") engine_test::write_file("job.shp", c.text);
    // A table still marked as read would make the next read return without opening the file.
    PK::Forget_Numerical_Profile();
    FE::Init_Engine_Error();
    const auto [line, status] = engine_test::stop_of([] { PK::Read_Numerical_Profile_File(); });
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(status, 1) << c.name;
    // A stop midway, as in "short" after two offsets, must not leave a partial table marked as
    // read.
    EXPECT_FALSE(PK::Numerical_Profile.Read) << c.name;
  }
}
