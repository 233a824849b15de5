// Uniform random numbers of the run time: L'Ecuyer's combined multiplicative congruential generator, seed of two integers.
#pragma once

#include "rt/array.hpp"

namespace vx::rt {

// Constants of the generator (L'Ecuyer 1988).
inline constexpr int RANECU_A1 = 40014;
inline constexpr int RANECU_M1 = 2147483563;
inline constexpr int RANECU_A2 = 40692;
inline constexpr int RANECU_M2 = 2147483399;

// One value strictly inside (0, 1); the generator is seeded from the clock before its first use.
void random_number(float& x);
void random_number(double& x);
void random_number(Vec<float>& a);
void random_number(Vec<double>& a);
void random_number(Mat<float>& a);
void random_number(Mat<double>& a);
template <int N>
void random_number(FVec<float, N>& a) {
  for (int i = 1; i <= N; ++i) random_number(a(i));
}
template <int N>
void random_number(FVec<double, N>& a) {
  for (int i = 1; i <= N; ++i) random_number(a(i));
}

// Number of integers in the seed.
inline constexpr int random_seed_size() { return 2; }

// The current state, which put gives back: put(get()) continues the same sequence.
void random_seed_get(int& s1, int& s2);
// Sets the state; values outside the generator's ranges (1..m1-1, 1..m2-1), zero among them, are
// brought into range so that no seed can stall the generator.
void random_seed_put(int s1, int s2);
// Reseeds from the clock; two calls in a row give different sequences.
void random_seed_clock();

// Array forms: the first two elements are the seed; further elements are ignored on put and left
// untouched on get. An array of fewer than two elements is refused (false, nothing changed).
template <typename A>
bool random_seed_get(A& seed) {
  if (seed.size() < 2) return false;
  int s1 = 0, s2 = 0;
  random_seed_get(s1, s2);
  seed(seed.lbound()) = s1;
  seed(seed.lbound() + 1) = s2;
  return true;
}
template <typename A>
bool random_seed_put(const A& seed) {
  if (seed.size() < 2) return false;
  random_seed_put(static_cast<int>(seed(seed.lbound())), static_cast<int>(seed(seed.lbound() + 1)));
  return true;
}

}  // namespace vx::rt
