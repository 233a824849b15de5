// The ion look-ups of the prompt: magnetic-ion features (MAG) and the Shannon radii (SHANNON), by ion prefix.
#pragma once

#include <string_view>

namespace Tabrix_Ion_Data {

// A row matches when its first n characters, in capitals, equal the request's (n its length without trailing
// blanks, so an empty request matches every row).
bool ion_prefix_matches(std::string_view row_ion, std::string_view request);

// The 3d rows, then the 4f rows, whose ion begins with the MAG argument, each table under its own header.
void write_magnetic_ion_features();
// The Shannon rows whose ion begins with the SHANNON argument, under one header.
void write_Shannon_radii();

}  // namespace Tabrix_Ion_Data
