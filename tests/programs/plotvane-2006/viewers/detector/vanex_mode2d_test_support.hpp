// Helpers of the 2-D detector viewer's tests: a fresh viewer, the fixture runs as a scanned folder, dialogs.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace vanex_mode2d_test {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace D = vanex_mode2d;
namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;

inline std::string detector_data() { return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/detector/"; }

// The viewer as at program start, with the kit's seam on and the run module's state cleared.
inline void fresh_viewer() {
  K::WInitialise();
  T::reset();
  Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
  for (int n = 1; n <= 3; ++n) D::Reset_Graph_Settings(n);
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = vanex_preferences::Plot_Preferences{};
  Vanex_Test_Access::shared().Detector_Data_Loaded = false;
  IR::Reset_Instrm_Error();
  IR::Reset_Current_Instrm();
  IR::Current_Orient = IR::Instrm_Orientation{};
  SG::Detector_Settings = SG::Detector_Settings_Record{};
  IR::Instrument_Directory = detector_data();
}

// The instrument chosen as the panel's list does: its name and the detector of the table.
inline void choose_instrument(const std::string& name) {
  const D::Detector_Row g = D::Detector_Geometry_Row(name);
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Name = name;
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Known = true;
  Vanex_Test_Access::values<D::Mode2D_Record>().Npix_X = g.pixels_h;
  Vanex_Test_Access::values<D::Mode2D_Record>().Npix_Y = g.pixels_v;
  D::Setup_Pixel_Axes();
}

// The data folder as its scan lists it: the file names and their numbers (-1 for a name that is no number).
inline void folder_lists(const std::vector<std::pair<std::string, int>>& files) {
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  s.Dir_File_Count = static_cast<int>(files.size());
  s.Dir_Files.allocate(s.Dir_File_Count);
  s.Dir_Numors.allocate(s.Dir_File_Count);
  for (int i = 1; i <= s.Dir_File_Count; ++i) {
    s.Dir_Files(i) = files[static_cast<size_t>(i - 1)].first;
    s.Dir_Numors(i) = files[static_cast<size_t>(i - 1)].second;
  }
}

inline void read_range(int first, int last) {
  Vanex_Test_Access::values<D::Mode2D_Record>().Numor_First = first;
  Vanex_Test_Access::values<D::Mode2D_Record>().Numor_Last = last;
  D::Read_Runs();
}

// Runs act once the dialog is shown; each step of a list a little after the one before.
inline void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = T::dialog_widget(dialog);
    if (d && d->isVisible())
      act();
    else if (tries > 0)
      when_shown(dialog, act, tries - 1);
  });
}

// The drawing pane of the viewer: a child window of the given size in pixels.
inline int open_pane(int width = 600, int height = 400) {
  K::WindowOpen("plotvane-2006", 800, 600);
  int handle = 0;
  K::WindowOpenChild(handle, "2D", width, height);
  Vanex_Test_Access::values<D::Mode2D_Record>().Window_2D = handle;
  return handle;
}

}  // namespace vanex_mode2d_test
