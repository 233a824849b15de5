// T4, F62, M84: the runs of an area detector mapped into reciprocal space.
#include "Runpull.hpp"
#include "rt/units.hpp"

namespace Runpull {

void write_sxtal_grid(const vx::rt::Vec<ORVL_Instrument_Runs::SXtal_Numor>& /*list*/, int /*c*/) {
  vx::rt::write_line(6, " => Now we have to construct I(qh,qk,ql)");
  vx::rt::write_line(6, " => Not available in this build: the reciprocal-space grid I(qh,qk,ql) of single-crystal runs");
  end_runpull(1);
}

}  // namespace Runpull
