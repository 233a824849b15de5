// The magnetic structure of the scene: the magnetic symmetry store, the magnetic atoms spread over their sites
// with the Fourier coefficient of every site, and the magnetic scene list that calls the atoms' main lists.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Elements.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Magnetic {

using Scene_Model::Colour;
using Scene_Model::Complex3;
using Scene_Model::Moment_Component;
using Scene_Model::Scene_Magnetic_Atom;
using Point = vx::rt::V3<float>;


// What was compiled, for the tests: the magnetic scene lists and the atoms the last one calls, in order.
using Compile_Record = Scene_Model::Magnetic_Compile_Record;

// ---- the magnetic symmetry store ------------------------------------------------------------------------------
// Magnetic texts in the store's order: operator j (from 0) of set s (from 0) at j * nset + s. Counts below 0 count
// as 0; arrays shorter than their counts are padded with blank texts and zero vectors.
void store_magnetic_symmetry(Scene_Model::Scene& scene, std::string_view lattice, const std::vector<Point>& k_vectors,
                             const std::vector<std::string>& symm_texts, const std::vector<std::string>& msym_texts,
                             int nk, int nsym, int nset);
void free_magnetic_symmetry(Scene_Model::Scene& scene);
// Appends k while fewer than Max_K_Vectors are stored; a vector beyond them is dropped, as the reader drops it.
void add_k_vector(Scene_Model::Scene& scene, const Point& k);
void delete_k_vector(Scene_Model::Scene& scene, int n);
void replace_k_vector(Scene_Model::Scene& scene, int n, const Point& k);

// ---- readers the spreading needs ------------------------------------------------------------------------------
// The matrix of a magnetic operator text and its phase in cycles: the real number after the last comma (0 when it
// does not read as one). A text the library cannot read gives the identity and the phase 0.
struct Magnetic_Operator {
  vx::rt::M3<int> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  float phase = 0.0f;
};
Magnetic_Operator read_magnetic_operator(std::string_view text);
// The lattice points of a lattice letter, the origin first: P 1, A B C I 2, R 3, F 4; any other letter the origin.
std::vector<Point> lattice_translations(char letter);
// The k vector and the operator set a component names (see Scene_Elements).
using Scene_Model::component_k_vector;
using Scene_Model::component_usable;

// ---- the magnetic atoms ---------------------------------------------------------------------------------------
struct Component_Input {
  int k_index = 1;
  int set_index = 1;
  Complex3 coefficient{};
  float phase = 0.0f;
  Colour colour{1.0f, 0.0f, 0.0f, 1.0f};
};
struct Drawing_Options {
  std::optional<bool> envelope;
  std::optional<Colour> envelope_colour;
  std::optional<bool> edge;
  std::optional<Colour> edge_colour;
  std::optional<float> edge_width;
};
// Spreads the atom over the lattice points and the stored operators, then compiles its lists and the scene list.
// ncomp beyond the given components, or below 0, is cut to what was given.
void add_magnetic_atom(Scene_Model::Scene& scene, std::string_view label, std::string_view species,
                       const Point& position,
                       const std::vector<Component_Input>& components, float scale, bool hidden, bool group, int ncomp,
                       const Drawing_Options& options = {});
int magnetic_atom_count(Scene_Model::Scene& scene);
// Whether the magnetic scene list was made, and its name (0 until compiled with a drawing target).
bool magnetic_scene_list_exists(Scene_Model::Scene& scene);
unsigned magnetic_scene_list(Scene_Model::Scene& scene);
// The atom added last, nullptr while there is none.
Scene_Magnetic_Atom* last_magnetic_atom(Scene_Model::Scene& scene);
void build_magnetic_scene_list(Scene_Model::Scene& scene);
void set_magnetic_atoms_hidden(Scene_Model::Scene& scene, bool hidden);
void rebuild_magnetic_atom_lists(Scene_Model::Scene& scene);
void delete_magnetic_atom(Scene_Model::Scene& scene, int n);
void delete_all_magnetic_atoms(Scene_Model::Scene& scene);

}  // namespace Scene_Magnetic
