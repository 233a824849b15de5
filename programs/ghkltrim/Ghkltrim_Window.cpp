// The data-reduction editor's window: dialog 102 as the main window's content, its menu, field rules and checks, and the run of the engine.
#include "Ghkltrim_Window.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Command_Words.hpp"
#include "File_Viewer.hpp"
#include "Main_Loop.hpp"
#include "Operating_System.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Ghkltrim_Window {

namespace {

namespace K = vx::kit;
namespace GM = ORVL_GUI_Messages;
namespace RF = Red_File;

// Shows one data-reduction job as an editable form and moves it between three places: the
// instruction file, the job held in the session, and the dialog's fields. Opening goes from file
// to job to form (read_red_file, then fill_dialog); saving goes back through check_red_input and
// write_red_file. After each successful pass keep_contents records the form, and may_end compares
// against that record before the program closes. Events arrive in handle_message, which passes
// them to the menu, button and field routines. The job's status links these steps: 1 means a field
// was refused, -1 a failed read or write, or the request to exit.
constexpr const char* Red_Filter = "Hkltrim Input Files (*.red) |*.red|";
constexpr const char* Reflection_Filter = "Reflection Files (*.hkl) |*.hkl|*.int|";
constexpr int Least_Rows = 3;

// The fifteen twin fields that the Twin box enables: the labels and the fields they name.
constexpr int Twin_Fields[] = {1026,
                               1033,
                               1029,
                               1031,
                               1035,
                               1040,
                               1041,
                               Field_Twin_Name,
                               Field_Diffractometer,
                               Field_Twin_Type,
                               Field_Twin_Group,
                               Field_Domain_Count,
                               Field_Domain_Grid,
                               Field_UB,
                               Field_Twin_Transformation};
// The dialog's size in dialog units.
constexpr int Dialog_Width = 540, Dialog_Height = 388;

// Laid out as a resource, in dialog units: each label a field of its own before the field it names (the twin
// labels with the numbers the twin fields' states go by), the Browse button beside the file it chooses.
void build_main_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "";
  d.width = Dialog_Width;
  d.height = Dialog_Height;
  // A label sits two units lower than the row position it is given, because it is 10 units high
  // beside fields of 13: a row at 15 puts its label at 17, so the two texts line up and callers
  // can pass one y for both.
  const auto label = [&d](int id, const char* text, int x, int y, int w) {
    d.add(id, F::Label, text).at(x, y + 2, w, 10);
  };
  // Hands back the field just added, so that the caller can go on setting it, as the domain count
  // below does for its limits.
  const auto field = [&d](int id, F kind, int x, int y, int w, const char* format = "") -> K::Field_Spec& {
    return d.add(id, kind, "", format).at(x, y, w, 13);
  };
  d.add(1050, F::Group, "CodeFile").at(6, 2, 150, 32);
  field(Field_Code, F::Text, 14, 15, 134);
  label(1001, "Title:", 166, 15, 26);
  field(Field_Title, F::Text, 194, 15, 340);
  d.add(Field_Powder, F::CheckBox, "Create Output File for Powder Pattern Simulation in Vardex").at(8, 38, 300, 12);
  label(1005, "Cell Parameters:", 8, 54, 68);
  field(Field_Cell, F::Text, 78, 54, 340);
  label(1007, "Space Group:", 8, 70, 68);
  field(Field_Space_Group, F::Text, 78, 70, 130);
  label(1015, "Wavelength:", 216, 70, 54);
  field(Field_Wavelength, F::Real, 272, 70, 80, "(f12.5)");
  d.add(1051, F::Group, "Reflections Information").at(6, 88, 528, 80);
  label(1010, "File:", 14, 100, 20);
  field(Field_Reflections, F::Text, 36, 100, 430);
  d.add(Field_Browse, F::PushButton, "Browse...").at(472, 99, 56, 15);
  label(1013, "Format:", 14, 116, 30);
  field(Field_Format, F::Menu, 46, 116, 330);
  label(1018, "Transf. Matrix:", 14, 132, 58);
  field(Field_Transformation, F::Text, 74, 132, 454);
  d.add(Field_Friedel, F::CheckBox, "Friedel Law is satisfied").at(14, 149, 120, 12);
  label(1044, "Scale Factor:", 192, 148, 58);
  field(Field_Scale, F::Real, 252, 148, 80, "(g12.4)");
  d.add(1052, F::Group, "Magnetic Information").at(6, 172, 528, 32);
  label(1020, "K-vector:", 14, 184, 36);
  field(Field_Kvec, F::Text, 52, 184, 200);
  d.add(Field_Domains_Average, F::CheckBox, "Average K-domains").at(264, 185, 100, 12);
  d.add(1053, F::Group, "TWIN Information").at(6, 208, 528, 156);
  d.add(Field_Twin, F::CheckBox, "Twin").at(14, 221, 40, 12);
  label(1026, "Name:", 60, 220, 24);
  field(Field_Twin_Name, F::Text, 86, 220, 250);
  label(1033, "Diffractometer:", 344, 220, 58);
  field(Field_Diffractometer, F::Text, 404, 220, 124);
  label(1029, "Type:", 14, 236, 22);
  field(Field_Twin_Type, F::Menu, 38, 236, 60);
  label(1031, "Space Group:", 108, 236, 50);
  field(Field_Twin_Group, F::Text, 160, 236, 120);
  label(1035, "N. Domains:", 292, 236, 46);
  K::Field_Spec& count = field(Field_Domain_Count, F::IntSpinner, 340, 236, 50);
  count.min = 0;
  // The same bound to which show_domain_rows, fill_dialog and check_red_input clamp the count;
  // keep them together if it changes.
  count.max = RF::Max_Domains;
  K::Field_Spec& grid = d.add(Field_Domain_Grid, F::Grid).at(14, 252, 514, 72);
  // A domain matrix by rows in 9F10.4: ninety characters on one line.
  grid.columns.push_back(K::Grid_Column{F::Text, "Domain matrix (by rows)", "", 90});
  grid.rows = Least_Rows;
  label(1040, "UB-Matrix:", 14, 328, 96);
  field(Field_UB, F::Text, 112, 328, 416);
  label(1041, "UB-Matrix Transformation:", 14, 344, 96);
  field(Field_Twin_Transformation, F::Text, 112, 344, 416);
  d.add(Field_Help, F::PushButton, "Help").at(476, 368, 58, 15);
}

void build_about_dialog(K::Dialog_Spec& d) {
  using F = K::Field_Kind;
  d.caption = "About GUI Hkltrim";
  d.add(1046, F::Label, "GUI Hkltrim Program: editor of the input files of the data-reduction program Hkltrim");
  d.add(1048, F::Label, "Vardex Viduv suite");
  // Empty at this point: show_about writes the version text once the dialog is loaded.
  d.add(Field_Version, F::Text);
  d.add(K::IDOK, F::PushButton, "OK").answer = 1;
  d.default_button = K::IDOK;
}

// The text is fetched into a blank-filled buffer of the given length and trimmed, so length caps
// what a caller can receive and an empty field comes back as an empty string. The main dialog is
// selected on the way and stays selected.
std::string field_text(int field, int length) {
  std::string t(static_cast<size_t>(length), ' ');
  K::WDialogSelect(Main_Dialog);
  K::WDialogGetString(field, vx::rt::TextRef(t));
  return vx::rt::trim(t);
}
bool blank(std::string_view s) { return vx::rt::trim(s).empty(); }

// The numbers of a text as GETNUM reads them: the count of numbers before the first word that is not one, up to one
// more than wanted, so that a text holding too many is told from one holding just enough.
template <int N>
int numbers_of(std::string_view text, vx::rt::FVec<float, N>& values) {
  // The extra slot is what exposes a surplus number: for a cell, where N is 6, the text "10 10 10
  // 90 90 90 5" gives 7, and the caller's test against 6 refuses it.
  vx::rt::FVec<float, N + 1> v{};
  vx::rt::FVec<int, N + 1> iv{};
  int n = 0;
  ORVL_Text_Tools::GETNUM(text, v, iv, n);
  // Callers judge the text by the count alone, so the reader's error text is reset rather than
  // left for some later step to find.
  ORVL_Text_Tools::reset_err_text();
  // A value beyond a real or not a number counts as no number: it would be saved as a field of asterisks.
  for (int i = 1; i <= std::min(n, N); ++i)
    if (!std::isfinite(v(i))) return i - 1;
  // All N values are copied whatever the count, so a caller must check the count before relying on
  // them. The return above, for a value that is not finite, leaves the target untouched.
  for (int i = 1; i <= N; ++i) values(i) = v(i);
  return n;
}

std::string rows_text(const RF::Row_Matrix& m) {
  return vx::rt::trim(vx::rt::adjustl(RF::kept_text("(9f10.4)", m)));
}

// What the form shows of the job as last read, begun or saved: the form differs from it once edited.
void keep_contents(Session& s) { s.kept_contents = K::WDialogContents(Main_Dialog); }

void set_file_commands(int state) {
  for (int c : {Cmd_Save, Cmd_Print, Cmd_Run}) K::WMenuSetState(c, K::ItemEnabled, state);
}

// Fills parts 2 and 4 of the status bar, beside the captions that open_main_window writes into
// parts 1 and 3. Call it after take_path, which changes both values.
void show_status(const Session& s) {
  K::WindowSelect(0);
  K::WindowOutStatusBar(2, s.working_folder.trimmed());
  K::WindowOutStatusBar(4, s.job.code.trimmed());
}

void show_messages(Session& s) {
  for (const RF::Red_Message& m : s.job.messages) {
    if (m.box == RF::Box::Info) GM::Show_Info_Message(m.text);
    else GM::Show_Error_Message(m.text);
  }
  // Emptied once shown, so that the next call does not repeat them.
  s.job.messages.clear();
}

// A path as the command line or a file dialog gives it: the folder up to its last separator (kept) becomes the
// working folder, the rest the job's file name and its code.
void take_path(Session& s, std::string_view path) {
  const std::string p = vx::rt::trim(vx::rt::adjustl(path));
  const size_t sep = p.find_last_of(Operating_System::folder_separator());
  std::string name = p;
  // With "/" as the separator, "/data/run/ab.red" gives the working folder "/data/run/" and the
  // file name "ab.red". A bare "ab.red" leaves the working folder as it was.
  if (sep != std::string::npos) {
    s.working_folder = p.substr(0, sep + 1);
    name = p.substr(sep + 1);
  }
  s.job.file_name = vx::rt::trim(vx::rt::adjustl(name));
  s.job.code = RF::code_of(s.job.file_name.trimmed());
}

// The domain rows for n domains: never fewer than three rows, those beyond n blank, disabled and unlabelled.
void show_domain_rows(Session& s, int n) {
  n = std::clamp(n, 0, RF::Max_Domains);
  K::WDialogSelect(Main_Dialog);
  // Two domains give three rows with the third disabled; five domains give five rows, all enabled.
  const int rows = std::max(n, Least_Rows);
  K::WGridRows(Field_Domain_Grid, rows);
  for (int r = 1; r <= rows; ++r) {
    if (r <= n) {
      K::WGridLabelRow(Field_Domain_Grid, r, "Domain " + vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(i3)", r))));
      K::WGridStateCell(Field_Domain_Grid, 1, r, K::CellEnabled);
    } else {
      // The text of a row past the count is lost, not hidden: going from three domains to two and
      // back to three shows an empty third row.
      K::WGridPutCellString(Field_Domain_Grid, 1, r, "");
      K::WGridLabelRow(Field_Domain_Grid, r, "");
      K::WGridStateCell(Field_Domain_Grid, 1, r, K::CellDisabled);
    }
  }
  // Kept so that switching the twin fields on again brings back the same number of rows.
  s.shown_domains = n;
}

void set_twin_fields(Session& s, bool on) {
  K::WDialogSelect(Main_Dialog);
  for (int f : Twin_Fields) K::WDialogFieldState(f, on ? K::FieldEnabled : K::FieldDisabled);
  // Enabling the fields covers the grid as a whole, so the rows are set again from the count and
  // those past it stay disabled.
  if (on) show_domain_rows(s, s.shown_domains);
}

// The status of 1 is what save_job tests to give up the save. The caller must return straight
// after this call, so that one refused field gives one message.
void error_field(Session& s, const char* message) {
  GM::Show_Error_Message(message);
  s.job.status = 1;
}

void view_file(const std::string& name) { File_Viewer::view_file(name, "Hkltrim Text Editor"); }

// The engine in a terminal of its own, waited for; without the terminal the engine alone, its lines on this
// program's standard output. Its exit status tells nothing the views do not.
void run_engine(const Session& s) {
  // The engine is handed the job's code and nothing from the form, so edits reach it only through
  // a saved file.
  const std::string code = s.job.code.trimmed();
  if (code.empty()) {
    GM::Show_Info_Message("The input file passed to Hkltrim program was empty!");
    return;
  }
  std::vector<std::string> words = Command_Words::split(Engine_Command);
  // Engine_Command must hold at least one word, since front() on an empty list is undefined. Any
  // further words are arguments that go ahead of the job's code.
  const std::string engine = words.front();
  std::vector<std::string> engine_args(words.begin() + 1, words.end());
  engine_args.push_back(code);
  // The terminal receives "-e", the engine, the engine's own arguments and then the code, in that
  // order, because everything after "-e" is the command it runs.
  std::vector<std::string> terminal_args{"-e", engine};
  terminal_args.insert(terminal_args.end(), engine_args.begin(), engine_args.end());
  K::WCursorShape(K::CursorBusy);
  // A result of -1 alone does not mean that nothing ran: the start counts as failed only when the
  // error is ErrStartFailed as well. Without that second test an engine that ran and ended badly
  // would be run a second time by the line below.
  bool started = K::IOsCommand(Terminal_Program, terminal_args, K::ProcBlocked) != -1 || K::WInfoError() != K::ErrStartFailed;
  if (!started) started = K::IOsCommand(engine, engine_args, K::ProcBlocked) != -1 || K::WInfoError() != K::ErrStartFailed;
  K::WCursorShape(K::CursorArrow);
  if (!started) {
    GM::Show_Error_Message("The data-reduction program " + engine + " could not be started!");
    return;
  }
  // Both ways of starting the engine block until the process ends, so the listing is opened after
  // the run and not during it.
  view_file(s.job.output_name.trimmed() + ".out");
}

void print_file(const Session& s) {
  const std::string name = s.job.file_name.trimmed();
  if (name.empty()) return;
  // Used after each of the two printing steps. It copies the kit's message before asking for the
  // error state, shows the message if there was an error, and tells the caller whether to stop.
  auto refused = [&name] {
    const std::string why = K::Err_Kit_Mess.trimmed();
    if (K::WInfoError() == 0) return false;
    GM::Show_Error_Message("The file " + name + " could not be printed: " + why);
    return true;
  };
  K::init_err_kit();
  K::WHardcopyOptionsText();
  // The error is tested before the exit button, so a failing options dialog is reported while a
  // cancelled one ends quietly.
  if (refused() || K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  K::IGrHardcopyTextFile(name);
  refused();
}

void show_about() {
  K::WDialogLoad(About_Dialog);
  K::WDialogPutString(Field_Version, "Version: July - 2010");
  K::WDialogFieldState(Field_Version, K::FieldReadOnly);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  K::WDialogUnload(About_Dialog);
  // Loading the About dialog made it the current one; field calls go to the selected dialog, so
  // the main dialog is selected again.
  K::WDialogSelect(Main_Dialog);
}

void show_manual(const Session& s) {
  const std::string suite = s.vardex_folder.trimmed();
  if (suite.empty()) return;
  const char sep = Operating_System::folder_separator();
  K::init_err_kit();
  if (Operating_System::os_tag().trimmed() == "WIND")
    K::WHelpFile(suite + sep + "Help" + sep + "hkltrim.chm");
  else
    K::WHelpFile(suite + sep + "Html" + sep + "hkltrim.html");
  // A manual that is missing, or no viewer to show it, is told rather than passed over.
  const std::string why = K::Err_Kit_Mess.trimmed();
  if (K::WInfoError() != 0) GM::Show_Error_Message(why);
}

void open_job(Session& s) {
  std::string chosen(512, ' ');
  std::string here(512, ' ');
  // The file dialog is opened with DirChange and may move the process to another folder. This one
  // is remembered so that a file that does not read can put it back.
  K::IOsDirName(vx::rt::TextRef(here));
  K::WSelectFile(Red_Filter, K::DirChange, vx::rt::TextRef(chosen), "Open Hkltrim Files");
  // A cancelled dialog leaves the job that the window shows.
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || blank(chosen)) return;
  // A file that does not read leaves the job, its folder and its commands as they were: the form still shows it.
  const RF::Red_Job before = s.job;
  const vx::rt::Text<512> folder_before = s.working_folder;
  // The reset comes before take_path, which fills in the name and code that a later reset would
  // wipe, and before the read, so that nothing of the old job survives where the new file is
  // silent.
  RF::reset_red_job(s.job);
  take_path(s, chosen);
  RF::read_red_file(s.job);
  if (s.job.status == -1) {
    // The messages live in the job, so they must be shown before the old job is copied back over
    // it.
    show_messages(s);
    s.job = before;
    s.working_folder = folder_before;
    K::IOsDirChange(vx::rt::trim(here));
    return;
  }
  show_status(s);
  show_messages(s);
  fill_dialog(s);
  // Taken after the form is filled, so that the freshly opened job compares as unedited.
  keep_contents(s);
  set_file_commands(1);
}

bool save_job(Session& s) {
  // Brings the form into the job first; a refused field ends the save before any file name is
  // asked for.
  check_red_input(s);
  if (s.job.status == 1) return false;
  const std::string code = s.job.code.trimmed();
  // A job with the code ab is offered as "ab.red"; a job without a code gets an empty name. The
  // buffer is widened to 512 characters to leave room for the path that the dialog returns.
  std::string chosen = vx::rt::fit(code.empty() ? std::string() : code + ".red", 512);
  K::WSelectFile(Red_Filter, K::SaveDialog | K::DirChange, vx::rt::TextRef(chosen), "Save Hkltrim Files");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || blank(chosen)) return false;
  // The chosen name takes precedence over what was typed as the code: the job's code is derived
  // from it again and written back into the form.
  take_path(s, chosen);
  K::WDialogSelect(Main_Dialog);
  K::WDialogPutString(Field_Code, s.job.code.trimmed());
  show_status(s);
  RF::write_red_file(s.job);
  const bool written = s.job.status != -1;
  show_messages(s);
  // The record is renewed only for a file that was really written, and after the code field was
  // updated; otherwise the form would compare as edited or unsaved edits would pass as saved.
  if (written) keep_contents(s);
  return written;
}

// Whether the program may end: a form edited since it was last read or saved is saved, left or kept at the user's
// word.
bool may_end(Session& s) {
  // The whole contents are compared, not a flag set by edits, so a change that the user has undone
  // by hand raises no question.
  if (K::WDialogContents(Main_Dialog) == s.kept_contents) return true;
  switch (GM::Ask_Save_Modifications()) {
    case 1: return save_job(s);
    case 2: return true;
    default: return false;
  }
}

}  // namespace

// Must run before anything is opened or loaded, because the window takes its menu, and the dialogs
// their layout, by the identifiers registered here.
void register_resources() {
  K::Menu_Resource m;
  m.items = {{0, "&File", {{Cmd_New, "New", {}, false, ""},
                           {Cmd_Open, "Open", {}, false, ""},
                           {Cmd_Save, "Save", {}, false, ""},
                           {Cmd_Print, "Print", {}, false, ""},
                           {Cmd_Exit, "Exit", {}, false, ""}}, false, ""},
             {Cmd_Run, "Run", {}, false, ""},
             {Menu_View, "View", {{Cmd_View_Output, "Output File *.out", {}, false, ""},
                                  {Cmd_View_Input, "Input file *.red", {}, false, ""},
                                  {Cmd_View_Intensity, "Intensity File *.int", {}, false, ""},
                                  {Cmd_View_Rejected, "Rejected reflections *.rej", {}, false, ""}}, false, ""},
             {0, "&Help", {{Cmd_Manual, "Manual", {}, false, ""}, {Cmd_About, "About ...", {}, false, ""}}, false, ""}};
  // Help texts are tied to items by identifier. That is why the View menu carries one of its own,
  // while the File and Help menus, which nothing refers to, carry 0.
  m.help = {{Cmd_New, "New Data"},
            {Cmd_Save, "Save a Hkltrim File"},
            {Cmd_Print, "Print a Hkltrim File"},
            {Cmd_Exit, "Quit of the Program"},
            {Cmd_Run, "Run a calculation task"},
            {Menu_View, "View the final Output Information"}};
  K::WMenuRegister(Main_Menu, m);
  K::WDialogRegister(Main_Dialog, build_main_dialog);
  K::WDialogRegister(About_Dialog, build_about_dialog);
}

void open_main_window(const Session& s) {
  register_resources();
  K::WInitialise();
  // The window holds the dialog whole, with room for the menu and the status bar.
  K::WindowOpen("GUI Hkltrim Program", std::lround(Dialog_Width * K::Dialog_Unit_X) + 16,
                std::lround(Dialog_Height * K::Dialog_Unit_Y) + 52, Main_Menu, 0, 20, 40);
  // Six parts form three pairs of caption and value. The captions and the date are written once
  // here; the folder and the code change later through show_status.
  K::WindowStatusBarParts(6, {1700, 3800, 1200, 1800, 700, 1300});
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  K::WindowOutStatusBar(1, "Work Directory:");
  K::WindowOutStatusBar(3, "Code File:");
  K::WindowOutStatusBar(5, "Date:");
  K::WindowOutStatusBar(6, vx::rt::sformat("(i2.2,a,i2.2,a,i4.4)", now.day, "/", now.month, "/", now.year));
  K::WDialogLoad(Main_Dialog);
  K::WDialogPutMenu(Field_Format, RF::hkl_type_texts(), static_cast<int>(RF::hkl_type_texts().size()), 1);
  K::WDialogPutMenu(Field_Twin_Type, {"Type 1", "Type 2", "Type 3"}, 3, 1);
  K::WDialogShowInPane(0);
  set_file_commands(0);
  show_status(s);
  // Edits made in the fields reach field_changed through this message, so it has to be switched on
  // for the twin, domain and k-vector rules to work.
  K::WMessageEnable(K::FieldChanged, 1);
}

bool start_program(Session& s) {
  std::string here(512, ' ');
  K::IOsDirName(vx::rt::TextRef(here));
  s.start_folder = vx::rt::trim(here);
  // Ends with the separator, as take_path also leaves it, so the working folder has one form
  // throughout; the start folder is kept without it.
  s.working_folder = vx::rt::trim(here) + Operating_System::folder_separator();
  RF::reset_red_job(s.job);
  s.kvec_present = false;
  s.shown_domains = 0;
  const std::string path = vx::rt::command_argument_count() >= 1 ? vx::rt::get_command_argument(1) : std::string();
  if (!blank(path)) {
    take_path(s, path);
    if (path.find(Operating_System::folder_separator()) != std::string::npos)
      K::IOsDirChange(s.working_folder.trimmed());
  }
  std::string suite(150, ' ');
  K::IOsVariable("VARDEX", vx::rt::TextRef(suite));
  s.vardex_folder = vx::rt::trim(suite);
  // The window and its dialog have to exist before the file is read, since fill_dialog writes into
  // the loaded dialog.
  open_main_window(s);
  if (!s.job.file_name.trimmed().empty()) {
    RF::read_red_file(s.job);
    show_messages(s);
    // A job given at start is read as File > Open reads it: one that cannot be read is said, and the window stays
    // for the user to open another or begin a new one.
    if (s.job.status == -1) {
      // Whatever was read before the failure is dropped, but the name and code are carried over
      // the reset, so that the form still names the file that was asked for.
      const RF::Red_Job failed = s.job;
      RF::reset_red_job(s.job);
      s.job.file_name = failed.file_name;
      s.job.code = failed.code;
      set_file_commands(0);
      fill_dialog(s);
      keep_contents(s);
      return true;
    }
    set_file_commands(1);
  }
  fill_dialog(s);
  keep_contents(s);
  return true;
}

// Writes the job into every field of the form, the reverse of check_red_input: a new job value
// needs a line in both. Values not given show as blank, apart from the wavelength and the scale,
// which show as 1.
void fill_dialog(Session& s) {
  const RF::Red_Job& j = s.job;
  K::WDialogSelect(Main_Dialog);
  K::WDialogPutString(Field_Code, j.code.trimmed());
  K::WDialogPutString(Field_Title, j.title.trimmed());
  K::WDialogPutCheckBox(Field_Powder, j.powder ? 1 : 0);
  K::WDialogPutString(Field_Cell, j.cell_given ? vx::rt::trim(vx::rt::adjustl(RF::kept_text(
                                                     "(3f12.6,2x,3f12.4)", j.cell_lengths, j.cell_angles)))
                                               : std::string());
  K::WDialogPutString(Field_Space_Group, j.space_group.trimmed());
  K::WDialogPutString(Field_Wavelength,
                      vx::rt::trim(vx::rt::adjustl(RF::kept_text("(f12.5)", j.wavelength_given ? j.wavelength : 1.0f))));
  K::WDialogPutString(Field_Reflections, j.input_file.trimmed());
  // Menu options count from 1 and reflection types from 0: type 4 is shown as option 5, and
  // check_red_input turns option 5 back into type 4.
  K::WDialogPutOption(Field_Format, std::clamp(j.hkl_type, 0, 9) + 1);
  K::WDialogPutString(Field_Transformation,
                      j.transformation_given ? vx::rt::trim(vx::rt::adjustl(RF::kept_text("(9f12.4)", j.transformation)))
                                             : std::string());
  K::WDialogPutCheckBox(Field_Friedel, j.friedel ? 1 : 0);
  K::WDialogPutString(Field_Scale, vx::rt::trim(vx::rt::adjustl(RF::scale_text(j.scale_given ? j.scale : 1.0f))));
  K::WDialogPutString(Field_Kvec, j.kvec_given ? vx::rt::trim(vx::rt::adjustl(RF::kept_text("(3f10.4)", j.kvec)))
                                               : std::string());
  // field_changed consults this when the averaging box is ticked, so it has to follow the job each
  // time the form is filled.
  s.kvec_present = j.kvec_given;
  K::WDialogPutCheckBox(Field_Domains_Average, j.average_domains && j.kvec_given ? 1 : 0);
  K::WDialogPutCheckBox(Field_Twin, j.twin ? 1 : 0);
  s.shown_domains = j.twin ? std::clamp(j.domain_count, 0, RF::Max_Domains) : 0;
  K::WDialogPutString(Field_Twin_Name, j.twin ? j.twin_name.trimmed() : std::string());
  K::WDialogPutString(Field_Diffractometer, j.twin ? j.diffractometer.trimmed() : std::string());
  K::WDialogPutOption(Field_Twin_Type, std::clamp(j.twin_type, 1, 3));
  K::WDialogPutString(Field_Twin_Group, j.twin ? j.twin_space_group.trimmed() : std::string());
  K::WDialogPutInteger(Field_Domain_Count, s.shown_domains);
  // The rows are made before the matrices are written: for four domains the grid must first grow
  // beyond its three rows. This call also blanks rows left over from a job with more domains.
  show_domain_rows(s, s.shown_domains);
  for (int d = 1; d <= s.shown_domains; ++d) K::WGridPutCellString(Field_Domain_Grid, 1, d, rows_text(j.domains(d)));
  K::WDialogPutString(Field_UB, j.twin && j.ub_given ? rows_text(j.ub_matrix) : std::string());
  K::WDialogPutString(Field_Twin_Transformation,
                      j.twin && j.twin_transformation_given ? rows_text(j.twin_transformation) : std::string());
  // With twinning on this passes over the rows once more, but rows up to the count only get their
  // label and state again, so the matrices just written stay.
  set_twin_fields(s, j.twin);
}

// Reads the form into the job and stops at the first field that does not hold, leaving status 1;
// fields ahead of it are already in the job by then. A status of 0 at the end means that every
// field read was accepted.
void check_red_input(Session& s) {
  RF::Red_Job& j = s.job;
  j.status = 0;
  K::WDialogSelect(Main_Dialog);
  j.code = field_text(Field_Code, 40);
  j.title = field_text(Field_Title, 80);
  int on = 0;
  K::WDialogGetCheckBox(Field_Powder, on);
  j.powder = on != 0;

  vx::rt::FVec<float, 6> cell{};
  // Exactly six numbers are needed, lengths first and then angles, and they must also pass the
  // domain check; five or seven numbers are refused alike.
  if (numbers_of(field_text(Field_Cell, 256), cell) != 6 || !RF::cell_in_domain(cell)) {
    j.cell_given = false;
    error_field(s, "Bad Cell Parameters were introduced!");
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    j.cell_lengths(i) = cell(i);
    j.cell_angles(i) = cell(i + 3);
  }
  j.cell_given = true;

  j.space_group = field_text(Field_Space_Group, 60);
  float wave = 0.0f;
  // Reading the error state discards one left by an earlier call, so that the test after the next
  // line speaks for the wavelength alone. The scale factor below is read in the same way.
  K::WInfoError();
  K::WDialogGetReal(Field_Wavelength, wave);
  j.wavelength_given = K::WInfoError() == 0;
  if (j.wavelength_given) j.wavelength = wave;
  j.input_file = field_text(Field_Reflections, 256);
  int kind = 1;
  K::WDialogGetMenu(Field_Format, kind);
  j.hkl_type = std::clamp(kind, 1, 10) - 1;

  const std::string transformation = field_text(Field_Transformation, 256);
  // A blank field means no matrix and is accepted; any other text must hold nine numbers. The
  // k-vector and the UB fields follow the same rule.
  if (blank(transformation)) {
    j.transformation_given = false;
  } else if (numbers_of(transformation, j.transformation) != 9) {
    error_field(s, "Incorrect Transformation Matrix!");
    return;
  } else {
    j.transformation_given = true;
  }

  K::WDialogGetCheckBox(Field_Friedel, on);
  j.friedel = on != 0;
  float scale = 0.0f;
  K::WInfoError();
  K::WDialogGetReal(Field_Scale, scale);
  j.scale_given = K::WInfoError() == 0;
  if (j.scale_given) j.scale = scale;

  const std::string kvec = field_text(Field_Kvec, 256);
  if (blank(kvec)) {
    j.kvec_given = false;
    // Averaging over k-domains has no meaning without a k-vector, so the flag falls with it,
    // whatever the box shows.
    j.average_domains = false;
  } else if (numbers_of(kvec, j.kvec) != 3) {
    error_field(s, "Incorrect Propagation Vector!");
    return;
  } else {
    j.kvec_given = true;
    K::WDialogGetCheckBox(Field_Domains_Average, on);
    j.average_domains = on != 0;
  }

  K::WDialogGetCheckBox(Field_Twin, on);
  // With the box off the twin fields are not read: the job's twin values stay as they were, and
  // the cleared flag alone says that they do not count.
  if (on == 0) {
    j.twin = false;
    return;
  }
  j.twin_name = field_text(Field_Twin_Name, 80);
  j.diffractometer = field_text(Field_Diffractometer, 20);
  j.twin_space_group = field_text(Field_Twin_Group, 40);
  j.twin_space_group_given = !j.twin_space_group.trimmed().empty();
  int type = 1;
  K::WDialogGetMenu(Field_Twin_Type, type);
  j.twin_type = std::clamp(type, 1, 3);
  int count = 0;
  K::WDialogGetInteger(Field_Domain_Count, count);
  // An error from reading the count is discarded here, as is one from each grid row below, so that
  // no later test takes it for its own.
  K::WInfoError();
  j.domain_count = std::clamp(count, 0, RF::Max_Domains);
  for (int d = 1; d <= j.domain_count; ++d) {
    std::string row(512, ' ');
    K::WGridGetCellString(Field_Domain_Grid, 1, d, vx::rt::TextRef(row));
    K::WInfoError();
    // Cleared first, so a blank row is accepted as a matrix of zeros, while a row holding any text
    // must give exactly nine numbers.
    j.domains(d).fill(0.0f);
    if (!blank(row) && numbers_of(row, j.domains(d)) != 9) {
      error_field(s, "Bad TWIN Matrix parameters!");
      return;
    }
  }
  const std::string ub = field_text(Field_UB, 512);
  j.ub_matrix.fill(0.0f);
  j.ub_given = !blank(ub);
  if (j.ub_given && numbers_of(ub, j.ub_matrix) != 9) {
    error_field(s, "Bad UB Matrix parameters!");
    return;
  }
  const std::string trf = field_text(Field_Twin_Transformation, 512);
  j.twin_transformation.fill(0.0f);
  j.twin_transformation_given = !blank(trf);
  if (j.twin_transformation_given && numbers_of(trf, j.twin_transformation) != 9) {
    error_field(s, "Bad UB-Tranf Vector parameters!");
    return;
  }
  // Set last, after every twin field has passed; a refusal above leaves the flag at its earlier
  // value.
  j.twin = true;
}

void field_changed(Session& s, int field) {
  K::WDialogSelect(Main_Dialog);
  if (field == Field_Kvec) {
    vx::rt::FVec<float, 3> k{};
    // Exactly three numbers make a k-vector: "0.5 0" counts as none, and the averaging box then
    // cannot be ticked.
    s.kvec_present = numbers_of(field_text(Field_Kvec, 256), k) == 3;
  }
  // An edit makes the job worth saving and running. Print is left alone, because it prints the
  // file on disk and not the form.
  K::WMenuSetState(Cmd_Save, K::ItemEnabled, 1);
  K::WMenuSetState(Cmd_Run, K::ItemEnabled, 1);
  int on = 0;
  switch (field) {
    case Field_Domains_Average:
      K::WDialogGetCheckBox(Field_Domains_Average, on);
      // The box is unticked again at once when there is no k-vector to average over.
      if (on != 0 && !s.kvec_present) K::WDialogPutCheckBox(Field_Domains_Average, 0);
      break;
    case Field_Twin:
      K::WDialogGetCheckBox(Field_Twin, on);
      set_twin_fields(s, on != 0);
      break;
    case Field_Domain_Count: {
      int n = s.shown_domains;
      K::WDialogGetInteger(Field_Domain_Count, n);
      K::WInfoError();
      show_domain_rows(s, n);
      break;
    }
    default:
      break;
  }
}

void push_button(Session& s, int button) {
  if (button == Field_Browse) {
    std::string chosen(256, ' ');
    K::WSelectFile(Reflection_Filter, 0, vx::rt::TextRef(chosen), "Select Reflections Files");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1 || blank(chosen)) return;
    K::WDialogSelect(Main_Dialog);
    K::WDialogPutString(Field_Reflections, vx::rt::trim(chosen));
    // The name was put in by the program and not typed, so the commands are enabled here just as
    // field_changed does for an edit.
    K::WMenuSetState(Cmd_Save, K::ItemEnabled, 1);
    K::WMenuSetState(Cmd_Run, K::ItemEnabled, 1);
  } else if (button == Field_Help) {
    show_manual(s);
  }
}

void menu_command(Session& s, int command) {
  RF::Red_Job& j = s.job;
  switch (command) {
    case Cmd_New:
      RF::reset_red_job(s.job);
      set_file_commands(0);
      fill_dialog(s);
      keep_contents(s);
      break;
    case Cmd_Open:
      open_job(s);
      break;
    case Cmd_Save:
      save_job(s);
      break;
    case Cmd_Print:
      print_file(s);
      break;
    case Cmd_Exit:
      // The value -1 is the signal that handle_message looks for after this command; when the user
      // chooses to stay, the status is not touched.
      if (may_end(s)) j.status = -1;
      break;
    case Cmd_Run:
      run_engine(s);
      break;
    case Cmd_View_Output:
      view_file(j.output_name.trimmed() + ".out");
      break;
    case Cmd_View_Intensity:
      view_file(j.output_name.trimmed() + ".int");
      break;
    case Cmd_View_Rejected:
      view_file(j.output_name.trimmed() + ".rej");
      break;
    case Cmd_View_Input:
      view_file(j.code.trimmed() + ".red");
      break;
    case Cmd_Manual:
      show_manual(s);
      break;
    case Cmd_About:
      show_about();
      break;
    default:
      break;
  }
}

bool handle_message(Session& s, int itype, const K::Win_Message& msg) {
  // Returning true keeps the loop running, so a user who decides to stay cancels the close. Close
  // requests of other windows, such as a file viewer, skip the question and go on to the
  // dispatcher.
  if (itype == K::CloseRequest && Main_Loop::closes_main_window(msg) && !may_end(s)) return true;
  return Main_Loop::dispatch(
      {[&s](int command) {
         menu_command(s, command);
         // Opening or saving can leave -1 behind as well, so the command is tested too.
         if (s.job.status == -1 && command == Cmd_Exit) return false;
         // Cleared after each command. Otherwise the -1 of a failed Save would still be there at a
         // later Exit, and the program would end although the user had chosen to stay.
         s.job.status = 0;
         return true;
       },
       [&s](const K::Win_Message& m) {
         // Button numbers count only when they come from the main dialog; the same test guards the
         // field changes below.
         if (m.dialog && m.win == Main_Dialog) push_button(s, m.value1);
       },
       [&s](const K::Win_Message& m) {
         if (m.dialog && m.win == Main_Dialog) field_changed(s, m.value1);
       }},
      itype, msg);
}

int ghkltrim_main() {
  // One session serves the whole run. Both callbacks hold it by reference, which works because
  // Main_Loop::run returns before it goes out of scope.
  Session s;
  return Main_Loop::run(
      "The data-reduction editor", [&s] { return start_program(s); },
      [&s](int itype, const K::Win_Message& msg) { return handle_message(s, itype, msg); });
}

}  // namespace Ghkltrim_Window
