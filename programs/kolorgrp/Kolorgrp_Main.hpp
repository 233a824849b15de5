// The magnetic calculator's window: dialog 102 as the main window's content, its message loop and push buttons.
#pragma once

#include "core/Kolorgrp_Actions.hpp"

namespace Kolorgrp_Main {

inline constexpr int Main_Dialog = 102;
inline constexpr int Selection_Dialog = 103;

// Registers dialogs 102 and 103 with the kit (done by kolorgrp_main; the tests call it themselves).
void register_dialogs();
// The main window "Kolorgrp" at 20,125 with dialog 102, its initial texts and read-only fields, as its content.
void open_main_window();
// Reads the database; false after the library's message in a box when it cannot.
bool load_database();
// Opens the window with dialog 102, loads the database (its message and the end of the program when it cannot)
// and runs the message loop until the close request or Exit; the run's session is its own.
void kolorgrp_main();
// The push button field of dialog 102; false when it asks for the end of the program (Exit).
bool magnetic_group_dialog(Kolorgrp_Actions::Session& session, int button);
// Reads check box 1027 as the loop does at every message, and opens or closes Spintell.txt accordingly.
void check_output_box(Kolorgrp_Actions::Session& session);
// The end of a run: Spintell.txt closed (its loss said in a box), the window closed.
void end_program(Kolorgrp_Actions::Session& session);

}  // namespace Kolorgrp_Main
