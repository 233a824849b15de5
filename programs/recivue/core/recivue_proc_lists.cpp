// The reciprocal frame of two basis vectors and the node lists built on it: the plane, the 3-D lattice with its
// observed spots, the observed index limits and the reciprocal cells.
#include <cmath>
#include <limits>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"

namespace RCVU_PROC {

namespace P = RCVU_PARAM;
namespace MG = orvl_math_general;
namespace VG = ORVL_Vector_Geometry;
namespace RU = ORVL_Reflection_Utilities;
using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;

namespace detail {

int Nint_Clamped(float x) {
  if (!(x == x)) return 0;
  constexpr float hi = 2147483520.0f;  // the largest float below 2^31
  if (x >= hi) return std::numeric_limits<int>::max();
  if (x <= -hi) return std::numeric_limits<int>::min();
  return vx::rt::nint(x);
}

long long Node_Bound(float s_max, float len) {
  if (!(len > 0.0f) || !(s_max > 0.0f) || !std::isfinite(s_max) || !std::isfinite(len)) return -1;
  // The ratio in single precision, as every reciprocal quantity here: 0.5 / 0.2 is 2.5 and rounds up.
  const float ratio = s_max / len;
  const double q = std::round(static_cast<double>(ratio)) + 1.0;
  if (!(q <= static_cast<double>(Max_List_Nodes))) return Max_List_Nodes + 1;
  return static_cast<long long>(q);
}

}  // namespace detail

namespace {

constexpr float Coplanar = 0.1f;

// The third vector is the first of these whose triple product with the basis clears the coplanarity threshold.
const vx::rt::FVec<V3f, 16>& third_vector_candidates() {
  static const vx::rt::FVec<V3f, 16> t{
      V3f{1.f, 0.f, 0.f},  V3f{0.f, 1.f, 0.f},  V3f{0.f, 0.f, 1.f},   V3f{1.f, 1.f, 0.f},
      V3f{1.f, 0.f, 1.f},  V3f{0.f, 1.f, 1.f},  V3f{-1.f, 1.f, 0.f},  V3f{-1.f, 0.f, 1.f},
      V3f{0.f, -1.f, 1.f}, V3f{1.f, 1.f, 1.f},  V3f{-1.f, 1.f, 1.f},  V3f{1.f, -1.f, 1.f},
      V3f{1.f, 1.f, -1.f}, V3f{-1.f, -1.f, 1.f}, V3f{-1.f, 1.f, -1.f}, V3f{1.f, -1.f, -1.f}};
  return t;
}

// The length of h in the metric g, by the same operations in the same order as the library's norm_r, without its
// work array: the node loops call it for every node of the index box.
float metric_length(const V3f& h, const M3f& g) {
  float t[3];
  for (int k = 1; k <= 3; ++k) t[k - 1] = g(k, 1) * h(1) + g(k, 2) * h(2) + g(k, 3) * h(3);
  return std::sqrt(h(1) * t[0] + h(2) * t[1] + h(3) * t[2]);
}

M3f identity() { return M3f{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}; }

// The node list's two arrays for e nodes, the old ones released.
void allocate_nodes(long long e) {
  const int n = static_cast<int>(e);
  RU::Allocate_Reflection_List(P::D().Ref_Calc, n);
  if (P::D().Ref_XY.allocated()) P::D().Ref_XY.deallocate();
  P::D().Ref_XY.allocate(n, 3);
}

// One accepted node into the next record and row of the node list; false when the list is full.
bool add_node(int& count, const V3f& h, float d, const M3f& m) {
  if (count >= P::D().Ref_Calc.Ref.size() || count >= P::D().Ref_XY.extent(1)) return false;
  ++count;
  RU::Reflection_Record& r = P::D().Ref_Calc.Ref(count);
  for (int i = 1; i <= 3; ++i) r.H(i) = detail::Nint_Clamped(h(i));
  r.S = d;
  const V3f x = vx::rt::matmul(m, h);
  for (int i = 1; i <= 3; ++i) P::D().Ref_XY(count, i) = x(i);
  return true;
}

// The estimate of a list, or 0 after the failure has been shown.
long long estimate(long long b1, long long b2, long long b3) {
  if (b1 < 0 || b2 < 0 || b3 < 0) {
    detail::Fail("Number of estimated reflections was zero!");
    return 0;
  }
  const long long e = (2 * b1 + 1) * (2 * b2 + 1) * (2 * b3 + 1);
  if (e > detail::Max_List_Nodes) {
    detail::Fail(detail::Too_Many_Nodes);
    return 0;
  }
  return e;
}

}  // namespace

bool GET_RECIP_TO_CART(const V3f& u1, const V3f& u2, float /*d_min*/, const ORVL_Cell_Metrics::Cell_Type& cell,
                       M3f& m) {
  const M3f& g = cell.GR;
  const float l1 = MG::norm_r(u1, g);
  const float l2 = MG::norm_r(u2, g);
  const float cos_phi = MG::scalar_r(u1, u2, g) / (l1 * l2);
  float c2 = cos_phi * cos_phi;
  if (c2 > 1.0f) c2 = 1.0f;
  const float sin_phi = std::sqrt(1.0f - c2);
  P::D().Mark_Size = 0.7f * l1;
  // Parallel or zero basis vectors span no plane: the frame would be made of non-numbers. The test is on the index
  // components, free of the cell's scale, since rounding can leave a small sine for parallel vectors.
  const V3f w = VG::Cross_Product(u1, u2);
  const float uu = std::sqrt(vx::rt::dot_product(u1, u1) * vx::rt::dot_product(u2, u2));
  if (!(std::sqrt(vx::rt::dot_product(w, w)) > 1.0e-6f * uu) || !(l1 * l2 * sin_phi > 0.0f)) {
    m = identity();
    return false;
  }
  const vx::rt::FVec<V3f, 16>& cand = third_vector_candidates();
  V3f v = cand(16);
  float t = VG::Triple_Product_R(u1, u2, v);
  for (int i = 1; i <= 16; ++i) {
    const float ti = VG::Triple_Product_R(u1, u2, cand(i));
    if (ti > Coplanar) {
      v = cand(i);
      t = ti;
      break;
    }
    if (ti < -Coplanar) {
      v = -cand(i);
      t = ti;
      break;
    }
    if (i == 16) t = ti;
  }
  t = std::fabs(t);
  const float lv = MG::norm_r(v, g);
  const float cos_psi1 = MG::scalar_r(u1, v, g) / (l1 * lv);
  const float cos_psi2 = MG::scalar_r(u2, v, g) / (l2 * lv);
  const float vstar = std::sqrt(VG::Determinant_R3(g));
  const float k = t * vstar / (l1 * l2 * lv * sin_phi);
  float rad = 1.0f - k * k - cos_psi1 * cos_psi1;
  if (rad < 0.0f) rad = 0.0f;
  float y3 = lv * std::sqrt(rad);
  if (cos_psi2 - cos_psi1 * cos_phi < 0.0f) y3 = -y3;
  // Columns of C^T are the Cartesian images of u1, u2 and v.
  const M3f ct{l1, 0.0f, 0.0f, l2 * cos_phi, l2 * sin_phi, 0.0f, lv * cos_psi1, y3, lv * k};
  M3f b{};
  for (int j = 1; j <= 3; ++j) {
    b(1, j) = u1(j);
    b(2, j) = u2(j);
    b(3, j) = v(j);
  }
  m = vx::rt::matmul(ct, vx::rt::transpose(VG::Inverse_R3(b)));
  return true;
}

void LIST_REFLEC_PLANE(const V3f& u1, const V3f& u2, float d_min) {
  M3f m;
  if (!GET_RECIP_TO_CART(u1, u2, d_min, P::D().Cells(1), m)) {
    detail::Fail("Plane basis vectors are parallel");
    return;
  }
  const M3f& g = P::D().Cells(1).GR;
  const float s_max = d_min > 0.0f ? 1.0f / d_min : 0.0f;
  const long long m_max = detail::Node_Bound(s_max, MG::norm_r(u1, g));
  const long long n_max = detail::Node_Bound(s_max, MG::norm_r(u2, g));
  const long long e = estimate(m_max, n_max, 0);
  if (e < 1) return;
  allocate_nodes(e);
  int count = 0;
  const int mm = static_cast<int>(m_max), nn = static_cast<int>(n_max);
  for (int i = -mm; i <= mm; ++i) {
    for (int j = -nn; j <= nn; ++j) {
      if (i == 0 && j == 0) continue;
      const V3f h = static_cast<float>(i) * u1 + static_cast<float>(j) * u2;
      const float d = 1.0f / metric_length(h, g);
      if (!(d < d_min) && !add_node(count, h, d, m)) break;
    }
  }
  P::D().Ref_Calc.NRef = count;
}

void LIST_REFLEC_3D() {
  const V3f a{1.f, 0.f, 0.f}, b{0.f, 1.f, 0.f}, c{0.f, 0.f, 1.f};
  M3f m;
  if (!GET_RECIP_TO_CART(a, b, P::D().Dmin, P::D().Cells(1), m)) {
    detail::Fail("Plane basis vectors are parallel");
    return;
  }
  const M3f& g = P::D().Cells(1).GR;
  const float s_max = P::D().Dmin > 0.0f ? 1.0f / P::D().Dmin : 0.0f;
  const long long h_max = detail::Node_Bound(s_max, MG::norm_r(a, g));
  const long long k_max = detail::Node_Bound(s_max, MG::norm_r(b, g));
  const long long l_max = detail::Node_Bound(s_max, MG::norm_r(c, g));
  const long long e = estimate(h_max, k_max, l_max);
  if (e < 1) return;
  allocate_nodes(e);
  int count = 0;
  const int hm = static_cast<int>(h_max), km = static_cast<int>(k_max), lm = static_cast<int>(l_max);
  for (int h = -hm; h <= hm; ++h) {
    for (int k = -km; k <= km; ++k) {
      for (int l = -lm; l <= lm; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const V3f x{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        const float d = 1.0f / metric_length(x, g);
        if (!(d < P::D().Dmin)) add_node(count, x, d, m);
      }
    }
  }
  P::D().Ref_Calc.NRef = count;

  const int n_obs = std::min(P::D().Ref_Obs.NRef, P::D().Ref_Obs.Ref.size());
  if (n_obs <= 0) return;
  if (P::D().Spot_XYZ.allocated()) P::D().Spot_XYZ.deallocate();
  if (P::D().Spot_HKL.allocated()) P::D().Spot_HKL.deallocate();
  if (P::D().Spot_Selected.allocated()) P::D().Spot_Selected.deallocate();
  P::D().Spot_XYZ.allocate(n_obs, 5);
  P::D().Spot_HKL.allocate(3, n_obs);
  P::D().Spot_Selected.allocate(n_obs);
  for (int j = 1; j <= n_obs; ++j) {
    const RU::Reflection_Record& r = P::D().Ref_Obs.Ref(j);
    const V3f hf{static_cast<float>(r.H(1)), static_cast<float>(r.H(2)), static_cast<float>(r.H(3))};
    const V3f x = vx::rt::matmul(m, hf);
    for (int i = 1; i <= 3; ++i) P::D().Spot_XYZ(j, i) = x(i);
    P::D().Spot_XYZ(j, 5) = r.S != 0.0f ? 1.0f / (2.0f * r.S) : std::numeric_limits<float>::infinity();
    P::D().Spot_Selected(j) = 1;
    for (int i = 1; i <= 3; ++i) P::D().Spot_HKL(i, j) = r.H(i);
    switch (P::Int_Kind) {
      case 0: P::D().Spot_XYZ(j, 4) = r.Fo; break;
      case 1: P::D().Spot_XYZ(j, 4) = r.Fc; break;
      case 2: P::D().Spot_XYZ(j, 4) = r.AA; break;  // the difference value the plane drawing stores
      default: break;
    }
  }
  P::D().NSpots = n_obs;
}

void REFLEC_OBS_LIMITS() {
  P::D().Layer_Lim.fill(0);
  P::D().Layer.fill(0);
  const int n = std::min(P::D().Ref_Obs.NRef, P::D().Ref_Obs.Ref.size());
  if (n <= 0) return;
  for (int i = 1; i <= 3; ++i) {
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int j = 1; j <= n; ++j) {
      const int h = P::D().Ref_Obs.Ref(j).H(i);
      if (h < lo) lo = h;
      if (h > hi) hi = h;
    }
    P::D().Layer_Lim(1, i) = lo;
    P::D().Layer_Lim(2, i) = hi;
    P::D().Layer(i) = lo > 0 ? lo : 0;
  }
}

void RECIP_CELL_3D() {
  const V3f a{1.f, 0.f, 0.f}, b{0.f, 1.f, 0.f};
  const int n = std::min(P::D().NCells, 3);
  for (int i = 1; i <= n; ++i) {
    M3f m;
    GET_RECIP_TO_CART(a, b, P::D().Dmin, P::D().Cells(i), m);
    for (int r = 1; r <= 3; ++r) {
      P::D().RecCell_Vec(r, 1, i) = 0.0f;
      for (int c = 1; c <= 3; ++c) P::D().RecCell_Vec(r, c + 1, i) = m(r, c);
    }
    if (i == 1) P::D().Cart_To_HKL = m;
  }
  P::D().Cart_To_HKL = VG::Inverse_R3(P::D().Cart_To_HKL);
  P::D().RecCell_View = P::D().RecCell_Vec;
}

}  // namespace RCVU_PROC
