// Orientation matrices from two reflections or a reflection plane, and the cell and axis angles a UB implies.
#include <cmath>
#include <string>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/io.hpp"

namespace ORVL_SXtal_Geometry {

namespace MG = orvl_math_general;
using ORVL_Cell_Metrics::Cell_Type;

namespace {

float reciprocal_length(const Cell_Type& cell, const V3f& h) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += h(i) * cell.GR(i, j) * h(j);
  // The sum is 1/d squared, and rounding could leave it just below zero; the clamp keeps the root
  // real. reciprocal_dot has no clamp, since a negative product is a valid obtuse angle.
  return std::sqrt(std::fmax(s, 0.0f));
}

float reciprocal_dot(const Cell_Type& cell, const V3f& a, const V3f& b) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += a(i) * cell.GR(i, j) * b(j);
  return s;
}

// The crystal-frame direction that the turn of the crystal to omega w brings into diffraction position.
V3f target(float length, float theta, float w) {
  // This is the direction of Z1_From_Gamma_Nu at gamma = 2 theta and nu = 0, scaled to the given
  // length; the transposed omega matrix then takes it to the crystal frame, as Z2_From_Z1 does.
  const V3f v{length * MG::cosd(theta), -length * MG::sind(theta), 0.0f};
  return vx::rt::matmul(vx::rt::transpose(Phi_Matrix(w)), v);
}

// The targets of two reflections: second at omega, first an inter-reflection angle further on about z.
void targets(float lambda, const Cell_Type& cell, const V3f& first, const V3f& second, float omega, V3f& t_first,
             V3f& t_second) {
  const float l1 = reciprocal_length(cell, first), l2 = reciprocal_length(cell, second);
  const float th1 = MG::asind(lambda * l1 * 0.5f), th2 = MG::asind(lambda * l2 * 0.5f);
  // The acos gives an angle from 0 to 180 without a sign, so the first reflection is placed on the
  // right-handed side of the second about z.
  const float a12 = MG::acosd(reciprocal_dot(cell, first, second) / (l1 * l2));
  t_second = target(l2, th2, omega);
  // target(w) points at azimuth w - theta, so th1 is added to cancel the first reflection's own
  // theta. For omega 20, th2 15 and a12 90 the second lies at 5 and the first at 95, whatever th1
  // is.
  t_first = target(l1, th1, omega + th1 - th2 + a12);
}

// Serves either metric: the reciprocal one gives reciprocal lengths and angles, its inverse the
// direct ones. The lengths must be filled first, as the cosines divide by them.
void cell_from_metric(const M3f& g, vx::rt::FVec<float, 6>& c) {
  c(1) = std::sqrt(g(1, 1));
  c(2) = std::sqrt(g(2, 2));
  c(3) = std::sqrt(g(3, 3));
  c(4) = MG::acosd(g(2, 3) / (c(2) * c(3)));
  c(5) = MG::acosd(g(3, 1) / (c(3) * c(1)));
  c(6) = MG::acosd(g(1, 2) / (c(1) * c(2)));
}

}  // namespace

void UB_From_Two_Pairs(const M3f& b, const V3f& h1, const V3f& h2, const V3f& t1, const V3f& t2, M3f& ub, bool& err) {
  // Working copies, because Orthonormal_Triad overwrites both vectors it is given.
  V3f c1 = vx::rt::matmul(b, h1), c2 = vx::rt::matmul(b, h2), u1 = t1, u2 = t2;
  M3f tc{}, tt{};
  bool err_c = false, err_t = false;
  Orthonormal_Triad(c1, c2, tc, err_c);
  Orthonormal_Triad(u1, u2, tt, err_t);
  if (err_c || err_t) {
    ub = M3f{};
    err = true;
    return;
  }
  // The product of the triads is the rotation U carrying the crystal's triad onto the target's. B
  // h1 ends exactly along t1, while B h2 is only held in the plane of t1 and t2, on the side of
  // t2, so any mismatch of angle falls on the second pair. The lengths of t1 and t2 play no part.
  ub = vx::rt::matmul(vx::rt::matmul(tt, vx::rt::transpose(tc)), b);
  err = false;
}

void UB_From_Two_Reflections(float lambda, const Cell_Type& cell, const V3f& h1, const V3f& h2, float omega, M3f& ub,
                             bool& ok, vx::rt::TextRef message) {
  ok = true;
  message = "";
  // Parallel reflections leave the turn about their common direction undetermined; the test comes
  // first, so ub is untouched in this case.
  if (MG::co_linear_r(h1, h2, 3)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  V3f t1, t2;
  targets(lambda, cell, h1, h2, omega, t1, t2);
  bool err = false;
  UB_From_Two_Pairs(cell.BL_M, h1, h2, t1, t2, ub, err);
  if (err) {
    ok = false;
    message = "Error in the calculation of UB-matrix";
  }
}

void UB_For_Reflection_Plane(float lambda, const Cell_Type& cell, ORVL_Cell_Metrics::Zone_Plane_Basis& zone,
                             const V3f& h, float omega, M3f& ub, bool& ok, vx::rt::TextRef message) {
  ok = true;
  message = "";
  const vx::rt::V3<int>& uvw = zone.Zone_Axis;
  const float p = static_cast<float>(uvw(1)) * h(1) + static_cast<float>(uvw(2)) * h(2) +
                  static_cast<float>(uvw(3)) * h(3);
  // The zone law: a reflection in the plane has a zero product with the axis. For the axis
  // (0,0,1), h = (1,1,0) gives 0 and passes, while (1,0,0.02) gives 0.02 and is refused.
  if (std::fabs(p) > 0.01f) {
    ok = false;
    message = "The given reflection: " + vx::rt::sformat("(3f8.3)", h(1), h(2), h(3)) + " is not perpendicular to: " +
              vx::rt::sformat("(3f8.3)", static_cast<float>(uvw(1)), static_cast<float>(uvw(2)),
                              static_cast<float>(uvw(3)));
    return;
  }
  // uvw refers into zone, which the next call may write, so the axis is passed as a copy.
  const vx::rt::V3<int> axis = uvw;
  ORVL_Cell_Metrics::Zone_Axis_Basis(1.0f, axis, cell, zone, ok);
  if (!ok) {
    message = "Error in the calculation of reflection plane";
    return;
  }
  auto real = [](const vx::rt::V3<int>& v) {
    return V3f{static_cast<float>(v(1)), static_cast<float>(v(2)), static_cast<float>(v(3))};
  };
  V3f g = real(zone.First_Vector);
  // A second direction in the plane is needed; if h is parallel to the first basis vector, the
  // other one serves.
  if (MG::co_linear_r(h, g, 3)) g = real(zone.Second_Vector);
  V3f vg, vh;
  // h takes the second place here because that is the reflection set at omega; g follows by the
  // angle between them.
  targets(lambda, cell, g, h, omega, vg, vh);
  bool err = false;
  // The order is now reversed: h leads, so its direction is met exactly and g only fixes the
  // plane.
  UB_From_Two_Pairs(cell.BL_M, h, g, vh, vg, ub, err);
  if (err) {
    ok = false;
    message = "Error in the calculation of UB-matrix";
  }
}

void Write_UB_Matrix_Params(const M3f& ub, std::optional<int> unit, vx::rt::FVec<float, 6>* direct,
                            vx::rt::FVec<float, 6>* reciprocal) {
  // The rotation cancels in the product of UB with its own transpose, leaving the reciprocal
  // metric whatever the crystal's orientation.
  const M3f gr = vx::rt::matmul(vx::rt::transpose(ub), ub);
  const M3f gd = ORVL_Vector_Geometry::Inverse_R3(gr);
  vx::rt::FVec<float, 6> rc{}, dc{};
  cell_from_metric(gr, rc);
  cell_from_metric(gd, dc);
  if (direct) *direct = dc;
  if (reciprocal) *reciprocal = rc;
  // Without a unit the routine only fills the arrays asked for.
  if (!unit) return;
  const int u = *unit;
  using vx::rt::write;
  write(u, "(a)", "");
  write(u, "(a)", " => Parameters deduced from the UB matrix ");
  write(u, "(a,3f12.5,a,3f9.4)", " => Direct     cell dimensions: ", dc(1), dc(2), dc(3), "    ", dc(4), dc(5), dc(6));
  write(u, "(a,3f12.8,a,3f9.4)", " => Reciprocal cell dimensions: ", rc(1), rc(2), rc(3), "    ", rc(4), rc(5), rc(6));
  write(u, "(a)", "");
  write(u, "(a)", " =>  Inverse of UB-Matrix ");
  write(u, "(a)", "");
  write(u, "(a)", "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  // Since z4 = UB h, each column of the inverse holds the indices h, k, l of a unit vector along
  // X, Y or Z.
  M3f inv = ORVL_Vector_Geometry::Inverse_R3(ub);
  // A zero of the cofactors prints without a sign.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) inv(i, j) += 0.0f;
  const char* label[] = {"          H", "          K", "          L"};
  for (int i = 1; i <= 3; ++i) write(u, "(a,3f14.8)", label[i - 1], inv(i, 1), inv(i, 2), inv(i, 3));
  // An angle that cannot be computed prints 0; rounding just past 1 is no failure.
  M3f angle{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Column j of UB is reciprocal axis j in the diffractometer frame, so dividing by its length
      // gives a direction cosine: 0.1 over a length of 0.2 is 0.5, or 60 degrees.
      float x = ub(i, j) / rc(j);
      if (x > 1.0f + 1.0e-6f) {
        write(u, "(a,3e12.4)", " Error x >1.0! Values of x,ub,acal: ", x, ub(i, j), dc(i));
        continue;
      }
      if (x > 1.0f) x = 1.0f;
      if (x < -1.0f && x >= -1.0f - 1.0e-6f) x = -1.0f;
      angle(i, j) = MG::acosd(x);
    }
  write(u, "(a)", "");
  write(u, "(a)", "    With all diffractometer angles set to 0, the angles between the ");
  write(u, "(a)", "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* rows[] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (", "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 1; i <= 3; ++i) write(u, "(a,3f12.4,a)", rows[i - 1], angle(i, 1), angle(i, 2), angle(i, 3), ")");
}

}  // namespace ORVL_SXtal_Geometry
