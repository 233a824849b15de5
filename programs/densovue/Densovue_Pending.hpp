// Stand-ins for the viewer's routines that are not built yet (the map display, the instruction dialog, the map readers): each notes its call and does only what its callers rely on.
#pragma once

#include <string>
#include <vector>

namespace Densovue_Pending {

// The names of the stand-ins called, in order (tests read and clear it).
inline std::vector<std::string> Calls{};

// The display of the current map: returns at once.
void plot_fourier_map();
// The whole map load: for an instruction file the run of fourier first (stopping on its failure) and the map's name.
void read_map_file();
// The steps of the binary map reader on an open file.
void read_binary_map(int unit);
void allocate_density_map();
void read_density_values(int unit);
void read_peak_list(int unit);
// The text-map steps: the section file checked against its binary map, the text map converted into one.
void check_ascii_map_file(int unit);
void read_ascii_map(int unit);

}  // namespace Densovue_Pending
