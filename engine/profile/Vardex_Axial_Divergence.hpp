// Axial-divergence asymmetry by quadrature: the pseudo-Voigt peak convoluted with the axial weight function, and its Gauss-Legendre tables; owner of Axial_Divergence_Store.
#pragma once

#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Axial_Divergence {

inline constexpr int GL_Rules = 14;
inline constexpr int GL_Size = 1883;

// Point counts of the stored rules and the offsets of their halves in the tables.
inline constexpr vx::rt::FVec<int, GL_Rules> GL_Counts{6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
inline constexpr vx::rt::FVec<int, GL_Rules> GL_Offsets{0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};

// Fills both tables and sets GL_Tables_Filled.
void Gauss_Legendre_Tables();

// Geometry of the weight function of one (2theta0, S_L, D_L) triple; angles in degrees.
template <typename T>
struct Axial_Cache_Type {
  // The key, as received, and the reading of the two ratios it was computed for. Filled is false
  // until the first asymmetric call, so that an all-zero first call is not taken for a cached one.
  bool Filled = false;
  T Two_Theta0 = T(0);
  T S_L = T(0);
  T D_L = T(0);
  bool Sum_Difference = false;
  T Cos_Two_Theta0 = T(0);
  T S = T(0);
  T D = T(0);
  T S_Plus_D = T(0);
  T Two_Phi_Infl = T(0);
  T Cos_Infl_Raw = T(0);
  T Two_Phi_Min = T(0);
  // 2theta0 - 2phi_min, kept apart because it is often narrower than the digits of either angle.
  T Range = T(0);
  // Closed-form integral of the weight over the ray angle (radians) divided by 2d, and its partial terms.
  T N = T(1);
  T N_s = T(0);
  T N_d = T(0);
  // Slopes of 2phi_min with respect to 2theta0 and to s + d, so that the derivatives follow the nodes.
  T dPhi_Min_dTheta0 = T(0);
  T dPhi_Min_dSum = T(0);
  // The weight range is below the resolution of the arithmetic: the profile is the plain kernel.
  bool Degenerate = false;
  int Points = 0;
  int Half_Points = 0;
  int Table_Start = 0;
};

// What the quadrature nodes of one geometry need at every point: the ray angle and weight of each node with
// their derivatives, and the sums over the nodes that do not involve the peak. It depends on the key of the
// geometry and the peak angle of the call only, so a reflection can keep its own from point to point.
template <typename T>
struct Axial_Nodes_Type {
  bool Valid = false;
  T Two_Theta0 = T(0), S_L = T(0), D_L = T(0), Call_Two_Theta0 = T(0);
  bool Sum_Difference = false;
  // Made for the value alone: Phi, Ww and S_W only (a call with derivatives makes the table again).
  bool Values_Only = false;
  std::vector<T> Phi, W, Ww, Dwt_Dpos, Dphi_Dpos, Dwt_Dsum, Dphi_Dsum, Weight, Wds, Wdd;
  T S_W = T(0), W_Pos = T(0), W_S = T(0), W_D = T(0);
  // The geometry last made for a call with these node terms, kept under its own key.
  Axial_Cache_Type<T> Geometry;
  // The kernel's constants of the width and eta of the last call (a pure function of the two, kept under their bits).
  bool Kernel_Made = false, Kernel_Usable = false;
  float Kernel_Fwhm = 0.0f, Kernel_Eta = 0.0f;
  float Kernel[14] = {};
};

// The plain kernel (the profile without the divergence) of one peak at a block of a pattern's points, made for them
// together and kept, so that a reflection's later points take theirs back: the peak, width and eta it was made for,
// the column of abscissae the points came from and the abscissae themselves.
struct Plain_Run_Type {
  static constexpr int Lanes = 8;
  bool Valid = false;
  float Position = 0.0f, Fwhm = 0.0f, Eta = 0.0f;
  const float* Column = nullptr;
  int Count = 0;
  // Where the block's last point lies in the column plus one (-1 when the first point was not found there), and the
  // lane the next call is expected at.
  int Next = -1;
  int Hint = 0;
  float X[Lanes] = {}, Value[Lanes] = {}, D_Centre[Lanes] = {}, D_Fwhm[Lanes] = {}, D_Eta[Lanes] = {};
};

struct Axial_Divergence_Access;  // this module's write key, defined where it writes

struct Axial_Divergence_Variables {
  // Rule i (count n) holds its n/2 positive nodes in increasing order, and their weights, in elements
  // GL_Offsets(i)+1 to GL_Offsets(i)+n/2; element 0 of both is 0.
  vx::rt::Vec<float> GL_Abscissae = vx::rt::Vec<float>(0, GL_Size, 0.0f);
  vx::rt::Vec<float> GL_Weights = vx::rt::Vec<float>(0, GL_Size, 0.0f);
  Vardex_Dimensions::Logical GL_Tables_Filled = 0;
  // The one cache of the engine's profile calls: the geometry of the last asymmetric call.
  Axial_Cache_Type<float> Axial_Cache;
  // Per overlap slot, for the engine's point routine.
  std::vector<Axial_Nodes_Type<float>> Axial_Slot_Nodes;
  // Those of the value-only calls, which take the points of one reflection after another.
  Axial_Nodes_Type<float> Value_Nodes;
  // Those of the calls with derivatives that keep none of their own.
  Axial_Nodes_Type<float> Call_Nodes;
  // Per overlap slot, the plain kernel's block of points for the engine's point routine.
  std::vector<Plain_Run_Type> Plain_Runs;
};

// Written only by this module's files and by the tests' key.
using Axial_Divergence_Store = 
    vx::rt::Owned_State<Axial_Divergence_Variables, Axial_Divergence_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::Vec<float>& GL_Abscissae = Axial_Divergence_Store::View.GL_Abscissae;
inline constexpr const vx::rt::Vec<float>& GL_Weights = Axial_Divergence_Store::View.GL_Weights;
inline constexpr const Vardex_Dimensions::Logical& GL_Tables_Filled = Axial_Divergence_Store::View.GL_Tables_Filled;
inline constexpr const Axial_Cache_Type<float>& Axial_Cache = Axial_Divergence_Store::View.Axial_Cache;
inline constexpr const std::vector<Axial_Nodes_Type<float>>& Axial_Slot_Nodes =
    Axial_Divergence_Store::View.Axial_Slot_Nodes;

// Restores the variables above to their defaults.
void Reset_Axial_Divergence_Variables();

// The quadrature nodes kept for overlap slot `slot` (>= 0) of the engine's point routine, made when first used.
Axial_Nodes_Type<float>& Slot_Nodes(int slot);

// The plain kernel of the point routine: Pseudo_Voigt_Kernel(two_theta - two_theta0, fwhm, eta, ...) bit for bit, for
// a caller that takes the points of a pattern one after another, kept per overlap slot (>= 0). column holds the
// pattern's count abscissae in increasing order; where two_theta is among them, the kernel is made at once for it
// and the points that follow it (eight at a time where the machine allows, each lane with the scalar operations and
// the library's exponential), and a later call at one of those points with the same peak, width and eta takes its
// values back.
void Plain_Kernel_Of_Run(int slot, float eta, float fwhm, float two_theta, float two_theta0, const float* column,
                         int count, float& value, float& d_centre, float& d_fwhm, float& d_eta);

// Fills the tables once, at the first profile that integrates with them.
inline void Fill_Gauss_Legendre_Tables_Once() {
  if ((GL_Tables_Filled & 1) == 0) Gauss_Legendre_Tables();
}

// Pseudo-Voigt of FWHM fwhm and Lorentzian fraction eta at offset x from its centre, with its
// derivatives with respect to the centre, the FWHM and eta.
template <typename T>
void Pseudo_Voigt_Kernel(T x, T fwhm, T eta, T& value, T& d_centre, T& d_fwhm, T& d_eta);

// The two angle terms of the closed-form normalisation; y and the peak angle x0 in radians, sn0 = sin x0.
template <typename T>
T Axial_Arcsine_Term(T y, T x0, T sn0);
template <typename T>
T Axial_Log_Term(T y);

// Normalised profile value at two_theta of the peak at two_theta0 and its derivatives with respect to
// the position, fwhm, eta, S_L and D_L. use_asymmetry false gives the plain pseudo-Voigt; the lowest
// bit of sum_difference reads (s_l, d_l) as the sum of the two ratios and their difference.
void Axial_Divergence_Profile_Deriv(const float& eta, const float& fwhm, const float& s_l, const float& d_l,
                                    const float& two_theta, const float& two_theta0, float& d_pos, float& d_fwhm,
                                    float& d_eta, float& d_sl, float& d_dl, float& value,
                                    const Vardex_Dimensions::Logical& use_asymmetry, const int& sum_difference);
// The same, with node terms kept by the caller (made again whenever their key differs).
void Axial_Divergence_Profile_Deriv(const float& eta, const float& fwhm, const float& s_l, const float& d_l,
                                    const float& two_theta, const float& two_theta0, float& d_pos, float& d_fwhm,
                                    float& d_eta, float& d_sl, float& d_dl, float& value,
                                    const Vardex_Dimensions::Logical& use_asymmetry, const int& sum_difference,
                                    Axial_Nodes_Type<float>& nodes);

// The value alone, as the routine above gives it bit for bit, on the engine's cache and node terms of its own (made
// again whenever their key differs, so calls that keep one peak from point to point pay for its nodes once).
float Axial_Divergence_Profile_Value(float eta, float fwhm, float s_l, float d_l, float two_theta, float two_theta0,
                                     const Vardex_Dimensions::Logical& use_asymmetry, int sum_difference);

// The same at count points of one peak, value(i) at two_theta(i): each the value of its own call, bit for bit.
void Axial_Divergence_Profile_Values(float eta, float fwhm, float s_l, float d_l, const float* two_theta, int count,
                                      float two_theta0, const Vardex_Dimensions::Logical& use_asymmetry,
                                      int sum_difference, float* value);

// The normalised profile of one peak at every x(i) into profile(i), i = 1..size of x (profile is sized to it),
// without derivatives: the values of the routines above, with the divergence applied when S_L or D_L is positive.
void Axial_Divergence_Profile(const vx::rt::Vec<float>& x, vx::rt::Vec<float>& profile, float two_theta0, float eta,
                              float fwhm, float s_l, float d_l);

// e(j) = exp(arg(j)) where gate(j) > 0 and +0 elsewhere, j < m: the C library's std::exp bit for bit, several at a time
// where the machine allows.
void Exp_Values(const float* arg, const int* gate, int m, float* e);

namespace detail {
// For a positive finite fwhm, the largest float `bound` with |x| > bound exactly where the kernel's window test
// |x| / fwhm > 6 holds for every float x; false (bound untouched) for any other width.
bool Six_Fwhm_Bound(float fwhm, float& bound);

// The single-precision sums over the nodes of a kept table at one point (value, FWHM, eta, position, s and d terms),
// by the vector units where the machine has them or, with portable, lane by lane on any machine: the two give the
// same bits. False (sums untouched) for a width that is not positive and finite.
bool Node_Sums(const Axial_Nodes_Type<float>& nodes, float two_theta, float fwhm, float eta, bool portable,
               float (&sums)[6]);

// The algorithm in either precision with the cache it works on; the engine's routine is the single
// precision one on Axial_Cache, the double one serves as the reference of the tests.
template <typename T>
void Axial_Profile(Axial_Cache_Type<T>& cache, T eta, T fwhm, T s_l, T d_l, T two_theta, T two_theta0, T& d_pos,
                   T& d_fwhm, T& d_eta, T& d_sl, T& d_dl, T& value, bool use_asymmetry, int sum_difference,
                   Axial_Nodes_Type<T>* nodes = nullptr);
template <typename T>
T Axial_Profile_Value(Axial_Cache_Type<T>& cache, T eta, T fwhm, T s_l, T d_l, T two_theta, T two_theta0,
                      bool use_asymmetry, int sum_difference, Axial_Nodes_Type<T>& nodes);
}  // namespace detail

}  // namespace Vardex_Axial_Divergence
