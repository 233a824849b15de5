// The space-group search and the counts of the current group: P 21/c and P n m a data ranked against cctbx's
// absences, the limits of the good reflections, and GET in both modes.
#include "reflections/Tabrix_Space_Group_Search.hpp"

#include <gtest/gtest.h>

#include "programs/tabrix/model_test_access.hpp"
#include "tabrix_reflection_support.hpp"

namespace SG = Tabrix_Space_Group_Search;
namespace SR = Tabrix_Search_Requests::Test_Writes;
using vxtest::Lines;

namespace {

class TabrixSpaceGroupSearch : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixSpaceGroupSearch() : ReflectionAnalysisTest("tabrix_spgr_") {}
  static void Options(const std::string& system, bool get) {
    SR::Space_Group_Search& o = SR::search_requests.space_group;
    o.crystal_system = system;
    o.get = get;
    o.all_groups = true;
    o.test_centred = true;
    o.only_centred = false;
  }
  // The listed rows: "symbol|absences".
  static std::vector<std::string> Rows(const Lines& lines) {
    std::vector<std::string> v;
    for (const std::string& l : lines) {
      if (l.size() < 80 || l[5] != '.') continue;
      v.push_back(vx::rt::trim(l.substr(31, 12)) + "|" + std::to_string(std::stoi(l.substr(70, 8))));
    }
    return v;
  }
};

TEST_F(TabrixSpaceGroupSearch, MonoclinicP21cIsMostProbable) {
  Load("p21c.hkl");
  Options("MONO", true);
  const Lines l = Capture(6, [] { SG::search_SPGR("out"); });
  const std::vector<std::string> rows = Rows(l);
  ASSERT_FALSE(rows.empty());
  // cctbx: P 1 21/c 1 makes 66 reflections absent, none of them observed.
  EXPECT_EQ(rows.front(), "P 1 21/c 1|66");
  EXPECT_TRUE(Holds(l, "     => MOST PROBABLE SPACE GROUP: P 1 21/c 1"));
  EXPECT_TRUE(Holds(l, "    Crystal system tested       : Monoclinic"));
  EXPECT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol, "P 1 21/c 1");
  // Every accepted setting leaves its observed absences unexplained: none of cctbx's with absent_3sig > 0 stays.
  for (const std::string& r : rows) {
    EXPECT_EQ(r.find("C 1"), std::string::npos) << r;
    EXPECT_EQ(r.find("1 n 1"), std::string::npos) << r;
  }
  const Lines n = Capture(6, [] { SG::get_numref_SPG(); });
  EXPECT_TRUE(Holds(n, "  Reflections in agreement with P 1 21/c 1 space group:"));
  EXPECT_EQ(Value(n, "Systematic absence violations"), 66);
  EXPECT_EQ(Value(n, "Total number of reflections"), 908 - 66);
}

TEST_F(TabrixSpaceGroupSearch, OrthorhombicPnma) {
  Load("pnma.hkl");
  Options("ORTHO", true);
  const Lines l = Capture(6, [] { SG::search_SPGR("out"); });
  ASSERT_FALSE(Rows(l).empty());
  EXPECT_EQ(Rows(l).front().substr(0, Rows(l).front().find('|')), "P n m a");
}

TEST_F(TabrixSpaceGroupSearch, QuietGetAndTheLimits) {
  Load("p21c.hkl");
  Options("MONO", true);
  EXPECT_EQ(Capture(6, [] { SG::search_SPGR("no_out"); }),
            (Lines{"     => MOST PROBABLE SPACE GROUP: P 1 21/c 1", "   "}));
  Options("TRICL", false);
  EXPECT_TRUE(Holds(Capture(6, [] { SG::search_SPGR("no_out"); }), "  > triclinic case: only P1 and P-1 space groups available !"));
  Options("PENTA", false);
  EXPECT_TRUE(Holds(Capture(6, [] { SG::search_SPGR("out"); }), "  > Unknown crystal system. ABSENTA can not be executed !"));
  // Five good reflections are enough, four are too few.
  Options("MONO", false);
  Store({{1, 0, 0, 10.f, 1.f}, {2, 0, 0, 10.f, 1.f}, {3, 0, 0, 10.f, 1.f}, {4, 0, 0, 10.f, 1.f}, {0, 1, 0, 1.f, 1.f}});
  EXPECT_TRUE(Holds(Capture(6, [] { SG::search_SPGR("out"); }), "Too few GOOD reflections!"));
  Tabrix_Reflection_Links::append_reflection(5, 0, 0, 10.f, 1.f);
  EXPECT_FALSE(Holds(Capture(6, [] { SG::search_SPGR("out"); }), "Too few GOOD reflections!"));
}

TEST_F(TabrixSpaceGroupSearch, NoFileNoSearch) {
  Options("MONO", true);
  EXPECT_TRUE(Holds(Capture(6, [] { SG::search_SPGR("out"); }), "  !! FILE keyword mandatory for the search group procedure !!"));
}

}  // namespace
