// The energy-dependent coherent neutron scattering lengths of 14 rare-earth nuclides with absorption resonances.
#pragma once

#include <array>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Resonant_Table {

inline constexpr int Nuclides = 14;
inline constexpr int Resonant_Points = 748;
inline constexpr int Max_Points = 100;  // the largest block (Gd_157)

struct RE_Nuclide {
  std::string_view name;  // as shown: "Sm_nat"
  std::string_view key;   // the keyword argument that selects it: "SM_NAT"
  int n_points;
};

inline constexpr std::array<RE_Nuclide, Nuclides> RE_nuclide_directory = {{
    {"Sm_nat", "SM_NAT", 50}, {"Sm_149", "SM_149", 50}, {"Eu_nat", "EU_NAT", 60}, {"Eu_151", "EU_151", 60},
    {"Gd_nat", "GD_NAT", 66}, {"Gd_155", "GD_155", 90}, {"Gd_157", "GD_157", 100}, {"Dy_164", "DY_164", 11},
    {"Er_nat", "ER_NAT", 60}, {"Er_167", "ER_167", 60}, {"Yb_nat", "YB_NAT", 40}, {"Yb_168", "YB_168", 40},
    {"Yb_174", "YB_174", 11}, {"Lu_176", "LU_176", 50},
}};

// One nuclide's points: E (eV), then Re b, Im b and |b| (fm; |b| as tabulated, not recomputed).
struct RE_Block {
  vx::rt::FVec<float, Max_Points> E{}, Re_b{}, Im_b{}, mod_b{};
};

struct Resonant_Table_Access;  // this module's write key, defined where it writes
struct Resonant_Table_Variables {
  // Zero until the fill; the fill has no flag of its own (the element table's neutron flag guards it).
  vx::rt::FVec<RE_Block, Nuclides> neutron_RE_table{};
};
// Written only by this module's files and by the tests' key.
using Resonant_Table_Store = vx::rt::Owned_State<Resonant_Table_Variables, Resonant_Table_Access, ::Tabrix_Test_Access>;
inline constexpr const vx::rt::FVec<RE_Block, Nuclides>& neutron_RE_table = Resonant_Table_Store::View.neutron_RE_table;

void set_neutron_RE_table();

// The index (1 to 14) of the nuclide a word names, in capitals; 0 when none.
int find_RE_nuclide(std::string_view word);

namespace detail {
struct Resonant_Point {
  float E, Re_b, Im_b, mod_b;
};
extern const std::array<Resonant_Point, Resonant_Points> resonant_points;  // generated, directory order
}  // namespace detail

}  // namespace Tabrix_Resonant_Table
