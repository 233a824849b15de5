// Looks up the scattering lengths that change with energy, for neutron work near resonances.
#include "tables/Tabrix_Resonant_Table.hpp"

#include <string>

#include "utilities/ORVL_Text_Tools.hpp"

// Cuts one flat run of points into a block per nuclide by the directory's point counts, and finds
// a keyword's 1-based block number. The directory order ties points, blocks and lookup together.
struct Tabrix_Resonant_Table::Resonant_Table_Access {
  static constexpr Resonant_Table_Variables& Values = Resonant_Table_Store::Values;
};

namespace {
auto& V = Tabrix_Resonant_Table::Resonant_Table_Access::Values;
}  // namespace

namespace Tabrix_Resonant_Table {

void set_neutron_RE_table() {
  // p runs on across the nuclides: block 1 takes points 0 to 49, block 2 takes 50 to 99. The
  // counts must add up to the 748 points.
  std::size_t p = 0;
  for (int k = 1; k <= Nuclides; ++k) {
    RE_Block& b = V.neutron_RE_table(k);
    for (int i = 1; i <= RE_nuclide_directory[static_cast<std::size_t>(k - 1)].n_points; ++i, ++p) {
      const detail::Resonant_Point& v = detail::resonant_points[p];
      b.E(i) = v.E;
      b.Re_b(i) = v.Re_b;
      b.Im_b(i) = v.Im_b;
      b.mod_b(i) = v.mod_b;
    }
  }
}

int find_RE_nuclide(std::string_view word) {
  const std::string key = ORVL_Text_Tools::Upper_Case_Copy(vx::rt::trim(word));
  for (std::size_t k = 0; k < RE_nuclide_directory.size(); ++k) {
    if (RE_nuclide_directory[k].key == key) return static_cast<int>(k) + 1;
  }
  return 0;
}

}  // namespace Tabrix_Resonant_Table
