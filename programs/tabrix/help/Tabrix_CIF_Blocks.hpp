// The blocks of the calculator's CIF output beyond the cell and crystal ones: symmetry, chemistry, atoms, geometry,
// refinement, absorption, diffractometers, reflections and the orientation matrix, with the values they read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_CIF_Blocks {

// The values the blocks read that no other part of the calculator keeps; texts hold "?" while unset.
struct CIF_Block_Values {
  std::string P4P_crystal_system = "?", P4P_space_group = "?";
  float formula_weight = 0.f;
  std::vector<std::string> crystal_face_lines;  // h k l distance rows, their count is the size
  std::string density_meas_text = "?", density_diffrn_text = "?", density_method_text = "?", F000_text = "?";
  float F000_value = 0.f;
  std::vector<std::string> bond_lines;  // rows of the bond loop
  float absorption_mu = 0.f;            // cm-1
  std::string absorption_mu_text = "?";
  float transmission_min = 0.f, transmission_max = 0.f, sadabs_ratio = -999.f;
  float sadabs_Tmin = -999.f, sadabs_Tmax = -999.f;  // SADABS's estimates; -999 while none was read
  std::string sadabs_ratio_line = "?", sadabs_transmission_line = "?";
  bool archive_cif_argument = false;
  std::vector<std::string> squeeze_lines;  // the SQUEEZE result file, its first line included
  int reflection_count = 0;                // entries of the reflection store that hold reflections
};
inline CIF_Block_Values CIF_block_values;

void reset_CIF_block_values();

// Writes the block of that name and is true, or writes nothing and is false when no block has the name.
bool write_block(std::string_view name);

}  // namespace Tabrix_CIF_Blocks
