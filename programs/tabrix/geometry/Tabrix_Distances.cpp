// Distances between atoms, with the new-atom forms that place hydrogen or dummy atoms for the user.
#include "geometry/Tabrix_Distances.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "geometry/Tabrix_Atom_Labels.hpp"
#include "geometry/Tabrix_Neighbour_Search.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Distances {

namespace {

using Tabrix_Metric::Point;
using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace GR = Tabrix_Geometry_Requests;

using Tabrix_Request_Keywords::requested;

// A label in its 6 printed columns.
std::string a6(std::string_view label) {
  // A longer label is cut at 6 characters and a shorter one is padded with blanks, so the colons
  // and distances of successive lines stay in the same columns.
  std::string s(label.substr(0, std::min<std::size_t>(6, label.size())));
  s.resize(6, ' ');
  return s;
}

std::string coordinates(const Point& p) { return vx::rt::sformat("(3(2x,f10.5))", p[0], p[1], p[2]); }

void atom_line(std::string_view label, const Point& p) {
  write_info(std::string(10, ' ').append("    . ").append(a6(label)).append(" : ").append(coordinates(p)));
}

void distance_line(std::string_view label1, std::string_view label2, float d) {
  write_info(std::string(10, ' ').append("    . d(").append(a6(label1)).append(" - ").append(a6(label2)).append(") = ")
                 .append(vx::rt::sformat("(f10.5)", d)).append(" A"));
}

// Each of the three parts loses its blanks on both sides before the commas go in, giving for
// example "-x,y+1/2,-z" without gaps.
std::string operator_text(const CD::Symmetry_Operator& op) {
  const auto part = [&op](std::size_t i) { return vx::rt::trim(vx::rt::adjustl(op.text[i])); };
  return part(0).append(",").append(part(1)).append(",").append(part(2));
}

// The translations are printed two columns wide, which holds a sign and one digit. The walks use
// -2 to 2 at most, so a wider range would need a wider format here.
void image_line(std::string_view label, const Point& p, int tx, int ty, int tz, const CD::Symmetry_Operator& op) {
  write_info(std::string(10, ' ').append("    . ").append(a6(label)).append(" : ").append(coordinates(p)).append(5, ' ')
                 .append("(").append(vx::rt::sformat("(3i2)", tx, ty, tz)).append(")").append(3, ' ')
                 .append(operator_text(op)));
}

void difference_line(const Point& from, const Point& to) {
  write_info(std::string(10, ' ').append("    >> atomic coordinates difference vector: ")
                 .append(coordinates({to[0] - from[0], to[1] - from[1], to[2] - from[2]})));
}

void atom_list_missing() {
  write_info("");
  write_info(" ... ATOM list not defined ...");
  write_info("");
}

// The second label without its "_*", stored back into the request; false when it has none.
// The new atom on the line of the two atoms of a plain request.
void write_new_atom(std::string_view label2, const Point& p1, const Point& p2, float d) {
  // Only one form is applied per call: DIST_PLUS goes before DIST_DHA, and DIST_X counts when
  // neither of them is requested.
  const bool plus = requested("DIST_PLUS"), dha = requested("DIST_DHA"), ratio = requested("DIST_X");
  if (!plus && !dha && !ratio) return;
  const GR::Geometry_Requests& g = GR::geometry_requests;
  write_info("");
  // The new atom is p1 + r (p2 - p1), so r = 0 is the first atom, r = 1 the second, and a value
  // above 1 lies beyond the second. DIST_X gives r directly and needs no distance, so it stays
  // defined even for coincident atoms.
  float r = g.DIST_X_factor;
  bool defined = true;
  if (plus || dha) {
    const float x = plus ? g.DIST_PLUS_length : g.DHA_d_H;
    // Coincident atoms give no line to place the new atom on.
    defined = d > 0.f;
    // Both forms put the new atom at x from the second label. With d = 1.5 and x = 0.9, DIST_PLUS
    // gives r = 2.4 / 1.5 = 1.6, which is 0.9 past it; with d = 2.5 and x = 1.0, DIST_DHA gives r
    // = 1.5 / 2.5 = 0.6, which is 1.0 short of it on the way from the first.
    if (defined) r = plus ? (x + d) / d : (d - x) / d;
    write_info(std::string(10, ' ').append("      > Distance from ").append(a6(label2)).append(": ")
                   .append(vx::rt::sformat("(f10.5)", x)));
  }
  std::string line = std::string(10, ' ').append("      > Coordinates of the new atom:");
  for (std::size_t i = 0; i < 3; ++i) {
    line.append(defined ? vx::rt::sformat("(f10.5)", p1[i] + r * (p2[i] - p1[i])) : std::string("         ?"));
  }
  write_info(line);
  write_info("");
}

// Rotation row by row, then the translation, in fractional coordinates. The result is not brought
// back into the cell: a coordinate 0.2 under -x stays at -0.2, and the callers' lattice steps are
// counted from there.
Point apply(const CD::Symmetry_Operator& op, const std::array<float, 3>& x) {
  Point y{};
  for (std::size_t r = 0; r < 3; ++r) {
    y[r] = op.rotation[r][0] * x[0] + op.rotation[r][1] * x[1] + op.rotation[r][2] * x[2] + op.translation[r];
  }
  return y;
}

// The images of every atom under the atom list's operators, kept while the atoms, the operators and the cell stay.
Tabrix_Neighbour_Search::Grid_Cache image_cache;

// The key strings together whatever the images depend on: 3 numbers per atom and 12 per operator.
// The cell is not in it because Grid_Cache compares its own copy of the six parameters. Anything
// new that apply() comes to depend on must be added here, or old images would be reused.
const Tabrix_Neighbour_Search::Image_Grid& image_grid(float reach) {
  const CD::Crystal_Data& d = CD::crystal_data;
  std::vector<float> key;
  key.reserve(3 * d.atoms.size() + 12 * d.symmetry_operators.size() + 1);
  // The atom count keeps keys of equal length apart: 5 atoms with 1 operator and 1 atom with 2
  // operators both give 27 numbers after it.
  key.push_back(static_cast<float>(d.atoms.size()));
  for (const CD::Atom& atom : d.atoms) key.insert(key.end(), atom.coord.begin(), atom.coord.end());
  for (const CD::Symmetry_Operator& op : d.symmetry_operators) {
    for (std::size_t r = 0; r < 3; ++r) {
      key.insert(key.end(), op.rotation[r].begin(), op.rotation[r].end());
      key.push_back(op.translation[r]);
    }
  }
  return image_cache.get(key, reach, [&] {
    std::vector<Tabrix_Neighbour_Search::Image> images;
    images.reserve(d.atoms.size() * d.symmetry_operators.size());
    for (std::size_t a = 0; a < d.atoms.size(); ++a) {
      for (std::size_t k = 0; k < d.symmetry_operators.size(); ++k) {
        // Atoms run outside and operators inside. The search returns its finds sorted by image
        // number and then translation, so this order decides which operator is reported first for
        // a special position.
        images.push_back({static_cast<int>(a), static_cast<int>(k), apply(d.symmetry_operators[k], d.atoms[a].coord)});
      }
    }
    return images;
  });
}

}  // namespace

void calcul_equivalent_atoms(std::string_view label1, std::string_view label2, const Point& position1,
                             int atom2_index, std::string_view mode) {
  const CD::Crystal_Data& d = CD::crystal_data;
  // The index counts from 1. The callers start it at 0, so a label that leaves it unset lists
  // nothing here.
  if (atom2_index < 1 || static_cast<std::size_t>(atom2_index) > d.atoms.size()) return;
  // The comparison is exact, case included; any other mode takes the walk of the difference
  // vectors, with its range of 1.
  const bool dist = vx::rt::trim(mode) == "dist";
  const int range = dist ? 2 : 1;
  const float d_min = Tabrix_Settings::settings.CONNECTIVITY_dmin, d_max = Tabrix_Settings::settings.CONNECTIVITY_dmax;
  const std::array<float, 3>& x = d.atoms[static_cast<std::size_t>(atom2_index - 1)].coord;
  int image = 0;
  // An atom on a special position is reached by several operators: each distinct image is listed once, by the
  // first operator and translation that give it.
  std::vector<Point> listed;
  // This both tests and records: a position not seen before is added to the list. The tolerance
  // absorbs rounding between operators. For a coordinate 0.5, x gives 0.5 and -x with a step of 1
  // gives 0.5 again, so the second is dropped; lattice neighbours differ by 1 and are kept.
  const auto repeated = [&listed](const Point& p) {
    for (const Point& q : listed) {
      if (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1.0e-4f) return true;
    }
    listed.push_back(p);
    return false;
  };
  if (dist) {
    // The reach asked for equals the window's upper bound, because find() goes back to the slower
    // plain walk when the bound exceeds the grid's reach.
    const Tabrix_Neighbour_Search::Image_Grid& grid = image_grid(d_max);
    // The false leaves the window open at both ends, so with d_min = 0 an atom at distance 0 from
    // itself is not listed.
    const Tabrix_Neighbour_Search::Window window{d_min, d_max, false, {range, range, range}};
    for (const Tabrix_Neighbour_Search::Found& f : grid.find(position1, window)) {
      const Tabrix_Neighbour_Search::Image& im = grid.images()[f.image];
      // The grid holds the images of all atoms. The atom test must come first: otherwise another
      // atom's position would be recorded and could hide an image of this one at the same place.
      if (im.atom != atom2_index - 1 || repeated(f.z)) continue;
      atom_line(label1, position1);
      image_line(label2, f.z, f.t[0], f.t[1], f.t[2], d.symmetry_operators[static_cast<std::size_t>(im.op)]);
      distance_line(label1, label2, f.d);
      write_info("");
    }
    return;
  }
  for (const CD::Symmetry_Operator& op : d.symmetry_operators) {
    const Point y = apply(op, x);
    // No distance limit applies here: each operator gives 3 x 3 x 3 = 27 candidates.
    for (int tx = -range; tx <= range; ++tx) {
      for (int ty = -range; ty <= range; ++ty) {
        for (int tz = -range; tz <= range; ++tz) {
          const Point p{y[0] + static_cast<float>(tx), y[1] + static_cast<float>(ty), y[2] + static_cast<float>(tz)};
          // Repeats are skipped before the counter moves on, so the printed image numbers have no
          // gaps.
          if (repeated(p)) continue;
          write_info("");
          write_info(std::string(10, ' ').append("    #### ").append(vx::rt::sformat("(i6)", ++image)).append("  ###"));
          atom_line(label1, position1);
          image_line(label2, p, tx, ty, tz, op);
          difference_line(position1, p);
        }
      }
    }
  }
}

void calcul_distances() {
  Tabrix_Debug::trace_routine("calcul_distances");
  write_info("");
  write_info("    . DISTANCES CALCULATIONS");
  write_info("    ------------------------");
  write_info("");
  if (CD::crystal_data.atoms.empty()) {
    atom_list_missing();
    return;
  }
  const GR::Geometry_Requests& g = GR::geometry_requests;
  for (std::size_t i = 0; i < g.dist.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    int index1 = 0, index2 = 0;
    bool found = false;
    Tabrix_Atom_Labels::get_label_atom_coord("dist", n, 1, index1, found);
    if (!found) continue;
    // A copy is needed: label_coordinates is shared, and looking up the second label overwrites
    // it.
    const Point p1 = Tabrix_Atom_Labels::label_coordinates;
    // The mark has to be taken off before the second label is looked up or printed, since "X_*" is
    // not itself an atom label. label2 below therefore reads the stored name without it.
    const bool all = GR::take_all_images_mark("dist", i);
    const std::string& label2 = g.dist[i][1];
    const std::string label1 = g.dist[i][0];
    // The walk gives no single second position: the new-atom lines belong to plain requests only.
    if (all) {
      Tabrix_Atom_Labels::get_label_atom_coord("dist", n, 2, index2, found);
      // Only the index of the second atom is used; the walk builds its positions from the atom
      // list.
      if (found) calcul_equivalent_atoms(label1, label2, p1, index2, "dist");
      continue;
    }
    Tabrix_Atom_Labels::get_label_atom_coord("dist", n, 2, index2, found);
    if (!found) continue;
    const Point p2 = Tabrix_Atom_Labels::label_coordinates;
    float d = 0.f;
    Tabrix_Metric::fract_distance(p1, p2, d);
    atom_line(label1, p1);
    atom_line(label2, p2);
    distance_line(label1, label2, d);
    // The distance just computed is passed on, so the new atom is placed with the same d that was
    // printed.
    write_new_atom(label2, p1, p2, d);
  }
}

void calcul_difference_vector() {
  Tabrix_Debug::trace_routine("calcul_difference_vector");
  write_info("");
  write_info("    . ATOMIC VECTOR DIFFERENCE CALCULATIONS");
  write_info("    ---------------------------------------");
  write_info("");
  if (CD::crystal_data.atoms.empty()) {
    atom_list_missing();
    return;
  }
  const GR::Geometry_Requests& g = GR::geometry_requests;
  for (std::size_t i = 0; i < g.diff.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    int index1 = 0, index2 = 0;
    bool found = false;
    Tabrix_Atom_Labels::get_label_atom_coord("diff", n, 1, index1, found);
    if (!found) continue;
    const Point p1 = Tabrix_Atom_Labels::label_coordinates;
    // Same order as in calcul_distances: copy the first position, take the mark off, then look up
    // the second label.
    const bool all = GR::take_all_images_mark("diff", i);
    const std::string& label2 = g.diff[i][1];
    const std::string label1 = g.diff[i][0];
    Tabrix_Atom_Labels::get_label_atom_coord("diff", n, 2, index2, found);
    if (!found) continue;
    if (all) {
      calcul_equivalent_atoms(label1, label2, p1, index2, "diff");
      continue;
    }
    const Point p2 = Tabrix_Atom_Labels::label_coordinates;
    atom_line(label1, p1);
    atom_line(label2, p2);
    write_info("");
    // The vector runs from the first atom to the second in fractional coordinates, so swapping the
    // labels changes its signs.
    difference_line(p1, p2);
  }
}

}  // namespace Tabrix_Distances
