// The 3-D model of the stacked-profile grid: the smoothing of the shared grid and the model the window draws.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "viewers/model3d/vanex_3dmodel.hpp"
#include "viewers/model3d/vanex_3dmodel_internal.hpp"
#include "window/vanex_graphics.hpp"

namespace vanex_3dmodel {

namespace K = vx::kit;
namespace G = vanex_graphics;

namespace {

constexpr int Bar_Points = 20;
constexpr int Bar_Segments = 8;
constexpr int Label_Font = 102;
// What the store must hold beside the surface, vertices and facets alike: one bar (18 rings of 8 and the two ends
// give 146 vertices and 152 facets) and, at most, one glyph of the label font (150 and 146 for the widest).
constexpr std::int64_t Bar_Room = 200;
constexpr std::int64_t Glyph_Room = 200;

// The bar's profile along its axis for a bar of length l: a thin rod with five rings at the label positions, each
// ring but the middle one on the side of its tick that faces the bar's centre, both ends closed on the axis.
void bar_profile(double l, std::vector<double>& radii, std::vector<double>& axial) {
  constexpr double e = 0.005, t = 0.0025, rod = 0.005, ring = 0.025;
  axial = {-l / 2, -l / 2, -l / 2 + e, -l / 2 + e, -l / 4, -l / 4, -l / 4 + e, -l / 4 + e, -t,        -t,
           t,      t,      l / 4,      l / 4,      l / 4 - e, l / 4 - e, l / 2,   l / 2,   l / 2 - e, l / 2 - e};
  radii = {0.0, ring, ring, rod, rod, ring, ring, rod, rod, ring,
           ring, rod, rod, ring, ring, rod, rod, ring, ring, 0.0};
}

// A text lying flat below the model at (x, y, z) of the model once placed: rotated -90 degrees about x, scaled, and
// moved so that the scaled glyphs' origin lands there.
void flat_text(double x, double y, double z, double sx, double sy, double sz, std::string_view text) {
  K::W3dIdentity();
  K::W3dRotate(1, -90.0);
  K::W3dScale(sx, sy, sz);
  // After the rotation the glyphs' y runs along -z and their z along y.
  K::W3dTranslate(x / sx, -z / sy, y / sz);
  K::W3dText(text);
  Model3D_Access::Values().Model_Texts.emplace_back(text);
}

}  // namespace

std::string Label_Text(float value) { return vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f20.1)", value))); }

void Smooth_Model_Grid() { G::Smooth_Grid(); }

void Build_Model3D() {
  namespace S = vanex_shared_state;
  Model3D_Access::Values().Model_Too_Large = false;
  Model3D_Access::Values().Model_Texts.clear();
  const int nx = G::State().Grid_Z.rows(), ny = G::State().Grid_Z.cols();
  const std::int64_t n64 = static_cast<std::int64_t>(nx) * ny;
  // The store numbers its capacities as ints: a grid whose 9 N facets do not fit there cannot be shown whole.
  if (nx < 2 || ny < 2 || 9 * n64 > INT_MAX) {
    Model3D_Access::Values().Model_Too_Large = true;
    ORVL_GUI_Messages::Show_Error_Message(Too_Large_Message);
    return;
  }
  const int n = static_cast<int>(n64);
  Model3D_Access::Values().Model_X.assign(static_cast<size_t>(n), 0.0);
  Model3D_Access::Values().Model_Y.assign(static_cast<size_t>(n), 0.0);
  Model3D_Access::Values().Model_Z.assign(static_cast<size_t>(n), 0.0);

  const double v = 3.0 * static_cast<double>(State().scale_x);
  const double w = 2.0 * static_cast<double>(State().scale_z);
  const double h = 2.5 * static_cast<double>(State().scale_y);
  const double b = h / 3.0;
  const float* grid = G::State().Grid_Z.data();
  // A point that is not a number is left out of the height range and of every facet that touches it.
  float zmin = std::numeric_limits<float>::infinity(), zmax = -std::numeric_limits<float>::infinity();
  for (int k = 0; k < n; ++k) {
    const float g = grid[k];
    if (g < zmin) zmin = g;
    if (g > zmax) zmax = g;
  }
  if (!(zmin <= zmax)) zmin = zmax = 0.0f;
  // A flat grid has no height scale: it lies at the base.
  const double f = zmax > zmin ? h / (static_cast<double>(zmax) - static_cast<double>(zmin)) : 0.0;
  const double dx = v / (nx - 1), dz = w / (ny - 1);
  bool missing = false;
  for (int j = 0; j < ny; ++j) {
    const double zj = -w / 2 + j * dz;
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(j) * nx;
    for (int i = 0; i < nx; ++i) {
      const float g = grid[row + i];
      Model3D_Access::Values().Model_X[static_cast<size_t>(row + i)] = -v / 2 + i * dx;
      Model3D_Access::Values().Model_Y[static_cast<size_t>(row + i)] =
          std::isnan(g) ? -b : (static_cast<double>(g) - static_cast<double>(zmin)) * f - b;
      Model3D_Access::Values().Model_Z[static_cast<size_t>(row + i)] = zj;
      missing = missing || std::isnan(g);
    }
  }

  // The texts first: the store must have room for their glyphs.
  const float x1 = G::State().Grid_X(1), xn = G::State().Grid_X(G::State().Grid_X.size());
  const float fractions[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  std::string x_labels[5], profile_labels[5];
  for (int p = 0; p < 5; ++p) x_labels[p] = Label_Text(p == 4 ? xn : x1 + fractions[p] * (xn - x1));
  const int at[5] = {ny, 3 * ny / 4, ny / 2, ny / 4, 1};
  for (int p = 0; p < 5; ++p) {
    const bool shown = p == 0 || p == 4 || vanex_profile_store::Store().nperfiles >= 5;
    profile_labels[p] = shown ? Label_Text(G::State().Grid_Y(at[p])) : std::string();
  }
  const std::string x_title = S::State().X_Axis_Title.trimmed(), profile_title = G::State().Grid_Y_Label.trimmed();
  std::int64_t characters = static_cast<std::int64_t>(x_title.size() + profile_title.size());
  for (int p = 0; p < 5; ++p) characters += static_cast<std::int64_t>(x_labels[p].size() + profile_labels[p].size());
  // 3 N vertices and 9 N facets leave room for the bars and texts only on a large grid: a small one gets what they
  // need beside its surface, so that none of them is left out.
  const std::int64_t room = 2 * Bar_Room + Glyph_Room * characters;
  const std::int64_t surface_facets = static_cast<std::int64_t>(nx - 1) * (ny - 1);
  const std::int64_t max_vertices = std::max<std::int64_t>(3 * n64, n64 + room);
  const std::int64_t max_facets = std::max<std::int64_t>(9 * n64, surface_facets + room);
  if (max_facets > INT_MAX || max_vertices > INT_MAX) {
    Model3D_Access::Values().Model_Too_Large = true;
    ORVL_GUI_Messages::Show_Error_Message(Too_Large_Message);
    return;
  }

  (void)K::WInfoError();
  K::W3dNew(static_cast<int>(max_vertices), static_cast<int>(max_facets), 30);
  K::W3dVertices(State().Model_X, State().Model_Y, State().Model_Z, n);
  if (K::WInfoError() != 0) {
    Model3D_Access::Values().Model_Too_Large = true;
    ORVL_GUI_Messages::Show_Error_Message(Too_Large_Message);
    return;
  }
  Model3D_Access::Values().Capacity_Vertices = static_cast<int>(max_vertices);
  Model3D_Access::Values().Capacity_Facets = static_cast<int>(max_facets);
  K::IGrColourN(State().edge_colour);
  K::W3dMaterialN(1);
  std::vector<int> cell(5);
  for (int j = 1; j < ny; ++j) {
    for (int i = 1; i < nx; ++i) {
      const int p = (j - 1) * nx + i;
      if (missing && (std::isnan(grid[p - 1]) || std::isnan(grid[p]) || std::isnan(grid[p + nx]) ||
                      std::isnan(grid[p + nx - 1]))) {
        continue;
      }
      cell[0] = p;
      cell[1] = p + 1;
      cell[2] = p + nx + 1;
      cell[3] = p + nx;
      cell[4] = p;
      K::W3dFacet(cell, 5, 1);
    }
  }

  std::vector<double> radii, axial;
  // The x bar: along x at the base, in front of the last profile.
  K::W3dIdentity();
  K::W3dMaterialN(6);
  K::W3dRotate(3, -90.0);
  K::W3dTranslate(b, 0.0, 0.55 * w);
  bar_profile(v, radii, axial);
  K::W3dRevolve(radii, axial, Bar_Points, Bar_Segments);

  // The x labels at the five ticks, their values interpolated from the grid's two ends.
  K::W3dTextFont(Label_Font, K::W3dJustifyCentre);
  for (int p = 0; p < 5; ++p) flat_text(-v / 2 + p * v / 4, -b, 0.625 * w, 0.05, 0.12, 0.08, x_labels[p]);
  flat_text(0.0, -b, 0.7 * w, 0.08, 0.15, 0.10, x_title);

  // The profile bar: along z at the base, left of the first x point.
  K::W3dIdentity();
  K::W3dMaterialN(6);
  K::W3dRotate(1, 90.0);
  K::W3dTranslate(-0.55 * v, 0.0, b);
  bar_profile(w, radii, axial);
  K::W3dRevolve(radii, axial, Bar_Points, Bar_Segments);

  // The profile labels from the last profile's end to the first's; with four or fewer profiles loaded the middle
  // three are empty.
  K::W3dMaterialN(6);
  K::W3dTextFont(Label_Font, K::W3dJustifyRight);
  for (int p = 0; p < 5; ++p) flat_text(-0.56 * v, -b, w / 2 - p * w / 4, 0.05, 0.12, 0.08, profile_labels[p]);

  // The profile title along z, left of the labels.
  K::W3dTextFont(Label_Font, K::W3dJustifyCentre);
  K::W3dIdentity();
  K::W3dRotate(1, -90.0);
  K::W3dRotate(3, -90.0);
  K::W3dScale(0.08, 0.15, 0.10);
  K::W3dTranslate(0.0, 0.0, 0.0);
  K::W3dTranslate(0.0, -1.4 * v / (2 * 0.15), -b / 0.10);
  K::W3dText(profile_title);
  Model3D_Access::Values().Model_Texts.push_back(profile_title);

  K::W3dMaterial(1, State().model_colour);
  K::W3dMaterial(2, Rgb(30, 212, 192));
  K::W3dMaterial(3, Rgb(192, 0, 0));
  K::W3dMaterial(4, Rgb(0, 192, 0));
  K::W3dMaterial(5, Rgb(0, 0, 192));
  K::W3dMaterial(6, Rgb(0, 0, 0));
  K::W3dIdentity();
}

}  // namespace vanex_3dmodel
