// The calculator's bond distributions: the distinct bond lengths of the last connectivity calculation per pair of
// species, each with how many bonds have it.
#pragma once

#include "cells/ORVL_Atoms.hpp"

namespace Tabrix_Bond_Distributions {

// The section "{--- BONDS DISTRIBUTIONS" on unit, from the geometry module's coordination table of the same atoms;
// d_max is shown in its title.
void calc_PDB(const ORVL_Atoms::Atom_List& atoms, float d_max, int unit);

}  // namespace Tabrix_Bond_Distributions
