/*
 * Builds the polyhedra of a centre label from bonds that have already been searched.
 * Build_Polyhedra gathers the bond pairs around the label and around each centre's species, then
 * matches segment starts to centre positions, and the far ends become the corners. Corners stay
 * fractional in the record, and compile_polyhedron turns them Cartesian through polyhedron_corners
 * each time, so a hull can be compiled again after a cell change without a new search. The bonds
 * must therefore be current before a build.
 */
#include "scene/Scene_Polyhedra.hpp"

#include <vector>

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Scene_Polyhedra {

namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
using Scene_Model::Bond_Pair;
using Scene_Model::Scene_Atom;
using Point = vx::rt::V3<float>;

namespace {

void append_pairs(std::vector<Bond_Pair>& combined, const vx::rt::Vec<Bond_Pair>& pairs) {
  for (int k = pairs.lbound(); k <= pairs.ubound(); ++k) combined.push_back(pairs(k));
}

// The comparison is exact because only a segment with all six values zero is skipped; a bond from
// 0,0,0 to 0,0,0.3 keeps its sixth value and counts.
bool all_zero(const vx::rt::Mat<float>& s, int j) {
  for (int i = 1; i <= 6; ++i) {
    if (s(i, j) != 0.0f) return false;
  }
  return true;
}

}  // namespace

void polyhedron_corners(Scene_Model::Scene& scene, const Polyhedra_Record& record, int p, vx::rt::Mat<float>& corners) {
  const vx::rt::Mat<float>& frac = record.ligand_points(p);
  const int n = frac.cols();
  corners.allocate(3, n);
  vx::rt::Vec<Point> cart(n);
  Scene_Box::frac_list_to_cart(scene, cart, frac, n);
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= 3; ++i) corners(i, k) = cart(k)(i);
  }
}

void compile_polyhedron(Scene_Model::Scene& scene, Polyhedra_Record& record, int p) {
  if (!Scene_Drawing::target_bound(scene)) return;
  // A name already given is kept, so group lists that call it draw the new hull without being told
  // of another name.
  if (record.display_lists(p) == 0) record.display_lists(p) = Scene_Drawing::new_lists(scene, 1);
  vx::rt::Mat<float> corners;
  polyhedron_corners(scene, record, p, corners);
  Scene_Drawing::compile_hull(scene, record.display_lists(p), corners, record.face_colour, record.edges,
                              record.edge_colour,
                              record.edge_width);
}

void Build_Polyhedra(Scene_Model::Scene& scene, std::string_view centre_label, vx::rt::Vec<Polyhedra_Record>& result,
                     bool& found, bool edges,
                     const vx::rt::V3<float>& edge_colour, float edge_width, std::optional<Colour> face_colour) {
  // Only the records go here; display lists they name are not deleted, so a caller that still owns
  // some must release them itself.
  result.deallocate();
  found = false;
  vx::rt::Vec<Scene_Atom> centres;
  bool any_centre = false;
  SA::select_atoms_by_label(scene, centre_label, centres, any_centre);
  if (!any_centre) return;
  std::vector<Bond_Pair> combined;
  bool any_bonds = false;
  {
    vx::rt::Vec<Bond_Pair> by_label;
    bool found_label = false;
    SB::collect_centre_bonds(scene, vx::rt::Text<10>(centre_label).view(), by_label, found_label);
    if (found_label) append_pairs(combined, by_label);
    any_bonds = found_label;
  }
  // Bonds may be defined by species instead of by label, so each centre's symbol is searched too;
  // either kind is enough to go on.
  for (int a = centres.lbound(); a <= centres.ubound(); ++a) {
    const vx::rt::Text<10> species(centres(a).symbol.view());
    vx::rt::Vec<Bond_Pair> by_species;
    bool found_species = false;
    SB::collect_centre_bonds(scene, species.view(), by_species, found_species);
    if (found_species) append_pairs(combined, by_species);
    any_bonds = any_bonds || found_species;
  }
  if (!any_bonds) return;
  result.allocate(centres.size());
  for (int a = 1; a <= centres.size(); ++a) {
    const Scene_Atom& atom = centres(centres.lbound() + a - 1);
    Polyhedra_Record& r = result(a);
    const int n = atom.equivalent_positions.cols();
    r.centre_positions = atom.equivalent_positions;
    r.display_lists.allocate(n);
    r.ligand_points.allocate(n);
    r.ligand_counts.allocate(n);
    r.edges = edges;
    r.edge_colour = edge_colour;
    r.edge_width = edge_width;
    r.face_colour = face_colour ? *face_colour : atom.colour;
    // The position matrix may have lower bounds other than 1, so p is offset from them: with c0 =
    // 0, position 1 is column 0.
    const int r0 = atom.equivalent_positions.lbound(1), c0 = atom.equivalent_positions.lbound(2);
    for (int p = 1; p <= n; ++p) {
      const Point centre{atom.equivalent_positions(r0, c0 + p - 1), atom.equivalent_positions(r0 + 1, c0 + p - 1),
                         atom.equivalent_positions(r0 + 2, c0 + p - 1)};
      // Every position keeps its own corners: one whose surroundings differ from the first one's is not drawn
      // with another position's points.
      std::vector<Point> ligands;
      for (const Bond_Pair& pair : combined) {
        const vx::rt::Mat<float>& s = pair.segments;
        for (int j = 1; j <= s.cols(); ++j) {
          // The placeholder segment of a pair without bonds is no bond, also for a centre at the origin.
          if (all_zero(s, j)) continue;
          const Point d{centre(1) - s(1, j), centre(2) - s(2, j), centre(3) - s(3, j)};
          // Rows 1 to 3 hold the start and 4 to 6 the far end. No lattice translation is applied:
          // a centre at 0,0,0 takes no segment that starts at 1,0,0.
          if (Strucvue_Vectors::vector_length(d) < 1e-5f) ligands.push_back(Point{s(4, j), s(5, j), s(6, j)});
        }
      }
      const int count = static_cast<int>(ligands.size());
      if (p == 1) r.ligand_count = count;
      r.ligand_counts(p) = count;
      r.ligand_points(p).allocate(3, count);
      for (int k = 1; k <= count; ++k) {
        for (int i = 1; i <= 3; ++i) r.ligand_points(p)(i, k) = ligands[static_cast<size_t>(k) - 1](i);
      }
      if (count > 0) found = true;
      // Runs after the corners and the record's colours and edge values are set, since the hull is
      // compiled from them.
      compile_polyhedron(scene, r, p);
    }
  }
}

}  // namespace Scene_Polyhedra
