// Atom labels with operators turned into positions, their messages, and the angles of ANG; angles against cctbx.
#include "geometry/Tabrix_Atom_Labels.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace AL = Tabrix_Atom_Labels;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace GR = Tabrix_Geometry_Requests;
using vxtest::Lines;

namespace {

// Checks how a label such as C12_$10 becomes a position and how positions become angles. Atoms,
// operators and requests are written into the global stores, which Reset clears together with the
// cell and the shell. Look wraps a single label search and returns its results with the printed
// lines, while the ANG test runs the whole request list and compares the listing. The last test
// skips labels and feeds points from a fixture straight into the angle calculation.
class TabrixAtomLabelsTest : public tabrix_test::ClearedListingTest {
 protected:
  TabrixAtomLabelsTest() : ClearedListingTest("tabrix_atom_labels_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    GR::reset_geometry_requests();
    Tabrix_Cell::reset_cell();
  }
  static void Atom(const std::string& label, std::array<float, 3> x) { tabrix_test::add_atom(label, "C", x); }
  static void Operator(const std::array<std::array<float, 3>, 3>& r, std::array<float, 3> t) {
    CD::Symmetry_Operator op;
    op.rotation = r;
    op.translation = t;
    CD::crystal_data.symmetry_operators.push_back(op);
  }
  struct Found {
    bool found;
    int index;
    AL::Point p;
    Lines printed;
  };
  Found Look(const std::string& label) {
    // The index starts at -1, so the 0 expected for a refused label proves that the search wrote
    // it and did not just leave the argument alone.
    Found f{false, -1, {}, {}};
    f.printed = Capture(6, [&] { f.found = AL::find_label_atom(label, f.index, f.p); });
    return f;
  }
};

TEST_F(TabrixAtomLabelsTest, LabelsWithOperatorsAndTheirMessages) {
  Atom("o1", {0.1f, 0.1f, 0.1f});
  Atom("O1", {0.2f, 0.3f, 0.4f});
  Atom("C12", {0.5f, 0.f, 0.25f});
  Atom("LONGLABL", {0.7f, 0.f, 0.f});
  Operator({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.f, 0.f, 0.f});
  Operator({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.f, 0.f, 0.f});
  // Operators 3 to 10 are the identity with a shift of n/100 along y, so the position tells which
  // one was used. C12_$10 must give y = 0.10; reading just the first digit would pick operator 1
  // and give 0.
  for (int n = 3; n <= 10; ++n) Operator({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.f, static_cast<float>(n) / 100.f, 0.f});
  const Lines none;
  const Lines no_operator = {"   ", "     ... Symmetry operator not available ...", "   "};
  struct Case {
    std::string label;
    bool found;
    int index;
    AL::Point p;
    Lines printed;
  };
  // Indices count from 1 in the order of the atoms above, and a refused label gives 0. A number
  // beyond the ten operators, zero, a non-number and a missing number share one message. An
  // unknown atom gets its own message even when its operator exists.
  const std::vector<Case> cases = {
      {"O1", true, 2, {0.2f, 0.3f, 0.4f}, none},  // the last atom of that label, whatever its case
      {"o1", true, 2, {0.2f, 0.3f, 0.4f}, none},
      {"O1_$2", true, 2, {-0.2f, -0.3f, -0.4f}, none},  // not brought back into the cell
      {"C12_$10", true, 3, {0.5f, 0.1f, 0.25f}, none},  // the whole number, the whole label
      {"LONGLABL", true, 4, {0.7f, 0.f, 0.f}, none},
      {"C12_$11", false, 0, {}, no_operator},
      {"C12_$0", false, 0, {}, no_operator},
      {"C12_$X", false, 0, {}, no_operator},
      {"C12_$", false, 0, {}, no_operator},
      {"C1$*", false, 0, {}, {"   ", "   ... Wrong input label ...", "   "}},
      {"N5", false, 0, {}, {"   ", "     ... N5 atom not available ...", "   "}},
      {"N5_$1", false, 0, {}, {"   ", "     ... N5 atom not available ...", "   "}},
  };
  for (const Case& c : cases) {
    const Found f = Look(c.label);
    EXPECT_EQ(f.found, c.found) << c.label;
    EXPECT_EQ(f.index, c.index) << c.label;
    // The point is compared for found labels alone; what it holds after a refusal is not fixed
    // here.
    if (c.found) {
      for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f.p[i], c.p[i]) << c.label;
    }
    EXPECT_EQ(f.printed, c.printed) << c.label;
  }
  // Without operators every "_$n" is refused.
  CD::crystal_data.symmetry_operators.clear();
  EXPECT_EQ(Look("O1_$1").printed, no_operator);

  // The request lists by kind, and the position of the last success kept.
  GR::Test_Writes::geometry_requests.plane = {{"C12", "O1", "N5"}};
  // The arguments after the kind are the request and the atom within it, both counted from 1: (1,
  // 1) is C12 and (1, 3) is N5, which has no atom.
  int index = 0;
  bool found = false;
  AL::get_label_atom_coord("plane", 1, 1, index, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(AL::label_coordinates, (AL::Point{0.5f, 0.f, 0.25f}));
  (void)Capture(6, [&] { AL::get_label_atom_coord("plane", 1, 3, index, found); });
  EXPECT_FALSE(found);
  // The shared position still belongs to C12 after a failure, so a caller has to look at the found
  // flag before using it.
  EXPECT_EQ(AL::label_coordinates, (AL::Point{0.5f, 0.f, 0.25f}));
  (void)Capture(6, [&] { AL::get_label_atom_coord("plane", 2, 1, index, found); });
  // There is just one plane, so request 2 is outside the list and must be reported as not found.
  EXPECT_FALSE(found);
}

TEST_F(TabrixAtomLabelsTest, TheAnglesOfAng) {
  // With a cubic cell of 10 the fractions become simple vectors in angstrom: 0.1 is 1 along an
  // axis, and the expected angles can be read off by hand.
  Tabrix_Cell::set_cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  Atom("A", {0.f, 0.f, 0.f});
  Atom("B", {0.1f, 0.f, 0.f});
  Atom("C", {0.1f, 0.1f, 0.f});
  Atom("D", {0.2f, 0.1f, 0.f});
  Atom("E", {0.f, 0.1f, 0.f});
  Atom("F", {0.1f, 0.f, 0.f});
  // ZZZ in fourth place marks an angle of three atoms with the second as vertex: at B, the
  // directions to A and C are (-1, 0, 0) and (0, 1, 0), hence 90. With four labels two directions
  // are compared, and the first pair is listed in reverse: for B A C D, A to B and C to D are both
  // (1, 0, 0), hence 0. F lies on B, which leaves a vector of zero length. The unknown X9 costs
  // its own angle but not those after it.
  GR::Test_Writes::geometry_requests.ang = {{"A", "B", "C", "ZZZ"}, {"A", "B", "X9", "ZZZ"}, {"B", "A", "C", "D"},
                               {"B", "A", "D", "C"}, {"A", "B", "F", "ZZZ"}, {"E", "A", "C", "D"}};
  const Lines l = Capture(6, [] { AL::calcul_angles(); });
  EXPECT_EQ(l, (Lines{"   ", "      . ANGLES CALCULATIONS", "      ---------------------", "   ",
                      "                . A                - B                - C                =   90.00 deg.",
                      "   ", "     ... X9 atom not available ...", "   ",
                      // B->A parallel to C->D gives 0, antiparallel 180, after the cosine is snapped.
                      "                . A                - B                ^ C                - D                =    0.00 deg.",
                      "                . A                - B                ^ D                - C                =  180.00 deg.",
                      // Coincident atoms: no direction, no angle.
                      "                . A                - B                - F                =       ? deg.",
                      "                . A                - E                ^ C                - D                =   90.00 deg."}));
}

TEST_F(TabrixAtomLabelsTest, BondAnglesAgainstCctbx) {
  int checked = 0;
  for (const std::string& line : vxtest::Fixture("tabrix/geometry", "cctbx_geometry.txt")) {
    // Only the fixture lines that begin with "A " are angles: six cell values, three fractional
    // points, then the expected degrees.
    if (line.rfind("A ", 0) != 0) continue;
    std::istringstream in(line.substr(2));
    std::array<float, 6> cell{};
    std::array<AL::Point, 3> p{};
    double expected = 0.;
    for (float& v : cell) in >> v;
    for (AL::Point& q : p) in >> q[0] >> q[1] >> q[2];
    in >> expected;
    Tabrix_Cell::set_cell(cell);
    // The fourth point at -99 takes the place of the absent fourth atom, so the angle is the one
    // at the second point. The cell is set anew for each line because the angle depends on it.
    EXPECT_NEAR(AL::angle_calculation(p[0], p[1], p[2], {-99.f, -99.f, -99.f}), expected, 2e-3) << line;
    ++checked;
  }
  // Without this count a fixture that is empty or has other line marks would pass with nothing
  // compared.
  EXPECT_EQ(checked, 3);
}

}  // namespace
