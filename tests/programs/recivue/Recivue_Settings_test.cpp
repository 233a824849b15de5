// The viewer's settings file and command line: where the last folder is kept, how it is read back, what wins.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Staged_Output.hpp"
#include "recivue_test_support.hpp"
#include "rt/system.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace fs = std::filesystem;
using recivue_test::Scratch_Folder;
using recivue_test::Working_Folder;

// Read in binary so that the comparison sees the bytes as written. A missing file gives an empty
// string.
std::string read_file(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string cwd() { return fs::current_path().string(); }

// HOME pointed at a scratch home for the life of the object; the command line reset to the program alone.
class RecivueSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    const char* h = std::getenv("HOME");
    had_home_ = h != nullptr;
    if (had_home_) old_home_ = h;
    home_ = root_.path() + "/home";
    fs::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    vx::rt::set_command_arguments(std::vector<std::string>{"recivue"});
    // Both folders start blank, so whatever a test finds in them was put there by the call it
    // makes.
    PT::V().Start_Dir = "";
    PT::D().Last_Dir = "";
  }
  void TearDown() override {
    if (had_home_) ::setenv("HOME", old_home_.c_str(), 1);
    else ::unsetenv("HOME");
    vx::rt::set_command_arguments(std::vector<std::string>{"recivue"});
  }
  std::string settings_file() const { return home_ + "/.vxsu/rcvu.set"; }
  // The folder is made first because ofstream does not create one. Binary mode and the view's own
  // length keep line ends and zero bytes in the content as given.
  void write_settings(std::string_view content) const {
    fs::create_directories(home_ + "/.vxsu");
    std::ofstream(settings_file(), std::ios::binary) << content;
  }
  // Returns the canonical path, since the tests compare it with cwd() as text.
  std::string folder(const std::string& name) const {
    const std::string f = root_.path() + "/" + name;
    fs::create_directories(f);
    return fs::canonical(f).string();
  }

  Scratch_Folder root_{"settings"};
  std::string home_;
  bool had_home_ = false;
  std::string old_home_;
};

TEST_F(RecivueSettings, A120CharacterFolderSurvivesASaveAndARestart) {
  // Filled up with "d" to a path of exactly 120 characters. The assertion below makes sure of the
  // length before anything is saved.
  std::string deep = fs::canonical(root_.path()).string() + "/";
  while (deep.size() < 120) deep += "d";
  deep.resize(120);
  fs::create_directories(deep);
  ASSERT_EQ(deep.size(), 120u);
  const std::string start = folder("start");
  {
    Working_Folder in_start(start);
    RCVU_INIT::LOAD_SETTINGS_RCVU();  // no file yet: nothing changes
    EXPECT_EQ(cwd(), start);
    // Loading notes the folder it was called in as Start_Dir, even when there is no file to read.
    // Saving relies on it to find the way back.
    EXPECT_EQ(PT::V().Start_Dir.trimmed(), start);
    EXPECT_EQ(PT::V().OS_Tag.trimmed(), "UNIX");
    EXPECT_EQ(PT::V().Dir_Sep.trimmed(), "/");
    // The save takes the folder that is current at that moment, so changing it here stands for a
    // user who opened a file elsewhere.
    fs::current_path(deep);
    EXPECT_TRUE(RCVU_INIT::SAVE_SETTINGS_RCVU());
    EXPECT_EQ(cwd(), start) << "the start-up folder comes back after the save";
    EXPECT_EQ(read_file(settings_file()), "! Last Working Directory \n  LastDirectory = " + deep + "\n   \n");
    // The content goes to a work name ending in ".new" first, and nothing of it may be left after
    // a good save.
    EXPECT_FALSE(fs::exists(settings_file() + ".new"));
    // Blanked so that the value checked below can only come from the file.
    PT::D().Last_Dir = "";
    RCVU_INIT::LOAD_SETTINGS_RCVU();
    EXPECT_EQ(cwd(), deep);
    EXPECT_EQ(PT::D().Last_Dir.trimmed(), deep);
    EXPECT_EQ(PT::V().Start_Dir.trimmed(), start);
    // Loaded and saved again and again, the file stays as its first save wrote it.
    const std::string saved = read_file(settings_file());
    // Each round starts in the deep folder. The save writes that folder and returns to the start,
    // and the load goes back to the deep one, so any blank or character lost or added would show
    // in the file.
    for (int cycle = 1; cycle <= 10; ++cycle) {
      EXPECT_TRUE(RCVU_INIT::SAVE_SETTINGS_RCVU());
      RCVU_INIT::LOAD_SETTINGS_RCVU();
      ASSERT_EQ(read_file(settings_file()), saved) << "after cycle " << cycle;
    }
  }
}

// Each file is read from the start-up folder; the folder it leaves current is the one the rules give.
TEST_F(RecivueSettings, ReadingRulesOfTheFolderLines) {
  const std::string start = folder("start");
  const std::string x = folder("x");
  const std::string y = folder("y");
  const std::string missing = root_.path() + "/not_there";
  struct Case {
    const char* what;
    std::string content;
    std::string folder_after;
  };
  // The key is known in any case of letters and in the short form "lastdir", but "LastFile" is not
  // taken for it. The binary content starts with a zero byte, so its length of 14 is given;
  // without it the string would end before its first character.
  const std::vector<Case> cases = {
      {"comment lines only", "! Last Working Directory \n!  LastDirectory = " + x + "\n   \n", start},
      {"upper-case key, no blanks", "LASTDIRECTORY=" + x + "\n", x},
      {"no '=': the whole line is the folder, which is not there", "  LastDirectory " + x + "\n", start},
      {"the last folder line wins", "  LastDirectory = " + x + "\n  lastdir = " + y + "\n", y},
      {"a missing folder changes nothing", "  LastDirectory = " + missing + "\n", start},
      {"a blank value changes nothing", "  LastDirectory =   \n", start},
      {"other keys are ignored", "  LastFile = " + x + "\n  Folder = " + y + "\n", start},
      {"Windows line ends", "! c\r\n  LastDirectory = " + x + "\r\n", x},
      {"binary content", std::string("\0\x01\xff\xfe lastd=\x80\n\0\0", 14) + "\n", start},
      {"a line of 10,000 characters", std::string(10000, 'q') + "\n  LastDirectory = " + x + "\n", x},
      {"a folder line of 10,000 characters", "  LastDirectory = " + std::string(10000, 'z') + "\n", start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_settings(c.content);
    // Made anew in each round, because a case that finds a folder leaves the program there and the
    // next one has to begin from the start.
    Working_Folder in_start(start);
    RCVU_INIT::LOAD_SETTINGS_RCVU();
    EXPECT_EQ(cwd(), c.folder_after);
    // Start_Dir is the folder the program was started in, not the one read from the file,
    // whichever rule applied.
    EXPECT_EQ(PT::V().Start_Dir.trimmed(), start);
  }
}

TEST_F(RecivueSettings, TheCommandLineFolderWinsOverTheRememberedOne) {
  const std::string start = folder("start");
  const std::string remembered = folder("remembered");
  const std::string given = folder("given");
  write_settings("  LastDirectory = " + remembered + "\n");
  Working_Folder in_start(start);
  // Two arguments follow the program's name. Only the first counts: its folder part becomes
  // current and its file part is returned, while the folder given second has no effect.
  vx::rt::set_command_arguments(std::vector<std::string>{"recivue", given + "/crystal.qvl", root_.path()});
  RCVU_INIT::LOAD_SETTINGS_RCVU();
  // The remembered folder is taken first and the argument's folder replaces it, so the settings
  // have to be loaded before the command line is read.
  EXPECT_EQ(cwd(), remembered);
  EXPECT_EQ(RCVU_INIT::LINE_ARGUMENTS(), "crystal.qvl") << "the file part, opened in the folder given";
  EXPECT_EQ(cwd(), given);
  EXPECT_TRUE(PT::D().Input_File.trimmed().empty()) << "the main loop opens it, not the command line";
  // A bare name and a file at the root name no folder: nothing changes.
  for (const char* arg : {"crystal.qvl", "/crystal.qvl"}) {
    vx::rt::set_command_arguments(std::vector<std::string>{"recivue", arg});
    RCVU_INIT::LINE_ARGUMENTS();
    EXPECT_EQ(cwd(), given) << arg;
  }
}

TEST_F(RecivueSettings, WithoutHomeNothingIsReadOrWritten) {
  const std::string start = folder("start");
  const std::string x = folder("x");
  ::unsetenv("HOME");
  Working_Folder in_start(start);
  RCVU_INIT::LOAD_SETTINGS_RCVU();
  EXPECT_EQ(cwd(), start);
  fs::current_path(x);
  // Having no home is not an error: the save reports success, writes nothing and still returns to
  // the start-up folder.
  EXPECT_TRUE(RCVU_INIT::SAVE_SETTINGS_RCVU());
  EXPECT_EQ(cwd(), start);
  EXPECT_FALSE(fs::exists(home_ + "/.vxsu"));
  // Both folders are checked, so a settings file written to the current folder for want of a home
  // would be found.
  EXPECT_TRUE(fs::is_empty(x));
  EXPECT_TRUE(fs::is_empty(start));
}

TEST_F(RecivueSettings, AFileThatCannotBeWrittenLeavesTheOldOneAndWarns) {
  const std::string start = folder("start");
  const std::string old_content = "! Last Working Directory \n  LastDirectory = " + start + "\n   \n";
  write_settings(old_content);
  // A folder in the way of the work name makes the write fail, whoever runs the test.
  fs::create_directories(Staged_Output::Work_Name(settings_file()));
  Working_Folder in_start(start);
  RCVU_INIT::LOAD_SETTINGS_RCVU();
  fs::current_path(folder("x"));
  // Starts true so that the false has to come from the save itself.
  bool written = true;
  const std::string screen = recivue_test::console_of([&] { written = RCVU_INIT::SAVE_SETTINGS_RCVU(); });
  EXPECT_FALSE(written);
  EXPECT_EQ(screen, " => WARNING: settings file not written: " + settings_file() + "\n");
  EXPECT_EQ(read_file(settings_file()), old_content);
  // The way back to the start-up folder must not depend on whether the write succeeded.
  EXPECT_EQ(cwd(), start);
}

TEST_F(RecivueSettings, TheWriterMakesTheSettingsFolder) {
  const std::string start = folder("start");
  Working_Folder in_start(start);
  RCVU_INIT::LOAD_SETTINGS_RCVU();
  // Checked before the save, so that the folder found afterwards can only be the writer's work.
  ASSERT_FALSE(fs::exists(home_ + "/.vxsu")) << "the reader does not make the folder";
  EXPECT_TRUE(RCVU_INIT::SAVE_SETTINGS_RCVU());
  EXPECT_EQ(read_file(settings_file()), "! Last Working Directory \n  LastDirectory = " + start + "\n   \n");
}

}  // namespace
