// The Laue sets of a cycle: the correction of each observation for incident spectrum, detector efficiency and
// extinction with its log-derivatives, the calculated intensities and their addition to the normal equations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/array.hpp"

namespace Vardex_Laue_Intensities {

using vx::rt::V3;

// ---------------------------------------------------------------- the spectrum and efficiency models
// The wavelength interval mapped onto the Chebyshev variable, and the wavelength where the models are normalised.
struct Spectrum_Range {
  float Lambda_Min = 0.0f, Lambda_Max = 1.0f, Lambda_Norm = 0.0f;
};
// x = 2 (lambda - mid) / (Lambda_max - Lambda_min), clamped to [-1, 1] (an empty interval gives 0).
float Chebyshev_Variable(const Spectrum_Range& r, float lambda);
// D(i) = T_i(x) - T_i(x0), x0 the variable of Lambda_norm.
float Chebyshev_Difference(const Spectrum_Range& r, float lambda, int i);
// exp(-(c(1) D(1) + ... + c(m) D(m))), 1 for m < 1; dflux(i) = -flux D(i) when given (i = 1..m).
float Chebyshev_Flux(const Spectrum_Range& r, float lambda, int m, const std::vector<float>& c,
                     std::vector<float>* dflux = nullptr);
// c(1) D(1) + ... + c(m) D(m), 0 for m < 1; d(i) = D(i) when given.
float Chebyshev_Difference_Sum(const Spectrum_Range& r, float lambda, int m, const std::vector<float>& c,
                               std::vector<float>* d = nullptr);
// The flux of a histogram of N points w(1..N) with values c(1..N) and their parameter numbers num (0: fixed), linear
// between the points; outside [w(1), w(N)] found is false and the flux 1.
struct Histogram_Point {
  float Flux = 1.0f;
  int P1 = 0, P2 = 0;
  float W1 = 0.0f, W2 = 0.0f;
  bool Found = false;
};
Histogram_Point Histogram_Flux(const std::vector<float>& w, const std::vector<float>& c, const std::vector<int>& num,
                               float lambda);
// The fixed spectrum of a W_HISTOGRAM file at lambda, linear between its points and clamped to its ends.
float Fixed_Spectrum(const std::vector<float>& x, const std::vector<float>& y, float lambda);

// ---------------------------------------------------------------- the correction of one observation
// What the correction of one phase in one pattern takes from the run: the pattern's models and the phase's extinction.
struct Correction_Model {
  int Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  Spectrum_Range Range;
  std::vector<float> Flux;      // c(1..60) of the Chebyshev spectrum, or the N histogram fluxes
  std::vector<int> Flux_Num;    // their parameter numbers
  std::vector<float> W;         // the histogram wavelengths (Inc_Spect >= 3)
  std::vector<float> Fixed_X, Fixed_Y;  // the W_HISTOGRAM spectrum (Inc_Spect 2)
  vx::rt::FVec<float, 12> Eff{};
  vx::rt::FVec<int, 12> Eff_Num{};
  int Ext_Model = 0, Jtyp = 1;
  vx::rt::FVec<float, 6> Ext{};
  vx::rt::FVec<int, 6> Ext_Num{};
  int Moment_Count = 0;  // the stored vector count of a +-k phase with EFF_MOMENT (0: no factor)
};
// The model of the phase in the pattern from the run data.
Correction_Model Correction_Model_Of(int pattern, int phase);

struct Correction_Result {
  float CORR = 1.0f;
  bool Warning = false;          // beyond the limiting sphere: no extinction
  std::string Warning_Text;      // 120 characters
  bool Outside_Histogram = false;
  bool Ext1_Reset = false;       // a negative Ext1 was taken as 1e-5
};

// CORR = f0 y flux eff of one observation: f0 its starting factor 4 (d/lambda)^2, ivk its propagation-vector
// number, hr its indices, s = sin(theta)/lambda, F2 its squared structure factor, nu the detector angle (degrees).
// The log-derivatives by the refined model parameters are assigned in deriv (1..npar); rec, when given, takes the
// flux, efficiency, extinction and indices as the models reach them.
Correction_Result Observation_Correction(const Correction_Model& m, float f0, int ivk, const V3<float>& hr, float s,
                                         float lambda, float F2, float nu, vx::rt::Vec<float>& deriv, int npar,
                                         Vardex_Laue_Data::Laue_Record* rec);

// The run's form: observation t of pattern p and phase ph, Laue record n; CORR(t) and DERIV are written.
Correction_Result Incident_Spectrum_Interpolate(int p, int t, int ph, const V3<float>& hr, float s, float lambda,
                                                float F2, int n);

// ---------------------------------------------------------------- the calculated intensities
// One observation of a phase, in the order the phase is walked (from its last index down).
struct Observation_In {
  int Link = 0;   // its generated reflection (0: none)
  int ICOD = 1;
  float FOBS = 0.0f, SIGM = 1.0f, Stl = 0.0f, Lambda = 0.0f;
};
struct Phase_In {
  int Npar = 0, Ngen = 0;
  std::vector<Observation_In> Observations;
  std::vector<bool> Generated_Used;      // 1..Ngen as 0..Ngen-1: an observation is matched to it
  vx::rt::FVec<float, 24> Scale{};
  vx::rt::FVec<int, 24> Scale_Num{};
  // Twin domains (N_Domains > 0): the scale of code k is Scale1 times the fraction of domain k, Scale(k + 1) for
  // k < N_Domains and what the others leave for the last; a code beyond the domains has no scale.
  int N_Domains = 0;
  Vardex_Sxtal_Intensities::Set_Input Weights;  // Iwg, Wght, Mean_Variance, Rmua, Rmub, Rmuc, Last_Chi2, W_Pat
};
// F2 of generated reflection i with its derivatives into deriv (cleared before the call).
using Generated_Structure_Factor = std::function<float(int i, vx::rt::Vec<float>& deriv)>;
// CORR of observation o (index in the walk, from 1) with Laue record n, its F2; deriv holds d ln F2 on entry and
// takes the log-derivatives of the corrections.
using Observation_Correction_Call = std::function<float(int o, int n, float f2, vx::rt::Vec<float>& deriv)>;
struct Phase_Out {
  std::vector<float> FF, CORR;  // per observation of the walk
  std::vector<float> Generated_F2;
  std::vector<float> Calculated;  // the group value where an observation closed a fitted group
  int Used = 0;                   // the running number of the last used observation
  int Observations = 0, Dropped = 0;
};
// Adds the phase's observations to the normal matrix (upper triangle) and vector: each generated reflection's F2
// once, each used observation's Ical = scale CORR F2; an observation without its reflection adds nothing, and the
// group it belongs to is dropped.
void Accumulate_Laue_Phase(const Phase_In& in, const Generated_Structure_Factor& sf,
                           const Observation_Correction_Call& corr, vx::rt::Mat<float>& rjac, vx::rt::Vec<float>& vx,
                           Phase_Out& out);

// Every Laue phase of the pattern in a cycle: FF and CORR of its observations, the Laue records, the generated
// reflections' F2, the normal matrix and vector (npar refined parameters). The extinction warning, when one was
// raised, goes to the screen once at the end.
void Calc_Laue_Intensities(int pattern, int npar, int cycle);
// The same with the structure factor of every observation by its own indices (the indices of a twin domain need not
// be equivalent to a generated reflection) and the scale of its code times its domain fraction.
void Calc_Laue_Intensities_Mag(int pattern, int npar, int cycle);
// The variant of the run: the domain-fraction one when some phase has twin domains.
void Calc_Laue_Sets(int pattern, int npar, int cycle);
bool Laue_Domain_Variant();

// ---------------------------------------------------------------- the observed/calculated listing
struct Listing_Observation {
  int h = 0, k = 0, l = 0, ivk = 0, Code = 1;
  float Fo = 0.0f, Sigma = 1.0f, FF = 0.0f, CORR = 1.0f, Mag = 0.0f, S = 0.0f, Lambda = 0.0f;
  float A = 0.0f, B = 0.0f, Phase = 0.0f;  // the calculated structure factor: real and imaginary parts, phase (radians)
  bool Linked = true;  // it has its generated reflection (without one the fit drops its group, and so does the list)
  std::string Extra;  // the observation's extra text
};
struct Listing_In {
  int Mode = 2;  // 1 final listing, 2 cycle (nothing written), 0 measuring
  int Pattern = 1, Phase = 1, Nvk = 0, Ipow = 0;
  std::vector<Listing_Observation> Observations;  // from the highest index down
  vx::rt::FVec<float, 24> Scale{};
  int N_Domains = 0;
  Vardex_Sxtal_Intensities::Set_Input Weights;  // Iwg, Wght, Mean_Variance, Rmub, Rmuc, Last_Chi2
  Vardex_Sxtal_Data::Intensity_Set_Statistics Statistics;
  int Phase_Param_Count = 0;
  // What the side files of the final listing take: the pattern's Fou and Prf, the run's Cry, its title and the job's
  // code (the bad-reflection file names the control file).
  int Fou = 0, Prf = 0, Cry = 1;
  std::string Title, Job_Code, Phase_Name;
  bool Progress = false;  // Ls2 4 with Ipr not negative: the counted observations make the progress curve
};
using Vardex_Laue_Data::Progress_Point;
struct Listing_Out {
  float RF2 = 0.0f, RF = 0.0f, RF2w = 0.0f, Chi2 = 0.0f;
  float RF2_Main = 0.0f, RF_Main = 0.0f, RF2w_Main = 0.0f, RF2_Sat = 0.0f, RF_Sat = 0.0f, RF2w_Sat = 0.0f;
  float SumF2w = 0.0f, SumF2w_Main = 0.0f, SumF2w_Sat = 0.0f;
  float Max_Dif_Sig = 0.0f;
  std::vector<float> Calculated;     // Ical of each observation (a simulation keeps it as the observation)
  std::vector<std::string> Listing;  // unit 7
  std::vector<std::string> Summary;  // unit 8
  // Mode 1: the bad-reflection file (its header and the leaders beyond 0.6 of the largest |Dif/sig|; none under Cry 4),
  // the profile file sorted by s (Prf not 0) and the Fourier records (Fou not 0), each line by line.
  std::vector<std::string> Bad, Profile, Fourier;
  std::vector<Progress_Point> Progress;
  struct Message {
    std::string Text;
    int Ivalue;
    float Rvalue;
    int Kind;
  };
  std::vector<Message> Screen;
};
// The reliability factors and chi2 of a phase's Laue set and, by mode, its lines. A factor whose denominator is 0 is
// given as 0.
Listing_Out Laue_Obs_Calc(const Listing_In& in);
// The lines of the table of corrections: its head, then one line per Laue record in increasing wavelength.
std::vector<std::string> Correction_Table(const std::vector<Vardex_Laue_Data::Laue_Record>& records);

// The run's observations of the phase in the pattern and what the listing takes of the run, for the mode.
Listing_In Laue_Listing_Input(int pattern, int phase, int mode);
// What a listing leaves: its lines go to the listing, the summary and the screen, the weighted sums, the chi2 (the
// next cycle's weights) and RF2 (the phase's R_Bragg) are kept; under Ls2 4 with Ipr not negative the progress curve
// becomes the pattern's points, and the curve of the plotted pattern is shown.
void Keep_Laue_Listing(int pattern, int phase, const Listing_Out& out);
// The curve as the pattern's points, from point 1: s in TXV, the observed intensity in Y, the calculated one in YC,
// and their number as the pattern's count of points, which it returns (0, and nothing written, without the arrays).
int Put_Progress_Curve(int pattern, const std::vector<Progress_Point>& points);
// The run's form of modes 0 and 2 (mode 1 writes the listing lines only: the end of the run writes the side files).
// It returns the chi2.
float Write_Laue_Obs_Calc(int pattern, int phase, int mode);
// The same, returning RF2 of the set: the phase's R_Bragg in the pattern.
float Laue_Phase_R_Bragg(int pattern, int phase, int mode);

}  // namespace Vardex_Laue_Intensities
