// The main window's mouse modes 4 and 5: the selected profiles scaled in y or in x about 0, by a reference point and an arrow dragged from it.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_win_root_mouse_support.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
namespace WC = vanex_window_calls;
using namespace mouse;

namespace {

// ---- modes 4 and 5 ----
struct Scaling_State {
  // Splits the work in two: while false, a click picks the reference; once true, the next press
  // and drag set the factor.
  bool reference_chosen = false;
  bool inside = false;
  // 1 between a press and its release in both steps, but the arrow is on screen only in the
  // second.
  int drag = 0;
  // rx, ry is the press point and cx, cy the arrow's tip.
  float rx = 0.0f, ry = 0.0f, cx = 0.0f, cy = 0.0f;  // graphics units
  // Where the moving guide line was last drawn, in graphics x or y; it must be unchanged when the
  // line is erased.
  float guide = 0.0f;
  // The side of zero the drag started on, which the tip may not cross.
  bool reference_positive = false;
};
// One record for each mode, so a reference picked for x is not taken for y.
Scaling_State Scale_X{}, Scale_Y{};

// Lets one set of functions serve both modes. The state is held by reference, so an Axis built for
// a single message still updates the lasting record.
struct Axis {
  bool x_axis;
  char name;  // 'X' or 'Y'
  Scaling_State& s;
};

// The plot value of a graphics point along the axis.
float value_of(const Axis& a, float gx, float gy) {
  float x = 0, y = 0;
  to_plot(gx, gy, x, y);
  return a.x_axis ? x : y;
}

// The line stands across the scaled axis: vertical at graphics x = g for X, horizontal at graphics
// y = g for Y.
void guide_at(const Axis& a, float g) {
  if (a.x_axis) {
    K::IGrJoin(g, frame_bottom(), g, frame_top());
  } else {
    K::IGrJoin(frame_left(), g, frame_right(), g);
  }
}

// The arrow and the guide of the drag, by exclusive or.
void scaling_figures(const Axis& a, float guide) {
  // A second call with the same arrow and guide removes both, so the figures must be erased before
  // any of their coordinates change.
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrLineWidth(2);
  arrow(a.s.rx, a.s.ry, a.s.cx, a.s.cy);
  K::IGrLineWidth(1);
  guide_at(a, guide);
  K::IGrPlotMode(K::DrawNormal);
}

std::string text_of(char axis, const char* what) { return std::string("Select ").append(what).append(" scaling ") + axis + "."; }

// Leaves the mode and forgets the reference, and resets the line style and plot mode for later
// drawing. It removes no figures; that is left to the caller.
void end_scaling(const Axis& a) {
  a.s.drag = 0;
  W::Set_Mouse_Mode(0);
  a.s.reference_chosen = false;
  K::WindowOutStatusBar(1, " ");
  K::WMessageEnable(K::MouseButUp, 0);
  K::IGrLineType(K::LineSolid);
  K::IGrLineWidth(1);
  K::IGrPlotMode(K::DrawNormal);
}

void scaling_move(const Axis& a, float gx, float gy, double fx, double fy) {
  float x = 0, y = 0;
  fraction_to_plot(fx, fy, x, y);
  auto& s = a.s;
  if (!inside_drawn(x, y)) {
    s.inside = false;
    K::WindowOutStatusBar(1, "Warning, out of plotting zone.");
    K::WindowOutStatusBar(3, " ");
    K::WindowOutStatusBar(4, " ");
  } else {
    // Presses and releases rely on this flag from the last move, so it is kept up to date even
    // when nothing is dragged.
    s.inside = true;
    K::WindowOutStatusBar(1, s.reference_chosen ? text_of(a.name, "multiply factor to") : text_of(a.name, "pivot reference point to"));
    read_out_xy(x, y);
  }
  // Choosing the reference draws no arrow, so there is nothing to erase or move in that step.
  if (s.drag != 1 || !s.reference_chosen) return;
  select_window_units();
  scaling_figures(a, s.guide);
  float p = a.x_axis ? x : y;
  float cx = gx, cy = gy;
  // Puts a plot value on the scaled axis into graphics units. The conversion needs a full point,
  // so the drawn window's corner supplies the other coordinate, which is then ignored.
  const auto set_current = [&](float v) {
    float px = 0, py = 0;
    to_graphics_of_plot(a.x_axis ? v : G::State().Drawn_Window(1), a.x_axis ? G::State().Drawn_Window(3) : v, px, py);
    if (a.x_axis) {
      cx = px;
    } else {
      cy = py;
    }
  };
  if (!s.inside) {
    p = a.x_axis ? std::clamp(p, W::State().Plot_Xmin, W::State().Plot_Xmax)
                 : std::clamp(p, W::State().Plot_Ymin, W::State().Plot_Ymax);
    set_current(p);
  }
  const std::string axis(1, a.name);
  // Stops the tip at zero so that the factor does not change sign: from a start at 20, a pointer
  // at -5 leaves the tip at 0.
  if (s.reference_positive && p <= 0.0f) {
    set_current(0.0f);
    K::WindowOutStatusBar(1, "Warning, " + axis + " final value can't be lower that " + axis + " ref selected.");
  } else if (!s.reference_positive && p >= 0.0f) {
    set_current(0.0f);
    K::WindowOutStatusBar(1, "Warning, " + axis + " final value can't be upper that " + axis + " ref selected.");
  }
  // The arrow stays along the axis: the other coordinate is the reference's.
  if (a.x_axis) {
    s.cx = cx;
    s.cy = s.ry;
    s.guide = s.cx;
  } else {
    s.cx = s.rx;
    s.cy = cy;
    s.guide = s.cy;
  }
  scaling_figures(a, s.guide);
}

// A reference at 0 gives no factor (x' / 0): it is refused as a bad reference click, within a millionth of the view.
bool at_zero(const Axis& a, float value) {
  const auto& d = G::State().Drawn_Window;
  // In a view from 0 to 100, values up to 0.0001 on either side count as zero.
  return std::fabs(value) <= 1e-6f * (a.x_axis ? d(2) - d(1) : d(4) - d(3));
}

void refuse_reference(const Axis& a) {
  ORVL_GUI_Messages::Show_Error_Message(std::string("Error selecting ") + a.name + " ref. Try again!");
}

void scaling_left_press(const Axis& a, float gx, float gy) {
  auto& s = a.s;
  if (!s.inside) return;
  select_window_units();
  if (!s.reference_chosen) {
    K::WMessageEnable(K::MouseButUp, 1);
    s.drag = 1;
    s.rx = s.cx = gx;
    s.ry = s.cy = gy;
    K::WindowOutStatusBar(1, text_of(a.name, "multiply factor to"));
    return;
  }
  if (at_zero(a, value_of(a, gx, gy))) {
    // A refused second press drops the reference too, so the next click begins again with choosing
    // one.
    s.reference_chosen = false;
    refuse_reference(a);
    return;
  }
  // This press replaces the point of the first click: the factor is measured from here, and the
  // dotted line is only a mark for the eye.
  s.rx = s.cx = gx;
  s.ry = s.cy = gy;
  s.guide = a.x_axis ? gx : gy;
  s.reference_positive = value_of(a, gx, gy) > 0.0f;
  K::WMessageEnable(K::MouseButUp, 1);
  s.drag = 1;
  K::IGrColourN(G::Rgb(0, 0, 0));
  K::IGrLineType(K::LineSolid);
  K::IGrLineWidth(1);
  K::IGrPlotMode(K::DrawNormal);
  // Drawn in normal mode, so this line stays at the starting value when the yellow guide, drawn
  // over it by exclusive or, moves away.
  guide_at(a, s.guide);
  scaling_figures(a, s.guide);
}

void scaling_left_release(const Axis& a, float gx, float gy) {
  auto& s = a.s;
  if (!s.inside || s.drag != 1) return;
  s.drag = 0;
  select_window_units();
  if (!s.reference_chosen) {
    K::WMessageEnable(K::MouseButUp, 0);
    s.cx = gx;
    s.cy = gy;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    to_plot(s.rx, s.ry, x0, y0);
    to_plot(s.cx, s.cy, x1, y1);
    // The click must hold still across the scaled axis: for X, a y that goes from 100.00 to 100.05
    // between press and release is more than 0.02 and is refused.
    const float across = a.x_axis ? std::fabs(y0 - y1) : std::fabs(x0 - x1);
    if (across > 0.02f || at_zero(a, a.x_axis ? x0 : y0)) {
      refuse_reference(a);
      return;
    }
    K::IGrColourN(G::Rgb(0, 0, 0));
    K::IGrLineType(K::LineDotted);
    K::IGrLineWidth(2);
    K::IGrPlotMode(K::DrawNormal);
    guide_at(a, a.x_axis ? s.cx : s.cy);
    K::IGrLineType(K::LineSolid);
    K::IGrLineWidth(1);
    // The mode stays on after the reference is set and waits for the press that starts the arrow.
    s.reference_chosen = true;
    return;
  }
  // Taken off while the tip and guide are still those last drawn; the same tip then gives the new
  // value.
  scaling_figures(a, s.guide);
  const float old_value = value_of(a, s.rx, s.ry), new_value = value_of(a, s.cx, s.cy);
  end_scaling(a);
  // Dragging from 20 to 30 gives 1.5, so scaling about 0 takes a point at 10 to 15. The press
  // already refused a start at zero.
  const float f = new_value / old_value;
  const std::string axis(1, a.name);
  std::string equation = axis + "' = ";
  equation.append(vx::rt::adjustl(vx::rt::sformat("(f12.4)", f)));
  equation = trimmed_right(equation.append(axis).append(" "));
  equation.append(trimmed_both(vx::rt::sformat("(f12.4)", 0.0f)));
  std::string text = "The following profiles will be scaling at " + axis + " according\r";
  text.append("to following equation: ").append(trimmed_right(equation)).append("\r").append(selected_names());
  // A factor that is not finite leaves the profiles as they are even after OK.
  if (confirmed(text) && std::isfinite(f)) {
    for (int i = 1; i <= P::Store().nperfiles; ++i)
      if (selected(i)) P::Scale_Points(i, a.x_axis, f);
  }
  // Needed after Cancel as well, because the reference lines were drawn in normal mode and only a
  // new plot removes them.
  WC::Plot_Current_Mode();
}

// Common entry of both modes for each mouse message. The caller supplies the fault text, so a stop
// names the mode that was wrongly active.
void scaling_handler(const Axis& a, const char* fault) {
  vanex_plot_pending::Note(a.x_axis ? "MouseMovement_ScalingX" : "MouseMovement_ScalingY");
  if (!in_2d_mode()) vx::rt::stop(fault);
  if (!have_drawing()) return;
  const auto& m = vanex_loop_message::State().Message;
  float gx = 0, gy = 0;
  to_graphics(m.gx, m.gy, gx, gy);
  int kind = 0, button = 0;
  message_kind(a.s.drag == 1, kind, button);
  if (kind == K::MouseMove) {
    scaling_move(a, gx, gy, m.gx, m.gy);
  } else if (kind == K::MouseButDown && button == K::LeftButton) {
    scaling_left_press(a, gx, gy);
  } else if (kind == K::MouseButDown && button == K::RightButton) {
    // Only the second step has exclusive-or figures to take away. The refresh that follows clears
    // the lines drawn in normal mode.
    if (a.s.drag == 1 && a.s.reference_chosen) {
      select_window_units();
      scaling_figures(a, a.s.guide);
    }
    end_scaling(a);
    WC::Refresh_Plot_Window();
  } else if (kind == K::MouseButUp && button == K::LeftButton) {
    scaling_left_release(a, gx, gy);
  }
}

}  // namespace
}  // namespace vanex_win_root

namespace vanex_window_calls {

namespace R = vanex_win_root;

void MouseMovement_ScalingX() {
  R::scaling_handler({true, 'X', R::Scale_X}, "Fault /vanex_win_root/MouseMovement_ScalingX/030 mode invalid for this subroutine");
}

void MouseMovement_ScalingY() {
  R::scaling_handler({false, 'Y', R::Scale_Y}, "Fault /vanex_win_root/MouseMovement_ScalingY/031 mode invalid for this subroutine");
}

}  // namespace vanex_window_calls
