// The 33 reflection conditions: the classes of the rules' spot cases, the table on P 21/c data with its marks, and
// one class listed, written and removed.
#include "reflections/Tabrix_Extinction_Search.hpp"

#include <gtest/gtest.h>

#include "programs/tabrix/model_test_access.hpp"

#include "tabrix_reflection_support.hpp"

namespace ES = Tabrix_Extinction_Search;
namespace SR = Tabrix_Search_Requests::Test_Writes;
using vxtest::Lines;

namespace {

// Checks the search for systematic absences, from the sorting of a single reflection up to the
// full table and the listing of one class. The rule cases call taken_by_rule directly; the other
// tests fill the reflection store with Load or Store, set the shared search request and compare
// the text written to unit 6. Reflections and request must be in place before a search runs,
// because search_exti and search_HKL_list take no arguments.
class TabrixExtinctionSearch : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixExtinctionSearch() : ReflectionAnalysisTest("tabrix_exti_") {}
};

// The even flag tells that the rule's condition is met, which need not be plain parity of one
// index. Rule 19 counts 1 1 1 and 2 2 2 as even because their three indices share one parity, and
// 1 1 2 as not even.
TEST(TabrixExtinctionRules, ClassesOfTheRules) {
  struct Case {
    // The sign can change the half a reflection falls in: under rule 31, 1 3 0 is even with sign 1
    // and not even with sign -1.
    int rule, h, k, l, sign;
    bool taken, even;
  };
  const std::vector<Case> cases = {
      {2, 0, 3, 0, 1, true, false},  {4, 0, 3, 0, 1, false, false}, {5, 0, 3, 0, 1, false, false},
      {6, 0, 1, 1, 1, true, true},   {13, 0, 0, 3, 1, true, false}, {19, 1, 1, 1, 1, true, true},
      {19, 2, 2, 2, 1, true, true},  {19, 1, 1, 2, 1, true, false}, {19, 0, 1, 1, 1, false, false},
      {20, -1, 1, 1, 1, true, false}, {21, 4, 0, 0, 1, true, true}, {21, -2, 0, 0, 1, true, false},
      {27, 1, -1, 3, 1, true, false}, {27, 1, 1, 3, 1, false, false}, {31, 1, 3, 0, 1, true, true},
      {31, 1, 3, 0, -1, true, false}, {31, 2, 4, 1, -1, true, true}, {33, 5, 1, 1, 1, true, true},
  };
  for (const Case& c : cases) {
    bool even = false;
    const bool taken = ES::taken_by_rule(c.rule, c.h, c.k, c.l, even, c.sign);
    EXPECT_EQ(taken, c.taken) << "rule " << c.rule << " " << c.h << " " << c.k << " " << c.l;
    // The half is compared only inside the class, so the false given for a reflection that is not
    // taken is just a filler.
    if (taken) {
      EXPECT_EQ(even, c.even) << "rule " << c.rule << " " << c.h << " " << c.k << " " << c.l;
    }
  }
}

TEST_F(TabrixExtinctionSearch, TableOfP21cData) {
  Load("p21c.hkl");
  SR::search_requests.parameters.exti_threshold = 0.03f;
  const Lines l = Capture(6, [] { ES::search_exti(); });
  EXPECT_TRUE(Holds(l, "    ... Search extinction rules:"));
  EXPECT_TRUE(Holds(l, "         . criteria for I/sig  :            3."));
  // The mark fills the last six characters of a row. A line shorter than that would wrap the
  // unsigned subtraction and make substr throw.
  const auto ending = [](const std::string& line) { return line.substr(line.size() - 6); };
  // The 21 along b and the c glide: no breaking reflection is observed.
  EXPECT_EQ(ending(Line(l, "  0k0     k=2n+1")), "   ???");
  EXPECT_EQ(ending(Line(l, "  h0l     l=2n+1")), "   ???");
  // Without the intensity criterion they are counted, and are weak.
  SR::search_requests.parameters.all_reflections = true;
  const Lines all = Capture(6, [] { ES::search_exti(); });
  EXPECT_FALSE(Holds(all, "criteria for I/sig"));
  EXPECT_EQ(ending(Line(all, "  0k0     k=2n+1")), "   <<<");
  EXPECT_EQ(ending(Line(all, "  h0l     l=2n+1")), "   <<<");
  EXPECT_EQ(Line(all, "  h00     h=2n+1").find("<<<"), std::string::npos);
  // The centrings are not there.
  EXPECT_EQ(Line(l, "hkl   h+k=2n+1  C").find("<<<"), std::string::npos);
  EXPECT_EQ(Line(l, "hkl h+k+l=2n+1  I").find("<<<"), std::string::npos);
  // A table row has its rule number right-aligned in five columns, so the last digit stands at
  // index 4 for rule 2 as well as rule 29. The size test guards that access, and the cast keeps
  // isdigit defined for negative char values.
  int rules = 0;
  for (const std::string& x : l) {
    rules += x.size() > 5 && x.substr(0, 3) == "   " && std::isdigit(static_cast<unsigned char>(x[4])) ? 1 : 0;
  }
  EXPECT_EQ(rules, 33);
}

TEST_F(TabrixExtinctionSearch, ShortLinesOfEmptyClasses) {
  Store({{0, 1, 0, 50.f, 1.f}, {0, 3, 0, 40.f, 1.f}});
  // Both reflections are 0k0 with odd k, so the mean is (50 + 40) / 2 = 45.00. A row ends where
  // its data end: after the odd mean without even reflections, after the count 0 for an empty
  // class.
  const Lines l = Capture(6, [] { ES::search_exti(); });
  // Rule 2: no even reflection, both odd; rules 1 and 3 hold none.
  EXPECT_EQ(Line(l, "0k0     k=2n+1  . 21"), "    2  0k0     k=2n+1  . 21  .              2       2       45.00");
  EXPECT_EQ(Line(l, "h00     h=2n+1"), "    1  h00     h=2n+1  21 .  .              0");
  // Rule 29 (k even, every reflection): no even reflection either.
  EXPECT_EQ(Line(l, "hkl    k=2n+1"), "   29  hkl    k=2n+1                        2       2       45.00");
}

TEST_F(TabrixExtinctionSearch, RatioOnTheCriterionIsNotMarked) {
  // Rule 1: mean odd 3, mean even 100: ratio 0.03 exactly.
  Store({{2, 0, 0, 100.f, 1.f}, {1, 0, 0, 3.f, 0.5f}});
  // The threshold equals the ratio 3 / 100, so the row shows 0.030 without a mark: only a ratio
  // below the criterion earns <<<.
  SR::search_requests.parameters.exti_threshold = 0.03f;
  const Lines l = Capture(6, [] { ES::search_exti(); });
  EXPECT_EQ(Line(l, "h00     h=2n+1  21"), "    1  h00     h=2n+1  21 .  .              2       1        3.00      100.00             0.030");
  EXPECT_EQ(Line(l, "0k0     k=2n+1  . 21"), "    2  0k0     k=2n+1  . 21  .              0");
  EXPECT_EQ(Line(l, "hkl    h=2n+1"), "   28  hkl    h=2n+1                        2       1        3.00      100.00             0.030");
  EXPECT_EQ(Line(l, "hkl    k=2n+1"), "   29  hkl    k=2n+1                        2       0                   51.50                     ???");
}

TEST_F(TabrixExtinctionSearch, OneClassListedWrittenAndRemoved) {
  Store({{2, 0, 0, 100.f, 1.f, 1}, {-4, 0, 0, 80.f, 2.f, 2}, {1, 0, 0, 3.f, 0.5f, 3}, {1, 1, 1, 9.f, 1.f, 4}},
        "data.hkl");
  SR::Extinction_Rule_Request& r = SR::search_requests.rule;
  // A negative number asks for the other half of the rule, here h00 with h = 2n instead of 2n+1.
  r.rule = -1;
  r.out = true;
  r.write = true;
  r.suppress = true;
  SR::search_requests.hkl_output_file_name = "data_exti_m1.hkl";
  SR::search_requests.hkl_suppress_file_name = "data_suppress_exti_m1.hkl";
  const Lines l = Capture(6, [] { ES::search_HKL_list(); });
  EXPECT_TRUE(Holds(l, "    ... Search for reflections:   h00     h=2n"));
  EXPECT_EQ(Value(l, "number of reflections"), 2);
  // The two intensities are treated as one group with mean 90: (10 + 10) / (100 + 80) = 11.11
  // percent.
  EXPECT_EQ(Line(l, ". Rint"), "           . Rint     =    11.11");
  EXPECT_TRUE(Holds(l, "  > The data_exti_m1.hkl file has been created."));
  // The two files split the data between them: this one takes the reflections found, the suppress
  // file keeps all the others, 1 1 1 included, in their stored order and with their last column.
  EXPECT_EQ(vxtest::ReadLines("data_exti_m1.hkl"), (Lines{"   2   0   0  100.00    1.00   1", "  -4   0   0   80.00    2.00   2"}));
  EXPECT_EQ(vxtest::ReadLines("data_suppress_exti_m1.hkl"),
            (Lines{"   1   0   0    3.00    0.50   3", "   1   1   1    9.00    1.00   4"}));
  // One reflection found: no Rint line, the means all the same.
  r = SR::Extinction_Rule_Request{};
  // The assignment above goes through the reference, so it clears the list, write and suppress
  // options in the shared request itself. Rule 1 then finds only 1 0 0, whose F2/sig is 3 / 0.5 =
  // 6.
  r.rule = 1;
  const Lines one = Capture(6, [] { ES::search_HKL_list(); });
  EXPECT_FALSE(Holds(one, "Rint"));
  EXPECT_EQ(Line(one, "<F2/sig>"), "           . <F2/sig> =     6.00");
}

}  // namespace
