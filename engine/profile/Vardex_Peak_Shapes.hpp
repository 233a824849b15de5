// Peak-shape functions: normalised profiles, pseudo-Voigt blocks, TCH widths, asymmetry and profile chain factors; owner of Peak_Shapes_Store.
#pragma once

#include <cmath>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Peak_Shapes {

using Vardex_Constants::Four_Ln2_F;
using Vardex_Constants::Two_Over_Pi_F;
using Vardex_Constants::Two_Sqrt_Ln2_Over_Pi_F;

// The reflection being evaluated at the current point; every point routine fills it before calling the profiles.
struct Profile_Current_Type {
  int Phase_Index = 1;
  Vardex_Dimensions::Logical Asym_Active = 0;  // true (-1) when the asymmetry corrections apply
  int Axial_Option = 0;
  int Axial_Slot = 0;  // overlap slot whose quadrature-node terms the axial profile may keep (0: none)
  float Delta = 0.0f;
  float Fwhm = 0.0f;
  float Fwhm_Right = 0.0f;
  float Dlog = 0.0f;
  float Trip_W1 = 0.0f;
  float Trip_W2 = 0.0f;
  float Trip_Offset = 0.0f;
  float Sl = 0.0f;
  float Dl = 0.0f;
  float X_Point = 0.0f;
  float Position = 0.0f;
  float dP_dPos = 0.0f;
  float dP_dFwhm = 0.0f;
  float dP_dEta = 0.0f;
  float dP_dSl = 0.0f;
  float dP_dDl = 0.0f;
  float Tof_Alpha = 0.0f;
  float Tof_Beta = 0.0f;
  float Tof_Fwhm = 0.0f;
  float Tof_Eta = 0.0f;
  float Tof_Kappa = 0.0f;
  float Tof_D = 0.0f;
};

// Per overlap slot: derivatives in q = 1/d^2 of 2theta, position, HG, HL, 1/tan theta, 1/tan 2theta and N.
struct Q_Terms_Type {
  float Tth = 0.0f, Pos = 0.0f, HG = 0.0f, HL = 0.0f, Inv_Tan = 0.0f, Inv_Tan2 = 0.0f, Intensity = 0.0f;
};

// Normalised profile (unit area in the abscissa) of profile npr at x = (Delta/H)^2; sets Profile_Current.Dlog.
float Profile_Value(int n, int npr, float x, float position);
// The same value, for callers that need no derivatives: the axial-divergence profiles (7 and 12) leave Profile_Current's
// slopes dP_dPos to dP_dDl as they were and keep node terms of their own, so that callers that take the points of one
// reflection after another pay for its quadrature nodes once.
float Profile_Value_Alone(int n, int npr, float x, float position);
// Its values for an axial-divergence profile (7 or 12) at count points of one reflection: value(i) at the abscissa
// two_theta(i), the other fields of Profile_Current those of the reflection; each the value of its own call.
void Axial_Values_Alone(int n, const float* two_theta, int count, float position, float* value);

// Pseudo-Voigt of unit FWHM: value (unit area), minus its slope in x, its eta derivative; unit-height forms.
inline float Pseudo_Voigt_Value(float eta, float x) {
  return (1.0f - eta) * Two_Sqrt_Ln2_Over_Pi_F * std::exp(-Four_Ln2_F * x) + eta * Two_Over_Pi_F / (1.0f + 4.0f * x);
}
inline float Pseudo_Voigt_Slope(float eta, float x) {
  const float l = 1.0f + 4.0f * x;
  return 2.546479f * eta / (l * l) + (1.0f - eta) * 2.6046731f * std::exp(-Four_Ln2_F * x);
}
inline float Pseudo_Voigt_Deta(float x) {
  return Two_Over_Pi_F / (1.0f + 4.0f * x) - Two_Sqrt_Ln2_Over_Pi_F * std::exp(-Four_Ln2_F * x);
}
inline float Pseudo_Voigt_Peak(float eta, float x) {
  return (1.0f - eta) * std::exp(-Four_Ln2_F * x) + eta / (1.0f + 4.0f * x);
}
inline float Pseudo_Voigt_Peak_Deta(float x) { return 1.0f / (1.0f + 4.0f * x) - std::exp(-Four_Ln2_F * x); }

// Thompson-Cox-Hastings FWHM H and mixing eta from the Gaussian and Lorentzian FWHMs: made with the
// reflection lists, which give each reflection its widths through it.
using Vardex_Reflections::Tch_Fwhm_Eta;

// Partial derivatives of the TCH H and eta; the result is d eta / dq with q = HL/H.
float Tch_Derivatives(float HG, float HL, float H, float& dH_dHG, float& dH_dHL, float& deta_dHG, float& deta_dHL);

// Returns exp(-z^2) and the two asymmetry functions Fa = 2 z exp(-z^2), Fb = Fa (4 z^2 - 3).
float Asymmetry_Terms(float z, float& Fa, float& Fb);
// Slopes in z of the two asymmetry functions, from z and the e and Fa that Asymmetry_Terms gives for it.
void Asymmetry_Slopes(float z, float e, float Fa, float& dFa, float& dFb);

// One reflection's stored derivative row in contiguous form (the non-zero entries of DERSTO(slot, .), which the
// reflection set-up fills with the row), with the chain-factor kind of each entry and the TCH width terms of the
// reflection's two widths, both made on first use by the point routine.
struct Stored_Row_Type {
  bool Valid = false;
  int Refl = 0, Pattern = 0, Count = 0;
  std::vector<int> Num;
  std::vector<float> Value;
  bool Kinds_Valid = false;
  int Kinds_Phase = 0, Kinds_Icod = 0, Kinds_Size_Flag = 0;
  std::vector<unsigned char> Kind;
  // With the kinds: the kind of each leading entry whose number is refined (Entry_Count of them) and the set of
  // kinds they take, so that a point forms only the chain factors its row reads.
  std::vector<unsigned char> Entry_Kind;
  int Entry_Count = 0;
  unsigned Kind_Mask = 0;
  // With the kinds, where the row fills enough of 1..npar: every entry by its number (zeros between the stored
  // ones) with its kind, walked as a whole in vector steps; and the numbers of the cell and propagation-vector
  // entries that take the derivative in q, each once, in the order the walk over their slots meets them.
  bool Dense_Valid = false;
  std::vector<float> Dense_Value;
  std::vector<int> Dense_Kind;
  std::vector<int> Q_Num;
  // With a dense row: DERSTO's value at each of Q_Num's numbers, 0 at every other, so that the derivative in q is
  // added in the same vector steps.
  std::vector<float> Dense_Q;
  // The part of 1..npar that holds a non-zero value or q value (Dense_First is 0-based): the zeros before and after
  // it would add signed zeros only, and are not walked.
  int Dense_First = 0, Dense_Count = 0;
  bool Tch_Valid = false;
  float Tch_HG = 0.0f, Tch_HL = 0.0f;
  float H = 0.0f, Eta = 0.0f, dH_dHG = 0.0f, dH_dHL = 0.0f, dEta_dHG = 0.0f, dEta_dHL = 0.0f;
  // What the queued TCH distribution reads of the reflection and its slot, the same at every point of a point loop
  // (the set-up that stores the row clears it): found at its first point, for the phase, corrections, size flag and
  // asymmetry state it was found with.
  bool Pair_Valid = false;
  int Pair_Phase = 0, Pair_Icod = 0, Pair_Size_Flag = 0, Pair_Npar = 0, Pair_Asym = 0;
  bool Pair_Zero_Asym = false, Pair_Have_Q = false, Pair_Dense_Q = false;
  float Pair_Tn = 0.0f, Pair_Hss = 0.0f, Pair_Xi = 0.0f, Pair_N = 0.0f;
};

// The Pearson VII constants of one exponent m, F = sqrt(2^(1/m) - 1): C = 2 F Gamma(m) / (sqrt(pi) Gamma(m - 1/2)) is
// Norm; Dlnc is d ln C / dm.
struct Pearson_Vii_Constants {
  float F = 0.0f, G = 0.0f, Dx = 0.0f, Mslope = 0.0f, Dlnc = 0.0f, Slope = 0.0f, Norm = 0.0f;
};

// The numerical profile (profile 8): NB shapes at the reference abscissas T(1..NB), each tabulated at the NP reduced
// abscissas t(1..NP) = Delta/H as Q(1..NP, b), normalised in units of t.
inline constexpr int INPR = 25;  // shapes
inline constexpr int NPR = 150;  // points of a shape
struct Numerical_Profile_Type {
  bool Read = false;  // the tables of this job were read
  int NB = 0, NP = 0;
  vx::rt::FVec<float, INPR> T{};
  vx::rt::FVec<float, NPR> t{};
  vx::rt::FMat<float, NPR, INPR> Q{};
  vx::rt::FMat<float, NPR, INPR> Q2{};  // the second value of each point and shape, kept as read
};

struct Peak_Shapes_Access;  // this module's write key, defined where it writes

struct Peak_Shapes_Variables {
  Profile_Current_Type Profile_Current;
  std::vector<Q_Terms_Type> Q_Terms;  // index = overlap slot; the set-up of a reflection sizes it
  // Position shift per degree of 2theta from the displacement terms, set by the point routine before it distributes.
  float Dpos_Dtth = 1.0f;
  std::vector<Stored_Row_Type> Stored_Rows;  // index = overlap slot
};

// Kept apart from the variables above so that the tables stay zero-filled storage.
struct Peak_Shapes_Tables {
  // Per phase and pattern: profile number, shape value (eta or m) and eta of a right half.
  vx::rt::FMat<int, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Npr_Ph{};
  vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Shape_Ph{};
  vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Shape_Right_Ph{};
  vx::rt::FMat<Pearson_Vii_Constants, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Pvii{};
  Numerical_Profile_Type Numerical_Profile;
};

// Written only by this module's files and by the tests' key.
using Peak_Shapes_Store = 
    vx::rt::Owned_State<Peak_Shapes_Variables, Peak_Shapes_Access, ::Vardex_Test_Access, Peak_Shapes_Tables>;

inline constexpr const Profile_Current_Type& Profile_Current = Peak_Shapes_Store::View.Profile_Current;
inline constexpr const std::vector<Q_Terms_Type>& Q_Terms = Peak_Shapes_Store::View.Q_Terms;
inline constexpr const float& Dpos_Dtth = Peak_Shapes_Store::View.Dpos_Dtth;
inline constexpr const vx::rt::FMat<int, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& Npr_Ph =
    Peak_Shapes_Store::Tables_View.Npr_Ph;
inline constexpr const vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& Shape_Ph =
    Peak_Shapes_Store::Tables_View.Shape_Ph;
inline constexpr const vx::rt::FMat<float, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& Shape_Right_Ph =
    Peak_Shapes_Store::Tables_View.Shape_Right_Ph;
inline constexpr const std::vector<Stored_Row_Type>& Stored_Rows = Peak_Shapes_Store::View.Stored_Rows;
inline constexpr const vx::rt::FMat<Pearson_Vii_Constants, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& Pvii =
    Peak_Shapes_Store::Tables_View.Pvii;
inline constexpr const Numerical_Profile_Type& Numerical_Profile = Peak_Shapes_Store::Tables_View.Numerical_Profile;

// Restores the variables above to their defaults.
void Reset_Peak_Shapes_Variables();

// What a caller of the profile routines sets up before its calls: the record of the reflection being shaped, its
// shape value (eta or m) and profile number per phase and pattern, and the position shift per degree of 2theta.
Profile_Current_Type& Profile_Current_For_Call();
void Set_Shape(int ph, int n, float shape);
void Set_Shape_Right(int ph, int n, float shape);
void Set_Profile_Number(int ph, int n, int npr);
void Set_Dpos_Dtth(float dpos_dtth);

// The numerical-profile tables that the set-up fills from the profile-points file.
Numerical_Profile_Type& Numerical_Profile_For_Set_Up();

// Reads the numerical-profile file of the job (code.shp, else global.shp) into the tables, once per job: a title
// line, then free-format the counts of offsets and shapes, the shapes' reference abscissas, and per offset its
// value and, per shape, the tabulated profile and a second value (records may span lines). A missing file stops
// with the opener's message; more than NPR offsets or INPR shapes, abscissas out of order, or a short or unreadable
// file stop the run with a line naming the file (and the line of the fault).
void Read_Numerical_Profile_File();
// Forgets the tables read, so that the next job reads its own file.
void Forget_Numerical_Profile();

// Fills the Pearson VII constants of (Profile_Current.Phase_Index, n) from m = Shape_Ph there, through the ratio
// tables and the recurrence Gamma(u + 1)/Gamma(u + 1/2) = Gamma(u)/Gamma(u - 1/2) u/(u - 1/2). Below m = 0.6 it
// writes its line on the listing and stops the run.
void Pearson_Vii(int n);

// One derivative of the three-component pseudo-Voigt (profile 4) of the current reflection, multiplied by its H:
// mode 1 in eta, 2 in Trip_W1, 3 in Trip_W2, 4 in the offset. Any other mode leaves derivative as it is.
void Triple_Pv_Derivatives(int n, int mode, float& derivative);

// The TCH steps one at a time: mode 0 gives H, q = HL/H and (given) eta; mode 1, from H, dH/dHG and dH/dHL (both
// given); mode 2, from q, d eta/dq (given). Any other mode does nothing.
void Tch_By_Mode(int mode, float HG, float HL, float& H, float& q, float* eta = nullptr, float* dH_dHG = nullptr,
                 float* dH_dHL = nullptr, float* deta_dq = nullptr);

// The work records of overlap slot s that the point routine fills (s >= 0), made when the slot is first used.
Q_Terms_Type& Q_Terms_Of_Slot(int s);
Stored_Row_Type& Stored_Row_Of_Slot(int s);

// Adds the derivatives of one axial-divergence pseudo-Voigt reflection's (profile 12) contribution c at the
// current point to DERIV, from its stored row DERSTO(s, .) and the profile's derivatives left in Profile_Current;
// Omega is the profile value, Fa, Fb the asymmetry functions, a their sum and A = 1 - a the factor (floored).
void Distribute_Derivatives_Axial(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float a,
                                  float A);

// Adds the derivatives of one TCH reflection's contribution c at the current point to DERIV, from its stored
// row DERSTO(s, .); Omega is the profile value, A the asymmetry factor, icod the first individual-correction
// place (0 for none); bit 0 of size_flag keeps the size places out of the Lorentzian chain.
void Distribute_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                                int size_flag);
// The same, with the reflection's stored row in contiguous form (it must mirror DERSTO(s, .)).
void Distribute_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                                int size_flag, Stored_Row_Type& row);
// The same for the reflections of one point taken in turn, the chain factors' quotients of eight pairs at a time
// (each lane the quotient of its own call) and the reflection's own terms kept in its row from its first point of
// the loop: the call queues the pair, and the queued pairs add to DERIV, in the order queued, at the eighth pair or
// at Flush_Derivatives_Tch, which must come before anything else adds to DERIV or reads it and before any set-up
// stores a row. row must be the slot's own stored row (any other is distributed at once, after the queue).
void Queue_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                           int size_flag, Stored_Row_Type& row);
// The point routines' call: the pair queued when the slot's stored row is the reflection's (valid, of reflection k
// of pattern n), else the queue emptied and the pair distributed at once without a row.
void Add_Derivatives_Tch(int n, int k, int s, int icod, float c, float Omega, float Fa, float Fb, float A,
                         int size_flag);
void Flush_Derivatives_Tch();
// Drops the pairs queued and not yet added (those of a point whose run was stopped before its flush).
void Forget_Queued_Derivatives_Tch();

}  // namespace Vardex_Peak_Shapes
