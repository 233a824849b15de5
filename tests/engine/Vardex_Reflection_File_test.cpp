// A phase's reflections read from a file (Irf 1) instead of generated: the NaCl job with the list of its own
// reflections (tools/engine_fixtures/make_nacl_pattern.py hkl) refines as the generated job does; a malformed line
// stops the run at its line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Cycle_Run;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::run_cycles;

class Reflection_File : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflection_file"};
};

// The NaCl control file with the phase's reflections taken from its file.
std::string from_file(std::string text) {
  const std::string generated = "   0   7   0   0   0\n";
  const size_t at = text.find(generated);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, generated.size(), "   1   7   0   0   0\n");
  return text;
}

struct Refined {
  std::vector<float> values;
  int reflections = 0;
};

Refined refine(const std::string& control, const std::string& code) {
  engine_test::set_up_job_text(control, code);
  Refined r;
  r.reflections = RD::Phase_Pattern(1, 1).N_Refl;
  const Cycle_Run c = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(c.status, -1) << (c.lines.empty() ? "" : c.lines.back());
  EXPECT_GE(engine_test::convergence_cycle(c.lines), 1);
  for (int j = 1; j <= 3; ++j) r.values.push_back(RD::Pattern(1).Glb(j == 1 ? 1 : 12 + j));
  for (int j : {1, 3, 4, 5, 15, 16}) r.values.push_back(RD::Phase_Pattern(1, 1).Val(j));
  r.values.push_back(RD::Atoms(1).Val(4));
  r.values.push_back(RD::Atoms(2).Val(4));
  r.values.push_back(RD::Phase(1).Cell.Lengths(1));
  return r;
}

TEST_F(Reflection_File, OwnReflectionsRefineAsTheGeneratedList) {
  const std::string control = read_text(Data_Dir + "nacl_n.pcr");
  const Refined generated = refine(control, "nacl_gen");
  engine_test::write_file("nacl_file1.hkl", read_text(Data_Dir + "nacl_n.hkl"));
  const Refined read = refine(from_file(control), "nacl_file");
  EXPECT_EQ(read.reflections, generated.reflections);
  ASSERT_EQ(read.values.size(), generated.values.size());
  for (size_t j = 0; j < read.values.size(); ++j)
    EXPECT_NEAR(read.values[j], generated.values[j], 1e-5f * std::max(1.0f, std::fabs(generated.values[j]))) << j;
  // The listing reports the count.
  const std::string out = read_text("nacl_file.out");
  EXPECT_NE(out.find(" => The Number of Reflections read for phase     1 and pattern#   1 is: "), std::string::npos);
}

// The stop status of the set-up of a job (-1 when it returns) and its last screen line.
std::pair<int, std::string> set_up_stop(const std::string& code) {
  const int status = engine_test::stop_of([&] { engine_test::read_and_set_up_job(code); }).second;
  const std::vector<std::string> lines = engine_test::file_lines("setup.txt");
  return {status, lines.empty() ? std::string() : lines.back()};
}

TEST_F(Reflection_File, BadLinesStopOrAreSkipped) {
  const std::string control = from_file(read_text(Data_Dir + "nacl_n.pcr"));
  const std::string good = read_text(Data_Dir + "nacl_n.hkl");
  // A line that is no reflection stops at its line, the file named.
  {
    engine_test::write_job_files(control, "bad");
    engine_test::write_file("bad1.hkl", good + "   2   2   x   12\n");
    const auto [status, line] = set_up_stop("bad");
    engine_test::close_job();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, " => Error in the reflection file bad1.hkl, line 25: unreadable reflection");
  }
  {
    engine_test::write_job_files(control, "short");
    engine_test::write_file("short1.hkl", good + "   2   2\n");
    const auto [status, line] = set_up_stop("short");
    engine_test::close_job();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, " => Error in the reflection file short1.hkl, line 25: expected 4 items, found 2");
  }
  // Indices the reflection code cannot hold are left out, and counted once.
  {
    engine_test::write_job_files(control, "wide");
    engine_test::write_file("wide1.hkl", good + " 200   0   0    6\n -130   2   0   12\n");
    const auto [status, line] = set_up_stop("wide");
    engine_test::close_job();
    EXPECT_EQ(status, -1) << line;
    const std::string out = read_text("wide.out");
    EXPECT_NE(out.find(" => Warning:      2 reflections of the file with indices outside -128..127 were skipped"),
              std::string::npos);
  }
  // A missing file: the opener's message.
  {
    engine_test::write_job_files(control, "none");
    const auto [status, line] = set_up_stop("none");
    engine_test::close_job();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line.rfind(" => Error opening a (hkl)-file: none1.hkl", 0), 0u) << line;
  }
}

}  // namespace
