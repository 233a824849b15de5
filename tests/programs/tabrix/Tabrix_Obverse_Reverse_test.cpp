// The obverse/reverse analysis: the classes of the documented cases, the HKLF5 lines of both twin laws, the R -3
// twinned data, an empty store and the file names.
#include "reflections/Tabrix_Obverse_Reverse.hpp"

#include <gtest/gtest.h>

#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace OR = Tabrix_Obverse_Reverse;
using vxtest::Lines;

namespace {

class TabrixObverseReverse : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixObverseReverse() : ReflectionAnalysisTest("tabrix_obvrev_") {}
};

TEST(TabrixObverseReverseClasses, Cases) {
  struct Case {
    int h, k, l;
    bool obverse, reverse;
  };
  // The expected flags follow two sums that must divide by 3: -h+k+l for obverse and h-k+l for
  // reverse. For 1 4 3 they are 6 and 0, so both hold; for 1 0 0 they are -1 and 1, so neither
  // does. The last case, with sums -3 and 1, covers a negative multiple.
  for (const Case& c : std::vector<Case>{{0, 0, 0, true, true}, {1, 1, 0, true, true}, {1, 0, 0, false, false},
                                         {2, 1, 0, false, false}, {1, 0, 1, true, false}, {0, 1, 1, false, true},
                                         {1, 4, 3, true, true}, {0, -2, -1, true, false}}) {
    const OR::Twin_Class t = OR::classify(c.h, c.k, c.l);
    EXPECT_EQ(t.obverse, c.obverse) << c.h << " " << c.k << " " << c.l;
    EXPECT_EQ(t.reverse, c.reverse) << c.h << " " << c.k << " " << c.l;
  }
}

TEST_F(TabrixObverseReverse, HklfFiveLinesOfBothLaws) {
  // One reflection for each outcome: both classes, obverse only, reverse only, neither. The first
  // gives two lines, the twin's indices with -2 and then its own with 1, the negative number tying
  // it to the line after it. The single ones get 1 or 2, and 1 0 0 gets no line although the
  // listing counts it among the 4.
  Store({{1, 4, 3, 10.f, 1.f}, {1, 0, 1, 20.f, 2.f}, {0, 1, 1, 5.f, 1.f}, {1, 0, 0, 7.f, 1.f}}, "data.hkl");
  const Lines l = Capture(6, [] { OR::twin_obverse_reverse(1); });
  const std::string z = " 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000";
  EXPECT_EQ(vxtest::ReadLines("data_hklf5.hkl"),
            (Lines{"  -1  -4   3   10.00    1.00  -2" + z, "   1   4   3   10.00    1.00   1" + z,
                   "   1   0   1   20.00    2.00   1" + z, "   0   1   1    5.00    1.00   2" + z}));
  EXPECT_TRUE(Holds(l, "     ANALYSIS OF THE        4 reflections:"));
  EXPECT_TRUE(Holds(l, "     >>>>> data_hklf5.hkl file has been created (HKLF5 format)"));
  // obverse 1 4 3 and 1 0 1: <I> 15; reverse 1 4 3 and 0 1 1: <I> 7.5; share 7.5 / 22.5.
  EXPECT_EQ(Line(l, "from mean intensities"), "         . from mean intensities:             0.333");
  // The second law takes 1 4 3 to -4 -1 -3. The output has the same name and replaces the first
  // file, so the lines of law 1 have to be checked before this call.
  OR::twin_obverse_reverse(2);
  EXPECT_EQ(vxtest::ReadLines("data_hklf5.hkl").front(), "  -4  -1  -3   10.00    1.00  -2" + z);
}

TEST_F(TabrixObverseReverse, TwinnedRhombohedralData) {
  Load("r3_obvrev.hkl");
  const Lines twinned = Capture(6, [] { OR::twin_obverse_reverse(1); });
  Load("r3_obv.hkl");
  const Lines single = Capture(6, [] { OR::twin_obverse_reverse(1); });
  // Both classes hold the reflections of both; the reverse-only ones are what the twin adds.
  EXPECT_GT(Value(twinned, "from mean intensities"), Value(single, "from mean intensities") + 0.05);
  // The mean intensity line is not unique to the reverse section, so the search starts counting
  // only after that heading and takes the first match. A listing without it gives -1.
  const auto mean_of_reverse = [](const Lines& l) {
    bool in = false;
    for (const std::string& x : l) {
      if (x.find("Reverse reflections") != std::string::npos) in = true;
      if (in && x.find("mean intensity       :") != std::string::npos) return std::stod(x.substr(x.find(':') + 1));
    }
    return -1.0;
  };
  EXPECT_GT(mean_of_reverse(twinned), mean_of_reverse(single));
}

TEST_F(TabrixObverseReverse, EmptyStoreAndNoFile) {
  Store({}, "empty.hkl");
  const Lines l = Capture(6, [] { OR::twin_obverse_reverse(1); });
  EXPECT_TRUE(vxtest::ReadLines("empty_hklf5.hkl").empty());
  // With no reflections there is nothing to divide by, and the share is printed as 0.000 instead
  // of a NaN.
  EXPECT_EQ(Line(l, "from mean intensity/sigma"), "         . from mean intensity/sigma values:  0.000");
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read = false;
  EXPECT_TRUE(Holds(Capture(6, [] { OR::twin_obverse_reverse(1); }), "   Please input hkl file !"));
}

TEST(TabrixObverseReverseNames, DerivedFromTheReflectionFile) {
  // The name is cut at the first dot, not the last, so my.data.hkl loses .data as well; a name
  // without a dot is kept whole.
  EXPECT_EQ(OR::hklf5_file_name("data.hkl"), "data_hklf5.hkl");
  EXPECT_EQ(OR::hklf5_file_name("my.data.hkl"), "my_hklf5.hkl");
  EXPECT_EQ(OR::hklf5_file_name("nodot"), "nodot_hklf5.hkl");
  EXPECT_EQ(OR::hklf5_file_name("X.M91"), "X_hklf5.hkl");
}

}  // namespace
