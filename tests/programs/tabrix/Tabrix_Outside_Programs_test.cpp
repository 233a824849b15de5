// The outside programs start with their argument as one literal argument, never through a shell; the folder and
// sample names; the WinGX settings file.
#include "services/Tabrix_Outside_Programs.hpp"

#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/system.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace OP = Tabrix_Outside_Programs;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// Runs the launchers against a small shell script that writes the arguments it receives to
// args.txt, one per line, so recorded() shows exactly how a command was split. Each run overwrites
// args.txt, so a check has to follow its own launch before the next one. Program names come from
// the global settings, which SetUp returns to their defaults. The environment is shared by the
// whole process: the PATH test restores its value itself, and TearDown removes WINGXDIR.
class TabrixOutsidePrograms : public vxtest::UnitListingTest {
 protected:
  TabrixOutsidePrograms() : UnitListingTest("tabrix_outside_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    dir_ = fs::temp_directory_path() / ("tabrix_outside_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    stub_ = dir_ / "stub.sh";
    args_ = dir_ / "args.txt";
    std::ofstream s(stub_);
    // The quoted "$@" keeps an argument with blanks in one piece, so one recorded line stands for
    // one argument.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << args_.string() << "\"\n";
    // Closing writes the buffered text out; Linux also refuses to execute a file that is still
    // open for writing.
    s.close();
    fs::permissions(stub_, fs::perms::owner_all);
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    fs::remove_all(dir_);
    ::unsetenv("WINGXDIR");
    UnitListingTest::TearDown();
  }
  Lines recorded() const { return vxtest::ReadLines(args_.string()); }
  fs::path dir_, stub_, args_;
};

TEST_F(TabrixOutsidePrograms, EachLauncherPassesItsArgumentLiterally) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  // This setting is a small command line: a quoted program path followed by an option. The option
  // must arrive as its own argument ahead of the address.
  s.browser.name = "\"" + stub_.string() + "\" --new-window";
  Capture(6, [&] { OP::launch_browser(s.browser.name, "http://a.org/?a&b"); });
  EXPECT_EQ(recorded(), (Lines{"--new-window", "http://a.org/?a&b"}));
  // Kept because PATH is replaced twice below, first by a folder that holds stub.sh but no
  // pdflatex.
  const std::string path = vx::rt::get_environment_variable("PATH");
  ::setenv("PATH", dir_.string().c_str(), 1);
  EXPECT_EQ(OP::default_pdflatex(), "");
  EXPECT_EQ(Capture(6, [&] { OP::laucnh_pdflatex(s.pdflatex.name, "r.ltx"); }),
            (Lines{"   ", "    No pdflatex defined in the tabrix.ini setting file .", "   "}));
  // Without a setting, pdflatex found on PATH is the convertor; an empty entry of PATH is no folder.
  const fs::path on_path = dir_ / "bin dir";
  // A folder named pdflatex stands earlier on PATH than the real script and must be passed over,
  // since only a file can be run. The blank in "bin dir" checks that the path found is not split.
  fs::create_directories(on_path / "sub" / "pdflatex");
  fs::copy_file(stub_, on_path / "pdflatex");
  ::setenv("PATH", (":" + (on_path / "sub").string() + ":" + on_path.string()).c_str(), 1);
  EXPECT_EQ(OP::default_pdflatex(), (on_path / "pdflatex").string());
  Capture(6, [&] { OP::laucnh_pdflatex(s.pdflatex.name, "r.ltx"); });
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(recorded(), (Lines{"-interaction=nonstopmode", "-no-shell-escape", "r.ltx"}));
  s.pdflatex.name = stub_.string();
  // A shell would split or run parts of these names: the blank, the semicolon, the $( ) and the
  // quotes. Each name must come back as one unchanged line after the two fixed options.
  for (const char* name : {"my report.html", "x;rm -rf y", "$(x)", "it's \"quoted\""}) {
    Capture(6, [&] { OP::laucnh_pdflatex(s.pdflatex.name, name); });
    EXPECT_EQ(recorded(), (Lines{"-interaction=nonstopmode", "-no-shell-escape", name})) << name;
  }
  const Lines none = Capture(6, [] { Tabrix_Request_Helpers::launch_editor(); });
  EXPECT_EQ(none, (Lines{"   ", "    No editor defined in the tabrix.ini setting file .", "   "}));
  s.editor = {stub_.string(), true};
  Tabrix_Request_Keywords::Test_Writes::requests.edit_file = "data & notes.txt";
  const Lines said = Capture(6, [] { Tabrix_Request_Helpers::launch_editor(); });
  EXPECT_EQ(recorded(), (Lines{"data & notes.txt"}));
  ASSERT_EQ(said.size(), 1u);
  s.word.name = stub_.string();
  Capture(6, [&] { OP::launch_WORD(s.word.name, "r.doc"); });
  // Here the program receives the full path, made of the current folder and the file name, and not
  // the bare name that was passed.
  EXPECT_EQ(recorded(), (Lines{OP::get_current_folder() + "/r.doc"}));
}

TEST_F(TabrixOutsidePrograms, FolderAndSampleNames) {
  // The last folder name is cut at its underscore: Fe2O3_run1 gives Fe2O3. Without an underscore
  // the answer is job, and the underscore of a parent such as NaCl_2 plays no part.
  EXPECT_EQ(OP::get_sample_ID_from_folder("C:\\data\\Fe2O3_run1"), "Fe2O3");
  EXPECT_EQ(OP::get_sample_ID_from_folder("/data/sample"), "job");
  EXPECT_EQ(OP::get_sample_ID_from_folder("/data/NaCl_2/x_y"), "x");
  std::string first, second;
  // Counting from the end, d and c are skipped, then b and a are returned. C:\a\b is too short for
  // that, so both names become "?".
  OP::get_folder_names("C:\\a\\b\\c\\d", first, second);
  EXPECT_EQ(first, "b");
  EXPECT_EQ(second, "a");
  OP::get_folder_names("C:\\a\\b", first, second);
  EXPECT_EQ(first, "?");
  EXPECT_EQ(second, "?");
  OP::get_folder_names("/a/b/c/d", first, second);
  EXPECT_EQ(first, "b");
  EXPECT_EQ(OP::get_current_folder(), fs::current_path().string());
}

TEST_F(TabrixOutsidePrograms, WinGXSettings) {
  std::string name, folder;
  EXPECT_EQ(Capture(6, [&] { OP::read_WinGX_ini(name, folder); }), (Lines{"   ", "    !! WinGX not installed !!", "   "}));
  ::setenv("WINGXDIR", (dir_.string() + "/").c_str(), 1);
  { std::ofstream(dir_ / "wingx.ini") << "  StructureDirectory=C:\\x\\y\nStructureName=fe2o3\nStructureDirectory=late\n"; }
  // The indented directory line is accepted, and the second directory, which stands after
  // StructureName, does not replace the first.
  OP::read_WinGX_ini(name, folder);
  EXPECT_EQ(name, "fe2o3");
  EXPECT_EQ(folder, "C:\\x\\y");
  { std::ofstream(dir_ / "wingx.ini") << "StructureName=abc\nStructureDirectory=C:\\z\n"; }
  // The directory now stands after the name and is not taken. folder still held C:\x\y from the
  // call before, so "?" also shows that the old value is dropped.
  OP::read_WinGX_ini(name, folder);
  EXPECT_EQ(folder, "?");
}

}  // namespace
