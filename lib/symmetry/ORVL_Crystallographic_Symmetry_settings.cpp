// Setting changes to any basis and origin, copies of general records, and translationengleiche subgroups.
#include <cmath>
#include <string>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

float red1(float x) {
  float v = x + 10.0f;
  return v - static_cast<float>(static_cast<int>(v));
}
V3<float> red3(const V3<float>& t) { return V3<float>{red1(t(1)), red1(t(2)), red1(t(3))}; }

V3<float> mulv(const M3<float>& a, const V3<float>& v) {
  V3<float> r{};
  for (int i = 1; i <= 3; ++i) r(i) = a(i, 1) * v(1) + a(i, 2) * v(2) + a(i, 3) * v(3);
  return r;
}

// Integer rotations are widened to float so that they can be multiplied with the cell matrix and
// its inverse, whose elements may be fractions.
M3<float> real(const M3<int>& r) {
  M3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(r(i, j));
  return m;
}

// Only the first two characters count, and both must have the same case. An absent or shorter kind
// gives false, and the callers then read the rows of the matrix as the new basis vectors instead
// of its columns.
bool it_kind(std::optional<std::string_view> kind) {
  return kind && kind->size() >= 2 && (kind->substr(0, 2) == "IT" || kind->substr(0, 2) == "it");
}

// Serves as a distance from zero that is compared with small tolerances, because translations that
// went through a matrix product seldom match exactly.
float abs_sum(const V3<float>& v) { return std::fabs(v(1)) + std::fabs(v(2)) + std::fabs(v(3)); }

}  // namespace

void Setting_Transformation_Text(const M3<float>& Matrix, const V3<float>& Origin, TextRef Text,
                                 std::optional<std::string_view> Matrix_Kind) {
  // The formatter prints rows, so a matrix that holds the basis vectors in columns has to be
  // transposed here. The functions that transform operators need columns and transpose in the
  // opposite case.
  M3<float> m = it_kind(Matrix_Kind) ? vx::rt::transpose(Matrix) : Matrix;
  std::string pt(80, ' ');
  Position_Text(m, V3<float>{0.0f, 0.0f, 0.0f}, TextRef(pt));
  std::string s = ORVL_Text_Tools::Remove_Blanks(pt);
  s = vx::rt::trim(s);
  // The first and the last comma separate the three expressions. Without two different commas the
  // text stays in one piece and gets only the a'= label.
  size_t first = s.find(','), last = s.rfind(',');
  if (first != std::string::npos && last != std::string::npos && last > first) {
    s = s.substr(0, first + 1) + " b'=" + s.substr(first + 1, last - first) + " c'=" + s.substr(last + 1);
  }
  s = "a'=" + s;
  for (char& c : s) {
    if (c == 'x') c = 'a';
    else if (c == 'y') c = 'b';
    else if (c == 'z') c = 'c';
  }
  vx::rt::Text<22> o;
  ORVL_Text_Tools::Fraction_Vector_Text(Origin, o);
  s += "  -> Origin: " + o.trimmed();
  Text = s;
}

// Rewrites every part of the group for a new cell and origin. With P holding the new basis vectors
// in columns and Q its inverse, a rotation R becomes Q R P and a translation t becomes Q(t + R o -
// o). Rotations stay in floating point, since Q R P need not be integral. New_Group is cleared
// first, so an early return leaves it empty with the symmetry error set.
void Setting_Change_NonConv(const M3<float>& Matrix, const V3<float>& Origin, const Space_Group& Group,
                            General_Space_Group& New_Group, std::optional<std::string_view> Matrix_Kind) {
  New_Group = General_Space_Group();
  Reset_Symmetry_Error();
  std::string work(180, ' ');
  Setting_Transformation_Text(Matrix, Origin, TextRef(work), Matrix_Kind);
  std::string hm = vx::rt::trim(ORVL_Text_Tools::Remove_Blanks(Group.HM_Symbol.view()));
  // From here on the columns of P are the new basis vectors in old coordinates, whichever way the
  // caller stored them.
  M3<float> P = it_kind(Matrix_Kind) ? Matrix : vx::rt::transpose(Matrix);
  M3<float> I{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  // Decides only how the Hermann-Mauguin symbol is written near the end. An origin shift alone
  // still counts as the unit case.
  bool unit = orvl_math_general::equal_matrix_r(P, I, 3);
  float d = ORVL_Vector_Geometry::Determinant_R3(Matrix);
  std::string text = vx::rt::trim(work) + " det: " + vx::rt::sformat("(f6.2)", d);
  M3<float> Q{};
  int ifail = 0;
  ORVL_Vector_Geometry::Invert_R3(P, Q, ifail);
  if (ifail != 0) {
    detail::set_error("Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }
  // The new cell must be a cell of the group's lattice: every new basis vector a lattice translation.
  for (int j = 1; j <= 3; ++j) {
    V3<float> a{P(1, j), P(2, j), P(3, j)};
    if (!detail::group_lattice_translation(a, Group, Group.Lattice_Letter.view())) {
      detail::set_error(" The new basis vectors are not lattice translations of the group");
      return;
    }
  }
  // The code below reads operator 1 without another check, so an empty group has to stop here.
  if (Group.Multiplicity < 1 || Group.Operators.size() < Group.Multiplicity) {
    detail::set_error(" The space group has no operators");
    return;
  }
  // Collects the lattice translations that fall inside the new cell, apart from the zero vector.
  // Entries 1 to nl are filled, and at most 191 of the 192 columns are used.
  Mat<float> list(3, 192, 0.0f);
  int nl = 0;
  bool full = false;
  // Takes vectors already reduced to [0, 1), where a tiny component sum can only mean the zero
  // vector. With distinct set, a vector within the tolerance of a stored one is skipped. A full
  // list raises a flag that is turned into an error after all the loops.
  auto add = [&](const V3<float>& w, bool distinct) {
    if (w(1) + w(2) + w(3) < 0.0002f) return;
    if (distinct)
      for (int k = 1; k <= nl; ++k)
        if (abs_sum(V3<float>{list(1, k), list(2, k), list(3, k)} - w) < 0.0002f) return;
    if (nl >= 191) {
      full = true;
      return;
    }
    ++nl;
    for (int i = 1; i <= 3; ++i) list(i, nl) = w(i);
  };
  // Centring vector 1 is passed over as the zero translation. The others are turned into new
  // coordinates by Q.
  for (int c = 2; c <= Group.Centring_Count; ++c)
    add(red3(mulv(Q, V3<float>{Group.Centring_Vectors(1, c), Group.Centring_Vectors(2, c), Group.Centring_Vectors(3, c)})),
        false);
  // The columns of Q are the old basis vectors in the new cell. They reduce to zero unless the new
  // cell is larger along them, and are then centring translations of it.
  for (int j = 1; j <= 3; ++j) add(red3(V3<float>{Q(1, j), Q(2, j), Q(3, j)}), false);
  // A cell n times as large holds further old lattice points, which are searched among the
  // combinations of 0 to n-1 old basis vectors. Doubling a gives n = 2: the step above has stored
  // (1/2,0,0), every combination reduces to that or to zero, and nl stays 1.
  if (d > 1.0f) {
    int n = vx::rt::nint(d);
    // An upper bound that ends the search early. The loops may also run out before reaching it,
    // when the remaining points are already in the list.
    int target = nl + n - 1;
    for (int i = 0; i < n && nl < target; ++i)
      for (int j = 0; j < n && nl < target; ++j)
        for (int k = 0; k < n && nl < target; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          add(red3(mulv(Q, V3<float>{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)})), true);
        }
  }
  if (full) {
    detail::set_error(" Too many lattice translations in the new cell");
    return;
  }
  Text<1> letter;
  Lattice_Letter_From_Centrings(nl, list, letter);
  // Z and P pass an explicit count, and Z uses the collected list, while other letters stand for
  // their own centring. The result is read below from the shared Current_ values, so nothing that
  // changes those may be called in between.
  if (letter.trimmed() == "Z" || letter.trimmed() == "P")
    Lattice_Centring_Vectors(letter.view(), letter.trimmed() == "Z" ? nl : 0, list);
  else
    Lattice_Centring_Vectors(letter.view());
  New_Group.Lattice_Letter = letter.view();
  // The first character of the old symbol is kept and only the centring letter after it is
  // replaced.
  New_Group.Lattice_Symbol = std::string(1, Group.Lattice_Symbol(1)) + letter.trimmed();
  std::vector<General_Operator> kept;
  // Operator 1 is taken over unchanged because the identity is the same in every basis. It must
  // stay first: the inversion block and the centring blocks built below begin with its images.
  kept.push_back(General_Operator{real(Group.Operators(1).Rotation), Group.Operators(1).Translation});
  int nG = std::min(Group.Reduced_Operator_Count, Group.Multiplicity);
  for (int k = 2; k <= nG; ++k) {
    M3<float> Rk = real(Group.Operators(k).Rotation);
    // The product first takes new coordinates to the old basis, applies the rotation there, and
    // returns to the new basis. Swapping P and Q would describe the inverse change of cell.
    M3<float> Rn = vx::rt::matmul(vx::rt::matmul(Q, Rk), P);
    bool seen = false;
    // One operator is kept for each rotation. The change of basis sends different rotations to
    // different ones, so this removes only rotations already repeated in the source list.
    for (const General_Operator& g : kept) seen = seen || orvl_math_general::equal_matrix_r(Rn, g.Rotation, 3);
    if (seen) continue;
    // Moving the origin by o adds R o - o to the translation, still in old coordinates. Q must be
    // applied after this sum, because Origin is given in the old basis.
    V3<float> t = Group.Operators(k).Translation + mulv(Rk, Origin) - Origin;
    kept.push_back(General_Operator{Rn, red3(mulv(Q, t))});
  }
  int n = static_cast<int>(kept.size());
  New_Group.Centrosymmetry_Code = Group.Centrosymmetry_Code;
  New_Group.Inversion_Centre = Group.Inversion_Centre;
  int f = 1;
  // The operator just after the reduced set is taken as the inversion. Its presence doubles the
  // number of operators, which f records.
  if (Group.Centrosymmetry_Code != 1 && nG + 1 <= Group.Multiplicity) {
    f = 2;
    const Symmetry_Operator& inv = Group.Operators(nG + 1);
    V3<float> t = red3(mulv(Q, inv.Translation + mulv(real(inv.Rotation), Origin) - Origin));
    // An inversion with translation t has its centre at t/2. For an inversion at the old origin
    // and an origin shift of (1/4,0,0) in the same cell, -1/4 - 1/4 reduces to 1/2, so the centre
    // is at (1/4,0,0) and the code is 0. A zero translation gives code 2.
    if (abs_sum(t) > 0.0006f) {
      New_Group.Centrosymmetry_Code = 0;
      New_Group.Inversion_Centre = t * 0.5f;
    } else {
      New_Group.Centrosymmetry_Code = 2;
      New_Group.Inversion_Centre = V3<float>{0.0f, 0.0f, 0.0f};
    }
  }
  int N = Current_Centring_Count > 0 ? Current_Centring_Count : 1;
  // The operators are laid out as N centring blocks of n * f, and each block holds the n kept
  // operators followed by their n inverted partners when f is 2.
  New_Group.Multiplicity = N * n * f;
  New_Group.Reduced_Operator_Count = n;
  New_Group.Operators.allocate(New_Group.Multiplicity);
  New_Group.Operator_Texts.allocate(New_Group.Multiplicity);
  for (int k = 1; k <= n; ++k) New_Group.Operators(k) = kept[static_cast<size_t>(k - 1)];
  New_Group.Centring_Count = N;
  New_Group.Centring_Vectors.allocate(3, N);
  for (int c = 1; c <= N; ++c)
    for (int i = 1; i <= 3; ++i) New_Group.Centring_Vectors(i, c) = Current_Centring_Vectors(i, c);
  New_Group.Crystal_System = Group.Crystal_System.view();
  New_Group.Laue_Class = Group.Laue_Class.view();
  New_Group.Point_Group = Group.Point_Group.view();
  New_Group.Generator_Count = Group.Generator_Count;
  New_Group.Number = Group.Number;
  New_Group.Setting_Text = text;
  if (Current_Lattice_Code >= 1 && Current_Lattice_Code <= 8)
    New_Group.Centring_Text = Centring_Descriptions(Current_Lattice_Code).view();
  if (New_Group.Centrosymmetry_Code == 1) {
    New_Group.Centrosymmetry_Text = "Acentric";
  } else {
    Text<40> c;
    ORVL_Text_Tools::Fraction_Vector_Text(New_Group.Inversion_Centre, c);
    New_Group.Centrosymmetry_Text = "Centric, -1 at " + c.trimmed();
  }
  // Inverting through the centre c sends R x + t to -R x + 2c - t. Operator n + i is thus the
  // partner of operator i, and n + 1, made from the identity, is the inversion itself.
  if (f == 2)
    for (int i = 1; i <= n; ++i) {
      const General_Operator& g = New_Group.Operators(i);
      New_Group.Operators(n + i) = General_Operator{-g.Rotation, red3(New_Group.Inversion_Centre * 2.0f - g.Translation)};
    }
  int m = n * f;
  // Each further block repeats the first m operators with one centring vector added. With m = 8,
  // operator 3 of block 2 is stored at 11. The inverted half must be in place before this copy.
  for (int j = 2; j <= N; ++j) {
    V3<float> L{New_Group.Centring_Vectors(1, j), New_Group.Centring_Vectors(2, j), New_Group.Centring_Vectors(3, j)};
    for (int i = 1; i <= m; ++i) {
      const General_Operator& g = New_Group.Operators(i);
      New_Group.Operators((j - 1) * m + i) = General_Operator{g.Rotation, red3(g.Translation + L)};
    }
  }
  // The texts are made once all operators are final. The generator list further down reads texts
  // 2, 3 and n + 1.
  for (int i = 1; i <= New_Group.Multiplicity; ++i)
    Position_Text(New_Group.Operators(i).Rotation, New_Group.Operators(i).Translation, New_Group.Operator_Texts(i));
  New_Group.Hall_Symbol = "From:" + Group.Hall_Symbol.trimmed();
  // An unchanged basis keeps the symbol itself with its blanks removed, while a changed one is
  // marked as derived from the source group.
  if (unit)
    New_Group.HM_Symbol = hm;
  else
    New_Group.HM_Symbol = "From:" + (Group.Number == 0 ? hm : Group.HM_Symbol.trimmed());
  // The generators start with the lattice letter. A leading minus stands for an inversion at the
  // origin. An inversion elsewhere has to be given as an operator of its own, which is text n + 1.
  std::vector<std::string> gens;
  std::string l = letter.trimmed();
  if (New_Group.Centrosymmetry_Code == 0) {
    gens.push_back(l);
    if (n + 1 <= New_Group.Multiplicity) gens.push_back(New_Group.Operator_Texts(n + 1).trimmed());
  } else if (New_Group.Centrosymmetry_Code == 1) {
    gens.push_back(l);
  } else {
    gens.push_back("-" + l);
  }
  if (New_Group.Multiplicity >= 2) {
    if (n >= 1 && n <= 3) gens.push_back(New_Group.Operator_Texts(2).trimmed());
    if (n >= 4) {
      gens.push_back(New_Group.Operator_Texts(2).trimmed());
      gens.push_back(New_Group.Operator_Texts(3).trimmed());
    }
  }
  Generalized_Hall_Symbol_From_Generators(gens, static_cast<int>(gens.size()), New_Group.Generalized_Hall_Symbol);
}

// Narrows a general record, whose rotations are real numbers, to one with integer rotations. All
// rotations are checked before anything is copied, so a refusal leaves Destination reset instead
// of half filled.
void Copy_General_Space_Group(const General_Space_Group& Source, Space_Group& Destination) {
  Reset_Space_Group(Destination);
  Reset_Symmetry_Error();
  int mult = std::min(Source.Multiplicity, Source.Operators.size());
  for (int k = 1; k <= mult; ++k)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float a = 100.0f * std::fabs(Source.Operators(k).Rotation(i, j));
        // Scaled by 100, an element strictly between 0.5 and 99.5 is a true fraction: -0.5 gives
        // 50 and stops the copy, while 0.999 gives 99.9 and is accepted as 1.
        if (a > 0.5f && a < 99.5f) {
          detail::set_error("No copy was possible for SpgN to Spg ");
          return;
        }
      }
  Space_Group& d = Destination;
  d.Number = Source.Number;
  d.HM_Symbol = Source.HM_Symbol.view();
  d.Hall_Symbol = Source.Hall_Symbol.view();
  d.Generalized_Hall_Symbol = Source.Generalized_Hall_Symbol.view();
  d.Crystal_System = Source.Crystal_System.view();
  d.Laue_Class = Source.Laue_Class.view();
  d.Point_Group = Source.Point_Group.view();
  d.Setting_Choice = Source.Setting_Choice.view();
  d.Setting_Text = Source.Setting_Text.view();
  d.Lattice_Letter = Source.Lattice_Letter.view();
  d.Lattice_Symbol = Source.Lattice_Symbol.view();
  d.Centring_Count = Source.Centring_Count;
  if (Source.Centring_Vectors.allocated()) {
    d.Centring_Vectors.allocate(3, std::max(Source.Centring_Count, 0), 0.0f);
    for (int c = 1; c <= Source.Centring_Count && c <= Source.Centring_Vectors.cols(); ++c)
      for (int i = 1; i <= 3; ++i) d.Centring_Vectors(i, c) = Source.Centring_Vectors(i, c);
  }
  d.Centring_Text = Source.Centring_Text.view();
  d.Centrosymmetry_Text = Source.Centrosymmetry_Text.view();
  d.Centrosymmetry_Code = Source.Centrosymmetry_Code;
  d.Inversion_Centre = Source.Inversion_Centre;
  d.Reduced_Operator_Count = Source.Reduced_Operator_Count;
  d.Multiplicity = Source.Multiplicity;
  d.Generator_Count = Source.Generator_Count;
  if (Source.Operator_Texts.allocated() && Source.Operator_Texts.size() > 0) {
    d.Operator_Texts.allocate(Source.Multiplicity);
    for (int k = 1; k <= Source.Multiplicity && k <= Source.Operator_Texts.size(); ++k)
      d.Operator_Texts(k) = Source.Operator_Texts(k).view();
  }
  d.Operators.allocate(Source.Multiplicity);
  for (int k = 1; k <= mult; ++k) {
    // Rounding is needed here, since a plain cast would turn an accepted 0.999 into 0.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) d.Operators(k).Rotation(i, j) = vx::rt::nint(Source.Operators(k).Rotation(i, j));
    d.Operators(k).Translation = Source.Operators(k).Translation;
  }
}

// Finds the subgroups that keep all lattice translations by building a group from the centring
// translations plus none, one or two operators, with and without the inversion. The size of
// Subgroups is the room available, and Count tells how many records are filled. Membership, when
// given, gets one row for each subgroup and one column for each operator of the group.
void Translationengleiche_Subgroups(const Space_Group& Group, Vec<Space_Group>& Subgroups, int& Count,
                                    std::vector<std::vector<bool>>* Membership) {
  for (int s = 1; s <= Subgroups.size(); ++s) {
    Subgroups(s) = Space_Group();
    Subgroups(s).Asymmetric_Unit(1, 2) = Subgroups(s).Asymmetric_Unit(2, 2) = Subgroups(s).Asymmetric_Unit(3, 2) = 0.0f;
  }
  Count = 0;
  Reset_Symmetry_Error();
  int S = Subgroups.size();
  int nr = Group.Reduced_Operator_Count;
  bool centric = Group.Centrosymmetry_Code != 1;
  // The size of one centring block. The search picks operators from the first block only, as the
  // others differ from it by centring translations.
  int m = centric ? 2 * nr : nr;
  if (Group.Multiplicity < m || Group.Operator_Texts.size() < Group.Multiplicity || m < 1) {
    detail::set_error(" The group's operators are not built: no subgroups");
    return;
  }
  auto text = [&](int k) { return vx::rt::fit(Group.Operator_Texts(k).view(), 30); };
  std::vector<std::string> lattice;
  // Each centring block begins with the identity plus its vector: with m = 8 the second block
  // starts at operator 9. Putting these texts in every generator list is what keeps the lattice of
  // the subgroups equal to that of the group.
  for (int i = 2; i <= Group.Centring_Count; ++i) lattice.push_back(text((i - 1) * m + 1));
  std::string inversion = centric ? text(nr + 1) : std::string();
  // A candidate is built in a record of its own and stored only when it is new, so that the room is spent on
  // subgroups alone and a full room is known to be too small only when one more subgroup is found.
  Space_Group trial;
  // Tries one generator list, in a centric group a second time with the inversion added. The list
  // is taken by value because the second pass extends it. False means an error is set and the
  // whole search must stop; a duplicate still returns true.
  auto attempt = [&](std::vector<std::string> gens) {
    for (int pass = 1; pass <= (centric ? 2 : 1); ++pass) {
      if (pass == 2) gens.push_back(inversion);
      Set_SpaceGroup(" ", trial, &gens, static_cast<int>(gens.size()), "gen");
      if (trial.Multiplicity == 0) {
        // The reduced table of the generator mode holds 24 operators: two operators of m-3m whose products give
        // the inversion (4 and -3) build the whole group only when the inversion is given apart.
        if (pass == 1 && centric) continue;
        std::string list;
        for (const std::string& t : gens) list.append(list.empty() ? "" : "; ").append(vx::rt::trim(t));
        detail::set_error(" A subgroup could not be built from the generators: " + list);
        return false;
      }
      bool dup = false;
      for (int j = 1; j <= Count && !dup; ++j) dup = Space_Groups_Equal(trial, Subgroups(j));
      if (dup) {
        if (pass == 1) return true;  // its inversion pass gives a subgroup already found as well
        continue;
      }
      // Reached only for a new subgroup, so a room that is exactly large enough does not fail when
      // later candidates are duplicates.
      if (Count >= S) {
        detail::set_error(" More translationengleiche subgroups than the " + std::to_string(S) +
                          " records given for them");
        return false;
      }
      Subgroups(++Count) = trial;
      Hall_Symbol_From_Operators(Subgroups(Count));
    }
    return true;
  };
  // The translations alone come first, which gives the smallest subgroup and, in a centric group,
  // the one with just the inversion added.
  bool go = attempt(lattice);
  for (int i = 2; i <= m && go; ++i) {
    std::vector<std::string> c = lattice;
    c.push_back(text(i));
    go = attempt(c);
  }
  // Two operators are enough, because a crystallographic point group without inversion needs at
  // most two generators and the second pass supplies the inversion for the rest. With m = 8 there
  // are 1 + 7 + 21 = 29 generator lists in all.
  for (int i = 2; i <= m - 1 && go; ++i)
    for (int j = i + 1; j <= m && go; ++j) {
      std::vector<std::string> c = lattice;
      c.push_back(text(i));
      c.push_back(text(j));
      go = attempt(c);
    }
  if (!go) return;
  Reset_Symmetry_Error();  // a dropped candidate's failed build is no failure of the list
  if (!Membership) return;
  Membership->assign(static_cast<size_t>(Count), std::vector<bool>(static_cast<size_t>(Group.Multiplicity), false));
  for (int s = 1; s <= Count; ++s) {
    const Space_Group& g = Subgroups(s);
    // Both operator lists are walked forward together: after a match at j = 3 the next search
    // starts at 4, and without a match the start stays where it was. This relies on the subgroup
    // listing its operators in the same relative order, and with the same text, as the group.
    int j0 = 1;
    for (int k = 1; k <= Group.Multiplicity; ++k)
      for (int j = j0; j <= g.Multiplicity && j <= g.Operator_Texts.size(); ++j)
        if (Group.Operator_Texts(k).view() == g.Operator_Texts(j).view()) {
          (*Membership)[static_cast<size_t>(s - 1)][static_cast<size_t>(k - 1)] = true;
          j0 = j + 1;
          break;
        }
  }
}

}  // namespace ORVL_Crystallographic_Symmetry

// ---------------------------------------------------------------------------------------------
// Setting conventions

namespace ORVL_Crystallographic_Symmetry {

namespace {

using M4 = FMat<int, 4, 4>;

// Expresses a translation as whole 24ths from 0 to 23, so that halves, thirds, quarters, sixths
// and eighths become exact integers. Adding 48 keeps the remainder from going negative for input
// down to -2: -1/4 gives -6 + 48 = 42 and then 18, which is 3/4.
int to24(float x) {
  int v = vx::rt::nint(24.0f * x) + 48;
  return v % 24;
}

// Packs rotation and translation into one integer matrix with last row 0 0 0 1, so that chained
// coordinate changes are plain products free of rounding.
M4 m4(const M3<int>& r, const V3<float>& t) {
  M4 m{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) m(i, j) = r(i, j);
    m(i, 4) = to24(t(i));
  }
  m(4, 4) = 1;
  return m;
}

// Translations are not reduced in the product, so the fourth column may leave the range 0 to 23
// until frac24 brings it back.
M4 mul4(const M4& a, const M4& b) {
  M4 c{};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      int s = 0;
      for (int k = 1; k <= 4; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}

// Turns 24ths back into a fraction in [0, 1) for values above -240: -6 gives 9.75 and then 0.75,
// and 30 gives 11.25 and then 0.25.
float frac24(int v) {
  float x = static_cast<float>(v) / 24.0f + 10.0f;
  return x - static_cast<float>(static_cast<int>(x));
}

}  // namespace

// Inverts x' = A x + a into x = B x' + b, with b = -(inverse of A) a. B is rounded to integers, so
// it is the exact inverse only when the determinant of A is 1 or -1. The shift b is not reduced to
// one cell.
void Invert_Transformation(const M3<int>& A, const V3<float>& a, M3<int>& B, V3<float>& b) {
  Reset_Symmetry_Error();
  // The results are cleared before the input is read, so they must be different objects from A and
  // a. A singular matrix leaves them at zero with the error set.
  B = M3<int>{};
  b = V3<float>{0.0f, 0.0f, 0.0f};
  M3<float> r{}, inv{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = static_cast<float>(A(i, j));
  int ifail = 0;
  ORVL_Vector_Geometry::Invert_R3(r, inv, ifail);
  if (ifail != 0) {
    detail::set_error("Inversion Matrix Failed");
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    float s = 0.0f;
    for (int j = 1; j <= 3; ++j) {
      B(i, j) = vx::rt::nint(inv(i, j));
      s += inv(i, j) * a(j);
    }
    b(i) = -s;
  }
}

// Moves a group from one tabulated convention to another. The table gives each convention relative
// to IT, so a change between two others goes through IT. With S1 the change of coordinates and S2
// its inverse, each operator W becomes S1 W S2.
void Change_Setting_Convention(std::string_view From, std::string_view To, Space_Group& Group, Text<35>& Table_Text,
                               Text<35>& Second_Text) {
  Reset_Symmetry_Error();
  ORVL_Symmetry_Tables::Load_Convention_Table();
  std::string from = vx::rt::upper(vx::rt::fit(From, 2)), to = vx::rt::upper(vx::rt::fit(To, 2));
  Table_Text = "";
  Second_Text = "";
  if (vx::rt::len_trim(from) == 0 || vx::rt::len_trim(to) == 0) {
    detail::set_error(" Blank Option");
    return;
  }
  if (Group.Number < 1 || Group.Number > 230 || Group.Number > ORVL_Symmetry_Tables::Convention_Table.size()) {
    detail::set_error(" Space Group Not Defined...");
    return;
  }
  Group.Setting_Text = "Changed from " + from + " to " + to;
  const std::string_view row = ORVL_Symmetry_Tables::Convention_Table(Group.Number).view();
  // Cuts one convention out of the table row by fixed columns, each starting where the one before
  // ends: 6 + 17 = 23, 23 + 18 = 41, 41 + 32 = 73. IT has no column, because it is the reference.
  auto field = [&](const std::string& code) -> std::string {
    if (code == "ML") return std::string(row.substr(6, 17));
    if (code == "KO") return std::string(row.substr(23, 18));
    if (code == "BC") return std::string(row.substr(41, 32));
    if (code == "ZA") return std::string(row.substr(73, 18));
    return std::string();
  };
  auto known = [](const std::string& c) { return c == "IT" || c == "ML" || c == "KO" || c == "BC" || c == "ZA"; };
  M3<int> I3{1, 0, 0, 0, 1, 0, 0, 0, 1};
  M3<int> R1 = I3, R2 = I3, R3 = I3, R4 = I3;
  V3<float> t1{}, t2{}, t3{}, t4{};
  // Reads the table entry into R, t and its inverse into Ri, ti. Callers swap the two pairs to
  // choose the direction. Table_Text is overwritten by each call, so after a change in two steps
  // it shows the entry of the target convention.
  auto pair = [&](const std::string& code, M3<int>& R, V3<float>& t, M3<int>& Ri, V3<float>& ti) {
    Table_Text = field(code);
    R = M3<int>{};
    t = V3<float>{};
    Read_Operator_Text(Table_Text.view(), 1, R, t, true);
    if (!Symmetry_Error) {
      // A change to another cell (the BC cells of centred groups) has no integral inverse: its
      // operators would be rounded into wrong ones, and the centring would change.
      int det = R(1, 1) * (R(2, 2) * R(3, 3) - R(2, 3) * R(3, 2)) - R(1, 2) * (R(2, 1) * R(3, 3) - R(2, 3) * R(3, 1)) +
                R(1, 3) * (R(2, 1) * R(3, 2) - R(2, 2) * R(3, 1));
      if (std::abs(det) > 1) {
        detail::set_error(" The convention " + code + " changes the cell of this group: use Setting_Change_NonConv");
        return false;
      }
    }
    Invert_Transformation(R, t, Ri, ti);
    return !Symmetry_Error;
  };
  bool other_from = known(from) && from != "IT", other_to = known(to) && to != "IT";
  if (known(from) && from == to) return;
  // Index 1 holds the step applied first and 2 its inverse; 3 and 4 are the second step and its
  // inverse. They stay identities when IT is at one end, and leaving IT uses the entry as
  // tabulated while returning to it uses the inverse.
  if (from == "IT") {
    if (!pair(to, R1, t1, R2, t2)) return;
  } else if (other_from && to == "IT") {
    if (!pair(from, R2, t2, R1, t1)) return;
  } else if (other_from && other_to) {
    if (!pair(from, R2, t2, R1, t1)) return;
    if (!pair(to, R3, t3, R4, t4)) return;
  }
  // R4 is filled only when neither end is IT. In the other cases this text describes the identity.
  Operator_Text(R4, t4, Second_Text);
  // The matrix on the right acts first, so the change back to IT precedes the change to the
  // target. S2 holds the inverses in the opposite order, as the inverse of a product requires.
  M4 S1 = mul4(m4(R3, t3), m4(R1, t1));
  M4 S2 = mul4(m4(R2, t2), m4(R4, t4));
  for (int k = 1; k <= Group.Multiplicity && k <= Group.Operators.size(); ++k) {
    Symmetry_Operator& op = Group.Operators(k);
    // W is complete before the operator is overwritten, so reading and writing the same record
    // does not mix old and new elements.
    M4 W = mul4(mul4(S1, m4(op.Rotation, op.Translation)), S2);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = W(i, j);
      op.Translation(i) = frac24(W(i, 4));
    }
  }
  // Every text, the centring vectors, the inversion centre and the lattice letter follow the new
  // coordinates; the Wyckoff block and the asymmetric unit of the old setting no longer apply.
  for (int k = 1; k <= Group.Multiplicity && k <= Group.Operator_Texts.size(); ++k)
    Operator_Text(Group.Operators(k).Rotation, Group.Operators(k).Translation, Group.Operator_Texts(k));
  // Lattice vectors change with the rotation part of the coordinate change alone.
  auto point = [&](const V3<float>& x) {
    V3<float> v{};
    for (int i = 1; i <= 3; ++i) {
      int t = 0;
      for (int j = 1; j <= 3; ++j) t += S1(i, j) * to24(x(j));
      v(i) = frac24(t);
    }
    return v;
  };
  int nc = 0;
  Mat<float> list(3, 192, 0.0f);
  for (int c = 2; c <= Group.Centring_Count && c <= Group.Centring_Vectors.cols(); ++c) {
    V3<float> v = point(V3<float>{Group.Centring_Vectors(1, c), Group.Centring_Vectors(2, c), Group.Centring_Vectors(3, c)});
    for (int i = 1; i <= 3; ++i) Group.Centring_Vectors(i, c) = v(i);
    // The vectors are also gathered without the zero one, in the form needed to find the new
    // lattice letter.
    if (nc < 191) {
      ++nc;
      for (int i = 1; i <= 3; ++i) list(i, nc) = v(i);
    }
  }
  if (Group.Centrosymmetry_Code != 1) {
    // The centre is the fixed point of the inversion: x' = S1 x.
    V3<float> c = Group.Inversion_Centre;
    V3<float> cn{};
    for (int i = 1; i <= 3; ++i) {
      // The shift is stored in 24ths and has to be turned into a fraction before it is added to
      // the real coordinates of the centre.
      float s = static_cast<float>(S1(i, 4)) / 24.0f;
      for (int j = 1; j <= 3; ++j) s += static_cast<float>(S1(i, j)) * c(j);
      cn(i) = s;
    }
    Group.Inversion_Centre = cn;
    // Whole cells are removed before the test, so a centre at (1,0,-1) counts as lying at the
    // origin and is stored as zero.
    V3<float> r{cn(1) - std::round(cn(1)), cn(2) - std::round(cn(2)), cn(3) - std::round(cn(3))};
    bool origin = std::fabs(r(1)) + std::fabs(r(2)) + std::fabs(r(3)) < 0.0006f;
    Group.Centrosymmetry_Code = origin ? 2 : 0;
    if (origin) Group.Inversion_Centre = V3<float>{0.0f, 0.0f, 0.0f};
    Group.Centrosymmetry_Text = Centrosymmetry_Texts(Group.Centrosymmetry_Code).view();
    // The text quoted here is the inversion in the new setting, so the operator texts must have
    // been rewritten before this point.
    int n1 = Group.Reduced_Operator_Count + 1;
    if (!origin && n1 <= Group.Operator_Texts.size())
      Group.Centrosymmetry_Text = Group.Centrosymmetry_Text.trimmed() + "  Gen(-1):" + Group.Operator_Texts(n1).trimmed();
  }
  Text<1> letter;
  int count = nc;
  Lattice_Letter_From_Centrings(count, list, letter);
  // Without centring vectors the existing letter and symbol are left alone.
  if (nc > 0) {
    Group.Lattice_Letter = letter.view();
    if (Group.Lattice_Symbol.len_trim() >= 1) Group.Lattice_Symbol = std::string(1, Group.Lattice_Symbol(1)) + letter.trimmed();
  }
  Group.Wyckoff = Wyckoff_Info();
  Group.Asymmetric_Unit = FMat<float, 3, 2>{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace ORVL_Crystallographic_Symmetry

// ---------------------------------------------------------------------------------------------
// Standard group of a non-standard setting

namespace ORVL_Crystallographic_Symmetry {

namespace {

// Tests the components of a translation: zero or less passes, and a positive value must lie
// between lo and hi. With both at 1/2 only 0 and 1/2 pass among reduced values; with 1/4 to 3/4,
// 1/3 passes and 1/6 does not. The comparison has no tolerance.
struct Window {
  float lo, hi;
  bool pass(float c) const { return (c <= 0.0f || c >= lo) && c <= hi; }
  bool pass(const V3<float>& t) const { return pass(t(1)) && pass(t(2)) && pass(t(3)); }
};

// Chooses the translations accepted for each crystal system code. F centring widens the window of
// code 3 from exactly 1/2 to 1/4 through 3/4, and code 1 falls to the default, which accepts every
// reduced value.
Window window_of_code(int code, char letter) {
  switch (code) {
    case 2: return {0.5f, 0.5f};
    case 3: return letter == 'F' ? Window{0.25f, 0.75f} : Window{0.5f, 0.5f};
    case 4: return {0.25f, 0.75f};
    case 5:
    case 6: return {1.0f / 6.0f, 5.0f / 6.0f};
    case 7: return {0.25f, 0.75f};
    default: return {0.0f, 1.0f};
  }
}

// Maps the system name to the same codes. Codes 5 and 6 share one window, so all three names of
// the hexagonal family can use 5. An unknown name accepts only 0 and 1/2.
Window window_of_system(std::string_view system, char letter) {
  std::string s = vx::rt::trim(system);
  if (s == "Triclinic") return window_of_code(1, letter);
  if (s == "Monoclinic") return window_of_code(2, letter);
  if (s == "Orthorhombic") return window_of_code(3, letter);
  if (s == "Tetragonal") return window_of_code(4, letter);
  if (s == "Rhombohedral" || s == "Hexagonal" || s == "Trigonal") return window_of_code(5, letter);
  if (s == "Cubic") return window_of_code(7, letter);
  return {0.5f, 0.5f};
}

}  // namespace

// Looks for a group with integer operators in the new cell. It transforms the operators, keeps
// those that still fit the cell and its crystal system, and builds a group from them. Operators
// that do not fit are dropped without an error, so the result can have lower symmetry than the
// source.
void similar_SG(const M3<float>& Matrix, const V3<float>& Origin, const Space_Group& Group, Space_Group& New_Group,
                std::optional<std::string_view> Matrix_Kind, std::optional<std::string_view> Lattice) {
  Reset_Space_Group(New_Group);
  Symmetry_Error = false;
  std::string trans(80, ' ');
  Setting_Transformation_Text(Matrix, Origin, TextRef(trans), Matrix_Kind);
  std::string hm = vx::rt::trim(ORVL_Text_Tools::Remove_Blanks(Group.HM_Symbol.view()));
  M3<float> P = it_kind(Matrix_Kind) ? Matrix : vx::rt::transpose(Matrix);
  int D = static_cast<int>(ORVL_Vector_Geometry::Determinant_R3(Matrix));
  M3<float> Q{};
  int ifail = 0;
  ORVL_Vector_Geometry::Invert_R3(P, Q, ifail);
  if (ifail != 0) {
    detail::set_error("Inversion Matrix Failed on: similar_SG");
    return;
  }
  char letter = 'P';
  // A lattice given by the caller is used as it stands, by its first character, and the centring
  // search is skipped.
  if (Lattice && !Lattice->empty()) {
    letter = (*Lattice)[0];
  } else {
    Mat<float> list(3, 192, 0.0f);
    int nl = 0;
    // Collects translations much as Setting_Change_NonConv does, but a full list ignores further
    // vectors instead of raising an error.
    auto add = [&](const V3<float>& w, bool distinct) {
      if (w(1) + w(2) + w(3) < 0.0002f || nl >= 191) return;
      if (distinct)
        for (int k = 1; k <= nl; ++k)
          if (abs_sum(V3<float>{list(1, k), list(2, k), list(3, k)} - w) < 0.0002f) return;
      ++nl;
      for (int i = 1; i <= 3; ++i) list(i, nl) = w(i);
    };
    for (int c = 2; c <= Group.Centring_Count && c <= Group.Centring_Vectors.cols(); ++c)
      add(red3(mulv(Q, V3<float>{Group.Centring_Vectors(1, c), Group.Centring_Vectors(2, c), Group.Centring_Vectors(3, c)})),
          false);
    for (int j = 1; j <= 3; ++j) add(red3(V3<float>{Q(1, j), Q(2, j), Q(3, j)}), false);
    if (D > 1) {
      int target = nl + D - 1;
      for (int i = 0; i < D && nl < target; ++i)
        for (int j = 0; j < D && nl < target; ++j)
          for (int k = 0; k < D && nl < target; ++k)
            if (i || j || k)
              add(red3(mulv(Q, V3<float>{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)})), true);
    }
    Text<1> l;
    Lattice_Letter_From_Centrings(nl, list, l);
    letter = l(1);
    // Z marks a centring without a letter of its own. An empty list then means a primitive cell;
    // otherwise the same vectors are passed on to obtain a letter for the generators below.
    if (letter == 'Z') {
      if (nl == 0) {
        letter = 'P';
      } else {
        Text<1> k;
        Lattice_Letter_Of_Known_Centrings(nl, list, k);
        letter = k(1);
      }
    }
  }
  // Seeds the list with the centring translations, which the other generators cannot be relied on
  // to produce. F needs two, whose sum gives the third, (0,1/2,1/2); R needs one, since doubling
  // it gives (1/3,2/3,2/3). P adds none.
  std::vector<std::string> gens;
  switch (letter) {
    case 'A': gens = {"x,y+1/2,z+1/2"}; break;
    case 'B': gens = {"x+1/2,y,z+1/2"}; break;
    case 'C': gens = {"x+1/2,y+1/2,z"}; break;
    case 'I': gens = {"x+1/2,y+1/2,z+1/2"}; break;
    case 'F': gens = {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}; break;
    case 'R': gens = {"x+2/3,y+1/3,z+1/3"}; break;
    default: break;
  }
  Window w1 = window_of_system(Group.Crystal_System.view(), letter);
  int nG = std::min(Group.Reduced_Operator_Count, Group.Operators.size());
  for (int k = 2; k <= nG && gens.size() < 60; ++k) {
    M3<float> R = real(Group.Operators(k).Rotation);
    M3<float> Rn = vx::rt::matmul(vx::rt::matmul(Q, R), P);
    M3<int> Ri{};
    // A rotation survives only if it stays integral in the new cell with elements of -1, 0 or 1.
    // The rounded copy Ri is used only when that holds.
    bool ok = orvl_math_general::zbelongm(Rn);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        Ri(i, j) = vx::rt::nint(Rn(i, j));
        if (Ri(i, j) < -1 || Ri(i, j) > 1) ok = false;
      }
    if (!ok) continue;
    V3<float> t = red3(mulv(Q, Group.Operators(k).Translation + mulv(R, Origin) - Origin));
    if (!w1.pass(t)) continue;
    Text<40> tx;
    Operator_Text(Ri, t, tx);
    gens.push_back(tx.trimmed());
  }
  // The third dimension is at least 1, so the array stays valid when a primitive cell has no
  // surviving operators.
  Arr3<int> rots(3, 3, std::max<int>(static_cast<int>(gens.size()), 1), 0);
  for (size_t g = 0; g < gens.size(); ++g) {
    M3<int> r{};
    Read_Operator_Text(gens[g], 1, r);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) rots(i, j, static_cast<int>(g) + 1) = r(i, j);
  }
  int code = 1;
  Text<1> fam;
  // The crystal system is worked out again from the surviving rotations, because dropping
  // operators may have lowered it. The filter below then uses this system and not that of the
  // source group.
  Crystal_System_From_Rotations(static_cast<int>(gens.size()), rots, code, fam);
  Reset_Symmetry_Error();
  Window w2 = window_of_code(code, letter);
  std::vector<std::string> kept;
  for (size_t g = 0; g < gens.size(); ++g) {
    M3<int> r{};
    V3<float> t{};
    Read_Operator_Text(gens[g], 1, r, t);
    if (!w2.pass(t)) continue;
    const std::string& s = gens[g];
    size_t c1 = s.find(','), c2 = s.rfind(',');
    if (c1 != std::string::npos && c2 != std::string::npos && c2 > c1) {
      std::string e1 = s.substr(0, c1), e2 = s.substr(c1 + 1, c2 - c1 - 1), e3 = s.substr(c2 + 1);
      auto has = [](const std::string& e, const char* set) { return e.find_first_of(set) != std::string::npos; };
      // Up to code 3 each axis may only map to itself, so -y,x,z is dropped. Codes 4 to 6 let x
      // and y mix but keep z apart, so -y,x-y,z stays and z,x,y goes. Code 7 has no such limit.
      if (code >= 1 && code <= 3 && (has(e1, "yz") || has(e2, "xz") || has(e3, "xy"))) continue;
      if (code >= 4 && code <= 6 && (has(e1, "z") || has(e2, "z") || has(e3, "xy"))) continue;
    }
    kept.push_back(s);
  }
  Reset_Symmetry_Error();
  // The inversion lies outside the reduced set read above and is added last. Its rotation needs no
  // change of basis, because minus the identity is the same in every cell.
  if (Group.Centrosymmetry_Code != 1 && nG + 1 <= Group.Multiplicity) {
    const Symmetry_Operator& inv = Group.Operators(nG + 1);
    V3<float> t = red3(mulv(Q, inv.Translation + mulv(real(inv.Rotation), Origin) - Origin));
    // A translation that belongs to the lattice is set to zero, which puts the inversion at the
    // origin and lets it pass the window.
    if (Is_Lattice_Translation(t, std::string(1, letter))) t = V3<float>{0.0f, 0.0f, 0.0f};
    if (w2.pass(t)) {
      Text<40> tx;
      Operator_Text(inv.Rotation, t, tx);
      kept.push_back(tx.trimmed());
    }
  }
  // A pure translation outside the lattice shows that the generators imply a finer lattice than
  // the chosen one. The last generator is then dropped and the group rebuilt, starting with the
  // inversion if it was added. The list shrinks each time, so the loop ends at the latest when it
  // is empty.
  for (;;) {
    Set_SpaceGroup("  ", New_Group, &kept, static_cast<int>(kept.size()), "GEN");
    bool stray = false;
    for (int k = 1; k <= New_Group.Multiplicity && !stray; ++k) {
      const Symmetry_Operator& op = New_Group.Operators(k);
      if (op.Rotation == M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1} && abs_sum(op.Translation) > 0.0006f &&
          !Is_Lattice_Translation(op.Translation, New_Group.Lattice_Letter.view()))
        stray = true;
    }
    if (!stray || kept.empty()) break;
    kept.pop_back();
  }
  // The outcome of the last build is saved before the closing steps. The Hall symbol is derived
  // only after a successful build; after a failure the error and its message are set again.
  bool err = Symmetry_Error;
  Text<150> msg = Symmetry_Error_Message;
  // Names the source and, if given, the requested lattice: Pnma with C becomes From(Pnma) Lat:C.
  // Symbol and setting text are written after the loop because every rebuild passes New_Group to
  // Set_SpaceGroup again.
  std::string h = "From(" + hm + (Lattice ? ") Lat:" + std::string(*Lattice) : std::string(")"));
  New_Group.HM_Symbol = h;
  if (!err) {
    Hall_Symbol_From_Operators(New_Group);
  } else {
    Symmetry_Error = err;
    Symmetry_Error_Message = msg;
  }
  New_Group.Setting_Text = trans;
}

}  // namespace ORVL_Crystallographic_Symmetry
