// The atoms of the scene: the list in creation order, each atom's spheres in a display list, the atoms scene list,
// hiding, changing, reading and listing atoms, and the selections by label or species for bonds and polyhedra.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Elements.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Atoms {

// The most spheres one atom's list places: a box of very many cells stops here, as the moment arrows do.
inline constexpr long Max_Sphere_Placements = 1000000;

using Scene_Model::Colour;
using Scene_Model::Scene_Atom;
using Point = vx::rt::V3<float>;

// Whether the scene list was asked for: compiled then, or at the first frame with a drawing target; dropped with
// the last member.
bool scene_list_exists(Scene_Model::Scene& scene);
// While deferred, add_scene_atom leaves the atoms scene list to the caller: a file of many atoms compiles it once, at
// its end, instead of once per atom over every atom before it.
void defer_scene_list(Scene_Model::Scene& scene, bool deferred);

// What was compiled, for the tests: kept in the scene (scene.atoms.compiled).
using Compile_Record = Scene_Model::Atom_Compile_Record;

// The fields that get_scene_atom reports.
struct Atom_Values {
  vx::rt::Text<10> label;
  vx::rt::Text<2> symbol;
  Point position{0.0f, 0.0f, 0.0f};
  float reserved = 0.0f;
  float radius = 1.0f;
  bool hidden = false;
  Colour colour{0.0f, 0.0f, 0.0f, 0.0f};
  int multiplicity = 0;
  bool colour_from_table = true;
};
// What set_scene_atom changes: every field that is given. The table request takes the colour of the symbol.
struct Atom_Changes {
  std::optional<std::string_view> label, symbol;
  std::optional<Point> position;
  std::optional<float> reserved, radius;
  std::optional<bool> hidden;
  std::optional<Colour> colour;
  bool colour_from_table = false;
};

// Appends an atom expanded with the scene group (P 1 when none) and compiles its list and the atoms scene list; the
// colour of the symbol's element when none is given.
void add_scene_atom(Scene_Model::Scene& scene, std::string_view label, std::string_view symbol, const Point& position,
                    float reserved,
                    float radius, bool hidden, std::optional<Colour> colour = std::nullopt);
// The fractional centres of the atom's spheres in the order they are compiled: every translation from
// trunc(min) - 1 to trunc(max) + 1 (x slowest), within it every equivalent position, kept when inside the box; the
// first position alone in a molecule. None for a radius of 0 or less.
void sphere_placements(Scene_Model::Scene& scene, const Scene_Atom& atom, std::vector<Point>& out);
void build_atom_list(Scene_Model::Scene& scene, Scene_Atom& atom);
void build_atoms_scene_list(Scene_Model::Scene& scene);
// The frame's atom step: every atom's list again after a change of box, cell or symmetry, then the scene list.
void draw_atoms(Scene_Model::Scene& scene);
// Atom n counted from 1; nothing for a number without an atom. The scene list is compiled again at once.
void delete_scene_atom(Scene_Model::Scene& scene, int n);
void delete_all_scene_atoms(Scene_Model::Scene& scene);
void set_atoms_hidden(Scene_Model::Scene& scene, bool hidden);
// Atoms whose symbol is exactly "H " or "D ".
void set_hydrogens_hidden(Scene_Model::Scene& scene, bool hidden);
// The atom's fields, or label "???", symbol "??", radius 1.0, colour (0, 0, 0, 0) and the table flag for none.
void get_scene_atom(Scene_Model::Scene& scene, int n, Atom_Values& out);
void set_scene_atom(Scene_Model::Scene& scene, int n, const Atom_Changes& changes);
// Every atom's fields in order, as get_scene_atom reports them, for restore_scene_atoms to give back.
std::vector<Atom_Values> scene_atom_values(Scene_Model::Scene& scene);
// The atoms made again from those fields, in order, each expanded in the group in force, its position kept as it
// was given; nothing changes when the atoms already hold them. The bond pairs and polyhedra are searched again at
// the next frame.
void restore_scene_atoms(Scene_Model::Scene& scene, const std::vector<Atom_Values>& atoms);
// "symbol label" of every atom in 13 characters, then "-New atom-".
void list_scene_atom_names(Scene_Model::Scene& scene, int& count, vx::rt::Vec<vx::rt::Text<13>>& names);
// Copies of the atoms whose label (symbol) equals the key, trailing blanks aside, case kept; found at the first.
void select_atoms_by_label(Scene_Model::Scene& scene, std::string_view label, vx::rt::Vec<Scene_Atom>& atoms,
                           bool& found);
void select_atoms_by_species(Scene_Model::Scene& scene, std::string_view symbol, vx::rt::Vec<Scene_Atom>& atoms,
                             bool& found);
// The number of atoms in the list.
int atom_count(Scene_Model::Scene& scene);

// The range of whole-cell translations along one axis, trunc(lower) + from to trunc(upper) + to; a limit that is
// not a number counts as 0 and one beyond 100 cells as 100, so that no conversion overflows.
void translation_range(float lower, float upper, int from, int to, int& first, int& last);

}  // namespace Scene_Atoms
