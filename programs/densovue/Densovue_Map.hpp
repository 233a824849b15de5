// The viewer's map loading: the binary map file read group by group into the instructions and the map, the extended grid the display draws from, and the menu states kept around the display.
#pragma once

#include <array>
#include <string_view>

namespace Densovue_Map {

// The messages of the groups of a binary map file, groups 1 to 11 (group 9 fails without one).
inline constexpr std::array<std::string_view, 11> Group_Messages = {
    "Error reading the binary file...(Title)",
    "Version of Fourier-Densovue NOT FOUND in the binary file",
    "Error reading the binary file...(Cell...)",
    "Error reading the binary file...(Symmetry...)",
    "Error reading the binary file...(Number of Atoms ...)",
    "Error reading the binary file...(Files...)",
    "Error reading the binary file...(Variables...)",
    "Error reading the binary file...(Grid size of FFT...)",
    "",
    "Error reading the binary file...(Density Map...)",
    "Error reading the binary file...( Peaks data...)"};
inline constexpr std::string_view Open_Failed = "Error opening the binary file";

// The five commands whose states the display keeps: the Edit menu, Plot, Save, Print File, Fourier Program.
inline constexpr std::array<int, 5> Kept_Commands = {40011, 40022, 40027, 40028, 40005};

// The whole load by input_kind (running fourier for an instruction file, converting a text map), the extended grid
// and the map commands enabled; a failure sets error_flag and leaves the menus as they were.
void read_map_file();
// Groups 1 to 9 from the open unit. Groups 8 and 9 are held back and become the map's only with group 10.
void read_binary_map(int unit);
// The density array for the grid of group 8; a failure to get the memory sets error_flag silently.
void allocate_density_map();
// Group 10 into the new density array; only when it has read whole does it replace the loaded map, whose extended
// grid is then built.
void read_density_values(int unit);
// rho_ext from rho, map_limits and grid_step: a periodic copy for the whole cell, trilinear resampling otherwise;
// rho_min and rho_max from it, and the oblique flags of the cell's angles.
void extend_density_grid();
// Group 11 into the atoms when n_peaks_wanted is at least 1.
void read_peak_list(int unit);
void save_menu_states();
void restore_menu_states();

}  // namespace Densovue_Map
