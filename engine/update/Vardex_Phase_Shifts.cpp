#include "update/Vardex_Phase_Shifts.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "codes/Vardex_Code_Multiplier.hpp"
#include "cycle/Vardex_Cell_From_Metric.hpp"
#include "driver/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Phase_Listing.hpp"

struct Vardex_Phase_Shifts::Phase_Shifts_Access {
  static constexpr Phase_Shifts_Variables& Values = Phase_Shifts_Store::Values;
};
namespace {
auto& V = Vardex_Phase_Shifts::Phase_Shifts_Access::Values;
}

namespace Vardex_Phase_Shifts {

void Reset_Phase_Shifts_Variables() { V = Phase_Shifts_Variables{}; }

namespace {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace PU = Vardex_Parameter_Update;
namespace CM = ORVL_Cell_Metrics;
namespace MG = orvl_math_general;
using Vardex_Code_Multiplier::multiplier;

constexpr int Out = 7;


// A parameter number that the solution arrays hold; any other is treated as not refined.
bool solved(int I) {
  return I >= 1 && I <= D::VX.size() && D::RJAC.allocated() && I <= D::RJAC.rows() && I <= D::RJAC.cols();
}

// The same warning on the screen and in the listing.
void warn(std::string_view text) {
  FE::Write_Line(text);
  vx::rt::write(Out, "(a)", text);
}

// The first recording of a parameter in the cycle wins; carriers with a negative multiplier never record.
void store(int I, float m, float value, float sigma, float shift, vx::rt::Vec<int>& flags) {
  if (I < 1 || I > flags.ubound() || I < flags.lbound() || I > D::VALX.ubound() || I > D::SVALX.ubound() ||
      I > D::DVX.size())
    return;
  if (flags(I) != 0 || !(m > 0.0f)) return;
  flags(I) = 1;
  D::VALX(I) = value;
  D::SVALX(I) = sigma;
  D::DVX(I) = shift;
}

bool hexagonal_axes(int laue) { return laue >= 8 && laue <= 12; }

// Physical checks of one slot after its free shift; each fires on its own slot only.
void check_slot(int l, RD::Phase_Pattern_Record& pp, const RD::Pattern_Record& pat) {
  float& v = pp.Val(l);
  auto fix = [&](float value, float sigma, std::string_view text) {
    v = value;
    V.Slot_Sigma(l) = sigma;
    pp.Code(l) *= 0.5f;
    warn(text);
  };
  if (pp.Npr == 7 || pp.Npr == 4) {
    if (l == 15 && v < 0.0f) fix(1.0e-4f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
    if (l == 33 && v < 0.0f)
      fix(1.0e-5f, 1.0f, " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
    if (l == 16 && v < 0.0f) fix(1.0e-4f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (pat.Uni == 1 && pat.Iabscor == 4 && l == 41 && v < 0.0f)
    fix(1.0e-4f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  if (pat.Uni == 1 && pat.Res == 0) {
    if (l == 47 && v < 0.0f)
      fix(v - V.Slot_Shift(47), 0.0f,
          " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
    if (l == 4 && v < 0.0f)
      fix(v - Slot_Shift(4), 0.0f, " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
  }
}

// Every slot of the block receives its shift.
void update_slots(RD::Phase_Pattern_Record& pp, const RD::Pattern_Record& pat, int& count, vx::rt::Vec<int>& flags) {
  const RD::Run_Record& run = RD::Run;
  for (int l = 1; l <= D::MPAR; ++l) {
    const int I = pp.Num(l);
    if (!solved(I)) {
      V.Slot_Shift(l) = 0.0f;
      V.Slot_Sigma(l) = 0.0f;
      continue;
    }
    const float m = multiplier(pp.Code(l));
    V.Slot_Sigma(l) = std::fabs(m * std::sqrt(std::fabs(D::RJAC(I, I))));
    V.Slot_Shift(l) = run.R_pr * m * D::VX(I);
    if (run.Nre != 0 && I <= run.N_Refined) {
      PU::Apply_Limited_Shift(pp.Val(l), V.Slot_Shift(l), m, I, count);
    } else {
      pp.Val(l) += V.Slot_Shift(l);
      check_slot(l, pp, pat);
    }
    store(I, multiplier(pp.Code(l)), pp.Val(l), V.Slot_Sigma(l), V.Slot_Shift(l), flags);
  }
}

// Range checks of scale, extinction, absorption and preferred orientation (slot values only).
void range_checks(int phase, RD::Phase_Pattern_Record& pp, const RD::Pattern_Record& pat) {
  auto& v = pp.Val;
  auto halve = [&pp](int l) { pp.Code(l) *= 0.5f; };
  auto negative_scale = [&](int l, std::string_view screen, int number) {
    v(l) = 1.0e-10f;
    halve(l);
    FE::Write_Message(screen, number, 0.0f, 1);
    FE::Write_Line(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
    vx::rt::write(Out, "(a)", " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
  };
  if (std::abs(pp.Irf) == 4) {
    static constexpr int scale_slots[] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                          27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    for (int l : scale_slots)
      if (v(l) < 0.0f) negative_scale(l, " WARNING, Negative Scale factor number:", l == 12 ? 6 : l);
    return;
  }
  if (v(1) < 0.0f) negative_scale(1, " WARNING, Negative Scale factor for phase:", phase);
  if (pat.Uni == 1 && v(17) < 0.0f) {
    v(17) = 1.0e-4f;
    halve(17);
    FE::Write_Message(" WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
    FE::Write_Line(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
    vx::rt::write(Out, "(a)", " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (pat.Uni == 1 && pat.Iabscor == 4 && v(41) < 0.0f) {
    v(41) = 1.0e-4f;
    halve(41);
    FE::Write_Line(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
    vx::rt::write(Out, "(a)", " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (v(13) < 0.0f) {
    v(13) = 0.0f;
    halve(13);
    warn(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  }
  if (v(13) > 1.0f) {
    v(13) = 1.0f;
    halve(13);
    warn(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  }
  if (pat.Nor == 1 && v(12) < 0.0f) {
    v(12) = 1.0f;
    halve(12);
    warn(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
  }
}

// The propagation vectors belong to the phase; every call for the phase moves them.
void update_vectors(int phase, int& count, vx::rt::Vec<int>& flags) {
  const RD::Run_Record& run = RD::Run;
  const int nvk = std::clamp(RD::Phase(phase).Nvk, 0, D::N_EQ);
  for (int k = 1; k <= nvk; ++k) {
    RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(k);
    for (int c = 1; c <= 3; ++c) {
      const int I = kv.Num(c);
      float shift = 0.0f, sigma = 0.0f;
      if (solved(I)) {
        const float m = multiplier(kv.Code(c));
        sigma = std::sqrt(std::fabs(D::RJAC(I, I)));
        shift = run.R_pr * m * D::VX(I);
        if (run.Nre != 0 && I <= run.N_Refined)
          PU::Apply_Limited_Shift(kv.K(c), shift, m, I, count);
        else
          kv.K(c) += shift;
        store(I, m, kv.K(c), sigma, shift, flags);
      }
      // The work tables hold the first vectors; any further ones are still shifted.
      if (k <= Max_Vectors) {
        V.Vector_Shift(k, c) = shift;
        V.Vector_Sigma(k, c) = sigma;
      }
    }
  }
}

// The first pattern in which the phase takes part: its cell is the phase's cell record, as when read.
int first_contributing_pattern(int phase) {
  for (int p = 1; p <= RD::Pattern_Count(); ++p)
    if (RD::Phase_Pattern(phase, p).Contributes != 0) return p;
  return 0;
}

float cell_volume(const vx::rt::FVec<float, 6>& c) {
  const float ca = MG::cosd_sp(c(4)), cb = MG::cosd_sp(c(5)), cg = MG::cosd_sp(c(6));
  const float r = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  // Angles that admit no cell give no volume rather than a NaN.
  return r > 0.0f ? c(1) * c(2) * c(3) * std::sqrt(r) : 0.0f;
}

float relative_square(float sigma, float length) { return length != 0.0f ? sigma * sigma / (length * length) : 0.0f; }

// The direct cell of the refined metric, its shifts, records and the phase's cell metrics.
void update_cell(int pattern, int phase, RD::Phase_Pattern_Record& pp) {
  RD::Phase_Record& ph = RD::Phase(phase);
  vx::rt::FMat<float, 6, 6> cov{};
  vx::rt::FVec<float, 6> cell{};
  Vardex_Cell_From_Metric::Cell_From_Metric(pattern, phase, cov, cell);
  for (int j = 4; j <= 6; ++j) cell(j) = Snap_Cell_Angle(cell(j));

  vx::rt::FVec<float, 6>& stored = V.Stored_Cell(phase, pattern);
  for (int j = 1; j <= 6; ++j) {
    V.Slot_Shift(5 + j) = cell(j) - stored(j);
    V.Cell_Sigma(j) = cov(j, j);
  }
  stored = cell;

  auto record = [&](int slot) {
    const int n = pp.Num(slot);
    if (n < 1 || n > D::VALX.ubound() || n > D::SVALX.ubound()) return;
    D::VALX(n) = cell(slot - 5);
    D::SVALX(n) = V.Cell_Sigma(slot - 5);
  };
  const bool hexagonal = hexagonal_axes(ph.Laue);
  if (hexagonal) {
    record(6);
    record(8);
  } else {
    for (int slot = 6; slot <= 11; ++slot) record(slot);
  }

  const float volume = cell_volume(cell);
  const float spread = relative_square(V.Cell_Sigma(1), cell(1)) + relative_square(V.Cell_Sigma(2), cell(2)) +
                       relative_square(V.Cell_Sigma(3), cell(3));
  V.Cell_Volume_Record(phase, pattern) = vx::rt::FVec<float, 3>{volume, spread * volume * volume,
                                                              V.Slot_Sigma(1) * V.Slot_Sigma(1)};
  // What the reader and the set-up keep of the cell per pattern.
  pp.Cell = cell;
  RD::Phase_Cell_Volume(phase, pattern) = volume;

  CM::Cell_Type metrics = ph.Cell;
  CM::Set_Cell_Metrics(vx::rt::V3<float>{cell(1), cell(2), cell(3)}, vx::rt::V3<float>{cell(4), cell(5), cell(6)},
                       metrics, "A");
  // A refused cell leaves the flag raised for whoever looks; the phase keeps its last complete metrics
  // instead of a half-filled record.
  if (CM::Cell_Error) return;
  metrics.Length_Sigmas = vx::rt::V3<float>{V.Cell_Sigma(1), V.Cell_Sigma(2), V.Cell_Sigma(3)};
  metrics.Angle_Sigmas = hexagonal ? vx::rt::V3<float>{} : vx::rt::V3<float>{Cell_Sigma(4), Cell_Sigma(5), Cell_Sigma(6)};
  // The phase's cell record follows its first pattern, as the reader makes it.
  if (pattern != first_contributing_pattern(phase)) return;
  ph.Cell = metrics;
  RD::Phase_Setup_Record& ps = RD::Phase_Setup_Values(phase);
  ps.Cr_Orth = metrics.Cr_Orth_cel;
  ps.Orth_Cr = metrics.Orth_Cr_cel;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ps.Orth_Cr_T(i, j) = metrics.Orth_Cr_cel(j, i);
}

// The multi-axial March-Dollase axes, checked on the values the listing shows.
void march_dollase_axes(RD::Phase_Pattern_Record& pp) {
  const int n = std::clamp(pp.naxes, 0, Max_MD_Axes);
  if (n < 1) return;
  auto& v = pp.Val;
  for (int k = 1; k <= n; ++k) {
    const int rs = 83 + 2 * k, fs = 84 + 2 * k;
    V.MD_Axis_Copy(k, 1) = v(rs);
    V.MD_Axis_Copy(k, 2) = v(fs);
    V.MD_Axis_Copy(k, 3) = V.Slot_Sigma(rs);
    V.MD_Axis_Copy(k, 4) = V.Slot_Sigma(fs);
    if (v(rs) < 0.0f || v(rs) > 3.0f) {
      v(rs) -= V.Slot_Shift(rs);
      pp.Code(rs) *= 0.5f;
      warn(" WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
    const float f = V.MD_Axis_Copy(k, 2);
    if (f < 0.0f || f > 1.0f) {
      v(fs) -= V.Slot_Shift(fs);
      pp.Code(fs) *= 0.5f;
      warn(" WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
  }
  float h = 0.0f;
  for (int k = 1; k < n; ++k) h += V.MD_Axis_Copy(k, 2);
  v(84 + 2 * n) = 1.0f - h;
  V.MD_Axis_Copy(n, 2) = 1.0f - h;
  if (1.0f - h < 0.0f) {
    warn(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
    for (int k = 1; k <= n; ++k) v(84 + 2 * k) = 1.0f / static_cast<float>(n);
  }
}

}  // namespace

float Snap_Cell_Angle(float angle) {
  if (std::fabs(angle - 90.0f) < 2.0e-5f) angle = 90.0f;
  if (std::fabs(angle - 120.0f) < 2.0e-5f) angle = 120.0f;
  return angle;
}

void Init_Stored_Cells() {
  for (int k = 1; k <= D::NPHT; ++k)
    for (int p = 1; p <= D::NPATT; ++p) {
      V.Stored_Cell(k, p) = Vardex_Run_Data::Phase_Pattern(k, p).Cell;
      V.Cell_Volume_Record(k, p) = vx::rt::FVec<float, 3>{};
    }
}

void Apply_Shifts(int pattern, int phase, int& out_of_limit_count, bool listing, bool summary,
                  vx::rt::Vec<int>& stored_flags) {
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return;
  (void)listing;
  (void)summary;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);

  update_slots(pp, pat, out_of_limit_count, stored_flags);
  // Pattern 1 carries the phase's further parameters: their bounds and listing (TLS, mode amplitudes) go here.
  Vardex_Phase_Listing::Write_Phase_Header(pattern, phase, listing, summary);
  range_checks(phase, pp, pat);
  update_vectors(phase, out_of_limit_count, stored_flags);
  update_cell(pattern, phase, pp);
  Vardex_Phase_Listing::Write_Phase_Listing(pattern, phase, listing, summary);
  // The listing of preferred orientation, shifts, strain and size goes here (the axes check below follows its shifts).
  if (pat.Nor == 2 || pat.Nor == 3) march_dollase_axes(pp);
}

}  // namespace Vardex_Phase_Shifts
