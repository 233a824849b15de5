// The map limits dialog: limits reaching outside the cell resample the map periodically, an axis whose limits meet
// takes the step 1.0, a field holding no number brings the dialog back, and a closed dialog still resets the layers.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "Densovue_Limits.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace LI = Densovue_Limits;

constexpr int N = 16;

class Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    DS::Display = DS::Display_State{};
    put_cubic_peak(N);
    make_plot_bitmap();
    DS::Display.section_layer = {3, 4, 5};
    DS::Display.slab_mode = true;
    DS::Display.sum_interval_count = 2;
  }
  void TearDown() override { K::test::reset(); }
};

// x min, x max, y min, y max, z min, z max typed over what the dialog shows (blank: left as shown).
void type_limits(const std::array<std::string, 6>& values) {
  const int fields[6] = {LI::Min_Fields[0], LI::Max_Fields[0], LI::Min_Fields[1],
                         LI::Max_Fields[1], LI::Min_Fields[2], LI::Max_Fields[2]};
  for (int k = 0; k < 6; ++k) {
    if (values[static_cast<size_t>(k)].empty()) continue;
    K::WDialogPutString(fields[k], "");
    K::test::type_into(LI::Dialog, fields[k], values[static_cast<size_t>(k)]);
  }
}

void expect_layers_reset() {
  EXPECT_EQ(DS::Display.section_layer, (std::array<int, 3>{1, 1, 1}));
  EXPECT_FALSE(DS::Display.slab_mode);
  EXPECT_EQ(DS::Display.sum_interval_count, 1);
}

}  // namespace

TEST_F(Limits, LimitsOutsideTheCellResampleTheMapPeriodicallyAndMeetingLimitsTakeStepOne) {
  QTimer::singleShot(0, [] {
    type_limits({"-0.5", "0.5", "", "", "0.25", "0.25"});
    K::test::click_button(LI::Dialog, K::IDOK);
  });
  const int pictures = SE::Pictures_Drawn;
  LI::set_map_limits();
  EXPECT_EQ(SE::Pictures_Drawn, pictures + 1);
  expect_layers_reset();
  const auto& lim = DS::Map.map_limits;
  EXPECT_FLOAT_EQ(lim[0][0], -0.5f);
  EXPECT_FLOAT_EQ(lim[0][1], 0.5f);
  EXPECT_FLOAT_EQ(lim[1][1], 1.0f);
  EXPECT_FLOAT_EQ(lim[2][0], 0.25f);
  EXPECT_FLOAT_EQ(DS::Map.grid_step[0], 1.0f / N);
  EXPECT_FLOAT_EQ(DS::Map.grid_step[1], 1.0f / N);
  EXPECT_FLOAT_EQ(DS::Map.grid_step[2], 1.0f);
  // Every node of x from -0.5 lies on a node of the cell: node i is the cell's node i + N/2, wrapped; z = 0.25 is
  // the cell's node 5.
  for (int j = 1; j <= N + 1; j += 5)
    for (int i = 1; i <= N + 1; ++i) {
      const int ci = (i - 1 + N / 2) % N + 1, cj = (j - 1) % N + 1;
      ASSERT_NEAR(DS::Map.rho_ext(i, j, 1), DS::Map.rho(ci, cj, 5), 1e-4) << i << ", " << j;
    }
}

TEST_F(Limits, AFieldWithoutANumberBringsTheDialogBackWithWhatWasRead) {
  // x min read, x max refused: the dialog comes back showing the x min typed; then numbers everywhere.
  float shown_again = -1.0f;
  int shows = 0;
  QTimer::singleShot(0, [&] {
    ++shows;
    type_limits({"0.125", "abc", "", "", "", ""});
    K::test::click_button(LI::Dialog, K::IDOK);
    QTimer::singleShot(50, [&] {
      ++shows;
      K::WDialogGetReal(LI::Min_Fields[0], shown_again);
      type_limits({"", "0.625", "", "", "", ""});
      K::test::click_button(LI::Dialog, K::IDOK);
    });
  });
  LI::set_map_limits();
  EXPECT_EQ(shows, 2);
  EXPECT_FLOAT_EQ(shown_again, 0.125f);
  EXPECT_FLOAT_EQ(DS::Map.map_limits[0][0], 0.125f);
  EXPECT_FLOAT_EQ(DS::Map.map_limits[0][1], 0.625f);
  EXPECT_FLOAT_EQ(DS::Map.grid_step[0], 0.5f / N);
  // The resampled map starts at x = 0.125, the cell's node 3.
  EXPECT_NEAR(DS::Map.rho_ext(1, 1, 1), DS::Map.rho(3, 1, 1), 1e-4);
}

TEST_F(Limits, AClosedDialogKeepsTheLimitsButResetsTheLayersAndRedraws) {
  const float before = DS::Map.rho_ext(2, 3, 4);
  QTimer::singleShot(0, [] {
    type_limits({"0.3", "", "", "", "", ""});
    K::test::close_dialog(LI::Dialog);
  });
  const int pictures = SE::Pictures_Drawn;
  LI::set_map_limits();
  EXPECT_EQ(SE::Pictures_Drawn, pictures + 1);
  expect_layers_reset();
  EXPECT_FLOAT_EQ(DS::Map.map_limits[0][0], 0.0f);
  EXPECT_EQ(DS::Map.rho_ext(2, 3, 4), before);
}
