// The calculator's screen and log lines, word counts, the command line and the banner.
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/Tabrix_Banner.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "rt/stop.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "support/listing_support.hpp"

namespace TS = Tabrix_Shell;
namespace TScreen = Tabrix_Screen;
using vxtest::Lines;

namespace {

// Fixture for tests that drive the shell through its namespace-level state. TS::command outlives a
// test, so the shell is reset on both sides of each one. The base fixture is set up before that
// reset and taken down after it.
class TabrixShellTest : public vxtest::UnitListingTest {
 protected:
  TabrixShellTest() : UnitListingTest("tabrix_shell_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    TS::reset_shell();
  }
  void TearDown() override {
    TS::reset_shell();
    UnitListingTest::TearDown();
  }
  // Returns the lines that the call writes to unit 6. An ASSERT inside the call leaves only the
  // lambda, so the test body goes on with the checks that follow.
  Lines Screen(const std::function<void()>& call) { return Capture(6, call); }
};

TEST_F(TabrixShellTest, WriteInfoKeepsTheLengthGivenAndBlanksGiveThreeBlanks) {
  struct Case {
    std::string text;
    int n;
    std::string line;
  };
  // The text is cut to n characters and put after two blanks, so "abcdef" with 2 gives "  ab".
  // Trailing blanks within n are kept, as in "ab   " with 5. Blank text and a length of 0 both
  // give three blanks.
  const std::vector<Case> cases = {
      {"abc", 3, "  abc"}, {"   ", 3, "   "}, {"abc", 0, "   "}, {"ab   ", 5, "  ab   "}, {"abcdef", 2, "  ab"},
  };
  for (const Case& c : cases) {
    Lines got = Screen([&] { TScreen::write_info(c.text, c.n); });
    EXPECT_EQ(got, Lines{c.line}) << "[" << c.text << "] n=" << c.n;
  }
}

TEST_F(TabrixShellTest, WriteInfoWritesTheLogAfterTheScreenAndReadErrorsBoth) {
  const std::string log = (dir_ / "tabrix.log").string();
  ASSERT_TRUE(vx::rt::open(77, log, {.status = "replace", .action = "write"}).ok());
  // The log unit is set directly in the store, which the shell would otherwise fill. The store is
  // global, so the unit must go back to 0 before the next test or later output would aim at a
  // closed unit.
  Tabrix_Test_Access::values<TScreen::Screen_Store>().log_unit = 77;
  Lines screen = Screen([] {
    TScreen::write_info("abc", 3);
    TScreen::write_read_error("1 2 3   ");
  });
  vx::rt::close(77);
  Tabrix_Test_Access::values<TScreen::Screen_Store>().log_unit = 0;
  // One list serves for both outputs: the log must repeat the screen line for line. The read error
  // loses the trailing blanks of its text before the " !" and has a one-blank line before and
  // after it.
  const Lines expected = {"  abc", " ", "   >> Error reading file at line: 1 2 3 !", " "};
  EXPECT_EQ(screen, expected);
  EXPECT_EQ(vxtest::ReadLines(log), expected);
}

TEST_F(TabrixShellTest, AFailedLogWriteStopsWithItsTwoLines) {
  // /dev/full is the Linux device that opens normally and then fails writes with "No space left on
  // device". The failure therefore comes from the write and not from the open.
  ASSERT_TRUE(vx::rt::open(78, "/dev/full", {.status = "old", .action = "write"}).ok());
  Tabrix_Test_Access::values<TScreen::Screen_Store>().log_unit = 78;
  int code = -1;
  Lines screen = Screen([&] {
    // The stop is caught inside the captured call, so that the capture ends normally and still
    // hands back its lines. The code starts at -1, which tells a run without a stop from one that
    // stopped with 0 or 1.
    try {
      TScreen::write_info("abc");
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
  });
  EXPECT_EQ(code, 1);
  // The failing unit is detached by the time the stop arrives. The "  abc" ahead of the two error
  // lines shows that the screen had its line before the log was tried.
  EXPECT_EQ(TScreen::log_unit, 0);
  // A full disk is named; only a refused folder asks to check its permissions.
  EXPECT_EQ(screen, (Lines{"  abc", " Unable to write in tabrix.log file. No space left on device !",
                           " Program will be stopped !"}));
}

TEST(TabrixCountWords, BlanksAndQuotes) {
  struct Case {
    std::string text;
    int count;
  };
  // Leading, trailing and repeated blanks add no word, and an unclosed quote runs to the end of
  // the text, so A "B C gives 2. Where a quoted part stands matters: both "B C" D and A "B C" D
  // give 2.
  const std::vector<Case> cases = {
      {"  A  B C ", 3}, {"   ", 0}, {"", 0}, {"X", 1}, {"A \"B C\" D", 2}, {"\"B C\" D", 2}, {"A \"B C", 2},
      {"\"B C\"", 1}, {"one two three four", 4}, {"A \"B C\" D E", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(TScreen::count_words(c.text), c.count) << "[" << c.text << "]";
}

TEST_F(TabrixShellTest, OptionWordsAreTakenOutOnlyAtTheLastOfTheirGroup) {
  struct Case {
    std::vector<std::string> words;
    std::string line;
    int count;
  };
  // Given NO_OUT twice, only the last is removed and the first stays in the line and in the count.
  // The fourth case shows that no_hkl and INCLUDE_HKL form one group: the later INCLUDE_HKL goes
  // and no_hkl stays, leaving 2 of 8 words. A word such as RAW=My.raw is not removed and keeps its
  // case.
  const std::vector<Case> cases = {
      {{"x.qvl", "NO_OUT", "NO_OUT"}, " x.qvl NO_OUT", 2},
      {{"x.qvl", "debug"}, " x.qvl", 1},
      {{"DEBUG", "x.qvl"}, " x.qvl", 1},
      {{"a", "LOG", "no_hkl", "INCLUDE_HKL", "cifdep", "acta", "pymol", "no_sqz"}, " a no_hkl", 2},
      {{"PATTERN.qvl", "RAW=My.raw"}, " PATTERN.qvl RAW=My.raw", 2},
      {{"NO_OUT"}, " ", 0},
  };
  for (const Case& c : cases) {
    TS::reset_shell();
    Screen([&] { ASSERT_TRUE(TS::take_command_line(c.words)); });
    EXPECT_EQ(TS::command.command_line, c.line) << c.words.front();
    EXPECT_EQ(TS::command.command_argument_count, c.count) << c.words.front();
    // The argument list still holds the words that were taken out of the line, so its size follows
    // the input and can differ from command_argument_count: with NO_OUT alone the count is 0 and
    // the size 1.
    EXPECT_EQ(TS::command.command_argument.size(), c.words.size());
  }
}

TEST_F(TabrixShellTest, OptionWordsSetTheirSwitches) {
  Screen([] {
    ASSERT_TRUE(TS::take_command_line({"x.P4P", "RAW=x.raw", "HKL=x_4.hkl", "DEBUG_3", "NO_OUT", "NO_HKL", "PAT_N",
                                       "ABS=a.abs"}));
  });
  const Tabrix_Settings::Command_Line_Switches& s = Tabrix_Settings::switches;
  const Tabrix_Debug::Debug_Switches& d = Tabrix_Debug::switches;
  // DEBUG_3 is the only debug word given, so a level also turns on the levels below it and the
  // general debug mode.
  EXPECT_TRUE(d.debug_mode && d.debug_level_1 && d.debug_level_2 && d.debug_level_3);
  EXPECT_FALSE(s.results_output);
  EXPECT_FALSE(s.include_HKL_file);
  EXPECT_EQ(s.include_HKL_from_command_line, 1);
  EXPECT_EQ(s.import_RAW_file_name, "x.raw");
  EXPECT_EQ(s.import_HKL_file_name, "x_4.hkl");
  EXPECT_EQ(s.import_ABS_file_name, "a.abs");
  EXPECT_TRUE(s.TWINABS_file && s.HKL_given && s.RAW);
  EXPECT_EQ(s.absorption_program, "TWINABS");
  EXPECT_TRUE(s.create_PAT_PRF && s.command_line_create_PAT_PRF);
  EXPECT_EQ(s.pdp_beam, "neutrons");
  // The first argument is kept in upper case, while the file names after RAW=, HKL= and ABS= keep
  // the spelling they were typed in.
  EXPECT_EQ(TS::command.first_argument, "X.P4P");
}

// The limit is inclusive and counts repeated words separately. Too many words give a false return
// and four lines, not an exception, so it is the caller that has to end the run.
TEST_F(TabrixShellTest, TenWordsRunAndElevenStop) {
  const std::vector<std::string> ten(10, "w");
  std::vector<std::string> eleven(11, "w");
  Lines out = Screen([&] { EXPECT_TRUE(TS::take_command_line(ten)); });
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(TS::command.command_argument_count, 10);
  out = Screen([&] { EXPECT_FALSE(TS::take_command_line(eleven)); });
  EXPECT_EQ(out, (Lines{"   ", "   Number of arguments in the command line too large (max. = 10) !",
                        "   Program will be stopped.", "   "}));
}

TEST_F(TabrixShellTest, TheMainWordIsDecidedInTheTableOrder) {
  using MW = TS::Main_Word;
  struct Case {
    std::string word;
    MW kind;
  };
  // Several words could fit more than one kind, and the order of the tests decides. "p4p.raw" is a
  // raw file despite its p4p, "RAWDATA" needs no dot, and bare "P4P" differs from "x.p4p". What
  // matches nothing, such as "HTM_BROWSE", falls through to Input_File.
  const std::vector<Case> cases = {
      {"help", MW::Help}, {"MAN", MW::Help}, {"html_browse", MW::Html}, {"HTM_BROWSE", MW::Input_File},
      {"news", MW::News}, {"key", MW::Keys}, {"KEYS", MW::Keys}, {"cla", MW::Cla}, {"P4P", MW::P4P},
      {"x.p4p", MW::P4P_File}, {"x.raw", MW::Raw_File}, {"RAWDATA", MW::Raw_File}, {"p4p.raw", MW::Raw_File},
      {"report_tex", MW::Report}, {"archive.cif", MW::Archive_Cif}, {"create_archive", MW::Create_Archive},
      {"SOLVE_TO_INS", MW::Solve_To_Ins}, {"create_ins", MW::Solve_To_Ins}, {"x", MW::Input_File},
      {"cell.dat", MW::Input_File},
  };
  for (const Case& c : cases) {
    TS::reset_shell();
    // The decision runs under capture because an input file that does not exist is reported on the
    // screen. Those lines are dropped here, since only the kind matters.
    Screen([&] {
      ASSERT_TRUE(TS::take_command_line({c.word}));
      EXPECT_EQ(TS::decide_main_word(), c.kind) << c.word;
    });
  }
}

TEST_F(TabrixShellTest, TheMainWordDecisions) {
  namespace RK = Tabrix_Request_Keywords;
  namespace KV = Tabrix_Keyword_Vocabulary;
  // Runs the whole sequence in the order it needs: clean shell, global defaults, words, main word,
  // then the decisions taken from it. Starting from the defaults each time keeps the switches of
  // one call from deciding the next.
  const auto decide = [this](const std::vector<std::string>& words) {
    TS::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
    Screen([&] {
      ASSERT_TRUE(TS::take_command_line(words));
      TS::take_main_word_decisions(TS::decide_main_word());
    });
  };
  // The words after help become the requested keywords, stored in upper case. Without such words,
  // as in the bare MAN below, the request covers 151 names instead of none.
  decide({"help", "cell", "sg"});
  EXPECT_EQ(Tabrix_Request_Keywords::Test_Writes::keyword_requests.count("MAN"), 1u);
  ASSERT_EQ(KV::keyword_table.requested_count, 2);
  EXPECT_EQ(KV::keyword_table.requested_names[1].trimmed(), "SG");
  decide({"MAN"});
  EXPECT_EQ(KV::keyword_table.requested_count, 151);

  // A P4P name loses both its quotes and its extension, while a raw file name keeps its extension.
  decide({"\"my data\".p4p"});
  EXPECT_EQ(Tabrix_Settings::switches.p4p_file_name, "my data");
  decide({"x.raw"});
  EXPECT_EQ(Tabrix_Settings::switches.import_RAW_file_name, "x.raw");

  struct Report {
    std::vector<std::string> words;
    bool long_form, text_form, latex_form, html_form;
    std::string archive;
  };
  // Plain report is the short HTML form, and the other words set the long form. Both report_tex
  // and REPORT_TXT choose text; report_latex chooses LaTeX. The archive name is the second word up
  // to a comma, so "a.cif,b" gives "a.cif", and archive.cif when there is no second word.
  const std::vector<Report> reports = {
      {{"report"}, false, false, false, true, "archive.cif"},
      {{"report_long", "job.cif"}, true, false, false, true, "job.cif"},
      {{"report_tex"}, true, true, false, false, "archive.cif"},
      {{"REPORT_TXT", "a.cif,b"}, true, true, false, false, "a.cif"},
      {{"report_latex"}, true, false, true, false, "archive.cif"},
  };
  for (const Report& r : reports) {
    decide(r.words);
    const RK::Report_Request& q = RK::Test_Writes::requests.report_request;
    EXPECT_EQ(q.long_form, r.long_form) << r.words[0];
    EXPECT_EQ(q.text_form, r.text_form) << r.words[0];
    EXPECT_EQ(q.latex_form, r.latex_form) << r.words[0];
    EXPECT_EQ(q.html_form, r.html_form) << r.words[0];
    EXPECT_EQ(q.archive_name, r.archive) << r.words[0];
  }

  struct Archive {
    std::vector<std::string> words;
    std::vector<std::string> list;
  };
  // Each name is cut at its first dot before .cif is added, so "a.b.c" becomes "a.cif". A single
  // name is completed with import.cif, two names replace both entries, and no name gives job.cif
  // with import.cif.
  const std::vector<Archive> archives = {
      {{"CREATE_ARCHIVE", "ambi", "Struct"}, {"ambi.cif", "Struct.cif"}},
      {{"CREATE_ARCHIVE", "ambi.res"}, {"ambi.cif", "import.cif"}},
      {{"create_archive"}, {"job.cif", "import.cif"}},
      {{"CREATE_ARCHIVE", "a.b.c", "NO_OUT"}, {"a.cif", "import.cif"}},  // NO_OUT is taken out of the line
  };
  for (const Archive& a : archives) {
    decide(a.words);
    EXPECT_EQ(Tabrix_Settings::switches.archive_CIF_list, a.list) << a.words.size();
  }
  // Creating an archive turns the general results output off by itself but leaves the archive's
  // own output on. NO_OUT is needed to turn that off as well.
  decide({"CREATE_ARCHIVE", "ambi"});
  EXPECT_FALSE(Tabrix_Settings::switches.results_output);
  EXPECT_TRUE(Tabrix_Settings::settings.archive_output);
  decide({"CREATE_ARCHIVE", "ambi", "NO_OUT"});
  EXPECT_FALSE(Tabrix_Settings::settings.archive_output);

  decide({"solve_to_ins", "anis"});
  EXPECT_TRUE(Tabrix_Settings::switches.SOLVE_TO_INS && Tabrix_Settings::switches.ANIS);
  decide({"create_ins", "iso"});
  EXPECT_FALSE(Tabrix_Settings::switches.ANIS);
}

TEST_F(TabrixShellTest, AnInputFileKeepsItsSpellingAndAMissingOneIsReported) {
  // The mixed case and the second dot show that an existing path is kept as typed, with nothing
  // folded or appended.
  const std::string present = (dir_ / "My.Cells.qvl").string();
  { std::ofstream(present) << "CELL 5 6 7 90 90 90\n"; }
  Lines out = Screen([&] {
    ASSERT_TRUE(TS::take_command_line({present}));
    EXPECT_EQ(TS::decide_main_word(), TS::Main_Word::Input_File);
  });
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(TS::command.input_file_name, present);

  TS::reset_shell();
  // A name without an extension is looked for with .qvl added. When that file is missing, the
  // input file name stays empty, so later steps cannot take it for a file to read.
  const std::string missing = (dir_ / "data").string();
  out = Screen([&] {
    ASSERT_TRUE(TS::take_command_line({missing}));
    TS::decide_main_word();
  });
  EXPECT_EQ(out, (Lines{"   ", "   >>> " + missing + ".qvl does not exist !", "   "}));
  EXPECT_EQ(TS::command.input_file_name, "");
}

TEST_F(TabrixShellTest, FramedRowsAreSixtyNineColumnsWithTheTextCentred) {
  struct Case {
    std::string text;
    int before;
  };
  // The frame encloses 63 columns, and the blanks before the text equal 32 less half its length,
  // rounded down: 29 characters give 32 - 14 = 18, and both 10 and 11 give 27. Odd space therefore
  // does not always fall on the same side.
  const std::vector<Case> cases = {{std::string(29, 'T'), 18}, {std::string(10, 'T'), 27}, {std::string(11, 'T'), 27},
                                   {"May 2016", 28}, {"", 63}};
  for (const Case& c : cases) {
    Lines out = Screen([&] { Tabrix_Banner::write_framed_centred_line(c.text); });
    ASSERT_EQ(out.size(), 1u);
    // Drops the two blanks that screen lines start with, leaving the row itself: 4 blanks, a star,
    // 63 columns and a star make 69.
    const std::string row = out[0].substr(2);
    EXPECT_EQ(row.size(), 69u) << c.text;
    EXPECT_EQ(row.substr(0, 5), "    *");
    EXPECT_EQ(row.back(), '*');
    // For empty text the first character found is the closing star, which is why that case expects
    // 63.
    EXPECT_EQ(row.find_first_not_of(' ', 5) - 5, static_cast<std::size_t>(c.before)) << c.text;
  }
  Lines out = Screen([] { Tabrix_Banner::write_framed_line("abc"); });
  EXPECT_EQ(out, Lines{"      *abc" + std::string(60, ' ') + "*"});
}

TEST_F(TabrixShellTest, TheBannerIsEighteenLinesAndFillsTheCifHeader) {
  // The banner is written twice because it also fills the CIF header lines; a second call must
  // repeat the first and not add to it.
  Lines once = Screen([] { Tabrix_Banner::write_manual_header(); });
  Lines twice = Screen([] { Tabrix_Banner::write_manual_header(); });
  EXPECT_EQ(once, twice);
  ASSERT_EQ(once.size(), 18u);
  EXPECT_EQ(once.front(), "   ");
  EXPECT_EQ(once[1], "      " + std::string(65, '*'));
  EXPECT_EQ(once[16], once[1]);
  // The date row obeys the same centring rule: 28 blanks, 8 characters and 27 blanks fill the 63
  // columns.
  EXPECT_NE(once[8].find(std::string(28, ' ') + "May 2016" + std::string(27, ' ') + "*"), std::string::npos);
  const auto& cif = Tabrix_Banner::CIF_header_lines;
  EXPECT_EQ(cif[0].trimmed(), std::string(59, '#'));
  EXPECT_EQ(cif[1].trimmed().size(), 59u);
  EXPECT_EQ(cif[1].trimmed().find("CIF file created by Tabrix"), 20u);
  EXPECT_EQ(cif[2].trimmed().size(), 59u);
  EXPECT_EQ(cif[3].trimmed(), "#" + std::string(16, ' ') + TScreen::program_web_address + std::string(7, ' ') + "#");
  for (int i = 5; i < 10; ++i) EXPECT_TRUE(cif[static_cast<std::size_t>(i)].blank());
}

TEST_F(TabrixShellTest, RefusedPathsGiveOneLineAndEndTheRunWithStatusOne) {
  int code = -1;
  Lines out = Screen([&] {
    TScreen::not_available("the news");
    try {
      // The status passed is 0 but the run ends with 1: a refusal made earlier is remembered and
      // overrides a successful end.
      TScreen::end_program(0);
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
  });
  EXPECT_EQ(out, Lines{"   => Not available in this build: the news"});
  EXPECT_EQ(code, 1);
}

}  // namespace
