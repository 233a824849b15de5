// The detector viewer's write key to its state, for the viewer's own sources.
#pragma once

#include "viewers/detector/vanex_mode2d.hpp"

struct vanex_mode2d::Mode2D_Access {
  static Mode2D_State& Values() { return Mode2D_Record::Values; }
};
