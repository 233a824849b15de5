// The library's own f' and f'' that a benchmark hands to its Python peer, so that both sides sum with the same values.
#pragma once

#include <string>

#include "rt/units.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"

namespace vx_bench {

// f' (or f'' when imaginary) of the element (lower case, as the table spells it) at Cu Ka1, the table's third tube
// line; 0 for an element the table lacks.
inline float copper_dispersion(const std::string& element, bool imaginary) {
  ORVL_Chemical_Tables::Load_Dispersion_Table();
  float v = 0.f;
  for (int t = 1; t <= ORVL_Chemical_Tables::Dispersion_Table.size(); ++t) {
    const auto& r = ORVL_Chemical_Tables::Dispersion_Table(t);
    if (vx::rt::trim(r.Symbol.view()) == element) v = imaginary ? r.Fpp(3) : r.Fp(3);
  }
  return v;
}

}  // namespace vx_bench
