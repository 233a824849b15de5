// The integrated-intensity sets of the run in a cycle: the sets' inputs from the run data, the structure factors
// and extinction factors written to the reflection arrays, the observations into the normal equations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/Vardex_Sxtal_Reflections.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

namespace Vardex_Sxtal_Intensities {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace VR = Vardex_Reflections;
namespace SX = Vardex_Sxtal_Data;
namespace SF = Vardex_Sxtal_Structure_Factor;

// Lent once by the program; no job changes it.
Obs_Calc_Writer Writer = nullptr;

bool any_domains() {
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph)
    if (RD::Phase(ph).N_Domains != 0) return true;
  return false;
}

// The positions of the phase's set in the pattern's arrays (last < first: none).
struct Block {
  int first = 1, last = 0;
};

Block block_of(int phase, int pattern) {
  const SX::Intensity_Set_Header& h = SX::Set_Header(phase, pattern);
  Block b{h.First, h.Last};
  const int top = D::IREFS.allocated() ? D::IREFS.extent(1) : 0;
  b.first = std::max(b.first, 1);
  b.last = std::min(b.last, top);
  return b;
}

// Reflections of every phase of the pattern: the half-wavelength companions lie below all of them.
int all_phases_count(int pattern) {
  int t = 0;
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    const Block b = block_of(ph, pattern);
    if (b.last >= b.first) t += b.last - b.first + 1;
  }
  return t;
}

Set_Input set_input(int phase, int pattern, int npar, bool domain_variant, const Block& b) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  Set_Input in;
  in.Npar = npar;
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  in.Metric = {q(1, 1), q(2, 2), q(3, 3), q(2, 3), q(1, 3), q(1, 2)};
  const float lambda = SX::Set_Header(phase, pattern).Lambda;
  in.Lambda = lambda > 0.0f ? lambda : Vardex_Sxtal_Reflections::Sxtal_Wavelength(pattern);
  in.Jtyp = pp.Jtyp;
  in.Flipping = Flipping_Set(phase, pattern);
  for (int k = 1; k <= 24; ++k) {
    in.Scale(k) = pp.Val(RD::slot::Sc(k));
    in.Scale_Num(k) = pp.Num(RD::slot::Sc(k));
  }
  in.Domain_Fractions = domain_variant;
  in.N_Domains = ph.N_Domains;
  in.Lambda_Half = pp.Val(RD::slot::X_Lambda_Half);
  in.Lambda_Half_Num = pp.Num(RD::slot::X_Lambda_Half);
  in.Iwg = RD::Pattern(pattern).Iwg;
  if (D::WGHT.allocated()) {
    const auto& w = D::WGHT(pattern);
    in.Wght = {w.a, w.b, w.c, w.d, w.e, w.f};
  }
  in.Mean_Variance = SX::Set_Statistics(phase, pattern).Mean_Variance;
  in.Rmua = pp.Rmua;
  in.Rmub = pp.Rmub;
  in.Rmuc = pp.Rmuc;
  in.Last_Chi2 = SX::Set_Agreement(phase, pattern).Last_Chi2;
  in.W_Pat = RD::Run.W_PAT(pattern);
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  for (int g = b.last; g >= b.first; --g) {
    Reflection_In r;
    const VR::Reflection_Code code = VR::Decode_Reflection_Code(D::IREFS(g, pattern));
    r.h = code.h;
    r.k = code.k;
    r.l = code.l;
    const int iv = D::IHKL(g, pattern);
    if (iv >= 1 && iv <= nvk)
      for (int c = 1; c <= 3; ++c) r.q(c) = RD::Restraints(phase).Kvec(iv).K(c);
    r.ICOD = D::ICOD(g, pattern);
    // The half-wavelength flag stays with the set: the pattern's per-point weights are its own.
    r.IWW = SX::Lambda_Half_Flag_Of(g, pattern);
    r.FOBS = D::FOBS(g, pattern);
    r.SIGM = D::SIGM(g, pattern);
    r.Stl = D::REFS(g, 4, pattern);
    r.Lambda = D::REFS(g, 5, pattern);
    in.Reflections.push_back(r);
  }
  return in;
}

// The calculators of one set: the structure factor with its derivatives out of DERIV, the extinction factor with
// those of the refined extinction parameters.
struct Set_Calculators {
  int phase, pattern, npar, cycle;
  Block b;
  const Set_Input& in;

  Structure_Factor structure_factor() const {
    return [this](int r, int h, int k, int l, const V3<float>& hr, float s2, vx::rt::Vec<float>& deriv) {
      const int g = b.last - r + 1;
      const Reflection_In& ref = in.Reflections[static_cast<std::size_t>(r - 1)];
      const bool companion = h != ref.h || k != ref.k || l != ref.l;
      const int n = D::DERIV.allocated() ? std::min(npar, D::DERIV.ubound()) : 0;
      for (int i = 1; i <= n; ++i) D::DERIV(i) = 0.0f;
      const float f2 = in.Flipping ? flipping_ratio(g, hr, s2)
                                   : SF::Sxtal_Structure_Factor(pattern, g, phase, h, k, l, hr, s2, ref.IWW, companion, cycle);
      for (int i = 1; i <= n && i <= deriv.ubound(); ++i) deriv(i) = D::DERIV(i);
      return f2;
    };
  }

  // The ratio I+/I- of reflection g. The listing reads the nuclear parts from GGI and CCI and the magnetic ones
  // from ASFA and BSFA, on the same footing as the phase FHASEN the kernel keeps for the spin-density lines. A ratio
  // whose I- vanished comes back as 1 without derivatives, so it moves no parameter.
  float flipping_ratio(int g, const V3<float>& hr, float s2) const {
    const RD::Phase_Record& ph = RD::Phase(phase);
    Vardex_Flipping_Ratio::Flipping_Ratio_Parts parts;
    float r = 1.0f;
    Vardex_Flipping_Ratio::Strf_Nuclear_Magnetic_Sx(pattern, g, phase, ph.Nsym, ph.Nat, RD::Atom_Offset(phase), ph.Cen,
                                                    hr, s2, r, &parts);
    if (D::GGI.allocated() && g >= D::GGI.lbound(1) && g <= D::GGI.ubound(1) && pattern >= D::GGI.lbound(2) &&
        pattern <= D::GGI.ubound(2)) {
      const float cen = static_cast<float>(ph.Cen);
      D::GGI(g, pattern) = cen * parts.A_N;
      D::CCI(g, pattern) = cen * parts.B_N;
      D::ASFA(g, pattern) = cen * parts.A_M;
      D::BSFA(g, pattern) = cen * parts.B_M;
    }
    return r;
  }

  Extinction extinction() const {
    return [this](int r, bool, const V3<float>& hr, float s2, float lambda, float ff, vx::rt::Vec<float>& deriv) {
      const int g = b.last - r + 1;
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
      SX::Extinction_Input e;
      e.Model = RD::Phase(phase).Ext_Model;
      e.Jtyp = pp.Jtyp;
      e.iPow = SX::Set_Header(phase, pattern).iPow;
      for (int i = 1; i <= 6; ++i) {
        e.Ext(i) = pp.Val(RD::slot::Ext_First + i - 1);
        e.Refined(i) = pp.Num(RD::slot::Ext_First + i - 1);
        e.REFS(i) = D::REFS(g, i, pattern);
      }
      e.FF = ff;
      SX::Extinction_Output out;
      SX::Extinction_Factor(e, hr, s2, lambda, out);
      if (out.Warning) SX::Raise_Pending_Warning(out.Warning_Text);
      if (out.Ext1_Reset) SX::Note_Ext1_Reset(phase, pattern);
      for (int i = 1; i <= 6; ++i) {
        const int num = pp.Num(RD::slot::Ext_First + i - 1);
        if (out.Set(i) != 0 && num >= 1 && num <= npar && num <= deriv.ubound())
          deriv(num) = out.Deriv(i) * Vardex_Code_Multiplier::multiplier(pp.Code(RD::slot::Ext_First + i - 1));
      }
      return out.CORR;
    };
  }
};

// FF and CORR of the set's reflections and of their companions, numbered down from below every stored reflection.
// Every reflection of a contaminated set takes a number, as the observed/calculated list reads them: one without a
// companion keeps 0 and 1 there, so that the list adds nothing for it.
void keep_values(int pattern, const Block& b, const Set_Input& in, const Set_Output& out, int below, int& j) {
  const bool half = in.Lambda_Half_Num != 0 || in.Lambda_Half > 1.0e-4f;
  const int n = static_cast<int>(in.Reflections.size());
  for (int r = 1; r <= n; ++r) {
    const std::size_t ri = static_cast<std::size_t>(r - 1);
    const int g = b.last - r + 1;
    D::FF(g, pattern) = out.FF[ri];
    D::CORR(g, pattern) = out.CORR[ri];
    if (!half) continue;
    const int rc = below - ++j;
    if (rc >= 1) {
      D::FF(rc, pattern) = out.FF_Half[ri];
      D::CORR(rc, pattern) = out.CORR_Half[ri];
    }
  }
}

void echo_extinction_warning() {
  if (SX::Pending_Warning_Flag != 0) FE::Write_Line(SX::Pending_Warning_Text);
}

void calc_sets(int pattern, int npar, int cycle, bool domain_variant) {
  if (!D::IREFS.allocated() || !D::RJAC.allocated() || !D::VX.allocated()) return;
  const int below = D::IREFS.extent(1) - all_phases_count(pattern);
  for (int phase = 1; phase <= RD::Phase_Count(); ++phase) {
    if (std::abs(RD::Phase_Pattern(phase, pattern).Irf) != 4) continue;
    const Block b = block_of(phase, pattern);
    const Set_Input in = set_input(phase, pattern, npar, domain_variant, b);
    const Set_Calculators calc{phase, pattern, npar, cycle, b, in};
    Set_Output out;
    Accumulate_Set(in, calc.structure_factor(), calc.extinction(), D::RJAC, D::VX, out);
    // The companion numbering restarts for each phase.
    int j = 0;
    keep_values(pattern, b, in, out, below, j);
  }
  echo_extinction_warning();
}

}  // namespace

bool Flipping_Set(int phase, int pattern) {
  return SX::Set_Header(phase, pattern).Itypdata == 2 && std::abs(RD::Phase(phase).Jbt) == 10;
}

void Calc_Sxtal_Intensities(int pattern, int npar, int cycle) { calc_sets(pattern, npar, cycle, false); }

void Calc_Sxtal_Intensities_Mag(int pattern, int npar, int cycle) { calc_sets(pattern, npar, cycle, true); }

void Calc_Sxtal_Sets(int pattern, int npar, int cycle) {
  if (any_domains()) Calc_Sxtal_Intensities_Mag(pattern, npar, cycle);
  else Calc_Sxtal_Intensities(pattern, npar, cycle);
}

std::vector<float> Sxtal_Observed_Calculated_Ratios(int pattern) {
  std::vector<float> ratios(static_cast<std::size_t>(std::max(0, RD::Phase_Count())) + 1, 0.0f);
  if (!D::IREFS.allocated()) return ratios;
  const int npar = RD::Run.N_Refined;
  const int below = D::IREFS.extent(1) - all_phases_count(pattern);
  const bool domain_variant = any_domains();
  for (int phase = 1; phase <= RD::Phase_Count(); ++phase) {
    if (std::abs(RD::Phase_Pattern(phase, pattern).Irf) != 4) continue;
    const Block b = block_of(phase, pattern);
    const Set_Input in = set_input(phase, pattern, npar, domain_variant, b);
    const Set_Calculators calc{phase, pattern, npar, 0, b, in};
    Set_Output out;
    ratios[static_cast<std::size_t>(phase)] = Observed_Calculated_Ratio(in, calc.structure_factor(), calc.extinction(), out);
    int j = 0;
    keep_values(pattern, b, in, out, below, j);
  }
  // What the kernels added to DERIV belongs to no cycle.
  if (D::DERIV.allocated()) D::DERIV.fill_zero();
  echo_extinction_warning();
  return ratios;
}

void Set_Obs_Calc_Writer(Obs_Calc_Writer writer) { Writer = writer; }

float Sxtal_Obs_Calc(int pattern, int phase, int mode, int cycle) {
  if (Writer == nullptr) FE::Stop_Not_Available("the observed/calculated list of integrated intensities");
  return Writer(pattern, phase, mode, cycle);
}

}  // namespace Vardex_Sxtal_Intensities
