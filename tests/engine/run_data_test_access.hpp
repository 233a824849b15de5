// Tests' write access to every record of the run data, under the names the engine's records have.
#pragma once

#include <memory>

#include "run_data/Vardex_Run_Data.hpp"

// The tests set up run data as a control file and the set-up would, and reset it through the presets.
struct Vardex_Run_Data_Test_Access {
  static constexpr auto& Run = Vardex_Run_Data::Store::Run;
  static constexpr auto& Pattern = Vardex_Run_Data::Store::Pattern;
  static constexpr auto& Phase = Vardex_Run_Data::Store::Phase;
  static constexpr auto& Restraints = Vardex_Run_Data::Store::Restraints;
  static constexpr auto& Phase_Pattern = Vardex_Run_Data::Store::Phase_Pattern;
  static constexpr auto& Phase_Pattern_Hkl_File = Vardex_Run_Data::Store::Phase_Pattern_Hkl_File;
  static constexpr auto& Atoms = Vardex_Run_Data::Store::Atoms;
  static constexpr auto& SASH = Vardex_Run_Data::Store::SASH;
  static constexpr auto& Orbitals = Vardex_Run_Data::Store::Orbitals;
  static constexpr auto& Pattern_UVWXY = Vardex_Run_Data::Store::Pattern_UVWXY;
  static constexpr auto& Intensity_Correction_Table = Vardex_Run_Data::Store::Intensity_Correction_Table;
  static constexpr auto& Phase_Setup_Values = Vardex_Run_Data::Store::Phase_Setup_Values;
  static constexpr auto& Atom_Setup = Vardex_Run_Data::Store::Atom_Setup;
  static constexpr auto& Calc_Mode = Vardex_Run_Data::Store::Calc_Mode;
  static constexpr auto& Refined_Atom_Parameters = Vardex_Run_Data::Store::Refined_Atom_Parameters;
  // A volume for a fixture that needs one without a cell to make it.
  static float& Cell_Volume(Vardex_Run_Data::Pattern_Cell& c) { return c.volume_; }
  // A fixture's cell of a phase in a pattern, its volume made with it, without the run data's routine.
  static void Set(Vardex_Run_Data::Pattern_Cell& c, const vx::rt::FVec<float, 6>& constants) { c.set(constants); }
  static void Set(Vardex_Run_Data::Pattern_Cell& c, int j, float value) { c.set(j, value); }
  // The run data's routine that sets a phase's cell, as the owners' views reach it.
  static Vardex_Run_Data::Cell_Made Set_Cell(int phase, int pattern, const Vardex_Run_Data::Cell_Setting& setting,
                                             bool working_frames) {
    return Vardex_Run_Data::Cell_Writer::Set(phase, pattern, setting, working_frames);
  }
  // A phase's cell as a fixture lays it out, field by field where it needs no whole cell.
  static ORVL_Cell_Metrics::Cell_Type& Cell(Vardex_Run_Data::Phase_Cell& c) { return c.cell_; }
};

// Test files alias this namespace as RD: it reads as the run-data module and writes every record.
namespace Vardex_Run_Data::Test_Writes {
using namespace Vardex_Run_Data;
inline constexpr auto& Run = Vardex_Run_Data_Test_Access::Run;
inline constexpr auto& Pattern = Vardex_Run_Data_Test_Access::Pattern;
inline constexpr auto& Phase = Vardex_Run_Data_Test_Access::Phase;
inline constexpr auto& Restraints = Vardex_Run_Data_Test_Access::Restraints;
inline constexpr auto& Phase_Pattern = Vardex_Run_Data_Test_Access::Phase_Pattern;
inline constexpr auto& Phase_Pattern_Hkl_File = Vardex_Run_Data_Test_Access::Phase_Pattern_Hkl_File;
inline constexpr auto& Atoms = Vardex_Run_Data_Test_Access::Atoms;
inline constexpr auto& SASH = Vardex_Run_Data_Test_Access::SASH;
inline constexpr auto& Orbitals = Vardex_Run_Data_Test_Access::Orbitals;
inline constexpr auto& Pattern_UVWXY = Vardex_Run_Data_Test_Access::Pattern_UVWXY;
inline constexpr auto& Intensity_Correction_Table = Vardex_Run_Data_Test_Access::Intensity_Correction_Table;
inline constexpr auto& Phase_Setup_Values = Vardex_Run_Data_Test_Access::Phase_Setup_Values;
inline constexpr auto& Atom_Setup = Vardex_Run_Data_Test_Access::Atom_Setup;
inline constexpr auto& Calc_Mode = Vardex_Run_Data_Test_Access::Calc_Mode;
inline constexpr auto& Refined_Atom_Parameters = Vardex_Run_Data_Test_Access::Refined_Atom_Parameters;
// A phase record made afresh, as a fixture starts one: the record is not assigned whole, its cell being its owners'.
inline void Clear_Phase_Record(Phase_Record& ph) {
  std::destroy_at(&ph);
  std::construct_at(&ph);
}
// Phase `from` copied whole to slot `to`, its cell with it.
inline void Copy_Phase_Record(int from, int to) {
  if (from == to) return;
  Phase_Record& r = Phase(to);
  std::destroy_at(&r);
  std::construct_at(&r, Vardex_Run_Data::Phase(from));
}
// The cell record of a phase, written as the input and the update would.
inline ORVL_Cell_Metrics::Cell_Type& Phase_Cell(Phase_Record& ph) { return Vardex_Run_Data_Test_Access::Cell(ph.Cell); }
inline ORVL_Cell_Metrics::Cell_Type& Phase_Cell(int phase) { return Phase_Cell(Phase(phase)); }
// The cell of a phase in a pattern as a fixture lays it out: the six constants, or one of them changed, the volume
// made with them.
inline void Set_Cell(Pattern_Cell& cell, const FVec<float, 6>& constants) {
  Vardex_Run_Data_Test_Access::Set(cell, constants);
}
inline void Set_Cell(Pattern_Cell& cell, int j, float value) { Vardex_Run_Data_Test_Access::Set(cell, j, value); }
// A phase's cell in a pattern set as its owners set it (the reader and the set-up without the working frames, the
// update with them), everything kept beside it with it.
inline Cell_Made Set_Cell(int phase, int pattern, const Cell_Setting& setting, bool working_frames) {
  return Vardex_Run_Data_Test_Access::Set_Cell(phase, pattern, setting, working_frames);
}
inline float& Phase_Cell_Volume(int phase, int pattern) {
  return Vardex_Run_Data_Test_Access::Cell_Volume(Phase_Pattern(phase, pattern).Cell);
}
}  // namespace Vardex_Run_Data::Test_Writes
