// A module that owns no run record and no module variable, as the control-file writer or the end of a run: it
// reads every record and the cycles' variables, and the compiler refuses each of its writes. Built only by the ownership check, once per VX_CASE: case 0 (the reads)
// must compile, every other case must be refused as a write to read-only data.
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace RD = Vardex_Run_Data;

float non_owner() {
  float seen = Vardex_Refinement_Cycles::Chi2_Current + RD::Run.Eps + RD::Pattern(1).Lambda1 + RD::Phase(1).Cell.Lengths(1) + RD::Phase_Pattern(1, 1).Cell(1);
#if VX_CASE == 1  // the run record
  RD::Run.NCY = 5;
#elif VX_CASE == 2  // the cell of a phase
  RD::Phase(1).Cell.Lengths(1) = 5.0f;
#elif VX_CASE == 3  // the cell of a phase in a pattern
  RD::Phase_Pattern(1, 1).Cell(1) = 5.0f;
#elif VX_CASE == 4  // a refined cell value
  RD::Phase_Pattern(1, 1).Val(6) = 0.03f;
#elif VX_CASE == 5  // the wavelength of a pattern
  RD::Pattern(1).Lambda1 = 1.5f;
#elif VX_CASE == 6  // the refined wavelength
  RD::Pattern(1).Glb(9) = 1.5f;
#elif VX_CASE == 7  // a record of the set-up, taken by reference
  RD::Phase_Setup_Record& s = RD::Phase_Setup_Values(1);
  s.First_Site_Factor = 1.0f;
#elif VX_CASE == 8  // the records' storage itself
  Vardex_Run_Data::Store::Run.NCY = 5;
#elif VX_CASE == 9  // a variable of another module
  Vardex_Refinement_Cycles::Cycle_Counter = 3;
#elif VX_CASE == 10  // that module's storage
  Vardex_Refinement_Cycles::Cycle_Store::Values.Cycle_Counter = 3;
#endif
  return seen;
}
