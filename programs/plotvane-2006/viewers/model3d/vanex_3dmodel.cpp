// The 3-D model window: its opening, its loop with the mouse, the wheel and the turntable, the commands of menu 30002 and its leaving.
#include "viewers/model3d/vanex_3dmodel.hpp"
#include "viewers/model3d/vanex_3dmodel_internal.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "Command_Words.hpp"
#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_win_root.hpp"
#include "window/vanex_win_root_commands.hpp"

namespace vanex_3dmodel {

namespace K = vx::kit;
namespace C = vanex_configuration;
namespace G = vanex_graphics;

namespace {

// Runs the 3-D model window from opening to leaving, with its own message loop in Model3D_Main.
// Each message goes to serve, which turns or zooms the view, redraws, or passes a menu choice to
// command; an answer of Leave ends the loop and leave_window hands control back to the main
// window's plot mode. The methods share one set of values, read through State() and written
// through Model3D_Access::Values(). Angles and distances are the source, and the eye and light
// positions are derived from them, so a change of view must recompute the position before
// Draw_Model3D.
constexpr double Degree = 0.017453292;

// A command of 0 with empty text serves as the separator in the File menu.
K::Menu_Item item(int command, std::string text, bool checkable = false) {
  K::Menu_Item m;
  m.command = command;
  m.text = std::move(text);
  m.checkable = checkable;
  return m;
}
K::Menu_Item popup(std::string text, std::vector<K::Menu_Item> items) {
  K::Menu_Item m;
  m.text = std::move(text);
  m.items = std::move(items);
  return m;
}

// The six render items are checkable because select_render_method marks the current one; the other
// items carry no mark.
K::Menu_Resource model_menu() {
  K::Menu_Resource r;
  r.items = {
      popup("&File", {item(Cmd_Save_As, "Save as..."), item(Cmd_Save_W3D, "Save as W3D file"),
                      item(Cmd_Print, "Print...(low quality)"), item(0, ""), item(Cmd_Exit, "Exit 3D OpenGL Model")}),
      popup("&Render Method",
            {item(Cmd_Wireframe, "Wireframe", true), item(Cmd_Hidden_Lines, "Wireframe / Hidden lines", true),
             item(Cmd_Solid, "Solid / unlit", true), item(Cmd_Flat, "Lit / Flat shading", true),
             item(Cmd_Gouraud, "Lit / Gouraud shading", true), item(Cmd_Phong, "Lit / Phong shading", true)}),
      popup("&Controls", {item(Cmd_Light, "Light position"), item(Cmd_View, "View position")}),
      popup("&Processing", {item(Cmd_Scale, "Scale factor"), item(Cmd_Low_Pass, "LowPass Filter"),
                            item(Cmd_Model_Colour, "Color of model material"),
                            item(Cmd_Edge_Colour, "Color of edge lines")}),
      popup("&Animate", {popup("Play", {item(Cmd_Play_High, "High"), item(Cmd_Play_Medium, "Medium"),
                                        item(Cmd_Play_Low, "Low")}),
                         popup("Direction", {item(Cmd_Clockwise, "Clockwise"),
                                             item(Cmd_Anti_Clockwise, "Anti Clockwise")}),
                         item(Cmd_Stop, "Stop")}),
      popup("&Help", {item(Cmd_Web_Site, "Plotvane-2006 Web Site"), item(Cmd_Info_Model, "Info model"),
                      item(Cmd_About, "About...")}),
  };
  return r;
}

// Lays out the fields when the dialog is built; model_information fills the four integers after
// loading it.
void build_info(K::Dialog_Spec& d) {
  d.caption = "Info model";
  d.add(1247, K::Field_Kind::Label, "Vertices :");
  d.add(Field_Info_Vertices, K::Field_Kind::Integer);
  d.add(1248, K::Field_Kind::Label, "Facets :");
  d.add(Field_Info_Facets, K::Field_Kind::Integer);
  d.add(1249, K::Field_Kind::Label, "Max. Vertices :");
  d.add(Field_Info_Max_Vertices, K::Field_Kind::Integer);
  d.add(1250, K::Field_Kind::Label, "Max. Facets :");
  d.add(Field_Info_Max_Facets, K::Field_Kind::Integer);
  d.add(K::IDOK, K::Field_Kind::PushButton, "OK").answer = K::IDOK;
  d.default_button = K::IDOK;
}

// The next message of the loops: waited for, or, with the tests' user set, taken when one waits and the user's
// next step run when none does.
void next_message(int& itype, K::Win_Message& msg) { K::WMessageOrIdle(itype, msg, State().Model3D_Idle); }

// Method is an index from 0 to 5 into Render_Commands and is also the number handed to W3dRender.
// The loop checks one item and clears the other five, so the menu shows a single choice.
void select_render_method(int method) {
  for (int m = 0; m < 6; ++m) K::WMenuSetState(Render_Commands[m], K::ItemChecked, m == method ? 1 : 0);
  Model3D_Access::Values().render_method = method;
  Draw_Model3D();
}

// The step is in degrees per timer tick. It is passed in positive, so choosing a speed also sets
// the clockwise direction again; Anti Clockwise has to be chosen after it.
void play(float step) {
  Model3D_Access::Values().rotation_step = step;
  K::WMessageTimer(Animation_Interval, Animation_Timer);
}

// Past either end the angle restarts from the opposite end plus one step, which keeps it within
// -180 to 180. With a step of 5, 178 gives 183 and becomes -175; with a step of -5, -178 gives
// -183 and becomes 175.
void animation_step() {
  float r = State().observer_rotation + State().rotation_step;
  if (r > 180.0f) r = -180.0f + State().rotation_step;
  if (r < -180.0f) r = 180.0f + State().rotation_step;
  Model3D_Access::Values().observer_rotation = r;
  Update_Trackbar_Copies();
  Compute_Eye_Position();
  Draw_Model3D();
}

// Turns the view by the distance from the last pointer position. The full width of 1200 units is
// 180 degrees, so 120 units to the right lower the rotation by 18; the full height of 800 units is
// also 180 degrees, so 80 units up lower the elevation by 18.
void turn(float x, float y) {
  float r = State().observer_rotation + (State().drag_x - x) * 180.0f / 1200.0f;
  while (r > 180.0f) r -= 360.0f;
  while (r < -180.0f) r += 360.0f;
  Model3D_Access::Values().observer_rotation = r;
  float e = State().observer_elevation + (State().drag_y - y) * 180.0f / 800.0f;
  // The elevation stops short of 90 degrees on both sides: straight above or below, the line of
  // sight would run along the up direction (0, 1, 0) given to W3dEye and leave the view without a
  // defined upright.
  if (e >= 90.0f) e = 89.9f;
  if (e <= -90.0f) e = -89.9f;
  Model3D_Access::Values().observer_elevation = e;
  // The position is stored after use, so the next move is measured from here and not from the
  // press.
  Model3D_Access::Values().drag_x = x;
  Model3D_Access::Values().drag_y = y;
  Update_Trackbar_Copies();
  Compute_Eye_Position();
  Draw_Model3D();
}

// The pointer in the window's units (0 .. 1200 across, 0 .. 800 up).
float units_x(const K::Win_Message& m) {
  // Scales the pointer's fraction of the window between the left and right units: with units 0 to
  // 1200, a gx of 0.25 gives 300. Drag distances in turn depend on this scale.
  return G::State().Window_Units(1) + m.gx * (G::State().Window_Units(3) - G::State().Window_Units(1));
}
float units_y(const K::Win_Message& m) {
  return G::State().Window_Units(2) + m.gy * (G::State().Window_Units(4) - G::State().Window_Units(2));
}

// Works on a copy, so a cancelled dialog leaves the stored colour alone. The reference is to the
// model's own value, which must be set before the rebuild that follows.
void choose_colour(int& colour) {
  int chosen = colour;
  K::WSelectColour(chosen);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  colour = chosen;
  Build_Model3D();
  Draw_Model3D();
}

void save_model_file() {
  K::WMessageBox(K::OkOnly, K::InformationIcon, 1,
                 "This option saves the image to the disk as a file with extension .w3d. The file can be visualized "
                 "with the utility: 3DView. From 3Dview you can change the orientation and save the image in various "
                 "formats",
                 "Information");
  // The last name used is offered again; the dialog edits this copy, and the stored name changes
  // only after a confirmed, nonblank choice.
  vx::rt::Text<250> file = State().Model_File_Name;
  K::WSelectFile("Winteracter 3D model files|*.w3d|", K::SaveDialog | K::AppendExt, vx::rt::TextRef(file), "Save 3D model file");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || file.blank()) return;
  const std::string name = W3d_File_Name(file.view());
  Model3D_Access::Values().Model_File_Name = name;
  (void)K::WInfoError();
  K::W3dSave(name);
  if (K::WInfoError() != 0) ORVL_GUI_Messages::Show_Error_Message("Unable to write " + name);
}

void print_model() {
  // Nothing is drawn or redirected when no print device is chosen.
  if (!G::Select_Print_Device(Model3D_Access::Values().Print_File_Name)) return;
  K::IGrSelect(K::TargetWindow, State().Model_Window);
  K::IGrHardcopy("");
  // The scene is issued again between the hardcopy start and stop, with the same colour, light,
  // eye and method as on screen. Draw_Model3D is not used, since it would select the OpenGL window
  // target and swap its buffers.
  K::IGrColourN(State().edge_colour);
  K::W3dLight(State().light_position[0], State().light_position[1], State().light_position[2]);
  K::W3dEye(State().eye_position[0], State().eye_position[1], State().eye_position[2], 0.0, 0.0, 0.0);
  K::W3dRender(State().render_method);
  G::Draw_Model_Label();
  K::IGrHardcopy("S");
  K::IGrSelect(K::TargetWindow, State().Model_Window);
  // Area and units are set back to those open_window gave the window.
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(G::State().Window_Units(1), G::State().Window_Units(2), G::State().Window_Units(3),
              G::State().Window_Units(4));
}

// The counts are asked for at each call, so they match the model as last built. The dialog must be
// loaded before its fields are filled, and it is unloaded once the modal show returns.
void model_information() {
  int vertices = 0, facets = 0, max_vertices = 0, max_facets = 0;
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  K::WDialogLoad(Dialog_Info, State().Model_Window);
  K::WDialogPutInteger(Field_Info_Vertices, vertices);
  K::WDialogPutInteger(Field_Info_Facets, facets);
  K::WDialogPutInteger(Field_Info_Max_Vertices, max_vertices);
  K::WDialogPutInteger(Field_Info_Max_Facets, max_facets);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  K::WDialogUnload(Dialog_Info);
}

// The first word of the preference is the program, the others are its arguments, and the address
// comes last. A preference of "browser --new" thus runs browser with --new and the address; an
// empty one does nothing.
void web_site() {
  // The navigator's words and the address as an argument of its own: nothing of either reaches a shell.
  std::vector<std::string> words = Command_Words::split(vanex_preferences::Preferences().web_navigator.trimmed());
  if (words.empty()) return;
  const std::string program = words.front();
  words.erase(words.begin());
  words.push_back(vanex_initialize::State().About_Texts.web_site.trimmed());
  if (K::IOsCommand(program, words) == -1) {
    K::WInfoError();
    ORVL_GUI_Messages::Show_Error_Message("Unable to start " + program);
  }
}

// The answer passed from command through serve to the loop: Stay waits for the next message, Leave
// closes the window.
enum class Next { Stay, Leave };

// Carries out one menu choice. Exit answers at once; the other choices fall through to the size
// test at the end.
Next command(int number) {
  switch (number) {
    case Cmd_Save_As:
      K::WMessageBox(K::OkOnly, K::InformationIcon, 1,
                     "This option is not working presently, please use the W3D option. ", "Information");
      break;
    case Cmd_Save_W3D: save_model_file(); break;
    case Cmd_Print: print_model(); break;
    case Cmd_Exit: return Next::Leave;
    case Cmd_Wireframe: select_render_method(0); break;
    case Cmd_Hidden_Lines: select_render_method(1); break;
    case Cmd_Solid: select_render_method(2); break;
    case Cmd_Flat: select_render_method(3); break;
    case Cmd_Gouraud: select_render_method(4); break;
    case Cmd_Phong: select_render_method(5); break;
    case Cmd_Light: Light_Dialog(); break;
    case Cmd_View: Observer_Dialog(); break;
    case Cmd_Scale: Scale_Factor_Dialog(); break;
    case Cmd_Low_Pass:
      // The order matters: the grid is smoothed first, the model is built from it, and the result
      // is then drawn.
      Smooth_Model_Grid();
      Build_Model3D();
      Draw_Model3D();
      break;
    case Cmd_Model_Colour:
      choose_colour(Model3D_Access::Values().model_colour);
      break;
    case Cmd_Edge_Colour:
      choose_colour(Model3D_Access::Values().edge_colour);
      break;
    case Cmd_Play_High: play(5.0f); break;
    case Cmd_Play_Medium: play(2.0f); break;
    case Cmd_Play_Low: play(1.0f); break;
    case Cmd_Clockwise:
      // The direction items change the sign and keep the speed: a step of 2 becomes -2 for Anti
      // Clockwise and 2 again here. The running timer picks the new value up at its next tick.
      Model3D_Access::Values().rotation_step = std::fabs(State().rotation_step);
      break;
    case Cmd_Anti_Clockwise:
      Model3D_Access::Values().rotation_step = -std::fabs(State().rotation_step);
      break;
    // An interval of 0 stops the ticks; the step itself is kept.
    case Cmd_Stop: K::WMessageTimer(0, Animation_Timer); break;
    case Cmd_Web_Site: web_site(); break;
    case Cmd_Info_Model: model_information(); break;
    case Cmd_About:
      vanex_win_root::About_Dialog(State().Model_Window);
      break;
    default: break;
  }
  // A command may have rebuilt the model, and one marked too large cannot stay open, so the window
  // is left just as Model3D_Main does after the first build.
  return State().Model_Too_Large ? Next::Leave : Next::Stay;
}

Next serve(int itype, const K::Win_Message& msg) {
  // Timer messages are handled before the window test, so they need not name the model window.
  // Ticks of other timers are dropped.
  if (itype == K::TimerExpired) {
    if (msg.value1 == Animation_Timer) animation_step();
    return Next::Stay;
  }
  if (msg.dialog || msg.win != State().Model_Window) return Next::Stay;
  switch (itype) {
    case K::CommandRequested: return command(msg.value1);
    case K::MouseButDown:
      if (msg.value1 == K::LeftButton) {
        // Releases are reported only while a drag is on; the press switches the report on, and the
        // release or an ended drag switches it off.
        K::WMessageEnable(K::MouseButUp, 1);
        Model3D_Access::Values().dragging = true;
        // The starting point must be set with the press, or the first move would be measured from
        // the end of an earlier drag and make the view jump.
        Model3D_Access::Values().drag_x = units_x(msg);
        Model3D_Access::Values().drag_y = units_y(msg);
      } else if (msg.value1 == K::WheelNearer || msg.value1 == K::WheelFarther) {
        // One wheel step changes the distance by 1 and holds it between 2 and 30: from 20, ten
        // steps of WheelNearer reach 30 and further ones change nothing.
        Model3D_Access::Values().observer_distance = msg.value1 == K::WheelNearer
                                                         ? std::fmin(30.0f, State().observer_distance + 1.0f)
                                                         : std::fmax(2.0f, State().observer_distance - 1.0f);
        Update_Trackbar_Copies();
        Compute_Eye_Position();
        Draw_Model3D();
      }
      break;
    case K::MouseButUp:
      K::WMessageEnable(K::MouseButUp, 0);
      Model3D_Access::Values().dragging = false;
      break;
    case K::MouseMove:
      // Move reports stay on for as long as the window is open, so those outside a drag are
      // dropped here.
      if (!State().dragging) break;
      // A release that came before its press was served found the report of releases still off and was lost: a
      // move without the left button ends the drag instead of turning the view.
      if ((msg.value2 & K::MoveLeft) == 0) {
        K::WMessageEnable(K::MouseButUp, 0);
        Model3D_Access::Values().dragging = false;
        break;
      }
      turn(units_x(msg), units_y(msg));
      break;
    case K::Expose:
    case K::Resize: Draw_Model3D(); break;
    case K::CloseRequest: return Next::Leave;
    default: break;
  }
  return Next::Stay;
}

// Prepares the window, its menu and both drawing targets, but draws nothing, since the model has
// not been built yet. The menu resource must already be registered.
void open_window() {
  K::WindowOpenChild(Model3D_Access::Values().Model_Window,
                     C::State().Program_Name.trimmed() + " " + C::State().Program_Version.trimmed(), 800, 600);
  K::WindowSelect(State().Model_Window);
  K::WindowStatusBarParts(5, {4500, 1500, 1500, 1500, -1});
  K::WMenu(Model_Menu);
  // Hidden lines and Phong stay greyed out in the menu, which leaves four render methods to choose
  // from.
  K::WMenuSetState(Cmd_Hidden_Lines, K::ItemEnabled, 0);
  K::WMenuSetState(Cmd_Phong, K::ItemEnabled, 0);
  K::WindowOutStatusBar(5, "Model 3D");
  K::IGrSelect(K::TargetWindow, State().Model_Window);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(G::State().Window_Units(1), G::State().Window_Units(2), G::State().Window_Units(3),
              G::State().Window_Units(4));
  K::IGrBackground(Model_Background);
  K::WglSelect(K::TargetWindow, State().Model_Window);
  // The kit reports pointer moves only when asked; the main window's mode routines set them again at leaving.
  K::WMessageEnable(K::MouseMove, 1);
  // Method 4 is the Gouraud item. It is set here directly, because select_render_method would also
  // draw.
  Model3D_Access::Values().render_method = 4;
  for (int m = 0; m < 6; ++m) K::WMenuSetState(Render_Commands[m], K::ItemChecked, m == 4 ? 1 : 0);
  Set_Opening_Values();
}

// Takes the window down and returns to the main window, numbered 0. It is the common way out, for
// a model too large at the start as well as for a closed window.
void leave_window() {
  namespace W = vanex_shared_state;
  namespace WC = vanex_window_calls;
  // A release that the closed window can no longer report would leave the next opening dragging.
  Model3D_Access::Values().dragging = false;
  K::WMessageEnable(K::MouseButUp, 0);
  // The OpenGL target is released while its window still exists, and the handle is set to -1 after
  // the close so that it no longer names a window.
  K::WglSelect(0);
  K::WindowCloseChild(State().Model_Window);
  Model3D_Access::Values().Model_Window = -1;
  // The main window is selected before the mode routines run, so that their menus and drawing go
  // to it.
  K::WindowSelect(0);
  K::IGrSelect(K::TargetWindow, 0);
  // The mode that was active before decides which routine restores the main window. The contour
  // mode is accepted in two spellings, and a mode outside the list stops the program with
  // Fault_Plot_Mode.
  const std::string mode = W::State().Plot_Mode.trimmed();
  if (mode == "multi") {
    WC::Set_Mode_Multi();
  } else if (mode == "graph2dcontour" || mode == "graph_2dcontour") {
    WC::Set_Mode_Graph2dContour();
  } else if (mode == "graph3d") {
    WC::Set_Mode_Graph3d();
  } else if (mode == "graph3dsurf") {
    WC::Set_Mode_Graph3dSurf();
  } else {
    vx::rt::stop(Fault_Plot_Mode);
  }
  WC::Update_Recent_Files_Menu();
  // The plot is drawn last, once mode and menu are back in place.
  WC::Plot_Current_Mode();
}

}  // namespace

// Turns elevation, rotation and distance into a point around the origin, with y upward. The
// opening values 22.5, -45 and 20 give about (-13.07, 7.65, 13.07). Call it after any change to
// the three, as Draw_Model3D reads the point and not the angles.
void Compute_Eye_Position() {
  const double e = static_cast<double>(State().observer_elevation) * Degree;
  const double r = static_cast<double>(State().observer_rotation) * Degree;
  const double d = static_cast<double>(State().observer_distance);
  Model3D_Access::Values().eye_position[0] = static_cast<float>(d * std::cos(e) * std::sin(r));
  Model3D_Access::Values().eye_position[1] = static_cast<float>(d * std::sin(e));
  Model3D_Access::Values().eye_position[2] = static_cast<float>(d * std::cos(e) * std::cos(r));
}

// Same conversion as for the eye: the opening values 45, 0 and 12 give about (0, 8.49, 8.49).
void Compute_Light_Position() {
  const double e = static_cast<double>(State().light_elevation) * Degree;
  const double r = static_cast<double>(State().light_rotation) * Degree;
  const double d = static_cast<double>(State().light_distance);
  Model3D_Access::Values().light_position[0] = static_cast<float>(d * std::cos(e) * std::sin(r));
  Model3D_Access::Values().light_position[1] = static_cast<float>(d * std::sin(e));
  Model3D_Access::Values().light_position[2] = static_cast<float>(d * std::cos(e) * std::cos(r));
}

// The copies are whole numbers cut toward zero, so 22.5 becomes 22, while the exact values stay in
// their own fields. Call it after changing an angle or the observer's distance, or the copies fall
// behind.
void Update_Trackbar_Copies() {
  Model3D_Access::Values().track_light_elevation = static_cast<int>(State().light_elevation);
  Model3D_Access::Values().track_light_rotation = static_cast<int>(State().light_rotation);
  Model3D_Access::Values().track_observer_rotation = static_cast<int>(State().observer_rotation);
  Model3D_Access::Values().track_observer_elevation = static_cast<int>(State().observer_elevation);
  Model3D_Access::Values().track_observer_distance = static_cast<int>(State().observer_distance);
}

// Puts view, light and scale back to fixed values at each opening, then derives the positions and
// copies, which must come after the angles. Colours and rotation step are not touched.
void Set_Opening_Values() {
  Model3D_Access::Values().light_elevation = 45.0f;
  Model3D_Access::Values().light_rotation = 0.0f;
  Model3D_Access::Values().light_distance = 12.0f;
  Model3D_Access::Values().observer_elevation = 22.5f;
  Model3D_Access::Values().observer_rotation = -45.0f;
  Model3D_Access::Values().observer_distance = 20.0f;
  Model3D_Access::Values().scale_x = Model3D_Access::Values().scale_y = Model3D_Access::Values().scale_z = 1.0f;
  Model3D_Access::Values().drag_x = Model3D_Access::Values().drag_y = 0.0f;
  Compute_Light_Position();
  Compute_Eye_Position();
  Update_Trackbar_Copies();
}

// Replaces the last extension with w3d or adds one: "plot.v2.ps" becomes "plot.v2.w3d", and
// "run.1/plot" becomes "run.1/plot.w3d". The caller rules out a blank name beforehand.
std::string W3d_File_Name(std::string_view chosen) {
  const std::string name = vx::rt::trim(chosen);
  // Only a dot of the file's own name starts an extension: one in a folder's name is part of the path.
  const size_t folder_end = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (folder_end != std::string::npos && dot < folder_end)) return name + ".w3d";
  return name.substr(0, dot + 1) + "w3d";
}

// Must run before open_window, which asks for the menu by its number, and before any command opens
// a dialog.
void Register_Model3D_Resources() {
  K::WMenuRegister(Model_Menu, model_menu());
  K::WDialogRegister(Dialog_Info, build_info);
  Register_Model3D_Dialogs();
}

// Draws the whole scene from the stored values and changes none of them, so it suits an expose as
// well as a new view. Window and OpenGL target are selected each time, as a dialog or another
// window may have been in use.
void Draw_Model3D() {
  K::WindowSelect(State().Model_Window);
  K::WglSelect(K::TargetWindow, State().Model_Window);
  K::IGrColourN(State().edge_colour);
  K::W3dLight(State().light_position[0], State().light_position[1], State().light_position[2]);
  // The eye looks at the origin, and (0, 1, 0) is the up direction.
  K::W3dEye(State().eye_position[0], State().eye_position[1], State().eye_position[2], 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  K::W3dRender(State().render_method);
  // The finished picture appears with the swap; without it the rendering would stay in the hidden
  // buffer.
  K::WglSwapBuffers();
}

// Returns once the window is closed. The grid is smoothed before the first build, and a model too
// large is left before anything is drawn or any message served.
void Model3D_Main() {
  Register_Model3D_Resources();
  open_window();
  Smooth_Model_Grid();
  Build_Model3D();
  if (State().Model_Too_Large) {
    leave_window();
    return;
  }
  Draw_Model3D();
  for (;;) {
    // Selected again on each pass, since the command just served may have left another window
    // current.
    K::WindowSelect(State().Model_Window);
    int itype = 0;
    K::Win_Message msg;
    next_message(itype, msg);
    if (serve(itype, msg) == Next::Leave) break;
  }
  leave_window();
}

}  // namespace vanex_3dmodel
