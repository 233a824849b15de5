// Programs started by the kit: argument lists reach the program literally, a wait keeps the windows repainted
// and drops their input and their dialogs' presses, a time-out kills, a failed start is the kit's error; and the operating system's services.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "demos/dialogs_demo.hpp"
#include "demos/windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace fs = std::filesystem;

namespace {

// Runs the kit's process and file calls for real, against a helper program and a scratch folder,
// and judges them by return value, by WInfoError and by what is left on disk. The fixture resets
// the kit, opens the demo windows and makes the folder before a test, then undoes the folder and
// the working directory after it. Tests of a wait let a timer give input while the call blocks,
// then read the message queue to see what got through. The helper's output is read back line by
// line, and a file not there yet reads as no lines.
std::vector<std::string> lines_of(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class KitProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    kit_demo::open_windows_demo();
    start = fs::current_path();
    // The process id keeps test programs running side by side apart. Tests in one process share
    // the name, so each relies on the removal in TearDown for an empty folder.
    dir = fs::temp_directory_path() / ("kit_process_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Goes back before the removal: a test may have moved into a subfolder of dir, and the next
    // SetUp could not read a working directory that has been deleted.
    fs::current_path(start);
    fs::remove_all(dir);
  }
  fs::path start, dir;
};

TEST_F(KitProcess, ArgumentsReachTheProgramLiterally) {
  const fs::path out = dir / "args.txt";
  // A shell would split, run, expand or drop each of these. The empty one must still arrive, as an
  // empty line of its own.
  const std::vector<std::string> args = {"a;b c", "$(x)", "`id`", "*", "", "it's \"quoted\""};
  std::vector<std::string> call = {"write", out.string()};
  call.insert(call.end(), args.begin(), args.end());
  EXPECT_EQ(K::IOsCommand(VX_KIT_HELPER, call, K::ProcBlocked + K::ProcHidden), 0);
  EXPECT_EQ(lines_of(out), args);
  EXPECT_EQ(K::IOsCommand(VX_KIT_HELPER, {"exit", "7"}, K::ProcBlocked), 7) << "the exit code comes back";
}

TEST_F(KitProcess, WaitKeepsRepaintingAndDropsWindowInput) {
  int ticks = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&ticks]() {
    ++ticks;
    // update() only asks for a repaint; the paint comes when events are served, so the count shows
    // that the wait serves them.
    T::area_widget(0)->update();
    T::trigger_menu(kit_demo::CmdOpen);
  });
  T::settle();
  int kind = 0;
  K::Win_Message m;
  // Empties the queue up to kind 0, so that a message from before the wait is not taken for one
  // given during it.
  for (K::WMessagePeek(kind, m); kind != 0; K::WMessagePeek(kind, m)) {
  }
  const int before = T::paint_count(0);
  t.start(5);
  // The timer only runs while the wait serves the events: without that no repaint and no tick would happen.
  EXPECT_EQ(K::IOsCommand(VX_KIT_HELPER, {"sleep", "0.5"}, K::ProcBlocked), 0);
  // Stopped before the queue is read, so no tick can add a command after the wait. Half a second
  // at 5 ms allows up to about 100 ticks; asking for more than 2 leaves room for a slow machine.
  t.stop();
  EXPECT_GT(ticks, 2);
  EXPECT_GT(T::paint_count(0), before + 2) << "repainted " << T::paint_count(0) - before << " times";
  for (K::WMessagePeek(kind, m); kind != 0; K::WMessagePeek(kind, m)) {
    EXPECT_NE(kind, K::CommandRequested) << "commands given during the wait are dropped";
  }
}

// A modeless dialog's button pressed while the run goes on would start its action on the run's results.
TEST_F(KitProcess, WaitDropsDialogPresses) {
  kit_demo::register_dialogs_demo();
  K::WDialogLoad(kit_demo::AllFields);
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  // Switched on so that a ticked box would show in the queue; otherwise the check for FieldChanged
  // below could pass for want of the message.
  K::WMessageEnable(K::FieldChanged, 1);
  int presses = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&presses]() {
    ++presses;
    T::click_button(kit_demo::AllFields, kit_demo::FApply);
    T::click_button(kit_demo::AllFields, kit_demo::FRefine);
  });
  T::settle();
  int kind = 0;
  K::Win_Message m;
  for (K::WMessagePeek(kind, m); kind != 0; K::WMessagePeek(kind, m)) {
  }
  t.start(20);
  EXPECT_EQ(K::IOsCommand(VX_KIT_HELPER, {"sleep", "0.3"}, K::ProcBlocked), 0);
  t.stop();
  EXPECT_GT(presses, 2);
  for (K::WMessagePeek(kind, m); kind != 0; K::WMessagePeek(kind, m)) {
    EXPECT_NE(kind, K::PushButton) << "a button pressed during the wait is dropped";
    EXPECT_NE(kind, K::FieldChanged) << "a box ticked during the wait is dropped";
  }
  // The counterpart to the loop above: the same click does give a message outside a wait, so the
  // empty queue was not due to a dead button.
  T::click_button(kit_demo::AllFields, kit_demo::FApply);
  K::WMessagePeek(kind, m);
  EXPECT_EQ(kind, K::PushButton) << "after the wait the dialog answers again";
}

TEST_F(KitProcess, TimeOutKills) {
  // The helper would sleep for 60 s against a limit of 0.2 s, so -2 can only come from the limit.
  EXPECT_EQ(K::IOsCommand(VX_KIT_HELPER, {"sleep", "60"}, K::ProcBlocked, 0.2), -2);
}

TEST_F(KitProcess, MissingProgramIsTheStartFailure) {
  for (int flags : {0, K::ProcBlocked}) {
    EXPECT_EQ(K::IOsCommand((dir / "no_such_program").string(), {"x"}, flags), -1) << "flags " << flags;
    EXPECT_EQ(K::WInfoError(), K::ErrStartFailed);
  }
}

TEST_F(KitProcess, StartWithoutWaitingReturnsAtOnce) {
  const fs::path out = dir / "later.txt";
  EXPECT_EQ(K::IOsCommand(VX_KIT_HELPER, {"write", out.string(), "done"}, K::ProcHidden), 0);
  // Looks again every 5 ms, for about 10 s at most. It compares the whole content, since the file
  // may be absent or still empty, and it also holds TearDown back until the program has written.
  for (int i = 0; i < 2000 && lines_of(out) != std::vector<std::string>{"done"}; ++i) usleep(5000);
  EXPECT_EQ(lines_of(out), std::vector<std::string>{"done"});
}

TEST_F(KitProcess, RecorderNotesEveryCall) {
  T::record_commands(true, false);
  K::IOsCommand("ctlpad", {"nacl.pcr"}, K::ProcBlocked);
  K::IOsCommand("vardexc", {"nacl", "nacl.dat"}, 0);
  ASSERT_EQ(T::commands().size(), 2u);
  EXPECT_EQ(T::commands()[0].program, "ctlpad");
  EXPECT_EQ(T::commands()[0].flags, K::ProcBlocked);
  EXPECT_EQ(T::commands()[1].args, (std::vector<std::string>{"nacl", "nacl.dat"}));
}

TEST_F(KitProcess, OperatingSystemServices) {
  EXPECT_EQ(K::WInfoOpSystem(1), K::OsUnix);
  EXPECT_EQ(K::WInfoOpSystem(2), K::OsLinux);
  EXPECT_EQ(K::IOsSeparator(), '/');
  setenv("KIT_TEST_VAR", "/opt/vardex", 1);
  vx::rt::Text<20> v;
  K::IOsVariable("KIT_TEST_VAR", v);
  EXPECT_EQ(v.trimmed(), "/opt/vardex");
  // The value has 11 characters: it fits the 20 of v but not these 5.
  vx::rt::Text<5> small;
  K::IOsVariable("KIT_TEST_VAR", small);
  EXPECT_EQ(K::WInfoError(), K::ErrTooLong);
  EXPECT_EQ(small.trimmed(), "") << "a cut folder would name another one";
  unsetenv("KIT_TEST_VAR");
  // v still holds the earlier value, so this shows that an unset variable blanks the text.
  K::IOsVariable("KIT_TEST_VAR", v);
  EXPECT_EQ(v.trimmed(), "");

  K::IOsDirMake((dir / "a" / "b").string());
  EXPECT_TRUE(K::IOsDirExists((dir / "a" / "b").string()));
  K::IOsDirChange((dir / "a").string());
  std::string here(400, ' ');
  K::IOsDirName(here);
  // The name comes back padded with blanks. canonical() is needed because the temporary folder may
  // be reached through a symbolic link, while the system reports the resolved path.
  EXPECT_EQ(vx::rt::trim(here), fs::canonical(dir / "a").string());
  K::IOsDirChange("");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir / "a")) << "a blank folder changes nothing";
  K::IOsDirChange((dir / "none").string());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);

  // The unnamed stream closes at the end of the statement, so the line is on disk before the copy.
  std::ofstream(dir / "x.pcr") << "x\n";
  K::IOsCopyFile((dir / "x.pcr").string(), (dir / "y.pcr").string());
  K::IOsCopyFile((dir / "x.pcr").string(), (dir / "x.bak").string());
  int n = 0;
  K::IOsDirCount(dir.string(), "*.pcr", n);
  EXPECT_EQ(n, 2);
  std::vector<std::string> names;
  K::IOsDirEntries(dir.string(), "?.pcr", names);
  // The order counts too: x before y, whatever order the file system lists them in.
  EXPECT_EQ(names, (std::vector<std::string>{"x.pcr", "y.pcr"}));
  K::IOsDeleteFile((dir / "y.pcr").string());
  K::IOsDirCount(dir.string(), "*.pcr", n);
  EXPECT_EQ(n, 1);
  // Stands between the calls that must succeed and the two below that must fail.
  EXPECT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  K::IOsDeleteFile((dir / "y.pcr").string());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  K::IOsCopyFile((dir / "none").string(), (dir / "z").string());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
}

}  // namespace
