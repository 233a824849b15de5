// Engine constants: pi and the angle conversions, the peak-shape numbers and the units of the job's files, each once.
#pragma once

namespace Vardex_Constants {

// ---- pi and angles ----
// The float forms are the doubles rounded once; the engine's single-precision results are computed with exactly
// these values, so a float expression takes the float constant and a double expression the double one.

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr float Pi_F = static_cast<float>(Pi);
inline constexpr float Two_Pi_F = 2.0f * Pi_F;
inline constexpr double Half_Pi = Pi / 2.0;
inline constexpr double Two_Pi = 2.0 * Pi;
// Pi to fifteen figures, a different double: the reflection generator sizes its search and limits its angles with it.
inline constexpr double Pi_15 = 3.14159265358979;
// 2 pi to fifteen figures, as the background filter's transforms were published with it.
inline constexpr double Two_Pi_15 = 6.28318530717959;

inline constexpr double Deg_Per_Rad = 180.0 / Pi;
inline constexpr float Deg_Per_Rad_F = static_cast<float>(Deg_Per_Rad);
inline constexpr double Rad_Per_Deg = Pi / 180.0;
inline constexpr float Rad_Per_Deg_F = static_cast<float>(Rad_Per_Deg);
// Degrees per radian to seven figures (57.29578): as a float it is Deg_Per_Rad_F, as a double it is not; the
// axial-divergence kernel's double form keeps it.
inline constexpr double Deg_Per_Rad_7 = 57.29578;
// Degrees per radian to six figures (57.2958f), a different float: the position corrections, the reflection
// order and the profile file turn their angles with it.
inline constexpr float Deg_Per_Rad_6_F = 57.2958f;
// Twice the degrees per radian (360/pi), which turns 2theta in degrees into theta in radians, and the same to eight
// figures (114.59155f, a different float) with which the profile's layer broadening and wavelength derivative work.
inline constexpr float Two_Deg_Per_Rad_F = static_cast<float>(2.0 * Deg_Per_Rad);
inline constexpr float Two_Deg_Per_Rad_8_F = 114.59155f;
// Square degrees per square radian to eight figures (3282.8064f), with which the libration tensors are listed.
inline constexpr float Deg2_Per_Rad2_8_F = 3282.8064f;

static_assert(Pi_F == 3.14159265f && Two_Pi_F == 6.28318531f && Deg_Per_Rad_F == 57.29578f);
static_assert(Rad_Per_Deg_F == 0.017453292f);
static_assert(static_cast<float>(Deg_Per_Rad_7) == Deg_Per_Rad_F && Two_Deg_Per_Rad_F == 114.59156f);
static_assert(Two_Pi == 6.283185307179586 && Two_Pi_15 != Two_Pi);
static_assert(Pi_15 != Pi && Deg_Per_Rad_6_F != Deg_Per_Rad_F && Two_Deg_Per_Rad_8_F != Two_Deg_Per_Rad_F);

// ---- peak shapes ----
// The Gaussian and Lorentzian normalisations to the eight figures the profiles use (a double kernel keeps those
// figures); the float forms equal the floats of the exact values.

inline constexpr double Two_Over_Pi = 0.63661975;            // 2/pi
inline constexpr double Two_Sqrt_Ln2_Over_Pi = 0.93943727;   // 2 sqrt(ln 2 / pi)
inline constexpr double Two_Sqrt_Ln2 = 1.6651093;            // 2 sqrt(ln 2)
inline constexpr float Two_Over_Pi_F = static_cast<float>(Two_Over_Pi);
inline constexpr float Two_Sqrt_Ln2_Over_Pi_F = static_cast<float>(Two_Sqrt_Ln2_Over_Pi);
inline constexpr double Ln2 = 0.69314718055994530942;
inline constexpr float Ln2_F = static_cast<float>(Ln2);
inline constexpr float Four_Ln2_F = static_cast<float>(4.0 * Ln2);
// One unit in the last place below the float of sqrt(pi): the agreement's Gaussian normalisation divides by it.
inline constexpr float Sqrt_Pi_F = 1.7724538f;

static_assert(Two_Over_Pi_F == 0.63661975f && Two_Sqrt_Ln2_Over_Pi_F == 0.93943727f && Ln2_F == 0.6931472f &&
              Four_Ln2_F == 2.7725887f);

// ---- units of the job's files ----

// The job-file opener gives each file its unit; the modules that write or read a file use the same name.
inline constexpr int PCR_Unit = 1;          // code.pcr, the control file
inline constexpr int Rpa_Unit = 2;          // code.rpa, kept open for the whole run
inline constexpr int Symmetry_Unit = 3;     // code.sym
inline constexpr int Data_Unit = 4;         // the pattern's data file
inline constexpr int Listing_Unit = 7;      // code.out
inline constexpr int Summary_Unit = 8;      // code.sum
inline constexpr int Bac_Unit = 12;         // the background file .bac
inline constexpr int Resolution_Unit = 13;  // the instrumental resolution file .irf
inline constexpr int Prf_Unit = 17;         // the profile file .prf
inline constexpr int Correction_Unit = 25;  // the intensity-correction file .cor
inline constexpr int Magnetic_Domain_Unit = 30;  // code_mdom.hkl, the magnetic-domain contributions
inline constexpr int Log_Unit = 34;         // the log file that takes the screen lines
inline constexpr int Background_Profile_Unit = 99;  // an additional background profile .bac
inline constexpr int Ort_Unit_Base = 139;           // code<phase>.ort of a rigid-body phase: unit 139 + phase

}  // namespace Vardex_Constants
