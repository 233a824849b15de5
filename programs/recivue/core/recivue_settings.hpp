// The viewer's session reset to the no-file state and the reading of its settings file (the last folder).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace RCVU_INIT {

// Puts the data set into the no-file condition; the cells, the group, the zone, the electron-diffraction planes and
// the folders are kept. The window's reset (INIT_GLOBAL_PARAMETERS) does it with the views'.
void Reset_Data();

// Settings lines are read this far; the writer writes up to 150 characters of folder after an 18-character key.
inline constexpr std::size_t Settings_Line_Length = 512;

// One line of the settings file: a "lastd..." line makes its folder the last folder and, when it exists, the
// working folder; comments, blank lines and other lines change nothing.
void Apply_Settings_Line(std::string_view line);

// Every line of the settings file at path; a file that cannot be opened changes nothing.
void Read_Settings_File(const std::string& path);

}  // namespace RCVU_INIT
