// The plotting program's main window opened offscreen for its benchmarks, as the program opens it: 1200 x 800 of
// drawing area under its menu, no profile, no plot mode, the default preferences.
#pragma once

#include <cstdlib>

#include "kit/kit.hpp"
#include "vanex_preferences.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"
#include "window/vanex_win_root.hpp"

namespace plotvane_bench {

// False when the kit cannot start or the window cannot open.
inline bool open_main_window() {
  namespace K = vx::kit;
  namespace W = vanex_shared_state;
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!K::WInitialise()) return false;
  vanex_profile_store::Clear_All_Profiles();
  W::Main_Window_Bitmap = 0;
  vanex_win_root::Register_Main_Window_Resources();
  // The menu bar takes 19 pixels of the window's height: the drawing area is 1200 x 800.
  K::WindowOpen("plotvane bench", 1200, 819, vanex_win_root::Main_Menu);
  W::Main_Menu_Open = true;
  W::Plot_Mode = "none";
  W::MoveMode = 0;
  W::Tool_State = 0;
  vanex_preferences::Preferences = vanex_preferences::Plot_Preferences{};
  return K::WInfoError() == 0;
}

}  // namespace plotvane_bench
