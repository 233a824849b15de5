// Control-file reader: the loop over the phases and the lines that close the data part of the file.
#include <algorithm>
#include <cmath>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "reader/Vardex_Profile_Points.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader {

using namespace detail;

namespace {

// The sets of general linear restraints that close the data part. A failed line is reported by the count of
// sets; a set the run records cannot hold, or one whose sigma would give it an infinite or negative weight,
// is refused with a line of its own.
void read_linear_restraints() {
  RD::Run_Record& run = RD::Run;
  if (run.NLI <= 0) return;
  if (run.NLI > D::N_LINC) {
    set_error(100, {" Too many linear restraints:" + vx::rt::sformat("(i6)", run.NLI) + ", maximum:" +
                    vx::rt::sformat("(i3)", D::N_LINC)});
    return;
  }
  const std::string failure = " Error reading the" + vx::rt::sformat("(i3)", run.NLI) + " linear restraints# ";
  for (int h = 1; h <= run.NLI; ++h) {
    RD::Linear_Restraint& r = run.Linear_Restraints(h);
    r = RD::Linear_Restraint{};
    if (!read_data_line("8iff", r.Identifier, r.N_Coeff, r.Value, r.Sigma)) {
      set_error(100, {failure});
      return;
    }
    if (r.N_Coeff < 1 || r.N_Coeff > 10) {
      set_error(100, {" Linear restraint " + std::string(r.Identifier.trimmed()) + ": number of coefficients" +
                      vx::rt::sformat("(i6)", r.N_Coeff) + " outside 1 to 10"});
      return;
    }
    if (!(r.Sigma > 0.0f)) {
      set_error(100, {" Linear restraint " + std::string(r.Identifier.trimmed()) + ": sigma must be positive"});
      return;
    }
    auto& a = r.Coeff;
    auto& q = r.Param;
    if (!read_data_line("fifififififififififi", a(1), q(1), a(2), q(2), a(3), q(3), a(4), q(4), a(5), q(5), a(6), q(6),
                        a(7), q(7), a(8), q(8), a(9), q(9), a(10), q(10))) {
      set_error(100, {failure});
      return;
    }
    // Terms past the count take no part, whatever the line carried.
    for (int j = r.N_Coeff + 1; j <= 10; ++j) {
      a(j) = 0.0f;
      q(j) = 0;
    }
    for (int j = 1; j <= r.N_Coeff; ++j) {
      if (q(j) < 0 || q(j) > D::MaxPARAM) {
        set_error(100, {" Linear restraint " + std::string(r.Identifier.trimmed()) + ": parameter number" +
                        vx::rt::sformat("(i6)", q(j)) + " outside 0 to" + vx::rt::sformat("(i6)", D::MaxPARAM)});
        return;
      }
    }
  }
}

// The limit lines: the box of a parameter is kept by its number, the search step and boundary condition by the
// line. A parameter number or a line count the parameter tables cannot hold is refused.
void read_parameter_limits() {
  RD::Run_Record& run = RD::Run;
  if (run.Nre == 0) return;
  const int size = D::ILI.allocated() ? D::ILI.ubound() : 0;
  if (run.Nre > size) {
    set_error(100, {" Too many parameter limits:" + vx::rt::sformat("(i6)", run.Nre) + ", maximum:" +
                    vx::rt::sformat("(i6)", size)});
    return;
  }
  const int clear = std::min(run.N_Refined, size);
  for (int p = 1; p <= clear; ++p) {
    D::NUMPAR(p) = 0;
    D::VLIM1(p) = 0.0f;
    D::VLIM2(p) = 0.0f;
  }
  if (run.Nre < 0) return;
  run.Limit_Lines.allocate(run.Nre);
  for (int i = 1; i <= run.Nre; ++i) {
    int p = 0;
    float low = 0.0f, high = 0.0f, step = 0.0f;
    int bound = 0;
    vx::rt::Text<8> name;
    if (!read_data_line("ifffi8", p, low, high, step, bound, name)) return;
    if (p < 1 || p > size) {
      set_error(100, {" Limit line" + vx::rt::sformat("(i4)", i) + ": parameter number" + vx::rt::sformat("(i6)", p) +
                      " outside 1 to" + vx::rt::sformat("(i6)", size)});
      return;
    }
    D::ILI(i) = p;
    D::NUMPAR(p) = 1;
    D::VLIM1(p) = low;
    D::VLIM2(p) = high;
    D::NAMPAR(p) = name.view();
    RD::Limit_Line& l = run.Limit_Lines(i);
    l.Step = std::fabs(step);
    l.Step_Negative = step < 0.0f ? 1.0f : 0.0f;
    l.BoundCond = bound;
  }
}

// The line of a simulation of single-crystal intensities (Cry 4): wavelength, data kind, power, beam polarisations
// and, when its last item is not 0, the three rows of the orientation matrix.
void read_simulation_lines() {
  RD::Run_Record& run = RD::Run;
  int ub_given = 0;
  if (!read_data_line("fiiffi", run.SC_Lambda, run.itypd, run.ipow, run.Polarp, run.Polarm, ub_given)) return;
  if (ub_given == 0) return;
  for (int i = 1; i <= 3; ++i)
    if (!read_data_line("fff", run.UB(i, 1), run.UB(i, 2), run.UB(i, 3))) return;
  run.UB_Given = -1;
}

// The searches vary the limited parameters only: the parameter count is the largest number a limit line names.
void count_limited_parameters() {
  RD::Run_Record& run = RD::Run;
  int top = 0;
  for (int i = 1; i <= run.Nre; ++i) top = std::max(top, D::ILI(i));
  run.N_Refined = run.Nre > 0 ? top : 0;
}

// The searches keep at most ten solutions.
void check_solution_count() {
  if (RD::Run.Nsolu <= 10) return;
  set_error(100, {" Number of solutions to keep (Nsolu) above 10:" + vx::rt::sformat("(i6)", RD::Run.Nsolu)});
}

// The Monte Carlo line (Cry 2 and its grid form -2): configurations, solutions kept, reflections used, scale flag.
void read_monte_carlo_line() {
  RD::Run_Record& run = RD::Run;
  count_limited_parameters();
  if (read_data_line("iiii", run.Nconfg, run.Nsolu, run.Num_Ref, run.Nscalef)) check_solution_count();
}

// The annealing lines (Cry 3 and -3): schedule and seed, cycles and solutions, switches and their coefficients.
void read_annealing_lines() {
  RD::Run_Record& run = RD::Run;
  count_limited_parameters();
  int seed = 0;
  if (!read_data_line("fffiiii", run.T_ini, run.Anneal, run.Accept, run.NumTemps, run.NumThCyc, run.InitConf, seed))
    return;
  for (int k = 1; k <= 8; ++k) run.Seed_Random(k) = seed;
  run.Accept_Sign = run.Accept < 0.0f ? -1 : 0;
  run.Accept = std::fabs(run.Accept);
  if (!read_data_line("iiiii", run.Nconfg, run.Nsolu, run.Num_Ref, run.Nscalef, run.NAlgor)) return;
  check_solution_count();
  if (failed()) return;
  int unused1 = 0, unused2 = 0, unused3 = 0;
  if (!read_data_line("iiiii", run.ISwap, run.Var_Real_Imag, unused1, unused2, unused3)) return;
  if (run.Var_Real_Imag == 0 || RD::Phase(1).Isy != -2) return;
  const int n = std::min(run.Var_Real_Imag, 12);
  if (n <= 0) return;
  vx::rt::FVec<int, 12> c{};
  Line line;
  if (!read_data_line_kept(line, "iiiiiiiiiiii", c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9), c(10), c(11),
                           c(12)))
    return;
  // A missing coefficient would be read as 0, which names no switch: the line must give every one asked for.
  int given = 0;
  std::string_view text = line.view();
  text = text.substr(0, std::min(text.find('!'), text.size()));
  for (size_t k = 0; k < text.size();) {
    while (k < text.size() && (text[k] == ' ' || text[k] == ',' || text[k] == '\t')) ++k;
    if (k >= text.size()) break;
    ++given;
    while (k < text.size() && text[k] != ' ' && text[k] != ',' && text[k] != '\t') ++k;
  }
  if (given < n) {
    set_error(100, {" Real/Imag switch: " + vx::rt::sformat("(i3)", n) + " coefficients asked," +
                    vx::rt::sformat("(i3)", given) + " given"});
    return;
  }
  for (int k = 1; k <= n; ++k) run.Real_Imag_Coeff(k) = c(k);
}

}  // namespace

void Read_Phases() {
  RD::Run_Record& run = RD::Run;
  run.Restraints_Present = RD::L_False;
  // A record not written since its preset counts no reflections already, and its pages are left untouched.
  for (int ph = 1; ph <= D::NPHT; ++ph)
    for (int k = 1; k <= D::NPATT; ++k)
      if (RD::Phase_Pattern.written(ph, k)) RD::Phase_Pattern(ph, k).N_Refl = 0;
  run.Single_Crystal = 0;

  // A phase count beyond the phase table is refused rather than read past it.
  if (run.Nph < 1 || run.Nph > D::NPHT) {
    TT::Input_Error_Code = 100;
    TT::Input_Error_Lines.count = 1;
    for (int i = 1; i <= 5; ++i) TT::Input_Error_Lines.lines(i) = "";
    TT::Input_Error_Lines.lines(1) =
        " Number of phases out of range (1 to" + vx::rt::sformat("(i3)", D::NPHT) + "):" + vx::rt::sformat("(i6)", run.Nph);
    return;
  }
  for (int ph = 1; ph <= run.Nph; ++ph) {
    RD::Phase_Record& phase = RD::Phase(ph);
    phase.Phase_Counter = 0;
    int nat = 0;
    Read_Phase_Header(ph, nat);
    if (failed()) return;
    const int jbt = phase.Jbt < 0 ? -phase.Jbt : phase.Jbt;
    if (!(jbt == 3 || (jbt == 2 && nat == 0))) {
      Read_Phase_Atoms(ph);
      if (failed()) return;
    }
    Read_Phase_Pattern_Lines(ph);
    if (failed()) return;
    Read_Restraint_Lines(ph);
    if (failed()) return;
  }
  read_parameter_limits();
  if (failed()) return;
  if (run.Cry == 4) {
    read_simulation_lines();
    if (failed()) return;
  } else if (run.Cry == 2 || run.Cry == -2) {
    read_monte_carlo_line();
    if (failed()) return;
  } else if (run.Cry == 3 || run.Cry == -3) {
    read_annealing_lines();
    if (failed()) return;
    // The annealing on profile points compares the groups of the pattern's .spr file.
    const RD::Pattern_Record& first = RD::Pattern(1);
    if (first.Ipr == -1 || first.Ipr == -2) {
      Vardex_Profile_Points::Read_Profile_Points_File(1, first.Points_File.view(), run.Num_Ref);
      if (failed()) return;
    }
  }
  read_linear_restraints();
}

}  // namespace Vardex_Control_Reader
