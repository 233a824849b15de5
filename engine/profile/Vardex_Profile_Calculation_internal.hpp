// Profile calculation, shared by its sources: the point's closing step and the work helpers of the point routines.
#pragma once

#include <array>
#include <string_view>

#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Profile_Calculation::detail {

// The width given to a width that came out zero or negative.
inline constexpr float Tiny_Width = 1.0e-10f;

// The float bound with a > bound exactly where the rounded quotient a / divisor exceeds limit, for every float a
// (NaN on neither side), so that a window test needs no division: the quotient rounds monotonically in a. False
// (bound untouched) for a divisor that is not positive and finite or a limit that is not finite and at least 0.
bool Quotient_Bound(float divisor, float limit, float& bound);

// For the tests of the listings' comparison: while on, the powder points' rows of the normal equations are kept and
// added last to first when the equations are flushed, the same sums in the reverse order (off by default).
void Set_Reversed_Sums(bool on);

// Number of refined parameters that the run-sized arrays can hold.
int Refined_Count();
// Clears the entries of DERIV that the refined parameters use.
void Clear_Deriv();
// The overlap slot of reflection k.
int Slot_Of(int k);
// Whether a component of propagation vector iv of phase ph is refined, so that its satellites move (false for iv
// outside the vectors).
bool Satellite_Moves(int ph, int iv);
// d ln(LP)/dq of phase ph's Lorentz factor on pattern n at 1/d^2 = q (lambda and component: the 2theta wavelength).
float Lorentz_Log_Slope(int ph, int n, float q, float lambda, int component);
// The phase types whose F^2 comes from a magnetic kernel, alone or beside the nuclear one.
inline bool Has_Magnetic_Kernel(int jbt) {
  const int a = jbt < 0 ? -jbt : jbt;
  return a == 1 || a == 5 || a == 10 || jbt == -6;
}
// After the reflections of point i (abscissa x) of pattern n: the background derivatives, YC(i, n) = yc and, for
// observed data, the point's weight and its share of the normal equations.
void Finish_Point(int i, int n, float x, float yc, bool observed, int npar);

// The angles of a reflection of a constant-wavelength pattern, from the six metric coefficients (A..F of
// q = 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) and the wavelength, formed in double precision and each
// rounded once: a single-precision chain of a dozen roundings leaves the peak's angle a few units of its last bit off,
// which the steep flank of a narrow peak turns into parts in 1e-4 of the counts, and which another rounding of the
// same chain (a product and a sum fused into one multiply-add) moves again. Valid for q > 0 and sin^2(theta) <= 1.
struct Cw_Angles {
  bool Valid = false;
  float Q = 0.0f, Sin2 = 0.0f, Cos2 = 0.0f, Tn = 0.0f, Tan_Tt = 0.0f, Sin_Tt = 0.0f, Cos_Tt = 0.0f,
        Sint = 0.0f, Cost = 0.0f, D = 0.0f;
  double Two_Theta = 0.0;  // degrees, not rounded
  float Bragg() const { return static_cast<float>(Two_Theta); }
  // The peak's angle moved by the reflection's shifts (degrees), rounded once.
  float Peak(float shift, float own_shift = 0.0f) const {
    return static_cast<float>(Two_Theta + static_cast<double>(shift) + static_cast<double>(own_shift));
  }
};
Cw_Angles Cw_Angles_Of(const std::array<float, 6>& metric, float h, float k, float l, float lambda);

// The trigonometric terms of a reflection's angle that the position of every point needs, kept per slot.
struct Angle_Terms {
  bool Filled = false, Disp = false;
  float Tth = 0.0f, C_Disp = 0.0f, Dc_Disp = 0.0f, Sin = 0.0f, Cos = 0.0f;
};
// The terms of slot s for the angle tth (degrees), the displacement with cos 2theta when disp.
const Angle_Terms& angle_terms(int s, float tth, bool disp);

// The factor 1 - a of the asymmetry of the two functions Fa, Fb at ring slot s, kept above zero; a, for the
// derivatives.
template <typename Values>
float asymmetry_factor(const Values& val, int s, float Fa, float Fb, float& a) {
  namespace RD = Vardex_Run_Data;
  a = (val(RD::slot::Asy1) * Fa + val(RD::slot::Asy2) * Fb) / Vardex_Dimensions::TANN(s) +
      (val(RD::slot::Asy3) * Fa + val(RD::slot::Asy4) * Fb) / Vardex_Dimensions::TANN2(s);
  const float Af = 1.0f - a;
  return Af <= 0.0f ? 1.0e-4f : Af;
}

// The slopes of the asymmetry factor Af of a point at Delta from the peak: a_q, that of 1 - Af in q through the
// reflection's Q terms (when have_q), and the logarithmic slopes of Af in the position and in H, with z = Delta/H of
// the (left) width. All zero while the asymmetry does not move (moves false).
struct Asymmetry_Slopes_Type {
  float a_q = 0.0f, pos = 0.0f, h = 0.0f;
};
template <typename Values>
Asymmetry_Slopes_Type asymmetry_slopes(const Values& val, int s, bool moves, bool have_q, float delta, float hsafe,
                                       float ez, float Fa, float Fb, float Af) {
  namespace RD = Vardex_Run_Data;
  namespace PK = Vardex_Peak_Shapes;
  Asymmetry_Slopes_Type r;
  if (!moves) return r;
  float dfa = 0.0f, dfb = 0.0f;
  PK::Asymmetry_Slopes(delta / hsafe, ez, Fa, dfa, dfb);
  const float da_dz = (val(RD::slot::Asy1) * dfa + val(RD::slot::Asy2) * dfb) / Vardex_Dimensions::TANN(s) +
                      (val(RD::slot::Asy3) * dfa + val(RD::slot::Asy4) * dfb) / Vardex_Dimensions::TANN2(s);
  if (have_q) {
    const PK::Q_Terms_Type& qt = PK::Q_Terms[static_cast<size_t>(s)];
    r.a_q = (val(RD::slot::Asy1) * Fa + val(RD::slot::Asy2) * Fb) * qt.Inv_Tan +
            (val(RD::slot::Asy3) * Fa + val(RD::slot::Asy4) * Fb) * qt.Inv_Tan2;
  }
  r.pos = da_dz / (hsafe * Af);
  r.h = da_dz * (delta / hsafe) / (hsafe * Af);
  return r;
}

// What the point routine and the reflection-by-reflection pass both take of reflection k before its points: its
// phase, profile and peak position, the width it divides by, and the profile of the call set as the point routine
// sets it.
struct Reflection_Frame {
  int ph = 0;
  const Vardex_Run_Data::Phase_Pattern_Record* pp = nullptr;
  int npr = 0;
  float pos = 0.0f, hsafe = 0.0f;
  float hright = 0.0f;  // the right-hand width of the split profile
  // What every point of the reflection reads of its set-up: its intensity factor REFS(k, 3), F^2, its correction,
  // its own corrections' first number (0 unless special) and the TCH size flag of its phase.
  float intensity = 0.0f, ff = 0.0f, corr = 0.0f;
  int icod = 0, size_flag = 1;
  // The width that scales the offset of a point: the split profile takes its right-hand width right of the peak.
  float side_width(float delta) const { return npr == 11 && delta > 0.0f ? hright : hsafe; }
};

// False when the reflection's phase takes no part in the pattern.
bool frame_reflection(int k, int n, const Vardex_Run_Data::Pattern_Record& pat,
                      Vardex_Peak_Shapes::Profile_Current_Type& pc, Reflection_Frame& f);
// The same with what the point routines read of its set-up (Reflection_Frame's intensity to size_flag); the frame
// alone leaves them at their defaults.
bool frame_reflection_of_points(int k, int n, const Vardex_Run_Data::Pattern_Record& pat,
                                Vardex_Peak_Shapes::Profile_Current_Type& pc, Reflection_Frame& f);
// The same within a point loop, for a reflection whose set-up that loop made: the first of its points frames it,
// the later ones take the frame and its stores back.
// The frame is the loop's kept one or, outside a loop, scratch filled anew; nullptr when the phase takes no part.
const Reflection_Frame* frame_reflection_of_loop(int k, int n, const Vardex_Run_Data::Pattern_Record& pat,
                                                 Vardex_Peak_Shapes::Profile_Current_Type& pc,
                                                 Reflection_Frame& scratch);
// The set-up of reflection k of pattern n in the running point loop: its frame is formed anew.
void Note_Loop_Reflection(int k, int n);

// The slot's stored row in contiguous form, for the points: the non-zero entries of DERSTO(s, .) in order.
void store_row(int k, int n, int s, int npar);

// A reflection left out of this cycle must not carry last cycle's intensity or derivatives into the points.
void forget_reflection(int k, int n);

// The slot's derivative of the position in q, from its 2theta term and the reflection's dpos/d2theta; true when the
// slot has q terms at all.
bool set_q_position(int s);

// The listing line of a width fixed for a phase at its reflection's abscissa (2theta, energy or Q).
void width_message(std::string_view what, float position, int phase, std::string_view fix);

// The phase of reflection k when it takes part in pattern n, else 0.
int contributing_phase(int k, int n);

// A reflection of a time-of-flight, energy or Q pattern left out of this cycle: its factor and its slot's
// derivatives cleared (those cycles read the slot itself, not a stored row).
void clear_reflection(int k, int n);

// dF^2/dH_j of satellite k at H = hr, by a central difference of the magnetic kernel's value (s2 from the metric
// of the point): the phases, the form factor and the direction of the interaction vector all move with k.
std::array<float, 3> satellite_f2_slopes(int n, int k, int ph, int offset, const vx::rt::V3<float>& hr,
                                         const Vardex_Microstructure::Metric_Coefficients& metric);

// The phase types whose structure factors this build carries.
bool jbt_available(int jbt);

// F^2 of a reflection of a magnetic (Jbt +-1) or crystal-and-magnetic (Jbt +-10) phase given by its symbol or by
// operators: a satellite is magnetic alone; a fundamental reflection of a combined phase takes the nuclear part
// and, with magnetic matrices and no propagation vectors, the magnetic part, which BK keeps beside it.
void magnetic_phase_f2(int n, int k, int ph, int offset, int iv, const vx::rt::V3<float>& hr, float s2, float& f2);
// F^2 of a reflection of a modulated phase (Jbt +-15): the supercell sum and, on a satellite of a vector that
// moments follow (with magnetic matrices), the magnetic part, which BK keeps beside it.
void Modulated_F2(int n, int k, int ph, int offset, int iv, const vx::rt::V3<float>& hr, float s2, float& f2);

// A satellite whose propagation vector is refined has moved since its intensity factor was taken: REFS(k,3)
// follows it to where it now is (moment weight, multiplicity, Lorentz-polarisation factor, as at set-up).
void Refresh_Satellite_Factor(int n, int k, int ph, int iv, float sin2, float sint, float cost, float two_theta,
                              int component);
// magnetic_phase_f2 of a magnetic phase's reflection k and, with a refined propagation vector, the slopes of its
// F^2 along the vector's refined components at fixed q, kept in slot s for the points (the shares through q, the
// Lorentz factor's among them, go with the cell's).
void Magnetic_F2_With_Slopes(int n, int k, int s, int ph, int offset, int iv, const vx::rt::V3<float>& hr, float s2,
                             const Vardex_Microstructure::Metric_Coefficients& metric, float& f2);

// Crystal_F2 of a satellite (iv not 0) of a crystal phase (Jbt 0, 6, +-4) at q and, with a refined propagation
// vector, the slopes of its intensity along the vector's refined components, kept in slot s for the points: F^2's
// own at fixed s2 (its share through s2 goes with the cell's, through q, and so does the Lorentz factor's). DERIV
// holds only the kernel's derivatives of the value afterwards.
void Crystal_Satellite_F2_With_Slopes(int n, int k, int s, int ph, int iv, const vx::rt::V3<float>& hr, float s2,
                                      float& f2);

// The derivative entries of one reflection into DERIV: a refined parameter's entry is its multiplier times the
// derivative with respect to the value.
struct Entries {
  int Npar = 0;
  const Vardex_Run_Data::Phase_Pattern_Record& Pp;
  const Vardex_Run_Data::Pattern_Record& Pat;
  void add(int num, float code, float v) const;
  // The entry of the phase-and-pattern slot place.
  void slot(int place, float v) const;
  // The entry of the pattern's global slot j.
  void global(int j, float v) const;
};
// The entries of a 2theta reflection of intensity N that its peak shape does not change: the scale, the pattern's
// zero, displacement and wavelength, the phase's own zero and displacement, and the cell (dq/d(value): the point
// multiplies them by the derivative of its value with respect to q).
void Cw_Peak_Entries(const Entries& e, float N, float tn, float c_disp, float sin2t, float H, float K, float L);
// The scale's entry of a reflection of intensity N (none while the scale is 0).
void Scale_Entry(const Entries& e, float N);
// The cell's entries of reflection H: dq/d(value) of each metric coefficient, which the points weigh with the
// slopes of their value in q.
void Cell_Entries(const Entries& e, float H, float K, float L);

// Where a 2theta reflection's width entries go: its phase, its propagation vector (0: none), the first slot of its
// special-reflection corrections (0: none) and whether it takes the second wavelength's U, V, W.
struct Width_Entry_Places {
  int Phase = 0, Vector = 0, Icod = 0;
  bool Second_Set = false;
};
// The entries of a 2theta reflection of intensity N that move its position or widths alike in every peak shape:
// the propagation vector (dq/dk = dq_dk), the shift model, U, V, W, the Gaussian size, the strain (strain_factor
// times each strain derivative) and the special-reflection corrections.
void Cw_Width_Entries(const Entries& e, const Width_Entry_Places& at, const std::array<float, 3>& dq_dk, float N,
                      float tn, float cos2, float cost, float strain_factor);

// The last entries of 2theta reflection k of pattern n at overlap slot s: the asymmetry parameters when asym, then
// the reflection's row of derivatives is kept for its points.
void Close_Cw_Entries(const Entries& e, int k, int n, int s, float N, float tn, bool asym);

// The resolution file's values for pattern n (all zero when the pattern has none).
const Vardex_Resolution_File::Resolution_Entry& Instrument_Of(const Vardex_Run_Data::Pattern_Record& pat, int n);

// F^2 of reflection k of a crystal-structure phase ph (Jbt 0) or rigid-body phase (Jbt +-4) at H = hr; other phase
// types leave f2 as it is.
void Crystal_F2(int n, int k, int ph, const vx::rt::V3<float>& hr, float s2, float& f2);
// Crystal_F2 starting from and kept in FF(k, n), as the points read it.
float Stored_Crystal_F2(int n, int k, int ph, const vx::rt::V3<float>& hr, float s2);

// What the cell moves in the F^2 of the reflection just calculated besides s2, times its corrections corr: the
// rigid-body kernel's derivatives by the metric coefficients at fixed s2 for a rigid-body phase, zeros otherwise.
std::array<float, 6> Rigid_Cell_Terms(const Vardex_Run_Data::Phase_Record& phase, float corr);

// The slopes in q = 1/d^2 of the strain, size and shift models of reflection k (wavelength wl) of phase ph, zeros
// when the phase has no models: a central difference along the whole metric scaled, which is the cell's one
// direction in a cubic phase and the radial part of it in the others. The shift model takes d as its abscissa on
// time-of-flight banks (in_d) and 1/d on energy-dispersive ones.
struct Model_Q_Slopes {
  float dS = 0.0f, dFs = 0.0f, dSh = 0.0f;
};
Model_Q_Slopes Model_Slopes_In_Q(int n, int k, int wl, float H, float K, float L, int ph, float q,
                                 const Vardex_Microstructure::Metric_Coefficients& metric, bool in_d);

}  // namespace Vardex_Profile_Calculation::detail
