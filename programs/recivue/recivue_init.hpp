// The viewer's reset to the no-file state.
#pragma once

namespace RCVU_INIT {

// Puts the program state into the no-file condition; the cells, the group, the zone, the electron-diffraction
// planes, the folders and the input file's name are kept.
void INIT_GLOBAL_PARAMETERS();

}  // namespace RCVU_INIT
