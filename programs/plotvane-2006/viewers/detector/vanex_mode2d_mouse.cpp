// The 2-D detector viewer's mouse: the rubber band, the zoom, the cross-section line, the right click and the
// read-out of position, intensity and hkl in the status bar.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;

namespace {

// The state of one drag, shared by the press, the moves and the release; it is active from an
// accepted press until the release or a reset.
struct Rubber_Band {
  bool active = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the press point and the last point, fractions of the pane
};
Rubber_Band band{};

// The pane's drawing target in fractions of it, where the band is drawn.
void fraction_units() {
  // The kit's units become the same fractions in which the band's points are kept, so they can be
  // drawn without conversion. The target must be chosen first, since area and units are set for
  // it.
  K::IGrSelect(K::TargetWindow, State().Window_2D);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
}

// Under exclusive-or drawing a second call with the same point removes the band again; the
// handlers below rely on this pairing.
void draw_band(float x, float y) {
  if (State().Select_Shape == 1)
    K::IGrJoin(band.x0, band.y0, x, y);
  else
    K::IGrRectangle(band.x0, band.y0, x, y);
}

// The axes of the map: pixel numbers, or the grid's lists of the view.
const vx::rt::Vec<float>* x_axis() {
  // A null pointer stands for plain pixel numbers. The view along H has K across; the other two
  // have H.
  const Mode2D_State& s = State();
  if (!s.Reciprocal_Mode) return nullptr;
  return s.View_H ? &s.Grid_K : &s.Grid_H;
}
// The view along L has K upwards; the other two have L.
const vx::rt::Vec<float>* y_axis() {
  const Mode2D_State& s = State();
  if (!s.Reciprocal_Mode) return nullptr;
  return s.View_L ? &s.Grid_K : &s.Grid_L;
}
// Without a list the axis runs from 1 to pixels_last; an empty list gives 0 for both ends.
float first_of(const vx::rt::Vec<float>* a, float pixels_last, bool last) {
  if (a == nullptr) return last ? pixels_last : 1.0f;
  const int n = a->size();
  if (n < 1) return 0.0f;
  return last ? (*a)(n) : (*a)(1);
}

void out(int part, const std::string& text) { K::WindowOutStatusBar(part, text); }
std::string right_trimmed(const std::string& s) { return vx::rt::trim(s); }

// Writes the status bar for a point in plot units. The omega scan shows run, frame and height,
// while the map shows position, intensity and hkl.
void read_out(float px, float py) {
  const Mode2D_State& s = State();
  K::WindowSelect(s.Window_2D);
  if (!Mouse_Inside(px, py)) {
    for (int part = 1; part <= 4; ++part) out(part, " ");
    K::WInfoError();
    return;
  }
  if (s.Plot_Mode == 1) {
    out(1, right_trimmed(" Numor= " + vx::rt::sformat("(i8)", s.Current_Numor)));
    // The curve's x is continuous, so the nearest frame is named: 12.4 reads as frame 12.
    out(2, right_trimmed(" Frame= " + vx::rt::sformat("(i4)", static_cast<int>(std::lround(px)))));
    out(3, right_trimmed(" Int= " + vx::rt::sformat("(f10.2)", py)));
    K::WInfoError();
    return;
  }
  out(3, right_trimmed(" X= " + vx::rt::sformat("(f10.4)", px)));
  out(4, right_trimmed(" Y= " + vx::rt::sformat("(f10.4)", py)));
  int i = 0, j = 0;
  Map_Cell(px, py, i, j);
  // Map_Cell leaves both indices at 0 when it finds no cell, and then the image must not be read.
  if (i >= 1 && j >= 1) out(2, right_trimmed(" Int= " + vx::rt::sformat("(f10.2)", s.Frame_Image(i, j))));
  vx::rt::V3<float> hkl{};
  if (s.Instrument_Known && Pixel_HKL(px, py, hkl)) {
    Last_HKL() = hkl;
    out(1, right_trimmed(" Last (h,k,l)-real :" + vx::rt::sformat("(3f10.3)", hkl(1), hkl(2), hkl(3))));
  }
  K::WInfoError();
}

// A handle above 0 means that the window is open, so another line drawn on the map reuses it.
void open_section_window() {
  Mode2D_State& s = Mode2D_Access::Values();
  if (s.Section_Window > 0) return;
  int handle = 0;
  K::WindowOpenChild(handle, "Cross Section", 220, 280);
  s.Section_Window = handle;
}

// Ends a drag: the band is taken off the pane, and its two corners then become a section line, a
// zoom or a zone, according to the tool.
void release(float gx, float gy) {
  Mode2D_State& s = Mode2D_Access::Values();
  fraction_units();
  // This removes the band by drawing it again at its last point, so it has to come before the
  // return to normal drawing.
  draw_band(band.x1, band.y1);
  K::IGrPlotMode(K::DrawNormal);
  band.active = false;
  K::WMessageEnable(K::MouseButUp, 0);
  float ax = 0, ay = 0, px = 0, py = 0;
  Plot_Position(gx, gy, px, py);
  // A release beyond the map counts at the map's edge, so that a rectangle pulled past it still zooms.
  const auto& l = s.Shown_Limits;
  // std::clamp needs limits in order, which Mouse_Inside required when the press was accepted. The
  // press point lies inside already and is not clamped.
  px = std::clamp(px, l(1), l(2));
  py = std::clamp(py, l(3), l(4));
  Plot_Position(band.x0, band.y0, ax, ay);
  if (s.Plot_Mode == 1) {
    K::IGrSelect(K::TargetWindow, s.Window_2D);
    Draw_Scan_Curve();
    return;
  }
  if (s.Plot_Mode != 0) return;
  if (s.Select_Tool == 1) {
    vx::rt::Mat<float> points;
    // The count of 50 must match Section_Points and the loops of Extract_Scan_Curve and
    // Draw_Scan_Curve.
    orvl_math_general::points_in_line2d({ax, ay}, {px, py}, 50, points);
    for (int k = 1; k <= 50; ++k) {
      s.Section_Points(1, k) = points(1, k);
      s.Section_Points(2, k) = points(2, k);
    }
    // The window has to exist before the redraw, which passes over the section while there is no
    // handle.
    open_section_window();
    Redraw_2D_Views();
    return;
  }
  Zoom_Limits(ax, ay, px, py);
  // A click keeps the view for both tools: only a rectangle drawn zooms or opens the zone.
  if (std::abs(px - ax) <= 0.02f) return;
  if (s.Select_Tool == 0) {
    // Only the window onto the image changes, so Frame_Image is drawn again without being rebuilt.
    Draw_Detector_Map(s.Plot_Limits(1), s.Plot_Limits(2), s.Plot_Limits(3), s.Plot_Limits(4));
  } else if (s.Select_Tool == 2) {
    if (s.Zone_Window <= 0) {
      int handle = 0;
      K::WindowOpenChild(handle, "3D Zone", 220, 280);
      s.Zone_Window = handle;
    }
    Redraw_2D_Views();
  }
}

}  // namespace

// Turns fractions of the pane into plot units by a straight line through the plot area kept in the
// graph record. With the area from 0.1 to 0.9 and units from 1 to 641, gx = 0.5 lies halfway and
// gives 321. Points outside the area are extrapolated, so callers test or clamp the result.
void Plot_Position(float gx, float gy, float& px, float& py) {
  const Graph_Settings_Record& r = Graph_Settings()(State().Plot_Mode == 1 ? 2 : 1);
  const float wx = r.plot_x2 - r.plot_x1, wy = r.plot_y2 - r.plot_y1;
  px = wx != 0.0f ? r.plot_xmin + (gx - r.plot_x1) / wx * (r.plot_xmax - r.plot_xmin) : r.plot_xmin;
  py = wy != 0.0f ? r.plot_ymin + (gy - r.plot_y1) / wy * (r.plot_ymax - r.plot_ymin) : r.plot_ymin;
}

// The edges count as inside, while an empty or reversed range holds no point.
bool Mouse_Inside(float px, float py) {
  const auto& l = State().Shown_Limits;
  return l(1) < l(2) && l(3) < l(4) && px >= l(1) && px <= l(2) && py >= l(3) && py <= l(4);
}

// Gives the image indices of a point in plot units, or 0 and 0 when there is no image or a
// reciprocal axis is empty.
void Map_Cell(float px, float py, int& i, int& j) {
  const Mode2D_State& s = State();
  i = j = 0;
  if (!s.Frame_Image.allocated()) return;
  const int ni = s.Frame_Image.extent(1), nj = s.Frame_Image.extent(2);
  if (s.Reciprocal_Mode) {
    const vx::rt::Vec<float>* xa = x_axis();
    const vx::rt::Vec<float>* ya = y_axis();
    if (xa->size() < 1 || ya->size() < 1) return;
    i = orvl_math_general::locate_rb(*xa, px);
    j = orvl_math_general::locate_rb(*ya, py);
  } else {
    i = static_cast<int>(std::lround(px));
    j = static_cast<int>(std::lround(py));
  }
  // Rounding or the axis lookup may land beside the image: px = 0.4 rounds to 0 and becomes 1.
  i = std::clamp(i, 1, ni);
  j = std::clamp(j, 1, nj);
}

// On a reciprocal map the point already is two of the indices, and the plane shown supplies the
// third. On a detector frame the pixel and frame are turned into a z4 vector first. On false, hkl
// is left untouched.
bool Pixel_HKL(float px, float py, vx::rt::V3<float>& hkl) {
  const Mode2D_State& s = State();
  if (s.Reciprocal_Mode) {
    const auto slice = [&s](const vx::rt::Vec<float>& a) {
      return a.size() >= 1 ? a(std::clamp(s.Current_Frame, 1, a.size())) : 0.0f;
    };
    if (s.View_L)
      hkl = {px, py, slice(s.Grid_L)};
    else if (s.View_K)
      hkl = {px, slice(s.Grid_K), py};
    else
      hkl = {slice(s.Grid_H), px, py};
    return true;
  }
  if (s.Current_Index < 1 || s.Current_Index > s.Run_List.size()) return false;
  int i = 0, j = 0;
  Map_Cell(px, py, i, j);
  if (i < 1 || j < 1) return false;
  vx::rt::V3<float> z4{};
  // The library takes the vertical pixel first.
  SG::Z4_From_Numor_Pixel(j, i, s.Current_Frame, s.Run_List(s.Current_Index), z4);
  // The inverse matrix comes from the shared Current_Orient, not from the run passed above, so the
  // result depends on what that holds at the time.
  hkl = vx::rt::matmul(IR::Current_Orient.ub_inv, z4);
  return true;
}

void Zoom_Limits(float ax, float ay, float px, float py) {
  Mode2D_State& s = Mode2D_Access::Values();
  const auto& l = s.Shown_Limits;
  // Only the width decides: a click or a very narrow drag keeps the shown limits, however tall it
  // is.
  if (std::abs(px - ax) <= 0.02f) {
    s.Plot_Limits = l;
    return;
  }
  // A drag may go in either direction: from x = 300 back to 100 still gives 100 to 300.
  const float x1 = std::min(ax, px), x2 = std::max(ax, px);
  const float y1 = std::min(ay, py), y2 = std::max(ay, py);
  const float y_first = first_of(y_axis(), static_cast<float>(s.Npix_Y), false);
  const float y_last = first_of(y_axis(), static_cast<float>(s.Npix_Y), true);
  s.Plot_Limits = {std::max(l(1), x1), std::min(l(2), x2), std::max(y_first, y1), std::min(y_last, y2)};
}

void Reset_Mouse_2D() {
  band = Rubber_Band{};
  K::IGrPlotMode(K::DrawNormal);
  K::WMessageEnable(K::MouseButUp, 0);
}

// A left press starts the band, moves drag it and the release hands it to release(). A right click
// restores the full map or closes the window it falls in.
void Mouse_Event_2D(int itype, const K::Win_Message& m) {
  Mode2D_State& s = Mode2D_Access::Values();
  if (m.dialog) return;
  switch (itype) {
    case K::MouseButDown: {
      if (m.value1 == K::RightButton) {
        if (m.win == s.Window_2D && s.Plot_Mode == 0 && s.Image_Drawn) {
          // The limits return to the full axes, and the image in memory is drawn again as it is.
          s.Plot_Limits = {first_of(x_axis(), static_cast<float>(s.Npix_X), false),
                           first_of(x_axis(), static_cast<float>(s.Npix_X), true),
                           first_of(y_axis(), static_cast<float>(s.Npix_Y), false),
                           first_of(y_axis(), static_cast<float>(s.Npix_Y), true)};
          Draw_Detector_Map(s.Plot_Limits(1), s.Plot_Limits(2), s.Plot_Limits(3), s.Plot_Limits(4));
        } else if (m.win == s.Section_Window && s.Section_Window > 0) {
          K::WindowCloseChild(s.Section_Window);
          // A handle of -1 lets the window be opened anew and keeps Redraw_2D_Views from drawing
          // into it.
          s.Section_Window = -1;
          K::WindowSelect(s.Window_2D);
        } else if (m.win == s.Zone_Window && s.Zone_Window > 0) {
          K::WglSelect(0);
          K::WindowCloseChild(s.Zone_Window);
          s.Zone_Window = -1;
          K::WindowSelect(s.Window_2D);
        }
        K::WInfoError();
        return;
      }
      if (m.value1 != K::LeftButton || m.win != s.Window_2D || !s.Image_Drawn) return;
      float px = 0, py = 0;
      Plot_Position(m.gx, m.gy, px, py);
      if (!Mouse_Inside(px, py)) return;
      K::WMessageEnable(K::MouseButUp, 1);
      fraction_units();
      K::IGrPlotMode(K::DrawExclusiveOr);
      K::IGrColour("Yellow");
      band = {true, m.gx, m.gy, m.gx, m.gy};
      // Drawing the band at once, with both ends at the press point, gives the first move
      // something to remove.
      draw_band(m.gx, m.gy);
      K::WInfoError();
      return;
    }
    case K::MouseButUp:
      // A release whose press was not accepted, for example one in the margin, has no band to
      // finish.
      if (!band.active) return;
      release(m.gx, m.gy);
      K::WInfoError();
      return;
    case K::MouseMove: {
      if (m.win != s.Window_2D || !s.Image_Drawn) return;
      if (band.active) {
        fraction_units();
        // The old band is removed before the new one is drawn, and the point is stored last, since
        // the removal needs the former one.
        draw_band(band.x1, band.y1);
        draw_band(m.gx, m.gy);
        band.x1 = m.gx;
        band.y1 = m.gy;
      }
      float px = 0, py = 0;
      Plot_Position(m.gx, m.gy, px, py);
      read_out(px, py);
      return;
    }
    default:
      return;
  }
}

}  // namespace vanex_mode2d
