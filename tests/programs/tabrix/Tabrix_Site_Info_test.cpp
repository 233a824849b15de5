// The calculator's site report: three kinds of site (an m-3m site, a 4-fold axis, a general position), the two-digit
// orbits and the control-file lines, a label with no atom, the generated atoms at their capacity, and a point of
// every Wyckoff position of the 230 groups against cctbx's site symmetry and displacement constraints.
#include "symmetry/Tabrix_Site_Info.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "rt/io.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "tabrix_table_support.hpp"

namespace SI = Tabrix_Site_Info;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace VR = Tabrix_Value_Requests;
using vxtest::Lines;

namespace {

// Fixture for the site report. Group and Atom fill the global crystal data, Site runs the report
// and returns its lines, and the orbit positions are left in generated_atoms. Crystal data,
// requests, generated atoms and the remembered group are all global, so they are cleared before
// each test.
class TabrixSiteInfoTest : public vxtest::UnitListingTest {
 protected:
  TabrixSiteInfoTest() : UnitListingTest("tabrix_site_info_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    VR::reset_value_requests();
    Tabrix_Site_Info::Test_Writes::generated_atoms.clear();
    Tabrix_Space_Group::forget_current_space_group();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    VR::reset_value_requests();
    Tabrix_Site_Info::Test_Writes::generated_atoms.clear();
    UnitListingTest::TearDown();
  }
  // Sets the symbol without checking it, so a wrong one is found only when the report runs. The
  // remembered group must be forgotten here, or the report could go on with the group of an
  // earlier symbol.
  static void Group(const std::string& s) {
    CD::crystal_data.current_space_group_symbol = s;
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
  }
  static void Atom(const std::string& label, std::array<float, 3> x) {
    CD::Atom a;
    a.label = label;
    // The type is just the first character of the label: "C2" gives C, but "Fe1" gives F.
    a.type = label.substr(0, 1);
    a.coord = x;
    CD::crystal_data.atoms.push_back(a);
  }
  Lines Site(const std::string& mode = "") {
    // The request for all atoms stays on after the call. A test that then wants chosen labels has
    // to turn it off itself.
    Tabrix_Value_Requests::Test_Writes::value_requests.site_all_atoms = true;
    return Capture(6, [&] { SI::GET_SITE_INFO(mode); });
  }
  // The constraint codes are the last line of the report, so this holds for the last atom listed.
  // The lines must not be empty.
  static std::string Codes(const Lines& l) { return l.back(); }
};

TEST_F(TabrixSiteInfoTest, ThePartsSites) {
  struct Case {
    const char* group;
    std::array<float, 3> x;
    int multiplicity, operators;
    // A code is ten times the parameter number plus a multiplier, in the order 11 22 33 12 13 23.
    // Equal codes tie components together, 20.50 makes a component half of the one coded 21.00,
    // and 0.00 holds it at zero.
    const char* codes;
  } cases[] = {
      {"P m -3 m", {0, 0, 0}, 1, 48, "             11.00   11.00   11.00    0.00    0.00    0.00"},
      {"P 4/m m m", {0, 0, 0.2f}, 2, 8, "             11.00   11.00   31.00    0.00    0.00    0.00"},
      {"P 4/m m m", {0.11f, 0.23f, 0.37f}, 16, 1, "             11.00   21.00   31.00   41.00   51.00   61.00"},
      {"P 6/m m m", {0.3f, 0.6f, 0.f}, 6, 4, "             11.00   21.00   31.00   20.50    0.00    0.00"},
      {"P 21/c", {0.5f, 0.f, 0.f}, 2, 2, "             11.00   21.00   31.00   41.00   51.00   61.00"},
      {"F m -3 m", {0.25f, 0.25f, 0.25f}, 8, 24, "             11.00   11.00   11.00    0.00    0.00    0.00"},
      {"R -3 m", {0.f, 0.f, 0.3f}, 6, 6, "             11.00   11.00   31.00   10.50    0.00    0.00"},
  };
  for (const Case& c : cases) {
    // Atoms are appended, so without this reset the atom of the previous case would stay at index
    // 0, where the multiplicity is read below.
    CD::reset_crystal_data();
    Tabrix_Site_Info::Test_Writes::generated_atoms.clear();
    Group(c.group);
    Atom("Fe1", c.x);
    const Lines l = Site();
    EXPECT_EQ(l[1], "       ATOM #:    1   Fe1") << c.group;
    EXPECT_EQ(l[3], std::string("       . site multiplicity: ").append(vx::rt::sformat("(i5)", c.multiplicity))) << c.group;
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find(" Operator ") != std::string::npos; }),
              c.operators) << c.group;
    EXPECT_EQ(Codes(l), c.codes) << c.group;
    EXPECT_EQ(static_cast<int>(SI::generated_atoms.size()), c.multiplicity) << c.group;
    EXPECT_EQ(CD::crystal_data.atoms[0].multiplicity, c.multiplicity) << c.group;
    EXPECT_FLOAT_EQ(orvl_math_general::epsg, 1.0e-5f);  // the tolerance restored
  }
  // The first one in full.
  CD::reset_crystal_data();
  Group("P m -3 m");
  Atom("Fe1", {0, 0, 0});
  const Lines l = Site();
  // The occupancy is the site multiplicity over that of the general position, here 1/48.
  EXPECT_EQ(l[4], "       . site occupancy   :   1 /  48 =   0.02083333");
  EXPECT_EQ(l[6], "          Operator   1: x,y,z                                   1");
  // These lines are counted from the end because the number of operator lines above them depends
  // on the site. The offsets hold for an orbit of one position; each further position would move
  // them.
  EXPECT_EQ(l[l.size() - 7], "       --> Complete orbit of the atom:");
  EXPECT_EQ(l[l.size() - 5], "               Fe1_1:     0.00000  0.00000  0.00000    x,y,z");
  EXPECT_EQ(l[l.size() - 3], "       --> Constraints on anisotropic ADP (11 22 33 12 13 23):");
  EXPECT_EQ(SI::generated_atoms.back().label, "Fe1_1");
}

TEST_F(TabrixSiteInfoTest, LongOrbitsControlFileLinesAndLabels) {
  Group("P 4/m m m");
  Atom("C2", {0.11f, 0.23f, 0.37f});
  const Lines l = Site("pcr");
  // Finds the first line that begins with the given text, or l.end() when there is none, so a
  // result must be checked before it is dereferenced.
  const auto at = [&](const std::string& start) {
    return std::find_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  };
  // From ten on the separator is one blank shorter, so that the coordinates keep their columns.
  const auto nine = at("                C2_9:   "), ten = at("                C2_10:  ");
  ASSERT_TRUE(nine != l.end() && ten != l.end());
  EXPECT_EQ(nine->find(" 0."), ten->find(" 0."));
  ASSERT_TRUE(at("  !Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes") != l.end());
  // The tenth position also shows that the longer label leaves the columns of the control-file
  // line readable. The line of zeros looked for next belongs to the same format.
  EXPECT_TRUE(at("      C2_10   C  0.23000  0.89000  0.63000      0.300    1.000   0   0   0") != l.end());
  EXPECT_TRUE(at("                   0.000    0.000    0.000      0.000    0.000") != l.end());
  // The magnetic lines: four per position.
  const Lines m = Capture(6, [] { SI::GET_SITE_INFO("pcr_mag"); });
  // The long pattern picks out one line of each position's group, so 16 matches stand for the 16
  // general positions.
  EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const std::string& s) { return s.find("0.00000") != std::string::npos && s.find("   0.000   0.000   0.000   0.000   0.000   0.000 0.00000") != std::string::npos; }), 16);
  EXPECT_TRUE(std::find(m.begin(), m.end(), "      C2_1   ?C?   1   0   0.11000 0.23000 0.37000 0.30000 1.00000   0.000   0.000   0.000") != m.end());
  // Labels: the atom's in any case, one that no atom has named, a long one cut to 6 characters.
  CD::reset_crystal_data();
  Group("P 4/m m m");
  Atom("Fe1", {0, 0, 0});
  Atom("Fe1234", {0.5f, 0.5f, 0.5f});
  // Needed because Site turned this on earlier in the test and resetting the crystal data does not
  // touch the requests.
  Tabrix_Value_Requests::Test_Writes::value_requests.site_all_atoms = false;
  // FE1 finds Fe1 whatever the case, XX has no atom and gets a warning without ending the report,
  // and FE12345 is cut to FE1234 and so finds the second atom.
  Tabrix_Value_Requests::Test_Writes::value_requests.site_info_labels = {"FE1", "XX", "FE12345"};
  const Lines s = Capture(6, [] { SI::GET_SITE_INFO(""); });
  EXPECT_EQ(std::count(s.begin(), s.end(), "          >> Wrong XX atom !!"), 1);
  EXPECT_EQ(std::count(s.begin(), s.end(), "       ATOM #:    1   Fe1"), 1);
  // A label of six characters fills its field, which is why no blank separates it from the atom
  // number.
  EXPECT_EQ(std::count(s.begin(), s.end(), "       ATOM #:    2Fe1234"), 1);
}

TEST_F(TabrixSiteInfoTest, GeneratedAtomsStopAtTheirCapacity) {
  Group("P m -3 m");
  for (int k = 0; k < 25; ++k) Atom(std::string("O").append(std::to_string(k)), {0.11f, 0.23f, 0.37f + 0.01f * static_cast<float>(k)});
  const Lines l = Site();  // 25 x 48 = 1200 positions
  // Reaching the capacity ends the storing but not the report: the size stays at the maximum, the
  // warning comes once, and all 25 atoms still get their constraints.
  EXPECT_EQ(SI::generated_atoms.size(), SI::Max_Generated_Atoms);
  EXPECT_EQ(std::count(l.begin(), l.end(), "    ! Too many generated atoms (max. = 1000) !"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "       --> Constraints on anisotropic ADP (11 22 33 12 13 23):"), 25);
}

TEST_F(TabrixSiteInfoTest, NoGroupNoSite) {
  // Group marks this symbol as defined, so the report gets as far as looking it up. The failure
  // must give only the message and leave no generated atoms.
  Group("Q 7");
  Atom("O1", {0, 0, 0});
  EXPECT_EQ(Site(), (Lines{"   ", "   >>> Erroneous space group !!!", "   "}));
  EXPECT_TRUE(SI::generated_atoms.empty());
}

// The rank of the rows (Gaussian elimination with a tolerance).
int Rank(std::vector<std::array<double, 6>> rows) {
  int rank = 0;
  for (int c = 0; c < 6 && rank < static_cast<int>(rows.size()); ++c) {
    // Takes the largest entry of the column among the rows not yet used as the pivot. If none
    // exceeds 1e-6, the column counts as zero and is skipped without raising the rank, so rounding
    // remainders do not pass for independent rows.
    int best = -1;
    for (int r = rank; r < static_cast<int>(rows.size()); ++r) {
      if (std::fabs(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) > 1e-6 &&
          (best < 0 || std::fabs(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) >
                           std::fabs(rows[static_cast<std::size_t>(best)][static_cast<std::size_t>(c)]))) {
        best = r;
      }
    }
    if (best < 0) continue;
    std::swap(rows[static_cast<std::size_t>(rank)], rows[static_cast<std::size_t>(best)]);
    // Clears the column in the rows above the pivot as well as below it. The rows were passed by
    // value, so the caller's vectors are unchanged.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      if (r == rank) continue;
      const double f = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] /
                       rows[static_cast<std::size_t>(rank)][static_cast<std::size_t>(c)];
      for (int k = 0; k < 6; ++k) {
        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] -= f * rows[static_cast<std::size_t>(rank)][static_cast<std::size_t>(k)];
      }
    }
    ++rank;
  }
  return rank;
}

// A point of every Wyckoff position of every group: the multiplicity, the order of the site point group and the
// tensors the codes allow (one per parameter, each component its multiplier) span what cctbx allows.
TEST_F(TabrixSiteInfoTest, EveryWyckoffPositionAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_sites.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  // Groups are kept by symbol, so each is built once however many positions the table lists for
  // it.
  std::map<std::string, CS::Space_Group> groups;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = tabrix_test::Table_Fields(line);
    // The third field is not read, but the count still has to be six, since the later fields are
    // taken by position.
    ASSERT_EQ(f.size(), 6u) << line;
    ++rows;
    const int number = std::stoi(f[0]);
    if (groups.find(f[1]) == groups.end()) {
      CS::Reset_Symmetry_Error();
      CS::Set_SpaceGroup(f[1], groups[f[1]]);
    }
    const CS::Space_Group& g = groups[f[1]];
    // This also catches a symbol that could not be built, before its group is used for the checks
    // below.
    ASSERT_EQ(g.Number, number) << line;
    vx::rt::V3<float> x{};
    {
      std::istringstream s(f[3]);
      s >> x(1) >> x(2) >> x(3);
    }
    int mult = 0, order = 0;
    {
      std::istringstream s(f[4]);
      s >> mult >> order;
    }
    // The wider tolerance applies to the multiplicity, the stabilizer and the constraints alike.
    // Only EXPECT checks stand before the default is restored, so a failed comparison does not
    // carry this value into the next row.
    orvl_math_general::set_epsg(0.0011f);
    EXPECT_EQ(CS::Position_Multiplicity(x, g), mult) << line;
    int n = 0;
    vx::rt::Vec<int> ops;
    vx::rt::Mat<float> tr;
    (void)CS::Site_Stabilizer(x, g, n, ops, tr);
    EXPECT_EQ(n, order) << line;
    std::array<float, 6> tensor{0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f}, codes{1, 1, 1, 1, 1, 1};
    // Starting from zero for every row makes the parameter numbers begin again at each site.
    int counter = 0;
    SI::get_ADP_site_constraints(x, tensor, g, counter, codes);
    orvl_math_general::set_epsg_default();
    std::vector<std::array<double, 6>> basis;
    {
      std::istringstream s(f[5]);
      std::string part;
      // Each part between semicolons is one allowed tensor of six components, so the number of
      // parts is the number of free parameters.
      while (std::getline(s, part, ';')) {
        std::istringstream v(part);
        std::array<double, 6> b{};
        for (double& e : b) v >> e;
        basis.push_back(b);
      }
    }
    std::map<int, std::array<double, 6>> ours;
    for (int k = 0; k < 6; ++k) {
      const float c = codes[static_cast<std::size_t>(k)];
      if (c == 0.f) continue;
      // Splits a code into parameter and multiplier: 20.5 gives parameter 2 and 0.5, and -20.5
      // gives parameter 2 and -0.5, as the sign belongs to the multiplier. This works as long as
      // multipliers stay below 10 in size.
      const int p = static_cast<int>(std::fabs(c) / 10.f);
      const double m = std::copysign(std::fabs(c) - 10.f * static_cast<float>(p), c);
      ours[p][static_cast<std::size_t>(k)] = m;
    }
    EXPECT_EQ(static_cast<int>(ours.size()), static_cast<int>(basis.size())) << line;
    for (const auto& [p, v] : ours) {
      // Adding a tensor that already lies in the reference space leaves the rank unchanged. Each
      // component has one parameter, so our tensors do not overlap and are independent; with equal
      // counts, lying inside the space means spanning all of it.
      std::vector<std::array<double, 6>> all = basis;
      all.push_back(v);
      EXPECT_EQ(Rank(all), static_cast<int>(basis.size())) << line << " parameter " << p;
    }
  }
  // Guards against a shortened table, which would otherwise pass with fewer positions compared.
  EXPECT_EQ(rows, 1731);
}

}  // namespace
