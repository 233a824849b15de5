// The first SHELXL job of a solution: the temperature answers, and whole SOLVE_TO_INS runs fed their answers on
// the keyboard (the .res file chosen from a list, the U threshold, the end of the input, a missing struct.cif).
#include "cif_writers/Tabrix_SHELXL_Job.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/listing_support.hpp"
#include "tabrix_run_support.hpp"

namespace SJ = Tabrix_SHELXL_Job;
using vxtest::Lines;

namespace {

const std::filesystem::path Data = std::filesystem::path(VX_TEST_DATA_DIR) / "tabrix/shelxl_job";

TEST(TabrixSHELXLJob, TemperatureAnswers) {
  struct Case {
    std::string answer;
    bool ok;
    float celsius;
  };
  for (const Case& c : {Case{"rt", true, 20.f}, Case{"LT", true, -173.f}, Case{"100K", true, -173.f},
                        Case{"0", true, 20.f}, Case{"-50", true, -50.f}, Case{"", true, 20.f},
                        Case{"  ambient", true, 20.f}, Case{"bt", true, -173.f}, Case{"293 k", true, 20.f},
                        Case{"0.05", true, 20.f}, Case{"warm", false, 7.f}, Case{"xK", false, 7.f}}) {
    float t = 7.f;
    EXPECT_EQ(SJ::temperature_answer(c.answer, t), c.ok) << "[" << c.answer << "]";
    EXPECT_FLOAT_EQ(t, c.celsius) << "[" << c.answer << "]";
  }
}

class TabrixSHELXLJobRun : public tabrix_test::RunTest {
 protected:
  TabrixSHELXLJobRun() : RunTest("tabrix_shelxl_job_", false) {}
  void Put(const std::string& name, const std::string& as = "") {
    std::filesystem::copy_file(Data / name, work_ / (as.empty() ? name : as));
  }
  Lines Job() { return vxtest::ReadLines((work_ / "job.ins").string()); }
};

int count_containing(const Lines& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

// import.res is used without a question; the temperature in kelvin, the default skip level skipping an atom
// with U 0.12 and one with U 0; a SHELXS result with a MOLE line gets one FVAR line and the CIF's cell.
TEST_F(TabrixSHELXLJobRun, ImportResWithThresholdAndAnis) {
  Put("import.res");
  Put("struct.cif");
  Put("shelxt_a.res");  // beside import.res: not offered
  const tabrix_test::Run r = Tabrix({"SOLVE_TO_INS", "ANIS"}, "100K\ny\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Job(), vxtest::ReadLines((Data / "job_from_import.ins").string()));
  for (const char* l : {"    . CIF file : struct.cif", "    . RES file : import.res",
                               "    . Temperature (C):  -173.00", "    . U_threshold:  0.10",
                               "     2 atoms have been skipped (too large Uiso).",
                               "     >>> job.ins file for SHELXL has been created."}) {
    EXPECT_EQ(count_containing(r.log, l), 1) << l;
  }
  EXPECT_EQ(count_containing(r.screen, "Select the .RES file"), 0);
  EXPECT_EQ(count_containing(r.log, "Enter temperature"), 0);  // the prompts are for the screen only
}

// Two .res files: the list with the group and R1 of a SHELXT result, a wrong answer asked again; a title
// beginning with import_a.res keeps its own cell lines, the lower-case one unchanged; no filtering.
TEST_F(TabrixSHELXLJobRun, ResFileChosenFromTheList) {
  Put("struct.cif");
  Put("shelxt_a.res");
  Put("shelxt_b.res");
  const tabrix_test::Run r = Tabrix({"SOLVE_TO_INS"}, "x\n9\n2\nrt\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "      1. shelxt_a.res [P2(1)/c / R1 = 0.0521]"), 3);
  EXPECT_EQ(count_containing(r.screen, "      2. shelxt_b.res [? / R1 = ?]"), 3);
  EXPECT_EQ(count_containing(r.log, "    . RES file : shelxt_b.res"), 1);
  EXPECT_EQ(count_containing(r.log, "    . Temperature (C):    20.00"), 1);
  EXPECT_EQ(count_containing(r.log, "U_threshold"), 0);
  EXPECT_EQ(count_containing(r.log, "  >> No skipped atoms due to large Uiso."), 1);
  const Lines job = Job();
  ASSERT_GE(job.size(), 3u);
  EXPECT_EQ(job[1], "cell 1.54178 7.1000 8.2000 9.3000 90.000 101.500 90.000");
  EXPECT_EQ(job[2], "ZERR 4.00 0.0010 0.0010 0.0010 0.000 0.010 0.000");
  EXPECT_EQ(count_containing(job, "FVAR"), 1);
  EXPECT_EQ(count_containing(job, "C10     1   0.30000"), 1);  // duplicate labels made unique
  EXPECT_EQ(count_containing(job, "C11     1   0.20000"), 1);
  EXPECT_EQ(count_containing(job, "TEMP       20."), 1);

  // With one .res file and the wavelength of its CELL line, never a fixed one.
  std::filesystem::remove(work_ / "shelxt_b.res");
  std::filesystem::remove(work_ / "job.ins");
  const tabrix_test::Run one = Tabrix({"CREATE_INS"}, "-50\nn\n");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(count_containing(one.screen, "Select the .RES file"), 0);
  EXPECT_EQ(count_containing(Job(), "CELL    1.54178    7.1023    8.2011    9.3004   90.0000  101.5120   90.0000"), 1);
  EXPECT_EQ(count_containing(Job(), "TEMP      -50."), 1);
}

// Thirty .res files: the first 26 by name are listed, the 26th without its notes.
TEST_F(TabrixSHELXLJobRun, TheListHoldsTwentySixFiles) {
  Put("struct.cif");
  for (int i = 1; i <= 30; ++i) Put("shelxt_a.res", (i < 10 ? "r0" : "r") + std::to_string(i) + ".res");
  const tabrix_test::Run r = Tabrix({"SOLVE_TO_INS"}, "26\nrt\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "     25. r25.res [P2(1)/c / R1 = 0.0521]"), 1);
  EXPECT_EQ(count_containing(r.screen, "     26. r26.res [? / R1 = ?]"), 1);
  EXPECT_EQ(count_containing(r.screen, "27. r27.res"), 0);
  EXPECT_EQ(count_containing(r.log, "    . RES file : r26.res"), 1);
}

TEST_F(TabrixSHELXLJobRun, EndOfInputAndMissingFiles) {
  Put("struct.cif");
  Put("import.res");
  const tabrix_test::Run cut = Tabrix({"SOLVE_TO_INS"}, "rt\n");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(count_containing(cut.log, " => End of the keyboard input: the program is stopped."), 1);
  EXPECT_FALSE(std::filesystem::exists(work_ / "job.ins"));

  std::filesystem::remove(work_ / "struct.cif");
  const tabrix_test::Run none = Tabrix({"SOLVE_TO_INS"}, "rt\nn\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(count_containing(none.log, " >>> struct.cif does not exist !"), 1);
  EXPECT_FALSE(std::filesystem::exists(work_ / "job.ins"));

  // No .res file at all: the reader stops the program.
  Put("struct.cif");
  std::filesystem::remove(work_ / "import.res");
  const tabrix_test::Run nores = Tabrix({"SOLVE_TO_INS"}, "rt\nn\n");
  EXPECT_EQ(nores.status, 1);
  EXPECT_EQ(count_containing(nores.log, " > No lines could be read. Program will be stopped"), 1);
  EXPECT_FALSE(std::filesystem::exists(work_ / "job.ins"));
}

}  // namespace
