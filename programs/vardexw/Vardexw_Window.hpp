// The window program's text pane and boxes: the listing's append, the shell's error box and the stop request file.
#pragma once

#include <string>
#include <string_view>

namespace Vardexw_Window {

// The child windows of the main window: the text pane of the listing and the plot window (0 while not open).
inline int Text_Window = 0;
inline int Plot_Window = 0;
// While a job runs: its hooks serve the window (repaints, the zoom, Exit and the close box). Exit_Requested: Exit or
// the close box came during the job, which then ends through its finish (the program ends after it).
inline bool Job_Running = false;
inline bool Exit_Requested = false;

// The text without its trailing blanks and CR LF, at the end of the text pane.
void Text_Window_Append(std::string_view text);
// The exclamation box with one OK button; the title "Error Message" when none is given.
void Show_Error_Box(std::string_view message, std::string_view title = "");

// The stop-request file: VARDEX, the separator and "vardex.tmp", or "vardex.tmp" in the current folder.
std::string Stop_File_Name();

}  // namespace Vardexw_Window
