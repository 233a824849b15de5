// Whole runs with Opt 1 against the same jobs with Opt 0: a variant of the NaCl job in a group of each Laue class,
// each in one of the calculation modes with routines of their own, gives the listing of the general routines
// as the listings' comparison allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::replaced;
using Lines = std::vector<std::string>;

struct Laue_Case {
  const char* laue;   // as the listing names the class
  const char* group;  // a group of it
  bool hexagonal;     // gamma 120
  bool xrays;         // Job 0, else neutrons (Job 1)
  int npr;
  const char* mode;  // the mode the run reports
};

// The NaCl job in group c.group with Opt opt: its atoms sit on inversion centres of every group, the data are
// NaCl's. Only the scale and the background are refined, which the least squares reach in one step whatever the
// group's reflections, so that every run converges; Asy1 acts below 60 degrees. Profiles 5 and 12 take an eta of
// 0.3, profile 12 its axial S_L and D_L.
std::string laue_job(const Laue_Case& c, int opt) {
  std::string t = engine_test::read_text(Data_Dir + "nacl_n.pcr");
  t = replaced(t, "   1   0   1   0   0   0   0\n", "   1   0   1   0   0   " + std::to_string(opt) + "   0\n");
  if (c.xrays) t = replaced(t, "\n   1   7   0   0", "\n   0   7   0   0");
  char npr_line[32];
  std::snprintf(npr_line, sizeof npr_line, "   0  %2d   0   0   0\n", c.npr);
  t = replaced(t, "   0   7   0   0   0\n", npr_line);
  char group_line[40];
  std::snprintf(group_line, sizeof group_line, "%-25s<--", c.group);
  t = replaced(t, "F m -3 m                 <--", group_line);
  t = replaced(t, "  80.000  8.0000  0.0000  0.0000   0.00 ", "  80.000  8.0000  0.0000  0.0000  60.00 ");
  t = replaced(t, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n",
               "  0.00000  0.00000  0.02000  0.00000  0.00000  0.00000  0.00000  0.00000\n");
  if (c.hexagonal) t = replaced(t, "90.000000  90.000000  90.000000", "90.000000  90.000000 120.000000");
  if (c.npr != 7) t = replaced(t, "   2.0000       0.0000", "   2.0000       0.3000");
  if (c.npr == 12) t = replaced(t, "     0.00\n!  2Th1", "     0.00\n  0.02000     0.00  0.01000     0.00\n!  2Th1");
  t = replaced(t, "   11    !Number", "    3    !Number");
  t = replaced(t, "0.00000  11.00", "0.00000   0.00");
  t = replaced(t, "    21.00      31.00", "    11.00      21.00");
  t = replaced(t, "41.00", " 0.00");
  t = replaced(t, "51.00", " 0.00");
  t = replaced(t, "     61.000", "     31.000");
  for (const char* code : {"71.000", "81.000", "91.000", "101.000", "111.000"}) {
    const std::string c6(code);
    t = replaced(t, c6, std::string(c6.size() - 5, ' ') + "0.000");
  }
  return t;
}

// The listing without what differs between two runs whatever they compute: the clock, the job's code, the times
// and the mode report.
Lines comparable(const Lines& out) {
  Lines kept;
  bool report = false;
  for (const std::string& l : out) {
    if (report) {
      report = !l.empty();
      continue;
    }
    if (l.rfind(" => Optimizations for routine tasks applied:", 0) == 0) {
      report = true;
      continue;
    }
    if (l.rfind(" => No optimization for routine tasks", 0) == 0) continue;
    bool clock = false;
    for (const char* s : {"Date:", " => PCR file code: ", "CPU Time:", " minutes", "Run finished"})
      clock = clock || l.find(s) != std::string::npos;
    if (!clock) kept.push_back(l);
  }
  return kept;
}

struct Job_Run {
  int code = -1;
  Lines out;
};

Job_Run run_job(const std::string& code, const std::string& control, const std::string& data = "nacl_n.dat") {
  engine_test::write_file(code + ".pcr", control);
  const engine_test::Main_Result r = engine_test::run_main_program({code, data});
  return {r.code, file_lines(code + ".out")};
}

// Each Laue class in a mode of each pair: the pseudo-Voigt of modes 1 and 5, with X-rays and neutrons and with the
// axial profile 12, and the TCH of modes 11 and 15.
TEST(Calculation_Modes_Run, EachLaueClassListsAsTheGeneralRoutines) {
  const Laue_Case cases[] = {
      {"-1   ", "P -1", false, false, 7, "PV_NEUTRONS_N"},       {"2/m  ", "P 1 2/m 1", false, true, 7, "PV_XRAYS"},
      {"mmm  ", "P m m m", false, true, 5, "CM_XRAYS"},          {"4/m  ", "P 4/m", false, false, 5, "CM_NEUTRONS_N"},
      {"4/mmm", "P 4/m m m", false, false, 12, "CM_NEUTRONS_N"}, {"-3 R ", "R -3:R", false, false, 7, "PV_NEUTRONS_N"},
      {"-3m R", "R -3 m:R", false, true, 7, "PV_XRAYS"},         {"-3   ", "R -3", true, true, 5, "CM_XRAYS"},
      {"-3m1 ", "P -3 m 1", true, false, 5, "CM_NEUTRONS_N"},    {"-31m ", "P -3 1 m", true, false, 12, "CM_NEUTRONS_N"},
      {"6/m  ", "P 6/m", true, false, 7, "PV_NEUTRONS_N"},       {"6/mmm", "P 6/m m m", true, true, 7, "PV_XRAYS"},
      {"m-3  ", "P m -3", false, true, 5, "CM_XRAYS"},           {"m-3m ", "P m -3 m", false, false, 5, "CM_NEUTRONS_N"},
  };
  engine_test::Scratch_Folder folder("modes_laue");
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  for (const Laue_Case& c : cases) {
    const std::string what = std::string(c.group) + " (" + c.laue + ")";
    const Job_Run general = run_job("general", laue_job(c, 0));
    const std::string control = laue_job(c, 1);
    const Job_Run mode = run_job("mode", control);
    ASSERT_EQ(general.code, 0) << what;
    ASSERT_EQ(mode.code, 0) << what;
    const std::string laue_line = std::string(" => Cell constraints according to Laue symmetry: ") + c.laue;
    EXPECT_NE(std::find(mode.out.begin(), mode.out.end(), laue_line), mode.out.end()) << what;
    const std::string report = std::string(" => Calculation mode for patter#:   1  ") + c.mode;
    bool reported = false;
    for (const std::string& l : mode.out) reported = reported || l.rfind(report, 0) == 0;
    EXPECT_TRUE(reported) << what;
    EXPECT_NE(std::find(general.out.begin(), general.out.end(), " => No optimization for routine tasks"),
              general.out.end())
        << what;
    vxtest::ExpectSameListing(comparable(mode.out), comparable(general.out), what);
  }
}

// Whole refinements end on the same values and list alike: NaCl (cell, widths, displacements, zero) with the TCH
// and with the pseudo-Voigt, and in the pseudo-Voigt mode of other kinds of phase, a magnetic one given by its
// magnetic group, one of symmetry modes and a modulated one (calculated only); and an energy-dispersive NaCl.
TEST(Calculation_Modes_Run, WholeRefinementsListAsTheGeneralRoutines) {
  engine_test::Scratch_Folder folder("modes_refined");
  const std::string tch = engine_test::read_text(Data_Dir + "nacl_n.pcr");
  std::string pv = replaced(tch, "   0   7   0   0   0\n", "   0   5   0   0   0\n");
  pv = replaced(pv, "   2.0000       0.0000", "   2.0000       0.3000");
  pv = replaced(pv, "     71.000     81.000     91.000      0.000    101.000",
                "     71.000     81.000     91.000    101.000      0.000");
  struct Case {
    const char* what;
    std::string job;
    const char* data;
    const char* mode;
  };
  const Case cases[] = {
      {"NaCl, TCH", tch, "nacl_n.dat", "PV_NEUTRONS_N"},
      {"NaCl, pseudo-Voigt", pv, "nacl_n.dat", "CM_NEUTRONS_N"},
      {"magnetic group", engine_test::read_text(Data_Dir + "mnf2_m_group.pcr"), "mnf2_m.dat", "CM_PSEUDO_VOIGT"},
      {"symmetry modes", engine_test::read_text(Data_Dir + "modes/perovskite_modes.pcr"), "modes/perovskite_modes.dat",
       "CM_PSEUDO_VOIGT"},
      {"modulated structure", engine_test::read_text(Data_Dir + "modulated_wave_n.pcr"), "modulated_wave_n.dat",
       "CM_PSEUDO_VOIGT"},
      // Its mode is reported, and its own routines run.
      {"energy-dispersive", engine_test::read_text(Data_Dir + "nacl_edx.pcr"), "nacl_edx.dat", "CM_PSEUDO_VOIGT"},
  };
  for (const Case& c : cases) {
    const std::string data = std::filesystem::path(c.data).filename().string();
    std::filesystem::copy_file(Data_Dir + c.data, data, std::filesystem::copy_options::overwrite_existing);
    const Job_Run general = run_job("general", c.job, data);
    const Job_Run mode =
        run_job("mode", replaced(c.job, "   1   0   1   0   0   0   0\n", "   1   0   1   0   0   1   0\n"), data);
    ASSERT_EQ(general.code, 0) << c.what;
    ASSERT_EQ(mode.code, 0) << c.what;
    bool reported = false;
    for (const std::string& l : mode.out)
      reported = reported || l.rfind(std::string(" => Calculation mode for patter#:   1  ") + c.mode, 0) == 0;
    EXPECT_TRUE(reported) << c.what;
    // The refined job is written back with its Opt.
    const Lines written = file_lines("mode.pcr");
    EXPECT_NE(std::find(written.begin(), written.end(), "   1   0   1   0   0   1   0"), written.end()) << c.what;
    vxtest::ExpectSameListing(comparable(mode.out), comparable(general.out), c.what);
  }
}

}  // namespace
