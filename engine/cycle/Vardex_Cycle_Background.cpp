// Background of a powder pattern at the start of a cycle.
#include "cycle/Vardex_Cycle_Background.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "rt/array.hpp"
#include "rt/intrinsics.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Cycle_Background {
namespace {

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
namespace BP = Vardex_Background_Profiles;
namespace RD = Vardex_Run_Data;
using Vardex_Constants::Pi_F;


// Points of the pattern that both point columns hold.
int point_rows(const RD::Pattern_Record& rec) {
  return std::clamp(rec.NPTS, 0, std::min(D::BK.extent(1), D::TXV.extent(1)));
}

// sum s(14+m) t^m (m = 0..8) + s(23)/x' + s(24)/x'^2 + s(25)/x'^3, t = x'/Bkpos - 1, x' = max(x, 0.1).
// The powers are those of vx::rt::powi, its repeated squarings taken once per point and shared by the terms, and the
// coefficients are read once per pattern: the same operations on the same values as a powi call per term.
void polynomial(int n) {
  const RD::Pattern_Record& rec = RD::Pattern(n);
  float c[12];
  for (int m = 0; m <= 11; ++m) c[m] = rec.Glb(RD::glb::Back(1 + m));
  bool powers_used = false;
  for (int m = 1; m <= 8; ++m) powers_used = powers_used || c[m] != 0.0f;
  // An origin at 0 has no finite powers; the set-up refuses it as well, but a coefficient refined away from 0
  // could bring it back here.
  const float origin = rec.Bkpos;
  if (powers_used && origin == 0.0f)
    FE::Fatal_Stop(" Background polynomial with its origin at 0: give a non-zero Bkpos ", 1);
  const int npts = point_rows(rec);
  if (npts < 1) return;
  const float* xs = &D::TXV(1, n);
  float* out = &D::BK(1, n);
  for (int i = 0; i < npts; ++i) {
    const float x = std::max(xs[i], 0.1f);
    float bk = c[0];
    if (powers_used) {
      const float t = x / origin - 1.0f;
      const float t2 = t * t, t4 = t2 * t2, t3 = t * t2;
      const float p[9] = {1.0f, t, t2, t3, t4, t * t4, t2 * t4, t3 * t4, t4 * t4};
      for (int m = 1; m <= 8; ++m) bk += c[m] * p[m];
    }
    const float x2 = x * x;
    bk += c[9] / x;
    bk += c[10] / x2;
    bk += c[11] / (x * x2);
    out[i] = bk;
  }
}

// The Debye-like terms of the sum over j of a_j sin(Q r_j) / (Q r_j), Q the scattering vector of the point's
// 2theta (other abscissae are refused at the set-up). A term of distance 0 adds its amplitude, the limit of the
// sine over its argument; a point of Q 0 or below adds nothing.
float scattering_vector(const RD::Pattern_Record& rec, float x) {
  return rec.Lambda1 != 0.0f ? 4.0f * Pi_F * std::sin(x * Pi_F / 360.0f) / rec.Lambda1 : 0.0f;
}

// Below this argument a term is its amplitude (sin u / u is 1 to within 2e-9 there), as the set-up adds it.
constexpr float Debye_Small = 1.0e-4f;

float debye_terms(const RD::Pattern_Record& rec, float x) {
  const float q = scattering_vector(rec, x);
  if (!(q > 0.0f)) return 0.0f;
  float b = 0.0f;
  for (int j = 0; j <= 5; ++j) {
    const float a = rec.Glb(RD::glb::Debye_Amp_First + j), u = q * rec.Glb(RD::glb::Debye_Dist_First + j);
    b += std::fabs(u) >= Debye_Small ? a * std::sin(u) / u : a;
  }
  return b;
}

// The position of a point on the Chebychev scale, -1 at Thmin and 1 at Thmax, the points outside at the ends.
// The set-up refuses a range of no width.
float chebychev_angle(const RD::Pattern_Record& rec, float x) {
  const float width = rec.Thmax - rec.Thmin;
  float u = width != 0.0f ? 2.0f * (x - (rec.Thmin + rec.Thmax) / 2.0f) / width : 0.0f;
  u = std::clamp(u, -1.0f, 1.0f);
  return std::acos(u);
}

// The factor of the cosine series' abscissa: a bank's range spans half a turn.
float cosine_factor(const RD::Pattern_Record& rec) { return rec.Uni == 1 ? 180.0f / rec.Thmax : 1.0f; }

// cos(m t) for m = 0..23 at the point, by the recurrence of the Chebychev polynomials in u = cos t: no cosine per
// term, which keeps the series' cost a small part of the cycle.
void chebychev_terms(const RD::Pattern_Record& rec, float x, float (&c)[Chebychev_Terms]) {
  const float u = std::cos(chebychev_angle(rec, x));
  c[0] = 1.0f;
  c[1] = u;
  for (int m = 2; m < Chebychev_Terms; ++m) c[m] = 2.0f * u * c[m - 1] - c[m - 2];
}

void chebychev(int n) {
  const RD::Pattern_Record& rec = RD::Pattern(n);
  const int npts = point_rows(rec);
  float c[Chebychev_Terms];
  for (int i = 1; i <= npts; ++i) {
    chebychev_terms(rec, D::TXV(i, n), c);
    float bk = rec.Glb(RD::glb::Back_First);
    for (int m = 1; m <= Chebychev_Terms - 1; ++m) bk += rec.Glb(RD::glb::Back(1 + m)) * c[m];
    D::BK(i, n) = bk;
  }
}

void cosine_series(int n) {
  const RD::Pattern_Record& rec = RD::Pattern(n);
  const int npts = point_rows(rec);
  const float f = cosine_factor(rec);
  for (int i = 1; i <= npts; ++i) {
    const float x = D::TXV(i, n);
    float bk = rec.Glb(RD::glb::Back_First);
    for (int m = 1; m <= Cosine_Terms - 1; ++m)
      bk += rec.Glb(RD::glb::Back(1 + m)) * MG::cosd_sp(static_cast<float>(m) * f * x);
    D::BK(i, n) = bk;
  }
}

void add_debye_terms(int n) {
  const RD::Pattern_Record& rec = RD::Pattern(n);
  const int npts = point_rows(rec);
  for (int i = 1; i <= npts; ++i) D::BK(i, n) += debye_terms(rec, D::TXV(i, n));
}

// The nodes of the point list, with the extension to Thmax kept here: with a full list it would fall on
// the first user-profile coefficient. Returns their number.
int nodes(const RD::Pattern_Record& rec, int nb, vx::rt::Vec<float>& px, vx::rt::Vec<float>& ph) {
  px = vx::rt::Vec<float>(nb + 1);
  ph = vx::rt::Vec<float>(nb + 1);
  for (int k = 1; k <= nb; ++k) {
    px(k) = rec.Back_Pos(k);
    ph(k) = rec.Glb(RD::glb::Back(k));
  }
  int nn = nb;
  if (px(nb) <= rec.Thmax) {
    ++nn;
    px(nn) = rec.Thmax;
    ph(nn) = ph(nb);
  }
  return nn;
}

// The point k0 up to which the points carry the first height (0: none, the first background point lies
// before Thmin); the points from k0 on follow the lines.
int leading_points(const RD::Pattern_Record& rec, int n, float first, int npts) {
  const float d = first - rec.Thmin;
  if (!(d >= 0.0f)) return 0;
  int k0 = 1;
  if (rec.Step_Constant == 1) {
    const float r = d / rec.Step + 1.5f;
    // A step of 0 or a point far beyond the range: the whole pattern is leading part.
    k0 = std::isfinite(r) ? static_cast<int>(std::min(r, static_cast<float>(npts + 1))) : npts + 1;
  } else {
    vx::rt::Vec<float> x(npts);
    for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
    k0 = MG::locate_r(x, npts, first);
  }
  return std::max(k0, 1);
}

// Straight lines between the background points.
void point_list(int n) {
  const RD::Pattern_Record& rec = RD::Pattern(n);
  const int nb = std::min(rec.Nba, D::IBACP);
  const int npts = point_rows(rec);
  if (nb < 1 || npts < 1) return;

  vx::rt::Vec<float> px, ph;
  const int nn = nodes(rec, nb, px, ph);

  // The points up to the first background point carry its height.
  const int k0 = leading_points(rec, n, px(1), npts);
  for (int i = 1; i <= std::min(k0, npts); ++i) D::BK(i, n) = ph(1);
  int j = 2;
  for (int i = std::max(k0, 1); i <= npts; ++i) {
    const float x = D::TXV(i, n);
    // The first point found for the leading part may lie before the first background point: it takes the
    // first height as the points before it do, not a value off the line's continuation.
    if (x < px(1)) {
      D::BK(i, n) = ph(1);
      continue;
    }
    while (j <= nn && px(j) <= x) ++j;
    if (j > nn) {
      // At or beyond the last node (the last point of the range is at Thmax): its height, not the value
      // of an earlier cycle, which would leave the point behind a refined last height.
      D::BK(i, n) = ph(nn);
      continue;
    }
    const float x0 = px(j - 1);
    const float dx = px(j) - x0;
    const float slope = std::fabs(dx) > 1.0e-4f ? (ph(j) - ph(j - 1)) / dx : 0.0f;
    D::BK(i, n) = ph(j - 1) + (x - x0) * slope;
  }
}

// The kind evaluated for the pattern; the kinds this build does not evaluate in the cycles stop the run.
enum class Kind { None, Polynomial, Debye, Cosine, Chebychev, Lines };

bool has_profiles(const RD::Pattern_Record& rec) { return rec.More == 2 || rec.More == 3; }

Kind kind_of(const RD::Pattern_Record& rec) {
  const int nba = RD::Signed_Nba(rec);
  if (nba == 0 || nba == -3) return Kind::Polynomial;
  if (nba == -1) return Kind::Debye;
  if (nba == -4) return Kind::Cosine;
  if (nba == -5) return Kind::Chebychev;
  if (nba >= 2 || nba <= -6) return Kind::Lines;
  return Kind::None;  // a background file or the Fourier-filtered background: not evaluated here
}

bool clipped(const RD::Pattern_Record& rec, float b) { return std::abs(rec.Job) <= 1 && (b < 0.0f || b > rec.Ymax); }

}  // namespace

void Interpolate_Lines(int p) { point_list(p); }

void Evaluate_Background(int p) {
  const RD::Pattern_Record& rec = RD::Pattern(p);
  const Kind kind = kind_of(rec);
  switch (kind) {
    case Kind::Polynomial: polynomial(p); break;
    case Kind::Debye:
      polynomial(p);
      add_debye_terms(p);
      break;
    case Kind::Cosine: cosine_series(p); break;
    case Kind::Chebychev: chebychev(p); break;
    case Kind::Lines: Interpolate_Lines(p); break;
    case Kind::None: return;
  }
  if (has_profiles(rec)) {
    const int npts = point_rows(rec);
    for (int i = 1; i <= npts; ++i) D::BK(i, p) += BP::Profile_Sum(i, p);
  }

  // A background that goes negative or above every observed count cannot be fitted: it is dropped.
  // The column is scanned a block at a time and written only where a value is dropped: the rows past the points
  // (reflection rows of the magnetic parts) stay unwritten pages when nothing there is dropped. Rows in pages that
  // nothing has touched hold +0, which a drop would only set to +0 again: they are not read.
  if (std::abs(rec.Job) <= 1) {
    if (D::BK.extent(1) < 1) return;
    float* b = &D::BK(1, p);
    const int rows = Vardex_Dimensions::Rows_Possibly_Written(b, D::BK.extent(1), sizeof(float));
    const float ymax = rec.Ymax;
    constexpr int Block = 64;
    for (int start = 0; start < rows; start += Block) {
      const int end = std::min(start + Block, rows);
      int dropped = 0;
      for (int i = start; i < end; ++i) dropped |= static_cast<int>(b[i] < 0.0f) | static_cast<int>(b[i] > ymax);
      if (dropped == 0) continue;
      for (int i = start; i < end; ++i)
        if (b[i] < 0.0f || b[i] > ymax) b[i] = 0.0f;
    }
  }
}

int Background_Derivatives(int p, int i, Derivative_Slots& slot, Derivative_Values& value) {
  const RD::Pattern_Record& rec = RD::Pattern(p);
  const Kind kind = kind_of(rec);
  const int npts = point_rows(rec);
  if (kind == Kind::None || i < 1 || i > npts) return 0;
  const float x_in = D::TXV(i, p);
  float b = 0.0f;
  int count = 0;
  if (kind == Kind::Cosine) {
    const float f = cosine_factor(rec);
    for (int m = 0; m <= Cosine_Terms - 1; ++m) {
      slot(++count) = RD::glb::Back(1 + m);
      value(count) = m == 0 ? 1.0f : MG::cosd_sp(static_cast<float>(m) * f * x_in);
    }
    for (int k = 1; k <= count; ++k) b += rec.Glb(slot(k)) * value(k);
  } else if (kind == Kind::Chebychev) {
    float c[Chebychev_Terms];
    chebychev_terms(rec, x_in, c);
    for (int m = 0; m <= Chebychev_Terms - 1; ++m) {
      slot(++count) = RD::glb::Back(1 + m);
      value(count) = c[m];
    }
    for (int k = 1; k <= count; ++k) b += rec.Glb(slot(k)) * value(k);
  } else if (kind == Kind::Polynomial || kind == Kind::Debye) {
    const float x = std::max(x_in, 0.1f);
    const float t = rec.Bkpos != 0.0f ? x / rec.Bkpos - 1.0f : 0.0f;
    for (int m = 0; m <= 8; ++m) {
      slot(++count) = RD::glb::Back(1 + m);
      value(count) = vx::rt::powi(t, m);
    }
    for (int m = 1; m <= 3; ++m) {
      slot(++count) = RD::glb::Back(9 + m);
      value(count) = 1.0f / vx::rt::powi(x, m);
    }
    for (int k = 1; k <= count; ++k) b += rec.Glb(slot(k)) * value(k);
    if (kind == Kind::Debye) {
      b += debye_terms(rec, x_in);
      const float q = scattering_vector(rec, x_in);
      if (q > 0.0f)
        for (int j = 0; j <= 5; ++j) {
          const float a = rec.Glb(RD::glb::Debye_Amp_First + j), r = rec.Glb(RD::glb::Debye_Dist_First + j);
          const float u = q * r;
          slot(++count) = RD::glb::Debye_Amp_First + j;
          const bool small = std::fabs(u) < Debye_Small;
          value(count) = small ? 1.0f : std::sin(u) / u;
          // d/dr of a sin(qr)/(qr) = a (cos u - sin u / u) / r; 0 where the term is taken as its amplitude.
          slot(++count) = RD::glb::Debye_Dist_First + j;
          value(count) = small ? 0.0f : a * (std::cos(u) - std::sin(u) / u) / r;
        }
    }
  } else {
    const int nb = std::min(rec.Nba, D::IBACP);
    if (nb < 1) return 0;
    // The nodes as Evaluate_Background makes them, read in place: the derivative is taken at every point.
    const bool extended = rec.Back_Pos(nb) <= rec.Thmax;
    const int nn = extended ? nb + 1 : nb;
    auto pos = [&](int k) { return k <= nb ? rec.Back_Pos(k) : rec.Thmax; };
    auto height = [&](int k) { return rec.Glb(RD::glb::Back(std::min(k, nb))); };
    // The node's height slot; the extension to Thmax is the last point's height.
    auto add = [&](int node, float v) {
      const int s = RD::glb::Back(std::min(node, nb));
      for (int k = 1; k <= count; ++k)
        if (slot(k) == s) {
          value(k) += v;
          return;
        }
      slot(++count) = s;
      value(count) = v;
    };
    // The points of the leading part all lie before the first background point (ascending abscissae).
    if (x_in < pos(1)) {
      add(1, 1.0f);
      b = height(1);
    } else {
      int j = 2;
      while (j <= nn && pos(j) <= x_in) ++j;
      if (j > nn) {
        add(nn, 1.0f);
        b = height(nn);
      } else {
        const float x0 = pos(j - 1);
        const float dx = pos(j) - x0;
        const bool sloped = std::fabs(dx) > 1.0e-4f;
        const float r = sloped ? (x_in - x0) / dx : 0.0f;
        add(j - 1, 1.0f - r);
        add(j, r);
        b = height(j - 1) + (x_in - x0) * (sloped ? (height(j) - height(j - 1)) / dx : 0.0f);
      }
    }
  }
  if (has_profiles(rec)) {
    const int n = std::clamp(rec.N_Back_Profiles, 0, RD::N_BACK_FILES);
    for (int k = 1; k <= n && count < slot.size(); ++k) {
      slot(++count) = RD::glb::Back_Profile_First - 1 + k;
      value(count) = BP::Profile_At(i, k, p);
      b += rec.Glb(slot(count)) * value(count);
    }
  }
  // A background dropped to 0 does not move with its parameters.
  if (clipped(rec, b)) return 0;
  return count;
}

}  // namespace Vardex_Cycle_Background
