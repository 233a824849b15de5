#include "scene/Scene_Atoms.hpp"

#include <algorithm>
#include <cmath>

#include "scene/Atom_Expansion.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Group_Chain.hpp"

namespace Scene_Atoms {

Compile_Record& compiled() {
  static Compile_Record value{};
  return value;
}

namespace AE = Atom_Expansion;
namespace BX = Scene_Box;
namespace DR = Scene_Drawing;
namespace SM = Scene_Model;

namespace {

// The scene list of this module's members: asked for or not, and its name once compiled with a drawing target.
bool list_exists = false;
unsigned list_name = 0;
bool list_deferred = false;

// The tail of the chain whose head is Scene_Model::atoms(): only this module appends to or takes from it.
Scene_Atom* last_atom = nullptr;

// Display lists are made and filled only with an OpenGL target bound; without one the records still change.
bool gl() { return DR::target_bound(); }

void ensure_group() {
  if (!SM::scene_space_group()) BX::set_scene_p1();
}

Scene_Atom* find_atom(int n) { return Scene_Group_Chain::nth(SM::atoms(), n); }

// Both texts as the same blank-padded key: trailing blanks aside, case kept.
bool same_key(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  return a == b;
}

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

template <typename Match>
void select_atoms(Match match, vx::rt::Vec<Scene_Atom>& atoms, bool& found) {
  atoms.deallocate();
  found = false;
  std::vector<const Scene_Atom*> hits;
  for (const Scene_Atom* a = SM::atoms(); a; a = a->next) {
    if (match(*a)) hits.push_back(a);
  }
  atoms.allocate(static_cast<int>(hits.size()));
  for (size_t k = 0; k < hits.size(); ++k) atoms(static_cast<int>(k) + 1) = selection_copy(*hits[k]);
  found = !hits.empty();
}

void release_atom(Scene_Atom* a) {
  if (gl()) DR::delete_lists(a->list, 1);
  delete a;
}

}  // namespace

bool scene_list_exists() { return list_exists; }

void defer_scene_list(bool deferred) { list_deferred = deferred; }

void translation_range(float lower, float upper, int from, int to, int& first, int& last) {
  const auto whole = [](float v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -100.0f, 100.0f)));
  };
  first = whole(lower) + from;
  last = whole(upper) + to;
}

int atom_count() { return Scene_Group_Chain::count(SM::atoms()); }

void add_scene_atom(std::string_view label, std::string_view symbol, const Point& position, float reserved,
                    float radius, bool hidden, std::optional<Colour> colour) {
  Scene_Atom* a = new Scene_Atom;
  const bool was_empty = SM::atoms() == nullptr;
  Scene_Group_Chain::append(SM::atoms(), last_atom, a);
  if (was_empty) DR::prepare_atom_sphere();
  ensure_group();
  const vx::rt::Text<2> sym(symbol);
  a->colour_from_table = !colour.has_value();
  const Colour c = colour ? *colour : Element_Defaults::element_colour(sym.view());
  AE::init_scene_atom(label, symbol, position, reserved, radius, c, *SM::scene_space_group(), *a);
  a->hidden = hidden;
  if (gl()) a->list = DR::new_lists(1);
  build_atom_list(*a);
  if (!list_deferred) build_atoms_scene_list();
}

void sphere_placements(const Scene_Atom& atom, std::vector<Point>& out) {
  out.clear();
  // A radius of nothing or less would draw no sphere or a mirrored one: none is placed, the value stays.
  if (!(atom.radius > 0.0f) || atom.multiplicity < 1) return;
  const vx::rt::Mat<float>& p = atom.equivalent_positions;
  const int n = std::min(atom.multiplicity, p.cols());
  if (n < 1) return;
  if (SM::molecule_mode()) {
    out.push_back(Point{p(1, 1), p(2, 1), p(3, 1)});
    return;
  }
  BX::ensure_scene_box();
  const SM::Box& b = *SM::scene_box();
  int x0, x1, y0, y1, z0, z1;
  translation_range(b(1), b(2), -1, 1, x0, x1);
  translation_range(b(3), b(4), -1, 1, y0, y1);
  translation_range(b(5), b(6), -1, 1, z0, z1);
  for (int tx = x0; tx <= x1; ++tx) {
    for (int ty = y0; ty <= y1; ++ty) {
      for (int tz = z0; tz <= z1; ++tz) {
        for (int j = 1; j <= n; ++j) {
          const Point f{p(1, j) + static_cast<float>(tx), p(2, j) + static_cast<float>(ty),
                        p(3, j) + static_cast<float>(tz)};
          if (BX::inside_scene_box(f)) out.push_back(f);
          // A box of very many cells (typed in the dialog) is cut at the placement limit rather than left to grow.
          if (static_cast<long>(out.size()) >= Max_Sphere_Placements) return;
        }
      }
    }
  }
}

void build_atom_list(Scene_Atom& atom) {
  BX::ensure_scene_box();
  if (SM::symmetry_changed()) {
    ensure_group();
    AE::expand_atom_positions(atom, *SM::scene_space_group());
  }
  ++compiled().atom_lists;
  std::vector<Point> centres;
  sphere_placements(atom, centres);
  if (!gl()) return;
  // An atom made while no target was bound gets its list at its first compilation with one.
  if (atom.list == 0) atom.list = DR::new_lists(1);
  for (Point& f : centres) {
    Point c;
    BX::frac_to_cart(c, f);
    f = c;
  }
  DR::compile_spheres(atom.list, atom.colour, atom.radius, centres);
}

void build_atoms_scene_list() {
  if (!list_exists) list_name = 0;
  list_exists = true;
  if (gl() && list_name == 0) list_name = DR::new_lists(1);
  ++compiled().scene_lists;
  compiled().scene_list_atoms.clear();
  for (Scene_Atom* a = SM::atoms(); a; a = a->next) {
    if (a->hidden) continue;
    if (gl() && a->list == 0) build_atom_list(*a);
    compiled().scene_list_atoms.push_back(a);
  }
  if (!gl() || list_name == 0) return;
  std::vector<unsigned> calls;
  for (const Scene_Atom* a : compiled().scene_list_atoms) calls.push_back(a->list);
  DR::compile_calls(list_name, calls);
}

void draw_atoms() {
  if (SM::box_changed() || SM::cell_changed() || SM::symmetry_changed()) {
    for (Scene_Atom* a = SM::atoms(); a; a = a->next) build_atom_list(*a);
  }
  // A scene list made while no target was bound is compiled at the first frame that has one.
  if (list_exists && gl() && list_name == 0) build_atoms_scene_list();
  if (list_exists && gl() && list_name != 0) DR::call_list(list_name);
}

void delete_scene_atom(int n) {
  Scene_Atom* a = Scene_Group_Chain::unlink(SM::atoms(), last_atom, n);
  if (!a) return;
  release_atom(a);
  // The scene list would still call the freed list's name: it is compiled again at once.
  if (list_exists) build_atoms_scene_list();
}

void delete_all_scene_atoms() {
  Scene_Group_Chain::release_all(SM::atoms(), last_atom, release_atom);
  if (list_exists) DR::delete_lists(list_name, 1);
  list_exists = false;
  list_name = 0;
  compiled().scene_list_atoms.clear();
}

void set_atoms_hidden(bool hidden) {
  for (Scene_Atom* a = SM::atoms(); a; a = a->next) a->hidden = hidden;
  if (SM::atoms()) build_atoms_scene_list();
}

void set_hydrogens_hidden(bool hidden) {
  for (Scene_Atom* a = SM::atoms(); a; a = a->next) {
    if (a->symbol.view() == "H " || a->symbol.view() == "D ") a->hidden = hidden;
  }
  if (SM::atoms()) build_atoms_scene_list();
}

void get_scene_atom(int n, Atom_Values& out) {
  const Scene_Atom* a = find_atom(n);
  if (!a) {
    out = Atom_Values{};
    out.label = "???";
    out.symbol = "??";
    return;
  }
  out.label = a->label;
  out.symbol = a->symbol;
  out.position = a->position;
  out.reserved = a->reserved;
  out.radius = a->radius;
  out.hidden = a->hidden;
  out.colour = a->colour;
  out.multiplicity = a->multiplicity;
  out.colour_from_table = a->colour_from_table;
}

void set_scene_atom(int n, const Atom_Changes& c) {
  Scene_Atom* a = find_atom(n);
  if (!a) return;
  if (c.label) a->label = *c.label;
  if (c.symbol) a->symbol = *c.symbol;
  if (c.reserved) a->reserved = *c.reserved;
  if (c.hidden) {
    a->hidden = *c.hidden;
    build_atoms_scene_list();
  }
  if (!c.position && !c.radius && !c.colour && !c.colour_from_table) return;
  if (c.radius) a->radius = *c.radius;
  if (c.position) {
    a->position = *c.position;
    ensure_group();
    AE::expand_atom_positions(*a, *SM::scene_space_group());
  }
  if (c.colour) {
    a->colour = *c.colour;
    a->colour_from_table = false;
  }
  if (c.colour_from_table) {
    a->colour = Element_Defaults::element_colour(a->symbol.view());
    a->colour_from_table = true;
  }
  build_atom_list(*a);
}

void list_scene_atom_names(int& count, vx::rt::Vec<vx::rt::Text<13>>& names) {
  names.deallocate();
  const int k = atom_count();
  names.allocate(k + 1);
  int i = 1;
  for (const Scene_Atom* a = SM::atoms(); a; a = a->next, ++i) {
    std::string entry(a->symbol.trimmed());
    entry.append(" ").append(a->label.trimmed());
    names(i) = entry;
  }
  names(k + 1) = "-New atom-";
  count = k + 1;
}

void select_atoms_by_label(std::string_view label, vx::rt::Vec<Scene_Atom>& atoms, bool& found) {
  const vx::rt::Text<10> key(label);
  select_atoms([&](const Scene_Atom& a) { return same_key(a.label.view(), key.view()); }, atoms, found);
}

void select_atoms_by_species(std::string_view symbol, vx::rt::Vec<Scene_Atom>& atoms, bool& found) {
  const vx::rt::Text<2> key(symbol);
  select_atoms([&](const Scene_Atom& a) { return same_key(a.symbol.view(), key.view()); }, atoms, found);
}

}  // namespace Scene_Atoms
