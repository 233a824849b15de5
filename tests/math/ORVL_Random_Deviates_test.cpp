/*
 * Statistical and exact checks of the random deviate routines in the ORVL_Random_Deviates
 * namespace, run on repeatable input. The fixture installs its own uniform source into the module,
 * either a seeded generator or a scripted list, and counts the draws taken from it. Samples are
 * judged against reference distributions computed here in double precision, through a
 * Kolmogorov-Smirnov statistic, a pooled chi-square or moments with standard errors. Other tests
 * script the stream to pin a method choice, compare two routines on the same seed, or check the
 * module's error flag, message and untouched outputs. Routines that take a first flag keep
 * constants between calls, so a sample passes true once and false afterwards.
 */
#include "math/ORVL_Random_Deviates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "rt/random.hpp"
#include "rt/units.hpp"

namespace R = ORVL_Random_Deviates;

namespace {

constexpr double kPi = 3.141592653589793;
// Marks a moment that a table entry leaves unchecked; the comparison loops look for it with isnan.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Uniform stream installed into the module: a fixed-seed Mersenne twister reduced to 23 bits,
// so every value is exactly representable and strictly inside (0, 1); or a scripted list.
class StreamTest : public ::testing::Test {
 protected:
  // The module's error state and uniform source are global, so both are set again before each test
  // and nothing carries over from the test before.
  void SetUp() override {
    R::init_err_randdev();
    use_seed(20261219u);
  }
  // The installed lambda holds a pointer to this fixture, which is destroyed after the test;
  // clearing the source keeps the module from calling into a dead object.
  void TearDown() override { R::Uniform_Source = nullptr; }

  // Restarts the sequence from its beginning, so two runs after the same seed see identical
  // uniforms. The draw counter is left alone; a test that counts draws zeroes it itself.
  void use_seed(unsigned seed) {
    gen_.seed(seed);
    R::Uniform_Source = [this]() {
      ++draws_;
      // The generator yields 32 bits and the shift keeps the upper 23, so v runs from 0 to
      // 8388607.
      auto v = static_cast<double>(gen_() >> 9);
      // The half step keeps both ends out of reach: v = 0 gives 2^-24 and v = 8388607 gives 1 -
      // 2^-24. Since v + 0.5 needs at most 24 significant bits, the conversion to float does not
      // round the top value up to 1.
      return static_cast<float>((v + 0.5) / 8388608.0);
    };
  }
  // Replaces whatever remained of an earlier script. Values left over at the end of a test are not
  // reported, so a test that needs an exact number of draws also checks draws_.
  void use_script(std::vector<float> values) {
    script_.assign(values.begin(), values.end());
    R::Uniform_Source = [this]() {
      ++draws_;
      if (script_.empty()) {
        // Records the failure but still returns a usable uniform, because the call comes from
        // inside a module routine that needs a value to go on.
        ADD_FAILURE() << "scripted stream exhausted";
        return 0.5f;
      }
      float v = script_.front();
      script_.pop_front();
      return v;
    };
  }

  std::mt19937 gen_;
  std::deque<float> script_;
  // Incremented by the seeded and the scripted source alike.
  long draws_ = 0;
};

struct Moments {
  double mean = 0, var = 0, se_mean = 0, se_var = 0;
};

// Returns the mean and variance of the sample together with their standard errors, estimated from
// the same data. The sample must not be empty, since the sums are divided by its size.
Moments moments(const std::vector<double>& x) {
  Moments m;
  const double n = static_cast<double>(x.size());
  for (double v : x) m.mean += v;
  m.mean /= n;
  double m2 = 0, m4 = 0;
  for (double v : x) {
    // Already the squared deviation, so its plain sum gives the second central moment and the sum
    // of its square the fourth.
    double d = (v - m.mean) * (v - m.mean);
    m2 += d;
    m4 += d * d;
  }
  m2 /= n;
  m4 /= n;
  m.var = m2;
  m.se_mean = std::sqrt(m2 / n);
  // For large n the variance of the sample variance is about (m4 - m2^2) / n. The difference
  // cannot be negative in exact arithmetic, but for nearly constant data rounding could make it
  // so, and the square root would then be NaN.
  m.se_var = std::sqrt(std::max(m4 - m2 * m2, 0.0) / n);
  return m;
}

// Kolmogorov-Smirnov statistic sqrt(N) * D_N against a continuous distribution function.
double ks_statistic(std::vector<double> x, const std::function<double(double)>& cdf) {
  // The index of a value equals the number of samples before it only once they are sorted; x is a
  // by-value copy, so the caller's order is kept.
  std::sort(x.begin(), x.end());
  const double n = static_cast<double>(x.size());
  double d = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double f = cdf(x[i]);
    // The empirical distribution jumps from i/n to (i+1)/n at x[i], so the largest gap can lie on
    // either side of the step. With n = 4, i = 1 and f = 0.6 the gaps are 0.35 and 0.1.
    d = std::max({d, std::fabs(f - static_cast<double>(i) / n), std::fabs(static_cast<double>(i + 1) / n - f)});
  }
  return d * std::sqrt(n);
}

// Chi-square of integer samples against exact probabilities; bins with an expectation below 5 are
// pooled into their neighbours. Returns the statistic and the degrees of freedom.
std::pair<double, int> chi_square(const std::vector<int>& x, const std::function<double(int)>& pmf, int lo, int hi) {
  std::map<int, long> counts;
  for (int v : x) counts[v]++;
  const double n = static_cast<double>(x.size());
  long outside = 0;
  for (const auto& [v, c] : counts)
    if (v < lo || v > hi) outside += c;
  // Values outside lo..hi never enter the statistic below, so without this check they would go
  // unnoticed.
  EXPECT_EQ(outside, 0) << "values outside the support";
  double stat = 0, exp_acc = 0, obs_acc = 0;
  int bins = 0;
  // Neighbours are gathered upwards until their expectation reaches 5. Expectations 2, 4, 7, 3
  // give bins of 6 and 7, and the last 3 is left for the tail bin.
  for (int v = lo; v <= hi; ++v) {
    exp_acc += n * pmf(v);
    // Indexing the map adds a zero entry for a value that was never drawn, which is the count
    // wanted here.
    obs_acc += static_cast<double>(counts[v]);
    if (exp_acc >= 5.0) {
      stat += (obs_acc - exp_acc) * (obs_acc - exp_acc) / exp_acc;
      ++bins;
      exp_acc = obs_acc = 0;
    }
  }
  // What is left at the top forms a bin of its own even below 5, so observations in the far tail
  // still count. The floor on the divisor guards against an expectation that has almost
  // underflowed.
  if (exp_acc > 0) {
    stat += (obs_acc - exp_acc) * (obs_acc - exp_acc) / std::max(exp_acc, 1e-300);
    ++bins;
  }
  // One degree is lost because the counts must add up to the sample size; no parameter is
  // estimated from the data.
  return {stat, bins - 1};
}

// A chi-square variable with df degrees has mean df and variance 2 df, so the limit is the mean
// plus six standard deviations plus 10. For df = 23 that is 23 + 40.7 + 10, about 73.7.
void expect_chi_square_ok(const std::pair<double, int>& r, const std::string& what) {
  // Generous and deterministic: the stream is fixed, the bound is many standard deviations wide.
  EXPECT_LT(r.first, r.second + 6.0 * std::sqrt(2.0 * r.second) + 10.0) << what << " df=" << r.second;
}

// Using erfc instead of 1 + erf keeps relative accuracy far out in the lower tail.
double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Regularised lower incomplete gamma P(a, x) by its power series.
double gamma_p(double a, double x) {
  // The logarithm below needs a positive x, and the distribution has no mass at or under 0.
  if (x <= 0) return 0.0;
  // Term n is x^n / (a (a+1) ... (a+n)), each made from the one before. Terms may grow while x
  // exceeds a + n, so the loop stops only once a term is negligible against the sum. The common
  // factor x^a e^-x / Gamma(a) is applied at the end, in logarithms.
  double sum = 0, term = 1.0 / a;
  for (int n = 0; n < 2000; ++n) {
    sum += term;
    term *= x / (a + n + 1);
    if (term < 1e-17 * sum) break;
  }
  return std::exp(a * std::log(x) - x - std::lgamma(a)) * sum;
}

// Modified Bessel function I_n(x) by its series.
double bessel_i(int n, double x) {
  // The leading term is (x/2)^n / n!. Each later one multiplies by (x/2)^2 / ((k+1)(k+1+n)), so no
  // further factorials or powers are needed.
  double sum = 0, term = std::pow(x / 2, n) / std::tgamma(n + 1.0);
  for (int k = 0; k < 200; ++k) {
    sum += term;
    term *= (x / 2) * (x / 2) / ((k + 1.0) * (k + 1.0 + n));
  }
  return sum;
}

// Mean of the generalised inverse Gaussian of the module's parametrisation by direct quadrature.
double gig_mean(double h, double b) {
  // s0 integrates the unnormalised density x^(h-1) exp(-b (x + 1/x) / 2) and s1 the same times x.
  // Their ratio is the mean, so neither the normalising constant nor the step width is needed.
  double s0 = 0, s1 = 0;
  const int n = 200000;
  // A midpoint grid that is even in log x resolves the region near 0, where 1/x drives the density
  // down. Outside 1e-6 to 200 the exponential leaves nothing noticeable for the b values used
  // here, 0.5 and 2.
  const double lo = std::log(1e-6), hi = std::log(200.0);
  for (int i = 0; i < n; ++i) {
    double t = lo + (i + 0.5) * (hi - lo) / n;
    double x = std::exp(t);
    double f = std::exp((h - 1) * t - b * (x + 1 / x) / 2) * x;  // dx = x dt
    s0 += f;
    s1 += f * x;
  }
  return s1 / s0;
}

double binomial_pmf(int n, double p, int k) {
  // At p = 0 or 1 the general formula would multiply 0 by an infinite logarithm and give NaN, so
  // the one certain outcome is returned directly.
  if (p == 0.0) return k == 0 ? 1.0 : 0.0;
  if (p == 1.0) return k == n ? 1.0 : 0.0;
  // Working with logarithms of factorials avoids overflow for n as large as the 10000 used below.
  return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                  (n - k) * std::log1p(-p));
}

// Needs mu above 0, because of its logarithm.
double poisson_pmf(double mu, int k) { return std::exp(-mu + k * std::log(mu) - std::lgamma(k + 1.0)); }

// Probability of k when p is the factor raised to the power k and 1 - p the one raised to sk. The
// gamma functions allow sk to be fractional, such as 2.5. The mean is sk p / (1 - p), so sk = 6
// and p = 0.9 give 54.
double neg_binomial_pmf(double sk, double p, int k) {
  return std::exp(std::lgamma(sk + k) - std::lgamma(sk) - std::lgamma(k + 1.0) + sk * std::log1p(-p) + k * std::log(p));
}

template <typename F>
std::vector<double> sample(int n, F draw) {
  std::vector<double> v(static_cast<size_t>(n));
  for (auto& x : v) x = draw();
  return v;
}

template <typename F>
std::vector<int> sample_int(int n, F draw) {
  std::vector<int> v(static_cast<size_t>(n));
  for (auto& x : v) x = draw();
  return v;
}

// A drawing call whose first use asks for a set-up.
template <typename G>
std::function<double()> with_first(G g) {
  // Held through a shared pointer so that the lambda can clear the flag from its const call
  // operator, and so that copies of the returned function agree on whether the set-up has been
  // done.
  auto first = std::make_shared<bool>(true);
  return [g, first]() {
    float x = 0.0f;
    g(*first, x);
    *first = false;
    return static_cast<double>(x);
  };
}

}  // namespace

TEST_F(StreamTest, ContinuousDeviatesFollowTheirDistributions) {
  // A null cdf skips the Kolmogorov-Smirnov test, and NaN in mean or var skips that moment. The
  // Cauchy entry has neither moment, so it rests on its cdf alone.
  struct Case {
    const char* name;
    std::function<double()> draw;
    std::function<double(double)> cdf;
    double mean, var;
  };
  // Closed form of the Student distribution function for three degrees of freedom.
  auto t3_cdf = [](double t) {
    double s3 = std::sqrt(3.0);
    return 0.5 + (t / (s3 * (1 + t * t / 3)) + std::atan(t / s3)) / kPi;
  };
  auto plain = [](void (*f)(float&)) {
    return [f]() {
      float x = 0.0f;
      f(x);
      return static_cast<double>(x);
    };
  };
  // The chosen shapes lie on both sides of 1, and the wrapper passes first as true only on the
  // opening draw of a case.
  auto gamma_case = [](float s) {
    return with_first([s](bool first, float& x) { R::gamma_deviate(s, first, x); });
  };
  auto beta_case = [](float a, float b) {
    return with_first([a, b](bool first, float& x) { R::beta_deviate(a, b, first, x); });
  };
  auto t_case = [](int m) {
    return [m]() {
      float x = 0.0f;
      R::student_t_deviate(m, x);
      return static_cast<double>(x);
    };
  };
  auto vm_case = [](float k) {
    return with_first([k](bool first, float& x) { R::random_von_Mises(k, first, x); });
  };
  auto beta_mean = [](double a, double b) { return a / (a + b); };
  auto beta_var = [](double a, double b) { return a * b / ((a + b) * (a + b) * (a + b + 1)); };
  const double wa = 2.5;
  // With unit scale the Weibull moment of order r is Gamma(1 + r / wa), so the variance is the
  // second moment less the squared mean.
  const double w_mean = std::tgamma(1 + 1 / wa), w_var = std::tgamma(1 + 2 / wa) - w_mean * w_mean;

  // Chi-square with m degrees is twice a gamma variable of shape m/2, hence gamma_p(2.5, x / 2)
  // for five degrees. A von Mises concentration of 0 is the uniform law on [-pi, pi], with
  // variance pi^2 / 3.
  std::vector<Case> cases = {
      {"normal", plain(R::normal_deviate), normal_cdf, 0.0, 1.0},
      {"cauchy", plain(R::cauchy_deviate), [](double x) { return 0.5 + std::atan(x) / kPi; }, kNaN, kNaN},
      {"exponential", plain(R::exponential_deviate), [](double x) { return x <= 0 ? 0.0 : -std::expm1(-x); }, 1.0, 1.0},
      {"weibull 2.5",
       []() {
         float x = 0.0f;
         R::weibull_deviate(2.5f, x);
         return static_cast<double>(x);
       },
       [wa](double x) { return x <= 0 ? 0.0 : -std::expm1(-std::pow(x, wa)); }, w_mean, w_var},
      {"gamma 3.7", gamma_case(3.7f), [](double x) { return gamma_p(3.7, x); }, 3.7, 3.7},
      {"gamma 1.05", gamma_case(1.05f), [](double x) { return gamma_p(1.05, x); }, 1.05, 1.05},
      {"gamma 0.35", gamma_case(0.35f), [](double x) { return gamma_p(0.35, x); }, 0.35, 0.35},
      {"gamma 0.95", gamma_case(0.95f), [](double x) { return gamma_p(0.95, x); }, 0.95, 0.95},
      {"gamma large 12", with_first([](bool f, float& x) { R::gamma_deviate_large(12.0f, f, x); }),
       [](double x) { return gamma_p(12.0, x); }, 12.0, 12.0},
      {"gamma small 0.6", with_first([](bool f, float& x) { R::gamma_deviate_small(0.6f, f, x); }),
       [](double x) { return gamma_p(0.6, x); }, 0.6, 0.6},
      {"chi-square 5", with_first([](bool f, float& x) { R::chi_square_deviate(5, f, x); }),
       [](double x) { return gamma_p(2.5, x / 2); }, 5.0, 10.0},
      {"chi-square 1", with_first([](bool f, float& x) { R::chi_square_deviate(1, f, x); }),
       [](double x) { return gamma_p(0.5, x / 2); }, 1.0, 2.0},
      {"beta 2,3", beta_case(2.0f, 3.0f), nullptr, beta_mean(2, 3), beta_var(2, 3)},
      {"beta 3,2", beta_case(3.0f, 2.0f), nullptr, beta_mean(3, 2), beta_var(3, 2)},
      {"beta 0.5,0.5", beta_case(0.5f, 0.5f), [](double x) { return 2 / kPi * std::asin(std::sqrt(x)); },
       beta_mean(0.5, 0.5), beta_var(0.5, 0.5)},
      {"beta 0.3,2", beta_case(0.3f, 2.0f), nullptr, beta_mean(0.3, 2), beta_var(0.3, 2)},
      {"beta 5,1.5", beta_case(5.0f, 1.5f), nullptr, beta_mean(5, 1.5), beta_var(5, 1.5)},
      {"beta 1,1", beta_case(1.0f, 1.0f), [](double x) { return std::clamp(x, 0.0, 1.0); }, 0.5, 1.0 / 12},
      {"beta 1,3", beta_case(1.0f, 3.0f), [](double x) { return 1 - std::pow(1 - x, 3); }, beta_mean(1, 3),
       beta_var(1, 3)},
      {"student 1", t_case(1), [](double x) { return 0.5 + std::atan(x) / kPi; }, kNaN, kNaN},
      {"student 3", t_case(3), t3_cdf, 0.0, kNaN},
      {"student 2", t_case(2), [](double t) { return 0.5 + t / (2 * std::sqrt(2 + t * t)); }, 0.0, kNaN},
      {"student 4", t_case(4),
       [](double t) {
         // The substitution u = t / sqrt(t^2 + 4) maps the real line to (-1, 1) and turns the
         // distribution function for four degrees into a cubic. As u tends to 1 it gives 0.5 +
         // 0.75 * 2/3 = 1.
         double u = t / std::sqrt(t * t + 4);
         return 0.5 + 0.75 * (u - u * u * u / 3);
       },
       0.0, 2.0},
      {"student 10", t_case(10), nullptr, 0.0, 10.0 / 8.0},
      {"inverse gaussian 1.5,2",
       with_first([](bool f, float& x) { R::inverse_gaussian_deviate(1.5f, 2.0f, f, x); }), nullptr,
       gig_mean(1.5, 2.0), kNaN},
      {"inverse gaussian 0,0.5",
       with_first([](bool f, float& x) { R::inverse_gaussian_deviate(0.0f, 0.5f, f, x); }), nullptr,
       gig_mean(0.0, 0.5), kNaN},
      {"von Mises 0", vm_case(0.0f), [](double x) { return (x + kPi) / (2 * kPi); }, 0.0, kPi * kPi / 3},
      {"normal by method 2",
       []() {
         float z = 0.0f;
         R::normal_deviate_by_method(2, z);
         return static_cast<double>(z);
       },
       normal_cdf, 0.0, 1.0},
      {"normal by method 3",
       []() {
         float z = 0.0f;
         R::normal_deviate_by_method(3, z);
         return static_cast<double>(z);
       },
       normal_cdf, 0.0, 1.0},
  };
  const int n = 60000;
  // Each case draws its whole sample before the next one starts. Interleaving them would let one
  // case's set-up replace constants another still relies on.
  for (const auto& c : cases) {
    std::vector<double> x = sample(n, c.draw);
    EXPECT_FALSE(R::Err_RandDev) << c.name;
    if (c.cdf) {
      // For large samples the chance of exceeding 2.0 under the right distribution is about 2
      // exp(-8), or 0.0007.
      EXPECT_LT(ks_statistic(x, c.cdf), 2.0) << c.name;
    }
    Moments m = moments(x);
    if (!std::isnan(c.mean)) {
      EXPECT_NEAR(m.mean, c.mean, 5 * m.se_mean) << c.name;
    }
    if (!std::isnan(c.var)) {
      EXPECT_NEAR(m.var, c.var, 5 * m.se_var) << c.name;
    }
  }
}

TEST_F(StreamTest, VonMisesConcentration) {
  // E[cos X] = I1(k)/I0(k) and the support is [-pi, pi].
  for (float k : {0.3f, 0.5f, 0.7f, 2.0f, 6.0f, 9.5f}) {
    // Raised again for each k, so the set-up is redone for the new concentration and then reused
    // for the remaining draws.
    bool first = true;
    std::vector<double> c;
    for (int i = 0; i < 40000; ++i) {
      float x = 0.0f;
      R::random_von_Mises(k, first, x);
      first = false;
      ASSERT_FALSE(R::Err_RandDev) << k;
      // The bound sits just above pi rounded to float, which is about 3.1415927, so an angle at
      // the very end of the support passes.
      ASSERT_LE(std::fabs(x), 3.1415930f) << k;
      c.push_back(std::cos(static_cast<double>(x)));
    }
    Moments m = moments(c);
    // For k = 2 this is about 0.698. The extra 1e-4 in the tolerance leaves room for a small fixed
    // error beside the sampling error.
    double want = bessel_i(1, k) / bessel_i(0, k);
    EXPECT_NEAR(m.mean, want, 5 * m.se_mean + 1e-4) << k;
  }
}

TEST_F(StreamTest, SpecialisedCasesShareTheStream) {
  // gamma of shape 1 is the exponential and chi-square with 2 degrees is twice it: same stream,
  // same values.
  struct Case {
    const char* name;
    std::function<float()> a, b;
  } cases[] = {
      {"gamma 1",
       []() {
         float x = 0.0f;
         R::gamma_deviate(1.0f, true, x);
         return x;
       },
       []() {
         float x = 0.0f;
         R::exponential_deviate(x);
         return x;
       }},
      {"chi-square 2",
       []() {
         float x = 0.0f;
         R::chi_square_deviate(2, true, x);
         return x;
       },
       []() {
         float x = 0.0f;
         R::exponential_deviate(x);
         return 2.0f * x;
       }},
  };
  for (const auto& c : cases) {
    // Both sequences start from the same state and are compared for exact float equality. The two
    // routines must therefore take the same number of uniforms in the same order, and one
    // additional draw would shift the later values.
    use_seed(77u);
    std::vector<float> a, b;
    for (int i = 0; i < 200; ++i) a.push_back(c.a());
    use_seed(77u);
    for (int i = 0; i < 200; ++i) b.push_back(c.b());
    EXPECT_EQ(a, b) << c.name;
  }
}

TEST_F(StreamTest, ParameterChecks) {
  // An output that still holds this value after a rejected call shows that the routine returned
  // before assigning it.
  const float sentinel = -123.0f;
  // The beta entry with bb < 0 passes first as false, so that check has to run on reuse as well.
  // The 1.0e-39 shapes are positive yet below the smallest normal float, so they pass a sign test
  // and must produce the separate too-small message.
  struct Case {
    const char* name;
    std::function<void(float&)> call;
    const char* message;
  } cases[] = {
      {"beta aa=0", [](float& x) { R::beta_deviate(0.0f, 2.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
      {"beta bb<0", [](float& x) { R::beta_deviate(2.0f, -1.0f, false, x); }, "Impermissible Shape Parameter Value(s)"},
      {"gamma s=0", [](float& x) { R::gamma_deviate(0.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"chi-square 0", [](float& x) { R::chi_square_deviate(0, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"gamma large 1", [](float& x) { R::gamma_deviate_large(1.0f, true, x); }, "Impermissible Shape Parameter Value"},
      {"gamma small 1", [](float& x) { R::gamma_deviate_small(1.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {"gamma small 0", [](float& x) { R::gamma_deviate_small(0.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {"gamma small denormal", [](float& x) { R::gamma_deviate_small(1.0e-39f, true, x); },
       "Shape Parameter Value Too Small"},
      {"gamma denormal", [](float& x) { R::gamma_deviate(1.0e-39f, true, x); }, "Shape Parameter Value Too Small"},
      {"gig h<0", [](float& x) { R::inverse_gaussian_deviate(-1.0f, 1.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"gig b=0", [](float& x) { R::inverse_gaussian_deviate(1.0f, 0.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"gig ratio", [](float& x) { R::inverse_gaussian_deviate(1.0e10f, 1.0e-9f, true, x); },
       "The Ratio H:B Is Too Small"},
      {"gig small b", [](float& x) { R::inverse_gaussian_deviate(0.0f, 1.0e-30f, true, x); },
       "The Value Of B Is Too Small"},
      {"student 0", [](float& x) { R::student_t_deviate(0, x); }, "Impermissible Degrees Of Freedom"},
      {"von Mises 10", [](float& x) { R::random_von_Mises(10.0f, true, x); }, "Error in argument k for random_von_Mises"},
      {"von Mises -1", [](float& x) { R::random_von_Mises(-1.0f, true, x); }, "Error in argument k for random_von_Mises"},
  };
  for (const auto& c : cases) {
    float x = sentinel;
    c.call(x);
    EXPECT_TRUE(R::Err_RandDev) << c.name;
    EXPECT_EQ(R::Err_RandDev_Mess.trimmed(), c.message) << c.name;
    EXPECT_EQ(x, sentinel) << c.name;
    // The next successful checking call clears the state.
    float y = 0.0f;
    R::gamma_deviate(2.0f, true, y);
    EXPECT_FALSE(R::Err_RandDev) << c.name;
    EXPECT_TRUE(R::Err_RandDev_Mess.blank()) << c.name;
  }
  // The limit of the von Mises interval table: 9.5 still fits.
  float x = 0.0f;
  R::random_von_Mises(9.5f, true, x);
  EXPECT_FALSE(R::Err_RandDev);
  // Set-up checks are not repeated when the stored constants are reused.
  R::inverse_gaussian_deviate(1.0f, 1.0f, true, x);
  ASSERT_FALSE(R::Err_RandDev);
  R::inverse_gaussian_deviate(300.0f, 1.0f, false, x);
  EXPECT_FALSE(R::Err_RandDev);
}

TEST_F(StreamTest, ExpCosIntegral) {
  // With k = 0 the integrand is 1 and the result is just b - a, here pi; the last entry covers a
  // negative k.
  struct Case {
    float a, b;
    double k;
  } cases[] = {{0.0f, 3.14159265f, 0.0}, {0.2f, 0.9f, 1.3}, {0.0f, 0.5f, 8.0}, {1.0f, 2.0f, -2.0}};
  for (const auto& c : cases) {
    // Reference by composite Simpson with many panels.
    const int n = 20000;
    double a = c.a, b = c.b, h = (b - a) / n, s = 0;
    for (int i = 0; i <= n; ++i) {
      // Simpson weights run 1, 4, 2, 4, ..., 4, 1, a pattern that needs an even number of panels.
      double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
      s += w * std::exp(c.k * std::cos(a + i * h));
    }
    s *= h / 3;
    float r = 0.0f;
    R::exp_cos_integral(c.a, c.b, r, c.k);
    // A relative tolerance, because the integrals differ widely in size and the routine returns
    // only a float.
    EXPECT_NEAR(r, s, 2e-6 * std::fabs(s)) << c.a << " " << c.b << " " << c.k;
  }
}

TEST_F(StreamTest, MultinormalDeviate) {
  // Covariance F^T F of a known upper-triangular factor F.
  const double F[3][3] = {{2.0, 1.0, -1.0}, {0.0, 3.0, 0.5}, {0.0, 0.0, 1.5}};
  // Element (i, j) sums F[m][i] F[m][j] over m, which gives the rows 4 2 -2, 2 10 0.5 and -2 0.5
  // 3.5.
  double C[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int m = 0; m < 3; ++m) C[i][j] += F[m][i] * F[m][j];
  const int n = 3;
  vx::rt::Vec<float> mean{1.0f, -2.0f, 0.5f};
  vx::rt::Vec<float> cov(6, 0.0f), factor(6, 0.0f), x(3, 0.0f);
  // The covariance is packed by columns of its upper triangle, using 1-based indices. Element (1,
  // 3) goes to slot 1 + 3 = 4 and (2, 3) to slot 5.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) cov(i + j * (j - 1) / 2) = static_cast<float>(C[i - 1][j - 1]);
  // Starts at a value that is neither 0 nor 1, so the check for 0 proves that the call assigned
  // it.
  int ier = -1;
  R::multinormal_deviate(n, mean, cov, factor, true, x, ier);
  ASSERT_EQ(ier, 0);
  ASSERT_FALSE(R::Err_RandDev);
  // The factor is packed by rows, unlike the covariance: (1, 3) sits in slot 3 and (2, 2) in slot
  // 4. Mixing up the two layouts would go unseen in slots 1, 2, 5 and 6, which they share.
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j)
      EXPECT_NEAR(factor((i - 1) * (2 * n - i) / 2 + j), F[i - 1][j - 1], 1e-5) << i << j;

  // Sample mean and covariance.
  const int N = 40000;
  double sm[3] = {}, sc[3][3] = {};
  for (int s = 0; s < N; ++s) {
    // Passing first as false draws from the factor computed above instead of factorising again.
    R::multinormal_deviate(n, mean, cov, factor, false, x, ier);
    for (int i = 0; i < 3; ++i) sm[i] += static_cast<double>(x(i + 1));
    // Deviations are taken from the known mean rather than the sample mean, so dividing by N gives
    // an unbiased estimate.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        sc[i][j] += static_cast<double>(x(i + 1) - mean(i + 1)) * static_cast<double>(x(j + 1) - mean(j + 1));
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sm[i] / N, static_cast<double>(mean(i + 1)), 5 * std::sqrt(C[i][i] / N)) << i;
    // For normal data the product of two deviations has variance Cii Cjj + Cij^2. For the first
    // two components that is 4 * 10 + 2^2 = 44, so the tolerance is 5 sqrt(44 / 40000), about
    // 0.17.
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(sc[i][j] / N, C[i][j], 5 * std::sqrt((C[i][i] * C[j][j] + C[i][j] * C[i][j]) / N)) << i << j;
  }

  // Diagonal covariance: the factor holds the square roots.
  vx::rt::Vec<float> dcov{4.0f, 0.0f, 9.0f, 0.0f, 0.0f, 0.25f};
  R::multinormal_deviate(3, mean, dcov, factor, true, x, ier);
  EXPECT_EQ(ier, 0);
  // Listed in the row order of the factor: the variance 9 is in slot 3 of the covariance, while
  // its root 3 belongs in slot 4 here.
  const float want[] = {2.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.5f};
  for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(factor(i), want[i - 1]) << i;

  // Not positive definite: ier = 1 and x untouched, with no module error.
  struct Bad {
    const char* name;
    vx::rt::Vec<float> cov;
  } bad[] = {{"negative first", {-1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}},
             {"dependent rows", {1.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f}}};
  // The first matrix fails at once on its negative leading element. The second starts with the
  // block 1 2, 2 1, whose second pivot is 1 - 2 * 2 = -3.
  for (auto& b : bad) {
    vx::rt::Vec<float> xs(3, 42.0f);
    ier = 0;
    R::multinormal_deviate(3, mean, b.cov, factor, true, xs, ier);
    EXPECT_EQ(ier, 1) << b.name;
    EXPECT_FALSE(R::Err_RandDev) << b.name;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(xs(i), 42.0f) << b.name;
  }

  // Sizes.
  R::multinormal_deviate(0, mean, cov, factor, true, x, ier);
  EXPECT_TRUE(R::Err_RandDev);
  EXPECT_EQ(R::Err_RandDev_Mess.trimmed(), "Size Of Vector Is Non Positive");
  // Three elements cannot hold the packed triangle for a vector of three, which takes six.
  vx::rt::Vec<float> short_cov(3, 1.0f);
  R::multinormal_deviate(3, mean, short_cov, factor, true, x, ier);
  EXPECT_TRUE(R::Err_RandDev);
}

TEST_F(StreamTest, PoissonDeviates) {
  // Exact law for the product method, and the approximations' moments above it.
  for (float mu : {0.3f, 4.5f, 29.9f}) {
    auto x = sample_int(50000, [mu]() {
      int k = 0;
      R::poisson_deviate(mu, k);
      return k;
    });
    expect_chi_square_ok(chi_square(x, [mu](int k) { return poisson_pmf(mu, k); }, 0, 200), "poisson");
  }
  for (float mu : {30.0f, 60.0f, 87.0f, 200.0f, 500.0f, 2000.0f}) {
    std::vector<double> x;
    for (int i = 0; i < 40000; ++i) {
      int k = -1;
      R::poisson_deviate(mu, k);
      ASSERT_GE(k, 0);
      x.push_back(k);
    }
    Moments m = moments(x);
    // The methods used from 30 upwards are normal approximations, so the tolerances add a fixed
    // allowance to the sampling error: half a count for the mean and 5 percent for the variance,
    // which is 1.5 at mu = 30.
    EXPECT_NEAR(m.mean, mu, 5 * m.se_mean + 0.5) << mu;
    EXPECT_NEAR(m.var, mu, 5 * m.se_var + 0.05 * static_cast<double>(mu)) << mu;
  }
}

TEST_F(StreamTest, PoissonMethodChoice) {
  // Negative means give their truncation with no draw; mean 0 gives 0.
  struct Trunc {
    float mean;
    int want;
  } tr[] = {{-0.5f, 0}, {-2.7f, -2}, {-30.0f, -30}};
  for (const auto& t : tr) {
    draws_ = 0;
    int n = 99;
    R::poisson_deviate(t.mean, n);
    EXPECT_EQ(n, t.want);
    EXPECT_EQ(draws_, 0);
  }
  use_script({0.3f});
  // Starts away from 0 so that the result must come from the call; the script allows for a single
  // draw.
  int n0 = 5;
  R::poisson_deviate(0.0f, n0);
  EXPECT_EQ(n0, 0);

  // At 30, 87 and 500 the next method takes over; a scripted pair fixes the normal draw.
  const float u1 = 0.2f, u2 = 0.1f;
  // Box-Muller transform of the scripted pair, in float like the module's own arguments; it comes
  // to about 1.45.
  const float z2 = std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
  // Rounds the square of sqrt(mu) + z/2, less 0.33. For mu = 30 and z = 1.45 the root part is
  // about 6.20 and its square 38.48, so the count is 38.
  auto mode1 = [](float mu, float z) {
    float h = std::sqrt(mu) + z / 2.0f;
    return static_cast<int>(std::lround(h * h - 0.33f));
  };
  // Rounds the plain normal approximation: a mean of 500 with the same z gives about 532.5 - 0.04,
  // hence 532.
  auto mode0 = [](float mu, float z) { return static_cast<int>(std::lround(mu + z * std::sqrt(mu))); };
  struct Pick {
    float mean;
    int want;
  } picks[] = {{30.0f, mode1(30.0f, z2)}, {86.9f, mode1(86.9f, z2)}, {500.0f, mode0(500.0f, z2)}};
  for (const auto& p : picks) {
    use_script({u1, u2});
    // Zeroed for each pick, since loading a script does not reset the counter and exactly two
    // draws are expected.
    draws_ = 0;
    int n = -1;
    R::poisson_deviate(p.mean, n);
    EXPECT_EQ(n, p.want) << p.mean;
    EXPECT_EQ(draws_, 2) << p.mean;
  }
  // Between 87 and 500 the ratio-of-uniforms normal: an accepted pair gives z = v/u.
  {
    const float u = 0.6f, w = 0.7f;
    // The second uniform is stretched to a symmetric range, so 0.7 becomes 0.4 * 0.8577639 =
    // 0.343. Then z is about 0.572 and the expected count for a mean of 87 is 92.
    const float v = (2.0f * w - 1.0f) * 0.8577639f;
    use_script({u, w});
    int n = -1;
    R::poisson_deviate(87.0f, n);
    EXPECT_EQ(n, mode1(87.0f, v / u));
  }
  // A strongly negative approximation is clipped to 0.
  use_script({1.0e-30f, 0.5f});
  // By the Box-Muller formula above, this pair gives z of about -11.75, so the unclipped value 1 +
  // z would round to -11.
  int n = -1;
  R::poisson_approx_deviate(1.0f, 2, 0, n);
  EXPECT_EQ(n, 0);
}

TEST(RandomDeviates, LogGamma) {
  // The poles at 0 and -3 are expected to give 0 by the routine's convention. At negative
  // non-integers the reference is the logarithm of the absolute value of gamma, as std::lgamma
  // returns it.
  struct Case {
    double x, want;
  } cases[] = {{1.0, 0.0},
               {2.0, 0.0},
               {0.5, std::log(std::sqrt(kPi))},
               {0.0, 0.0},
               {-3.0, 0.0},
               {3.7, std::lgamma(3.7)},
               {10.5, std::lgamma(10.5)},
               {171.3, std::lgamma(171.3)},
               {1.0e-3, std::lgamma(1.0e-3)},
               {-0.5, std::lgamma(-0.5)},
               {-2.5, std::lgamma(-2.5)}};
  for (const auto& c : cases) {
    double r = 99;
    R::log_gamma(c.x, r);
    // The tolerance is absolute for results below 1 in size, where the zeros at 1 and 2 would make
    // a relative one useless, and relative above that.
    EXPECT_NEAR(r, c.want, 1e-12 * std::max(1.0, std::fabs(c.want))) << c.x;
  }
}

TEST(RandomDeviates, BinomialProbability) {
  struct Case {
    int n;
    float p;
    int r;
  } cases[] = {{10, 0.3f, 0}, {10, 0.3f, 10}, {10, 0.3f, 3}, {50, 0.9f, 45}, {1, 0.5f, 1}, {200, 0.01f, 2},
               {7, 0.0f, 0}, {7, 1.0f, 7},  {7, 0.0f, 2},  {7, 1.0f, 3}};
  for (const auto& c : cases) {
    float prob = -1.0f;
    R::binomial_probability(c.n, c.p, c.r, prob);
    // The float p is widened as it stands, so the reference uses the value the routine received
    // and not the decimal 0.3.
    double want = binomial_pmf(c.n, static_cast<double>(c.p), c.r);
    EXPECT_NEAR(prob, want, 2e-6 * want + 1e-30) << c.n << " " << c.p << " " << c.r;
  }
  // At the two ends the probability reduces to (1 - p)^n and p^n. The second is about 6e-8, which
  // is why its tolerance is so much tighter.
  float pr = 0.0f;
  R::binomial_probability(12, 0.25f, 0, pr);
  EXPECT_NEAR(pr, std::pow(0.75f, 12.0f), 1e-6f);
  R::binomial_probability(12, 0.25f, 12, pr);
  EXPECT_NEAR(pr, std::pow(0.25f, 12.0f), 1e-12f);
}

TEST_F(StreamTest, BinomialDeviatesFollowTheExactLaw) {
  struct Case {
    int n;
    float p;
  } cases[] = {{1, 0.5f},     {20, 0.3f},   {50, 0.8f},    {60, 0.5f},   {200, 0.9f}, {100, 0.4f},
               {1000, 0.05f}, {500, 0.7f},  {10000, 0.3f}, {31, 0.99f},  {3000, 0.5f}};
  for (const auto& c : cases) {
    for (int method = 0; method < 2; ++method) {
      // The search method is left out for n = 10000, which only the btpe routine covers.
      if (method == 0 && c.n > 3000) continue;
      // A fresh flag for each case and method makes the set-up run for the new n and p; the lambda
      // holds it by reference and lowers it after the first draw.
      bool first = true;
      auto x = sample_int(40000, [&]() {
        int k = -1;
        if (method == 0)
          R::binomial_deviate_by_search(c.n, c.p, first, k);
        else
          R::binomial_deviate_btpe(c.n, c.p, first, k);
        first = false;
        return k;
      });
      auto pmf = [&](int k) { return binomial_pmf(c.n, static_cast<double>(c.p), k); };
      expect_chi_square_ok(chi_square(x, pmf, 0, c.n),
                           std::string(method ? "btpe " : "search ") + std::to_string(c.n) + " " + std::to_string(c.p));
    }
  }
}

TEST_F(StreamTest, BinomialDeviateDetails) {
  // The search returns the mode whenever the first draw falls below the mode's probability.
  float pm = 0.0f;
  R::binomial_probability(20, 0.3f, 6, pm);
  // The most likely count is the integer part of (n + 1) p = 21 * 0.3 = 6.3, hence 6. Half its
  // probability is certain to fall below it, so a single draw settles the search.
  use_script({0.5f * pm});
  int k = -1;
  R::binomial_deviate_by_search(20, 0.3f, true, k);
  EXPECT_EQ(k, 6);
  // p = 1: the mode is n, never n + 1.
  use_script({0.999f});
  // Here (n + 1) p is 10, one more than the largest possible count.
  R::binomial_deviate_by_search(9, 1.0f, true, k);
  EXPECT_EQ(k, 9);

  // BTPE: p above one half is n minus the deviate for 1 - p on the same stream.
  for (int n : {40, 300}) {
    // The two sizes cover both branches: n min(p, 1-p) is 10 for n = 40, which inverts, and 75 for
    // n = 300, which does not. Both 0.75 and 0.25 are exact in float, so 1 - p adds no rounding
    // difference.
    use_seed(5u);
    std::vector<int> a, b;
    for (int i = 0; i < 300; ++i) {
      R::binomial_deviate_btpe(n, 0.75f, i == 0, k);
      a.push_back(k);
    }
    use_seed(5u);
    for (int i = 0; i < 300; ++i) {
      R::binomial_deviate_btpe(n, 0.25f, i == 0, k);
      b.push_back(n - k);
    }
    EXPECT_EQ(a, b) << n;
  }
  // n min(p, 1-p) = 30 still inverts (one draw per deviate); just above it the BTPE regions take
  // two draws per trial.
  use_seed(9u);
  // Reseeding does not clear the counter, so it is zeroed by hand here and again before the second
  // run.
  draws_ = 0;
  for (int i = 0; i < 200; ++i) R::binomial_deviate_btpe(60, 0.5f, i == 0, k);
  EXPECT_EQ(draws_, 200);
  draws_ = 0;
  for (int i = 0; i < 200; ++i) R::binomial_deviate_btpe(62, 0.5f, i == 0, k);
  EXPECT_EQ(draws_ % 2, 0);
  // Two draws per trial and at least one trial for each of 200 deviates; rejected trials only add
  // more pairs.
  EXPECT_GE(draws_, 400);
}

TEST_F(StreamTest, NegativeBinomialDeviates) {
  struct Case {
    float sk, p;
  } cases[] = {{2.5f, 0.3f}, {3.7f, 0.8f}, {1.0f, 0.75f}, {0.4f, 0.5f}, {6.0f, 0.9f}};
  for (const auto& c : cases) {
    auto x = sample_int(40000, [&]() {
      int k = -1;
      R::neg_binomial_deviate(c.sk, c.p, k);
      EXPECT_FALSE(R::Err_RandDev);
      return k;
    });
    // The upper end of 5000 used below lies far beyond the bulk of these laws; the widest has a
    // mean of 54 and a standard deviation of about 23.
    auto pmf = [&](int k) { return neg_binomial_pmf(c.sk, static_cast<double>(c.p), k); };
    expect_chi_square_ok(chi_square(x, pmf, 0, 5000), "negbin " + std::to_string(c.sk) + " " + std::to_string(c.p));
  }
  // In the last entry each parameter is acceptable alone and only the combination is refused. Its
  // message begins with a blank, which the expected text must keep because trimmed() leaves it in
  // place.
  struct Bad {
    float sk, p;
    const char* msg;
  } bad[] = {{0.0f, 0.5f, "impermissible distribution parameter values"},
             {1.0f, 0.0f, "impermissible distribution parameter values"},
             {1.0f, 1.0f, "impermissible distribution parameter values"},
             {130.0f, 0.5f, " P Is Too Large For This Value Of Sk"}};
  for (const auto& b : bad) {
    int k = 77;
    R::neg_binomial_deviate(b.sk, b.p, k);
    EXPECT_TRUE(R::Err_RandDev);
    EXPECT_EQ(R::Err_RandDev_Mess.trimmed(), b.msg);
    EXPECT_EQ(k, 77);
  }
}

TEST_F(StreamTest, RandomPermutation) {
  // Filled with -1, which no permutation contains, so untouched elements can be recognised after
  // the calls with 0 and 1.
  vx::rt::Vec<int> order(5, -1);
  R::random_permutation(order, 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(order(i), -1);
  R::random_permutation(order, 1);
  EXPECT_EQ(order(1), 1);
  EXPECT_EQ(order(2), -1);

  // Draws next to 1 keep every index inside the array and leave the identity.
  use_script(std::vector<float>(40, 0.99999994f));
  // Forty scripted values serve 41 elements, so taking more than one draw fewer than the length
  // would be reported as an exhausted script.
  vx::rt::Vec<int> big(41, 0);
  R::random_permutation(big, 41);
  for (int i = 1; i <= 41; ++i) EXPECT_EQ(big(i), i);

  // A too short array is replaced by one that holds the permutation.
  use_seed(3u);
  // The array is passed by reference and may have a different size afterwards, so the check asks
  // for at least six elements and sorts only a copy of the first six.
  vx::rt::Vec<int> small(2, 0);
  R::random_permutation(small, 6);
  ASSERT_GE(small.size(), 6);
  std::vector<int> seen(small.begin(), small.begin() + 6);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // All 24 orders of four elements are equally likely.
  std::vector<int> codes;
  vx::rt::Vec<int> o(4, 0);
  for (int s = 0; s < 48000; ++s) {
    R::random_permutation(o, 4);
    int code = 0;
    // Reads the order as a base-4 number with digits 0 to 3, so different orders get different
    // codes: 1 2 3 4 becomes 27 and 4 3 2 1 becomes 228.
    for (int i = 1; i <= 4; ++i) code = code * 4 + (o(i) - 1);
    codes.push_back(code);
  }
  std::map<int, int> idx;
  for (int c : codes) idx.emplace(c, 0);
  // The ranks below stand for the 24 orders only if each of them has turned up at least once. With
  // 2000 expected of each, a missing one means a faulty shuffle.
  ASSERT_EQ(idx.size(), 24u);
  int next = 0;
  // The map is walked in ascending code order, turning the scattered codes into consecutive ranks
  // 0 to 23 that the chi-square can use as its support.
  for (auto& [c, i] : idx) i = next++;
  std::vector<int> ranks;
  for (int c : codes) ranks.push_back(idx[c]);
  expect_chi_square_ok(chi_square(ranks, [](int) { return 1.0 / 24; }, 0, 23), "permutations");
}

TEST(RandomDeviates, SetRandomSeeds) {
  // The accepted inputs show that a comma or a line break may separate the seeds and that a third
  // number is ignored. Each seed is echoed right-aligned, the second in ten columns, so 2000000000
  // fills its field and runs straight on from -5.
  struct Case {
    const char* input;
    bool seeded;
    int s1, s2;
    const char* echo;
  } cases[] = {
      {"  12345,\n   67890\n", true, 12345, 67890, " Random no. seeds:      12345     67890"},
      {"7 8 9\n", true, 7, 8, " Random no. seeds:          7         8"},
      {"-5 2000000000\n", true, 0, 2000000000, " Random no. seeds:         -52000000000"},
      {"abc 5\n", false, 0, 0, nullptr},
      {"42\n", false, 0, 0, nullptr},
      {"", false, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    // A writable array is required, since mkstemp replaces the six X characters in place; the
    // descriptors are closed at once because only the names are needed.
    char in_name[] = "/tmp/vx_seeds_inXXXXXX";
    char out_name[] = "/tmp/vx_seeds_outXXXXXX";
    int fd1 = mkstemp(in_name), fd2 = mkstemp(out_name);
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    close(fd1);
    close(fd2);
    {
      // The inner scope closes the stream, so the input has reached the file before it is opened
      // for reading below.
      std::ofstream f(in_name);
      f << c.input;
    }
    // Known seeds are stored first, so the cases with unusable input can show that the state was
    // left as it was.
    vx::rt::random_seed_put(111, 222);
    const int iu = vx::rt::free_unit();
    ASSERT_TRUE(vx::rt::open(iu, in_name, {"old", "read", "asis", "formatted"}).ok());
    const int ou = vx::rt::free_unit();
    ASSERT_TRUE(vx::rt::open(ou, out_name, {"replace", "write", "asis", "formatted"}).ok());
    R::set_random_seeds(iu, ou);
    // Both units are closed before the output is read back, so the echoed line is no longer held
    // in a buffer.
    vx::rt::close(iu);
    vx::rt::close(ou);
    std::ifstream g(out_name);
    std::string line;
    bool have = static_cast<bool>(std::getline(g, line));
    int s1 = 0, s2 = 0;
    vx::rt::random_seed_get(s1, s2);
    if (c.seeded) {
      EXPECT_TRUE(have) << c.input;
      EXPECT_EQ(line, c.echo) << c.input;
      // The negative first seed is listed as 0 to skip this comparison; only its echo and the
      // second seed are checked.
      if (c.s1 > 0) {
        EXPECT_EQ(s1, c.s1) << c.input;
      }
      EXPECT_EQ(s2, c.s2) << c.input;
    } else {
      EXPECT_FALSE(have) << c.input;
      EXPECT_EQ(s1, 111) << c.input;
      EXPECT_EQ(s2, 222) << c.input;
    }
    std::remove(in_name);
    std::remove(out_name);
  }
}
