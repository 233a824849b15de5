// The magnetic atoms' display lists (main, envelope and edge lists) compiled from their arrows, and their drawing.
#pragma once

#include "scene/Magnetic_Moments.hpp"

namespace Strucvue_View {
struct Display;
}

namespace Scene_Moments {

using Strucvue_View::Display;

// The atom's main, envelope and edge lists from list_base on, from its arrows as placed.
void compile_magnetic_atom(Scene_Model::Scene& scene, Display& display, const Scene_Magnetic_Atom& a,
                           const std::vector<Arrow>& arrows);
void draw_magnetic_atoms(Scene_Model::Scene& scene, Display& display);

}  // namespace Scene_Moments
