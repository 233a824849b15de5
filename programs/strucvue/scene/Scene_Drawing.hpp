// What the scene asks of the layer that draws it: display lists named, compiled from the geometry the scene hands
// over (placed spheres, half cylinders, hull corners, arrows, calls of other lists), called and deleted. The scene
// decides when a list is due and what it holds; the drawing layer (draw/) implements the Target and alone speaks
// OpenGL. Every routine does nothing while no drawing target is bound.
#pragma once

#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "rt/array.hpp"
#include "scene/Magnetic_Moments.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Drawing {

using Point = vx::rt::V3<float>;
using Scene_Model::Colour;

// One half cylinder of a bond: from its Cartesian start along the bond's direction, with its colour.
struct Half_Cylinder {
  Point start;             // Cartesian
  float length = 0.0f;     // half the bond, angstrom
  float azimuth = 0.0f;    // degrees, about z
  float elevation = 0.0f;  // degrees, above the x-y plane
  float radius = 1.0f;     // the glyph's cross-section scale
  Colour colour;
};

// The drawing layer's side: what a bound target does with the geometry. Every call comes with the target's own
// context current.
class Target {
 public:
  virtual ~Target() = default;
  virtual unsigned new_lists(int count) = 0;
  virtual void delete_lists(unsigned first, int count) = 0;
  virtual void call_list(unsigned list) = 0;
  virtual void compile_calls(unsigned list, const std::vector<unsigned>& lists) = 0;
  virtual void compile_shifted_calls(unsigned list, const std::vector<std::pair<Point, unsigned>>& calls) = 0;
  virtual void compile_spheres(unsigned list, const Colour& colour, float radius, const std::vector<Point>& centres) = 0;
  virtual void compile_half_cylinders(unsigned list, const std::vector<Half_Cylinder>& halves) = 0;
  virtual void compile_hull(unsigned list, const vx::rt::Mat<float>& corners, const Colour& face_colour, bool edges,
                            const vx::rt::V3<float>& edge_colour, float edge_width) = 0;
  virtual void prepare_atom_sphere() = 0;
  virtual void prepare_bond_cylinder() = 0;
  virtual void prepare_moment_arrow() = 0;
  // The atom's lists from list_base on (see compile_magnetic_atom_lists) from its arrows as placed.
  virtual void compile_magnetic_atom(const Scene_Model::Scene_Magnetic_Atom& atom,
                                     const std::vector<Scene_Moments::Arrow>& arrows) = 0;
  // The outline and the axes lists of the cell just set.
  virtual void compile_cell_lists(Scene_Model::Scene_Cell& cell, Scene_Model::Scene_Axes& axes) = 0;
};

// The target the lists go to from now on; nullptr unbinds it. The caller keeps the target alive while it is bound.
void bind_target(Scene_Model::Scene& scene, Target* target);
// Lists are named, compiled and called only with a drawing target bound; without one the records still change.
bool target_bound(Scene_Model::Scene& scene);
// count consecutive names, the first handed back; 0 without a target.
unsigned new_lists(Scene_Model::Scene& scene, int count);
// Nothing for the name 0.
void delete_lists(Scene_Model::Scene& scene, unsigned first, int count);
void call_list(Scene_Model::Scene& scene, unsigned list);
// list calls each of lists in turn (none: an empty list).
void compile_calls(Scene_Model::Scene& scene, unsigned list, const std::vector<unsigned>& lists);
// list calls each list at its Cartesian shift.
void compile_shifted_calls(Scene_Model::Scene& scene, unsigned list, const std::vector<std::pair<Point,
                           unsigned>>& calls);
// One atom's list: the sphere glyph of the given radius in the colour at each Cartesian centre, back faces culled.
void compile_spheres(Scene_Model::Scene& scene, unsigned list, const Colour& colour, float radius,
                     const std::vector<Point>& centres);
// One bond group's list: the cylinder glyph along each half.
void compile_half_cylinders(Scene_Model::Scene& scene, unsigned list, const std::vector<Half_Cylinder>& halves);
// One polyhedron's list: the convex hull of its Cartesian corners (3 x n), faces and, when asked, edges.
void compile_hull(Scene_Model::Scene& scene, unsigned list, const vx::rt::Mat<float>& corners,
                  const Colour& face_colour, bool edges,
                  const vx::rt::V3<float>& edge_colour, float edge_width);
// The glyphs the atoms, the bonds and the moments are drawn with, compiled once when a first one comes.
void prepare_atom_sphere(Scene_Model::Scene& scene);
void prepare_bond_cylinder(Scene_Model::Scene& scene);
void prepare_moment_arrow(Scene_Model::Scene& scene);
// What was compiled for the magnetic atoms, for the tests: per main list, the envelope lists called from it.
using Moment_Compile_Record = Scene_Model::Moment_Compile_Record;  // scene.moment_lists
// The main, envelope and edge lists of a magnetic atom from its arrows; counted for the tests without a target too.
void compile_magnetic_atom_lists(Scene_Model::Scene& scene, Scene_Model::Scene_Magnetic_Atom& atom);
// What makes six values no cell, or "" for a cell: the one check of a cell a program reads
// (Cell_Input::Cell_Fault), naming the value as written: the six values of the line written, or the value itself
// where the line gives none.
std::string cell_fault(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles,
                       std::string_view written = {});
// Sets the cell (lengths in angstrom, angles in degrees) and compiles its outline and axes lists; six values with a
// cell_fault leave the previous cell in force without a word. Raises cell_changed.
void set_scene_cell(Scene_Model::Scene& scene, const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles);

}  // namespace Scene_Drawing
