/*
 * Turns mouse messages over the 2-D plot into zooms, clicks, peak and background edits and
 * status-bar read-outs. A position arrives as fractions of the window, becomes graphics units for
 * drawing and plot units for the data, and these conversions need the ranges of an earlier
 * drawing. A left press opens a drag, moves redraw its figure and the release decides between zoom
 * and click; the press point, last point and drag state live in Mouse_Access between messages. The
 * drag figure is drawn by exclusive or, so each drawing must be repeated at exactly the same point
 * to vanish.
 */
#include "window/vanex_win_root_mouse.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_win_root_mouse_internal.hpp"
#include "window/vanex_win_root_mouse_support.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;
namespace P = vanex_profile_store;
using ORVL_GUI_Messages::Show_Error_Message;

// Applies Bragg's law at a fixed d-spacing: the sine of theta grows in proportion to the
// wavelength. For 60 degrees and a wavelength half as long, sin 30 = 0.5 becomes 0.25, theta about
// 14.48 and the result about 28.96. A wavelength that is zero, negative or not a number returns
// the angle unchanged.
float Twotheta_For_Lambda(float two_theta, float lambda_a, float lambda_b) {
  if (!(lambda_a > 0.0f) || !(lambda_b > 0.0f)) return two_theta;
  return 2.0f * orvl_math_general::asind_sp((lambda_b / lambda_a) * orvl_math_general::sind_sp(two_theta / 2.0f));
}

// Edits a copy of the list and hands it back through Edit_Peak_List, so a refused edit leaves the
// shared list untouched. Nothing happens when both flags are set or both are clear.
void Edit_Peak_Point(float x, float y, bool insert, bool remove) {
  auto pl = W::State().Peak_List;
  if (insert && !remove) {
    // Tested before the count grows, because the new peak is written at position n + 1.
    if (pl.n >= W::Max_List_Points) {
      Show_Error_Message(Msg_Peak_Limit);
      return;
    }
    const int old_n = pl.n;
    float b = 0.0f;  // an empty list has no neighbour to lend a background
    if (old_n >= 1) {
      // The clamp keeps the index usable when x lies outside the listed peaks. Between two
      // neighbours the new peak gets their mean background, 10 and 14 giving 12; at the last peak,
      // or with a single one, it takes that peak's value.
      const int k = std::clamp(orvl_math_general::locate_r(pl.pos, old_n, x), 1, old_n);
      b = k < old_n ? 0.5f * (pl.background(k) + pl.background(k + 1)) : pl.background(old_n);
    }
    pl.n = old_n + 1;
    pl.pos(pl.n) = x;
    pl.intensity(pl.n) = y;
    pl.background(pl.n) = b;
    // The peak was appended at the end, so the list is put back in order of position, which the
    // neighbour search above relies on. Intensity and background move along with their position.
    vanex_search::Sort_Points_By_X(pl.pos, pl.intensity, pl.n, &pl.background);
    W::Edit_Peak_List(pl);
  } else if (remove && !insert) {
    // One percent of the visible width on either side counts as a hit. With limits 20 and 120 this
    // is 1, so a click at 45.3 matches peaks between 44.3 and 46.3.
    const float t = 0.01f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
    for (int i = 1; i <= pl.n; ++i) {
      // The first match in list order is removed, not the nearest, and only one peak goes per
      // click.
      if (x - t < pl.pos(i) && pl.pos(i) < x + t) {
        for (int j = i; j < pl.n; ++j) {
          pl.pos(j) = pl.pos(j + 1);
          pl.intensity(j) = pl.intensity(j + 1);
          pl.background(j) = pl.background(j + 1);
        }
        // Clears the slot freed by the shift while n still points at it; the count is lowered
        // afterwards.
        pl.pos(pl.n) = pl.intensity(pl.n) = pl.background(pl.n) = 0.0f;
        --pl.n;
        W::Edit_Peak_List(pl);
        return;
      }
    }
    Show_Error_Message(Msg_No_Peak);
  }
}

// Follows the same scheme as the peak edit, on a copy handed back at the end, but a background
// point has no value to borrow from its neighbours.
void Edit_Background_Point(float x, float y, bool insert, bool remove) {
  auto bp = W::State().Background_Points;
  if (insert && !remove) {
    if (bp.n >= W::Max_List_Points) {
      Show_Error_Message(Msg_Background_Limit);
      return;
    }
    ++bp.n;
    bp.x(bp.n) = x;
    bp.y(bp.n) = y;
    vanex_search::Sort_Points_By_X(bp.x, bp.y, bp.n);
    W::Edit_Background_Points(bp);
  } else if (remove && !insert) {
    const float tx = 0.01f * (W::State().Plot_Xmax - W::State().Plot_Xmin);
    // A point must be hit in height as well as in x, unlike a peak. With y limits 0 and 5000 the
    // click may miss by less than 50.
    const float ty = 0.01f * (W::State().Plot_Ymax - W::State().Plot_Ymin);
    for (int i = 1; i <= bp.n; ++i) {
      if (x - tx < bp.x(i) && bp.x(i) < x + tx && y - ty < bp.y(i) && bp.y(i) < y + ty) {
        for (int j = i; j < bp.n; ++j) {
          bp.x(j) = bp.x(j + 1);
          bp.y(j) = bp.y(j + 1);
        }
        bp.x(bp.n) = bp.y(bp.n) = 0.0f;
        --bp.n;
        W::Edit_Background_Points(bp);
        return;
      }
    }
    Show_Error_Message(Msg_No_Background);
  }
}

namespace mouse {

// Drawn_Window holds x low, x high, y low, y high, while Plot_Frame and Window_Units hold left,
// bottom, right, top; mixing up the two orders swaps coordinates silently. An empty, reversed or
// not-a-number range gives false.
bool have_drawing() {
  const auto& d = G::State().Drawn_Window;
  return d(1) < d(2) && d(3) < d(4);
}

void to_graphics(float fx, float fy, float& gx, float& gy) {
  const auto& u = G::State().Window_Units;
  gx = u(1) + fx * (u(3) - u(1));
  gy = u(2) + fy * (u(4) - u(2));
}

// Measures how far the point lies across the plot frame and takes the same share of the drawn
// range. With a frame from 0.1 to 0.9 and a range from 20 to 100, 0.3 is a quarter of the way and
// gives 40. The work is done in double and rounded once at the end. Points outside the frame
// extrapolate beyond the range.
void fraction_to_plot(double fx, double fy, float& x, float& y) {
  const auto v = [](float a) { return static_cast<double>(a); };
  const auto& f = G::State().Plot_Frame;
  const auto& d = G::State().Drawn_Window;
  x = static_cast<float>(v(d(1)) + (fx - v(f(1))) / (v(f(3)) - v(f(1))) * (v(d(2)) - v(d(1))));
  y = static_cast<float>(v(d(3)) + (fy - v(f(2))) / (v(f(4)) - v(f(2))) * (v(d(4)) - v(d(3))));
}

// Undoes to_graphics to regain the window fraction, then follows the same path as a pointer
// position. The fraction stays in double in between.
void to_plot(float gx, float gy, float& x, float& y) {
  const auto v = [](float a) { return static_cast<double>(a); };
  const auto& u = G::State().Window_Units;
  fraction_to_plot((v(gx) - v(u(1))) / (v(u(3)) - v(u(1))), (v(gy) - v(u(2))) / (v(u(4)) - v(u(2))), x, y);
}

// Reverse of to_plot: 40 in a range from 20 to 100 becomes fraction 0.3 of the window for a frame
// from 0.1 to 0.9, then graphics units. It divides by the drawn range, which must therefore not be
// empty.
void to_graphics_of_plot(float x, float y, float& gx, float& gy) {
  const auto v = [](float a) { return static_cast<double>(a); };
  const auto& f = G::State().Plot_Frame;
  const auto& d = G::State().Drawn_Window;
  const double fx = v(f(1)) + (v(x) - v(d(1))) / (v(d(2)) - v(d(1))) * (v(f(3)) - v(f(1)));
  const double fy = v(f(2)) + (v(y) - v(d(3))) / (v(d(4)) - v(d(3))) * (v(f(4)) - v(f(2)));
  to_graphics(static_cast<float>(fx), static_cast<float>(fy), gx, gy);
}

// The edges count as inside; a coordinate that is not a number counts as outside.
bool inside_drawn(float x, float y) {
  const auto& d = G::State().Drawn_Window;
  return d(1) <= x && x <= d(2) && d(3) <= y && y <= d(4);
}

// This and the next three give the frame's edges in graphics units, since Plot_Frame itself holds
// only fractions of the window.
float frame_left() {
  return G::State().Window_Units(1) +
         G::State().Plot_Frame(1) * (G::State().Window_Units(3) - G::State().Window_Units(1));
}
float frame_right() {
  return G::State().Window_Units(1) +
         G::State().Plot_Frame(3) * (G::State().Window_Units(3) - G::State().Window_Units(1));
}
float frame_bottom() {
  return G::State().Window_Units(2) +
         G::State().Plot_Frame(2) * (G::State().Window_Units(4) - G::State().Window_Units(2));
}
float frame_top() {
  return G::State().Window_Units(2) +
         G::State().Plot_Frame(4) * (G::State().Window_Units(4) - G::State().Window_Units(2));
}

// Removes blanks at the end only, so the leading padding of a formatted number remains.
std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// adjustl moves the leading blanks to the end, where trim then removes them together with the
// others.
std::string trimmed_both(std::string_view s) { return std::string(vx::rt::trim(vx::rt::adjustl(std::string(s)))); }

// Makes the whole window the drawing area in graphics units. It has to precede the band, whose
// corners are in these units, and follow code that has set the area to the plot frame.
void select_window_units() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(G::State().Window_Units(1), G::State().Window_Units(2), G::State().Window_Units(3),
              G::State().Window_Units(4));
}

void read_out_xy(float x, float y) {
  K::WindowOutStatusBar(3, " X= " + trimmed_right(vx::rt::sformat("(f12.4)", x)));
  K::WindowOutStatusBar(4, " Y= " + trimmed_right(vx::rt::sformat("(f12.1)", y)));
}

void arrow(float gx0, float gy0, float gx1, float gy1) {
  const double x0 = gx0, y0 = gy0, x1 = gx1, y1 = gy1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::hypot(dx, dy);
  // Without a length there is no direction, and the division below would fail.
  if (!(len > 0.0)) return;
  K::IGrJoin(x0, y0, x1, y1);
  // A head of 15 units, its two strokes 25 degrees off the shaft.
  const double head = std::min(15.0, len), c = std::cos(0.436332), s = std::sin(0.436332);
  // A vector from the tip back along the shaft, no longer than the shaft itself, which the two
  // strokes turn to either side. For an arrow from (0, 0) to (100, 0) it is (-15, 0), and the
  // strokes end near (86.4, -6.3) and (86.4, 6.3).
  const double ux = -dx / len * head, uy = -dy / len * head;
  K::IGrJoin(x1, y1, x1 + c * ux - s * uy, y1 + s * ux + c * uy);
  K::IGrJoin(x1, y1, x1 + c * ux + s * uy, y1 - s * ux + c * uy);
}

}  // namespace mouse

namespace {

using namespace mouse;

// Besides the status bar this keeps Pointer_Inside up to date, which a later click in calculation
// mode reads.
void read_out(float x, float y) {
  if (inside_drawn(x, y)) {
    Mouse_Access::Values().Pointer_Inside = true;
    int n = 0;
    // The count is limited to the size of the x array, so the search stays within it. Without a
    // profile or points N is shown as 0.
    if (P::Store().nperfiles >= 1 && P::Pattern(1).npts >= 1)
      n = orvl_math_general::locate_r(P::Pattern(1).x, std::min(P::Pattern(1).npts, P::Pattern(1).x.size()), x);
    K::WindowOutStatusBar(2, " N= " + trimmed_right(vx::rt::sformat("(i6)", n)));
    read_out_xy(x, y);
  } else {
    Mouse_Access::Values().Pointer_Inside = false;
    for (int part = 2; part <= 4; ++part) K::WindowOutStatusBar(part, " ");
  }
}

// The band by exclusive or, so that a second drawing takes it away; the kit's drawing mode is shared by every
// target, so it goes back to normal at once, or the next plot would be drawn inverted.
void band(float gx, float gy) {
  K::IGrColour("Yellow");
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillOutline);
  // One corner stays at the press point and only the other follows the pointer, so passing the
  // last point again repeats the same rectangle.
  K::IGrRectangle(Mouse_Access::Values().Press_Point(1), Mouse_Access::Values().Press_Point(2), gx, gy);
  K::IGrPlotMode(K::DrawNormal);
}

// Which figure the press put on screen, so that a switch of the lines during the drag still erases what is there.
bool Lines_Drawn = false;

// The spectral lines of the d-spacing seen at the graphics x, over the drawn window's height, by exclusive or.
void spectral_lines(float gx, float gy) {
  float x = 0, y = 0;
  to_plot(gx, gy, x, y);
  const auto& d = G::State().Drawn_Window;
  const auto& pat = P::Pattern(1);
  // The wavelengths are read only when a profile is loaded; otherwise they are zero and only the
  // pointer's own line can appear.
  const float lambda1 = P::Store().nperfiles >= 1 ? pat.x_conversion(1) : 0.0f;
  const float lambda2 = P::Store().nperfiles >= 1 ? pat.x_conversion(2) : 0.0f;
  const float kbeta = P::Store().nperfiles >= 1 ? pat.x_conversion(4) : 0.0f;
  struct Line {
    const char* colour;
    float lambda;
  };
  const Line lines[4] = {{"Yellow", lambda1}, {"Magenta", lambda2}, {"Green", kbeta},
                         {"cyan", vanex_dialogs::Tungsten_L_Alpha1}};
  // From here the drawing area is the plot frame in plot units, so a line is given directly by its
  // x and the drawn y range. The window units are restored at the end for the caller.
  K::IGrArea(G::State().Plot_Frame(1), G::State().Plot_Frame(2), G::State().Plot_Frame(3), G::State().Plot_Frame(4));
  K::IGrUnits(d(1), d(3), d(2), d(4));
  K::IGrLineWidth(1);
  K::IGrPlotMode(K::DrawExclusiveOr);
  for (int k = 1; k <= 4; ++k) {
    if (W::State().Spectral_Line_Shown(k) != 1) continue;
    // Without a positive wavelength there is no such line (K-alpha1 is the pointer itself).
    if (k > 1 && (!(lambda1 > 0.0f) || !(lines[k - 1].lambda > 0.0f))) continue;
    // The first line stands at the pointer; the others move to the angle where their wavelength
    // would show the same d-spacing.
    const float xl = k == 1 ? x : Twotheta_For_Lambda(x, lambda1, lines[k - 1].lambda);
    K::IGrColour(lines[k - 1].colour);
    K::IGrJoin(xl, d(3), xl, d(4));
  }
  K::IGrPlotMode(K::DrawNormal);
  select_window_units();
}

// The found reflections shown or erased after a search at (x, y) of the plot.
void show_search(const Found_Refl_Record& r, bool prf, float x, float y) {
  if (r.erase) {
    vanex_window_calls::Refresh_Plot_Window();
    return;
  }
  if (!r.show || r.count < 1) return;
  vx::rt::Vec<vx::rt::Text<30>> labels(r.count);
  vx::rt::Vec<int> numbers(r.count);
  for (int k = 1; k <= r.count; ++k) {
    numbers(k) = r.numbers(k);
    if (prf) {
      labels(k) = P::Info(P::Store().ProfilePRFactive).refl_label(r.numbers(k)).view();
    } else {
      labels(k) = W::State().HKL_Marks(r.numbers(k)).label.view();
    }
  }
  // The repaint removes the marks of the previous search, so it must come before the new
  // highlights and the hint box.
  vanex_window_calls::Refresh_Plot_Window();
  if (prf) {
    G::Highlight_PRF_Reflections(P::Loaded(), r.count, numbers);
  } else {
    G::Highlight_HKL_Gen_Reflections(r.count, numbers);
  }
  select_window_units();
  // The hint box is placed by x and y in plot units, so the plotting area and its units are set to
  // the frame and the drawn range first.
  const auto& d = G::State().Drawn_Window;
  K::IPgArea(G::State().Plot_Frame(1), G::State().Plot_Frame(2), G::State().Plot_Frame(3), G::State().Plot_Frame(4));
  K::IPgUnits(d(1), d(3), d(2), d(4));
  G::Draw_Hint_Box(x, y, r.count, prf ? 30 : 12, labels);
}

bool live_prf() {
  return vanex_preferences::Preferences().live_reflexions && P::Store().ProfilePRFpresent && W::State().Show_Reflexions;
}

// The PRF result goes into the shared record because a later click copies it to the clipboard. The
// HKL search uses a record of its own and so cannot overwrite it.
void live_reflections(float x, float y) {
  if (live_prf()) {
    Search_PRF_Refl(x, y, Mouse_Access::Values().Found_Refl);
    show_search(Mouse_Access::Values().Found_Refl, true, x, y);
  }
  if (vanex_hkl_gen::Tool().active && W::State().N_HKL_Marks >= 1) {
    Found_Refl_Record hkl;
    Search_HKLGen_Refl(x, y, hkl);
    show_search(hkl, false, x, y);
  }
}

// Without live reflections the saved bitmap is put back, which removes the outline the release has
// drawn. With them, the plot is drawn anew when no reflections are on show; otherwise the click
// copies those found by the last pointer move.
void click_in_plot(float x0, float y0, bool multi) {
  if (!vanex_preferences::Preferences().live_reflexions) {
    if (W::State().Main_Window_Bitmap != 0) K::WBitmapPut(W::State().Main_Window_Bitmap);
  } else if (!P::Store().ProfilePRFpresent || !W::State().Show_Reflexions) {
    vanex_window_calls::plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax,
                                     W::State().Plot_Ymin, W::State().Plot_Ymax);
  } else if (Mouse_Access::Values().Found_Refl.count >= 1) {
    Copy_Refl_To_Clipboard(Mouse_Access::Values().Found_Refl.count, Mouse_Access::Values().Found_Refl.numbers);
  }
  if (!multi) return;
  // Zero stands for no pattern found, as patterns count from 1.
  int profile = 0;
  Search_Pointed_Pattern(x0, y0, profile);
  // No profile holds the pointer's x: the field is cleared rather than left naming an earlier one.
  K::WindowOutStatusBar(2, profile >= 1 ? "Pointed Pattern " + vx::rt::sformat("(i4)", profile) : std::string(" "));
}

void click_in_calculation(float x0, float y0) {
  // Clicks in the margins edit nothing, but the plot is still drawn again below, which also
  // removes the release's outline.
  if (Mouse_Access::Values().Pointer_Inside) {
    switch (W::State().Tool_State) {
      case 1: {
        // Without a profile the text is empty, so neither comparison holds and the click selects
        // nothing.
        const std::string var = P::Store().nperfiles >= 1
                                    ? ORVL_Text_Tools::Lower_Case_Copy(P::Pattern(1).scat_var.trimmed())
                                    : std::string();
        if (var == "2theta") Select_Fitting_Peaks(x0, y0, false);
        if (var == "tof") Select_Fitting_Peaks(x0, y0, true);
        break;
      }
      case 2:
        Edit_Peak_Point(x0, y0, W::State().Peak_Insert_Mode, W::State().Peak_Delete_Mode);
        break;
      case 3:
        Edit_Background_Point(x0, y0, W::State().Background_Insert_Mode, W::State().Background_Delete_Mode);
        break;
      default: break;
    }
  }
  vanex_window_calls::Plot_Current_Mode();
}

void left_press(float gx, float gy) {
  // Button releases are delivered only while a drag is open; left_release switches them off again.
  K::WMessageEnable(K::MouseButUp, 1);
  Mouse_Access::Values().Drag_State = 1;
  // The last point starts at the press point, where the first figure is drawn, so the first move
  // or the release erases the right one.
  Mouse_Access::Values().Press_Point(1) = Mouse_Access::Values().Last_Point(1) = gx;
  Mouse_Access::Values().Press_Point(2) = Mouse_Access::Values().Last_Point(2) = gy;
  select_window_units();
  // Fixed for the whole drag, because the figure has to be erased by the same routine that drew
  // it.
  Lines_Drawn = W::State().Spectral_Lines_On;
  if (Lines_Drawn) {
    spectral_lines(gx, gy);
  } else {
    band(gx, gy);
  }
}

void left_release(float gx, float gy) {
  Mouse_Access::Values().Drag_State = 0;
  K::WMessageEnable(K::MouseButUp, 0);
  select_window_units();
  if (Lines_Drawn) {
    // The lines never zoom and never click.
    spectral_lines(Mouse_Access::Values().Last_Point(1), Mouse_Access::Values().Last_Point(2));
    return;
  }
  // This second drawing erases the band. The rectangle below is drawn in normal mode and stays
  // until the plot is repainted.
  band(Mouse_Access::Values().Last_Point(1), Mouse_Access::Values().Last_Point(2));
  K::IGrFillPattern(K::FillOutline);
  K::IGrRectangle(Mouse_Access::Values().Press_Point(1), Mouse_Access::Values().Press_Point(2), gx, gy);
  Mouse_Access::Values().Last_Point(1) = gx;
  Mouse_Access::Values().Last_Point(2) = gy;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  to_plot(Mouse_Access::Values().Press_Point(1), Mouse_Access::Values().Press_Point(2), x0, y0);
  to_plot(gx, gy, x1, y1);
  const std::string mode = W::State().Plot_Mode.trimmed();
  // Only the horizontal distance, in plot units, separates a zoom from a click: 45.000 to 45.001
  // is a click, 45.0 to 45.5 a zoom. A purely vertical drag is therefore a click.
  if (std::fabs(x0 - x1) > 0.002f) {
    // A rectangle without height (or one the conversion could not place) would be an empty frame: the view stays,
    // drawn again over the band's outline.
    const bool flat = !(y0 != y1) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1);
    const auto& d = G::State().Drawn_Window;
    // Taking the smaller and larger value of each pair lets the drag run in any direction and
    // still gives ascending limits.
    W::Set_Plot_Limits(flat ? d(1) : std::min(x0, x1), flat ? d(2) : std::max(x0, x1), flat ? d(3) : std::min(y0, y1),
                       flat ? d(4) : std::max(y0, y1));
    vanex_window_calls::plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax,
                                     W::State().Plot_Ymin, W::State().Plot_Ymax);
    if (mode == "calculation") vanex_window_calls::Plot_Current_Mode();
    return;
  }
  const auto& d = G::State().Drawn_Window;
  // The limits are set to what is on screen before the click is served, because the edit routines
  // derive their hit tolerance from them.
  W::Set_Plot_Limits(d(1), d(2), d(3), d(4));
  if (mode == "single" || mode == "multi") {
    click_in_plot(x0, y0, mode == "multi");
  } else if (mode == "calculation") {
    click_in_calculation(x0, y0);
  }
}

void pointer_move(float gx, float gy, double fx, double fy, int buttons) {
  float x = 0, y = 0;
  fraction_to_plot(fx, fy, x, y);
  // Comes before the drag handling, since a release served from this move may reach the click code
  // that reads Pointer_Inside.
  read_out(x, y);
  if (Mouse_Access::Values().Drag_State == 1 && (buttons & K::MoveLeft) == 0) {
    // The release came before its delivery was switched on (the press was still being served): the move without
    // the button held ends the drag there.
    left_release(gx, gy);
  } else if (Mouse_Access::Values().Drag_State == 1 && Lines_Drawn) {
    const auto& d = G::State().Drawn_Window;
    // Beyond the drawn x range the lines stay where they are. The last point stays too, so the
    // next erasing still meets the figure on screen.
    if (x < d(1) || x > d(2)) return;
    select_window_units();
    spectral_lines(Mouse_Access::Values().Last_Point(1), Mouse_Access::Values().Last_Point(2));
    spectral_lines(gx, gy);
    Mouse_Access::Values().Last_Point(1) = gx;
    Mouse_Access::Values().Last_Point(2) = gy;
  } else if (Mouse_Access::Values().Drag_State == 1) {
    select_window_units();
    // Erase at the old point, draw at the new one, then remember the new one; in another order a
    // stale band would remain on the plot.
    band(Mouse_Access::Values().Last_Point(1), Mouse_Access::Values().Last_Point(2));
    band(gx, gy);
    Mouse_Access::Values().Last_Point(1) = gx;
    Mouse_Access::Values().Last_Point(2) = gy;
  } else {
    // Searched only outside a drag: showing a result repaints the plot, and a band repainted away
    // would reappear at its next erasing.
    live_reflections(x, y);
  }
}

}  // namespace
}  // namespace vanex_win_root

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;

// Entry point for the single and multi modes without a special move mode, and for calculation
// mode. Presses, moves and left releases each go to their handler; other messages pass without
// effect.
void MouseMovement_graph2d() {
  namespace R = vanex_win_root;
  vanex_plot_pending::Note("MouseMovement_graph2d");
  const auto& m = vanex_loop_message::State().Message;
  const int type = vanex_loop_message::State().Message_Type;
  // The full view needs no pointer position: it is served even when the last drawing left no range to convert
  // through, so that the right button always brings the plot back.
  const bool full_view = type == K::MouseButDown && m.value1 == K::RightButton;
  // Before the first drawing there is no range to convert the pointer through.
  if (!full_view && !R::mouse::have_drawing()) return;
  float gx = 0, gy = 0;
  R::mouse::to_graphics(m.gx, m.gy, gx, gy);
  if (type == K::MouseButDown) {
    if (m.value1 == K::LeftButton) {
      R::left_press(gx, gy);
    } else if (m.value1 == K::RightButton) {
      // A drag the full view interrupts ends with it: its release must not zoom the view just restored.
      if (R::Mouse_Access::Values().Drag_State == 1) {
        R::Mouse_Access::Values().Drag_State = 0;
        K::WMessageEnable(K::MouseButUp, 0);
      }
      if (W::State().Plot_Mode.trimmed() == "calculation") {
        // Leaves five percent of the data height free below and above: data from 0 to 1000 are
        // shown from -50 to 1050. The x range gets no margin.
        const float d = 0.05f * (G::State().Ymax_Data - G::State().Ymin_Data);
        W::Set_Plot_Limits(G::State().Xmin_Data, G::State().Xmax_Data, G::State().Ymin_Data - d, G::State().Ymax_Data + d);
        Plot_Current_Mode();
      } else {
        Plot_ReMake();
      }
    }
  } else if (type == K::MouseMove) {
    // The original fractions go along with the graphics units, so the read-out is converted
    // directly from them without a detour through rounded units.
    R::pointer_move(gx, gy, m.gx, m.gy, m.value2);
  } else if (type == K::MouseButUp && m.value1 == K::LeftButton &&
             R::Mouse_Access::Values().Drag_State == 1) {
    // Served only while a drag is open, so a release that pointer_move has already handled is not
    // handled twice.
    R::left_release(gx, gy);
  }
}

}  // namespace vanex_window_calls
