// The plotting program's file commands: opening profile files, the buffer list, the pattern exports and the background points file.
#pragma once

#include <string_view>

#include "rt/text.hpp"

namespace vanex_io_files {

// Loads one profile file as the window's PRF profile (asking before a shown one is replaced) and puts the name at
// the top of the recent files. Failures are shown in the error box; nothing is returned.
void Open_Prf_File(std::string_view file_name);

// Asks for a .buf file and lists in it the file of every data profile of the store, one path per line.
void Save_Buffer_File();

// The shown profile (the lowest marked one, profile 1 when none is marked) resampled on an equidistant grid in the
// free format of instrument code 0, and its points within a chosen range as x, y and sigma.
void Export_Dat_File();
void Export_Xys_File();

// Dialog 183 "Export Data as *.xys": the range of points written and the line A x + B taken from their intensities.
inline constexpr int Dialog_Export_Xys = 183;
inline constexpr int Field_Xys_Xmin = 18301;
inline constexpr int Field_Xys_Xmax = 18302;
inline constexpr int Field_Xys_A = 18303;
inline constexpr int Field_Xys_B = 18304;

// The background points of profile 1 to a .bgr file. Success: failed false and the file's name in message;
// otherwise failed true and why ("Cancelled" when the user gave up, which the caller does not show).
void Save_Background_File(bool& failed, vx::rt::TextRef message);

}  // namespace vanex_io_files
