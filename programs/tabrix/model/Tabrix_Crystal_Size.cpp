// The crystal's size as the absorption correction and the CIF need it, from the dimensions typed.
#include "model/Tabrix_Crystal_Size.hpp"

#include <algorithm>
#include <cmath>

#include "services/Tabrix_Debug.hpp"

struct Tabrix_Crystal_Size::Size_Owner {
  static constexpr Crystal_Size& Values = Size_Store::Values;
};

namespace Tabrix_Crystal_Size {

namespace {
auto& V = Size_Owner::Values;
}  // namespace

void reset_crystal_size() { V = Crystal_Size{}; }

void set_crystal_dimensions(const std::array<float, 3>& dimensions) { V.dimensions = dimensions; }

void set_sorted_size(std::size_t rank, float size) {
  if (rank > 2) return;
  V.dimensions[rank] = size;
  float* const sorted[3] = {&V.size_max, &V.size_mid, &V.size_min};
  *sorted[rank] = size;
}

void get_crystal_size_min_max() {
  Tabrix_Debug::trace_routine("get_crystal_size_min_max");
  Crystal_Size& s = V;
  const auto& d = s.dimensions;
  s.size_min = std::min({d[0], d[1], d[2]});
  s.size_max = std::max({d[0], d[1], d[2]});
  // The median: the dimension that is neither the first largest nor the first smallest, ties included.
  const std::size_t imax = static_cast<std::size_t>(std::max_element(d.begin(), d.end()) - d.begin());
  std::size_t imin = static_cast<std::size_t>(std::min_element(d.begin(), d.end()) - d.begin());
  if (imin == imax) imin = (imax + 1) % 3;
  s.size_mid = d[3 - imax - imin];
}

void derive_crystal_volume() {
  V.crystal_volume = V.dimensions[0] * V.dimensions[1] * V.dimensions[2];
  V.crystal_radius = std::cbrt(3.f * V.crystal_volume / 12.566371f);
}

}  // namespace Tabrix_Crystal_Size
