#include "update/Vardex_Position_Precision.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace Vardex_Position_Precision {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace RF = Vardex_Reflections;
namespace MS = Vardex_Microstructure;
namespace PC = Vardex_Profile_Calculation;
using Vardex_Code_Multiplier::multiplier;

// The largest rate at which each position term moves an entry of the list, per unit of the term.
struct Rates {
  float c_disp = 0.0f, sin_2theta = 0.0f, lambda = 0.0f;  // 2theta: SyCos, SySin and the wavelength
  float d = 0.0f, d2 = 0.0f, inv_d = 0.0f, inv_d2 = 0.0f;  // time of flight and energy: d, d^2, 1/d, 1/d^2
};

// Each position is rounded on its own, by up to half its spacing; the fit averages these roundings over the entries
// that carry its weight, so that what rounding alone can make it propose is about the coarsest spacing over the root
// of their number. The strong entries that pin a position term are taken as a quarter of the list at the least.
// rate: per unit of the refined value, its place's multiplier taken.
void note_rate(int num, float rate, float coarsest, int entries) {
  if (num > 0 && rate != 0.0f && entries > 0) {
    const float averaged = std::sqrt(std::max(1.0f, static_cast<float>(entries) / 4.0f));
    Vardex_Parameter_Update::Note_Value_Precision(num, rate * averaged, coarsest);
  }
}
void note(int num, float code, float rate, float coarsest, int entries) {
  if (rate > 0.0f) note_rate(num, multiplier(code) * rate, coarsest, entries);
}

// The largest rate at which each refined value of a phase's own moves an entry's reference position: the components
// of its propagation vectors (each satellite's scattering vector is the indices plus its vector) and its shift terms
// (the phase's shift model, and each special reflection's own shift). Indexed by the refined value's number; a value
// that several places share takes the largest of their rates, times each place's multiplier.
class Phase_Rates {
 public:
  explicit Phase_Rates(int count) : rate_(static_cast<size_t>(std::max(count, 0)) + 1, 0.0f) {}
  void add(int num, float code, float rate) {
    if (num < 1 || static_cast<size_t>(num) >= rate_.size() || !std::isfinite(rate)) return;
    float& r = rate_[static_cast<size_t>(num)];
    r = std::max(r, std::fabs(multiplier(code) * rate));
  }
  float operator[](int num) const { return rate_[static_cast<size_t>(num)]; }
  int count() const { return static_cast<int>(rate_.size()) - 1; }

 private:
  std::vector<float> rate_;
};

// How far the reference position of entry k (stored at x with d-spacing d) moves per unit of 1/d^2 of its reflection,
// from the rate in d of the unit's position: 2theta goes with lambda/d, as its wavelength term does; a time-of-flight
// reference with d and its quadratic term with d^2; an energy reference with 1/d and its quadratic term with 1/d^2.
float rate_in_q(int uni, float x, float d, float lambda_rate, float lambda, float quadratic) {
  float per_d = 0.0f;
  if (uni == 0)
    per_d = lambda_rate * lambda / d;
  else if (uni == 1)
    per_d = std::fabs(x) / d + 2.0f * std::fabs(quadratic) * d;
  else if (uni == 2)
    per_d = std::fabs(x) / d + 2.0f * std::fabs(quadratic) / (d * d * d);
  return 0.5f * d * d * d * per_d;
}

// The rates of the phases' own position terms at entry k of pattern p, whose reference position moves by x_per_q per
// unit of 1/d^2 and whose shift model takes the position factor t.
void add_phase_rates(Phase_Rates& rates, int p, int k, float x_per_q, float t) {
  const RF::Reflection_Code dc = RF::Decode_Reflection_Code(D::IREFS(k, p));
  const int ph = dc.phase;
  if (ph < 1 || ph > RD::Phase_Count() || !RD::Phase_In_Pattern(ph, p)) return;
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
  const auto& val = pp.Val;
  std::array<float, 3> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  // A phase given by its magnetic group keeps in IHKL which parts a reflection has, not a propagation vector.
  const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, p);
  const bool satellite = iv >= 1 && iv <= D::N_EQ;
  if (satellite)
    for (int j = 1; j <= 3; ++j) hr[static_cast<size_t>(j - 1)] += RD::Restraints(ph).Kvec(iv).K(j);
  const float H = hr[0], K = hr[1], L = hr[2];
  const MS::Metric_Coefficients metric{val(RD::slot::Metric_A), val(RD::slot::Metric_B), val(RD::slot::Metric_C),
                                       val(RD::slot::Metric_D), val(RD::slot::Metric_E), val(RD::slot::Metric_F)};
  if (satellite) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const std::array<float, 3> dq_dk{2.0f * metric(1) * H + metric(6) * K + metric(5) * L,
                                     2.0f * metric(2) * K + metric(6) * H + metric(4) * L,
                                     2.0f * metric(3) * L + metric(5) * H + metric(4) * K};
    for (int j = 1; j <= 3; ++j) rates.add(kv.Num(j), kv.Code(j), x_per_q * dq_dk[static_cast<size_t>(j - 1)]);
  }
  if (phase.ModS != 0) {
    const float q = metric(1) * H * H + metric(2) * K * K + metric(3) * L * L + metric(4) * K * L +
                    metric(5) * H * L + metric(6) * H * K;
    MS::Term_Derivatives slopes{};
    float shift = 0.0f;
    MS::Reflection_Shift(p, k, dc.wavelength, H, K, L, ph, t, shift, q, metric, &slopes);
    for (int j = 1; j <= MS::N_Term_Derivatives; ++j) {
      const int place = MS::Shift_Derivative_Slot(phase.ModS, j);
      if (place >= 1 && place <= D::MPAR) rates.add(pp.Num(place), pp.Code(place), slopes(j));
    }
  }
  const MS::Special_Corrections own = MS::Entry_Special_Corrections(p, ph, k);
  if (own.First_Slot >= 1 && own.First_Slot + 2 <= D::MPAR)
    rates.add(pp.Num(own.First_Slot + 2), pp.Code(own.First_Slot + 2), 1.0f);
}

// A background read from a file is read at each point's abscissa (1 + c) x + d, and at that abscissa's place in the
// file's list, as a position is: its abscissa scale c and shift d are resolved no more finely than the coarsest of
// these, per the largest rate at which each moves it. The points that pin them are those where the file's background
// changes: their count is taken as the effective number of the slopes' squares, (sum s^2)^2 / sum s^4.
void note_background_abscissa(int p) {
  const RD::Pattern_Record& pat = RD::Pattern(p);
  const int npts = std::min(pat.NPTS, std::min(D::TXV.extent(1), D::BK.extent(1)));
  if (pat.Nba != 1 || pat.Nba_Sign != 1 || npts < 2) return;
  if (pat.Glb_Num(RD::glb::Back_X_Scale) <= 0 && pat.Glb_Num(RD::glb::Back_X_Shift) <= 0) return;
  float coarsest_abscissa = 0.0f, coarsest_index = 0.0f, per_abscissa = 0.0f, farthest_x = 0.0f;
  double s2 = 0.0, s4 = 0.0;
  for (int i = 1; i <= npts; ++i) {
    const PC::Background_File_Place at = PC::Background_File_Place_Of(i, p);
    if (!std::isfinite(at.abscissa) || !std::isfinite(at.index)) continue;
    coarsest_abscissa = std::max(coarsest_abscissa, std::fabs(at.abscissa));
    coarsest_index = std::max(coarsest_index, std::fabs(at.index));
    if (std::isfinite(at.per_abscissa)) per_abscissa = std::max(per_abscissa, std::fabs(at.per_abscissa));
    farthest_x = std::max(farthest_x, std::fabs(D::TXV(i, p)));
    if (i < npts) {
      const double s = static_cast<double>(D::BK(i + 1, p)) - static_cast<double>(D::BK(i, p));
      s2 += s * s;
      s4 += s * s * s * s;
    }
  }
  if (!(s4 > 0.0) || !std::isfinite(s4)) return;
  const int entries = static_cast<int>(std::min(s2 * s2 / s4, static_cast<double>(npts)));
  // The shift moves the abscissa by its own amount, the scale by the point's abscissa.
  for (const auto& [slot, rate] :
       {std::pair{RD::glb::Back_X_Shift, 1.0f}, std::pair{RD::glb::Back_X_Scale, farthest_x}}) {
    note(pat.Glb_Num(slot), pat.Glb_Code(slot), rate, coarsest_abscissa, entries);
    note(pat.Glb_Num(slot), pat.Glb_Code(slot), rate * per_abscissa, coarsest_index, entries);
  }
}

}  // namespace

void Note_Position_Precision(int p) {
  const RD::Pattern_Record& pat = RD::Pattern(p);
  if (pat.Int != 0) return;
  note_background_abscissa(p);
  if (!D::REFS.allocated() || !RF::Positions_Refined(p)) return;
  int nref = 0;
  for (int k = 1; k <= RD::Phase_Count(); ++k) nref += RD::Phase_Pattern(k, p).N_Refl;
  nref = std::min(nref, D::REFS.extent(1));
  const int uni = pat.Uni;
  const bool cos_2theta = RF::Displacement_On_Cos_2Theta(p);
  float coarsest = 0.0f;
  int entries = 0;
  Rates r;
  Phase_Rates own(RD::Run.N_Refined);
  const float quadratic = uni == 1 || uni == 2 ? RF::Bank_Calibration_Of(p).quadratic : 0.0f;
  for (int k = 1; k <= nref; ++k) {
    const float x = RF::Peak_Position(p, k);
    if (!std::isfinite(x)) continue;
    coarsest = std::max(coarsest, std::fabs(x));
    ++entries;
    const float reference = D::REFS(k, 2, p), d = D::REFS(k, 4, p);
    float lambda_rate = 0.0f, t = 0.0f;
    if (uni == 0) {
      const RF::Cw_Angle_Terms terms = RF::Cw_Displacement_Terms(reference, cos_2theta);
      r.c_disp = std::max(r.c_disp, std::fabs(terms.c_disp));
      r.sin_2theta = std::max(r.sin_2theta, std::fabs(terms.sin_2theta));
      // d(2theta)/d(lambda) = 2 tan(theta) / lambda, in degrees.
      const float tn = std::tan(reference / (2.0f * Vardex_Constants::Deg_Per_Rad_6_F));
      if (pat.Lambda1 > 0.0f && std::isfinite(tn)) {
        lambda_rate = 2.0f * Vardex_Constants::Deg_Per_Rad_6_F * std::fabs(tn) / pat.Lambda1;
        r.lambda = std::max(r.lambda, lambda_rate);
      }
      t = tn;
    } else if ((uni == 1 || uni == 2) && d > 0.0f) {
      r.d = std::max(r.d, d);
      r.d2 = std::max(r.d2, d * d);
      r.inv_d = std::max(r.inv_d, 1.0f / d);
      r.inv_d2 = std::max(r.inv_d2, 1.0f / (d * d));
      // The shift models take d as a time-of-flight position factor, s = 1/d as an energy one.
      t = uni == 1 ? d : 1.0f / d;
    }
    if (d > 0.0f && uni >= 0 && uni <= 2)
      add_phase_rates(own, p, k, rate_in_q(uni, reference, d, lambda_rate, pat.Lambda1, quadratic), t);
  }
  if (!(coarsest > 0.0f) || !std::isfinite(coarsest)) return;

  const auto global = [&](int slot, float rate) {
    note(pat.Glb_Num(slot), pat.Glb_Code(slot), rate, coarsest, entries);
  };
  // The propagation vectors and shift terms of the phases, the rates taken above in their multipliers.
  for (int num = 1; num <= own.count(); ++num)
    note_rate(num, own[num], coarsest, entries);
  // Every zero moves every position by its own amount.
  global(RD::glb::Zero, 1.0f);
  if (uni == 0) {
    global(RD::glb::SyCos, r.c_disp);
    global(RD::glb::SySin, r.sin_2theta);
    global(RD::glb::Lambda, r.lambda);
    for (int k = 1; k <= RD::Phase_Count(); ++k) {
      if (!RD::Phase_In_Pattern(k, p)) continue;
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, p);
      note(pp.Num(RD::slot::Zero_Ph), pp.Code(RD::slot::Zero_Ph), 1.0f, coarsest, entries);
      note(pp.Num(RD::slot::SyCos_Ph), pp.Code(RD::slot::SyCos_Ph), r.c_disp, coarsest, entries);
      note(pp.Num(RD::slot::SySin_Ph), pp.Code(RD::slot::SySin_Ph), r.sin_2theta, coarsest, entries);
    }
  } else if (uni == 1) {
    // Dtt1 d and Dtt2 d^2; the crossover profile's thermal terms at most 1, d and 1/d.
    global(RD::glb::Dtt1, r.d);
    global(RD::glb::Dtt2, r.d2);
    if (pat.Npr == 10) {
      global(RD::glb::Zerot, 1.0f);
      global(RD::glb::Dtt1t, r.d);
      global(RD::glb::Dtt2t, r.inv_d);
    }
  } else if (uni == 2) {
    // StE1 s and StE2 s^2, s = 1/d.
    global(RD::glb::Dtt1, r.inv_d);
    global(RD::glb::Dtt2, r.inv_d2);
  }
}

}  // namespace Vardex_Position_Precision
