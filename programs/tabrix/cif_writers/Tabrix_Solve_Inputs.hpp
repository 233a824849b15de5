// The input files of the structure-solution programs SIR97, SHELXS and SUPERFLIP, made from the current cell,
// group, content and reflection file, and CREATE_SOLVE, which writes them with struct.cif.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_Solve_Inputs {

// Whether the item of keyword (CELL, SPGR, FILE or CHEM) is known; when it is not, its framed message naming the
// program. Any other keyword is false without a message.
bool check_mandatory_keyword(std::string_view keyword, std::string_view program);

// The SUPERFLIP symmetry line of an operator text: "," as two blanks, x y z as x1 x2 x3, in 48 columns.
std::string SUPERFLIP_operator(std::string_view text);
// Every operator of the group, centring and inversion included, as SUPERFLIP lines.
std::vector<std::string> SUPERFLIP_symmetry_lines(const ORVL_Crystallographic_Symmetry::Space_Group& group);

// Each writes its fixed file (tabrix_SIR97.in, tabrix_SHELXS.ins, tabrix_SUPERFLIP.in) after the four checks; a
// check that fails leaves any former file as it was. False when nothing was written.
bool create_SIR_file();
bool create_SHELXS_file();
bool create_SUPERFLIP_file();
// The three files, each after its own checks.
void create_solve_input_files();
// CREATE_SOLVE at the prompt: with a chemical formula, Z estimated when none was given, the three files, then
// struct.cif.
void run_create_solve();

}  // namespace Tabrix_Solve_Inputs
