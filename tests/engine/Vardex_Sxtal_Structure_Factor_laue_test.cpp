// The Laue member of the structure-factor dispatch, against the monochromatic member on the anglesite job.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cycle_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

namespace {

namespace SF = Vardex_Sxtal_Structure_Factor;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;

// The anglesite job with its atom codes numbered from 2 on, as the single-crystal set-up takes it.
std::string anglesite_job() {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "anglesite_sx.pcr");
  const std::pair<const char*, const char*> codes[] = {
      {"   33    !Number", "   17    !Number"},
      {"141.00     0.00   151.00   161.00", " 21.00     0.00    31.00    41.00"},
      {"201.00     0.00   211.00   221.00", " 51.00     0.00    61.00    71.00"},
      {"231.00     0.00   241.00   251.00", " 81.00     0.00    91.00   101.00"},
      {"261.00     0.00   271.00   281.00", "111.00     0.00   121.00   131.00"},
      {"291.00   301.00   311.00   321.00", "141.00   151.00   161.00   171.00"}};
  for (const auto& [from, to] : codes) text = engine_test::replaced(text, from, to);
  return text;
}

TEST(Laue_Structure_Factor, DispatchByPhaseKind) {
  engine_test::Scratch_Folder folder("laue_strf");
  engine_test::set_up_job_text(anglesite_job(), "sx", "sxtal/anglesite_mo.int");
  const vx::rt::V3<int> h{1, 1, 1};
  const vx::rt::V3<float> hr{1.0f, 1.0f, 1.0f};
  const float s = ORVL_Reflection_Utilities::Sin_Theta_Over_Lambda(h, Vardex_Run_Data::Phase(1).Cell);
  const int r = 1;
  const auto laue = [&](float start) {
    float f2 = start;
    SF::Laue_Structure_Factor(1, r, 1, 1, 1, 1, hr, s * s, f2, 0, 0);
    return f2;
  };
  // Nuclear phases: the value of the monochromatic member.
  const float nuclear = SF::Sxtal_Structure_Factor(1, r, 1, 1, 1, 1, hr, s * s, 0, false, 0);
  ASSERT_GT(nuclear, 0.0f);
  EXPECT_EQ(laue(-7.0f), nuclear);
  // A Jbt 10 main reflection has its nuclear part even when its code would drop it from a monochromatic set.
  RD::Phase(1).Jbt = 10;
  D::ICOD(r, 1) = 0;
  EXPECT_EQ(SF::Sxtal_Structure_Factor(1, r, 1, 1, 1, 1, hr, s * s, 0, false, 0), 0.0f);
  EXPECT_EQ(laue(-7.0f), nuclear);
  // Kinds without a Laue kernel leave the caller's value.
  for (int jbt : {15, -15, 2, 3}) {
    RD::Phase(1).Jbt = jbt;
    EXPECT_EQ(laue(-7.0f), -7.0f) << jbt;
    EXPECT_FALSE(SF::Laue_Kind_Available(jbt)) << jbt;
  }
  for (int jbt : {0, 4, 6, -6, 5, -5, 1, -1, 10, -10}) EXPECT_TRUE(SF::Laue_Kind_Available(jbt)) << jbt;
  RD::Phase(1).Jbt = 0;
  engine_test::close_job();
}

}  // namespace
