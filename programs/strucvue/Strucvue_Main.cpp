// Everything runs in the one loop: each message is handled, then the scene is drawn again, whatever it was.
#include "Strucvue_Main.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "draw/Strucvue_Display.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit_start.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "Staged_Output.hpp"
#include "Edited_Text.hpp"
#include "Unsaved_Work.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "Strucvue_Pending.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Scene_Writer.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Resources.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Strucvue_Main {

namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace PN = Strucvue_Pending;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SM = Scene_Model;
namespace TT = ORVL_Text_Tools;
namespace VG = ORVL_Vector_Geometry;
namespace VW = Strucvue_View;

namespace {

constexpr int Splash_Width = 483, Splash_Height = 427;
constexpr int Picture_Width = 600, Picture_Height = 480;
constexpr float Colour_Scale = 0.00390625f;  // 1/256: the viewer's colours have always been scaled so
const char* const Open_Filter = "Strucvue Input File (*.svz or *.qvl))|*.svz;*.qvl|";
const char* const Save_Filter = "Strucvue Input File|*.svz;*.qvl|";

std::string name(Session& session) { return session.state.scene_file_name.trimmed(); }

bool ok_answer() { return K::WInfoDialog(K::ExitButtonCommon) == 1; }

// The drawing field's size, kept for the view and the trackball, and OpenGL bound to it at that size.
void bind_drawing_field(Session& session) {
  K::WDialogSelect(Main_Dialog);
  K::IGrSelect(K::TargetField, Drawing_Field);
  session.display.view.window_width = K::WInfoGrTarget(1);
  session.display.view.window_height = K::WInfoGrTarget(2);
  K::init_err_kit();
  K::WglSelect(K::TargetField, Drawing_Field);
  VW::bind_gl(session.scene, session.display, !K::Err_Kit);
  K::init_err_kit();
}

void turn_step(Session& session, int x, int y) {
  VW::trackball_point(x, y, session.display.view.window_width, session.display.view.window_height,
                      session.state.trackball_end);
  VW::trackball_rotation(session.state.trackball_start, session.state.trackball_end, session.state.trackball_step);
  session.scene.view_quaternion =
      Strucvue_Orientation::quaternion_product(session.state.trackball_step, session.scene.view_quaternion);
  rebuild_view_rotation(session);
  vx::rt::M3<float> block;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) block(i, j) = session.display.view.rotation(4 * (j - 1) + i);
  const vx::rt::M3<float> inverse = VG::Inverse_R3(block);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) session.display.view.inverse_rotation(4 * (j - 1) + i) = inverse(i, j);
  session.state.trackball_start = session.state.trackball_end;
}

void mouse_moved(Session& session, int x, int y) {
  if (!session.state.dragging) return;
  if (session.state.mouse_mode == 1) {
    turn_step(session, x, y);
  } else if (session.state.mouse_mode == 2) {
    session.display.view.zoom *= y > session.state.last_mouse_y ? 1.05f : 0.95f;
    session.state.last_mouse_y = y;
  } else {
    VW::pan_view(session.display, session.state.last_mouse_x, session.state.last_mouse_y, x, y);
    session.state.last_mouse_x = x;
    session.state.last_mouse_y = y;
  }
}

void help(Session& session) {
  // A help command that does nothing looks broken: a page that cannot be shown is said, and the viewer goes on.
  if (session.state.viduv_folder.trimmed().empty()) {
    K::WMessageBox(K::OkOnly, K::StopIcon, 1, "The help page is not available: the suite's folder (VARDEX) is not set",
                   "Error Message");
    return;
  }
  const std::string sep(1, session.state.path_separator);
  const std::string file = session.state.os_tag == "WIND"
                               ? session.state.viduv_folder.trimmed() + sep + "Help" + sep + "strucvue.chm"
                               : session.state.viduv_folder.trimmed() + sep + "Html" + sep + "strucvue.html";
  K::init_err_kit();
  K::WHelpFile(file);
  if (K::Err_Kit) K::WMessageBox(K::OkOnly, K::StopIcon, 1, K::Err_Kit_Mess.trimmed(), "Error Message");
  K::init_err_kit();
}

void show_modeless(Session& session, int dialog) {
  // What the dialog may change is remembered as it opens: its Cancel puts that back.
  Strucvue_Dialogs::remember_for_cancel(session, dialog);
  K::WDialogSelect(dialog);
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
}

// A colour from the kit's dialog, scaled by 1/256 with alpha 1; false when the dialog was cancelled.
bool chosen_colour(SM::Colour& c) {
  int rgb = 0;
  K::WSelectColour(rgb);
  if (!ok_answer()) return false;
  c = SM::Colour{static_cast<float>(rgb & 255) * Colour_Scale, static_cast<float>((rgb >> 8) & 255) * Colour_Scale,
                 static_cast<float>((rgb >> 16) & 255) * Colour_Scale, 1.0f};
  return true;
}

// Whether the scene was written.
bool save_scene(Session& session) {
  // The program's own editor holds the file: a save now would be overwritten by the editor's next save.
  if (session.state.editor_open && session.state.edited_file.trimmed() == name(session)) {
    K::WMessageBox(K::OkOnly, K::StopIcon, 1, " The file is being edited! Please close the file before saving!",
                   "Error Message");
    return false;
  }
  session.scene.write_error = false;
  Scene_Writer::write_scene_file(session.scene, name(session), session.scene.view_quaternion);
  if (session.scene.write_error) {
    K::WMessageBox(K::OkOnly, K::StopIcon, 1, session.scene.write_message, "Error Message");
    return false;
  }
  session.state.saved_scene_due = true;
  return true;
}

// File > Save: into the file named, or one chosen first; whether the scene was written.
bool save_named(Session& session) {
  if (name(session).empty()) {
    K::WSelectFile(Save_Filter, K::SaveDialog, session.state.scene_file_name, "Save Strucvue files");
    if (!ok_answer()) return false;
    show_file_name(session);
  }
  return save_scene(session);
}

// The scene as read or saved, taken once the frame after the read or the save has built its rules again.
void note_saved_scene(Session& session) {
  Program_State& s = session.state;
  if (!s.saved_scene_due && s.saved_reads == session.scene.reads_done) return;
  s.saved_scene = Scene_Writer::scene_text(session.scene);
  s.saved_scene_due = false;
  s.saved_reads = session.scene.reads_done;
}

bool holds_unsaved_work(Session& session) {
  const Program_State& s = session.state;
  if (s.saved_scene_due || s.saved_reads != session.scene.reads_done) return false;
  return Scene_Writer::scene_text(session.scene) != s.saved_scene;
}

// Whether the program may end: at once when nothing is unsaved; otherwise as the user answers (save, and end only
// when the save was written; discard; or cancel, going on).
bool may_end(Session& session) {
  // The scene file's editor is asked about first: the text it holds is the file the scene is saved into.
  if (!Edited_Text::may_close(session.state.editor_window)) return false;
  return Unsaved_Work::may_leave(
      holds_unsaved_work(session), [] { return ORVL_GUI_Messages::Ask_Save_Modifications(); },
      [&session] { return save_named(session); });
}

void export_picture(Session& session) {
  K::WSelectFile("Bitmap file|*.bmp|", K::SaveDialog, session.state.picture_name, "Save as Bitmap");
  if (ok_answer() && !session.state.picture_name.trimmed().empty()) {
    int bitmap = 0;
    K::WBitmapCreate(bitmap, Picture_Width, Picture_Height);
    K::init_err_kit();
    K::WglSelect(K::TargetBitmap, bitmap);
    VW::bind_gl(session.scene, session.display, !K::Err_Kit);
    if (VW::gl_bound(session.display)) {
      // The picture is the scene drawn by the same frame into the bitmap's own size, from the viewer's own state
      // (the one context carries whatever the last target left); the view's turn is kept.
      const VW::View_State kept = session.display.view;
      VW::init_gl_state(session.display);
      session.display.view.rotation = kept.rotation;
      session.display.view.inverse_rotation = kept.inverse_rotation;
      session.display.view.window_width = Picture_Width;
      session.display.view.window_height = Picture_Height;
      VW::draw_scene(session.scene, session.display);
      session.display.view = kept;
    }
    K::IGrSelect(K::TargetBitmap, bitmap);
    K::IGrSaveImage(session.state.picture_name.trimmed());
    if (K::Err_Kit) K::WMessageBox(K::OkOnly, K::StopIcon, 1, K::Err_Kit_Mess.trimmed(), "Error Message");
    K::WBitmapDestroy(bitmap);
  }
  K::init_err_kit();
  K::WDialogSelect(Main_Dialog);
  K::WglSelect(0);
  bind_drawing_field(session);
}

void edit_scene_file(Session& session) {
  if (name(session).empty() || session.state.editor_open) return;
  K::WindowOpenChild(session.state.child_window, "Edition of file: " + name(session), 700, 500);
  if (K::Err_Kit) {
    K::init_err_kit();
    return;
  }
  K::WindowSelect(session.state.child_window);
  K::WEditFile(name(session), 0, "Edition of file: " + name(session));
  K::init_err_kit();
  session.state.editor_window = session.state.child_window;
  session.state.edited_file = name(session);
  session.state.editor_open = true;
}

void list_moments(Session& session) {
  // The list replaces the one shown before only when it is whole: a failed write leaves the last list as it was.
  const int unit = vx::rt::free_unit();
  if (!Staged_Output::Open(unit, "temp.dat").ok()) {
    K::WMessageBox(K::OkOnly, K::StopIcon, 1, "Error opening the file: temp.dat", "Error Message");
    return;
  }
  PN::write_magnetic_moments(session, unit);
  if (!Staged_Output::Commit(unit, "temp.dat").ok()) {
    K::WMessageBox(K::OkOnly, K::StopIcon, 1, "Error writing the file: temp.dat", "Error Message");
    return;
  }
  K::WindowOpenChild(session.state.child_window, "Strucvue Magnetic list", 700, 500);
  if (K::Err_Kit) {
    K::init_err_kit();
    return;
  }
  K::WindowSelect(session.state.child_window);
  K::WEditFile("temp.dat", K::EditViewOnly, "Strucvue Magnetic list");
  K::init_err_kit();
}

void close_scene(Session& session) {
  if (name(session).empty()) return;
  K::WMessageBox(K::YesNo, K::QuestionIcon, 1, "Do you want to save the changes ?", "Save");
  if (ok_answer()) save_scene(session);
  session.state.saved_scene_due = true;
  Scene_Box::reset_scene_box(session.scene);
  Scene_Box::set_scene_p1(session.scene);
  SA::delete_all_scene_atoms(session.scene);
  SB::delete_all_bond_groups(session.scene);
  PN::delete_all_magnetic_atoms(session);
  // A dialog still up would put back into the empty scene what it found in the closed one.
  session.state.dialog_undo.clear();
  session.state.editor_open = false;
}

void exit_program(Session& session) {
  if (session.exit_observer) session.exit_observer();
  K::WMessageTimer(0, Reread_Timer);
  K::WglSelect(0);
  VW::bind_gl(session.scene, session.display, false);
  K::WindowClose();
}

// A file that was not read says so, which file and why; the scene shown stays as the read left it.
void report_read(const Scene_Reader::Read_Outcome& outcome) {
  if (!outcome.read) K::WMessageBox(K::OkOnly, K::StopIcon, 1, outcome.message, "Error Message");
}

// false: the program ends.
bool command(Session& session, int id) {
  switch (id) {
    case Cmd_New:
    case Cmd_New_Button:
    case Cmd_Polyhedra:
    case Cmd_Magnetic_Atoms:
      break;
    case Cmd_Open:
    case Cmd_Open_Button:
      K::WSelectFile(Open_Filter, K::PromptOn, session.state.scene_file_name, "Open Strucvue files");
      if (ok_answer()) {
        report_read(Scene_Reader::read_scene_file(session.scene, name(session), &session.scene.view_quaternion));
        PN::refresh_dialogs(session);
        rebuild_view_rotation(session);
        show_file_name(session);
      }
      break;
    case Cmd_Save:
    case Cmd_Save_Button: save_named(session); break;
    case Cmd_Save_As:
    case Cmd_Save_As_Button:
      K::WSelectFile(Save_Filter, K::SaveDialog, session.state.scene_file_name, "Save Strucvue files");
      if (ok_answer()) {
        show_file_name(session);
        save_scene(session);
      }
      break;
    case Cmd_Close: close_scene(session); break;
    case Cmd_Exit:
      if (!may_end(session)) break;
      exit_program(session);
      return false;
    case Cmd_Export: export_picture(session); break;
    case Cmd_Symmetry: show_modeless(session, Symmetry_Dialog); break;
    case Cmd_Lattice: show_modeless(session, Lattice_Dialog); break;
    case Cmd_Atoms:
      show_modeless(session, Atoms_Dialog);
      K::WDialogSpinnerStep(Atom_Radius_Field, 0.1, 0.5);
      break;
    case Cmd_Bonds:
      show_modeless(session, Bonds_Dialog);
      K::WDialogSpinnerStep(Bond_Radius_Field, 0.1, 0.3);
      break;
    case Cmd_K_Vectors: show_modeless(session, K_Vectors_Dialog); break;
    case Cmd_Magnetic_Operators: show_modeless(session, Magnetic_Operators_Dialog); break;
    case Cmd_List_Moments: list_moments(session); break;
    case Cmd_Graphics: show_modeless(session, Graphics_Dialog); break;
    case Cmd_Lamp: show_modeless(session, Lamp_Dialog); break;
    case Cmd_Box:
      show_modeless(session, Box_Dialog);
      for (int f : Box_Fields) K::WDialogSpinnerStep(f, 0.1, 0.5);
      break;
    case Cmd_Axes: show_modeless(session, Axes_Dialog); break;
    case Cmd_Moment: show_modeless(session, Moment_Dialog); break;
    case Cmd_Manual: help(session); break;
    case Cmd_About:
      K::WDialogSelect(About_Dialog);
      K::WDialogShow(-1, -1, 0, K::DialogModal);
      break;
    case Cmd_Cell_Colour: {
      SM::Colour c;
      if (chosen_colour(c) && session.scene.cell) session.scene.cell->colour = c;
      break;
    }
    case Cmd_Multiple_Cells:
      if (session.scene.cell) {
        session.scene.cell->hidden = false;
        session.scene.cell->multiple = true;
      }
      break;
    case Cmd_Hide_Cell:
      if (session.scene.cell) session.scene.cell->hidden = true;
      break;
    case Cmd_Single_Cell:
      if (session.scene.cell) {
        session.scene.cell->hidden = false;
        session.scene.cell->multiple = false;
      }
      break;
    case Cmd_Show_Axes:
      if (session.scene.axes) session.scene.axes->hidden = false;
      break;
    case Cmd_Hide_Axes:
      if (session.scene.axes) session.scene.axes->hidden = true;
      break;
    case Cmd_Hide_Atoms:
      SA::set_atoms_hidden(session.scene, true);
      PN::show_atom_pages(session);
      break;
    case Cmd_Show_Atoms:
      SA::set_atoms_hidden(session.scene, false);
      PN::show_atom_pages(session);
      break;
    case Cmd_Hide_H:
      SA::set_hydrogens_hidden(session.scene, true);
      PN::show_atom_pages(session);
      break;
    case Cmd_Show_H:
      SA::set_hydrogens_hidden(session.scene, false);
      PN::show_atom_pages(session);
      break;
    case Cmd_Hide_Bonds:
      SB::set_bonds_hidden(session.scene, true);
      PN::show_bond_pages(session);
      break;
    case Cmd_Show_Bonds:
      SB::set_bonds_hidden(session.scene, false);
      PN::show_bond_pages(session);
      break;
    case Cmd_Hide_Moments: PN::set_magnetic_atoms_hidden(session, true); break;
    case Cmd_Show_Moments: PN::set_magnetic_atoms_hidden(session, false); break;
    case Cmd_Background: {
      SM::Colour c;
      if (chosen_colour(c)) session.scene.background = c;
      break;
    }
    case Cmd_Reload:
      if (!name(session).empty()) {
        report_read(Scene_Reader::read_scene_file(session.scene, name(session)));
        PN::refresh_dialogs(session);
      }
      break;
    case Cmd_Edit: edit_scene_file(session); break;
    default: break;
  }
  return true;
}

void button(Session& session, int dialog, int id) {
  if (id == Help_Button) {
    help(session);
  } else if (id == Pan_Reset_Button && dialog == Main_Dialog) {
    session.display.view.pan_x = session.display.view.pan_y = 0;
  } else if (id == K::IDCANCEL) {
    Strucvue_Dialogs::undo_dialog(session, dialog);
    K::WDialogSelect(dialog);
    K::WDialogHide();
    K::WDialogSelect(Main_Dialog);
  } else if (id == K::IDOK) {
    PN::dialog_ok(session, dialog, id, session.state.continuous_read);
    // OK applies and closes: a modeless dialog leaves the screen with what it applied kept.
    if (dialog != Main_Dialog) {
      Strucvue_Dialogs::forget_for_cancel(session, dialog);
      K::WDialogSelect(dialog);
      K::WDialogHide();
      K::WDialogSelect(Main_Dialog);
    }
  } else if (dialog == Atoms_Dialog && id == Insert_Atom_Button) {
    PN::insert_atom(session);
  } else if (dialog == Atoms_Dialog && id == Delete_Atom_Button) {
    PN::delete_atom(session);
  } else if (dialog == Bonds_Dialog && id == Insert_Bond_Button) {
    PN::insert_bond(session);
  } else if (dialog == Bonds_Dialog && id == Delete_Bond_Button) {
    PN::delete_bond(session);
  } else if (dialog == K_Vectors_Dialog && id == Insert_K_Button) {
    PN::insert_k_vector(session);
  } else if (dialog == K_Vectors_Dialog && id == Delete_K_Button) {
    PN::delete_k_vector(session);
  }
}

void continuous_reread(Session& session) {
  K::WDialogSelect(Main_Dialog);
  int on = 0;
  K::WDialogGetCheckBox(Continuous_Box, on);
  if (on == 0) {
    show_file_name(session);
    return;
  }
  // A file that turns into no scene keeps the scene shown and says so once, not at every poll.
  const Scene_Reader::Read_Outcome outcome =
      Scene_Reader::reread_scene_file(session.scene, name(session), session.state.reread_watch);
  if (!outcome.message.empty()) report_read(outcome);
  K::WDialogSelect(Box_Dialog);
  float limits[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  for (int k = 0; k < 6; ++k) K::WDialogGetReal(Box_Fields[k], limits[k]);
  // A field that holds no number keeps its last limit; its error is not the loop's.
  K::init_err_kit();
  // The dialog refused a box beyond the bound when it was typed: one still in its fields is not taken either.
  if (Scene_Box::box_cells(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]) <= Scene_Box::Max_Box_Cells) {
    Scene_Box::set_scene_box(session.scene, limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  }
  show_status("READ CONTINUOUS");
}

// The timer runs exactly while the continuous re-read is on.
void follow_continuous_mode(Session& session, bool was_on) {
  if (session.state.continuous_read == was_on) return;
  K::WMessageTimer(session.state.continuous_read ? Reread_Milliseconds : 0, Reread_Timer);
}

bool from_drawing_field(const K::Win_Message& msg) {
  return msg.dialog && msg.win == Main_Dialog && msg.value2 == Drawing_Field;
}

bool handle(Session& session, int itype, const K::Win_Message& msg) {
  const bool was_continuous = session.state.continuous_read;
  switch (itype) {
    case K::TimerExpired:
      if (msg.value1 == Reread_Timer && session.state.continuous_read) continuous_reread(session);
      break;
    case K::CommandRequested:
      if (!command(session, msg.value1)) return false;
      break;
    case K::PushButton: button(session, msg.win, msg.value1); break;
    case K::MouseButDown:
      // Wheel steps come as presses that no release follows: they start no drag.
      if (!from_drawing_field(msg) || msg.value1 == K::WheelNearer || msg.value1 == K::WheelFarther) break;
      GY::set_coarse_glyphs(session.scene, session.display);
      VW::trackball_point(msg.x, msg.y, session.display.view.window_width, session.display.view.window_height,
                          session.state.trackball_start);
      session.state.last_mouse_x = msg.x;
      session.state.last_mouse_y = msg.y;
      session.state.dragging = true;
      break;
    case K::MouseButUp:
      if (!session.state.dragging) break;
      session.state.dragging = false;
      GY::set_fine_glyphs(session.scene, session.display);
      break;
    case K::MouseMove:
      if (from_drawing_field(msg)) mouse_moved(session, msg.x, msg.y);
      break;
    case K::Resize:
    case K::Expose:
      if (from_drawing_field(msg) || (!msg.dialog && msg.win == 0)) bind_drawing_field(session);
      break;
    case K::CloseRequest:
      // The close box and Escape in the main window, as File > Exit.
      if (!msg.dialog && msg.win == 0) {
        if (!may_end(session)) break;
        exit_program(session);
        return false;
      }
      if (msg.dialog) {
        // A dialog's close box is its Cancel.
        button(session, msg.win, K::IDCANCEL);
      } else {
        // The scene file's editor goes only once its text is saved or dropped at the user's word.
        if (msg.win == session.state.editor_window && !Edited_Text::may_close(msg.win)) break;
        K::WindowCloseChild(msg.win);
        K::init_err_kit();
        if (msg.win == session.state.editor_window) {
          session.state.editor_open = false;
          session.state.editor_window = -1;
        }
      }
      break;
    case K::FieldChanged: PN::dialog_field_changed(session, msg.win, msg.value1, session.state.continuous_read); break;
    default: break;
  }
  follow_continuous_mode(session, was_continuous);
  return true;
}

}  // namespace

vx::rt::Text<512> scene_name_of_argument(std::string_view argument) {
  vx::rt::Text<512> n;
  n = argument;
  const std::string upper = TT::Upper_Case_Copy(n.str());
  std::string s = n.str();
  if (!upper.empty() && upper.front() == '"') s[0] = ' ';
  const int last = vx::rt::len_trim(s);
  if (last > 0 && s[static_cast<size_t>(last - 1)] == '"') s[static_cast<size_t>(last - 1)] = ' ';
  n = vx::rt::adjustl(s);
  if (upper.find(".SVZ") == std::string::npos && upper.find(".QVL") == std::string::npos) {
    n = n.trimmed() + ".svz";
  }
  return n;
}

void splash_position(int width, int height, int& x, int& y) {
  x = (width - Splash_Width) / 2;
  y = (height - Splash_Height) / 2 + 42;
}

void load_dialogs() {
  for (int id : {102, 103, 105, 108, 106, 107, 112, 110, 111, 117, 118, 119, 120}) K::WDialogLoad(id);
  Strucvue_Dialogs::put_initial_values();
  Strucvue_Magnetic_Dialogs::put_initial_values();
  K::WDialogSelect(Main_Dialog);
}

void rebuild_view_rotation(Session& session) {
  // A read or a long run of steps may leave the orientation off unit length: the view takes it normalised, and
  // one of no length or no value as no turn.
  Strucvue_Orientation::Quaternion q = session.scene.view_quaternion;
  const float length = std::sqrt(q(1) * q(1) + q(2) * q(2) + q(3) * q(3) + q(4) * q(4));
  if (std::isfinite(length) && length > 0.0f) {
    for (int i = 1; i <= 4; ++i) q(i) /= length;
  } else {
    q = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
  }
  GY::quaternion_to_gl_matrix(q, session.display.view.rotation);
}

bool Handle_Message(Session& session, int itype, const K::Win_Message& msg) {
  const bool goes_on = handle(session, itype, msg);
  if (goes_on) {
    VW::draw_scene(session.scene, session.display);
    note_saved_scene(session);
  }
  if (session.message_observer) session.message_observer(itype, msg);
  return goes_on;
}

int strucvue_main() {
  Session session;
  return strucvue_main(session);
}

int strucvue_main(Session& session) {
  session.state = Program_State{};
  if (vx::rt::command_argument_count() >= 1) {
    session.state.scene_file_name = scene_name_of_argument(vx::rt::get_command_argument(1));
  }
  if (!K::Start_Or_Say("The 3-D structure viewer")) return 1;
  int splash_x = 0, splash_y = 0;
  splash_position(K::WInfoScreen(1), K::WInfoScreen(2), splash_x, splash_y);
  session.state.os_tag =
      K::WInfoOpSystem(1) == K::OsWindows ? "WIND" : K::WInfoOpSystem(2) == K::OsLinux ? "LINU" : "MACO";
  session.state.path_separator = K::IOsSeparator();
  K::IOsVariable("VARDEX", session.state.viduv_folder);

  Strucvue_Resources::register_resources();
  K::WindowOpen("Strucvue Ver-2.0", 0.8, 0.8, Strucvue_Resources::Main_Menu);
  K::WMenuToolbar(Strucvue_Resources::File_Toolbar, 1);
  K::WMenuToolbar(Strucvue_Resources::Display_Toolbar, 2);
  K::WMenuSetState(Cmd_Polyhedra, K::ItemEnabled, 0);
  K::WDialogLoad(Main_Dialog);
  K::WDialogPutRadioButton(Mouse_Turn);
  K::WDialogColour(Status_Field, -1, 0x800000);  // navy
  K::WDialogShowInPane(0);
  load_dialogs();
  Strucvue_Resources::put_dialog_pictures();
  PN::refresh_dialogs(session);

  K::WDialogSelect(Splash_Dialog);
  K::WDialogShow(splash_x, splash_y, 0, K::DialogModeless);
  Strucvue_Resources::draw_splash_picture();
  K::WMessageTimedWait(session.splash_milliseconds);
  K::WDialogSelect(Splash_Dialog);
  K::WDialogHide();

  K::WMessageEnable(K::MouseButUp, 1);
  K::WMessageEnable(K::MouseMove, 1);
  K::WMessageEnable(K::FieldChanged, 1);
  bind_drawing_field(session);
  VW::init_gl_state(session.display);

  if (!name(session).empty()) {
    report_read(Scene_Reader::read_scene_file(session.scene, name(session), &session.scene.view_quaternion));
    rebuild_view_rotation(session);
    show_file_name(session);
    K::WDialogSelect(Symmetry_Dialog);
    K::WDialogPutString(Space_Group_Field,
                        session.scene.space_group ? session.scene.space_group->HM_Symbol.trimmed()
                                                  : std::string("P 1"));
    PN::refresh_dialogs(session);
  }
  bind_drawing_field(session);
  VW::draw_scene(session.scene, session.display);
  note_saved_scene(session);

  int itype = 0;
  K::Win_Message msg;
  for (;;) {
    K::WMessage(itype, msg);
    if (!Handle_Message(session, itype, msg)) return 0;
  }
}

}  // namespace Strucvue_Main
