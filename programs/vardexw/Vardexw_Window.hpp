// The window program's text pane and boxes: the listing's append, the shell's error box and the stop request file.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Vardexw_Test_Access;  // the tests' key (tests/vardexw/vardexw_test_access.hpp)
namespace Vardexw_Main {
struct Main_Access;  // the main loop's write key, defined where it writes
}

namespace Vardexw_Window {

struct Window_Variables {
  // The child windows of the main window: the text pane of the listing and the plot window (0 while not open).
  int Text_Window = 0;
  int Plot_Window = 0;
  // While a job runs: its hooks serve the window (repaints, the zoom, Exit and the close box). Exit_Requested: Exit
  // or the close box came during the job, which then ends through its finish (the program ends after it).
  bool Job_Running = false;
  bool Exit_Requested = false;
};
// Written only by the main loop (Vardexw_Main), which opens the windows and runs the jobs, and by the tests' key;
// every other module reads them by their names.
using Window_Store = vx::rt::Owned_State<Window_Variables, Vardexw_Main::Main_Access, ::Vardexw_Test_Access>;
inline constexpr const int& Text_Window = Window_Store::View.Text_Window;
inline constexpr const int& Plot_Window = Window_Store::View.Plot_Window;
inline constexpr const bool& Job_Running = Window_Store::View.Job_Running;
inline constexpr const bool& Exit_Requested = Window_Store::View.Exit_Requested;

// The text without its trailing blanks and CR LF, at the end of the text pane.
void Text_Window_Append(std::string_view text);
// The exclamation box with one OK button; the title "Error Message" when none is given.
void Show_Error_Box(std::string_view message, std::string_view title = "");

// The stop-request file: VARDEX, the separator and "vardex.tmp", or "vardex.tmp" in the current folder.
std::string Stop_File_Name();

}  // namespace Vardexw_Window
