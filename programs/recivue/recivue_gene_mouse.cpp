// The viewer's mouse: turning, shifting and zooming the 3-D view, node indices and the contour window of the plane.
#include <cmath>
#include <optional>

#include "kit/kit.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "recivue_gene.hpp"
#include "recivue_init.hpp"
#include "core/recivue_param.hpp"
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
bool in_contour_window() { return !Msg.dialog && P::Contour_Handle >= 1 && Msg.win == P::Contour_Handle; }

void start_drag(bool pixels) {
  K::WMessageEnable(K::MouseButUp, 1);
  P::Mouse_Down = true;
  if (in_contour_window()) {
    Drag_X = Msg.gx;
    Drag_Y = Msg.gy;
  } else {
    Drag_X = user_x(Msg.gx);
    Drag_Y = user_y(Msg.gy);
  }
  if (pixels) {
    Drag_Pixel_X = Msg.x;
    Drag_Pixel_Y = Msg.y;
  }
}

void end_drag() {
  K::WMessageEnable(K::MouseButUp, 0);
  P::Mouse_Down = false;
}

// The first node of the plane list within 5 units of the pointer in x and in y, with the shown layer's index.
std::optional<vx::rt::V3<int>> node_at(float gx, float gy) {
  const int n = P::Ref_XY.allocated() ? std::min(P::Ref_Calc.NRef, P::Ref_XY.rows()) : 0;
  for (int i = 1; i <= n; ++i) {
    const float x = P::Ref_XY(i, 1) * P::Scale, y = P::Ref_XY(i, 2) * P::Scale;
    if (std::fabs(gx - x) <= 5.0f && std::fabs(gy - y) <= 5.0f) {
      vx::rt::V3<int> h = P::Ref_Calc.Ref(i).H;
      if (P::View_Mode >= 1 && P::View_Mode <= 3) h(P::View_Mode) = P::Layer(P::View_Mode);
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

using Rotation = vx::rt::V3<float> (*)(const vx::rt::V3<float>&, float);

void rotate_cells(vx::rt::Arr3<float>& cells, Rotation r, float angle) {
  for (int c = 1; c <= std::min(P::NCells, 3); ++c) {
    if (!P::Move_Cell(c)) continue;
    for (int j = 1; j <= 4; ++j) {
      const vx::rt::V3<float> v = r({cells(1, j, c), cells(2, j, c), cells(3, j, c)}, angle);
      for (int i = 1; i <= 3; ++i) cells(i, j, c) = v(i);
    }
  }
}

void rotate(Turned what, Rotation r, float angle) {
  if (what == Turned::Nothing) return;
  if (what == Turned::All || what == Turned::Lattice) {
    const int n = P::Spot_XYZ.allocated() ? std::min(P::NSpots, P::Spot_XYZ.rows()) : 0;
    for (int p = 1; p <= n; ++p) {
      const vx::rt::V3<float> v = r({P::Spot_XYZ(p, 1), P::Spot_XYZ(p, 2), P::Spot_XYZ(p, 3)}, angle);
      for (int i = 1; i <= 3; ++i) P::Spot_XYZ(p, i) = v(i);
    }
    rotate_cells(P::RecCell_Vec, r, angle);
  }
  if (what == Turned::All || what == Turned::Drawn_Cell) rotate_cells(P::RecCell_View, r, angle);
}

void zoom(float f) {
  const int n = P::Spot_XYZ.allocated() ? std::min(P::NSpots, P::Spot_XYZ.rows()) : 0;
  for (int p = 1; p <= n; ++p)
    for (int i = 1; i <= 4; ++i) P::Spot_XYZ(p, i) *= f;
  for (float& v : P::RecCell_View) v *= f;
  P::Zoom_3D *= f;
}

void drag_3d() {
  const int dx = Msg.x - Drag_Pixel_X, dy = Msg.y - Drag_Pixel_Y;
  const int w = K::WInfoWindow(0, 1), h = K::WInfoWindow(0, 2);
  const float ax = w > 0 ? 180.0f / static_cast<float>(w) * static_cast<float>(dx) : 0.0f;
  const float ay = h > 0 ? 180.0f / static_cast<float>(h) * static_cast<float>(dy) : 0.0f;
  const Turned what = objects(Msg.value2);
  const float gx = user_x(Msg.gx), gy = user_y(Msg.gy);
  if (P::Rot_XY_Mode) {
    if (dx != 0 && P::Show_Obs) rotate(what, VG::Rotate_Vector_Y, ax);
    if (dy != 0 && P::Show_Obs) rotate(what, VG::Rotate_Vector_X, ay);
  } else if (P::Rot_Z_Mode) {
    if (dx != 0 && P::Show_Obs) rotate(what, VG::Rotate_Vector_Z, ax);
  } else if (P::Shift_Mode) {
    if (P::Scale != 0.0f) {
      P::Shift_X += (gx - Drag_X) / P::Scale;
      P::Shift_Y += (gy - Drag_Y) / P::Scale;
    }
  } else if (P::Zoom_Mode && P::Show_Obs) {
    zoom(dy > 0 ? 0.9f : dy < 0 ? 1.1f : 1.0f);
  }
  PL::DRAW_PLOT_3D();
  Drag_Pixel_X = Msg.x;
  Drag_Pixel_Y = Msg.y;
  Drag_X = gx;
  Drag_Y = gy;
}

void drag_contour() {
  const float dgx = Msg.gx - Drag_X, dgy = Msg.gy - Drag_Y;
  P::Surf_Azim = std::fmod(P::Surf_Azim + (dgx > 0.0f ? 2.0f : -2.0f), 360.0f);
  P::Surf_Elev = std::clamp(P::Surf_Elev + (dgy > 0.0f ? 2.0f : -2.0f), 0.0f, 45.0f);
  Drag_X = Msg.gx;
  Drag_Y = Msg.gy;
  PL::PLOT_CONTOUR(Hover_Hkl, 1);
}

}  // namespace

void EVENTO_MOUSEBUTDOWN() {
  const int button = Msg.value1;
  if (button != K::LeftButton && button != K::RightButton) return;
  if (P::Mode_3D) {
    start_drag(true);
    return;
  }
  if (!P::Mode_2D) return;
  if (button == K::LeftButton) {
    if (in_contour_window()) {
      start_drag(false);
      return;  // a press in the contour window is no click on the plane's nodes
    }
    Click_Hkl = {0, 0, 0};
    if (const auto h = node_at(user_x(Msg.gx), user_y(Msg.gy))) Click_Hkl = *h;
  } else {
    PL::PLOT_CONTOUR(Click_Hkl);
  }
}

void EVENTO_MOUSEBUTUP() {
  if (P::Mode_3D || in_contour_window() || P::Mouse_Down) end_drag();
}

void EVENTO_MOUSEMOVE() {
  if (P::Mode_3D) {
    if (!P::Mouse_Down) return;
    if (Msg.dialog || Msg.win != 0) return;
    // A drag whose release was lost (let go outside the window, or under a modal box) ends at the first move with
    // no button held.
    if ((Msg.value2 & (K::MoveLeft + K::MoveMiddle + K::MoveRight)) == 0) {
      end_drag();
      return;
    }
    drag_3d();
    return;
  }
  if (!P::Mode_2D) return;
  if (in_contour_window()) {
    if (!P::Mouse_Down) return;
    if ((Msg.value2 & (K::MoveLeft + K::MoveMiddle + K::MoveRight)) == 0) {
      end_drag();
      return;
    }
    drag_contour();
    return;
  }
  if (Msg.dialog || Msg.win != 0) return;
  if (const auto h = node_at(user_x(Msg.gx), user_y(Msg.gy))) {
    Hover_Hkl = *h;
    RCVU_INIT::WRITE_HKL_STATUSBAR(Hover_Hkl);
  }
}

}  // namespace RCVU_GEN
