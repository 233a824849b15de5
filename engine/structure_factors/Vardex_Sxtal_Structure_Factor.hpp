// The magnetic part of a single-crystal reflection summed over chirality and magnetic domains, with the
// derivatives of the domain populations and of the chirality fraction.
#pragma once

#include <functional>

#include "rt/array.hpp"

namespace Vardex_Sxtal_Structure_Factor {

// The kernel's value of the reflection: plain (domain 0) or for domain d (1..n), of the opposite chirality when
// opposite is set.
using Magnetic_Kernel = std::function<float(int domain, bool opposite)>;

struct Domain_Set {
  int N = 0;                       // domains (0: the phase has no domain set)
  bool Chirality = false;          // each domain also carries the opposite chirality with population q(d)
  vx::rt::FVec<float, 24> P{}, Q{};
  vx::rt::FVec<int, 24> P_Num{}, Q_Num{};  // parameter numbers (0: not refined)
};

struct Chirality_Switch {
  bool On = false;                 // the phase's chirality switch (without a domain set)
  float Fraction = 0.0f;           // Chir_frac
  int Num = 0;
};

// F_m of the reflection; with population derivatives asked for, adds them (and that of Chir_frac) to deriv
// (1..npar). F and G of the domains are returned through f and g when given (1..N).
float Magnetic_Evaluation(const Magnetic_Kernel& kernel, const Domain_Set& set, const Chirality_Switch& chir,
                          bool population_derivatives, vx::rt::Vec<float>& deriv, int npar,
                          vx::rt::FVec<float, 24>* f = nullptr, vx::rt::FVec<float, 24>* g = nullptr);

}  // namespace Vardex_Sxtal_Structure_Factor
