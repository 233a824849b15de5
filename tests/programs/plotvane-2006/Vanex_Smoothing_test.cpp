// Dialog 140 of the polynomial and Fourier commands with their kind rules, the smoothed copy and its efficiency file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "programs/plotvane-2006/core/vanex_smoothing_test_support.hpp"
#include "vanex_efficiency.hpp"
#include "vanex_smoothing.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
namespace S = vanex_smoothing;
namespace fs = std::filesystem;
using vanex_smoothing_test::pattern;
using vx::rt::Vec;

// ---- dialog 140 -------------------------------------------------------------------------------------------------

// A folder of its own as the working folder, for the efficiency file.
struct Working_Folder {
  // The initialiser runs before the constructor's body, so this holds the folder the process was
  // in before the change below. The destructor needs it to go back.
  fs::path before = fs::current_path();
  std::string dir;
  Working_Folder() {
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable string
    // rather than a literal.
    std::string t = (fs::temp_directory_path() / "vanex_smoothing_XXXXXX").string();
    dir = ::mkdtemp(t.data());
    fs::current_path(dir);
  }
  ~Working_Folder() {
    // The process leaves the folder before the folder is removed. The error_code form of
    // remove_all reports a failure through ec instead of throwing, which a destructor must not do.
    fs::current_path(before);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Positions rise from 10.0 in steps of 0.1, so 40 points end near 13.9; n = 0 gives an empty
// vector, which the test of very short profiles relies on.
std::vector<float> linear(int n) {
  std::vector<float> x;
  for (int i = 0; i < n; ++i) x.push_back(10.0f + 0.1f * static_cast<float>(i));
  return x;
}

// Profiles of the given kinds, y a noisy pattern.
void store_of(const std::vector<std::string>& kinds, int n = 40) {
  // Profile numbers and file names count from 1 while k counts from 0: the second kind belongs to
  // p2.dat, the name the expected boxes quote.
  for (size_t k = 0; k < kinds.size(); ++k) {
    const int i = add_profile("2theta", linear(n), 1.54f, 0.0f, "p" + std::to_string(k + 1) + ".dat");
    Vanex_Test_Access::info(i).kind = kinds[k];
    const Vec<float> y = pattern(n);
    // Adding k shifts each profile by its place in the list, so two profiles of the same kind
    // still hold different intensities.
    for (int j = 1; j <= n; ++j) Vanex_Test_Access::pattern(i).y(j) = y(j) + static_cast<float>(k);
  }
}

// One row of the table below. The rows are filled by position, so a field moved or inserted here
// shifts the meaning of each row without a compile error in many cases.
struct Dialog_Case {
  std::string name;
  bool fourier = false;
  std::vector<std::string> kinds;
  int spin = 5;
  bool all = false, copy = false, eff = false;
  std::vector<std::string> boxes;  // the error boxes, in order
  int added = 0;                   // profiles appended
  std::vector<int> changed;        // profiles whose y changed
};

// Each row gets a new window and store. The test fingerprints the profiles, runs one command with
// the dialog answered from a callback, then compares the boxes, the profile count and each
// profile's fingerprint with the row.
TEST(VanexSmoothing, DialogCommandsKindsAndCopies) {
  const std::string cr(1, '\n');  // the box shows the carriage return as a line end
  // The rows pin the limits from both sides: order 20 passes while 0 and 21 are refused, and 250
  // Fourier points pass while -1, 0 and 251 are refused. In the MONO row the copy box is ticked
  // together with all profiles, yet nothing is appended and profiles 1 and 3 change in place.
  const std::vector<Dialog_Case> cases = {
      {"polynomial first", false, {"DATA", "DATA"}, 5, false, false, false, {}, 0, {1}},
      {"polynomial first, a copy", false, {"DATA"}, 5, false, true, false, {}, 1, {}},
      {"polynomial first on PRF", false, {"PRF", "DATA"}, 5, false, false, false,
       {"Operation not permitted over this profile type"}, 0, {}},
      {"polynomial all with a MONO", false, {"DATA", "MONO", "SUMM"}, 5, true, true, false,
       {"Profile p2.dat" + cr + "is of PRF type. It will be ignored"}, 0, {1, 3}},
      {"polynomial order 0", false, {"DATA"}, 0, false, false, false, {"Incorrect value of parameter"}, 0, {}},
      {"polynomial order 21", false, {"DATA"}, 21, false, false, false, {"Incorrect value of parameter"}, 0, {}},
      {"polynomial order 20", false, {"DATA"}, 20, false, false, false, {}, 0, {1}},
      {"Fourier first", true, {"SMOO"}, 5, false, false, true, {}, 0, {1}},
      {"Fourier first on SUMM", true, {"SUMM"}, 5, false, true, false,
       {"Operation not permitted over this profile type"}, 0, {}},
      {"Fourier all", true, {"DATA", "RAW", "SMOO"}, 5, true, false, false,
       {"Profile p2.dat" + cr + "is not of DATA type. It will be ignored"}, 0, {1, 3}},
      {"Fourier pts 251", true, {"DATA"}, 251, false, false, false, {"Incorrect value of parameter"}, 0, {}},
      {"Fourier pts 0", true, {"DATA"}, 0, false, false, false, {"Incorrect value of parameter"}, 0, {}},
      {"Fourier pts -1", true, {"DATA"}, -1, false, false, false, {"Incorrect value of parameter"}, 0, {}},
      {"Fourier pts 250, a copy", true, {"DATA"}, 250, false, true, false, {}, 1, {}},
  };
  for (const Dialog_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each row keeps an efficiency file from one row out of the check at the end of
    // the next.
    Working_Folder wf;
    fresh_window();
    // In single mode the button for all profiles cannot be clicked, as the efficiency test shows,
    // so the rows that use it need "multi".
    Vanex_Test_Access::shared().Plot_Mode = "multi";
    store_of(c.kinds);
    const int before = P::Store().nperfiles;
    std::vector<std::string> prints;
    for (int i = 1; i <= before; ++i) prints.push_back(fingerprint(i));
    const std::string long_name(250, 'n');
    // The name changes after the fingerprints were taken, so the comparison below depends on a
    // fingerprint leaving the file name out. Its 200 characters make the copy's title overflow,
    // and since profile 1 loses the name p1.dat, the boxes in the table quote p2.dat.
    Vanex_Test_Access::info(1).file_name = long_name.substr(0, 200);
    for (size_t b = 0; b < c.boxes.size(); ++b) K::test::answer_box(1);
    // The callback is registered before the command is called, because the command does not return
    // until the dialog has been closed. For the same reason the callback can hold c by reference.
    when_shown(S::Dialog_Smoothing, [&c] {
      // The calls that fill in fields name a field but no dialog, so the dialog has to be selected
      // first.
      K::WDialogSelect(S::Dialog_Smoothing);
      K::WDialogPutInteger(S::Spin_Parameter, c.spin);
      if (c.all) K::test::click_button(S::Dialog_Smoothing, S::Radio_All_Profiles);
      K::WDialogPutCheckBox(S::Check_New_Profile, c.copy ? 1 : 0);
      K::WDialogPutCheckBox(S::Check_Efficiency_File, c.eff ? 1 : 0);
      K::test::click_button(S::Dialog_Smoothing, K::IDOK);
    });
    if (c.fourier) S::Fourier_Filtering();
    else S::Polynomial_Smoothing();
    EXPECT_EQ(K::test::unanswered(), 0);
    if (!c.boxes.empty()) {
      EXPECT_EQ(K::test::last_box().text, c.boxes.back());
    }
    EXPECT_EQ(P::Store().nperfiles, before + c.added);
    for (int i = 1; i <= before; ++i) {
      // A profile missing from the row's list must keep its fingerprint, so this also catches a
      // command that touches a profile it should have skipped.
      const bool changed = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
      EXPECT_EQ(fingerprint(i) != prints[static_cast<size_t>(i - 1)], changed) << "profile " << i;
    }
    if (c.added == 1) {
      // A copy is appended, so the new count is also its number.
      const int n = P::Store().nperfiles;
      EXPECT_EQ(P::Info(n).kind.trimmed(), "SMOO");
      EXPECT_EQ(P::Info(n).file_name.trimmed(), "<smoothing>");
      // The prefix has 21 characters and the name 200; cut to 180, the title keeps 159 characters
      // of the name. The polynomial copy is expected to carry the same "Smoothing Fourier of"
      // prefix.
      EXPECT_EQ(P::Pattern(n).title.view(), ("Smoothing Fourier of " + long_name.substr(0, 200)).substr(0, 180));
      EXPECT_NE(P::Pattern(n).y(20), P::Pattern(1).y(20));
      EXPECT_EQ(P::Pattern(n).x(20), P::Pattern(1).x(20));
    }
    EXPECT_FALSE(fs::exists("plotvane-2006.eff")) << "only a copy with the box ticked writes the file";
  }
}

TEST(VanexSmoothing, FourierEfficiencyFileOfTheCopy) {
  Working_Folder wf;
  fresh_window();
  Vanex_Test_Access::shared().Plot_Mode = "single";
  store_of({"DATA"}, 30);
  Vanex_Test_Access::pattern(1).y(10) = -50.0f;  // the filtered value stays below 0 there
  // Two deep negative points next to point 10 pull the filtered curve below zero around them,
  // which the neutral branch further down needs.
  for (int i = 11; i <= 12; ++i) Vanex_Test_Access::pattern(1).y(i) = -500.0f;
  when_shown(S::Dialog_Smoothing, [] {
    EXPECT_FALSE(K::test::click_button(S::Dialog_Smoothing, S::Radio_All_Profiles)) << "single mode";
    K::WDialogSelect(S::Dialog_Smoothing);
    K::WDialogPutCheckBox(S::Check_New_Profile, 1);
    K::WDialogPutCheckBox(S::Check_Efficiency_File, 1);
    K::test::click_button(S::Dialog_Smoothing, K::IDOK);
  });
  S::Fourier_Filtering();
  ASSERT_EQ(P::Store().nperfiles, 2);
  std::ifstream f("plotvane-2006.eff");
  std::vector<std::string> lines;
  for (std::string s; std::getline(f, s);) lines.push_back(s);
  ASSERT_EQ(lines.size(), 30u);
  int neutral = 0;
  for (int i = 1; i <= 30; ++i) {
    const std::string& l = lines[static_cast<size_t>(i - 1)];
    // The width is 5 + 14 + 14: the point number, a constant zero, then the ratio with five
    // decimals, which starts at offset 19.
    ASSERT_EQ(l.size(), 33u);
    EXPECT_EQ(std::stoi(l.substr(0, 5)), i);
    EXPECT_EQ(l.substr(5, 14), "       0.00000");
    const float ys = P::Pattern(2).y(i);
    // Where the smoothed value is not above zero the file holds the neutral ratio 1.00000.
    // Elsewhere it holds original over smoothed, so 120 over 100 would be written as 1.20000.
    if (ys <= 0.0f) {
      EXPECT_EQ(l.substr(19), "       1.00000");
      ++neutral;
    } else {
      EXPECT_NEAR(std::stof(l.substr(19)), P::Pattern(1).y(i) / ys, 1.0e-5f);
    }
  }
  // Without this check the test could pass with no point at or below zero, and the neutral ratio
  // would go untested.
  EXPECT_GT(neutral, 0);

  // A file that cannot be replaced: its box, and the store as it was.
  fs::remove("plotvane-2006.eff");
  fs::create_directory("plotvane-2006.eff");
  // A directory that is not empty can be neither overwritten as a file nor deleted by a plain
  // remove, so the write fails whatever rights the test runs with.
  fs::create_directory("plotvane-2006.eff/keep");
  K::test::answer_box(1);
  when_shown(S::Dialog_Smoothing, [] {
    K::WDialogSelect(S::Dialog_Smoothing);
    K::WDialogPutCheckBox(S::Check_New_Profile, 1);
    K::WDialogPutCheckBox(S::Check_Efficiency_File, 1);
    K::test::click_button(S::Dialog_Smoothing, K::IDOK);
  });
  S::Fourier_Filtering();
  EXPECT_EQ(K::test::last_box().text, "Unable to write the file plotvane-2006.eff");
  // The two profiles are the original and the copy from the first run; the failed write must not
  // leave a third.
  EXPECT_EQ(P::Store().nperfiles, 2);
}

TEST(VanexSmoothing, FieldChangesCancelAndAFullStore) {
  fresh_window();
  Vanex_Test_Access::shared().Plot_Mode = "multi";
  store_of({"DATA"});
  const std::string print = fingerprint(1);
  std::vector<bool> enabled;
  when_shown(S::Dialog_Smoothing, [&enabled] {
    auto state = [] { return K::test::field_widget(S::Dialog_Smoothing, S::Check_New_Profile)->isEnabled(); };
    enabled.push_back(state());
    K::test::click_button(S::Dialog_Smoothing, S::Radio_All_Profiles);
    // The short timers let the dialog's own loop handle the click before the field is looked at.
    // They fire after the outer callback has returned, so state is captured by value, while
    // enabled lives in the test's body, which is still waiting in the command.
    QTimer::singleShot(20, [&enabled, state] {
      enabled.push_back(state());
      K::test::click_button(S::Dialog_Smoothing, S::Radio_First_Profile);
      QTimer::singleShot(20, [&enabled, state] {
        enabled.push_back(state());
        K::test::click_button(S::Dialog_Smoothing, K::IDCANCEL);
      });
    });
  });
  S::Polynomial_Smoothing();
  // In order: as the dialog opens, after choosing all profiles, and after going back to the first.
  // A copy can be asked for with the first profile only.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(fingerprint(1), print) << "Cancel changes nothing";
  EXPECT_EQ(P::Store().nperfiles, 1);

  // Raising the count alone makes the store look full without adding profiles. It is set back to 1
  // at the end, since just one profile was really stored.
  Vanex_Test_Access::store().nperfiles = P::Max_Profiles;
  K::test::answer_box(1);
  when_shown(S::Dialog_Smoothing, [] {
    K::WDialogSelect(S::Dialog_Smoothing);
    K::WDialogPutCheckBox(S::Check_New_Profile, 1);
    K::test::click_button(S::Dialog_Smoothing, K::IDOK);
  });
  S::Polynomial_Smoothing();
  EXPECT_EQ(K::test::last_box().text, P::Max_Profiles_Message);
  EXPECT_EQ(P::Store().nperfiles, P::Max_Profiles);
  EXPECT_EQ(fingerprint(1), print);
  Vanex_Test_Access::store().nperfiles = 1;
}

// While the dialog waits, each repaint request of the main window puts the main window's bitmap back on it.
TEST(VanexSmoothing, ExposuresPutTheBitmapBack) {
  fresh_window();
  Vanex_Test_Access::shared().Plot_Mode = "multi";
  store_of({"DATA"});
  K::WindowOpen("plot", 400, 300);
  int bitmap = 0;
  K::WBitmapCreate(bitmap, 400, 300);
  Vanex_Test_Access::shared().Main_Window_Bitmap = bitmap;
  // The window's own first exposure is served here, so that only the injected ones reach the dialog's loop.
  K::test::settle();
  int kind = 0;
  K::Win_Message pending;
  // Peeking takes one message at a time and gives kind 0 once the queue is empty.
  for (K::WMessagePeek(kind, pending); kind != 0; K::WMessagePeek(kind, pending)) {
  }
  size_t puts = 0;
  when_shown(S::Dialog_Smoothing, [&puts] {
    K::Win_Message m;
    m.win = 0;
    K::test::inject(K::Expose, m);
    K::test::inject(K::Expose, m);
    // The dialog's loop serves the exposures when it next runs, which on a loaded machine may be late: the
    // window is looked at until both have put the bitmap back (or ten seconds have gone), then Cancel.
    auto* look = new QTimer();
    auto started = std::chrono::steady_clock::now();
    QObject::connect(look, &QTimer::timeout, [look, started, &puts] {
      // The list of primitives covers everything drawn so far, so the count restarts at each tick;
      // adding to it would count the same bitmap again.
      puts = 0;
      for (const auto& p : K::test::primitives(K::TargetWindow, 0)) puts += p.kind == "bitmap" ? 1 : 0;
      // After ten seconds the code falls through to Cancel, so a missing repaint fails the count
      // below instead of leaving the test hanging.
      if (puts < 2 && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) return;
      look->stop();
      // The timer is still running its own timeout handler here, so its deletion is left to the
      // event loop.
      look->deleteLater();
      K::test::click_button(S::Dialog_Smoothing, K::IDCANCEL);
    });
    look->start(10);
  });
  S::Polynomial_Smoothing();
  EXPECT_EQ(puts, 2u);
  // The shared handle is cleared before the bitmap is destroyed, so that nothing can draw from a
  // handle that no longer exists.
  Vanex_Test_Access::shared().Main_Window_Bitmap = 0;
  K::WBitmapDestroy(bitmap);
  K::WindowClose();
}

// Answers dialog 140 once it shows: the spin value, "All profiles", the two boxes, then OK.
void answer_smoothing(int spin, bool all, bool copy, bool eff) {
  // The values are captured by copy because the callback runs after this function has returned and
  // its parameters are gone.
  when_shown(S::Dialog_Smoothing, [=] {
    K::WDialogSelect(S::Dialog_Smoothing);
    K::WDialogPutInteger(S::Spin_Parameter, spin);
    if (all) K::test::click_button(S::Dialog_Smoothing, S::Radio_All_Profiles);
    K::WDialogPutCheckBox(S::Check_New_Profile, copy ? 1 : 0);
    K::WDialogPutCheckBox(S::Check_Efficiency_File, eff ? 1 : 0);
    K::test::click_button(S::Dialog_Smoothing, K::IDOK);
  });
}

// The parameter's text and field of each command, and the copy of the Fourier command refused by a full store.
TEST(VanexSmoothing, ParameterFieldOfEachCommandAndAFullStore) {
  for (bool fourier : {false, true}) {
    SCOPED_TRACE(fourier ? "Fourier" : "polynomial");
    fresh_window();
    Vanex_Test_Access::shared().Plot_Mode = "multi";
    store_of({"DATA"});
    std::string text;
    int shown = 0;
    bool spin_enabled = false;
    when_shown(S::Dialog_Smoothing, [&] {
      K::WDialogSelect(S::Dialog_Smoothing);
      vx::rt::Text<60> t;
      K::WDialogGetString(S::Text_Parameter, vx::rt::TextRef(t));
      text = t.trimmed();
      K::WDialogGetInteger(S::Spin_Parameter, shown);
      spin_enabled = K::test::field_widget(S::Dialog_Smoothing, S::Spin_Parameter)->isEnabled();
      K::test::click_button(S::Dialog_Smoothing, K::IDCANCEL);
    });
    if (fourier) S::Fourier_Filtering();
    else S::Polynomial_Smoothing();
    EXPECT_EQ(text, fourier ? "No. points for Fourier window" : "Select order polynomial");
    EXPECT_EQ(shown, 5);
    // The polynomial command shows its order in a disabled field. A value put there by the program
    // still counts, as the refused orders 0 and 21 in the first test show.
    EXPECT_EQ(spin_enabled, fourier);
  }

  Working_Folder wf;
  // Both dialogs were cancelled, so the profile stored in the loop's last pass is still there
  // unchanged and serves for this part.
  const std::string print = fingerprint(1);
  Vanex_Test_Access::store().nperfiles = P::Max_Profiles;
  K::test::answer_box(1);
  answer_smoothing(5, false, true, true);
  S::Fourier_Filtering();
  EXPECT_EQ(K::test::last_box().text, P::Max_Profiles_Message);
  EXPECT_EQ(K::test::unanswered(), 0);
  EXPECT_EQ(P::Store().nperfiles, P::Max_Profiles);
  EXPECT_FALSE(fs::exists("plotvane-2006.eff")) << "nothing written for a copy that is not made";
  Vanex_Test_Access::store().nperfiles = 1;
  EXPECT_EQ(fingerprint(1), print);
}

// Profiles of 0 to 5 points through every path of both commands: only a profile of five points changes, and only
// its third point; a copy and its efficiency file have as many points and lines as the profile.
TEST(VanexSmoothing, CommandsOnProfilesOfNoneToFivePoints) {
  for (int n = 0; n <= 5; ++n) {
    SCOPED_TRACE(std::to_string(n) + " points");
    Working_Folder wf;
    fresh_window();
    Vanex_Test_Access::shared().Plot_Mode = "multi";
    store_of({"DATA", "DATA"}, n);
    // The copy is made before any command runs, because the first polynomial pass overwrites
    // profile 1 in place.
    const P::Diffraction_Pattern raw = [] {
      P::Diffraction_Pattern c;
      P::Copy_Pattern(P::Pattern(1), c);
      return c;
    }();
    answer_smoothing(5, true, false, false);
    S::Polynomial_Smoothing();
    for (int i = 1; i <= n; ++i) {
      // Point 3 of 5 is the first with two neighbours on each side; shorter profiles have no such
      // point and come through untouched.
      if (i == 3 && n == 5) {
        EXPECT_NE(P::Pattern(1).y(3), raw.y(3));
      } else {
        EXPECT_EQ(P::Pattern(1).y(i), raw.y(i)) << i;
      }
    }
    answer_smoothing(5, false, true, false);
    S::Polynomial_Smoothing();
    ASSERT_EQ(P::Store().nperfiles, 3);
    EXPECT_EQ(P::Pattern(3).y.size(), n);
    answer_smoothing(5, true, false, false);
    // All three profiles take part, including the polynomial copy: its kind is SMOO, which the
    // Fourier command accepts, so no box is expected.
    S::Fourier_Filtering();
    answer_smoothing(5, false, true, true);
    S::Fourier_Filtering();
    ASSERT_EQ(P::Store().nperfiles, 4);
    EXPECT_EQ(P::Info(4).kind.trimmed(), "SMOO");
    std::ifstream f("plotvane-2006.eff");
    int lines = 0;
    for (std::string l; std::getline(f, l);) ++lines;
    EXPECT_EQ(lines, n);
    EXPECT_EQ(K::test::unanswered(), 0);
  }
}

// A profile holding a NaN: the filter spreads it over the copy, whose ratios are written as "NaN"; read back, such an
// efficiency is taken as 1.0, so the file changes nothing.
TEST(VanexSmoothing, AProfileHoldingNaN) {
  Working_Folder wf;
  fresh_window();
  Vanex_Test_Access::shared().Plot_Mode = "multi";
  store_of({"DATA"}, 40);
  Vanex_Test_Access::pattern(1).y(7) = std::numeric_limits<float>::quiet_NaN();
  answer_smoothing(5, false, true, true);
  S::Fourier_Filtering();
  ASSERT_EQ(P::Store().nperfiles, 2);
  // Point 20 lies 13 places from the NaN and is still lost, so the filter's result there does not
  // depend on near neighbours alone.
  EXPECT_TRUE(std::isnan(P::Pattern(2).y(20)));
  std::ifstream f("plotvane-2006.eff");
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 40u);
  // Index 19 is point 20. The ratio is "NaN" set to the right in its 14 columns, not the neutral
  // 1.00000 used for values at or below zero.
  EXPECT_EQ(lines[19], "   20       0.00000           NaN");
  // Taken after the Fourier command, so that any difference comes from the correction. Comparing
  // strings also works for a profile with a NaN, which as a number would not equal itself.
  const std::string print = fingerprint(1);
  K::test::answer({K::test::Answer_Kind::File, 1, {wf.dir + "/plotvane-2006.eff"}});
  int status = 0;
  vx::rt::Text<500> msg;
  vanex_efficiency::Apply_Efficiency_Correction(status, msg);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fingerprint(1), print);
  answer_smoothing(5, true, false, false);
  S::Polynomial_Smoothing();
  EXPECT_TRUE(std::isnan(P::Pattern(1).y(9)));
  // Point 9 reaches back two places to the NaN at 7, while point 10 reaches only to 8. It also
  // shows that smoothing reads the original values: had it read the already smoothed points 8 and
  // 9, the NaN would have travelled on.
  EXPECT_FALSE(std::isnan(P::Pattern(1).y(10)));
}

}  // namespace
