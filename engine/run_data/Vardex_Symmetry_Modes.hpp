// Symmetry-mode phases (Jbt 6, -6): the polarisation vectors of the displacive and magnetic modes of each phase,
// its amplitude counts and selection flags, and the effective positions the mode kernels build from them. The
// control-file reader owns the modes (Mode_Phases_Store); the tables' flags (Mode_Tables_Store) change only through
// their operations, which the symmetry-mode structure factors call.
#pragma once

#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Symmetry_Modes {

using vx::rt::FVec;
using vx::rt::Text;
using vx::rt::V3;

// Mode m takes amplitude m, kept in phase slot 97 + m: the slots of a phase hold at most 1703 amplitudes, and mode
// numbers beyond the 1800 slots name nothing.
inline constexpr int Max_Mode_Number = 1800;
inline constexpr int Max_Amplitudes = Vardex_Dimensions::MPAR - 97;  // 1703

// One polarisation vector of a mode on an atom: V holds (dx, dy, dz) of a displacive mode or (Mx, My, Mz) of a
// magnetic one.
struct Mode_Record {
  int Nm = 0;
  Text<6> Atm;
  Text<12> Irrep;
  float Coeff = 0.0f;
  V3<float> V{};
};

struct Mode_Phase {
  std::vector<Mode_Record> Vector_Modes;    // V_MODES, 1 .. N_Vector in [0 .. N_Vector - 1]
  std::vector<Mode_Record> Magnetic_Modes;  // M_MODES (Jbt -6)
  int N_Vector = 0, N_Magnetic = 0, N_Amplitudes = 0, N_Mag_Amplitudes = 0;
  float Mag_Max_Amplitude = 2.0f;
  bool Mag_Max_Amplitude_Given = false;
  // Per amplitude 1, 0 or -1 (or the values read when the first is 1, 2, -1 or -2), NATS of them.
  FVec<int, Vardex_Dimensions::NATS> Selection{};
};

struct Mode_Phases_Access;  // the reader's write key, defined where it reads the modes
struct Mode_Phases_Variables {
  FVec<Mode_Phase, Vardex_Dimensions::NPHT> Phases{};
};
// Written only by the reader of the modes and by the tests' key.
using Mode_Phases_Store = vx::rt::Owned_State<Mode_Phases_Variables, Mode_Phases_Access, ::Vardex_Test_Access>;
inline constexpr const FVec<Mode_Phase, Vardex_Dimensions::NPHT>& Phases = Mode_Phases_Store::View.Phases;

// Whether the effective positions each table holds for a phase are those of its current amplitudes: the fast
// kernel's coordinates, the refinement kernel's coordinates, its derivative table and the moments of the magnetic
// modes each have their own flag, so that no kernel takes a table another one marked valid.
struct Table_Flags {
  FVec<bool, Vardex_Dimensions::NPHT> Fast_Positions{}, Refinement_Positions{}, Derivatives{}, Moments{};
};
struct Mode_Tables_Access;  // the flags' write key, defined with their operations below
struct Mode_Tables_Variables {
  Table_Flags Valid{};
};
// Written only through the operations below and by the tests' key.
using Mode_Tables_Store = vx::rt::Owned_State<Mode_Tables_Variables, Mode_Tables_Access, ::Vardex_Test_Access>;
inline constexpr const Table_Flags& Valid = Mode_Tables_Store::View.Valid;

// Every table is made again at its next use: at the start of each cycle and of each annealing evaluation.
void Clear_Mode_Tables();

// A kernel that has made a table of a phase from its current amplitudes marks it valid.
enum class Mode_Table { Fast_Positions, Refinement_Positions, Derivatives, Moments };
void Mark_Mode_Table(Mode_Table table, int phase);

// Forgets the modes of every phase and their tables (a new run reading its first phase).
void Reset_Mode_Phases();

}  // namespace Vardex_Symmetry_Modes
