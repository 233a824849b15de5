// Run data written by the input: the control-file reader, the data-file reader and the driver's command line.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the input writes.
struct Input_Access {
  static constexpr auto& Run = Store::Run;
  static constexpr auto& Pattern = Store::Pattern;
  static constexpr auto& Phase = Store::Phase;
  static constexpr auto& Restraints = Store::Restraints;
  static constexpr auto& Phase_Pattern = Store::Phase_Pattern;
  static constexpr auto& Phase_Pattern_Hkl_File = Store::Phase_Pattern_Hkl_File;
  static constexpr auto& Atoms = Store::Atoms;
  static constexpr auto& SASH = Store::SASH;
  static constexpr auto& Orbitals = Store::Orbitals;
  static Cell_Made Set_Cell(int phase, int pattern, const Cell_Setting& setting) {
    return Cell_Writer::Set(phase, pattern, setting, false);
  }
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Input_Writes {
using namespace Vardex_Run_Data;
inline constexpr auto& Run = Input_Access::Run;
inline constexpr auto& Pattern = Input_Access::Pattern;
inline constexpr auto& Phase = Input_Access::Phase;
inline constexpr auto& Restraints = Input_Access::Restraints;
inline constexpr auto& Phase_Pattern = Input_Access::Phase_Pattern;
inline constexpr auto& Phase_Pattern_Hkl_File = Input_Access::Phase_Pattern_Hkl_File;
inline constexpr auto& Atoms = Input_Access::Atoms;
inline constexpr auto& SASH = Input_Access::SASH;
inline constexpr auto& Orbitals = Input_Access::Orbitals;
// A phase's cell in a pattern as the control file gives it (constrained by its crystal system, the phase's cell
// record made from the pattern it follows), or as a structure file gives it; the set-up makes the working frames
// from the phase's.
inline Cell_Made Set_Cell(int phase, int pattern, const Cell_Setting& setting) {
  return Input_Access::Set_Cell(phase, pattern, setting);
}
}  // namespace Input_Writes

}  // namespace Vardex_Run_Data
