/*
 * Ends a scene by freeing the members of its four chains, each through the overload its member's
 * module defines.
 */
#include "scene/Scene_Model.hpp"

namespace Scene_Model {

Scene::~Scene() {
  release_list(atoms);
  release_list(bonds);
  release_list(polyhedra);
  release_list(magnetic_atoms);
}

}  // namespace Scene_Model
