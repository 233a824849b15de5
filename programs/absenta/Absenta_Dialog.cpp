// The absences program's shell: start-up, command line, dialog 102 and its loop, Browse, Run, help and Exit.
#include "Absenta_Dialog.hpp"

#include <algorithm>
#include <cstring>

#include "Operating_System.hpp"
#include "core/Absenta_Input.hpp"
#include "core/Absenta_Search.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_start.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace K = vx::kit;
namespace GM = ORVL_GUI_Messages;
namespace AI = Absenta_Input;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace TT = ORVL_Text_Tools;

namespace Absenta_Dialog {

// The job file reader and the search report through this object, so their messages appear as boxes
// and their result lines go to the info window.
void Box_Reporter::error(std::string_view message) { GM::Show_Error_Message(message); }
void Box_Reporter::warning(std::string_view message) { GM::Show_Warning_Message(message); }
void Box_Reporter::stop(std::string_view message) { GM::Show_Stop_Message(message); }
void Box_Reporter::info_line(std::string_view text, int variant) { GM::Write_Info_Window(text, variant); }

namespace {

// The open dialog's flags: the file must exist (128), its folder becomes the current one, prompt on.
constexpr int Open_Existing = 128 | K::DirChange | K::PromptOn;

// An empty text counts as blank too; a tab does not.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The order is shared with System_Letters and with the names in system_entry_of_group: entry n
// stands for letter n. The seventh, blank entry means no system, which get_absenta_dialog refuses.
const std::vector<std::string> System_Entries = {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal/Rombohedral",
                                                 "Hexagonal",  "Cubic",        " "};
// Entries 1 to 3 stand for Form 0 to 2, and entry 4 is powder data. The code below tests these
// positions, so a new entry must not shift them.
const std::vector<std::string> Format_Entries = {"Single Crystal (Shelx Format)", "Single Crystal (Free Format)",
                                                 "Single Crystal (CIF format)", "Integrated Intensities (Powder data)"};
constexpr const char* System_Letters = "MOTRHC";

// The dialog as its resource: 512 x 230 dialog units in the 8-point sans-serif font, the labels fields of their own
// beside the fields they name, each group box framing the fields it gathers.
void build_main_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  // The field numbers given here are the ones that the put, get and message routines use, so a
  // number changed here has to change there as well.
  d.caption = "Absenta Program";
  d.width = 512;
  d.height = 230;
  // A label sits two units lower and is 10 high, which centres it roughly on a 13-high field given
  // the same y.
  const auto label = [&d](int id, const char* text, int x, int y, int w) {
    d.add(id, F::Label, text).at(x, y + 2, w, 10).font(8);
  };
  // The new field is returned so that its limits can be set right after it is added, as for 1012
  // and 1027.
  const auto field = [&d](int id, F kind, const char* caption, const char* format, int x, int y,
                          int w) -> K::Field_Spec& { return d.add(id, kind, caption, format).at(x, y, w, 13).font(8); };
  d.add(1007, F::Group, "General Information").at(6, 4, 500, 64).font(8);
  label(1016, "CodeFile:", 14, 16, 40);
  field(1008, F::Text, "CodeFile:", "", 56, 16, 110);
  label(1017, "Title:", 176, 16, 26);
  field(1018, F::Text, "Title:", "", 204, 16, 294);
  label(1019, "Cell Parameters:", 14, 32, 64);
  field(1020, F::Text, "Cell Parameters:", "", 80, 32, 300);
  label(1021, "Lambda:", 390, 32, 34);
  field(1022, F::Real, "Lambda:", "(F12.4)", 426, 32, 72);
  label(1004, "Crystallographic System:", 14, 48, 94);
  field(1005, F::Menu, "Crystallographic System:", "", 110, 48, 110);
  d.add(1006, F::CheckBox, "Check centred lattices").at(240, 48, 120, 13).font(8);
  d.add(1001, F::Group, "Reflection File").at(6, 72, 500, 48).font(8);
  label(1025, "File:", 14, 84, 22);
  field(1002, F::Text, "File:", "", 40, 84, 392);
  d.add(1003, F::PushButton, "Browse...").at(440, 83, 58, 15).font(8);
  label(1023, "Format:", 14, 102, 30);
  field(1024, F::Menu, "Format:", "", 46, 102, 170);
  d.add(1014, F::Group, "Setting Parameters").at(6, 124, 500, 78).font(8);
  label(1013, "Intensity observed Def. (% Max. Intensity):", 14, 136, 200);
  K::Field_Spec& threshold = field(1012, F::Real, "Intensity observed Def. (% Max. Intensity):", "(F8.2)", 222, 136, 64);
  threshold.min = 0.0;
  // This is just under the largest single-precision real, so in practice only the lower limit
  // binds.
  threshold.max = 3.4028e38;
  label(1026, "Intensities > n * Sigma (Intensities) :", 14, 152, 200);
  K::Field_Spec& sigma = field(1027, F::RealSpinner, "Intensities > n * Sigma (Intensities) :", "(F4.2)", 222, 152, 64);
  sigma.min = 0.0;
  sigma.max = 3.4028e38;
  sigma.step = 0.1;
  label(1009, "Max. Scattering Variable:", 14, 168, 200);
  field(1010, F::Real, "Max. Scattering Variable:", "(F8.4)", 222, 168, 64);
  label(1011, "Min. FWHM distance between 2 adjacent reflections:", 14, 184, 200);
  field(1015, F::Real, "Min. FWHM distance between 2 adjacent reflections:", "(F8.4)", 222, 184, 64);
  // These three buttons and Browse are told apart by number in handle_message.
  d.add(1028, F::PushButton, "Run").at(312, 208, 58, 16).font(8);
  d.add(1029, F::PushButton, "Exit").at(376, 208, 58, 16).font(8);
  d.add(9, F::PushButton, "Help").at(440, 208, 58, 16).font(8);
}

// The cell field's text: the lengths and the angles each in its fixed format, a value that fills its field (an angle
// of 100 degrees or more in eight columns) set off by a blank, so that the six numbers read back as six.
std::string cell_text(const vx::rt::FVec<float, 6>& c, const char* length_format, const char* angle_format) {
  std::string text;
  for (int i = 1; i <= 6; ++i) {
    const std::string v = vx::rt::sformat(i <= 3 ? length_format : angle_format, c(i));
    // In "(f8.4)" an angle of 90 gives " 90.0000" with its own blank, but 120 gives "120.0000",
    // which would run into the number before it.
    if (!v.empty() && v[0] != ' ') text.push_back(' ');
    text.append(v);
  }
  return text;
}

// The buffer is filled with blanks to the wanted length before the field is read into it, so
// callers trim the result or test it with blank.
std::string field_text(int field, int length) {
  std::string t(static_cast<size_t>(length), ' ');
  K::WDialogGetString(field, vx::rt::TextRef(t));
  return t;
}

// The entry of list 1005 for a group's crystal system, 0 when it names none of the six.
int system_entry_of_group(const CS::Space_Group& g) {
  static const char* const names[6] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  // Only the first three letters are compared, and their case counts.
  const std::string three(g.Crystal_System.view().substr(0, 3));
  for (int i = 0; i < 6; ++i)
    if (three == names[i]) return i + 1;
  return 0;
}

// Choosing the format entry and setting the field states go together, so that the enabled fields
// match the list. The entry must be 1 to 3 here; put_powder_fields is the counterpart for entry 4.
void put_single_crystal_fields(const AI::Absence_Settings& s, int entry) {
  K::WDialogPutOption(Format_List, entry);
  set_field_states(entry);
  K::WDialogPutReal(1027, s.N_Sigma, "(F4.2)");
}

void put_powder_fields(const AI::Absence_Settings& s) {
  K::WDialogPutOption(Format_List, 4);
  set_field_states(4);
  K::WDialogPutReal(1010, s.Max_Angle, "(F8.4)");
  K::WDialogPutReal(1015, s.N_FWHM, "(F8.4)");
}

// The plain reflection file's first two lines: powder or not, the wavelength, the cell text and the group.
void browse_plain_file(AI::Absence_Settings& s, int unit) {
  // Fills the dialog step by step and stops at the first piece it can't find or read, leaving what
  // was filled up to then.
  std::string line;
  if (vx::rt::read_line(unit, line).code != 0) return;
  line = vx::rt::fit(line, 256);
  // The word "Pattern" in the first line marks powder data. Any other file is first shown as entry
  // 1, which the user can change in the list.
  if (line.find("Pattern") == std::string::npos) {
    s.Powder = false;
    put_single_crystal_fields(s, 1);
  } else {
    s.Powder = true;
    put_powder_fields(s);
  }
  K::WDialogPutReal(1012, s.Threshold, "(F8.2)");
  const size_t lambda = line.find("Lambda:");
  if (lambda != std::string::npos) {
    // The line is cut behind the label, so the list read starts at the number. The search for
    // "CELL:" then runs over the remainder, which means the cell is found only behind the
    // wavelength.
    line = line.substr(lambda + 7);
    float w = 0.0f;
    if (vx::rt::read_list_from(line, w).code == 0) {
      s.Wavelength = w;
      K::WDialogPutReal(1022, w, "(F12.4)");
    }
  }
  const size_t cell = line.find("CELL:");
  if (cell != std::string::npos) K::WDialogPutString(1020, vx::rt::trim(vx::rt::adjustl(line.substr(cell + 5))));
  if (vx::rt::read_line(unit, line).code != 0) return;
  const size_t spgr = line.find("SPGr:");
  if (spgr == std::string::npos) return;
  // The symbol lies between the label and the arrow: "SPGr: P 21/c <-" gives "P 21/c". Without the
  // arrow the group is left out.
  const size_t arrow = line.find("<-", spgr + 5);
  if (arrow == std::string::npos) return;
  const std::string symbol = vx::rt::trim(vx::rt::adjustl(line.substr(spgr + 5, arrow - spgr - 5)));
  if (symbol.empty()) return;
  // absenta_init normally has the table loaded already, and the test keeps it from being loaded
  // twice.
  if (!ORVL_Symmetry_Tables::Setting_Table.allocated()) ORVL_Symmetry_Tables::Load_Setting_Table();
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  if (CS::Symmetry_Error) return;
  // An entry of 0 leaves the system list as it stands.
  if (const int e = system_entry_of_group(g)) K::WDialogPutOption(System_List, e);
}

// Tries the file as a full structure first and falls back to single items for whatever that
// doesn't give: the cell from the file's lines, the crystal system from its symmetry item. The
// wavelength is read as an item in both cases.
void browse_cif(AI::Absence_Settings& s, int unit, const std::string& name) {
  s.Powder = false;
  K::WDialogPutOption(Format_List, 3);
  set_field_states(3);
  ORVL_Cell_Metrics::Cell_Type cell;
  CS::Space_Group g;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::Read_Structure_File(name, cell, g, atoms, "CIF");
  // The outcome is kept at once because it decides two later steps, where the cell comes from and
  // whether the group may name the system.
  const bool structure = !ORVL_Structure_Files::Format_Error;
  vx::rt::FVec<float, 6> c{cell.Lengths(1), cell.Lengths(2), cell.Lengths(3),
                           cell.Angles(1),  cell.Angles(2),  cell.Angles(3)};
  // A reflection CIF seldom holds atoms, which the structure reader asks for: its cell items are read alone.
  if (!structure) {
    std::vector<std::string> read;
    std::string line;
    vx::rt::rewind(unit);
    while (vx::rt::read_line(unit, line).code == 0) read.push_back(line);
    // At least one line is allocated, so an empty file still gives a valid array. The array counts
    // from 1, the vector from 0.
    ORVL_Structure_Files::Text_Lines lines(std::max<int>(1, static_cast<int>(read.size())), std::string());
    for (size_t i = 0; i < read.size(); ++i) lines(static_cast<int>(i) + 1) = read[i];
    int first = 1;
    ORVL_Structure_Files::Read_CIF_Cell(lines, first, static_cast<int>(read.size()), c);
  }
  K::WDialogPutString(1020, cell_text(c, "(f15.5)", "(f8.4)"));
  int entry = structure ? system_entry_of_group(g) : 0;
  if (entry == 0) {
    vx::rt::Text<64> setting;
    AI::read_cif_item(unit, "symmetry", setting);
    const std::string v = setting.trimmed();
    // The comparison is exact and in lower case. A word not listed here leaves the entry at 0, and
    // the system list is then not touched.
    if (v == "monoclinic") entry = 1;
    if (v == "orthorhombic") entry = 2;
    if (v == "tetragonal") entry = 3;
    if (v == "rhomboedric" || v == "trigonalh" || v == "trigonal" || v == "rhombohedral") entry = 4;
    if (v == "hexagonal") entry = 5;
    if (v == "cubic") entry = 6;
  }
  if (entry > 0) K::WDialogPutOption(System_List, entry);
  vx::rt::Text<64> wave;
  AI::read_cif_item(unit, "wave", wave);
  float w = 0.0f;
  // A value that is not a number (the id of a wavelength loop) counts as no wavelength.
  if (!blank(wave.view()) && vx::rt::read_list_from(wave.view(), w).code == 0) s.Wavelength = w;
  // Written even when the file gave no wavelength; the field then shows the value the settings
  // already had.
  K::WDialogPutReal(1022, s.Wavelength, "(F12.5)");
}

// Lets the user pick a file, then fills the dialog from its contents. The settings get the name
// and type here, but a run reads the fields again, so what the user edits afterwards counts.
void browse(AI::Absence_Settings& s) {
  std::string chosen(256, ' ');
  K::WSelectFile("Reflections File|*.hkl;*.cif|", Open_Existing, vx::rt::TextRef(chosen), "Load Reflections File");
  // A cancelled choice or a blank name leaves the dialog and the settings as they were.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || blank(chosen)) return;
  const std::string path = vx::rt::trim(chosen);
  K::WDialogPutString(1002, path);
  // The field shows the whole path, while the settings take the part behind the last separator, or
  // the whole text when there is none.
  const size_t sep = path.rfind(s.Separator);
  const std::string name = vx::rt::adjustl(sep == std::string::npos ? path : path.substr(sep + 1));
  s.Reflection_File = name;
  const std::string lower = vx::rt::lower(vx::rt::trim(name));
  const size_t dot = lower.rfind('.');
  // The test runs on the lowered name, so "X.CIF" counts as a CIF as well.
  s.CIF = dot != std::string::npos && lower.substr(dot) == ".cif";
  // A code the user has typed is kept. Otherwise the name up to its first dot serves: "Sample.hkl"
  // gives "sample".
  if (blank(field_text(1008, 40))) {
    const std::string l40 = vx::rt::fit(lower, 40);
    s.Code = l40.substr(0, l40.find('.'));
    K::WDialogPutString(1008, s.Code.trimmed());
  }
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions in;
  // An existing file is required and is opened for reading only, so a wrong name fails here rather
  // than making a new file.
  in.status = "old";
  in.action = "read";
  // The chosen folder is the current one now; the file is opened by its name as the search will.
  if (vx::rt::open(unit, vx::rt::trim(name), in).code != 0) return;
  if (s.CIF)
    browse_cif(s, unit, vx::rt::trim(name));
  else
    browse_plain_file(s, unit);
  vx::rt::close(unit);
}

void help(const AI::Absence_Settings& s) {
  const std::string sep(1, s.Separator);
  // The compiled help of the Windows branch does not exist here: every system opens the pages. A page that is
  // missing, or no viewer to show it, is told rather than passed over.
  K::init_err_kit();
  K::WHelpFile(s.Suite_Folder.trimmed() + sep + "Html" + sep + "absenta.html");
  // The message is copied before WInfoError is called, so the box shows the text as WHelpFile left
  // it.
  const std::string why = K::Err_Kit_Mess.trimmed();
  if (K::WInfoError() != 0) GM::Show_Error_Message(why);
}

void warn_input() { GM::Show_Warning_Message("Please, Check your Input Information. Try again!"); }

}  // namespace

void register_dialogs() { K::WDialogRegister(Main_Dialog, build_main_dialog); }

// Prepares a session before the command line is read: absenta_command_line needs the separator to
// split its path, and help needs the suite folder. The setting table loaded here is released at
// the end of absenta_main.
void absenta_init(Session& session) {
  register_dialogs();
  session.settings.OS_Code = Operating_System::os_tag().view();
  session.settings.Separator = Operating_System::folder_separator();
  session.settings.Suite_Folder = vx::rt::get_environment_variable("VARDEX");
  AI::set_defaults(session.settings);
  ORVL_Symmetry_Tables::Load_Setting_Table();
}

// Splits the first argument into folder, job file and code. With "/" as separator, "/data/run1"
// makes "/data/" the current folder, "run1" the code and "run1.qvl" the job file. Without an
// argument both texts stay empty, and run_absence_test then reads no job file.
void absenta_command_line(Session& session, const std::vector<std::string>& args) {
  AI::Absence_Settings& s = session.settings;
  s.Job_File = "";
  s.Code = "";
  if (args.empty() || blank(args[0])) return;
  std::string name = vx::rt::trim(args[0]);
  const size_t sep = name.rfind(s.Separator);
  if (sep != std::string::npos) {
    // The separator is kept at the end, so a file directly under the root still gives "/" and not
    // an empty folder name.
    vx::rt::set_current_folder(name.substr(0, sep + 1));
    name = name.substr(sep + 1);
  }
  if (name.find('.') == std::string::npos) {
    s.Code = vx::rt::fit(name, 40);
    name.append(".qvl");
  } else {
    // A name with a dot is taken as it is, and the code ends at the first dot: "run1.a.qvl" gives
    // "run1".
    s.Code = name.substr(0, name.find('.'));
  }
  s.Job_File = name;
}

// Enables the fields of the chosen kind of data and greys out the others, together with their
// labels. Shared fields such as the threshold are not touched.
void set_field_states(int format_entry) {
  const bool powder = format_entry == 4;
  for (const int single : {1026, 1027}) K::WDialogFieldState(single, powder ? K::FieldDisabled : K::FieldEnabled);
  for (const int pattern : {1009, 1010, 1011, 1015})
    K::WDialogFieldState(pattern, powder ? K::FieldEnabled : K::FieldDisabled);
}

// Writes the settings into the dialog; get_absenta_dialog is the way back. Values that count as
// unset are not shown as numbers, so the user sees what is still to be filled in.
void put_absenta_dialog(Session& session) {
  AI::Absence_Settings& s = session.settings;
  K::WDialogSelect(Main_Dialog);
  K::WDialogPutString(1008, s.Code.trimmed());
  K::WDialogPutString(1018, s.Title.trimmed());
  // One length above 0.1 is enough to show the cell; otherwise the field is emptied.
  std::string cell;
  if (s.Cell(1) > 0.1f || s.Cell(2) > 0.1f || s.Cell(3) > 0.1f)
    cell = cell_text(s.Cell, "(f8.4)", "(f8.3)");
  K::WDialogPutString(1020, cell);
  // A smaller wavelength counts as unset and leaves the field with what it held, which is 0 after
  // open_main_window.
  if (s.Wavelength > 0.05f) K::WDialogPutReal(1022, s.Wavelength, "(F12.4)");
  // strchr also finds the closing zero of the string, so a zero System would otherwise select
  // entry 7; hence the second test. For 'T' the offset is 2 and the entry 3.
  if (const char* p = std::strchr(System_Letters, s.System); p && s.System != '\0')
    K::WDialogPutOption(System_List, static_cast<int>(p - System_Letters) + 1);
  K::WDialogPutCheckBox(1006, s.Centred == 'y' || s.Centred == 'Y' ? 1 : 0);
  K::WDialogPutString(1002, s.Reflection_File.trimmed());
  // A Form of 0 to 2 takes precedence and clears Powder, so the powder fields are put only when
  // Form lies outside that range.
  if (s.Form >= 0 && s.Form <= 2) {
    s.Powder = false;
    put_single_crystal_fields(s, s.Form + 1);
  }
  if (s.Powder) put_powder_fields(s);
  K::WDialogPutReal(1012, s.Threshold, "(F8.2)");
}

// Reads the fields into the settings and returns 0 when a run can start. On failure it returns 1
// after showing a box, and the settings keep whatever was read by then.
int get_absenta_dialog(Session& session) {
  AI::Absence_Settings& s = session.settings;
  K::WDialogSelect(Main_Dialog);
  s.Error = 0;
  // Called for its effect alone: an error left over from earlier must not be charged to the fields
  // read below.
  K::WInfoError();
  s.Code = field_text(1008, 40);
  s.Title = field_text(1018, 80);
  // There is room for more than the six numbers needed, so a seventh shows up as a wrong count.
  vx::rt::Vec<float> values(10, 0.0f);
  vx::rt::Vec<int> ivalues(10, 0);
  int count = 0;
  TT::GETNUM(vx::rt::trim(field_text(1020, 132)), values, ivalues, count);
  // The count alone decides about the cell, so the text tools' error state is cleared.
  TT::reset_err_text();
  if (count != 6) {
    GM::Show_Error_Message("Bad Cell Parameters!");
    s.Error = 1;
    return s.Error;
  }
  for (int i = 1; i <= 6; ++i) s.Cell(i) = values(i);
  bool bad = false;
  K::WDialogGetReal(1022, s.Wavelength);
  // Each read is followed by its own check. Once bad is true the later checks are skipped, which
  // does not change the outcome.
  bad = bad || K::WInfoError() != 0;
  int checked = 0;
  K::WDialogGetCheckBox(1006, checked);
  s.Centred = checked ? 'Y' : 'N';
  s.Check_Centred = checked != 0;
  int system = 0;
  K::WDialogGetMenu(System_List, system);
  // The range test guards the index. The blank entry, 7, gives ' ', which is refused below.
  s.System = system >= 1 && system <= 6 ? System_Letters[system - 1] : ' ';
  s.Reflection_File = field_text(1002, 256);
  K::WDialogGetReal(1012, s.Threshold);
  bad = bad || K::WInfoError() != 0;
  int format = 1;
  K::WDialogGetMenu(Format_List, format);
  if (format >= 1 && format <= 3) {
    s.Form = format - 1;
    s.Powder = false;
    K::WDialogGetReal(1027, s.N_Sigma);
  } else {
    s.Powder = true;
    K::WDialogGetReal(1010, s.Max_Angle);
    bad = bad || K::WInfoError() != 0;
    K::WDialogGetReal(1015, s.N_FWHM);
  }
  // Covers the last read of whichever branch ran, N_Sigma or N_FWHM.
  bad = bad || K::WInfoError() != 0;
  // A run without a crystal system has no range to test, and a powder run without a wavelength or with an angle
  // outside the half circle no s_max to generate reflections to.
  bad = bad || blank(s.Reflection_File.view()) || s.System == ' ';
  // The comparisons are written as negations so that a NaN, for which every comparison is false,
  // is refused along with zero and negative values.
  bad = bad || (s.Powder && (!(s.Wavelength > 0.0f) || !(s.Max_Angle > 0.0f) || s.Max_Angle > 180.0f));
  if (bad) {
    warn_input();
    s.Error = 1;
  }
  return s.Error;
}

// The dialog has to be registered and the window opened before the dialog is loaded, and the lists
// need their entries before put_absenta_dialog can select one. That call comes last, so the
// session's settings replace the starting values put here.
void open_main_window(Session& session) {
  register_dialogs();
  K::WInitialise();
  K::WindowOpen("Absenta Program", 0.6, 0.6, 0, 0, 20, 125);
  K::WDialogLoad(Main_Dialog);
  K::WDialogPutMenu(System_List, System_Entries, static_cast<int>(System_Entries.size()), 1);
  K::WDialogPutMenu(Format_List, Format_Entries, static_cast<int>(Format_Entries.size()), 1);
  // put_absenta_dialog skips an unset wavelength, so this gives the field a number to start from.
  K::WDialogPutReal(1022, 0.0f, "(F12.4)");
  // The powder limits stand in their fields from the start, so that choosing powder data later needs no typing.
  K::WDialogPutReal(1010, session.settings.Max_Angle, "(F8.4)");
  K::WDialogPutReal(1015, session.settings.N_FWHM, "(F8.4)");
  K::WDialogPutCheckBox(1006, 1);
  K::WDialogShowInPane(0);
  put_absenta_dialog(session);
}

// Handles one message and tells the loop whether to go on. A close request and the Exit button end
// the program; everything else returns Go_On.
Turn handle_message(Session& session, int kind, int field, int value2) {
  AI::Absence_Settings& s = session.settings;
  K::WDialogSelect(Main_Dialog);
  if (kind == K::CloseRequest) return Turn::Leave;
  // Both numbers must name the format list. A message that pairs it with another field falls
  // through and changes nothing.
  if (kind == K::FieldChanged && field == Format_List && value2 == Format_List) {
    int entry = 1;
    K::WDialogGetMenu(Format_List, entry);
    if (entry >= 1 && entry <= 3) {
      // List entries count from 1 and Form from 0, so entry 3, the CIF format, becomes Form 2.
      s.Form = entry - 1;
      s.Powder = false;
    } else {
      s.Powder = true;
    }
    set_field_states(entry);
    return Turn::Go_On;
  }
  if (kind != K::PushButton) return Turn::Go_On;
  switch (field) {
    case 9:
      help(s);
      break;
    case 1003:
      browse(s);
      break;
    case 1028: {
      // Whatever the search ends in, its box has said it and the dialog stays with all that was typed.
      Box_Reporter boxes;
      // The search starts only with complete input; get_absenta_dialog has already shown a box
      // otherwise. The groups found are kept in the session.
      if (get_absenta_dialog(session) == 0) Absenta_Search::search_groups_by_absences(s, boxes, session.candidates);
      break;
    }
    case 1029:
      // The closing lines are written only if the user still has the info window open.
      if (GM::Info_Window_Open) {
        GM::Write_Info_Window("   ");
        GM::Write_Info_Window(" Program finished OK!");
        GM::Write_Info_Window("   ");
      }
      K::WDialogUnload(Main_Dialog);
      return Turn::Leave;
    default:
      break;
  }
  return Turn::Go_On;
}

// Reads the job file, if one was named, then opens the dialog and handles messages until one asks
// to leave.
bool run_absence_test(Session& session) {
  AI::Absence_Settings& s = session.settings;
  s.Error = 0;
  if (!blank(s.Job_File.view())) {
    Box_Reporter boxes;
    AI::read_absenta_qvl(s, boxes);
    // Its box has said what was wrong: the dialog opens with what the file gave, for the user to mend and run.
    if (s.Error != 0 && std::string_view(System_Letters).find(s.System) == std::string_view::npos) s.System = 'M';
    // Cleared so that a faulty job file does not count as a failure of the session; the dialog
    // starts without an error.
    s.Error = 0;
  }
  open_main_window(session);
  // handle_message relies on field changes to switch the enabled fields when another format is
  // chosen.
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    // Closing the "Info Window" closes that window only.
    if (kind == K::CloseRequest && !m.dialog && m.win != 0 && m.win == GM::Info_Window_Handle) {
      GM::Close_Info_Window();
      continue;
    }
    // Messages from elsewhere are dropped, except close requests: those that are not for the info
    // window reach handle_message and end the loop.
    if (kind != K::CloseRequest && (!m.dialog || m.win != Main_Dialog)) continue;
    if (handle_message(session, kind, m.value1, m.value2) == Turn::Leave) break;
  }
  return true;
}

// Runs the program from start to end: the kit must start before anything else, and the command
// line comes after absenta_init because it needs the separator set there.
void absenta_main() {
  if (!K::Start_Or_Say("The absences program")) vx::rt::stop(1);
  Session session;
  absenta_init(session);
  std::vector<std::string> args;
  // Only the first argument is used; further ones are ignored.
  if (vx::rt::command_argument_count() >= 1) args.push_back(vx::rt::get_command_argument(1));
  absenta_command_line(session, args);
  const bool ended_well = run_absence_test(session);
  // Released after the loop has ended, since Browse and the search can still be called while it
  // runs.
  ORVL_Symmetry_Tables::Release_Setting_Table();
  GM::Close_Info_Window();
  K::WindowClose();
  if (!ended_well) vx::rt::stop(1);
}

}  // namespace Absenta_Dialog
