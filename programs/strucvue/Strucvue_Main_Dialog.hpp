// The main dialog 101 of the viewer: its status line and its controls, read by the main program and the dialogs.
#pragma once

#include <string_view>

#include "Strucvue_Session.hpp"

namespace Strucvue_Main {

// The text into the status field of dialog 101 (the current dialog afterwards).
void show_status(std::string_view text);
// The scene-file name into the status field of dialog 101.
void show_file_name(Session& session);
// Dialog 101's controls applied: the mouse mode, and the continuous re-read with its status line.
void apply_main_dialog(Session& session, bool& continuous_read);

}  // namespace Strucvue_Main
