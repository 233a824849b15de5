// Geometry module: distances and angles with standard deviations as restraint lines, CIF geometry loops and a
// listing.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Geometry_Calculations {

using ORVL_Atoms::Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::V3;

namespace {

using detail::Site;

void out(int unit, const std::string& s) { vx::rt::write(unit, "(a)", s); }

// Texts joined by append: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal put before a temporary string.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string r;
  for (std::string_view p : parts) r.append(p);
  return r;
}

// The 6-character form of a label: one-character labels shifted by two blanks, those of 2 to 5 by one.
std::string six(const Text<20>& label) {
  // An empty label and one of six or more characters get no shift. For example "C" becomes two
  // blanks, "C" and three blanks, while "Fe1" becomes one blank, "Fe1" and two blanks, so labels
  // line up in the listing.
  std::string l = vx::rt::trim(std::string(label.view()));
  const std::size_t n = l.size();
  if (n == 1)
    l = "  " + l;
  else if (n >= 2 && n <= 5)
    l = " " + l;
  return vx::rt::fit(l, 6);
}

std::string value_sigma(float v, float s) {
  Text<20> t;
  ORVL_Text_Tools::Value_Sigma_Text(v, s, t);
  return std::string(t.view());
}

// A listing field of a value and its su: padded to its width, widened rather than cut, so that the su is
// whole and the next field never touches it.
std::string at_least(const std::string& text, std::size_t width) {
  std::string t = vx::rt::trim(text);
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

// The blanks are trimmed off because the DFIX and AFIX lines append this code directly to an atom
// label.
std::string symmetry_code(int op, const V3<float>& t) {
  Text<40> c;
  ORVL_Crystallographic_Symmetry::Symmetry_Code_Text(op, t, c);
  return vx::rt::trim(std::string(c.view()));
}

// " j_abc" of the CIF loops: the operator and each translation as the digit nint(t + 5).
std::string cif_code(int op, const V3<float>& t) {
  // Operator 2 with translation (0, 1, -1) gives "   2_564", since 0, 1 and -1 become 5, 6 and 4.
  // One digit has room for translations from -5 to 4.
  std::string s = vx::rt::sformat("(a,i3,a)", " ", op, "_");
  for (int l = 1; l <= 3; ++l) s += vx::rt::sformat("(i1)", vx::rt::nint(t(l) + 5.0f));
  return s;
}

// First-order standard deviation of a function of the Cartesian positions of sites, given its Cartesian
// gradient at each site and its derivative by each cell parameter. The gradient at a site goes back through
// the operator to the fractional coordinates of its atom, so images of one atom add their effects before
// they are squared and a rotated image takes the deviations of the right coordinates.
double propagated_sigma(const Cell_Type& cell, const Atom_List& atoms, const std::vector<Site>& sites,
                       const std::vector<V3<double>>& gradients, const vx::rt::Arr3<float>& derivatives) {
  // The two vectors run in parallel: by_atom[k] holds the summed gradient of the atom numbered
  // seen[k]. A linear search is enough because the callers pass two or three sites.
  std::vector<int> seen;
  std::vector<V3<double>> by_atom;
  for (std::size_t s = 0; s < sites.size(); ++s) {
    // Fractional gradient of the site, then through the rotation to its atom's coordinates.
    V3<double> gf{};
    // Cr_Orth_cel takes fractional to Cartesian coordinates, so by the chain rule a gradient goes
    // the other way through its transpose, hence the index order (m, c) with the sum over m.
    for (int c = 1; c <= 3; ++c)
      for (int m = 1; m <= 3; ++m) gf(c) += static_cast<double>(cell.Cr_Orth_cel(m, c)) * gradients[s](m);
    V3<double> ga = gf;
    // A null rotation stands for the identity, as for the central atom in Write_Restraints_File.
    // Otherwise an image is R x + t, so the gradient by x is the transpose of R times the gradient
    // at the image, and t drops out.
    if (sites[s].rotation) {
      const M3<int>& r = *sites[s].rotation;
      for (int c = 1; c <= 3; ++c) {
        ga(c) = 0.0;
        for (int m = 1; m <= 3; ++m) ga(c) += static_cast<double>(r(m, c)) * gf(m);
      }
    }
    // Take a bond from an atom to its own image through an inversion centre. The gradients are -u
    // and u, the inversion turns the second into -u, and the sum is -2u. The deviation is then
    // twice that of the atom along the bond, not the square root of two times it, which is what
    // squaring the two sites separately would give.
    const auto it = std::find(seen.begin(), seen.end(), sites[s].atom);
    if (it == seen.end()) {
      seen.push_back(sites[s].atom);
      by_atom.push_back(ga);
    } else {
      V3<double>& g = by_atom[static_cast<std::size_t>(it - seen.begin())];
      for (int c = 1; c <= 3; ++c) g(c) += ga(c);
    }
  }
  // Position_Sigma is in fractional units, matching the fractional gradients. The coordinates are
  // treated as uncorrelated, so their squared contributions simply add.
  double var = 0.0;
  for (std::size_t a = 0; a < seen.size(); ++a) {
    const V3<float>& s = atoms.Atoms(seen[a]).Position_Sigma;
    for (int c = 1; c <= 3; ++c) {
      const double t = by_atom[a](c) * static_cast<double>(s(c));
      var += t * t;
    }
  }
  // Parameters 1 to 3 are the cell lengths and 4 to 6 the angles. The angle deviations are stored
  // in degrees and turned to radians here, so the derivatives for p = 4 to 6 have to be per
  // radian.
  for (int p = 1; p <= 6; ++p) {
    const double q = p <= 3 ? static_cast<double>(cell.Length_Sigmas(p))
                            : static_cast<double>(cell.Angle_Sigmas(p - 3)) * detail::Rad_Per_Deg;
    if (q == 0.0) continue;
    // The effects of one cell parameter on all sites are summed with their signs before squaring,
    // because a change of the cell moves the sites together. dm is the shift of the site along
    // Cartesian axis m per unit of parameter p, taken at the image position and not at the atom's
    // own.
    double dp = 0.0;
    for (std::size_t s = 0; s < sites.size(); ++s)
      for (int m = 1; m <= 3; ++m) {
        double dm = 0.0;
        for (int c = 1; c <= 3; ++c)
          dm += static_cast<double>(derivatives(m, c, p)) * static_cast<double>(sites[s].x(c));
        dp += gradients[s](m) * dm;
      }
    var += dp * dp * q * q;
  }
  return std::sqrt(var);
}

// Works in double from single precision input, so that differences of nearby positions lose no
// more than the input already lost.
V3<double> cartesian(const Cell_Type& cell, const V3<float>& x) {
  V3<double> r{};
  for (int m = 1; m <= 3; ++m)
    for (int c = 1; c <= 3; ++c) r(m) += static_cast<double>(cell.Cr_Orth_cel(m, c)) * static_cast<double>(x(c));
  return r;
}

}  // namespace

namespace detail {

// The distance grows fastest when b moves along the unit vector u from a to b, and when a moves
// the opposite way, so the gradients are u and -u. Exchanging a and b leaves the result unchanged.
// Coinciding sites have no direction and return zero before the division by d.
float Distance_Sigma(const Cell_Type& cell, const Atom_List& atoms, const vx::rt::Arr3<float>& der, const Site& a,
                     const Site& b) {
  const V3<double> pa = cartesian(cell, a.x), pb = cartesian(cell, b.x);
  V3<double> u{pb(1) - pa(1), pb(2) - pa(2), pb(3) - pa(3)};
  const double d = std::sqrt(u(1) * u(1) + u(2) * u(2) + u(3) * u(3));
  if (d <= 0.0) return 0.0f;
  for (int c = 1; c <= 3; ++c) u(c) /= d;
  const V3<double> ga{-u(1), -u(2), -u(3)};
  return static_cast<float>(propagated_sigma(cell, atoms, {a, b}, {ga, u}, der));
}

// Deviation in degrees of the angle at b, the middle site, between the arms to a and c. It is zero
// when an arm is shorter than 1e-6 or the angle is straight or zero, since the gradient divides by
// both the arm lengths and the sine.
float Angle_Sigma(const Cell_Type& cell, const Atom_List& atoms, const vx::rt::Arr3<float>& der, const Site& a,
                  const Site& b, const Site& c) {
  const V3<double> pa = cartesian(cell, a.x), pb = cartesian(cell, b.x), pc = cartesian(cell, c.x);
  V3<double> u{pa(1) - pb(1), pa(2) - pb(2), pa(3) - pb(3)};
  V3<double> v{pc(1) - pb(1), pc(2) - pb(2), pc(3) - pb(3)};
  const double nu = std::sqrt(u(1) * u(1) + u(2) * u(2) + u(3) * u(3));
  const double nv = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
  if (nu < 1.0e-6 || nv < 1.0e-6) return 0.0f;
  for (int l = 1; l <= 3; ++l) {
    u(l) /= nu;
    v(l) /= nv;
  }
  // Rounding can leave the cosine just outside -1 to 1. Without the clamp the next square root
  // could take a negative number.
  const double cs = std::clamp(u(1) * v(1) + u(2) * v(2) + u(3) * v(3), -1.0, 1.0);
  const double sn = std::sqrt(1.0 - cs * cs);
  if (sn < 1.0e-8) return 0.0f;
  V3<double> ga{}, gb{}, gc{};
  // With u = (1,0,0), v = (0,1,0) and nu = 2, the cosine is 0 and the sine 1, so ga = (0, -0.5,
  // 0): moving a towards c by a small step closes the angle by half that step in radians. The
  // gradient at b is minus the sum of the others because shifting all three sites together leaves
  // the angle as it is.
  for (int l = 1; l <= 3; ++l) {
    ga(l) = (cs * u(l) - v(l)) / (nu * sn);
    gc(l) = (cs * v(l) - u(l)) / (nv * sn);
    gb(l) = -ga(l) - gc(l);
  }
  return static_cast<float>(detail::Deg_Per_Rad * propagated_sigma(cell, atoms, {a, b, c}, {ga, gb, gc}, der));
}

// Gives the three angles of the triangle i, l, m in degrees. The points come in the order i, l, m
// but the angles go out in the order i, m, l, so a call must keep to both orders. Each angle is
// computed from the positions, not as 180 minus the other two.
void Triangle_Angles(const Cell_Type& cell, const V3<float>& xi, const V3<float>& xl, const V3<float>& xm,
                     float& a_i, float& a_m, float& a_l) {
  const V3<double> pi = cartesian(cell, xi), pl = cartesian(cell, xl), pm = cartesian(cell, xm);
  const auto at = [](const V3<double>& a, const V3<double>& b, const V3<double>& c) {
    const double u1 = a(1) - b(1), u2 = a(2) - b(2), u3 = a(3) - b(3);
    const double v1 = c(1) - b(1), v2 = c(2) - b(2), v3 = c(3) - b(3);
    const double w1 = u2 * v3 - u3 * v2, w2 = u3 * v1 - u1 * v3, w3 = u1 * v2 - u2 * v1;
    // The length of the cross product and the dot product carry the same factor, the product of
    // the arm lengths, so atan2 needs no division. It also stays accurate near 0 and 180 degrees,
    // where an arc cosine loses digits.
    const double sn = std::sqrt(w1 * w1 + w2 * w2 + w3 * w3), cs = u1 * v1 + u2 * v2 + u3 * v3;
    // The positions are single precision: a sine below what their rounding leaves is a straight (or zero) angle,
    // as at a centre of symmetry, where the two images of one atom differ from exact opposites only by rounding.
    const double lengths = std::sqrt((u1 * u1 + u2 * u2 + u3 * u3) * (v1 * v1 + v2 * v2 + v3 * v3));
    // Two coinciding points also end here: sine and lengths are both zero, the test holds through
    // its equality, and the angle is returned as 0.
    if (sn <= 1.0e-6 * lengths) return cs < 0.0 ? 180.0f : 0.0f;
    return static_cast<float>(detail::Deg_Per_Rad * std::atan2(sn, cs));
  };
  a_i = at(pl, pi, pm);
  a_m = at(pi, pm, pl);
  a_l = at(pi, pl, pm);
}

}  // namespace detail

namespace {

// The frame code is the cell's own, so that these derivatives refer to the same Cartesian axes as
// Cr_Orth_cel. With another frame, the cell part of a deviation would be mixed up with a wrong
// orientation.
vx::rt::Arr3<float> listing_derivatives(const Cell_Type& cell) {
  vx::rt::Arr3<float> der;
  ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives(cell, der, cell.Frame_Code.view());
  return der;
}

}  // namespace

// The distance is formed in single precision from the coordinate difference, while the deviation
// goes through Distance_Sigma in double. The sites point at the rotations inside a and b, which
// therefore must stay in place for the length of the call. The derivatives are worked out again on
// each call.
void Row_Distance_And_Sigma(const Cell_Type& cell, const Atom_List& atoms, const Row_Point& a, const Row_Point& b,
                            float& d, float& sd) {
  // The distance as the neighbour search measures it, from the first point.
  const V3<float> dx{b.x(1) - a.x(1), b.x(2) - a.x(2), b.x(3) - a.x(3)};
  V3<float> r{};
  for (int m = 1; m <= 3; ++m)
    r(m) = cell.Cr_Orth_cel(m, 1) * dx(1) + cell.Cr_Orth_cel(m, 2) * dx(2) + cell.Cr_Orth_cel(m, 3) * dx(3);
  d = std::sqrt(r(1) * r(1) + r(2) * r(2) + r(3) * r(3));
  const vx::rt::Arr3<float> der = listing_derivatives(cell);
  sd = detail::Distance_Sigma(cell, atoms, der, Site{a.atom, &a.rotation, a.x}, Site{b.atom, &b.rotation, b.x});
}

void Row_Angle_And_Sigma(const Cell_Type& cell, const Atom_List& atoms, const Row_Point& a, const Row_Point& b,
                         const Row_Point& c, float& angle, float& sigma) {
  float at_b = 0.0f, at_c = 0.0f, at_a = 0.0f;
  // The vertex b goes in as the first point, so the wanted angle comes back in the first output.
  // The angles at a and c are computed too but not used.
  detail::Triangle_Angles(cell, b.x, a.x, c.x, at_b, at_c, at_a);
  angle = at_b;
  const vx::rt::Arr3<float> der = listing_derivatives(cell);
  sigma = detail::Angle_Sigma(cell, atoms, der, Site{a.atom, &a.rotation, a.x}, Site{b.atom, &b.rotation, b.x},
                              Site{c.atom, &c.rotation, c.x});
}

namespace {

// Two distance lines repeat each other when columns 1-4 and 7-10 hold the same two labels (in either order)
// and columns 51 on are equal: the key of a line is its two labels in a fixed order with those columns.
std::string repeat_key(std::string_view line) {
  // Offsets count from 0, so part(50, 82) starts at column 51. A field that begins beyond the end
  // of the line is empty instead of out of range.
  const auto part = [&](std::size_t p, std::size_t n) {
    return vx::rt::trim(std::string(p >= line.size() ? std::string_view() : line.substr(p, std::min(n, line.size() - p))));
  };
  std::string a = part(0, 4), b = part(6, 4);
  // Ordering the labels gives C1-O1 and O1-C1 the same key. The line breaks put between the fields
  // keep neighbouring texts from running together into a key that another pair could also form.
  if (b < a) std::swap(a, b);
  return a.append(1, '\n').append(b).append(1, '\n').append(part(50, 82));
}

// distances and dfix grow together, one entry each per kept distance, which is why write_summary
// uses one count for both. distance_keys holds the repeat_key of the kept lines and must be
// updated with them.
struct Restraint_Lists {
  std::vector<std::string> distances, dfix, afix;
  std::unordered_set<std::string> distance_keys;
};

void write_summary(int unit, const Restraint_Lists& r) {
  const int nd = static_cast<int>(r.distances.size());
  out(unit, "");
  vx::rt::write(unit, "(a,i5)", "=> Total number of independent distances: ", nd);
  out(unit, "   List of possible restraints: ");
  out(unit, "");
  out(unit, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const std::string& l : r.distances) out(unit, join({"  ", vx::rt::trim(l)}));
  out(unit, "");
  out(unit, "   ========================================= ");
  out(unit, "   List of possible restraints in QVL format ");
  out(unit, "   ========================================= ");
  out(unit, "");
  out(unit, "");
  vx::rt::write(unit, "(a,i5)", "=> Total number of independent distance restraints: ", nd);
  for (const std::string& l : r.dfix) out(unit, vx::rt::trim(l));
  out(unit, "");
  vx::rt::write(unit, "(a,i5)", "=> Total number of possible angle restraints: ", static_cast<int>(r.afix.size()));
  for (const std::string& l : r.afix) out(unit, vx::rt::trim(l));
}

}  // namespace

// For each atom the neighbours within dmax go into Coordination_Table, and their distances are
// written or collected at once. Then, if dangl exceeds 0.001, pairs of those neighbours give the
// angles. Listing, restraint file and CIF are independent outputs, and the table is filled
// whichever are asked for. After a normal run the table stays allocated for the caller.
void Write_Restraints_File(float dmax, float dangl, const Cell_Type& cell, const Space_Group& group,
                           const Atom_List& atoms, std::optional<int> listing_unit, std::optional<int> restraints_unit,
                           std::optional<int> cif_unit, std::optional<std::string_view> file_name,
                           std::optional<float> rdmax, std::optional<float> ramin) {
  // This has to come before the allocation, because Err_Geom_Calc is tested right after it and an
  // error left from an earlier call would end this one.
  init_err_geom_calc();
  // rd limits the distances that become restraints and ra is the smallest angle that does, in
  // degrees. An rdmax above dmax changes nothing, since the search ends at dmax.
  const float rd = rdmax.value_or(dmax);
  const float ra = ramin.value_or(45.0f);
  // A listing unit below 1 counts as no listing. The other two units are used whenever they are
  // given.
  const bool listing = listing_unit.has_value() && *listing_unit >= 1;
  const int lun = listing ? *listing_unit : 0;
  const bool restraints = restraints_unit.has_value();
  const int run = restraints ? *restraints_unit : 0;
  const bool cif = cif_unit.has_value();
  const int cun = cif ? *cif_unit : 0;

  int room = 0;
  // room comes back as the number of neighbours the table can hold per atom. It sizes the kept
  // sites and is the limit at which the search below gives up.
  Allocate_Coordination_Table(atoms, group.Multiplicity, dmax, room);
  if (Err_Geom_Calc) return;
  Coordination_Table_Record& table = Coordination_Table;
  const int n = std::min(atoms.Atom_Count, atoms.Atoms.allocated() ? atoms.Atoms.size() : 0);
  const int nops = std::min(group.Multiplicity, group.Operators.allocated() ? group.Operators.size() : 0);

  // The derivatives follow the frame the cell's own matrix was built in, so both terms of a deviation
  // describe the same Cartesian axes.
  vx::rt::Arr3<float> der;
  ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives(cell, der, cell.Frame_Code.view());

  // Indexed by operator number from 1, so slot 0 is unused. The numbers are filled in when a
  // restraint file is asked for and stay 0 otherwise.
  std::vector<int> itnum(static_cast<std::size_t>(std::max(nops, 0)) + 1, 0);
  Restraint_Lists lists;
  if (restraints) {
    const std::string name =
        file_name.has_value() && !vx::rt::trim(std::string(*file_name)).empty() ? vx::rt::trim(std::string(*file_name))
                                                                          : std::string("ORVL_Restraints.tpcr");
    // An existing file of that name is replaced. If the opening fails the table is released and
    // nothing goes to the listing or the CIF.
    if (!vx::rt::open(run, name, {.status = "replace", .action = "write"}).ok()) {
      Err_Geom_Calc = true;
      Err_Geom_Calc_Mess = std::string("Error opening the file: ").append(name);
      Release_Coordination_Table();
      return;
    }
    for (const char* l :
         {" FILE with lines for soft distance and angle constraints (restraints).",
          " It is intended to help editing PCR files with restraints by pasting, ",
          " after correcting the values as wished, to the appropriate lines.  ",
          " Lines with repeated identical distances have been excluded because symmetry ",
          " already force a hard constraint.",
          " Accidental coincidences have also been excluded, check that in list of distances! ", "", " Warning! ",
          " Symmetry constrained angles have not been eliminated,", " this has to be performed by hand!", ""})
      out(run, l);
    // The rotation is looked up among numbers 25 to 36 for hexagonal axes and 1 to 24 for others.
    // Doing it once per operator saves repeating it for each distance.
    const bool hex = group.Hexagonal_Axes;
    for (int j = 1; j <= nops; ++j)
      ORVL_Crystallographic_Symmetry::Check_Standard_Rotations(group.Operators(j).Rotation, hex ? 25 : 1,
                                                                hex ? 36 : 24, itnum[static_cast<std::size_t>(j)]);
  }
  std::vector<std::string> cif_bonds, cif_angles;
  if (cif) {
    const std::string eq = "#=============================================================================#";
    out(cun, " ");
    out(cun, eq);
    out(cun, "#                      UNIT CELL INFORMATION                                  #");
    out(cun, eq);
    out(cun, join({"_symmetry_cell_setting                ", vx::rt::trim(std::string(group.Crystal_System.view()))}));
    out(cun, join({"_symmetry_space_group_name_H-M       '", vx::rt::trim(std::string(group.HM_Symbol.view())), "'"}));
    out(cun, join({"_symmetry_space_group_name_Hall      '", vx::rt::trim(std::string(group.Hall_Symbol.view())), "'"}));
    out(cun, " ");
    out(cun, "loop_");
    out(cun, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    for (int j = 1; j <= nops && j <= group.Operator_Texts.size(); ++j)
      out(cun, join({"'", vx::rt::trim(std::string(group.Operator_Texts(j).view())), "'"}));
    out(cun, " ");
    out(cun, eq);
    out(cun, "#                       MOLECULAR GEOMETRY                                    #");
    out(cun, eq);
  }

  // Common end for a full run and for one stopped by too many neighbours, so the restraint file
  // gets its summary and is closed in both cases. A failed close is reported, but not over an
  // error that was set before it.
  const auto finish = [&]() {
    if (restraints) {
      write_summary(run, lists);
      if (!vx::rt::close(run).ok() && !Err_Geom_Calc) {
        Err_Geom_Calc = true;
        Err_Geom_Calc_Mess = std::string("Error writing the file: ").append(vx::rt::unit_file(run));
      }
    }
  };

  const std::string hyphens67 = std::string(4, ' ').append(67, '-');
  std::vector<V3<float>> accepted;
  // Per kept neighbour of the current atom: its position and its site.
  std::vector<Site> kept(static_cast<std::size_t>(room) + 1);
  // The restraint tables give the whole translation, the operator's own part plus the lattice
  // shift. The CIF codes and symmetry_code take the lattice shift alone, as they also name the
  // operator.
  const auto op_translation = [&](int j, const V3<float>& t) {
    const V3<float>& tr = group.Operators(j).Translation;
    return V3<float>{t(1) + tr(1), t(2) + tr(2), t(3) + tr(3)};
  };

  for (int i = 1; i <= n; ++i) {
    const ORVL_Atoms::Atom_Record& ai = atoms.Atoms(i);
    const V3<float> xo = ai.Position;
    const Site centre{i, nullptr, xo};
    const std::string ni = six(ai.Label);
    const std::string li = std::string(ai.Label.view());
    if (listing) {
      out(lun, "");
      out(lun, "");
      out(lun, hyphens67);
      vx::rt::write(lun, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", ni, xo);
      out(lun, hyphens67);
      out(lun, "");
      out(lun, "");
      out(lun, " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
      out(lun, "");
      out(lun, "");
    }
    // Zero until the search has succeeded, so an atom whose search is cut short is left with no
    // neighbours on record.
    table.Coordination(i) = 0;
    int count = 0;
    // The search calls the second function for each image it finds, and a return of false from
    // there stops it and makes complete false.
    const bool complete = detail::Search_Neighbours(
        cell, group, nops, false, n, [&](int k) { return atoms.Atoms(k).Position; }, xo, dmax, accepted,
        [&](const detail::Neighbour_Image& im) {
          const int k = im.atom, j = im.op;
          const Site site{k, &group.Operators(j).Rotation, im.position};
          const float d = im.distance;
          const float sd = detail::Distance_Sigma(cell, atoms, der, centre, site);
          ++count;
          // Tested before anything is stored, since the table columns and kept both end at room.
          if (count > room) return false;
          table.Distances(count, i) = d;
          table.Distance_Sigmas(count, i) = sd;
          table.Neighbour_Atoms(count, i) = k;
          table.Neighbour_Operators(count, i) = j;
          for (int l = 1; l <= 3; ++l) table.Translations(l, count, i) = im.translation(l);
          kept[static_cast<std::size_t>(count)] = site;
          const std::string nk = six(atoms.Atoms(k).Label);
          if (listing) {
            Text<40> tt;
            ORVL_Text_Tools::Short_Fraction_Vector_Text(im.translation, tt);
            vx::rt::write(lun, "(a,3i4,a,a,a,a,a,a,3F8.4,a,t85,a)", " ", i, k, j, "  (", ni, ")-(", nk, "):",
                          at_least(value_sigma(d, sd), 12), im.position, std::string("  ").append(tt.view()),
                          group.Operator_Texts(j).trimmed());
          }
          if (restraints && d <= rd) {
            // repeat_key depends on this layout: labels in columns 1-4 and 7-10, then 5 + 30 + 5
            // columns up to 50, and distance and deviation from column 51. A change of the format
            // needs the same change there.
            const std::string line =
                vx::rt::sformat("(a4,2x,a4,i5,3f10.5,5x,2f7.4)", li, std::string(atoms.Atoms(k).Label.view()),
                                itnum[static_cast<std::size_t>(j)], op_translation(j, im.translation), d, sd);
            // The insertion succeeds for the first line with a given key. A second C1-O1 distance
            // with the same value and deviation to four decimals is dropped, even if it comes from
            // a different operator.
            if (lists.distance_keys.insert(repeat_key(line)).second) {
              lists.distances.push_back(line);
              lists.dfix.push_back(vx::rt::sformat("(a,2f9.5)", "DFIX ", d, sd) + "  " + vx::rt::trim(li) + "  " +
                                   vx::rt::trim(std::string(atoms.Atoms(k).Label.view())) + symmetry_code(j, im.translation));
            }
          }
          // At most 1500 bonds are collected for the CIF, and later ones are left out without an
          // error. Neither rd nor the test for repeats applies here.
          if (cif && cif_bonds.size() < 1500) {
            std::string code = vx::rt::fit(cif_code(j, im.translation) + " ?", 18);
            cif_bonds.push_back(li + "  " + std::string(atoms.Atoms(k).Label.view()) + " " + value_sigma(d, sd) +
                                code);
          }
          return true;
        });
    // Ends the whole run, not just this atom. The restraint file is completed with what was
    // collected so far, but the CIF loops, written at the very end, are not.
    if (!complete) {
      Err_Geom_Calc = true;
      Err_Geom_Calc_Mess = std::string(" => Too many distances around atom: ").append(ni);
      finish();
      return;
    }
    table.Coordination(i) = count;

    // Goes on to the next atom, so a dangl of zero still gives all the distances.
    if (dangl <= 0.001f) continue;
    if (restraints) out(run, "=> Help for possible angle restraints around atom " + li);
    if (listing) detail::Write_Angles_Heading(lun, ni, xo);
    // The pairs refer to neighbours 1 to count of atom i, so the table columns and kept must be
    // filled before this. A return inside the function skips one pair.
    detail::For_Each_Angle_Pair(i, count, dangl, [&](int l, int m, float dl, float dm) {
      const Site& sl = kept[static_cast<std::size_t>(l)];
      const Site& sm = kept[static_cast<std::size_t>(m)];
      const float dlm = Cell_Distance(sl.x, sm.x, cell);
      // Two neighbours at the same place make no triangle.
      if (dlm < 1.0e-4f) return;
      const float sdl = table.Distance_Sigmas(l, i), sdm = table.Distance_Sigmas(m, i);
      const float sdlm = detail::Distance_Sigma(cell, atoms, der, sm, sl);
      float a_i = 0.0f, a_m = 0.0f, a_l = 0.0f;
      detail::Triangle_Angles(cell, xo, sl.x, sm.x, a_i, a_m, a_l);
      // The site in the middle is the vertex: the central atom for s_i, then m, then l, matching
      // a_i, a_m and a_l.
      const float s_i = detail::Angle_Sigma(cell, atoms, der, sl, centre, sm);
      const float s_m = detail::Angle_Sigma(cell, atoms, der, centre, sm, sl);
      const float s_l = detail::Angle_Sigma(cell, atoms, der, centre, sl, sm);
      const int kl = table.Neighbour_Atoms(l, i), km = table.Neighbour_Atoms(m, i);
      const std::string nl = six(atoms.Atoms(kl).Label), nm = six(atoms.Atoms(km).Label);
      const int jl = table.Neighbour_Operators(l, i), jm = table.Neighbour_Operators(m, i);
      const V3<float> tl{table.Translations(1, l, i), table.Translations(2, l, i), table.Translations(3, l, i)};
      const V3<float> tm{table.Translations(1, m, i), table.Translations(2, m, i), table.Translations(3, m, i)};

      if (listing) {
        out(lun, "");
        // Here atom 2 is the central atom: d12 runs from l to it, d23 from it to m, and d13 joins
        // the two neighbours.
        out(lun, join({"     Atm-1   Atm-2   Atm-3           ", at_least(join({" d12 =", value_sigma(dl, sdl)}), 21),
                       at_least(join({"  d23 =", value_sigma(dm, sdm)}), 21),
                       at_least(join({"   d13 =", value_sigma(dlm, sdlm)}), 21)}));
        const auto t12 = [&](float a, float s) { return at_least(value_sigma(a, s), 12); };
        out(lun, "    (" + nl + ")-(" + ni + ")-(" + nm + "):" + t12(a_i, s_i));
        out(lun, "    (" + ni + ")-(" + nm + ")-(" + nl + "):" + t12(a_m, s_m));
        out(lun, "    (" + ni + ")-(" + nl + ")-(" + nm + "):" + t12(a_l, s_l));
        vx::rt::write(lun, "(a,a,a,3f9.5,a,a,a,3f9.5)", "         (", nl, ") :", sl.x, "  (", nm, ") :", sm.x);
      }

      if (restraints) {
        const int il = itnum[static_cast<std::size_t>(jl)], im = itnum[static_cast<std::size_t>(jm)];
        const V3<float> Tl = op_translation(jl, tl), Tm = op_translation(jm, tm);
        const char* tab = "(a6,1x,a6,1x,a6,1x,i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)";
        // Plain means that the neighbour is the listed atom itself, with rotation number 1 and no
        // translation to within 0.001. The first atom of a restraint line carries no symmetry, so
        // a neighbour can stand there just when it is plain.
        const bool l_plain = il == 1 && std::fabs(Tl(1)) + std::fabs(Tl(2)) + std::fabs(Tl(3)) < 0.001f;
        const bool m_plain = im == 1 && std::fabs(Tm(1)) + std::fabs(Tm(2)) + std::fabs(Tm(3)) < 0.001f;
        if (a_l >= ra) vx::rt::write(run, tab, li, nl, nm, il, im, Tl, Tm, a_l, s_l);
        if (a_m >= ra) vx::rt::write(run, tab, li, nm, nl, im, il, Tm, Tl, a_m, s_m);
        // The operators and translations on a line belong to its second and third atoms. The
        // second is the central atom here, with number 1 and Tl, which is zero within the
        // tolerance. If both neighbours are plain the angle is written from either end, and if
        // neither is, it is left out.
        if (a_i >= ra && l_plain) vx::rt::write(run, tab, vx::rt::fit(vx::rt::adjustl(nl), 6), li, nm, 1, im, Tl, Tm, a_i, s_i);
        if (a_i >= ra && m_plain) vx::rt::write(run, tab, vx::rt::fit(vx::rt::adjustl(nm), 6), " " + li, nl, 1, il, Tm, Tl, a_i, s_i);

        const std::string cl = symmetry_code(jl, tl), cm = symmetry_code(jm, tm);
        const std::string Li = vx::rt::trim(li), Nl = vx::rt::trim(nl), Nm = vx::rt::trim(nm);
        std::vector<std::string> fresh;
        const auto afix = [&](float a, float s, const std::string& text) {
          fresh.push_back(vx::rt::sformat("(a,2f9.3)", "AFIX ", a, s) + text);
        };
        if (a_l >= ra) afix(a_l, s_l, "  " + Li + " " + Nl + cl + " " + Nm + cm);
        if (a_m >= ra) afix(a_m, s_m, "  " + Li + " " + Nm + cm + " " + Nl + cl);
        if (a_i >= ra && l_plain) afix(a_i, s_i, " " + Nl + "  " + Li + " " + Nm + cm);
        if (a_i >= ra && m_plain) afix(a_i, s_i, " " + Nm + "  " + Li + " " + Nl + cl);
        const bool first = lists.afix.empty();
        for (const std::string& f : fresh) {
          if (!first) {
            // The key runs through the first underscore, so it covers the angle, its deviation and
            // the labels before that point. What follows, such as the rest of a symmetry code,
            // does not make a line new. A text without an underscore is compared as a whole.
            const std::size_t u = f.find('_');
            const std::string key = u == std::string::npos ? vx::rt::trim(f) : f.substr(0, u + 1);
            const bool repeated = std::any_of(lists.afix.begin(), lists.afix.end(), [&](const std::string& s) {
              return s.compare(0, key.size(), key) == 0;
            });
            if (repeated) continue;
          }
          lists.afix.push_back(f);
        }
      }

      // The limit of 45 degrees is fixed here and does not follow ramin. The two codes belong to
      // the outer atoms l and m, and the central atom needs none.
      if (cif && cif_angles.size() < 6000 && a_i > 45.0f) {
        cif_angles.push_back(nl + " " + ni + " " + nm + value_sigma(a_i, s_i) + " " + vx::rt::trim(cif_code(jl, tl)) + " " +
                             vx::rt::trim(cif_code(jm, tm)) + " ?");
      }
    });
  }

  finish();
  if (cif) {
    // Bonds and angles come up by turns, atom by atom, while a CIF loop has to be in one piece, so
    // both were held back until now. An empty list writes no heading, because a loop without
    // values is not valid CIF.
    if (!cif_bonds.empty()) {
      for (const char* l : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                            "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
        out(cun, l);
      for (const std::string& l : cif_bonds) out(cun, vx::rt::trim(l));
    }
    if (!cif_angles.empty()) {
      for (const char* l : {"", "loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                            "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                            "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
        out(cun, l);
      for (const std::string& l : cif_angles) out(cun, vx::rt::trim(l));
    }
  }
}

}  // namespace ORVL_Geometry_Calculations
