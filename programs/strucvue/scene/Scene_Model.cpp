#include "scene/Scene_Model.hpp"

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "Strucvue_Pending.hpp"

namespace Scene_Model {

namespace PN = Strucvue_Pending;

void reset_before_open() {
  reader_values.smallest_coordinate = vx::rt::V3<float>{2.0f, 2.0f, 2.0f};
  reader_values.largest_coordinate = vx::rt::V3<float>{-2.0f, -2.0f, -2.0f};
  arrow_start = Arrow_Centred;
  Scene_Box::set_scene_space_group("P 1");
  molecule_mode = false;
  largest_bond_distance = Start_Largest_Bond_Distance;
}

void reset_after_open(bool with_orientation) {
  Scene_Box::reset_scene_box();
  Scene_Atoms::delete_all_scene_atoms();
  Scene_Bonds::delete_all_bond_groups();
  PN::delete_all_magnetic_atoms();
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups();
  PN::free_magnetic_symmetry();
  if (with_orientation) view_quaternion = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace Scene_Model
