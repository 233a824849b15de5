// The model files for other programs from given models: SHELX, Fourier template, Superflip, EDMA and the drawing
// files, with the moment and coordinate routines they share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// species counts from 1 into the phase's symbol list, and 0 means no species. mult is the number
// of positions of the site; the occupancy tests rest on its ratio to the group's multiplicity.
MF::Model_Atom atom(const char* label, V3<float> x, float occ, int species, int mult, float biso = 0.5f) {
  MF::Model_Atom a;
  a.Label = label;
  a.X = x;
  a.Occ = occ;
  a.Species = species;
  a.Site_Mult = mult;
  a.Biso = biso;
  return a;
}

// All models share one monoclinic cell, whatever the symbol. cen is passed in and not derived from
// the group, so a caller must give 2 for a centric group itself.
MF::Model_Phase model(const char* symbol, int cen, std::vector<MF::Model_Atom> atoms, std::vector<std::string> species) {
  MF::Model_Phase m;
  m.Title = "Test model";
  m.Job = "run";
  m.Wavelength = 0.7107f;
  m.Constants = {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f};
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, m.Cell);
  m.Symbol = symbol;
  m.Group = &group(symbol);
  m.Cen = cen;
  m.Nsym = m.Group->Reduced_Operator_Count;
  m.Atoms = std::move(atoms);
  m.Species_Symbols = std::move(species);
  return m;
}

bool has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

int count_prefix(const Lines& l, const std::string& p) {
  return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; }));
}

// V3 counts its components from 1. The tolerance allows for expected values typed with five
// decimals.
void expect_near(const V3<float>& v, V3<float> e, const char* what) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(v(i), e(i), 2.0e-5f) << what << " component " << i;
}

// ---------------------------------------------------------------- moment and coordinate routines

TEST(ModelFilesMoments, SphericalComponents) {
  V3<float> out{};
  // The angles come as phi, then theta, then gamma. With b at 120 degrees from a, a moment of 2 at
  // 90 degrees in the plane needs 2 / sin 120 = 2.3094 along b and half of that, 1.1547, along a
  // to cancel the tilt of b.
  MF::Spherical_To_Crystal_Gamma(2.0f, 90.0f, 90.0f, 120.0f, out);
  expect_near(out, {1.15470f, 2.30940f, 0.0f}, "gamma 120");
  MF::Spherical_To_Crystal_Gamma(3.0f, 30.0f, 60.0f, 90.0f, out);
  expect_near(out, {3.0f * std::sin(1.0471976f) * std::cos(0.5235988f), 3.0f * std::sin(1.0471976f) * 0.5f, 1.5f},
              "gamma 90 is Cartesian");
  // At theta 0 the whole moment lies along c, so phi and gamma must have no influence.
  MF::Spherical_To_Crystal_Gamma(2.5f, 47.0f, 0.0f, 73.0f, out);
  expect_near(out, {0.0f, 0.0f, 2.5f}, "theta 0");
  // The general form: identity with unit lengths, and a cubic cell of edge 4, give the Cartesian components.
  const vx::rt::M3<float> id{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  const vx::rt::M3<float> quarter{0.25f, 0.f, 0.f, 0.f, 0.25f, 0.f, 0.f, 0.f, 0.25f};
  V3<float> cart{}, cubic{};
  MF::Spherical_To_Crystal(2.0f, 30.0f, 60.0f, id, {1.0f, 1.0f, 1.0f}, cart);
  // The matrix divides by 4 and the cell lengths multiply by 4, so the result must equal the
  // unit-length case. It shows that the components are in moment units along the axes, not
  // fractions of the cell.
  MF::Spherical_To_Crystal(2.0f, 30.0f, 60.0f, quarter, {4.0f, 4.0f, 4.0f}, cubic);
  expect_near(cart, {1.5f, 0.8660254f, 1.0f}, "identity");
  expect_near(cubic, {cart(1), cart(2), cart(3)}, "cubic");
}

TEST(ModelFilesMoments, AffinePointsAndSettings) {
  const vx::rt::M3<float> a{0.f, 1.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 1.f};  // columns: a(2,1) = 1, a(1,2) = -1
  V3<float> v{0.1f, 0.2f, 0.3f};
  V3<float> out{};
  // The last argument chooses the kind of vector: 0 is a direction and drops the translation, 1 is
  // a position and adds it.
  MF::Affine_Point(a, v, out, {0.5f, 0.5f, 0.5f}, 0);
  expect_near(out, {-0.2f, 0.1f, 0.3f}, "direction ignores t");
  // Input and output are the same object, so a component must not be overwritten while later ones
  // still need it. The result is (-0.2 + 0.5, 0.1, 0.3 + 0.25).
  MF::Affine_Point(a, v, v, {0.5f, 0.0f, 0.25f}, 1);  // in place
  expect_near(v, {0.3f, 0.1f, 0.55f}, "position in place");
  V3<float> x{0.5f, 0.5f, 0.5f};
  // The origin is subtracted, not added: 0.5 - 0.5 = 0.
  MF::Point_To_Setting({1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}, {0.5f, 0.0f, 0.0f}, x);
  expect_near(x, {0.0f, 0.5f, 0.5f}, "shifted origin");
  x = {0.1f, 0.2f, 0.3f};
  // Using A itself would give (-0.2, 0.1, 0.3). The different signs of the first two components
  // tell the matrix from its transpose.
  MF::Point_To_Setting(a, {0.0f, 0.0f, 0.0f}, x);
  expect_near(x, {0.2f, -0.1f, 0.3f}, "transpose, not A");
}

TEST(ModelFilesMoments, ClosedIntervals) {
  // Both limits belong to the interval, so equal limits hold one value. Reversed limits hold
  // nothing and are not swapped, and NaN is outside.
  struct Case {
    float x, lo, hi;
    bool in;
  } cases[] = {{1.0f, 1.0f, 1.0f, true}, {1.0f, 2.0f, 0.0f, false}, {0.0f, 0.0f, 1.0f, true},
               {1.0f, 0.0f, 1.0f, true}, {1.5f, 0.0f, 1.0f, false}, {std::nanf(""), 0.0f, 1.0f, false}};
  for (const Case& c : cases) EXPECT_EQ(MF::In_Range(c.x, c.lo, c.hi), c.in) << c.x << " in " << c.lo << ".." << c.hi;
}

// ---------------------------------------------------------------- SHELX

TEST(ModelFilesShelx, CentricPrimitiveGroup) {
  // Biso 0.7895683 is 8 pi squared times 0.01, hence the 0.01000 at the end of the atom line. The
  // site takes 2 of 2 positions, which gives a fraction of 1, written as 11 because SHELX reads an
  // added 10 as a fixed parameter.
  MF::Model_Phase m = model("P -1", 2, {atom("Fe1", {0.1f, 0.2f, 0.3f}, 1.0f, 1, 2, 0.7895683f)}, {"FE"});
  // COMM is removed but the blank after it stays, so TITL is followed by two blanks; the trailing
  // blanks go.
  m.Title = "COMM iron test   ";
  const Lines l = MF::Shelx_Lines(m).Lines;
  const Lines expected = {"TITL  iron test",
                          "CELL   0.7107    5.0000    6.0000    7.0000   90.0000  100.0000   90.0000",
                          "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000",
                          "LATT   1",
                          "SFAC  FE",
                          "UNIT    2",
                          "OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                          "GRID -2  -2  -2   2   2   2", "FVAR  1.0",
                          "Fe1     1      0.10000     0.20000     0.30000    11.00000     0.01000",
                          "HKLF 3", "END  "};
  EXPECT_EQ(l, expected);
}

TEST(ModelFilesShelx, SpeciesInOrderOfFirstAppearanceAndCentredAcentricLattice) {
  // Slots 3 and 1 appear in that order: SFAC lists them so and the atoms take those indices; an atom without a
  // species is left out with a warning.
  MF::Model_Phase m = model("C 2", 1,
                            {atom("O1", {0.1f, 0.2f, 0.3f}, 1.0f, 3, 4), atom("Si1", {0.0f, 0.3f, 0.0f}, 0.5f, 1, 2),
                             atom("O2", {0.3f, 0.1f, 0.2f}, 0.999999f, 3, 4), atom("X", {0.4f, 0.4f, 0.4f}, 1.0f, 0, 4)},
                            {"SI", "MG", "O"});
  const MF::File_Lines f = MF::Shelx_Lines(m);
  const Lines& l = f.Lines;
  // SHELX numbers C centring 7 and marks a lattice without inversion centre by a minus sign.
  EXPECT_TRUE(has(l, "LATT  -7"));
  // The identity is implied in SHELX, so of the two reduced operators the second alone is listed.
  EXPECT_EQ(count_prefix(l, "SYMM "), 1);
  EXPECT_TRUE(has(l, "SYMM " + vx::rt::fit(group("C 2").Operator_Texts(2).str(), 50)));
  // MG is in the symbol list but no atom uses it, so it gets no entry.
  EXPECT_TRUE(has(l, "SFAC  O  SI"));
  // 1 x 2 x 2 x (1 + 0.999999) = 7.999996 atoms of O: the nearest integer.
  EXPECT_TRUE(has(l, "UNIT    8   2"));
  EXPECT_EQ(count_prefix(l, "O1      1 "), 1);
  EXPECT_EQ(count_prefix(l, "Si1     2 "), 1);
  EXPECT_EQ(count_prefix(l, "X "), 0);
  // Guards the access to the first warning below.
  ASSERT_EQ(f.Warnings.size(), 1u);
  EXPECT_NE(f.Warnings[0].find("X"), std::string::npos);
  // sof: the first atom (site 4 of 4) is full; Si1 on a 2-fold site with Occ 0.5 is full there, which SHELX
  // writes as its site fraction m/M.
  EXPECT_EQ(count_prefix(l, "Si1     2      0.00000     0.30000     0.00000    10.50000"), 1);
}

TEST(ModelFilesShelx, AnisotropicAtomsTakeTwoLinesExceptInRigidBodies) {
  MF::Model_Atom a = atom("Pb", {0.1f, 0.25f, 0.3f}, 0.5f, 1, 2);
  a.N_t = 2;
  // The six values are stored as 11, 22, 33, 12, 13, 23.
  a.Beta = {0.01f, 0.008f, 0.006f, 0.0f, 0.001f, 0.0f};
  MF::Model_Phase m = model("P 1 21/m 1", 2, {a}, {"PB"});
  const ORVL_Cell_Metrics::Tensor6 u = ORVL_Cell_Metrics::Convert_Beta_To_U(a.Beta, m.Cell);
  Lines l = MF::Shelx_Lines(m).Lines;
  const auto at = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("Pb", 0) == 0; });
  // The iterator is dereferenced next, so the test must stop here if the atom is absent.
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*at, "Pb      1 " + vx::rt::sformat("(6f12.5)", 0.1f, 0.25f, 0.3f, 10.5f, u(1), u(2)) + " = ");
  // SHELX wants U33, U23, U13, U12 on the continuation line, so the last three stored values are
  // taken in reverse order. The equals sign at the end of the line before announces the
  // continuation.
  EXPECT_EQ(*(at + 1), std::string(10, ' ') + vx::rt::sformat("(4f12.5)", u(3), u(6), u(5), u(4)));
  // Phase type 4 writes an atom on a single line even with N_t 2. The second count makes sure that
  // no continuation line is left behind.
  m.Jbt = 4;
  l = MF::Shelx_Lines(m).Lines;
  EXPECT_EQ(count_prefix(l, "Pb "), 1);
  EXPECT_EQ(count_prefix(l, "          "), 0);
}

TEST(ModelFilesShelx, NoAtomsAndAnEmptyFirstSite) {
  MF::Model_Phase m = model("P -1", 2, {}, {"FE"});
  // The SFAC and UNIT keywords are still written, with nothing after them.
  Lines l = MF::Shelx_Lines(m).Lines;
  EXPECT_TRUE(has(l, "SFAC"));
  EXPECT_TRUE(has(l, "UNIT "));
  EXPECT_EQ(l.back(), "END  ");
  // A first atom without occupancy cannot scale the others: they keep their own values.
  m.Atoms = {atom("Fe1", {0.1f, 0.2f, 0.3f}, 0.0f, 1, 2), atom("Fe2", {0.3f, 0.2f, 0.1f}, 0.5f, 1, 2)};
  l = MF::Shelx_Lines(m).Lines;
  EXPECT_EQ(count_prefix(l, "Fe1     1      0.10000     0.20000     0.30000    10.00000"), 1);
  EXPECT_EQ(count_prefix(l, "Fe2     1      0.30000     0.20000     0.10000    10.50000"), 1);
}

// ---------------------------------------------------------------- Fourier template

TEST(ModelFilesFourier, DifferenceSynthesisOfPatternTwoOfTwo) {
  // Occ includes the site fraction, and the template wants it without. O1 takes 1 of 2 positions,
  // so 0.25 becomes 0.5; Fe1 and Co1 are on a general site and keep 0.6 and 0.4, which together
  // fill it.
  MF::Model_Phase m = model("P -1", 2,
                            {atom("Fe1", {0.1f, 0.2f, 0.3f}, 0.6f, 1, 2), atom("Co1", {0.1f, 0.2f, 0.3f}, 0.4f, 2, 2),
                             atom("O1", {0.0f, 0.0f, 0.0f}, 0.25f, 3, 1)},
                            {"FE", "CO", "O"});
  m.Patterns = 2;
  // With more than one pattern its number is added to the job name, here in the name of the
  // reflection file and below in that of the template.
  m.Pattern = 2;
  m.Fou = -4;
  const Lines expected = {"  ! Template file to be used with the program FOURIER",
                          "  ! Title of the job",
                          "Titl  Test model",
                          "",
                          "  ! Cell parameters",
                          "Cell      5.0000    6.0000    7.0000   90.0000  100.0000   90.0000",
                          "",
                          "  ! Atoms in the asymmetric unit ",
                          "Atom  Fe1      0.10000   0.20000   0.30000   0.60000",
                          "Atom  Co1      0.10000   0.20000   0.30000   0.40000",
                          "Atom  O1       0.00000   0.00000   0.00000   0.50000",
                          "",
                          "  ! Space group symbol",
                          "Spgr P -1                ",
                          "",
                          "  ! Type of Fourier synthesis ",
                          "Fourier Diff ",
                          "",
                          "  ! Name of the Fourier-reflection file",
                          "File  fou run_2.fou",
                          "",
                          "  ! Format of the Fourier-reflection file",
                          "Form    h k l fo fc phase",
                          "",
                          "  ! List distances",
                          "List   dist  0.6  2.6",
                          "",
                          "  ! Standard output binary file",
                          "File   bin",
                          "",
                          "  ! Peak search ",
                          "Scan   5",
                          "",
                          "  ! End of file",
                          "End "};
  EXPECT_EQ(MF::Fourier_Template_Lines(m).Lines, expected);
  EXPECT_EQ(MF::Fourier_Template_Name("run", 2, 2), "run_2.inp");
  EXPECT_EQ(MF::Fourier_Template_Name("run", 1, 1), "run.inp");
}

TEST(ModelFilesFourier, SynthesisAndFormatByPhaseTypeAndFou) {
  // The phase types 2 and 3 ask for a Patterson map whatever Fou is, even a negative one. For type
  // 0 the sign of Fou decides between Diff and Fobs. The format line depends on Fou as well: -4
  // and 3 have one, while 5, 6 and -5 have none.
  struct Case {
    int jbt, fou;
    const char* synthesis;
    const char* format;  // nullptr: no format line
  } cases[] = {{3, -4, "Fourier Patt FOSQ", "Form    h k l fo fc phase"},
               {2, 5, "Fourier Patt FOSQ", nullptr},
               {0, 3, "Fourier Fobs ", "Form    h k l   A  B  fo "},
               {0, 6, "Fourier Fobs ", nullptr},
               {0, -5, "Fourier Diff ", nullptr}};
  for (const Case& c : cases) {
    MF::Model_Phase m = model("P -1", 2, {}, {});
    m.Jbt = c.jbt;
    m.Fou = c.fou;
    const Lines l = MF::Fourier_Template_Lines(m).Lines;
    EXPECT_TRUE(has(l, c.synthesis)) << "Jbt " << c.jbt << " Fou " << c.fou;
    EXPECT_EQ(count_prefix(l, "Form"), c.format ? 1 : 0) << "Jbt " << c.jbt << " Fou " << c.fou;
    if (c.format) {
      EXPECT_TRUE(has(l, c.format));
    }
    // The heading stays even when the format line below it is left out.
    EXPECT_TRUE(has(l, "  ! Format of the Fourier-reflection file"));
    EXPECT_TRUE(has(l, "File  fou run.fou"));
    // Without atoms: no atom section, two blank lines before the space group, five peaks.
    EXPECT_EQ(count_prefix(l, "  ! Atoms"), 0);
    EXPECT_EQ(l[6], "");
    EXPECT_EQ(l[7], "");
    EXPECT_EQ(l[8], "  ! Space group symbol");
    EXPECT_TRUE(has(l, "Scan   5"));
  }
  std::vector<MF::Model_Atom> many;
  // Five is the lower limit of the peak count; twelve atoms raise it to twelve.
  for (int i = 0; i < 12; ++i) many.push_back(atom("O", {0.01f * static_cast<float>(i), 0.1f, 0.2f}, 1.0f, 1, 2));
  EXPECT_TRUE(has(MF::Fourier_Template_Lines(model("P -1", 2, many, {"O"})).Lines, "Scan  12"));
}

// ---------------------------------------------------------------- Superflip, EDMA and the text replacement

TEST(ModelFilesSuperflip, CentricIronPhase) {
  MF::Model_Phase m = model("P -1", 2, {atom("Fe1", {0.1f, 0.2f, 0.3f}, 1.0f, 1, 2)}, {"FE"});
  const Lines l = MF::Superflip_Lines(m).Lines;
  // One atom of occupancy 1 on a twofold general position makes two iron atoms in the cell.
  EXPECT_TRUE(has(l, "composition   Fe2"));
  const auto sym = std::find(l.begin(), l.end(), "symmetry");
  ASSERT_NE(sym, l.end());
  // Operators are written with two blanks in place of each comma and padded to 48 characters.
  // Unlike the SHELX file, the list includes the identity and the inversion image.
  EXPECT_EQ(*(sym + 1), vx::rt::fit("x  y  z", 48));
  EXPECT_EQ(*(sym + 2), vx::rt::fit("-x  -y  -z", 48));
  EXPECT_EQ(*(sym + 3), "endsymmetry");
  EXPECT_EQ(l[0], "# Superflip input file from Vardex");
  EXPECT_TRUE(has(l, "# Space group  P -1"));
  EXPECT_TRUE(has(l, "cell     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000"));
  EXPECT_EQ(l[l.size() - 2], "fbegin  run.fou");
  EXPECT_EQ(l.back(), "endf");
  const Lines e = MF::Edma_Lines(m).Lines;
  EXPECT_EQ(e[0], "# EDMA input file from Vardex");
  EXPECT_TRUE(has(e, "composition   Fe2"));
  EXPECT_EQ(e.back(), "endsymmetry");
}

TEST(ModelFilesSuperflip, CompositionAndSymmetryOfACentredGroup) {
  // Species symbols become element names; two atoms of one species add up; 3.99999 is meant as 4.
  MF::Model_Phase m = model("C 2", 1,
                            {atom("Mn", {0.1f, 0.2f, 0.3f}, 0.9999975f, 1, 4), atom("o1", {0.2f, 0.2f, 0.3f}, 1.0f, 2, 4),
                             atom("o2", {0.3f, 0.2f, 0.3f}, 1.0f, 2, 4)},
                            {"MN3+", "o"});
  m.Patterns = 2;
  m.Pattern = 2;
  const Lines l = MF::Superflip_Lines(m).Lines;
  EXPECT_TRUE(has(l, "composition   Mn3+4  O8"));
  const auto sym = std::find(l.begin(), l.end(), "symmetry");
  const auto end = std::find(l.begin(), l.end(), "endsymmetry");
  // The list must hold the full multiplicity with the centring translations, four lines for C 2,
  // and not just the two reduced operators.
  EXPECT_EQ(end - sym - 1, group("C 2").Multiplicity);
  EXPECT_EQ(l[l.size() - 2], "fbegin  run_2.fou");
  // Without atoms a sample composition is written behind a comment sign, for the user to edit.
  EXPECT_TRUE(has(MF::Superflip_Lines(model("P -1", 2, {}, {})).Lines, "#composition C62 H46 N14 (cell content !)"));
}

// The text is changed in place at a fixed length, so a longer replacement pushes the end out:
// x,y,z has 5 characters and keeps "x  y ", losing the z. The second case has three spare blanks,
// enough for the two extra characters. A caller must therefore pad the text before widening it.
TEST(ModelFilesSuperflip, ReplaceText) {
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    const char* result;
  } cases[] = {{"x,y,z", ",", "  ", "x  y  z"},
               {"-x+1/2,y,-z   ", ",", "  ", "-x+1/2  y  -z  "},
               {"abcabc", "bc", "X", "aXaX  "},
               {"a,b", " ", "_", "a,b"},           // a blank search text changes nothing
               {"a    ,", ",", "", "a    "}};       // the text keeps its length
  for (const Case& c : cases) {
    std::string t = c.text;
    MF::Replace_Text(t, c.what, c.with);
    EXPECT_EQ(t, vx::rt::fit(c.result, static_cast<int>(std::string(c.text).size()))) << c.text;
  }
  // A replacement that holds the searched text stops at the text's end instead of looping.
  std::string t = "a,b";
  // The replacement itself contains a comma, so a search that started again at the same place
  // would find it without end.
  MF::Replace_Text(t, ",", ",,");
  EXPECT_EQ(t.size(), 3u);
}

// ---------------------------------------------------------------- drawing files

MF::Sch_Phase sch(const char* symbol, int cen) {
  // The name is longer than the 70 characters that the title line holds, so the callers can test
  // the cut.
  MF::Sch_Phase s;
  s.Name = std::string("Sodium chloride, a name that runs on well past the seventy characters the file keeps");
  s.Symbol = symbol;
  s.Constants = {5.635f, 5.635f, 5.635f, 90.0f, 90.0f, 90.0f};
  s.Cen = cen;
  s.Group = &group(symbol);
  s.Nsym = s.Group->Reduced_Operator_Count;
  s.Atoms = {{"Na", {0.0f, 0.0f, 0.0f}}, {"Cl", {0.5f, 0.5f, 0.5f}}};
  return s;
}

TEST(ModelFilesSch, SchakalFileOfAFaceCentredCentricGroup) {
  // The second argument selects the format, 1 for Schakal and 2 for Struplo.
  const Lines l = MF::Sch_Lines(sch("F m -3 m", 2), 1);
  EXPECT_EQ(l[0], "TITL " + std::string("Sodium chloride, a name that runs on well past the seventy characters the file keeps").substr(0, 70));
  EXPECT_EQ(l[1], "Remark: F m -3 m            ");
  EXPECT_EQ(l[2], "CELL     5.6350    5.6350    5.6350   90.0000   90.0000   90.0000");
  EXPECT_EQ(l[3], "ATOM Na        0.00000   0.00000   0.00000");
  EXPECT_EQ(l[4], "ATOM Cl        0.50000   0.50000   0.50000");
  // Of the 192 operators of F m -3 m, 24 remain without the inversion and the four lattice points.
  // The DUPL lines bring the others back: one for the inversion and three for the F centring.
  EXPECT_EQ(count_prefix(l, "SYMM "), 24);
  EXPECT_EQ(l[5], "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1");
  const Lines tail(l.end() - 7, l.end());
  const Lines expected = {"DUPL  1-X,1-Y,1-Z", "DUPL X, 1/2+Y, 1/2+Z    ", "DUPL 1/2+X, Y, 1/2+Z    ",
                          "DUPL 1/2+X, 1/2+Y, Z    ", "BOX    0.05  0.05  0.05", "ADD", "END"};
  EXPECT_EQ(tail, expected);
  const Lines p = MF::Sch_Lines(sch("P 21 3", 1), 1);
  // An acentric primitive group needs neither kind of DUPL line.
  EXPECT_EQ(count_prefix(p, "DUPL"), 0);
}

TEST(ModelFilesSch, StruploLabelsSplitIntoSymbolAndNumber) {
  MF::Sch_Phase s = sch("I m -3 m", 2);
  // The digits of a label become a separate number after one blank. A label without digits gets
  // the number 1 in the fifth column, as for Ca and C.
  s.Atoms = {{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O12", {0.0f, 0.0f, 0.5f}}, {"Ca", {0.5f, 0.5f, 0.5f}}, {"C", {0.f, 0.f, 0.f}}};
  const Lines l = MF::Sch_Lines(s, 2);
  // The lattice letter follows the padded name, so it stands in a fixed column for any length of
  // name.
  EXPECT_EQ(l[0], "TITL " + vx::rt::fit(s.Name, 70) + "   I");
  EXPECT_EQ(l[2], "SPGR I m -3 m            ");
  EXPECT_EQ(l[3], "FORM 4");
  EXPECT_EQ(l[11], "END");
  // In this format the atoms come after END, which is why the list starts one line past it.
  const Lines atoms(l.begin() + 12, l.end());
  const Lines expected = {"Fe 1    0.10000   0.20000   0.30000", "O 12    0.00000   0.00000   0.50000",
                          "Ca  1   0.50000   0.50000   0.50000", "C   1   0.00000   0.00000   0.00000"};
  EXPECT_EQ(atoms, expected);
}

// ---------------------------------------------------------------- bond-distance input

TEST(ModelFilesQvl, InputFileLines) {
  MF::Qvl_Phase q;
  q.Name = "Phase twelve   ";
  q.Constants = {5.4321f, 5.4321f, 7.0f, 90.0f, 90.0f, 120.0f};
  // An error is put in parentheses in units of the last digit written: 5.4321 with 0.00012 becomes
  // 5.43210(12). A zero error means five decimals and no parentheses.
  q.Sigmas = {0.00012f, 0.00012f, 0.0f, 0.0f, 0.0f, 0.0f};
  q.Symbol = "P 63/m m c";
  q.Dmax = 3.2f;
  q.Dangl = 2.9f;
  q.Tolerance = 20.0f;
  MF::Qvl_Atom a;
  a.Label = "Fe123";
  a.Species = "FE";
  a.Values = {0.1234f, 0.25f, 0.5f, 0.8f, 1.0f};
  // The size of the error sets the number of decimals: 0.0012 keeps two digits and gives
  // 0.1234(12), while 0.05 keeps one and gives 0.80(5).
  a.Sigmas = {0.0012f, 0.0f, 0.0f, 0.05f, 0.0f};
  MF::Qvl_Atom b = a;
  b.Label = "Oxygen";
  b.Species = "PB+2";
  // Clears the errors copied from a, so all the values of b are written with five decimals.
  b.Sigmas = {};
  q.Atoms = {a, b};
  const Lines l = MF::Qvl_Lines(q);
  const Lines expected = {"!",
                          "Title  QVL-file generated from Vardex for phase: Phase twelve",
                          "!",
                          "Cell   5.43210(12) 5.43210(12) 7.00000 90.00000 90.00000 120.00000",
                          "!",
                          "SpGR  P 63/m m c",
                          "!",
                          "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
                          "Atom Fe123 FE   0.1234(12)    0.25000       0.50000       0.80(5)       1.00000",
                          // six characters and a four-character species fill the head: one blank, then the values
                          "Atom Oxygen PB+2 0.12340      0.25000       0.50000       0.80000       1.00000",
                          "!",
                          "!   Distangle instructions ",
                          "DISTANCE ",
                          "RESTRAINTS ",
                          "DMAX   3.2000  2.9000",
                          "TOL   20.0000"};
  EXPECT_EQ(l, expected);
  EXPECT_EQ(l[8].substr(16, 10), "0.1234(12)");  // from column 17
  // The trailing blank of the job name is dropped before the underscore; the phase number is added
  // without padding.
  EXPECT_EQ(MF::Qvl_Base_Name("run ", 12), "run_12");
  EXPECT_EQ(MF::Qvl_Base_Name("run", 3), "run_3");
  // Jdi 4 without the distance lines; no atoms, no atom block; an unknown symbol gives the operators.
  q.Jdi = 4;
  q.Atoms.clear();
  // A symbol that is not recognised cannot be written as SpGR, so one Symm line per operator takes
  // its place. Group is needed for this and must be set; the recognised symbol above did without
  // it.
  q.Symbol = "unknown";
  q.Group = &group("P -1");
  const Lines m = MF::Qvl_Lines(q);
  // Skips the title, the cell and their separators, which are the same as in the first file.
  const Lines tail(m.begin() + 5, m.end());
  EXPECT_EQ(tail, (Lines{"Symm  x,y,z", "Symm  -x,-y,-z", "!", "!   Distangle instructions ", "DMAX   3.2000  2.9000",
                         "TOL   20.0000"}));
}

}  // namespace
