// Iso-surfaces of a periodic density grid: the cubes of the walk, their configurations and the polygons of the
// case table.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace ORVL_Density_Maps {

namespace {

int nint(float x) { return static_cast<int>(std::lround(x)); }

// Position 0..n-1 of the index m of a periodic axis of n points counted from 1.
int wrap0(int m, int n) {
  const int r = (m - 1) % n;
  return r < 0 ? r + n : r;
}

int group_points(int code) {
  switch (code) {
    case 1: return 3;
    case 2: case 5: return 4;
    case 3: case 6: return 7;
    case 4: return 10;
    default: return 0;
  }
}

// The cube indices i0, i0 + s, ... up to i1 of one axis.
std::vector<int> cube_indices(float lo, float hi, float step, int s) {
  std::vector<int> out;
  const int i0 = nint(lo / step) - 1, i1 = nint(hi / step) + 1;
  for (int i = i0; i <= i1; i += s) out.push_back(i);
  return out;
}

}  // namespace

void Load_Iso_Surface_Table() { Iso_Surface_Table = Reference_Iso_Surface_Table(); }

void Calculate_Iso_Surface(const vx::rt::Arr3<float>& Rho, const vx::rt::V3<int>& Ngrid, int Nlevels,
                           const vx::rt::Vec<float>& Levels, std::string_view Mode, vx::rt::Vec<int>& Npoints,
                           vx::rt::Mat<float>& Points, std::optional<vx::rt::FVec<float, 6>> Limits,
                           std::optional<vx::rt::V3<int>> Step) {
  Load_Iso_Surface_Table();
  const std::array<Iso_Surface_Record, 256>& table = Reference_Iso_Surface_Table();
  const int nx = Ngrid(1), ny = Ngrid(2), nz = Ngrid(3);
  const int nlev = std::min({Nlevels, Levels.size(), Npoints.size()});
  if (nlev < 1) return;
  if (nx < 1 || ny < 1 || nz < 1 || Rho.extent(1) < nx || Rho.extent(2) < ny || Rho.extent(3) < nz) {
    Err_Density_Maps = true;
    Err_Density_Maps_Mess = "The density grid is smaller than its grid divisions";
    return;
  }
  if (Points.extent(1) < 4) {
    Err_Density_Maps = true;
    Err_Density_Maps_Mess = "The point list of the iso-surface needs four rows";
    return;
  }
  const bool triangles = Mode.size() >= 2 && (Mode[0] == 'T' || Mode[0] == 't') && (Mode[1] == 'R' || Mode[1] == 'r');
  const float dx = 1.0f / static_cast<float>(nx), dy = 1.0f / static_cast<float>(ny), dz = 1.0f / static_cast<float>(nz);
  float lim[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  if (Limits) {
    for (int a = 0; a < 3; ++a) {
      lim[2 * a] = std::min((*Limits)(2 * a + 1), (*Limits)(2 * a + 2));
      lim[2 * a + 1] = std::max((*Limits)(2 * a + 1), (*Limits)(2 * a + 2));
    }
  }
  const int sx = Step ? std::max(1, (*Step)(1)) : 1, sy = Step ? std::max(1, (*Step)(2)) : 1,
            sz = Step ? std::max(1, (*Step)(3)) : 1;
  const int lv = Levels.lbound(), ln = Npoints.lbound();
  for (int l = 0; l < nlev; ++l) Npoints(ln + l) = 0;
  const int capacity = std::min(Max_Points, Points.extent(2));
  const int lb = Points.lbound(2), r0 = Points.lbound(1);

  const std::vector<int> is = cube_indices(lim[0], lim[1], dx, sx), js = cube_indices(lim[2], lim[3], dy, sy),
                         ks = cube_indices(lim[4], lim[5], dz, sz);
  const size_t ni = is.size(), nj = js.size(), nk = ks.size();
  // Grid offsets of the low and high corner of each cube index, wrapped into the cell.
  const size_t sj = static_cast<size_t>(Rho.extent(1)), sk = sj * static_cast<size_t>(Rho.extent(2));
  std::vector<size_t> xlo(ni), xhi(ni), ylo(nj), yhi(nj), zlo(nk), zhi(nk);
  for (size_t a = 0; a < ni; ++a) xlo[a] = wrap0(is[a], nx), xhi[a] = wrap0(is[a] + sx, nx);
  for (size_t a = 0; a < nj; ++a) ylo[a] = wrap0(js[a], ny) * sj, yhi[a] = wrap0(js[a] + sy, ny) * sj;
  for (size_t a = 0; a < nk; ++a) zlo[a] = wrap0(ks[a], nz) * sk, zhi[a] = wrap0(ks[a] + sz, nz) * sk;
  const float* rho = Rho.data();
  // Configuration of a cube from the corner flags of its low and high x: bits 0..3 of each are the corners at
  // (y low, z low), (y high, z low), (y low, z high), (y high, z high).
  std::array<unsigned char, 256> from_columns{};
  for (int lo = 0; lo < 16; ++lo)
    for (int hi = 0; hi < 16; ++hi)
      from_columns[static_cast<size_t>(lo | hi << 4)] = static_cast<unsigned char>(
          (lo & 1) | (hi & 1) << 1 | (hi & 2) << 1 | (lo & 2) << 2 | (lo & 4) << 2 | (hi & 4) << 3 | (hi & 8) << 3 |
          (lo & 8) << 4);
  std::vector<unsigned char> column(static_cast<size_t>(nx));
  // The cubes the level crosses, found in the grid's memory order and then put in the walk's order
  // (x outermost, z innermost): (a nj + b) nk + c with their configuration.
  std::vector<std::pair<size_t, unsigned char>> crossed;

  int total = 0;
  for (int l = 0; l < nlev; ++l) {
    const float level = Levels(lv + l);
    crossed.clear();
    for (size_t c = 0; c < nk; ++c)
      for (size_t b = 0; b < nj; ++b) {
        const float* p00 = rho + ylo[b] + zlo[c];
        const float* p10 = rho + yhi[b] + zlo[c];
        const float* p01 = rho + ylo[b] + zhi[c];
        const float* p11 = rho + yhi[b] + zhi[c];
        for (int x = 0; x < nx; ++x)
          column[static_cast<size_t>(x)] = static_cast<unsigned char>((p00[x] >= level ? 1 : 0) | (p10[x] >= level ? 2 : 0) |
                                                                      (p01[x] >= level ? 4 : 0) | (p11[x] >= level ? 8 : 0));
        for (size_t a = 0; a < ni; ++a) {
          const unsigned char index = from_columns[static_cast<size_t>(column[xlo[a]] | column[xhi[a]] << 4)];
          if (index != 0 && index != 255) crossed.push_back({(a * nj + b) * nk + c, index});
        }
      }
    std::sort(crossed.begin(), crossed.end());
    for (const auto& [place, index] : crossed) {
      const size_t c = place % nk, b = (place / nk) % nj, a = place / (nk * nj);
      const int record = triangles ? (index >= 128 ? index : 255 - index) : (index <= 127 ? index : 255 - index);
      const Iso_Surface_Record& r = table[static_cast<size_t>(record)];
      const int g = group_points(r[1]);
      const float x0 = static_cast<float>(is[a] - 1) * dx, y0 = static_cast<float>(js[b] - 1) * dy,
                  z0 = static_cast<float>(ks[c] - 1) * dz;
      int e = 2;
      for (int group = 1; group <= r[0]; ++group) {
        if (total > capacity - g) {
          Err_Density_Maps = true;
          Err_Density_Maps_Mess = "The number of points (ntr+" + std::to_string(g) + ") is higher than Max_Points: " +
                                  std::to_string(Max_Points) + "!";
          break;
        }
        for (int q = 0; q < g; ++q, ++e) {
          ++total;
          ++Npoints(ln + l);
          const vx::rt::V3<float> m = Edge_Midpoint(r[static_cast<size_t>(e)]);
          const int col = lb + total - 1;
          Points(r0 + 0, col) = x0 + m(1) * static_cast<float>(sx) * dx;
          Points(r0 + 1, col) = y0 + m(2) * static_cast<float>(sy) * dy;
          Points(r0 + 2, col) = z0 + m(3) * static_cast<float>(sz) * dz;
          Points(r0 + 3, col) = static_cast<float>(r[1]);
        }
      }
    }
  }
}

}  // namespace ORVL_Density_Maps
