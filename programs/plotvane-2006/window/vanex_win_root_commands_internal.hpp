// The conventions the command table's rows share (error reports, redraws, view guard, file dialog, run-file folder, selection list, status texts, pointer and menu states) and its per-menu parts.
#pragma once

#include <string>
#include <string_view>

#include "window/vanex_win_root_commands.hpp"

namespace vanex_win_root::commands {

// Counts the routine a row hands its work to, for the tests' look at what a command reached.
void Note(std::string_view routine);

// E: true when the routine failed (the command ends); "Cancelled" is not shown, any other message is.
bool Report(bool error, std::string_view message);
// E!: a failure's message is shown, "Cancelled" included; the command goes on.
void Report_Always(bool error, std::string_view message);
// G: "ERROR: " and the grid's message.
void Report_Grid(std::string_view message);
// R and P.
void Remake();
void Redraw();
// V: the 2-D modes redraw, any other mode ends the program with the row's fault text.
void View_Guard(const char* fault);
// F: the chosen file, blank when the dialog was cancelled.
std::string Select_File(const File_Dialog& dialog);
// N: the working folder becomes the run-file folder the first time only.
void Take_Numor_Folder();
// T1, C, M and K.
void Hint(std::string_view text);
void Pointer(int shape);
void Enable(int command, int state);
void Check(int command, int state);
bool Is_Checked(int command);

// The rows of the Calculations and Tools menus; false for a number that is none of theirs.
bool Calculation_Command(int number);

}  // namespace vanex_win_root::commands
