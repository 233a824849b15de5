// End of a simulation of single-crystal intensities.
#include "final/Vardex_Sxtal_Simulation_List.hpp"

#include "reflections/Vardex_Sxtal_Data.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Sxtal_Simulation_List {

namespace RD = Vardex_Run_Data;
namespace SD = Vardex_Sxtal_Data;
namespace SL = Vardex_Sxtal_Lists;

SL::Set_Record Simulated_Set_Record(int pattern, int phase) {
  SL::Set_Record set;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return set;
  const SD::Intensity_Set_Header& head = SD::Set_Header(phase, pattern);
  const SD::Intensity_Set_Statistics& st = SD::Set_Statistics(phase, pattern);
  set.iPow = head.iPow;
  set.Itypdata = head.Itypdata;
  set.Count = SD::Phase_Intensity_Count(phase, pattern);
  for (int k = 1; k <= RD::Phase_Count(); ++k) {
    if (k < phase) set.Count_Before += SD::Phase_Intensity_Count(k, pattern);
    set.Count_All_Phases += SD::Phase_Intensity_Count(k, pattern);
  }
  set.Nobserv = st.Nobserv;
  set.Phase_Param_Count = 0;  // a simulation refines nothing
  set.Mean_Variance = st.Mean_Variance;
  set.Sum_Gobs = st.SumF2;
  set.Sum_Root_Gobs = st.SumF;
  set.Sum_Gobs_Fund = st.SumF2_Main;
  set.Sum_Root_Gobs_Fund = st.SumF_Main;
  set.Sum_Gobs_Sat = st.SumF2_Sat;
  set.Sum_Root_Gobs_Sat = st.SumF_Sat;
  return set;
}

void Write_Simulated_Set(int pattern, int phase) {
  SL::Set_Record set = Simulated_Set_Record(pattern, phase);
  SL::Write_Sxtal_Obs_Calc(pattern, phase, 1, set);
}

}  // namespace Vardex_Sxtal_Simulation_List
