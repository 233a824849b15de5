// The magnetic calculator's six listings: the current group, its operators, a database entry, a family, a crystal system, an orbit.
#include "core/Kolorgrp_Listings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Kolorgrp_Actions.hpp"
#include "kolorgrp_test_support.hpp"
#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace fs = std::filesystem;
namespace KA = Kolorgrp_Actions;
namespace KL = Kolorgrp_Listings;
namespace MD = ORVL_Magnetic_Database;
using kolorgrp_test::Listing_Lines;

namespace {

// The run these cases share, as the window would own it.
KA::Session session;

std::string Fixture_Path(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/kolorgrp/" + name;
}

struct Reference_Group {
  int n = 0;
  std::string bns, og;
  int type = 0, parent = 0, operators = 0;
};

const std::vector<Reference_Group>& Reference() {
  static const std::vector<Reference_Group> table = [] {
    std::vector<Reference_Group> t;
    std::ifstream in(Fixture_Path("spglib_magnetic_groups.txt"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream w(line);
      Reference_Group g;
      w >> g.n >> g.bns >> g.og >> g.type >> g.parent >> g.operators;
      t.push_back(g);
    }
    return t;
  }();
  return table;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The entries of a family or system listing: (count, group) and the group's words, the transformation lines apart.
struct Entry {
  int count = 0, group = 0;
  std::string bns, og;
  int type = 0;
  bool transformation_follows = false;
};
std::vector<Entry> Entries(const std::string& number_label) {
  std::vector<Entry> e;
  for (const std::string& l : Listing_Lines()) {
    if (l.rfind("           OG-BNS transformation: ", 0) == 0) {
      EXPECT_FALSE(e.empty());
      if (!e.empty()) e.back().transformation_follows = true;
      continue;
    }
    if (l.rfind("  #", 0) != 0) continue;
    Entry x;
    x.count = std::stoi(l.substr(3, 4));
    EXPECT_EQ(l.substr(7, number_label.size()), number_label) << l;
    x.group = std::stoi(l.substr(7 + number_label.size(), 4));
    x.bns = l.substr(7 + number_label.size() + 4 + 6, 12);
    x.bns.erase(x.bns.find_last_not_of(' ') + 1);
    const size_t og = l.find("  OG: ");
    x.og = l.substr(og + 6, 12);
    x.og.erase(x.og.find_last_not_of(' ') + 1);
    x.type = l.back() - '0';
    e.push_back(x);
  }
  return e;
}

class KolorgrpListingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolorgrp_test::Load_Database();
    ASSERT_EQ(Reference().size(), 1651u);
  }
};

// Each crystal system and type choice lists exactly spglib's groups of that system and type, in database order,
// numbered from 1, with the transformation line under each type-4 group.
TEST_F(KolorgrpListingsTest, EverySystemAndTypeListsTheReferenceGroups) {
  for (int system = 1; system <= 7; ++system)
    for (int choice = 1; choice <= 5; ++choice) {
      KL::list_magnetic_groups(system, choice);
      const auto& range = KL::crystal_system_range(system);
      const std::vector<std::string> lines = Listing_Lines();
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[0], "");
      const std::string name(range.name);
      EXPECT_EQ(lines[1], choice == 1 ? " List of Magnetic Space Group of all types for Crystal System: " + name
                                      : " List of Magnetic Space Group of type: " + std::to_string(choice - 1) +
                                            " for Crystal System: " + name);
      EXPECT_EQ(lines[2], " " + std::string(71, '='));
      std::vector<int> expected;
      for (const Reference_Group& g : Reference())
        if (g.n >= range.first && g.n <= range.last && (choice == 1 || g.type == choice - 1)) expected.push_back(g.n);
      const std::vector<Entry> got = Entries(" -> Number: ");
      std::vector<int> groups;
      for (size_t i = 0; i < got.size(); ++i) {
        const Entry& e = got[i];
        const Reference_Group& r = Reference()[static_cast<size_t>(e.group - 1)];
        groups.push_back(e.group);
        EXPECT_EQ(e.count, static_cast<int>(i) + 1);
        EXPECT_EQ(std::tie(e.bns, e.og, e.type), std::tie(r.bns, r.og, r.type)) << "group " << e.group;
        EXPECT_EQ(e.transformation_follows, e.type == 4) << "group " << e.group;
      }
      // The listings of all orthorhombic and all tetragonal groups pass the listing's capacity: they stop at the
      // last whole entry with the notice of the cut.
      const bool cut = Listing_Text::was_cut();
      EXPECT_EQ(cut, (system == 3 || system == 4) && choice == 1) << "system " << system << " choice " << choice;
      if (cut) {
        EXPECT_EQ(lines.back(), Listing_Text::Cut_Notice);
        ASSERT_LT(groups.size(), expected.size());
        ASSERT_GT(groups.size(), expected.size() - 40);
        expected.resize(groups.size());
      }
      EXPECT_EQ(groups, expected) << "system " << system << " choice " << choice;
      if (system == 1) {
        EXPECT_LE(got.size(), 7u);
      }
    }
  // The triclinic type-4 transformation line in full.
  KL::list_magnetic_groups(1, 5);
  EXPECT_EQ(Listing_Lines()[5], "           OG-BNS transformation: (0,0,0; a,b,2c)");
}

TEST_F(KolorgrpListingsTest, FamiliesListTheGroupsOfTheParentNumberInTheirNumbering) {
  struct Case {
    std::string text;
    KL::Numbering numbering;
    std::string prefix;  // of the numbers listed; empty: none
  };
  const std::vector<Case> cases = {
      {"62", KL::Numbering::BNS, "62."},   {" 62  ", KL::Numbering::OG, "62."},
      {"Pnma", KL::Numbering::BNS, "62."}, {"Pnma", KL::Numbering::OG, "62."},
      {"P_S1", KL::Numbering::BNS, "1."},
      // A BNS symbol that is no OG symbol matches nothing there.
      {"P_S1", KL::Numbering::OG, ""},     {"Pxyz", KL::Numbering::BNS, ""},
  };
  for (const Case& c : cases) {
    const bool bns = c.numbering == KL::Numbering::BNS;
    KL::list_magnetic_family(c.text, c.numbering);
    const std::vector<std::string> lines = Listing_Lines();
    ASSERT_GE(lines.size(), 3u);
    std::string trimmed = c.text;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    EXPECT_EQ(lines[1], (bns ? " List of the BNS Family of Magnetic Space Group: "
                             : " List of the OG Family of Magnetic Space Group: ") +
                            trimmed);
    EXPECT_EQ(lines[2], " " + std::string(56, '='));
    std::vector<int> expected, groups;
    for (const Reference_Group& g : Reference())
      if (!c.prefix.empty() && (bns ? g.bns : g.og).rfind(c.prefix, 0) == 0) expected.push_back(g.n);
    int count = 0;
    for (const Entry& e : Entries(" -> Group Number: ")) {
      groups.push_back(e.group);
      EXPECT_EQ(e.count, ++count);
      EXPECT_EQ(e.transformation_follows, e.type == 4);
    }
    EXPECT_EQ(groups, expected) << c.text;
  }
  // The entry line's layout, its type label wider than the system listing's.
  KL::list_magnetic_family("62", KL::Numbering::BNS);
  EXPECT_EQ(Listing_Lines()[4],
            "  #   1 -> Group Number:  539 BNS: 62.441       Pnma            OG: 62.1.502     Pnma              Type:1");
}

// Go! for ten groups of types 1 to 4: spglib's numbers and operator count, and its operators as sets in the
// standard setting (translations modulo the lattice).
TEST_F(KolorgrpListingsTest, GoGivesTheReferenceGroupsAndOperators) {
  std::ifstream in(Fixture_Path("spglib_magnetic_operators.txt"));
  std::map<int, std::set<std::string>> expected;
  int group = 0;
  const auto key = [](const vx::rt::M3<int>& r, double t1, double t2, double t3, int tr) {
    std::ostringstream s;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) s << r(i, j) << ' ';
    for (double t : {t1, t2, t3}) {
      double f = t - std::floor(t + 1e-6);
      if (std::abs(f) < 1e-4) f = 0.0;
      s << std::lround(f * 1000.0) << ' ';
    }
    s << tr;
    return s.str();
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> w = Words(line);
    if (w[0] == "group") {
      group = std::stoi(w[1]);
      continue;
    }
    vx::rt::M3<int> r{};
    for (int i = 0; i < 9; ++i) r(i / 3 + 1, i % 3 + 1) = std::stoi(w[static_cast<size_t>(i)]);
    expected[group].insert(key(r, std::stod(w[9]), std::stod(w[10]), std::stod(w[11]), std::stoi(w[12])));
  }
  ASSERT_EQ(expected.size(), 10u);
  std::set<int> types;
  for (const auto& [n, ops] : expected) {
    std::string error;
    ASSERT_TRUE(KA::set_group(session, std::to_string(n), "a,b,c;0,0,0", error)) << n << ": " << error;
    const auto& g = session.group;
    const Reference_Group& r = Reference()[static_cast<size_t>(n - 1)];
    types.insert(r.type);
    EXPECT_EQ(g.Shubnikov_Number, n);
    EXPECT_EQ(g.BNS_Number_Text.trimmed(), r.bns);
    EXPECT_EQ(g.OG_Number_Text.trimmed(), r.og);
    EXPECT_EQ(g.Multiplicity, r.operators) << n;
    std::set<std::string> got;
    for (int i = 1; i <= g.Multiplicity; ++i) {
      const auto& op = g.Operators(i);
      got.insert(key(op.Rotation, static_cast<double>(op.Translation(1)), static_cast<double>(op.Translation(2)),
                     static_cast<double>(op.Translation(3)),
                     static_cast<int>(std::lround(g.Magnetic_Operators(i).Time_Reversal))));
    }
    EXPECT_EQ(got, ops) << "group " << n;
  }
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
}

// The BNS and OG numbers the listings print name their group as its symbol does; the magnetic point group is read
// off the BNS symbol, a type-4 group's grey.
TEST_F(KolorgrpListingsTest, ANumberTheListingsShowNamesItsGroupWithItsPointGroup) {
  const struct {
    const char* given;
    const char* bns;
    const char* point;
  } cases[] = {
      {"62.448", "Pn'ma'", "m'mm'"},        {"62.8.509", "Pn'ma'", "m'mm'"},  {"Pnma1'", "Pnma1'", "mmm1'"},
      {"14.79", "P2_1'/c'", "2'/m'"},       {"P6_3'/m'm'c", "P6_3'/m'm'c", "6'/m'm'm"},
      {"I4_1/a", "I4_1/a", "4/m"},          {"14.82", "P_c2_1/c", "2/m1'"}, {"1.3", "P_S1", "11'"},
  };
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(KA::set_group(session, c.given, "", error)) << c.given << ": " << error;
    EXPECT_EQ(session.group.BNS_Symbol_Text.trimmed(), c.bns) << c.given;
    EXPECT_EQ(KA::magnetic_point_group(session.group), c.point) << c.given;
  }
  // A number that is no group's is still refused by the library.
  std::string error;
  EXPECT_FALSE(KA::set_group(session, "62.999", "", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(KA::magnetic_point_group(ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type{}), "");
}

TEST_F(KolorgrpListingsTest, OperatorLinesCarryTheTimeInversionAndThePrimedSymbol) {
  // Before any group: the heading only.
  KL::write_magnetic_operators(ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type{});
  // The title keeps the blank that the empty symbol follows.
  EXPECT_EQ(Listing_Text::shown(), "\r\n Full List of Symmetry Operators and Symbols of Group: \r\n " +
                                       std::string(66, '=') + "\r\n\r\n");
  std::string error;
  ASSERT_TRUE(KA::set_group(session, "P11'", "", error)) << error;
  KL::write_magnetic_operators(session.group);
  const std::string shown = Listing_Text::shown();
  EXPECT_FALSE(shown.ends_with("\r\n"));
  const std::vector<std::string> lines = Listing_Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], " Full List of Symmetry Operators and Symbols of Group: P11'");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "SymmOp   1:  x,y,z, 1                       Symbol: 1");
  EXPECT_EQ(lines[6], "SymmOp   2:  x,y,z,-1                       Symbol: 1'");
  // A primed symbol of several words takes its prime before the first blank; every operator has its line.
  ASSERT_TRUE(KA::set_group(session, "1651", "", error)) << error;
  KL::write_magnetic_operators(session.group);
  const std::vector<std::string> big = Listing_Lines();
  ASSERT_EQ(big.size(), 5u + 96u);
  int primed = 0;
  for (int i = 1; i <= 96; ++i) {
    const std::string& l = big[static_cast<size_t>(4 + i)];
    EXPECT_EQ(l.substr(0, 13), "SymmOp" + std::string(i < 10 ? "   " : "  ") + std::to_string(i) + ":  ") << l;
    EXPECT_EQ(l.substr(44, 8), "Symbol: ") << l;
    const bool reversed = session.group.Magnetic_Operators(i).Time_Reversal < 0.0f;
    const std::string field = l.substr(13, 31);
    EXPECT_NE(field.find(reversed ? ",-1" : ", 1"), std::string::npos) << l;
    const std::string symbol = l.substr(52);
    const size_t blank = symbol.find(' ');
    const std::string first = symbol.substr(0, blank);
    EXPECT_EQ(first.back() == '\'', reversed) << l;
    primed += reversed;
  }
  EXPECT_EQ(primed, 48);
}

TEST_F(KolorgrpListingsTest, TheGroupListingShowsTheSettingAndTheCentrings) {
  KL::show_magnetic_group(ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type{});
  EXPECT_EQ(Listing_Text::shown(), "\r\nSetting: \r\n\r\n");
  std::string error;
  ASSERT_TRUE(KA::set_group(session, "7", "a,b,c;0,0,0", error)) << error;  // P_S-1: one anti-centring vector
  KL::show_magnetic_group(session.group);
  const std::vector<std::string> l = Listing_Lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[1], "Setting: a,b,c;0,0,0");
  EXPECT_EQ(l[3], "   Anti-centring vector #   1   (0,0,1/2)");
  ASSERT_TRUE(KA::set_group(session, "1651", "a,b,c;0,0,0", error)) << error;
  KL::show_magnetic_group(session.group);
  EXPECT_EQ(Listing_Lines()[3], "   Lattice centring vector #   1   (1/2,1/2,1/2)");
}

// The full information equals write_magnetic_data written to a file directly; the scratch file is gone after.
TEST_F(KolorgrpListingsTest, FullInformationIsTheDatabaseWriterThroughAScratchFile) {
  const auto scratch_files = [] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
      n += e.path().filename().string().rfind("kolorgrp_full_info_", 0) == 0;
    return n;
  };
  const int before = scratch_files();
  const fs::path dir = fs::temp_directory_path() / ("kolorgrp_listings_" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    std::string setting;
    bool og;
  };
  for (const Case& c : {Case{"a,b,c;0,0,0", false}, Case{"a,b,c;1/2,0,0", false}, Case{"a,b,c;0,0,0", true}}) {
    std::string error;
    ASSERT_TRUE(KA::full_information(1651, c.setting, c.og, error)) << error;
    const std::vector<std::string> got = Listing_Lines();
    const std::string file = (dir / "direct.txt").string();
    const int unit = vx::rt::free_unit();
    ASSERT_TRUE(vx::rt::open(unit, file, {"replace", "write", "asis", "formatted"}).ok());
    const std::optional<std::string_view> og = c.og ? std::optional<std::string_view>("OG") : std::nullopt;
    if (c.setting == "a,b,c;0,0,0") {
      MD::write_magnetic_data(1651, unit, std::nullopt, std::nullopt, std::nullopt, og);
    } else {
      vx::rt::M3<float> m{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
      MD::write_magnetic_data(1651, unit, m, vx::rt::V3<float>{0.5f, 0.f, 0.f}, true, og);
    }
    ASSERT_TRUE(vx::rt::close(unit).ok());
    std::vector<std::string> expected = {"", " Full information on Magnetic Space Group: 230.149     ",
                                         " " + std::string(49, '='), ""};
    for (std::string s : vxtest::ReadLines(file)) {
      s.erase(s.find_last_not_of(' ') + 1);
      expected.push_back(s.substr(0, 180));
    }
    EXPECT_EQ(got, expected) << c.setting;
    EXPECT_GT(got.size(), 40u);
  }
  EXPECT_EQ(scratch_files(), before);
  fs::remove_all(dir);
  // A number outside the database, or a setting that cannot be read: a message, no listing.
  Listing_Text::start("kept");
  for (int n : {0, 1652, -3}) {
    std::string error;
    EXPECT_FALSE(KA::full_information(n, "a,b,c;0,0,0", false, error));
    EXPECT_EQ(error, "Bad Magnetic Space Group Number");
  }
  std::string error;
  EXPECT_FALSE(KA::full_information(5, "2a,b,c", false, error)) << Listing_Text::shown();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Listing_Text::shown(), "kept");
  EXPECT_EQ(scratch_files(), before);
}

// Orbits against numpy on spglib's operators, as sets of positions with their moments, to 1e-5.
TEST_F(KolorgrpListingsTest, OrbitsAreTheReferenceOrbits) {
  std::ifstream in(Fixture_Path("spglib_magnetic_orbits.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  size_t k = 0;
  int orbits = 0, current = 0;
  while (k < lines.size()) {
    const std::vector<std::string> head = Words(lines[k++]);
    ASSERT_EQ(head[0], "orbit");
    const int n = std::stoi(head[1]);
    const size_t count = std::stoul(head[8]);
    std::vector<std::vector<double>> expected;
    for (size_t i = 0; i < count; ++i) {
      std::vector<double> v;
      for (const std::string& w : Words(lines[k++])) v.push_back(std::stod(w));
      expected.push_back(v);
    }
    std::string error;
    if (n != current) {
      ASSERT_TRUE(KA::set_group(session, std::to_string(n), "", error)) << error;
    }
    current = n;
    std::string atom;
    for (int i = 2; i <= 7; ++i) atom += head[static_cast<size_t>(i)] + " ";
    ASSERT_TRUE(KL::write_magnetic_orbit(atom, session.group, error)) << error;
    const std::vector<std::string> l = Listing_Lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[1], "  Equivalent positions and moments of the atom provided in Orbit of an Atom");
    EXPECT_EQ(l[2], "  " + std::string(73, '='));
    ASSERT_EQ(l.size(), 4 + count) << "group " << n << " atom " << atom;
    std::vector<bool> matched(count, false);
    for (size_t i = 4; i < l.size(); ++i) {
      EXPECT_EQ(l[i].substr(3, 2), ": ");
      EXPECT_EQ(l[i].substr(35, 5), "  M= ");
      std::vector<double> v;
      for (size_t c = 0; c < 6; ++c) v.push_back(std::stod(l[i].substr(c < 3 ? 5 + 10 * c : 40 + 10 * (c - 3), 10)));
      bool found = false;
      for (size_t e = 0; e < count && !found; ++e) {
        bool same = !matched[e];
        for (size_t c = 0; c < 6 && same; ++c) {
          double d = v[c] - expected[e][c];
          if (c < 3) d -= std::round(d);
          same = std::abs(d) < 1e-5;
        }
        if (same) matched[e] = found = true;
      }
      EXPECT_TRUE(found) << "group " << n << ": " << l[i];
    }
    ++orbits;
  }
  EXPECT_EQ(orbits, 10);
  std::string error;
  Listing_Text::start("kept");
  for (const char* bad : {"Enter coordinates & moments in this field as 6 real numbers", "0.1 0.2 0.3 1 2", ""}) {
    EXPECT_FALSE(KL::write_magnetic_orbit(bad, session.group, error));
    EXPECT_EQ(error, "The coordinates in (x,y,z)-field are not correct!");
  }
  EXPECT_EQ(Listing_Text::shown(), "kept");
}

}  // namespace

namespace {

// Go! by number over a spread of the database (each system's first and last group and every 40th), against spglib:
// the numbers the fields and listings show and the general multiplicity. Every Go! reads the database file again,
// as the library's group setter does, which takes seconds under the sanitizers: the rows are split into parts.
constexpr int Go_Slices = 4;

std::vector<int> Go_Rows() {
  std::vector<int> rows;
  for (int s = 1; s <= 7; ++s) {
    rows.push_back(KL::crystal_system_range(s).first);
    rows.push_back(KL::crystal_system_range(s).last);
  }
  for (int n = 20; n <= 1651; n += 40) rows.push_back(n);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

class KolorgrpGoTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { kolorgrp_test::Load_Database(); }
};

void Expect_Go_Shows_The_Reference(int n) {
  std::string error;
  ASSERT_TRUE(KA::set_group(session, std::to_string(n), "a,b,c;0,0,0", error)) << n << ": " << error;
  const auto& g = session.group;
  const Reference_Group& r = Reference()[static_cast<size_t>(n - 1)];
  EXPECT_EQ(g.Shubnikov_Number, n);
  EXPECT_EQ(g.BNS_Number_Text.trimmed(), r.bns) << n;
  EXPECT_EQ(g.OG_Number_Text.trimmed(), r.og) << n;
  EXPECT_EQ(g.Magnetic_Group_Type, r.type) << n;
  EXPECT_EQ(g.Multiplicity, r.operators) << n;
}

TEST_P(KolorgrpGoTest, GoByNumberShowsTheReferenceNumbersAndMultiplicity) {
  const std::vector<int> rows = Go_Rows();
  ASSERT_EQ(rows.size(), 54u);
  for (size_t k = static_cast<size_t>(GetParam()); k < rows.size(); k += Go_Slices) Expect_Go_Shows_The_Reference(rows[k]);
}

INSTANTIATE_TEST_SUITE_P(Slices, KolorgrpGoTest, ::testing::Range(0, Go_Slices));

// Go! by number for every group of the database: a long case (the spread above covers the same code under the
// sanitizers), run in the optimised tree, where a Go! takes some 70 ms.
constexpr int Every_Go_Slices = 8;

class KolorgrpEveryGoTest : public KolorgrpGoTest {};

TEST_P(KolorgrpEveryGoTest, GoByNumberShowsTheReferenceNumbersAndMultiplicityForEveryGroup) {
  ASSERT_EQ(Reference().size(), 1651u);
  for (int n = 1 + GetParam(); n <= 1651; n += Every_Go_Slices) Expect_Go_Shows_The_Reference(n);
}

INSTANTIATE_TEST_SUITE_P(Slices, KolorgrpEveryGoTest, ::testing::Range(0, Every_Go_Slices));

}  // namespace
