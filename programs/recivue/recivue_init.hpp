// The viewer's reset to the no-file state and its start-up frame: the settings file and the command line.
#pragma once

#include <cstddef>
#include <string_view>

namespace RCVU_INIT {

// Puts the program state into the no-file condition; the cells, the group, the zone, the electron-diffraction
// planes, the folders and the input file's name are kept.
void INIT_GLOBAL_PARAMETERS();

// Settings lines are read this far; the writer writes up to 150 characters of folder after an 18-character key.
inline constexpr std::size_t Settings_Line_Length = 512;

// One line of the settings file: a "lastd..." line makes its folder the last folder and, when it exists, the
// working folder; comments, blank lines and other lines change nothing.
void Apply_Settings_Line(std::string_view line);

// The environment, the system's tag and separator, the start-up folder, then the remembered folder.
void LOAD_SETTINGS_RCVU();

// Writes the current folder as the last one and goes back to the start-up folder; false, with a warning on
// standard output, when the file could not be written (the old file is then left as it was).
bool SAVE_SETTINGS_RCVU();

// The folder of the first command-line argument becomes the working folder; no file is loaded.
void LINE_ARGUMENTS();

}  // namespace RCVU_INIT
