// The presentation preferences: every default against the tables, the defaults as an operation without memory, the
// style row of a profile, the sizes in thousandths, the choice lists, and the defaults through the file and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <tuple>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_initialize.hpp"

namespace {

using namespace vanex_window_test;
namespace F = vanex_preferences;
using F::RGB;

// Field by field; the message names the first field that differs.
std::string differs(const F::Plot_Preferences& a, const F::Plot_Preferences& b) {
// Each use expands to an if that returns from differs with the field's own name as text, so the
// first unequal field ends the comparison. The semicolon is inside the macro, which is why the
// uses below stand without one.
#define VX_FIELD(f) \
  if (!(a.f == b.f)) return #f;
  // A field missing both from this list and from the groups below could differ unnoticed, and the
  // tests that expect an empty answer would still pass. A new preference therefore has to be added
  // here.
  VX_FIELD(window_width) VX_FIELD(window_height) VX_FIELD(start_fill_colour) VX_FIELD(start_text_colour)
  VX_FIELD(save_outside_commands) VX_FIELD(always_save_context) VX_FIELD(internal_text_editor) VX_FIELD(vardex_path)
  VX_FIELD(text_editor) VX_FIELD(web_navigator) VX_FIELD(pdf_reader) VX_FIELD(cif_viewer) VX_FIELD(ps_viewer)
  VX_FIELD(archive_command) VX_FIELD(engine_program) VX_FIELD(console_prefix) VX_FIELD(single_plot_title)
  VX_FIELD(multi_plot_title) VX_FIELD(frame_background) VX_FIELD(frame_foreground) VX_FIELD(excluded_colour)
  VX_FIELD(show_excluded) VX_FIELD(reflection_colour) VX_FIELD(reflection_pitch) VX_FIELD(live_reflexions)
  VX_FIELD(ignore_excluded_at_sides) VX_FIELD(match_foreground) VX_FIELD(hide_negative) VX_FIELD(contour_title)
  VX_FIELD(contour_background) VX_FIELD(contour_foreground) VX_FIELD(contour_min_z) VX_FIELD(contour_max_z)
  VX_FIELD(contour_type) VX_FIELD(contour_granularity) VX_FIELD(contour_levels) VX_FIELD(contour_level_colours)
  VX_FIELD(plot3d_title) VX_FIELD(plot3d_background) VX_FIELD(surface_title) VX_FIELD(surface_background)
  VX_FIELD(surface_lattice) VX_FIELD(surface_min_z) VX_FIELD(surface_max_z) VX_FIELD(surface_type)
  VX_FIELD(quick_view_background) VX_FIELD(quick_view_foreground) VX_FIELD(quick_view_drawing)
  VX_FIELD(quick_view_working_colour)
#undef VX_FIELD
  for (int i = 1; i <= 12; ++i) {
    // The style rows count from 1, and the number in the returned text is that same row number.
    const F::Profile_Style &p = a.profile_styles(i), &q = b.profile_styles(i);
    if (p.line_colour != q.line_colour || p.line_style != q.line_style || p.line_pitch != q.line_pitch ||
        p.marker_colour != q.marker_colour || p.marker_type != q.marker_type || p.marker_size != q.marker_size ||
        p.marker_matches_line != q.marker_matches_line)
      return "profile_style " + std::to_string(i);
  }
  // Packs the five members into a vector, so that one comparison covers them all. The order inside
  // is free as long as both sides use this same lambda.
  auto text = [](const F::Text_Style& t) { return std::vector<int>{t.colour, t.position, t.font, t.style, t.size}; };
  // The tuples hold pointers, so no style is copied, and the name beside them is what the caller
  // gets back for a style that differs.
  for (auto [name, p, q] : {std::tuple{"title", &a.title, &b.title}, {"x_label", &a.x_label, &b.x_label},
                            {"y_label", &a.y_label, &b.y_label}, {"legend", &a.legend, &b.legend},
                            {"x_scale", &a.x_scale, &b.x_scale}, {"y_scale", &a.y_scale, &b.y_scale}})
    if (text(*p) != text(*q)) return name;
  auto curve = [](const F::Curve_Style& c) {
    return std::vector<int>{c.colour, c.line_style, c.pitch, c.marker_style, c.marker_size};
  };
  if (curve(a.calculated) != curve(b.calculated)) return "calculated";
  if (curve(a.difference) != curve(b.difference)) return "difference";
  // An empty text means equal. The callers compare the result with "", so a failing test prints
  // the name of the field at fault.
  return "";
}

TEST(VanexPreferencesDefaults, EveryDefaultAsTabled) {
  F::Set_Default_Preferences();
  const F::Plot_Preferences& p = F::Preferences();
  // Six colours serve twelve rows by repeating. Row 7 gives (7 - 1) % 6 = 0 and is red again; row
  // 12 gives 11 % 6 = 5, the last colour of the table.
  const int rows[6] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 0), RGB(255, 0, 255),
                       RGB(0, 255, 255)};
  for (int i = 1; i <= 12; ++i) {
    const F::Profile_Style& r = p.profile_styles(i);
    EXPECT_EQ(r.line_colour, rows[(i - 1) % 6]) << i;
    EXPECT_EQ(r.marker_colour, r.line_colour) << i;
    // The order is line style, line pitch, marker type, marker size, so the expected row reads as
    // style 0, pitch 1, marker 2 and size 5.
    EXPECT_EQ(std::vector<int>({r.line_style, r.line_pitch, r.marker_type, r.marker_size}),
              std::vector<int>({0, 1, 2, 5}))
        << i;
    EXPECT_TRUE(r.marker_matches_line) << i;
  }
  EXPECT_TRUE(p.single_plot_title.blank());
  EXPECT_EQ(p.multi_plot_title.trimmed(), "Plot multi file");
  EXPECT_EQ(p.frame_background, RGB(150, 200, 150));
  EXPECT_EQ(p.frame_foreground, RGB(235, 235, 235));
  // Position comes first here and colour second, unlike the lambda in differs. The expected
  // vectors below follow this order, so the title reads as position 3, its colour, font 1, style
  // 1, size 20.
  auto t = [](const F::Text_Style& s) { return std::vector<int>{s.position, s.colour, s.font, s.style, s.size}; };
  EXPECT_EQ(t(p.title), (std::vector<int>{3, RGB(128, 0, 64), 1, 1, 20}));
  EXPECT_EQ(t(p.x_label), (std::vector<int>{3, RGB(0, 64, 128), 1, 1, 15}));
  EXPECT_EQ(t(p.y_label), (std::vector<int>{7, RGB(0, 64, 128), 1, 1, 15}));
  EXPECT_EQ(t(p.x_scale), (std::vector<int>{0, 0, 1, 1, 12}));
  EXPECT_EQ(t(p.y_scale), (std::vector<int>{0, 0, 1, 1, 12}));
  EXPECT_EQ(p.legend.position, 3);
  EXPECT_EQ(std::vector<int>({p.legend.font, p.legend.style, p.legend.size}), std::vector<int>({1, 1, 10}));
  // Order of the expected vectors: colour, line style, pitch, marker style, marker size.
  auto c = [](const F::Curve_Style& s) {
    return std::vector<int>{s.colour, s.line_style, s.pitch, s.marker_style, s.marker_size};
  };
  EXPECT_EQ(c(p.calculated), (std::vector<int>{RGB(0, 0, 0), 0, 1, 2, 5}));
  EXPECT_EQ(c(p.difference), (std::vector<int>{RGB(0, 0, 255), 0, 1, 2, 5}));
  EXPECT_EQ(p.reflection_colour, RGB(0, 128, 0));
  EXPECT_EQ(p.reflection_pitch, 1);
  EXPECT_FALSE(p.live_reflexions);
  EXPECT_TRUE(p.show_excluded);
  EXPECT_EQ(p.excluded_colour, RGB(192, 192, 192));
  EXPECT_TRUE(p.match_foreground);
  EXPECT_FALSE(p.ignore_excluded_at_sides);
  EXPECT_TRUE(p.hide_negative);
  EXPECT_EQ(p.contour_title.trimmed(), "Plot 2D contour multi file");
  EXPECT_EQ(std::vector<int>({p.contour_background, p.contour_foreground, p.contour_min_z, p.contour_max_z}),
            std::vector<int>({RGB(214, 214, 214), RGB(255, 255, 202), RGB(50, 50, 235), RGB(235, 50, 50)}));
  EXPECT_EQ(std::vector<int>({p.contour_type, p.contour_granularity, p.contour_levels}), std::vector<int>({1, 20, 30}));
  const int custom[20] = {RGB(0, 0, 191),    RGB(0, 0, 251),    RGB(23, 23, 255),   RGB(62, 62, 255),
                          RGB(31, 131, 184), RGB(78, 176, 214), RGB(128, 128, 255), RGB(3, 222, 222),
                          RGB(103, 254, 213), RGB(10, 245, 169), RGB(10, 245, 128), RGB(16, 248, 33),
                          RGB(135, 222, 18), RGB(199, 247, 53), RGB(234, 234, 0),   RGB(255, 255, 0),
                          RGB(255, 62, 62),  RGB(255, 60, 60),  RGB(255, 0, 0),     RGB(223, 0, 0)};
  // The levels count from 1 and the table from 0, hence the i - 1.
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(p.contour_level_colours(i), custom[i - 1]) << i;
  EXPECT_EQ(p.plot3d_title.trimmed(), "Plot 3D multi file");
  EXPECT_EQ(p.plot3d_background, RGB(220, 200, 253));
  EXPECT_EQ(p.surface_title.trimmed(), "Plot 3D surface multi file");
  EXPECT_EQ(std::vector<int>({p.surface_background, p.surface_lattice, p.surface_min_z, p.surface_max_z, p.surface_type}),
            std::vector<int>({RGB(193, 193, 132), RGB(198, 255, 198), RGB(128, 0, 0), RGB(255, 255, 0), 1}));
  EXPECT_EQ(std::vector<int>({p.quick_view_background, p.quick_view_foreground, p.quick_view_working_colour}),
            std::vector<int>({RGB(164, 202, 246), RGB(255, 255, 255), RGB(192, 192, 192)}));
  EXPECT_TRUE(p.quick_view_drawing);
  EXPECT_FALSE(p.always_save_context);
  EXPECT_TRUE(p.internal_text_editor);
}

TEST(VanexPreferencesDefaults, DefaultsHaveNoMemory) {
  // Starts from a value-initialised record, so the first set of defaults does not depend on what
  // an earlier test left behind.
  Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
  F::Set_Default_Preferences();
  // A copy and not a reference, since the record itself is overwritten below and must then be
  // compared with this earlier state.
  const F::Plot_Preferences first = F::Preferences();
  // Every kind of field scribbled over in between.
  Vanex_Test_Access::values<F::Preferences_Record>().profile_styles(5).line_style = -1;
  Vanex_Test_Access::values<F::Preferences_Record>().title.size = 99;
  Vanex_Test_Access::values<F::Preferences_Record>().calculated.marker_size = 40;
  // The last of the twenty levels, which a reset that stopped one element short would leave at 1.
  Vanex_Test_Access::values<F::Preferences_Record>().contour_level_colours(20) = 1;
  Vanex_Test_Access::values<F::Preferences_Record>().single_plot_title = "mine";
  Vanex_Test_Access::values<F::Preferences_Record>().hide_negative = false;
  Vanex_Test_Access::values<F::Preferences_Record>().always_save_context = true;
  F::Set_Default_Preferences();
  EXPECT_EQ(differs(first, F::Preferences()), "");
  // Run once more on a record that already holds the defaults: a second call in a row must change
  // nothing either.
  F::Set_Default_Preferences();
  EXPECT_EQ(differs(first, F::Preferences()), "");
}

TEST(VanexPreferencesDefaults, StyleRowsSizesAndChoiceLists) {
  // Profiles beyond the twelfth reuse the rows in a cycle, as ((n - 1) % 12) + 1. Profile 13 gives
  // 12 % 12 + 1 = 1, profile 24 gives 23 % 12 + 1 = 12, and profile 2000 gives 1999 % 12 + 1 = 8.
  for (auto [n, row] : {std::pair{1, 1}, {12, 12}, {13, 1}, {24, 12}, {25, 1}, {2000, 8}})
    EXPECT_EQ(F::Profile_Style_Row(n), row) << n;
  EXPECT_FLOAT_EQ(F::Milli_To_Real(20), 0.020f);
  // The same 20 thousandths come out doubled here, 0.040 against the 0.020 of the plain
  // conversion, so the two functions cannot stand in for each other.
  EXPECT_FLOAT_EQ(F::Milli_To_Real_Double(20), 0.040f);
  EXPECT_FLOAT_EQ(F::Milli_To_Real(5), 0.005f);
  // Each entry fits its list's width; the spellings the files and users know.
  auto fits = [](std::span<const char* const> names, int width) {
    // Takes a span, so lists of different lengths go through the same check. The width counts the
    // characters of the name without its closing null.
    for (const char* n : names)
      if (static_cast<int>(std::string(n).size()) > width) return false;
    return true;
  };
  EXPECT_TRUE(fits(F::Line_Style_Or_None_Names, F::Line_Style_Width));
  EXPECT_TRUE(fits(F::Marker_Names, F::Marker_Width));
  EXPECT_TRUE(fits(F::Font_Names, F::Font_Width));
  EXPECT_TRUE(fits(F::Text_Style_Names, F::Text_Style_Width));
  EXPECT_TRUE(fits(F::Position_Names, F::Position_Width));
  EXPECT_TRUE(fits(F::YLabel_Position_Names, F::YLabel_Position_Width));
  EXPECT_TRUE(fits(F::Legend_Position_Names, F::Legend_Position_Width));
  EXPECT_TRUE(fits(F::Contour_Kind_Names, F::Contour_Kind_Width));
  EXPECT_TRUE(fits(F::Surface_Kind_Names, F::Surface_Kind_Width));
  EXPECT_STREQ(F::YLabel_Position_Names[0], " -none-");
  EXPECT_STREQ(F::Legend_Position_Names[0], "No leyend");
  // The code lists count from 0 while a stored position counts from 1: the default position 7 of
  // the y label is element 7 - 1 = 6.
  EXPECT_STREQ(F::YLabel_Position_Codes[6], "C9");  // the y label's default: "Cent/Rot+"
  EXPECT_EQ(F::Font_Codes[0], 101);
  EXPECT_EQ(F::Marker_Codes[1], 221);
  EXPECT_EQ(F::Marker_Fill_Codes[0], 0);
  // The combined styles are the sums of their bits.
  EXPECT_EQ(F::Text_Style_Codes[5], F::Text_Style_Codes[1] + F::Text_Style_Codes[2]);
  // Bits 1, 2 and 4 together give 7, the entry with three styles at once.
  EXPECT_EQ(F::Text_Style_Codes[6], 1 + 2 + 4);
  EXPECT_EQ(F::Text_Style_Codes[8], F::Text_Style_Codes[1] + F::Text_Style_Codes[3]);
}

TEST(VanexPreferencesDefaults, DefaultsThroughTheFileAndBack) {
  Scratch s;
  // getenv gives null when HOME is unset, and a std::string must not be built from null, hence the
  // test before the copy. The text is copied because setenv may change or release the storage that
  // the pointer refers to.
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", s.dir.c_str(), 1);
  // HOME already points to the scratch folder at this step. The global preferences file lies under
  // HOME, so writing it with the old value would reach the user's own settings.
  K::WInitialise();
  vanex_initialize::init_configure();
  F::Set_Default_Preferences();
  // Copied before the record is cleared below, to compare with what comes back from the file.
  const F::Plot_Preferences written = F::Preferences();
  // Starts as true, so a write that never reports its result fails the assertion that follows.
  bool err = true;
  vx::rt::Text<200> msg;
  F::Write_Preferences(err, msg, "global");
  ASSERT_FALSE(err) << msg.trimmed();
  // The record is emptied and two of its fields are set to values that are no defaults: title size
  // 1 where the default is 20, and 7 as the line colour of row 12. Equality at the end can then
  // come only from what was read.
  Vanex_Test_Access::values<F::Preferences_Record>() = F::Plot_Preferences{};
  Vanex_Test_Access::values<F::Preferences_Record>().title.size = 1;
  Vanex_Test_Access::values<F::Preferences_Record>().profile_styles(12).line_colour = 7;
  F::Read_Preferences(F::Preferences_Path(), err, msg);
  EXPECT_FALSE(err) << msg.trimmed();
  EXPECT_EQ(differs(written, F::Preferences()), "");
  ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
