/*
 * Passes each drawing request of the scene on to the target stored in it and drops the request, or
 * answers 0, while none is bound. Two routines do work of their own that holds without a target.
 * Magnetic atoms have their arrows placed and their compilations counted, and a new cell has its
 * matrices derived and checked before anything in force is replaced. Display list names live in
 * the scene's records, where 0 stands for no list, so names are requested before a list is
 * compiled or called.
 */
#include "scene/Scene_Drawing.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "Cell_Input.hpp"
#include "scene/Scene_Box.hpp"

namespace Scene_Drawing {

namespace BX = Scene_Box;
namespace SM = Scene_Model;

namespace {

constexpr float Deg_To_Rad = 0.01745329f;

}  // namespace

void bind_target(Scene_Model::Scene& scene, Target* target) { scene.target = target; }

bool target_bound(Scene_Model::Scene& scene) { return scene.target != nullptr; }

unsigned new_lists(Scene_Model::Scene& scene, int count) { return scene.target ? scene.target->new_lists(count) : 0; }

// A record that never got a list holds the name 0, so its owner can release it without asking
// first.
void delete_lists(Scene_Model::Scene& scene, unsigned first, int count) {
  if (scene.target && first != 0) scene.target->delete_lists(first, count);
}

void call_list(Scene_Model::Scene& scene, unsigned list) {
  if (scene.target && list != 0) scene.target->call_list(list);
}

void compile_calls(Scene_Model::Scene& scene, unsigned list, const std::vector<unsigned>& lists) {
  if (scene.target) scene.target->compile_calls(list, lists);
}

void compile_shifted_calls(Scene_Model::Scene& scene, unsigned list, const std::vector<std::pair<Point,
                           unsigned>>& calls) {
  if (scene.target) scene.target->compile_shifted_calls(list, calls);
}

void compile_spheres(Scene_Model::Scene& scene, unsigned list, const Colour& colour, float radius,
                     const std::vector<Point>& centres) {
  if (scene.target) scene.target->compile_spheres(list, colour, radius, centres);
}

void compile_half_cylinders(Scene_Model::Scene& scene, unsigned list, const std::vector<Half_Cylinder>& halves) {
  if (scene.target) scene.target->compile_half_cylinders(list, halves);
}

void compile_hull(Scene_Model::Scene& scene, unsigned list, const vx::rt::Mat<float>& corners,
                  const Colour& face_colour, bool edges,
                  const vx::rt::V3<float>& edge_colour, float edge_width) {
  if (scene.target) scene.target->compile_hull(list, corners, face_colour, edges, edge_colour, edge_width);
}

void prepare_atom_sphere(Scene_Model::Scene& scene) {
  if (scene.target) scene.target->prepare_atom_sphere();
}

void prepare_bond_cylinder(Scene_Model::Scene& scene) {
  if (scene.target) scene.target->prepare_bond_cylinder();
}

void prepare_moment_arrow(Scene_Model::Scene& scene) {
  if (scene.target) scene.target->prepare_moment_arrow();
}

// The box is created first so that the arrows are placed with one in force. The counters rise
// before the target is looked at, which is why they also count in a scene that draws nothing. An
// atom with an envelope on 8 sites adds 8 envelope lists, but envelope calls are added only when
// its group flag is set too, one for each placed arrow.
void compile_magnetic_atom_lists(Scene_Model::Scene& scene, Scene_Model::Scene_Magnetic_Atom& atom) {
  if (!scene.box) BX::reset_scene_box(scene);
  ++scene.moment_lists.atom_lists;
  if (atom.envelope) scene.moment_lists.envelope_lists += static_cast<long>(atom.site_positions.size());
  const std::vector<Scene_Moments::Arrow> arrows = Scene_Moments::arrow_placements(scene, atom);
  if (atom.group && atom.envelope) scene.moment_lists.envelope_calls += static_cast<long>(arrows.size());
  if (scene.target && atom.list_base != 0) scene.target->compile_magnetic_atom(atom, arrows);
}

std::string cell_fault(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles, std::string_view written) {
  std::array<std::string, 6> words;
  for (int i = 1; i <= 6; ++i) words[static_cast<std::size_t>(i - 1)] = Cell_Input::List_Item(written, i);
  return Cell_Input::Cell_Fault({lengths(1), lengths(2), lengths(3), angles(1), angles(2), angles(3)}, words);
}

void set_scene_cell(Scene_Model::Scene& scene, const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles) {
  BX::ensure_scene_box(scene);
  // Only the default box can have been added to the scene at this point; the cell, its lists and
  // cell_changed are untouched.
  if (!cell_fault(lengths, angles).empty()) return;
  const float ca = std::cos(angles(1) * Deg_To_Rad), cb = std::cos(angles(2) * Deg_To_Rad);
  const float g = angles(3) * Deg_To_Rad;
  const float sg = std::sin(g), cg = std::cos(g);
  // This is 1 - ca² - cb² - cg² + 2 ca cb cg, regrouped; its root is the volume of a cell with
  // unit edges. Three right angles give 1; angles 90, 90, 120 give 0.75 and a root of about 0.866.
  const float radicand = (2.0f * ca * cg - cb) * cb + (1.0f - ca * ca - cg * cg);
  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float volume = a * b * c * std::sqrt(radicand);
  // The nine values run axis by axis: a lies along x, b in the x-y plane, and c takes what is
  // left, with volume / (a b sg) as its height above that plane. Lengths 3, 3, 5 with gamma 120
  // give b = (-1.5, 2.598, 0) and c = (0, 0, 5).
  const vx::rt::M3<float> m{a, 0.0f, 0.0f, b * cg, b * sg, 0.0f, c * cb, c * (ca - cb * cg) / sg, volume / (a * b * sg)};
  const vx::rt::M3<float> u{1.0f, 0.0f, 0.0f, cg, sg, 0.0f, cb, (ca - cb * cg) / sg, volume / (a * b * c * sg)};
  // A negative radicand makes the volume NaN and very large lengths can overflow float, so both
  // results are tested before the first write to the cell.
  if (!std::isfinite(volume) || !std::isfinite(m(3, 3))) return;

  if (!scene.cell) {
    scene.cell.emplace();
    scene.axes.emplace();
  }
  SM::Scene_Cell& cell = *scene.cell;
  SM::Scene_Axes& axes = scene.axes ? *scene.axes : scene.axes.emplace();
  cell.lengths = lengths;
  cell.angles = angles;
  cell.volume = volume;
  cell.to_cartesian = m;
  cell.axis_directions = u;
  if (scene.target) {
    // Names are requested once and then reused, so a later cell is compiled into the same lists. A
    // cell first set without a target gets its names the next time one is set with a target bound.
    if (cell.list == 0) cell.list = scene.target->new_lists(1);
    if (axes.list == 0) axes.list = scene.target->new_lists(1);
    scene.target->compile_cell_lists(cell, axes);
  }
  scene.cell_changed = true;
  // This has to come after to_cartesian is stored, because the centre and extent are worked out
  // from the box through the cell.
  BX::recompute_centre_and_extent(scene);
}

}  // namespace Scene_Drawing
