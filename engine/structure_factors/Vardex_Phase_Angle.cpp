/*
 * Turns the sums A and B into a phase angle in radians, from 0 to 2 pi, stored by reflection and
 * pattern.
 */
#include "structure_factors/Vardex_Phase_Angle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Structure_Factors {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;

void Store_Phase_Angle(int refl, int pattern, int phase, float A, float B) {
  if (!D::FHASEN.allocated() || refl < D::FHASEN.lbound(1) || refl > D::FHASEN.ubound(1) ||
      pattern < D::FHASEN.lbound(2) || pattern > D::FHASEN.ubound(2))
    return;
  if (RD::Phase(phase).Sol == 1 && std::abs(RD::Phase_Pattern(phase, pattern).Irf) == 1) return;
  const float s = A * A + B * B;
  // The clamp stops rounding from carrying the ratio past 1, where asin would give NaN.
  const float sphi = std::clamp(std::fabs(s) < 1.0e-5f ? 0.0f : B / std::sqrt(s), -1.0f, 1.0f);
  float angle = std::fabs(s) >= 1.0e-6f ? std::asin(sphi) : 0.0f;
  // asin reaches only -pi/2 to pi/2, so a negative A is reflected: A = B = -1 gives -pi/4, then 5
  // pi/4.
  if (A < 0.0f) angle = Vardex_Constants::Pi_F - angle;
  if (angle < 0.0f) angle += 2.0f * Vardex_Constants::Pi_F;
  D::FHASEN(refl, pattern) = angle;
}

}  // namespace Vardex_Structure_Factors
