#include "scene/Scene_Drawing.hpp"

#include <cmath>

#include "scene/Scene_Box.hpp"

namespace Scene_Drawing {

namespace BX = Scene_Box;
namespace SM = Scene_Model;

namespace {

Target* bound_target = nullptr;
Moment_Compile_Record moment_record;

constexpr float Deg_To_Rad = 0.01745329f;

}  // namespace

void bind_target(Target* target) { bound_target = target; }

bool target_bound() { return bound_target != nullptr; }

unsigned new_lists(int count) { return bound_target ? bound_target->new_lists(count) : 0; }

void delete_lists(unsigned first, int count) {
  if (bound_target && first != 0) bound_target->delete_lists(first, count);
}

void call_list(unsigned list) {
  if (bound_target && list != 0) bound_target->call_list(list);
}

void compile_calls(unsigned list, const std::vector<unsigned>& lists) {
  if (bound_target) bound_target->compile_calls(list, lists);
}

void compile_shifted_calls(unsigned list, const std::vector<std::pair<Point, unsigned>>& calls) {
  if (bound_target) bound_target->compile_shifted_calls(list, calls);
}

void compile_spheres(unsigned list, const Colour& colour, float radius, const std::vector<Point>& centres) {
  if (bound_target) bound_target->compile_spheres(list, colour, radius, centres);
}

void compile_half_cylinders(unsigned list, const std::vector<Half_Cylinder>& halves) {
  if (bound_target) bound_target->compile_half_cylinders(list, halves);
}

void compile_hull(unsigned list, const vx::rt::Mat<float>& corners, const Colour& face_colour, bool edges,
                  const vx::rt::V3<float>& edge_colour, float edge_width) {
  if (bound_target) bound_target->compile_hull(list, corners, face_colour, edges, edge_colour, edge_width);
}

void prepare_atom_sphere() {
  if (bound_target) bound_target->prepare_atom_sphere();
}

void prepare_bond_cylinder() {
  if (bound_target) bound_target->prepare_bond_cylinder();
}

void prepare_moment_arrow() {
  if (bound_target) bound_target->prepare_moment_arrow();
}

Moment_Compile_Record& moment_lists_compiled() { return moment_record; }

void compile_magnetic_atom_lists(Scene_Model::Scene_Magnetic_Atom& atom) {
  if (!SM::scene_box()) BX::reset_scene_box();
  ++moment_record.atom_lists;
  if (atom.envelope) moment_record.envelope_lists += static_cast<long>(atom.site_positions.size());
  const std::vector<Scene_Moments::Arrow> arrows = Scene_Moments::arrow_placements(atom);
  if (atom.group && atom.envelope) moment_record.envelope_calls += static_cast<long>(arrows.size());
  if (bound_target && atom.list_base != 0) bound_target->compile_magnetic_atom(atom, arrows);
}

void set_scene_cell(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles) {
  BX::ensure_scene_box();
  for (int i = 1; i <= 3; ++i) {
    // Not positive, not a number or infinite: no cell.
    if (!(lengths(i) > 0.0f) || !(angles(i) > 0.0f) || !std::isfinite(lengths(i)) || !std::isfinite(angles(i))) {
      return;
    }
  }
  const float ca = std::cos(angles(1) * Deg_To_Rad), cb = std::cos(angles(2) * Deg_To_Rad);
  const float g = angles(3) * Deg_To_Rad;
  const float sg = std::sin(g), cg = std::cos(g);
  const float radicand = (2.0f * ca * cg - cb) * cb + (1.0f - ca * ca - cg * cg);
  // Angles each allowed alone may together span no volume; such a cell would put NaN into the frame.
  if (!(radicand > 0.0f) || sg == 0.0f) return;
  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float volume = a * b * c * std::sqrt(radicand);
  const vx::rt::M3<float> m{a, 0.0f, 0.0f, b * cg, b * sg, 0.0f, c * cb, c * (ca - cb * cg) / sg, volume / (a * b * sg)};
  const vx::rt::M3<float> u{1.0f, 0.0f, 0.0f, cg, sg, 0.0f, cb, (ca - cb * cg) / sg, volume / (a * b * c * sg)};
  if (!std::isfinite(volume) || !std::isfinite(m(3, 3))) return;

  if (!SM::scene_cell()) {
    SM::scene_cell().emplace();
    SM::scene_axes().emplace();
  }
  SM::Scene_Cell& cell = *SM::scene_cell();
  SM::Scene_Axes& axes = SM::scene_axes() ? *SM::scene_axes() : SM::scene_axes().emplace();
  cell.lengths = lengths;
  cell.angles = angles;
  cell.volume = volume;
  cell.to_cartesian = m;
  cell.axis_directions = u;
  if (bound_target) {
    if (cell.list == 0) cell.list = bound_target->new_lists(1);
    if (axes.list == 0) axes.list = bound_target->new_lists(1);
    bound_target->compile_cell_lists(cell, axes);
  }
  SM::cell_changed() = true;
  BX::recompute_centre_and_extent();
}

}  // namespace Scene_Drawing
