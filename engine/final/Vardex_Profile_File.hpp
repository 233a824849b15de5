// The profile file .prf of a powder pattern, which the plotting program reloads: blocked and tab-separated layouts.
#pragma once

#include "constants/Vardex_Constants.hpp"

namespace Vardex_Profile_File {

// Unit of the profile file, as the job-file opener gives it.
using Vardex_Constants::Prf_Unit;

// The whole profile file of pattern n for its Prf: opens it, writes the layout and closes it. nref is the
// length of the pattern's reflection list, ymin the smallest background and ymax the largest observed or
// calculated intensity. A failed open ends the run with the opener's message.
void Write_Profile_File(int n, int nref, float ymin, float ymax);

// The layouts themselves, written to the open profile unit.
void Write_Prf_Blocked(int n, int total_nvk, int nref, float zero, float ymax);
void Write_Prf_Tabbed(int n, int nref, int total_nvk, float ymin, float ymax);
// Prf 2: the profile, tick marks and excluded regions as an IGOR Pro text file with the commands of its graph.
void Write_Igor_Text(int n, int nref);

}  // namespace Vardex_Profile_File
