// The preferences file: the defaults against a file written by an independent formatter of the layout, the round
// trip of every value, older files, the optional lines, clamped fields, truncated and malformed files, and where the
// file goes.
#include "core/vanex_preferences.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "vanex_files_test_support.hpp"
#include "window/vanex_initialize.hpp"

namespace {

using namespace vanex_files_test;
namespace F = vanex_preferences;
namespace C = vanex_configuration;

// Binary mode keeps every byte as written, so comparisons against a golden file also cover line
// ends. A file that cannot be opened gives an empty string, not an exception.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The line ends are dropped and a final newline adds no empty element, so line k of a file is
// element k - 1 of the result.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::string l;
  std::istringstream in(text);
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

std::string join(const std::vector<std::string>& v, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < v.size(); ++i) s += v[i] + "\n";
  return s;
}

// HOME and VARDEX on a scratch folder, the configuration and the defaults as at start.
struct Settings {
  // Declared first, so its folder exists before the constructor points HOME at it, and it is
  // destroyed only after the destructor's body has put the environment back.
  Scratch s;
  std::string old_home, old_vardex;
  // These flags tell a variable that was not set from one that was set to an empty text, so the
  // destructor can unset the former and restore the latter.
  bool had_home = false, had_vardex = false;
  // The old values are copied into strings before setenv runs, because a pointer from getenv need
  // not stay valid after the environment changes. The configuration is built only after both
  // variables are in place.
  Settings() {
    if (const char* h = std::getenv("HOME")) had_home = true, old_home = h;
    if (const char* v = std::getenv("VARDEX")) had_vardex = true, old_vardex = v;
    ::setenv("HOME", s.dir.c_str(), 1);
    ::setenv("VARDEX", "/opt/vardex", 1);
    vanex_initialize::init_configure();
    // The preferences record is shared by the whole process, so values left by an earlier test
    // must go before the start-up preferences are set.
    Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
    F::Set_Start_Up_Preferences();
  }
  ~Settings() {
    if (had_home) ::setenv("HOME", old_home.c_str(), 1);
    else ::unsetenv("HOME");
    if (had_vardex) ::setenv("VARDEX", old_vardex.c_str(), 1);
    else ::unsetenv("VARDEX");
  }
  // Where a "global" write goes while HOME is the scratch folder; the tests compare, edit and read
  // back this file.
  std::string file() const { return s.path(".vxsu/vaneq050.set"); }
};

// Turns the error flag round: true means the file was read. The caller's message is replaced on
// success too, so a text from an earlier call does not linger.
bool read(const std::string& path, std::string& msg) {
  bool err = false;
  vx::rt::Text<512> m;
  F::Read_Preferences(path, err, m);
  msg = m.trimmed();
  return !err;
}

// Every value changed from its default, within its columns.
F::Plot_Preferences changed() {
  // The plain colours, and the first member of each text entry such as title or x_label, are all
  // different numbers, so a value read into another's place changes the text compared afterwards.
  F::Plot_Preferences p;
  p.window_width = 1234;
  p.window_height = 987;
  p.start_fill_colour = 1;
  p.start_text_colour = 2;
  p.save_outside_commands = false;
  p.always_save_context = true;
  p.internal_text_editor = false;
  p.vardex_path = "/home/me/vardex";
  p.text_editor = "emacs";
  p.web_navigator = "lynx";
  p.pdf_reader = "evince";
  p.cif_viewer = "jmol";
  p.ps_viewer = "gv";
  p.archive_command = "xz -d";
  p.engine_program = "vardexc";
  p.console_prefix = "konsole -e";
  // Styles count from 1 and each gets its own numbers: style 1 is {101, 1, 2, 201, 3, 4, false}
  // and style 12 is {112, 12, 13, 212, 14, 15, true}. A style stored under the wrong index
  // therefore shows.
  for (int i = 1; i <= 12; ++i) p.profile_styles(i) = {100 + i, i, i + 1, 200 + i, i + 2, i + 3, i % 2 == 0};
  p.single_plot_title = "One";
  p.multi_plot_title = "Many";
  p.frame_background = 3;
  p.frame_foreground = 4;
  p.excluded_colour = 5;
  p.show_excluded = false;
  p.title = {6, 1, 2, 3, 30};
  p.x_label = {7, 2, 3, 4, 31};
  p.y_label = {8, 4, 4, 5, 32};
  p.legend = {0, 2, 2, 2, 11};
  p.x_scale = {9, 1, 2, 2, 13};
  p.y_scale = {10, 2, 3, 3, 14};
  p.calculated = {11, 1, 2, 3, 6};
  p.difference = {12, 2, 3, 4, 7};
  p.reflection_colour = 13;
  p.reflection_pitch = 3;
  p.live_reflexions = true;
  p.ignore_excluded_at_sides = true;
  p.match_foreground = false;
  p.hide_negative = false;
  p.contour_title = "Contour";
  p.contour_background = 14;
  p.contour_foreground = 15;
  p.contour_min_z = 16;
  p.contour_max_z = 17;
  p.contour_type = 3;
  p.contour_granularity = 8;
  p.contour_levels = 12;
  // Levels 1 to 20 get 1001 to 1020, which keeps them apart from each other and from the other
  // colours set here.
  for (int i = 1; i <= 20; ++i) p.contour_level_colours(i) = 1000 + i;
  p.plot3d_title = "Three";
  p.plot3d_background = 18;
  p.surface_title = "Surface";
  p.surface_background = 19;
  p.surface_lattice = 20;
  p.surface_min_z = 21;
  p.surface_max_z = 22;
  p.surface_type = 2;
  p.quick_view_background = 23;
  p.quick_view_foreground = 24;
  p.quick_view_drawing = false;
  p.quick_view_working_colour = 25;
  return p;
}

TEST(VanexPreferences, DefaultsMatchTheLayoutAndReadBack) {
  Settings st;
  EXPECT_EQ(C::State().Preferences_File_Name.trimmed(), "vaneq050.set");
  // The name takes the version's digits without the dot: 1.27 gives 127.
  EXPECT_EQ(C::Preferences_Name_From_Version("Version: 1.27"), "vaneq127.set");
  // Starts as true, so the assertion below passes only if the write itself clears it.
  bool err = true;
  vx::rt::Text<200> msg;
  F::Write_Preferences(err, msg, "global");
  ASSERT_FALSE(err) << msg.trimmed();
  const std::string golden = read_all(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/vaneq050_defaults.set");
  EXPECT_EQ(read_all(st.file()), golden);
  struct stat info {};
  ASSERT_EQ(::stat(st.s.path(".vxsu").c_str(), &info), 0);
  // The write has to create the missing folder, with access for its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // "local" writes the working folder's copy, where loading the local preferences looks for it.
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back right after the write,
  // before the results are checked.
  std::filesystem::current_path(st.s.dir);
  F::Write_Preferences(err, msg, "local");
  std::filesystem::current_path(before);
  EXPECT_FALSE(err) << msg.trimmed();
  EXPECT_EQ(read_all(st.s.path("vaneq050.set")), golden);

  // Taken while the record still holds the defaults; it is the reference for the first read.
  const std::string defaults = F::Preferences_Text();
  // The record is filled with other values before the read, so the defaults can only come back out
  // of the file.
  Vanex_Test_Access::values<F::Preferences_Record>() = changed();
  std::string m;
  ASSERT_TRUE(read(st.file(), m)) << m;
  EXPECT_EQ(F::Preferences_Text(), defaults);

  // And every other value back as written.
  Vanex_Test_Access::values<F::Preferences_Record>() = changed();
  const std::string other = F::Preferences_Text();
  F::Write_Preferences(err, msg, "global");
  // The same check the other way round: the file now holds the changed values and the record the
  // defaults.
  Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
  ASSERT_TRUE(read(st.file(), m)) << m;
  EXPECT_EQ(F::Preferences_Text(), other);
  // Saved and read again and again, the file stays as its first save wrote it.
  const std::string saved = read_all(st.file());
  // Each pass resets the record before reading, so the next write depends on what the file gave
  // back. A value that shifted a little on each save would show up here, though a single round
  // trip might hide it.
  for (int cycle = 1; cycle <= 10; ++cycle) {
    F::Write_Preferences(err, msg, "global");
    ASSERT_FALSE(err) << msg.trimmed();
    Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
    ASSERT_TRUE(read(st.file(), m)) << m;
    ASSERT_EQ(read_all(st.file()), saved) << "after cycle " << cycle;
  }
  // Checked directly as well, since comparing two texts cannot reveal a value that both of them
  // leave out.
  EXPECT_EQ(F::Preferences().engine_program.trimmed(), "vardexc");
  EXPECT_EQ(F::Preferences().console_prefix.trimmed(), "konsole -e");
}

TEST(VanexPreferences, OptionalLinesOlderFilesAndClampedFields) {
  Settings st;
  const std::vector<std::string> golden =
      lines_of(read_all(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/vaneq050_defaults.set"));
  std::string m;
  // An older file without lines 14 and 15: read whole, both values kept.
  Vanex_Test_Access::values<F::Preferences_Record>().engine_program = "keep engine";
  // Neither text is a default, so a read that reset these values instead of keeping them would be
  // noticed.
  Vanex_Test_Access::values<F::Preferences_Record>().console_prefix = "keep prefix";
  ASSERT_TRUE(read(st.s.put("old.set", join(golden, 0, 13) + join(golden, 15, golden.size())), m)) << m;
  EXPECT_EQ(F::Preferences().engine_program.trimmed(), "keep engine");
  EXPECT_EQ(F::Preferences().console_prefix.trimmed(), "keep prefix");
  EXPECT_EQ(F::Preferences().quick_view_working_colour, vanex_preferences::RGB(192, 192, 192));

  // One line of the two: an engine name is line 14, anything else line 15.
  ASSERT_TRUE(read(st.s.put("one.set", join(golden, 0, 14) + join(golden, 15, golden.size())), m)) << m;
  EXPECT_EQ(F::Preferences().engine_program.trimmed(), "vardexw");
  ASSERT_TRUE(read(st.s.put("one.set", join(golden, 0, 13) + join(golden, 14, golden.size())), m)) << m;
  EXPECT_EQ(F::Preferences().console_prefix.trimmed(), "xterm -e");
  // Both, with a blank console prefix: it stays as it was.
  Vanex_Test_Access::values<F::Preferences_Record>().console_prefix = "keep prefix";
  ASSERT_TRUE(read(st.s.put("blank.set", join(golden, 0, 14) + "\n" + join(golden, 15, golden.size())), m)) << m;
  EXPECT_EQ(F::Preferences().console_prefix.trimmed(), "keep prefix");

  // A user's engine program without either engine name reads back.
  Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
  Vanex_Test_Access::values<F::Preferences_Record>().engine_program = "myengine";
  bool err = true;
  vx::rt::Text<200> msg;
  F::Write_Preferences(err, msg, "global");
  // Emptied after the write, so that "myengine" can only come from the file.
  Vanex_Test_Access::values<F::Preferences_Record>().engine_program = "";
  ASSERT_TRUE(read(st.file(), m)) << m;
  EXPECT_EQ(F::Preferences().engine_program.trimmed(), "myengine");
  EXPECT_EQ(F::Preferences().console_prefix.trimmed(), "xterm -e");

  // Values beyond their columns are written at the nearest value that fits, so the file reads back.
  Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
  // The width has five columns, so 100000 becomes 99999, while the height of -3 is raised to 1.
  // Among the colours, 1 << 25 comes down to 16777215 and -7 goes up to 0. The engine name is cut
  // from 40 to 30 characters.
  Vanex_Test_Access::values<F::Preferences_Record>().window_width = 100000;
  Vanex_Test_Access::values<F::Preferences_Record>().window_height = -3;
  Vanex_Test_Access::values<F::Preferences_Record>().frame_background = 1 << 25;
  Vanex_Test_Access::values<F::Preferences_Record>().start_fill_colour = -7;
  Vanex_Test_Access::values<F::Preferences_Record>().engine_program = std::string(40, 'e');
  F::Write_Preferences(err, msg, "global");
  EXPECT_EQ(lines_of(read_all(st.file()))[3].substr(0, 10), "99999    1");
  // A window that large is refused when read, with the file and the size.
  EXPECT_FALSE(read(st.file(), m));
  EXPECT_EQ(m, "Window size 99999 x 1 in " + st.file() + " is beyond 8192 pixels");
  std::string text = read_all(st.file());
  // The leading blank keeps the number five characters wide, so the fields behind it stay in their
  // columns. 8192 is the limit itself and is still accepted.
  text.replace(text.find("99999"), 5, " 8192");
  std::ofstream(st.file(), std::ios::binary) << text;
  ASSERT_TRUE(read(st.file(), m)) << m;
  EXPECT_EQ(F::Preferences().window_width, 8192);
  EXPECT_EQ(F::Preferences().window_height, 1);
  EXPECT_EQ(F::Preferences().frame_background, 16777215);
  EXPECT_EQ(F::Preferences().start_fill_colour, 0);
  EXPECT_EQ(F::Preferences().engine_program.trimmed(), std::string(30, 'e'));
}

// Colours outside 0 ... 16777215 in a file are taken modulo their 24 bits, in a whole file and in one that stops
// at a bad line.
TEST(VanexPreferences, ColoursFromAFileKeepTheirLow24Bits) {
  Settings st;
  std::vector<std::string> lines =
      lines_of(read_all(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/vaneq050_defaults.set"));
  // The elements replaced below are picked by number, so a golden file of another length must stop
  // the test here.
  ASSERT_EQ(lines.size(), 59u);
  // 16777216 is 2^24, whose low 24 bits are 0; -1 has all of them set, giving 16777215.
  lines[3] = "  800  500  16777216        -1  T";
  // The first profile style: 16777471 is 2^24 + 255 and folds to 255, and -16777215 + 2^24 is 1.
  lines[16] = "  16777471         0         1 -16777215         2         5  T";
  // 33554432 is 2^25 and folds to 0 on reading, whereas writing that value clamps it to 16777215.
  // 15461355 is in range and stays.
  lines[31] = "  33554432  15461355  12632256  T";
  std::string m;
  ASSERT_TRUE(read(st.s.put("wide.set", join(lines, 0, lines.size())), m)) << m;
  EXPECT_EQ(F::Preferences().start_fill_colour, 0);
  EXPECT_EQ(F::Preferences().start_text_colour, 16777215);
  EXPECT_EQ(F::Preferences().profile_styles(1).line_colour, 255);
  EXPECT_EQ(F::Preferences().profile_styles(1).marker_colour, 1);
  EXPECT_EQ(F::Preferences().frame_background, 0);
  EXPECT_EQ(F::Preferences().frame_foreground, 15461355);
  // A file that stops after its main-window line still leaves those colours folded.
  Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
  // Only the first four lines are kept, so the read fails at the fifth, after the window's colours
  // have been taken in.
  EXPECT_FALSE(read(st.s.put("short.set", join(lines, 0, 4)), m));
  EXPECT_EQ(F::Preferences().start_fill_colour, 0);
  EXPECT_EQ(F::Preferences().start_text_colour, 16777215);
}

TEST(VanexPreferences, TruncatedAndMalformedFiles) {
  Settings st;
  const std::vector<std::string> golden =
      lines_of(read_all(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/vaneq050_defaults.set"));
  ASSERT_EQ(golden.size(), 59u);
  // The tested reads: the line each needs and its message.
  const std::vector<std::pair<size_t, std::string>> tested = {
      {1, "Error reading line 1 of header"},
      {2, "Error reading line 2 of header"},
      {3, "Error reading line 1 of main window preferences values"},
      {4, "Error reading main window preferences values"},
      {5, "Error reading title section environment"},
      {13, "Error reading enviroment preferences values"},
      {16, "Error reading title section profiles data"},
      {28, "Error reading setting of profiles data"},
      {29, "Error reading title section graphic 2D"},
      {38, "Error reading graphic 2D preferences values"},
      {43, "Error reading PRF preferences values"},
      {48, "Error reading graphic 2D contour preferences values"},
      {51, "Error reading graphic 3D preferences values"},
      {55, "Error reading graphic 3D Surface preferences values"},
      {59, "Error reading QuickView preferences values"}};
  std::string m;
  for (size_t n = 0; n < golden.size(); ++n) {
    SCOPED_TRACE(n);
    std::string want;
    for (const auto& [line, message] : tested)
      if (line > n) {
        want = message;
        break;
      }
    // Lines 14 and 15 are optional: cut there, the profile section's title is what is missing.
    if (n == 14) want = "Error reading title section profiles data";
    EXPECT_FALSE(read(st.s.put("cut.set", join(golden, 0, n)), m));
    EXPECT_EQ(m, want);
  }
  // The uncut file reads without error, which ties the failures above to the cut alone.
  ASSERT_TRUE(read(st.s.put("whole.set", join(golden, 0, golden.size())), m)) << m;

  // One damaged line put into an otherwise whole file; line counts from 1.
  struct Bad {
    size_t line;
    std::string text, message;  // message empty: not reported
  };
  const std::vector<Bad> bad = {{4, "  80x  500   8571010  16711680  T", "Error reading main window preferences values"},
                                {6, "  X  Y", ""},
                                {17, "       abc         0         1       255         2         5  T",
                                 "Error reading setting of profiles data"},
                                {33, "      oops         3         1         1        20", ""},
                                {38, "         0         0         1         1        zz",
                                 "Error reading graphic 2D preferences values"},
                                {59, "  12.5e+x", "Error reading QuickView preferences values"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    std::vector<std::string> v = golden;
    v[b.line - 1] = b.text;
    const bool ok = read(st.s.put("bad.set", join(v, 0, v.size())), m);
    // An empty message stands for a read that succeeds despite the damaged line.
    EXPECT_EQ(ok, b.message.empty());
    EXPECT_EQ(m, b.message);
  }
  EXPECT_FALSE(read(st.s.path("absent.set"), m));
  EXPECT_EQ(m, "Unable to read setting file");
  EXPECT_FALSE(read(st.s.dir, m)) << "a folder is no settings file";
  // The length is given because the text begins with a zero byte; without it the string would be
  // empty.
  EXPECT_FALSE(read(st.s.put("binary.set", std::string("\0\1\2\3\xff\n\x7f", 7)), m));
}

TEST(VanexPreferences, NoHomeOrNoFolderWritesNothing) {
  Settings st;
  // Starts as false, so the write itself has to report the failure.
  bool err = false;
  vx::rt::Text<200> msg;
  ::unsetenv("HOME");
  F::Write_Preferences(err, msg, "global");
  EXPECT_TRUE(err);
  EXPECT_EQ(msg.trimmed(), "Unable to write setting file");
  EXPECT_EQ(F::Preferences_Path(), "");
  // HOME names a file: no folder can be made there; an old file elsewhere is left alone.
  ::setenv("HOME", st.s.put("plain", "x").c_str(), 1);
  // Cleared again, because the first refused write left it true.
  err = false;
  F::Write_Preferences(err, msg, "global");
  EXPECT_TRUE(err);
  // The file that HOME names must keep its content: the failed attempt to make a folder below it
  // may not replace it.
  EXPECT_EQ(read_all(st.s.path("plain")), "x");
}

}  // namespace
