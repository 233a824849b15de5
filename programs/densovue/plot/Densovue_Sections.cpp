// Every drawing starts from the display state and the map alone: the section is cut anew each time, so that a
// command changes what is drawn only through the state it sets. The picture is made in the plot bitmap and shown in
// one copy.
#include "Densovue_Sections.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Level_Styles.hpp"
#include "Densovue_Status_Line.hpp"
#include "Densovue_Plot_Commands.hpp"
#include "core/Densovue_State.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Sections {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace G = Densovue_Grid;
namespace PW = Densovue_Plot_Window;

namespace {

// Cuts a section out of the density map and draws it into the plot bitmap, then copies the bitmap
// to the window. The main routine runs in a fixed order: extent and frame corners, scale and
// presentation area, summed section values, contour levels, the view itself, then frame, legend
// and status line. Results go into the session's display state, and the atom overlay reads the
// origin, step and end written there, so it must run after the extent step. Frame, mask and
// overlay convert points through the kit's current presentation units, which therefore have to be
// set before them.
constexpr float Eps = 1.0e-4f;

// The axes (0 x, 1 y, 2 z) of a section axis: horizontal, vertical and the layer axis; the labels of the 2-D views.
struct Axes {
  int h, v, layer;
  const char* h_label;
  const char* v_label;
};
// The pairs follow the cyclic order x, y, z, so horizontal, vertical and layer axis keep the same
// handedness in all three cases. A value other than 2 or 3 falls back to layers along z.
Axes axes_of(int section_axis) {
  if (section_axis == 2) return {1, 2, 0, "y/b", "z/c"};
  if (section_axis == 3) return {2, 0, 1, "z/c", "x/a"};
  return {0, 1, 2, "x/a", "y/b"};
}

// The oblique flag is held per section axis, so switching the axis can switch the drawing style.
// Plane mode overrides it, and an axis number outside 1 to 3 reads the flag of axis 1.
bool oblique_now(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  const int a = d.section_axis >= 1 && d.section_axis <= 3 ? d.section_axis : 1;
  return !d.plane_mode && d.oblique_axes[static_cast<size_t>(a - 1)];
}

void to_gr(float x, float y, double& gx, double& gy) { K::IPgUnitsToGrUnits(x, y, gx, gy); }

// A point of the presentation units moved by (dx, dy) pixels, back in graphics units.
void moved_by_pixels(double gx, double gy, double dx, double dy, double& ox, double& oy) {
  // The shift is made in pixels and converted back, so ticks, label gaps and atom circles keep
  // their size whatever the scale of the section.
  double px = 0.0, py = 0.0;
  K::IGrUnitsToPixels(gx, gy, px, py);
  K::IGrUnitsFromPixels(px + dx, py + dy, ox, oy);
}

std::string f4_1(float v) {
  // The width in the format is a minimum, so a wide number grows past it: 12.5 fits, while -12.5
  // needs five characters and becomes four stars. A huge value is cut at the buffer's end, but is
  // still longer than four and gives stars too.
  char b[32];
  std::snprintf(b, sizeof b, "%4.1f", static_cast<double>(v));
  const std::string s(b);
  return s.size() > 4 ? std::string("****") : s;
}

std::string f10_3(float v) {
  char b[64];
  // Ten columns hold 123456.789; the same number with a minus sign takes eleven and is replaced by
  // stars.
  std::snprintf(b, sizeof b, "%10.3f", static_cast<double>(v));
  const std::string s(b);
  return s.size() > 10 ? std::string(10, '*') : s;
}

bool accepted(Densovue_Window::Session& session, float value) {
  const DS::Display_State& d = session.display;
  // Zero counts as positive. A value that is no number fails both comparisons and passes only when
  // all values are added.
  return d.add_all_values || (d.add_positive_values && value >= 0.0f) || (d.add_negative_values && value < 0.0f);
}

// The layer number nearest to a fractional coordinate, halves away from zero, within 1 to n.
int layer_near(float t, float step, int n) {
  // A zero step gives 0 and so ends at layer 1 instead of dividing by zero. The limits are tested
  // on the long value, before it is narrowed to int.
  const long l = std::lround(step != 0.0f ? t / step : 0.0f);
  if (l < 1) return 1;
  return l > n ? n : static_cast<int>(l);
}

}  // namespace

// Needs the map limits, the grid and the cell in the session. Besides the picture it leaves the
// section's origin, end, step, values and levels in the display state.
void draw_density_section(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  const DS::Density_Map& map = session.map;
  const auto& n = session.instructions.grid;
  const auto& cell = session.instructions.cell;
  const Axes ax = axes_of(d.section_axis);
  const bool plane = d.plane_mode;
  const bool oblique = oblique_now(session);
  const int view = d.plot_kind;

  // 1. The bitmap, cleared.
  K::IGrSelect(K::TargetBitmap, d.plot_bitmap);
  // Area and units both run from 0 to 1, so the centre, the room and the key area further down are
  // plain shares of the bitmap.
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(K::IGrInfoPalette(DS::Background_Index));
  K::IGrAreaClear();

  // 2. The section's extent from the map limits.
  int nh = 0, nv = 0;
  if (!plane) {
    // The section arrays are ordered horizontal, vertical, layer, not x, y, z. With section axis 2
    // the first entry holds the y limits and the third the x limits.
    const int axis_of[3] = {ax.h, ax.v, ax.layer};
    for (int k = 0; k < 3; ++k) {
      const size_t a = static_cast<size_t>(axis_of[k]);
      d.section_origin[static_cast<size_t>(k)] = map.map_limits[a][0];
      d.section_end[static_cast<size_t>(k)] = map.map_limits[a][1];
      // Limits 0 to 1 with 50 intervals give a step of 0.02. A missing grid or a vanishing range
      // gives a step of 1, so later divisions and widths stay usable.
      const float step = n[a] > 0 ? std::fabs(map.map_limits[a][1] - map.map_limits[a][0]) / static_cast<float>(n[a])
                                  : 1.0f;
      d.section_step[static_cast<size_t>(k)] = step <= Eps ? 1.0f : step;
    }
    // The nodes at both limits belong to the section, so 50 intervals make 51 nodes.
    nh = n[static_cast<size_t>(ax.h)] + 1;
    nv = n[static_cast<size_t>(ax.v)] + 1;
  }
  const float h0 = d.section_origin[0], v0 = d.section_origin[1];
  // An axis whose limits meet is drawn one step wide, so that the units keep a range.
  const float h1 = d.section_end[0] > h0 ? d.section_end[0] : h0 + d.section_step[0];
  const float v1 = d.section_end[1] > v0 ? d.section_end[1] : v0 + d.section_step[1];
  const int slot = ax.layer;
  const int layer = d.section_layer[static_cast<size_t>(slot)];
  // Layers count from 1, with layer 1 at the lower limit: origin 0, step 0.02 and layer 26 give
  // 0.5.
  const float layer_at = d.section_origin[2] + static_cast<float>(layer - 1) * d.section_step[2];

  // 3. Room on the window.
  const double W = K::WInfoGrTarget(1), H = K::WInfoGrTarget(2);
  // With a legend the plot moves left and gets narrower: it reaches at most 0.45 + 0.34 = 0.79 of
  // the width, clear of the key area that starts at 0.85.
  const double centre = d.legends ? 0.45 : 0.5;
  const double room_w = (d.legends ? 0.68 : 0.75) * W, room_h = 0.68 * H;

  // 4. Extent in drawing units.
  float xmin = h0, xmax = h1, ymin = v0, ymax = v1;
  if (plane) {
    const float a = d.plane_u_range[0], b = d.plane_u_range[1], c = d.plane_v_range[0], e = d.plane_v_range[1];
    // For rising ranges the corners run lower left, upper left, upper right, lower right; the
    // frame and the mask depend on this order.
    d.frame_corners = {a, c, a, e, b, e, b, c};
    xmin = std::fmin(a, b), xmax = std::fmax(a, b), ymin = std::fmin(c, e), ymax = std::fmax(c, e);
    // The plane has no grid of its own; its section is held on 50 by 50 nodes, and the array is
    // allocated to that size before the plane's values are added.
    nh = nv = 50;
  } else if (oblique) {
    // The four fractional corners of the layer are turned into Cartesian ones, which makes the
    // cell a parallelogram. The drawing then covers its bounding box, and the parts outside the
    // parallelogram are masked later.
    const float hs[4] = {h0, h0, h1, h1}, vs[4] = {v0, v1, v1, v0};
    for (int k = 0; k < 4; ++k) {
      G::Point f{};
      f(ax.h + 1) = hs[k];
      f(ax.v + 1) = vs[k];
      f(ax.layer + 1) = layer_at;
      const G::Point c = G::fractional_to_cartesian(session, f);
      d.frame_corners[static_cast<size_t>(2 * k)] = c(ax.h + 1);
      d.frame_corners[static_cast<size_t>(2 * k + 1)] = c(ax.v + 1);
    }
    const auto& fc = d.frame_corners;
    // 2 means the lower edge is level and the side edges lean; 1 means the left edge is upright
    // and the lower and upper edges slope. A rectangle satisfies both tests and gets 2.
    session.picture.last_orientation = std::fabs(fc[7] - fc[1]) <= Eps ? 2 : (std::fabs(fc[2] - fc[0]) <= Eps ? 1 : 0);
    xmin = std::fmin(std::fmin(fc[0], fc[2]), std::fmin(fc[4], fc[6]));
    xmax = std::fmax(std::fmax(fc[0], fc[2]), std::fmax(fc[4], fc[6]));
    ymin = std::fmin(std::fmin(fc[1], fc[3]), std::fmin(fc[5], fc[7]));
    ymax = std::fmax(std::fmax(fc[1], fc[3]), std::fmax(fc[5], fc[7]));
    d.oblique_origin = {xmin, ymin};
    d.oblique_end = {xmax, ymax};
    // The step must be taken before the node counts are refined below: 51 nodes become 101, which
    // span 100 steps, the 2 * 51 - 2 used here.
    d.oblique_step = {nh >= 2 ? (xmax - xmin) / static_cast<float>(2 * nh - 2) : 0.0f,
                      nv >= 2 ? (ymax - ymin) / static_cast<float>(2 * nv - 2) : 0.0f};
    nh = 2 * nh - 1;
    nv = 2 * nv - 1;
  }
  // A collapsed extent is widened to 1 so that the scale and the presentation units have a range
  // to work with.
  if (!(xmax > xmin)) xmax = xmin + 1.0f;
  if (!(ymax > ymin)) ymax = ymin + 1.0f;

  // 5. Scale and presentation area: both axes in their true length ratio.
  double ew = static_cast<double>(xmax - xmin), eh = static_cast<double>(ymax - ymin);
  // Fractional extents become lengths by the cell edges; plane and oblique extents are lengths
  // already and must not be multiplied again.
  if (!plane && !oblique) ew *= static_cast<double>(cell.Lengths(ax.h + 1)), eh *= static_cast<double>(cell.Lengths(ax.v + 1));
  // The tighter direction sets the scale. On a 1000 by 1000 target without legend the room is 750
  // by 680; an extent of 10 by 20 gives min(75, 34) = 34, hence a plot 340 by 680 and half sizes
  // 0.17 and 0.34.
  double s = std::fmin(room_w / (ew > 0.0 ? ew : 1.0), room_h / (eh > 0.0 ? eh : 1.0));
  if (!std::isfinite(s)) s = 0.0;
  const double hw = W > 0.0 ? ew * 0.5 * s / W : 0.0, hh = H > 0.0 ? eh * 0.5 * s / H : 0.0;
  K::IPgArea(centre - hw, 0.5 - hh, centre + hw, 0.5 + hh);

  // 6 - 8. The section values.
  nh = nh > 0 ? nh : 0;
  nv = nv > 0 ? nv : 0;
  // The values are summed into this array, so it has to start at zero for each drawing, and its
  // size changes with the view.
  if (nh > 0 && nv > 0) d.section_grid.allocate(nh, nv, 0.0f);
  else d.section_grid.deallocate();
  // Leaving slab mode also drops a second summing interval from the state, not just from this
  // picture.
  if (!d.slab_mode) d.sum_interval_count = 1;
  if (plane) {
    G::add_plane_section(session);
  } else if (nh > 0 && nv > 0) {
    const vx::rt::Arr3<float>& rho = map.rho_ext;
    const int nl = n[static_cast<size_t>(slot)];
    const int intervals = d.sum_interval_count == 2 ? 2 : 1;
    for (int k = 0; k < intervals; ++k) {
      // Without slab mode the loop runs once, over the chosen layer. In slab mode each interval
      // sets its own first and last layer, and a layer lying in both intervals is added twice.
      int c = layer, b = layer;
      if (d.slab_mode) {
        c = layer_near(d.sum_from[static_cast<size_t>(k)], d.section_step[2], nl);
        b = layer_near(d.sum_to[static_cast<size_t>(k)], d.section_step[2], nl);
      }
      for (int l = c; l <= b; ++l) {
        // The oblique section is added layer by layer by the grid code, on the refined nodes set
        // up above; the counts it hands back are not needed here.
        if (oblique) {
          int nu = 0, nw = 0;
          G::add_oblique_section_layer(session, l, nu, nw);
          continue;
        }
        if (!rho.allocated()) continue;
        for (int j = 1; j <= nv; ++j)
          for (int i = 1; i <= nh; ++i) {
            // The section's i, j and layer are put back into map order, matching axes_of. For
            // section axis 3, i = 4, j = 7 and layer 2 read rho(7, 2, 4).
            int x = i, y = j, z = l;
            if (d.section_axis == 2) x = l, y = i, z = j;
            else if (d.section_axis == 3) x = j, y = l, z = i;
            // Nodes beyond the extended map add nothing, so they keep the value 0.
            if (x > rho.extent(1) || y > rho.extent(2) || z > rho.extent(3)) continue;
            const float value = rho(x, y, z);
            if (accepted(session, value)) d.section_grid(i, j) += value;
          }
      }
    }
  }

  // 9 - 10. The level range and the levels; nodes that are no number are left out.
  float lo = FLT_MAX, hi = -FLT_MAX;
  // A sum of layers can leave the range of the single map values, so its own nodes set the range
  // here, ahead of any range given by the user.
  if (d.slab_mode) {
    for (int j = 1; j <= nv; ++j)
      for (int i = 1; i <= nh; ++i) {
        const float v = d.section_grid(i, j);
        if (std::isfinite(v)) lo = std::fmin(lo, v), hi = std::fmax(hi, v);
      }
  } else if (d.level_user_range) {
    lo = d.level_in_sigma ? d.level_min_sigma : d.level_min;
    hi = d.level_in_sigma ? d.level_max_sigma : d.level_max;
  } else {
    // The whole map sets the range, not the section, so a level keeps its value and colour while
    // stepping from layer to layer.
    const float* v = map.rho.data();
    for (size_t k = 0; k < map.rho.size(); ++k)
      if (std::isfinite(v[k])) lo = std::fmin(lo, v[k]), hi = std::fmax(hi, v[k]);
  }
  const int count = d.contour_levels >= 1 && d.contour_levels <= DS::Level_Count ? d.contour_levels : DS::Level_Count;
  // A flat range holds no level: nothing is contoured, the rest of the picture is drawn.
  const bool levels_ok = std::isfinite(lo) && std::isfinite(hi) && hi > lo;
  std::vector<double> levels;
  if (levels_ok) {
    for (int i = 1; i <= count; ++i) {
      // The levels lie strictly inside the range: 0 to 1 with four levels gives 0.2, 0.4, 0.6 and
      // 0.8, and neither end is a level.
      const float v = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(count + 1);
      d.level_values[static_cast<size_t>(i - 1)] = v;
      levels.push_back(v);
    }
  }

  // 11 - 12. The plot and its units.
  auto colour_of = [&session](int i) { return K::IGrInfoPalette(session.settings.levels[static_cast<size_t>(i - 1)].colour_index); };
  const int points = nh * nv;
  K::IPgNewPlot(view == 3 ? K::PgSurface3D : K::PgContourPlot, count, points > 0 ? points : 1);
  for (int i = 1; i <= count; ++i) {
    const DS::Level_Style& st = session.settings.levels[static_cast<size_t>(i - 1)];
    if (view == 1) K::IPgStyle(i, st.line_type, 0, 0, colour_of(i), 0);
    else if (view == 2) K::IPgStyle(i, 4, 3, 3, colour_of(i), colour_of(i));
    else K::IPgStyle(i, 4, 0, 0, colour_of(i), colour_of(i));
  }
  // These units turn section coordinates into places on the bitmap; the atoms, the mask and the
  // frame of the 2-D views are placed through them.
  K::IPgUnits(xmin, ymin, xmax, ymax);
  // Contouring needs at least one grid cell, hence two nodes each way.
  const bool contours = levels_ok && nh >= 2 && nv >= 2;
  // A node that is no number (an infinity too) is a gap for the kit's contours and surface: the nodes around it are
  // drawn, it is not.
  const auto node = [&d](int i, int j) {
    const float v = d.section_grid(i, j);
    return std::isfinite(v) ? static_cast<double>(v) : std::numeric_limits<double>::quiet_NaN();
  };
  std::vector<double> z;
  if (contours) {
    // The horizontal index runs fastest: with nh = 51, node (2, 3) lands at 1 + 51 * 2 = 103.
    z.resize(static_cast<size_t>(points));
    for (int j = 1; j <= nv; ++j)
      for (int i = 1; i <= nh; ++i) z[static_cast<size_t>((i - 1) + nh * (j - 1))] = node(i, j);
  }

  // 13. The drawing of the view.
  if (view == 1 || view == 2) {
    if (contours) {
      if (view == 1) {
        // Level by level, so that each is drawn with its own type and width as well as its colour.
        for (int i = 1; i <= count; ++i) {
          const DS::Level_Style& st = session.settings.levels[static_cast<size_t>(i - 1)];
          // Each pass hands the kit a single level, so the style in use is number 1 each time and
          // is overwritten for the next level.
          K::IPgStyle(1, st.line_type, 0, 0, colour_of(i), 0);
          K::IGrLineType(Densovue_Level_Styles::kit_line_type(st.line_type));
          K::IGrLineWidth(st.line_width > 0 ? st.line_width : 1);
          K::IPgContourLevels({levels[static_cast<size_t>(i - 1)]});
          K::IPgContourLines(z, nh, nv);
        }
        // After the loop style 1 holds the last level's look. The first level's is put back before
        // the legend is drawn, and the line type and width are reset so that atoms and frame do
        // not inherit them.
        K::IPgStyle(1, session.settings.levels[0].line_type, 0, 0, colour_of(1), 0);
        K::IGrLineType(K::LineSolid);
        K::IGrLineWidth(1);
      } else {
        K::IPgContourLevels(levels);
        K::IPgConFill2(z, nh, nv);
      }
    }
    if (d.atoms) draw_atom_overlay(session);
    // The mask comes after contours and atoms, to cover what they draw outside the cell, and
    // before the frame, whose slanted edges it would otherwise paint over.
    if (oblique) mask_oblique_corners(d.frame_corners, session.picture.last_orientation);
  } else if (view == 3) {
    std::vector<double> zt;
    if (contours) {
      zt.resize(static_cast<size_t>(points));
      // The surface takes the section transposed, with the vertical index running fastest: for nv
      // = 51, node (2, 3) goes to 2 + 51 * 1 = 53. The swapped units below, the order nv, nh in
      // the surface call and the axis labels belong to the same exchange.
      for (int j = 1; j <= nv; ++j)
        for (int i = 1; i <= nh; ++i) zt[static_cast<size_t>((j - 1) + nv * (i - 1))] = node(i, j);
    }
    K::IPgUnits(v0, h0, v1, h1);
    // Without usable levels the range is flat, inverted or not finite, and cannot serve as a
    // height scale.
    if (levels_ok) K::IPgUnitsZ(lo, hi);
    K::IPgView3D(d.view_angle_1, d.view_angle_2);
    K::IGrColourIndex(DS::Foreground_Index);
    K::IPgBox3D();
    if (contours) {
      K::IPgContourLevels(levels);
      K::IPgSurf3DataCont(zt, nv, nh);
    }
  }

  // 14. Frame, axes and labels.
  K::IGrColourIndex(DS::Foreground_Index);
  K::WGrTextFont(K::FontMono, K::TextItalic, 0.009, 0.022);
  if (view == 3) {
    K::IPgScale3D(1, "TN");
    K::IPgScale3D(2, "TN");
    K::IGrColourIndex(PW::Z_Scale_Grey);
    K::IPgScale3D(3, "TN");
    K::IGrColourIndex(DS::Foreground_Index);
    if (!plane) {
      static const char* X3[3] = {"y/b", "z/c", "x/a"};
      static const char* Y3[3] = {"x/a", "y/b", "z/c"};
      // The fallback to the first entry agrees with axes_of, which treats an unknown section axis
      // as layers along z.
      const int a = d.section_axis >= 1 && d.section_axis <= 3 ? d.section_axis - 1 : 0;
      K::IPgLabel3D(1, X3[a]);
      K::IPgLabel3D(2, Y3[a]);
      K::IPgLabel3D(3, "Density", "9");
    }
  } else if (plane) {
    draw_section_frame(session, d.frame_corners);
  } else if (oblique) {
    // The units of an oblique section are Cartesian, so the kit's own scales would not show cell
    // fractions. The frame follows the cell's edges instead and writes the fractional limits
    // itself.
    draw_section_frame(session, d.frame_corners);
    K::IPgXLabel(ax.h_label, "C");
    K::IPgYLabel(ax.v_label, "9");
  } else {
    K::IPgBorder();
    K::IPgXScale("TN");
    K::IPgYScale("TN");
    K::IPgXLabel(ax.h_label, "C");
    K::IPgYLabel(ax.v_label, "9");
  }

  // 15 - 16. Fill back to outline; the legend.
  K::IGrFillPattern(K::FillOutline, 2, 3);
  // The title is shown even when there are no levels; only the list of level values is then left
  // out.
  if (d.legends) {
    std::vector<std::string> texts;
    if (levels_ok)
      for (int i = 1; i <= count; ++i) texts.push_back(f10_3(d.level_values[static_cast<size_t>(i - 1)]));
    K::IPgKeyArea(0.85, 0.10, 0.98, 0.90);
    K::IPgKeyTitle(vx::rt::trim(session.instructions.title), "L");
    if (!texts.empty()) K::IPgKey(texts, "R");
  }

  // 17. Shown in one copy.
  K::WGrTextFont(K::FontSans, 0, 0.009, 0.022);
  K::IGrSelect(K::TargetWindow, 0);
  // For a hardcopy the window is not touched, yet the status line is still written and the picture
  // counted.
  if (!session.picture.hardcopy_drawing) K::WBitmapPut(d.plot_bitmap, K::BitmapTopLeft, 0);
  Densovue_Pointer::write_status_text(session);
  ++session.picture.pictures_drawn;
}

void draw_section_frame(Densovue_Window::Session& session, const Corners& c) {
  double g[8];
  // The corners are converted first, so the ticks below are spaced along the edges as drawn,
  // sloping ones included.
  for (int k = 0; k < 4; ++k) to_gr(c[static_cast<size_t>(2 * k)], c[static_cast<size_t>(2 * k + 1)], g[2 * k], g[2 * k + 1]);
  K::IGrMoveTo(g[0], g[1]);
  for (int k : {1, 2, 3, 0}) K::IGrLineTo(g[2 * k], g[2 * k + 1]);
  // The ticks mark tenths of the edge from corner 1 to corner 4 and from corner 1 to corner 2, not
  // round coordinates: limits 0 to 1.5 put them 0.15 apart.
  for (int m = 0; m <= 10; ++m) {
    const double f = 0.1 * m;
    double x = g[0] + f * (g[6] - g[0]), y = g[1] + f * (g[7] - g[1]), ox = 0.0, oy = 0.0;
    moved_by_pixels(x, y, 0.0, 4.0, ox, oy);
    K::IGrJoin(x, y, ox, oy);
    x = g[0] + f * (g[2] - g[0]), y = g[1] + f * (g[3] - g[1]);
    moved_by_pixels(x, y, -4.0, 0.0, ox, oy);
    K::IGrJoin(x, y, ox, oy);
  }
  // The limits written below are cell fractions along the section's axes, which a free plane does
  // not have.
  if (session.display.plane_mode) return;
  const DS::Display_State& d = session.display;
  double x = 0.0, y = 0.0;
  K::IGrCharJustify("C");
  moved_by_pixels(g[0], g[1], 0.0, 15.0, x, y);
  K::WGrTextString(x, y, f4_1(d.section_origin[0]));
  moved_by_pixels(g[6], g[7], 0.0, 15.0, x, y);
  K::WGrTextString(x, y, f4_1(d.section_end[0]));
  K::IGrCharJustify("R");
  moved_by_pixels(g[0], g[1], -15.0, 0.0, x, y);
  K::WGrTextString(x, y, f4_1(d.section_origin[1]));
  moved_by_pixels(g[2], g[3], -15.0, 0.0, x, y);
  K::WGrTextString(x, y, f4_1(d.section_end[1]));
  // The centred setting is restored so that later text is not drawn right-justified.
  K::IGrCharJustify("C");
}

// Each triangle joins a slanted edge to the corner of the bounding box beside it. With orientation
// 2 and corners (0,0), (2,5), (12,5), (10,0) the third points are (0,5) and (12,0). With
// orientation 1 and (0,0), (0,10), (8,13), (8,3) they are (8,0) and (0,13). An edge that does not
// slant gives a flat triangle that covers nothing.
void mask_oblique_corners(const Corners& c, int orientation) {
  const float x1 = c[0], y1 = c[1], x2 = c[2], y2 = c[3], x3 = c[4], y3 = c[5], x4 = c[6], y4 = c[7];
  float t[2][6];
  if (orientation == 1) {
    t[0][0] = x1, t[0][1] = y1, t[0][2] = x4, t[0][3] = y4;
    t[0][4] = y1 <= y4 ? std::fmax(x1, x4) : std::fmin(x1, x4), t[0][5] = std::fmin(y1, y4);
    t[1][0] = x2, t[1][1] = y2, t[1][2] = x3, t[1][3] = y3;
    t[1][4] = y2 <= y3 ? std::fmin(x2, x3) : std::fmax(x2, x3), t[1][5] = std::fmax(y2, y3);
  } else {
    t[0][0] = x1, t[0][1] = y1, t[0][2] = x2, t[0][3] = y2;
    t[0][4] = std::fmin(x1, x2), t[0][5] = x1 <= x2 ? std::fmax(y1, y2) : std::fmin(y1, y2);
    t[1][0] = x3, t[1][1] = y3, t[1][2] = x4, t[1][3] = y4;
    t[1][4] = std::fmax(x3, x4), t[1][5] = x4 <= x3 ? std::fmin(y3, y4) : std::fmax(y3, y4);
  }
  K::IGrColourIndex(DS::Background_Index);
  K::IGrFillPattern(K::FillSolid);
  for (const auto& tr : t) {
    double g[6];
    for (int k = 0; k < 3; ++k) to_gr(tr[2 * k], tr[2 * k + 1], g[2 * k], g[2 * k + 1]);
    K::IGrTriangle(g[0], g[1], g[2], g[3], g[4], g[5]);
  }
  // Outline fill and the foreground colour are put back, since the frame drawn next sets neither.
  K::IGrFillPattern(K::FillOutline);
  K::IGrColourIndex(DS::Foreground_Index);
}

void draw_atom_overlay(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  // The symmetry expansion is done once and kept in the display state. Code that changes the atoms
  // or the space group has to clear the flag, or the old atoms stay on the picture.
  if (!d.cell_atoms_built) {
    ORVL_Atoms::Expand_Atoms_To_Cell(session.instructions.space_group, session.instructions.atoms, d.cell_atoms, true);
    d.cell_atoms_built = true;
  }
  const Axes ax = axes_of(d.section_axis);
  const bool plane = d.plane_mode, oblique = oblique_now(session);
  // The bounds are indexed by u, v and depth in plane mode, but by x, y and z otherwise; the point
  // handed to the test must use the same order.
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  int t_lo[3] = {-1, -1, -1}, t_hi[3] = {1, 1, 1};
  float layer_at = 0.0f;
  if (plane) {
    lo[0] = d.plane_u_range[0], hi[0] = d.plane_u_range[1];
    lo[1] = d.plane_v_range[0], hi[1] = d.plane_v_range[1];
    // An atom is shown with the plane when it lies within 0.1 of the plane's depth on either side.
    lo[2] = d.plane_depth - 0.1f, hi[2] = d.plane_depth + 0.1f;
  } else {
    const int layer = d.section_layer[static_cast<size_t>(ax.layer)];
    layer_at = d.section_origin[2] + static_cast<float>(layer - 1) * d.section_step[2];
    lo[ax.h] = d.section_origin[0], hi[ax.h] = d.section_end[0];
    lo[ax.v] = d.section_origin[1], hi[ax.v] = d.section_end[1];
    if (d.slab_mode) lo[ax.layer] = d.sum_range_from, hi[ax.layer] = d.sum_range_to;
    else lo[ax.layer] = layer_at - d.section_step[2], hi[ax.layer] = layer_at + d.section_step[2];
    for (size_t a = 0; a < 3; ++a) {
      // Whole-cell shifts are tried from one below the lower limit up to the upper one: limits 0
      // to 1 give -1, 0 and 1. The bounds test then picks the copies that are really in the
      // section.
      t_lo[a] = static_cast<int>(std::lround(session.map.map_limits[a][0])) - 1;
      t_hi[a] = static_cast<int>(std::lround(session.map.map_limits[a][1]));
    }
  }
  // Keeps an atom that sits on the upper limit when rounding puts it slightly above.
  for (float& h : hi) h += Eps;
  auto inside = [&](const float p[3]) {
    for (int a = 0; a < 3; ++a)
      if (!(p[a] >= lo[a] && p[a] <= hi[a])) return false;
    return true;
  };
  const ORVL_Atoms::Atom_List& atoms = d.cell_atoms;
  for (int k = 1; k <= atoms.Atom_Count && k <= atoms.Atoms.size(); ++k) {
    const ORVL_Atoms::Atom_Record& atom = atoms.Atoms(k);
    const std::string label = atom.Label.trimmed();
    // Labels starting with PK, in either case, are drawn only while peaks are switched on.
    if (!d.peaks && ORVL_Text_Tools::Upper_Case_Copy(label.substr(0, 2)) == "PK") continue;
    for (int tx = t_lo[0]; tx <= t_hi[0]; ++tx)
      for (int ty = t_lo[1]; ty <= t_hi[1]; ++ty)
        for (int tz = t_lo[2]; tz <= t_hi[2]; ++tz) {
          const G::Point f{atom.Position(1) + static_cast<float>(tx), atom.Position(2) + static_cast<float>(ty),
                           atom.Position(3) + static_cast<float>(tz)};
          float px = 0.0f, py = 0.0f, dist = 0.0f;
          if (plane) {
            const G::Point q = G::cartesian_to_plane(session, G::fractional_to_cartesian(session, f));
            const float p[3] = {q(1), q(2), q(3)};
            if (!inside(p)) continue;
            px = q(1), py = q(2), dist = q(3) - d.plane_depth;
          } else {
            const float p[3] = {f(1), f(2), f(3)};
            if (!inside(p)) continue;
            if (oblique) {
              // The bounds were tested in cell fractions, but the oblique view's units are
              // Cartesian, so the point is converted before it is placed.
              const G::Point c = G::fractional_to_cartesian(session, f);
              px = c(ax.h + 1), py = c(ax.v + 1);
            } else {
              px = p[ax.h], py = p[ax.v];
            }
            dist = p[ax.layer] - layer_at;
          }
          // The colour tells whether the atom lies on, below or above the layer or plane. In slab
          // mode the distance is still taken from the currently chosen layer, not from the slab's
          // middle.
          K::IGrColourIndex(std::fabs(dist) <= Eps ? PW::Atom_On_Layer : (dist < 0.0f ? PW::Atom_Below : PW::Atom_Above));
          K::IGrFillPattern(K::FillSolid);
          double gx = 0.0, gy = 0.0, ox = 0.0, oy = 0.0;
          to_gr(px, py, gx, gy);
          moved_by_pixels(gx, gy, 15.0, 0.0, ox, oy);
          // The radius is the width of 15 pixels in graphics units, found by shifting the centre
          // sideways.
          K::IGrCircle(gx, gy, std::fabs(ox - gx));
          K::IGrFillPattern(K::FillOutline);
          K::IGrColourIndex(DS::Foreground_Index);
          K::WGrTextString(gx, gy, label.substr(0, 20));
        }
  }
}

}  // namespace Densovue_Sections
