// The searches on flipping ratios: the calculated ratio I+/I- of a reflection of a crystal-plus-magnetic phase.
#include "annealing/Vardex_Annealing_internal.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;

bool detail::Flipping_Ratio_Phase(int pattern, int phase) {
  return Vardex_Sxtal_Intensities::Flipping_Set(phase, pattern);
}

float detail::Flipping_Ratio(int pattern, int phase, int offset, int j, const vx::rt::V3<float>& H, float s2) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  float r = 1.0f;
  Vardex_Flipping_Ratio::Strf_Nuclear_Magnetic_Sx(pattern, j, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, r);
  // The ratio carries its own extinction and the scale of its magnetic part: it is compared as it stands, as the
  // refinement and the simulation of such sets compare it.
  D::CORR(j, pattern) = 1.0f;
  return r;
}

}  // namespace Vardex_Annealing
