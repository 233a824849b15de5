// The main window's mouse over the contour map (read-out, zoom by x and profile range) and over the 3-D views (turning them).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_win_root_mouse.hpp"
#include "window/vanex_win_root_mouse_support.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
using namespace mouse;

namespace {

// The left-button zoom band. While drag is 1, sx, sy is the corner where the button went down and
// cx, cy the opposite corner as last drawn; the band can only be taken off the screen by drawing
// it again with exactly these values, so cx and cy change only after the old band is erased.
struct Contour_State {
  bool inside = false;
  int drag = 0;
  float sx = 0.0f, sy = 0.0f, cx = 0.0f, cy = 0.0f;  // graphics units
};
Contour_State Contour{};

// The pointer of the previous message of a turn, not of the button press: each move is compared
// with the move before it.
struct View3D_State {
  bool dragging = false;
  float gx = 0.0f, gy = 0.0f;
};
View3D_State View3D{};

// The plot units of the contour map drawn last: the spans of its grid, as the drawing set them.
bool contour_units(double& x1, double& y1, double& x2, double& y2) {
  // Values that are not finite are passed over. If none is left, lo stays at plus infinity and hi
  // at minus infinity, which the comparison at the end refuses.
  const auto span = [](const vx::rt::Vec<float>& v, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (int i = 1; i <= v.size(); ++i) {
      const double d = static_cast<double>(v(i));
      if (!std::isfinite(d)) continue;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  };
  if (G::State().Grid_X.size() < 2 || G::State().Grid_Y.size() < 2) return false;
  span(G::State().Grid_X, x1, x2);
  span(G::State().Grid_Y, y1, y2);
  // A grid of a single repeated value has no width to divide by and is refused too; the four
  // outputs have been written all the same.
  return x1 < x2 && y1 < y2;
}

// Two linear steps: graphics units to a fraction of the window, then the fraction's place in the
// plot frame to the grid's span. With window units 0 to 1, a frame from 0.1 to 0.9 and a grid from
// 10 to 110, gx 0.5 gives 10 + 0.4 / 0.8 * 100 = 60. A point outside the frame is extrapolated,
// not clamped.
void contour_to_plot(float gx, float gy, float& x, float& y) {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  contour_units(x1, y1, x2, y2);
  const auto v = [](float a) { return static_cast<double>(a); };
  const auto& u = G::State().Window_Units;
  const auto& f = G::State().Plot_Frame;
  const double fx = (v(gx) - v(u(1))) / (v(u(3)) - v(u(1))), fy = (v(gy) - v(u(2))) / (v(u(4)) - v(u(2)));
  x = static_cast<float>(x1 + (fx - v(f(1))) / (v(f(3)) - v(f(1))) * (x2 - x1));
  y = static_cast<float>(y1 + (fy - v(f(2))) / (v(f(4)) - v(f(2))) * (y2 - y1));
}

// Drawn by exclusive or, so a second call with the same corner removes the band and brings back
// the map below it. Drawing mode and line width go back to normal for whatever is drawn next.
void contour_band(float gx, float gy) {
  K::IGrColour("Yellow");
  K::IGrLineWidth(2);
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(Contour.sx, Contour.sy, gx, gy);
  K::IGrPlotMode(K::DrawNormal);
  K::IGrLineWidth(1);
}

// Clamped first: a pointer far outside a map of a tiny y span must not overflow the integer.
int nearest_profile(float y) { return static_cast<int>(std::floor(std::clamp(y, -1.0e6f, 1.0e6f) + 0.5f)); }

// The drawn view and profile range back, as for a click.
void drawn_view_back() {
  W::Set_Plot_X_Range(G::State().Drawn_Window(1), G::State().Drawn_Window(2));
  G::Take_Drawn_Pattern_Range();
}

// Makes the grid for the ranges set by the caller, then draws. After a failure the message is
// shown and the drawn ranges are put back first, so the plot call gets those instead of the
// refused ones.
void rebuild_contour() {
  bool failed = false;
  vx::rt::Text<100> message;
  G::Make_Grid_Data(P::Loaded(), W::State().Plot_Xmin, W::State().Plot_Xmax, G::State().Pattern_First,
                    G::State().Pattern_Last, failed, message);
  if (failed) {
    ORVL_GUI_Messages::Show_Error_Message("ERROR: " + message.trimmed());
    drawn_view_back();
  }
  G::plot_graph2dcontour(W::State().Plot_Xmin, W::State().Plot_Xmax, G::State().Pattern_First, G::State().Pattern_Last);
}

// Ends the drag: erases the band, turns its two corners into an x range and a profile range, and
// draws the map for them. It is reached from a real release and from a move that shows the button
// is up.
void contour_release(float gx, float gy) {
  auto& s = Contour;
  s.drag = 0;
  K::WMessageEnable(K::MouseButUp, 0);
  select_window_units();
  // Erased with the old cx, cy, before the release point replaces them; the other way round a
  // stray rectangle would be drawn.
  contour_band(s.cx, s.cy);
  s.cx = gx;
  s.cy = gy;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  contour_to_plot(s.sx, s.sy, x0, y0);
  contour_to_plot(s.cx, s.cy, x1, y1);
  const int n = P::Store().nperfiles;
  // The smaller value goes first, so a drag to the left or downwards selects the same range as one
  // the other way.
  W::Set_Plot_X_Range(std::min(x0, x1), std::max(x0, x1));
  const float ylow = std::min(y0, y1), yhigh = std::max(y0, y1);
  // A short drag shows the drawn range again: the range of the band is taken only for a wide one.
  int first = 0, last = 0;
  // With this label the y axis counts profiles, and the band's edges are rounded: 2.4 to 5.6 gives
  // profiles 2 to 6. With another label y is compared with the profiles' tsample values instead.
  if (G::State().Grid_Y_Label.sub(1, 4) == "Patt") {
    first = nearest_profile(ylow);
    last = nearest_profile(yhigh);
  } else {
    // One element at least, so that the vector is not empty when there are no profiles.
    vx::rt::Vec<float> t(std::max(n, 1));
    for (int i = 1; i <= n; ++i) t(i) = P::Pattern(i).tsample;
    first = n >= 1 ? orvl_math_general::locate_r(t, n, ylow) : 1;
    if (first < 2) first = 1;
    last = n >= 1 ? orvl_math_general::locate_r(t, n, yhigh) : n;
    if (last < 1) last = n;
  }
  // Only the width in x decides: a tall but narrow band counts as a click. The ranges worked out
  // above are then dropped, and the x range already set is overwritten by the drawn one.
  if (std::fabs(x0 - x1) <= 0.02f) {
    drawn_view_back();
    G::plot_graph2dcontour(W::State().Plot_Xmin, W::State().Plot_Xmax, G::State().Pattern_First,
                           G::State().Pattern_Last);
    return;
  }
  G::Set_Pattern_Range(std::max(first, 1), std::min(last, n));
  // Cuts the band to the x range on show: with 10 to 80 drawn, a band from 5 to 40 gives 10 to 40.
  // Zooming can therefore only narrow the view; the right button widens it again.
  W::Set_Plot_X_Range(std::max(W::State().Plot_Xmin, G::State().Drawn_Window(1)),
                      std::min(W::State().Plot_Xmax, G::State().Drawn_Window(2)));
  rebuild_contour();
}

// The grid is tried for the full range first, and the new x and profile ranges are stored only if
// that works; a failure leaves the stored ranges alone.
void contour_full_view() {
  const int n = P::Store().nperfiles;
  G::Reset_X_Limits(P::Loaded());
  bool failed = false;
  vx::rt::Text<100> message;
  G::Make_Grid_Data(P::Loaded(), G::State().Xmin_Data, G::State().Xmax_Data, 1, n, failed, message);
  if (!failed) {
    W::Set_Plot_X_Range(G::State().Xmin_Data, G::State().Xmax_Data);
    G::Set_Pattern_Range(1, n);
  } else {
    ORVL_GUI_Messages::Show_Error_Message("ERROR: " + message.trimmed());
  }
  G::plot_graph2dcontour(W::State().Plot_Xmin, W::State().Plot_Xmax, 1, n);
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

// Handles each mouse message over the contour map: a move updates the read-out and the band, a
// left press starts the band, its release zooms, and a right press shows the full view. Any other
// plot mode here is a fault that goes to stop.
void MouseMovement_graph2dcontour() {
  vanex_plot_pending::Note("MouseMovement_graph2dcontour");
  if (W::State().Plot_Mode.trimmed() != "graph2dcontour")
    vx::rt::stop("Fault : /vanex_graphics/MouseMovement_graph2dcontour/013");
  double ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
  // Before the first map there is no range to convert the pointer through.
  if (!R::contour_units(ux1, uy1, ux2, uy2)) return;
  const auto& m = vanex_loop_message::State().Message;
  auto& s = R::Contour;
  float gx = 0, gy = 0, x = 0, y = 0;
  M::to_graphics(m.gx, m.gy, gx, gy);
  R::contour_to_plot(gx, gy, x, y);
  if (vanex_loop_message::State().Message_Type == K::MouseMove) {
    s.inside = G::State().Drawn_Window(1) <= x && x <= G::State().Drawn_Window(2) && 1.0f <= y &&
               y <= static_cast<float>(P::Store().nperfiles);
    if (s.inside) {
      K::WindowOutStatusBar(3, " X= " + M::trimmed_right(vx::rt::sformat("(f12.4)", x)));
      K::WindowOutStatusBar(4, " Pattern: " + M::trimmed_right(vx::rt::sformat("(i3)", R::nearest_profile(y))));
    } else {
      K::WindowOutStatusBar(3, " ");
      K::WindowOutStatusBar(4, " ");
    }
    // A move without the left button means the release never arrived, so the zoom is finished here
    // at the present point.
    if (s.drag == 1 && (m.value2 & K::MoveLeft) == 0) {
      R::contour_release(gx, gy);
    } else if (s.drag == 1) {
      M::select_window_units();
      // Old band off, new band on, and only then the new corner kept for the next erasing.
      R::contour_band(s.cx, s.cy);
      R::contour_band(gx, gy);
      s.cx = gx;
      s.cy = gy;
    }
  } else if (vanex_loop_message::State().Message_Type == K::MouseButDown && m.value1 == K::LeftButton) {
    K::WMessageEnable(K::MouseButUp, 1);
    M::select_window_units();
    // A press while a drag is still on means its release was lost; the old band must go before its
    // corners are overwritten.
    if (s.drag == 1) R::contour_band(s.cx, s.cy);
    s.drag = 1;
    s.sx = s.cx = gx;
    s.sy = s.cy = gy;
    // A band of no size, drawn so that the first move or the release has its counterpart to erase.
    R::contour_band(gx, gy);
  } else if (vanex_loop_message::State().Message_Type == K::MouseButDown && m.value1 == K::RightButton) {
    R::contour_full_view();
  } else if (vanex_loop_message::State().Message_Type == K::MouseButUp && m.value1 == K::LeftButton && s.drag == 1) {
    R::contour_release(gx, gy);
  }
}

// Turns the view while a button is held; any button will do. Release messages are switched on only
// for the length of the drag.
void MouseMovement_graph3d() {
  vanex_plot_pending::Note("MouseMovement_graph3d");
  const auto& m = vanex_loop_message::State().Message;
  auto& s = R::View3D;
  float gx = 0, gy = 0;
  M::to_graphics(m.gx, m.gy, gx, gy);
  if (vanex_loop_message::State().Message_Type == K::MouseButDown) {
    K::WMessageEnable(K::MouseButUp, 1);
    s.dragging = true;
    s.gx = gx;
    s.gy = gy;
  } else if (vanex_loop_message::State().Message_Type == K::MouseButUp) {
    K::WMessageEnable(K::MouseButUp, 0);
    s.dragging = false;
  } else if (vanex_loop_message::State().Message_Type == K::MouseMove && s.dragging) {
    if ((m.value2 & (K::MoveLeft | K::MoveMiddle | K::MoveRight)) == 0) {
      // The release was lost: no button is held any more.
      K::WMessageEnable(K::MouseButUp, 0);
      s.dragging = false;
      return;
    }
    // Only the directions are passed on, not the distance: from 0.40, 0.50 to 0.45, 0.50 gives
    // true and false, and so would a longer move to the right. A coordinate that has not changed
    // counts as not greater.
    G::Turn_View(gx > s.gx, gy > s.gy);
    K::WindowOutStatusBar(3, " Rotation : " + M::trimmed_right(vx::rt::sformat("(f8.2)", G::State().View_Rotation)));
    K::WindowOutStatusBar(4, " Elevation : " + M::trimmed_right(vx::rt::sformat("(f8.2)", G::State().View_Elevation)));
    s.gx = gx;
    s.gy = gy;
    // The surface is redrawn from the angles alone, the stacked profiles from the store and the
    // data limits. In another plot mode the angles change but nothing is drawn here.
    if (W::State().Plot_Mode.trimmed() == "graph3d") {
      G::Draw_Graph3D(P::Loaded(), P::Store().nperfiles, G::State().Xmin_Data, G::State().Xmax_Data,
                      G::State().Ymin_Data, G::State().Ymax_Data, G::State().View_Rotation, G::State().View_Elevation);
    } else if (W::State().Plot_Mode.trimmed() == "graph3dsurf") {
      G::Draw_Surface3D(G::State().View_Rotation, G::State().View_Elevation);
    }
  }
}

}  // namespace vanex_window_calls
