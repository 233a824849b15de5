// The toolbar's window: start and end of the program, its arguments, menu, toolbar and status bar, the message loop, the current file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Suitebar_Window_Bars.hpp"
#include "kit/kit.hpp"

namespace Suitebar_Window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr const char* Main_Title = "Vardex Viduv ToolBar";


// Registers menu 30001, toolbar 30101 and the launcher's dialogs (done by open_main_window).
void register_resources();
// The working folder, file name, code and type from the first command-line argument, the current folder entered.
void read_toolbar_arguments();
// The kit started, the main window with its bars open, the eight status parts filled.
void open_main_window();
// Takes the kit's messages until "&Exit" or a confirmed close request.
void toolbar_loop();
// The program: settings, arguments, window, loop, settings written, kit closed.
void suitebar_main();

}  // namespace Suitebar_Window
