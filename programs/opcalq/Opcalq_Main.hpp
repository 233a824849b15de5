// The space-group calculator's window: dialog 102 as the main window's content, its loop, push buttons and group display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Opcalq_Main {

inline constexpr int Main_Dialog = 102;

// Empty (number 0, no operators) until the first group the library builds; then the last group set.
inline ORVL_Crystallographic_Symmetry::Space_Group current_space_group{};

// Registers dialog 102 with the kit (done by opcalq_main; the tests call it themselves).
void register_dialogs();
// The main window "Opcalq" at 20,125 with dialog 102, its initial texts and read-only fields, as its content.
void open_main_window();
// Opens the window and runs the message loop until the close request.
void opcalq_main();
// The push button field of dialog 102.
void symmetry_tab_dispatch(int button);
// The general-information fields, the operator grid for the radio choice and the setting listing of the current
// group.
void show_space_group();

// The generators of a text as "SG from Generators" cuts it: at most ten, cut at ";", 60 characters each, the text
// read as its first 512 characters. Empty for a blank text.
std::vector<std::string> cut_generators(std::string_view text);
// "SG from Generators": the group of the generators of field 1037 into current_space_group. False after the
// information box (blank field) or the library's message; the former group is then kept.
bool group_from_generators();

}  // namespace Opcalq_Main
