// The scene files of the structure viewer from given phases: display keywords of the phase name and atom texts,
// the cell and box lines, the element symbols, and the magnetic block with its symmetry and moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "final/Vardex_Model_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "engine/space_group_test_support.hpp"

namespace {

namespace MF = Vardex_Model_Files;
namespace CS = ORVL_Crystallographic_Symmetry;
using Lines = std::vector<std::string>;
using vx::rt::V3;

using engine_test::group;

// Sets the five values the scene lines need; every other member keeps what Svz_Atom gives it, so a
// test that wants moments assigns Mag, Vek and P afterwards. In these tests the magnetic atoms
// pass n_t 1 or 3.
MF::Svz_Atom atom(const char* label, const char* typ, V3<float> x, const char* text = "", int n_t = 0) {
  MF::Svz_Atom a;
  a.Label = label;
  a.Typ = typ;
  a.X = x;
  a.Text = text;
  a.N_t = n_t;
  return a;
}

// The cell edge 4 is entered twice, in Constants and in Cell, and both must be changed together.
// Symbol is padded to 20 characters here, which is why the expected SPACEG lines end in blanks.
MF::Svz_Phase phase(const char* name, const char* symbol, const char* cell_text = "") {
  MF::Svz_Phase s;
  s.Name = name;
  s.Symbol = vx::rt::fit(symbol, 20);
  s.Cell_Text = cell_text;
  s.Constants = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  ORVL_Cell_Metrics::Set_Cell_Metrics({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, s.Cell);
  // The phase keeps an address only, so the object that group returns must outlive the phase.
  s.Group = &group(symbol);
  s.Nsym = s.Group->Reduced_Operator_Count;
  // Code 2 gives Cen 2; any other centrosymmetry code falls to 1.
  s.Cen = s.Group->Centrosymmetry_Code == 2 ? 2 : 1;
  return s;
}

bool has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

std::string starting(const Lines& l, const std::string& p) {
  for (const std::string& s : l)
    if (s.rfind(p, 0) == 0) return s;
  return "<none>";
}

TEST(SceneFile, NuclearPhaseWithDisplayKeywords) {
  // The name carries the background: GOLD becomes the four numbers of the BKG line, while the
  // title still holds the whole name with the keyword in it.
  MF::Svz_Phase s = phase("Hematite BKG GOLD", "R -3 c", "# hexagonal cell");
  // Keywords in an atom text go to different places: COLOR stays on the ATOM line, whereas BOND,
  // CONN and POLY each start a line of their own after the last atom.
  s.Atoms = {atom("Fe1", "FE3+", {0.0f, 0.0f, 0.35528f}, "#COLOR DEEPPINK BOND Fe O 0 2.5"),
             atom("O1", "O2-", {0.3059f, 0.0f, 0.25f}, "# CONN O O 0 1.5  POLY Fe")};
  const Lines l = MF::Svz_Lines(s, 0);
  EXPECT_EQ(l[0], "!   FILE for Strucvue: generated automatically by Vardex ");
  EXPECT_EQ(l[1], "!Title: " + vx::rt::fit("Hematite BKG GOLD", 164));
  EXPECT_EQ(l[2], "SPACEG R -3 c              ");
  EXPECT_EQ(l[3], "CELL " + vx::rt::sformat("(3f12.6,3f9.4)", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f) + "  " +
                      vx::rt::fit(" hexagonal cell", 79));
  EXPECT_EQ(l[4], "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
  EXPECT_EQ(l[5], "BKG  1.00 0.84 0.00 1.00");
  EXPECT_EQ(l[6], "ATOM Fe1     Fe      0.00000  0.00000  0.35528  COLOR  1.00 0.08 0.57 1.00");
  EXPECT_EQ(l[7], "ATOM O1      O       0.30590  0.00000  0.25000  ");  // the text ends before CONN
  // Each width is what remains of an 80-character text from the keyword on. BOND starts at column
  // 17, which leaves 80 - 16 = 64 characters; CONN starts at column 3 and POLY at 19.
  EXPECT_EQ(l[8], vx::rt::fit("BOND Fe O 0 2.5", 80 - 16));
  // CONN copies the text to its end and so carries POLY along; POLY is then written again on its
  // own line.
  EXPECT_EQ(l[9], vx::rt::fit("CONN O O 0 1.5  POLY Fe", 80 - 2));
  EXPECT_EQ(l[10], vx::rt::fit("POLY Fe", 80 - 18));
  EXPECT_EQ(l.size(), 11u);
}

TEST(SceneFile, CellTextsAndViewKeywords) {
  // cell_end is whatever follows the six numbers of the CELL line. An empty text gives DISPLAY
  // MULTIPLE and the default box; with a box keyword, in either case of letters, the text before
  // it stays on the CELL line and the rest replaces the box line.
  struct Case {
    const char* cell;
    std::string cell_end, box;
  } cases[] = {{"", "   DISPLAY MULTIPLE", "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 "},
               {"#ball BOX -0.2 1.2 -0.2 1.2 0 1", "  ball ", vx::rt::fit("BOX -0.2 1.2 -0.2 1.2 0 1", 74)},
               {"box 0 1 0 1 0 1 # late", "  ", vx::rt::fit("box 0 1 0 1 0 1 # late", 80)}};
  for (const Case& c : cases) {
    const Lines l = MF::Svz_Lines(phase("P", "P m -3 m", c.cell), 0);
    const std::string cell = l[3];
    EXPECT_EQ(cell.substr(cell.size() - c.cell_end.size()), c.cell_end) << c.cell;
    // "CELL " takes 5 characters and the format 3 x 12 + 3 x 9 = 63. Checking the length as well
    // as the ending shows that nothing else stands between the numbers and the tail.
    EXPECT_EQ(cell.size(), 5u + 63u + c.cell_end.size()) << c.cell;
    EXPECT_EQ(l[4], c.box) << c.cell;
    EXPECT_EQ(l.size(), 5u) << c.cell;  // no atoms: header, cell and box only
  }
  // When ROTAX and VIEW both occur, VIEW alone is written. A view text stops before BKG.
  // Background numbers are copied as typed, while a colour name is turned into numbers: darkgreen
  // gives 0.00 0.39 0.00 1.00.
  struct View {
    const char* name;
    std::string view, bkg;
  } views[] = {{"Phase SVIEW 10 20", "SVIEW 10 20", ""},
               {"Phase ROTAX 1 0 0 VIEW 0 0 1", "VIEW 0 0 1", ""},
               {"Phase ROTXYZ 10 0 0 BKG 0.1 0.2 0.3 1.0", "ROTXYZ 10 0 0", "BKG  0.1 0.2 0.3 1.0"},
               {"Phase bkg 0.5 0.5 0.5 1", "", "BKG  0.5 0.5 0.5 1"},
               {"Phase bkg darkgreen", "", "BKG  0.00 0.39 0.00 1.00"}};
  for (const View& v : views) {
    const Lines l = MF::Svz_Lines(phase(v.name, "P 1"), 0);
    // Five lines are fixed, and a view line and a background line add one each. The view comes
    // first, so it is at index 5 and the background is last.
    EXPECT_EQ(l.size(), 5u + (v.view.empty() ? 0u : 1u) + (v.bkg.empty() ? 0u : 1u)) << v.name;
    if (!v.view.empty()) {
      EXPECT_EQ(l[5], v.view) << v.name;
    }
    if (!v.bkg.empty()) {
      EXPECT_EQ(l.back(), v.bkg) << v.name;
    }
  }
  // Control characters of a name do not reach the file.
  const Lines l = MF::Svz_Lines(phase("Bad\tname\x01", "P 1"), 0);
  // The tab and the \x01 are dropped, not replaced by blanks, so the two halves of the name join.
  EXPECT_EQ(l[1], "!Title: " + vx::rt::fit("Badname", 164));
}

TEST(SceneFile, MagneticPartTexts) {
  // A moment is an axial vector: its matrix is the rotation times its determinant times theta. For
  // -x,y,-z the determinant is +1, so theta -1 turns (-1, 1, -1) into u,-v,w; for the inversion
  // the determinant -1 cancels the signs and theta 1 leaves u,v,w.
  struct Case {
    const char* op;
    int theta;
    const char* text;
  } cases[] = {{"-x,y,-z", -1, "u,-v,w"}, {"-x,-y,-z", 1, "u,v,w"}, {"x,-y,z", 1, "-u,v,-w"}, {"-x,-y,-z", -1, "-u,-v,-w"}};
  for (const Case& c : cases) {
    CS::Symmetry_Operator op;
    CS::Read_Operator_Text(c.op, 1, op.Rotation, op.Translation);
    EXPECT_EQ(vx::rt::trim(MF::Magnetic_Part_Text(op, c.theta)), c.text) << c.op << " theta " << c.theta;
  }
}

TEST(SceneFile, MagneticBlockOfAPhaseInItsOwnFile) {
  MF::Svz_Phase s = phase("Moments", "P 1 21/m 1");
  s.Jbt = 1;
  // With Cen 2 each given pair is followed by its inversion image: -x,y+1/2,-z yields x,-y+1/2,z.
  // The MSYM text is repeated unchanged, because inversion does not alter an axial vector.
  s.Cen = 2;
  s.K = {{0.5f, 0.0f, 0.0f}};
  // The blanks inside the third text are deliberate input; the file line comes out closed up as
  // SYMM -x,y+1/2,-z.
  s.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0", "SYMM  -x, y+1/2, -z", "MSYM -u,v,-w,0.0"};
  MF::Svz_Atom a = atom("Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "# COLOR RED", 1);
  a.Mag = 1;
  a.Vek = 1;
  // P(6) to P(8) appear as the first three components of the SKP line and P(12) as its last
  // number.
  a.P(6) = 1.0f;
  a.P(7) = 2.0f;
  a.P(8) = 3.0f;
  a.P(12) = 0.25f;
  // b shares the position of a, so it adds a second SKP line under the same MATOM and its label is
  // not written. Its Vek 0 still leads to propagation vector 1, and its empty text to a line
  // without COLOR.
  MF::Svz_Atom b = a;
  b.Label = "Fe1b";
  b.Vek = 0;
  b.Text = "";
  // ENVELOP goes to the MATOM line, unlike COLOR, which goes to SKP. Mag is not set here, and the
  // second number of the SKP line is then 0.
  MF::Svz_Atom c = atom("Co2", "MCO2", {0.5f, 0.5f, 0.5f}, "# ENVELOP 1 2 3", 1);
  s.Atoms = {a, b, c};
  const Lines l = MF::Svz_Lines(s, -1);
  const Lines expected = {
      "!   FILE for Strucvue: generated automatically by Vardex ",
      "!Title: " + vx::rt::fit("Moments", 164),
      "SPACEG " + vx::rt::fit("P 1 21/m 1", 20),
      "CELL " + vx::rt::sformat("(3f12.6,3f9.4)", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f) + "   DISPLAY MULTIPLE",
      "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ",
      " ",
      "{",
      "LATTICE P",
      "K     0.50000   0.00000   0.00000",
      "SYMM x,y,z",
      "MSYM u,v,w,0.0",
      "SYMM -x,y+1/2,-z",
      "MSYM -u,v,-w,0.0",
      "SYMM -x,-y,-z",
      "MSYM u,v,w,0.0",
      "SYMM x,-y+1/2,z",
      "MSYM -u,v,-w,0.0",
      "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
      "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.25000   COLOR  1.00 0.00 0.00 1.00",
      "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.25000",
      "MATOM Co2     Co      0.50000  0.50000  0.50000  SCALE 1.0 GROUP ENVELOP 1 2 3",
      "SKP           1  0  0.00000  0.00000  0.00000    0.00000  0.00000  0.00000    0.00000",
      "}"};
  EXPECT_EQ(l, expected);
  // Appended to its partner's file, the block comes alone.
  const Lines block = MF::Svz_Lines(s, 1);
  EXPECT_EQ(block.front(), " ");
  EXPECT_EQ(block[1], "{");
  EXPECT_EQ(block.back(), "}");
  EXPECT_EQ(block.size(), 18u);
}

TEST(SceneFile, ConeModel) {
  MF::Svz_Phase s = phase("Cone", "P 4/m m m");
  s.Jbt = 5;
  s.K = {{0.0f, 0.0f, 0.3f}};
  MF::Svz_Atom a = atom("Fe", "MFE3", {0.0f, 0.0f, 0.5f}, "", 1);
  // The moment is split along and across the cone axis: 2 cos 30 = 1.73205 goes with a zero
  // propagation vector, and 2 sin 30 = 1 goes with k as a real and an imaginary part at right
  // angles.
  a.P(6) = 2.0f;   // moment
  a.P(7) = 30.0f;  // half-angle
  a.P(8) = 0.1f;   // phase
  s.Atoms = {a};
  Lines l = MF::Svz_Lines(s, -1);
  const auto from = std::find(l.begin(), l.end(), "{");
  // A copy, so that l can be assigned again below. If the brace were absent, the block would be
  // empty and the comparison would fail without reading past the end.
  const Lines block(from, l.end());
  const Lines expected = {"{",
                          "LATTICE P",
                          "K     0.00000   0.00000   0.00000",
                          "K     0.00000   0.00000   0.30000",
                          "SYMM  x,y,z",
                          "MSYM  u,v,w,0.0",
                          "MATOM Fe      Fe      0.00000  0.00000  0.50000  SCALE 1.0 GROUP ",
                          "SKP           1  1  0.00000  0.00000  1.73205    0.00000  0.00000  0.00000    0.00000",
                          // -sin 0 in the cone frame is written with its sign
                          "SKP           2  1  1.00000 -0.00000 -0.00000    0.00000  1.00000 -0.00000    0.25000",
                          "}"};
  EXPECT_EQ(block, expected);
  // Irf 1 leaves out the zero vector and the axial component, so the part across the axis moves up
  // from vector 2 to vector 1.
  s.Irf = 1;
  l = MF::Svz_Lines(s, -1);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("SKP", 0) == 0; }), 1);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("K  ", 0) == 0; }), 1);
  EXPECT_EQ(starting(l, "SKP"), "SKP           1  1  1.00000 -0.00000 -0.00000    0.00000  1.00000 -0.00000    0.25000");
}

TEST(SceneFile, CombinedPhaseWithTimeReversal) {
  MF::Svz_Phase s = phase("MnF2 magph", "P 42/m n m");
  s.Jbt = 10;
  const int nops = s.Group->Reduced_Operator_Count;
  // All flags start at 1, and a single one is then reversed; the check below looks for its effect
  // with Operators(3) and theta -1.
  s.Time_Reversal.assign(static_cast<size_t>(nops) + 1, 1);
  s.Time_Reversal[2] = -1;
  MF::Svz_Atom mn = atom("Mn", "MMN2", {0.0f, 0.0f, 0.0f}, "", 1);
  mn.Mag = 1;
  mn.P(8) = 4.5f;
  s.Atoms = {mn, atom("F", "F", {0.305f, 0.305f, 0.0f})};
  // With -10 one file holds the ATOM lines and the magnetic block. Mn therefore appears as ATOM
  // and as MATOM, and F as ATOM alone. The title is not padded here.
  const Lines l = MF::Svz_Lines(s, -10);
  EXPECT_EQ(l[1], "!Title: MnF2 magph");
  EXPECT_EQ(l[2], "SPACEG P 42/m n m          ");
  EXPECT_EQ(starting(l, "ATOM Mn"), "ATOM Mn      Mn      0.00000  0.00000  0.00000  ");
  EXPECT_EQ(starting(l, "ATOM F"), "ATOM F       F       0.30500  0.30500  0.00000  ");
  // One SYMM and MSYM pair per reduced operator and one per inversion image.
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("SYMM ", 0) == 0; }), 2 * nops);
  EXPECT_EQ(starting(l, "MSYM "), "MSYM u,v,w,0.0");
  EXPECT_TRUE(has(l, "MSYM " + vx::rt::trim(MF::Magnetic_Part_Text(s.Group->Operators(3), -1)) + ",0.0"));
  EXPECT_EQ(starting(l, "MATOM"), "MATOM Mn      Mn      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ");
  EXPECT_EQ(starting(l, "SKP"), "SKP           1  1  0.00000  0.00000  4.50000    0.00000  0.00000  0.00000    0.00000");
  EXPECT_EQ(starting(l, "K  "), "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(l.back(), "}");
}

TEST(SceneFile, ElementSymbols) {
  MF::Svz_Phase s = phase("Symbols", "P 1");
  // With N_t 1 or 3 the leading M is taken as the magnetic mark and dropped, so MO2 gives O.
  // Charges and digits go too, and a lower-case o becomes a capital.
  s.Atoms = {atom("A", "FE3+", {}), atom("B", "O2-", {}), atom("C", "o", {}), atom("D", "MFE3", {}, "", 1),
             atom("E", "MCO2", {}, "", 3), atom("F", "MO2", {}, "", 1)};
  const Lines l = MF::Svz_Lines(s, -10);
  const std::vector<std::string> symbols = {"Fe  ", "O   ", "O   ", "Fe  ", "Co  ", "O   "};
  for (size_t i = 0; i < symbols.size(); ++i) {
    const std::string line = starting(l, "ATOM " + std::string(1, static_cast<char>('A' + i)));
    ASSERT_NE(line, "<none>");
    EXPECT_EQ(line.substr(13, 4), symbols[i]) << line;
  }
}

TEST(SceneFile, MagneticDomains) {
  MF::Svz_Phase s = phase("Domains", "P m m m", "#box 0 1 0 1 0 1");
  s.Jbt = 1;
  s.Cen = 2;
  // k and -k with Pairs set share one K line. Although Cen is 2, no inversion image of the
  // symmetry pair is expected in a domain file.
  s.K = {{0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}};
  s.Pairs = true;
  s.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0"};
  MF::Svz_Atom a = atom("Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "# COLOR BLUE", 1);
  a.Mag = 1;
  a.Vek = 1;
  a.P(6) = 1.0f;
  a.P(9) = 0.5f;
  s.Atoms = {a, a};  // two atoms at one place: two MATOM lines
  MF::Svz_Domain identity, inversion, shifted;
  // The matrix acts on the moments: 1 and 0.5 become -1 and -0.5, while the atom keeps its
  // position.
  inversion.Matrix = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
  shifted.Translation = {0.5f, 0.0f, 0.0f};
  // The flag goes with the translation, which moves the atom from 0.1 to 0.6 and leaves the
  // moments as they are.
  shifted.Translation_Flag = true;
  const Lines one = MF::Svz_Domain_Lines(s, identity, 1);
  const Lines expected = {"!   FILE for Strucvue: Magnetic Domain # 1",
                          "!Title: " + vx::rt::fit("Domains", 164),
                          "SPACEG " + vx::rt::fit("P m m m", 20),
                          "CELL " + vx::rt::sformat("(3f12.6,3f9.4)", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f) + "  ",
                          vx::rt::fit("box 0 1 0 1 0 1", 79),
                          " ",
                          "{",
                          "LATTICE P",
                          "K     0.50000   0.00000   0.00000",
                          "SYMM x,y,z",
                          "MSYM u,v,w,0.0",
                          "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
                          "SKP           1  1  1.00000  0.00000  0.00000    0.50000  0.00000  0.00000    0.00000   COLOR  0.00 0.00 1.00 1.00",
                          "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
                          "SKP           1  1  1.00000  0.00000  0.00000    0.50000  0.00000  0.00000    0.00000   COLOR  0.00 0.00 1.00 1.00",
                          "}"};
  EXPECT_EQ(one, expected);
  const Lines inv = MF::Svz_Domain_Lines(s, inversion, 2);
  EXPECT_EQ(inv[0], "!   FILE for Strucvue: Magnetic Domain # 2");
  EXPECT_EQ(inv[11], one[11]);  // the stored position
  EXPECT_EQ(inv[12], "SKP           1  1 -1.00000  0.00000  0.00000   -0.50000  0.00000  0.00000    0.00000   COLOR  0.00 0.00 1.00 1.00");
  const Lines moved = MF::Svz_Domain_Lines(s, shifted, 3);
  EXPECT_EQ(moved[11], "MATOM Fe1     Fe      0.60000  0.20000  0.30000  SCALE 1.0 GROUP ");
  EXPECT_EQ(moved[12], one[12]);
  EXPECT_EQ(MF::Svz_Domain_File_Name("lamno ", 2, 12), "lamno_ph2_dom12.svz");
  // Without atoms: the frame of the block alone.
  s.Atoms.clear();
  const Lines empty = MF::Svz_Domain_Lines(s, identity, 1);
  // The 16 lines of the first domain less two MATOM and two SKP lines.
  EXPECT_EQ(empty.size(), 12u);
  EXPECT_EQ(empty.back(), "}");
}

}  // namespace
