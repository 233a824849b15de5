// The first SHELXL job of a freshly solved structure: the solution's .res file with the cell and standard
// deviations of struct.cif, the usual refinement instructions and the atoms, asked for on the console.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_SHELXL_Job {

// Writes job.ins (or <sample>.ins) from import.res or a .res file of the folder chosen at the console, with the
// temperature and the U threshold of the settings or of the answers. The end of the console input ends the
// program before anything is written. False when no file was written.
bool create_INS_file_from_solve();

// A temperature answer in degrees Celsius: blank, AMB... or RT... room temperature (20), BT... or LT... -173,
// a number followed by K in kelvin, otherwise the number; a result within 0.1 of zero is taken as 20. False when
// the answer holds no number where one is needed.
bool temperature_answer(std::string_view answer, float& celsius);

}  // namespace Tabrix_SHELXL_Job
