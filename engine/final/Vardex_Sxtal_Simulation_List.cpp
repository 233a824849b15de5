// End of a simulation of single-crystal intensities.
#include "final/Vardex_Sxtal_Simulation_List.hpp"

#include "reflections/Vardex_Sxtal_Data.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Sxtal_Simulation_List {

namespace RD = Vardex_Run_Data;
namespace SD = Vardex_Sxtal_Data;
namespace SL = Vardex_Sxtal_Lists;

SL::Set_Record Simulated_Set_Record(int pattern, int phase) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return {};
  // The lambda captures nothing, so it converts to the plain function pointer the callee takes.
  SL::Set_Record set = SL::Stored_Set_Record(pattern, phase,
                              [](int ph, int pat) { return static_cast<int>(SD::Phase_Intensity_Count(ph, pat)); });
  // With P at 0 the chi2 divisor max(1, Nobserv - P) is Nobserv itself: 120 observations divide by
  // 120.
  set.Phase_Param_Count = 0;  // a simulation refines nothing
  return set;
}

void Write_Simulated_Set(int pattern, int phase) {
  // The record is local, so the chi2 and weighted sums the call leaves in it end here.
  SL::Set_Record set = Simulated_Set_Record(pattern, phase);
  SL::Write_Sxtal_Obs_Calc(pattern, phase, 1, set);
}

}  // namespace Vardex_Sxtal_Simulation_List
