/*
 * Keeps the scene's atoms as a linked chain and turns them into display lists at two levels: each
 * atom has a list of its own spheres, and one scene list calls the lists of the visible atoms. A
 * change to an atom therefore recompiles its own list, while a change in which atoms are shown or
 * exist recompiles the scene list. sphere_placements works out the sphere centres from the
 * equivalent positions and the scene box. Without an OpenGL target, list names stay 0 and
 * draw_atoms makes the missing lists at a later frame. Edits that can affect bonds or polyhedra
 * set rules_stale.
 */
#include "scene/Scene_Atoms.hpp"

#include <algorithm>
#include <cmath>

#include "scene/Atom_Expansion.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Group_Chain.hpp"

namespace Scene_Atoms {

namespace AE = Atom_Expansion;
namespace BX = Scene_Box;
namespace DR = Scene_Drawing;
namespace SM = Scene_Model;

namespace {

// Display lists are made and filled only with an OpenGL target bound; without one the records still change.
bool gl(Scene_Model::Scene& scene) { return DR::target_bound(scene); }

// Later code dereferences scene.space_group, so a scene without one is given P1 first.
void ensure_group(Scene_Model::Scene& scene) {
  if (!scene.space_group) BX::set_scene_p1(scene);
}

Scene_Atom* find_atom(Scene_Model::Scene& scene, int n) { return Scene_Group_Chain::nth(scene.atoms.head, n); }

// Both texts as the same blank-padded key: trailing blanks aside, case kept.
bool same_key(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  return a == b;
}

// Copies the descriptive fields and the equivalent positions but not the hidden flag, the display
// list name or the chain link, so a selected atom is no second holder of the list or a way into
// the chain.
Scene_Atom selection_copy(const Scene_Atom& a) {
  Scene_Atom c;
  c.label = a.label;
  c.symbol = a.symbol;
  c.radius = a.radius;
  c.reserved = a.reserved;
  c.colour = a.colour;
  c.position = a.position;
  c.multiplicity = a.multiplicity;
  c.colour_from_table = a.colour_from_table;
  c.equivalent_positions = a.equivalent_positions;
  return c;
}

// Hits are gathered as pointers first because the result array needs its size before it is filled.
// The previous contents of atoms are dropped even when nothing matches, and the result is then an
// array of length 0 with found false. The array counts from 1, the hits from 0.
template <typename Match>
void select_atoms(Scene_Model::Scene& scene, Match match, vx::rt::Vec<Scene_Atom>& atoms, bool& found) {
  atoms.deallocate();
  found = false;
  std::vector<const Scene_Atom*> hits;
  for (const Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    if (match(*a)) hits.push_back(a);
  }
  atoms.allocate(static_cast<int>(hits.size()));
  for (size_t k = 0; k < hits.size(); ++k) atoms(static_cast<int>(k) + 1) = selection_copy(*hits[k]);
  found = !hits.empty();
}

Atom_Values values_of(const Scene_Atom& a) {
  Atom_Values v;
  v.label = a.label;
  v.symbol = a.symbol;
  v.position = a.position;
  v.reserved = a.reserved;
  v.radius = a.radius;
  v.hidden = a.hidden;
  v.colour = a.colour;
  v.multiplicity = a.multiplicity;
  v.colour_from_table = a.colour_from_table;
  return v;
}

// Whether the atoms hold exactly these fields, in this order (the multiplicity follows from the position).
bool holds_values(Scene_Model::Scene& scene, const std::vector<Atom_Values>& atoms) {
  // k runs along with the chain: a chain longer than the vector fails inside the loop, a shorter
  // one at the final comparison.
  size_t k = 0;
  for (const Scene_Atom* a = scene.atoms.head; a; a = a->next, ++k) {
    if (k >= atoms.size()) return false;
    const Atom_Values& v = atoms[k];
    if (a->label.view() != v.label.view() || a->symbol.view() != v.symbol.view() || a->position != v.position ||
        a->reserved != v.reserved || a->radius != v.radius || a->hidden != v.hidden || a->colour != v.colour ||
        a->colour_from_table != v.colour_from_table) {
      return false;
    }
  }
  return k == atoms.size();
}

// The atom must already be off the chain or on its way out, since its memory is freed here; its
// display list goes first, while the name can still be read.
void release_atom(Scene_Model::Scene& scene, Scene_Atom* a) {
  if (gl(scene)) DR::delete_lists(scene, a->list, 1);
  delete a;
}

}  // namespace

bool scene_list_exists(Scene_Model::Scene& scene) { return scene.atoms.list_exists; }

// Only sets the flag, and add_scene_atom is the one that obeys it. Whoever defers must call
// build_atoms_scene_list after the last atom.
void defer_scene_list(Scene_Model::Scene& scene, bool deferred) { scene.atom_list_deferred = deferred; }

// Truncation goes toward zero, so the margins from and to are needed to reach the cells at the
// edges: limits -0.5 and 1.2 with margins -1 and 1 give -1 to 2. The limits are held to 100 cells
// either way before the margins are added, and NaN counts as 0.
void translation_range(float lower, float upper, int from, int to, int& first, int& last) {
  const auto whole = [](float v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -100.0f, 100.0f)));
  };
  first = whole(lower) + from;
  last = whole(upper) + to;
}

int atom_count(Scene_Model::Scene& scene) { return Scene_Group_Chain::count(scene.atoms.head); }

void add_scene_atom(Scene_Model::Scene& scene, std::string_view label, std::string_view symbol, const Point& position,
                    float reserved,
                    float radius, bool hidden, std::optional<Colour> colour) {
  Scene_Atom* a = new Scene_Atom;
  // Read before the append, which makes the chain non-empty: the shared sphere is prepared only
  // when the first atom arrives.
  const bool was_empty = scene.atoms.head == nullptr;
  Scene_Group_Chain::append(scene.atoms.head, scene.atoms.tail, a);
  if (was_empty) DR::prepare_atom_sphere(scene);
  // Must come before init_scene_atom, which is handed the dereferenced space group.
  ensure_group(scene);
  const vx::rt::Text<2> sym(symbol);
  // Remembers whether the colour was given or looked up, so that restore_scene_atoms can repeat
  // the same choice.
  a->colour_from_table = !colour.has_value();
  const Colour c = colour ? *colour : Element_Defaults::element_colour(sym.view());
  AE::init_scene_atom(scene, label, symbol, position, reserved, radius, c, *scene.space_group, *a);
  a->hidden = hidden;
  if (gl(scene)) a->list = DR::new_lists(scene, 1);
  build_atom_list(scene, *a);
  // The scene list takes in the whole chain, so compiling it on every add of a long series would
  // repeat the work for all earlier atoms.
  if (!scene.atom_list_deferred) build_atoms_scene_list(scene);
  scene.rules_stale = true;
}

void sphere_placements(Scene_Model::Scene& scene, const Scene_Atom& atom, std::vector<Point>& out) {
  out.clear();
  // A radius of nothing or less would draw no sphere or a mirrored one: none is placed, the value stays.
  if (!(atom.radius > 0.0f) || atom.multiplicity < 1) return;
  const vx::rt::Mat<float>& p = atom.equivalent_positions;
  // The smaller of the multiplicity and the stored columns bounds the loop, so the matrix is not
  // read past its last column.
  const int n = std::min(atom.multiplicity, p.cols());
  if (n < 1) return;
  // In molecule mode the first equivalent position is placed once, with no regard to the scene box
  // or to translations.
  if (scene.molecule_mode) {
    out.push_back(Point{p(1, 1), p(2, 1), p(3, 1)});
    return;
  }
  BX::ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
  int x0, x1, y0, y1, z0, z1;
  translation_range(b(1), b(2), -1, 1, x0, x1);
  translation_range(b(3), b(4), -1, 1, y0, y1);
  translation_range(b(5), b(6), -1, 1, z0, z1);
  for (int tx = x0; tx <= x1; ++tx) {
    for (int ty = y0; ty <= y1; ++ty) {
      for (int tz = z0; tz <= z1; ++tz) {
        // Each cell tries every equivalent position: a box from 0 to 1 on all axes spans cells -1
        // to 2, that is 64 cells, and 4 positions make 256 candidates for shows_site_image to
        // sift.
        for (int j = 1; j <= n; ++j) {
          const Point f{p(1, j) + static_cast<float>(tx), p(2, j) + static_cast<float>(ty),
                        p(3, j) + static_cast<float>(tz)};
          if (BX::shows_site_image(scene, f)) out.push_back(f);
          // A box of very many cells (typed in the dialog) is cut at the placement limit rather than left to grow.
          if (static_cast<long>(out.size()) >= Max_Sphere_Placements) return;
        }
      }
    }
  }
}

void build_atom_list(Scene_Model::Scene& scene, Scene_Atom& atom) {
  BX::ensure_scene_box(scene);
  // After a change of symmetry the stored equivalent positions belong to the old group, so they
  // are expanded again before the spheres are placed. The flag is not cleared here, as the other
  // atoms need it too.
  if (scene.symmetry_changed) {
    ensure_group(scene);
    AE::expand_atom_positions(scene, atom, *scene.space_group);
  }
  // Counted before the check for a target, so the record also covers builds that compile nothing.
  ++scene.atoms.compiled.atom_lists;
  std::vector<Point> centres;
  sphere_placements(scene, atom, centres);
  if (!gl(scene)) return;
  // An atom made while no target was bound gets its list at its first compilation with one.
  if (atom.list == 0) atom.list = DR::new_lists(scene, 1);
  // Placements are fractional, but the spheres are compiled from Cartesian centres, so each is
  // converted in place.
  for (Point& f : centres) {
    Point c;
    BX::frac_to_cart(scene, c, f);
    f = c;
  }
  DR::compile_spheres(scene, atom.list, atom.colour, atom.radius, centres);
}

void build_atoms_scene_list(Scene_Model::Scene& scene) {
  // A name left from a list that no longer exists must not be reused; 0 asks for a new one.
  if (!scene.atoms.list_exists) scene.atoms.list_name = 0;
  // Set even without a target: list_exists with list_name 0 is the state by which draw_atoms knows
  // that a scene list is wanted but not yet compiled.
  scene.atoms.list_exists = true;
  if (gl(scene) && scene.atoms.list_name == 0) scene.atoms.list_name = DR::new_lists(scene, 1);
  ++scene.atoms.compiled.scene_lists;
  scene.atoms.compiled.scene_list_atoms.clear();
  for (Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    if (a->hidden) continue;
    // An atom added while no target was bound has no list yet, and its name must be known before
    // the calls are collected.
    if (gl(scene) && a->list == 0) build_atom_list(scene, *a);
    scene.atoms.compiled.scene_list_atoms.push_back(a);
  }
  if (!gl(scene) || scene.atoms.list_name == 0) return;
  std::vector<unsigned> calls;
  for (const Scene_Atom* a : scene.atoms.compiled.scene_list_atoms) calls.push_back(a->list);
  DR::compile_calls(scene, scene.atoms.list_name, calls);
}

void draw_atoms(Scene_Model::Scene& scene) {
  // These changes move or add spheres but leave the set of visible atoms alone, so the atoms' own
  // lists are rebuilt and the scene list, which calls them by name, can stay.
  if (scene.box_changed || scene.cell_changed || scene.symmetry_changed) {
    for (Scene_Atom* a = scene.atoms.head; a; a = a->next) build_atom_list(scene, *a);
  }
  // A scene list made while no target was bound is compiled at the first frame that has one.
  if (scene.atoms.list_exists && gl(scene) && scene.atoms.list_name == 0) build_atoms_scene_list(scene);
  if (scene.atoms.list_exists && gl(scene) && scene.atoms.list_name != 0) DR::call_list(scene, scene.atoms.list_name);
}

void delete_scene_atom(Scene_Model::Scene& scene, int n) {
  Scene_Atom* a = Scene_Group_Chain::unlink(scene.atoms.head, scene.atoms.tail, n);
  if (!a) return;
  release_atom(scene, a);
  scene.rules_stale = true;
  // The scene list would still call the freed list's name: it is compiled again at once.
  if (scene.atoms.list_exists) build_atoms_scene_list(scene);
}

void delete_all_scene_atoms(Scene_Model::Scene& scene) {
  Scene_Group_Chain::release_all(scene.atoms.head, scene.atoms.tail, [&](Scene_Atom* m) { release_atom(scene, m); });
  if (scene.atoms.list_exists) DR::delete_lists(scene, scene.atoms.list_name, 1);
  scene.atoms.list_exists = false;
  scene.atoms.list_name = 0;
  // The record holds plain pointers to the atoms just freed, so it has to be emptied with them.
  scene.atoms.compiled.scene_list_atoms.clear();
  scene.rules_stale = true;
}

void set_atoms_hidden(Scene_Model::Scene& scene, bool hidden) {
  for (Scene_Atom* a = scene.atoms.head; a; a = a->next) a->hidden = hidden;
  // The flags are all set first and the scene list is compiled once; an empty chain does not bring
  // a list into being.
  if (scene.atoms.head) build_atoms_scene_list(scene);
}

void set_hydrogens_hidden(Scene_Model::Scene& scene, bool hidden) {
  for (Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    // The comparison includes the padding blank, so "He" and "Ho" are left alone. "D " has no row
    // in the element table, so such an atom takes the default grey unless it is given a colour.
    if (a->symbol.view() == "H " || a->symbol.view() == "D ") a->hidden = hidden;
  }
  if (scene.atoms.head) build_atoms_scene_list(scene);
}

void get_scene_atom(Scene_Model::Scene& scene, int n, Atom_Values& out) {
  const Scene_Atom* a = find_atom(scene, n);
  // A number that names no atom gives default values with question marks as label and symbol, so
  // the caller gets a filled record rather than an error.
  if (!a) {
    out = Atom_Values{};
    out.label = "???";
    out.symbol = "??";
    return;
  }
  out = values_of(*a);
}

std::vector<Atom_Values> scene_atom_values(Scene_Model::Scene& scene) {
  std::vector<Atom_Values> out;
  for (const Scene_Atom* a = scene.atoms.head; a; a = a->next) out.push_back(values_of(*a));
  return out;
}

void restore_scene_atoms(Scene_Model::Scene& scene, const std::vector<Atom_Values>& atoms) {
  // When nothing differs the atoms and their display lists are kept, which avoids a full rebuild.
  if (holds_values(scene, atoms)) return;
  delete_all_scene_atoms(scene);
  // The caller's setting is saved and put back after the loop, so a series that was already
  // deferred stays so. Restoring 100 atoms compiles the scene list once instead of 100 times.
  const bool deferred = scene.atom_list_deferred;
  defer_scene_list(scene, true);
  for (const Atom_Values& v : atoms) {
    add_scene_atom(scene, v.label.view(), v.symbol.view(), v.position, v.reserved, v.radius, v.hidden,
                   v.colour_from_table ? std::nullopt : std::optional<Colour>(v.colour));
    // A change of an atom's position keeps it as typed, outside the cell too, where a new atom's is reduced into it.
    Scene_Atom& a = *scene.atoms.tail;
    if (a.position != v.position) {
      a.position = v.position;
      AE::expand_atom_positions(scene, a, *scene.space_group);
      build_atom_list(scene, a);
    }
  }
  defer_scene_list(scene, deferred);
  if (scene.atoms.head) build_atoms_scene_list(scene);
}

void set_scene_atom(Scene_Model::Scene& scene, int n, const Atom_Changes& c) {
  Scene_Atom* a = find_atom(scene, n);
  if (!a) return;
  if (c.label) a->label = *c.label;
  if (c.symbol) a->symbol = *c.symbol;
  // The bond and polyhedron rules select atoms by label and symbol and find them at their positions; the bonds and
  // faces without a colour of their own take the atoms'.
  if (c.label || c.symbol || c.position || c.colour || c.colour_from_table) scene.rules_stale = true;
  if (c.reserved) a->reserved = *c.reserved;
  if (c.hidden) {
    a->hidden = *c.hidden;
    // Hiding works by leaving the atom out of the scene list, so that list is compiled again; the
    // atom's own spheres do not change.
    build_atoms_scene_list(scene);
  }
  // A label, symbol, reserved or hidden change does not alter the spheres, so the atom's list is
  // not recompiled for it.
  if (!c.position && !c.radius && !c.colour && !c.colour_from_table) return;
  if (c.radius) a->radius = *c.radius;
  if (c.position) {
    a->position = *c.position;
    ensure_group(scene);
    AE::expand_atom_positions(scene, *a, *scene.space_group);
  }
  if (c.colour) {
    a->colour = *c.colour;
    a->colour_from_table = false;
  }
  // Comes after the explicit colour, so the table wins when both are asked for. The symbol was
  // assigned further up, so a symbol changed in the same call already decides the colour.
  if (c.colour_from_table) {
    a->colour = Element_Defaults::element_colour(a->symbol.view());
    a->colour_from_table = true;
  }
  build_atom_list(scene, *a);
}

void list_scene_atom_names(Scene_Model::Scene& scene, int& count, vx::rt::Vec<vx::rt::Text<13>>& names) {
  names.deallocate();
  const int k = atom_count(scene);
  // One place more than there are atoms, for the closing "-New atom-" entry, which count includes:
  // 3 atoms give 4 names. A symbol of 2, a blank and a label of 10 fill the 13 characters of an
  // entry.
  names.allocate(k + 1);
  int i = 1;
  for (const Scene_Atom* a = scene.atoms.head; a; a = a->next, ++i) {
    std::string entry(a->symbol.trimmed());
    entry.append(" ").append(a->label.trimmed());
    names(i) = entry;
  }
  names(k + 1) = "-New atom-";
  count = k + 1;
}

void select_atoms_by_label(Scene_Model::Scene& scene, std::string_view label, vx::rt::Vec<Scene_Atom>& atoms,
                           bool& found) {
  // same_key ignores trailing blanks but not case, so "Fe1" finds a label padded with blanks but
  // not "FE1".
  const vx::rt::Text<10> key(label);
  select_atoms(scene, [&](const Scene_Atom& a) { return same_key(a.label.view(), key.view()); }, atoms, found);
}

void select_atoms_by_species(Scene_Model::Scene& scene, std::string_view symbol, vx::rt::Vec<Scene_Atom>& atoms,
                             bool& found) {
  const vx::rt::Text<2> key(symbol);
  select_atoms(scene, [&](const Scene_Atom& a) { return same_key(a.symbol.view(), key.view()); }, atoms, found);
}

}  // namespace Scene_Atoms

// Receives the chain without its scene, so unlike delete_all_scene_atoms it has no scene whose
// rules it could mark stale.
void Scene_Model::release_list(Chain<Scene_Atom, Atom_Compile_Record>& chain) { release_chain(chain); }
