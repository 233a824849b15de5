// The main window's command table: what every command number of its menus and toolbars does, with the conventions the rows share.
#pragma once

#include <string>
#include <string_view>

#include "kit/kit.hpp"

namespace vanex_win_root {

// The fault stops of the view commands and of "Focus" outside the 2-D plot modes; each group spells its own.
inline constexpr const char* Fault_View_Move = "/Fault: /vanex_win_root/ihand_winroot/035 Op. not permitted";
inline constexpr const char* Fault_View_Scale = "/Fault: /vanex_win_root/ihand_winroot/035 Op. not permited";
inline constexpr const char* Fault_Focus = "Fault: vanex_win_root/ihand_win_root/017 focus no permited";

inline constexpr std::string_view Mixed_Scatvar_Text =
    "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";
inline constexpr std::string_view Fit_Not_Available = "Fitting procedure is not available for this type of data";
inline constexpr std::string_view Pik_Read_Failed = "Error Reading the PIK file!";
inline constexpr std::string_view Store_Full = "The profile store is full (2000 profiles)";
inline constexpr std::string_view Hint_Fit_Range = "Select the range for fitting procedure on two Background points";

// The pointer shapes of the commands: the arrow, the cross-hair for placing points, the four-way arrow for dragging.
inline constexpr int Cursor_Arrow = 0;
inline constexpr int Cursor_Place = 3;
inline constexpr int Cursor_Drag = vx::kit::CursorMove;

// The program's icon in the About dialog.
inline constexpr int Icon_Program = 2001;

// The file dialogs of the table (F): filter and title.
struct File_Dialog {
  const char* filter;
  const char* title;
};
inline constexpr File_Dialog Dialog_Prf{"Input PRF File (*.prf)|*.prf;*.pksv|", "Select PRF files to open"};
inline constexpr File_Dialog Dialog_Raw{"Input RawData File (*.7k5,*.h07,*.7k5o)|*.7k5;*.h07|",
                                        "Select RawData file to open"};
inline constexpr File_Dialog Dialog_Edit_Pik{"Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|",
                                             "Select PIK/NEW file to open"};
inline constexpr File_Dialog Dialog_Load_Pik{"Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|",
                                             "Select PIK/NEW file to open"};

// " Rotation : " or " Elevation : " and the angle with two decimals in eight characters.
std::string Angle_Status(std::string_view label, float degrees);

// The About dialog with the program's name, version, date and icon; owned by that window (0: the main one).
void About_Dialog(int owner);

// Runs the command of that number; false for a number the table does not hold, which is then ignored.
bool Run_Command(int number);

}  // namespace vanex_win_root
