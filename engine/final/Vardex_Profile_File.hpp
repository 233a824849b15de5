// The profile file .prf of a powder pattern, which the plotting program reloads: blocked and tab-separated layouts.
#pragma once

#include <vector>

#include "constants/Vardex_Constants.hpp"

namespace Vardex_Profile_File {

// Unit of the profile file, as the job-file opener gives it.
using Vardex_Constants::Prf_Unit;

// The whole profile file of pattern n for its Prf: opens it, writes the layout and closes it. nref is the
// length of the pattern's reflection list, ymin the smallest background and ymax the largest observed or
// calculated intensity. A failed open ends the run with the opener's message.
void Write_Profile_File(int n, int nref, float ymin, float ymax);

// The observed and calculated columns a layout shows in place of the run's (point i at [i - 1]): the raw counts
// and the calculated profile on their scale for Ins -11.
struct Profile_Columns {
  std::vector<float> Y, YC;
  std::vector<float> Scale;  // the factor that brought each calculated point to the raw scale (1 past the values read)
};

// The layouts themselves, written to the open profile unit.
void Write_Prf_Blocked(int n, int total_nvk, int nref, float zero, float ymax, const Profile_Columns* cols = nullptr);
void Write_Prf_Tabbed(int n, int nref, int total_nvk, float ymin, float ymax, const Profile_Columns* cols = nullptr);
// Prf 2: the profile, tick marks and excluded regions as an IGOR Pro text file with the commands of its graph.
void Write_Igor_Text(int n, int nref, const Profile_Columns* cols = nullptr);

// Ins -11: the data file read again for its counting times and raw counts; the calculated profile is brought to
// the raw scale (times over their mean). False, with the columns untouched, when the file cannot be read.
bool Raw_Count_Columns(int n, Profile_Columns& cols);
// The same for a layout of pattern n: the columns in raw, or nullptr when Ins is not -11 or, after one warning line,
// when the file cannot be read again (the layout is then written on the normalised scale).
const Profile_Columns* Raw_Scale_Columns(int n, Profile_Columns& raw);

}  // namespace Vardex_Profile_File
