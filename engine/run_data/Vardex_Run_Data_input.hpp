// Run data written by the input: the control-file reader, the data-file reader and the driver's command line.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the input writes.
struct Input_Access {
  static constexpr Run_Record& Run = Store::Run;
  static constexpr FVec<Pattern_Record, D::NPATT>& Pattern = Store::Pattern;
  static constexpr FVec<Phase_Record, D::NPHT>& Phase = Store::Phase;
  static constexpr FVec<Phase_Restraints, D::NPHT>& Restraints = Store::Restraints;
  static constexpr FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>& Phase_Pattern = Store::Phase_Pattern;
  static constexpr FMat<Text<512>, D::NPHT, D::NPATT>& Phase_Pattern_Hkl_File = Store::Phase_Pattern_Hkl_File;
  static constexpr FVec<Control_Atom_Record, D::NATS>& Atoms = Store::Atoms;
  static constexpr FVec<SASH_Object, N_OBJECTS>& SASH = Store::SASH;
  static constexpr FVec<Orbital_Object, N_OBJECTS>& Orbitals = Store::Orbitals;
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Input_Writes {
using namespace Vardex_Run_Data;
inline constexpr Run_Record& Run = Input_Access::Run;
inline constexpr FVec<Pattern_Record, D::NPATT>& Pattern = Input_Access::Pattern;
inline constexpr FVec<Phase_Record, D::NPHT>& Phase = Input_Access::Phase;
inline constexpr FVec<Phase_Restraints, D::NPHT>& Restraints = Input_Access::Restraints;
inline constexpr FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>& Phase_Pattern = Input_Access::Phase_Pattern;
inline constexpr FMat<Text<512>, D::NPHT, D::NPATT>& Phase_Pattern_Hkl_File = Input_Access::Phase_Pattern_Hkl_File;
inline constexpr FVec<Control_Atom_Record, D::NATS>& Atoms = Input_Access::Atoms;
inline constexpr FVec<SASH_Object, N_OBJECTS>& SASH = Input_Access::SASH;
inline constexpr FVec<Orbital_Object, N_OBJECTS>& Orbitals = Input_Access::Orbitals;
}  // namespace Input_Writes

}  // namespace Vardex_Run_Data
