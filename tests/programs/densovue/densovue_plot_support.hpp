// Helpers of the plot window's tests: the main window opened in this process, a small map put straight into the
// viewer's records (a Gaussian peak at one point of a cubic or monoclinic cell), and readers of the drawn picture.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "Densovue_Map.hpp"
#include "core/Densovue_Network.hpp"
#include "Densovue_Plot_Window.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "programs/densovue/densovue_test_support.hpp"

namespace densovue_test {

namespace SE = Densovue_Sections;

// The viewer's start without a job: the main window with its menu and toolbar, the level colours in the palette.
inline void open_viewer() {
  K::test::reset();
  session().state = DS::Viewer_State{};
  session().settings = DS::Viewer_Settings{};
  session().instructions = DS::Fourier_Instructions{};
  session().map = DS::Density_Map{};
  M::init_viewer_state(session());
  M::open_main_window(session());
}

// The map of a cell with n nodes per axis: value(x, y, z) at node (i, j, k) = ((i-1)/n, (j-1)/n, (k-1)/n).
template <class F>
void put_map(int n, float a, float b, float c, float beta, F value) {
  session().instructions.title = "plot test map";
  session().instructions.grid = {n, n, n};
  ORVL_Cell_Metrics::Set_Cell_Metrics({a, b, c}, {90.0f, beta, 90.0f}, session().instructions.cell);
  session().map.rho.allocate(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const float f = static_cast<float>(n);
        session().map.rho(i, j, k) = value(static_cast<float>(i - 1) / f, static_cast<float>(j - 1) / f,
                                     static_cast<float>(k - 1) / f);
      }
  session().map.map_limits = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  session().map.grid_step = {1.0f / static_cast<float>(n), 1.0f / static_cast<float>(n), 1.0f / static_cast<float>(n)};
  session().map.rho_ext.allocate(n + 1, n + 1, n + 1);
  Densovue_Map::extend_density_grid(session());
}

// A Gaussian of height 21 at (0.5, 0.5, 0.5) of a cubic cell of 4 A over a floor of -1: the map runs from -1 to 20.
inline void put_cubic_peak(int n = 32) {
  put_map(n, 4.0f, 4.0f, 4.0f, 90.0f, [](float x, float y, float z) {
    const float r2 = 16.0f * ((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f) + (z - 0.5f) * (z - 0.5f));
    return 21.0f * std::exp(-r2 / 1.0f) - 1.0f;
  });
}

// The lines of a reference file of tests/data/programs/densovue/ without its "!" lines.
inline std::vector<std::string> reference_lines(const std::string& name) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/" + name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '!') lines.push_back(l);
  return lines;
}
inline std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// The reference map of a fixture job (<code>.rho: its grid, then the values x fastest) as the loaded map of the
// cell given, the whole cell.
inline void put_reference_map(const std::string& code, float a, float b, float c, float beta) {
  const std::vector<std::string> lines = reference_lines(code + ".rho");
  ASSERT_GT(lines.size(), 1u) << code;
  const std::vector<double> grid = numbers_of(lines[0]);
  ASSERT_EQ(grid.size(), 3u);
  const int nx = static_cast<int>(grid[0]), ny = static_cast<int>(grid[1]), nz = static_cast<int>(grid[2]);
  ASSERT_EQ(lines.size(), 1u + static_cast<size_t>(nx * ny * nz));
  session().instructions.title = code;
  session().instructions.grid = {nx, ny, nz};
  ORVL_Cell_Metrics::Set_Cell_Metrics({a, b, c}, {90.0f, beta, 90.0f}, session().instructions.cell);
  session().map.rho.allocate(nx, ny, nz);
  size_t at = 1;
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) session().map.rho(i, j, k) = std::stof(lines[at++]);
  session().map.map_limits = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  session().map.grid_step = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny), 1.0f / static_cast<float>(nz)};
  session().map.rho_ext.allocate(nx + 1, ny + 1, nz + 1);
  Densovue_Map::extend_density_grid(session());
}

// A plot bitmap of the window's size, as the plot window makes it on entry.
inline void make_plot_bitmap() {
  K::WindowSelect(0);
  K::IGrSelect(K::TargetWindow, 0);
  if (session().display.plot_bitmap > 0) K::WBitmapDestroy(session().display.plot_bitmap);
  session().display.plot_bitmap = 0;
  K::WBitmapGet(session().display.plot_bitmap, 0);
  for (auto [index, rgb] : {std::pair{0, 0}, std::pair{120, 0xFFFFFF}, std::pair{16, 0xFF}, std::pair{128, 0xFF0000},
                            std::pair{192, 0xA000}, std::pair{60, 0x808080}})
    K::IGrPaletteRGB(index, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The map's mean and sigma as the readers give them.
inline void set_statistics() {
  const auto& r = session().map.rho;
  double s = 0.0, s2 = 0.0;
  const int n = r.extent(1) * r.extent(2) * r.extent(3);
  for (int k = 1; k <= r.extent(3); ++k)
    for (int j = 1; j <= r.extent(2); ++j)
      for (int i = 1; i <= r.extent(1); ++i) {
        const double v = r(i, j, k);
        s += v;
        s2 += v * v;
      }
  session().map.rho_mean = static_cast<float>(s / n);
  session().map.rho_sigma = static_cast<float>(std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n))));
}

// Three atoms of the view with bonds 1-2 and 2-3, 2 and 3 at the same height.
inline void put_view_atoms() {
  DS::Display_State& d = session().display;
  d.network_count = 3;
  d.network_entries.assign(3, DS::Network_Entry{});
  d.network_entries[0] = {1, 1, {2}};
  d.network_entries[1] = {2, 2, {1, 3}};
  d.network_entries[2] = {3, 1, {2}};
  d.network_fractional.allocate(3, 3);
  const float f[3][3] = {{0.40f, 0.45f, 0.40f}, {0.55f, 0.50f, 0.60f}, {0.60f, 0.62f, 0.60f}};
  for (int e = 1; e <= 3; ++e)
    for (int i = 1; i <= 3; ++i) d.network_fractional(i, e) = f[e - 1][i - 1];
  Densovue_Network::centre_network(session());
  d.network_loaded = true;
}

inline const std::vector<K::test::Primitive_Record>& drawn() {
  return K::test::primitives(K::TargetBitmap, session().display.plot_bitmap);
}
inline QImage plot_picture() { return K::test::picture(K::TargetBitmap, session().display.plot_bitmap); }
inline int rgb_of(const QImage& img, int x, int y) {
  const QColor c(img.pixel(x, y));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}
// The pixel of a point of the section's presentation units (the units of the last drawing stay in force).
inline void pixel_of(double x, double y, double& px, double& py) {
  double gx = 0.0, gy = 0.0;
  K::IPgUnitsToGrUnits(x, y, gx, gy);
  K::IGrSelect(K::TargetBitmap, session().display.plot_bitmap);
  K::IGrUnitsToPixels(gx, gy, px, py);
  K::IGrSelect(K::TargetWindow, 0);
}

}  // namespace densovue_test
