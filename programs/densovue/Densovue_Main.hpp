// The Fourier-map viewer's frame: start-up, the main window with its menu, toolbar and status bar, the message loop, the title picture and the exit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "Densovue_Frame.hpp"
#include "Densovue_Window_Session.hpp"
#include "core/Densovue_Commands.hpp"

namespace Densovue_Main {

// The program: start-up, the command-line file, the message loop; the exit status (0 when the user leaves, 1 when
// no display can be had).
int densovue_main();
// The same with a session made by the caller (the tests', with their hooks set).
int densovue_main(Densovue_Window::Session& session);
// Kit, main window, menu, toolbar, status bar with the date, level colours, settings file, display reset.
void open_main_window(Densovue_Window::Session& session);
// One message of the loop; false when it ends the program.
bool Handle_Message(Densovue_Window::Session& session, int itype, const vx::kit::Win_Message& msg);
// Asks about unsaved instructions (save, leave them or stay) and settings, writes the last folder, closes the main
// window; false, with nothing closed, when the user stays or the instructions' save did not happen.
bool exit_sequence(Densovue_Window::Session& session);
// "Date: " and the date as day-month-year in 2, 1, 2, 1 and 4 columns.
std::string date_text(int day, int month, int year);

}  // namespace Densovue_Main
