// Reflection records and lists; equivalence, multiplicity and systematic absences.
#include "reflections/ORVL_Reflection_Utilities.hpp"

#include <climits>
#include <cmath>
#include <type_traits>

#include "rt/intrinsics.hpp"
#include "rt/io.hpp"

namespace ORVL_Reflection_Utilities {

using vx::rt::M3;
using vx::rt::nint;

namespace detail {

// Compares, counts and lists symmetry-equivalent reflections, decides systematic absences, and
// sizes, allocates and prints reflection lists. Integer and real indices run through the same
// templates: overloads of product and equal choose exact comparison for integers and
// Refl_Tolerance for reals. Equivalence and multiplicity work from the reduced operators and add
// -h where Friedel's law or a centre allows it, while the absence test walks operators up to the
// full multiplicity. The only shared state written here is the error flag and message of
// Max_Reflections, which each call to it resets, so a caller must read them before the next call.
V3<int> times_rotation(const V3<int>& h, const M3<int>& r) { return vx::rt::matmul(h, r); }

// Measures the distance to the nearest integer, so negative phases work too: 0.5 and -0.5 forbid,
// while 3.0001 lies within the tolerance of 3 and does not.
bool phase_forbids(float x) { return std::fabs(x - static_cast<float>(nint(x))) > Refl_Tolerance; }

namespace {
float dot_t(const V3<int>& h, const V3<float>& t) {
  return static_cast<float>(h(1)) * t(1) + static_cast<float>(h(2)) * t(2) + static_cast<float>(h(3)) * t(3);
}
float dot_t(const V3<float>& h, const V3<float>& t) { return h(1) * t(1) + h(2) * t(2) + h(3) * t(3); }
}  // namespace

}  // namespace detail

using detail::times_rotation;

namespace {

// The tolerance is absolute and applies to each index separately, so closeness is not transitive:
// a may match b and b match c while a and c differ.
bool same_r(const V3<float>& a, const V3<float>& b) {
  for (int j = 1; j <= 3; ++j)
    if (std::fabs(a(j) - b(j)) > Refl_Tolerance) return false;
  return true;
}
bool same_i(const V3<int>& a, const V3<int>& b) { return a == b; }

V3<int> product(const V3<int>& h, const Symmetry_Operator& op) { return times_rotation(h, op.Rotation); }
V3<float> product(const V3<float>& h, const Symmetry_Operator& op) { return Reflection_Times_Rotation_R(h, op); }
bool equal(const V3<int>& a, const V3<int>& b) { return same_i(a, b); }
bool equal(const V3<float>& a, const V3<float>& b) { return same_r(a, b); }

// Whether h R equals h, the columns of the product one at a time: most operators move h, and its first
// column already tells. The same integer sums as the whole product.
bool fixed_by(const V3<int>& h, const M3<int>& r) {
  // Row vector times matrix: element j takes column j of r. For a two-fold axis along b, (1,0,0)
  // gives -1 in the first column and is rejected at once, while (0,2,0) passes all three.
  for (int j = 1; j <= 3; ++j)
    if (0 + h(1) * r(1, j) + h(2) * r(2, j) + h(3) * r(3, j) != h(j)) return false;
  return true;
}

template <typename H, typename G>
bool absent_t(const H& h, const G& group) {
  // Uses the full multiplicity, not the reduced count, so that pure translations held among the
  // operators are tested as well. The clamp keeps the loop inside the operators actually stored.
  const int nops = std::min(group.Multiplicity, group.Operators.size());
  for (int i = 1; i <= nops; ++i) {
    const Symmetry_Operator& op = group.Operators(i);
    // Integer indices can be compared exactly and column by column; real ones need the whole
    // product and the tolerance.
    if constexpr (std::is_same_v<H, V3<int>>) {
      if (!fixed_by(h, op.Rotation)) continue;
    } else {
      if (!equal(product(h, op), h)) continue;
    }
    // An operator that maps h onto itself multiplies its structure factor by a phase of h.t turns,
    // so a non-integral h.t forces the factor to zero and one such operator settles the matter.
    // With the identity rotation and t = (1/2,1/2,0), (1,0,0) gives 0.5 and is absent, while
    // (1,1,0) gives 1 and is not.
    if (detail::phase_forbids(detail::dot_t(h, op.Translation))) return true;
  }
  return false;
}

int reduced_count(const Space_Group& g) { return std::min(g.Reduced_Operator_Count, g.Operators.size()); }

// A centric group makes h and -h equivalent whether or not Friedel's law is invoked; the
// off-origin centre (code 0) does so as surely as the one at the origin.
bool centric(const Space_Group& g) { return g.Centrosymmetry_Code != 1 && g.Reduced_Operator_Count > 0; }

template <typename H>
bool equal_reflections_t(const H& h, const H& k, const Space_Group& group, std::optional<bool> friedel) {
  // Code 2 doubles the range of operators; codes 0 and 1 leave it at the reduced set. With 4
  // reduced operators, code 2 tries 8 and code 0 tries 4, the centre then being covered by the
  // test against -kp.
  int n = group.Reduced_Operator_Count * std::max(1, group.Centrosymmetry_Code);
  n = std::min(n, group.Operators.size());
  const bool minus = (friedel.has_value() && *friedel) || centric(group);
  for (int i = 1; i <= n; ++i) {
    H kp = product(h, group.Operators(i));
    if (equal(k, kp)) return true;
    if (minus && equal(k, -kp)) return true;
  }
  return false;
}

// The distinct images of h under the reduced set. With pairs, h and -h count as one image and
// the caller doubles; without, every distinct image counts.
template <typename H>
int distinct_images(const H& h, const Vec<Symmetry_Operator>& ops, int nred, bool pairs) {
  // The reduced set of a space group has at most 48 operators.
  H list[48];
  // h itself stands for operator 1, so the loop starts at 2; this relies on the first operator
  // being the identity.
  int m = 1;
  list[0] = h;
  for (int i = 2; i <= nred; ++i) {
    H k = product(h, ops(i));
    bool found = false;
    for (int j = 0; j < m && !found; ++j) found = equal(k, list[j]) || (pairs && equal(k, -list[j]));
    if (!found && m < 48) list[m++] = k;
  }
  return m;
}

template <typename H>
int multiplicity_t(const H& h, const Space_Group& group, bool friedel) {
  // Capped at 48 to match the fixed array in distinct_images.
  const int nred = std::min(reduced_count(group), 48);
  // Each image found in pair mode stands for itself and its negative, hence the factor 2. With the
  // identity and a two-fold axis along b, (1,2,3) also gives (-1,2,-3): two pairs, multiplicity 4.
  // (1,0,1) gives (-1,0,-1), its own negative: one pair, multiplicity 2.
  if (friedel || centric(group)) return 2 * distinct_images(h, group.Operators, nred, true);
  return distinct_images(h, group.Operators, nred, false);
}

template <typename H, typename T>
void equivalent_reflections_t(const H& h, const Space_Group& group, bool friedel, int& n, Mat<T>& list) {
  const int nred = reduced_count(group);
  // An unallocated list, or one with fewer than three rows, receives nothing, yet n is still
  // computed in full. The caller must therefore not take n as the number of columns filled.
  const int cap = list.allocated() && list.rows() >= 3 ? list.cols() : 0;
  // Twice the reduced count is the largest n possible, so only that many columns are cleared;
  // columns beyond keep their old content.
  const int nclear = std::min(cap, 2 * std::max(nred, 1));
  for (int j = 1; j <= nclear; ++j)
    for (int i = 1; i <= 3; ++i) list(i, j) = T(0);
  const bool complete = friedel || centric(group);
  std::vector<H> found;
  found.reserve(static_cast<size_t>(std::max(nred, 1)));
  found.push_back(h);
  for (int i = 2; i <= nred; ++i) {
    H k = product(h, group.Operators(i));
    bool have = false;
    for (const H& e : found) have = have || equal(k, e) || (complete && equal(k, -e));
    if (!have) found.push_back(k);
  }
  const int m = static_cast<int>(found.size());
  n = complete ? 2 * m : m;
  for (int j = 1; j <= n && j <= cap; ++j) {
    // The first m columns hold the images and the next m their negatives in the same order: with m
    // = 2, column 3 is minus column 1.
    const H& e = j <= m ? found[static_cast<size_t>(j - 1)] : found[static_cast<size_t>(j - m - 1)];
    for (int i = 1; i <= 3; ++i) list(i, j) = j <= m ? e(i) : -e(i);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and lists

float Sin_Theta_Over_Lambda_R(const V3<float>& h, const Cell_Type& cell) {
  // Only the upper triangle of the symmetric metric is read, so its cross terms are doubled. The
  // result is half the length of the reciprocal vector, 1/(2d): with GR(1,1) = 0.01, (2,0,0) gives
  // q = 0.04 and 0.1.
  const auto& g = cell.GR;
  float q = h(1) * h(1) * g(1, 1) + h(2) * h(2) * g(2, 2) + h(3) * h(3) * g(3, 3) +
            2.0f * (h(1) * h(2) * g(1, 2) + h(1) * h(3) * g(1, 3) + h(2) * h(3) * g(2, 3));
  return 0.5f * std::sqrt(q);
}

float Sin_Theta_Over_Lambda(const V3<int>& h, const Cell_Type& cell) {
  V3<float> r{static_cast<float>(h(1)), static_cast<float>(h(2)), static_cast<float>(h(3))};
  return Sin_Theta_Over_Lambda_R(r, cell);
}

bool Same_Reflection(const V3<int>& a, const V3<int>& b) { return same_i(a, b); }

int Max_Reflections(float smax, float volume, std::optional<float> smin, std::optional<int> mult) {
  Init_Err_Refl();
  // Counts lattice points in a reciprocal sphere of radius 2 smax, as 4 pi/3 times the radius
  // cubed times the cell volume. The 5% margin applies to the outer sphere only; the inner one is
  // subtracted as it is. For smax = 0.5 and volume 1000 the estimate is 4398.
  float x = 8.0f * smax * smax * smax * 1.05f;
  if (smin) x = x - 8.0f * (*smin) * (*smin) * (*smin);
  const double nd = std::trunc(static_cast<double>(x) * 12.566370614359172 * static_cast<double>(volume) / 3.0);
  // A list is numbered by int32: an estimate beyond it (or not a number, from infinite limits) sizes nothing.
  long long n = 0;
  if (std::fabs(nd) <= static_cast<double>(INT_MAX)) {
    n = static_cast<long long>(nd);
    // Doubled before the integer division: 4398 with mult 8 gives 8796 / 8 = 1099. A mult of 1 or
    // less divides by one.
    if (mult) n = (2 * n) / (*mult <= 1 ? 1 : *mult);
  }
  // The negated comparison also catches NaN, which fails every ordering test. The 64-bit n is
  // checked again because doubling can carry an estimate that fitted past the int32 limit.
  if (!(std::fabs(nd) <= static_cast<double>(INT_MAX)) || n > INT_MAX || n < -INT_MAX) {
    Err_Refl = true;
    Err_Refl_Mess = "Too many reflections up to sin(theta)/lambda =" + vx::rt::sformat("(es12.4)", smax) +
                    " for a reflection list";
    return 0;
  }
  return static_cast<int>(n);
}

void Allocate_Reflection_List(Reflection_List& list, std::optional<int> n) {
  list.Ref.deallocate();
  list.NRef = 0;
  if (!n) return;
  // NRef is set even when nothing gets allocated, so it can differ from the size of Ref; readers
  // should clamp it, as the writer below does.
  list.NRef = *n;
  if (*n <= 0) return;
  list.Ref.allocate(*n, Reflection_Record{});
}

void Write_Reflection_List(const Reflection_List& list, std::optional<int> unit, std::optional<std::string_view> mode) {
  const int u = unit.value_or(6);
  if (mode) {
    vx::rt::write(u, "(a)", "");
    vx::rt::write(u, "(a)", "");
  }
  // Only NUC and nuc select the neutron title; other modes, or none, give the X-ray one.
  const bool nuc = mode && (vx::rt::trim(*mode) == "NUC" || vx::rt::trim(*mode) == "nuc");
  if (nuc) {
    vx::rt::write(u, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    vx::rt::write(u, "(a)", "    ===================================================");
  } else {
    vx::rt::write(u, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    vx::rt::write(u, "(a)", "    =================================================");
  }
  // Start from inverted extremes so that the first record replaces both. An empty list leaves
  // these starting values in place.
  V3<int> hmax{INT_MIN, INT_MIN, INT_MIN};
  V3<int> hmin{INT_MAX, INT_MAX, INT_MAX};
  for (const Reflection_Record& r : list.Ref)
    for (int i = 1; i <= 3; ++i) {
      hmax(i) = std::max(hmax(i), r.H(i));
      hmin(i) = std::min(hmin(i), r.H(i));
    }
  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a)", "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  vx::rt::write(u, "(a)", "");
  const int nl = std::min(list.NRef, list.Ref.size());
  for (int i = 1; i <= nl; ++i) {
    const Reflection_Record& r = list.Ref(i);
    vx::rt::write(u, "(3i4,i5,5f12.5)", r.H(1), r.H(2), r.H(3), r.Mult, r.S, r.Fo, r.SFo, r.Fc, r.Fo - r.Fc);
  }
  vx::rt::write(u, "(a)", " ");
  vx::rt::write(u, "(a)", " ");
  vx::rt::write(u, "(a,i6)", " => Number of Reflections: ", list.NRef);
  vx::rt::write(u, "(a,i4,3x,a,i4,3x,a,i4)", " => H_max: ", hmax(1), " K_max: ", hmax(2), " L_max: ", hmax(3));
  vx::rt::write(u, "(a,i4,3x,a,i4,3x,a,i4)", " => H_min: ", hmin(1), " K_min: ", hmin(2), " L_min: ", hmin(3));
  vx::rt::write(u, "(a)", " ");
}

// ---------------------------------------------------------------------------------------------
// Absences

bool Reflection_Absent(const V3<int>& h, const Space_Group& group) { return absent_t(h, group); }
bool Reflection_Absent_R(const V3<float>& h, const Space_Group& group) { return absent_t(h, group); }

// ---------------------------------------------------------------------------------------------
// Equivalence and multiplicity

bool Same_Reflection_R(const V3<float>& a, const V3<float>& b) { return same_r(a, b); }

bool Equal_Reflections_I(const V3<int>& h, const V3<int>& k, const Space_Group& group, std::optional<bool> friedel) {
  return equal_reflections_t(h, k, group, friedel);
}

bool Equal_Reflections_R(const V3<float>& h, const V3<float>& k, const Space_Group& group,
                         std::optional<bool> friedel) {
  return equal_reflections_t(h, k, group, friedel);
}

int Reflection_Multiplicity(const V3<int>& h, const Space_Group& group, bool friedel) {
  return multiplicity_t(h, group, friedel);
}

int Reflection_Multiplicity_R(const V3<float>& h, const Space_Group& group, bool friedel) {
  return multiplicity_t(h, group, friedel);
}

void Equivalent_Reflections(const V3<int>& h, const Space_Group& group, bool friedel, int& n, Mat<int>& list) {
  equivalent_reflections_t(h, group, friedel, n, list);
}

void Equivalent_Reflections_R(const V3<float>& h, const Space_Group& group, bool friedel, int& n,
                              Mat<float>& list) {
  equivalent_reflections_t(h, group, friedel, n, list);
}

bool Half_Integer_Parity(const V3<int>& h, const Mat<float>& translations, int n) {
  // Column 1 is skipped and only translation 2 is examined, however large n is; without a second
  // one the answer is false.
  if (n < 2 || translations.cols() < 2 || translations.rows() < 3) return false;
  V3<float> t2{translations(1, 2), translations(2, 2), translations(3, 2)};
  float x = detail::dot_t(h, t2);
  // The remainder of a negative odd number is -1, hence the test against zero. With t =
  // (1/2,1/2,0), (1,0,0) gives 1 and true, (1,1,0) gives 2 and false.
  return nint(2.0f * x) % 2 != 0;
}

V3<int> Reflection_Times_Rotation(const V3<int>& h, const Symmetry_Operator& op) { return times_rotation(h, op.Rotation); }

V3<float> Reflection_Times_Rotation_R(const V3<float>& h, const Symmetry_Operator& op) {
  V3<float> k{};
  const M3<int>& r = op.Rotation;
  for (int j = 1; j <= 3; ++j)
    k(j) = h(1) * static_cast<float>(r(1, j)) + h(2) * static_cast<float>(r(2, j)) +
           h(3) * static_cast<float>(r(3, j));
  return k;
}

V3<float> Reciprocal_Unit_Vector(const V3<float>& h, const Cell_Type& cell) {
  V3<float> v{};
  // The reciprocal metric turns the indices into components along the direct axes, which
  // Cr_Orth_cel then takes to the orthonormal frame; the order of the two products matters.
  for (int i = 1; i <= 3; ++i) v(i) = cell.GR(i, 1) * h(1) + cell.GR(i, 2) * h(2) + cell.GR(i, 3) * h(3);
  V3<float> w{};
  for (int i = 1; i <= 3; ++i)
    w(i) = cell.Cr_Orth_cel(i, 1) * v(1) + cell.Cr_Orth_cel(i, 2) * v(2) + cell.Cr_Orth_cel(i, 3) * v(3);
  float len = std::sqrt(w(1) * w(1) + w(2) * w(2) + w(3) * w(3));
  // The null reflection has no direction: it keeps the null vector instead of dividing by zero.
  if (len <= 0.0f) return V3<float>{};
  return V3<float>{w(1) / len, w(2) / len, w(3) / len};
}

V3<float> Reciprocal_Unit_Vector_I(const V3<int>& h, const Cell_Type& cell) {
  V3<float> r{static_cast<float>(h(1)), static_cast<float>(h(2)), static_cast<float>(h(3))};
  return Reciprocal_Unit_Vector(r, cell);
}

}  // namespace ORVL_Reflection_Utilities
