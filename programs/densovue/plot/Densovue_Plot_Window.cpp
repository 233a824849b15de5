// The plot window borrows the main window: what it takes away (menu, toolbar, title, command states) it gives back on
// leaving, and the display state it changes outlives it.
#include "Densovue_Plot_Window.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Densovue_Export.hpp"
#include "Densovue_Iso.hpp"
#include "Densovue_Layer_Sum.hpp"
#include "Densovue_Levels_Dialog.hpp"
#include "Densovue_Limits.hpp"
#include "Densovue_Map.hpp"
#include "Densovue_Plane.hpp"
#include "Densovue_Pointer.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "Densovue_View_Commands.hpp"
#include "Densovue_View_States.hpp"
#include "core/Densovue_Commands.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Plot_Window {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace IS = Densovue_Iso;
namespace V = Densovue_View_Commands;

namespace {

// The lowest byte of rgb is passed first, as red: 0x0000FF gives (255, 0, 0), and 0xFF0000 gives
// (0, 0, 255), which is blue.
void set_palette(int index, int rgb) { K::IGrPaletteRGB(index, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The entries with command 0 and an empty tip separate the groups of buttons. A new button also
// needs a case in handle, whose default branch does nothing.
void register_toolbars() {
  const std::vector<std::pair<int, const char*>> one = {
      {Cmd_Contour_2D, "Contour 2D"},
      {Cmd_Filled_2D, "Fill Contour 2D"},
      {Cmd_Contour_3D, "Contour 3D"},
      {Cmd_Iso_Surface, "Isosurface"},
      {0, ""},
      {Cmd_Axis, "X, Y, Z Perspective"},
      {Cmd_Layer_Up, "Actual Layer +1"},
      {Cmd_Layer_Down, "Actual Layer -1"},
      {Cmd_Add_Layers, "Adding layers to one"},
      {Cmd_Animate, "Simulation Show"},
      {0, ""},
      {Cmd_Pointer, "Active the Pointer"},
      {Cmd_Atoms, "Active the Atoms Representation"},
      {0, ""},
      {Cmd_Print, "Print the actual view"},
      {Cmd_Metafile, "Create an SVG File of the actual vision"},
      {Cmd_Postscript, "Create a Postscript File of the actual vision"},
      {Cmd_Ascii, "Create an ASCII File of the actual vision"},
      {0, ""},
      {Cmd_Reset, "Initialize all graphics parameters"},
      {0, ""},
      {Cmd_Exit_Plot, "Exit on Graphics part"}};
  const std::vector<std::pair<int, const char*>> two = {{Cmd_Limits, "Limits of the Fourier Map"},
                                                        {Cmd_Plane, "Defining a Plane"},
                                                        {Cmd_Levels, "Defining Levels on Maps"},
                                                        {Cmd_Perspective, "Defining Perspective of Graphics"},
                                                        {0, ""},
                                                        {Cmd_Legend, "On/OFF Legends"},
                                                        {0, ""},
                                                        {Cmd_Background, "Background colours"},
                                                        {Cmd_Foreground, "Foreground Colours"}};
  // The pairs hold pointers to the two local lists, which is enough because the resources are
  // filled and registered before the function returns.
  for (const auto& [id, list] : {std::pair{Plot_Toolbar_1, &one}, std::pair{Plot_Toolbar_2, &two}}) {
    K::Toolbar_Resource t;
    t.icon_size = 16;
    for (const auto& [command, tip] : *list) t.buttons.push_back({command, "", tip});
    K::WToolbarRegister(id, t);
  }
}

// Undoes plot_fourier_map: the plot's own resources go first, then the main window gets back its
// toolbars, menu, command states, title and an empty drawing area. It runs after the loop however
// the loop ended, even if it never started.
void leave_plot_window(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  ORVL_Atoms::Release_Atom_List(d.cell_atoms);
  // The flag is cleared together with the list, so nobody takes the released atoms for a finished
  // list.
  d.cell_atoms_built = false;
  if (d.plot_bitmap > 0) K::WBitmapDestroy(d.plot_bitmap);
  // Zero marks that no bitmap is held; without it the next entry would destroy the same handle a
  // second time.
  d.plot_bitmap = 0;
  K::WCursorShape(K::CursorArrow);
  K::WMenuToolbar(0, 2);
  K::WMenuToolbar(0, 1);
  K::WMenu(Densovue_Main::Main_Menu);
  K::WMenuToolbar(Densovue_Main::Main_Toolbar, 1);
  // The states were saved under the main menu, so they are put back only after that menu is in
  // place again.
  Densovue_Map::restore_menu_states();
  K::WindowTitle("Densovue Program");
  K::WindowOutStatusBar(1, std::string(14, ' '));
  // The palette entry is written from background_rgb before it is read back below as the colour
  // for clearing the window.
  set_palette(DS::Background_Index, session.display.background_rgb);
  // The plot may have left its own area and units behind, so the full window and the range 0 to 1
  // are set before clearing.
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(K::IGrInfoPalette(DS::Background_Index));
  K::IGrAreaClear();
}

// One message of the loop; false when it leaves the plot window.
bool handle(Densovue_Window::Session& session, int itype, const K::Win_Message& m) {
  DS::Display_State& d = session.display;
  switch (itype) {
    case K::CommandRequested:
      // For a command message value1 is the command number, the same for a toolbar button as in
      // the list of constants.
      switch (m.value1) {
        case Cmd_Background: V::choose_background_colour(session); break;
        case Cmd_Foreground: V::choose_foreground_colour(session); break;
        case Cmd_Animate: V::animate_layers(session); break;
        case Cmd_Pointer: V::toggle_pointer(session); break;
        case Cmd_Atoms: V::toggle_atoms(session); break;
        case Cmd_Exit_Plot: return false;
        case Cmd_Axis: V::cycle_section_axis(session); break;
        case Cmd_Limits:
          // In the iso-surface view the same command sets the box of the surface instead.
          if (d.plot_kind == 4) Densovue_Limits::set_iso_box(session);
          else Densovue_Limits::set_map_limits(session);
          break;
        case Cmd_Layer_Up: V::next_layer(session); break;
        case Cmd_Layer_Down: V::previous_layer(session); break;
        case Cmd_Plane: Densovue_Plane::plane_from_three_points(session); break;
        case Cmd_Print: Densovue_Export::print_view(session); break;
        case Cmd_Metafile: Densovue_Export::export_metafile(session); break;
        case Cmd_Postscript: Densovue_Export::export_postscript(session); break;
        case Cmd_Ascii: Densovue_Export::export_section_ascii(session); break;
        case Cmd_Reset: reset_graphics_parameters(session); break;
        case Cmd_Levels:
          // A plot_kind of 4 is the iso-surface view, which has one level of its own instead of
          // the contour levels.
          if (d.plot_kind == 4) IS::define_iso_level(session);
          else Densovue_Levels_Dialog::define_levels(session);
          break;
        case Cmd_Add_Layers: Densovue_Layer_Sum::add_layers_dialog(session); break;
        case Cmd_Legend: V::toggle_legend(session); break;
        case Cmd_Contour_2D: V::set_view_contour_2d(session); break;
        case Cmd_Filled_2D: V::set_view_filled_2d(session); break;
        case Cmd_Contour_3D: V::set_view_contour_3d(session); break;
        case Cmd_Iso_Surface: IS::enter_iso_view(session); break;
        default: break;
      }
      break;
    // The position comes as fractions of the window, and value1 is the button here, which later
    // moves use to tell a turn from a zoom.
    case K::MouseButDown: Densovue_Pointer::pointer_pressed(session, m.gx, m.gy, m.value1); break;
    case K::MouseButUp: Densovue_Pointer::pointer_released(session); break;
    case K::MouseMove: Densovue_Pointer::pointer_moved(session, m.gx, m.gy); break;
    case K::Expose:
    case K::Resize: V::redraw_after_resize(session); break;
    case K::CloseRequest:
      // Closing a dialog is not a request to close a window, so it neither ends the plot nor
      // touches the listing.
      if (m.dialog) break;
      if (m.win == 0) return false;
      // A close request from any window but the main one is taken as meant for the listing. Its
      // handle becomes -1 so that it is not closed twice, and the main window is selected again
      // because the plot draws there.
      if (session.state.listing_window > 0) K::WindowCloseChild(session.state.listing_window);
      session.state.listing_window = -1;
      K::WindowSelect(0);
      break;
    default: break;
  }
  return true;
}

}  // namespace

// The order is save, replace, draw, loop, give back. The loop takes one message at a time and ends
// when handle returns false.
void plot_fourier_map(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  K::WindowSelect(0);
  // This has to come before the menu is removed below, since leave_plot_window restores what is
  // read here.
  Densovue_Map::save_menu_states();
  K::WMenuToolbar(0, 1);
  K::WMenu(0);
  std::string title = session.instructions.title.substr(0, 80);
  // The title is cut to 80 characters and then padded to exactly 80, so a short or empty one also
  // gives a caption of fixed length.
  title.resize(80, ' ');
  K::WindowTitle("Densovue Program: " + title);
  // The toolbars are registered before the two calls that show them by number.
  register_toolbars();
  K::WMenuToolbar(Plot_Toolbar_1, 1);
  K::WMenuToolbar(Plot_Toolbar_2, 2);
  // The display state outlives the window, and the kit keeps the commands' states of an earlier entry in another
  // view, or of another map: all are set again from the view shown now.
  Densovue_View_States::show_view_commands(session);
  // The colours start again at black and white on each entry, whatever was chosen during an
  // earlier one.
  d.background_rgb = 0x000000;
  d.foreground_rgb = 0xFFFFFF;
  set_palette(DS::Background_Index, d.background_rgb);
  set_palette(DS::Foreground_Index, d.foreground_rgb);
  // With red in the lowest byte, atoms on the layer are red, those below it blue and those above
  // it green.
  set_palette(Atom_On_Layer, 0x0000FF);
  set_palette(Atom_Below, 0xFF0000);
  set_palette(Atom_Above, 0x00A000);
  set_palette(Z_Scale_Grey, 0x808080);
  IS::set_depth_palette();
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(d.background_rgb);
  K::IGrAreaClear();
  // A handle left over from before is destroyed first, as the call below would overwrite it and
  // the old bitmap could no longer be reached.
  if (d.plot_bitmap > 0) K::WBitmapDestroy(d.plot_bitmap);
  d.plot_bitmap = 0;
  K::WBitmapGet(d.plot_bitmap, 0);
  // With another system tag nothing is drawn here, and the picture waits for a message that handle
  // answers by drawing, such as Expose or Resize.
  if (session.state.os_tag == "UNIX") redraw(session);
  // A plot_entry hook that returns true skips the loop entirely; without a hook the loop runs. The
  // window is given back in both cases.
  bool stay = !(session.hooks.plot_entry && session.hooks.plot_entry());
  while (stay) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    stay = handle(session, itype, m);
    // The hook sees each message after handle has dealt with it, including the one that ends the
    // loop.
    if (session.hooks.plot_message) session.hooks.plot_message(itype, m);
  }
  leave_plot_window(session);
}

void reset_graphics_parameters(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.slab_mode = false;
  d.atoms = false;
  d.sum_interval_count = 1;
  d.section_layer = {1, 1, 1};
  d.legends = false;
  d.plane_mode = false;
  d.level_user_range = false;
  // The three switches are set as one choice: all values are summed, so neither sign is singled
  // out.
  d.add_all_values = true;
  d.add_positive_values = d.add_negative_values = false;
  // The flags above are shared by all views, but the iso-surface view has its own reset. It leaves
  // here, and the angles and map limits below stay as they are.
  if (d.plot_kind == 4) {
    IS::reset_iso_view(session);
    return;
  }
  // The commands and the mouse follow what the reset leaves: a pointer kept on still reads the mouse.
  Densovue_View_States::show_view_commands(session);
  d.view_angle_1 = -90.0f;
  // This is the middle of the 0 to 45 degrees within which a mouse drag keeps the second angle.
  d.view_angle_2 = 22.5f;
  V::reset_graphics_area();
  auto& lim = session.map.map_limits;
  bool full = true;
  // The map counts as full when each axis runs from 0 to 1 within 1e-4. The resampling below is
  // then skipped, as the grid already covers these limits.
  for (const auto& l : lim) full = full && std::abs(l[0]) <= 1.0e-4f && std::abs(l[1] - 1.0f) <= 1.0e-4f;
  if (!full) {
    const auto& n = session.instructions.grid;
    for (size_t a = 0; a < 3; ++a) {
      lim[a] = {0.0f, 1.0f};
      // Same rule as set_map_steps for a width of 1: 40 divisions give 0.025, while 20000 would
      // give 0.00005, below the threshold, and so 1. Limits and steps of all three axes are
      // complete before the grid is extended.
      const float step = n[a] > 0 ? 1.0f / static_cast<float>(n[a]) : 1.0f;
      session.map.grid_step[a] = step <= 1.0e-4f ? 1.0f : step;
    }
    Densovue_Map::extend_density_grid(session);
  }
  redraw(session);
}

}  // namespace Densovue_Plot_Window
