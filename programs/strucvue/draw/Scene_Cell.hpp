// The scene cell: its matrices from the six parameters, the display lists of its outline and of the labelled axes,
// and their drawing in a frame.
#pragma once

#include "rt/array.hpp"

namespace Scene_Cell {

// Fixed colours of the a, b and c axes.
inline constexpr vx::rt::FVec<float, 4> Axis_Colour[3] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
// A multiple box of more whole cells than this draws the single cell.
inline constexpr double Max_Drawn_Cells = 1.0e5;

// Sets the cell (lengths in angstrom, angles in degrees) and compiles both lists; a value that is not positive, or
// angles that give no volume, leave the previous cell in force without a word. Raises cell_changed.
void build_cell_lists(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles);
// The outline once, or once per whole cell of the scene box when the cell's multiple flag is set.
void draw_cell_box();
void draw_axes();

}  // namespace Scene_Cell
