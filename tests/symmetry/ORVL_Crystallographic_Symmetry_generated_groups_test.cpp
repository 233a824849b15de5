#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "symmetry_tables_support.hpp"

namespace cs = ORVL_Crystallographic_Symmetry;
using symtest::Op;

namespace {

// Every operator of a group, its translation reduced into the cell: the whole list holds each
// coset of the centring translations, so two lists of one group give the same set.
std::set<Op> all_operators(const cs::Space_Group& g) {
  std::set<Op> s;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    Op o;
    for (int i = 0; i < 3; ++i) {
      o.t[static_cast<size_t>(i)] = vx::rt::nint(24.0f * g.Operators(k).Translation(i + 1));
      for (int j = 0; j < 3; ++j)
        o.r[static_cast<size_t>(i)][static_cast<size_t>(j)] = g.Operators(k).Rotation(i + 1, j + 1);
    }
    s.insert(symtest::reduced(o));
  }
  return s;
}

std::set<std::array<int, 3>> centrings(const cs::Space_Group& g) {
  std::set<std::array<int, 3>> s;
  for (int c = 1; c <= g.Centring_Count && c <= g.Centring_Vectors.cols(); ++c)
    s.insert({symtest::mod24(vx::rt::nint(24.0f * g.Centring_Vectors(1, c))),
              symtest::mod24(vx::rt::nint(24.0f * g.Centring_Vectors(2, c))),
              symtest::mod24(vx::rt::nint(24.0f * g.Centring_Vectors(3, c)))});
  return s;
}

// Empty when the group built from the texts is the reference group, else what differs.
std::string compare_generated(const cs::Space_Group& ref, const std::vector<std::string>& texts) {
  cs::Space_Group g;
  cs::Reset_Symmetry_Error();
  cs::Set_SpaceGroup("", g, &texts, static_cast<int>(texts.size()), "GEN");
  if (cs::Symmetry_Error) return "error '" + cs::Symmetry_Error_Message.trimmed() + "'";
  std::string why;
  if (g.Multiplicity != ref.Multiplicity)
    why += " multiplicity " + std::to_string(g.Multiplicity) + " for " + std::to_string(ref.Multiplicity);
  if (g.Centring_Count != ref.Centring_Count || centrings(g) != centrings(ref))
    why += " centring count " + std::to_string(g.Centring_Count) + " for " + std::to_string(ref.Centring_Count);
  if ((g.Centrosymmetry_Code == 1) != (ref.Centrosymmetry_Code == 1))
    why += " centrosymmetry " + std::to_string(g.Centrosymmetry_Code) + " for " +
           std::to_string(ref.Centrosymmetry_Code);
  if (why.empty() && all_operators(g) != all_operators(ref)) why += " other operators";
  return why;
}

}  // namespace

// A structure file lists a group's every operator, centring copies included, and its reader
// builds the group from that list as generators. For each setting row the whole list, in the
// group's own order and reversed, must give back the same group.
TEST(GeneratedGroups, WholeOperatorListOfEverySettingRow) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  const int rows = ORVL_Symmetry_Tables::Setting_Table.ubound();
  ASSERT_EQ(rows, 612);
  std::vector<std::string> failing;
  for (int d = 1; d <= rows; ++d) {
    const auto& e = ORVL_Symmetry_Tables::Setting_Table(d);
    const std::string row = "row " + std::to_string(d) + " " + e.HM_Symbol.trimmed() + " / " + e.Hall_Symbol.trimmed();
    cs::Space_Group ref;
    cs::Reset_Symmetry_Error();
    cs::Set_SpaceGroup(e.Hall_Symbol.trimmed(), ref, "HAL");
    ASSERT_FALSE(cs::Symmetry_Error) << row << ": " << cs::Symmetry_Error_Message.trimmed();
    std::vector<std::string> texts;
    for (int k = 1; k <= ref.Multiplicity; ++k) texts.push_back(ref.Operator_Texts(k).trimmed());
    std::string why = compare_generated(ref, texts);
    std::reverse(texts.begin(), texts.end());
    const std::string reversed = compare_generated(ref, texts);
    if (!reversed.empty()) why.append(why.empty() ? "" : ";").append(" reversed:").append(reversed);
    if (!why.empty()) failing.push_back(std::string(row).append(" (").append(std::to_string(ref.Multiplicity)).append(" texts):").append(why));
  }
  std::string list;
  for (const std::string& f : failing) list += "\n  " + f;
  EXPECT_TRUE(failing.empty()) << failing.size() << " of " << rows << " settings fail:" << list;
}
