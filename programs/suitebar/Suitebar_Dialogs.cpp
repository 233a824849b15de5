// The toolbar's two dialogs: the engine's dimension file vardex.dim shown and rewritten in place, and the launcher's settings.
#include "Suitebar_Dialogs.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Staged_Output.hpp"
#include "Suitebar_Launcher.hpp"
#include "Suitebar_Session.hpp"
#include "Suitebar_Window_Bars.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace K = vx::kit;
namespace SS = Suitebar_Settings;

namespace Suitebar_Dialogs {

namespace {

// The reader stops after this many lines, and a save writes back only the lines that were read.
constexpr int Max_Lines = 34;
constexpr size_t Line_Length = 512;
// Used for a size line whose value cannot be read. The file's first four lines, Template,
// Size_Fields and Dimension_File::sizes share this order and are all reached by one index.
constexpr std::array<int, 4> Default_Sizes{50000, 20000, 300, 2000};
constexpr float Default_Shorten = 0.7f;
// Stands in for a file with fewer than four lines, and lends single lines to from_template.
// with_size writes into the first four unchecked, so each needs its = and a ! at least nine places
// further on; the fifth needs its = and its !.
const char* const Template[5] = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the vardexw program"};

constexpr int Size_Fields[4] = {1048, 1049, 1050, 1051};
constexpr int Shorten_Field = 1052;

// The first blank-delimited word of a text.
std::string first_word(std::string_view s) {
  // Only blanks separate words. A tab after the digits stays in the word, and the number readers
  // then refuse it.
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find(' ', b);
  return std::string(s.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

// value is written only on success, and the word must be a number to its last character, so 300x
// is refused.
bool read_integer(std::string_view s, int& value) {
  const std::string w = first_word(s);
  if (w.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Read in a wider type, so that 2147483648 is seen to lie beyond INT_MAX and is refused instead
  // of being cut to fit.
  const long long v = std::strtoll(w.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool read_real(std::string_view s, float& value) {
  const std::string w = first_word(s);
  // strtof would also take inf, nan and hexadecimal forms; the list of characters turns them away
  // first.
  if (w.empty() || w.find_first_not_of("0123456789+-.eEdD") != std::string::npos) return false;
  // strtof knows no d exponent, so 7.0d-1 is turned into 7.0e-1 and read as 0.7.
  std::string c = w;
  for (char& ch : c)
    if (ch == 'd' || ch == 'D') ch = 'e';
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(c.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The stretch of a size line: from after its "=" to the second character before its "!" (0-based first and length);
// false when the line has none of seven characters or more.
bool size_stretch(const std::string& line, size_t& first, size_t& length) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const size_t bang = line.find('!', eq + 1);
  // With the = at 10 the ! must stand at 19 or later. That leaves a stretch of at least seven, the
  // width with_size writes, and one more character before the ! that is never overwritten.
  if (bang == std::string::npos || bang < eq + 2 + 7) return false;
  first = eq + 1;
  length = bang - eq - 2;
  return true;
}

// Takes only a line that size_stretch accepts, since the answer is not looked at here.
std::string with_size(const std::string& line, int value) {
  size_t first = 0, length = 0;
  std::string l = line;
  size_stretch(l, first, length);
  // The whole stretch is blanked first, so that no digit of a longer old entry is left behind.
  // 50000 then goes in as two blanks and five digits right after the =.
  l.replace(first, length, std::string(length, ' '));
  l.replace(first, 7, vx::rt::sformat("(i7)", value));
  return l;
}

std::string with_shorten(const std::string& line, float value) {
  std::string l = line;
  // The line must hold an =. With the = at 10, the value 0.7 fills places 12 to 18 as a blank,
  // 0.700 and a blank, and the text after them keeps its place.
  const size_t at = l.find('=') + 2;
  // A line that ends at its = is shorter than at, and replace would throw; the padding prevents
  // that.
  if (l.size() < at + 7) l.resize(at + 7, ' ');
  l.replace(at, 7, vx::rt::sformat("(f6.3)", value) + " ");
  return l;
}

// A line the rules cannot rewrite in place: its template line with the value, and the line's own comment.
std::string from_template(const std::string& line, const std::string& filled) {
  // A line without a ! takes the template's comment along with its layout.
  const size_t bang = line.find('!');
  if (bang == std::string::npos) return filled;
  return filled.substr(0, filled.find('!')) + line.substr(bang);
}

// Laid out as a resource (in dialog units): each label on the line of the value it names.
void build_dimension_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "Setting the dimensions of Vardex Arrays";
  d.default_button = K::IDOK;
  d.width = 340;
  d.height = 116;
  const char* labels[4] = {"Maximum number of data points per pattern", "Maximum number of reflections",
                           "Maximum number of free parameters",
                           "Maximum number of reflections contributing to a point"};
  const int label_ids[4] = {1007, 1008, 1009, 1010};
  // Rows are 16 units apart and a field sits 2 units above its label: the third label is at 42,
  // its field at 40. The shorten row below continues this at 74 and 72.
  for (int i = 0; i < 4; ++i) {
    d.add(label_ids[i], F::Label, labels[i]).at(8, 10 + 16 * i, 240, 10);
    K::Field_Spec& f = d.add(Size_Fields[i], F::IntSpinner).at(254, 8 + 16 * i, 78, 13);
    // No range is imposed: the spinner takes every integer.
    f.min = INT_MIN;
    f.max = INT_MAX;
  }
  d.add(1013, F::Label, "Fractional size of the windows reserved for vardexw").at(8, 74, 240, 10);
  d.add(Shorten_Field, F::Real, "", "(F6.3)").at(254, 72, 78, 13);
  d.add(K::IDOK, F::PushButton, "OK").at(208, 94, 58, 16);
  d.add(K::IDCANCEL, F::PushButton, "Cancel").at(274, 94, 58, 16);
}

// One program's row in the settings dialog: build_settings_dialog lays it out, and browse finds it
// by its button.
struct Program_Field {
  int label, field, button;
  const char* caption;
  const char* title;
};
// browse pairs these rows by index with its own list of settings, so the order editor, browser,
// PDF, PS, VESTA must be the same in both.
constexpr Program_Field Program_Fields[5] = {
    {1007, 1014, 1040, "Editor:", "Select editor program"},
    {1008, 1015, 1041, "Browser:", "Select browser program"},
    {1013, 1001, 1042, "PDF Viewer:", "Select PDF viewer program"},
    {1016, 1003, 1043, "PS Viewer:", "Select PostScript viewer program"},
    {1047, 1053, 1054, "VESTA", "Select VESTA program"}};
struct Tool_Field {
  int label, field, label_label, label_field, button;
  const char* caption;
  const char* title;
};
// The index of a row is also the index in Viduv_Settings::tools when the dialog is filled and when
// a Browse button is pressed.
constexpr Tool_Field Tool_Fields[3] = {
    {1018, 1005, 1017, 1019, 1034, "Program 1:", "Select external program #1"},
    {1021, 1020, 1022, 1023, 1035, "Program 2:", "Select external program #2"},
    {1025, 1024, 1026, 1027, 1036, "Program 3:", "Select external program #3"}};
// The member pointer lets one table serve for building, filling and reading the check boxes, so a
// box and its setting cannot fall out of step.
struct Flag_Field {
  int field;
  const char* caption;
  bool SS::Viduv_Settings::*flag;
};
constexpr Flag_Field Flag_Fields[6] = {
    {1011, "Run automatically Fourier", &SS::Viduv_Settings::r_fourier},
    {1012, "Run automatically Plotvane-2006", &SS::Viduv_Settings::r_p2006},
    {1028, "Run automatically Plotvane", &SS::Viduv_Settings::r_pvan},
    {1029, "Run automatically Strucvue", &SS::Viduv_Settings::r_svz},
    {1030, "Run Vardex Console (vardexc) intead of vardexw", &SS::Viduv_Settings::r_vardexc},
    {1031, "Run automatically VESTA", &SS::Viduv_Settings::r_vesta}};
constexpr int On_Top_Field = 1032;
constexpr int Prefix_Field = 1045;
constexpr int Save_Button = 1033;

// Laid out as a resource (in dialog units), so that each Browse button stands beside the field it fills and each
// label before its field.
void build_settings_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "Settings for Vardex Viduv Toolbar";
  d.default_button = K::IDOK;
  d.width = 460;
  d.height = 280;
  d.add(1006, F::Group, "Vardex Viduv Programs: control the automatic run of a program after running Vardex")
      .at(6, 4, 448, 62);
  for (int i = 0; i < 6; ++i) {
    // The first three flags form the left column and the others the right: index 4 gives column 1,
    // row 1, which is x 170 and y 31.
    const int column = i / 3, row = i % 3;
    d.add(Flag_Fields[i].field, F::CheckBox, Flag_Fields[i].caption)
        .at(column == 0 ? 14 : 170, 16 + 15 * row, column == 0 ? 150 : 276, 12);
  }
  d.add(1002, F::Group, "General Programs").at(6, 70, 448, 94);
  for (int i = 0; i < 5; ++i) {
    const Program_Field& p = Program_Fields[i];
    const int y = 82 + 16 * i;
    d.add(p.label, F::Label, p.caption).at(14, y + 2, 56, 10);
    d.add(p.field, F::Text).at(72, y, 310, 13);
    d.add(p.button, F::PushButton, "Browse").at(388, y - 1, 58, 15);
  }
  d.add(1004, F::Group, "External Programs").at(6, 168, 448, 64);
  for (int i = 0; i < 3; ++i) {
    const Tool_Field& t = Tool_Fields[i];
    const int y = 180 + 16 * i;
    d.add(t.label, F::Label, t.caption).at(14, y + 2, 44, 10);
    d.add(t.field, F::Text).at(60, y, 150, 13);
    d.add(t.label_label, F::Label, "Label Program:").at(216, y + 2, 58, 10);
    d.add(t.label_field, F::Text).at(276, y, 106, 13);
    d.add(t.button, F::PushButton, "Browse").at(388, y - 1, 58, 15);
  }
  d.add(On_Top_Field, F::CheckBox, "Toolbar always on TOP").at(14, 238, 120, 12);
  d.add(1044, F::Label, "Prefix for console programs").at(140, 240, 110, 10);
  d.add(Prefix_Field, F::Text).at(252, 238, 194, 13);
  d.add(K::IDOK, F::PushButton, "OK").at(258, 258, 58, 16);
  d.add(K::IDCANCEL, F::PushButton, "Cancel").at(322, 258, 58, 16);
  d.add(Save_Button, F::PushButton, "Save settings").at(386, 258, 60, 16);
}

// The kit fills a buffer of length blanks and trim drops the unused rest, so an empty field gives
// an empty string.
std::string field_text(int field, int length) {
  std::string t(static_cast<size_t>(length), ' ');
  K::WDialogGetString(field, vx::rt::TextRef(t));
  return vx::rt::trim(t);
}

// The counterpart of apply_settings_dialog: a setting shown here has to be read back there under
// the same field number.
void fill_settings_dialog() {
  const SS::Viduv_Settings& s = SS::settings;
  const bool windows = s.os_tag == "WIND";
  K::WDialogPutString(1014, s.editor.trimmed());
  K::WDialogPutString(1015, s.browser.trimmed());
  K::WDialogPutString(1053, s.vesta.trimmed());
  // The field has no use on Windows, where apply_settings_dialog stores an empty viewer and browse
  // ignores the button.
  if (windows) K::WDialogFieldState(1001, K::FieldDisabled);
  else K::WDialogPutString(1001, s.pdf_viewer.trimmed());
  K::WDialogPutString(1003, s.ps_viewer.trimmed());
  for (int i = 0; i < 3; ++i) {
    // Rows past the count show an empty command. apply_settings_dialog takes that as no tool, so
    // the placeholder label is not stored.
    const bool defined = i < s.tool_count;
    const SS::External_Tool& t = s.tools[static_cast<size_t>(i)];
    K::WDialogPutString(Tool_Fields[i].field, defined ? t.command.trimmed() : std::string());
    K::WDialogPutString(Tool_Fields[i].label_field,
                        defined ? t.label.trimmed() : std::string(Suitebar_Window::Not_Defined));
  }
  K::WDialogPutCheckBox(On_Top_Field, s.behaviour.trimmed() == "onTop" ? 1 : 0);
  for (const Flag_Field& f : Flag_Fields) K::WDialogPutCheckBox(f.field, s.*f.flag ? 1 : 0);
  K::WDialogPutString(Prefix_Field, s.prefix.trimmed());
}

// Moves the fields into the session's settings in memory only; settings_dialog decides whether
// they are also written.
void apply_settings_dialog() {
  SS::Viduv_Settings& s = SS::session().settings;
  const bool windows = s.os_tag == "WIND";
  s.editor = field_text(1014, 512);
  s.browser = field_text(1015, 512);
  s.vesta = field_text(1053, 512);
  s.ps_viewer = field_text(1003, 512);
  // Away from Windows the PDF viewer is what the kit's viewer opens PDF documents with (SS::viewer_for).
  s.pdf_viewer = windows ? std::string() : field_text(1001, 512);
  s.tool_count = 0;
  // The list is built apart and replaces the old one whole, so no old entry lasts beyond the new
  // count. With programs in rows 1 and 3 only, the count becomes 2 and the third row's tool moves
  // to tools[1].
  std::array<SS::External_Tool, 3> tools{};
  for (const Tool_Field& t : Tool_Fields) {
    const std::string command = field_text(t.field, 80);
    if (command.empty()) continue;
    SS::External_Tool& tool = tools[static_cast<size_t>(s.tool_count++)];
    tool.command = command;
    tool.label = field_text(t.label_field, 20);
  }
  s.tools = tools;
  Suitebar_Window::set_external_programs_menu();
  // The field calls name no dialog and act on the selected one, so it is selected again after the
  // menu update.
  K::WDialogSelect(Settings_Dialog);
  s.prefix = field_text(Prefix_Field, 512);
  int state = 0;
  K::WDialogGetCheckBox(On_Top_Field, state);
  s.behaviour = state != 0 ? "onTop" : "Expose";
  for (const Flag_Field& f : Flag_Fields) {
    state = 0;
    K::WDialogGetCheckBox(f.field, state);
    s.*f.flag = state != 0;
  }
  // Kept in step with the flag, from which refinement_run picks the engine.
  s.refinement_program = s.r_vardexc ? "vardexc" : "vardexw";
}

// Finds the row that owns the button, hands the field's text to the file selection, and puts the
// chosen name both in the setting and in the field. No button number occurs in both tables, so at
// most one of setting and tool_command is set.
void browse(int button) {
  SS::Viduv_Settings& s = SS::session().settings;
  int field = 0;
  const char* title = "";
  vx::rt::Text<512>* setting = nullptr;
  vx::rt::Text<80>* tool_command = nullptr;
  vx::rt::Text<512>* program_settings[5] = {&s.editor, &s.browser, &s.pdf_viewer, &s.ps_viewer, &s.vesta};
  for (int i = 0; i < 5; ++i)
    if (Program_Fields[i].button == button) {
      field = Program_Fields[i].field;
      title = Program_Fields[i].title;
      setting = program_settings[i];
    }
  for (int i = 0; i < 3; ++i)
    if (Tool_Fields[i].button == button) {
      field = Tool_Fields[i].field;
      title = Tool_Fields[i].title;
      tool_command = &s.tools[static_cast<size_t>(i)].command;
    }
  // field is still 0 for a button in neither table, so settings_dialog can pass on any button it
  // does not handle itself.
  if (field == 0 || (button == 1042 && s.os_tag == "WIND")) return;
  vx::rt::Text<512> name = field_text(field, 512);
  K::WSelectFile("Programs files|*.exe;*|", 0, name, title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  if (setting) *setting = name.trimmed();
  if (tool_command) *tool_command = name.trimmed();
  K::WDialogSelect(Settings_Dialog);
  K::WDialogPutString(field, name.trimmed());
}

}  // namespace

// Has to run before either dialog is loaded: WDialogLoad is given only the number, and the layout
// comes from the builder registered under it.
void register_dialogs() {
  K::WDialogRegister(Dimension_Dialog, build_dimension_dialog);
  K::WDialogRegister(Settings_Dialog, build_settings_dialog);
}

Dimension_File read_dimension_file(std::string_view path) {
  Dimension_File d;
  const std::string p = vx::rt::trim(path);
  std::vector<std::string> lines;
  if (vx::rt::file_exists(p)) {
    int unit = 0;
    ORVL_Text_Tools::Get_Free_Unit(unit);
    vx::rt::OpenOptions opt;
    opt.status = "old";
    opt.action = "read";
    if (unit > 0 && vx::rt::open(unit, vx::rt::native(p), opt).ok()) {
      std::string line;
      while (static_cast<int>(lines.size()) < Max_Lines && vx::rt::read_line(unit, line).ok()) {
        if (line.size() > Line_Length) line.resize(Line_Length);
        lines.push_back(line);
      }
    }
    if (unit > 0) vx::rt::close(unit);
  }
  // A missing file, one that cannot be opened and one with three lines all end here. The
  // template's five lines are returned with the sizes and the factor that a new Dimension_File
  // holds.
  if (lines.size() < 4) {
    for (const char* t : Template) d.lines.emplace_back(t);
    return d;
  }
  d.lines = lines;
  // The sizes go by position, not by name: the first line sets sizes[0] whatever stands before its
  // =. A line without an = gives the default.
  for (size_t i = 0; i < 4; ++i) {
    const std::string& l = lines[i];
    const size_t eq = l.find('=');
    int value = Default_Sizes[i];
    if (eq != std::string::npos) {
      const size_t bang = l.find('!', eq + 1);
      // Without a ! the stretch runs to the end of the line. Only its first word counts, so 300
      // points gives 300.
      const std::string stretch = l.substr(eq + 1, bang == std::string::npos ? std::string::npos : bang - eq - 1);
      if (!read_integer(stretch, value)) value = Default_Sizes[i];
    }
    d.sizes[i] = value;
  }
  for (size_t i = 4; i < lines.size(); ++i) {
    // The first line from the fifth on that holds the word is taken. rewritten_lines chooses by
    // the same rule, so the value read and the value replaced are on the same line.
    if (lines[i].find("shorten") == std::string::npos) continue;
    const size_t eq = lines[i].find('=');
    float value = Default_Shorten;
    // The text is not cut at a ! here, since read_real looks at the first word only: 0.7 ! text
    // gives 0.7, while 0.7! is refused and gives the default.
    if (eq == std::string::npos || !read_real(lines[i].substr(eq + 1), value)) value = Default_Shorten;
    d.shorten = value;
    break;
  }
  return d;
}

// Gives one line for each line of the file, in the same order; those that hold neither a size nor
// the factor are only trimmed. A file without a shorten line does not get one.
std::vector<std::string> rewritten_lines(const Dimension_File& file, const std::array<int, 4>& sizes, float shorten) {
  std::vector<std::string> out;
  bool shorten_done = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& l = file.lines[i];
    std::string n = l;
    if (i < 4) {
      size_t first = 0, length = 0;
      // MaxPARAM = 5 ! x can be read but leaves too little room for seven characters, so it takes
      // the template's layout and keeps ! x.
      n = size_stretch(l, first, length) ? with_size(l, sizes[i])
                                         : from_template(l, with_size(Template[i], sizes[i]));
    } else if (!shorten_done && l.find("shorten") != std::string::npos) {
      shorten_done = true;
      n = l.find('=') != std::string::npos ? with_shorten(l, shorten)
                                           : from_template(l, with_shorten(Template[4], shorten));
    }
    out.push_back(vx::rt::trim(n));
  }
  return out;
}

// Runs its own message loop until OK, Cancel or a close request, and only OK leads to a write.
void edit_dimension_file() {
  const std::string path = SS::settings.dimension_file.trimmed();
  const Dimension_File file = read_dimension_file(path);
  K::WDialogLoad(Dimension_Dialog);
  for (int i = 0; i < 4; ++i) K::WDialogPutInteger(Size_Fields[i], file.sizes[static_cast<size_t>(i)]);
  K::WDialogPutReal(Shorten_Field, file.shorten, "(F6.3)");
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  if (SS::window_state().Dialog_Shown) SS::window_state().Dialog_Shown(Dimension_Dialog);
  bool ok = false;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // Messages of other windows are taken and dropped while this dialog is open.
    if (!m.dialog || m.win != Dimension_Dialog) continue;
    // ok is still false here, so closing the dialog counts as Cancel.
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    if (m.value1 == K::IDOK || m.value1 == K::IDCANCEL) {
      ok = m.value1 == K::IDOK;
      break;
    }
  }
  std::array<int, 4> sizes = file.sizes;
  float shorten = file.shorten;
  if (ok) {
    K::WDialogSelect(Dimension_Dialog);
    for (int i = 0; i < 4; ++i) K::WDialogGetInteger(Size_Fields[i], sizes[static_cast<size_t>(i)]);
    K::WDialogGetReal(Shorten_Field, shorten);
  }
  // Comes after the fields are read and before the return for Cancel, so that the dialog is
  // unloaded on both paths.
  K::WDialogUnload(Dimension_Dialog);
  if (!ok) return;
  // The lines are rebuilt from those read when the dialog opened, which carries the file's
  // comments and further lines over.
  const vx::rt::IoStatus st = Staged_Output::Write_Lines(path, rewritten_lines(file, sizes, shorten));
  if (!st.ok()) ORVL_GUI_Messages::Show_Error_Message("The file " + path + " could not be written");
}

// OK applies the fields and closes, the save button applies, writes and stays open, Cancel and a
// close request only close, and any other button goes to browse. OK by itself does not call the
// write.
void settings_dialog() {
  K::WDialogLoad(Settings_Dialog);
  fill_settings_dialog();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  if (SS::window_state().Dialog_Shown) SS::window_state().Dialog_Shown(Settings_Dialog);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Settings_Dialog) continue;
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    K::WDialogSelect(Settings_Dialog);
    if (m.value1 == K::IDCANCEL) break;
    if (m.value1 == K::IDOK || m.value1 == Save_Button) {
      // Must come before the write, which is passed no settings and so depends on the session
      // already holding the new ones.
      apply_settings_dialog();
      if (m.value1 == K::IDOK) break;
      SS::write_viduv_settings("dialog_box");
      continue;
    }
    browse(m.value1);
  }
  K::WDialogUnload(Settings_Dialog);
}

}  // namespace Suitebar_Dialogs
