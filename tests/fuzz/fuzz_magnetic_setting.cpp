// libFuzzer target: setting transformations through the setting change of magnetic space groups.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"

namespace M = ORVL_Magnetic_Symmetry;

namespace {

// Standard groups built without the database: P-1' (a primed inversion), C2' (a centring), P6 (hexagonal
// axes) and P-11' (grey, the inversion at the origin).
M::Magnetic_Space_Group_Type standard(int which) {
  using M::detail::Coset_Entry;
  const M::M3<int> one{1, 0, 0, 0, 1, 0, 0, 0, 1}, inv{-1, 0, 0, 0, -1, 0, 0, 0, -1};
  const M::M3<int> two_y{-1, 0, 0, 0, 1, 0, 0, 0, -1};
  const M::M3<int> six{1, 1, 0, -1, 0, 0, 0, 0, 1};  // x-y,x,z column by column
  std::vector<Coset_Entry> reps{{one, {}, 1}};
  std::vector<M::V3<float>> centrings{M::V3<float>{}};
  M::Magnetic_Space_Group_Type g;
  g.Magnetic_Group_Type = which == 3 ? 2 : 3;
  g.Mcif_Form = which == 1;
  switch (which) {
    case 0: reps.push_back({inv, {}, -1}); break;
    case 1: reps.push_back({two_y, {}, -1}); centrings.push_back({0.5f, 0.5f, 0.0f}); break;
    case 2: {
      M::M3<int> r = one;
      for (int k = 1; k < 6; ++k) {
        M::M3<int> s{};
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j)
            for (int l = 1; l <= 3; ++l) s(i, j) += six(i, l) * r(l, j);
        r = s;
        reps.push_back({r, {}, 1});
      }
      g.Magnetic_Group_Type = 1;
      break;
    }
    default: reps = {{one, {}, 1}, {inv, {}, 1}, {one, {}, -1}, {inv, {}, -1}};
  }
  g.Centring_Count = static_cast<int>(centrings.size());
  g.Centring_Vectors.allocate(3, g.Centring_Count, 0.0f);
  for (int k = 1; k <= g.Centring_Count; ++k)
    for (int i = 1; i <= 3; ++i) g.Centring_Vectors(i, k) = centrings[static_cast<size_t>(k - 1)](i);
  M::detail::Fill_Operator_Lists(g, reps, centrings);
  M::detail::Set_Centrosymmetry(g, static_cast<int>(reps.size()));
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const M::Magnetic_Space_Group_Type groups[4] = {standard(0), standard(1), standard(2), standard(3)};
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  M::Magnetic_Space_Group_Type g;
  M::Set_Magnetic_Space_Group(text, groups[data[0] % 4], g);
  if (!M::Magnetic_Symmetry_Error) {
    // A group that was built holds its four lists in full.
    if (g.Operators.size() != g.Multiplicity || g.Magnetic_Operator_Texts.size() != g.Multiplicity ||
        g.Centring_Vectors.cols() != g.Centring_Count)
      __builtin_trap();
  }
  return 0;
}
