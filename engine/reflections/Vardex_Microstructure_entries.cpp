// The model terms and special-reflection marks of the entries of a phase's reflection list, as its generation and
// its reflection file set them up before the first cycle.
#include <algorithm>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Microstructure {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Setup_Writes;
}  // namespace

bool Has_Models(int phase) {
  // The range test comes first, so a phase number outside 1 to NPHT never indexes the phase
  // records; it counts as a phase without models.
  if (phase < 1 || phase > D::NPHT) return false;
  const RD::Phase_Record& ph = RD::Phase(phase);
  return ph.Str != 0 || ph.Strain_Model != 0 || ph.Size_Model != 0 || ph.ModS != 0;
}

Entry_Terms Reflection_Entry_Terms(int pattern, int entry, int component, float H, float K, float L, int phase,
                                   float t) {
  Entry_Terms e;
  // The entry is still at its zero defaults here, so an early return means no shift and no added
  // width.
  if (!Has_Models(phase) || pattern < 1 || pattern > D::NPATT) return e;
  const auto& v = RD::Phase_Pattern(phase, pattern).Val;
  const Metric_Coefficients metric{v(RD::slot::Metric_A), v(RD::slot::Metric_B), v(RD::slot::Metric_C),
                                   v(RD::slot::Metric_D), v(RD::slot::Metric_E), v(RD::slot::Metric_F)};
  // This is 1/d^2 of the scattering vector. With A = B = C = 0.04 and D = E = F = 0, the vector
  // (1, 1, 1) gives q = 0.12.
  const float q = metric(1) * H * H + metric(2) * K * K + metric(3) * L * L + metric(4) * K * L +
                  metric(5) * H * L + metric(6) * H * K;
  // Each of the three routines writes its result straight into one member of e. The derivatives
  // argument is left at null, so the module's derivative records are not passed.
  Reflection_Shift(pattern, entry, component, H, K, L, phase, t, e.Shift, q, metric);
  STRAIN(pattern, entry, H, K, L, phase, e.Strain, q, metric);
  Size_Broadening(pattern, entry, component, H, K, L, phase, e.Size, q, metric);
  return e;
}

bool Mark_Special_Reflection(int pattern, int phase, int entry, int h, int k, int l, int ivk) {
  if (phase < 1 || phase > D::NPHT || pattern < 1 || pattern > D::NPATT) return false;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  // The smaller of the two numbers keeps list(.., i) inside the columns the list really has.
  const int count = std::min(pp.Nsp_Ref, pp.Special_Reflections.cols());
  if (count <= 0 || !D::SPEC_REF.allocated() || entry < 1 || entry > D::SPEC_REF.extent(1) ||
      pattern > D::SPEC_REF.extent(2))
    return false;
  // The five corrections of each special reflection follow the phase's fixed slots, behind those of the special
  // reflections of the pattern's earlier phases: the slots the control file's lines were read into.
  int earlier = 0;
  // A negative count adds nothing, so it cannot pull the offset back into another phase's slots.
  for (int p = 1; p < phase; ++p) earlier += std::max(0, RD::Phase_Pattern(p, pattern).Nsp_Ref);
  const auto& list = pp.Special_Reflections;
  for (int i = 1; i <= count; ++i) {
    // All four numbers must agree, and the first match ends the search, so a duplicate in the list
    // keeps the slots of its first occurrence.
    if (list(1, i) != h || list(2, i) != k || list(3, i) != l || list(4, i) != ivk) continue;
    // With Last_Fixed_Slot = 100, two special reflections in earlier phases and i = 3, first is
    // 100 + 10 + 10 + 1 = 121, and the block is 121 to 125.
    const int first = RD::Phase(phase).Last_Fixed_Slot + 5 * earlier + 5 * (i - 1) + 1;
    // The whole block of five must fit the parameter list; otherwise the entry is left unmarked,
    // with nothing written.
    if (first < 1 || first + 4 > D::MPAR) return false;
    // The value -1 has its lowest bit set, which is the bit Entry_Special_Corrections tests.
    D::SPEC_REF(entry, pattern) = -1;
    D::ICOD(entry, pattern) = first;
    return true;
  }
  return false;
}

Special_Corrections Entry_Special_Corrections(int pattern, int phase, int entry) {
  Special_Corrections c;
  if (phase < 1 || phase > D::NPHT || pattern < 1 || pattern > D::NPATT || !D::SPEC_REF.allocated() ||
      !D::ICOD.allocated() || entry < 1 || entry > D::SPEC_REF.extent(1) || pattern > D::SPEC_REF.extent(2))
    return c;
  // Only the lowest bit decides, so an even value counts as not flagged.
  if ((D::SPEC_REF(entry, pattern) & 1) == 0) return c;
  const int icod = D::ICOD(entry, pattern);
  // First_Slot stays 0 on this path too, so a caller can tell a rejected block from corrections
  // that happen to be zero.
  if (icod < 1 || icod + 4 > D::MPAR) return c;
  const auto& v = RD::Phase_Pattern(phase, pattern).Val;
  c.D_HG2 = v(icod);
  c.D_HL = v(icod + 1);
  c.Shift = v(icod + 2);
  c.Del_U = v(icod + 3);
  c.Del_Y = v(icod + 4);
  c.First_Slot = icod;
  return c;
}

}  // namespace Vardex_Microstructure
