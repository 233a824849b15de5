// The space-group calculator against cctbx: every group by number and by Hall symbol, and the Wyckoff positions of each number.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Listing_Text.hpp"
#include "Opcalq_Main.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "opcalq_test_support.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace OM = Opcalq_Main;

namespace {

// The run the window would own, renewed where a case starts one.
Opcalq_Session::Session session;

std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, c)) out.push_back(part);
  if (!s.empty() && s.back() == c) out.emplace_back();
  return out;
}

struct Reference {
  std::vector<std::string> group;  // given, number, Hall, system, Laue, point group, lattice, order_z, order_p, centric
  std::set<std::string> operators;
  // The Hermann-Mauguin reading of a Hall text that cctbx reads as both; empty group otherwise.
  std::vector<std::string> alternative_group;
  std::set<std::string> alternative_operators;
  bool by_number = false;
  std::string wyckoff;  // "letter multiplicity;..." from the last special letter (the numbers' records only)
};

std::vector<Reference> Read_References() {
  std::ifstream f(VX_TEST_DATA_DIR "/programs/opcalq/groups_reference.txt");
  std::vector<Reference> refs;
  for (std::string line; std::getline(f, line);) {
    if (line.rfind("G|", 0) == 0) {
      refs.emplace_back();
      refs.back().group = Split(line.substr(2), '|');
    } else if (line.rfind("O|", 0) == 0 && !refs.empty()) {
      for (const std::string& op : Split(line.substr(2), ';')) refs.back().operators.insert(op);
    } else if (line.rfind("A|", 0) == 0 && !refs.empty()) {
      refs.back().alternative_group = Split(line.substr(2), '|');
    } else if (line.rfind("B|", 0) == 0 && !refs.empty()) {
      for (const std::string& op : Split(line.substr(2), ';')) refs.back().alternative_operators.insert(op);
    } else if (line.rfind("W|", 0) == 0 && !refs.empty()) {
      refs.back().by_number = true;
      refs.back().wyckoff = line.substr(2);
    }
  }
  return refs;
}

using opcalq_test::Field;
using opcalq_test::Integer;

// The current group's operators as cctbx's records write them: rotation rows, translations in twelfths modulo 12.
std::set<std::string> Library_Operators() {
  std::set<std::string> s;
  const auto& g = session.group;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const auto& op = g.Operators(k);
    std::string t;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) t += std::to_string(op.Rotation(i, j)) + " ";
    for (int i = 1; i <= 3; ++i) {
      int v = static_cast<int>(std::lround(op.Translation(i) * 12.0f)) % 12;
      if (v < 0) v += 12;
      t += std::to_string(v) + (i < 3 ? " " : "");
    }
    s.insert(t);
  }
  return s;
}

// The library names the point group and Laue class in their orientation ("-4m2", "-31m", "312"); cctbx names
// their types.
std::string Point_Group_Type(std::string s) {
  static const std::vector<std::pair<std::string, std::string>> Oriented{
      {"-4m2", "-42m"}, {"-31m", "-3m"}, {"-3m1", "-3m"}, {"312", "32"}, {"321", "32"},
      {"31m", "3m"},    {"3m1", "3m"},   {"-6m2", "-62m"}, {"2mm", "mm2"}, {"m2m", "mm2"}};
  // The Laue class of a rhombohedral group on rhombohedral axes carries the axes' letter.
  if (s.size() > 2 && s.substr(s.size() - 2) == " R") s.resize(s.size() - 2);
  for (const auto& [oriented, type] : Oriented)
    if (s == oriented) return type;
  return s;
}

// The letters and multiplicities of the Wyckoff listing, in its order.
std::string Listed_Wyckoff() {
  std::string out;
  const std::vector<std::string> lines = vxtest::SplitCrLf(Listing_Text::shown());
  for (size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].size() < 15 || lines[i][14] == ' ') continue;
    if (!out.empty()) out += ";";
    out += std::string(1, lines[i][14]) + " " + vx::rt::trim(vx::rt::adjustl(lines[i].substr(4, 3)));
  }
  return out;
}

class OpcalqReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    session.group = {};
    OM::open_main_window();
  }
  void TearDown() override { T::reset(); }
};

TEST_F(OpcalqReferenceTest, EveryGroupByNumberAndHallSymbolAgreesWithCctbx) {
  const std::vector<Reference> refs = Read_References();
  ASSERT_EQ(refs.size(), 760u);
  for (const Reference& r : refs) {
    ASSERT_EQ(r.group.size(), 10u);
    const std::string& given = r.group[0];
    K::WDialogSelect(OM::Main_Dialog);
    K::WDialogPutString(1008, given);
    const size_t boxes = T::boxes().size();
    OM::symmetry_tab_dispatch(session, 1009);
    ASSERT_EQ(T::boxes().size(), boxes) << given << ": " << T::last_box().text;
    // The library decides how it reads the text: the reading whose group it built is the reference.
    const std::set<std::string> built = Library_Operators();
    const bool alternative = !r.by_number && built != r.operators && built == r.alternative_operators;
    const std::vector<std::string>& ref = alternative ? r.alternative_group : r.group;
    ASSERT_EQ(ref.size(), 10u) << given;
    EXPECT_EQ(built, alternative ? r.alternative_operators : r.operators) << given;
    const int order_z = std::stoi(ref[7]), order_p = std::stoi(ref[8]);
    const bool centric = ref[9] == "1";
    // A setting outside the library's table is built from its Hall symbol alone, without a number.
    if (!r.by_number && Integer(1023) == 0) {
      EXPECT_EQ(Field(1027), vx::rt::upper(given)) << given;
    } else {
      EXPECT_EQ(Integer(1023), std::stoi(ref[1])) << given;
      // The other reading is spelled in a basis of cctbx's own: only the Hall reading's spelling is comparable.
      if (!r.by_number && !alternative) {
        EXPECT_EQ(Field(1027), ref[2]) << given;
      }
    }
    EXPECT_EQ(Field(1005), ref[3]) << given;
    EXPECT_EQ(Point_Group_Type(Field(1029)), ref[4]) << given;
    EXPECT_EQ(Point_Group_Type(Field(1030)), ref[5]) << given;
    EXPECT_EQ(Field(1031), ref[6]) << given;
    EXPECT_EQ(Integer(1025), order_z) << given;
    EXPECT_EQ(Integer(1024), centric ? order_p / 2 : order_p) << given;
    EXPECT_EQ(session.group.Centrosymmetry_Code != 1, centric) << given;
    if (r.by_number) {
      OM::symmetry_tab_dispatch(session, 1002);
      EXPECT_EQ(Listed_Wyckoff(), r.wyckoff) << given;
    }
  }
}

TEST_F(OpcalqReferenceTest, SettingsGiveTheOperatorsOfCctbxsChangeOfBasis) {
  std::ifstream f(VX_TEST_DATA_DIR "/programs/opcalq/settings_reference.txt");
  int cases = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> parts = Split(line, '|');
    ASSERT_EQ(parts.size(), 3u) << line;
    std::set<std::string> expected;
    for (const std::string& op : Split(parts[2], ';')) expected.insert(op);
    K::WDialogSelect(OM::Main_Dialog);
    K::WDialogPutString(1043, parts[1]);
    K::WDialogPutString(1008, parts[0]);
    const size_t boxes = T::boxes().size();
    OM::symmetry_tab_dispatch(session, 1009);
    ASSERT_EQ(T::boxes().size(), boxes) << line << ": " << T::last_box().text;
    EXPECT_EQ(Library_Operators(), expected) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 2);
}

// The points of an orbit as "x y z;..." or as the listing's lines, each reduced to [0, 1).
using Point = std::array<double, 3>;
double Reduced(double v) {
  v -= std::floor(v);
  return v > 1.0 - 5e-6 ? 0.0 : v;
}
bool Same_Point(const Point& a, const Point& b) {
  for (int i = 0; i < 3; ++i) {
    const double d = std::fabs(Reduced(a[i]) - Reduced(b[i]));
    if (std::min(d, 1.0 - d) > 1e-5) return false;
  }
  return true;
}
// Both lists hold the same points, each once.
bool Same_Orbit(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (const Point& p : a) {
    int matches = 0;
    for (const Point& q : b) matches += Same_Point(p, q) ? 1 : 0;
    if (matches != 1) return false;
  }
  return true;
}

TEST_F(OpcalqReferenceTest, OrbitsOfGeneralAndSpecialPositionsAgreeWithCctbx) {
  std::ifstream f(VX_TEST_DATA_DIR "/programs/opcalq/orbits_reference.txt");
  int cases = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> parts = Split(line, '|');
    ASSERT_EQ(parts.size(), 3u) << line;
    std::vector<Point> expected;
    for (const std::string& p : Split(parts[2], ';')) {
      Point x{};
      std::istringstream(p) >> x[0] >> x[1] >> x[2];
      expected.push_back(x);
    }
    K::WDialogSelect(OM::Main_Dialog);
    K::WDialogPutString(1008, parts[0]);
    OM::symmetry_tab_dispatch(session, 1009);
    K::WDialogSelect(OM::Main_Dialog);
    K::WDialogPutString(1042, parts[1]);
    const size_t boxes = T::boxes().size();
    OM::symmetry_tab_dispatch(session, 1040);
    ASSERT_EQ(T::boxes().size(), boxes) << line;
    const std::vector<std::string> lines = vxtest::SplitCrLf(Listing_Text::shown());
    std::vector<Point> listed;
    for (size_t i = 3; i < lines.size(); ++i) {
      Point x{};
      std::istringstream(lines[i].substr(5)) >> x[0] >> x[1] >> x[2];
      listed.push_back(x);
    }
    EXPECT_TRUE(Same_Orbit(listed, expected)) << line << "\n" << Listing_Text::shown();
    ++cases;
  }
  EXPECT_EQ(cases, 13);
}

// A condition line of the extinction listing, "#12: (  h  0  l)     l=2n : ...": the reflections it concerns (its
// index pattern, four indices for the hexagonal ones, the third then being i) and the rule they must follow.
struct Condition {
  std::vector<std::pair<int, char>> pattern;  // per index: a factor and a letter h, k, l (factor 0: the index is 0)
  std::vector<std::pair<int, char>> sum;      // the rule's sum of factor and letter, = 0 modulo the rule's n
  int modulus = 0;
  bool same_parity = false;
};

// "2h", "-h", "0", "k": a factor and a letter.
std::pair<int, char> Term(std::string t) {
  if (t == "0") return {0, ' '};
  const char letter = t.back();
  t.pop_back();
  if (t.empty() || t == "+") return {1, letter};
  if (t == "-") return {-1, letter};
  return {std::stoi(t), letter};
}

bool Parse_Condition(const std::string& line, Condition& c) {
  const size_t hash = line.find('#'), open = line.find('('), close = line.find(')');
  if (hash == std::string::npos || open == std::string::npos || close == std::string::npos) return false;
  std::istringstream indices(line.substr(open + 1, close - open - 1));
  for (std::string t; indices >> t;) c.pattern.push_back(Term(t));
  if (c.pattern.size() == 4) c.pattern.erase(c.pattern.begin() + 2);
  const std::string rule = vx::rt::trim(vx::rt::adjustl(line.substr(close + 1, line.find(" : ") - close - 1)));
  if (rule.rfind("h,k,l same parity", 0) == 0 || line.find("same parity") != std::string::npos) {
    c.same_parity = true;
    return c.pattern.size() == 3;
  }
  const size_t eq = rule.find('=');
  if (eq == std::string::npos) return false;
  c.modulus = std::stoi(rule.substr(eq + 1));
  std::string expr = rule.substr(0, eq);
  for (size_t i = 0; i < expr.size();) {
    size_t j = i + 1;
    while (j < expr.size() && expr[j] != '+' && expr[j] != '-') ++j;
    c.sum.push_back(Term(expr.substr(i, j - i)));
    i = j;
  }
  return c.pattern.size() == 3 && c.modulus > 0;
}

// Whether the reflection lies in the condition's pattern and breaks its rule.
bool Excludes(const Condition& c, const std::array<int, 3>& hkl) {
  std::map<char, int> value;
  for (int i = 0; i < 3; ++i) {
    const auto [factor, letter] = c.pattern[static_cast<size_t>(i)];
    if (factor == 0) {
      if (hkl[static_cast<size_t>(i)] != 0) return false;
      continue;
    }
    if (hkl[static_cast<size_t>(i)] % factor != 0) return false;
    const int v = hkl[static_cast<size_t>(i)] / factor;
    if (value.count(letter) && value[letter] != v) return false;
    value[letter] = v;
  }
  if (c.same_parity) {
    const int p = std::abs(hkl[0]) % 2;
    return std::abs(hkl[1]) % 2 != p || std::abs(hkl[2]) % 2 != p;
  }
  int sum = 0;
  for (const auto& [factor, letter] : c.sum) sum += factor * value[letter];
  return sum % c.modulus != 0;
}

TEST_F(OpcalqReferenceTest, ExtinctionConditionsExcludeCctbxsAbsencesAndNoOther) {
  std::ifstream f(VX_TEST_DATA_DIR "/programs/opcalq/absences_reference.txt");
  int groups = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> parts = Split(line, '|');
    ASSERT_EQ(parts.size(), 2u) << line;
    std::set<std::array<int, 3>> absent;
    for (const std::string& r : Split(parts[1], ';')) {
      std::array<int, 3> hkl{};
      std::istringstream(r) >> hkl[0] >> hkl[1] >> hkl[2];
      absent.insert(hkl);
    }
    K::WDialogSelect(OM::Main_Dialog);
    K::WDialogPutString(1008, parts[0]);
    const size_t boxes = T::boxes().size();
    OM::symmetry_tab_dispatch(session, 1009);
    OM::symmetry_tab_dispatch(session, 1039);
    ASSERT_EQ(T::boxes().size(), boxes) << parts[0];
    std::vector<Condition> conditions;
    for (const std::string& l : vxtest::SplitCrLf(Listing_Text::shown())) {
      Condition c;
      if (l.find('#') != std::string::npos) {
        ASSERT_TRUE(Parse_Condition(l, c)) << l;
        conditions.push_back(c);
      }
    }
    std::set<std::array<int, 3>> excluded;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l)
          for (const Condition& c : conditions)
            if (Excludes(c, {h, k, l})) excluded.insert({h, k, l});
    EXPECT_EQ(excluded, absent) << parts[0] << "\n" << Listing_Text::shown();
    ++groups;
  }
  EXPECT_EQ(groups, 5);
}

// A coordinate text of the listing ("x,1/4,z", "-x+1/2,2x,3/4") at a point of free parameters; false when unreadable.
bool Coordinates_At(const std::string& text, const Point& free, Point& p) {
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != 3) return false;
  for (int c = 0; c < 3; ++c) {
    const std::string& s = parts[static_cast<size_t>(c)];
    double value = 0.0;
    size_t i = 0;
    if (s.empty()) return false;
    while (i < s.size()) {
      double sign = 1.0;
      if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1.0 : 1.0;
      double number = 1.0;
      bool has_number = false;
      if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        size_t used = 0;
        number = std::stod(s.substr(i), &used);
        i += used;
        has_number = true;
        if (i < s.size() && s[i] == '/') {
          size_t den = 0;
          if (++i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
          number /= std::stod(s.substr(i), &den);
          i += den;
        }
      }
      if (i < s.size() && (s[i] == 'x' || s[i] == 'y' || s[i] == 'z')) {
        value += sign * number * free[static_cast<size_t>(s[i] - 'x')];
        ++i;
      } else if (has_number) {
        value += sign * number;
      } else {
        return false;
      }
    }
    p[static_cast<size_t>(c)] = value;
  }
  return true;
}

double Rational(const std::string& s) {
  const size_t slash = s.find('/');
  return slash == std::string::npos ? std::stod(s) : std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

bool Same_Modulo_Lattice(const Point& a, const Point& b) {
  for (int i = 0; i < 3; ++i) {
    const double d = a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)];
    if (std::fabs(d - std::round(d)) > 1e-4) return false;
  }
  return true;
}

// Each listed position's first coordinate text, at irrational-looking parameters, gives a point that lies on
// cctbx's position of that letter (some image is fixed by its special operator; in the first origin choice the
// letter spglib gives it, since cctbx moves its letters there by another origin than International Tables' and
// exchanges six groups' letters in pairs) and is generic on it (its orbit
// under the whole group, centring included, has the listed multiplicity, hence the listed multiplicity over the
// centring count once centring is left out).
TEST_F(OpcalqReferenceTest, EachWyckoffPositionsCoordinatesLieOnCctbxsPositionWithItsMultiplicity) {
  std::ifstream f(VX_TEST_DATA_DIR "/programs/opcalq/wyckoff_reference.txt");
  const Point free{0.1234, 0.3456, 0.5678};
  int groups = 0, positions = 0;
  std::set<std::string> off_position;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> parts = Split(line, '|');
    ASSERT_EQ(parts.size(), 2u) << line;
    K::WDialogSelect(OM::Main_Dialog);
    K::WDialogPutString(1008, parts[0]);
    const size_t boxes = T::boxes().size();
    OM::symmetry_tab_dispatch(session, 1009);
    ASSERT_EQ(T::boxes().size(), boxes) << parts[0] << ": " << T::last_box().text;
    OM::symmetry_tab_dispatch(session, 1002);
    ++groups;
    // The listing's positions in its order: letter, multiplicity, first coordinate text.
    std::vector<std::array<std::string, 3>> listed;
    const std::vector<std::string> lines = vxtest::SplitCrLf(Listing_Text::shown());
    for (size_t i = 2; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.size() < 30 || l[14] == ' ') continue;
      std::string text = l.substr(29, 20);
      text.erase(text.find_last_not_of(' ') + 1);
      listed.push_back({l.substr(14, 1), vx::rt::trim(vx::rt::adjustl(l.substr(4, 3))), text});
    }
    const std::vector<std::string> refs = Split(parts[1], ';');
    ASSERT_EQ(listed.size(), refs.size()) << parts[0];
    const auto& g = session.group;
    for (size_t k = 0; k < refs.size(); ++k) {
      std::istringstream in(refs[k]);
      std::string letter, multiplicity, v;
      in >> letter >> multiplicity;
      double r[3][3], t[3];
      for (auto& row : r)
        for (double& x : row) in >> v, x = Rational(v);
      for (double& x : t) in >> v, x = Rational(v);
      const std::string where = parts[0] + " " + letter + " \"" + listed[k][2] + "\"";
      EXPECT_EQ(listed[k][0], letter) << where;
      EXPECT_EQ(listed[k][1], multiplicity) << where;
      Point p{};
      if (!Coordinates_At(listed[k][2], free, p)) {
        ADD_FAILURE() << where << ": unreadable coordinates";
        continue;
      }
      std::vector<Point> orbit;
      bool on_position = false;
      for (int o = 1; o <= g.Multiplicity; ++o) {
        const auto& op = g.Operators(o);
        Point q{};
        for (int i = 1; i <= 3; ++i) {
          double s = op.Translation(i);
          for (int j = 1; j <= 3; ++j) s += op.Rotation(i, j) * p[static_cast<size_t>(j - 1)];
          q[static_cast<size_t>(i - 1)] = s;
        }
        // The special operator fixes its position's points only in one cell's coordinates ("x,x+1,0" for
        // "x,x,0"), so q is on the position when some lattice translate of it is fixed.
        for (int shift = 0; shift < 216 && !on_position; ++shift) {
          const Point u{q[0] + shift % 6, q[1] + shift / 6 % 6, q[2] + shift / 36};
          Point fixed{};
          for (size_t i = 0; i < 3; ++i) fixed[i] = t[i] + r[i][0] * u[0] + r[i][1] * u[1] + r[i][2] * u[2];
          on_position = Same_Modulo_Lattice(fixed, u);
        }
        bool seen = false;
        for (const Point& e : orbit) seen = seen || Same_Modulo_Lattice(e, q);
        if (!seen) orbit.push_back(q);
      }
      if (!on_position) off_position.insert(parts[0] + " " + letter);
      EXPECT_EQ(std::to_string(orbit.size()), multiplicity) << where << ": orbit size";
      ++positions;
    }
  }
  EXPECT_TRUE(off_position.empty()) << ::testing::PrintToString(off_position);
  EXPECT_EQ(groups, 217);
  EXPECT_EQ(positions, 1501);
}

}  // namespace
