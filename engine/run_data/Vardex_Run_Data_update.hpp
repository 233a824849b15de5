// Run data written by the update of the cycles (refined values and their sigmas), and no other module.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the update of the cycles writes: the refined values and their sigmas.
struct Update_Access {
  static constexpr Run_Record& Run = Store::Run;
  static constexpr FVec<Pattern_Record, D::NPATT>& Pattern = Store::Pattern;
  static constexpr FVec<Phase_Record, D::NPHT>& Phase = Store::Phase;
  static constexpr FVec<Phase_Restraints, D::NPHT>& Restraints = Store::Restraints;
  static constexpr FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>& Phase_Pattern = Store::Phase_Pattern;
  static constexpr FVec<Control_Atom_Record, D::NATS>& Atoms = Store::Atoms;
  // What follows from a refined cell: its volume and the phase's orthonormal frames.
  static constexpr FMat<float, D::NPHT, D::NPATT>& Phase_Cell_Volume = Store::Phase_Cell_Volume;
  static constexpr FVec<Phase_Setup_Record, D::NPHT>& Phase_Setup_Values = Store::Phase_Setup_Values;
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Update_Writes {
using namespace Vardex_Run_Data;
inline constexpr Run_Record& Run = Update_Access::Run;
inline constexpr FVec<Pattern_Record, D::NPATT>& Pattern = Update_Access::Pattern;
inline constexpr FVec<Phase_Record, D::NPHT>& Phase = Update_Access::Phase;
inline constexpr FVec<Phase_Restraints, D::NPHT>& Restraints = Update_Access::Restraints;
inline constexpr FMat<Phase_Pattern_Record, D::NPHT, D::NPATT>& Phase_Pattern = Update_Access::Phase_Pattern;
inline constexpr FVec<Control_Atom_Record, D::NATS>& Atoms = Update_Access::Atoms;
inline constexpr FMat<float, D::NPHT, D::NPATT>& Phase_Cell_Volume = Update_Access::Phase_Cell_Volume;
inline constexpr FVec<Phase_Setup_Record, D::NPHT>& Phase_Setup_Values = Update_Access::Phase_Setup_Values;
}  // namespace Update_Writes

}  // namespace Vardex_Run_Data
