// The suite settings file: what the writer writes the reader gives back (every combination of the run flags), the
// reader's edge cases and bad input, the layout byte for byte, the confirmation, and the failures of the writer.
#include <gtest/gtest.h>

#include "kit/ORVL_GUI_Messages.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"
#include "support/listing_support.hpp"

namespace {

using namespace suitebar_test;

// The tests put values into the shared SS::session(), let the writer save them and the reader load
// them back, and compare the session with the file on disk. Reader and writer both work on that
// one session, so a test that compares before and after has to keep its own copy. All but the last
// test build their paths from a Scratch. Failures are checked in two places, the recorded message
// boxes and the captured screen lines.
class SuitebarSettings : public ::testing::Test {};

SS::External_Tool tool(const char* command, const char* label) {
  SS::External_Tool t;
  t.command = command;
  t.label = label;
  return t;
}

TEST_F(SuitebarSettings, LinuxDefaultsComeFromTheSystemAndTheEnvironment) {
  Scratch s("defaults");
  const SS::Viduv_Settings& d = SS::session().settings;
  EXPECT_EQ(d.os_tag.trimmed(), "LINU");
  EXPECT_EQ(d.separator, '/');
  EXPECT_EQ(d.suite_folder.trimmed(), s.vardex());
  EXPECT_EQ(d.dimension_file.trimmed(), s.vardex("vardex.dim"));
  EXPECT_EQ(d.settings_file.trimmed(), s.settings_file());
  EXPECT_EQ(d.browser.trimmed(), "firefox");
  EXPECT_EQ(d.prefix.trimmed(), "xterm -geometry 140 -bg black -fg green -e");
  EXPECT_EQ(d.terminal.trimmed(), "xterm");
  EXPECT_EQ(d.file_manager.trimmed(), "gnome-open");
  EXPECT_TRUE(d.editor.blank());
  EXPECT_EQ(d.behaviour.trimmed(), "Expose");
  EXPECT_EQ(d.refinement_program.trimmed(), "vardexw");
  EXPECT_EQ(d.tool_count, 0);
  // No file: the defaults, the folders derived from the suite folder.
  SS::read_viduv_settings();
  EXPECT_EQ(SS::session().settings.help_folder.trimmed(), s.vardex("Html/"));
  EXPECT_EQ(SS::session().settings.docs_folder.trimmed(), s.vardex("Docs/"));
  EXPECT_EQ(SS::session().settings.browser.trimmed(), "firefox");
}

TEST_F(SuitebarSettings, WhatIsWrittenReadsBackForEveryCombinationOfTheRunFlags) {
  Scratch s("round");
  fs::create_directories(s.root("work dir"));
  // Six flags with one bit each give 64 masks. Mask 37 is 32 + 4 + 1, so it sets r_vardexc, r_pvan
  // and r_fourier, and its tool count is 37 % 4 = 1.
  for (int mask = 0; mask < 64; ++mask) {
    SCOPED_TRACE("flags " + std::to_string(mask));
    // The session still holds what the previous pass read, so each pass goes back to the defaults
    // before it sets its own values.
    SS::set_default_settings();
    SS::Viduv_Settings& w = SS::session().settings;
    w.r_fourier = mask & 1;
    w.r_p2006 = mask & 2;
    w.r_pvan = mask & 4;
    w.r_svz = mask & 8;
    w.r_vesta = mask & 16;
    w.r_vardexc = mask & 32;
    w.editor = "gedit -s";
    w.vesta = "/opt/VESTA/VESTA";
    w.browser = "chromium";
    w.pdf_viewer = "evince";
    w.ps_viewer = "gv";
    w.behaviour = "onTop";
    w.prefix = "xterm -e";
    // The count runs through 0 to 3 while all three tools are filled, so the comparison below
    // covers only the tools within the count.
    w.tool_count = mask % 4;
    w.tools = {tool("gnuplot -p", "Gnuplot"), tool("/usr/bin/meld", "Compare"), tool("kate", "Kate editor")};
    vx::rt::set_current_folder(s.root("work dir"));
    ASSERT_TRUE(SS::write_viduv_settings(""));
    // This has to be a copy: w and r both refer to the session's settings, which the reader
    // overwrites, and a reference here would compare the settings with themselves.
    const SS::Viduv_Settings written = SS::session().settings;
    // The process leaves "work dir" before the read; otherwise the last check of the pass would
    // hold even if the reader never changed the folder.
    vx::rt::set_current_folder(s.job());
    SS::read_viduv_settings();
    const SS::Viduv_Settings& r = SS::session().settings;
    EXPECT_EQ(r.r_fourier, written.r_fourier);
    EXPECT_EQ(r.r_p2006, written.r_p2006);
    EXPECT_EQ(r.r_pvan, written.r_pvan);
    EXPECT_EQ(r.r_svz, written.r_svz);
    EXPECT_EQ(r.r_vesta, written.r_vesta);
    EXPECT_EQ(r.r_vardexc, written.r_vardexc);
    // The test never sets the program's name, which has to follow from the r_vardexc flag alone.
    EXPECT_EQ(r.refinement_program.trimmed(), written.r_vardexc ? "vardexc" : "vardexw");
    for (auto field : {&SS::Viduv_Settings::editor, &SS::Viduv_Settings::vesta, &SS::Viduv_Settings::browser,
                       &SS::Viduv_Settings::pdf_viewer, &SS::Viduv_Settings::ps_viewer, &SS::Viduv_Settings::prefix})
      EXPECT_EQ((r.*field).trimmed(), (written.*field).trimmed());
    EXPECT_EQ(r.behaviour.trimmed(), "onTop");
    // An ASSERT, because the loop below indexes both tool lists with this count.
    ASSERT_EQ(r.tool_count, written.tool_count);
    for (int i = 0; i < r.tool_count; ++i) {
      EXPECT_EQ(r.tools[static_cast<size_t>(i)].command.trimmed(), written.tools[static_cast<size_t>(i)].command.trimmed());
      EXPECT_EQ(r.tools[static_cast<size_t>(i)].label.trimmed(), written.tools[static_cast<size_t>(i)].label.trimmed());
    }
    // The folder written is the one the process was in, and the reader enters it again.
    EXPECT_EQ(r.last_directory.trimmed(), s.root("work dir/"));
    // Folders kept in the session end with a slash, while current_folder() gives the same folder
    // without one.
    EXPECT_EQ(SS::session().job.working_folder.trimmed(), s.root("work dir/"));
    EXPECT_EQ(vx::rt::current_folder(), s.root("work dir"));
  }
}

TEST_F(SuitebarSettings, TheLayoutOfAFullRecordIsKeptByteForByte) {
  Scratch s("layout");
  SS::Viduv_Settings& w = SS::session().settings;
  w.r_fourier = w.r_p2006 = w.r_pvan = w.r_svz = w.r_vesta = w.r_vardexc = true;
  w.editor = "gedit";
  w.vesta = "/opt/VESTA/VESTA";
  w.pdf_viewer = "evince";
  w.ps_viewer = "gv";
  w.tool_count = 2;
  // Three tools are filled but tool_count is 2, so the third lies beyond the count given to the
  // writer.
  w.tools = {tool("gnuplot -p", "Gnuplot"), tool("meld", "Compare"), tool("unused", "unused")};
  fs::create_directories(s.root("jobs"));
  vx::rt::set_current_folder(s.root("jobs"));
  ASSERT_TRUE(SS::write_viduv_settings(""));
  std::string expected = text_of(std::string(VX_TEST_DATA_DIR) + "/programs/suitebar/full_record.set");
  // The stored record cannot know the scratch folder and holds a marker in its place. Only the
  // first marker is replaced, and a record without one makes replace throw, which fails the test.
  const std::string marker = "@JOBS@";
  expected.replace(expected.find(marker), marker.size(), s.root("jobs"));
  EXPECT_EQ(text_of(s.settings_file()), expected);
  // Read and saved again and again, the file stays as its first save wrote it.
  for (int cycle = 1; cycle <= 10; ++cycle) {
    SS::read_viduv_settings();
    // Each cycle saves what the cycle before it left, so even one character gained or lost per
    // save would show. The ASSERT stops at the first cycle that differs.
    ASSERT_TRUE(SS::write_viduv_settings(""));
    ASSERT_EQ(text_of(s.settings_file()), expected) << "after cycle " << cycle;
  }
  EXPECT_EQ(K::test::boxes().size(), 0u);
}

TEST_F(SuitebarSettings, TheDialogCallerGetsTheConfirmationAfterTheWrite) {
  Scratch s("confirm");
  K::test::answer_box(1);
  // The tag has exactly ten characters, so it sits right at the limit; "dialog" below has six and
  // falls under it.
  ASSERT_TRUE(SS::write_viduv_settings("dialog_box"));
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::boxes()[0].title, "Information Message");
  EXPECT_EQ(K::test::boxes()[0].text, " Preferences have been saved in " + s.settings_file() + " setting file");
  EXPECT_TRUE(fs::exists(s.settings_file()));
  ASSERT_TRUE(SS::write_viduv_settings("dialog"));
  EXPECT_EQ(K::test::boxes().size(), 1u) << "a tag shorter than ten characters gets no box";
}

TEST_F(SuitebarSettings, AFailedWriteLeavesTheOldFileAndSaysSo) {
  Scratch s("fail");
  fs::create_directories(s.home(".vxsu"));
  write_text(s.settings_file(), "  Browser = old\n");
  // The work file cannot be made: a folder stands under its name.
  fs::create_directories(s.settings_file() + ".part");
  K::test::answer_box(1);
  // Unit 6 is captured during the call because the failure is reported twice, in a box and on the
  // screen. The answer above has to be given first, as the box opens inside the call.
  const vxtest::Lines screen = vxtest::CaptureUnit(s.root(), 6, [] { EXPECT_FALSE(SS::write_viduv_settings("dialog_box")); });
  // The old text survives because the new one goes to the ".part" file first.
  EXPECT_EQ(text_of(s.settings_file()), "  Browser = old\n");
  ASSERT_EQ(K::test::boxes().size(), 1u) << "the error box, and no confirmation";
  EXPECT_EQ(K::test::boxes()[0].title, "Error Message");
  EXPECT_EQ(K::test::boxes()[0].text, "The file " + s.settings_file() + " could not be written");
  ASSERT_EQ(screen.size(), 1u);
  // rfind with position 0 tests only how the line begins, so whatever follows the message is left
  // open.
  EXPECT_EQ(screen[0].rfind(" => The file " + s.settings_file() + " could not be written", 0), 0u) << screen[0];
}

TEST_F(SuitebarSettings, WithoutHomeNothingIsReadOrWritten) {
  Scratch s("nohome");
  ::unsetenv("HOME");
  const vxtest::Lines screen = vxtest::CaptureUnit(s.root(), 6, [] {
    SS::read_viduv_settings();
    EXPECT_FALSE(SS::write_viduv_settings(""));
  });
  EXPECT_TRUE(SS::session().settings.settings_file.blank());
  // With an empty home the settings folder would land at the root of the file system.
  EXPECT_FALSE(fs::exists("/.vxsu"));
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0], " => HOME is not set: the toolbar settings are neither read nor saved");
}

TEST_F(SuitebarSettings, TheFolderIsShortenedBeyondSeventyFiveCharacters) {
  const std::string f75(75, 'a');
  EXPECT_EQ(SS::shortened_folder(f75), f75);
  std::string f100;
  // Repeating digits make each position recognisable, so a cut that is off by one shows up in the
  // comparison.
  for (int i = 0; i < 100; ++i) f100 += static_cast<char>('0' + i % 10);
  // Of 100 characters the first 5 and the last 67 stay, and with the three dots that makes 5 + 3 +
  // 67 = 75, the longest length left uncut.
  EXPECT_EQ(SS::shortened_folder(f100), f100.substr(0, 5) + "..." + f100.substr(33));
}

}  // namespace
