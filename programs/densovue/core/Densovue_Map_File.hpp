// The viewer's binary map file: read group by group into the instructions and the map, and the extended grid the display draws from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Densovue_State.hpp"

namespace Densovue_Map {

// The messages of the groups of a binary map file, groups 1 to 11.
inline constexpr std::array<std::string_view, 11> Group_Messages = {
    "Error reading the binary file...(Title)",
    "Version of Fourier-Densovue NOT FOUND in the binary file",
    "Error reading the binary file...(Cell...)",
    "Error reading the binary file...(Symmetry...)",
    "Error reading the binary file...(Number of Atoms ...)",
    "Error reading the binary file...(Files...)",
    "Error reading the binary file...(Variables...)",
    "Error reading the binary file...(Grid size of FFT...)",
    // Beyond the other groups' messages: a file cut there would otherwise fail without a word.
    "Error reading the binary file...(Mean and Sigma of the Density...)",
    "Error reading the binary file...(Density Map...)",
    "Error reading the binary file...( Peaks data...)"};
inline constexpr std::string_view Open_Failed = "Error opening the binary file";

// The most grid nodes a map may have (a gigabyte of density); a header giving more is refused.
inline constexpr std::int64_t Max_Grid_Points = std::int64_t{1} << 28;

// Each reader hands its failure back (error_flag set) with the group's message, or with the map it found no memory
// for, for the window to show.
// Groups 1 to 9 from the open unit. Groups 8 and 9 are held back and become the map's only with group 10; a grid
// whose nodes the rest of the file cannot hold, or more than Max_Grid_Points, is refused as group 8.
Densovue_State::Outcome read_binary_map(Densovue_State::Session& session, int unit);
// The density array for the grid of group 8.
Densovue_State::Outcome allocate_density_map(Densovue_State::Session& session);
// Group 10 into the new density array; only when it has read whole does it replace the loaded map, whose extended
// grid is then built.
Densovue_State::Outcome read_density_values(Densovue_State::Session& session, int unit);
// rho_ext from rho, map_limits and grid_step: a periodic copy for the whole cell, trilinear resampling otherwise;
// rho_min and rho_max from it, and the oblique flags of the cell's angles.
void extend_density_grid(Densovue_State::Session& session);
// Group 11 into the atoms when n_peaks_wanted is at least 1.
Densovue_State::Outcome read_peak_list(Densovue_State::Session& session, int unit);
// The whole file: opened, groups 1 to 11 read as above, closed.
Densovue_State::Outcome read_binary_map_file(Densovue_State::Session& session, const std::string& path);

}  // namespace Densovue_Map
