// The drawing target of OpenGL: the scene's lists compiled and called in the context current now.
#pragma once

#include "scene/Scene_Drawing.hpp"

namespace Gl_Drawing {

// The one target of the program; Strucvue_View binds it while an OpenGL context is current.
Scene_Drawing::Target& gl_target();

}  // namespace Gl_Drawing
