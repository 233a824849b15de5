// The DATA_* listings of the element table (neutrons, X-rays, density, radius, weight) for the elements 1 to 96,
// the energy-dependent lengths of one resonant nuclide, and their plot files.
#pragma once

#include <string_view>

namespace Tabrix_Data_Tables {

// kind: "neutrons", "neutrons_RE", "neutrons_RE_ALL", "xrays", "density", "radius" or "weight"; any other kind
// does the preparation only.
void write_data(std::string_view kind);

// The neutron wavelength (Angstrom) of an energy in eV.
float RE_wavelength(float E);

}  // namespace Tabrix_Data_Tables
