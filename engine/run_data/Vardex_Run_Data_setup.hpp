// Run data written by the set-up, the codes, the reflection lists and the scattering data it builds, and no other module.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the set-up writes.
struct Setup_Access {
  static constexpr Run_Record& Run = Store::Run;
  static constexpr FVec<Pattern_Record, D::NPATT>& Pattern = Store::Pattern;
  static constexpr FVec<Phase_Record, D::NPHT>& Phase = Store::Phase;
  static constexpr FVec<Phase_Restraints, D::NPHT>& Restraints = Store::Restraints;
  static constexpr FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>& Phase_Pattern = Store::Phase_Pattern;
  static constexpr FVec<Control_Atom_Record, D::NATS>& Atoms = Store::Atoms;
  static constexpr FVec<Pattern_UVWXY_Record, D::NPATT>& Pattern_UVWXY = Store::Pattern_UVWXY;
  static constexpr FVec<Intensity_Correction_Record, D::NPATT>& Intensity_Correction_Table = Store::Intensity_Correction_Table;
  static constexpr FVec<Phase_Setup_Record, D::NPHT>& Phase_Setup_Values = Store::Phase_Setup_Values;
  static constexpr FVec<Atom_Setup_Record, D::NATS>& Atom_Setup = Store::Atom_Setup;
  static constexpr FMat<float, D::NPHT, D::NPATT>& Phase_Cell_Volume = Store::Phase_Cell_Volume;
  static constexpr FVec<int, D::NPATT>& Calc_Mode = Store::Calc_Mode;
  static constexpr FVec<int, D::NPHT>& Refined_Atom_Parameters = Store::Refined_Atom_Parameters;
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Setup_Writes {
using namespace Vardex_Run_Data;
inline constexpr Run_Record& Run = Setup_Access::Run;
inline constexpr FVec<Pattern_Record, D::NPATT>& Pattern = Setup_Access::Pattern;
inline constexpr FVec<Phase_Record, D::NPHT>& Phase = Setup_Access::Phase;
inline constexpr FVec<Phase_Restraints, D::NPHT>& Restraints = Setup_Access::Restraints;
inline constexpr FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>& Phase_Pattern = Setup_Access::Phase_Pattern;
inline constexpr FVec<Control_Atom_Record, D::NATS>& Atoms = Setup_Access::Atoms;
inline constexpr FVec<Pattern_UVWXY_Record, D::NPATT>& Pattern_UVWXY = Setup_Access::Pattern_UVWXY;
inline constexpr FVec<Intensity_Correction_Record, D::NPATT>& Intensity_Correction_Table = Setup_Access::Intensity_Correction_Table;
inline constexpr FVec<Phase_Setup_Record, D::NPHT>& Phase_Setup_Values = Setup_Access::Phase_Setup_Values;
inline constexpr FVec<Atom_Setup_Record, D::NATS>& Atom_Setup = Setup_Access::Atom_Setup;
inline constexpr FMat<float, D::NPHT, D::NPATT>& Phase_Cell_Volume = Setup_Access::Phase_Cell_Volume;
inline constexpr FVec<int, D::NPATT>& Calc_Mode = Setup_Access::Calc_Mode;
inline constexpr FVec<int, D::NPHT>& Refined_Atom_Parameters = Setup_Access::Refined_Atom_Parameters;
}  // namespace Setup_Writes

}  // namespace Vardex_Run_Data
