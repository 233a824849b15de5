// Each command changes the display state and the toolbar's marks together, so that what the buttons show is what the
// next drawing does; only the pointer switch leaves the picture as it is.
#include "Densovue_View_Commands.hpp"

#include "Densovue_Plot_Commands.hpp"
#include "Densovue_Redraw.hpp"
#include "Densovue_Sections.hpp"
#include "Densovue_View_States.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_View_Commands {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace PW = Densovue_Plot_Window;

namespace {

// Only toggle_pointer uses this pair; a change of view sets the same two messages through
// show_view_commands.
void mouse_messages(int on) {
  K::WMessageEnable(K::MouseButUp, on);
  K::WMessageEnable(K::MouseMove, on);
}

void draw(Densovue_Window::Session& session) { Densovue_Sections::draw_density_section(session); }

// Choosing the view already shown returns before anything is reset or drawn. The setters below
// pass 1 to 3, and 4 is the iso-surface view, which this function can leave but is not asked to
// enter.
void choose_view(Densovue_Window::Session& session, int t) {
  DS::Display_State& d = session.display;
  if (d.plot_kind == t) return;
  // The old kind is tested before it is overwritten: leaving the iso-surface view gives the
  // section drawing the whole window again and drops iso_ready.
  if (d.plot_kind == 4) {
    reset_graphics_area();
    d.iso_ready = false;
  }
  d.plot_kind = t;
  // The command states are worked out from plot_kind, so this call has to follow the assignment.
  Densovue_View_States::show_view_commands(session);
  draw(session);
}

// The entry of layer_index along the layer axis of the section axis: z for 1, x for 2, y for 3 (0-based).
int layer_slot(int axis) { return axis == 1 ? 2 : (axis == 2 ? 0 : 1); }

void leave_layer_sum(Densovue_Window::Session& session) {
  session.display.slab_mode = false;
  session.display.sum_interval_count = 1;
}

// In plane mode each step moves the depth by 0.1 with no end stop. In section mode only the sign
// of by counts, and the index moves by one.
void step_layer(Densovue_Window::Session& session, int by) {
  DS::Display_State& d = session.display;
  leave_layer_sum(session);
  if (d.plane_mode) {
    d.plane_depth += 0.1f * static_cast<float>(by);
  } else if (d.section_axis >= 1 && d.section_axis <= 3) {
    const size_t s = static_cast<size_t>(layer_slot(d.section_axis));
    int& index = d.section_layer[s];
    const int n = session.instructions.grid[s];
    // The index is held in 1 to n + 1. With n = 40, a step up from 40 gives 41 and a further one
    // stays at 41; a step down from 1 stays at 1.
    if (by > 0) index = index + 1 < n + 1 ? index + 1 : n + 1;
    else index = index >= 2 ? index - 1 : 1;
  }
  draw(session);
}

void choose_colour(Densovue_Window::Session& session, int& colour, int entry) {
  K::WSelectColour(colour);
  if (K::WInfoDialog(K::ExitButtonCommon) == 1) {
    // The colour is packed with its first component in the low byte: 0x0080FF is passed on as 255,
    // 128, 0.
    K::IGrPaletteRGB(entry, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    session.state.settings_changed = true;
  }
  if (session.state.settings_changed) draw(session);
}

}  // namespace

void reset_graphics_area() {
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(K::IGrInfoPalette(DS::Background_Index));
  K::IGrAreaClear();
}

// A handle above 0 means a bitmap that has to be destroyed. It is set to 0 at once, so the
// destroyed bitmap's handle is gone before WBitmapGet fills in the new one and the redraw uses it.
void redraw_after_resize(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  if (d.plot_bitmap > 0) K::WBitmapDestroy(d.plot_bitmap);
  d.plot_bitmap = 0;
  K::IGrSelect(K::TargetWindow, 0);
  reset_graphics_area();
  K::WBitmapGet(d.plot_bitmap, 0);
  PW::redraw(session);
}

void set_view_contour_2d(Densovue_Window::Session& session) { choose_view(session, 1); }
void set_view_filled_2d(Densovue_Window::Session& session) { choose_view(session, 2); }
void set_view_contour_3d(Densovue_Window::Session& session) { choose_view(session, 3); }

// Goes round 1, 2, 3 and back to 1, and any other value also leads to 1. Plane mode and layer sums
// end here, but section_layer is not touched, so each axis comes back at the layer it was left on.
void cycle_section_axis(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.slab_mode = false;
  d.plane_mode = false;
  d.add_all_values = true;
  d.add_positive_values = d.add_negative_values = false;
  d.sum_interval_count = 1;
  d.section_axis = d.section_axis == 1 ? 2 : (d.section_axis == 2 ? 3 : 1);
  draw(session);
}

void next_layer(Densovue_Window::Session& session) { step_layer(session, 1); }
void previous_layer(Densovue_Window::Session& session) { step_layer(session, -1); }

void animate_layers(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  leave_layer_sum(session);
  d.legends = false;
  if (d.plane_mode) {
    const float kept = d.plane_depth;
    // Draws 21 pictures from 1.0 below the kept depth to 1.0 above it. Each depth is computed from
    // kept, so rounding does not pile up over the steps.
    for (int k = -10; k <= 10; ++k) {
      d.plane_depth = kept + static_cast<float>(k) * 0.1f;
      draw(session);
    }
    d.plane_depth = kept;
    return;
  }
  if (d.section_axis < 1 || d.section_axis > 3) return;
  const size_t s = static_cast<size_t>(layer_slot(d.section_axis));
  const int n = session.instructions.grid[s];
  // The layers run from 1 to n + 1, the same range step_layer allows, and the last one stays the
  // current layer.
  for (int i = 1; i <= n + 1; ++i) {
    d.section_layer[s] = i;
    draw(session);
  }
}

void toggle_legend(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.legends = !d.legends;
  K::WMenuSetState(PW::Cmd_Legend, K::ItemChecked, d.legends ? 1 : 0);
  draw(session);
}

void toggle_pointer(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  // The pointer and the atoms each rule out the 3-D contours. With the atoms on, that command is
  // already disabled and must stay so when the pointer goes off, hence the test of the other
  // switch; toggle_atoms mirrors it.
  if (d.pointer) {
    if (!d.atoms) K::WMenuSetState(PW::Cmd_Contour_3D, K::ItemEnabled, 1);
    K::WMenuSetState(PW::Cmd_Pointer, K::ItemChecked, 0);
    mouse_messages(0);
    K::WCursorShape(K::CursorArrow);
    d.pointer = false;
  } else {
    if (!d.atoms) K::WMenuSetState(PW::Cmd_Contour_3D, K::ItemEnabled, 0);
    K::WMenuSetState(PW::Cmd_Pointer, K::ItemChecked, 1);
    mouse_messages(1);
    K::WCursorShape(K::CursorCross);
    d.pointer = true;
  }
}

void toggle_atoms(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  if (d.atoms) {
    if (!d.pointer) K::WMenuSetState(PW::Cmd_Contour_3D, K::ItemEnabled, 1);
    K::WMenuSetState(PW::Cmd_Atoms, K::ItemChecked, 0);
    d.atoms = false;
  } else {
    if (!d.pointer) K::WMenuSetState(PW::Cmd_Contour_3D, K::ItemEnabled, 0);
    K::WMessageBox(K::YesNo, 0, 2, "Do you want plot also Peaks? ", "Showing Peaks");
    // Peaks are asked about each time the atoms are switched on, and any answer other than the
    // first button leaves them out.
    d.peaks = K::WInfoDialog(K::ExitButtonCommon) == 1;
    K::WMenuSetState(PW::Cmd_Atoms, K::ItemChecked, 1);
    d.atoms = true;
  }
  draw(session);
}

void choose_background_colour(Densovue_Window::Session& session) { choose_colour(session, session.display.background_rgb, DS::Background_Index); }
void choose_foreground_colour(Densovue_Window::Session& session) { choose_colour(session, session.display.foreground_rgb, DS::Foreground_Index); }

}  // namespace Densovue_View_Commands
