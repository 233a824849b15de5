/*
 * Keeps the scene's box in fractional coordinates, derives its centre and extent, tests points
 * against it and converts them to Cartesian through the cell. The tests create the default box
 * when none is set. Setting the box or the space group raises flags in the scene that later frame
 * steps, such as the bonds step, read. Centre and extent also depend on the cell, so they have to
 * be recomputed when it changes.
 */
#include "scene/Scene_Box.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/Atom_Expansion.hpp"
#include "scene/Scene_Model.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Scene_Box {

namespace SM = Scene_Model;
namespace CS = ORVL_Crystallographic_Symmetry;

void recompute_centre_and_extent(Scene_Model::Scene& scene) {
  if (!scene.box) return;
  const SM::Box& b = *scene.box;
  const Point m{(b(1) + b(2)) / 2.0f, (b(3) + b(4)) / 2.0f, (b(5) + b(6)) / 2.0f};
  frac_to_cart(scene, scene.centre, m);
  double extent = -std::numeric_limits<double>::infinity();
  for (int axis = 1; axis <= 3; ++axis) {
    // Without a cell an edge counts as 1 long, in keeping with frac_to_cart, which then returns
    // the point unchanged. Limits 0 to 2 on an axis of length 5 give an edge of 10.
    const float length = scene.cell ? scene.cell->lengths(axis) : 1.0f;
    const double edge = static_cast<double>((b(2 * axis) - b(2 * axis - 1)) * length);
    if (edge > extent) extent = edge;
  }
  scene.extent = extent;
}

double box_cells(float x1, float x2, float y1, float y2, float z1, float z2) {
  double cells = 1.0;
  for (const auto& [a, b] : {std::pair{x1, x2}, std::pair{y1, y2}, std::pair{z1, z2}}) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::numeric_limits<double>::infinity();
    // Counts the cells touched, in either order of the limits: 0 to 1 gives 1 - 0 + 1 = 2, so such
    // a box counts 8 cells. A double holds products too large for an integer.
    const double lo = std::floor(static_cast<double>(std::min(a, b)));
    const double hi = std::floor(static_cast<double>(std::max(a, b)));
    cells *= hi - lo + 1.0;
  }
  return cells;
}

void set_scene_box(Scene_Model::Scene& scene, float x1, float x2, float y1, float y2, float z1, float z2) {
  scene.box = SM::Box{x1, x2, y1, y2, z1, z2};
  scene.box_changed = true;
  recompute_centre_and_extent(scene);
}

// Leaves box_changed as it is, so a mere test that needs a box does not ask for the lists again.
void reset_scene_box(Scene_Model::Scene& scene) {
  scene.box = SM::Default_Box;
  recompute_centre_and_extent(scene);
}

void ensure_scene_box(Scene_Model::Scene& scene) {
  if (!scene.box) reset_scene_box(scene);
}

bool inside_scene_box(Scene_Model::Scene& scene, const Point& p) {
  ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
  return p(1) >= b(1) && p(1) <= b(2) && p(2) >= b(3) && p(2) <= b(4) && p(3) >= b(5) && p(3) <= b(6);
}

// The limits are widened by the tolerance, so that rounding does not lose a site lying on a face.
bool shows_site_image(Scene_Model::Scene& scene, const Point& p) {
  ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
  const float t = Atom_Expansion::Duplicate_Tolerance;
  return p(1) >= b(1) - t && p(1) <= b(2) + t && p(2) >= b(3) - t && p(2) <= b(4) + t && p(3) >= b(5) - t &&
         p(3) <= b(6) + t;
}

void frac_to_cart(Scene_Model::Scene& scene, Point& out, const Point& p) {
  if (!scene.cell) {
    out = p;
    return;
  }
  const vx::rt::M3<float>& m = scene.cell->to_cartesian;
  const float x = p(1), y = p(2), z = p(3);
  out = Point{m(1, 1) * x + m(1, 2) * y + m(1, 3) * z, m(2, 1) * x + m(2, 2) * y + m(2, 3) * z,
              m(3, 1) * x + m(3, 2) * y + m(3, 3) * z};
}

void frac_list_to_cart(Scene_Model::Scene& scene, vx::rt::Vec<Point>& out, const vx::rt::Mat<float>& points, int n) {
  // Both arrays may start at any index; out must already hold n points, and the coordinates are
  // the first three rows.
  const int r0 = points.lbound(1), c0 = points.lbound(2);
  for (int j = 0; j < n; ++j) {
    frac_to_cart(scene, out(out.lbound() + j),
                 Point{points(r0, c0 + j), points(r0 + 1, c0 + j), points(r0 + 2, c0 + j)});
  }
}

void cell_origin_to_cart(Scene_Model::Scene& scene, Point& out, const vx::rt::V3<int>& t) {
  frac_to_cart(scene, out, Point{static_cast<float>(t(1)), static_cast<float>(t(2)), static_cast<float>(t(3))});
}

void box_lines_through_point(Scene_Model::Scene& scene, vx::rt::FVec<float, 18>& out, const Point& p, const Point& d) {
  out = vx::rt::FVec<float, 18>{};
  ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
  for (int axis = 1; axis <= 3; ++axis) {
    if (d(axis) == 0.0f) continue;
    // Each axis has six places, the start and then the end: the y line fills 7 to 9 and 10 to 12.
    // An axis where d is 0 keeps its six zeros.
    const int slot = 6 * (axis - 1);
    for (int k = 1; k <= 3; ++k) {
      out(slot + k) = k == axis ? b(2 * axis - 1) : p(k);
      out(slot + 3 + k) = k == axis ? b(2 * axis) : p(k);
    }
  }
}

void set_scene_space_group(Scene_Model::Scene& scene, std::string_view symbol,
                           const std::vector<std::string>* operators, std::optional<int> n,
                           bool fixed) {
  if (!scene.space_group) scene.space_group.emplace();
  // Operators count only together with their number; otherwise the symbol alone decides and fixed
  // has no effect.
  if (operators && n) {
    CS::Set_SpaceGroup(symbol, *scene.space_group, operators, n, fixed ? "FIX" : "GEN");
  } else {
    CS::Set_SpaceGroup(symbol, *scene.space_group);
  }
  scene.symmetry_changed = true;
  // Makes the next bonds step search every group's pairs again, since the symmetry changes which
  // atoms there are.
  scene.rules_stale = true;
}

void set_scene_p1(Scene_Model::Scene& scene) {
  if (!scene.space_group) scene.space_group.emplace();
  CS::Set_SpaceGroup("P 1", *scene.space_group);
  scene.symmetry_changed = true;
  scene.rules_stale = true;
}

}  // namespace Scene_Box
