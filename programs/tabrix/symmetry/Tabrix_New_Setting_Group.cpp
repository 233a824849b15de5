// Rewrites the space group in new axes, so a transformed cell keeps its symmetry.
#include "symmetry/Tabrix_New_Setting_Group.hpp"

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

struct Tabrix_New_Setting_Group::New_Setting_Group_Access {
  static constexpr New_Setting_Group_Variables& Values = New_Setting_Group_Store::Values;
};

namespace {
auto& V = Tabrix_New_Setting_Group::New_Setting_Group_Access::Values;
}  // namespace

namespace Tabrix_New_Setting_Group {

namespace {
using Tabrix_Screen::write_info;
namespace CS = ORVL_Crystallographic_Symmetry;

// An operator as twelve integers: the rotation and the translation in 24ths, taken into [0, 1).
using Key = std::array<int, 12>;
Key key_of(const vx::rt::M3<int>& r, const vx::rt::V3<float>& t) {
  Key k{};
  int p = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) k[static_cast<std::size_t>(p++)] = r(i, j);
  for (int i = 1; i <= 3; ++i) {
    const float f = t(i) - std::floor(t(i));
    k[static_cast<std::size_t>(p++)] = static_cast<int>(std::lround(f * 24.f)) % 24;
  }
  return k;
}

std::set<Key> operator_set(const CS::Space_Group& g) {
  std::set<Key> s;
  for (int k = 1; k <= g.Multiplicity; ++k) s.insert(key_of(g.Operators(k).Rotation, g.Operators(k).Translation));
  return s;
}
}  // namespace

void find_new_group() {
  if (Tabrix_Debug::switches.debug_mode) Tabrix_Debug::trace_routine("find_new_group");
  if (!Tabrix_Space_Group::set_current_space_group()) return;
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  const std::string system = vx::rt::trim(g.Crystal_System.view());
  Tabrix_Space_Group::set_hexagonal_axes(system == "Trigonal" || system == "Hexagonal");
  if (!Tabrix_Matrix_Transformations::get_matrice_inverse_transposee()) return;
  const vx::rt::M3<float>& n = Tabrix_Matrix_Transformations::transf_matrix_inv_t;
  const auto& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;  // N^-1 = M^T
  // In the new axes x' = N x, so the operator (R, t) becomes (N R M^T, N t), its translation taken into [0, 1).
  V.new_operator_texts.clear();
  std::set<Key> rewritten;
  bool integral = true;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const CS::Symmetry_Operator& op = g.Operators(k);
    vx::rt::M3<int> r{};
    vx::rt::V3<float> t{};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        float v = 0.f;
        for (int a = 1; a <= 3; ++a) {
          for (int b = 1; b <= 3; ++b) {
            v += n(i, a) * static_cast<float>(op.Rotation(a, b)) * m[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(b - 1)];
          }
        }
        const float rounded = std::nearbyint(v);
        if (std::fabs(v - rounded) > 1.0e-3f) integral = false;
        r(i, j) = static_cast<int>(rounded);
      }
      float s = 0.f;
      for (int a = 1; a <= 3; ++a) s += n(i, a) * op.Translation(a);
      s -= std::floor(s);
      if (std::fabs(s - std::nearbyint(s)) < 1.0e-4f) s = 0.f;  // 0.99999 is the lattice translation 1
      t(i) = s;
    }
    rewritten.insert(key_of(r, t));
    vx::rt::Text<60> text;
    CS::Operator_Text(r, t, text);
    V.new_operator_texts.push_back(vx::rt::trim(text.view()));
  }
  write_info("  > New symmetry operators list: ");
  for (std::size_t k = 0; k < new_operator_texts.size(); ++k) {
    write_info(std::string("     ").append(vx::rt::sformat("(i3)", static_cast<int>(k + 1))).append("  ")
                   .append(new_operator_texts[k]));
  }
  CS::Space_Group candidate;
  if (integral) {
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup("", candidate, &new_operator_texts, static_cast<int>(new_operator_texts.size()), "GEN");
  }
  // The rewritten operators must be a group of their own: a rotation that is no longer integral, or a set that
  // generates more than itself, names no group in the new axes. The group the name gives must be that very set,
  // so that the current group never becomes another setting or the other hand of an enantiomorphic pair.
  bool named = integral && !CS::Symmetry_Error && candidate.Number != 0 &&
               candidate.Multiplicity == static_cast<int>(new_operator_texts.size());
  CS::Space_Group by_name;
  if (named) {
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(vx::rt::trim(candidate.HM_Symbol.view()), by_name);
    named = !CS::Symmetry_Error && by_name.Number == candidate.Number && operator_set(by_name) == rewritten;
  }
  write_info("");
  if (!named) {
    write_info("  > New Space group: can not be deduced from symmetry operators list");
    CS::Reset_Symmetry_Error();
    return;
  }
  write_info(std::string("  > New Space group: ").append(vx::rt::trim(candidate.HM_Symbol.view())));
  Tabrix_Crystal_Data::set_space_group_symbol(vx::rt::trim(candidate.HM_Symbol.view()));
  Tabrix_Space_Group::forget_current_space_group();
  (void)Tabrix_Space_Group::set_current_space_group();
  Tabrix_Space_Group_Report::WRITE_SYMM_OP_REDUCED_SET();
}

}  // namespace Tabrix_New_Setting_Group
