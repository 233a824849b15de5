// The viewer's message loop and its commands: the file commands and those of the plane and 3-D views.
#include "recivue_gene.hpp"
#include "recivue_gene_internal.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Edited_Text.hpp"
#include "Staged_Output.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "recivue_init.hpp"
#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "rt/text.hpp"

struct RCVU_GEN::Loop_Access {
  static constexpr Loop_Variables& Values = Loop_Store::Values;
};

namespace RCVU_GEN {

Loop_Variables& Loop() { return Loop_Access::Values; }

namespace P = RCVU_PARAM;
namespace K = vx::kit;
namespace I = RCVU_INIT;
namespace PL = RCVU_PLOT;

namespace {

void enable(std::initializer_list<int> commands, bool on) {
  for (const int c : commands) K::WMenuSetState(c, K::ItemEnabled, on ? 1 : 0);
}
void mark(int command, bool on) { K::WMenuSetState(command, K::ItemChecked, on ? 1 : 0); }
bool marked(int command) { return K::WMenuGetState(command, K::ItemChecked) == 1; }

// The check marks always show the state they stand for; a command that changes one sets its whole group.
void mark_views() {
  mark(I::Cmd_View_2D, P::V().Mode_2D);
  mark(I::Cmd_View_3D, P::V().Mode_3D);
}
void mark_directions() {
  mark(I::Cmd_View_A, P::V().View_Mode == 1);
  mark(I::Cmd_View_B, P::V().View_Mode == 2);
  mark(I::Cmd_View_C, P::V().View_Mode == 3);
  mark(I::Cmd_View_User, P::V().View_Mode == 4);
}
void mark_intensities() {
  mark(I::Cmd_I_Obs, P::V().Int_Kind == 0);
  mark(I::Cmd_I_Calc, P::V().Int_Kind == 1);
  mark(I::Cmd_I_Diff, P::V().Int_Kind == 2);
}
void clear_marks() {
  for (const int c : {I::Cmd_View_2D, I::Cmd_View_3D, I::Cmd_View_A, I::Cmd_View_B, I::Cmd_View_C, I::Cmd_View_User,
                      I::Cmd_I_Obs, I::Cmd_I_Calc, I::Cmd_I_Diff, I::Cmd_Show_Obs, I::Cmd_Absences,
                      I::Cmd_Res_Circles_On, I::Cmd_Plot_Cell, I::Cmd_Rot_XY, I::Cmd_Rot_Z, I::Cmd_Shift,
                      I::Cmd_Zoom})
    mark(c, false);
}

vx::rt::V3<float> plane_row(int i) { return {P::V().Plane_Vec(i, 1), P::V().Plane_Vec(i, 2), P::V().Plane_Vec(i, 3)}; }

void set_plane(const vx::rt::V3<float>& u1, const vx::rt::V3<float>& u2) {
  for (int j = 1; j <= 3; ++j) {
    P::V().Plane_Vec(1, j) = u1(j);
    P::V().Plane_Vec(2, j) = u2(j);
  }
}

void release_bitmap() {
  if (P::V().Bitmap_3D > 0) K::WBitmapDestroy(P::V().Bitmap_3D);
  P::V().Bitmap_3D = 0;
}

bool list_plane() {
  RCVU_PROC::LIST_REFLEC_PLANE(plane_row(1), plane_row(2), P::Dmin);
  return !P::Input_Error;
}

void mark_mouse_modes() {
  mark(I::Cmd_Rot_XY, P::V().Rot_XY_Mode);
  mark(I::Cmd_Rot_Z, P::V().Rot_Z_Mode);
  mark(I::Cmd_Shift, P::V().Shift_Mode);
  mark(I::Cmd_Zoom, P::V().Zoom_Mode);
}

void set_mouse_mode(int command) {
  P::V().Rot_XY_Mode = command == I::Cmd_Rot_XY;
  P::V().Rot_Z_Mode = command == I::Cmd_Rot_Z;
  P::V().Shift_Mode = command == I::Cmd_Shift;
  P::V().Zoom_Mode = command == I::Cmd_Zoom;
  mark_mouse_modes();
}

// The 3-D picture lives in a bitmap of the main window's drawing area; a window of no size (minimised) gets none
// until a size arrives.
void new_bitmap(int w, int h) {
  release_bitmap();
  if (w > 0 && h > 0) K::WBitmapCreate(P::V().Bitmap_3D, w, h);
}
void new_bitmap() { new_bitmap(K::WInfoWindow(0, 1), K::WInfoWindow(0, 2)); }

void show_3d_toolbar() {
  K::WindowSelect(0);
  K::WMenuToolbar(0, 2);
  K::WMenuToolbar(I::Toolbar_3D, 2);
}

void open_3d() {
  enable({I::Cmd_Close, I::Cmd_Print, I::Cmd_View_3D}, true);
  enable({I::Cmd_View_2D}, false);
  P::V().Mode_2D = false;
  P::V().Mode_3D = true;
  mark_views();
  // A plane view left from the file before has its direction and overlays unmarked: they do not show here.
  for (const int c : {I::Cmd_View_A, I::Cmd_View_B, I::Cmd_View_C, I::Cmd_View_User, I::Cmd_Absences,
                      I::Cmd_Res_Circles_On})
    mark(c, false);
  show_3d_toolbar();
  set_mouse_mode(I::Cmd_Rot_XY);
  I::WRITE_CELL_STATUSBAR(P::Cells(1));
  I::WRITE_SPGR_STATUSBAR(P::SpG);
  if (P::ED_Loaded) {
    P::V().Show_Obs = true;
    enable({I::Cmd_ED_Angles}, true);
    RCVU_PROC::GEN_CARTESIAN_ED();
  } else {
    RCVU_PROC::REFLEC_ANG_3D();
  }
  if (P::Input_Error) return;
  RCVU_PROC::RECIP_CELL_3D();
  PL::SET_SCALE_LIMITS();
  new_bitmap();
  if (P::Ref_Obs.NRef > 0 || P::NSpots > 0) {
    P::V().Show_Obs = true;
    P::V().Int_Kind = 0;
    mark_intensities();
  }
  mark(I::Cmd_Show_Obs, P::V().Show_Obs);
  mark(I::Cmd_Plot_Cell, P::V().Plot_RecCell);
  PL::DRAW_PLOT_3D();
}

void switch_to_3d() {
  if (marked(I::Cmd_View_3D)) return;
  P::V().Mode_2D = false;
  P::V().Mode_3D = true;
  mark_views();
  show_3d_toolbar();
  set_mouse_mode(I::Cmd_Rot_XY);
  RCVU_PROC::LIST_REFLEC_3D();
  if (P::Input_Error) return;
  RCVU_PROC::RECIP_CELL_3D();
  PL::SET_SCALE_LIMITS();
  new_bitmap();
  if (P::Ref_Obs.NRef > 0) {
    P::V().Show_Obs = true;
    mark(I::Cmd_Show_Obs, true);
  }
  PL::DRAW_PLOT_3D();
}

void mouse_mode(int command) {
  if (marked(command)) return;
  set_mouse_mode(command);
}

void new_centre() {
  set_mouse_mode(I::Cmd_Rot_XY);
  P::V().Shift_X = 0.0f;
  P::V().Shift_Y = 0.0f;
  PL::DRAW_PLOT_3D();
}

void plot_cell_3d() {
  const bool on = !marked(I::Cmd_Plot_Cell);
  P::V().Plot_RecCell = on;
  P::V().Plot_Cell(1) = on;
  mark(I::Cmd_Plot_Cell, on);
  if (on) {
    P::V().RecCell_Dialog_Open = true;
    PL::DIALOG_RECIP_CELLS();
  } else if (P::V().RecCell_Dialog_Open) {
    K::WDialogUnload(PL::Recip_Cells_Dialog);
    P::V().RecCell_Dialog_Open = false;
  }
  PL::DRAW_PLOT_3D();
}

// The current view drawn again: the plane in the 2-D view, the picture in the 3-D view.
void redraw() {
  if (P::V().Mode_3D) PL::DRAW_PLOT_3D();
  else PL::DRAW_PLOT();
}

// The file Input_File names read and shown, for File > Open and for a file named at the start alike.
void open_input_file() {
  // The side files of a large data set take a while: the busy cursor says so.
  vx::kit::WCursorShape(vx::kit::CursorBusy);
  RCVU_PROC::READ_INPUT_FILE();
  vx::kit::WCursorShape(vx::kit::CursorArrow);
  if (P::Input_Error) return;
  // A view of the file before goes with it: its bitmap, its mouse modes and its view's marks.
  release_bitmap();
  P::V().Rot_XY_Mode = P::V().Rot_Z_Mode = P::V().Shift_Mode = P::V().Zoom_Mode = false;
  mark_mouse_modes();
  if (P::Geometry != -1) {
    open_3d();
    return;
  }
  enable({I::Cmd_Close, I::Cmd_Print, I::Cmd_View_2D, I::Cmd_View_3D}, true);
  P::V().Mode_2D = true;
  P::V().Mode_3D = false;
  mark_views();
  K::WindowSelect(0);
  K::WMenuToolbar(0, 2);
  K::WMenuToolbar(I::Toolbar_2D, 2);
  P::V().View_Mode = 3;
  mark_directions();
  enable({I::Cmd_ED_Angles}, false);
  I::WRITE_CELL_STATUSBAR(P::Cells(1));
  I::WRITE_SPGR_STATUSBAR(P::SpG);
  set_plane({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  if (!list_plane()) return;
  RCVU_PROC::REFLEC_OBS_LIMITS();
  PL::SET_SCALE_LIMITS();
  if (P::Ref_Obs.NRef > 0) {
    P::V().Show_Obs = true;
    P::V().Int_Kind = 0;
    mark(I::Cmd_Show_Obs, true);
    mark_intensities();
  }
  PL::DRAW_PLOT();
}

void file_open() {
  I::SELECT_FILE();
  open_input_file();
}

void file_close() {
  RCVU_PROC::Set_Input_File("");
  P::V().Export_Base = "";
  enable({I::Cmd_Close, I::Cmd_Print, I::Cmd_View_2D, I::Cmd_View_3D}, false);
  clear_marks();
  K::WindowSelect(0);
  K::WMenuToolbar(0, 2);
  for (const int part : {2, 4, 6}) K::WindowOutStatusBar(part, "");
  release_bitmap();
  PL::INIT_DISPLAY();
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  PL::WRITE_LOGO_RECIVUE();
}

void view_direction(int command) {
  if (marked(command)) return;
  if (command == I::Cmd_View_A) {
    set_plane({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    P::V().View_Mode = 1;
  } else if (command == I::Cmd_View_B) {
    set_plane({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    P::V().View_Mode = 2;
  } else {
    set_plane({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    P::V().View_Mode = 3;
  }
  mark_directions();
  enable({I::Cmd_Up, I::Cmd_Down, I::Cmd_Plot_Cell}, true);
  if (P::V().Mode_3D) return;  // the plane is listed when the plane view is shown again
  if (!list_plane()) return;
  PL::SET_SCALE_LIMITS();
  PL::DRAW_PLOT();
}

void layer_step(int step) {
  const int m = P::V().View_Mode;
  if (m >= 1 && m <= 3) {
    RCVU_PROC::Step_Layer(m, step);
  }
  if (!P::V().Mode_3D) PL::DRAW_PLOT();
}

void toggle(bool& state, int command) {
  state = !marked(command);
  mark(command, state);
  redraw();
}

void switch_to_2d() {
  if (marked(I::Cmd_View_2D)) return;
  release_bitmap();
  P::V().Mode_2D = true;
  P::V().Mode_3D = false;
  mark_views();
  K::WindowSelect(0);
  K::WMenuToolbar(0, 2);
  K::WMenuToolbar(I::Toolbar_2D, 2);
  if (P::Ref_Obs.NRef > 0) {
    P::V().Show_Obs = true;
    mark(I::Cmd_Show_Obs, true);
  }
  PL::INIT_DISPLAY();
  if (!list_plane()) return;
  PL::SET_SCALE_LIMITS();
  PL::DRAW_PLOT();
}

// ---- settings, tools and output ----

// After an accepted setting: the view shown computed again; with no file shown nothing is drawn.
void redo_view() {
  if (P::V().Mode_2D) REDO_PLOT_2D();
  else if (P::V().Mode_3D) REDO_PLOT_3D();
}

// The 3-D picture back at its own size: the zoom taken out of the drawn cell vectors.
void reset_zoom() {
  if (P::V().Zoom_3D != 0.0f) RCVU_PROC::Unzoom_Drawn_Cells(P::V().Zoom_3D);
  P::V().Zoom_3D = 1.0f;
}

void settings_command(void (*dialog)(bool&), bool zoom_reset) {
  bool cancelled = true;
  dialog(cancelled);
  if (zoom_reset) reset_zoom();
  if (!cancelled) redo_view();
}

void resolution_circles() {
  const float before = P::Dmin;
  PL::DIALOG_RESOLUTION_CIRCLES();
  if (!P::V().Mode_2D) return;
  if (std::fabs(P::Dmin - before) > 0.01f) {
    if (!list_plane()) return;
    PL::SET_SCALE_LIMITS();
  }
  PL::DRAW_PLOT();
}

std::string without_extension(std::string name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name;
}

// The plot drawn onto the hardcopy begun with name (blank: the device's own), and the hardcopy always ended; a
// failure shows the kit's message.
// The work file an export is drawn into beside its target: the target's name with ".part" before its extension,
// which decides the format as the target's would.
std::string export_work_name(const std::string& target) {
  const std::filesystem::path t(target);
  return (t.parent_path() / (t.stem().string() + ".part" + t.extension().string())).string();
}

void draw_hardcopy(const std::string& name) {
  // An export takes its target's place only whole: a picture that cannot be written leaves the old file as it was.
  const std::string work = name.empty() ? name : export_work_name(name);
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrHardcopy(work);
  if (K::WInfoError() != 0) {
    ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
    return;
  }
  PL::DRAW_PLOT();
  K::WInfoError();
  K::IGrHardcopy("S");
  const bool drawn = K::WInfoError() == 0;
  if (name.empty()) {
    if (!drawn) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
    return;
  }
  const vx::rt::IoStatus st = drawn ? Staged_Output::Copy(work, name) : vx::rt::IoStatus{};
  std::error_code ec;
  std::filesystem::remove(work, ec);
  if (!drawn || !st.ok()) ORVL_GUI_Messages::Show_Error_Message("The hardcopy could not be written to " + name);
}

// The name is asked every time, proposing the last one or the input file's code: the export has no other source.
void export_plot(int device, const char* extension) {
  K::WInfoError();
  K::IGrHardcopySelect(1, device);
  if (K::WInfoError() != 0) {
    ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
    return;
  }
  std::string base(vx::rt::trim(P::V().Export_Base.view()));
  if (base.empty()) base = without_extension(std::string(vx::rt::trim(P::Input_File.view())));
  if (base.empty()) base = "recivue";
  std::string file = vx::rt::fit(base + extension, 512);
  K::WHardcopyOptions(1, file);
  const std::string chosen(vx::rt::trim(file));
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.empty()) return;
  P::V().Export_Base = without_extension(chosen);
  draw_hardcopy(chosen);
}

void print_plot() {
  K::WInfoError();
  K::IGrHardcopySelect(1, K::HardcopyPrinter);
  if (K::WInfoError() != 0) {
    ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
    return;
  }
  std::string none;
  K::WHardcopyOptions(1, none);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  draw_hardcopy("");
}

constexpr const char* Editor_Title = "Recivue ASCII Editor";

void edit_file(const std::string& file) {
  K::WindowSelect(0);
  const int editor = K::WEditFile(file, 0, Editor_Title);
  if (editor < 0) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
  else Loop().Editor_Windows.push_back(editor);
  K::WindowSelect(0);
}

// The page is opened on every system (the compiled help of the Windows branch does not exist here); a page that is
// missing, or no viewer to show it, is told rather than passed over, and the viewer goes on.
void help() {
  const std::string sep(P::V().Dir_Sep.trimmed());
  K::init_err_kit();
  K::WHelpFile(std::string(P::V().Viduv_Dir.trimmed()) + sep + "Html" + sep + "recivue.html");
  const std::string why = K::Err_Kit_Mess.trimmed();
  if (K::WInfoError() != 0) ORVL_GUI_Messages::Show_Error_Message(why);
}

void open_in_editor() {
  std::string file = vx::rt::fit(P::V().Edit_File.view(), 512);
  K::WSelectFile("All files|*.*|", K::PromptOn, file, "Editing-a-File");
  P::V().Edit_File = K::WInfoDialog(K::ExitButtonCommon) == 1 ? std::string(vx::rt::trim(file)) : std::string();
  if (vx::rt::trim(P::V().Edit_File.view()).empty()) return;
  edit_file(std::string(vx::rt::trim(P::V().Edit_File.view())));
}

void user_zone() {
  if (marked(I::Cmd_View_User)) return;
  for (const int c : {I::Cmd_View_A, I::Cmd_View_B, I::Cmd_View_C}) mark(c, false);
  mark(I::Cmd_View_User, true);
  enable({I::Cmd_Up, I::Cmd_Down}, false);
  P::V().Plot_RecCell = false;
  P::V().Plot_Cell(1) = false;
  mark(I::Cmd_Plot_Cell, false);
  enable({I::Cmd_Plot_Cell}, false);
  int status = -1;
  PL::VIEW_ZONE_AXIS(status);
  if (status == 0) {
    const auto& z = P::Zone;
    set_plane({static_cast<float>(z.First_Vector(1)), static_cast<float>(z.First_Vector(2)),
               static_cast<float>(z.First_Vector(3))},
              {static_cast<float>(z.Second_Vector(1)), static_cast<float>(z.Second_Vector(2)),
               static_cast<float>(z.Second_Vector(3))});
  } else {
    set_plane({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    P::V().View_Mode = 3;
    mark_directions();
    enable({I::Cmd_Up, I::Cmd_Down, I::Cmd_Plot_Cell}, true);
  }
  if (P::V().Mode_3D) return;  // the plane is listed when the plane view is shown again
  if (!list_plane()) return;
  PL::SET_SCALE_LIMITS();
  PL::DRAW_PLOT();
}

}  // namespace

void EVENTO_MENU() {
  P::V().Quit = 0;
  switch (Loop().Msg.value1) {
    case I::Cmd_About: I::ABOUT(); break;
    case I::Cmd_Open: file_open(); break;
    case I::Cmd_Close: file_close(); break;
    case I::Cmd_I_Obs:
    case I::Cmd_I_Calc:
    case I::Cmd_I_Diff:
      P::V().Int_Kind = Loop().Msg.value1 == I::Cmd_I_Obs ? 0 : Loop().Msg.value1 == I::Cmd_I_Calc ? 1 : 2;
      mark_intensities();
      redraw();
      break;
    case I::Cmd_View_A:
    case I::Cmd_View_B:
    case I::Cmd_View_C: view_direction(Loop().Msg.value1); break;
    case I::Cmd_Up: layer_step(1); break;
    case I::Cmd_Down: layer_step(-1); break;
    case I::Cmd_Show_Obs: toggle(P::V().Show_Obs, I::Cmd_Show_Obs); break;
    case I::Cmd_Absences: toggle(P::V().Show_Absences, I::Cmd_Absences); break;
    case I::Cmd_Res_Circles_On: toggle(P::V().Show_Res_Circles, I::Cmd_Res_Circles_On); break;
    case I::Cmd_Plot_Cell:
      if (P::V().Mode_2D) toggle(P::V().Plot_RecCell, I::Cmd_Plot_Cell);
      else if (P::V().Mode_3D) plot_cell_3d();
      break;
    case I::Cmd_View_2D: switch_to_2d(); break;
    case I::Cmd_View_3D: switch_to_3d(); break;
    case I::Cmd_Rot_XY:
    case I::Cmd_Rot_Z:
    case I::Cmd_Shift:
    case I::Cmd_Zoom:
      if (P::V().Mode_3D) mouse_mode(Loop().Msg.value1);
      break;
    case I::Cmd_New_Centre:
      if (P::V().Mode_3D) new_centre();
      break;
    case I::Cmd_ED_Angles:
      PL::DIALOG_ED_ANGLES();
      P::V().ED_Dialog_Open = true;
      break;
    case I::Cmd_Dynamic_Cell: PL::DIALOG_DYNAMIC_CELL(); break;
    case I::Cmd_Exit: P::V().Quit = 1; break;
    case I::Cmd_Export_PS: export_plot(K::HardcopyPostScript, ".ps"); break;
    // Windows metafiles are written on Windows only: the second export writes the other vector format.
    case I::Cmd_Export_EMF: export_plot(K::HardcopySvg, ".svg"); break;
    case I::Cmd_Print: print_plot(); break;
    case I::Cmd_Res_Circles: resolution_circles(); break;
    case I::Cmd_Editor_File: open_in_editor(); break;
    case I::Cmd_Edit_Input: edit_file(std::string(vx::rt::trim(P::Input_File.view()))); break;
    case I::Cmd_Unit_Cells: settings_command(PL::DIALOG_CELL, false); break;
    case I::Cmd_Space_Group: settings_command(PL::DIALOG_SPACEGROUP, false); break;
    case I::Cmd_Dmin: settings_command(PL::DIALOG_DMIN, true); break;
    case I::Cmd_XYZ_Limits: settings_command(PL::DIALOG_LIMITS_XYZ, true); break;
    case I::Cmd_Find_Cell: {
      bool ok = false;
      RCVU_PROC::SEARCH_SHORTEST_VECTORS(ok);
      break;
    }
    case I::Cmd_View_User: user_zone(); break;
    case I::Cmd_Help:
    case I::Cmd_Help_Button: help(); break;
    default: break;  // List Reflections does nothing
  }
}

void REDO_PLOT_2D() {
  if (!list_plane()) return;
  PL::SET_SCALE_LIMITS();
  PL::DRAW_PLOT();
}

void REDO_PLOT_3D() {
  PL::GET_ROTMAT();
  if (P::ED_Loaded) RCVU_PROC::GEN_CARTESIAN_ED(P::V().Rot_Mat);
  else if (P::Ang_Loaded) RCVU_PROC::REFLEC_ANG_3D(P::V().Rot_Mat);
  else RCVU_PROC::LIST_REFLEC_3D();
  if (P::Input_Error) return;
  PL::SET_SCALE_LIMITS();
  new_bitmap();
  PL::DRAW_PLOT_3D();
}

void EVENTO_EXPOSE() {
  if (P::V().Mode_2D) {
    PL::DRAW_PLOT();
  } else if (P::V().Mode_3D) {
    if (P::V().Bitmap_3D <= 0) return;
    K::IGrSelect(K::TargetWindow, 0);
    K::WBitmapPut(P::V().Bitmap_3D, K::BitmapTopLeft, 0);
  } else {
    PL::WRITE_LOGO_RECIVUE();
  }
}

void EVENTO_RESIZE() {
  if (P::V().Mode_2D) {
    PL::SET_SCALE_LIMITS();
    PL::DRAW_PLOT();
  } else if (P::V().Mode_3D) {
    // The size the message gives: a minimised window's 0 x 0 leaves no bitmap until it is shown again.
    new_bitmap(Loop().Msg.nx, Loop().Msg.ny);
    PL::DRAW_PLOT_3D();
  } else {
    PL::WRITE_LOGO_RECIVUE();
  }
}

void GENERAL_PROC(const std::string& first_file) {
  P::V().Quit = 0;
  Loop().Editor_Windows.clear();
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  K::WMessageEnable(K::FieldChanged, 1);
  K::WMessageEnable(K::MouseMove, 1);
  PL::INIT_DISPLAY();
  PL::WRITE_LOGO_RECIVUE();
  enable({I::Cmd_Close, I::Cmd_Print, I::Cmd_View_2D, I::Cmd_View_3D}, false);
  P::V().Mouse_Down = false;
  if (!first_file.empty()) {
    RCVU_PROC::Set_Input_File(first_file);
    open_input_file();
  }
  // Every edited text is asked about before the program ends; a Cancel keeps the program and the texts.
  const auto editors_may_close = [] {
    for (const int editor : Loop().Editor_Windows)
      if (!Edited_Text::may_close(editor)) return false;
    return true;
  };
  for (;;) {
    K::WMessage(Loop().Msg_Kind, Loop().Msg);
    bool leave = false;
    switch (Loop().Msg_Kind) {
      case K::CommandRequested:
        EVENTO_MENU();
        leave = P::V().Quit == 1 && editors_may_close();
        if (!leave) P::V().Quit = 0;
        break;
      case K::Expose: EVENTO_EXPOSE(); break;
      case K::Resize: EVENTO_RESIZE(); break;
      case K::CloseRequest:
        if (!Loop().Msg.dialog && Loop().Msg.win == P::V().Contour_Handle && P::V().Contour_Handle >= 1) {
          K::WindowCloseChild(P::V().Contour_Handle);
          P::V().Contour_Handle = -1;
        } else if (!Loop().Msg.dialog && ORVL_GUI_Messages::Info_Window_Handle >= 1 &&
                   Loop().Msg.win == ORVL_GUI_Messages::Info_Window_Handle) {
          ORVL_GUI_Messages::Close_Info_Window();
        } else if (!Loop().Msg.dialog && Loop().Msg.win == 0) {
          leave = editors_may_close();
        } else if (!Loop().Msg.dialog && Loop().Msg.win >= 1) {
          std::vector<int>& editors = Loop().Editor_Windows;
          const auto it = std::find(editors.begin(), editors.end(), Loop().Msg.win);
          if (it != editors.end() && !Edited_Text::may_close(Loop().Msg.win)) break;
          if (it != editors.end()) editors.erase(it);
          K::WindowCloseChild(Loop().Msg.win);  // an editor window
          K::WindowSelect(0);
        } else if (Loop().Msg.dialog && (Loop().Msg.win == PL::ED_Angles_Dialog || Loop().Msg.win == PL::Recip_Cells_Dialog ||
                                  Loop().Msg.win == PL::Dynamic_Cell_Dialog)) {
          Close_Modeless_Dialog(Loop().Msg.win);
        }
        break;
      case K::MouseButDown: EVENTO_MOUSEBUTDOWN(); break;
      case K::MouseButUp: EVENTO_MOUSEBUTUP(); break;
      case K::MouseMove: EVENTO_MOUSEMOVE(); break;
      case K::PushButton: EVENTO_PUSHBUTTON(); break;
      case K::FieldChanged: EVENTO_FIELDCHANGED(); break;
      default: break;
    }
    if (Loop().Message_Observer) Loop().Message_Observer(Loop().Msg_Kind, Loop().Msg);
    if (leave) break;
  }
  K::WMessageEnable(K::MouseMove, 0);
  K::WMessageEnable(K::FieldChanged, 0);
}

}  // namespace RCVU_GEN
