// The plotting program's preferences: the record of every setting its preferences file holds, and that file's writer and reader.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_preferences {

// r + 256 g + 65536 b.
constexpr int RGB(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The line and marker style of one of the twelve profile styles (profile n takes style mod(n - 1, 12) + 1).
struct Profile_Style {
  int line_colour = 0;
  int line_style = 0;
  int line_pitch = 1;
  int marker_colour = 0;
  int marker_type = 2;
  int marker_size = 5;
  bool marker_matches_line = true;
};
// Colour, position, font, style and size of a text of the 2-D plot; for the legend the colour is not used, for the
// scales the position is the number format.
struct Text_Style {
  int colour = 0;
  int position = 0;
  int font = 1;
  int style = 1;
  int size = 0;
};
struct Curve_Style {
  int colour = 0;
  int line_style = 0;
  int pitch = 1;
  int marker_style = 2;
  int marker_size = 5;
};

constexpr Profile_Style Default_Profile_Style(int n) {
  constexpr int colours[6] = {RGB(255, 0, 0), RGB(0, 0, 255),   RGB(255, 255, 0),
                              RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
  const int c = colours[(n - 1) % 6];
  return Profile_Style{c, 0, 1, c, 2, 5, true};
}

// Every value of the preferences file, in the file's order, with the defaults of the Linux build: the presentation
// record of the plots (fields named in the comments as the preferences dialog knows them), the main window's start
// values (Main_Window_Preferences) and the environment settings (Environment_Settings).
struct Plot_Preferences {
  // Main window (the first five are the start-up configuration's).
  int window_width = 800;
  int window_height = 500;
  int start_fill_colour = RGB(130, 200, 130);
  int start_text_colour = RGB(0, 0, 255);
  bool save_outside_commands = true;
  // Environment.
  bool always_save_context = false;  // save_context
  bool internal_text_editor = true;  // internal_editor
  vx::rt::Text<512> vardex_path{};   // engine_folder, without a last separator
  vx::rt::Text<200> text_editor{"gedit"};
  vx::rt::Text<200> web_navigator{"firefox"};
  vx::rt::Text<200> pdf_reader{"acroread"};
  vx::rt::Text<200> cif_viewer{};
  vx::rt::Text<200> ps_viewer{};
  vx::rt::Text<200> archive_command{"gzip"};   // compressor
  vx::rt::Text<30> engine_program{"vardexw"};  // engine_exe
  vx::rt::Text<30> console_prefix{"xterm -e"};
  // Profile data (profile_style).
  vx::rt::FVec<Profile_Style, 12> profile_styles{
      Default_Profile_Style(1), Default_Profile_Style(2),  Default_Profile_Style(3),  Default_Profile_Style(4),
      Default_Profile_Style(5), Default_Profile_Style(6),  Default_Profile_Style(7),  Default_Profile_Style(8),
      Default_Profile_Style(9), Default_Profile_Style(10), Default_Profile_Style(11), Default_Profile_Style(12)};
  // Graph 2D.
  vx::rt::Text<50> single_plot_title{};                  // title_single
  vx::rt::Text<50> multi_plot_title{"Plot multi file"};  // title_multi
  int frame_background = RGB(150, 200, 150);
  int frame_foreground = RGB(235, 235, 235);
  // Shared with the PRF page: written on both lines, read from the PRF line.
  int excluded_colour = RGB(192, 192, 192);  // excl_colour
  bool show_excluded = true;                 // excl_show
  // title_text, xlabel_text, ylabel_text, legend_text, xscale_text, yscale_text.
  Text_Style title{RGB(128, 0, 64), 3, 1, 1, 20};
  Text_Style x_label{RGB(0, 64, 128), 3, 1, 1, 15};
  Text_Style y_label{RGB(0, 64, 128), 7, 1, 1, 15};
  Text_Style legend{0, 3, 1, 1, 10};
  Text_Style x_scale{RGB(0, 0, 0), 0, 1, 1, 12};
  Text_Style y_scale{RGB(0, 0, 0), 0, 1, 1, 12};
  // PRF profile.
  // ycalc_* and ydiff_*: colour, line style, pitch, marker, marker size.
  Curve_Style calculated{RGB(0, 0, 0), 0, 1, 2, 5};
  Curve_Style difference{RGB(0, 0, 255), 0, 1, 2, 5};
  int reflection_colour = RGB(0, 128, 0);  // refl_colour
  int reflection_pitch = 1;                // refl_pitch
  bool live_reflexions = false;            // refl_live
  bool ignore_excluded_at_sides = false;   // excl_ignore_sides
  bool match_foreground = true;            // excl_match_foreground
  bool hide_negative = true;
  // Graph 2D contour.
  vx::rt::Text<120> contour_title{"Plot 2D contour multi file"};
  int contour_background = RGB(214, 214, 214);
  int contour_foreground = RGB(255, 255, 202);
  int contour_min_z = RGB(50, 50, 235);
  int contour_max_z = RGB(235, 50, 50);
  int contour_type = 1;  // contour_kind
  int contour_granularity = 20;
  int contour_levels = 30;
  vx::rt::FVec<int, 20> contour_level_colours{
      // contour_custom
      RGB(0, 0, 191),    RGB(0, 0, 251),     RGB(23, 23, 255),  RGB(62, 62, 255),   RGB(31, 131, 184),
      RGB(78, 176, 214), RGB(128, 128, 255), RGB(3, 222, 222),  RGB(103, 254, 213), RGB(10, 245, 169),
      RGB(10, 245, 128), RGB(16, 248, 33),   RGB(135, 222, 18), RGB(199, 247, 53),  RGB(234, 234, 0),
      RGB(255, 255, 0),  RGB(255, 62, 62),   RGB(255, 60, 60),  RGB(255, 0, 0),     RGB(223, 0, 0)};
  // Graph 3D.
  vx::rt::Text<50> plot3d_title{"Plot 3D multi file"};  // graph3d_title
  int plot3d_background = RGB(220, 200, 253);           // graph3d_background
  // Graph 3D surface.
  vx::rt::Text<50> surface_title{"Plot 3D surface multi file"};
  int surface_background = RGB(193, 193, 132);
  int surface_lattice = RGB(198, 255, 198);
  int surface_min_z = RGB(128, 0, 0);
  int surface_max_z = RGB(255, 255, 0);
  int surface_type = 1;  // surface_kind
  // Quick view PRF.
  int quick_view_background = RGB(164, 202, 246);      // qv_background
  int quick_view_foreground = RGB(255, 255, 255);      // qv_foreground
  bool quick_view_drawing = true;                      // qv_show_marks
  int quick_view_working_colour = RGB(192, 192, 192);  // qv_mark_colour
};

// Written by this module (the defaults, the settings file) and through the operations below.
struct Preferences_Access;  // this module's write key, defined in vanex_preferences.cpp
using Preferences_Record = vx::rt::Owned_State<Plot_Preferences, Preferences_Access, ::Vanex_Test_Access>;
inline const Plot_Preferences& Preferences() { return Preferences_Record::View; }

// The preferences lent to their dialog (window/vanex_preferences_dialog), which edits them in place while it runs.
Plot_Preferences& Preferences_For_Dialog();
// The start routine's commands of this system's outside programs, the engine's program name and the suite folder.
struct Outside_Commands {
  std::string_view web_navigator, pdf_reader, cif_viewer, ps_viewer, console_prefix, text_editor, archive_command;
};
void Set_Outside_Commands(const Outside_Commands& commands);
void Set_Engine_Program(std::string_view name);
void Set_Suite_Folder(std::string_view folder);
// The title a buffer file names for the multi-profile plot.
void Set_Multi_Plot_Title(std::string_view title);
// The twelve profile styles, as the play of the profiles swaps them for its run and puts them back.
void Set_Profile_Styles(const vx::rt::FVec<Profile_Style, 12>& styles);
// The quick view's marks shown (the start screen turns them on) and the colour they are drawn in.
void Set_Quick_View_Drawing(bool drawing);
void Set_Quick_View_Working_Colour(int colour);
// The contour plot's level count and band granularity, as the plot corrects them before it draws.
void Set_Contour_Bands(int levels, int granularity);

// The style row of profile n of the store: ((n - 1) mod 12) + 1, so profile 13 is drawn as profile 1.
constexpr int Profile_Style_Row(int n) { return (((n - 1) % 12) + 12) % 12 + 1; }
// A size in thousandths as a character (or marker) width, s / 1000, and height, 2 s / 1000, of the graphics area.
constexpr float Milli_To_Real(int s) { return static_cast<float>(s) / 1000.0f; }
constexpr float Milli_To_Real_Double(int s) { return static_cast<float>(s) / 1000.0f * 2.0f; }

// The choice lists of the preferences, entry k of a list for choice value k; the kit takes them as equal-width
// texts, so each list keeps its width.
// The largest window side a preferences file may ask for, in pixels: the window's picture is kept at its size.
inline constexpr int Max_Window_Side = 8192;
inline constexpr int Line_Style_Width = 10;
inline constexpr const char* Line_Style_Names[5] = {"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
inline constexpr const char* Line_Style_Or_None_Names[6] = {"-None-", "Solid",   "Dotted",
                                                            "Dashed", "DotDash", "DotDotDash"};
inline constexpr int Pitch_Width = 3;
inline constexpr const char* Pitch_Names[5] = {"1", "2", "3", "4", "5"};
inline constexpr int Marker_Width = 8;
inline constexpr const char* Marker_Names[8] = {"-none-",  "circle",  "custom1", "custom2",
                                                "custom3", "custom4", "custom5", "custom6"};
inline constexpr int Marker_Codes[8] = {0, 221, 222, 223, 224, 225, 226, 227};
inline constexpr int Marker_Fill_Codes[8] = {0, 4, 4, 4, 4, 4, 4, 4};
inline constexpr int Font_Width = 15;
inline constexpr const char* Font_Names[4] = {"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
inline constexpr int Font_Codes[4] = {101, 102, 103, 104};
inline constexpr int Text_Style_Width = 9;
inline constexpr const char* Text_Style_Names[9] = {"Normal", "Bold",  "Italic", "Underline", "Opaque",
                                                    "B+I",    "B+I+U", "I+U",    "B+U"};
// Bit 1 bold, 2 italic, 4 underline, 8 opaque.
inline constexpr int Text_Style_Codes[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
inline constexpr int Position_Width = 6;
inline constexpr const char* Position_Names[4] = {"-none-", "Left", "Centre", "Right"};
inline constexpr char Position_Codes[4] = {'N', 'L', 'C', 'R'};
inline constexpr int YLabel_Position_Width = 9;
inline constexpr const char* YLabel_Position_Names[10] = {" -none-",   "Top/Vert",  "Top/Rot-",  "Top/Rot+",
                                                          "Cent/Vert", "Cent/Rot-", "Cent/Rot+", "Bott/Vert",
                                                          "Bott/Rot-", "Bott/Rot+"};
inline constexpr const char* YLabel_Position_Codes[10] = {"--", "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
inline constexpr int Legend_Position_Width = 9;
inline constexpr const char* Legend_Position_Names[4] = {"No leyend", "In left", "In right", "Out right"};
inline constexpr int Contour_Kind_Width = 30;
inline constexpr const char* Contour_Kind_Names[5] = {"Line base - fine", "Line base - gross", "Fill base - granulated",
                                                      "Fill base - smooth", "Fill custom - granulated"};
inline constexpr int Granularity_Width = 5;
inline constexpr const char* Granularity_Names[5] = {"4", "8", "12", "16", "20"};
inline constexpr int Surface_Kind_Width = 40;
inline constexpr const char* Surface_Kind_Names[4] = {"Graduated contouring, smooth shading", "Uniform colour",
                                                      "Graduated colour", "Variable"};

// The values the start-up configuration sets: the window size and start-screen colours, the saving of the outside
// programs' commands, and the suite folder from VARDEX.
void Set_Start_Up_Preferences();
// Every preference to its default, but the start-up configuration's values (the window size among them).
void Set_Default_Preferences();

// The preferences file's lines for the present values, each as the layout writes it.
std::string Preferences_Text();
// The global preferences file: the settings folder, the separator and the preferences-file name; blank when HOME
// is not set.
std::string Preferences_Path();
// Writes the preferences file: mode "global" the settings folder's, "local" the working folder's; err true on failure.
void Write_Preferences(bool& err, vx::rt::TextRef msg, std::string_view mode);
// Reads a preferences file into Preferences; err false only when every tested read succeeded.
void Read_Preferences(std::string_view file_name, bool& err, vx::rt::TextRef msg);

}  // namespace vanex_preferences
