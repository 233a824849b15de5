// Control-file reader: the single-crystal layout of a phase's per-pattern lines (scale factors or domain fractions,
// extinction, x-Lambda/2).
#include <cmath>
#include <cstdlib>

#include "reader/Vardex_Control_Reader_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Reader::detail {

namespace slot = Vardex_Run_Data::slot;

// The single-crystal layout applies when the pattern's Irf is 4 or -4, or when the whole run has
// Cry 4 whatever its Irf.
bool Sxtal_Layout(int ph, int pat) { return std::abs(RD::Phase_Pattern(ph, pat).Irf) == 4 || RD::Run.Cry == 4; }

// Each group of six values on one line is followed by a line with their six refinement codes, and
// the first line that fails to read ends the call with false. What was read before the failure
// stays in the records.
bool Read_Sxtal_Scale_Lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  phase.Strain_Model = 0;
  // With domains the first line holds six values only and Num_ScaleFact keeps what it had; without
  // them a seventh item, an integer, gives the number of scale factors.
  const int nd = phase.N_Domains;
  if (nd != 0) {
    if (!read_data_line("ffffff", v(slot::Sc(1)), v(slot::Sc(2)), v(slot::Sc(3)), v(slot::Sc(4)), v(slot::Sc(5)),
                        v(slot::Sc(6))))
      return false;
  } else {
    if (!read_data_line("ffffffi", v(slot::Sc(1)), v(slot::Sc(2)), v(slot::Sc(3)), v(slot::Sc(4)), v(slot::Sc(5)),
                        v(slot::Sc(6)), pp.Num_ScaleFact))
      return false;
  }
  if (!read_data_line("ffffff", c(slot::Sc(1)), c(slot::Sc(2)), c(slot::Sc(3)), c(slot::Sc(4)), c(slot::Sc(5)),
                      c(slot::Sc(6))))
    return false;
  // Further scale factors (or domain fractions) come in lines of six, up to 24 in all.
  const int n = std::abs(pp.Irf) == 4 ? std::max(pp.Num_ScaleFact, nd) : pp.Num_ScaleFact;
  // A count of 8 passes at first = 7 and stops at 13, so one more pair of lines is read, all six
  // places of it; a count of 24 reads the pairs at 7, 13 and 19, and a count up to 6 reads none.
  for (int first = 7; first <= 19 && n >= first; first += 6) {
    if (!read_data_line("ffffff", v(slot::Sc(first)), v(slot::Sc(first + 1)), v(slot::Sc(first + 2)),
                        v(slot::Sc(first + 3)), v(slot::Sc(first + 4)), v(slot::Sc(first + 5))))
      return false;
    if (!read_data_line("ffffff", c(slot::Sc(first)), c(slot::Sc(first + 1)), c(slot::Sc(first + 2)),
                        c(slot::Sc(first + 3)), c(slot::Sc(first + 4)), c(slot::Sc(first + 5))))
      return false;
  }
  return true;
}

bool Read_Sxtal_Extinction_Lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  phase.Size_Model = 0;
  if (!read_data_line("fffffffi", v(13), v(14), v(15), v(16), v(17), v(18), v(19), phase.Ext_Model)) return false;
  if (!read_data_line("fffffff", c(13), c(14), c(15), c(16), c(17), c(18), c(19))) return false;
  // A code on the first extinction parameter needs a model to act on, so model 0 becomes 1 here.
  // The test must come after both lines, which supply the model and the code.
  if (std::fabs(c(slot::Ext_First)) > 0.001f && phase.Ext_Model == 0) phase.Ext_Model = 1;
  return true;
}

bool Read_Sxtal_Lambda_Half_Lines(int ph, int pat) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  if (!read_data_line("fffff", v(35), v(36), v(37), v(38), v(39))) return false;
  return read_data_line("fffff", c(35), c(36), c(37), c(38), c(39));
}

}  // namespace Vardex_Control_Reader::detail
