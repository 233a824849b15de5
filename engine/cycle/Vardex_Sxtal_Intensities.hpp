// The integrated-intensity sets of a cycle: each observation (a group of reflections) with its half-wavelength
// companions, scales or twin-domain fractions, extinction and weight, added to the normal equations.
#pragma once

#include <functional>
#include <vector>

#include "profile/Vardex_Normal_Accumulation.hpp"
#include "rt/array.hpp"

namespace Vardex_Sxtal_Intensities {

using vx::rt::V3;

// One reflection of a set, in the order the set is walked (from the last position of the phase down to the first).
struct Reflection_In {
  int h = 0, k = 0, l = 0;
  V3<float> q{};       // its propagation vector (zero for none)
  int ICOD = 0, IWW = 0;
  float FOBS = 0.0f, SIGM = 1.0f;
  float Stl = 0.0f;    // sin(theta)/lambda (weighting scheme 3)
  float Lambda = 0.0f; // its own wavelength (time of flight)
};

struct Set_Input {
  int Npar = 0;
  std::vector<Reflection_In> Reflections;
  vx::rt::FVec<float, 6> Metric{};   // A..F: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk
  float Lambda = 1.0f;
  int Jtyp = 0;
  bool Flipping = false;             // flipping ratios: neither scale nor extinction
  vx::rt::FVec<float, 24> Scale{};   // scale of code k (twin-domain variant: Scale(1) and the fractions Dom_x(k-1))
  vx::rt::FVec<int, 24> Scale_Num{}; // their parameter numbers (0: not refined)
  bool Domain_Fractions = false;     // the variant of phases with twin domains (N_Domains)
  int N_Domains = 0;
  float Lambda_Half = 0.0f;          // x-Lamb1_2 and its parameter number
  int Lambda_Half_Num = 0;
  int Iwg = 0;
  vx::rt::FVec<float, 6> Wght{};     // a, b, c, d, e, f of weighting scheme 3
  float Mean_Variance = 1.0f;
  float Rmua = 1.0f, Rmub = 0.0f, Rmuc = 0.0f;
  float Last_Chi2 = 0.0f;            // the set's reduced chi2 of the last evaluation, 0 before the first
  float W_Pat = 1.0f;
};

// F2 (or the flipping ratio) of reflection number r of the set at hr (indices h k l, s2 = (sin theta/lambda)^2);
// its derivatives by the refined parameters go into deriv (1..Npar, cleared before the call).
using Structure_Factor =
    std::function<float(int r, int h, int k, int l, const V3<float>& hr, float s2, vx::rt::Vec<float>& deriv)>;
// The extinction factor CORR of reflection r (companion: of its 2h) at wavelength lambda, ff its F2; it sets the
// derivatives of y F2 / CORR by the extinction parameters into deriv.
using Extinction = std::function<float(int r, bool companion, const V3<float>& hr, float s2, float lambda, float ff,
                                       vx::rt::Vec<float>& deriv)>;

struct Set_Output {
  std::vector<float> FF, CORR;          // per reflection of the set
  std::vector<float> FF_Half, CORR_Half;  // its half-wavelength companion (0 and 1 where none)
  std::vector<float> Calculated;        // the group value of the observation each reflection closed (0 elsewhere)
  int Observations = 0;
  int Dropped = 0;                      // groups below their threshold, and a group left open at the end
};

// Adds the set's observations to the normal matrix (upper triangle, i <= j) and vector of the cycle.
void Accumulate_Set(const Set_Input& in, const Structure_Factor& sf, const Extinction& ext, vx::rt::Mat<float>& rjac,
                    vx::rt::Vec<float>& vx, Set_Output& out);

// The calculated values of the set without derivatives (FF, CORR and the companions into out) and the ratio of the
// summed observations to the summed calculated values of the observations above their threshold (0 when that sum
// is not positive). The companions are calculated but do not enter the ratio.
float Observed_Calculated_Ratio(const Set_Input& in, const Structure_Factor& sf, const Extinction& ext, Set_Output& out);

// The factor a phase's refined starting scales take from that ratio: the ratio itself when it is off by more than
// 50 %, 1 otherwise; a ratio of 0 or below (nothing to compare) leaves the scales as they are.
inline float Starting_Scale_Factor(float ratio) {
  if (ratio <= 0.0f) return 1.0f;
  const float off = ratio - 1.0f;
  return (off < 0.0f ? -off : off) * 100.0f > 50.0f ? ratio : 1.0f;
}

// The variance of an observation Io with calculated value Ic and its weight factor q, by the set's scheme: the one
// weight of the fit, of the set's agreement factors and chi2, and so of the standard deviations.
float Observation_Variance(const Set_Input& in, float io, float ic, float sigma, float stl, float& q);
// Weighting scheme 2: the variance v of an observation Io with calculated value Ic widened by 0.04 P^2,
// P = (2 Ic + Io) / 3.
float Scheme_2_Variance(float v, float io, float ic);
// Adds one observation to the normal equations: its derivatives acc(1..npar) with weight g and difference delta
// (the upper triangle of rjac).
void Add_Observation(float g, float delta, const vx::rt::Vec<float>& acc, int npar, vx::rt::Mat<float>& rjac,
                     vx::rt::Vec<float>& vx);

// The observations of a set on their way into the normal equations (npar refined parameters): each as
// Add_Observation adds it, bit for bit, but held back in blocks and added tile by tile, so that rjac and vx are
// complete only after finish().
class Observation_Rows {
 public:
  Observation_Rows(vx::rt::Mat<float>& rjac, vx::rt::Vec<float>& vx, int npar);
  void add(float g, float delta, const vx::rt::Vec<float>& acc);
  // Adds what is held back; the rows may go on after it.
  void finish();

 private:
  vx::rt::Mat<float>& rjac_;
  vx::rt::Vec<float>& vx_;
  int npar_;
  Vardex_Normal_Accumulation::Row_Block rows_;
};

// ---------------------------------------------------------------- the run's sets
// Every phase with |Irf| 4 in the pattern: the calculated value of each reflection into FF, its extinction factor
// into CORR (the half-wavelength companions below every stored reflection), and its observations into the normal
// matrix and vector of the cycle (npar refined parameters). The _Mag form is the twin-domain variant, taken when
// a phase of the job has N_Domains; Calc_Sxtal_Sets chooses between them. The extinction routine's last warning
// goes to the screen at the end.
void Calc_Sxtal_Intensities(int pattern, int npar, int cycle);
void Calc_Sxtal_Intensities_Mag(int pattern, int npar, int cycle);
void Calc_Sxtal_Sets(int pattern, int npar, int cycle);

// Whether the phase's set in the pattern holds flipping ratios its kernel computes (a Jbt 10 or -10 phase).
bool Flipping_Set(int phase, int pattern);

// The ratio of summed observed to summed calculated values of every phase with |Irf| 4 in the pattern (index
// 1..Nph; 0 where nothing compares), the calculated values left in FF and CORR.
std::vector<float> Sxtal_Observed_Calculated_Ratios(int pattern);

// The observed/calculated list of a set (Write_Sxtal_Obs_Calc of the end-of-run output, which lends it once to the
// program): mode 2 the statistics, 0 the cycle's factors, 1 every list; it returns the set's reduced chi2.
using Obs_Calc_Writer = float (*)(int pattern, int phase, int mode, int cycle);
void Set_Obs_Calc_Writer(Obs_Calc_Writer writer);
// Calls the lent writer; without one the run stops in one line.
float Sxtal_Obs_Calc(int pattern, int phase, int mode, int cycle);

}  // namespace Vardex_Sxtal_Intensities
