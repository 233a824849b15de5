// The blocks of the calculator's CIF output beyond the cell and crystal ones: symmetry, chemistry, atoms, geometry,
// refinement, absorption, diffractometers, reflections and the orientation matrix, with the values they read; and
// the writing of any block by its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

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
struct CIF_Blocks_Access;  // the write key of this module and of readers/ (help/Tabrix_CIF_Blocks_readers.hpp)
struct CIF_Blocks_Variables {
  CIF_Block_Values CIF_block_values;
};
// Written by this module's files, by the readers through Reader_Writes and by the tests' key; the calculations
// give their results through the operations below.
using CIF_Blocks_Store = vx::rt::Owned_State<CIF_Blocks_Variables, CIF_Blocks_Access, ::Tabrix_Test_Access>;
inline constexpr const CIF_Block_Values& CIF_block_values = CIF_Blocks_Store::View.CIF_block_values;

void reset_CIF_block_values();
// The results of the calculations that the blocks write.
void set_formula_weight(float weight);
void set_density_diffrn_text(std::string_view text);
void set_F000_text(std::string_view text);
void set_F000_value(float F000);
void set_bond_lines(std::vector<std::string> lines);
void set_absorption_mu(float mu);  // cm-1
void set_transmission_range(float t_min, float t_max);
void set_reflection_count(int count);

// Writes the block of that name and is true, or writes nothing and is false when no block has the name.
bool write_block(std::string_view name);
// Appends the block of that name, a cell and crystal block of Tabrix_CIF_Output or one of these (trailing blanks
// ignored, capitals as written); a name that is no block writes one empty line. Nothing is written while the
// channel holds no file.
void write_CIF_file(std::string_view block);

}  // namespace Tabrix_CIF_Blocks
