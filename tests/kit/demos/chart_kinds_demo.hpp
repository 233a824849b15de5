// The generic graphs' chart kinds in small: a histogram of two sets with its key, a polar plot of markers with its
// scales and grid, a pie of 30 and 70 with its labels; each on the whole selected target.
#pragma once

#include <string>
#include <vector>

#include "kit/kit.hpp"

namespace kit_demo {

// A colour is red + 256 * green + 65536 * blue, each from 0 to 255. Yellow is thus 255 + 65280 =
// 65535.
inline constexpr int Red = 255, Green = 65280, Blue = 16711680, Yellow = 65535, Black = 0;

// Holds the numbers behind the drawing, which the draw function returns so that its caller can
// work out where things must appear.
struct Histogram_Demo {
  double area[4] = {0.15, 0.15, 0.85, 0.85};
  double xmin = 0.0, xmax = 4.0, ymin = -1.0, ymax = 5.0;
  // Both sets lie one after the other in a single array; its length must be the 2 x 4 announced to
  // IPgNewPlot.
  std::vector<double> y = {1.0, 4.0, 2.5, -0.5,   // set 1
                           3.0, 0.5, 4.5, 2.0};  // set 2
  int fills[2] = {Blue, Yellow};
  std::vector<std::string> keys = {"Observed", "Calculated"};
};

inline Histogram_Demo draw_histogram_demo() {
  namespace K = vx::kit;
  Histogram_Demo d;
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgNewPlot(K::PgHistogram, 2, 4);
  K::IPgArea(d.area[0], d.area[1], d.area[2], d.area[3]);
  K::IPgUnits(d.xmin, d.ymin, d.xmax, d.ymax);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  // The kit counts sets from 1 and the array from 0.
  for (int s = 1; s <= 2; ++s) K::IPgStyle(s, K::FillSolid, 0, 0, Black, d.fills[s - 1]);
  K::IPgHistogram(d.y);
  K::IGrColourN(Black);
  K::IPgBorder();
  K::IPgXScale("NT");
  K::IPgYScale("NT");
  // Begins at 0.86, just right of the plot area that ends at 0.85, so the key does not cover the
  // bars.
  K::IPgKeyArea(0.86, 0.5, 0.99, 0.85);
  K::IPgKey(d.keys);
  return d;
}

// angle and r are paired by index and must be equally long. All radii stay below radius, so no
// marker falls outside the circle.
struct Polar_Demo {
  double area[4] = {0.1, 0.1, 0.8, 0.8};
  double radius = 10.0;
  std::vector<double> angle = {0.0, 45.0, 135.0, 250.0}, r = {8.0, 5.0, 9.0, 3.0};
};

inline Polar_Demo draw_polar_demo() {
  namespace K = vx::kit;
  Polar_Demo d;
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgNewPlot(K::PgPolarPlot, 1, static_cast<int>(d.angle.size()));
  K::IPgArea(d.area[0], d.area[1], d.area[2], d.area[3]);
  K::IPgPolarUnits(d.radius);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  K::IGrColourN(Black);
  K::IPgPolarAxes(0.0, 0.0);
  K::IPgPolarRadialScale("NT");
  K::IPgPolarAngularScale("NT");
  K::IPgPolarGrid(K::PolarGridCircles);
  K::IPgPolarGrid(K::PolarGridSpokes);
  K::IPgStyle(1, 0, 0, 0, Red, Red);
  K::IPgMarker(1, 5);
  // For a polar plot the pairs are angle and radius: the second, 45 and 5, lies halfway out from
  // the centre.
  K::IPgXYPairs(d.angle, d.r);
  return d;
}

// The values add up to 100, so they read as percentages: 30 takes 108 degrees of the circle and 70
// the other 252.
struct Pie_Demo {
  double area[4] = {0.2, 0.2, 0.8, 0.8};
  std::vector<double> values = {30.0, 70.0};
  std::vector<std::string> labels = {"Quartz", "Calcite"};
};

inline Pie_Demo draw_pie_demo(std::string_view explode = "") {
  namespace K = vx::kit;
  Pie_Demo d;
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgNewPlot(K::PgPieChart, 1, 2);
  K::IPgArea(d.area[0], d.area[1], d.area[2], d.area[3]);
  K::IPgStyle(1, K::FillSolid, 0, 0, Black, Black);  // every segment alike: the kit tells them apart
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  K::IGrColourN(Black);
  K::IPgPieChart(d.values, 90.0, explode);
  K::IPgKey(d.labels, "P");
  return d;
}

}  // namespace kit_demo
