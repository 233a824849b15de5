// Whole runs of the calculator: the start menu, the paths not built and the stops with their exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "structfiles/ORVL_Structure_Files.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

const std::string Refused = " => Not available in this build: ";

class TabrixRunTest : public tabrix_test::RunTest {
 protected:
  TabrixRunTest() : RunTest("tabrix_run_", false) {}
  // A browser in the settings that writes its arguments, one a line, into the file given.
  void write_stub_browser(const fs::path& args) {
    const fs::path stub = settings_ / "browser.sh";
    {
      std::ofstream b(stub);
      b << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << args.string() << "\"\n";
    }
    fs::permissions(stub, fs::perms::owner_all);
    std::ofstream(settings_ / "tabrix.ini") << "[EXTERNAL APPLICATIONS]\n    browser = " << stub.string() << "\n\n";
  }
};

TEST_F(TabrixRunTest, ATypedSessionMatchesItsGoldenLogAndRecord) {
  // The prompt at once, the menu after it: 8 brings the menu back, 0 stops.
  const std::string keyboard =
      "\n   \ncell 5 6 7 90 90 90 ! silicon\n#comment\n  # no comment\n! note\n  ! note\nunit 3\nsvz\n"
      "expert\nwc\n&svz\nuser\nEND 1\ngen_sat\nexit now\n8\n0\n";
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  tabrix_test::Run r = Tabrix({}, keyboard);
  EXPECT_EQ(r.status, 0);  // &SVZ looks for its import file, which is not there
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/shell", "typed_session.log"));
  EXPECT_EQ(r.screen, r.log);
  vxtest::ExpectSameLines(vxtest::ReadLines((work_ / "tabrix.qvl").string()),
                          vxtest::Fixture("tabrix/shell", "typed_session.qvl"));
}

TEST_F(TabrixRunTest, ATypedSessionOfCrystalDataMatchesItsGoldenLogAndRecord) {
  // The seven crystal systems, the beam and the wavelength, the contents three ways, atoms with fractions,
  // a symmetry operator, a vector, the size and the space group, every one of them answered.
  std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/session_cells.txt");
  const std::string keyboard((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  tabrix_test::Run r = Tabrix({}, keyboard);
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/shell", "session_cells.log"));
  EXPECT_EQ(r.screen, r.log);
  vxtest::ExpectSameLines(vxtest::ReadLines((work_ / "tabrix.qvl").string()),
                          vxtest::Fixture("tabrix/shell", "session_cells.qvl"));
}

TEST_F(TabrixRunTest, EndWordsAndTheEndOfTheKeyboard) {
  struct Case {
    std::string keyboard;
    int status, menus, notes;
  };
  const std::vector<Case> cases = {
      {"", 0, 0, 1},          // the end of the input at the prompt ends as XX does
      {"xx\n", 0, 0, 1},      {"QQ\n", 0, 0, 1},     {"00\n", 0, 0, 1},
      {"x\n", 0, 1, 0},       // the end of the input at the menu ends the session
      {"Quit\n0\n", 0, 1, 0}, {"stop 2\nX\n", 0, 1, 0}, {"EXITS\nx\n", 0, 1, 0}, {"end\nxX\n", 0, 1, 0},
      {"ENDS\nx\n", 0, 1, 0}, {"q\n\nXX\n", 0, 1, 1}, {"cell 1\nxx\n", 0, 0, 1}, {"sg p 1\nxx\n", 0, 0, 1},
  };
  for (const Case& c : cases) {
    tabrix_test::Run r = Tabrix({}, c.keyboard);
    EXPECT_EQ(r.status, c.status) << c.keyboard;
    EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), c.menus) << c.keyboard;
    EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored in tabrix.log file."), c.notes) << c.keyboard;
  }
}

TEST_F(TabrixRunTest, ASessionWithoutATypedLineLeavesTheRecordFileAsItWas) {
  // Started without arguments and ended before any keyword: no record is created, and one there keeps its lines.
  for (const std::string keyboard : {"", "xx\n", "x\n0\n", "\n\nQQ\n", "! a remark\nxx\n"}) {
    fs::remove(work_ / "tabrix.qvl");
    EXPECT_EQ(Tabrix({}, keyboard).status, 0) << keyboard;
    EXPECT_FALSE(fs::exists(work_ / "tabrix.qvl")) << keyboard;
    { std::ofstream(work_ / "tabrix.qvl") << "CELL 9\n"; }
    EXPECT_EQ(Tabrix({}, keyboard).status, 0) << keyboard;
    EXPECT_EQ(vxtest::ReadLines((work_ / "tabrix.qvl").string()), Lines{"CELL 9"}) << keyboard;
  }
  // A typed line replaces the earlier record.
  EXPECT_EQ(Tabrix({}, "cell 5\nxx\n").status, 0);
  EXPECT_EQ(vxtest::ReadLines((work_ / "tabrix.qvl").string()), Lines{"CELL 5"});
}

TEST_F(TabrixRunTest, WriteCellListsTheCellOnceOneIsKnown) {
  tabrix_test::Run r = Tabrix({}, "write_cell\ncell 10 10 10 10 10 90\nwc\nexpert\nwc\ncell 4 4 6\nOUTPUT_CELL\n"
                                  "&wc\nwrite_cell cart\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "Cell parameters has to be known for WRITE_CELL keyword"), 2);
  EXPECT_EQ(count_containing(r.log, "  ! Wrong CELL parameters: the cell 10 10 10 10 10 90 is no cell a crystal can have"),
            1);
  EXPECT_EQ(count_containing(r.log, " > Unknown WC keyword !"), 1);
  EXPECT_EQ(count_containing(r.log, ". unit cell volume :           96.00 A3"), 3);
  // CART lists the metrics of the cell, and its scratch file is gone afterwards.
  EXPECT_EQ(count_containing(r.log, "Metric information:"), 1);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_FALSE(fs::exists(work_ / "orvl_cell.out"));
}

TEST_F(TabrixRunTest, SizeListsTheCrystalVolumeAndItsRadius) {
  tabrix_test::Run r = Tabrix({}, "titl si\nz 4\nsize 0.3 0.2 0.1\ncrystal_size 0 1 1\nsize 1 x 1\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_EQ(count_containing(r.log, "  . TITL: SI"), 1);
  const Lines listing = {"   ",
                         "            Crystal dimensions ",
                         "            ------------------",
                         "   ",
                         "   ",
                         "              > Crystal size (mm)   :   0.300  0.200  0.100",
                         "   ",
                         "        . Crystal volume (mm3)             :  0.00600",
                         "        . Crystal equiv. radius <Req> (mm) :  0.11273",
                         "   "};
  const auto at = std::search(r.log.begin(), r.log.end(), listing.begin(), listing.end());
  EXPECT_NE(at, r.log.end());
  EXPECT_EQ(count_containing(r.log, "        . Crystal volume (mm3)             :  0.00000"), 1);  // a zero dimension
  EXPECT_EQ(count_containing(r.log, "Crystal dimensions"), 2);  // the bad value lists nothing
}

// Menu choice 7 opens the program's web page in the browser of the settings, the address one argument of its own,
// and the menu comes back.
TEST_F(TabrixRunTest, MenuChoiceSevenOpensTheWebSite) {
  const fs::path args = settings_ / "args.txt";
  write_stub_browser(args);
  tabrix_test::Run r = Tabrix({}, "x\n7\nXX\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxtest::ReadLines(args.string()), (Lines{"https://vardex-viduv.org/tabrix"}));
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 2);
}

// HTML writes the guide, says so and stops; HTML_BROWSE opens it in the browser of the settings; MAN_HTML does the
// same from a keyword file and the run goes on.
TEST_F(TabrixRunTest, TheHTMLGuide) {
  const fs::path page = work_ / "tabrix.html";
  tabrix_test::Run r = Tabrix({"HTML"});
  EXPECT_EQ(r.status, 0);
  // The guide the suite ships (the launcher's web commands open it) is this page as HTML writes it.
  vxtest::ExpectSameLines(vxtest::ReadLines(page.string()), vxtest::ReadLines(VX_SHARE_DIR "/Html/Tabrix/tabrix.html"));
  EXPECT_EQ(count_containing(r.log, "   The Tabrix user's guide (tabrix.html) in HTML format has been created."), 1);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 0);

  const fs::path args = settings_ / "args.txt";
  write_stub_browser(args);
  fs::remove(page);
  r = Tabrix({"HTML_BROWSE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(page));
  EXPECT_EQ(vxtest::ReadLines(args.string()), (Lines{"tabrix.html"}));

  fs::remove(page);
  fs::remove(args);
  { std::ofstream(work_ / "guide.qvl") << "MAN_HTML\nCELL 5 6 7 90 90 90\n"; }
  r = Tabrix({"guide.qvl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(page));
  EXPECT_FALSE(fs::exists(args));  // no BROWSE word
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_EQ(count_containing(r.log, "in HTML format has been created."), 1);
  EXPECT_EQ(count_containing(r.log, "unit cell volume :          210.00 A3"), 1);  // the run went on with the cell

  fs::remove(page);
  r = Tabrix({}, "html_man browse\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(page));
  EXPECT_EQ(vxtest::ReadLines(args.string()), (Lines{"tabrix.html"}));
}

// ACTA, then a cell with its esds, atoms and a group: the group's report writes the cell with the esds as typed,
// the group and the atoms into tabrix.cif, which reads back through the suite's CIF reader.
TEST_F(TabrixRunTest, AnActaRunWritesTheCellWithItsEsds) {
  { std::ofstream(work_ / "acta.qvl") << "ACTA\nCELL 7.1234(12) 8.5 9.25 90 101.5(2) 90\nATOM O1 O 0.1 0.2 0.3\nSG P 21/c\n"; }
  tabrix_test::Run r = Tabrix({"acta.qvl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  const Lines text = vxtest::ReadLines((work_ / "tabrix.cif").string());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::count(text.begin(), text.end(), "data_tabrix"), 1);
  EXPECT_EQ(count_containing(text, "_cell_length_a                          7.1234(12)"), 1);
  ORVL_Structure_Files::Text_Lines lines(static_cast<int>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) lines(static_cast<int>(i) + 1) = text[i];
  vx::rt::FVec<float, 6> cell{}, sig{};
  int first = 1;
  ORVL_Structure_Files::Read_CIF_Cell(lines, first, lines.size(), cell, &sig);
  const float expected[6] = {7.1234f, 8.5f, 9.25f, 90.f, 101.5f, 90.f}, esd[6] = {0.0012f, 0.f, 0.f, 0.f, 0.2f, 0.f};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(cell(i), expected[i - 1], 1e-4f) << i;
    EXPECT_NEAR(sig(i), esd[i - 1], 1e-5f) << i;
  }
  ORVL_Cell_Metrics::Cell_Type c;
  ORVL_Crystallographic_Symmetry::Space_Group g;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::Read_CIF_Structure(lines, lines.size(), c, g, atoms);
  EXPECT_EQ(g.Number, 14);
  EXPECT_EQ(g.Multiplicity, 4);
  ASSERT_EQ(atoms.Atom_Count, 1);
  EXPECT_EQ(atoms.Atoms(1).Label.trimmed(), "O1");
  EXPECT_NEAR(atoms.Atoms(1).Position(2), 0.2f, 1e-5f);
}

// HELP and MAN write the manual, begun with the banner: with every keyword asked for, the about text, the help
// and the argument list; with names, their help alone. Menu choice 3 writes it too and goes on in tabrix.log.
TEST_F(TabrixRunTest, TheManualFile) {
  const auto file = [this](const std::string& name) { return vxtest::ReadLines((work_ / name).string()); };
  tabrix_test::Run r = Tabrix({"MAN", "ang", "mu"});
  EXPECT_EQ(r.status, 0);
  Lines manual = file("tabrix_manual.txt");
  EXPECT_EQ(count_containing(manual, "  > ANG:"), 1);
  EXPECT_EQ(count_containing(manual, "  > ABSORPTION:"), 1);
  EXPECT_EQ(count_containing(manual, "Facilities implemented in Tabrix:"), 0);
  EXPECT_EQ(count_containing(manual, "TABRIX manual stored"), 0);
  EXPECT_EQ(count_containing(manual, "*****************************************************************"), 2);

  r = Tabrix({"help"});
  EXPECT_EQ(r.status, 0);
  manual = file("tabrix_manual.txt");
  EXPECT_EQ(count_containing(manual, "    Facilities implemented in Tabrix:"), 1);
  EXPECT_EQ(count_containing(manual, ">>> LIST OF TABRIX KEYWORDS:"), 1);
  EXPECT_EQ(count_containing(manual, "  > ABSENT_HKL:"), 1);
  EXPECT_EQ(count_containing(manual, Refused), 0);
  // Every keyword of the table once: the list keywords named twice in it twice, CREATE_PCR (no keyword) never.
  EXPECT_EQ(count_containing(manual, "  > LIST_SG:"), 2);
  EXPECT_EQ(count_containing(manual, "  > LIST_MAT:"), 2);
  EXPECT_EQ(count_containing(manual, "> CREATE_PCR"), 0);
  EXPECT_EQ(count_containing(manual, "  > DIST_DHA:"), 1);  // DHA's own topic writes nothing
  vxtest::ExpectSameLines(manual, vxtest::Fixture("tabrix/help", "tabrix_manual.txt"));
  EXPECT_EQ(count_containing(manual, "unknown"), 0);
  EXPECT_EQ(count_containing(manual, "   > NO_OUT :"), 1);
  EXPECT_EQ(manual[manual.size() - 2], "     TABRIX manual stored in TABRIX_manual.txt file.");

  r = Tabrix({}, "x\n3\nXX\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "   TABRIX manual stored in TABRIX_manual.txt file."), 1);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 2);
  EXPECT_EQ(count_containing(file("tabrix_manual.txt"), "   > NO_OUT :"), 1);
}

// KEYS and CLA write their file, begun with the banner, and stop; menu choices 4 and 5 write the same list into it
// and go on in tabrix.log.
TEST_F(TabrixRunTest, TheKeysAndArgumentFiles) {
  const auto file = [this](const std::string& name) { return vxtest::ReadLines((work_ / name).string()); };
  tabrix_test::Run r = Tabrix({"KEYS"});
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(file("tabrix_keys.txt"), vxtest::Fixture("tabrix/help", "tabrix_keys.txt"));
  EXPECT_EQ(count_containing(r.screen, "     . ZUNIT"), 1);
  r = Tabrix({"cla"});
  EXPECT_EQ(r.status, 0);
  const Lines cla = file("tabrix_cla.txt");
  vxtest::ExpectSameLines(cla, vxtest::Fixture("tabrix/help", "tabrix_cla.txt"));
  // The argument help between its frame: 73 text lines and an empty line after each of the 15 entries.
  const auto first = std::find(cla.begin(), cla.end(), "       -----------------------------------------");
  ASSERT_NE(first, cla.end());
  const Lines help(first + 2, cla.end() - 3);
  EXPECT_EQ(std::count(help.begin(), help.end(), "   "), 15);
  EXPECT_EQ(help.size(), 73u + 15u);

  r = Tabrix({}, "x\n5\n4\nXX\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "   TABRIX commands line arguments stored in TABRIX_cla.txt file."), 1);
  EXPECT_EQ(count_containing(r.log, "   TABRIX keys stored in TABRIX_keys.txt file."), 1);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 3);
  EXPECT_EQ(count_containing(r.log, "     . ZUNIT"), 0);  // the list is in the file only
  EXPECT_EQ(count_containing(file("tabrix_keys.txt"), "     . ZUNIT"), 1);
  EXPECT_EQ(count_containing(file("tabrix_cla.txt"), "   > NO_OUT :"), 1);
}

// NEWS writes every year into its file, begun with the banner, and stops; menu choice 6 writes them on the screen
// and into the same file, and goes on in tabrix.log.
TEST_F(TabrixRunTest, TheNewsFile) {
  const auto file = [this](const std::string& name) { return vxtest::ReadLines((work_ / name).string()); };
  tabrix_test::Run r = Tabrix({"news"});
  EXPECT_EQ(r.status, 0);
  const Lines news = file("tabrix_news.txt");
  vxtest::ExpectSameLines(news, vxtest::Fixture("tabrix/help", "tabrix_news.txt"));
  EXPECT_EQ(count_containing(r.screen, "   . Nov. 09:"), 0);  // the text mode writes the file alone
  EXPECT_EQ(news[news.size() - 2], "  TABRIX news are stored in the TABRIX_news.txt file.");

  r = Tabrix({}, "x\n6\nXX\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "   . Nov. 09:"), 1);
  EXPECT_EQ(count_containing(r.log, "   TABRIX news in TABRIX_news.txt file."), 1);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 2);
  const Lines menu = file("tabrix_news.txt");
  EXPECT_EQ(count_containing(menu, "   . Nov. 09:"), 1);
  EXPECT_EQ(count_containing(menu, "TABRIX news in TABRIX_news.txt file."), 0);
}

TEST_F(TabrixRunTest, TheArchiveAssemblyWithoutItsFilesStops) {
  // The archive assembly says its options in the argument echo; without its CIF files it stops with status 1.
  tabrix_test::Run r = Tabrix({"CREATE_ARCHIVE", "ambi", "INCLUDE_HKL"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, "CIF files does not exist. Program will be stopped !"), 1);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  const Lines echo = {"    . Create_archive options  : ", "          - include hkl file   : Y",
                      "          - include squeeze    : Y"};
  const auto at = std::search(r.log.begin(), r.log.end(), echo.begin(), echo.end());
  EXPECT_NE(at, r.log.end());
}

TEST_F(TabrixRunTest, TheCommandLineDebugWordsOpenTheTrace) {
  tabrix_test::Run r = Tabrix({"DEBUG_2", "NO_OUT"}, "cell 5\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_EQ(count_containing(r.log, ". arg."), 0);  // both words were taken out
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 0);
  const Lines trace = vxtest::ReadLines((work_ / "tabrix_debug.txt").string());
  const std::string stars = " " + std::string(75, '*');
  const Lines head = {" ", stars, "      TABRIX_debug.txt file (TABRIX version : May 2016)", "           . debug level : 2",
                      stars, " ", " COMMAND LINE :  DEBUG_2 NO_OUT", "  . arg_1 : DEBUG_2", "  . arg_2 : NO_OUT", " ",
                      " NEW COMMAND LINE : ", ""};
  ASSERT_GE(trace.size(), head.size());
  EXPECT_EQ(Lines(trace.begin(), trace.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(trace[head.size()], " TABRIX_ini" + std::string(22, ' ') + ": " + settings_.string() + "/tabrix.ini");
  // No settings file: the start values, around the line that says so.
  const std::string missing = " !! " + settings_.string() + "/tabrix.ini does not exist. Default values will be used.";
  const auto at = std::find(trace.begin(), trace.end(), missing);
  ASSERT_NE(at, trace.end());
  EXPECT_EQ(*(at - 2), " COMPUTING_publication_material  : TABRIX (V. Viduv, local program, 2016)");
  EXPECT_EQ(*(at + 2), " SEARCH_I_sig                    :  3.00    ! sigma_I (used in the SEARCH_GROUP routine)");
  EXPECT_EQ(count_containing(trace, " " + std::string(60, '-')), 1);
  EXPECT_EQ(count_containing(trace, " N_Pattern step                  :  0.02500   !"), 1);
  EXPECT_EQ(count_containing(trace, " . debug_level 2 :  routine = IDENTIFICATION_QVL_KEYWORDS"), 1);
  EXPECT_EQ(count_containing(trace, " . debug_level 2 :  routine = VOLUME_CALCULATION"), 1);
}

TEST_F(TabrixRunTest, ASettingsFileThatAsksForTheTraceOpensItAndEchoesWhatFollows) {
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  { std::ofstream(settings_ / "tabrix.ini", std::ios::app) << "\n[OPTIONS]\ndebug_level_3 = 1\n"; }
  tabrix_test::Run r = Tabrix({}, "xx\n");
  EXPECT_EQ(r.status, 0);
  const Lines trace = vxtest::ReadLines((work_ / "tabrix_debug.txt").string());
  EXPECT_EQ(count_containing(trace, "           . debug level : 3"), 1);
  EXPECT_EQ(count_containing(trace, "USER_name"), 0);  // read before the trace was asked for
  const std::vector<std::string> lines = {
      " Debug_mod_level_3               : 1     ! ",
      " X_pattern scale                 :    0.01000   !",
      " Pattern Xmax                    :  140.00000   !",
      " User matrix # 2                 :    -1.  0.  0.    0. -1.  0.    0.  0. -1.   ! inversion",
      " User shortcut # 1               : cc" + std::string(30, ' ') + " = CELL 5.4309",
      " Absorption_correction_cif_ref   : ?"};
  for (const std::string& l : lines) EXPECT_EQ(std::count(trace.begin(), trace.end(), l), 1) << l;
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[trace.size() - 2], "");
  EXPECT_EQ(trace.back(), " . debug_level 2 :  routine = INTERACTIVE_MODE (KEYBOARD)");
}

TEST_F(TabrixRunTest, DebugKeywordsAtThePrompt) {
  tabrix_test::Run r = Tabrix({}, "debug_2\n&debug_2\nchem C24H30N2O4\n&debug_off\ncell 5\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, " > Debug mode (level 2) activated."), 1);  // the plain word needs expert mode
  EXPECT_EQ(count_containing(r.log, " > Debug mode OFF."), 1);
  const std::string stars = " " + std::string(75, '*');
  // Opened before the switches change: no level line; closed by DEBUG_OFF, so CELL leaves nothing.
  const Lines trace = {" ",
                       stars,
                       "      TABRIX_debug.txt file (TABRIX version : May 2016)",
                       stars,
                       " ",
                       " . debug_level 2 :  routine = IDENTIFICATION_QVL_KEYWORDS",
                       " . debug_level 2 :  routine = DECODE_CHEM_STRING",
                       " . debug_level 2 :  routine = INSERT_BLANK",
                       " . debug_level 2 :  routine = MOLECULAR_WEIGHT",
                       " . debug_level 2 :  routine = IDENTIFICATION_QVL_KEYWORDS"};
  EXPECT_EQ(vxtest::ReadLines((work_ / "tabrix_debug.txt").string()), trace);

  // DEBUG echoes every setting in force.
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  r = Tabrix({}, "&debug\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, " > Debug mode activated."), 1);
  const Lines echo = vxtest::ReadLines((work_ / "tabrix_debug.txt").string());
  const std::vector<std::string> lines = {
      " TABRIX_ini        :             : " + settings_.string() + "/tabrix.ini",
      " WEB_name                        : IUCR",
      " MEASUREMENT_device_type         : 'APEXII, Bruker-AXS'",
      " SEARCH_I_sig                    :  3.00    ! sigma_I (used in the SEARCH_GROUP routine)",
      " Max_ref                         :     200000    ! Max. number of hkl reflections in a file",
      " temperature                     :  -123.00  ! experimental temperature",
      " CIF_format80                    : 1     ! ",
      " Skip_start_menu                 : 0     !",  // used up by the session it started
      " hkl_format                      : (3I4,2F8.2)  !",
      " Neutron pattern scale           :  100.00000   !",
      " User matrix # 1                 :     0.  1.  0.    1.  0.  0.    0.  0. -1.   ! a and b exchanged"};
  for (const std::string& l : lines) EXPECT_EQ(std::count(echo.begin(), echo.end(), l), 1) << l;
  EXPECT_EQ(count_containing(echo, "Ka1 Cu for pdp simulation"), 0);  // expert mode only
  fs::remove(settings_ / "tabrix.ini");

  fs::remove(work_ / "tabrix_debug.txt");
  fs::create_directories(work_ / "tabrix_debug.txt");
  r = Tabrix({"DEBUG"}, "xx\n");
  EXPECT_EQ(count_containing(r.screen, "  !! Problem opening tabrix_debug.txt file (Is a directory) !!"), 1);
  EXPECT_EQ(count_containing(r.log, Refused), 0);  // debug mode is off again
  EXPECT_EQ(r.status, 0);
}

TEST_F(TabrixRunTest, ElevenWordsStopBeforeTheLog) {
  tabrix_test::Run r = Tabrix(std::vector<std::string>(11, "w"), "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.screen, "Number of arguments in the command line too large (max. = 10) !"), 1);
  EXPECT_FALSE(fs::exists(work_ / "tabrix.log"));
}

TEST_F(TabrixRunTest, TheSettingsFileShapesTheSession) {
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  { std::ofstream(work_ / "tabrix.ini") << "[OPTIONS]\nskip_start_menu = no\n[USER SHORTCUTS]\nc = cell 5 6 7\n"; }
  // The settings of the working folder win: the menu comes first, and "c" stands for its cell.
  tabrix_test::Run r = Tabrix({}, "1\nc 6 6 6\ncc\nreset\ntitl after\nx\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "TABRIX main menu"), 2);
  EXPECT_EQ(count_containing(r.log, "    >> Input command: CELL 5 6 7"), 1);
  EXPECT_EQ(count_containing(r.log, "    >> Input command: CC"), 1);  // the program folder's shortcut is not read
  EXPECT_EQ(count_containing(r.log, "    >> Input command: RESET"), 1);
  EXPECT_EQ(count_containing(r.screen, Refused), 0);
  EXPECT_EQ(vxtest::ReadLines((work_ / "tabrix.qvl").string()), (Lines{"CELL 5 6 7", "CC", "RESET", "TITL AFTER"}));

  // Without it the program folder's file is read: its shortcut works and the menu is skipped.
  fs::remove(work_ / "tabrix.ini");
  r = Tabrix({}, "cc\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "    >> Input command: CELL 5.4309"), 1);
  EXPECT_EQ(count_containing(r.screen, "TABRIX main menu"), 0);
}

TEST_F(TabrixRunTest, CrystalDataAtThePromptAndWhatIsRefusedOfIt) {
  struct Case {
    std::string keyboard;
    std::string refused;  // "" when nothing is
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"wave 1.54\nxx\n", "", "    > WAVELENGTH (A):   1.54060"},
      {"beam neut 1.2\nxx\n", "", "      . beam_type: neutrons"},
      {"spgr p 21/c\nxx\n", "", "    > SPACE GROUP : P 21/C"},
      {"sfac c h\n24 30\nxx\n", "", "    > Enter UNIT values:"},
      {"cont c 24 h 30\nxx\n", "", "    > CONT C 24 H 30"},
      {"chem C24H30N2O4\nxx\n", "", "   >> Molecular formula:  C24 H30 N2 O4"},
      {"cell 5\nchem C24H30N2O4\nxx\n", "", "   >> Density (g/cm3)    ="},
      {"cell 5\nchem C24H30N2O4\nmu\ntransmission 0.1\nxx\n", "", "    >> Input command: TRANSMISSION 0.1"},
      {"atom c1 c 1/2 1/4 0\nxx\n", "", "    > ATOM:     C1     C  0.500000  0.250000  0.000000"},
      {"hkl 1 0 0\nxx\n", "", "     CELL parameters have to be known for d_hkl calculation ..."},
      {"cell 5\nhkl 1 0 0\nxx\n", "", "    . d_hkl CALCULATIONS"},
      {"cell 5\nsf_hkl 1 0 0\nxx\n", "", "    > Structure factor calculation for :   1.00  0.00  0.00"},
      {"cell 5\nsg f m -3 m\nsf_hkl 1 1 1\nxx\n", "", "    !! No input atoms !!"},
      {"qvec 1/2 0 0\nxx\n", "", "    > QVEC:   0.50  0.00  0.00"},
      {"supercell 2 2 2\nxx\n", "", "    > SUPERCELL:  2a *  2b *  2c"},
      {"symm -x,y,-z\nxx\n", "", ""},
      {"acta\nxx\n", "", "Results in CIF format are stored in tabrix.cif file."},
  };
  for (const Case& c : cases) {
    tabrix_test::Run r = Tabrix({}, c.keyboard);
    EXPECT_EQ(r.status, c.refused.empty() ? 0 : 1) << c.keyboard;
    if (c.refused.empty()) {
      EXPECT_EQ(count_containing(r.log, Refused), 0) << c.keyboard;
    } else {
      EXPECT_EQ(count_containing(r.log, Refused + c.refused), 1) << c.keyboard;
    }
    if (!c.shown.empty()) {
      EXPECT_EQ(count_containing(r.log, c.shown), 1) << c.keyboard;
    }
  }
  // The UNIT values typed after SFAC are recorded as the UNIT line a keyword file needs.
  Tabrix({}, "sfac c h\n 24, 30\nxx\n");
  EXPECT_EQ(vxtest::ReadLines((work_ / "tabrix.qvl").string()), (Lines{"SFAC C H", "UNIT 24, 30"}));
  // A settings file read again by RESET that asks for the trace keeps it.
  { std::ofstream(work_ / "tabrix.ini") << "[OPTIONS]\ndebug = yes\n"; }
  EXPECT_EQ(Tabrix({}, "reset\nxx\n").status, 0);
  EXPECT_TRUE(fs::exists(work_ / "tabrix_debug.txt"));
  fs::remove(work_ / "tabrix.ini");
  // The end of the keyboard where SFAC waits for its UNIT values stops the run.
  tabrix_test::Run r = Tabrix({}, "sfac c h\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, "End of the keyboard input"), 1);
}

TEST_F(TabrixRunTest, AKeywordFileIsFoundWhateverTheCaseItIsTypedIn) {
  { std::ofstream(work_ / "Job.qvl") << "CELL 5\n"; }
  tabrix_test::Run r = Tabrix({"JOB.QVL"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "  Input TABRIX file: job.qvl"), 1);
  EXPECT_EQ(count_containing(r.log, ". unit cell volume :          125.00 A3"), 1);
  EXPECT_EQ(count_containing(r.screen, "does not exist"), 1);  // the settings file only
}

TEST_F(TabrixRunTest, AKeywordFileOnTheCommandLineRunsLineByLineAsIfTyped) {
  // The record of the typed session of crystal data runs again: the same answers, no prompt, the closing notes.
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/session_cells.qvl", work_ / "cells.qvl");
  tabrix_test::Run r = Tabrix({"cells"});
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/shell", "file_session.log"));
  EXPECT_EQ(r.screen, r.log);
  EXPECT_FALSE(fs::exists(work_ / "tabrix.qvl"));  // a file session records nothing
}

TEST_F(TabrixRunTest, AKeywordFileEndsAtItsEndOrAtAnEndWord) {
  struct Case {
    std::string file;
    int status, cells, notes;
  };
  const std::vector<Case> cases = {
      {"cell 5\n", 0, 1, 1},
      {"cell 5\nexit\ncell 6\n", 0, 1, 1},  // the session ends, the run ends with the closing notes
      {"cell 5\nend\ncell 6\n", 0, 1, 1},
      {"cell 5\nend 1\ncell 6\n", 0, 2, 1},
      {"cell 5\nxx\ncell 6\n", 0, 1, 1},
      {"! only a remark\n\n#\n", 0, 0, 1},
      {"  # no remark\ncell 5 ! silicon\n", 0, 1, 1},
      {std::string(5000, 'c') + "\ncell 5\n", 0, 1, 1},  // cut at 256: an unknown keyword
      {std::string("cell 5\0 6 7\n", 12) + "cell 6\n", 0, 1, 1},  // a read error, then the next line
  };
  for (const Case& c : cases) {
    { std::ofstream(work_ / "k.qvl", std::ios::binary) << c.file; }
    tabrix_test::Run r = Tabrix({"k.qvl"}, "cell 7\n");
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), c.cells) << c.file;
    EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored in tabrix.log file."), c.notes) << c.file;
    EXPECT_EQ(count_containing(r.log, "Enter keyword"), 0) << c.file;  // the keyboard is never read
  }
}

TEST_F(TabrixRunTest, SfacInAKeywordFileTakesTheNextLineAsItsUnitValues) {
  { std::ofstream(work_ / "k.qvl") << "sfac c h\n  unit 24 30\ncell 5\n"; }
  tabrix_test::Run r = Tabrix({"k.qvl"});
  EXPECT_EQ(r.status, 0);  // no cell yet when the contents come, so nothing of them is refused
  EXPECT_EQ(count_containing(r.log, "    > UNIT 24 30"), 1);
  EXPECT_EQ(count_containing(r.log, ">> Input command: UNIT"), 0);  // never offered as a keyword line
  EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), 1);
  // Without it the contents cannot be given: the run stops there.
  for (const std::string file : {"sfac c h\ncell 5\n", "sfac c h\n"}) {
    { std::ofstream(work_ / "k.qvl") << file; }
    r = Tabrix({"k.qvl"});
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_EQ(count_containing(r.log, "  ! UNIT string is missing ! "), 1) << file;
    EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), 0) << file;
    EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored"), 0) << file;
  }
}

TEST_F(TabrixRunTest, TheKindOfAnInputFileDecidesHowItIsRead) {
  // Structure files go to their readers, whatever their letter case; any other file is a batch run, the first
  // point deciding its kind.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"x.ins", true}, {"X.RES", true}, {"x.pcr", true}, {"x.txt", false}, {"x.cells.qvl", false}};
  for (const auto& [name, structure] : cases) {
    { std::ofstream(work_ / name) << "cell 5\n"; }
    tabrix_test::Run r = Tabrix({name});
    EXPECT_EQ(count_containing(r.log, Refused), 0) << name;
    EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), structure ? 0 : 1) << name;
    EXPECT_EQ(count_containing(r.log, "    >> Input command: CELL 5"), 0) << name;  // never as typed
    if (!structure) {
      EXPECT_EQ(r.status, 0) << name;
      EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored in tabrix.log file."), 1) << name;
    }
  }
}

TEST_F(TabrixRunTest, AMissingInputFileIsAskedForAgain) {
  { std::ofstream(work_ / "Data.qvl") << "cell 5\n"; }
  // The command line's file is missing: its name is asked for, and a missing answer asks again. A file named at
  // the prompt runs as a batch.
  tabrix_test::Run r = Tabrix({"none"}, "nothing\n\ndata\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, " >>> none.qvl does not exist !"), 1);
  EXPECT_EQ(count_containing(r.log, " >>> nothing.qvl does not exist !"), 1);
  EXPECT_EQ(count_containing(r.log, " >> Enter input file (.QVL): "), 2);
  EXPECT_EQ(count_containing(r.log, "  Input TABRIX file: data.qvl"), 1);
  EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), 1);
  // The other answers at the prompt.
  struct Case {
    std::string keyboard;
    int status;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"quit\n", 0, ""},
      {"EXIT\n", 0, ""},
      {"help conn\n", 0, ""},
      {"help ang\n", 0, ""},       // the help, and the prompt is done: nothing is read
      {"manganese.qvl\n", 0, ""},  // MAN and the words after its fourth character: ANESE.QVL is no keyword
      {"keys\n", 0, ""},  // the keyword list, then the end of the run
      {"", 1, ""},  // the end of the keyboard here stops the run
  };
  for (const Case& c : cases) {
    r = Tabrix({"none"}, c.keyboard);
    EXPECT_EQ(r.status, c.status) << c.keyboard;
    EXPECT_EQ(count_containing(r.log, Refused), c.refused.empty() ? 0 : 1) << c.keyboard;
    if (!c.refused.empty()) {
      EXPECT_EQ(count_containing(r.log, Refused + c.refused), 1) << c.keyboard;
    }
  }
}

TEST_F(TabrixRunTest, AKeywordFileFromMenuChoiceTwoRunsInTheBatchOrder) {
  // The same lines as the typed session: the values as they are read, then the steps in their fixed order, the
  // cell report before the space-group step, the absorption coefficient at the end of the chemistry.
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/tabrix.ini", settings_ / "tabrix.ini");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/shell/session_cells.qvl", work_ / "cells.qvl");
  tabrix_test::Run r = Tabrix({}, "x\n2\ncells\n0\n");
  EXPECT_EQ(r.status, 0);  // every step of this file is built
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/shell", "batch_session.log"));
  EXPECT_EQ(r.screen, r.log);
}

TEST_F(TabrixRunTest, TheBatchStepsKeepTheirOrderWhateverTheLineOrder) {
  struct Case {
    std::string file;
    int status, cells;
    std::vector<std::string> refused;  // in the order they must come
  };
  const std::vector<Case> cases = {
      {"sg p 21/c\ncell 5 6 7 90 95 90\n", 0, 1, {}},
      {"symm x,y,z\nsg p 1\nsize 1 1 1\nchem C2H6O\n", 0, 0, {}},
      {"chem C2H6O\ncell 5\n", 0, 1, {}},  // the chemistry ends in the absorption coefficient
      {"write_cell\ncell 5\n", 0, 2, {}},
      {"write_cell\n", 0, 0, {}},  // no cell: the step is skipped
      {"hkl 1 0 0\n", 0, 0, {}},   // no cell: no d-spacing asked for
      {"hkl 1 0 0\ncell 5\n", 0, 1, {}},
      {"sf_hkl 1 1 1\n", 0, 0, {}},  // no atoms: said, nothing computed
      {"cell 5\nend\nexit\nreset\ncell 6\n", 0, 1, {}},  // read to its end; the last cell is the one listed
      {"nonsense 1 2\ncell 5\n", 0, 1, {}},                 // an unknown keyword is ignored without a message
      {"acta\ncell 5\n", 0, 1, {}},  // the cell goes to tabrix.cif too
      {"write_cell cart\ncell 5\n", 0, 2, {}},  // the Cartesian words act only at the prompt
      {"create_ins\ncreate_svz poly\ncif_off\n", 0, 0, {}},  // they write only from a structure file
  };
  for (const Case& c : cases) {
    { std::ofstream(work_ / "b.txt") << c.file; }
    tabrix_test::Run r = Tabrix({}, "x\n2\nb.txt\n0\n");
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), c.cells) << c.file;
    EXPECT_EQ(count_containing(r.log, "Unknown"), 0) << c.file;
    std::vector<std::string> got;
    for (const std::string& l : r.log) {
      if (l.find(Refused) != std::string::npos) got.push_back(l.substr(l.find(Refused) + Refused.size()));
    }
    EXPECT_EQ(got, c.refused) << c.file;
  }
}

TEST_F(TabrixRunTest, TheRuleListAndTheVersionHaveNoEffectInABatch) {
  { std::ofstream(work_ / "b.txt") << "list_exti\nlst_exti_rule\nversion\nver\ncell 5\n"; }
  tabrix_test::Run r = Tabrix({}, "x\n2\nb.txt\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_EQ(count_containing(r.log, "h=2n+1"), 0);  // no rule listed
  EXPECT_EQ(count_containing(r.log, "TABRIX version"), 0);
  EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), 1);
}

TEST_F(TabrixRunTest, MenuChoiceTwoAsksForAKeywordFile) {
  { std::ofstream(work_ / "job.qvl") << "cell 5\n"; }
  tabrix_test::Run r = Tabrix({}, "x\n2\njob\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "  Input TABRIX file: job.qvl"), 1);
  EXPECT_EQ(count_containing(r.log, ". unit cell volume :"), 1);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 2);
  // QUIT at its prompt ends the program.
  r = Tabrix({}, "x\n2\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "TABRIX main menu"), 1);
}

TEST_F(TabrixRunTest, AMissingSettingsFileIsSaidOnTheScreenOnly) {
  tabrix_test::Run r = Tabrix({}, "xx\n");
  EXPECT_EQ(r.status, 0);
  const std::string line = "  !! " + settings_.string() + "/tabrix.ini does not exist. Default values will be used.";
  EXPECT_EQ(count_containing(r.screen, line), 1);
  EXPECT_EQ(count_containing(r.log, "does not exist"), 0);
}

TEST_F(TabrixRunTest, ALogThatCannotBeOpenedStopsTheProgram) {
  fs::create_directories(work_ / "tabrix.log");
  tabrix_test::Run r = Tabrix({}, "0\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.screen, "!! Problem opening tabrix.log file. Please exit other instances of TABRIX. !!"), 1);
  EXPECT_EQ(count_containing(r.screen, "TABRIX main menu"), 0);
}

// tabrix.cif takes its name only whole: a write that fails (the file, or its work file, on a full device) is said
// with the system's cause, leaves an earlier tabrix.cif as it was, names no CIF results and ends with status 1.
TEST_F(TabrixRunTest, ACifResultFileThatCannotBeWrittenIsSaid) {
  const std::string keyboard = "ACTA\nCELL 5 6 7 90 90 90\nxx\n";
  const std::string stored = "Results in CIF format are stored in tabrix.cif file.";
  tabrix_test::Run r = Tabrix({}, keyboard);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, stored), 1);
  EXPECT_TRUE(fs::exists(work_ / "tabrix.cif"));
  EXPECT_FALSE(fs::exists(work_ / "tabrix.cif.part"));
  for (const char* lost : {"tabrix.cif", "tabrix.cif.part"}) {
    fs::remove(work_ / "tabrix.cif");
    std::ofstream(work_ / "tabrix.cif") << "an earlier file\n";
    if (std::string(lost) == "tabrix.cif") fs::remove(work_ / "tabrix.cif");
    fs::create_symlink("/dev/full", work_ / lost);
    r = Tabrix({}, keyboard);
    EXPECT_EQ(r.status, 1) << lost;
    EXPECT_EQ(count_containing(r.screen, "  Error writing the file: tabrix.cif (No space left on device)"), 1) << lost;
    EXPECT_EQ(count_containing(r.screen, stored), 0) << lost;
    EXPECT_EQ(count_containing(r.screen, "Please check permissions"), 0) << lost;
    EXPECT_FALSE(fs::exists(fs::symlink_status(work_ / "tabrix.cif.part"))) << lost;
    fs::remove(work_ / lost);
  }
  EXPECT_EQ(vxtest::ReadLines((work_ / "tabrix.cif").string()), vxtest::Lines{"an earlier file"});
}

// The log's loss names its cause: a full disk is no matter of permissions.
TEST_F(TabrixRunTest, ALogOnAFullDiskSaysSo) {
  fs::create_symlink("/dev/full", work_ / "tabrix.log");
  const tabrix_test::Run r = Tabrix({}, "CELL 5 6 7 90 90 90\nxx\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.screen, " Unable to write in tabrix.log file. No space left on device !"), 1);
  EXPECT_EQ(count_containing(r.screen, "Please check permissions"), 0);
}

TEST_F(TabrixRunTest, ALogThatLosesItsLinesStopsTheProgram) {
  fs::create_symlink("/dev/full", work_ / "tabrix.log");
  tabrix_test::Run r = Tabrix({"x.qvl"}, "0\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.screen, "Unable to write in tabrix.log file."), 1);
  EXPECT_EQ(count_containing(r.screen, Refused), 0);
}

}  // namespace
