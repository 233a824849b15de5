/*
 * Checks the texts, tensor constraints, multiplication tables and binary records that the symmetry
 * library derives from operators and groups, against rows of expected values or properties that
 * must hold for a whole group. Operators come either from texts such as "x,-y,z+1/2" or from
 * groups that the symtest helpers close from generators. The library reports failure through the
 * shared Symmetry_Error flag and message, so several tests reset them before the call they judge.
 * The Seitz texts also depend on the shared Current_Hexagonal_Axes switch. The binary tests send a
 * group through a temporary file, then shorten that file or raise a count to see the reading fail.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ORVL_Crystallographic_Symmetry_groups.hpp"
#include "rt/binary.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::V3;

namespace {
// Trims the fixed-length buffer, so the tables below can hold symbols without padding.
std::string symbol_of(const std::string& text) {
  Text<100> s;
  cs::Operator_Text_To_Element(text, s);
  return s.trimmed();
}
}  // namespace

TEST(SymmetryElements, SymbolsOfOperators) {
  // Where a symbol has a location, the translation is split: the part along the element goes in
  // parentheses and the rest moves the element. For "x+1/2,-y+1/2,z+1/2" the glide is (1/2,0,1/2),
  // and y = -y+1/2 puts the plane at y = 1/4. An inversion has only the second part, so
  // "-x+1/2,-y,-z" is centred at 1/4,0,0.
  struct Case {
    const char* op;
    const char* symbol;
  } cases[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x+1/2,-y,-z", "-1 1/4,0,0"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,-y,z+1/2", "n (1/2,0,1/2) x,0,z"},
      {"x+1/2,-y+1/2,z+1/2", "n (1/2,0,1/2) x,1/4,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x+1/2,-y,z", "2 1/4,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"y,z,x", "3- x,x,x"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
      {"x,y,-z", "m x,y,0"},
      {"y,x,z", "m x,x,z"},
      {"y+1/4,x+1/4,z", "d (1/4,1/4,0) x,x,z"},
      {"y+1/2,x+1/2,z+1/4", "g (1/2,1/2,1/4) x,x,z"},
      {"-x+1/4,-y+1/4,-z+1/4", "-1 1/8,1/8,1/8"},
      {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"y,-x,-z+1/2", "-4+ 0,0,z; 0,0,1/4"},
      {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
      {"-y,x-y,z", "3+ 0,0,z"},
      {"x-y,-y,-z", "2 x,0,0"},
      {"x,x-y,-z", "2 2x,x,0"},
      {"x,y,z*", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(symbol_of(c.op), c.symbol) << c.op;
  // The text starts non-blank, so the blank result shows that the call cleared it. The matrix has
  // a zero last row, hence determinant 0, and is no symmetry operation.
  Text<20> s("keep");
  cs::Symmetry_Operation_Symbol(M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 0}, V3<float>{}, s);
  EXPECT_TRUE(s.blank());
  // The glide vector (-1/4,-1/4,-1/4) reduces to (-1/4,-1/4,-1/4), no diamond pattern.
  cs::Symmetry_Operator o;
  o.Rotation = M3<int>{0, 1, 0, 1, 0, 0, 0, 0, 1};  // y,x,z
  o.Translation = V3<float>{-0.25f, -0.25f, -0.25f};
  Text<100> g;
  cs::Operator_Record_Element_Symbol(o, g);
  // Only the letter and the space after it are compared; the glide vector and the location are
  // left open.
  EXPECT_EQ(g.sub(1, 2), "g ");
}

// Every operator of every group gets a symbol whose kind matches its rotation.
TEST(SymmetryElements, EveryOperatorOfEveryGroupHasASymbol) {
  for (int n = 1; n <= 230; ++n) {
    cs::Space_Group g = symtest::group_number(n);
    for (int k = 1; k <= g.Multiplicity; ++k) {
      Text<100> s;
      cs::Operator_Record_Element_Symbol(g.Operators(k), s);
      // A blank symbol ends the test here, since the kind checks below need text to work on.
      ASSERT_FALSE(s.blank()) << n << " " << g.Operator_Texts(k).trimmed();
      int type = cs::Rotation_Type(g.Operators(k).Rotation);
      // The kind is the part before the first space. The identity's "1" has no space: find then
      // gives npos and substr keeps the whole text.
      std::string first = s.trimmed().substr(0, s.trimmed().find(' '));
      // Only the leading digit is compared, because the symbol may go on with a sense, as in "3+"
      // or "4-".
      if (type >= 2) {
        EXPECT_EQ(first.substr(0, 1), std::to_string(type)) << n << " " << g.Operator_Texts(k).trimmed();
      }
      // Type -2 is a reflection, which has no digit of its own: its letter depends on the glide.
      // The remaining types, 1 and the other negative ones, are checked only for a non-blank
      // symbol.
      if (type == -2) {
        EXPECT_NE(std::string("abcdgmn").find(first), std::string::npos) << n << " " << s.trimmed();
      }
    }
  }
}

TEST(SymmetryElements, LocationTexts) {
  struct Case {
    // p is a point on the element and c holds the factor of the free variable on each axis. In the
    // third case c = (1/2,1,0) comes out as "x,2x,1/2", so the factors are scaled until x stands
    // alone.
    V3<float> p, c;
    // Picks the variable printed on each axis: 1 gives x, 3 gives z, and 0 prints the constant
    // from p alone.
    vx::rt::V3<int> v;
    const char* text;
  } cases[] = {
      {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1, 1, 0}, "x,x,0"},
      {{0.25f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0, 0, 3}, "1/4,0,z"},
      {{0.0f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.0f}, {1, 1, 0}, "x,2x,1/2"},
      {{0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0, 0, 0}, "1/2,1/2,0"},
      {{0.0f, 0.25f, 0.0f}, {1.0f, -1.0f, 1.0f}, {1, 1, 3}, "x,-x+1/4,z"},
  };
  for (const Case& c : cases) {
    Text<80> t;
    cs::Element_Location_Text(c.p, c.c, c.v, t);
    EXPECT_EQ(t.trimmed(), c.text);
  }
}

TEST(SymmetryElements, GeneratorKinds) {
  // The location is undetermined here, so the symbol names the possible kinds. Of the failing
  // rows, "x,y,x" repeats a matrix row and has determinant 0, while "x/2,y,z" has the entry 1/2.
  struct Case {
    const char* text;
    bool ok;
    const char* symbol;
    const char* message;
  } cases[] = {
      {"1/2-x,y,z", true, "m or g  [undet. loc.]", ""},
      {"-y,x,z+1/4", true, "4 or 41,42...  [undet. loc.]", ""},
      {"x-y,x,z", true, "6 or 61,62,...  [undet. loc.]", ""},
      {"-x,-y,z+1/2", true, "2 or 21  [undet. loc.]", ""},
      {"x,y,x", false, "", "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      {"x/2,y,z", false, "", "The matrix corresponding to a generator has non-integer values!"},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected result, so a call that never sets it fails the check.
    bool ok = !c.ok;
    Text<60> s;
    cs::Operator_Element_Symbol(c.text, ok, TextRef(s));
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s.trimmed(), c.symbol) << c.text;
    }
    // No reset happens between cases: the last row must replace the message left by the row before
    // it.
    EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), c.message) << c.text;
  }
}

TEST(SymmetryElements, SeitzTexts) {
  Text<40> t;
  // The switch selects the table that the operator number is looked up in: number 2 is "2x" here,
  // and number 4 is "2z" once the axes are hexagonal. It must therefore be set before each group
  // of calls.
  cs::Current_Hexagonal_Axes = false;
  cs::Seitz_Symbol_Text(2, 1, V3<float>{0.0f, 0.5f, 0.5f}, t);
  EXPECT_EQ(t.trimmed(), "(2x|0,1/2,1/2)");
  // The -1 in second place adds the prime after the closing parenthesis.
  cs::Seitz_Symbol_Text(26, -1, V3<float>{0.0f, 0.0f, 0.0f}, t);
  EXPECT_EQ(t.trimmed(), "(mx|0,0,0)'");
  // Translations fill four characters each, which explains the uneven blanks in "  0  1/2 1/4" and
  // why "-1/3" below follows its neighbour after a single blank.
  cs::Standard_Operator_Seitz_Text(1, V3<float>{0.0f, 0.5f, 0.25f}, t);
  EXPECT_EQ(t.trimmed(), "{ x, y, z|  0  1/2 1/4}");
  cs::Current_Hexagonal_Axes = true;
  cs::Seitz_Symbol_Text(4, 1, V3<float>{0.5f, 0.0f, 0.25f}, t);
  EXPECT_EQ(t.trimmed(), "(2z|1/2,0,1/4)");
  cs::Standard_Operator_Seitz_Text(2, V3<float>{0.0f, 0.0f, -1.0f / 3.0f}, t);
  EXPECT_EQ(t.trimmed(), "{  -y, x-y, z|  0   0 -1/3}");
  cs::Current_Hexagonal_Axes = false;
  cs::Seitz_Symbol_Text(99, 1, V3<float>{}, t);  // no table entry: only the translation
  EXPECT_EQ(t.trimmed(), "(|0,0,0)");
}

TEST(SymmetryTensor, DisplacementConstraints) {
  // Components run 11, 22, 33, 12, 13, 23. Component k equals multipliers(k) times component
  // codes(k); a component that names itself is free with multiplier 1 and zero with multiplier 0.
  // For "y,x,-z" the sixth entry is code 5 with -1, so U23 = -U13.
  struct Case {
    const char* op;
    FVec<int, 6> codes;
    FVec<float, 6> multipliers;
  } cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1.f, 1.f, 1.f, 1.f, 1.f, 1.f}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1.f, 1.f, 1.f, 1.f, 0.f, 0.f}},
      {"x,y,-z", {1, 2, 3, 4, 5, 6}, {1.f, 1.f, 1.f, 1.f, 0.f, 0.f}},
      {"y,x,-z", {1, 1, 3, 4, 5, 5}, {1.f, 1.f, 1.f, 1.f, 1.f, -1.f}},
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1.f, 1.f, 1.f, 0.f, 0.f, 0.f}},
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1.f, 1.f, 1.f, 0.5f, 0.f, 0.f}},  // U12 = U11/2 on hexagonal axes
      {"z,x,y", {1, 1, 2, 4, 4, 4}, {1.f, 1.f, 1.f, 1.f, 1.f, 1.f}},  // ties may chain
  };
  for (const Case& c : cases) {
    FVec<int, 6> codes{};
    FVec<float, 6> m{};
    cs::Tensor_Constraints_Of_Operator_Text(c.op, codes, m);
    EXPECT_FALSE(cs::Symmetry_Error) << c.op;
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(codes(k), c.codes(k)) << c.op << " component " << k;
      EXPECT_FLOAT_EQ(m(k), c.multipliers(k)) << c.op << " component " << k;
    }
  }
}

// For every reference rotation the constraints describe tensors that the rotation leaves unchanged.
TEST(SymmetryTensor, ConstraintsHoldForEveryReferenceRotation) {
  // Both signs must give valid constraints: in R B R^T the sign of R cancels, so -R leaves the
  // same tensors unchanged as R.
  for (int n = 1; n <= 36; ++n)
    for (int sign : {1, -1}) {
      M3<int> r{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) r(i, j) = sign * cs::Standard_Rotations(n, i, j);
      FVec<int, 6> codes{};
      FVec<float, 6> m{};
      cs::Tensor_Constraints_Of_Rotation(r, codes, m);
      ASSERT_FALSE(cs::Symmetry_Error) << n;
      // The values all differ, so a missing or wrong tie changes the transformed tensor instead of
      // passing by coincidence.
      const float free[6] = {1.3f, 2.9f, 4.1f, 5.7f, 7.3f, 8.9f};
      float b[6];
      for (int k = 1; k <= 6; ++k) {
        // Follows the ties to a component that names itself, multiplying the factors on the way.
        // For "z,x,y", component 3 leads to 2 and then to 1, giving b[2] = 1 * 1 * 1 * 1.3. The
        // step limit ends the walk should the codes form a circle.
        int j = k, steps = 0;
        float f = 1.0f;
        while (codes(j) != j && steps++ < 6) {
          f *= m(j);
          j = codes(j);
        }
        // The last multiplier belongs to the component reached, and is 0 where symmetry forbids
        // it.
        b[k - 1] = f * m(j) * free[j - 1];
      }
      // beta as a matrix, then R beta R^T.
      float B[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          float s = 0.0f;
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) s += static_cast<float>(r(i + 1, k + 1) * r(j + 1, l + 1)) * B[k][l];
          EXPECT_NEAR(s, B[i][j], 1e-4f) << "rotation " << sign * n << " element " << i + 1 << j + 1;
        }
    }
}

TEST(SymmetryTable, MultiplicationTables) {
  cs::Space_Group p1 = symtest::group_named("P 1"), p1bar = symtest::group_named("P -1");
  // Larger than either group needs and filled with 7, so the zeros expected outside the group's
  // own block show that the call clears the unused entries.
  Mat<int> t(3, 3, 7);
  cs::Multiplication_Table(p1, t);
  EXPECT_EQ(t(1, 1), 1);
  EXPECT_EQ(t(2, 2), 0);
  cs::Multiplication_Table(p1bar, t);
  EXPECT_EQ(t(1, 1), 1);
  EXPECT_EQ(t(1, 2), 2);
  EXPECT_EQ(t(2, 1), 2);
  // The inversion applied twice is the identity, operator 1.
  EXPECT_EQ(t(2, 2), 1);
  EXPECT_EQ(t(3, 3), 0);
  for (const char* name : {"C 2/m", "I m -3 m", "F d -3 m", "P 63/m m c", "R -3 m"}) {
    cs::Space_Group g = symtest::group_named(name);
    // Code 1 means no inversion, so the reduced operators are complete. Otherwise their products
    // with the inversion double the count: for "F d -3 m" n is 48, while the full table with its
    // four centrings has 192 rows.
    int n = g.Centrosymmetry_Code == 1 ? g.Reduced_Operator_Count : 2 * g.Reduced_Operator_Count;
    for (bool full : {false, true}) {
      int m = full ? g.Multiplicity : n;
      Mat<int> table(m, m, 0);
      cs::Reset_Symmetry_Error();
      if (full)
        cs::Multiplication_Table(g, table, true);
      else
        cs::Multiplication_Table(g, table);
      ASSERT_FALSE(cs::Symmetry_Error) << name << " " << cs::Symmetry_Error_Message.trimmed();
      // Each row and column of a group table is a permutation.
      for (int a = 1; a <= m; ++a) {
        // Slot 0 takes entries without a product. Such an entry leaves some operator from 1 to m
        // uncounted, and the check below then fails.
        std::vector<int> seen(static_cast<size_t>(m) + 1, 0);
        for (int b = 1; b <= m; ++b) ++seen[static_cast<size_t>(table(a, b))];
        for (int k = 1; k <= m; ++k) ASSERT_EQ(seen[static_cast<size_t>(k)], 1) << name << " row " << a;
      }
    }
  }
  // A product missing from the operators.
  cs::Space_Group g = symtest::group_named("P 4/m m m");
  // A shift of 0.1 on one operator gives products whose translation matches no listed operator, so
  // the table cannot be completed.
  g.Operators(2).Translation = V3<float>{0.1f, 0.0f, 0.0f};
  Mat<int> table(16, 16, 0);
  cs::Reset_Symmetry_Error();
  cs::Multiplication_Table(g, table);
  EXPECT_TRUE(cs::Symmetry_Error);
  EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(),
            " Problems constructing the multiplication Table of the space group: P 4/M M M");
}

// ---------------------------------------------------------------------------------------------
// Binary record

namespace {
// Each test runs in a process of its own, in parallel: the process number keeps names apart.
std::string temp_file(const char* name) { return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name; }

void write_group(const cs::Space_Group& g, const std::string& file) {
  int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.form = "unformatted";
  o.status = "replace";
  // A fatal assertion leaves only this helper; the calling test runs on. It also needs a void
  // function, which is why read_group uses EXPECT_TRUE.
  ASSERT_TRUE(vx::rt::open(u, file, o).ok());
  cs::Write_Binary_Space_Group(g, u);
  vx::rt::close(u);
}

bool read_group(cs::Space_Group& g, const std::string& file) {
  int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.form = "unformatted";
  o.status = "old";
  EXPECT_TRUE(vx::rt::open(u, file, o).ok());
  // Starts false, so success must be reported by the reader itself.
  bool success = false;
  cs::Read_Binary_Space_Group(g, u, success);
  vx::rt::close(u);
  return success;
}

// Size in bytes, or -1 when the file cannot be opened.
long file_size(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}
}  // namespace

TEST(SymmetryBinary, WrittenAndReadBackEqual) {
  // fill_wyckoff looks its row up in this table, so loading comes first.
  ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  cs::Space_Group g = symtest::group_named("F d -3 m");
  symtest::fill_wyckoff(g, "F D -3 M");
  // build_group does not set the number, Hall symbol, setting text or asymmetric unit. They get
  // values here so that the comparison covers more than defaults.
  g.Number = 227;
  g.Hall_Symbol = "-F 4vw 2vw 3";
  g.Setting_Text = "IT (Generated from Hermann-Mauguin symbol)";
  g.Asymmetric_Unit = vx::rt::FMat<float, 3, 2>{-0.125f, -0.125f, -0.25f, 0.375f, 0.0f, 0.0f};
  const std::string file = temp_file("symA_fd3m.bin");
  write_group(g, file);
  cs::Space_Group r;
  ASSERT_TRUE(read_group(r, file));
  EXPECT_EQ(r.Number, 227);
  EXPECT_EQ(r.HM_Symbol.view(), g.HM_Symbol.view());
  EXPECT_EQ(r.Hall_Symbol.view(), g.Hall_Symbol.view());
  EXPECT_EQ(r.Setting_Text.view(), g.Setting_Text.view());
  EXPECT_EQ(r.Lattice_Letter.view(), g.Lattice_Letter.view());
  EXPECT_EQ(r.Centring_Count, 4);
  for (int k = 1; k <= 4; ++k)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.Centring_Vectors(i, k), g.Centring_Vectors(i, k));
  EXPECT_EQ(r.Centrosymmetry_Code, g.Centrosymmetry_Code);
  EXPECT_EQ(r.Multiplicity, 192);
  for (int k = 1; k <= 192; ++k) {
    EXPECT_EQ(r.Operators(k).Rotation, g.Operators(k).Rotation);
    EXPECT_EQ(r.Operators(k).Translation, g.Operators(k).Translation);
    EXPECT_EQ(r.Operator_Texts(k).view(), g.Operator_Texts(k).view());
  }
  EXPECT_EQ(r.Asymmetric_Unit, g.Asymmetric_Unit);
  // Fatal, because the loop below indexes eight orbits.
  ASSERT_EQ(r.Wyckoff.Orbit_Count, 8);
  for (int o = 1; o <= 8; ++o) {
    // fill_wyckoff stored a multiplicity for the orbits, but it does not come back from the
    // record; the position counts and texts do.
    EXPECT_EQ(r.Wyckoff.Orbits(o).Multiplicity, 0);
    EXPECT_EQ(r.Wyckoff.Orbits(o).Position_Count, g.Wyckoff.Orbits(o).Position_Count);
    EXPECT_EQ(r.Wyckoff.Orbits(o).Orbit_Text.view(), g.Wyckoff.Orbits(o).Orbit_Text.view());  // zero bytes kept
    for (int k = 1; k <= g.Wyckoff.Orbits(o).Position_Count; ++k)
      EXPECT_EQ(r.Wyckoff.Orbits(o).Position_Texts(k).view(), g.Wyckoff.Orbits(o).Position_Texts(k).view());
  }
  EXPECT_TRUE(cs::Space_Groups_Equal(r, g));
  std::remove(file.c_str());
}

TEST(SymmetryBinary, BlockSizesAndCutOrOversizedBlocks) {
  cs::Space_Group p1 = symtest::group_named("P 1");
  const std::string file = temp_file("symA_p1.bin");
  write_group(p1, file);
  EXPECT_EQ(file_size(file), 465);
  // An orbit with no positions takes its count and orbit text only.
  p1.Wyckoff.Orbit_Count = 1;
  write_group(p1, file);
  EXPECT_EQ(file_size(file), 465 + 44);

  cs::Space_Group g = symtest::group_named("P 4/m m m");
  write_group(g, file);
  {
    // Cut inside the operators.
    std::vector<char> bytes(static_cast<size_t>(327 + 12 + 98 * 3 + 10));
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    // Opening with "wb" empties the file first, so nothing remains after the cut.
    f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  cs::Space_Group r;
  EXPECT_FALSE(read_group(r, file));
  // The array already has its full size of 16 when the data run out, and the operators read before
  // the cut keep their values.
  EXPECT_EQ(r.Operators.ubound(), 16);
  EXPECT_EQ(r.Operators(3).Rotation, g.Operators(3).Rotation);

  // Counts larger than the record holds end the reading with a message.
  g.Wyckoff.Orbit_Count = 27;
  write_group(g, file);
  // Clears whatever the cut file left behind, so the flag tested below comes from the oversized
  // count.
  cs::Reset_Symmetry_Error();
  EXPECT_FALSE(read_group(r, file));
  EXPECT_TRUE(cs::Symmetry_Error);
  std::remove(file.c_str());
}
