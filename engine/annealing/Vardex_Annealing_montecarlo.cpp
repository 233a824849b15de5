// The Monte Carlo search for a starting configuration: random draws of the limited parameters between their limits,
// each scored by RF2 on the integrated intensities, the best ones kept, reported and loaded into the model.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace FE = Vardex_Front_End;
namespace FS = Vardex_Fast_Structure_Factor;
namespace VR = Vardex_Reflections;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using vx::rt::V3;
using namespace detail;

namespace {

// The scale factor of reflection j: codes 1 to 7 name scales 1-5, 12 and 20; higher codes take the 24 scale slots
// the annealing knows, so no code reads outside the phase's parameters.
float scale_of(const RD::Phase_Pattern_Record& pp, int pattern, int j) {
  return pp.Val(Scale_Selector_Table(std::clamp(std::abs(D::ICOD(j, pattern)), 1, 24)));
}

void listing_and_summary(const std::string& line) {
  vx::rt::write(Listing_Unit, "(a)", line);
  vx::rt::write(Summary_Unit, "(a)", line);
}

// The parameter groups of kept solution k, eight to a line: their numbers, then their values.
void solution_groups(int k) {
  const int nre = RD::Run.Nre;
  for (int g = 1; g <= nre / 8 + 1; ++g) {
    const int lo = 8 * g - 7, hi = std::min(8 * g, nre);
    std::string numbers = lo <= hi ? "  " : "", values = numbers;
    for (int i = lo; i <= hi; ++i) {
      numbers.append(vx::rt::sformat("(i9)", D::ILI(i)));
      values.append(vx::rt::sformat("(f9.4)", D::SOLUC(D::ILI(i), k)));
    }
    for (const std::string* l : {&numbers, &values}) {
      FE::Write_Line(*l);
      listing_and_summary(*l);
    }
  }
}

void report_solutions(int phase, int nsolu) {
  FE::Write_Line(" ");
  const std::string title = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
  FE::Write_Message(title, phase, 0.0f, 1);
  for (int u : {Listing_Unit, Summary_Unit}) vx::rt::write(u, "(/,5x,a,i3,/)", title, phase);
  std::string conf = " -> Configuration parameters (       reflections):";
  conf.replace(30, 6, vx::rt::sformat("(i6)", RD::Run.Num_Ref));
  FE::Write_Line(conf);
  for (int u : {Listing_Unit, Summary_Unit}) vx::rt::write(u, "(a,/)", conf);
  for (int k = 1; k <= nsolu; ++k) {
    FE::Write_Line(" ");
    FE::Write_Line(vx::rt::sformat("(a,i2,a,f8.3,a)", " Sol#:", k, " RF2=", Best_Costs(k), " :: "));
    for (int u : {Summary_Unit, Listing_Unit})
      vx::rt::write(u, "(/,a,i2,a,f8.3,a)", " Sol#:", k, " RF2=", Best_Costs(k), " :: ");
    solution_groups(k);
  }
}

}  // namespace

float detail::Montecarlo_RF2(int pattern, int phase, int offset, int r_top, int first, int last, float w, float& ratio) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  ratio = 1.0f;
  Begin_Configuration(phase);
  // Flipping ratios carry their extinction and scale (CORR 1, scale 1) and are not rescaled.
  const bool ratios = Flipping_Ratio_Phase(pattern, phase);
  auto scale = [&](int j) { return ratios ? 1.0f : scale_of(pp, pattern, j); };
  float sum = 0.0f;
  for (int j = last; j >= first; --j) {
    if (D::ICOD(j, pattern) == 0) continue;
    const V3<float> H = Scattering_Vector(pattern, phase, j);
    const float s2 = S_Squared(q, H);
    D::FF(j, pattern) = Kernel_F2(pattern, phase, offset, r_top, j, H, s2);
    if (!ratios) Extinction(pattern, phase, j, H, s2);
    sum += scale(j) * D::FF(j, pattern) * D::CORR(j, pattern);
  }
  if (RD::Run.Nscalef != 0 && !ratios) {
    if (!(sum != 0.0f) || !std::isfinite(sum)) return Guarded_Cost;
    ratio = w / sum;
  }
  if (!(w != 0.0f) || !std::isfinite(ratio)) {
    ratio = 1.0f;
    return Guarded_Cost;
  }
  const float rmub = pp.Rmub;
  float acc = 0.0f, num = 0.0f;
  for (int j = last; j >= first; --j) {
    if (D::ICOD(j, pattern) == 0) continue;
    acc += ratio * scale(j) * D::CORR(j, pattern) * D::FF(j, pattern);
    // An unobserved reflection's intensity joins the next observed one below it.
    if (D::FOBS(j, pattern) >= rmub * D::SIGM(j, pattern)) {
      num += std::fabs(D::FOBS(j, pattern) - acc);
      acc = 0.0f;
    }
  }
  const float r = 100.0f * num / w;
  return std::isfinite(r) ? r : Guarded_Cost;
}

void Draw_Random_Configuration(int pattern, int phase, int offset, int natm) {
  Clear_Marks();
  // Domain populations are not drawn: they keep their values.
  Scan_Slots(pattern, phase, offset, natm, false, [](float& value, int num, float mult, Slot_Kind, int) {
    if (!Number_In_Range(num) || D::NUMPAR(num) == 0) return true;
    if (D::IANA(num) == 0) {
      const float old = value;
      value = D::VLIM1(num) + (D::VLIM2(num) - D::VLIM1(num)) * Uniform();
      D::SHF(num) = value - old;
      D::IANA(num) = 1;
    } else {
      value += mult * D::SHF(num);
    }
    return true;
  });
}

void Montecarlo_Search(int pattern) {
  RD::Run_Record& run = RD::Run;
  // The data kinds are known once the sets are read: refused here what the agreement does not carry.
  Check_Annealing_Run();
  FE::Set_Random_Seed(run.Seed_Random);
  const int nsolu = std::clamp(run.Nsolu, 0, NSOL);
  const std::string banner = run.Cry == -2 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                           : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  bool any_kept = false;
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    int first = 0, last = 0;
    Phase_Reflection_Range(pattern, p, first, last);
    const int nref = std::max(last - first + 1, 0);
    // Every phase settles the count, searched or not; the run keeps it for the later phases.
    if (run.Num_Ref == 0 || run.Num_Ref > nref) run.Num_Ref = nref;
    if (std::abs(RD::Phase_Pattern(p, pattern).Irf) != 4) continue;
    const int offset = RD::Atom_Offset(p);
    const int natm = std::max(RD::Phase(p).Nat, 0);
    const int used_first = std::max(first, last - run.Num_Ref + 1);
    // The atoms' scattering factors once for the phase's whole block: the kernel reads them for any part of it.
    FS::Set_Scattering_Table(pattern, p, offset, last, first, VR::Metric_Matrix(p, pattern));
    const float w = Observed_Sum(pattern, p, used_first, last, false);

    // The phase's values as the control file gave them, put back when no draw is kept (Nsolu 0).
    Shift_Undo start;
    Scan_Slots(pattern, p, offset, natm, false, [&start](float& value, int num, float, Slot_Kind kind, int key) {
      if (Number_In_Range(num) && D::NUMPAR(num) != 0) {
        if (kind == Slot_Kind::Atom)
          start.keep_atom(key / 65, key % 65, value);
        else
          start.keep(value);
      }
      return true;
    });
    for (int k = 1; k <= nsolu; ++k) V.Best_Costs(k) = Monte_Carlo_Empty_Cost;
    int improvements = 0, kept = 0;
    float ratio = 1.0f;
    V.Configuration_Counter = run.Nconfg >= 1 ? 1 : 0;
    // The first draw then finds the groups marked for building, whatever ran before.
    if (std::abs(RD::Phase(p).Jbt) == 4) Vardex_Rigid_Body::Start_Cycle(0);
    for (int c = 1; c <= run.Nconfg; ++c) {
      if (c > 1) ++V.Configuration_Counter;
      FE::Stop_If_Interrupted();
      Draw_Random_Configuration(pattern, p, offset, natm);
      const float r = Montecarlo_RF2(pattern, p, offset, last, used_first, last, w, ratio);
      int d = 0;
      for (int k = 1; k <= nsolu && d == 0; ++k)
        if (r < Best_Costs(k)) d = k;
      if (d == 0) continue;
      if (improvements++ % 4 == 0) {
        FE::Write_Line(" ");
        FE::Write_Line(banner);
        FE::Write_Line(" ");
      }
      FE::Write_Line(" ");
      FE::Write_Line(vx::rt::sformat("(a,i2,a,f8.3)", " => RF2-Factor for the best", d, "th solution: ", r));
      Store_Solution(pattern, d, c, p, offset, natm, r, 1);
      ++kept;
    }
    if (kept > 0) {
      Load_Best_Solution(pattern, p, offset, natm);
      report_solutions(p, nsolu);
      any_kept = true;
    } else {
      // Nothing drawn or nothing kept: the store holds no solution of this phase, so nothing is loaded from it, and
      // the phase keeps its own values rather than the last draw.
      Undo_Parameter_Shift(start);
      FE::Write_Line(" => no configuration drawn");
    }

    ++V.Configuration_Counter;
    const float total = Observed_Sum(pattern, p, first, last, true);
    const float final_rf2 = Montecarlo_RF2(pattern, p, offset, last, first, last, total, ratio);
    if (p <= 16) V.Final_Cost(p) = final_rf2;
    FE::Write_Line(" ");
    FE::Write_Line(vx::rt::sformat("(a,f8.3)", " => RF2-Factor for the best solution (all reflections): ", final_rf2));
    FE::Write_Line(" ");
    if (run.Nscalef != 0) {
      RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, pattern);
      for (int c = 1; c <= 6; ++c) pp.Val(Scale_Selector_Table(c)) *= ratio;
    }
  }
  if (any_kept) Write_Best_Configuration_Files(pattern);
}

}  // namespace Vardex_Annealing
