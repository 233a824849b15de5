/*
 * Copies simulated counts into the pattern's Y values, from the vector's 0-based elements to
 * 1-based points.
 */
#include <algorithm>
#include <vector>

#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Profile_Calculation {

namespace {
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;
}  // namespace

void Keep_Simulated_Counts(int n, const std::vector<float>& counts) {
  // The smallest limit wins: with 3 counts for 5 points, points 4 and 5 keep their earlier Y.
  const int npts = std::min({RD::Pattern(n).NPTS, D::MaxPOINT, static_cast<int>(counts.size())});
  for (int i = 1; i <= npts; ++i) D::Y(i, n) = counts[static_cast<std::size_t>(i - 1)];
}

}  // namespace Vardex_Profile_Calculation
