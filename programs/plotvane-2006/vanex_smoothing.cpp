/*
 * Runs the two smoothing commands from one shared dialog. Each command calls ask, which loops over
 * window messages until the dialog ends and returns the settings, then runs a core filter inside
 * Correct_Points on the stored patterns. The filter leaves message texts in boxes and, where a new
 * profile was wanted, the profile in copy. Both are dealt with only after Correct_Points has
 * returned: first the messages are shown, then the copy is appended to the store.
 */
#include "vanex_smoothing.hpp"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "vanex_dialogs.hpp"

namespace vanex_smoothing {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
using ORVL_GUI_Messages::Show_Error_Message;

namespace {

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Smoothing_Dialogs>;

// asked holds settings only when ok is true; each early way out of ask leaves ok false, and the
// commands then stop without touching the store.
struct Choice {
  bool ok = false;
  Smoothing_Choice asked;
};

// The smoothed copy at the end of the store; the store's message shown when it is full.
void append(Smoothed_Copy&& copy) {
  if (!P::Add_Profile_Slot()) {
    Show_Error_Message(P::Max_Profiles_Message);
    return;
  }
  // The count is read after the slot was added, so n names the new last slot; read before, it
  // would name an existing profile and the copy would replace it.
  const int n = P::Store().nperfiles;
  P::Store_Profile(n, std::move(copy.pattern), std::move(copy.info));
}

// Dialog 140 and its loop; ok false after Cancel, the close box or a parameter out of range (its box shown).
Choice ask(bool fourier) {
  Choice c;
  if (!load_dialog(Dialog_Smoothing)) return c;
  K::WDialogPutString(Text_Parameter, fourier ? "No. points for Fourier window" : "Select order polynomial");
  K::WDialogPutInteger(Spin_Parameter, 5);
  const bool single = W::State().Plot_Mode.trimmed() == "single";
  K::WDialogFieldState(Radio_First_Profile, single ? K::FieldDisabled : K::FieldEnabled);
  K::WDialogFieldState(Radio_All_Profiles, single ? K::FieldDisabled : K::FieldEnabled);
  // The polynomial command locks the spinner, so the 5 put in above is what is read back after OK,
  // and it passes the 1 to 20 test below.
  if (!fourier) K::WDialogFieldState(Spin_Parameter, K::FieldDisabled);
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  // Needed for the radio buttons to be noticed in the loop. Every exit from the loop is a break,
  // so the matching switch-off below is reached in each case.
  K::WMessageEnable(K::FieldChanged, 1);
  bool accepted = false;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // The dialog is modeless, so the main window can be uncovered while it is open; its saved
    // bitmap is put back here because this loop takes the messages meanwhile.
    if (!m.dialog) {
      if (itype == K::Expose && m.win == 0 && W::State().Main_Window_Bitmap != 0) {
        K::IGrSelect(K::TargetWindow, 0);
        K::WBitmapPut(W::State().Main_Window_Bitmap);
      }
      continue;
    }
    if (m.win != Dialog_Smoothing) continue;
    if (itype == K::CloseRequest) break;
    K::WDialogSelect(Dialog_Smoothing);
    if (itype == K::FieldChanged) {
      if (m.value1 == Radio_First_Profile || m.value1 == Radio_All_Profiles) {
        int position = 1;
        K::WDialogGetRadioButton(Radio_First_Profile, position);
        // Position counts from 1 within the radio group: 1 is the first profile, 2 all profiles. A
        // new profile is offered for the first one only.
        K::WDialogFieldState(Check_New_Profile, position == 1 ? K::FieldEnabled : K::FieldDisabled);
      }
      continue;
    }
    if (itype != K::PushButton) continue;
    if (m.value1 == K::IDCANCEL) break;
    if (m.value1 == K::IDOK) {
      accepted = true;
      break;
    }
  }
  if (accepted) {
    int v = 0;
    // Clears an error left by earlier calls, so that the test below judges only the reading of the
    // spinner.
    K::WInfoError();
    K::WDialogGetInteger(Spin_Parameter, v);
    // For the Fourier window 250 is accepted and 251 refused; 0 is refused for both commands.
    const int top = fourier ? 250 : 20;
    if (K::WInfoError() != K::ErrNone || v < 1 || v > top) {
      Show_Error_Message("Incorrect value of parameter ");
    } else {
      c.ok = true;
      c.asked.parameter = v;
      int position = 1, box = 0;
      K::WDialogGetRadioButton(Radio_First_Profile, position);
      c.asked.all = position == 2;
      K::WDialogGetCheckBox(Check_New_Profile, box);
      c.asked.new_profile = box != 0;
      box = 0;
      K::WDialogGetCheckBox(Check_Efficiency_File, box);
      c.asked.efficiency_file = box != 0;
    }
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog_Smoothing);
  return c;
}

}  // namespace

void Polynomial_Smoothing() {
  const Choice c = ask(false);
  if (!c.ok) return;
  std::vector<std::string> boxes;
  std::optional<Smoothed_Copy> copy;
  P::Correct_Points([&](std::span<P::Diffraction_Pattern> patterns) {
    Smooth_Polynomial(patterns, P::Loaded_Infos(), c.asked, boxes, copy);
  });
  for (const std::string& b : boxes) Show_Error_Message(b);
  // Appending waits until here so that the store does not gain a slot while the filter still holds
  // a span over its patterns.
  if (copy) append(std::move(*copy));
}

void Fourier_Filtering() {
  const Choice c = ask(true);
  if (!c.ok) return;
  std::vector<std::string> boxes;
  std::optional<Smoothed_Copy> copy;
  P::Correct_Points([&](std::span<P::Diffraction_Pattern> patterns) {
    // The extra argument tells the filter beforehand whether the store has room for one more
    // profile.
    Smooth_Fourier(patterns, P::Loaded_Infos(), c.asked, P::Store().nperfiles < P::Max_Profiles, boxes, copy);
  });
  for (const std::string& b : boxes) Show_Error_Message(b);
  if (copy) append(std::move(*copy));
}

void Register_Smoothing_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Smoothing, [](K::Dialog_Spec& d) {
    d.caption = "Smoothing / filtering";
    d.default_button = K::IDOK;
    d.add(Text_Parameter, FK::Label, "");
    d.add(Spin_Parameter, FK::IntSpinner, "5");
    d.add(Group_Apply_Over, FK::Group, "Apply over");
    d.add(Radio_First_Profile, FK::Radio, "First profile");
    // Joining the first button's group makes the two exclusive and gives the positions 1 and 2
    // that ask reads.
    d.add(Radio_All_Profiles, FK::Radio, "All profiles").radio_group = Radio_First_Profile;
    d.add(Check_New_Profile, FK::CheckBox, "Create a new smoothed profile");
    d.add(Check_Efficiency_File, FK::CheckBox, "Efficiency file: Raw/Smoothed");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

}  // namespace vanex_smoothing
