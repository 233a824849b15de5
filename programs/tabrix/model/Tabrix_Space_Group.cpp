// Builds the current space group once from its symbol, for every calculation to share.
#include "model/Tabrix_Space_Group.hpp"

#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Tabrix_Space_Group {

namespace {
namespace CS = ORVL_Crystallographic_Symmetry;
std::string built_symbol;  // the symbol current_space_group was built from; empty when it holds none
}  // namespace

bool set_current_space_group(std::string* message) {
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  if (!d.space_group_defined) return false;
  const std::string symbol = vx::rt::trim(d.current_space_group_symbol);
  if (!built_symbol.empty() && symbol == built_symbol) return true;
  built_symbol.clear();
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(symbol, current_space_group);
  if (CS::Symmetry_Error || current_space_group.Multiplicity <= 0) {
    if (message != nullptr) *message = vx::rt::trim(CS::Symmetry_Error_Message.view());
    CS::Reset_Space_Group(current_space_group);
    return false;
  }
  built_symbol = symbol;
  return true;
}

void forget_current_space_group() { built_symbol.clear(); }

void adopt_space_group(const CS::Space_Group& group, std::string_view symbol) {
  current_space_group = group;
  built_symbol = vx::rt::trim(symbol);
}

}  // namespace Tabrix_Space_Group
