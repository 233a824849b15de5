// The calculator's linear absorption coefficient of the cell content, mu = sum of N_i sigma_i, for the X-ray anode
// lines (with F(000)) or for neutrons at the current wavelength, with the cross section of every species.
#pragma once

#include <string_view>

namespace Tabrix_Absorption {

// The calculation from the cell content as the formula chain leaves it; each branch ends in the transmission
// report. mu and F(000) are kept in Tabrix_CIF_Blocks::CIF_block_values (absorption_mu in cm-1, F000_value).
void absorption_calculation();
// MU and ABSORPTION at the prompt: the cell and the wavelength are asked for, the species identified, then the
// calculation.
void absorption_routine();

// The steps of the calculation, open for the tests.
void neutron_cross_section();
void calcul_neutron_mu();
// anode is a symbol of Tabrix_Settings::X_anode_table ("Ag" ... "Cr").
void calcul_X_mu(std::string_view anode);
// F(000) when beam begins with "X", 0 otherwise; then its line and its CIF item.
void calcul_F000(std::string_view beam);

// The chain of SFAC, CONT and CHEM: the elements, then what the cell and Z allow, the absorption last.
void run_formula_chain();

}  // namespace Tabrix_Absorption
