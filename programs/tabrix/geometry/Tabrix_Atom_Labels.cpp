// Resolves the "_$n" labels of SHELX-style geometry so angles can name atoms moved by an operator.
#include "geometry/Tabrix_Atom_Labels.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Turns the labels of the ANG requests into atom positions and prints one angle per request.
// calcul_angles walks the request list and asks get_label_atom_coord for each label; that fetches
// the text and lets find_label_atom search the atom list and apply the operator. The position
// comes back through the shared label_coordinates, not through an argument, so each one has to be
// copied out before the next lookup overwrites it. The copies then go to angle_calculation.
struct Tabrix_Atom_Labels::Atom_Labels_Access {
  static constexpr Atom_Labels_Variables& Values = Atom_Labels_Store::Values;
};

namespace {
auto& V = Tabrix_Atom_Labels::Atom_Labels_Access::Values;
}  // namespace

namespace Tabrix_Atom_Labels {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace GR = Tabrix_Geometry_Requests;

// The keyword handlers' framed message line, so that the geometry's messages stand as theirs do.
using Tabrix_Request_Helpers::framed;

// The operator number after "_$": digits only, at least one; -1 for anything else.
int operator_number(std::string_view text) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(text));
  // Six digits at most keep std::stoi inside the range of int. "12" gives 12 and "1a" gives -1;
  // "0" passes here and is refused by the caller's range test.
  if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(t);
}

// A label printed in the 16 columns of ANG: the stored 8 characters, then 8 blanks.
std::string field16(std::string_view label) {
  std::string s(label.substr(0, std::min<std::size_t>(8, label.size())));
  s.resize(16, ' ');
  return s;
}

}  // namespace

bool find_label_atom(std::string_view label, int& atom_index, Point& position) {
  std::string name = vx::rt::trim(vx::rt::adjustl(label));
  // Zero means no atom: every failing return leaves it so and does not touch position.
  atom_index = 0;
  if (name.find("$*") != std::string::npos) {
    framed(" ... Wrong input label ...");
    return false;
  }
  const CD::Crystal_Data& d = CD::crystal_data;
  int op = 0;
  // For "O1_$3" the suffix starts at 2, so op becomes 3 and the name is cut to "O1". The operator
  // is checked before the atom, so a label wrong in both gets only the operator message.
  if (const std::size_t p = name.find("_$"); p != std::string::npos) {
    op = operator_number(std::string_view(name).substr(p + 2));
    if (op < 1 || op > static_cast<int>(d.symmetry_operators.size())) {
      write_info("");
      write_info("   ... Symmetry operator not available ...");
      write_info("");
      return false;
    }
    name.resize(p);
  }
  const std::string wanted = vx::rt::upper(name);
  // No break on a match, which is what makes the last of several equal labels win. The index kept
  // is 1-based.
  for (std::size_t i = 0; i < d.atoms.size(); ++i) {
    if (vx::rt::upper(vx::rt::trim(d.atoms[i].label)) == wanted) atom_index = static_cast<int>(i) + 1;
  }
  if (atom_index == 0) {
    framed(std::string("   ... ").append(name).append(" atom not available ..."));
    return false;
  }
  const std::array<float, 3>& x = d.atoms[static_cast<std::size_t>(atom_index - 1)].coord;
  // Zero can only mean a label without suffix, because "_$0" has already been refused.
  if (op == 0) {
    position = x;
  } else {
    const CD::Symmetry_Operator& s = d.symmetry_operators[static_cast<std::size_t>(op - 1)];
    for (std::size_t r = 0; r < 3; ++r) {
      position[r] = s.rotation[r][0] * x[0] + s.rotation[r][1] * x[1] + s.rotation[r][2] * x[2] + s.translation[r];
    }
  }
  return true;
}

void get_label_atom_coord(std::string_view kind, int request, int atom, int& atom_index, bool& found) {
  const std::string k = vx::rt::trim(kind);
  Tabrix_Debug::trace_routine(std::string("get_label_atom_coord (").append(k).append(")"));
  found = false;
  atom_index = 0;
  const GR::Geometry_Requests& g = GR::geometry_requests;
  // A request or atom of 0 wraps to a huge unsigned value here; the tests below reject it before
  // it is used as an index.
  const std::size_t r = static_cast<std::size_t>(request - 1), a = static_cast<std::size_t>(atom - 1);
  std::string label;
  // Each kind has its own number of labels per request: two for dist and diff, four for ang, three
  // for plane. An unknown kind or an index out of range leaves the label empty, and the lookup
  // runs with that.
  if (k == "dist" && request >= 1 && r < g.dist.size() && atom >= 1 && a < 2) label = g.dist[r][a];
  if (k == "diff" && request >= 1 && r < g.diff.size() && atom >= 1 && a < 2) label = g.diff[r][a];
  if (k == "ang" && request >= 1 && r < g.ang.size() && atom >= 1 && a < 4) label = g.ang[r][a];
  if (k == "plane" && request >= 1 && r < g.plane.size() && atom >= 1 && a < 3) label = g.plane[r][a];
  Point p{};
  found = find_label_atom(label, atom_index, p);
  // A failed lookup keeps the previous position in the store, so callers must test found before
  // they read it.
  if (found) V.label_coordinates = p;
}

float angle_calculation(const Point& A, const Point& B, const Point& C, const Point& D) {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "angle_calculation");
  // All three coordinates must be below the limit; a single low one still counts as a real fourth
  // atom.
  const bool three = D[0] < -98.f && D[1] < -98.f && D[2] < -98.f;
  float d1 = 0.f, d2 = 0.f, s = 0.f;
  Tabrix_Metric::fract_distance(A, B, d1);
  if (three) {
    Tabrix_Metric::fract_distance(B, C, d2);
    s = Tabrix_Metric::calcul_scalar_product(B, A, B, C);
  } else {
    Tabrix_Metric::fract_distance(C, D, d2);
    s = Tabrix_Metric::calcul_scalar_product(B, A, C, D);
  }
  // Coincident atoms give no direction, so no angle.
  if (!(d1 * d2 > 0.f)) return std::numeric_limits<float>::quiet_NaN();
  // Cosine of the angle, from the scalar product over the two lengths.
  float c = s / (d1 * d2);
  // Rounding can carry the cosine of a straight or zero angle just past 1, where the arc cosine
  // has no value. A cosine of 1.0000001 becomes 1 and gives 0 deg, -0.999995 becomes -1 and gives
  // 180; angles within about 0.26 deg of either end are therefore shown as exactly 0 or 180.
  if (1.f - std::fabs(c) < 1.0e-5f) c = c < 0.f ? -1.f : 1.f;
  return orvl_math_general::acosd_sp(c);
}

void calcul_angles() {
  Tabrix_Debug::trace_routine("calcul_angles");
  write_info("");
  write_info("    . ANGLES CALCULATIONS");
  write_info("    ---------------------");
  write_info("");
  const GR::Geometry_Requests& g = GR::geometry_requests;
  for (std::size_t i = 0; i < g.ang.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const std::array<std::string, 4> labels = g.ang[i];
    std::array<Point, 4> p{};
    bool found = false;
    int index = 0;
    bool all = true;
    // Stops at the first label that fails, so a request gets one message, and the next request is
    // still tried.
    for (int a = 1; a <= 3 && all; ++a) {
      get_label_atom_coord("ang", n, a, index, found);
      all = found;
      if (found) p[static_cast<std::size_t>(a - 1)] = V.label_coordinates;
    }
    if (!all) continue;
    // Tested before any lookup of the fourth label, since "ZZZ" marks a three-atom angle and would
    // otherwise be searched as an atom name.
    const bool three = vx::rt::trim(labels[3]).substr(0, 3) == "ZZZ";
    if (three) {
      // Below the -98 limit in angle_calculation, which selects its three-atom form.
      p[3] = {-99.f, -99.f, -99.f};
    } else {
      get_label_atom_coord("ang", n, 4, index, found);
      if (!found) continue;
      p[3] = V.label_coordinates;
    }
    const float angle = angle_calculation(p[0], p[1], p[2], p[3]);
    // The question mark stands in the seventh column, so the line keeps the width of f7.2.
    const std::string value = std::isfinite(angle) ? vx::rt::sformat("(f7.2)", angle) : std::string("      ?");
    std::string line = std::string(10, ' ').append("    . ");
    if (three) {
      line.append(field16(labels[0])).append(" - ").append(field16(labels[1])).append(" - ").append(field16(labels[2]));
    } else {
      // The first pair is printed in reverse, second label before first, to match the vector B->A
      // that the angle is measured from.
      line.append(field16(labels[1])).append(" - ").append(field16(labels[0])).append(" ^ ").append(field16(labels[2]))
          .append(" - ").append(field16(labels[3]));
    }
    write_info(line.append(" = ").append(value).append(" deg."));
  }
}

}  // namespace Tabrix_Atom_Labels
