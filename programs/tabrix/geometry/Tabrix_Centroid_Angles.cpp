// Centroids, planes and their angles, for describing molecules and coordination rather than single bonds.
#include "geometry/Tabrix_Centroid_Angles.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "geometry/Tabrix_Atom_Labels.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Centroid_Angles {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;
namespace GR = Tabrix_Geometry_Requests;

// The atom whose whole 8-character label is this one (the last of several), 0 when none.
std::size_t atom_number(const std::string& label) {
  // The scan runs to the end without a break, so of two atoms with the same label the later one
  // wins. The result is the index plus one, which leaves 0 free for "none"; callers must subtract
  // 1 before they index the atoms.
  const std::vector<CD::Atom>& atoms = CD::crystal_data.atoms;
  std::size_t found = 0;
  const vx::rt::Text<8> key(label);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (vx::rt::Text<8>(atoms[i].label).view() == key.view()) found = i + 1;
  }
  return found;
}

// Multiplies m by one of the two vectors packed in v: first is 0 for the leading three values and
// 3 for the trailing three. The matrix counts from 1 and the array from 0, so with first = 3 and j
// = 1 the factor is v[3].
std::array<float, 3> product(const vx::rt::M3<float>& m, const std::array<float, 6>& v, int first) {
  std::array<float, 3> r{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>(i - 1)] += m(i, j) * v[static_cast<std::size_t>(first + j - 1)];
  }
  return r;
}

// The plain root of the sum of squares holds only for Cartesian components, so crystal components
// must go through the orthogonalising matrix first.
float length(const std::array<float, 3>& x) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); }

}  // namespace

// A component of -1.25 becomes 0.75 with a count of 2, and 2.5 becomes 0.5 with a count of -2. A
// tiny negative value may round to exactly 1 when 1 is added; the second loop then leaves it
// there, so the two loops cannot undo each other.
std::array<int, 3> move_into_cell(std::array<float, 3>& point) {
  std::array<int, 3> counts{};
  for (std::size_t k = 0; k < 3; ++k) {
    float& x = point[k];
    // Far-off or not finite components would never come in by steps of one.
    if (!std::isfinite(x) || std::fabs(x) > 1.0e6f) continue;
    while (x < 0.f) {
      x += 1.f;
      ++counts[k];
    }
    while (x > 1.f) {
      x -= 1.f;
      --counts[k];
    }
  }
  return counts;
}

void barycentre() {
  Tabrix_Debug::trace_routine("barycentre");
  const GR::Geometry_Requests& g = GR::geometry_requests;
  const std::vector<CD::Atom>& atoms = CD::crystal_data.atoms;
  // Requests are printed as they are reached, so those before a bad label have already been
  // reported when the call ends.
  for (std::size_t i = 0; i < g.bary.size(); ++i) {
    const std::vector<std::string>& labels = g.bary[i];
    std::vector<std::size_t> members;
    for (const std::string& l : labels) {
      const std::size_t n = atom_number(l);
      if (n == 0) {
        write_info("");
        write_info(vx::rt::sformat("(10x,3a)", ">> ", vx::rt::trim(l), " : wrong input label !!"));
        write_info("");
        // This changes the list that g.bary and labels refer to, so the function must return
        // straight after it and touch neither again.
        GR::drop_last_bary_request();  // the request stored last, as the count goes one down
        return;
      }
      members.push_back(n);
    }
    if (members.empty()) continue;  // a request without atoms has no centroid
    // The centroid is the unweighted mean of the fractional coordinates as stored, with no
    // symmetry or cell shift applied to the atoms: x values of 0.1, 0.2 and 0.6 give 0.3. An atom
    // named twice counts twice.
    std::array<float, 3> c{};
    for (std::size_t n : members) {
      for (std::size_t k = 0; k < 3; ++k) c[k] += atoms[n - 1].coord[k];
    }
    for (float& x : c) x /= static_cast<float>(members.size());
    write_info("");
    write_info(vx::rt::sformat("(a,i3)", "  ==> Centroid #: ", static_cast<int>(i + 1)));
    write_info("");
    for (std::size_t n : members) {
      const CD::Atom& a = atoms[n - 1];
      // The second triple is the vector from the atom to the centroid. It has to be printed before
      // move_into_cell changes c, or it would point to the shifted centroid.
      write_info(vx::rt::sformat("(5x,2a,3f10.5,5x,a,3f10.5)", vx::rt::Text<4>(a.label).str(), ": ", a.coord[0],
                                 a.coord[1], a.coord[2], "v = ", c[0] - a.coord[0], c[1] - a.coord[1],
                                 c[2] - a.coord[2]));
    }
    write_info("");
    write_info(vx::rt::sformat("(5x,a,3f10.5)", "centroid coordinates: ", c[0], c[1], c[2]));
    // This changes c itself, so the coordinates above are those before the shift. A centroid at x
    // = -0.25 is printed as such and then gives a MOVE of 1 along x.
    const std::array<int, 3> move = move_into_cell(c);
    if (move[0] != 0 || move[1] != 0 || move[2] != 0) {
      write_info("");
      write_info(vx::rt::sformat("(a,3(2x,i2))", "  SHELX instruction : MOVE ", move[0], move[1], move[2]));
    }
  }
}

void plane() {
  const GR::Geometry_Requests& g = GR::geometry_requests;
  for (std::size_t b = 0; b < g.plane.size(); ++b) {
    std::array<vx::rt::V3<float>, 3> P{};
    bool usable = true;
    // The loop stops at the first label that cannot be used, so one request gives at most one such
    // failure and P is never used half filled.
    for (int k = 1; k <= 3 && usable; ++k) {
      int index = 0;
      // The request and the label are both counted from 1 here, hence b + 1. The coordinates come
      // back in the shared label_coordinates, not through an argument, so they are copied into P
      // before the next label is looked up.
      Tabrix_Atom_Labels::get_label_atom_coord("plane", static_cast<int>(b) + 1, k, index, usable);
      if (usable) {
        const Tabrix_Atom_Labels::Point& x = Tabrix_Atom_Labels::label_coordinates;
        P[static_cast<std::size_t>(k - 1)] = vx::rt::V3<float>{x[0], x[1], x[2]};
      }
    }
    if (!usable) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      write_info(vx::rt::sformat("(8x,2a,3f10.5)", vx::rt::trim(g.plane[b][k]), ": ", P[k](1), P[k](2), P[k](3)));
    }
    float A = 0.f, B = 0.f, C = 0.f, D = 0.f;
    ORVL_Vector_Geometry::Plane_Through_Points(P[0], P[1], P[2], A, B, C, D);
    D += 0.f;  // collinear atoms give D = -(0), which would print as -0.00000
    write_info("");
    write_info(vx::rt::sformat("(5x,a)", " >> Plane equation : Ax + By + Cz + D = 0"));
    write_info(vx::rt::sformat("(10x,a,f10.5)", "A = ", A));
    write_info(vx::rt::sformat("(10x,a,f10.5)", "B = ", B));
    write_info(vx::rt::sformat("(10x,a,f10.5)", "C = ", C));
    write_info(vx::rt::sformat("(10x,a,f10.5)", "D = ", D));
  }
}

void calcul_vector_angle(std::string_view space) {
  const std::string s = vx::rt::trim(space);
  Tabrix_Debug::trace_routine(std::string("calcul_vector_angle (").append(s).append(")"));
  write_info("");
  const bool direct = s == "direct";
  if (!direct && s != "reciprocal") return;
  // The two spaces differ only in their matrices, unit and request list, so one loop serves both.
  // O turns components into Cartesian ones for the lengths, while G gives the scalar product
  // directly from crystal components.
  const vx::rt::M3<float>& O = direct ? Tabrix_Cell::ortho_matrix : Tabrix_Cell::rec_ortho_matrix;
  const vx::rt::M3<float>& G = direct ? Tabrix_Cell::metric_tensor : Tabrix_Cell::rec_metric_tensor;
  const std::string unit = direct ? "A" : "A-1";
  write_info(direct ? "   >> Calculation of angle between two vectors of the direct space:"
                    : "   >> Calculation of angle between two vectors of the reciprocal space:");
  const std::vector<std::array<float, 6>>& list =
      direct ? GR::geometry_requests.dir_ang : GR::geometry_requests.rec_ang;
  for (const std::array<float, 6>& v : list) {
    const float Lp = length(product(O, v, 0)), Lq = length(product(O, v, 3));
    const std::array<float, 3> Gp = product(G, v, 0);
    std::string angle = "       ?";  // a vector of length 0 has no angle
    if (Lp > 0.f && Lq > 0.f) {
      // The scalar product is q · (G p), divided by both lengths. In a cubic cell with a = 5,
      // (1,0,0) and (1,1,0) give 25 / 5 / 7.0711 = 0.7071, which is 45 degrees.
      const float cosine = (v[3] * Gp[0] + v[4] * Gp[1] + v[5] * Gp[2]) / Lp / Lq;
      // Rounding can carry the cosine of parallel vectors just past 1 or -1, where the arc cosine
      // is undefined; such values are set to 0 or 180 degrees.
      const float a = cosine > 1.f ? 0.f : cosine < -1.f ? 180.f : orvl_math_general::acosd_sp(cosine);
      angle = vx::rt::sformat("(f8.4)", a);
    }
    write_info("");
    write_info(vx::rt::sformat("(a,3f8.4,a,f8.4,1x,a)", " -> Vector 1: ", v[0], v[1], v[2], " Length: ", Lp, unit));
    write_info(vx::rt::sformat("(a,3f8.4,a,f8.4,1x,a)", " -> Vector 2: ", v[3], v[4], v[5], " Length: ", Lq, unit));
    write_info(std::string(" -> Angle between them: ").append(angle).append(" degrees"));
  }
}

}  // namespace Tabrix_Centroid_Angles
