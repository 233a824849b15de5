/*
 * Keeps the scene's magnetic symmetry and builds its magnetic atoms from it. The store of k
 * vectors and operator texts has to be filled before an atom is added, because the atom's sites
 * and complex moment coefficients are worked out once, at that moment, and later changes to the
 * store do not reach them. An added atom joins the chain, which owns it, gets its own display
 * lists and is then called from one scene list that covers the atoms not hidden. Without a drawing
 * target the records and the compilation counts are still kept.
 */
#include "scene/Scene_Magnetic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "math/orvl_math_general.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Group_Chain.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Scene_Magnetic {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace DR = Scene_Drawing;
namespace MG = orvl_math_general;
namespace SM = Scene_Model;

namespace {

// Display lists are made and filled only with an OpenGL target bound; without one the records still change.
bool gl(Scene_Model::Scene& scene) { return DR::target_bound(scene); }

// With a k vector and a fractional position or shift, the sum is a phase in cycles.
float dot3(const Point& a, const Point& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }

int symm_count(Scene_Model::Scene& scene) { return static_cast<int>(scene.magnetic_symmetry.mag_symm_texts.size()); }

// The text of operator j (from 1) in set s (from 1), or none outside the store.
const vx::rt::Text<80>* msym_text(Scene_Model::Scene& scene, int j, int s) {
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  if (j < 1 || j > symm_count(scene) || s < 1 || s > m.sets) return nullptr;
  // The texts lie operator by operator with the sets side by side: with 2 sets, operator 3 of set
  // 1 is at index 4. store_magnetic_symmetry expects its msym_texts in the same order.
  const std::size_t at = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(m.sets) +
                         static_cast<std::size_t>(s - 1);
  return at < m.mag_msym_texts.size() ? &m.mag_msym_texts[at] : nullptr;
}

std::string trimmed(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

void release_atom(Scene_Model::Scene& scene, Scene_Magnetic_Atom* a) {
  // list_base and list_count are the only record of the atom's names, so the lists go before the
  // atom is deleted.
  if (gl(scene)) DR::delete_lists(scene, a->list_base, a->list_count);
  delete a;
}

}  // namespace

// ---- the store ------------------------------------------------------------------------------------------------

void store_magnetic_symmetry(Scene_Model::Scene& scene, std::string_view lattice, const std::vector<Point>& k_vectors,
                             const std::vector<std::string>& symm_texts, const std::vector<std::string>& msym_texts,
                             int nk, int nsym, int nset) {
  // The store is emptied before anything is copied, so the arguments must not refer to the store's
  // own vectors.
  free_magnetic_symmetry(scene);
  SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  nk = std::max(nk, 0);
  nsym = std::max(nsym, 0);
  nset = std::max(nset, 0);
  m.mag_lattice = lattice.empty() ? ' ' : lattice.front();
  // The counts, not the vectors passed in, fix the sizes: missing entries stay zero or blank and
  // surplus ones are dropped. The lookups rely on this, since they check indices against these
  // sizes.
  m.mag_k_vectors.assign(static_cast<std::size_t>(nk), Point{0.0f, 0.0f, 0.0f});
  for (int i = 0; i < nk && i < static_cast<int>(k_vectors.size()); ++i) m.mag_k_vectors[i] = k_vectors[i];
  m.mag_symm_texts.assign(static_cast<std::size_t>(nsym), vx::rt::Text<80>(""));
  for (int i = 0; i < nsym && i < static_cast<int>(symm_texts.size()); ++i) m.mag_symm_texts[i] = symm_texts[i];
  const std::size_t n = static_cast<std::size_t>(nsym) * static_cast<std::size_t>(nset);
  m.mag_msym_texts.assign(n, vx::rt::Text<80>(""));
  for (std::size_t i = 0; i < n && i < msym_texts.size(); ++i) m.mag_msym_texts[i] = msym_texts[i];
  m.sets = nset;
}

// Atoms already in the chain are left alone. With no vectors and no sets, component_usable is
// false for each of their components until the store is filled again.
void free_magnetic_symmetry(Scene_Model::Scene& scene) {
  SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  m.mag_lattice = ' ';
  m.mag_k_vectors.clear();
  m.mag_symm_texts.clear();
  m.mag_msym_texts.clear();
  m.sets = 0;
}

void add_k_vector(Scene_Model::Scene& scene, const Point& k) {
  // A file holds no more than the reader keeps, so the dialog adds no more either: what is saved reads back whole.
  std::vector<Point>& ks = scene.magnetic_symmetry.mag_k_vectors;
  if (static_cast<int>(ks.size()) < SM::Max_K_Vectors) ks.push_back(k);
}

void delete_k_vector(Scene_Model::Scene& scene, int n) {
  std::vector<Point>& k = scene.magnetic_symmetry.mag_k_vectors;
  if (n < 1 || n > static_cast<int>(k.size())) return;
  // The vectors behind n move down by one: after vector 2 is erased, k_index 3 names what was
  // vector 4. The components of existing atoms are not touched here.
  k.erase(k.begin() + (n - 1));
}

void replace_k_vector(Scene_Model::Scene& scene, int n, const Point& k) {
  std::vector<Point>& ks = scene.magnetic_symmetry.mag_k_vectors;
  if (n < 1 || n > static_cast<int>(ks.size())) return;
  ks[static_cast<std::size_t>(n - 1)] = k;
}

// ---- readers --------------------------------------------------------------------------------------------------

Magnetic_Operator read_magnetic_operator(std::string_view text) {
  Magnetic_Operator op;
  // The symmetry library reports through one shared error flag. It is cleared first so that an
  // older error is not taken for this one, and cleared again afterwards so that a bad text does
  // not show up in a later check.
  CS::Reset_Symmetry_Error();
  vx::rt::M3<int> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  int reversal = 1;
  CS::Read_Magnetic_Operator_Text(trimmed(text), matrix, reversal);
  const bool failed = CS::Symmetry_Error;
  CS::Reset_Symmetry_Error();
  if (failed) return op;
  op.matrix = matrix;
  // The phase is whatever follows the last comma, and it counts only when the whole tail is one
  // finite number. A tail of " 0.25" gives 0.25, while a tail that is a matrix row such as "w"
  // leaves the phase at its initial value.
  const auto comma = text.rfind(',');
  if (comma == std::string_view::npos) return op;
  const std::string tail = trimmed(text.substr(comma + 1));
  if (tail.empty()) return op;
  char* end = nullptr;
  const double v = std::strtod(tail.c_str(), &end);
  if (end == tail.c_str() + tail.size() && std::isfinite(v)) op.phase = static_cast<float>(v);
  return op;
}

std::vector<Point> lattice_translations(char letter) {
  static constexpr std::string_view Letters = "PABCIRF";
  // The result is never empty: an unknown letter, a blank or a group without centring vectors
  // gives the zero translation alone, so each operator yields at least one site.
  std::vector<Point> out{Point{0.0f, 0.0f, 0.0f}};
  if (letter == ' ' || Letters.find(letter) == std::string_view::npos) return out;
  CS::Space_Group g;
  CS::Set_SpaceGroup(std::string(1, letter), g);
  CS::Reset_Symmetry_Error();
  // The count is held to the columns really allocated, so the loop cannot read beyond the array.
  const int n = std::min(g.Centring_Count, g.Centring_Vectors.allocated() ? g.Centring_Vectors.cols() : 0);
  if (n < 1) return out;
  out.clear();
  for (int c = 1; c <= n; ++c) {
    out.push_back(Point{g.Centring_Vectors(1, c), g.Centring_Vectors(2, c), g.Centring_Vectors(3, c)});
  }
  return out;
}

// ---- the atoms ------------------------------------------------------------------------------------------------

int magnetic_atom_count(Scene_Model::Scene& scene) { return Scene_Group_Chain::count(scene.magnetic_atoms.head); }

Scene_Magnetic_Atom* last_magnetic_atom(Scene_Model::Scene& scene) { return scene.magnetic_atoms.tail; }

bool magnetic_scene_list_exists(Scene_Model::Scene& scene) { return scene.magnetic_atoms.list_exists; }

unsigned magnetic_scene_list(Scene_Model::Scene& scene) { return scene.magnetic_atoms.list_name; }

void add_magnetic_atom(Scene_Model::Scene& scene, std::string_view label, std::string_view species,
                       const Point& position,
                       const std::vector<Component_Input>& components, float scale, bool hidden, bool group, int ncomp,
                       const Drawing_Options& options) {
  Scene_Magnetic_Atom* a = new Scene_Magnetic_Atom;
  // This must be asked before the append, as the arrow glyph is prepared only for the first atom
  // of a chain.
  const bool was_empty = scene.magnetic_atoms.head == nullptr;
  Scene_Group_Chain::append(scene.magnetic_atoms.head, scene.magnetic_atoms.tail, a);
  if (was_empty) DR::prepare_moment_arrow(scene);

  a->label = label;
  a->species = species;
  a->position = MG::modulo_lat(position);
  // Moving the atom into the cell changes the phase its moment was given for, so the shift is
  // kept. If x goes from 1.25 to 0.25, the shift is -1, and a k component of 0.5 adds -0.5 cycles
  // to each phase below.
  const Point d = a->position - position;

  const std::vector<Point> lattice = lattice_translations(scene.magnetic_symmetry.mag_lattice);
  const int nlat = static_cast<int>(lattice.size());
  const int nsym = symm_count(scene);
  const int npos = nlat * nsym;
  // A count above the components handed over, or below zero, is brought into range before it sizes
  // anything.
  const int n = std::clamp(ncomp, 0, static_cast<int>(components.size()));

  a->site_positions.assign(static_cast<std::size_t>(npos), Point{0.0f, 0.0f, 0.0f});
  a->components.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) {
    const Component_Input& in = components[static_cast<std::size_t>(c)];
    Moment_Component& m = a->components[static_cast<std::size_t>(c)];
    m.k_index = in.k_index;
    m.set_index = in.set_index;
    m.coefficient = in.coefficient;
    m.colour = in.colour;
    m.phase = in.phase;
    m.site_coefficients.assign(static_cast<std::size_t>(npos), Complex3{});
    // A component whose k_index names no stored vector keeps its phase as given.
    if (const Point* k = component_k_vector(scene, m)) m.phase = in.phase + dot3(*k, d);
  }

  // The operators are read once per atom, not once per lattice point and component.
  std::vector<vx::rt::M3<int>> rotations(static_cast<std::size_t>(nsym));
  std::vector<Point> translations(static_cast<std::size_t>(nsym));
  for (int j = 1; j <= nsym; ++j) {
    vx::rt::M3<int> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point t{0.0f, 0.0f, 0.0f};
    CS::Read_Operator_Text(trimmed(scene.magnetic_symmetry.mag_symm_texts[static_cast<std::size_t>(j - 1)].view()), 1,
                           r, t);
    // The error flag is cleared after each text, so an operator that does not read leaves no error
    // behind for the next user of the library.
    CS::Reset_Symmetry_Error();
    rotations[static_cast<std::size_t>(j - 1)] = r;
    translations[static_cast<std::size_t>(j - 1)] = t;
  }
  // One entry per component and operator, component by component: with 4 operators, the second
  // component's third operator is at index 1 * 4 + 2 = 6. Entries of unusable components stay at
  // their defaults and are not read later.
  std::vector<Magnetic_Operator> ops(static_cast<std::size_t>(n) * static_cast<std::size_t>(nsym));
  for (int c = 0; c < n; ++c) {
    const Moment_Component& m = a->components[static_cast<std::size_t>(c)];
    if (!component_usable(scene, m)) continue;
    for (int j = 1; j <= nsym; ++j) {
      if (const vx::rt::Text<80>* t = msym_text(scene, j, m.set_index)) {
        ops[static_cast<std::size_t>(c) * nsym + static_cast<std::size_t>(j - 1)] = read_magnetic_operator(t->view());
      }
    }
  }

  constexpr float Two_Pi = 2.0f * std::numbers::pi_v<float>;
  for (int i = 1; i <= nlat; ++i) {
    for (int j = 1; j <= nsym; ++j) {
      // Sites are numbered through the operators first, then the lattice points: with 4 operators,
      // lattice point 2 and operator 3 give site 7. site_positions and each component's
      // site_coefficients share this order.
      const int site = (i - 1) * nsym + j;
      const vx::rt::M3<int>& r = rotations[static_cast<std::size_t>(j - 1)];
      // y becomes R x + t, the image before centring and before the move into the cell; it is kept
      // because the phase needs the distance to the final position.
      Point y = translations[static_cast<std::size_t>(j - 1)];
      for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 3; ++col) y(row) += static_cast<float>(r(row, col)) * a->position(col);
      }
      const Point p = MG::modulo_lat(y + lattice[static_cast<std::size_t>(i - 1)]);
      a->site_positions[static_cast<std::size_t>(site - 1)] = p;
      // This holds the centring vector and the reduction into the cell together. An image at 1.25
      // centred by 0.5 is reduced from 1.75 to 0.75, so the shift is -0.5.
      const Point dd = p - y;
      for (int c = 0; c < n; ++c) {
        Moment_Component& m = a->components[static_cast<std::size_t>(c)];
        // A component naming no stored vector or set keeps zero coefficients; its uses skip it.
        if (!component_usable(scene, m)) continue;
        const Magnetic_Operator& op = ops[static_cast<std::size_t>(c) * nsym + static_cast<std::size_t>(j - 1)];
        // The turn is in radians and undoes the phase gained over the shift plus the operator's
        // own phase. With k = 0.5, a shift of -0.5 and no operator phase it is +π/2, so the
        // coefficients are multiplied by i.
        const float turn = -Two_Pi * (dot3(*component_k_vector(scene, m), dd) + op.phase);
        const std::complex<float> f(std::cos(turn), std::sin(turn));
        Complex3& out = m.site_coefficients[static_cast<std::size_t>(site - 1)];
        for (int row = 1; row <= 3; ++row) {
          std::complex<float> s(0.0f, 0.0f);
          for (int col = 1; col <= 3; ++col) {
            // The integer matrix acts on components along a, b, c, so no Cartesian conversion is
            // needed here.
            s += static_cast<float>(op.matrix(row, col)) * m.coefficient[static_cast<std::size_t>(col - 1)];
          }
          out[static_cast<std::size_t>(row - 1)] = s * f;
        }
      }
    }
  }

  a->hidden = hidden;
  a->group = group;
  a->scale = scale;
  // Edge settings are taken over only together with an envelope. Without one the atom keeps its
  // defaults and a single list.
  if (options.envelope.value_or(false)) {
    a->envelope = true;
    if (options.envelope_colour) {
      a->envelope_colour = *options.envelope_colour;
    } else if (n > 0) {
      const Colour& c = a->components.front().colour;
      // With no colour asked for, the envelope takes the first component's colour at half opacity.
      a->envelope_colour = Colour{c(1), c(2), c(3), 0.5f};
    }
    a->edge = options.edge.value_or(false);
    a->edge_colour = options.edge_colour.value_or(Colour{0.0f, 0.0f, 0.0f, 1.0f});
    a->edge_width = options.edge_width.value_or(2.0f);
    // One main list, one envelope list per site and, with edges, one edge list per site: 8 sites
    // need 17 names with edges and 9 without. The count must be final before the names are
    // requested, because release_atom deletes the same number.
    a->list_count = a->edge ? 2 * npos + 1 : npos + 1;
  }
  if (gl(scene)) a->list_base = DR::new_lists(scene, a->list_count);
  // The atom's lists are compiled before the scene list that calls them.
  DR::compile_magnetic_atom_lists(scene, *a);
  build_magnetic_scene_list(scene);
}

void build_magnetic_scene_list(Scene_Model::Scene& scene) {
  // With an empty chain nothing changes, neither the earlier scene list nor its record;
  // delete_all_magnetic_atoms is what clears those.
  if (!scene.magnetic_atoms.head) return;
  ++scene.magnetic_atoms.compiled.scene_lists;
  scene.magnetic_atoms.compiled.scene_list_atoms.clear();
  for (const Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) {
    if (!a->hidden) scene.magnetic_atoms.compiled.scene_list_atoms.push_back(a);
  }
  // Set without a target as well, so the list can exist while its name is still 0. The name
  // follows at the first build with a target bound.
  scene.magnetic_atoms.list_exists = true;
  if (!gl(scene)) return;
  if (scene.magnetic_atoms.list_name == 0) scene.magnetic_atoms.list_name = DR::new_lists(scene, 1);
  std::vector<unsigned> calls;
  for (const Scene_Magnetic_Atom* a : scene.magnetic_atoms.compiled.scene_list_atoms) {
    // An atom added while no target was bound has no names and is left out of the calls, though it
    // stands in the record.
    if (a->list_base != 0) calls.push_back(a->list_base);
  }
  DR::compile_calls(scene, scene.magnetic_atoms.list_name, calls);
}

void set_magnetic_atoms_hidden(Scene_Model::Scene& scene, bool hidden) {
  for (Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) a->hidden = hidden;
  // Hiding leaves the atoms' own lists as they are; only the scene list that calls them is
  // compiled again.
  build_magnetic_scene_list(scene);
}

void rebuild_magnetic_atom_lists(Scene_Model::Scene& scene) {
  // The atoms keep their list names, so the scene list, which calls them by name, stays valid
  // without a new build.
  for (Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) DR::compile_magnetic_atom_lists(scene, *a);
}

void delete_magnetic_atom(Scene_Model::Scene& scene, int n) {
  // Only the atom and its own lists go. The scene list and scene_list_atoms stay as last compiled
  // until a build with atoms left in the chain, or delete_all_magnetic_atoms, renews them, so the
  // record must not be followed in between.
  Scene_Magnetic_Atom* a = Scene_Group_Chain::unlink(scene.magnetic_atoms.head, scene.magnetic_atoms.tail, n);
  if (!a) return;
  release_atom(scene, a);
}

void delete_all_magnetic_atoms(Scene_Model::Scene& scene) {
  Scene_Group_Chain::release_all(scene.magnetic_atoms.head, scene.magnetic_atoms.tail,
                                 [&](Scene_Magnetic_Atom* m) { release_atom(scene, m); });
  // The scene list may exist with the name 0, which delete_lists ignores. Resetting the name and
  // the flag lets the next atom start with a freshly named list.
  if (scene.magnetic_atoms.list_exists) DR::delete_lists(scene, scene.magnetic_atoms.list_name, 1);
  scene.magnetic_atoms.list_name = 0;
  scene.magnetic_atoms.list_exists = false;
  scene.magnetic_atoms.compiled.scene_list_atoms.clear();
}

}  // namespace Scene_Magnetic

// Defined where Scene_Magnetic_Atom is a complete type, as deleting such records requires.
void Scene_Model::release_list(Chain<Scene_Magnetic_Atom, Magnetic_Compile_Record>& chain) { release_chain(chain); }
