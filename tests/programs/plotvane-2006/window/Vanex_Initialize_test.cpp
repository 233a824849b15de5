// The start-up configuration: the fixed texts and the system's commands, the settings folder, the last working
// folder from "tvx.set" or "plotvane.dir", and the control file from "vardex.dir", bad files included.
#include "window/vanex_initialize.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "rt/system.hpp"
#include "vanex_window_test_support.hpp"

namespace {

using namespace vanex_window_test;
namespace fs = std::filesystem;
namespace I = vanex_initialize;
namespace C = vanex_configuration;
using vanex_preferences::Preferences;

// HOME, VARDEX and the start folder on a scratch folder; "target" is the folder a setting may name.
struct VanexInitialize : ::testing::Test {
  // The scratch folder is a member, so each test gets its own and it still exists while TearDown
  // runs.
  Scratch s;
  std::string old_home, old_folder;
  void SetUp() override {
    // getenv returns null for an unset variable, and a string cannot be built from null, hence the
    // test. An unset HOME is remembered as empty text.
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    old_folder = vx::rt::current_folder();
    for (const char* d : {"home", "suite", "start", "target"}) fs::create_directory(s.path(d));
    ::setenv("HOME", s.path("home").c_str(), 1);
    ::setenv("VARDEX", s.path("suite").c_str(), 1);
    // The current folder belongs to the whole process. It is set before start() because the
    // configuration records it as the start folder and returns to it when no setting names
    // another.
    vx::rt::set_current_folder(s.path("start"));
  }
  void TearDown() override {
    // Leaves the scratch folder while it still exists, and before the environment is put back.
    vx::rt::set_current_folder(old_folder);
    ::setenv("HOME", old_home.c_str(), 1);
    ::unsetenv("VARDEX");
  }
  // Runs the start-up as the program would, and may be called again within a test. The preferences
  // are put back to defaults and the suite path blanked first, so nothing from an earlier start
  // carries over. init_configure has to run before Init_Directories, which uses the preferences
  // and texts it prepares.
  void start() {
    K::WInitialise();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().vardex_path = "";
    I::init_configure();
    I::Init_Directories();
  }
  // Both folders are made canonical because the scratch path may contain symbolic links; a plain
  // text comparison could then differ for the same folder.
  std::string here() { return fs::canonical(vx::rt::current_folder()).string(); }
  std::string target() { return fs::canonical(s.path("target")).string(); }
  // Writes a settings file before start() runs, creating the folder when needed. An existing file
  // of that name gets the new text, which the case tables rely on.
  std::string settings(const std::string& name, const std::string& text) {
    fs::create_directories(s.path("home/.vxsu"));
    return s.put("home/.vxsu/" + name, text);
  }
};

TEST_F(VanexInitialize, FixedTextsAndTheLinuxCommands) {
  start();
  EXPECT_EQ(C::State().OS_Tag.view(), "LINU");
  EXPECT_EQ(vanex_shared_state::State().PathSep, '/');
  EXPECT_EQ(I::State().End_Of_Line.view(), "\r\n");
  EXPECT_EQ(C::State().Program_Name.trimmed(), "Plotvane-2006");
  EXPECT_EQ(C::State().Program_Version.trimmed(), "Version: 0.50");
  EXPECT_EQ(C::State().Program_Date.trimmed(), "June 2013");
  EXPECT_EQ(I::State().About_Texts.subtitle_1.trimmed(), "a Powder Diffraction graphic tool");
  EXPECT_EQ(I::State().About_Texts.subtitle_2.trimmed(), "for Windows, Linux and MacOS");
  EXPECT_EQ(C::State().Preferences_File_Name.trimmed(), "vaneq050.set");
  // This name is a C string, so it is compared by content rather than by address.
  EXPECT_STREQ(C::Recent_Files_Name, "plotvane.mlf");
  EXPECT_EQ(C::State().Start_Folder.trimmed(), fs::canonical(s.path("start")).string());
  EXPECT_EQ(I::State().File_Explorer.trimmed(), "gnome-open");
  EXPECT_EQ(I::State().Terminal_Program.trimmed(), "xterm");
  EXPECT_EQ(Preferences().web_navigator.trimmed(), "firefox");
  EXPECT_EQ(Preferences().pdf_reader.trimmed(), "acroread");
  EXPECT_TRUE(Preferences().cif_viewer.blank() && Preferences().ps_viewer.blank());
  EXPECT_EQ(Preferences().console_prefix.trimmed(), "xterm -e");
  EXPECT_EQ(Preferences().text_editor.trimmed(), "gedit");
  EXPECT_EQ(Preferences().archive_command.trimmed(), "gzip");
  const char* programs[12] = {"vardexw",  "ctlpad",   "strucvue", "gdistangle", "gmodefind", "densovue",
                              "dicvol06", "vecscan",  "treor90",  "Runpull",    "ito15",     "Quorpel"};
  // The list is 1-based and its order is part of the check. The first entry is also the default
  // engine program checked below.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(I::State().Viduv_Programs(i).trimmed(), programs[i - 1]) << i;
  EXPECT_EQ(Preferences().engine_program.trimmed(), "vardexw");
  EXPECT_EQ(Preferences().window_width, 800);
  EXPECT_EQ(Preferences().window_height, 500);
  EXPECT_EQ(Preferences().start_fill_colour, vanex_preferences::RGB(130, 200, 130));
  EXPECT_EQ(Preferences().start_text_colour, vanex_preferences::RGB(0, 0, 255));
  // Unused recent-file entries hold a dash rather than blank text.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(W::State().RecentFiles(i).trimmed(), "-");
  EXPECT_FALSE(W::State().Clipboard_Loaded);
  // The settings folder is made, for the user alone, and the start folder kept without settings.
  struct stat st {};
  ASSERT_EQ(::stat(s.path("home/.vxsu").c_str(), &st), 0);
  // The mask removes the file type bits that stat puts in the same field, leaving the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(here(), fs::canonical(s.path("start")).string());
  EXPECT_TRUE(I::State().Last_Directory.blank() && I::State().Current_Control_File.blank() &&
              I::State().Current_Data_File.blank());
}

TEST_F(VanexInitialize, LastDirectoryFromTvxSet) {
  const std::string t = fs::canonical(s.path("target")).string();
  struct Case {
    std::string text;
    bool moves;
    std::string last;  // Last_Directory, trailing blanks removed
  };
  // In the first row the "!" line and the line with a leading blank are skipped, lower case is
  // accepted, and the first match wins over the later one. The key need only begin with LASTD; the
  // value starts after "=". Without "=" the whole line is kept but names no folder. The long value
  // is cut to 126 characters, which with "LASTD=" makes 132. The binary row gives its length
  // because a text beginning with a zero byte would otherwise count as empty.
  const std::vector<Case> cases = {
      {"! LASTD=/\n LASTD=/\nlastd=" + t + "\nLASTD=/\n", true, t},
      {"\nLASTDIR=" + t + "\n", true, t},
      {"LASTD " + t + "\n", false, "LASTD " + t},
      {"LASTD=" + t + "/missing\n", false, t + "/missing"},
      {"LASTD=" + t, true, t},
      {"LASTD=" + t + "\r\n", true, t},
      {"OTHER=1\n", false, ""},
      {std::string("\x00\x01\xff\xfe", 4) + "\nLASTD=" + t + "\n", true, t},
      {"LASTD=" + t + std::string(300, 'a') + "\n", false, (t + std::string(300, 'a')).substr(0, 126)},
  };
  // A folder file beside it is not read when "tvx.set" is there.
  settings("plotvane.dir", "/\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    // An earlier row may have moved the process to the target folder, so each row goes back first.
    // Otherwise a row that must not move could not be told from one that did.
    vx::rt::set_current_folder(s.path("start"));
    settings("tvx.set", c.text);
    start();
    EXPECT_EQ(here(), c.moves ? t : fs::canonical(s.path("start")).string());
    EXPECT_EQ(I::State().Last_Directory.trimmed(), c.last);
  }
}

TEST_F(VanexInitialize, LastDirectoryFromTheFolderFileWithoutTvxSet) {
  // Only the first line names the folder; the second is there to show that it has no effect.
  settings("plotvane.dir", target() + "\nignored\n");
  start();
  EXPECT_EQ(here(), target());
  EXPECT_EQ(I::State().Last_Directory.trimmed(), target());
  // An unreadable settings file ends the reading there: the control file is not looked at either.
  settings("vardex.dir", "/x/\ny.ctl\n");
  ::chmod(s.path("home/.vxsu/plotvane.dir").c_str(), 0);
  vx::rt::set_current_folder(s.path("start"));
  start();
  // Root can read a file whatever its permission bits say, so the file is unreadable only for
  // other users and the checks are limited to them.
  if (::geteuid() != 0) {
    EXPECT_EQ(here(), fs::canonical(s.path("start")).string());
    EXPECT_TRUE(I::State().Current_Control_File.blank());
  }
}

TEST_F(VanexInitialize, ControlFileFromVardexDir) {
  struct Case {
    std::string text, control;
  };
  // The first line is a folder and the second a file name. A bare name is joined to the folder,
  // while a name with its own path replaces it, and trailing blanks are dropped. A missing or
  // blank second line gives no control file. A name of 200 characters is cut to 132 before the
  // folder is put in front.
  const std::vector<Case> cases = {
      {"/work/run/\nsample.ctl\n", "/work/run/sample.ctl"},
      {"/work/run\n/other/dir/x.ctl  \n", "/other/dir/x.ctl"},
      {"/work/run/\n", ""},
      {"/work/run/\n   \n", ""},
      {"/work/run/\nsample.ctl", "/work/run/sample.ctl"},
      {"/work/run/\n" + std::string(200, 'c') + "\n", "/work/run/" + std::string(132, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    settings("vardex.dir", c.text);
    start();
    EXPECT_EQ(I::State().Current_Control_File.trimmed(), c.control);
  }
}

TEST_F(VanexInitialize, SuiteFolderLosesItsLastSeparatorAndWithoutItNothingIsRead) {
  ::setenv("VARDEX", (s.path("suite") + "/").c_str(), 1);
  // The same settings file serves both halves of the test. It is followed while the suite folder
  // exists and must be ignored once VARDEX names a folder that does not.
  settings("tvx.set", "LASTD=" + target() + "\n");
  start();
  EXPECT_EQ(Preferences().vardex_path.trimmed(), s.path("suite"));
  EXPECT_EQ(here(), target());

  // The first start moved to the target folder, so the process is put back before the second one.
  // Staying here then shows that "tvx.set" was not followed.
  vx::rt::set_current_folder(s.path("start"));
  ::setenv("VARDEX", s.path("no-suite").c_str(), 1);
  start();
  EXPECT_TRUE(Preferences().vardex_path.blank());
  EXPECT_EQ(here(), fs::canonical(s.path("start")).string());
}

TEST_F(VanexInitialize, WithoutHomeNoSettingsFolderIsMade) {
  // With an empty home the settings path would become "/.vxsu". The machine may already have such
  // a folder, so the test compares before and after instead of requiring that there is none.
  const bool root_had_settings = fs::exists("/.vxsu");
  ::unsetenv("HOME");
  start();
  EXPECT_EQ(fs::exists("/.vxsu"), root_had_settings);
  EXPECT_EQ(here(), fs::canonical(s.path("start")).string());
  EXPECT_TRUE(I::State().Last_Directory.blank());
  // The working folder is kept with a separator at its end, unlike Start_Folder, so a file name
  // can be appended directly.
  EXPECT_EQ(W::State().Working_Folder.trimmed(), fs::canonical(s.path("start")).string() + "/");
}

}  // namespace
