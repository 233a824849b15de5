// Geometry module: atom and point lists re-expressed in another setting or a supercell.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"

namespace ORVL_Geometry_Calculations {

using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::M3;
using vx::rt::V3;

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
namespace VG = ORVL_Vector_Geometry;

constexpr int Debug_Unit = 93;
constexpr const char* Debug_File = "similar_debug.lis";
constexpr const char* Letters = "abcdefghijklmnopqrstuvwxyz";
// Largest total capacity (atoms times points per atom) taken on: beyond it the request is refused as an
// allocation that fails, before any memory is taken (a supercell that large is a mistyped matrix).
constexpr double Max_Setting_Points = 2.0e7;

// Operators the group really holds of its general multiplicity.
int operator_count(const Space_Group& g) {
  // The smaller of the stated multiplicity and the array bound keeps loops inside the array, and
  // an unallocated array counts as no operators.
  if (!g.Operators.allocated()) return 0;
  return std::min(g.Multiplicity, g.Operators.ubound());
}

// Points the list can hold, whatever its count says.
int room(const Point_List& p) { return std::min(p.Names.size(), std::min(p.Codes.size(), p.Coordinates.cols())); }

V3<float> point(const Point_List& p, int j) {
  return V3<float>{p.Coordinates(1, j), p.Coordinates(2, j), p.Coordinates(3, j)};
}

void set_point(Point_List& p, int j, const V3<float>& x) {
  for (int i = 1; i <= 3; ++i) p.Coordinates(i, j) = x(i);
}

void set_error(std::string_view message) {
  Err_Geom_Calc = true;
  Err_Geom_Calc_Mess = message;
}

// Marks of points 1..n: the orbit numbers under the group, in the order of their first point.
void number_orbits(const Space_Group& group, Point_List& points, int n) {
  // Code 0 means not yet assigned. The first point still at 0 opens the next orbit, and its images
  // under all operators pass the number on to their matches, so the numbers rise by one in order
  // of first appearance. Set_Similar_Atom_List relies on that order.
  for (int j = 1; j <= n; ++j) points.Codes(j) = 0;
  const int ops = operator_count(group);
  const std::string letter = group.Lattice_Letter.str();
  int g = 0;
  for (int j = 1; j <= n; ++j) {
    if (points.Codes(j) != 0) continue;
    ++g;
    points.Codes(j) = g;
    const V3<float> x = point(points, j);
    for (int k = 1; k <= ops; ++k) {
      V3<float> y = MG::modulo_lat(CS::Apply_Operator(group.Operators(k), x));
      // Points match when they differ by a lattice translation, centring included through the
      // lattice letter, so two points apart by a centring vector share an orbit.
      for (int l = 1; l <= n; ++l)
        if (points.Codes(l) == 0 && CS::Is_Lattice_Translation(point(points, l) - y, letter)) points.Codes(l) = g;
    }
  }
}

// The label up to its last "_", cut to a point label.
vx::rt::Text<12> base_name(std::string_view label) {
  // "Fe_12" gives "Fe" and "Na_1_3" gives "Na_1". A label without an underscore is kept whole, up
  // to the 12 characters of a point label.
  std::string l = vx::rt::trim(label);
  std::size_t u = l.rfind('_');
  vx::rt::Text<12> b;
  b = u == std::string::npos ? l : l.substr(0, u);
  return b;
}

void debug_line(int index, const vx::rt::Text<12>& base, const V3<float>& x, const V3<float>& y) {
  vx::rt::write(Debug_Unit, "(i4,a,3f8.4,a,3f8.4,a)", index, std::string("  Atom: ").append(base.view()).append(" at ("),
                x, ") trasform to (", y, ")");
}

}  // namespace

// Changes nothing but the codes, and goes no further than the list has room for even if its count
// is larger.
void Set_Point_List_Orbits(const Space_Group& group, Point_List& points) {
  number_orbits(group, points, std::min(points.Count, room(points)));
}

// Each orbit is carried into the new cell, filled up with the extra cell translations if that cell
// is larger, and split into orbits of the new group. Each of those gives one atom of the result.
// The result is released first, so it holds no old atoms if the work fails.
void Set_Similar_Atom_List(const Space_Group& group, const ORVL_Atoms::Atom_Orbit_List& orbits, const M3<float>& m,
                           const V3<float>& origin, ORVL_Atoms::Atom_List& result,
                           std::optional<std::string_view> setting, std::optional<bool> debug) {
  ORVL_Atoms::Release_Atom_List(result);
  const bool it = setting && setting->size() >= 2 && (setting->substr(0, 2) == "it" || setting->substr(0, 2) == "IT");
  // s takes new coordinates to old ones, x = s y + origin, so its columns are the new axes. By
  // default the rows of m hold the axes and m is transposed. With a setting that starts with "it"
  // or "IT" it is used as given.
  const M3<float> s = it ? m : vx::rt::transpose(m);
  M3<float> si{};
  int ifail = 0;
  VG::Invert_R3(s, si, ifail);
  if (ifail != 0) {
    set_error("Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }
  bool dbg = false;
  if (debug.has_value()) {
    // If the file cannot be opened the calculation goes on without debug output.
    dbg = vx::rt::open(Debug_Unit, Debug_File, {.status = "replace", .action = "write"}).ok();
    if (dbg) {
      vx::rt::write(Debug_Unit, "(a)", "  Debugging SIMILAR calculations  ");
      vx::rt::write(Debug_Unit, "(a)", "  ============================== ");
      vx::rt::write(Debug_Unit, "(a)", "");
    }
  }
  auto finish = [&]() {
    if (dbg) vx::rt::close(Debug_Unit);
  };

  const float det = std::fabs(VG::Determinant_R3(s));
  // The cell translations 0 <= t_k <= n_k but (0,0,0), t1 outermost, are walked where they are used.
  int tn[3] = {0, 0, 0};
  // The determinant is the ratio of the new cell volume to the old one. A cell that is not larger
  // needs no added translations, and the margin absorbs rounding.
  const bool translate = det > 1.0001f;
  if (translate) {
    for (int k = 1; k <= 3; ++k) {
      float big = std::max({std::fabs(s(1, k)), std::fabs(s(2, k)), std::fabs(s(3, k))});
      // A largest entry of 4 gives translations up to 3, while 1 and 2 both give 1. The cap at 1e9
      // comes before the conversion because a float beyond the range of int has no defined result.
      tn[k - 1] = std::max(1, static_cast<int>(std::min(std::round(big), 1.0e9f)) - 1);
    }
  }

  const int atoms = std::max(0, std::min(orbits.Atom_Count, orbits.Orbits.size()));
  auto images = [&](int i) {
    const ORVL_Atoms::Atom_Orbit& o = orbits.Orbits(i);
    // An orbit without labels counts as having no images, because its first label is read later to
    // name the new atoms.
    if (o.Labels.size() < 1) return 0;
    return std::max(0, std::min(o.Position_Count, o.Positions.cols()));
  };
  int mmax = 0;
  for (int i = 1; i <= atoms; ++i) mmax = std::max(mmax, images(i));
  // Counts are formed in double: a huge supercell must be refused, not overflow an integer.
  const double nmax_d = std::trunc(2.0 * static_cast<double>(mmax) * static_cast<double>(det));
  const int nmax = nmax_d < static_cast<double>(INT_MAX) ? static_cast<int>(nmax_d) : INT_MAX;
  const double c_d = static_cast<double>(atoms) * nmax_d;
  // Each atom's points are worked one atom at a time, so the point list needs room for one atom's
  // points only; the new atoms are kept as they come (a capacity of every atom times nmax would take
  // memory for points that are never made).
  struct New_Atom {
    vx::rt::Text<20> label;
    V3<float> x;
  };
  std::vector<New_Atom> work;
  Point_List pl;
  // The lower bound also refuses a request without atoms or images, which ends in the same error
  // as one that is too large.
  bool ok = c_d >= 1.0 && c_d <= Max_Setting_Points;
  if (ok) {
    try {
      int status = 0;
      // If the new cell is less than half the old one, nmax falls below the size of an orbit, yet
      // the whole orbit is stored first. The larger of the two covers both cases.
      Allocate_Point_List(std::max(nmax, mmax), pl, status);
      if (status != 0) ok = false;
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (!ok) {
    set_error(std::string(" Error allocating PL for ").append(vx::rt::sformat("(i8)", nmax)).append(" values"));
    Release_Point_List(pl);
    finish();
    return;
  }

  int n = 0;
  for (int i = 1; i <= atoms; ++i) {
    const ORVL_Atoms::Atom_Orbit& o = orbits.Orbits(i);
    const int mult = images(i);
    if (mult < 1) continue;
    ++n;
    const vx::rt::Text<12> b = base_name(o.Labels(o.Labels.lbound()).view());
    for (int p = 1; p <= mult; ++p) {
      V3<float> x{o.Positions(1, p), o.Positions(2, p), o.Positions(3, p)};
      V3<float> y = vx::rt::matmul(si, x - origin);
      if (dbg) debug_line(p, b, x, y);
      set_point(pl, p, MG::modulo_lat(y));
    }
    int np = mult;
    if (translate && det > 1.0f) {
      // The untranslated points are already stored, so this adds the other cells and stops at
      // nmax, the capacity set aside for one atom.
      for (int p = 1; p <= mult && np < nmax; ++p) {
        V3<float> x{o.Positions(1, p), o.Positions(2, p), o.Positions(3, p)};
        for (int t1 = 0; t1 <= tn[0] && np < nmax; ++t1)
          for (int t2 = 0; t2 <= tn[1] && np < nmax; ++t2)
            for (int t3 = 0; t3 <= tn[2] && np < nmax; ++t3) {
              if (t1 == 0 && t2 == 0 && t3 == 0) continue;
              V3<float> t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
              V3<float> y = MG::modulo_lat(vx::rt::matmul(si, x + t - origin));
              bool seen = false;
              // A translated point counts as known when its coordinates differ from a stored one
              // by less than 0.002 in total.
              for (int q = 1; q <= np && !seen; ++q) {
                V3<float> d = y - point(pl, q);
                seen = std::fabs(d(1)) + std::fabs(d(2)) + std::fabs(d(3)) < 0.002f;
              }
              if (seen) continue;
              ++np;
              set_point(pl, np, y);
              if (dbg) debug_line(np, b, x, y);
            }
      }
    }
    number_orbits(group, pl, np);
    // The first orbit keeps the bare name and the others get a letter. Codes 1, 1, 2, 1, 3 give
    // three atoms: point 1 as "Fe", point 3 as "Fea" and point 5 as "Feb". As the codes rise by
    // one, a code above highest is always the next orbit. n goes up with each entry, so it equals
    // the size of work.
    work.push_back({vx::rt::Text<20>(b.view()), point(pl, 1)});
    int letter = 1, highest = 1;
    for (int q = 2; q <= np; ++q) {
      if (pl.Codes(q) <= highest) continue;
      ++n;
      work.push_back({vx::rt::Text<20>(vx::rt::trim(b.view()) + Letters[letter - 1]), point(pl, q)});
      letter = letter == 26 ? 1 : letter + 1;
      ++highest;
    }
  }

  int status = 0;
  ORVL_Atoms::Allocate_Atom_List(n, result, status);
  if (status != 0) {
    if (dbg) vx::rt::write(Debug_Unit, "(a,i4,a)", "  Error on Allocate_Atom_List for ", n, " atoms");
  } else {
    const int general = std::max(1, group.Multiplicity);
    vx::rt::Mat<float> orbit(3, 192);
    for (int j = 1; j <= n; ++j) {
      ORVL_Atoms::Atom_Record& a = result.Atoms(j);
      a.Position = work[static_cast<size_t>(j - 1)].x;
      a.Label = work[static_cast<size_t>(j - 1)].label;
      int count = 0;
      CS::Equivalent_Positions(a.Position, group, count, orbit);
      a.Multiplicity = count;
      // The occupancy is the site multiplicity over the general one: 4 positions in a group of 8
      // give 0.5. An occupancy held by the source atoms is not carried over.
      a.Occupancy = static_cast<float>(count) / static_cast<float>(general);
    }
  }
  Release_Point_List(pl);
  finish();
}

// The rows of m are the new axes in terms of the old. Source points are repeated over enough old
// cells to fill the new one, and repeats are dropped. The target must already be allocated, as it
// is not enlarged here. failure is 1 for a singular matrix or a full target, and 0 otherwise.
void Transform_Point_List(const M3<float>& m, const V3<float>& origin, const Point_List& source, Point_List& target,
                          int& failure) {
  failure = 0;
  M3<float> mi{};
  VG::Invert_R3(m, mi, failure);
  if (failure != 0) {
    failure = 1;
    return;
  }
  // Writing into the list being read would overwrite points not yet taken.
  Point_List copy;
  const Point_List& src = (&source == &target) ? (copy = source) : source;
  const M3<float> mit = vx::rt::transpose(mi);

  const V3<float> r1 = m.row(1), r2 = m.row(2), r3 = m.row(3);
  // These are the corners of the new cell in old coordinates, with the origin covered by the
  // starting value 0. Rows (1,1,0), (-1,1,0), (0,0,1) give translations from -1 to 1 along the
  // first axis, 0 to 2 along the second and 0 to 1 along the third.
  const V3<float> vertices[7] = {r1, r2, r3, r1 + r2, r1 + r3, r2 + r3, r1 + r2 + r3};
  int lo[3], hi[3];
  for (int l = 1; l <= 3; ++l) {
    float mn = 0.0f, mx = 1.0f;
    for (const V3<float>& v : vertices) {
      mn = std::min(mn, v(l));
      mx = std::max(mx, v(l));
    }
    lo[l - 1] = static_cast<int>(std::lround(mn));
    hi[l - 1] = static_cast<int>(std::lround(mx));
  }

  const int capacity = room(target);
  const int points = std::max(0, std::min(src.Count, room(src)));
  int count = 0;
  for (int j = 1; j <= points; ++j) {
    const V3<float> x = point(src, j);
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          V3<float> t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
          V3<float> y = MG::modulo_lat(vx::rt::matmul(mit, x + t - origin));
          bool seen = false;
          // With "P" whole-number shifts alone count as equal, so 0.9999 and 0 can match across
          // the cell edge while centred copies stay separate points.
          for (int q = count; q >= 1 && !seen; --q) seen = CS::Is_Lattice_Translation(point(target, q) - y, "P");
          if (seen) continue;
          if (count >= capacity) {
            // The count is set before leaving, so the points stored up to here remain usable
            // although the call reports failure.
            target.Count = count;
            failure = 1;
            set_error(std::string(" => Too many distances around atom: ").append(src.Names(j).trimmed()));
            return;
          }
          ++count;
          set_point(target, count, y);
          // The number is the place in the whole target list, not a count per source point, and
          // the format follows its digits so that no blanks enter the name. base_name takes such a
          // suffix off again.
          const char* f = count < 10 ? "(i1)" : (count < 100 ? "(i2)" : "(i3)");
          target.Names(count) = vx::rt::trim(src.Names(j).view()) + "_" + vx::rt::sformat(f, count);
        }
  }
  target.Count = count;
}

}  // namespace ORVL_Geometry_Calculations
