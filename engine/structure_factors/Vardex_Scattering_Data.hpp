// Chemical species of every pattern and their scattering data: the species slots the structure-factor kernels read; owner of Scattering_Data_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Scattering_Data {

// One chemical species of a pattern. The user-supplied scattering-factor entries of a pattern are its
// first slots, so the slots are the pattern's entry records themselves: Symbol is the name, Table the
// coefficients or tabulated values, Abscissa the nodes, N_Table their count, Value1 f' (or the scattering
// length) and Value2 f''.
using Species_Slot = Vardex_Run_Data::Scattering_Entry;

// Number of the form-factor keywords; 1-8 are objects of the nuclear density, 9-15 magnetic form factors.
inline constexpr int N_Form_Keywords = 15;
inline const vx::rt::FVec<vx::rt::Text<4>, N_Form_Keywords> Form_Factor_Keywords{
    {vx::rt::Text<4>("SPHS"), vx::rt::Text<4>("PARA"), vx::rt::Text<4>("ELLI"), vx::rt::Text<4>("CYLI"),
     vx::rt::Text<4>("SASH"), vx::rt::Text<4>("TORE"), vx::rt::Text<4>("SPHE"), vx::rt::Text<4>("ANOM"),
     vx::rt::Text<4>("MPOL"), vx::rt::Text<4>("DIPO"), vx::rt::Text<4>("QUAD"), vx::rt::Text<4>("HXAP"),
     vx::rt::Text<4>("OCTU"), vx::rt::Text<4>("DISP"), vx::rt::Text<4>("MULT")}};

struct Scattering_Data_Access;  // this module's write key, defined where it writes

struct Scattering_Data_Variables {
  // Slots in use per pattern (0..N_SPE).
  vx::rt::FVec<int, Vardex_Dimensions::NPATT> Species_Count{};
  // Nuclear species of each atom (global atom index) in each pattern: k a plain species, -k a form-factor
  // object whose chemical species is slot k, 0 none.
  vx::rt::FMat<int, Vardex_Dimensions::NATS, Vardex_Dimensions::NPATT> Atom_Species{};
  // Magnetic species of each atom in each pattern: k the spin form factor of slot k, -k an MPOL object, 0 none.
  vx::rt::FMat<int, Vardex_Dimensions::NATS, Vardex_Dimensions::NPATT> Atom_Mag_Species{};
  // Row of the magnetic form-factor table that filled magnetic slot k (any pattern; the last set-up decides).
  vx::rt::FVec<int, Vardex_Dimensions::N_SPE> Species_Mag_Table_Index{};
};

// Written only by this module's files and by the tests' key.
using Scattering_Data_Store = 
    vx::rt::Owned_State<Scattering_Data_Variables, Scattering_Data_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<int, Vardex_Dimensions::NPATT>& Species_Count =
    Scattering_Data_Store::View.Species_Count;
inline constexpr const vx::rt::FMat<int, Vardex_Dimensions::NATS, Vardex_Dimensions::NPATT>& Atom_Species =
    Scattering_Data_Store::View.Atom_Species;
inline constexpr const vx::rt::FMat<int, Vardex_Dimensions::NATS, Vardex_Dimensions::NPATT>& Atom_Mag_Species =
    Scattering_Data_Store::View.Atom_Mag_Species;
inline constexpr const vx::rt::FVec<int, Vardex_Dimensions::N_SPE>& Species_Mag_Table_Index =
    Scattering_Data_Store::View.Species_Mag_Table_Index;

// Restores the variables above to their defaults.
void Reset_Scattering_Data_Variables();

inline const Species_Slot& Slot(int k, int pattern) { return Vardex_Run_Data::Pattern(pattern).Scat(k); }
inline const vx::rt::Text<4>& Species_Name(int k, int pattern) { return Slot(k, pattern).Symbol; }
inline const float& Species_Coef(int i, int k, int pattern) { return Slot(k, pattern).Table(i); }
inline const float& Species_Node_X(int i, int k, int pattern) { return Slot(k, pattern).Abscissa(i); }
inline const int& Species_Node_Count(int k, int pattern) { return Slot(k, pattern).N_Table; }
inline const float& Species_Fp(int k, int pattern) { return Slot(k, pattern).Value1; }
inline const float& Species_Fpp(int k, int pattern) { return Slot(k, pattern).Value2; }
// Atoms of the phase whose species text is a form-factor keyword.
inline const int& Phase_Object_Count(int phase) { return Vardex_Run_Data::Phase(phase).Phase_Counter; }

// The species slots of a pattern.
using Species_Slots = vx::rt::FVec<Species_Slot, Vardex_Run_Data::N_SCAT>;

// The set-up's records that the species list fills, lent for one call by the set-up that owns them: the
// pattern's species slots and the count of the phase's form-factor objects.
struct Species_Records {
  Species_Slots& Slots;
  int& Object_Count;
};

// Builds the species list of the pattern from the atoms of the phase (a new list for the first phase that
// takes species in the pattern, else it continues the list) into the lent records of that pattern and phase,
// and writes the coefficients used on unit 7.
// nuser: |Nsc| of the pattern; anode: column 1..5 of the dispersion table (Cr, Fe, Cu, Mo, Ag);
// radiation: |Jtyp| of the phase in the pattern (1 or 3 neutrons, 4 electrons, other values X-rays).
// An unknown species or a seventeenth slot stops the run.
void Set_Chemical_Species(int pattern, int phase, int natoms, int nuser, int anode, int radiation,
                          const Species_Records& lent);

// Fills a user-supplied X-ray slot of the pattern's lent slots from the internal X-ray table by its name (turned
// to lower case); f' and f'' stay as given. A name the table lacks stops the run.
void Report_Missing_Coefficients(int slot, int pattern, Species_Slots& slots);

// Linear interpolation of the tabulated factor of the slot at x (R* = 1000/d), constant beyond the end
// nodes. f keeps its value when the slot has no table or x falls in no interval.
void Scattering_Factor_Interp(int pattern, float x, int slot, float& f);

// <j0> of magnetic species k at s2 = (sin theta / lambda)^2: the tabulated factor when the pattern's Nsc names the
// species' table, else the four-term expansion; 1 for no species (or a slot beyond the species table).
float Magnetic_Form_Factor(int pattern, int k, float s2);

}  // namespace Vardex_Scattering_Data
