// The calculator's reflection lists: GEN_HKL and PDP count and list the reflections of the current crystal in a
// range, with structure factors, Lorentz-polarisation factors and intensities, a PM2K fragment and the pattern.
#pragma once

#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_Reflection_List {

// Lorentz-polarisation factors at 2theta (deg).
float calcul_LP_xrays(float two_theta);
float calcul_LP_neutrons(float two_theta);

// The addPeak line of reflection h numbered number; a negative relative intensity (callers pass -999.0) writes the
// fixed 1000. of a list without intensities.
std::string PM2K_addPeak_line(int number, const vx::rt::V3<int>& h, float relative_intensity);

// The library's atom list of the calculator's atoms in the group: symbols from the element text, the site
// multiplicity and the occupancy over the general multiplicity.
void build_atom_list(const ORVL_Crystallographic_Symmetry::Space_Group& group, ORVL_Atoms::Atom_List& list);

// GEN_HKL, PDP and the pattern of a structure file read with create_PAT_PRF: reads the request and the crystal.
void generate_HKL();

// PDP and its spellings at the prompt: the list with the pattern, at the Cu Ka1 wavelength while pdp_cu is on.
void generate_pattern();

// After a structure file was read with create_PAT_PRF: the pattern at pdp_wave for pdp_beam over that beam's range.
void run_pattern_simulation();

}  // namespace Tabrix_Reflection_List
