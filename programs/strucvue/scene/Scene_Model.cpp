#include "scene/Scene_Model.hpp"

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"

namespace Scene_Model {

namespace {

template <class Member, class Record>
void release_chain(Chain<Member, Record>& chain) {
  while (chain.head) {
    Member* m = chain.head;
    chain.head = m->next;
    delete m;
  }
  chain.tail = nullptr;
}

}  // namespace

Scene::~Scene() {
  release_chain(atoms);
  release_chain(bonds);
  release_chain(polyhedra);
  release_chain(magnetic_atoms);
}

void reset_before_open(Scene& scene) {
  scene.reader_values.smallest_coordinate = vx::rt::V3<float>{2.0f, 2.0f, 2.0f};
  scene.reader_values.largest_coordinate = vx::rt::V3<float>{-2.0f, -2.0f, -2.0f};
  scene.arrow_start = Arrow_Centred;
  Scene_Box::set_scene_space_group(scene, "P 1");
  scene.molecule_mode = false;
  scene.largest_bond_distance = Start_Largest_Bond_Distance;
}

void reset_after_open(Scene& scene, bool with_orientation) {
  Scene_Box::reset_scene_box(scene);
  Scene_Atoms::delete_all_scene_atoms(scene);
  Scene_Bonds::delete_all_bond_groups(scene);
  Scene_Magnetic::delete_all_magnetic_atoms(scene);
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups(scene);
  Scene_Magnetic::free_magnetic_symmetry(scene);
  if (with_orientation) scene.view_quaternion = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace Scene_Model
