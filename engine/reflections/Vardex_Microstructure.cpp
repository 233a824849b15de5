/*
 * Computes, for one reflection at a time, the strain and size broadening terms and the shift of
 * the peak position, together with their derivatives with respect to the model parameters. STRAIN,
 * Size_Broadening and Reflection_Shift work alike: they zero their results, choose a formula from
 * the phase's model numbers, read the parameters from the phase's slots for the pattern, and scale
 * by a constant that depends on the pattern's unit. They can be called in any order; the state
 * they share is the record of the last harmonic functions evaluated. Derivative i belongs to
 * parameter place i of the model, an order that the formulas and the slots must keep in common.
 */
#include "reflections/Vardex_Microstructure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

// Gives this source the writable state by reference, so that whatever is written through it goes
// straight into the store.
struct Vardex_Microstructure::Microstructure_Access {
  static constexpr Microstructure_Variables& Values = Microstructure_Store::Values;
};
namespace {
auto& V = Vardex_Microstructure::Microstructure_Access::Values;
}

namespace Vardex_Microstructure {

// Assigns defaults in place, so pointers handed out by the record functions below stay valid and
// then see the default values.
void Reset_Microstructure_Variables() { V = Microstructure_Variables{}; }

// Storage a caller can pass as the derivatives argument of STRAIN; the next call given the same
// record overwrites it, so use the values before then.
Term_Derivatives* Strain_Derivatives_Record() { return &V.Strain_Derivatives; }
Term_Derivatives* Size_Derivatives_Record() { return &V.Size_Derivatives; }
Term_Derivatives* Shift_Derivatives_Record() { return &V.Shift_Derivatives; }

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RZ = Vardex_Resolution_File;
using Vardex_Constants::Rad_Per_Deg_F;

// The pattern units that have microstructure constants.
constexpr int Unit_2theta = 0, Unit_Tof = 1, Unit_Energy = 2;

// A null record means that the caller wants no derivatives; clear and set both accept it, so the
// formulas need no test of their own.
void clear(Term_Derivatives* d) {
  if (d != nullptr)
    for (int i = 1; i <= N_Term_Derivatives; ++i) (*d)(i) = 0.0f;
}

void set(Term_Derivatives* d, int i, float v) {
  if (d != nullptr && i >= 1 && i <= N_Term_Derivatives) (*d)(i) = v;
}

// A phase number out of range gets a default record in place of a read past the array;
// pattern_record does the same for patterns.
const RD::Phase_Record& phase_record(int phase) {
  static const RD::Phase_Record none{};
  return phase >= 1 && phase <= D::NPHT ? RD::Phase(phase) : none;
}

const RD::Pattern_Record& pattern_record(int n) {
  static const RD::Pattern_Record none{};
  return n >= 1 && n <= D::NPATT ? RD::Pattern(n) : none;
}

// Place i of a model: the value of phase slot first - 1 + i in pattern n.
struct Places {
  const RD::Phase_Pattern_Record* pp = nullptr;
  int first = 0;
  // With first = 20, place 3 is Val(22). Without a valid phase and pattern every place reads as 0,
  // which makes the parameters vanish from the sums.
  float operator()(int i) const { return pp != nullptr ? pp->Val(first - 1 + i) : 0.0f; }
};

Places places(int phase, int n, int first) {
  Places p;
  p.first = first;
  if (phase >= 1 && phase <= D::NPHT && n >= 1 && n <= D::NPATT) p.pp = &RD::Phase_Pattern(phase, n);
  return p;
}

// The first-order calibration term of a time-of-flight or energy pattern, the instrument's included.
float effective_dtt1(const RD::Pattern_Record& pat, int n) {
  float dtt1 = pat.Glb(RD::glb::Dtt1);
  // The instrument's part is added only when the pattern uses a resolution file, which a non-zero
  // Res tells.
  if (pat.Res != 0 && n >= 1 && n <= D::NPATT) dtt1 += RZ::Resolution_Of(n).Dtt1_i;
  return dtt1;
}

// A unit without a constant returns 0, which switches off the strain in the models scaled by it.
// For time of flight the constant goes with the square of Dtt1: 10000 gives 0.25.
float strain_constant(int n) {
  const RD::Pattern_Record& pat = pattern_record(n);
  switch (pat.Uni) {
    case Unit_2theta: return 0.00018203743f;  // 8 ln 2 (180/pi)^2 1.0e-8
    case Unit_Tof: {
      const float dtt1 = effective_dtt1(pat, n);
      return 2.5e-9f * dtt1 * dtt1;
    }
    case Unit_Energy: return 1.0e-8f * effective_dtt1(pat, n);
    default: return 0.0f;
  }
}

// wl matters only for 2theta patterns, where 2 selects the second wavelength and any other value
// the first. A wavelength of 1.54 gives about 0.05617.
float size_constant(int n, int wl) {
  const RD::Pattern_Record& pat = pattern_record(n);
  switch (pat.Uni) {
    case Unit_2theta: return 0.036475625f * (wl == 2 ? pat.Lambda2 : pat.Lambda1);  // 360/pi^2 1.0e-3 lambda
    case Unit_Tof: return 0.00063661975f * effective_dtt1(pat, n);                   // 2/pi 1.0e-3 Dtt1
    case Unit_Energy: return 0.00063661975f * pat.Glb(RD::glb::Dtt1);
    default: return 0.0f;
  }
}

// t is a factor for 2theta and time of flight but a divisor for energy, so each case guards its
// own denominator and returns 0 when it is unusable. For 2theta, t = 0.5 and q = 0.25 give 0.04.
// The minus sign of time of flight reflects that a larger 1/d^2 means a shorter d and an earlier
// arrival.
float shift_constant(int n, float t, float q) {
  const RD::Pattern_Record& pat = pattern_record(n);
  switch (pat.Uni) {
    case Unit_2theta: return q > 0.0f ? 0.02f * t / q : 0.0f;
    case Unit_Tof: return q > 0.0f ? -0.01f * t * effective_dtt1(pat, n) / q : 0.0f;
    case Unit_Energy: return t != 0.0f ? 0.005f * pat.Glb(RD::glb::Dtt1) / t : 0.0f;
    default: return 0.0f;
  }
}

// Product of the scattering vector with a reciprocal-space axis through the phase's metric.
float metric_product(float H, float K, float L, const Metric_Coefficients& g, const vx::rt::FVec<float, 4>& u) {
  // g(4) to g(6) hold the full cross coefficients of 1/d^2, so each is halved and shared between
  // its two mixed products. With u equal to (H, K, L) the result is 1/d^2 itself.
  return g(1) * H * u(1) + g(2) * K * u(2) + g(3) * L * u(3) + 0.5f * g(4) * (K * u(3) + L * u(2)) +
         0.5f * g(5) * (H * u(3) + L * u(1)) + 0.5f * g(6) * (H * u(2) + K * u(1));
}

// cos^2 of the angle between the scattering vector and an axis; 0 for an axis of no length. The axis's 1/d^2 is
// taken in the metric given (the refined cell's), summed as the control file's reading sums it.
float cos2_to_axis(float H, float K, float L, float q, const Metric_Coefficients& g, const vx::rt::FVec<float, 4>& u) {
  const float len2 = g(1) * u(1) * u(1) + g(2) * u(2) * u(2) + g(3) * u(3) * u(3) + g(4) * u(2) * u(3) +
                     g(5) * u(1) * u(3) + g(6) * u(1) * u(2);
  // Written as negated comparisons so that a NaN also ends here.
  if (!(len2 > 0.0f) || !(q > 0.0f)) return 0.0f;
  const float p = metric_product(H, K, L, g, u);
  // q must be the 1/d^2 of this same H, K, L in this same metric, or the result is no cosine. For
  // a unit cubic metric, (1 1 0) against the axis (1 0 0) gives 1 / (2 * 1) = 0.5.
  return p * p / (q * len2);
}

// The harmonic functions of set `set` for the scattering vector, kept for the reports.
int harmonics(int set, float H, float K, float L, int phase, float q, Harmonic_Values& Y) {
  const vx::rt::V3<float> c =
      ORVL_Cell_Metrics::Cartesian_Vector("R", vx::rt::V3<float>{H, K, L}, phase_record(phase).Cell);
  // q is 1/d^2, so its root is the length of the vector, and dividing by it passes direction
  // cosines to the harmonic functions.
  const float r = q > 0.0f ? std::sqrt(q) : 0.0f;
  const int n = r > 0.0f ? Harmonic_Functions(set, c(1) / r, c(2) / r, c(3) / r, Y) : 0;
  // With no direction defined, the values are cleared and the count is 0, so the callers' loops
  // add nothing.
  if (r == 0.0f) Y = Harmonic_Values{};
  // Strain and size calls both write here; the reports see whichever evaluation came last.
  V.Harmonics = Y;
  V.N_Harmonics = n;
  return n;
}

// Monomials of the quartic strain form by Strain-Model; returns their count.
int quartic_monomials(int model, float H, float K, float L, vx::rt::FVec<float, 15>& m) {
  const float H2 = H * H, K2 = K * K, L2 = L * L;
  // The invariant form of the basal plane in hexagonal axes, used by models 6 to 12.
  const float T = H2 + H * K + K2;
  int n = 0;
  auto put = [&](float v) { m(++n) = v; };
  switch (model) {
    case 1:
      put(H2 * H2), put(K2 * K2), put(L2 * L2), put(H2 * K2), put(H2 * L2), put(K2 * L2), put(H2 * K * L),
          put(H * K2 * L), put(H * K * L2), put(H2 * H * K), put(H2 * H * L), put(H * K2 * K), put(H * L2 * L),
          put(K * L2 * L), put(K2 * K * L);
      break;
    case 2:
      // Models 2 and -2 differ in the unique axis: 2 keeps only terms even in K, -2 only terms
      // even in L. Both have nine.
      put(H2 * H2), put(K2 * K2), put(L2 * L2), put(H2 * K2), put(H2 * L2), put(K2 * L2), put(H * K2 * L),
          put(H2 * H * L), put(H * L2 * L);
      break;
    case -2:
      put(H2 * H2), put(K2 * K2), put(L2 * L2), put(H2 * K2), put(H2 * L2), put(K2 * L2), put(H * K * L2),
          put(H2 * H * K), put(H * K2 * K);
      break;
    case 3:
      put(H2 * H2), put(K2 * K2), put(L2 * L2), put(H2 * K2), put(H2 * L2), put(K2 * L2);
      break;
    case 4:
    case 5:
      put(H2 * H2 + K2 * K2), put(L2 * L2), put(H2 * K2), put((H2 + K2) * L2);
      break;
    case 6:
    case 7:
      put(T * T), put(L2 * L2), put(T * L2), put(H2 * K * L - H * K2 * L + H2 * H * L / 1.5f);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      put(T * T), put(L2 * L2), put(T * L2);
      break;
    case 13:
    case 14:
      put(H2 * H2 + K2 * K2 + L2 * L2), put(H2 * K2 + H2 * L2 + K2 * L2);
      break;
    default:
      break;
  }
  return n;
}

// Strain models of the phase's own kind (Str 0).
void kind_strain(int model, float H, float K, float L, const RD::Phase_Record& ph, const Places& s, float q,
                 const Metric_Coefficients& metric, float CS, float& S, Term_Derivatives* d) {
  const float a = ph.Cell->Lengths(1), b = ph.Cell->Lengths(2), c = ph.Cell->Lengths(3);
  // The lengths and q are divisors below; S and the derivatives stay at the zeros that STRAIN set.
  if (!(a > 0.0f) || !(b > 0.0f) || !(c > 0.0f) || !(q > 0.0f)) return;
  const float q2 = q * q;
  const float H2 = H * H, K2 = K * K, L2 = L * L;
  const float C4 = 4.0f * CS;
  // One-parameter models differ only in the geometric factor e: S is CS (s e)^2 and its derivative
  // 2 CS s e^2. With CS = 1, s = 3 and e = 0.5 they are 2.25 and 1.5.
  auto single = [&](float e) {
    S = CS * (s(1) * e) * (s(1) * e);
    set(d, 1, 2.0f * CS * s(1) * e * e);
  };
  switch (model) {
    // Vanishes for H = K and is largest in the basal plane along an axis: in a tetragonal cell (2
    // 0 0) gives 2 and (1 1 0) gives 0.
    case 1: single(2.0f * std::fabs(H2 - K2) / (a * a * q)); break;
    case 2: single(2.0f * H2 / (a * a * q)); break;
    case 3: {
      // When a equals b, the diagonal a + b is 2a cos(gamma/2) long, so u is twice the component
      // of the scattering vector along it, and the factor u^2 / (2q) is twice the squared cosine
      // to that diagonal.
      const float g2 = 0.5f * ph.Cell->Angles(3) * Rad_Per_Deg_F;
      const float u = std::fabs(H + K) / (std::cos(g2) * a);
      single(u * u / (2.0f * q));
      break;
    }
    case 4: {
      const float g2 = 0.5f * ph.Cell->Angles(3) * Rad_Per_Deg_F;
      // u belongs to the diagonal a + b and w to a - b. Each is twice a component, hence the 16
      // under the fourth powers. The two strains add without a correlation term.
      const float u = std::fabs(H + K) / (std::cos(g2) * a), w = std::fabs(H - K) / (std::sin(g2) * b);
      const float u4 = u * u * u * u, w4 = w * w * w * w;
      S = CS * (s(1) * s(1) * u4 + s(2) * s(2) * w4) / (16.0f * q2);
      set(d, 1, CS * 2.0f * s(1) * u4 / (16.0f * q2));
      set(d, 2, CS * 2.0f * s(2) * w4 / (16.0f * q2));
      break;
    }
    case 5: {
      const float h2 = H2 / (a * a), k2 = K2 / (b * b);
      // The variance of a sum of two strains, with s(3) as their correlation, used as it stands: 1
      // gives the full square (s1 h2 + s2 k2)^2, 0 adds the squares and -1 gives the square of the
      // difference.
      S = C4 * (s(1) * s(1) * h2 * h2 + 2.0f * s(3) * s(1) * s(2) * h2 * k2 + s(2) * s(2) * k2 * k2) / q2;
      set(d, 1, C4 * (2.0f * s(1) * h2 * h2 + 2.0f * s(3) * s(2) * h2 * k2) / q2);
      set(d, 2, C4 * (2.0f * s(3) * s(1) * h2 * k2 + 2.0f * s(2) * k2 * k2) / q2);
      set(d, 3, C4 * 2.0f * s(1) * s(2) * h2 * k2 / q2);
      break;
    }
    case 6: {
      const float h2 = H2 / (a * a), k2 = K2 / (b * b), l2 = L2 / (c * c);
      S = C4 *
          (s(1) * s(1) * h2 * h2 + 2.0f * s(1) * h2 * (s(3) * l2 - s(2) * k2) + s(3) * s(3) * l2 * l2 +
           s(2) * s(2) * k2 * k2) /
          q2;
      set(d, 1, C4 * (2.0f * s(1) * h2 * h2 + 2.0f * h2 * (s(3) * l2 - s(2) * k2)) / q2);
      set(d, 2, C4 * (-2.0f * s(1) * h2 * k2 + 2.0f * s(2) * k2 * k2) / q2);
      set(d, 3, C4 * (2.0f * s(1) * h2 * l2 + 2.0f * s(3) * l2 * l2) / q2);
      break;
    }
    case 7: {
      const float c2 = cos2_to_axis(H, K, L, q, metric, ph.Strain_Axis);
      single(c2);
      break;
    }
    case 8: {
      const float T = H2 + H * K + K2;
      // The same two-strain form as model 5, for the basal plane (T) and the L direction, but on
      // plain indices: the cell lengths do not enter, so the strains are in the units of the 1/d^2
      // coefficients.
      S = CS * (s(1) * s(1) * T * T + 2.0f * s(3) * s(2) * s(1) * T * L2 + s(2) * s(2) * L2 * L2) / q2;
      set(d, 1, CS * (2.0f * s(1) * T * T + 2.0f * s(3) * s(2) * T * L2) / q2);
      set(d, 2, CS * (2.0f * s(3) * s(1) * T * L2 + 2.0f * s(2) * L2 * L2) / q2);
      set(d, 3, CS * 2.0f * s(2) * s(1) * T * L2 / q2);
      break;
    }
    case 9: {
      // Formed as the model was first given: without the unit constant and the 1/q^2 factor.
      const float r = H2 + K2 + L2;
      // Only the reflection (0 0 0) has a zero sum of squares, and there the ratios are undefined.
      if (r == 0.0f) return;
      const float r2 = r * r;
      const float d2 = L2 * L2 / r2, d3 = K2 * L2 / r2 + H2 * K2, d4 = H2 * K2 / r2;
      S = s(1) + s(2) * d2 + s(3) * d3 + s(4) * d4;
      set(d, 1, 1.0f), set(d, 2, d2), set(d, 3, d3), set(d, 4, d4);
      break;
    }
    case 10: {
      // Places 1 to 3 are spreads and 4 to 6 are the correlations of pairs (1,2), (1,3) and (2,3).
      // A correlation's derivative is proportional to both its spreads, so it is zero while either
      // of them is.
      const float A1 = s(1) * H2, A2 = s(2) * K2, A3 = s(3) * L2;
      S = CS *
          (A1 * A1 + A2 * A2 + A3 * A3 + 2.0f * s(4) * s(1) * s(2) * H2 * K2 + 2.0f * s(5) * s(1) * s(3) * H2 * L2 +
           2.0f * s(6) * s(2) * s(3) * K2 * L2) /
          q2;
      set(d, 1, CS * (2.0f * A1 * H2 + 2.0f * s(4) * s(2) * H2 * K2 + 2.0f * s(5) * s(3) * H2 * L2) / q2);
      set(d, 2, CS * (2.0f * A2 * K2 + 2.0f * s(4) * s(1) * H2 * K2 + 2.0f * s(6) * s(3) * K2 * L2) / q2);
      set(d, 3, CS * (2.0f * A3 * L2 + 2.0f * s(5) * s(1) * H2 * L2 + 2.0f * s(6) * s(2) * K2 * L2) / q2);
      set(d, 4, CS * 2.0f * s(1) * s(2) * H2 * K2 / q2);
      set(d, 5, CS * 2.0f * s(1) * s(3) * H2 * L2 / q2);
      set(d, 6, CS * 2.0f * s(2) * s(3) * K2 * L2 / q2);
      break;
    }
    case 11: {
      // Extends model 10 by a spread on the H K coefficient, which is why the correlations move up
      // to places 5 to 7. Place 8 correlates it with the L^2 spread, whose product of monomials is
      // H K L^2.
      const float A1 = s(1) * H2, A2 = s(2) * K2, A3 = s(3) * L2, A4 = s(4) * H * K;
      const float HKL2 = H * K * L2;
      S = CS *
          (A1 * A1 + A2 * A2 + A3 * A3 + A4 * A4 + 2.0f * s(5) * s(1) * s(2) * H2 * K2 +
           2.0f * s(6) * s(1) * s(3) * H2 * L2 + 2.0f * s(7) * s(2) * s(3) * K2 * L2 + 2.0f * s(8) * s(3) * s(4) * HKL2) /
          q2;
      set(d, 1, CS * (2.0f * A1 * H2 + 2.0f * s(5) * s(2) * H2 * K2 + 2.0f * s(6) * s(3) * H2 * L2) / q2);
      set(d, 2, CS * (2.0f * A2 * K2 + 2.0f * s(5) * s(1) * H2 * K2 + 2.0f * s(7) * s(3) * K2 * L2) / q2);
      set(d, 3,
          CS * (2.0f * A3 * L2 + 2.0f * s(6) * s(1) * H2 * L2 + 2.0f * s(7) * s(2) * K2 * L2 + 2.0f * s(8) * s(4) * HKL2) /
              q2);
      set(d, 4, CS * (2.0f * A4 * H * K + 2.0f * s(8) * s(3) * HKL2) / q2);
      set(d, 5, CS * 2.0f * s(1) * s(2) * H2 * K2 / q2);
      set(d, 6, CS * 2.0f * s(1) * s(3) * H2 * L2 / q2);
      set(d, 7, CS * 2.0f * s(2) * s(3) * K2 * L2 / q2);
      set(d, 8, CS * 2.0f * s(3) * s(4) * HKL2 / q2);
      break;
    }
    default:
      break;
  }
}

// The variance of 1/d^2 propagated from spreads of the cell parameters (Str other than 0, 1 and 4).
void cell_spread_strain(float H, float K, float L, const RD::Phase_Record& ph, const Places& s, float q, float CS,
                        float& S, Term_Derivatives* d) {
  const float a = ph.Cell->Lengths(1), b = ph.Cell->Lengths(2), c = ph.Cell->Lengths(3);
  if (!(a > 0.0f) || !(b > 0.0f) || !(c > 0.0f) || !(q > 0.0f)) return;
  const float f = CS / (q * q);
  // These Laue classes use the hexagonal 1/d^2 = 4 (H^2 + H K + K^2) / (3 a^2) + L^2 / c^2; Da and
  // Dc are its derivatives with respect to a and c. Place 3 is their correlation angle.
  if (ph.Laue >= 6 && ph.Laue <= 12) {
    const float Da = -8.0f * (H * H + H * K + K * K) / (3.0f * a * a * a);
    const float Dc = -2.0f * L * L / (c * c * c);
    // The correlation is refined as an angle in degrees, so its sine stays within -1..1 whatever
    // value the refinement reaches: 30 gives 0.5. Its derivative therefore carries the cosine and
    // the degree-to-radian factor.
    const float rho = std::sin(s(3) * Rad_Per_Deg_F);
    const float A1 = s(1) * Da, A2 = s(2) * Dc;
    S = f * (A1 * A1 + 2.0f * rho * A1 * A2 + A2 * A2);
    set(d, 1, f * (2.0f * A1 * Da + 2.0f * rho * Da * A2));
    set(d, 2, f * (2.0f * rho * A1 * Dc + 2.0f * A2 * Dc));
    set(d, 3, f * 2.0f * std::cos(s(3) * Rad_Per_Deg_F) * Rad_Per_Deg_F * A1 * A2);
    return;
  }
  // The monoclinic metric with unique axis b: spreads of a, b, c and beta (per degree) and their correlations.
  const float beta = ph.Cell->Angles(2) * Rad_Per_Deg_F;
  const float sb = std::sin(beta), cb = std::cos(beta);
  // The derivatives divide by sin(beta) and its square; a degenerate angle leaves the strain at 0.
  if (sb == 0.0f) return;
  const float sb2 = sb * sb;
  vx::rt::FVec<float, 4> g{};
  g(1) = (-2.0f * H * H / (a * a * a) + 2.0f * H * L * cb / (a * a * c)) / sb2;
  g(2) = -2.0f * K * K / (b * b * b);
  g(3) = (-2.0f * L * L / (c * c * c) + 2.0f * H * L * cb / (a * c * c)) / sb2;
  // The exact derivative of 1/d^2 with respect to beta, taken per degree.
  g(4) = (2.0f * (cb / sb) * (K * K / (b * b) - q) + 2.0f * H * L / (a * c * sb)) * Rad_Per_Deg_F;
  // Place of the correlation of parameters i < j: (a,b) 5, (a,c) 6, (a,beta) 7, (b,c) 8, (b,beta) 9, (c,beta) 10.
  constexpr int pair_place[4][4] = {{0, 5, 6, 7}, {5, 0, 8, 9}, {6, 8, 0, 10}, {7, 9, 10, 0}};
  vx::rt::FVec<float, 4> t{};  // sigma_i g_i
  for (int i = 1; i <= 4; ++i) t(i) = s(i) * g(i);
  float sum = 0.0f;
  vx::rt::FVec<float, 4> dsig{};
  // Sums t_i^2 plus 2 r t_i t_j over the pairs. With t = (1, 2, 0, 0) and r = 0.5 for the first
  // pair this is 1 + 4 + 2 = 7.
  for (int i = 1; i <= 4; ++i) {
    sum += t(i) * t(i);
    dsig(i) += 2.0f * t(i) * g(i);
    // Each pair is met once, so it must add to the derivatives of both its spreads here.
    for (int j = i + 1; j <= 4; ++j) {
      const int p = pair_place[i - 1][j - 1];
      const float r = std::sin(s(p) * Rad_Per_Deg_F);
      sum += 2.0f * r * t(i) * t(j);
      dsig(i) += 2.0f * r * g(i) * t(j);
      dsig(j) += 2.0f * r * t(i) * g(j);
      set(d, p, f * 2.0f * std::cos(s(p) * Rad_Per_Deg_F) * Rad_Per_Deg_F * t(i) * t(j));
    }
  }
  S = f * sum;
  // Only after the loop, as later pairs still add to dsig.
  for (int i = 1; i <= 4; ++i) set(d, i, f * dsig(i));
}

// The index condition n1 h + n2 k + n3 l = n4 n + n5 of the listed-condition models. A condition with n4 = 0 asks
// for m = n5 rather than dividing by zero.
bool index_condition_met(int m, int n4, int n5) {
  // For h + k = 2n + 1, m = -3 leaves -4, divisible by 2, and is met, while m = 2 leaves 1 and is
  // not. The remainder's sign for negative numbers does not matter, since only zero is asked for.
  if (n5 == n4 && m == 0) return true;
  if (n4 == 0) return m == n5;
  return (m - n5) % n4 == 0;
}

int sign_of(float v) {
  // An index between -1 and 1 thus counts as zero, which affects reflections with fractional
  // indices.
  const int i = static_cast<int>(v);  // truncated toward zero
  return (i > 0) - (i < 0);
}

// Size-Models 2 to 14 and -14: whether the reflection takes the size term.
bool size_condition(int model, float H, float K, float L, int k, int n) {
  const long u = std::lround(H), v = std::lround(K), w = std::lround(L);
  // Compared with 0 and not with 1, because the remainder of a negative odd number is -1.
  auto odd = [](long x) { return x % 2 != 0; };
  switch (model) {
    case 2: return u == 0 && v == 0 && w != 0;
    case 3: return u == 0 && v != 0 && w == 0;
    case 4: return u != 0 && v == 0 && w == 0;
    case 5: return u != 0 && v != 0 && w == 0;
    case 6: return u != 0 && v == 0 && w != 0;
    case 7: return u == 0 && v != 0 && w != 0;
    // The only rule that looks at the stored reflection k of pattern n and not at its indices; k
    // and n are tested first, so a reflection outside the array does not take the term.
    case 8: return k >= 1 && n >= 1 && k <= D::IHKL.ubound(1) && n <= D::IHKL.ubound(2) && D::IHKL(k, n) != 0;
    case 9: return odd(u) && odd(v);
    case 10: return !odd(u + w) && v == 0;
    case 11: return u != v;
    case 12: return odd(u);
    case 13: return !odd(u) && odd(v);
    case 14: return (odd(u) || odd(v)) && odd(w);
    case -14: {
      // None or three odd indices are unmixed parity: (1 1 1) and (2 0 0) do not take the term, (2
      // 1 0) does.
      const int n_odd = static_cast<int>(odd(u)) + static_cast<int>(odd(v)) + static_cast<int>(odd(w));
      return n_odd != 0 && n_odd != 3;
    }
    default: return false;
  }
}

}  // namespace

// Tells where the parameter behind derivative i of Reflection_Shift is stored, 0 meaning none. It
// must follow the slots that function reads: for model 104, i = 7 is the seventh place from
// Shift_Model_First, while the models 1, -1 and 2 have one parameter, in Shift1.
int Shift_Derivative_Slot(int mods, int i) {
  if (i < 1 || i > N_Term_Derivatives) return 0;
  if (mods == 1 || mods == -1 || mods == 2) return i == 1 ? RD::slot::Shift1 : 0;
  if ((mods >= 101 && mods <= 114) || mods == -102 || (mods >= -10 && mods <= -2))
    return RD::slot::Shift_Model_First - 1 + i;
  return 0;
}

void STRAIN(int n, int k, float H, float K, float L, int phase, float& S, float q, const Metric_Coefficients& metric,
            Term_Derivatives* derivatives) {
  // k serves only this capacity check; the strain itself comes from the indices and q.
  if (k > D::MaxREFLX) FE::Fatal_Stop("  Too many reflections passed to STRAIN!", 1);
  clear(derivatives);
  S = 0.0f;
  const RD::Phase_Record& ph = phase_record(phase);
  const Places s = places(phase, n, RD::slot::Strain_First);
  const float CS = strain_constant(n);
  if (ph.Str == 1) {
    vx::rt::FVec<float, 15> m{};
    const int nm = quartic_monomials(ph.Strain_Model, H, K, L, m);
    if (nm == 0 || !(q > 0.0f)) return;
    // The form is linear in its parameters, so each derivative is the scaled monomial and does not
    // depend on the current values.
    const float f = CS / (q * q);
    float sum = 0.0f;
    for (int i = 1; i <= nm; ++i) {
      sum += s(i) * m(i);
      set(derivatives, i, f * m(i));
    }
    S = f * sum;
  } else if (ph.Str == 4) {
    Harmonic_Values Y{};
    const int ny = harmonics(ph.Strain_Model, H, K, L, phase, q, Y);
    // The harmonics sum to an amplitude that is then squared, so the derivatives need the complete
    // A and wait for a second loop.
    float A = 0.0f;
    for (int i = 1; i <= ny; ++i) A += s(i) * Y(i);
    S = CS * A * A;
    for (int i = 1; i <= ny; ++i) set(derivatives, i, 2.0f * CS * A * Y(i));
  } else if (ph.Str == 0) {
    if (ph.Strain_Model != 0) kind_strain(ph.Strain_Model, H, K, L, ph, s, q, metric, CS, S, derivatives);
  } else {
    cell_spread_strain(H, K, L, ph, s, q, CS, S, derivatives);
  }
}

void Size_Broadening(int n, int k, int wl, float H, float K, float L, int phase, float& Fs, float q,
                     const Metric_Coefficients& metric, Term_Derivatives* derivatives) {
  clear(derivatives);
  Fs = 0.0f;
  const RD::Phase_Record& ph = phase_record(phase);
  const int model = ph.Size_Model;
  // Str 2 and 3 bring their own size tensor, so they go on even with Size_Model 0.
  if (model == 0 && ph.Str != 2 && ph.Str != 3) return;
  const Places z = places(phase, n, RD::slot::Size_First);
  const float CZ = size_constant(n, wl);
  // Assigns rather than adds: the models that use it have one active parameter per reflection.
  auto one_place = [&](int i, float factor) {
    Fs = z(i) * factor;
    set(derivatives, i, factor);
  };
  if (ph.Str == 2 || ph.Str == 3 || model == 30) {
    if (!(q > 0.0f)) return;
    const float f = CZ / q;
    // A symmetric tensor in the order HH, KK, LL, KL, HL, HK; the factor 2 stands for the mirrored
    // off-diagonal element. For (1 1 0) the sum is z1 + z2 + 2 z6, times CZ / q.
    const float m[6] = {H * H, K * K, L * L, 2.0f * K * L, 2.0f * H * L, 2.0f * H * K};
    for (int i = 1; i <= 6; ++i) {
      Fs += z(i) * f * m[i - 1];
      set(derivatives, i, f * m[i - 1]);
    }
  } else if (model == 1 || model == -1) {
    const float c2 = cos2_to_axis(H, K, L, q, metric, ph.Platelet);
    // Model 1 takes the cosine to the axis and -1 the sine. Rounding can push c2 just above 1, and
    // fabs keeps the root real. An axis of no length gives c2 = 0, so model 1 yields no term and
    // -1 the full one.
    one_place(1, CZ * (model == 1 ? std::sqrt(c2) : std::sqrt(std::fabs(1.0f - c2))));
  } else if ((model >= 2 && model <= 14) || model == -14) {
    if (size_condition(model, H, K, L, k, n)) one_place(1, CZ);
  } else if (model >= -9 && model <= -2) {
    // The model number gives the length of the list, less Size_Cond_Zero and at most 9: model -5
    // with Size_Cond_Zero 1 tests four conditions.
    const int count = std::min(std::abs(model) - ph.Size_Cond_Zero, 9);
    for (int i = 1; i <= count; ++i) {
      const int p1 = ph.Size_Cond_Signs(1, i), p2 = ph.Size_Cond_Signs(2, i), p3 = ph.Size_Cond_Signs(3, i);
      // The sign codes are 1, 2 and 3 times the sign of H, K and L: (1, -2, 0) asks for H
      // positive, K negative and L zero. All three zero means no restriction.
      const bool any_sign = p1 == 0 && p2 == 0 && p3 == 0;
      if (!any_sign && !(p1 == sign_of(H) && p2 == 2 * sign_of(K) && p3 == 3 * sign_of(L))) continue;
      const float v = ph.Size_Cond(1, i) * H + ph.Size_Cond(2, i) * K + ph.Size_Cond(3, i) * L;
      const int m = static_cast<int>(std::lround(v));
      if (index_condition_met(m, static_cast<int>(std::lround(ph.Size_Cond(4, i))),
                              static_cast<int>(std::lround(ph.Size_Cond(5, i))))) {
        // The first condition that is met decides, and its number selects the parameter; the order
        // of the list therefore matters when conditions overlap.
        one_place(i, CZ);
        return;
      }
    }
  } else if (model >= 15 && model <= 22) {
    Harmonic_Values Y{};
    const int ny = harmonics(Size_Harmonic_Set(model), H, K, L, phase, q, Y);
    for (int i = 1; i <= ny; ++i) {
      // Unlike the harmonic strain, the sum is not squared, so the derivatives are complete within
      // this loop.
      Fs += CZ * z(i) * Y(i);
      set(derivatives, i, CZ * Y(i));
    }
  } else {
    one_place(1, CZ);  // isotropic
  }
}

void Reflection_Shift(int n, int k, int wl, float H, float K, float L, int phase, float t, float& Sh, float q,
                      const Metric_Coefficients& metric, Term_Derivatives* derivatives) {
  clear(derivatives);
  Sh = 0.0f;
  const RD::Phase_Record& ph = phase_record(phase);
  const int mods = ph.ModS;
  if (mods == 1 || mods == -1) {
    // The slot of Shift1 serves as the first place, so place 1 is that slot itself.
    const float Shift1 = places(phase, n, RD::slot::Shift1)(1);
    const float c2 = cos2_to_axis(H, K, L, q, metric, ph.Shift_Axis);
    const float f = mods == 1 ? std::sqrt(c2) : std::sqrt(std::fabs(1.0f - c2));
    Sh = Shift1 * f;
    set(derivatives, 1, f);
  } else if (mods == 2) {
    const RD::Pattern_Record& pat = pattern_record(n);
    const float lambda = wl == 2 ? pat.Lambda2 : pat.Lambda1;
    // Bragg's law with q = 1/d^2. A wavelength of 1 and q = 2 give 0.5, hence a tangent of 1. A
    // reflection that the wavelength cannot reach, with a sine of 1 or more, keeps a zero shift.
    const float sin2 = lambda * lambda * q / 4.0f;
    if (!(sin2 < 1.0f) || !(sin2 >= 0.0f)) return;
    const float tn = std::sqrt(sin2 / (1.0f - sin2));
    const bool stored = k >= 1 && n >= 1 && k <= D::FHASEN.ubound(1) && n <= D::FHASEN.ubound(2);
    // The shift scales with the value stored for this reflection in FHASEN; one outside the array
    // counts as 0, and so does its derivative.
    const float f = tn * (stored ? D::FHASEN(k, n) : 0.0f);
    Sh = places(phase, n, RD::slot::Shift1)(1) * f;
    set(derivatives, 1, f);
  } else if ((mods >= 101 && mods <= 114) || mods == -102) {
    const float CH = shift_constant(n, t, q);
    const Places g = places(phase, n, RD::slot::Shift_Model_First);
    const float H2 = H * H, K2 = K * K, L2 = L * L, T = H2 + H * K + K2;
    // Adds one term and sets its derivative, so each place may be used once per model.
    auto term = [&](int i, float m) {
      Sh += CH * g(i) * m;
      set(derivatives, i, CH * m);
    };
    // Places 1 to 6 are kept for quadratic terms and quartic ones start at 7 in every model. The
    // gaps are deliberate in effect: model 103 uses 1 to 3 and 7 to 12, and closing them would tie
    // terms to other slots than Shift_Derivative_Slot reports.
    switch (mods) {
      case 101:
        term(1, H2), term(2, K2), term(3, L2), term(4, K * L), term(5, H * L), term(6, H * K);
        term(7, H2 * H2), term(8, K2 * K2), term(9, L2 * L2), term(10, H2 * K2), term(11, H2 * L2);
        term(12, K2 * L2), term(13, H2 * K * L), term(14, H * K2 * L), term(15, H * K * L2), term(16, H2 * H * K);
        term(17, H2 * H * L), term(18, H * K2 * K), term(19, H * L2 * L), term(20, K * L2 * L), term(21, K2 * K * L);
        break;
      case 102:
      case -102:
        term(1, H2), term(2, K2), term(3, L2), term(4, mods == 102 ? H * L : H * K);
        // The shared terms are even in each index; the sign of the model then picks the unique
        // axis, with mixed terms even in K for 102 and even in L for -102.
        term(7, H2 * H2), term(8, K2 * K2), term(9, L2 * L2), term(10, H2 * K2), term(11, H2 * L2);
        term(12, K2 * L2);
        if (mods == 102)
          term(13, H * K2 * L), term(14, H2 * H * L), term(15, H * L2 * L);
        else
          term(13, H * K * L2), term(14, H2 * H * K), term(15, H * K2 * K);
        break;
      case 103:
        term(1, H2), term(2, K2), term(3, L2);
        term(7, H2 * H2), term(8, K2 * K2), term(9, L2 * L2), term(10, H2 * K2), term(11, H2 * L2);
        term(12, K2 * L2);
        break;
      case 104:
      case 105:
        term(1, H2 + K2), term(2, L2), term(7, H2 * H2 + K2 * K2), term(8, L2 * L2), term(9, H2 * K2);
        term(10, (H2 + K2) * L2);
        break;
      case 106:
      case 107:
        term(1, T), term(2, L2), term(7, T * T), term(8, L2 * L2), term(9, T * L2);
        term(10, H2 * K * L - H * K2 * L + H2 * H * L / 1.5f);
        break;
      case 113:
      case 114:
        term(1, H2 + K2 + L2 + H * K + K * L + H * L), term(7, H2 * H2 + K2 * K2 + L2 * L2);
        term(8, H2 * K2 + H2 * L2 + K2 * L2);
        break;
      default:  // 108 to 112
        term(1, T), term(2, L2), term(7, T * T), term(8, L2 * L2), term(9, T * L2);
        break;
    }
  } else if (mods >= -10 && mods <= -2) {
    const float CH = shift_constant(n, t, q);
    const Places g = places(phase, n, RD::slot::Shift_Model_First);
    // Read like the size conditions but with up to 10 entries and no sign codes; the first one met
    // gives the shift through its own parameter.
    const int count = std::min(-mods - ph.Shift_Cond_Zero, 10);
    for (int i = 1; i <= count; ++i) {
      const int m = static_cast<int>(std::lround(ph.Shift_Cond(1, i) * H + ph.Shift_Cond(2, i) * K +
                                                 ph.Shift_Cond(3, i) * L));
      const int n4 = ph.Shift_Cond(4, i), n5 = ph.Shift_Cond(5, i);
      // Has to come before the exit for m = 0 below, which ends the whole search and not just this
      // condition.
      if (n5 == n4 && m == 0) {
        Sh = CH * g(i);
        set(derivatives, i, CH);
        return;
      }
      if (m == 0) return;  // the origin of a condition that is not met there takes no shift
      if (index_condition_met(m, n4, n5)) {
        Sh = CH * g(i);
        set(derivatives, i, CH);
        return;
      }
    }
  }
}

}  // namespace Vardex_Microstructure
