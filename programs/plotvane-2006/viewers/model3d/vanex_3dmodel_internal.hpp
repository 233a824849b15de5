// The 3-D model window's write key to its state, for the window's own sources.
#pragma once

#include "viewers/model3d/vanex_3dmodel.hpp"

struct vanex_3dmodel::Model3D_Access {
  static Model3D_State& Values() { return Model3D_Record::Values; }
};
