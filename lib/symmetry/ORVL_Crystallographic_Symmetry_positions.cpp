// Positions under a group: multiplicity, occupancy, orbits, stabilisers, products and orbit texts.
#include <cmath>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

// The smaller of multiplicity and table size bounds the operator loops below. Without a table it
// is 0, and those loops, which start at 2, do not run.
int operator_count(const Space_Group& g) {
  if (!g.Operators.allocated()) return 0;
  return g.Multiplicity < g.Operators.ubound() ? g.Multiplicity : g.Operators.ubound();
}

V3<float> column(const Mat<float>& m, int j) { return V3<float>{m(1, j), m(2, j), m(3, j)}; }
void set_column(Mat<float>& m, int j, const V3<float>& v) {
  for (int i = 1; i <= 3; ++i) m(i, j) = v(i);
}

// Outputs too small for a whole orbit are given room for one, so no write falls outside them.
void ensure_columns(Mat<float>& m, int needed) {
  // A matrix that is large enough is kept with its old contents, so columns beyond the orbit may
  // hold earlier values. A new one is made when the size is short or an index does not start at 1.
  if (!m.allocated() || m.ubound(1) < 3 || m.ubound(2) < needed || m.lbound(1) != 1 || m.lbound(2) != 1)
    m.allocate(3, needed, 0.0f);
}
void ensure_size(Vec<int>& v, int needed) {
  if (!v.allocated() || v.lbound() != 1 || v.ubound() < needed) v.allocate(needed, 0);
}

// Classes of the orbit of x modulo the group's lattice, as the multiplicity counts them.
int distinct_images(const V3<float>& x, const Space_Group& g) {
  int n = operator_count(g);
  std::vector<V3<float>> kept;
  // The position itself stands for operator 1, which is why the loop starts at 2; operator 1 has
  // to be the identity.
  kept.push_back(x);
  for (int k = 2; k <= n; ++k) {
    V3<float> y = detail::reduced(Apply_Operator(g.Operators(k), x));
    bool found = false;
    // An image is new only if it differs from all kept ones by more than a lattice translation.
    // With identity and inversion, the origin gives one class and a general position two.
    for (const V3<float>& p : kept)
      if (detail::group_lattice_translation(p - y, g, g.Lattice_Letter.view())) {
        found = true;
        break;
      }
    if (!found) kept.push_back(y);
  }
  return static_cast<int>(kept.size());
}

}  // namespace

int Position_Multiplicity(const V3<float>& x, const Space_Group& g) {
  // The comparison tolerance is shared state: it is set to 0.001 for the count and put back right
  // after. A return between the two calls would leave it changed for later code.
  orvl_math_general::set_epsg(0.001f);
  int m = distinct_images(x, g);
  orvl_math_general::set_epsg_default();
  // Images that differ by a centring vector were counted as one class, so the factor restores
  // them: one class with four centring vectors has multiplicity 4.
  return m * g.Centring_Count;
}

float Site_Occupancy_Factor(const V3<float>& x, const Space_Group& g) {
  if (g.Multiplicity < 1) {
    // A quotient by the general multiplicity needs a group with operators.
    detail::set_error(" No symmetry operators are given");
    return 0.0f;
  }
  orvl_math_general::set_epsg(0.001f);
  int m = distinct_images(x, g);
  orvl_math_general::set_epsg_default();
  // The quotient is site multiplicity over general multiplicity: 4 of 192 gives 1/48, and a
  // general position gives 1.
  return static_cast<float>(m * g.Centring_Count) / static_cast<float>(g.Multiplicity);
}

namespace {
// Common body of both public overloads; op_numbers is null when the caller does not want the
// operator numbers.
void equivalent_positions(const V3<float>& x, const Space_Group& g, int& n, Mat<float>& orbit, Vec<int>* op_numbers,
                          bool merge, bool around, bool keep) {
  int count = operator_count(g);
  int room = count > 1 ? count : 1;
  ensure_columns(orbit, room);
  if (op_numbers) ensure_size(*op_numbers, room);
  // A duplicate has to pass the lattice test for both letters. With merge they are the same, so
  // centring copies collapse into one; with "P" only whole-cell shifts count and the copies stay
  // in the orbit.
  std::string letter2 = merge ? g.Lattice_Letter.str() : std::string("P");
  n = 1;
  set_column(orbit, 1, x);
  if (op_numbers) (*op_numbers)(1) = 1;
  for (int k = 2; k <= count; ++k) {
    V3<float> y = Apply_Operator(g.Operators(k), x);
    // With keep the image stays where the operator puts it, perhaps in a neighbouring cell; the
    // duplicate test still works because it looks at differences modulo the lattice.
    if (!keep) y = detail::reduced(y);
    bool duplicate = false;
    for (int j = 1; j <= n && !duplicate; ++j) {
      V3<float> d = column(orbit, j) - y;
      duplicate = detail::group_lattice_translation(d, g, g.Lattice_Letter.view()) &&
                  detail::group_lattice_translation(d, g, letter2);
    }
    if (duplicate) continue;
    if (n >= orbit.ubound(2)) break;
    ++n;
    set_column(orbit, n, y);
    // The number kept is that of the first operator producing the position; later ones leading to
    // the same place are dropped as duplicates.
    if (op_numbers) (*op_numbers)(n) = k;
  }
  // Done after the search, and for the first column too. One cell is subtracted once: 0.75 becomes
  // -0.25 and 0.5 becomes -0.5, but an unreduced 1.75 becomes 0.75.
  if (around)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= 3; ++i)
        if (orbit(i, j) >= 0.5f) orbit(i, j) = orbit(i, j) - 1.0f;
}
}  // namespace

void Equivalent_Positions(const V3<float>& x, const Space_Group& g, int& n, Mat<float>& orbit, Vec<int>& op_numbers,
                          std::optional<bool> merge_centring, std::optional<bool> around_origin,
                          std::optional<bool> keep_unreduced) {
  // The three options act by being present; a value of false switches them on as well.
  equivalent_positions(x, g, n, orbit, &op_numbers, merge_centring.has_value(), around_origin.has_value(),
                       keep_unreduced.has_value());
}

void Equivalent_Positions(const V3<float>& x, const Space_Group& g, int& n, Mat<float>& orbit,
                          std::optional<bool> merge_centring, std::optional<bool> around_origin,
                          std::optional<bool> keep_unreduced) {
  equivalent_positions(x, g, n, orbit, nullptr, merge_centring.has_value(), around_origin.has_value(),
                       keep_unreduced.has_value());
}

int Site_Stabilizer(const V3<float>& x, const Space_Group& g, int& n, Vec<int>& op_numbers, Mat<float>& translations) {
  int count = operator_count(g);
  int room = count > 1 ? count : 1;
  ensure_size(op_numbers, room);
  ensure_columns(translations, room);
  // Both lists are cleared over their whole length, so a 0 after the last operator marks the end.
  // Orbit_And_Sub_Orbits stops at such a 0 in its op_list.
  for (int i = op_numbers.lbound(); i <= op_numbers.ubound(); ++i) op_numbers(i) = 0;
  for (int j = 1; j <= translations.ubound(2); ++j) set_column(translations, j, V3<float>{});
  n = 1;
  op_numbers(1) = 1;
  // An operator belongs to the stabiliser if a shift of at most one cell along each axis brings
  // the image back to x. For x = (0.5, 0, 0) inversion gives a difference of -1, so the shift (1,
  // 0, 0) is stored. Entries follow the order of the shifts, not of the operator numbers.
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c)
        for (int k = 2; k <= count; ++k) {
          V3<float> d = Apply_Operator(g.Operators(k), x) - x;
          d(1) += static_cast<float>(a);
          d(2) += static_cast<float>(b);
          d(3) += static_cast<float>(c);
          // The limit applies to the sum of the three absolute differences, in fractions of the
          // cell edges.
          if (std::fabs(d(1)) + std::fabs(d(2)) + std::fabs(d(3)) > 4.0e-4f) continue;
          if (n >= op_numbers.ubound() || n >= translations.ubound(2)) continue;
          ++n;
          op_numbers(n) = k;
          set_column(translations, n, V3<float>{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
        }
  return n;
}

void Orbit_And_Sub_Orbits(const V3<float>& x, const Space_Group& g, const Vec<int>& op_list, int& n, Mat<float>& orbit,
                          Vec<int>& sub_orbit, std::optional<bool> primitive_only) {
  int count = operator_count(g);
  int room = count > 1 ? count : 1;
  ensure_columns(orbit, room);
  ensure_size(sub_orbit, room);
  // With primitive_only present, centring copies are separate members of the orbit; otherwise they
  // count as one.
  std::string letter = primitive_only.has_value() ? std::string("P") : g.Lattice_Letter.str();
  n = 1;
  set_column(orbit, 1, x);
  for (int k = 2; k <= count; ++k) {
    V3<float> y = detail::reduced(Apply_Operator(g.Operators(k), x));
    bool duplicate = false;
    for (int j = 1; j <= n && !duplicate; ++j)
      duplicate = detail::group_lattice_translation(column(orbit, j) - y, g, letter);
    if (duplicate) continue;
    if (n >= orbit.ubound(2)) break;
    ++n;
    set_column(orbit, n, y);
  }
  // Zero means not yet assigned to a sub-orbit, so labels start at 1.
  for (int i = sub_orbit.lbound(); i <= sub_orbit.ubound(); ++i) sub_orbit(i) = 0;
  int s = 1;
  for (int j = 1; j <= n; ++j) {
    if (sub_orbit(j) != 0) continue;
    int used = 0;
    // The first free member j is carried round by the listed operators and its images take label
    // s. Member j gets the label only through an operator that maps it onto itself, so op_list
    // should contain the identity.
    for (int i = op_list.lbound(); i <= op_list.ubound() && used < count; ++i) {
      int op = op_list(i);
      if (op == 0) break;
      ++used;
      // Numbers outside the operator table are passed over, though they still count towards the
      // limit on used entries.
      if (op < 1 || op > count) continue;
      V3<float> image = detail::reduced(Apply_Operator(g.Operators(op), column(orbit, j)));
      for (int l = 1; l <= n; ++l)
        if (sub_orbit(l) == 0 && detail::group_lattice_translation(column(orbit, l) - image, g, letter)) {
          sub_orbit(l) = s;
          break;
        }
    }
    ++s;
  }
}

Symmetry_Operator Operator_Product_Reduced(const Symmetry_Operator& a, const Symmetry_Operator& b,
                                           std::optional<bool> reduce) {
  Symmetry_Operator c = Operator_Product(a, b);
  // Reduction is on by default; passing false keeps the translation as multiplied, with its
  // whole-cell part.
  if (reduce.value_or(true)) c.Translation = detail::reduced(c.Translation);
  return c;
}

void Allocate_Point_List(Point_List& list, int count, std::optional<bool> with_extra_row) {
  // Starting from a fresh object drops whatever the list held before. The coordinates are zeroed,
  // with one column per point and a fourth row on request.
  list = Point_List();
  list.Point_Coordinates.allocate(with_extra_row.value_or(false) ? 4 : 3, count > 0 ? count : 0, 0.0f);
  list.Point_Count = count;
  list.Point_Spare_Count = 0;
}

void Operator_Text_Product(std::string_view text1, std::string_view text2, TextRef product,
                           std::optional<bool> reduce) {
  // The product is formed on matrices: both texts are read, multiplied, and the result is written
  // back as text.
  Symmetry_Operator a, b;
  Read_Operator_Text(text1, 1, a.Rotation, a.Translation);
  Read_Operator_Text(text2, 1, b.Rotation, b.Translation);
  Symmetry_Operator c = Operator_Product_Reduced(a, b, reduce);
  Operator_Text(c.Rotation, c.Translation, product);
}

namespace detail {

void position_orbit_texts(const Space_Group& g, std::string_view position, int& count, std::vector<std::string>& texts,
                          int length, int capacity) {
  texts.assign(static_cast<size_t>(capacity > 0 ? capacity : 0), std::string(static_cast<size_t>(length), ' '));
  count = 0;
  if (vx::rt::len_trim(position) == 0 || capacity < 1) return;
  count = 1;
  // The given text is the first member as it stands, so the operator loop starts at 2.
  texts[0] = vx::rt::fit(vx::rt::adjustl(position), length);
  M3<int> p{};
  V3<float> t{};
  Read_Operator_Text(position, 1, p, t);
  // A special position has a singular matrix, which the reader reports; that is expected here.
  Symmetry_Error = false;
  int centrings = g.Centring_Count > 0 ? g.Centring_Count : 1;
  // Dividing out the centring leaves the operators to be applied: 192 with four centring vectors
  // gives 48. This relies on those without centring coming first in the table.
  int m = g.Multiplicity / centrings;
  if (g.Operators.allocated() && m > g.Operators.ubound()) m = g.Operators.ubound();
  if (m < 2) return;
  int vectors = g.Centring_Vectors.allocated() ? g.Centring_Vectors.ubound(2) : 0;
  if (vectors > g.Centring_Count) vectors = g.Centring_Count;
  auto listed = [&](const std::string& s) {
    for (int i = 0; i < count; ++i)
      if (texts[static_cast<size_t>(i)] == s) return true;
    return false;
  };
  for (int b = 2; b <= m; ++b) {
    const Symmetry_Operator& op = g.Operators(b);
    // For a position Px + t, the operator gives RPx + Rt + T, so the new matrix is the product of
    // rotation and position matrix, and only the translation part needs reducing.
    M3<int> rp = vx::rt::matmul(op.Rotation, p);
    M3<float> mr{};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) mr(i, j) = static_cast<float>(rp(i, j));
    V3<float> tr = rotate(op.Rotation, t) + op.Translation;
    tr = reduced(tr);
    std::string s(40, ' ');
    Position_Text(mr, tr, TextRef(s));
    // Members are compared as text, so the key is fitted to the length in which the list stores
    // them.
    std::string key = vx::rt::fit(s, length);
    if (listed(key)) continue;
    bool old = false;
    // A text that matches a listed one after adding a centring vector is the same member up to
    // centring and is left out.
    for (int c = 2; c <= vectors && !old; ++c) {
      V3<float> tc = reduced(tr + V3<float>{g.Centring_Vectors(1, c), g.Centring_Vectors(2, c), g.Centring_Vectors(3, c)});
      std::string sc(40, ' ');
      Position_Text(mr, tc, TextRef(sc));
      old = listed(vx::rt::fit(sc, length));
    }
    if (old) continue;
    // Tested after the duplicate checks, so the error appears only when a new text really finds no
    // room; the texts already found stay valid.
    if (count >= capacity) {
      set_error(" The list of position texts is full");
      return;
    }
    texts[static_cast<size_t>(count)] = vx::rt::fit(vx::rt::adjustl(key), length);
    ++count;
  }
}

}  // namespace detail

}  // namespace ORVL_Crystallographic_Symmetry
