// The engine's progress plot in small: sin(x) as red markers, its curve as a black line, a blue difference set,
// green ticks between two levels, a white excluded band, the border, both scales "TN" and the three titles.
#pragma once

#include <cmath>
#include <vector>

#include "kit/kit.hpp"

namespace kit_demo {

// The y range is shared out from top to bottom: the sine between 1 and -1, the difference curve
// between -1.4 and -1.6, and the ticks from -2.0 to -2.3, so none of them overlap. marker_x stays
// empty until the draw function fills it.
struct Chart_Demo {
  double xmin = 0.0, xmax = 6.0, ymin = -2.5, ymax = 1.5;
  double area[4] = {0.15, 0.15, 0.85, 0.85};
  std::vector<double> marker_x, tick_x = {1.0, 2.5, 4.0};
  double tick_top = -2.0, tick_bottom = -2.3;
  double band_low = 4.8, band_high = 5.2;
  static double difference(double x) { return -1.5 + 0.1 * std::sin(3.0 * x); }
};

// The order of drawing matters, as later parts cover earlier ones: the band goes over the curves,
// and the border and scales come after the band so that it cannot wipe them out.
inline Chart_Demo draw_chart_demo() {
  namespace K = vx::kit;
  Chart_Demo d;
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgArea(d.area[0], d.area[1], d.area[2], d.area[3]);
  K::IPgUnits(d.xmin, d.ymin, d.xmax, d.ymax);

  std::vector<double> x, y;
  // 25 points, as both ends count: 24 * 0.25 = 6.0 is exactly xmax. The curve below reaches it
  // with 600 * 0.01.
  for (int i = 0; i <= 24; ++i) {
    x.push_back(0.25 * i);
    y.push_back(std::sin(0.25 * i));
  }
  d.marker_x = x;
  K::IPgNewPlot(K::PgMarkerPlot, 1, static_cast<int>(x.size()));
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.01);
  K::IPgStyle(1, 0, 3, 0, 255, 255);
  K::IPgMarker(1, 14);
  K::IPgXYPairs(x, y);

  std::vector<double> cx, cy, dy;
  for (int i = 0; i <= 600; ++i) {
    cx.push_back(0.01 * i);
    cy.push_back(std::sin(0.01 * i));
    dy.push_back(Chart_Demo::difference(0.01 * i));
  }
  K::IPgNewPlot(K::PgLinePlot, 1, static_cast<int>(cx.size()));
  K::IPgStyle(1, 0, 0, 0, 0, 0);
  K::IPgLineType(1, 1);
  K::IPgXYPairs(cx, cy);
  K::IPgNewPlot(K::PgLinePlot, 1, static_cast<int>(cx.size()));
  K::IPgStyle(1, 0, 0, 0, 16711680, 16711680);
  K::IPgXYPairs(cx, dy);

  K::IGrColourN(32768);
  // IGrJoin works in graphics units, so both ends of each tick are converted from plot units
  // first.
  for (double t : d.tick_x) {
    double x1, y1, x2, y2;
    K::IPgUnitsToGrUnits(t, d.tick_top, x1, y1);
    K::IPgUnitsToGrUnits(t, d.tick_bottom, x2, y2);
    K::IGrJoin(x1, y1, x2, y2);
  }

  // White over the full height blanks out whatever the curves drew between x = 4.8 and 5.2.
  K::IGrColourN(16777215);
  K::IGrFillPattern(K::FillSolid);
  double bx1, by1, bx2, by2;
  K::IPgUnitsToGrUnits(d.band_low, d.ymin, bx1, by1);
  K::IPgUnitsToGrUnits(d.band_high, d.ymax, bx2, by2);
  K::IGrRectangle(bx1, by1, bx2, by2);
  // Back to outlines, so that the solid fill does not carry over to later shapes.
  K::IGrFillPattern(K::FillOutline);

  K::IGrColourN(0);
  K::IPgBorder();
  K::WGrTextFont(K::FontSans, 0, 0.013333, 0.04);
  // Puts the x axis at the lower edge, y = -2.5.
  K::IPgXAxisPos(d.ymin);
  K::IPgXScale("TN");
  K::IPgYScale("TN");
  K::IPgXLabel("2Theta", "C");
  K::IPgYLabel("Intensity (arb. units)", "C9");
  K::IPgTitle("Cycle:  7     Chi2:  1.23", "R");
  return d;
}

}  // namespace kit_demo
