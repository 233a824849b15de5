#include "update/Vardex_Phase_Shifts.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "dimensions/Vardex_Dimensions_update.hpp"
#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_update.hpp"
#include "update/Vardex_Cell_From_Metric.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace D = Vardex_Dimensions::Update_Writes;

struct Vardex_Phase_Shifts::Phase_Shifts_Access {
  static constexpr Phase_Shifts_Variables& Values = Phase_Shifts_Store::Values;
};
namespace {
auto& V = Vardex_Phase_Shifts::Phase_Shifts_Access::Values;
}

namespace Vardex_Phase_Shifts {

void Reset_Phase_Shifts_Variables() { V = Phase_Shifts_Variables{}; }

namespace {

namespace RD = Vardex_Run_Data::Update_Writes;
namespace FE = Vardex_Front_End;
namespace PU = Vardex_Parameter_Update;
namespace MG = orvl_math_general;
using Vardex_Code_Multiplier::multiplier;

using Vardex_Constants::Listing_Unit;


// A parameter number that the solution arrays hold; any other is treated as not refined.
bool solved(int I) {
  return I >= 1 && I <= D::VX.size() && D::RJAC.allocated() && I <= D::RJAC.rows() && I <= D::RJAC.cols();
}

// The same warning on the screen and in the listing.
void warn(std::string_view text) {
  FE::Write_Line(text);
  vx::rt::write(Listing_Unit, "(a)", text);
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
    if (l == RD::slot::X && v < 0.0f)
      fix(1.0e-4f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
    if (l == RD::slot::Lor_Strain && v < 0.0f)
      fix(1.0e-5f, 1.0f, " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
    if (l == RD::slot::Y && v < 0.0f)
      fix(1.0e-4f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (pat.Uni == 1 && pat.Iabscor == 4 && l == RD::slot::S_L && v < 0.0f)
    fix(1.0e-4f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  if (pat.Uni == 1 && pat.Res == 0) {
    if (l == RD::slot::Vr && v < 0.0f)
      fix(v - V.Slot_Shift(RD::slot::Vr), 0.0f,
          " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
    if (l == RD::slot::V && v < 0.0f)
      fix(v - V.Slot_Shift(RD::slot::V), 0.0f,
          " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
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
    PU::Note_Value_Precision(I, m, pp.Val(l));
    // A starting scale that the set-up gave the slot is part of the first cycle's change.
    if (const float start = PU::Starting_Change(I); start != 0.0f) V.Slot_Shift(l) += m * start;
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
    vx::rt::write(Listing_Unit, "(a)", " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
  };
  if (std::abs(pp.Irf) == 4) {
    for (int l : RD::slot::Scale_Factor_Slots)
      if (v(l) < 0.0f) negative_scale(l, " WARNING, Negative Scale factor number:", l == RD::slot::Sc(6) ? 6 : l);
    return;
  }
  if (v(RD::slot::Scale) < 0.0f) negative_scale(RD::slot::Scale, " WARNING, Negative Scale factor for phase:", phase);
  if (pat.Uni == 1 && v(RD::slot::Shape1) < 0.0f) {
    v(RD::slot::Shape1) = 1.0e-4f;
    halve(RD::slot::Shape1);
    FE::Write_Message(" WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
    FE::Write_Line(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
    vx::rt::write(Listing_Unit, "(a)", " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (pat.Uni == 1 && pat.Iabscor == 4 && v(RD::slot::S_L) < 0.0f) {
    v(RD::slot::S_L) = 1.0e-4f;
    halve(RD::slot::S_L);
    FE::Write_Line(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
    vx::rt::write(Listing_Unit, "(a)", " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (v(RD::slot::Pref2) < 0.0f) {
    v(RD::slot::Pref2) = 0.0f;
    halve(RD::slot::Pref2);
    warn(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  }
  if (v(RD::slot::Pref2) > 1.0f) {
    v(RD::slot::Pref2) = 1.0f;
    halve(RD::slot::Pref2);
    warn(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  }
  if (pat.Nor == 1 && v(RD::slot::Pref1) < 0.0f) {
    v(RD::slot::Pref1) = 1.0f;
    halve(RD::slot::Pref1);
    warn(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
  }
}

// The first refined pattern in which the phase takes part, 0 when none.
int first_refined_pattern(int phase) {
  for (int p = 1; p <= RD::Pattern_Count(); ++p)
    if (RD::Pattern_In_Use(p) && RD::Phase_Pattern(phase, p).Contributes != 0) return p;
  return 0;
}

// The propagation vectors belong to the phase, not to a pattern: they take their shift once a cycle, with the
// first refined pattern of the phase, however many patterns the phase takes part in.
void update_vectors(int pattern, int phase, int& count, vx::rt::Vec<int>& flags) {
  if (pattern != first_refined_pattern(phase)) return;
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
        PU::Note_Value_Precision(I, m, kv.K(c));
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

// The direct cell of the refined metric and its shifts; the cell's records and the parameter list's entries of its
// constants are set from it by the run data's one routine, the phase's cell record with them for its first pattern.
void update_cell(int pattern, int phase, const RD::Phase_Pattern_Record& pp) {
  vx::rt::FMat<float, 6, 6> cov{};
  vx::rt::FVec<float, 6> cell{};
  Vardex_Cell_From_Metric::Cell_From_Metric(pattern, phase, cov, cell);
  for (int j = 4; j <= 6; ++j) cell(j) = Snap_Cell_Angle(cell(j));

  // The cell of the phase and pattern holds the last cycle's until it takes this one.
  for (int j = 1; j <= 6; ++j) {
    V.Slot_Shift(RD::slot::Cell(j)) = cell(j) - pp.Cell(j);
    V.Cell_Sigma(j) = cov(j, j);
  }
  RD::Cell_Setting setting;
  setting.Constants = cell;
  setting.Sigmas = &V.Cell_Sigma;
  setting.Values = &D::VALX;
  setting.Value_Sigmas = &D::SVALX;
  // A refused cell leaves the flag raised for whoever looks.
  setting.Derive = true;
  // The phase's cell record follows its first pattern, as the reader makes it.
  setting.Phase_Cell = pattern == first_contributing_pattern(phase);
  const RD::Cell_Made made = RD::Set_Cell(phase, pattern, setting);
  V.Cell_Volume_Variances(phase, pattern) = vx::rt::FVec<float, 2>{
      made.Volume_Variance, V.Slot_Sigma(RD::slot::Scale) * V.Slot_Sigma(RD::slot::Scale)};
}

// The multi-axial March-Dollase axes, checked on the values the listing shows.
void march_dollase_axes(RD::Phase_Pattern_Record& pp) {
  const int n = std::clamp(pp.naxes, 0, Max_MD_Axes);
  if (n < 1) return;
  auto& v = pp.Val;
  for (int k = 1; k <= n; ++k) {
    const int rs = RD::slot::PO_MDol(k), fs = RD::slot::PO_Frac(k);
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
  v(RD::slot::PO_Frac(n)) = 1.0f - h;
  V.MD_Axis_Copy(n, 2) = 1.0f - h;
  if (1.0f - h < 0.0f) {
    warn(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
    for (int k = 1; k <= n; ++k) v(RD::slot::PO_Frac(k)) = 1.0f / static_cast<float>(n);
  }
}

}  // namespace

float Snap_Cell_Angle(float angle) {
  if (std::fabs(angle - 90.0f) < 2.0e-5f) angle = 90.0f;
  if (std::fabs(angle - 120.0f) < 2.0e-5f) angle = 120.0f;
  return angle;
}

void Init_Cell_Records() {
  for (int k = 1; k <= D::NPHT; ++k)
    for (int p = 1; p <= D::NPATT; ++p) V.Cell_Volume_Variances(k, p) = vx::rt::FVec<float, 2>{};
}

void Apply_Shifts(int pattern, int phase, int& out_of_limit_count, bool listing, bool summary,
                  vx::rt::Vec<int>& stored_flags) {
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return;
  (void)listing;
  (void)summary;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);

  update_slots(pp, pat, out_of_limit_count, stored_flags);
  // Pattern 1 carries the phase's further parameters.
  List_Further_Parameters(pattern, phase, listing, summary);
  Write_Phase_Header(pattern, phase, listing, summary);
  range_checks(phase, pp, pat);
  update_vectors(pattern, phase, out_of_limit_count, stored_flags);
  update_cell(pattern, phase, pp);
  Write_Phase_Listing(pattern, phase, listing, summary);
  // The axes check keeps the values it found for the listing, which shows them with the last fraction it derived.
  if (pat.Nor == 2 || pat.Nor == 3) march_dollase_axes(pp);
  Write_Microstructure_Listing(pattern, phase, listing, summary);
}

void Store_Ext1_Resets() {
  for (const auto& [phase, pattern] : Vardex_Sxtal_Data::Ext1_Resets) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
    pp.Val(RD::slot::Ext_First) = 1.0e-5f;
    const int num = pp.Num(RD::slot::Ext_First);
    if (num >= 1 && D::VALX.allocated() && num <= D::VALX.ubound()) D::VALX(num) = 1.0e-5f;
  }
  Vardex_Sxtal_Data::Clear_Ext1_Resets();
}

}  // namespace Vardex_Phase_Shifts
