// Control-file writer: the closing blocks (limits, search or single-crystal settings, linear restraints, plot line).
#include <algorithm>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

template <typename T>
T element(const vx::rt::Vec<T>& v, int i, T otherwise = T{}) {
  return (v.allocated() && i >= v.lbound() && i <= v.ubound()) ? v(i) : otherwise;
}

void write_limits(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  if (run.Nre == 0) return;
  vx::rt::Vec<float> lower = D::VLIM1;
  vx::rt::Vec<float> upper = D::VLIM2;
  Restore_Cell_Parameter_Limits(lower, upper);
  const bool search = std::abs(run.Cry) > 2;
  w.out.line(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                    : "! Limits for selected parameters :");
  for (int t = 1; t <= std::max(run.Nre, 0); ++t) {
    const int p = element(D::ILI, t);
    const vx::rt::Text<20> name = element(D::NAMPAR, p, vx::rt::Text<20>());
    float step = 0.0f;
    int bound = 0;
    // The steps and conditions of the lines are kept in every run, so that a search started from this file
    // takes the ones it was given.
    if (run.Limit_Lines.allocated() && t <= run.Limit_Lines.ubound()) {
      const RD::Limit_Line& l = run.Limit_Lines(t);
      step = l.Step;
      if (l.Step_Negative > 0.01f) step = -std::max(step, 0.001f);
      bound = l.BoundCond;
    }
    // The limits of a group angle are held in radians during the run; the file keeps the degrees it gave.
    float low = element(lower, p), high = element(upper, p);
    if (run.Limit_Lines.allocated() && t <= run.Limit_Lines.ubound() && run.Limit_Lines(t).In_Radians) {
      const auto deg = [](float x) { return static_cast<float>(static_cast<double>(x) * Vardex_Constants::Deg_Per_Rad); };
      low = deg(low);
      high = deg(high);
      step = deg(step);
    }
    // A search run keeps its short names right-adjusted in eight columns; the file carries them as the user wrote them.
    std::string label(name.view());
    label.erase(0, std::min(label.find_first_not_of(' '), label.size()));
    label.resize(name.view().size(), ' ');
    w.out.put("(I4,3F12.4,I4,2X,A)", p, low, high, step, bound, label);
  }
}

void write_search_block(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  switch (run.Cry) {
    case 2:
    case -2:
      w.out.line("! Nconfg   Nsolu  Num_Ref  Nscalef");
      w.out.put("(4I8)", run.Nconfg, run.Nsolu, run.Num_Ref, run.Nscalef);
      break;
    case 3:
    case -3: {
      const float accept = run.Accept_Sign != 0 ? -std::fabs(run.Accept) : run.Accept;
      if (run.Seed_Random(1) != 0) {
        w.out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
        w.out.put("(F9.5,F9.4,F9.5,3I9,I13)", run.T_ini, run.Anneal, accept, run.NumTemps, run.NumThCyc, run.InitConf,
                  run.Seed_Random(1));
      } else {
        w.out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
        w.out.put("(F9.5,F9.4,F9.5,3I9)", run.T_ini, run.Anneal, accept, run.NumTemps, run.NumThCyc, run.InitConf);
      }
      w.out.line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
      w.out.put("(5I8)", run.Nconfg, run.Nsolu, run.Num_Ref, run.Nscalef, run.NAlgor);
      w.out.line("! ISwap     Var-Real/Imag");
      w.out.put("(2I8)", run.ISwap, run.Var_Real_Imag);
      // The real/imaginary switch coefficients belong to phases given by basis functions (Isy -2).
      if (run.Var_Real_Imag > 0 && RD::Phase(1).Isy == -2) {
        w.out.line("! Coefficients for Real/Imag switch");
        std::string l;
        for (int k = 1; k <= std::min(run.Var_Real_Imag, 12); ++k) l.append(vx::rt::sformat("(I4)", run.Real_Imag_Coeff(k)));
        w.out.line(l);
      }
      break;
    }
    case 4:
      w.out.line("! Parameters for Single X-tal calculations");
      w.out.line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
      w.out.put("(F8.4,2I8,2F10.5,I5)", run.SC_Lambda, run.itypd, run.ipow, run.Polarp, run.Polarm,
                run.UB_Given != 0 ? 1 : 0);
      if (run.UB_Given != 0) {
        w.out.line("! UB_matrix");
        for (int i = 1; i <= 3; ++i) w.out.put("(3F12.6)", run.UB(i, 1), run.UB(i, 2), run.UB(i, 3));
      }
      break;
    default:
      break;
  }
}

void write_linear_restraints(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  if (run.NLI < 1) return;
  w.out.put("(A,I2,A)", "!  Set of ", run.NLI, " linear restraints:");
  w.out.line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int t = 1; t <= std::min(run.NLI, D::N_LINC); ++t) {
    const RD::Linear_Restraint& r = run.Linear_Restraints(t);
    const int m = std::clamp(r.N_Coeff, 0, 10);
    // The current value of the restraint: its combination of the parameters' present values.
    float current = 0.0f;
    for (int i = 1; i <= m; ++i) current += r.Coeff(i) * element(D::VALX, r.Param(i));
    w.out.put("(A,I3,2F16.6,A,F16.6)", r.Identifier, r.N_Coeff, r.Value, r.Sigma,
              "          -> Current calculated value: ", current);
    // Ten (F8.4,I3,1X) pairs to a line: the blank of a pair shows only when another pair follows it.
    std::string pairs;
    for (int i = 1; i <= m; ++i) {
      if (i > 1) pairs += ' ';
      pairs += vx::rt::sformat_fitted("(F8.4,I3)", r.Coeff(i), r.Param(i));
    }
    w.out.line(pairs);
  }
}

void write_plot_line(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  const int k = std::clamp(run.Pattern_To_Plot, 1, D::NPATT);
  const RD::Pattern_Record& p = RD::Pattern(k);
  if (!(run.Rpa == 2 || std::abs(p.Ls2) == 4)) return;
  w.out.line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  w.out.put("(2F12.3,I8)", p.Plot_Min, p.Plot_Max, run.Pattern_To_Plot);
}

}  // namespace

void Write_Closing_Blocks(Writer_State& w) {
  write_limits(w);
  write_search_block(w);
  write_linear_restraints(w);
  write_plot_line(w);
}

}  // namespace Vardex_Control_Writer::detail
