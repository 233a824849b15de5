// Single-precision Levenberg-Marquardt against the reference solutions, and every way it ends.
#include "fitting/ORVL_Minpack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/lsq_reference_support.hpp"

namespace {

using vx::rt::Mat;
using vx::rt::Vec;

// Loads the problems once and keeps them, so the references that the callbacks capture stay valid
// through each test.
const std::vector<lsq_reference::Problem>& Problems() {
  static const auto all = lsq_reference::Load(std::string(VX_TEST_DATA_DIR) + "/fitting/lm_reference.txt");
  return all;
}

// The result of one run. The starting info of -99 is none of the codes expected here, so a driver
// that never set it would show. ssq adds in single precision, as the fit does, over whatever
// residuals the driver left in fvec.
struct Fit_Run {
  int info = -99, nfev = 0, njev = 0, prints = 0;
  Vec<float> x, fvec;
  float ssq() const {
    float s = 0.0f;
    for (int i = 1; i <= fvec.size(); ++i) s += fvec(i) * fvec(i);
    return s;
  }
};

// The flag tells the callback what is wanted: 1 for residuals, 2 for the Jacobian, 0 for a
// progress print. The problem is captured by reference and the counter by pointer, so both must
// outlive the run; a null counter means prints are not counted.
ORVL_Minpack::Fcn_Jacobian With_Jacobian(const lsq_reference::Problem& pr, int* prints = nullptr) {
  return [&pr, prints](int m, int n, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
    if (flag == 1) lsq_reference::Fill_Residuals(pr, m, n, x, f);
    if (flag == 2) lsq_reference::Fill_Jacobian(pr, m, n, x, j);
    if (flag == 0 && prints) ++*prints;
  };
}
// Without a Jacobian any flag other than 0 asks for residuals, because the evaluations for the
// forward differences arrive with flag 2.
ORVL_Minpack::Fcn Without_Jacobian(const lsq_reference::Problem& pr) {
  return [&pr](int m, int n, const Vec<float>& x, Vec<float>& f, int& flag) {
    if (flag != 0) lsq_reference::Fill_Residuals(pr, m, n, x, f);
  };
}

// Runs lmder from the problem's start on arrays of the right size. A callback passed as fcn
// replaces the problem's own, and then prints stays 0, as the counter is attached to the default
// callback alone.
Fit_Run Lmder(const lsq_reference::Problem& pr, float ftol, float xtol, int maxfev = 2000, int nprint = 0,
          const ORVL_Minpack::Fcn_Jacobian* fcn = nullptr) {
  Fit_Run r;
  const int m = pr.m, n = pr.n;
  r.x.allocate(n);
  r.fvec.allocate(m);
  for (int j = 1; j <= n; ++j) r.x(j) = static_cast<float>(pr.start[static_cast<size_t>(j - 1)]);
  Vec<float> diag(n), qtf(n);
  Vec<int> ipvt(n);
  Mat<float> fjac(m, n);
  // The gradient tolerance is 0, so code 4 needs a gradient of exactly 0. Mode 1 lets lmder work
  // out the scaling itself, which is why diag goes in without values.
  ORVL_Minpack::lmder(fcn ? *fcn : With_Jacobian(pr, &r.prints), m, n, r.x, r.fvec, fjac, ftol, xtol, 0.0f, maxfev,
                      diag, 1, 100.0f, nprint, r.info, r.nfev, r.njev, ipvt, qtf);
  return r;
}

void Expect_Solution(const lsq_reference::Problem& pr, const Fit_Run& r, const char* who) {
  for (int j = 1; j <= pr.n; ++j) {
    const double want = pr.solution[static_cast<size_t>(j - 1)];
    // Single precision places a parameter no better than a fraction of its deviation where the sum is flat.
    const double sd = pr.sd_scaled[static_cast<size_t>(j - 1)];
    // The last term keeps the tolerance above 0 for a solution of 0. A wanted 2 with a deviation
    // of 0.5 may differ by 0.001 * 2.5 + 0.000001 = 0.002501.
    EXPECT_NEAR(r.x(j), want, 1.0e-3 * (std::fabs(want) + sd) + 1.0e-6) << who << " " << pr.name << " x(" << j << ")";
  }
  EXPECT_NEAR(r.ssq(), pr.ssq, 1.0e-3 * pr.ssq + 1.0e-8) << who << " " << pr.name << " sum of squares";
}

TEST(Minpack, BothDriversReachEveryReferenceSolution) {
  ASSERT_EQ(Problems().size(), 7u);
  for (const auto& pr : Problems()) {
    const Fit_Run a = Lmder(pr, 1.0e-6f, 1.0e-6f);
    // Codes 1 to 4 are the converged endings; 0 is improper input, and 5 and above mean that the
    // run stopped on a limit.
    EXPECT_GE(a.info, 1) << pr.name;
    EXPECT_LE(a.info, 4) << pr.name;
    Expect_Solution(pr, a, "lmder");

    Fit_Run b;
    b.x.allocate(pr.n);
    b.fvec.allocate(pr.m);
    for (int j = 1; j <= pr.n; ++j) b.x(j) = static_cast<float>(pr.start[static_cast<size_t>(j - 1)]);
    Vec<int> ipvt(pr.n);
    // lmdif1 gets no Jacobian and builds it from differences of single-precision residuals, yet is
    // held to the same tolerances as lmder.
    ORVL_Minpack::lmdif1(Without_Jacobian(pr), pr.m, pr.n, b.x, b.fvec, 1.0e-6f, b.info, ipvt, 0);
    EXPECT_GE(b.info, 1) << pr.name;
    EXPECT_LE(b.info, 4) << pr.name;
    Expect_Solution(pr, b, "lmdif1");
  }
  // The figures the published test set gives.
  EXPECT_NEAR(lsq_reference::Find(Problems(), "bard").ssq, 8.21488e-3, 1e-8);
  EXPECT_NEAR(lsq_reference::Find(Problems(), "kowalik_osborne").ssq, 3.07506e-4, 1e-9);
}

TEST(Minpack, TerminationCodesFromTheTolerances) {
  // These are copies local to the test, so the pointers in the table below stay valid while it is
  // used.
  const auto bard = lsq_reference::Find(Problems(), "bard");
  const auto line = lsq_reference::Find(Problems(), "line");
  const auto rosen = lsq_reference::Find(Problems(), "rosenbrock");
  // A tolerance of 0 all but switches its test off, so a row with ftol alone ends with 1, one with
  // xtol alone with 2, and one that meets both at the same time with 3.
  struct Case {
    const lsq_reference::Problem* pr;
    float ftol, xtol;
    int maxfev, info;
  } cases[] = {
      {&bard, 1.0e-3f, 0.0f, 2000, 1},   // sum of squares settled
      {&bard, 0.0f, 1.0e-3f, 2000, 2},   // parameters settled
      {&bard, 1.0e-2f, 1.0e-2f, 2000, 3},
      {&rosen, 0.0f, 0.0f, 2000, 4},     // exact fit: the gradient is exactly 0
      {&bard, 0.0f, 0.0f, 3, 5},         // evaluation limit
      {&bard, 0.0f, 0.0f, 2000, 6},      // no reduction possible at machine precision
      {&line, 0.0f, 0.0f, 2000, 7},      // no improvement of x possible
  };
  for (const auto& c : cases) {
    const Fit_Run r = Lmder(*c.pr, c.ftol, c.xtol, c.maxfev);
    EXPECT_EQ(r.info, c.info) << c.pr->name << " ftol " << c.ftol << " xtol " << c.xtol << " maxfev " << c.maxfev;
  }
}

// One residual equal to x and one constant: from x = 1e-8 the gradient measure lies between 0 and epsilon.
void Orthogonal(int, int, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
  // The measure is the cosine between the residuals (x, 1) and the Jacobian column (1, 0), here
  // about 1e-8. That is above the tolerance 0, so code 4 does not apply, but below the float
  // epsilon of about 1.2e-7, which gives code 8.
  if (flag == 1) {
    f(1) = x(1);
    f(2) = 1.0f;
  }
  if (flag == 2) {
    j(1, 1) = 1.0f;
    j(2, 1) = 0.0f;
  }
}

TEST(Minpack, GradientAtMachinePrecisionGivesEightAndTheShortFormsFour) {
  Vec<float> x{1.0e-8f}, f(2), diag(1), qtf(1);
  Mat<float> fjac(2, 1);
  Vec<int> ipvt(1);
  int info = 0, nfev = 0, njev = 0;
  ORVL_Minpack::lmder(Orthogonal, 2, 1, x, f, fjac, 0.0f, 0.0f, 0.0f, 100, diag, 1, 100.0f, 0, info, nfev, njev, ipvt,
                      qtf);
  EXPECT_EQ(info, 8);
  // x is both input and output, so it is set again before each run that must start from the same
  // point.
  x(1) = 1.0e-8f;
  ORVL_Minpack::lmder1(Orthogonal, 2, 1, x, f, fjac, 0.0f, info, ipvt, 0);
  // The short form folds code 8 into 4, so its callers have a single code for a vanishing
  // gradient.
  EXPECT_EQ(info, 4);
  x(1) = 1.0e-8f;
  ORVL_Minpack::Fcn no_jac = [](int, int, const Vec<float>& xx, Vec<float>& ff, int& flag) {
    if (flag != 0) {
      ff(1) = xx(1);
      ff(2) = 1.0f;
    }
  };
  ORVL_Minpack::lmdif1(no_jac, 2, 1, x, f, 0.0f, info, ipvt, 0);
  EXPECT_EQ(info, 4);
}

TEST(Minpack, ImproperInputIsCodeZeroWithoutACall) {
  const auto line = lsq_reference::Find(Problems(), "line");
  int calls = 0;
  ORVL_Minpack::Fcn_Jacobian counting = [&](int, int, const Vec<float>&, Vec<float>&, Mat<float>&, int&) { ++calls; };
  struct Case {
    float ftol;
    // NaN has a row of its own because every ordered comparison with it is false: a test written
    // as ftol < 0 would let it pass.
    int maxfev;
  } cases[] = {{-1.0f, 100}, {0.0f, 0}, {std::nanf(""), 100}};
  for (const auto& c : cases) {
    const Fit_Run r = Lmder(line, c.ftol, 0.0f, c.maxfev, 0, &counting);
    EXPECT_EQ(r.info, 0);
  }
  // m < n, and arrays smaller than m and n.
  Vec<float> x(3), f(2), small(1), diag(3), qtf(3);
  Mat<float> fjac(2, 3);
  Vec<int> ipvt(3);
  int info = -1, nfev, njev;
  ORVL_Minpack::lmder(counting, 2, 3, x, f, fjac, 0.0f, 0.0f, 0.0f, 100, diag, 1, 100.0f, 0, info, nfev, njev, ipvt,
                      qtf);
  EXPECT_EQ(info, 0);
  // Here m and n are acceptable, but the residual vector holds one element for m = 2, so an
  // evaluation would write past its end.
  ORVL_Minpack::lmder(counting, 2, 2, x, small, fjac, 0.0f, 0.0f, 0.0f, 100, diag, 1, 100.0f, 0, info, nfev, njev,
                      ipvt, qtf);
  EXPECT_EQ(info, 0);
  // The input is checked before the first evaluation, so the callback must not have run in any of
  // the cases above.
  EXPECT_EQ(calls, 0);
}

TEST(Minpack, NegativeRequestEndsTheRunAsItsCode) {
  const auto misra = lsq_reference::Find(Problems(), "misra1a");
  for (int stop_at : {1, 2, 5}) {  // the first evaluation, the first Jacobian, a later step
    int calls = 0;
    ORVL_Minpack::Fcn_Jacobian fcn = [&](int m, int n, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
      if (flag == 1) lsq_reference::Fill_Residuals(misra, m, n, x, f);
      if (flag == 2) lsq_reference::Fill_Jacobian(misra, m, n, x, j);
      // The count goes up for evaluations only, since the flag is tested first. A negative flag
      // ends the run and comes back as info, here -3.
      if (flag != 0 && ++calls == stop_at) flag = -3;
    };
    const Fit_Run r = Lmder(misra, 1.0e-6f, 1.0e-6f, 2000, 0, &fcn);
    EXPECT_EQ(r.info, -3) << "stopped at call " << stop_at;
  }
  // lmdif: a stop within the forward differences leaves x as it was.
  Vec<float> x{500.0f, 1.0e-4f}, f(misra.m);
  Vec<int> ipvt(2);
  int info = 0;
  ORVL_Minpack::Fcn stop_in_differences = [&](int m, int n, const Vec<float>& xx, Vec<float>& ff, int& flag) {
    lsq_reference::Fill_Residuals(misra, m, n, xx, ff);
    // The first evaluation comes with flag 1 and passes; the stop falls on the first evaluation
    // for the differences, when one parameter is displaced. It must be put back before the return,
    // which the checks on x show.
    if (flag == 2) flag = -1;
  };
  ORVL_Minpack::lmdif1(stop_in_differences, misra.m, 2, x, f, 1.0e-6f, info, ipvt, 0);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(x(1), 500.0f);
  EXPECT_EQ(x(2), 1.0e-4f);
}

TEST(Minpack, ProgressPrintsEveryNprintIterationsAndAtTheEnd) {
  const auto misra = lsq_reference::Find(Problems(), "misra1a");
  const Fit_Run none = Lmder(misra, 1.0e-6f, 1.0e-6f, 2000, 0);
  EXPECT_EQ(none.prints, 0);
  const Fit_Run every = Lmder(misra, 1.0e-6f, 1.0e-6f, 2000, 1);
  // One print per Jacobian (each iteration starts with one) and one at the end.
  EXPECT_EQ(every.prints, every.njev + 1);
  const Fit_Run third = Lmder(misra, 1.0e-6f, 1.0e-6f, 2000, 3);
  // Prints fall on iterations 1, 4, 7 and so on, which is njev / 3 rounded up, and one more comes
  // at the end. With 4 Jacobians that is (4 + 2) / 3 + 1 = 3.
  EXPECT_EQ(third.prints, (every.njev + 2) / 3 + 1);

  // The short forms pass nprint on.
  int prints = 0;
  Vec<float> x{500.0f, 1.0e-4f}, f(misra.m);
  Mat<float> fjac(misra.m, 2);
  Vec<int> ipvt(2);
  int info = 0;
  ORVL_Minpack::lmder1(With_Jacobian(misra, &prints), misra.m, 2, x, f, fjac, 1.0e-6f, info, ipvt, 2);
  EXPECT_GE(prints, 2);
  prints = 0;
  // The run before left its solution in x; starting there could end the next one too early to
  // print as expected.
  x(1) = 500.0f;
  x(2) = 1.0e-4f;
  ORVL_Minpack::Fcn counting = [&](int m, int n, const Vec<float>& xx, Vec<float>& ff, int& flag) {
    if (flag == 0) ++prints;
    else lsq_reference::Fill_Residuals(misra, m, n, xx, ff);
  };
  ORVL_Minpack::lmdif1(counting, misra.m, 2, x, f, 1.0e-6f, info, ipvt, 1);
  EXPECT_GE(prints, 2);
}

TEST(Minpack, NonFiniteResidualsEndOnTheEvaluationLimit) {
  // The residuals are NaN while the Jacobian stays finite, so the trouble enters through the sum
  // of squares alone.
  ORVL_Minpack::Fcn_Jacobian nan_model = [](int m, int n, const Vec<float>&, Vec<float>& f, Mat<float>& j, int& flag) {
    if (flag == 1)
      for (int i = 1; i <= m; ++i) f(i) = std::nanf("");
    if (flag == 2)
      for (int c = 1; c <= n; ++c)
        for (int i = 1; i <= m; ++i) j(i, c) = 1.0f;
  };
  const auto line = lsq_reference::Find(Problems(), "line");
  const Fit_Run r = Lmder(line, 1.0e-6f, 1.0e-6f, 50, 0, &nan_model);
  // Comparisons with NaN are false, so no convergence test is met and the evaluation limit has to
  // end the run.
  EXPECT_EQ(r.info, 5);
  EXPECT_LE(r.nfev, 50);
}

}  // namespace
