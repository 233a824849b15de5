// The kit's presentation graphics against QPainter: a line set of 100,000 points with its axes drawn through the
// kit into a 1600 x 1000 bitmap, and the same polyline drawn by QPainter directly into an image of that size, in the
// same run (offscreen). Filled contours of a 256 x 256 grid and the surface of a 128 x 128 grid are timed alone.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPointF>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kit/kit.hpp"
#include "paired_timing.hpp"

namespace K = vx::kit;

namespace {

constexpr int W = 1600, H = 1000, N = 100000;

// Creates the bitmap on the first call and shares it among the benchmarks; the select runs on each
// call, since another target may be current.
int bitmap() {
  static int handle = 0;
  if (handle == 0) {
    // Qt reads this variable when the application starts, so it must be set before WInitialise.
    // The last argument 0 keeps a platform the user already chose.
    if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    K::WInitialise();
    K::WBitmapCreate(handle, W, H);
  }
  K::IGrSelect(K::TargetBitmap, handle);
  return handle;
}

void BM_Line_Set_100k(benchmark::State& state) {
  bitmap();
  std::vector<double> x(N), y(N);
  for (int i = 0; i < N; ++i) {
    // x ends at 99.999 and |y| stays within 1.3, so the line set fits the units 0 to 100 by -1.5
    // to 1.5 set below.
    x[static_cast<size_t>(i)] = 0.001 * i;
    y[static_cast<size_t>(i)] = std::sin(0.05 * i) + 0.3 * std::sin(0.0011 * i);
  }
  auto ours = [&] {
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrAreaClear();
    K::IPgArea(0.1, 0.1, 0.95, 0.95);
    K::IPgUnits(0.0, -1.5, 100.0, 1.5);
    K::IPgNewPlot(K::PgLinePlot, 1, N);
    // Red is the low byte of a kit colour, so 255 matches the peer's Qt::red.
    K::IPgStyle(1, 0, 0, 0, 255, 255);
    K::IPgXYPairs(x, y);
    K::IGrColourN(0);
    K::WGrTextFont(K::FontSans, 0, 0.006, 0.015);
    K::IPgBorder();
    K::IPgXScale("TN");
    K::IPgYScale("TN");
  };
  // Image and point buffer live outside the peer's lambda, so their allocation is not charged to
  // it.
  QImage image(W, H, QImage::Format_RGB32);
  std::vector<QPointF> poly(N);
  auto peer = [&] {
    // The same mapping to pixels, then one polyline.
    for (int i = 0; i < N; ++i) {
      // The factor 0.85 is the plot area's width, 0.95 - 0.1. For x = 50, fx = 0.1 + 0.5 * 0.85 =
      // 0.525, or pixel 839.475 of 1599. The next value is flipped because image rows run
      // downwards.
      const double fx = 0.1 + x[static_cast<size_t>(i)] / 100.0 * 0.85;
      const double fy = 0.1 + (y[static_cast<size_t>(i)] + 1.5) / 3.0 * 0.85;
      poly[static_cast<size_t>(i)] = QPointF(fx * (W - 1), (1.0 - fy) * (H - 1));
    }
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::red, 1));
    p.drawPolyline(poly.data(), N);
  };
  for (auto _ : state) vx_bench::time_against_peer(state, ours, peer, 0.2);
}
BENCHMARK(BM_Line_Set_100k)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<double> grid(int n) {
  std::vector<double> z;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // Both coordinates run from -1 to 1, with i varying fastest; n must be at least 2, or the
      // division is by zero.
      const double u = 2.0 * i / (n - 1) - 1.0, v = 2.0 * j / (n - 1) - 1.0;
      z.push_back(std::exp(-2.0 * (u * u + v * v)) + 0.2 * std::sin(6.0 * u) * std::cos(5.0 * v));
    }
  }
  return z;
}

void BM_Contour_Fill_256(benchmark::State& state) {
  bitmap();
  const std::vector<double> z = grid(256);
  auto ours = [&] {
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrAreaClear();
    K::IPgArea(0.1, 0.1, 0.9, 0.9);
    K::IPgUnits(-1.0, -1.0, 1.0, 1.0);
    K::IPgNewPlot(K::PgContourPlot, 10, 0);
    // Ten styles for the ten bands that nine levels separate. The colour goes from green to red: s
    // = 1 gives red 25, green 225; s = 10 gives red 250, green 0.
    for (int s = 1; s <= 10; ++s) K::IPgStyle(s, 4, 0, 0, 0, 25 * s + 256 * (250 - 25 * s));
    K::IPgContourLevels({-0.1, 0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8});
    K::IPgConFill2(z, 256, 256);
  };
  for (auto _ : state) vx_bench::time_alone(state, ours, 0.5);
}
BENCHMARK(BM_Contour_Fill_256)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Surface_128(benchmark::State& state) {
  bitmap();
  const std::vector<double> z = grid(128);
  auto ours = [&] {
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrAreaClear();
    K::IPgNewPlot(K::PgSurface3D, 2, 0);
    K::IPgArea(0.1, 0.1, 0.9, 0.9);
    K::IPgUnits(-1.0, -1.0, 1.0, 1.0);
    // Encloses the data: the exponential lies in 0 to 1 and the wave adds at most 0.2 either way.
    K::IPgUnitsZ(-0.3, 1.3);
    K::IPgView3D(30.0, 25.0);
    K::IPgStyle(1, 4, 0, 0, 0x004000, 0x00C000);
    K::IPgStyle(2, 4, 0, 0, 0x004000, 0x0000C0);
    K::IPgSurf3Data(z, 128, 128);
  };
  for (auto _ : state) vx_bench::time_alone(state, ours, 0.5);
}
BENCHMARK(BM_Surface_128)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
