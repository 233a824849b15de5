// Helpers shared by the geometry sources: the room of the neighbour table and the search for the images of
// atoms around a centre.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "rt/array.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Geometry_Calculations::detail {

using vx::rt::V3;

inline constexpr double Rad_Per_Deg = 0.017453292519943295;
inline constexpr double Deg_Per_Rad = 57.29577951308232;

inline float Norm3(const V3<float>& v) { return std::sqrt(vx::rt::dot_product(v, v)); }

// The angle unit code of the routines: "D" or "d" is degrees, anything else or nothing radians.
inline bool In_Degrees(const std::optional<std::string_view>& unit) {
  return unit && !unit->empty() && ((*unit)[0] == 'D' || (*unit)[0] == 'd');
}

// The neighbour room per atom for n atoms of a group of the given multiplicity within dmax; false (with the
// module's error state) for a dmax that is not a positive number or a table beyond
// Max_Coordination_Entries. Nothing is allocated.
bool Coordination_Room(int atoms, int multiplicity, float dmax, int& room);

// One image found by the search: atom k of the list under operator j, moved by translation t (the cell
// translation plus the centring vector), at position x, d from the centre.
struct Neighbour_Image {
  int atom = 0;
  int op = 0;
  V3<float> translation{};
  V3<float> position{};
  float distance = 0.0f;
};

// The images, around one centre, of atoms 1..count of a list, found in the order atom, operator,
// translation along a, then b, then c, then centring vector: for each atom k, operators 1..operator_count
// applied to position(k), each moved by every cell translation and, when centring is true, every centring
// vector of the group (only the zero translation otherwise). An image is kept when each axis passes
// |x_l - centre_l| / a*_l <= dmax, it lies 0.001 or more (summed fractional difference) from the centre and
// from the images of the same atom kept before, and its distance d lies in [0.001, dmax].
//
// The cell translations of an axis are those that can pass its test whatever the image's position, so no
// neighbour within dmax is missed in oblique cells or for atoms outside the cell.
//
// found(image) is called for each kept image; when it returns false the search stops and returns false.
// accepted is work storage of the caller (reused between calls).
template <typename Position, typename Found>
bool Search_Neighbours(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                       int operator_count, bool centring, int count, Position&& position, const V3<float>& centre,
                       float dmax, std::vector<V3<float>>& accepted, Found&& found) {
  const V3<float> q{1.0f / cell.Rec_Lengths(1), 1.0f / cell.Rec_Lengths(2), 1.0f / cell.Rec_Lengths(3)};
  // Centring vectors to add: the group's, or the zero vector alone.
  const int nc = centring && group.Centring_Vectors.allocated()
                     ? std::min(group.Centring_Count, group.Centring_Vectors.extent(2))
                     : 0;
  std::vector<V3<float>> cv;
  for (int c = 1; c <= nc; ++c)
    cv.push_back(V3<float>{group.Centring_Vectors(1, c), group.Centring_Vectors(2, c), group.Centring_Vectors(3, c)});
  if (!centring) cv.push_back(V3<float>{0.0f, 0.0f, 0.0f});
  V3<double> cmin{0.0, 0.0, 0.0}, cmax{0.0, 0.0, 0.0};
  for (const auto& c : cv)
    for (int l = 1; l <= 3; ++l) {
      cmin(l) = std::min(cmin(l), static_cast<double>(c(l)));
      cmax(l) = std::max(cmax(l), static_cast<double>(c(l)));
    }
  const int ops = std::min(operator_count, group.Operators.allocated() ? group.Operators.size() : 0);
  for (int k = 1; k <= count; ++k) {
    const V3<float> xk = position(k);
    accepted.clear();
    accepted.push_back(centre);
    for (int j = 1; j <= ops; ++j) {
      const V3<float> xp = ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(j), xk);
      // Range of cell translations per axis that may pass the axis test, one wider on each side so that the
      // test itself, in single precision, decides at the border.
      int lo[3], hi[3];
      bool empty = false;
      for (int l = 1; l <= 3; ++l) {
        const double reach = static_cast<double>(dmax) / static_cast<double>(q(l));
        const double base = static_cast<double>(centre(l)) - static_cast<double>(xp(l));
        const double a = std::floor(base - cmax(l) - reach) - 1.0;
        const double b = std::ceil(base - cmin(l) + reach) + 1.0;
        if (!(a >= -1.0e6 && b <= 1.0e6)) {  // a position or cell that is not a usable number
          empty = true;
          break;
        }
        lo[l - 1] = static_cast<int>(a);
        hi[l - 1] = static_cast<int>(b);
      }
      if (empty) continue;
      for (int i1 = lo[0]; i1 <= hi[0]; ++i1) {
        for (int i2 = lo[1]; i2 <= hi[1]; ++i2) {
          for (int i3 = lo[2]; i3 <= hi[2]; ++i3) {
            for (const auto& c : cv) {
              const V3<float> t{static_cast<float>(i1) + c(1), static_cast<float>(i2) + c(2),
                                static_cast<float>(i3) + c(3)};
              const V3<float> x1{xp(1) + t(1), xp(2) + t(2), xp(3) + t(3)};
              if (std::fabs(x1(1) - centre(1)) * q(1) > dmax) continue;
              if (std::fabs(x1(2) - centre(2)) * q(2) > dmax) continue;
              if (std::fabs(x1(3) - centre(3)) * q(3) > dmax) continue;
              bool seen = false;
              for (const auto& u : accepted) {
                if (std::fabs(x1(1) - u(1)) + std::fabs(x1(2) - u(2)) + std::fabs(x1(3) - u(3)) <= 0.001f) {
                  seen = true;
                  break;
                }
              }
              if (seen) continue;
              const V3<float> dx{x1(1) - centre(1), x1(2) - centre(2), x1(3) - centre(3)};
              V3<float> r{};
              for (int m = 1; m <= 3; ++m)
                r(m) = cell.Cr_Orth_cel(m, 1) * dx(1) + cell.Cr_Orth_cel(m, 2) * dx(2) + cell.Cr_Orth_cel(m, 3) * dx(3);
              const float d = std::sqrt(r(1) * r(1) + r(2) * r(2) + r(3) * r(3));
              if (d > dmax || d < 0.001f) continue;
              accepted.push_back(x1);
              if (!found(Neighbour_Image{k, j, t, x1, d})) return false;
            }
          }
        }
      }
    }
  }
  return true;
}

// One point of a distance or an angle: the atom of the list it comes from, the rotation of the operator that
// takes that atom there (nullptr for the atom itself) and the position reached (fractional).
struct Site {
  int atom = 0;
  const vx::rt::M3<int>* rotation = nullptr;
  V3<float> x{};
};

// First-order standard deviations from the coordinate deviations of the atoms and the cell's deviations
// (derivatives as ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives gives them). The effect of a point goes
// back through its rotation to its atom's coordinates, so images of one atom are not taken as independent
// and a rotated image takes the deviations of the coordinates it is made of.
// Distance a-b (angstroms); coincident points give 0.
float Distance_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Atoms::Atom_List& atoms,
                     const vx::rt::Arr3<float>& derivatives, const Site& a, const Site& b);
// Angle a-b-c at b (degrees); collinear or coincident points give 0.
float Angle_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const ORVL_Atoms::Atom_List& atoms,
                  const vx::rt::Arr3<float>& derivatives, const Site& a, const Site& b, const Site& c);

// The angles of the triangle of the centre xi and its neighbours xl and xm (fractional): at the centre, at m and at
// l. Each comes from its two side vectors in double precision as atan2(|u x v|, u . v), which keeps its precision
// next to 0 and 180 degrees where the arccosine of the law of cosines loses it.
void Triangle_Angles(const ORVL_Cell_Metrics::Cell_Type& cell, const V3<float>& xi, const V3<float>& xl,
                     const V3<float>& xm, float& a_i, float& a_m, float& a_l);

// The heading of the angles around the atom named label, at x, in the distance and angle listings.
void Write_Angles_Heading(int unit, std::string_view label, const V3<float>& x);

// Calls pair(l, m, dl, dm) for the neighbours l < m of atom i (of the first count in the table) whose distances dl
// and dm both lie in [0.001, dangl], in the order of the listings.
template <typename Pair>
void For_Each_Angle_Pair(int i, int count, float dangl, Pair&& pair) {
  const Coordination_Table_Record& table = Coordination_Table;
  for (int l = 1; l <= count - 1; ++l) {
    const float dl = table.Distances(l, i);
    if (dl < 0.001f || dl > dangl) continue;
    for (int m = l + 1; m <= count; ++m) {
      const float dm = table.Distances(m, i);
      if (dm < 0.001f || dm > dangl) continue;
      pair(l, m, dl, dm);
    }
  }
}

}  // namespace ORVL_Geometry_Calculations::detail
