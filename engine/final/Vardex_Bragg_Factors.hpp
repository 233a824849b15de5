// Observed integrated intensities of the reflections at the end of a run, Bragg R-factors and weight fractions; owner of Bragg_Factors_Store.
#pragma once

#include <functional>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Bragg_Factors {

using vx::rt::FMat;
using vx::rt::FVec;

// Unit of the .rpa file, kept open by the set-up for the whole run.
using Vardex_Constants::Rpa_Unit;

struct Bragg_Factors_Access;  // this module's write key, defined where it writes

struct Bragg_Factors_Variables {
  // Result tables per phase and pattern, cleared at the start of the end-of-run output.
  FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> RBragg{};
  FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> BraggChi{};
  FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> SumIobs{};
  FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> RF{};
};

// Written only by this module's files and by the tests' key.
using Bragg_Factors_Store = vx::rt::Owned_State<Bragg_Factors_Variables, Bragg_Factors_Access, ::Vardex_Test_Access>;

inline constexpr const FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& RBragg =
    Bragg_Factors_Store::View.RBragg;
inline constexpr const FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& BraggChi =
    Bragg_Factors_Store::View.BraggChi;
inline constexpr const FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& SumIobs =
    Bragg_Factors_Store::View.SumIobs;
inline constexpr const FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& RF =
    Bragg_Factors_Store::View.RF;

// Restores the variables above to their defaults.
void Reset_Bragg_Factors_Variables();
void Clear_Result_Tables();

// Weight fraction (percent) and its standard deviation, per phase.
using Phase_Values = FVec<float, Vardex_Dimensions::NPHT>;

// Everything the reflection listings need of one reflection that takes part in the R-factors.
struct Reflection_Values {
  int Index = 0;  // row of the reflection in the pattern's list
  // Code: 1 the main reflection, 2 its companion (also the wavelength number).
  int h = 0, k = 0, l = 0, Code = 0, Phase = 0, Ivk = 0, Mult = 0;
  float H = 0.0f;     // FWHM
  float Y = 0.0f;     // position without instrumental shifts
  float T = 0.0f;     // position with them
  float L = 0.0f;     // intensity factor
  float D_Spacing = 0.0f;
  float F2 = 0.0f, F2_Mag = 0.0f, Corr = 0.0f, Scale = 0.0f;
  float Icalc = 0.0f, Iobs = 0.0f, Sigma_Iobs = 0.0f, Imag = 0.0f;
  float Fcalc = 0.0f, Fobs = 0.0f, Sigma_Fobs = 0.0f;
  float A = 1.0f;        // ratio of the calculated to the observed profile share
  float Sigma_F = 0.0f;  // relative deviation of the Fourier amplitudes
  float Q_Pm = 0.0f, Sigma_Q_Pm = 0.0f;  // profile-matching intensity value and its deviation
  int I1 = 0, I2 = 0;    // the point window
};

// True when the listing of the .out file shows a reflection of this code for the pattern's Ioc.
bool Is_Listed(int ioc, int code);

// Weight fractions of the phases in pattern n (inactive phases get 0); a Brindley coefficient below 1e-4 counts as 1.
void Weight_Fractions(int n, Phase_Values& WF, Phase_Values& SWF);

// Walks the reflections of phase p in pattern n: observed intensities, the stored FOBS/SIGM/BSFA values and,
// for each reflection that is not skipped, a call of each (may be empty). Then stores the phase's four results.
void Phase_Intensities(int n, int p, const std::function<void(const Reflection_Values&)>& each);

// The table "BRAGG R-Factors and weight fractions" of pattern n in the listing and the summary, and the BRAG
// lines of .rpa when Rpa >= 1.
void Write_Bragg_Table(int n, const Phase_Values& WF, const Phase_Values& SWF);

}  // namespace Vardex_Bragg_Factors
