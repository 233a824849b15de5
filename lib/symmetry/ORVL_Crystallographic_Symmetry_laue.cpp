// Rotation types, reference-rotation lookups, Laue class and point group.
#include <array>
#include <string>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Crystallographic_Symmetry {

// Determinant and trace do not depend on the axes, so the type holds for cubic and hexagonal cells
// alike. The diagonal (-1, -1, 1) has determinant 1 and trace -1, hence 2; (1, 1, -1) has -1 and
// 1, hence -2, a mirror. 0 marks a pair that fits no crystallographic rotation.
int Rotation_Type(const M3<int>& r) {
  int d = ORVL_Vector_Geometry::Determinant_I3(r);
  int t = r(1, 1) + r(2, 2) + r(3, 3);
  if (d == 1) {
    switch (t) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  if (d == -1) {
    switch (t) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

namespace {

// Signed rotation number of R within first..last, 0 when absent; no error state is touched.
// A matrix of elements within -1..1 as one number, its nine elements the digits base 3: equal numbers, equal
// matrices. -1 for a matrix with another element, which no reference rotation has.
int rotation_key(const M3<int>& r) {
  int key = 0;
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      const int e = r(i, k);
      if (e < -1 || e > 1) return -1;
      // Adding 1 turns -1, 0 and 1 into the digits 0, 1 and 2, so the identity reads 211121112 in
      // base 3. Nine such digits stay below 19683 and fit an int.
      key = 3 * key + e + 1;
    }
  return key;
}

// The keys of the 36 reference rotations (at j) and of their negatives (at 36 + j).
const std::array<int, 73>& reference_keys() {
  // Built once, on the first call, so Standard_Rotations has to hold its values by then; later
  // changes to it would not be seen. Slot 0 is not read by find_standard.
  static const std::array<int, 73> keys = [] {
    std::array<int, 73> k{};
    for (int j = 1; j <= 36; ++j) {
      M3<int> plus{}, minus{};
      for (int i = 1; i <= 3; ++i)
        for (int l = 1; l <= 3; ++l) {
          plus(i, l) = Standard_Rotations(j, i, l);
          minus(i, l) = -Standard_Rotations(j, i, l);
        }
      k[static_cast<size_t>(j)] = rotation_key(plus);
      k[static_cast<size_t>(36 + j)] = rotation_key(minus);
    }
    return k;
  }();
  return keys;
}

// The rotations are searched in the same order as element by element: first the rotations, then their negatives.
int find_standard(const M3<int>& r, int first, int last) {
  // The limits are clamped to 1 and 36, which keeps both lookups, at j and at 36 + j, inside the
  // key table.
  int lo = first < 1 ? 1 : first;
  int hi = last > 36 ? 36 : last;
  const int key = rotation_key(r);
  if (key < 0) return 0;
  const std::array<int, 73>& keys = reference_keys();
  for (int j = lo; j <= hi; ++j)
    if (keys[static_cast<size_t>(j)] == key) return j;
  for (int j = lo; j <= hi; ++j)
    if (keys[static_cast<size_t>(36 + j)] == key) return -j;
  return 0;
}

void not_found(int first, int last) {
  std::string m = " Try to re-write your S.O. using a rotational part";
  if (first == 1 && last == 24)
    m += " identical to a S.O. of the space group P m -3 m";
  else if (first == 25 && last == 36)
    m += " identical to a S.O. of the space group P 6/m m m";
  else
    m += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  detail::set_error(m);
}

// Entry of the text tables of the family for a signed rotation number.
int cubic_entry(int n) { return n > 0 ? n : 24 - n; }
// Both functions put the negatives behind the rotations. For cubic, -1 gives 25 and -24 gives 48;
// for hexagonal, 25 to 36 give 1 to 12 and -25 to -36 give 13 to 24.
int hexagonal_entry(int n) { return n > 0 ? n - 24 : -n - 12; }

// The range searched follows the global Current_Hexagonal_Axes, so the same matrix can be found
// under one setting and reported as an error under the other.
int family_number(const M3<int>& r, bool& hexagonal) {
  hexagonal = Current_Hexagonal_Axes;
  int first = hexagonal ? 25 : 1, last = hexagonal ? 36 : 24;
  int n = find_standard(r, first, last);
  if (n == 0) not_found(first, last);
  return n;
}

}  // namespace

// Unlike the text functions below, this one does not clear an earlier error, so a number of 0 is
// the sign that this lookup failed.
void Check_Standard_Rotations(const M3<int>& r, int first, int last, int& number) {
  number = find_standard(r, first, last);
  if (number == 0) not_found(first, last);
}

void Rotation_Moment_Text(const M3<int>& r, TextRef text) {
  Reset_Symmetry_Error();
  // All 36 rotations are searched whatever the current axes are, and the number found decides
  // which of the two text tables is read.
  int n = find_standard(r, 1, 36);
  if (n == 0) {
    not_found(1, 36);
    text = "";
    return;
  }
  int a = n > 0 ? n : -n;
  if (a <= 24)
    text = Cubic_Moment_Texts(cubic_entry(n)).view();
  else
    text = Hexagonal_Moment_Texts(hexagonal_entry(n)).view();
}

void Rotation_Element_Text(const M3<int>& r, TextRef text) {
  Reset_Symmetry_Error();
  bool hexagonal = false;
  int n = family_number(r, hexagonal);
  if (n == 0) {
    text = "";
    return;
  }
  text = hexagonal ? Hexagonal_Element_Texts(hexagonal_entry(n)).view() : Cubic_Element_Texts(cubic_entry(n)).view();
}

void Rotation_Element_Label_Text(const M3<int>& r, TextRef text) {
  Reset_Symmetry_Error();
  bool hexagonal = false;
  int n = family_number(r, hexagonal);
  if (n == 0) {
    text = "";
    return;
  }
  if (hexagonal) {
    int q = hexagonal_entry(n);
    text = Hexagonal_Element_Texts(q).str() + " -> " + Hexagonal_Operation_Labels(q).str();
  } else {
    int q = cubic_entry(n);
    text = Cubic_Element_Texts(q).str() + " -> " + Cubic_Operation_Labels(q).str();
  }
}

void Crystal_System_Of_Operator_Texts(int n, const std::vector<std::string>& texts, int& code, TextRef letter) {
  // The smaller of n and the number of texts is used, so a count that is too large does not read
  // past the vector.
  int m = n < static_cast<int>(texts.size()) ? n : static_cast<int>(texts.size());
  Arr3<int> rotations(3, 3, m > 0 ? m : 0, 0);
  for (int k = 1; k <= m; ++k) {
    M3<int> r{};
    Read_Operator_Text(texts[static_cast<size_t>(k - 1)], 1, r);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) rotations(i, j, k) = r(i, j);
  }
  Crystal_System_From_Rotations(m, rotations, code, letter);
}

void Laue_Class_Text(int n, TextRef text) {
  Reset_Symmetry_Error();
  // A number out of range sets the error and leaves the caller's text as it was.
  if (n >= 1 && n <= 16)
    text = Laue_Class_Symbols(n).view();
  else
    detail::set_error(" Laue Number Incorrect");
}

void Point_Group_Text(int n, TextRef text) {
  Reset_Symmetry_Error();
  if (n >= 1 && n <= 41)
    text = Point_Group_Symbols(n).view();
  else
    detail::set_error(" Point Group Number Incorrect");
}

int Laue_Class_Number(std::string_view text) {
  Text<5> s(vx::rt::adjustl(text));
  for (int k = 1; k <= 16; ++k)
    if (s.view() == Laue_Class_Symbols(k).view()) {
      // Entries 15 and 16 are further symbols for classes 13 and 14, so the number returned stays
      // within 1 to 14, or 0 when nothing matches.
      if (k == 15) return 13;
      if (k == 16) return 14;
      return k;
    }
  return 0;
}

void Laue_And_Point_Group(const Space_Group& g, TextRef laue, TextRef point) {
  Reset_Symmetry_Error();
  // Both texts are emptied first, so an early return or a set of counts that fits no branch leaves
  // them empty.
  laue = "";
  point = "";
  int count = g.Reduced_Operator_Count;
  // The stated count is cut to what the operator array really holds, and to 0 when it is not
  // allocated.
  if (g.Operators.allocated() && count > g.Operators.ubound()) count = g.Operators.ubound();
  if (!g.Operators.allocated()) count = 0;
  if (g.Reduced_Operator_Count <= 0 || count <= 0) {
    detail::set_error(" No symmetry operators are given");
    return;
  }
  int n[13] = {};
  std::vector<int> types(static_cast<size_t>(count) + 1, 0);
  for (int k = 1; k <= count; ++k) {
    int t = Rotation_Type(g.Operators(k).Rotation);
    if (t == 0) {
      detail::set_error(" Rotation Not Determined");
      return;
    }
    types[static_cast<size_t>(k)] = t;
    // Types run from -6 to 6, so the offset of 6 maps them to slots 0 to 12.
    ++n[t + 6];
  }
  auto c = [&](int k) { return n[k + 6]; };
  int total = 0;
  for (int v : n) total += v;
  const bool acentric = g.Centrosymmetry_Code == 1;

  // The orientation of a point group follows from whether any operator of the type lies in the
  // set that defines it, so the order of the operators cannot change the answer.
  auto any_of_type_in = [&](int type, int first, int last, std::initializer_list<int> set) {
    for (int k = 1; k <= count; ++k) {
      if (types[static_cast<size_t>(k)] != type) continue;
      int m = find_standard(g.Operators(k).Rotation, first, last);
      // A negated rotation is turned into its place in the text tables, while a positive one keeps
      // its number. Thus -34 becomes 22 and -3 becomes 27, so the sets {34, 35, 36} and {22, 23,
      // 24} below name the same reference rotations, plain and negated.
      if (m < 0) m = first == 25 ? -m - 12 : 24 - m;
      for (int s : set)
        if (m == s) return true;
    }
    return false;
  };

  // The order of the tests matters. A group with a sixfold axis also has two threefold rotations,
  // and one with a fourfold axis has a twofold rotation, so the higher axes are asked first. Both
  // signs are added because a centred group may list either member of an inversion pair.
  if (c(3) + c(-3) == 8) {
    if (total == 12) {
      point = acentric ? "23" : "m-3";
      laue = "m-3";
    } else if (total == 24) {
      if (acentric) {
        // With a centre both would be m-3m; without one, the six fourfold operators are either all
        // proper or all negated.
        if (c(4) == 6) point = "432";
        else if (c(-4) == 6) point = "-43m";
      } else {
        point = "m-3m";
      }
      laue = "m-3m";
    }
  } else if (c(6) + c(-6) == 2) {
    if (total == 6) {
      if (acentric) {
        if (c(6) == 2) point = "6";
        else if (c(-6) == 2) point = "-6";
      } else {
        point = "6/m";
      }
      laue = "6/m";
    } else if (total == 12) {
      if (acentric) {
        // Both groups hold the same types in the same numbers, so only the directions of the
        // twofold axes tell them apart.
        if (c(-6) == 2)
          point = any_of_type_in(2, 25, 36, {31, 32, 33}) ? "-62m" : "-6m2";
        else if (c(6) == 2 && c(2) == 7)
          point = "622";
        else if (c(6) == 2 && c(-2) == 6)
          point = "6mm";
      } else {
        point = "6/mmm";
      }
      laue = "6/mmm";
    }
  } else if (c(3) + c(-3) == 2) {
    if (total == 3) {
      point = acentric ? "3" : "-3";
      laue = "-3";
    } else if (total == 6) {
      // On rhombohedral axes there is no choice between 321 and 312, so the counts alone settle
      // the group and the class is marked with R.
      if (!g.Hexagonal_Axes) {
        if (acentric) {
          if (c(2) == 3) point = "32";
          else if (c(-2) == 3) point = "3m";
        } else {
          point = "-3m";
        }
        laue = "-3m R";
      } else if (acentric && c(2) == 3) {
        bool p312 = any_of_type_in(2, 25, 36, {34, 35, 36});
        point = p312 ? "312" : "32";
        laue = p312 ? "-31m" : "-3m1";
      } else if (acentric && c(-2) == 3) {
        bool p31m = any_of_type_in(-2, 25, 36, {22, 23, 24});
        point = p31m ? "31m" : "3m";
        laue = p31m ? "-31m" : "-3m1";
      } else if (!acentric) {
        // A mirror and the twofold axis normal to it are one element times the inversion, so
        // a reduced set that holds the twofold axes tells the orientation as well.
        bool p31m = any_of_type_in(-2, 25, 36, {22, 23, 24}) || any_of_type_in(2, 25, 36, {34, 35, 36});
        point = p31m ? "-31m" : "-3m";
        laue = p31m ? "-31m" : "-3m1";
      }
    }
  } else if (c(4) + c(-4) == 2) {
    if (total == 4) {
      if (acentric) {
        if (c(4) == 2) point = "4";
        else if (c(-4) == 2) point = "-4";
      } else {
        point = "4/m";
      }
      laue = "4/m";
    } else if (total == 8) {
      if (acentric) {
        // Again the counts agree for the two settings; a mirror numbered -3 or -4, which is entry
        // 27 or 28, selects -4m2.
        if (c(-4) == 2)
          point = any_of_type_in(-2, 1, 24, {27, 28}) ? "-4m2" : "-42m";
        else if (c(4) == 2 && c(2) == 5)
          point = "422";
        else if (c(4) == 2 && c(-2) == 4)
          point = "4mm";
      } else {
        point = "4/mmm";
      }
      laue = "4/mmm";
    }
  } else if (c(2) + c(-2) == 3) {
    if (acentric) {
      if (c(2) == 3) {
        point = "222";
      } else if (c(-2) == 2) {
        int m = 0;
        // Two mirrors and one twofold axis: the search stops at the axis, whose reference number
        // tells which direction carries the 2. Number 4 gives 2mm, 3 gives m2m, and any other
        // result gives mm2.
        for (int k = 1; k <= count && m == 0; ++k)
          if (types[static_cast<size_t>(k)] == 2) m = find_standard(g.Operators(k).Rotation, 1, 24);
        point = m == 4 ? "2mm" : (m == 3 ? "m2m" : "mm2");
      }
    } else {
      point = "mmm";
    }
    laue = "mmm";
  } else if (c(2) + c(-2) == 1) {
    if (acentric) {
      if (c(2) == 1) point = "2";
      else if (c(-2) == 1) point = "m";
    } else {
      point = "2/m";
    }
    laue = "2/m";
  } else if (total == 1) {
    point = acentric ? "1" : "-1";
    laue = "-1";
  }
}

}  // namespace ORVL_Crystallographic_Symmetry
