// Sum, average and difference of profiles through dialogs 141 and 139: the results, their marks, and every refusal
// leaving the store as it was.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_profile_sums.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
namespace S = vanex_profile_sums;

// Each position is computed from its index, so step errors do not add up: the values are 5.0,
// 5.05, 5.10 and so on. Profiles of any length agree bit for bit on their common points, which the
// exact comparison of positions relies on.
std::vector<float> steps(int n, float x0 = 5.0f) {
  std::vector<float> x;
  for (int i = 0; i < n; ++i) x.push_back(x0 + 0.05f * static_cast<float>(i));
  return x;
}

// Profiles p1.dat ... of n points, y scaled by the profile's number unless same.
void store_of(const std::vector<int>& points, bool same = false) {
  for (size_t k = 0; k < points.size(); ++k) {
    const int i = add_profile("2theta", steps(points[k]), 1.54f, 0.0f, "p" + std::to_string(k + 1) + ".dat");
    auto& y = Vanex_Test_Access::pattern(i).y;
    // Scaling by the slot number makes a wrong choice of operands visible: the sum of rows 4 and 7
    // is eleven times the unscaled y, which few other pairs would give.
    if (!same)
      for (int j = 1; j <= y.size(); ++j) y(j) *= static_cast<float>(i);
    // The limits must be taken after the scaling, otherwise ymin and ymax would still describe the
    // unscaled values.
    X::Set_Profile_Limits(Vanex_Test_Access::pattern(i));
  }
}

// Answers the open dialog. The dialog is selected first because the grid calls act on the current
// dialog; column 4 holds the ticks and rows count from 1, so a row number is also the slot number.
void tick_and(const std::vector<int>& rows, int button) {
  K::WDialogSelect(S::Dialog_Sum);
  for (int r : rows) K::WGridPutCellCheckBox(S::Grid_Sum, 4, r, 1);
  K::test::click_button(S::Dialog_Sum, button);
}

struct Sum_Case {
  std::string name;
  // 0 makes a sum and 1 an average; the dialog and the refusals are the same for both.
  int mode = 0;
  std::vector<int> points;
  std::function<void()> prepare;  // after the store is made
  // Slots in ticking order. The first one matters beyond its y values: the result takes its x, its
  // variances and its folder from there.
  std::vector<int> ticked;
  int button = K::IDOK;
  std::string msg;  // blank: a profile appended
};

TEST(VanexProfileSums, SumAndAverageCases) {
  // Different point counts are reported with the message about the step size, while equal counts
  // with unequal x give the one about positions. In the NaN case both profiles hold NaN at point 3
  // and are still refused, since NaN compares unequal to itself.
  const std::vector<Sum_Case> cases = {
      {"three identical summed", 0, {1000, 1000, 1000}, [] {}, {1, 2, 3}, K::IDOK, ""},
      {"three identical averaged", 1, {1000, 1000, 1000}, [] {}, {1, 2, 3}, K::IDOK, ""},
      {"six of 40000 points, over two blocks", 1, {40000, 40000, 40000, 40000, 40000, 40000}, [] {},
       {1, 2, 3, 4, 5, 6}, K::IDOK, ""},
      {"4 and 7 of 8", 0, {20, 20, 20, 20, 20, 20, 20, 20}, [] {}, {4, 7}, K::IDOK, ""},
      {"one ulp apart", 0, {50, 50},
       [] {
         // Moves one of 50 points, x(17) near 5.8, to the next representable float. That this is
         // refused shows that positions are compared exactly, with no tolerance.
         auto& x = Vanex_Test_Access::pattern(2).x;
         x(17) = std::nextafter(x(17), 100.0f);
       },
       {1, 2}, K::IDOK,
       "ERROR: The points of selected profiles are at different positions "},
      {"1000 and 1001 points", 0, {1000, 1001}, [] {}, {1, 2}, K::IDOK,
       "ERROR: The X step size of selected profiles are not equal"},
      {"nothing ticked", 0, {10, 10}, [] {}, {}, K::IDOK, "ERROR: No profile selected to make sum/average"},
      {"one ticked", 1, {10, 10}, [] {}, {2}, K::IDOK, "ERROR: Only one profile selected to make sum/average"},
      {"cancel", 0, {10, 10}, [] {}, {1, 2}, K::IDCANCEL, "Cancelled"},
      {"a NaN x never equals", 0, {10, 10},
       [] { Vanex_Test_Access::pattern(1).x(3) = Vanex_Test_Access::pattern(2).x(3) = std::nanf(""); }, {1, 2}, K::IDOK,
       "ERROR: The points of selected profiles are at different positions "},
  };
  for (const Sum_Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_window();
    // The case's name decides its data: only a name containing "identical" gives unscaled profiles
    // and the check of the limits below. Renaming such a case changes what it tests.
    const bool same = c.name.find("identical") != std::string::npos;
    store_of(c.points, same);
    c.prepare();
    const int before = P::Store().nperfiles;
    std::vector<std::string> prints;
    // Taken before the call and compared after it on success as well as on refusal, because the
    // operands must not be altered by being summed.
    for (int i = 1; i <= before; ++i) prints.push_back(fingerprint(i));
    // Has to be arranged before the call: Sum_Profiles returns only once the dialog has been
    // answered.
    when_shown(S::Dialog_Sum, [&c] { tick_and(c.ticked, c.button); });
    int status = 0;
    vx::rt::Text<500> msg;
    S::Sum_Profiles(c.mode, status, msg);
    for (int i = 1; i <= before; ++i) EXPECT_EQ(fingerprint(i), prints[static_cast<size_t>(i - 1)]) << i;
    if (!c.msg.empty()) {
      EXPECT_EQ(status, -1);
      // The message is a fixed-length text. This line compares its beginning with blanks included,
      // and the next one makes sure that nothing but blanks follows.
      EXPECT_EQ(msg.view().substr(0, c.msg.size()), c.msg);
      EXPECT_EQ(msg.trimmed(), vx::rt::trim(c.msg));
      EXPECT_EQ(P::Store().nperfiles, before);
      continue;
    }
    ASSERT_EQ(status, 0);
    ASSERT_EQ(P::Store().nperfiles, before + 1);
    const P::Diffraction_Pattern& r = P::Pattern(before + 1);
    const P::Diffraction_Pattern& s1 = P::Pattern(c.ticked[0]);
    const float n = static_cast<float>(c.ticked.size());
    for (int i = 1; i <= r.y.size(); ++i) {
      float want = 0.0f;
      // The expected value is built in ticking order, starting from 0 and divided once at the end,
      // and is compared exactly. Dividing each operand before adding could round differently and
      // fail in the last bit.
      for (int k : c.ticked) want += P::Pattern(k).y(i);
      if (c.mode == 1) want /= n;
      ASSERT_EQ(r.y(i), want) << i;
      ASSERT_EQ(r.sigma(i), s1.sigma(i)) << "the first operand's variances";
      ASSERT_EQ(r.x(i), s1.x(i));
    }
    const float scale = c.mode == 1 ? 1.0f : n;
    if (same) {
      // Here a small rounding difference is allowed, since n times the maximum need not equal the
      // repeated addition to the last bit. For three identical profiles the sum has three times
      // the limits, while the average keeps them.
      EXPECT_FLOAT_EQ(r.ymax, scale * s1.ymax);
      EXPECT_FLOAT_EQ(r.ymin, scale * s1.ymin);
    }
    EXPECT_EQ(P::Info(before + 1).kind.trimmed(), c.mode == 1 ? "AVER" : "SUMM");
    EXPECT_EQ(P::Info(before + 1).file_name.trimmed(), c.mode == 1 ? "<Average>" : "<summation>");
    // Both headings fill 22 characters, the shorter one padded with three blanks, so whatever the
    // title holds next starts at the same column in both modes.
    EXPECT_EQ(r.title.view().substr(0, 22), c.mode == 1 ? "Average of profiles   " : "Summation of profiles ");
    EXPECT_EQ(P::Info(before + 1).folder, P::Info(c.ticked[0]).folder);
  }
}

TEST(VanexProfileSums, GridRowsSelectAllAndCapacity) {
  fresh_window();
  store_of({10, 10, 10, 12});
  Vanex_Test_Access::info(2).kind = "PRF";
  std::vector<int> after_select, after_deselect;
  std::string label, cell;
  std::vector<bool> tickable;
  when_shown(S::Dialog_Sum, [&] {
    K::WDialogSelect(S::Dialog_Sum);
    auto* g = static_cast<QTableWidget*>(K::test::field_widget(S::Dialog_Sum, S::Grid_Sum));
    // The Qt table counts from 0 where the WGrid calls count from 1, so item(r, 3) is the tick
    // column 4, and r = 1 is the PRF profile in slot 2.
    for (int r = 0; r < 4; ++r) tickable.push_back((g->item(r, 3)->flags() & Qt::ItemIsUserCheckable) != 0);
    vx::rt::Text<80> t;
    K::WDialogGetString(S::Text_Sum_Mode, vx::rt::TextRef(t));
    label = t.trimmed();
    // The column comes before the row: this is the name in row 4, followed by the kind in row 2
    // and the number of points in row 4. Joined they give "p4.dat|PRF|12"; the 12 points are
    // unique to the fourth profile.
    K::WGridGetCellString(S::Grid_Sum, 1, 4, vx::rt::TextRef(t));
    cell = t.trimmed();
    K::WGridGetCellString(S::Grid_Sum, 2, 2, vx::rt::TextRef(t));
    cell += "|" + t.trimmed();
    K::WGridGetCellString(S::Grid_Sum, 3, 4, vx::rt::TextRef(t));
    cell += "|" + t.trimmed();
    auto states = [] {
      std::vector<int> v;
      for (int r = 1; r <= 4; ++r) {
        int s = 0;
        K::WGridGetCheckBox(S::Grid_Sum, 4, r, s);
        v.push_back(s);
      }
      return v;
    };
    K::test::click_button(S::Dialog_Sum, S::Button_Select_All);
    // The delay lets the dialog carry out Select All before the ticks are read, and the nesting
    // fixes the order: select, read, deselect, read, cancel. The lambda states is captured by
    // value because the enclosing function has returned by the time the timer fires.
    QTimer::singleShot(20, [&, states] {
      K::WDialogSelect(S::Dialog_Sum);
      after_select = states();
      K::test::click_button(S::Dialog_Sum, S::Button_Deselect_All);
      QTimer::singleShot(20, [&, states] {
        K::WDialogSelect(S::Dialog_Sum);
        after_deselect = states();
        K::test::click_button(S::Dialog_Sum, K::IDCANCEL);
      });
    });
  });
  int status = 0;
  vx::rt::Text<500> msg;
  S::Sum_Profiles(1, status, msg);
  EXPECT_EQ(label, "Average of profiles");
  EXPECT_EQ(cell, "p4.dat|PRF|12");
  EXPECT_EQ(tickable, (std::vector<bool>{true, false, true, true})) << "the PRF row cannot be ticked";
  EXPECT_EQ(after_select, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(after_deselect, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(msg.trimmed(), "Cancelled");

  // A full store: the loaders' message, nothing appended.
  Vanex_Test_Access::info(2).kind = "DATA";
  const int keep = P::Store().nperfiles;
  // Only the count is raised; four slots hold data. The ticked rows 1 and 3 have 10 points each
  // and would sum without trouble, so the full store is the only reason left for a refusal. The
  // count is put back at the end.
  Vanex_Test_Access::store().nperfiles = P::Max_Profiles;
  when_shown(S::Dialog_Sum, [] { tick_and({1, 3}, K::IDOK); });
  S::Sum_Profiles(0, status, msg);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(msg.trimmed(), P::Max_Profiles_Message);
  EXPECT_EQ(P::Store().nperfiles, P::Max_Profiles);
  when_shown(S::Dialog_Difference, [] { K::test::click_button(S::Dialog_Difference, K::IDOK); });
  S::Difference_Profiles(status, msg);
  EXPECT_EQ(msg.trimmed(), P::Max_Profiles_Message);
  EXPECT_EQ(P::Store().nperfiles, P::Max_Profiles);
  Vanex_Test_Access::store().nperfiles = keep;
}

struct Difference_Case {
  std::string name;
  std::vector<int> points;
  // Slot numbers, which are also the option numbers in the two lists. They may be equal:
  // subtracting a profile from itself is allowed.
  int a = 1, b = 1;
  std::function<void()> prepare;
  int button = K::IDOK;
  std::string msg;
};

TEST(VanexProfileSums, DifferenceCases) {
  const std::string long_a(200, 'a'), long_b(200, 'b');
  const std::vector<Difference_Case> cases = {
      {"A minus B", {30, 30, 30}, 3, 1, [] {}, K::IDOK, ""},
      {"A = B gives zeros", {30, 30}, 2, 2, [] {}, K::IDOK, ""},
      {"names of 200 characters", {30, 30}, 1, 2,
       [&] {
         // Two names of 200 characters exceed both the 20 characters compared for a list entry and
         // the 180 of the title, so this case exercises the cutting of both.
         Vanex_Test_Access::info(1).file_name = long_a;
         Vanex_Test_Access::info(2).file_name = long_b;
       },
       K::IDOK, ""},
      {"B of kind MONO", {30, 30}, 1, 2, [] { Vanex_Test_Access::info(2).kind = "MONO"; }, K::IDOK,
       "Difference operation in PRF file is not permitted"},
      {"A of kind PRF", {30, 30}, 1, 2, [] { Vanex_Test_Access::info(1).kind = "PRF"; }, K::IDOK,
       "Difference operation in PRF file is not permitted"},
      {"sizes", {30, 31}, 1, 2, [] {}, K::IDOK, "Size of selected profiles must be the same"},
      {"positions", {30, 30}, 1, 2, [] { Vanex_Test_Access::pattern(2).x(30) += 0.001f; }, K::IDOK,
       "X arrays of each profiles are diferents"},
      {"cancel", {30, 30}, 1, 2, [] {}, K::IDCANCEL, "Cancelled"},
  };
  for (const Difference_Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_window();
    store_of(c.points);
    c.prepare();
    const int before = P::Store().nperfiles;
    std::vector<std::string> prints;
    for (int i = 1; i <= before; ++i) prints.push_back(fingerprint(i));
    std::string entry;
    when_shown(S::Dialog_Difference, [&c, &entry] {
      K::WDialogSelect(S::Dialog_Difference);
      K::WDialogPutOption(S::List_Profile_A, c.a);
      K::WDialogPutOption(S::List_Profile_B, c.b);
      int sel = 0;
      vx::rt::Text<40> t;
      K::WDialogGetMenu(S::List_Profile_A, sel, vx::rt::TextRef(t));
      entry = t.trimmed();
      K::test::click_button(S::Dialog_Difference, c.button);
    });
    int status = 0;
    vx::rt::Text<500> msg;
    S::Difference_Profiles(status, msg);
    for (int i = 1; i <= before; ++i) EXPECT_EQ(fingerprint(i), prints[static_cast<size_t>(i - 1)]) << i;
    const std::string name_a = P::Info(c.a).file_name.trimmed(), name_b = P::Info(c.b).file_name.trimmed();
    // An entry is four blanks, the slot number, a point, a blank and the name, cut to 20
    // characters. For slot 1 the part before the name takes 7, so 13 characters of a long name
    // remain visible.
    EXPECT_EQ(entry, vx::rt::trim(("    " + std::to_string(c.a) + ". " + name_a).substr(0, 20)));
    if (!c.msg.empty()) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(msg.trimmed(), c.msg);
      EXPECT_EQ(P::Store().nperfiles, before);
      continue;
    }
    ASSERT_EQ(status, 0);
    ASSERT_EQ(P::Store().nperfiles, before + 1);
    const P::Diffraction_Pattern& r = P::Pattern(before + 1);
    // The expected limits come from the differences themselves. Subtracting the limits of A and B
    // would not do, as their extremes may lie at different points.
    float lo = 1e30f, hi = -1e30f;
    for (int i = 1; i <= r.y.size(); ++i) {
      ASSERT_EQ(r.y(i), P::Pattern(c.a).y(i) - P::Pattern(c.b).y(i));
      ASSERT_EQ(r.sigma(i), P::Pattern(c.a).sigma(i));
      lo = std::min(lo, r.y(i));
      hi = std::max(hi, r.y(i));
    }
    EXPECT_EQ(r.ymin, lo);
    EXPECT_EQ(r.ymax, hi);
    if (c.a == c.b) {
      EXPECT_EQ(hi, 0.0f);
    }
    EXPECT_EQ(P::Info(before + 1).kind.trimmed(), "DIFF");
    EXPECT_EQ(P::Info(before + 1).file_name.trimmed(), "<difference>");
    // The heading takes 24 characters, so p3.dat and p1.dat use 24 + 6 + 3 + 6 = 39 and blanks
    // fill the rest up to 180. With a very long first name, the second one may be cut off
    // altogether.
    EXPECT_EQ(r.title.view(), ("Difference of profiles: " + name_a + " - " + name_b + std::string(180, ' ')).substr(0, 180));
  }
}

// With no profile to choose from, the call ends before its dialog is created, which is why no
// answer is arranged here. The caller gets the same status and text as after the Cancel button and
// cannot tell the two apart.
TEST(VanexProfileSums, DifferenceOfAnEmptyStore) {
  fresh_window();
  int status = 0;
  vx::rt::Text<500> msg;
  S::Difference_Profiles(status, msg);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(msg.trimmed(), "Cancelled");
  EXPECT_EQ(K::test::dialog_widget(S::Dialog_Difference), nullptr);
  EXPECT_EQ(P::Store().nperfiles, 0);
}

}  // namespace
