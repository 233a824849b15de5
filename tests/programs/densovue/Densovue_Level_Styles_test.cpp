// The line styles of the levels: OK stores one level and keeps the dialog, Cancel after it keeps what OK read,
// Finish stores the level shown, and the next line drawing draws that level dashed and wide.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <vector>

#include "Densovue_Level_Styles.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace LS = Densovue_Level_Styles;

class Level_Styles : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(16);
    // With 16 intervals along the cell edge, node 9 lies at (9 - 1) / 16 = 0.5, the height of the
    // peak's centre, so the section drawn later has contour lines to look at.
    session().display.section_layer = {1, 1, 9};
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

// The steps are queued before the dialog opens, because the call that opens it returns only once
// it is closed; step k fires 60 * k ms in, and the last one has to close the dialog or the test
// hangs.
void run_styles(std::vector<std::function<void()>> steps) {
  for (size_t k = 0; k < steps.size(); ++k) QTimer::singleShot(static_cast<int>(60 * k), steps[k]);
  LS::choose_level_styles(session());
}

}  // namespace

TEST_F(Level_Styles, OkKeepsItsLevelThroughCancelFinishStoresTheOneShownAndTheLinesFollow) {
  run_styles({[] {
                K::WDialogPutInteger(LS::Level_Field, 3);
                K::WDialogPutInteger(LS::Width_Field, 2);
                K::test::click_button(LS::Styles_Dialog, LS::Dashes_Radio);
                // OK leaves the dialog open, so the second step types into the same one.
                K::test::click_button(LS::Styles_Dialog, K::IDOK);
              },
              [] {
                K::WDialogPutInteger(LS::Level_Field, 4);
                K::WDialogPutInteger(LS::Width_Field, 5);
                K::test::click_button(LS::Styles_Dialog, K::IDCANCEL);
              }});
  // Levels are typed from 1 but stored from 0: level 3 is levels[2].
  EXPECT_EQ(session().settings.levels[2].line_width, 2);
  EXPECT_EQ(session().settings.levels[2].line_type, 3);
  EXPECT_EQ(session().settings.levels[3].line_width, 1) << "not read before the Cancel";
  EXPECT_TRUE(session().state.settings_changed);

  // Cleared so that the check after the second run can only pass through Finish.
  session().state.settings_changed = false;
  run_styles({[] {
    K::WDialogPutInteger(LS::Level_Field, 7);
    K::WDialogPutInteger(LS::Width_Field, 3);
    K::test::click_button(LS::Styles_Dialog, LS::Dots_Radio);
    K::test::click_button(LS::Styles_Dialog, LS::Finish_Button);
  }});
  EXPECT_EQ(session().settings.levels[6].line_width, 3);
  EXPECT_EQ(session().settings.levels[6].line_type, 2);
  EXPECT_TRUE(session().state.settings_changed);

  // The drawing: level 3 dashed and 2 pixels wide, level 1 solid and thin.
  SE::draw_density_section(session());
  int dashed = 0, thin = 0;
  for (const auto& p : drawn()) {
    if (p.kind != "line") continue;
    // Level i is drawn in palette entry 196 + i, so 199 is level 3 and 197 level 1.
    if (p.colour == K::IGrInfoPalette(199)) {
      EXPECT_EQ(p.line_type, K::LineDashed);
      EXPECT_EQ(p.width, 2);
      ++dashed;
    }
    if (p.colour == K::IGrInfoPalette(197) && p.line_type == K::LineSolid && p.width == 1) ++thin;
  }
  // Without these counts the loop would pass even if neither level had been drawn.
  EXPECT_GT(dashed, 0);
  EXPECT_GT(thin, 0);
}
