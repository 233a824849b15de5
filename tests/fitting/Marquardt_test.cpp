// The Marquardt iteration in its record and array forms, its chi-square and its divergence guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"
#include "support/listing_support.hpp"
#include "support/marquardt_support.hpp"

namespace {

namespace LS = ORVL_Least_Squares;
namespace MS = marquardt_support;
using vx::rt::Text;
using vx::rt::Vec;

// The problem is read at the first call and then kept for the whole run, so references to it, such
// as the one captured by the LM_Der callback below, stay valid.
const lsq_reference::Problem& Pv_Problem() {
  static const lsq_reference::Problem p = lsq_reference::Find(
      lsq_reference::Load(std::string(VX_TEST_DATA_DIR) + "/fitting/lm_reference.txt"), "pv_cw");
  return p;
}

// Builds new data at each call, because a fit writes into its record (calculated values, and
// weights under some schemes) and a second fit must not start from what the first one left.
LS::LSQ_Data Pv_Data() {
  const auto& p = Pv_Problem();
  std::vector<float> x, y, w;
  for (int i = 0; i < p.m; ++i) {
    x.push_back(static_cast<float>(p.x[static_cast<size_t>(i)]));
    y.push_back(static_cast<float>(p.y[static_cast<size_t>(i)]));
    const double s = p.s[static_cast<size_t>(i)];
    // The weight is the inverse variance: a deviation of 0.5 gives 4. The division is done in
    // double and the result alone is narrowed to float.
    w.push_back(static_cast<float>(1.0 / (s * s)));
  }
  return MS::Data(x, y, w);
}

// Returns a new state at the reference's starting values each time. The drivers leave their result
// in the state, so a shared one would start the second fit at the solution of the first.
std::unique_ptr<LS::LSQ_State_Vector> Pv_State() {
  std::vector<float> start;
  for (double v : Pv_Problem().start) start.push_back(static_cast<float>(v));
  return MS::State(start, {"Background", "Area", "Position", "FWHM", "Eta"});
}

// The 20 is a percentage of a parameter's starting value, the limit that
// Restore_Diverging_Parameters holds a change against.
LS::LSQ_Conditions Conditions(int cycles) {
  LS::LSQ_Conditions c;
  c.max_cycles = cycles;
  c.corr_threshold = 70;
  c.max_change_percent = 20.0f;
  return c;
}

// Tests that run a whole driver use this fixture, since the driver writes a report on the unit it
// is given; the tests of single steps and helpers below can do without one.
class MarquardtFit : public vxtest::UnitListingTest {
 protected:
  MarquardtFit() : UnitListingTest("marquardt_fit_") {}
  static constexpr int Unit = 31;
};

// ---- chi-square and divergence guard ----

TEST(MarquardtGuard, WeightedChi2PerDegreeOfFreedom) {
  Vec<float> y(3), w(3), yc(3);
  y = {10.0f, 20.0f, 30.0f};
  w = {0.1f, 0.05f, 0.5f};
  yc = {11.0f, 19.0f, 32.0f};
  // The first argument is the divisor itself, not a number of parameters. The weighted squares are
  // 0.1 * 1, 0.05 * 1 and 0.5 * 4, together 2.15, which is divided by 2 here and by 1 in the last
  // call.
  EXPECT_FLOAT_EQ(LS::Weighted_Chi2(2, 3, y, w, yc), (0.1f + 0.05f + 2.0f) / 2.0f);
  // Without points the result is 0, whatever the divisor.
  EXPECT_EQ(LS::Weighted_Chi2(2, 0, y, w, yc), 0.0f);
  // A count beyond the arrays is cut to them.
  EXPECT_FLOAT_EQ(LS::Weighted_Chi2(1, 9, y, w, yc), 2.15f);
}

TEST(MarquardtGuard, RestoresOnlyChangesBeyondTheLimit) {
  struct Row {
    float start, current;
    bool restored;
  };
  // The change is measured against the size of the start: 2 to 2.5 is 25 % and goes back, 2 to 2.3
  // is 15 % and stays, and negative starts behave alike. The last two rows start at 0 or so close
  // to it that a percentage has no use, so even large changes stay.
  const Row rows[] = {{2.0f, 2.5f, true},  {2.0f, 2.3f, false}, {-2.0f, -3.0f, true},
                      {-2.0f, -2.3f, false}, {0.0f, 5.0f, false}, {5.0e-8f, 1.0f, false}};
  for (const Row& r : rows) {
    // Parameter 2 is free, parameter 1 fixed: the free parameter is number 1.
    auto s = MS::State({7.0f, r.start}, {"Fixed", "Cell_a"}, {0, 1});
    LS::LSQ_Conditions c = Conditions(1);
    ASSERT_TRUE(LS::Prepare_Fit_Storage(1));
    LS::free_param_name(1) = "Cell_a";
    // Two numberings meet here: new_param_value and param_shift go by parameter number, 2, while
    // x, sx and free_param_name go by free number, 1.
    LS::new_param_value(2) = r.current;
    LS::param_shift(2) = r.current - r.start;
    LS::Free_Vector x{}, sx{};
    x(1) = r.current;
    sx(1) = 0.125f;
    // Starts as the opposite of what is expected, so the call has to set the flag in both cases.
    bool restored = !r.restored;
    LS::Restore_Diverging_Parameters(x, sx, restored, c, *s);
    EXPECT_EQ(restored, r.restored) << r.start << " -> " << r.current;
    // A restored parameter is put back in each place that holds it: the free vector and the new
    // value return to the start, the shift and its deviation become 0, and the name gets its mark.
    // One left out would make the table and the next cycle disagree.
    EXPECT_EQ(x(1), r.restored ? r.start : r.current);
    EXPECT_EQ(sx(1), r.restored ? 0.0f : 0.125f);
    EXPECT_EQ(LS::free_param_name(1).trimmed(), r.restored ? "Cell_a-*" : "Cell_a");
    EXPECT_EQ(LS::new_param_value(2), r.restored ? r.start : r.current);
    EXPECT_EQ(LS::param_shift(2), r.restored ? 0.0f : r.current - r.start);
  }
}

TEST(MarquardtGuard, MarkOfAFullNameIsCut) {
  // Forty characters fill the name, so there is no room for the mark "-*". The change from 1 to 3
  // is 200 %, so the parameter is still restored and the flag, not the name, tells of it.
  const std::string forty(40, 'N');
  auto s = MS::State({1.0f}, {forty});
  ASSERT_TRUE(LS::Prepare_Fit_Storage(1));
  LS::free_param_name(1) = forty;
  LS::Free_Vector x{}, sx{};
  x(1) = 3.0f;
  bool restored = false;
  LS::Restore_Diverging_Parameters(x, sx, restored, Conditions(1), *s);
  EXPECT_TRUE(restored);
  EXPECT_EQ(LS::free_param_name(1).str(), forty);
}

// ---- fits ----

void Expect_Pv_Solution(const LS::LSQ_State_Vector& s, float chi2, const char* form) {
  const auto& p = Pv_Problem();
  // The fit counts parameters from 1, the reference vectors from 0. Both tolerances are relative,
  // so a reference value of 0 would allow no difference at all.
  for (int j = 1; j <= p.n; ++j) {
    const double want = p.solution[static_cast<size_t>(j - 1)];
    EXPECT_NEAR(s.value(j), want, 1.0e-4 * std::fabs(want)) << form << " parameter " << j;
    // The Marquardt deviations are those of the inverse normal matrix, not scaled by chi-square.
    const double sd = p.sd_unscaled[static_cast<size_t>(j - 1)];
    EXPECT_NEAR(s.sigma(j), sd, 2.0e-3 * sd) << form << " sigma " << j;
  }
  // Summed in single precision over 81 points.
  EXPECT_NEAR(chi2, p.chi2, 1.0e-4 * p.chi2) << form;
}

TEST_F(MarquardtFit, PseudoVoigtRecordAndArrayFormsReachTheReference) {
  LS::LSQ_Data d = Pv_Data();
  auto s = Pv_State();
  LS::LSQ_Conditions c = Conditions(30);
  float chi2 = 0.0f;
  // Thirty cycles and one line more, the smallest array the driver takes for this limit.
  Vec<Text<132>> lines(31);
  Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(MS::Pseudo_Voigt), d, c, *s, Unit, chi2, lines); });
  EXPECT_TRUE(c.converged);
  EXPECT_FALSE(LS::lsq_error);
  EXPECT_EQ(c.n_free, 5);
  Expect_Pv_Solution(*s, chi2, "record");

  // The array form gets its own state, conditions and data, so that it covers the whole way from
  // the start by itself.
  auto sa = Pv_State();
  LS::LSQ_Conditions ca = Conditions(30);
  float chi2a = 0.0f;
  LS::LSQ_Data da = Pv_Data();
  Capture(Unit, [&] {
    LS::Marquardt_Least_Squares_Arrays(MS::Packed_Model(MS::Pseudo_Voigt, 5), da.x, da.y_obs, da.weight, da.y_calc,
                                       da.n_obs, ca, *sa, Unit, chi2a, lines);
  });
  EXPECT_TRUE(ca.converged);
  Expect_Pv_Solution(*sa, chi2a, "array");

  // Both forms land where the Levenberg-Marquardt driver does in the same precision.
  auto lm = Pv_State();
  LS::LSQ_Conditions cl = Conditions(2000);
  // The Marquardt drivers count the free parameters themselves and store the number here; for
  // LM_Der it is set before the call.
  cl.n_free = 5;
  cl.tolerance = 1.0e-6f;
  Text<256> message;
  float chi2l = 0.0f;
  const auto& pr = Pv_Problem();
  LS::LM_Der(
      [&pr](int m, int n, const Vec<float>& x, Vec<float>& f, vx::rt::Mat<float>& j, int& request) {
        if (request == 1) lsq_reference::Fill_Residuals(pr, m, n, x, f);
        if (request == 2) lsq_reference::Fill_Jacobian(pr, m, n, x, j);
      },
      pr.m, cl, *lm, chi2l, true, message);
  // An unconverged run would be no yardstick, so the comparison below is not reached in that case.
  ASSERT_TRUE(cl.converged) << message.trimmed();
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(s->value(j), lm->value(j), 1.0e-4f * std::fabs(lm->value(j))) << "record, parameter " << j;
    EXPECT_NEAR(sa->value(j), lm->value(j), 1.0e-4f * std::fabs(lm->value(j))) << "array, parameter " << j;
  }
}

TEST_F(MarquardtFit, ExactFitConvergesInItsFirstCycle) {
  // y = 2 + 3x exactly from the solution itself: chi-square 0 converges rather than dividing by it.
  LS::LSQ_Data d = MS::Data({1, 2, 3, 4}, {5, 8, 11, 14}, {1, 1, 1, 1});
  auto s = MS::State({2.0f, 3.0f}, {"a", "b"});
  LS::LSQ_Conditions c = Conditions(10);
  // The value -1 cannot come from a sum of squares, so the 0 expected below must have been written
  // by the fit.
  float chi2 = -1.0f;
  Vec<Text<80>> lines(11);
  auto line = [](double x, const std::vector<double>& p) { return p[0] + p[1] * x; };
  const vxtest::Lines out =
      Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(line), d, c, *s, Unit, chi2, lines); });
  EXPECT_TRUE(c.converged);
  EXPECT_EQ(chi2, 0.0f);
  EXPECT_EQ(s->value(1), 2.0f);
  EXPECT_EQ(s->value(2), 3.0f);
  // The deviations come from the inverse normal matrix without a factor of chi-square, so they
  // stay positive although chi-square is 0.
  EXPECT_GT(s->sigma(1), 0.0f);
  // The limit in the text tells two endings apart: 0.000001 here, and 0.00001 for the weak
  // convergence after a refused step.
  EXPECT_EQ(lines(1).trimmed(), " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
  EXPECT_EQ(lines(2).trimmed(), "");
  // No cycle table: the converging cycle shows only in the convergence line.
  for (const std::string& l : out) EXPECT_EQ(l.find(" => Cycle No.:"), std::string::npos) << l;
}

TEST_F(MarquardtFit, BoxConstraintPutsAParameterBackAndMarksIt) {
  // y = a + b x with b far from its value 2: the first step's change of b (100 %) is refused.
  LS::LSQ_Data d = MS::Data({0, 1, 2, 3, 4}, {10, 12, 14, 16, 18}, {1, 1, 1, 1, 1});
  auto s = MS::State({10.5f, 1.0f}, {"Intercept", "Slope"});
  LS::LSQ_Conditions c = Conditions(3);
  c.box_constraint = true;
  float chi2 = 0.0f;
  Vec<Text<100>> lines(4);
  auto line = [](double x, const std::vector<double>& p) { return p[0] + p[1] * x; };
  const vxtest::Lines out =
      Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(line), d, c, *s, Unit, chi2, lines); });
  // Gives the index of the first line equal to text, or -1. The result must be checked before it
  // is cast to size_t, where -1 would become a huge index.
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i] == text) return static_cast<int>(i);
    return -1;
  };
  const int note = at(" => Some parameters have been restored to their initial value ");
  ASSERT_GE(note, 0);
  EXPECT_EQ(out[static_cast<size_t>(note + 1)], "    because of local divergence (change > 20%)");
  EXPECT_EQ(out[static_cast<size_t>(note + 2)], "    Look at the above list for parameters having a '*'");
  // The cycle table of cycle 1 shows the slope unchanged, with the deviation the step gave it.
  bool seen = false;
  // The loop stops at the first matching line, which belongs to cycle 1. The name takes 25 columns
  // and the number 7; then come figures of 16 columns each, with the shift 0 between two values of
  // 1, the deviation fourth.
  for (const std::string& l : out)
    if (l.rfind("                 Slope-* ", 0) == 0) {
      seen = true;
      EXPECT_EQ(l.substr(25, 7), "     2 ");
      EXPECT_EQ(l.substr(32, 16), "        1.000000") << l;
      EXPECT_EQ(l.substr(48, 16), "        0.000000") << l;
      EXPECT_EQ(l.substr(64, 16), "        1.000000") << l;
      EXPECT_NE(l.substr(80, 16), "        0.000000") << l;
      EXPECT_EQ(l.substr(96, 16), "        0.000000") << l;
      break;
    }
  EXPECT_TRUE(seen);
  EXPECT_EQ(LS::free_param_name(2).sub(1, 7), "Slope-*");
  // The intercept has only 0.5 to go from 10.5 to its solution 10, about 5 %, so it stays below
  // the limit and keeps its plain name.
  EXPECT_EQ(LS::free_param_name(1).trimmed(), "Intercept");
}

TEST_F(MarquardtFit, ParameterThatTheModelIgnoresIsSingular) {
  LS::LSQ_Data d = MS::Data({1, 2, 3}, {2, 4, 6.5f}, {1, 1, 1});
  auto s = MS::State({1.0f, 5.0f}, {"Slope", "Unused"});
  LS::LSQ_Conditions c = Conditions(5);
  float chi2 = 0.0f;
  auto model = [](double x, const std::vector<double>& p) { return p[0] * x; };
  const vxtest::Lines out =
      Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(model), d, c, *s, Unit, chi2); });
  EXPECT_FALSE(c.converged);
  EXPECT_TRUE(LS::lsq_error);
  EXPECT_EQ(LS::lsq_error_message.trimmed(), " => Singular matrix!!, problem with parameter no.:    2 -> Unused");
  EXPECT_EQ(s->value(1), 1.0f);
  EXPECT_EQ(s->value(2), 5.0f);
  // The not-reached ending recomputes chi-square at the unchanged values: (1 + 4 + 12.25) / 1.
  EXPECT_FLOAT_EQ(chi2, 17.25f);
  // With unit weights a diagonal element is the sum of the squared derivatives: 1 + 4 + 9 = 14 for
  // the slope, whose derivative is x, and 0 for the parameter the model does not read.
  const std::vector<std::string> tail = {
      " =>  Diagonal elements of LSQ-matrix before inversion", "",
      std::string(18, ' ') + "    Slope  (  1,  1)       14.000000",
      std::string(17, ' ') + "    Unused  (  2,  2)        0.000000"};
  size_t h = 0;
  while (h < out.size() && out[h] != tail[0]) ++h;
  // All four lines of the block must lie within the listing before they are read; a heading that
  // was not found gives h = out.size() and fails here as well.
  ASSERT_LT(h + 3, out.size());
  for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(out[h + i], tail[i]);
}

TEST_F(MarquardtFit, NonFiniteTrialsEndTheStepAtItsTrialLimit) {
  // A model that gives NaN away from its start: every trial is refused until the limit, 40 up to
  // 2000 points and 20 above. A small lambda keeps it from ending the step first by growing above 1e20.
  for (int n_obs : {2000, 2001}) {
    std::vector<float> x(static_cast<size_t>(n_obs)), y(x.size(), 1.0f), w(x.size(), 1.0f);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i);
    LS::LSQ_Data d = MS::Data(x, y, w);
    auto s = MS::State({0.5f}, {"Level"});
    // The value 0.5 is exact in float and in double, so the equality holds for the untouched start
    // and fails after the slightest shift.
    auto model = [](double, const std::vector<double>& p) {
      return p[0] == 0.5 ? 0.5 : std::numeric_limits<double>::quiet_NaN();
    };
    float lambda = 1.0e-19f, chi2 = 0.0f;
    // Both start at values the expected ending differs from, so the step itself must report the
    // failure and its number of trials.
    int ifail = -1, ntrials = 0;
    LS::LSQ_Conditions c = Conditions(1);
    LS::Marquardt_Step(MS::Record_Model(model), d, c, *s, lambda, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 1) << n_obs;
    EXPECT_EQ(ntrials, n_obs > 2000 ? 20 : 40) << n_obs;
  }
  // The driver ends too, not converged, with the values it started from.
  LS::LSQ_Data d = MS::Data({1, 2, 3}, {1, 1, 1}, {1, 1, 1});
  auto s = MS::State({0.5f}, {"Level"});
  LS::LSQ_Conditions c = Conditions(4);
  float chi2 = 0.0f;
  auto model = [](double, const std::vector<double>& p) {
    return p[0] == 0.5 ? 0.5 : std::numeric_limits<double>::quiet_NaN();
  };
  Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(model), d, c, *s, Unit, chi2); });
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(s->value(1), 0.5f);
  // Each of the three residuals is still 0.5 at the start value: 3 * 0.25 / (3 - 1) = 0.375.
  EXPECT_FLOAT_EQ(chi2, 0.375f);
}

TEST_F(MarquardtFit, RefusedStepNextToThePreviousChi2IsAWeakConvergence) {
  // Trial evaluations push every point away from its observation, so that no step after the first
  // lowers chi-square: the second step runs out of lambda with the chi-square of the first.
  LS::LSQ_Data d = MS::Data({1, 2, 3, 4}, {2.1f, 3.9f, 6.2f, 7.8f}, {1, 1, 1, 1});
  const std::vector<float> y = {2.1f, 3.9f, 6.2f, 7.8f};
  // A want of true asks for the derivative too and gets the exact line. Any other call is a trial
  // and is moved 0.001 away from the observation: for 3.9, a calculated 3.95 becomes 3.951 and
  // 3.85 becomes 3.849. Points are counted from 1, hence i - 1.
  LS::Point_Model_State model = [&y](int i, float x, float& yc, LS::LSQ_State_Vector& s, std::optional<bool> want) {
    yc = s.value(1) * x;
    if (want.value_or(false)) {
      s.derivative(1) = x;
    } else {
      yc += yc > y[static_cast<size_t>(i - 1)] ? 1.0e-3f : -1.0e-3f;
    }
  };
  // From slope 1 the sum of squares is 29.5 and the best slope, 59.7 / 30 = 1.99, brings it to
  // about 0.1. That gain is far larger than what the push adds, so the first step is accepted.
  auto s = MS::State({1.0f}, {"Slope"});
  LS::LSQ_Conditions c = Conditions(5);
  float chi2 = 0.0f;
  Vec<Text<100>> lines(6);
  const vxtest::Lines out = Capture(Unit, [&] { LS::Marquardt_Least_Squares(model, d, c, *s, Unit, chi2, lines); });
  EXPECT_TRUE(c.converged);
  EXPECT_EQ(lines(1).sub(1, 20), " => Cycle No.:    1 ");
  // The refused second step takes a progress line of its own, between the line of cycle 1 and the
  // convergence line.
  EXPECT_EQ(lines(2).trimmed(), " => IFAIL /= 0 :   1");
  EXPECT_EQ(lines(3).trimmed(), " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
  EXPECT_EQ(lines(4).trimmed(), "");
  // The final pass ran: the report shows lambda 0.
  bool final_lambda = false;
  for (const std::string& l : out)
    if (l == "  Final value of Marquardt F-Lambda =            0.000") final_lambda = true;
  EXPECT_TRUE(final_lambda);
}

TEST_F(MarquardtFit, SizesOutsideTheLimitsAreRefused) {
  struct Row {
    const char* what;
    int cycles, n_lines;
    std::vector<int> codes;
    int n_obs;
  };
  // Each row breaks one rule. Two free parameters on two observations leave no degree of freedom,
  // and five lines are one short for five cycles. An n_lines of 0 selects the call without a line
  // array.
  const Row rows[] = {{"no cycle", 0, 0, {1, 2}, 4},
                      {"nothing free", 5, 0, {0, 0}, 4},
                      {"as many free as observations", 5, 0, {1, 2}, 2},
                      {"line array short of cycles + 1", 5, 5, {1, 2}, 4}};
  auto line = [](double x, const std::vector<double>& p) { return p[0] + p[1] * x; };
  for (const Row& r : rows) {
    LS::LSQ_Data d = MS::Data({1, 2, 3, 4}, {1, 2, 3, 4}, {1, 1, 1, 1});
    d.n_obs = r.n_obs;
    auto s = MS::State({0.5f, 0.5f}, {"a", "b"}, r.codes);
    LS::LSQ_Conditions c = Conditions(r.cycles);
    // Set beforehand so that the refusal has to clear it; a caller that reuses its conditions must
    // not read the success of an earlier fit.
    c.converged = true;
    float chi2 = 0.0f;
    // At least one element, because lines(1) is written and read back for the rows that pass no
    // array too.
    Vec<Text<80>> lines(std::max(r.n_lines, 1));
    lines(1) = "kept";
    const vxtest::Lines out = Capture(Unit, [&] {
      if (r.n_lines > 0)
        LS::Marquardt_Least_Squares(MS::Record_Model(line), d, c, *s, Unit, chi2, lines);
      else
        LS::Marquardt_Least_Squares(MS::Record_Model(line), d, c, *s, Unit, chi2);
    });
    EXPECT_TRUE(out.empty()) << r.what;
    EXPECT_TRUE(LS::lsq_error) << r.what;
    EXPECT_EQ(LS::lsq_error_message.sub(1, 47), "Improper input parameters in Marquardt fitting:") << r.what;
    // A refused fit reports this huge chi-square instead of leaving the caller's 0, which would
    // look like a perfect fit.
    EXPECT_EQ(chi2, 1.0e35f) << r.what;
    EXPECT_FALSE(c.converged) << r.what;
    EXPECT_EQ(s->value(1), 0.5f) << r.what;
    EXPECT_EQ(lines(1).trimmed(), "kept") << r.what;
  }
  // A good fit after a refused one starts with a clear error state.
  LS::LSQ_Data d = MS::Data({1, 2, 3, 4}, {1, 2, 3, 4}, {1, 1, 1, 1});
  auto s = MS::State({0.0f, 1.0f}, {"a", "b"});
  LS::LSQ_Conditions c = Conditions(5);
  float chi2 = 0.0f;
  Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(line), d, c, *s, Unit, chi2); });
  EXPECT_FALSE(LS::lsq_error);
  EXPECT_TRUE(c.converged);
}

TEST(MarquardtStep, WeightsFromCalculatedValuesSkipAZeroValue) {
  LS::LSQ_Data d = MS::Data({0, 1, 2}, {0.5f, 2, 4}, {7, 7, 7});
  auto s = MS::State({2.0f}, {"Slope"});
  LS::LSQ_Conditions c = Conditions(1);
  c.weight_scheme = 1;
  float lambda = 0.001f, chi2 = 0.0f;
  int ifail = -1, ntrials = 0;
  auto model = [](double x, const std::vector<double>& p) { return p[0] * x; };
  LS::Marquardt_Step(MS::Record_Model(model), d, c, *s, lambda, chi2, ifail, ntrials);
  EXPECT_EQ(d.weight(1), 7.0f);
  EXPECT_EQ(d.weight(2), 0.5f);
  EXPECT_EQ(d.weight(3), 0.25f);
  // The step leaves the values to the driver and proposes the new ones.
  EXPECT_EQ(s->value(1), 2.0f);
  // The step stores its proposal in new_param_value and the difference from the current value in
  // param_shift; taking the proposal over into the state is left to the driver.
  EXPECT_EQ(LS::param_shift(1), LS::new_param_value(1) - 2.0f);
}

TEST_F(MarquardtFit, TiedCodesAreFreeParametersOfTheirOwn) {
  // The Marquardt iteration takes every non-zero code as a free parameter: code_is_index and the
  // multipliers change nothing.
  auto fit = [&](bool tied) {
    LS::LSQ_Data d = MS::Data({1, 2, 3, 4, 5}, {3.1f, 4.9f, 7.2f, 8.8f, 11.1f}, {1, 1, 1, 1, 1});
    // Both parameters carry the code 1. Read as an index it would make them one free parameter,
    // yet n_free must come out as 2.
    auto s = MS::State({0.0f, 1.0f}, {"a", "b"}, {1, 1});
    s->code_is_index = tied;
    s->multiplier(2) = tied ? -0.5f : 1.0f;
    LS::LSQ_Conditions c = Conditions(20);
    float chi2 = 0.0f;
    auto line = [](double x, const std::vector<double>& p) { return p[0] + p[1] * x; };
    Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(line), d, c, *s, Unit, chi2); });
    EXPECT_EQ(c.n_free, 2);
    return std::vector<float>{s->value(1), s->value(2), s->sigma(1), s->sigma(2), chi2};
  };
  const std::vector<float> plain = fit(false), tied = fit(true);
  // The floats are compared exactly, without a tolerance, since the two runs have to do the same
  // arithmetic.
  EXPECT_EQ(plain, tied);
  EXPECT_GT(tied[3], 0.0f);
}

TEST_F(MarquardtFit, CyclesRunningOutEndWithoutAFinalPass) {
  LS::LSQ_Data d = Pv_Data();
  auto s = Pv_State();
  // Two cycles are too few for this problem from its start, so the limit ends the fit and not
  // convergence.
  LS::LSQ_Conditions c = Conditions(2);
  float chi2 = 0.0f;
  Vec<Text<100>> lines(3);
  Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(MS::Pseudo_Voigt), d, c, *s, Unit, chi2, lines); });
  EXPECT_FALSE(c.converged);
  EXPECT_FALSE(LS::lsq_error);
  EXPECT_EQ(lines(2).sub(1, 20), " => Cycle No.:    2 ");
  // The last line stays blank because it would have been used by a convergence message.
  EXPECT_EQ(lines(3).trimmed(), "");
  // The values are those of the second step; a final pass would have left no shift behind.
  bool shifted = false;
  for (int j = 1; j <= 5; ++j) {
    // After its last cycle the driver has taken over the proposal, so the state and
    // new_param_value agree.
    EXPECT_EQ(s->value(j), LS::new_param_value(j)) << j;
    shifted = shifted || LS::param_shift(j) != 0.0f;
  }
  EXPECT_TRUE(shifted);
}

TEST_F(MarquardtFit, CycleTablesUpToFiftyCycles) {
  // The number of cycles asked for decides, not the number run: this fit converges within 30
  // cycles, yet asking for 51 drops the tables.
  for (int cycles : {50, 51}) {
    LS::LSQ_Data d = Pv_Data();
    auto s = Pv_State();
    LS::LSQ_Conditions c = Conditions(cycles);
    float chi2 = 0.0f;
    const vxtest::Lines out =
        Capture(Unit, [&] { LS::Marquardt_Least_Squares(MS::Record_Model(MS::Pseudo_Voigt), d, c, *s, Unit, chi2); });
    int tables = 0;
    for (const std::string& l : out)
      if (l.rfind("              Name-Par", 0) == 0) ++tables;
    if (cycles == 50)
      EXPECT_GT(tables, 1);
    else
      EXPECT_EQ(tables, 0);
  }
}

}  // namespace
