/*
 * Works out the structure-factor value of one reflection of a single-crystal phase and builds the
 * text of the magnetic domain contribution file. The phase's Jbt picks the route: a plain kernel,
 * a magnetic sum mixed over domains or chirality, or a combined nuclear and magnetic sum. The
 * mixed routes run their kernel once per domain and scale what each run adds to the shared DERIV,
 * so derivatives carry the same weights as the value. Population derivatives are then added on
 * top, unweighted. The magnetic part also goes into BK and, in the first cycle, to the domain file
 * if it is open.
 */
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor_internal.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Centric_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace Vardex_Sxtal_Structure_Factor {

// Mixes the kernel's values by population or chirality fraction and adds only the derivatives of
// those weights. The kernel must already have scaled its own parameter derivatives, since nothing
// here does so. The populations are used as given, without normalising them to a sum of 1.
float Magnetic_Evaluation(const Magnetic_Kernel& kernel, const Domain_Set& set, const Chirality_Switch& chir,
                          bool population_derivatives, vx::rt::Vec<float>& deriv, int npar,
                          vx::rt::FVec<float, 24>* f_out, vx::rt::FVec<float, 24>* g_out) {
  // A parameter number of 0 or one beyond npar or the array is dropped silently, so callers can
  // pass the number of an unrefined weight unchecked.
  const auto add = [&](int p, float v) {
    if (p >= 1 && p <= npar && p <= deriv.ubound()) deriv(p) += v;
  };
  // 24 is the size of f and g below, so a larger N cannot index past them.
  const int n = std::clamp(set.N, 0, 24);
  if (n == 0) {
    // Kernel index 0 means the whole phase, with no domain applied.
    if (!chir.On) return kernel(0, false);
    // Both hands are needed for the value and the slope. With fp = 10, fm = 14 and Fraction = 0.25
    // the result is 0.75 * 10 + 0.25 * 14 = 11, and the derivative in the fraction is 14 - 10 = 4.
    const float fp = kernel(0, false), fm = kernel(0, true);
    // Refined, the fraction takes its derivative even at 0, where F_m is F+ alone.
    add(chir.Num, fm - fp);
    return (1.0f - chir.Fraction) * fp + chir.Fraction * fm;
  }
  vx::rt::FVec<float, 24> f{}, g{};
  float fm = 0.0f;
  for (int d = 1; d <= n; ++d) {
    f(d) = kernel(d, false);
    fm += set.P(d) * f(d);
    // g stays 0 throughout when the set has no chirality, and Q is then not read.
    if (set.Chirality) {
      g(d) = kernel(d, true);
      fm += set.Q(d) * g(d);
    }
  }
  // This must follow the loop above, because every difference needs the value of the last domain.
  if (population_derivatives) {
    if (!set.Chirality) {
      // The last population is the dependent one: one domain alone has no derivative.
      for (int d = 1; d < n; ++d) add(set.P_Num(d), f(d) - f(n));
    } else {
      // With chirality the dependent weight is Q(n), so g(n) is the reference for all others. For
      // f = (10, 20) and g = (30, 40) the P derivatives are -30 and -20 and the Q derivatives -10
      // and 0; the last is zero by construction.
      const float r = g(n);
      for (int d = 1; d <= n; ++d) {
        add(set.P_Num(d), f(d) - r);
        add(set.Q_Num(d), g(d) - r);
      }
    }
  }
  // The domain values are handed back unweighted. The early returns for n = 0 do not reach this
  // point and leave the caller's arrays as they were.
  if (f_out != nullptr) *f_out = f;
  if (g_out != nullptr) *g_out = g;
  return fm;
}

namespace detail {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace MK = Vardex_Magnetic_Structure_Factor;

// The magnetic kernel of a phase: helix amplitudes (Hel 2, where allowed), basis functions (Isy -2), else the
// magnetic matrices.
Kernel kernel_of(const RD::Phase_Record& ph, bool helix_allowed) {
  // Tested first, so a phase with Hel 2 takes the helix kernel even when its Isy is -2.
  if (helix_allowed && ph.Hel == 2) return Kernel::Centric;
  return ph.Isy == -2 ? Kernel::Basis : Kernel::Matrices;
}

// Gives all three kernels one calling form, so the weighting code need not know which one runs.
// The domain and the chirality reach the kernel through o alone.
float kernel_value(Kernel k, const Call& c, const MK::Call_Options& o) {
  const RD::Phase_Record& ph = RD::Phase(c.phase);
  float f2 = 0.0f;
  switch (k) {
    case Kernel::Centric:
      Vardex_Magnetic_Centric_Structure_Factor::Strf_Magnetic_Centric(c.pattern, c.r, c.phase, ph.Nsym, ph.Nat,
                                                                      c.offset, ph.Cen, c.hr, c.s2, f2, o);
      break;
    case Kernel::Basis:
      Vardex_Magnetic_Basis_Structure_Factor::Strf_Magnetic_Basis(c.pattern, c.r, c.phase, ph.Nsym, ph.Nat, c.offset,
                                                                  ph.Cen, c.hr, c.s2, f2, o);
      break;
    case Kernel::Matrices:
      MK::Strf_Magnetic(c.pattern, c.r, c.phase, ph.Nsym, ph.Nat, c.offset, ph.Cen, c.hr, c.s2, f2, o);
      break;
  }
  return f2;
}

// The domain set of the phase as the evaluation takes it (N 0 without one).
Domain_Set domain_set_of(const RD::Phase_Record& ph, bool chirality, std::vector<MK::Magnetic_Domain>& domains) {
  Domain_Set set;
  // Cleared before the early return, so a reused vector cannot keep the domains of another phase.
  domains.clear();
  if (ph.Domain_Set < 1 || ph.Domain_Set > RD::N_DOMAIN_SETS) return set;
  const RD::Magnetic_Domain_Set& d = RD::Run.Domain_Sets(ph.Domain_Set);
  set.N = std::clamp(d.N_Domains, 0, 24);
  // Chirality needs both the caller's consent and the set's own flag; a caller passing false gets
  // the P populations only.
  set.Chirality = chirality && RD::is_true(d.Phase_Flag);
  for (int i = 1; i <= set.N; ++i) {
    set.P(i) = d.Population(1, i);
    set.Q(i) = d.Population(2, i);
    // The parameter numbers are stored as floating-point values and are cut to integers here for
    // use as indices.
    set.P_Num(i) = static_cast<int>(d.Param(1, i));
    set.Q_Num(i) = static_cast<int>(d.Param(2, i));
    MK::Magnetic_Domain m;
    m.Matrix = d.Rotation(i);
    m.Has_Translation = RD::is_true(d.Translation_Flag);
    if (m.Has_Translation) m.Translation = d.Translation(i);
    // Each set's own twin flag chooses how its domains act.
    m.Mode = RD::is_true(d.Twin_Flag) ? 'T' : 'N';
    // Pushed in step with the populations: domains[d - 1] belongs to P(d) and Q(d), and the kernel
    // wrappers rely on that order.
    domains.push_back(m);
  }
  return set;
}

// Scales by w only what call adds to DERIV, leaving earlier contributions alone. A slot holding 2
// that call raises to 5 ends, with w = 0.25, at 2 + 0.25 * 3 = 2.75.
void With_Weight(float w, int npar, const std::function<void()>& call) {
  vx::rt::Vec<float>& deriv = D::DERIV;
  // An unallocated DERIV gives the empty range 1 to 0, which sends the call down the plain path
  // below.
  const int first = deriv.allocated() ? std::max(1, deriv.lbound()) : 1;
  const int last = deriv.allocated() ? std::min(npar, deriv.ubound()) : 0;
  // A weight of 1 would change nothing, so the copy and the second pass are spared.
  if (w == 1.0f || last < first) {
    call();
    return;
  }
  // The work of one call, kept between calls only to avoid allocating at every reflection.
  static std::vector<float> before;
  // The buffer is shared by all calls, so call must not enter With_Weight itself: the inner save
  // would overwrite the values the outer one still needs.
  before.resize(static_cast<std::size_t>(last - first + 1));
  for (int p = first; p <= last; ++p) before[static_cast<std::size_t>(p - first)] = deriv(p);
  call();
  for (int p = first; p <= last; ++p) {
    const float b = before[static_cast<std::size_t>(p - first)];
    deriv(p) = b + w * (deriv(p) - b);
  }
}

// The number of parameters that may be written: 0 without a derivative array, else capped by its
// upper bound. Loops up to this count therefore need no allocation test of their own.
int refined_count() {
  const vx::rt::Vec<float>& deriv = D::DERIV;
  return deriv.allocated() ? std::min(RD::Run.N_Refined, deriv.ubound()) : 0;
}

// F_m of the reflection by kernel k; the domain values come back in f and g for the contribution file.
float magnetic_part(Kernel k, const Call& c, bool chirality, bool population_derivatives, std::vector<float>& f,
                    std::vector<float>& g, bool with_domains) {
  const RD::Phase_Record& ph = RD::Phase(c.phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(c.phase, c.pattern);
  std::vector<MK::Magnetic_Domain> domains;
  const Domain_Set set = with_domains ? domain_set_of(ph, chirality, domains) : Domain_Set{};
  Chirality_Switch chir;
  // The phase's chirality fraction applies only without domains; with them the Q populations do
  // that work, so the two mixings are not applied together.
  chir.On = chirality && set.N == 0 && ph.Chiral_Flag != 0;
  chir.Fraction = pp.Val(RD::slot::Chiral_Fraction);
  chir.Num = pp.Num(RD::slot::Chiral_Fraction);
  vx::rt::Vec<float>& deriv = D::DERIV;
  const int npar = refined_count();
  const Magnetic_Kernel kernel = [&](int d, bool opposite) {
    MK::Call_Options o;
    o.Chirality = opposite;
    float w = 1.0f;
    // Index 0, the whole phase, fails this test and falls to the chirality weight or to 1.
    if (d >= 1 && d <= static_cast<int>(domains.size())) {
      o.Domain = &domains[static_cast<std::size_t>(d - 1)];
      // This must be the same weight Magnetic_Evaluation puts on the value, or the derivatives
      // would no longer belong to the returned sum.
      w = opposite ? set.Q(d) : set.P(d);
    } else if (chir.On) {
      w = opposite ? chir.Fraction : 1.0f - chir.Fraction;
    }
    float f2 = 0.0f;
    With_Weight(w, npar, [&] { f2 = kernel_value(k, c, o); });
    return f2;
  };
  vx::rt::FVec<float, 24> fv{}, gv{};
  // Serves as a valid reference when no parameter is refined; npar is then 0 and nothing is
  // written to it.
  vx::rt::Vec<float> none(1);
  const float fm = Magnetic_Evaluation(kernel, set, chir, population_derivatives && npar > 0,
                                       npar > 0 ? deriv : none, npar, &fv, &gv);
  // Without domains both lists stay empty, so the domain file line shows the total alone.
  f.clear();
  g.clear();
  for (int d = 1; d <= set.N; ++d) {
    f.push_back(fv(d));
    if (set.Chirality) g.push_back(gv(d));
  }
  return fm;
}

// Sums nuclear plus magnetic values over the domains. Populations 0.6 and 0.4 with totals 10 and
// 20 give 14, and the first population's derivative is 10 - 20 = -10. fm receives the weighted
// magnetic share, f the unweighted magnetic value of each domain.
float Combined_Domains(const Combined_Kernel& kernel, const Domain_Set& set,
                       const std::vector<MK::Magnetic_Domain>& domains, bool derivatives, float& fm,
                       std::vector<float>& f) {
  const int npar = derivatives ? refined_count() : 0;
  const int n = std::min(set.N, static_cast<int>(domains.size()));
  vx::rt::FVec<float, 24> total{};
  float value = 0.0f;
  fm = 0.0f;
  f.clear();
  for (int d = 1; d <= n; ++d) {
    float fn = 0.0f, fmd = 0.0f;
    With_Weight(set.P(d), npar, [&] { kernel(&domains[static_cast<std::size_t>(d - 1)], fn, fmd); });
    // The nuclear part is kept in the total because it may differ between domains, so the
    // population derivative must include it.
    total(d) = fn + fmd;
    value += set.P(d) * total(d);
    fm += set.P(d) * fmd;
    f.push_back(fmd);
  }
  // The last population is the dependent one: one domain alone has no derivative.
  vx::rt::Vec<float>& deriv = D::DERIV;
  for (int d = 1; d < n && npar > 0; ++d) {
    const int p = set.P_Num(d);
    if (p >= 1 && p <= npar && p <= deriv.ubound()) deriv(p) += total(d) - total(n);
  }
  return value;
}

// Whether some atom of a modulated phase follows vector iv: by a displacement term (nuclear) or, with its moment,
// by its Vek (magnetic; Vek 0 stands for vector 1).
bool modulation_follows(const RD::Phase_Record& ph, int offset, int iv, bool magnetic) {
  // The vectors appended as -k (Nvk given negative) carry the waves and moments of their k.
  const int half = ph.Nvk / 2;
  // Maps an appended vector to its partner: with Nvk = 4, half is 2 and vector 3 is looked up as
  // vector 1.
  if (ph.Nvk_Sign.view() == "Y" && iv > half) iv -= half;
  for (int a = 1; a <= ph.Nat && offset + a <= Vardex_Dimensions::NATS; ++a) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    if (magnetic) {
      // The sign of Vek is ignored, so an atom given -2 follows vector 2. Atoms without a moment
      // do not count.
      if (at.Mag != 0 && (at.Vek == 0 ? 1 : std::abs(at.Vek)) == iv) return true;
      continue;
    }
    for (int j = 1; j <= std::clamp(at.N_Terms, 0, RD::atom::Wave_Max_Terms); ++j)
      if (at.Dvek(j) == iv) return true;
  }
  return false;
}

}  // namespace detail

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
using Vardex_Constants::Magnetic_Domain_Unit;
using namespace detail;
}  // namespace

// Returns nuclear plus magnetic and sets fm to the magnetic share. Jbt -6 uses the symmetry-mode
// kernel; other callers get the nuclear-magnetic one.
float Combined_Value(int pattern, int r, int phase, const vx::rt::V3<float>& hr, float s2, bool derivatives,
                     float& fm, std::vector<float>& f) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  const bool modes = ph.Jbt == -6;
  const Combined_Kernel kernel = [&](const MK::Magnetic_Domain* d, float& fn, float& fmd) {
    if (modes)
      Vardex_Symmetry_Mode_Structure_Factor::Strf_Magnetic_Modes(pattern, r, phase, ph.Nat, offset, ph.Cen, hr, s2, fn,
                                                                 fmd, d);
    else
      Vardex_Nuclear_Magnetic_Structure_Factor::Strf_Nuclear_Magnetic(pattern, r, phase, ph.Nat, offset, ph.Cen, hr,
                                                                      s2, fn, fmd, d);
  };
  std::vector<MK::Magnetic_Domain> domains;
  const Domain_Set set = domain_set_of(ph, false, domains);
  f.clear();
  // Without domains the kernel gets a null domain and runs once, unweighted, and f stays empty.
  if (set.N == 0) {
    float fn = 0.0f;
    kernel(nullptr, fn, fm);
    return fn + fm;
  }
  return Combined_Domains(kernel, set, domains, derivatives, fm, f);
}

// This list must match the cases of the switch in Sxtal_Structure_Factor: a kind accepted here but
// absent there would give a value of 0. The range test comes first because phase indexes the
// records.
bool Sxtal_Kind_Refinable(int phase) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return false;
  switch (RD::Phase(phase).Jbt) {
    case 0: case 4: case 6: case 1: case -1: case 5: case -5: case 10: case -10: case -6: case 15: case -15:
      return true;
    default:
      return false;
  }
}

// The indices h, k and l go only to the user-supplied magnetic kernel; the others work from hr.
// iww of 1 or more asks for the nuclear part whatever the reflection code, and companion
// suppresses the stored and written output.
float Sxtal_Structure_Factor(int pattern, int r, int phase, int h, int k, int l, const vx::rt::V3<float>& hr,
                             float s2, int iww, bool companion, int cycle) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  const Call c{pattern, r, phase, offset, hr, s2};
  // The propagation vector number of the reflection; 0 means none, and is also taken when IHKL is
  // not allocated.
  const int ivk = D::IHKL.allocated() ? D::IHKL(r, pattern) : 0;
  float value = 0.0f, fm = 0.0f;
  bool magnetic = false;
  std::vector<float> f, g;
  switch (ph.Jbt) {
    case 0:
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, value);
      break;
    case 4:
      Vardex_Rigid_Body::Strf_Rigid_Body(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, value);
      break;
    case 6:
      Vardex_Symmetry_Mode_Structure_Factor::Strf_Symmetry_Modes(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen,
                                                                 hr, s2, value);
      break;
    case 5:
    case -5:
      Vardex_Magnetic_User_Structure_Factor::Strf_Magnetic_User(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen,
                                                                vx::rt::V3<int>{h, k, l}, hr, s2, value, ivk);
      fm = value;
      magnetic = true;
      break;
    case -6:
      value = Combined_Value(pattern, r, phase, hr, s2, true, fm, f);
      break;
    case 1:
    case -1:
      value = fm = magnetic_part(kernel_of(ph, true), c, true, true, f, g);
      magnetic = true;
      break;
    case 10:
    case -10: {
      if (RD::Run.itypd == 2) break;  // flipping ratios: the cycles call their own kernel
      if (ph.Isy == 2 || RD::is_true(ph.Magnetic_Group)) {
        value = Combined_Value(pattern, r, phase, hr, s2, true, fm, f);
        magnetic = true;
        break;
      }
      // A reflection that belongs to a propagation vector is purely magnetic here and skips the
      // nuclear sum.
      if (ivk != 0) {
        value = fm = magnetic_part(kernel_of(ph, true), c, true, true, f, g);
        magnetic = true;
        break;
      }
      float fn = 0.0f;
      const int icod = D::ICOD(r, pattern);
      // Negative codes count as absent: such a reflection gets no nuclear part.
      if ((icod >= 1 || iww >= 1) && !RD::is_true(ph.MAG_ONLY))
        Vardex_Nuclear_Structure_Factor::Strf_Nuclear(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, fn);
      // Basis functions count their representations (negative for complex ones).
      const int sets = ph.Isy == -2 ? std::abs(ph.MagMat) : ph.MagMat;
      // A MagMat of -2 with basis functions counts as 2 sets, while with other kernels a negative
      // count gives no magnetic part. With propagation vectors present, a reflection without one
      // gets none either.
      if (sets >= 1 && ph.Nvk == 0) {
        // On this route helix, chirality mixing and population derivatives are all switched off.
        fm = magnetic_part(kernel_of(ph, false), c, false, false, f, g);
        magnetic = true;
      }
      value = fn + fm;
      break;
    }
    case 15:
    case -15: {
      // The modulated sum where the reflection is a main one or its vector carries waves; the moments' part, with
      // the chirality mixing or the phase's domains, where its vector carries moments.
      float fn = 0.0f;
      if (ivk == 0 || modulation_follows(ph, offset, ivk, false))
        Vardex_Modulated_Structure_Factor::Strf_Modulated(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2,
                                                          fn);
      if (ivk != 0 && ph.MagMat >= 1 && modulation_follows(ph, offset, ivk, true)) {
        fm = magnetic_part(Kernel::Matrices, c, true, true, f, g);
        magnetic = true;
      }
      value = fn + fm;
      break;
    }
    default:
      break;  // refused at set-up: no single-crystal kernel of this kind
  }
  // Reflections occupy the last MaxREFLX rows of BK: r = MaxREFLX lands on row MaxPOINT. The
  // bounds test that follows skips any r outside the array.
  const int row = Vardex_Dimensions::MaxPOINT - Vardex_Dimensions::MaxREFLX + r;
  if (magnetic && !companion && D::BK.allocated() && row >= D::BK.lbound(1) && row <= D::BK.ubound(1) &&
      pattern >= D::BK.lbound(2) && pattern <= D::BK.ubound(2))
    D::BK(row, pattern) = fm;
  if (!companion && cycle == 1 && ph.Domain_Set >= 1 && RD::Pattern(pattern).Hkl == 10 &&
      vx::rt::is_open(Magnetic_Domain_Unit))
    vx::rt::write_line(Magnetic_Domain_Unit, Domain_File_Line(hr, fm, f, g));
  return value;
}

std::vector<std::string> Domain_File_Head(int phase, const Domain_File_Set& set) {
  namespace rt = vx::rt;
  std::vector<std::string> out;
  out.push_back(rt::sformat("(a,i2)", " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", phase));
  out.push_back(" => Calculations displayed only for the first cycle");
  std::string header;
  if (set.Chirality) {
    out.push_back("  => Chirality domains are included for this phase");
    header = "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  } else {
    header = "  = h      k      l      F2mag                  F2-for each domain                    =";
  }
  // A list shorter than N reads as 0, so the head can be built from a partly filled set.
  const auto at = [](const std::vector<float>& v, int d) {
    return d >= 1 && d <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(d - 1)] : 0.0f;
  };
  for (int d = 1; d <= set.N; ++d) {
    if (set.Chirality)
      out.push_back(rt::sformat("(a,i2,a,2f12.4,a,2f12.4)", "      Matrix of Magnetic Domain #:", d, " -> Populations: ",
                                at(set.P, d), at(set.Q, d), "  Codes:", at(set.P_Code, d), at(set.Q_Code, d)));
    else
      out.push_back(rt::sformat("(a,i2,a,f12.4,a,f12.4)", "      Matrix of Magnetic Domain #:", d, " -> Population: ",
                                at(set.P, d), "  Code:", at(set.P_Code, d)));
    const bool has = d <= static_cast<int>(set.Matrix.size());
    for (int i = 1; i <= 3; ++i) {
      const int m1 = has ? set.Matrix[static_cast<std::size_t>(d - 1)](i, 1) : 0;
      const int m2 = has ? set.Matrix[static_cast<std::size_t>(d - 1)](i, 2) : 0;
      const int m3 = has ? set.Matrix[static_cast<std::size_t>(d - 1)](i, 3) : 0;
      if (set.Translation) {
        const float t = d <= static_cast<int>(set.Shift.size()) ? set.Shift[static_cast<std::size_t>(d - 1)](i) : 0.0f;
        out.push_back(rt::sformat("(20x,3i4,f8.4)", m1, m2, m3, t));
      } else {
        out.push_back(rt::sformat("(20x,3i4)", m1, m2, m3));
      }
    }
  }
  const std::string rule = "  " + std::string(85, '=');
  out.push_back("   ");
  out.push_back(rule);
  out.push_back(rt::trim(header));
  out.push_back(rule);
  // 31 blanks cover the three indices of 7 characters and the 10 of F2mag. Each label is 10 wide,
  // matching the f10.4 columns of Domain_File_Line.
  std::string label(31, ' ');
  for (int d = 1; d <= set.N; ++d) label.append(rt::sformat("(a,i2)", "      D:", d));
  if (set.Chirality)
    for (int d = 1; d <= set.N; ++d) label.append(rt::sformat("(a,i2)", "     Ch:", d));
  // The row is cut at 132 characters, which leaves room for ten whole labels: 31 + 10 * 10 = 131.
  out.push_back(rt::trim(label.substr(0, 132)));
  return out;
}

// Writes the indices, the total, then the f values followed by the g values, the same order as the
// labels in the head.
std::string Domain_File_Line(const vx::rt::V3<float>& hr, float fm, const std::vector<float>& f,
                             const std::vector<float>& g) {
  std::string line = vx::rt::sformat("(3f7.2)", hr(1), hr(2), hr(3));
  std::vector<float> v{fm};
  v.insert(v.end(), f.begin(), f.end());
  v.insert(v.end(), g.begin(), g.end());
  // The limit counts the total as well: 24 domains with chirality make 1 + 24 + 24 = 49 values, of
  // which the first 48 are written.
  if (v.size() > 48) v.resize(48);
  for (float x : v) line.append(vx::rt::sformat("(f10.4)", x));
  return line;
}

}  // namespace Vardex_Sxtal_Structure_Factor
