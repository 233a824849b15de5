// Symmetry-mode phases (Jbt 6, -6): the polarisation vectors of the displacive and magnetic modes of each phase,
// its amplitude counts and selection flags, and the effective positions the mode kernels build from them.
#pragma once

#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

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

inline FVec<Mode_Phase, Vardex_Dimensions::NPHT> Phases{};

// Whether the effective positions each table holds for a phase are those of its current amplitudes: the fast
// kernel's coordinates, the refinement kernel's coordinates, its derivative table and the moments of the magnetic
// modes each have their own flag, so that no kernel takes a table another one marked valid.
struct Table_Flags {
  FVec<bool, Vardex_Dimensions::NPHT> Fast_Positions{}, Refinement_Positions{}, Derivatives{}, Moments{};
};
inline Table_Flags Valid{};

// Every table is made again at its next use: at the start of each cycle and of each annealing evaluation.
inline void Clear_Mode_Tables() { Valid = Table_Flags{}; }

// Forgets the modes of every phase (a new run reading its first phase).
inline void Reset_Mode_Phases() {
  for (Mode_Phase& p : Phases) p = Mode_Phase{};
  Clear_Mode_Tables();
}

}  // namespace Vardex_Symmetry_Modes
