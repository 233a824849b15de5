// Rigid-body phases: the groups, TLS tensors and molecule groups built from the atom lines, their listing and the TL report; owner of Rigid_Body_Store.
#pragma once

#include <optional>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Rigid_Body {

inline constexpr int Max_Groups = 90;        // groups of the whole run
inline constexpr int Max_Phase_Atoms = 830;  // atoms of one rigid-body phase
// Phase-parameter slot of a phase's first TLS group: the first of the phase's further parameters, where the
// control file's TLS lines put them (slot 97 is the phase shift's sine term).
inline constexpr int TLS_First_Slot = 98;
inline constexpr int TLS_Slot_Count = 21;    // T (6), L (6), S (9)

// One group. Angles in radians; matrices column by column.
struct Rigid_Group_Record {
  vx::rt::Text<2> Symbol;
  int Option = 0;  // signed option, a 0 taken as 1
  int IPG = 0;     // the two decimals of P6 (the reference group of a satellite)
  int Ref_Group = 0;
  int Ref_Atom1 = 0, Ref_Atom2 = 0;  // global atom rows; Ref_Atom2 0: none
  vx::rt::V3<float> Ref_Pos1{}, Ref_Pos2{};
  vx::rt::V3<float> Origin{};  // fractional
  float Theta = 0.0f, Phi = 0.0f, Chi = 0.0f;
  float Mass = 0.0f;
  vx::rt::V3<float> Centre_Of_Mass{};  // Cartesian offset from Origin (Angstrom)
  vx::rt::M3<float> Rot_R{};           // Rz(Phi) Ry(Theta)
  vx::rt::M3<float> Rot_Chi{};         // Rz(Chi)
  vx::rt::M3<float> dM_dTheta{}, dM_dPhi{}, dM_dChi{};
  vx::rt::M3<float> Rot_M{};  // Rz(Phi) Ry(Theta) Rz(Chi)
  int Is_TLS = 0;
  vx::rt::FVec<float, 6> T{};  // T11 T22 T33 T12 T13 T23 (A^2)
  vx::rt::FVec<float, 6> L{};  // same order (rad^2)
  vx::rt::FVec<float, 9> S{};  // S11 S22 S33 S12 S13 S23 S21 S31 S32 (rad A)
};

// One row of the engine's atom table.
struct Rigid_Atom_Record {
  vx::rt::Text<2> Symbol;
  int Label_Number = 0;  // 0 free atom, 1 first atom of a group, 2 or more a further atom
  vx::rt::V3<float> Cart{};  // group atom: offset from the group origin; free atom: O x (Angstrom)
  float Sph_R = 0.0f, Sph_Theta = 0.0f, Sph_Phi = 0.0f;
};

struct Rigid_Phase_Record {
  int Setup_Done = 0;
  int Group_End = 0;  // groups of phases 1 to this one
  int N_Molecule_Groups = 0;
};

struct Molecule_Group_Entry {
  int First_Atom = 0;  // global atom row of the group's first atom
  int Atom_Count = 0;  // the first atom included
};

// The engine's own molecule record: one per molecule group, the group's atoms as a Z-matrix between calls.
struct Engine_Molecule {
  vx::rt::Text<80> Name;
  int N_Atoms = 0;
  bool Crystal_Information = false;
  bool Connectivity_Set = false;
  vx::rt::Text<1> Coordinates_Type;  // C Cartesian, F fractional, S spherical, Z Z-matrix
  vx::rt::Text<3> Displacement_Model;
  vx::rt::V3<float> Centre{};       // fractional origin of the molecule's frame
  vx::rt::V3<float> Orientation{};  // phi, theta, chi (degrees)
  vx::rt::FVec<float, 6> T_Tensor{}, L_Tensor{};
  vx::rt::M3<float> S_Tensor{};
  vx::rt::M3<float> Orientation_Matrix{};  // molecule frame to the cell's Cartesian frame
  vx::rt::Vec<vx::rt::Text<6>> Labels;
  vx::rt::Vec<vx::rt::Text<4>> Species;
  vx::rt::Mat<float> Coordinates;  // 3 x N_Atoms
  vx::rt::Vec<float> Biso, Occ;
  vx::rt::Mat<int> Conn;  // 3 x N_Atoms: N1, N2, N3
};

struct Rigid_Body_Access;  // this module's write key, defined where it writes

struct Rigid_Body_Variables {
  vx::rt::FVec<Rigid_Group_Record, Max_Groups> Group{};
  vx::rt::FVec<Rigid_Atom_Record, Vardex_Dimensions::NATS> Atom{};
  vx::rt::FVec<Rigid_Phase_Record, Vardex_Dimensions::NPHT> Phase{};
  vx::rt::FVec<Molecule_Group_Entry, Max_Groups> Molecule_Groups{};
  int N_Molecule_List = 0;  // entries of Molecule_Groups in use
  bool Banner_Done = false;  // the option banner has been written (once per program run)
  bool Ort_Written = false;  // the run's .ort file is complete (once per program run)
  int Ort_Unit = 0;          // unit of the open .ort file, 0 none
  int Setup_Cycle = 0;       // the cycle whose set-ups have been done
  int Current_Cycle = 0;     // the cycle the listing pass reports for
  bool U_Converted = false;  // free-atom U values were turned into betas in this job
  vx::rt::FVec<Engine_Molecule, Max_Groups> Molecules{};  // by position in Molecule_Groups
  vx::rt::V3<float> Molecule_Centre{};  // the geometrical centre of the last molecule report
  bool Engine_Molecule_Error_Flag = false;
  vx::rt::Text<132> Engine_Molecule_Error_Text;
  // Of the last reflection of Strf_Rigid_Body while a cell value is refined (0 otherwise): the slope of f2 in s2,
  // and the derivatives of f2 by the reciprocal-metric coefficients A to F at fixed s2, which the fractional
  // places of group atoms, the TLS betas and the turn of satellites on two reference atoms take from the cell.
  float dF2_dS2 = 0.0f;
  vx::rt::FVec<float, 6> dF2_dMetric{};
};

// Written only by this module's files and by the tests' key.
using Rigid_Body_Store = vx::rt::Owned_State<Rigid_Body_Variables, Rigid_Body_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<Rigid_Group_Record, Max_Groups>& Group = Rigid_Body_Store::View.Group;
inline constexpr const vx::rt::FVec<Rigid_Atom_Record, Vardex_Dimensions::NATS>& Atom = Rigid_Body_Store::View.Atom;
inline constexpr const vx::rt::FVec<Rigid_Phase_Record, Vardex_Dimensions::NPHT>& Phase = Rigid_Body_Store::View.Phase;
inline constexpr const vx::rt::FVec<Molecule_Group_Entry, Max_Groups>& Molecule_Groups =
    Rigid_Body_Store::View.Molecule_Groups;
inline constexpr const int& N_Molecule_List = Rigid_Body_Store::View.N_Molecule_List;
inline constexpr const bool& Banner_Done = Rigid_Body_Store::View.Banner_Done;
inline constexpr const bool& Ort_Written = Rigid_Body_Store::View.Ort_Written;
inline constexpr const int& Ort_Unit = Rigid_Body_Store::View.Ort_Unit;
inline constexpr const int& Setup_Cycle = Rigid_Body_Store::View.Setup_Cycle;
inline constexpr const int& Current_Cycle = Rigid_Body_Store::View.Current_Cycle;
inline constexpr const bool& U_Converted = Rigid_Body_Store::View.U_Converted;
inline constexpr const vx::rt::FVec<Engine_Molecule, Max_Groups>& Molecules = Rigid_Body_Store::View.Molecules;
inline constexpr const vx::rt::V3<float>& Molecule_Centre = Rigid_Body_Store::View.Molecule_Centre;
inline constexpr const bool& Engine_Molecule_Error_Flag = Rigid_Body_Store::View.Engine_Molecule_Error_Flag;
inline constexpr const vx::rt::Text<132>& Engine_Molecule_Error_Text = Rigid_Body_Store::View.Engine_Molecule_Error_Text;
inline constexpr const float& dF2_dS2 = Rigid_Body_Store::View.dF2_dS2;
inline constexpr const vx::rt::FVec<float, 6>& dF2_dMetric = Rigid_Body_Store::View.dF2_dMetric;

// Restores every variable above to its default (a new program run).
void Reset_Rigid_Body_Variables();
// A new job: no phase set up, no group, no molecule group, no U converted; the banner and the .ort file stay
// those of the program run.
void Reset_Rigid_Body_Job();
// The cycle the next set-ups belong to; a change of cycle clears Setup_Done of every phase, so that each
// phase is rebuilt once from the refined group parameters.
void Start_Cycle(int cycle);

// The letters of a label before its first digit (two characters, blank-padded or cut) and the number from
// that digit on (0 when the label has no digit, or when what follows the digit does not read as an integer).
void Split_Atom_Label(std::string_view text, int length, vx::rt::Text<2>& symbol, int& number);
// Mass of an element by its two-character symbol, raised to upper case in place; not_found 1 (mass kept)
// when no row of the table matches.
void Element_Mass(vx::rt::Text<2>& symbol, float& mass, int& not_found);

// The groups and atoms of a rigid-body phase (atoms atom_offset + 1 .. atom_offset + n_atoms) from the atom
// table and the phase's TLS slots of the pattern: rotation matrices and their derivatives, internal spherical
// coordinates and Cartesian offsets, new fractional positions of the group atoms (written back), centres of
// mass and TLS tensors; then the listing of the groups with a negative option and the U-to-beta conversion
// of free atoms. A fault stops the run with its message.
void Set_Rigid_Body_Groups(int pattern, int phase, int n_atoms, int atom_offset);
// The lean set-up of the kernel without derivatives (annealing, simulation): positions of options 1, 2 and
// 5, rotation matrices Rot_R and Rot_Chi only, no centre of mass, no output but the error lines.
void Set_Rigid_Body_Groups_Fast(int phase, int n_atoms, int atom_offset);

// The eigen-analysis of a TLS group's T (x100, A^2) and L (deg^2) on the listing unit, and on the summary unit
// as well when a equals b.
void Write_TL_Diagonalisation(const vx::rt::Text<2>& symbol, const vx::rt::FVec<float, 6>& t,
                              const vx::rt::FVec<float, 6>& l, int group, int listing_unit, int summary_unit,
                              int a, int b);
// Derivatives of the Cartesian offset of a group atom (row i for the component i) by the group's theta, phi,
// chi (columns 1-3) and by the atom's three internal coordinates in its coordinate type (columns 4-6).
void Rigid_Atom_Jacobian_Typed(int group, int atom, vx::rt::FMat<float, 3, 6>& j);
// The point at distance d from a with the bond angle alpha to b and the torsion tau about a-b counted from the
// plane of a, b, c (degrees; the engine's Z-matrix sign).
void Zmatrix_Point(const vx::rt::V3<float>& dat, vx::rt::V3<float>& p, const vx::rt::V3<float>& a,
                   const vx::rt::V3<float>& b, const vx::rt::V3<float>& c);

// ---- the structure factor ----

// The structure factor of reflection refl of the rigid-body phase in the pattern, the arguments of the nuclear
// kernel: the first call of a phase in a cycle sets its groups up; f2 receives k^2 |F|^2 (the Friedel average,
// or |F(h)|^2 for separate Friedel observations); ASFA, BSFA and FHASEN as the nuclear kernel keeps them;
// during a refinement the derivatives of f2 by every refined atom, group and TLS parameter go to DERIV, and while
// a cell value is refined what the cell moves in f2 goes to dF2_dS2 and dF2_dMetric. The first call of the program
// run writes the .ort file.
void Strf_Rigid_Body(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                     const vx::rt::V3<float>& h, float s2, float& f2);
// The same intensity without derivatives, TLS displacement, objects or .ort file, for the annealing cost and the
// single-crystal simulation; its first call of a phase in a cycle runs the fast set-up.
void Strf_Rigid_Body_Fast(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                          const vx::rt::V3<float>& h, float s2, float& f2);
// d P / d (theta, phi, chi, r, t, p) of P = r Rz(phi) Ry(theta) Rz(chi) (sin t cos p, sin t sin p, cos t).
void Rigid_Atom_Jacobian(float theta, float phi, float chi, float r, float t, float p, vx::rt::FMat<float, 3, 6>& j);
// -dE/dp of E = 2 pi^2 s^T U s (s = M^T h', U the TLS tensor at r) for the 21 TLS parameters, the diagonal of S
// bound by S22 = -(S11 + S33).
void Tls_Exponent_Derivatives(const vx::rt::V3<float>& hr, const vx::rt::M3<float>& m, const vx::rt::V3<float>& r,
                              vx::rt::FVec<float, 21>& d);

// ---- the engine's molecule record ----

// Releases the per-atom arrays and, for n > 0, sizes them for n atoms (blank texts, zero numbers); the other
// fields keep their values.
void Allocate_Engine_Molecule(Engine_Molecule& molecule, int n);
// Empties the record, then sizes it for n atoms as Allocate_Engine_Molecule does.
void Init_Engine_Molecule(Engine_Molecule& molecule, int n);
// Z-matrix values (distance, bond angle, torsion in degrees; the engine's torsion sign) to Cartesian coordinates
// in the molecule's frame: atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane with positive y. An atom
// from the fourth on with a reference 0, or one that does not name an earlier atom, keeps its three values.
void Engine_Zmatrix_to_Cartesian(Engine_Molecule& molecule);
// Cartesian coordinates in the molecule's frame to fractional ones: Centre + Orth_Cr_cel (E r).
void Engine_Cartesian_to_Fractional(Engine_Molecule& molecule, const ORVL_Cell_Metrics::Cell_Type& cell);
// The report of a molecule on the unit (6 when none is given); it keeps the geometrical centre.
void Write_Engine_Molecule(const Engine_Molecule& molecule, std::optional<int> unit = std::nullopt);
// The positions of the atoms of every molecule group of the phase from its Z-matrix and the group's origin and
// angles, written back into the atom table. A reference that does not name an earlier atom of the group stops
// the run.
void Set_Molecule_Group_Atoms(int phase);

// The reference atoms of every atom from the interatomic distances: bonds dmin <= d <= dmax (0.6 and 3.0 A when
// absent), never between two atoms labelled H; a zero reference raises the molecule error state.
void Connectivity(Engine_Molecule& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);
// Cartesian coordinates to Z-matrix values (the connectivity found first when it is not set), with the molecule's
// centre and orientation moved to the new frame (atom 1 at its origin, atom 2 on +x, atom 3 in the xy plane), so
// that the rebuilt molecule stands where it stood. On failure the molecule error state is raised and the
// coordinates are left as they were.
void Cartesian_to_Zmatrix(Engine_Molecule& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                          std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);

}  // namespace Vardex_Rigid_Body
