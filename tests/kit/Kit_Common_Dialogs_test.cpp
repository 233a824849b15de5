// The kit's common dialogs: filter conversion, the file dialog's flags, folder and colour choice, message boxes
// and the common exit code, help files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "demos/windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace fs = std::filesystem;

namespace {

// Runs the kit's common dialogs without a user: a test queues an answer, calls the dialog, then
// reads the exit code, the caller's variable and the record of what was shown. Answers have to be
// queued before the call that uses them, because a message box that finds none counts as
// cancelled. The fixture gives each test a temporary folder and restores the working directory
// afterwards, since some dialogs change it. Filter conversion is tested without the fixture, as it
// only turns one text into others.
class KitCommon : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    kit_demo::open_windows_demo();
    start = fs::current_path();
    // The process number keeps test processes running at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("kit_common_" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
  }
  void TearDown() override {
    // Goes back before deleting, because a test may have moved into the folder; otherwise the next
    // test would start in a directory that no longer exists.
    fs::current_path(start);
    fs::remove_all(dir);
  }
  static void file_answer(std::vector<std::string> paths, int filter = 1) {
    T::Answer a;
    a.kind = T::Answer_Kind::File;
    // Code 1 stands for an accepted dialog and 0 for a cancelled one; filters are counted from 1.
    a.code = 1;
    a.paths = std::move(paths);
    a.filter = filter;
    T::answer(a);
  }
  fs::path start, dir;
};

// Labels and patterns alternate between the bars. Patterns in brackets at the end of a label are
// not doubled, blanks around patterns go, a missing last bar does no harm, an empty label becomes
// "Files", and an empty filter offers all files.
TEST(KitFilters, KitFiltersBecomeQtFilters) {
  struct Case {
    const char* kit;
    std::vector<std::string> qt;
  } cases[] = {
      {"PCR files|*.pcr|", {"PCR files (*.pcr)"}},
      {"Input PCR File (*.pcr)|*.pcr;*.PCR|All files|*.*|", {"Input PCR File (*.pcr *.PCR)", "All files (*.*)"}},
      {"Data files|*.dat; *.xy |", {"Data files (*.dat *.xy)"}},
      {"No end|*.inp", {"No end (*.inp)"}},
      {"", {"All files (*)"}},
      {"|*.bin|", {"Files (*.bin)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(T::qt_filters(c.kit), c.qt) << "filter \"" << c.kit << "\"";
}

TEST_F(KitCommon, FileDialogShowsTitleAndFiltersAndGivesTheChosenFile) {
  // The blanks make room for the answer: the kit writes into the caller's text at the length it
  // has, here 207 characters.
  std::string name = "job.pcr" + std::string(200, ' ');
  file_answer({(dir / "nacl.pcr").string()});
  K::WSelectFile("Input PCR File|*.pcr|All|*|", 0, name, "Select a PCR file");
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 1);
  EXPECT_EQ(vx::rt::trim(name), (dir / "nacl.pcr").string());
  const T::File_Dialog_Record& r = T::last_file_dialog();
  EXPECT_EQ(r.title, "Select a PCR file");
  EXPECT_EQ(r.filters, (std::vector<std::string>{"Input PCR File (*.pcr)", "All (*)"}));
  EXPECT_EQ(r.name, "job.pcr") << "the proposed name is offered";
  EXPECT_EQ(fs::current_path(), start) << "without flag 8 the folder stays";
  T::Answer cancel;
  cancel.kind = T::Answer_Kind::File;
  cancel.code = 0;
  T::answer(cancel);
  K::WSelectFile("PCR|*.pcr|", 0, name, "again");
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0);
  EXPECT_EQ(vx::rt::trim(name), (dir / "nacl.pcr").string()) << "cancel leaves the name";
}

TEST_F(KitCommon, FolderFollowsTheFileWithFlag8) {
  std::string name(300, ' ');
  file_answer({(dir / "sub" / "a.dat").string()});
  K::WSelectFile("Data|*.dat|", K::DirChange + K::AppendExt, name, "Open");
  // The current path comes back with symbolic links resolved, so the expected one is resolved too;
  // the temporary folder may lie behind a link.
  EXPECT_EQ(fs::current_path(), fs::canonical(dir / "sub"));
}

TEST_F(KitCommon, SeveralFilesComeAsFolderAndNulSeparatedNames) {
  std::string names(300, ' ');
  file_answer({(dir / "a.dat").string(), (dir / "b c.dat").string()});
  K::WSelectFile("Data|*.dat|", K::MultiFile, names, "Open several");
  EXPECT_TRUE(T::last_file_dialog().multi);
  // The nul is built as a one-character string because a literal "\0" would be appended as an
  // empty text. Nuls between the names let "b c.dat" keep its blank.
  const std::string want = dir.string() + std::string(1, '\0') + "a.dat" + std::string(1, '\0') + "b c.dat";
  EXPECT_EQ(vx::rt::trim(names), want);
}

TEST_F(KitCommon, ExtensionOfTheChosenFilterIsAdded) {
  struct Case {
    const char* typed;
    int filter;
    // An extension is added only where the typed name has none. Filter 2 gives .prf, the first of
    // its two patterns, and filter 3 adds nothing because *.* names no extension.
    const char* want;
  } cases[] = {{"out", 1, "out.pcr"}, {"out.txt", 1, "out.txt"}, {"out", 2, "out.prf"}, {"out", 3, "out"}};
  for (const Case& c : cases) {
    std::string name(300, ' ');
    file_answer({(dir / c.typed).string()}, c.filter);
    K::WSelectFile("PCR|*.pcr|Profile|*.prf;*.PRF|All|*.*|", K::SaveDialog + K::AppendExt, name, "Save");
    EXPECT_EQ(vx::rt::trim(name), (dir / c.want).string()) << c.typed << " with filter " << c.filter;
    EXPECT_TRUE(T::last_file_dialog().save);
  }
}

TEST_F(KitCommon, NameLongerThanTheCallersTextIsNotCut) {
  // The path cannot fit into ten characters. Although the answer accepts the file, the call ends
  // like a cancel, with an error recorded and the old name kept, so a caller never opens a
  // shortened path.
  vx::rt::Text<10> name;
  name = "keep";
  file_answer({(dir / "a_rather_long_name.pcr").string()});
  K::WSelectFile("PCR|*.pcr|", 0, name, "Open");
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0);
  EXPECT_EQ(K::WInfoError(), K::ErrTooLong);
  EXPECT_EQ(name.trimmed(), "keep");
}

TEST_F(KitCommon, MessageBoxAnswersGiveTheCommonExitCode) {
  struct Case {
    int buttons, answer, common;
  } cases[] = {{K::YesNo, 1, 1}, {K::YesNo, 2, 2}, {K::YesNoCancel, 0, 0}, {K::OkCancel, 1, 1},
               {K::OkCancel, 0, 0}, {K::OkOnly, 1, 1}, {K::YesNo, 0, 2}};
  for (const Case& c : cases) {
    T::answer_box(c.answer);
    K::WMessageBox(c.buttons, K::QuestionIcon, 0, "Continue?", "Confirmation");
    EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), c.common) << "buttons " << c.buttons << " answer " << c.answer;
  }
  EXPECT_EQ(T::unanswered(), 0);
  K::WMessageBox(K::YesNoCancel, K::QuestionIcon, 0, "Unscripted?", "Q");
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0) << "a box the script does not answer is cancelled";
  EXPECT_EQ(T::unanswered(), 1);
  // Every box shown is listed in order, the unanswered one too.
  ASSERT_EQ(T::boxes().size(), std::size(cases) + 1);
  EXPECT_EQ(T::boxes().front().text, "Continue?");
  EXPECT_EQ(T::boxes().back().text, "Unscripted?");
  EXPECT_EQ(T::boxes().back().title, "Q");
}

TEST_F(KitCommon, MessageBoxTitleIconAndDefaultButtonReadBack) {
  struct Case {
    // The default button is counted from 1, and 0 means the first as well: YesNoCancel with 0
    // gives "Yes", YesNo with 2 gives "No".
    int buttons, icon, def;
    const char* default_text;
  } cases[] = {{K::OkOnly, K::StopIcon, 0, "OK"}, {K::OkOnly, K::ExclamationIcon, 1, "OK"},
               {K::YesNo, K::QuestionIcon, 2, "No"}, {K::OkCancel, K::InformationIcon, 2, "Cancel"},
               {K::YesNoCancel, K::QuestionIcon, 0, "Yes"}};
  for (const Case& c : cases) {
    T::answer_box(1);
    // Only blanks at the end are dropped; the three inside "No   3" stay.
    K::WMessageBox(c.buttons, c.icon, c.def, "Do you want to delete the excluded region\rNo   3   ",
                   "Stop/Warning Box   ");
    const T::Box_Record& r = T::last_box();
    EXPECT_EQ(r.title, "Stop/Warning Box");
    EXPECT_EQ(r.text, "Do you want to delete the excluded region\nNo   3") << "a carriage return breaks the line";
    EXPECT_EQ(r.icon, c.icon);
    EXPECT_EQ(r.default_button, c.default_text) << "buttons " << c.buttons << " default " << c.def;
  }
}

TEST_F(KitCommon, FolderDialogMakesTheFolderAfterAQuestion) {
  const fs::path fresh = dir / "new_folder";
  struct Case {
    int box_answer;
    // Refusal has to come first: once the second case has made the folder, it could no longer be
    // shown that No leaves it unmade.
    bool made;
  } cases[] = {{2, false}, {1, true}};
  for (const Case& c : cases) {
    std::string d(300, ' ');
    T::Answer a;
    a.kind = T::Answer_Kind::Dir;
    a.code = 1;
    a.paths = {fresh.string()};
    T::answer(a);
    // Two answers are needed, one for the folder dialog and one for the question whether to create
    // the folder.
    T::answer_box(c.box_answer);
    K::WSelectDir(K::DirCreate + K::DirChange, d, "Select Vardex Directory");
    EXPECT_EQ(fs::is_directory(fresh), c.made);
    EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), c.made ? 1 : 0);
    if (c.made) {
      EXPECT_EQ(vx::rt::trim(d), fresh.string());
      EXPECT_EQ(fs::current_path(), fs::canonical(fresh));
    }
  }
  EXPECT_EQ(T::last_file_dialog().title, "Select Vardex Directory");
  std::string d(300, ' ');
  T::Answer a;
  a.kind = T::Answer_Kind::Dir;
  a.code = 1;
  a.paths = {(dir / "absent").string()};
  T::answer(a);
  // With neither flag set there is no question to answer: the absent folder is an error and is not
  // created.
  K::WSelectDir(0, d, "Without 64");
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(KitCommon, ColourChooserGivesRgbPacked) {
  int colour = 255;  // red
  T::Answer a;
  a.kind = T::Answer_Kind::Colour;
  a.code = 1;
  // Red sits in the lowest byte, so red 10, green 20 and blue 30 pack to 1971210.
  a.colour = 10 + 256 * 20 + 65536 * 30;
  T::answer(a);
  K::WSelectColour(colour);
  EXPECT_EQ(colour, 10 + 256 * 20 + 65536 * 30);
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 1);
  a.code = 0;
  T::answer(a);
  K::WSelectColour(colour);
  EXPECT_EQ(colour, 10 + 256 * 20 + 65536 * 30) << "cancel keeps the colour";
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0);
}

TEST_F(KitCommon, HelpFileGoesToTheBrowserAsOneArgument) {
  const fs::path help = dir / "fourier help.html";
  // The unnamed stream closes at the end of this statement, so the file is complete on disk before
  // it is asked for.
  std::ofstream(help) << "<html></html>\n";
  T::record_commands(true, false);
  K::WHelpFile(help.string());
  K::WHelpFile(help.string(), "firefox");
  K::WHelpFile((dir / "none.html").string());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
  const auto& c = T::commands();
  ASSERT_EQ(c.size(), 2u) << "a help file that does not exist starts nothing";
  EXPECT_EQ(c[0].program, "xdg-open");
  // The blank in "fourier help.html" is the point here: the path must arrive as one argument, not
  // split in two.
  EXPECT_EQ(c[0].args, std::vector<std::string>{help.string()});
  EXPECT_EQ(c[1].program, "firefox");
}

}  // namespace
