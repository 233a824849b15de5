// The scene box with the centre and extent that follow from it, fractional to Cartesian coordinates through the
// scene cell, the inside-box test and the setters of the scene's space group.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Box {

using Point = vx::rt::V3<float>;

// The most cells a scene file's box may span: every copy of the scene is placed cell by cell, so a larger box
// would allocate without bound. The cell outline is drawn cell by cell up to the same count.
inline constexpr double Max_Box_Cells = 1.0e5;

// The whole cells the box x1..x2, y1..y2, z1..z2 touches (each pair in either order), counted in double; a limit that
// is not finite gives infinity.
double box_cells(float x1, float x2, float y1, float y2, float z1, float z2);

// Stores the limits as given, in any order; raises box_changed. Its callers that take a box from a file or the user
// hold it to Max_Box_Cells first.
void set_scene_box(Scene_Model::Scene& scene, float x1, float x2, float y1, float y2, float z1, float z2);
// The default limits -0.15 and 1.15 on every axis; box_changed is left as it is.
void reset_scene_box(Scene_Model::Scene& scene);
// The default box when none exists yet.
void ensure_scene_box(Scene_Model::Scene& scene);
// The limits belong to the box; a coordinate that is not a number is outside. Creates the default box first.
bool inside_scene_box(Scene_Model::Scene& scene, const Point& p);
// Whether an image of an expanded site (a sphere, a bond's end, a polyhedron's centre) is shown: inside the box, or
// beyond a face by less than the tolerance the expansion takes two images for one point within. A site on a face
// is one position of its expansion (0.0001 for 0 and for 1): the box 0..1 shows it at both faces.
bool shows_site_image(Scene_Model::Scene& scene, const Point& p);
// M p through the scene cell, p itself without one.
void frac_to_cart(Scene_Model::Scene& scene, Point& out, const Point& p);
// Column j of points (3 x n, any lower bounds) into out(j).
void frac_list_to_cart(Scene_Model::Scene& scene, vx::rt::Vec<Point>& out, const vx::rt::Mat<float>& points, int n);
void cell_origin_to_cart(Scene_Model::Scene& scene, Point& out, const vx::rt::V3<int>& t);
// Three segments (slots 1, 2, 3 of six reals each) through p along x, y, z from the lower to the upper limit, written
// for the components of d that are not zero; the others stay zero.
void box_lines_through_point(Scene_Model::Scene& scene, vx::rt::FVec<float, 18>& out, const Point& p, const Point& d);
// The scene centre and extent from the box and the cell (the box's own routines and the cell's builder call it).
void recompute_centre_and_extent(Scene_Model::Scene& scene);

// The symbol alone, or the operator texts with their count ("FIX" when fixed, "GEN" otherwise); raises
// symmetry_changed. The symmetry library's error state is left to the caller.
void set_scene_space_group(Scene_Model::Scene& scene, std::string_view symbol,
                           const std::vector<std::string>* operators = nullptr,
                           std::optional<int> n = std::nullopt, bool fixed = false);
void set_scene_p1(Scene_Model::Scene& scene);

}  // namespace Scene_Box
