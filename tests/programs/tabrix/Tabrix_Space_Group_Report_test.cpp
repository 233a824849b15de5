// The calculator's space-group report: the group tests of the 230 groups against cctbx, the reduced-set tables
// against cctbx's rotation analysis, the summary, the MOVE lines, the operator list the report leaves, the
// subgroups, and a symbol that names no group.
#include "symmetry/Tabrix_Space_Group_Report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "symmetry/Tabrix_Symmetry_Operators.hpp"

namespace SR = Tabrix_Space_Group_Report;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
using vxtest::Lines;

namespace {

class TabrixSpaceGroupReportTest : public vxtest::UnitListingTest {
 protected:
  TabrixSpaceGroupReportTest() : UnitListingTest("tabrix_sg_report_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    Tabrix_Value_Requests::reset_value_requests();
    Tabrix_Space_Group::forget_current_space_group();
    here_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(here_);
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    UnitListingTest::TearDown();
  }
  Lines Report(const std::string& symbol, std::vector<std::string> requests = {}, bool full = false) {
    CD::crystal_data.current_space_group_symbol = symbol;
    CD::crystal_data.space_group_defined = true;
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    for (const std::string& r : requests) Tabrix_Request_Keywords::Test_Writes::keyword_requests.insert(r);
    Tabrix_Value_Requests::Test_Writes::value_requests.SG_INFO_full = full;
    Lines l = Capture(6, [] { SR::SPACE_GROUP_INFO(); });
    EXPECT_FALSE(std::filesystem::exists("sg.out")) << symbol;
    return l;
  }
  static bool Has(const Lines& l, const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); }
  std::filesystem::path here_;
};

// Every group by its number: chiral, enantiomorphic, polar and centric as cctbx says, and its multiplicity.
TEST_F(TabrixSpaceGroupReportTest, TheGroupTestsOfThe230Groups) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_groups.txt");
  ASSERT_TRUE(in.good());
  int rows = 0, chiral = 0, enantiomorphic = 0, polar = 0, centric = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = 0, c = 0, h = 0, e = 0, p = 0, m = 0;
    s >> n >> c >> h >> e >> p >> m;
    ++rows;
    EXPECT_EQ(SR::test_chiral_group(n), h == 1) << line;
    EXPECT_EQ(SR::test_enantiomorphic_group(n), e == 1) << line;
    CD::crystal_data.current_space_group_symbol = std::to_string(n);
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << line;
    const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
    EXPECT_EQ(g.Number, n);
    EXPECT_EQ(g.Multiplicity, m) << line;
    EXPECT_EQ(g.Centrosymmetry_Code != 1, c == 1) << line;
    EXPECT_EQ(SR::test_polar_point_group(g.Point_Group.view()), p == 1) << line << " " << g.Point_Group.view();
    chiral += SR::test_chiral_group(n);
    enantiomorphic += SR::test_enantiomorphic_group(n);
    polar += SR::test_polar_point_group(g.Point_Group.view());
    centric += g.Centrosymmetry_Code != 1;
  }
  EXPECT_EQ(rows, 230);
  EXPECT_EQ(chiral, 65);
  EXPECT_EQ(enantiomorphic, 22);
  EXPECT_EQ(polar, 68);
  EXPECT_EQ(centric, 92);
}

// Each of the 48 cubic and 24 hexagonal rotations: its entry's symbol has cctbx's type and sense, its axis or plane
// is kept by the rotation (the axis of a rotoinversion by its negative), and its rotation text reads back as it.
TEST_F(TabrixSpaceGroupReportTest, TheReducedSetTablesAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_rotations.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  std::vector<int> seen;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++rows;
    const bool hex = line[0] == 'H';
    std::istringstream s(line.substr(4));
    vx::rt::M3<int> r{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) s >> r(i, j);
    std::string bar;
    int type = 0, sense = 0;
    std::array<int, 3> ev{};
    s >> bar >> type >> sense >> bar >> ev[0] >> ev[1] >> ev[2];
    int index = 0;
    std::string symbol, rotation;
    SR::standard_rotation(r, hex, index, symbol, rotation);
    ASSERT_NE(index, 0) << line;
    seen.push_back(index + (hex ? 100 : 0));
    // The symbol: " 3+ ( x, x, x)", "  m ( x, y, 0)", " -1".
    ASSERT_GE(symbol.size(), 3u) << line;
    const std::string kind = vx::rt::trim(vx::rt::adjustl(symbol.substr(0, 3)));
    const std::size_t sign_at = kind.find_first_of("+-", 1);
    const int t = kind == "m" ? -2 : std::atoi(kind.substr(0, sign_at).c_str());
    EXPECT_EQ(t, type) << line << " -> " << symbol;
    const int our_sense = sign_at == std::string::npos ? 0 : kind[sign_at] == '+' ? 1 : -1;
    if (symbol.size() > 4) {
      const std::string element = symbol.substr(5, symbol.size() - 6);  // inside the parentheses
      std::vector<std::string> parts;
      std::istringstream e(element);
      for (std::string p; std::getline(e, p, ',');) parts.push_back(p);
      ASSERT_EQ(parts.size(), 3u) << symbol;
      Tabrix_Symmetry_Operators::Rotation rows{};
      Tabrix_Symmetry_Operators::Translation none{};
      for (int i = 0; i < 3; ++i) Tabrix_Symmetry_Operators::decode_op_component(parts[i], rows[i], none[i]);
      const int sign = type < -2 ? -1 : 1;
      // The sense is about the axis as the symbol gives it: against cctbx's direction it turns over.
      if (std::abs(type) > 2) {
        int dot = 0;
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) dot += static_cast<int>(rows[i][j]) * ev[static_cast<std::size_t>(i)];
        }
        EXPECT_NE(dot, 0) << line;
        EXPECT_EQ(dot > 0 ? our_sense : -our_sense, sense) << line << " -> " << symbol;
      }
      for (int j = 0; j < 3; ++j) {
        const int p[3] = {static_cast<int>(rows[0][j]), static_cast<int>(rows[1][j]), static_cast<int>(rows[2][j])};
        for (int i = 0; i < 3; ++i) {
          const int q = sign * (r(i + 1, 1) * p[0] + r(i + 1, 2) * p[1] + r(i + 1, 3) * p[2]);
          EXPECT_EQ(q, p[i]) << line << " -> " << symbol << " point " << j;
        }
      }
    }
    // The rotation text, "( x  ,   y, z)", reads back as the rotation.
    ASSERT_EQ(rotation.front(), '(');
    std::vector<std::string> parts;
    std::istringstream e(rotation.substr(1, rotation.size() - 2));
    for (std::string p; std::getline(e, p, ',');) parts.push_back(p);
    ASSERT_EQ(parts.size(), 3u) << rotation;
    for (int i = 0; i < 3; ++i) {
      std::array<float, 3> row{};
      float tr = 0.f;
      EXPECT_TRUE(Tabrix_Symmetry_Operators::decode_op_component(parts[i], row, tr)) << rotation;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(row[j], static_cast<float>(r(i + 1, j + 1))) << line << " -> " << rotation;
    }
  }
  EXPECT_EQ(rows, 72);
  std::sort(seen.begin(), seen.end());
  EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());  // 72 different entries
}

TEST_F(TabrixSpaceGroupReportTest, SummaryAndTheChiralPolarAndMoveLines) {
  const Lines p21 = Report("P 1 21 1");
  EXPECT_EQ(p21, (Lines{"   ", "            > HM symbol : P 1 21 1", "                   IT # :   4",
                        "                centric : no", "                 chiral : yes", "   general multiplicity :   2",
                        "   ", "      Enter SG_INFO [ALL] keyword for more details about selected space group.", "   "}));
  EXPECT_FALSE(Has(Report("P -1"), "                 chiral : no"));
  EXPECT_TRUE(Has(Report("P -1"), "                centric : yes (-1 at origin)"));
  EXPECT_TRUE(Has(Report("P 2"), "                 chiral : yes"));
  struct Case {
    const char* symbol;
    const char* move;
  } cases[] = {{"P 1 21 1", "   => Inverse structure in SHELXL: MOVE     1.00  1.00  1.00  -1"},
               {"I 41", "   => Inverse structure in SHELXL: MOVE     1.00  0.50  1.00  -1"},
               {"F d d 2", "   => Inverse structure in SHELXL: MOVE     0.25  0.25  1.00  -1"},
               {"F 2 d d", "   => Inverse structure in SHELXL: MOVE     1.00  0.25  0.25  -1"},  // the setting cab
               {"I -4 2 d", "   => Inverse structure in SHELXL: MOVE     1.00  0.50  0.25  -1"},
               {"I 21 3", "   => Inverse structure in SHELXL: MOVE     1.00  1.00  1.00  -1"},
               {"P 41", "   => Inverse structure in SHELXL: MOVE 1 1 1 -1 and invert translation parts of the s.o."}};
  for (const Case& c : cases) {
    const Lines l = Report(c.symbol, {"SG_INFO"});
    EXPECT_TRUE(Has(l, c.move)) << c.symbol;
  }
  const Lines info = Report("P 1 21 1", {"SG_INFO"});
  ASSERT_GE(info.size(), 4u);
  EXPECT_EQ(Lines(info.end() - 4, info.end()),
            (Lines{"   => Chiral space group:          yes", "   => Polar space group:           yes",
                   "   => Enantiomorphic space group:  no",
                   "   => Inverse structure in SHELXL: MOVE     1.00  1.00  1.00  -1"}));
  // Centric groups get none of these lines.
  EXPECT_FALSE(Has(Report("P 21/c", {"SG_INFO"}), "   => Chiral space group:          no"));
}

// The MOVE line of every acentric group that is not enantiomorphic, against cctbx's change of hand: the inversion
// through half the MOVE shift maps each of cctbx's operators onto one of the group's (so the inverted structure keeps
// the group and its setting), and it equals cctbx's change-of-hand operator modulo the lattice translations, except
// where the two differ by another translation of the group's normalizer.
TEST_F(TabrixSpaceGroupReportTest, TheMoveLinesOfThe230GroupsAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_change_of_hand.txt");
  ASSERT_TRUE(in.good());
  auto fraction = [](const std::string& f) {
    const std::size_t slash = f.find('/');
    return std::stod(f.substr(0, slash)) / std::stod(f.substr(slash + 1));
  };
  auto vector3 = [&](std::istringstream& s) {
    std::array<double, 3> v{};
    std::string f;
    for (double& x : v) {
      s >> f;
      x = fraction(f);
    }
    return v;
  };
  auto split = [](const std::string& text, char c) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream s(text);
    while (std::getline(s, part, c)) parts.push_back(part);
    return parts;
  };
  struct Op {
    std::array<int, 9> r;
    std::array<double, 3> t;
  };
  int rows = 0, checked = 0;
  std::vector<int> other_normalizer_shift;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++rows;
    const std::vector<std::string> fields = split(line, '|');
    ASSERT_EQ(fields.size(), 4u) << line;
    std::istringstream head(fields[0]);
    int n = 0, centric = 0, enantiomorphic = 0;
    head >> n >> centric >> enantiomorphic;
    if (centric == 1 || enantiomorphic == 1) continue;  // no MOVE line, or the fixed line of the enantiomorphs
    std::istringstream hand(fields[1]);
    const std::array<double, 3> tc = vector3(hand);
    std::vector<std::array<double, 3>> lattice;
    for (const std::string& l : split(fields[2], ';')) {
      std::istringstream s(l);
      lattice.push_back(vector3(s));
    }
    std::vector<Op> ops;
    for (const std::string& o : split(fields[3], ';')) {
      std::istringstream s(o);
      Op op{};
      for (int& x : op.r) s >> x;
      op.t = vector3(s);
      ops.push_back(op);
    }
    auto in_lattice = [&](const std::array<double, 3>& v) {
      for (const auto& l : lattice) {
        bool whole = true;
        for (int i = 0; i < 3; ++i) whole = whole && std::abs(v[i] - l[i] - std::round(v[i] - l[i])) < 1e-6;
        if (whole) return true;
      }
      return false;
    };
    CD::crystal_data.current_space_group_symbol = std::to_string(n);
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << line;
    ASSERT_EQ(Tabrix_Space_Group::current_space_group.Centrosymmetry_Code, 1) << n;
    std::istringstream move(SR::get_MOVE_string());
    std::string word;
    std::array<double, 3> d{};
    double sign = 0;
    move >> word >> d[0] >> d[1] >> d[2] >> sign;
    ASSERT_EQ(word, "MOVE") << n;
    EXPECT_EQ(sign, -1.0) << n;
    ++checked;
    // x -> d - x takes (R, t) to (R, d - R d - t), which must be the group's operator of rotation R.
    for (const Op& op : ops) {
      std::array<double, 3> u{};
      for (int i = 0; i < 3; ++i) {
        u[i] = d[i] - op.t[i];
        for (int j = 0; j < 3; ++j) u[i] -= op.r[static_cast<std::size_t>(3 * i + j)] * d[j];
      }
      bool found = false;
      for (const Op& other : ops) {
        if (other.r != op.r) continue;
        std::array<double, 3> diff{};
        for (int i = 0; i < 3; ++i) diff[i] = u[i] - other.t[i];
        found = found || in_lattice(diff);
      }
      EXPECT_TRUE(found) << "group " << n << ": " << SR::get_MOVE_string();
    }
    std::array<double, 3> shift{};
    for (int i = 0; i < 3; ++i) shift[i] = d[i] - tc[i];
    if (!in_lattice(shift)) other_normalizer_shift.push_back(n);
  }
  EXPECT_EQ(rows, 230);
  EXPECT_EQ(checked, 230 - 92 - 22);
  // In I 41, I 41 2 2, I 41 m d, I 41 c d and I -4 2 d the MOVE line and cctbx pick inversion centres half a cell apart
  // along a+b: both keep the group, the normalizer holding that shift.
  EXPECT_EQ(other_normalizer_shift, (std::vector<int>{80, 98, 109, 110, 122}));
}

// The t-subgroups of every group against the subgroups of its point group built from cctbx's operators: the library
// gives each of them once and nothing else, the 98 of the m-3m groups included. The groups run in parts side by
// side, group n in part n mod T_Subgroup_Slices.
constexpr int T_Subgroup_Slices = 4;
class TabrixTSubgroupsTest : public TabrixSpaceGroupReportTest, public ::testing::WithParamInterface<int> {};

TEST_P(TabrixTSubgroupsTest, TheTranslationengleicheSubgroupsOfThe230GroupsAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_t_subgroups.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (rows++ % T_Subgroup_Slices != GetParam()) continue;
    const std::size_t bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    std::istringstream head(line.substr(0, bar));
    int n = 0, count = 0;
    head >> n >> count;
    std::vector<std::string> reference;
    std::istringstream list(line.substr(bar + 1));
    for (std::string s; std::getline(list, s, ';');) {
      std::istringstream w(s);
      std::string t;
      w >> t;
      reference.push_back(t);
    }
    ASSERT_EQ(static_cast<int>(reference.size()), count) << n;
    CD::crystal_data.current_space_group_symbol = std::to_string(n);
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << line;
    const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
    vx::rt::Vec<CS::Space_Group> sub(100);
    int found = 0;
    CS::Translationengleiche_Subgroups(g, sub, found);
    EXPECT_FALSE(CS::Symmetry_Error) << n << CS::Symmetry_Error_Message.view();
    std::vector<std::string> seen;
    for (int s = 1; s <= found; ++s) {
      const CS::Space_Group& h = sub(s);
      std::vector<int> codes;
      for (int k = 1; k <= h.Multiplicity / std::max(h.Centring_Count, 1); ++k) {
        const vx::rt::M3<int>& r = h.Operators(k).Rotation;
        int c = 0;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) c = 3 * c + r(i, j) + 1;
        codes.push_back(c);
      }
      std::sort(codes.begin(), codes.end());
      codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
      std::string text;
      for (int c : codes) text.append(text.empty() ? "" : ",").append(std::to_string(c));
      EXPECT_TRUE(std::find(reference.begin(), reference.end(), text) != reference.end())
          << "group " << n << ": " << h.HM_Symbol.view() << " {" << text << "}";
      EXPECT_TRUE(std::find(seen.begin(), seen.end(), text) == seen.end()) << "group " << n << ": twice " << text;
      seen.push_back(text);
    }
    EXPECT_EQ(found, count) << n;
  }
  EXPECT_EQ(rows, 230);
}

INSTANTIATE_TEST_SUITE_P(Slices, TabrixTSubgroupsTest, ::testing::Range(0, T_Subgroup_Slices),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

TEST_F(TabrixSpaceGroupReportTest, ReducedSetLinesAndTheOperatorList) {
  const Lines l = Report("P 6/m m m", {"SG_INFO"});
  EXPECT_TRUE(Has(l, "     9: (20)   m ( x,2x, z) --> (-x+y,   y, z) + {  0.0000  0.0000  0.0000}"));
  EXPECT_TRUE(Has(l, "     2: ( 6)  6+ ( 0, 0, z) --> ( x-y, x  , z) + {  0.0000  0.0000  0.0000}"));
  EXPECT_TRUE(Has(Report("P m m 2", {"SG_INFO"}),
                  "     2: (28)   m ( 0, y, z) -->     (-x, y, z) + {  0.0000  0.0000  0.0000}"));
  // The group's 24 operators are the operator list, their matrices read from their texts.
  const auto& ops = CD::crystal_data.symmetry_operators;
  (void)Report("P 6/m m m");
  ASSERT_EQ(ops.size(), 24u);
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  for (int i = 1; i <= 24; ++i) {
    const auto& op = ops[static_cast<std::size_t>(i - 1)];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(op.rotation[r][c], static_cast<float>(g.Operators(i).Rotation(r + 1, c + 1)));
      EXPECT_FLOAT_EQ(op.translation[r], g.Operators(i).Translation(r + 1));
    }
  }
  // F m -3 m: all 192 operators, with their centring translations.
  (void)Report("F m -3 m");
  EXPECT_EQ(ops.size(), 192u);
  EXPECT_FLOAT_EQ(ops.back().translation[0] + ops.back().translation[1] + ops.back().translation[2], 1.f);
}

TEST_F(TabrixSpaceGroupReportTest, ExtinctionsSubgroupsAndAWrongSymbol) {
  const Lines cubic = Report("P m -3 m", {"SG_EXTI"});
  EXPECT_TRUE(Has(cubic, "     > h,k,l permutable."));
  EXPECT_TRUE(Has(Report("P 21 3", {"SG_EXTI"}), "     > h,k,l cyclically permutable !!"));
  EXPECT_FALSE(Has(Report("P 4/m m m", {"SG_EXTI"}), "     > h,k,l permutable."));
  const Lines sub = Report("P 2/m", {"SG_INFO", "SG_EXTI", "SG_SUB"}, true);
  const auto title = std::find(sub.begin(), sub.end(), "     => LIST of Translationengleische Subgroups:");
  ASSERT_TRUE(title != sub.end());
  int subgroups = 0;
  for (auto it = title + 2; it != sub.end() && it->rfind("     => ", 0) == 0 && it->find("Index") != std::string::npos; ++it) {
    ++subgroups;
  }
  EXPECT_EQ(subgroups, 5);  // P 1, P -1, P 1 2 1, the group itself (index 1) and P 1 m 1
  // P 6/m m m has 54 t-subgroups: all of them are listed, none cut at an earlier room of 48.
  const Lines hexagonal = Report("P 6/m m m", {"SG_SUB"}, true);
  EXPECT_EQ(std::count_if(hexagonal.begin(), hexagonal.end(),
                          [](const std::string& s) { return s.find(" Index: [") != std::string::npos; }),
            54);
  const Lines bad = Report("Q 7");
  EXPECT_EQ(bad, (Lines{"   ", "   >>> Erroneous space group !!!", "   "}));
}

// Every symbol of the setting table, with its setting written :R, :H, :1 or :2, with or without a blank before the
// colon and in the letter case a user types, gives the table's own group; a setting the table does not have for a
// symbol is refused in one line, never built as a group without a number.
TEST_F(TabrixSpaceGroupReportTest, EverySettingOfTheTableGivesItsTableGroup) {
  const auto& table = ORVL_Symmetry_Tables::Reference_Setting_Table();
  struct Expect {
    std::string symbol;
    int number;
    std::string hall;
  };
  std::vector<Expect> cases;
  int suffixed = 0;
  for (int d = 1; d <= table.size(); ++d) {
    const ORVL_Symmetry_Tables::Setting_Entry& e = table(d);
    const std::string hm = vx::rt::trim(e.HM_Symbol.view()), code = vx::rt::trim(e.Setting_Code.view());
    const std::string hall = vx::rt::trim(e.Hall_Symbol.view());
    const std::size_t colon = hm.find(':');
    // A symbol given to an earlier row stands for that one: only the first row of each symbol is asked for.
    if (ORVL_Symmetry_Tables::Reference_Row_Of_HM(hm) != d) continue;
    std::vector<std::string> forms;
    if (colon != std::string::npos) {
      const std::string base = hm.substr(0, colon), suffix = hm.substr(colon + 1);
      forms = {base + ":" + suffix, base + " :" + suffix, vx::rt::lower(base) + " :" + vx::rt::lower(suffix)};
      ++suffixed;
    } else if (!code.empty() && (code.front() == '2' || code == "H")) {
      const std::string suffix(1, code.front());
      forms = {hm, hm + ":" + suffix, hm + " :" + suffix, vx::rt::lower(hm) + " :" + vx::rt::lower(suffix)};
      ++suffixed;
    } else {
      forms = {hm};
    }
    for (const std::string& f : forms) cases.push_back({f, e.IT_Number, hall});
  }
  EXPECT_GE(suffixed, 2 * 7 + 2 * 24);  // at least the seven rhombohedral groups and the 24 of two origins, both ways
  for (const Expect& c : cases) {
    CD::crystal_data.current_space_group_symbol = c.symbol;
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    std::string message;
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group(&message)) << c.symbol << ": " << message;
    const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
    EXPECT_EQ(g.Number, c.number) << c.symbol;
    EXPECT_EQ(vx::rt::trim(g.Hall_Symbol.view()), c.hall) << c.symbol;
  }
  // A blank before :R, and :H, as the report gives them.
  for (const char* symbol : {"R -3 c :R", "R -3 c:H"}) {
    const Lines l = Report(symbol);
    EXPECT_TRUE(Has(l, "                   IT # : 167")) << symbol;
  }
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, 36);  // hexagonal axes
  EXPECT_EQ(vx::rt::trim(Tabrix_Space_Group::current_space_group.Hall_Symbol.view()), "-R 3 2\"c");
  Report("R -3 c :R");
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, 12);
  // Settings the table lacks: SG refuses them in one line and keeps the group it had.
  bool kept = false;
  Capture(6, [&] { kept = Tabrix_Crystal_Data_Keywords::space_group_keyword("SG R -3 c :R"); });
  ASSERT_TRUE(kept);
  for (const char* symbol : {"R -3 c:Q", "R -3 c :2", "P 4/n:3", "P 1:2", "P 1 :H", "P m -3 m:1", "R -3 c:",
                             "Fd-3q:2"}) {
    bool taken = true;
    const Lines l = Capture(6, [&] { taken = Tabrix_Crystal_Data_Keywords::space_group_keyword(std::string("SG ") + symbol); });
    EXPECT_FALSE(taken) << symbol;
    EXPECT_EQ(l, (Lines{"   ", "    > SPACE GROUP : " + std::string(symbol), "   ", "   >>> Erroneous space group !!!",
                        "   "}))
        << symbol;
    EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "R -3 c :R") << symbol;
  }
  // The compact spelling of a setting the table holds is that setting.
  EXPECT_TRUE(Has(Report("Fd-3m:2"), "                   IT # : 227"));
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, 192);
  EXPECT_EQ(vx::rt::trim(Tabrix_Space_Group::current_space_group.Hall_Symbol.view()), "-F 4vw 2vw 3");
  // A symbol that names no group is taken as written and the report says so, never building it.
  EXPECT_EQ(Report("Q 9 z"), (Lines{"   ", "   >>> Erroneous space group !!!", "   "}));
}

// Rhombohedral axes: every :R row of the table lists its conditions in its own three indices, never the hexagonal
// zones and rows in four. The conditions are those of International Tables Vol. A for each group on rhombohedral
// axes (R 3 c and R -3 c: hhl l=2n, hkk h=2n, hkh k=2n; the others none), and they are checked against the
// absences of the group's own operators: a reflection h is absent when an operator keeps it (hR = h) with a phase
// h.t that is not whole.
TEST_F(TabrixSpaceGroupReportTest, TheConditionsOnRhombohedralAxesAreInTheirOwnIndices) {
  struct Case {
    std::string symbol;
    std::vector<int> conditions;
  };
  const std::vector<Case> cases = {{"R 3:R", {}},   {"R -3:R", {}},  {"R 3 2:R", {}},           {"R 3 m:R", {}},
                                   {"R 3 c:R", {25, 26, 27}},        {"R -3 m:R", {}},          {"R -3 c:R", {25, 26, 27}}};
  int rows = 0;
  const auto& table = ORVL_Symmetry_Tables::Reference_Setting_Table();
  for (int d = 1; d <= table.size(); ++d) rows += vx::rt::trim(table(d).Setting_Code.view()) == "R" ? 1 : 0;
  EXPECT_EQ(rows, static_cast<int>(cases.size()));  // every :R row of the table
  const std::function<bool(int, int, int)> odd_in[] = {
      [](int h, int k, int l) { return h == k && l % 2 != 0; },  // #25 (h h l) l=2n
      [](int h, int k, int l) { return k == l && h % 2 != 0; },  // #26 (h k k) h=2n
      [](int h, int k, int l) { return h == l && k % 2 != 0; },  // #27 (h k h) k=2n
  };
  for (const Case& c : cases) {
    const Lines l = Report(c.symbol, {"SG_EXTI"});
    std::vector<int> listed;
    for (const std::string& line : l) {
      const std::string t = vx::rt::adjustl(line);
      if (t.size() > 4 && t[0] == '#' && t[3] == ':') listed.push_back(std::stoi(t.substr(1, 2)));
    }
    EXPECT_EQ(listed, c.conditions) << c.symbol;
    const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
    ASSERT_EQ(vx::rt::trim(g.Lattice_Letter.view()), "P") << c.symbol;  // primitive on these axes
    for (int h = -6; h <= 6; ++h) {
      for (int k = -6; k <= 6; ++k) {
        for (int m = -6; m <= 6; ++m) {
          bool absent = false;
          for (int o = 1; o <= g.Multiplicity; ++o) {
            const CS::Symmetry_Operator& op = g.Operators(o);
            const std::array<int, 3> x{h, k, m};
            bool kept = true;
            for (int j = 1; j <= 3; ++j) kept = kept && x[0] * op.Rotation(1, j) + x[1] * op.Rotation(2, j) + x[2] * op.Rotation(3, j) == x[static_cast<std::size_t>(j - 1)];
            const float phase = static_cast<float>(h) * op.Translation(1) + static_cast<float>(k) * op.Translation(2) +
                                static_cast<float>(m) * op.Translation(3);
            absent = absent || (kept && std::fabs(phase - std::round(phase)) > 1.0e-3f);
          }
          bool predicted = false;
          for (int n : c.conditions) predicted = predicted || odd_in[n - 25](h, k, m);
          EXPECT_EQ(absent, predicted) << c.symbol << " " << h << " " << k << " " << m;
        }
      }
    }
  }
}

}  // namespace
