// The 2-D detector viewer's 3-D zone view: the zone of the frame image as a lit surface, turned by the mouse and
// brought nearer or farther by the wheel, in its own message loop until a close request.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;

namespace {

constexpr int Zone_Material_Colour = 16711680;  // blue as r + 256 g + 65536 b

struct Zone_View {
  double eye = 0.0;                 // distance of the eye from the origin
  std::vector<double> saved, turn;  // the drawing matrix found at the start, and the zone's rotation
  double cx = 0.0, cy = 0.0;        // the point looked at
  double degrees_per_pixel = 180.0;
  bool dragging = false;
  int px = 0, py = 0;
};

std::vector<double> unit_matrix() {
  std::vector<double> m(16, 0.0);
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

void draw(const Zone_View& v) {
  const Mode2D_State& s = State();
  K::WindowSelect(s.Zone_Window);
  K::WglSelect(K::TargetWindow, s.Zone_Window);
  // The eye looks along the third axis of the rotation; its second axis stays upwards, so that no turn leaves the
  // eye looking along its own up direction.
  const double* r = v.turn.data();
  const double ex = v.eye * r[8], ey = v.eye * r[9], ez = v.eye * r[10];
  K::W3dLight(ex, ey, ez);
  K::W3dEye(ex, ey, ez, v.cx, v.cy, 0.0, r[4], r[5], r[6]);
  K::W3dRender(K::W3dLitFlat);
  K::WglSwapBuffers();
  K::WInfoError();
}

void back_to_pane() {
  const Mode2D_State& s = State();
  if (s.Window_2D < 0) return;
  K::WindowSelect(s.Window_2D);
  K::IGrSelect(K::TargetWindow, s.Window_2D);
}

void close_zone_window() {
  Mode2D_State& s = Mode2D_Access::Values();
  // A drag cut short by the close leaves no release reporting switched on for the viewer.
  K::WMessageEnable(K::MouseButUp, 0);
  K::WglSelect(0);
  if (s.Zone_Window > 0) K::WindowCloseChild(s.Zone_Window);
  s.Zone_Window = -1;
  back_to_pane();
  K::WInfoError();
}

void next_message(int& itype, K::Win_Message& m) { K::WMessageOrIdle(itype, m, Zone_View_Idle()); }

// The surface of the zone into the model; false (the message shown) for a zone too small to draw.
bool build_surface() {
  const Mode2D_State& s = State();
  const auto& l = s.Plot_Limits;
  const int x1 = std::max(static_cast<int>(std::lround(l(1))), 1);
  const int x2 = std::min(static_cast<int>(std::lround(l(2))), s.Npix_X);
  const int y1 = std::max(static_cast<int>(std::lround(l(3))), 1);
  const int y2 = std::min(static_cast<int>(std::lround(l(4))), s.Npix_Y);
  // The image is read only within its own extents, whatever the pixel counts say.
  const bool image = s.Frame_Image.allocated() && x2 <= s.Frame_Image.extent(1) && y2 <= s.Frame_Image.extent(2);
  const int columns = x2 - x1 + 1, rows = y2 - y1 + 1;
  const int count = image && columns > 0 && rows > 0 ? columns * rows : 0;
  const int cells = count > 0 ? (columns - 1) * (rows - 1) : 0;
  K::W3dNew(count, cells, 0);
  if (count > 0) {
    std::vector<double> vx, vy, vz;
    vx.reserve(count);
    vy.reserve(count);
    vz.reserve(count);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        vx.push_back(x);
        vy.push_back(y);
        const float z = s.Frame_Image(x, y);
        vz.push_back(std::isfinite(z) ? static_cast<double>(z) : 0.0);
      }
    K::W3dVertices(vx, vy, vz, count);
  }
  if (count == 0 || x2 - x1 < 3 || y2 - y1 < 3) {
    K::WInfoError();
    ORVL_GUI_Messages::Show_Info_Message("You need to increase the zone to PLOT");
    return false;
  }
  K::W3dMaterial(1, Zone_Material_Colour);
  K::W3dMaterialN(1);
  const int n = columns;
  std::vector<int> facet(4);
  for (int r = 1; r <= y2 - y1; ++r)
    for (int c = 1; c <= x2 - x1; ++c) {
      const int a = (r - 1) * n + c;
      facet = {a, a + 1, a + n + 1, a + n};
      K::W3dFacet(facet, 4, 1);
    }
  K::WInfoError();
  return true;
}

}  // namespace

void Zone_View_3D() {
  const Mode2D_State& s = State();
  if (s.Zone_Window <= 0) return;
  K::WindowSelect(s.Zone_Window);
  K::IGrSelect(K::TargetWindow, s.Zone_Window);
  K::IGrBackground(16777215);
  K::WglSelect(K::TargetWindow, s.Zone_Window);
  Zone_View v;
  const int width = K::WInfoGrTarget(1);
  v.degrees_per_pixel = 180.0 / (width > 0 ? width : 1);
  K::WInfoError();
  if (!build_surface()) {
    K::WglSelect(0);
    back_to_pane();
    K::WInfoError();
    return;
  }
  float top = -FLT_MAX;
  for (int y = 1; y <= s.Frame_Image.extent(2); ++y)
    for (int x = 1; x <= s.Frame_Image.extent(1); ++x)
      if (std::isfinite(s.Frame_Image(x, y))) top = std::max(top, s.Frame_Image(x, y));
  v.eye = 3.0 * static_cast<double>(top);
  K::W3dGetMatrix(v.saved);
  K::W3dSetMatrix(unit_matrix());
  K::W3dGetMatrix(v.turn);
  K::W3dSetMatrix(v.saved);
  v.cx = 0.5 * (static_cast<double>(s.Plot_Limits(1)) + static_cast<double>(s.Plot_Limits(2)));
  v.cy = 0.5 * (static_cast<double>(s.Plot_Limits(3)) + static_cast<double>(s.Plot_Limits(4)));
  draw(v);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    next_message(itype, m);
    if (itype == K::CloseRequest) {
      // A close request of another window ends the view too, and is handed on so that its window still closes.
      if (m.dialog || m.win != s.Zone_Window) Pass_Zone_Close(m);
      close_zone_window();
      return;
    }
    if (m.dialog || m.win != s.Zone_Window) continue;
    switch (itype) {
      case K::MouseButDown:
        if (m.value1 == K::LeftButton) {
          K::WMessageEnable(K::MouseButUp, 1);
          v.px = m.x;
          v.py = m.y;
          v.dragging = true;
        } else if (m.value1 == K::WheelNearer) {
          v.eye = std::max(v.eye - 5.0, 10.0);
          draw(v);
        } else if (m.value1 == K::WheelFarther) {
          v.eye = std::min(v.eye + 5.0, 500.0);
          draw(v);
        } else if (m.value1 == K::RightButton) {
          // The right click that closes the zone window once its view has ended closes it while it runs as well.
          close_zone_window();
          return;
        }
        break;
      case K::MouseButUp:
        K::WMessageEnable(K::MouseButUp, 0);
        v.dragging = false;
        break;
      case K::MouseMove:
        if (!v.dragging) break;
        // A release lost before its press was served would leave the view turning with every move.
        if ((m.value2 & K::MoveLeft) == 0) {
          K::WMessageEnable(K::MouseButUp, 0);
          v.dragging = false;
          break;
        }
        K::W3dSetMatrix(v.turn);
        K::W3dRotate(2, (v.px - m.x) * v.degrees_per_pixel);
        K::W3dRotate(1, (m.y - v.py) * v.degrees_per_pixel);
        K::W3dGetMatrix(v.turn);
        K::W3dSetMatrix(v.saved);
        v.px = m.x;
        v.py = m.y;
        draw(v);
        break;
      case K::Expose:
      case K::Resize: draw(v); break;
      default: break;
    }
  }
}

}  // namespace vanex_mode2d
