// The 2-D detector viewer's frame image with its title, the redraw of every view and the start screen of the pane.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "window/vanex_graphics.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace G = vanex_graphics;

// Fills Frame_Image from the counts of the current run, taking one frame or, in projection mode,
// the sum of all its frames, and then applies the intensity scale. The scale is worked into the
// stored values, so the map, the section and the status bar all read scaled intensities.
void Build_Frame_Image() {
  Mode2D_State& s = Mode2D_Access::Values();
  if (s.Npix_X < 1 || s.Npix_Y < 1) return;
  // An image of the right size is kept but emptied, because the loops below add to it and the
  // previous frame's counts would otherwise stay in the sum.
  if (!s.Frame_Image.allocated() || s.Frame_Image.extent(1) != s.Npix_X || s.Frame_Image.extent(2) != s.Npix_Y)
    s.Frame_Image.allocate(s.Npix_X, s.Npix_Y);
  else
    s.Frame_Image.fill_zero();
  // The index has to fit both the count and the list itself. Leaving here comes after the
  // emptying, so an index without a run does not keep an older frame on show.
  if (s.Current_Index < 1 || s.Current_Index > std::min(s.Numor_Count, s.Run_List.size())) return;
  const ORVL_Instrument_Runs::SXtal_Numor& run = s.Run_List(s.Current_Index);
  const vx::rt::Mat<float>& c = run.counts;
  // Only what the run holds is read: its frames, and the detector's pixels of each.
  const int frames = c.allocated() ? std::min(run.nb_frames, c.extent(2)) : 0;
  // The product is formed in 64 bits so that it cannot overflow an int. A run with fewer pixels
  // per frame than the detector is left out whole rather than read past its end.
  if (!c.allocated() || static_cast<long long>(c.extent(1)) < static_cast<long long>(s.Npix_X) * s.Npix_Y) return;
  int f1 = 1, f2 = frames;
  if (!s.Projection_Mode) {
    if (s.Current_Frame < 1 || s.Current_Frame > frames) return;
    f1 = f2 = s.Current_Frame;
  }
  for (int f = f1; f <= f2; ++f)
    for (int y = 1; y <= s.Npix_Y; ++y)
      for (int x = 1; x <= s.Npix_X; ++x) {
        // A frame is stored row after row in one column: with Npix_X = 640, pixel (3, 2) is read
        // at 3 + 1 * 640 = 643.
        const float v = c(x + (y - 1) * s.Npix_X, f);
        // One NaN or infinity would spoil the pixel's whole sum, so such counts are passed over.
        if (std::isfinite(v)) s.Frame_Image(x, y) += v;
      }
  // Scaling waits until the sum is complete: a projection shows the logarithm of the total, not a
  // total of logarithms.
  if (s.Intensity_Scale == 0) return;
  for (int y = 1; y <= s.Npix_Y; ++y)
    for (int x = 1; x <= s.Npix_X; ++x) {
      float& v = s.Frame_Image(x, y);
      // Values below 1 would have negative logarithms and are set to 0: 0.5 gives 0, and 100 gives
      // about 4.61.
      if (s.Intensity_Scale == 1)
        v = v >= 1.0f ? std::log(v) : 0.0f;
      else if (s.Intensity_Scale == 2)
        v = v > 0.0f ? std::sqrt(v) : 0.0f;
    }
}

// The title and the image both have to be ready before Draw_Detector_Map, which reads Map_Title
// and Frame_Image. Image_Drawn then lets the mouse handler act on the pane.
void Show_Frame_Image() {
  Mode2D_State& s = Mode2D_Access::Values();
  // In reciprocal mode Current_Frame numbers the planes of the cut axis. It is held within the
  // list, so plane 12 of a list of 10 gives the tenth value, and an empty list gives 0.
  const auto plane = [&s](const vx::rt::Vec<float>& axis) {
    const int n = axis.size();
    return n >= 1 ? axis(std::clamp(s.Current_Frame, 1, n)) : 0.0f;
  };
  if (s.Reciprocal_Mode && s.Projection_Mode) {
    s.Map_Title = s.View_L   ? "Reciprocal Space contour plot projection along L:"
                  : s.View_K ? "Reciprocal Space contour plot projection along K:"
                             : "Reciprocal Space contour plot projection along H:";
  } else if (s.Reciprocal_Mode) {
    if (s.View_L)
      s.Map_Title = vx::rt::sformat("(a,f8.3)", "Reciprocal Space contour plot cut at qL:", plane(s.Grid_L));
    else if (s.View_K)
      s.Map_Title = vx::rt::sformat("(a,f8.3)", "Reciprocal Space contour plot cut at qK:", plane(s.Grid_K));
    else
      s.Map_Title = vx::rt::sformat("(a,f8.3)", "Reciprocal Space contour plot cut at qH:", plane(s.Grid_H));
  } else if (s.Projection_Mode) {
    s.Map_Title = "2D contour plot of projection for all frames";
  } else {
    const bool run = s.Current_Index >= 1 && s.Current_Index <= s.Run_List.size();
    s.Map_Title =
        vx::rt::sformat("(a,i7,a,i3)", "2D contour plot, Numor: ", run ? s.Run_List(s.Current_Index).numor : 0,
                        "  Frame: ", s.Current_Frame);
  }
  if (s.Reciprocal_Mode)
    Cut_Reciprocal_Grid();
  else
    Build_Frame_Image();
  Draw_Detector_Map(s.Image_Limits(1), s.Image_Limits(2), s.Image_Limits(3), s.Image_Limits(4));
  s.Image_Drawn = true;
}

// Plot_Mode chooses what the pane shows, and Select_Tool adds the section or the zone window. The
// pane comes first because the section is interpolated from the Frame_Image that Show_Frame_Image
// has just filled.
void Redraw_2D_Views() {
  Mode2D_State& s = Mode2D_Access::Values();
  if (s.Plot_Mode == 0) {
    Show_Frame_Image();
  } else if (s.Plot_Mode == 1 && s.Window_2D >= 0) {
    K::IGrSelect(K::TargetWindow, s.Window_2D);
    Extract_Scan_Curve();
    Draw_Scan_Curve();
    s.Image_Drawn = true;
  }
  if (s.Select_Tool == 1 && s.Section_Window > 0) {
    // The section window always shows the cross section, whichever curve the pane shows.
    const int mode = s.Plot_Mode;
    // Both curve functions pick their data by Plot_Mode. It is lent the value 0 for these two
    // calls and put back afterwards; left at 1, they would draw the omega scan here.
    s.Plot_Mode = 0;
    K::IGrSelect(K::TargetWindow, s.Section_Window);
    Extract_Scan_Curve();
    Draw_Scan_Curve();
    s.Plot_Mode = mode;
    s.Image_Drawn = true;
  }
  if (s.Select_Tool == 2 && s.Zone_Window > 0) Zone_View_3D();
  if (s.Select_Tool == 1) {
    // Drawing the section moves the kit to another window with its own area and units. Record 1,
    // kept from the last map, gives the pane its own back.
    K::IGrSelect(K::TargetWindow, s.Window_2D);
    const Graph_Settings_Record& r = Graph_Settings()(1);
    K::IGrArea(static_cast<double>(r.area_x1), static_cast<double>(r.area_y1), static_cast<double>(r.area_x2),
               static_cast<double>(r.area_y2));
    K::IGrUnits(static_cast<double>(r.units_x1), static_cast<double>(r.units_y1), static_cast<double>(r.units_x2),
                static_cast<double>(r.units_y2));
    K::IPgArea(static_cast<double>(r.plot_x1), static_cast<double>(r.plot_y1), static_cast<double>(r.plot_x2),
               static_cast<double>(r.plot_y2));
    K::IPgUnits(static_cast<double>(r.plot_xmin), static_cast<double>(r.plot_ymin), static_cast<double>(r.plot_xmax),
                static_cast<double>(r.plot_ymax));
    K::IPgUnitsZ(static_cast<double>(r.zmin), static_cast<double>(r.zmax));
    K::WInfoError();
  }
}

void Draw_2D_Start_Screen() {
  namespace C = vanex_configuration;
  const Mode2D_State& s = State();
  // Texts stand at fractions of the upper unit limits, which centres them across the pane when the
  // units start at 0.
  const double W = static_cast<double>(G::State().Window_Units(3)), H = static_cast<double>(G::State().Window_Units(4));
  K::IGrSelect(K::TargetWindow, s.Window_2D);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(static_cast<double>(G::State().Window_Units(1)), static_cast<double>(G::State().Window_Units(2)), W, H);
  K::IGrBackground(vanex_preferences::RGB(255, 255, 255));
  K::IGrAreaClear();
  K::IGrColour("Blue");
  K::IGrCharJustify("C");
  K::WGrTextFont(101, 1, 0.05, 0.07);
  K::WGrTextString(0.5 * W, 0.6 * H, C::State().Program_Name.trimmed());
  K::WGrTextFont(101, 3, 0.02, 0.04);
  K::WGrTextString(0.5 * W, 0.5 * H, "2D/3D Image Visualisation of 2D-detectors");
  K::WGrTextFont(101, 1, 0.015, 0.03);
  K::WGrTextString(0.5 * W, 0.2 * H, C::State().Program_Version.trimmed() + "  " + C::State().Program_Date.trimmed());
  K::WGrTextFont(101, 0, 0.01, 0.02);
  K::IGrCharJustify("L");
  K::WInfoError();
}

}  // namespace vanex_mode2d
