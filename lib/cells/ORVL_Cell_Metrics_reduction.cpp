// Cell transformations, Niggli reduction, crystal family and derivatives of the orthonormalisation matrix.
#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"

namespace ORVL_Cell_Metrics {

using orvl_math_general::acosd_sp;
using orvl_math_general::cosd_sp;
using orvl_math_general::sind_sp;
using vx::rt::M3;
using vx::rt::V3;
using vx::rt::matmul;
using vx::rt::transpose;

namespace {

// Cell of a metric tensor, from lengths and angles alone.
void cell_from_metric(const M3<float>& g, Cell_Type& cell) {
  // The diagonal holds squared lengths and the off-diagonal elements products such as b c
  // cos(alpha), so alpha comes from (2,3), beta from (1,3) and gamma from (1,2).
  const float a = std::sqrt(g(1, 1)), b = std::sqrt(g(2, 2)), c = std::sqrt(g(3, 3));
  const V3<float> lengths{a, b, c};
  const V3<float> angles{acosd_sp(g(2, 3) / (b * c)), acosd_sp(g(1, 3) / (a * c)), acosd_sp(g(1, 2) / (a * b))};
  Set_Cell_Metrics(lengths, angles, cell);
}

// Adds length differences and angle differences in degrees into one number, so a single tolerance
// covers both: 0.1 in a length counts as much as 0.1 degrees.
float parameter_distance(const Cell_Type& x, const Cell_Type& y) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i) s += std::fabs(x.Lengths(i) - y.Lengths(i));
  for (int i = 1; i <= 3; ++i) s += std::fabs(x.Angles(i) - y.Angles(i));
  return s;
}

// First integer matrix (elements -2..2, determinant +1, enumerated with the last stored element
// fastest) whose transform of cell lies within tol of the target parameters.
template <typename Accept>
bool search_transformation(const Cell_Type& cell, M3<float>& last, Accept&& accept) {
  // Nine digits running from -2 to 2 make 5^9 = 1953125 matrices, so a search without a match is
  // costly. When false comes back, last holds the last candidate tried, not a solution.
  int e[9];
  for (int& x : e) x = -2;
  Cell_Type trial;
  for (;;) {
    const M3<int> p{e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]};
    // Determinant +1 keeps the volume and the handedness. Testing the integers first spares the
    // cell computation for the other matrices.
    if (ORVL_Vector_Geometry::Determinant_I3(p) == 1) {
      for (int k = 0; k < 9; ++k) last.v[k] = static_cast<float>(e[k]);
      Transform_Cell(cell, last, trial);
      if (accept(trial)) return true;
    }
    // Counts up like an odometer: trailing digits at 2 go back to -2 and the next one to the left
    // rises, so (.., -2, 2) becomes (.., -1, -2). When every digit was 2, the list is exhausted.
    int k = 8;
    while (k >= 0 && e[k] == 2) {
      e[k] = -2;
      --k;
    }
    if (k < 0) return false;
    ++e[k];
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cell transformations

void Transform_Cell(const Cell_Type& cell, const M3<float>& matrix, Cell_Type& new_cell,
                    std::optional<std::string_view> kind) {
  // Both letters must have the same case, so "It" counts as the row convention, as does a missing
  // or one-letter kind.
  bool it = false;
  if (kind && kind->size() >= 2) {
    const char c1 = (*kind)[0], c2 = (*kind)[1];
    it = (c1 == 'I' && c2 == 'T') || (c1 == 'i' && c2 == 't');
  }
  // The metric tensor follows the basis: P^T G P with new vectors in the columns, P G P^T with
  // them in the rows. The new cell is built from this tensor, so orientation and standard
  // deviations of the old one are not carried over.
  const M3<float> g = it ? matmul(matmul(transpose(matrix), cell.GD), matrix)
                         : matmul(matmul(matrix, cell.GD), transpose(matrix));
  cell_from_metric(g, new_cell);
}

void Get_Primitive_Cell(std::string_view centring, const Cell_Type& cell, Cell_Type& primitive,
                        M3<float>& transformation) {
  // Leading blanks are skipped and the first letter decides. An empty string becomes a blank and
  // ends in the branch that keeps the cell.
  const std::string s = vx::rt::adjustl(centring);
  const char l = s.empty() ? ' ' : s[0];
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  M3<float> rows{};  // filled row by row below
  auto set = [&](std::initializer_list<float> r1, std::initializer_list<float> r2, std::initializer_list<float> r3) {
    int j = 1;
    for (float x : r1) rows(1, j++) = x;
    j = 1;
    for (float x : r2) rows(2, j++) = x;
    j = 1;
    for (float x : r3) rows(3, j++) = x;
  };
  // Rows are primitive vectors on the centred basis. The determinant is the share of the volume
  // that remains: 1/2 for A, B, C and I, 1/3 for R, 1/4 for F. The R rows belong to the obverse
  // setting, with a lattice point at (2/3, 1/3, 1/3).
  if (l == 'a' || l == 'A') set({1, 0, 0}, {0, h, h}, {0, -h, h});
  else if (l == 'b' || l == 'B') set({h, 0, h}, {0, 1, 0}, {-h, 0, h});
  else if (l == 'c' || l == 'C') set({h, h, 0}, {-h, h, 0}, {0, 0, 1});
  else if (l == 'i' || l == 'I') set({1, 0, 0}, {0, 1, 0}, {h, h, h});
  else if (l == 'r' || l == 'R') set({t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1});
  else if (l == 'f' || l == 'F') set({h, 0, h}, {h, h, 0}, {0, h, h});
  else {
    // For P or an unknown letter the whole record is copied, standard deviations included; the
    // centred branches build a new cell from lengths and angles.
    primitive = cell;
    transformation = M3<float>::identity();
    return;
  }
  transformation = rows;
  V3<float> v[3];
  // The columns of Cr_Orth_cel are the Cartesian cell edges, so each v is a primitive vector in
  // Cartesian form, and the scalar products below make up its metric tensor.
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k)
      v[i - 1](k) = rows(i, 1) * cell.Cr_Orth_cel(k, 1) + rows(i, 2) * cell.Cr_Orth_cel(k, 2) +
                    rows(i, 3) * cell.Cr_Orth_cel(k, 3);
  M3<float> g{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      g(i, j) = v[i - 1](1) * v[j - 1](1) + v[i - 1](2) * v[j - 1](2) + v[i - 1](3) * v[j - 1](3);
  cell_from_metric(g, primitive);
}

void Find_Cell_Transformation(const Cell_Type& cell, const vx::rt::FVec<float, 6>& target,
                              M3<float>& transformation, bool& found, std::optional<float> tolerance) {
  found = false;
  const float tol = tolerance.value_or(0.3f);
  // The target is ordered a, b, c, alpha, beta, gamma, and the six absolute differences together
  // must stay below tol. Without a match transformation keeps the last matrix tried, so found must
  // be checked first.
  found = search_transformation(cell, transformation, [&](const Cell_Type& trial) {
    float s = 0.0f;
    for (int i = 1; i <= 3; ++i) s += std::fabs(trial.Lengths(i) - target(i));
    for (int i = 1; i <= 3; ++i) s += std::fabs(trial.Angles(i) - target(i + 3));
    return s < tol;
  });
}

// ---------------------------------------------------------------------------------------------
// Niggli reduction

namespace {
// Here xi, eta and zeta are doubled scalar products, 2 b.c, 2 a.c and 2 a.b, hence the 2 in each
// divisor.
void cell_from_scalars(float A, float B, float C, float xi, float eta, float zeta, Cell_Type& cell) {
  const float a = std::sqrt(A), b = std::sqrt(B), c = std::sqrt(C);
  const V3<float> lengths{a, b, c};
  const V3<float> angles{acosd_sp(xi / (2.0f * b * c)), acosd_sp(eta / (2.0f * a * c)),
                         acosd_sp(zeta / (2.0f * a * b))};
  Set_Cell_Metrics(lengths, angles, cell);
}

Niggli_Matrix from_metric(const M3<float>& g) {
  Niggli_Matrix n{};
  n(1, 1) = g(1, 1);
  n(1, 2) = g(2, 2);
  n(1, 3) = g(3, 3);
  n(2, 1) = g(2, 3);
  n(2, 2) = g(1, 3);
  n(2, 3) = g(1, 2);
  return n;
}
}  // namespace

void Niggli_Cell_NiggliMat(Niggli_Matrix& n_mat, Niggli_Point* point, Cell_Type* reduced,
                           M3<float>* transformation, bool* transformation_found) {
  // Works on squared lengths and doubled scalar products. Each pass applies the first step whose
  // condition fails and starts again, until no step applies. Every step is a change of lattice
  // basis, so the lattice itself stays the same.
  float A = n_mat(1, 1), B = n_mat(1, 2), C = n_mat(1, 3);
  float xi = 2.0f * n_mat(2, 1), eta = 2.0f * n_mat(2, 2), zeta = 2.0f * n_mat(2, 3);
  // Cleared first, so that each early return below reports no transformation.
  if (transformation_found) *transformation_found = false;
  // The sixth root of A B C is the geometric mean of the three edges, so the tolerance grows with
  // the cell. With A = B = C = 100 it is 10, and eps is 0.001.
  const float eps = 1.0e-4f * std::pow(A * B * C, 1.0f / 6.0f);

  Cell_Type input_cell;
  // The input cell has to be built now, because the loop overwrites A to zeta and the search below
  // starts from the unreduced cell.
  if (transformation) cell_from_scalars(A, B, C, xi, eta, zeta, input_cell);

  auto sgn = [eps](float x) { return std::fabs(x) < eps ? 0 : (x < -eps ? -1 : 1); };
  // Unlike sgn this gives no zero, so a reduction step has a direction even when the product is
  // close to zero.
  auto sigma = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };
  auto eq = [eps](float x, float y) { return !(x - eps > y) && !(y - eps > x); };

  bool reduced_ok = false;
  for (int pass = 1; pass <= 100; ++pass) {
    // Exchanging a and b also exchanges b.c and a.c, so xi and eta must move together with A and
    // B. Equal lengths are ordered by the size of these products.
    if (A - eps > B || (eq(A, B) && std::fabs(xi) - eps > std::fabs(eta))) {
      std::swap(A, B);
      std::swap(xi, eta);
    }
    // The new B may now be smaller than A, so the pass starts again: 9, 25, 4 becomes 9, 4, 25
    // here and 4, 9, 25 in the next pass.
    if (B - eps > C || (eq(B, C) && std::fabs(eta) - eps > std::fabs(zeta))) {
      std::swap(B, C);
      std::swap(eta, zeta);
      continue;
    }
    // Reversing a basis vector changes the sign of two products at once, so the sign of xi eta
    // zeta is fixed. A positive one allows three positive products; otherwise all three are made
    // negative or zero. The steps below expect one of these two forms.
    if (sgn(xi) * sgn(eta) * sgn(zeta) > 0) {
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
    } else {
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
    }
    // Replaces c by c - s b when its projection on b is too long; the other two conditions decide
    // the borderline cases. C and eta need the old values, so xi is changed last. B = 4, C = 9, xi
    // = 6 give s = 1, C = 7 and xi = -2.
    if (std::fabs(xi) - eps > B || (eq(xi, B) && zeta - eps > 2.0f * eta) || (eq(xi, -B) && zeta < -eps)) {
      const float s = sigma(xi);
      C = C + B - s * xi;
      eta = eta - s * zeta;
      xi = xi - 2.0f * s * B;
      continue;
    }
    // The same step for c against a: c becomes c - s a, which changes C, b.c and a.c but leaves
    // a.b alone.
    if (std::fabs(eta) - eps > A || (eq(eta, A) && zeta - eps > 2.0f * xi) || (eq(eta, -A) && zeta < -eps)) {
      const float s = sigma(eta);
      C = C + A - s * eta;
      xi = xi - s * zeta;
      eta = eta - 2.0f * s * A;
      continue;
    }
    // Shortens b against a: b becomes b - s a, so B, b.c and a.b change while C and a.c stay.
    if (std::fabs(zeta) - eps > A || (eq(zeta, A) && eta - eps > 2.0f * xi) || (eq(zeta, -A) && eta < -eps)) {
      const float s = sigma(zeta);
      B = B + A - s * zeta;
      xi = xi - s * eta;
      zeta = zeta - 2.0f * s * A;
      continue;
    }
    // |a + b + c|^2 equals C + S, so a negative S means that the body diagonal is shorter than c
    // and takes its place. This can happen only when the products are negative, and it is tested
    // once the pairwise steps have settled.
    const float S = xi + eta + zeta + A + B;
    if (S < -eps || (std::fabs(S) < eps && 2.0f * (A + eta) + zeta > eps)) {
      C = A + B + C + xi + eta + zeta;
      xi = 2.0f * B + xi + zeta;
      eta = 2.0f * A + eta + zeta;
      continue;
    }
    reduced_ok = true;
    break;
  }

  // Written back even when the pass limit was reached, halved again to plain scalar products. The
  // other outputs are filled only after a completed reduction.
  n_mat(1, 1) = A;
  n_mat(1, 2) = B;
  n_mat(1, 3) = C;
  n_mat(2, 1) = xi / 2.0f;
  n_mat(2, 2) = eta / 2.0f;
  n_mat(2, 3) = zeta / 2.0f;
  if (!reduced_ok) {
    Cell_Error = true;
    Cell_Error_Message = " The limit of iterations in Niggli_Cell_NiggliMat has been reached!";
    return;
  }
  // The doubled products are used here, so the last three ratios are 2D/C, 2E/C and 2F/C.
  if (point) *point = Niggli_Point{A / C, B / C, xi / C, eta / C, zeta / C};
  // The transformation is found by comparing cells, so it is computed only when a reduced cell is
  // asked for as well.
  if (!reduced) return;
  cell_from_scalars(A, B, C, xi, eta, zeta, *reduced);
  if (!transformation) return;
  if (Cell_Error) return;  // no reduced cell to compare with
  const Cell_Type target = *reduced;
  M3<float> last{};
  // The loop keeps no record of its basis changes, so the matrix is searched for afterwards. A
  // reduction that needs an element beyond -2..2 is not matched and yields the identity.
  const bool hit = search_transformation(
      input_cell, last, [&](const Cell_Type& trial) { return parameter_distance(trial, target) < 0.3f; });
  *transformation = hit ? last : M3<float>::identity();
  if (transformation_found) *transformation_found = hit;
  // The candidate cells ran through the setter; the state reported is that of the reduced cell.
  Reset_Cell_Error();
}

namespace {
// Reduction into local outputs, copied to the caller's only on success.
bool reduce_into(Niggli_Matrix& nm, Cell_Type& internal, Niggli_Point* point, M3<float>* transformation,
                 bool* transformation_found) {
  // The reduced cell is requested each time, but the matrix only when the caller wants it, because
  // that starts the long search. On failure only nm and internal may have changed.
  Niggli_Point p{};
  M3<float> t{};
  bool f = false;
  Niggli_Cell_NiggliMat(nm, &p, &internal, transformation ? &t : nullptr, &f);
  if (Cell_Error) return false;
  if (point) *point = p;
  if (transformation) *transformation = t;
  if (transformation_found) *transformation_found = f;
  return true;
}
}  // namespace

void Niggli_Cell_From_Params(vx::rt::FVec<float, 6>& params, Niggli_Point* point, Cell_Type* reduced,
                             M3<float>* transformation, bool* transformation_found) {
  const float a = params(1), b = params(2), c = params(3);
  Niggli_Matrix nm{};
  // Turns lengths and angles into scalar products: a = 3, b = 4 and gamma = 60 give a.b = 6.
  nm(1, 1) = a * a;
  nm(1, 2) = b * b;
  nm(1, 3) = c * c;
  nm(2, 1) = b * c * cosd_sp(params(4));
  nm(2, 2) = c * a * cosd_sp(params(5));
  nm(2, 3) = a * b * cosd_sp(params(6));
  Cell_Type internal;
  if (!reduce_into(nm, internal, point, transformation, transformation_found)) return;
  if (reduced) *reduced = internal;
  // After the reduction nm holds the reduced form, from which params is rewritten even if reduced
  // is given. A failure returns before this point and leaves params as it came.
  const float ra = std::sqrt(nm(1, 1)), rb = std::sqrt(nm(1, 2)), rc = std::sqrt(nm(1, 3));
  params(1) = ra;
  params(2) = rb;
  params(3) = rc;
  params(4) = acosd_sp(nm(2, 1) / (rb * rc));
  params(5) = acosd_sp(nm(2, 2) / (ra * rc));
  params(6) = acosd_sp(nm(2, 3) / (ra * rb));
}

void Niggli_Cell_From_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                              Niggli_Point* point, Cell_Type* reduced, M3<float>* transformation,
                              bool* transformation_found) {
  Reset_Cell_Error();
  // Each angle must be smaller than the sum of the other two, here by at least one degree, which
  // keeps out nearly flat cells: 60, 60, 119 passes and 60, 60, 119.5 does not.
  if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
    Cell_Error = true;
    Cell_Error_Message = " The provided angles cannot set a unit cell!";
    return;
  }
  Cell_Type internal;
  Set_Cell_Metrics(V3<float>{a, b, c}, V3<float>{alpha, beta, gamma}, internal);
  if (Cell_Error) return;
  Niggli_Matrix nm = from_metric(internal.GD);
  if (!reduce_into(nm, internal, point, transformation, transformation_found)) return;
  // With reduced given, the six arguments keep the input cell; without it they receive the reduced
  // one.
  if (reduced) {
    *reduced = internal;
    return;
  }
  a = internal.Lengths(1);
  b = internal.Lengths(2);
  c = internal.Lengths(3);
  alpha = internal.Angles(1);
  beta = internal.Angles(2);
  gamma = internal.Angles(3);
}

void Niggli_Cell_From_Cell(Cell_Type& cell, Niggli_Point* point, Cell_Type* reduced, M3<float>* transformation,
                           bool* transformation_found) {
  Reset_Cell_Error();
  // Works on a copy, so the caller's cell survives a failure. The metric tensor is read from the
  // record and must agree with its lengths and angles.
  Cell_Type internal = cell;
  Niggli_Matrix nm = from_metric(internal.GD);
  if (!reduce_into(nm, internal, point, transformation, transformation_found)) return;
  if (reduced)
    *reduced = internal;
  else
    cell = internal;
}

void Niggli_Cell_From_Vectors(const V3<float>& u, const V3<float>& v, const V3<float>& w, Niggli_Point* point,
                              Cell_Type* reduced, M3<float>* transformation, bool* transformation_found) {
  // The triple product is the signed volume of the three vectors. Its size is compared with an
  // absolute bound, so both left-handed and right-handed sets are accepted.
  if (std::fabs(ORVL_Vector_Geometry::Triple_Product_R(u, v, w)) < 1.0e-4f) {
    Cell_Error = true;
    Cell_Error_Message = " The three input vectors are nor linearly independent!";
    return;
  }
  auto dot = [](const V3<float>& x, const V3<float>& y) { return x(1) * y(1) + x(2) * y(2) + x(3) * y(3); };
  Niggli_Matrix nm{};
  nm(1, 1) = dot(u, u);
  nm(1, 2) = dot(v, v);
  nm(1, 3) = dot(w, w);
  nm(2, 1) = dot(v, w);
  nm(2, 2) = dot(u, w);
  nm(2, 3) = dot(u, v);
  Cell_Type internal;
  if (!reduce_into(nm, internal, point, transformation, transformation_found)) return;
  // The input vectors are constant, so results leave through the optional outputs alone.
  if (reduced) *reduced = internal;
}

// ---------------------------------------------------------------------------------------------
// Crystal family

void Get_Crystal_Family(const Cell_Type& cell, vx::rt::TextRef family, vx::rt::TextRef symbol,
                        vx::rt::TextRef system) {
  // Cleared first, so all three stay empty when no family fits.
  family = "";
  symbol = "";
  system = "";
  auto eq = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f; };
  const V3<float>& l = cell.Lengths;
  const V3<float>& an = cell.Angles;
  const bool ab = eq(l(1), l(2)), ac = eq(l(1), l(3));
  const bool albe = eq(an(1), an(2)), alga = eq(an(1), an(3));
  // Counts the angles equal to alpha, and the next line the lengths equal to a, each including
  // itself. Angles 90, 90, 120 give 2, and lengths 5, 5, 7 give 2 with ab set.
  const int n_ang = 1 + (albe ? 1 : 0) + (alga ? 1 : 0);
  const int n_len = 1 + (ab ? 1 : 0) + (ac ? 1 : 0);
  const char* f = nullptr;
  const char* s = nullptr;
  const char* y = nullptr;
  auto give = [&](const char* f_, const char* s_, const char* y_) { f = f_; s = s_; y = y_; };
  if (n_ang == 1) {
    give("Triclinic", "a", "Triclinic");
  } else if (n_ang == 2) {
    // The angle that differs is gamma. At 120 degrees the cell is hexagonal if a = b; with unequal
    // edges no family is given and the error below is set.
    if (albe) {
      if (!eq(an(3), 120.0f)) give("Monoclinic", "m", "Monoclinic");
      else if (ab) give("Hexagonal", "h", "Hexagonal");
    } else if (eq(an(1), 90.0f)) {
      give("Monoclinic", "m", "Monoclinic");
    }
  } else if (eq(an(1), 90.0f)) {
    if (n_len == 1) give("Orthorhombic", "o", "Orthorhombic");
    else if (n_len == 2 && ab) give("Tetragonal", "t", "Tetragonal");
    else if (n_len == 3) give("Cubic", "c", "Cubic");
  } else if (n_len == 3) {
    // Three equal edges with three equal angles other than 90 are rhombohedral axes: the family is
    // hexagonal, the system trigonal.
    give("Hexagonal", "h", "Trigonal");
  }
  if (!f) {
    Cell_Error = true;
    Cell_Error_Message = " Error obtaining Crystal Familiy";
    return;
  }
  family = f;
  symbol = s;
  system = y;
}

// ---------------------------------------------------------------------------------------------
// Derivatives of Cr_Orth_cel by the cell parameters

void Orthonormal_Matrix_Derivatives(const Cell_Type& cell, vx::rt::Arr3<float>& d,
                                    std::optional<std::string_view> frame) {
  // Filled with zeros, so just the elements that depend on a parameter are set below.
  d.allocate(3, 3, 6, 0.0f);
  const float a = cell.Lengths(1), b = cell.Lengths(2), c = cell.Lengths(3);
  const float ca = cosd_sp(cell.Angles(1)), cb = cosd_sp(cell.Angles(2)), cg = cosd_sp(cell.Angles(3));
  const float sa = sind_sp(cell.Angles(1)), sb = sind_sp(cell.Angles(2)), sg = sind_sp(cell.Angles(3));
  const bool x_along_a = frame && !frame->empty() && ((*frame)[0] == 'A' || (*frame)[0] == 'a');
  if (x_along_a) {
    // The unit vector along c has the components cb, n and s, whose squares add up to 1. For three
    // right angles n = 0 and s = 1. A flat cell makes s zero, and the quotients by s have no
    // finite value.
    const float n = (ca - cb * cg) / sg;
    const float s = std::sqrt(sb * sb - n * n);
    // These are the derivatives of n by alpha, beta and gamma. Those of s follow from s^2 = sb^2 -
    // n^2 by the chain rule, which is where the divisions by s come from.
    const float n_al = -sa / sg;
    const float n_be = sb * cg / sg;
    const float n_ga = (cb - ca * cg) / (sg * sg);
    d(1, 1, 1) = 1.0f;
    d(1, 2, 2) = cg;
    d(2, 2, 2) = sg;
    d(1, 3, 3) = cb;
    d(2, 3, 3) = n;
    d(3, 3, 3) = s;
    d(2, 3, 4) = c * n_al;
    d(3, 3, 4) = -c * n * n_al / s;
    d(1, 3, 5) = -c * sb;
    d(2, 3, 5) = c * n_be;
    d(3, 3, 5) = c * (sb * cb - n * n_be) / s;
    d(1, 2, 6) = -b * sg;
    d(2, 2, 6) = b * cg;
    d(2, 3, 6) = c * n_ga;
    d(3, 3, 6) = -c * n * n_ga / s;
  } else {
    // Here the unit vector along a has the components r, m and cb, and c lies along z. m and r
    // play the part that n and s play in the other frame, with alpha and gamma exchanged.
    const float m = (cg - ca * cb) / sa;
    const float r = std::sqrt(sb * sb - m * m);
    const float m_al = (cb - ca * cg) / (sa * sa);
    const float m_be = ca * sb / sa;
    const float m_ga = -sg / sa;
    d(1, 1, 1) = r;
    d(2, 1, 1) = m;
    d(3, 1, 1) = cb;
    d(2, 2, 2) = sa;
    d(3, 2, 2) = ca;
    d(3, 3, 3) = 1.0f;
    d(1, 1, 4) = -a * m * m_al / r;
    d(2, 1, 4) = a * m_al;
    d(2, 2, 4) = b * ca;
    d(3, 2, 4) = -b * sa;
    d(1, 1, 5) = a * (sb * cb - m * m_be) / r;
    d(2, 1, 5) = a * m_be;
    d(3, 1, 5) = -a * sb;
    d(1, 1, 6) = -a * m * m_ga / r;
    d(2, 1, 6) = a * m_ga;
  }
}

}  // namespace ORVL_Cell_Metrics
