// The crystal's size as the absorption correction and the CIF need it, from the dimensions typed.
#include "model/Tabrix_Crystal_Size.hpp"

#include <algorithm>

#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Crystal_Size {

void reset_crystal_size() { crystal_size = Crystal_Size{}; }

void get_crystal_size_min_max() {
  Tabrix_Debug::trace_routine("get_crystal_size_min_max");
  Crystal_Size& s = crystal_size;
  const auto& d = s.dimensions;
  s.size_min = std::min({d[0], d[1], d[2]});
  s.size_max = std::max({d[0], d[1], d[2]});
  // The median: the dimension that is neither the first largest nor the first smallest, ties included.
  const std::size_t imax = static_cast<std::size_t>(std::max_element(d.begin(), d.end()) - d.begin());
  std::size_t imin = static_cast<std::size_t>(std::min_element(d.begin(), d.end()) - d.begin());
  if (imin == imax) imin = (imax + 1) % 3;
  s.size_mid = d[3 - imax - imin];
}

}  // namespace Tabrix_Crystal_Size
