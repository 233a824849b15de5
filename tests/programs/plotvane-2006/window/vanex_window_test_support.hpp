// Helpers of the plotting program's main-window tests: the main window open with its menu, and the messages it receives.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_root.hpp"

namespace vanex_window_test {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
namespace R = vanex_win_root;

// The graphics record's grid of nx by ny nodes, as a grid file leaves it: node (i, j) at x(i), y(j) with height
// z(i, j), and the y axis named y_label.
template <typename X, typename Y, typename Z>
void set_grid(int nx, int ny, X x, Y y, Z z, const std::string& y_label) {
  auto& g = Vanex_Test_Access::values<vanex_graphics::Graphics_Record>();
  g.Grid_X.deallocate();
  g.Grid_Y.deallocate();
  g.Grid_Z.deallocate();
  g.Grid_X.allocate(nx);
  g.Grid_Y.allocate(ny);
  g.Grid_Z.allocate(nx, ny);
  for (int i = 1; i <= nx; ++i) g.Grid_X(i) = x(i);
  for (int j = 1; j <= ny; ++j) g.Grid_Y(j) = y(j);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) g.Grid_Z(i, j) = z(i, j);
  g.Grid_Y_Label = y_label;
}

// A folder of its own, removed at the end.
struct Scratch {
  std::string dir;
  Scratch() {
    std::string t = (std::filesystem::temp_directory_path() / "vanex_window_XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string put(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  }
};

// The main window open with menu 30001 and its five status parts, the store empty and mode "none".
inline void open_main_window() {
  namespace P = vanex_profile_store;
  K::WInitialise();
  K::test::reset();
  // The kit's reset unloads every dialog: the program's mark of its loaded clipboard goes with it, as at its start.
  Vanex_Test_Access::shared().Clipboard_Loaded = false;
  P::Clear_All_Profiles();
  Vanex_Test_Access::store().xspace = "----";
  Vanex_Test_Access::shared().Different_Scat_Var = false;
  Vanex_Test_Access::shared().Main_Window_Bitmap = 0;
  R::Register_Main_Window_Resources();
  K::WindowOpen("plotvane test", 800, 500, R::Main_Menu);
  K::WindowStatusBarParts(5, {4500, 1500, 1500, 1500, -1});
  Vanex_Test_Access::shared().Main_Menu_Open = true;
  Vanex_Test_Access::shared().Plot_Mode = "none";
  Vanex_Test_Access::shared().MoveMode = 0;
  Vanex_Test_Access::shared().Tool_State = 0;
  vanex_plot_pending::Clear_Calls();
  K::WInfoError();
}

// The messages the kit has queued, taken without waiting.
inline std::vector<int> queued_kinds() {
  std::vector<int> kinds;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    if (itype == 0) return kinds;
    kinds.push_back(itype);
  }
}

inline int enabled(int command) { return K::WMenuGetState(command, K::ItemEnabled); }
inline int checked(int command) { return K::WMenuGetState(command, K::ItemChecked); }
inline std::string status(int part) {
  QWidget* w = K::test::status_part(part);
  return w ? w->property("text").toString().toStdString() : std::string("<none>");
}

}  // namespace vanex_window_test
