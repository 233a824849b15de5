// The further parameters of a phase after their update in the call for pattern 1: the TLS parameters of a
// rigid-body phase listed with their shifts and deviations.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace Vardex_Phase_Shifts {

void List_Further_Parameters(int pattern, int phase, bool listing, bool summary) {
  namespace RD = Vardex_Run_Data;
  using Vardex_Constants::Listing_Unit;
  using Vardex_Constants::Summary_Unit;
  if (pattern != 1 || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Mode amplitudes (Jbt 6) are refused by the reader; only the TLS parameters come here.
  if (ph.Furth < 1 || std::abs(ph.Jbt) != 4) return;
  const int n = std::min(ph.Furth, Vardex_Dimensions::MPAR - RD::slot::Last_Fixed);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  if (listing)
    vx::rt::write(Listing_Unit, "(/,/,a,/,a)", " => TLS parameters ==>",
                  "     Name            Value         Shift         Sigma");
  if (summary)
    vx::rt::write(Summary_Unit, "(/,a,/,a)", " => TLS parameters  ==>", "        Name               Value         Sigma");
  const bool named = ph.Slot_Names.allocated();
  for (int m = 1; m <= n; ++m) {
    const int s = RD::slot::Last_Fixed + m;
    const vx::rt::Text<14> name =
        named && m >= ph.Slot_Names.lbound() && m <= ph.Slot_Names.ubound() ? ph.Slot_Names(m) : vx::rt::Text<14>();
    if (listing) vx::rt::write(Listing_Unit, "(4x,a,3f14.6)", name.view(), pp.Val(s), Slot_Shift(s), Slot_Sigma(s));
    // TLS values are no mode amplitudes: none is ever a candidate to be nullified.
    if (summary)
      vx::rt::write(Summary_Unit, "(5x,a,2f14.6,a)", name.view(), pp.Val(s), Slot_Sigma(s), std::string(50, ' '));
  }
  if (summary) vx::rt::write(Summary_Unit, "(/,a)", " ");
}

}  // namespace Vardex_Phase_Shifts
