// The 3-D spot lists of measured data: the nodes of the electron-diffraction planes and the scattering vectors of
// diffractometer angles.
#include <cmath>
#include <limits>
#include <string>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/orvl_math_general.hpp"
#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/io.hpp"

namespace RCVU_PROC {

namespace P = RCVU_PARAM;
namespace MG = orvl_math_general;
namespace GC = ORVL_Geometry_Calculations;
namespace SG = ORVL_SXtal_Geometry;
using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;

namespace {

// The spot list's three arrays for n rows, the old ones released, the coordinates and indices zero.
void allocate_spots(int n) {
  if (P::D().Spot_XYZ.allocated()) P::D().Spot_XYZ.deallocate();
  if (P::D().Spot_HKL.allocated()) P::D().Spot_HKL.deallocate();
  if (P::D().Spot_Selected.allocated()) P::D().Spot_Selected.deallocate();
  // Spot_XYZ holds one row per spot: columns 1 to 3 the coordinates, 4 a number telling the spot's
  // source, 5 the inverse of its length. Spot_HKL runs the other way, one column per spot.
  P::D().Spot_XYZ.allocate(n, 5);
  P::D().Spot_HKL.allocate(3, n);
  P::D().Spot_Selected.allocate(n);
}

// The in-box flag of a point: true unless a coordinate lies below its minimum or above its maximum.
int in_box(const V3f& q) {
  for (int m = 1; m <= 3; ++m)
    if (q(m) < P::D().XYZ_Lim(m, 1) || q(m) > P::D().XYZ_Lim(m, 2)) return 0;
  return 1;
}

// Turns columns 1 to 3 in place, so a second call would add to the first turn; both callers refill
// the list beforehand. Columns 4 and 5 need no change, since a rotation keeps lengths.
void turn_points(int count, const M3f& view) {
  for (int r = 1; r <= count; ++r) {
    const V3f q = vx::rt::matmul(view, V3f{P::D().Spot_XYZ(r, 1), P::D().Spot_XYZ(r, 2), P::D().Spot_XYZ(r, 3)});
    for (int m = 1; m <= 3; ++m) P::D().Spot_XYZ(r, m) = q(m);
  }
}

// The node bounds of a plane; false for a plane that holds no nodes (a modulus or a limit not above 0).
bool plane_bounds(const P::ED_Plane_Type& e, float s_max, long long& imax, long long& jmax) {
  imax = detail::Node_Bound(s_max, e.U1_Module);
  jmax = detail::Node_Bound(s_max, e.U2_Module);
  return imax >= 0 && jmax >= 0;
}

// Takes the squared length: 0.25 gives 1 / 0.5 = 2. A zero vector gives infinity instead of a
// division by zero.
float inverse_length(float s2) {
  return s2 > 0.0f ? 1.0f / std::sqrt(s2) : std::numeric_limits<float>::infinity();
}

}  // namespace

void GEN_CARTESIAN_ED(std::optional<M3f> view) { GEN_CARTESIAN_ED(P::D().ED_Plane, P::N_ED_Planes, P::Dmin, view); }

// Works in two passes over the shown planes: the first adds up an upper bound of the nodes to size
// the arrays, the second fills them. Both use plane_bounds, so they skip the same planes.
void GEN_CARTESIAN_ED(vx::rt::FVec<P::ED_Plane_Type, P::Max_ED_Planes>& planes, int n, float d_min,
                      std::optional<M3f> view) {
  const float s_max = d_min > 0.0f ? 1.0f / d_min : 0.0f;
  const float s_max2 = s_max * s_max;
  // Planes beyond n are cleared too, so none keeps a row number of an earlier list.
  for (int k = 1; k <= P::Max_ED_Planes; ++k) {
    planes(k).Spot_U1 = 0;
    planes(k).Spot_U2 = 0;
  }
  const int np = std::min(std::max(n, 0), P::Max_ED_Planes);
  long long capacity = 0;
  for (int k = 1; k <= np; ++k) {
    if (!planes(k).Shown) continue;
    long long imax = 0, jmax = 0;
    if (!plane_bounds(planes(k), s_max, imax, jmax)) {
      vx::rt::write(6, "(a,i0,a)", " => WARNING: plane ", k, " skipped (zero modulus)");
      continue;
    }
    // The whole index grid with its origin: bounds 2 and 3 give 5 * 7 = 35. The sum is checked
    // after each plane, ahead of the narrowing to int and the release of the old arrays.
    capacity += (2 * imax + 1) * (2 * jmax + 1);
    if (capacity > detail::Max_List_Nodes) {
      detail::Fail(detail::Too_Many_Nodes);
      return;
    }
  }
  allocate_spots(static_cast<int>(capacity));
  int count = 0;
  for (int k = 1; k <= np; ++k) {
    P::ED_Plane_Type& e = planes(k);
    long long imax = 0, jmax = 0;
    if (!e.Shown || !plane_bounds(e, s_max, imax, jmax)) continue;
    const V3f u1{e.U1_Module, 0.0f, 0.0f};
    // u1 lies along x and u2 in the xy plane, so the turn about x by Ref_Angle tilts the plane
    // around u1, an axis that all planes share.
    const V3f u2{e.U2_Module * MG::cosd_sp(e.U1U2_Angle), e.U2_Module * MG::sind_sp(e.U1U2_Angle), 0.0f};
    const M3f r = GC::Rotation_Matrix_X(e.Ref_Angle, "D");
    const int im = static_cast<int>(imax), jm = static_cast<int>(jmax);
    for (int i = -im; i <= im; ++i) {
      for (int j = -jm; j <= jm; ++j) {
        if (i == 0 && j == 0) continue;
        const V3f p = static_cast<float>(i) * u1 + static_cast<float>(j) * u2;
        const float s2 = vx::rt::dot_product(p, p);
        // Drops the grid corners outside the resolution circle. The untilted p will do, as the
        // tilt does not alter its length.
        if (s2 > s_max2) continue;
        if (count >= capacity) continue;
        ++count;
        // The row number stays 0 when this node lies beyond the limit: with d_min 1, a U1_Module
        // of 1.2 exceeds s_max.
        if (i == 1 && j == 0) e.Spot_U1 = count;
        if (i == 0 && j == 1) e.Spot_U2 = count;
        const V3f q = vx::rt::matmul(r, p);
        for (int m = 1; m <= 3; ++m) P::D().Spot_XYZ(count, m) = q(m);
        P::D().Spot_Selected(count) = in_box(q);
        P::D().Spot_XYZ(count, 4) = 10.0f * static_cast<float>(k);
        P::D().Spot_XYZ(count, 5) = inverse_length(s2);
      }
    }
  }
  // The turn comes last, so the box flags refer to the unturned coordinates.
  if (view) turn_points(count, *view);
  // The arrays are usually longer than the list; only the first NSpots rows hold spots.
  P::D().NSpots = count;
  vx::rt::write(6, "(a,f8.3,a,i6)", " => D_min=", d_min, "   N_refobs=", count);
}

// The first loop leaves each scattering vector in slots 8 to 10 of its data row, and the second
// builds the spot list from there.
void REFLEC_ANG_3D(std::optional<M3f> view) {
  const int n = std::min(std::max(P::D().N_Ang_Data, 0), P::D().Ang_Data.allocated() ? P::D().Ang_Data.size() : 0);
  const float lambda = P::D().Lambda;
  const V3f beam{0.0f, 1.0f, 0.0f};
  // The pixel direction of a two-dimensional detector, centre along +y at the detector distance.
  const auto pixel = [](float x, float z) {
    const float dd = P::D().Det_Dist;
    // Offsets x = 3, z = 0 at distance 4 have length 5 and give the unit vector (0.6, 0.8, 0).
    const float len = std::sqrt(x * x + dd * dd + z * z);
    return V3f{x / len, dd / len, z / len};
  };
  const auto rz = [](float a) { return GC::Rotation_Matrix_Z(a, "D"); };
  const auto ry = [](float a) { return GC::Rotation_Matrix_Y(a, "D"); };
  for (int r = 1; r <= n; ++r) {
    vx::rt::FVec<float, 10>& s = P::D().Ang_Data(r).Slot;
    V3f h{};
    switch (P::D().Geometry) {
      case 0: {
        // Slot 3 serves twice: as half the beam's deflection and as the crystal's first angle. At
        // 30 degrees the beam turns by 60 and sv has length 1 / lambda.
        const float th = s(3);
        const V3f sv = (vx::rt::matmul(rz(2.0f * th), beam) - beam) * (1.0f / lambda);
        const M3f g = vx::rt::matmul(rz(s(3)), vx::rt::matmul(ry(s(4)), rz(s(5))));
        // g is a product of rotations, so its transpose is its inverse and takes sv back to the
        // crystal's frame at zero angles.
        h = vx::rt::matmul(vx::rt::transpose(g), sv);
        break;
      }
      case 1: SG::Z4_From_Gamma_Omega_Chi_Phi(lambda, s(1), s(3), s(4), s(5), h); break;
      case 2: {
        const V3f sv = (vx::rt::matmul(rz(s(1)), pixel(s(6), s(7))) - beam) * (1.0f / lambda);
        const M3f g = vx::rt::matmul(rz(s(3)), vx::rt::matmul(ry(s(4)), rz(s(5))));
        h = vx::rt::matmul(vx::rt::transpose(g), sv);
        break;
      }
      case 3: SG::Z1_From_Gamma_Omega_Nu(lambda, s(1), s(3), s(2), h); break;
      case 4:
      case 5: {
        // The detector is lifted by nu about x, out of the horizontal plane, then turned by gamma about z.
        const M3f lift = GC::Rotation_Matrix_X(s(2), "D");
        // The order matters, since rotations about different axes do not commute.
        const V3f sv = (vx::rt::matmul(rz(s(1)), vx::rt::matmul(lift, pixel(s(6), s(7)))) - beam) * (1.0f / lambda);
        h = vx::rt::matmul(vx::rt::transpose(rz(s(3))), sv);
        break;
      }
      // Slots 8 to 10 already hold the vector here and are written back unchanged.
      default: h = V3f{s(8), s(9), s(10)}; break;
    }
    for (int m = 1; m <= 3; ++m) s(7 + m) = h(m);
  }
  allocate_spots(n);
  for (int r = 1; r <= n; ++r) {
    const vx::rt::FVec<float, 10>& s = P::D().Ang_Data(r).Slot;
    const V3f q{s(8), s(9), s(10)};
    for (int m = 1; m <= 3; ++m) P::D().Spot_XYZ(r, m) = q(m);
    P::D().Spot_XYZ(r, 4) = 100.0f;
    P::D().Spot_Selected(r) = in_box(q);
    P::D().Spot_XYZ(r, 5) = inverse_length(vx::rt::dot_product(q, q));
  }
  // Only the spot list is turned; the slots keep the unturned vectors, so a later call with
  // another view does not build on this one.
  if (view) turn_points(n, *view);
  P::D().NSpots = n;
}

}  // namespace RCVU_PROC
