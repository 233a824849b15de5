// The viewer's resources by number: the menu, the two toolbars and the dialogs, registered with the kit.
#pragma once

namespace Strucvue_Resources {

inline constexpr int Main_Menu = 30001;
inline constexpr int Display_Toolbar = 30101;
inline constexpr int File_Toolbar = 30102;

// Registers the menu, the toolbars and every dialog the viewer loads.
void register_resources();
// Draws the splash picture into field 1199 of dialog 119 (the current dialog afterwards).
void draw_splash_picture();

}  // namespace Strucvue_Resources
