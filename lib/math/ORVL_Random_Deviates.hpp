// Random deviates of continuous and integer-valued distributions drawn from one uniform generator.
#pragma once

#include <functional>
#include <optional>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Random_Deviates {

inline bool Err_RandDev = false;
inline vx::rt::Text<150> Err_RandDev_Mess;

inline void init_err_randdev() {
  Err_RandDev = false;
  Err_RandDev_Mess = "";
}

// Where the uniform draws come from: values strictly between 0 and 1. Left empty, the run time's
// generator is used; a test or a caller that needs a reproducible stream installs its own.
inline std::function<float()> Uniform_Source;

// Continuous distributions.
void normal_deviate(float& z);
void cauchy_deviate(float& x);
void exponential_deviate(float& x);
void weibull_deviate(float a, float& x);
void gamma_deviate(float s, bool first, float& x);
void gamma_deviate_large(float s, bool first, float& x);
void gamma_deviate_small(float s, bool first, float& x);
void chi_square_deviate(int ndf, bool first, float& x);
void beta_deviate(float aa, float bb, bool first, float& x);
void inverse_gaussian_deviate(float h, float b, bool first, float& x);
void student_t_deviate(int m, float& x);
// cov and factor are packed upper triangles of n(n+1)/2 values.
void multinormal_deviate(int n, const vx::rt::Vec<float>& mean, const vx::rt::Vec<float>& cov,
                         vx::rt::Vec<float>& factor, bool first, vx::rt::Vec<float>& x, int& ier);
void random_von_Mises(float k, bool first, float& x);
void exp_cos_integral(float a, float b, float& result, double k);

// Seeds the uniform generator from integers typed at the console.
void set_random_seeds(std::optional<int> in_unit = std::nullopt, std::optional<int> out_unit = std::nullopt);

// Integer-valued distributions and permutations.
void poisson_deviate(float mean, int& n);
void poisson_product_deviate(float mean, int& n);
void poisson_approx_deviate(float mean, int method, int mode, int& n);
void normal_deviate_by_method(int method, float& z);
void binomial_probability(int n, float p, int r, float& prob);
void log_gamma(double x, double& result);
void binomial_deviate_by_search(int n, float p, bool first, int& ix);
void binomial_deviate_btpe(int n, float p, bool first, int& ix);
void neg_binomial_deviate(float sk, float p, int& ix);
void random_permutation(vx::rt::Vec<int>& order, int n);

}  // namespace ORVL_Random_Deviates
