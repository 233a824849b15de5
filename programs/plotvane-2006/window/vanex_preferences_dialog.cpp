/*
 * Builds the paged preferences dialog, fills it, serves its messages and writes the result back to
 * the preferences record. Opening copies part of the record into a shared working copy; colour
 * choosers and many lists change that copy, while titles, marker choices and sizes wait in their
 * fields until Apply gathers both into the record and redraws. The environment choosers and two
 * environment tick boxes write to the record at once. The copy must be filled before the swatches
 * and lists that are drawn from it. Tables of field numbers drive building, filling and applying
 * alike.
 */
#include "window/vanex_preferences_dialog.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_qvprf.hpp"

// Code here that changes the working copy goes through this reference; Preferences_Work_Copy()
// serves the functions that only read it.
struct vanex_preferences::Work_Copy_Access {
  static constexpr Work_Copy& Values = Work_Copy_Record::Values;
};

namespace vanex_preferences {

namespace K = vx::kit;
namespace W = vanex_shared_state;

namespace {

// An environment text: its edit field, chooser button (0: typed only), label, chooser title and the record's field.
struct Environment_Text {
  // A zero button marks a text without a chooser, so code that matches or places buttons tests for
  // zero first.
  int field, button;
  const char* label;
  const char* title;
  // A function rather than a stored reference, so the record is asked for afresh at each use; the
  // lambdas capture nothing and therefore convert to plain pointers.
  vx::rt::TextRef (*target)();
};
// Built on the first call and then shared by the page builder, the page filler, Apply and the
// chooser buttons. An entry added here is filled and applied without further code, and with a
// button it is also placed among the program utilities.
const std::vector<Environment_Text>& environment_texts() {
  static const std::vector<Environment_Text> texts = {
      {Field_Engine_Folder, Button_Engine_Folder, "Path Vardex", "Select Vardex Directory",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().vardex_path); }},
      {Field_Engine_Exe, Button_Engine_Exe, "Vardex exe", "Select Vardex Executable file",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().engine_program); }},
      {Field_Text_Editor, Button_Text_Editor, "Text editor", "Select text editor program",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().text_editor); }},
      {Field_Web_Navigator, Button_Web_Navigator, "Web navigator", "Select web navigator program",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().web_navigator); }},
      {Field_Pdf_Reader, Button_Pdf_Reader, "PDF reader", "Select PDF reader program",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().pdf_reader); }},
      {Field_Cif_Viewer, Button_Cif_Viewer, "CIF viewer", "Select CIF viewer program",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().cif_viewer); }},
      {Field_Ps_Viewer, Button_Ps_Viewer, "PS viewer", "Select PostScript viewer program",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().ps_viewer); }},
      {Field_Compressor, Button_Compressor, "Compression", "Select Compression program",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().archive_command); }},
      {Field_Console_Prefix, 0, "Prefix command for invoking console programs", "",
       [] { return vx::rt::TextRef(Preferences_For_Dialog().console_prefix); }},
  };
  return texts;
}

// The external editor's path and chooser are greyed while the internal editor is ticked. It reads
// the record, so the tick must be stored there before this is called.
void editor_state() {
  const int state = Preferences().internal_text_editor ? K::FieldDisabled : K::FieldEnabled;
  K::WDialogFieldState(Field_Text_Editor, state);
  K::WDialogFieldState(Button_Text_Editor, state);
}

// A chooser's result into its text and edit field at once; a chooser ended without OK changes nothing.
void choose_environment(const Environment_Text& e) {
  vx::rt::Text<180> chosen;
  vx::rt::TextRef target = e.target();
  // The folder chooser starts from the stored path cut to the 180 characters the buffer holds; the
  // other entries open a file chooser, where only the engine's filter is limited to exe files.
  if (e.field == Field_Engine_Folder) {
    chosen = target.view().substr(0, std::min<std::size_t>(target.view().size(), 180));
    K::WSelectDir(0, chosen, e.title);
  } else {
    chosen = target.trimmed();
    const char* filter = e.field == Field_Engine_Exe ? "Input executable Vardex File |*.exe|" : "Programs files|*.exe;*|";
    K::WSelectFile(filter, 0, chosen, e.title);
  }
  // An empty choice counts as a cancelled one, so a stored path cannot be blanked from here;
  // clearing it takes an empty edit field and Apply.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) return;
  std::string value = chosen.trimmed();
  if (e.field == Field_Engine_Exe) {
    // The engine runs as the suite folder, a separator and this name: only a program of that folder can run.
    const std::filesystem::path p(value);
    // The comparison uses the folder in the record, so a folder that was typed but not yet applied
    // does not count.
    const std::filesystem::path folder(Preferences().vardex_path.trimmed());
    std::error_code ec;
    // The two paths are compared as places on the disk, so different spellings of one folder
    // agree. When either cannot be examined, the error goes into ec instead of being thrown, the
    // result is false and the program is refused.
    const bool inside = !folder.empty() && std::filesystem::equivalent(p.parent_path(), folder, ec);
    const std::string name = p.filename().string();
    if (!inside || name.size() > 30) {
      ORVL_GUI_Messages::Show_Error_Message("The engine must be a program of at most 30 characters in the suite folder");
      return;
    }
    // Only the bare name is kept, as the folder is stored separately.
    value = name;
  }
  target = value;
  // The field is filled from the record and not from the chosen value, so it shows what was really
  // stored.
  K::WDialogPutString(e.field, target.trimmed());
}

// Starts with err set, so a failure is reported unless Write_Preferences clears it. The mode is
// "global" or "local", depending on the button pressed.
void save_preferences(std::string_view mode) {
  bool err = true;
  vx::rt::Text<180> name;
  Write_Preferences(err, name, mode);
  if (err) ORVL_GUI_Messages::Show_Error_Message("Trouble saving preferences! Check file!");
}

// Replaces the preferences by those of the file in the current directory. A missing file leaves
// everything as it was; a file that cannot be read ends in the defaults. In both of the other
// outcomes the pages are refilled, which overwrites the working copy and so drops changes that
// were not applied.
void load_local_preferences() {
  vx::rt::Text<512> here;
  K::IOsDirName(here);
  const std::string name = here.trimmed() + vanex_shared_state::State().PathSep +
                           vanex_configuration::State().Preferences_File_Name.trimmed();
  std::error_code ec;
  // The form with an error code keeps an unreachable path from throwing; it is then reported as
  // not found.
  if (!std::filesystem::is_regular_file(name, ec)) {
    K::WMessageBox(K::OkOnly, K::ExclamationIcon, 1, "ERROR: Local preferences file not found",
                   "Loading preferences file");
    return;
  }
  bool err = true;
  vx::rt::Text<180> message;
  Read_Preferences(name, err, message);
  if (err) {
    K::WMessageBox(K::OkOnly, K::ExclamationIcon, 1,
                   "ERROR: Reading local preferences file.\r" + message.trimmed() +
                       "The preferences default will be restore",
                   "Loading preferences file");
    Set_Default_Preferences();
  }
  // Field calls carry only a field number, so the dialog they mean has to be selected first, and
  // again after the plot is redrawn.
  K::WDialogSelect(Dialog_Preferences);
  Fill_Preference_Pages();
  vanex_window_calls::Plot_Current_Mode();
  K::WDialogSelect(Dialog_Preferences);
}

// Copies the first n entries. The pointer carries no length, so the caller must give an n that the
// list really has.
std::vector<std::string> names(const char* const* list, int n) { return {list, list + n}; }

// A text row of page 111: colour button and swatch (0: none), position, font, style and size fields, and where
// its values live. A scale's position list is its number format, shown disabled.
struct Text_Row {
  const char* name;
  int button, swatch, position, font, style, size;
  Text_Style Plot_Preferences::*record;
  int Work_Copy::*colour;
  const char* const* positions;
  int n_positions;
  bool format;
};
// Each entry follows the member order of Text_Row. The legend has a null colour and the scales
// have null position lists, so a loop over the rows must test swatch, button, colour or format
// before it follows those pointers.
const std::vector<Text_Row>& text_rows() {
  static const std::vector<Text_Row> rows = {
      {"Title", 1078, 1077, 1080, 1079, 1081, 1088, &Plot_Preferences::title, &Work_Copy::title_colour,
       Position_Names, 4, false},
      {"Label X", 1084, 1083, 1085, 1086, 1087, 1296, &Plot_Preferences::x_label, &Work_Copy::x_label_colour,
       Position_Names, 4, false},
      {"Label Y", 1090, 1292, 1091, 1092, 1093, 1298, &Plot_Preferences::y_label, &Work_Copy::y_label_colour,
       YLabel_Position_Names, 10, false},
      {"Legend", 0, 0, 1302, 1303, 1295, 1297, &Plot_Preferences::legend, nullptr, Legend_Position_Names, 4, false},
      {"Scale X", 1096, 1095, 1098, 1294, 1099, 1100, &Plot_Preferences::x_scale, &Work_Copy::x_scale_colour,
       nullptr, 0, true},
      {"Scale Y", 1102, 1101, 1103, 1104, 1105, 1304, &Plot_Preferences::y_scale, &Work_Copy::y_scale_colour,
       nullptr, 0, true},
  };
  return rows;
}

int menu_entry(int field) {
  // List entries count from 1, so the first one is the answer if the kit writes nothing.
  int entry = 1;
  K::WDialogGetMenu(field, entry);
  return entry;
}
int spinner(int field, int kept) {
  // Seeded with the stored value, which therefore survives if the kit writes nothing.
  int value = kept;
  K::WDialogGetInteger(field, value);
  return value;
}
bool ticked(int box) {
  int state = 0;
  K::WDialogGetCheckBox(box, state);
  return state != 0;
}

// Describes the whole dialog to the kit: frame, tabs, the fields of each page in reading order,
// and the buttons below. A cursor of cx and cy lays the fields out, so the order of the calls is
// the layout, and moving one shifts those after it. Only places and captions are set here; values
// come later from Fill_Preference_Pages.
void build_dialog(K::Dialog_Spec& d) {
  d.id = Dialog_Preferences;
  d.caption = "Preferences";
  d.default_button = Button_Apply;
  d.width = 460;
  d.height = 292;
  d.add(Tab_Pages, K::Field_Kind::Tab).at(4, 4, 452, 262).pages = {
      {Page_Profiles, "Profiles"}, {Page_Graph2D, "Graph 2D"},     {Page_PRF, "PRF"},
      {Page_Contour, "Contour"},   {Page_Graph3D, "Graph 3D"},     {Page_Surface, "Surface"},
      {Page_QuickView, "Quick View"}, {Page_Environment, "Environment"}};
  // The pages' fields flow in rows across their page; a group title or a full row starts the next one.
  int flow_page = 0, cx = 6, cy = 4, label_id = 4000;
  // Moves the cursor to the left margin of the next row, 15 units down.
  auto br = [&] {
    cx = 6;
    cy += 15;
  };
  // Adds one field at the cursor and moves the cursor past it with a gap of 4. The move uses the
  // width passed in: a width assigned afterwards to the returned field changes that field alone,
  // not where the next one starts.
  auto place = [&](int page, int id, K::Field_Kind kind, const std::string& caption, int w) -> K::Field_Spec& {
    // The first field of another page puts the cursor back at the top left, so all fields of a
    // page have to be added together.
    if (page != flow_page) flow_page = page, cx = 6, cy = 4;
    // Wraps before placing: at cx 400 a list 62 wide would end at 462, past 440, so it starts the
    // next row instead.
    if (cx + w > 440) br();
    K::Field_Spec& f = d.add(id, kind, caption);
    f.page = page;
    f.at(cx, cy, w, kind == K::Field_Kind::Label ? 10 : 12);
    cx += w + 4;
    return f;
  };
  // An estimate of 4 units a character plus 6: "Color" gives 26, and its button 32 with the 6
  // added below.
  auto text_width = [](const std::string& t) { return 4 * static_cast<int>(t.size()) + 6; };
  // Chooses the width by the kind of field. For lists, spinners and edit fields the caption
  // becomes a separate label placed in front, and the returned reference is the field, not that
  // label.
  auto on = [&](int page, int id, K::Field_Kind kind, std::string caption = {}) -> K::Field_Spec& {
    switch (kind) {
      case K::Field_Kind::Group: {
        // Breaks only when something already stands in the row, so a group title that follows a
        // finished row leaves no blank one.
        if (page == flow_page && cx > 6) br();
        K::Field_Spec& f = place(page, id, K::Field_Kind::Label, caption, 300);
        f.font(8, true);
        br();
        return f;
      }
      // A caption of blanks marks a colour swatch, which gets a fixed width of 24.
      case K::Field_Kind::Label: return place(page, id, kind, caption, caption.find_first_not_of(' ') == std::string::npos ? 24 : text_width(caption));
      case K::Field_Kind::PushButton: return place(page, id, kind, caption, text_width(caption) + 6);
      case K::Field_Kind::CheckBox: return place(page, id, kind, caption, text_width(caption) + 12);
      default: break;
    }
    const int w = kind == K::Field_Kind::Text ? 230 : kind == K::Field_Kind::IntSpinner ? 30 : 62;
    // Captions of edit fields are at least 90 wide, so that short ones still leave the edit fields
    // in one column.
    if (!caption.empty()) place(page, label_id++, K::Field_Kind::Label, caption, std::max(text_width(caption), kind == K::Field_Kind::Text ? 90 : 0));
    return place(page, id, kind, {}, w);
  };
  // Page 116.
  on(Page_Profiles, 3081, K::Field_Kind::Label, "Line preferences").width = 160;
  // Set by hand because the label moved the cursor by its text width only: 16 characters give 70,
  // so the next field would start at 80, inside the 160 given to this label.
  cx = 196;
  on(Page_Profiles, 3082, K::Field_Kind::Label, "Marker preferences").width = 150;
  on(Page_Profiles, 3083, K::Field_Kind::Label, "Match");
  br();
  cy -= 2;
  // The cursor is set outright at each column, since the fields are narrower than the steps it
  // makes. Rows are 16 apart here, not 15. The labels take 3090 to 3101, and the row for all
  // profiles goes on with 3102.
  for (int r = 0; r < 12; ++r) {
    const Profile_Row_Fields& f = Profile_Rows[r];
    on(Page_Profiles, 3090 + r, K::Field_Kind::Label, std::to_string(r + 1)).width = 12;
    cx = 22;
    on(Page_Profiles, f.line_swatch, K::Field_Kind::Label, "      ").width = 16;
    cx = 42;
    on(Page_Profiles, f.line_button, K::Field_Kind::PushButton, "Color");
    on(Page_Profiles, f.line_style, K::Field_Kind::Menu).width = 56;
    on(Page_Profiles, f.pitch, K::Field_Kind::Menu).width = 30;
    cx = 196;
    on(Page_Profiles, f.marker_swatch, K::Field_Kind::Label, "      ").width = 16;
    cx = 216;
    on(Page_Profiles, f.marker_button, K::Field_Kind::PushButton, "Color");
    on(Page_Profiles, f.marker, K::Field_Kind::Menu).width = 56;
    on(Page_Profiles, f.size, K::Field_Kind::IntSpinner);
    on(Page_Profiles, f.match, K::Field_Kind::CheckBox, "color");
    cx = 6;
    cy += 16;
  }
  on(Page_Profiles, 3102, K::Field_Kind::Label, "All").width = 12;
  cx = 22;
  on(Page_Profiles, Button_All_Line_Colour, K::Field_Kind::PushButton, "Same color");
  cx = 104;
  on(Page_Profiles, Field_All_Line_Style, K::Field_Kind::Menu).width = 56;
  on(Page_Profiles, Field_All_Pitch, K::Field_Kind::Menu).width = 30;
  cx = 196;
  on(Page_Profiles, Button_All_Marker_Colour, K::Field_Kind::PushButton, "Same color");
  cx = 278;
  on(Page_Profiles, Field_All_Marker, K::Field_Kind::Menu).width = 56;
  // Page 111.
  on(Page_Graph2D, 3061, K::Field_Kind::Group, "Frame Graph 2D");
  on(Page_Graph2D, 3062, K::Field_Kind::Label, "Background");
  on(Page_Graph2D, 1057, K::Field_Kind::Label, "      ");
  on(Page_Graph2D, Button_Frame_Background, K::Field_Kind::PushButton, "Color");
  on(Page_Graph2D, 3063, K::Field_Kind::Label, "Foreground");
  on(Page_Graph2D, 1058, K::Field_Kind::Label, "      ");
  on(Page_Graph2D, Button_Frame_Foreground, K::Field_Kind::PushButton, "Color");
  on(Page_Graph2D, 3064, K::Field_Kind::Group, "Title graph 2D");
  on(Page_Graph2D, Field_Title_Single, K::Field_Kind::Text, "Single").width = 180;
  br();
  on(Page_Graph2D, Field_Title_Multi, K::Field_Kind::Text, "Multi").width = 180;
  on(Page_Graph2D, 3065, K::Field_Kind::Group, "Title and Axes Graph 2D");
  // One row for each entry of text_rows(): name, swatch and button, then position, font, style and
  // size.
  for (const Text_Row& r : text_rows()) {
    // The scales' group title goes in just before the first scale. The format test must come
    // first: "Title" has only five characters, so reading its character at index 6 would run past
    // its end, while "Scale X" has its X there.
    if (r.format && r.name[6] == 'X') on(Page_Graph2D, 3066, K::Field_Kind::Group, "Scales Graph 2D");
    on(Page_Graph2D, 3070 + r.position, K::Field_Kind::Label, r.name).width = 30;
    if (r.button) {
      on(Page_Graph2D, r.swatch, K::Field_Kind::Label, "      ");
      on(Page_Graph2D, r.button, K::Field_Kind::PushButton, "Color");
    } else {
      // The legend has no colour of its own; the gap keeps its lists near the columns of the other
      // rows.
      cx += 56;
    }
    on(Page_Graph2D, r.position, K::Field_Kind::Menu).width = 56;
    on(Page_Graph2D, r.font, K::Field_Kind::Menu);
    on(Page_Graph2D, r.style, K::Field_Kind::Menu).width = 56;
    on(Page_Graph2D, r.size, K::Field_Kind::IntSpinner);
    br();
  }
  // Page 117.
  on(Page_PRF, 3031, K::Field_Kind::Group, "Yobs");
  on(Page_PRF, 3032, K::Field_Kind::Label, "Profile # :");
  on(Page_PRF, Field_PRF_Row, K::Field_Kind::Label, "---");
  on(Page_PRF, 3033, K::Field_Kind::Label, "Filename :");
  on(Page_PRF, Field_PRF_File, K::Field_Kind::Label, "--- No file PRF loaded --").width = 250;
  on(Page_PRF, 3034, K::Field_Kind::Group, " Ycalc / Ydif preferences .");
  struct Curve_Fields {
    const char* name;
    int button, swatch, line, pitch, marker, size;
  };
  // Both curves carry the same set of fields, so one loop lays out the two rows; here the swatch
  // also bears the curve's name.
  for (const Curve_Fields& c : {Curve_Fields{"Ycalc", Button_Ycalc_Colour, Field_Ycalc_Swatch, Field_Ycalc_Line,
                                             Field_Ycalc_Pitch, Field_Ycalc_Marker, Field_Ycalc_Size},
                                Curve_Fields{"Ydif", Button_Ydif_Colour, Field_Ydif_Swatch, Field_Ydif_Line,
                                             Field_Ydif_Pitch, Field_Ydif_Marker, Field_Ydif_Size}}) {
    on(Page_PRF, c.swatch, K::Field_Kind::Label, c.name);
    on(Page_PRF, c.button, K::Field_Kind::PushButton, "Color");
    on(Page_PRF, c.line, K::Field_Kind::Menu, "Line style");
    on(Page_PRF, c.pitch, K::Field_Kind::Menu, "Pitch");
    on(Page_PRF, c.marker, K::Field_Kind::Menu, "Marker style");
    on(Page_PRF, c.size, K::Field_Kind::IntSpinner, "Marker size");
    br();
  }
  on(Page_PRF, 3035, K::Field_Kind::Group, " Reflexions preferences .");
  on(Page_PRF, Field_Refl_Swatch, K::Field_Kind::Label, "Reflexions");
  on(Page_PRF, Button_Refl_Colour, K::Field_Kind::PushButton, "Color");
  on(Page_PRF, Field_Refl_Pitch, K::Field_Kind::Menu, "Pitch");
  on(Page_PRF, Box_Refl_Live, K::Field_Kind::CheckBox, "Enable Live mode  Reflexions");
  br();
  on(Page_PRF, 3036, K::Field_Kind::Group, "Exclude regions preferences");
  on(Page_PRF, Box_Excl_Show, K::Field_Kind::CheckBox, "Show exclude regions");
  on(Page_PRF, Field_Excl_Swatch, K::Field_Kind::Label, "      ");
  on(Page_PRF, Button_Excl_Colour, K::Field_Kind::PushButton, "Color");
  on(Page_PRF, Box_Excl_Match, K::Field_Kind::CheckBox, "Match color with foreground");
  on(Page_PRF, Box_Excl_Ignore_Sides, K::Field_Kind::CheckBox, "Ignore exclude region at sides");
  on(Page_PRF, 3037, K::Field_Kind::Group, "Axe Y");
  on(Page_PRF, Box_Hide_Negative, K::Field_Kind::CheckBox, "Hide negative values");
  // Page 112.
  on(Page_Graph3D, 3001, K::Field_Kind::Group, "Plot 3D");
  on(Page_Graph3D, 3002, K::Field_Kind::Label, "Background");
  on(Page_Graph3D, Field_Graph3D_Swatch, K::Field_Kind::Label, "      ");
  on(Page_Graph3D, Button_Graph3D_Background, K::Field_Kind::PushButton, "Change");
  br();
  on(Page_Graph3D, Field_Graph3D_Type, K::Field_Kind::Menu, "Type");
  on(Page_Graph3D, 3003, K::Field_Kind::Group, "Title for graph multi file 3D");
  on(Page_Graph3D, Field_Graph3D_Title, K::Field_Kind::Text);
  // Page 125.
  on(Page_Contour, 3051, K::Field_Kind::Group, "Plot 2D contour");
  on(Page_Contour, Field_Contour_Type, K::Field_Kind::Menu, "Type graph").width = 130;
  br();
  const char* contour_colours[4] = {"Background", "Foreground", "Minimun Z", "Maximum Z"};
  // The swatches and buttons are numbered consecutively, and k also indexes contour_colour(). The
  // captions must therefore stay in the order background, foreground, minimum, maximum.
  for (int k = 0; k < 4; ++k) {
    on(Page_Contour, 3052 + k, K::Field_Kind::Label, contour_colours[k]);
    on(Page_Contour, Field_Contour_Swatch_1 + k, K::Field_Kind::Label, "      ");
    on(Page_Contour, Button_Contour_Colour_1 + k, K::Field_Kind::PushButton, "Change");
    if (k % 2 == 1) br();
  }
  on(Page_Contour, Field_Contour_Levels, K::Field_Kind::IntSpinner, "# Levels");
  on(Page_Contour, 3056, K::Field_Kind::Group, "Title for graph multi file 2D contour");
  on(Page_Contour, Field_Contour_Title, K::Field_Kind::Text);
  on(Page_Contour, 3057, K::Field_Kind::Group, "Type graph Fill Custom setting");
  on(Page_Contour, Field_Granularity, K::Field_Kind::Menu, "Granularity");
  br();
  // Twenty levels, five to a row. The level's number is the caption of its swatch, and k counts
  // from 1 as contour_custom does, hence the k - 1 in the field numbers.
  for (int k = 1; k <= 20; ++k) {
    on(Page_Contour, Field_Custom_Swatch_1 + k - 1, K::Field_Kind::Label, std::to_string(k));
    on(Page_Contour, Button_Custom_Colour_1 + k - 1, K::Field_Kind::PushButton, "C");
    if (k % 5 == 0) br();
  }
  on(Page_Contour, Button_Palette_A, K::Field_Kind::PushButton, "Palette A");
  // Page 114.
  on(Page_Surface, 3041, K::Field_Kind::Group, "Plot 3D Surface");
  on(Page_Surface, Field_Surface_Type, K::Field_Kind::Menu, "Type graph").width = 170;
  br();
  const char* surface_colours[4] = {"Background", "Lattice", "Minimun Z", "Maximum Z"};
  // As on the contour page, these captions must keep the order of surface_colour().
  for (int k = 0; k < 4; ++k) {
    on(Page_Surface, 3042 + k, K::Field_Kind::Label, surface_colours[k]);
    on(Page_Surface, Field_Surface_Swatch_1 + k, K::Field_Kind::Label, "      ");
    on(Page_Surface, Button_Surface_Colour_1 + k, K::Field_Kind::PushButton, "Change");
    if (k % 2 == 1) br();
  }
  on(Page_Surface, 3046, K::Field_Kind::Group, "Title for graph multi file 3D surface");
  on(Page_Surface, Field_Surface_Title, K::Field_Kind::Text);
  // Page 113.
  on(Page_QuickView, 3011, K::Field_Kind::Group, "Windowd QuickView PRF");
  on(Page_QuickView, 3012, K::Field_Kind::Label, "Background");
  on(Page_QuickView, Field_QV_Background_Swatch, K::Field_Kind::Label, "      ");
  on(Page_QuickView, Button_QV_Background, K::Field_Kind::PushButton, "Change");
  br();
  on(Page_QuickView, 3013, K::Field_Kind::Label, "Foreground");
  on(Page_QuickView, Field_QV_Foreground_Swatch, K::Field_Kind::Label, "      ");
  on(Page_QuickView, Button_QV_Foreground, K::Field_Kind::PushButton, "Change");
  // Page 118.
  on(Page_Environment, 3021, K::Field_Kind::Group, " Vardex Viduv context");
  on(Page_Environment, Field_Engine_Folder, K::Field_Kind::Text, "Path Vardex");
  on(Page_Environment, Button_Engine_Folder, K::Field_Kind::PushButton, "Search...");
  br();
  on(Page_Environment, Field_Engine_Exe, K::Field_Kind::Text, "Vardex exe");
  on(Page_Environment, Button_Engine_Exe, K::Field_Kind::PushButton, "Select...");
  br();
  on(Page_Environment, Box_Save_Context, K::Field_Kind::CheckBox, "Always save context");
  on(Page_Environment, 3022, K::Field_Kind::Group, " Program utilities");
  for (const Environment_Text& e : environment_texts()) {
    // The engine's folder and program already stand in the group above, and the console prefix,
    // the entry without a button, follows after the loop.
    if (e.button == 0 || e.field == Field_Engine_Folder || e.field == Field_Engine_Exe) continue;
    on(Page_Environment, e.field, K::Field_Kind::Text, e.label);
    on(Page_Environment, e.button, K::Field_Kind::PushButton, "Select...");
    br();
    if (e.field == Field_Text_Editor) {
      on(Page_Environment, Box_Internal_Editor, K::Field_Kind::CheckBox, "Use internal text editor");
      br();
    }
  }
  on(Page_Environment, Field_Console_Prefix, K::Field_Kind::Text, "Prefix command for invoking console programs").width = 120;
  // The dialog's own buttons, under the tabs.
  d.add(Button_Apply, K::Field_Kind::PushButton, "Apply").at(6, 272, 50, 14);
  d.add(Button_Exit, K::Field_Kind::PushButton, "Exit").at(60, 272, 50, 14);
  d.add(Button_Save_Global, K::Field_Kind::PushButton, "Save global preferences").at(160, 272, 100, 14);
  d.add(Button_Save_Local, K::Field_Kind::PushButton, "Save local pref.").at(264, 272, 90, 14);
  d.add(Button_Load_Local, K::Field_Kind::PushButton, "Load local pref.").at(358, 272, 90, 14);
}

// The kit's colour chooser on one working colour; the colour changes only when the chooser ends with OK.
bool choose_colour(int& colour) {
  int chosen = colour;
  K::WSelectColour(chosen);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return false;
  // Keeps the low 24 bits, the three colour bytes.
  colour = chosen & 0xFFFFFF;
  return true;
}

// Takes over the values that the dialog changes before Apply. Titles, text fonts and sizes, the
// curves' markers and the contour levels are left out, because their fields hold them until Apply
// reads them. A member added here needs its counterpart in the apply functions, or its change is
// lost.
void copy_to_work() {
  const Plot_Preferences& p = Preferences();
  Work_Copy& w = Work_Copy_Access::Values;
  w.profile_styles = p.profile_styles;
  w.ycalc_colour = p.calculated.colour;
  w.ydiff_colour = p.difference.colour;
  w.refl_colour = p.reflection_colour;
  w.excl_colour = p.excluded_colour;
  w.ycalc_line_style = p.calculated.line_style;
  w.ydiff_line_style = p.difference.line_style;
  w.ycalc_pitch = p.calculated.pitch;
  w.ydiff_pitch = p.difference.pitch;
  w.refl_pitch = p.reflection_pitch;
  w.refl_live = p.live_reflexions;
  w.frame_background = p.frame_background;
  w.frame_foreground = p.frame_foreground;
  w.title_colour = p.title.colour;
  w.x_label_colour = p.x_label.colour;
  w.y_label_colour = p.y_label.colour;
  w.x_scale_colour = p.x_scale.colour;
  w.y_scale_colour = p.y_scale.colour;
  w.graph3d_background = p.plot3d_background;
  w.surface_background = p.surface_background;
  w.surface_lattice = p.surface_lattice;
  w.surface_min_colour = p.surface_min_z;
  w.surface_max_colour = p.surface_max_z;
  w.surface_kind = p.surface_type;
  w.qv_background = p.quick_view_background;
  w.qv_foreground = p.quick_view_foreground;
  w.contour_background = p.contour_background;
  w.contour_foreground = p.contour_foreground;
  w.contour_min_colour = p.contour_min_z;
  w.contour_max_colour = p.contour_max_z;
  w.contour_kind = p.contour_type;
  w.contour_granularity = p.contour_granularity;
  w.contour_custom = p.contour_level_colours;
}

// Opens the dialog on the page that suits the current plot. A mode not named here leaves the kit's
// own choice of page.
void choose_page() {
  const std::string mode = W::State().Plot_Mode.trimmed();
  // For the three-dimensional and contour plots, the pages for profiles and for PRF files are
  // switched off.
  auto three_d = [](int page) {
    K::WDialogSetTab(Tab_Pages, page);
    K::WDialogTabState(Tab_Pages, Page_Profiles, 0);
    K::WDialogTabState(Tab_Pages, Page_PRF, 0);
  };
  if (mode == "none") {
    K::WDialogSetTab(Tab_Pages, Page_Environment);
  } else if (mode == "single" || mode == "multi") {
    // With a PRF profile loaded its own page is the more useful start; otherwise the general page
    // of the 2D graph is.
    K::WDialogSetTab(Tab_Pages, vanex_profile_store::Store().ProfilePRFpresent ? Page_PRF : Page_Graph2D);
  } else if (mode == "graph2dcontour" || mode == "graph_2dcontour") {
    three_d(Page_Contour);
  } else if (mode == "graph3d") {
    three_d(Page_Graph3D);
  } else if (mode == "graph3dsurf") {
    three_d(Page_Surface);
  }
  // Comes last so that an open quick view wins over the page chosen by the plot mode.
  if (W::State().QuickView_Open) K::WDialogSetTab(Tab_Pages, Page_QuickView);
}

// Gathers the pages into the record, then redraws. All values must be stored before the first
// drawing call, as the plots are to show the new preferences. Fields are read from the selected
// dialog, which the message loop has selected before it calls this.
void apply() {
  Plot_Preferences& p = Preferences_For_Dialog();
  const Work_Copy& w = Preferences_Work_Copy();
  Apply_Profile_Page();
  Apply_Graph2D_Page();
  Apply_PRF_Page();
  p.quick_view_background = w.qv_background;
  p.quick_view_foreground = w.qv_foreground;
  vx::rt::Text<50> title;
  K::WDialogGetString(Field_Graph3D_Title, title);
  p.plot3d_title = title.view();
  p.plot3d_background = w.graph3d_background;
  vx::rt::Text<120> contour_title;
  K::WDialogGetString(Field_Contour_Title, contour_title);
  p.contour_title = contour_title.view();
  p.contour_background = w.contour_background;
  p.contour_foreground = w.contour_foreground;
  p.contour_min_z = w.contour_min_colour;
  p.contour_max_z = w.contour_max_colour;
  p.contour_type = w.contour_kind;
  p.contour_granularity = w.contour_granularity;
  p.contour_level_colours = w.contour_custom;
  // The levels have no place in the working copy, so they are read from the spinner itself.
  p.contour_levels = spinner(Field_Contour_Levels, p.contour_levels);
  vx::rt::Text<50> surface_title;
  K::WDialogGetString(Field_Surface_Title, surface_title);
  p.surface_title = surface_title.view();
  p.surface_background = w.surface_background;
  p.surface_lattice = w.surface_lattice;
  p.surface_min_z = w.surface_min_colour;
  p.surface_max_z = w.surface_max_colour;
  p.surface_type = w.surface_kind;
  // Takes the texts as they stand in the fields, typed or chosen, with outer blanks removed; an
  // emptied field empties its entry.
  for (const Environment_Text& e : environment_texts()) {
    vx::rt::Text<512> typed;
    K::WDialogGetString(e.field, typed);
    e.target() = typed.trimmed();
  }
  if (W::State().QuickView_Open) {
    namespace Q = vanex_win_qvprf;
    // With no points to show, the quick view gets its prompt drawn in the new colours instead of a
    // plot.
    if (Q::State().QV_Count > 0) {
      Q::Plot_Quick_View(Q::State().QV_Pattern, Q::State().QV_Profile_Info, Q::State().QV_Drawn(1),
                         Q::State().QV_Drawn(2), Q::State().QV_Drawn(3), Q::State().QV_Drawn(4));
    } else {
      Q::Draw_Quick_View_Prompt();
    }
  }
  if (W::State().Plot_Mode.trimmed() != "graph_2dcontour") {
    // The limits are reset before the plot is drawn, so that the drawing uses them.
    vanex_graphics::Reset_X_Limits(vanex_profile_store::Loaded());
    vanex_window_calls::Plot_Current_Mode();
  }
  // Drawing may leave something else selected, and the field calls that come next carry no dialog
  // number.
  K::WDialogSelect(Dialog_Preferences);
}

// Repaints every swatch from the working copy and touches no other field, so after an expose the
// entries not yet applied are kept.
void set_all_swatches() {
  Set_Profile_Swatches();
  Set_Graph2D_Swatches();
  Set_PRF_Swatches();
  Set_Contour_Swatches();
  Set_Surface_Swatches();
  Set_Graph3D_Swatch();
  Set_QuickView_Swatches();
}

}  // namespace

void Register_Preferences_Dialog() { K::WDialogRegister(Dialog_Preferences, build_dialog); }

void Set_Graph3D_Swatch() { K::WDialogColour(Field_Graph3D_Swatch, Preferences_Work_Copy().graph3d_background); }

// Gives the k-th contour colour, k from 0 to 3, for reading or changing. The order matches the
// captions and the consecutive field numbers; k is not checked here, so callers keep it in range.
int* contour_colour(int k) {
  Work_Copy& w = Work_Copy_Access::Values;
  int* colours[4] = {&w.contour_background, &w.contour_foreground, &w.contour_min_colour, &w.contour_max_colour};
  return colours[k];
}

// The "C" buttons of the levels past the first four, by groups of four, as far as the granularity reaches.
void custom_button_states(int g) {
  for (int k = 5; k <= 20; ++k) {
    // The last level of the groups before k's own: levels 5 to 8 give 4, levels 9 to 12 give 8.
    // With a granularity of 8, level 8 is enabled (8 > 4) and level 9 is not (8 > 8 fails).
    const int group_start = 4 * ((k - 1) / 4);
    K::WDialogFieldState(Button_Custom_Colour_1 + k - 1, g > group_start ? K::FieldEnabled : K::FieldDisabled);
  }
}

void Set_Contour_Swatches() {
  const Work_Copy& w = Preferences_Work_Copy();
  for (int k = 0; k < 4; ++k) K::WDialogColour(Field_Contour_Swatch_1 + k, *contour_colour(k));
  for (int k = 1; k <= 20; ++k) {
    // The same rule by groups of four as for the buttons, so the two must change together. Levels
    // out of reach are painted grey, but their colours stay in the working copy and return when
    // the granularity grows.
    const bool shown = k <= 4 || w.contour_granularity > 4 * ((k - 1) / 4);
    K::WDialogColour(Field_Custom_Swatch_1 + k - 1, shown ? w.contour_custom(k) : RGB(192, 192, 192));
  }
}

// Replaces the first g custom colours of the working copy. Levels above g keep theirs, and the
// caller repaints the swatches.
void Contour_Palette_A(int g) {
  static constexpr int p4[4] = {RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0)};
  static constexpr int p8[8] = {RGB(255, 255, 192), RGB(255, 255, 0), RGB(192, 255, 0), RGB(0, 255, 0),
                                RGB(0, 128, 128),   RGB(0, 0, 255),   RGB(128, 0, 128), RGB(255, 0, 0)};
  static constexpr int p12[12] = {RGB(255, 255, 255), RGB(255, 255, 162), RGB(255, 255, 0), RGB(212, 255, 0),
                                  RGB(150, 255, 0),   RGB(0, 255, 0),     RGB(0, 192, 64),  RGB(0, 128, 128),
                                  RGB(0, 0, 255),     RGB(64, 0, 192),    RGB(128, 0, 128), RGB(255, 0, 0)};
  static constexpr int p20[20] = {RGB(255, 255, 255), RGB(255, 255, 162), RGB(255, 255, 0), RGB(212, 255, 0),
                                  RGB(150, 255, 0),   RGB(0, 255, 0),     RGB(0, 192, 64),  RGB(0, 128, 128),
                                  RGB(200, 193, 255), RGB(0, 169, 255),   RGB(0, 0, 255),   RGB(100, 0, 115),
                                  RGB(170, 0, 153),   RGB(255, 0, 137),   RGB(100, 0, 115), RGB(255, 0, 0),
                                  RGB(170, 0, 153),   RGB(255, 0, 137),   RGB(100, 0, 115), RGB(255, 0, 0)};
  // A granularity of 16 takes the first 16 colours of the longest palette. Any value other than
  // these five changes nothing, which also keeps the loop below from reading past a palette.
  const int* palette = g == 4 ? p4 : g == 8 ? p8 : g == 12 ? p12 : (g == 16 || g == 20) ? p20 : nullptr;
  if (!palette) return;
  for (int k = 1; k <= g; ++k) Work_Copy_Access::Values.contour_custom(k) = palette[k - 1];
}

// Brings levels and granularity into range while filling, so the lists never get an entry they
// lack. It changes the working copy, so it must run after copy_to_work.
void Fill_Contour_Page() {
  Work_Copy& w = Work_Copy_Access::Values;
  K::WDialogPutString(Field_Contour_Title, Preferences().contour_title.trimmed());
  K::WDialogPutMenu(Field_Contour_Type, names(Contour_Kind_Names, 5), 5, w.contour_kind);
  // The corrected number goes straight into the record, without waiting for Apply.
  Preferences_For_Dialog().contour_levels = std::clamp(Preferences().contour_levels, 3, 50);
  K::WDialogPutInteger(Field_Contour_Levels, Preferences().contour_levels);
  // Rounds down to a multiple of four after limiting: 10 becomes 10 / 4 * 4 = 8 and 30 becomes 20.
  // Divided by 4 this gives the list entry, 1 to 5, and the entry sent back is multiplied by 4
  // again.
  w.contour_granularity = std::clamp(w.contour_granularity, 4, 20) / 4 * 4;
  K::WDialogPutMenu(Field_Granularity, names(Granularity_Names, 5), 5, w.contour_granularity / 4);
  custom_button_states(w.contour_granularity);
  Set_Contour_Swatches();
}

// The counterpart of contour_colour() for the surface page, again with k from 0 to 3 and in the
// order of the captions.
int* surface_colour(int k) {
  Work_Copy& w = Work_Copy_Access::Values;
  int* colours[4] = {&w.surface_background, &w.surface_lattice, &w.surface_min_colour, &w.surface_max_colour};
  return colours[k];
}

void Set_Surface_Swatches() {
  for (int k = 0; k < 4; ++k) K::WDialogColour(Field_Surface_Swatch_1 + k, *surface_colour(k));
}

void Fill_Surface_Kind() {
  K::WDialogPutString(Field_Surface_Title, Preferences().surface_title.trimmed());
  K::WDialogPutMenu(Field_Surface_Type, names(Surface_Kind_Names, 4), 4, Preferences_Work_Copy().surface_kind);
}

void Set_QuickView_Swatches() {
  K::WDialogColour(Field_QV_Background_Swatch, Preferences_Work_Copy().qv_background);
  K::WDialogColour(Field_QV_Foreground_Swatch, Preferences_Work_Copy().qv_foreground);
}

void Fill_Graph3D_Title() {
  K::WDialogPutString(Field_Graph3D_Title, Preferences().plot3d_title.trimmed());
  // The 3-D plot has one type: its list is shown, never filled.
  K::WDialogFieldState(Field_Graph3D_Type, K::FieldDisabled);
}

// Shows the record itself, because this page has no share in the working copy.
void Fill_Environment_Page() {
  for (const Environment_Text& e : environment_texts()) K::WDialogPutString(e.field, e.target().trimmed());
  K::WDialogPutCheckBox(Box_Save_Context, Preferences().always_save_context ? 1 : 0);
  K::WDialogPutCheckBox(Box_Internal_Editor, Preferences().internal_text_editor ? 1 : 0);
  editor_state();
}

// Profile_Rows counts from 0 and profile_styles from 1, hence the r - 1 here and in the other row
// loops.
void Set_Profile_Swatches() {
  for (int r = 1; r <= 12; ++r) {
    const Profile_Style& st = Preferences_Work_Copy().profile_styles(r);
    K::WDialogColour(Profile_Rows[r - 1].line_swatch, st.line_colour);
    K::WDialogColour(Profile_Rows[r - 1].marker_swatch, st.marker_colour);
  }
}

namespace {
// An All list: its dash entry, which it always shows, then the rows' entries.
std::vector<std::string> dashed(const char* dash, const char* const* list, int n) {
  std::vector<std::string> v{dash};
  v.insert(v.end(), list, list + n);
  return v;
}
// Shows one row's line style, pitch and marker from the working copy. The two counts say how many
// names the lists offer; the caller must make them large enough for the values the row can hold.
void put_row_lists(int r, int line_entries, int marker_entries) {
  const Profile_Style& st = Preferences_Work_Copy().profile_styles(r);
  const Profile_Row_Fields& f = Profile_Rows[r - 1];
  // Styles start at -1 for no line, while entries start at 1, so style -1 is entry 1 and style 0
  // is entry 2. Preference_Field_Changed takes the 2 off again.
  K::WDialogPutMenu(f.line_style, names(Line_Style_Or_None_Names, 6), line_entries, st.line_style + 2);
  K::WDialogPutMenu(f.pitch, names(Pitch_Names, 5), 5, st.line_pitch);
  // Without a line there is no pitch to choose.
  K::WDialogFieldState(f.pitch, st.line_style == -1 ? K::FieldDisabled : K::FieldEnabled);
  K::WDialogPutMenu(f.marker, names(Marker_Names, 8), marker_entries, st.marker_type);
}
// Puts the three lists back on their dashes, so that the same choice can be made again and no
// row's value seems to be shown.
void put_all_lists() {
  K::WDialogPutMenu(Field_All_Line_Style, dashed("------", Line_Style_Or_None_Names, 6), 7, 1);
  K::WDialogPutMenu(Field_All_Pitch, dashed("---", Pitch_Names, 5), 6, 1);
  K::WDialogPutMenu(Field_All_Marker, dashed("--------", Marker_Names, 8), 9, 1);
}
}  // namespace

// Fills the twelve rows and, on the way, gives each marker that matches its line the line's colour
// in the working copy. The swatches must therefore be painted after this.
void Fill_Profile_Rows() {
  for (int r = 1; r <= 12; ++r) {
    Profile_Style& st = Work_Copy_Access::Values.profile_styles(r);
    const Profile_Row_Fields& f = Profile_Rows[r - 1];
    // The seventh row offers all eight markers and the others six.
    put_row_lists(r, 5, r == 7 ? 8 : 6);
    K::WDialogPutCheckBox(f.match, st.marker_matches_line ? 1 : 0);
    K::WDialogFieldState(f.marker_button, st.marker_matches_line ? K::FieldDisabled : K::FieldEnabled);
    if (st.marker_matches_line) st.marker_colour = st.line_colour;
    K::WDialogPutInteger(f.size, st.marker_size);
  }
  put_all_lists();
}

// Markers and sizes come from their fields, because changing them raises no update of the working
// copy. Everything else in a row is kept current there by the field and button handlers.
void Apply_Profile_Page() {
  for (int r = 1; r <= 12; ++r) {
    const Profile_Style& w = Preferences_Work_Copy().profile_styles(r);
    Profile_Style& p = Preferences_For_Dialog().profile_styles(r);
    p.marker_type = menu_entry(Profile_Rows[r - 1].marker);
    p.marker_size = spinner(Profile_Rows[r - 1].size, p.marker_size);
    p.line_colour = w.line_colour;
    p.line_style = w.line_style;
    p.line_pitch = w.line_pitch;
    p.marker_colour = w.marker_colour;
    p.marker_matches_line = w.marker_matches_line;
  }
}

void Set_Graph2D_Swatches() {
  const Work_Copy& w = Preferences_Work_Copy();
  // These two numbers are the frame swatches that build_dialog creates; they must agree with it.
  K::WDialogColour(1057, w.frame_background);
  K::WDialogColour(1058, w.frame_foreground);
  for (const Text_Row& r : text_rows())
    if (r.swatch) K::WDialogColour(r.swatch, w.*r.colour);
}

// Titles, positions, fonts, styles and sizes come from the record; only the colours come from the
// working copy.
void Fill_Graph2D_Page() {
  const Plot_Preferences& p = Preferences();
  K::WDialogPutString(Field_Title_Single, p.single_plot_title.trimmed());
  K::WDialogPutString(Field_Title_Multi, p.multi_plot_title.trimmed());
  const auto fonts = names(Font_Names, 4);
  const auto styles = names(Text_Style_Names, 9);
  for (const Text_Row& r : text_rows()) {
    const Text_Style& t = p.*r.record;
    // A scale has no position list to fill, so its field is only greyed; Apply_Graph2D_Page then
    // leaves its stored position alone.
    if (r.format) {
      K::WDialogFieldState(r.position, K::FieldDisabled);
    } else {
      K::WDialogPutMenu(r.position, names(r.positions, r.n_positions), r.n_positions, t.position);
    }
    K::WDialogPutMenu(r.font, fonts, 4, t.font);
    K::WDialogPutMenu(r.style, styles, 9, t.style);
    K::WDialogPutInteger(r.size, t.size);
  }
  Set_Graph2D_Swatches();
}

// Stores the general page of the 2D graph: texts and lists from their fields, colours from the
// working copy.
void Apply_Graph2D_Page() {
  Plot_Preferences& p = Preferences_For_Dialog();
  const Work_Copy& w = Preferences_Work_Copy();
  vx::rt::Text<50> title;
  K::WDialogGetString(Field_Title_Multi, title);
  p.multi_plot_title = title.view();
  K::WDialogGetString(Field_Title_Single, title);
  p.single_plot_title = title.view();
  for (const Text_Row& r : text_rows()) {
    Text_Style& t = p.*r.record;
    if (!r.format) t.position = menu_entry(r.position);
    t.font = menu_entry(r.font);
    t.style = menu_entry(r.style);
    t.size = spinner(r.size, t.size);
    // The legend's colour pointer is null, so its stored colour stays as it is.
    if (r.colour) t.colour = w.*r.colour;
  }
  p.frame_background = w.frame_background;
  p.frame_foreground = w.frame_foreground;
}

void Set_PRF_Swatches() {
  const Work_Copy& w = Preferences_Work_Copy();
  K::WDialogColour(Field_Ycalc_Swatch, w.ycalc_colour);
  K::WDialogColour(Field_Ydif_Swatch, w.ydiff_colour);
  K::WDialogColour(Field_Refl_Swatch, w.refl_colour);
  K::WDialogColour(Field_Excl_Swatch, w.excl_colour);
}

// Shows the active PRF profile, if one is loaded, and then the curve, reflection and
// excluded-region settings. Lines, pitches and the live tick come from the working copy; markers,
// sizes and the other boxes come from the record.
void PutFieldSubD_Pref_PRF() {
  namespace P = vanex_profile_store;
  const Work_Copy& w = Preferences_Work_Copy();
  const Plot_Preferences& p = Preferences();
  if (P::Store().ProfilePRFpresent) {
    const int n = P::Store().ProfilePRFactive;
    // The active profile's number is checked against zero and the number of profiles before it is
    // used as an index into the profile data.
    if (n == 0) vx::rt::stop("Fault: /vanex_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (n > P::Store().nperfiles)
      vx::rt::stop("Fault: /vanex_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    K::WDialogPutString(Field_PRF_File, P::Info(n).file_name.trimmed());
    char row[16];
    std::snprintf(row, sizeof row, "%5d", Profile_Style_Row(n));
    K::WDialogPutString(Field_PRF_Row, row);
    // A profile of one curve has no calculated or difference line to draw.
    const int state = P::Info(n).kind.trimmed() == "MONO" ? K::FieldDisabled : K::FieldEnabled;
    for (int f : {Field_Ycalc_Line, Field_Ycalc_Pitch, Field_Ydif_Line, Field_Ydif_Pitch}) K::WDialogFieldState(f, state);
  } else {
    K::WDialogPutString(Field_PRF_File, "--- No file PRF loaded --");
    K::WDialogPutString(Field_PRF_Row, "---");
  }
  const auto lines = names(Line_Style_Names, 5);
  const auto pitches = names(Pitch_Names, 5);
  const auto markers = names(Marker_Names, 8);
  // Line styles count from 0 here and entries from 1, so style 0 is entry 1. Unlike the profile
  // rows these lists have no entry for no line, hence 1 and not 2.
  K::WDialogPutMenu(Field_Ycalc_Line, lines, 4, w.ycalc_line_style + 1);
  K::WDialogPutMenu(Field_Ycalc_Pitch, pitches, 5, w.ycalc_pitch);
  K::WDialogPutMenu(Field_Ycalc_Marker, markers, 8, p.calculated.marker_style);
  K::WDialogPutInteger(Field_Ycalc_Size, p.calculated.marker_size);
  K::WDialogPutMenu(Field_Ydif_Line, lines, 4, w.ydiff_line_style + 1);
  K::WDialogPutMenu(Field_Ydif_Pitch, pitches, 5, w.ydiff_pitch);
  K::WDialogPutMenu(Field_Ydif_Marker, markers, 8, p.difference.marker_style);
  K::WDialogPutInteger(Field_Ydif_Size, p.difference.marker_size);
  K::WDialogPutMenu(Field_Refl_Pitch, pitches, 5, w.refl_pitch);
  K::WDialogPutCheckBox(Box_Refl_Live, w.refl_live ? 1 : 0);
  K::WDialogPutCheckBox(Box_Excl_Show, p.show_excluded ? 1 : 0);
  K::WDialogPutCheckBox(Box_Excl_Match, p.match_foreground ? 1 : 0);
  // While the colour follows the foreground it cannot be chosen separately.
  K::WDialogFieldState(Button_Excl_Colour, p.match_foreground ? K::FieldDisabled : K::FieldEnabled);
  K::WDialogPutCheckBox(Box_Excl_Ignore_Sides, p.ignore_excluded_at_sides ? 1 : 0);
  K::WDialogPutCheckBox(Box_Hide_Negative, p.hide_negative ? 1 : 0);
}

// Markers, sizes and four of the tick boxes are read from their fields; colours, lines, pitches
// and the live setting come from the working copy, which the handlers keep current.
void Apply_PRF_Page() {
  Plot_Preferences& p = Preferences_For_Dialog();
  const Work_Copy& w = Preferences_Work_Copy();
  p.calculated.marker_style = menu_entry(Field_Ycalc_Marker);
  p.difference.marker_style = menu_entry(Field_Ydif_Marker);
  p.calculated.marker_size = spinner(Field_Ycalc_Size, p.calculated.marker_size);
  p.difference.marker_size = spinner(Field_Ydif_Size, p.difference.marker_size);
  p.calculated.colour = w.ycalc_colour;
  p.difference.colour = w.ydiff_colour;
  p.reflection_colour = w.refl_colour;
  p.calculated.line_style = w.ycalc_line_style;
  p.difference.line_style = w.ydiff_line_style;
  p.calculated.pitch = w.ycalc_pitch;
  p.difference.pitch = w.ydiff_pitch;
  p.reflection_pitch = w.refl_pitch;
  p.live_reflexions = w.refl_live;
  p.show_excluded = ticked(Box_Excl_Show);
  p.excluded_colour = w.excl_colour;
  p.match_foreground = ticked(Box_Excl_Match);
  p.ignore_excluded_at_sides = ticked(Box_Excl_Ignore_Sides);
  p.hide_negative = ticked(Box_Hide_Negative);
}

// Loads the working copy from the record and shows it on all pages, discarding what was changed
// there and not applied. The copying must come first, and the profile rows before their swatches,
// because filling the rows can change marker colours.
void Fill_Preference_Pages() {
  copy_to_work();
  Fill_Environment_Page();
  Fill_Profile_Rows();
  Set_Profile_Swatches();
  PutFieldSubD_Pref_PRF();
  Set_PRF_Swatches();
  Fill_Graph2D_Page();
  Fill_Contour_Page();
  Fill_Graph3D_Title();
  Set_Graph3D_Swatch();
  Fill_Surface_Kind();
  Set_Surface_Swatches();
  Set_QuickView_Swatches();
}

// Carries a changed field into the working copy, along with the fields that depend on it. Fields
// without a branch here, such as titles and sizes, need none: Apply reads them directly.
void Preference_Field_Changed(int field, int active) {
  // A move of the focus from one field to another is no change of a value.
  if (field != active) return;
  Work_Copy& w = Work_Copy_Access::Values;
  // The rows' numbers come from a table and cannot be case labels, so they are looked up before
  // the switch.
  for (int r = 1; r <= 12; ++r) {
    const Profile_Row_Fields& f = Profile_Rows[r - 1];
    Profile_Style& st = w.profile_styles(r);
    if (field == f.line_style) {
      const int entry = menu_entry(field);
      // Entry 1 means no line and gives -1; entry 2 gives style 0.
      st.line_style = entry - 2;
      K::WDialogFieldState(f.pitch, entry == 1 ? K::FieldDisabled : K::FieldEnabled);
      return;
    }
    if (field == f.pitch) {
      st.line_pitch = menu_entry(field);
      return;
    }
    if (field == f.match) {
      st.marker_matches_line = ticked(field);
      K::WDialogFieldState(f.marker_button, st.marker_matches_line ? K::FieldDisabled : K::FieldEnabled);
      // Ticking copies the line's colour to the marker at once. Unticking leaves that colour and
      // only frees the marker's button.
      if (st.marker_matches_line) st.marker_colour = st.line_colour;
      Set_Profile_Swatches();
      return;
    }
  }
  switch (field) {
    case Box_Save_Context:
      // This box and the next write to the record directly, so they take effect without Apply.
      Preferences_For_Dialog().always_save_context = ticked(field);
      return;
    case Box_Internal_Editor:
      Preferences_For_Dialog().internal_text_editor = ticked(field);
      editor_state();
      return;
    case Field_All_Line_Style: {
      const int entry = menu_entry(field);
      // The dashes stand for no choice and must not reach the rows.
      if (entry == 1) return;
      // One more than in a row's own list, because of the dashes in front: entry 2 means no line
      // and gives -1, entry 7 gives 4.
      for (int r = 1; r <= 12; ++r) w.profile_styles(r).line_style = entry - 3;
      // The rows are refilled with all six line styles and eight markers, because a choice from
      // the longer list for all rows may lie beyond what a row offered at first: style 4 is row
      // entry 6.
      for (int r = 1; r <= 12; ++r) put_row_lists(r, 6, 8);
      put_all_lists();
      return;
    }
    case Field_All_Pitch: {
      const int entry = menu_entry(field);
      if (entry < 2) return;
      // The dashes shift the entries by one, so entry 2 is pitch 1.
      for (int r = 1; r <= 12; ++r) w.profile_styles(r).line_pitch = entry - 1;
      for (int r = 1; r <= 12; ++r) K::WDialogPutOption(Profile_Rows[r - 1].pitch, entry - 1);
      put_all_lists();
      return;
    }
    case Field_All_Marker: {
      const int entry = menu_entry(field);
      if (entry < 2) return;
      for (int r = 1; r <= 12; ++r) {
        w.profile_styles(r).marker_type = entry - 1;
        // The list is put again in full and not just set to another entry, since marker 7 or 8 is
        // missing from rows that offered six.
        K::WDialogPutMenu(Profile_Rows[r - 1].marker, names(Marker_Names, 8), 8, entry - 1);
      }
      put_all_lists();
      return;
    }
    case Field_Contour_Type: w.contour_kind = menu_entry(field); return;
    case Field_Granularity:
      // Entry 3 gives 12 levels. Buttons and swatches both depend on this number and are renewed
      // after it is stored.
      w.contour_granularity = 4 * menu_entry(field);
      custom_button_states(w.contour_granularity);
      Set_Contour_Swatches();
      return;
    case Field_Surface_Type:
      w.surface_kind = menu_entry(field);
      Set_Surface_Swatches();
      return;
    case Field_Ycalc_Line: w.ycalc_line_style = menu_entry(field) - 1; return;
    case Field_Ydif_Line: w.ydiff_line_style = menu_entry(field) - 1; return;
    case Field_Ycalc_Pitch: w.ycalc_pitch = menu_entry(field); return;
    case Field_Ydif_Pitch: w.ydiff_pitch = menu_entry(field); return;
    case Field_Refl_Pitch: w.refl_pitch = menu_entry(field); return;
    case Box_Refl_Live: w.refl_live = ticked(field); return;
    case Box_Excl_Match:
      if (ticked(field)) {
        K::WDialogFieldState(Button_Excl_Colour, K::FieldDisabled);
        // Copies the frame's working colour, which may not be applied yet. Unticking keeps the
        // copied colour as the start for a separate choice.
        w.excl_colour = w.frame_foreground;
        Set_PRF_Swatches();
      } else {
        K::WDialogFieldState(Button_Excl_Colour, K::FieldEnabled);
      }
      return;
    default: return;
  }
}

// Sends a pressed button to its action. Buttons with fixed numbers are handled by the cases; those
// of rows and of numbered groups are searched for in the default branch. Colour buttons change the
// working copy and repaint, and the record sees the colour only at Apply.
void Preference_Buttons(int button) {
  Work_Copy& w = Work_Copy_Access::Values;
  switch (button) {
    case Button_Apply: apply(); return;
    case Button_Graph3D_Background:
      if (choose_colour(w.graph3d_background)) Set_Graph3D_Swatch();
      return;
    case Button_Ycalc_Colour:
      if (choose_colour(w.ycalc_colour)) Set_PRF_Swatches();
      return;
    case Button_Ydif_Colour:
      if (choose_colour(w.ydiff_colour)) Set_PRF_Swatches();
      return;
    case Button_Refl_Colour:
      if (choose_colour(w.refl_colour)) Set_PRF_Swatches();
      return;
    case Button_Excl_Colour:
      if (choose_colour(w.excl_colour)) Set_PRF_Swatches();
      return;
    case Button_QV_Background:
      if (choose_colour(w.qv_background)) Set_QuickView_Swatches();
      return;
    case Button_QV_Foreground:
      if (choose_colour(w.qv_foreground)) Set_QuickView_Swatches();
      return;
    case Button_Save_Global: save_preferences("global"); return;
    case Button_Save_Local: save_preferences("local"); return;
    case Button_Load_Local: load_local_preferences(); return;
    case Button_All_Line_Colour: {
      // The chooser opens on the first row's colour. Working on a local value means a cancelled
      // choice leaves all rows alone, the first included.
      int colour = w.profile_styles(1).line_colour;
      if (!choose_colour(colour)) return;
      for (int r = 1; r <= 12; ++r) {
        Profile_Style& st = w.profile_styles(r);
        st.line_colour = colour;
        if (st.marker_matches_line) st.marker_colour = colour;
      }
      Set_Profile_Swatches();
      return;
    }
    case Button_All_Marker_Colour: {
      int colour = w.profile_styles(1).marker_colour;
      if (!choose_colour(colour)) return;
      for (int r = 1; r <= 12; ++r)
        if (!w.profile_styles(r).marker_matches_line) w.profile_styles(r).marker_colour = colour;
      Set_Profile_Swatches();
      return;
    }
    case Button_Frame_Background:
      if (choose_colour(w.frame_background)) Set_Graph2D_Swatches();
      return;
    case Button_Frame_Foreground:
      if (!choose_colour(w.frame_foreground)) return;
      Set_Graph2D_Swatches();
      // The box is read from the dialog, since its tick may not be applied yet. The excluded
      // regions must follow each change of the foreground while it is set.
      if (ticked(Box_Excl_Match)) {
        w.excl_colour = w.frame_foreground;
        Set_PRF_Swatches();
      }
      return;
    case Button_Palette_A:
      Contour_Palette_A(w.contour_granularity);
      Set_Contour_Swatches();
      return;
    default:
      for (int r = 1; r <= 12; ++r) {
        Profile_Style& st = w.profile_styles(r);
        if (button == Profile_Rows[r - 1].line_button) {
          if (!choose_colour(st.line_colour)) return;
          // Keeps a matching marker equal to its line after the line's colour changes.
          if (st.marker_matches_line) st.marker_colour = st.line_colour;
          Set_Profile_Swatches();
          return;
        }
        if (button == Profile_Rows[r - 1].marker_button) {
          if (choose_colour(st.marker_colour)) Set_Profile_Swatches();
          return;
        }
      }
      for (const Text_Row& r : text_rows()) {
        // The legend's zero button matches nothing, so its null colour pointer is never followed.
        if (r.button != 0 && r.button == button) {
          if (choose_colour(w.*r.colour)) Set_Graph2D_Swatches();
          return;
        }
      }
      // The range test gives contour_colour() an index from 0 to 3.
      if (button >= Button_Contour_Colour_1 && button < Button_Contour_Colour_1 + 4) {
        if (choose_colour(*contour_colour(button - Button_Contour_Colour_1))) Set_Contour_Swatches();
        return;
      }
      if (button >= Button_Custom_Colour_1 && button < Button_Custom_Colour_1 + 20) {
        // Custom colours count from 1, so the first button's offset of 0 becomes level 1.
        if (choose_colour(w.contour_custom(button - Button_Custom_Colour_1 + 1))) Set_Contour_Swatches();
        return;
      }
      if (button >= Button_Surface_Colour_1 && button < Button_Surface_Colour_1 + 4) {
        if (choose_colour(*surface_colour(button - Button_Surface_Colour_1))) Set_Surface_Swatches();
        return;
      }
      // A button known to no table falls through to the end and does nothing.
      for (const Environment_Text& e : environment_texts())
        if (e.button != 0 && e.button == button) choose_environment(e);
      return;
  }
}

// Registers, loads, fills and then shows the dialog, so it appears with its values in place; the
// page is chosen once it is shown. An owner window is passed on only when there is one.
void Open_Preferences_Dialog(std::optional<int> owner) {
  Register_Preferences_Dialog();
  if (owner) {
    K::WDialogLoad(Dialog_Preferences, *owner);
  } else {
    K::WDialogLoad(Dialog_Preferences);
  }
  Fill_Preference_Pages();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  choose_page();
}

// Serves the dialog until it is closed or Exit is pressed, then unloads it. Leaving this way
// applies nothing: the working copy is simply overwritten at the next opening.
void Preferences_Message_Loop() {
  // Changes of fields are reported only while this loop runs; the matching call after it switches
  // them off again.
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    // An expose that is not the dialog's own means the main window needs drawing. The swatches are
    // repainted with it, and this must be tested before the next line, which drops messages of
    // other windows.
    if (kind == K::Expose && !m.dialog) {
      K::WDialogSelect(Dialog_Preferences);
      set_all_swatches();
      vanex_window_calls::Refresh_Plot_Window();
      continue;
    }
    if (!m.dialog || m.win != Dialog_Preferences) continue;
    // The handlers read and write fields by number alone, so the dialog is selected before either
    // is called.
    K::WDialogSelect(Dialog_Preferences);
    if (kind == K::CloseRequest || (kind == K::PushButton && m.value1 == Button_Exit)) break;
    if (kind == K::PushButton) Preference_Buttons(m.value1);
    if (kind == K::FieldChanged) Preference_Field_Changed(m.value1, m.value2);
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog_Preferences);
}

// Runs the dialog from opening to unloading and returns only when the user has left it, or at once
// if an error came up while opening.
void Preferences_Dialog(std::optional<int> owner) {
  // Only a failure of the dialog's own loading keeps it from running: one left by an earlier call would leave the
  // dialog shown, holding the windows' input, with no loop to serve it.
  K::WInfoError();
  Open_Preferences_Dialog(owner);
  if (K::WInfoError() != K::ErrNone) return;
  Preferences_Message_Loop();
}

}  // namespace vanex_preferences
