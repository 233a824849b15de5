// The calculator's current space group as the library builds it from the symbol that SG gave.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Space_Group {

struct Group_Owner;  // this module's key to the group

// Read by every folder through current_space_group, changed only through the operations below.
using Group_Store = vx::rt::Owned_State<ORVL_Crystallographic_Symmetry::Space_Group, Group_Owner, ::Tabrix_Test_Access>;
inline constexpr const ORVL_Crystallographic_Symmetry::Space_Group& current_space_group = Group_Store::View;

// The group of the current symbol, built again only when the symbol changed since; false when no symbol was given
// or the library gives no group for it (its message in message).
bool set_current_space_group(std::string* message = nullptr);
// The next set_current_space_group builds the group again.
void forget_current_space_group();
// No current group: the group emptied, and the next set_current_space_group builds it again.
void clear_current_space_group();
// Whether the current group is read on hexagonal axes, as a new setting of it decides.
void set_hexagonal_axes(bool hexagonal);
// A group a reader has built itself (from a Hall symbol or from operators) becomes the current one for the symbol
// it gives, so that the next set_current_space_group keeps it rather than building it again from that symbol.
void adopt_space_group(const ORVL_Crystallographic_Symmetry::Space_Group& group, std::string_view symbol);

}  // namespace Tabrix_Space_Group
