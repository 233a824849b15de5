// The three Levenberg-Marquardt drivers: solutions, deviations, verdicts, limits and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "fitting/ORVL_Least_Squares.hpp"
#include "fitting/ORVL_Least_Squares_internal.hpp"
#include "support/listing_support.hpp"
#include "support/lsq_reference_support.hpp"

namespace {

namespace LS = ORVL_Least_Squares;
using vx::rt::Mat;
using vx::rt::Vec;

// The reference file is read once, at the first call, and the function-local static keeps the
// problems alive until the program ends. The model closures below hold references into this
// container, so it must not become a temporary or be reloaded.
const std::vector<lsq_reference::Problem>& Problems() {
  static const auto all = lsq_reference::Load(std::string(VX_TEST_DATA_DIR) + "/fitting/lm_reference.txt");
  return all;
}
// A name that is not found yields one shared default-constructed problem instead of a failure
// here, so a misspelt name shows up later, in the checks of the calling test.
const lsq_reference::Problem& Named(const std::string& name) {
  for (const auto& p : Problems())
    if (p.name == name) return p;
  static lsq_reference::Problem none;
  return none;
}

// The flag selects the output: 1 fills the residuals, 2 fills the Jacobian, and other values such
// as 0 leave both untouched. The closure captures the problem by reference, so the problem has to
// outlive the fit.
LS::LSQ_Model_Jacobian With_Jacobian(const lsq_reference::Problem& pr) {
  return [&pr](int m, int n, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
    if (flag == 1) lsq_reference::Fill_Residuals(pr, m, n, x, f);
    if (flag == 2) lsq_reference::Fill_Jacobian(pr, m, n, x, j);
  };
}
LS::LSQ_Model Without_Jacobian(const lsq_reference::Problem& pr) {
  // Here any nonzero flag asks for residuals, since there is no Jacobian argument to fill. Testing
  // for 1 alone would leave f stale on calls that carry another nonzero flag.
  return [&pr](int m, int n, const Vec<float>& x, Vec<float>& f, int& flag) {
    if (flag != 0) lsq_reference::Fill_Residuals(pr, m, n, x, f);
  };
}

// A state vector with every parameter free, from the given start.
std::unique_ptr<LS::LSQ_State_Vector> State(const std::vector<double>& start) {
  auto vs = std::make_unique<LS::LSQ_State_Vector>();
  vs->n_params = static_cast<int>(start.size());
  // Parameters are numbered from 1 while the start vector counts from 0, hence the j - 1. Code 1
  // on every parameter means "free" here; it ties nothing together because code_is_index is not
  // switched on, unlike in the test of tied parameters.
  for (int j = 1; j <= vs->n_params; ++j) {
    vs->value(j) = static_cast<float>(start[static_cast<size_t>(j - 1)]);
    vs->refine_code(j) = 1;
    vs->param_name(j) = "p" + std::to_string(j);
  }
  return vs;
}

// n_free has to agree with the number of free codes in the state vector, or the fit is refused.
// The drivers write converged and may raise max_cycles, so the tests build a fresh object for a
// fit instead of passing on a used one.
LS::LSQ_Conditions Conditions(int n_free, float tol = 1.0e-6f, int max_cycles = 1000) {
  LS::LSQ_Conditions c;
  c.n_free = n_free;
  c.tolerance = tol;
  c.max_cycles = max_cycles;
  c.corr_threshold = 70;
  return c;
}

// The allowance is relative to the wanted value: 238.942129 with rel 5e-4 passes within about
// 0.12. A wanted value of 0 would leave no allowance at all.
void Expect_Rel(double got, double want, double rel, const std::string& what) {
  EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

class Drivers : public ::testing::Test {
 protected:
  // The error flag and message live in the library's namespace and outlast a fit, so they are
  // cleared before each test; otherwise a refusal in one test could be seen in the next.
  void SetUp() override { LS::init_err_lsq(); }
  vx::rt::Text<256> msg;
  float chi2 = 0.0f;
};

TEST(LeastSquaresChi2, FromTheResidualNorm) {
  namespace D = ORVL_Least_Squares::detail;
  // Norm 3 with 10 observations and 2 parameters: 3 squared over 10 - 2 gives 1.125.
  EXPECT_FLOAT_EQ(D::Chi2_From_Norm(3.0f, 10, 2), 9.0f / 8.0f);
  EXPECT_FLOAT_EQ(D::Chi2_From_Norm(3.0f, 2, 2), 9.0f);  // no degrees of freedom: divided by 1
  // From 1e15 on the norm itself is taken, never its square.
  EXPECT_FLOAT_EQ(D::Chi2_From_Norm(2.0e15f, 10, 2), 2.0e15f);
  // An infinite norm takes the same branch as other huge norms and comes back unchanged.
  EXPECT_FLOAT_EQ(D::Chi2_From_Norm(std::numeric_limits<float>::infinity(), 10, 2),
                  std::numeric_limits<float>::infinity());
}

TEST_F(Drivers, LmDerOnTheStraightLine) {
  const auto& line = Named("line");
  auto vs = State({0.0, 0.0});
  auto c = Conditions(2, 1.0e-5f);
  Vec<float> res(5);
  // From the start (0, 0) the residuals are the observations themselves; their squares add up to
  // about 220.91, and divided by 5 - 2 = 3 this is the 73.637 expected in the message below.
  LS::LM_Der(With_Jacobian(line), 5, c, *vs, chi2, true, msg, &res);
  EXPECT_NEAR(vs->value(1), 0.05f, 2e-5f);
  EXPECT_NEAR(vs->value(2), 1.99f, 2e-5f);
  EXPECT_NEAR(chi2, 0.0356667f, 1e-6f);
  // The 1e-5 lift of the scaled diagonal, not the textbook 1.048809 and 0.316228.
  EXPECT_NEAR(vs->sigma(1), 1.048756f, 2e-6f);
  // The curvature (5, 15; 15, 55) scaled to a unit diagonal has r squared = 225 / 275 = 0.818182.
  // With 1.00001 on the diagonal, the inverse's diagonal is 1.00001 / (1.00002 - 0.818182) =
  // 5.4994; divided by 5 or 55, its square roots are 1.048756 and 0.316212. Chi2 does not enter.
  EXPECT_NEAR(vs->sigma(2), 0.316212f, 1e-6f);
  EXPECT_TRUE(c.converged);
  EXPECT_FALSE(LS::lsq_error);
  const std::string text = msg.str();
  // The text has a fixed layout: a 13-character label and a 12-character number make 25, followed
  // by five blanks and the verdict. A change of field width shifts both substrings.
  EXPECT_EQ(text.substr(0, 25), "Initial Chi2:  73.637    ");
  EXPECT_EQ(text.substr(25, 26), "     Convergence reached: ");
  EXPECT_GE(msg.len_trim(), 100);
  // Residuals are observed minus calculated and numbered from 1, so the first is 2.1 - 2.04 =
  // 0.06.
  EXPECT_NEAR(res(1), 2.1f - (0.05f + 1.99f), 1e-4f);
  // What the reports read afterwards.
  EXPECT_EQ(LS::free_param_name(2).trimmed(), "p2");
  // These are the plain sums of Jacobian products for abscissas 1 to 5: 1 added five times, 1 +
  // ... + 5 = 15 and 1 + 4 + ... + 25 = 55. The block therefore holds the unscaled curvature,
  // without the lift on its diagonal.
  EXPECT_NEAR(LS::curvature_matrix(1, 1), 5.0f, 1e-4f);
  EXPECT_NEAR(LS::curvature_matrix(1, 2), 15.0f, 1e-3f);
  EXPECT_NEAR(LS::curvature_matrix(2, 2), 55.0f, 1e-3f);
}

TEST_F(Drivers, EveryDriverOnTheReferenceProblems) {
  for (const auto& pr : Problems()) {
    // LM_Der_Tikhonov multiplies its deviations by sqrt(chi2) when chi2 exceeds 1 and leaves them
    // alone below that, so the factor is never less than 1.
    const double root_chi2 = std::sqrt(std::max(pr.chi2, 1.0));
    auto a = State(pr.start);
    auto c = Conditions(pr.n);
    LS::LM_Der(With_Jacobian(pr), pr.m, c, *a, chi2, true, msg);
    EXPECT_TRUE(c.converged) << pr.name << ": " << msg.trimmed();
    auto b = State(pr.start);
    auto cb = Conditions(pr.n);
    LS::LM_Num_Der(Without_Jacobian(pr), pr.m, cb, *b, chi2, msg);
    EXPECT_TRUE(cb.converged) << pr.name << ": " << msg.trimmed();
    // Two more elements than parameters are given, so that the check after the loop can see what
    // stands beyond the last deviation.
    Vec<float> x(pr.n), sx(pr.n + 2);
    for (int j = 1; j <= pr.n; ++j) x(j) = static_cast<float>(pr.start[static_cast<size_t>(j - 1)]);
    auto ct = Conditions(pr.n);
    LS::LM_Der_Tikhonov(With_Jacobian(pr), pr.m, ct, x, sx, chi2, true, msg);
    EXPECT_TRUE(ct.converged) << pr.name << ": " << msg.trimmed();
    // The label has 24 characters and the number 12. A shift of 0.0000 says that the curvature was
    // inverted without regularisation, so the deviations compared below are undisturbed ones.
    EXPECT_EQ(msg.str().substr(0, 36), "Tikhonov regularization:  0.0000    ") << pr.name;
    for (int j = 1; j <= pr.n; ++j) {
      const size_t k = static_cast<size_t>(j - 1);
      // The allowance grows with the deviation as well as with the value, so a weakly determined
      // parameter or one near 0 is not held to an unreachable figure. A solution of 2 with
      // deviation 0.3 must be met within 0.0023.
      const double want = pr.solution[k], tol = 1e-3 * (std::fabs(want) + pr.sd_scaled[k]) + 1e-6;
      const std::string what = pr.name + " parameter " + std::to_string(j);
      EXPECT_NEAR(a->value(j), want, tol) << what << " LM_Der";
      EXPECT_NEAR(b->value(j), want, tol) << what << " LM_Num_Der";
      EXPECT_NEAR(x(j), want, tol) << what << " LM_Der_Tikhonov";
      // The two drivers are held to different columns: LM_Der to the lifted deviations without a
      // chi2 factor, LM_Der_Tikhonov to the unscaled ones times root_chi2. Comparing both with one
      // column would mix the two conventions.
      Expect_Rel(a->sigma(j), pr.sd_lifted[k], 1e-2, what + " LM_Der sigma");
      Expect_Rel(sx(j), pr.sd_unscaled[k] * root_chi2, 1e-2, what + " LM_Der_Tikhonov sigma");
    }
    EXPECT_EQ(sx(pr.n + 1), 0.0f);
  }
}

TEST_F(Drivers, TheCertifiedExponential) {
  auto vs = State({500.0, 1.0e-4});
  auto c = Conditions(2, 1.0e-6f);
  LS::LM_Der(With_Jacobian(Named("misra1a")), 14, c, *vs, chi2, true, msg);
  Expect_Rel(vs->value(1), 238.942129, 5e-4, "b1");
  Expect_Rel(vs->value(2), 5.5015643e-4, 5e-4, "b2");
  // These deviations come without the factor sqrt(chi2), about 0.102 here; with it, the first
  // would be near 2.7.
  Expect_Rel(vs->sigma(1), 26.463, 1e-2, "sigma b1");
  Expect_Rel(vs->sigma(2), 7.1039e-5, 1e-2, "sigma b2");
  // The reference gives the sum of squares, while chi2 is that sum over the degrees of freedom, 14
  // - 2 = 12.
  Expect_Rel(chi2, 1.2455138894e-01 / 12, 1e-3, "chi2");
}

TEST_F(Drivers, ImproperInputIsRefusedWithItsMessage) {
  auto vs = State({1.0, 2.0});
  const std::string text =
      "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, "
      "number of observations:    10, tolerance:  0.0000100";
  // Both stand-alone models share this counter, which has to stay 0: a refused fit must not
  // evaluate its model.
  int calls = 0;
  LS::LSQ_Model_Jacobian counting = [&](int, int, const Vec<float>&, Vec<float>&, Mat<float>&, int&) { ++calls; };
  LS::LSQ_Model counting_nd = [&](int, int, const Vec<float>&, Vec<float>&, int&) { ++calls; };
  struct Case {
    int n_free, m;
    float tol;
    int max_cycles;
  } cases[] = {{0, 10, 1e-5f, 100}, {3, 2, 1e-5f, 100}, {2, 10, -1.0f, 100}, {2, 10, 1e-5f, 0}, {3001, 4000, 0.f, 9}};
  for (const auto& k : cases) {
    auto c = Conditions(k.n_free, k.tol, k.max_cycles);
    // Presetting converged to true and chi2 to 0 makes sure that the values checked below were
    // written by this refusal and not left over from the previous case.
    c.converged = true;
    chi2 = 0.0f;
    LS::LM_Der(counting, k.m, c, *vs, chi2, true, msg);
    EXPECT_EQ(chi2, 1.0e35f);
    EXPECT_FALSE(c.converged);
    EXPECT_TRUE(LS::lsq_error);
    EXPECT_EQ(msg.trimmed().substr(0, 55), "Improper input parameters in LM-optimization (n,m,tol):");
    Vec<float> x(3), sx(3);
    LS::LM_Der_Tikhonov(counting, k.m, c, x, sx, chi2, true, msg);
    EXPECT_EQ(msg.trimmed().substr(0, 55), "Improper input parameters in LM-optimization (n,m,tol):");
    // A refusal leaves the limit as given. The case with limit 0 shows it: an accepted fit in this
    // driver would raise a limit below 5 n_free.
    EXPECT_EQ(c.max_cycles, k.max_cycles);
    LS::LM_Num_Der(counting_nd, k.m, c, *vs, chi2, msg);
    EXPECT_EQ(msg.trimmed().substr(0, 55), "Improper input parameters in LM-optimization (n,m,tol):");
  }
  auto c = Conditions(0, 1e-5f);
  LS::LM_Der(counting, 10, c, *vs, chi2, true, msg);
  EXPECT_EQ(msg.trimmed(), text);
  // The state vector is untouched after a refusal, so the caller still has its starting values.
  EXPECT_EQ(vs->value(1), 1.0f);
  EXPECT_EQ(vs->value(2), 2.0f);
  EXPECT_EQ(calls, 0);
  // Codes that do not match n_free are refused the same way, before any call.
  auto c1 = Conditions(1, 1e-5f);
  // The state vector has two free codes while n_free says 1.
  LS::LM_Der(counting, 10, c1, *vs, chi2, true, msg);
  EXPECT_TRUE(LS::lsq_error);
  EXPECT_EQ(chi2, 1.0e35f);
  EXPECT_EQ(calls, 0);
  // The next good fit starts with a clear error state.
  auto line = State({0.0, 0.0});
  auto c2 = Conditions(2, 1e-5f);
  LS::LM_Der(With_Jacobian(Named("line")), 5, c2, *line, chi2, true, msg);
  EXPECT_FALSE(LS::lsq_error);
  EXPECT_TRUE(c2.converged);
}

TEST_F(Drivers, TiedParametersMoveByTheirMultipliers) {
  // Free 1 is the intercept (two parameters, multipliers 1 and -0.5), free 2 the slope; one fixed.
  auto vs = std::make_unique<LS::LSQ_State_Vector>();
  vs->n_params = 4;
  // With this switch on, a code is the number of a free parameter: equal codes tie parameters 1
  // and 2 to the first one, and 0 means fixed.
  vs->code_is_index = true;
  const float values[] = {0.0f, 10.0f, 0.0f, 7.0f};
  const std::int16_t codes[] = {1, 1, 2, 0};
  const float mult[] = {1.0f, -0.5f, 1.0f, 1.0f};
  for (int j = 1; j <= 4; ++j) {
    vs->value(j) = values[j - 1];
    vs->refine_code(j) = codes[j - 1];
    vs->multiplier(j) = mult[j - 1];
    // A deviation that is plainly wrong beforehand shows that the driver overwrites it, also for
    // the fixed parameter, which must end with 0.
    vs->sigma(j) = 3.0f;
  }
  vs->param_name(1) = "intercept";
  vs->param_name(2) = "tied";
  vs->param_name(3) = "slope";
  auto c = Conditions(2, 1e-5f);
  LS::LM_Der(With_Jacobian(Named("line")), 5, c, *vs, chi2, true, msg);
  EXPECT_NEAR(vs->value(1), 0.05f, 2e-5f);
  // A tied parameter moves by multiplier times shift from its own start and does not take over the
  // free value: the intercept shifts by 0.05, so this one goes from 10 to 9.975.
  EXPECT_NEAR(vs->value(2), 10.0f - 0.5f * 0.05f, 2e-5f);
  EXPECT_NEAR(vs->value(3), 1.99f, 2e-5f);
  // The deviation is multiplied by the signed multiplier and therefore comes out negative, about
  // -0.524.
  EXPECT_NEAR(vs->sigma(2), -0.5f * 1.048756f, 2e-6f);
  EXPECT_EQ(vs->value(4), 7.0f);
  EXPECT_EQ(vs->sigma(4), 0.0f);
  // A free parameter shared by several takes its name from the first one that carries the code,
  // "intercept" and not "tied".
  EXPECT_EQ(LS::free_param_name(1).trimmed(), "intercept");
  EXPECT_EQ(LS::free_param_name(2).trimmed(), "slope");
}

TEST_F(Drivers, AFixedParameterKeepsItsValue) {
  // Codes (1, 0, 1): the middle one is fixed and the free ones are numbered past it.
  auto vs = State({0.0, 42.0, 0.0});
  vs->refine_code(2) = 0;
  auto c = Conditions(2, 1e-5f);
  LS::LM_Num_Der(Without_Jacobian(Named("line")), 5, c, *vs, chi2, msg);
  EXPECT_EQ(vs->value(2), 42.0f);
  EXPECT_EQ(vs->sigma(2), 0.0f);
  // The slope is parameter 3 but free parameter 2; a driver that used one number for both would
  // write it into the fixed slot.
  EXPECT_NEAR(vs->value(3), 1.99f, 1e-4f);
}

// Two parameters that enter only as their sum: J^T J is singular.
void Sum_Model(int m, int, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
  // The two Jacobian columns are equal, so the data fix the sum x(1) + x(2) but not how it is
  // shared out. For 6 observations the best sum is 112 / 91, about 1.231.
  for (int i = 1; i <= m; ++i) {
    if (flag == 1) f(i) = static_cast<float>(i) + 1.0f - (x(1) + x(2)) * static_cast<float>(i);
    if (flag == 2) j(i, 1) = j(i, 2) = -static_cast<float>(i);
  }
}

TEST_F(Drivers, IdenticalParameters) {
  // LM_Der: the lift keeps the scaled matrix invertible; the deviations are large.
  auto vs = State({0.5, 0.2});
  auto c = Conditions(2, 1e-5f);
  LS::LM_Der(Sum_Model, 6, c, *vs, chi2, true, msg);
  EXPECT_FALSE(LS::lsq_error);
  // Both columns have the norm squared 91 and correlation 1. With the 1e-5 lift the scaled inverse
  // has about 1 / 2e-5 = 50000 on its diagonal, so the deviation is near sqrt(50000 / 91) = 23.
  EXPECT_GT(vs->sigma(1), 10.0f);
  EXPECT_NEAR(vs->value(1) + vs->value(2), 1.0f + 1.0f / 3.5f, 0.3f);

  // LM_Der_Tikhonov: the curvature is singular and regularised once, and the verdict carries t.
  Vec<float> x{0.5f, 0.2f}, sx(2);
  auto ct = Conditions(2, 1e-5f);
  LS::LM_Der_Tikhonov(Sum_Model, 6, ct, x, sx, chi2, true, msg);
  // The error flag is raised although the regularisation succeeded and the fit converged: here it
  // warns about enlarged deviations. A caller has to read converged for the outcome of the fit.
  EXPECT_TRUE(LS::lsq_error);
  EXPECT_EQ(LS::lsq_error_message.trimmed(),
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
  EXPECT_TRUE(ct.converged);
  const std::string text = msg.str();
  EXPECT_EQ(text.substr(0, 24), "Tikhonov regularization:");
  // t = 1e-6 of the largest singular value, 2 x (1 + 4 + ... + 36) = 182.
  EXPECT_NE(text.substr(24, 12), "  0.0000    ");
  EXPECT_NEAR(std::stof(text.substr(24, 12)), 1.82e-4f, 2e-6f);
  EXPECT_GT(sx(1), 10.0f);
}

TEST_F(Drivers, TikhonovGivesUpAfterFourAttempts) {
  // A model that does not depend on its parameters: J = 0, nothing to regularise.
  LS::LSQ_Model_Jacobian flat = [](int m, int n, const Vec<float>&, Vec<float>& f, Mat<float>& j, int& flag) {
    for (int i = 1; i <= m; ++i) {
      if (flag == 1) f(i) = 1.0f;
      if (flag == 2)
        for (int k = 1; k <= n; ++k) j(i, k) = 0.0f;
    }
  };
  Vec<float> x{1.0f, 2.0f}, sx(3);
  auto c = Conditions(2, 1e-5f);
  LS::LM_Der_Tikhonov(flat, 4, c, x, sx, chi2, true, msg);
  // 99999.9 marks a deviation that could not be determined, and the spare third element still gets
  // 0. Code that reads these deviations has to know this mark.
  EXPECT_EQ(sx(1), 99999.9f);
  EXPECT_EQ(sx(2), 99999.9f);
  EXPECT_EQ(sx(3), 0.0f);
  EXPECT_TRUE(LS::lsq_error);
  EXPECT_EQ(LS::lsq_error_message.trimmed(),
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard deviations) ...");
  // The verdict still follows the termination code (a zero gradient).
  EXPECT_TRUE(c.converged);
  EXPECT_NE(msg.str().find("Residuals vector is orthogonal"), std::string::npos);
}

TEST_F(Drivers, TikhonovDeviationsScaleWithChi2) {
  // Residuals 2 x (line) give chi2 four times as large: above 1 the deviations grow with sqrt(chi2).
  const auto& line = Named("line");
  for (float scale : {1.0f, 20.0f, 40.0f}) {
    LS::LSQ_Model_Jacobian scaled = [&](int m, int n, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
      With_Jacobian(line)(m, n, x, f, j, flag);
      // Residuals and Jacobian get the same factor, so the derivatives stay consistent and the
      // solution does not move; only chi2 and the curvature grow, both with the square of the
      // factor.
      for (int i = 1; i <= m; ++i) {
        if (flag == 1) f(i) *= scale;
        if (flag == 2)
          for (int k = 1; k <= n; ++k) j(i, k) *= scale;
      }
    };
    Vec<float> x{0.0f, 0.0f}, sx(2);
    auto c = Conditions(2, 1e-6f);
    LS::LM_Der_Tikhonov(scaled, 5, c, x, sx, chi2, true, msg);
    const float s = std::max(chi2, 1.0f);
    // Chi2 is 0.0357 at scale 1, then about 14.3 and 57.1. The deviation is 1.0488 at first and
    // about 0.198 for both larger scales, because there the growth of sqrt(chi2) cancels the
    // division by scale. 1.048809 is the value without a lift, sqrt(55 / 50).
    EXPECT_NEAR(sx(1), std::sqrt(s) * 1.048809f / scale, 2e-5f * std::sqrt(s)) << scale;
    // Correlation coefficients, not the inverse: unit diagonal.
    EXPECT_NEAR(LS::correlation_matrix(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(LS::correlation_matrix(1, 2), -15.0f / std::sqrt(5.0f * 55.0f), 1e-4f);
  }
}

TEST_F(Drivers, CallLimitsAreRaisedBelowFiveTimesN) {
  const auto& bard = Named("bard");
  const auto& line = Named("line");
  struct Case {
    int max_cycles, after;
  } tik[] = {{10, 400}, {15, 15}}, num[] = {{9, 600}, {10, 10}};
  for (const auto& k : tik) {
    Vec<float> x{1.0f, 1.0f, 1.0f}, sx(3);
    auto c = Conditions(3, 1e-6f, k.max_cycles);
    LS::LM_Der_Tikhonov(With_Jacobian(bard), 15, c, x, sx, chi2, true, msg);
    EXPECT_EQ(c.max_cycles, k.after);
  }
  for (const auto& k : num) {
    auto vs = State({0.0, 0.0});
    auto c = Conditions(2, 1e-6f, k.max_cycles);
    LS::LM_Num_Der(Without_Jacobian(line), 5, c, *vs, chi2, msg);
    EXPECT_EQ(c.max_cycles, k.after);
  }
  // A limit that is reached: the verdict names it.
  auto vs = State({500.0, 1.0e-4});
  // LM_Der does not raise its limit: 2 is below 5 n = 10 and still appears in the message as
  // given.
  auto c = Conditions(2, 1e-6f, 2);
  LS::LM_Der(With_Jacobian(Named("misra1a")), 14, c, *vs, chi2, true, msg);
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(msg.trimmed(), "Convergence NOT reached: Number of calls to model function with iflag=1 has reached      2");
}

TEST_F(Drivers, VerdictsOfTheTolerances) {
  // Zero tolerance on the straight line ends on code 7, on the rational problem on code 6.
  auto vs = State({0.0, 1.0});
  auto c = Conditions(2, 0.0f);
  LS::LM_Der(With_Jacobian(Named("line")), 5, c, *vs, chi2, true, msg);
  EXPECT_FALSE(c.converged);
  // LM_Der says "is possible" where LM_Der_Tikhonov below says "seems to be possible"; the two
  // texts are separate and are compared in full.
  EXPECT_EQ(msg.trimmed(),
            "Convergence NOT reached: Provided tolerance  0.00000E+00 is too small! No further improvement in the "
            "approximate solution x is possible");
  Vec<float> x{0.0f, 1.0f}, sx(2);
  auto ct = Conditions(2, 0.0f);
  LS::LM_Der_Tikhonov(With_Jacobian(Named("line")), 5, ct, x, sx, chi2, true, msg);
  EXPECT_EQ(msg.trimmed(),
            "Convergence NOT reached: Provided tolerance  0.00000E+00 is too small! No further improvement in the "
            "approximate solution x seems to be possible");
  auto vb = State({1.0, 1.0, 1.0});
  auto cb = Conditions(3, 0.0f);
  LS::LM_Der(With_Jacobian(Named("bard")), 15, cb, *vb, chi2, true, msg);
  EXPECT_EQ(msg.trimmed(),
            "Convergence NOT reached: Provided tolerance  0.00000E+00 is too small! No further reduction in the sum of "
            "squares is possible");
  // LM_Num_Der: codes 3, 4 and 8 with four blanks.
  auto vr = State({1.0, 1.0});
  auto cr = Conditions(2, 1e-5f);
  // The start (1, 1) already solves this problem, so the residuals and the gradient are zero at
  // once. Two observations for two parameters leave no degrees of freedom, and chi2 is 0 / 1.
  LS::LM_Num_Der(Without_Jacobian(Named("rosenbrock")), 2, cr, *vr, chi2, msg);
  EXPECT_EQ(msg.trimmed(),
            "Initial Chi2:  0.0000        Convergence reached: Residuals vector is orthogonal to the columns of the "
            "Jacobian to machine precision");
}

TEST_F(Drivers, ANegativeRequestEndsTheFitWithoutVerdict) {
  const auto& misra = Named("misra1a");
  for (int stop_at : {2, 6}) {  // the first Jacobian (no factorisation yet), a later step
    int calls = 0;
    LS::LSQ_Model_Jacobian model = [&](int m, int n, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
      With_Jacobian(misra)(m, n, x, f, j, flag);
      // The count covers calls with a nonzero flag. With stop_at 2 the third one is hit: the
      // driver's own residuals, the residuals at the start of the minimisation, then the first
      // Jacobian. The model asks for the stop by writing -1 into the flag it was called with.
      if (flag != 0 && ++calls == stop_at + 1) flag = -1;  // the driver's own first call comes first
    };
    auto vs = State({500.0, 1.0e-4});
    auto c = Conditions(2, 1e-6f);
    LS::LM_Der(model, 14, c, *vs, chi2, true, msg);
    EXPECT_FALSE(c.converged);
    // Not even the initial chi2 is reported after such a stop, so a blank message together with
    // converged false is how a caller recognises it.
    EXPECT_EQ(msg.trimmed(), "") << stop_at;
    EXPECT_LT(chi2, 1.0e35f);
    if (stop_at == 2) {
      // No factorisation to take deviations from: none, and the error state says so.
      EXPECT_EQ(vs->sigma(1), 0.0f);
      EXPECT_TRUE(LS::lsq_error);
    } else {
      EXPECT_GT(vs->sigma(1), 0.0f);
      EXPECT_FALSE(LS::lsq_error);
    }
  }
}

TEST_F(Drivers, NonFiniteResidualsEndOnTheCallLimit) {
  LS::LSQ_Model nan_model = [](int m, int, const Vec<float>&, Vec<float>& f, int& flag) {
    if (flag != 0)
      for (int i = 1; i <= m; ++i) f(i) = std::nanf("");
  };
  auto vs = State({1.0, 1.0});
  // 30 lies above 5 n = 10 and is therefore not raised. Comparisons with NaN are false, so no
  // convergence test can succeed and the limit has to end the loop.
  auto c = Conditions(2, 1e-5f, 30);
  LS::LM_Num_Der(nan_model, 5, c, *vs, chi2, msg);
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(msg.trimmed().substr(0, 40), "Convergence NOT reached: Number of calls");
}

TEST_F(Drivers, AnOverflowingCurvatureIsSingular) {
  // Jacobian entries of 1e30: J^T J overflows and the scaled matrix cannot be inverted.
  LS::LSQ_Model_Jacobian huge = [](int m, int, const Vec<float>& x, Vec<float>& f, Mat<float>& j, int& flag) {
    for (int i = 1; i <= m; ++i) {
      const float t = static_cast<float>(i);
      if (flag == 1) f(i) = 1.0f + t - 1.0e30f * (x(1) + x(2) * t);
      if (flag == 2) {
        // Products of these entries are 1e60 or more, beyond the float range of about 3.4e38, so
        // the sums become infinite although each entry is representable. The fit itself still
        // finds the slope 1e-30.
        j(i, 1) = -1.0e30f;
        j(i, 2) = -1.0e30f * t;
      }
    }
  };
  auto vs = State({0.0, 0.0});
  vs->sigma(1) = 5.0f;
  auto c = Conditions(2, 1e-5f);
  LS::LM_Der(huge, 5, c, *vs, chi2, true, msg);
  EXPECT_TRUE(LS::lsq_error);
  // The message begins with a blank that trimmed() keeps; it belongs to the expected text.
  EXPECT_EQ(LS::lsq_error_message.trimmed(), " Singular Matrix at the end of LM_Der for calculating std deviations ...");
  EXPECT_EQ(vs->sigma(1), 0.0f);
  EXPECT_NEAR(vs->value(2), 1.0e-30f, 1e-33f);

  // LM_Num_Der keeps its verdict and says the deviations are dubious.
  LS::LSQ_Model huge_nd = [&](int m, int n, const Vec<float>& xx, Vec<float>& f, int& flag) {
    if (flag == 0) return;
    Mat<float> j(m, n);
    // The residual flag is fixed at 1 so that huge fills xx's residuals whatever nonzero flag the
    // numerical driver passes; the local matrix merely satisfies the signature.
    int residuals = 1;
    huge(m, n, xx, f, j, residuals);
  };
  auto vn = State({0.0, 0.0});
  auto cn = Conditions(2, 1e-5f);
  LS::LM_Num_Der(huge_nd, 5, cn, *vn, chi2, msg);
  EXPECT_TRUE(LS::lsq_error);
  EXPECT_EQ(LS::lsq_error_message.trimmed(),
            " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas are dubious!");
  // Either verdict is accepted here, but the flag and the text have to agree.
  EXPECT_EQ(cn.converged, msg.str().find("Convergence reached") != std::string::npos);
  EXPECT_FALSE(msg.blank());
}

class NumDerListing : public vxtest::UnitListingTest {
 protected:
  NumDerListing() : UnitListingTest("lsq_num_der_") {}
};

TEST_F(NumDerListing, TheListingOfAThreeParameterFit) {
  auto vs = State({1.0, 1.0, 1.0});
  auto c = Conditions(3, 1e-6f);
  vx::rt::Text<256> msg;
  float chi2 = 0.0f;
  // Capture and the driver must be given the same unit number, otherwise the listing goes
  // elsewhere and the comparison has nothing to work on.
  const auto lines = Capture(31, [&] {
    LS::LM_Num_Der(Without_Jacobian(Named("bard")), 15, c, *vs, chi2, msg, nullptr, 31);
  });
  // The listing is saved before it is compared, so a changed one is written out even when the
  // comparison then fails.
  if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
    std::ofstream f(std::string(out) + "/lm_num_der_listing.txt");
    f << "# LM_Num_Der listing of the rational 15 x 3 reference problem from (1, 1, 1), tolerance 1e-6; written by "
         "ORVL_Least_Squares_drivers_test with VX_GOLDEN_OUT set\n";
    for (const auto& l : lines) f << l << "\n";
  }
  vxtest::ExpectSameLines(lines, vxtest::Fixture("fitting", "lm_num_der_listing.txt"));
  EXPECT_EQ(lines.at(9), "  Maxvalue of Correl before inversion:      1.000    ");
}

TEST_F(NumDerListing, LongDiagonalsContinueAfterAHundredNumbers) {
  // 120 independent parameters, residual i = x(i) - i.
  const int n = 120;
  // The exact Jacobian is the identity, so the solution is x(i) = i.
  LS::LSQ_Model model = [](int m, int, const Vec<float>& x, Vec<float>& f, int& flag) {
    if (flag != 0)
      for (int i = 1; i <= m; ++i) f(i) = x(i) - static_cast<float>(i);
  };
  auto vs = std::make_unique<LS::LSQ_State_Vector>();
  vs->n_params = n;
  for (int j = 1; j <= n; ++j) vs->refine_code(j) = 1;
  auto c = Conditions(n, 1e-5f);
  vx::rt::Text<256> msg;
  float chi2 = 0.0f;
  const auto lines = Capture(32, [&] { LS::LM_Num_Der(model, n, c, *vs, chi2, msg, nullptr, 32); });
  // Jacobian rows take two lines each; then the diagonal's heading and its two lines.
  const size_t diag = 2 + 2 * n + 3;
  ASSERT_GT(lines.size(), diag + 1);
  EXPECT_EQ(lines[diag - 2], "  Diagonal of the calculated Curvature matrix for   120 free parameters");
  EXPECT_EQ(lines[diag].size(), 1000u);
  EXPECT_EQ(lines[diag + 1].size(), 200u);
  EXPECT_EQ(lines.back().size(), 200u);
  EXPECT_NEAR(vs->value(120), 120.0f, 1e-3f);
}

TEST_F(Drivers, NoListingWithoutAUnit) {
  auto vs = State({0.0, 0.0});
  auto c = Conditions(2, 1e-5f);
  testing::internal::CaptureStdout();
  LS::LM_Num_Der(Without_Jacobian(Named("line")), 5, c, *vs, chi2, msg);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The scaled inverse is 1.0001 / (1.0002 - 0.818182) = 5.4945; divided by 55, its square root is
  // 0.3161.
  EXPECT_NEAR(vs->sigma(2), 0.3161f, 1e-3f);  // the 1e-4 lift
}

}  // namespace
