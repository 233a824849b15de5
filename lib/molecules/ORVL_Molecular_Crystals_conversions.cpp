/*
 * Converts a molecule's atom coordinates between the Cartesian (C), fractional (F), spherical (S)
 * and Z-matrix (Z) forms, in place or into a separate result record. A conversion empties a
 * distinct result, checks the type letter and the atoms, fills a working copy and delivers it at
 * the end, so a failure leaves the result empty and a message in the module's shared error state.
 * Pairs without a formula of their own go through Cartesian, running two conversions on one copy.
 */
#include <cmath>
#include <string>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "molecules/ORVL_Molecular_Crystals_internal.hpp"

namespace ORVL_Molecular_Crystals {

using vx::rt::M3;
using vx::rt::V3;
namespace D = detail;
using ORVL_Cell_Metrics::Cell_Type;
using orvl_math_general::acosd_sp;
using orvl_math_general::cosd_sp;
using orvl_math_general::sind_sp;

namespace {

// Below this length (angstroms) two reference atoms coincide, or three lie on one line.
constexpr float Frame_Tolerance = 1.0e-5f;

bool is_type(const Molecule_Record& m, char letter) { return m.Coordinates_Type(1) == letter; }

// The checks every conversion opens with, in their order: the coordinate type, at least one atom, and
// arrays that hold the atoms (a fault of the caller, refused rather than read past).
bool accepted(const Molecule_Record& m, char letter, const std::string& routine, const char* wrong_type,
              const char* no_atoms) {
  if (!is_type(m, letter)) {
    D::Set_Error("Error in " + routine + ": " + wrong_type);
    return false;
  }
  if (m.N_Atoms <= 0) {
    D::Set_Error("Error in " + routine + ": " + no_atoms);
    return false;
  }
  if (!D::Arrays_Hold_Atoms(m)) {
    D::Set_Error("Error in " + routine + ": the per-atom arrays do not hold all the atoms");
    return false;
  }
  return true;
}

// The stored rotation when it belongs to the angles, else the one the angles give, then stored.
M3<float> rotation_of(Molecule_Record& m) {
  // Once the flag is set the angles are not looked at again, so code that changes Orientation or
  // Angle_Type has to clear it or store a matching matrix.
  if (!m.Euler_Known) {
    Euler_Rotation_Matrix(m.Angle_Type.view(), m.Orientation(1), m.Orientation(2), m.Orientation(3),
                          m.Orientation_Matrix);
    m.Euler_Known = true;
  }
  return m.Orientation_Matrix;
}

// An angle in degrees into (-180, 180].
float half_turn(float phi) {
  // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough: 270
  // becomes -90, 540 becomes 180, and -180 becomes 180.
  float r = std::fmod(phi, 360.0f);
  if (r > 180.0f) r -= 360.0f;
  if (r <= -180.0f) r += 360.0f;
  return r;
}

// Atom i placed from its Z-matrix values on the atoms j, k, l; false for coincident or collinear ones.
bool place_atom(Molecule_Record& w, int i, int j, int k, int l) {
  // The values are the distance to j, the angle at j between i and k, and the torsion about the
  // j-k line. Atoms j, k and l must already hold Cartesian positions.
  const float d = w.Coordinates(1, i), theta = w.Coordinates(2, i), phi = half_turn(w.Coordinates(3, i));
  const V3<float> xj = D::Position(w, j), xk = D::Position(w, k), xl = D::Position(w, l);
  const float ct = cosd_sp(theta);
  const float st = std::sqrt(std::fabs(1.0f - ct * ct));
  const float cp = cosd_sp(phi);
  const float a = d * ct, b = d * cp * st;
  // The cosine loses the sign of the torsion and the root below gives just a size, so the sign is
  // put back here; that is why phi was first brought into (-180, 180]. With d = 1, theta = 90 and
  // phi = 270, phi becomes -90, a and b are 0 and c is -1.
  const float s = phi < 0.0f ? -1.0f : 1.0f;
  const float c = s * d * std::sqrt(std::fabs(1.0f - ct * ct - cp * cp * st * st));
  const V3<float> jk = xk - xj;
  const float ljk = D::Length(jk);
  if (!(ljk > Frame_Tolerance)) return false;
  const V3<float> u = jk / ljk;
  // Normal of the plane through j, k and l; its length drops to zero when the three lie on one
  // line or l coincides with k.
  const V3<float> wv = ORVL_Vector_Geometry::Cross_Product_R(jk, xl - xk);
  const float lw = D::Length(wv);
  if (!(lw > Frame_Tolerance)) return false;
  const V3<float> nv = wv / lw;
  // Lies in that plane, at right angles to j-k and on the side of l, so a torsion of 0 places atom
  // i on the same side as l.
  const V3<float> m = ORVL_Vector_Geometry::Cross_Product_R(nv, u);
  D::Set_Position(w, i, xj + a * u + b * m + c * nv);
  return true;
}

// The conversions that change coordinates only. f turns the atom's three values into the new ones.
template <typename F>
void convert_points(Molecule_Record& molecule, Molecule_Record* result_arg, char from, char to,
                    const std::string& routine, const char* wrong_type, const char* no_atoms, F f) {
  // A molecule given as its own result counts as in place; otherwise Empty would wipe the input
  // before it is read.
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  if (!accepted(molecule, from, routine, wrong_type, no_atoms)) return;
  Molecule_Record work = molecule;
  for (int i = 1; i <= work.N_Atoms; ++i) D::Set_Position(work, i, f(D::Position(molecule, i)));
  work.Coordinates_Type(1) = to;
  D::Deliver(work, molecule, result);
}

}  // namespace

// Rebuilds the molecule in a fixed frame: atom 1 at the origin, atom 2 on the x axis, atom 3 in
// the xy plane, later atoms from three references. These are read from the working copy, so they
// have to be lower-numbered atoms, already converted.
void Zmatrix_to_Cartesian(Molecule_Record& molecule, Molecule_Record* result_arg) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  if (!accepted(molecule, 'Z', "Zmatrix_to_Cartesian", "the input molecule is not a Z-matrix",
                "Not atoms are defined"))
    return;
  const int n = molecule.N_Atoms;
  if (n < 3) {
    D::Set_Error("Error in Zmatrix_to_Cartesian: You need at least three atoms");
    return;
  }
  for (int i = 4; i <= n; ++i) {
    for (int k = 1; k <= 3; ++k) {
      const int c = molecule.Connected_Atoms(k, i);
      if (c < 0 || c > n) {
        D::Set_Error("Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: " + D::Label(molecule, i));
        return;
      }
    }
  }
  Molecule_Record work = molecule;
  D::Set_Position(work, 1, V3<float>{});
  for (int k = 1; k <= 3; ++k) work.Connected_Atoms(k, 1) = 0;
  const float x2 = work.Coordinates(1, 2);
  D::Set_Position(work, 2, {x2, 0.0f, 0.0f});
  work.Connected_Atoms(1, 2) = 1;
  work.Connected_Atoms(2, 2) = 0;
  work.Connected_Atoms(3, 2) = 0;
  const float d3 = work.Coordinates(1, 3), t3 = work.Coordinates(2, 3);
  // On atom 1 the angle is measured from the +x axis and used as it stands. On atom 2 it opens
  // from the direction back to atom 1, which is -x, hence 180 - t3: with x2 = 1.5, d3 = 1 and t3 =
  // 120 the turn is 60 and atom 3 lands at about (2.0, 0.87, 0).
  if (work.Connected_Atoms(1, 3) == 1) {
    D::Set_Position(work, 3, {d3 * cosd_sp(t3), d3 * sind_sp(t3), 0.0f});
    work.Connected_Atoms(1, 3) = 1;
    work.Connected_Atoms(2, 3) = 2;
  } else {
    const float a = 180.0f - t3;
    D::Set_Position(work, 3, {x2 + d3 * cosd_sp(a), d3 * sind_sp(a), 0.0f});
    work.Connected_Atoms(1, 3) = 2;
    work.Connected_Atoms(2, 3) = 1;
  }
  work.Connected_Atoms(3, 3) = 0;
  for (int i = 4; i <= n; ++i) {
    const int j = work.Connected_Atoms(1, i), k = work.Connected_Atoms(2, i), l = work.Connected_Atoms(3, i);
    if (j == 0 || k == 0 || l == 0) continue;
    if (!place_atom(work, i, j, k, l)) {
      D::Set_Error("Error in Zmatrix_to_Cartesian: the reference atoms of atom " + D::Label(molecule, i) +
                   " coincide or lie on one line");
      return;
    }
  }
  work.Coordinates_Type = "C";
  D::Deliver(work, molecule, result);
}

// Each atom x becomes Centre + O (R x): R turns the molecule's own frame into the crystal's
// Cartesian frame, O (Orth_Cr_cel) gives cell fractions, and the centre, itself fractional, is
// added last.
void Cartesian_to_Fractional(Molecule_Record& molecule, const Cell_Type& cell, Molecule_Record* result_arg) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  if (!accepted(molecule, 'C', "Cartesian_to_Fractional", "the input molecule is not in Cartesian coordinates",
                "No atoms are defined on molecule variable"))
    return;
  if (!molecule.In_Crystal) {
    D::Set_Error("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    return;
  }
  Molecule_Record work = molecule;
  const M3<float> r = rotation_of(work);
  const M3<float>& o = cell.Orth_Cr_cel;
  for (int j = 1; j <= work.N_Atoms; ++j) {
    const V3<float> x = D::Position(work, j);
    V3<float> v, f;
    for (int i = 1; i <= 3; ++i) v(i) = r(i, 1) * x(1) + r(i, 2) * x(2) + r(i, 3) * x(3);
    for (int i = 1; i <= 3; ++i) f(i) = o(i, 1) * v(1) + o(i, 2) * v(2) + o(i, 3) * v(3);
    D::Set_Position(work, j, f + work.Centre);
  }
  work.Coordinates_Type = "F";
  D::Deliver(work, molecule, result);
}

void Cartesian_to_Spherical(Molecule_Record& molecule, Molecule_Record* result) {
  convert_points(molecule, result, 'C', 'S', "Cartesian_to_Spherical",
                 "the input molecule is not in Cartesian coordinates", "No atoms are defined", [](const V3<float>& x) {
                   V3<float> s;
                   ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(x, s(1), s(2), s(3), "D");
                   return s;
                 });
}

void Spherical_to_Cartesian(Molecule_Record& molecule, Molecule_Record* result) {
  convert_points(molecule, result, 'S', 'C', "Spherical_to_Cartesian",
                 "the input molecule is not in Spherical coordinates", "No atoms are defined", [](const V3<float>& s) {
                   // Radius, polar angle from z and azimuth from x, in degrees: (2, 90, 0) gives
                   // (2, 0, 0) and (2, 0, 45) gives (0, 0, 2).
                   const float r = s(1), t = s(2), p = s(3);
                   return V3<float>{(sind_sp(t) * cosd_sp(p)) * r, (sind_sp(t) * sind_sp(p)) * r, cosd_sp(t) * r};
                 });
}

// The frame of the output depends on In_Crystal. In a crystal this undoes Cartesian_to_Fractional
// and gives back the molecule's own frame; otherwise there is no orientation to undo, and the
// atoms are turned into the standard frame fixed by atoms 1, 2 and 3.
void Fractional_to_Cartesian(Molecule_Record& molecule, const Cell_Type& cell, Molecule_Record* result_arg) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  if (!accepted(molecule, 'F', "Fractional_to_Cartesian", "the input molecule is not in fractional coordinates",
                "No atoms are defined"))
    return;
  Molecule_Record work = molecule;
  const M3<float>& t = cell.Cr_Orth_cel;
  if (work.In_Crystal) {
    const M3<float> r = rotation_of(work);
    for (int i = 1; i <= work.N_Atoms; ++i) {
      const V3<float> v = vx::rt::matmul(t, D::Position(work, i) - work.Centre);
      V3<float> y;
      // The indices of r are swapped with respect to Cartesian_to_Fractional: this is the
      // transpose, which is the inverse as long as the stored matrix is a pure rotation.
      for (int j = 1; j <= 3; ++j) y(j) = r(1, j) * v(1) + r(2, j) * v(2) + r(3, j) * v(3);
      D::Set_Position(work, i, y);
    }
  } else {
    for (int i = 1; i <= work.N_Atoms; ++i) D::Set_Position(work, i, vx::rt::matmul(t, D::Position(work, i)));
    // A molecule whose atoms 1, 2, 3 fix no frame is not delivered half converted.
    Fix_Orient_Cartesian(work);
    // Fix_Reference, reached through Fix_Orient_Cartesian, clears the flag on entry, so a raised
    // flag belongs to this call and not to an older one.
    if (Molecule_Error) return;
  }
  work.Coordinates_Type = "C";
  D::Deliver(work, molecule, result);
}

// Measures each atom against its references. A Z-matrix holds no position or direction of its own,
// so a molecule in a crystal also gets a new rotation, new angles and a new centre that keep its
// atoms at the same places in the cell.
void Cartesian_to_Zmatrix(Molecule_Record& molecule, Molecule_Record* result_arg, const Cell_Type* cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  if (!accepted(molecule, 'C', "Cartesian_to_Zmatrix", "the input molecule is not in Cartesian coordinates",
                "Not atoms are defined"))
    return;
  const int n = molecule.N_Atoms;
  if (n < 3) {
    D::Set_Error("Error in Cartesian_to_Zmatrix: You need at least three atoms");
    return;
  }
  if (!molecule.Connectivity_Complete) {
    // The search is judged on its own flag: one left over from an earlier call is not its failure.
    const D::Saved_Error saved;
    reset_err_molecule();
    // Runs on the caller's molecule itself: references are written there and atoms may be
    // renumbered, even when the output goes to a separate result. The working copy and the
    // positions are therefore taken after it.
    Connectivity(molecule, dmin, dmax);
    if (Molecule_Error) {
      D::Set_Error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    saved.restore();
    molecule.Connectivity_Complete = true;
  }
  auto degenerate = [&molecule](int i) {
    D::Set_Error("Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: " +
                 D::Label(molecule, i));
  };
  Molecule_Record work = molecule;
  const V3<float> x1 = D::Position(molecule, 1), x2 = D::Position(molecule, 2), x3 = D::Position(molecule, 3);
  const V3<float> d = x2 - x1;
  const float ld = D::Length(d);
  if (!(ld > Frame_Tolerance)) return degenerate(2);
  for (int k = 1; k <= 3; ++k) work.Connected_Atoms(k, 1) = 0;
  D::Set_Position(work, 1, V3<float>{});
  work.Connected_Atoms(1, 2) = 1;
  work.Connected_Atoms(2, 2) = 0;
  work.Connected_Atoms(3, 2) = 0;
  D::Set_Position(work, 2, {ld, 0.0f, 0.0f});
  {
    // Atom 3 is measured from atom 1 or atom 2, and other points from that vertex to the remaining
    // one. With x1 = (0, 0, 0), x2 = (1.5, 0, 0), x3 = (1.5, 1, 0) and reference 2, the angle is
    // 90 and the stored values are (1, 90, 0).
    const bool on_1 = molecule.Connected_Atoms(1, 3) == 1;
    const V3<float> u = on_1 ? x3 - x1 : x3 - x2;
    const V3<float> other = on_1 ? d : -d;
    const float lu = D::Length(u);
    if (!(lu > Frame_Tolerance)) return degenerate(3);
    D::Set_Position(work, 3, {lu, acosd_sp(vx::rt::dot_product(u, other) / lu / ld), 0.0f});
    work.Connected_Atoms(1, 3) = on_1 ? 1 : 2;
    work.Connected_Atoms(2, 3) = on_1 ? 2 : 1;
    work.Connected_Atoms(3, 3) = 0;
  }
  if (molecule.In_Crystal) {
    M3<float> e = molecule.Orientation_Matrix;
    if (!molecule.Euler_Known)
      Euler_Rotation_Matrix(molecule.Angle_Type.view(), molecule.Orientation(1), molecule.Orientation(2),
                            molecule.Orientation(3), e);
    // These axes are the frame Zmatrix_to_Cartesian rebuilds in: x from atom 1 to atom 2, atom 3
    // in the xy plane on the positive y side.
    const V3<float> e1 = d / ld;
    const V3<float> w = ORVL_Vector_Geometry::Cross_Product_R(e1, x3 - x1);
    const float lw = D::Length(w);
    if (!(lw > Frame_Tolerance)) return degenerate(3);
    const V3<float> e3 = w / lw;
    const V3<float> e2 = ORVL_Vector_Geometry::Cross_Product_R(e3, e1);
    const M3<float> f{e1(1), e1(2), e1(3), e2(1), e2(2), e2(3), e3(1), e3(2), e3(3)};
    // R = E F, with the new axes as the columns of F: F turns the rebuilt frame back into the old
    // Cartesian one, then the old rotation E applies.
    M3<float> r;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r(i, j) = e(i, 1) * f(1, j) + e(i, 2) * f(2, j) + e(i, 3) * f(3, j);
    work.Orientation_Matrix = r;
    work.Euler_Known = true;
    float phi = work.Orientation(1), theta = work.Orientation(2), chi = work.Orientation(3);
    ORVL_Geometry_Calculations::init_err_geom_calc();
    ORVL_Geometry_Calculations::Get_PhiTheChi(r, phi, theta, chi, "D");
    // For example, 100 and 100 taken from the matrix are stored as 10 and -170;
    // Euler_Rotation_Matrix then forms 100 and -260, the same directions.
    if (work.Angle_Type(1) == 'E') {
      // Euler angles enter the rotation as (alpha + 90, beta, gamma - 90): kept in that convention, the
      // angles and the type go on describing the stored matrix.
      phi = half_turn(phi - 90.0f);
      chi = half_turn(chi + 90.0f);
    }
    work.Orientation = V3<float>{phi, theta, chi};
    if (cell) {
      // Cartesian_to_Fractional placed atom k at c + O E x_k; rebuilt from the Z-matrix with atom 1 at the
      // origin it is y_k = F^T (x_k - x1), placed at c' + O R y_k: both agree for c' = c + O E x1.
      const V3<float> shift = vx::rt::matmul(cell->Orth_Cr_cel, vx::rt::matmul(e, x1));
      work.Centre = molecule.Centre + shift;
    } else if (x1(1) * x1(1) + x1(2) * x1(2) + x1(3) * x1(3) > 1.0e-5f) {
      // Without a cell the shift of the centre cannot be formed. The limit is on the squared
      // distance, so atom 1 may lie about 0.003 angstroms off the origin.
      D::Set_Error("Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
      return;
    }
  }
  for (int i = 4; i <= n; ++i) {
    const int j = molecule.Connected_Atoms(1, i), k = molecule.Connected_Atoms(2, i),
              l = molecule.Connected_Atoms(3, i);
    // A zero names no reference, and neither does a number outside the molecule.
    if (j < 1 || j > n || k < 1 || k > n || l < 1 || l > n) {
      D::Set_Error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                   molecule.Atom_Labels(i).str());
      return;
    }
    // Positions come from molecule and not from work, whose earlier atoms already hold distances
    // and angles.
    const V3<float> a = D::Position(molecule, i), b = D::Position(molecule, j), c = D::Position(molecule, k),
                    g = D::Position(molecule, l);
    const float lab = D::Length(a - b), lcb = D::Length(c - b);
    // Zero when j, k and l lie on one line, where the torsion has no meaning. place_atom forms the
    // same product against the same tolerance on the way back.
    const float lbc_cross = D::Length(ORVL_Vector_Geometry::Cross_Product_R(c - b, g - c));
    if (!(lab > Frame_Tolerance) || !(lcb > Frame_Tolerance) || !(lbc_cross > Frame_Tolerance)) return degenerate(i);
    const float angle = acosd_sp(vx::rt::dot_product(a - b, c - b) / lab / lcb);
    // The library's torsion sign, the one Zmatrix_to_Cartesian places with.
    float torsion = ORVL_Geometry_Calculations::Torsion_Angle(a, b, c, g);
    if (std::fabs(torsion + 180.0f) <= 0.001f) torsion = 180.0f;
    D::Set_Position(work, i, {lab, angle, torsion});
  }
  work.Coordinates_Type = "Z";
  D::Deliver(work, molecule, result);
}

namespace {

// Two conversions run one after the other on a working copy of the molecule, on a clear error state;
// the copy is delivered only when both succeed, and then the caller's error state is put back.
template <typename First, typename Second>
void two_steps(Molecule_Record& molecule, Molecule_Record* result_arg, char from, const std::string& routine,
               const char* wrong_type, const char* no_atoms, bool step_messages, First first, Second second) {
  Molecule_Record* result = D::Distinct_Result(molecule, result_arg);
  D::Empty(result);
  if (!accepted(molecule, from, routine, wrong_type, no_atoms)) return;
  // Taken after the checks, so a refusal above replaces the caller's error state; from here on a
  // success leaves it as it was, raised or not.
  const D::Saved_Error saved;
  // Each step is judged by the shared flag, so an older one would look like a failure of the first
  // step.
  reset_err_molecule();
  Molecule_Record work = molecule;
  first(work);
  if (Molecule_Error) {
    if (step_messages) Molecule_Error_Message = "Error in " + routine + ": Intermediate procedure fail (I)!";
    return;
  }
  second(work);
  if (Molecule_Error) {
    if (step_messages) Molecule_Error_Message = "Error in " + routine + ": Intermediate procedure fail (II)!";
    return;
  }
  saved.restore();
  D::Deliver(work, molecule, result);
}

}  // namespace

void Zmatrix_to_Fractional(Molecule_Record& molecule, const Cell_Type& cell, Molecule_Record* result) {
  // The inner steps' own messages say what failed.
  two_steps(
      molecule, result, 'Z', "Zmatrix_to_Fractional", "the input molecule is not in Zmatrix coordinates",
      "No atoms found", false, [](Molecule_Record& w) { Zmatrix_to_Cartesian(w); },
      [&cell](Molecule_Record& w) { Cartesian_to_Fractional(w, cell); });
}

void Spherical_to_Fractional(Molecule_Record& molecule, const Cell_Type& cell, Molecule_Record* result) {
  two_steps(
      molecule, result, 'S', "Spherical_to_Fractional", "the input molecule is not in Spherical coordinates",
      "No atoms are defined", true, [](Molecule_Record& w) { Spherical_to_Cartesian(w); },
      [&cell](Molecule_Record& w) { Cartesian_to_Fractional(w, cell); });
}

void Zmatrix_to_Spherical(Molecule_Record& molecule, Molecule_Record* result) {
  two_steps(
      molecule, result, 'Z', "Zmatrix_to_Spherical", "the input molecule is not in Zmatrix coordinates",
      "No atoms found", true, [](Molecule_Record& w) { Zmatrix_to_Cartesian(w); },
      [](Molecule_Record& w) { Cartesian_to_Spherical(w); });
}

// For a molecule in a crystal the radii are measured from its Centre, otherwise from atom 1,
// following the frame Fractional_to_Cartesian leaves.
void Fractional_to_Spherical(Molecule_Record& molecule, const Cell_Type& cell, Molecule_Record* result) {
  two_steps(
      molecule, result, 'F', "Fractional_to_Spherical", "the input molecule is not in Fractional coordinates",
      "No atoms are defined", true, [&cell](Molecule_Record& w) { Fractional_to_Cartesian(w, cell); },
      [](Molecule_Record& w) { Cartesian_to_Spherical(w); });
}

// The second step needs the cell too, because atom 1 of a molecule in a crystal need not be at the
// origin after the first. A connectivity search renumbers the working copy, so a new order reaches
// the caller with the delivery.
void Fractional_to_Zmatrix(Molecule_Record& molecule, const Cell_Type& cell, Molecule_Record* result) {
  two_steps(
      molecule, result, 'F', "Fractional_to_Zmatrix", "the input molecule is not in Fractional coordinates",
      "No atoms are defined", true, [&cell](Molecule_Record& w) { Fractional_to_Cartesian(w, cell); },
      [&cell](Molecule_Record& w) { Cartesian_to_Zmatrix(w, nullptr, &cell); });
}

void Spherical_to_Zmatrix(Molecule_Record& molecule, Molecule_Record* result, const Cell_Type* cell) {
  // The two refusals of this routine spell it "ZMatrix", its step messages "Zmatrix".
  Molecule_Record* res = D::Distinct_Result(molecule, result);
  D::Empty(res);
  if (!accepted(molecule, 'S', "Spherical_to_ZMatrix", "the input molecule is not in Spherical coordinates",
                "No atoms are defined"))
    return;
  // The checks above have passed, so the empty texts are not used. With a null cell, a molecule in
  // a crystal needs atom 1 at the origin.
  two_steps(
      molecule, res, 'S', "Spherical_to_Zmatrix", "", "", true, [](Molecule_Record& w) { Spherical_to_Cartesian(w); },
      [cell](Molecule_Record& w) { Cartesian_to_Zmatrix(w, nullptr, cell); });
}

}  // namespace ORVL_Molecular_Crystals
