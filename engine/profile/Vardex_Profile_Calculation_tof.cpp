// Time-of-flight profile calculation: the per-reflection set-up of a bank's reflection and the calculated
// intensity of one point (back-to-back exponentials with a Gaussian or pseudo-Voigt, and the moderator function).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"

namespace Vardex_Profile_Calculation {

namespace {

namespace RD = Vardex_Run_Data;
namespace IW = Vardex_Instrumental_Widths;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace PK = Vardex_Peak_Shapes;
namespace TP = Vardex_Tof_Profiles;
namespace RZ = Vardex_Resolution_File;
namespace MS = Vardex_Microstructure;
using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Listing_Unit;

using detail::Tiny_Width;
constexpr float Fwhm_Per_Sigma = 2.35482f;  // sqrt(8 ln 2)
constexpr float Half_Fwhm_Per_Sigma = 1.17741f;
constexpr float Eight_Ln2_F = 5.5451775f;     // 8 ln 2, the variance of a unit FWHM
constexpr float Lorentz_Threshold = 0.001f;

// The zero of a bank: its own and the instrument's.
float bank_zero(const RD::Pattern_Record& pat, int n) { return pat.Glb(RD::glb::Zero) + detail::Instrument_Of(pat, n).Zero_i; }

bool bank_profile(int npr) { return npr == 7 || npr == 9 || npr == 10 || npr == 13; }

// The bank's calibration as the cycles refine it: the refined values and the instrument's.
float bank_dtt1(const RD::Pattern_Record& pat, int n) { return pat.Glb(RD::glb::Dtt1) + detail::Instrument_Of(pat, n).Dtt1_i; }
float bank_dtt2(const RD::Pattern_Record& pat, int n) { return pat.Glb(RD::glb::Dtt2) + detail::Instrument_Of(pat, n).Dtt2_i; }

// How the reflection of a slot follows q = 1/d^2: its position, variance, Lorentzian width, decay constants and
// corrected intensity, for the cell parameters, which the points weigh with the peak's own slopes. The crossover
// of profile 10 moves the position and both decay constants together: their slopes in the epithermal fraction.
struct Q_Slopes {
  float T = 0.0f, Sig2 = 0.0f, Gamma = 0.0f, Alpha = 0.0f, Beta = 0.0f, N = 0.0f;
  float Cross_T = 0.0f, Cross_Alpha = 0.0f, Cross_Beta = 0.0f;
  // The FWHM of the strain, 2.35482 sqrt|S|, which the points need to share it between both widths.
  float Strain_Fwhm = 0.0f;
};
std::vector<Q_Slopes> q_slopes;
Q_Slopes& slopes_of(int s) {
  if (static_cast<int>(q_slopes.size()) <= s) q_slopes.resize(static_cast<size_t>(s) + 1);
  return q_slopes[static_cast<size_t>(s)];
}

// The crossover profile: epithermal and thermal positions and decay constants weighed by the epithermal fraction
// n_cr = erfc(Width (x-cross - 1/d)) / 2, with their slopes in d and in n_cr.
struct Crossover_Terms {
  float Ncr = 0.0f, Dn_Du = 0.0f, Width = 0.0f, X_Cross = 0.0f;
  float Te = 0.0f, Tt = 0.0f, T = 0.0f, dT_dd = 0.0f;
  float Alpha = 0.0f, Beta = 0.0f, dAlpha_dd = 0.0f, dBeta_dd = 0.0f, dAlpha_dn = 0.0f, dBeta_dn = 0.0f;
};

// One decay constant 1 / (thermal (1 - n_cr) + epithermal n_cr) with its slopes; a sum of 0 gives no exponential.
void crossover_decay(float thermal, float dthermal_dd, float epithermal, float depithermal_dd, float ncr,
                     float dn_dd, float& value, float& dv_dd, float& dv_dn) {
  const float sum = thermal * (1.0f - ncr) + epithermal * ncr;
  value = dv_dd = dv_dn = 0.0f;
  if (sum == 0.0f) return;
  value = 1.0f / sum;
  const float v2 = value * value;
  dv_dn = -v2 * (epithermal - thermal);
  dv_dd = -v2 * (dthermal_dd * (1.0f - ncr) + depithermal_dd * ncr) + dv_dn * dn_dd;
}

using Phase_Values = decltype(RD::Phase_Pattern_Record::Val);

Crossover_Terms crossover_terms(const RD::Pattern_Record& pat, const Phase_Values& val, const RZ::Resolution_Entry& irf,
                                int n, float d) {
  Crossover_Terms c;
  const float zerot = pat.Glb(RD::glb::Zerot) + irf.Zerot_i;
  const float dtt1t = pat.Glb(RD::glb::Dtt1t) + irf.Dtt1t_i, dtt2t = pat.Glb(RD::glb::Dtt2t) + irf.Dtt2t_i;
  const float dtt1 = bank_dtt1(pat, n);
  c.X_Cross = pat.Glb(RD::glb::X_Cross) + irf.xcross_i;
  c.Width = pat.Glb(RD::glb::Width) + irf.wcross_i;
  const float u = c.Width * (c.X_Cross - 1.0f / d);
  c.Ncr = 0.5f * TP::Erfc_Approx(u);
  c.Dn_Du = 0.5f * TP::Erfc_Derivative(u);
  const float dn_dd = c.Dn_Du * c.Width / (d * d);
  c.Te = bank_zero(pat, n) + dtt1 * d;
  c.Tt = zerot + dtt1t * d - dtt2t / d;
  c.T = c.Ncr * c.Te + (1.0f - c.Ncr) * c.Tt;
  c.dT_dd = c.Ncr * dtt1 + (1.0f - c.Ncr) * (dtt1t + dtt2t / (d * d)) + (c.Te - c.Tt) * dn_dd;
  const float alph0 = val(RD::slot::Asy1) + irf.Alpha0_i, alph1 = val(RD::slot::Asy3) + irf.Alpha1_i;
  const float beta0 = val(RD::slot::Asy2) + irf.Beta0_i, beta1 = val(RD::slot::Asy4) + irf.Beta1_i;
  const float alph0t = val(RD::slot::Alph0t) + irf.Alpha0t_i, alph1t = val(RD::slot::Alph1t) + irf.Alpha1t_i;
  const float beta0t = val(RD::slot::Beta0t) + irf.Beta0t_i, beta1t = val(RD::slot::Beta1t) + irf.Beta1t_i;
  const float id2 = 1.0f / (d * d);
  crossover_decay(alph0t - alph1t / d, alph1t * id2, alph0 + alph1 * d, alph1, c.Ncr, dn_dd, c.Alpha, c.dAlpha_dd,
                  c.dAlpha_dn);
  crossover_decay(beta0t - beta1t / d, beta1t * id2, beta0 + beta1 * d, beta1, c.Ncr, dn_dd, c.Beta, c.dBeta_dd,
                  c.dBeta_dn);
  return c;
}

// Profile 7 on a bank: the pseudo-Voigt of FWHM H at delta, with its slopes in delta, H and eta in the places of
// the back-to-back record.
void bank_pseudo_voigt(float delta, float fwhm, float eta, float& value, TP::Tof_Shape_Derivs& der) {
  der = TP::Tof_Shape_Derivs{};
  value = 0.0f;
  if (!(fwhm > 0.0f)) return;
  const float x = delta * delta / (fwhm * fwhm);
  const float pv = PK::Pseudo_Voigt_Value(eta, x), slope = PK::Pseudo_Voigt_Slope(eta, x);
  value = pv / fwhm;
  der(3) = -2.0f * slope * delta / (fwhm * fwhm * fwhm);
  der(5) = (2.0f * slope * x - pv) / (fwhm * fwhm);
  der(6) = PK::Pseudo_Voigt_Deta(x) / fwhm;
}

// What the point routine weighs each stored entry of a reflection with, by the kind of the parameter.
enum Kind : unsigned char { Plain, Gauss, Lorentz, Alpha, Beta, Kappa, Position, Lor_Fraction, Cell, Crossover, Strain };

// What the points read of a reflection that its set-up fixed: the same at every point of its range, found at its
// first point after the set-up (which drops it) for the reflection and pattern it was found for. Kinds holds the
// weight kind of each refined parameter, by the reflection's own refinement codes.
struct Point_Terms {
  bool Valid = false;
  int Refl = 0, Pattern = 0;
  int Phase = 0;  // 0: the reflection adds nothing at the points
  int Npr = 0, Iv = 0;
  bool Lorentz = false;
  float Hw = 0.0f, Eta = 0.0f, D = 0.0f, Alpha = 0.0f, Beta = 0.0f, Lp = 0.0f, N = 0.0f;
  float Sigma = 0.0f, dH_dHG = 1.0f, dH_dHL = 0.0f, dEta_dHG = 0.0f, dEta_dHL = 0.0f;
  TP::B2b_Frame Frame;  // profiles 9 and 10
  int Kinds_For = -1;  // the refined count Kinds was made for, -1 before
  std::vector<unsigned char> Kinds;
};
std::vector<Point_Terms> point_terms;
Point_Terms& point_terms_of(int s) {
  if (static_cast<int>(point_terms.size()) <= s) point_terms.resize(static_cast<size_t>(s) + 1);
  return point_terms[static_cast<size_t>(s)];
}

// The weight kinds of a reflection's refined parameters: the later of two places of one parameter decides.
void fill_kinds(Point_Terms& t, int k, int n, int npar) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int ph = t.Phase, npr = t.Npr;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  t.Kinds.assign(static_cast<size_t>(npar) + 1, Plain);
  auto mark = [&](int num, Kind kind) {
    if (num >= 1 && num <= npar) t.Kinds[static_cast<size_t>(num)] = kind;
  };
  for (int j : {RD::glb::Zero, RD::glb::Dtt1, RD::glb::Dtt2}) mark(pat.Glb_Num(j), Position);
  if (npr == 10) {
    for (int j : {RD::glb::Zerot, RD::glb::Dtt1t, RD::glb::Dtt2t}) mark(pat.Glb_Num(j), Position);
    for (int j : {RD::glb::X_Cross, RD::glb::Width}) mark(pat.Glb_Num(j), Crossover);
    for (int j : {RD::slot::Alph0t, RD::slot::Alph1t}) mark(pp.Num(j), Alpha);
    for (int j : {RD::slot::Beta0t, RD::slot::Beta1t}) mark(pp.Num(j), Beta);
  }
  for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) mark(pp.Num(j), Cell);
  const int iv = t.Iv;
  if (iv >= 1 && iv <= D::N_EQ)
    for (int j = 1; j <= 3; ++j) mark(RD::Restraints(ph).Kvec(iv).Num(j), Cell);
  for (int j : {RD::slot::U, RD::slot::V, RD::slot::W, RD::slot::GauSiz}) mark(pp.Num(j), Gauss);
  for (int j : {RD::slot::Ur, RD::slot::Vr, RD::slot::Wr, RD::slot::Etar0}) mark(pp.Num(j), Lorentz);
  mark(pp.Num(RD::slot::Lor_Strain), Lor_Fraction);
  for (int j = RD::slot::Strain_First; j <= RD::slot::Strain_Last; ++j) mark(pp.Num(j), Strain);
  for (int j = RD::slot::Size_First; j <= RD::slot::Size_First + 8; ++j) mark(pp.Num(j), Lorentz);
  if (RD::Phase(ph).ModS != 0) {
    for (int j : {RD::slot::Shift1, RD::slot::Shift2, RD::slot::Shift3}) mark(pp.Num(j), Position);
    for (int j = RD::slot::Shift_Model_First; j <= RD::slot::Shift_Model_Last; ++j) mark(pp.Num(j), Position);
  }
  if ((D::SPEC_REF(k, n) & 1) != 0) {
    const int icod = D::ICOD(k, n);
    if (icod >= 1 && icod + 4 <= D::MPAR) {
      const Kind kinds[] = {Gauss, Lorentz, Position, Gauss, Lorentz};
      for (int j = 0; j < 5; ++j) mark(pp.Num(icod + j), kinds[j]);
    }
  }
  for (int j : {RD::slot::Asy1, RD::slot::Asy3}) mark(pp.Num(j), Alpha);
  mark(pp.Num(RD::slot::Asy2), Beta);
  mark(pp.Num(RD::slot::Asy4), npr == 13 ? Kappa : Beta);
  t.Kinds_For = npar;
}

// The reflection's terms for its points, found at the first of them.
const Point_Terms& terms_for_points(int k, int n, int s, bool derivs, int npar) {
  Point_Terms& t = point_terms_of(s);
  if (!t.Valid || t.Refl != k || t.Pattern != n) {
    t = Point_Terms{};
    t.Valid = true;
    t.Refl = k;
    t.Pattern = n;
    const int ph = detail::contributing_phase(k, n);
    if (ph != 0) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
      t.Npr = pp.Npr;
      if (bank_profile(t.Npr)) t.Phase = ph;
    }
    if (t.Phase == 0) return t;
    t.Hw = D::REFS(k, 1, n);
    t.Eta = D::GAM(k, n);
    t.D = D::REFS(k, 4, n);
    t.Alpha = D::REFS(k, 5, n);
    t.Beta = D::REFS(k, 6, n);
    t.Lp = D::REFS(k, 3, n);
    t.N = D::FF(k, n) * D::CORR(k, n);
    t.Lorentz = D::HALFL(k, n) > Lorentz_Threshold;
    t.Sigma = std::sqrt(D::HALFG(k, n));
    if (t.Lorentz)
      PK::Tch_Derivatives(Fwhm_Per_Sigma * t.Sigma, D::HALFL(k, n), t.Hw, t.dH_dHG, t.dH_dHL, t.dEta_dHG, t.dEta_dHL);
    t.Iv = RD::is_true(RD::Phase(ph).Magnetic_Group) ? 0 : D::IHKL(k, n);
    if (t.Npr == 9 || t.Npr == 10) t.Frame = TP::Tof_B2b_Frame(t.Alpha, t.Beta, t.Hw);
  }
  if (t.Phase != 0 && derivs && t.Kinds_For != npar) fill_kinds(t, k, n, npar);
  return t;
}

// REFS(k,3) of a moved satellite at its new d: moment weight, multiplicity and the bank's Lorentz factor, as the
// list took them.
void refresh_satellite_factor(int n, int k, int ph, float d, float position) {
  float lp = 0.0f;
  Vardex_Reflections::Tof_Lorentz_Factor(n, d, position, lp);
  D::REFS(k, 3, n) = Vardex_Reflections::Satellite_Moment_Weight(ph) * static_cast<float>(D::MLT(k, n)) * lp;
}

// F^2 of a reflection of a magnetic phase and, with a refined propagation vector, the slopes of its F^2 along the
// vector's refined components at fixed q, kept in slot s (the bank's Lorentz factor moves with q, as the cell's).
void magnetic_f2_with_slopes(int n, int k, int s, int ph, int iv, const vx::rt::V3<float>& hr, float s2,
                             const MS::Metric_Coefficients& metric, bool refined, float& f2) {
  std::array<float, 3> slopes{};
  const int offset = RD::Atom_Offset(ph);
  const bool moving = refined && detail::Satellite_Moves(ph, iv);
  if (moving) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const std::array<float, 3> d = detail::satellite_f2_slopes(n, k, ph, offset, hr, metric);
    for (int j = 1; j <= 3; ++j)
      slopes[static_cast<size_t>(j - 1)] = multiplier(kv.Code(j)) * d[static_cast<size_t>(j - 1)];
  }
  detail::magnetic_phase_f2(n, k, ph, offset, iv, hr, s2, f2);
  Vardex_Satellite_Slopes::Keep(s, slopes);
}

void width_message(std::string_view what, float value, int phase, float tof, std::string_view fix) {
  vx::rt::write(Listing_Unit, "(a,f8.3,a,i4,a,f14.4,a)", what, value, " for phase no. ", phase, " at TOF:", tof, fix);
}

}  // namespace

void Reflections_Tof(int k, int n, int& hg_flag, int& hl_flag) {
  detail::Clear_Deriv();
  point_terms_of(detail::Slot_Of(k)).Valid = false;
  const int ph = detail::contributing_phase(k, n);
  if (ph == 0) return detail::clear_reflection(k, n);
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npr = pp.Npr;
  const bool rigid = std::abs(phase.Jbt) == 4;
  if (!detail::jbt_available(phase.Jbt)) FE::Stop_Not_Available("structure factors of this phase type");
  if (!bank_profile(npr))
    FE::Stop_Not_Available("the time-of-flight profile Npr " + std::to_string(npr) + " in the cycles");
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
  const auto& val = pp.Val;
  const RZ::Resolution_Entry& irf = detail::Instrument_Of(pat, n);
  const int s = detail::Slot_Of(k);

  // A satellite sits at h + k; a phase given by its magnetic group keeps in IHKL which parts a reflection has.
  vx::rt::V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, n);
  if (iv != 0) {
    if (iv < 1 || iv > D::N_EQ) FE::Stop_Not_Available("this propagation-vector number");
    for (int j = 1; j <= 3; ++j) hr(j) += RD::Restraints(ph).Kvec(iv).K(j);
  }
  const float H = hr(1), K = hr(2), L = hr(3);
  const float A = val(RD::slot::Metric_A), B = val(RD::slot::Metric_B), C = val(RD::slot::Metric_C);
  const float Dm = val(RD::slot::Metric_D), E = val(RD::slot::Metric_E), F = val(RD::slot::Metric_F);
  const float q = A * H * H + B * K * K + C * L * L + Dm * K * L + E * H * L + F * H * K;
  if (!(q > 0.0f)) return detail::clear_reflection(k, n);
  const float d = 1.0f / std::sqrt(q);
  const float two_sin = pat.Glb(RD::glb::Lambda);
  const float lambda = two_sin * d;
  const float dtt1 = bank_dtt1(pat, n), dtt2 = bank_dtt2(pat, n);

  // The bank's coefficients: the phase's values and the instrument's (the decay constants for profiles above 7).
  const float sig2 = val(RD::slot::U) + irf.Sig2_i, sig1 = val(RD::slot::V) + irf.Sig1_i;
  const float sig0 = val(RD::slot::W) + irf.Sig0_i, z1 = val(RD::slot::GauSiz);
  const float gam2 = val(RD::slot::Ur) + irf.Gamma2_i, gam1 = val(RD::slot::Vr) + irf.Gamma1_i;
  const float gam0 = val(RD::slot::Wr) + irf.Gamma0_i, lstr = val(RD::slot::Etar0);
  const float alph0 = val(RD::slot::Asy1) + irf.Alpha0_i, beta0 = val(RD::slot::Asy2) + irf.Beta0_i;
  const float alph1 = val(RD::slot::Asy3) + irf.Alpha1_i, beta1 = val(RD::slot::Asy4) + irf.Beta1_i;

  // The individual corrections of a special reflection, from its own five slots.
  const bool spec = (D::SPEC_REF(k, n) & 1) != 0;
  const int icod = spec ? D::ICOD(k, n) : 0;
  const bool icod_ok = icod >= 1 && icod + 4 <= D::MPAR;
  const float D_HG2 = icod_ok ? val(icod) : 0.0f, D_HL = icod_ok ? val(icod + 1) : 0.0f;
  const float Shift = icod_ok ? val(icod + 2) : 0.0f;
  const float Del_U = icod_ok ? val(icod + 3) : 0.0f, Del_Y = icod_ok ? val(icod + 4) : 0.0f;

  // The strain, size and shift models of the phase; without a model all three are 0.
  const MS::Metric_Coefficients metric{A, B, C, Dm, E, F};
  float S = 0.0f, Fs = 0.0f, Sh = 0.0f;
  MS::STRAIN(n, k, H, K, L, ph, S, q, metric, MS::Strain_Derivatives_Record());
  MS::Size_Broadening(n, k, dc.wavelength, H, K, L, ph, Fs, q, metric, MS::Size_Derivatives_Record());
  MS::Reflection_Shift(n, k, dc.wavelength, H, K, L, ph, d, Sh, q, metric, MS::Shift_Derivatives_Record());
  const float xi = val(RD::slot::Lor_Strain);

  // The resolution file's tables (widths, decay constants, shift) are read at the d-spacing of this pass, not at
  // the one the list was made with. Each moves with d: its slope joins the slope of what it adds to in the cell.
  const IW::Tof_Terms table = pat.Res != 0 ? IW::Resolution_Lookup(n, k, d) : IW::Tof_Terms{};
  const float shift_dd = table.shift ? table.shift_slope : 0.0f;

  // Position without the zero and the second-order term, which the points add. The crossover profile stores its
  // whole position.
  float pos = D::SL_I(k, n) + Sh + Shift + dtt1 * d;
  float alpha = 0.0f, beta = 0.0f, ua = 0.0f;
  Crossover_Terms cx{};
  if (npr == 10) {
    cx = crossover_terms(pat, val, irf, n, d);
    pos = D::SL_I(k, n) + Sh + Shift + cx.T;
    alpha = cx.Alpha;
    beta = cx.Beta;
  } else if (npr == 9) {
    alpha = alph0 + alph1 / d + D::ALFI(k, n);
    beta = beta0 + beta1 / (d * d * d * d) + D::BETI(k, n);
  } else if (npr == 13) {
    ua = alph0 + alph1 * lambda;
    alpha = (ua != 0.0f ? 1.0f / ua : 0.0f) + D::ALFI(k, n);
    beta = (beta0 != 0.0f ? 1.0f / beta0 : 0.0f) + D::BETI(k, n);
  }
  D::REFS(k, 2, n) = pos;
  D::REFS(k, 4, n) = d;
  D::REFS(k, 5, n) = alpha;
  D::REFS(k, 6, n) = beta;

  const float d2 = d * d;
  // The list's generation takes the same widths, so that its windows are those of this cycle.
  Vardex_Reflections::Tof_Width_Terms wt;
  wt.Sig0 = sig0;
  wt.Sig1 = sig1;
  wt.Sig2 = sig2 + z1;
  wt.Gam0 = gam0;
  wt.Gam1 = gam1 + lstr;
  wt.Gam2 = gam2;
  wt.Xi = xi;
  wt.GGI = D::GGI(k, n);
  wt.CCI = D::CCI(k, n);
  wt.Strain = S;
  wt.Size = Fs;
  wt.D_HG2 = D_HG2;
  wt.D_HL = D_HL;
  wt.Del_U = Del_U;
  wt.Del_Y = Del_Y;
  // A layered phase's broadening of the reflections that leave the stacking row, as a Gaussian FWHM.
  wt.Layer = dtt1 * d2 * Vardex_Reflections::Layer_Term(ph, H, K, L, d);
  const Vardex_Reflections::Tof_Widths widths = Vardex_Reflections::Tof_Tch_Widths(wt, d);
  const float sig_sq = widths.Sig_Sq, hs = widths.Strain_Fwhm;
  if (sig_sq > 0.0f) {
    D::HALFG(k, n) = sig_sq;
  } else {
    // A variance of 0 is given the same tiny value as a negative one, but it is not reported.
    D::HALFG(k, n) = Tiny_Width;
    if (sig_sq < 0.0f) {
      hg_flag = -1;
      width_message(" => Square of Gaussian-FWHM <0 :", sig_sq, ph, pos, " Fixing to HG=1.0e-10");
    }
  }
  const float gamma = widths.Gamma;
  if (gamma > 0.0f) {
    D::HALFL(k, n) = gamma;
  } else {
    D::HALFL(k, n) = Tiny_Width;
    if (gamma < 0.0f) {
      hl_flag = -1;
      width_message(" => Lorentzian-FWHM <0 :", gamma, ph, pos, " Fixing to HL=1.0e-10");
    }
  }
  const float hg = Fwhm_Per_Sigma * std::sqrt(D::HALFG(k, n));
  float hw = hg, eta = 0.0f;
  if (D::HALFL(k, n) > Lorentz_Threshold) Vardex_Reflections::Tch_Fwhm_Eta(hg, D::HALFL(k, n), hw, eta);
  D::REFS(k, 1, n) = hw;
  D::GAM(k, n) = eta;

  const float s2 = q / 4.0f;
  const int npar = detail::Refined_Count();
  const bool magnetic = detail::Has_Magnetic_Kernel(phase.Jbt);
  // A satellite whose propagation vector is refined has moved since the list took its intensity factor; any other
  // reflection's factor follows it wherever the refined cell or bank constants moved it.
  if (iv != 0 && detail::Satellite_Moves(ph, iv))
    refresh_satellite_factor(n, k, ph, d, npr == 10 ? cx.T : dtt1 * d);
  else
    D::REFS(k, 3, n) = Vardex_Reflections::Followed_Intensity_Factor(ph, n, k, d, 0.0f, 0.0f,
                                                                      npr == 10 ? cx.T : dtt1 * d, 1, D::REFS(k, 3, n));
  float N = D::FF(k, n);
  if (magnetic) {
    magnetic_f2_with_slopes(n, k, s, ph, iv, hr, s2, metric, npar > 0, N);
  } else {
    detail::Crystal_F2(n, k, ph, hr, s2, N);
    if (iv != 0) Vardex_Satellite_Slopes::Keep(s, {});
  }
  D::FF(k, n) = N;
  const auto gmat = Vardex_Reflections::Metric_Matrix(ph, n);
  Vardex_Reflections::Preferred_Orientation_Tof(n, k, ph, q, s2, hr, gmat, N, npar > 0 ? 1 : 0);
  if (npar == 0) return;

  const detail::Entries e{npar, pp, pat};
  const auto slot = [&e](int place, float v) { e.slot(place, v); };
  const auto global = [&e](int j, float v) { e.global(j, v); };

  detail::Scale_Entry(e, N);
  // Position entries: minus N times the derivative of the position.
  if (npr == 10) {
    const float nt = 1.0f - cx.Ncr;
    global(RD::glb::Zero, -N * cx.Ncr);
    global(RD::glb::Dtt1, -N * cx.Ncr * d);
    global(RD::glb::Zerot, -N * nt);
    global(RD::glb::Dtt1t, -N * nt * d);
    global(RD::glb::Dtt2t, N * nt / d);
    // The crossover entries hold N times the slope of the epithermal fraction; the points weigh them with the
    // slopes of the position and of both decay constants in it.
    global(RD::glb::X_Cross, N * cx.Dn_Du * cx.Width);
    global(RD::glb::Width, N * cx.Dn_Du * (cx.X_Cross - 1.0f / d));
  } else {
    global(RD::glb::Zero, -N);
    global(RD::glb::Dtt1, -N * d);
    global(RD::glb::Dtt2, -N * d2);
  }
  detail::Cell_Entries(e, H, K, L);
  // A refined propagation vector moves the satellite along q as the cell does: dq/dk, weighed by the points.
  if (iv >= 1 && iv <= D::N_EQ) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const float dq[] = {2.0f * A * H + F * K + E * L, 2.0f * B * K + F * H + Dm * L, 2.0f * C * L + E * H + Dm * K};
    for (int j = 1; j <= 3; ++j) e.add(kv.Num(j), kv.Code(j), dq[j - 1]);
  }
  {
    Q_Slopes& qs = slopes_of(s);
    const float dd_dq = -0.5f * d2 * d;
    qs.T = (dtt1 + 2.0f * dtt2 * d + shift_dd) * dd_dq;
    qs.Cross_T = qs.Cross_Alpha = qs.Cross_Beta = 0.0f;
    qs.Strain_Fwhm = hs;
    // The models' own slopes in q.
    const detail::Model_Q_Slopes ms = detail::Model_Slopes_In_Q(n, k, dc.wavelength, H, K, L, ph, q, metric, true);
    const float dS = ms.dS, dFs = ms.dFs, dSh = ms.dSh;
    const float dhs = S != 0.0f ? 0.5f * hs / S * dS : 0.0f;
    qs.T += dSh;
    // The layer's FWHM goes as d^3 at a fixed reciprocal length of its axis.
    qs.Sig2 = sig_sq > 0.0f ? (2.0f * d * (sig1 + Del_U + (1.0f - xi) * (1.0f - xi) * S) +
                               4.0f * d2 * d * (sig2 + z1) + 6.0f * wt.Layer * wt.Layer / (d * Eight_Ln2_F)) * dd_dq +
                                  d2 * (1.0f - xi) * (1.0f - xi) * dS
                            : 0.0f;
    qs.Gamma = gamma > 0.0f ? (gam1 + lstr + xi * hs + 2.0f * d * (gam2 + Del_Y + Fs)) * dd_dq + d * xi * dhs + d2 * dFs
                            : 0.0f;
    if (npr == 10) {
      qs.T = (cx.dT_dd + shift_dd) * dd_dq + dSh;
      qs.Alpha = cx.dAlpha_dd * dd_dq;
      qs.Beta = cx.dBeta_dd * dd_dq;
      qs.Cross_T = cx.Te - cx.Tt;
      qs.Cross_Alpha = cx.dAlpha_dn;
      qs.Cross_Beta = cx.dBeta_dn;
    } else if (npr == 9) {
      qs.Alpha = -alph1 / d2 * dd_dq;
      qs.Beta = -4.0f * beta1 / (d2 * d2 * d) * dd_dq;
    } else {
      qs.Alpha = ua != 0.0f ? -alph1 * two_sin / (ua * ua) * dd_dq : 0.0f;
      qs.Beta = 0.0f;
    }
    // The resolution file's widths and decay constants follow d along their tables; the crossover profile takes
    // its decay constants from its own branches.
    if (table.sig_gam) {
      if (sig_sq > 0.0f) qs.Sig2 += table.sig2_slope * dd_dq;
      if (gamma > 0.0f) qs.Gamma += table.gamma_slope * dd_dq;
    }
    if (table.alf_bet && (npr == 9 || npr == 13)) {
      qs.Alpha += table.alpha_slope * dd_dq;
      qs.Beta += table.beta_slope * dd_dq;
    }
    // F^2 follows s^2 = q/4, and so does the overall temperature factor of the correction.
    qs.N = phase.Jbt == 0 || phase.Jbt == 6 ? Vardex_Nuclear_Structure_Factor::dF2_dS2 / 4.0f * D::CORR(k, n)
           : rigid                          ? Vardex_Rigid_Body::dF2_dS2 / 4.0f * D::CORR(k, n)
                                            : 0.0f;
    qs.N -= 0.5f * val(RD::slot::Bov) * N;
    // The Lorentz factor follows the cell too.
    qs.N += N * detail::Lorentz_Log_Slope(ph, n, q, 0.0f, 1);
    Vardex_Cell_Slopes::Keep(s, detail::Rigid_Cell_Terms(phase, D::CORR(k, n)));
  }
  slot(RD::slot::U, N * d2 * d2);
  slot(RD::slot::V, N * d2);
  slot(RD::slot::W, N);
  slot(RD::slot::GauSiz, N * d2 * d2);
  slot(RD::slot::Lor_Strain, N * d);
  slot(RD::slot::Ur, N * d2);
  slot(RD::slot::Vr, N * d);
  slot(RD::slot::Wr, N);
  slot(RD::slot::Etar0, N * d);
  // Each shift derivative goes to the one slot its model takes it from, with the sign of the position entries.
  if (phase.ModS != 0)
    for (int j = 1; j <= MS::N_Term_Derivatives; ++j) {
      const int place = MS::Shift_Derivative_Slot(phase.ModS, j);
      if (place != 0) slot(place, -N * MS::Shift_Derivatives(j));
    }
  for (int j = 1; j <= 15; ++j) slot(RD::slot::Strain_First - 1 + j, N * d * MS::Strain_Derivatives(j));
  if (phase.Size_Model != 0 || phase.Str >= 2)
    for (int j = 1; j <= 9; ++j) slot(RD::slot::Size_First - 1 + j, N * d2 * MS::Size_Derivatives(j));
  if (icod_ok) {
    slot(icod, N);
    slot(icod + 1, N);
    slot(icod + 2, -N);
    slot(icod + 3, N * d2);
    slot(icod + 4, N * d2);
  }
  if (npr == 10) {
    const float a2 = alpha * alpha, b2 = beta * beta, ne = cx.Ncr, nt = 1.0f - cx.Ncr;
    slot(RD::slot::Asy1, -N * a2 * ne);
    slot(RD::slot::Asy3, -N * a2 * ne * d);
    slot(RD::slot::Asy2, -N * b2 * ne);
    slot(RD::slot::Asy4, -N * b2 * ne * d);
    slot(RD::slot::Alph0t, -N * a2 * nt);
    slot(RD::slot::Alph1t, N * a2 * nt / d);
    slot(RD::slot::Beta0t, -N * b2 * nt);
    slot(RD::slot::Beta1t, N * b2 * nt / d);
  } else if (npr == 9) {
    slot(RD::slot::Asy1, N);
    slot(RD::slot::Asy3, N / d);
    slot(RD::slot::Asy2, N);
    slot(RD::slot::Asy4, N / (d2 * d2));
  } else if (npr == 13) {
    const float ia = ua != 0.0f ? 1.0f / ua : 0.0f, ib = beta0 != 0.0f ? 1.0f / beta0 : 0.0f;
    slot(RD::slot::Asy1, -N * ia * ia);
    slot(RD::slot::Asy3, -N * ia * ia * lambda);
    slot(RD::slot::Asy2, -N * ib * ib);
    slot(RD::slot::Asy4, N);  // Kappa
  }
  for (int p = 1; p <= npar; ++p) D::DERSTO(s, p) = D::DERIV(p);
}

void Calc_Yi_Tof(int i, int n, float t) {
  const int npar = detail::Refined_Count();
  detail::Clear_Deriv();
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const bool observed = std::abs(pat.Job) <= 1;
  const bool derivs = observed && npar > 0;
  const Vardex_Reflections::Bank_Calibration calibration = Vardex_Reflections::Bank_Calibration_Of(n);
  const float two_sin = pat.Glb(RD::glb::Lambda);
  float sum = 0.0f;
  const int first = First_Refl_Of_Point(n), last = Last_Refl_Of_Point(n);
  for (Vardex_Reflection_Order::Point_Entries walk(n, i, first, last); walk; ++walk) {
    const int k = *walk;
    const int s = detail::Slot_Of(k);
    const Point_Terms& rt = terms_for_points(k, n, s, derivs, npar);
    const int ph = rt.Phase;
    if (ph == 0) continue;
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
    const int npr = rt.Npr;
    const float hw = rt.Hw, eta = rt.Eta, d = rt.D;
    const float alpha = rt.Alpha, beta = rt.Beta;
    TP::Set_Tof_Lorentz_Flag(rt.Lorentz ? -1 : 0);
    const float T = Vardex_Reflections::Tof_Peak_Position(D::REFS(k, 2, n), d, calibration, npr == 10);
    float omega = 0.0f;
    TP::Tof_Shape_Derivs der{};
    // A calculation takes the values alone: the kernels form their slopes only for a refinement.
    TP::Tof_Shape_Derivs* const want = derivs ? &der : nullptr;
    if (npr == 7) {
      bank_pseudo_voigt(t - T, hw, eta, omega, der);
    } else if (npr == 9 || npr == 10) {
      TP::Tof_B2b_Gauss(t - T, rt.Frame, eta, omega, want);
    } else {
      const RZ::Resolution_Entry& irf = detail::Instrument_Of(pat, n);
      const float kappa = pp.Val(RD::slot::Asy4) + irf.Beta1_i;
      TP::Tof_B2b_Voigt(t - T, d, alpha, beta, hw, eta, kappa, two_sin, omega, want);
    }
    const float U = pp.Val(RD::slot::Scale) * rt.Lp * omega;
    sum += rt.N * U;
    if (!derivs) continue;

    float f = 0.0f, e = 0.0f, a = 0.0f, b = 0.0f, p = 0.0f, c = 0.0f;
    if (omega > 1.0e-10f) {
      // The record: d/d alpha, d/d beta, d/d delta, d/d sigma^2, d/d FWHM, d/d eta, d/d kappa.
      f = (der(5) * rt.dH_dHG + der(6) * rt.dEta_dHG) * Half_Fwhm_Per_Sigma / rt.Sigma / omega;
      e = (der(6) * rt.dEta_dHL + der(5) * rt.dH_dHL) / omega;
      a = der(1) / omega;
      b = der(2) / omega;
      p = der(3) / omega;
      if (npr == 13) c = der(7) / omega;
    }
    const Q_Slopes& qs = slopes_of(s);
    // The strain width is shared between the Gaussian and the Lorentzian by LorStr; without a strain model there
    // is no width to share out.
    const float xi = pp.Val(RD::slot::Lor_Strain), hs = qs.Strain_Fwhm;
    float r = 0.0f, lq = 0.0f;
    if (hs >= 1.0e-10f) {
      r = xi * 2.7725887f * e / hs + f * (1.0f - xi) * (1.0f - xi) * d;
      lq = hs * e + (xi - 1.0f) * 2.0f * f * (hs / Fwhm_Per_Sigma) * (hs / Fwhm_Per_Sigma) * d;
    }
    const float N = rt.N;
    const float wq = N * (-p * qs.T + f * qs.Sig2 + e * qs.Gamma + a * qs.Alpha + b * qs.Beta) + qs.N;
    const float wx = -p * qs.Cross_T + a * qs.Cross_Alpha + b * qs.Cross_Beta;
    const float wk[] = {1.0f, f, e, a, b, c, p, lq, wq, wx, r};
    const unsigned char* kinds = rt.Kinds.data();
    for (int l = 1; l <= npar; ++l) D::DERIV(l) += wk[kinds[l]] * U * D::DERSTO(s, l);
    Vardex_Cell_Slopes::Add_To_Derivatives(s, ph, n, U, npar);
    if (rt.Iv != 0) Vardex_Satellite_Slopes::Add_To_Derivatives(s, ph, rt.Iv, U, npar);
  }
  detail::Finish_Point(i, n, t, sum, observed, npar);
}

const RZ::Resolution_Entry& detail::Instrument_Of(const RD::Pattern_Record& pat, int n) {
  static const RZ::Resolution_Entry none{};
  return pat.Res != 0 ? RZ::Resolution_Of(n) : none;
}

}  // namespace Vardex_Profile_Calculation
