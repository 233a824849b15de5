// Extinction-rule analysis of tabulated groups and its report lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "reflection_test_support.hpp"

namespace ru = ORVL_Reflection_Utilities;
using refltest::cs::Space_Group;
using vx::rt::Text;
using vx::rt::Vec;

namespace {

// Picks the rule numbers out of a report, in the order written. The mark takes six characters and
// the number the next two, so "     # 1: " gives " 1", and stoi skips the blank. Lines without the
// mark are passed over.
std::vector<int> numbers_of(const std::vector<std::string>& lines) {
  std::vector<int> n;
  for (const std::string& l : lines)
    if (l.rfind("     #", 0) == 0) n.push_back(std::stoi(l.substr(6, 2)));
  return n;
}

std::vector<std::string> report(const Space_Group& g) {
  return refltest::captured("extinctions.txt", [&](int u) { ru::Search_Extinctions(g, u); });
}

// The lists are compared whole, so a missing rule, an extra one or a changed order fails.
TEST(Extinctions, ConditionsOfTabulatedGroups) {
  struct Case { int number; std::vector<int> want; } cases[] = {
      {1, {}},
      {12, {1, 7, 11, 17, 40, 44}},                      // C 2/m
      {14, {12, 44, 48}},                                // P 21/c
      {139, {4, 9, 13, 17, 25, 26, 27, 28, 30, 40, 44, 49}},  // I 4/m m m
      {178, {52, 53, 54, 55, 56, 57, 58}},               // P 61 2 2
      {180, {53, 54, 55, 56}},                           // P 62 2 2
      {151, {53, 54}},                                   // P 31 1 2
  };
  for (const auto& c : cases) {
    Space_Group g = refltest::numbered_group(c.number);
    EXPECT_EQ(numbers_of(report(g)), c.want) << "group " << c.number;
  }
  // A cubic group with 21 axes: both readings of each axis are written.
  auto n198 = numbers_of(report(refltest::numbered_group(198)));
  for (int want : {40, 41, 44, 45, 48, 49}) EXPECT_NE(std::find(n198.begin(), n198.end(), want), n198.end()) << want;
  for (int not_want : {42, 46, 50}) EXPECT_EQ(std::find(n198.begin(), n198.end(), not_want), n198.end()) << not_want;
}

TEST(Extinctions, ReportLines) {
  Space_Group p1 = refltest::numbered_group(1);
  // The three sections are written even when no rule applies, each with its own closing line.
  const std::vector<std::string> want = {
      "  ",
      "  >>> Integral reflections conditions for centred lattices:",
      " " + std::string(58, '-'),
      "  ",
      "      =====>>> no general reflection condition",
      "  ",
      "  >>> Zonal reflections conditions for glide planes:",
      " " + std::string(51, '-'),
      "  ",
      "      =====>>> no zonal reflection condition",
      "  ",
      "  >>> Serial reflections conditions for screw axes:",
      " " + std::string(51, '-'),
      "  ",
      "      =====>>> no serial reflection condition"};
  EXPECT_EQ(report(p1), want);
  auto c2m = report(refltest::numbered_group(12));
  ASSERT_GT(c2m.size(), 4u);
  // With a rule found, its line stands where P1 has the "no general reflection condition" line.
  EXPECT_EQ(c2m[4], "     # 1: " + vx::rt::fit("(h k l)    h+k=2n : xy0 centred face (C)", 80));
  // Ten characters of mark and number plus a text field of 80, so trailing blanks are part of the
  // line.
  EXPECT_EQ(c2m[4].size(), 90u);
  // Without a unit nothing is written and nothing is made.
  ru::Search_Extinctions(p1);
  EXPECT_FALSE(std::filesystem::exists("search_extin_xyx.tmp"));
}

TEST(Extinctions, LinesInMemory) {
  Space_Group p1 = refltest::numbered_group(1);
  Vec<Text<132>> lines(100);
  // Old text in every element shows that the call also blanks those past the last line.
  for (auto& l : lines) l = "old";
  int count = 0;
  ru::Write_Extinction_Search_File(p1, count, lines);
  EXPECT_EQ(count, 15);
  // The first line holds two blanks, which trimming removes.
  EXPECT_EQ(lines(1).trimmed(), "");
  EXPECT_EQ(lines(2).trimmed(), "  >>> Integral reflections conditions for centred lattices:");
  EXPECT_EQ(lines(3).trimmed(), " " + std::string(58, '-'));
  EXPECT_EQ(lines(15).trimmed(), "      =====>>> no serial reflection condition");
  for (int i = 16; i <= 100; ++i) EXPECT_EQ(lines(i).trimmed(), "") << i;
  EXPECT_FALSE(std::filesystem::exists("search_extin_xyx.tmp"));

  // A short array holds what fits and no more; short elements cut the lines.
  Vec<Text<20>> few(5);
  ru::Write_Extinction_Search_File(refltest::numbered_group(12), count, few);
  // The count is that of the lines stored, not of the lines the whole report would need.
  EXPECT_EQ(count, 5);
  // Twenty characters hold the ten of the mark and number and the first ten of the rule text; view
  // keeps the padding.
  EXPECT_EQ(few(5).view(), "     # 1: (h k l)   ");
}

}  // namespace
