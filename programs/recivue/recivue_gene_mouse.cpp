// The viewer's mouse: turning, shifting and zooming the 3-D view, node indices and the contour window of the plane.
#include <cmath>
#include <optional>

#include "kit/kit.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "recivue_gene.hpp"
#include "recivue_gene_internal.hpp"
#include "recivue_init.hpp"
#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "recivue_plot.hpp"

namespace RCVU_GEN {

namespace P = RCVU_PARAM;
namespace K = vx::kit;
namespace PL = RCVU_PLOT;
namespace VG = ORVL_Vector_Geometry;

namespace {

// The pointer in the main window's user units (the kit gives fractions of the drawing area), one unit a pixel as
// the scale sets them.
float user_x(float gx) {
  const double x1 = K::IGrInfoUnits(1), x2 = K::IGrInfoUnits(3);
  return static_cast<float>(x1 + static_cast<double>(gx) * (x2 - x1));
}
float user_y(float gy) {
  const double y1 = K::IGrInfoUnits(2), y2 = K::IGrInfoUnits(4);
  return static_cast<float>(y1 + static_cast<double>(gy) * (y2 - y1));
}
// The contour window's drag counts only directions: its own fractions serve.
bool in_contour_window() { return !Loop().Msg.dialog && P::V().Contour_Handle >= 1 && Loop().Msg.win == P::V().Contour_Handle; }

void start_drag(bool pixels) {
  K::WMessageEnable(K::MouseButUp, 1);
  P::V().Mouse_Down = true;
  if (in_contour_window()) {
    Loop().Drag_X = Loop().Msg.gx;
    Loop().Drag_Y = Loop().Msg.gy;
  } else {
    Loop().Drag_X = user_x(Loop().Msg.gx);
    Loop().Drag_Y = user_y(Loop().Msg.gy);
  }
  if (pixels) {
    Loop().Drag_Pixel_X = Loop().Msg.x;
    Loop().Drag_Pixel_Y = Loop().Msg.y;
  }
}

void end_drag() {
  K::WMessageEnable(K::MouseButUp, 0);
  P::V().Mouse_Down = false;
}

// The first node of the plane list within 5 units of the pointer in x and in y, with the shown layer's index.
std::optional<vx::rt::V3<int>> node_at(float gx, float gy) {
  const int n = P::Ref_XY.allocated() ? std::min(P::Ref_Calc.NRef, P::Ref_XY.rows()) : 0;
  for (int i = 1; i <= n; ++i) {
    const float x = P::Ref_XY(i, 1) * P::V().Scale, y = P::Ref_XY(i, 2) * P::V().Scale;
    if (std::fabs(gx - x) <= 5.0f && std::fabs(gy - y) <= 5.0f) {
      vx::rt::V3<int> h = P::Ref_Calc.Ref(i).H;
      if (P::V().View_Mode >= 1 && P::V().View_Mode <= 3) h(P::V().View_Mode) = P::Layer(P::V().View_Mode);
      return h;
    }
  }
  return std::nullopt;
}

enum class Turned { Nothing, All, Drawn_Cell, Lattice };

Turned objects(int keys) {
  if (keys == K::MoveLeft) return Turned::All;
  if (keys == K::MoveLeft + K::MoveCtrl) return Turned::Drawn_Cell;
  if (keys == K::MoveLeft + K::MoveShift) return Turned::Lattice;
  return Turned::Nothing;
}

using Rotation = RCVU_PROC::Rotation;

void rotate(Turned what, Rotation r, float angle) {
  if (what == Turned::Nothing) return;
  RCVU_PROC::Turn_Scene(r, angle, what == Turned::All || what == Turned::Lattice,
                        what == Turned::All || what == Turned::Drawn_Cell, P::V().Move_Cell);
}

void zoom(float f) {
  RCVU_PROC::Scale_Scene(f);
  P::V().Zoom_3D *= f;
}

void drag_3d() {
  const int dx = Loop().Msg.x - Loop().Drag_Pixel_X, dy = Loop().Msg.y - Loop().Drag_Pixel_Y;
  const int w = K::WInfoWindow(0, 1), h = K::WInfoWindow(0, 2);
  const float ax = w > 0 ? 180.0f / static_cast<float>(w) * static_cast<float>(dx) : 0.0f;
  const float ay = h > 0 ? 180.0f / static_cast<float>(h) * static_cast<float>(dy) : 0.0f;
  const Turned what = objects(Loop().Msg.value2);
  const float gx = user_x(Loop().Msg.gx), gy = user_y(Loop().Msg.gy);
  if (P::V().Rot_XY_Mode) {
    if (dx != 0 && P::V().Show_Obs) rotate(what, VG::Rotate_Vector_Y, ax);
    if (dy != 0 && P::V().Show_Obs) rotate(what, VG::Rotate_Vector_X, ay);
  } else if (P::V().Rot_Z_Mode) {
    if (dx != 0 && P::V().Show_Obs) rotate(what, VG::Rotate_Vector_Z, ax);
  } else if (P::V().Shift_Mode) {
    if (P::V().Scale != 0.0f) {
      P::V().Shift_X += (gx - Loop().Drag_X) / P::V().Scale;
      P::V().Shift_Y += (gy - Loop().Drag_Y) / P::V().Scale;
    }
  } else if (P::V().Zoom_Mode && P::V().Show_Obs) {
    zoom(dy > 0 ? 0.9f : dy < 0 ? 1.1f : 1.0f);
  }
  PL::DRAW_PLOT_3D();
  Loop().Drag_Pixel_X = Loop().Msg.x;
  Loop().Drag_Pixel_Y = Loop().Msg.y;
  Loop().Drag_X = gx;
  Loop().Drag_Y = gy;
}

void drag_contour() {
  const float dgx = Loop().Msg.gx - Loop().Drag_X, dgy = Loop().Msg.gy - Loop().Drag_Y;
  P::V().Surf_Azim = std::fmod(P::V().Surf_Azim + (dgx > 0.0f ? 2.0f : -2.0f), 360.0f);
  P::V().Surf_Elev = std::clamp(P::V().Surf_Elev + (dgy > 0.0f ? 2.0f : -2.0f), 0.0f, 45.0f);
  Loop().Drag_X = Loop().Msg.gx;
  Loop().Drag_Y = Loop().Msg.gy;
  PL::PLOT_CONTOUR(Loop().Hover_Hkl, 1);
}

}  // namespace

void EVENTO_MOUSEBUTDOWN() {
  const int button = Loop().Msg.value1;
  if (button != K::LeftButton && button != K::RightButton) return;
  if (P::V().Mode_3D) {
    start_drag(true);
    return;
  }
  if (!P::V().Mode_2D) return;
  if (button == K::LeftButton) {
    if (in_contour_window()) {
      start_drag(false);
      return;  // a press in the contour window is no click on the plane's nodes
    }
    Loop().Click_Hkl = {0, 0, 0};
    if (const auto h = node_at(user_x(Loop().Msg.gx), user_y(Loop().Msg.gy))) Loop().Click_Hkl = *h;
  } else {
    PL::PLOT_CONTOUR(Loop().Click_Hkl);
  }
}

void EVENTO_MOUSEBUTUP() {
  if (P::V().Mode_3D || in_contour_window() || P::V().Mouse_Down) end_drag();
}

void EVENTO_MOUSEMOVE() {
  if (P::V().Mode_3D) {
    if (!P::V().Mouse_Down) return;
    if (Loop().Msg.dialog || Loop().Msg.win != 0) return;
    // A drag whose release was lost (let go outside the window, or under a modal box) ends at the first move with
    // no button held.
    if ((Loop().Msg.value2 & (K::MoveLeft + K::MoveMiddle + K::MoveRight)) == 0) {
      end_drag();
      return;
    }
    drag_3d();
    return;
  }
  if (!P::V().Mode_2D) return;
  if (in_contour_window()) {
    if (!P::V().Mouse_Down) return;
    if ((Loop().Msg.value2 & (K::MoveLeft + K::MoveMiddle + K::MoveRight)) == 0) {
      end_drag();
      return;
    }
    drag_contour();
    return;
  }
  if (Loop().Msg.dialog || Loop().Msg.win != 0) return;
  if (const auto h = node_at(user_x(Loop().Msg.gx), user_y(Loop().Msg.gy))) {
    Loop().Hover_Hkl = *h;
    RCVU_INIT::WRITE_HKL_STATUSBAR(Loop().Hover_Hkl);
  }
}

}  // namespace RCVU_GEN
