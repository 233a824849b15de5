// Lattice two-fold axes, the conventional cell built on them, and zone-axis bases.
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"

namespace ORVL_Cell_Metrics {

using orvl_math_general::acosd_sp;
using orvl_math_general::atand_sp;
using orvl_math_general::co_linear_i;
using orvl_math_general::co_prime;
using orvl_math_general::cosd_sp;
using ORVL_Vector_Geometry::Cross_Product_R;
using vx::rt::M3;
using vx::rt::V3;

namespace {

float dot(const V3<float>& x, const V3<float>& y) { return x(1) * y(1) + x(2) * y(2) + x(3) * y(3); }
float norm(const V3<float>& x) { return std::sqrt(dot(x, x)); }
// Neither vector may be null, because the product of the norms is the divisor. A null vector gives
// NaN, and a less-than test on NaN is false.
float cosv(const V3<float>& x, const V3<float>& y) { return dot(x, y) / (norm(x) * norm(y)); }
float ang(const V3<float>& x, const V3<float>& y) { return acosd_sp(cosv(x, y)); }

// Serves both lattices: with a, b, c the indices give a direct lattice row, and with the
// reciprocal vectors they give the normal of a lattice plane.
V3<float> lattice_vector(const V3<int>& idx, const V3<float>& a, const V3<float>& b, const V3<float>& c) {
  V3<float> r{};
  for (int k = 1; k <= 3; ++k)
    r(k) = static_cast<float>(idx(1)) * a(k) + static_cast<float>(idx(2)) * b(k) + static_cast<float>(idx(3)) * c(k);
  return r;
}

V3<float> axis_column(const vx::rt::FMat<float, 3, 12>& m, int i) { return V3<float>{m(1, i), m(2, i), m(3, i)}; }
V3<int> index_column(const vx::rt::FMat<int, 3, 12>& m, int i) { return V3<int>{m(1, i), m(2, i), m(3, i)}; }

// Returns a copy, so rows read before a set_row keep their old values; the trigonal branch needs
// this when it moves rows up.
V3<int> row_of(const M3<int>& m, int i) { return V3<int>{m(i, 1), m(i, 2), m(i, 3)}; }
void set_row(M3<int>& m, int i, const V3<int>& r) {
  for (int j = 1; j <= 3; ++j) m(i, j) = r(j);
}

// 2 or 3 divides all three components.
bool divisible(const V3<int>& v) { return !co_prime(v, 3); }

}  // namespace

// ---------------------------------------------------------------------------------------------

void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Axes_List& axes) {
  // Each direct row with small indices is compared with each small reciprocal row, and a pair that
  // coincides within the tolerance marks a two-fold axis of the lattice. Starting from a fresh
  // list keeps the columns past Axis_Count at zero.
  axes = Twofold_Axes_List{};
  const V3<float> a = cell.Cr_Orth_cel.column(1), b = cell.Cr_Orth_cel.column(2), c = cell.Cr_Orth_cel.column(3);
  axes.Basis_A = a;
  axes.Basis_B = b;
  axes.Basis_C = c;
  const float vol = cell.Volume;
  // Dividing the cross products by the volume gives reciprocal vectors without a factor of 2 pi,
  // so a.a* = 1. The integer sum p below is then the true scalar product of the two Cartesian
  // vectors.
  const V3<float> as = Cross_Product_R(b, c) / vol, bs = Cross_Product_R(c, a) / vol,
                  cs = Cross_Product_R(a, b) / vol;

  constexpr int max_axes = 12;
  std::vector<V3<float>> cart;
  std::vector<V3<int>> dir, rec;
  std::vector<int> prod;
  std::vector<float> dev, len;
  // A fixed third vector for the parallel test: its triple product with two parallel rows is zero.
  const V3<int> probe{17, 41, 71};

  // A lambda, so that one return leaves all six loops when the list is full. The first index runs
  // from 2 to 0 because d and -d are the same axis; pairs still met twice at u = 0 fall to the
  // parallel test.
  auto search = [&]() {
    for (int u = 2; u >= 0; --u)
      for (int v = 2; v >= -2; --v)
        for (int w = 2; w >= -2; --w) {
          const V3<int> d{u, v, w};
          if (!co_prime(d, 2)) continue;
          const V3<float> t = lattice_vector(d, a, b, c);
          for (int h = 2; h >= 0; --h)
            for (int k = 2; k >= -2; --k)
              for (int l = 2; l >= -2; --l) {
                const V3<int> r{h, k, l};
                if (!co_prime(r, 2)) continue;
                const int p = std::abs(u * h + v * k + w * l);
                // A half-turn about d sends x to 2(x.r)d/p - x, which is again a lattice vector
                // for every lattice x when p is 1 or 2. A null index triple gives p = 0 and also
                // ends here.
                if (p != 1 && p != 2) continue;
                const V3<float> s = lattice_vector(r, as, bs, cs);
                // The tangent is |t x s| / (t.s), with p standing for t.s. It stays accurate at
                // small angles, where an arc cosine would lose digits. With p = 1 and a cross
                // product of 0.05 the deviation is 2.86 degrees, inside a tolerance of 3.
                const float delta = atand_sp(norm(Cross_Product_R(t, s)) / static_cast<float>(p));
                // Written as a negated test so that a NaN deviation, as from a cell of zero
                // volume, is rejected too.
                if (!(std::fabs(delta) <= tolerance)) continue;
                bool parallel = false;
                // An axis is stored once, with the first reciprocal row that fits it and not the
                // one with the smallest deviation. Once d is stored, it is parallel to itself and
                // its later partners are skipped.
                for (const V3<int>& q : dir)
                  if (ORVL_Vector_Geometry::Triple_Product_I(probe, d, q) == 0) { parallel = true; break; }
                if (parallel) continue;
                cart.push_back(t);
                dir.push_back(d);
                rec.push_back(r);
                prod.push_back(p);
                dev.push_back(delta);
                len.push_back(norm(t));
                // The arrays of the list hold 12 columns, so the scan stops there and rows not yet
                // visited are left out.
                if (static_cast<int>(dir.size()) == max_axes) return;
              }
        }
  };
  search();

  const int n = static_cast<int>(dir.size());
  vx::rt::FVec<float, max_axes> lengths{};
  vx::rt::FVec<int, max_axes> order{};
  for (int i = 1; i <= n; ++i) lengths(i) = len[static_cast<size_t>(i - 1)];
  // The sort supplies 1-based positions in order, hence the -1 below. It is skipped for an empty
  // list.
  if (n > 0) orvl_math_general::sort_r(lengths, n, order);
  // All arrays are copied through the same position j, so column i describes one and the same axis
  // in each of them.
  for (int i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(order(i) - 1);
    for (int k = 1; k <= 3; ++k) {
      axes.Cartesian_Axes(k, i) = cart[j](k);
      axes.Direct_Indices(k, i) = dir[j](k);
      axes.Reciprocal_Indices(k, i) = rec[j](k);
    }
    axes.Index_Product(i) = prod[j];
    axes.Deviation(i) = dev[j];
    axes.Axis_Length(i) = len[j];
  }
  axes.Axis_Count = n;
  // Kept in the list because the conventional cell takes its angular tolerance from here and not
  // from an argument.
  axes.Angle_Tolerance = tolerance;
}

// ---------------------------------------------------------------------------------------------

void Conventional_Cell_From_Twofolds(const Twofold_Axes_List& axes, Cell_Type& cell, M3<int>& matrix,
                                     vx::rt::TextRef text, bool& ok, std::optional<float> length_tolerance) {
  // The axis count picks the lattice family, chosen axes or short lattice vectors become the rows
  // of matrix, and the determinant of matrix tells how many lattice points the new cell holds. The
  // cell itself is written only at the end, so a failure leaves it as it was, while matrix may
  // already be changed.
  matrix = M3<int>::identity();
  ok = true;
  const float tol = axes.Angle_Tolerance;
  // cos(90 - tol) equals sin(tol), so |cosine| < s_tol means perpendicular within tol. For 3
  // degrees the bound is 0.0523.
  const float s_tol = cosd_sp(90.0f - tol);
  // An absolute difference in the length unit of the cell, used where axes must be equally long:
  // the hexagonal and cubic branches.
  const float t_len = length_tolerance.value_or(0.2f);
  const V3<float> a = axes.Basis_A, b = axes.Basis_B, c = axes.Basis_C;
  const int count = axes.Axis_Count;

  auto fail = [&](std::string_view why) {
    text = why;
    ok = false;
  };
  // A zero determinant means the chosen vectors do not span the lattice; no cell can be built on them.
  auto degenerate = [&]() { fail("Degenerate basis: the chosen vectors are not independent"); };

  // These are the numbers of two-fold axes of the monoclinic, orthorhombic or rhombohedral,
  // tetragonal, hexagonal and cubic lattices. A triclinic lattice has none and is refused here.
  if (count != 1 && count != 3 && count != 5 && count != 7 && count != 9) {
    fail("Wrong number of two-fold axes! " + vx::rt::sformat("(i3)", count));
    return;
  }

  auto cart = [&](int i) { return axis_column(axes.Cartesian_Axes, i); };
  auto e = [&](int i) { return cart(i) / axes.Axis_Length(i); };
  auto L = [&](int i) { return axes.Axis_Length(i); };
  auto dir = [&](int i) { return index_column(axes.Direct_Indices, i); };

  // Determinant made positive by negating one row and its vector.
  auto det_step = [&](int row, V3<float>& vec) {
    // Negating one row changes the sign of the determinant but not its size. The Cartesian vector
    // is reversed with it, or the angles computed at the end would belong to another basis than
    // matrix. A zero is passed back for the caller to refuse.
    int d = ORVL_Vector_Geometry::Determinant_I3(matrix);
    if (d < 0) {
      set_row(matrix, row, -row_of(matrix, row));
      vec = -vec;
      d = -d;
    }
    return d;
  };
  // Centring of a determinant-2 cell; ntests 3 leaves out the B test.
  auto centring = [&](int ntests, std::string_view family) {
    const V3<int> r1 = row_of(matrix, 1), r2 = row_of(matrix, 2), r3 = row_of(matrix, 3);
    std::string f(family);
    // If the sum of two rows is divisible by 2, half of it is a lattice point at the centre of
    // that face. Rows (1,0,0), (0,1,1), (0,-1,1) have determinant 2 and r2 + r3 = (0,0,2), so the
    // cell is A-centred.
    if (divisible(r2 + r3)) text = f + ", A-centred cell";
    else if (divisible(r1 + r2 + r3)) text = f + ", I-centred cell";
    else if (divisible(r1 + r2)) text = f + ", C-centred cell";
    else if (ntests > 3 && divisible(r1 + r3)) text = f + ", B-centred cell";
  };
  // Visits the lattice vectors with small indices and skips multiples of shorter ones. A visitor
  // that returns true ends the scan, and the result tells whether one did.
  auto short_vectors = [&](auto&& visit) {
    for (int i = -3; i <= 3; ++i)
      for (int j = -3; j <= 3; ++j)
        for (int k = 0; k <= 3; ++k) {
          const V3<int> idx{i, j, k};
          if (divisible(idx)) continue;
          if (visit(idx, lattice_vector(idx, a, b, c))) return true;
        }
    return false;
  };

  V3<float> A{}, B{}, C{};
  V3<float> lengths{};
  // The three chosen axes become the rows of the matrix, the new basis and its lengths.
  auto take_axes = [&](int i, int j, int k) {
    set_row(matrix, 1, dir(i));
    set_row(matrix, 2, dir(j));
    set_row(matrix, 3, dir(k));
    A = cart(i);
    B = cart(j);
    C = cart(k);
    lengths = V3<float>{L(i), L(j), L(k)};
  };

  if (count == 1) {
    B = cart(1);
    const V3<float> e1 = e(1);
    set_row(matrix, 2, dir(1));
    struct Candidate {
      V3<int> idx;
      V3<float> r;
      float len;
    };
    std::vector<Candidate> cand;
    short_vectors([&](const V3<int>& idx, const V3<float>& r) {
      const float lr = norm(r);
      // Keeps vectors perpendicular to the two-fold axis within the tolerance. The negated form
      // also drops a null vector, whose quotient is NaN.
      if (!(std::fabs(dot(r, e1)) / lr < s_tol)) return false;
      for (const Candidate& q : cand)
        if (co_linear_i(idx, q.idx, 3)) return false;
      cand.push_back({idx, r, lr});
      return false;
    });
    if (cand.size() < 2) {
      fail("Monoclinic cell: too few lattice vectors perpendicular to the two-fold axis");
      return;
    }
    size_t ia = 0;
    for (size_t i = 1; i < cand.size(); ++i)
      if (cand[i].len < cand[ia].len) ia = i;
    // The start value must differ from ia, since the loop below skips ia. With lengths 5, 3, 4 the
    // shortest is entry 1, the search for ic starts at 0 and ends at 2, so A has length 3 and C
    // length 4.
    size_t ic = ia == 0 ? 1 : 0;
    for (size_t i = 0; i < cand.size(); ++i)
      if (i != ia && cand[i].len < cand[ic].len) ic = i;
    A = cand[ia].r;
    C = cand[ic].r;
    set_row(matrix, 1, cand[ia].idx);
    set_row(matrix, 3, cand[ic].idx);
    lengths = V3<float>{norm(A), norm(B), norm(C)};
    // The sign is mended on b, so the shortest pair a and c and the angle between them stay as
    // chosen.
    const int d = det_step(2, B);
    // Makes beta obtuse, for example 80 degrees becomes 100. Reversing b along with c leaves the
    // determinant positive.
    if (cosv(A, C) > 0.0f) {
      B = -B;
      C = -C;
      set_row(matrix, 2, -row_of(matrix, 2));
      set_row(matrix, 3, -row_of(matrix, 3));
    }
    if (d == 0) { degenerate(); return; }
    if (d == 1) text = "Monoclinic, primitive cell";
    else if (d == 2) centring(3, "Monoclinic");
    else { fail("Error in monoclinic cell"); return; }

  } else if (count == 3) {
    int is = 1, il = 1;
    for (int i = 2; i <= 3; ++i) {
      if (L(i) < L(is)) is = i;
      if (L(i) > L(il)) il = i;
    }
    // The indices 1, 2, 3 add up to 6, so this is the one left over: is = 3 and il = 1 give 2.
    // When all lengths are equal, both searches stay at 1 and the order is set by hand.
    int im = 6 - is - il;
    if (is == il) { is = 1; im = 2; il = 3; }
    take_axes(is, im, il);
    // Three mutually perpendicular axes mean an orthorhombic lattice; otherwise the three must lie
    // in one plane, 120 or 60 degrees apart.
    if (std::fabs(cosv(B, C)) < s_tol && std::fabs(cosv(C, A)) < s_tol && std::fabs(cosv(A, B)) < s_tol) {
      const int d = det_step(3, C);
      if (d == 0) { degenerate(); return; }
      if (d == 1) text = "Orthorhombic, Primitive cell";
      else if (d == 2) centring(4, "Orthorhombic");
      else text = "Orthorhombic, F-centred cell";
    } else {
      const char* trig_fail = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
      const float t[3] = {ang(B, C), ang(C, A), ang(A, B)};
      int n = 0;
      float f = 1.0f;
      // Here n becomes the number of the axis left out of the pair. A pair at 120 degrees is
      // preferred; failing that, one at 60 degrees is taken and its second vector reversed through
      // f = -1, which turns 60 into 120.
      for (int i = 0; i < 3 && n == 0; ++i)
        if (std::fabs(t[i] - 120.0f) < tol) n = i + 1;
      if (n == 0) {
        f = -1.0f;
        for (int i = 0; i < 3 && n == 0; ++i)
          if (std::fabs(t[i] - 60.0f) < tol) n = i + 1;
      }
      if (n == 0) { fail(trig_fail); return; }
      const int fi = f > 0.0f ? 1 : -1;
      const V3<int> r2 = row_of(matrix, 2), r3 = row_of(matrix, 3);
      V3<float> na{}, nb{};
      if (n == 1) {
        na = B; nb = C * f;
        set_row(matrix, 1, r2); set_row(matrix, 2, r3 * fi);
      } else if (n == 2) {
        na = A; nb = C * f;
        set_row(matrix, 2, r3 * fi);
      } else {
        na = A; nb = B * f;
        set_row(matrix, 2, r2 * fi);
      }
      V3<int> r3new{};
      // The c axis is the first short lattice vector perpendicular to both chosen axes, in scan
      // order and not by length.
      const bool found = short_vectors([&](const V3<int>& idx, const V3<float>& r) {
        if (std::fabs(cosv(r, na)) < s_tol && std::fabs(cosv(r, nb)) < s_tol) { r3new = idx; return true; }
        return false;
      });
      if (!found) { fail(trig_fail); return; }
      set_row(matrix, 3, r3new);
      // The determinant step reverses row 3 of matrix if needed; its vector is a throwaway,
      // because C is rebuilt from that row just below.
      V3<float> dummy{};
      const int d = det_step(3, dummy);
      C = lattice_vector(row_of(matrix, 3), a, b, c);
      A = na;
      B = nb;
      lengths = V3<float>{norm(A), norm(B), norm(C)};
      if (d == 0) { degenerate(); return; }
      if (d == 1) text = "Primitive hexagonal cell";
      else if (d == 3) {
        // The obverse setting has a lattice point at (2/3, 1/3, 1/3), so 2a + b + c is divisible
        // by 3. Rows (1,-1,0), (0,1,-1), (1,1,1) have determinant 3 and give (3,0,0), hence
        // obverse.
        if (divisible(row_of(matrix, 1) * 2 + row_of(matrix, 2) + row_of(matrix, 3)))
          text = "Rhombohedral, obverse setting cell";
        else
          text = "Rhombohedral, reverse setting cell";
      }
    }

  } else if (count == 5) {
    bool marked[6] = {false, false, false, false, false, false};
    int ia = 0, ib = 0, ic = 0;
    for (int i = 1; i <= 5; ++i)
      for (int j = i + 1; j <= 5; ++j) {
        const float t = ang(e(i), e(j));
        // Four of the five axes lie in one plane at steps of 45 degrees, edges alternating with
        // diagonals. Each such pair holds one of both, and the shorter is the edge. The first goes
        // to ia and later ones overwrite ib; if both name the same axis, the determinant is 0 and
        // the cell is refused below.
        if (std::fabs(t - 45.0f) < tol || std::fabs(t - 135.0f) < tol) {
          marked[i] = marked[j] = true;
          const int m = L(i) <= L(j) ? i : j;
          if (ia == 0) ia = m;
          else ib = m;
        }
      }
    // The four-fold direction is at 90 degrees to the other four axes, so it takes part in no 45
    // degree pair and stays unmarked.
    for (int i = 1; i <= 5 && ic == 0; ++i)
      if (!marked[i]) ic = i;
    if (ia == 0 || ib == 0) { fail("Basis vectors a-b not found!"); return; }
    if (ic == 0) { fail("The c-axis of a tetragonal cell was not found!"); return; }
    take_axes(ia, ib, ic);
    const int d = det_step(3, C);
    if (d == 0) { degenerate(); return; }
    if (d == 1) text = "Tetragonal, Primitive cell";
    else if (d == 2) text = "Tetragonal, I-centred cell";
    else { fail("Error in tetragonal cell"); return; }

  } else if (count == 7) {
    int ia = 0, ib = 0, ic = 0;
    for (int i = 1; i <= 6 && ia == 0; ++i)
      for (int j = i + 1; j <= 7; ++j)
        if (std::fabs(ang(e(i), e(j)) - 120.0f) < tol && std::fabs(L(i) - L(j)) < t_len) {
          ia = i;
          ib = j;
          break;
        }
    if (ia == 0) { ok = false; return; }
    for (int k = 1; k <= 7; ++k)
      if (std::fabs(ang(e(k), e(ia)) - 90.0f) < tol && std::fabs(ang(e(k), e(ib)) - 90.0f) < tol) {
        ic = k;
        break;
      }
    if (ic == 0) { fail("The c-axis of a hexagonal cell was not found!"); return; }
    take_axes(ia, ib, ic);
    const int d = det_step(3, C);
    if (d == 0) { degenerate(); return; }
    if (d == 1) text = "Hexagonal, Primitive cell";
    else text = "Hexagonal, centred cell? possible mistake";

  } else {
    const char* pseudo = "Pseudo-cubic but tolerance too small ... ";
    int ti = 0, tj = 0, tk = 0;
    auto right = [&](int p, int q) { return std::fabs(ang(e(p), e(q)) - 90.0f) < tol; };
    auto same_len = [&](int p, int q) { return std::fabs(L(p) - L(q)) < t_len; };
    // The perpendicular test alone would accept two face diagonals with an edge, as (1,1,0),
    // (1,-1,0), (0,0,1). Equal lengths exclude it: for an edge of 4 the diagonals measure 5.66,
    // far beyond 0.2.
    for (int i = 1; i <= 7 && ti == 0; ++i)
      for (int j = i + 1; j <= 8 && ti == 0; ++j)
        for (int k = j + 1; k <= 9; ++k)
          if (right(i, j) && right(i, k) && right(j, k) && same_len(i, j) && same_len(i, k) && same_len(j, k)) {
            ti = i; tj = j; tk = k;
            break;
          }
    if (ti == 0) { fail(pseudo); return; }
    take_axes(ti, tj, tk);
    const int d = det_step(3, C);
    if (d == 0) { fail(pseudo); return; }
    if (d == 1) text = "Cubic, Primitive cell";
    else if (d == 2) centring(4, "Cubic");
    else text = "Cubic, F-centred cell";
  }

  // Taken from the vectors after all reversals, which change angles but not lengths. Only lengths
  // and angles go to the setter, so the orientation of A, B, C is not carried into the cell.
  const V3<float> angles{acosd_sp(dot(B, C) / (lengths(2) * lengths(3))),
                         acosd_sp(dot(C, A) / (lengths(3) * lengths(1))),
                         acosd_sp(dot(A, B) / (lengths(1) * lengths(2)))};
  Set_Cell_Metrics(lengths, angles, cell);
  ok = true;
}

// ---------------------------------------------------------------------------------------------

void Zone_Axis_Basis(float limit, const V3<int>& axis, const Cell_Type& cell, Zone_Plane_Basis& zone, bool& found,
                     std::optional<int> direct_mode) {
  // Finds the two shortest non-parallel integer vectors x with axis.x = 0. Two components are
  // scanned and the third follows from the equation. When found is false, the vectors may hold the
  // start values and must not be used.
  zone.Spare = 0;
  zone.Zone_Axis = axis;
  found = false;

  // The largest component is the divisor, so it is nonzero unless the whole axis is; r and t are
  // the two other positions in ascending order.
  int m = 1;
  for (int i = 2; i <= 3; ++i)
    if (std::abs(axis(i)) > std::abs(axis(m))) m = i;
  V3<int> w = axis;
  if (w(m) < 0) w = -w;
  const int p = w(m);
  const int r = m == 1 ? 2 : 1;
  const int t = m == 3 ? 2 : 3;
  const int o = 3 * std::abs(axis(m));

  // The bounds never exceed o, also for a limit that would make them huge or infinite.
  auto bound = [o](float x) {
    const float y = x + 1.0f;
    if (!(y < static_cast<float>(o))) return o;
    return std::min(o, vx::rt::nint(y));
  };
  int D = 0, E = 0;
  M3<float> G{};
  float Q = 0.0f;
  // In direct mode limit is the greatest vector length. Otherwise it is the smallest plane
  // spacing, so reciprocal vectors may be at most 1/limit long: a limit of 2 gives Q = 0.25, and
  // an edge of 10 gives a bound of 6 before the cap.
  if (direct_mode) {
    D = bound(limit / cell.Lengths(r));
    E = bound(limit / cell.Lengths(t));
    G = cell.GD;
    Q = limit * limit;
  } else {
    D = bound(cell.Lengths(r) / limit);
    E = bound(cell.Lengths(t) / limit);
    G = cell.GR;
    Q = 1.0f / (limit * limit);
  }

  V3<int> first{71, 121, 113}, second{117, 91, -111};
  float sq_first = 1.0e5f, sq_second = 1.0e5f;
  int count_first = 0, count_second = 0;
  for (int j = D; j >= -D; --j)
    for (int k = E; k >= -E; --k) {
      if (j == 0 && k == 0) continue;
      const int q = -(j * w(r) + k * w(t));
      // Solutions must be integers. For axis (1,1,2), j = 1 and k = 0 give q = -1, not divisible
      // by 2, while j = k = 1 give q = -2 and x = (1,1,-1). Testing p first avoids a division by
      // zero for a null axis.
      if (p == 0 || q % p != 0) continue;
      V3<int> x{};
      x(m) = q / p;
      x(r) = j;
      x(t) = k;
      V3<float> xf{static_cast<float>(x(1)), static_cast<float>(x(2)), static_cast<float>(x(3))};
      float v = 0.0f;
      for (int i = 1; i <= 3; ++i) v += xf(i) * (G(i, 1) * xf(1) + G(i, 2) * xf(2) + G(i, 3) * xf(3));
      // Drops vectors beyond the limit and also a NaN length or a practically null vector.
      if (!(v <= Q) || v < 1.0e-20f) continue;
      if (v < sq_first) {
        // The old shortest vector moves to second place unless the new one is parallel to it, in
        // which case second stays valid. The counter rises only when a real vector moved, not the
        // start value.
        if (!co_linear_i(x, first, 3)) {
          second = first;
          sq_second = sq_first;
          if (count_first > 0) ++count_second;
        }
        first = x;
        sq_first = v;
        ++count_first;
      } else if (v < sq_second && !co_linear_i(x, first, 3)) {
        second = x;
        sq_second = v;
        ++count_second;
      }
    }
  found = count_first > 0 && count_second > 0;

  auto sign_rule = [](V3<int>& x) {
    int neg = 0, zero = 0;
    for (int i = 1; i <= 3; ++i) {
      if (x(i) < 0) ++neg;
      if (x(i) == 0) ++zero;
    }
    // Picks one of x and -x: (-1,-1,1) becomes (1,1,-1) and (0,-1,0) becomes (0,1,0), while
    // (-1,1,0) stays.
    if (neg >= 2 || (neg == 1 && zero == 2)) x = -x;
  };
  sign_rule(first);
  sign_rule(second);
  zone.First_Vector = first;
  zone.Second_Vector = second;
}

}  // namespace ORVL_Cell_Metrics
