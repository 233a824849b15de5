// Control-file reader: the loop over the phases and the lines that close the data part of the file.
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader {

using namespace detail;

void Read_Phases() {
  RD::Run_Record& run = RD::Run;
  run.Restraints_Present = RD::L_False;
  // A record not written since its preset counts no reflections already, and its pages are left untouched.
  for (int ph = 1; ph <= D::NPHT; ++ph)
    for (int k = 1; k <= D::NPATT; ++k)
      if (RD::Phase_Pattern.written(ph, k)) RD::Phase_Pattern(ph, k).N_Refl = 0;
  run.Single_Crystal = 0;

  // A phase count beyond the phase table is refused rather than read past it.
  if (run.Nph < 1 || run.Nph > D::NPHT) {
    TT::Input_Error_Code = 100;
    TT::Input_Error_Lines.count = 1;
    for (int i = 1; i <= 5; ++i) TT::Input_Error_Lines.lines(i) = "";
    TT::Input_Error_Lines.lines(1) =
        " Number of phases out of range (1 to" + vx::rt::sformat("(i3)", D::NPHT) + "):" + vx::rt::sformat("(i6)", run.Nph);
    return;
  }
  for (int ph = 1; ph <= run.Nph; ++ph) {
    RD::Phase_Record& phase = RD::Phase(ph);
    phase.Phase_Counter = 0;
    int nat = 0;
    Read_Phase_Header(ph, nat);
    if (failed()) return;
    const int jbt = phase.Jbt < 0 ? -phase.Jbt : phase.Jbt;
    if (!(jbt == 3 || (jbt == 2 && nat == 0))) {
      Read_Phase_Atoms(ph);
      if (failed()) return;
    }
    Read_Phase_Pattern_Lines(ph);
    if (failed()) return;
    Read_Restraint_Lines(ph);
    if (failed()) return;
  }
  // Nre, Cry and NLI are 0 here (the head stops on any other value), so no limit,
  // calculation-mode or linear-restraint lines follow the phases.
}

}  // namespace Vardex_Control_Reader
