// The satellite file of the propagation-vector search: its parameters, pre-filled from the first profile's title, and its lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

namespace vanex_satellite_lines {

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

// The file's lines from the peak list, the window's x-space and the first profile; stamp is the creation date.
std::vector<std::string> Satellite_Lines(const Satellite_Input& in, std::string_view stamp);

}  // namespace vanex_satellite_lines
