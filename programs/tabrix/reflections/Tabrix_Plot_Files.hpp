// The calculator's plot files (.pgf) for the plotting program: one pattern with its header, or the point lines
// alone for a caller that writes a header of its own; and the start of the plotting program on a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Plot_Files {

struct Plot_Files_Access;  // this module's write key, defined where it writes
struct Plot_Files_Variables {
  // The title of the last plot written (64 characters at most).
  std::string plot_title;
  // The element of the rare-earth plots, as the physical-data output sets it (12 characters).
  std::string rare_earth_name;
};
// Written only by this module's files and by the tests' key.
using Plot_Files_Store = vx::rt::Owned_State<Plot_Files_Variables, Plot_Files_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& plot_title = Plot_Files_Store::View.plot_title;
inline constexpr const std::string& rare_earth_name = Plot_Files_Store::View.rare_earth_name;
// The rare earth a plot of the resonant table names.
void set_rare_earth_name(const std::string& name);

// Writes the plot file of n points (the first n of each array) for the plot kind, replacing the file; labels are
// written in full, their trailing blanks kept. False (and nothing left behind) when the file cannot be written.
bool create_PGF_file(std::string_view file_name, const std::vector<float>& X, const std::vector<float>& Y,
                     const std::vector<std::string>& labels, int n, std::string_view plot_kind);
// The n point lines alone, in the plot layout, as text lines.
std::vector<std::string> PGF_points(const std::vector<float>& X, const std::vector<float>& Y,
                                    const std::vector<std::string>& labels, int n);
void write_PGF_points(int unit, const std::vector<float>& X, const std::vector<float>& Y,
                      const std::vector<std::string>& labels, int n);

// Starts the plotting program named by PLOTVANE on the file, with the file as its one argument and no shell, and
// waits for it; without PLOTVANE the warning between empty lines.
void start_plotvane(std::string_view file_name);

}  // namespace Tabrix_Plot_Files
