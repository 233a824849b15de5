/*
 * Turns the solved shifts in VX and the diagonal of RJAC into new parameter values, and holds the
 * state that the cycle's update shares. Open_Cycle_Update has to come first in a cycle, since it
 * clears the recorded flags, the IANA marks and the out-of-limit count. A value then goes through
 * Apply_Guarded_Rule, directly or by way of Apply_Common_Rule, which works out shift and sigma,
 * moves the value and records it. Where box limits are in use the move is made by
 * Apply_Limited_Shift, which leaves in JPOUT the list that Report_Out_Of_Limits prints.
 */
#include "update/Vardex_Parameter_Update.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "dimensions/Vardex_Dimensions_update.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace D = Vardex_Dimensions::Update_Writes;

struct Vardex_Parameter_Update::Parameter_Update_Access {
  static constexpr Parameter_Update_Variables& Values = Parameter_Update_Store::Values;
};
namespace {
// Writes go through V; Stored_Flags, Summary_Flag and the other public names are read-only views
// of the same store.
auto& V = Vardex_Parameter_Update::Parameter_Update_Access::Values;
}

namespace Vardex_Parameter_Update {

void Reset_Parameter_Update_Variables() { V = Parameter_Update_Variables{}; }

void Note_Starting_Change(int p, float change) {
  if (p < 1 || p > D::MaxPARAM) return;
  if (!V.Starting_Change.allocated() || V.Starting_Change.size() != D::MaxPARAM)
    V.Starting_Change.allocate(D::MaxPARAM, 0.0f);
  // Zero stands for "nothing noted", so a change of 0 leaves the entry open for a later one.
  if (V.Starting_Change(p) == 0.0f) V.Starting_Change(p) = change;
}

float Starting_Change(int p) {
  if (!V.Starting_Change.allocated() || p < V.Starting_Change.lbound() || p > V.Starting_Change.ubound()) return 0.0f;
  return V.Starting_Change(p);
}

void Clear_Starting_Changes() {
  if (V.Starting_Change.allocated()) V.Starting_Change.fill_zero();
}

void Note_Value_Precision(int p, float m, float value) {
  if (p < 1 || p > D::MaxPARAM || m == 0.0f || !std::isfinite(value) || !std::isfinite(m)) return;
  if (!V.Value_Precision.allocated() || V.Value_Precision.size() != D::MaxPARAM)
    V.Value_Precision.allocate(D::MaxPARAM, 0.0f);
  const float a = std::fabs(value);
  // The gap to the next float above the value, over the multiplier: at 1.0 the gap is about
  // 1.2e-7, so a multiplier of 0.5 gives about 2.4e-7.
  const float spacing = (std::nextafter(a, std::numeric_limits<float>::infinity()) - a) / std::fabs(m);
  if (std::isfinite(spacing)) V.Value_Precision(p) = std::max(V.Value_Precision(p), spacing);
}

float Value_Precision(int p) {
  if (!V.Value_Precision.allocated() || p < V.Value_Precision.lbound() || p > V.Value_Precision.ubound()) return 0.0f;
  return V.Value_Precision(p);
}

namespace {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;


int n_patterns() { return std::clamp(RD::Run.NPATT, 0, D::NPATT); }

// A parameter number whose solution and covariance the run-sized arrays hold.
bool solved(int p) {
  return p >= 1 && p <= D::VX.ubound() && p <= D::RJAC.ubound(1) && p <= D::RJAC.ubound(2);
}

bool in_range(const auto& v, int p) { return p >= v.lbound() && p <= v.ubound(); }

// An integer in a field of at least `width` columns, wider when the number needs it (never asterisks).
std::string wide_int(int n, int width) {
  return vx::rt::sformat(std::string("(").append(vx::rt::widened_int_edit(width, n)).append(")"), n);
}

}  // namespace

// The first value of p to arrive in a cycle is tested against the limits and sets IANA and SHF;
// later values of the same p add SHF times their own multiplier without a test.
void Apply_Limited_Shift(float& value, float shift, float multiplier, int p, int& count) {
  if (!in_range(D::NUMPAR, p) || D::NUMPAR(p) == 0) {
    value += shift;
    return;
  }
  if (!in_range(D::IANA, p) || !in_range(D::SHF, p) || !in_range(D::VLIM1, p) || !in_range(D::VLIM2, p)) {
    value += shift;
    return;
  }
  if (D::IANA(p) == 1) {
    value += D::SHF(p) * multiplier;
    return;
  }
  const float w = value + shift;
  auto clip = [&](float limit, int entry) {
    ++count;
    // The list of the cycle holds one entry per parameter; it never grows past its table.
    if (in_range(D::JPOUT, count)) D::JPOUT(count) = entry;
    D::IANA(p) = 1;
    // SHF takes the move really made and must be set before value is overwritten: 0.9 with a shift
    // of 0.3 and a limit of 1.0 leaves 0.1.
    D::SHF(p) = limit - value;
    value = limit;
  };
  if (D::VLIM1(p) > w) {
    clip(D::VLIM1(p), -p);
  } else if (w > D::VLIM2(p)) {
    clip(D::VLIM2(p), p);
  } else {
    D::IANA(p) = 1;
    D::SHF(p) = shift;
    value = w;
  }
}

bool Integrated_Set(int p) {
  return RD::Pattern(p).Int != 0 || (p >= 1 && p <= FE::NPATT_FILES && FE::Integrated_Intensity_Flag(p));
}

bool Magnetic_Phase(const RD::Phase_Record& ph) {
  const int j = std::abs(ph.Jbt);
  // Jbt 1, 5, 10 and 15 count with either sign, but 6 only as -6.
  return j == 1 || j == 5 || ph.Jbt == -6 || ((j == 10 || j == 15) && ph.MagMat != 0);
}

void Apply_Common_Rule(float& v, int p, float m, float relax, float& shift, float& sigma) {
  bool refused = false;
  // The negative limit switches the guard off, so refused stays false and can be dropped.
  Apply_Guarded_Rule(v, p, m, relax, -1.0f, shift, sigma, refused);
}

void Common_Rule_Values(int p, float m, float relax, float& shift, float& sigma) {
  shift = 0.0f;
  sigma = 0.0f;
  if (p == 0 || !solved(p)) return;
  // The inner absolute value keeps the square root real if a diagonal term is negative; the
  // relaxation factor scales the shift but not the deviation.
  sigma = std::fabs(m * std::sqrt(std::fabs(D::RJAC(p, p))));
  shift = m * relax * D::VX(p);
}

void Apply_Guarded_Rule(float& v, int p, float m, float relax, float limit, float& shift, float& sigma,
                        bool& refused) {
  refused = false;
  // A value without a solved parameter stays as it is, and nothing is recorded for it.
  if (p == 0 || !solved(p)) {
    shift = 0.0f;
    sigma = 0.0f;
    return;
  }
  sigma = std::fabs(m * std::sqrt(std::fabs(D::RJAC(p, p))));
  shift = m * relax * D::VX(p);
  // A runaway shift keeps the value, and its deviation is not to be trusted.
  if (limit >= 0.0f && !(std::fabs(shift) <= limit)) {
    refused = true;
    shift = 0.0f;
    sigma = 0.0f;
  }
  if (RD::Run.Nre != 0 && p <= RD::Run.N_Refined) {
    Apply_Limited_Shift(v, shift, m, p, V.Out_Of_Limit_Count);
  } else {
    v += shift;
  }
  // Noted after the move, because the spacing depends on the size of the new value.
  Note_Value_Precision(p, m, v);
  // The value moved by the set-up's start as well: the listed shift is the whole change since the job's values.
  if (const float start = Starting_Change(p); start != 0.0f) shift += m * start;
  // Several values may share p; the first with a positive multiplier supplies the recorded
  // figures, and the flag keeps later ones from replacing them.
  if (m > 0.0f && in_range(Stored_Flags, p) && V.Stored_Flags(p) == 0) {
    V.Stored_Flags(p) = 1;
    if (in_range(D::VALX, p)) D::VALX(p) = v;
    if (in_range(D::SVALX, p)) D::SVALX(p) = sigma;
    if (in_range(D::DVX, p)) D::DVX(p) = shift;
  }
}

void Report_Out_Of_Limits(bool summary, int count, int /*n*/) {
  auto line = [summary](const std::string& text) {
    if (summary) vx::rt::write_line(Summary_Unit, text);
    vx::rt::write_line(Listing_Unit, text);
  };
  line("");
  line(" => WARNING!! the following parameters have gone out of limits!");
  line("");
  // The count goes on rising when JPOUT is full, so the loop stops at the table's last entry.
  const int last = std::min(count, D::JPOUT.ubound());
  for (int i = std::max(1, D::JPOUT.lbound()); i <= last; ++i) {
    // The sign tells which limit was met: -7 prints VLIM1(7), 7 prints VLIM2(7).
    const int e = D::JPOUT(i);
    const int p = std::abs(e);
    float limit = 0.0f;
    if (e > 0 && in_range(D::VLIM2, p)) limit = D::VLIM2(p);
    if (e <= 0 && in_range(D::VLIM1, p)) limit = D::VLIM1(p);
    line("  -> Parameter no.: " + wide_int(p, 3) + vx::rt::sformat("(a,f10.4)", " Fixed to: ", limit));
  }
  line(" ");
}

void Open_Cycle_Update(int cycle, int state) {
  const RD::Run_Record& run = RD::Run;
  const int npatt = n_patterns();

  for (int p = 1; p <= D::NPATT; ++p) V.Fit_Method_Text(p) = "L.S.";
  for (int p = 1; p <= npatt; ++p)
    if (RD::Pattern_In_Use(p) && RD::Pattern(p).Iwg == 1) V.Fit_Method_Text(p) = "M.L.";

  if (Stored_Flags.size() != D::MaxPARAM || !Stored_Flags.allocated()) V.Stored_Flags.allocate(D::MaxPARAM, 0);
  V.Stored_Flags.fill(0);
  // Note_Value_Precision keeps the larger spacing, so without this an earlier cycle's figure would
  // persist.
  if (V.Value_Precision.allocated()) V.Value_Precision.fill_zero();
  V.Out_Of_Limit_Count = 0;
  // A mark left from the last cycle would make Apply_Limited_Shift add the old SHF again instead
  // of the new shift.
  if (run.Nre != 0)
    for (int p = 1; p <= run.N_Refined && in_range(D::IANA, p); ++p) D::IANA(p) = 0;

  // A summary forces a listing: with NCY 10 and Sho not 0, cycles 1 to 9 write neither unless
  // state is 123, and cycle 10 writes both.
  V.Summary_Flag = cycle == run.NCY || state == 123;
  V.Listing_Flag = Summary_Flag || run.Sho == 0;

  if (Listing_Flag) {
    vx::rt::write_line(Listing_Unit, " " + std::string(120, '+'));
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write(Listing_Unit, "(a,i4)", " => CYCLE No.: ", cycle);
  }
  if (state == 123) {
    FE::Write_Line("");
    FE::Write_Message(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
    vx::rt::write_line(Listing_Unit, " =>  Convergence reached at this CYCLE !!!!");
    vx::rt::write_line(Listing_Unit, " =>  Parameter shifts set to zero");
  }
  if (Summary_Flag) {
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " ==> RESULTS OF REFINEMENT:");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write_line(Summary_Unit, " => No. of fitted parameters: " + wide_int(run.N_Refined, 4));
    vx::rt::write_line(Summary_Unit, "");
  }
}

// This is the counter that Apply_Guarded_Rule also raises, so clips made through the reference
// take the next places in the same JPOUT list.
int& Out_Of_Limit_Count_For_Call() { return V.Out_Of_Limit_Count; }

vx::rt::Vec<int>& Stored_Flags_For_Call() { return V.Stored_Flags; }

}  // namespace Vardex_Parameter_Update
