// The colours and line styles of the contour levels: dialog 112 "Levels Colours" with its two fixed sets and the user set, and dialog 117 "Levels Type", the type and width of single levels set in one use.
#pragma once

#include "Densovue_Window_Session.hpp"

namespace Densovue_Level_Styles {

inline constexpr int Colours_Dialog = 112;
inline constexpr int Set_1_Radio = 1198, Set_2_Radio = 1221, User_Set_Radio = 1242;
inline constexpr int First_Swatch = 1222;  // level i at 1221 + i
inline constexpr int Set_1_Picture = 1196, Set_2_Picture = 1197;
inline constexpr int Swatch_Entry = 217;
inline constexpr int Styles_Dialog = 117;
inline constexpr int Level_Field = 1246, Width_Field = 1245, Finish_Button = 1254;
inline constexpr int Solid_Radio = 1247, Dots_Radio = 1248, Dashes_Radio = 1249, Dot_Dash_Radio = 1250;

void register_dialogs();
// The levels dialog's Colours button: Settings.colour_set holds the set chosen on return.
void choose_level_colours(Densovue_Window::Session& session);
// The levels dialog's Style button.
void choose_level_styles(Densovue_Window::Session& session);
// Puts set 1 or 2 (3: the user set) into the kit's colours of the levels.
void apply_colour_set(Densovue_Window::Session& session, int set);
// A level's line type (1 solid, 2 dots, 3 dashes, 4 dot and dash; 0 as solid) as the kit's line type.
int kit_line_type(int type);

}  // namespace Densovue_Level_Styles
