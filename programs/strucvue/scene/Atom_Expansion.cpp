#include "scene/Atom_Expansion.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/orvl_math_general.hpp"

namespace Atom_Expansion {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;

void init_scene_atom(std::string_view label, std::string_view symbol, const Point& position, float reserved,
                     float radius, const Colour& colour, const CS::Space_Group& group, Scene_Atom& atom) {
  atom.label = label;
  atom.symbol = symbol;
  atom.radius = radius;
  atom.reserved = reserved;
  atom.colour = colour;
  atom.position = Scene_Model::molecule_mode ? position : MG::modulo_lat(position);
  expand_atom_positions(atom, group);
}

void expand_atom_positions(Scene_Atom& atom, const CS::Space_Group& group) {
  std::vector<Point> kept;
  if (Scene_Model::molecule_mode) {
    kept.push_back(atom.position);
  } else {
    // The operators the group really holds, whatever its multiplicity says; none is the identity alone.
    const int m = std::max(1, std::min(group.Multiplicity, group.Operators.size()));
    kept.reserve(static_cast<size_t>(m));
    Point p1 = MG::modulo_lat(atom.position);
    if (p1(1) + p1(2) + p1(3) < Origin_Offset) p1 = Point{Origin_Offset, Origin_Offset, Origin_Offset};
    kept.push_back(p1);
    for (int k = 2; k <= m; ++k) {
      Point q = MG::modulo_lat(CS::Apply_Operator(group.Operators(k), p1));
      for (int i = 1; i <= 3; ++i) {
        if (q(i) < Origin_Offset) q(i) = Origin_Offset;
      }
      bool duplicate = false;
      for (const Point& e : kept) {
        const float d = std::fabs(q(1) - e(1)) + std::fabs(q(2) - e(2)) + std::fabs(q(3) - e(3));
        if (d < Duplicate_Tolerance) {
          duplicate = true;
          break;
        }
      }
      if (!duplicate) kept.push_back(q);
    }
  }
  const int n = static_cast<int>(kept.size());
  atom.equivalent_positions.allocate(3, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= 3; ++i) atom.equivalent_positions(i, j) = kept[static_cast<size_t>(j - 1)](i);
  }
  atom.multiplicity = n;
}

}  // namespace Atom_Expansion
