// What a keyword runs at once at the prompt: the mode confirmations, the listings built here, the messages of the
// unmet conditions, silence for the others, and one refusal line for each operation this build does not carry.
#include "app/keywords/Tabrix_Executor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using tabrix_test::run_tabrix;
using vxtest::Lines;

namespace {

const std::string Refused = " => Not available in this build: ";

class TabrixExecutor : public vxtest::UnitListingTest {
 protected:
  TabrixExecutor() : UnitListingTest("tabrix_executor_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    fs::create_directories(dir_ / "program");
    fs::create_directories(dir_ / "work");
  }
  // The answers to the typed lines, between the echo of the first line and the next prompt after the last.
  tabrix_test::Run Session(const std::string& lines) {
    return run_tabrix(VX_PROGRAM_PATH, dir_ / "work", {}, lines + "xx\n", dir_ / "program");
  }
  // The lines written for one typed line: what follows its echo up to the next prompt.
  static Lines answer(const Lines& log, const std::string& echo) {
    Lines out;
    bool in = false;
    for (const std::string& l : log) {
      if (l.find(">> Input command: ") != std::string::npos) {
        if (in) break;
        in = l.find(">> Input command: " + echo) != std::string::npos &&
             l.size() == l.find(">> Input command: ") + 18 + echo.size();
        continue;
      }
      if (in && l.find("> Enter keyword:") != std::string::npos) break;
      if (in) out.push_back(l);
    }
    // The empty lines around an answer are the session's and the frame's.
    while (!out.empty() && out.front() == "   ") out.erase(out.begin());
    while (!out.empty() && out.back() == "   ") out.pop_back();
    return out;
  }
};

TEST_F(TabrixExecutor, TheLaueAndRuleListings) {
  tabrix_test::Run r = Session("lst_laue\nlist_exti\n");
  EXPECT_EQ(r.status, 0);
  const Lines laue = answer(r.log, "LST_LAUE");
  ASSERT_EQ(laue.size(), 16u);
  EXPECT_EQ(laue[0], "            Crystal system           Laue class");
  EXPECT_EQ(laue[1], "   ");
  EXPECT_EQ(laue[2].substr(0, 11), "     [ 1]  ");
  EXPECT_EQ(laue[2].substr(laue[2].size() - 2), "-1");
  EXPECT_EQ(laue[15].substr(0, 11), "     [14]  ");
  EXPECT_EQ(laue[15].substr(laue[15].size() - 3), "m3m");
  const Lines rules = answer(r.log, "LIST_EXTI");
  ASSERT_EQ(rules.size(), 33u);
  EXPECT_EQ(rules[0].substr(0, 6), "    #1");
  EXPECT_EQ(rules[9].substr(0, 6), "   #10");
  EXPECT_EQ(rules[32].substr(0, 6), "   #33");
  for (const std::string& l : rules) EXPECT_NE(l.back(), ' ');
}

TEST_F(TabrixExecutor, ModeSwitchesAndConditionsWithMessages) {
  struct Case {
    std::string typed, echo;
    Lines answer;
  };
  const std::vector<Case> cases = {
      {"expert_mode", "EXPERT_MODE", {"   > Expert mode activated."}},
      {"user", "USER", {"   > User mode ON."}},
      {"expert_on", "EXPERT_ON", {}},
      {"create_solve", "CREATE_SOLVE", {"    !! Chemical formula is missing !!"}},
      {"list_atoms", "LIST_ATOMS", {"   > No input atoms !"}},
      {"site_info", "SITE_INFO", {"    ! No input space group !"}},
      {"write_sg", "WRITE_SG", {"    SPGR keyword is mandatory for WRITE_SG keyword"}},
      {"write_wave", "WRITE_WAVE", {"    Wave has to be known for WRITE_WAVE keyword"}},
      {"keys wave cell", "KEYS WAVE CELL", {"     > TABRIX keywords list:", "   ", "       . CELL", "       . WAVE"}},
      {"keys cells", "KEYS CELLS", {"    ... unknown argument for keyword KEYS ..."}},
      {"file", "FILE", {"    Warning: Argument(s) is(are) mandatory for FILE keyword ..."}},
      {"pause", "PAUSE", {"   Press <Enter> key to continue."}},
  };
  std::string typed;
  for (const Case& c : cases) typed += c.typed + (c.typed == "pause" ? "\nanything\n" : "\n");
  tabrix_test::Run r = Session(typed);
  EXPECT_EQ(r.status, 0);
  for (const Case& c : cases) EXPECT_EQ(answer(r.log, c.echo), c.answer) << c.typed;
  EXPECT_EQ(count_containing(r.log, "ANYTHING"), 0);  // the line after PAUSE is no keyword

  // Site information with a space group and no atoms names the atoms.
  r = Session("sg p 21/c\nsite_info\n");
  EXPECT_EQ(answer(r.log, "SITE_INFO"), (Lines{"    ! No input atoms !"}));
}

TEST_F(TabrixExecutor, TheVersionLinesAndTheExpertList) {
  tabrix_test::Run r = Session("version\n&help_expert\nhelp_expert\nhead\n");
  EXPECT_EQ(r.status, 0);
  const Lines version = answer(r.log, "VERSION");
  ASSERT_EQ(version.size(), 5u);  // between its empty lines, and no option line
  EXPECT_EQ(version[0], "     > TABRIX version        : May 2016");
  EXPECT_EQ(version[2].substr(0, 31), "     > Compilation date      : ");
  EXPECT_EQ(version[4], "     > ORVL version          : 5.0 (VX)");
  EXPECT_EQ(answer(r.log, "&HELP_EXPERT").size(), 21u);  // the 23 lines less their first and last, empty
  // In user mode the plain spelling is no keyword.
  EXPECT_EQ(answer(r.log, "HELP_EXPERT"), (Lines{"   > Unknown HELP_EXPERT keyword !"}));
  // HEADER: the 60 lines of what the program does (less the blank ones at its two ends).
  const Lines about = answer(r.log, "HEAD");
  ASSERT_FALSE(about.empty());
  EXPECT_EQ(about.front(), "     Tabrix is a program for basic crystallographic computations and for");
  EXPECT_EQ(about.back(), "        d:> tabrix MAN CELL");
}

TEST_F(TabrixExecutor, ReflectionAnalysesAtThePrompt) {
  {
    std::ofstream(dir_ / "work" / "a.hkl") << "   1   0   0  100.00    3.00   1\n   2   0   0   50.00    4.00   1\n";
    std::ofstream(dir_ / "work" / "b.hkl") << "   2   0   0   20.00    3.00   1\n";
    std::ofstream(dir_ / "work" / "x.fcf") << "loop_\n _refln_observed_status\n   1   0   0  100.0  81.0  1.0 o\n";
  }
  tabrix_test::Run r = Session("rint\nsearch_exti\nobv_rev\nsg p 21/c\nequiv 1 2 3\nhkl_diff a.hkl b.hkl\n"
                               "fcf_file x\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(answer(r.log, "RINT"), (Lines{"    !! SPGR keyword mandatory for the Rint calculation procedure !!"}));
  EXPECT_EQ(answer(r.log, "SEARCH_EXTI"), (Lines{"    !! FILE keyword mandatory for the search extinctions procedure !!"}));
  EXPECT_EQ(answer(r.log, "OBV_REV"), (Lines{"   Please input hkl file !"}));
  const Lines equiv = answer(r.log, "EQUIV 1 2 3");
  ASSERT_EQ(equiv.size(), 6u);
  EXPECT_EQ(equiv[0], "    ... Search for equivalent reflections of:    1   2   3");
  EXPECT_EQ(answer(r.log, "HKL_DIFF A.HKL B.HKL"), (Lines{"    >> HKL_diff.hkl file has been created."}));
  EXPECT_EQ(vxtest::ReadLines((dir_ / "work" / "HKL_diff.hkl").string()), (Lines{"   2   0   0   30.00    5.00"}));
  const Lines fcf = answer(r.log, "FCF_FILE X");
  EXPECT_EQ(fcf, (Lines{"    >> FCF file name: x.fcf", "   ", "        R1 =     0.1111", "       wR2 =     0.2346"}));
}

TEST_F(TabrixExecutor, MatmulAsksForTwoMatricesUntilEachIsRead) {
  tabrix_test::Run r = Session("matmul\n1 0 0 0 1 0 0 0\n1 0 0 0 1 0 0 0 1\n1 2 3 4 5 6 7 8 9\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(answer(r.log, "MATMUL"),
            (Lines{"    > Enter matrix #1 components (m11 m12 m13 ... m33):", "   ", "    ... bad input for matrix #1 !!!",
                   "   ", "    > Enter matrix #1 components (m11 m12 m13 ... m33):", "   ",
                   "    > Enter matrix #2 components (m11 m12 m13 ... m33):", "   ", "    . matrix 1:",
                   "               1.0000   0.0000   0.0000", "               0.0000   1.0000   0.0000",
                   "               0.0000   0.0000   1.0000", "   ", "    . matrix 2:",
                   "               1.0000   2.0000   3.0000", "               4.0000   5.0000   6.0000",
                   "               7.0000   8.0000   9.0000", "   ", "    . matrix 1 * matrix 2:",
                   "               1.0000   2.0000   3.0000", "               4.0000   5.0000   6.0000",
                   "               7.0000   8.0000   9.0000"}));
  // The end of the keyboard ends the program, never a prompt for ever.
  r = Session("matmul\n1 0 0 0 1 0 0 0 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, " => End of the keyboard input: the program is stopped."), 1);
}

TEST_F(TabrixExecutor, ConnectivityAndTheReflectionListRunAtThePrompt) {
  tabrix_test::Run r = Session(
      "conn c1\ncell 5 5 5 90 90 90\nsg p 1\natom c1 c 0 0 0\nconn c1 2.5\ngen_hkl 2theta_min=0 2theta_max=90\n"
      "&pdp\n");
  EXPECT_EQ(answer(r.log, "CONN C1"), (Lines{"   CELL keyword is mandatory for connectivity calculations"}));
  const Lines conn = answer(r.log, "CONN C1 2.5");
  EXPECT_EQ(tabrix_test::count_containing(conn, "   >> Atomic connectivity calculation"), 1);
  EXPECT_EQ(tabrix_test::count_containing(conn, Refused), 0);
  // Without a wavelength a 2theta range has nothing to go on; PDP takes the Cu line of the anode table.
  const Lines gen = answer(r.log, "GEN_HKL 2THETA_MIN=0 2THETA_MAX=90");
  EXPECT_EQ(tabrix_test::count_containing(gen, "WAVE parameter (wavelength in A) is a mandatory parameter"), 1);
  const Lines pdp = answer(r.log, "&PDP");
  EXPECT_EQ(tabrix_test::count_containing(pdp, "    . hkl list generation (l= 1.54060 A)"), 1);
  EXPECT_EQ(tabrix_test::count_containing(pdp, "X-ray diffraction pattern has been created (tabrix_pat.xy and"), 1);
  EXPECT_EQ(tabrix_test::count_containing(r.log, Refused), 0);
}

TEST_F(TabrixExecutor, ActaSendsTheCellAndTheCrystalToTabrixCif) {
  tabrix_test::Run r = Session("acta\ncell 5 6 7 90 95 90\ncif_off\nsize 0.3 0.1 0.2\nacta\nsize 0.3 0.1 0.2\n");
  EXPECT_EQ(r.status, 0);
  const Lines cif = vxtest::ReadLines((dir_ / "work" / "tabrix.cif").string());
  EXPECT_EQ(count_containing(cif, "data_tabrix"), 1);  // a later ACTA goes on in the same file, without a header
  EXPECT_EQ(count_containing(cif, "_cell_angle_beta                      95.00000"), 1);
  EXPECT_EQ(count_containing(cif, "_exptl_crystal_size_max                 0.300"), 1);  // the size after CIF_OFF is not
  EXPECT_EQ(count_containing(r.log, "Results in CIF format are stored in tabrix.cif file."), 1);
}

TEST_F(TabrixExecutor, AnArchiveCifMakesTheArchiveFilesAndTheAuthorBlockBeforeItIsRead) {
  const fs::path work = dir_ / "work";
  { std::ofstream(work / "archive.cif") << "data_x\n"; }
  { std::ofstream(work / "archive_tabrix.cif") << "kept\n"; }
  tabrix_test::Run r = run_tabrix(VX_PROGRAM_PATH, work, {}, "x\n2\narchive.cif\n0\n", dir_ / "program");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxtest::ReadLines((work / "archive_tabrix.cif").string()), (Lines{"kept"}));
  const Lines cif = vxtest::ReadLines((work / "tabrix.cif").string());
  ASSERT_FALSE(cif.empty());
  EXPECT_EQ(cif[0], std::string(59, '#'));
  // The author block follows the header, from the settings' user ("?" without a settings file).
  EXPECT_EQ(count_containing(cif, "data_global"), 1);
  EXPECT_EQ(count_containing(cif, "_publ_contact_author_name          '?, ?'"), 1);
  EXPECT_EQ(count_containing(r.log, Refused + "structure-file inputs"), 0);
  EXPECT_EQ(count_containing(r.log, "  > No cell parameters in the CIF file !"), 1);
  // Any other CIF asks for nothing.
  fs::remove(work / "tabrix.cif");
  { std::ofstream(work / "job.cif") << "data_x\n"; }
  r = run_tabrix(VX_PROGRAM_PATH, work, {}, "x\n2\njob.cif\n0\n", dir_ / "program");
  EXPECT_FALSE(fs::exists(work / "tabrix.cif"));
}

TEST_F(TabrixExecutor, TheBatchRunsItsStepsInTheirFixedOrder) {
  {
    std::ofstream(dir_ / "work" / "b.txt") << "pause\ndata_neutrons\nkeys cell wave\nman conn\ncell 5\nmendel fe\ndist c1 c2\n";
  }
  tabrix_test::Run r = run_tabrix(VX_PROGRAM_PATH, dir_ / "work", {}, "x\n2\nb.txt\n\n0\n", dir_ / "program");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> order;
  for (const std::string& l : r.log) {
    if (l.find(Refused) != std::string::npos) order.push_back(l.substr(l.find(Refused) + Refused.size()));
    if (l == "    >> Fe:") order.push_back("mendel");
    if (l.find("Element        coherent scattering length") != std::string::npos) order.push_back("data_neutrons");
    if (l.find("TABRIX keywords list") != std::string::npos) order.push_back("keys");
    if (l.find("  > CONN:") != std::string::npos) order.push_back("help");
    if (l.find(". unit cell volume :") != std::string::npos) order.push_back("cell");
    if (l.find("Press <Enter> to continue") != std::string::npos) order.push_back("pause");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"help", "keys", "cell", "mendel", "data_neutrons", "pause"}));
}

// The ion and element look-ups: MAG and SHANNON at the prompt only, the nuclide table at the prompt only.
TEST_F(TabrixExecutor, IonAndElementDataAtThePromptAndInAFile) {
  tabrix_test::Run r = Session("mag mn3+\nmag mn+3\nshannon cu+2\ndata_neutrons gd_157\nmendel 0 fe\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(answer(r.log, "MAG MN3+").back(), "     Mn3+   3d4   5D0                 0      4/2         4.90     4.9");
  EXPECT_TRUE(answer(r.log, "MAG MN+3").empty());
  EXPECT_EQ(answer(r.log, "SHANNON CU+2").size(), 6u);
  const Lines gd = answer(r.log, "DATA_NEUTRONS GD_157");
  ASSERT_EQ(gd.size(), 106u);
  EXPECT_EQ(gd[0], "       Element : Gd_157");
  EXPECT_TRUE(answer(r.log, "MENDEL 0 FE").empty());
  // In a keyword file MAG and SHANNON list nothing and DATA_NEUTRONS gives the element table with its plots.
  { std::ofstream(dir_ / "work" / "k.txt") << "mag fe\nshannon pb\ndata_neutrons gd_157 plot\n"; }
  r = run_tabrix(VX_PROGRAM_PATH, dir_ / "work", {}, "x\n2\nk.txt\n\n0\n", dir_ / "program");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "p_calc_g"), 0);
  EXPECT_EQ(count_containing(r.log, "    ion   ec     CN"), 0);
  EXPECT_EQ(count_containing(r.log, "Element : Gd_157"), 0);
  EXPECT_EQ(count_containing(r.log, "Element        coherent scattering length (10-12 cm)"), 1);
  for (const char* f : {"neutrons_bcoh.pgf", "neutrons_sedinc.pgf", "neutrons_sea.pgf"}) {
    EXPECT_TRUE(fs::exists(dir_ / "work" / f)) << f;
  }
  EXPECT_FALSE(fs::exists(dir_ / "work" / "neutrons_Gd_157_mod.pgf"));
}

}  // namespace
