// The simulated-annealing driver: temperature schedule, trial moves with the Metropolis test, statistics per
// temperature, the .anl and .cfg logs and the report of the best configurations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace FE = Vardex_Front_End;
namespace SX = Vardex_Sxtal_Data;
namespace PD = Vardex_Pattern_Data;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using namespace detail;

namespace {

// The three log units stay open through the loop over the phases and are closed together at the
// end of Simulated_Annealing, so nothing called in between may reuse these numbers.
constexpr int Anl_Unit = 99;
constexpr int Cfg_Unit = 98;
constexpr int Frames_Unit = 97;

void out_sum(const std::string& line) {
  vx::rt::write(Listing_Unit, "(a)", line);
  vx::rt::write(Summary_Unit, "(a)", line);
}

// i counts the searched parameters from 1 to np; ILI turns it into the parameter number, by which
// the names, limits, values and solutions are indexed.
std::string name8(int i) { return std::string(D::NAMPAR(D::ILI(i)).view().substr(0, 8)); }

// The lines of the parameter blocks of 8: names, parameter numbers, then one line per value row.
template <class... Rows>
std::vector<std::string> blocks(int np, const Rows&... rows) {
  std::vector<std::string> lines;
  // With np = 10 the blocks cover 1 to 8 and 9 to 10. When np is a multiple of 8, or zero, the
  // last block has lo > hi and gives empty lines that close the list.
  for (int b = 1; b <= np / 8 + 1; ++b) {
    const int lo = 8 * b - 7, hi = std::min(8 * b, np);
    std::string names = lo <= hi ? "  " : "", numbers = names;
    for (int i = lo; i <= hi; ++i) {
      names.append(vx::rt::sformat("(1x,a8)", name8(i)));
      numbers.append(vx::rt::sformat("(i9)", D::ILI(i)));
    }
    lines.push_back(names);
    lines.push_back(numbers);
    // Generic so that each value source, whatever its lambda type, goes through the same
    // formatting; the fold below calls it once per source, in argument order.
    auto row = [&](const auto& value) {
      std::string l = lo <= hi ? "  " : "";
      for (int i = lo; i <= hi; ++i) l.append(vx::rt::sformat("(f9.4)", value(i)));
      lines.push_back(l);
    };
    (row(rows), ...);
  }
  return lines;
}

// A log row: an integer, then the reals in f10.4, 51 to a line.
std::string log_row(int nt, const std::vector<float>& values) {
  std::string l = vx::rt::sformat("(i4)", nt);
  for (size_t k = 0; k < values.size(); ++k) {
    // The longest row built here is an .anl one, 5 statistics plus at most 46 parameters, which
    // makes 51 values and just fills a line.
    if (k > 0 && k % 51 == 0) l.append("\n");
    l.append(vx::rt::sformat("(f10.4)", values[k]));
  }
  return l;
}

std::string names_head(int np) {
  std::string l;
  // The cap of 46 must match the one used for the rows of .anl and .cfg, or headings and columns
  // part. Two blanks and up to eight characters of name fill the ten columns of f10.4.
  for (int i = 1; i <= std::min(np, 46); ++i) l.append("  ").append(name8(i));
  return l;
}

bool chi_square() { return RD::Run.Accept_Sign == -1; }

// The running state of one phase's search: cost belongs to the configuration the model now holds,
// best is the lowest cost met so far. evaluate does not count itself, so the callers raise
// evaluations, and the starting cost is left out of it.
struct Search {
  int pattern, phase, np;
  Annealed_Phase a;
  float cost = 0.0f, best = 0.0f;
  int evaluations = 0;

  float evaluate(int r_lo, float s_obs) {
    float c = 0.0f;
    Simann_Cost(pattern, phase, a.Offset, a.Last, r_lo, s_obs, c);
    // A NaN or infinite cost is replaced here, before it can enter the differences and sums that
    // later decisions rest on.
    return std::isfinite(c) ? c : Guarded_Cost;
  }

  // Metropolis: a rise of the cost passes with probability exp(-dE/T).
  static bool accepted(float dE, float T) {
    // Written as a negation so that a NaN difference also comes in here and is then refused by dE
    // <= 0. An equal or lower cost passes without drawing a random number, so the random sequence
    // depends on the outcome of earlier moves.
    if (!(dE > 0.0f)) return dE <= 0.0f;
    const float q = dE / T;
    // The negated test also catches a q that is NaN or infinite, as from T = 0, and gives it
    // probability zero. For dE = 2 and T = 1, q is 2 and the rise passes in about 13.5 % of the
    // draws.
    const float P = !(q <= 88.7228f) ? 0.0f : std::exp(-q);
    return Uniform() < P;
  }
};

}  // namespace

// Goes through the phases whose |Irf| is 4 in pattern 1 and reports the first type that
// Searchable_Phase_Type refuses for the kind of search; |Cry| = 2 selects the Monte Carlo rules,
// any other value those of annealing.
void Check_Annealing_Run() {
  const bool monte_carlo = std::abs(RD::Run.Cry) == 2;
  const std::string what = monte_carlo ? "Cry " + std::to_string(RD::Run.Cry) + " (Monte Carlo search)"
                                       : std::string("Cry 3 (simulated annealing)");
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    if (std::abs(RD::Phase_Pattern(p, 1).Irf) != 4) continue;
    const int jbt = RD::Phase(p).Jbt;
    if (!Searchable_Phase_Type(jbt, monte_carlo))
      FE::Stop_Not_Available(what + " of phase type Jbt " + std::to_string(jbt));
  }
}

// Anneals the searched phases one after another, each with its own Search, while V, the random
// sequence and the log files are shared by the whole run. For each phase it costs the start, runs
// the temperatures, reloads the best solution and reports; the step lengths and solution files
// follow after the last phase.
void Simulated_Annealing(int pattern, int np) {
  RD::Run_Record& run = RD::Run;
  // A negative count becomes zero: the parameter loops then do nothing, and the arrays sized with
  // max(np, 1) still have one element.
  np = std::max(np, 0);
  // The data kinds are known once the sets are read: refused here what the cost does not carry.
  Check_Annealing_Run();
  if (Profile_Points_Pattern(pattern)) {
    Check_Profile_Points(pattern);
    // The points may take the reflections of every searched phase: those not searched yet count with the F2 of
    // their model as the control file gives it, those searched already with that of their best configuration.
    int searched = 0;
    for (int p = 1; p <= RD::Phase_Count(); ++p)
      if (std::abs(RD::Phase_Pattern(p, pattern).Irf) == 4) ++searched;
    // With a single searched phase there is no other searched phase whose F2 would be needed, so
    // this preparation is skipped.
    if (searched > 1)
      for (int p = 1; p <= RD::Phase_Count(); ++p)
        if (std::abs(RD::Phase_Pattern(p, pattern).Irf) == 4) Phase_F2_Of_Model(pattern, p);
  }
  FE::Set_Random_Seed(run.Seed_Random);
  V.Accepted.allocate(std::max(np, 1));
  V.Switch_Freeze = false;
  V.Cost_Label = "<R-factor(F2)> ";
  if (Profile_Points_Pattern(pattern)) V.Cost_Label = "<Rp-Factor(y)> ";
  const int nsolu = std::min(run.Nsolu, NSOL);
  const int ncyc = run.Nconfg;  // cycles per temperature
  // The first NumThCyc cycles of each temperature let the system settle: their moves are made and
  // logged but stay out of the averages and acceptance counts.
  const int thermal = run.NumThCyc;
  const std::string job(FE::Job_Code.trimmed());
  V.Scene_Lines.reset();
  const vx::rt::OpenOptions unknown{};
  vx::rt::open(Anl_Unit, job + ".anl", unknown);
  vx::rt::open(Cfg_Unit, job + ".cfg", unknown);
  vx::rt::write(Anl_Unit, "(a)", "! Simulated Anneling Run from Vardex 2000");
  vx::rt::write(Cfg_Unit, "(a)", "! Simulated Anneling Run from Vardex 2000");
  const bool frames = RD::Pattern(pattern).Ls2 == 6;
  if (frames) {
    vx::rt::open(Frames_Unit, job + ".snl", unknown);
    // A new frames file: every magnetic phase writes its operators into it again.
    V.Frame_Header_Written = {};
  }

  // Stays unallocated until a phase has been searched, and so also serves after the loop as the
  // sign that there are steps and solutions to write.
  Vec<float> final_steps;
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    if (SX::Set_Header(p, pattern).Itypdata == 2) V.Cost_Label = "<R-factor(Flip)";
    // Set after the other labels, so chi-squared wins over the R-factor names. The labels share a
    // width of 15 characters, which keeps the listing lines aligned.
    if (chi_square()) V.Cost_Label = "<Chi-squared>  ";
    if (std::abs(RD::Phase_Pattern(p, pattern).Irf) != 4) continue;

    // A. Headers.
    vx::rt::write(Anl_Unit, "(a,a30)", "! ", std::string(RD::Phase(p).Name.view().substr(0, 30)));
    vx::rt::write(Anl_Unit, "(a)", "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names_head(np));
    vx::rt::write(Cfg_Unit, "(a)", "! NT    Temp   R-optimum" + names_head(np));

    if (frames) Frames_Header(pattern, p, Frames_Unit);

    // B. Set-up.
    Search s{pattern, p, np, {}};
    // Fills the phase's starting values, steps, links and reflection range; everything below reads
    // them from a, so this has to come first.
    Prepare_Annealed_Phase(pattern, p, np, s.a);
    Annealed_Phase& a = s.a;
    // The search's moves change one parameter at a time: the cost recomputes only the atoms a move changed.
    Incremental_Cost_Scope incremental(pattern, p, a.Offset, a.Last, a.Used_First);
    // The places must be marked empty before the first Store_Solution below, or costs left from a
    // phase searched earlier would compete with those of this one.
    for (int k = 1; k <= nsolu; ++k) V.Best_Costs(k) = Empty_Cost;
    Vec<float> current = a.State, sum, sum2;
    sum.allocate(std::max(np, 1));
    sum2.allocate(std::max(np, 1));

    // C. Initial configuration.
    V.Configuration_Counter = 1;
    s.cost = s.evaluate(a.Used_First, a.Obs_Sum);
    s.best = s.cost;
    // The starting configuration is offered as a solution too, so that there is one to reload when
    // no move ever goes below it.
    Store_Solution(pattern, 1, 1, p, a.Offset, a.Natm, s.cost, 0);
    FE::Write_Line(" ");
    FE::Write_Line(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    FE::Write_Line(" ");
    out_sum("");
    out_sum(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
    out_sum("");
    auto both = [](const std::string& l) {
      FE::Write_Line(l);
      out_sum(l);
    };
    both(vx::rt::sformat("(a,f8.2)", " => Initial configuration cost: ", s.cost));
    both(" => Initial configuration state vector: ");
    for (const std::string& l : blocks(np, [&](int i) { return current(i); })) both(l);

    // D. Temperature schedule.
    float T = run.T_ini / run.Anneal;
    int NT = 1;
    // The parameter trials per temperature that count for statistics: 100 cycles with 20 of
    // settling and 6 parameters give 480. It is zero or negative when no cycle is left after
    // settling, hence the guards on the divisions below.
    const int m_moves = (ncyc - thermal) * np;
    const int per_param = ncyc - thermal;
    for (int i = 1; i <= np; ++i) V.Accepted(i) = 0;
    // The condition does not change inside the loop, which is left by the breaks at its end. With
    // NumTemps below 1 no annealing is done and the starting configuration goes straight to the
    // final report.
    while (run.NumTemps >= 1) {
      for (int i = 1; i <= np; ++i) sum(i) = sum2(i) = 0.0f;
      double acc_cost = 0.0, acc_dE = 0.0, acc_dE2 = 0.0, acc_abs = 0.0;
      int n_acc = 0, n_switch = 0;
      // Lives outside the cycles because the end of the temperature needs the last trial's
      // difference when no move was accepted.
      float dE = 0.0f;
      T *= run.Anneal;
      // Shared by parameter moves and real/imaginary switches, so n_acc and the energy sums hold
      // the accepted ones of both kinds.
      auto count_accepted = [&](int cycle, float c, float d) {
        if (cycle <= thermal) return;
        ++n_acc;
        const double dd = d;
        acc_cost += static_cast<double>(c);
        acc_dE += dd;
        acc_dE2 += dd * dd;
        acc_abs += std::fabs(dd);
      };
      Shift_Undo undo;
      for (int cycle = 1; cycle <= ncyc; ++cycle) {
        int position = np;
        for (int i = 1; i <= np; ++i) {
          const int c = D::ILI(i);
          const float lo = D::VLIM1(c), hi = D::VLIM2(c);
          // Uniform between minus and plus one step around the current value: with 0.50, a step of
          // 0.1 and a draw of 0.75 the trial is 0.55.
          float x = current(i) + (2.0f * Uniform() - 1.0f) * a.Step(i);
          if (run.Limit_Lines(i).BoundCond == 0) {
            // BoundCond 0 stops the value at the limit it crossed.
            x = std::min(hi, std::max(lo, x));
          } else {
            // Otherwise the range is periodic: between 0 and 1, -0.05 becomes 0.95 and 1.03
            // becomes 0.03. One wrap is enough only while the move is no longer than hi - lo,
            // which the cap on the adapted steps keeps true.
            if (x < lo) x += hi - lo;
            if (x > hi) x -= hi - lo;
          }
          float trial = x;
          // Taken after the limits, so that the model moves by exactly what the bounded value
          // says.
          float shift = x - current(i);
          bool halved = false;
          const int count = a.Links.Count(i);
          Apply_Parameter_Shift(pattern, p, i, position, count, a.Links, shift, halved, &undo);
          // The shift may have been cut while it was applied; the trial value is rebuilt from the
          // shift really made, or current(i) would drift away from the model.
          if (halved) trial = current(i) + shift;
          ++V.Configuration_Counter;
          const float cnew = s.evaluate(a.Used_First, a.Obs_Sum);
          ++s.evaluations;
          dE = cnew - s.cost;
          if (!Search::accepted(dE, T)) {
            // The values as they were, not the opposite shift: a rejected move leaves no rounding behind.
            Undo_Parameter_Shift(undo);
            continue;
          }
          s.cost = cnew;
          current(i) = trial;
          // Strictly lower: a configuration that only equals the best is not stored again.
          if (cnew < s.best) {
            s.best = cnew;
            Store_Solution(pattern, 1, s.evaluations, p, a.Offset, a.Natm, cnew, 0);
          }
          // Counted per parameter, apart from n_acc, because each step length is adapted from its
          // own acceptance ratio.
          if (cycle > thermal) ++V.Accepted(i);
          count_accepted(cycle, cnew, dE);
        }
        vx::rt::write(Cfg_Unit, "(a)", log_row(NT, [&] {
                        std::vector<float> v{T, s.cost};
                        for (int i = 1; i <= std::min(np, 46); ++i) v.push_back(current(i));
                        return v;
                      }()));
        // One sample per cycle of the values in force, whether or not they moved, which makes ncyc
        // - thermal samples, the divisor used for average and sigma.
        if (cycle > thermal)
          for (int i = 1; i <= np; ++i) {
            sum(i) += current(i);
            sum2(i) += current(i) * current(i);
          }
        // Binary real/imaginary switches of the phase.
        if (run.Var_Real_Imag > 0 && !V.Switch_Freeze) {
          for (int k = 1; k <= std::min(run.Var_Real_Imag, 12); ++k) {
            const int ck = run.Real_Imag_Coeff(k);
            if (ck < 1 || ck > 12) continue;
            // A reference into the phase record: assigning to it changes the model directly, so a
            // refused switch has only to put the saved value back.
            int& sw = RD::Phase(p).Ci(ck);
            const int saved = sw;
            // The draw does not look at the old value, so it can repeat it; such a trial is costed
            // and tested like any other.
            sw = Uniform() < 0.5f ? 0 : 1;
            ++V.Configuration_Counter;
            const float cnew = s.evaluate(a.Used_First, a.Obs_Sum);
            ++s.evaluations;
            dE = cnew - s.cost;
            if (!Search::accepted(dE, T)) {
              sw = saved;
              continue;
            }
            s.cost = cnew;
            if (cnew < s.best) {
              s.best = cnew;
              Store_Solution(pattern, 1, s.evaluations, p, a.Offset, a.Natm, cnew, 0);
            }
            if (cycle > thermal) ++n_switch;
            count_accepted(cycle, cnew, dE);
          }
        }
        Cycle_Scene(pattern, p, Frames_Unit, cycle == ncyc);
        // Interrupts are looked at between cycles, when each trial has been either accepted or
        // undone.
        FE::Stop_If_Interrupted();
      }

      // E. End of a temperature.
      const float moves = static_cast<float>(m_moves);
      // The accepted switches are compared with the number of parameter trials: for 480 of these,
      // fewer than 24 switches end the switching for the following temperatures.
      if (moves > 0.0f && 100.0f * static_cast<float>(n_switch) / moves < 5.0f) V.Switch_Freeze = true;
      const float pacc = moves > 0.0f ? 100.0f * static_cast<float>(n_acc) / moves : 0.0f;
      float mean_cost = s.cost;
      double cnt = 1.0;
      // Without an accepted move the last trial's difference stands in for the mean and the
      // current cost for the mean cost. With cnt = 1 the variance, and so cp, comes out as zero
      // and nothing is divided by zero.
      if (n_acc == 0) {
        acc_dE = static_cast<double>(dE);
        acc_dE2 = acc_dE * acc_dE;
        acc_abs = std::fabs(acc_dE);
      } else {
        mean_cost = static_cast<float>(acc_cost / n_acc);
        cnt = n_acc;
      }
      const double mean_dE = acc_dE / cnt;
      // The variance of the accepted cost changes over T squared: changes of -2 and 0 have mean -1
      // and mean square 2, so the variance is 1, and at T = 0.5 cp is 4.
      const float cp = static_cast<float>((acc_dE2 / cnt - mean_dE * mean_dE) / (static_cast<double>(T) * static_cast<double>(T)));
      const float mean_abs = static_cast<float>(acc_abs / cnt);
      Vec<float> average, sigma;
      average.allocate(std::max(np, 1));
      sigma.allocate(std::max(np, 1));
      float mean_step = 0.0f;
      for (int i = 1; i <= np; ++i) {
        const float nc = static_cast<float>(per_param);
        average(i) = per_param > 0 ? sum(i) / nc : current(i);
        // Rounding can make the difference of the two nearly equal terms slightly negative; fabs
        // keeps the square root real.
        sigma(i) = per_param > 0 ? std::sqrt(std::fabs(sum2(i) / nc - average(i) * average(i))) : 0.0f;
        mean_step += a.Step(i);
      }
      if (np > 0) mean_step /= static_cast<float>(np);
      const std::string head = vx::rt::sformat("(a,i4,4(a,f8.4))", " => NT:", NT, " Temp:", T, " (%Acc):", pacc,
                                               "  <Step>:", mean_step) +
                               vx::rt::sformat("(a,f8.4)", std::string("  ").append(V.Cost_Label.view()).append(":"),
                                               mean_cost);
      FE::Write_Line(head);
      out_sum("");
      out_sum(head);
      out_sum(vx::rt::sformat("(a,f10.4,a,e14.5,a,i10)", "   Abs|R-F|:", mean_abs, "     Cp:", cp,
                              "     Num-RF-Evaluations: ", s.evaluations));
      out_sum(" => Average value of parameters, sigmas and steps:");
      for (int i = 1; i <= np; ++i) {
        D::VALX(D::ILI(i)) = average(i);
        D::SVALX(D::ILI(i)) = sigma(i);
      }
      for (const std::string& l : blocks(np, [&](int i) { return average(i); }, [&](int i) { return sigma(i); },
                                         [&](int i) { return a.Step(i); }))
        out_sum(l);
      vx::rt::write(Anl_Unit, "(a)", log_row(NT, [&] {
                      std::vector<float> v{T, mean_cost, pacc, mean_step, cp};
                      for (int i = 1; i <= std::min(np, 46); ++i) v.push_back(average(i));
                      return v;
                    }()));
      if (RD::Pattern(pattern).Ls2 == 4) {
        // The plot's groups stand in the pattern's arrays only while the front end draws them: the end of the run
        // takes the pattern's own count of points again.
        const int points = RD::Pattern(pattern).NPTS;
        float plotted = 0.0f;
        ++V.Configuration_Counter;  // a rejected move may have left the rigid-body atoms of its trial built
        // The call is made for the plot alone: its cost goes into plotted, so s.cost and the count
        // of evaluations are untouched.
        Simann_Cost(pattern, p, a.Offset, a.Last, a.Used_First, a.Obs_Sum, plotted, "plot");
        FE::Show_Progress(NT);
        PD::Set_Point_Count(pattern, points);
      }

      // Stop tests, then the adaptive steps.
      if (pacc <= run.Accept) break;
      if (run.NAlgor == 0 || run.NAlgor == 1) {
        if (mean_step < run.Accept) break;
        for (int i = 1; i <= np; ++i) {
          const float ratio = per_param > 0 ? static_cast<float>(V.Accepted(i)) / static_cast<float>(per_param) : 0.0f;
          // Steps grow above 60 % acceptance, shrink below 40 % and stay in between. With Factor
          // 2, a ratio of 0.8 multiplies the step by 1 + 2 * 0.2 / 0.4 = 2, and a ratio of 0.1
          // divides it by 2.5.
          if (ratio > 0.6f) a.Step(i) *= 1.0f + a.Factor(i) * (ratio - 0.6f) / 0.4f;
          else if (ratio < 0.4f) a.Step(i) /= 1.0f + a.Factor(i) * (0.4f - ratio) / 0.4f;
          const int c = D::ILI(i);
          a.Step(i) = std::min(a.Step(i), D::VLIM2(c) - D::VLIM1(c));
        }
      }
      // For a phase with a domain record, both population columns are divided by their common
      // total so that together they add up to 1; a total that is not positive leaves them alone.
      if (RD::Magnetic_Domain_Set* set = Domain_Record(p)) {
        const int nd = std::min(set->N_Domains, 24);
        float total = 0.0f;
        for (int d = 1; d <= nd; ++d) total += set->Population(1, d) + set->Population(2, d);
        if (total > 0.0f)
          for (int d = 1; d <= nd; ++d) {
            set->Population(1, d) /= total;
            set->Population(2, d) /= total;
          }
      }
      // Cleared only after the ratios above have been taken from them.
      for (int i = 1; i <= np; ++i) V.Accepted(i) = 0;
      if (++NT > run.NumTemps) break;
    }

    // F. Final configuration over all the phase's reflections.
    Load_Best_Solution(pattern, p, a.Offset, a.Natm);
    ++V.Configuration_Counter;
    // From a.First, not the a.Used_First of the search, so the observed sum is formed anew for
    // this wider choice and the final cost need not equal the best cost of the search.
    const float total = Observed_Sum(pattern, p, a.First, a.Last, true);
    const float final_cost = s.evaluate(a.First, total);
    if (p <= 16) V.Final_Cost(p) = final_cost;

    // G. Report of the best configurations.
    const std::string title = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
    FE::Write_Line(" ");
    FE::Write_Message(title, p, 0.0f, 1);
    out_sum("");
    out_sum(vx::rt::sformat("(5x,a,i3)", title, p));
    out_sum("");
    std::string conf = " -> Configuration parameters (       reflections):";
    // Position 30 is the first blank after the opening bracket; the six columns of i6 replace six
    // of the seven blanks, so the length of the line is kept.
    conf.replace(30, 6, vx::rt::sformat("(i6)", run.Num_Ref));
    FE::Write_Line(conf);
    out_sum(conf);
    out_sum("");
    // All nsolu places are listed, including those that no configuration filled.
    for (int k = 1; k <= nsolu; ++k) {
      const std::string label = std::string(" ").append(V.Cost_Label.trimmed()).append(": ");
      const std::string l = vx::rt::sformat("(a,i2,a,f8.3,a)", " Sol#:", k, label, V.Best_Costs(k), " :: ");
      FE::Write_Line(" ");
      FE::Write_Line(l);
      out_sum("");
      out_sum(l);
      for (const std::string& b : blocks(np, [&](int i) { return D::SOLUC(D::ILI(i), k); })) both(b);
    }
    // Overwritten by each searched phase, so the steps carried on after the loop are those of the
    // last one.
    final_steps = a.Step;
  }

  // The final steps are what the control file's limit lines carry on.
  if (final_steps.allocated())
    for (int i = 1; i <= std::min(np, final_steps.ubound()); ++i) run.Limit_Lines(i).Step = final_steps(i);
  FE::Close_Output(Anl_Unit);
  FE::Close_Output(Cfg_Unit);
  if (frames) FE::Close_Output(Frames_Unit);
  // Comes after the loop over the phases because each fragment describes them all, and is skipped
  // when no phase was searched.
  if (final_steps.allocated()) Write_Best_Configuration_Files(pattern);
  if (Profile_Points_Pattern(pattern)) Write_Profile_Block(pattern);
}

}  // namespace Vardex_Annealing
