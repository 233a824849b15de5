/*
 * Works out the data and view limits of the loaded profiles, draws the analysis tools' marks over
 * the 2-D plot, and remakes, refreshes or redraws the window by the current plot mode. Plot_ReMake
 * starts afresh: it recomputes the PRF state, then the limits, then sets menus and mode and draws
 * the 2-D plot. Plot_Current_Mode draws again with the limits as they stand, and
 * Refresh_Plot_Window only puts stored bitmaps back. The limits live in two places, the data span
 * and tick layout in Graphics_State and the view in vanex_shared_state. The mark routines set the
 * frame's units first, because the clipping reads the units in force.
 */
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_plot_pending.hpp"

// PRF_Loaded and ProfilePRFactive are the store's (ProfilePRFpresent, ProfilePRFactive), Mixed_Scatvar is
// vanex_shared_state::State().Different_Scat_Var and Fit_Done vanex_shared_state::State().Fitted_State: the data layer
// keeps them.

namespace vanex_graphics {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;

namespace {

// Start value of the searches for a smallest and largest x: a finite number replaces it, so an
// infinity left at the end means that no usable point was found.
constexpr float Inf = std::numeric_limits<float>::infinity();

// Red sits in the lowest byte, then green, then blue: rgb(0, 128, 0) is 32768.
int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// An empty range would be refused by the kit's units and drawn in 0-1: a single value gets a span about it.
void widen_if_flat(float& lo, float& hi) {
  // Swapped limits are put in order first. A flat range grows by 5 % of its value on each side but
  // by at least 1: 100 becomes 95 to 105, and 0 becomes -1 to 1.
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) {
    const float d = std::max(1.0f, 0.05f * std::fabs(lo));
    lo -= d;
    hi += d;
  }
}

// Every mark routine draws in the data frame with the view as units and leaves the whole window in its units.
bool enter_frame(float xmin, float xmax, float ymin, float ymax) {
  // The negated comparisons also refuse NaN, and the differences catch infinite limits and spans
  // too large for a float. On false neither area nor units have changed, so callers return without
  // leave_frame.
  if (!(xmin < xmax) || !(ymin < ymax) || !std::isfinite(xmax - xmin) || !std::isfinite(ymax - ymin)) return false;
  K::IGrArea(State().Plot_Frame(1), State().Plot_Frame(2), State().Plot_Frame(3), State().Plot_Frame(4));
  K::IGrUnits(xmin, ymin, xmax, ymax);
  return true;
}
// Counterpart of a successful enter_frame, needed on every path after it: later drawing would
// otherwise stay confined to the plot frame and its data units.
void leave_frame() {
  K::IGrLineWidth(1);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(State().Window_Units(1), State().Window_Units(2), State().Window_Units(3), State().Window_Units(4));
}

}  // namespace

// Divides the band into 8 units per phase plus 20, each tick 7 units high with 1 unit between
// rows. With two phases the unit is band / 36: phase 1 runs from 26 down to 19 units above the
// band's base, phase 2 from 18 to 11. The lowest row ends 11 units up for any number of phases.
// PRF_Nphases must be set before the call; below 1 the former layout stays.
void tick_layout_for(float band) {
  const int nphases = State().PRF_Nphases;
  if (nphases < 1) return;
  Graphics_Access::Values().Refl_Tick_Unit = band / static_cast<float>(8 * nphases + 20);
  for (int k = 1; k <= nphases; ++k) {
    Graphics_Access::Values().Refl_Tick_Top(k) = band - static_cast<float>(8 * k + 2) * State().Refl_Tick_Unit;
    Graphics_Access::Values().Refl_Tick_Bottom(k) = band - static_cast<float>(8 * k + 9) * State().Refl_Tick_Unit;
  }
}

// Each tool draws only when it has something to show: the fitting marks until a fit is done, the
// background from two points on, since a line needs both ends.
void Draw_Tool_Marks() {
  switch (W::State().Tool_State) {
    case 1:
      if (!W::State().Fitted_State)
        Draw_Fitting_Marks(W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax);
      break;
    case 2:
      if (W::State().Peak_List.n >= 1)
        Draw_Peak_Marks(W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax);
      break;
    case 3:
      if (W::State().Background_Points.n >= 2)
        Draw_Background_Marks(W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax);
      break;
    case 4:
      if (W::State().N_HKL_Marks >= 1)
        Draw_HKL_Gen_Marks(W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax);
      break;
    default: break;
  }
}

// Trims each profile's span by the excluded regions that reach its sides, then takes the widest
// span over the profiles. A profile from 5 to 120 with regions 0 to 10 and 110 to 130 gives 10 to
// 110. Regions wholly inside the span change nothing. With no usable profile the limits come back
// infinite and empty is true.
void X_Range_Inside_Exclusions(const P::Loaded_Profiles& profiles, float& xmin, float& xmax, bool& empty) {
  float lo_all = Inf, hi_all = -Inf;
  for (int i = 1; i <= profiles.count(); ++i) {
    const auto& pat = profiles.pattern(i);
    const auto& info = profiles.info(i);
    if (pat.npts < 1 || !std::isfinite(pat.xmin) || !std::isfinite(pat.xmax)) continue;
    float lo = pat.xmin, hi = pat.xmax;
    const int n = std::clamp(info.n_excl, 0, P::Max_Excluded_Regions);
    for (int k = 1; k <= n; ++k) {
      const float low = info.excl_min(k), high = info.excl_max(k);
      // Leaves out regions with reversed limits or a NaN limit.
      if (!(low <= high)) continue;
      // A region starting at or below zero counts as reaching the left side even when the profile
      // begins at a smaller x. The max keeps a region that ends before lo from moving it back.
      if (low <= 0.0f || low <= lo) lo = std::max(lo, high);
    }
    for (int k = 1; k <= n; ++k) {
      const float low = info.excl_min(k), high = info.excl_max(k);
      if (!(low <= high)) continue;
      if (hi <= high) hi = std::min(hi, low);
    }
    lo_all = std::min(lo_all, lo);
    hi_all = std::max(hi_all, hi);
  }
  xmin = lo_all;
  xmax = hi_all;
  empty = !(xmin < xmax);
}

// Relies on x running in order within a profile, as only the outermost finite points are read and
// not the whole array. It overwrites the x view too, so a zoom is lost.
void Reset_X_Limits(const P::Loaded_Profiles& profiles) {
  float lo = Inf, hi = -Inf;
  for (int i = 1; i <= profiles.count(); ++i) {
    const auto& pat = profiles.pattern(i);
    // The recorded number of points is held to the array's size, so that no index runs past its
    // end.
    const int n = std::min(pat.npts, pat.x.size());
    // The first and the last point that hold a number: an edited file may carry NaN at its ends.
    for (int j = 1; j <= n; ++j) {
      if (std::isfinite(pat.x(j))) {
        lo = std::min(lo, pat.x(j));
        break;
      }
    }
    for (int j = n; j >= 1; --j) {
      if (std::isfinite(pat.x(j))) {
        hi = std::max(hi, pat.x(j));
        break;
      }
    }
  }
  // Without any finite x the span becomes 0 to 0, which widen_if_flat turns into -1 to 1.
  if (lo == Inf || hi == -Inf) lo = hi = 0.0f;
  // The trimmed span replaces the full one only when something is left of it; profiles excluded
  // from end to end are shown whole.
  if (vanex_preferences::Preferences().ignore_excluded_at_sides) {
    float a = 0.0f, b = 0.0f;
    bool empty = true;
    X_Range_Inside_Exclusions(profiles, a, b, empty);
    if (!empty) {
      lo = a;
      hi = b;
    }
  }
  widen_if_flat(lo, hi);
  Graphics_Access::Values().Xmin_Data = lo;
  Graphics_Access::Values().Xmax_Data = hi;
  W::Set_Plot_X_Range(State().Xmin_Data, State().Xmax_Data);
}

void Compute_Plot_Limits(const P::Loaded_Profiles& profiles) {
  Reset_X_Limits(profiles);

  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (int i = 1; i <= profiles.count(); ++i) {
    const auto& pat = profiles.pattern(i);
    float plo = pat.ymin, phi = pat.ymax;
    // A recorded limit without a number came from a point without one: the points that hold numbers decide.
    if (!std::isfinite(plo) || !std::isfinite(phi)) {
      plo = std::numeric_limits<float>::infinity();
      phi = -plo;
      const int n = std::min(pat.npts, pat.y.size());
      for (int j = 1; j <= n; ++j) {
        if (!std::isfinite(pat.y(j))) continue;
        plo = std::min(plo, pat.y(j));
        phi = std::max(phi, pat.y(j));
      }
    }
    // A profile without one finite intensity still has infinite limits here and leaves the common
    // span alone.
    if (std::isfinite(plo)) lo = std::min(lo, plo);
    if (std::isfinite(phi)) hi = std::max(hi, phi);
  }
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0f;
  widen_if_flat(lo, hi);
  Graphics_Access::Values().Ymin_Data = lo;
  Graphics_Access::Values().Ymax_Data = hi;
  // Margins and band are fractions of the data span. For intensities 0 to 1000 the view is -50 to
  // 1050, the band runs from -140 up to 0, and Ymin_Prf is -200.
  const float s = hi - lo;
  W::Set_Plot_Y_Range(lo - 0.05f * s, hi + 0.05f * s);
  Graphics_Access::Values().Refl_Band_Height = 0.14f * s;
  Graphics_Access::Values().Refl_Band_Base = lo - 0.14f * s;
  Graphics_Access::Values().Ymin_Prf = lo - 0.2f * s;
  // The stacked views return to all profiles; a range chosen earlier is dropped.
  Graphics_Access::Values().Pattern_Last = profiles.count();
  Graphics_Access::Values().Pattern_First = 1;

  // Cleared first, so that no phase count of an earlier PRF profile survives when none is present
  // now.
  Graphics_Access::Values().PRF_Nphases = 0;
  if (profiles.prf_present) {
    // Only the lower limit moves, to make room for the band; the upper margin set above is kept.
    W::Set_Plot_Y_Range(State().Ymin_Prf, W::State().Plot_Ymax);
    // The tick tables hold 16 phases: reflections of higher phases get no row.
    Graphics_Access::Values().PRF_Nphases = std::clamp(profiles.info(profiles.prf_active).n_phases, 0, Max_Tick_Phases);
    tick_layout_for(State().Refl_Band_Height);
  }
}

// Changes the y view and, with a PRF profile, the band, but neither the x view nor the data span.
// Intensities 100 to 300 give a view of 90 to 310.
void Focus_Plot(const P::Loaded_Profiles& profiles) {
  // The limits start crossed, so a view without points, or with a single intensity, fails the test
  // after the loop and leaves everything as it was.
  float lo = State().Ymax_Data, hi = State().Ymin_Data;
  for (int i = 1; i <= profiles.count(); ++i) {
    const auto& pat = profiles.pattern(i);
    const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
    for (int j = 1; j <= n; ++j) {
      const float x = pat.x(j), y = pat.y(j);
      if (!(x > W::State().Plot_Xmin && x < W::State().Plot_Xmax) || !std::isfinite(y)) continue;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  }
  if (!(lo < hi)) return;
  const float f = 0.05f * (hi - lo);
  W::Set_Plot_Y_Range(lo - f, hi + f);
  if (!profiles.prf_present) return;
  // Height and band are taken from the fitted view before its lower limit is moved down below. For
  // the view 90 to 310 the height is 220, the band 30.8, its base 59.2 and Ymin_Prf 46.
  const float h = W::State().Plot_Ymax - W::State().Plot_Ymin;
  const float band = 0.14f * h;
  Graphics_Access::Values().Refl_Band_Base = W::State().Plot_Ymin - band;
  Graphics_Access::Values().Ymin_Prf = W::State().Plot_Ymin - 0.2f * h;
  tick_layout_for(band);
  if (W::State().Show_Difference) {
    W::Set_Plot_Y_Range(State().Ymin_Prf, W::State().Plot_Ymax);
  } else if (W::State().Show_Reflexions && State().PRF_Nphases >= 1) {
    // Without the difference curve the view needs to reach only the foot of the last tick row:
    // with one phase 59.2 + 12.1 = 71.3 instead of 46.
    W::Set_Plot_Y_Range(State().Refl_Band_Base + State().Refl_Tick_Bottom(State().PRF_Nphases), W::State().Plot_Ymax);
  }
}

void Draw_Peak_Marks(float xmin, float xmax, float ymin, float ymax) {
  if (!enter_frame(xmin, xmax, ymin, ymax)) return;
  K::IGrColourN(rgb(0, 0, 0));
  K::IGrLineWidth(2);
  const int n = std::min(W::State().Peak_List.n, W::Max_List_Points);
  for (int i = 1; i <= n; ++i)
    Framed_Join(W::State().Peak_List.pos(i), ymin, W::State().Peak_List.pos(i), W::State().Peak_List.intensity(i));
  leave_frame();
}

void Draw_HKL_Gen_Marks(float xmin, float xmax, float ymin, float ymax) {
  if (!enter_frame(xmin, xmax, ymin, ymax)) return;
  K::IGrColourN(rgb(0, 128, 0));
  K::IGrLineWidth(1);
  const int n = std::min(W::State().N_HKL_Marks, W::State().HKL_Marks.size());
  for (int i = 1; i <= n; ++i)
    Framed_Join(W::State().HKL_Marks(i).pos, ymin, W::State().HKL_Marks(i).pos, W::State().HKL_Marks(i).intensity);
  leave_frame();
}

void Draw_Background_Marks(float xmin, float xmax, float ymin, float ymax) {
  if (!enter_frame(xmin, xmax, ymin, ymax)) return;
  const float w = 0.005f * (xmax - xmin);
  const auto& b = W::State().Background_Points;
  const int n = std::min(b.n, W::Max_List_Points);
  K::IGrColourN(rgb(0, 0, 255));
  K::IGrLineWidth(2);
  // The line is drawn before the points, so that the points lie on top of it.
  for (int i = 2; i <= n; ++i) Framed_Join(b.x(i), b.y(i), b.x(i - 1), b.y(i - 1));
  for (int i = 1; i <= n; ++i) Draw_Background_Point(b.x(i), b.y(i), w);
  leave_frame();
}

// Needs the units set by enter_frame, since the box is read back from the kit and not passed in.
void Framed_Join(double x1, double y1, double x2, double y2) {
  const double lo_x = K::IGrInfoUnits(1), lo_y = K::IGrInfoUnits(2), hi_x = K::IGrInfoUnits(3),
               hi_y = K::IGrInfoUnits(4);
  // A NaN would pass all the comparisons of the clipping below and reach the kit.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // The segment's stretch inside the box, as fractions t0..t1 of its length (Liang and Barsky).
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0.0, t1 = 1.0;
  // Takes one box edge: p below 0 means the segment enters across it and may raise t0, above 0
  // that it leaves and may lower t1, and 0 that it runs parallel and counts only if it lies
  // inside. In a box of 0 to 10, the segment from (5, 5) to (15, 5) gets t1 = 5 / 10 at the right
  // edge and is drawn to (10, 5).
  const auto edge = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double t = q / p;
    if (p < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!edge(-dx, x1 - lo_x) || !edge(dx, hi_x - x1) || !edge(-dy, y1 - lo_y) || !edge(dy, hi_y - y1)) return;
  K::IGrJoin(x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy);
}

void Draw_Background_Point(float x, float y, float size) {
  // A point outside the frame is not drawn.
  const double px = static_cast<double>(x), py = static_cast<double>(y);
  if (px < K::IGrInfoUnits(1) || px > K::IGrInfoUnits(3) || py < K::IGrInfoUnits(2) || py > K::IGrInfoUnits(4)) return;
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(rgb(128, 128, 0));
  // The smaller blue ellipse drawn over this one leaves a rim of the first colour.
  K::IGrEllipse(x, y, 1.2 * static_cast<double>(size), 0.75);
  K::IGrColourN(rgb(0, 0, 200));
  K::IGrEllipse(x, y, size, 0.75);
}

}  // namespace vanex_graphics

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;

// Accepts the listed modes only and stops the program on another. Whichever of them it began in,
// it ends in the 2-D plot, or in the start screen when no profile is loaded.
void Plot_ReMake() {
  vanex_plot_pending::Note("Plot_ReMake");
  const std::string mode = W::State().Plot_Mode.trimmed();
  const bool plain = mode == "none" || mode == "single" || mode == "multi";
  const bool other = mode == "calculation" || mode == "graph2dcontour" || mode == "graph3d" || mode == "graph3dsurf";
  if (!plain && !other) vx::rt::stop(G::Fault_Mode_Invalid);
  // Commands that end here stay enabled in the tool and stacked modes: leave them first, tools off.
  if (other) Set_Tool_Menu_State(0);
  K::IGrSelect(K::TargetWindow, 0);
  if (P::Store().nperfiles <= 0) {
    Draw_Start_Screen();
    return;
  }
  // The PRF state first: the limits leave the PRF profile's band below the pattern.
  P::Recompute_PRF_State();
  // Taken after the recomputation, because Compute_Plot_Limits uses the PRF state in it as given.
  const P::Loaded_Profiles profiles = P::Loaded();
  G::Compute_Plot_Limits(profiles);

  K::WMenuSetState(40016, K::ItemEnabled, 1);
  // Profiles with different scattering variables allow neither command. Otherwise the first
  // profile decides for all; a recognised variable enables its own item and leaves the other as it
  // was.
  if (W::State().Different_Scat_Var) {
    K::WMenuSetState(40042, K::ItemEnabled, 0);
    K::WMenuSetState(40043, K::ItemEnabled, 0);
  } else {
    // A profile file spells the angle "2Theta", a pattern file "2theta": either way the way back to it stays open.
    const std::string var = vx::rt::upper(profiles.pattern(1).scat_var.trimmed());
    if (var == "2THETA") {
      K::WMenuSetState(40042, K::ItemEnabled, 1);
    } else if (var == "TOF") {
      K::WMenuSetState(40043, K::ItemEnabled, 1);
    } else {
      K::WMenuSetState(40042, K::ItemEnabled, 0);
      K::WMenuSetState(40043, K::ItemEnabled, 0);
    }
  }

  // A single profile starts with no tool active and with empty peak, background and HKL lists, so
  // marks set on an earlier plot do not appear on it.
  if (profiles.count() == 1) {
    Set_Tool_Menu_State(0);
    Set_Mode_Single();
    W::Clear_Peak_List();
    W::Clear_Background_Points();
    W::Clear_HKL_Marks();
    if (profiles.prf_present) {
      for (const int n : G::Menus_Off_For_PRF) K::WMenuSetState(n, K::ItemEnabled, 0);
    }
  } else {
    Set_Mode_Multi();
  }
  plot_graph2d(P::Loaded(), profiles.count(), W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin,
               W::State().Plot_Ymax);
}

void Refresh_Plot_Window() {
  vanex_plot_pending::Note("Refresh_Plot_Window");
  // The quick view is served first, so that the main window is the target when the routine ends. A
  // bitmap handle of 0 means there is nothing to put.
  if (W::State().QuickView_Open && W::State().Quick_View_Bitmap != 0) {
    K::IGrSelect(K::TargetWindow, W::State().Quick_View_Window);
    K::WBitmapPut(W::State().Quick_View_Bitmap);
  }
  K::IGrSelect(K::TargetWindow, 0);
  const std::string mode = W::State().Plot_Mode.trimmed();
  const bool plain = mode == "none" || mode == "single" || mode == "multi" || mode == "graph3d" ||
                     mode == "graph2dcontour" || mode == "graph3dsurf";
  // An unknown mode is passed over here, where Plot_ReMake would stop.
  if (!plain && mode != "calculation") return;
  if (W::State().Main_Window_Bitmap != 0) K::WBitmapPut(W::State().Main_Window_Bitmap);
  // The marks go on the window only: the next put of the bitmap takes them away, so every refresh draws them again.
  if (mode == "calculation") G::Draw_Tool_Marks();
}

// Redraws from the data with the limits and angles in force; none are recomputed, so a zoom
// survives in the 2-D and contour views. A mode not listed draws nothing.
void Plot_Current_Mode() {
  vanex_plot_pending::Note("Plot_Current_Mode");
  const std::string mode = W::State().Plot_Mode.trimmed();
  if (mode == "none") {
    Draw_Start_Screen();
  } else if (mode == "single" || mode == "multi") {
    plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin,
                 W::State().Plot_Ymax);
  } else if (mode == "graph2dcontour") {
    G::plot_graph2dcontour(W::State().Plot_Xmin, W::State().Plot_Xmax, G::State().Pattern_First,
                           G::State().Pattern_Last);
  } else if (mode == "calculation") {
    plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin,
                 W::State().Plot_Ymax);
    // Must follow the plot, which would otherwise cover the marks.
    G::Draw_Tool_Marks();
  } else if (mode == "graph3d") {
    // The data limits, not the view: a redraw shows the whole x span.
    G::Draw_Graph3D(P::Loaded(), P::Store().nperfiles, G::State().Xmin_Data, G::State().Xmax_Data, G::State().Ymin_Data,
                    G::State().Ymax_Data, G::State().View_Rotation, G::State().View_Elevation);
  } else if (mode == "graph3dsurf") {
    G::Draw_Surface3D(G::State().View_Rotation, G::State().View_Elevation);
  }
}

}  // namespace vanex_window_calls
