// Reflection lists of the powder patterns: generation, ordering by position, Lorentz-polarisation and texture factors.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Reflections {

using vx::rt::M3;
using vx::rt::V3;

// Phase number that asks Sort_Reflections for the whole list of a pattern.
inline constexpr int All_Phases = 1000;

// Fields of a packed reflection code of the lists: phase (phases 9 and above are coded negative), wavelength
// component and indices.
struct Reflection_Code {
  int phase = 0, wavelength = 0, h = 0, k = 0, l = 0;
};
inline Reflection_Code Decode_Reflection_Code(int code) {
  const int a = std::abs(code);
  Reflection_Code r;
  r.phase = (a >> 27) + (code < 0 ? 8 : 0);
  r.wavelength = (a >> 24) & 7;
  r.h = ((a >> 16) & 255) - 128;
  r.k = ((a >> 8) & 255) - 128;
  r.l = (a & 255) - 128;
  return r;
}

// Reciprocal-metric coefficients of the phase in the pattern in the layout of the correction routines: A, B, C on
// the diagonal and the hk, hl, kl coefficients at (1,2), (1,3), (2,3).
M3<float> Metric_Matrix(int phase, int pattern);

// How many independent reflections (one per orbit of the Laue class, none absent, indices within -128..127) lie
// at least between sin(theta)/lambda s_lo and s_hi, from the cell and the group alone; never more than there
// are. The generation refuses with it a list that cannot fit before it searches the indices.
double Reflections_At_Least(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                            double s_lo, double s_hi);

// Thompson-Cox-Hastings FWHM H and mixing eta from the Gaussian and Lorentzian FWHMs.
void Tch_Fwhm_Eta(float HG, float HL, float& H, float& eta);

// The terms of a time-of-flight entry's widths: the bank's coefficients with the instrument's (GauSiz joined to
// Sig-2 and LStr to Gam-1), LorStr, the entry's own instrumental terms, the strain S and size Fs of the phase's
// models and the corrections of a special reflection (0 for any other entry).
struct Tof_Width_Terms {
  float Sig0 = 0.0f, Sig1 = 0.0f, Sig2 = 0.0f, Gam0 = 0.0f, Gam1 = 0.0f, Gam2 = 0.0f, Xi = 0.0f;
  float GGI = 0.0f, CCI = 0.0f, Strain = 0.0f, Size = 0.0f;
  float D_HG2 = 0.0f, D_HL = 0.0f, Del_U = 0.0f, Del_Y = 0.0f;
  float Layer = 0.0f;  // a layered phase's broadening as a Gaussian FWHM, Dtt1 d^2 times the layer term
};
// The Gaussian variance, the Lorentzian FWHM and the strain's own FWHM 2.35482 sqrt|S| at d; the reflection lists
// and the cycles take them from here, so that the set-up's windows are those of the first cycle.
struct Tof_Widths {
  float Sig_Sq = 0.0f, Gamma = 0.0f, Strain_Fwhm = 0.0f;
};
Tof_Widths Tof_Tch_Widths(const Tof_Width_Terms& t, float d);
// A layered phase's broadening (reciprocal units) of the reflection (h, k, l) of spacing d: l c*^2 d for a layer
// along c when the reflection leaves the stacking row, else 0 (and 0 for a phase without layers).
float Layer_Term(int phase, float h, float k, float l, float d);

// The symbol of the group that keeps only the lattice centring of a magnetic phase: the lattice letter of the
// phase's symbol followed by its Laue class in spaced form (" -1" for a class not in the table).
std::string Lattice_Laue_Symbol(std::string_view symbol, std::string_view laue);

// Patterns whose abscissa is Q = 2 pi/d (Uni 3) or 1/d (Uni 4): the factor c of the abscissa c/d (0 for any other
// unit), the Gaussian and Lorentzian FWHMs of phase K at 1/d = sq, c (W + GauSiz + V sq + U sq^2) and, for the TCH
// profile, c (Y + X sq), which the reflection lists and the cycles share so that the set-up's windows are those of
// the first cycle, and the refusal of what such a pattern does not carry for the phase.
float Q_Abscissa_Factor(int uni);
struct Q_Widths {
  float HG = 0.0f, HL = 0.0f;
};
Q_Widths Q_Pattern_Widths(int pattern, int phase, float sq);
// The zero of a pattern as its peaks take it: its own and its resolution file's. A peak in Q or 1/d stands at it
// plus c/d, for the profile's points, the reflections' windows and the agreement's alike.
float Pattern_Zero(int pattern);
// Where a peak of a pattern stands, for every user of it alike (the list's generation and its file, the windows of
// points, the profile, the agreement and the files of the end): one place, so that no window is centred off its
// peak. A 2theta pattern: the first displacement term goes with cos 2theta in a transmission geometry (Job 1 or 3,
// Ilo 3 or -2), with cos theta otherwise; the zero, SyCos and SySin are the pattern's with the phase's own (phase 0
// or none: the pattern's alone).
bool Displacement_On_Cos_2Theta(int pattern);
struct Cw_Displacement {
  float zero = 0.0f, sy_cos = 0.0f, sy_sin = 0.0f;
  bool cos_2theta = false;
};
Cw_Displacement Cw_Displacement_Of(int pattern, int phase);
// The factors of SyCos and SySin at 2theta r (degrees): cos 2theta or cos theta, and sin 2theta.
struct Cw_Angle_Terms {
  float c_disp = 0.0f, sin_2theta = 0.0f;
};
Cw_Angle_Terms Cw_Displacement_Terms(float r, bool cos_2theta);
// The peak of reference position r (2theta with the phase's shift) with its displacements, summed in double and
// rounded once, so that no rounding of the sum moves a window's edge over a point; with the terms at r made once.
float Cw_Peak_Position(float r, const Cw_Displacement& d, const Cw_Angle_Terms& t);
float Cw_Peak_Position(float r, const Cw_Displacement& d);
// The displacement alone at the abscissa x, which separates a point's abscissa from its angle without the shifts.
float Cw_Displacement_At(float x, const Cw_Displacement& d);
// A time-of-flight or energy bank: its zero (Pattern_Zero) and its quadratic term, the refined Dtt2 with the
// instrument's. A time-of-flight peak of reference r = Dtt1 d stands at zero + r + Dtt2 d^2 (the crossover profile 10
// of the phase keeps r, which holds its whole position); an energy peak at zero + r + Dtt2 / d^2.
struct Bank_Calibration {
  float zero = 0.0f, quadratic = 0.0f;
};
Bank_Calibration Bank_Calibration_Of(int pattern);
inline float Tof_Peak_Position(float r, float d, const Bank_Calibration& b, bool crossover) {
  return crossover ? r : b.zero + r + b.quadratic * d * d;
}
inline float Energy_Peak_Position(float r, float d, const Bank_Calibration& b) {
  return b.zero + r + b.quadratic / (d * d);
}
// The position of entry k of pattern n from its stored reference position and d (REFS(k,2), REFS(k,4)), in the
// pattern's unit.
float Peak_Position(int pattern, int k);
// The window of entry k of pattern n, for every user of it (the list's making, the ordering, the agreement factors,
// the files of the end): its centre where the profile puts the peak and its extent below and above it, Wdt times the
// entry's width (the split profile's right width above it, a time-of-flight bank's decay tails on each side).
struct Entry_Window {
  float x = 0.0f, low = 0.0f, high = 0.0f;
};
Entry_Window Window_Of_Entry(int pattern, int k);
// Whether a point whose distance from a peak, over the width of the peak's side there, squared, is x2 lies beyond the
// peak's window of wdt widths (the extent Window_Of_Entry gives it): every per-point cut of a peak is this one.
inline bool Beyond_Window(float x2, float wdt) { return x2 > wdt * wdt; }
// The abscissae between which a list of a pattern in Q or 1/d takes the phase's peaks: the range widened at each
// end by the reach of a peak there (twice its window, six times with propagation vectors), as a 2theta list takes
// those beyond its end, so that the first and last points hold the tails of the reflections just outside.
void Q_Generation_Window(int pattern, int phase, float& xmin, float& xmax);
void Check_Q_Pattern_Phase(int phase, int pattern);
// The correction factor 1 of entry n of a pattern in Q or 1/d, which its set-up forms no correction for.
void Keep_Neutral_Correction(int pattern, int n);

// Whether a refined value of the job places the peaks of pattern p: a cell constant, a shift of a phase, a
// propagation vector, or the pattern's zero, displacements, calibration constants or wavelength.
bool Positions_Refined(int pattern);

// The relative reach in d by which a generated list whose positions are refined goes beyond its window at each
// end: the reflections that the refined cell, zero and instrument bring into the range are in the list from the
// start, and the ordering gives points only to those a list generated with the current values would hold. A cell
// refined from a start this far off ends with the list of a start at the truth.
inline constexpr float Refined_Position_Reach = 0.01f;
// That reach for pattern p: 0 when no refined value moves its peaks, so that such a list is what it always was.
float Generation_Reach(int pattern);

// The entries a list of the phase would take if it were generated (or read from its file) now: the scattering
// vectors whose sin(theta)/lambda lies in [s_min, s_max] and whose peaks stand in [x_min, x_max] (with the zero and
// the shifts), every position of the s window for a generated phase with propagation vectors. A list in 2theta, time
// of flight or energy (by_window) also holds every entry whose window (Window_Of_Entry) reaches a point of the range
// [reach_min, reach_max], wherever its peak stands: the first and last points carry the tails of the reflections just
// outside. From the current cell, widths and instrument, without the reach above.
struct Generation_Window {
  float s_min = 0.0f, s_max = 0.0f, x_min = 0.0f, x_max = 0.0f;
  float reach_min = 0.0f, reach_max = 0.0f;
  bool every_position = false, by_window = false;
  // Whether the position test holds an entry whose window stands at x, low below and high above it.
  bool Holds_Position(float x, float low, float high) const {
    if (every_position || (x >= x_min && x <= x_max)) return true;
    return by_window && x - low <= reach_max && x + high >= reach_min;
  }
  // Whether only its window, not its position, can hold an entry at x: its widths decide.
  bool Needs_Window(float x) const { return !every_position && !(x >= x_min && x <= x_max) && by_window; }
};
Generation_Window Generation_Window_Of(int pattern, int phase);

// Appends the phase's reflections for the pattern to the pattern's list (after the blocks of the phases
// before it), records their count and orders the block by position. max_reflections is MaxREFLX.
void Generate_Reflections(int pattern, int max_reflections, int phase);

// What the end of the run observed of a reflection of pattern n, kept with the pattern's list for the files of
// other programs: the observed intensity over the scale (BSFA), the observed value and its sigma (FOBS, SIGM),
// and for a listed phase the number of the reflection the k-th listed entry came from (FHASEN).
void Keep_Observed_Intensity(int h, int n, float value);
void Keep_Observed_Value(int k, int n, float value);
void Keep_Observed_Value(int k, int n, float value, float sigma);
void Keep_Observed_Source(int k, int n, int h);

// Relative distance within which two reflections' positions count as one when the list is ordered: well above the
// few single-precision units a rounding moves a position by, well below any separation a pattern resolves.
inline constexpr float Coincident_Position = 1.0e-6f;

// Orders the phase's block of the pattern's list (phase 1..16) or the whole list (All_Phases) by reference
// position, moving every per-entry value with its entry. Equal positions (within Coincident_Position of
// themselves) keep their order.
void Sort_Reflections(int pattern, int capacity, int phase);

// Keeps the entries of the pattern's whole list for which keep(k) holds, in their order, and drops the others,
// moving every per-entry value with its entry and counting the drop from each phase's block; keep has an element
// for each entry, from index 1. Returns the number kept.
int Keep_Reflections(int pattern, const std::vector<bool>& keep);

// Intensity factor of one reflection and wavelength component (1 or 2) of a 2theta pattern: Lorentz,
// polarisation, absorption, illuminated length and sample geometry, times the pattern's intensity correction.
void Lorentz_Polarization_Factor(int phase, int pattern, float d, float sin_theta, float cos_theta, float position,
                                 float& factor, int component);

// The intensity factor REFS(k,3) of entry k of the pattern with its Lorentz factor taken again where the cycle has
// just put the entry (the arguments as Lorentz_Polarization_Factor takes them): the list took the factor once, at
// the starting cell, and a refined cell, wavelength or instrument constant moves the peaks away from it. The first
// pass after the list was made keeps what else the stored value holds (multiplicity, layer and moment weights, a
// given intensity) and returns it unchanged; a later pass takes the factor again only where the entry moved.
float Followed_Intensity_Factor(int phase, int pattern, int reflection, float d, float sin_theta, float cos_theta,
                                float position, int component, float stored);

// The weight of a phase's satellites in their intensity factor: the vector count for effective moments of a
// doubled vector list (Nvk given negative with EFF_MOMENT), 1 otherwise.
float Satellite_Moment_Weight(int phase);

// The pattern's intensity correction at the abscissa: table, polynomial, or 1 when it has neither.
void Intensity_Correction(int pattern, float position, float& correction);
// The time-of-flight branch of Lorentz_Polarization_Factor: sin theta of the bank times d^4, times the correction.
void Tof_Lorentz_Factor(int pattern, float d, float position, float& factor);

// Texture, overall temperature, microabsorption and wavelength-weight factor of one reflection of a 2theta
// pattern: stored in CORR(reflection, pattern), multiplied into value and, when deriv_flag is non-zero,
// into the derivatives of value, to which the derivatives of the factor's own parameters are added.
// metric holds A, B, C on the diagonal and the hk, hl, kl coefficients at (1,2), (1,3), (2,3).
void Preferred_Orientation_Cw(int pattern, int component, int reflection, int phase, float q2, float s2,
                              const V3<float>& h, const M3<float>& metric, float sin2_theta, float& value,
                              int deriv_flag);

// While one lives (a pass without derivatives, in which the cell, the texture's values and the group stay as they
// are), Preferred_Orientation_Cw takes the texture factor of a reflection whose phase, indices and 1/d^2 (their bits)
// it met among its last few instead of averaging again: a reflection's second wavelength has its first's. The Wright
// average, which reads the angle, is formed every time.
class Texture_Pass_Scope {
 public:
  Texture_Pass_Scope();
  ~Texture_Pass_Scope();
  Texture_Pass_Scope(const Texture_Pass_Scope&) = delete;
  Texture_Pass_Scope& operator=(const Texture_Pass_Scope&) = delete;
};

// The factor of a time-of-flight reflection, A P B E (absorption at the wavelength of the reflection, texture,
// overall temperature, extinction), stored, applied and differentiated as Preferred_Orientation_Cw does.
void Preferred_Orientation_Tof(int pattern, int reflection, int phase, float q2, float s2, const V3<float>& h,
                               const M3<float>& metric, float& value, int deriv_flag);

// The factor of an energy-dispersive reflection, P B (texture about direction 1 from the reflection's own indices,
// overall temperature), stored, applied and differentiated as Preferred_Orientation_Cw does; Nor 0 and 1 only.
void Preferred_Orientation(int pattern, int reflection, int phase, float q2, float s2, const V3<float>& h,
                           const M3<float>& metric, float& value, int deriv_flag);

}  // namespace Vardex_Reflections
