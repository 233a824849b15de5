// Helpers of the tests that refine a job from a pattern with counting noise and judge the result by its
// statistics.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace engine_test {

// Sets up the job of a noisy pattern, which must be weighted by the calculated counts (Iwg 1), and runs its cycles:
// they return after converging, with a chi-square near 1.
inline void refine_noisy_job(const std::string& pcr, const std::string& code, const std::string& data) {
  set_up_job(pcr, code, data);
  ASSERT_EQ(Vardex_Run_Data::Pattern(1).Iwg, 1);
  const Cycle_Run r = run_cycles();
  close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_GE(convergence_cycle(r.lines), 1);
  const double chi2 = dbl(Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2);
  EXPECT_GT(chi2, 0.9);
  EXPECT_LT(chi2, 1.1);
}

// A refined value, its parameter's number and the generator's value.
struct Refined_Against_Generator {
  const char* name;
  int parameter;
  double refined, value;
};

// Each refined value has a standard deviation and lies within three of them of the generator's value.
inline void expect_within_three_sigma(std::initializer_list<Refined_Against_Generator> cases) {
  for (const auto& c : cases) {
    const double sigma = dbl(Vardex_Dimensions::SVALX(c.parameter));
    EXPECT_GT(sigma, 0.0) << c.name;
    EXPECT_LE(std::fabs(c.refined - c.value), 3.0 * sigma)
        << c.name << ": " << c.refined << " against " << c.value << " (sigma " << sigma << ")";
  }
}

}  // namespace engine_test
