// The plotting program's main window opened offscreen for its benchmarks, as the program opens it: 1200 x 800 of
// drawing area under its menu, no profile, no plot mode, the default preferences.
#pragma once

#include <cstdlib>
#include <string>

#include "kit/kit.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_win_root.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace plotvane_bench {

// False when the kit cannot start or the window cannot open.
inline bool open_main_window() {
  namespace K = vx::kit;
  namespace W = vanex_shared_state;
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!K::WInitialise()) return false;
  vanex_profile_store::Clear_All_Profiles();
  Vanex_Test_Access::shared().Main_Window_Bitmap = 0;
  vanex_win_root::Register_Main_Window_Resources();
  // The menu bar takes 19 pixels of the window's height: the drawing area is 1200 x 800.
  K::WindowOpen("plotvane bench", 1200, 819, vanex_win_root::Main_Menu);
  Vanex_Test_Access::shared().Main_Menu_Open = true;
  Vanex_Test_Access::shared().Plot_Mode = "none";
  Vanex_Test_Access::shared().MoveMode = 0;
  Vanex_Test_Access::shared().Tool_State = 0;
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
  return K::WInfoError() == 0;
}

// n reflections of three phases spread evenly over 10 .. 150 degrees, each labelled by label(i).
template <class Label>
void spread_reflections(vanex_profile_store::Profile_Info& info, int n, Label label) {
  info.n_phases = 3;
  info.n_refl = n;
  info.refl_pos.allocate(n);
  info.refl_phase.allocate(n);
  info.refl_code.allocate(n);
  info.refl_label.allocate(n);
  for (int i = 1; i <= n; ++i) {
    info.refl_pos(i) = 10.0f + 140.0f * static_cast<float>(i) / static_cast<float>(n + 1);
    info.refl_phase(i) = 1 + i % 3;
    info.refl_label(i) = std::string(label(i));
  }
}

}  // namespace plotvane_bench
