/*
 * Copies a list of positions over the coordinates of one phase's atoms in the shared run data; a
 * phase number out of range changes nothing.
 */
#include "update/Vardex_Mode_Positions.hpp"

#include <algorithm>

#include "dimensions/Vardex_Dimensions.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"

namespace Vardex_Mode_Positions {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data::Update_Writes;

void Store_Final_Positions(int l, const std::vector<vx::rt::V3<float>>& x) {
  if (l < 1 || l > RD::Phase_Count()) return;
  const int first = RD::Atom_Offset(l);
  // With 10 places left in the atom table after the phase's offset, a Nat of 12 counts as 10.
  const int nat = std::clamp(RD::Phase(l).Nat, 0, std::max(0, D::NATS - first));
  const int n = std::min(nat, static_cast<int>(x.size()));
  for (int j = 1; j <= n; ++j) {
    RD::Control_Atom_Record& at = RD::Atoms(first + j);
    const vx::rt::V3<float>& p = x[static_cast<size_t>(j - 1)];
    at.Val(RD::atom::X) = p(1);
    at.Val(RD::atom::Y) = p(2);
    at.Val(RD::atom::Z) = p(3);
  }
}

}  // namespace Vardex_Mode_Positions
