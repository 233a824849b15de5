// Statistics and peak search of a periodic density grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "density_maps/ORVL_Density_Maps.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "rt/intrinsics.hpp"

namespace ORVL_Density_Maps {

using vx::rt::Arr3;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::V3;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

// Two peaks whose images come this close (in angstrom) are the same peak.
constexpr float Same_Peak_Distance = 0.25f;

// Periodic index 1..n of any integer index (also of those far below 1).
int wrap(int i, int n) {
  int m = (i - 1) % n;
  if (m < 0) m += n;
  return m + 1;
}

// A coordinate in [0, 1), the way the peak lists keep them.
float reduce(float t) {
  t += 10.0f;
  return t - std::floor(t);
}

V3<float> reduce(const V3<float>& x) { return {reduce(x(1)), reduce(x(2)), reduce(x(3))}; }

int operator_count(const CS::Space_Group& Spg) {
  return std::clamp(Spg.Multiplicity, 0, Spg.Operators.size());
}

// The first image of x under the group's operators inside the asymmetric unit, or the last image.
V3<float> asymmetric_image(const V3<float>& x, const CS::Space_Group& Spg) {
  const int nops = operator_count(Spg);
  V3<float> image = x;
  for (int n = 1; n <= nops; ++n) {
    image = reduce(CS::Apply_Operator(Spg.Operators(n), x));
    bool inside = true;
    for (int a = 1; a <= 3; ++a) {
      if (image(a) < Spg.Asymmetric_Unit(a, 1) || image(a) > Spg.Asymmetric_Unit(a, 2) + 1.0e-5f) inside = false;
    }
    if (inside) return image;
  }
  return image;
}

// The images under every operator of the peaks stored so far, in buckets of their fractional coordinates wide
// enough that two points within the equivalence distance lie in the same or in neighbouring buckets: a
// candidate meets only the images that may be that close, not every image of every stored peak, so the
// insertion does not grow with the length of the list. The test itself is that of Add_Density_Peak.
class Peak_Images {
 public:
  Peak_Images(const CS::Space_Group& Spg, const ORVL_Cell_Metrics::Cell_Type& Cell) : spg_(Spg), cell_(Cell) {
    // A fractional difference along an axis is at most the length of that row of the inverse of the
    // orthogonalisation matrix times the distance; a little more is allowed for rounding.
    const M3<float>& m = Cell.Cr_Orth_cel;
    double a[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) a[r][c] = static_cast<double>(m(r + 1, c + 1));
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    size_t total = 1;
    for (int r = 0; r < 3; ++r) {
      // Row r of the inverse: the cross product of the other two columns over the determinant.
      const int c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      const double i0 = a[1][c1] * a[2][c2] - a[2][c1] * a[1][c2];
      const double i1 = a[2][c1] * a[0][c2] - a[0][c1] * a[2][c2];
      const double i2 = a[0][c1] * a[1][c2] - a[1][c1] * a[0][c2];
      const double reach = static_cast<double>(Same_Peak_Distance) * 1.001 * std::sqrt(i0 * i0 + i1 * i1 + i2 * i2) / std::fabs(det) + 1.0e-6;
      int n = 1;
      if (std::isfinite(reach) && reach > 0.0) n = static_cast<int>(std::clamp(std::floor(1.0 / reach), 1.0, 128.0));
      n_[r] = n;
      total *= static_cast<size_t>(n);
    }
    head_.assign(total, -1);
  }

  // Whether an image of a stored peak lies within the equivalence distance of x.
  bool near(const V3<float>& x) const {
    int b[3];
    if (!bucket(x, b)) return false;  // a coordinate that is not a number is near nothing
    for (int k = std::max(b[2] - 1, 0); k <= std::min(b[2] + 1, n_[2] - 1); ++k)
      for (int j = std::max(b[1] - 1, 0); j <= std::min(b[1] + 1, n_[1] - 1); ++j)
        for (int i = std::max(b[0] - 1, 0); i <= std::min(b[0] + 1, n_[0] - 1); ++i)
          for (int e = head_[index(i, j, k)]; e >= 0; e = next_[static_cast<size_t>(e)])
            if (ORVL_Geometry_Calculations::Cell_Distance(images_[static_cast<size_t>(e)], x, cell_) <=
                Same_Peak_Distance)
              return true;
    return false;
  }

  // Keeps the images of a newly stored peak, each brought into [0, 1) as the insertion does.
  void add(const V3<float>& x) {
    const int nops = operator_count(spg_);
    for (int n = 1; n <= nops; ++n) {
      const V3<float> image = reduce(CS::Apply_Operator(spg_.Operators(n), x));
      int b[3];
      if (!bucket(image, b)) continue;
      const size_t at = index(b[0], b[1], b[2]);
      images_.push_back(image);
      next_.push_back(head_[at]);
      head_[at] = static_cast<int>(images_.size() - 1);
    }
  }

 private:
  bool bucket(const V3<float>& x, int b[3]) const {
    for (int a = 0; a < 3; ++a) {
      const double t = static_cast<double>(x(a + 1));
      if (std::isnan(t)) return false;
      // Clamping keeps neighbours neighbours, so coordinates just outside [0, 1) are still found.
      b[a] = static_cast<int>(std::clamp(std::floor(t * n_[a]), 0.0, static_cast<double>(n_[a] - 1)));
    }
    return true;
  }
  size_t index(int i, int j, int k) const {
    return static_cast<size_t>(i) + static_cast<size_t>(n_[0]) * (static_cast<size_t>(j) + static_cast<size_t>(n_[1]) * k);
  }

  const CS::Space_Group& spg_;
  const ORVL_Cell_Metrics::Cell_Type& cell_;
  int n_[3] = {1, 1, 1};
  std::vector<int> head_, next_;
  std::vector<V3<float>> images_;
};

float det3(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33) {
  return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
}

}  // namespace

void Density_Map_Statistics(const Arr3<float>& Rho, float& Maximum, float& Minimum, float& Mean, float& Sigma) {
  init_err_density_maps();
  const int nx = Rho.extent(1), ny = Rho.extent(2), nz = Rho.extent(3);
  if (nx < 1 || ny < 1 || nz < 1) {
    Err_Density_Maps = true;
    Err_Density_Maps_Mess = "Some dimension on Rho is zero";
    return;
  }
  const float* v = Rho.data();
  const size_t n = Rho.size();
  float vmax = v[0], vmin = v[0], sum = 0.0f, sum2 = 0.0f;
  for (size_t p = 0; p < n; ++p) {
    vmax = std::max(vmax, v[p]);
    vmin = std::min(vmin, v[p]);
    sum += v[p];
    sum2 += v[p] * v[p];
  }
  const float points = static_cast<float>(n);
  Maximum = vmax;
  Minimum = vmin;
  Mean = sum / points;
  const float variance = sum2 / points - Mean * Mean;
  Sigma = variance > 1.0e-4f ? std::sqrt(variance) : 0.0f;
}

V3<float> Refine_Peak_Position(const Arr3<int>& Map, int i, int j, int k) {
  const int nx = Map.extent(1), ny = Map.extent(2), nz = Map.extent(3);
  auto l = [&](int di, int dj, int dk) {
    const int v = Map(wrap(i + di, nx), wrap(j + dj, ny), wrap(k + dk, nz));
    return std::log(static_cast<float>(std::max(v, 1)));
  };
  const float l0 = l(0, 0, 0);
  // Each gradient is the difference of two sums taken in the same order, so a flat neighbourhood
  // gives exactly zero and no shift out of rounding noise.
  const float gx = ((l(1, 0, 0) + l(1, 1, 0) + l(1, -1, 0) + l(1, 0, 1) + l(1, 0, -1)) -
                    (l(-1, 0, 0) + l(-1, 1, 0) + l(-1, -1, 0) + l(-1, 0, 1) + l(-1, 0, -1))) / 10.0f;
  const float gy = ((l(0, 1, 0) + l(1, 1, 0) + l(-1, 1, 0) + l(0, 1, 1) + l(0, 1, -1)) -
                    (l(0, -1, 0) + l(1, -1, 0) + l(-1, -1, 0) + l(0, -1, 1) + l(0, -1, -1))) / 10.0f;
  const float gz = ((l(0, 0, 1) + l(1, 0, 1) + l(-1, 0, 1) + l(0, 1, 1) + l(0, -1, 1)) -
                    (l(0, 0, -1) + l(1, 0, -1) + l(-1, 0, -1) + l(0, 1, -1) + l(0, -1, -1))) / 10.0f;
  const float hxy = (l(1, 1, 0) - l(1, -1, 0) - l(-1, 1, 0) + l(-1, -1, 0)) / 4.0f;
  const float hxz = (l(1, 0, 1) - l(1, 0, -1) - l(-1, 0, 1) + l(-1, 0, -1)) / 4.0f;
  const float hyz = (l(0, 1, 1) - l(0, 1, -1) - l(0, -1, 1) + l(0, -1, -1)) / 4.0f;
  const float fx = l(1, 0, 0) + l(-1, 0, 0), fy = l(0, 1, 0) + l(0, -1, 0), fz = l(0, 0, 1) + l(0, 0, -1);
  const float exy = l(1, 1, 0) + l(1, -1, 0) + l(-1, 1, 0) + l(-1, -1, 0);
  const float exz = l(1, 0, 1) + l(1, 0, -1) + l(-1, 0, 1) + l(-1, 0, -1);
  const float eyz = l(0, 1, 1) + l(0, 1, -1) + l(0, -1, 1) + l(0, -1, -1);
  const float hxx = (fx - 10.0f * l0 - 6.0f * (fy + fz) + 5.0f * (exy + exz) - 2.0f * eyz) / 21.0f;
  const float hyy = (fy - 10.0f * l0 - 6.0f * (fx + fz) + 5.0f * (exy + eyz) - 2.0f * exz) / 21.0f;
  const float hzz = (fz - 10.0f * l0 - 6.0f * (fx + fy) + 5.0f * (exz + eyz) - 2.0f * exy) / 21.0f;

  V3<float> shift{0.0f, 0.0f, 0.0f};
  const float det = det3(hxx, hxy, hxz, hxy, hyy, hyz, hxz, hyz, hzz);
  if (det != 0.0f) {
    const float dx = det3(-gx, hxy, hxz, -gy, hyy, hyz, -gz, hyz, hzz) / det;
    const float dy = det3(hxx, -gx, hxz, hxy, -gy, hyz, hxz, -gz, hzz) / det;
    const float dz = det3(hxx, hxy, -gx, hxy, hyy, -gy, hxz, hyz, -gz) / det;
    if (std::abs(dx) <= 1.0f && std::abs(dy) <= 1.0f && std::abs(dz) <= 1.0f) {
      shift = {dx / static_cast<float>(nx), dy / static_cast<float>(ny), dz / static_cast<float>(nz)};
    }
  }
  const int idx[3] = {i, j, k};
  const int ext[3] = {nx, ny, nz};
  V3<float> x{};
  for (int a = 1; a <= 3; ++a) {
    float t = reduce(static_cast<float>(idx[a - 1] - 1) / static_cast<float>(ext[a - 1]) + shift(a));
    if (std::abs(t) < 0.001f) t = 0.0f;
    if (std::abs(t - 1.0f) < 0.001f) t = 0.0f;
    x(a) = t;
  }
  return x;
}

void Add_Density_Peak(const FVec<float, 4>& Pto, const CS::Space_Group& Spg, const ORVL_Cell_Metrics::Cell_Type& Cell,
                      int& Npeaks, Mat<float>& Peaks) {
  const V3<float> image = asymmetric_image({Pto(1), Pto(2), Pto(3)}, Spg);
  const int stored = std::clamp(Npeaks, 0, Peaks.cols());
  const int nops = operator_count(Spg);
  for (int p = 1; p <= stored; ++p) {
    const V3<float> xp{Peaks(1, p), Peaks(2, p), Peaks(3, p)};
    for (int n = 1; n <= nops; ++n) {
      const V3<float> xq = reduce(CS::Apply_Operator(Spg.Operators(n), xp));
      if (ORVL_Geometry_Calculations::Cell_Distance(xq, image, Cell) <= Same_Peak_Distance) return;
    }
  }
  if (stored >= Peaks.cols() || Peaks.rows() < 4) {
    Err_Density_Maps = true;
    Err_Density_Maps_Mess = "The list of peaks is full";
    return;
  }
  Peaks(1, stored + 1) = image(1);
  Peaks(2, stored + 1) = image(2);
  Peaks(3, stored + 1) = image(3);
  Peaks(4, stored + 1) = Pto(4);
  Npeaks = stored + 1;
}

void Search_Density_Peaks(const Arr3<float>& Rho, const CS::Space_Group& Spg, const ORVL_Cell_Metrics::Cell_Type& Cell,
                          int& Npeaks, Mat<float>& Peaks, std::optional<bool> Absolute) {
  init_err_density_maps();
  const int wanted = std::min(Npeaks, Peaks.cols());
  Npeaks = 0;
  if (Peaks.rows() < 4) {
    Err_Density_Maps = true;
    Err_Density_Maps_Mess = "The list of peaks needs four rows";
    return;
  }
  Peaks.fill_zero();
  const int nx = Rho.extent(1), ny = Rho.extent(2), nz = Rho.extent(3);
  if (wanted < 1 || nx < 1 || ny < 1 || nz < 1) return;

  const float* v = Rho.data();
  // The larger of the maximum and minus the minimum is the largest |value|: the bit patterns of non-negative
  // floats order as integers, which keeps the pass over the grid an integer one the compiler vectorises.
  std::int32_t top = 0;
  for (size_t p = 0; p < Rho.size(); ++p) {
    std::int32_t b = 0;
    std::memcpy(&b, v + p, sizeof b);
    b &= 0x7fffffff;
    top = b > top ? b : top;
  }
  float scale = 0.0f;
  std::memcpy(&scale, &top, sizeof scale);
  // A flat zero map has no maximum, and nothing to scale by; a map that is not finite has no scale.
  if (!(scale > 0.0f) || !std::isfinite(scale)) return;
  // 1000 times a value above a thousandth of the largest float would overflow before the division: such a map is
  // scaled by its value over the largest first. Below that bound the product comes first, as it always has.
  const bool divide_first = scale > std::numeric_limits<float>::max() / 1000.0f;
  const bool absolute = Absolute.value_or(false);
  const int ext[3] = {nx, ny, nz};
  int first[3], last[3];
  for (int a = 0; a < 3; ++a) {
    const float n = static_cast<float>(ext[a]);
    const float alo = Spg.Asymmetric_Unit(a + 1, 1), ahi = Spg.Asymmetric_Unit(a + 1, 2);
    first[a] = alo >= 0.0f ? vx::rt::nint(alo * n) + 1 : vx::rt::nint(alo * n);
    last[a] = std::min(vx::rt::nint(ahi * n) + 1, ext[a]);
  }

  // The scaled map, on the rows (j, k) the search reads: those of the asymmetric unit and their neighbours.
  // The others stay 0 and their pages untouched.
  std::vector<char> row_j(static_cast<size_t>(ny) + 1, 0), row_k(static_cast<size_t>(nz) + 1, 0);
  for (int jj = first[1] - 1; jj <= last[1] + 1; ++jj) row_j[static_cast<size_t>(wrap(jj, ny))] = 1;
  for (int kk = first[2] - 1; kk <= last[2] + 1; ++kk) row_k[static_cast<size_t>(wrap(kk, nz))] = 1;
  Arr3<int> map(nx, ny, nz);
  int* m = map.data();
  for (int k = 1; k <= nz; ++k) {
    if (!row_k[static_cast<size_t>(k)]) continue;
    for (int j = 1; j <= ny; ++j) {
      if (!row_j[static_cast<size_t>(j)]) continue;
      const size_t at = static_cast<size_t>(nx) * (static_cast<size_t>(j - 1) + static_cast<size_t>(ny) * (k - 1));
      int* out = m + at;
      const float* in = v + at;
      // Nearest integer, halves away from zero, as nint gives it for these magnitudes (at most 1000), in a
      // form the compiler vectorises: the truncation and the fraction left by it.
      for (int i = 0; i < nx; ++i) {
        const float x = divide_first ? in[i] / scale * 1000.0f : 1000.0f * in[i] / scale;
        const int t = static_cast<int>(x);
        const float d = x - static_cast<float>(t);
        out[i] = t + (d >= 0.5f ? 1 : 0) - (d <= -0.5f ? 1 : 0);
      }
      if (absolute)
        for (int i = 0; i < nx; ++i) out[i] = out[i] < 0 ? -out[i] : out[i];
    }
  }

  // Offsets (in elements) of the point before and after each index of each axis, periodic.
  const std::ptrdiff_t stride[3] = {1, nx, static_cast<std::ptrdiff_t>(nx) * ny};
  std::vector<std::ptrdiff_t> before[3], after[3];
  for (int a = 0; a < 3; ++a) {
    before[a].resize(static_cast<size_t>(ext[a]) + 1);
    after[a].resize(static_cast<size_t>(ext[a]) + 1);
    for (int i = 1; i <= ext[a]; ++i) {
      before[a][static_cast<size_t>(i)] = (wrap(i - 1, ext[a]) - i) * stride[a];
      after[a][static_cast<size_t>(i)] = (wrap(i + 1, ext[a]) - i) * stride[a];
    }
  }

  // Every local maximum of the asymmetric unit once, in scan order (k outermost, i innermost). A maximum of
  // value v belongs to the band of the highest level below it (levels 1000, 990, ..., 0); the bands are
  // taken from the top, each in scan order, and a maximum met in a lower band again is no new peak.
  struct Candidate {
    int band, i, j, k;
  };
  std::vector<Candidate> found;
  for (int kk = first[2]; kk <= last[2]; ++kk) {
    const int k = wrap(kk, nz);
    const std::ptrdiff_t zb = before[2][static_cast<size_t>(k)], za = after[2][static_cast<size_t>(k)];
    for (int jj = first[1]; jj <= last[1]; ++jj) {
      const int j = wrap(jj, ny);
      const std::ptrdiff_t yb = before[1][static_cast<size_t>(j)], ya = after[1][static_cast<size_t>(j)];
      const int* row = m + static_cast<std::ptrdiff_t>(j - 1) * stride[1] + static_cast<std::ptrdiff_t>(k - 1) * stride[2];
      for (int ii = first[0]; ii <= last[0]; ++ii) {
        const int i = wrap(ii, nx);
        const int* c = row + (i - 1);
        const int value = *c;
        if (value <= 0) continue;
        const std::ptrdiff_t xb = before[0][static_cast<size_t>(i)], xa = after[0][static_cast<size_t>(i)];
        // Points before it in the scan must be lower, those after it not higher.
        if (value <= c[xb] || value < c[xa] || value <= c[yb] || value < c[ya] || value <= c[zb] || value < c[za])
          continue;
        if (value <= c[zb + xb] || value <= c[zb + xa] || value <= c[zb + yb] || value <= c[zb + ya] ||
            value <= c[yb + xb] || value <= c[yb + xa] || value < c[ya + xb] || value < c[ya + xa] ||
            value < c[za + xb] || value < c[za + xa] || value < c[za + yb] || value < c[za + ya])
          continue;
        found.push_back({std::min(100, (value - 1) / 10), i, j, k});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.band > b.band; });
  // The insertion of Add_Density_Peak, each candidate tested against the stored images near it only.
  Peak_Images stored(Spg, Cell);
  for (const Candidate& c : found) {
    const V3<float> x = Refine_Peak_Position(map, c.i, c.j, c.k);
    const V3<float> image = asymmetric_image(x, Spg);
    if (stored.near(image)) continue;
    ++Npeaks;
    Peaks(1, Npeaks) = image(1);
    Peaks(2, Npeaks) = image(2);
    Peaks(3, Npeaks) = image(3);
    Peaks(4, Npeaks) = Rho(c.i, c.j, c.k);
    if (Npeaks >= wanted) return;
    stored.add(image);
  }
}

}  // namespace ORVL_Density_Maps
