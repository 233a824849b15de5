/*
 * Prepares what the coordinate conversions stand on: the rotation matrix of three angles, a
 * standard Cartesian frame fixed by three chosen atoms, and for each atom the lower-numbered atoms
 * it is measured from. Reorienting first renumbers the chosen atoms to 1, 2 and 3, then shifts and
 * turns the whole molecule; it relies on the renumbering clearing the shared error flag on entry.
 * Atoms change place as complete records, and whatever is indexed by atom number has to follow the
 * move.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "molecules/ORVL_Molecular_Crystals_internal.hpp"

namespace ORVL_Molecular_Crystals {

using vx::rt::M3;
using vx::rt::V3;
namespace D = detail;

// Below this length (angstroms) two reference atoms coincide, or three lie on one line.
constexpr float Frame_Tolerance = 1.0e-5f;

// The matrix is Rz(p) Ry(t) Rz(c) for column vectors, with the angles in degrees.
void Euler_Rotation_Matrix(std::string_view type, float phi, float theta, float chi, M3<float>& matrix) {
  float p = phi, c = chi;
  // A type starting with E shifts the outer two angles by +90 and -90; any other type, even an
  // empty one, uses them as given. With all three angles 0 the shifts cancel and the matrix is the
  // identity.
  if (type.size() >= 1 && type[0] == 'E') {
    p = phi + 90.0f;
    c = chi - 90.0f;
  }
  const float t = theta;
  using orvl_math_general::cosd_sp;
  using orvl_math_general::sind_sp;
  const float cp = cosd_sp(p), sp = sind_sp(p), ct = cosd_sp(t), st = sind_sp(t), cc = cosd_sp(c), sc = sind_sp(c);
  matrix(1, 1) = cp * ct * cc - sp * sc;
  matrix(2, 1) = sp * ct * cc + cp * sc;
  matrix(3, 1) = -cc * st;
  matrix(1, 2) = -cp * ct * sc - sp * cc;
  matrix(2, 2) = cp * cc - sp * ct * sc;
  matrix(3, 2) = sc * st;
  matrix(1, 3) = cp * st;
  matrix(2, 3) = sp * st;
  matrix(3, 3) = ct;
}

namespace {

// Atom n of m moves to position p (n > p); atoms p..n-1 shift up by one. With a valid connectivity every
// entry keeps naming the same atom.
void move_atom(Molecule_Record& m, Molecule_Record& hold, int n, int p) {
  D::Copy_Atom(m, n, hold, 1);
  // Runs downwards so that each atom is copied before its place is overwritten: for n = 4 and p =
  // 2, atom 3 goes to 4 and 2 to 3, then the held atom goes to 2.
  for (int k = n; k > p; --k) D::Copy_Atom(m, k - 1, m, k);
  D::Copy_Atom(hold, 1, m, p);
  if (!m.Connectivity_Complete) return;
  for (int i = 1; i <= m.N_Atoms; ++i) {
    for (int k = 1; k <= 3; ++k) {
      // In the same example a reference to 4 becomes 2, 2 becomes 3 and 3 becomes 4, while 1 and
      // the empty value 0 stay.
      int& e = m.Connected_Atoms(k, i);
      if (e == n)
        e = p;
      else if (e >= p && e <= n - 1)
        ++e;
    }
  }
}

}  // namespace

void Fix_Reference(Molecule_Record& molecule, Molecule_Record* result_arg, std::optional<int> origin,
                   std::optional<int> x_axis, std::optional<int> xy_plane) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  int o = origin.value_or(1), x = x_axis.value_or(2), p = xy_plane.value_or(3);
  reset_err_molecule();
  if (o == x) {
    D::Set_Error("The atom defining origin and X axis is the same");
    return;
  }
  if (p == o || p == x) {
    D::Set_Error("The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  const int n = molecule.N_Atoms;
  // A number that names no atom is refused unless it already stands where it belongs (no move reads it).
  for (auto [k, place] : {std::pair{o, 1}, std::pair{x, 2}, std::pair{p, 3}}) {
    if (k < 1 || (k > n && k != place)) {
      D::Set_Error("Error in Fix_Reference: the atom number " + std::to_string(k) + " is outside the molecule");
      return;
    }
  }
  if (n > 0 && !D::Arrays_Hold_Atoms(molecule)) {
    D::Set_Error("Error in Fix_Reference: the per-atom arrays do not hold all the atoms");
    return;
  }
  Molecule_Record work = molecule, hold;
  Init_Molecule(hold, 1);
  if (o != 1) {
    move_atom(work, hold, o, 1);
    // Atoms that stood before o have moved up by one, so x and p follow them. With o = 3, x = 1
    // and p = 2 this single move gives x = 2 and p = 3, and nothing else moves.
    if (x < o) ++x;
    if (p < o) ++p;
  }
  // The origin holds place 1, so x is at least 2 here and a move goes to a lower place, as
  // move_atom requires; the same holds for p and place 3 below.
  if (x != 2) {
    move_atom(work, hold, x, 2);
    if (p < x) ++p;
  }
  if (p != 3) move_atom(work, hold, p, 3);
  if (result) {
    if (work.N_Atoms <= 0) {
      Init_Molecule(*result, work.N_Atoms);
      D::Set_Error("Error in Fix_Reference: The optional variable was not dimensioned!");
      return;
    }
    *result = std::move(work);
  } else {
    molecule = std::move(work);
  }
}

void Fix_Orient_Cartesian(Molecule_Record& molecule, Molecule_Record* result_arg, std::optional<int> origin,
                          std::optional<int> x_axis, std::optional<int> xy_plane, M3<float>* axes) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  Molecule_Record work;
  if (molecule.N_Atoms > 0) Init_Molecule(work, molecule.N_Atoms);
  // Renumbers into work, so the caller's molecule is untouched if a later check fails.
  Fix_Reference(molecule, &work, origin.value_or(1), x_axis.value_or(2), xy_plane.value_or(3));
  if (Molecule_Error) return;
  const int n = work.N_Atoms;
  if (n < 3) {
    D::Set_Error("Error in Fix_Orient_Cartesian: You need at least three atoms");
    return;
  }
  const V3<float> p1 = D::Position(work, 1);
  for (int i = 2; i <= n; ++i) D::Set_Position(work, i, D::Position(work, i) - p1);
  D::Set_Position(work, 1, V3<float>{});
  const V3<float> p2 = D::Position(work, 2), p3 = D::Position(work, 3);
  const float l2 = D::Length(p2);
  if (!(l2 > Frame_Tolerance)) {
    D::Set_Error("Error in Fix_Orient_Cartesian: the X-axis atom is at the origin atom: " + D::Label(work, 2));
    return;
  }
  const V3<float> e1 = p2 / l2;
  const V3<float> v = ORVL_Vector_Geometry::Cross_Product_R(e1, p3);
  const float lv = D::Length(v);
  if (!(lv > Frame_Tolerance)) {
    D::Set_Error("Error in Fix_Orient_Cartesian: the XY-plane atom is on the X axis: " + D::Label(work, 3));
    return;
  }
  const V3<float> e3 = v / lv;
  const V3<float> e2 = ORVL_Vector_Geometry::Cross_Product_R(e3, e1);
  // The columns are the new axes in the old coordinates: an old position is p1 plus this matrix
  // times the new one.
  if (axes) {
    for (int k = 1; k <= 3; ++k) {
      (*axes)(k, 1) = e1(k);
      (*axes)(k, 2) = e2(k);
      (*axes)(k, 3) = e3(k);
    }
  }
  // Projects on the new axes. With p2 = (0, 2, 0) and p3 = (0, 1, 1), e2 is (0, 0, 1), and the two
  // atoms become (2, 0, 0) and (1, 1, 0).
  for (int i = 2; i <= n; ++i) {
    const V3<float> q = D::Position(work, i);
    D::Set_Position(work, i, {vx::rt::dot_product(e1, q), vx::rt::dot_product(e2, q), vx::rt::dot_product(e3, q)});
  }
  D::Deliver(work, molecule, result);
}

namespace {

bool is_hydrogen(const vx::rt::Text<4>& species) { return vx::rt::trim(vx::rt::adjustl(species.view())) == "H"; }

// Bonds and their lengths of the molecule's current numbering (n x n, 0-based).
struct Bond_Table {
  int n = 0;
  std::vector<char> bonded;
  std::vector<float> dist;
  bool operator()(int a, int b) const { return bonded[static_cast<size_t>((a - 1) * n + (b - 1))] != 0; }
  float d(int a, int b) const { return dist[static_cast<size_t>((a - 1) * n + (b - 1))]; }
};

Bond_Table bonds_of(const Molecule_Record& m, float dmin, float dmax) {
  Bond_Table t;
  t.n = m.N_Atoms;
  const size_t nn = static_cast<size_t>(t.n) * static_cast<size_t>(t.n);
  t.bonded.assign(nn, 0);
  t.dist.assign(nn, 0.0f);
  for (int a = 1; a < t.n; ++a) {
    for (int b = a + 1; b <= t.n; ++b) {
      const float d = ORVL_Geometry_Calculations::Point_Distance(D::Position(m, a), D::Position(m, b));
      // Two hydrogens are not counted as bonded at any distance: those on one parent atom easily
      // lie within the default limits.
      if (d >= dmin && d <= dmax && !(is_hydrogen(m.Atom_Types(a)) && is_hydrogen(m.Atom_Types(b)))) {
        const size_t ab = static_cast<size_t>((a - 1) * t.n + (b - 1)), ba = static_cast<size_t>((b - 1) * t.n + (a - 1));
        t.bonded[ab] = t.bonded[ba] = 1;
        t.dist[ab] = t.dist[ba] = d;
      }
    }
  }
  return t;
}

// The nearest atom of 1..last bonded to x, other than the excluded ones; ties to the lowest number; 0 for none.
int nearest(const Bond_Table& t, int x, int last, int skip1 = 0, int skip2 = 0) {
  int best = 0;
  float bd = std::numeric_limits<float>::max();
  for (int c = 1; c <= last; ++c) {
    if (c == x || c == skip1 || c == skip2 || !t(x, c)) continue;
    if (best == 0 || t.d(x, c) < bd) {
      best = c;
      bd = t.d(x, c);
    }
  }
  return best;
}

bool bonded_below(const Bond_Table& t, int x, int other) {
  for (int c = 1; c < x; ++c)
    if (c != other && t(x, c)) return true;
  return false;
}

int lowest_other(int last, int skip1, int skip2 = 0) {
  for (int c = 1; c <= last; ++c)
    if (c != skip1 && c != skip2) return c;
  return 0;
}

}  // namespace

// Gives atom i up to three references, all numbered below i, so that Zmatrix_to_Cartesian can
// build the atoms in order. It may replace the molecule by a renumbered copy, and it leaves
// setting Connectivity_Complete to the caller.
void Connectivity(Molecule_Record& molecule, std::optional<float> dmin_arg, std::optional<float> dmax_arg) {
  const float dmin = dmin_arg.value_or(0.6f), dmax = dmax_arg.value_or(3.0f);
  if (!(molecule.Coordinates_Type.view() == std::string_view("C"))) {
    D::Set_Error("Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  const int n = molecule.N_Atoms;
  if (n <= 0) return;
  if (!D::Arrays_Hold_Atoms(molecule)) {
    D::Set_Error("Error in Connectivity: the per-atom arrays do not hold all the atoms");
    return;
  }
  Bond_Table t = bonds_of(molecule, dmin, dmax);
  bool repair = false;
  // An atom with no bond to a lower-numbered one breaks the chain and triggers a renumbering.
  for (int i = 2; i <= n && !repair; ++i) repair = nearest(t, i, i - 1) == 0;
  if (repair) {
    std::vector<int> order{1};
    std::vector<char> listed(static_cast<size_t>(n) + 1, 0);
    listed[1] = 1;
    // Atom 1 keeps its place; the others join as they are found bonded to atom 1, then to atom 2,
    // and so on. With bonds 1-3 and 3-2 the order becomes 1, 3, 2.
    for (int k = 1; k <= n; ++k) {
      for (int j = 1; j <= n; ++j) {
        if (j != k && t(k, j) && !listed[static_cast<size_t>(j)]) {
          order.push_back(j);
          listed[static_cast<size_t>(j)] = 1;
        }
      }
    }
    // Atoms bonded to nothing never join the list: they follow in their present order.
    for (int j = 2; j <= n; ++j)
      if (!listed[static_cast<size_t>(j)]) order.push_back(j);
    Molecule_Record temp = molecule;
    for (int p = 2; p <= n; ++p) D::Copy_Atom(molecule, order[static_cast<size_t>(p - 1)], temp, p);
    molecule = std::move(temp);
    // The table is indexed by atom number, so it must be rebuilt for the new order.
    t = bonds_of(molecule, dmin, dmax);
  }
  std::vector<V3<int>> refs(static_cast<size_t>(n) + 1, V3<int>{});
  for (int i = 2; i <= n; ++i) {
    int n1 = nearest(t, i, i - 1);
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      if (bonded_below(t, n1, 0))
        n2 = nearest(t, n1, i - 1);
      else if (nearest(t, i, i - 1, n1) != 0)
        n2 = nearest(t, i, i - 1, n1);
      else
        n2 = lowest_other(i - 1, n1);
    }
    // The search goes next to n2, then next to n1, then next to i, and last to the lowest free
    // atom, bonded or not. In a chain 1-2-3-4 bonded just in sequence, atom 4 gets 3, 2, 1.
    if (i >= 4) {
      if (bonded_below(t, n2, n1))
        n3 = nearest(t, n2, i - 1, n1);
      else if (bonded_below(t, n1, n2))
        n3 = nearest(t, n1, i - 1, n2);
      else if (nearest(t, i, i - 1, n1, n2) != 0)
        n3 = nearest(t, i, i - 1, n1, n2);
      else
        n3 = lowest_other(i - 1, n1, n2);
    }
    refs[static_cast<size_t>(i)] = V3<int>{n1, n2, n3};
  }
  for (int i = 1; i <= n; ++i) {
    const V3<int>& r = refs[static_cast<size_t>(i)];
    for (int k = 1; k <= 3; ++k) molecule.Connected_Atoms(k, i) = r(k);
    // Atom 1 needs no reference, atom 2 one and atom 3 two; zeros beyond that are normal and raise
    // no error.
    const int needed = std::min(i - 1, 3);
    for (int k = 1; k <= needed; ++k)
      if (r(k) == 0) D::Set_Error("Error in Connectivity: Some Index are zeros");
  }
}

}  // namespace ORVL_Molecular_Crystals
