// Reliability factors of a powder pattern after a cycle: expected R-factors, chi-squares and their report.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace Vardex_Reliability_Factors {

namespace D = Vardex_Dimensions;

// Conventional expected R-factors of all points and of the Bragg points, kept for the end of the run.
inline vx::rt::FVec<float, D::NPATT> Conventional_Rexp{};
inline vx::rt::FVec<float, D::NPATT> Conventional_Rexp_Bragg{};

// Fields 34-45 of the pattern's statistics record.
void Derive_Pattern_Factors(int n);
void Write_Reliability_Factors(int n, bool listing, bool summary, int cycle,
                               const vx::rt::FVec<vx::rt::Text<4>, D::NPATT>& fit_method_text);

}  // namespace Vardex_Reliability_Factors
