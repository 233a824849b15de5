// Space-group listings, operator lines and magnetic operator texts.
#include <cmath>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

// The page on which lists set out two to a line are composed.
std::vector<std::string> page;

// The page is shared by the listings below, so a listing calls this before its first put_half;
// otherwise rows from an earlier listing would be written again.
void clear_page(int lines) { page.assign(static_cast<size_t>(lines), std::string(100, ' ')); }

// Rows count from 1. Fitting s to exactly 50 characters keeps the row 100 wide, so filling one
// half never shifts the other.
void put_half(int line, bool second, std::string_view s) {
  std::string& l = page[static_cast<size_t>(line - 1)];
  l.replace(second ? 50 : 0, 50, vx::rt::fit(s, 50));
}

void out(int unit, std::string_view s) { vx::rt::write(unit, "(a)", std::string(s)); }

std::string i_field(int value, int width) { return vx::rt::sformat("(i" + std::to_string(width) + ")", value); }

// Width and decimals go into a format built at run time: w = 6 and d = 3 give "(f6.3)".
std::string f_field(float value, int w, int d) {
  return vx::rt::sformat("(f" + std::to_string(w) + "." + std::to_string(d) + ")", value);
}

// The line padded with blanks up to column c, then s from there on.
std::string at_column(const std::string& line, int c, std::string_view s) { return vx::rt::fit(line, c - 1) + std::string(s); }

// Texts of a reset record hold zero bytes; a listing shows them as blanks.
std::string printable(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == '\0') c = ' ';
  return r;
}


}  // namespace

namespace detail {

// The string gets its full length first because the text is written into it through TextRef;
// length is therefore the room the fractions have, and the padding is trimmed off afterwards.
std::string listing_vector_text(const V3<float>& v, int length) {
  std::string s(static_cast<size_t>(length), ' ');
  ORVL_Text_Tools::Short_Fraction_Vector_Text(v, TextRef(s));
  return vx::rt::trim(s);
}

// Centring vectors (or anti-translations) two to a page line; false when the page is full.
bool listing_vector_block(int unit, const Mat<float>& vectors, int first, int last, const char* label, int page_lines) {
  clear_page(page_lines);
  int lines = 1;
  bool full = false;
  // An unallocated matrix counts as having no columns, so the loop below stops at its first vector
  // and the result is still true.
  int columns = vectors.allocated() ? vectors.ubound(2) : 0;
  for (int k = first; k <= last; ++k) {
    // Entries are numbered from 1 whatever first is. With first = 2, vector 2 is entry 1 in the
    // left half and vector 3 is entry 2 in the right half, after which the row advances.
    int n = k - first + 1;
    if (k > columns || vectors.ubound(1) < 3) break;
    // Tested before writing, so a page filled exactly is not reported as full: 192 rows hold 384
    // vectors, and the 385th sets the flag.
    if (lines > page_lines) {
      full = true;
      break;
    }
    V3<float> v{vectors(1, k), vectors(2, k), vectors(3, k)};
    std::string half = std::string(label) + i_field(n, 2) + "): " + listing_vector_text(v, 40);
    put_half(lines, n % 2 == 0, half);
    if (n % 2 == 0) ++lines;
  }
  // After an even number of entries lines already points one row further. That row goes out blank,
  // except when it lies beyond the page, which this bound prevents.
  int written = lines < page_lines ? lines : page_lines;
  for (int l = 1; l <= written; ++l) out(unit, page[static_cast<size_t>(l - 1)]);
  return !full;
}

}  // namespace detail

void Write_Wyckoff_Positions(const Wyckoff_Info& wyckoff, std::string_view symbol, std::optional<int> unit,
                             std::optional<bool> sorted) {
  const int u = unit.value_or(6);
  // The site letters come from a string of 26, so further orbits are not listed. With no orbits
  // the function returns before writing even the heading.
  const int w = wyckoff.Orbit_Count < 26 ? wyckoff.Orbit_Count : 26;
  if (w <= 0) return;
  // Rows are reached through order, which starts as 1 to w. The letter is taken from the orbit
  // number o and not from the row k, so sorting moves a site without renaming it.
  Vec<int> order(w, 0);
  for (int k = 1; k <= w; ++k) order(k) = k;
  if (sorted.value_or(false)) {
    // The sort works on a copy of the position counts and carries order along, leaving the orbits
    // in wyckoff untouched.
    Vec<int> counts(w, 0);
    for (int k = 1; k <= w; ++k) counts(k) = wyckoff.Orbits(k).Position_Count;
    orvl_math_general::sort_i(counts, w, order);
  }
  static const char* letters = "abcdefghijklmnopqrstuvwxyz";
  out(u, "");
  out(u, " => Special Wyckoff Positions for " + vx::rt::trim(symbol));
  out(u, " ");
  out(u, "    Multp     Site        Representative Coordinates (centring translations excluded)");
  for (int k = 1; k <= w; ++k) {
    const int o = order(k);
    const Wyckoff_Orbit& orbit = wyckoff.Orbits(o);
    // Orbit o is Wyckoff letter o, as the tables number the special positions.
    std::string multiplicity = i_field(orbit.Multiplicity, 3);
    std::string site = vx::rt::fit(std::string(1, letters[o - 1]), 12);
    int m = orbit.Position_Count < 48 ? orbit.Position_Count : 48;
    if (m > 0) {
      // Three texts go on a row and (m + 2) / 3 rounds up: 4 positions need 2 rows, 6 also need 2,
      // and 7 need 3. Multiplicity and site letter appear on the first row only.
      for (int j = 0; j < (m + 2) / 3; ++j) {
        std::string line = "    " + (j == 0 ? multiplicity : std::string(3, ' '));
        line = at_column(line, 15, j == 0 ? site : std::string(12, ' '));
        for (int q = 0; q < 3; ++q) {
          // Row j = 1 starts at position 4. Places after the last position are filled with blanks,
          // and the three texts begin in columns 30, 50 and 70.
          int index = 3 * j + q + 1;
          std::string text = index <= m ? printable(orbit.Position_Texts(index).view()) : std::string(40, ' ');
          line = at_column(line, 30 + 20 * q, text);
        }
        out(u, line);
      }
    }
    out(u, " ");
  }
}

void Write_Space_Group_Info(const Space_Group& g, std::optional<int> unit, std::optional<bool> full) {
  const int u = unit.value_or(6);
  // The presence of full selects the long listing and its value is not looked at, so passing false
  // has the same effect as passing true.
  const bool all = full.has_value();
  out(u, "");
  out(u, "");
  out(u, "        Information on Space Group: ");
  out(u, "        --------------------------- ");
  out(u, "");
  out(u, " =>   Number of Space group: " + i_field(g.Number, 3));
  out(u, " =>  Hermann-Mauguin Symbol: " + g.HM_Symbol.trimmed());
  out(u, " =>             Hall Symbol: " + g.Hall_Symbol.trimmed());
  // A symbol of fewer than two characters is taken as not given, and its line is left out; the
  // setting choice below follows the same rule.
  if (g.Generalized_Hall_Symbol.len_trim() >= 2)
    out(u, " => Generalized Hall Symbol: " + g.Generalized_Hall_Symbol.trimmed());
  if (g.Setting_Choice.len_trim() >= 2) out(u, " =>    Table Setting Choice: " + g.Setting_Choice.trimmed());
  out(u, " =>            Setting Type: " + g.Setting_Text.trimmed());
  out(u, " =>          Crystal System: " + g.Crystal_System.trimmed());
  out(u, " =>              Laue Class: " + g.Laue_Class.trimmed());
  out(u, " =>             Point Group: " + g.Point_Group.trimmed());
  out(u, " =>         Bravais Lattice: " + g.Lattice_Letter.str());
  out(u, " =>          Lattice Symbol: " + g.Lattice_Symbol.trimmed());
  out(u, " =>  Reduced Number of S.O.: " + i_field(g.Reduced_Operator_Count, 3));
  out(u, " =>    General multiplicity: " + i_field(g.Multiplicity, 3));
  out(u, " =>          Centrosymmetry: " + g.Centrosymmetry_Text.trimmed());
  out(u, " =>  Generators (exc. -1&L): " + i_field(g.Generator_Count, 3));
  const FMat<float, 3, 2>& a = g.Asymmetric_Unit;
  out(u, " =>         Asymmetric unit: " + f_field(a(1, 1), 6, 3) + " <= x <= " + f_field(a(1, 2), 6, 3));
  out(u, std::string(29, ' ') + f_field(a(2, 1), 6, 3) + " <= y <= " + f_field(a(2, 2), 6, 3));
  out(u, std::string(29, ' ') + f_field(a(3, 1), 6, 3) + " <= z <= " + f_field(a(3, 2), 6, 3));
  if (g.Centrosymmetry_Code == 0) out(u, " =>               Centre at: " + detail::listing_vector_text(g.Inversion_Centre, 100));
  // Lattice letter Z has its centring vectors listed in the short form too, since they are
  // specific to the group and cannot be told from the letter.
  const bool z = g.Lattice_Letter.view() == std::string_view("Z");
  if (all || z) {
    if (z)
      out(u, " => Non-conventional Centring vectors:" + i_field(g.Centring_Count, 3));
    else
      out(u, " => Centring vectors:" + i_field(g.Centring_Count - 1, 3));
    // The list starts at vector 2, so a group with four centring vectors and a conventional letter
    // announces 3 and lists vectors 2 to 4 as entries 1 to 3. When the page is full, the rows that
    // fit have already been written before the error is set.
    if (!detail::listing_vector_block(u, g.Centring_Vectors, 2, g.Centring_Count, " => Latt(", 192))
      detail::set_error(" The listing page is full: not every centring vector is listed");
  }
  if (all) {
    out(u, "");
    out(u, " => List of all Symmetry Operators and Symmetry Symbols");
    out(u, "");
    int m = g.Operator_Texts.allocated() ? g.Operator_Texts.ubound() : 0;
    // The table may be shorter or longer than the multiplicity; the smaller of the two bounds
    // keeps the loop inside both.
    if (m > g.Multiplicity) m = g.Multiplicity;
    for (int i = 1; i <= m; ++i) {
      M3<int> r{};
      V3<float> t{};
      // The symbol is worked out from a rotation and a translation, so the text is read back into
      // these first. The line thus describes exactly the operator text it shows.
      Read_Operator_Text(g.Operator_Texts(i).view(), 1, r, t);
      std::string symbol(100, ' ');
      Symmetry_Operation_Symbol(r, t, TextRef(symbol));
      std::string line = " => SYMM(" + i_field(i, 3) + "): " + g.Operator_Texts(i).trimmed();
      out(u, at_column(line, 50, "Symbol: " + vx::rt::trim(symbol)));
    }
    Write_Wyckoff_Positions(g.Wyckoff, g.HM_Symbol.view(), u);
  } else {
    out(u, "");
    out(u, " => List of S.O. without inversion and lattice centring translations");
    clear_page(192);
    int lines = 1;
    int m = g.Operator_Texts.allocated() ? g.Operator_Texts.ubound() : 0;
    if (m > g.Reduced_Operator_Count) m = g.Reduced_Operator_Count;
    for (int i = 1; i <= m; ++i) {
      put_half(lines, i % 2 == 0, " => SYMM(" + i_field(i, 3) + "): " + g.Operator_Texts(i).trimmed());
      if (i % 2 == 0) ++lines;
      // Row 192 is reserved for the notice. It is reached once 382 operators have filled 191 rows,
      // and is still blank at that moment, so no operator is overwritten.
      if (lines >= 192) {
        std::string& last = page[191];
        last = vx::rt::trim(last) + "   <= Maximum number of lines exhausted!";
        break;
      }
    }
    // With an even number of operators, lines is one past the last filled row and a blank line
    // closes the list.
    for (int l = 1; l <= lines && l <= 192; ++l) out(u, vx::rt::trim(page[static_cast<size_t>(l - 1)]));
  }
}

void Write_Operator_Line(int unit, int number, const M3<int>& rotation, const V3<float>& translation, float phase,
                         bool magnetic) {
  // Any earlier symmetry error is cleared here, so a caller that needs it must look before
  // calling.
  Reset_Symmetry_Error();
  const bool hexagonal = Current_Hexagonal_Axes;
  int e = 0;
  // The axes setting in force picks the part of Standard_Rotations to search: entries 25 to 36 for
  // hexagonal axes, 1 to 24 otherwise. The result e is signed, a negative value standing for the
  // negated reference rotation, and 0 means no match.
  Check_Standard_Rotations(rotation, hexagonal ? 25 : 1, hexagonal ? 36 : 24, e);
  std::string op(35, ' ');
  Operator_Text(rotation, translation, TextRef(op));
  if (e == 0) {
    // No reference entry: the line carries the operator text alone.
    out(unit, i_field(number, 4) + " :: " + vx::rt::trim(op));
    return;
  }
  // The signed entry becomes an index into the text tables, whose second half holds the negated
  // operators. On cubic axes -2 gives 26; on hexagonal axes 26 gives 2 and -26 gives 14.
  int q = hexagonal ? (e > 0 ? e - 24 : -e - 12) : (e > 0 ? e : -e + 24);
  std::string element = hexagonal ? Hexagonal_Element_Texts(q).trimmed() : Cubic_Element_Texts(q).trimmed();
  std::string label = hexagonal ? Hexagonal_Operation_Labels(q).trimmed() : Cubic_Operation_Labels(q).trimmed();
  std::string seitz = "{";
  // The slices drop the parentheses: characters 2 to 13 of a 14-character hexagonal text, 2 to 9
  // of a 10-character cubic one.
  seitz += hexagonal ? Hexagonal_Operator_Texts(q).sub(2, 13) : Cubic_Operator_Texts(q).sub(2, 9);
  seitz += "|" + detail::seitz_translation(translation) + "}";
  seitz = vx::rt::trim(vx::rt::fit(seitz, 40));
  out(unit, i_field(number, 4) + " :: " + element + " :: " + label + " :: " + vx::rt::trim(op) + " :: " + seitz);
  if (magnetic) {
    // Cubic moment texts are 13 characters long in a field of 19, so the slice leaves out the
    // padding; hexagonal ones use the whole field.
    std::string moment = hexagonal ? Hexagonal_Moment_Texts(q).str() : Cubic_Moment_Texts(q).sub(1, 13);
    out(unit, "      (" + i_field(number, 2) + "): " + moment + " MPhas: " + f_field(phase, 12, 4));
  }
}

// ---------------------------------------------------------------------------------------------
// Magnetic operator texts

namespace {

// Writes a 0 for a component left empty: ",y," becomes "0,y,0" and ",,z" becomes "0,0,z". Once
// both ends are filled, a text with two commas can hold at most one ",,", so a single insertion is
// enough.
std::string fill_empty_components(std::string s) {
  s = vx::rt::trim(s);
  if (!s.empty() && s[0] == ',') s = "0" + s;
  if (!s.empty() && s.back() == ',') s += "0";
  size_t p = s.find(",,");
  if (p != std::string::npos) s.insert(p + 1, 1, '0');
  return vx::rt::trim(vx::rt::fit(s, 25));
}

}  // namespace

void Magnetic_Operator_Text(const M3<int>& rotation, const M3<int>& moment_rotation, const V3<float>& translation,
                            TextRef text, std::optional<bool> moment_form, int& time_reversal) {
  std::string c(25, ' '), m(25, ' ');
  Operator_Text(rotation, translation, TextRef(c));
  Operator_Text(moment_rotation, V3<float>{}, TextRef(m));
  // Both matrices are written with x, y and z; the moment part is renamed so that the two halves
  // of the text can be told apart.
  for (char& ch : m) {
    if (ch == 'x') ch = 'u';
    else if (ch == 'y') ch = 'v';
    else if (ch == 'z') ch = 'w';
  }
  c = ORVL_Text_Tools::Remove_Blanks(fill_empty_components(c));
  m = ORVL_Text_Tools::Remove_Blanks(fill_empty_components(m));
  c = vx::rt::trim(c);
  m = vx::rt::trim(m);
  int d = ORVL_Vector_Geometry::Determinant_I3(rotation);
  // A moment is an axial vector, so without time reversal its matrix equals the determinant times
  // the rotation. For the mirror diag(1,-1,1) the determinant is -1 and diag(-1,1,-1) gives +1.
  // One differing element is enough for -1.
  bool axial = true;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) axial = axial && moment_rotation(i, j) == d * rotation(i, j);
  const std::string code = axial ? "+1" : "-1";
  // Presence alone picks the form. For that mirror it gives "x,-y,z -mx,my,-mz +1", and without
  // the argument "(x,-y,z;-u,v,-w)", which carries no time-reversal sign.
  if (moment_form.has_value()) {
    std::string mm;
    for (char ch : m) {
      if (ch == 'u') mm += "mx";
      else if (ch == 'v') mm += "my";
      else if (ch == 'w') mm += "mz";
      else mm += ch;
    }
    mm = vx::rt::trim(vx::rt::fit(mm, 25));
    text = c + " " + mm + " " + code;
  } else {
    text = "(" + c + ";" + m + ")";
  }
  time_reversal = axial ? 1 : -1;
}

void Magnetic_Operator_Text(const M3<int>& rotation, const M3<int>& moment_rotation, const V3<float>& translation,
                            TextRef text, std::optional<bool> moment_form) {
  int time_reversal = 0;
  Magnetic_Operator_Text(rotation, moment_rotation, translation, text, moment_form, time_reversal);
}

namespace {
// A whole integer in free form: an optional sign and digits, nothing else but blanks.
bool read_integer(std::string_view s, int& value) {
  std::string t = vx::rt::trim(vx::rt::adjustl(s));
  if (t.empty()) return false;
  size_t k = 0;
  if (t[0] == '+' || t[0] == '-') k = 1;
  // A lone sign is refused, and nine digits at most keep std::stoi within the range of a 32-bit
  // int. On failure value keeps what the caller put there.
  if (k >= t.size() || t.size() - k > 9) return false;
  for (size_t i = k; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  value = std::stoi(t);
  return true;
}
}  // namespace

void Read_Magnetic_Operator_Text(std::string_view text, M3<int>& moment_rotation, int& time_reversal,
                                 std::optional<bool> check) {
  Reset_Symmetry_Error();
  const std::string w = vx::rt::adjustl(ORVL_Text_Tools::Lower_Case_Copy(text));
  const int length = vx::rt::len_trim(w);
  // The last comma separates the three components from the time-reversal number. In "msym
  // u,-v,w,1" it is character 12, the number is 1, and the components occupy characters 6 to 11.
  const int n = vx::rt::index(w, ",", true);
  time_reversal = 0;
  int value = 0;
  // If no whole number follows the last comma, time_reversal stays 0, which tells the caller that
  // none was read.
  if (read_integer(std::string_view(w).substr(static_cast<size_t>(n)), value)) time_reversal = value;
  moment_rotation = M3<int>{};
  const std::string whole = vx::rt::trim(text);
  int start = (w.rfind("msym", 0) == 0 || w.rfind("dsym", 0) == 0) ? 6 : 1;
  const int end = n - 1;
  bool read_third = false;
  for (int i = 1; i <= 3; ++i) {
    // Without any comma n is 0 and end is -1, so such a text is refused here. Rows read before an
    // error remain in moment_rotation.
    if (start > end) {
      detail::set_error(" Blank operator field " + whole);
      return;
    }
    int sign = 1;
    bool read = false;
    int next = start;
    for (int j = start; j <= end; ++j) {
      char c = w[static_cast<size_t>(j - 1)];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        if (!read) {
          detail::set_error(" Blank operator field " + whole);
          return;
        }
        next = j + 1;
        break;
      }
      if (c == 'u' || c == 'v' || c == 'w') {
        // Only the sign is stored, and it returns to plus for the next letter: "u-v" gives 1 and
        // -1 in the row. Digits are refused below, so coefficients are limited to -1, 0 and 1.
        moment_rotation(i, c == 'u' ? 1 : (c == 'v' ? 2 : 3)) = sign;
        sign = 1;
        read = true;
      } else if (c == '+') {
        sign = 1;
      } else if (c == '-') {
        sign = -1;
      } else {
        detail::set_error(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
    }
    // No comma follows the third component inside the range, so the blank-field test above cannot
    // see it and the flag is kept for the end.
    if (i == 3) read_third = read;
    start = next;
  }
  (void)length;
  // A singular matrix is refused only when the caller asks for the check, while an empty third
  // component is refused in either case.
  if (check.value_or(false) && ORVL_Vector_Geometry::Determinant_I3(moment_rotation) == 0)
    detail::set_error(" The above operator is wrong " + whole);
  else if (!read_third)
    detail::set_error(" The above operator is wrong " + whole);
}

void Read_Symmetry_Code(std::string_view text, int& number, V3<int>& translation) {
  translation = V3<int>{};
  number = 1;
  if (vx::rt::len_trim(text) == 0) return;
  // The number stands between the underscore and the point, or runs from the start or to the end
  // where one of them is absent. "X_4.565" gives operator 4; a part that cannot be read leaves the
  // default, operator 1 or no translation.
  const std::string s = vx::rt::fit(vx::rt::adjustl(text), 20);
  const int a = vx::rt::index(s, "_");
  const int dot = vx::rt::index(s, ".");
  const int b = dot > 0 ? dot : vx::rt::len_trim(s) + 1;
  int value = 0;
  if (b - 1 >= a + 1 && read_integer(s.substr(static_cast<size_t>(a), static_cast<size_t>(b - 1 - a)), value))
    number = value;
  if (dot > 0) {
    const int last = vx::rt::len_trim(s);
    int k = 0;
    // Each digit is a cell shift raised by 5, so 555 means no shift and 565 gives (0, 1, 0). Three
    // digits cover shifts from -5 to 4.
    if (last > dot && read_integer(s.substr(static_cast<size_t>(dot), static_cast<size_t>(last - dot)), k))
      translation = V3<int>{k / 100 - 5, (k % 100) / 10 - 5, k % 10 - 5};
  }
}

}  // namespace ORVL_Crystallographic_Symmetry
