// The reflection searches: one triple, its Friedel mate, its equivalents and index patterns with their agreement;
// the equivalents of a triple; positive, negative and observed absent reflections with their file.
#include "reflections/Tabrix_Reflection_Searches.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/Tabrix_Screen.hpp"
#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace RS = Tabrix_Reflection_Searches;
namespace RL = Tabrix_Reflection_Links;
namespace SR = Tabrix_Search_Requests::Test_Writes;
using vxtest::Lines;

namespace {

// A store of nine small reflections is searched by triple, by pattern, by symmetry and by sign of
// the intensity, and the results are read back from the captured screen lines or from the file
// written. Find() fills the global query and runs search_hkl, and Listed() turns its table into
// store indices. The other searches take their options from the selection entries and need no
// query. Searches that use symmetry need Group() to be called first.
class TabrixReflectionSearches : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixReflectionSearches() : ReflectionAnalysisTest("tabrix_refl_search_") {}
  void SetUp() override {
    ReflectionAnalysisTest::SetUp();
    // The position in this list is the store index, from 1 to 9, that the tests expect. Fields are
    // h, k, l, F2, sigma and code; adding a reflection in the middle would shift the indices, and
    // a new one changes the counts.
    Store({{1, 1, 0, 100.f, 2.f, 3}, {-1, -1, 0, 110.f, 2.f, 4}, {1, -1, 0, 90.f, 3.f, 5}, {2, 0, 1, 50.f, 1.f},
           {2, 3, 4, 0.005f, 0.001f}, {0, 1, 0, 30.f, 10.f}, {0, 3, 0, 12.f, 1.f}, {3, 0, 0, 0.f, 1.f},
           {0, 0, 2, -4.f, 1.f}});
  }
  Lines Find(const std::string& a, const std::string& b, const std::string& c, bool equiv = false,
             bool friedel = false) {
    SR::Hkl_Query& q = SR::search_requests.query;
    // The query is global, so it is cleared here; otherwise equiv, friedel or the letter mode of
    // the previous search would carry over.
    q = SR::Hkl_Query{};
    q.index_texts = {a, b, c};
    // A letter counts only in its own place, H first, K second, L third. Any other text goes to
    // std::stoi, which throws if it is not a number.
    q.letter_mode = a == "H" || b == "K" || c == "L";
    // In letter mode h, k and l keep their defaults, and a fixed index such as the 2 of "2 K L"
    // reaches the search only through index_texts.
    if (!q.letter_mode) {
      q.h = std::stoi(a);
      q.k = std::stoi(b);
      q.l = std::stoi(c);
    }
    q.equiv = equiv;
    q.friedel = friedel;
    return Capture(6, [] { RS::search_hkl(); });
  }
  // The store indices of the listed reflections.
  static std::vector<int> Listed(const Lines& lines) {
    std::vector<int> v;
    bool rows = false;
    for (const std::string& l : lines) {
      if (l.find("F2/sig    code") != std::string::npos) rows = true;
      // Rows start after the column heading. Lines without a point, or with an equals sign as in
      // the statistics, are passed over, and the length test keeps the substr below within the
      // line.
      if (!rows || l.size() < 20 || l.find('.') == std::string::npos || l.find('=') != std::string::npos) continue;
      // The first 11 columns are the running number and the next 8 the store index: in "
      // 1       4     2   0   1" this gives 4.
      v.push_back(std::stoi(l.substr(11, 8)));
    }
    return v;
  }
};

// The same triple is widened step by step: alone it finds reflection 1, with its Friedel mate also
// 2, and in P 2/m also 3. The Friedel search needs no space group, so it runs before Group().
TEST_F(TabrixReflectionSearches, ExactFriedelEquivalentAndPatternMatches) {
  EXPECT_EQ(Listed(Find("1", "1", "0")), (std::vector<int>{1}));
  EXPECT_EQ(Listed(Find("1", "1", "0", false, true)), (std::vector<int>{1, 2}));
  Group("P 2/m");  // 1 1 0 ~ -1 -1 0 ~ 1 -1 0 ~ -1 1 0 in 2/m with b unique
  EXPECT_EQ(Listed(Find("1", "1", "0", true)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Listed(Find("2", "K", "L")), (std::vector<int>{4, 5}));
  // H and K are free and l must be 0, which leaves out 2 0 1, 2 3 4 and 0 0 2.
  EXPECT_EQ(Listed(Find("H", "K", "0")), (std::vector<int>{1, 2, 3, 6, 7, 8}));
  EXPECT_EQ(Listed(Find("H", "-1", "0")), (std::vector<int>{2, 3}));
  EXPECT_TRUE(Holds(Find("5", "5", "5"), "   >> No reflection founded !"));
}

TEST_F(TabrixReflectionSearches, StatisticsAndTheirRint) {
  // 100 and 110 with sigma 2: plain mean 105, Rint = 100 x 10 / 210.
  const Lines two = Find("1", "1", "0", false, true);
  // The deviations from the mean, 5 + 5, over the sum 210 give 4.76 per cent.
  EXPECT_EQ(Line(two, ". Rint"), "      . Rint     =     4.76");
  EXPECT_EQ(Line(two, "<F2>"), "      . <F2>     =   105.00");
  // The combined sigma is 1 / sqrt(1/4 + 1/4) = 1.41, not the mean of the two sigmas.
  EXPECT_EQ(Line(two, "<sig>"), "      . <sig>    =     1.41");
  // This is the mean of the ratios 100/2 = 50 and 110/2 = 55, not <F2> over <sig>, which would be
  // about 74.
  EXPECT_EQ(Line(two, "<F2/sig>"), "      . <F2/sig> =    52.50");
  const Lines one = Find("2", "0", "1");
  // A single reflection has nothing to agree with, so no Rint line is printed.
  EXPECT_FALSE(Holds(one, "Rint"));
  EXPECT_EQ(Line(one, "<F2/sig>"), "      . <F2/sig> =    50.00");
  EXPECT_EQ(Line(one, "       4     2   0   1"), "          1       4     2   0   1     50.00    1.00    50.000       0");
}

// The missing space group is tested while the file still counts as read; once that flag is
// cleared, the message about the file is the one expected.
TEST_F(TabrixReflectionSearches, RefusalsNeedFileAndGroup) {
  EXPECT_TRUE(Holds(Find("1", "1", "0", true), "  !! SPGR keyword mandatory for the search equivalent reflections procedure !!"));
  EXPECT_TRUE(Holds(Capture(6, [] { RS::search_hkl_F2("ABSENT"); }),
                    "  !! SPGR keyword mandatory for the search absent reflections procedure !!"));
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read = false;
  EXPECT_TRUE(Holds(Find("1", "1", "0"), "  !! FILE keyword mandatory for the search reflections procedure !!"));
  EXPECT_TRUE(Holds(Capture(6, [] { RS::search_hkl_F2("POS"); }),
                    "  !! FILE keyword mandatory for the search extinctions procedure !!"));
}

TEST_F(TabrixReflectionSearches, PositiveNegativeAndAbsentSelections) {
  // The selection entries are indexed by search: 0 for ABSENT, 1 for NEG, 2 for POS.
  SR::search_requests.selection[2].out = true;
  const Lines pos = Capture(6, [] { RS::search_hkl_F2("POS"); });
  // 0.005 is below the fixed floor; 30 against 3 x 10 is positive (inclusive).
  EXPECT_FALSE(Holds(pos, "   2   3   4"));
  EXPECT_TRUE(Holds(pos, "   0   1   0"));
  EXPECT_EQ(Value(pos, "Number of positive intensity reflections"), 6);
  const Lines neg = Capture(6, [] { RS::search_hkl_F2("NEG"); });
  // Six positive and two negative make eight of nine: 2 3 4 belongs to neither group.
  EXPECT_EQ(Value(neg, "Number of negative intensity reflections"), 2);  // 0 counts
  Group("P 21/c");
  SR::search_requests.selection[0].out = true;
  // Absent in P 21/c: 0 1 0 (30, sigma 10), 0 3 0 and 2 0 1; with n_sig 4 the first is not observed.
  Tabrix_Test_Access::settings.SEARCH_I_sig = 4.f;
  const Lines absent = Capture(6, [] { RS::search_hkl_F2("ABSENT"); });
  // The ratios to sigma are 3 for 0 1 0, 12 for 0 3 0 and 50 for 2 0 1, and only the last two
  // reach 4.
  EXPECT_EQ(Value(absent, "Number of systematic absence violations"), 2);
  // The count is 9 - 2, so it includes 0 1 0, which is absent by symmetry but too weak to count as
  // a violation.
  EXPECT_EQ(Value(absent, "Number of authorized reflections"), 7);
  EXPECT_TRUE(Holds(absent, "       Criterias: . F2 > 0."));
  // With all set, the sigma limit no longer applies and 0 1 0 becomes the third violation.
  SR::search_requests.selection[0].all = true;
  const Lines all = Capture(6, [] { RS::search_hkl_F2("ABSENT"); });
  EXPECT_EQ(Value(all, "Number of systematic absence violations"), 3);
  EXPECT_TRUE(Holds(all, "     Criteria: no"));
}

TEST_F(TabrixReflectionSearches, WriteGivesTheSearchFile) {
  SR::search_requests.selection[1].write = true;
  SR::search_requests.hkl_output_file_name = "data_NEG.hkl";
  const Lines neg = Capture(6, [] { RS::search_hkl_F2("NEG"); });
  EXPECT_TRUE(Holds(neg, "  > The data_NEG.hkl file has been created."));
  // The reflections keep their store order, and code and cosines are written as zeros for a store
  // that has none.
  EXPECT_EQ(vxtest::ReadLines("data_NEG.hkl"),
            (Lines{"   3   0   0    0.00    1.00   0 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000",
                   "   0   0   2   -4.00    1.00   0 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000"}));
}

// A search file that does not take its lines is said with the cause, claims nothing, leaves an earlier file as it
// was and no work file behind, and marks the run as failed.
TEST_F(TabrixReflectionSearches, ASearchFileOnAFullDiskIsSaid) {
  SR::search_requests.selection[1].write = true;
  SR::search_requests.hkl_output_file_name = "data_NEG.hkl";
  { std::ofstream("data_NEG.hkl") << "earlier\n"; }
  // On Linux /dev/full opens normally but refuses each write for lack of space. Placing the link
  // at the name of the work file makes the failure occur during writing, not at opening.
  std::filesystem::create_symlink("/dev/full", "data_NEG.hkl.part");
  // The flag is cleared first, so finding it true afterwards ties it to this search.
  Tabrix_Test_Access::values<Tabrix_Screen::Screen_Store>().path_refused = false;
  const Lines neg = Capture(6, [] { RS::search_hkl_F2("NEG"); });
  EXPECT_TRUE(Holds(neg, "   >>> Error writing the data_NEG.hkl file (No space left on device) <<<"));
  EXPECT_FALSE(Holds(neg, "  > The data_NEG.hkl file has been created."));
  EXPECT_EQ(vxtest::ReadLines("data_NEG.hkl"), Lines{"earlier"});
  // symlink_status looks at the link itself; following it would find /dev/full, which exists
  // whether or not the work file was removed.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("data_NEG.hkl.part")));
  EXPECT_TRUE(Tabrix_Screen::path_refused);
  // The flag is global and would otherwise still be set for tests run later in the same process.
  Tabrix_Test_Access::values<Tabrix_Screen::Screen_Store>().path_refused = false;
}

TEST_F(TabrixReflectionSearches, EquivalentsOfATriple) {
  // This search works from the triple and the space group alone, so it must run without a
  // reflection file.
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read = false;
  Group("P 21/c");
  SR::search_requests.query.h = 1;
  SR::search_requests.query.k = 2;
  SR::search_requests.query.l = 3;
  const Lines l = Capture(6, [] { RS::search_HKL_equiv(); });
  EXPECT_TRUE(Holds(l, "  ... Search for equivalent reflections of:    1   2   3"));
  int rows = 0;
  // A table row is recognised by its length: 7 columns for the number, 6 for h and 4 each for k
  // and l make 21.
  for (const std::string& x : l) rows += x.size() == 21 ? 1 : 0;
  EXPECT_EQ(rows, 4);  // centrosymmetric at the origin: the two triples and their negatives
  EXPECT_TRUE(Holds(l, "      1     1   2   3"));
}

}  // namespace
