// The derivatives of a rigid-body phase's F^2 by the reciprocal-metric coefficients at fixed q, kept per reflection
// slot for the points; owner of Cell_Slopes_Store.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Cell_Slopes {

struct Cell_Slopes_Access;  // this module's write key, defined where it writes

struct Cell_Slopes_Variables {
  // Per reflection slot: the corrections times dF^2/dA_j at fixed q (j = 1 to 6, A to F), what the cell moves in F^2
  // besides s2 (0 for a phase without such terms); the share through s2 goes through q.
  std::vector<std::array<float, 6>> Terms;
};

// Written only by this module's files and by the tests' key.
using Cell_Slopes_Store = vx::rt::Owned_State<Cell_Slopes_Variables, Cell_Slopes_Access, ::Vardex_Test_Access>;

inline constexpr const std::vector<std::array<float, 6>>& Terms = Cell_Slopes_Store::View.Terms;

// Forgets every slot's terms.
void Reset_Cell_Slopes_Variables();

// Sets the terms of reflection slot s (growing the table as needed).
void Keep(int s, const std::array<float, 6>& terms);

// Adds c times the terms of slot s to DERIV at the numbers of the phase's refined metric coefficients in the
// pattern, each with its code's multiplier.
void Add_To_Derivatives(int s, int phase, int pattern, float c, int npar);

// Whether slot s holds no terms (or none at all), so that Add_To_Derivatives adds nothing for it.
inline bool Adds_Nothing(int s) {
  if (s < 0 || static_cast<std::size_t>(s) >= Terms.size()) return true;
  // A term adds something where it is not +-0 (a NaN among them): its bits without the sign are not all zero.
  std::uint32_t any = 0;
  for (const float v : Terms[static_cast<std::size_t>(s)]) any |= std::bit_cast<std::uint32_t>(v) & 0x7fffffffu;
  return any == 0;
}

}  // namespace Vardex_Cell_Slopes
