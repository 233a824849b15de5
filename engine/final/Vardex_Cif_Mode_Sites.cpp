// The refined sites of symmetry-mode phases, as the CIF writers give them.
#include <algorithm>
#include <cmath>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"

namespace Vardex_Cif_Files {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace SM = Vardex_Symmetry_Modes;

// The variance of a refined parameter as the last cycle left it; 0 for a fixed one.
float variance_of(int number) {
  if (number < 1 || number > RD::Run.N_Refined || number > D::RJAC.rows() || number > D::RJAC.cols()) return 0.0f;
  const float v = std::fabs(D::RJAC(number, number));
  return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

Mode_Site Mode_Site_Of(int phase, int j) {
  Mode_Site site;
  if (phase < 1 || phase > RD::Phase_Count() || j < 1 || j > RD::Phase(phase).Nat) return site;
  const int row = RD::Atom_Offset(phase) + j;
  if (row > D::NATS) return site;
  const RD::Control_Atom_Record& at = RD::Atoms(row);
  float v[3] = {};
  for (int k = 0; k < 3; ++k) {
    site.X[static_cast<size_t>(k)] = at.Val(k + 1);
    const int p = at.Num(k + 1);
    const float m = Vardex_Code_Multiplier::multiplier(at.Code(k + 1));
    v[k] = m * m * variance_of(p);
  }
  const SM::Mode_Phase& mp = SM::Phases(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  // The positions are already the distorted ones: the mode structures store them at the end of the run, before any
  // CIF is written. What the amplitudes add here is their share of each coordinate's deviation. They live in the
  // first pattern's block, after the fixed slots, one per displacive mode.
  for (const SM::Mode_Record& r : mp.Vector_Modes) {
    if (r.Atm.view() != at.Atom.view() || r.Nm < 1 || r.Nm > mp.N_Amplitudes) continue;
    const int s = RD::slot::Last_Fixed + r.Nm;
    if (s > D::MPAR) continue;
    const float m = Vardex_Code_Multiplier::multiplier(pp.Code(s));
    const float var = m * m * variance_of(pp.Num(s));
    for (int k = 0; k < 3; ++k) {
      const float e = r.Coeff * r.V(k + 1);
      v[k] += e * e * var;
    }
  }
  for (int k = 0; k < 3; ++k) site.S[static_cast<size_t>(k)] = std::sqrt(v[k]);
  return site;
}

}  // namespace Vardex_Cif_Files
