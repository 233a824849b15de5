// The choice of a constant-wavelength pattern's routine pair by its calculation mode.
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Profile_Calculation {

namespace RD = Vardex_Run_Data;

namespace {

// Modes 1 and 5 share one pair; every other mode below 10 ends in the general routines.
bool set2_mode(int n) {
  const int m = RD::Calc_Mode(n);
  return m == 1 || m == 5;
}
bool set3_mode(int n) { return RD::Calc_Mode(n) >= 10; }

}  // namespace

void Reflections_Cw_Mode(int k, int n, int& hg_flag, int& hl_flag) {
  detail::Note_Loop_Reflection(k, n);
  if (set2_mode(n))
    Reflections_Cw_Set2(k, n, hg_flag, hl_flag);
  else if (set3_mode(n))
    Reflections_Cw_Set3(k, n, hg_flag, hl_flag);
  else
    Reflections_Cw(k, n, hg_flag, hl_flag);
}

// Has to branch on the same tests as Reflections_Cw_Mode, because the point routine reads back
// what its partner stored for each reflection. Mode 12, for instance, takes Set3 in both.
void Calc_Yi_Cw_Mode(int i, int n, float x) {
  if (set2_mode(n))
    Calc_Yi_Cw_Set2(i, n, x);
  else if (set3_mode(n))
    Calc_Yi_Cw_Set3(i, n, x);
  else
    Calc_Yi_Cw(i, n, x);
}

}  // namespace Vardex_Profile_Calculation
