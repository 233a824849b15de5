// Geometry module: distances, angles and torsions with their standard deviations, rotations and Euler angles, neighbour tables, the restraints file, and labelled point lists.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Geometry_Calculations {

// ---- Module error state ----

inline bool Err_Geom_Calc = false;
inline vx::rt::Text<150> Err_Geom_Calc_Mess;
inline void init_err_geom_calc() {
  Err_Geom_Calc = false;
  Err_Geom_Calc_Mess = "";
}

// Labelled points: a name, an integer mark (an orbit or group number of the caller) and fractional
// coordinates, one column per point. Count is the number in use.
struct Point_List {
  int Count = 0;
  vx::rt::Vec<vx::rt::Text<12>> Names;
  vx::rt::Vec<int> Codes;
  vx::rt::Mat<float> Coordinates;
};

// Room for n points, cleared (blank names, zero marks and coordinates, count 0). Status is 1 for n below 1
// (nothing done), else 0. Arrays already allocated keep their size and are cleared.
void Allocate_Point_List(int n, Point_List& points, int& status);
void Release_Point_List(Point_List& points);

// ---- Geometry primitives ----
//
// Points and vectors are real32 3-vectors; angles are returned in degrees. An angle unit code "D"/"d"
// means degrees, anything else or none radians. None of these routines keeps state except
// Angle_And_Sigma, which clears and sets the module's error state.

// Torsion angle p1-p2-p3-p4 of Cartesian points, in [-180, 180]. Its sign is the NEGATIVE of the
// IUPAC dihedral: (1,0,0), (0,0,0), (0,0,1), (0,1,1) gives -90. Stored Z-matrices and the rigid-body
// placements rely on that sign; Torsion_And_Sigma gives the IUPAC sign. Degenerate torsions (a bond
// cross product below 1e-5) give 0.
float Torsion_Angle(const vx::rt::V3<float>& p1, const vx::rt::V3<float>& p2, const vx::rt::V3<float>& p3,
                    const vx::rt::V3<float>& p4);
// The same from the three bond vectors p2-p1, p3-p2, p4-p3.
float Torsion_Angle_Vectors(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v, const vx::rt::V3<float>& w);

// Angle in radians brought into (-pi, pi]; an angle below -6 pi keeps a negative remainder.
float Wrap_Angle(float x);
template <typename A>
A Wrap_Angles(const A& x) {
  A r = x;
  for (auto& e : r) e = Wrap_Angle(e);
  return r;
}

// x + 10 - trunc(x + 10): in [0, 1) for x > -10.
float Cell_Fraction(float x);
template <typename A>
A Cell_Fractions(const A& x) {
  A r = x;
  for (auto& e : r) e = Cell_Fraction(e);
  return r;
}

namespace detail {
float vector_angle(const float* u, const float* v, int n, const float* g, int g_rows);
}

// Angle between u and v (degrees), over the shorter length of the two; with G, the leading block of the
// metric tensor. A norm below 1e-5 gives 0.
template <typename A>
float Angle_Between_Vectors(const A& u, const A& v) {
  return detail::vector_angle(u.data(), v.data(), std::min(u.size(), v.size()), nullptr, 0);
}
template <typename A, typename G>
float Angle_Between_Vectors(const A& u, const A& v, const G& g) {
  int n = std::min({u.size(), v.size(), g.rows(), g.cols()});
  return detail::vector_angle(u.data(), v.data(), n, g.data(), g.rows());
}
template <typename A>
float Angle_Between_Int_Vectors(const A& u, const A& v) {
  int n = std::min(u.size(), v.size());
  std::vector<float> a(static_cast<size_t>(std::max(0, n))), b(a.size());
  for (int i = 0; i < n; ++i) {
    a[static_cast<size_t>(i)] = static_cast<float>(u.data()[i]);
    b[static_cast<size_t>(i)] = static_cast<float>(v.data()[i]);
  }
  return detail::vector_angle(a.data(), b.data(), n, nullptr, 0);
}
template <typename A, typename G>
float Angle_Between_Int_Vectors(const A& u, const A& v, const G& g) {
  int n = std::min({u.size(), v.size(), g.rows(), g.cols()});
  std::vector<float> a(static_cast<size_t>(std::max(0, n))), b(a.size());
  for (int i = 0; i < n; ++i) {
    a[static_cast<size_t>(i)] = static_cast<float>(u.data()[i]);
    b[static_cast<size_t>(i)] = static_cast<float>(v.data()[i]);
  }
  return detail::vector_angle(a.data(), b.data(), n, g.data(), g.rows());
}

// |Cr_Orth_cel (x1 - x0)| in angstroms, x0 and x1 fractional.
float Cell_Distance(const vx::rt::V3<float>& x0, const vx::rt::V3<float>& x1, const ORVL_Cell_Metrics::Cell_Type& cell);
double Cell_Distance_DP(const vx::rt::V3<double>& x0, const vx::rt::V3<double>& x1,
                        const ORVL_Cell_Metrics::Cell_Type& cell);

// Code absent or "C"/"c": Cartesian points; "S"/"s": spherical (r, theta, phi in degrees); any other: 0.
float Point_Distance(const vx::rt::V3<float>& p0, const vx::rt::V3<float>& p1,
                     std::optional<std::string_view> code = std::nullopt);

// Rz(alpha) Ry(beta) Rz(gamma).
vx::rt::M3<float> Euler_Matrix(float alpha, float beta, float gamma, std::optional<std::string_view> unit = std::nullopt);
vx::rt::M3<float> Rotation_Matrix_X(float angle, std::optional<std::string_view> unit = std::nullopt);
vx::rt::M3<float> Rotation_Matrix_Y(float angle, std::optional<std::string_view> unit = std::nullopt);
vx::rt::M3<float> Rotation_Matrix_Z(float angle, std::optional<std::string_view> unit = std::nullopt);

// Angle (degrees) and axis, not normalised, of a rotation matrix; the identity gives the zero axis.
void Rotation_Axis_Angle(const vx::rt::M3<float>& m, vx::rt::V3<float>& axis, float& angle);

// Distance x0-x1 (fractional) and its standard deviation from the coordinate deviations s0, s1 and the
// cell's deviations; derivatives is what ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives gives
// (3 x 3 x 6). Coincident points give d = 0 and sd = 0.
void Distance_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const vx::rt::Arr3<float>& derivatives,
                        const vx::rt::V3<float>& x0, const vx::rt::V3<float>& x1, const vx::rt::V3<float>& s0,
                        const vx::rt::V3<float>& s1, float& d, float& sd);
// Angle x0-x1-x2 at x1 and its standard deviation (degrees): first-order propagation through the angle
// as a function of the three positions (x1 counted once) plus the cell terms. Clears the module's error
// state; a distance of 1e-4 or less sets it, angle and sigma 0.
void Angle_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const vx::rt::Arr3<float>& derivatives,
                     const vx::rt::V3<float>& x0, const vx::rt::V3<float>& x1, const vx::rt::V3<float>& x2,
                     const vx::rt::V3<float>& s0, const vx::rt::V3<float>& s1, const vx::rt::V3<float>& s2,
                     float& angle, float& sigma);

// ---- Euler angles and orientation ----
//
// The two angle extractors and Frame_Euler_Angles only set the module's error state, never clear it:
// clear it before the call and test it after. Angle unit code "D"/"d": degrees; otherwise radians.

// phi, theta, chi of M = Rz(phi) Ry(theta) Rz(chi), the inverse of Euler_Matrix. theta is in [0, 180];
// when it is 0 or 180 phi is 0 and chi carries the whole rotation about z, sign included, so the
// angles always rebuild M. A matrix that is not orthogonal (the nine |M^T M - I| summing above 5e-5)
// sets the error state and leaves the angles as they were.
void Get_PhiTheChi(const vx::rt::M3<float>& m, float& phi, float& theta, float& chi,
                   std::optional<std::string_view> unit = std::nullopt);
// omega, chi, phi of the diffractometer product M = Omega X Phi; chi in [0, 180]. Errors as Get_PhiTheChi.
void Get_OmegaChiPhi(const vx::rt::M3<float>& m, float& omega, float& chi, float& phi,
                     std::optional<std::string_view> unit = std::nullopt);
// The rotation R that takes the direction of p onto that of q, with its axis p x q (not normalised)
// and angle in degrees. Parallel (or zero) vectors give R = I, angle 0 and a zero axis; antiparallel
// ones a proper two-fold about a unit axis normal to p, angle 180.
void Rotation_Between_Vectors(const vx::rt::V3<float>& p, const vx::rt::V3<float>& q, vx::rt::M3<float>& r,
                              vx::rt::V3<float>* axis = nullptr, float* angle = nullptr);
// Orientation of the frame fixed by three points: z from x0 to x1, x2 in the xz half-plane of positive
// x, y normal to the plane. t takes point differences to Cartesian axes (Cr_Orth_cel for fractional
// points). The angles are Get_PhiTheChi's of the frame matrix (columns x, y, z), also given in frame.
// Coincident or collinear points fix no frame: the error state is set and the outputs left as they were.
void Frame_Euler_Angles(const vx::rt::V3<float>& x1, const vx::rt::V3<float>& x2, const vx::rt::V3<float>& x0,
                        const vx::rt::M3<float>& t, float& phi, float& theta, float& chi,
                        std::optional<std::string_view> unit = std::nullopt, vx::rt::M3<float>* frame = nullptr);
// Rx(a1) Ry(a2) Rz(a3), the angles in degrees.
vx::rt::M3<float> Rotation_Matrix_XYZ(const vx::rt::V3<float>& angles);

// ---- Torsion angles with standard deviations ----

// Torsion angle x1-x2-x3-x4 of fractional positions in (-180, 180] with the IUPAC sign (positive
// clockwise looking from x2 to x3: (1,0,0), (0,0,0), (0,0,1), (0,1,1) gives +90, trans +180), the
// OPPOSITE of Torsion_Angle's, and its standard deviation (degrees) from one isotropic deviation per atom
// (the Cartesian deviations averaged over the three axes). Clears the module's error state; coincident
// atoms, three collinear atoms or a negative variance set it, with angle and sigma 0.
void Torsion_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const vx::rt::V3<float>& x1,
                       const vx::rt::V3<float>& x2, const vx::rt::V3<float>& x3, const vx::rt::V3<float>& x4,
                       const vx::rt::V3<float>& s1, const vx::rt::V3<float>& s2, const vx::rt::V3<float>& s3,
                       const vx::rt::V3<float>& s4, float& angle, float& sigma);

// ---- Rows of a geometry loop ----

// One point of a bond or an angle: an atom of the list (from 1), the rotation of the operator that takes it
// there (the identity for the atom itself) and the position reached, fractional.
struct Row_Point {
  int atom = 0;
  vx::rt::M3<int> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  vx::rt::V3<float> x{};
};
// The distance a-b and its su, and the angle a-b-c at b (degrees) and its su, in the arithmetic of the restraints
// listing (Write_Restraints_File): the coordinates' su of the list's atoms through each point's rotation, an atom
// met twice counted once, then the cell's su. A row written elsewhere (an archive's loops) so gives the listing's
// numbers. Coincident or collinear points give su 0, a zero side the angle 0 as well.
void Row_Distance_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Atoms::Atom_List& atoms,
                            const Row_Point& a, const Row_Point& b, float& d, float& sd);
void Row_Angle_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Atoms::Atom_List& atoms,
                         const Row_Point& a, const Row_Point& b, const Row_Point& c, float& angle, float& sigma);

// ---- Atom and point lists in a new setting ----

// The asymmetric unit of a structure, given as the orbits of its atoms, in a new setting: new
// coordinates x' = S^-1 (x - origin), S = m for the setting code "it"/"IT" (the columns of m are the new
// basis vectors), S = m^T otherwise (its rows). In a larger cell the images that the cell translations
// give join in; every orbit of the new group found for an atom gives one atom, the first with the
// atom's base name (its label before the last "_"), the next ones with "a", "b", ... after it. Each atom
// carries its multiplicity under the new group and the occupancy multiplicity / general multiplicity.
// The result is emptied first. Failures set the module's error state, which is not cleared here; a
// working capacity (atoms times twice the largest orbit times the volume ratio) above 20 million points
// is refused like a failed allocation.
// Giving debug writes the steps to "similar_debug.lis" in the working folder (unit 93), replacing a
// file of that name.
void Set_Similar_Atom_List(const ORVL_Crystallographic_Symmetry::Space_Group& group,
                           const ORVL_Atoms::Atom_Orbit_List& orbits, const vx::rt::M3<float>& m,
                           const vx::rt::V3<float>& origin, ORVL_Atoms::Atom_List& result,
                           std::optional<std::string_view> setting = std::nullopt,
                           std::optional<bool> debug = std::nullopt);
// Every position of the source points in the cell whose basis vectors are the rows of m, origin at
// origin: x' = (m^-1)^T (x - origin), reduced into the cell, each once; labels are the source label,
// "_" and the running number. The target, allocated by the caller, gets the points and their count;
// its marks are left alone. failure is 1 for a singular m (target untouched) and when the target is
// full: the points found so far are kept and the module's error state gets
// " => Too many distances around atom: " and the source label.
void Transform_Point_List(const vx::rt::M3<float>& m, const vx::rt::V3<float>& origin, const Point_List& source,
                          Point_List& target, int& failure);
// Marks each point with the number of its orbit under the group, orbits numbered in the order of their
// first point.
void Set_Point_List_Orbits(const ORVL_Crystallographic_Symmetry::Space_Group& group, Point_List& points);

// ---- Distance and angle tables ----

// The neighbours of every atom of an asymmetric-unit list under the whole symmetry and the lattice: for
// neighbour k of atom i (k = 1..Coordination(i), in the order found) the atom's place in the list, the
// operator that gives it (0 when the filler does not store it), the distance and its standard deviation
// (0 when not stored) and the translation added to the operator's image (cell translation plus centring).
struct Coordination_Table_Record {
  int Atom_Count = 0;
  int Max_Neighbours = 0;
  vx::rt::Vec<int> Coordination;             // (atoms)
  vx::rt::Mat<int> Neighbour_Atoms;          // (max neighbours, atoms)
  vx::rt::Mat<int> Neighbour_Operators;      // (max neighbours, atoms)
  vx::rt::Mat<float> Distances;              // (max neighbours, atoms)
  vx::rt::Mat<float> Distance_Sigmas;        // (max neighbours, atoms)
  vx::rt::Arr3<float> Translations;          // (3, max neighbours, atoms)
};

// The module's one table of neighbours: the last filler's result.
inline Coordination_Table_Record Coordination_Table;

// The largest table allowed, in entries (neighbours times atoms): about 3.8 GB of arrays.
inline constexpr long long Max_Coordination_Entries = 134217728;

// Releases the table, then sizes it for the list's atoms with room for max(atoms x multiplicity,
// trunc((dmax/0.4)^3)) neighbours each, all cleared; max_neighbours is that room. A dmax that is not a
// positive number, or a table beyond Max_Coordination_Entries, is refused with the module's error state:
// the table stays released and max_neighbours is 0.
void Allocate_Coordination_Table(const ORVL_Atoms::Atom_List& atoms, int multiplicity, float dmax,
                                 int& max_neighbours);
void Release_Coordination_Table();

// Fills the table with every distance up to dmax from each atom to the images of all atoms (its own
// included) and, with a unit above 0, lists the distances and, when dangl > 0.001, the angles between
// neighbours up to dangl. Labels are listed by their first 5 characters. Clears the module's error state on
// entry; a full table stops the search at the atom whose neighbours overflow it. With max_lines, a listing that
// would pass that many lines stops before the first line beyond it, with the module's error state naming the
// limit and the atom it stopped at (the angles grow with the square of the neighbours: a dense list of peaks
// fills a disk).
void Print_Distances_Angles(float dmax, float dangl, const ORVL_Cell_Metrics::Cell_Type& cell,
                            const ORVL_Crystallographic_Symmetry::Space_Group& group,
                            const ORVL_Atoms::Atom_List& atoms, std::optional<int> unit = std::nullopt,
                            std::optional<long long> max_lines = std::nullopt);

// ---- Restraints file ----

// Every distance up to dmax with its standard deviation and the angles between neighbours up to dangl with
// theirs, into the table (operators and deviations included) and, as asked: a listing (listing unit 1 or
// more), the restraints file (the restraints unit, opened on file_name or "ORVL_Restraints.tpcr", replacing
// a file of that name, and closed here) with distances up to rdmax (default dmax) and angles of at least
// ramin (default 45 degrees), and the geometry loops on a CIF unit the caller holds open. Clears the
// module's error state on entry; after a failure the restraints file still ends with its summary.
void Write_Restraints_File(float dmax, float dangl, const ORVL_Cell_Metrics::Cell_Type& cell,
                           const ORVL_Crystallographic_Symmetry::Space_Group& group,
                           const ORVL_Atoms::Atom_List& atoms, std::optional<int> listing_unit = std::nullopt,
                           std::optional<int> restraints_unit = std::nullopt,
                           std::optional<int> cif_unit = std::nullopt,
                           std::optional<std::string_view> file_name = std::nullopt,
                           std::optional<float> rdmax = std::nullopt, std::optional<float> ramin = std::nullopt);

// ---- Distance lists and connectivity ----

// The neighbours within dmax of every atom of a whole cell among the lattice images (cell translations and
// the group's centring vectors; no other operator) of all its atoms, each atom's own included: the list's
// neighbour arrays (atom, distance, translation), its distinct distances with their species-pair keys (one
// entry per distance and pair of species, the species being the text of a label before "_"), and, with a
// unit above 0, the listing with the neighbour matrix. Labels count by their first 6 characters. Clears the
// module's error state on entry; more neighbours of one atom than 3 nint(0.74048 (dmax/1.1)^3) or the
// list's room stops the search with "Too many connected atoms! in sub. P1_dist", the atoms before it
// complete, that atom's count and the distinct distances not updated, and no matrix listed.
void P1_dist(float dmax, const ORVL_Cell_Metrics::Cell_Type& cell,
             const ORVL_Crystallographic_Symmetry::Space_Group& group, ORVL_Atoms::Cell_Atom_List& list,
             std::optional<int> unit = std::nullopt);

// Lists on unit, for every atom of an asymmetric unit, the distances up to dmax to the images of all atoms
// under the reduced operators (doubled by the inversion when the group has it at the origin, whose
// operators are listed first), the cell translations and the centring vectors. Labels count by their
// first 5 characters. Stores nothing and reports nothing.
void Write_Distance_List(int unit, float dmax, const ORVL_Cell_Metrics::Cell_Type& cell,
                         const ORVL_Crystallographic_Symmetry::Space_Group& group, const ORVL_Atoms::Atom_List& atoms);

// Fills the neighbour table, allocated by the caller for these atoms (capacity being the room it returned),
// with the neighbours up to dmax of every atom under all the group's operators (its multiplicity) and the
// cell translations: distance, atom, operator and translation, in the order atom, operator, translation
// along a, b, c. The distance deviations are not written. Clears the module's error state on entry; an atom
// with more neighbours than the room stops the fill with " => Too many distances around atom: " and its
// label (5 characters), that atom and those after it left with no neighbours.
void Fill_Coordination_Table(int capacity, float dmax, const ORVL_Cell_Metrics::Cell_Type& cell,
                             const ORVL_Crystallographic_Symmetry::Space_Group& group,
                             const ORVL_Atoms::Atom_List& atoms);

// After atom s has moved, makes again, as Fill_Coordination_Table does, its row and the rows of its
// previous and new neighbours (s itself again only when it is among its own new neighbours); the other
// rows stay. A full row stops as in the fill, and the rows still to be made are left with no neighbours.
// An s outside the table does nothing.
void Update_Coordination_Table(int s, int capacity, float dmax, const ORVL_Cell_Metrics::Cell_Type& cell,
                               const ORVL_Crystallographic_Symmetry::Space_Group& group,
                               const ORVL_Atoms::Atom_List& atoms);

}  // namespace ORVL_Geometry_Calculations
