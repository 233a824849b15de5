// The space-group calculator's session: the current group and the steps that replace it, apart from the dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Opcalq_Session {

// One run of the calculator, owned by its window and passed to what reads or changes the group.
struct Session {
  // Empty (number 0, no operators) until the first group the library builds; then the last group set.
  ORVL_Crystallographic_Symmetry::Space_Group group{};
};

// The setting in which the calculator starts, and which leaves a group as it was built.
inline constexpr std::string_view Standard_Setting = "a,b,c;0,0,0";

// Go!: the group of a symbol or number (blanks trimmed). False with the library's message in error; the former
// group is then kept whole.
bool set_group(Session& session, std::string_view group_text, std::string& error);

// The generators of a text as "SG from Generators" cuts it: at most ten, cut at ";", 60 characters each, the text
// read as its first 512 characters. Empty for a blank text.
std::vector<std::string> cut_generators(std::string_view text);
// The group of the generators; false with the library's message in error, the former group then kept.
bool set_group_from_generators(Session& session, const std::vector<std::string>& generators, std::string& error);

// After Go! or the generators: the group moved to the setting (90 characters, its blanks removed) when it is not
// the standard one. False with the message in error when the setting cannot be read or the change is refused; the
// group then stays in the setting in which it was built.
bool change_setting(Session& session, std::string_view setting_text, std::string& error);

}  // namespace Opcalq_Session
