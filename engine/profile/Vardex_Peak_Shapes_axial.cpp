// The derivatives of a point of the axial-divergence pseudo-Voigt (profile 12) with respect to the refined
// parameters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Peak_Shapes_internal.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace D = Vardex_Dimensions::Calculation_Writes;

namespace Vardex_Peak_Shapes {

namespace RD = Vardex_Run_Data;

void Distribute_Derivatives_Axial(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float a,
                                  float A) {
  if (!D::DERIV.allocated() || !D::DERSTO.allocated()) return;
  const int npar = std::max(std::min({RD::Run.N_Refined, D::DERIV.ubound(), D::DERSTO.ubound(2)}), 0);
  const Profile_Current_Type& pc = Profile_Current_For_Call();
  const int ph = pc.Phase_Index;
  if (npar == 0 || ph < 1 || ph > D::NPHT) return;
  const float P = Omega * A;
  // A vanishing contribution moves nothing.
  if (!(P > 1.0e-10f)) return;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const auto& val = pp.Val;
  const float H = pc.Fwhm > 0.0f ? pc.Fwhm : 1.0e-10f;
  const float tn = D::TANN(s), tn2 = D::TANN2(s);
  // The profile's derivatives are those of Omega; the contribution goes with P = Omega A, and A moves with the
  // position and the width through z = Delta/H.
  float d_pos = A * pc.dP_dPos, d_fwhm = A * pc.dP_dFwhm;
  const float d_eta = A * pc.dP_dEta, d_sl = A * pc.dP_dSl, d_dl = A * pc.dP_dDl;
  const bool asym = (pc.Asym_Active & 1) != 0;
  const bool floored = !(1.0f - a > 0.0f);
  const bool have_q = s >= 0 && s < static_cast<int>(Q_Terms.size());
  const Q_Terms_Type qt = have_q ? Q_Terms[static_cast<size_t>(s)] : Q_Terms_Type{};
  float a_q = 0.0f;
  if (asym && !floored) {
    const float a1 = val(RD::slot::Asy1), a2 = val(RD::slot::Asy2), a3 = val(RD::slot::Asy3), a4 = val(RD::slot::Asy4);
    const float z = pc.Delta / H;
    float fa = 0.0f, fb = 0.0f, dfa = 0.0f, dfb = 0.0f;
    const float e = Asymmetry_Terms(z, fa, fb);
    Asymmetry_Slopes(z, e, fa, dfa, dfb);
    float da_dz = 0.0f;
    if (tn != 0.0f) da_dz += (a1 * dfa + a2 * dfb) / tn;
    if (tn2 != 0.0f) da_dz += (a3 * dfa + a4 * dfb) / tn2;
    d_pos += Omega * da_dz / H;
    d_fwhm += Omega * da_dz * z / H;
    if (tn != 0.0f) a_q += (a1 * fa + a2 * fb) * qt.Inv_Tan;
    if (tn2 != 0.0f) a_q += (a3 * fa + a4 * fb) * qt.Inv_Tan2;
  }
  // eta has a term in H (the place of slot 33).
  d_fwhm += d_eta * val(RD::slot::Lor_Strain);

  const float g2 = d_fwhm / (2.0f * H) / P, fe = d_eta / P, fp = d_pos / P;
  static std::vector<float> f;
  f.assign(static_cast<size_t>(npar) + 1, 1.0f);
  auto put = [&](int num, float v) {
    if (num >= 1 && num <= npar) f[static_cast<size_t>(num)] = v;
  };
  auto slot = [&](int place, float v) {
    if (place >= 1 && place <= D::MPAR) put(pp.Num(place), v);
  };
  for (int j : {RD::slot::U, RD::slot::V, RD::slot::W, RD::slot::GauSiz, RD::slot::U2, RD::slot::V2, RD::slot::W2})
    slot(j, g2);
  for (int j = RD::slot::Strain_First; j <= RD::slot::Strain_Last; ++j) slot(j, g2);
  for (int j : {RD::slot::Shape1, RD::slot::X, RD::slot::Lor_Strain}) slot(j, fe);
  for (int j : {RD::glb::Zero, RD::glb::SyCos, RD::glb::SySin, RD::glb::Lambda}) put(pat.Glb_Num(j), fp);
  for (int j : {RD::slot::Zero_Ph, RD::slot::SyCos_Ph, RD::slot::SySin_Ph, RD::slot::Shift1, RD::slot::Shift2,
                RD::slot::Shift3})
    slot(j, fp);
  if (RD::Phase(ph).ModS != 0)
    for (int j = RD::slot::Shift_Model_First; j <= RD::slot::Shift_Model_Last; ++j) slot(j, fp);
  // The reflection's own corrections: this profile has no Lorentzian width for D-HL and Del_Y to act on.
  if (icod >= 1 && icod + 4 <= D::MPAR) {
    slot(icod, g2);
    slot(icod + 1, 0.0f);
    slot(icod + 2, fp);
    slot(icod + 3, g2);
    slot(icod + 4, 0.0f);
  }
  slot(RD::slot::S_L, d_sl / P);
  slot(RD::slot::D_L, d_dl / P);
  for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) slot(j, 0.0f);
  const int iv = D::IHKL(k, n);
  if (iv >= 1 && iv <= D::N_EQ)
    for (int j = 1; j <= 3; ++j) put(RD::Restraints(ph).Kvec(iv).Num(j), 0.0f);
  if (asym) {
    const float fa = floored ? 0.0f : Fa / A, fb = floored ? 0.0f : Fb / A;
    slot(RD::slot::Asy1, fa);
    slot(RD::slot::Asy2, fb);
    slot(RD::slot::Asy3, fa);
    slot(RD::slot::Asy4, fb);
  }
  for (int p = 1; p <= npar; ++p) D::DERIV(p) += D::DERSTO(s, p) * c * f[static_cast<size_t>(p)];
  Vardex_Satellite_Slopes::Add_To_Derivatives(s, ph, iv, c, npar);
  Vardex_Cell_Slopes::Add_To_Derivatives(s, ph, n, c, npar);

  if (!have_q) return;
  // The cell moves the position, the width, eta through 2theta, the asymmetry's 1/tan terms and N.
  const float N = D::FF(k, n) * D::CORR(k, n);
  const float dq = (c / P) * (N * (d_pos * qt.Pos + d_fwhm * qt.HG + d_eta * val(RD::slot::X) * qt.Tth - Omega * a_q) +
                              P * qt.Intensity);
  detail::Add_Q_Terms(ph, s, npar, pp, dq, iv, iv);
}

}  // namespace Vardex_Peak_Shapes
