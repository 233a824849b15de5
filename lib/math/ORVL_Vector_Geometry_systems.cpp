// Integer linear systems of one to three equations in two or three variables, whatever their rank.
#include <cmath>
#include <cstdlib>

#include "math/ORVL_Vector_Geometry.hpp"

namespace ORVL_Vector_Geometry {

using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::V3;

namespace {

// Eliminations multiply coefficients; 64 bits keep every product of 32-bit entries exact.
using Wide = long long;

void set_error(std::string_view message) {
  Err_Geom = true;
  Err_Geom_Mess = message;
}

float f(Wide v) { return static_cast<float>(v); }

template <int N>
void entry_values(FVec<float, N>& x, FVec<float, N>& ts, FVec<int, N>& ix) {
  x.fill(0.0f);
  ts.fill(1.0f);
  ix.fill(0);
  init_err_geom();
}

// w1 x1 + w2 x2 = t, on coefficients that may come from an elimination.
void solve_1x2(Wide w1, Wide w2, float t, FVec<float, 2>& x, FVec<float, 2>& ts, FVec<int, 2>& ix) {
  entry_values(x, ts, ix);
  if (w1 == 0 && w2 == 0) {
    if (std::abs(t) < eps_geom)
      ix = FVec<int, 2>{1, 2};
    else
      set_error("Inconsistent solution (1x2)");
    return;
  }
  if (w1 != 0 && w2 != 0) {
    ix = FVec<int, 2>{1, 1};
    x = FVec<float, 2>{0.0f, t / f(w2)};
    ts = FVec<float, 2>{1.0f, -f(w1) / f(w2)};
  } else if (w2 != 0) {
    ix = FVec<int, 2>{1, 0};
    x = FVec<float, 2>{0.0f, t / f(w2)};
    ts = FVec<float, 2>{1.0f, 0.0f};
  } else {
    ix = FVec<int, 2>{0, 2};
    x = FVec<float, 2>{t / f(w1), 0.0f};
    ts = FVec<float, 2>{0.0f, 1.0f};
  }
}

// Parameter number p of a reduced system in variables (va, vb) as a number of the full system.
int translate(int p, int va, int vb) { return p == 0 ? 0 : (p == 1 ? va : vb); }

// Writes the result of a two-variable system to variables va and vb of the full system.
void place(const FVec<float, 2>& xr, const FVec<float, 2>& tr, const FVec<int, 2>& ir, int va, int vb,
           V3<float>& x, V3<float>& ts, V3<int>& ix) {
  x(va) = xr(1);
  ts(va) = tr(1);
  ix(va) = translate(ir(1), va, vb);
  x(vb) = xr(2);
  ts(vb) = tr(2);
  ix(vb) = translate(ir(2), va, vb);
}

// The two columns other than i, in ascending order.
void other_two(int i, int& a, int& b) {
  a = i == 1 ? 2 : 1;
  b = i == 3 ? 2 : 3;
}

// A reduced equation a x_first + b x_second = t. Where the integer division of an elimination is
// exact the coefficients are the divided ones; otherwise the whole equation is multiplied through
// by the divisors, so that a coefficient that is not zero never truncates to zero.
struct Reduced {
  Wide a = 0, b = 0;
  float t = 0.0f;
  bool exact = true;
};

// Rows as wide integers, with their right-hand side.
struct Row {
  Wide w[3];
  float t;
  Wide operator()(int j) const { return w[j - 1]; }
  int zeros() const { return (w[0] == 0) + (w[1] == 0) + (w[2] == 0); }
  int first_zero() const { return w[0] == 0 ? 1 : (w[1] == 0 ? 2 : 3); }
};

void solve_two_rows(Row r1, Row r2, V3<float>& x, V3<float>& ts, V3<int>& ix);

V3<int> narrow(const Row& r) {
  return V3<int>{static_cast<int>(r.w[0]), static_cast<int>(r.w[1]), static_cast<int>(r.w[2])};
}

// Step of the two-row solver where r1 has one zero (column i) and r2 none.
void one_zero_and_full(const Row& r1, const Row& r2, int i, V3<float>& x, V3<float>& ts, V3<int>& ix) {
  // r1 ties x_m and x_k; x_k is eliminated, leaving x1 and x_j (j the other reduced variable).
  const int k = i == 3 ? 2 : 3;
  const int m = 6 - i - k;
  const int j = i == 1 ? 2 : i;
  const Wide num = r1(m) * r2(k);
  Reduced red;
  float cf;  // coefficient of x_m in the reduced equation, as the later formulas use it
  float ci;  // coefficient of x_i in the reduced equation
  Wide cm;
  if (num % r1(k) == 0) {
    cm = r2(m) - num / r1(k);
    red.t = r2.t - f(r2(k)) * r1.t / f(r1(k));
    cf = f(r2(m)) - f(r1(m)) * f(r2(k)) / f(r1(k));
    ci = f(r2(i));
  } else {
    red.exact = false;
    cm = r2(m) * r1(k) - num;
    red.t = f(r1(k)) * r2.t - f(r2(k)) * r1.t;
    cf = f(cm);
    ci = f(r2(i) * r1(k));
  }
  const Wide wi = red.exact ? r2(i) : r2(i) * r1(k);
  // Reduced variables in order (x1, x_j): for i = 1 they are (x_i, x_m), else (x_m, x_i).
  red.a = i == 1 ? wi : cm;
  red.b = i == 1 ? cm : wi;
  FVec<float, 2> xr, tr;
  FVec<int, 2> ir;
  solve_1x2(red.a, red.b, red.t, xr, tr, ir);
  x(1) = xr(1);
  ts(1) = tr(1);
  ix(1) = translate(ir(1), 1, j);
  if (i != 1) {
    if (ir(1) == 0) {
      x(j) = xr(2);
      ts(j) = tr(2);
      ix(j) = translate(ir(2), 1, j);
      x(k) = r1.t / f(r1(k)) - f(r1(1)) * xr(1) / f(r1(k));
      ts(k) = 0.0f;
      ix(k) = 0;
    } else {
      ix = V3<int>{1, 1, 1};
      x(j) = red.t / ci;
      ts(j) = -cf / ci;
      x(k) = r1.t / f(r1(k));
      ts(k) = -f(r1(1)) / f(r1(k));
    }
    return;
  }
  // i = 1: r1 = (0, W12, W13) ties x2 and x3.
  const float w12 = f(r1(2)), w13 = f(r1(3));
  if (ir(2) == 0) {
    x(2) = xr(2);
    ts(2) = tr(2);
    ix(2) = 0;
    x(3) = r1.t / w13 - w12 * xr(2) / w13;
    ts(3) = 0.0f;
    ix(3) = 0;
  } else if (ir(1) == 0) {
    // Rows proportional in columns 2 and 3: x1 is fixed, x2 free and x3 follows x2 through r1.
    ix = V3<int>{0, 2, 2};
    x = V3<float>{xr(1), 0.0f, r1.t / w13};
    ts = V3<float>{0.0f, 1.0f, -w12 / w13};
  } else {
    ix = V3<int>{1, 1, 1};
    x(2) = red.t / cf;
    ts(2) = -ci / cf;
    x(3) = r1.t / w13 - (w12 / w13) * x(2);
    ts(3) = -(w12 / w13) * ts(2);
  }
}

// Step of the two-row solver where r1 has its zero in column i and r2 in column r.
void one_zero_each(const Row& r1, const Row& r2, int i, int r, V3<float>& x, V3<float>& ts, V3<int>& ix) {
  const int k = 6 - i - r;
  // r1 ties x_k and x_r, r2 ties x_k and x_i; eliminating x_k leaves x_i and x_r.
  Wide cr, ci;
  float tred;
  if (r1(r) % r1(k) == 0 && r2(i) % r2(k) == 0) {
    cr = r1(r) / r1(k);
    ci = -(r2(i) / r2(k));
    tred = r1.t / f(r1(k)) - r2.t / f(r2(k));
  } else {
    cr = r1(r) * r2(k);
    ci = -(r2(i) * r1(k));
    tred = f(r2(k)) * r1.t - f(r1(k)) * r2.t;
  }
  const int v1 = i < r ? i : r, v2 = i < r ? r : i;
  const Wide c1 = v1 == i ? ci : cr, c2 = v1 == i ? cr : ci;
  FVec<float, 2> xr, tr;
  FVec<int, 2> ir;
  solve_1x2(c1, c2, tred, xr, tr, ir);
  place(xr, tr, ir, v1, v2, x, ts, ix);
  // x_k from the row holding the fixed variable v.
  auto from_row = [&](int v) {
    const Row& row = v == r ? r1 : r2;
    x(k) = (row.t - f(row(v)) * x(v)) / f(row(k));
    ts(k) = 0.0f;
    ix(k) = 0;
  };
  if (ir(1) == 0) {
    from_row(v1);
    return;
  }
  if (ir(2) == 0) {
    from_row(v2);
    return;
  }
  ix = V3<int>{1, 1, 1};
  x(1) = 0.0f;
  ts(1) = 1.0f;
  for (int jv = 2; jv <= 3; ++jv) {
    // r1 holds {r, k}, r2 holds {i, k}.
    const Row* shared = nullptr;
    if ((r == 1 && k == jv) || (k == 1 && r == jv)) shared = &r1;
    if ((i == 1 && k == jv) || (k == 1 && i == jv)) shared = &r2;
    if (shared != nullptr) {
      x(jv) = shared->t / f((*shared)(jv));
      ts(jv) = -f((*shared)(1)) / f((*shared)(jv));
    } else {
      const Wide a = v1 == 1 ? c1 : c2;
      const Wide b = v1 == 1 ? c2 : c1;
      x(jv) = tred / f(b);
      ts(jv) = -f(a) / f(b);
    }
  }
}

// Two equations in three variables (the rules of Solve_System_2x3 after its entry).
void solve_two_rows(Row r1, Row r2, V3<float>& x, V3<float>& ts, V3<int>& ix) {
  int zero_cols = 0;
  int zero_col = 0, nonzero_col = 0;
  for (int j = 1; j <= 3; ++j) {
    if (r1(j) == 0 && r2(j) == 0) {
      ++zero_cols;
      zero_col = j;
    } else {
      nonzero_col = j;
    }
  }
  if (zero_cols == 3) {
    if (std::abs(r1.t) <= eps_geom && std::abs(r2.t) <= eps_geom)
      ix = V3<int>{1, 2, 3};
    else
      set_error("Inconsistent solution in (2x3)");
    return;
  }
  if (zero_cols == 2) {
    const int kc = nonzero_col;
    x(kc) = r1(kc) != 0 ? r1.t / f(r1(kc)) : r2.t / f(r2(kc));
    ts(kc) = 0.0f;
    for (int j = 1; j <= 3; ++j) ix(j) = j == kc ? 0 : j;
    return;
  }
  if (zero_cols == 1) {
    int a, b;
    other_two(zero_col, a, b);
    ix(zero_col) = zero_col;
    FMat<int, 2, 2> w2{static_cast<int>(r1(a)), static_cast<int>(r2(a)), static_cast<int>(r1(b)),
                       static_cast<int>(r2(b))};
    FVec<float, 2> xr, tr;
    FVec<int, 2> ir;
    Solve_System_2x2(w2, FVec<float, 2>{r1.t, r2.t}, xr, tr, ir);
    place(xr, tr, ir, a, b, x, ts, ix);
    return;
  }
  if (r1.zeros() == 3 || r2.zeros() == 3) {
    const Row& row = r1(1) != 0 ? r1 : r2;
    Solve_System_1x3(narrow(row), row.t, x, ts, ix);
    return;
  }
  if (r2.zeros() > r1.zeros()) std::swap(r1, r2);
  switch (r1.zeros()) {
    case 0:
      Solve_System_1x3(narrow(r1), r1.t, x, ts, ix);
      return;
    case 2: {
      const int s = r1(1) != 0 ? 1 : (r1(2) != 0 ? 2 : 3);
      x(s) = r1.t / f(r1(s));
      ts(s) = 0.0f;
      ix(s) = 0;
      int a, b;
      other_two(s, a, b);
      FVec<float, 2> xr, tr;
      FVec<int, 2> ir;
      solve_1x2(r2(a), r2(b), r2.t - f(r2(s)) * x(s), xr, tr, ir);
      place(xr, tr, ir, a, b, x, ts, ix);
      return;
    }
    default: {
      const int i = r1.first_zero();
      if (r2.zeros() == 0)
        one_zero_and_full(r1, r2, i, x, ts, ix);
      else
        one_zero_each(r1, r2, i, r2.first_zero(), x, ts, ix);
      return;
    }
  }
}

Wide det3(const M3<int>& a) {
  auto e = [&a](int i, int j) { return static_cast<Wide>(a(i, j)); };
  return e(1, 1) * (e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3)) + e(2, 1) * (e(3, 2) * e(1, 3) - e(3, 3) * e(1, 2)) +
         e(3, 1) * (e(2, 3) * e(1, 2) - e(2, 2) * e(1, 3));
}

bool same_row(const Row& a, const Row& b) { return a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2]; }

bool multiple_of(const Row& a, Wide m, const Row& b) {
  return a.w[0] == m * b.w[0] && a.w[1] == m * b.w[1] && a.w[2] == m * b.w[2];
}

bool dependent(const Row& a, const Row& b) {
  return a(2) * b(3) - a(3) * b(2) == 0 && a(3) * b(1) - a(1) * b(3) == 0 && a(1) * b(2) - a(2) * b(1) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void Solve_System_1x2(const FVec<int, 2>& w, float t, FVec<float, 2>& x, FVec<float, 2>& ts, FVec<int, 2>& ix) {
  solve_1x2(w(1), w(2), t, x, ts, ix);
}

void Solve_System_1x3(const V3<int>& w, float t, V3<float>& x, V3<float>& ts, V3<int>& ix) {
  entry_values(x, ts, ix);
  const int zeros = (w(1) == 0) + (w(2) == 0) + (w(3) == 0);
  switch (zeros) {
    case 3:
      if (std::abs(t) < eps_geom)
        ix = V3<int>{1, 2, 3};
      else
        set_error("Inconsistent solution (1 x 3)");
      return;
    case 2: {
      const int k = w(1) != 0 ? 1 : (w(2) != 0 ? 2 : 3);
      for (int j = 1; j <= 3; ++j) ix(j) = j;
      x(k) = t / f(w(k));
      ts(k) = 0.0f;
      ix(k) = 0;
      return;
    }
    case 1: {
      const int i = w(1) == 0 ? 1 : (w(2) == 0 ? 2 : 3);
      int j, k;
      other_two(i, j, k);
      ix(i) = i;
      ix(j) = j;
      x(k) = t / f(w(k));
      ts(k) = -f(w(j)) / f(w(k));
      ix(k) = j;
      return;
    }
    default:
      set_error("Inconsistent case ax+by+cz=t (1x3)");
      return;
  }
}

void Solve_System_2x2(const FMat<int, 2, 2>& w, const FVec<float, 2>& t, FVec<float, 2>& x, FVec<float, 2>& ts,
                      FVec<int, 2>& ix) {
  entry_values(x, ts, ix);
  const Wide a = w(1, 1), b = w(1, 2), c = w(2, 1), d = w(2, 2);
  const Wide det = a * d - b * c;
  if (det != 0) {
    x = FVec<float, 2>{(f(d) * t(1) - f(b) * t(2)) / f(det), (f(a) * t(2) - f(c) * t(1)) / f(det)};
    ts = FVec<float, 2>{0.0f, 0.0f};
    return;
  }
  const bool zero1 = a == 0 && b == 0, zero2 = c == 0 && d == 0;
  if (zero1 && zero2) {
    if (std::abs(t(1)) <= eps_geom && std::abs(t(2)) <= eps_geom)
      ix = FVec<int, 2>{1, 2};
    else
      set_error("Inconsistent solution (2x2)");
    return;
  }
  if (zero1 || zero2) {
    if (zero2)
      solve_1x2(a, b, t(1), x, ts, ix);
    else
      solve_1x2(c, d, t(2), x, ts, ix);
    return;
  }
  const bool col1 = a == 0 && c == 0, col2 = b == 0 && d == 0;
  if (col1 || col2) {
    const int k = col1 ? 2 : 1;
    const int other = 3 - k;
    x(k) = w(1, k) != 0 ? t(1) / f(w(1, k)) : t(2) / f(w(2, k));
    ts(k) = 0.0f;
    ix(k) = 0;
    ix(other) = other;
    return;
  }
  solve_1x2(a, b, t(1), x, ts, ix);
}

void Solve_System_2x3(const FMat<int, 2, 3>& w, const FVec<float, 2>& t, V3<float>& x, V3<float>& ts,
                      V3<int>& ix) {
  entry_values(x, ts, ix);
  Row r1{{w(1, 1), w(1, 2), w(1, 3)}, t(1)};
  Row r2{{w(2, 1), w(2, 2), w(2, 3)}, t(2)};
  solve_two_rows(r1, r2, x, ts, ix);
}

void Solve_System_R3(const M3<int>& w, const V3<float>& t, V3<float>& x, V3<float>& ts, V3<int>& ix) {
  entry_values(x, ts, ix);
  const Wide det = det3(w);
  if (det != 0) {
    M3<float> wr{};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) wr(i, j) = static_cast<float>(w(i, j));
    for (int k = 1; k <= 3; ++k) {
      M3<float> wk = wr;
      for (int i = 1; i <= 3; ++i) wk(i, k) = t(i);
      x(k) = Determinant_R3(wk) / f(det);
    }
    ts.fill(0.0f);
    return;
  }
  Row rows[3];
  int zero_rows = 0;
  for (int i = 1; i <= 3; ++i) {
    rows[i - 1] = Row{{w(i, 1), w(i, 2), w(i, 3)}, t(i)};
    if (rows[i - 1].zeros() == 3) ++zero_rows;
  }
  if (zero_rows == 3) {
    if (std::abs(t(1)) < eps_geom && std::abs(t(2)) < eps_geom && std::abs(t(3)) < eps_geom)
      ix = V3<int>{1, 2, 3};
    else
      set_error("Inconsistent system (3 x 3)");
    return;
  }
  if (zero_rows == 2) {
    for (const Row& r : rows)
      if (r.zeros() != 3) {
        Solve_System_1x3(narrow(r), r.t, x, ts, ix);
        return;
      }
  }
  if (zero_rows == 1) {
    const Row* pair[2];
    int n = 0;
    for (const Row& r : rows)
      if (r.zeros() != 3) pair[n++] = &r;
    solve_two_rows(*pair[0], *pair[1], x, ts, ix);
    return;
  }
  // Merge rows that are whole-number multiples of each other.
  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pq : kPairs) {
    Row& rp = rows[pq[0]];
    Row& rq = rows[pq[1]];
    for (int k = 1; k <= 3; ++k) {
      const Wide u = rp(k), v = rq(k);
      if (std::llabs(u) > std::llabs(v)) {
        if (v != 0 && u / v != 0 && multiple_of(rp, u / v, rq)) {
          rp = rq;
          break;
        }
      } else if (u != 0 && v / u != 0 && multiple_of(rq, v / u, rp)) {
        rq = rp;
        break;
      }
    }
  }
  const bool eq12 = same_row(rows[0], rows[1]), eq13 = same_row(rows[0], rows[2]),
             eq23 = same_row(rows[1], rows[2]);
  if (eq12 && eq23) {
    Solve_System_1x3(narrow(rows[0]), rows[0].t, x, ts, ix);
  } else if (eq12) {
    solve_two_rows(rows[1], rows[2], x, ts, ix);
  } else if (!eq13 && !eq23 && dependent(rows[0], rows[1])) {
    // Rows 1 and 2 carry one constraint between them; row 3 must not be dropped.
    solve_two_rows(rows[0], rows[2], x, ts, ix);
  } else {
    solve_two_rows(rows[0], rows[1], x, ts, ix);
  }
}

}  // namespace ORVL_Vector_Geometry
