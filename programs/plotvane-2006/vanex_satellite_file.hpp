// The satellite file's dialog, over the parameters and lines of the core.
#pragma once

#include "core/vanex_satellite_lines.hpp"

namespace vanex_satellite_file {

using vanex_satellite_lines::Prefill;
using vanex_satellite_lines::Satellite_Input;
using vanex_satellite_lines::Satellite_Lines;

// Dialog 164 shown modal with in's texts; false when cancelled, otherwise in holds what the user left.
bool Ask_Satellite_Parameters(Satellite_Input& in);

// Dialog 164 "Input parameters for VECSCAN".
inline constexpr int Dialog_Satellite = 164;
inline constexpr int Field_Sat_Title = 1565;
inline constexpr int Field_Sat_Lattice = 1566;
inline constexpr int Field_Sat_Cell = 1567;
inline constexpr int Field_Sat_Tolerance = 1568;
inline constexpr int Field_Sat_K_Range = 1569;
inline constexpr int Field_Sat_K_Div = 1570;
inline constexpr int Field_Sat_Short = 1571;  // the output buttons, in their order
inline constexpr int Field_Sat_Long = 1572;
inline constexpr int Field_Sat_None = 1573;
inline constexpr int Field_Sat_Commensurate = 1574;
inline constexpr int Field_Sat_Wave = 1575;

void Register_Satellite_Dialog();

}  // namespace vanex_satellite_file
