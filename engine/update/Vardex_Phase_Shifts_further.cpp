// The further parameters of a phase after their update in the call for pattern 1: the TLS parameters of a
// rigid-body phase and the mode amplitudes of a symmetry-mode phase (bounded by its Max_Amplitude lines) listed
// with their shifts and deviations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace Vardex_Phase_Shifts {

namespace {

// An amplitude between 1e-4 and 0.07 in magnitude that is less than twice its deviation may well be zero.
bool candidate_to_nullify(float v, float sigma) {
  const float a = std::fabs(v);
  const float ratio = (a > 1.0e-4f && a < 0.07f && sigma > 1.0e-4f) ? 2.0f * sigma / a : 0.0f;
  return ratio > 1.0f;
}

}  // namespace

void List_Further_Parameters(int pattern, int phase, bool listing, bool summary) {
  namespace RD = Vardex_Run_Data::Update_Writes;
  namespace SM = Vardex_Symmetry_Modes;
  using Vardex_Constants::Listing_Unit;
  using Vardex_Constants::Summary_Unit;
  if (pattern != 1 || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int jbt = std::abs(ph.Jbt);
  if (ph.Furth < 1 || (jbt != 4 && jbt != 6)) return;
  const bool modes = jbt == 6;
  const int n = std::min(ph.Furth, Vardex_Dimensions::MPAR - RD::slot::Last_Fixed);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  if (listing) {
    if (modes)
      vx::rt::write(Listing_Unit, "(/,/,a,/,a)", " => Amplitudes of symmetry modes ==>",
                    "        Name             Value         Shift         Sigma");
    else
      vx::rt::write(Listing_Unit, "(/,/,a,/,a)", " => TLS parameters ==>",
                    "     Name            Value         Shift         Sigma");
  }
  if (summary) {
    if (modes)
      vx::rt::write(Summary_Unit, "(/,a,/,a)", " => Amplitudes of symmetry modes  ==>",
                    "          Name            Value         Sigma");
    else
      vx::rt::write(Summary_Unit, "(/,a,/,a)", " => TLS parameters  ==>", "        Name               Value         Sigma");
  }
  const SM::Mode_Phase& mp = SM::Phases(phase);
  const int n_nuclear = modes ? mp.N_Amplitudes : n;
  const bool named = ph.Slot_Names.allocated();
  for (int m = 1; m <= n; ++m) {
    const int s = RD::slot::Last_Fixed + m;
    if (modes) {
      // The bound holds the amplitude in the slot; the multiplier is left as it is.
      const bool nuclear = m <= n_nuclear;
      const bool bounded = nuclear ? RD::is_true(ph.Max_Amplitude_Given) : mp.Mag_Max_Amplitude_Given;
      const float bound = nuclear ? ph.Max_Amplitude : mp.Mag_Max_Amplitude;
      if (bounded) pp.Val(s) = std::min(bound, std::max(-bound, pp.Val(s)));
      if (m == n_nuclear + 1) {
        if (listing) vx::rt::write(Listing_Unit, "(/,a,/)", " => Amplitudes of magnetic symmetry modes ==>");
        if (summary) vx::rt::write(Summary_Unit, "(/,a,/)", " => Amplitudes of magnetic symmetry modes ==>");
      }
    }
    const vx::rt::Text<14> name =
        named && m >= ph.Slot_Names.lbound() && m <= ph.Slot_Names.ubound() ? ph.Slot_Names(m) : vx::rt::Text<14>();
    if (listing) vx::rt::write(Listing_Unit, "(4x,a,3f14.6)", name.view(), pp.Val(s), Slot_Shift(s), Slot_Sigma(s));
    // TLS values are no mode amplitudes: none is ever a candidate to be nullified.
    const bool flagged = modes && candidate_to_nullify(pp.Val(s), Slot_Sigma(s));
    const std::string remark = flagged ? vx::rt::fit(" => Amplitude candidate to be nullified", 50) : std::string(50, ' ');
    if (summary) vx::rt::write(Summary_Unit, "(5x,a,2f14.6,a)", name.view(), pp.Val(s), Slot_Sigma(s), remark);
  }
  if (summary) vx::rt::write(Summary_Unit, "(/,a)", " ");
}

}  // namespace Vardex_Phase_Shifts
