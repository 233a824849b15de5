// Cell setter, vector and metric operations, displacement conversions, binary record and listing.
#include "cells/ORVL_Cell_Metrics.hpp"

#include <cmath>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/binary.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"

namespace ORVL_Cell_Metrics {

using orvl_math_general::acosd_sp;
using orvl_math_general::cosd_sp;
using orvl_math_general::sind_sp;
using vx::rt::M3;
using vx::rt::V3;
using vx::rt::matmul;
using vx::rt::transpose;

namespace {

// Takes vectors and matrices alike; a single NaN or infinity is enough to fail.
template <typename A>
bool all_finite(const A& a) {
  for (float x : a)
    if (!std::isfinite(x)) return false;
  return true;
}

// Leaves the cell record alone. Set_Cell_Metrics clears this state on entry, so after that call it
// speaks for that call only.
void bad_cell() {
  Cell_Error = true;
  Cell_Error_Message = " Bad cell parameters ";
}

// The square of the volume of the unit parallelepiped of the three angles' cosines.
float unit_volume_squared(float ca, float cb, float cg) {
  // Three right angles give 1; a single angle of 120 beside two right angles gives 1 - 0.25 =
  // 0.75.
  const float p = ca * cb * cg;
  const float s = 1.0f - ca * ca - cb * cb - cg * cg;
  return 2.0f * p + s;
}

// Only the first character counts. A missing or empty frame means z along c.
bool x_along_a(const std::optional<std::string_view>& frame) {
  return frame && !frame->empty() && ((*frame)[0] == 'A' || (*frame)[0] == 'a');
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void Crystal_Orthonormal_Matrix(const V3<float>& lengths, const V3<float>& angles, M3<float>& matrix,
                                std::optional<std::string_view> frame) {
  // The columns of the matrix are the cell edges a, b and c in Cartesian components, so it turns
  // direct cell coordinates into Cartesian ones. The angles are in degrees and are not checked
  // here; an angle of 0 or 180 would make a sine in the divisors vanish.
  float a = lengths(1), b = lengths(2), c = lengths(3);
  float ca = cosd_sp(angles(1)), cb = cosd_sp(angles(2)), cg = cosd_sp(angles(3));
  float sa = sind_sp(angles(1)), sb = sind_sp(angles(2)), sg = sind_sp(angles(3));
  matrix.fill(0.0f);
  if (x_along_a(frame)) {
    // Cosine of the reciprocal angle alpha*, which fixes how far c leans out of the xz-plane. The
    // matrix becomes upper triangular, with b in the xy-plane.
    float cas = (cb * cg - ca) / (sb * sg);
    float sas = std::sqrt(1.0f - cas * cas);
    matrix(1, 1) = a;
    matrix(1, 2) = b * cg;
    matrix(1, 3) = c * cb;
    matrix(2, 2) = b * sg;
    matrix(2, 3) = -c * sb * cas;
    matrix(3, 3) = c * sb * sas;
  } else {
    // Cosine of gamma*; the matrix becomes lower triangular, with b in the yz-plane. For angles
    // 90, 90, 120 it is 0.5, so edge a is (0.866a, -0.5a, 0) and b lies along y.
    float cgs = (ca * cb - cg) / (sa * sb);
    float sgs = std::sqrt(1.0f - cgs * cgs);
    matrix(1, 1) = a * sb * sgs;
    matrix(2, 1) = -a * sb * cgs;
    matrix(2, 2) = b * sa;
    matrix(3, 1) = a * cb;
    matrix(3, 2) = b * ca;
    matrix(3, 3) = c;
  }
}

// Returns the first fault found: 1 to 3 for a length, 4 to 6 for an angle, 7 for three angles that
// fit no cell together, and 0 for none.
int Cell_Parameter_Fault(const V3<float>& lengths, const V3<float>& angles) {
  for (int i = 1; i <= 3; ++i)
    if (!std::isfinite(lengths(i)) || !(lengths(i) > 0.0f)) return i;
  for (int i = 1; i <= 3; ++i)
    if (!std::isfinite(angles(i)) || !(angles(i) > 0.0f) || !(angles(i) < 180.0f)) return 3 + i;
  // Angles that are valid one by one can still fail together: three of 130 add up to more than 360
  // and give about -0.77.
  const float ca = cosd_sp(angles(1)), cb = cosd_sp(angles(2)), cg = cosd_sp(angles(3));
  // Angles that close no cell leave the unit volume at or below 0.
  if (!(unit_volume_squared(ca, cb, cg) > 0.0f)) return 7;
  return 0;
}

// Fills the whole record from the six constants, in an order where later steps read earlier
// results: volume, reciprocal constants, orthonormal matrices, metric tensors, B matrix. Failure
// is reported only through Cell_Error, and by then the lengths, angles and sigmas are already
// stored, so a caller must test it before using any derived field.
void Set_Cell_Metrics(const V3<float>& lengths, const V3<float>& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame, std::optional<V3<float>> length_sigmas,
                      std::optional<V3<float>> angle_sigmas) {
  Reset_Cell_Error();
  // Sigmas are taken only as a pair; if either set is missing, both are stored as zero.
  if (length_sigmas && angle_sigmas) {
    cell.Length_Sigmas = *length_sigmas;
    cell.Angle_Sigmas = *angle_sigmas;
  } else {
    cell.Length_Sigmas.fill(0.0f);
    cell.Angle_Sigmas.fill(0.0f);
  }
  cell.Lengths = lengths;
  // The angles are kept as given: an angle of 0 or below is no right angle but a cell no crystal has.
  cell.Angles = angles;
  if (Cell_Parameter_Fault(lengths, angles) != 0) {
    bad_cell();
    return;
  }

  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float ca = cosd_sp(cell.Angles(1)), cb = cosd_sp(cell.Angles(2)), cg = cosd_sp(cell.Angles(3));
  const float sa = sind_sp(cell.Angles(1)), sb = sind_sp(cell.Angles(2)), sg = sind_sp(cell.Angles(3));

  const float radicand = unit_volume_squared(ca, cb, cg);
  cell.Volume = std::sqrt(std::fabs(radicand)) * a * b * c;
  cell.Rec_Volume = 1.0f / cell.Volume;
  const float v = cell.Volume;
  // The reciprocal lengths carry no factor of 2 pi: a right-angled cell of 5, 10, 20 has volume
  // 1000 and a* = 10 * 20 / 1000 = 0.2, which is 1/5.
  cell.Rec_Lengths(1) = sa * b * c / v;
  cell.Rec_Lengths(2) = sb * c * a / v;
  cell.Rec_Lengths(3) = sg * b * a / v;
  // Cosines of the reciprocal angles. The sines in the divisors cannot be zero because the fault
  // check has confined the angles to between 0 and 180.
  const float cas = (cb * cg - ca) / (sb * sg);
  const float cbs = (ca * cg - cb) / (sa * sg);
  const float cgs = (ca * cb - cg) / (sa * sb);
  cell.Rec_Angles(1) = acosd_sp(cas);
  cell.Rec_Angles(2) = acosd_sp(cbs);
  cell.Rec_Angles(3) = acosd_sp(cgs);

  Crystal_Orthonormal_Matrix(cell.Lengths, cell.Angles, cell.Cr_Orth_cel, frame);
  // The letter is stored as given, so both "A" and "a" can occur in the record and later tests
  // must accept either.
  if (frame && !frame->empty())
    cell.Frame_Code = frame->substr(0, 1);
  else
    cell.Frame_Code = "C";

  int ierr = 0;
  ORVL_Vector_Geometry::Invert_R3(cell.Cr_Orth_cel, cell.Orth_Cr_cel, ierr);
  // A cell of constants in their domains can still be too large or too flat for a real's range.
  if (ierr != 0 || radicand < 0.0f || !std::isfinite(cell.Volume) || !std::isfinite(cell.Rec_Volume) ||
      !all_finite(cell.Rec_Lengths) || !all_finite(cell.Rec_Angles) || !all_finite(cell.Cr_Orth_cel) ||
      !all_finite(cell.Orth_Cr_cel)) {
    bad_cell();
    return;
  }

  // Element (i, j) is the dot product of edges i and j. Both tensors are symmetric, so the order
  // in which the nine values are listed has no effect. They stay in locals until they have been
  // checked.
  M3<float> gd{a * a, a * b * cg, a * c * cb, a * b * cg, b * b, b * c * ca, a * c * cb, b * c * ca, c * c};
  const float as = cell.Rec_Lengths(1), bs = cell.Rec_Lengths(2), cs = cell.Rec_Lengths(3);
  const float cosa = cosd_sp(cell.Rec_Angles(1)), cosb = cosd_sp(cell.Rec_Angles(2)),
              cosg = cosd_sp(cell.Rec_Angles(3));
  M3<float> gr{as * as,   as * bs * cosg, as * cs * cosb, as * bs * cosg, bs * bs,
               bs * cs * cosa, as * cs * cosb, bs * cs * cosa, cs * cs};

  M3<float> blm{}, blminv{};
  // The inverse transpose of the direct matrix holds a*, b* and c* as columns in the same
  // Cartesian frame. Its own inverse is then just a transpose, and no second inversion is needed.
  if (cell.Frame_Code.view() == "C") {
    blm = transpose(cell.Orth_Cr_cel);
    blminv = transpose(cell.Cr_Orth_cel);
  } else {
    const float sings = sind_sp(cell.Rec_Angles(3)), sinbs = sind_sp(cell.Rec_Angles(2));
    // Busing-Levy form: x runs along a*, b* lies in the xy-plane, and the last element is 1/c. The
    // elements below the diagonal keep their initial value.
    blm(1, 1) = as;
    blm(1, 2) = bs * cosg;
    blm(1, 3) = cs * cosb;
    blm(2, 2) = bs * sings;
    blm(2, 3) = -cs * sinbs * ca;
    blm(3, 3) = 1.0f / c;
    ORVL_Vector_Geometry::Invert_R3(blm, blminv, ierr);
    // This exit still stores GD, GR and BL_M, while BL_Minv keeps its earlier content.
    if (ierr != 0 || !all_finite(blm)) {
      cell.GD = gd;
      cell.GR = gr;
      cell.BL_M = blm;
      bad_cell();
      return;
    }
  }
  // On this exit the four matrices keep their earlier content, although the volume, reciprocal
  // constants and orthonormal matrices are already new.
  if (!all_finite(gd) || !all_finite(gr) || !all_finite(blminv)) {
    bad_cell();
    return;
  }
  cell.GD = gd;
  cell.GR = gr;
  cell.BL_M = blm;
  cell.BL_Minv = blminv;
}

// ---------------------------------------------------------------------------------------------
// Vector and metric operations

V3<float> Cartesian_Vector(std::string_view code, const V3<float>& v, const Cell_Type& cell) {
  // Trailing blanks in the code are ignored. "d" takes direct components and "r" reciprocal ones,
  // which GR first turns into direct; "bl" takes reciprocal components through the B matrix, and
  // "bld" direct ones, which GD first turns into reciprocal. Any other code, mixed case such as
  // "Bl" included, returns a default vector and raises no error.
  std::string_view c = code.substr(0, static_cast<size_t>(vx::rt::len_trim(code)));
  if (c == "d" || c == "D") return matmul(cell.Cr_Orth_cel, v);
  if (c == "r" || c == "R") return matmul(cell.Cr_Orth_cel, matmul(cell.GR, v));
  if (c == "bl" || c == "BL") return matmul(cell.BL_M, v);
  if (c == "bld" || c == "BLD") return matmul(cell.BL_M, matmul(cell.GD, v));
  return V3<float>{};
}

V3<float> Unit_Cartesian_Vector(std::string_view code, const V3<float>& v, const Cell_Type& cell) {
  V3<float> r = Cartesian_Vector(code, v, cell);
  float len = std::sqrt(r(1) * r(1) + r(2) * r(2) + r(3) * r(3));
  // A vector of length zero is returned as it is instead of being divided by zero.
  if (len > 0.0f) r = r / len;
  return r;
}

namespace {
// Axis-angle rotation formula, with the angle in degrees and a Cartesian axis of any length. A
// positive angle turns counterclockwise when the axis points at the viewer: 90 about z gives
// m(2,1) = 1 and m(1,2) = -1, which carries x onto y.
M3<float> rotation_about(const V3<float>& axis, float angle) {
  float len = std::sqrt(axis(1) * axis(1) + axis(2) * axis(2) + axis(3) * axis(3));
  V3<float> n{0.0f, 0.0f, 1.0f};
  // An axis too short to be normalised is replaced by z, so the result is still a proper rotation.
  if (!(len < vx::rt::tiny<float>())) n = axis / len;
  const float c = cosd_sp(angle), s = sind_sp(angle), t = 1.0f - c;
  const float x = n(1), y = n(2), z = n(3);
  M3<float> m{};
  m(1, 1) = t * x * x + c;
  m(1, 2) = t * x * y - s * z;
  m(1, 3) = t * x * z + s * y;
  m(2, 1) = t * x * y + s * z;
  m(2, 2) = t * y * y + c;
  m(2, 3) = t * y * z - s * x;
  m(3, 1) = t * x * z - s * y;
  m(3, 2) = t * y * z + s * x;
  m(3, 3) = t * z * z + c;
  return m;
}
}  // namespace

M3<float> Axis_Rotation_Matrix(const V3<float>& axis, float angle) { return rotation_about(axis, angle); }

// Here the axis is given in direct cell components. The matrix returned still acts on Cartesian
// vectors, not on cell coordinates.
M3<float> Axis_Rotation_Matrix(const V3<float>& axis, float angle, const Cell_Type& cell) {
  return rotation_about(matmul(cell.Cr_Orth_cel, axis), angle);
}

// Gives the same elements as GD in Set_Cell_Metrics, but from bare constants: nothing is validated
// and Cell_Error is not touched.
M3<float> Metric_Tensor_From_Cell(const V3<float>& lengths, const V3<float>& angles) {
  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float ca = cosd_sp(angles(1)), cb = cosd_sp(angles(2)), cg = cosd_sp(angles(3));
  return M3<float>{a * a, a * b * cg, a * c * cb, a * b * cg, b * b, b * c * ca, a * c * cb, b * c * ca, c * c};
}

// Uses the same formulas as Set_Cell_Metrics without a cell record. Nothing is checked or reported
// here, so the constants should already have passed Cell_Parameter_Fault; a zero volume or sine
// would end up as a divisor.
void Reciprocal_Cell_Parameters(const V3<float>& lengths, const V3<float>& angles, V3<float>& rec_lengths,
                                V3<float>& rec_angles, float& volume, float& rec_volume) {
  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float ca = cosd_sp(angles(1)), cb = cosd_sp(angles(2)), cg = cosd_sp(angles(3));
  const float sa = sind_sp(angles(1)), sb = sind_sp(angles(2)), sg = sind_sp(angles(3));
  volume = std::sqrt(std::fabs(2.0f * ca * cb * cg + 1.0f - ca * ca - cb * cb - cg * cg)) * a * b * c;
  rec_volume = 1.0f / volume;
  rec_lengths(1) = sa * b * c / volume;
  rec_lengths(2) = sb * c * a / volume;
  rec_lengths(3) = sg * b * a / volume;
  rec_angles(1) = acosd_sp((cb * cg - ca) / (sb * sg));
  rec_angles(2) = acosd_sp((ca * cg - cb) / (sa * sg));
  rec_angles(3) = acosd_sp((ca * cb - cg) / (sa * sb));
}

namespace {
// Derivatives with respect to an angle hold per radian, while the sigmas are kept in degrees.
float rad(float deg_sigma) {
  return static_cast<float>(static_cast<double>(deg_sigma) * 3.14159265358979323846 / 180.0);
}
float abs_sum(const V3<float>& v) { return std::fabs(v(1)) + std::fabs(v(2)) + std::fabs(v(3)); }
}  // namespace

void Cell_Volume_With_Sigma(const V3<float>& lengths, const V3<float>& angles, const V3<float>& length_sigmas,
                            const V3<float>& angle_sigmas, float& volume, float& sigma) {
  volume = 0.0f;
  sigma = 0.0f;
  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float ca = cosd_sp(angles(1)), cb = cosd_sp(angles(2)), cg = cosd_sp(angles(3));
  const float d = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  // No cell has such angles: report neither a volume nor a deviation rather than NaNs.
  if (d < 0.0f) return;
  const float sd = std::sqrt(d);
  volume = a * b * c * sd;
  // With no sigmas given, the volume is returned with a deviation of 0.
  if (abs_sum(length_sigmas) < 1.0e-5f && abs_sum(angle_sigmas) < 1.0e-5f) return;
  const float sa = sind_sp(angles(1)), sb = sind_sp(angles(2)), sg = sind_sp(angles(3));
  const float dal = rad(angle_sigmas(1)), dbe = rad(angle_sigmas(2)), dga = rad(angle_sigmas(3));
  const float abc = a * b * c;
  const float t1 = length_sigmas(1) * b * c * sd;
  const float t2 = length_sigmas(2) * a * c * sd;
  const float t3 = length_sigmas(3) * a * b * sd;
  // Derivative with respect to alpha; sd is in the divisor because the volume depends on the
  // angles through a square root. The next two terms follow by exchanging the angles.
  const float t4 = abc * (sa / sd) * (ca - cg * cb) * dal;
  const float t5 = abc * (sb / sd) * (cb - ca * cg) * dbe;
  const float t6 = abc * (sg / sd) * (cg - ca * cb) * dga;
  sigma = std::sqrt(t1 * t1 + t2 * t2 + t3 * t3 + t4 * t4 + t5 * t5 + t6 * t6);
}

float Cell_Record_Volume_Sigma(const Cell_Type& cell) {
  const float sl = abs_sum(cell.Length_Sigmas), sang = abs_sum(cell.Angle_Sigmas);
  if (sl < 1.0e-5f && sang < 1.0e-5f) return 0.0f;
  const V3<float>& l = cell.Lengths;
  const V3<float>& ls = cell.Length_Sigmas;
  float f = (ls(1) / l(1)) * (ls(1) / l(1)) + (ls(2) / l(2)) * (ls(2) / l(2)) + (ls(3) / l(3)) * (ls(3) / l(3));
  // The angle terms are worked out only when there are angle sigmas; otherwise the length terms
  // stand alone.
  if (sang > 1.0e-5f) {
    const V3<float>& an = cell.Angles;
    const float ca = cosd_sp(an(1)), cb = cosd_sp(an(2)), cg = cosd_sp(an(3));
    const float sa = sind_sp(an(1)), sb = sind_sp(an(2)), sg = sind_sp(an(3));
    const float d = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    const float x = sa * (ca - cb * cg) * rad(cell.Angle_Sigmas(1)) / d;
    const float y = sb * (cb - ca * cg) * rad(cell.Angle_Sigmas(2)) / d;
    const float z = sg * (cg - ca * cb) * rad(cell.Angle_Sigmas(3)) / d;
    f += x * x + y * y + z * z;
  }
  return cell.Volume * std::sqrt(f);
}

// ---------------------------------------------------------------------------------------------
// Displacement-parameter conversions

namespace {
// Factors of the usual relations B = 8 pi^2 U and beta(ij) = 2 pi^2 U(ij) a*(i) a*(j).
constexpr float eight_pi2 = 78.95683f;
constexpr float two_pi2 = 19.739208f;

// Products of reciprocal lengths in the order 11, 22, 33, 12, 13, 23. The mixed ones are built
// from Rec_Lengths because the off-diagonal elements of GR also contain the cosine of the angle,
// which these conversions must not include.
Tensor6 rec_products(const Cell_Type& cell) {
  const V3<float>& r = cell.Rec_Lengths;
  return Tensor6{cell.GR(1, 1), cell.GR(2, 2), cell.GR(3, 3), r(1) * r(2), r(1) * r(3), r(2) * r(3)};
}
}  // namespace

// With a* = 0.1 and B11 = 2, beta11 is 2 * 0.25 * 0.01 = 0.005.
Tensor6 Convert_B_To_Beta(const Tensor6& b, const Cell_Type& cell) {
  Tensor6 q = rec_products(cell), r{};
  for (int k = 1; k <= 6; ++k) r(k) = b(k) * 0.25f * q(k);
  return r;
}

Tensor6 Convert_B_To_U(const Tensor6& b) {
  Tensor6 r{};
  for (int k = 1; k <= 6; ++k) r(k) = b(k) / eight_pi2;
  return r;
}

// Exact counterpart of Convert_B_To_Beta: 4 * 0.005 / 0.01 leads back to 2. The reciprocal lengths
// must be nonzero, so the cell has to be set up first.
Tensor6 Convert_Beta_To_B(const Tensor6& beta, const Cell_Type& cell) {
  Tensor6 q = rec_products(cell), r{};
  for (int k = 1; k <= 6; ++k) r(k) = 4.0f * beta(k) / q(k);
  return r;
}

// Agrees with going through B: a beta11 of 0.005 with a* = 0.1 gives about 0.0253, the same as 2 /
// 78.95683.
Tensor6 Convert_Beta_To_U(const Tensor6& beta, const Cell_Type& cell) {
  Tensor6 q = rec_products(cell), r{};
  for (int k = 1; k <= 6; ++k) r(k) = beta(k) / (two_pi2 * q(k));
  return r;
}

Tensor6 Convert_U_To_B(const Tensor6& u) {
  Tensor6 r{};
  for (int k = 1; k <= 6; ++k) r(k) = eight_pi2 * u(k);
  return r;
}

Tensor6 Convert_U_To_Beta(const Tensor6& u, const Cell_Type& cell) {
  Tensor6 q = rec_products(cell), r{};
  for (int k = 1; k <= 6; ++k) r(k) = two_pi2 * u(k) * q(k);
  return r;
}

// The rows of Orth_Cr_cel are the reciprocal vectors, so each element is B/4 times a dot product
// of two of them. Unlike in rec_products the cosines belong here: an isotropic displacement in an
// oblique cell has nonzero mixed terms.
Tensor6 Convert_Biso_To_Beta(float b_iso, const Cell_Type& cell) {
  const M3<float>& o = cell.Orth_Cr_cel;
  const float m = b_iso / 4.0f;
  auto g = [&](int i, int j) { return m * (o(i, 1) * o(j, 1) + o(i, 2) * o(j, 2) + o(i, 3) * o(j, 3)); };
  return Tensor6{g(1, 1), g(2, 2), g(3, 3), g(1, 2), g(1, 3), g(2, 3)};
}

// One third of the sum of U(ij) a*(i) a*(j) times the dot product of edges i and j; mixed terms
// count twice because the tensor is symmetric. With right angles each length cancels its
// reciprocal and the plain mean remains: 0.01, 0.02, 0.03 give 0.02.
float Equivalent_Uiso(const Cell_Type& cell, const Tensor6& u) {
  const float a = cell.Lengths(1), b = cell.Lengths(2), c = cell.Lengths(3);
  const float as = cell.Rec_Lengths(1), bs = cell.Rec_Lengths(2), cs = cell.Rec_Lengths(3);
  const float ca = cosd_sp(cell.Angles(1)), cb = cosd_sp(cell.Angles(2)), cg = cosd_sp(cell.Angles(3));
  const float t1 = (u(1) * a * as + 2.0f * u(4) * b * bs * cg + 2.0f * u(5) * c * cs * cb) * as * a;
  const float t2 = (u(2) * b * bs + 2.0f * u(6) * c * cs * ca) * bs * b;
  const float t3 = u(3) * c * c * cs * cs;
  return (t1 + t2 + t3) * 0.33333334f;
}

// ---------------------------------------------------------------------------------------------
// Binary record and listing

void Write_Binary_Cell(const Cell_Type& cell, int unit) {
  (void)vx::rt::write_binary(unit, cell.Lengths, cell.Angles, cell.Length_Sigmas, cell.Angle_Sigmas,
                             cell.Rec_Lengths, cell.Rec_Angles, cell.GD, cell.GR, cell.Cr_Orth_cel,
                             cell.Orth_Cr_cel, cell.BL_M, cell.BL_Minv, cell.Volume, cell.Rec_Volume,
                             cell.Frame_Code);
}

// The fields must be listed in exactly the order and types used by Write_Binary_Cell, so a change
// to one needs the same change in the other. Derived fields are taken from the record without
// being recomputed or checked, and Cell_Error is not set; only ok reports a failed read.
void Read_Binary_Cell(Cell_Type& cell, int unit, bool& ok) {
  ok = true;
  vx::rt::IoStatus st =
      vx::rt::read_binary(unit, cell.Lengths, cell.Angles, cell.Length_Sigmas, cell.Angle_Sigmas,
                          cell.Rec_Lengths, cell.Rec_Angles, cell.GD, cell.GR, cell.Cr_Orth_cel,
                          cell.Orth_Cr_cel, cell.BL_M, cell.BL_Minv, cell.Volume, cell.Rec_Volume,
                          cell.Frame_Code);
  if (!st.ok()) ok = false;
}

void Write_Crystal_Cell(const Cell_Type& cell, std::optional<int> unit) {
  using vx::rt::write;
  // Unit 6 is the Fortran convention for standard output.
  const int u = unit.value_or(6);
  const V3<float>& l = cell.Lengths;
  const V3<float>& an = cell.Angles;
  const V3<float>& rl = cell.Rec_Lengths;
  const V3<float>& ra = cell.Rec_Angles;
  write(u, "(a)", "");
  write(u, "(a)", "        Metric information:");
  write(u, "(a)", "        -------------------");
  write(u, "(a)", "");
  write(u, "(a)", " => Direct cell parameters:");
  write(u, "(a)", "");
  write(u, "(3(a,f12.4))", "         a = ", l(1), "      b = ", l(2), "      c = ", l(3));
  write(u, "(3(a,f12.3))", "     alpha = ", an(1), "   beta = ", an(2), "  gamma = ", an(3));
  write(u, "(a,f12.4)", "                        Direct Cell Volume = ", cell.Volume);
  write(u, "(a)", "");
  write(u, "(a)", " => Reciprocal cell parameters:");
  write(u, "(a)", "");
  write(u, "(3(a,f12.6))", "         a*= ", rl(1), "      b*= ", rl(2), "      c*= ", rl(3));
  write(u, "(3(a,f12.3))", "     alpha*= ", ra(1), "   beta*= ", ra(2), "  gamma*= ", ra(3));
  write(u, "(a,f12.8)", "                    Reciprocal Cell Volume = ", cell.Rec_Volume);
  write(u, "(a)", "");
  write(u, "(a)", " => Direct and Reciprocal Metric Tensors:");
  write(u, "(a)", "");
  write(u, "(a)", "                   GD                                       GR");
  // Reciprocal quantities are small numbers, so they are printed with six decimals against four
  // for direct ones.
  for (int i = 1; i <= 3; ++i)
    write(u, "(3f12.4,6x,3f12.6)", cell.GD(i, 1), cell.GD(i, 2), cell.GD(i, 3), cell.GR(i, 1), cell.GR(i, 2),
          cell.GR(i, 3));
  write(u, "(a)", "");
  // Both cases are tested because the record keeps the frame letter as the caller wrote it.
  if (cell.Frame_Code.view() == "A" || cell.Frame_Code.view() == "a")
    write(u, "(a)", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    write(u, "(a)", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  write(u, "(a)", "");
  write(u, "(a)", "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  write(u, "(a)", "              Cr_Orth_cel                               Orth_Cr_cel  ");
  for (int i = 1; i <= 3; ++i)
    write(u, "(3f12.4,6x,3f12.6)", cell.Cr_Orth_cel(i, 1), cell.Cr_Orth_cel(i, 2), cell.Cr_Orth_cel(i, 3),
          cell.Orth_Cr_cel(i, 1), cell.Orth_Cr_cel(i, 2), cell.Orth_Cr_cel(i, 3));
  write(u, "(a)", "");
  write(u, "(a)", "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  write(u, "(a)", "                BL_M                                      BL_Minv  ");
  // The two formats swap sides here, since BL_M holds reciprocal lengths and its inverse direct
  // ones.
  for (int i = 1; i <= 3; ++i)
    write(u, "(3f12.6,6x,3f12.4)", cell.BL_M(i, 1), cell.BL_M(i, 2), cell.BL_M(i, 3), cell.BL_Minv(i, 1),
          cell.BL_Minv(i, 2), cell.BL_Minv(i, 3));
}

}  // namespace ORVL_Cell_Metrics
