#include "reflections/Vardex_Instrumental_Widths.hpp"

#include <algorithm>
#include <cmath>

#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Instrumental_Widths {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace RD = Vardex_Run_Data;
namespace RZ = Vardex_Resolution_File;

namespace {

using Vardex_Constants::Pi_F;
using Vardex_Constants::Two_Over_Pi_F;

// Ratio of the full width to the integral breadth of a Gaussian: 2 sqrt(pi / ln 2) / 2 in the figures the split
// was published with.
constexpr float Gauss_Breadth = 2.1289341f;
// The ratio phi of a pure Gaussian; a pure Lorentzian has 2/pi.
constexpr float Phi_Gauss = 0.9394373f;

// Interpolation row of a table at position x: the first row i with P(i) <= x < P(i+1) and its fraction; rows
// outside give the first or last row whole. False when the positions leave x in no interval.
bool interval(const RZ::Resolution_Entry& e, float x, int& i, float& f) {
  const int rows = std::min(e.Table_Rows, RZ::Max_Table_Rows);
  if (rows <= 0) return false;
  if (x < e.Table(1, RZ::col::Position)) {
    i = 1, f = 0.0f;
    return true;
  }
  if (x >= e.Table(rows, RZ::col::Position)) {
    i = rows, f = 0.0f;
    return true;
  }
  for (int j = 1; j < rows; ++j) {
    const float p0 = e.Table(j, RZ::col::Position), p1 = e.Table(j + 1, RZ::col::Position);
    if (p0 <= x && x < p1) {
      i = j, f = (x - p0) / (p1 - p0);
      return true;
    }
  }
  return false;
}

float at(const RZ::Resolution_Entry& e, int i, float f, int column) {
  const float v = e.Table(i, column);
  if (f == 0.0f) return v;
  return v + (e.Table(i + 1, column) - v) * f;
}

// The slope of a column over the position within the interval of row i; rows outside the table give their end row
// whole, so their slope is 0. The interval starting at a row serves a position on it, as in the interpolation.
float slope(const RZ::Resolution_Entry& e, int i, float x, int column) {
  const int rows = std::min(e.Table_Rows, RZ::Max_Table_Rows);
  if (i >= rows || x < e.Table(1, RZ::col::Position)) return 0.0f;
  const float p0 = e.Table(i, RZ::col::Position), p1 = e.Table(i + 1, RZ::col::Position);
  return (e.Table(i + 1, column) - e.Table(i, column)) / (p1 - p0);
}

// Reflection r of pattern n within the run arrays, which hold as many rows and patterns as the job allocated.
bool in_arrays(int n, int r) {
  return n >= 1 && n <= RZ::Max_Resolution_Patterns && r >= 1 && r <= D::GGI.extent(1) && n <= D::GGI.extent(2);
}

}  // namespace

void Voigt_Breadth_Split(float H, float eta, float& HG, float& HL) {
  // The breadth approximations hold between a pure Lorentzian and a pure Gaussian; a mixing outside [0, 1] would
  // take phi past them, where the Lorentzian would be reported as Gaussian and the widths could turn negative.
  const float phi = std::clamp(2.0f * (eta / Pi_F + (1.0f - eta) / Gauss_Breadth), Two_Over_Pi_F, Phi_Gauss);
  const float beta = H / phi;
  const float d = phi - Two_Over_Pi_F;
  HG = (2.0f * beta / Gauss_Breadth) * (0.6420f + 1.4187f * std::sqrt(d) - 2.2043f * phi + 1.8706f * phi * phi);
  HL = Two_Over_Pi_F * beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
  HG = std::max(HG, 0.0f);
  HL = std::max(HL, 0.0f);
}

Instrumental_Terms Terms_At_Reflection(int n, int k, float x, float t2, float t1, float c) {
  Instrumental_Terms t;
  if (n < 1 || n > RZ::Max_Resolution_Patterns || (k != 1 && k != 2)) return t;
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(n);
  const int res = RD::Pattern(n).Res;
  const float U = e.Instrument_UVWXYZ(1, k), V = e.Instrument_UVWXYZ(2, k), W = e.Instrument_UVWXYZ(3, k);
  const float X = e.Instrument_UVWXYZ(4, k), Y = e.Instrument_UVWXYZ(5, k), Z = e.Instrument_UVWXYZ(6, k);
  switch (res) {
    case 1:
      t.ggi = U * t2 + V * t1 + W;
      t.cci = X * t1 + Y / c + Z;
      break;
    case 2:
      t.ggi = U * t2 + V * t1 + W;
      t.cci = (X * x + Y) * x + Z;
      break;
    case 3:
      t.ggi = (U * x + V) * x + W;
      t.cci = (X * x + Y) * x + Z;
      break;
    case -1: {
      // Places four and five hold Eta and its slope with the position.
      const float h = std::sqrt(U * t2 + V * t1 + W);
      const float eta = X + Y * x;
      float hg = 0.0f, hl = 0.0f;
      Voigt_Breadth_Split(h, eta, hg, hl);
      t.ggi = hg * hg;
      t.cci = hl;
      break;
    }
    case 4:
    case 8: {
      int i = 0;
      float f = 0.0f;
      if (!interval(e, x, i, f)) return t;
      const float g = at(e, i, f, RZ::col::Gauss);
      t.ggi = g * g;
      t.cci = at(e, i, f, RZ::col::Lorentz);
      t.widths = true;
      if (res == 8) {
        t.sl = at(e, i, f, RZ::col::S_L);
        t.dl = at(e, i, f, RZ::col::D_L);
        t.asymmetry = true;
      }
      return t;
    }
    default:
      return t;
  }
  t.widths = true;
  if (e.Asym_Given) {
    t.sl = e.Table(1, RZ::col::S_L);
    t.dl = e.Table(1, RZ::col::D_L);
    t.asymmetry = true;
  }
  return t;
}

void Resolution_At_Reflection(int n, int k, int r, float x, float t2, float t1, float c) {
  if (!in_arrays(n, r)) return;
  const Instrumental_Terms t = Terms_At_Reflection(n, k, x, t2, t1, c);
  if (t.widths) {
    D::GGI(r, n) = t.ggi;
    D::CCI(r, n) = t.cci;
  }
  if (t.asymmetry) {
    D::SL_I(r, n) = t.sl;
    D::DL_I(r, n) = t.dl;
  }
}

Tof_Terms Terms_At_D_Spacing(int n, float d) {
  Tof_Terms t;
  if (n < 1 || n > RZ::Max_Resolution_Patterns) return t;
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(n);
  int i = 0;
  float f = 0.0f;
  // The tables share one position column, so one interval serves them all.
  if (!interval(e, d, i, f)) return t;
  if (e.SigGam_Table) {
    t.sig_gam = true;
    t.sig2 = at(e, i, f, RZ::col::Gauss);
    t.gamma = at(e, i, f, RZ::col::Lorentz);
    t.sig2_slope = slope(e, i, d, RZ::col::Gauss);
    t.gamma_slope = slope(e, i, d, RZ::col::Lorentz);
  }
  if (e.AlfBet_Table) {
    t.alf_bet = true;
    t.alpha = at(e, i, f, RZ::col::Alpha);
    t.beta = at(e, i, f, RZ::col::Beta);
    t.alpha_slope = slope(e, i, d, RZ::col::Alpha);
    t.beta_slope = slope(e, i, d, RZ::col::Beta);
  }
  if (e.Shift_Table) {
    t.shift = true;
    t.shift_us = at(e, i, f, RZ::col::Shift);
    t.shift_slope = slope(e, i, d, RZ::col::Shift);
  }
  return t;
}

Tof_Terms Resolution_Lookup(int n, int r, float d) {
  if (!in_arrays(n, r)) return {};
  const Tof_Terms t = Terms_At_D_Spacing(n, d);
  if (t.sig_gam) {
    D::GGI(r, n) = t.sig2;
    D::CCI(r, n) = t.gamma;
  }
  if (t.alf_bet) {
    D::ALFI(r, n) = t.alpha;
    D::BETI(r, n) = t.beta;
  }
  if (t.shift) D::SL_I(r, n) = t.shift_us;
  return t;
}

}  // namespace Vardex_Instrumental_Widths
