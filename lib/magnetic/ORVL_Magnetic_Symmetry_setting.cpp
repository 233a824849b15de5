// Magnetic space groups in another setting, and the operator-list helpers shared with the database road.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/format.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Magnetic_Symmetry {

namespace cs = ORVL_Crystallographic_Symmetry;
namespace tt = ORVL_Text_Tools;

namespace detail {

namespace {

// The two matrices that operators are compared with: the first finds pure translations combined
// with time reversal, the second finds inversion centres.
const M3<int> Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
const M3<int> Minus_Identity{-1, 0, 0, 0, -1, 0, 0, 0, -1};

// True when a and b differ by one of the centrings plus whole cell edges, tested per component.
// With b = -0.5, a = 0.5 and a null centring, d is 1 and the two agree. The list must hold the
// null vector for plain equality to count, and an empty list gives false.
bool same_translation_mod_lattice(const V3<float>& a, const V3<float>& b, const std::vector<V3<float>>& centrings) {
  for (const V3<float>& c : centrings) {
    bool all = true;
    for (int i = 1; i <= 3 && all; ++i) {
      const float d = a(i) - b(i) - c(i);
      all = std::fabs(d - std::nearbyint(d)) < 2.0e-4f;
    }
    if (all) return true;
  }
  return false;
}

// Pairs the entries of one list (all with one time reversal sign or mixed) with their inversion images.
bool pair_list(std::vector<Coset_Entry>& list, const std::vector<V3<float>>& centrings) {
  const size_t n = list.size();
  // An inversion at the origin turns (R, t) into (-R, -t), so entries come in twos and an odd
  // count cannot pair. The list is rewritten only once all pairs are found; on failure it keeps
  // its order.
  if (n % 2 != 0) return false;
  std::vector<bool> used(n, false);
  std::vector<Coset_Entry> first, second;
  for (size_t k = 0; k < n; ++k) {
    if (used[k]) continue;
    used[k] = true;
    const M3<int> r = detail::Negated(list[k].Rotation);
    V3<float> t{};
    for (int i = 1; i <= 3; ++i) t(i) = -list[k].Translation(i);
    // The search can start behind k because each earlier entry has already been used, as a first
    // member or as a partner.
    size_t j = k + 1;
    for (; j < n; ++j)
      if (!used[j] && list[j].Rotation == r && list[j].Time_Reversal == list[k].Time_Reversal &&
          same_translation_mod_lattice(list[j].Translation, t, centrings))
        break;
    if (j >= n) return false;
    used[j] = true;
    first.push_back(list[k]);
    second.push_back(list[j]);
  }
  // First members come before their partners in matching order, so with n entries the inversion
  // image of entry k sits at k + n/2.
  list = first;
  list.insert(list.end(), second.begin(), second.end());
  return true;
}

}  // namespace

// Folds each component into 0 to 1 and turns values within tol below 1 into 0, so that rounding
// noise does not make two forms of one translation. With tol 2.0e-4, -0.25 becomes 0.75 and
// 0.99995 becomes 0. Tiny positive values are kept as they are.
V3<float> Reduced_Translation(const V3<float>& x, float tol) {
  V3<float> r = x;
  for (int i = 1; i <= 3; ++i) {
    float y = x(i) - std::floor(x(i));
    if (y >= 1.0f - tol || y < 0.0f) y = 0.0f;
    r(i) = y;
  }
  return r;
}

// Reorders the representatives so that inversion partners lie half a list apart, working on a copy
// so that reps stays untouched when false is returned. For a grey group only the first half is
// read and the second is rebuilt from it, so the unprimed operators must come first on entry.
bool Order_Inversion_Partners(std::vector<Coset_Entry>& reps, const std::vector<V3<float>>& centrings, bool grey) {
  if (!grey) {
    std::vector<Coset_Entry> w = reps;
    if (!pair_list(w, centrings)) return false;
    reps = w;
    return true;
  }
  // The unprimed half is paired; its primed copies follow in the same order.
  const size_t h = reps.size() / 2;
  std::vector<Coset_Entry> w(reps.begin(), reps.begin() + static_cast<long>(h));
  if (reps.size() % 2 != 0 || !pair_list(w, centrings)) return false;
  // The length is fixed before the loop because w grows inside it; the entry is likewise copied
  // out first, since push_back may move the storage.
  const size_t n = w.size();
  for (size_t k = 0; k < n; ++k) {
    Coset_Entry e = w[k];
    e.Time_Reversal = -e.Time_Reversal;
    w.push_back(e);
  }
  reps = w;
  return true;
}

// Writes the full operator lists as one block of n representatives per centring. The first
// centring must be the null vector, and group.Mcif_Form must already be set, because the texts
// made here depend on it.
void Fill_Operator_Lists(Magnetic_Space_Group_Type& group, const std::vector<Coset_Entry>& reps,
                         const std::vector<V3<float>>& centrings) {
  const int n = static_cast<int>(reps.size());
  const int nc = static_cast<int>(centrings.size());
  group.Multiplicity = n * nc;
  group.Operators.allocate(group.Multiplicity);
  group.Magnetic_Operators.allocate(group.Multiplicity);
  group.Operator_Texts.allocate(group.Multiplicity);
  group.Magnetic_Operator_Texts.allocate(group.Multiplicity);
  std::vector<V3<float>> anti;
  for (int l = 1; l <= nc; ++l)
    for (int k = 1; k <= n; ++k) {
      // With n = 4, representative 3 under centring 2 lands at position 7. The first n positions
      // therefore hold the reduced set itself.
      const int m = (l - 1) * n + k;
      const Coset_Entry& e = reps[static_cast<size_t>(k - 1)];
      V3<float> t{};
      for (int i = 1; i <= 3; ++i) t(i) = e.Translation(i) + centrings[static_cast<size_t>(l - 1)](i);
      group.Operators(m).Rotation = e.Rotation;
      // The first block keeps the translation exactly as given; the sums in later blocks can pass
      // 1 and are folded back into the cell.
      group.Operators(m).Translation = l == 1 ? e.Translation : Reduced_Translation(t);
      // A magnetic moment is an axial vector, so it turns with det(R) times R, and time reversal
      // flips it once more. For an unprimed inversion s is -1 and the moment matrix becomes the
      // identity: the moment is unchanged.
      const int s = ORVL_Vector_Geometry::Determinant_I3(e.Rotation) * e.Time_Reversal;
      M3<int> mr{};
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) mr(i, j) = s * e.Rotation(i, j);
      group.Magnetic_Operators(m).Moment_Rotation = mr;
      group.Magnetic_Operators(m).Time_Reversal = static_cast<float>(e.Time_Reversal);
      // Identity rotation with time reversal is an anti-translation. The stored translation
      // includes the centring, so each block adds its own.
      if (e.Rotation == Identity && e.Time_Reversal < 0) anti.push_back(group.Operators(m).Translation);
      // Must come after the rotation, translation and moment matrix of entry m are stored, since
      // the text is built from them.
      Set_Operator_Texts(group, m);
    }
  group.Anti_Translation_Count = static_cast<int>(anti.size());
  group.Anti_Translations.allocate(3, group.Anti_Translation_Count, 0.0f);
  for (int a = 1; a <= group.Anti_Translation_Count; ++a)
    for (int i = 1; i <= 3; ++i) group.Anti_Translations(i, a) = anti[static_cast<size_t>(a - 1)](i);
}

// Builds both texts of operator k from its stored matrices by cutting one line at its first two
// blanks; the third word, the time reversal sign, is dropped.
void Set_Operator_Texts(Magnetic_Space_Group_Type& group, int k) {
  // The magnetic-CIF form gives both parts as words: "x,-y,z+1/2 mx,-my,mz +1".
  std::string text(120, ' ');
  cs::Magnetic_Operator_Text(group.Operators(k).Rotation, group.Magnetic_Operators(k).Moment_Rotation,
                             group.Operators(k).Translation, vx::rt::TextRef(text), true);
  const std::string t = vx::rt::trim(text);
  const size_t b1 = t.find(' ');
  const size_t b2 = t.find(' ', b1 + 1);
  group.Operator_Texts(k) = t.substr(0, b1);
  std::string moment = t.substr(b1 + 1, b2 - b1 - 1);
  // Without the magnetic-CIF form the moment is written in u, v, w: each m is swallowed with the
  // letter after it, so "mx,-my,mz" becomes "u,-v,w". Signs, commas and digits pass through.
  if (!group.Mcif_Form) {
    std::string uvw;
    for (size_t i = 0; i < moment.size(); ++i) {
      if (moment[i] == 'm' && i + 1 < moment.size()) {
        const char c = moment[++i];
        uvw.push_back(c == 'x' ? 'u' : c == 'y' ? 'v' : 'w');
      } else {
        uvw.push_back(moment[i]);
      }
    }
    moment = uvw;
  }
  group.Magnetic_Operator_Texts(k) = moment;
}

// Sets the centre code from the first count operators, which must already be filled: 0 for no
// unprimed inversion, 1 for a centre away from the origin, 2 for one at the origin. Inversions
// combined with time reversal do not count.
void Set_Centrosymmetry(Magnetic_Space_Group_Type& group, int count) {
  group.Centre_Code = 0;
  int remembered = 0;
  for (int k = 1; k <= count; ++k) {
    if (!(group.Operators(k).Rotation == Minus_Identity) || group.Magnetic_Operators(k).Time_Reversal <= 0.0f) continue;
    if (group.Centre_Code == 0) group.Centre_Code = 1;
    remembered = k;
    const V3<float>& t = group.Operators(k).Translation;
    // An inversion without translation settles the matter and ends the scan. Otherwise the last
    // inversion met is the one remembered for the centre's position.
    if (std::fabs(t(1)) + std::fabs(t(2)) + std::fabs(t(3)) < 0.001f) {
      group.Centre_Code = 2;
      break;
    }
  }
  group.Centre_Coordinates = V3<float>{};
  switch (group.Centre_Code) {
    case 1:
      group.Centrosymmetry_Text = "Centrosymmetric, -1 not @the origin ";
      // The fixed point of x -> -x + t is t/2, so a translation of 1/2 along the first axis puts
      // the centre at 1/4.
      for (int i = 1; i <= 3; ++i) group.Centre_Coordinates(i) = 0.5f * group.Operators(remembered).Translation(i);
      break;
    case 2:
      group.Centrosymmetry_Text = "Centrosymmetric, -1@the origin ";
      break;
    default:
      group.Centrosymmetry_Text = "Non-Centrosymmetric";
  }
}

}  // namespace detail

namespace {

using detail::Coset_Entry;

constexpr float Translation_Tolerance = 2.0e-4f;
// Largest distance from a whole number at which a transformed rotation element is still rounded to
// it.
constexpr double Integer_Tolerance = 1.0e-4;
constexpr int Max_Centrings = 191;  // the symmetry module's lattice holds 192 vectors, the null one first

const char* const Multiplicity_Message = " => Error! The total multiplicity has not been recovered";
const char* const Incompatible_Message = " => The setting change is not compatible with the group";

using D3 = std::array<std::array<double, 3>, 3>;

// Moves from 1-based single precision to 0-based double precision, in which the matrix products
// are formed.
D3 to_d3(const M3<float>& m) {
  D3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<double>(m(i + 1, j + 1));
  return r;
}

D3 product(const D3& a, const D3& b) {
  D3 r{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j)
      for (size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

V3<float> mat_times(const D3& a, const std::array<double, 3>& v) {
  V3<float> r{};
  for (size_t i = 0; i < 3; ++i) r(static_cast<int>(i) + 1) = static_cast<float>(a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2]);
  return r;
}

// Compares without wrapping round the cell, so both the list and x must already be reduced.
bool in_list(const std::vector<V3<float>>& list, const V3<float>& x) {
  for (const V3<float>& y : list)
    if (std::fabs(x(1) - y(1)) + std::fabs(x(2) - y(2)) + std::fabs(x(3) - y(3)) < Translation_Tolerance) return true;
  return false;
}

// Translations are compared as they stand, so callers pass both entries reduced to the same cell.
bool same_entry(const Coset_Entry& a, const Coset_Entry& b) {
  if (!(a.Rotation == b.Rotation) || a.Time_Reversal != b.Time_Reversal) return false;
  for (int i = 1; i <= 3; ++i)
    if (std::fabs(a.Translation(i) - b.Translation(i)) > 1.0e-5f) return false;
  return true;
}

// Adds x (reduced) to the new centrings unless it is a whole lattice vector or already there.
bool add_centring(std::vector<V3<float>>& t, const V3<float>& x) {
  const V3<float> r = detail::Reduced_Translation(x, Translation_Tolerance);
  // Skipping a known or null vector counts as success; false means only that the list is full. The
  // plain sum works as a size because reduced components are not negative.
  if (r(1) + r(2) + r(3) < Translation_Tolerance || in_list(t, r)) return true;
  if (static_cast<int>(t.size()) >= Max_Centrings) return false;
  t.push_back(r);
  return true;
}

}  // namespace

// Carries a group into the axes and origin named by setting. The steps are: read the change, build
// the new centrings, transform the representatives, then expand and check them. Failures are
// reported through the module's error state, and group may then hold only its transformation and
// lattice data. It must be a different object from standard, since it is reset before standard is
// read.
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& standard,
                              Magnetic_Space_Group_Type& group) {
  Reset_Magnetic_Space_Group(group);
  Reset_Magnetic_Symmetry_Error();
  if (vx::rt::len_trim(setting) == 0) {
    Set_Magnetic_Symmetry_Error(" => The string containing the setting change is empty!");
    return;
  }
  M3<float> m{};
  vx::rt::FVec<float, 3> origin{};
  tt::Read_Transformation_Symbol(setting, m, origin);
  if (tt::Text_Error_Flag) {
    Set_Magnetic_Symmetry_Error(tt::Text_Error_Message.trimmed());
    return;
  }
  const float d = ORVL_Vector_Geometry::Determinant_R3(m);
  // Written as a negation so that a NaN determinant is refused too. Values from 0 up to 1, which
  // would mean a smaller cell, are also turned away.
  if (!(d >= 1.0f)) {
    Set_Magnetic_Symmetry_Error(" => The transformation matrix should have a positive determinant!");
    return;
  }
  for (int j = 1; j <= 3; ++j) {
    bool finite = std::isfinite(origin(j));
    for (int i = 1; i <= 3; ++i) finite = finite && std::isfinite(m(i, j));
    if (!finite) {
      Set_Magnetic_Symmetry_Error(Incompatible_Message);
      return;
    }
  }
  // The new cell holds det x the old lattice points: more than the lattice's list of centrings takes fails.
  if (static_cast<double>(d) * std::max(standard.Centring_Count, 1) > Max_Centrings + 1.5) {
    // For example, a determinant of 64 on a lattice with 4 centrings would need 256 vectors.
    // Stopping here avoids building a list that add_centring would refuse later.
    Set_Magnetic_Symmetry_Error(Multiplicity_Message);
    return;
  }
  // The rows of m give the new axes in terms of the old, so coordinates follow the transpose: x =
  // P x' + origin and x' = A (x - origin), with P the transpose and A its inverse.
  M3<float> mt{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) mt(i, j) = m(j, i);
  M3<float> a_f{}, b_f{};
  int code = 0;
  ORVL_Vector_Geometry::Invert_R3(mt, a_f, code);
  ORVL_Vector_Geometry::Invert_R3(m, b_f, code);
  const D3 A = to_d3(a_f);
  const D3 P = to_d3(mt);

  // Transformations to and from the standard setting.
  {
    std::string s(40, ' ');
    tt::Matrix_Symbol_Text(b_f, vx::rt::TextRef(s), {"a", "b", "c"});
    // Solving for x' puts the origin of the reverse change at -A times the origin. With a doubled
    // first axis and an origin at 1/2,0,0 it is -1/4,0,0.
    const V3<float> ap = mat_times(A, {static_cast<double>(origin(1)), static_cast<double>(origin(2)), static_cast<double>(origin(3))});
    vx::rt::FVec<float, 3> shift{-ap(1), -ap(2), -ap(3)};
    std::string o(60, ' ');
    tt::Fraction_Vector_Text(shift, vx::rt::TextRef(o));
    std::string ot = vx::rt::trim(o);
    // The first and last characters, which enclose the vector text, are cut off before it is
    // joined to the axes.
    if (ot.size() >= 2) ot = ot.substr(1, ot.size() - 2);
    group.Transform_To_Standard = vx::rt::trim(s) + ";" + ot;
    group.Transform_From_Standard = vx::rt::trim(setting) + "   -> det: " + vx::rt::sformat("(f6.1)", d);
  }

  // New centrings: the images of the old centrings and cell edges and the lattice points inside the new
  // cell, closed under addition.
  std::vector<V3<float>> t;
  // Turns false once a vector no longer fits, which ends all the loops below. The null vector is
  // never kept in t, so the loop over old centrings starts at the second.
  bool room = true;
  for (int l = 2; l <= standard.Centring_Count && room; ++l)
    room = add_centring(t, mat_times(A, {static_cast<double>(standard.Centring_Vectors(1, l)),
                                     static_cast<double>(standard.Centring_Vectors(2, l)),
                                     static_cast<double>(standard.Centring_Vectors(3, l))}));
  for (size_t i = 0; i < 3 && room; ++i) {
    std::array<double, 3> e{};
    e[i] = 1.0;
    // An old edge becomes a fraction of a longer new one: doubling the first axis turns it into
    // the centring 1/2,0,0, while the unchanged edges reduce to zero and are dropped.
    room = add_centring(t, mat_times(A, e));
  }
  // The images of the old edges and centrings generate every lattice point of the new cell.
  for (size_t i = 0; i < t.size() && room; ++i)
    for (size_t j = 0; j <= i && room; ++j) {
      // The loops also visit vectors added on the way and stop when no sum is new. Tripling an
      // axis starts from 1/3: doubling it adds 2/3, then 2/3 + 1/3 folds to 0 and 2/3 + 2/3 to
      // 1/3, so two vectors remain.
      V3<float> s{};
      for (int k = 1; k <= 3; ++k) s(k) = t[i](k) + t[j](k);
      room = add_centring(t, s);
    }
  if (!room) {
    Set_Magnetic_Symmetry_Error(Multiplicity_Message);
    return;
  }
  const int c = static_cast<int>(t.size());
  {
    Mat<float> tv;
    // At least one column is allocated even for a primitive lattice, where c is 0.
    tv.allocate(3, c > 0 ? c : 1, 0.0f);
    for (int k = 1; k <= c; ++k)
      for (int i = 1; i <= 3; ++i) tv(i, k) = t[static_cast<size_t>(k - 1)](i);
    Text<1> letter;
    cs::Lattice_Letter_Of_Centring_Set(c, tv, letter);
    cs::Lattice_Centring_Vectors(letter.str(), c, tv);
    group.Lattice_Type = letter.str();
    group.Lattice_Symbol = letter.str();
  }
  // Column 1 is the null vector, left at the zeros from the allocation, so the vectors of t start
  // at column 2.
  group.Centring_Count = c + 1;
  group.Centring_Vectors.allocate(3, c + 1, 0.0f);
  for (int k = 1; k <= c; ++k)
    for (int i = 1; i <= 3; ++i) group.Centring_Vectors(i, k + 1) = t[static_cast<size_t>(k - 1)](i);
  // The operators per cell grow with its volume. This value is worked out independently of the
  // centrings, and so serves as a check on them further down.
  group.Multiplicity = static_cast<int>(std::lround(static_cast<double>(d) * standard.Multiplicity));
  const int multiplicity = group.Multiplicity;

  // The reduced set of the standard group, carried into the new axes and origin.
  const int nstd = standard.Centring_Count > 0 ? standard.Multiplicity / standard.Centring_Count : 0;
  // Only the first nstd operators of standard are read, which relies on its list having the block
  // layout of Fill_Operator_Lists, null centring first.
  std::vector<Coset_Entry> reps;
  for (int k = 1; k <= nstd; ++k) {
    const Symmetry_Operator& op = standard.Operators(k);
    D3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[static_cast<size_t>(i)][static_cast<size_t>(j)] = op.Rotation(i + 1, j + 1);
    // The rotation in the new axes is A R P. It must stay integral, or the operator does not map
    // the new lattice onto itself: doubling only the first axis under a fourfold rotation about
    // the third gives an element of -1/2 and is refused.
    const D3 w = product(product(A, r), P);
    Coset_Entry e;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const double x = w[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
        const double rx = std::nearbyint(x);
        // The negated comparison also catches NaN, and the size limit keeps the conversion to int
        // in range.
        if (!(std::fabs(x - rx) <= Integer_Tolerance) || std::fabs(rx) > 1000.0) {
          Set_Magnetic_Symmetry_Error(Incompatible_Message);
          return;
        }
        e.Rotation(i, j) = static_cast<int>(rx);
      }
    std::array<double, 3> v{};
    for (int i = 0; i < 3; ++i) {
      // Moving the origin by o changes the translation to A (t + (R - I) o). For an inversion with
      // t = 0 and o = 1/4 along an unchanged axis this gives -1/2, which reduces to 1/2.
      double s = static_cast<double>(op.Translation(i + 1));
      for (int j = 0; j < 3; ++j)
        s += (r[static_cast<size_t>(i)][static_cast<size_t>(j)] - (i == j ? 1.0 : 0.0)) *
             static_cast<double>(origin(j + 1));
      v[static_cast<size_t>(i)] = s;
    }
    e.Translation = detail::Reduced_Translation(mat_times(A, v), 1.0e-5f);
    e.Time_Reversal = standard.Magnetic_Operators(k).Time_Reversal < 0.0f ? -1 : 1;
    reps.push_back(e);
  }
  // The null vector goes first, as Fill_Operator_Lists requires, and lets the pair tests cover
  // plain equality.
  std::vector<V3<float>> centrings{V3<float>{}};
  centrings.insert(centrings.end(), t.begin(), t.end());
  // Representatives times centrings must equal the multiplicity found from the determinant: 8
  // operators and 2 centrings must match 16. This also stops a standard group that has no
  // operators.
  if (reps.empty() || static_cast<int>(reps.size()) * (c + 1) != multiplicity) {
    Set_Magnetic_Symmetry_Error(Multiplicity_Message);
    return;
  }
  // The rest is built in a copy that replaces group only at the end, so a failure below does not
  // leave half-made operator lists in it.
  Magnetic_Space_Group_Type w = group;
  // Has to be set before the lists are filled, because it decides how the moment texts are
  // written.
  w.Mcif_Form = standard.Mcif_Form;
  detail::Fill_Operator_Lists(w, reps, centrings);
  // No two entries may coincide: two entries of the reduced set that differ by a new centring would.
  for (size_t i = 1; i < reps.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      for (const V3<float>& cv : centrings) {
        // The shift is made on a copy and reduced with the same tolerance as the representatives,
        // so that same_entry can compare directly.
        Coset_Entry b = reps[j];
        for (int k = 1; k <= 3; ++k) b.Translation(k) += cv(k);
        b.Translation = detail::Reduced_Translation(b.Translation, 1.0e-5f);
        if (same_entry(reps[i], b)) {
          Set_Magnetic_Symmetry_Error(Multiplicity_Message);
          return;
        }
      }
  // All blocks are scanned, not just the first: a representative inversion with translation 1/2
  // has its counterpart at the origin in the block of a 1/2 centring.
  detail::Set_Centrosymmetry(w, w.Multiplicity);
  const bool grey = standard.Magnetic_Group_Type == 2;
  // In a grey group half of the representatives are primed copies and are not counted. A centre at
  // the origin halves the number again: 16 representatives give 8, then 4.
  int reduced = grey ? nstd / 2 : nstd;
  if (w.Centre_Code == 2) {
    if (detail::Order_Inversion_Partners(reps, centrings, grey)) {
      // The order of reps has changed, so the lists and texts are written again; operators,
      // multiplicity and centre code still describe the same group.
      detail::Fill_Operator_Lists(w, reps, centrings);
      reduced /= 2;
    } else {
      Set_Magnetic_Symmetry_Error(Multiplicity_Message);
      return;
    }
  }
  w.Reduced_Operator_Count = reduced;

  // Numbers, symbols and type name the group itself rather than its axes, so they are taken over
  // unchanged from the standard setting.
  w.Shubnikov_Number = standard.Shubnikov_Number;
  w.BNS_Number_Text = standard.BNS_Number_Text;
  w.OG_Number_Text = standard.OG_Number_Text;
  w.BNS_Symbol_Text = standard.BNS_Symbol_Text;
  w.OG_Symbol_Text = standard.OG_Symbol_Text;
  w.Magnetic_Group_Type = standard.Magnetic_Group_Type;
  w.Parent_Group_Number = standard.Parent_Group_Number;
  w.Parent_Group_Symbol = standard.Parent_Group_Symbol;
  w.Crystal_System = standard.Crystal_System;
  // Cleared for every change that gets this far, even one that leaves axes and origin as they
  // were.
  w.Standard_Setting = false;
  w.Magnetic_Cell = false;
  w.Moment_Constraints = false;
  group = std::move(w);
}

}  // namespace ORVL_Magnetic_Symmetry
