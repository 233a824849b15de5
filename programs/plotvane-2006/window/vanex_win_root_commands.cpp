#include "window/vanex_win_root_commands.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_data_files.hpp"
#include "vanex_file_openers.hpp"
#include "vanex_instrument_runs.hpp"
#include "vanex_io_files.hpp"
#include "vanex_window_calls.hpp"
#include "vanex_xspace.hpp"
#include "window/vanex_engine_runs.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_pdf_input.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_preferences_dialog.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_sequential_dialog.hpp"
#include "window/vanex_viewer_openers.hpp"
#include "window/vanex_win_qvprf.hpp"
#include "window/vanex_win_root.hpp"
#include "window/vanex_win_root_commands_internal.hpp"
#include "window/vanex_win_root_programs.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace RP = vanex_win_root_programs;
using vx::rt::trim;

namespace commands {

void Note(std::string_view routine) { vanex_plot_pending::Note(routine); }

bool Report(bool error, std::string_view message) {
  if (!error) return false;
  const std::string t = trim(message);
  if (t != "Cancelled") ORVL_GUI_Messages::Show_Error_Message(t);
  return true;
}

void Report_Always(bool error, std::string_view message) {
  if (error) ORVL_GUI_Messages::Show_Error_Message(trim(message));
}

void Report_Grid(std::string_view message) { ORVL_GUI_Messages::Show_Error_Message("ERROR: " + trim(message)); }

void Remake() { WC::Plot_ReMake(); }
void Redraw() { WC::Plot_Current_Mode(); }

void View_Guard(const char* fault) {
  const std::string mode = W::State().Plot_Mode.trimmed();
  if (mode == "single" || mode == "multi" || mode == "calculation") Redraw();
  else vx::rt::stop(fault);
}

std::string Select_File(const File_Dialog& dialog) {
  vx::rt::Text<1024> file{};
  K::WSelectFile(dialog.filter, K::PromptOn | K::DirChange, file, dialog.title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return "";
  return file.trimmed();
}

void Take_Numor_Folder() {
  if (W::State().Numor_Directory_Set) return;
  vx::rt::Text<512> here;
  K::IOsDirName(here);
  std::string folder = here.trimmed();
  if (folder.empty() || folder.back() != W::State().PathSep) folder += W::State().PathSep;
  W::Set_Numor_Directory(folder);
}

void Hint(std::string_view text) { K::WindowOutStatusBar(1, text); }
void Pointer(int shape) { K::WCursorShape(shape); }
void Enable(int command, int state) { K::WMenuSetState(command, K::ItemEnabled, state); }
void Check(int command, int state) { K::WMenuSetState(command, K::ItemChecked, state); }
bool Is_Checked(int command) { return K::WMenuGetState(command, K::ItemChecked) == 1; }

}  // namespace commands

namespace {

using namespace commands;

// COPY: profile 1 into the next free slot, whatever profile is active.
void copy_profile() {
  const int n = P::Store().nperfiles;
  // The store ends at 2000 profiles: a copy beyond it would write past the tables.
  if (n >= P::Max_Profiles) {
    ORVL_GUI_Messages::Show_Error_Message(Store_Full);
    return;
  }
  P::Diffraction_Pattern copy = P::Pattern(1);
  P::Profile_Info copy_info = P::Info(1);
  copy.title = "Copy of " + P::Info(1).file_name.trimmed();
  copy_info.file_name = "<copy>";
  copy_info.kind = "COPY      ";
  P::Store_Profile(n + 1, std::move(copy), std::move(copy_info));
  P::Set_Profile_Count(n + 1);
  Remake();
}

void status_angles() {
  K::WindowOutStatusBar(3, Angle_Status(" Rotation : ", G::State().View_Rotation));
  K::WindowOutStatusBar(4, Angle_Status(" Elevation : ", G::State().View_Elevation));
}

// The grid of the stacked views; false (after the box) when it cannot be made.
bool make_grid(int first, int last) {
  bool failed = false;
  vx::rt::Text<500> message{};
  G::Make_Grid_Data(P::Loaded(), W::State().Plot_Xmin, W::State().Plot_Xmax, first, last, failed, message);
  if (failed) Report_Grid(message.view());
  return !failed;
}

void convert_xspace(const char* target, bool mixed_test) {
  if (mixed_test && W::State().Different_Scat_Var) {
    ORVL_GUI_Messages::Show_Error_Message(Mixed_Scatvar_Text);
    return;
  }
  bool error = false;
  vx::rt::Text<500> message{};
  vanex_xspace::Convert_Xspace(target, error, message);
  Report_Always(error, message.view());
  Remake();
}

void move_view_x(float d_min, float d_max) {
  W::Set_Plot_X_Range(W::State().Plot_Xmin + d_min, W::State().Plot_Xmax + d_max);
}

void open_chosen(const File_Dialog& dialog, void (*open)(std::string_view)) {
  const std::string file = Select_File(dialog);
  if (!file.empty()) open(file);
  Remake();
}

}  // namespace

void About_Dialog(int owner) {
  if (owner != 0)
    K::WDialogLoad(Dialog_About, owner);
  else
    K::WDialogLoad(Dialog_About);
  K::WDialogPutString(Field_About_Name, vanex_configuration::State().Program_Name.view());
  K::WDialogPutString(Field_About_Version, std::string(vanex_configuration::State().Program_Version.view()) +
                                               std::string(vanex_configuration::State().Program_Date.view()));
  int icon = 0;
  K::WBitmapCreate(icon, 32, 32);
  if (icon != 0) {
    // Icon 2001: a profile with one peak, as the program's own picture.
    K::IGrSelect(K::TargetBitmap, icon);
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrBackground(vanex_preferences::RGB(255, 255, 255));
    K::IGrAreaClear();
    K::IGrColourN(vanex_preferences::RGB(0, 0, 200));
    K::IGrJoin(0.05, 0.15, 0.4, 0.18);
    K::IGrJoin(0.4, 0.18, 0.5, 0.9);
    K::IGrJoin(0.5, 0.9, 0.6, 0.18);
    K::IGrJoin(0.6, 0.18, 0.95, 0.15);
    K::WDialogSelect(Dialog_About);
    K::WDialogPutImage(Field_About_Icon, icon);
    K::WBitmapDestroy(icon);
  }
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  K::WDialogUnload(Dialog_About);
}

namespace {

void about_dialog() { About_Dialog(0); }

// The pair-distribution program on a chosen or just written input file, its profile becoming profile 1.
void run_pairgen(vx::rt::Text<1024>& file) {
  WC::Set_Mode_None();
  int ierr = -1;
  vanex_dialogs::Run_Pdf_Calculation(file, ierr);
  RP::Engine_Result_Tail(ierr != 0);
}

struct Row {
  int number;
  const char* routine;  // what the row hands its work to, noted for the tests
  void (*run)();
};

// One row per command number; the Profiles and Options dialogs, the spectral-line settings and the Quick View
// keep their rows with their dialogs and are reached through them.
const Row Rows[] = {
    // File menu.
    {40014, "Open_Data_Files",
     [] {
       vanex_data_files::Open_Data_Files("");
       Remake();
     }},
    {40016, "Open_Prf_File", [] { open_chosen(Dialog_Prf, vanex_io_files::Open_Prf_File); }},
    {40015, "Load_Buffer_File",
     [] {
       vanex_file_openers::Load_Buffer_File("");
       Remake();
     }},
    {40157, "Open_Raw_Data_File", [] { open_chosen(Dialog_Raw, vanex_data_files::Open_Raw_Data_File); }},
    {40212, "Open_Numor_Files",
     [] {
       Take_Numor_Folder();
       vanex_instrument_runs::Open_Numor_Files();
       Remake();
     }},
    {40211, "Open_Instrument_Numors",
     [] {
       Take_Numor_Folder();
       vanex_instrument_runs::Open_Instrument_Numors();
       Remake();
     }},
    {40210, "View_Numor_Header",
     [] {
       Take_Numor_Folder();
       vanex_instrument_runs::View_Numor_Header();
     }},
    {40208, "Export_Dat_File", [] { vanex_io_files::Export_Dat_File(); }},
    {40209, "Export_Xys_File", [] { vanex_io_files::Export_Xys_File(); }},
    {40009, "Save_Buffer_File", [] { vanex_io_files::Save_Buffer_File(); }},
    {40044, "Export_Graphic", [] { G::Export_Graphic(); }},
    {40030, "Open_Quick_View",
     [] {
       if (W::State().QuickView_Open) return;
       Enable(vanex_win_qvprf::Cmd_Open_From_Main, 0);
       vanex_win_qvprf::Open_Quick_View();
       W::Set_Quick_View_Open(true);
     }},
    // The detector viewer puts the main window back in its mode itself.
    {40169, "Mode2D_Main",
     [] {
       vanex_viewer_openers::Open_Detector_Viewer();
       W::Set_Detector_Data_Loaded(true);
     }},
    {40179, "Generic_Graphs_Main",
     [] {
       vanex_viewer_openers::Open_Generic_Graphs();
       // The viewer leaves its own window closed; the redraw belongs to the main one.
       K::WindowSelect(0);
       Remake();
     }},
    {40122, "Print_Plot", [] { G::Print_Plot(); }},
    {40019, "Reset_Main_Window",
     [] {
       WC::Reset_Main_Window();
       WC::Set_Mode_None();
       WC::Draw_Start_Screen();
     }},
    {40038, "Open_Recent_File",
     [] {
       vanex_file_openers::Open_Recent_File(W::State().RecentFiles(1).view());
       Remake();
     }},
    {40067, "Open_Recent_File",
     [] {
       vanex_file_openers::Open_Recent_File(W::State().RecentFiles(2).view());
       Remake();
     }},
    {40068, "Open_Recent_File",
     [] {
       vanex_file_openers::Open_Recent_File(W::State().RecentFiles(3).view());
       Remake();
     }},
    {40069, "Open_Recent_File",
     [] {
       vanex_file_openers::Open_Recent_File(W::State().RecentFiles(4).view());
       Remake();
     }},
    {40070, "Open_Recent_File",
     [] {
       vanex_file_openers::Open_Recent_File(W::State().RecentFiles(5).view());
       Remake();
     }},
    {40005, "Closing_Sequence", [] { Leave_Program(); }},

    // Plot menu.
    {40021, "Focus_Plot",
     [] {
       G::Focus_Plot(P::Loaded());
       View_Guard(Fault_Focus);
     }},
    {40111, "Target_At_Centre",
     [] {
       W::Set_Target_At_Centre(!W::State().Target_At_Centre);
       Check(Cmd_Target_At_Centre, W::State().Target_At_Centre ? 1 : 0);
       Redraw();
     }},
    {40027, "Set_Mode_Multi",
     [] {
       WC::Set_Mode_Multi();
       WC::plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax,
                        W::State().Plot_Ymin, W::State().Plot_Ymax);
     }},
    {40028, "Set_Mode_Graph3d",
     [] {
       WC::Set_Mode_Graph3d();
       G::Reset_View_Angles();
       G::Draw_Graph3D(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax,
                       G::State().Ymin_Data, G::State().Ymax_Data, G::State().View_Rotation, G::State().View_Elevation);
       status_angles();
     }},
    {40031, "Make_Grid_Data",
     [] {
       if (!make_grid(G::State().Pattern_First, G::State().Pattern_Last)) return;
       WC::Set_Mode_Graph2dContour();
       G::plot_graph2dcontour(W::State().Plot_Xmin, W::State().Plot_Xmax, G::State().Pattern_First,
                              G::State().Pattern_Last);
     }},
    {40125, "Make_Grid_Data",
     [] {
       if (!make_grid(1, P::Store().nperfiles)) return;
       WC::Set_Mode_Graph3dSurf();
       G::Reset_View_Angles();
       G::Draw_Surface3D(G::State().View_Rotation, G::State().View_Elevation);
       status_angles();
     }},
    // The model window redraws the main one in its mode when it is left.
    {40022, "Make_Grid_Data",
     [] {
       if (!make_grid(G::State().Pattern_First, G::State().Pattern_Last)) return;
       Note("Model3D_Main");
       vanex_viewer_openers::Open_Model3D();
     }},

    // Profiles menu: the dialogs' own rows but "Copy profile".
    {40102, "Copy_Pattern", copy_profile},

    // Options menu.
    {40110, "Select excluded regions",
     [] {
       W::Set_Mouse_Mode(2);
       Enable(40110, 0);
     }},
    {40033, "Preferences_Dialog", [] { vanex_preferences::Preferences_Dialog(); }},

    // X space menu.
    {40042, "Convert_Xspace", [] { convert_xspace("2theta", true); }},
    {40043, "Convert_Xspace", [] { convert_xspace("TOF", true); }},
    {40017, "Convert_Xspace", [] { convert_xspace("d-space", false); }},
    {40089, "Convert_Xspace", [] { convert_xspace("q-space", false); }},
    {40081, "Convert_Xspace", [] { convert_xspace("s-space", false); }},
    {40087, "Change_Wavelength",
     [] {
       bool error = false;
       vanex_xspace::Change_Wavelength(error);
     }},
    {40088, "Change_Dtt",
     [] {
       bool error = false;
       vanex_xspace::Change_Dtt(error);
     }},

    // Help menu: About (the files and pages are the outside programs' rows).
    {40018, "About", about_dialog},

    // Ext. Applications: the engine and pair-distribution runs load their profile into an emptied store.
    {40213, "Prepare_Pdf_Input",
     [] {
       vx::rt::Text<1024> file{};
       int run = 0;
       vanex_dialogs::Prepare_Pdf_Input(file, run);
       if (run == -1) run_pairgen(file);
     }},
    {40135, "Run_Engine_Job",
     [] {
       int ierr = -1;
       vanex_dialogs::Run_Engine_Job(ierr);
       // Nothing run leaves the profiles shown, with no further box.
       if (ierr != 1) RP::Engine_Result_Tail(ierr != 0);
     }},
    {40207, "Run_Pdf_Calculation",
     [] {
       vx::rt::Text<1024> file{};
       file = RP::Choose_File(RP::Pairgen_File);
       if (file.trimmed().empty()) return;
       run_pairgen(file);
     }},
    {40161, "Sequential_Refinement_Dialog",
     [] {
       vx::rt::Text<1024> command{};
       vx::rt::Text<256> message{};
       int ierr = 0;
       vanex_dialogs::Sequential_Refinement_Dialog(command, ierr, message);
       if (Report(ierr != 0, message.view())) return;
       RP::Run_Sequential(command.trimmed());
     }},

    // Toolbar buttons without a menu item.
    {40105, "Drag the plot",
     [] {
       Pointer(Cursor_Drag);
       Enable(40113, 1);
       Enable(40105, 0);
       W::Set_Mouse_Mode(1);
     }},
    {40113, "Ordinary pointer",
     [] {
       Pointer(Cursor_Arrow);
       Enable(40113, 0);
       Enable(40105, 1);
       W::Set_Mouse_Mode(0);
     }},
    {40106, "Left",
     [] {
       const float d = 0.1f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
       move_view_x(-d, -d);
       View_Guard(Fault_View_Move);
     }},
    {40109, "Right",
     [] {
       const float d = 0.1f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
       move_view_x(d, d);
       View_Guard(Fault_View_Move);
     }},
    {40133, "All left",
     [] {
       W::Set_Plot_X_Range(G::State().Xmin_Data, G::State().Xmin_Data + (W::State().Plot_Xmax - W::State().Plot_Xmin));
       View_Guard(Fault_View_Move);
     }},
    {40116, "All right",
     [] {
       W::Set_Plot_X_Range(W::State().Plot_Xmin + (G::State().Xmax_Data - W::State().Plot_Xmax), G::State().Xmax_Data);
       View_Guard(Fault_View_Move);
     }},
    {40136, "Contract graph",
     [] {
       const float d = 0.05f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
       move_view_x(-d, d);
       View_Guard(Fault_View_Scale);
     }},
    {40137, "Expand graph",
     [] {
       const float d = 0.05f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
       move_view_x(d, -d);
       View_Guard(Fault_View_Scale);
     }},
    {40118, "Go Up",
     [] {
       const float d = 0.05f * (W::State().Plot_Ymax - W::State().Plot_Ymin);
       W::Set_Plot_Y_Range(W::State().Plot_Ymin - d, W::State().Plot_Ymax - d);
       View_Guard(Fault_View_Scale);
     }},
    {40119, "Go Down",
     [] {
       const float d = 0.05f * (W::State().Plot_Ymax - W::State().Plot_Ymin);
       W::Set_Plot_Y_Range(W::State().Plot_Ymin + d, W::State().Plot_Ymax + d);
       View_Guard(Fault_View_Scale);
     }},
    // The viewer asks for the results file at once; the main window is not redrawn.
    {40155, "Generic_Graphs_Main", [] { vanex_viewer_openers::Open_Generic_Graphs(true); }},
};

// The dialogs' rows: the routine each hands its work to.
struct Dialog_Row {
  int number;
  const char* routine;
};
constexpr Dialog_Row Dialog_Rows[] = {
    {40141, "Shift_Profiles"},       {40149, "Select_Offset_Align"},   {40124, "Select_Scaling_X"},
    {40115, "Select_Scaling_Y"},     {40036, "Focus_Exact_Limits"},    {40026, "Normalize_By_Monitor"},
    {40023, "ShowProfile_Config"},   {40025, "Sort_Profiles_Dialog"},  {40037, "Delete_Profiles"},
    {40151, "Insert_Excluded_Region"}, {40034, "Admin_Excluded_Regions"}, {40158, "Play_Profiles"},
    {40220, "Spectral lines on"},    {40222, "Spectral_Line_Settings"}};

}  // namespace

std::string Angle_Status(std::string_view label, float degrees) {
  char number[32];
  std::snprintf(number, sizeof number, "%8.2f", static_cast<double>(degrees));
  // A number too wide for its field is eight asterisks, as a fixed-width field shows it.
  std::string field = number;
  if (field.size() > 8) field = "********";
  return std::string(label) + field;
}

bool Run_Command(int number) {
  if (number < 40002 || number > 40225) return false;
  for (const Row& r : Rows) {
    if (r.number != number) continue;
    Note(r.routine);
    r.run();
    return true;
  }
  for (const Dialog_Row& r : Dialog_Rows) {
    if (r.number != number) continue;
    Note(r.routine);
    return vanex_dialogs::Profile_Dialog_Command(number);
  }
  if (Calculation_Command(number)) return true;
  return vanex_win_root_programs::Program_Command(number);
}

}  // namespace vanex_win_root
