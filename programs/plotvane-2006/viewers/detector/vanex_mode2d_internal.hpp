// The detector viewer's write key to its state and its records of the drawing, the mouse and the zone view, for the viewer's own sources.
#pragma once

#include "viewers/detector/vanex_mode2d.hpp"

struct vanex_mode2d::Mode2D_Access {
  static Mode2D_State& Values() { return Mode2D_Record::Values; }
};

namespace vanex_mode2d {

// The three graph settings of the map, the omega scan and the zone, as the drawing set them last.
vx::rt::FVec<Graph_Settings_Record, 3>& Graph_Settings();
// The h, k, l shown last in the status bar.
vx::rt::V3<float>& Last_HKL();
// When set (by the tests' user), the zone view takes a message only when one waits and runs this when none does.
std::function<void()>& Zone_View_Idle();

}  // namespace vanex_mode2d
