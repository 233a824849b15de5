// Reliability factors of a powder pattern after a cycle: expected R-factors, chi-squares and their report; owner of Reliability_Factors_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Reliability_Factors {

struct Reliability_Factors_Access;  // this module's write key, defined where it writes

struct Reliability_Factors_Variables {
  // Conventional expected R-factors of all points and of the Bragg points, kept for the end of the run.
  vx::rt::FVec<float, Vardex_Dimensions::NPATT> Conventional_Rexp{};
  vx::rt::FVec<float, Vardex_Dimensions::NPATT> Conventional_Rexp_Bragg{};
};

// Written only by this module's files and by the tests' key.
using Reliability_Factors_Store = 
    vx::rt::Owned_State<Reliability_Factors_Variables, Reliability_Factors_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::NPATT>& Conventional_Rexp =
    Reliability_Factors_Store::View.Conventional_Rexp;
inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::NPATT>& Conventional_Rexp_Bragg =
    Reliability_Factors_Store::View.Conventional_Rexp_Bragg;

// Restores the variables above to their defaults.
void Reset_Reliability_Factors_Variables();

// Fields 34-45 of the pattern's statistics record.
void Derive_Pattern_Factors(int n);
void Write_Reliability_Factors(int n, bool listing, bool summary, int cycle,
                               const vx::rt::FVec<vx::rt::Text<4>, Vardex_Dimensions::NPATT>& fit_method_text);

}  // namespace Vardex_Reliability_Factors
