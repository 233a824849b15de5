// The simulator's main window: its menu, dialog 102 as its content, the message loop and the dialog's reactions, the result viewers.
#include "Diffsim_Window.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Diffsim_Job_Dialog.hpp"
#include "File_Viewer.hpp"
#include "Main_Loop.hpp"
#include "Operating_System.hpp"
#include "core/Diffsim_Calculation.hpp"
#include "core/Diffsim_Job.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace Diffsim_Window {

namespace {

namespace DC = Diffsim_Calculation;
namespace DD = Diffsim_Job_Dialog;
namespace DJ = Diffsim_Job;
namespace K = vx::kit;
namespace GM = ORVL_GUI_Messages;

// Takes the dialog's present contents as the unedited state that may_end compares with. It has to
// be called after the last field is filled, or the program's own filling would count as an edit by
// the user.
void keep_contents(DC::Simulation& sim) { sim.kept_contents = K::WDialogContents(DD::Main_Dialog); }

// The commands that need a job.
constexpr int Job_Commands[] = {Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Print, Cmd_Calculate};
// Every job field, in the order the start disables them.
constexpr int Job_Fields[] = {DD::Field_Title, DD::Field_Group, DD::Field_Cell, DD::Field_Supercell_On,
                              DD::Field_Box_Side, DD::Field_Supercell, DD::Field_Atom_Count, DD::Field_Atoms,
                              DD::Field_Lambda, DD::Field_Xrays, DD::Field_Neutrons, DD::Field_Widths,
                              DD::Field_Range, DD::Field_Background, DD::Field_Lorentzian, DD::Field_Gaussian,
                              DD::Field_Work_Dir, DD::Field_Browse, DD::Field_Output_File, DD::Field_Save_Atoms,
                              DD::Field_Save_Reflections};
// The atom grid never has fewer rows than this after a job is shown, nor fewer than Edit_Rows while edited.
constexpr int Shown_Rows = 5;
constexpr int Edit_Rows = 9;
// Must match the columns atom_columns defines: two of text and five of reals. atom_rows uses it to
// set the state of each cell in a row.
constexpr int Atom_Columns = 7;
// Caps both the spinner's range and the rows atom_rows is asked for when the count is edited.
constexpr int Most_Atoms = 100000;

std::vector<K::Grid_Column> real_columns(std::initializer_list<const char*> titles, const char* format) {
  std::vector<K::Grid_Column> out;
  for (const char* t : titles) out.push_back({K::Field_Kind::Real, t, format});
  return out;
}
// The column definitions of the cell, width, range, supercell and atom grids (dialogs 101, 103, 104, 106, 107).
// show_job_in_dialog puts a job's numbers with at least these decimals.
std::vector<K::Grid_Column> cell_columns() {
  // The order is a contract: the job is read and shown by column number, with the lengths in
  // columns 1 to 3 and the angles in 4 to 6. The same holds for the other grids below, so a column
  // moved here must be moved in read_job_from_dialog and show_job_in_dialog as well.
  std::vector<K::Grid_Column> c = real_columns({"a", "b", "c"}, "(F10.4)");
  for (const K::Grid_Column& g : real_columns({"Alpha", "Beta", "Gamma"}, "(F10.3)")) c.push_back(g);
  return c;
}
std::vector<K::Grid_Column> width_columns() { return real_columns({"U", "V", "W", "X"}, "(F10.5)"); }
std::vector<K::Grid_Column> range_columns() { return real_columns({"T_min", "Step", "T_max"}, "(F10.3)"); }
std::vector<K::Grid_Column> supercell_columns() {
  return {{K::Field_Kind::Integer, "N1", ""}, {K::Field_Kind::Integer, "N2", ""}, {K::Field_Kind::Integer, "N3", ""}};
}
std::vector<K::Grid_Column> atom_columns() {
  std::vector<K::Grid_Column> c{{K::Field_Kind::Text, "Label", ""}, {K::Field_Kind::Text, "Chem", ""}};
  for (const K::Grid_Column& g : real_columns({"x/a", "y/b", "z/c", "Biso", "Occ"}, "(F10.4)")) c.push_back(g);
  return c;
}

// Has to run before the window is opened and the dialog loaded, since both are then asked for by
// number only.
void register_resources() {
  K::Menu_Resource m;
  // The entries numbered 0 only open a submenu; those with a Cmd_ number are the ones run_command
  // acts on.
  m.items = {{0, "&File", {{Cmd_New, "New", {}, false, ""},
                           {Cmd_Template, "Template", {}, false, ""},
                           {Cmd_Open, "Open", {}, false, ""},
                           {Cmd_Close, "Close", {}, false, ""},
                           {Cmd_Save, "Save", {}, false, ""},
                           {Cmd_Save_As, "Save as ...", {}, false, ""},
                           {Cmd_Print, "Print", {}, false, ""},
                           {Cmd_Exit, "Exit", {}, false, ""}}, false, ""},
             {Cmd_Calculate, "Pattern Calculation", {}, false, ""},
             {Cmd_View, "View Results", {}, false, ""},
             {0, "&Help", {{Cmd_About, "About", {}, false, ""}, {Cmd_Manual, "Manual", {}, false, ""}}, false, ""}};
  // The string table's texts of the same numbers are the items' help in the status bar.
  m.help = {{Cmd_Open, "Open file"},   {Cmd_Save, "Save file"},   {Cmd_New, "New File"},
            {Cmd_Close, "Close file"}, {Cmd_Print, "Print file"}, {Cmd_Exit, "Exit of the program"},
            {Cmd_Calculate, "Pattern calculation"}, {Cmd_Manual, "Help"}};
  K::WMenuRegister(Main_Menu, m);

  K::WDialogRegister(DD::Main_Dialog, [](K::Dialog_Spec& d) {
    d.id = DD::Main_Dialog;
    d.caption = "Diffsim";
    d.add(DD::Field_Title, K::Field_Kind::Text, "Title:");
    // A grid gets its columns from the field that add returns and its row count through
    // fields.back(), so the line that sets the rows must directly follow the add of its own grid.
    d.add(DD::Field_Cell, K::Field_Kind::Grid, "Cell:").columns = cell_columns();
    d.fields.back().rows = 1;
    d.add(DD::Field_Group, K::Field_Kind::Text, "Space Group:");
    d.add(DD::Field_Xrays, K::Field_Kind::Radio, "X-Rays");
    // Joining the X-rays group makes this button the second of two, which is the position 2 that
    // the readers of the group take as neutrons.
    d.add(DD::Field_Neutrons, K::Field_Kind::Radio, "Neutrons").radio_group = DD::Field_Xrays;
    d.add(DD::Field_Lambda, K::Field_Kind::Real, "Lambda:", "(F10.5)");
    d.add(DD::Field_Widths, K::Field_Kind::Grid, "FWHM:").columns = width_columns();
    d.fields.back().rows = 1;
    d.add(DD::Field_Range, K::Field_Kind::Grid, "Range:").columns = range_columns();
    d.fields.back().rows = 1;
    d.add(DD::Field_Background, K::Field_Kind::Real, "Background:", "(F10.3)");
    d.add(DD::Field_Lorentzian, K::Field_Kind::Real, "Lorentzian:", "(F10.2)");
    d.add(DD::Field_Gaussian, K::Field_Kind::Real, "Gaussian:", "(F10.2)");
    d.add(DD::Field_Supercell_On, K::Field_Kind::CheckBox, "Activate SuperCell calculations");
    d.add(DD::Field_Box_Side, K::Field_Kind::Real, "Random distortion:", "(F10.3)");
    d.add(DD::Field_Supercell, K::Field_Kind::Grid, "SuperCell:").columns = supercell_columns();
    d.fields.back().rows = 1;
    d.add(DD::Field_Save_Atoms, K::Field_Kind::CheckBox, "Save a list for all Atoms generated");
    K::Field_Spec& count = d.add(DD::Field_Atom_Count, K::Field_Kind::IntSpinner, "Number of atoms:");
    count.min = 0;
    count.max = Most_Atoms;
    d.add(DD::Field_Atoms, K::Field_Kind::Grid, "Atoms:").columns = atom_columns();
    d.fields.back().rows = Shown_Rows;
    d.add(DD::Field_Work_Dir, K::Field_Kind::Text, "Work Directory:");
    // Placed beside the field added just before it, so it has to stay right after the work
    // directory.
    d.add(DD::Field_Browse, K::Field_Kind::PushButton, "Browse...").beside_previous = true;
    d.add(DD::Field_Output_File, K::Field_Kind::Text, "Output Data File:");
    d.add(DD::Field_Save_Reflections, K::Field_Kind::CheckBox, "Save a list of Reflections generated");
  });
}

// A job's number as the dialog shows it: the decimals of its field's format, and more where the value has them, so
// that the dialog read back (before every save) gives the job's own values.
std::string shown(float x, int decimals) { return vx::rt::trim(vx::rt::adjustl(DC::spaced_real(x, 0, decimals, true))); }
// The number is put as text, not as a real, so that the extra decimals shown may give are not cut
// to the field's format.
void put_real(int field, float x, int decimals) { K::WDialogPutString(field, shown(x, decimals)); }
void put_grid_real(int grid, int column, int row, float x, int decimals) {
  K::WGridPutCellString(grid, column, row, shown(x, decimals));
}

// The directory is taken from the process each time, whatever the session's names held before, so
// the field shows where files without a folder will go.
void put_work_directory(DC::Simulation& sim) {
  std::string here(255, ' ');
  K::IOsDirName(vx::rt::TextRef(here));
  sim.names.work_dir = vx::rt::trim(here);
  K::WDialogSelect(DD::Main_Dialog);
  K::WDialogPutString(DD::Field_Work_Dir, sim.names.work_dir.trimmed());
}

void set_supercell_fields(int state) {
  K::WDialogFieldState(DD::Field_Box_Side, state);
  K::WDialogFieldState(DD::Field_Supercell, state);
  K::WDialogFieldState(DD::Field_Save_Atoms, state);
}

// The atom grid for n atoms: at least `rows` rows, the cells of the atoms editable and those after them, up to
// that least count, read-only.
void atom_rows(int n, int rows) {
  K::WDialogFieldState(DD::Field_Atoms, K::FieldEnabled);
  // With n = 3 and rows = 5 the grid has 5 rows, 1 to 3 editable and 4 and 5 read-only. With n =
  // 12 and rows = 9 it has 12 rows, all editable, and the second loop does not run.
  K::WGridRows(DD::Field_Atoms, std::max(rows, n));
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= Atom_Columns; ++c) K::WGridStateCell(DD::Field_Atoms, c, r, K::CellEnabled);
  for (int r = n + 1; r <= rows; ++r)
    for (int c = 1; c <= Atom_Columns; ++c) K::WGridStateCell(DD::Field_Atoms, c, r, K::CellReadOnly);
}

// The Open dialog: the job file and job name from the chosen file; false when the user cancels.
bool choose_job_file(DC::Simulation& sim) {
  std::string here(255, ' ');
  K::IOsDirName(vx::rt::TextRef(here));
  // Padded to 512 characters so that the chosen path has more room than the starting pattern
  // takes.
  std::string chosen = vx::rt::fit(vx::rt::trim(here) + Operating_System::folder_separator() + "*.qvl", 512);
  K::WSelectFile("Powder Pattern Calculation File|*.qvl;*.cif|", K::DirChange, vx::rt::TextRef(chosen),
                 "Powder Pattern Calculation");
  // The names are touched only after this test, so a cancel leaves the session as it was.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return false;
  std::string file = vx::rt::trim(chosen);
  const size_t sep = file.find_last_of(Operating_System::folder_separator());
  // Only the part after the last separator is kept, so the file is then named relative to the
  // current directory.
  if (sep != std::string::npos) file = file.substr(sep + 1);
  sim.names.job_file = file;
  // Cut at the last dot: run.2.qvl gives the job name run.2. A name without a dot is the job name
  // as it stands.
  const size_t dot = file.rfind('.');
  sim.names.job_name = dot == std::string::npos ? file : file.substr(0, dot);
  return true;
}

}  // namespace

// The last loop must come after the one over Job_Fields, which would otherwise enable the box
// side, the supercell and the atom grid again when state is 1. Callers that want them open enable
// them afterwards.
void set_job_controls_state(int state) {
  for (int c : Job_Commands) K::WMenuSetState(c, K::ItemEnabled, state);
  K::WDialogSelect(DD::Main_Dialog);
  for (int f : Job_Fields) K::WDialogFieldState(f, state != 0 ? K::FieldEnabled : K::FieldDisabled);
  for (int f : {DD::Field_Box_Side, DD::Field_Supercell, DD::Field_Atoms}) K::WDialogFieldState(f, K::FieldDisabled);
}

void set_default_job(DC::Simulation& sim) {
  sim.job = DC::Pattern_Job{};
  // The sine of 75 degrees over 1.56, about 0.619. It holds until read_job_from_dialog derives the
  // limit from the job in the dialog.
  sim.job.sinthlmax = orvl_math_general::sind_sp(75.0f) / 1.56f;
}

// The order matters: resources are registered before the window and dialog that use them, and the
// dialog is loaded before set_job_controls_state selects it.
void open_main_window(DC::Simulation& sim) {
  K::WInitialise();
  register_resources();
  K::WindowOpen("Diffsim", 900, 780, Main_Menu, 0, 20, 125);
  K::WDialogLoad(DD::Main_Dialog);
  K::WDialogShowInPane(0);
  set_default_job(sim);
  set_job_controls_state(0);
  // Without this the edits of fields would not be reported and handle_field_change would have
  // nothing to react to.
  K::WMessageEnable(K::FieldChanged, 1);
  // The start's own contents are the first unedited state, so a window nobody has typed in can be
  // closed without a question.
  keep_contents(sim);
}

// Clearing the names leaves the job name empty, which makes the first save ask for a file. The
// group, cell and atoms of the former job stay in the session until read_job_from_dialog writes
// over them.
void new_pattern_job(DC::Simulation& sim) {
  sim.names = DC::Simulator_Names{};
  set_default_job(sim);
  set_job_controls_state(1);
  K::WDialogSelect(DD::Main_Dialog);
  for (int f : {DD::Field_Title, DD::Field_Group, DD::Field_Cell, DD::Field_Box_Side, DD::Field_Atoms,
                DD::Field_Lambda, DD::Field_Widths, DD::Field_Range, DD::Field_Background, DD::Field_Lorentzian,
                DD::Field_Gaussian, DD::Field_Output_File})
    K::WDialogClearField(f);
  for (int f : {DD::Field_Supercell_On, DD::Field_Save_Atoms, DD::Field_Save_Reflections}) K::WDialogPutCheckBox(f, 0);
  // A supercell of 1 by 1 by 1 is within the 1 to 99 that read_job_from_dialog accepts, so
  // switching the supercell on needs no entry here.
  for (int c = 1; c <= 3; ++c) K::WGridPutCellInteger(DD::Field_Supercell, c, 1, 1);
  // A count of 0 is refused when the job is read, so a new job cannot be saved or calculated until
  // atoms are entered.
  K::WDialogPutInteger(DD::Field_Atom_Count, 0);
  K::WDialogFieldState(DD::Field_Atoms, K::FieldDisabled);
  K::WDialogPutRadioButton(DD::Field_Xrays);
  put_work_directory(sim);
  keep_contents(sim);
}

// The counterpart of read_job_from_dialog: field and column numbers have to agree between the two,
// as the dialog is read back before a save or a calculation.
void show_job_in_dialog(DC::Simulation& sim) {
  set_job_controls_state(1);
  K::WDialogSelect(DD::Main_Dialog);
  const DC::Pattern_Job& j = sim.job;
  K::WDialogPutString(DD::Field_Title, j.title.trimmed());
  K::WDialogPutString(DD::Field_Group, sim.job_group.HM_Symbol.trimmed());
  for (int c = 1; c <= 3; ++c) {
    put_grid_real(DD::Field_Cell, c, 1, sim.job_cell.Lengths(c), 4);
    put_grid_real(DD::Field_Cell, c + 3, 1, sim.job_cell.Angles(c), 3);
  }
  if (sim.supercell.active) {
    K::WDialogPutCheckBox(DD::Field_Supercell_On, 1);
    set_supercell_fields(K::FieldEnabled);
    put_real(DD::Field_Box_Side, sim.supercell.D, 3);
    K::WGridPutCellInteger(DD::Field_Supercell, 1, 1, sim.supercell.N1);
    K::WGridPutCellInteger(DD::Field_Supercell, 2, 1, sim.supercell.N2);
    K::WGridPutCellInteger(DD::Field_Supercell, 3, 1, sim.supercell.N3);
  } else {
    set_supercell_fields(K::FieldDisabled);
  }
  // The count is held between 0 and the records really there: a count of 5 over 3 records shows 3,
  // a negative one shows none. The loop below can then not run past the list.
  const int na = std::min(std::max(sim.job_atoms.Atom_Count, 0), sim.job_atoms.Atoms.size());
  K::WDialogPutInteger(DD::Field_Atom_Count, na);
  K::WGridRows(DD::Field_Atoms, std::max(Shown_Rows, na));
  if (na > 0) {
    // set_job_controls_state has just disabled the atom grid; this enables it again, with the rows
    // beyond the atoms read-only.
    atom_rows(na, Shown_Rows);
    for (int r = 1; r <= na; ++r) {
      const ORVL_Atoms::Atom_Record& a = sim.job_atoms.Atoms(r);
      K::WGridPutCellString(DD::Field_Atoms, 1, r, a.Label.trimmed());
      K::WGridPutCellString(DD::Field_Atoms, 2, r, a.Chemical_Symbol.trimmed());
      for (int c = 1; c <= 3; ++c) put_grid_real(DD::Field_Atoms, c + 2, r, a.Position(c), 4);
      put_grid_real(DD::Field_Atoms, 6, r, a.B_Iso, 4);
      put_grid_real(DD::Field_Atoms, 7, r, a.Occupancy, 4);
    }
  } else {
    K::WDialogFieldState(DD::Field_Atoms, K::FieldDisabled);
  }
  put_real(DD::Field_Lambda, j.lambda, 5);
  K::WDialogPutRadioButton(j.radiation != 0 ? DD::Field_Neutrons : DD::Field_Xrays);
  put_grid_real(DD::Field_Widths, 1, 1, j.U, 5);
  put_grid_real(DD::Field_Widths, 2, 1, j.V, 5);
  put_grid_real(DD::Field_Widths, 3, 1, j.W, 5);
  put_grid_real(DD::Field_Widths, 4, 1, j.X, 5);
  put_grid_real(DD::Field_Range, 1, 1, j.Thmin, 3);
  put_grid_real(DD::Field_Range, 2, 1, j.step, 3);
  put_grid_real(DD::Field_Range, 3, 1, j.Thmax, 3);
  put_real(DD::Field_Background, j.bkg, 3);
  put_real(DD::Field_Lorentzian, j.Ls, 2);
  put_real(DD::Field_Gaussian, j.Gs, 2);
  put_work_directory(sim);
  // A data file the job already names is shown first; otherwise one is made from the job name, abc
  // giving abc_dfsm.dat. With neither, the field is left as it is.
  if (!sim.names.output_data_file.trimmed().empty())
    K::WDialogPutString(DD::Field_Output_File, sim.names.output_data_file.trimmed());
  else if (!sim.names.job_name.trimmed().empty())
    K::WDialogPutString(DD::Field_Output_File, sim.names.job_name.trimmed() + "_dfsm.dat");
  K::WDialogPutCheckBox(DD::Field_Save_Atoms, sim.supercell.save_atoms ? 1 : 0);
  K::WDialogPutCheckBox(DD::Field_Save_Reflections, sim.save_reflection_list ? 1 : 0);
  // Last, after the directory and the switches too, so that a job just shown counts as unedited.
  keep_contents(sim);
}

// A title that names its radiation in parentheses at its end (the default job's "(neutrons)") names the one chosen:
// the plot of an X-ray pattern is not titled as of neutrons. Any other title is the user's and stays as typed.
void retitle_for_radiation() {
  int position = 1;
  K::WDialogGetRadioButton(DD::Field_Xrays, position);
  K::WInfoError();
  vx::rt::Text<140> title;
  K::WDialogGetString(DD::Field_Title, title);
  std::string t = title.trimmed();
  const std::string want = position == 2 ? "(neutrons)" : "(X-rays)";
  for (const char* named : {"(neutrons)", "(X-rays)"}) {
    const std::string n = named;
    // The length is tested first because the sizes are unsigned: for a title shorter than the
    // ending the subtraction would wrap round to a huge position. Case is ignored, so with X-rays
    // chosen "SrTiO3 (NEUTRONS)" becomes "SrTiO3 (X-rays)".
    if (t.size() >= n.size() && vx::rt::lower(t.substr(t.size() - n.size())) == vx::rt::lower(n)) {
      t.replace(t.size() - n.size(), n.size(), want);
      K::WDialogPutString(DD::Field_Title, t);
      return;
    }
  }
}

// Handles only the fields that change something at once, such as other fields' states. The rest
// wait in the dialog until read_job_from_dialog collects them.
void handle_field_change(DC::Simulation& sim, int field) {
  K::WDialogSelect(DD::Main_Dialog);
  int on = 0;
  switch (field) {
    case DD::Field_Xrays:
    case DD::Field_Neutrons:
      retitle_for_radiation();
      break;
    case DD::Field_Supercell_On:
      K::WDialogGetCheckBox(DD::Field_Supercell_On, on);
      set_supercell_fields(on != 0 ? K::FieldEnabled : K::FieldDisabled);
      break;
    case DD::Field_Atom_Count: {
      int n = 0;
      K::WDialogGetInteger(DD::Field_Atom_Count, n);
      // A count still being typed may not read as a number. Its error is dropped here, so that it
      // is not charged to a later read, and n then decides alone.
      K::WInfoError();
      // Uses the larger least count, so that 2 atoms give 9 rows with 3 to 9 read-only. A count of
      // 0 or less closes the grid.
      if (n > 0) atom_rows(std::min(n, Most_Atoms), Edit_Rows);
      else K::WDialogFieldState(DD::Field_Atoms, K::FieldDisabled);
      break;
    }
    case DD::Field_Save_Atoms:
      K::WDialogGetCheckBox(DD::Field_Save_Atoms, on);
      sim.supercell.save_atoms = on != 0;
      break;
    case DD::Field_Save_Reflections:
      K::WDialogGetCheckBox(DD::Field_Save_Reflections, on);
      sim.save_reflection_list = on != 0;
      break;
    default:
      break;
  }
}

// Only the name and the field are set here; the process moves to the folder when
// read_job_from_dialog next reads the field.
void browse_work_directory(DC::Simulation& sim) {
  std::string here(255, ' ');
  K::IOsDirName(vx::rt::TextRef(here));
  std::string dir = vx::rt::fit(vx::rt::trim(here), 255);
  K::WSelectDir(0, vx::rt::TextRef(dir), "Selecting Work Directory for Diffsim");
  // On a cancel the current directory is put back into the field, replacing whatever was typed
  // there.
  sim.names.work_dir = K::WInfoDialog(K::ExitButtonCommon) == 1 ? vx::rt::trim(dir) : vx::rt::trim(here);
  K::WDialogSelect(DD::Main_Dialog);
  K::WDialogPutString(DD::Field_Work_Dir, sim.names.work_dir.trimmed());
}

void view_powder_listing(const DC::Simulation& sim) {
  // The name has no folder, so the listing is looked for in the current directory.
  const std::string listing = sim.names.job_name.trimmed() + ".powder";
  File_Viewer::view_file(listing, "Dfsm Text Editor");
}

void view_pattern_results(DC::Simulation& sim) {
  const std::string data = sim.names.output_data_file.trimmed();
  std::error_code ec;
  // The form with an error code does not throw; a path that cannot be examined counts as not
  // found.
  if (!std::filesystem::exists(data, ec)) {
    GM::Show_Error_Message("Sorry, the file " + data + " was not found");
    // The box has been shown already and error_message is not set here, so show_error adds no
    // second one. The state only marks the failure until handle_message clears it.
    sim.program_state = 1;
    return;
  }
  // The kit says nothing when the start fails: the user is told here.
  if (K::IOsCommand(Plot_Program, {data}, 0) < 0) {
    // The kit's code for the failed start is taken off here, so that a later check does not meet
    // it.
    K::WInfoError();
    GM::Show_Error_Message(std::string("Sorry, the program ") + Plot_Program + " could not be started");
    sim.program_state = 1;
  }
}

namespace {

// The help and print commands say what they did, or why they could not: a command that does nothing looks broken.
void show_about() {
  K::WMessageBox(K::OkOnly, K::InformationIcon, 1, "Diffsim\rPowder diffraction pattern calculation", "About Diffsim");
}

// The caller runs init_err_kit before its kit command, so that the text and the code found here
// belong to that command. Nothing is shown when the code is 0.
void show_kit_failure() {
  const std::string why = K::Err_Kit_Mess.trimmed();
  if (K::WInfoError() != 0) GM::Show_Error_Message(why);
}

void show_manual() {
  vx::rt::Text<512> suite;
  // The manual is found through the environment variable VARDEX, as diffsim.html in its Html
  // folder.
  K::IOsVariable("VARDEX", suite);
  const char sep = Operating_System::folder_separator();
  K::init_err_kit();
  K::WHelpFile(suite.trimmed() + sep + "Html" + sep + "diffsim.html");
  show_kit_failure();
}

// The listing of the last calculation goes to the printer, as View Results shows it.
void print_listing(const DC::Simulation& sim) {
  const std::string listing = sim.names.job_name.trimmed() + ".powder";
  std::error_code ec;
  // Stricter than a test for existence: a folder of that name is turned away too.
  if (!std::filesystem::is_regular_file(listing, ec)) {
    GM::Show_Info_Message("The file " + listing + " does not exist!");
    return;
  }
  K::init_err_kit();
  K::WHardcopyOptionsText();
  // Prints only when the options were confirmed.
  if (K::WInfoDialog(K::ExitButtonCommon) == 1) K::IGrHardcopyTextFile(listing);
  show_kit_failure();
}

// The session's failure of the last step, in its box: the core hands the message back, the window shows it.
void show_error(DC::Simulation& sim) {
  // Both conditions are needed, as view_pattern_results leaves state 1 after showing its own box.
  // The text is cleared in any case, so an old message cannot turn up after a later command.
  if (sim.program_state == 1 && !sim.error_message.empty()) GM::Show_Error_Message(sim.error_message);
  sim.error_message.clear();
}

// Whether the program may end: a job edited since it was last begun, read or saved is saved, left or kept at the
// user's word.
bool may_end(DC::Simulation& sim) {
  // Compares what the dialog holds with the copy keep_contents took, so an edit that was typed
  // back to its old value does not raise the question.
  if (K::WDialogContents(DD::Main_Dialog) == sim.kept_contents) return true;
  switch (GM::Ask_Save_Modifications()) {
    case 1:
      DD::read_job_from_dialog(sim);
      // Saving counts only when the dialog reads and the file is written. A bad cell value or a
      // cancelled file dialog gives false, and the program stays open with the edits in place.
      return sim.program_state == 0 && DD::save_pattern_job(sim);
    case 2: return true;
    default: return false;
  }
}

// Expects state 0 on entry, since the commands test the state after a step and the steps set it
// only on failure. handle_message puts it back to 0 after each command.
void run_command(DC::Simulation& sim, int command) {
  switch (command) {
    case Cmd_New:
      new_pattern_job(sim);
      break;
    case Cmd_Template:
      DD::write_job_template(sim);
      // After a cancel with no job file named there is nothing to show, and the dialog keeps what
      // the user has typed.
      if (sim.program_state == 0 && !sim.names.job_file.trimmed().empty()) show_job_in_dialog(sim);
      break;
    case Cmd_Open: {
      // A cancelled dialog leaves the window and the job as they were.
      const DC::Simulator_Names before = sim.names;
      if (!choose_job_file(sim)) break;
      DJ::read_pattern_job(sim);
      if (sim.program_state == 0) show_job_in_dialog(sim);
      else sim.names = before;
      break;
    }
    case Cmd_Close:
      DD::read_job_from_dialog(sim);
      if (sim.program_state != 0) break;
      if (!DD::save_pattern_job(sim)) break;  // a job that could not be saved stays open
      // new_pattern_job enables the commands and fields, so the call that disables them has to
      // come second.
      new_pattern_job(sim);
      set_job_controls_state(0);
      break;
    case Cmd_Save:
      DD::read_job_from_dialog(sim);
      // The unedited state moves forward only after a successful write; after a failed one the
      // edits still count as unsaved.
      if (sim.program_state == 0 && DD::save_pattern_job(sim)) keep_contents(sim);
      break;
    case Cmd_Save_As:
      DD::read_job_from_dialog(sim);
      if (sim.program_state != 0) break;
      // The empty job name is what makes save_pattern_job open its dialog instead of writing over
      // the present file.
      sim.names.job_name = "";
      if (DD::save_pattern_job(sim)) keep_contents(sim);
      break;
    case Cmd_Exit:
      // State -1 is the signal to end; handle_message turns it into false for the loop.
      if (may_end(sim)) sim.program_state = -1;
      break;
    case Cmd_Calculate:
      DD::read_job_from_dialog(sim);
      if (sim.program_state != 0) break;
      // Works on the job just read from the dialog. Nothing is saved, so edits still count as
      // unsaved afterwards.
      DC::calculate_powder_pattern(sim);
      if (sim.program_state == 0) view_pattern_results(sim);
      break;
    case Cmd_View:
      view_powder_listing(sim);
      break;
    case Cmd_Print:
      print_listing(sim);
      break;
    case Cmd_About:
      show_about();
      break;
    case Cmd_Manual:
      show_manual();
      break;
    default:
      break;
  }
}

}  // namespace

// Leaves the state as the command set it: handle_message still has to tell the end, -1, from a
// failure, 1.
void diffsim_menu(DC::Simulation& sim, int command) {
  run_command(sim, command);
  show_error(sim);
}

bool handle_message(DC::Simulation& sim, int itype, const K::Win_Message& msg) {
  // The tests run left to right, so the question about unsaved edits comes up only for a close
  // request of the main window. When the program may not end, the request is swallowed here and
  // the loop goes on; otherwise it passes on to dispatch.
  if (itype == K::CloseRequest && Main_Loop::closes_main_window(msg) && !may_end(sim)) {
    show_error(sim);
    if (sim.program_state == 1) sim.program_state = 0;
    return true;
  }
  return Main_Loop::dispatch(
      {[&sim](int command) {
         diffsim_menu(sim, command);
         if (sim.program_state == -1) return false;
         // The failure has been shown by now. Left at 1, the state would make the next command
         // stop after its first step.
         if (sim.program_state == 1) sim.program_state = 0;
         return true;
       },
       [&sim](const K::Win_Message& m) {
         if (m.value1 == DD::Field_Browse) browse_work_directory(sim);
       },
       [&sim](const K::Win_Message& m) { handle_field_change(sim, m.value1); }},
      itype, msg);
}

// The session lives here for the whole run of the loop, which is why the two functions can hold it
// by reference.
int diffsim_main() {
  DC::Simulation sim;
  return Main_Loop::run(
      "The simulator",
      [&sim] {
        open_main_window(sim);
        return true;
      },
      [&sim](int itype, const K::Win_Message& msg) { return handle_message(sim, itype, msg); });
}

}  // namespace Diffsim_Window
