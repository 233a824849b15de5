// The window's screen lines, messages, console answer, stop boxes and stop-request file, on the text pane and on a
// log unit.
#include <gtest/gtest.h>

#include "vardexw/vardexw_test_support.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace W = Vardexw_Window;

// The main window with its text pane, as the program opens it, for the routines called alone.
class Pane : public ::testing::Test {
 protected:
  // The split is handed the store's Text_Window, and the select that follows reads W::Text_Window,
  // so the window has to be opened and split before it is selected. Screen unit 6 sends the lines
  // to the pane.
  void SetUp() override {
    K::test::reset();
    K::WindowOpen("Vardex Program", 400, 300);
    K::WindowSplit(Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Text_Window, 0, 1);
    K::WindowSelect(W::Text_Window);
    K::WEditFile("");
    FE::Set_Screen_Unit(6);
  }
  // The screen unit and the window number outlive the fixture object, so both are put back here;
  // otherwise the next test would start with this one's log unit or pane.
  void TearDown() override {
    FE::Set_Screen_Unit(6);
    Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Text_Window = 0;
    K::test::reset();
  }
};

// Trailing blanks are dropped, and an "=" in column 1 or 2 keeps the line unmarked. With "=" in
// column 3, as in "  =x", the line gets " => " in front like ordinary text. Blank text still takes
// a pane line, an empty one.
TEST_F(Pane, WriteLineMarksEveryLineButTheMarkedOnes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"    ", ""}, {"=x", "=x"}, {" =x  ", " =x"}, {"  =x", " =>   =x"}, {"abc  ", " => abc"}};
  for (const auto& [text, _] : cases) FE::Write_Line(text);
  const auto got = pane_lines();
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].second) << "text '" << cases[i].first << "'";
}

// The kind picks the fields after the text: 1 the integer, 2 the real, 3 both joined by "and", and
// 0 or 4 neither. The integer fills 8 columns, so 12 follows six blanks.
TEST_F(Pane, WriteMessageFieldsByKind) {
  const std::vector<std::tuple<int, std::string>> cases = {
      {1, " =>  Cycle:      12"},
      {2, " =>  Cycle:  0.150000E-02"},
      {3, " =>  Cycle:      12and   0.150000E-02"},
      {0, " =>  Cycle:"},
      {4, " =>  Cycle:"}};
  for (const auto& [kind, _] : cases) FE::Write_Message(" Cycle:", 12, 1.5e-3f, kind);
  // The real's form depends on its size: 0.0015 came out with an exponent, while 123.456 is shown
  // with plain decimals. As the text brings its own "=>", one blank goes in front instead of a
  // second mark.
  FE::Write_Message(" => marked:", 0, 123.456f, 2);
  const auto got = pane_lines();
  ASSERT_EQ(got.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], std::get<1>(cases[i])) << "kind " << std::get<0>(cases[i]);
  EXPECT_EQ(got.back(), "  => marked:   123.456");
}

TEST_F(Pane, TheLogUnitTakesTheLinesInsteadOfThePane) {
  const std::string log = vx::rt::temp_folder() + "/vx_vardexw_log_" + std::to_string(::getpid()) + ".txt";
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  ASSERT_TRUE(vx::rt::open(34, log, o).ok());
  FE::Set_Screen_Unit(34);
  FE::Write_Line("   ");
  FE::Write_Line("text");
  FE::Write_Message(" Value:", 0, 1.5e-3f, 2);
  // The unit is closed before the file is read back, so that the written lines are in it.
  vx::rt::close(34);
  FE::Set_Screen_Unit(6);
  EXPECT_TRUE(pane_lines().empty());
  // A blank line reaches the log as two blanks, where the pane holds an empty line.
  EXPECT_EQ(lines_of(log), (std::vector<std::string>{"  ", " => text", " =>  Value:  0.150000E-02"}));
  std::remove(log.c_str());
}

TEST_F(Pane, ConsoleQuestionsAreAnsweredBlankAtOnce) {
  // The answer starts non-blank, so a call that left it untouched would fail the test.
  vx::rt::Text<20> answer = "something";
  FE::Read_Console_Line(answer);
  EXPECT_TRUE(answer.blank());
}

// A job of 75 seconds, on the pane and then on the log unit of a series, and in the listing and summary each time.
TEST_F(Pane, CpuTimeOnThePaneOrLogAndInTheListingAndSummary) {
  const std::string dir = vx::rt::temp_folder() + "/vx_vardexw_timer_" + std::to_string(::getpid());
  fs::create_directories(dir);
  long long next = 5000;
  // Successive readings are 75000 ticks apart at 1000 ticks a second, which gives 75.000 seconds
  // and 75 / 60 = 1.250 minutes.
  Vardex_Test_Access::values<FE::Front_End_Store>().Tick_Source = [&next](long long& count, long long& rate) {
    count = next;
    rate = 1000;
    next += 75000;
  };
  const std::vector<std::string> screen = {"", "", " =>               CPU Time:    75.000 seconds",
                                           " =>                             1.250 minutes"};
  // Unit 6 has to come first: the second pass then checks that the pane still holds just those
  // four lines.
  for (int unit : {6, 34}) {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(7, dir + "/x.out", o);
    vx::rt::open(8, dir + "/x.sum", o);
    if (unit == 34) {
      ASSERT_TRUE(vx::rt::open(34, dir + "/x.log", o).ok());
      FE::Set_Screen_Unit(34);
    }
    next = 5000;
    FE::Cpu_Timer(1);
    FE::Cpu_Timer(3);
    FE::Cpu_Timer(2);
    vx::rt::close(7);
    vx::rt::close(8);
    if (unit == 34) {
      vx::rt::close(34);
      FE::Set_Screen_Unit(6);
      EXPECT_EQ(lines_of(dir + "/x.log"), (std::vector<std::string>{"  ", "  ", screen[2], screen[3]}));
      EXPECT_EQ(pane_lines(), screen) << "the pane keeps only the first job's lines";
    } else {
      EXPECT_EQ(pane_lines(), screen);
    }
    // The listing and summary carry the same text without the mark, hence substr(4) to cut off "
    // => ".
    for (const char* f : {"/x.out", "/x.sum"}) {
      EXPECT_EQ(lines_of(dir + f), (std::vector<std::string>{"", " ", screen[2].substr(4), screen[3].substr(4)}))
          << f << " with screen unit " << unit;
    }
  }
  // The tick source refers to the local variable next, so it must be cleared before this test
  // returns.
  Vardex_Test_Access::values<FE::Front_End_Store>().Tick_Source = nullptr;
  fs::remove_all(dir);
}

// With flag 0 the call shows the box and returns; with 1 it shows the box and then throws a
// Stop_Request whose code is 1.
TEST_F(Pane, FatalStopShowsItsBoxAndEndsOnlyWithAStopFlag) {
  K::test::answer_box(1);
  FE::Fatal_Stop(" Singular Matrix!!  ", 0);
  EXPECT_EQ(K::test::last_box().title, "Stop/Warning Box");
  EXPECT_EQ(K::test::last_box().text, " Singular Matrix!!");
  EXPECT_EQ(K::test::last_box().icon, K::StopIcon);
  // The value -1 tells "nothing was thrown" apart from a real stop code.
  int code = -1;
  K::test::answer_box(1);
  try {
    FE::Fatal_Stop("Fatal", 1);
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(K::test::last_box().text, "Fatal");
}

TEST_F(Pane, ErrorBoxTitles) {
  K::test::answer_box(1);
  W::Show_Error_Box("! Error opening the x.pcr file !  ");
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_EQ(K::test::last_box().text, "! Error opening the x.pcr file !");
  EXPECT_EQ(K::test::last_box().icon, K::ExclamationIcon);
  K::test::answer_box(1);
  W::Show_Error_Box("text", "Own title  ");
  EXPECT_EQ(K::test::last_box().title, "Own title");
}

TEST_F(Pane, StopRequestFileFirstLine) {
  const std::string dir = vx::rt::temp_folder() + "/vx_vardexw_stop_" + std::to_string(::getpid());
  fs::create_directories(dir);
  ::setenv("VARDEX", dir.c_str(), 1);
  EXPECT_EQ(W::Stop_File_Name(), dir + "/vardex.tmp");
  const int ncy = Vardex_Run_Data::Run.NCY;
  // A finish request moves the cycle to NCY + 1, here 20 + 1 = 21, past the last cycle. The old
  // NCY is saved because it is shared run data.
  Vardex_Run_Data::Test_Writes::Run.NCY = 20;
  struct Case {
    const char* what;
    std::string content;  // "-" no file
    int cycle_after;
    int boxes;
  };
  // The request must be on the first line and in capitals, though blanks around it are ignored.
  // The binary case gives its length, 10, because a string built without it would end at the
  // leading null byte.
  const std::vector<Case> cases = {
      {"no file", "-", 3, 0},
      {"empty file", "", 3, 0},
      {"blank line", "   \n", 3, 0},
      {"binary", std::string("\0\1\2\377VARDEX", 10), 3, 0},
      {"finish with blanks", "  VARDEX FINISH REQUIRED  \nmore\n", 21, 0},
      {"finish in lower case", "vardex finish required\n", 3, 0},
      {"finish not first", "\nVARDEX FINISH REQUIRED\n", 3, 0},
      {"stop", "VARDEX STOP REQUIRED\n", 3, 1},
  };
  for (const Case& c : cases) {
    // The file of the case before is removed first, so that "-" really means no file.
    fs::remove(dir + "/vardex.tmp");
    if (c.content != "-") write_text(dir + "/vardex.tmp", c.content);
    // The reset clears earlier boxes, and no answer is prepared, so unanswered() counts the boxes
    // of this case alone.
    K::test::reset();
    int cycle = 3;
    FE::Poll_Stop_Request(cycle);
    EXPECT_EQ(cycle, c.cycle_after) << c.what;
    EXPECT_EQ(K::test::unanswered(), c.boxes) << c.what;
    if (c.boxes > 0) {
      EXPECT_EQ(K::test::last_box().text, "VARDEX INTERRUPTED");
    }
    // The request stays where it was: the file is never removed.
    EXPECT_EQ(fs::exists(dir + "/vardex.tmp"), c.content != "-") << c.what;
  }
  ::unsetenv("VARDEX");
  // Without the VARDEX variable the name has no folder, so it is relative to the current one.
  EXPECT_EQ(W::Stop_File_Name(), "vardex.tmp");
  Vardex_Run_Data::Test_Writes::Run.NCY = ncy;
  fs::remove_all(dir);
}

}  // namespace
