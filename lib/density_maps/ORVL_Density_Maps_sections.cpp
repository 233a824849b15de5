// Resampling of a periodic density grid: a box over chosen limits and a section through a grid plane.
#include <algorithm>
#include <cmath>
#include <vector>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace ORVL_Density_Maps {

namespace {

// Rho may be larger than the divisions; what lies beyond them is not read. With every count at
// least 1, the later divisions by n are defined.
bool grid_holds(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid) {
  return Ngrid(1) >= 1 && Ngrid(2) >= 1 && Ngrid(3) >= 1 && Rho.extent(1) >= Ngrid(1) && Rho.extent(2) >= Ngrid(2) &&
         Rho.extent(3) >= Ngrid(3);
}

// Returns void so that a caller can write "return refuse(...)" and leave in one statement.
void refuse(const char* message) {
  Err_Density_Maps = true;
  Err_Density_Maps_Mess = message;
}

// The cell (1..n) of a coordinate in [0, 1] along an axis of n points: the cell whose lower line is below the
// coordinate and whose upper line reaches it, a coordinate within tol of a lower line in the cell that starts
// there.
int cell_of(float x, int n, float tol) {
  const float fn = static_cast<float>(n);
  for (int c = 1; c <= n; ++c) {
    const float lower = static_cast<float>(c - 1) / fn, upper = static_cast<float>(c) / fn;
    // Cells are tried upwards, so a coordinate exactly on an inner line goes to the cell below it:
    // with n = 4, 0.25 gives cell 1, hence fraction 1, and 0.3 gives cell 2.
    if (std::abs(x - lower) <= tol || (x > lower && x <= upper)) return c;
  }
  // Reached when no cell matched, as for a coordinate above 1.
  return n;
}

// Cell and fraction of a coordinate along an axis of n points.
void box_cell(float x, int n, int& cell, float& t) {
  const float fn = static_cast<float>(n);
  cell = cell_of(x, n, 1e-5f);
  // With n = 4 and x = 0.3 the cell is 2 and the fraction (0.3 - 0.25) * 4 = 0.2.
  t = (x - static_cast<float>(cell - 1) / fn) * fn;
  if (std::abs(t) <= 1e-5f) t = 0.0f;
}

// Ten times coarser in tolerance than box_cell, and only a coordinate near 0 has its fraction set
// to zero.
void section_cell(float x, int n, int& cell, float& t) {
  const float fn = static_cast<float>(n);
  if (std::abs(x) <= 1e-4f) {
    cell = 1;
    t = 0.0f;
    return;
  }
  cell = cell_of(x, n, 1e-4f);
  t = (x - static_cast<float>(cell - 1) / fn) * fn;
}

// Shifts by one period at most, so it suits coordinates between -1 and 2: -0.25 becomes 0.75. A
// value of 1 stays 1 and falls in the last cell with fraction 1, whose upper corner wraps to point
// 1.
float into_cell(float x) {
  if (std::abs(x) <= 1e-5f) return 0.0f;
  if (std::abs(x - 1.0f) <= 1e-5f) return 1.0f;
  if (x < 0.0f) return x + 1.0f;
  if (x > 1.0f) return x - 1.0f;
  return x;
}

}  // namespace

// Limits holds the lower and upper bound of axis 1, then of axis 2 and axis 3. Whatever their
// width, the box gets n + 1 points per axis; a refusal leaves Box as it was.
void Resample_Density_Box(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid,
                          const vx::rt::FVec<float, 6>& Limits, vx::rt::Arr3<float>& Box) {
  const int nx = Ngrid(1), ny = Ngrid(2), nz = Ngrid(3);
  if (!grid_holds(Rho, Ngrid)) return refuse("The density grid is smaller than its grid divisions");
  if (Box.extent(1) < nx + 1 || Box.extent(2) < ny + 1 || Box.extent(3) < nz + 1)
    return refuse("The box is smaller than the grid divisions plus one");
  // Writing starts from the box's own lower bounds, since the checks above look at extents only.
  const int bi = Box.lbound(1), bj = Box.lbound(2), bk = Box.lbound(3);
  bool cell = true;
  for (int a = 0; a < 3; ++a)
    cell = cell && std::abs(Limits(2 * a + 1)) <= 1e-5f && std::abs(Limits(2 * a + 2) - 1.0f) <= 1e-5f;
  // Limits of exactly one cell need no interpolation: grid values are copied, and point n + 1
  // repeats point 1.
  if (cell) {
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j)
        for (int i = 1; i <= nx + 1; ++i)
          Box(bi + i - 1, bj + j - 1, bk + k - 1) = Rho(i <= nx ? i : 1, j <= ny ? j : 1, k <= nz ? k : 1);
    return;
  }
  const int n[3] = {nx, ny, nz};
  // Cell, upper corner and fraction of every box point along each axis.
  std::vector<int> lo[3], hi[3];
  std::vector<float> frac[3];
  // The cell search walks along the axis, so it is done once per axis point here and not for every
  // point of the box.
  for (int a = 0; a < 3; ++a) {
    const float from = Limits(2 * a + 1), width = std::abs(Limits(2 * a + 2) - from) / static_cast<float>(n[a]);
    for (int p = 1; p <= n[a] + 1; ++p) {
      int c = 1;
      float t = 0.0f;
      box_cell(into_cell(from + width * static_cast<float>(p - 1)), n[a], c, t);
      lo[a].push_back(c);
      // The grid is periodic: the upper neighbour of point n is point 1.
      hi[a].push_back(c == n[a] ? 1 : c + 1);
      frac[a].push_back(t);
    }
  }
  vx::rt::FVec<float, 8> corner{};
  for (int k = 1; k <= nz + 1; ++k)
    for (int j = 1; j <= ny + 1; ++j)
      for (int i = 1; i <= nx + 1; ++i) {
        const int i0 = lo[0][i - 1], i1 = hi[0][i - 1], j0 = lo[1][j - 1], j1 = hi[1][j - 1], k0 = lo[2][k - 1],
                  k1 = hi[2][k - 1];
        // Corner c at the bits of c - 1 = 4u + 2v + w.
        corner = {Rho(i0, j0, k0), Rho(i0, j0, k1), Rho(i0, j1, k0), Rho(i0, j1, k1),
                  Rho(i1, j0, k0), Rho(i1, j0, k1), Rho(i1, j1, k0), Rho(i1, j1, k1)};
        Box(bi + i - 1, bj + j - 1, bk + k - 1) =
            Trilinear_Interpolation(frac[0][i - 1], frac[1][j - 1], frac[2][k - 1], corner);
      }
}

// Window holds the lower u and v, then the upper u and v, in fractions of the cell. Section is
// cleared before the checks, so a refused call leaves it zero.
void Density_Map_Section(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid, int Code, int Level,
                         const vx::rt::FVec<float, 4>& Window, int Nu, int Nv, vx::rt::Mat<float>& Section) {
  Section.fill_zero();
  if (!grid_holds(Rho, Ngrid)) return refuse("The density grid is smaller than its grid divisions");
  if (Code < 1 || Code > 3) return refuse("The orientation of a section is 1, 2 or 3");
  // Axes u, v and the perpendicular one, numbered 1..3.
  const int axes[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
  const int au = axes[Code - 1][0], av = axes[Code - 1][1], ap = axes[Code - 1][2];
  const int nu_grid = Ngrid(au), nv_grid = Ngrid(av), np = Ngrid(ap);
  if (Level < 1 || Level > np + 1) return refuse("The level of a section lies outside the grid");
  if (Nu < 2 || Nv < 2 || Section.extent(1) < Nu || Section.extent(2) < Nv)
    return refuse("A section needs at least 2 points along each axis, and room for them");
  // Level np + 1 is the periodic repeat of level 1: with np = 20, 21 % 21 = 0 becomes 1, while 1
  // to 20 stay as they are.
  int plane = Level % (np + 1);
  if (plane == 0) plane = 1;
  // Both window edges are sampled, which makes Nu - 1 steps and is why fewer than 2 points are
  // refused.
  const float du = (Window(3) - Window(1)) / static_cast<float>(Nu - 1),
              dv = (Window(4) - Window(2)) / static_cast<float>(Nv - 1);
  const auto value = [&](int iu, int iv) {
    // Slot 0 is unused, so the axis numbers 1..3 index directly.
    int idx[4] = {0, 0, 0, 0};
    idx[au] = iu;
    idx[av] = iv;
    idx[ap] = plane;
    return Rho(idx[1], idx[2], idx[3]);
  };
  const int si = Section.lbound(1), sj = Section.lbound(2);
  for (int b = 1; b <= Nv; ++b) {
    float v = Window(2) + static_cast<float>(b - 1) * dv + 10.0f;
    // Keeps only the fractional part, so a window may span several cells: -0.25 becomes 9.75, then
    // 0.75.
    v -= std::floor(v);
    int cv = 1;
    float tv = 0.0f;
    section_cell(v, nv_grid, cv, tv);
    const int cv1 = cv == nv_grid ? 1 : cv + 1;
    for (int a = 1; a <= Nu; ++a) {
      float u = Window(1) + static_cast<float>(a - 1) * du + 10.0f;
      u -= std::floor(u);
      int cu = 1;
      float tu = 0.0f;
      section_cell(u, nu_grid, cu, tu);
      const int cu1 = cu == nu_grid ? 1 : cu + 1;
      const float D = value(cu, cv), W = value(cu, cv1), G = value(cu1, cv), X = value(cu1, cv1);
      // Bilinear in tu and tv: both 0 give D, both 1 give X, and both 0.5 give the mean of the
      // four corners.
      Section(si + a - 1, sj + b - 1) = D + tv * (W - D) + tu * (G - D) + tu * tv * (X - W - G + D);
    }
  }
}

}  // namespace ORVL_Density_Maps
