// Single-crystal structure factors: the Laue member of the dispatch by phase kind.
#include <cstdlib>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace Vardex_Sxtal_Structure_Factor {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
using Vardex_Constants::Magnetic_Domain_Unit;
using namespace detail;
}  // namespace

// The kinds that return true are the same ones that have a case in Laue_Structure_Factor, whose
// default branch returns without writing f2. A kind added to one switch has to be added to the
// other.
bool Laue_Kind_Available(int jbt) {
  switch (jbt) {
    case 0: case 4: case 6: case -6: case 5: case -5: case 1: case -1: case 10: case -10:
      return true;
    default:
      return false;
  }
}

void Laue_Structure_Factor(int pattern, int r, int phase, int h, int k, int l, const vx::rt::V3<float>& hr, float s2,
                           float& f2, int ivk, int cycle) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  const Call c{pattern, r, phase, offset, hr, s2};
  float fm = 0.0f;
  bool magnetic = false;
  std::vector<float> f, g;
  switch (ph.Jbt) {
    case 0:
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, f2);
      break;
    case 4:
      Vardex_Rigid_Body::Strf_Rigid_Body(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, f2);
      break;
    case 6:
    case -6:
      // Laue sets take the symmetry-mode structure as it is: no magnetic modes, nothing stored.
      Vardex_Symmetry_Mode_Structure_Factor::Strf_Symmetry_Modes(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen,
                                                                 hr, s2, f2);
      break;
    case 5:
    case -5:
      Vardex_Magnetic_User_Structure_Factor::Strf_Magnetic_User(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen,
                                                                vx::rt::V3<int>{h, k, l}, hr, s2, f2, ivk);
      // The kernel's single value counts as wholly magnetic. The vectors f and g stay empty here,
      // so a domain line would carry no values per domain.
      fm = f2;
      magnetic = true;
      break;
    case 1:
    case -1:
      f2 = fm = magnetic_part(kernel_of(ph, true), c, true, true, f, g);
      magnetic = true;
      break;
    case 10:
    case -10: {
      // With a propagation vector the reflection has no nuclear term, so it is treated exactly as
      // in kinds 1 and -1.
      if (ivk != 0) {
        f2 = fm = magnetic_part(kernel_of(ph, true), c, true, true, f, g);
        magnetic = true;
        break;
      }
      // A main reflection always has its nuclear part, whatever its observation's code.
      float fn = 0.0f;
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, fn);
      // Only with Isy -2 is the sign of MagMat dropped: -2 then counts as 2 sets, whereas under
      // another Isy it fails the test for at least one set.
      const int sets = ph.Isy == -2 ? std::abs(ph.MagMat) : ph.MagMat;
      // A phase with propagation vectors gets no magnetic part on its main reflections unless
      // Magnetic_Group is set. Otherwise fm stays 0 and BK is not written.
      if ((sets >= 1 && ph.Nvk == 0) || RD::is_true(ph.Magnetic_Group)) {
        fm = magnetic_part(kernel_of(ph, false), c, false, false, f, g);
        magnetic = true;
      }
      // The nuclear and magnetic parts add as squared values, with no cross term.
      f2 = fn + fm;
      break;
    }
    default:
      return;  // refused at set-up for Laue sets: the caller's value stays
  }
  // The per-reflection values fill the last MaxREFLX rows of BK: r = 1 gives row MaxPOINT -
  // MaxREFLX + 1 and r = MaxREFLX gives row MaxPOINT. A row or pattern outside the bounds of BK
  // skips the store.
  const int row = Vardex_Dimensions::MaxPOINT - Vardex_Dimensions::MaxREFLX + r;
  if (magnetic && D::BK.allocated() && row >= D::BK.lbound(1) && row <= D::BK.ubound(1) &&
      pattern >= D::BK.lbound(2) && pattern <= D::BK.ubound(2))
    D::BK(row, pattern) = fm;
  if (cycle == 1 && ph.Domain_Set >= 1 && RD::Pattern(pattern).Hkl == 10 && vx::rt::is_open(Magnetic_Domain_Unit))
    vx::rt::write_line(Magnetic_Domain_Unit, Domain_File_Line(hr, fm, f, g));
}

}  // namespace Vardex_Sxtal_Structure_Factor
