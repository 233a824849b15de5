// The 2-D plot of the loaded profiles with the curves and ticks of a Rietveld profile, and the marks of the fitting tool.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"
#include "window/vanex_plot_pending.hpp"

namespace vanex_graphics {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace VP = vanex_preferences;

namespace {

using Points = std::vector<double>;

// Red sits in the lowest byte, green in the next and blue above them, so rgb(0, 0, 200) gives
// 13107200. Nothing is clamped: a channel above 255 would spill into the next one.
int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

using detail::apply_text;
using detail::pick;
using detail::position_letter;

void marker_font(int size) { K::WGrTextFont(K::FontSans, 0, VP::Milli_To_Real(size), VP::Milli_To_Real_Double(size)); }

// The preference's line styles start at 0 for solid; the kit's at 1.
int kit_line(int style) { return std::max(style, 0) + 1; }

// One set of markers.
void markers(const Points& x, const Points& y, int size, int line_style, int kind, int line_colour, int marker_colour) {
  // An empty set returns before the font or a new plot is touched, so the kit is never asked for a
  // plot of no points.
  if (x.empty()) return;
  marker_font(size);
  K::IPgNewPlot(K::PgMarkerPlot, 1, static_cast<int>(x.size()));
  K::IPgStyle(1, pick(VP::Marker_Fill_Codes, kind), pick(VP::Marker_Codes, kind), kit_line(line_style), line_colour,
              marker_colour);
  K::IGrLineWidth(1);
  K::IPgMarker(1, pick(VP::Marker_Codes, kind));
  // Kind 1 ("-none-") has no symbol: nothing visible is drawn.
  if (pick(VP::Marker_Codes, kind) == 0) return;
  K::IPgXYPairs(x, y);
}
// A line needs two points, so a single one draws nothing here. A negative line style is not "no
// line" at this level: kit_line turns both -1 and 0 into 1, solid, and callers that want no line
// must test the style themselves.
void polyline(const Points& x, const Points& y, int line_style, int colour, int width) {
  if (x.size() < 2) return;
  K::IPgNewPlot(K::PgLinePlot, 1, static_cast<int>(x.size()));
  K::IPgStyle(1, 0, 0, kit_line(line_style), colour, colour);
  K::IPgLineType(1, kit_line(line_style));
  K::IGrLineWidth(std::max(width, 1));
  K::IPgXYPairs(x, y);
}

// The points of a column that hold numbers, x and the column both finite.
void finite_pairs(const P::Diffraction_Pattern& pat, const vx::rt::Vec<float>& col, Points& x, Points& y,
                  float shift = 0.0f) {
  x.clear();
  y.clear();
  // The column may be shorter than x or than npts, so the shortest of the three bounds the index.
  const int n = std::min({pat.npts, pat.x.size(), col.size()});
  for (int i = 1; i <= n; ++i) {
    const float v = col(i) + shift;
    // A dropped point leaves no gap: polyline joins its two neighbours directly.
    if (std::isfinite(pat.x(i)) && std::isfinite(v)) {
      x.push_back(pat.x(i));
      y.push_back(v);
    }
  }
}

// Both ends of a region belong to it, and a region whose minimum lies above its maximum matches
// nothing. The count is clamped to the size of the table before it is used as an index.
bool in_any_region(const P::Profile_Info& info, float x) {
  const int n = std::clamp(info.n_excl, 0, P::Max_Excluded_Regions);
  for (int k = 1; k <= n; ++k)
    if (info.excl_min(k) <= info.excl_max(k) && x >= info.excl_min(k) && x <= info.excl_max(k)) return true;
  return false;
}

// The points inside each excluded region drawn again in the excluded-region colour.
void overdraw_excluded(const P::Diffraction_Pattern& pat, const P::Profile_Info& info, const VP::Profile_Style& st,
                       bool mono, float xmin, float xmax) {
  const int c = VP::Preferences().excluded_colour;
  const int regions = std::clamp(info.n_excl, 0, P::Max_Excluded_Regions);
  Points x, y;
  for (int j = 1; j <= regions; ++j) {
    // Starts as true, so a region counts only when Excluded_Region_Points clears the flag.
    bool failed = true;
    Excluded_Region_Points(pat, info, j, xmin, xmax, failed);
    if (failed) continue;
    x.clear();
    y.clear();
    // The region's points come back through the shared Excl_X and Excl_Y, so they are copied out
    // and drawn before the next pass asks for another region.
    for (int i = 1; i <= State().Excl_X.size(); ++i) {
      if (!std::isfinite(State().Excl_X(i)) || !std::isfinite(State().Excl_Y(i))) continue;
      x.push_back(State().Excl_X(i));
      y.push_back(State().Excl_Y(i));
    }
    markers(x, y, st.marker_size, 0, st.marker_type, c, c);
    if (st.line_style >= 0 && !mono) polyline(x, y, st.line_style, c, st.line_pitch);
  }
}

// The first profile's fields where no profile is given: the store's first entry is blank then.
const P::Diffraction_Pattern& first_or_blank(const P::Loaded_Profiles& profiles) {
  // Static because a reference to it is returned and must outlive the call.
  static const P::Diffraction_Pattern blank{};
  return profiles.count() >= 1 ? profiles.pattern(1) : blank;
}

// With two or more profiles the multi-plot title is taken as it stands. For fewer, the single-plot
// title counts only if it is longer than four characters; otherwise the profile's own title is
// used up to "CELL:", so "PbSO4 CELL: 8.48" becomes "PbSO4".
std::string plot_title(const P::Loaded_Profiles& profiles, int n) {
  const auto& pref = VP::Preferences();
  if (n >= 2) return pref.multi_plot_title.trimmed();
  if (vx::rt::len_trim(pref.single_plot_title.view()) > 4) return pref.single_plot_title.trimmed();
  std::string t = (n >= 1 ? profiles.pattern(n) : first_or_blank(profiles)).title.trimmed();
  const auto cut = t.find("CELL:");
  if (cut != std::string::npos) t.resize(cut);
  return vx::rt::trim(t);
}

// Draws calculated, difference and background curves in kit plots, then the reflection ticks with
// plain graphics calls. It returns with the graphics area on the plot frame and the units set to
// the data range, so the caller has to put the window units back.
void prf_curves(const P::Diffraction_Pattern& pat, const P::Profile_Info& info, float xmin, float xmax, float ymin,
                float ymax) {
  const auto& pref = VP::Preferences();
  const bool mono = vx::rt::same(info.kind.view().substr(0, 10), "MONO");
  bool magnetic = false;
  // Label, position, phase and code are read with one index, so the shortest of the four lists
  // limits the loop.
  const int nrefl = std::clamp(info.n_refl, 0, std::min({info.refl_label.size(), info.refl_pos.size(),
                                                         info.refl_phase.size(), info.refl_code.size()}));
  // One label with "Mag." is enough to switch the whole profile to colouring by label, so the
  // search stops at the first.
  for (int i = 1; i <= nrefl && !magnetic; ++i) magnetic = info.refl_label(i).view().find("Mag.") != std::string_view::npos;
  Points x, y;
  if (W::State().Show_Ycalc && pat.ycalc.size() > 0) {
    finite_pairs(pat, pat.ycalc, x, y);
    if (mono) {
      markers(x, y, pref.calculated.marker_size, pref.calculated.line_style, pref.calculated.marker_style,
              pref.calculated.colour, pref.calculated.colour);
    } else {
      K::WGrTextFont(K::FontSans, 0, 0.008, 0.010);
      polyline(x, y, pref.calculated.line_style, pref.calculated.colour, pref.calculated.pitch);
    }
  }
  if (W::State().Show_Difference && pat.ycalc.size() > 0) {
    x.clear();
    y.clear();
    const int n = std::min({pat.npts, pat.x.size(), pat.y.size(), pat.ycalc.size()});
    for (int i = 1; i <= n; ++i) {
      float d = pat.y(i) - pat.ycalc(i);
      // Inside an excluded region the difference is drawn as zero, which keeps the curve unbroken
      // and flat there. Constant-step "MONO" profiles aside, with a base of -50 an observed 120
      // against a calculated 115 is drawn at -45, and an excluded point at -50.
      if (!mono && in_any_region(info, pat.x(i))) d = 0.0f;
      if (!std::isfinite(pat.x(i)) || !std::isfinite(d)) continue;
      x.push_back(pat.x(i));
      y.push_back(d + State().Refl_Band_Base);
    }
    if (mono) {
      markers(x, y, pref.difference.marker_size, pref.difference.line_style, pref.difference.marker_style,
              pref.difference.colour, pref.difference.colour);
    } else {
      K::WGrTextFont(K::FontSans, 0, 0.008, 0.010);
      polyline(x, y, pref.difference.line_style, pref.difference.colour, pref.difference.pitch);
    }
  }
  // The background has no style of its own: it takes the difference curve's markers and colour,
  // and is drawn as markers whether the profile is "MONO" or not.
  if (W::State().Show_Background && pat.bgr.size() > 0) {
    finite_pairs(pat, pat.bgr, x, y);
    markers(x, y, pref.difference.marker_size, pref.difference.line_style, pref.difference.marker_style,
            pref.difference.colour, pref.difference.colour);
  }
  // The ticks are joined in data coordinates, so the area and units must be set before the loop.
  // This also happens when the next test returns early, which gives the caller the same state to
  // undo either way.
  K::IGrArea(State().Plot_Frame(1), State().Plot_Frame(2), State().Plot_Frame(3), State().Plot_Frame(4));
  K::IGrUnits(xmin, ymin, xmax, ymax);
  K::IGrColourN(pref.reflection_colour);
  K::IGrLineWidth(std::max(pref.reflection_pitch, 1));
  if (!W::State().Show_Reflexions || info.n_phases < 1) return;
  // "ixel" matches the word with either a capital or a small first letter; such an axis keeps the
  // ordinary tick colours.
  const bool distance = pat.scat_var.trimmed() == "Distance" && pat.x_label.view().find("ixel") == std::string_view::npos;
  for (int i = 1; i <= nrefl; ++i) {
    const int f = info.refl_phase(i);
    // Phases beyond the tick rows (16, or the profile's own count) get no mark.
    if (f < 1 || f > State().PRF_Nphases) continue;
    int colour = pref.reflection_colour;
    if (distance) {
      // The entry counts from 1 and the colour table from 0. This choice goes before the magnetic
      // one when both apply.
      colour = Distance_Colours[Distance_Colour_Entry(info.refl_code(i)) - 1];
    } else if (magnetic) {
      const std::string_view label = info.refl_label(i).view();
      // The longer text is tested first because it also contains "Mag.": in the other order every
      // mixed reflection would turn red instead of blue.
      if (label.find("Nuc.+Mag.") != std::string_view::npos) {
        colour = rgb(0, 0, 255);
      } else if (label.find("Mag.") != std::string_view::npos) {
        colour = rgb(255, 0, 0);
      }
    }
    K::IGrColourN(colour);
    const float xr = info.refl_pos(i);
    // Each phase has its own top and bottom offset, both added to the base that also carries the
    // difference curve, so ticks and curve move together when the base changes.
    Framed_Join(xr, State().Refl_Band_Base + State().Refl_Tick_Top(f), xr,
               State().Refl_Band_Base + State().Refl_Tick_Bottom(f));
  }
}

void legend(const P::Loaded_Profiles& profiles, int n) {
  const auto& pref = VP::Preferences();
  const int pos = pref.legend.position;
  // Positions 2 to 4 select a place and the others mean no legend. The limit of 32 is on the
  // profiles loaded, not on the n drawn.
  if (pos <= 1 || pos > 4 || profiles.count() > 32) return;
  const double x = (pos == 2 ? 0.18 : pos == 3 ? 0.7 : 0.87) * static_cast<double>(State().Window_Units(3));
  for (int i = 1; i <= n; ++i) {
    const VP::Profile_Style& st = pref.profile_styles(VP::Profile_Style_Row(i));
    K::WGrTextFont(pick(VP::Font_Codes, pref.legend.font), pick(VP::Text_Style_Codes, pref.legend.style),
                   VP::Milli_To_Real(pref.legend.size), VP::Milli_To_Real_Double(pref.legend.size));
    // A one-point plot is opened for each entry so that set 1 can take that profile's style before
    // its key is written.
    K::IPgNewPlot(K::PgLineMarkerPlot, 1, 1);
    K::IPgStyle(1, pick(VP::Marker_Fill_Codes, st.marker_type), pick(VP::Marker_Codes, st.marker_type), 1,
                st.line_colour, st.marker_colour);
    K::IPgMarker(1, pick(VP::Marker_Codes, st.marker_type));
    K::IGrColourN(st.line_colour);
    // Rows go down by 0.02 of the window height: the first is at 0.8 and the 32nd at 0.18.
    // Profiles hidden in the plot keep their row, since Profile_Shown is not consulted here.
    const double y = (0.8 - 0.02 * (i - 1)) * static_cast<double>(State().Window_Units(4));
    K::IPgKeyEntry(1, x, y, profiles.info(i).file_name.trimmed());
  }
}

}  // namespace

void Draw_Fitting_Marks(float xmin, float xmax, float ymin, float ymax) {
  // Written as negations so that a NaN limit is turned away as well as an empty or reversed range.
  if (!(xmin < xmax) || !(ymin < ymax)) return;
  const auto& job = vanex_fit_setup::State().Job;
  K::IGrArea(State().Plot_Frame(1), State().Plot_Frame(2), State().Plot_Frame(3), State().Plot_Frame(4));
  K::IGrUnits(xmin, ymin, xmax, ymax);
  // The mark size follows the view: a range from 10 to 110 gives 0.3 in x units.
  const float r = 0.003f * (xmax - xmin);
  const float dx = job.x_fin - job.x_ini;
  // Slope and intercept of the straight line between the two end marks, used below as the foot of
  // each peak. Ends at (10, 100) and (20, 200) give s = 10 and c = 0, so a peak at 15 stands on
  // 150. Equal x values give slope 0 instead of a division by zero.
  const float s = dx != 0.0f ? (job.y_fin - job.y_ini) / dx : 0.0f;
  const float c = job.y_ini - job.x_ini * s;
  auto mark = [r](float x, float y) { Draw_Background_Point(x, y, r); };
  if (job.ini_set) {
    mark(job.x_ini, job.y_ini);
    if (job.fin_set) {
      K::IGrLineWidth(1);
      const auto& b = W::State().Background_Points;
      const int nb = std::min(b.n, W::Max_List_Points);
      for (int i = 1; i <= nb; ++i) mark(b.x(i), b.y(i));
      K::IGrColourN(rgb(0, 0, 200));
      for (int i = 2; i <= nb; ++i) Framed_Join(b.x(i - 1), b.y(i - 1), b.x(i), b.y(i));
      for (int i = 1; i <= vanex_fit_setup::Max_Fit_Peaks; ++i) {
        const auto& pk = job.peaks(i);
        // Peaks are filled from 1 without gaps as far as this loop is concerned: the first one
        // without a marked top ends it.
        if (!pk.top_marked) break;
        mark(pk.pos, pk.intensity);
        K::IGrColourN(rgb(0, 0, 255));
        Framed_Join(pk.pos, pk.intensity, pk.pos, s * pk.pos + c);
        if (pk.flank_marked) {
          // While marks are drawn, the two shift fields are read as the x and y of the flank
          // point. Its partner is mirrored about the peak: a top at 30 with a flank at 29 gives
          // 31.
          const float x2 = pk.shift_alpha, y2 = pk.shift_beta, xm = 2.0f * pk.pos - x2;
          mark(x2, y2);
          mark(xm, y2);
          K::IGrColourN(rgb(0, 0, 255));
          Framed_Join(x2, y2, xm, y2);
        }
      }
    }
  }
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(State().Window_Units(1), State().Window_Units(2), State().Window_Units(3), State().Window_Units(4));
}

void Draw_Graph2D(const P::Loaded_Profiles& profiles, int n, float xmin, float xmax, float ymin, float ymax) {
  const auto& pref = VP::Preferences();
  n = std::clamp(n, 0, profiles.count());
  // The limits are recorded as they were passed, before the lines below replace an unusable range.
  Graphics_Access::Values().Drawn_Window = {xmin, xmax, ymin, ymax};
  // A view the kit would refuse (empty, reversed or not finite) is drawn as the nearest range it takes.
  if (!(xmax - xmin > 0.0f) || !std::isfinite(xmax - xmin)) xmin = 0.0f, xmax = 1.0f;
  if (!(ymax - ymin > 0.0f) || !std::isfinite(ymax - ymin)) ymin = 0.0f, ymax = 1.0f;

  // Selects the drawing target, so it comes before any drawing; the handle goes back to
  // End_Plot_Picture at the end.
  const int bitmap = detail::Begin_Plot_Picture();

  const auto U = [](int i) { return static_cast<double>(State().Window_Units(i)); };
  const auto F = [](int i) { return static_cast<double>(State().Plot_Frame(i)); };
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  K::IPgArea(F(1), F(2), F(3), F(4));
  K::IGrBackground(pref.frame_background);
  K::IGrAreaClear();
  K::IGrColourN(pref.frame_foreground);
  K::IGrFillPattern(K::FillSolid);
  // The frame is held as fractions but the rectangle wants window units, hence the products: 0.1
  // of a width of 1200 is 120. This relies on the window units starting at 0.
  K::IGrRectangle(F(1) * U(3), F(2) * U(4), F(3) * U(3), F(4) * U(4));
  // The kit takes both minima first and then both maxima, unlike this function's own parameters.
  K::IPgUnits(xmin, ymin, xmax, ymax);

  std::vector<double> x, y, lo, hi;
  for (int k = 1; k <= n; ++k) {
    if (!W::State().Profile_Shown(k)) continue;
    const auto& pat = profiles.pattern(k);
    const auto& info = profiles.info(k);
    const VP::Profile_Style& st = pref.profile_styles(VP::Profile_Style_Row(k));
    const bool mono = vx::rt::same(info.kind.view().substr(0, 10), "MONO");
    x.clear();
    y.clear();
    lo.clear();
    hi.clear();
    const int np = std::min({pat.npts, pat.x.size(), pat.y.size()});
    // Bars need a sigma for every point used, so a shorter sigma column turns them off for the
    // whole profile.
    const bool bars = mono && pat.sigma.size() >= np;
    for (int i = 1; i <= np; ++i) {
      if (!std::isfinite(pat.x(i)) || !std::isfinite(pat.y(i))) continue;
      x.push_back(pat.x(i));
      y.push_back(pat.y(i));
      if (bars) {
        // A sigma that is no number becomes a bar of zero length, which keeps lo and hi as long as
        // x.
        const float sg = std::isfinite(pat.sigma(i)) ? pat.sigma(i) : 0.0f;
        lo.push_back(pat.y(i) - sg);
        hi.push_back(pat.y(i) + sg);
      }
    }
    markers(x, y, st.marker_size, st.line_style, st.marker_type, st.line_colour, st.marker_colour);
    // The bars belong to the plot that markers has just opened, even if its symbol is "-none-", so
    // they must come before polyline starts another.
    if (bars && !x.empty()) {
      K::IPgStyle(1, 0, 0, 1, st.line_colour, st.line_colour);
      K::IPgErrorBars(x, lo, hi);
    }
    if (st.line_style >= 0 && !mono) polyline(x, y, st.line_style, st.line_colour, st.line_pitch);
    if (W::State().Show_Calculated(k) && pat.ycalc.size() > 0) {
      std::vector<double> cx, cy;
      finite_pairs(pat, pat.ycalc, cx, cy);
      K::WGrTextFont(K::FontSans, 0, 0.008, 0.010);
      polyline(cx, cy, pref.calculated.line_style, pref.calculated.colour, pref.calculated.pitch);
    }
    // Comes last for the profile, so the excluded colour covers the points and line already drawn.
    if (pref.show_excluded && info.n_excl > 0) overdraw_excluded(pat, info, st, mono, xmin, xmax);
  }

  K::IGrLineWidth(1);
  if (pref.title.position > 1) {
    apply_text(pref.title);
    K::IPgTitle(plot_title(profiles, n), std::string(1, position_letter(pref.title.position)));
  }
  K::IGrLineWidth(1);
  K::IPgYNumberAngle(0.0);
  apply_text(pref.y_scale);
  K::IPgYScale("TN");
  if (profiles.prf_present && pref.hide_negative) {
    double gx = 0.0, g0 = 0.0;
    K::IPgUnitsToGrUnits(0.0, 0.0, gx, g0);
    // Paints the left margin over the scale numbers below zero. With the frame bottom at 80 and
    // zero at 200 it fills from 72 to 180, stopping short of the number at zero. It has to follow
    // the y scale, which it covers, and precede the y label, which it would otherwise wipe out.
    if (g0 > F(2) * U(4)) {
      K::IGrFillPattern(K::FillSolid);
      K::IGrColourN(pref.frame_background);
      K::IGrRectangle(0.0, 0.9 * F(2) * U(4), F(1) * U(3), 0.9 * g0);
    }
  }
  K::IPgXNumberAngle(0.0);
  apply_text(pref.x_scale);
  K::IPgXAxisPos(ymin);
  K::IPgXScale("TN");
  if (pref.y_label.position > 1) {
    const P::Diffraction_Pattern& first = first_or_blank(profiles);
    // This writes to the shared state, so the title stays in force after the drawing ends.
    if (!first.y_label.blank() && !profiles.prf_present) W::Set_Y_Axis_Title(first.y_label.view());
    apply_text(pref.y_label);
    K::IPgYLabel(W::State().Y_Axis_Title.trimmed(),
                 VP::YLabel_Position_Codes[std::clamp(pref.y_label.position, 1, 10) - 1]);
  }
  if (pref.x_label.position > 1) {
    apply_text(pref.x_label);
    K::IPgXLabel(W::State().X_Axis_Title.trimmed(), std::string(1, position_letter(pref.x_label.position)));
  }
  if (profiles.prf_present) {
    const int p = profiles.prf_active;
    // The active profile must be among the n drawn, not merely loaded: a smaller n than prf_active
    // ends in a stop.
    if (p < 1) vx::rt::stop(Fault_Prf_Below);
    if (p > n) vx::rt::stop(Fault_Prf_Above);
    prf_curves(profiles.pattern(p), profiles.info(p), xmin, xmax, ymin, ymax);
  }
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  if (W::State().Target_At_Centre) {
    K::IGrLineWidth(1);
    K::IGrFillPattern(K::FillOutline);
    K::IGrColourN(0);
    K::IGrJoin(0.5 * U(3), F(2) * U(4), 0.5 * U(3), F(4) * U(4));
    K::IGrJoin(F(1) * U(3), 0.5 * U(4), F(3) * U(3), 0.5 * U(4));
    // Both rectangles are fixed in window units around (600, 400), while the cross follows the
    // units; they share a centre when the units run to 1200 by 800.
    K::IGrRectangle(500.0, 320.0, 700.0, 480.0);
    K::IGrRectangle(400.0, 240.0, 800.0, 560.0);
  }
  K::IGrLineWidth(2);
  K::IGrColourN(0);
  // Drawn after the curves so that nothing at the edge covers the border.
  K::IPgBorder();
  K::IGrLineWidth(1);
  legend(profiles, n);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  detail::End_Plot_Picture(bitmap);
}

int detail::Begin_Plot_Picture() {
  // For hardcopy the target already selected is left alone, and the 0 returned is not used by
  // End_Plot_Picture.
  if (State().Hardcopy_Drawing) return 0;
  int bitmap = 0;
  K::IGrSelect(K::TargetWindow, 0);
  // At least one pixel each way, so a window reporting size 0 still gets a bitmap.
  const int width = std::max(K::WInfoWindow(0, 1), 1), height = std::max(K::WInfoWindow(0, 2), 1);
  // A picture of the window's size is cleared whole by every plot and drawn again: a new one would be the same
  // picture, its memory taken from the system afresh at every redraw.
  if (W::State().Main_Window_Bitmap != 0) {
    // The size query reports on the selected target, so the bitmap has to be selected before it is
    // measured.
    K::IGrSelect(K::TargetBitmap, W::State().Main_Window_Bitmap);
    if (K::WInfoGrTarget(1) == width && K::WInfoGrTarget(2) == height) bitmap = W::State().Main_Window_Bitmap;
  }
  if (bitmap == 0) {
    // The old bitmap may be the current target, so the window is selected before it is destroyed.
    // The stored handle is then cleared until the new one exists.
    K::IGrSelect(K::TargetWindow, 0);
    if (W::State().Main_Window_Bitmap != 0) K::WBitmapDestroy(W::State().Main_Window_Bitmap);
    W::Set_Main_Window_Bitmap(0);
    K::WBitmapCreate(bitmap, width, height);
    W::Set_Main_Window_Bitmap(bitmap);
  }
  K::IGrSelect(K::TargetBitmap, bitmap);
  return bitmap;
}

void detail::End_Plot_Picture(int bitmap) {
  if (State().Hardcopy_Drawing) return;
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(bitmap);
}

}  // namespace vanex_graphics

namespace vanex_window_calls {

void plot_graph2d(const vanex_profile_store::Loaded_Profiles& profiles, int n, float xmin, float xmax, float ymin,
                  float ymax) {
  // Draw_Graph2D does not make this note itself, so a direct call to it leaves the note out.
  vanex_plot_pending::Note("plot_graph2d");
  vanex_graphics::Draw_Graph2D(profiles, n, xmin, xmax, ymin, ymax);
}

}  // namespace vanex_window_calls
