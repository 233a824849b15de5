// The size and strain direction files of a phase (.siz, .str) and their diagram maps (.bin, .vts, .ggrid).
#pragma once

#include <string>

#include "rt/array.hpp"

namespace Vardex_Direction_Files {

// The apparent size (the maximum strain) of phase p in pattern n along 91 x 361 directions, with its standard
// deviation, in the text file job code + "_size_" (+ "_strain_") + p + ".siz" (".str"), then its diagram.
void Write_Size_File(int p, int n);
void Write_Strain_File(int p, int n);
// The diagram of a direction table (theta 0..90 by phi 0..360, scaled to at most 1/1.05) as a 61^3 grid in
// base.bin, base.vts and base.ggrid; kind "size" or "strain".
void Write_Diagram_Map(int p, const vx::rt::Mat<float>& table, const std::string& base, const std::string& kind);
// The base name of a phase's direction files: the job code, "_size_" or "_strain_" and the phase number.
std::string Base_Name(int p, const std::string& kind);

}  // namespace Vardex_Direction_Files
