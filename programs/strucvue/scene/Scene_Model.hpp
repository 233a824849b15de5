// The one scene the viewer shows: symmetry, cell, box, the four lists, magnetic symmetry and display values.
#pragma once

#include <optional>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Strucvue_Orientation.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Scene_Model {

using Colour = vx::rt::FVec<float, 4>;  // red, green, blue, alpha
using Box = vx::rt::FVec<float, 6>;     // x1, x2, y1, y2, z1, z2, fractional

// The list elements; each is defined with the operations of the module that owns it.
struct Scene_Atom;
struct Bond_Group;
struct Polyhedra_Group;
struct Scene_Magnetic_Atom;

// The scene cell and its axes; the cell module fills them, the main program and the reader set colour and flags.
struct Scene_Cell {
  vx::rt::V3<float> lengths{1.0f, 1.0f, 1.0f};
  vx::rt::V3<float> angles{90.0f, 90.0f, 90.0f};
  float volume = 1.0f;
  vx::rt::M3<float> to_cartesian{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};     // M, column by column
  vx::rt::M3<float> axis_directions{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // U, unit columns
  Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
  float line_width = 1.45f;
  bool hidden = false;
  bool multiple = false;
  unsigned list = 0;  // the outline's display list
};
struct Scene_Axes {
  vx::rt::V3<float> origin{-0.3f, -0.3f, -0.3f};  // fractional
  float length = 2.0f;                            // angstrom
  bool hidden = false;
  unsigned list = 0;
};

inline constexpr float Default_Box_From = -0.15f;
inline constexpr float Default_Box_To = 1.15f;
inline constexpr Box Default_Box{Default_Box_From, Default_Box_To, Default_Box_From,
                                 Default_Box_To,   Default_Box_From, Default_Box_To};
inline constexpr float Start_Largest_Bond_Distance = 1.9f;
inline constexpr float Arrow_Centred = -0.5f;    // a moment arrow centred on its atom
inline constexpr float Arrow_From_Atom = 0.0f;   // ARROW_DISP: it starts at the atom

// What a scene file may hold: the reader's working storage stops at these.
inline constexpr int Max_Operator_Texts = 384;      // generator or operator texts outside the magnetic block
inline constexpr int Max_Magnetic_Operators = 384;  // symmetry operators inside it
inline constexpr int Max_Operator_Sets = 24;        // magnetic-operator sets
inline constexpr int Max_K_Vectors = 24;            // propagation vectors
inline constexpr int Max_SKP_Lines = 24;            // moment components of one magnetic atom
inline constexpr int Line_Length = 256;             // longer lines are cut
inline constexpr int Max_Dialog_Atoms = 5000;       // atoms the atom dialog lists
inline constexpr int Max_Selection_Atoms = 400;     // atoms of a selection by label or species

// ---- scene values ("absent" until the operation that first needs one creates it) ------------------------------
std::optional<ORVL_Crystallographic_Symmetry::Space_Group>& scene_space_group();
std::optional<Scene_Cell>& scene_cell();
std::optional<Scene_Axes>& scene_axes();  // created with the cell
std::optional<Box>& scene_box();
vx::rt::V3<float>& scene_centre();  // Cartesian centre of the box
double& scene_extent();                         // its longest edge in angstrom
bool& box_changed();
bool& cell_changed();
bool& symmetry_changed();
Colour& scene_background();
bool& molecule_mode();
float& largest_bond_distance();
// Where a moment arrow begins along its own direction (the moment-arrow glyph is compiled from it).
float& arrow_start();
Strucvue_Orientation::Quaternion& view_quaternion();

// ---- scene lists: singly linked, in creation order, counted from 1 at the head -------------------------------
Scene_Atom*& atoms();
Bond_Group*& bond_groups();
Polyhedra_Group*& polyhedra_groups();
Scene_Magnetic_Atom*& magnetic_atoms();

// ---- magnetic symmetry store, filled once per read by the magnetic structure's module -------------------------
struct Magnetic_Symmetry_Store {
  char mag_lattice = ' ';                                  // P, A, B, C, I, R or F
  std::vector<vx::rt::V3<float>> mag_k_vectors;            // at most Max_K_Vectors
  std::vector<vx::rt::Text<80>> mag_symm_texts;            // "x,y,z" form, at most Max_Magnetic_Operators
  // For operator i and set j (0-based), entry i * sets + j: "u,v,w,0.0" form.
  std::vector<vx::rt::Text<80>> mag_msym_texts;
  int sets = 0;                                            // at most Max_Operator_Sets
};
Magnetic_Symmetry_Store& magnetic_symmetry();

// ---- the reader's working values that last from line to line of one file --------------------------------------
struct Reader_Working_Values {
  Colour colour_in_force{0.0f, 0.0f, 0.0f, 1.0f};
  float radius_in_force = 1.0f;
  vx::rt::V3<float> smallest_coordinate{2.0f, 2.0f, 2.0f};
  vx::rt::V3<float> largest_coordinate{-2.0f, -2.0f, -2.0f};
};
Reader_Working_Values& reader_values();

// The reset of a read, in its order. Before the file is opened: the coordinate range, arrow_start, the space group
// P 1, molecule_mode and largest_bond_distance.
void reset_before_open();
// After the file opened: the box, the four lists, the magnetic symmetry store and, when the read is given the
// orientation, view_quaternion back to (1, 0, 0, 0). The cell, the axes, the background and the view stay.
void reset_after_open(bool with_orientation);

}  // namespace Scene_Model
