// Structure files: the space group of a CIF data block, from whichever of its group items the library can build.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/intrinsics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"
#include "structfiles/ORVL_Structure_Files_cif_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace ORVL_Structure_Files {

namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

// Operator texts taken from one operator loop.
constexpr int Most_Operators = 192;

using Key = std::array<int, 12>;

// Every operator of the group (centrings applied) by its rotation and its translation in 24ths reduced to the cell.
std::vector<Key> operator_keys(const CS::Space_Group& g) {
  std::vector<Key> keys;
  for (int i = 1; i <= g.Multiplicity; ++i) {
    const CS::Symmetry_Operator& op = g.Operators(i);
    Key k{};
    int n = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) k[static_cast<std::size_t>(n++)] = op.Rotation(r, c);
    for (int j = 1; j <= 3; ++j) {
      const long t = std::lround(static_cast<double>(op.Translation(j)) * 24.0);
      k[static_cast<std::size_t>(n++)] = static_cast<int>(((t % 24) + 24) % 24);
    }
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool built(const CS::Space_Group& g) { return !CS::Symmetry_Error && g.Multiplicity > 0; }

bool near_integer(double v) { return std::fabs(v - std::round(v)) < 1.0e-4; }

// The blank-separated parts of a symbol: 4 for "P 1 21/c 1", 2 for "P 21/c".
int symbol_parts(std::string_view symbol) {
  int parts = 0;
  bool in_part = false;
  for (const char ch : symbol) {
    const bool blank = ch == ' ' || ch == '\t';
    if (!blank && !in_part) ++parts;
    in_part = !blank;
  }
  return parts;
}

// Whether a symbol is the short one of a monoclinic group, a lattice and one axis ("P 21/c", "P2_1/c", "C c").
bool monoclinic_short_symbol(const std::string& hm, const CS::Space_Group& g) {
  if (g.Number < 3 || g.Number > 15) return false;
  const std::string spaced = CS::Spaced_HM_Symbol(hm);
  return symbol_parts(spaced.empty() ? hm : spaced) == 2;
}

}  // namespace

namespace detail {

bool same_operator_set(const CS::Space_Group& a, const CS::Space_Group& b) {
  return a.Multiplicity == b.Multiplicity && operator_keys(a) == operator_keys(b);
}

bool hall_group(std::string_view symbol, CS::Space_Group& group, std::string& message) {
  CS::Reset_Space_Group(group);
  const std::string s = vx::rt::trim(vx::rt::adjustl(symbol));
  const std::size_t open = s.find('(');
  const std::size_t close = s.rfind(')');
  const bool basis = open != std::string::npos && close != std::string::npos && close > open &&
                     s.substr(open, close - open).find_first_of("xyzXYZ") != std::string::npos;
  CS::Reset_Symmetry_Error();
  if (!basis) {
    // Read as a Hall symbol only: " P 2" is P 1 1 2, where the H-M symbol P 2 is P 1 2 1. The origin shift in
    // twelfths is the Hall grammar's own.
    CS::Set_SpaceGroup(s, group, std::string_view("HAL"));
    if (built(group)) return true;
    message = CS::Symmetry_Error_Message.trimmed();
    if (message.empty()) message = " => Wrong Hall symbol: " + s;
    CS::Reset_Space_Group(group);
    return false;
  }
  // The change of basis V = (P, p), as the Hall notation's extension gives it, makes each operator W of the
  // reference setting into V W V^-1: rotation P R P^-1, translation P t + p - P R P^-1 p.
  const std::string head = vx::rt::trim(s.substr(0, open));
  const std::string change = s.substr(open + 1, close - open - 1);
  const std::string refused = " => Wrong change of basis in the Hall symbol '" + s + "'";
  vx::rt::M3<int> p{};
  vx::rt::V3<float> shift{};
  CS::Read_Operator_Text(change, 1, p, shift);
  if (CS::Symmetry_Error) {
    message = refused;
    CS::Reset_Symmetry_Error();
    return false;
  }
  double m[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = p(r + 1, c + 1);
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1.0e-6) {
    message = refused;
    return false;
  }
  double inv[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  CS::Space_Group reference;
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(head, reference, std::string_view("HAL"));
  if (!built(reference)) {
    message = CS::Symmetry_Error_Message.trimmed();
    if (message.empty()) message = " => Wrong Hall symbol: " + s;
    CS::Reset_Symmetry_Error();
    return false;
  }
  std::vector<std::string> texts;
  vx::rt::Text<50> text;
  for (int i = 1; i <= reference.Multiplicity; ++i) {
    const CS::Symmetry_Operator& op = reference.Operators(i);
    double rinv[3][3];  // R P^-1
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        rinv[r][c] = 0.0;
        for (int k = 0; k < 3; ++k) rinv[r][c] += op.Rotation(r + 1, k + 1) * inv[k][c];
      }
    vx::rt::M3<int> rotation{};
    double prp[3][3];  // P R P^-1
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        double v = 0.0;
        for (int k = 0; k < 3; ++k) v += m[r][k] * rinv[k][c];
        if (!near_integer(v)) {
          message = refused;
          return false;
        }
        prp[r][c] = std::round(v);
        rotation(r + 1, c + 1) = static_cast<int>(prp[r][c]);
      }
    vx::rt::V3<float> translation{};
    for (int r = 0; r < 3; ++r) {
      double t = static_cast<double>(shift(r + 1));
      for (int c = 0; c < 3; ++c)
        t += m[r][c] * static_cast<double>(op.Translation(c + 1)) - prp[r][c] * static_cast<double>(shift(c + 1));
      double v = t - std::floor(t);
      if (v > 1.0 - 1.0e-6) v = 0.0;
      translation(r + 1) = static_cast<float>(v);
    }
    CS::Operator_Text(rotation, translation, text);
    texts.push_back(text.trimmed());
  }
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(" ", group, &texts, static_cast<int>(texts.size()), std::string_view("GEN"));
  if (built(group)) return true;
  message = CS::Symmetry_Error_Message.trimmed();
  if (message.empty()) message = refused;
  CS::Reset_Space_Group(group);
  CS::Reset_Symmetry_Error();
  return false;
}

bool group_from_content(const CIF_Content& c, CS::Space_Group& group, std::string& source, std::string& message,
                        bool* disagree) {
  CS::Reset_Space_Group(group);
  if (disagree != nullptr) *disagree = false;
  source.clear();
  message.clear();
  struct Candidate {
    std::string name;
    CS::Space_Group g;
  };
  std::vector<Candidate> taken;
  std::string refused;

  // The order of preference: the H-M symbol with its setting (the settings table names the group), the Hall symbol
  // with its change of basis, then the operators. Every one the library builds is checked against the first.
  const std::string hm = hm_from_content(c);
  const bool hm_setting_named = hm.find(':') != std::string::npos;
  if (!hm.empty()) {
    Candidate k{"H-M symbol '" + hm + "'", {}};
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(hm, k.g);
    if (built(k.g))
      taken.push_back(std::move(k));
    else if (refused.empty())
      refused = CS::Symmetry_Error_Message.trimmed();
  }
  if (const std::string hall = hall_from_content(c); !hall.empty()) {
    Candidate k{"Hall symbol '" + hall + "'", {}};
    std::string why;
    if (hall_group(hall, k.g, why))
      taken.push_back(std::move(k));
    else if (refused.empty())
      refused = why;
  }
  int op_line = 0;
  std::vector<int> op_lines;
  const std::vector<std::string> ops = operators_from_content(c, op_line, &op_lines);
  if (!ops.empty()) {
    if (static_cast<int>(ops.size()) > Most_Operators) {
      message = " => More than " + std::to_string(Most_Operators) + " symmetry operators" +
                Line_Tag(op_lines[static_cast<std::size_t>(Most_Operators)]);
      return false;
    }
    Candidate k{"operator list", {}};
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(" ", k.g, &ops, static_cast<int>(ops.size()), std::string_view("GEN"));
    if (built(k.g)) {
      taken.push_back(std::move(k));
    } else if (taken.empty()) {
      // Operators that make no group are said as such; beside a symbol that builds they are left unchecked.
      message = CS::Symmetry_Error_Message.trimmed();
      CS::Reset_Symmetry_Error();
      return false;
    }
  }
  CS::Reset_Symmetry_Error();
  if (taken.empty()) {
    message = refused.empty() ? std::string(" => No Space Group/No Symmetry information in this file ") : refused;
    return false;
  }
  auto disagreeing = [&taken]() {
    for (std::size_t i = 1; i < taken.size(); ++i)
      if (!same_operator_set(taken.front().g, taken[i].g)) return i;
    return std::size_t{0};
  };
  std::size_t other = disagreeing();
  if (other != 0 && !hm_setting_named) {
    // A symbol of two origin choices or two sets of axes, given without the choice, names either setting, and a
    // monoclinic short symbol names its group on any unique axis and cell choice (spglib and pymatgen write
    // "P2_1/c" for P 1 1 21/b): the one the other items give is taken, with its choice in its symbol.
    const Candidate given = taken.front();
    std::vector<std::string> settings;
    for (const char* choice : {":1", ":2", ":R", ":H"}) settings.push_back(hm + choice);
    if (monoclinic_short_symbol(hm, given.g)) {
      const auto& table = ORVL_Symmetry_Tables::Reference_Setting_Table();
      for (int d = table.lbound(); d <= table.ubound(); ++d)
        if (table(d).IT_Number == given.g.Number && symbol_parts(table(d).HM_Symbol.view()) == 4)
          settings.push_back(vx::rt::trim(table(d).HM_Symbol.view()));
    }
    for (const std::string& setting : settings) {
      CS::Reset_Symmetry_Error();
      CS::Set_SpaceGroup(setting, taken.front().g);
      if (built(taken.front().g) && (other = disagreeing()) == 0) break;
    }
    CS::Reset_Symmetry_Error();
    if (other != 0) taken.front() = given;
    other = disagreeing();
  }
  if (other != 0) {
    message = " => The " + taken.front().name + " and the " + taken[other].name + " give different groups";
    if (disagree != nullptr) *disagree = true;
    return false;
  }
  source = taken.front().name;
  group = std::move(taken.front().g);
  if (group.Number == 0) {
    // A spelling of a tabulated setting that the tables do not hold ("B b m b"): the group is the tables' own row
    // of the same operators, which every reader of a symbol takes.
    std::vector<std::string> texts;
    vx::rt::Text<50> text;
    for (int i = 1; i <= group.Multiplicity; ++i) {
      CS::Operator_Text(group.Operators(i).Rotation, group.Operators(i).Translation, text);
      texts.push_back(text.trimmed());
    }
    CS::Space_Group tabulated;
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(" ", tabulated, &texts, static_cast<int>(texts.size()), std::string_view("GEN"));
    if (built(tabulated) && tabulated.Number != 0 && same_operator_set(group, tabulated)) group = std::move(tabulated);
    CS::Reset_Symmetry_Error();
  }
  return true;
}

}  // namespace detail

}  // namespace ORVL_Structure_Files
