// The calculator's space-group report: the summary or the library's description of the current group, its reduced
// operators with their symbols, its reflection conditions and t-subgroups, whether it is chiral, polar or
// enantiomorphic with the SHELXL instruction that inverts a structure in it; and the small group tests.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_Space_Group_Report {

// The report as the SG_INFO, SG_EXTI and SG_SUB requests ask for it; the group's operators become the operator list.
void SPACE_GROUP_INFO();
// The reduced set of the current group, each operator with its symbol, rotation and translation.
void WRITE_SYMM_OP_REDUCED_SET();
// The entry of the reduced-set tables (cubic, or hexagonal for a group on hexagonal axes) that holds the rotation:
// its number (0 when none does), its symbol and its rotation text.
void standard_rotation(const vx::rt::M3<int>& r, bool hexagonal_axes, int& index, std::string& symbol,
                       std::string& rotation);
// The instruction that inverts a structure in the current group: "MOVE   " with the three shifts and "  -1".
std::string get_MOVE_string();

bool test_enantiomorphic_group(int number);
bool test_chiral_group(int number);
bool test_polar_point_group(std::string_view point_group);
void write_hkl_permutation_note(const ORVL_Crystallographic_Symmetry::Space_Group& group);

}  // namespace Tabrix_Space_Group_Report
