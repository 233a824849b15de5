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
  static Cell_Made Set_Cell(int phase, int pattern, const Cell_Setting& setting) {
    return Cell_Writer::Set(phase, pattern, setting, true);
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
// A cycle's refined cell of a phase in a pattern, with its sigmas: the refined constants' values and sigmas in the
// parameter list, and for the pattern the phase's cell follows the phase's cell record and the working frames made
// from it, set together.
inline Cell_Made Set_Cell(int phase, int pattern, const Cell_Setting& setting) {
  return Update_Access::Set_Cell(phase, pattern, setting);
}
}  // namespace Update_Writes

}  // namespace Vardex_Run_Data
