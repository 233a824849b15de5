// The level colours: a fixed set chosen with OK changes the palette only, the user set applied as stored, a swatch
// click that opens the chooser only while the user set is selected, and the colour chosen stored for the level.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

#include "Densovue_Level_Styles.hpp"
#include "Densovue_Settings.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace LS = Densovue_Level_Styles;

class Level_Colours : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(8);
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

void run_colours(std::vector<std::function<void()>> steps) {
  for (size_t k = 0; k < steps.size(); ++k) QTimer::singleShot(static_cast<int>(60 * k), steps[k]);
  LS::choose_level_colours(session());
}

void click_swatch(int level) {
  QWidget* w = K::test::field_widget(LS::Colours_Dialog, LS::First_Swatch + level - 1);
  ASSERT_NE(w, nullptr);
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

int packed(const Densovue_Settings::Level_Colour& c) { return c.red + 256 * c.green + 65536 * c.blue; }

}  // namespace

TEST_F(Level_Colours, AFixedSetChangesThePaletteOnlyAndTheUserSetKeepsWhatIsStored) {
  run_colours({[] {
    K::test::click_button(LS::Colours_Dialog, LS::Set_2_Radio);
    K::test::click_button(LS::Colours_Dialog, K::IDOK);
  }});
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(K::IGrInfoPalette(196 + i), packed(Densovue_Settings::Colour_Sets[1][static_cast<size_t>(i - 1)])) << i;
  EXPECT_EQ(session().settings.colour_set, 2);
  EXPECT_FALSE(session().state.settings_changed);
  EXPECT_FALSE(session().settings.user_colours_defined);

  // A user set stored before: chosen with OK and no click, it is applied and nothing stored changes.
  session().settings.colour_set = 3;
  session().settings.user_colours_defined = true;
  for (size_t i = 0; i < 20; ++i) session().settings.user_red[i] = 10 + static_cast<int>(i);
  run_colours({[] { K::test::click_button(LS::Colours_Dialog, K::IDOK); }});
  EXPECT_EQ(K::IGrInfoPalette(197 + 5), 15);
  EXPECT_FALSE(session().state.settings_changed);
}

TEST_F(Level_Colours, ASwatchOpensTheChooserOnlyForTheUserSetAndItsColourIsStored) {
  K::test::Answer red;
  red.kind = K::test::Answer_Kind::Colour;
  red.code = 1;
  red.colour = 0x0000FF;
  K::test::answer(red);
  run_colours({[] { click_swatch(4); },  // Set #1 is selected: nothing
               [] {
                 EXPECT_EQ(K::test::unanswered(), 0);
                 K::test::click_button(LS::Colours_Dialog, LS::User_Set_Radio);
               },
               [] { click_swatch(4); },
               [] { K::test::click_button(LS::Colours_Dialog, K::IDOK); }});
  EXPECT_EQ(K::IGrInfoPalette(200), 0x0000FF) << "level 4 red";
  EXPECT_EQ(session().settings.user_red[3], 255);
  EXPECT_EQ(session().settings.user_green[3], 0);
  EXPECT_TRUE(session().settings.user_colours_defined);
  EXPECT_TRUE(session().state.settings_changed);
  EXPECT_EQ(session().settings.colour_set, 3);
}

TEST_F(Level_Colours, AUserColourComesBackFromTheSettingsFileAtTheNextStart) {
  Scratch s("colours");
  K::test::Answer red;
  red.kind = K::test::Answer_Kind::Colour;
  red.code = 1;
  red.colour = 0x0000FF;
  K::test::answer(red);
  run_colours({[] { K::test::click_button(LS::Colours_Dialog, LS::User_Set_Radio); }, [] { click_swatch(4); },
               [] { K::test::click_button(LS::Colours_Dialog, K::IDOK); }});
  ASSERT_TRUE(session().state.settings_changed);
  std::vector<int> before;
  for (int i = 1; i <= 20; ++i) before.push_back(K::IGrInfoPalette(196 + i));
  // The exit asks whether to keep the settings: Yes writes the file.
  K::test::Answer yes;
  yes.code = 1;
  K::test::answer(yes);
  M::exit_sequence(session());
  EXPECT_EQ(K::test::unanswered(), 0);
  ASSERT_TRUE(fs::exists(s.home(".vxsu/densovue.set")));

  // The next start reads it: the user set is chosen again and level 4 is red, the others as they were.
  open_viewer();
  EXPECT_EQ(session().settings.colour_set, 3);
  EXPECT_TRUE(session().settings.user_colours_defined);
  EXPECT_EQ(K::IGrInfoPalette(200), 0x0000FF) << "level 4 red";
  EXPECT_EQ(session().settings.user_red[3], 255);
  EXPECT_EQ(session().settings.user_green[3], 0);
  EXPECT_EQ(session().settings.user_blue[3], 0);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(K::IGrInfoPalette(196 + i), before[static_cast<size_t>(i - 1)]) << i;
  EXPECT_FALSE(session().state.settings_changed);
}
