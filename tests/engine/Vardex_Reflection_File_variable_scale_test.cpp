// Reflection files of variable-scale profile-matching phases (Jbt 3 and -3): fixed relative intensities, the
// cell of the file, and the stop without a file. A stop ends the job's test: it comes last.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Cycle_Run;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::run_cycles;

class Reflection_File : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflection_file_variable_scale"};
};

// The stop status of the set-up of a job (-1 when it returns) and its last screen line.
std::pair<int, std::string> set_up_stop(const std::string& code) {
  const int status = engine_test::stop_of([&] { engine_test::read_and_set_up_job(code); }).second;
  const std::vector<std::string> lines = engine_test::file_lines("setup.txt");
  return {status, lines.empty() ? std::string() : lines.back()};
}

// A variable-scale phase (Jbt 3: integrated intensities; Jbt -3: |F|) with the intensities of the refined
// NaCl structure at the file's cell, read from its FILE_HKL file whose cell replaces the control file's far one:
// the cycles refine the scale, the profile, the cell and the background to the structure job's values and leave
// the relative intensities as read.
TEST_F(Reflection_File, VariableScalePhaseRefinesOnlyScaleAndProfile) {
  const std::string control = read_text(Data_Dir + "nacl_n.pcr");
  engine_test::set_up_job_text(control, "nacl_gen");
  // The file gives the intensities where its cell, the structure job's start, puts the reflections.
  std::vector<float> factor_at_start;
  for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) factor_at_start.push_back(D::REFS(j, 3, 1));
  const Cycle_Run c = run_cycles();
  ASSERT_EQ(c.status, -1) << (c.lines.empty() ? "" : c.lines.back());
  // The structure job's integrated intensities (scale apart) and F^2, reflection by reflection.
  struct Line {
    int h, k, l, mult;
    float intensity, f2;
  };
  std::vector<Line> list;
  for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    list.push_back({dc.h, dc.k, dc.l, D::MLT(j, 1),
                    D::FF(j, 1) * D::CORR(j, 1) * factor_at_start[static_cast<size_t>(j - 1)], D::FF(j, 1)});
  }
  std::vector<float> expected;
  for (int j : {1, 14, 15}) expected.push_back(RD::Pattern(1).Glb(j));
  for (int j : {1, 3, 4, 5, 16}) expected.push_back(RD::Phase_Pattern(1, 1).Val(j));
  expected.push_back(RD::Phase(1).Cell->Lengths(1));
  engine_test::close_job();
  ASSERT_FALSE(list.empty());

  for (const int jbt : {3, -3}) {
    SCOPED_TRACE(jbt);
    std::string hkl = "NaCl intensities of the refined structure\n   h   k   l mult  F    CELL: 5.635 5.635 5.635 90 90 90\n";
    for (const Line& r : list)
      hkl += vx::rt::sformat("(4i4,es16.8)", r.h, r.k, r.l, r.mult, jbt == 3 ? r.intensity : std::sqrt(r.f2)) + "\n";
    engine_test::write_file("nacl_jbt3.hkl", hkl);
    std::string text = read_text(Data_Dir + "nacl_n_jbt3.pcr");
    if (jbt == -3) {
      const std::string kind = "   0   0   0   3   0";
      ASSERT_NE(text.find(kind), std::string::npos);
      text.replace(text.find(kind), kind.size(), "   0   0   0  -3   0");
    }
    engine_test::set_up_job_text(text, "nacl_var");
    EXPECT_FLOAT_EQ(RD::Phase(1).Cell->Lengths(1), 5.635f);  // the file's cell
    ASSERT_EQ(RD::Phase_Pattern(1, 1).N_Refl, static_cast<int>(list.size()));
    std::vector<float> read;
    for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) read.push_back(D::FF(j, 1));
    const Cycle_Run v = run_cycles();
    ASSERT_EQ(v.status, -1) << (v.lines.empty() ? "" : v.lines.back());
    EXPECT_GE(engine_test::convergence_cycle(v.lines), 1);
    std::vector<float> got;
    for (int j : {1, 14, 15}) got.push_back(RD::Pattern(1).Glb(j));
    for (int j : {1, 3, 4, 5, 16}) got.push_back(RD::Phase_Pattern(1, 1).Val(j));
    got.push_back(RD::Phase(1).Cell->Lengths(1));
    for (size_t j = 0; j < got.size(); ++j)
      EXPECT_NEAR(got[j], expected[j], 1e-4f * std::max(1.0f, std::fabs(expected[j]))) << j;
    for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) EXPECT_EQ(D::FF(j, 1), read[static_cast<size_t>(j - 1)]) << j;
    engine_test::close_job();
    EXPECT_NE(read_text("nacl_var.out").find(" => Profile Matching (variable scale)"), std::string::npos);
  }
}

// A variable-scale phase needs its intensities from a reflection file: Irf other than 2 stops at the set-up.
TEST_F(Reflection_File, VariableScalePhaseWithoutItsFileStops) {
  std::string text = read_text(Data_Dir + "nacl_n_jbt3.pcr");
  const std::string irf = "   2   7   0   0   0\n";
  ASSERT_NE(text.find(irf), std::string::npos);
  text.replace(text.find(irf), irf.size(), "   0   7   0   0   0\n");
  engine_test::write_file("nacl_jbt3.hkl", "title\n   h   k   l mult  F\n   1   1   1    8   10.0\n");
  engine_test::write_job_files(text, "noirf");
  const auto [status, line] = set_up_stop("noirf");
  engine_test::close_job();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, " =>  Illegal JBT and IRF");
}

}  // namespace
