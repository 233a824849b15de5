// Child windows of their own on the kit: a graphs window with its menu, toolbar and status bar beside the main
// window's, and a detector viewer split in two, its panel dialog in the left pane and a drawing pane on the right.
#pragma once

#include "kit/kit.hpp"

namespace kit_demo {

inline constexpr int ViewerMenu = 30001;     // the main window's
inline constexpr int GraphsMenu = 30004;
inline constexpr int GraphsToolbar = 30108;
inline constexpr int DetectorToolbar = 30107;
inline constexpr int CmdOpenFile = 40016;    // the main window's menu only
inline constexpr int CmdPreferences = 40141; // in the main window's menu and in the graphs window's menu and toolbar
inline constexpr int CmdCloseGraphs = 40114; // the graphs window's menu only
inline constexpr int CmdContour = 40189;     // the detector viewer's toggle buttons
inline constexpr int CmdSection = 40181;
inline constexpr int CmdZone = 40182;
inline constexpr int NumorPanel = 165;
inline constexpr int FieldNumor = 1620;
inline constexpr int FieldRead = 1578;

struct Child_Windows_Demo {
  int graphs = -1;   // the graphs window
  int viewer = -1;   // the detector viewer, its left pane
  int drawing = -1;  // the viewer's right pane
};

inline void register_child_windows_resources() {
  namespace K = vx::kit;
  K::Menu_Resource main_menu;
  main_menu.items.push_back({0, "&File", {{CmdOpenFile, "&Open...", {}, false, ""},
                                          {CmdPreferences, "&Preferences...", {}, false, ""}}, false, ""});
  K::WMenuRegister(ViewerMenu, main_menu);
  K::Menu_Resource graphs_menu;
  graphs_menu.items.push_back({0, "&File", {{CmdPreferences, "&Preferences...", {}, false, ""},
                                            {0, "", {}, false, ""},
                                            {CmdCloseGraphs, "&Close", {}, false, "Ctrl+W"}}, false, ""});
  K::WMenuRegister(GraphsMenu, graphs_menu);
  K::WToolbarRegister(GraphsToolbar, {16, {{CmdPreferences, "", "Preferences"}, {0, "", ""},
                                           {CmdSection, "", "Cross Section Plot"}}});
  K::WToolbarRegister(DetectorToolbar, {16, {{CmdContour, "", "Contour Plot"}, {0, "", ""},
                                             {CmdSection, "", "Cross Section Plot"}, {CmdZone, "", "3D Plot"}}});
  K::WDialogRegister(NumorPanel, [](K::Dialog_Spec& d) {
    d.caption = "Numors";
    K::Field_Spec numor;
    numor.id = FieldNumor;
    numor.kind = K::Field_Kind::Integer;
    numor.caption = "Numor";
    K::Field_Spec read;
    read.id = FieldRead;
    read.kind = K::Field_Kind::PushButton;
    read.caption = "Read";
    d.fields = {numor, read};
  });
}

// The main window with its menu, then the graphs window (menu, toolbar, four status parts) and the detector viewer
// (1000 x 650, split; the panel in the left pane, toolbar and four status parts for the drawing pane).
inline Child_Windows_Demo open_child_windows_demo() {
  namespace K = vx::kit;
  register_child_windows_resources();
  Child_Windows_Demo d;
  K::WindowOpen("Plotting program", 640, 480, ViewerMenu);
  K::WindowStatusBarParts(5, {4000, 2000, 2000, 1000});
  K::WindowOutStatusBar(5, "none");

  K::WindowOpenChild(d.graphs, "Generic graphs", 600, 400);
  K::WMenu(GraphsMenu);
  K::WMenuToolbar(GraphsToolbar, 1);
  K::WindowStatusBarParts(4, {750, 80, 100, -1});
  K::WindowOutStatusBar(1, "graphs.dat");

  K::WindowOpenChild(d.viewer, "Graphics in 2D", 1000, 650);
  K::WindowSplit(d.drawing, 0, 0, d.viewer);
  K::WDialogLoad(NumorPanel);
  K::WDialogShowInPane(d.viewer);
  K::WindowSelect(d.drawing);
  K::WindowStatusBarParts(4, {4500, 2500, 1500, -1});
  K::WMenuToolbar(DetectorToolbar, 1);
  K::WMenuSetState(CmdContour, K::ItemChecked, 1);
  return d;
}

}  // namespace kit_demo
