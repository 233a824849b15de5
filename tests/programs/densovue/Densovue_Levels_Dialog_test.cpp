// The contour levels dialog: the map's extremes taken on a first Cancel, a sigma range stored in density units and
// shown again in sigma units, the switch of the radios showing the stored range of its kind, the increment, the
// Style button by view, the sigma radio of a map without spread, and the levels of the next drawing.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "Densovue_Levels_Dialog.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace LD = Densovue_Levels_Dialog;

class Levels_Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(16);
    session().map.rho_sigma = 0.25f;
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

float real_of(int field) {
  float v = 0.0f;
  K::WDialogSelect(LD::Dialog);
  K::WDialogGetReal(field, v);
  return v;
}

bool field_enabled(int field) {
  QWidget* w = K::test::field_widget(LD::Dialog, field);
  return w != nullptr && w->isEnabled();
}

// The dialog run through steps given in turn, each a little after the one before (so that the field changes of a
// step are handled before the next looks).
void run_levels(std::vector<std::function<void()>> steps) {
  for (size_t k = 0; k < steps.size(); ++k) QTimer::singleShot(static_cast<int>(60 * k), steps[k]);
  LD::define_levels(session());
}

}  // namespace

TEST_F(Levels_Dialog, CancelTakesTheMapExtremesAndASigmaRangeIsStoredInDensityUnits) {
  const int pictures = session().picture.pictures_drawn;
  run_levels({[] { K::test::click_button(LD::Dialog, K::IDCANCEL); }});
  EXPECT_EQ(session().display.level_min, session().map.rho_min);
  EXPECT_EQ(session().display.level_max, session().map.rho_max);
  EXPECT_FALSE(session().display.level_user_range);
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1) << "redrawn after Cancel too";

  run_levels({[] { K::test::click_button(LD::Dialog, LD::Sigma_Radio); },
              [] {
                EXPECT_NEAR(real_of(LD::Minimum_Field), session().map.rho_min / 0.25f, 1e-3) << "the map's extremes in sigma";
                K::WDialogPutReal(LD::Minimum_Field, -1.0f);
                K::WDialogPutReal(LD::Maximum_Field, 3.0f);
                K::test::click_button(LD::Dialog, K::IDOK);
              }});
  EXPECT_NEAR(session().display.level_min_sigma, -0.25f, 1e-6);
  EXPECT_NEAR(session().display.level_max_sigma, 0.75f, 1e-6);
  EXPECT_TRUE(session().display.level_in_sigma);
  EXPECT_TRUE(session().display.level_user_range);
  // The next drawing's levels come from that range.
  for (int i = 1; i <= 20; ++i)
    EXPECT_NEAR(session().display.level_values[static_cast<size_t>(i - 1)], -0.25f + i / 21.0f, 1e-5);

  float shown_min = 0.0f, shown_max = 0.0f, increment = 0.0f;
  run_levels({[&] {
    shown_min = real_of(LD::Minimum_Field);
    shown_max = real_of(LD::Maximum_Field);
    increment = real_of(LD::Increment_Field);
    K::test::click_button(LD::Dialog, K::IDCANCEL);
  }});
  EXPECT_NEAR(shown_min, -1.0f, 1e-4);
  EXPECT_NEAR(shown_max, 3.0f, 1e-4);
  EXPECT_NEAR(increment, 4.0f / 20.0f, 1e-4) << "range / count";
  EXPECT_NEAR(session().display.level_min_sigma, -0.25f, 1e-6) << "Cancel gives the density units back";
}

TEST_F(Levels_Dialog, TheRadiosShowTheStoredRangeOfTheirKindAndTheButtonsFollowTheViewAndTheMap) {
  // A density range accepted first: the sigma range kept is the map's extremes over sigma.
  run_levels({[] {
    K::WDialogPutInteger(LD::Count_Field, 5);
    K::WDialogPutReal(LD::Minimum_Field, 1.0f);
    K::WDialogPutReal(LD::Maximum_Field, 6.0f);
    EXPECT_TRUE(field_enabled(LD::Style_Button));
    K::test::click_button(LD::Dialog, K::IDOK);
  }});
  EXPECT_EQ(session().display.contour_levels, 5);
  EXPECT_FALSE(session().display.level_in_sigma);
  EXPECT_NEAR(session().display.level_values[0], 1.0f + 5.0f / 6.0f, 1e-5);
  float sigma_min = 0.0f, typed_back = 0.0f;
  bool colours_shown = false;
  session().display.plot_kind = 2;
  run_levels({[] {
                EXPECT_FALSE(field_enabled(LD::Style_Button)) << "view 2";
                K::WDialogPutReal(LD::Minimum_Field, 9.0f);  // typed, then the kind switched
                K::test::click_button(LD::Dialog, LD::Sigma_Radio);
              },
              [&] {
                sigma_min = real_of(LD::Minimum_Field);
                K::test::click_button(LD::Dialog, LD::Density_Radio);
              },
              [&] {
                typed_back = real_of(LD::Minimum_Field);
                K::test::click_button(LD::Dialog, LD::Colours_Button);
              },
              [&] {
                colours_shown = K::test::dialog_widget(112) != nullptr;
                K::test::click_button(112, K::IDCANCEL);
              },
              [] { K::test::click_button(LD::Dialog, K::IDCANCEL); }});
  EXPECT_NEAR(sigma_min, session().map.rho_min / 0.25f, 1e-3);
  EXPECT_NEAR(typed_back, 1.0f, 1e-5) << "the stored density range, not the 9 typed";
  EXPECT_TRUE(colours_shown) << "the Colours button opens the level colours and comes back";

  // A map without spread: no sigma units.
  session().map.rho_sigma = 0.0f;
  bool sigma_enabled = true;
  run_levels({[&] {
    sigma_enabled = field_enabled(LD::Sigma_Radio);
    K::test::click_button(LD::Dialog, K::IDOK);
  }});
  EXPECT_FALSE(sigma_enabled);
  EXPECT_FALSE(session().display.level_in_sigma);
  EXPECT_TRUE(std::isfinite(session().display.level_min_sigma));
}
