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
// The pictures of the mouse-mode buttons 1002-1004, the Centre button 1005 and the re-read box 1208 of dialog 101
// and the About picture 1054 of dialog 108, drawn and put on their fields; both dialogs must be loaded. The kit's
// drawing state is left as it starts: the main window selected, units 0 to 1, black, solid lines of one pixel, no
// fill, dialog 101 the current dialog.
void put_dialog_pictures();

}  // namespace Strucvue_Resources
