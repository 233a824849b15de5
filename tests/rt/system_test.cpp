/*
 * Checks the runtime's process, environment, path, wildcard and DOS command functions against the
 * real operating system, with real shells, files and child processes. Tests that touch files run
 * on a fixture that moves the process into a fresh temporary folder, so the relative names they
 * use land there. Stored command arguments, environment variables and the working folder belong to
 * the whole process, so tests set them before reading them and put back what later tests could
 * meet. Many expected values sit in small tables walked by one loop. Programs that can outlast the
 * call that started them are waited for through a pipe, not by sleeping for a guessed time.
 */
#include "rt/system.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace vx::rt;
namespace fs = std::filesystem;

namespace {

// A pipe whose write end every program started meanwhile inherits: the read end sees the end of file
// when the last of those processes has ended, however long the machine takes.
class Inherited_Pipe {
 public:
  // Plain pipe() leaves close-on-exec off, which is what lets both ends pass through fork and exec
  // into a started program. EXPECT is used because a gtest ASSERT returns from its function and
  // cannot stand in a constructor.
  Inherited_Pipe() { EXPECT_EQ(::pipe(fd_), 0); }
  ~Inherited_Pipe() {
    close_end(1);
    close_end(0);
  }
  // False when a holder is still running after a minute.
  bool wait_for_its_holders() {
    // This process holds a write end too. While it stays open the read end can never report the
    // end of file, and the poll would run into its timeout.
    close_end(1);
    pollfd p{fd_[0], POLLIN, 0};
    for (;;) {
      // The minute is counted afresh for each call, so an interrupted wait or a byte that was read
      // starts a new one.
      const int ready = ::poll(&p, 1, 60000);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char c = 0;
      // When the last holder ends, poll returns for the hang-up, which needs no request in events,
      // and this read gives 0. A byte written by a holder is dropped and the wait goes on.
      ssize_t n = ::read(fd_[0], &c, 1);
      if (n == 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
  }

 private:
  void close_end(int i) {
    if (fd_[i] >= 0) ::close(fd_[i]);
    // The -1 makes a second call do nothing, so the destructor may run after the wait has already
    // closed the write end. Without it a reused descriptor number could be closed by mistake.
    fd_[i] = -1;
  }
  int fd_[2] = {-1, -1};
};

// A fresh folder under the temporary folder, removed at the end; the test runs inside it.
class InTempFolder : public testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "vx_system_test_XXXXXX").string();
    // mkdtemp writes the chosen name over the six X in place, so it needs the writable string, and
    // dir_ may be set from it only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The process must leave the folder before it is removed; otherwise its working folder would
    // no longer exist and the current_path() in the next SetUp would throw.
    fs::current_path(old_);
    std::error_code ec;
    // With the error code given, a failed removal does not throw and so does not fail the test.
    fs::remove_all(dir_, ec);
  }
  // Existing content is replaced, which lets a test call this again to change a file.
  static void make_file(const std::string& name, const std::string& content = "x\n") {
    std::ofstream(name) << content;
  }
  // A missing file gives "" just as an empty one does, so existence has to be checked separately
  // with file_exists.
  static std::string read_file(const std::string& name) {
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Names in the working folder, sorted.
  static std::vector<std::string> here() { return list_folder(".", "*", true); }
  fs::path old_, dir_;
};

void set_args(std::vector<std::string> a) { set_command_arguments(a); }

TEST(CommandLine, ArgumentsAndWholeLine) {
  set_args({"prog", "a", "b c", ""});
  // The program name is not counted: four strings are stored and the count is 3, with index 0
  // giving the name and 3 the last argument, here an empty one.
  EXPECT_EQ(command_argument_count(), 3);
  EXPECT_EQ(get_command_argument(0), "prog");
  EXPECT_EQ(get_command_argument(2), "b c");
  EXPECT_EQ(get_command_argument(4), "");
  EXPECT_EQ(get_command_argument(-1), "");
  // The empty last argument still adds its separating blank, hence the blank at the end of the
  // line.
  EXPECT_EQ(get_command(), "prog a b c ");

  Text<3> shortv;
  int len = 0, st = 0;
  get_command_argument(2, shortv, len, st);
  EXPECT_EQ(shortv.str(), "b c");
  EXPECT_EQ(len, 3);
  EXPECT_EQ(st, 0);
  Text<2> cut;
  get_command_argument(2, cut, len, st);
  // The text holds the first two characters of "b c", and status -1 reports the cut. An index
  // without an argument, as 9 below, gives status 1 and blanks the text.
  EXPECT_EQ(cut.str(), "b ");
  EXPECT_EQ(st, -1);
  get_command_argument(9, cut, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(cut.str(), "  ");
}

TEST(CommandLine, EngineLineJoinsQuotesAndCuts) {
  // An argument with a blank inside or in front is quoted, while ";" and "$" alone bring no
  // quotes. The long case fills the 256 characters exactly: 250 letters, one blank and "bcdef", so
  // "ghij" is lost.
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"vardexc"}, ""},
      {{"vardexc", "job", "data.dat"}, "job data.dat"},
      {{"vardexc", "my job", "data.dat", "lprompt"}, "\"my job\" data.dat lprompt"},
      {{"vardexc", "", "job", "", "x"}, "job x"},  // empty arguments leave no trace
      {{"vardexc", "job   ", "   "}, "job"},      // trailing blanks are not part of an argument
      {{"vardexc", " lead", "b"}, "\" lead\" b"},
      {{"vardexc", "seq", "a;b", "$HOME"}, "seq a;b $HOME"},
      {{"vardexc", std::string(250, 'a'), "bcdefghij"}, std::string(250, 'a') + " bcdef"},
      {{"vardexc", std::string(300, 'z'), "more"}, std::string(256, 'z')},
  };
  for (const auto& c : cases) {
    set_args(c.args);
    Text<256> got = engine_command_line();
    EXPECT_EQ(got.trimmed(), c.line) << "arguments: " << c.args.size();
  }
}

TEST(Environment, GetAndAbsent) {
  ::setenv("VX_SYS_TEST_VAR", "some value", 1);
  // Neither outcome gives -5, so the checks below prove that the call set the status.
  int st = -5;
  EXPECT_EQ(get_environment_variable("VX_SYS_TEST_VAR", st), "some value");
  EXPECT_EQ(st, 0);
  // Trailing blanks of the name are not part of it, as with blank-padded texts.
  EXPECT_EQ(get_environment_variable("VX_SYS_TEST_VAR   ", st), "some value");
  ::unsetenv("VX_SYS_TEST_VAR");
  EXPECT_EQ(get_environment_variable("VX_SYS_TEST_VAR", st), "");
  EXPECT_EQ(st, 1);
  EXPECT_EQ(get_environment_variable("", st), "");
  EXPECT_EQ(st, 1);
  // An environment name cannot contain "=", so this is answered as absent, like the empty name.
  EXPECT_EQ(get_environment_variable("A=B", st), "");
  EXPECT_EQ(st, 1);
}

TEST(OperatingSystem, TagsAndSeparator) {
  EXPECT_EQ(os_tag_engine(), "LIN");
  EXPECT_EQ(os_tag_gui(), "LINU");
  EXPECT_EQ(path_separator(), '/');
  EXPECT_EQ(native("a\\b\\c.txt  "), "a/b/c.txt");
  EXPECT_EQ(native("/x/y"), "/x/y");
}

TEST_F(InTempFolder, SystemReturnsExitCodes) {
  struct Case {
    const char* command;
    int code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"true", 0},
      {"false", 1},
      {"vx_no_such_command_here 2>/dev/null", 127},  // the shell starts but cannot find the command
      {"kill -9 $$", 137},                           // ended by a signal: 128 + signal number
  };
  // The name is qualified because the C library has a system() as well, and an unqualified call
  // could pick that one or be ambiguous. The C function returns a wait status, where "exit 3"
  // gives 768 on Linux, not 3.
  for (const auto& c : cases) EXPECT_EQ(vx::rt::system(c.command), c.code) << c.command;
  EXPECT_EQ(vx::rt::system("echo hello > out.txt"), 0);
  EXPECT_EQ(read_file("out.txt"), "hello\n");
}

TEST_F(InTempFolder, StartProgramPassesArgumentsLiterally) {
  // A shell reading these as text would act on them: delete x, create pwned files, expand "*" to
  // file names or drop the empty argument. The file x made below is there to be lost if that
  // happens.
  std::vector<std::string> args = {"a b", ";rm -rf x", "$(touch pwned)", "`touch pwned2`", "q\"uote", "*", "", "tab\there"};
  make_file("x");
  // The program writes each argument on its own line, delimited, into args.txt.
  int code = start_program("/bin/sh", [&] {
    // The word after a -c script becomes $0. Without the "sh" here the first argument under test
    // would take that place and be missing from "$@".
    std::vector<std::string> a = {"-c", "for x in \"$@\"; do printf '[%s]\\n' \"$x\"; done > args.txt", "sh"};
    a.insert(a.end(), args.begin(), args.end());
    return a;
  }());
  EXPECT_EQ(code, 0);
  std::string expect;
  // The brackets make an empty argument visible as "[]" and show that "a b" arrived as one
  // argument, not two.
  for (const auto& a : args) expect += "[" + a + "]\n";
  EXPECT_EQ(read_file("args.txt"), expect);
  EXPECT_TRUE(file_exists("x"));
  EXPECT_FALSE(file_exists("pwned"));
  EXPECT_FALSE(file_exists("pwned2"));
}

TEST_F(InTempFolder, StartProgramCodesAndFailures) {
  EXPECT_EQ(start_program("sh", {"-c", "exit 4"}), 4);          // found through PATH
  EXPECT_EQ(start_program("true", {}), 0);
  EXPECT_EQ(start_program("vx_no_such_program_here", {}), -1);  // cannot start
  EXPECT_EQ(start_program("./missing/prog", {}), -1);
  EXPECT_EQ(start_program("", {}), -1);
  make_file("not_executable.sh", "exit 0\n");
  // The file exists but was created without execute permission, so it cannot be started either.
  // Unlike system(), where the shell answers 127 for an unknown command, a failed start gives -1.
  EXPECT_EQ(start_program("./not_executable.sh", {}), -1);
  EXPECT_EQ(start_program("sh", {"-c", "kill -TERM $$"}), 128 + 15);
}

// Work run in a copy of the process changes nothing here; its result and message come back, and what was
// buffered before the copy is written once.
TEST_F(InTempFolder, RunInCopyKeepsThisProcessAsItWas) {
  // Being static, the counter is reached by the lambda without a capture, and the copy changes its
  // own instance of the same variable.
  static int counter = 0;
  counter = 1;
  std::string message;
  EXPECT_EQ(run_in_copy(
                [](std::string& m) {
                  counter = 99;
                  m = "seen " + std::to_string(counter) + "\nsecond line";
                  return 7;
                },
                message),
            7);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(message, "seen 99\nsecond line");
  EXPECT_EQ(run_in_copy([](std::string&) { return 0; }, message), 0);
  // The message is replaced by each run, so the text of the earlier run is gone when the work sets
  // none.
  EXPECT_EQ(message, "");
  // An exception that leaves the work does not reach the caller; it comes back as 255. Larger
  // results are held at 254, so they stay apart from it; a bare exit status would keep just the
  // low eight bits, turning 1000 into 232.
  EXPECT_EQ(run_in_copy([](std::string&) -> int { throw std::runtime_error("x"); }, message), 255);
  EXPECT_EQ(run_in_copy([](std::string&) { return 1000; }, message), 254);

  // A file written in part before the copy and again in the copy: the copy's write stays in the copy's buffer.
  FILE* f = std::fopen("once.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("before\n", f);
  EXPECT_EQ(run_in_copy(
                [f](std::string&) {
                  // The copy has its own duplicate of the stream buffer. If it flushed that buffer
                  // when ending, this line, and perhaps "before" a second time, would reach the
                  // shared file.
                  std::fputs("in the copy\n", f);
                  return 0;
                },
                message),
            0);
  std::fclose(f);
  EXPECT_EQ(read_file("once.txt"), "before\n");
}

TEST_F(InTempFolder, StartProgramHideWaitAndTimeOut) {
  Start_Options hidden;
  hidden.hide = true;
  // The capture redirects file descriptor 1 itself, so output of a child that inherits it would be
  // caught too.
  testing::internal::CaptureStdout();
  EXPECT_EQ(start_program("sh", {"-c", "echo visible; exit 0"}, hidden), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  Start_Options timed;
  timed.timeout_seconds = 0.3;
  {
    // The child of the program is killed with it: once every process of the program has ended, the
    // marker file it would have touched after its sleep is not there.
    Inherited_Pipe pipe;
    // The "&" puts the sleeper in a process of its own and "wait" keeps the shell alive past 0.3
    // seconds. Killing the shell alone would leave the sleeper to touch the file at one second.
    EXPECT_EQ(start_program("sh", {"-c", "(sleep 1; touch late) & wait"}, timed), START_TIMED_OUT);
    // The check for the file must come after this wait; earlier, its absence could merely mean
    // that the sleeper had not got there yet.
    ASSERT_TRUE(pipe.wait_for_its_holders());
    EXPECT_FALSE(file_exists("late"));
  }
  EXPECT_EQ(start_program("sh", {"-c", "exit 6"}, timed), 6);

  Start_Options nowait;
  nowait.wait = false;
  {
    Inherited_Pipe pipe;
    // Without waiting, 0 tells that the program started, not that it finished, so the file is
    // looked for after the pipe reports its end.
    EXPECT_EQ(start_program("sh", {"-c", "touch started"}, nowait), 0);
    ASSERT_TRUE(pipe.wait_for_its_holders());
    EXPECT_TRUE(file_exists("started"));
  }
  EXPECT_EQ(start_program("vx_no_such_program_here", {}, nowait), -1);
}

TEST_F(InTempFolder, FilesAndFolders) {
  make_file("a.txt");
  EXPECT_TRUE(file_exists("a.txt"));
  EXPECT_TRUE(file_exists("a.txt   "));
  EXPECT_FALSE(file_exists("b.txt"));
  EXPECT_FALSE(file_exists("   "));

  EXPECT_TRUE(make_directory("d1\\d2/d3"));
  struct Case {
    const char* path;
    bool is_dir;
  } cases[] = {
      {"d1", true}, {"d1/", true}, {"d1\\", true}, {"d1/d2\\d3\\", true}, {"d1/d2/d3  ", true},
      {"a.txt", false}, {"a.txt/", false}, {"a.txt\\", false}, {"", false}, {"   ", false}, {"nope/", false},
      {"/", true},
  };
  // A trailing separator does not turn a file into a folder: "a.txt/" and "a.txt\" are both
  // refused, while "d1/" and "d1\" are accepted.
  for (const auto& c : cases) EXPECT_EQ(directory_exists(c.path), c.is_dir) << "'" << c.path << "'";
  EXPECT_FALSE(file_exists("d1"));
  EXPECT_TRUE(make_directory("d1"));  // already there
  EXPECT_FALSE(make_directory("a.txt/sub"));

  EXPECT_TRUE(copy_file("a.txt", "copy.txt"));
  EXPECT_EQ(read_file("copy.txt"), "x\n");
  make_file("a.txt", "new\n");
  EXPECT_TRUE(copy_file("a.txt", "copy.txt"));  // replaces
  EXPECT_EQ(read_file("copy.txt"), "new\n");
  // With a folder as target the copy goes inside it under the source's own name.
  EXPECT_TRUE(copy_file("a.txt", "d1"));
  EXPECT_TRUE(file_exists("d1/a.txt"));
  EXPECT_FALSE(copy_file("missing", "x2"));
  EXPECT_FALSE(copy_file("d1", "x3"));
  // Copying a file onto itself must not open the target for writing first, which would empty the
  // source. The content is therefore compared afterwards.
  EXPECT_TRUE(copy_file("a.txt", "a.txt"));
  EXPECT_EQ(read_file("a.txt"), "new\n");

  EXPECT_TRUE(rename_file("copy.txt", "moved.txt"));
  EXPECT_FALSE(file_exists("copy.txt"));
  EXPECT_TRUE(file_exists("moved.txt"));
  EXPECT_FALSE(rename_file("copy.txt", "z"));

  EXPECT_TRUE(remove_file("moved.txt"));
  EXPECT_FALSE(remove_file("moved.txt"));
  EXPECT_FALSE(remove_file("d1"));
  EXPECT_TRUE(directory_exists("d1"));

  std::string cur = current_folder();
  EXPECT_TRUE(set_current_folder("d1\\d2"));
  EXPECT_EQ(fs::path(current_folder()), fs::path(cur) / "d1" / "d2");
  EXPECT_FALSE(set_current_folder("no/such"));
  EXPECT_TRUE(set_current_folder(cur));
}

TEST(Folders, TempAndHome) {
  const char* old = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", "/var/tmp/x", 1);
  EXPECT_EQ(temp_folder(), "/var/tmp/x");
  ::setenv("TMPDIR", "  ", 1);
  // A value of blanks counts as no value, so the fallback is the same as for an unset variable.
  EXPECT_EQ(temp_folder(), "/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(temp_folder(), "/tmp");
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);

  const char* h = std::getenv("HOME");
  if (h && *h) {
    EXPECT_EQ(home_folder(), h);
  }
}

TEST(Wildcards, Matching) {
  // A pattern must cover the whole name, "*" may stand for nothing and letter case counts. The
  // long "a*a*...*c" case has no match; a matcher that tried every way of sharing out the letters
  // would take an extreme number of steps.
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"a.res", "*.res", true},   {"a.res", "*.RES", false}, {"a.res.bak", "*.res", false},
      {".res", "*.res", true},    {"abc", "a?c", true},      {"ac", "a?c", false},
      {"abc", "*", true},         {"", "*", true},           {"", "?", false},
      {"abc", "abc", true},       {"abcd", "abc", false},    {"aXbXc", "a*b*c", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", "a*a*a*a*a*a*a*a*a*a*c", false},
      {"x.P4P", "*.P4P", true},   {"p4p.lst", "*.P4P", false}, {"a*b", "a*b", true},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(InTempFolder, ListFolderByPattern) {
  for (const char* n : {"b.res", "a.res", "c.out", "x.res.bak", "A.RES"}) make_file(n);
  make_directory("dir.res");
  EXPECT_EQ(list_folder(".", "*.res"), (std::vector<std::string>{"a.res", "b.res"}));
  // Folders are listed when the third argument is true, so dir.res joins the result here and was
  // absent above.
  EXPECT_EQ(list_folder(".", "*.res", true), (std::vector<std::string>{"a.res", "b.res", "dir.res"}));
  EXPECT_EQ(list_folder(dir_.string() + "\\", "?.out"), (std::vector<std::string>{"c.out"}));
  EXPECT_TRUE(list_folder("no_such_folder", "*").empty());
}

TEST_F(InTempFolder, DosCommandsActOnExactlyTheNamedFiles) {
  const std::vector<std::string> hostile = {";rm -rf x", "my file.txt", "it's.txt", "$(touch pwned)", "a&b|c"};
  for (const auto& n : hostile) make_file(n, n + "\n");
  make_file("x");
  make_file("keep.txt");

  // If the ";" ended the command, x would be deleted. The quotes make the whole text one file
  // name.
  EXPECT_EQ(run_dos_command("del \";rm -rf x\""), 0);
  EXPECT_FALSE(file_exists(";rm -rf x"));
  EXPECT_TRUE(file_exists("x"));
  EXPECT_EQ(run_dos_command("del \"my file.txt\""), 0);
  EXPECT_FALSE(file_exists("my file.txt"));
  EXPECT_EQ(run_dos_command("del it's.txt"), 0);
  EXPECT_EQ(run_dos_command("del \"$(touch pwned)\""), 0);
  EXPECT_EQ(run_dos_command("del $(touch pwned)"), 1);  // two names, neither of them a file
  // The command word is taken in either case, "&" and "|" are plain characters of the name, and ">
  // nul" creates no file, as the listing below shows.
  EXPECT_EQ(run_dos_command("DEL /f /q a&b|c > nul"), 0);
  EXPECT_FALSE(file_exists("pwned"));
  EXPECT_EQ(here(), (std::vector<std::string>{"keep.txt", "x"}));

  EXPECT_EQ(run_dos_command("del keep.txt"), 0);
  EXPECT_EQ(run_dos_command("del keep.txt"), 1);  // already gone
  EXPECT_TRUE(file_exists("x"));
}

TEST_F(InTempFolder, DosDelWithWildcardsAndCopy) {
  for (const char* n : {"123456.a", "123456.b", "123457.a", "keep"}) make_file(n, std::string(n) + "\n");
  EXPECT_EQ(run_dos_command("del /f /q 123456.* > nul"), 0);
  EXPECT_EQ(here(), (std::vector<std::string>{"123457.a", "keep"}));

  make_directory("img");
  make_file("img/logo one.png", "png\n");
  EXPECT_EQ(run_dos_command("copy \"img\\logo one.png\" ."), 0);
  EXPECT_EQ(read_file("logo one.png"), "png\n");
  EXPECT_EQ(run_dos_command("copy keep \"other name\""), 0);
  EXPECT_EQ(read_file("other name"), "keep\n");
  EXPECT_EQ(run_dos_command("copy missing there"), 1);
  EXPECT_FALSE(file_exists("there"));
  // Result 1 means a line that was understood but failed, as the copy of a missing file above; -1
  // means a line that is not a form the function handles.
  EXPECT_EQ(run_dos_command("copy keep"), -1);
}

TEST_F(InTempFolder, DosDirBareListingToFile) {
  for (const char* n : {"b.P4P", "a.P4P", "c.p4p", "z.res"}) make_file(n);
  EXPECT_EQ(run_dos_command("dir *.P4P /B > P4P.lst"), 0);
  // The bare listing is sorted and tells "p4p" from "P4P".
  EXPECT_EQ(read_file("P4P.lst"), "a.P4P\nb.P4P\n");
  EXPECT_EQ(run_dos_command("dir *.res /B /ON > res_files.lst"), 0);
  EXPECT_EQ(read_file("res_files.lst"), "z.res\n");
  EXPECT_EQ(run_dos_command("dir *.res /B >> res_files.lst"), 0);
  EXPECT_EQ(read_file("res_files.lst"), "z.res\nz.res\n");
  EXPECT_EQ(run_dos_command("del P4P.lst"), 0);
  EXPECT_EQ(run_dos_command("dir *.none /B > \"empty; list\""), 1);  // nothing found, the file is still made
  EXPECT_EQ(read_file("empty; list"), "");

  // An existing absolute Unix path is a name even when it looks like a switch.
  EXPECT_NE(run_dos_command("dir /tmp /B > tmp.lst"), -1);
  EXPECT_TRUE(file_exists("tmp.lst"));

  // Without /B the listing starts with the lines naming the folder.
  EXPECT_EQ(run_dos_command("dir   > temp_file"), 0);
  std::ifstream in("temp_file");
  std::string l1, l2, l3, l4;
  // The first three lines are read just to reach the fourth, the one whose text is known.
  std::getline(in, l1);
  std::getline(in, l2);
  std::getline(in, l3);
  std::getline(in, l4);
  EXPECT_EQ(l4, " Directory of " + fs::current_path().string());
}

TEST_F(InTempFolder, DosLinesNotRecognised) {
  make_file("f");
  // These lines must do nothing at all: f is named in several of them and has to survive. Among
  // them are an unclosed quote, a redirection without a target, two redirections, a quoted command
  // word and an unknown switch.
  const char* lines[] = {
      "", "   ", "format c:", "rm f", "del", "del \"unbalanced", "dir > ", "del f > a > b", "\"del\" f",
      "copy a b c", "del /x f", "echo hi", "7z e -y run.Z  > nul", "cmd /t:0e /c something",
  };
  for (const char* l : lines) EXPECT_EQ(run_dos_command(l), -1) << "'" << l << "'";
  EXPECT_TRUE(file_exists("f"));
}

TEST_F(InTempFolder, DosFolderCommands) {
  make_file("f.txt");
  EXPECT_EQ(run_dos_command("md \"new dir\\sub\""), 0);
  EXPECT_TRUE(directory_exists("new dir/sub"));
  EXPECT_EQ(run_dos_command("ren f.txt g.txt"), 0);
  EXPECT_TRUE(file_exists("g.txt"));
  EXPECT_EQ(run_dos_command("move g.txt \"new dir\""), 0);
  EXPECT_TRUE(file_exists("new dir/g.txt"));
  // The new name is taken relative to the file's own folder: the result is "new dir/h.txt", not
  // h.txt in the working folder.
  EXPECT_EQ(run_dos_command("ren \"new dir\\g.txt\" h.txt"), 0);
  EXPECT_TRUE(file_exists("new dir/h.txt"));
  EXPECT_EQ(run_dos_command("rd \"new dir\\sub\""), 0);
  EXPECT_FALSE(directory_exists("new dir/sub"));
  EXPECT_EQ(run_dos_command("rd \"new dir\""), 1);  // not empty
  std::string cur = current_folder();
  // The command changes the working folder of this process, so h.txt is then found by its bare
  // name.
  EXPECT_EQ(run_dos_command("cd \"new dir\""), 0);
  EXPECT_TRUE(file_exists("h.txt"));
  EXPECT_TRUE(set_current_folder(cur));
}

}  // namespace
