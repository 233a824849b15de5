// The satellite file of the propagation-vector search: its dialog, pre-filled from the first profile's title, and its lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

namespace vanex_satellite_file {

// The search parameters of one call: seven texts, the output choice (1 short, 2 long, 3 none) and the
// commensurate-only flag.
struct Satellite_Input {
  vx::rt::Text<80> title, lattice, cell, tolerance, k_range, k_div, wavelength;
  int output = 1;
  bool commensurate = false;
};

// The dialog's initial texts: the title before "CELL:", the lattice after "SPGR:", the cell between the two markers,
// the tolerance and the wavelength (or dtt1) by the scattering variable, the default k range and divisions.
Satellite_Input Prefill(std::string_view title, std::string_view scat_var, float first_constant);

// Dialog 164 shown modal with in's texts; false when cancelled, otherwise in holds what the user left.
bool Ask_Satellite_Parameters(Satellite_Input& in);

// The file's lines from the peak list, the window's x-space and the first profile; stamp is the creation date.
std::vector<std::string> Satellite_Lines(const Satellite_Input& in, std::string_view stamp);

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
