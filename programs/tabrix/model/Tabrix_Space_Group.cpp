// Builds the current space group once from its symbol, for every calculation to share.
#include "model/Tabrix_Space_Group.hpp"

#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

// Keeps one shared group in step with the symbol in the crystal data. A request builds the group
// only when the trimmed symbol differs from built_symbol, which is filled after a successful
// build. Adopting a group sets both together, so the next request for that symbol finds it already
// built.
struct Tabrix_Space_Group::Group_Owner {
  static constexpr ORVL_Crystallographic_Symmetry::Space_Group& Values = Group_Store::Values;
};

namespace Tabrix_Space_Group {

namespace {
namespace CS = ORVL_Crystallographic_Symmetry;
auto& group_values = Group_Owner::Values;
std::string built_symbol;  // the symbol current_space_group was built from; empty when it holds none
}  // namespace

bool set_current_space_group(std::string* message) {
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  if (!d.space_group_defined) return false;
  const std::string symbol = vx::rt::trim(d.current_space_group_symbol);
  if (!built_symbol.empty() && symbol == built_symbol) return true;
  // Emptied before the build, so that a symbol that fails is tried again at the next call.
  built_symbol.clear();
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(symbol, group_values);
  if (CS::Symmetry_Error || group_values.Multiplicity <= 0) {
    if (message != nullptr) *message = vx::rt::trim(CS::Symmetry_Error_Message.view());
    CS::Reset_Space_Group(group_values);
    return false;
  }
  built_symbol = symbol;
  return true;
}

// The group keeps its values meanwhile; only the match that would skip the next build is lost.
void forget_current_space_group() { built_symbol.clear(); }

void clear_current_space_group() {
  CS::Reset_Space_Group(group_values);
  built_symbol.clear();
}

void set_hexagonal_axes(bool hexagonal) { group_values.Hexagonal_Axes = hexagonal; }

void adopt_space_group(const CS::Space_Group& group, std::string_view symbol) {
  group_values = group;
  built_symbol = vx::rt::trim(symbol);
}

}  // namespace Tabrix_Space_Group
