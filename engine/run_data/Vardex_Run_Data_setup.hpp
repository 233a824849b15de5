// Run data written by the set-up and by the codes and reflection lists it builds; the species lists fill the slots it lends them.
#pragma once

#include <memory>

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the set-up writes.
struct Setup_Access {
  static constexpr auto& Run = Store::Run;
  static constexpr auto& Pattern = Store::Pattern;
  static constexpr auto& Phase = Store::Phase;
  static constexpr auto& Restraints = Store::Restraints;
  static constexpr auto& Phase_Pattern = Store::Phase_Pattern;
  static constexpr auto& Atoms = Store::Atoms;
  static constexpr auto& Orbitals = Store::Orbitals;
  static constexpr auto& Pattern_UVWXY = Store::Pattern_UVWXY;
  static constexpr auto& Intensity_Correction_Table = Store::Intensity_Correction_Table;
  static constexpr auto& Phase_Setup_Values = Store::Phase_Setup_Values;
  static constexpr auto& Atom_Setup = Store::Atom_Setup;
  static constexpr auto& Calc_Mode = Store::Calc_Mode;
  static constexpr auto& Refined_Atom_Parameters = Store::Refined_Atom_Parameters;
  // A phase copied to another slot takes its cell with it: the one way the set-up changes a phase's cell. The record
  // is made again in place, since its cell is not assigned.
  static void Copy_Phase(int from, int to) {
    if (from == to) return;
    Phase_Record& r = Store::Phase(to);
    std::destroy_at(&r);
    std::construct_at(&r, Store::View::Phase(from));
  }
  // The start values of a phase's refined cell constants in a pattern: its cell set again as it stands, which puts
  // the constants into the parameter list. The phase's cell record is not the set-up's to set.
  static void Set_Cell_Start_Values(int phase, int pattern, Vec<float>& values) {
    Cell_Setting setting;
    setting.Constants = Store::View::Phase_Pattern(phase, pattern).Cell;
    setting.Values = &values;
    Cell_Writer::Set(phase, pattern, setting, false);
  }
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Setup_Writes {
using namespace Vardex_Run_Data;
inline constexpr auto& Run = Setup_Access::Run;
inline constexpr auto& Pattern = Setup_Access::Pattern;
inline constexpr auto& Phase = Setup_Access::Phase;
inline constexpr auto& Restraints = Setup_Access::Restraints;
inline constexpr auto& Phase_Pattern = Setup_Access::Phase_Pattern;
inline constexpr auto& Atoms = Setup_Access::Atoms;
inline constexpr auto& Orbitals = Setup_Access::Orbitals;
inline constexpr auto& Pattern_UVWXY = Setup_Access::Pattern_UVWXY;
inline constexpr auto& Intensity_Correction_Table = Setup_Access::Intensity_Correction_Table;
inline constexpr auto& Phase_Setup_Values = Setup_Access::Phase_Setup_Values;
inline constexpr auto& Atom_Setup = Setup_Access::Atom_Setup;
inline constexpr auto& Calc_Mode = Setup_Access::Calc_Mode;
inline constexpr auto& Refined_Atom_Parameters = Setup_Access::Refined_Atom_Parameters;
inline void Copy_Phase(int from, int to) { Setup_Access::Copy_Phase(from, to); }
inline void Set_Cell_Start_Values(int phase, int pattern, Vec<float>& values) {
  Setup_Access::Set_Cell_Start_Values(phase, pattern, values);
}
}  // namespace Setup_Writes

}  // namespace Vardex_Run_Data
