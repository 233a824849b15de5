// The plot window's command states: which of its commands the view shown, the pointer and the atom overlay leave live.
#pragma once

#include "Densovue_Window_Session.hpp"

namespace Densovue_View_States {

// The enabled states and marks of the plot window's commands, and the mouse messages, as the current view and the
// pointer and atom switches want them. The kit keeps a command's state by its number across toolbars and entries of
// the window, so every change of view, and every entry, sets them all from the display state.
void show_view_commands(Densovue_Window::Session& session);

}  // namespace Densovue_View_States
