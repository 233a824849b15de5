// Orbits of magnetic sites, their stabilizers and the constraints a site puts on its moment.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;

namespace ORVL_Magnetic_Symmetry {

namespace {

// The largest point group: no site is fixed by more operators.
constexpr int Max_Stabilizer = 48;
// A point moved by less than this (sum of the absolute components) is fixed.
constexpr float Fixed_Point = 0.001f;

// Operators the group's lists can give: a short list ends the group there.
int usable_operators(const Magnetic_Space_Group_Type& g) {
  int n = g.Multiplicity;
  n = std::min(n, g.Operators.allocated() ? g.Operators.size() : 0);
  n = std::min(n, g.Magnetic_Operators.allocated() ? g.Magnetic_Operators.size() : 0);
  return n;
}

// Counts the points a 3-by-n array can hold. An unallocated array or one with fewer than three
// rows counts as zero, which callers treat as no room at all.
int columns(const Mat<float>& a) { return a.allocated() && a.rows() >= 3 ? a.cols() : 0; }

// Plain matrix-vector product with 1-based indices. Moments turn without any translation part, so
// no lattice reduction follows.
V3<float> rotate(const M3<int>& r, const V3<float>& m) {
  V3<float> y{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) y(i) += static_cast<float>(r(i, j)) * m(j);
  return y;
}

// Shared worker of the four public orbit functions. A null m gives zero moments, and null moments
// or origin skips that output. The smallest supplied array limits the orbit, so n equal to that
// capacity can mean the orbit was cut short. With no room, n is 0 and nothing is written.
void orbit(const V3<float>& x, const V3<float>* m, const Magnetic_Space_Group_Type& group, int& n, Mat<float>& points,
           Mat<float>* moments, Vec<int>* origin) {
  n = 0;
  int cap = columns(points);
  if (moments) cap = std::min(cap, columns(*moments));
  if (origin) cap = std::min(cap, origin->allocated() ? origin->size() : 0);
  if (cap < 1) return;
  auto store = [&](const V3<float>& y, const V3<float>& my, int k) {
    ++n;
    for (int j = 1; j <= 3; ++j) points(j, n) = y(j);
    if (moments)
      for (int j = 1; j <= 3; ++j) (*moments)(j, n) = my(j);
    if (origin) (*origin)(origin->lbound() + n - 1) = k;
  };
  // The starting point goes in as given, not reduced to the cell, and is credited to operator 1.
  // The loop below therefore starts at operator 2 and relies on the identity being first in the
  // list.
  store(x, m ? *m : V3<float>{}, 1);
  const int ops = usable_operators(group);
  for (int k = 2; k <= ops && n < cap; ++k) {
    const V3<float> y = MG::modulo_lat(CS::Apply_Operator(group.Operators(k), x));
    bool known = false;
    for (int p = 1; p <= n && !known; ++p) {
      const V3<float> d{points(1, p) - y(1), points(2, p) - y(2), points(3, p) - y(3)};
      // Points are compared modulo a lattice translation, because point 1 may lie outside the
      // cell: with x = (1.25, 0, 0), an image at (0.25, 0, 0) differs by 1 and is the same site.
      known = CS::Is_Lattice_Translation(d, "P");
    }
    // The lowest-numbered operator reaching a point supplies its moment and origin; later ones are
    // dropped without comparing moments.
    if (known) continue;
    store(y, m ? rotate(group.Magnetic_Operators(k).Moment_Rotation, *m) : V3<float>{}, k);
  }
}

// The stabilizer of x (already in [0,1)) into at most cap entries.
void stabilizer(const V3<float>& x, const Magnetic_Space_Group_Type& group, int cap, int& n,
                std::array<int, Max_Stabilizer + 1>* ops_small, Vec<int>* ops_list, Mat<float>* trans_list,
                std::array<V3<float>, Max_Stabilizer + 1>* trans_small) {
  n = 0;
  if (cap < 1) return;
  auto put = [&](int k, const V3<float>& t) {
    ++n;
    if (ops_small) (*ops_small)[static_cast<size_t>(n)] = k;
    if (ops_list) (*ops_list)(ops_list->lbound() + n - 1) = k;
    if (trans_small) (*trans_small)[static_cast<size_t>(n)] = t;
    if (trans_list)
      for (int j = 1; j <= 3; ++j) (*trans_list)(j, n) = t(j);
  };
  // The identity always takes entry 1 with zero shift; Set_Moment_Constraints counts on this when
  // it starts summing at entry 2.
  put(1, V3<float>{});
  const int ops = usable_operators(group);
  for (int t1 = -1; t1 <= 1; ++t1)
    for (int t2 = -1; t2 <= 1; ++t2)
      for (int t3 = -1; t3 <= 1; ++t3)
        for (int k = 2; k <= ops; ++k) {
          // Images are not reduced here, since the shift that brings the point back is part of the
          // result. For x = (0.5, 0, 0), inversion gives -0.5 and the shift (1, 0, 0) restores it.
          // Different shifts lie at least 1 apart, so an operator can match only one of them.
          // Entries come out ordered by shift first, then by operator.
          const V3<float> t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
          const V3<float> y = CS::Apply_Operator(group.Operators(k), x);
          float s = 0.0f;
          for (int j = 1; j <= 3; ++j) s += std::fabs(y(j) + t(j) - x(j));
          if (s > Fixed_Point) continue;
          if (n == cap) return;
          put(k, t);
        }
}

constexpr std::array<char, 3> Letters{'a', 'b', 'c'};

}  // namespace

void Magnetic_Point_Orbit(const V3<float>& x, const Magnetic_Space_Group_Type& group, int& n, Mat<float>& points) {
  orbit(x, nullptr, group, n, points, nullptr, nullptr);
}
void Magnetic_Point_Orbit(const V3<float>& x, const Magnetic_Space_Group_Type& group, int& n, Mat<float>& points,
                          Vec<int>& origin) {
  orbit(x, nullptr, group, n, points, nullptr, &origin);
}
void Magnetic_Orbit(const V3<float>& x, const V3<float>& m, const Magnetic_Space_Group_Type& group, int& n,
                    Mat<float>& points, Mat<float>& moments) {
  orbit(x, &m, group, n, points, &moments, nullptr);
}
void Magnetic_Orbit(const V3<float>& x, const V3<float>& m, const Magnetic_Space_Group_Type& group, int& n,
                    Mat<float>& points, Mat<float>& moments, Vec<int>& origin) {
  orbit(x, &m, group, n, points, &moments, &origin);
}

// Entries beyond n stay zero because both arrays are cleared first. The shifts returned belong to
// x reduced into the cell, not to x as passed.
void Magnetic_Site_Stabilizer(const V3<float>& x, const Magnetic_Space_Group_Type& group, int& n, Vec<int>& operators,
                              Mat<float>& translations) {
  if (operators.allocated()) operators.fill_zero();
  if (translations.allocated()) translations.fill_zero();
  const int cap = std::min(operators.allocated() ? operators.size() : 0, columns(translations));
  stabilizer(MG::modulo_lat(x), group, cap, n, nullptr, &operators, &translations, nullptr);
}

// Reads each code as sign * (10 * parameter number + multiplier), finds which moment components
// the site allows, then rewrites m and codes to match. A supplied stabilizer is used only if both
// its lists are present; its first entry must be the identity.
void Set_Moment_Constraints(const V3<float>& x, V3<float>& m, const Magnetic_Space_Group_Type& group,
                            int& next_parameter, V3<float>& codes, std::optional<Site_Stabilizer> given,
                            std::optional<int> unit) {
  V3<float> f{}, P{};
  for (int j = 1; j <= 3; ++j) {
    // fmod keeps the sign of the code: -70.5 splits into multiplier -0.5 and parameter number 7.
    f(j) = std::fmod(codes(j), 10.0f);
    P(j) = std::trunc(std::fabs(codes(j)) / 10.0f);
    // A multiplier without a number asks for a new parameter. Numbers are handed out before the
    // symmetry is known, so one given to a component later fixed or tied may go unused.
    if (P(j) < 1.0f && std::fabs(f(j)) > 0.01f) {
      ++next_parameter;
      P(j) = static_cast<float>(next_parameter);
    }
  }
  // With nothing to refine, both m and codes are left untouched, so the moment is not forced to
  // obey the symmetry.
  if (std::fabs(codes(1)) + std::fabs(codes(2)) + std::fabs(codes(3)) < 0.01f) return;

  const V3<float> xr = MG::modulo_lat(x);
  int n = 0;
  std::array<int, Max_Stabilizer + 1> ops{};
  std::array<V3<float>, Max_Stabilizer + 1> trans{};
  if (given && given->operators && given->translations) {
    const Vec<int>& o = *given->operators;
    const Mat<float>& t = *given->translations;
    const int cap = std::min({Max_Stabilizer, o.allocated() ? o.size() : 0, columns(t), given->n});
    for (int e = 1; e <= cap; ++e) {
      const int k = o(o.lbound() + e - 1);
      if (k < 1 || k > usable_operators(group)) continue;  // not an operator of this group
      ++n;
      ops[static_cast<size_t>(n)] = k;
      trans[static_cast<size_t>(n)] = V3<float>{t(1, e), t(2, e), t(3, e)};
    }
  } else {
    stabilizer(xr, group, Max_Stabilizer, n, &ops, nullptr, nullptr, &trans);
  }

  // Sum of the moment rotations over the stabilizer: n times the projector onto the moments it allows.
  const V3<float> test{17.0f, 7.0f, 5.0f};
  // Starts as the identity, standing for entry 1. Integer entries keep the zero and
  // proportionality tests below exact. A twofold axis with moment rotation diag(-1, -1, 1) gives
  // diag(0, 0, 2): only the third component survives.
  M3<int> S{1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (unit) vx::rt::write(*unit, "(a,i3)", " => Magnetic stabilizer without identity, order:", n);
  for (int e = 2; e <= n; ++e) {
    const int k = ops[static_cast<size_t>(e)];
    const M3<int>& r = group.Magnetic_Operators(k).Moment_Rotation;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) S(i, j) += r(i, j);
    if (unit) {
      const V3<float> image = rotate(r, test);
      const std::string op_text = k <= group.Operator_Texts.size() ? group.Operator_Texts(k).trimmed() : std::string();
      const std::string mo_text =
          k <= group.Magnetic_Operator_Texts.size() ? group.Magnetic_Operator_Texts(k).trimmed() : std::string();
      vx::rt::write(*unit, "(a,i2,a,t20,a,t55,a,3f8.1)", "     Operator ", e, ": ", op_text, mo_text, image(1),
                    image(2), image(3));
    }
  }
  // The test vector and its total serve the printed report only; the constraints come from S.
  const V3<float> total = rotate(S, test);

  // Rows of S: a zero row fixes its component; rows that are multiples of one another tie their
  // components to the one of the group whose row divides the others (the first of equal ones).
  std::array<std::string, 3> label{"a", "b", "c"};
  V3<float> F{1.0f, 1.0f, 1.0f};
  auto row_zero = [&](int i) { return S(i, 1) == 0 && S(i, 2) == 0 && S(i, 3) == 0; };
  // Cross-multiplication avoids division. A zero row would pass against any row, so zero rows must
  // be marked done before this is used.
  auto proportional = [&](int u, int v) {
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b)
        if (S(u, a) * S(v, b) != S(u, b) * S(v, a)) return false;
    return true;
  };
  auto pivot = [&](int i) {  // the first non-zero entry of a row
    for (int a = 1; a <= 3; ++a)
      if (S(i, a) != 0) return a;
    return 0;
  };
  std::array<bool, 3> done{false, false, false};
  for (int i = 1; i <= 3; ++i) {
    if (!row_zero(i)) continue;
    done[static_cast<size_t>(i - 1)] = true;
    label[static_cast<size_t>(i - 1)] = "0";
    P(i) = 0.0f;
    m(i) = 0.0f;
    F(i) = 0.0f;
  }
  for (int i = 1; i <= 3; ++i) {
    if (done[static_cast<size_t>(i - 1)]) continue;
    // Rows (2, 0, 0) and (1, 0, 0) make row 2 the root: component 1 becomes twice component 2,
    // labelled with a 2 and the letter b.
    int root = i;
    for (int v = i + 1; v <= 3; ++v) {
      if (done[static_cast<size_t>(v - 1)] || !proportional(i, v)) continue;
      const int a = pivot(root);
      if (std::abs(S(v, a)) < std::abs(S(root, a))) root = v;
    }
    const int a = pivot(root);
    for (int v = 1; v <= 3; ++v) {
      if (v == root || done[static_cast<size_t>(v - 1)] || !proportional(root, v)) continue;
      done[static_cast<size_t>(v - 1)] = true;
      // The root's pivot column is non-zero in every tied row too, so one ratio describes the
      // whole row.
      const float s = static_cast<float>(S(v, a)) / static_cast<float>(S(root, a));
      const int k = S(v, a) / S(root, a);
      const std::string letter(1, Letters[static_cast<size_t>(root - 1)]);
      if (S(v, a) % S(root, a) != 0)
        label[static_cast<size_t>(v - 1)] = vx::rt::sformat("(f3.1)", s) + letter;
      else if (k == 1)
        label[static_cast<size_t>(v - 1)] = letter;
      else if (k == -1)
        label[static_cast<size_t>(v - 1)] = "-" + letter;
      else
        label[static_cast<size_t>(v - 1)] = vx::rt::sformat("(i2)", k) + letter;
      // The root keeps its current value and the tied component follows it, sharing its parameter
      // number so that both are refined together.
      m(v) = s * m(root);
      P(v) = P(root);
      F(v) = s;
    }
    done[static_cast<size_t>(root - 1)] = true;
  }

  for (int j = 1; j <= 3; ++j) {
    // The test uses the multiplier read on entry, so a component not meant to be refined keeps
    // code 0 even if symmetry has just changed its moment.
    if (label[static_cast<size_t>(j - 1)] == "0" || std::fabs(f(j)) < 0.01f) {
      codes(j) = 0.0f;
    } else {
      const float s = F(j) < 0.0f ? -1.0f : 1.0f;
      // The symmetry factor replaces the multiplier read on entry: a free component with parameter
      // 2 and code 21.5 comes back as 21. The sign covers the whole code, so parameter 7 with
      // factor -0.5 gives -70.5, which line-by-line decoding above splits back correctly.
      codes(j) = s * (10.0f * std::fabs(P(j)) + std::fabs(F(j)));
    }
  }
  if (unit) {
    vx::rt::write(*unit, "(a,3f10.4)", "     Codes on Moments     : ", codes(1), codes(2), codes(3));
    vx::rt::write(*unit, "(a,3(a4,1x),3f7.3)", "     Codes and multipliers: ", vx::rt::fit(label[0], 4), vx::rt::fit(label[1], 4),
                  vx::rt::fit(label[2], 4), F(1), F(2), F(3));
    vx::rt::write(*unit, "(a,3f12.4)", "     Moment_TOT vector    : ", total(1), total(2), total(3));
  }
}

}  // namespace ORVL_Magnetic_Symmetry
