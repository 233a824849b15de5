#include "scene/Scene_Model.hpp"

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"

namespace Scene_Model {

std::optional<ORVL_Crystallographic_Symmetry::Space_Group>& scene_space_group() {
  static std::optional<ORVL_Crystallographic_Symmetry::Space_Group> value{};
  return value;
}

std::optional<Scene_Cell>& scene_cell() {
  static std::optional<Scene_Cell> value{};
  return value;
}

std::optional<Scene_Axes>& scene_axes() {
  static std::optional<Scene_Axes> value{};
  return value;
}

std::optional<Box>& scene_box() {
  static std::optional<Box> value{};
  return value;
}

vx::rt::V3<float>& scene_centre() {
  static vx::rt::V3<float> value{0.0f, 0.0f, 0.0f};
  return value;
}

double& scene_extent() {
  static double value{0.0};
  return value;
}

bool& box_changed() {
  static bool value{false};
  return value;
}

bool& cell_changed() {
  static bool value{false};
  return value;
}

bool& symmetry_changed() {
  static bool value{false};
  return value;
}

Colour& scene_background() {
  static Colour value{0.9f, 0.9f, 0.9f, 1.0f};
  return value;
}

bool& molecule_mode() {
  static bool value{false};
  return value;
}

float& largest_bond_distance() {
  static float value{Start_Largest_Bond_Distance};
  return value;
}

float& arrow_start() {
  static float value{Arrow_Centred};
  return value;
}

Strucvue_Orientation::Quaternion& view_quaternion() {
  static Strucvue_Orientation::Quaternion value{1.0f, 0.0f, 0.0f, 0.0f};
  return value;
}

Scene_Atom*& atoms() {
  static Scene_Atom* value{nullptr};
  return value;
}

Bond_Group*& bond_groups() {
  static Bond_Group* value{nullptr};
  return value;
}

Polyhedra_Group*& polyhedra_groups() {
  static Polyhedra_Group* value{nullptr};
  return value;
}

Scene_Magnetic_Atom*& magnetic_atoms() {
  static Scene_Magnetic_Atom* value{nullptr};
  return value;
}

Magnetic_Symmetry_Store& magnetic_symmetry() {
  static Magnetic_Symmetry_Store value{};
  return value;
}

Reader_Working_Values& reader_values() {
  static Reader_Working_Values value{};
  return value;
}

void reset_before_open() {
  reader_values().smallest_coordinate = vx::rt::V3<float>{2.0f, 2.0f, 2.0f};
  reader_values().largest_coordinate = vx::rt::V3<float>{-2.0f, -2.0f, -2.0f};
  arrow_start() = Arrow_Centred;
  Scene_Box::set_scene_space_group("P 1");
  molecule_mode() = false;
  largest_bond_distance() = Start_Largest_Bond_Distance;
}

void reset_after_open(bool with_orientation) {
  Scene_Box::reset_scene_box();
  Scene_Atoms::delete_all_scene_atoms();
  Scene_Bonds::delete_all_bond_groups();
  Scene_Magnetic::delete_all_magnetic_atoms();
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups();
  Scene_Magnetic::free_magnetic_symmetry();
  if (with_orientation) view_quaternion() = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace Scene_Model
