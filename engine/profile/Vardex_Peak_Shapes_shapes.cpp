// Peak shapes beyond the Gaussian-Lorentzian family: the three-component and split pseudo-Voigts, Pearson VII
// with its constants, the numerical profile, the derivatives of the three-component form and the TCH steps by mode.
#include <algorithm>
#include <cmath>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Peak_Shapes_internal.hpp"
#include "profile/Vardex_Pearson_Vii_Tables.hpp"
#include "rt/io.hpp"

namespace {
// Evaluates peak shapes through shared state: the reflection comes from V.Profile_Current, the
// constants and tables from T. The value functions return a height scaled by the width and set
// Dlog, the fall of ln(value) per unit of x, for their callers. Pearson_Vii must have filled the
// constants of a phase and pattern before Pearson_Vii_Value reads them.
auto& V = Vardex_Peak_Shapes::Peak_Shapes_Access::Values;
auto& T = Vardex_Peak_Shapes::Peak_Shapes_Access::Tables;

namespace FE = Vardex_Front_End;
namespace PT = Vardex_Pearson_Vii_Tables;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Sqrt_Pi_F;

bool in_table(int phase, int n) {
  return phase >= 1 && phase <= Vardex_Dimensions::NPHT && n >= 1 && n <= Vardex_Dimensions::NPATT;
}

// 1 at or below the first entry, count at or above the last, else a with table(a) <= x < table(a + 1).
template <typename Table>
int locate(const Table& table, int count, float x) {
  if (count < 1 || x <= table(1)) return 1;
  if (x >= table(count)) return count;
  int lo = 1, hi = count;
  // Keeps table(lo) <= x < table(hi) at every step, which needs an increasing table.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x >= table(mid))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

namespace Vardex_Peak_Shapes {

void Set_Shape_Right(int ph, int n, float shape) { T.Shape_Right_Ph(ph, n) = shape; }

Numerical_Profile_Type& Numerical_Profile_For_Set_Up() { return T.Numerical_Profile; }

void Pearson_Vii(int n) {
  const int ph = V.Profile_Current.Phase_Index;
  if (!in_table(ph, n)) return;
  const float m = T.Shape_Ph(ph, n);
  // The negated test stops a NaN too. The limit also keeps um at about 0.1 or more in the
  // recurrence below.
  if (!(m >= 0.6f)) {
    vx::rt::write(Listing_Unit, "(/,/,a,f6.2,/,/)", " => Unacceptable M value in calculating Pearson VII function", m);
    FE::Fatal_Stop(" Pearson VII M-value unacceptable!", 1);
    return;
  }
  // Whole steps come off m to reach the tabulated range, 0.6 to 1.6. For m = 2.75, k = 2 and mr =
  // 0.75; then j = 8 is the row of 0.74 and d = 0.01, halfway to the next row.
  const int k = static_cast<int>(m - 0.6f);
  const float mr = m - static_cast<float>(k);
  // The guard puts a grid value on its own row; the clamp keeps a rounding at the top end inside the tables.
  const int j = std::clamp(static_cast<int>((mr - 0.6f) / 0.02f + 1.0001f), 1, PT::Rows - 1);
  const float d = mr - 0.58f - 0.02f * static_cast<float>(j);
  const std::size_t i = static_cast<std::size_t>(j - 1);
  float W = PT::Ratio[i] + (PT::Ratio[i + 1] - PT::Ratio[i]) * d / 0.02f;
  float A = PT::Ratio_Slope[i] + (PT::Ratio_Slope[i + 1] - PT::Ratio_Slope[i]) * d / 0.02f;
  for (int r = 0; r < k; ++r) {
    const float u = mr + static_cast<float>(r);
    const float um = u - 0.5f;
    // The derivative of W * u / um, so it must use W before the next line updates it. For m = 2.75
    // the two factors on W are 0.75 / 0.25 = 3 and 1.75 / 1.25 = 1.4.
    A = A * u / um - 0.5f * W / (um * um);
    W = W * u / um;
  }
  const float E = std::pow(2.0f, 1.0f / m);
  const float F = std::sqrt(E - 1.0f);
  Pearson_Vii_Constants& c = T.Pvii(ph, n);
  c.F = F;
  c.G = 0.6931472f * E / (2.0f * F * F);
  // The derivative of ln(Norm) in m: A / W comes from the ratio, -G / m^2 from F.
  c.Dlnc = A / W - c.G / (m * m);
  // At x = 1/4 this gives S = E and S^-m = 1/2, so half height falls at half the FWHM. For m = 1,
  // E = 2 and the shape is 1 / (1 + 4x).
  c.Slope = 4.0f * F * F;
  c.Norm = 2.0f * W * F / Sqrt_Pi_F;
  c.Dx = 2.7725887f * E / m;
  c.Mslope = 4.0f * m * F * F;
}

// Differentiates the weighted sum before its division by h, using the current reflection's offset
// and weights. A mode outside 1 to 4 leaves the result unchanged.
void Triple_Pv_Derivatives(int n, int mode, float& derivative) {
  const Profile_Current_Type& pc = V.Profile_Current;
  const int ph = pc.Phase_Index;
  const float eta = in_table(ph, n) ? T.Shape_Ph(ph, n) : 0.0f;
  const float h = pc.Fwhm > 0.0f ? pc.Fwhm : 1.0e-10f;
  const float a = pc.Delta / h, b = pc.Trip_Offset / h;
  const float xp = (a + b) * (a + b), x0 = a * a, xm = (a - b) * (a - b);
  const float w1 = pc.Trip_W1, w2 = pc.Trip_W2;
  switch (mode) {
    case 1:
      derivative = w1 * Pseudo_Voigt_Deta(xp) + (1.0f - w1 - w2) * Pseudo_Voigt_Deta(x0) + w2 * Pseudo_Voigt_Deta(xm);
      break;
    case 2:
      // The central weight is 1 - w1 - w2, so whatever w1 gains the centre loses; mode 3 does the
      // same for w2.
      derivative = Pseudo_Voigt_Value(eta, xp) - Pseudo_Voigt_Value(eta, x0);
      break;
    case 3:
      derivative = Pseudo_Voigt_Value(eta, xm) - Pseudo_Voigt_Value(eta, x0);
      break;
    case 4:
      // A larger offset raises a + b and lowers a - b, hence the opposite signs of the two terms.
      derivative = 2.0f * (-w1 * (a + b) * Pseudo_Voigt_Slope(eta, xp) + w2 * (a - b) * Pseudo_Voigt_Slope(eta, xm)) / h;
      break;
    default:
      break;
  }
}

// Modes 1 and 2 take H and q as inputs, so mode 0 must have run for the same widths. With HG = 0
// and HL = 2, mode 0 gives b = 32, H = 2, q = 1 and eta = 1.
void Tch_By_Mode(int mode, float HG, float HL, float& H, float& q, float* eta, float* dH_dHG, float* dH_dHL,
                 float* deta_dq) {
  const float g2 = HG * HG, l2 = HL * HL;
  switch (mode) {
    case 0: {
      const float b = g2 * g2 * HG + 2.69269f * g2 * g2 * HL + 2.42843f * g2 * HG * l2 + 4.47163f * g2 * l2 * HL +
                      0.07842f * HG * l2 * l2 + l2 * l2 * HL;
      H = std::pow(std::fabs(b), 0.2f);
      q = H > 0.0f ? HL / H : 0.0f;
      if (eta != nullptr) *eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
      break;
    }
    case 1: {
      if (dH_dHG == nullptr || dH_dHL == nullptr) break;
      const float h4 = H * H * H * H;
      if (!(h4 > 0.0f)) {
        *dH_dHG = *dH_dHL = 0.0f;
        break;
      }
      // From H^5 = b, dH = db / (5 H^4). These coefficients follow from those of b in mode 0 and
      // must change with them.
      const float db_dhg = 5.0f * g2 * g2 + 10.77076f * g2 * HG * HL + 7.28529f * g2 * l2 + 8.94326f * HG * l2 * HL +
                           0.07842f * l2 * l2;
      const float db_dhl = 2.69269f * g2 * g2 + 4.85686f * g2 * HG * HL + 13.41489f * g2 * l2 +
                           0.31368f * HG * l2 * HL + 5.0f * l2 * l2;
      *dH_dHG = 0.2f * db_dhg / h4;
      *dH_dHL = 0.2f * db_dhl / h4;
      break;
    }
    case 2:
      if (deta_dq != nullptr) *deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
      break;
    default:
      break;
  }
}

namespace detail {

float Triple_Pseudo_Voigt(float eta, float h, float x) {
  Profile_Current_Type& pc = V.Profile_Current;
  const float w1 = pc.Trip_W1, w2 = pc.Trip_W2, w0 = 1.0f - w1 - w2;
  const float a = pc.Delta / h, b = pc.Trip_Offset / h;
  const float xp = (a + b) * (a + b), xm = (a - b) * (a - b);
  const float v = w1 * Pseudo_Voigt_Value(eta, xp) + w0 * Pseudo_Voigt_Value(eta, x) + w2 * Pseudo_Voigt_Value(eta, xm);
  // Far in all three tails the Gaussian parts underflow: the log-slope stays 0 rather than 0/0.
  if (v > 0.0f)
    pc.Dlog =
        (w1 * Pseudo_Voigt_Slope(eta, xp) + w0 * Pseudo_Voigt_Slope(eta, x) + w2 * Pseudo_Voigt_Slope(eta, xm)) / v;
  return v / h;
}

float Pearson_Vii_Value(int ph, int n, float m, float h, float x) {
  Profile_Current_Type& pc = V.Profile_Current;
  if (!in_table(ph, n)) return 0.0f;
  const Pearson_Vii_Constants& c = T.Pvii(ph, n);
  const float S = 1.0f + c.Slope * x;
  pc.Dlog = c.Mslope / S;
  return c.Norm / std::pow(S, m) / h;
}

float Numerical_Profile_Value(float h, float position) {
  Profile_Current_Type& pc = V.Profile_Current;
  const Numerical_Profile_Type& np = T.Numerical_Profile;
  if (np.NB < 1 || np.NP < 2) return 0.0f;
  const float t = pc.Delta / h;
  const int a = locate(np.t, np.NP, t);
  // This also keeps a + 1 inside the table below.
  if (a == np.NP) return 0.0f;
  // A position at or beyond the last reference abscissa takes the last shape alone: no pair brackets it.
  int b = 1;
  float R = 0.0f;
  bool blend = false;
  if (np.NB > 1) {
    b = locate(np.T, np.NB, position);
    if (b < np.NB) {
      // Linear weight between neighbouring shapes: abscissas 20 and 40 with position 25 give R =
      // 0.25, so 0.75 of shape b and 0.25 of the next.
      R = (position - np.T(b)) / (np.T(b + 1) - np.T(b));
      blend = true;
    }
  }
  const auto shape = [&](int i) { return blend ? (1.0f - R) * np.Q(i, b) + R * np.Q(i, b + 1) : np.Q(i, b); };
  const float qa = shape(a), qb = shape(a + 1);
  const float s = (qb - qa) / (np.t(a + 1) - np.t(a));
  const float q = qa + s * (t - np.t(a));
  const float value = q / h;
  // With x = t^2, dq/dx = s / (2t), and value * h is q again. Near t = 0 or for a tiny q the
  // division is skipped and Dlog keeps its earlier value.
  if (std::fabs(t) > 1.0e-5f && q > 1.0e-5f) pc.Dlog = -0.5f * s / (t * value * h);
  return value;
}

float Split_Pseudo_Voigt(float eta, float eta_r, float h, float x) {
  Profile_Current_Type& pc = V.Profile_Current;
  const float es = pc.Delta <= 0.0f ? eta : eta_r;
  const float L = 1.0f / (1.0f + 4.0f * x);
  const float G = std::exp(-2.7725887f * x);
  const float J = es * L + (1.0f - es) * G;
  // The sum of the two half areas, h serving as the left width. Both halves have J = 1 at Delta =
  // 0, so one common norm keeps the peak continuous there.
  const float norm = 0.25f * ((1.0126586f * eta + 2.128934f) * h + (1.0126586f * eta_r + 2.128934f) * pc.Fwhm_Right);
  if (std::fabs(J) > 1.0e-6f) pc.Dlog = (4.0f * es * L * L + 2.7725887f * (1.0f - es) * G) / J;
  return norm > 0.0f ? J / norm : 0.0f;
}

}  // namespace detail

}  // namespace Vardex_Peak_Shapes
