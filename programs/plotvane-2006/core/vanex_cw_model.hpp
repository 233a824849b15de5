// The plotting program's constant-wavelength peak model: background line plus pseudo-Voigt peaks of one or two wavelengths, and the model routine of its fit.
#pragma once

#include "core/vanex_fit_talk.hpp"
#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_cw_model {

inline constexpr int Max_Peaks = 300;

// The fitted points of the run: 2theta, observed, standard deviation, calculated, its background part, 1/variance.
struct Fit_Points {
  int m = 0;
  vx::rt::Vec<float> x, yobs, sig, ycalc, bgr, w;
};

// What does not depend on x, per active peak and wavelength, made at the first point of each evaluation and read
// by the run afterwards.
struct Peak_Tables {
  int na = 0;
  int first_peak = 0;       // index of the first peak parameter, 10 + nb
  bool two_waves = false;
  float inv_1pr = 1.0f;     // 1 / (1 + r)
  vx::rt::FVec<float, Max_Peaks> pos1{}, pos2{}, i1{}, i2{}, eta1{}, eta2{}, h1{}, h2{};
  vx::rt::FVec<float, Max_Peaks> dhdu1{}, dhdv1{}, dhdw1{}, dhdz1{}, dhdu2{}, dhdv2{}, dhdw2{}, dhdz2{};
  vx::rt::FVec<float, Max_Peaks> dpos2{};  // d(second position)/dP
};

// The calculated intensity at point i (x in degrees 2theta); the derivative array of vs is cleared and, with
// derivatives, filled for every parameter. Point 1 remakes the peak tables: the calls of one evaluation start there.
void Calc_CW_Profile_Point(int i, float x, float& ycalc, ORVL_Least_Squares::LSQ_State_Vector& vs, bool derivatives,
                           float* peak_sum = nullptr);

// The value at point i of a fit's model, with or without its derivatives, as Calc_CW_Profile_Point gives it.
using Profile_Point = void (*)(int i, float x, float& ycalc, ORVL_Least_Squares::LSQ_State_Vector& vs, bool derivatives);

// The body of a model routine of LM_Der on the job's vector, the fits differing only by their profile: work takes
// the free values over the vector; request 1 the weighted residuals of the fitted points (an improved chi-square
// over best_chi2 counted and told to State().Talk), 2 their Jacobian.
void Fit_Model_Request(int m, int n, const vx::rt::Vec<float>& xfree, vx::rt::Vec<float>& fvec,
                       vx::rt::Mat<float>& fjac, int iflag, ORVL_Least_Squares::LSQ_State_Vector& work,
                       float& best_chi2, Profile_Point point);

// The model routine of LM_Der on the job's vector: request 1 the weighted residuals, 2 their Jacobian.
void CW_Fit_Function(int m, int n, const vx::rt::Vec<float>& xfree, vx::rt::Vec<float>& fvec, vx::rt::Mat<float>& fjac,
                     int& iflag);

// The constant-wavelength fit's points, tables and switches, and its best agreement so far. Only this module
// changes them; the runs go through the operations below.
struct CW_Model_State {
  Fit_Points Points{};
  Peak_Tables Tables{};
  // Set by the run: asymmetry on when S_L + D_L >= 1.0e-5; D_L taken as zero when D_L <= 1.0e-5.
  int Asymmetry_On = 0;
  int DL_Zero = 0;
  // The lowest chi-square of an evaluation since the program started.
  float Best_Chi2 = 1.0e30f;
  // Where the improved chi-squares of a minimisation go: the run's talk while it minimises, none otherwise.
  const vanex_fit_talk::Fit_Talk* Talk = nullptr;
};
struct CW_Model_Access;  // this module's write key, defined in vanex_cw_model.cpp
using CW_Model_Record = vx::rt::Owned_State<CW_Model_State, CW_Model_Access, ::Vanex_Test_Access>;
inline const CW_Model_State& State() { return CW_Model_Record::View; }

// The fitted points, lent to the run that fills them before it minimises and releases them after (both fits').
Fit_Points& Points_For_Fit();
// The run's two switches, set together from S_L and D_L before it minimises.
void Set_Asymmetry_Switches(int asymmetry_on, int dl_zero);
// Where the improved chi-squares go while a run minimises; nullptr when it is done.
void Set_Fit_Talk(const vanex_fit_talk::Fit_Talk* talk);

}  // namespace vanex_cw_model
