// The derivative of the calculated pattern with respect to every refined parameter kind of the test jobs, as the
// point loop accumulates it at each point, against a central difference of the pattern that the cycle computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reader_test_support.hpp"
#include "rt/units.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "update/Vardex_Pattern_Globals.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;
using engine_test::close_job;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::read_text;

// Reads and sets up a job: its control file and data copied under the job's own name.
bool set_up_job(const std::string& pcr, const std::string& dat) {
  const std::string code = "job";
  engine_test::write_file(code + ".pcr", read_text(Data_Dir + pcr));
  // A multi-pattern layout names its data file itself.
  engine_test::write_file(code + ".dat", read_text(Data_Dir + dat));
  engine_test::write_file(dat.substr(dat.find_last_of('/') + 1), read_text(Data_Dir + dat));
  // A background file goes with its data file.
  const std::string bac = dat.substr(0, dat.size() - 4) + ".bac";
  if (std::filesystem::exists(Data_Dir + bac))
    engine_test::write_file(bac.substr(bac.find_last_of('/') + 1), read_text(Data_Dir + bac));
  // So do the additional background profiles of the NaCl job that has them.
  for (const char* profile : {"nacl_bp1.bac", "nacl_bp2.bac"}) engine_test::write_file(profile, read_text(Data_Dir + profile));
  // The numerical profile's table, for the job that takes it.
  engine_test::write_file("global.shp", read_text(Data_Dir + "profile/pv_eta05.shp"));
  // The banks' tables over d, for the jobs that read them.
  for (const char* irf : {"tof_shift_slope.irf", "tof_width_slope.irf"})
    engine_test::write_file(irf, read_text(Data_Dir + "derivatives/" + irf));
  const int err = engine_test::read_and_set_up_job(code);
  EXPECT_EQ(err, 0) << engine_test::read_text("reader.txt");
  return err == 0;
}

// The calculated pattern plus background of the cycle's point loop at the current values.
std::vector<double> pattern() {
  // The magnetic kernels prepare their moments once per cycle: each changed value is a new cycle's.
  Vardex_Magnetic_Structure_Factor::Clear_Moments_Ready();
  Vardex_Symmetry_Modes::Clear_Mode_Tables();
  // A refined wavelength reaches the reflections through the pattern's wavelengths, as the update copies it.
  Vardex_Pattern_Globals::Copy_Wavelengths(1);
  Vardex_Cycle_Background::Evaluate_Background(1);
  int hg = 0, hl = 0;
  RC::Point_Loop(1, RD::is_true(PC::Bkg_Refined(1)), hg, hl);
  const int npts = RD::Pattern(1).NPTS;
  std::vector<double> y(static_cast<size_t>(npts) + 1, 0.0);
  for (int i = 1; i <= npts; ++i) y[static_cast<size_t>(i)] = dbl(D::YC(i, 1)) + dbl(PC::Background_Value(i, 1));
  return y;
}

// The same loop, keeping the derivative row that each point leaves in DERIV: rows[i][p]. Points that the loop
// does not pass to the point routine (no reflection and no refined background) are marked in skipped: they
// are not fitted, so they have no derivative to compare.
std::vector<std::vector<double>> derivative_rows(std::vector<bool>& skipped) {
  Vardex_Magnetic_Structure_Factor::Clear_Moments_Ready();
  Vardex_Cycle_Background::Evaluate_Background(1);
  const int npts = RD::Pattern(1).NPTS, npar = RD::Run.N_Refined;
  std::vector<std::vector<double>> rows(static_cast<size_t>(npts) + 1, std::vector<double>(npar + 1, 0.0));
  skipped.assign(static_cast<size_t>(npts) + 1, true);
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Bkg_Interval(1) = 0;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Bkg_Last_Point(1) = 0;
  int next = 1, hg = 0, hl = 0;
  const int uni = RD::Pattern(1).Uni;
  const bool q = uni == 3 || uni == 4;
  const auto reflection = uni == 1 ? PC::Reflections_Tof : uni == 2 ? PC::Reflections_Edx : q ? PC::Reflections_Q : PC::Reflections_Cw;
  const auto point = uni == 1 ? PC::Calc_Yi_Tof : uni == 2 ? PC::Calc_Yi_Edx : q ? PC::Calc_Yi_Q : PC::Calc_Yi_Cw;
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code code = D::KR(i, 1);
    D::YC(i, 1) = 0.0f;
    if (code == D::MaxREFLX) continue;
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    Vardex_Test_Access::values<PC::Profile_Calculation_Store>().First_Refl_Of_Point(1) = first;
    Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Last_Refl_Of_Point(1) = last;
    if (first == 0 || last == 0) {
      if (!RD::is_true(PC::Bkg_Refined(1))) continue;
    } else {
      for (int k = next; k <= last; ++k) reflection(k, 1, hg, hl);
      next = std::max(next, last + 1);
    }
    point(i, 1, D::TXV(i, 1));
    skipped[static_cast<size_t>(i)] = false;
    for (int p = 1; p <= npar; ++p) rows[static_cast<size_t>(i)][static_cast<size_t>(p)] = dbl(D::DERIV(p));
  }
  PC::Flush_Normal_Equations();
  return rows;
}

// A value place carrying a parameter number, with its multiplier; an atom value with its row and slot, through which
// it is written (the rows' write access, which the kernels that keep atom values see).
struct Place {
  float* value;
  float mult;
  int row = 0, slot = 0;
  void put(float v) const {
    if (row > 0)
      RD::Atoms(row).Val(slot) = v;
    else
      *value = v;
  }
};

std::vector<Place> places_of(int p) {
  using Vardex_Code_Multiplier::multiplier;
  std::vector<Place> places;
  RD::Pattern_Record& pat = RD::Pattern(1);
  for (int j = 1; j <= D::NGL; ++j)
    if (pat.Glb_Num(j) == p) places.push_back({&pat.Glb(j), multiplier(pat.Glb_Code(j))});
  int row = 0;
  for (int ph = 1; ph <= RD::Run.Nph; ++ph) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
    for (int j = 1; j <= D::MPAR; ++j)
      if (pp.Num(j) == p) places.push_back({&pp.Val(j), multiplier(pp.Code(j))});
    for (int a = 1; a <= RD::Phase(ph).Nat; ++a) {
      RD::Control_Atom_Record& at = RD::Atoms(row + a);
      for (int j = 1; j <= D::NAT_P; ++j)
        if (at.Num(j) == p) places.push_back({&at.Val(j), multiplier(at.Code(j)), row + a, j});
    }
    row += RD::Phase(ph).Nat;
    for (int v = 1; v <= std::min(std::abs(RD::Phase(ph).Nvk), D::N_EQ); ++v) {
      RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(v);
      for (int j = 1; j <= 3; ++j)
        if (kv.Num(j) == p) places.push_back({&kv.K(j), multiplier(kv.Code(j))});
    }
  }
  return places;
}

// Points whose derivative is below this fraction of the row's largest are not compared one by one.
const double Floor = 1e-3;

// Points on each side whose derivative sets the local scale, and the share of it taken.
const int Neighbours = 3;
const double Local_Share = 1.0;

// Outcome of one parameter: the largest deviation relative to the derivative at points where the derivative is
// not tiny against the row's largest, and how many places carry it.
struct Outcome {
  double worst = 0.0;
  int worst_point = 0;
  double dmax = 0.0;
  double d = 0.0, fd = 0.0;  // at the worst point
  double worst_of_max = 0.0;  // largest deviation relative to the row's largest derivative
  size_t places = 0;
};

// The derivative from differences at M steps t = h/M .. h on both sides: (y(t) - y(-t))/2 = a1 t + a3 t^3 +
// a5 t^5 fitted by least squares. The fit leaves an error of order h^6 and averages the rounding of the
// single-precision positions, which moves a whole peak by a few units in the last place of 2theta at each
// step: the kinds that move peaks take more steps.
Outcome check_parameter(int p, float rel_step, float abs_step, int M, const std::vector<std::vector<double>>& rows,
                        const std::vector<bool>& edge) {
  Outcome out;
  std::vector<Place> places = places_of(p);
  out.places = places.size();
  if (places.empty()) return out;
  float ref = 0.0f;
  for (const Place& pl : places) ref = std::max(ref, std::fabs(*pl.value));
  float h = ref > 0.0f && rel_step > 0.0f ? rel_step * ref : abs_step;
  std::vector<float> saved;
  for (const Place& pl : places) saved.push_back(*pl.value);
  std::vector<std::vector<double>> half(M);
  std::vector<double> t(M);
  std::vector<double> ymax;
  for (int m = 0; m < M; ++m) {
    const float by = h * static_cast<float>(m + 1) / static_cast<float>(M);
    // The step as the float values take it.
    for (size_t q = 0; q < places.size(); ++q) places[q].put(saved[q] + places[q].mult * by);
    const std::vector<double> plus = pattern();
    const double taken = (dbl(*places[0].value) - dbl(saved[0])) / dbl(places[0].mult);
    for (size_t q = 0; q < places.size(); ++q) places[q].put(saved[q] - places[q].mult * by);
    const std::vector<double> minus = pattern();
    const double taken_minus = (dbl(saved[0]) - dbl(*places[0].value)) / dbl(places[0].mult);
    t[static_cast<size_t>(m)] = 0.5 * (taken + taken_minus);
    half[static_cast<size_t>(m)].resize(plus.size());
    if (ymax.empty()) ymax.assign(plus.size(), 0.0);
    for (size_t u = 0; u < plus.size(); ++u) {
      half[static_cast<size_t>(m)][u] = 0.5 * (plus[u] - minus[u]);
      ymax[u] = std::max({ymax[u], std::fabs(plus[u]), std::fabs(minus[u])});
    }
  }
  for (size_t q = 0; q < places.size(); ++q) places[q].put(saved[q]);
  // Normal equations of the fit in the basis t, t^3, t^5 (scaled by h for conditioning).
  double n[3][3] = {}, inv[3][3] = {};
  const double hs = dbl(h);
  for (int m = 0; m < M; ++m) {
    const double x = t[static_cast<size_t>(m)] / hs, b[3] = {x, x * x * x, x * x * x * x * x};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) n[r][c] += b[r] * b[c];
  }
  const double det = n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) -
                     n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
                     n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0]);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (n[r1][c1] * n[r2][c2] - n[r1][c2] * n[r2][c1]) / det;
    }
  const int npts = RD::Pattern(1).NPTS;
  for (int i = 1; i <= npts; ++i)
    out.dmax = std::max(out.dmax, std::fabs(rows[static_cast<size_t>(i)][static_cast<size_t>(p)]));
  for (int i = 1; i <= npts; ++i) {
    const size_t u = static_cast<size_t>(i);
    if (edge[u]) continue;
    double rhs[3] = {};
    for (int m = 0; m < M; ++m) {
      const double x = t[static_cast<size_t>(m)] / hs, b[3] = {x, x * x * x, x * x * x * x * x};
      for (int r = 0; r < 3; ++r) rhs[r] += b[r] * half[static_cast<size_t>(m)][u];
    }
    const double fd = (inv[0][0] * rhs[0] + inv[0][1] * rhs[1] + inv[0][2] * rhs[2]) / hs;
    const double d = rows[u][static_cast<size_t>(p)];
    // Inside a peak the derivative of a position passes through 0: there the scale is that of the peak's
    // neighbouring points, since the rounding of the positions moves the peak as a whole.
    double local = 0.0;
    for (int j = std::max(1, i - Neighbours); j <= std::min(npts, i + Neighbours); ++j)
      local = std::max(local, std::fabs(rows[static_cast<size_t>(j)][static_cast<size_t>(p)]));
    const double scale = std::max({std::fabs(d), std::fabs(fd), Local_Share * local});
    // The difference of two single-precision patterns resolves a derivative only down to the rounding of the
    // counts over the step: smaller ones are not compared.
    const double rounding = 6.0e-8 * ymax[u] / hs;
    out.worst_of_max = std::max(out.worst_of_max, std::fabs(fd - d) / out.dmax);
    if (std::max(std::fabs(d), std::fabs(fd)) <= Floor * out.dmax || scale <= 1e3 * rounding) continue;
    const double r = std::fabs(fd - d) / scale;
    if (r > out.worst) {
      out.worst = r;
      out.worst_point = i;
      out.d = d;
      out.fd = fd;
    }
  }
  return out;
}

// Points next to a window's edge (within the half width that the largest steps move it) jump when a step moves
// the edge across them: they have no derivative.
std::vector<bool> window_edges() {
  const int npts = RD::Pattern(1).NPTS;
  std::vector<bool> edge(static_cast<size_t>(npts) + 1, false);
  // A bank's windows are those of the ordering, which the steps leave in place: no point crosses an edge.
  if (RD::Pattern(1).Uni == 1) return edge;
  int nref = 0;
  for (int ph = 1; ph <= RD::Run.Nph; ++ph) nref += RD::Phase_Pattern(ph, 1).N_Refl;
  const RD::Pattern_Record& pat = RD::Pattern(1);
  for (int k = 1; k <= nref; ++k) {
    const int ph = std::clamp(std::abs(D::IREFS(k, 1)) >> 27, 1, RD::Run.Nph);
    const auto& v = RD::Phase_Pattern(ph, 1).Val;
    const float H = D::REFS(k, 1, 1), tth = D::REFS(k, 2, 1), th = tth / 57.2958f;
    const float c = RD::is_true(PC::Disp_Form_Flag(1)) ? std::cos(th) : std::cos(th / 2.0f);
    const float d_k = D::REFS(k, 4, 1);
    // An energy pattern places its peaks at Zero + StE1/d + StE2/d^2.
    const float pos = pat.Uni == 2 ? pat.Glb(1) + tth + pat.Glb(3) / (d_k * d_k)
                                   : tth + pat.Glb(1) + v(95) + (pat.Glb(2) + v(96)) * c + (pat.Glb(3) + v(97)) * std::sin(th);
    if (!(H > 0.0f)) continue;
    // The split profile's right half ends at its own width.
    const float HR = RD::Phase_Pattern(ph, 1).Npr == 11 ? D::HALFL(k, 1) : H;
    for (int i = 1; i <= npts; ++i) {
      const float d = D::TXV(i, 1) - pos;
      const float z = std::fabs(d) / (d > 0.0f ? HR : H);
      if (std::fabs(z - RD::Pattern(1).Wdt) < 0.5f) edge[static_cast<size_t>(i)] = true;
    }
  }
  return edge;
}

struct Kind {
  const char* pcr;
  const char* dat;
  const char* kind;
  int param;
  float rel_step;  // largest step relative to the value (0: always abs_step)
  float abs_step;  // largest step of a value at 0; the position-like kinds move their peaks by about a fifth of a width
  int pairs;       // steps on each side
  double tol;      // largest relative deviation
};

// One row per job and parameter kind; the parameter numbers are those of the job's codes. The cell takes many
// steps: the single-precision rounding of 2theta (a few 1e-6 degrees, the same for a whole peak) is not small
// against the largest step that the fit can take on narrow X-ray peaks, and only averaging removes it. The job
// with axial asymmetry allows more than 1e-3: its quadrature takes more points as the weight range widens, so
// that a step across a change of rule is not a derivative of one computed value.
const Kind Kinds[] = {
    {"nacl_n.pcr", "nacl_n.dat", "Zero", 1, 0.0f, 0.04f, 12, 1e-3},
    // The amplitudes of a symmetry-mode phase, through the coordinates their vectors move: a step of the whole
    // value moves the atoms by a few 1e-3 of the cell, and the pattern's single-precision rounding is
    // seen at a few 1e-3 of differences over smaller steps, and at 1e-3 even of these where the derivative is a
    // ten-thousandth of its largest (the peaks' angles each rounded once move it there).
    {"modes/perovskite_modes.pcr", "modes/perovskite_modes.dat", "mode amplitude A1", 1, 1.0f, 0.0f, 8, 2e-3},
    {"modes/perovskite_modes.pcr", "modes/perovskite_modes.dat", "mode amplitude A2", 2, 1.0f, 0.0f, 8, 2e-3},
    // Two mode phases whose reflections interleave: each keeps the derivatives of its own amplitudes.
    {"modes/perovskite_two_phases.pcr", "modes/perovskite_modes.dat", "first mode phase A1", 1, 1.0f, 0.0f, 8, 1e-3},
    {"modes/perovskite_two_phases.pcr", "modes/perovskite_modes.dat", "second mode phase A1", 3, 1.0f, 0.0f, 8, 1e-3},
    // The magnetic amplitude of MnF2 as one magnetic mode (Jbt -6), and the fluorine x refined beside it.
    {"modes/mnf2_modes.pcr", "mnf2_m.dat", "magnetic mode amplitude", 3, 0.1f, 0.0f, 8, 1e-3},
    {"modes/mnf2_modes.pcr", "mnf2_m.dat", "x of F beside the modes", 4, 0.01f, 0.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "background b0", 2, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "background b1", 3, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "B of Na", 4, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "B of Cl", 5, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "Scale", 6, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "U", 7, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "V", 8, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "W", 9, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "Y", 10, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_n.pcr", "nacl_n.dat", "a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    // The same job in Q and in 1/d: the widths are linear in 1/d there, U and V start at 0.
    {"nacl_q.pcr", "nacl_q.dat", "Q Zero", 1, 0.0f, 0.004f, 12, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q B of Cl", 5, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q Scale", 6, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q U", 7, 0.0f, 5e-5f, 8, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q V", 8, 0.0f, 5e-5f, 8, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q W", 9, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q Y", 10, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_q.pcr", "nacl_q.dat", "Q a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    // Profile matching with the pseudo-Voigt in Q and in 1/d: the mixing, the widths and the background there.
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV Zero", 1, 0.0f, 0.004f, 12, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV background b0", 2, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV background b1", 3, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV U", 8, 0.0f, 5e-5f, 8, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV V", 9, 0.0f, 5e-5f, 8, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV W", 10, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"nacl_qe.pcr", "nacl_qe.dat", "Q pV Shape1", 12, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_se.pcr", "nacl_se.dat", "1/d pV Zero", 1, 0.0f, 6e-4f, 12, 1e-3},
    {"nacl_se.pcr", "nacl_se.dat", "1/d pV W", 10, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_se.pcr", "nacl_se.dat", "1/d pV Shape1", 12, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_s.pcr", "nacl_s.dat", "1/d Zero", 1, 0.0f, 6e-4f, 12, 1e-3},
    {"nacl_s.pcr", "nacl_s.dat", "1/d U", 7, 0.0f, 5e-5f, 8, 1e-3},
    {"nacl_s.pcr", "nacl_s.dat", "1/d Y", 10, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_s.pcr", "nacl_s.dat", "1/d a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    // Special reflections and satellites in Q: the corrections where the like widths stand, the moment and the
    // propagation vector through q (the satellites lie under strong nuclear peaks, whose single-precision rounding
    // the differences see at a few 1e-3 of a satellite's tail).
    {"q_patterns/rutile_special_q.pcr", "q_patterns/rutile_special_q.dat", "Q special D-HG^2", 2, 0.05f, 0.0f, 8, 1e-3},
    {"q_patterns/rutile_special_q.pcr", "q_patterns/rutile_special_q.dat", "Q special D-HL", 3, 0.05f, 0.0f, 8, 1e-3},
    {"q_patterns/rutile_special_q.pcr", "q_patterns/rutile_special_q.dat", "Q special Shift", 4, 0.05f, 0.0f, 12, 1e-3},
    {"q_patterns/satellite_k_q.pcr", "q_patterns/satellite_k_q.dat", "Q satellite Rx of Fe", 3, 0.05f, 0.0f, 8, 3e-3},
    {"q_patterns/satellite_k_q.pcr", "q_patterns/satellite_k_q.dat", "Q satellite kz", 5, 0.001f, 0.0f, 40, 3e-3},
    {"derivatives/nacl_shared_b.pcr", "nacl_n.dat", "B of Na and Cl, multipliers 1 and 0.5", 4, 0.1f, 0.1f, 8, 1e-3},
    {"derivatives/nacl_shared_b.pcr", "nacl_n.dat", "a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    // The wavelength's derivative is that of the peak positions alone: the widths and the Lorentz factor that
    // follow theta are left out, which the difference sees as a few per cent on the flanks of the back peaks.
    {"derivatives/nacl_lambda.pcr", "nacl_n.dat", "Lambda", 12, 0.001f, 0.0f, 40, 5e-2},
    {"nacl_n_poly12.pcr", "nacl_n_poly12.dat", "background b1 (12 terms)", 2, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_poly12.pcr", "nacl_n_poly12.dat", "background b2 (12 terms)", 3, 0.0f, 10.0f, 8, 1e-3},
    {"nacl_n_poly12.pcr", "nacl_n_poly12.dat", "background b3 (12 terms)", 4, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_poly12.pcr", "nacl_n_poly12.dat", "background b10, 1/2theta", 5, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_points.pcr", "nacl_n_points.dat", "height of the first point", 2, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_points.pcr", "nacl_n_points.dat", "height of an inner point", 4, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_points.pcr", "nacl_n_points.dat", "height of the last point", 7, 0.1f, 10.0f, 8, 1e-3},
    // The background file is drawn by straight lines between its points: its abscissa takes steps of up to
    // half a point, so that the counts resolve the slope, and a step that moves a point across one of them
    // changes the slope a little.
    {"derivatives/nacl_file.pcr", "nacl_n_file.dat", "scale of the background file", 2, 0.1f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_file.pcr", "nacl_n_file.dat", "offset of the background file", 3, 0.0f, 10.0f, 8, 1e-3},
    {"derivatives/nacl_file.pcr", "nacl_n_file.dat", "abscissa scale of the file", 4, 0.0f, 1.5e-4f, 8, 1e-2},
    {"derivatives/nacl_file.pcr", "nacl_n_file.dat", "abscissa shift of the file", 5, 0.0f, 0.02f, 8, 1e-2},
    {"nacl_n_spline.pcr", "nacl_n_points.dat", "height of an inner point, Nba -6", 4, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_chebychev.pcr", "nacl_n_chebychev.dat", "Chebychev c0", 2, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_chebychev.pcr", "nacl_n_chebychev.dat", "Chebychev c3", 5, 0.0f, 10.0f, 8, 1e-3},
    {"nacl_n_cosine.pcr", "nacl_n_cosine.dat", "cosine c1", 3, 0.0f, 10.0f, 8, 1e-3},
    {"nacl_n_cosine.pcr", "nacl_n_cosine.dat", "cosine c5", 7, 0.0f, 10.0f, 8, 1e-3},
    {"nacl_n_debye.pcr", "nacl_n_debye.dat", "Debye amplitude", 4, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_n_profiles.pcr", "nacl_n_profiles.dat", "coefficient of a background profile", 5, 0.1f, 0.5f, 8, 1e-3},
    // The derivative in a distance is a difference of two near terms, cos u - sin(u)/u, of arguments u up to 30
    // taken in single precision: a few 1e-6 of u in each leave about 1e-3 of it.
    {"nacl_n_debye.pcr", "nacl_n_debye.dat", "Debye distance", 6, 0.01f, 0.0f, 8, 3e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "Zero", 1, 0.0f, 0.015f, 12, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "background b0", 2, 0.1f, 10.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "background b1", 3, 0.1f, 10.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "background b2", 4, 0.1f, 10.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "Scale", 5, 0.1f, 0.1f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "U", 6, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "V", 7, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "W", 8, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "Y", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "b (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "c (metric)", 12, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "Asy1", 13, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "Pb x", 14, 0.01f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "Pb z", 15, 0.01f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_xray.pcr", "derivatives/pbso4_xray.dat", "B of Pb", 16, 0.1f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "SyCos", 1, 0.0f, 0.015f, 12, 1e-3},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "SySin", 2, 0.0f, 0.03f, 12, 1e-3},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "occupancy of S", 3, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "Bov", 4, 0.1f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "X", 5, 0.1f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "Asy2", 6, 0.1f, 0.0f, 8, 1e-3},
    // The first point holds the tail of a peak below it, whose quadrature takes more points as S_L grows: the
    // difference there moves by 6 % between steps of 1 % and 5 % of the value, and the derivative lies between them.
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "S_L", 7, 0.05f, 0.0f, 12, 4e-2},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "D_L", 8, 0.05f, 0.0f, 12, 1e-2},
    {"derivatives/pbso4_more.pcr", "derivatives/pbso4_xray.dat", "a (metric), axial asymmetry", 9, 0.001f, 0.0f, 40,
     1e-2},
    {"derivatives/pbso4_pv.pcr", "derivatives/pbso4_xray.dat", "Shape1", 1, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_pv.pcr", "derivatives/pbso4_xray.dat", "X", 2, 0.1f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_pv.pcr", "derivatives/pbso4_xray.dat", "U", 3, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/pbso4_pv.pcr", "derivatives/pbso4_xray.dat", "a (metric)", 4, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/pbso4_pv.pcr", "derivatives/pbso4_xray.dat", "c (metric)", 5, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/pbso4_pv.pcr", "derivatives/pbso4_xray.dat", "Zero", 6, 0.0f, 0.015f, 12, 1e-3},
    // Pearson VII: the exponent's two terms, a width, the cell (through the exponent's angle term too), the zero.
    // The norm interpolates its gamma-ratio table linearly between rows 0.02 apart while its derivative takes the
    // slope table: the two differ by up to a few 1e-3 of the derivative in the exponent (m of 1 to 1.5 here), and
    // by a few 1e-2 where the reflections' terms in X nearly cancel (about 1e-4 of the largest derivative).
    {"nacl_n_pearson7.pcr", "nacl_n_pearson7.dat", "Pearson VII Shape1", 12, 0.05f, 0.0f, 8, 1e-2},
    {"nacl_n_pearson7.pcr", "nacl_n_pearson7.dat", "Pearson VII X", 10, 0.05f, 0.0f, 8, 5e-2},
    {"nacl_n_pearson7.pcr", "nacl_n_pearson7.dat", "Pearson VII U", 7, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_n_pearson7.pcr", "nacl_n_pearson7.dat", "Pearson VII a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"nacl_n_pearson7.pcr", "nacl_n_pearson7.dat", "Pearson VII Zero", 1, 0.0f, 0.04f, 12, 1e-3},
    // The split pseudo-Voigt: each half's width and eta, and the other half's through the norm; S_L widens the
    // left halves below 90 degrees, D_L the right halves above (its derivatives are small: the rounding of the pattern
    // shows at 2e-3 of them). The curvature jumps at the top, where the halves
    // meet: a difference across it, in the position-like kinds, is a little off there.
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split Shape1", 12, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split X", 10, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split U", 7, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split Ur", 13, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split Wr", 15, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split Etar0", 16, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split Xr", 17, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split S_L", 18, 0.5f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split D_L", 19, 0.5f, 0.0f, 8, 3e-3},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split a (metric)", 11, 0.001f, 0.0f, 40, 1e-2},
    {"derivatives/nacl_split.pcr", "nacl_n_split.dat", "split Zero", 1, 0.0f, 0.04f, 12, 1e-2},
    // The three-component pseudo-Voigt: eta, the side weights, the offset through S_L, the weight through D_L (their
    // small values take large relative steps, so that the pattern's rounding stays small against the change; it
    // still shows at 2e-3 of the small derivatives of D_L).
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple Shape1", 12, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple X (w1)", 10, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple Y (w2)", 13, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple S_L (offset)", 14, 0.5f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple D_L", 15, 2.0f, 0.0f, 8, 3e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple U", 7, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_triple.pcr", "nacl_n_triple.dat", "triple Zero", 1, 0.0f, 0.04f, 12, 1e-3},
    // The axial-divergence pseudo-Voigt, with the asymmetry up to 60 degrees (near 90 the axial profile turns
    // symmetric and its S_L and D_L derivatives vanish): its quadrature takes more points as the weight range widens
    // (as for the TCH job with axial asymmetry).
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial Shape1", 11, 0.05f, 0.0f, 8, 1e-2},
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial X", 12, 0.05f, 0.0f, 8, 1e-2},
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial U", 7, 0.05f, 0.0f, 8, 1e-2},
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial S_L", 13, 0.05f, 0.0f, 12, 3e-2},
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial D_L", 14, 0.05f, 0.0f, 12, 3e-2},
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial a (metric)", 10, 0.001f, 0.0f, 40, 1e-2},
    {"derivatives/nacl_axial.pcr", "nacl_n.dat", "axial Zero", 1, 0.0f, 0.04f, 12, 1e-2},
    // The microstructure models of the rutile jobs: the quartic strain (Str 1) and the harmonic size terms (the small
    // coefficients take large relative steps: the pattern's rounding stays small against the change), the quadratic
    // peak shift of ModS 105 (a position-like kind; a quartic shift term moves the back peaks some hundred times as
    // far as the front ones, so that no step is both above the rounding of the front positions and within the
    // straight part of the back profiles: the model test checks those terms' derivatives), and the corrections of a
    // special reflection.
    {"rutile_str.pcr", "rutile_str.dat", "strain S400", 4, 0.05f, 0.0f, 8, 1e-3},
    {"rutile_str.pcr", "rutile_str.dat", "strain S202", 7, 0.05f, 0.0f, 8, 1e-3},
    {"rutile_str.pcr", "rutile_str.dat", "harmonic size Y00", 8, 0.05f, 0.0f, 8, 1e-3},
    {"rutile_str.pcr", "rutile_str.dat", "harmonic size Y20", 9, 0.5f, 0.0f, 8, 1e-3},
    {"rutile_str.pcr", "rutile_str.dat", "harmonic size Y64+", 13, 0.5f, 0.0f, 8, 1e-3},
    {"rutile_shift.pcr", "rutile_shift.dat", "shift D200", 2, 0.05f, 0.0f, 12, 3e-3},
    {"rutile_special.pcr", "rutile_special.dat", "special D-HG^2", 2, 0.05f, 0.0f, 8, 1e-3},
    {"rutile_special.pcr", "rutile_special.dat", "special D-HL", 3, 0.05f, 0.0f, 8, 1e-3},
    {"rutile_special.pcr", "rutile_special.dat", "special Shift", 4, 0.05f, 0.0f, 12, 1e-3},
    // The numerical profile (the table of tests/data/engine/profile/pv_eta05.shp) is straight between offsets 0.08
    // FWHM apart: its slope jumps at each offset, and a difference over several of them averages the jumps by up
    // to a fifth of the slope near the top of a peak.
    {"nacl_n_numerical.pcr", "nacl_n.dat", "numerical U", 7, 0.05f, 0.0f, 8, 0.3},
    {"nacl_n_numerical.pcr", "nacl_n.dat", "numerical W", 9, 0.05f, 0.0f, 8, 0.3},
    {"nacl_n_numerical.pcr", "nacl_n.dat", "numerical a (metric)", 10, 0.001f, 0.0f, 40, 0.3},
    {"nacl_n_numerical.pcr", "nacl_n.dat", "numerical Zero", 1, 0.0f, 0.04f, 12, 0.3},
    // The time-of-flight bank, profile 9, every refined kind of the NaCl job.
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF Zero", 1, 0.0f, 0.5f, 12, 1e-3},
    // Dtt2 moves the front peaks (d near 0.5) by a few 1e-3 microseconds per step, near the resolution of a
    // single-precision position of 4000 microseconds.
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF Dtt2", 2, 0.0f, 1.0f, 12, 2e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF background b0", 3, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF background b1", 4, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF B of Na", 5, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF B of Cl", 6, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF Scale", 7, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF Sig-2", 8, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF Sig-1", 9, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF beta0", 11, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF alpha1", 12, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof0.pcr", "nacl_tof.dat", "TOF beta1", 13, 0.05f, 0.0f, 8, 1e-3},
    // The Ikeda-Carpenter moderator (profile 13): its decay constants, Kappa, and the kinds its shape moves.
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 Zero", 1, 0.0f, 0.5f, 12, 1e-3},
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 Scale", 7, 0.1f, 0.1f, 8, 1e-3},
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 Sig-1", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 beta0", 11, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 alpha1", 12, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof13.pcr", "nacl_tof.dat", "TOF13 Kappa", 13, 0.05f, 0.0f, 8, 1e-3},
    // The pseudo-Voigt on a bank (profile 7), with a Lorentzian width.
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 Zero", 1, 0.0f, 0.5f, 12, 1e-3},
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 Dtt2", 2, 0.0f, 1.0f, 12, 2e-3},
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 Scale", 7, 0.1f, 0.1f, 8, 1e-3},
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 Sig-2", 8, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 Sig-1", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_tof7.pcr", "nacl_tof.dat", "TOF7 Gam-1", 11, 0.05f, 0.0f, 8, 1e-3},
    // A quartic strain on the bank, shared between both widths by LorStr, and the cell that moves its widths.
    {"derivatives/nacl_tof_strain.pcr", "nacl_tof.dat", "TOF strain S400", 14, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_strain.pcr", "nacl_tof.dat", "TOF strain S220", 15, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_strain.pcr", "nacl_tof.dat", "TOF strain LorStr", 16, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_strain.pcr", "nacl_tof.dat", "TOF strain a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_tof_strain.pcr", "nacl_tof.dat", "TOF strain Sig-1", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_special.pcr", "nacl_tof.dat", "TOF special D-HG^2", 17, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_special.pcr", "nacl_tof.dat", "TOF special Shift", 18, 0.0f, 0.5f, 12, 1e-3},
    {"derivatives/nacl_tof_special.pcr", "nacl_tof.dat", "TOF special Del_U", 19, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_special.pcr", "nacl_tof.dat", "TOF special D-HL", 20, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_special.pcr", "nacl_tof.dat", "TOF special Del_Y", 21, 0.05f, 0.0f, 8, 1e-3},
    // The cubic harmonic size model and the quadratic hkl shift of m-3m on the bank, and the cell that moves both.
    // The quartic shifts are not here, as on 2theta patterns: a step that keeps the short-d peaks in the straight part
    // of their profiles moves the long-d ones by little more than the rounding of their times (2e-2 off); the
    // model test checks their derivatives against differences of the shift itself.
    {"derivatives/nacl_tof_size.pcr", "nacl_tof.dat", "TOF size K00", 14, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_size.pcr", "nacl_tof.dat", "TOF size K41", 15, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_size.pcr", "nacl_tof.dat", "TOF size K61", 16, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_tof_size.pcr", "nacl_tof.dat", "TOF size a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_tof_shift.pcr", "nacl_tof.dat", "TOF shift D200", 14, 0.05f, 0.0f, 12, 3e-3},
    {"derivatives/nacl_tof_shift.pcr", "nacl_tof.dat", "TOF shift a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    // A shift tabulated over d in the resolution file, its slope a few per cent of Dtt1: the cell moves the peaks
    // along the table as well, on both profiles that keep a position of their own.
    {"derivatives/nacl_tof_shift_table.pcr", "nacl_tof.dat", "TOF shift table Zero", 1, 0.0f, 0.5f, 12, 1e-3},
    {"derivatives/nacl_tof_shift_table.pcr", "nacl_tof.dat", "TOF shift table a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_tof_cross_shift_table.pcr", "nacl_tof_cross.dat", "TOF10 shift table a (metric)", 12, 0.001f,
     0.0f, 40, 1e-3},
    {"derivatives/nacl_tof_width_table.pcr", "nacl_tof.dat", "TOF width tables a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    // The epithermal-thermal crossover (profile 10): both calibrations, the crossover itself, which moves the
    // position and both decay constants, and the thermal decay coefficients. A calibration of one branch moves the
    // peaks where the other branch holds them by its small fraction of the step only: those steps are larger, so
    // that the moves stay above the resolution of a single-precision position, and what is left of that
    // resolution (a few 1e-3 microseconds near 2e4) holds Zero, Zerot and Width to 3e-3.
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 Zero", 1, 0.0f, 4.0f, 24, 3e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 Zerot", 2, 0.0f, 8.0f, 24, 3e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 x-cross", 3, 0.08f, 0.0f, 24, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 Width", 4, 0.15f, 0.0f, 24, 3e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 Scale", 9, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 Sig-1", 11, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 a (metric)", 12, 0.001f, 0.0f, 40, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 beta0", 13, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 beta1", 14, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 alph0t", 15, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_tof_cross0.pcr", "nacl_tof_cross.dat", "TOF10 beta0t", 16, 0.05f, 0.0f, 8, 1e-3},
    // The energy-dispersive pattern, profile 7 (TCH pseudo-Voigt in keV), every refined kind of the NaCl job.
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX Zero", 1, 0.0f, 0.02f, 12, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX StE2", 2, 0.0f, 0.02f, 12, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX background b0", 3, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX background b1", 4, 0.1f, 10.0f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX B of Na", 5, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX B of Cl", 6, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX Scale", 7, 0.1f, 0.1f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX U", 8, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX W", 9, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX X", 10, 0.05f, 0.0f, 8, 1e-3},
    {"nacl_edx0.pcr", "nacl_edx.dat", "EDX a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    // The models on the energy scale with the TCH profile: the quartic strain shared by LorStr, the cubic harmonic
    // size, the quadratic hkl shift of m-3m, and the cell that moves all three.
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX strain S400", 13, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX strain S220", 14, 0.5f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX strain LorStr", 12, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX size K00", 15, 0.2f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX size K41", 16, 1.0f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX shift D200", 17, 0.1f, 0.0f, 12, 1e-3},
    {"derivatives/nacl_edx_models.pcr", "nacl_edx.dat", "EDX models a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    // Profile 5 on it: eta = Shape1 + X E, the width its Gaussian HG alone; and the Gaussian profile 0.
    // The pseudo-Voigt (5) on the energy scale takes the strain in its width and the shift in its position.
    {"derivatives/nacl_edx5_models.pcr", "nacl_edx.dat", "EDX5 strain S400", 13, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx5_models.pcr", "nacl_edx.dat", "EDX5 strain S220", 14, 0.5f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx5_models.pcr", "nacl_edx.dat", "EDX5 shift D200", 15, 0.1f, 0.0f, 12, 1e-3},
    {"derivatives/nacl_edx5_models.pcr", "nacl_edx.dat", "EDX5 models a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_edx5_models.pcr", "nacl_edx.dat", "EDX5 models X (eta slope)", 10, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx5.pcr", "nacl_edx.dat", "EDX5 Zero", 1, 0.0f, 0.02f, 12, 1e-3},
    {"derivatives/nacl_edx5.pcr", "nacl_edx.dat", "EDX5 U", 8, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx5.pcr", "nacl_edx.dat", "EDX5 W", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx5.pcr", "nacl_edx.dat", "EDX5 X (eta slope)", 10, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx5.pcr", "nacl_edx.dat", "EDX5 a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_edx5.pcr", "nacl_edx.dat", "EDX5 Shape1", 12, 0.05f, 0.0f, 8, 1e-3},
    // The Pearson VII (6) with its exponent Shape1 + X E: the exponent's slope in ln Omega (its norm's value and
    // slope interpolated apart in the Gamma-ratio tables, as on 2theta), and the cell and Zero through the
    // exponent's energy.
    {"derivatives/nacl_edx6.pcr", "nacl_edx.dat", "EDX6 Shape1", 12, 0.05f, 0.0f, 8, 1e-2},
    {"derivatives/nacl_edx6.pcr", "nacl_edx.dat", "EDX6 X (exponent slope)", 10, 0.5f, 0.0f, 8, 5e-2},
    {"derivatives/nacl_edx6.pcr", "nacl_edx.dat", "EDX6 W", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx6.pcr", "nacl_edx.dat", "EDX6 a (metric)", 11, 0.001f, 0.0f, 40, 1e-3},
    {"derivatives/nacl_edx6.pcr", "nacl_edx.dat", "EDX6 Zero", 1, 0.0f, 0.02f, 12, 1e-3},
    // The numerical profile (8) on the energy scale, as loose as on 2theta for the table's straight segments; its
    // position entries are those of the other profiles, whose rows hold them, since the flat top segment of the
    // table leaves a peak's centre without slope.
    {"derivatives/nacl_edx8.pcr", "nacl_edx.dat", "EDX8 W", 9, 0.05f, 0.0f, 8, 0.3},
    {"derivatives/nacl_edx_gauss.pcr", "nacl_edx.dat", "EDX0 StE2", 2, 0.0f, 0.02f, 12, 1e-3},
    {"derivatives/nacl_edx_gauss.pcr", "nacl_edx.dat", "EDX0 W", 9, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/nacl_edx_gauss.pcr", "nacl_edx.dat", "EDX0 a (metric)", 10, 0.001f, 0.0f, 40, 1e-3},
    // Magnetic phases: the moment of MnF2 given by its symbol with "Mag", by its magnetic group and by
    // time-inversion operators beside the nuclear phase; the fluorine position and the scale of the group form;
    // the moment and the propagation vector (k started at 0.49 with -k beside it) of the satellite job.
    {"mnf2_m.pcr", "mnf2_m.dat", "MnF2 Rz of Mn (symbol)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"mnf2_m_group.pcr", "mnf2_m.dat", "MnF2 Rz of Mn (magnetic group)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"mnf2_m_group.pcr", "mnf2_m.dat", "MnF2 F x (magnetic group)", 4, 0.01f, 0.0f, 8, 1e-3},
    {"mnf2_m_group.pcr", "mnf2_m.dat", "MnF2 Scale (magnetic group)", 1, 0.1f, 0.0f, 8, 1e-3},
    {"mnf2_m_tinv.pcr", "mnf2_m.dat", "MnF2 Rz of Mn (time inversion)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"mnf2_m_basis.pcr", "mnf2_m.dat", "MnF2 C1 of Mn (basis functions)", 3, 0.05f, 0.0f, 8, 1e-3},
    // The fluorine as a shell object: its radius and scale refine through the nuclear part of the phase.
    {"derivatives/mnf2_m_sphs.pcr", "mnf2_m.dat", "MnF2 SPHS radius of F", 6, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/mnf2_m_sphs.pcr", "mnf2_m.dat", "MnF2 SPHS scale of F", 7, 0.05f, 0.0f, 8, 1e-3},
    // In a rigid-body phase: the lead a free shell object beside the sulfate group.
    {"derivatives/anglesite_rb_sphs.pcr", "anglesite_x.dat", "anglesite Pb x (shell object)", 1, 0.0f, 0.002f, 8, 1e-3},
    {"derivatives/anglesite_rb_sphs.pcr", "anglesite_x.dat", "anglesite SPHS radius of Pb", 2, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/anglesite_rb_sphs.pcr", "anglesite_x.dat", "anglesite SPHS scale of Pb", 3, 0.05f, 0.0f, 8, 1e-3},
    // A helix of amplitudes and angles (Hel 2): Mr and Mi under one code.
    {"helix_m.pcr", "helix_m.dat", "helix Mr = Mi of Fe (Hel 2)", 3, 0.05f, 0.0f, 8, 1e-3},
    // Its vector: k = 0.3 moves the satellites by so little at the smaller steps that the single-precision
    // positions round the difference of the pattern; the wider step keeps it above that rounding.
    {"helix_m.pcr", "helix_m.dat", "helix kz (Hel 2)", 4, 0.003f, 0.0f, 40, 1e-3},
    // The angles of its frame, for an elliptical envelope in a tilted plane of an orthorhombic cell (a circular one
    // along c, or a tetragonal powder average, leaves them without effect); the azimuth moves the pattern least.
    {"derivatives/helix_angles.pcr", "helix_m.dat", "helix Chi of Fe (Hel 2)", 6, 0.1f, 0.0f, 16, 1e-3},
    {"derivatives/helix_angles.pcr", "helix_m.dat", "helix Phi of Fe (Hel 2)", 7, 0.2f, 0.0f, 16, 1e-3},
    {"derivatives/helix_angles.pcr", "helix_m.dat", "helix Theta of Fe (Hel 2)", 8, 0.1f, 0.0f, 16, 1e-3},
    // The user's conical model (Jbt 5): the moment and the half-angle of the cone (a degree moves the pattern
    // little: the larger steps keep the differences above the rounding of the counts, but where the derivative is
    // 1e-5 of its largest that rounding is still about 1e-3 of the difference).
    {"cone_m.pcr", "cone_m.dat", "cone Mom of Fe (Jbt 5)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"cone_m.pcr", "cone_m.dat", "cone Phic of Fe (Jbt 5)", 4, 0.1f, 0.0f, 8, 2e-3},
    // In an orthorhombic cell with a tilted axis: its vector turns the satellites' scattering vectors against the
    // axis as well as moving them (the step is the helix's, for the same reason); the axis angles.
    {"derivatives/cone_k.pcr", "cone_m.dat", "cone kz (Jbt 5)", 6, 0.003f, 0.0f, 40, 1e-3},
    {"derivatives/cone_k.pcr", "cone_m.dat", "cone axis Phi (Jbt 5)", 7, 0.1f, 0.0f, 16, 1e-3},
    {"derivatives/cone_k.pcr", "cone_m.dat", "cone axis Theta (Jbt 5)", 8, 0.1f, 0.0f, 16, 1e-3},
    // The same in the tetragonal cell, where the satellites of (h k l) and (k h l) fall at one position and differ
    // only in their F2 against the tilted axis.
    {"derivatives/cone_k_tetragonal.pcr", "cone_m.dat", "cone kz, tetragonal (Jbt 5)", 6, 0.003f, 0.0f, 40, 1e-3},
    {"derivatives/satellite_k.pcr", "satellite_m.dat", "satellite Rx of Fe", 3, 0.05f, 0.0f, 8, 1e-3},
    // The vector moves the satellites and their F2 (phases, form factor, direction of the interaction vector).
    {"derivatives/satellite_k.pcr", "satellite_m.dat", "satellite kz", 5, 0.001f, 0.0f, 40, 1e-3},
    // Satellites of a crystal phase: the nuclear kernel's F2 at h + k follows the vector through the atoms' phases
    // as well as through s2 and the satellite's Lorentz factor.
    {"derivatives/satellite_nuclear_k.pcr", "satellite_m.dat", "crystal satellite kz (Jbt 0)", 3, 0.001f, 0.0f, 40, 1e-3},
    // The same phases and the cone on an energy-dispersive pattern: the satellites' positions follow 1/d, their
    // intensity factor d^2. Towards 58 keV dozens of reflections and satellites reach each point, whose
    // single-precision sum leaves a few 1e-3 of noise in the differences of the small terms.
    {"derivatives/satellite_k_edx.pcr", "mno_edx.dat", "satellite Rx of Fe, energy pattern", 3, 0.05f, 0.0f, 8, 1e-2},
    {"derivatives/satellite_k_edx.pcr", "mno_edx.dat", "satellite kz, energy pattern", 5, 0.001f, 0.0f, 40, 1e-2},
    {"derivatives/cone_k_edx.pcr", "mno_edx.dat", "cone kz, energy pattern (Jbt 5)", 6, 0.003f, 0.0f, 40, 1e-2},
    {"derivatives/cone_k_edx.pcr", "mno_edx.dat", "cone axis Theta, energy pattern (Jbt 5)", 8, 0.1f, 0.0f, 16,
     1e-2},
    // Two moments of one satellite phase at (0 0 0) and (1/2 1/2 0): the phase of the second one sets their
    // interference, which a single atom (or atoms of equal phase) would leave out.
    {"derivatives/satellite_magph.pcr", "satellite_m.dat", "satellite MagPh of Fe2", 1, 0.05f, 0.0f, 8, 1e-3},
    {"derivatives/satellite_magph.pcr", "satellite_m.dat", "satellite Rx of Fe2", 2, 0.05f, 0.0f, 8, 1e-3},
    // The modulated phase: Pb's x and its wave's phase move the pattern little (their largest derivative is 5
    // counts against the background's 100), so the single-precision profile leaves a few 1e-3 of noise in their
    // differences; the kernel's own test holds their derivatives to 1e-3 of central differences of F^2.
    {"derivatives/modulated_wave.pcr", "modulated_wave_n.dat", "x of a modulated Pb", 1, 0.0f, 0.01f, 8, 5e-3},
    {"derivatives/modulated_wave.pcr", "modulated_wave_n.dat", "wave Rx of Pb", 2, 0.2f, 0.0f, 8, 1e-3},
    {"derivatives/modulated_wave.pcr", "modulated_wave_n.dat", "wave Iy of Pb", 3, 0.2f, 0.0f, 8, 1e-3},
    {"derivatives/modulated_wave.pcr", "modulated_wave_n.dat", "wave phase of Pb, multiplier 0.5", 4, 0.0f, 0.06f, 8, 5e-3},
    {"derivatives/modulated_wave.pcr", "modulated_wave_n.dat", "wave Ix of O", 5, 0.5f, 0.0f, 8, 1e-3},
    // Every phase type on a time-of-flight bank: the moments of MnO by operators (k = 1/2 1/2 1/2) and the cell
    // that moves its satellites; MnF2 by its magnetic group and as a magnetic mode; the helix's amplitudes and
    // vector, which moves its satellites and their F2; the user's cone; two symmetry modes; a displacive wave.
    {"mno_tof.pcr", "mno_tof.dat", "TOF MnO Rx of Mn (operators)", 5, 0.05f, 0.0f, 8, 1e-3},
    // The cell moves the satellites as the cell moves the crystal's reflections; the slope of the magnetic form
    // factor in the cell is left out of the cell's entries, as on 2theta patterns, which leaves up to 2e-2 off where
    // the pattern moves least.
    {"mno_tof.pcr", "mno_tof.dat", "TOF MnO a (metric, satellites)", 6, 0.001f, 0.0f, 40, 3e-2},
    {"mnf2_tof_group.pcr", "mnf2_tof.dat", "TOF MnF2 Rz of Mn (magnetic group)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"mnf2_tof_group.pcr", "mnf2_tof.dat", "TOF MnF2 F x (magnetic group)", 4, 0.01f, 0.0f, 8, 1e-3},
    {"mnf2_tof_modes.pcr", "mnf2_tof.dat", "TOF MnF2 magnetic mode amplitude", 3, 0.05f, 0.0f, 8, 1e-3},
    {"helix_tof.pcr", "helix_tof.dat", "TOF helix Mr = Mi of Fe (Hel 2)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"helix_tof.pcr", "helix_tof.dat", "TOF helix kz (Hel 2)", 4, 0.003f, 0.0f, 40, 1e-3},
    {"cone_tof.pcr", "cone_tof.dat", "TOF cone Mom of Fe (Jbt 5)", 3, 0.05f, 0.0f, 8, 1e-3},
    {"cone_tof.pcr", "cone_tof.dat", "TOF cone Phic of Fe (Jbt 5)", 4, 0.1f, 0.0f, 8, 1e-3},
    {"perovskite_tof.pcr", "perovskite_tof.dat", "TOF mode amplitude A1", 1, 0.05f, 0.0f, 8, 1e-3},
    {"perovskite_tof.pcr", "perovskite_tof.dat", "TOF mode amplitude A2", 2, 0.05f, 0.0f, 8, 1e-3},
    {"modulated_tof.pcr", "modulated_tof.dat", "TOF wave Rx of Pb", 1, 0.2f, 0.0f, 8, 1e-3},
    {"modulated_tof.pcr", "modulated_tof.dat", "TOF wave Ix of O", 3, 0.5f, 0.0f, 8, 1e-3},
};

// The table runs in parts side by side, each run of rows of one job in one part (the job set up once there).
constexpr int Derivative_Slices = 12;

class Derivatives : public ::testing::TestWithParam<int> {
 protected:
  engine_test::Scratch_Folder folder{"cycle_derivatives"};
};

TEST_P(Derivatives, EveryRefinedKindMatchesACentralDifferenceOfThePattern) {
  std::string job;
  int jobs = 0;
  bool mine = false;
  std::vector<std::vector<double>> rows;
  std::vector<bool> edge;
  for (const Kind& k : Kinds) {
    if (job != k.pcr) {
      if (mine) close_job();
      job = k.pcr;
      mine = jobs++ % Derivative_Slices == GetParam();
      if (!mine) continue;
      ASSERT_TRUE(set_up_job(k.pcr, k.dat)) << k.pcr;
      RC::Set_Pattern_Flags(1);
      PC::Install_Background_Hook();
      VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
      std::vector<bool> skipped;
      rows = derivative_rows(skipped);
      edge = window_edges();
      for (size_t u = 0; u < edge.size() && u < skipped.size(); ++u) edge[u] = edge[u] || skipped[u];
    }
    if (!mine) continue;
    SCOPED_TRACE(std::string(k.pcr) + ": " + k.kind);
    ASSERT_LE(k.param, RD::Run.N_Refined);
    const Outcome o = check_parameter(k.param, k.rel_step, k.abs_step, k.pairs, rows, edge);
    EXPECT_GT(o.places, 0u);
    EXPECT_GT(o.dmax, 0.0);
    std::printf("%-30s %-34s %2d: worst relative deviation %.2e (point %d: %.6g, difference %.6g; max %.4g, "
                "%.2e of it)\n",
                k.pcr, k.kind, k.param, o.worst, o.worst_point, o.d, o.fd, o.dmax, o.worst_of_max);
    EXPECT_LT(o.worst, k.tol) << "at point " << o.worst_point;
  }
  if (mine) close_job();
  EXPECT_GE(jobs, Derivative_Slices) << "a part with no job";
}

INSTANTIATE_TEST_SUITE_P(Slices, Derivatives, ::testing::Range(0, Derivative_Slices),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

}  // namespace
