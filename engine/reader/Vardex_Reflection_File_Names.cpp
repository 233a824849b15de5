/*
 * Copies the reflection-file name held for one phase and pattern to another pair in the run data,
 * after checking both pairs against the table sizes, so that a bad number at either end changes
 * nothing.
 */
#include "reader/Vardex_Reflection_File_Names.hpp"

#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"

namespace Vardex_Reflection_File_Names {

namespace {
namespace RD = Vardex_Run_Data::Input_Writes;
namespace D = Vardex_Dimensions;

bool in_table(int phase, int pattern) { return phase >= 1 && phase <= D::NPHT && pattern >= 1 && pattern <= D::NPATT; }
}  // namespace

void Copy_Reflection_File_Name(int from_phase, int from_pattern, int to_phase, int to_pattern) {
  if (!in_table(from_phase, from_pattern) || !in_table(to_phase, to_pattern)) return;
  const vx::rt::Text<512> name = RD::Phase_Pattern_Hkl_File(from_phase, from_pattern);
  RD::Phase_Pattern_Hkl_File(to_phase, to_pattern) = name;
}

}  // namespace Vardex_Reflection_File_Names
