// A small program's main window on the kit: menu 30001 with three commands, a toolbar sharing two of them, a
// five-part status bar and a split pane.
#pragma once

#include "kit/kit.hpp"

namespace kit_demo {

inline constexpr int MainMenu = 30001;
inline constexpr int MainToolbar = 30101;
inline constexpr int CmdOpen = 30011;
inline constexpr int CmdRun = 30012;
inline constexpr int CmdQuit = 30013;

struct Windows_Demo {
  int pane = -1;
};

inline Windows_Demo open_windows_demo() {
  namespace K = vx::kit;
  K::Menu_Resource menu;
  menu.items.push_back({0, "&File", {{CmdOpen, "&Open...", {}, false, "Ctrl+O"}, {0, "", {}, false, ""},
                                     {CmdQuit, "&Quit", {}, false, ""}}, false, ""});
  menu.items.push_back({0, "&Job", {{CmdRun, "&Run", {}, true, ""}}, false, ""});
  menu.help[CmdOpen] = "Open a file";
  K::WMenuRegister(MainMenu, menu);
  K::Toolbar_Resource bar;
  bar.icon_size = 32;
  bar.buttons = {{CmdOpen, "", "Open a file"}, {CmdRun, "", "Run the job"}};
  K::WToolbarRegister(MainToolbar, bar);

  K::WindowOpen("Kit demo", 640, 480, MainMenu);
  K::WMenuToolbar(MainToolbar, 1);
  K::WindowStatusBarParts(5, {100, 100, 100, 100});
  K::WindowOutStatusBar(1, "Ready");
  K::WindowOutStatusBar(3, "Cycle 7");
  Windows_Demo d;
  K::WindowSplit(d.pane);
  return d;
}

}  // namespace kit_demo
