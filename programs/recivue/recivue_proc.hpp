// The viewer's readers: the input file with its side files (reflections, spots, angles) and the ED plane file.
#pragma once

namespace RCVU_PROC {

// Reads the file Input_File names into the program state; Input_Error true when the read failed.
void READ_INPUT_FILE();

// Reads the electron-diffraction planes and settings from the unit, open for reading at the start of the file.
void READ_INPUT_ED(int unit);

}  // namespace RCVU_PROC
