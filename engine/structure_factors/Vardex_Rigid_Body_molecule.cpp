/*
 * Turns molecule groups given as Z-matrices into atom places in the cell, and prepares the
 * derivatives of those places by the Z-matrix values. Set_Molecule_Group_Atoms drives the work: it
 * fills a molecule record from the atom table, converts a copy to Cartesian and then to fractional
 * coordinates, and writes the result back to the table. The record itself stays in Z-matrix form,
 * because the derivative step reads distances and angles from it. The molecule group list and the
 * group counts of the phases must be filled before. Records and per-atom results live in the
 * shared detail::Values().
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data_structure_factors.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Rigid_Body_internal.hpp"

namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
namespace RD = Vardex_Run_Data::Structure_Factor_Writes;

namespace Vardex_Rigid_Body {

using Vardex_Constants::Listing_Unit;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::V3;

namespace {

V3<float> coords(const Engine_Molecule& m, int j) {
  return V3<float>{m.Coordinates(1, j), m.Coordinates(2, j), m.Coordinates(3, j)};
}

void set_coords(Engine_Molecule& m, int j, const V3<float>& v) {
  for (int k = 1; k <= 3; ++k) m.Coordinates(k, j) = v(k);
}

// A zero vector comes back unchanged instead of being divided by zero, so a vanishing cross
// product of the reference directions gives zero axes and not NaN in the conversion below.
V3<float> unit(const V3<float>& v) {
  const float n = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
  V3<float> u = v;
  if (n > 0.0f)
    for (int k = 1; k <= 3; ++k) u(k) = v(k) / n;
  return u;
}

V3<float> cross(const V3<float>& u, const V3<float>& w) {
  return V3<float>{u(2) * w(3) - u(3) * w(2), u(3) * w(1) - u(1) * w(3), u(1) * w(2) - u(2) * w(1)};
}

char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string trimmed_name(const Engine_Molecule& m) { return m.Name.trimmed(); }

using detail::Zmatrix_Derivative;
using Point = std::array<double, 3>;

// The places of the Z-matrix conversion below in double precision, from the values z (distance, bond angle and
// torsion angle in degrees) of every atom and its reference atoms, for the derivatives by the values. The
// placement is the geometry's own, smooth through every angle: x2 and x3 are d sin(angle) cos(torsion) and
// d sin(angle) sin(torsion), which is what the conversion gives for bond angles of 0 to 180 and torsion angles
// of -180 to 180 degrees.
std::vector<Point> zmatrix_places(const std::vector<Point>& z, const Engine_Molecule& m) {
  const int n = static_cast<int>(z.size());
  std::vector<Point> p(static_cast<size_t>(n), Point{0.0, 0.0, 0.0});
  const double r = Vardex_Constants::Rad_Per_Deg;
  // Both helpers count atoms and values from 1, as the molecule record does. The vector p keeps
  // its size, so references returned by at stay valid while later atoms are filled in.
  auto at = [&](int j) -> Point& { return p[static_cast<size_t>(j - 1)]; };
  auto val = [&](int j, int k) { return z[static_cast<size_t>(j - 1)][static_cast<size_t>(k - 1)]; };
  // Atom 1 is the origin and atom 2 lies on the x axis, so the angle and torsion of atom 2, and
  // the torsion of atom 3, have no effect on any place.
  if (n >= 2) at(2) = Point{val(2, 1), 0.0, 0.0};
  if (n >= 3) {
    const double d = val(3, 1), a = val(3, 2) * r;
    // Atom 3 is measured from atom 1 or from atom 2, and in the second case the angle opens back
    // towards atom 1. With atom 2 at 1.5, a distance of 1 and an angle of 120 degrees, x is 1.5 +
    // 0.5 = 2.0 and y is 0.866.
    if (m.Conn(1, 3) == 1) at(3) = Point{d * std::cos(a), d * std::sin(a), 0.0};
    else at(3) = Point{val(2, 1) - d * std::cos(a), d * std::sin(a), 0.0};
  }
  for (int k = 4; k <= n; ++k) {
    const int n1 = m.Conn(1, k), n2 = m.Conn(2, k), n3 = m.Conn(3, k);
    // Atoms are placed in rising order, so a reference to atom k or a later one would read a place
    // that has not been computed yet.
    if (n1 < 1 || n2 < 1 || n3 < 1 || n1 >= k || n2 >= k || n3 >= k) continue;
    const double d = val(k, 1), a = val(k, 2) * r, t = val(k, 3) * r;
    const Point& pa = at(n1);
    const Point& pb = at(n2);
    const Point& pc = at(n3);
    const Point ba{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]}, cb{pc[0] - pb[0], pc[1] - pb[1], pc[2] - pb[2]};
    auto unit_d = [](const Point& v) {
      const double s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      return s > 0.0 ? Point{v[0] / s, v[1] / s, v[2] / s} : v;
    };
    auto cross_d = [](const Point& u, const Point& w) {
      return Point{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    };
    // u1 points from the first reference to the second, u3 is the normal of the plane of the three
    // references, and u2 points to the side of the third. A torsion of 0 therefore puts the atom
    // on the same side as the third reference, and 180 on the opposite side.
    const Point u1 = unit_d(ba), u3 = unit_d(cross_d(ba, cb)), u2 = cross_d(u3, u1);
    const double x1 = d * std::cos(a), x2 = d * std::sin(a) * std::cos(t), x3 = d * std::sin(a) * std::sin(t);
    for (int c = 0; c < 3; ++c) at(k)[static_cast<size_t>(c)] = pa[static_cast<size_t>(c)] + x1 * u1[static_cast<size_t>(c)] + x2 * u2[static_cast<size_t>(c)] + x3 * u3[static_cast<size_t>(c)];
  }
  return p;
}

// The table is created at the first call and is not destroyed at exit, so it can still be reached
// while other static objects are being torn down.
std::vector<std::vector<Zmatrix_Derivative>>& zmatrix_table() {
  static std::vector<std::vector<Zmatrix_Derivative>>& t = *new std::vector<std::vector<Zmatrix_Derivative>>();
  return t;
}

// The derivatives of the places of the group's atoms (turned by the group's orientation e) by each of its
// Z-matrix values, in the units of the atom table (angles in radians), by central differences of the places in
// double precision.
void renew_zmatrix_derivatives(int first_row, const Engine_Molecule& m, const M3<float>& e) {
  // Clearing the list makes a repeated call replace the group's derivatives instead of adding to
  // them. The reference is held through the whole loop, so nothing in it may call
  // Zmatrix_Derivatives with a larger row: growing the table would leave the reference dangling.
  std::vector<Zmatrix_Derivative>& list = detail::Zmatrix_Derivatives(first_row);
  list.clear();
  const int n = m.N_Atoms;
  std::vector<Point> z(static_cast<size_t>(n));
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= 3; ++k) z[static_cast<size_t>(j - 1)][static_cast<size_t>(k - 1)] = m.Coordinates(k, j);
  const int cols[3] = {RD::atom::Rigid_R, RD::atom::Rigid_The, RD::atom::Rigid_Phi11};
  // The factor is narrowed to float first, so it equals the factor with which
  // Set_Molecule_Group_Atoms turned the table's radians into the record's degrees.
  const double per_radian = static_cast<double>(static_cast<float>(Vardex_Constants::Deg_Per_Rad_7));
  for (int j = 2; j <= n; ++j)
    for (int k = 1; k <= 3; ++k) {
      double& v = z[static_cast<size_t>(j - 1)][static_cast<size_t>(k - 1)];
      // The step grows with the value: a distance of 1.4 moves by 1.4e-5, a torsion of 120 degrees
      // by 1.2e-3. The lower bound of 1.0 keeps the step above zero for a value of 0, which would
      // otherwise cause a division by zero.
      const double v0 = v, step = 1.0e-5 * std::max(1.0, std::fabs(v0));
      v = v0 + step;
      const std::vector<Point> up = zmatrix_places(z, m);
      v = v0 - step;
      const std::vector<Point> down = zmatrix_places(z, m);
      // The value must be put back before the next one is varied, or the leftover step would enter
      // all later differences.
      v = v0;
      // The table holds the angles in radians, the molecule record in degrees.
      const double unit = k == 1 ? 1.0 : per_radian;
      Zmatrix_Derivative d;
      d.Row = first_row + j - 1;
      d.Col = cols[k - 1];
      d.Move.assign(static_cast<size_t>(n), V3<float>{});
      bool moves = false;
      for (int i = 1; i <= n; ++i) {
        // The difference over two steps is the movement per unit of the value. For angles this is
        // per degree, and the factor makes it per radian: 0.01 per degree becomes about 0.573 per
        // radian.
        double dc[3];
        for (int c = 0; c < 3; ++c)
          dc[c] = unit * (up[static_cast<size_t>(i - 1)][static_cast<size_t>(c)] - down[static_cast<size_t>(i - 1)][static_cast<size_t>(c)]) / (2.0 * step);
        // The places are in the molecule's own frame. Turning the movement by e brings it into the
        // frame in which Set_Molecule_Group_Atoms stores Cart.
        for (int a = 1; a <= 3; ++a) {
          const double t = static_cast<double>(e(a, 1)) * dc[0] + static_cast<double>(e(a, 2)) * dc[1] +
                           static_cast<double>(e(a, 3)) * dc[2];
          d.Move[static_cast<size_t>(i - 1)](a) = static_cast<float>(t);
          moves |= t != 0.0;
        }
      }
      // A value without effect gives identical places for both steps, so the exact comparison with
      // zero works and such a value, for example the bond angle of atom 2, gets no entry.
      if (moves) list.push_back(std::move(d));
    }
}

}  // namespace

// The table grows on demand, and a negative row shares entry 0. Growth can move the lists, so a
// reference from an earlier call must not be kept across a call with a larger row.
std::vector<Zmatrix_Derivative>& detail::Zmatrix_Derivatives(int first_row) {
  std::vector<std::vector<Zmatrix_Derivative>>& t = zmatrix_table();
  const size_t r = static_cast<size_t>(std::max(first_row, 0));
  if (t.size() <= r) t.resize(r + 1);
  return t[r];
}

// With n of zero or less the arrays stay unallocated and N_Atoms keeps its earlier value. This is
// why the conversions bound their loops by the size of the coordinate array as well as by N_Atoms.
void Allocate_Engine_Molecule(Engine_Molecule& m, int n) {
  m.Labels.deallocate();
  m.Species.deallocate();
  m.Coordinates.deallocate();
  m.Biso.deallocate();
  m.Occ.deallocate();
  m.Conn.deallocate();
  if (n <= 0) return;
  m.N_Atoms = n;
  m.Labels.allocate(n, Text<6>(""));
  m.Species.allocate(n, Text<4>(""));
  m.Coordinates.allocate(3, n, 0.0f);
  m.Biso.allocate(n, 0.0f);
  m.Occ.allocate(n, 0.0f);
  m.Conn.allocate(3, n, 0);
}

// Resetting the record first also drops its earlier name, orientation and tensors, which
// Allocate_Engine_Molecule alone would leave in place.
void Init_Engine_Molecule(Engine_Molecule& m, int n) {
  m = Engine_Molecule{};
  Allocate_Engine_Molecule(m, n);
}

// Expects distances and angles in degrees and does not check Coordinates_Type itself. While it
// runs, the atoms before k hold Cartesian coordinates and those from k on still hold Z-matrix
// values, so the atoms must be taken in rising order. The work is done on a copy that replaces the
// argument at the end.
void Engine_Zmatrix_to_Cartesian(Engine_Molecule& molecule) {
  Engine_Molecule w;
  Init_Engine_Molecule(w, molecule.N_Atoms);
  w = molecule;
  const int n = std::min(w.N_Atoms, w.Coordinates.allocated() ? w.Coordinates.size() / 3 : 0);
  if (n >= 1) {
    set_coords(w, 1, V3<float>{});
    for (int k = 1; k <= 3; ++k) w.Conn(k, 1) = 0;
  }
  float rho2 = 0.0f;
  if (n >= 2) {
    rho2 = w.Coordinates(1, 2);
    set_coords(w, 2, V3<float>{rho2, 0.0f, 0.0f});
    w.Conn(1, 2) = 1;
    w.Conn(2, 2) = 0;
    w.Conn(3, 2) = 0;
  }
  if (n >= 3) {
    const float r3 = w.Coordinates(1, 3), a3 = w.Coordinates(2, 3);
    // A first reference other than 1 counts as atom 2, and the connectivity is rewritten to match
    // the placement made. In the second branch cosd(180 - a3) is the negative cosine of a3, which
    // agrees with zmatrix_places.
    if (w.Conn(1, 3) == 1) {
      w.Conn(1, 3) = 1;
      w.Conn(2, 3) = 2;
      set_coords(w, 3, V3<float>{r3 * MG::cosd(a3), r3 * MG::sind(a3), 0.0f});
    } else {
      w.Conn(1, 3) = 2;
      w.Conn(2, 3) = 1;
      set_coords(w, 3, V3<float>{rho2 + r3 * MG::cosd(180.0f - a3), r3 * MG::sind(180.0f - a3), 0.0f});
    }
    w.Conn(3, 3) = 0;
  }
  for (int k = 4; k <= n; ++k) {
    const int n1 = w.Conn(1, k), n2 = w.Conn(2, k), n3 = w.Conn(3, k);
    // Only earlier atoms are Cartesian already: any other reference places nothing.
    if (n1 < 1 || n2 < 1 || n3 < 1 || n1 >= k || n2 >= k || n3 >= k) continue;
    // These three values have to be read before set_coords puts the Cartesian place into the same
    // slots.
    const float d = w.Coordinates(1, k), ang = w.Coordinates(2, k), tor = w.Coordinates(3, k);
    const V3<float> a = coords(w, n1), b = coords(w, n2), c = coords(w, n3);
    const float cs = MG::cosd(ang);
    const float s2 = std::fabs(1.0f - cs * cs);
    const float ct = MG::cosd(tor);
    const float x1 = d * cs;
    const float x2 = std::sqrt(s2) * ct * d;
    // The sine part comes from the cosine through a square root and so loses its sign, which the
    // next line restores from the torsion. Rounding can push the difference slightly below zero,
    // where the root would give NaN without fabs.
    float x3 = std::sqrt(std::fabs((1.0f - cs * cs) - s2 * ct * ct)) * d;
    if (tor < 0.0f) x3 = -x3;
    V3<float> ba{}, cb{};
    for (int m = 1; m <= 3; ++m) {
      ba(m) = b(m) - a(m);
      cb(m) = c(m) - b(m);
    }
    const V3<float> u1 = unit(ba);
    const V3<float> u3 = unit(cross(ba, cb));
    // With the references at (0,0,0), (1,0,0) and (1,1,0) the axes u1, u2 and u3 are x, y and z. A
    // distance of 1 and an angle of 90 degrees then give (0,1,0) for torsion 0 and (0,0,-1) for
    // torsion -90.
    const V3<float> u2 = cross(u3, u1);
    V3<float> p{};
    for (int m = 1; m <= 3; ++m) p(m) = a(m) + x1 * u1(m) + x2 * u2(m) + x3 * u3(m);
    set_coords(w, k, p);
  }
  w.Coordinates_Type = "C";
  molecule = w;
}

// The input must already be Cartesian in the molecule's frame. The orientation is applied first,
// then the cell matrix. The centre is already fractional, so it is added last and passes through
// neither matrix.
void Engine_Cartesian_to_Fractional(Engine_Molecule& molecule, const ORVL_Cell_Metrics::Cell_Type& cell) {
  Engine_Molecule w;
  Init_Engine_Molecule(w, molecule.N_Atoms);
  w = molecule;
  const int n = std::min(w.N_Atoms, w.Coordinates.allocated() ? w.Coordinates.size() / 3 : 0);
  for (int i = 1; i <= n; ++i) {
    const V3<float> q = detail::Times(w.Orientation_Matrix, coords(w, i));
    const V3<float> f = detail::Times(cell.Orth_Cr_cel, q);
    for (int k = 1; k <= 3; ++k) w.Coordinates(k, i) = w.Centre(k) + f(k);
  }
  w.Crystal_Information = true;
  w.Coordinates_Type = "F";
  molecule = w;
}

// Besides printing, each call stores its coordinate sum or centre in the shared Values(), so a
// later listing replaces the result of an earlier one. Without a unit the text goes to unit 6.
void Write_Engine_Molecule(const Engine_Molecule& m, std::optional<int> unit) {
  const int u = unit.value_or(6);
  const std::string name = trimmed_name(m);
  const char type = up(m.Coordinates_Type(1));
  auto line = [&](const std::string& s) { vx::rt::write(u, "(a)", s); };
  line("");
  line("");
  line(std::string(" =>  MOLECULE of name :  ") + name);
  const char* what = type == 'C'   ? "CARTESIAN COORDINATES"
                     : type == 'F' ? "FRACTIONAL COORDINATES"
                     : type == 'S' ? "SPHERICAL COORDINATES"
                     : type == 'Z' ? "Z-MATRIX"
                                   : "UNKNOWN ";
  line(std::string("            Type of Molecular description: ") + what);
  vx::rt::write(u, "(a,i3)", "                          Number of atoms: ", m.N_Atoms);
  vx::rt::write(u, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.Centre(1), m.Centre(2), m.Centre(3));
  const float r = static_cast<float>(Vardex_Constants::Rad_Per_Deg);
  vx::rt::write(u, "(a,3f11.5,a,3f9.5,a)", "   Orientation POLAR angles (PHI,THE,CHI): ", m.Orientation(1),
                m.Orientation(2), m.Orientation(3), " (radians:", m.Orientation(1) * r, m.Orientation(2) * r,
                m.Orientation(3) * r, ")");
  if (m.Displacement_Model(1) == 'T')
    vx::rt::write(u, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_Tensor(1), m.T_Tensor(2),
                  m.T_Tensor(3), m.T_Tensor(4), m.T_Tensor(5), m.T_Tensor(6));
  if (m.Displacement_Model(2) == 'L')
    vx::rt::write(u, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_Tensor(1), m.L_Tensor(2),
                  m.L_Tensor(3), m.L_Tensor(4), m.L_Tensor(5), m.L_Tensor(6));
  if (m.Displacement_Model(3) == 'S') {
    const char* heads[3] = {"       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
                            "                            (S31,S32,S33): "};
    for (int i = 1; i <= 3; ++i)
      vx::rt::write(u, "(a,3f11.5)", heads[i - 1], m.S_Tensor(i, 1), m.S_Tensor(i, 2), m.S_Tensor(i, 3));
  }
  const char* heading =
      type == 'C'   ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
      : type == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
      : type == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
      : type == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                    : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  vx::rt::write(u, "(t29,a)", heading);
  V3<float> sum{};
  const int n = m.Labels.allocated() ? std::min(m.N_Atoms, m.Labels.size()) : 0;
  for (int i = 1; i <= n; ++i) {
    vx::rt::write(u, "(t29,a,2x,a,3f12.5,3i4,2f12.5)", m.Labels(i).view(), m.Species(i).view(), m.Coordinates(1, i),
                  m.Coordinates(2, i), m.Coordinates(3, i), m.Conn(1, i), m.Conn(2, i), m.Conn(3, i), m.Biso(i),
                  m.Occ(i));
    // The comparison includes the two trailing blanks of the four-character species field. Such
    // atoms are printed but add nothing to the sum.
    if (m.Species(i).view() != std::string_view("ZE  "))
      for (int k = 1; k <= 3; ++k) sum(k) += m.Coordinates(k, i);
  }
  if ((type == 'C' || type == 'F') && m.N_Atoms > 0)
    for (int k = 1; k <= 3; ++k) sum(k) /= static_cast<float>(m.N_Atoms);
  detail::Values().Molecule_Centre = sum;
  if (type == 'C' || type == 'F') {
    line("");
    line("");
    vx::rt::write(u, "(a,3f10.5)", std::string("  => Geometrical centre of molecule ( ") + name + " ):", sum(1), sum(2), sum(3));
  }
  line("");
  line(std::string("  => Euler Matrix of molecule ( ") + name + " ):");
  for (int i = 1; i <= 3; ++i)
    vx::rt::write(u, "(t29,3f10.5)", m.Orientation_Matrix(i, 1), m.Orientation_Matrix(i, 2), m.Orientation_Matrix(i, 3));
}

// Needs the entries of Molecule_Groups and the counts in Phase, which the group set-up fills. A
// phase number out of range returns without a message.
void Set_Molecule_Group_Atoms(int phase) {
  auto& v = detail::Values();
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  int m0 = 0;
  // Molecule_Groups is one list running over the phases: with two groups in phase 1, the first
  // group of phase 2 is entry 3.
  for (int p = 1; p < phase; ++p) m0 += Phase(p).N_Molecule_Groups;
  // The cell as the set-up places the other groups: the working frames of the phase.
  ORVL_Cell_Metrics::Cell_Type cell = RD::Phase(phase).Cell;
  cell.Orth_Cr_cel = RD::Phase_Setup_Values(phase).Orth_Cr;
  const float deg = static_cast<float>(Vardex_Constants::Deg_Per_Rad_7);
  for (int m = m0 + 1; m <= m0 + Phase(phase).N_Molecule_Groups && m <= Max_Groups; ++m) {
    const int h = Molecule_Groups(m).First_Atom;
    const int n = Molecule_Groups(m).Atom_Count;
    // A group whose rows do not lie inside the atom table is passed over, since the loops below
    // would index beyond it.
    if (h < 1 || n < 1 || h + n - 1 > Vardex_Dimensions::NATS) continue;
    Engine_Molecule& rec = v.Molecules(m);
    // The arrays are reused while the atom count is unchanged. The atom loop overwrites each of
    // their entries, so no earlier value survives.
    if (!rec.Labels.allocated() || rec.N_Atoms != n) Allocate_Engine_Molecule(rec, n);
    Split_Atom_Label(RD::Atoms(h).Atom.view(), 6, v.Atom(h).Symbol, v.Atom(h).Label_Number);
    const RD::Control_Atom_Record& first = RD::Atoms(h);
    rec.Name = std::string("RGB_") + std::string(v.Atom(h).Symbol.view());
    rec.Coordinates_Type = "Z";
    rec.Displacement_Model = "ISO";
    rec.Crystal_Information = true;
    rec.Connectivity_Set = true;
    for (int k = 0; k < 3; ++k) rec.Centre(k + 1) = first.Val(RD::atom::Rigid_X0 + k);
    const float phi = first.Val(RD::atom::Rigid_Phi), theta = first.Val(RD::atom::Rigid_Theta),
                chi = first.Val(RD::atom::Rigid_Chi);
    // The atom table holds radians. The record takes degrees for the listing, while the matrix is
    // built directly from the radians.
    rec.Orientation = V3<float>{phi * deg, theta * deg, chi * deg};
    // Acting on a column vector, this product turns by chi about z first, then by theta about y,
    // then by phi about z.
    rec.Orientation_Matrix = detail::Times(detail::Times(detail::Rot_Z(phi), detail::Rot_Y(theta)), detail::Rot_Z(chi));
    for (int j = 1; j <= n; ++j) {
      const RD::Control_Atom_Record& a = RD::Atoms(h + j - 1);
      rec.Labels(j) = a.Atom.view();
      rec.Species(j) = a.Typ.view();
      rec.Coordinates(1, j) = a.Val(RD::atom::Rigid_R);
      rec.Coordinates(2, j) = a.Val(RD::atom::Rigid_The) * deg;
      rec.Coordinates(3, j) = a.Val(RD::atom::Rigid_Phi11) * deg;
      rec.Biso(j) = a.Val(RD::atom::Biso);
      rec.Occ(j) = a.Val(RD::atom::Occ);
      // The member atoms' columns 6-8 name their reference atoms; the first atom's hold the group option and
      // angles.
      const float refs[3] = {a.Val(RD::atom::Rigid_P6), a.Val(RD::atom::Rigid_Theta), a.Val(RD::atom::Rigid_Phi)};
      for (int k = 1; k <= 3; ++k) {
        const float r = refs[k - 1];
        // The references are stored as floats, so 2.9999 is rounded to 3. A value that is not
        // finite or beyond 1.0e6 becomes 0 before the integer conversion, which might not be able
        // to hold it.
        rec.Conn(k, j) = (j == 1 || !std::isfinite(r) || std::fabs(r) > 1.0e6f) ? 0 : static_cast<int>(std::lround(r));
      }
      // Atom 2 uses its first reference, atom 3 its first two, the others all three: each names an earlier atom
      // (0 leaves a further atom where its three values put it).
      const int used = std::min(j - 1, 3);
      for (int k = 1; k <= used; ++k) {
        const int r = rec.Conn(k, j);
        if (r < 0 || r >= j) {
          FE::Write_Line(std::string(" => Z-matrix atom ") + a.Atom.trimmed() + " of molecule group " + rec.Name.trimmed() +
                         ": reference atom" + vx::rt::sformat("(i4)", r) + " is not an earlier atom of the group");
          FE::Fatal_Stop(" Z-matrix reference atoms must be earlier atoms of their group", 1);
          vx::rt::stop(1);
        }
      }
    }
    // The conversions overwrite coordinates and connectivity, so they run on w. The record keeps
    // its Z-matrix values, which renew_zmatrix_derivatives needs below.
    Engine_Molecule w;
    Init_Engine_Molecule(w, n);
    w = rec;
    // In the first set-up cycle the molecule is listed three times: as Z-matrix, in Cartesian and
    // in fractional coordinates.
    const bool listing = Setup_Cycle == 1;
    if (listing) Write_Engine_Molecule(w, Listing_Unit);
    Engine_Zmatrix_to_Cartesian(w);
    if (listing) Write_Engine_Molecule(w, Listing_Unit);
    const M3<float>& e = rec.Orientation_Matrix;
    for (int j = 1; j <= n; ++j) {
      // Cart receives the place turned by the group's orientation, but the spherical coordinates
      // are taken from the unturned place and so describe the atom in the molecule's own frame.
      const V3<float> c = coords(w, j);
      Rigid_Atom_Record& ra = v.Atom(h + j - 1);
      for (int k = 1; k <= 3; ++k) ra.Cart(k) = c(1) * e(k, 1) + c(2) * e(k, 2) + c(3) * e(k, 3);
      ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(c, ra.Sph_R, ra.Sph_Theta, ra.Sph_Phi);
    }
    renew_zmatrix_derivatives(h, rec, e);
    // This must follow the loop that fills Cart, because it replaces the Cartesian coordinates in
    // w by fractional ones.
    Engine_Cartesian_to_Fractional(w, cell);
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= 3; ++k) RD::Atoms(h + j - 1).Val(RD::atom::X + k - 1) = w.Coordinates(k, j);
    if (listing) Write_Engine_Molecule(w, Listing_Unit);
  }
}

}  // namespace Vardex_Rigid_Body
