// The plotting program's pattern exports (free format, x y sigma), its buffer list and its background points file, each written whole or not at all.
#pragma once

#include <string>

#include "vanex_profile_store.hpp"

namespace vanex_profile_exports {

// The lowest profile marked as shown; profile 1 when none is; 0 for an empty store.
int Exported_Profile();

// Each writer hands back the message for the user, empty when the file was written whole; a failed one leaves an
// old file as it was.
// The profile resampled on an equidistant grid in the free format of instrument code 0 (refused below two points
// or where x does not increase).
std::string Write_Dat_File(const vanex_profile_store::Diffraction_Pattern& pat, const std::string& file);
// The profile's points within [xlo, xhi] as x, y less the line a x + b, and sigma.
std::string Write_Xys_File(const vanex_profile_store::Diffraction_Pattern& pat, const std::string& file, float xlo,
                           float xhi, float a, float b);
// The file of every data profile of the store, one path per line.
std::string Write_Buffer_File(const std::string& file);
// The background points of the window with the first profile's file and format.
std::string Write_Background_File(const std::string& file);

}  // namespace vanex_profile_exports
