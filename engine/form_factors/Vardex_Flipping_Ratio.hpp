// The flipping ratio of a polarised-neutron reflection from the combined nuclear and magnetic structure factors,
// with extinction and derivatives, and the magnetic structure factor of the spin-density map.
#pragma once

#include "rt/array.hpp"

namespace Vardex_Flipping_Ratio {

using vx::rt::FVec;
using vx::rt::V3;

// What one evaluation found besides R: the structure factors (the magnetic one scaled) and the phase of F_M.
struct Flipping_Ratio_Parts {
  float A_N = 0.0f, B_N = 0.0f, A_M = 0.0f, B_M = 0.0f;
  float Phase = 0.0f;      // of F_M, radians
  float I_Plus = 0.0f, I_Minus = 0.0f;
  bool Undefined = false;  // I- below the smallest normal float: R is set to 1 and no derivative is formed
};

// Extinction factors of I+, I- and I3 = q2 (1 - q2) |F_M|^2 of reflection refl of the phase's flipping-ratio set in
// the pattern, their derivatives by the extinction slots 13..18 (element j for slot 12 + j) and dy_df =
// (dY+/dA_M, dY+/dB_M, dY-/dA_M, dY-/dB_M, dY3/dA_M, dY3/dB_M), for every model that depends on the intensity.
void Flipping_Ratio_Extinction(int pattern, int refl, int phase, const V3<float>& h, float s2, float an, float bn,
                               float am, float bm, float& y_plus, float& y_minus, float& y_mag,
                               FVec<float, 6>& dy_plus, FVec<float, 6>& dy_minus, FVec<float, 6>& dy_mag,
                               FVec<float, 6>& dy_df);

// R = I+/I- of reflection refl (its index in the pattern's arrays) of the phase, summed over n_ops operators of
// its space group for its nat atoms (run rows first + 1 .. first + nat); cen 1 forms the sine sums. Stores
// |F_M|^2 in FF, Cen A_N and Cen B_N in ASFA and BSFA and the phase of F_M in FHASEN; during a refinement
// (refined parameters, |Cry| < 2) adds dR by the scale, the extinction and the form-factor parameters to DERIV.
void Strf_Nuclear_Magnetic_Sx(int pattern, int refl, int phase, int n_ops, int nat, int first, int cen,
                              const V3<float>& h, float s2, float& r, Flipping_Ratio_Parts* parts = nullptr);

// The magnetic structure factor of the spin-density map at h: f_polar = (|F|, phase), f_ab = (A, B), times the
// centring count and cen, without scale or derivatives.
void Spin_Density_Structure_Factor(int pattern, int phase, int n_ops, int nat, int first, int cen,
                                   const V3<float>& h, float s2, FVec<float, 2>& f_polar,
                                   FVec<float, 2>* f_ab = nullptr);

// Forgets the once-per-job warnings (atoms without species, magnetic atoms without a model, undefined ratios).
void Reset_Flipping_Ratio_Warnings();

}  // namespace Vardex_Flipping_Ratio
