// Distances of DIST with the new atom of DIST_X, DIST_PLUS and DIST_DHA, difference vectors of DIFF, and the walk
// over the images of "_*"; every image within the window against cctbx.
#include "geometry/Tabrix_Distances.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "tabrix_geometry_support.hpp"

namespace TD = Tabrix_Distances;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace GR = Tabrix_Geometry_Requests;
using vxtest::Lines;

namespace {

// Runs the distance and difference-vector calculations on small structures and checks the lines
// they write to unit 6. The input is shared program state: the helpers add atoms and symmetry
// operators, the tests set the cell, the window and the request pairs, and Distances() then
// captures the listing. Values() cuts the part of interest out of the lines that hold a marker.
// The cases go from listings known by heart, through images worked out by hand, to a reference
// list of positions and distances.
class TabrixDistancesTest : public tabrix_test::ClearedListingTest {
 protected:
  TabrixDistancesTest() : ClearedListingTest("tabrix_distances_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
    CD::reset_crystal_data();
    GR::reset_geometry_requests();
    Tabrix_Batch::reset_requests();
    Tabrix_Cell::reset_cell();
  }
  static void Atom(const std::string& label, std::array<float, 3> x) { tabrix_test::add_atom(label, "C", x); }
  // The text is split at commas into the components of op.text. A text with fewer parts, such as
  // "op", fills the first component and leaves the others as they were. Operators are appended, so
  // a test that changes structure has to clear the list first.
  static void Operator(const std::array<std::array<float, 3>, 3>& r, std::array<float, 3> t, const std::string& text) {
    CD::Symmetry_Operator op;
    op.rotation = r;
    op.translation = t;
    std::istringstream in(text);
    for (std::string& c : op.text) std::getline(in, c, ',');
    CD::crystal_data.symmetry_operators.push_back(op);
  }
  Lines Distances() { return Capture(6, [] { TD::calcul_distances(); }); }
  // The distance lines' values.
  static std::vector<std::string> Values(const Lines& l, const std::string& marker) {
    // One entry per line that holds the marker, with everything after its first occurrence and the
    // blanks at both ends removed. Lines without it are skipped, so an empty result means that no
    // such line was written.
    std::vector<std::string> v;
    for (const std::string& s : l) {
      const std::size_t p = s.find(marker);
      if (p != std::string::npos) v.push_back(vx::rt::trim(vx::rt::adjustl(s.substr(p + marker.size()))));
    }
    return v;
  }
};

TEST_F(TabrixDistancesTest, PlainDistancesAndTheNewAtom) {
  Tabrix_Cell::set_cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  Atom("A", {0.f, 0.f, 0.f});
  Atom("B", {0.3f, 0.f, 0.f});
  Atom("C", {1.f / 3.f, 1.f / 3.f, 1.f / 3.f});
  Atom("D", {0.3f, 0.f, 0.f});
  // The second pair names an atom that does not exist and the third joins two atoms at the same
  // place. The expected listing shows that the missing label gives a message and the pair after it
  // is still worked out.
  GR::Test_Writes::geometry_requests.dist = {{"A", "B"}, {"A", "X1"}, {"B", "D"}};
  EXPECT_EQ(Distances(), (Lines{"   ", "      . DISTANCES CALCULATIONS", "      ------------------------", "   ",
                                "                . A      :      0.00000     0.00000     0.00000",
                                "                . B      :      0.30000     0.00000     0.00000",
                                "                . d(A      - B     ) =    3.00000 A",
                                "   ", "     ... X1 atom not available ...", "   ",
                                "                . B      :      0.30000     0.00000     0.00000",
                                "                . D      :      0.30000     0.00000     0.00000",
                                "                . d(B      - D     ) =    0.00000 A"}));
  // The atoms stay and the cell shrinks, so the distance has to follow the new axes: 5 A times 1/3
  // times the square root of 3 is 2.88675 A.
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  GR::Test_Writes::geometry_requests.dist = {{"A", "C"}};
  EXPECT_EQ(Values(Distances(), ") = "), (std::vector<std::string>{"2.88675 A"}));

  // The new atom: the midpoint with DIST_X 0.5, 0.9 A from B towards A with DIST_DHA, 1 A beyond B with DIST_PLUS.
  Tabrix_Cell::set_cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  // An empty distance_from means that the line with the distance from B must be absent, as for
  // DIST_X.
  struct Case {
    std::string request;
    std::vector<std::string> distance_from, coordinates;
  };
  // A to B is 3 A along x. DIST_DHA moves 0.9 A back from B, 0.30 - 0.09 = 0.21; DIST_PLUS goes on
  // to 4 A from A, which is 0.40 of the 10 A axis.
  const std::vector<Case> cases = {
      {"DIST_X", {}, {"0.15000   0.00000   0.00000"}},
      {"DIST_DHA", {"0.90000"}, {"0.21000   0.00000   0.00000"}},
      {"DIST_PLUS", {"1.00000"}, {"0.40000   0.00000   0.00000"}},
  };
  for (const Case& c : cases) {
    // Without this the keyword of the previous round would stay in the set and two kinds of new
    // atom would be requested together.
    Tabrix_Batch::reset_requests();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.insert(c.request);
    // Factor and length are both set in every round, so it is the keyword in the set that decides
    // which of them counts.
    GR::Test_Writes::geometry_requests.DIST_X_factor = 0.5f;
    GR::Test_Writes::geometry_requests.DIST_PLUS_length = 1.f;
    GR::Test_Writes::geometry_requests.dist = {{"A", "B"}};
    const Lines l = Distances();
    EXPECT_EQ(Values(l, "> Distance from B     : "), c.distance_from) << c.request;
    EXPECT_EQ(Values(l, "> Coordinates of the new atom:"), c.coordinates) << c.request;
  }
  // Coincident atoms give no line for the new atom; a "_*" request gives no new atom at all.
  GR::Test_Writes::geometry_requests.dist = {{"B", "D"}, {"A", "B_*"}};
  // DIST_PLUS is still in force from the last round of the loop.
  const Lines l = Distances();
  // For B and D the heading is written with question marks, as two atoms at one place give no
  // direction to extend. The single entry also shows that the "_*" pair adds none.
  EXPECT_EQ(Values(l, "> Coordinates of the new atom:"), (std::vector<std::string>{"?         ?         ?"}));
  EXPECT_EQ(GR::Test_Writes::geometry_requests.dist[1][1], "B");
}

TEST_F(TabrixDistancesTest, TheImagesOfAStarLabel) {
  Tabrix_Cell::set_cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  // Both atoms sit at the origin, so with the identity alone each image distance is just the
  // length of a lattice translation.
  Atom("MO1", {0.f, 0.f, 0.f});
  Atom("MO2", {0.f, 0.f, 0.f});
  GR::Test_Writes::geometry_requests.dist = {{"MO1", "MO2_*"}};
  // No operators: nothing after the title, and the label is stored without its suffix.
  EXPECT_EQ(Distances().size(), 4u);
  // The calculation writes the shortened label back into the request. A second call would see a
  // plain pair, which is why the request is set anew before each call below.
  EXPECT_EQ(GR::Test_Writes::geometry_requests.dist[0][1], "MO2");
  Operator({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.f, 0.f, 0.f}, "x,y,z");
  // The six lattice neighbours at 10 A: outside a window that ends at 10, inside one that ends above it.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 10.f;
  GR::Test_Writes::geometry_requests.dist = {{"MO1", "MO2_*"}};
  EXPECT_TRUE(Values(Distances(), ") = ").empty());
  // 10.01 lets in one step either way along each axis, six images. The next ones, one step along
  // two axes, lie at 14.14 A.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 10.01f;
  GR::Test_Writes::geometry_requests.dist = {{"MO1", "MO2_*"}};
  Lines l = Distances();
  EXPECT_EQ(Values(l, ") = "), std::vector<std::string>(6, "10.00000 A"));
  // The title takes entries 0 to 3, so the first image block starts at 4. Translations run upwards
  // from -1 with the first one slowest, hence (-1 0 0) comes before the other five neighbours.
  EXPECT_EQ(l[4], "                . MO1    :      0.00000     0.00000     0.00000");
  EXPECT_EQ(l[5], "                . MO2    :     -1.00000     0.00000     0.00000     (-1 0 0)   x,y,z");
  // A window that starts at 10 leaves them out too.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmin = 10.f;
  GR::Test_Writes::geometry_requests.dist = {{"MO1", "MO2_*"}};
  EXPECT_TRUE(Values(Distances(), ") = ").empty());

  // DIFF: every image within one cell, numbered, the last translation fastest.
  GR::Test_Writes::geometry_requests.diff = {{"MO1", "MO2_*"}, {"MO1", "MO2"}};
  l = Capture(6, [] { TD::calcul_difference_vector(); });
  const std::vector<std::string> numbers = Values(l, "    #### ");
  // Three translations on each of three axes make 27. The distance window plays no part here: the
  // zero translation and the corners at 17.3 A are numbered too.
  ASSERT_EQ(numbers.size(), 27u);
  EXPECT_EQ(numbers.front(), "1  ###");
  EXPECT_EQ(numbers.back(), "27  ###");
  std::vector<std::string> images = Values(l, "MO2    : ");
  // The 27 images of the first pair and the one line of the plain pair, which comes last and has
  // no translation or operator text.
  ASSERT_EQ(images.size(), 28u);
  EXPECT_EQ(images[0], "-1.00000    -1.00000    -1.00000     (-1-1-1)   x,y,z");
  EXPECT_EQ(images[1], "-1.00000    -1.00000     0.00000     (-1-1 0)   x,y,z");
  EXPECT_EQ(images[26], "1.00000     1.00000     1.00000     ( 1 1 1)   x,y,z");
  EXPECT_EQ(images[27], "0.00000     0.00000     0.00000");
  EXPECT_EQ(Values(l, ">> atomic coordinates difference vector: ").back(), "0.00000     0.00000     0.00000");

  // A special position: Cl of NaCl is reached by 48 operators of F m -3 m, its 6 images around Na once each.
  CD::crystal_data.symmetry_operators.clear();
  CD::crystal_data.atoms.clear();
  Tabrix_Cell::set_cell({5.6402f, 5.6402f, 5.6402f, 90.f, 90.f, 90.f});
  // The nearest Cl lie at half the axis, 5.6402 / 2 = 2.8201 A, and the next at 4.88 A, so this
  // window holds the first shell alone.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmin = 0.5f;
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 3.f;
  Atom("NA1", {0.f, 0.f, 0.f});
  Atom("CL1", {0.5f, 0.5f, 0.5f});
  CD::crystal_data.current_space_group_symbol = "F m -3 m";
  CD::crystal_data.space_group_defined = true;
  ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group());
  const ORVL_Crystallographic_Symmetry::Space_Group& g = Tabrix_Space_Group::current_space_group;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    std::array<std::array<float, 3>, 3> r{};
    for (int i = 1; i <= 3; ++i) {
      // The library matrices count from 1 and the arrays here from 0.
      for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = static_cast<float>(g.Operators(k).Rotation(i, j));
    }
    const auto& t = g.Operators(k).Translation;
    Operator(r, {t(1), t(2), t(3)}, "op,op,op");
  }
  // 48 rotations times the 4 translations of the F lattice.
  ASSERT_EQ(CD::crystal_data.symmetry_operators.size(), 192u);
  GR::Test_Writes::geometry_requests.dist = {{"NA1", "CL1_*"}};
  // Many operators lead to the same Cl position. Without dropping repeats, each of the six would
  // be listed many times over.
  EXPECT_EQ(Values(Distances(), ") = "), std::vector<std::string>(6, "2.82010 A"));
  Tabrix_Space_Group::forget_current_space_group();

  // An empty atom list says so after the title.
  CD::crystal_data.atoms.clear();
  EXPECT_EQ(Distances(), (Lines{"   ", "      . DISTANCES CALCULATIONS", "      ------------------------", "   ", "   ",
                                "   ... ATOM list not defined ...", "   "}));
}

// Every image of every atom around every atom of a P 21/c structure between 0.5 and 3.2 A, with its position.
TEST_F(TabrixDistancesTest, EveryImageWithinTheWindowAgainstCctbx) {
  using Key = std::pair<std::string, std::string>;
  // Keyed by centre and neighbour label; each entry holds x, y, z and the distance. A pair without
  // a P line gets an empty list on lookup, so it is expected to have no images.
  std::map<Key, std::vector<std::array<double, 4>>> expected;
  for (const std::string& line : vxtest::Fixture("tabrix/geometry", "cctbx_geometry.txt")) {
    // The tag and its blank take two characters. The minimum keeps substr from throwing on a line
    // shorter than that.
    std::istringstream in(line.substr(std::min<std::size_t>(2, line.size())));
    if (line.rfind("S ", 0) == 0) {
      std::array<float, 6> c{};
      for (float& v : c) in >> v;
      Tabrix_Cell::set_cell(c);
    } else if (line.rfind("O ", 0) == 0) {
      std::array<std::array<float, 3>, 3> r{};
      std::array<float, 3> t{};
      for (auto& row : r) in >> row[0] >> row[1] >> row[2];
      in >> t[0] >> t[1] >> t[2];
      Operator(r, t, "op");
    } else if (line.rfind("X ", 0) == 0) {
      std::string label;
      std::array<float, 3> x{};
      in >> label >> x[0] >> x[1] >> x[2];
      Atom(label, x);
    } else if (line.rfind("P ", 0) == 0) {
      std::string a, b;
      std::array<double, 4> v{};
      in >> a >> b >> v[0] >> v[1] >> v[2] >> v[3];
      expected[{a, b}].push_back(v);
    }
  }
  // Fails early if the operators were not read from the fixture, before the comparisons depend on
  // them.
  ASSERT_EQ(CD::crystal_data.symmetry_operators.size(), 4u);
  Tabrix_Test_Access::settings.CONNECTIVITY_dmin = 0.5f;
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 3.2f;
  std::size_t total = 0;
  for (const CD::Atom& centre : CD::crystal_data.atoms) {
    for (const CD::Atom& other : CD::crystal_data.atoms) {
      // The pairs are ordered and include an atom with itself, so A around B, B around A and A
      // around its own images are each checked.
      GR::Test_Writes::geometry_requests.dist = {{centre.label, other.label + "_*"}};
      const Lines l = Distances();
      std::vector<std::array<double, 4>> got;
      // An image's distance stands on the line after its coordinates, so the last line can never
      // start an entry.
      for (std::size_t i = 0; i + 1 < l.size(); ++i) {
        // Image lines have both marks: the centre's line lacks the bracketed translation, and the
        // distance line has a bracket but no " : ".
        if (l[i].find("(") == std::string::npos || l[i].find(" : ") == std::string::npos) continue;
        std::array<double, 4> v{};
        std::istringstream in(l[i].substr(l[i].find(" : ") + 3));
        in >> v[0] >> v[1] >> v[2];
        v[3] = std::stod(l[i + 1].substr(l[i + 1].find(") = ") + 4));
        got.push_back(v);
      }
      std::vector<std::array<double, 4>> want = expected[{centre.label, other.label}];
      // Stops the test on a different count, since the loop below indexes both lists by the same
      // k.
      ASSERT_EQ(got.size(), want.size()) << centre.label << " - " << other.label;
      // The listing order and the fixture order need not agree, so both lists are sorted by
      // distance, with the position deciding between equal distances.
      const auto order = [](const std::array<double, 4>& p, const std::array<double, 4>& q) {
        return std::tie(p[3], p[0], p[1], p[2]) < std::tie(q[3], q[0], q[1], q[2]);
      };
      std::sort(got.begin(), got.end(), order);
      std::sort(want.begin(), want.end(), order);
      for (std::size_t k = 0; k < got.size(); ++k) {
        // The listing gives five decimals, which alone costs up to 0.000005; the rest of the
        // tolerance is for single-precision arithmetic.
        for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(got[k][j], want[k][j], 2e-5) << centre.label << " - " << other.label;
      }
      total += got.size();
    }
  }
  // Empty lists on both sides would pass every comparison above; the total shows that images were
  // really compared.
  EXPECT_EQ(total, 24u);
}

}  // namespace
