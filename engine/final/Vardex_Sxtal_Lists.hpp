// Observed and calculated lists of the single-crystal sets: the per-reflection comparison, the bad-reflection
// file, the profile-file list, the Fourier lines and the reliability factors of a set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Sxtal_Lists {

struct Sxtal_Lists_Access;  // this module's write key, defined where it writes

// The unit of a single-crystal pattern's Fourier file (opened as job file 7), which the lists write line by line.
inline constexpr int Fourier_Unit = 9;

// What the lists read and leave of one set (the reader's sums, its kind, its chi2): the caller keeps it with the
// set and hands it to every call.
struct Set_Record {
  int iPow = 0, Itypdata = 0;
  int Count = 0;             // reflections of the set (its block)
  int Count_Before = 0;      // reflections of the phases before it in the pattern (the blocks above)
  int Count_All_Phases = 0;  // reflections of every phase of the pattern (the lambda/2 companions lie below)
  int Nobserv = 0, Phase_Param_Count = 0;
  float Mean_Variance = 1.0f;
  float Sum_Gobs = 0.0f, Sum_Root_Gobs = 0.0f, Sum_Gobs_Fund = 0.0f, Sum_Root_Gobs_Fund = 0.0f;
  float Sum_Gobs_Sat = 0.0f, Sum_Root_Gobs_Sat = 0.0f, Sum_Flip = 0.0f, Sum_W_Flip2 = 0.0f;
  // Left by every call.
  float Set_Chi2 = 1.0f;
  float Sum_W_Obs2 = 0.0f, Sum_W_Obs2_Fund = 0.0f, Sum_W_Obs2_Sat = 0.0f;
};

// The factors of one call.
struct Factors {
  float R1 = 0.0f, RF = 0.0f, RF2w = 0.0f, Chi2 = 0.0f, RFlip = 0.0f, RFlipW = 0.0f;
  float RF2_Fund = 0.0f, RF_Fund = 0.0f, RF2w_Fund = 0.0f, RF2_Sat = 0.0f, RF_Sat = 0.0f, RF2w_Sat = 0.0f;
  bool Few_Observations = false;  // Nobserv - P below 1: chi2 divided by 1
};

struct Sxtal_Lists_Variables {
  // The largest absolute weighted difference of the last mode-0 call, whichever set it was.
  float Max_Dif_Sig = 0.0f;
  // The factors of the last call for each set of the run.
  std::vector<Factors> Run_Factors;
};

using Sxtal_Lists_Store = vx::rt::Owned_State<Sxtal_Lists_Variables, Sxtal_Lists_Access, ::Vardex_Test_Access>;
inline constexpr const float& Max_Dif_Sig = Sxtal_Lists_Store::View.Max_Dif_Sig;
void Reset_Sxtal_Lists_Variables();

// The sums of the included reflections of a call (all, fundamental, satellite).
struct Call_Sums {
  float Abs_Diff[3] = {}, W_Diff2[3] = {}, Root_Diff[3] = {}, W_Obs2[3] = {};
};

// The factors of the sums: a zero denominator gives 0; chi2 is divided by max(1, Nobserv - P).
Factors Reliability_Factors(const Set_Record& set, const Call_Sums& sums, bool with_vectors);

// The standard deviation of the observed modulus Fo = Fc r of a reflection of scale u and correction y, from the
// sigma of Gobs: max(0.001 Fo, Fo sigma / (2 Gobs)), the propagated sigma.
float Fourier_Sigma(float fo, float gobs, float sigma);

// One line of the Fourier file in the layout of |Fou| (1-6; empty otherwise).
std::string Fourier_Line(int fou, int h, int k, int l, float a, float b, float fc, float phi, float fo, float sigf,
                         float s, std::string_view mark);

// Compares every reflection of the phase's set in the pattern with its calculated value: mode 2 the statistics
// only, mode 0 also the largest weighted difference and the factors on the screen and the listing, mode 1 every
// list and file (listing, bad reflections unless Cry is 4, the profile-file list when Prf is set, the Fourier
// lines when Fou is set) and the factors on the listing and the summary. Updates the set's chi2 and weighted
// sums. Under Cry 4 the calculated values are the observed ones and the set is written as a simulated .int file.
Factors Write_Sxtal_Obs_Calc(int pattern, int phase, int mode, Set_Record& set);

// The reader's part of the set of the phase in the pattern: its kind, its statistics and the reflection counts,
// count(phase, pattern) for each phase's share of the pattern. The rest is left at its start value.
Set_Record Stored_Set_Record(int pattern, int phase, int (*count)(int phase, int pattern));
// The set of the phase in the pattern as the run holds it: the reader's sums, its block of reflections and the
// refined parameters of the phase; its chi2 is the last one the run kept.
Set_Record Run_Set_Record(int pattern, int phase);
// The list of the run's set in the mode for the cycle: the set's chi2 and factors are kept with the set's
// agreement sums for the next evaluation and the reports; returns the chi2.
float Run_Sxtal_Obs_Calc(int pattern, int phase, int mode, int cycle);
// The factors the run's set last gave.
const Factors& Last_Factors(int pattern, int phase);

}  // namespace Vardex_Sxtal_Lists
