// The drawing target of OpenGL: the scene's lists compiled and called in the context current now.
#pragma once

#include <memory>

#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Model.hpp"

namespace Strucvue_View {
struct Display;
}

namespace Gl_Drawing {

// A target that compiles the scene's lists with the display's glyphs; Strucvue_View binds one to the scene while
// an OpenGL context is current. Both outlive it.
std::unique_ptr<Scene_Drawing::Target> make_target(Scene_Model::Scene& scene, Strucvue_View::Display& display);

}  // namespace Gl_Drawing
