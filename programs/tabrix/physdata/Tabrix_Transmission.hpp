// The calculator's report of an absorption coefficient just worked out: mu, the mean radius, the expected
// transmissions of the crystal, the SADABS note, the table of the TRANSMISSION distances and the CIF items.
#pragma once

#include <string_view>

namespace Tabrix_Transmission {

// exp(-(a b)): a path of b mm through a crystal of linear absorption a mm-1.
float calcul_transmission(float a, float b);

// Reports Tabrix_CIF_Blocks::CIF_block_values.absorption_mu (cm-1) and sets the expected T_min and T_max there when
// the crystal size is known. The sources of the cross sections are named only when origin is "yes".
void write_mu(std::string_view origin);

}  // namespace Tabrix_Transmission
