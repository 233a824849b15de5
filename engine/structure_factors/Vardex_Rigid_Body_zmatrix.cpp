/*
 * Turns a molecule given in Cartesian coordinates into a Z-matrix: a distance, an angle and a
 * torsion for each atom from the fourth on, measured against three reference atoms. Connectivity
 * picks those references from interatomic distances, and Cartesian_to_Zmatrix calls it only when
 * the molecule is not yet marked as connected. The conversion then builds a frame on the first
 * three atoms, moves the molecule's centre and orientation to that frame, and rewrites the
 * coordinates. Failures are reported through the shared error flag and text, which the caller has
 * to test. Atom and component indices start at 1.
 */
#include <cmath>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/orvl_math_general.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Rigid_Body_internal.hpp"

namespace GC = ORVL_Geometry_Calculations;
namespace MG = orvl_math_general;

namespace Vardex_Rigid_Body {

using vx::rt::M3;
using vx::rt::V3;

namespace {

V3<float> point(const Engine_Molecule& m, int j) {
  return V3<float>{m.Coordinates(1, j), m.Coordinates(2, j), m.Coordinates(3, j)};
}

V3<float> minus(const V3<float>& a, const V3<float>& b) { return V3<float>{a(1) - b(1), a(2) - b(2), a(3) - b(3)}; }

float dot(const V3<float>& a, const V3<float>& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }

float norm(const V3<float>& a) { return std::sqrt(dot(a, a)); }

V3<float> cross(const V3<float>& u, const V3<float>& w) {
  return V3<float>{u(2) * w(3) - u(3) * w(2), u(3) * w(1) - u(1) * w(3), u(1) * w(2) - u(2) * w(1)};
}

// A zero vector comes back unchanged, which avoids a division by zero; callers that need a
// direction must test the length themselves.
V3<float> unit(const V3<float>& v) {
  const float n = norm(v);
  return n > 0.0f ? V3<float>{v(1) / n, v(2) / n, v(3) / n} : v;
}

// Only records the error: control returns to the caller, which must leave by itself. A later call
// replaces the earlier text.
void fail(std::string_view text) {
  auto& v = detail::Values();
  v.Engine_Molecule_Error_Flag = true;
  v.Engine_Molecule_Error_Text = text;
}

// Matches a label that is H alone once leading blanks are dropped; H1, for example, does not
// match.
bool is_h(const vx::rt::Text<6>& label) { return vx::rt::adjustl(label.view()) == "H     "; }

}  // namespace

// Fills Conn with reference atoms that all come earlier in the list than the atom they serve, so
// that atoms can be placed in order. Arrays too small for the atoms make it return with Conn
// untouched and no error set.
void Connectivity(Engine_Molecule& m, std::optional<float> dmin, std::optional<float> dmax) {
  const int n = m.Coordinates.allocated() ? std::min(m.N_Atoms, m.Coordinates.size() / 3) : 0;
  if (n < 1 || m.Conn.size() / 3 < n || m.Labels.size() < n) return;
  const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
  std::vector<int> bond(static_cast<size_t>(n * n), 0);
  std::vector<float> dist(static_cast<size_t>(n * n), 0.0f);
  // Row-by-row offset for indices from 1: with n = 4, row 2 and column 3 give 4 + 2 = 6.
  auto at = [n](int r, int c) { return static_cast<size_t>((r - 1) * n + (c - 1)); };
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float d = GC::Point_Distance(point(m, i), point(m, j));
      if (d < lo || d > hi || (is_h(m.Labels(i)) && is_h(m.Labels(j)))) continue;
      // The stored index is at least 1, so any nonzero entry means bonded; both halves are filled
      // so that lookups work in either order.
      bond[at(i, j)] = bond[at(j, i)] = i;
      dist[at(i, j)] = dist[at(j, i)] = d;
    }
  auto bonded = [&](int a, int b) { return bond[at(a, b)] != 0; };
  std::vector<int> n1(static_cast<size_t>(n + 1), 0), n2(static_cast<size_t>(n + 1), 0),
      n3(static_cast<size_t>(n + 1), 0);
  // First reference: the nearest bonded earlier atom, the lowest number winning a tie, or atom 1
  // when none is bonded.
  for (int k = 2; k <= n; ++k) {
    int best = 0;
    for (int j = 1; j < k; ++j) {
      const float d = dist[at(k, j)];
      if (d > 0.0f && (best == 0 || d < dist[at(k, best)])) best = j;
    }
    n1[static_cast<size_t>(k)] = best == 0 ? 1 : best;
  }
  // Second reference: an atom before a that is bonded to a, else another earlier atom bonded to k,
  // else atom 1 or 2, whichever differs from a.
  for (int k = 3; k <= n; ++k) {
    const int a = n1[static_cast<size_t>(k)];
    int b = 0;
    for (int j = 1; j < a && b == 0; ++j)
      if (bonded(j, a)) b = j;
    for (int j = 1; j < k && b == 0; ++j)
      if (j != a && bonded(j, k)) b = j;
    if (b == 0) b = a != 1 ? 1 : 2;
    n2[static_cast<size_t>(k)] = b;
  }
  // Third reference, distinct from a and b. In a chain 1-2-3-4 atom 4 gets 3, 2, 1. If atoms 2, 3
  // and 4 are bonded only to atom 1, it gets 1, 2, 3, the last from the fallback that ignores
  // bonds; with three earlier atoms that fallback finds one.
  for (int k = 4; k <= n; ++k) {
    const int a = n1[static_cast<size_t>(k)], b = n2[static_cast<size_t>(k)];
    int c = 0;
    for (int j = 1; j < b && c == 0; ++j)
      if (j != a && bonded(j, b)) c = j;
    for (int j = 1; j < a && c == 0; ++j)
      if (j != b && bonded(j, a)) c = j;
    for (int j = 1; j < k && c == 0; ++j)
      if (j != a && j != b && bonded(j, k)) c = j;
    for (int j = 1; j < k && c == 0; ++j)
      if (j != a && j != b) c = j;
    n3[static_cast<size_t>(k)] = c;
  }
  bool zero = false;
  for (int k = 1; k <= n; ++k) {
    const size_t s = static_cast<size_t>(k);
    m.Conn(1, k) = k >= 2 ? n1[s] : 0;
    m.Conn(2, k) = k >= 3 ? n2[s] : 0;
    m.Conn(3, k) = k >= 4 ? n3[s] : 0;
    if ((k == 2 && n1[s] == 0) || (k == 3 && (n1[s] == 0 || n2[s] == 0)) ||
        (k >= 4 && (n1[s] == 0 || n2[s] == 0 || n3[s] == 0)))
      zero = true;
  }
  if (zero) fail("Error in Connectivity: Some Index are zeros");
}

void Cartesian_to_Zmatrix(Engine_Molecule& m, const ORVL_Cell_Metrics::Cell_Type& cell, std::optional<float> dmin,
                          std::optional<float> dmax) {
  const int n = m.Coordinates.allocated() ? std::min(m.N_Atoms, m.Coordinates.size() / 3) : 0;
  // Three atoms fix the frame; fewer, or coincident first atoms, give no Z-matrix.
  if (n < 3 || m.Conn.size() / 3 < n) {
    fail("Error in Cartesian_to_Zmatrix: at least three atoms are needed");
    return;
  }
  // A connectivity already set is kept, and dmin and dmax then have no effect.
  if (!m.Connectivity_Set) {
    Connectivity(m, dmin, dmax);
    if (Engine_Molecule_Error_Flag) {
      fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    m.Connectivity_Set = true;
  }
  const V3<float> r1 = point(m, 1), r2 = point(m, 2), r3 = point(m, 3);
  const V3<float> u1 = unit(minus(r2, r1));
  const V3<float> c13 = cross(u1, minus(r3, r1));
  // As u1 has unit length, the length of c13 is the distance of atom 3 from the line through atoms
  // 1 and 2, so collinear atoms are refused too.
  if (norm(minus(r2, r1)) <= 0.0f || norm(c13) <= 0.0f) {
    fail("Error in Cartesian_to_Zmatrix: the first three atoms fix no frame");
    return;
  }
  // Results gather in a copy while distances and angles are read from m, so a failure further down
  // leaves the Cartesian coordinates of m intact.
  Engine_Molecule w;
  Init_Engine_Molecule(w, n);
  w = m;
  for (int k = 1; k <= 3; ++k) {
    w.Coordinates(k, 1) = 0.0f;
    w.Conn(k, 1) = 0;
  }
  w.Coordinates(1, 2) = norm(minus(r2, r1));
  w.Coordinates(2, 2) = 0.0f;
  w.Coordinates(3, 2) = 0.0f;
  w.Conn(1, 2) = 1;
  w.Conn(2, 2) = 0;
  w.Conn(3, 2) = 0;
  // Atom 3 is measured from whichever of atoms 1 and 2 is its first reference, with the angle
  // taken at that atom. For atoms at (0,0,0), (1.5,0,0) and (1.5,1,0) the reference is atom 2, the
  // distance 1 and the angle 90.
  if (m.Conn(1, 3) == 1) {
    const V3<float> d21 = minus(r2, r1), d31 = minus(r3, r1);
    w.Conn(1, 3) = 1;
    w.Conn(2, 3) = 2;
    w.Coordinates(1, 3) = norm(d31);
    w.Coordinates(2, 3) = MG::acosd(dot(d21, d31) / norm(d31) / norm(d21));
  } else {
    const V3<float> d32 = minus(r3, r2), d12 = minus(r1, r2);
    w.Conn(1, 3) = 2;
    w.Conn(2, 3) = 1;
    w.Coordinates(1, 3) = norm(d32);
    w.Coordinates(2, 3) = MG::acosd(dot(d32, d12) / norm(d32) / norm(d12));
  }
  w.Coordinates(3, 3) = 0.0f;
  w.Conn(3, 3) = 0;
  const V3<float> u3 = unit(c13);
  // Completes a right-handed set: u1 points from atom 1 to atom 2, and atom 3 lies in the plane of
  // u1 and u2.
  const V3<float> u2 = cross(u3, u1);
  const M3<float> f{u1(1), u1(2), u1(3), u2(1), u2(2), u2(3), u3(1), u3(2), u3(3)};
  const M3<float> ef = detail::Times(m.Orientation_Matrix, f);
  w.Orientation_Matrix = ef;
  float phi = m.Orientation(1), theta = m.Orientation(2), chi = m.Orientation(3);
  GC::Get_PhiTheChi(ef, phi, theta, chi, "D");
  w.Orientation = V3<float>{phi, theta, chi};
  // Atom 1 becomes the origin of the new frame: the centre moves to where it stood, so that the rebuilt molecule
  // lands on the same fractional positions.
  const V3<float> shift = detail::Times(cell.Orth_Cr_cel, detail::Times(m.Orientation_Matrix, r1));
  for (int k = 1; k <= 3; ++k) w.Centre(k) = m.Centre(k) + shift(k);
  w.Crystal_Information = true;
  for (int k = 4; k <= n; ++k) {
    const int a = m.Conn(1, k), b = m.Conn(2, k), c = m.Conn(3, k);
    // A connectivity set beforehand has not passed through the search above, so its indices are
    // checked before they address the coordinates.
    if (a < 1 || b < 1 || c < 1 || a > n || b > n || c > n) {
      fail(std::string("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: ") + std::string(m.Labels(k).view()));
      return;
    }
    const V3<float> p = point(m, k), pa = point(m, a), pb = point(m, b), pc = point(m, c);
    const V3<float> d = minus(p, pa), e = minus(pb, pa);
    w.Coordinates(1, k) = norm(d);
    w.Coordinates(2, k) = MG::acosd(dot(d, e) / norm(d) / norm(e));
    // The engine's Z-matrix sign (the negative of the IUPAC dihedral), as Engine_Zmatrix_to_Cartesian reads it.
    float t = GC::Torsion_Angle(p, pa, pb, pc);
    // Folds the two equal ends of the range together: -179.9995 becomes 180, while -179.99 stays.
    if (std::fabs(t + 180.0f) <= 0.001f) t = 180.0f;
    w.Coordinates(3, k) = t;
  }
  // The type label changes together with the coordinates, since the same array now holds
  // distances, angles and torsions.
  w.Coordinates_Type = "Z";
  m = w;
}

}  // namespace Vardex_Rigid_Body
