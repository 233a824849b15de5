// The calculator's reading of the transmission ratio that SADABS reported in the import.cif of the current folder.
#pragma once

namespace Tabrix_SADABS_Ratio {

// Sets Tabrix_CIF_Blocks::CIF_block_values.sadabs_ratio from the ratio line of import.cif, a value outside 0 to 1
// counting as none; without one, from the line of estimated minimum and maximum transmissions (sadabs_Tmin and
// sadabs_Tmax too). A number that does not read, or a maximum of 0, gives no ratio (-999). The values stay as they
// were when the file has neither line; a missing file is said once per pass.
void GET_SADABS_RATIO();

}  // namespace Tabrix_SADABS_Ratio
