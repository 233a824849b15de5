// Whole runs of the reflection-file keywords: FILE, SORT and SHELL in a keyword file and line by line, the limits
// asked at the keyboard, the plotting program, the RAW conversion of the command line, and the whole session of
// reading, sorting and analysing the P 21/c data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reflections/Tabrix_Reflection_Intake.hpp"
#include "rt/io.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;

namespace {

const char* Cell = "CELL 3.9 4.7 6.1 90 97.5 90";

class TabrixReflectionsRunTest : public tabrix_test::RunTest {
 protected:
  TabrixReflectionsRunTest() : RunTest("tabrix_reflections_run_", false) {}
  void data(const std::string& name) {
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/reflections" / name, work_ / name);
  }
  void keywords(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream f(work_ / name);
    for (const std::string& l : lines) f << l << '\n';
  }
  static bool has(const vxtest::Lines& out, const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
  static long count(const vxtest::Lines& out, const std::string& line) {
    return std::count(out.begin(), out.end(), line);
  }
  vxtest::Lines file(const std::string& name) { return vxtest::ReadLines((work_ / name).string()); }
  // The d of a line of the p21c files.
  static float d_of(const std::string& line) {
    const float h = std::stof(line.substr(0, 4)), k = std::stof(line.substr(4, 4)), l = std::stof(line.substr(8, 4));
    return 1.f / std::sqrt(Tabrix_Reflection_Intake::calcul_inv_d2(h, k, l, {3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f}));
  }
};

TEST_F(TabrixReflectionsRunTest, SortByDAsksItsLimitsAndListsTheFirstReflections) {
  data("p21c.hkl");
  keywords("job.cfl", {Cell, "WAVE 0.71073", "FILE p21c.hkl", "SORT d OUT_3"});
  const tabrix_test::Run r = Tabrix({"job.cfl"}, "0 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.log, "    >> Total number of reflections:               908"));
  EXPECT_TRUE(has(r.log, "    >>> SORT HKL file in increasing d(A) and create p21c_sort_d.hkl file ..."));
  EXPECT_TRUE(has(r.log, "     ---- Number of reflections in d_hkl ranges:"));
  EXPECT_TRUE(has(r.log, "    > Enter expected d_hkl min. and max. values [0. 0.: exp. values]:"));
  EXPECT_TRUE(has(r.log, "      h   k   l      F2     sig          d (A)"));
  EXPECT_TRUE(has(r.log, "    >>> p21c_sort_d.hkl file has been created."));
  EXPECT_TRUE(has(r.log, "       . number of excluded reflections :        0 (  0.000%)"));
  const vxtest::Lines sorted = file("p21c_sort_d.hkl");
  ASSERT_EQ(sorted.size(), 908u);
  for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_LE(d_of(sorted[i - 1]), d_of(sorted[i]) + 1e-5f) << i;
}

TEST_F(TabrixReflectionsRunTest, ShellsWinOverSortsAndKeepTheirLimits) {
  data("p21c.hkl");
  keywords("job.cfl", {Cell, "WAVE 0.71073", "FILE p21c.hkl", "SORT int", "SHELL d 0.8 1.2"});
  const tabrix_test::Run r = Tabrix({"job.cfl"});  // nothing at the keyboard: nothing may be asked
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(work_ / "p21c_sort_i.hkl"));
  long expected = 0;
  for (const std::string& l : vxtest::ReadLines((fs::path(VX_TEST_DATA_DIR) / "tabrix/reflections/p21c.hkl").string())) {
    if (l.rfind("   0   0   0", 0) == 0) break;
    const float d = d_of(l);
    if (d >= 0.8f && d <= 1.2f) ++expected;
  }
  EXPECT_EQ(static_cast<long>(file("p21c_shell_d.hkl").size()), expected);
  EXPECT_TRUE(has(r.log, "    >>> Create p21c_shell_d.hkl file ..."));
  EXPECT_TRUE(has(r.log, vx::rt::sformat("(A,I8)", "       . number of reflections          : ", static_cast<int>(expected))));
}

TEST_F(TabrixReflectionsRunTest, AnglesNeedTheWavelengthAndTheNextRequestStillRuns) {
  data("p21c.hkl");
  keywords("job.cfl", {Cell, "FILE p21c.hkl", "SHELL theta 1 20", "SHELL d 0.8 7"});
  const tabrix_test::Run r = Tabrix({"job.cfl"});
  EXPECT_TRUE(has(r.log, "    >>> wavelength is a mandatory parameter to calculate Theta angles <<<"));
  EXPECT_FALSE(fs::exists(work_ / "p21c_shell_theta.hkl"));
  EXPECT_EQ(file("p21c_shell_d.hkl").size(), 908u);
  // Without a cell d is refused too, and an intensity request keeps everything without asking.
  keywords("nocell.cfl", {"FILE p21c.hkl", "SHELL d 0.8 7", "SHELL int"});
  const tabrix_test::Run n = Tabrix({"nocell.cfl"});
  EXPECT_EQ(n.status, 0);
  EXPECT_TRUE(has(n.log, "    >>> cell parameters are mandatory to calculate d_hkl <<<"));
  EXPECT_EQ(file("p21c_shell_i.hkl").size(), 908u);
}

TEST_F(TabrixReflectionsRunTest, LimitsInTheWrongOrder) {
  data("p21c.hkl");
  keywords("theta.cfl", {Cell, "WAVE 0.71073", "FILE p21c.hkl NO_STAT", "SORT theta"});
  tabrix_test::Run r = Tabrix({"theta.cfl"}, "5 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.log, "   !!! Min_value > Max_value !!!"));
  EXPECT_FALSE(fs::exists(work_ / "p21c_sort_theta.hkl"));  // never half-written
  // For I/sig the run goes on with no reflection kept; a line that holds no two numbers is asked again. The
  // lines of a file add up: the second SORT treats both requests.
  keywords("isig.qvl", {Cell, "FILE p21c.hkl NO_STAT", "SORT isig", "SORT int"});
  r = Tabrix({"isig.qvl"}, "five one\n5 1\n0 0\n0 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.log, "  !!! Min_value > Max_value !!!"));
  EXPECT_TRUE(has(r.log, "       . number of excluded reflections :      908 (100.000%)"));
  EXPECT_EQ(count(r.log, "    ... Reading data ..."), 1);  // the second SORT reuses the store
  const vxtest::Lines by_intensity = file("p21c_sort_i.hkl");
  ASSERT_EQ(by_intensity.size(), 908u);
  EXPECT_EQ(by_intensity.front().substr(12, 8), "28522.56");
}

TEST_F(TabrixReflectionsRunTest, JanaReportLinesHeadTheSortedFile) {
  data("p21c.M95");
  keywords("job.cfl", {Cell, "FILE p21c.M95 NO_STAT", "SORT d"});
  const tabrix_test::Run r = Tabrix({"job.cfl"}, "0 0\n");
  EXPECT_EQ(r.status, 0);
  const vxtest::Lines sorted = file("p21c_sort_d.m95");
  const vxtest::Lines source = file("p21c.M95");
  ASSERT_EQ(sorted.size(), source.size());
  EXPECT_EQ(vxtest::Lines(sorted.begin(), sorted.begin() + 9), vxtest::Lines(source.begin(), source.begin() + 9));
}

TEST_F(TabrixReflectionsRunTest, PlotsGoToTheNamedPlottingProgram) {
  {
    std::ofstream f(settings_ / "plotvane.exe");
    f << "#!/bin/sh\necho \"$1\" >> \"" << (work_ / "plots.txt").string() << "\"\n";
  }
  fs::permissions(settings_ / "plotvane.exe", fs::perms::owner_all);
  data("p21c.hkl");
  keywords("job.cfl", {Cell, "WAVE 0.71073", "FILE p21c.hkl PLOT NO_STAT", "SHELL d 0.8 7 PLOT"});
  const tabrix_test::Run r = Tabrix({"job.cfl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file("plots.txt"), (vxtest::Lines{"F2_versus_d_hkl.pgf"}));  // shells have no statistics pass
  EXPECT_EQ(file("F2_versus_d_hkl.pgf").size(), 908u + 17u);
  keywords("sort.cfl", {Cell, "WAVE 0.71073", "FILE p21c.hkl PLOT NO_STAT", "SORT stl PLOT"});
  Tabrix({"sort.cfl"}, "0 0\n");
  EXPECT_EQ(file("plots.txt"), (vxtest::Lines{"F2_versus_d_hkl.pgf", "F2_versus_sintheta_lambda.pgf",
                                              "F2_versus_sintheta_lambda.pgf"}));
  EXPECT_EQ(file("F2_versus_sintheta_lambda.pgf")[16].size(), 73u + 22u);  // the kept points' labels of 64
}

// FILE takes a reflection file in another folder as the user wrote it: by a relative path, with ".." in it and no
// extension, and by its full path; SORT writes its file beside it.
TEST_F(TabrixReflectionsRunTest, FileInAnotherFolderIsReadByItsPath) {
  fs::create_directories(work_ / "data");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/reflections/p21c.hkl", work_ / "data/p21c.hkl");
  const std::string full = (work_ / "data/p21c.hkl").string();
  for (const std::string& given : {std::string("data/p21c.hkl"), std::string("data/../data/p21c"), full}) {
    keywords("job.cfl", {Cell, "WAVE 0.71073", "FILE " + given, "SORT d"});
    const tabrix_test::Run r = Tabrix({"job.cfl"}, "0 0\n");
    EXPECT_EQ(r.status, 0) << given;
    EXPECT_TRUE(has(r.log, "    >> Total number of reflections:               908")) << given;
    EXPECT_EQ(file("data/p21c_sort_d.hkl").size(), 908u) << given;
    fs::remove(work_ / "data/p21c_sort_d.hkl");
  }
}

// A reflection file that does not take its lines (its work file, or the file itself, on a full device) is said with
// the cause in one line, none is said to be created and none is left behind, and the run ends with status 1.
TEST_F(TabrixReflectionsRunTest, AReflectionFileOnAFullDiskEndsTheRunWithStatusOne) {
  struct Case {
    std::string request, file, on_full;
  };
  const std::vector<Case> cases = {
      {"SORT d", "p21c_sort_d.hkl", "p21c_sort_d.hkl.part"},
      {"SORT d", "p21c_sort_d.hkl", "p21c_sort_d.hkl"},
      {"SHELL d 0.8 1.2", "p21c_shell_d.hkl", "p21c_shell_d.hkl"},
      {"SHELL d 0.8 1.2", "p21c_shell_d.hkl", "p21c_shell_d.hkl.part"},
  };
  data("p21c.hkl");
  for (const Case& c : cases) {
    fs::remove(work_ / c.file);
    keywords("job.cfl", {Cell, "WAVE 0.71073", "FILE p21c.hkl", c.request});
    fs::create_symlink("/dev/full", work_ / c.on_full);
    const tabrix_test::Run r = Tabrix({"job.cfl"}, "0 0\n");
    EXPECT_EQ(r.status, 1) << c.on_full;
    EXPECT_EQ(count(r.log, "  Error writing the file: " + c.file + " (No space left on device)"), 1) << c.on_full;
    EXPECT_EQ(tabrix_test::count_containing(r.screen, "No space left on device"), 1) << c.on_full;
    EXPECT_EQ(tabrix_test::count_containing(r.log, c.file + " file has been created."), 0) << c.on_full;
    EXPECT_FALSE(fs::exists(fs::symlink_status(work_ / (c.file + ".part")))) << c.on_full;
    if (c.on_full == c.file) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(work_ / c.file))) << c.on_full;  // the link stays a link
    } else {
      EXPECT_FALSE(fs::exists(work_ / c.file)) << c.on_full;
    }
    fs::remove(work_ / c.on_full);
  }
}

TEST_F(TabrixReflectionsRunTest, RawFileOfTheCommandLine) {
  data("p21c.RAW");
  const tabrix_test::Run r = Tabrix({"p21c.RAW"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.log, "   >> p21c_raw.HKL file (SHELX format) has been created."));
  EXPECT_TRUE(has(r.log, "   >> F2 and sigmas have been divided by 10** 1"));
  vxtest::Lines expected;
  for (const std::string& l : vxtest::ReadLines((fs::path(VX_TEST_DATA_DIR) / "tabrix/reflections/p21c_cos.hkl").string())) {
    if (l.rfind("   0   0   0", 0) == 0) break;
    expected.push_back(l);
  }
  EXPECT_EQ(file("p21c_raw.HKL"), expected);
  // A file that does not exist is said, and nothing is made.
  const tabrix_test::Run m = Tabrix({"none.RAW"});
  EXPECT_TRUE(has(m.log, "   >>> none.RAW does not exist !"));
  EXPECT_FALSE(fs::exists(work_ / "none_raw.HKL"));
}

// MATR at the prompt makes the transformed file the current one: it is read and sorted again, and RINT then works
// in the new axes (the group found for them, the same R_int and absences as in the old ones).
TEST_F(TabrixReflectionsRunTest, MatrixAtThePromptReadsTheTransformedFileBack) {
  data("p21c.hkl");
  const tabrix_test::Run r = Tabrix({}, std::string(Cell) + "\nWAVE 0.71073\nSPGR P 21/c\nFILE p21c.hkl NO_STAT\n"
                                                        "MATR 0 0 1 0 1 0 -1 0 -1\nRINT\nxx\n");
  EXPECT_EQ(r.status, 0);
  const auto from = std::find(r.log.begin(), r.log.end(), "      >> Input command: MATR 0 0 1 0 1 0 -1 0 -1");
  ASSERT_NE(from, r.log.end());
  const auto to = std::find(std::find(from, r.log.end(), "      >> Input command: RINT"), r.log.end(), "   > Enter keyword: ");
  vxtest::ExpectSameLines(vxtest::Lines(from, to), vxtest::Fixture("tabrix/reflections", "matr_reloads_transformed.log"));
  const vxtest::Lines t = file("p21c_trans.HKL");
  ASSERT_EQ(t.size(), 909u);  // the 908 reflections and the end line
  EXPECT_EQ(t.front(), "  -7  -2   7 1018.28   12.00   4");  // 0 -2 -7 of the input
  EXPECT_EQ(count(r.log, "    ... Reading data ..."), 2);
  // A second matrix transforms the file now held, and the names follow it.
  const tabrix_test::Run again = Tabrix({}, std::string(Cell) + "\nFILE p21c.hkl NO_STAT\nMATR 1 0 0 0 1 0 0 0 1\n"
                                                            "MATR 1 0 0 0 1 0 0 0 1\nxx\n");
  EXPECT_TRUE(has(again.log, "    >> HKL file name: p21c_trans_trans.HKL"));
  EXPECT_EQ(file("p21c_trans_trans.HKL"), file("p21c_trans.HKL"));
}

// The realistic session on the P 21/c data: typed at the prompt (each SORT answered with the measured limits) and
// as a keyword file, where the keywords of the prompt alone (MERGE, FRIEDEL, FCF_FILE, HKL_DIFF) do nothing. The
// screen, the log and every file written equal the golden files of tests/data/tabrix/reflections/session_p21c/,
// made once by the program and checked against the references (R_int 0.48 % against cctbx's 0.0048, 225 merged
// reflections of 225 expected, 66 absences in P 1 21/c 1).
class TabrixReflectionSessionTest : public tabrix_test::RunTest {
 protected:
  TabrixReflectionSessionTest() : RunTest("tabrix_reflection_session_", true) {}
  void SetUp() override {
    RunTest::SetUp();
    for (const char* name : {"p21c.hkl", "p21c.fcf"}) {
      fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/reflections" / name, work_ / name);
    }
  }
  static fs::path Session() { return fs::path(VX_TEST_DATA_DIR) / "tabrix/reflections/session_p21c.txt"; }
  // The work folder holds the inputs, the run's own files and exactly the files named, each equal to its golden.
  void Expect_Files(const std::string& run, const std::vector<std::string>& written) {
    std::vector<std::string> found, expected = written;
    for (const char* own : {".keyboard", ".screen", "p21c.fcf", "p21c.hkl", "tabrix.log"}) expected.push_back(own);
    if (run == "file") expected.push_back("session.cfl");
    for (const fs::directory_entry& e : fs::directory_iterator(work_)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (const std::string& name : written) {
      vxtest::ExpectSameLines(file(name), vxtest::Fixture("tabrix/reflections/session_p21c", run + "_" + name), name);
    }
  }
  vxtest::Lines file(const std::string& name) { return vxtest::ReadLines((work_ / name).string()); }
};

TEST_F(TabrixReflectionSessionTest, TheSessionTypedAtThePrompt) {
  std::string keyboard;
  for (const std::string& line : vxtest::ReadLines(Session().string())) {
    keyboard += line + "\n";
    if (line.rfind("SORT", 0) == 0) keyboard += "0 0\n";
  }
  const tabrix_test::Run r = Tabrix({}, keyboard + "xx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/reflections/session_p21c", "typed.log"));
  EXPECT_EQ(r.screen, r.log);
  Expect_Files("typed", {"F2_versus_sintheta_lambda.pgf", "HKL_diff.hkl", "p21c_merge.hkl", "p21c_shell_d.hkl",
                         "p21c_sort_d.hkl", "p21c_sort_isig.hkl", "tabrix.qvl"});
}

TEST_F(TabrixReflectionSessionTest, TheSessionAsAKeywordFile) {
  fs::copy_file(Session(), work_ / "session.cfl");
  const tabrix_test::Run r = Tabrix({"session.cfl"});  // nothing at the keyboard: nothing may be asked
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/reflections/session_p21c", "file.log"));
  EXPECT_EQ(r.screen, r.log);
  Expect_Files("file", {"p21c_shell_d.hkl"});
}

}  // namespace
