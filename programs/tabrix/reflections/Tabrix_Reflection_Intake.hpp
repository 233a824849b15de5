// The calculator's reflection intake: every reflection a reader accepts enters the store here, with its intensity
// counts, its repaired sigma, sin(theta)/lambda, d and theta, its label and its listing line.
#pragma once

#include <array>

namespace Tabrix_Reflection_Intake {

// 1/d^2 (A^-2) of h, k, l in the cell a, b, c (A), alpha, beta, gamma (degrees), in single precision.
float calcul_inv_d2(float h, float k, float l, const std::array<float, 6>& cell);

// The number of reflections the store can hold: Max_ref of the settings, never more than its arrays hold.
int store_capacity();

// The lines of a full store, then the program stops.
[[noreturn]] void store_full_stop();

// Appends one reflection. With the observed flag off F2 and sig are raised in the caller's variables (F2 to at
// least 1e-4, a sigma below 1e-5 to sqrt(F2)). A store already full writes its message and stops the program.
void CHECK_HKL(int h, int k, int l, float& F2, float& sig, int code, const std::array<float, 6>& cos_dir);

}  // namespace Tabrix_Reflection_Intake
