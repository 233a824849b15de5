// The plotting program's time-of-flight peak model: background line plus back-to-back exponentials convoluted with a Gaussian or pseudo-Voigt, and the model routine of its fit.
#pragma once

#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_tof_model {

inline constexpr int Max_Peaks = 300;

// What does not depend on t, per peak of the vector, made at the first point of each evaluation.
struct Peak_Tables {
  int np = 0;
  float d2tof = 6000.0f;
  vx::rt::FVec<float, Max_Peaks> v{}, dv_sig2{}, dv_sig1{}, dv_sig0{}, intensity{};
};

// The calculated intensity at point i (t in microseconds) from the parameters of vs; the derivative array of vs is
// cleared and, with derivatives, filled for every parameter. Point 1 remakes the peak tables and the Lorentzian
// switch: the calls of one evaluation start there.
void Tof_Profile_Derivatives(int i, float t, float& y, ORVL_Least_Squares::LSQ_State_Vector& vs, bool derivatives);
inline void Tof_Profile_Value(int i, float t, float& y, ORVL_Least_Squares::LSQ_State_Vector& vs) {
  Tof_Profile_Derivatives(i, t, y, vs, false);
}

// The model routine of LM_Der on the job's vector and the fitted points of the run: request 1 the weighted
// residuals, 2 their Jacobian.
void Tof_Fit_Model(int m, int n, const vx::rt::Vec<float>& xfree, vx::rt::Vec<float>& fvec, vx::rt::Mat<float>& fjac,
                   int& iflag);

// The time-of-flight fit's tables and its best agreement so far; only this module changes them.
struct TOF_Model_State {
  Peak_Tables Tables{};
  // The lowest chi-square of a time-of-flight evaluation since the program started; the constant-wavelength fit keeps
  // its own.
  float Best_Chi2 = 1.0e30f;
};
struct TOF_Model_Access;  // this module's write key, defined in vanex_tof_model.cpp
using TOF_Model_Record = vx::rt::Owned_State<TOF_Model_State, TOF_Model_Access, ::Vanex_Test_Access>;
inline const TOF_Model_State& State() { return TOF_Model_Record::View; }

}  // namespace vanex_tof_model
