// The launcher's settings file read without a window: its defaults on each system, its rules line by line, bad
// files.
#include "core/Suitebar_Settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rt/system.hpp"
#include "support/suite_folder_support.hpp"

namespace {

namespace SS = Suitebar_Settings;
namespace fs = std::filesystem;
using suite_folder_test::write_text;

std::string settings_file(const suite_folder_test::Suite_Folders& s) { return s.home(".vxsu/tvx.set"); }

struct Read {
  SS::Viduv_Settings settings;
  SS::Current_Job job;
};

// The Linux defaults of the test's folders, then the file over them.
Read read(const suite_folder_test::Suite_Folders& s) {
  // The defaults must be in place before the file is read, because a line can leave its field as
  // it was: the blank Browser line below still gives firefox. The folders come from the test's own
  // tree, so the settings of the person running it play no part.
  Read r;
  r.settings = SS::default_settings({"LINU", '/', s.root("vardex"), s.home()});
  SS::read_settings_file(settings_file(s), r.settings, r.job);
  return r;
}

TEST(SuitebarCoreSettings, EachSystemHasItsDefaults) {
  struct Case {
    const char* tag;
    char sep;
    const char* home;
    const char* settings_file;
    const char* browser;
    const char* terminal;
  };
  // On WIND the settings file lies in the suite folder and home is not used. On the other two it
  // lies under home, and a home that already ends in a separator, such as /Users/u/, does not get
  // a second one.
  const std::vector<Case> cases = {
      {"WIND", '\\', "", "C:\\vardex\\tvx.set", "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe", "cmd.exe"},
      {"LINU", '/', "/home/u", "/home/u/.vxsu/tvx.set", "firefox", "xterm"},
      {"MACO", '/', "/Users/u/", "/Users/u/.vxsu/tvx.set", "open", ""},
      {"LINU", '/', "  ", "", "firefox", "xterm"}};  // no HOME: no settings file at all
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " home '" + c.home + "'");
    const std::string vardex = c.sep == '/' ? "/opt/vardex" : "C:\\vardex";
    SS::Viduv_Settings s = SS::default_settings({c.tag, c.sep, vardex, c.home});
    EXPECT_EQ(s.suite_folder.trimmed(), vardex + c.sep);
    EXPECT_EQ(s.dimension_file.trimmed(), vardex + c.sep + "vardex.dim");
    EXPECT_EQ(s.settings_file.trimmed(), c.settings_file);
    EXPECT_EQ(s.browser.trimmed(), c.browser);
    EXPECT_EQ(s.terminal.trimmed(), c.terminal);
    EXPECT_EQ(s.refinement_program.trimmed(), "vardexw");
    // The help and docs folders are checked only after this call, which builds them from the suite
    // folder set by default_settings.
    SS::derive_folders(s);
    EXPECT_EQ(s.help_folder.trimmed(), vardex + c.sep + (c.sep == '/' ? "Html" : "Help") + c.sep);
    EXPECT_EQ(s.docs_folder.trimmed(), vardex + c.sep + "Docs" + c.sep);
  }
}

TEST(SuitebarCoreSettings, TheReaderFollowsItsRulesLineByLine) {
  suite_folder_test::Suite_Folders s("suitebar_core", "edges");
  // This folder has to exist before the reading, since LastDirectory is also entered as the
  // current folder.
  fs::create_directories(s.root("last"));
  fs::create_directories(s.home(".vxsu"));
  // The order of the three Editor lines matters: gedit is set, the blank line clears it, and the
  // lower-case key must not fill it again.
  write_text(settings_file(s),
             "! a comment line\n"
             "\n"
             "r_fourier\n"
             "  r_vesta     !indented flag lines count\n"
             "R_svz  upper case: no key\n"
             "  Editor = gedit\n"
             "  Editor = \n"
             "  editor = vi\n"
             "  Browser = \n"
             "  Prefix = \n"
             "  Behaviour = onTopAndMoreThanTen\n"
             "  PDFViewer = okular = twice\n"
             "  Tools Defined\n"
             "  Tools Defined = gnuplot -p Text= Gnuplot\n"
             "  Tools Defined = /usr/bin/xclock\n"
             "  Tools Defined = meld Text=Compare with a label longer than twenty\n"
             "  Tools Defined = fourth Text= ignored\n"
             "  LastDirectory = " + s.root("last") + "\n");
  const Read r = read(s);
  EXPECT_TRUE(r.settings.r_fourier);
  EXPECT_TRUE(r.settings.r_vesta);
  EXPECT_FALSE(r.settings.r_svz);
  EXPECT_TRUE(r.settings.editor.blank()) << "a blank Editor clears it; the lower-case key is no key";
  EXPECT_EQ(r.settings.browser.trimmed(), "firefox") << "a blank Browser keeps the default";
  EXPECT_EQ(r.settings.prefix.trimmed(), "xterm -geometry 140 -bg black -fg green -e");
  // The value is cut to ten characters.
  EXPECT_EQ(r.settings.behaviour.trimmed(), "onTopAndMo");
  // Only the first equals sign separates key and value, so a later one stays in the text.
  EXPECT_EQ(r.settings.pdf_viewer.trimmed(), "okular = twice");
  // Five lines name the key. The one without an equals sign takes no slot, the next three fill the
  // table, and the last is dropped because the table is full.
  ASSERT_EQ(r.settings.tool_count, 3);
  EXPECT_EQ(r.settings.tools[0].command.trimmed(), "gnuplot -p");
  EXPECT_EQ(r.settings.tools[0].label.trimmed(), "Gnuplot");
  EXPECT_EQ(r.settings.tools[1].command.trimmed(), "/usr/bin/xclock");
  // Without a Text= part the command serves as its own label.
  EXPECT_EQ(r.settings.tools[1].label.trimmed(), "/usr/bin/xclock");
  EXPECT_EQ(r.settings.tools[2].command.trimmed(), "meld");
  EXPECT_EQ(r.settings.tools[2].label.trimmed(), "Compare with a label");
  EXPECT_EQ(r.settings.last_directory.trimmed(), s.root("last/")) << "the separator is appended";
  EXPECT_EQ(r.job.working_folder.trimmed(), s.root("last/"));
  // The reading changes the folder of the whole process, not just the job's record of it, and the
  // system reports that folder without the closing separator.
  EXPECT_EQ(vx::rt::current_folder(), s.root("last"));
}

TEST(SuitebarCoreSettings, BadFilesGiveWhatTheirReadableLinesSayAndNoCrash) {
  suite_folder_test::Suite_Folders s("suitebar_core", "bad");
  fs::create_directories(s.home(".vxsu"));
  write_text(s.job("plain_file"), "x");
  struct Case {
    const char* what;
    std::string text;
  };
  std::string binary;
  // All 256 byte values include the zero byte and the line feed, so each copy of this string also
  // breaks into more than one line.
  for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
  const std::vector<Case> cases = {
      {"binary", binary + "\n" + binary + "\n  Prefix = after binary\n"},
      {"long line", "  Prefix = " + std::string(10000, 'x') + "\n"},
      {"last directory a file", "  LastDirectory = " + s.job("plain_file") + "\n"},
      {"last directory gone", "  LastDirectory = " + s.root("gone") + "\n"},
      {"no end of line", "  Browser = lynx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have moved the process, so each one starts from the job folder.
    // Otherwise the check for an unchanged folder could depend on the order of the table.
    vx::rt::set_current_folder(s.job());
    write_text(settings_file(s), c.text);
    const Read r = read(s);
    const std::string what = c.what;
    if (what == "binary") {
      EXPECT_EQ(r.settings.prefix.trimmed(), "after binary");
    }
    if (what == "long line") {
      // The key part, with its two leading blanks and the blanks round the equals sign, takes 11
      // characters, which leaves 250 - 11 = 239 for the value.
      EXPECT_EQ(r.settings.prefix.trimmed(), std::string(239, 'x')) << "250 characters seen";
    }
    // A match at position 0 is a test for the beginning of the text, so this covers both the plain
    // file and the missing folder.
    if (what.rfind("last directory", 0) == 0) {
      // The job path ends in a separator and the current folder does not, so its last character is
      // taken off before comparing.
      EXPECT_EQ(vx::rt::current_folder(), s.job().substr(0, s.job().size() - 1));
    }
    if (what == "no end of line") {
      EXPECT_EQ(r.settings.browser.trimmed(), "lynx");
    }
  }
}

}  // namespace
