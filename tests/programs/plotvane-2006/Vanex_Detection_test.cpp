// The detection commands through the kit's seam: dialogs 148 and 149, the settings they keep or store, the
// wavelengths of the fitting job, and the lists replaced by a search.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_detection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_search_test_support.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
namespace D = vanex_detection;
namespace F = vanex_fit_setup;
namespace S = vanex_search;
namespace ST = vanex_search_test;

// The 9.0 in the wavelengths and the ratio is a marker that no peak type produces. A test that
// still finds it knows the command did not touch the fitting job.
void fresh() {
  fresh_window();
  ST::fresh_search();
  Vanex_Test_Access::fit_setup().Job.Lambda1 = Vanex_Test_Access::fit_setup().Job.Lambda2 = 9.0f;
  Vanex_Test_Access::fit_setup().Job.ratio = 9.0f;
}

// Profile 1 of n well separated lines every 0.5 from 12, flat at 100, the plot showing all of it.
void lines_profile(int n, float wavelength = 1.2f) {
  // For n = 4 the lines stand at 12, 12.5, 13 and 13.5, and about 300 points run from 10 to nearly
  // 16. That leaves flat stretches on both sides for the background.
  std::vector<ST::Line> lines;
  for (int k = 0; k < n; ++k) lines.push_back({12.0 + 0.5 * k, 1000.0, 0.1});
  const int points = static_cast<int>((4.0 + 0.5 * n) / 0.02);
  ST::make_pattern(Vanex_Test_Access::pattern(1), points, 10.0, 0.02, lines);
  // Single-peak detection takes both of the job's wavelengths from this value, which is why
  // WavelengthsByPeakType expects 1.2 there.
  Vanex_Test_Access::pattern(1).x_conversion(1) = wavelength;
  Vanex_Test_Access::store().nperfiles = 1;
  Vanex_Test_Access::shared().Plot_Xmin = P::Pattern(1).xmin;
  Vanex_Test_Access::shared().Plot_Xmax = P::Pattern(1).xmax;
}

// The field calls act on the currently selected dialog, so the selection comes first. It also
// stays in force afterwards: the callbacks below call WDialogPutInteger right after set_real
// without selecting again.
void set_real(int dialog, int field, float v) {
  K::WDialogSelect(dialog);
  K::WDialogPutReal(field, v);
}

// The initial 99 shows up in the assertions if a command returns without setting its status.
struct Outcome {
  int status = 99;
  std::string message;
};
// Runs any command that takes a status and a text reference. The message starts as "old", so a
// command that forgets to write it is noticed, and it is copied out trimmed so tests can compare
// plain strings.
template <typename Command>
Outcome run(Command command) {
  Outcome o;
  vx::rt::Text<500> msg{"old"};
  command(o.status, vx::rt::TextRef(msg));
  o.message = msg.trimmed();
  return o;
}

TEST(VanexDetection, DialogsShowTheSettings) {
  ST::Scratch_Folder folder;
  fresh();
  // Values other than the usual ones, so that a dialog showing its own defaults would fail the
  // checks.
  Vanex_Test_Access::values<S::Search_Record>().peak_threshold = 0.25f;
  Vanex_Test_Access::values<S::Search_Record>().Iterations = 7;
  Vanex_Test_Access::shared().Peak_Type = 4;
  std::string caption148, caption149;
  float shown_threshold = 0.0f;
  int shown_iterations = 0, shown_type = 0;
  bool absent_in_149 = false;
  // The callback has to be registered before run(), since the command opens the dialog and returns
  // after it closes. Widgets and fields are read inside it, while the dialog is open, and kept in
  // locals for checking later.
  when_shown(D::Dialog_Peak_Detection, [&] {
    caption148 = K::test::dialog_widget(D::Dialog_Peak_Detection)->windowTitle().toStdString();
    K::WDialogSelect(D::Dialog_Peak_Detection);
    K::WDialogGetReal(D::Field_Peak_Threshold, shown_threshold);
    K::WDialogGetInteger(D::Field_Iterations, shown_iterations);
    // Asked through the first button of the group, the call gives the position of the chosen one
    // counted from 1, so Peak_Type 4 reads back as 4.
    K::WDialogGetRadioButton(D::Radio_Single_Peaks, shown_type);
    for (int f : {D::Field_Shoulder_Threshold, D::Field_Bkg_Threshold, D::Radio_Co_Doublets})
      EXPECT_NE(K::test::field_widget(D::Dialog_Peak_Detection, f), nullptr) << f;
    K::test::click_button(D::Dialog_Peak_Detection, K::IDCANCEL);
  });
  const Outcome c = run(D::Peak_Detection_Dialog);
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.message, "Cancelled");
  EXPECT_EQ(caption148, "Peaks detection condition");
  EXPECT_FLOAT_EQ(shown_threshold, 0.25f);
  EXPECT_EQ(shown_iterations, 7);
  EXPECT_EQ(shown_type, 4);
  when_shown(D::Dialog_Background_Detection, [&] {
    caption149 = K::test::dialog_widget(D::Dialog_Background_Detection)->windowTitle().toStdString();
    // A null widget means the dialog has no such field: 149 offers the background threshold but
    // not the peak threshold.
    absent_in_149 = K::test::field_widget(D::Dialog_Background_Detection, D::Field_Peak_Threshold) == nullptr &&
                    K::test::field_widget(D::Dialog_Background_Detection, D::Field_Bkg_Threshold) != nullptr;
    // Closes the window itself instead of pressing Cancel; the command must report both in the
    // same way.
    K::test::close_dialog(D::Dialog_Background_Detection);
  });
  const Outcome b = run(D::Background_Detection_Dialog);
  EXPECT_EQ(b.status, -1);
  EXPECT_EQ(b.message, "Cancelled");
  EXPECT_EQ(caption149, "Background detect condition");
  EXPECT_TRUE(absent_in_149);
  EXPECT_EQ(K::test::unanswered(), 0);
}

// Cancel after editing keeps every setting, the wavelengths and the lists.
TEST(VanexDetection, CancelKeepsTheSettings) {
  ST::Scratch_Folder folder;
  fresh();
  lines_profile(3);
  // A single peak at 50, far beyond the profile's end near 15.5. A search run by mistake would
  // replace it with lines around 12 to 13.
  Vanex_Test_Access::shared().Peak_List.n = 1;
  Vanex_Test_Access::shared().Peak_List.pos(1) = 50.0f;
  when_shown(D::Dialog_Peak_Detection, [] {
    set_real(D::Dialog_Peak_Detection, D::Field_Peak_Threshold, 0.5f);
    set_real(D::Dialog_Peak_Detection, D::Field_Bkg_Threshold, 0.7f);
    K::test::click_button(D::Dialog_Peak_Detection, D::Radio_Mo_Doublets);
    K::test::click_button(D::Dialog_Peak_Detection, K::IDCANCEL);
  });
  const Outcome o = run(D::Peak_Detection_Dialog);
  EXPECT_EQ(o.message, "Cancelled");
  // The values that fresh() leaves in the search settings, not the 0.5 and 0.7 typed into the
  // dialog.
  EXPECT_FLOAT_EQ(S::State().peak_threshold, 0.02f);
  EXPECT_FLOAT_EQ(S::State().bkg_threshold, 0.05f);
  EXPECT_EQ(W::State().Peak_Type, 1);
  EXPECT_EQ(F::State().Job.Lambda1, 9.0f);
  EXPECT_EQ(W::State().Peak_List.n, 1);
  EXPECT_EQ(W::State().Peak_List.pos(1), 50.0f);
}

// OK with the Mo doublets sets the job's wavelengths before the search, which then fails on a 3-point profile.
TEST(VanexDetection, OkSetsTheWavelengthsEvenWhenTheSearchFails) {
  ST::Scratch_Folder folder;
  fresh();
  // Three points from 10.0 to 10.2, with the plot range set wide around them, so the search fails
  // for lack of points and not because the range excludes them.
  ST::make_pattern(Vanex_Test_Access::pattern(1), 3, 10.0, 0.1, {});
  Vanex_Test_Access::store().nperfiles = 1;
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 100.0f;
  when_shown(D::Dialog_Peak_Detection, [] {
    set_real(D::Dialog_Peak_Detection, D::Field_Shoulder_Threshold, 3.5f);
    K::WDialogPutInteger(D::Field_Iterations, 0);
    K::test::click_button(D::Dialog_Peak_Detection, D::Radio_Mo_Doublets);
    K::test::click_button(D::Dialog_Peak_Detection, K::IDOK);
  });
  const Outcome o = run(D::Peak_Detection_Dialog);
  EXPECT_EQ(o.status, -1);
  // run() returns its message trimmed, so the constant is trimmed as well before comparing.
  EXPECT_EQ(o.message, vx::rt::trim(std::string(S::Too_Few_Background)));
  EXPECT_EQ(W::State().Peak_Type, 3);
  EXPECT_FLOAT_EQ(S::State().shoulder_threshold, 3.5f);
  EXPECT_EQ(S::State().Iterations, 0);
  // The settings and wavelengths are stored although the command returned -1: they are applied on
  // OK, ahead of the search, and a failed search does not roll them back.
  EXPECT_EQ(F::State().Job.Lambda1, 0.70926f);
  EXPECT_EQ(F::State().Job.Lambda2, 0.71354f);
  EXPECT_EQ(F::State().Job.ratio, 0.5f);
  EXPECT_EQ(W::State().Peak_List.n, 0);
}

// The wavelengths of each radio button; satellites leave them alone.
TEST(VanexDetection, WavelengthsByPeakType) {
  ST::Scratch_Folder folder;
  struct Case {
    int radio;
    float l1, l2, ratio;
  };
  // Single peaks use the profile's own wavelength twice with ratio 1; the doublets bring fixed
  // pairs with ratio 0.5. fresh() in each pass puts the 9.0 markers back, so no case can pass on
  // the values of the one before.
  for (const Case& c : std::vector<Case>{{D::Radio_Single_Peaks, 1.2f, 1.2f, 1.0f},
                                         {D::Radio_Cu_Doublets, 1.540599f, 1.54439f, 0.5f},
                                         {D::Radio_Co_Doublets, 1.78892f, 1.79285f, 0.5f}}) {
    fresh();
    lines_profile(2);
    when_shown(D::Dialog_Peak_Detection, [&c] {
      K::test::click_button(D::Dialog_Peak_Detection, c.radio);
      K::test::click_button(D::Dialog_Peak_Detection, K::IDOK);
    });
    EXPECT_EQ(run(D::Peak_Detection_Dialog).status, 0);
    EXPECT_EQ(F::State().Job.Lambda1, c.l1);
    EXPECT_EQ(F::State().Job.Lambda2, c.l2);
    EXPECT_EQ(F::State().Job.ratio, c.ratio);
  }
  fresh();
  lines_profile(2);
  // The satellite search is given a calculated profile and a background as well as the counts. The
  // background equals the flat level of 100 from lines_profile, so both lines stand out above it.
  Vanex_Test_Access::pattern(1).ycalc.allocate(Vanex_Test_Access::pattern(1).npts);
  Vanex_Test_Access::pattern(1).bgr.allocate(Vanex_Test_Access::pattern(1).npts, 100.0f);
  when_shown(D::Dialog_Peak_Detection, [] {
    K::test::click_button(D::Dialog_Peak_Detection, D::Radio_Cu_Doublets);
    K::test::click_button(D::Dialog_Peak_Detection, K::IDOK);
  });
  const Outcome s = run(D::Satellite_Detection_Dialog);
  EXPECT_EQ(s.status, 0) << s.message;
  EXPECT_EQ(W::State().Peak_List.n, 2);
  // The chosen type is stored as in the ordinary detection, yet the 9.0 markers survive, which
  // shows that this command skips the wavelength step.
  EXPECT_EQ(W::State().Peak_Type, 2);
  EXPECT_EQ(F::State().Job.Lambda1, 9.0f);
  EXPECT_EQ(F::State().Job.ratio, 9.0f);
}

// A peak type outside 1..4 (set by no dialog) selects single peaks in dialog 148 and gives the copper K-alpha1 line.
TEST(VanexDetection, PeakTypeOutsideTheButtons) {
  ST::Scratch_Folder folder;
  fresh();
  // One value below the range and one above it. Both wavelengths become 1.540599 with ratio 1,
  // unlike type 2, which pairs it with 1.54439 at ratio 0.5.
  for (int type : {0, 7}) {
    Vanex_Test_Access::shared().Peak_Type = type;
    D::Set_Wavelengths_From_Peak_Type();
    EXPECT_EQ(F::State().Job.Lambda1, 1.540599f);
    EXPECT_EQ(F::State().Job.Lambda2, 1.540599f);
    EXPECT_EQ(F::State().Job.ratio, 1.0f);
  }
  // Peak_Type is still 7 from the loop when the dialog opens. The first button is shown as chosen,
  // and OK then writes 1 back over the 7. No profile is needed, as this call edits the settings
  // without searching.
  int shown = 0;
  when_shown(D::Dialog_Peak_Detection, [&shown] {
    K::WDialogSelect(D::Dialog_Peak_Detection);
    K::WDialogGetRadioButton(D::Radio_Single_Peaks, shown);
    K::test::click_button(D::Dialog_Peak_Detection, K::IDOK);
  });
  EXPECT_TRUE(D::Edit_Peak_Search_Settings());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(W::State().Peak_Type, 1);
}

// 300 peaks replace the list whole; 301 leave the old one and say so.
// A background detection replaces the hand-inserted points; its settings come from dialog 149.
TEST(VanexDetection, BackgroundDetectionReplacesTheList) {
  ST::Scratch_Folder folder;
  fresh();
  lines_profile(4);
  // The old points lie at x = 12, 13 and 14 with y = 5, far from the level of 100. Any of them
  // left in the list would break the height check below.
  Vanex_Test_Access::shared().Background_Points.n = 3;
  for (int i = 1; i <= 3; ++i) {
    Vanex_Test_Access::shared().Background_Points.x(i) = 11.0f + static_cast<float>(i);
    Vanex_Test_Access::shared().Background_Points.y(i) = 5.0f;
  }
  when_shown(D::Dialog_Background_Detection, [] {
    set_real(D::Dialog_Background_Detection, D::Field_Bkg_Threshold, 0.1f);
    K::WDialogPutInteger(D::Field_Iterations, 2);
    K::test::click_button(D::Dialog_Background_Detection, K::IDOK);
  });
  const Outcome o = run(D::Background_Detection_Dialog);
  EXPECT_EQ(o.status, 0) << o.message;
  EXPECT_FLOAT_EQ(S::State().bkg_threshold, 0.1f);
  EXPECT_EQ(S::State().Iterations, 2);
  EXPECT_EQ(F::State().Job.Lambda1, 9.0f);
  // Guards the loop that follows, which would pass without checking anything on an empty list.
  ASSERT_GE(W::State().Background_Points.n, 2);
  // The looser threshold lets a point of a line's far tail in.
  for (int i = 1; i <= W::State().Background_Points.n; ++i)
    EXPECT_NEAR(W::State().Background_Points.y(i), 100.0f, 1.0f);
  // The search also writes its points to background.xy in the scratch folder, with three lines
  // besides the points: 5 points make 8 lines.
  EXPECT_EQ(folder.lines("background.xy").size(), static_cast<size_t>(W::State().Background_Points.n + 3));
  EXPECT_TRUE(folder.exists("background.xy"));
}

}  // namespace
