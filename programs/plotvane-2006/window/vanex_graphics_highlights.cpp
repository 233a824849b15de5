// The highlights of reflections on the window, the hint box, the points of an excluded region and the print command.
#include <algorithm>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"

namespace vanex_graphics {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;

namespace {

// Maps the plot frame to the data limits, so that the joins that follow take x and y in the plot's
// own units. The kit keeps this mapping until it is changed, so each caller ends with
// whole_window().
void view_frame() {
  K::IGrArea(State().Plot_Frame(1), State().Plot_Frame(2), State().Plot_Frame(3), State().Plot_Frame(4));
  K::IGrUnits(W::State().Plot_Xmin, W::State().Plot_Ymin, W::State().Plot_Xmax, W::State().Plot_Ymax);
}
// Undoes view_frame() and the line width of 3 the highlights draw with; the colour stays as last
// set.
void whole_window() {
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(State().Window_Units(1), State().Window_Units(2), State().Window_Units(3), State().Window_Units(4));
  K::IGrLineWidth(1);
}
// A view of zero or reversed extent cannot carry a mapping, and a NaN limit fails these
// comparisons too.
bool view_usable() {
  return W::State().Plot_Xmin < W::State().Plot_Xmax && W::State().Plot_Ymin < W::State().Plot_Ymax;
}

}  // namespace

// Marks the chosen reflections of the active profile by redrawing their ticks, thicker and in red,
// in the band of their phase. The numbers in refl count from 1, and one that matches no stored
// reflection is passed over.
void Highlight_PRF_Reflections(const P::Loaded_Profiles& profiles, int count, const vx::rt::Vec<int>& refl) {
  const int p = profiles.prf_active;
  if (count < 1 || p < 1 || p > profiles.count() || !view_usable()) return;
  const auto& info = profiles.info(p);
  // The count may exceed what the arrays hold, so the smallest of the three bounds every index
  // below.
  const int stored = std::min({info.n_refl, info.refl_pos.size(), info.refl_phase.size()});
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrColourN(Rgb(255, 0, 0));
  K::IGrLineWidth(3);
  view_frame();
  for (int i = 1; i <= std::min(count, refl.size()); ++i) {
    const int r = refl(i);
    if (r < 1 || r > stored) continue;
    const int f = info.refl_phase(r);
    // The phase picks the tick's top and bottom, so one outside the phases drawn has no row to
    // mark.
    if (f < 1 || f > State().PRF_Nphases) continue;
    const float x = info.refl_pos(r);
    Framed_Join(x, State().Refl_Band_Base + State().Refl_Tick_Top(f), x,
               State().Refl_Band_Base + State().Refl_Tick_Bottom(f));
  }
  whole_window();
}

// Draws a magenta line for each chosen mark, from the bottom of the view up to the mark's
// intensity, with the same index checks as the profile highlights.
void Highlight_HKL_Gen_Reflections(int count, const vx::rt::Vec<int>& refl) {
  if (count < 1 || !view_usable()) return;
  const int stored = std::min(W::State().N_HKL_Marks, W::State().HKL_Marks.size());
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrColourN(Rgb(255, 0, 255));
  K::IGrLineWidth(3);
  view_frame();
  for (int i = 1; i <= std::min(count, refl.size()); ++i) {
    const int r = refl(i);
    if (r < 1 || r > stored) continue;
    Framed_Join(W::State().HKL_Marks(r).pos, W::State().Plot_Ymin, W::State().HKL_Marks(r).pos,
               W::State().HKL_Marks(r).intensity);
  }
  whole_window();
}

void Draw_Hint_Box(float x, float y, int count, int width, const vx::rt::Vec<vx::rt::Text<30>>& texts) {
  if (count < 1 || width < 1) return;
  double x0 = 0.0, y0 = 0.0;
  K::IPgUnitsToGrUnits(x, y, x0, y0);
  // Six units a character and twenty a row: a width of 10 with 3 texts gives a box of 60 by 60.
  const double x1 = x0 + 6.0 * width, y1 = y0 + 20.0 * count;
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(Rgb(220, 220, 220));
  K::IGrRectangle(x0, y0, x1, y1);
  K::IGrColourN(Rgb(0, 0, 0));
  K::IGrJoin(x0, y0, x1, y0);
  K::IGrJoin(x1, y0, x1, y1);
  K::IGrColourN(Rgb(255, 255, 255));
  K::IGrJoin(x0, y0, x0, y1);
  K::IGrJoin(x0, y1, x1, y1);
  // The area is given in fractions of the window, so the corners are divided by its far limits;
  // this relies on window units that start at 0.
  const double wx = static_cast<double>(State().Window_Units(3)), wy = static_cast<double>(State().Window_Units(4));
  K::IGrArea(x0 / wx, y0 / wy, x1 / wx, y1 / wy);
  // Inside the box one unit is one character or one row, which puts text i at the middle of its
  // row: 0.5, 1.5, 2.5.
  K::IGrUnits(0.0, 0.0, width, count);
  K::IGrColour("Black");
  K::IGrCharJustify("L");
  K::WGrTextFont(K::FontSans, 0, 0.007, 0.015);
  for (int i = 1; i <= std::min(count, texts.size()); ++i) K::WGrTextString(0.5, i - 0.5, texts(i).trimmed());
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(State().Window_Units(1), State().Window_Units(2), State().Window_Units(3), State().Window_Units(4));
}

// Copies the points of excluded region k into Excl_X and Excl_Y. On failure both keep their
// earlier contents, so the caller must look at failed first.
void Excluded_Region_Points(const P::Diffraction_Pattern& pat, const P::Profile_Info& info, int k, float xlow,
                            float xhigh, bool& failed) {
  failed = true;
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  if (k < 1 || k > std::min(info.n_excl, P::Max_Excluded_Regions) || n < 1) return;
  const float lo = info.excl_min(k), hi = info.excl_max(k);
  // The ends by value: x stored out of order still gives the region's test its true extent.
  float first = pat.x(1), last = pat.x(1);
  for (int i = 2; i <= n; ++i) first = std::min(first, pat.x(i)), last = std::max(last, pat.x(i));
  // The region must overlap both the view and the data. Written as negations, the tests also turn
  // away NaN limits.
  if (!(lo <= hi) || !(lo < xhigh) || !(hi > xlow) || !(lo <= last) || !(hi >= first)) return;
  int d = 0, e = 0;
  // With x of 10, 11, 12, 13, 14 and a region from 11 to 13, d is 2 and e is 4, so three points
  // are copied.
  for (int i = 1; i <= n && d == 0; ++i)
    if (pat.x(i) >= lo && pat.x(i) <= hi) d = i;
  for (int i = n; i >= 1 && e == 0; --i)
    if (pat.x(i) >= lo && pat.x(i) <= hi) e = i;
  if (d < 1 || e - d + 1 < 2) return;
  Graphics_Access::Values().Excl_X.deallocate();
  Graphics_Access::Values().Excl_Y.deallocate();
  Graphics_Access::Values().Excl_X.allocate(e - d + 1);
  Graphics_Access::Values().Excl_Y.allocate(e - d + 1);
  for (int i = d; i <= e; ++i) {
    Graphics_Access::Values().Excl_X(i - d + 1) = pat.x(i);
    Graphics_Access::Values().Excl_Y(i - d + 1) = pat.y(i);
  }
  failed = false;
}

// Chooses the hardcopy device by system; false means that nothing may be printed. On Windows file
// keeps its default name, as the options call gets a scratch text.
bool Select_Print_Device(vx::rt::Text<250>& file) {
  namespace C = vanex_configuration;
  file = "filename.ps";
  const std::string os = C::State().OS_Tag.trimmed();
  if (os == "LINU" || os == "MACO") {
    K::IGrHardcopySelect(1, K::HardcopyPostScript);
    K::WHardcopyOptions(1, vx::rt::TextRef(file));
    if (file.blank()) {
      ORVL_GUI_Messages::Show_Error_Message("Incorrect Filename ");
      return false;
    }
  } else if (os == "WIND") {
    K::IGrHardcopySelect(1, K::HardcopyPrinter);
    vx::rt::Text<250> none{};
    K::WHardcopyOptions(1, vx::rt::TextRef(none));
  } else {
    ORVL_GUI_Messages::Show_Error_Message("Error detecting the Operating System");
    return false;
  }
  return true;
}

void Print_Plot() {
  if (!Select_Print_Device(Graphics_Access::Values().Hardcopy_File)) return;
  // The paper takes the size of the window's picture, as the export's does.
  if (W::State().Main_Window_Bitmap != 0) K::IGrSelect(K::TargetBitmap, W::State().Main_Window_Bitmap);
  K::IGrHardcopy("");
  // The flag keeps the plot from selecting its own bitmap, so it draws on the paper; it must be
  // cleared before the next window plot.
  Graphics_Access::Values().Hardcopy_Drawing = true;
  vanex_window_calls::Plot_Current_Mode();
  Graphics_Access::Values().Hardcopy_Drawing = false;
  // The label has to be drawn before the "S" call ends the hardcopy.
  Draw_Model_Label();
  K::IGrHardcopy("S");
  K::IGrSelect(K::TargetWindow, 0);
}

}  // namespace vanex_graphics
