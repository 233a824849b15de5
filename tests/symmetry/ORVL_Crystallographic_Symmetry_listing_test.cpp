/*
 * Checks the text that the crystallographic and magnetic listing writers produce, down to exact
 * columns, and the routines that turn operators and symmetry codes into text and back. Writers
 * take a unit number, so the tests pass a lambda to a helper that connects the unit to a scratch
 * file and returns the contents, which are then split into lines and compared. Two pieces of
 * library state are shared between calls: the error flag with its message, and the hexagonal-axes
 * switch that decides how a rotation is read. Tests that depend on either set it before the call
 * they examine.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ORVL_Crystallographic_Symmetry_groups.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace cs = ORVL_Crystallographic_Symmetry;
namespace ms = ORVL_Magnetic_Symmetry;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::V3;

namespace {

// Binary mode keeps the bytes as written, so zero bytes and line ends reach the comparisons
// unchanged. A file that cannot be opened gives an empty string, which callers must test for
// themselves.
std::string read_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the writer with a unit connected to a scratch file and gives what it wrote.
template <typename Writer>
std::string captured(Writer write) {
  // The process id keeps test processes running side by side from overwriting each other's scratch
  // file. Calls within one process share the name, which works because each call reads and removes
  // its file before returning.
  const std::string file = ::testing::TempDir() + "symA_listing_" + std::to_string(::getpid()) + ".txt";
  int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  // EXPECT rather than ASSERT, because the fatal GoogleTest macros can only be used in functions
  // returning void.
  EXPECT_TRUE(vx::rt::open(u, file, o).ok());
  write(u);
  // The unit is closed before the file is opened for reading, so no output is still waiting in the
  // unit.
  vx::rt::close(u);
  std::string s = read_file(file);
  std::remove(file.c_str());
  return s;
}

// A final newline adds no extra element, but a blank line before the end does: "a\n\n" gives "a"
// and "". Empty input gives an empty vector.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// A group as the constructor builds it from its Hermann-Mauguin symbol.
cs::Space_Group built(const std::string& symbol) {
  cs::Space_Group g;
  // The error flag is shared, so it is cleared first; otherwise a failure left by an earlier call
  // would be blamed on this symbol.
  cs::Reset_Symmetry_Error();
  cs::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(cs::Symmetry_Error) << symbol << ": " << cs::Symmetry_Error_Message.trimmed();
  return g;
}

// Pairs the symbol handed to the constructor with the part of the golden file's name that
// identifies the group. The two Fd-3m entries need separate files because their origins differ.
struct Listing {
  const char* symbol;
  const char* fixture;
};

const Listing listings[] = {
    {"P -1", "p-1"},           {"C 2/m", "c2m"},        {"P 21/c", "p21c"},         {"P n m a", "pnma"},
    {"C m c m", "cmcm"},       {"P 4/m m m", "p4mmm"},  {"I 41/a m d", "i41amd"},   {"R -3 m", "r-3m"},
    {"P -3 1 m", "p-31m"},     {"P 63/m m c", "p63mmc"}, {"P -6 m 2", "p-6m2"},     {"P m -3 m", "pm-3m"},
    {"I m -3 m", "im-3m"},     {"F d -3 m", "fd-3m"},   {"F d -3 m:1", "fd-3m_1"},
};

}  // namespace

// The full listing of a dozen groups of every crystal system, against listings checked by
// hand with International Tables (operators, element symbols, Wyckoff letters and multiplicities).
TEST(SymmetryListing, FullListingsMatchGoldenFiles) {
  // Setting this variable, even to an empty value, turns the test into a generator: each listing
  // overwrites its golden file and the comparison is skipped. A run in that mode therefore says
  // nothing about whether the listings are right.
  const bool write = std::getenv("SYMA_WRITE_FIXTURES") != nullptr;
  for (const Listing& l : listings) {
    cs::Space_Group g = built(l.symbol);
    // The writer gets no axes argument, so the switch must follow the group. A threefold matrix
    // such as -y,x-y,z is refused while the switch is off, as the operator-line test shows.
    cs::Current_Hexagonal_Axes = g.Hexagonal_Axes;
    std::string out = captured([&](int u) { cs::Write_Space_Group_Info(g, u, true); });
    const std::string file =
        std::string(VX_TEST_DATA_DIR) + "/symmetry/ORVL_Crystallographic_Symmetry_" + l.fixture + ".txt";
    if (write) {
      std::ofstream(file, std::ios::binary) << out;
      continue;
    }
    std::vector<std::string> ours = lines_of(out), golden = lines_of(read_file(file));
    ASSERT_FALSE(golden.empty()) << file;
    // Equal lengths are required before the loop, since it indexes both vectors with the same
    // counter.
    ASSERT_EQ(ours.size(), golden.size()) << l.symbol;
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], golden[i]) << l.symbol << " line " << i + 1;
  }
  // The switch is global and would otherwise carry the axes of the last group into later tests.
  cs::Current_Hexagonal_Axes = false;
}

TEST(SymmetryListing, HeaderLinesAndCentringBlocks) {
  cs::Space_Group c = built("C 2/m");
  std::vector<std::string> full = lines_of(captured([&](int u) { cs::Write_Space_Group_Info(c, u, true); }));
  std::vector<std::string> brief = lines_of(captured([&](int u) { cs::Write_Space_Group_Info(c, u); }));
  // Gives the index of the first line that begins with the text, or -1. Calling rfind with
  // position 0 tests the start of the line without searching the rest of it.
  auto find = [](const std::vector<std::string>& ls, const std::string& start) {
    for (size_t i = 0; i < ls.size(); ++i)
      if (ls[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  int k = find(full, " => Centring vectors:");
  ASSERT_GE(k, 0);
  EXPECT_EQ(full[static_cast<size_t>(k)], " => Centring vectors:  1");
  // Vector lines are padded to 100 characters, two fields of 50. The trimmed comparison below
  // still starts with a blank, so trim here removes trailing blanks and leaves the leading ones
  // that belong to the layout.
  EXPECT_EQ(full[static_cast<size_t>(k) + 1].size(), 100u);
  EXPECT_EQ(vx::rt::trim(full[static_cast<size_t>(k) + 1]), " => Latt( 1): (1/2,1/2,0)");
  EXPECT_EQ(find(brief, " => Centring vectors:"), -1);
  EXPECT_EQ(find(full, " =>               Centre at:"), -1);  // inversion at the origin
  EXPECT_GE(find(full, " =>    Table Setting Choice: b1"), 0);
  EXPECT_EQ(find(full, " => Generalized Hall Symbol:"), -1);
  // Short form: four reduced operators on two lines and one blank line.
  int s = find(brief, " => List of S.O. without inversion and lattice centring translations");
  ASSERT_GE(s, 0);
  // Index s is the heading, s + 1 the line holding both operators and s + 2 the blank line, which
  // makes s + 3 lines in total. The size is checked before those indices are used.
  ASSERT_EQ(brief.size(), static_cast<size_t>(s) + 3);
  EXPECT_EQ(brief[static_cast<size_t>(s) + 1], vx::rt::fit(" => SYMM(  1): x,y,z", 50) + " => SYMM(  2): -x,y,-z");
  EXPECT_EQ(brief[static_cast<size_t>(s) + 2], "");

  // Origin choice 1 puts the inversion centre away from the origin, so the line with its position
  // must appear here although it is absent for C 2/m. The F lattice has three centring vectors
  // besides the null one: two fill the first line, and the third leaves the second half of the
  // next line blank.
  cs::Space_Group f = built("F d -3 m:1");
  full = lines_of(captured([&](int u) { cs::Write_Space_Group_Info(f, u, true); }));
  k = find(full, " => Centring vectors:");
  EXPECT_EQ(full[static_cast<size_t>(k)], " => Centring vectors:  3");
  EXPECT_EQ(full[static_cast<size_t>(k) + 2].substr(0, 12), " => Latt( 3)");
  EXPECT_TRUE(vx::rt::trim(full[static_cast<size_t>(k) + 2].substr(50)).empty());
  EXPECT_GE(find(full, " =>               Centre at: ("), 0);

  // An unconventional lattice lists its vectors in the short form too, the null one counted.
  cs::Space_Group z = symtest::build_group("P -1", "-x,-y,-z; x,y,z+1/2");
  // The letter is set by hand to select the unconventional branch. The expected count of 2 is the
  // null vector plus (0,0,1/2), whereas the full listing of C 2/m above counts its single vector
  // as 1.
  z.Lattice_Letter = "Z";
  brief = lines_of(captured([&](int u) { cs::Write_Space_Group_Info(z, u); }));
  EXPECT_GE(find(brief, " => Non-conventional Centring vectors:  2"), 0);
}

TEST(SymmetryListing, WyckoffBlockLettersFollowTheStoredOrbit) {
  cs::Wyckoff_Info w;
  w.Orbit_Count = 3;
  // The multiplicities are deliberately out of order, so that letters given by storage order (4 a,
  // 1 b, 2 c) can be told apart from letters given by size.
  const int counts[3] = {4, 1, 2};
  for (int o = 1; o <= 3; ++o) {
    w.Orbits(o).Position_Count = counts[o - 1];
    w.Orbits(o).Multiplicity = counts[o - 1];
    // The text names the orbit and then the position, so p12 is the second position of orbit 1 and
    // a misplaced entry can be recognised.
    for (int k = 1; k <= counts[o - 1]; ++k) w.Orbits(o).Position_Texts(k) = std::string("p").append(std::to_string(o)) + std::to_string(k);
  }
  std::vector<std::string> plain = lines_of(captured([&](int u) { cs::Write_Wyckoff_Positions(w, "X 1", u); }));
  ASSERT_GE(plain.size(), 5u);
  EXPECT_EQ(plain[1], " => Special Wyckoff Positions for X 1");
  EXPECT_EQ(plain[2], " ");
  EXPECT_EQ(plain[3], "    Multp     Site        Representative Coordinates (centring translations excluded)");
  // Builds the expected line from its columns: multiplicity in the first 14, letter in column 15,
  // positions starting at columns 30, 50 and 70. Three positions fit on a line, so the fourth one,
  // p14, moves to column 30 of the next.
  std::string first = vx::rt::fit(vx::rt::fit(vx::rt::fit(vx::rt::fit("      4", 14) + "a", 29) + "p11", 49) + "p12", 69) + "p13";
  EXPECT_EQ(vx::rt::trim(plain[4]), first);
  EXPECT_EQ(vx::rt::trim(plain[5]), vx::rt::fit("", 29) + "p14");
  EXPECT_EQ(plain[5].find('\0'), std::string::npos);  // blanks, never zero bytes, after the count
  EXPECT_EQ(plain[6], " ");
  EXPECT_EQ(vx::rt::trim(plain[7]).substr(0, 15), "      1       b");
  // Sorting reorders the blocks by multiplicity, but each orbit keeps the letter of its stored
  // place: b, c, a for 1, 2, 4. Each block is now one line followed by a separator until the last,
  // hence the indices 4, 6 and 8.
  std::vector<std::string> sorted =
      lines_of(captured([&](int u) { cs::Write_Wyckoff_Positions(w, "X 1", u, true); }));
  EXPECT_EQ(vx::rt::trim(sorted[4]).substr(0, 15), "      1       b");
  EXPECT_EQ(vx::rt::trim(sorted[6]).substr(0, 15), "      2       c");
  EXPECT_EQ(vx::rt::trim(sorted[8]).substr(0, 15), "      4       a");
  // Without orbits the writer leaves the file empty; not even the heading is written.
  w.Orbit_Count = 0;
  EXPECT_EQ(captured([&](int u) { cs::Write_Wyckoff_Positions(w, "X 1", u); }), "");
}

TEST(SymmetryListing, OperatorLines) {
  cs::Current_Hexagonal_Axes = false;
  // The -1 appears as MPhas on a second line, while the moment signs there follow the rotation
  // itself: diagonal -1,-1,1 gives -Mx,-My,Mz.
  std::vector<std::string> l = lines_of(captured([&](int u) {
    cs::Write_Operator_Line(u, 2, M3<int>{-1, 0, 0, 0, -1, 0, 0, 0, 1}, V3<float>{0.0f, 0.0f, 0.5f}, -1.0f, true);
  }));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}");
  EXPECT_EQ(l[1], "      ( 2): (-Mx,-My, Mz) MPhas:      -1.0000");
  cs::Current_Hexagonal_Axes = true;
  l = lines_of(captured([&](int u) {
    // M3 takes its values column by column: the columns (0,1,0), (-1,-1,0), (0,0,1) form the rows
    // (0,-1,0) and (1,-1,0), which read -y and x-y. Entered row by row, the same operator would be
    // a different list.
    cs::Write_Operator_Line(u, 7, M3<int>{0, 1, 0, -1, -1, 0, 0, 0, 1}, V3<float>{0.0f, 0.0f, 1.0f / 3.0f}, 0.0f, false);
  }));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0], "   7 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}");
  cs::Current_Hexagonal_Axes = false;
  // The same rotation is now offered with hexagonal axes off and must raise the error flag. The
  // flag is cleared first so that it can only come from this call.
  cs::Reset_Symmetry_Error();
  (void)captured([&](int u) { cs::Write_Operator_Line(u, 1, M3<int>{0, 1, 0, -1, -1, 0, 0, 0, 1}, V3<float>{}, 0.0f, false); });
  EXPECT_TRUE(cs::Symmetry_Error);
  cs::Current_Hexagonal_Axes = false;
}

// ---------------------------------------------------------------------------------------------
// Magnetic operators and listing

TEST(SymmetryMagnetic, OperatorTexts) {
  M3<int> id = M3<int>::identity(), minus = M3<int>::identity() * -1;
  M3<int> two{-1, 0, 0, 0, -1, 0, 0, 0, 1};
  // One row is an operator, its moment matrix and both spellings. In these rows the code is 1
  // where the moment matrix equals the rotation times its determinant, and -1 otherwise. Inversion
  // with an unchanged moment gives (-1)(-1) = 1, hence code 1; with the moment also inverted, -1.
  // A zero moment matrix gives -1 too.
  struct Case {
    M3<int> r, m;
    V3<float> t;
    const char* moment_form;
    const char* bracket;
    int code;
  } cases[] = {
      {id, id, {0.0f, 0.0f, 0.0f}, "x,y,z mx,my,mz +1", "(x,y,z;u,v,w)", 1},
      {minus, id, {0.5f, 0.0f, 0.0f}, "-x+1/2,-y,-z mx,my,mz +1", "(-x+1/2,-y,-z;u,v,w)", 1},
      {minus, minus, {0.0f, 0.0f, 0.0f}, "-x,-y,-z -mx,-my,-mz -1", "(-x,-y,-z;-u,-v,-w)", -1},
      {two, two * -1, {0.0f, 0.0f, 0.5f}, "-x,-y,z+1/2 mx,my,-mz -1", "(-x,-y,z+1/2;u,v,-w)", -1},
      {id, M3<int>{}, {0.0f, 0.0f, 0.0f}, "x,y,z 0,0,0 -1", "(x,y,z;0,0,0)", -1},
  };
  for (const Case& c : cases) {
    Text<80> a, b;
    int code = 0;
    cs::Magnetic_Operator_Text(c.r, c.m, c.t, a, true, code);
    cs::Magnetic_Operator_Text(c.r, c.m, c.t, b);
    EXPECT_EQ(a.trimmed(), c.moment_form);
    EXPECT_EQ(b.trimmed(), c.bracket);
    EXPECT_EQ(code, c.code) << c.moment_form;
  }
}

TEST(SymmetryMagnetic, ReadingMomentPartsAndSymmetryCodes) {
  // An empty message means that no error is expected. Matrices are listed by columns, so {1,0,0,
  // 0,1,1, 0,0,0} has the rows u, v, v. Its determinant is 0, and it is reported just in the row
  // that asks for the check; the values returned are the same either way.
  struct Case {
    const char* text;
    std::optional<bool> check;
    M3<int> m;
    int time_reversal;
    const char* message;
  } cases[] = {
      {"u,v,w,+1", std::nullopt, M3<int>::identity(), 1, ""},
      {"-u,-v,-w,-1", std::nullopt, M3<int>::identity() * -1, -1, ""},
      {"MSYM u,-v,w,-1", std::nullopt, M3<int>{1, 0, 0, 0, -1, 0, 0, 0, 1}, -1, ""},
      {"   u,v,w,+1", std::nullopt, M3<int>::identity(), 1, ""},
      {"u v w", std::nullopt, M3<int>{}, 0, " Blank operator field u v w"},
      {"mx,my,mz,+1", std::nullopt, M3<int>{}, 1, " Invalid character... m in Sym. Op."},
      {"u,v,+1", std::nullopt, M3<int>{1, 0, 0, 0, 1, 1, 0, 0, 0}, 1, ""},
      {"u,v,+1", true, M3<int>{1, 0, 0, 0, 1, 1, 0, 0, 0}, 1, " The above operator is wrong u,v,+1"},
      {"u,v,w,-1.0", std::nullopt, M3<int>::identity(), 0, ""},
  };
  for (const Case& c : cases) {
    M3<int> m{};
    // 99 is no valid result, so a reader that left the argument untouched would be noticed.
    int tr = 99;
    cs::Read_Magnetic_Operator_Text(c.text, m, tr, c.check);
    EXPECT_EQ(m, c.m) << c.text;
    EXPECT_EQ(tr, c.time_reversal) << c.text;
    // The loop does not clear the error between rows, yet rows after a failing one expect an empty
    // message. The reader therefore has to clear the previous error itself.
    EXPECT_EQ(cs::Symmetry_Error_Message.trimmed(), c.message) << c.text;
    EXPECT_EQ(cs::Symmetry_Error, std::string(c.message).size() > 0) << c.text;
  }
  // The digits after the point are cell shifts with 5 standing for zero: 565 gives (0,1,0) and 556
  // gives (0,0,1). A missing operator number counts as 1, and digits that cannot be read, as in
  // x5y, give no shift.
  struct Code {
    const char* text;
    int number;
    vx::rt::V3<int> t;
  } codes[] = {{"_1", 1, {0, 0, 0}},       {"", 1, {0, 0, 0}},     {"O1_3.565", 3, {0, 1, 0}},
               {"_12.556", 12, {0, 0, 1}}, {"O1", 1, {0, 0, 0}},   {"_2.x5y", 2, {0, 0, 0}}};
  for (const Code& c : codes) {
    int n = 0;
    vx::rt::V3<int> t{9, 9, 9};
    cs::Read_Symmetry_Code(c.text, n, t);
    EXPECT_EQ(n, c.number) << c.text;
    EXPECT_EQ(t, c.t) << c.text;
  }
  // A code written and read back.
  Text<20> code;
  // By the digit rule above, the shifts -1, 2, 0 correspond to 4, 7, 5, so the round trip covers
  // both signs.
  cs::Symmetry_Code_Text(5, V3<float>{-1.0f, 2.0f, 0.0f}, code);
  int n = 0;
  vx::rt::V3<int> t{};
  cs::Read_Symmetry_Code(code.view(), n, t);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(t, (vx::rt::V3<int>{-1, 2, 0}));
}

TEST(SymmetryMagnetic, MagneticGroupListing) {
  cs::Space_Group p = symtest::group_named("P 2/m");
  ms::Magnetic_Space_Group_Type g;
  g.Shubnikov_Number = 0;
  g.BNS_Number_Text = "10.45";
  g.BNS_Symbol_Text = "P2'/m'";
  g.OG_Number_Text = "10.5.62";
  g.OG_Symbol_Text = "P2'/m'";
  g.Magnetic_Group_Type = 3;
  g.Parent_Group_Number = 10;
  g.Parent_Group_Symbol = "P 2/m";
  g.Crystal_System = "Monoclinic";
  g.Lattice_Type = "P";
  g.Lattice_Symbol = "mP";
  // The count includes the null vector, so 1 means a primitive lattice; the listing must then
  // report 0 centring vectors and leave out their block.
  g.Centring_Count = 1;
  g.Anti_Translation_Count = 1;
  g.Anti_Translations.allocate(3, 1, 0.0f);
  g.Anti_Translations(3, 1) = 0.5f;
  g.Reduced_Operator_Count = 2;
  g.Multiplicity = 4;
  g.Centre_Code = 2;
  g.Operators = p.Operators;
  g.Operator_Texts.allocate(4);
  g.Magnetic_Operators.allocate(4);
  for (int k = 1; k <= 4; ++k) {
    g.Operator_Texts(k) = p.Operator_Texts(k).view();
    int d = symtest::det_i(p.Operators(k).Rotation);
    bool primed = p.Operators(k).Rotation(1, 1) == -1 && p.Operators(k).Rotation(2, 2) == 1;  // 2 and m
    // A moment is an axial vector: it turns with the rotation times its determinant and changes
    // sign once more under time reversal. For -x,y,-z the determinant is 1 and primed is true, so
    // the matrix becomes its negative, mx,-my,mz, with time reversal -1. That is the text expected
    // for SYMM(  2) below.
    g.Magnetic_Operators(k).Moment_Rotation = p.Operators(k).Rotation * (primed ? -d : d);
    g.Magnetic_Operators(k).Time_Reversal = primed ? -1.0f : 1.0f;
  }
  std::vector<std::string> l = lines_of(captured([&](int u) { ms::Write_Magnetic_Group_Info(g, u, true); }));
  auto find = [&](const std::string& start) {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(l[2], "        Information on Magnetic Space Group: ");
  EXPECT_GE(find(" =>    Number of centring vectors:   0"), 0);
  EXPECT_EQ(find(" => Centring vectors:"), -1);
  int a = find(" => Anti-Centring vectors:  1");
  // Greater than zero rather than at least zero, because the line before the heading is read next.
  ASSERT_GT(a, 0);
  EXPECT_EQ(l[static_cast<size_t>(a) - 1], "");
  EXPECT_EQ(vx::rt::trim(l[static_cast<size_t>(a) + 1]), " => aLatt( 1): (0,0,1/2)");
  EXPECT_EQ(l[static_cast<size_t>(a) + 1].size(), 100u);
  EXPECT_GE(find(" => List of all Symmetry Operators and Symmetry Symbols"), 0);
  int s = find(" => SYMM(  2): ");
  ASSERT_GT(s, 0);
  EXPECT_EQ(l[static_cast<size_t>(s)], vx::rt::fit(" => SYMM(  2): -x,y,-z mx,-my,mz -1", 59) + "Symbol: 2' 0,y,0");
  std::vector<std::string> r = lines_of(captured([&](int u) { ms::Write_Magnetic_Group_Info(g, u, false); }));
  bool reduced = false;
  for (const std::string& x : r) reduced = reduced || x == " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols";
  EXPECT_TRUE(reduced);
}

// Lists that outgrow their page stop at its end.
TEST(SymmetryListing, PagesThatFillUp) {
  // Only the counts and texts are filled in, with the same text 400 times, because the page limit
  // is what matters here and not a real group.
  cs::Space_Group g;
  g.Reduced_Operator_Count = 400;
  g.Multiplicity = 400;
  g.Operator_Texts.allocate(400);
  for (int k = 1; k <= 400; ++k) g.Operator_Texts(k) = "x,y,z";
  std::vector<std::string> l = lines_of(captured([&](int u) { cs::Write_Space_Group_Info(g, u); }));
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "   <= Maximum number of lines exhausted!");
  // An operator line carries two entries, so the inner loop counts occurrences rather than lines.
  // The 382 entries that fit before the closing message take up 191 lines.
  int listed = 0;
  for (const std::string& s : l)
    for (size_t p = s.find(" => SYMM("); p != std::string::npos; p = s.find(" => SYMM(", p + 1)) ++listed;
  EXPECT_EQ(listed, 382);

  // Fifty vectors are offered and 48 are listed. Here the overflow must also raise the shared
  // error flag, which is why it is cleared before the call.
  ms::Magnetic_Space_Group_Type m;
  m.Anti_Translation_Count = 50;
  m.Anti_Translations.allocate(3, 50, 0.5f);
  cs::Reset_Symmetry_Error();
  l = lines_of(captured([&](int u) { ms::Write_Magnetic_Group_Info(m, u); }));
  EXPECT_TRUE(cs::Symmetry_Error);
  int vectors = 0;
  for (const std::string& s : l)
    for (size_t p = s.find(" => aLatt("); p != std::string::npos; p = s.find(" => aLatt(", p + 1)) ++vectors;
  EXPECT_EQ(vectors, 48);
}
