// The space-group calculator's window: dialog 102 as the main window's content, its loop, push buttons and group display.
#pragma once

#include "core/Opcalq_Session.hpp"

namespace Opcalq_Main {

inline constexpr int Main_Dialog = 102;

// Registers dialog 102 with the kit (done by opcalq_main; the tests call it themselves).
void register_dialogs();
// The main window "Opcalq" at 20,125 with dialog 102, its initial texts and read-only fields, as its content.
void open_main_window();
// Opens the window and runs the message loop until the close request; the run's session is its own.
void opcalq_main();
// The push button field of dialog 102.
void symmetry_tab_dispatch(Opcalq_Session::Session& session, int button);
// The general-information fields, the operator grid for the radio choice and the setting listing of the current
// group.
void show_space_group(const Opcalq_Session::Session& session);
// "SG from Generators": the group of the generators of field 1037 into the session. False after the information
// box (blank field) or the library's message; the former group is then kept.
bool group_from_generators(Opcalq_Session::Session& session);

}  // namespace Opcalq_Main
