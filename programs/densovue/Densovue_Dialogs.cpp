// The dialog is one kit dialog whose tab pages hold the fields of the eight page resources: a page handler selects
// dialog 116 where its resource would select its own page. The driver takes the events itself while the dialog is
// up, so a page acts on the changes of its own fields only while its tab is the current one.
#include "Densovue_Dialogs.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "core/Densovue_Commands.hpp"
#include "core/Densovue_State.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Dialogs {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace M = Densovue_Main;
namespace ST = ORVL_Symmetry_Tables;
using K::Field_Kind;

namespace {

// Texts read from the fields: a name longer than the viewer keeps does not fit and counts as undefined.
constexpr std::size_t Title_Length = 80;
// Room for one text read from a field. A text that fills it completely may have been cut, so
// field_text refuses 512 characters or more whatever width it was called with.
constexpr std::size_t Read_Width = 512;
// A label typed in the grid keeps its first four characters: "Fe12a" is stored as "Fe12".
constexpr int Label_Length = 4;

// The place in this list, counted from 1, is the map kind fourier_page stores: "(Fo-Fc)
// Difference" is kind 3. Reordering the texts would change what a stored kind means.
const std::vector<std::string> Synthesis_Items = {"Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference",
                                                  "Fobs Patterson", "Fcal Patterson", "A,B User defined"};
// In the order of the column spinners h, k, l, Fo, Fc, SFo, Ph, A, B: h starts at 1 and Ph at 7,
// while A and B start at 0.
constexpr int Column_Load_Values[9] = {1, 2, 3, 4, 5, 6, 7, 0, 0};

// Whether the user chose an item of the synthesis list since the dialog appeared: a user map (kind 7, only from a
// binary map) is shown as item 6 and stays 7 unless another choice is made.
bool kind_chosen = false;

// The kit event the driver is handling (a page's "modify" mode reads the field from it).
vx::kit::Win_Message Dialog_Message{};

// The first letter, in lower case, picks a page's branch: "init" i, "write" w, "read" r, "modify"
// m, "button" b. An empty mode gives a blank, which no page handles. The cast is needed because
// tolower is undefined for negative char values.
char mode_letter(std::string_view mode) {
  return mode.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(mode.front())));
}

// Field calls act on the kit's current dialog, so each page calls this before it touches a field,
// and again after a file chooser has been up.
void select_dialog() { K::WDialogSelect(Input_Dialog); }

void set_state(int field, int state) { K::WDialogFieldState(field, state); }
void enable(int field) { set_state(field, K::FieldEnabled); }
void disable(int field) { set_state(field, K::FieldDisabled); }

// Only marks the failure and tells the user; the page handler runs on to its end. read_pages then
// sees the flag, stops before the next page and clears it.
void fail_with(Densovue_Window::Session& session, const char* message) {
  session.state.error_flag = true;
  ORVL_GUI_Messages::Show_Error_Message(message);
}

// A text field's content, trimmed. A name longer than the viewer keeps would be cut into another name: it counts
// as undefined (the kit's error set) and comes back blank.
std::string field_text(int field, std::size_t width = Read_Width) {
  std::string buffer(Read_Width, ' ');
  K::WDialogGetString(field, vx::rt::TextRef(buffer));
  std::string text = vx::rt::trim(buffer);
  if (text.size() > width || text.size() >= Read_Width) {
    // Raising the kit's own error lets a page test Err_Kit once after all its reads: a name that
    // is too long is reported in the same way as a field the kit could not read.
    K::Err_Kit = true;
    K::Err_Kit_Code = K::ErrTooLong;
    text.clear();
  }
  return text;
}

std::string grid_text(int column, int row) {
  std::string buffer(20, ' ');
  K::WGridGetCellString(Atom_Grid, column, row, vx::rt::TextRef(buffer));
  // Blanks in front go first, so that the cut to Label_Length in atoms_page counts from the first
  // typed character.
  return vx::rt::trim(vx::rt::adjustl(buffer));
}

bool reads_as_number(const std::string& word) {
  // The first character must be able to start a number, which keeps out words that strtod would
  // also take, such as "inf" or "nan".
  if (word.empty() || std::string_view("0123456789+-.").find(word.front()) == std::string_view::npos) return false;
  char* end = nullptr;
  (void)std::strtod(word.c_str(), &end);
  // The whole word must be used up: "1.5" and "2e3" are numbers, "1a" is not because strtod stops
  // at the a, and a lone "-" is not because nothing is read.
  return end == word.c_str() + word.size();
}

int current_tab() {
  int page = 0;
  K::WDialogGetTab(Tab_Field, page);
  return page;
}

// ---- the resources ------------------------------------------------------------------------------------------

K::Field_Spec& on_page(K::Dialog_Spec& d, int page, int id, Field_Kind kind, std::string caption = {}) {
  // The field is returned so that a caller can add its range, format, radio group or columns to
  // it.
  K::Field_Spec& f = d.add(id, kind, std::move(caption));
  f.page = page;
  return f;
}

// The format is overwritten even when none is given, so a format set on the field before this call
// is lost: pass it here or set it afterwards.
K::Field_Spec& ranged(K::Field_Spec& f, double min, double max, std::string format = {}) {
  f.min = min;
  f.max = max;
  f.format = std::move(format);
  return f;
}

// atoms_page addresses these columns by number: 1 the label, 2 to 4 the position, 5 the occupancy,
// 6 B. A change of order here has to be made there too.
std::vector<K::Grid_Column> atom_grid_columns() {
  return {{Field_Kind::Text, "Label", ""},     {Field_Kind::Real, "x/a", "(f8.4)"}, {Field_Kind::Real, "y/b", "(f8.4)"},
          {Field_Kind::Real, "z/c", "(f8.4)"}, {Field_Kind::Real, "Occ", "(f8.4)"}, {Field_Kind::Real, "B", "(f8.4)"}};
}

// Runs when the kit loads the dialog, not at registration. Fields added by d.add alone belong to
// no page: the title, the tab field itself and the buttons. The others go through on_page and show
// with their tab.
void build_input_dialog(K::Dialog_Spec& d) {
  d.caption = "Input Data";
  d.default_button = Ok_Button;
  d.add(Title_Group, Field_Kind::Group, "Title");
  d.add(Title_Field, Field_Kind::Text);
  // The page numbers given here are what current_tab returns and what the Pages table is searched
  // for, so a new tab needs an entry in both places.
  d.add(Tab_Field, Field_Kind::Tab).pages = {{Page_Files, "Data Files"},
                                             {Page_Cell, "Cell Parameters"},
                                             {Page_Space_Group, "Space Group"},
                                             {Page_Fourier, "Fourier Calculations"},
                                             {Page_Atoms, "Atoms List"},
                                             {Page_Reflections, "Reflections"},
                                             {Page_Peaks, "Search Peaks"},
                                             {Page_Listing, "Output Information"}};

  on_page(d, Page_Files, Code_Field, Field_Kind::Text, "Codefile:");
  on_page(d, Page_Files, Binary_Box, Field_Kind::CheckBox, "Binary file");
  on_page(d, Page_Files, Work_Dir_Field, Field_Kind::Text, "Work Directory:");
  on_page(d, Page_Files, Output_Field, Field_Kind::Text, "Output file:");

  const char* cell_captions[6] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};
  // Cell_Fields holds the three lengths and then the three angles: places 0 to 2 take up to 200
  // with four decimals, places 3 to 5 up to 150 with three. cell_page relies on the same order.
  for (int i = 0; i < 6; ++i)
    ranged(on_page(d, Page_Cell, Cell_Fields[i], Field_Kind::Real, cell_captions[i]), 0.0, i < 3 ? 200.0 : 150.0,
           i < 3 ? "(f8.4)" : "(f8.3)");

  on_page(d, Page_Space_Group, Number_Radio, Field_Kind::Radio, "Number on International Tables:");
  ranged(on_page(d, Page_Space_Group, Number_Spin, Field_Kind::IntSpinner), 0.0, 230.0);
  // The group is named by its first button. Asking the kit for Number_Radio later gives the place
  // of the chosen button: 1 for the number, 2 for the Hermann-Mauguin symbol, 3 for the Hall
  // symbol.
  on_page(d, Page_Space_Group, HM_Radio, Field_Kind::Radio, "Hermann-Mauguin Symbol:").radio_group = Number_Radio;
  on_page(d, Page_Space_Group, HM_List, Field_Kind::Menu);
  on_page(d, Page_Space_Group, Hall_Radio, Field_Kind::Radio, "Hall Symbol:").radio_group = Number_Radio;
  on_page(d, Page_Space_Group, Hall_List, Field_Kind::Menu);

  on_page(d, Page_Fourier, Synthesis_Group, Field_Kind::Group, "Fourier Synthesis");
  on_page(d, Page_Fourier, Kind_List, Field_Kind::Menu);
  on_page(d, Page_Fourier, F000_Field, Field_Kind::Real, "F000:").format = "(f10.4)";
  on_page(d, Page_Fourier, Scale_Field, Field_Kind::Real, "Scale:").format = "(f10.4)";
  on_page(d, Page_Fourier, Grid_Group, Field_Kind::Group, "Grid Dimensions");
  on_page(d, Page_Fourier, Automatic_Radio, Field_Kind::Radio, "Automatic");
  on_page(d, Page_Fourier, User_Grid_Radio, Field_Kind::Radio, "User defined").radio_group = Automatic_Radio;
  const char* grid_captions[3] = {"Nx:", "Ny:", "Nz:"};
  for (int i = 0; i < 3; ++i)
    ranged(on_page(d, Page_Fourier, Grid_Spins[i], Field_Kind::IntSpinner, grid_captions[i]), 0.0, 1000.0);

  on_page(d, Page_Atoms, No_Atoms_Radio, Field_Kind::Radio, "Not using atoms");
  on_page(d, Page_Atoms, Atoms_File_Radio, Field_Kind::Radio, "Atoms in a file").radio_group = No_Atoms_Radio;
  on_page(d, Page_Atoms, Atoms_File_Field, Field_Kind::Text);
  on_page(d, Page_Atoms, Atoms_List_Radio, Field_Kind::Radio, "Atoms list").radio_group = No_Atoms_Radio;
  // The upper limit is also the number of records keep_atom_room provides, so each count the
  // spinner allows has a record to be read into.
  ranged(on_page(d, Page_Atoms, Atom_Count_Spin, Field_Kind::IntSpinner, "Number of Atoms:"), 0.0, Max_Atoms);
  K::Field_Spec& grid = on_page(d, Page_Atoms, Atom_Grid, Field_Kind::Grid);
  grid.columns = atom_grid_columns();
  // The same least number of rows that atom_rows keeps when there are fewer atoms.
  grid.rows = 3;

  on_page(d, Page_Reflections, Reflection_File_Field, Field_Kind::Text, "Reflection file:");
  on_page(d, Page_Reflections, Column_Group, Field_Kind::Group, "Column Sort");
  const char* column_captions[9] = {"h", "k", "l", "Fo", "Fc", "SFo", "Ph", "A", "B"};
  for (int i = 0; i < 9; ++i)
    ranged(on_page(d, Page_Reflections, Column_Spins[i], Field_Kind::IntSpinner, column_captions[i]), 0.0, 10.0);
  on_page(d, Page_Reflections, Limits_Group, Field_Kind::Group, "Limits");
  const char* limit_captions[3] = {"S min:", "S max:", "Sigma:"};
  for (int i = 0; i < 3; ++i)
    on_page(d, Page_Reflections, Limit_Fields[i], Field_Kind::Real, limit_captions[i]).format = "(f8.3)";

  on_page(d, Page_Peaks, Search_Box, Field_Kind::CheckBox, "Active search procedure");
  ranged(on_page(d, Page_Peaks, Peaks_Spin, Field_Kind::IntSpinner, "Numer of peaks to found:"), 0.0, 1000.0);
  on_page(d, Page_Peaks, Peaks_File_Field, Field_Kind::Text, "Peaks File:");

  on_page(d, Page_Listing, List_Atoms_Box, Field_Kind::CheckBox, "List atoms on Unit cell");
  on_page(d, Page_Listing, Geometry_Box, Field_Kind::CheckBox, "Geometric Calculations");
  on_page(d, Page_Listing, Dist_Min_Field, Field_Kind::Real,
          "For interatomic distances  :  d min (A) :").format = "(f8.3)";
  on_page(d, Page_Listing, Dist_Max_Field, Field_Kind::Real, "d max (A):").format = "(f8.3)";
  on_page(d, Page_Listing, Angle_Dist_Field, Field_Kind::Real,
          "For interatomic angles  :  d max (A) :").format = "(f8.3)";

  d.add(Change_Button, Field_Kind::PushButton, "Change...");
  // The two file buttons name the file each looks for: they stand side by side whatever the page shown.
  d.add(Atoms_Browse_Button, Field_Kind::PushButton, "Atoms File...");
  d.add(Reflections_Browse_Button, Field_Kind::PushButton, "Reflections File...");
  d.add(Ok_Button, Field_Kind::PushButton, "OK");
  d.add(Cancel_Button, Field_Kind::PushButton, "Cancel");
}

// What the resources show at load beyond the kit's empty fields.
void put_load_values() {
  // The kit selects the first button of a group at load; the symbol is the space-group page's own choice.
  K::WDialogPutRadioButton(HM_Radio);
  // The list has to be filled before the page handlers run, because fourier_page only selects an
  // item in it.
  K::WDialogPutMenu(Kind_List, Synthesis_Items, static_cast<int>(Synthesis_Items.size()), 1);
  K::WDialogPutReal(F000_Field, 0.0f, "(f10.4)");
  K::WDialogPutReal(Scale_Field, 1.0f, "(f10.4)");
  // These numbers last only when the pages are started with "init", which leaves the spinners'
  // values alone; "write" puts the columns of the instructions over them.
  for (int i = 0; i < 9; ++i) K::WDialogPutInteger(Column_Spins[i], Column_Load_Values[i]);
  for (int f : Limit_Fields) K::WDialogPutReal(f, 0.0f, "(f8.4)");
  // The name shown here is made up by peaks_page and is not read back on OK, so the user cannot
  // type into it.
  set_state(Peaks_File_Field, K::FieldReadOnly);
}

// ---- page helpers -------------------------------------------------------------------------------------------

// The first setting-table entry of a number, 0 when none.
int entry_of_number(int number) {
  // Several settings may share one number. Stopping at the first match means that a choice by
  // number stands for the setting listed first in the table.
  for (int k = 1; k <= ST::Setting_Table.size(); ++k)
    if (ST::Setting_Table(k).IT_Number == number) return k;
  return 0;
}

// Only the first 12 characters of the symbol are compared, and upper and lower case differ:
// space_group_page turns the symbol into upper case before it asks. The result counts from 1, with
// 0 for no match.
int entry_of_symbol(std::string_view symbol) {
  const std::string key = vx::rt::trim(symbol.substr(0, std::min<std::size_t>(symbol.size(), 12)));
  for (int k = 1; k <= ST::Setting_Table.size(); ++k)
    if (vx::rt::trim(ST::Setting_Table(k).HM_Symbol.str()) == key) return k;
  return 0;
}

// Both lists take every table entry in table order, repeated texts included, so item k of either
// list is entry k of the table. select_entry and the "modify" and "read" branches of
// space_group_page depend on this.
void fill_group_lists() {
  std::vector<std::string> hm, hall;
  hm.reserve(static_cast<std::size_t>(ST::Setting_Table.size()));
  hall.reserve(hm.capacity());
  for (int k = 1; k <= ST::Setting_Table.size(); ++k) {
    hm.push_back(vx::rt::trim(ST::Setting_Table(k).HM_Symbol.str()));
    hall.push_back(vx::rt::trim(ST::Setting_Table(k).Hall_Symbol.str()));
  }
  K::WDialogPutMenu(HM_List, hm, static_cast<int>(hm.size()), 1);
  K::WDialogPutMenu(Hall_List, hall, static_cast<int>(hall.size()), 1);
}

// One place serves both lists because they run parallel to the table; k is 0 when no entry
// matches.
void select_entry(int k) {
  K::WDialogPutOption(HM_List, k);
  K::WDialogPutOption(Hall_List, k);
}

// Room for the whole grid: records beyond the count keep the atom defaults, those below it every field.
void keep_atom_room(Densovue_Window::Session& session) {
  ORVL_Atoms::Atom_List& atoms = session.instructions.atoms;
  // Nothing is copied once the room is there, as when the dialog is opened a second time.
  if (atoms.Atoms.size() >= Max_Atoms) return;
  // The count is held within the records present, so the copy stays inside them: a count of 10
  // with 4 records copies 4 and leaves Atom_Count at 4.
  const int n = std::clamp(atoms.Atom_Count, 0, atoms.Atoms.size());
  ORVL_Atoms::Atom_List room;
  ORVL_Atoms::Allocate_Atom_List(Max_Atoms, room);
  for (int i = 1; i <= Max_Atoms; ++i) ORVL_Atoms::Init_Atom(room.Atoms(i));
  for (int i = 1; i <= n; ++i) room.Atoms(i) = atoms.Atoms(i);
  room.Atom_Count = n;
  atoms = std::move(room);
}

void atom_rows(int n) {
  enable(Atom_Grid);
  // At least three rows stay visible. With n = 1, row 1 is labelled and enabled while rows 2 and 3
  // become read-only; with n = 5 there are five enabled rows and the last loop does not run.
  K::WGridRows(Atom_Grid, std::max(n, 3));
  for (int i = 1; i <= n; ++i) {
    K::WGridLabelRow(Atom_Grid, i, "Atom " + std::to_string(i));
    for (int c = 1; c <= 6; ++c) K::WGridStateCell(Atom_Grid, c, i, K::CellEnabled);
  }
  for (int i = n + 1; i <= 3; ++i)
    for (int c = 1; c <= 6; ++c) K::WGridStateCell(Atom_Grid, c, i, K::CellReadOnly);
}

std::string file_dialog_start(Densovue_Window::Session& session) {
  const std::string dir = vx::rt::trim(session.state.work_dir);
  // The separator at the end makes the text a folder to start in rather than a file name.
  return dir.empty() ? std::string() : dir + session.state.path_sep;
}

// The open-file dialog of a page; the chosen name, blank when the user did not confirm.
std::string choose_file(Densovue_Window::Session& session, std::string_view filter, std::string_view title) {
  std::string chosen = file_dialog_start(session);
  // The buffer carries the start folder in and the chosen name out. It is padded to at least 512
  // characters, and the max keeps a longer folder from being cut by resize.
  chosen.resize(std::max<std::size_t>(chosen.size(), Read_Width), ' ');
  K::WSelectFile(filter, K::PromptOn | K::DirChange, vx::rt::TextRef(chosen), title);
  // The exit button decides, not the text: the buffer held the start folder before the call, so
  // its content alone would not show that a file was chosen.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return {};
  return vx::rt::trim(chosen);
}

// ---- the driver's steps -------------------------------------------------------------------------------------

using Page_Handler = void (*)(Densovue_Window::Session&, std::string_view);
struct Page_Of_Tab {
  int page;
  Page_Handler handler;
};
// The order counts: the pages are filled and read from first to last, and reading ends at the
// first page that fails, so a missing codefile is told before a missing cell. The loop in
// read_pages counts to the same 8.
const Page_Of_Tab Pages[8] = {{Page_Files, data_files_page},         {Page_Cell, cell_page},
                              {Page_Space_Group, space_group_page},  {Page_Fourier, fourier_page},
                              {Page_Atoms, atoms_page},              {Page_Reflections, reflections_page},
                              {Page_Peaks, peaks_page},              {Page_Listing, listing_page}};

// What a Cancel gives back: the instructions and the names the pages edit, as the dialog showed them.
struct Kept_Values {
  // A full copy, which includes the title, the cell and the whole atom list.
  DS::Fourier_Instructions instructions;
  std::string code, work_dir, output_file, atoms_file, reflection_file;
};

Kept_Values kept_now(Densovue_Window::Session& session) {
  const DS::Viewer_State& s = session.state;
  return {session.instructions, s.code, s.work_dir, s.output_file, s.atoms_file, s.reflection_file};
}

// Needed even when OK was pressed before: read_pages stores each page straight into the session,
// so an OK refused at the fourth page has already changed what the first three hold. A Cancel
// after it undoes that too.
void give_back(Densovue_Window::Session& session, const Kept_Values& k) {
  DS::Viewer_State& s = session.state;
  session.instructions = k.instructions;
  s.code = k.code;
  s.work_dir = k.work_dir;
  s.output_file = k.output_file;
  s.atoms_file = k.atoms_file;
  s.reflection_file = k.reflection_file;
}

// OK: every page read in order, up to the first that sets error_flag; true when the dialog may end.
bool read_pages(Densovue_Window::Session& session) {
  select_dialog();
  std::string title(Read_Width, ' ');
  K::WDialogGetString(Title_Field, vx::rt::TextRef(title));
  // A longer title is cut without a message: of 90 characters the first 80 are kept.
  session.instructions.title = vx::rt::trim(title).substr(0, Title_Length);
  // A flag already set as OK is pressed (left by an earlier step) stops the reading after the first page.
  for (std::size_t i = 0; i < 8; ++i) {
    if (i > 0 && session.state.error_flag) break;
    Pages[i].handler(session, "read");
  }
  if (!session.state.error_flag) return true;
  // The flag is cleared once the user has been told, so that the next OK can read all pages again;
  // the false returned here keeps the dialog up.
  session.state.error_flag = false;
  return false;
}

// One event while the dialog is up; false when it ends the dialog (cancelled tells how).
bool dialog_event(Densovue_Window::Session& session, int itype, const K::Win_Message& msg, bool& cancelled) {
  // Messages of other windows and dialogs are taken from the queue and dropped: while this dialog
  // is up they have no effect and do not end it.
  if (!msg.dialog || msg.win != Input_Dialog) return true;
  // Stored before a page is called, because the "modify" branches take the changed field from it
  // and not from an argument.
  Dialog_Message = msg;
  select_dialog();
  const int tab = current_tab();
  switch (itype) {
    case K::PushButton:
      // Each of the three file and folder buttons works only while its own tab is in front;
      // pressed on another tab it matches no branch and nothing happens.
      if (msg.value1 == Change_Button && tab == Page_Files) data_files_page(session, "button");
      else if (msg.value1 == Atoms_Browse_Button && tab == Page_Atoms) atoms_page(session, "button");
      else if (msg.value1 == Reflections_Browse_Button && tab == Page_Reflections) reflections_page(session, "button");
      else if (msg.value1 == Cancel_Button) {
        cancelled = true;
        return false;
      } else if (msg.value1 == Ok_Button) {
        // read_pages gives true when everything was read, while false is what ends the dialog
        // here, hence the negation.
        return !read_pages(session);
      }
      return true;
    // The close box is the Cancel of a dialog.
    case K::CloseRequest:
      cancelled = true;
      return false;
    case K::FieldChanged:
      // A message counts as an edit only when both values name the same field. The cell page has
      // nothing to react to and is left out at once.
      if (msg.value1 != msg.value2 || tab == Page_Cell) return true;
      for (const Page_Of_Tab& p : Pages)
        if (p.page == tab) p.handler(session, "modify");
      return true;
    default: return true;
  }
}

// An Edit command: the dialog at its page, then the menu states when the user accepted a change.
void edit_at(Densovue_Window::Session& session, int page) {
  // instruction_dialog sets this flag but does not clear it, so an earlier Cancel would otherwise
  // still count here.
  session.state.cancelled = false;
  instruction_dialog(session, page);
  // Both flags are needed: a Cancel puts modified back to its earlier value, which may be true
  // although nothing was accepted this time.
  if (session.state.cancelled || !session.state.modified) return;
  // Opened for the title (page -1), the dialog leaves the Plot item as it is; opened at a page, an
  // accepted edit switches Plot off. The items below are switched on in both cases.
  if (page != -1) K::WMenuSetState(M::Cmd_Plot, K::ItemEnabled, 0);
  K::WMenuSetState(M::Cmd_Fourier_Program, K::ItemEnabled, 1);
  K::WMenuSetState(M::Cmd_Save, K::ItemEnabled, 1);
  K::WMenuSetState(M::Cmd_Print_File, K::ItemEnabled, 1);
}

}  // namespace

// Hands the kit the builders only. It has to run before instruction_dialog, which loads
// Input_Dialog by its number.
void register_dialogs() {
  K::WDialogRegister(Input_Dialog, build_input_dialog);
  K::WDialogRegister(Atom_Grid_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Atoms";
    K::Field_Spec& grid = d.add(Atom_Grid, Field_Kind::Grid);
    grid.columns = atom_grid_columns();
    grid.rows = 3;
  });
}

// The page decides how the dialog starts. Without one the pages run "init" and an accepted dialog
// leaves modified as it was. With -1 they run "write" and no tab is chosen; a page number also
// brings its tab to the front. After an accepted dialog modified is then true.
void instruction_dialog(Densovue_Window::Session& session, std::optional<int> page) {
  DS::Viewer_State& s = session.state;
  // A Cancel gives back whether the instructions held edits not yet saved, as it gives back the values.
  const bool was_modified = s.modified;
  if (page) s.modified = false;
  const int shown = page.value_or(0);
  kind_chosen = false;
  // Done before the pages run: atoms_page limits the atom count to the records present, so without
  // the room a list could not grow in the dialog.
  keep_atom_room(session);
  K::WDialogLoad(Input_Dialog);
  // A dialog the kit could not build was not accepted either: the callers must not write what nobody confirmed.
  if (K::WInfoDialog(K::CurrentDialog) != Input_Dialog) {
    s.cancelled = true;
    return;
  }
  put_load_values();
  for (const Page_Of_Tab& p : Pages) p.handler(session, shown == 0 ? "init" : "write");
  select_dialog();
  if (shown != 0) K::WDialogPutString(Title_Field, session.instructions.title);
  if (shown > 0) K::WDialogSetTab(Tab_Field, shown);
  // Taken after the pages are filled, because filling can change the instructions:
  // space_group_page turns the symbol into upper case as it writes it. A Cancel therefore gives
  // back the upper-case symbol.
  const Kept_Values kept = kept_now(session);

  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  // Field changes are asked for only after the pages are filled. A change of the synthesis list
  // taken for the user's would set kind_chosen, and a map of kind 7 would then be read back as
  // kind 6.
  K::WMessageEnable(K::FieldChanged, 1);
  bool cancelled = false;
  for (;;) {
    int itype = 0;
    K::Win_Message msg;
    // With an idle hook the loop only peeks, and calls the hook whenever no message is there
    // (itype 0), so other work goes on under the dialog. Without one WMessage is used and the hook
    // is not needed.
    if (session.hooks.dialog_idle) {
      K::WMessagePeek(itype, msg);
      if (itype == 0) {
        session.hooks.dialog_idle();
        continue;
      }
    } else {
      K::WMessage(itype, msg);
    }
    if (!dialog_event(session, itype, msg, cancelled)) break;
  }
  // The loop ends only by Cancel, by the close box or by an OK that read every page, so what is
  // not cancelled here has been accepted.
  if (cancelled) {
    give_back(session, kept);
    s.modified = was_modified;
    s.cancelled = true;
  } else if (shown != 0) {
    s.modified = true;
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogSelect(Input_Dialog);
  K::WDialogUnload(Input_Dialog);
}

// Exchanges the codefile, the binary mark, the work directory and the output file with the
// session. Only the codefile must be filled in: a blank directory or output file passes.
void data_files_page(Densovue_Window::Session& session, std::string_view mode) {
  DS::Viewer_State& s = session.state;
  select_dialog();
  switch (mode_letter(mode)) {
    case 'i':
      for (int f : {Code_Field, Work_Dir_Field, Output_Field}) K::WDialogClearField(f);
      K::WDialogPutCheckBox(Binary_Box, 0);
      break;
    case 'w':
      K::WDialogPutString(Code_Field, s.code);
      K::WDialogPutCheckBox(Binary_Box, session.instructions.bin_given ? 1 : 0);
      K::WDialogPutString(Work_Dir_Field, s.work_dir);
      K::WDialogPutString(Output_Field, s.output_file);
      break;
    case 'r': {
      // Clears the kit's error first, so that the test after the reads speaks for this page alone.
      // The other pages' "read" branches begin in the same way.
      K::init_err_kit();
      s.code = field_text(Code_Field, DS::Name_Width);
      s.work_dir = field_text(Work_Dir_Field, DS::Name_Width);
      int binary = 0;
      K::WDialogGetCheckBox(Binary_Box, binary);
      session.instructions.bin_given = binary != 0;
      s.output_file = field_text(Output_Field, DS::Name_Width);
      if (K::Err_Kit || s.code.empty()) fail_with(session, Files_Undefined);
      break;
    }
    case 'b': {
      std::string dir = vx::rt::trim(s.work_dir);
      dir.resize(std::max<std::size_t>(dir.size(), Read_Width), ' ');
      K::WSelectDir(0, vx::rt::TextRef(dir), "Working Directory");
      // The chosen folder goes into the field only. The session takes it when OK reads the page,
      // so a folder chosen before a Cancel is dropped with the dialog.
      if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
        select_dialog();
        K::WDialogPutString(Work_Dir_Field, vx::rt::trim(dir));
      }
      break;
    }
    default: break;
  }
}

void cell_page(Densovue_Window::Session& session, std::string_view mode) {
  ORVL_Cell_Metrics::Cell_Type& cell = session.instructions.cell;
  select_dialog();
  switch (mode_letter(mode)) {
    case 'i':
      for (int f : Cell_Fields) K::WDialogClearField(f);
      break;
    case 'w':
      // The fields count from 0 and the cell from 1: i = 1 fills fields 0 and 3 (a and alpha), i =
      // 3 fields 2 and 5 (c and gamma).
      for (int i = 1; i <= 3; ++i) {
        K::WDialogPutReal(Cell_Fields[i - 1], cell.Lengths(i), "(f8.4)");
        K::WDialogPutReal(Cell_Fields[i + 2], cell.Angles(i), "(f8.3)");
      }
      break;
    case 'r':
      K::init_err_kit();
      for (int i = 1; i <= 3; ++i) {
        // The values go straight into the instructions, and a bad one is told only after all six
        // were asked for; Cancel brings the old cell back through give_back.
        K::WDialogGetReal(Cell_Fields[i - 1], cell.Lengths(i));
        K::WDialogGetReal(Cell_Fields[i + 2], cell.Angles(i));
      }
      if (K::Err_Kit) fail_with(session, Cell_Undefined);
      break;
    default: break;
  }
}

void space_group_page(Densovue_Window::Session& session, std::string_view mode) {
  std::string& symbol = session.instructions.spg_symbol;
  const char m = mode_letter(mode);
  // Unknown modes leave before the setting table is loaded for nothing.
  if (m != 'i' && m != 'w' && m != 'r' && m != 'm' && m != 'b') return;
  select_dialog();
  // Loaded on demand because "read" releases it at its end. After an OK that another page refused,
  // the dialog is still up and the next change or OK on this page loads the table again.
  if (!ST::Setting_Table.allocated()) ST::Load_Setting_Table();
  switch (m) {
    case 'i':
      fill_group_lists();
      // A new job starts with the choice by number: both symbol lists are filled but disabled, and
      // no entry is selected.
      K::WDialogPutRadioButton(Number_Radio);
      select_entry(0);
      disable(HM_List);
      disable(Hall_List);
      break;
    case 'w': {
      fill_group_lists();
      // Existing instructions hold a Hermann-Mauguin symbol, so that choice is shown active. The
      // number and the Hall list show the same entry but cannot be edited until their button is
      // chosen.
      K::WDialogPutRadioButton(HM_Radio);
      disable(Number_Spin);
      disable(Hall_List);
      // symbol is a reference into the instructions, so the upper-case form stays there and is not
      // just used for the search.
      symbol = vx::rt::upper(symbol);
      const int k = entry_of_symbol(symbol);
      if (k > 0) {
        K::WDialogPutInteger(Number_Spin, ST::Setting_Table(k).IT_Number);
        select_entry(k);
      } else {
        ORVL_GUI_Messages::Show_Error_Message(Group_Undetermined);
        // The message box came between, so the dialog is made current again before the next field
        // is written.
        select_dialog();
        K::WDialogPutInteger(Number_Spin, 0);
      }
      break;
    }
    case 'm': {
      const int changed = Dialog_Message.value1;
      if (changed == HM_List || changed == Hall_List) {
        int k = 0;
        K::WDialogGetMenu(changed, k);
        // An item outside the table counts as no choice: the number becomes 0 and the other list
        // is set to entry 0.
        const bool listed = k >= 1 && k <= ST::Setting_Table.size();
        K::WDialogPutInteger(Number_Spin, listed ? ST::Setting_Table(k).IT_Number : 0);
        // Only the other list is set, since the changed one shows the choice already. This keeps
        // the two lists on one entry, which "read" needs for a choice made by Hall symbol.
        K::WDialogPutOption(changed == HM_List ? Hall_List : HM_List, listed ? k : 0);
      } else if (changed == Number_Spin) {
        int number = 0;
        K::WDialogGetInteger(Number_Spin, number);
        // A number without an entry, such as 0, gives 0 and so leaves neither list on an old
        // symbol.
        select_entry(entry_of_number(number));
      } else if (changed == Number_Radio) {
        // The three buttons only switch which field can be edited; the values shown stay.
        enable(Number_Spin);
        disable(HM_List);
        disable(Hall_List);
      } else if (changed == HM_Radio) {
        enable(HM_List);
        disable(Number_Spin);
        disable(Hall_List);
      } else if (changed == Hall_Radio) {
        enable(Hall_List);
        disable(Number_Spin);
        disable(HM_List);
      }
      break;
    }
    case 'r': {
      K::init_err_kit();
      symbol.clear();
      int choice = 0;
      K::WDialogGetRadioButton(Number_Radio, choice);
      if (choice == 1) {
        int number = 0;
        K::WDialogGetInteger(Number_Spin, number);
        // The first setting of the number gives the symbol. Without a match the symbol stays
        // empty, as cleared above, and the test below reports it.
        if (const int k = entry_of_number(number); k > 0) symbol = vx::rt::trim(ST::Setting_Table(k).HM_Symbol.str());
      } else {
        int k = 0;
        std::string text(Read_Width, ' ');
        // Serves both the Hermann-Mauguin and the Hall choice: a change in the Hall list has
        // already moved this list to the same entry, so the stored symbol is a Hermann-Mauguin one
        // either way.
        K::WDialogGetMenu(HM_List, k, vx::rt::TextRef(text));
        if (k > 0) symbol = vx::rt::trim(text);
      }
      if (K::Err_Kit || symbol.empty()) fail_with(session, Group_Undefined);
      ST::Release_Setting_Table();
      break;
    }
    default: break;
  }
}

void fourier_page(Densovue_Window::Session& session, std::string_view mode) {
  DS::Fourier_Instructions& in = session.instructions;
  select_dialog();
  auto grid_fields = [](int state) {
    for (int f : Grid_Spins) set_state(f, state);
  };
  switch (mode_letter(mode)) {
    case 'i':
      K::WDialogPutOption(Kind_List, 1);
      K::WDialogPutRadioButton(Automatic_Radio);
      grid_fields(K::FieldDisabled);
      break;
    case 'w':
      // The clamp keeps the choice inside the six items: kind 0 shows item 1 and kind 7 shows item
      // 6.
      K::WDialogPutOption(Kind_List, std::clamp(in.map_kind, 1, 6));
      K::WDialogPutReal(F000_Field, in.f000_term, "(f10.4)");
      K::WDialogPutReal(Scale_Field, in.scale, "(f10.4)");
      // All three divisions must be set for a user grid. A grid of 64, 64, 0 is shown as
      // Automatic, and the next OK then stores 0, 0, 0.
      if (in.grid[0] != 0 && in.grid[1] != 0 && in.grid[2] != 0) {
        K::WDialogPutRadioButton(User_Grid_Radio);
        grid_fields(K::FieldEnabled);
        for (int i = 0; i < 3; ++i) K::WDialogPutInteger(Grid_Spins[i], in.grid[static_cast<std::size_t>(i)]);
      } else {
        K::WDialogPutRadioButton(Automatic_Radio);
        grid_fields(K::FieldDisabled);
      }
      break;
    case 'r': {
      K::init_err_kit();
      // Three zeros stand for the automatic grid. They are set first, so that they remain unless
      // "User defined" is the choice and the spinners are read.
      in.grid = {0, 0, 0};
      int item = 0;
      K::WDialogGetMenu(Kind_List, item);
      // Kind 7 survives only an untouched list. Once the user has chosen in it, item 6 is stored
      // as kind 6.
      if (!(in.map_kind == 7 && item == 6 && !kind_chosen)) in.map_kind = item;
      K::WDialogGetReal(F000_Field, in.f000_term);
      K::WDialogGetReal(Scale_Field, in.scale);
      int choice = 0;
      K::WDialogGetRadioButton(Automatic_Radio, choice);
      if (choice == 2)
        for (int i = 0; i < 3; ++i) K::WDialogGetInteger(Grid_Spins[i], in.grid[static_cast<std::size_t>(i)]);
      if (K::Err_Kit || item < 1) fail_with(session, Fourier_Undefined);
      break;
    }
    case 'm':
      // Going back to Automatic only disables the spinners. Their numbers stay visible, but "read"
      // does not take them.
      if (Dialog_Message.value1 == Automatic_Radio) grid_fields(K::FieldDisabled);
      else if (Dialog_Message.value1 == User_Grid_Radio) grid_fields(K::FieldEnabled);
      else if (Dialog_Message.value1 == Kind_List) kind_chosen = true;
      break;
    default: break;
  }
}

void atoms_page(Densovue_Window::Session& session, std::string_view mode) {
  DS::Viewer_State& s = session.state;
  ORVL_Atoms::Atom_List& atoms = session.instructions.atoms;
  select_dialog();
  // The name field and its browse button are switched together, so that a file can be browsed for
  // only while "Atoms in a file" is the choice.
  auto file_fields = [](int state) {
    set_state(Atoms_File_Field, state);
    set_state(Atoms_Browse_Button, state);
  };
  switch (mode_letter(mode)) {
    case 'i':
      file_fields(K::FieldDisabled);
      disable(Atom_Count_Spin);
      disable(Atom_Grid);
      break;
    case 'w': {
      const int n = std::clamp(atoms.Atom_Count, 0, atoms.Atoms.size());
      if (!vx::rt::trim(s.atoms_file).empty()) {
        // A job whose atoms come from a file holds none in its list: the file is what the page shows.
        K::WDialogPutRadioButton(Atoms_File_Radio);
        K::WDialogPutString(Atoms_File_Field, s.atoms_file);
        disable(Atom_Count_Spin);
        disable(Atom_Grid);
      } else if (n == 0) {
        K::WDialogPutRadioButton(No_Atoms_Radio);
        file_fields(K::FieldDisabled);
        disable(Atom_Count_Spin);
        disable(Atom_Grid);
      } else {
        K::WDialogPutRadioButton(Atoms_List_Radio);
        file_fields(K::FieldDisabled);
        K::WDialogPutInteger(Atom_Count_Spin, n);
        atom_rows(n);
        for (int i = 1; i <= n; ++i) {
          const ORVL_Atoms::Atom_Record& a = atoms.Atoms(i);
          K::WGridPutCellString(Atom_Grid, 1, i, vx::rt::trim(a.Label.str()));
          // Column 1 holds the label, so position j goes into column j + 1: x/a into 2, z/c into
          // 4.
          for (int j = 1; j <= 3; ++j) K::WGridPutCellReal(Atom_Grid, j + 1, i, a.Position(j));
          K::WGridPutCellReal(Atom_Grid, 5, i, a.Occupancy);
          K::WGridPutCellReal(Atom_Grid, 6, i, a.B_Iso);
        }
      }
      break;
    }
    case 'm': {
      const int changed = Dialog_Message.value1;
      if (changed == No_Atoms_Radio) {
        file_fields(K::FieldDisabled);
        disable(Atom_Count_Spin);
        disable(Atom_Grid);
      } else if (changed == Atoms_File_Radio) {
        file_fields(K::FieldEnabled);
        disable(Atom_Count_Spin);
        disable(Atom_Grid);
      } else if (changed == Atoms_List_Radio || changed == Atom_Count_Spin) {
        if (changed == Atoms_List_Radio) {
          file_fields(K::FieldDisabled);
          enable(Atom_Count_Spin);
        }
        int n = 0;
        K::WDialogGetInteger(Atom_Count_Spin, n);
        // Without atoms there is nothing to edit. A changed count lays out the rows anew, while
        // choosing the list button only enables the grid again with the rows it has.
        if (n <= 0) disable(Atom_Grid);
        else if (changed == Atom_Count_Spin) atom_rows(n);
        else enable(Atom_Grid);
      }
      break;
    }
    case 'b': {
      const std::string chosen = choose_file(session, "Fourier Atoms File|*.atm|", "Load Atoms File");
      select_dialog();
      // Only the field takes the name; the session's atoms file follows when OK reads the page.
      if (!chosen.empty()) K::WDialogPutString(Atoms_File_Field, chosen);
      break;
    }
    case 'r': {
      K::init_err_kit();
      int choice = 0;
      K::WDialogGetRadioButton(No_Atoms_Radio, choice);
      if (choice == 1) {
        // "Not using atoms" means what it says: the next file written holds no atoms block.
        s.atoms_file.clear();
        // The records themselves stay allocated, so the grid still has its room when the dialog is
        // opened again.
        atoms.Atom_Count = 0;
      } else if (choice == 2) {
        const std::string name = field_text(Atoms_File_Field, DS::Name_Width);
        if (name.empty()) fail_with(session, Atoms_Undefined);
        else s.atoms_file = name;
      } else if (choice == 3) {
        int n = 0;
        K::WDialogGetInteger(Atom_Count_Spin, n);
        // The count is held within the records that keep_atom_room provided, so the loop cannot
        // index past them.
        n = std::min(n, atoms.Atoms.size());
        // Remembers a bad label without leaving the loop: the other rows are still read, and the
        // user gets one message for the whole list.
        bool labels_read = true;
        for (int i = 1; i <= n; ++i) {
          ORVL_Atoms::Atom_Record& a = atoms.Atoms(i);
          // A label that is blank or reads as a number would stop the reading of the written file at that atom.
          const std::string label = grid_text(1, i).substr(0, Label_Length);
          // An empty cell and "1.5" are refused while "C1" passes. The test sees the label after
          // the cut to four characters, the form that is stored.
          if (label.empty() || reads_as_number(label)) labels_read = false;
          a.Label = label;
          vx::rt::Text<2> element;
          ORVL_Chemical_Tables::Symbol_From_Label(a.Label.trimmed(), vx::rt::TextRef(element));
          // The element is not asked for in the grid: it is derived from the label, so a changed
          // label changes the element with it.
          a.Chemical_Symbol = element.str();
          for (int j = 1; j <= 3; ++j) K::WGridGetCellReal(Atom_Grid, j + 1, i, a.Position(j));
          K::WGridGetCellReal(Atom_Grid, 5, i, a.Occupancy);
          K::WGridGetCellReal(Atom_Grid, 6, i, a.B_Iso);
        }
        atoms.Atom_Count = std::max(n, 0);
        // The list replaces the file: the writer gives a named file precedence over the list.
        s.atoms_file.clear();
        // Passes the label fault to the common test below, together with any cell the kit could
        // not read.
        if (!labels_read) K::Err_Kit = true;
      }
      if (K::Err_Kit) fail_with(session, Atoms_Undefined);
      break;
    }
    default: break;
  }
}

void reflections_page(Densovue_Window::Session& session, std::string_view mode) {
  DS::Viewer_State& s = session.state;
  DS::Fourier_Instructions& in = session.instructions;
  select_dialog();
  // Pointers into the instructions in the order of Column_Spins, so that one index serves field
  // and value in both directions. A swapped pair would read one column's number into another.
  int* const columns[9] = {&in.col_h,  &in.col_k,  &in.col_l, &in.col_fo, &in.col_fc,
                           &in.col_si, &in.col_ph, &in.col_a, &in.col_b};
  // The same pairing for Limit_Fields: S min, S max, Sigma.
  float* const limits[3] = {&in.s_min, &in.s_max, &in.n_sigma};
  auto value_fields = [](int state) {
    for (int f : Column_Spins) set_state(f, state);
    for (int f : Limit_Fields) set_state(f, state);
  };
  switch (mode_letter(mode)) {
    // Without a reflection file there is nothing to set columns or limits for, so these fields
    // wait until the "button" branch has brought a name.
    case 'i': value_fields(K::FieldDisabled); break;
    case 'w':
      K::WDialogPutString(Reflection_File_Field, s.reflection_file);
      for (int i = 0; i < 3; ++i) K::WDialogPutReal(Limit_Fields[i], *limits[i], "(f8.3)");
      for (int i = 0; i < 9; ++i) K::WDialogPutInteger(Column_Spins[i], *columns[i]);
      break;
    case 'r': {
      K::init_err_kit();
      s.reflection_file = field_text(Reflection_File_Field, DS::Name_Width);
      // With a blank name the limits and columns are not read and keep their values in the
      // instructions.
      if (s.reflection_file.empty()) {
        fail_with(session, No_Reflection_File);
      } else {
        for (int i = 0; i < 3; ++i) K::WDialogGetReal(Limit_Fields[i], *limits[i]);
        for (int i = 0; i < 9; ++i) K::WDialogGetInteger(Column_Spins[i], *columns[i]);
      }
      if (K::Err_Kit) fail_with(session, Reflections_Undefined);
      break;
    }
    case 'b': {
      const std::string chosen = choose_file(session, "Fourier Reflections File|*.fou|", "Load Reflections File");
      select_dialog();
      // A cancelled chooser leaves the name shown and the state of the fields as they were.
      if (chosen.empty()) break;
      K::WDialogPutString(Reflection_File_Field, chosen);
      value_fields(K::FieldEnabled);
      break;
    }
    default: break;
  }
}

void peaks_page(Densovue_Window::Session& session, std::string_view mode) {
  DS::Fourier_Instructions& in = session.instructions;
  select_dialog();
  switch (mode_letter(mode)) {
    case 'i': disable(Peaks_Spin); break;
    case 'w':
      // A count of 0 stands for no peak search; there is no separate flag in the instructions.
      if (in.n_peaks_wanted == 0) {
        K::WDialogPutCheckBox(Search_Box, 0);
      } else {
        K::WDialogPutCheckBox(Search_Box, 1);
        K::WDialogPutInteger(Peaks_Spin, in.n_peaks_wanted);
        K::WDialogPutString(Peaks_File_Field, vx::rt::trim(session.state.code) + ".pks");
      }
      break;
    case 'r': {
      K::init_err_kit();
      // Set to 0 first, so that a cleared box switches the search off whatever the disabled
      // spinner still shows. A checked box with a count of 0 also comes back cleared the next
      // time.
      in.n_peaks_wanted = 0;
      int checked = 0;
      K::WDialogGetCheckBox(Search_Box, checked);
      if (checked != 0) K::WDialogGetInteger(Peaks_Spin, in.n_peaks_wanted);
      if (K::Err_Kit) fail_with(session, Peaks_Undefined);
      break;
    }
    case 'm':
      if (Dialog_Message.value1 == Search_Box) {
        int checked = 0;
        K::WDialogGetCheckBox(Search_Box, checked);
        // The spinner keeps its number while disabled, so clearing and checking the box again does
        // not lose the count.
        if (checked != 0) {
          enable(Peaks_Spin);
          K::WDialogPutString(Peaks_File_Field, "codefil.pks");
        } else {
          disable(Peaks_Spin);
          K::WDialogPutString(Peaks_File_Field, "");
        }
      }
      break;
    default: break;
  }
}

void listing_page(Densovue_Window::Session& session, std::string_view mode) {
  DS::Fourier_Instructions& in = session.instructions;
  select_dialog();
  const int distance_fields[3] = {Dist_Min_Field, Dist_Max_Field, Angle_Dist_Field};
  auto distances = [&](int state) {
    for (int f : distance_fields) set_state(f, state);
  };
  switch (mode_letter(mode)) {
    case 'i': distances(K::FieldDisabled); break;
    case 'w':
      if (in.list_state == 0) distances(K::FieldDisabled);
      if (in.list_state == 1 || in.list_state == 3) K::WDialogPutCheckBox(List_Atoms_Box, 1);
      // list_state is a sum: 1 for the atom list, 2 for the geometry, 3 for both. The three
      // distances belong to the geometry part and are put in only with it.
      if (in.list_state == 2 || in.list_state == 3) {
        K::WDialogPutCheckBox(Geometry_Box, 1);
        distances(K::FieldEnabled);
        K::WDialogPutReal(Dist_Min_Field, in.dist_min, "(f8.3)");
        K::WDialogPutReal(Dist_Max_Field, in.dist_max, "(f8.3)");
        K::WDialogPutReal(Angle_Dist_Field, in.angle_dist_max, "(f8.3)");
      }
      break;
    case 'r': {
      K::init_err_kit();
      int atoms = 0, geometry = 0;
      K::WDialogGetCheckBox(List_Atoms_Box, atoms);
      K::WDialogGetCheckBox(Geometry_Box, geometry);
      // For example, atoms off and geometry on gives 0 + 2 = 2, which the "write" branch turns
      // back into the same two boxes.
      in.list_state = (atoms != 0 ? 1 : 0) + (geometry != 0 ? 2 : 0);
      // With the geometry box cleared the distances are not read, so the instructions keep the
      // earlier ones.
      if (geometry != 0) {
        K::WDialogGetReal(Dist_Min_Field, in.dist_min);
        K::WDialogGetReal(Dist_Max_Field, in.dist_max);
        K::WDialogGetReal(Angle_Dist_Field, in.angle_dist_max);
      }
      if (K::Err_Kit) fail_with(session, Listing_Undefined);
      break;
    }
    case 'm':
      if (Dialog_Message.value1 == Geometry_Box) {
        int geometry = 0;
        K::WDialogGetCheckBox(Geometry_Box, geometry);
        distances(geometry != 0 ? K::FieldEnabled : K::FieldDisabled);
      }
      break;
    default: break;
  }
}

// There is no tab for the title, which stands outside the pages: -1 fills the dialog from the
// instructions without bringing a tab to the front.
void edit_title(Densovue_Window::Session& session) { edit_at(session, -1); }
void edit_data_files(Densovue_Window::Session& session) { edit_at(session, Page_Files); }
void edit_cell_parameters(Densovue_Window::Session& session) { edit_at(session, Page_Cell); }
void edit_space_group(Densovue_Window::Session& session) { edit_at(session, Page_Space_Group); }
void edit_fourier_procedure(Densovue_Window::Session& session) { edit_at(session, Page_Fourier); }
void edit_atoms(Densovue_Window::Session& session) { edit_at(session, Page_Atoms); }
void edit_reflections(Densovue_Window::Session& session) { edit_at(session, Page_Reflections); }
void edit_scan_peaks(Densovue_Window::Session& session) { edit_at(session, Page_Peaks); }
void edit_list_options(Densovue_Window::Session& session) { edit_at(session, Page_Listing); }

}  // namespace Densovue_Dialogs
