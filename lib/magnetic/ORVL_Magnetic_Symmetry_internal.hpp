// Magnetic symmetry, private helpers shared by the sources that build whole groups.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace ORVL_Magnetic_Symmetry::detail {

// One operator while a group is being built: integer rotation, translation in [0,1), time reversal.
struct Coset_Entry {
  M3<int> Rotation{};
  V3<float> Translation{};
  int Time_Reversal = 1;
};

// x reduced into [0,1); a component that rounding left within tol below 1 is 0.
V3<float> Reduced_Translation(const V3<float>& x, float tol = 2.0e-4f);

// Puts the inversion partner of entry k of the first half of reps (modulo the lattice given by
// centrings, one vector per element) at position half+k, so that the first half names a reduced set.
// The inversion sits at the origin. With grey, reps is [unprimed, then their primed copies in the same
// order] and each half is ordered so, the primed copies following the unprimed ones again.
// Returns false, leaving reps as it was, when some entry has no partner.
bool Order_Inversion_Partners(std::vector<Coset_Entry>& reps, const std::vector<V3<float>>& centrings, bool grey);

// Fills the four operator lists of group with reps repeated for each centring (the null one first),
// the translations reduced into [0,1); the moment matrices follow the axial-vector rule TR·det(R)·R.
// Also sets Multiplicity and the anti-translations.
void Fill_Operator_Lists(Magnetic_Space_Group_Type& group, const std::vector<Coset_Entry>& reps,
                         const std::vector<V3<float>>& centrings);

// The coordinate and moment texts of entry k of the operator lists, in the group's moment form.
void Set_Operator_Texts(Magnetic_Space_Group_Type& group, int k);

// Centre_Code, Centre_Coordinates and Centrosymmetry_Text from the scan of the first count entries:
// code 1 for an unprimed inversion away from the origin, 2 as soon as one sits at the origin.
void Set_Centrosymmetry(Magnetic_Space_Group_Type& group, int count);

// Set_Shubnikov_Group on the store as loaded, which it neither reads nor releases.
void Shubnikov_Group_From_Store(std::string_view symbol, std::string_view setting, Magnetic_Space_Group_Type& group,
                                std::optional<std::string_view> parent = std::nullopt,
                                std::optional<bool> mcif = std::nullopt);

// The rotation -r.
inline M3<int> Negated(const M3<int>& r) {
  M3<int> m{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = -r(i, j);
  return m;
}

// The centring vectors of a lattice letter (P, A, B, C, I, R, F; any other counts as P), the null vector first,
// the unused columns zero; the result is their count.
inline int Lattice_Vectors(char letter, vx::rt::FMat<float, 3, Max_Lattice_Vectors>& v) {
  v = vx::rt::FMat<float, 3, Max_Lattice_Vectors>{};
  auto put = [&](int j, float a, float b, float c) {
    v(1, j) = a;
    v(2, j) = b;
    v(3, j) = c;
  };
  switch (letter) {
    case 'A': put(2, 0.0f, 0.5f, 0.5f); return 2;
    case 'B': put(2, 0.5f, 0.0f, 0.5f); return 2;
    case 'C': put(2, 0.5f, 0.5f, 0.0f); return 2;
    case 'I': put(2, 0.5f, 0.5f, 0.5f); return 2;
    case 'R':
      put(2, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
      put(3, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
      return 3;
    case 'F':
      put(2, 0.0f, 0.5f, 0.5f);
      put(3, 0.5f, 0.0f, 0.5f);
      put(4, 0.5f, 0.5f, 0.0f);
      return 4;
    default: return 1;
  }
}

}  // namespace ORVL_Magnetic_Symmetry::detail
