// The main window's mouse modes 1 to 5: dragging the view, drawing an excluded region, and shifting or scaling the selected profiles by an arrow.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_preferences.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_win_root_mouse.hpp"
#include "window/vanex_win_root_mouse_support.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
namespace WC = vanex_window_calls;
using namespace mouse;

namespace {

inline constexpr int Cmd_Drag_Off = 40113;
inline constexpr int Cmd_Drag_On = 40105;
inline constexpr int Cmd_Select_Excluded = 40110;

bool in_2d_mode() {
  const std::string mode = W::Plot_Mode.trimmed();
  return mode == "single" || mode == "multi";
}

bool strictly_in_view(float x, float y) {
  return W::Plot_Xmin < x && x < W::Plot_Xmax && W::Plot_Ymin < y && y < W::Plot_Ymax;
}

bool selected(int i) { return i <= W::Selected_Profiles.size() && W::Selected_Profiles(i) == 1; }

std::string selected_names() {
  std::string s;
  for (int i = 1; i <= P::nperfiles; ++i)
    if (selected(i)) s.append(P::Info(i).file_name.trimmed()).append("\r");
  return s;
}

// OK of a question box "Confirmation" whose default is Cancel.
bool confirmed(const std::string& text) {
  K::WMessageBox(K::OkCancel, K::QuestionIcon, 2, text, "Confirmation");
  return K::WInfoDialog(K::ExitButtonCommon) == 1;
}

// ---- mode 1 ----
struct Drag_Plot_State {
  bool dragging = false;
  float x = 0.0f, y = 0.0f;  // the previous pointer in plot units
};
Drag_Plot_State Drag{};

// ---- mode 2 ----
struct Excluded_Band_State {
  int state = 0;
  float edge1 = 0.0f, edge2 = 0.0f;  // graphics x
  float y = 0.0f;                    // the last converted plot y
};
Excluded_Band_State Band{};

float excluded_edge(float x, float gx) {
  const auto& d = G::Drawn_Window;
  float edge = frame_left();
  if (x < 0.0f) {
    float gy = 0.0f;
    to_graphics_of_plot(0.0f, d(3), edge, gy);
  } else if (x >= d(1)) {
    edge = gx;
  }
  if (x > d(2)) edge = frame_right();
  return edge;
}

void draw_excluded_band() {
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillHatched, 3, 1);
  K::IGrRectangle(Band.edge1, frame_bottom(), Band.edge2, frame_top());
  K::IGrPlotMode(K::DrawNormal);
  K::IGrFillPattern(K::FillOutline);
}

void end_excluded_mode() {
  Band.state = 0;
  K::WMenuSetState(Cmd_Select_Excluded, K::ItemEnabled, 1);
  K::WMessageEnable(K::MouseButUp, 0);
  W::MoveMode = 0;
  K::IGrPlotMode(K::DrawNormal);
}

void store_excluded_region(float x0, float x1) {
  if (P::nperfiles == 1) {
    auto& info = P::Info(1);
    if (info.n_excl < P::Max_Excluded_Regions) {
      ++info.n_excl;
      info.excl_min(info.n_excl) = std::min(x0, x1);
      info.excl_max(info.n_excl) = std::max(x0, x1);
    } else {
      std::string m = "Profile No ";
      m.append(info.file_name.trimmed()).append("has too much number of Excluded Regions");
      ORVL_GUI_Messages::Show_Error_Message(m);
    }
  } else if (P::nperfiles > 1) {
    int ierr = 0;
    std::string message;
    vanex_dialogs::Insert_Excluded_Region(x0, x1, ierr, message);
    if (ierr != 0 && message != "Cancelled") ORVL_GUI_Messages::Show_Error_Message(message);
  }
}

// ---- mode 3 ----
struct Arrow_State {
  bool inside = false;
  int drag = 0;
  float sx = 0.0f, sy = 0.0f, cx = 0.0f, cy = 0.0f;  // graphics units
};
Arrow_State Offset{};

void offset_arrow() {
  K::IGrColour("Yellow");
  K::IGrLineWidth(2);
  K::IGrPlotMode(K::DrawExclusiveOr);
  arrow(Offset.sx, Offset.sy, Offset.cx, Offset.cy);
  K::IGrPlotMode(K::DrawNormal);
  K::IGrLineWidth(1);
}

void shift_profile(int i, float dx, float dy) {
  auto& pat = P::Pattern(i);
  auto& info = P::Info(i);
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  for (int j = 1; j <= n; ++j) {
    pat.x(j) += dx;
    pat.y(j) += dy;
  }
  pat.xmin += dx;
  pat.xmax += dx;
  pat.ymin += dy;
  pat.ymax += dy;
  for (int k = 1; k <= std::clamp(info.n_excl, 0, P::Max_Excluded_Regions); ++k) {
    info.excl_min(k) += dx;
    info.excl_max(k) += dx;
  }
}

// ---- modes 4 and 5 ----
struct Scaling_State {
  bool reference_chosen = false;
  bool inside = false;
  int drag = 0;
  float rx = 0.0f, ry = 0.0f, cx = 0.0f, cy = 0.0f;  // graphics units
  float guide = 0.0f;
  bool reference_positive = false;
};
Scaling_State Scale_X{}, Scale_Y{};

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

void guide_at(const Axis& a, float g) {
  if (a.x_axis) {
    K::IGrJoin(g, frame_bottom(), g, frame_top());
  } else {
    K::IGrJoin(frame_left(), g, frame_right(), g);
  }
}

// The arrow and the guide of the drag, by exclusive or.
void scaling_figures(const Axis& a, float guide) {
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrLineWidth(2);
  arrow(a.s.rx, a.s.ry, a.s.cx, a.s.cy);
  K::IGrLineWidth(1);
  guide_at(a, guide);
  K::IGrPlotMode(K::DrawNormal);
}

std::string text_of(char axis, const char* what) { return std::string("Select ").append(what).append(" scaling ") + axis + "."; }

void end_scaling(const Axis& a) {
  a.s.drag = 0;
  W::MoveMode = 0;
  a.s.reference_chosen = false;
  K::WindowOutStatusBar(1, " ");
  K::WMessageEnable(K::MouseButUp, 0);
  K::IGrLineType(K::LineSolid);
  K::IGrLineWidth(1);
  K::IGrPlotMode(K::DrawNormal);
}

void scale_profile(const Axis& a, int i, float f) {
  auto& pat = P::Pattern(i);
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  if (a.x_axis) {
    auto& info = P::Info(i);
    for (int j = 1; j <= n; ++j) pat.x(j) *= f;
    pat.xmin *= f;
    pat.xmax *= f;
    for (int k = 1; k <= std::clamp(info.n_excl, 0, P::Max_Excluded_Regions); ++k) {
      info.excl_min(k) *= f;
      info.excl_max(k) *= f;
    }
  } else {
    for (int j = 1; j <= n; ++j) pat.y(j) *= f;
    pat.ymin *= f;
    pat.ymax *= f;
  }
  // A negative factor turns the order of the limits round.
  if (pat.xmin > pat.xmax) std::swap(pat.xmin, pat.xmax);
  if (pat.ymin > pat.ymax) std::swap(pat.ymin, pat.ymax);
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
    s.inside = true;
    K::WindowOutStatusBar(1, s.reference_chosen ? text_of(a.name, "multiply factor to") : text_of(a.name, "pivot reference point to"));
    read_out_xy(x, y);
  }
  if (s.drag != 1 || !s.reference_chosen) return;
  select_window_units();
  scaling_figures(a, s.guide);
  float p = a.x_axis ? x : y;
  float cx = gx, cy = gy;
  const auto set_current = [&](float v) {
    float px = 0, py = 0;
    to_graphics_of_plot(a.x_axis ? v : G::Drawn_Window(1), a.x_axis ? G::Drawn_Window(3) : v, px, py);
    if (a.x_axis) {
      cx = px;
    } else {
      cy = py;
    }
  };
  if (!s.inside) {
    p = a.x_axis ? std::clamp(p, W::Plot_Xmin, W::Plot_Xmax) : std::clamp(p, W::Plot_Ymin, W::Plot_Ymax);
    set_current(p);
  }
  const std::string axis(1, a.name);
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
  const auto& d = G::Drawn_Window;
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
    s.reference_chosen = false;
    refuse_reference(a);
    return;
  }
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
    s.reference_chosen = true;
    return;
  }
  scaling_figures(a, s.guide);
  const float old_value = value_of(a, s.rx, s.ry), new_value = value_of(a, s.cx, s.cy);
  end_scaling(a);
  const float f = new_value / old_value;
  const std::string axis(1, a.name);
  std::string equation = axis + "' = ";
  equation.append(vx::rt::adjustl(vx::rt::sformat("(f12.4)", f)));
  equation = trimmed_right(equation.append(axis).append(" "));
  equation.append(trimmed_both(vx::rt::sformat("(f12.4)", 0.0f)));
  std::string text = "The following profiles will be scaling at " + axis + " according\r";
  text.append("to following equation: ").append(trimmed_right(equation)).append("\r").append(selected_names());
  if (confirmed(text) && std::isfinite(f)) {
    for (int i = 1; i <= P::nperfiles; ++i)
      if (selected(i)) scale_profile(a, i, f);
  }
  WC::Plot_Current_Mode();
}

void scaling_handler(const Axis& a, const char* fault) {
  vanex_plot_pending::Note(a.x_axis ? "MouseMovement_ScalingX" : "MouseMovement_ScalingY");
  if (!in_2d_mode()) vx::rt::stop(fault);
  if (!have_drawing()) return;
  const auto& m = W::Message;
  float gx = 0, gy = 0;
  to_graphics(m.gx, m.gy, gx, gy);
  if (W::Message_Type == K::MouseMove) {
    scaling_move(a, gx, gy, m.gx, m.gy);
  } else if (W::Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    scaling_left_press(a, gx, gy);
  } else if (W::Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    if (a.s.drag == 1 && a.s.reference_chosen) {
      select_window_units();
      scaling_figures(a, a.s.guide);
    }
    end_scaling(a);
    WC::Refresh_Plot_Window();
  } else if (W::Message_Type == K::MouseButUp && m.value1 == K::LeftButton) {
    scaling_left_release(a, gx, gy);
  }
}

}  // namespace
}  // namespace vanex_win_root

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
namespace R = vanex_win_root;
namespace M = vanex_win_root::mouse;

void MouseMovement_DragPlot() {
  vanex_plot_pending::Note("MouseMovement_DragPlot");
  if (!R::in_2d_mode()) vx::rt::stop("Fault /vanex_win_root/MouseMovement_DragPlot/026 operation not permited");
  if (!M::have_drawing()) return;
  const auto& m = W::Message;
  auto& s = R::Drag;
  float x = 0, y = 0;
  M::fraction_to_plot(m.gx, m.gy, x, y);
  if (W::Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    if (R::strictly_in_view(x, y)) {
      K::WMessageEnable(K::MouseButUp, 1);
      s.dragging = true;
      s.x = x;
      s.y = y;
    }
  } else if (W::Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    W::MoveMode = 0;
    s.dragging = false;
    K::WCursorShape(K::CursorArrow);
    K::WMenuSetState(R::Cmd_Drag_Off, K::ItemEnabled, 0);
    K::WMenuSetState(R::Cmd_Drag_On, K::ItemEnabled, 1);
  } else if (W::Message_Type == K::MouseButUp) {
    K::WMessageEnable(K::MouseButUp, 0);
    s.dragging = false;
  } else if (W::Message_Type == K::MouseMove) {
    // A move without the button held ends a drag whose release was lost.
    if (s.dragging && (m.value2 & K::MoveLeft) == 0) {
      K::WMessageEnable(K::MouseButUp, 0);
      s.dragging = false;
    }
    if (s.dragging && R::strictly_in_view(x, y)) {
      const float dx = (s.x - x) / 2.0f, dy = (s.y - y) / 2.0f;
      W::Plot_Xmin += dx;
      W::Plot_Xmax += dx;
      W::Plot_Ymin += dy;
      W::Plot_Ymax += dy;
      Plot_Current_Mode();
    }
    s.x = x;
    s.y = y;
  }
}

void MouseMovement_SelExclReg() {
  vanex_plot_pending::Note("MouseMovement_SelExclReg");
  if (!R::in_2d_mode()) vx::rt::stop("Fault /vanex_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
  if (!M::have_drawing()) return;
  const auto& m = W::Message;
  auto& b = R::Band;
  float gx = 0, gy = 0, x = 0, y = 0;
  M::to_graphics(m.gx, m.gy, gx, gy);
  M::fraction_to_plot(m.gx, m.gy, x, y);
  if (W::Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    K::WMessageEnable(K::MouseButUp, 1);
    M::select_window_units();
    // A second press while a band is up takes the old band away first.
    if (b.state == 1) R::draw_excluded_band();
    b.state = 1;
    b.y = y;
    b.edge1 = b.edge2 = R::excluded_edge(x, gx);
    R::draw_excluded_band();
  } else if (W::Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    const bool shown = b.state == 1;
    R::end_excluded_mode();
    if (shown) Refresh_Plot_Window();
  } else if (W::Message_Type == K::MouseMove) {
    b.y = y;
    if (M::inside_drawn(x, y)) {
      M::read_out_xy(x, y);
    } else {
      K::WindowOutStatusBar(3, " ");
      K::WindowOutStatusBar(4, " ");
    }
    if (b.state == 1) {
      M::select_window_units();
      R::draw_excluded_band();
      b.edge2 = R::excluded_edge(x, gx);
      R::draw_excluded_band();
    }
  } else if (W::Message_Type == K::MouseButUp && m.value1 == K::LeftButton && b.state == 1) {
    M::select_window_units();
    R::draw_excluded_band();
    R::end_excluded_mode();
    float x0 = 0, x1 = 0, ignored = 0;
    M::to_plot(b.edge1, gy, x0, ignored);
    M::to_plot(b.edge2, gy, x1, ignored);
    R::store_excluded_region(x0, x1);
    if (vanex_preferences::Preferences.ignore_excluded_at_sides) {
      Plot_ReMake();
    } else {
      Plot_Current_Mode();
    }
  }
}

void MouseMovement_OffsetAlign() {
  vanex_plot_pending::Note("MouseMovement_OffsetAlign");
  if (!R::in_2d_mode()) vx::rt::stop("Fault /vanex_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  if (!M::have_drawing()) return;
  const auto& m = W::Message;
  auto& s = R::Offset;
  float gx = 0, gy = 0, x = 0, y = 0;
  M::to_graphics(m.gx, m.gy, gx, gy);
  M::fraction_to_plot(m.gx, m.gy, x, y);
  if (W::Message_Type == K::MouseMove) {
    s.inside = M::inside_drawn(x, y);
    if (s.inside) {
      M::read_out_xy(x, y);
    } else {
      K::WindowOutStatusBar(3, " ");
      K::WindowOutStatusBar(4, " ");
    }
    if (s.drag == 1) {
      M::select_window_units();
      R::offset_arrow();
      s.cx = gx;
      s.cy = gy;
      if (!s.inside) {
        M::to_graphics_of_plot(std::clamp(x, W::Plot_Xmin, W::Plot_Xmax), std::clamp(y, W::Plot_Ymin, W::Plot_Ymax), s.cx,
                               s.cy);
      }
      R::offset_arrow();
    }
  } else if (W::Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    if (!s.inside || s.drag == 1) return;
    K::WMessageEnable(K::MouseButUp, 1);
    s.drag = 1;
    s.sx = s.cx = gx;
    s.sy = s.cy = gy;
    M::select_window_units();
    R::offset_arrow();
  } else if (W::Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    const bool shown = s.drag == 1;
    s.drag = 0;
    W::MoveMode = 0;
    K::WMessageEnable(K::MouseButUp, 0);
    K::IGrPlotMode(K::DrawNormal);
    if (shown) Refresh_Plot_Window();
  } else if (W::Message_Type == K::MouseButUp && m.value1 == K::LeftButton && s.drag == 1) {
    M::select_window_units();
    R::offset_arrow();
    s.drag = 0;
    W::MoveMode = 0;
    K::WMessageEnable(K::MouseButUp, 0);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    M::to_plot(s.sx, s.sy, x0, y0);
    M::to_plot(s.cx, s.cy, x1, y1);
    const float dx = x1 - x0, dy = y1 - y0;
    std::string text = "The following profiles will be shift to\rthe relative position: ";
    text.append(M::trimmed_both(vx::rt::sformat("(f8.3)", dx))).append(" , ");
    text.append(M::trimmed_both(vx::rt::sformat("(f8.1)", dy))).append("\r").append(R::selected_names());
    if (R::confirmed(text)) {
      for (int i = 1; i <= P::nperfiles; ++i)
        if (R::selected(i)) R::shift_profile(i, dx, dy);
    }
    Plot_Current_Mode();
  }
}

void MouseMovement_ScalingX() {
  R::scaling_handler({true, 'X', R::Scale_X}, "Fault /vanex_win_root/MouseMovement_ScalingX/030 mode invalid for this subroutine");
}

void MouseMovement_ScalingY() {
  R::scaling_handler({false, 'Y', R::Scale_Y}, "Fault /vanex_win_root/MouseMovement_ScalingY/031 mode invalid for this subroutine");
}

}  // namespace vanex_window_calls
