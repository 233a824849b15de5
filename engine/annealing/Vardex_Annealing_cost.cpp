// The set-up of an annealed phase (tables, reflections used, steps, starting configuration, link tables) and the cost
// of the current model against its integrated intensities.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/Vardex_Sxtal_Simulation.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace FS = Vardex_Fast_Structure_Factor;
namespace MS = Vardex_Symmetry_Mode_Structure_Factor;
namespace PD = Vardex_Pattern_Data;
namespace SX = Vardex_Sxtal_Data;
namespace VR = Vardex_Reflections;

using vx::rt::V3;

namespace detail {

void Phase_Reflection_Range(int pattern, int phase, int& first, int& last) {
  // The set read for the phase knows its place; a phase without one takes its place in the stack.
  const SX::Intensity_Set_Header& h = SX::Set_Header(phase, pattern);
  if (h.Last >= h.First && h.First >= 1) {
    first = h.First;
    last = h.Last;
    return;
  }
  const int maxreflx = D::IREFS.allocated() ? D::IREFS.ubound(1) : 0;
  int stored = 0;
  for (int q = 1; q <= phase; ++q) stored += std::max(RD::Phase_Pattern(q, pattern).N_Refl, 0);
  const int b = std::max(0, maxreflx - stored);
  first = b + 1;
  last = std::min(b + std::max(RD::Phase_Pattern(phase, pattern).N_Refl, 0), maxreflx);
}

float Observed_Sum(int pattern, int phase, int first, int last, bool coded_only) {
  const float rmub = RD::Phase_Pattern(phase, pattern).Rmub;
  float sum = 0.0f;
  for (int j = last; j >= first; --j) {
    if (coded_only && D::ICOD(j, pattern) == 0) continue;
    const float f = D::FOBS(j, pattern);
    if (f >= rmub * D::SIGM(j, pattern) && f > 0.0f) sum += f;
  }
  return sum;
}

}  // namespace detail

using namespace detail;

V3<float> detail::Scattering_Vector(int pattern, int phase, int j) {
  const int u = std::abs(D::IREFS(j, pattern));
  V3<float> H{static_cast<float>((u / 65536) % 256 - 128), static_cast<float>((u / 256) % 256 - 128),
              static_cast<float>(u % 256 - 128)};
  const int v = D::IHKL(j, pattern);
  if (v >= 1 && v <= Vardex_Dimensions::N_EQ)
    for (int c = 1; c <= 3; ++c) H(c) += RD::Restraints(phase).Kvec(v).K(c);
  return H;
}

float detail::S_Squared(const vx::rt::M3<float>& q, const V3<float>& H) {
  return 0.25f * (q(1, 1) * H(1) * H(1) + q(2, 2) * H(2) * H(2) + q(3, 3) * H(3) * H(3) + q(2, 3) * H(2) * H(3) +
                  q(1, 3) * H(1) * H(3) + q(1, 2) * H(1) * H(2));
}

void detail::Extinction(int pattern, int phase, int j, const V3<float>& H, float s2) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  SX::Extinction_Input in;
  in.Model = RD::Phase(phase).Ext_Model;
  in.Jtyp = pp.Jtyp;
  in.iPow = SX::Set_Header(phase, pattern).iPow;
  // Without an extinction model the factor is its pre-factor 1 whatever F2 is (the cost calls this per reflection
  // and per trial move).
  if ((in.Model < 1 || in.Model > 4) && std::abs(in.iPow) <= 1) {
    D::CORR(j, pattern) = in.f0;
    return;
  }
  for (int i = 1; i <= 6; ++i) {
    in.Ext(i) = pp.Val(RD::slot::Ext_First + i - 1);
    in.REFS(i) = D::REFS(j, i, pattern);
  }
  in.FF = D::FF(j, pattern);
  SX::Extinction_Output out;
  const float lambda = pp.Jtyp == -1 ? D::REFS(j, 5, pattern) : SX::Set_Header(phase, pattern).Lambda;
  SX::Extinction_Factor(in, H, s2, lambda, out);
  D::CORR(j, pattern) = out.CORR;
}

namespace {
bool magnetic_kind(int jbt) { return std::abs(jbt) == 1 || std::abs(jbt) == 5 || std::abs(jbt) == 10; }
}  // namespace

void detail::Begin_Configuration(int phase) {
  const int jbt = RD::Phase(phase).Jbt;
  if (std::abs(jbt) == 6) Vardex_Symmetry_Modes::Clear_Mode_Tables();
  // The moments follow the configuration: the magnetic kernels prepare them again at their next call.
  if (magnetic_kind(jbt)) Vardex_Magnetic_Structure_Factor::Clear_Moments_Ready();
  // The rigid-body kernel builds its atoms once per value of the counter, which grows before every evaluation.
  if (std::abs(jbt) == 4) Vardex_Rigid_Body::Start_Cycle(Configuration_Counter);
}

float detail::Kernel_F2(int pattern, int phase, int offset, int r_top, int j, const V3<float>& H, float s2) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  float f2 = 0.0f;
  if (Flipping_Ratio_Phase(pattern, phase)) {
    f2 = Flipping_Ratio(pattern, phase, offset, j, H, s2);
  } else if (ph.Jbt == 0) {
    FS::Strf_Nuclear_Fast(pattern, r_top, j, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
  } else if (std::abs(ph.Jbt) == 4) {
    Vardex_Rigid_Body::Strf_Rigid_Body_Fast(pattern, j, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
  } else if (ph.Jbt == -6) {
    // The intensities of a phase of magnetic modes hold the moments' scattering too: a nuclear sum alone would leave
    // the magnetic amplitudes out of the cost, and the search could not move them. The magnetic domains mix as in
    // the refinement.
    thread_local std::vector<float> domain_parts;
    float fm = 0.0f;
    f2 = Vardex_Sxtal_Structure_Factor::Combined_Value(pattern, j, phase, H, s2, false, fm, domain_parts);
    const int k = Vardex_Dimensions::MaxPOINT - Vardex_Dimensions::MaxREFLX + j;
    if (D::BK.allocated() && k >= 1 && k <= D::BK.ubound(1)) D::BK(k, pattern) = fm;
  } else if (ph.Jbt == 6) {
    MS::Strf_Symmetry_Modes_Fast(pattern, r_top, j, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
  } else if (magnetic_kind(ph.Jbt)) {
    // The magnetic kinds as the single-crystal simulation forms them (domains and chirality mixed in); the magnetic
    // part goes to the tail of BK, where the lists read it.
    thread_local std::vector<float> domain_parts;
    float m = 0.0f;
    bool magnetic = false;
    f2 = Vardex_Sxtal_Simulation::Reflection_Intensity(pattern, r_top, j, phase, true, m, magnetic, domain_parts);
    const int k = Vardex_Dimensions::MaxPOINT - Vardex_Dimensions::MaxREFLX + j;
    if (magnetic && D::BK.allocated() && k >= 1 && k <= D::BK.ubound(1)) D::BK(k, pattern) = m;
  }
  return f2;
}

bool detail::Searchable_Phase_Type(int jbt, bool monte_carlo) {
  // The Monte Carlo search has no kernel for the magnetic modes: it scores only the annealing's other kinds.
  if (jbt == -6) return !monte_carlo;
  return jbt == 0 || std::abs(jbt) == 4 || jbt == 6 || magnetic_kind(jbt);
}

namespace {

// The number of distinct parameter numbers among the phase's quantities.
int refined_count(int pattern, int phase, int offset, int nat) {
  Clear_Marks();
  int n = 0;
  Scan_Slots(pattern, phase, offset, nat, true, [&](float&, int num, float, Slot_Kind, int) {
    if (Number_In_Range(num) && D::IANA(num) == 0) {
      D::IANA(num) = 1;
      ++n;
    }
    return true;
  });
  return n;
}

// The groups of the agreement as the progress plot draws them: group g (in visiting order) has its observed value in
// Y, its calculated sum in YC and its s in TXV. Groups beyond the arrays are not drawn.
template <class Calc>
void plot_groups(int pattern, int r_hi, int r_lo, const Calc& calc) {
  const int room = std::min({D::Y.ubound(1), D::YC.ubound(1), D::TXV.ubound(1)});
  int g = 0;
  float G = 0.0f;
  for (int j = r_hi; j >= r_lo; --j) {
    if (D::ICOD(j, pattern) == 0) continue;
    G += calc(j);
    if (D::FOBS(j, pattern) < 0.0f) continue;
    if (++g <= room) {
      D::Y(g, pattern) = D::FOBS(j, pattern);
      D::YC(g, pattern) = G;
      D::TXV(g, pattern) = D::REFS(j, 4, pattern);
    }
    G = 0.0f;
  }
  PD::Set_Point_Count(pattern, std::min(g, room));
}

float guarded(double cost) {
  return std::isfinite(cost) && std::fabs(cost) < static_cast<double>(Guarded_Cost) ? static_cast<float>(cost) : Guarded_Cost;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void Prepare_Annealed_Phase(int pattern, int phase, int np, Annealed_Phase& a) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  a.Offset = RD::Atom_Offset(phase);
  a.Natm = std::max(ph.Nat, 0);
  Phase_Reflection_Range(pattern, phase, a.First, a.Last);
  const int nref = std::max(a.Last - a.First + 1, 0);
  // Form factors once per phase: the cost only reads them (a table beyond MaxPOINT stops the run there).
  FS::Set_Scattering_Table(pattern, phase, a.Offset, a.Last, a.First, VR::Metric_Matrix(phase, pattern),
                           [phase](int p, int j, int, const V3<float>& H, float s2, float) {
                             Extinction(p, phase, j, H, s2);
                           });

  RD::Run_Record& run = RD::Run;
  if (run.Num_Ref == 0 || run.Num_Ref > nref) run.Num_Ref = nref;
  V.Configuration_Counter = 0;
  // The first evaluation (counter 1) then finds the groups marked for building, whatever ran before.
  if (std::abs(ph.Jbt) == 4) Vardex_Rigid_Body::Start_Cycle(0);
  a.Used_First = a.Last - run.Num_Ref + 1;
  // The search recalculates every reflection a kept point takes: one left out would keep the F2 of a configuration
  // gone by (the points file keeps its points by their first reflection, and the count of a later phase may exceed
  // the one Num_Ref was cut to for the first).
  if (Profile_Points_Pattern(pattern)) a.Used_First = std::min(a.Used_First, Lowest_Profile_Reflection(a.First, a.Last));
  a.Obs_Sum = Observed_Sum(pattern, phase, a.Used_First, a.Last, false);

  const int n = std::max(np, 0);
  a.Step.allocate(std::max(n, 1));
  a.Factor.allocate(std::max(n, 1));
  a.State.allocate(std::max(n, 1));
  auto line = [&](int i) -> const RD::Limit_Line& { return run.Limit_Lines(i); };
  auto negative = [&](int i) { return line(i).Step_Negative > 0.01f; };
  for (int i = 1; i <= n; ++i) {
    const int c = D::ILI(i);
    a.Step(i) = run.NAlgor == 0 && !negative(i) ? D::VLIM2(c) - D::VLIM1(c) : line(i).Step;
    a.Factor(i) = 2.0f;
  }

  if (run.InitConf == 1) {
    // The control file's values, collected by parameter number into the scratch DVX (the steps stay with the
    // limit lines).
    Clear_Marks();
    Scan_Slots(pattern, phase, a.Offset, a.Natm, true, [](float& value, int num, float, Slot_Kind, int) {
      if (Number_In_Range(num) && D::IANA(num) == 0) {
        D::IANA(num) = 1;
        D::DVX(num) = value;
      }
      return true;
    });
    for (int i = 1; i <= n; ++i) a.State(i) = D::DVX(D::ILI(i));
  } else {
    if (RD::Magnetic_Domain_Set* set = Domain_Record(phase)) {
      // Random populations that sum to 1: one per negative-step parameter and one more for the last domain.
      std::vector<int> lines;
      for (int i = 1; i <= n; ++i)
        if (negative(i)) lines.push_back(i);
      if (!lines.empty()) {
        std::vector<float> u;
        for (int i : lines) u.push_back(D::VLIM1(D::ILI(i)) + Uniform() * (D::VLIM2(D::ILI(i)) - D::VLIM1(D::ILI(i))));
        const int lc = D::ILI(lines.back());
        u.push_back(D::VLIM1(lc) + Uniform() * (D::VLIM2(lc) - D::VLIM1(lc)));
        float sum = 0.0f;
        for (float x : u) sum += x;
        if (sum > 0.0f)
          for (float& x : u) x /= sum;
        const int nd = std::min(set->N_Domains, 24);
        for (size_t k = 0; k < lines.size(); ++k) {
          const int i = lines[k];
          for (int d = 1; d <= nd; ++d)
            for (int w = 1; w <= 2; ++w)
              if (static_cast<int>(set->Param(w, d)) == D::ILI(i)) set->Population(w, d) = u[k];
          a.State(i) = u[k];
        }
        (RD::is_true(set->Phase_Flag) ? set->Population(2, nd) : set->Population(1, nd)) = u.back();
      }
    }
    for (int i = 1; i <= n; ++i) {
      const int c = D::ILI(i);
      if (negative(i)) continue;
      a.State(i) = D::VLIM1(c) + Uniform() * (D::VLIM2(c) - D::VLIM1(c));
      Set_Value(pattern, phase, a.Offset, a.Natm, c, a.State(i), true);
    }
  }
  Build_Link_Tables(pattern, phase, a.Offset, a.Natm, n, a.Links);
}

void detail::Phase_F2_Of_Model(int pattern, int phase) {
  const int offset = RD::Atom_Offset(phase);
  int first = 0, last = 0;
  Phase_Reflection_Range(pattern, phase, first, last);
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  FS::Set_Scattering_Table(pattern, phase, offset, last, first, q,
                           [phase](int p, int j, int, const V3<float>& H, float s2, float) {
                             Extinction(p, phase, j, H, s2);
                           });
  const SX::Intensity_Set_Header& header = SX::Set_Header(phase, pattern);
  // A new configuration for the kernels that keep their atoms from one to the next.
  ++V.Configuration_Counter;
  Begin_Configuration(phase);
  for (int j = last; j >= first; --j) {
    const V3<float> H = Scattering_Vector(pattern, phase, j);
    const float s2 = S_Squared(q, H);
    D::FF(j, pattern) = Kernel_F2(pattern, phase, offset, last, j, H, s2);
    if (header.Itypdata != 2 && header.iPow == 0) Extinction(pattern, phase, j, H, s2);
  }
}

// ---------------------------------------------------------------- cost

void Simann_Cost(int pattern, int phase, int offset, int r_hi, int r_lo, float s_obs, float& cost,
                 std::optional<std::string_view> mode) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const SX::Intensity_Set_Header& header = SX::Set_Header(phase, pattern);
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  Begin_Configuration(phase);
  const Incremental_Cache* incremental = Incremental_Begin(pattern, phase, offset, r_hi, r_lo, q);
  for (int j = r_hi; j >= r_lo; --j) {
    // The incremental sums keep each reflection's h and s2 (the same values, checked against the cell).
    const V3<float> H = incremental ? Incremental_H(*incremental, j) : Scattering_Vector(pattern, phase, j);
    const float s2 = incremental ? Incremental_S2(*incremental, j) : S_Squared(q, H);
    D::FF(j, pattern) =
        incremental ? Incremental_F2(*incremental, j) : Kernel_F2(pattern, phase, offset, r_hi, j, H, s2);
    // The correction follows the configuration's own F2 (extinction grows with it).
    if (header.Itypdata != 2 && header.iPow == 0) Extinction(pattern, phase, j, H, s2);
  }
  if (Profile_Points_Pattern(pattern)) {
    cost = Profile_Agreement(pattern, phase);
    if (mode) Plot_Profile_Points(pattern);
    return;
  }
  // A flipping ratio holds its scale already, and no sum of ratios follows the scale: it is neither scaled again
  // nor rescaled.
  const bool ratios = Flipping_Ratio_Phase(pattern, phase);
  auto scale = [&](int j) {
    return ratios ? 1.0f : pp.Val(Scale_Selector_Table(std::clamp(std::abs(D::ICOD(j, pattern)), 1, 24)));
  };
  auto calc = [&](int j) { return scale(j) * D::CORR(j, pattern) * D::FF(j, pattern); };

  if (RD::Run.Nscalef != 0 && r_lo <= r_hi && !ratios) {
    double sum = 0.0;
    for (int j = r_hi; j >= r_lo; --j)
      if (D::ICOD(j, pattern) != 0) sum += static_cast<double>(calc(j));
    if (!(sum != 0.0) || !std::isfinite(sum)) {
      cost = Guarded_Cost;
      return;
    }
    const float ratio = s_obs / static_cast<float>(sum);
    for (int c = 1; c <= 24; ++c) pp.Val(Scale_Selector_Table(c)) *= ratio;
  }
  if (mode) plot_groups(pattern, r_hi, r_lo, calc);

  const bool chi2 = RD::Run.Accept_Sign == -1;
  if (!chi2 && !(s_obs != 0.0f)) {
    cost = Guarded_Cost;
    return;
  }
  const int iwg = RD::Pattern(pattern).Iwg;
  const Vardex_Dimensions::Weighting_Record w =
      D::WGHT.allocated() && pattern <= D::WGHT.ubound() ? D::WGHT(pattern) : Vardex_Dimensions::Weighting_Record{};
  const float mean_variance = SX::Set_Statistics(phase, pattern).Mean_Variance;
  double num = 0.0;
  float G = 0.0f;
  for (int j = r_hi; j >= r_lo; --j) {
    if (D::ICOD(j, pattern) == 0) continue;
    G += calc(j);
    const float O = D::FOBS(j, pattern);
    if (O < 0.0f) continue;
    if (!chi2) {
      num += static_cast<double>(std::fabs(O - G));
    } else {
      const float sig = D::SIGM(j, pattern);
      const float s = D::REFS(j, 4, pattern);
      float v = sig * sig, qf = 1.0f;
      if (iwg == 1) {
        v = mean_variance;
      } else if (iwg == 2) {
        v = Vardex_Sxtal_Intensities::Scheme_2_Variance(sig * sig, O, G);
      } else if (iwg == 3) {
        const float P = w.f * O + (1.0f - w.f) * G;
        v = sig * sig + w.d + w.e * s + (w.a * P) * (w.a * P) + w.b * P;
        if (w.c > 1.0e-4f) qf = std::exp(w.c * s * s);
        else if (w.c < -1.0e-4f) qf = 1.0f - std::exp(w.c * s * s);
      }
      if (!(v != 0.0f)) {
        cost = Guarded_Cost;
        return;
      }
      num += static_cast<double>(qf * (O - G) * (O - G) / v);
    }
    G = 0.0f;
  }
  if (!chi2) {
    cost = guarded(100.0 * num / static_cast<double>(s_obs));
    return;
  }
  const int dof = SX::Set_Statistics(phase, pattern).Nobserv - refined_count(pattern, phase, offset, ph.Nat);
  cost = dof == 0 ? Guarded_Cost : guarded(num / static_cast<double>(dof));
}

}  // namespace Vardex_Annealing
