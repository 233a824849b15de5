#include "rt/random.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>

#include <unistd.h>

namespace vx::rt {

namespace {

// Schrage's decomposition m = a*q + r keeps a*s inside 32 bits.
constexpr int Q1 = RANECU_M1 / RANECU_A1;  // 53668
constexpr int R1 = RANECU_M1 % RANECU_A1;  // 12211
constexpr int Q2 = RANECU_M2 / RANECU_A2;  // 52774
constexpr int R2 = RANECU_M2 % RANECU_A2;  // 3791

int seed1 = 0;
int seed2 = 0;
bool seeded = false;
unsigned clock_reseeds = 0;

// Maps any integer to 1..m-1 and leaves values already there unchanged.
int into_range(long long s, long long m) {
  long long r = (s - 1) % (m - 1);
  if (r < 0) r += m - 1;
  return static_cast<int>(r + 1);
}

void ensure_seeded() {
  if (!seeded) random_seed_clock();
}

// Next combined value z in 1..m1-1.
int next_z() {
  ensure_seeded();
  int k = seed1 / Q1;
  seed1 = RANECU_A1 * (seed1 - k * Q1) - k * R1;
  if (seed1 < 0) seed1 += RANECU_M1;
  k = seed2 / Q2;
  seed2 = RANECU_A2 * (seed2 - k * Q2) - k * R2;
  if (seed2 < 0) seed2 += RANECU_M2;
  int z = seed1 - seed2;
  if (z < 1) z += RANECU_M1 - 1;
  return z;
}

double next_double() { return static_cast<double>(next_z()) / static_cast<double>(RANECU_M1); }

}  // namespace

void random_number(double& x) { x = next_double(); }

void random_number(float& x) {
  // The largest z values round up to 1.0f in single precision; keep the result inside (0, 1).
  float f = static_cast<float>(next_double());
  if (f >= 1.0f) f = std::nextafter(1.0f, 0.0f);
  if (f <= 0.0f) f = std::nextafter(0.0f, 1.0f);
  x = f;
}

void random_number(Vec<float>& a) {
  for (int i = a.lbound(); i <= a.ubound(); ++i) random_number(a(i));
}
void random_number(Vec<double>& a) {
  for (int i = a.lbound(); i <= a.ubound(); ++i) random_number(a(i));
}
void random_number(Mat<float>& a) {
  for (int j = a.lbound(2); j <= a.ubound(2); ++j)
    for (int i = a.lbound(1); i <= a.ubound(1); ++i) random_number(a(i, j));
}
void random_number(Mat<double>& a) {
  for (int j = a.lbound(2); j <= a.ubound(2); ++j)
    for (int i = a.lbound(1); i <= a.ubound(1); ++i) random_number(a(i, j));
}

void random_seed_get(int& s1, int& s2) {
  ensure_seeded();
  s1 = seed1;
  s2 = seed2;
}

void random_seed_put(int s1, int s2) {
  seed1 = into_range(s1, RANECU_M1);
  seed2 = into_range(s2, RANECU_M2);
  seeded = true;
}

void random_seed_clock() {
  // Wall time in nanoseconds, the process id and a call counter, mixed so that close calls differ.
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto steady = std::chrono::steady_clock::now().time_since_epoch();
  std::uint64_t h = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  h ^= static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(steady).count()) << 1;
  h ^= static_cast<std::uint64_t>(::getpid()) << 32;
  h += 0x9E3779B97F4A7C15ull * (++clock_reseeds);
  // splitmix64 finaliser
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  random_seed_put(into_range(static_cast<long long>(h & 0x7FFFFFFFull), RANECU_M1),
                  into_range(static_cast<long long>((h >> 32) & 0x7FFFFFFFull), RANECU_M2));
}

}  // namespace vx::rt
