// The store's reordering: every array moved with the key, descending as the reverse of ascending, the progress
// lines every 1000 entries, the empty label of an unnamed ordering, and an empty store.
#include "reflections/Tabrix_Reflection_Sort.hpp"

#include <gtest/gtest.h>

#include "rt/io.hpp"
#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace RS = Tabrix_Reflection_Sort;
namespace DS = Tabrix_Data_Stores;
using tabrix_reflections::ReflectionTest;

namespace {

// Checks that sorting the reflection store moves whole entries and not just the key. fill
// allocates the shared arrays, gives entry i values that can all be computed from i, and sets
// n_ref; only then may a test call SORT_ARRAYS. expect_whole takes h at the new place as the old
// index and recomputes the rest from it. The remaining tests compare the captured progress lines
// and the stop on a refused work array.
class TabrixReflectionSort : public ReflectionTest {
 protected:
  TabrixReflectionSort() : ReflectionTest("tabrix_sort_") {}
  // n reflections: h = i, d = key(i), and each other array a value of its own derived from i.
  void fill(int n, const std::function<float(int)>& key) {
    // Max_ref is set before the allocation and stays at 1 for n = 0, so an empty store is told by
    // n_ref alone.
    Tabrix_Test_Access::settings.Max_ref = std::max(n, 1);
    DS::allocate_HKL_arrays();
    auto& s = DS::Test_Writes::HKL_arrays;
    for (int i = 1; i <= n; ++i) {
      s.h(i) = i;
      s.k(i) = -i;
      s.l(i) = 2 * i;
      s.d_hkl(i) = key(i);
      // The key must not be zero. The product with d_hkl is 0.5 for each entry, which expect_whole
      // relies on.
      s.sinTheta_lambda(i) = 0.5f / key(i);
      s.F2(i) = 10.f * static_cast<float>(i);
      s.sig_F2(i) = static_cast<float>(i);
      s.cos_dir(i, 6) = static_cast<float>(i) / 100.f;
      s.HKL_flag(i, 3) = i;
      s.HKL_line(i) = "line " + std::to_string(i);
      s.HKL_string(i) = "label " + std::to_string(i);
    }
    DS::Test_Writes::n_ref = n;
  }
  // Every array of entry v still describes the reflection of h.
  void expect_whole(int v) {
    const auto& s = DS::Test_Writes::HKL_arrays;
    const int i = s.h(v);
    EXPECT_EQ(s.k(v), -i);
    EXPECT_EQ(s.l(v), 2 * i);
    EXPECT_FLOAT_EQ(s.F2(v), 10.f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(s.sig_F2(v), static_cast<float>(i));
    EXPECT_FLOAT_EQ(s.cos_dir(v, 6), static_cast<float>(i) / 100.f);
    EXPECT_EQ(s.HKL_flag(v, 3), i);
    EXPECT_EQ(s.HKL_line(v), "line " + std::to_string(i));
    EXPECT_EQ(s.HKL_string(v), "label " + std::to_string(i));
    EXPECT_FLOAT_EQ(s.sinTheta_lambda(v) * s.d_hkl(v), 0.5f);
  }
};

TEST_F(TabrixReflectionSort, DescendingMovesEveryArrayWithTheKey) {
  const float keys[] = {3.f, 1.f, 2.f};
  fill(3, [&](int i) { return keys[i - 1]; });
  auto& s = DS::Test_Writes::HKL_arrays;
  // Keys 3, 1, 2 in descending order put the entries in the order h = 1, 3, 2.
  RS::SORT_ARRAYS("sort_d", "-", RS::order_of(s.d_hkl), s.d_hkl, "no_out");
  EXPECT_EQ((std::vector<float>{s.d_hkl(1), s.d_hkl(2), s.d_hkl(3)}), (std::vector<float>{3.f, 2.f, 1.f}));
  for (int v = 1; v <= 3; ++v) expect_whole(v);
  // A second order by another key keeps the entries whole.
  RS::SORT_ARRAYS("sort_stl", "+", RS::order_of(s.sinTheta_lambda), s.sinTheta_lambda, "no_out");
  // The values 0.5/d are now 0.167, 0.25 and 0.5, already ascending, so this sort has to keep the
  // order 1, 3, 2.
  EXPECT_EQ((std::vector<int>{s.h(1), s.h(2), s.h(3)}), (std::vector<int>{1, 3, 2}));
  for (int v = 1; v <= 3; ++v) expect_whole(v);
  RS::SORT_ARRAYS("sort_d", "x", RS::order_of(s.d_hkl), s.d_hkl, "no_out");  // no direction: unchanged
  EXPECT_EQ(s.h(1), 1);
}

TEST_F(TabrixReflectionSort, ProgressLinesEveryThousandAndAtTheEnd) {
  // The closing line comes even when the last entry was just reported: 2000 entries give 1000,
  // 2000 and 2000 again. An empty store gives no line.
  struct Row {
    int n;
    std::vector<int> reported;
  } rows[] = {{2500, {1000, 2000, 2500}}, {2000, {1000, 2000, 2000}}, {999, {999}}, {0, {}}};
  for (const Row& r : rows) {
    // The keys fall as i rises, for 2500 entries from 25.00 to 0.01, so the ascending sort has to
    // reverse the store.
    fill(r.n, [&](int i) { return static_cast<float>(r.n - i + 1) / 100.f; });
    auto& s = DS::Test_Writes::HKL_arrays;
    const vxtest::Lines out = Capture(6, [&] { RS::SORT_ARRAYS("sort_d", "+", RS::order_of(s.d_hkl), s.d_hkl, "out"); });
    ASSERT_EQ(out.size(), r.reported.size()) << r.n;
    for (std::size_t j = 0; j < out.size(); ++j) {
      // The first 18 characters are 8 of lead, 6 of number and 4 of tail; the key and indices
      // after them are not compared here.
      EXPECT_EQ(out[j].substr(0, 18), "     ..." + vx::rt::sformat("(I6)", r.reported[j]) + " ...") << r.n;
    }
  }
  fill(1, [](int) { return 1.25f; });
  auto& s = DS::Test_Writes::HKL_arrays;
  vxtest::Lines out = Capture(6, [&] { RS::SORT_ARRAYS("sort_d", "+", RS::order_of(s.d_hkl), s.d_hkl, "out"); });
  EXPECT_EQ(out.at(0), "     ...     1 ...   d_hkl =    1.25000  (   1  -1   2)");
  out = Capture(6, [&] { RS::SORT_ARRAYS("theta", "+", RS::order_of(s.d_hkl), s.d_hkl, "out"); });
  EXPECT_EQ(out.at(0), "     ...     1 ...    =    1.25000  (   1  -1   2)");
}

TEST_F(TabrixReflectionSort, AWorkArrayThatCannotBeMadeStops) {
  fill(3, [](int i) { return static_cast<float>(i); });
  DS::Test_Writes::allocation_refused = [](std::string_view name) { return name == "temp_COS"; };
  auto& s = DS::Test_Writes::HKL_arrays;
  // Starting from -1 shows that the 1 checked below came from the stop.
  int code = -1;
  const vxtest::Lines out = Capture(6, [&] {
    code = tabrix_reflections::stop_code([&] { RS::SORT_ARRAYS("sort_d", "+", RS::order_of(s.d_hkl), s.d_hkl, "out"); });
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out.at(0), "  ! Problem to allocate memory for temp_COS array. Program will be stopped!");
}

}  // namespace
