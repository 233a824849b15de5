// The calculator's site report: multiplicity and occupancy of each selected atom's site in the current group, the
// operators of its site point group, its complete orbit (kept as generated atoms), control-file atom lines, and the
// constraints the site puts on an anisotropic displacement tensor.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Site_Info {

inline constexpr std::size_t Max_Generated_Atoms = 1000;
struct Site_Info_Access;  // this module's write key, defined where it writes
struct Site_Info_Variables {
  // The orbits the site report has given so far, in order; the supercell takes them in place of the atoms.
  std::vector<Tabrix_Crystal_Data::Atom> generated_atoms;
};
// Written only by this module's files and by the tests' key.
using Site_Info_Store = vx::rt::Owned_State<Site_Info_Variables, Site_Info_Access, ::Tabrix_Test_Access>;
inline constexpr const std::vector<Tabrix_Crystal_Data::Atom>& generated_atoms = Site_Info_Store::View.generated_atoms;

// mode "pcr" or "pcr_mag" adds the control-file lines of each orbit; any other mode (blank) none.
void GET_SITE_INFO(std::string_view mode);
// The multiplicity of a position in the current group, also given in multiplicity.
int GET_SITE_MULTIPLICITY(const vx::rt::V3<float>& x, int& multiplicity);
// The codes (sign(m) x (10 p + |m|), 0 fixed) and the tensor (11 22 33 12 13 23) made to obey the site symmetry of
// x in the group; counter is the last parameter number given, and advances.
void get_ADP_site_constraints(const vx::rt::V3<float>& x, std::array<float, 6>& tensor,
                              const ORVL_Crystallographic_Symmetry::Space_Group& group, int& counter,
                              std::array<float, 6>& codes);

}  // namespace Tabrix_Site_Info
