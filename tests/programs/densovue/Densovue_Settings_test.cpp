// The viewer's settings file read and written, the last folder with the suite's settings first, the About box and
// the help page.
#include <gtest/gtest.h>

#include <QTimer>

#include "programs/densovue/densovue_test_support.hpp"
#include "Densovue_Settings.hpp"

namespace {

using namespace densovue_test;
namespace ST = Densovue_Settings;

// Fixture that resets the kit, the viewer state and the settings. Tests with several cases call
// SetUp again for each, so that nothing read in one case can pass for a result of the next.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    K::test::reset();
    session().state = DS::Viewer_State{};
    session().settings = DS::Viewer_Settings{};
    // The fields are colour index, line type and line width. Type 0 and width 1 are what a level
    // keeps when the file gives it no valid line.
    for (int k = 0; k < DS::Level_Count; ++k) session().settings.levels[static_cast<size_t>(k)] = {197 + k, 0, 1};
  }
  void TearDown() override { K::test::reset(); }
};

std::string level_lines(int n, const std::string& line) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line + "\n";
  return out;
}

// Feeds complete, short and malformed files to the loader. What was read before the first bad or
// missing line is kept and the rest stays at its defaults.
TEST_F(Settings, FilesReadAsFarAsTheyAreValid) {
  Scratch s("read");
  struct Case {
    const char* what;
    std::string text;
    int background, foreground, colour_set;
    int levels_read;          // levels 1.. this many take line type 2 and width 3
    // -1 leaves the user colours of the case unchecked.
    int blue_of_first = -1;   // set 3: level 1's user colour
    std::string browser = "";
  };
  const std::string head = "!---- Background /Foreground ----!\n     16777215            0\n!---- Levels ----!\n";
  // In set 3 a level line starts with a colour number, red in the lowest byte: 16711680 = 255 *
  // 65536 is pure blue and 255 pure red. A set line that is not a single number from 1 to 3 gives
  // set 1, and the levels after it are still read. Text in the fifth level line ends the reading
  // there, though valid lines follow, and text for the colours leaves set and levels unread. Lines
  // past the twentieth level are ignored.
  const std::vector<Case> cases = {
      {"set 3, pure blue first", head + "  3\n" + "       16711680    2    3\n" + level_lines(19, "      255    2    3"),
       16777215, 0, 3, 20, 255, ""},
      {"seven level lines", head + "  1\n" + level_lines(7, "    2    3"), 16777215, 0, 1, 7},
      {"two numbers for the set", head + "  2 5\n" + level_lines(20, "    2    3"), 16777215, 0, 1, 20},
      {"a set the viewer lacks", head + "  7\n" + level_lines(20, "    2    3"), 16777215, 0, 1, 20},
      {"text in a level line", head + "  1\n" + level_lines(4, "    2    3") + "  two three\n" +
           level_lines(15, "    2    3"), 16777215, 0, 1, 4},
      {"text for the colours", "!c\n  white black\n  1\n" + level_lines(20, "    2    3"), 0, 0, 1, 0},
      {"missing lines", "!c\n", 0, 0, 1, 0},
      {"browser", head + "  1\n" + level_lines(20, "    2    3") + "!---- Browser for Linux version ----!\n"
           "  Browser = firefox   \n\n", 16777215, 0, 1, 20, -1, "firefox"},
      {"10 000 lines", head + "  1\n" + level_lines(10000, "    2    3"), 16777215, 0, 1, 20},
  };
  fs::create_directories(s.home(".vxsu"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write_text(s.home(".vxsu/densovue.set"), c.text);
    ST::load_densovue_settings(session(), "VARDEX");
    const DS::Viewer_Settings& v = session().settings;
    EXPECT_EQ(v.background_colour, c.background);
    EXPECT_EQ(v.foreground_colour, c.foreground);
    EXPECT_EQ(v.colour_set, c.colour_set);
    for (int k = 0; k < DS::Level_Count; ++k) {
      const auto& l = v.levels[static_cast<size_t>(k)];
      // The levels read are always the first ones, without gaps, so a count is enough to describe
      // them.
      const bool read = k < c.levels_read;
      EXPECT_EQ(l.line_type, read ? 2 : 0) << "level " << k + 1;
      EXPECT_EQ(l.line_width, read ? 3 : 1) << "level " << k + 1;
      EXPECT_EQ(l.colour_index, 197 + k);
    }
    if (c.blue_of_first >= 0) {
      EXPECT_EQ(v.user_blue[0], c.blue_of_first);
      EXPECT_EQ(v.user_red[0], 0);
      EXPECT_EQ(v.user_green[0], 0);
      EXPECT_EQ(v.user_red[1], 255);
    }
    EXPECT_EQ(v.browser, c.browser);
    // The folder is kept without the last character of s.vardex(), its separator.
    EXPECT_EQ(session().state.viduv_dir, s.vardex().substr(0, s.vardex().size() - 1));
  }
}

// Saves settings for each colour set, loads them into blank settings and compares, then repeats
// the cycle to see that the file does not drift.
TEST_F(Settings, WrittenThenReadGivesEveryFieldBack) {
  Scratch s("round");
  for (int set = 1; set <= 3; ++set) {
    SCOPED_TRACE(set);
    // With the folder gone, the save has to create it.
    fs::remove_all(s.home(".vxsu"));
    SetUp();
    // v is a reference to the session's settings, so after the load further down it shows the
    // loaded values, not the ones set here.
    DS::Viewer_Settings& v = session().settings;
    v.background_colour = 65280;
    v.foreground_colour = 16777215;
    v.colour_set = set;
    for (size_t i = 0; i < 20; ++i) {
      // Types run through 0 to 3 and widths through 1 to 3, so levels read in the wrong order or
      // with swapped columns do not match.
      v.levels[i].line_type = static_cast<int>(i % 4);
      v.levels[i].line_width = static_cast<int>(1 + i % 3);
      if (set == 3) {
        v.user_red[i] = static_cast<int>(10 * i);
        v.user_green[i] = static_cast<int>(255 - i);
        v.user_blue[i] = static_cast<int>(3 * i);
      }
    }
    v.browser = "firefox";
    // This must be a copy: compared with another reference, the loaded settings would be compared
    // with themselves.
    const DS::Viewer_Settings written = v;
    ST::save_densovue_settings(session(), "DENSOVUE");  // the folder is made
    ASSERT_TRUE(fs::exists(s.home(".vxsu/densovue.set")));
    const std::string text = text_of(s.home(".vxsu/densovue.set"));
    // The 99 characters are four lines with their line ends: 35 + 41 + 19 + 4. The two colours
    // take 20 columns each and the set number 3.
    EXPECT_EQ(text.substr(0, 99),
              "!---- Background /Foreground ----!\n               65280            16777215\n!---- Levels ----!\n" +
                  std::to_string(set).insert(0, 2, ' ') + "\n");
    EXPECT_NE(text.find("\n  Browser = firefox"), std::string::npos);
    // The work file used for saving must not be left behind.
    EXPECT_EQ(fs::exists(s.home(".vxsu/densovue.set.part")), false);
    // Blank settings come between save and load; otherwise the comparison would hold even if
    // nothing were loaded.
    session().settings = DS::Viewer_Settings{};
    ST::load_densovue_settings(session(), "VARDEX");
    EXPECT_EQ(v.background_colour, written.background_colour);
    EXPECT_EQ(v.foreground_colour, written.foreground_colour);
    EXPECT_EQ(v.colour_set, written.colour_set);
    for (size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(v.levels[i].line_type, written.levels[i].line_type);
      EXPECT_EQ(v.levels[i].line_width, written.levels[i].line_width);
      EXPECT_EQ(v.user_red[i], written.user_red[i]);
      EXPECT_EQ(v.user_green[i], written.user_green[i]);
      EXPECT_EQ(v.user_blue[i], written.user_blue[i]);
    }
    EXPECT_EQ(v.browser, "firefox");
    // Loaded and saved again and again, the file stays as its first save wrote it.
    for (int cycle = 1; cycle <= 10; ++cycle) {
      // Ten cycles bring out small changes that add up, such as blanks gathering around the
      // browser's name.
      ST::save_densovue_settings(session(), "DENSOVUE");
      session().settings = DS::Viewer_Settings{};
      ST::load_densovue_settings(session(), "VARDEX");
      ASSERT_EQ(text_of(s.home(".vxsu/densovue.set")), text) << "after cycle " << cycle;
    }
  }
  // Lines of set 1: the level lines as two columns of 5.
  session().settings.colour_set = 1;
  const std::vector<std::string> lines = ST::settings_lines(session());
  // Four lines up to the set number, 20 level lines, then a heading, the browser line and an empty
  // line: 27.
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[3], "  1");
  EXPECT_EQ(lines[4], "    0    1");
  // The browser line is padded with blanks: 12 characters of "  Browser = " and 150 for the name.
  // The loader has to trim them off again.
  EXPECT_EQ(lines[25].size(), 162u);
  EXPECT_EQ(lines[26], "");
  // A set outside 1 to 3 writes no level lines.
  session().settings.colour_set = 5;
  // These are the 27 lines less the 20 level lines.
  EXPECT_EQ(ST::settings_lines(session()).size(), 7u);
}

TEST_F(Settings, SettingsThatCannotBeWrittenAreSaidAndTheOldFileStays) {
  Scratch s("unwritable");
  // A folder with something in it stands where the work file would go, so the save fails before it
  // touches the real file.
  fs::create_directories(s.home(".vxsu/densovue.set.part/blocker"));  // the work file cannot be made
  write_text(s.home(".vxsu/densovue.set"), "old\n");
  ST::save_densovue_settings(session(), "DENSOVUE");
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_NE(K::test::last_box().text.find(s.home(".vxsu/densovue.set")), std::string::npos);
  EXPECT_EQ(text_of(s.home(".vxsu/densovue.set")), "old\n");
}

// Checks which source decides the folder at the start. If tvx.set exists, it alone counts, even
// without the key; .densovue_dir is read only when there is no tvx.set.
TEST_F(Settings, LastFolderTheSuiteSettingsComeFirst) {
  Scratch s("folder");
  const std::string other = s.vardex();
  struct Case {
    const char* what;
    std::string tvx;          // blank: no tvx.set
    std::string dir_file;     // blank: no .densovue_dir
    std::string folder;       // the current folder afterwards
    std::string work_dir;
  };
  const std::string start = s.job().substr(0, s.job().size() - 1);
  const std::string x = other.substr(0, other.size() - 1);
  // In the third case the two results differ: a folder that does not exist is still kept in
  // work_dir, but the current folder does not change.
  const std::vector<Case> cases = {
      {"tvx.set with the key", "[x]\n  LastDirectory = " + x + "\n", s.home(), x, x},
      {"tvx.set without the key, the folder file unread", "  Other = 1\n", x + "\n", start, ""},
      {"tvx.set whose folder does not exist", "  LastDirectory = /no/such/folder\n", "", start, "/no/such/folder"},
      {"the folder file alone", "", x + "\n", x, x},
      {"neither", "", "", start, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The current folder belongs to the process and SetUp does not restore it, so a case that
    // changed it would otherwise affect the next.
    vx::rt::set_current_folder(start);
    fs::remove_all(s.home(".vxsu"));
    fs::remove(s.home(".densovue_dir"));
    if (!c.tvx.empty()) {
      fs::create_directories(s.home(".vxsu"));
      write_text(s.home(".vxsu/tvx.set"), c.tvx);
    }
    if (!c.dir_file.empty()) write_text(s.home(".densovue_dir"), c.dir_file);
    ST::load_last_directory(session());
    EXPECT_EQ(vx::rt::current_folder(), c.folder);
    EXPECT_EQ(session().state.work_dir, c.work_dir);
  }
  // Writing: the current folder, one line.
  vx::rt::set_current_folder(x);
  // The last case removed .densovue_dir, so this call has to create it.
  ST::load_last_directory(session(), "Write");
  EXPECT_EQ(text_of(s.home(".densovue_dir")), x + "\n");
}

TEST_F(Settings, AboutBoxAndHelpPage) {
  Scratch s("about");
  ST::register_dialogs();
  std::string version, date, caption;
  QTimer::singleShot(0, [] {});
  K::WInitialise();
  // show_about_box returns only once the box is closed, so the box has to be read and closed from
  // a timer that runs in its event loop. The function looks every 5 ms and queues itself again
  // until the box is visible. It is captured by reference and so must outlive its timers, while
  // tries is copied because the call that set it has returned by then.
  std::function<void(int)> poll = [&](int tries) {
    QTimer::singleShot(5, [&, tries] {
      QWidget* d = K::test::dialog_widget(ST::About_Dialog);
      if (d && d->isVisible()) {
        std::string v(20, ' '), t(20, ' ');
        K::WDialogSelect(ST::About_Dialog);
        K::WDialogGetString(ST::About_Version, v);
        K::WDialogGetString(ST::About_Date, t);
        version = vx::rt::trim(v);
        date = vx::rt::trim(t);
        caption = d->windowTitle().toStdString();
        // The click comes last, after the texts and the caption have been copied from the open
        // box.
        K::test::click_button(ST::About_Dialog, ST::About_OK);
      } else if (tries > 0) {
        poll(tries - 1);
      }
    });
  };
  // The timer must be queued before the box opens. 1000 further tries of 5 ms give it at least 5
  // seconds to appear.
  poll(1000);
  ST::show_about_box();
  EXPECT_EQ(version, "04.06");
  EXPECT_EQ(date, "March - 2007");
  EXPECT_EQ(caption, "Densovue Program");

  // Help: the page below VARDEX through the settings' browser; nothing at all with a blank VARDEX.
  fs::create_directories(s.vardex("Html"));
  write_text(s.vardex("Html/fourier.html"), "<html></html>\n");
  K::test::record_commands(true, false);
  session().state.viduv_dir = s.vardex().substr(0, s.vardex().size() - 1);
  session().settings.browser = "firefox";
  ST::show_help_file(session());
  ASSERT_EQ(K::test::commands().size(), 1u);
  EXPECT_EQ(K::test::commands()[0].program, "firefox");
  EXPECT_EQ(K::test::commands()[0].args, std::vector<std::string>{s.vardex("Html/fourier.html")});
  // With a blank folder the help must start nothing, so the record still holds the one earlier
  // command.
  session().state.viduv_dir.clear();
  ST::show_help_file(session());
  EXPECT_EQ(K::test::commands().size(), 1u);
  EXPECT_EQ(K::test::unanswered(), 0);
}

}  // namespace
