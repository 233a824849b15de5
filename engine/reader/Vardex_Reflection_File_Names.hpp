// The reflection-file name of each phase in each pattern (FILE_HKL), which the control-file reader owns, for the
// copies and removals of patterns and phases that carry it along.
#pragma once

namespace Vardex_Reflection_File_Names {

// The name of phase from_phase in pattern from_pattern becomes that of to_phase in to_pattern; a number outside
// the run's tables changes nothing.
void Copy_Reflection_File_Name(int from_phase, int from_pattern, int to_phase, int to_pattern);

}  // namespace Vardex_Reflection_File_Names
