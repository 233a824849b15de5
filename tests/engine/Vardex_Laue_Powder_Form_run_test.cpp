// A Laue pattern without the integrated-intensity flag, beside the NaCl powder pattern of a multi-pattern job: its
// phases (one generated, one read from a file, of any kind) get no reflection there; with the pattern in use the
// first cycle finds no reflection for it and stops on one line, with the pattern left out the run ends and the
// rewritten control file, which keeps the Laue pattern's lines, runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using Lines = std::vector<std::string>;
using engine_test::file_lines;
using engine_test::read_text;

const std::string Dir = std::string(VX_TEST_DATA_DIR) + "/engine/";
const std::string Fixture = Dir + "laue/laue_powder_form_no_reflections.pcr";

// The job's files in the scratch folder, the control file under the code "job".
void copy_job_files(const std::string& pcr) {
  engine_test::write_file("job.pcr", pcr);
  std::filesystem::copy_file(Dir + "nacl_n.dat", "nacl_n.dat");
  std::filesystem::copy_file(Dir + "laue/laue_powder_form.int", "laue_powder_form.int");
  // The reflection file of phase 2 in pattern 2 under the job's own name.
  std::filesystem::copy_file(Dir + "laue/laue_powder_form_phase2.hkl", "job2_2.hkl");
}

// The lines that follow the first line equal to start, start included; empty when it is missing.
Lines block_at(const Lines& lines, const std::string& start, std::size_t count) {
  const auto at = std::find(lines.begin(), lines.end(), start);
  if (at == lines.end() || static_cast<std::size_t>(lines.end() - at) < count) return {};
  return Lines(at, at + static_cast<std::ptrdiff_t>(count));
}

void expect_no_refusal(const Lines& console) {
  for (const std::string& l : console) EXPECT_EQ(l.find("Not available"), std::string::npos) << l;
}

TEST(Laue_Powder_Form_Run, PhasesGetNoReflectionsAndTheFirstCycleStops) {
  engine_test::Scratch_Folder folder("laue_powder_form");
  const std::string pcr = read_text(Fixture);
  copy_job_files(pcr);
  const auto r = engine_test::run_main_program({"job"});
  EXPECT_EQ(r.code, 1);
  expect_no_refusal(r.console);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " =>  NO REFLECTIONS FOUND -> Check your input data");
  // The set-up reached the cycles: both phases had their sources in pattern 2.
  const auto at = [&](const std::string& l) { return std::find(r.console.begin(), r.console.end(), l); };
  EXPECT_NE(at(" => Reading reflections for pattern:       2"), r.console.end());
  EXPECT_NE(at(" =>  Ordering reflections contributing to each point for pattern:       2"), r.console.end());
  EXPECT_EQ(read_text("job.pcr"), pcr);
  EXPECT_FALSE(std::filesystem::exists("job.new"));

  const Lines out = file_lines("job.out");
  // The Laue set-up of the pattern, and nothing of a profile.
  EXPECT_EQ(block_at(out, " => Number of Integrated intensity files to be read:    1", 9),
            (Lines{" => Number of Integrated intensity files to be read:    1",
                   "      -> File #   1:laue_powder_form.int",
                   "",
                   " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.60000 "
                   "reciprocal angstroms",
                   " => The width for indexing is Delta(sinTheta/Lambda):   0.00100 reciprocal angstroms",
                   "",
                   " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths",
                   "",
                   " => No absorption correction (Transmission factor A=1)"}));
  // Phase 1: its powder reflections in pattern 1, none in the Laue pattern.
  EXPECT_EQ(block_at(out, " => Laue symmetry m-3m  will be used to generate HKL for pattern#   1", 4).back(),
            " => The number of reflections generated is:     22");
  EXPECT_EQ(block_at(out, " => Laue symmetry m-3m  will be used to generate HKL for pattern#   2", 5),
            (Lines{" => Laue symmetry m-3m  will be used to generate HKL for pattern#   2",
                   " => Reflections generated between S(1/d)min:  0.0000 A-1 and S(1/d)max:  0.0000 A-1",
                   " =>                                    dmax:  0.0000 A   and      dmin:  0.0000 A",
                   " => The number of reflections generated is:      0",
                   " => The max. scatt. variable (gen.ref.) is:         0.0000"}));
  // Phase 2: its file is read through and no line of it enters the list.
  EXPECT_EQ(block_at(out, " => Given Laue symmetry m-3m  Indices are read from file", 3),
            (Lines{" => Given Laue symmetry m-3m  Indices are read from file", "",
                   " => The Number of Reflections read for phase     2 and pattern#   2 is:   0"}));
  // Pattern 2 asks for the reflection list (Ls1 1): an empty block lists nothing.
  for (const std::string& l : out) EXPECT_NE(l.rfind("1No.  Code", 0), 0u) << l;
}

// Phase kinds that no Laue set takes run on the Laue pattern in powder form, which computes nothing of them.
TEST(Laue_Powder_Form_Run, PhasesOfAnyKindReachTheCycles) {
  const std::string header = "NaCl (reflections from a file)\n!\n!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More\n";
  for (const char* jbt : {"   2", "  -3", "  15"}) {
    SCOPED_TRACE(jbt);
    engine_test::Scratch_Folder folder("laue_powder_form_kinds");
    copy_job_files(engine_test::replaced(read_text(Fixture), header + "   0   0   0   0",
                                         header + "   0   0   0" + jbt));
    const auto r = engine_test::run_main_program({"job"});
    EXPECT_EQ(r.code, 1);
    expect_no_refusal(r.console);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), " =>  NO REFLECTIONS FOUND -> Check your input data");
  }
}

// Left out of the run (NPATT flag 0), the Laue pattern keeps its lines: the rewritten control file gives them
// in the layout the reader takes, and runs again.
TEST(Laue_Powder_Form_Run, AnExcludedPatternIsWrittenBackAndRunsAgain) {
  engine_test::Scratch_Folder folder("laue_powder_form_excluded");
  copy_job_files(engine_test::replaced(read_text(Fixture), "NPATT      2  1 1\n", "NPATT      2  1 0\n"));
  const Lines pattern2 = {
      "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 2",
      "     0.0500   0.001000     0.6000   0.000   0.000",
      "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 2",
      "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0",
      "     laue_powder_form.int"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const auto r = engine_test::run_main_program({"job"});
    EXPECT_EQ(r.code, 0);
    expect_no_refusal(r.console);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), " => END");
    EXPECT_FALSE(std::filesystem::exists("job.new"));
    const Lines pcr = file_lines("job.pcr");
    for (const std::string& l : pattern2) EXPECT_NE(std::find(pcr.begin(), pcr.end(), l), pcr.end()) << l;
  }
}

}  // namespace
