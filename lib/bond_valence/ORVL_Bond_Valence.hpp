// Bond-valence module: the ion, parameter and energy tables, the work list of a structure, pair tables, bond-valence sums with distortion and instability indices, and energy-landscape and bond-valence-sum maps.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Bond_Valence {

// ---- Module error state, shared by every routine of the module ----

inline bool Err_BV = false;
inline vx::rt::Text<150> Err_BV_Mess;
inline void init_err_bv() {
  Err_BV = false;
  Err_BV_Mess = "";
}

// ---- Reference data ----

// A value of the ion or energy tables that the suite's printed rows do not give. It is never a
// value of its own: the readers that need it refuse the ion instead of computing with it.
inline constexpr float Not_Transcribed = -1.0f;
inline constexpr int Not_Transcribed_Valence = -99;

// The 14 anions that number the columns of the cation-anion tables, and their radii.
const vx::rt::FVec<vx::rt::Text<4>, 14>& BV_Anion_Symbols();
inline constexpr vx::rt::FVec<float, 14> BV_Anion_Radii{1.4f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f,
                                                       2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.8f};
// The only anion of the energy table.
inline constexpr std::string_view BVEL_Anion_Symbol = "O-2 ";
// Texts 0 to 35 (80 characters each, 0 "Unknown") that the tables' reference numbers cite.
const vx::rt::Vec<vx::rt::Text<80>>& BV_Reference_Texts();
// "   => Reference: " and text k without its trailing blanks; a number outside 0 to 35 cites "Unknown".
std::string Reference_Line(int k);

// One ion of the ion table.
struct BV_Species_Record {
  int Z = 0;
  vx::rt::Text<4> Symb;
  int Charge = 0;
  int Element_Valence = 0;
  float Atomic_Weight = 0.0f;
  int Principal_Quantum_Number = 0;
  int Periodic_Group = 0;
  int Element_Kind = 0;  // 0 hydrogen and pseudo-ions, 1 main group, 2 transition metal, 3 La-Yb, Th, U
  float Eff_Radius = 0.0f;
  float Rmin_Term = 0.0f;  // the ion's softness term in the Rmin of an energy pair
};

// One cation of the energy table, its values against O-2.
struct BVEL_Record {
  vx::rt::Text<5> Symb;
  float Nc = 0.0f;
  float R0 = 0.0f;
  float R_Cutoff = 0.0f;
  float D0 = 0.0f;
  float Rmin = 0.0f;
  float Alpha = 0.0f;
  int Ref_Index = 0;
};

// One cation of the bond-valence table; element j of each array belongs to anion j. A d0 of 0 means
// that the table has no parameter for the pair.
struct BV_Record {
  vx::rt::Text<4> Symb;
  vx::rt::FVec<float, 14> d0{};
  vx::rt::FVec<float, 14> B0{};
  vx::rt::FVec<int, 14> Ref_Index{};
};

// One cation of the soft bond-valence table; all five values 0 mean no parameters for the pair.
struct Soft_BV_Record {
  vx::rt::Text<4> Symb;
  vx::rt::FVec<float, 14> R0{};
  vx::rt::FVec<float, 14> B0{};
  vx::rt::FVec<float, 14> Av_Coord{};
  vx::rt::FVec<float, 14> R_Cutoff{};
  vx::rt::FVec<int, 14> Ref{};
};

// The four tables, each allocated and filled by its load (again in place when allocated) and freed by
// its release; a release of a table that is not allocated does nothing.
inline vx::rt::Vec<BV_Species_Record> BV_Species_Table;  // 183 ions
inline vx::rt::Vec<BVEL_Record> BVEL_Table;              // 132 cations
inline vx::rt::Vec<BV_Record> BV_Table;                  // 247 cations
inline vx::rt::Vec<Soft_BV_Record> Soft_BV_Table;        // 168 cations

void Load_BV_Species_Table();
void Release_BV_Species_Table();
void Load_BVEL_Table();
void Release_BVEL_Table();
void Load_BV_Table();
void Release_BV_Table();
void Load_Soft_BV_Table();
void Release_Soft_BV_Table();

// The readers' scans: the first entry whose key equals the 4 characters given, case and blanks
// counting (a key of another length equals nothing), 0 when none. The energy table's 5-character keys
// equal a 4-character key followed by a blank. The table scanned must be loaded.
int BV_Anion_Position(std::string_view key);
int BV_Table_Entry(std::string_view key);
int BV_Species_Entry(std::string_view key);
int BVEL_Entry(std::string_view key);
int Soft_BV_Entry(std::string_view key);

// ---- The work list ----

// A structure's atoms prepared for bond-valence work. Species 1 to Num_Cations are the cations, then the
// anions, each group in ascending order. Per atom: Index_Slots(1) the species number, Free_Values(1) and
// (2) the normalised occupancy and its deviation, Free_Values(3) the effective coordination (cost
// functions), Free_Values(5) above 0.01 leaves the atom out of GII_Cost.
struct BV_Atom_List {
  int Num_Atoms = 0;
  int Num_Species = 0;
  int Num_Anions = 0;
  int Num_Cations = 0;
  float Tolerance = 20.0f;  // percent on the sum of two radii
  float N_Atoms_UCell = 0.0f;
  vx::rt::Vec<vx::rt::Text<4>> Species;
  vx::rt::Vec<float> Radius;
  vx::rt::Vec<ORVL_Atoms::Atom_Record> Atoms;
};

// The most species a list holds.
inline constexpr int Max_BV_Species = 50;

// Counts and defaults; n records at the Atom_Record defaults (an array still allocated keeps its size when it
// holds n records or more).
void Init_BV_Atom_List(int n, BV_Atom_List& list);
// Releases the atoms and sets Num_Atoms to 0; Species and Radius stay.
void Release_BV_Atom_List(BV_Atom_List& list);

// Species keys, counts, radii, species numbers and normalised occupancies from the atoms' chemical
// symbols and charges. The switches act by being given. Failures (an atom without charge, an anion
// outside the 14, more than Max_BV_Species species, a first occupancy of 0 with mul_g) set the error
// state, which is never cleared here; species, counts and species numbers then keep their old values.
void Set_BV_Species(BV_Atom_List& list, std::optional<int> mul_g = std::nullopt,
                    std::optional<float> tolerance = std::nullopt, std::optional<bool> covalent = std::nullopt,
                    std::optional<bool> soft = std::nullopt);

// The ion table's radius of the key (compared blank-padded to 4 characters); below 0.01, not found, or not
// transcribed gives 1.0. The ion table must be loaded.
void Species_Table_Radius(std::string_view key, float& radius);

// s = exp((d0 - d)/b0), ss = s sd / b0.
void Valence_And_Sigma(float d0, float b0, float d, float sd, float& s, float& ss);

// ---- Pair tables ----

// N x N tables of the current list, symmetric; only cation-anion cells (and user-given pairs) written.
inline vx::rt::Mat<float> BVS_Pair_d0;
inline vx::rt::Mat<float> BVS_Pair_B0;
inline vx::rt::Mat<int> BVS_Pair_Ref_Index;
inline vx::rt::Mat<float> BVEL_Pair_Nc;
inline vx::rt::Mat<float> BVEL_Pair_R0;
inline vx::rt::Mat<float> BVEL_Pair_R_Cutoff;
inline vx::rt::Mat<float> BVEL_Pair_D0;
inline vx::rt::Mat<float> BVEL_Pair_Rmin;
inline vx::rt::Mat<float> BVEL_Pair_Alpha;
// The energy set-up keeps its own references, so that a bond-valence report after it still cites its own.
inline vx::rt::Mat<int> BVEL_Pair_Ref_Index;

// d0, B0 and reference of every cation-anion pair from the bond-valence table, or with soft first from the
// soft table. User lines ("cation anion d0 [B0]", the first n lines) give pairs the tables lack and
// override the tables' values. A pair that neither the tables nor the lines give is refused
// (" Bond-Valence parameters not found for pair: " cation-anion): no sum is ever made of a made-up d0.
void Set_BV_Pair_Table(const BV_Atom_List& list, std::optional<bool> soft = std::nullopt);
void Set_BV_Pair_Table(const BV_Atom_List& list, int n, std::span<const std::string> lines,
                       std::optional<bool> soft = std::nullopt);
// Applies the first n lines to the bond-valence pair tables, which must exist for the list.
void Set_BV_User_Pairs(const BV_Atom_List& list, int n, std::span<const std::string> lines);

// The energy-landscape parameters (Nc, R0, cutoff, D0, Rmin, alpha, reference) of every cation-anion pair,
// from the energy table, or with soft derived from the soft and ion tables. User lines ("cation anion Nc R0
// Rcutoff D0 Rmin alpha") give cations that the tables lack; an ion whose values are not transcribed is
// refused with a line that names it.
void Set_Soft_BV_Pair_Table(const BV_Atom_List& list, std::optional<bool> soft = std::nullopt);
void Set_Soft_BV_Pair_Table(const BV_Atom_List& list, int n, std::span<const std::string> lines,
                            std::optional<bool> soft = std::nullopt);
void Set_Soft_BV_User_Pairs(const BV_Atom_List& list, int n, std::span<const std::string> lines);

// The soft derivation of an energy pair: Rmin from the soft R0, b and Nc, the cation's charge vc and the two
// ions' softness terms; D0 from the charges, principal quantum numbers, b and Rmin by the cation's kind.
float Soft_Pair_Rmin(float r0, float b, float nc, int vc, float sc, float sa);
float Soft_Pair_D0(int kind, int vc, int va, int nc, int na, float b, float rmin);

// ---- Sums and instability indices ----

// The bond-valence report of the list over the geometry module's Coordination_Table (filled for the same
// atoms): a listing on unit when given, and the summary file (file code + "_sum.bvs", or "summary.bvs").
// With n and lines, the lines are applied as Set_BV_User_Pairs does first. Clears the error state on entry.
void Calc_BVS(const BV_Atom_List& list, std::optional<int> unit = std::nullopt, std::optional<int> n = std::nullopt,
              std::span<const std::string> lines = {}, std::optional<std::string_view> file_code = std::nullopt);

// Instability index of the configuration (absolute form, or rms when given) and the like-sign repulsion;
// writes Free_Values(3) of the atoms.
void GII_Cost(BV_Atom_List& list, float& gii, float* repulsion = nullptr, std::optional<bool> rms = std::nullopt);
// The absolute index and a Coulomb energy of like-sign pairs; writes Free_Values(3) of the atoms.
void GII_Coulomb_Cost(BV_Atom_List& list, float& gii, float& energy);

// ---- Maps ----

// The energy landscape of a mobile ion of the given species over an ndimx x ndimy x ndimz grid of the
// cell: always file_code + "_bvel.pgrid"; with map_form also file_code + ".map" (true: the grid as a block,
// false: as a list of points); with delta and all three window outputs, the lowest energy, the points
// within delta of it and their volume. Needs Set_Soft_BV_Pair_Table for the list.
void Calc_BVEL_Map(const BV_Atom_List& list, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                   const ORVL_Cell_Metrics::Cell_Type& cell, std::string_view file_code, int ndimx, int ndimy,
                   int ndimz, std::string_view species, float rc, std::optional<float> delta = std::nullopt,
                   float* available_volume = nullptr, float* minimum_energy = nullptr, int* pixel_count = nullptr,
                   std::optional<bool> map_form = std::nullopt);

// The bond-valence sum of a test ion of the given species over the grid: file_code + ".map" and
// file_code + "_bvs.pgrid". With delta only the points within delta of the valence and without repulsion
// keep their sum (and give the available volume when asked); without it the favourable positions are
// listed. Needs Set_BV_Pair_Table for the list.
void Calc_BVS_Map(const BV_Atom_List& list, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                  const ORVL_Cell_Metrics::Cell_Type& cell, std::string_view file_code, int ndimx, int ndimy,
                  int ndimz, std::string_view species, float rc, std::optional<float> delta = std::nullopt,
                  float* available_volume = nullptr);

}  // namespace ORVL_Bond_Valence
