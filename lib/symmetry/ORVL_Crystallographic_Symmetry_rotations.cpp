// Reference tables of the cubic and hexagonal holohedries, Laue classes and fractions.
#include <string>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Crystallographic_Symmetry {

// Entries 25 to 48 are entries 1 to 24 negated, in the same order: entry 2 is (-x,-y, z) and entry
// 26 is ( x, y,-z). Write_Operator_Line depends on this when it adds 24 for a negated rotation, so
// entries cannot be moved singly.
const FVec<Text<10>, 48> Cubic_Operator_Texts{{"( x, y, z)",
    "(-x,-y, z)",
    "(-x, y,-z)",
    "( x,-y,-z)",
    "( z, x, y)",
    "( z,-x,-y)",
    "(-z,-x, y)",
    "(-z, x,-y)",
    "( y, z, x)",
    "(-y, z,-x)",
    "( y,-z,-x)",
    "(-y,-z, x)",
    "( y, x,-z)",
    "(-y,-x,-z)",
    "( y,-x, z)",
    "(-y, x, z)",
    "( x, z,-y)",
    "(-x, z, y)",
    "(-x,-z,-y)",
    "( x,-z, y)",
    "( z, y,-x)",
    "( z,-y, x)",
    "(-z, y, x)",
    "(-z,-y,-x)",
    "(-x,-y,-z)",
    "( x, y,-z)",
    "( x,-y, z)",
    "(-x, y, z)",
    "(-z,-x,-y)",
    "(-z, x, y)",
    "( z, x,-y)",
    "( z,-x, y)",
    "(-y,-z,-x)",
    "( y,-z, x)",
    "(-y, z, x)",
    "( y, z,-x)",
    "(-y,-x, z)",
    "( y, x, z)",
    "(-y, x,-z)",
    "( y,-x,-z)",
    "(-x,-z, y)",
    "( x,-z,-y)",
    "( x, z, y)",
    "(-x, z,-y)",
    "(-z,-y, x)",
    "(-z, y,-x)",
    "( z,-y,-x)",
    "( z, y, x)"}};
// Runs parallel to Cubic_Operator_Texts. The second half names the inverted elements, so the
// twofold axis along z in entry 2 becomes the mirror ( x, y, 0) in entry 26.
const FVec<Text<14>, 48> Cubic_Element_Texts{{"  1",
    "  2 ( 0, 0, z)",
    "  2 ( 0, y, 0)",
    "  2 ( x, 0, 0)",
    " 3+ ( x, x, x)",
    " 3+ (-x, x,-x)",
    " 3+ ( x,-x,-x)",
    " 3+ (-x,-x, x)",
    " 3- ( x, x, x)",
    " 3- ( x,-x,-x)",
    " 3- (-x,-x, x)",
    " 3- (-x, x,-x)",
    "  2 ( x, x, 0)",
    "  2 ( x,-x, 0)",
    " 4- ( 0, 0, z)",
    " 4+ ( 0, 0, z)",
    " 4- ( x, 0, 0)",
    "  2 ( 0, y, y)",
    "  2 ( 0, y,-y)",
    " 4+ ( x, 0, 0)",
    " 4+ ( 0, y, 0)",
    "  2 ( x, 0, x)",
    " 4- ( 0, y, 0)",
    "  2 (-x, 0, x)",
    " -1",
    "  m ( x, y, 0)",
    "  m ( x, 0, z)",
    "  m ( 0, y, z)",
    "-3+ ( x, x, x)",
    "-3+ (-x, x,-x)",
    "-3+ ( x,-x,-x)",
    "-3+ (-x,-x, x)",
    "-3- ( x, x, x)",
    "-3- ( x,-x,-x)",
    "-3- (-x,-x, x)",
    "-3- (-x, x,-x)",
    "  m ( x,-x, z)",
    "  m ( x, x, z)",
    "-4- ( 0, 0, z)",
    "-4+ ( 0, 0, z)",
    "-4- ( x, 0, 0)",
    "  m ( x, y,-y)",
    "  m ( x, y, y)",
    "-4+ ( x, 0, 0)",
    "-4+ ( 0, y, 0)",
    "  m (-x, y, x)",
    "-4- ( 0, y, 0)",
    "  m ( x, y, x)"}};
// Also parallel to Cubic_Operator_Texts; the number inside a label is not its index, as entry 5 is
// labelled h9.
const FVec<Text<3>, 48> Cubic_Operation_Labels{{" h1",
    " h4",
    " h3",
    " h2",
    " h9",
    "h10",
    "h12",
    "h11",
    " h5",
    " h7",
    " h6",
    " h8",
    "h16",
    "h13",
    "h15",
    "h14",
    "h20",
    "h18",
    "h17",
    "h19",
    "h24",
    "h23",
    "h22",
    "h21",
    "h25",
    "h28",
    "h27",
    "h26",
    "h33",
    "h34",
    "h36",
    "h35",
    "h29",
    "h31",
    "h30",
    "h32",
    "h40",
    "h37",
    "h39",
    "h38",
    "h44",
    "h42",
    "h41",
    "h43",
    "h48",
    "h47",
    "h46",
    "h45"}};
// Here the negated operators start at entry 13, 12 after their counterparts. The blanks inside the
// texts keep each one at 14 characters, which the fixed slice in Write_Operator_Line needs.
const FVec<Text<14>, 24> Hexagonal_Operator_Texts{{"( x  ,   y, z)",
    "(  -y, x-y, z)",
    "(-x+y,-x  , z)",
    "(-x  ,  -y, z)",
    "(   y,-x+y, z)",
    "( x-y, x  , z)",
    "(   y, x  ,-z)",
    "( x-y,  -y,-z)",
    "(-x  ,-x+y,-z)",
    "(  -y,-x  ,-z)",
    "(-x+y,   y,-z)",
    "( x  , x-y,-z)",
    "(-x  ,  -y,-z)",
    "(   y,-x+y,-z)",
    "( x-y, x  ,-z)",
    "( x  ,   y,-z)",
    "(  -y, x-y,-z)",
    "(-x+y,-x  ,-z)",
    "(  -y,-x  , z)",
    "(-x+y,   y, z)",
    "( x  , x-y, z)",
    "(   y, x  , z)",
    "( x-y,  -y, z)",
    "(-x  ,-x+y, z)"}};
// Entry k has the same coefficients as operator text k, with Mx, My and Mz as the components. The
// displacement texts below are made from this table, so a change here reaches them too.
const FVec<Text<19>, 24> Hexagonal_Moment_Texts{{"( Mx   ,    My, Mz)",
    "(   -My, Mx-My, Mz)",
    "(-Mx+My,-Mx   , Mz)",
    "(-Mx   ,   -My, Mz)",
    "(    My,-Mx+My, Mz)",
    "( Mx-My, Mx   , Mz)",
    "(    My, Mx   ,-Mz)",
    "( Mx-My,   -My,-Mz)",
    "(-Mx   ,-Mx+My,-Mz)",
    "(   -My,-Mx   ,-Mz)",
    "(-Mx+My,    My,-Mz)",
    "( Mx   , Mx-My,-Mz)",
    "(-Mx   ,   -My,-Mz)",
    "(    My,-Mx+My,-Mz)",
    "( Mx-My, Mx   ,-Mz)",
    "( Mx   ,    My,-Mz)",
    "(   -My, Mx-My,-Mz)",
    "(-Mx+My,-Mx   ,-Mz)",
    "(   -My,-Mx   , Mz)",
    "(-Mx+My,    My, Mz)",
    "( Mx   , Mx-My, Mz)",
    "(    My, Mx   , Mz)",
    "( Mx-My,   -My, Mz)",
    "(-Mx   ,-Mx+My, Mz)"}};
// Parallel to Hexagonal_Operator_Texts: entry 2 is a threefold axis and entry 14 its inverted
// form.
const FVec<Text<14>, 24> Hexagonal_Element_Texts{{"  1",
    " 3+ ( 0, 0, z)",
    " 3- ( 0, 0, z)",
    "  2 ( 0, 0, z)",
    " 6- ( 0, 0, z)",
    " 6+ ( 0, 0, z)",
    "  2 ( x, x, 0)",
    "  2 ( x, 0, 0)",
    "  2 ( 0, y, 0)",
    "  2 ( x,-x, 0)",
    "  2 ( x,2x, 0)",
    "  2 (2x, x, 0)",
    " -1",
    "-3+ ( 0, 0, z)",
    "-3- ( 0, 0, z)",
    "  m ( x, y, 0)",
    "-6- ( 0, 0, z)",
    "-6+ ( 0, 0, z)",
    "  m ( x,-x, z)",
    "  m ( x,2x, z)",
    "  m (2x, x, z)",
    "  m ( x, x, z)",
    "  m ( x, 0, z)",
    "  m ( 0, y, z)"}};
// Indexed like the hexagonal operator texts, so entry 6 carries the label h2.
const FVec<Text<3>, 24> Hexagonal_Operation_Labels{{" h1",
    " h3",
    " h5",
    " h4",
    " h6",
    " h2",
    "h11",
    " h9",
    " h7",
    " h8",
    "h12",
    "h10",
    "h13",
    "h15",
    "h17",
    "h16",
    "h18",
    "h14",
    "h23",
    "h21",
    "h19",
    "h20",
    "h24",
    "h22"}};
// This table has an order of its own: entry 2 is 6z, while entry 2 of Hexagonal_Element_Texts is a
// threefold axis. An index into the operator texts therefore does not fit here.
const FVec<Text<5>, 24> Hexagonal_Seitz_Symbols{{"1",
    "6z",
    "3z",
    "2z",
    "3z-1",
    "6z-1",
    "2x",
    "21",
    "2xy",
    "22",
    "2y",
    "23",
    "-1",
    "-6z",
    "-3z",
    "mz",
    "-3z-1",
    "-6z-1",
    "mx",
    "m1",
    "mxy",
    "m2",
    "my",
    "m3"}};
// The index is the number in Cubic_Operation_Labels, not the position in Cubic_Operator_Texts.
// Operator 2, (-x,-y, z), is labelled h4, and symbol 4 is 2z.
const FVec<Text<8>, 48> Cubic_Seitz_Symbols{{"1",
    "2x",
    "2y",
    "2z",
    "3xyz-1",
    "3xy-z",
    "3-xyz",
    "3x-yz",
    "3xyz",
    "3x-yz-1",
    "3xy-z-1",
    "3-xyz-1",
    "2-xy",
    "4z",
    "4z-1",
    "2xy",
    "2-yz",
    "2yz",
    "4x",
    "4x-1",
    "2-xz",
    "4y-1",
    "2xz",
    "4y",
    "-1",
    "mx",
    "my",
    "mz",
    "-3xyz-1",
    "-3xy-z",
    "-3-xyz",
    "-3x-yz",
    "-3xyz",
    "-3x-yz-1",
    "-3xy-z-1",
    "-3-xyz-1",
    "m-xy",
    "-4z",
    "-4z-1",
    "mxy",
    "m-yz",
    "myz",
    "-4x",
    "-4x-1",
    "m-xz",
    "-4y-1",
    "mxz",
    "-4y"}};

namespace {

// Puts the prefix before each coordinate letter: "(-x,-y, z)" becomes "(-Mx,-My, Mz)". A cubic
// text grows from 10 to 13 characters, so W has to leave room for three more.
template <int W, int N, int M>
FVec<Text<W>, N> letters_replaced(const FVec<Text<M>, N>& from, char prefix) {
  FVec<Text<W>, N> out;
  for (int k = 1; k <= N; ++k) {
    std::string s;
    for (char c : from(k).trimmed()) {
      if (c == 'x' || c == 'y' || c == 'z') {
        s += prefix;
        s += c;
      } else {
        s += c;
      }
    }
    out(k) = s;
  }
  return out;
}

// Stores the matrix as slice n of r; the caller provides an array that has this slice.
void parse_rotation(std::string_view text, int n, Arr3<int>& r) {
  M3<int> m = detail::rotation_of_triplet(text);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(n, i, j) = m(i, j);
}

}  // namespace

// These tables are computed at start-up from the ones above. Within one source file initialisation
// follows the order of definition, so the source tables have to stay ahead of them.
const FVec<Text<19>, 48> Cubic_Moment_Texts = letters_replaced<19>(Cubic_Operator_Texts, 'M');
const FVec<Text<19>, 48> Cubic_Displacement_Texts = letters_replaced<19>(Cubic_Operator_Texts, 'D');
// Exchanging M for D one for one keeps the column alignment of the moment texts.
const FVec<Text<19>, 24> Hexagonal_Displacement_Texts = [] {
  FVec<Text<19>, 24> out;
  for (int k = 1; k <= 24; ++k) {
    std::string s = Hexagonal_Moment_Texts(k).str();
    for (char& c : s)
      if (c == 'M') c = 'D';
    out(k) = s;
  }
  return out;
}();

// Holds proper rotations only, cubic in 1 to 24 and hexagonal in 25 to 36. Their negatives need no
// entries, because a search can report them by a negative number.
const Arr3<int> Standard_Rotations = [] {
  Arr3<int> r(36, 3, 3, 0);
  for (int n = 1; n <= 24; ++n) parse_rotation(Cubic_Operator_Texts(n).view(), n, r);
  // Hexagonal text 1 goes to slice 25 and text 12 to slice 36; texts 13 to 24 are the negated ones
  // and are left out.
  for (int n = 25; n <= 36; ++n) parse_rotation(Hexagonal_Operator_Texts(n - 24).view(), n, r);
  return r;
}();

// The last two entries repeat 13 and 14 in the short spelling, so m-3 and m3 have different
// indices for the same class.
const FVec<Text<5>, 16> Laue_Class_Symbols{{"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m",
                                           "6/m", "6/mmm", "m-3", "m-3m", "m3", "m3m"}};

// Shares its index with Fraction_Values: entry 5 is 1/4 here and 0.25 there, so both must change
// together.
const FVec<Text<3>, 16> Fraction_Texts{{" 0", "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6", "1/8", "3/8", "5/8",
                                       "7/8", "1", "2", "3", "4"}};
const FVec<float, 16> Fraction_Values{{0.0f, 0.5f, 1.0f / 3.0f, 2.0f / 3.0f, 0.25f, 0.75f, 1.0f / 6.0f, 5.0f / 6.0f,
                                       0.125f, 0.375f, 0.625f, 0.875f, 1.0f, 2.0f, 3.0f, 4.0f}};

namespace detail {

// Reads one row per component: "(-x+y,-x  , z)" gives the rows (-1, 1, 0), (-1, 0, 0) and (0, 0,
// 1). Parentheses, blanks and other characters, digits included, are passed over without an error,
// so it suits the fixed tables with unit coefficients.
M3<int> rotation_of_triplet(std::string_view text) {
  M3<int> m{};
  int row = 1, sign = 1;
  for (char c : text) {
    if (c == ',') {
      // The sign goes back to plus at a comma, so a minus cannot carry over into the next row.
      ++row;
      sign = 1;
    } else if (c == '-') {
      sign = -1;
    } else if (c == '+') {
      sign = 1;
    } else if (c >= 'x' && c <= 'z' && row <= 3) {
      // The column comes from the distance to 'x', giving 1, 2 and 3 for x, y and z; letters after
      // a third comma are ignored by the row test.
      m(row, c - 'x' + 1) = sign;
      sign = 1;
    }
  }
  return m;
}

}  // namespace detail

}  // namespace ORVL_Crystallographic_Symmetry
