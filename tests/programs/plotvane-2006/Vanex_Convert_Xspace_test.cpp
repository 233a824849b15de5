// The conversion of all profiles: its chains and refusals, the wavelength and dtt dialogs 129 and 135 that it opens,
// and the menu commands that change the constants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;

// The buffer holds 500 characters and the expected text is compared after trimming, so a blank
// message equals "". A closing \r survives the trimming, which is why some expected messages below
// end in it. err is passed on by reference; callers set it beforehand to the value they do not
// expect, so that a call that leaves it alone fails.
std::string convert(const std::string& target, bool& err) {
  vx::rt::Text<500> msg;
  X::Convert_Xspace(target, err, msg);
  return msg.trimmed();
}

struct Refusal {
  std::string present, target, msg;
  // Kept last and with a default, so that a row needs to name it just where profiles of different
  // kinds are simulated.
  bool different = false;
};

// Every message row: nothing changes, the x-space stays, no dialog opens.
TEST(VanexConvertXspace, Refusals) {
  const std::string diff = "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";
  // The messages are compared character for character. Rows that look alike may differ in one
  // letter or one blank, so a change of wording must be made in exactly the matching row.
  const std::vector<Refusal> cases = {
      {"2theta", "2theta", "Same xspace..."},
      {"q-space", "q-space", "Same xspace..."},
      {"d-space", "2theta", diff, true},
      {"q-space", "TOF", diff, true},
      {"TOF", "2theta", "Fault in Plotvane: Impossible to convert TOF -> 2theta"},
      {"2theta", "TOF", "Fault in Plotvane: Impossible to convert 2theta -> TOF"},
      {"mono", "2theta", "Conversion not possible"},
      {"mono", "TOF", "Conversion not possible"},
      {"mono", "d-space", "Conversion not possible"},
      {"mono", "q-space", "Conversion not possible"},
      {"mono", "s-space", "Conversion not posible"},
      {"Energy", "2theta", "Plotvane in unknown xspace : Energy"},
      {"Energy", "TOF", "Plotvane in unknown xspace : Energy"},
      {"Energy", "d-space", "Plotvane in unknown xspace : Energy"},
      {"Energy", "q-space", "Plotvane in unknown xspace  : Energy"},
      {"Energy", "s-space", "Plotvane in unknown xspace : Energy"},
      {"----", "d-space", "Plotvane in unknown xspace : ----"},
      {"2theta", "Q-space", "Unknown Xspace target"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.present + " -> " + c.target);
    fresh_window();
    // The variable the profiles are loaded with. Apart from TOF and mono every row uses 2theta,
    // also "q-space", "Energy" and "----", because the present space is a separate entry of the
    // store and is set below.
    const std::string var = c.present == "TOF" ? "TOF" : c.present == "mono" ? "mono" : "2theta";
    // Both profiles get constants above zero (1000 for TOF, 1.54 otherwise), so a missing constant
    // cannot be what stops the conversion.
    add_profile(var, {10.0f, 20.0f}, var == "TOF" ? 1000.0f : 1.54f, 0.0f, "one.dat");
    add_profile(var, {15.0f, 25.0f}, var == "TOF" ? 1000.0f : 1.54f, 0.0f, "two.dat");
    // Writing the name straight into the store converts no points: 10 and 20 simply count as
    // values of whatever space the row names.
    Vanex_Test_Access::store().xspace = c.present;
    // Both profiles have the same variable, so the flag alone decides the rows that expect the
    // message about different variables.
    Vanex_Test_Access::shared().Different_Scat_Var = c.different;
    // Taken after the whole state is set up and just before the call, so that a difference
    // afterwards can come from the conversion alone.
    const std::string before = fingerprint(1) + fingerprint(2);
    bool err = false;
    EXPECT_EQ(convert(c.target, err), c.msg);
    EXPECT_TRUE(err);
    EXPECT_EQ(fingerprint(1) + fingerprint(2), before);
    EXPECT_EQ(P::Store().xspace.trimmed(), c.present);
    EXPECT_EQ(K::test::unanswered(), 0);
  }
}

// The chains: from q to s in place (Q 2 pi is s 1), from s to 2theta twice reversed so the points end increasing,
// from TOF through d to Q, and back from d to TOF with the stored constants.
TEST(VanexConvertXspace, Chains) {
  fresh_window();
  // The middle point is 2 pi to seven digits, so s = Q / (2 pi) must give 1 for it.
  add_profile("2theta", {1.0f, 6.283185f, 9.0f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "q-space";
  bool err = true;
  EXPECT_EQ(convert("s-space", err), "");
  EXPECT_FALSE(err);
  EXPECT_FLOAT_EQ(P::Pattern(1).x(2), 1.0f);
  // s grows with Q, so this step must not turn the points round: the first point still carries the
  // first y value, 10.
  EXPECT_EQ(P::Pattern(1).y(1), 10.0f) << "the order stays";
  EXPECT_EQ(P::Store().xspace.trimmed(), "s-space");
  EXPECT_EQ(W::State().X_Axis_Title.trimmed(), "s (\xC3\x85-1)");

  fresh_window();
  add_profile("2theta", {0.1f, 0.2f, 0.3f}, 1.5406f);
  Vanex_Test_Access::store().xspace = "s-space";
  // d = 1/s turns 0.1, 0.2, 0.3 into 10, 5, 3.33, and 2theta falls again as d rises. Each step
  // reverses the order once, so the two together restore it, and the y values must move with their
  // points both times.
  convert("2theta", err);
  EXPECT_FALSE(err);
  const P::Diffraction_Pattern& p = P::Pattern(1);
  EXPECT_LT(p.x(1), p.x(2));
  EXPECT_LT(p.x(2), p.x(3));
  EXPECT_EQ(p.y(1), 10.0f) << "the points end in increasing 2theta with their own values";
  // Bragg's law with 1/d = s: sin(theta) = lambda s / 2 = 1.5406 x 0.3 / 2 = 0.2311, so 2theta is
  // about 26.72 degrees.
  EXPECT_NEAR(p.x(3), 2.0 * std::asin(1.5406 * 0.3 / 2.0) * 180.0 / M_PI, 1e-4);
  // The check mark of the menu must follow the conversion; entry 1 is the one marked once the
  // profiles are in 2theta.
  EXPECT_EQ(X::Xspace_Menu()(1).checked, true);

  fresh_window();
  // With dtt1 = 1000 and dtt2 = 10 the time of flight is dtt1 d + dtt2 d^2, so 2040 = 1000 x 2 +
  // 10 x 4 belongs to d = 2.
  add_profile("TOF", {2040.0f, 4000.0f}, 1000.0f, 10.0f);
  Vanex_Test_Access::store().xspace = "TOF";
  convert("q-space", err);
  EXPECT_FALSE(err);
  // The point with d = 2 was first and is now second: Q = 2 pi / d falls as d rises, so the points
  // are reversed to keep x increasing.
  EXPECT_FLOAT_EQ(P::Pattern(1).x(2), static_cast<float>(6.283185307179586 / 2.0));
  // The name of the space and the points have to be changed together. Convert_D_Q below is given
  // just the profile and its info, so the store is told here that the points are in d. The
  // relation x -> 2 pi / x is its own inverse, which is why the same routine leads back from Q.
  Vanex_Test_Access::store().xspace = "d-space";
  // Back to d by hand, then d to TOF with the stored constants.
  X::Convert_D_Q(Vanex_Test_Access::pattern(1), Vanex_Test_Access::info(1));
  convert("TOF", err);
  EXPECT_FALSE(err);
  // The round trip ends at 1000 x 2 + 10 x 4 = 2040, again at index 1, because the second reversal
  // undoes the first.
  EXPECT_FLOAT_EQ(P::Pattern(1).x(1), 2040.0f);
  EXPECT_EQ(P::Store().xspace.trimmed(), "TOF");
}

// A point without a value in any profile refuses the whole conversion before anything changes.
TEST(VanexConvertXspace, PointWithoutValueRefusesAll) {
  fresh_window();
  add_profile("2theta", {1.0f, 2.0f}, 1.54f, 0.0f, "fine.dat");
  // Q = 2 pi / d has no value at d = 0. The bad profile comes second on purpose: a conversion that
  // checked each profile just before converting it would already have changed fine.dat.
  add_profile("2theta", {0.0f, 2.0f}, 1.54f, 0.0f, "zero.dat");
  Vanex_Test_Access::store().xspace = "d-space";
  const std::string before = fingerprint(1) + fingerprint(2);
  bool err = false;
  EXPECT_EQ(convert("q-space", err), "Value outside the conversion range in zero.dat");
  EXPECT_TRUE(err);
  EXPECT_EQ(fingerprint(1) + fingerprint(2), before);
  EXPECT_EQ(P::Store().xspace.trimmed(), "d-space");
  // An empty profile converts (nothing to convert); an empty store in 2theta goes to d without a dialog.
  fresh_window();
  // The wavelength 0.5 is above zero, so there is no reason to ask for one; what is left to show
  // is that zero points are no error.
  add_profile("2theta", {}, 0.5f);
  Vanex_Test_Access::store().xspace = "2theta";
  convert("d-space", err);
  EXPECT_FALSE(err);
  fresh_window();
  Vanex_Test_Access::store().xspace = "2theta";
  convert("d-space", err);
  EXPECT_FALSE(err);
  EXPECT_EQ(P::Store().xspace.trimmed(), "d-space");
  EXPECT_EQ(K::test::dialog_widget(X::Dialog_Wavelengths), nullptr);
}

// Two profiles, one without a wavelength: dialog 129 opens before anything changes; Cancel leaves both in 2theta.
TEST(VanexConvertXspace, WavelengthDialogCancel) {
  fresh_window();
  add_profile("2theta", {10.0f, 20.0f}, 1.54f, 0.0f, "a.dat");
  // A wavelength of 0 stands for a missing one and is what makes the dialog open.
  add_profile("2theta", {10.0f, 30.0f}, 0.0f, 0.0f, "b.dat");
  Vanex_Test_Access::store().xspace = "2theta";
  const std::string before = fingerprint(1) + fingerprint(2);
  std::string caption, label, row2;
  float x_seen = 0.0f, lambda_row1 = 0.0f;
  // The action is registered before the conversion starts, because the dialog runs inside that
  // call, which returns when the dialog has ended. What the action sees is therefore kept in the
  // variables above and checked afterwards.
  when_shown(X::Dialog_Wavelengths, [&] {
    caption = K::test::dialog_widget(X::Dialog_Wavelengths)->windowTitle().toStdString();
    x_seen = P::Pattern(1).x(1);
    K::WDialogSelect(X::Dialog_Wavelengths);
    vx::rt::Text<250> t;
    // Grid cells are addressed by column, then row: column 1 holds the file name and column 2 the
    // wavelength. This reads the name in row 2, the call below the wavelength in row 1.
    K::WGridGetCellString(X::Grid_Wavelengths, 1, 2, t);
    row2 = t.trimmed();
    K::WGridGetCellReal(X::Grid_Wavelengths, 2, 1, lambda_row1);
    vx::rt::Text<30> all;
    K::WDialogGetString(X::Field_All_Lambda, all);
    label = all.trimmed();
    // The click comes last, since it ends the dialog and the fields can no longer be read once it
    // is unloaded.
    K::test::click_button(X::Dialog_Wavelengths, K::IDCANCEL);
  });
  bool err = false;
  EXPECT_EQ(convert("d-space", err), "Conversion of xspace cancelled");
  EXPECT_TRUE(err);
  EXPECT_EQ(caption, "Convert Xspace");
  EXPECT_EQ(x_seen, 10.0f) << "the dialog opens before anything is converted";
  EXPECT_EQ(row2, "b.dat");
  EXPECT_EQ(lambda_row1, 1.54f);
  EXPECT_EQ(label, "0.0000");
  EXPECT_EQ(fingerprint(1) + fingerprint(2), before) << "byte for byte";
  EXPECT_EQ(P::Store().xspace.trimmed(), "2theta");
  EXPECT_EQ(K::test::dialog_widget(X::Dialog_Wavelengths), nullptr) << "unloaded";
}

// Three profiles 1.54, 0, 1.54: "Set all" with 1.2 and OK convert all with 1.2. A row left at 0, or a cell without a
// number, is listed and stops the conversion; the values typed stay.
TEST(VanexConvertXspace, WavelengthDialogSetAllAndInvalidRows) {
  struct Case {
    std::string name;
    // Runs while the dialog is shown and has to lead to its end, or the conversion would not
    // return.
    std::function<void()> act;
    bool err;
    std::string msg;
    // The wavelengths expected in the three profiles afterwards, also when the conversion is
    // refused.
    std::vector<float> lambdas;
  };
  auto set_all = [](const std::string& typed) {
    K::WDialogSelect(X::Dialog_Wavelengths);
    // Put as text rather than as a number, so that the same helper can also type letters.
    K::WDialogPutString(X::Field_All_Lambda, typed);
    K::test::click_button(X::Dialog_Wavelengths, X::Button_Set_All);
  };
  auto ok_later = [] {
    // Registers a second action for the same dialog. OK must wait until the dialog has handled the
    // click on "Set all"; clicked in the same action it could come before the rows are filled.
    when_shown(X::Dialog_Wavelengths, [] { K::test::click_button(X::Dialog_Wavelengths, K::IDOK); });
  };
  const std::vector<Case> cases = {
      {"set all 1.2", [&] { set_all("1.2"); ok_later(); }, false, "", {1.2f, 1.2f, 1.2f}},
      {"row 2 left at 0", [] { K::test::click_button(X::Dialog_Wavelengths, K::IDOK); }, true,
       "Invalid value of wavelength found in:\rp2.dat", {1.54f, 0.0f, 1.54f}},
      {"a cell without a number",
       [] {
         K::WDialogSelect(X::Dialog_Wavelengths);
         // Row 2 is repaired with 1.3 so that row 3 is the one left to complain about. Afterwards
         // p2.dat keeps 1.3 and p3.dat its old 1.54, as the unreadable text replaces nothing.
         K::WGridPutCellReal(X::Grid_Wavelengths, 2, 2, 1.3f);
         K::WGridPutCellString(X::Grid_Wavelengths, 2, 3, "1,54x");
         K::test::click_button(X::Dialog_Wavelengths, K::IDOK);
       },
       true, "Invalid value of wavelength found in:\rp3.dat", {1.54f, 1.3f, 1.54f}},
      {"letters in the set-all field change no row", [&] { set_all("abc"); ok_later(); }, true,
       "Invalid value of wavelength found in:\rp2.dat", {1.54f, 0.0f, 1.54f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_window();
    // Profile 2 alone lacks a wavelength, and that is enough for all three to be listed in the
    // dialog.
    for (int i = 1; i <= 3; ++i) add_profile("2theta", {30.0f, 60.0f}, i == 2 ? 0.0f : 1.54f, 0.0f, "p" + std::to_string(i) + ".dat");
    Vanex_Test_Access::store().xspace = "2theta";
    when_shown(X::Dialog_Wavelengths, c.act);
    bool err = !c.err;
    const std::string msg = convert("d-space", err);
    EXPECT_EQ(err, c.err);
    if (c.err) {
      // Each listed name is followed by its own \r, hence the one added to the row's text.
      EXPECT_EQ(msg, c.msg + "\r");
      EXPECT_EQ(P::Store().xspace.trimmed(), "2theta");
      EXPECT_EQ(P::Pattern(1).x(1), 30.0f);
    } else {
      EXPECT_EQ(P::Store().xspace.trimmed(), "d-space");
      // At 2theta = 60 the sine of 30 degrees is 0.5, so d = lambda / (2 x 0.5) = lambda = 1.2.
      // The point was second and comes first in d, because 30 degrees gives the larger d, about
      // 2.32.
      EXPECT_FLOAT_EQ(P::Pattern(2).x(1), 1.2f);
    }
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(P::Pattern(i).x_conversion(1), c.lambdas[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(K::test::dialog_widget(X::Dialog_Wavelengths), nullptr);
  }
}

// Dialog 135 from TOF: "Set all" puts both fields into every row; dtt2 may be anything; Cancel changes nothing.
TEST(VanexConvertXspace, DttDialog) {
  fresh_window();
  // dtt1 = 0 makes this profile incomplete, so the dialog opens; the second profile has usable
  // constants, of which dtt2 is negative.
  add_profile("TOF", {2040.0f}, 0.0f, 0.0f, "t1.dat");
  add_profile("TOF", {2040.0f}, 900.0f, -1.0f, "t2.dat");
  Vanex_Test_Access::store().xspace = "TOF";
  std::string caption;
  when_shown(X::Dialog_Dtt_Constants, [&] {
    caption = K::test::dialog_widget(X::Dialog_Dtt_Constants)->windowTitle().toStdString();
    K::WDialogSelect(X::Dialog_Dtt_Constants);
    K::WDialogPutReal(X::Field_All_Dtt1, 1000.0f);
    K::WDialogPutReal(X::Field_All_Dtt2, 10.0f);
    K::test::click_button(X::Dialog_Dtt_Constants, X::Button_Set_All);
    when_shown(X::Dialog_Dtt_Constants, [] { K::test::click_button(X::Dialog_Dtt_Constants, K::IDOK); });
  });
  bool err = true;
  // The message is not blank although the conversion succeeded, so a caller has to go by err and
  // not by whether there is a text.
  EXPECT_EQ(convert("d-space", err), "Invalid values of ddt1/dtt2 found for:\r") << "the header, of no meaning";
  EXPECT_FALSE(err);
  EXPECT_EQ(caption, "Convert Xspace from TOF");
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(P::Pattern(i).x_conversion(1), 1000.0f);
    EXPECT_EQ(P::Pattern(i).x_conversion(2), 10.0f);
    // 2040 = 1000 x 2 + 10 x 4, so both constants must have reached the profile for d to be 2.
    EXPECT_FLOAT_EQ(P::Pattern(i).x(1), 2.0f);
  }

  // A grid cell without a number keeps its constant, and its profile is named.
  fresh_window();
  add_profile("TOF", {2040.0f}, 0.0f, 0.0f, "t1.dat");
  add_profile("TOF", {2040.0f}, 900.0f, -1.0f, "t2.dat");
  Vanex_Test_Access::store().xspace = "TOF";
  when_shown(X::Dialog_Dtt_Constants, [] {
    K::WDialogSelect(X::Dialog_Dtt_Constants);
    // Column 2 holds dtt1 and column 3 dtt2. Row 1 is made valid here, which leaves the text in
    // row 2 as the one reason to refuse.
    K::WGridPutCellReal(X::Grid_Dtt_Constants, 2, 1, 1000.0f);
    K::WGridPutCellString(X::Grid_Dtt_Constants, 3, 2, "ten");
    K::test::click_button(X::Dialog_Dtt_Constants, K::IDOK);
  });
  EXPECT_EQ(convert("s-space", err), "Invalid values of ddt1/dtt2 found for:\rt2.dat\r");
  EXPECT_TRUE(err);
  EXPECT_EQ(P::Pattern(1).x_conversion(1), 1000.0f) << "the values entered stay";
  EXPECT_EQ(P::Pattern(2).x_conversion(2), -1.0f);
  EXPECT_EQ(P::Store().xspace.trimmed(), "TOF");

  // The menu command: Cancel leaves every constant; letters typed into the set-all fields change nothing.
  fresh_window();
  add_profile("TOF", {2040.0f}, 1000.0f, 10.0f, "t1.dat");
  add_profile("TOF", {2040.0f}, 900.0f, -1.0f, "t2.dat");
  Vanex_Test_Access::store().xspace = "TOF";
  const std::string before = fingerprint(1) + fingerprint(2);
  when_shown(X::Dialog_Dtt_Constants, [] {
    K::WDialogSelect(X::Dialog_Dtt_Constants);
    K::WDialogPutString(X::Field_All_Dtt1, "many");
    K::WDialogPutString(X::Field_All_Dtt2, "few");
    K::test::click_button(X::Dialog_Dtt_Constants, X::Button_Set_All);
    when_shown(X::Dialog_Dtt_Constants, [] { K::test::click_button(X::Dialog_Dtt_Constants, K::IDCANCEL); });
  });
  // The menu command opens the dialog even though both profiles have usable constants, and reports
  // Cancel through err.
  X::Change_Dtt(err);
  EXPECT_TRUE(err);
  EXPECT_EQ(fingerprint(1) + fingerprint(2), before);
  // The close box ends the dialog as Cancel does.
  when_shown(X::Dialog_Dtt_Constants, [] { K::test::close_dialog(X::Dialog_Dtt_Constants); });
  X::Change_Dtt(err);
  EXPECT_TRUE(err);
  EXPECT_EQ(fingerprint(1) + fingerprint(2), before);
}

// "Change wavelength" takes 0 without a word; the next conversion to d asks again.
TEST(VanexConvertXspace, ChangeWavelengthAcceptsZero) {
  fresh_window();
  // The second constant, 0.5, is there to show that a new wavelength does not overwrite it.
  add_profile("2theta", {30.0f}, 1.54f, 0.5f, "w.dat");
  Vanex_Test_Access::store().xspace = "2theta";
  when_shown(X::Dialog_Wavelengths, [] {
    K::WDialogSelect(X::Dialog_Wavelengths);
    K::WGridPutCellReal(X::Grid_Wavelengths, 2, 1, 0.0f);
    K::test::click_button(X::Dialog_Wavelengths, K::IDOK);
  });
  bool err = true;
  X::Change_Wavelength(err);
  // Here OK accepts the 0, whereas the same dialog opened by a conversion refuses a row left at 0.
  EXPECT_FALSE(err);
  EXPECT_EQ(P::Pattern(1).x_conversion(1), 0.0f);
  EXPECT_EQ(P::Pattern(1).x_conversion(2), 0.5f);
  EXPECT_EQ(P::Pattern(1).x(1), 30.0f) << "the x values stay";
  bool asked = false;
  when_shown(X::Dialog_Wavelengths, [&] {
    asked = true;
    K::test::click_button(X::Dialog_Wavelengths, K::IDCANCEL);
  });
  EXPECT_EQ(convert("d-space", err), "Conversion of xspace cancelled");
  EXPECT_TRUE(asked);
}

// The excluded-region boxes of a conversion come once it is certain, one per deleted region.
TEST(VanexConvertXspace, ExcludedRegionBoxes) {
  fresh_window();
  add_profile("2theta", {10.0f, 40.0f}, 1.5406f, 0.0f, "regions.dat");
  P::Profile_Info& info = Vanex_Test_Access::info(1);
  info.n_excl = 2;
  // The lower end at 2theta = 0 has no finite d, since lambda / (2 sin 0) divides by zero, so this
  // region cannot be converted.
  info.excl_min(1) = 0.0f;
  info.excl_max(1) = 10.0f;
  info.excl_min(2) = 20.0f;
  info.excl_max(2) = 30.0f;
  Vanex_Test_Access::store().xspace = "2theta";
  // One answer is prepared for the one box expected; the second region converts and must not ask.
  K::test::answer_box(1);
  bool err = true;
  convert("d-space", err);
  EXPECT_FALSE(err);
  EXPECT_EQ(K::test::unanswered(), 0);
  EXPECT_EQ(K::test::last_box().text,
            "The excluded region No.   1 of\nregions.dat contains an invalid value.\nThis excluded region will be deleted");
  ASSERT_EQ(info.n_excl, 1);
  // The surviving region moves up to index 1 and its ends change places, because d falls as 2theta
  // rises: the old upper end 30 gives the new minimum, about 2.98, and the old lower end 20 the
  // new maximum, about 4.44.
  EXPECT_FLOAT_EQ(info.excl_min(1), 1.5406f / (2.0f * std::sin(15.0f * static_cast<float>(M_PI) / 180.0f)));
  EXPECT_FLOAT_EQ(info.excl_max(1), 1.5406f / (2.0f * std::sin(10.0f * static_cast<float>(M_PI) / 180.0f)));
}

}  // namespace
