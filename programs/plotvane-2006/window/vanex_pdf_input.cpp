/*
 * Runs the dialog that turns a crystal structure and calculation parameters into a .qvl input
 * file. An import fills the structure records and the panels are written from them; a Save goes
 * the other way, reading the fields, rebuilding the records from the panel texts and then writing
 * the file. The steps share one record that outlives the dialog, so a later opening can start from
 * the last Save. New structures are built in local variables and stored after their checks pass,
 * so refused input leaves the earlier structure in place.
 */
#include "window/vanex_pdf_input.hpp"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "vanex_dialogs.hpp"
#include "window/vanex_sequential_dialog.hpp"

// Exposes the record for writing. Code outside gets the const view through Pdf_Input(), so changes
// to the saved state stay within this dialog's code and the tests.
struct vanex_dialogs::Pdf_Input_Access {
  static constexpr Pdf_Input_State& Values = Pdf_Input_Record::Values;
};

namespace vanex_dialogs {

namespace {

// One mutable reference shared by the functions below; what one stores here, the next reads
// without it being passed along.
Pdf_Input_State& Input = Pdf_Input_Access::Values;

namespace K = vx::kit;
namespace SF = ORVL_Structure_Files;
namespace SY = ORVL_Crystallographic_Symmetry;
using ORVL_GUI_Messages::Show_Error_Message;
using vx::rt::sformat_fitted;

constexpr auto load_dialog = Load_Dialog<Register_Engine_Run_Dialogs>;
// Starting values in the order of Pdf_Real_Fields: Rmin 0.5, Rmax 20, step 0.01, Qmax 30, Qbroad
// 0.02, Qdamp 0.012, then the two sharpening coefficients. Reordering one array means reordering
// the names and fields with it.
constexpr float Resource_Values[8] = {0.5f, 20.0f, 0.01f, 30.0f, 0.02f, 0.012f, 0.1f, 0.2f};
constexpr const char* Default_Output = "PDF_QVL_File.qvl";
constexpr const char* Real_Format = "(f10.4)";
// The atoms panel is read through one text; the kit's field holds what the user typed, however long.
constexpr std::size_t Panel_Text_Room = 1 << 20;

// Ties an import button to its file filter, its title and the format word given to the structure
// reader, so a further format needs a table row rather than a new branch.
struct Import_Kind {
  int button;
  const char* filter;
  const char* title;
  const char* kind;
  const char* zero_atoms;
};
constexpr Import_Kind Imports[4] = {
    {Button_Import_Cif, "Select a CIF file (*.cif)|*.cif|", "Import a CIF to a QVL file", "CIF",
     "The number of atoms is zero!, Check the CIF file "},
    {Button_Import_Qvl, "Select a QVL file (*.qvl)|*.qvl|", "Import a QVL file", "QVL",
     "The number of atoms is zero!, Check the QVL file "},
    {Button_Import_Pcr, "Select a PCR file (*.pcr)|*.pcr|", "Import a PCR file", "PCR",
     "The number of atoms is zero!, Check the PCR file "},
    {Button_Import_Shelx, "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "Import a SHELX file", "SHX",
     "The number of atoms is zero!, Check the SHELX file "},
};

// The kit writes into a string that already has its length, so the buffer is filled with blanks
// first and the padding trimmed afterwards; room is the length offered to the kit.
std::string field_text(int field, std::size_t room) {
  std::string t(room, ' ');
  K::WDialogGetString(field, t);
  return vx::rt::trim(t);
}

// Fills the fields alone. The saved record is not touched, so a Cancel after this leaves it
// unchanged.
void put_resource_values() {
  for (int k = 0; k < 8; ++k) K::WDialogPutReal(Pdf_Real_Fields[k], Resource_Values[k], Real_Format);
  K::WDialogPutString(Field_Pdf_Output, Default_Output);
  K::WDialogPutRadioButton(Radio_Pdf_Neutrons);
}

// Rebuilds the panels from the structure records instead of the saved texts, so they show the last
// accepted structure. Any radiation value other than 2 selects neutrons.
void put_saved_values() {
  std::string cell, group, atoms;
  Fill_Structure_Panel(cell, group, atoms);
  for (int k = 0; k < 8; ++k) K::WDialogPutReal(Pdf_Real_Fields[k], Input.values(k + 1), Real_Format);
  K::WDialogPutString(Field_Pdf_Output, Input.output_name);
  K::WDialogPutRadioButton(Input.radiation == 2 ? Radio_Pdf_Xrays : Radio_Pdf_Neutrons);
}

// Replaces the structure with one read from a chosen file. Cancelling the file selection returns
// before anything is stored.
void import_structure(const Import_Kind& k) {
  vx::rt::Text<512> name = Input.import_name;
  K::WSelectFile(k.filter, K::DirChange | K::AppendExt, name, k.title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || name.trimmed().empty()) return;
  Input.import_name = name.trimmed();
  // Read into temporaries: a file the library refuses leaves the panel and the records as they were.
  ORVL_Cell_Metrics::Cell_Type cell{};
  SY::Space_Group group{};
  ORVL_Atoms::Atom_List atoms{};
  SF::Read_Structure_File(Input.import_name, cell, group, atoms, k.kind);
  // The file selection came in between, so the dialog is made current again before its fields are
  // filled.
  K::WDialogSelect(Dialog_Pdf_Input);
  // A file that reads without error but yields no atoms is refused too. The reader's own message
  // is preferred; the table's zero-atoms text stands in when there is none.
  if (SF::Format_Error || atoms.Atom_Count < 1) {
    const std::string why = SF::Format_Error_Message.trimmed();
    Show_Error_Message(SF::Format_Error && !why.empty() ? why : std::string(k.zero_atoms));
    return;
  }
  // Past this point the structure is accepted. The panels are filled from the stored records, so
  // the two agree.
  Input.cell = cell;
  Input.group = group;
  Input.atoms = std::move(atoms);
  std::string c, g, a;
  Fill_Structure_Panel(c, g, a);
}

// Steps 1 to 4 of a Save: the fields into the module's values; false (said) when a real field is not a number.
bool take_fields() {
  K::WDialogSelect(Dialog_Pdf_Input);
  for (int k = 0; k < 8; ++k) {
    // Starts from the stored value. Numbers are stored one at a time, so a bad Qmax stops the loop
    // after Rmin, Rmax and step have already been updated.
    float v = Input.values(k + 1);
    // Clears any older kit error, so the test after the read can only be about this field.
    K::WInfoError();
    K::WDialogGetReal(Pdf_Real_Fields[k], v);
    if (K::WInfoError() != K::ErrNone) {
      Show_Error_Message(std::string("The value of the field ") + Pdf_Real_Names[k] + " is not a number");
      return false;
    }
    Input.values(k + 1) = v;
  }
  Input.output_name = field_text(Field_Pdf_Output, 512);
  int position = 1;
  // Returns the position of the chosen button within its group, counted from 1, so 2 is the X-ray
  // button; the word derived from it ends up on the JOBTYPE line.
  K::WDialogGetRadioButton(Radio_Pdf_Neutrons, position);
  Input.radiation = position;
  Input.radiation_word = position == 2 ? "X-rays" : "Neutrons";
  Input.cell_text = field_text(Field_Pdf_Cell, 132);
  Input.group_text = field_text(Field_Pdf_Group, 132);
  Input.atoms_text = field_text(Field_Pdf_Atoms, Panel_Text_Room);
  return true;
}

// Wants at least six words, each a number to its last character: "5.4309(2)" stops at the bracket
// and is refused. Words after the sixth are ignored, and the outputs are untouched on failure.
bool six_numbers(std::string_view text, vx::rt::V3<float>& lengths, vx::rt::V3<float>& angles) {
  std::istringstream in{std::string(text)};
  std::string word;
  float v[6];
  for (int k = 0; k < 6; ++k) {
    if (!(in >> word)) return false;
    char* end = nullptr;
    v[k] = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
  }
  lengths = {v[0], v[1], v[2]};
  angles = {v[3], v[4], v[5]};
  return true;
}

std::string left_adjusted(const std::string& s) {
  const std::size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

}  // namespace

// "A\r\n\r\nB" is three lines but gives "A" and "B" with count 2. Blank lines are dropped from the
// result yet still count towards the limit. On false, count stays 0 although lines may already
// hold entries.
bool Split_Text_Lines(std::string_view text, std::vector<std::string>& lines, int& count) {
  lines.clear();
  count = 0;
  std::size_t start = 0;
  int segments = 0;
  while (start <= text.size()) {
    std::size_t lf = text.find('\n', start);
    const bool last = lf == std::string_view::npos;
    std::string_view segment = text.substr(start, last ? std::string_view::npos : lf - start);
    if (!segment.empty() && segment.back() == '\r') segment.remove_suffix(1);
    // A closing line feed leaves an empty remainder, which is not a line: "A\n" counts as one. An
    // empty text ends here as well and succeeds with count 0.
    if (last && segment.empty()) break;
    if (++segments > Max_Panel_Lines) return false;
    std::string line(segment.substr(0, 132));
    // Tested after the cut, so a line whose first 132 characters are blank is dropped.
    if (vx::rt::len_trim(line) > 0) lines.push_back(std::move(line));
    if (last) break;
    start = lf + 1;
  }
  count = static_cast<int>(lines.size());
  return true;
}

void Fill_Structure_Panel(std::string& cell_text, std::string& group_text, std::string& atoms_text) {
  const ORVL_Cell_Metrics::Cell_Type& c = Input.cell;
  // The field widths also separate the numbers, since six_numbers splits at white space: an angle
  // of 120.0000 takes 8 of its 10 characters and leaves two blanks.
  cell_text = sformat_fitted("(3f12.5,3f10.4)", c.Lengths(1), c.Lengths(2), c.Lengths(3), c.Angles(1), c.Angles(2),
                             c.Angles(3));
  group_text = Input.group.HM_Symbol.trimmed();
  atoms_text.clear();
  const ORVL_Atoms::Atom_List& list = Input.atoms;
  // Bounded by both the count and the array's size, so a count larger than the storage cannot run
  // past the end.
  for (int i = 1; i <= list.Atom_Count && i <= list.Atoms.size(); ++i) {
    const ORVL_Atoms::Atom_Record& a = list.Atoms(i);
    atoms_text.append("Atom ").append(a.Label.trimmed()).append("  ").append(vx::rt::fit(a.Chemical_Symbol.view(), 2));
    atoms_text.append("  ").append(sformat_fitted("(5f9.5)", a.Position(1), a.Position(2), a.Position(3), a.B_Iso,
                                                  a.Occupancy));
    atoms_text.append("\r\n");
    // An anisotropic atom takes a second line, which counts towards the panel limit: 200 such
    // atoms fill 400 lines, and 201 would be refused at a Save.
    if (a.Thermal_Kind == "aniso") {
      const auto& u = a.Displacement_Tensor;
      atoms_text.append(vx::rt::fit(a.Displacement_Kind.view(), 4)).append("    ");
      atoms_text.append(sformat_fitted("(6f12.6)", u(1), u(2), u(3), u(4), u(5), u(6))).append("\r\n");
    }
  }
  K::WDialogSelect(Dialog_Pdf_Input);
  K::WDialogPutString(Field_Pdf_Cell, vx::rt::trim(cell_text));
  K::WDialogPutString(Field_Pdf_Group, vx::rt::trim(group_text));
  K::WDialogPutString(Field_Pdf_Atoms, vx::rt::trim(atoms_text));
}

void Read_Structure_Panel(std::string_view cell_text, std::string_view group_text, std::string_view atoms_text,
                          int& ierr, std::string& message) {
  // Set to failure first, so each early return reports one; success is set on the last line, after
  // the records are stored.
  ierr = -1;
  message.clear();
  vx::rt::V3<float> lengths{}, angles{};
  if (!six_numbers(cell_text, lengths, angles)) {
    message = "Error reading the cell panel!";
    return;
  }
  ORVL_Cell_Metrics::Cell_Type cell{};
  ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, cell);
  SY::Space_Group group{};
  // The library keeps its error in a shared flag; without the reset, an earlier failure would
  // refuse a good symbol.
  SY::Reset_Symmetry_Error();
  SY::Set_SpaceGroup(vx::rt::trim(group_text), group);
  if (SY::Symmetry_Error) {
    message = SY::Symmetry_Error_Message.trimmed();
    if (message.empty()) message = "Error reading the space group!";
    return;
  }
  std::vector<std::string> lines;
  int count = 0;
  if (!Split_Text_Lines(atoms_text, lines, count)) {
    message = "Too many lines in the atoms panel (at most 400)";
    return;
  }
  int n_atoms = 0;
  SF::Text_Lines text;
  text.allocate(count);
  for (int i = 1; i <= count; ++i) {
    text(i) = left_adjusted(lines[static_cast<std::size_t>(i - 1)]);
    // Counts atoms by the first four letters in any case, which is why leading blanks are removed
    // first. Tensor lines do not count.
    if (vx::rt::upper(vx::rt::fit(text(i), 4)) == "ATOM") ++n_atoms;
  }
  ORVL_Atoms::Atom_List atoms{};
  int error = 0;
  ORVL_Atoms::Allocate_Atom_List(n_atoms, atoms, error);
  if (error != 0) {
    message = "Error reading the atoms panel!";
    return;
  }
  SF::Init_Format_Error();
  if (count > 0) SF::Read_QVL_Atoms(text, 1, count, atoms);
  // The reader must deliver as many atoms as there were "Atom" lines; a difference means that a
  // line was not understood, and the whole panel is refused.
  if (SF::Format_Error || atoms.Atom_Count != n_atoms) {
    message = "Error reading the atoms panel!";
    return;
  }
  Input.cell = cell;
  Input.group = group;
  Input.atoms = std::move(atoms);
  ierr = 0;
}

// The failure message is prepared in advance and remains in place on success, so callers must go
// by the return value.
bool Write_Pdf_Input(std::string_view file, bool imported, std::string& message) {
  const std::string name = vx::rt::trim(file);
  message = "Unable to create " + name;
  if (name.empty()) return false;
  const auto& v = Input.values;
  // The file's order differs from that of the values: the range line takes Rmin, step, Rmax as 1,
  // 3, 2, giving 0.5, 0.01, 20 with the starting values, and DAMP takes value 6 before BROAD takes
  // value 5.
  std::vector<std::string> head = {
      "PATTERN_1   1.00",
      imported ? std::string("Title   QVL-file imported from file:").append(vx::rt::trim(Input.import_name))
               : std::string("Title   QVL-file created by plotvane-2006:"),
      "!           Rmin    Rstep     Rmax ",
      std::string("PDF_RANGE ").append(sformat_fitted("(3f9.4)", v(1), v(3), v(2))),
      std::string("QMAX  ").append(sformat_fitted("(f9.4)", v(4))),
      std::string("DAMP  ").append(sformat_fitted("(f9.4)", v(6))),
      std::string("BROAD ").append(sformat_fitted("(f9.4)", v(5))),
      "JOBTYPE " + Input.radiation_word,
      "PHASE_01   1.00"};
  int unit = 0;
  ORVL_Text_Tools::Get_Free_Unit(unit);
  if (unit < 1 || !Staged_Output::Open(unit, name).ok()) return false;
  for (const std::string& line : head) vx::rt::write(unit, "(a)", line);
  SF::Write_QVL(unit, Input.cell, Input.group, Input.atoms);
  // Checked before anything else is written, so a refused structure discards the staged output
  // instead of committing a partial file.
  if (SF::Format_Error) {
    message = SF::Format_Error_Message.trimmed();
    Staged_Output::Discard(unit, name);
    return false;
  }
  vx::rt::write(unit, "(a)", std::string("DELTAS").append(sformat_fitted("(2f9.4)", v(7), v(8))));
  return Staged_Output::Commit(unit, name).ok();
}

// Both results are set to their Cancel values at once, so a dialog that fails to load reports the
// same as a Cancel.
void Prepare_Pdf_Input(vx::rt::TextRef file, int& run) {
  file = "";
  run = 0;
  if (!load_dialog(Dialog_Pdf_Input)) return;
  put_resource_values();
  // These texts are filled by a Save, so a structure that was imported without one does not bring
  // the saved values back.
  if (!Input.cell_text.empty() && !Input.group_text.empty() && !Input.atoms_text.empty())
    put_saved_values();
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  K::WMessageEnable(K::FieldChanged, 1);
  bool imported = false;
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (!m.dialog || m.win != Dialog_Pdf_Input) continue;
    // Closing the window is treated as Cancel; messages other than a button press become 0 and are
    // skipped.
    const int button = kind == K::CloseRequest ? K::IDCANCEL : kind == K::PushButton ? m.value1 : 0;
    if (button == 0) continue;
    if (button == K::IDCANCEL) break;
    bool handled = false;
    for (const Import_Kind& k : Imports) {
      if (button != k.button) continue;
      import_structure(k);
      imported = true;
      handled = true;
    }
    if (handled || (button != Button_Pdf_Save && button != Button_Pdf_Run)) continue;
    if (!take_fields()) continue;
    int ierr = 0;
    std::string message;
    // Rebuilds the records from the panels, so edits typed after an import reach the file. This
    // must precede the write, which takes its structure from the records.
    Read_Structure_Panel(Input.cell_text, Input.group_text, Input.atoms_text, ierr, message);
    // The write is tried only after the panels were accepted. Either failure leaves its own
    // message, and the dialog stays open for another attempt.
    if (ierr != 0 || !Write_Pdf_Input(Input.output_name, imported, message)) {
      Show_Error_Message(message);
      continue;
    }
    file = Input.output_name;
    if (button == Button_Pdf_Run) run = -1;
    break;
  }
  // Cancel and a successful Save both leave the loop through here, so the field messages are
  // switched off and the dialog unloaded either way.
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog_Pdf_Input);
}

}  // namespace vanex_dialogs
