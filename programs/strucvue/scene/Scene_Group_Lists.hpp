// The scene list of a chain of groups (bond groups, polyhedra groups): one display list calling each shown group's
// own list, compiled again whenever the chain or a group's hiding changes.
#pragma once

#include <vector>

#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Group_Lists {

// What was compiled, for the tests: the group lists, the scene lists, and the groups the last scene list calls.
template <class Group>
using Compile_Record = Scene_Model::Group_Compile_Record<Group>;

// Compiles the scene list of the chain into its list (named at the first compilation with a drawing target bound;
// list_exists tells that the list was asked for), and notes in its record which groups it calls. A shown group
// without a list of its own gets one from compile_group first.
template <class Group, class Compile_Group>
void compile_scene_list(Scene_Model::Scene& scene, Scene_Model::Chain<Group, Compile_Record<Group>>& chain,
                        Compile_Group compile_group) {
  const bool gl = Scene_Drawing::target_bound(scene);
  if (!chain.list_exists) chain.list_name = 0;
  chain.list_exists = true;
  if (gl && chain.list_name == 0) chain.list_name = Scene_Drawing::new_lists(scene, 1);
  Compile_Record<Group>& compiled = chain.compiled;
  ++compiled.scene_lists;
  compiled.scene_list_groups.clear();
  for (Group* g = chain.head; g; g = g->next) {
    if (g->hidden) continue;
    if (gl && g->list == 0) compile_group(scene, *g);
    compiled.scene_list_groups.push_back(g);
  }
  if (!gl || chain.list_name == 0) return;
  std::vector<unsigned> calls;
  for (const Group* g : compiled.scene_list_groups) calls.push_back(g->list);
  Scene_Drawing::compile_calls(scene, chain.list_name, calls);
}

// The scene list and its record gone with the chain's last group: asked for again, it is compiled anew.
template <class Group>
void forget_scene_list(Scene_Model::Scene& scene, Scene_Model::Chain<Group, Compile_Record<Group>>& chain) {
  if (chain.list_exists) Scene_Drawing::delete_lists(scene, chain.list_name, 1);
  chain.list_exists = false;
  chain.list_name = 0;
  chain.compiled.scene_list_groups.clear();
}

}  // namespace Scene_Group_Lists
