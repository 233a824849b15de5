// Run set-up: the sequence of the set-up steps.
#include "setup/Vardex_Setup.hpp"

#include "codes/Vardex_Refinement_Codes.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {
auto& V = Vardex_Setup::detail::Setup_Access::Values;
}

namespace Vardex_Setup {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace CT = ORVL_Chemical_Tables;
using namespace detail;

void detail::Reset_Setup_Variables() { V = Setup_Variables{}; }

void Treat_Control_Content() {
  RD::Run_Record& run = RD::Run;
  V.Line_Buffer = "";
  // A mode left by an earlier job must not steer this job's cycles if the set-up ends early.
  RD::Calc_Mode.fill(0);

  // The loaders refill the tables in place, so a later job of the same process starts from clean tables.
  CT::Load_Element_Table();
  CT::Load_Dispersion_Table();
  CT::Load_Xray_FF_Table();
  CT::Load_Magnetic_FF_Table();
  Vardex_Laue_Data::Reset_Laue_Data_Variables();
  Vardex_Magnetic_Structure_Factor::Forget_Vector_Equivalence();
  // The moments prepared for an earlier job's last cycle are not this job's: its set-up (the starting scales of
  // the integrated intensities) prepares them from the values read.
  Vardex_Magnetic_Structure_Factor::Clear_Moments_Ready();

  Vardex_Refinement_Codes::Assign_Parameter_Numbers();
  // Numbering errors are the job driver's to report; nothing after this point may use broken numbers.
  if (ORVL_Text_Tools::Input_Error_Code > 0) return;
  Vardex_Refinement_Codes::Rebuild_Code_Words();

  for (int p = 1; p <= run.NPATT; ++p) Pattern_Conditions(p);

  Global_Options_And_Controls();

  for (int p = 1; p <= run.NPATT; ++p) {
    const RD::Pattern_Record& t = RD::Pattern(p);
    if (!Integrated_Pattern(p) || t.Uni == 10) Pattern_Parameters_And_Data(p);
  }
  for (int p = 1; p <= run.NPATT; ++p)
    if (!Integrated_Pattern(p)) Initial_Background(p);
  for (int p = 1; p <= run.NPATT; ++p) Radiation_Index(p);

  for (int n = 1; n <= run.Nph; ++n) Phase_Setup(n);

  Setup_Tail();
}

}  // namespace Vardex_Setup
