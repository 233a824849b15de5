// F^2 of the reflections of modulated phases: the supercell sum with the magnetic part of the moments' vectors.
#include <cstdlib>

#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"

namespace Vardex_Profile_Calculation {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Calculation_Writes;

namespace {

// The magnetic-vector flag: some atom with moments follows vector iv (vector 1 for Vek 0).
bool magnetic_vector(int ph, int offset, int iv) {
  if (iv < 1) return false;
  const RD::Phase_Record& phase = RD::Phase(ph);
  for (int a = 1; a <= phase.Nat && offset + a <= D::NATS; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    if (at.Mag != 0 && (at.Vek == 0 ? 1 : at.Vek) == iv) return true;
  }
  return false;
}

}  // namespace

void detail::Modulated_F2(int n, int k, int ph, int offset, int iv, const vx::rt::V3<float>& hr, float s2,
                          float& f2) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  float fn = 0.0f;
  Vardex_Modulated_Structure_Factor::Strf_Modulated(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr, s2, fn);
  f2 = fn;
  if (phase.MagMat < 1 || !magnetic_vector(ph, offset, iv)) return;
  float fm = 0.0f;
  Vardex_Magnetic_Structure_Factor::Strf_Magnetic(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr, s2, fm);
  f2 = fn + fm;
  const int row = D::MaxPOINT - D::MaxREFLX + k;
  if (D::BK.allocated() && row >= D::BK.lbound(1) && row <= D::BK.ubound(1) && n >= D::BK.lbound(2) &&
      n <= D::BK.ubound(2))
    D::BK(row, n) = fm;
}

}  // namespace Vardex_Profile_Calculation
