// The layer sum: the typed range split into its intervals by the table of cases, the dialog's OK with its filter,
// its Cancel, a field holding no number, and the two refused ranges that leave the sum as it was.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <string_view>

#include "Densovue_Layer_Sum.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace LS = Densovue_Layer_Sum;

class Layer_Sum : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(16);
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

// The dialog run with what the user types and clicks, one run for each list of steps (later runs: the dialog shown
// again).
void run_dialog(const std::string& from, const std::string& to, int radio, int button) {
  QTimer::singleShot(0, [=] {
    if (!from.empty()) {
      K::WDialogPutString(LS::From_Field, "");
      K::test::type_into(LS::Dialog, LS::From_Field, from);
    }
    if (!to.empty()) {
      K::WDialogPutString(LS::To_Field, "");
      K::test::type_into(LS::Dialog, LS::To_Field, to);
    }
    if (radio) K::test::click_button(LS::Dialog, radio);
    K::test::click_button(LS::Dialog, button);
  });
}

}  // namespace

TEST_F(Layer_Sum, TheRangeIsSplitIntoItsIntervalsByTheTableOfCases) {
  struct Case {
    float f, t;
    int count;
    float from1, to1, from2, to2, range_from, range_to;
  };
  const Case cases[] = {
      {0.25f, 0.75f, 1, 0.25f, 0.75f, 0, 0, 0.25f, 0.75f},
      {0.75f, 0.25f, 1, 0.25f, 0.75f, 0, 0, 0.25f, 0.75f},
      {0.8f, 1.2f, 2, 0.8f, 1.0f, 0.0f, 0.2f, 0.8f, 1.2f},
      {1.2f, 1.5f, 1, 0.2f, 0.5f, 0, 0, 0.2f, 0.5f},
      {-0.5f, -0.25f, 1, 0.5f, 0.75f, 0, 0, 0.5f, 0.75f},
      {-0.25f, 0.25f, 2, 0.0f, 0.25f, 0.75f, 1.0f, -0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.f) + " to " + std::to_string(c.t));
    std::string_view refusal;
    ASSERT_TRUE(LS::set_intervals(session(), c.f, c.t, refusal));
    const auto& d = session().display;
    EXPECT_TRUE(d.slab_mode);
    EXPECT_EQ(d.sum_interval_count, c.count);
    EXPECT_NEAR(d.sum_from[0], c.from1, 1e-6);
    EXPECT_NEAR(d.sum_to[0], c.to1, 1e-6);
    if (c.count == 2) {
      EXPECT_NEAR(d.sum_from[1], c.from2, 1e-6);
      EXPECT_NEAR(d.sum_to[1], c.to2, 1e-6);
    }
    EXPECT_NEAR(d.sum_range_from, c.range_from, 1e-6);
    EXPECT_NEAR(d.sum_range_to, c.range_to, 1e-6);
  }
  for (auto [f, t, text] : {std::tuple{-1.0f, 1.5f, LS::Too_Wide}, std::tuple{-0.5f, 1.2f, LS::Upper_Too_High}}) {
    std::string_view refusal;
    session().display.slab_mode = false;
    session().display.sum_from = {0.1f, 0.0f};
    EXPECT_FALSE(LS::set_intervals(session(), f, t, refusal));
    EXPECT_EQ(refusal, text);
    EXPECT_FALSE(session().display.slab_mode);
    EXPECT_EQ(session().display.sum_from[0], 0.1f);
  }
}

TEST_F(Layer_Sum, TheDialogSumsWithItsFilterCancelEndsTheSumAndARefusedRangeChangesNothing) {
  // OK with 0.25 to 0.75 and the positive values: the sum is drawn.
  int pictures = session().picture.pictures_drawn;
  run_dialog("0.25", "0.75", LS::Sum_Positive_Radio, K::IDOK);
  LS::add_layers_dialog(session());
  EXPECT_TRUE(session().display.slab_mode);
  EXPECT_TRUE(session().display.add_positive_values);
  EXPECT_FALSE(session().display.add_all_values);
  EXPECT_NEAR(session().display.sum_to[0], 0.75f, 1e-6);
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
  // The drawn section is the sum of layers 4 to 12 of the positive values.
  double expected = 0.0;
  for (int l = 4; l <= 12; ++l) expected += static_cast<double>(std::max(0.0f, session().map.rho_ext(9, 9, l)));
  EXPECT_NEAR(session().display.section_grid(9, 9), expected, 1e-3);

  // A refused range: the error box, the sum and its filter as they were, nothing drawn.
  pictures = session().picture.pictures_drawn;
  run_dialog("-0.5", "1.2", LS::Sum_Negative_Radio, K::IDOK);
  LS::add_layers_dialog(session());
  EXPECT_EQ(K::test::last_box().text, std::string(LS::Upper_Too_High));
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_TRUE(session().display.slab_mode);
  EXPECT_TRUE(session().display.add_positive_values);
  EXPECT_NEAR(session().display.sum_to[0], 0.75f, 1e-6);
  EXPECT_EQ(session().picture.pictures_drawn, pictures);

  // Letters in a field: the dialog comes back, then OK with numbers.
  run_dialog("abc", "", 0, K::IDOK);
  QTimer::singleShot(50, [] {
    K::WDialogPutString(LS::From_Field, "");
    K::test::type_into(LS::Dialog, LS::From_Field, "0.5");
    K::test::click_button(LS::Dialog, K::IDOK);
  });
  LS::add_layers_dialog(session());
  EXPECT_NEAR(session().display.sum_from[0], 0.5f, 1e-6);

  // Cancel: the sum is off, nothing drawn.
  pictures = session().picture.pictures_drawn;
  run_dialog("", "", 0, K::IDCANCEL);
  LS::add_layers_dialog(session());
  EXPECT_FALSE(session().display.slab_mode);
  EXPECT_EQ(session().display.sum_interval_count, 1);
  EXPECT_EQ(session().picture.pictures_drawn, pictures);
}

TEST_F(Layer_Sum, ASumOverTheCellEdgeEqualsTheNumpySumOfTheLayersOfBothIntervals) {
  // The reference: numpy's sum of the layers of 0.8 to 1.0 and of 0.0 to 0.2 of the cubic job's reference map.
  const std::vector<std::string> ref = reference_lines("cubic_layer_sum.ref");
  put_reference_map("cubic", 4.0f, 4.0f, 4.0f, 90.0f);
  const int n = session().instructions.grid[2] + 1;
  ASSERT_EQ(ref.size(), 2u + static_cast<size_t>(n * n));
  std::string_view refusal;
  ASSERT_TRUE(LS::set_intervals(session(), 0.8f, 1.2f, refusal));
  ASSERT_EQ(session().display.sum_interval_count, 2);
  session().display.add_all_values = true;
  SE::draw_density_section(session());
  const auto& g = session().display.section_grid;
  ASSERT_EQ(g.extent(1), n);
  ASSERT_EQ(g.extent(2), n);
  double peak = 0.0;
  for (size_t k = 2; k < ref.size(); ++k) peak = std::fmax(peak, std::fabs(std::stod(ref[k])));
  int off = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const double expected = std::stod(ref[2 + static_cast<size_t>((j - 1) * n + (i - 1))]);
      if (std::fabs(static_cast<double>(g(i, j)) - expected) > 1e-5 * peak && off++ < 5)
        ADD_FAILURE() << "node (" << i << ", " << j << "): " << g(i, j) << " against " << expected;
    }
  EXPECT_EQ(off, 0) << "nodes off the reference";
}
