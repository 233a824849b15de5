// Run data written by the update of the cycles (refined values and their sigmas), and no other module.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the update of the cycles writes: the refined values and their sigmas.
struct Update_Access {
  static constexpr auto& Run = Store::Run;
  static constexpr auto& Pattern = Store::Pattern;
  static constexpr auto& Phase = Store::Phase;
  static constexpr auto& Restraints = Store::Restraints;
  static constexpr auto& Phase_Pattern = Store::Phase_Pattern;
  static constexpr auto& Atoms = Store::Atoms;
  // What follows from a refined cell: the phase's orthonormal frames.
  static constexpr auto& Phase_Setup_Values = Store::Phase_Setup_Values;
  static void Set_Phase_Cell(int phase, const ORVL_Cell_Metrics::Cell_Type& cell) {
    Store::Phase(phase).Cell.cell_ = cell;
    Set_Working_Frames(Store::Phase_Setup_Values(phase), cell);
  }
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Update_Writes {
using namespace Vardex_Run_Data;
inline constexpr auto& Run = Update_Access::Run;
inline constexpr auto& Pattern = Update_Access::Pattern;
inline constexpr auto& Phase = Update_Access::Phase;
inline constexpr auto& Restraints = Update_Access::Restraints;
inline constexpr auto& Phase_Pattern = Update_Access::Phase_Pattern;
inline constexpr auto& Atoms = Update_Access::Atoms;
inline constexpr auto& Phase_Setup_Values = Update_Access::Phase_Setup_Values;
// A cycle's refined cell of the phase and the working frames made from it, set together.
inline void Set_Phase_Cell(int phase, const ORVL_Cell_Metrics::Cell_Type& cell) {
  Update_Access::Set_Phase_Cell(phase, cell);
}
}  // namespace Update_Writes

}  // namespace Vardex_Run_Data
