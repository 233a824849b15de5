// The merge of a new profile into the window's x-space through its dialogs 124 and 134, and the x-space menu states
// put on the main window's open menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;

// Dialog 124 when lambda1 is 0: Cancel, 0 again, letters, and 1.5, which converts.
TEST(VanexMerge, WavelengthDialog) {
  // err and msg are what the merge must hand back for this answer; msg is compared only when err
  // is true.
  struct Case {
    std::string typed;  // "cancel", or what the field holds at OK
    bool err;
    std::string msg;
  };
  // The two sentences of the message are parted by a carriage return, and the file name comes from
  // the profile added below.
  const std::string refused = "lambda<=0 - Value incorrect for zero.dat\rOperation cancelled.";
  for (const Case& c : {Case{"cancel", true, "Load profile cancelled"}, Case{"0", true, refused},
                        Case{"-2.5", true, refused}, Case{"abc", true, refused}, Case{"1.5", false, ""}}) {
    SCOPED_TRACE(c.typed);
    fresh_window();
    // The window is in q-space and the new profile in 2theta, so the merge needs a wavelength; the
    // profile brings 0, which makes it ask.
    Vanex_Test_Access::store().xspace = "q-space";
    const int i = add_profile("2theta", {60.0f, 90.0f}, 0.0f, 0.0f, "zero.dat");
    const std::string before = fingerprint(i);
    std::string name_shown, caption;
    float shown = -1.0f;
    // The answer has to be set up before the merge is called, because the merge opens the dialog
    // itself and its result is checked as soon as it returns. What the dialog showed is copied out
    // here, since it is gone by the time of the checks.
    when_shown(X::Dialog_Set_Lambda, [&] {
      K::WDialogSelect(X::Dialog_Set_Lambda);
      vx::rt::Text<250> t;
      K::WDialogGetString(X::Field_File_Name, t);
      name_shown = t.trimmed();
      K::WDialogGetReal(X::Field_Lambda, shown);
      caption = K::test::dialog_widget(X::Dialog_Set_Lambda)->windowTitle().toStdString();
      if (c.typed == "cancel") {
        K::test::click_button(X::Dialog_Set_Lambda, K::IDCANCEL);
        return;
      }
      K::WDialogPutString(X::Field_Lambda, c.typed);
      K::test::click_button(X::Dialog_Set_Lambda, K::IDOK);
    });
    // err starts as the opposite of what is expected, so the merge has to set it in both outcomes.
    bool err = !c.err;
    vx::rt::Text<500> msg;
    X::Merge_Profile_Xspace(Vanex_Test_Access::pattern(i), Vanex_Test_Access::info(i), err, msg);
    EXPECT_EQ(caption, "Set lambda to...");
    EXPECT_EQ(name_shown, "zero.dat");
    EXPECT_EQ(shown, 0.0f);
    EXPECT_EQ(err, c.err);
    if (c.err) {
      EXPECT_EQ(msg.trimmed(), c.msg);
      EXPECT_EQ(fingerprint(i), before) << "the store is unchanged after a refusal or a cancel";
    } else {
      EXPECT_EQ(P::Pattern(i).x_conversion(1), 1.5f);
      // Q is 4 pi sin(theta) / lambda. The first point is at 2theta 60, where sin(30) is 0.5, so Q
      // is 2 pi / 1.5, about 4.18879.
      EXPECT_FLOAT_EQ(P::Pattern(i).x(1), static_cast<float>(6.283185307179586 / 1.5));
    }
    EXPECT_EQ(K::test::dialog_widget(X::Dialog_Set_Lambda), nullptr) << "unloaded";
  }
}

// Dialog 134 when dtt1 is 0: only dtt1 is checked, dtt2 takes any value.
TEST(VanexMerge, DttDialog) {
  // The word cancel in dtt1 picks the Cancel button, and dtt2 is then not typed at all.
  struct Case {
    std::string dtt1, dtt2;
    bool err;
    std::string msg;
  };
  const std::string refused = "vtt1 <= 0 - Value incorrect for run.dat\rOperation cancelled.";
  for (const Case& c : {Case{"cancel", "", true, "Load profile cancelled"}, Case{"0", "5", true, refused},
                        Case{"x1", "0", true, refused}, Case{"1000", "-3", false, ""},
                        Case{"1000", "no number", false, ""}}) {
    SCOPED_TRACE(c.dtt1 + " " + c.dtt2);
    fresh_window();
    Vanex_Test_Access::store().xspace = "d-space";
    // dtt1 is 0 and opens the dialog, while dtt2 comes as 7, a value that can be recognised when
    // the field shows it and when it is kept.
    const int i = add_profile("TOF", {2000.0f, 4000.0f}, 0.0f, 7.0f, "run.dat");
    const std::string before = fingerprint(i);
    std::string caption;
    // A start value other than 7 makes sure that the later check sees what the field held.
    float shown2 = 0.0f;
    when_shown(X::Dialog_Set_Dtt, [&] {
      K::WDialogSelect(X::Dialog_Set_Dtt);
      K::WDialogGetReal(X::Field_Dtt2, shown2);
      caption = K::test::dialog_widget(X::Dialog_Set_Dtt)->windowTitle().toStdString();
      if (c.dtt1 == "cancel") {
        K::test::click_button(X::Dialog_Set_Dtt, K::IDCANCEL);
        return;
      }
      K::WDialogPutString(X::Field_Dtt1, c.dtt1);
      K::WDialogPutString(X::Field_Dtt2, c.dtt2);
      K::test::click_button(X::Dialog_Set_Dtt, K::IDOK);
    });
    bool err = !c.err;
    vx::rt::Text<500> msg;
    X::Merge_Profile_Xspace(Vanex_Test_Access::pattern(i), Vanex_Test_Access::info(i), err, msg);
    EXPECT_EQ(caption, "Set dtt1/dtt2 to...");
    EXPECT_EQ(shown2, 7.0f);
    EXPECT_EQ(err, c.err);
    if (c.err) {
      EXPECT_EQ(msg.trimmed(), c.msg);
      EXPECT_EQ(fingerprint(i), before);
    } else {
      const float dtt2 = c.dtt2 == "-3" ? -3.0f : 7.0f;  // a field without a number keeps its constant
      EXPECT_EQ(P::Pattern(i).x_conversion(1), 1000.0f);
      EXPECT_EQ(P::Pattern(i).x_conversion(2), dtt2);
      const float r = dtt2 / 1.0e6f;
      // This solves TOF = dtt1 d + dtt2 d^2 for d, with r = dtt2 / dtt1^2 and dtt1 = 1000. For
      // dtt2 = 7 and TOF 2000, r is 7e-6, the root is that of 1.056, about 1.027619, and d is
      // about 1.97276. For dtt2 = -3 it is about 2.012. The formula divides by r, so a row with
      // dtt2 = 0 that succeeds could not use it.
      const double d = (-1.0 + std::sqrt(1.0 + 4.0 * static_cast<double>(r) * 2000.0)) / (2.0 * static_cast<double>(r)) / 1000.0;
      EXPECT_NEAR(P::Pattern(i).x(1), d, 1e-5);
    }
  }
}

// ---- axis labels -------------------------------------------------------------------------------------------------

// With the main window's menu open, the kit's command states follow the record.
TEST(VanexAxisLabels, OpenMenuTakesTheRecord) {
  fresh_window();
  K::Menu_Resource menu;
  K::Menu_Item xs;
  xs.text = "&X space";
  // The items take their command numbers from the record, whose entries count from 1, so the menu
  // holds the very commands whose states are compared below.
  for (int k = 1; k <= 7; ++k) {
    K::Menu_Item item;
    item.command = X::Xspace_Menu()(k).command;
    item.text = "command " + std::to_string(item.command);
    item.checkable = true;
    xs.items.push_back(item);
  }
  menu.items.push_back(xs);
  // The menu is registered under its number before the window is opened with that same number.
  K::WMenuRegister(30001, menu);
  K::WindowOpen("plot", 400, 300, 30001);
  // The flag is set only once the window and its menu exist, as it stands for a menu that can take
  // the states.
  Vanex_Test_Access::shared().Main_Menu_Open = true;
  // The names run on one open menu without a reset, so a mark left from the space before would
  // show up as a difference. The last name, ----, is none of the known spaces.
  for (const char* space : {"2theta", "TOF", "d-space", "q-space", "s-space", "mono", "Energy", "----"}) {
    X::Set_Axis_Labels(space);
    for (int k = 1; k <= 7; ++k) {
      const X::Menu_Command_State& e = X::Xspace_Menu()(k);
      if (k <= 5) {
        EXPECT_EQ(K::WMenuGetState(e.command, K::ItemChecked), e.checked ? 1 : 0) << space << " " << e.command;
      }
      // The enabled state is compared from the third entry on; the first two belong to the main
      // window, as the step after the loop checks for TOF.
      if (k > 2) {
        EXPECT_EQ(K::WMenuGetState(e.command, K::ItemEnabled), e.enabled ? 1 : 0) << space << " " << e.command;
      }
    }
  }
  // The main window's own choice for "2theta" and "Time (TOF)" stays.
  K::WMenuSetState(X::Cmd_TOF, K::ItemEnabled, 0);
  X::Set_Axis_Labels("2theta");
  EXPECT_EQ(K::WMenuGetState(X::Cmd_TOF, K::ItemEnabled), 0);
  // No kit call above, neither the record's nor the test's own, may have left an error behind.
  EXPECT_EQ(K::WInfoError(), K::ErrNone);
  // The flag lives in shared state that outlasts this test, so it is cleared before the window
  // goes; otherwise a later change of labels would address a menu that is closed.
  Vanex_Test_Access::shared().Main_Menu_Open = false;
  K::WindowClose();
}

}  // namespace
