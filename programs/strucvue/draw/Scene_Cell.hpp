// The scene cell drawn: the display lists of its outline and of the labelled axes,
// and their drawing in a frame.
#pragma once

#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"

namespace Strucvue_View {
struct Display;
}

namespace Scene_Cell {

using Strucvue_View::Display;

// Fixed colours of the a, b and c axes.
inline constexpr vx::rt::FVec<float, 4> Axis_Colour[3] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
// A multiple box of more whole cells than this draws the single cell.
inline constexpr double Max_Drawn_Cells = 1.0e5;

// The outline's and the axes' lists of the cell just set (Scene_Drawing::set_scene_cell), into their names.
void compile_cell_lists(Scene_Model::Scene& scene, Display& display, Scene_Model::Scene_Cell& cell,
                        Scene_Model::Scene_Axes& axes);
// The outline once, or once per whole cell of the scene box when the cell's multiple flag is set.
void draw_cell_box(Scene_Model::Scene& scene);
// The axes and their labels, text_height (Cartesian) high on the screen.
void draw_axes(Scene_Model::Scene& scene, Display& display, float text_height);

}  // namespace Scene_Cell
