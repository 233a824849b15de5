// A phase's reflections read from a file (Irf 1) instead of generated: the NaCl job with the list of its own
// reflections (tools/engine_fixtures/make_nacl_pattern.py hkl) refines as the generated job does; a malformed line
// stops the run at its line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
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

// The refined values and the reflections the run ends with: the lists of a refined cell hold, until then, those its
// refinement may bring into the range.
struct Refined {
  std::vector<float> values;
  int reflections = 0;
};

Refined refine(const std::string& control, const std::string& code) {
  engine_test::set_up_job_text(control, code);
  Refined r;
  const Cycle_Run c = run_cycles();
  r.reflections = RD::Phase_Pattern(1, 1).N_Refl;
  engine_test::close_job();
  EXPECT_EQ(c.status, -1) << (c.lines.empty() ? "" : c.lines.back());
  EXPECT_GE(engine_test::convergence_cycle(c.lines), 1);
  for (int j = 1; j <= 3; ++j) r.values.push_back(RD::Pattern(1).Glb(j == 1 ? 1 : 12 + j));
  for (int j : {1, 3, 4, 5, 15, 16}) r.values.push_back(RD::Phase_Pattern(1, 1).Val(j));
  r.values.push_back(RD::Atoms(1).Val(4));
  r.values.push_back(RD::Atoms(2).Val(4));
  r.values.push_back(RD::Phase(1).Cell->Lengths(1));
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

// A scattering variable of no kind (Uni 5) has no window: the file is read and no reflection of it enters the list.
TEST_F(Reflection_File, AnyOtherScatteringVariableTakesNoReflection) {
  engine_test::write_file("nacl_other1.hkl", read_text(Data_Dir + "nacl_n.hkl"));
  const std::string flags = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string control = engine_test::replaced(from_file(read_text(Data_Dir + "nacl_n.pcr")), flags,
                                                    "   1   7   0   0   0   0   0   0   0   0   5   0   0   0\n");
  engine_test::set_up_job_text(control, "nacl_other");
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0);
  engine_test::close_job();
  const std::string out = read_text("nacl_other.out");
  EXPECT_NE(out.find(" => The Number of Reflections read for phase     1 and pattern#   1 is:   0"), std::string::npos);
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
  // An ATZ of the header that is no finite number, named at the header's line.
  {
    engine_test::write_job_files(control, "atz");
    engine_test::write_file("atz1.hkl", engine_test::replaced(good, "   h   k   l mult\n", "   h   k   l mult ATZ: 1e39\n"));
    const auto [status, line] = set_up_stop("atz");
    engine_test::close_job();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, " => Error in the reflection file atz1.hkl, line 2: the ATZ value inf is not a finite number");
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
    // A stopped run ends the program; the jobs of this process go on without its error.
    Vardex_Front_End::Init_Engine_Error();
  }
}

// Sol 1: each line of the plain layout carries the reflection's phase angle, which the entry keeps through the
// sort and through cycles whose kernels store phase angles; without a shift model the job refines as the
// generated one. A line without its angle stops.
TEST_F(Reflection_File, PhaseAnglesAreKeptWithTheirReflections) {
  const std::string control = read_text(Data_Dir + "nacl_n.pcr");
  const Refined generated = refine(control, "nacl_gen");
  std::string text = from_file(control);
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("   2   0   0   0   0   0   0       0.0000   0   0\n",
          "   2   0   0   0   0   0   0       0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter MagDom\n   0   0   0   1   0   0   0\n");
  replace("!  2Th1/TOF1", "!   Shift1    Shift2    Shift3    ModS\n   0.00000   0.00000   0.00000       0\n"
                          "      0.00      0.00      0.00\n!  2Th1/TOF1");
  // The file's lines with an angle of 0.01 (h + 10 k + 100 l) each, in reverse order so that the sort moves them.
  std::vector<std::string> lines = engine_test::file_lines(Data_Dir + "nacl_n.hkl");
  ASSERT_GT(lines.size(), 3u);
  std::string file = lines[0] + "\n" + lines[1] + " phase\n";
  for (size_t j = lines.size(); j-- > 2;) {
    int h = 0, k = 0, l = 0, m = 0;
    ASSERT_EQ(std::sscanf(lines[j].c_str(), "%d %d %d %d", &h, &k, &l, &m), 4) << lines[j];
    file += lines[j] + vx::rt::sformat("(f10.4)", 0.01f * static_cast<float>(h + 10 * k + 100 * l)) + "\n";
  }
  engine_test::write_file("phase1.hkl", file);
  const int set_up = engine_test::stop_of([&] { engine_test::set_up_job_text(text, "phase"); }).second;
  if (set_up != -1) {
    const std::vector<std::string> screen = engine_test::file_lines("setup.txt");
    engine_test::close_job();
    FAIL() << (screen.empty() ? std::string() : screen.back());
  }
  const auto expect_read_angles = [](const char* when) {
    int checked = 0;
    for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j) {
      const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
      EXPECT_NEAR(D::FHASEN(j, 1), 0.01f * static_cast<float>(dc.h + 10 * dc.k + 100 * dc.l), 1e-5f) << when << j;
      ++checked;
    }
    EXPECT_GT(checked, 10) << when;
  };
  expect_read_angles("read: ");
  // A pattern that writes Fourier files has the kernels store the angles of their structure factors: the read
  // ones are the model's and stay.
  RD::Pattern(1).Fou = 1;
  const Cycle_Run fourier = run_cycles();
  EXPECT_EQ(fourier.status, -1) << (fourier.lines.empty() ? "" : fourier.lines.back());
  expect_read_angles("after the cycles with Fou 1: ");
  engine_test::close_job();
  const Refined read = refine(text, "phase");
  EXPECT_EQ(read.reflections, generated.reflections);
  for (size_t j = 0; j < read.values.size(); ++j)
    EXPECT_NEAR(read.values[j], generated.values[j], 1e-5f * std::max(1.0f, std::fabs(generated.values[j]))) << j;

  engine_test::write_file("phase1.hkl", read_text(Data_Dir + "nacl_n.hkl"));
  engine_test::write_job_files(text, "phase");
  const int status = engine_test::stop_of([&] { engine_test::read_and_set_up_job("phase"); }).second;
  const std::vector<std::string> screen = engine_test::file_lines("setup.txt");
  engine_test::close_job();
  EXPECT_EQ(status, 1);
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen.back(), " => Error in the reflection file phase1.hkl, line 3: expected 5 items, found 4");
}

}  // namespace
