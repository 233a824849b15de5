/*
 * Runs the console message routines against real files and compares the exact text they leave
 * there. The fixture connects unit 6 to an output file and unit 5 to a prepared input file before
 * each test, so the routines print and wait as they would at a console. A test prints first and
 * then calls output(), which closes unit 6 and returns the whole file. Fatal reports are caught as
 * a Stop_Request, and a sink is installed to show that reports can be diverted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace {
using namespace ORVL_Console_Messages;

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Standard output and input sent to files for the duration of a test.
class ConsoleMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = vx::rt::temp_folder() + "/vx_console_" + std::to_string(::getpid());
    vx::rt::make_directory(dir_);
    out_ = dir_ + "/out.txt";
    in_ = dir_ + "/in.txt";
    // Gives a read on unit 5 a line to take, so a prompt does not hang the test.
    std::ofstream(in_) << "typed answer\n";
    ASSERT_TRUE(vx::rt::open(6, out_, {.status = "replace", .action = "write"}).ok());
    ASSERT_TRUE(vx::rt::open(5, in_, {.status = "old", .action = "read"}).ok());
  }
  void TearDown() override {
    vx::rt::close(6);
    vx::rt::close(5);
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Closes unit 6 so that the file is complete when read; call it once, after the last print of a
  // test.
  std::string output() {
    vx::rt::close(6);
    return slurp(out_);
  }
  std::string dir_, out_, in_;
};

TEST_F(ConsoleMessages, MessageLines) {
  Print_Info_Line("abc  ");
  Print_Console_Message(" => already framed");
  // Text that already starts with the arrow or with "=" goes out as it is, while " Reading file"
  // gets " =>" in front. A blank message leaves two blanks.
  Print_Console_Message("=x");
  Print_Console_Message(" Reading file");
  Print_Console_Message("   ");
  Print_Console_Text("  plain  ");
  EXPECT_EQ(output(),
            " => abc  \n"
            " => already framed\n"
            "=x\n"
            " => Reading file\n"
            "  \n"
            "  plain\n");
}

TEST_F(ConsoleMessages, WaitForEnterKeepsTheCursorAfterThePrompt) {
  Wait_For_Enter(" Press <enter> ");
  Print_Console_Text("next");
  EXPECT_EQ(output(), " \n Press <enter> next\n");
}

TEST_F(ConsoleMessages, ErrorReports) {
  Print_Error_Report("bad cell");
  Print_Error_Report("no file", 6, "Read_Cell", false);
  EXPECT_EQ(output(),
            " => Message Error: bad cell\n"
            " => Error in Subroutine: Read_Cell\n"
            " => Message Error: no file\n");
}

TEST_F(ConsoleMessages, FatalReportEndsWithAFailureStatus) {
  const std::string log = dir_ + "/log.txt";
  ASSERT_TRUE(vx::rt::open(21, log, {.status = "replace", .action = "write"}).ok());
  // Stays -1 if no stop is thrown, which the check for 1 then catches.
  int code = -1;
  try {
    Print_Error_Report("cannot go on", 21, std::nullopt, true);
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  EXPECT_EQ(code, 1);
  vx::rt::close(21);
  EXPECT_EQ(slurp(log), " => Message Error: cannot go on\n => Fatal error: the program stops here.\n");
  // The prompt goes to standard output whatever the report's unit.
  EXPECT_EQ(output(), "\n => Press <enter> to finish \n");
  vx::rt::remove_file(log);
}
TEST_F(ConsoleMessages, ASinkTakesTheErrorReportsInsteadOfTheConsole) {
  std::string got;
  Error_Sink = [&got](std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                      std::optional<bool> fatal) {
    got = std::string(message) + "|" + std::to_string(unit.value_or(-1)) + "|" +
          std::string(routine.value_or("-")) + "|" + (fatal.value_or(false) ? "fatal" : "-");
  };
  Print_Error_Report("bad cell", 6, "Read_Cell", true);  // the sink decides: no stop here
  // The sink holds a reference to the local string, so it must be cleared before the test ends;
  // clearing it also sends the next report back to unit 6.
  Error_Sink = nullptr;
  EXPECT_EQ(got, "bad cell|6|Read_Cell|fatal");
  Print_Error_Report("again");
  EXPECT_EQ(output(), " => Message Error: again\n");
}

}  // namespace
