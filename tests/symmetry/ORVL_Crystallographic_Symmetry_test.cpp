/*
 * Checks the crystallographic symmetry routines against operators worked out by hand, groups taken
 * from the symtest helpers, and the setting table. Many tests go through texts: one helper reads a
 * text into an operator, another writes an operator back, and a third builds the matrices to
 * compare with. The routines report failure through a shared error flag and message, and the
 * lattice calls leave their result in shared current-lattice variables, so an expectation on these
 * has to come before the next call that sets them. Tests that change the axes flag or the
 * tolerance put it back before they end.
 */
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "ORVL_Crystallographic_Symmetry_groups.hpp"

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::V3;

namespace {

// Reads from the first character on. The error flag is not looked at here, so give it only texts
// the reader accepts; tests of failing texts call the reader directly.
cs::Symmetry_Operator op(const std::string& text) {
  cs::Symmetry_Operator o;
  cs::Read_Operator_Text(text, 1, o.Rotation, o.Translation);
  return o;
}

// The text comes back without its trailing blanks, so it can be compared with a plain literal
// although the buffer has a fixed width of 50.
std::string op_text(const cs::Symmetry_Operator& o) {
  Text<50> t;
  cs::Operator_Text(o.Rotation, o.Translation, t);
  return t.trimmed();
}

// Takes the nine elements as they stand on paper, row by row. The braces of M3 fill column by
// column, hence the reordering: rows(0, -1, 0, 1, -1, 0, 0, 0, 1) is the matrix of -y,x-y,z, while
// the same list put straight into M3 would give its transpose.
M3<int> rows(int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32, int a33) {
  return M3<int>{a11, a21, a31, a12, a22, a32, a13, a23, a33};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Operators and the record

TEST(SymmetryOperators, EqualityComparesTranslationsWithoutReduction) {
  // The first two shifts enclose the tolerance of the comparison: 0.0001 still counts as equal,
  // 0.0003 does not. The third shift is a whole cell edge, which would vanish if translations were
  // reduced into the cell first, so the expected answer is false.
  struct Case {
    const char* a;
    V3<float> shift;
    bool equal;
  } cases[] = {
      {"x,y,z", {0.0f, 1.0e-4f, 0.0f}, true},
      {"x,y,z", {0.0f, 3.0e-4f, 0.0f}, false},
      {"-x,y+1/2,-z", {1.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    cs::Symmetry_Operator a = op(c.a), b = a;
    b.Translation = b.Translation + c.shift;
    EXPECT_EQ(cs::Operators_Equal(a, b), c.equal) << c.a;
  }
  // Both translations are zero here, so only the rotation can tell the two operators apart.
  EXPECT_FALSE(cs::Operators_Equal(op("x,y,z"), op("-x,y,z")));
}

TEST(SymmetryOperators, ProductApplicationAndSearch) {
  cs::Symmetry_Operator s = op("-x,-y,z+1/2");
  // A twofold screw axis applied twice: the rotation returns to the identity and the translation
  // adds up to 1/2 + 1/2 = 1. The product keeps that 1 and does not fold it back to 0.
  cs::Symmetry_Operator p = cs::Operator_Product(s, s);
  EXPECT_EQ(p.Rotation, M3<int>::identity());
  EXPECT_EQ(p.Translation, (V3<float>{0.0f, 0.0f, 1.0f}));
  // B first, then A.
  cs::Symmetry_Operator q = cs::Operator_Product(op("y,x,z"), op("x+1/2,y,z"));
  // Worked through: (x, y, z) goes to (x+1/2, y, z), and the exchange of the first two coordinates
  // then gives (y, x+1/2, z). In the other order the half would end up on the first coordinate, as
  // y+1/2,x,z.
  EXPECT_EQ(op_text(q), "y,x+1/2,z");
  // With x = 0.5 and y = 0.25 the first coordinate is -y = -0.25 and the second is x-y = 0.25.
  V3<float> y = cs::Apply_Operator(op("-y,x-y,z+1/3"), V3<float>{0.5f, 0.25f, 0.9f});
  EXPECT_FLOAT_EQ(y(1), -0.25f);
  EXPECT_FLOAT_EQ(y(2), 0.25f);
  EXPECT_FLOAT_EQ(y(3), 0.9f + 1.0f / 3.0f);  // not reduced into the cell
  vx::rt::Vec<cs::Symmetry_Operator> list(2);
  list(1) = op("x,y,z");
  list(2) = op("-x,-y,-z");
  // The count limits the search to the first entries of the list. With 0 nothing is compared, so
  // an operator that stands in the list is still new; with 1 only the identity is compared; with 2
  // the inversion is found.
  EXPECT_TRUE(cs::Operator_Is_New(op("-x,-y,-z"), 0, list));
  EXPECT_FALSE(cs::Operator_Is_New(op("-x,-y,-z"), 2, list));
  EXPECT_TRUE(cs::Operator_Is_New(op("-x,-y,-z"), 1, list));
  EXPECT_FALSE(cs::Operator_Is_New(op("-x,-y,-z"), 99, list));  // count beyond the list stays inside it
}

TEST(SymmetryOperators, HexagonalRotationsAndPointGroupNumbers) {
  // Copies the rotations of all operators, centring copies included, into the 3 x 3 x n array that
  // the routine takes. All three indices start at 1.
  auto rotations = [](const cs::Space_Group& g) {
    vx::rt::Arr3<int> r(3, 3, g.Multiplicity, 0);
    for (int k = 1; k <= g.Multiplicity; ++k)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) r(i, j, k) = g.Operators(k).Rotation(i, j);
    return r;
  };
  cs::Space_Group p6 = symtest::group_named("P 6"), p432 = symtest::group_named("P 4 3 2");
  EXPECT_TRUE(cs::Has_Hexagonal_Rotations(p6.Multiplicity, rotations(p6)));
  EXPECT_FALSE(cs::Has_Hexagonal_Rotations(p432.Multiplicity, rotations(p432)));
  // The array still holds every rotation of P 6, but a count of 1 lets only the first take part,
  // and that one alone does not show hexagonal axes.
  EXPECT_FALSE(cs::Has_Hexagonal_Rotations(1, rotations(p6)));
  // The search minds case, as M-3M gives 0. A sixth character does not count, so 6/mmmx still
  // finds 6/mmm at 34. An unknown or empty symbol gives 0 and not an error value.
  struct Case {
    const char* symbol;
    int number;
  } cases[] = {{"1", 1}, {"m3", 36}, {"m3m", 39}, {"M-3M", 0}, {"-6m2", 33}, {"4/mmm", 18}, {"6/mmmx", 34}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(cs::Point_Group_Number(c.symbol), c.number) << c.symbol;
}

TEST(SymmetryOperators, ResetRecordAndGroupEquality) {
  cs::Space_Group g = symtest::group_named("C 2/m");
  // Starts from a filled group, so that the expectations below show arrays being released and
  // values overwritten, not just the state of a fresh record. The asymmetric unit goes back to the
  // whole cell, with lower limits 0 in column 1 and upper limits 1 in column 2.
  cs::Reset_Space_Group(g);
  EXPECT_FALSE(g.Operators.allocated());
  EXPECT_FALSE(g.Operator_Texts.allocated());
  EXPECT_FALSE(g.Centring_Vectors.allocated());
  EXPECT_EQ(g.Multiplicity, 0);
  EXPECT_EQ(g.Asymmetric_Unit(1, 1), 0.0f);
  EXPECT_EQ(g.Asymmetric_Unit(3, 2), 1.0f);
  EXPECT_EQ(g.Wyckoff.Orbits(26).Position_Texts(48)(1), '\0');
  cs::Space_Group r1, r2;
  // Two records without operators do not count as equal, even though they hold the same values.
  EXPECT_FALSE(cs::Space_Groups_Equal(r1, r2));
  cs::Space_Group a = symtest::group_named("P 21/c"), b = symtest::group_named("P 21/c");
  EXPECT_TRUE(cs::Space_Groups_Equal(a, a));
  // Only the texts change places; the operators themselves stay where they are. The result must
  // not depend on the order in which the texts are listed.
  std::swap(b.Operator_Texts(2), b.Operator_Texts(4));
  EXPECT_TRUE(cs::Space_Groups_Equal(a, b));
  // Both groups have four operators and a primitive lattice, so neither the count nor the centring
  // separates them; the translations of the screw axis do.
  EXPECT_FALSE(cs::Space_Groups_Equal(a, symtest::group_named("P 2/c")));
}

// ---------------------------------------------------------------------------------------------
// Operator texts

TEST(SymmetryTexts, ReadOperatorText) {
  // The start position counts from 1: in SYMM x,y,z the operator begins at character 6, after the
  // keyword and its blank. The other cases cover a constant before the letter, blanks, capitals,
  // decimals, an integer factor, and the asterisk as a separator in place of the comma.
  struct Case {
    const char* text;
    int start;
    M3<int> rotation;
    V3<float> translation;
  } cases[] = {
      {"-y,x-y,z+1/3", 1, rows(0, -1, 0, 1, -1, 0, 0, 0, 1), {0.0f, 0.0f, 1.0f / 3.0f}},
      {"1/2-x, y ,-Z", 1, rows(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0.5f, 0.0f, 0.0f}},
      {"SYMM x,y,z", 6, M3<int>::identity(), {0.0f, 0.0f, 0.0f}},
      {"x+1/12,2y,z-0.25", 1, rows(1, 0, 0, 0, 2, 0, 0, 0, 1), {1.0f / 12.0f, 0.0f, -0.25f}},
      {"x*y*z", 1, M3<int>::identity(), {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    M3<int> r{};
    V3<float> t{};
    cs::Read_Operator_Text(c.text, c.start, r, t);
    EXPECT_FALSE(cs::Symmetry_Error) << c.text << ": " << cs::Symmetry_Error_Message.trimmed();
    EXPECT_EQ(r, c.rotation) << c.text;
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(t(i), c.translation(i)) << c.text << " component " << i;
  }
}

TEST(SymmetryTexts, ReadOperatorTextFailures) {
  // A missing third component and an empty one are told apart: x,y has no third field and is
  // reported as a wrong operator, while x,y, has one that is blank. The expected messages begin
  // with a blank because trimmed() removes blanks at the end only.
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {"x,y", " The above operator is wrong: x,y"},
      {"x,y,", " Blank operator field"},
      {",y,z", " Blank operator field"},
      {"x;y;z", " Invalid character... ; in operator string"},
      {"", " Blank operator field"},
      // A denominator beyond the integers is no fraction of a cell edge.
      {"x,y,z+1/12345678901", " The above operator is wrong: x,y,z+1/12345678901"},
  };
  for (const Case& c : cases) {
    M3<int> r{};
    V3<float> t{};
    cs::Read_Operator_Text(c.text, 1, r, t);
    EXPECT_TRUE(cs::Symmetry_Error) << c.text;
    EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), c.message) << c.text;
  }
  M3<int> r{};
  // With false as the last argument a text of two components is accepted, although the same text
  // fails in the table above. The third row of the matrix then equals the second.
  cs::Read_Operator_Text("x,y", 1, r, false);
  EXPECT_FALSE(cs::Symmetry_Error);
  EXPECT_EQ(r, rows(1, 0, 0, 0, 1, 0, 0, 1, 0));  // the last component is read again
  cs::Read_Operator_Text("x,x,0", 1, r, false);
  EXPECT_FALSE(cs::Symmetry_Error);
  EXPECT_EQ(r, rows(1, 0, 0, 1, 0, 0, 0, 0, 0));
  V3<float> t{};
  // 2147483647 is the largest 32-bit signed integer, so this denominator is the last one that
  // fits. The value in the table above lies beyond it and is refused.
  cs::Read_Operator_Text("x,y,z+1/2147483647", 1, r, t);
  EXPECT_FALSE(cs::Symmetry_Error);
  EXPECT_FLOAT_EQ(t(3), 1.0f / 2147483647.0f);
  // A successful reading clears an earlier failure.
  cs::Read_Operator_Text("x;y", 1, r);
  cs::Read_Operator_Text("x,y,z", 1, r);
  EXPECT_FALSE(cs::Symmetry_Error);
}

TEST(SymmetryTexts, OperatorAndPositionTexts) {
  // A translation of 0.0001 is taken as zero and left out, while a whole 1 is written as +1. A
  // component without letters is written as its constant alone, and one with neither letters nor
  // constant stays empty, so the zero operator gives just the two commas.
  struct Case {
    M3<int> r;
    V3<float> t;
    const char* text;
  } cases[] = {
      {M3<int>::identity(), {0.0f, 0.0f, 0.0f}, "x,y,z"},
      {M3<int>::identity() * -1, {0.5f, 0.0f, 0.25f}, "-x+1/2,-y,-z+1/4"},
      {M3<int>::identity(), {1.0e-4f, 1.0f, -0.5f}, "x,y+1,z-1/2"},
      {rows(1, -1, 0, 2, 0, 0, 0, 0, 0), {0.0f, 0.0f, 0.25f}, "x-y,2x,1/4"},
      {rows(0, 0, 0, 0, 0, 0, 0, 0, 0), {0.0f, 0.0f, 0.0f}, ",,"},
      {rows(0, 1, 0, -1, 1, 0, 0, 0, 1), {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 12.0f}, "y+2/3,-x+y+1/3,z+1/12"},
  };
  for (const Case& c : cases) {
    Text<50> t;
    cs::Operator_Text(c.r, c.t, t);
    EXPECT_EQ(t.trimmed(), c.text);
  }
  // The matrices are written column by column, as M3 takes them: 1, 1, 0 at the start is the first
  // column and gives x,x. In the fourth case 1.5 and -0.5 are the first elements of columns one
  // and two, hence 3x/2-y/2. Unlike operator texts, an empty component is written as 0.
  struct PCase {
    vx::rt::M3<float> m;
    V3<float> t;
    const char* text;
  } pcases[] = {
      {{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.25f}, "x,x,1/4"},
      {{0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, "x/2,y,0"},
      {{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, "-x+1/2,y,0"},
      {{1.5f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}, "3x/2-y/2,0,1/2"},
      {{1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -0.25f}, "x,2x,z-1/4"},
  };
  for (const PCase& c : pcases) {
    Text<40> t;
    cs::Position_Text(c.m, c.t, t);
    EXPECT_EQ(t.trimmed(), c.text);
  }
}

// The fractions of a text are found within the tolerance of the time: the same operator or position
// written under another tolerance gives the text of that tolerance, and the first one again after it.
TEST(SymmetryTexts, TextsFollowTheTolerance) {
  // 0.3334 lies about 0.00007 from 1/3. That is too far for the default tolerance, which leaves
  // the decimal, but well within the 0.001 set below, which turns it into the fraction.
  const V3<float> t{0.3334f, 0.0f, 0.0f};
  const vx::rt::M3<float> m{0.3334f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  auto texts = [&] {
    Text<50> o;
    Text<40> p;
    cs::Operator_Text(M3<int>::identity(), t, o);
    cs::Position_Text(m, t, p);
    return o.trimmed() + " | " + p.trimmed();
  };
  const std::string fine = texts();
  EXPECT_EQ(fine, "x+0.3334,y,z | 0.3334x+0.3334,y,z");
  orvl_math_general::set_epsg(1.0e-3f);
  const std::string coarse = texts();
  // The tolerance is shared by the whole program, so it is put back before anything is compared.
  // The third call of texts then runs under the default again and would show a coarse text carried
  // over from the second.
  orvl_math_general::set_epsg_default();
  EXPECT_EQ(coarse, "x+1/3,y,z | x/3+1/3,y,z");
  EXPECT_EQ(texts(), fine);
}

TEST(SymmetryTexts, TransformationTranslationAndSymmetryCodes) {
  Text<60> t1, t2;
  cs::Operator_Text_From_Parts(M3<int>::identity(), V3<float>{0.5f, 0.0f, 0.0f}, t1, TextRef(t2));
  EXPECT_EQ(t1.trimmed(), "(1/2,0,0; a,b,c)");
  EXPECT_EQ(t2.trimmed(), "(a,b,c; 1/2,0,0)");
  // The axes follow the rows of the matrix: 1, -1, 0 gives a-b and 1, 1, 0 gives a+b. Read by
  // columns, the same matrix would give a+b and -a+b.
  cs::Operator_Text_From_Parts(rows(1, -1, 0, 1, 1, 0, 0, 0, 1), V3<float>{0.0f, -0.25f, 0.123456f}, t1);
  EXPECT_EQ(t1.trimmed(), "(0,-1/4,0.123; a-b,a+b,c)");  // a value that is no fraction keeps its field
  // A positive fraction keeps a blank where a negative one has its minus sign, so 1/2 comes out
  // with a blank before it, while a zero is written without one.
  struct TCase {
    V3<float> v;
    const char* text;
  } tcases[] = {{{0.0f, 0.0f, 0.0f}, "(0,0,0)"},
                {{0.5f, 0.5f, 0.0f}, "( 1/2, 1/2,0)"},
                {{-0.25f, 0.0f, 1.0f / 3.0f}, "(-1/4,0, 1/3)"}};
  for (const TCase& c : tcases) {
    Text<30> t;
    cs::Translation_Text(c.v, t);
    EXPECT_EQ(t.trimmed(), c.text);
  }
  // Each digit after the point is 5 plus the whole-cell shift along one axis: (0, 0, 1) gives 556
  // and (0, -1, 0) gives 545. Shifts of 7 and -6 would give 12 and -1, which are no single digits,
  // so an asterisk stands in their place. Without a shift only the operator number remains, and
  // for operator 1 nothing does.
  struct SCase {
    int n;
    V3<float> t;
    const char* code;
  } scases[] = {{1, {0.0f, 0.0f, 0.0f}, ""},       {0, {1.0f, 0.0f, 0.0f}, ""},
                {12, {0.0f, 0.0f, 1.0f}, "_12.556"}, {3, {1.0f, 0.0f, 0.0f}, "_3.655"},
                {1, {0.0f, -1.0f, 0.0f}, "_1.545"},  {2, {0.0f, 0.0f, 0.0f}, "_2"},
                {4, {7.0f, 0.0f, -6.0f}, "_4.*5*"}};
  for (const SCase& c : scases) {
    // The buffer starts with other text, so the cases that expect an empty code show that the old
    // content is cleared.
    Text<20> t("junk");
    cs::Symmetry_Code_Text(c.n, c.t, t);
    EXPECT_EQ(t.trimmed(), c.code) << c.n;
  }
}

// Every operator of every group reads back from its text unchanged.
TEST(SymmetryTexts, OperatorTextsRoundTripForAllGroups) {
  for (int n = 1; n <= 230; ++n) {
    cs::Space_Group g = symtest::group_number(n);
    for (int k = 1; k <= g.Multiplicity; ++k) {
      cs::Symmetry_Operator back;
      cs::Read_Operator_Text(g.Operator_Texts(k).view(), 1, back.Rotation, back.Translation);
      ASSERT_FALSE(cs::Symmetry_Error) << n << " " << g.Operator_Texts(k).trimmed();
      ASSERT_TRUE(cs::Operators_Equal(back, g.Operators(k))) << n << " " << g.Operator_Texts(k).trimmed();
      // Equality of operators allows a tolerance, so the texts are compared as well: the operator
      // read back must be written exactly as the stored one was.
      ASSERT_EQ(op_text(back), g.Operator_Texts(k).trimmed());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lattices

TEST(SymmetryLattice, CentringVectorsOfSymbols) {
  // The count includes the zero vector, which is always number 1 and is not listed here; a count
  // of 4 for F therefore goes with three vectors. The symbols show that a leading minus sign,
  // leading blanks and small letters are accepted.
  struct Case {
    const char* symbol;
    int code;
    const char* letter;
    int count;
    std::vector<V3<float>> vectors;
  } cases[] = {
      {"-P 2ac 2n", 1, "P", 1, {}},
      {"   r 3 c", 6, "R", 3, {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}},
      {"F m -3 m", 7, "F", 4, {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}},
      {"-C 2yc", 4, "C", 2, {{0.5f, 0.5f, 0.0f}}},
      {"i", 5, "I", 2, {{0.5f, 0.5f, 0.5f}}},
  };
  for (const Case& c : cases) {
    cs::Lattice_Centring_Vectors(c.symbol);
    EXPECT_FALSE(cs::Symmetry_Error) << c.symbol;
    EXPECT_EQ(cs::Current_Lattice_Code, c.code) << c.symbol;
    EXPECT_EQ(cs::Current_Lattice_Letter.trimmed(), c.letter) << c.symbol;
    ASSERT_EQ(cs::Current_Centring_Count, c.count) << c.symbol;
    // Starts at 2 to pass over the zero vector, so vector k of the current lattice is compared
    // with element k-2 of the list.
    for (int k = 2; k <= c.count; ++k)
      for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(cs::Current_Centring_Vectors(i, k), c.vectors[static_cast<size_t>(k - 2)](i)) << c.symbol;
  }
  vx::rt::Mat<float> v(3, 2, 0.0f);
  v(1, 1) = 0.5f;
  v(2, 1) = 0.5f;
  v(3, 2) = 0.5f;
  // With vectors given, an unknown letter becomes the unconventional lattice Z with code 8. The
  // two vectors follow the zero vector, so the count is 3 and the second one given, (0, 0, 1/2),
  // stands in column 3.
  cs::Lattice_Centring_Vectors("x", 2, v);
  EXPECT_EQ(cs::Current_Lattice_Code, 8);
  EXPECT_EQ(cs::Current_Lattice_Letter.trimmed(), "Z");
  EXPECT_EQ(cs::Current_Centring_Count, 3);
  EXPECT_EQ(cs::Current_Centring_Vectors(3, 3), 0.5f);
  // Has to run before the next lattice call, since the vector asked for is one of those just
  // stored. The capital letter is required here: z finds nothing.
  EXPECT_TRUE(cs::Is_Lattice_Translation(V3<float>{0.0f, 0.0f, 0.5f}, "Z"));
  EXPECT_FALSE(cs::Is_Lattice_Translation(V3<float>{0.0f, 0.0f, 0.5f}, "z"));

  // The same lattice without vectors is an error. The current lattice is then partly rewritten:
  // the count falls back to 1 and the letter is stored as it was typed, while the message shows it
  // as a capital.
  cs::Lattice_Centring_Vectors("z");
  EXPECT_TRUE(cs::Symmetry_Error);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(cs::Current_Lattice_Letter.trimmed(), "z");
  EXPECT_EQ(cs::Current_Centring_Count, 1);
  EXPECT_EQ(cs::Current_Lattice_Code, 8);  // kept from the call before
  cs::Lattice_Centring_Vectors("Q 2 2 2");
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), "Wrong Lattice Symbol Q");
  // More vectors than the current lattice holds fail instead of writing past it.
  vx::rt::Mat<float> many(3, 200, 0.25f);
  cs::Lattice_Centring_Vectors("Z", 200, many);
  EXPECT_TRUE(cs::Symmetry_Error);
  EXPECT_EQ(cs::Current_Centring_Count, 1);
  cs::Lattice_Centring_Vectors("Z", 3, v);  // fewer vectors given than counted
  EXPECT_TRUE(cs::Symmetry_Error);
}

TEST(SymmetryLattice, LatticeTranslationsAndOperators) {
  // Whole-cell shifts are lattice translations even for P, and other vectors are compared after
  // removing whole cells, so (-1/2, 1/2, 1) is the C vector. Trailing blanks after the letter do
  // no harm, but further characters do, as in C 2.
  struct Case {
    V3<float> v;
    const char* letter;
    bool result;
  } cases[] = {
      {{1.0f, 0.0f, -2.0f}, "P", true},   {{0.5f, 0.5f, 0.0f}, "P", false},
      {{0.5f, 0.5f, 0.0f}, "c", true},    {{0.5f, 0.5f, 0.0f}, "z", false},
      {{-0.5f, 0.5f, 1.0f}, "C", true},   {{1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}, "R", true},
      {{0.5f, 0.5f, 0.0f}, "C   ", true}, {{0.5f, 0.5f, 0.0f}, "C 2", false},
      {{0.5f, 0.0f, 0.5f}, "F", true},    {{0.5f, 0.5f, 0.5f}, "F", false},
      {{0.5f, 0.5f, 0.5f}, "I", true},    {{0.0f, 0.5f, 0.5f}, "A", true},
      {{0.5f, 0.0f, 0.5f}, "b", true},    {{0.5f, 0.0f, 0.5f}, "X", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cs::Is_Lattice_Translation(c.v, c.letter), c.result) << c.letter << " " << c.v(1) << "," << c.v(2);
  EXPECT_TRUE(cs::Equal_Operators_Modulo_Lattice(op("x,y,z"), op("x+1/2,y+1/2,z"), "C"));
  EXPECT_FALSE(cs::Equal_Operators_Modulo_Lattice(op("x,y,z"), op("x+1/2,y+1/2,z"), "P"));
  // A different rotation is never made up for by centring, whichever letter is given.
  for (const char* l : {"P", "A", "B", "C", "I", "R", "F"})
    EXPECT_FALSE(cs::Equal_Operators_Modulo_Lattice(op("x,y,z"), op("-x,y,z"), l)) << l;
}

TEST(SymmetryLattice, LetterOfCentringSets) {
  auto vectors = [](std::vector<V3<float>> list) {
    vx::rt::Mat<float> m(3, static_cast<int>(list.size()), 0.0f);
    for (size_t k = 0; k < list.size(); ++k)
      for (int i = 1; i <= 3; ++i) m(i, static_cast<int>(k) + 1) = list[k](i);
    return m;
  };
  // The two routines differ when a set holds a vector that belongs to no standard centring. The
  // first then answers Z for the whole set; the second passes over such vectors and judges by the
  // rest, so (1/4, 1/4, 1/4) alone gives P, and F is still found among two odd vectors.
  struct Case {
    std::vector<V3<float>> list;
    const char* set_letter;
    const char* known_letter;
  } cases[] = {
      {{}, "P", "P"},
      {{{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}, "F", "F"},
      {{{0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, "I", "I"},
      {{{0.25f, 0.25f, 0.25f}}, "Z", "P"},
      {{{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}, "R", "R"},
      {{{0.5f, 0.5f, 0.5f}, {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}}, "R", "R"},
      {{{0.5f, 0.5f, 0.0f}, {0.25f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.1f, 0.0f, 0.0f}}, "Z", "F"},
      {{{0.0f, 0.5f, 0.5f}}, "A", "A"},
  };
  for (const Case& c : cases) {
    vx::rt::Mat<float> m = vectors(c.list);
    Text<1> a, b;
    cs::Lattice_Letter_Of_Centring_Set(static_cast<int>(c.list.size()), m, a);
    cs::Lattice_Letter_Of_Known_Centrings(static_cast<int>(c.list.size()), m, b);
    EXPECT_EQ(a.trimmed(), c.set_letter) << c.list.size();
    EXPECT_EQ(b.trimmed(), c.known_letter) << c.list.size();
  }
}

// ---------------------------------------------------------------------------------------------
// Crystal systems, reference tables, Laue classes and point groups

TEST(SymmetryClasses, CrystalSystemOfEveryGroup) {
  auto expected = [](int n) {
    if (n <= 2) return 1;
    if (n <= 15) return 2;
    if (n <= 74) return 3;
    if (n <= 142) return 4;
    if (n <= 167) return 5;
    if (n <= 194) return 6;
    return 7;
  };
  // The blank at index 0 lets the code serve as the index directly. Codes 5 and 6, trigonal and
  // hexagonal, share the letter h.
  const char* letters = " amothhc";
  for (int n = 1; n <= 230; ++n) {
    cs::Space_Group g = symtest::group_number(n);
    // Only the reduced operators are handed over, without centring copies and without the second
    // half that an inversion adds. The system is found by counting rotations of each kind, so
    // repeated ones would change the answer.
    vx::rt::Arr3<int> r(3, 3, g.Reduced_Operator_Count, 0);
    for (int k = 1; k <= g.Reduced_Operator_Count; ++k)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) r(i, j, k) = g.Operators(k).Rotation(i, j);
    int code = 0;
    Text<1> letter;
    cs::Crystal_System_From_Rotations(g.Reduced_Operator_Count, r, code, letter);
    EXPECT_EQ(code, expected(n)) << n;
    EXPECT_EQ(letter(1), letters[expected(n)]) << n;
  }
  // The full set of a centrosymmetric group counts each rotation twice.
  cs::Space_Group g = symtest::group_named("P 4/m m m");
  vx::rt::Arr3<int> r(3, 3, g.Multiplicity, 0);
  for (int k = 1; k <= g.Multiplicity; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) r(i, j, k) = g.Operators(k).Rotation(i, j);
  int code = 0;
  Text<1> letter;
  cs::Crystal_System_From_Rotations(g.Multiplicity, r, code, letter);
  // All 16 operators of a tetragonal group give code 1 and not 4, which is why callers have to
  // pass the reduced set.
  EXPECT_EQ(code, 1);
  r(1, 1, 2) = 0;
  r(2, 2, 2) = 0;
  r(3, 3, 2) = 0;
  // A value that no crystal system has, so the last expectation shows that a failing call leaves
  // the code as it was.
  code = 99;
  cs::Crystal_System_From_Rotations(g.Multiplicity, r, code, letter);
  EXPECT_TRUE(cs::Symmetry_Error);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), " Axes rotation wrong");
  EXPECT_EQ(code, 99);
}

TEST(SymmetryTables, ReferenceRotationsMatchTheirTexts) {
  for (int n = 1; n <= 36; ++n) {
    M3<int> r{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r(i, j) = cs::Standard_Rotations(n, i, j);
    // Rotations 1 to 24 belong to the cubic texts and 25 to 36 to the first twelve hexagonal ones,
    // so number 28 is compared with hexagonal text 4. The substr below takes off the parentheses,
    // which the operator reader is not given.
    std::string text = n <= 24 ? cs::Cubic_Operator_Texts(n).trimmed() : cs::Hexagonal_Operator_Texts(n - 24).trimmed();
    M3<int> back{};
    cs::Read_Operator_Text(text.substr(1, text.size() - 2), 1, back);
    EXPECT_EQ(r, back) << n << " " << text;
    EXPECT_EQ(cs::Rotation_Type(r) > 0, true) << n;
  }
  EXPECT_EQ(cs::Cubic_Operator_Texts(48).trimmed(), "( z, y, x)");
  EXPECT_EQ(cs::Cubic_Operator_Texts(24).trimmed(), "(-z,-y,-x)");
  EXPECT_EQ(cs::Cubic_Element_Texts(25).trimmed(), " -1");
  EXPECT_EQ(cs::Hexagonal_Element_Texts(13).trimmed(), " -1");
  EXPECT_EQ(cs::Cubic_Moment_Texts(29).trimmed(), "(-Mz,-Mx,-My)");
  EXPECT_EQ(cs::Cubic_Displacement_Texts(1).trimmed(), "( Dx, Dy, Dz)");
  EXPECT_EQ(cs::Hexagonal_Displacement_Texts(1).trimmed(), "( Dx   ,    Dy, Dz)");
  EXPECT_EQ(cs::Laue_Class_Symbols(16).trimmed(), "m3m");
  EXPECT_EQ(cs::Fraction_Texts(1).str(), " 0 ");
  EXPECT_EQ(cs::Cubic_Seitz_Symbols(35).trimmed(), "-3xy-z-1");
  EXPECT_EQ(cs::Hexagonal_Seitz_Symbols(24).trimmed(), "m3");
}

TEST(SymmetryClasses, RotationTypesAndStandardRotations) {
  // The sign follows the determinant and the size follows the trace. Here the determinant is -1
  // and the trace 1; times -1 that is a twofold rotation, so the type is -2. The third matrix has
  // trace -2 and determinant -1, and its negative is a sixfold rotation.
  EXPECT_EQ(cs::Rotation_Type(rows(1, 0, 0, 0, 1, 0, 0, 0, -1)), -2);
  EXPECT_EQ(cs::Rotation_Type(rows(0, 1, 0, -1, 1, 0, 0, 0, 1)), 6);
  EXPECT_EQ(cs::Rotation_Type(rows(0, -1, 0, 1, -1, 0, 0, 0, -1)), -6);
  EXPECT_EQ(cs::Rotation_Type(rows(1, 0, 0, 0, 1, 0, 0, 0, 0)), 0);
  EXPECT_EQ(cs::Rotation_Type(rows(1, 0, 0, 0, 1, 1, 0, 1, 0)), 0);  // trace 2, determinant -1
  int n = 0;
  // A mirror across z is the negative of the twofold rotation along z, which is number 2 among the
  // cubic rotations and 28 among the hexagonal ones. The result is the number in the whole table,
  // not one counted from the start of the range, with a minus sign for a negative.
  cs::Check_Standard_Rotations(rows(1, 0, 0, 0, 1, 0, 0, 0, -1), 1, 24, n);
  EXPECT_EQ(n, -2);
  cs::Check_Standard_Rotations(rows(1, 0, 0, 0, 1, 0, 0, 0, -1), 25, 36, n);
  EXPECT_EQ(n, -28);
  // A threefold rotation on hexagonal axes is not among the cubic 24, so the number is 0. The
  // message depends on the range searched: it names one space group for 1 to 24 and both for 1 to
  // 36.
  cs::Check_Standard_Rotations(rows(0, -1, 0, 1, -1, 0, 0, 0, 1), 1, 24, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  cs::Check_Standard_Rotations(rows(2, 0, 0, 0, 1, 0, 0, 0, 1), 1, 36, n);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m or "
            "P 6/m m m");
  // Every reference rotation and its negative found within its family at its own number (or that of an equal
  // rotation before it), and found as a rotation, not a negative, within all 36.
  for (int j = 1; j <= 36; ++j) {
    M3<int> plus{}, minus{};
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k) {
        plus(i, k) = cs::Standard_Rotations(j, i, k);
        minus(i, k) = -plus(i, k);
      }
    const int first = j <= 24 ? 1 : 25, last = j <= 24 ? 24 : 36;
    int expected = j;
    for (int e = first; e < j; ++e) {
      bool same = true;
      for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 3; ++k) same = same && cs::Standard_Rotations(e, i, k) == plus(i, k);
      if (same) expected = e;
    }
    cs::Check_Standard_Rotations(plus, first, last, n);
    EXPECT_EQ(n, expected) << j;
    cs::Check_Standard_Rotations(minus, first, last, n);
    EXPECT_EQ(n, -expected) << j;
    // Over the whole table a hexagonal rotation may be found at a smaller cubic number, as with 28
    // and 2, so only the sign is checked. It must be positive, since all entries have determinant
    // 1 and a negative has -1.
    cs::Check_Standard_Rotations(plus, 1, 36, n);
    EXPECT_GT(n, 0) << j;
  }
  Text<30> t;
  // The flag is shared state that these text routines depend on. It is set before each group of
  // calls and ends as false, so later tests do not inherit hexagonal axes.
  cs::Current_Hexagonal_Axes = false;
  cs::Rotation_Element_Label_Text(rows(-1, 0, 0, 0, -1, 0, 0, 0, 1), t);
  EXPECT_EQ(t.str().substr(0, 21), "  2 ( 0, 0, z) ->  h4");
  cs::Rotation_Moment_Text(rows(0, -1, 0, 1, -1, 0, 0, 0, 1), t);
  EXPECT_EQ(t.trimmed(), "(   -My, Mx-My, Mz)");
  cs::Current_Hexagonal_Axes = true;
  cs::Rotation_Element_Text(rows(0, 1, 0, 1, 0, 0, 0, 0, 1), t);
  EXPECT_EQ(t.trimmed(), "  m ( x, x, z)");
  cs::Current_Hexagonal_Axes = false;
}

TEST(SymmetryClasses, LaueClassTexts) {
  // Leading blanks are dropped and m3m is taken for m-3m, but capitals are not accepted. An
  // unknown or empty text gives 0.
  struct Case {
    const char* text;
    int number;
  } cases[] = {{"m3m", 14}, {"m-3m", 14}, {"4/mmm", 5}, {"4/MMM", 0}, {"  -3m1", 9}, {"-3 R", 6}, {"m3", 13}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(cs::Laue_Class_Number(c.text), c.number) << c.text;
  // The text starts with a known word to show that a wrong class number leaves it untouched.
  Text<5> t("keep");
  cs::Laue_Class_Text(17, t);
  EXPECT_TRUE(cs::Symmetry_Error);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), " Laue Number Incorrect");
  EXPECT_EQ(t.trimmed(), "keep");
  cs::Laue_Class_Text(9, t);
  EXPECT_EQ(t.trimmed(), "-3m1");
  cs::Point_Group_Text(0, t);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), " Point Group Number Incorrect");
  cs::Point_Group_Text(32, t);
  EXPECT_EQ(t.trimmed(), "-62m");
}

// The Laue class and point group of every group agree with the numbers the setting table gives.
TEST(SymmetryClasses, LaueClassAndPointGroupOfEveryGroup) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  for (int n = 1; n <= 230; ++n) {
    cs::Space_Group g = symtest::group_number(n);
    int row = 0;
    // Stops at the first row of the group number, as the loop condition fails once row is set.
    // Later rows are other settings of the same group.
    for (int k = 1; k <= ORVL_Symmetry_Tables::Setting_Table.ubound() && row == 0; ++k)
      if (ORVL_Symmetry_Tables::Setting_Table(k).IT_Number == n) row = k;
    ASSERT_GT(row, 0);
    const auto& e = ORVL_Symmetry_Tables::Setting_Table(row);
    Text<5> laue, point;
    cs::Laue_And_Point_Group(g, laue, point);
    EXPECT_FALSE(cs::Symmetry_Error) << n;
    EXPECT_EQ(cs::Laue_Class_Number(laue.view()), e.Laue_Code) << n << " " << g.HM_Symbol.trimmed() << " " << laue.trimmed();
    EXPECT_EQ(cs::Point_Group_Number(point.view()), e.Point_Group_Code)
        << n << " " << g.HM_Symbol.trimmed() << " " << point.trimmed();
  }
}

TEST(SymmetryClasses, PointGroupOrientationDoesNotDependOnOperatorOrder) {
  struct Case {
    const char* group;
    const char* point;
    const char* laue;
  } cases[] = {{"P -6 2 m", "-62m", "6/mmm"}, {"P -6 m 2", "-6m2", "6/mmm"}, {"P 3 1 2", "312", "-31m"},
               {"P 3 2 1", "32", "-3m1"},     {"P 3 1 m", "31m", "-31m"},   {"P 3 m 1", "3m", "-3m1"},
               {"P -4 m 2", "-4m2", "4/mmm"}, {"P -4 2 m", "-42m", "4/mmm"}, {"P -3 1 m", "-31m", "-31m"},
               {"P m m 2", "mm2", "mmm"}};
  for (const Case& c : cases) {
    cs::Space_Group g = symtest::group_named(c.group);
    ASSERT_GT(g.Multiplicity, 0) << c.group;
    // The operators stay shifted from one turn to the next. With four operators the orders are 1 2
    // 3 4, then 1 3 4 2, then 1 4 2 3, and the last turn is back at the first order, so every
    // operator but the identity has stood in second place.
    for (int turn = 0; turn < g.Reduced_Operator_Count; ++turn) {
      // Every rotation of the reduced operators after the identity.
      if (turn > 0) {
        cs::Symmetry_Operator first = g.Operators(2);
        for (int k = 2; k < g.Reduced_Operator_Count; ++k) g.Operators(k) = g.Operators(k + 1);
        g.Operators(g.Reduced_Operator_Count) = first;
      }
      Text<5> laue, point;
      cs::Laue_And_Point_Group(g, laue, point);
      EXPECT_EQ(point.trimmed(), c.point) << c.group << " turn " << turn;
      EXPECT_EQ(laue.trimmed(), c.laue) << c.group << " turn " << turn;
    }
  }
  // A 2mm setting: the twofold axis along x.
  cs::Space_Group g = symtest::build_group("P 2 M M", "x,-y,-z; x,-y,z");
  Text<5> laue, point;
  cs::Laue_And_Point_Group(g, laue, point);
  EXPECT_EQ(point.trimmed(), "2mm");
  g.Reduced_Operator_Count = 0;
  cs::Laue_And_Point_Group(g, laue, point);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), " No symmetry operators are given");
  g.Reduced_Operator_Count = 2;
  // The zero in the last place makes the determinant 0, so the matrix is no rotation at all. The
  // point group text is blanked in that case and does not keep 2mm from the earlier call.
  g.Operators(2).Rotation = rows(1, 0, 0, 0, 1, 0, 0, 0, 0);
  cs::Laue_And_Point_Group(g, laue, point);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), " Rotation Not Determined");
  EXPECT_EQ(point.trimmed(), "");
}

TEST(SymmetryClasses, RhombohedralAxesLaueClassIsATableName) {
  // R -3 m on rhombohedral axes: the threefold axis along (x, x, x).
  cs::Space_Group g = symtest::build_group("R -3 M:R", "z,x,y; -y,-x,-z; -x,-y,-z");
  // The expected class depends on the axes. On rhombohedral axes the text carries an R and has
  // number 7, whereas -3m1 on hexagonal axes has number 9.
  ASSERT_FALSE(g.Hexagonal_Axes);
  Text<5> laue, point;
  cs::Laue_And_Point_Group(g, laue, point);
  EXPECT_EQ(point.trimmed(), "-3m");
  EXPECT_EQ(laue.trimmed(), "-3m R");
  EXPECT_EQ(cs::Laue_Class_Number(laue.view()), 7);
  // The three operators of a threefold axis on hexagonal axes: applying the second twice gives the
  // third. That is enough for the trigonal system, code 5 with letter h.
  std::vector<std::string> texts{"x,y,z", "-y,x-y,z", "-x+y,-x,z"};
  int code = 0;
  Text<1> letter;
  cs::Crystal_System_Of_Operator_Texts(3, texts, code, letter);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(letter.trimmed(), "h");
}
