// The File menu, "Edit Results" and the Help menu's documents: the paths and openers of the documents on each
// system, the results dialog of the code, the working-folder change with its status part and settings file, and the
// kind dialogs.
#include <gtest/gtest.h>

#include "Suitebar_Files.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"
#include "support/listing_support.hpp"

namespace {

using namespace suitebar_test;
namespace SF = Suitebar_Files;

// An empty fixture that only names the suite; folders, session and window are set up in each test.
class SuitebarFiles : public ::testing::Test {};

// Each menu command is sent through toolbar_menu as a click would be, then checked twice: by the
// program recorded with its argument, and by the trace line printed on the screen unit.
TEST_F(SuitebarFiles, DocumentsOpenFromTheirFoldersWithTheirOpeners) {
  Scratch s("docs");
  const std::string v = s.vardex();
  SS::read_viduv_settings();
  SS::session().settings.editor = "gedit";
  struct Case {
    int command;
    std::string path;
    bool traced;       // through open_help_file
    std::string program;  // the opener recorded
  };
  // No PDF viewer is set yet, so even the PDF documents go to xdg-open; text documents go to the
  // editor named in the settings.
  const std::vector<Case> cases = {
      {40062, v + "Html/fourier.html", false, "xdg-open"},  // help file, system
      {40074, v + "Html/modefind.html", true, "xdg-open"},  // help file, open_help_file away from Windows
      {40089, v + "Docs/fourier.pdf", true, "xdg-open"},    // PDF, always
      {40098, v + "Docs/Vardex_Manual.pdf", false, "xdg-open"},
      {40050, v + "ctlpad_htman/index.htm", false, "xdg-open"},
      {40072, v + "Html/Tabrix/tabrix.html", false, "xdg-open"},
      {40094, v + "Docs/Vecscan.inf", false, "gedit"},      // text: the editor
      {40061, v + "Docs/vardexc.inf", false, "gedit"},
      {40100, v + "Html/Tabrix/tabrix_news.txt", false, "gedit"}};
  SW::open_main_window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The document has to exist before the command is sent, because a missing one ends in an error
    // box and starts nothing.
    fs::create_directories(fs::path(c.path).parent_path());
    write_text(c.path, "document");
    // Begins a new list of recorded commands, so each case sees only its own.
    K::test::record_commands(true, false);
    const vxtest::Lines screen = vxtest::CaptureUnit(s.root(), 6, [&] { Suitebar_Commands::toolbar_menu(c.command); });
    EXPECT_EQ(recorded(), std::vector<std::string>{c.program + "|" + c.path});
    // There are three outcomes: the editor prints its command line with the program quoted,
    // open_help_file prints the path after "WHelpfile:", and the direct opener prints nothing.
    if (c.program == "gedit") EXPECT_EQ(screen, vxtest::Lines{"Prog_Editor: \"gedit\" " + c.path});
    else if (c.traced) EXPECT_EQ(screen, vxtest::Lines{"WHelpfile: " + c.path});
    else EXPECT_TRUE(screen.empty());
  }
  // A missing document is said, and nothing starts.
  fs::remove(v + "Docs/Vardex_Manual.pdf");
  K::test::record_commands(true, false);
  K::test::answer_box(1);
  Suitebar_Commands::toolbar_menu(40098);
  EXPECT_TRUE(recorded().empty());
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::boxes()[0].title, "Error Message");
  EXPECT_EQ(K::test::boxes()[0].text, "No help file " + v + "Docs/Vardex_Manual.pdf");
  // A PDF viewer of the settings opens the PDF documents.
  SS::session().settings.pdf_viewer = "evince";
  K::test::record_commands(true, false);
  // The same command gave xdg-open in the loop above, and its file is still there, so the change
  // of opener comes from the setting alone.
  vxtest::CaptureUnit(s.root(), 6, [] { Suitebar_Commands::toolbar_menu(40089); });
  EXPECT_EQ(recorded(), std::vector<std::string>{"evince|" + v + "Docs/fourier.pdf"});
}

TEST_F(SuitebarFiles, TheFourierHelpIsAChmOnWindowsAndAQuotedHtmlOnAMac) {
  Scratch s("systems");
  SS::read_viduv_settings();
  const SF::Document_Group& help = SF::document_groups()[0];
  const SF::Document_Item* fourier = nullptr;
  // Looked up by its command number, so the test does not depend on the item's place within the
  // first group.
  for (const SF::Document_Item& d : help.items)
    if (d.command == 40062) fourier = &d;
  ASSERT_NE(fourier, nullptr);
  SS::Viduv_Settings& st = SS::session().settings;
  // For Windows only the path is built and compared; nothing is opened, as the folder need not
  // exist on the machine running the test.
  st.os_tag = "WIND";
  st.separator = '\\';
  st.help_folder = "C:\\VX\\Help\\";
  EXPECT_EQ(SF::document_path(help, *fourier), "C:\\VX\\Help\\fourier.chm");
  st.os_tag = "MACO";
  st.separator = '/';
  st.help_folder = s.vardex("Html/");
  fs::create_directories(s.vardex("Html"));
  write_text(s.vardex("Html/fourier.html"), "");
  SW::open_main_window();
  const vxtest::Lines screen = vxtest::CaptureUnit(s.root(), 6, [] { Suitebar_Commands::toolbar_menu(40062); });
  // The trace keeps the quotes around the path, while the recorded argument has lost them. On
  // Linux the same command prints no trace, so this also shows that the Mac goes through
  // open_help_file.
  EXPECT_EQ(screen, vxtest::Lines{"WHelpfile: \"" + s.vardex("Html/fourier.html") + "\""});
  EXPECT_EQ(recorded(), std::vector<std::string>{"xdg-open|" + s.vardex("Html/fourier.html")});
}

TEST_F(SuitebarFiles, EditResultsListsTheFilesOfTheCodeAndNothingWithoutOne) {
  Scratch s("results");
  SS::session().settings.editor = "gedit";
  // "abcd.prf" belongs to another code but still matches "abc*.*", because the star follows the
  // code directly; "other.out" does not match.
  for (const char* f : {"abc.out", "abc.sum", "abcd.prf", "other.out"}) write_text(s.job(f), "");
  SW::open_main_window();
  Suitebar_Commands::toolbar_menu(SF::Cmd_Edit_Results);
  EXPECT_TRUE(K::test::last_file_dialog().title.empty()) << "no code: no dialog";
  SS::session().job.code = "abc";
  // Queued only once a code is set, since the first request opens no dialog that could use an
  // answer.
  answer_file(s.job("abc.sum"));
  vxtest::CaptureUnit(s.root(), 6, [] { Suitebar_Commands::toolbar_menu(SF::Cmd_Edit_Results); });
  EXPECT_EQ(K::test::last_file_dialog().title, "Select Results Files");
  EXPECT_EQ(K::test::last_file_dialog().filters, K::test::qt_filters("Results Files|abc*.*|"));
  EXPECT_EQ(recorded(), std::vector<std::string>{"gedit|" + s.job("abc.sum")});
  // What the dialog's filter lets through of the folder.
  std::vector<std::string> listed;
  K::IOsDirEntries(s.job(), "abc*.*", listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"abc.out", "abc.sum", "abcd.prf"}));
}

TEST_F(SuitebarFiles, ANewWorkingFolderIsShownListedAndSavedAsTheLastDirectory) {
  Scratch s("workdir");
  // Padded to at least 100 characters so that the status part has to shorten it. The text expected
  // there is the first five characters, three dots and the last 67, which makes 75.
  std::string folder = s.root("");
  while (folder.size() < 100) folder += "w";
  fs::create_directories(folder);
  // This file is what enables item 40065 after the change; in the job folder the item is disabled.
  write_text(folder + "/x.sat", "");
  SS::session().job.working_folder = s.job();
  SS::session().job.code = "abc";
  SS::session().job.type = "PCR";
  SW::open_main_window();
  // Lists the kinds of the old folder first, so that the later change of the item's state is known
  // to come from the new folder.
  SW::file_type_list();
  EXPECT_EQ(K::WMenuGetState(40065, K::ItemEnabled), 0);
  answer_dir(folder);
  Suitebar_Commands::toolbar_menu(SF::Cmd_Working_Directory);
  EXPECT_EQ(K::test::last_file_dialog().folder, s.root("job"));
  EXPECT_EQ(vx::rt::current_folder(), folder);
  // The session holds the folder with a slash at its end, but the settings file gets it without
  // one.
  EXPECT_EQ(SS::session().job.working_folder.trimmed(), folder + "/");
  const std::string shown = folder + "/";
  EXPECT_EQ(status_text(2), shown.substr(0, 5) + "..." + shown.substr(shown.size() - 67));
  EXPECT_EQ(K::WMenuGetState(40065, K::ItemEnabled), 1);
  EXPECT_EQ(SS::session().job.code.trimmed(), "abc") << "the current file stays";
  EXPECT_NE(text_of(s.settings_file()).find("  LastDirectory = " + folder + "\n"), std::string::npos);
  // Read back at the next start, the folder is entered again.
  vx::rt::set_current_folder(s.job());
  // The current folder was set back to the job folder just before, so only reading LastDirectory
  // can bring the new one back.
  SS::read_viduv_settings();
  EXPECT_EQ(vx::rt::current_folder(), folder);
}

TEST_F(SuitebarFiles, KindItemsAskWithTheirFiltersAndSearchSavesTheSettings) {
  Scratch s("kinds");
  write_text(s.job("run.xys"), "");
  SW::open_main_window();
  answer_file(s.job("run.xys"));
  Suitebar_Commands::toolbar_menu(40059);
  EXPECT_EQ(K::test::last_file_dialog().filters, K::test::qt_filters("XY/XYS File|*.xy; *.xys|"));
  // The code is the file name without its extension, and the type is the extension in capitals:
  // run.xys gives "run" and "XYS".
  EXPECT_EQ(SS::session().job.code.trimmed(), "run");
  EXPECT_EQ(SS::session().job.type.trimmed(), "XYS");
  EXPECT_FALSE(fs::exists(s.settings_file())) << "a kind dialog writes no settings";
  // Each file dialog uses up one answer, so the search needs its own although the file is the
  // same.
  answer_file(s.job("run.xys"));
  Suitebar_Commands::toolbar_menu(SW::Cmd_Search_Input_Files);
  EXPECT_TRUE(fs::exists(s.settings_file()));
  // "Remove current selected file" clears the code and lists the kinds again.
  fs::remove(s.job("run.xys"));
  // The file was deleted beforehand, so item 40059 can turn disabled only if the command lists the
  // folder again.
  Suitebar_Commands::toolbar_menu(SF::Cmd_Remove_Current_File);
  EXPECT_TRUE(SS::session().job.code.blank());
  EXPECT_EQ(K::WMenuGetState(40059, K::ItemEnabled), 0);
}

}  // namespace
