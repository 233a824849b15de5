// The sum, average and difference of profiles as the core makes them: the new profile from the patterns given, and
// each refusal, without the store or a dialog.
#include "core/vanex_profile_arithmetic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vanex_profile_test_support.hpp"

namespace {

using namespace vanex_test;
namespace S = vanex_profile_sums;

// Profile k of n points from 5 by 0.05, y scaled by k.
struct Profile {
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
};
// Names count from 1 while the vector counts from 0, so v[0] is p1.dat with factor 1 and v[2] is
// p3.dat with factor 3. The x values depend on the point index alone, so profiles of equal length
// are handed the same x bit for bit; without that the exact position check would refuse them.
std::vector<Profile> profiles(const std::vector<int>& points) {
  std::vector<Profile> v(points.size());
  for (size_t k = 0; k < points.size(); ++k) {
    std::vector<float> x;
    for (int i = 0; i < points[k]; ++i) x.push_back(5.0f + 0.05f * static_cast<float>(i));
    fill_profile(v[k].pat, v[k].info, "2theta", x, 1.54f, 0.0f, "p" + std::to_string(k + 1) + ".dat");
    for (int i = 1; i <= v[k].pat.y.size(); ++i) v[k].pat.y(i) *= static_cast<float>(k + 1);
  }
  return v;
}

TEST(VanexProfileArithmetic, SumsAveragesAndRefusals) {
  struct Case {
    std::string name;
    // 0 makes the sum, 1 the average.
    int mode;
    std::vector<int> points;
    // Indexes into points, from 0: {0, 2} takes the profiles with factors 1 and 3, whose average
    // is twice the first.
    std::vector<size_t> chosen;
    std::string msg;  // empty: made
  };
  const std::vector<Case> cases = {
      {"sum of three", 0, {20, 20, 20}, {0, 1, 2}, ""},
      {"average of 1 and 3", 1, {20, 20, 20}, {0, 2}, ""},
      {"sum of five, four to a pass and one more", 0, {9, 9, 9, 9, 9}, {0, 1, 2, 3, 4}, ""},
      {"none", 0, {20, 20}, {}, "ERROR: No profile selected to make sum/average"},
      {"one", 1, {20, 20}, {1}, "ERROR: Only one profile selected to make sum/average"},
      {"sizes", 0, {20, 21}, {0, 1}, "ERROR: The X step size of selected profiles are not equal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Profile> v = profiles(c.points);
    std::vector<const P::Diffraction_Pattern*> chosen;
    // The pointers lead into v, which must neither be resized nor go out of scope while chosen is
    // in use.
    for (size_t k : c.chosen) chosen.push_back(&v[k].pat);
    P::Diffraction_Pattern sum;
    P::Profile_Info info;
    vx::rt::Text<500> msg{"untouched"};
    // With nothing chosen there is no chosen[0] to index, so the first profile's info is passed
    // instead.
    const bool made = S::Sum_Of(chosen, c.chosen.empty() ? v[0].info : v[c.chosen[0]].info, c.mode, sum, info, msg);
    EXPECT_EQ(made, c.msg.empty());
    if (!made) {
      EXPECT_EQ(msg.trimmed(), c.msg);
      continue;
    }
    EXPECT_EQ(msg.trimmed(), "untouched");
    for (int i = 1; i <= sum.y.size(); ++i) {
      float want = 0.0f;
      // Added in the chosen order and divided once at the end: the comparison below is exact, and
      // float results can change with the order of operations.
      for (const P::Diffraction_Pattern* p : chosen) want += p->y(i);
      if (c.mode == 1) want /= static_cast<float>(chosen.size());
      ASSERT_EQ(sum.y(i), want) << i;
      ASSERT_EQ(sum.x(i), chosen[0]->x(i));
    }
    EXPECT_EQ(sum.ymax, sum.y(sum.y.size()));
    EXPECT_EQ(info.kind.trimmed(), c.mode == 1 ? "AVER" : "SUMM");
    EXPECT_EQ(info.file_name.trimmed(), c.mode == 1 ? "<Average>" : "<summation>");
  }
  // Points one ulp apart are at different positions.
  std::vector<Profile> v = profiles({10, 10});
  // The fourth x is about 5.15, where the next float lies roughly 0.0000005 higher, so the refusal
  // shows that positions are compared without a tolerance.
  v[1].pat.x(4) = std::nextafter(v[1].pat.x(4), 100.0f);
  const std::vector<const P::Diffraction_Pattern*> both = {&v[0].pat, &v[1].pat};
  P::Diffraction_Pattern sum;
  P::Profile_Info info;
  vx::rt::Text<500> msg;
  EXPECT_FALSE(S::Sum_Of(both, v[0].info, 0, sum, info, msg));
  const std::string text = "ERROR: The points of selected profiles are at different positions ";
  EXPECT_EQ(msg.view().substr(0, text.size()), text) << "the trailing blank too";
}

TEST(VanexProfileArithmetic, DifferencesAndRefusals) {
  std::vector<Profile> v = profiles({30, 30, 31});
  P::Diffraction_Pattern diff;
  P::Profile_Info info;
  vx::rt::Text<500> msg;
  // The first profile is the minuend: factor 2 less factor 1, which the title gives as p2.dat -
  // p1.dat.
  ASSERT_TRUE(S::Difference_Of(v[1].pat, v[1].info, v[0].pat, v[0].info, diff, info, msg));
  for (int i = 1; i <= diff.y.size(); ++i) ASSERT_EQ(diff.y(i), v[1].pat.y(i) - v[0].pat.y(i));
  EXPECT_EQ(diff.ymin, diff.y(1));
  EXPECT_EQ(info.kind.trimmed(), "DIFF");
  EXPECT_EQ(info.file_name.trimmed(), "<difference>");
  EXPECT_EQ(diff.title.trimmed(), "Difference of profiles: p2.dat - p1.dat");

  EXPECT_FALSE(S::Difference_Of(v[0].pat, v[0].info, v[2].pat, v[2].info, diff, info, msg));
  EXPECT_EQ(msg.trimmed(), "Size of selected profiles must be the same");
  // Moves only the last point, so the comparison has to reach the end of the arrays. It comes
  // after the accepted difference, which needs equal x.
  v[1].pat.x(30) += 0.001f;
  EXPECT_FALSE(S::Difference_Of(v[0].pat, v[0].info, v[1].pat, v[1].info, diff, info, msg));
  EXPECT_EQ(msg.trimmed(), "X arrays of each profiles are diferents");
  for (const char* kind : {"PRF", "MONO"}) {
    v[0].info.kind = kind;
    // These two also differ in size, 31 points against 30, yet the message is about the kind: the
    // kind is checked before the size, and a result profile as the second operand is enough to
    // refuse.
    EXPECT_FALSE(S::Difference_Of(v[2].pat, v[2].info, v[0].pat, v[0].info, diff, info, msg)) << kind;
    EXPECT_EQ(msg.trimmed(), "Difference operation in PRF file is not permitted");
    EXPECT_TRUE(S::Is_Result_Profile(v[0].info));
  }
}

}  // namespace
