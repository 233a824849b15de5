// The moments of magnetic atoms cell by cell and the moment listing, without a display: the drawing's edge cases,
// MnO's antiferromagnetic sheets, and the listing's layout line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "scene/Magnetic_Moments.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "rt/units.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Moment_Listing.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace MO = Scene_Moments;
namespace ML = Moment_Listing;
namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;
using C = std::complex<float>;

// Every case works on the one file-level scene, so whatever a case leaves behind would leak into
// the next. The helpers split the work: one_atom fills the scene, expect_moment compares vectors,
// and listing turns the written text back into lines.
class SceneMoments : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // Cases also call this halfway through to start a new setup. It deletes the scene's magnetic
  // atoms, so a reference obtained from one_atom before the call must not be used after it.
  static void clear() {
    SG::delete_all_magnetic_atoms(scene);
    SG::free_magnetic_symmetry(scene);
    scene_lists_test::clear_scene(scene);
    // The record holds running counts of envelope lists and calls. Cases compare them with
    // absolute values such as 1 and 0, which only works if they start afresh here.
    scene.moment_lists = Scene_Drawing::Moment_Compile_Record{};
  }
  // Sets up the smallest magnetic scene: one k vector, the identity operation and one component
  // with coefficient s. The phase is in cycles, so 0.25 is a quarter turn. The result refers to
  // the atom held by the scene, not to a copy, and lasts until the next clear().
  static const SM::Scene_Magnetic_Atom& one_atom(const char* lattice, V3 k, SM::Complex3 s, float phase = 0.0f,
                                                 V3 position = V3{0, 0, 0}) {
    SG::store_magnetic_symmetry(scene, lattice, {k}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
    SG::Component_Input c;
    c.coefficient = s;
    c.phase = phase;
    SG::add_magnetic_atom(scene, "Fe1", "Fe", position, {c}, 1.0f, false, true, 1);
    return *SG::last_magnetic_atom(scene);
  }
  // V3 counts its axes from 1, hence the loop bounds. The tolerance is absolute, and a NaN
  // component fails the comparison rather than slipping through.
  static void expect_moment(const V3& got, const V3& want, const std::string& what) {
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got(i), want(i), 1e-5f) << what << " axis " << i;
  }
  // Runs the listing through a real file unit and reads it back. The process id in the file name
  // keeps test processes running side by side from overwriting each other. Line ends are stripped
  // but trailing blanks stay, so callers can compare padding too.
  static std::vector<std::string> listing() {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("moments_" + std::to_string(::getpid()) + ".txt")).string();
    const int unit = vx::rt::free_unit();
    vx::rt::OpenOptions o;
    o.status = "replace";
    EXPECT_TRUE(vx::rt::open(unit, file, o).ok());
    ML::write_magnetic_moments(scene, unit);
    // The unit has to be closed before the file is read, or text still buffered could be missing
    // from the lines.
    vx::rt::close(unit);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(file);
    return lines;
  }
};

TEST_F(SceneMoments, DrawingEdgeCases) {
  // k = (1/2, 0, 0): along +a in cell 0, along -a in the next cell along a.
  const SM::Scene_Magnetic_Atom& a = one_atom("P", V3{0.5f, 0, 0}, {C(2, 0), C(0, 0), C(0, 0)});
  // A cell l contributes the factor exp(-2 pi i k.l). With k.l = 1/2 in cell 1 this is exp(-pi i)
  // = -1, which turns 2 into -2.
  expect_moment(MO::site_moment(scene, a, 1, V3{0, 0, 0}), V3{2, 0, 0}, "cell 0");
  expect_moment(MO::site_moment(scene, a, 1, V3{1, 0, 0}), V3{-2, 0, 0}, "cell 1");
  // Here k.l = 1, a whole turn, so the moment is back at its start. The 5 and -3 must have no
  // effect because k has no b or c component.
  expect_moment(MO::site_moment(scene, a, 1, V3{2, 5, -3}), V3{2, 0, 0}, "cell 2");

  // k = 0: the same Re(S exp(-2 pi i phi)) everywhere.
  clear();
  const SM::Scene_Magnetic_Atom& b = one_atom("P", V3{0, 0, 0}, {C(1, 1), C(0, 0), C(0, 2)}, 0.125f);
  // A phase of 0.125 cycle is 45 degrees. For the first axis (1 + i)(r - ir) = 2r, and for the
  // third 2i(r - ir) = 2r + 2ir, whose real part is 2r, about 1.414.
  const float r = std::cos(std::numbers::pi_v<float> / 4.0f);
  for (const V3& l : {V3{0, 0, 0}, V3{1, -1, 3}, V3{-2, 0, 1}}) {
    expect_moment(MO::site_moment(scene, b, 1, l), V3{2 * r, 0, 2 * r}, "k = 0");
  }

  // The helix S = (1, -i, 0), k = (0, 0, 1/4).
  clear();
  const SM::Scene_Magnetic_Atom& h = one_atom("P", V3{0, 0, 0.25f}, {C(1, 0), C(0, -1), C(0, 0)});
  // Each step along c multiplies S by exp(-pi i/2) = -i. In cell 1 the a part becomes -i, with
  // real part 0, and the b part (-i)(-i) = -1. One step further gives (-1, 0, 0).
  expect_moment(MO::site_moment(scene, h, 1, V3{0, 0, 0}), V3{1, 0, 0}, "helix 0");
  expect_moment(MO::site_moment(scene, h, 1, V3{0, 0, 1}), V3{0, -1, 0}, "helix 1");
  expect_moment(MO::site_moment(scene, h, 1, V3{0, 0, 2}), V3{-1, 0, 0}, "helix 2");
  // Sweeps one whole turn in steps of 45 degrees. The real and imaginary parts of S are equally
  // long and perpendicular, so the tip must stay on the unit circle at every angle and never leave
  // the ab plane.
  for (int j = 0; j <= 200; j += 25) {
    const V3 m = MO::site_moment_at_angle(scene, h, 1,
                                          -2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / 200.0f);
    EXPECT_NEAR(std::hypot(m(1), m(2)), 1.0f, 1e-5f) << j;
    EXPECT_NEAR(m(3), 0.0f, 1e-6f);
  }
  // A site the atom does not have, or a component out of range, is no moment.
  expect_moment(MO::site_moment(scene, h, 2, V3{0, 0, 0}), V3{0, 0, 0}, "site 2");
  // The last argument picks a component, counted from 1. This atom has only one.
  expect_moment(MO::site_moment(scene, h, 1, V3{0, 0, 0}, 2), V3{0, 0, 0}, "component 2");
}

// MnO: lattice F, k = (1/2, 1/2, 1/2), Mn at the origin. Every Mn of a 2 x 2 x 2 block has the moment of its (111)
// sheet x + y + z = n, and neighbouring sheets are antiparallel.
TEST_F(SceneMoments, MnOHasAntiparallelFerromagneticSheets) {
  const SM::Scene_Magnetic_Atom& a = one_atom("F", V3{0.5f, 0.5f, 0.5f}, {C(1, 0), C(1, 0), C(-2, 0)});
  // The F centring spreads the one position to four sites. The loop below indexes all four, so a
  // shorter list has to stop the case here.
  ASSERT_EQ(a.site_positions.size(), 4u);
  const V3 s{1, 1, -2};
  int seen = 0;
  for (int m = 1; m <= 4; ++m) {
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 2; ++k) {
          const V3& p = a.site_positions[static_cast<std::size_t>(m - 1)];
          // The sheet number combines the site's place in the cell with the cell itself. The site
          // (1/2, 1/2, 0) lies on sheet 1 already in cell 0 and must be reversed there, so the
          // centring translation has to enter the phase as well as the cell. Rounding absorbs
          // small errors in the stored coordinates.
          const int sheet = static_cast<int>(std::lround(p(1) + p(2) + p(3))) + i + j + k;
          const float sign = sheet % 2 == 0 ? 1.0f : -1.0f;
          expect_moment(MO::site_moment(scene, a, m, V3{float(i), float(j), float(k)}),
                        V3{sign * s(1), sign * s(2), sign * s(3)}, "sheet " + std::to_string(sheet));
          ++seen;
        }
      }
    }
  }
  // Four sites in eight cells.
  EXPECT_EQ(seen, 32);
}

// Symmetry is stored but no atom, so even the lattice and k-vector header has to stay away.
TEST_F(SceneMoments, EmptyListingIsOneLine) {
  SG::store_magnetic_symmetry(scene, "P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  EXPECT_EQ(listing(), std::vector<std::string>{"No moments found"});
}

TEST_F(SceneMoments, ListingOfOneAtomAtTheOrigin) {
  scene_lists_test::set_orthogonal_cell(scene, 4.0f, 4.0f, 4.0f);
  one_atom("P", V3{0, 0, 0}, {C(2, 0), C(0, 0), C(0, 0)});
  const std::vector<std::string> l = listing();
  // Operators are written in fields of 80 characters, and the trailing blanks take part in the
  // comparison.
  const std::string pad80 = std::string(80, ' ');
  std::vector<std::string> want{" Magnetic lattice type : P",
                                "",
                                " Magnetic k-vectors :",
                                "   0.000   0.000   0.000",
                                "",
                                " Symmetry operations :",
                                "SYMM " + ("x,y,z" + pad80).substr(0, 80),
                                ("u,v,w,0.0" + pad80).substr(0, 80),
                                "",
                                "Atom : Fe1       Fe",
                                std::string(84, '-'),
                                "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)  "
                                "   Mtot",
                                "    0.000    0.000    0.000"};
  // The atom sits on a cell corner, and the default box reaches from -0.15 to 1.15, so it appears
  // in cells 0 and 1 along each axis. That gives eight blocks, with the c translation running
  // fastest.
  for (int tx = 0; tx <= 1; ++tx) {
    for (int ty = 0; ty <= 1; ++ty) {
      for (int tz = 0; tz <= 1; ++tz) {
        // After 30 blanks the bracket takes 16 characters, such as "(   0,   0,   1)", so it ends
        // at column 46, where the next line's k and MSYM numbers begin. The line is then filled to
        // 80.
        std::string t = std::string(30, ' ') + "(   " + std::to_string(tx) + ",   " + std::to_string(ty) + ",   " +
                        std::to_string(tz) + ")";
        want.push_back(t + std::string(80 - t.size(), ' '));
        want.push_back(std::string(46, ' ') + "    1    1    2.000    0.000    0.000");
        // The 36 dashes span the three moment columns and Mtot, nine characters each, starting
        // after the two five-character index columns.
        want.push_back(std::string(56, ' ') + std::string(36, '-'));
        want.push_back(std::string(56, ' ') + "    2.000    0.000    0.000    2.000");
      }
    }
  }
  EXPECT_EQ(l, want);
}

// The term line of each translation: k = (1/2, 0, 0) flips the moment in odd cells along a; a phase of a quarter
// cycle turns a real S out of the real part.
TEST_F(SceneMoments, ListingTermsFollowKAndPhase) {
  // Picks the term lines out of a listing by their neighbour: a translation line has its first
  // bracket at offset 30 and is 80 long, and the line after it carries the first term. A change to
  // the listing's layout must be followed here, or no terms are found.
  auto terms = [](const std::vector<std::string>& l) {
    std::vector<std::pair<std::string, V3>> out;  // translation line, term moment
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      if (l[i].find('(') == 30 && l[i].size() == 80) {
        std::istringstream s(l[i + 1]);
        int k = 0, set = 0;
        V3 m{};
        s >> k >> set >> m(1) >> m(2) >> m(3);
        out.emplace_back(l[i].substr(30, 16), m);
      }
    }
    return out;
  };
  one_atom("P", V3{0.5f, 0, 0}, {C(2, 0), C(0, 0), C(0, 0)});
  auto t = terms(listing());
  // Without this count an empty result would let the loop below pass unseen.
  ASSERT_EQ(t.size(), 8u);
  for (const auto& [where, m] : t) {
    // In "(   1,   0,   0)" the four characters after the bracket are the translation along a.
    EXPECT_FLOAT_EQ(m(1), where.substr(1, 4) == "   1" ? -2.0f : 2.0f) << where;
  }
  clear();
  // 2 exp(-pi i/2) = -2i has no real part, whichever cell it is in, since k is zero.
  one_atom("P", V3{0, 0, 0}, {C(2, 0), C(0, 0), C(0, 0)}, 0.25f);
  t = terms(listing());
  ASSERT_EQ(t.size(), 8u);
  for (const auto& [where, m] : t) EXPECT_NEAR(m(1), 0.0f, 1e-3f) << where;
}

// A component naming no stored vector is skipped in place, visibly; the other terms still add up.
TEST_F(SceneMoments, ListingNamesSkippedComponents) {
  SG::store_magnetic_symmetry(scene, "P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  SG::Component_Input good, bad;
  good.coefficient = {C(1, 0), C(0, 0), C(0, 0)};
  // The large values make a leak obvious: if this component were added, the total would start with
  // 6.000 instead of 1.000.
  bad.coefficient = {C(5, 0), C(5, 0), C(5, 0)};
  bad.k_index = 3;
  SG::add_magnetic_atom(scene, "Fe1", "Fe", V3{0.5f, 0.5f, 0.5f}, {good, bad}, 1.0f, false, true, 2);
  const std::vector<std::string> l = listing();
  int skipped = 0, totals = 0;
  for (const std::string& s : l) {
    if (s == " => Component 2 of atom Fe1 skipped: no k vector 3") ++skipped;
    if (s == std::string(56, ' ') + "    1.000    0.000    0.000    1.000") ++totals;
  }
  EXPECT_EQ(skipped, 1);  // one copy of the site inside the default box
  EXPECT_EQ(totals, 1);

  // A box of 1e5 cells along a and c (and a slab along b that the site misses) ends at the copy limit with a line
  // saying so, not after all its cells.
  Scene_Box::set_scene_box(scene, -1.0e5f, 1.0e5f, 0.6f, 0.7f, -1.0e5f, 1.0e5f);
  // The site's b coordinate is 0.5 plus a whole number, so none falls between 0.6 and 0.7 and no
  // copy is ever listed. The limit must therefore count the cells visited, not the copies found;
  // otherwise the walk would cover some 4e10 cells.
  const std::vector<std::string> wide = listing();
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.back(), " => Listing of atom Fe1 stopped after 1000000 cells");
}

TEST_F(SceneMoments, ArrowPlacementsInTheBox) {
  // The default box -0.15 .. 1.15: the site at x = 0.1 stands in cells 0 and 1 along a, not in -1.
  const SM::Scene_Magnetic_Atom& a = one_atom("P", V3{0, 0, 0}, {C(1, 0), C(0, 0), C(0, 0)}, 0.0f, V3{0.1f, 0.5f, 0.5f});
  const std::vector<MO::Arrow> arrows = MO::arrow_placements(scene, a);
  // The copies stand at 0.1 and 1.1; -0.9 is outside. The count is asserted because the lines
  // below index both arrows.
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_FLOAT_EQ(arrows[0].cell(1), 0.0f);
  EXPECT_FLOAT_EQ(arrows[1].cell(1), 1.0f);
  EXPECT_NEAR(arrows[1].place(1), 1.1f, 1e-6f);
  EXPECT_TRUE(arrows[0].drawn && arrows[1].drawn);
}

TEST_F(SceneMoments, GroupFlagClearDrawsOneArrowPerComponentAndCallsNoEnvelope) {
  SG::store_magnetic_symmetry(scene, "P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  SG::Component_Input along_a, along_b;
  along_a.coefficient = {C(1, 0), C(0, 0), C(0, 0)};
  along_a.colour = SM::Colour{1, 0, 0, 1};
  along_b.coefficient = {C(0, 0), C(3, 0), C(0, 0)};
  along_b.colour = SM::Colour{0, 0, 1, 1};
  SG::Drawing_Options o;
  o.envelope = true;
  // The second of the two flags is the group flag, here false where the other cases pass true.
  // Components are then not summed: the arrows come in component order, each with its own moment
  // and colour, on the same site.
  SG::add_magnetic_atom(scene, "Fe1", "Fe", V3{0.5f, 0.5f, 0.5f}, {along_a, along_b}, 1.0f, false, false, 2, o);
  const std::vector<MO::Arrow> arrows = MO::arrow_placements(scene, *SG::last_magnetic_atom(scene));
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0].site, arrows[1].site);
  expect_moment(arrows[0].moment, V3{1, 0, 0}, "first");
  expect_moment(arrows[1].moment, V3{0, 3, 0}, "second");
  EXPECT_FLOAT_EQ(arrows[1].colour(3), 1.0f);
  EXPECT_EQ(scene.moment_lists.envelope_lists, 1);
  // The envelope list is compiled because the option asks for it, but it is not called while the
  // components are drawn separately. With the group flag set, the zero-moment case below counts
  // one call.
  EXPECT_EQ(scene.moment_lists.envelope_calls, 0);
}

TEST_F(SceneMoments, ZeroOrNotANumberMomentDrawsNoArrow) {
  SG::Drawing_Options o;
  o.envelope = true;
  SG::store_magnetic_symmetry(scene, "P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  // An untouched Component_Input serves as the zero moment, while bad carries a NaN that spoils
  // the length of the sum.
  SG::Component_Input zero, bad;
  bad.coefficient = {C(NAN, 0), C(0, 0), C(0, 0)};
  SG::add_magnetic_atom(scene, "Fe1", "Fe", V3{0.5f, 0.5f, 0.5f}, {zero}, 1.0f, false, true, 1, o);
  const SM::Scene_Magnetic_Atom& a = *SG::last_magnetic_atom(scene);
  const std::vector<MO::Arrow> arrows = MO::arrow_placements(scene, a);
  ASSERT_EQ(arrows.size(), 1u);
  // The placement is still reported, only marked as not drawn, so code walking the arrows has to
  // look at this flag.
  EXPECT_FALSE(arrows[0].drawn);
  const std::vector<V3> rim = MO::envelope_points(scene, a, 1);
  // 200 steps round the turn plus the closing point. For a zero moment all of them collapse to the
  // origin, and none may become NaN.
  ASSERT_EQ(rim.size(), 201u);
  for (const V3& p : rim) expect_moment(p, V3{0, 0, 0}, "rim");
  EXPECT_EQ(scene.moment_lists.envelope_calls, 1);
  SG::add_magnetic_atom(scene, "Fe2", "Fe", V3{0.5f, 0.5f, 0.5f}, {bad}, 1.0f, false, true, 1);
  EXPECT_FALSE(MO::arrow_placements(scene, *SG::last_magnetic_atom(scene))[0].drawn);
}

// The helix's rim is a circle of radius 0.5 x scale; a box of 1e5 cells along a stops at the copy limit.
TEST_F(SceneMoments, EnvelopeRadiusAndBoundedBox) {
  scene_lists_test::set_orthogonal_cell(scene, 5.0f, 5.0f, 5.0f);
  SG::store_magnetic_symmetry(scene, "P", {V3{0, 0, 0.25f}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  SG::Component_Input helix;
  helix.coefficient = {C(1, 0), C(0, -1), C(0, 0)};
  SG::add_magnetic_atom(scene, "Fe1", "Fe", V3{0, 0, 0}, {helix}, 3.0f, false, true, 1);
  for (const V3& p : MO::envelope_points(scene, *SG::last_magnetic_atom(scene), 1)) {
    // The unit helix at scale 3 gives 0.5 x 3 = 1.5. The cell has right angles, so the hypotenuse
    // of x and y is the true radius.
    EXPECT_NEAR(std::hypot(p(1), p(2)), 1.5f, 1e-5f);
  }
  Scene_Box::set_scene_box(scene, -0.15f, 1.0e5f, -0.15f, 1.15f, -0.15f, 1.15f);
  const std::vector<MO::Arrow> arrows = MO::arrow_placements(scene, *SG::last_magnetic_atom(scene));
  EXPECT_GT(arrows.size(), 0u);
  EXPECT_LE(static_cast<long>(arrows.size()), MO::Max_Copies);
}

// Spreading and moments against numpy over the sites and 2 x 2 x 2 cells; the cases are those of the generator.
TEST_F(SceneMoments, MomentsEqualTheNumpyReference) {
  // The part of each case that the fixture does not carry; the lattice and k are read from the
  // file. Both sides must describe the same structure, so a change here needs a newly generated
  // fixture.
  struct Case {
    std::vector<std::string> symm, msym;
    V3 position;
    SM::Complex3 s;
    float phase;
  };
  const std::map<std::string, Case> cases{
      {"helix", {{"x,y,z"}, {"u,v,w,0.0"}, V3{0.1f, 0.2f, 0.3f}, {C(1, 0), C(0, -1), C(0, 0)}, 0.0f}},
      {"mno", {{"x,y,z"}, {"u,v,w,0.0"}, V3{0, 0, 0}, {C(1, 0), C(1, 0), C(-2, 0)}, 0.0f}},
      {"general",
       {{"x,y,z", "-x,-y,z+1/2", "y,-x,-z"},
        {"u,v,w,0.0", "-u,-v,w,0.25", "v,-u,-w,0.5"},
        V3{0.13f, 0.77f, 1.4f},
        {C(0.5f, 0.2f), C(-1.0f, 0.7f), C(1.5f, -0.3f)},
        0.125f}},
  };
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/moments_numpy.txt");
  ASSERT_TRUE(in) << "missing fixture";
  // Points into the scene and is replaced on every C line, because the clear() there deletes the
  // atom it referred to.
  const SM::Scene_Magnetic_Atom* atom = nullptr;
  std::string name;
  int checked = 0;
  // A C line starts a case by name, lattice and k. Each M line after it gives a site position, a
  // cell and the expected moment for that case's atom.
  for (std::string line; std::getline(in, line);) {
    std::istringstream r(line);
    std::string tag;
    r >> tag;
    if (tag == "C") {
      std::string lattice;
      V3 k{};
      r >> name >> lattice >> k(1) >> k(2) >> k(3);
      // at() throws for a name missing from the table, so an unknown case cannot pass quietly.
      const Case& c = cases.at(name);
      clear();
      SG::store_magnetic_symmetry(scene, lattice, {k}, c.symm, c.msym, 1, static_cast<int>(c.symm.size()), 1);
      SG::Component_Input in_c;
      in_c.coefficient = c.s;
      in_c.phase = c.phase;
      SG::add_magnetic_atom(scene, "M1", "Mn", c.position, {in_c}, 1.0f, false, true, 1);
      atom = SG::last_magnetic_atom(scene);
    } else if (tag == "M") {
      ASSERT_NE(atom, nullptr);
      V3 p{}, l{}, want{};
      r >> p(1) >> p(2) >> p(3) >> l(1) >> l(2) >> l(3) >> want(1) >> want(2) >> want(3);
      // Sites are matched by position, so the order in which the atom was spread does not matter.
      // Numbers start at 1 as site_moment expects, which leaves 0 to mean not found. Coordinates
      // are compared as they stand, not modulo whole cells, so the fixture must place them in the
      // same cell.
      int site = 0;
      for (std::size_t m = 0; m < atom->site_positions.size() && site == 0; ++m) {
        const V3& q = atom->site_positions[m];
        if (std::abs(q(1) - p(1)) < 1e-4f && std::abs(q(2) - p(2)) < 1e-4f && std::abs(q(3) - p(3)) < 1e-4f) {
          site = static_cast<int>(m) + 1;
        }
      }
      ASSERT_NE(site, 0) << name << ": no site at " << p(1) << " " << p(2) << " " << p(3);
      const V3 got = MO::site_moment(scene, *atom, site, l);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got(i), want(i), 1e-4f) << name << " site " << site << " axis " << i;
      ++checked;
    }
  }
  // Eight cells for each site: one site for helix, four for mno and six for general, 88 in all. A
  // truncated fixture fails here.
  EXPECT_EQ(checked, 8 * (1 + 4 + 6));
}

}  // namespace
