/*
 * Connects the core's x-space conversions to the dialogs, message boxes and menu. A conversion of
 * all profiles is planned first, then asks for constants if the plan needs them, then runs its
 * chain of steps on the store, and only after success shows the collected messages and changes the
 * axis labels. A new profile takes the merge path instead, where the core calls back
 * constant_dialog when it needs a constant. The store is shared by all of this: the grid dialogs
 * write typed constants into it before the conversion reads them.
 */
#include "vanex_xspace.hpp"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "vanex_dialogs.hpp"

namespace vanex_xspace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
using vx::rt::trim;

namespace {

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Xspace_Dialogs>;

void show(const std::vector<std::string>& boxes) {
  for (const std::string& b : boxes) ORVL_GUI_Messages::Show_Error_Message(b);
}

// The list is local, so a call shows the messages of its own conversion and no earlier ones.
void convert_showing(Conversion step, Diffraction_Pattern& pat, Profile_Info& info) {
  std::vector<std::string> boxes;
  Convert_Profile(step, pat, info, boxes);
  show(boxes);
}

}  // namespace

// ---- per-profile conversions: the boxes of deleted excluded regions shown ----------------------------------------
void Convert_2theta_To_D(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::Theta2_To_D, pat, info); }
void Convert_D_To_2theta(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::D_To_2theta, pat, info); }
void Convert_TOF_To_D(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::TOF_To_D, pat, info); }
void Convert_D_To_TOF(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::D_To_TOF, pat, info); }
void Convert_D_Q(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::D_Q, pat, info); }
void Convert_D_S(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::D_S, pat, info); }
void Convert_S_To_Q(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::S_To_Q, pat, info); }
void Convert_Q_To_S(Diffraction_Pattern& pat, Profile_Info& info) { convert_showing(Conversion::Q_To_S, pat, info); }

// ---- the merge -----------------------------------------------------------------------------------------------------
namespace {
// Dialog 124 (134) for the wavelength (dtt constants) of a new profile, the values typed going into its copy c; a
// field that holds no number leaves its constant as it was. False after Cancel.
bool constant_dialog(bool tof, Diffraction_Pattern& c, const Profile_Info& info) {
  const int id = tof ? Dialog_Set_Dtt : Dialog_Set_Lambda;
  // A dialog that cannot be loaded counts as a cancel, and the profile's constants stay untouched.
  if (!load_dialog(id)) return false;
  K::WDialogPutString(Field_File_Name, trim(info.file_name.view()));
  if (tof) {
    K::WDialogPutReal(Field_Dtt1, c.x_conversion(1));
    K::WDialogPutReal(Field_Dtt2, c.x_conversion(2));
  } else {
    K::WDialogPutReal(Field_Lambda, c.x_conversion(1));
  }
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  // The modal show returns once the dialog has ended, and the exit button tells how. Anything but
  // OK leaves before a field is read, so c is unchanged.
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    K::WDialogUnload(id);
    return false;
  }
  // A field that holds no number leaves its constant as it was.
  K::WDialogSelect(id);
  // Drops any older error. Each later WInfoError call serves twice: it judges the reading just
  // made and clears the way for the next one.
  K::WInfoError();
  if (tof) {
    // v starts from the present constant and is copied back only after a clean reading, so dtt1
    // and dtt2 are accepted independently: a bad dtt2 does not undo a good dtt1.
    float v = c.x_conversion(1);
    K::WDialogGetReal(Field_Dtt1, v);
    if (K::WInfoError() == K::ErrNone) c.x_conversion(1) = v;
    v = c.x_conversion(2);
    K::WDialogGetReal(Field_Dtt2, v);
    if (K::WInfoError() == K::ErrNone) c.x_conversion(2) = v;
  } else {
    float v = c.x_conversion(1);
    K::WDialogGetReal(Field_Lambda, v);
    if (K::WInfoError() == K::ErrNone) c.x_conversion(1) = v;
  }
  K::WDialogUnload(id);
  return true;
}
}  // namespace

void Merge_Profile_Xspace(Diffraction_Pattern& pat, Profile_Info& info, bool& err, vx::rt::TextRef msg) {
  bool labels_set = false;
  // This is the core's overload, told apart by its extra arguments. It receives constant_dialog as
  // a callback and reports in labels_set whether the merge changed the axis labels, so the menu is
  // touched only then.
  Merge_Profile_Xspace(pat, info, constant_dialog, labels_set, err, msg);
  if (labels_set && vanex_shared_state::State().Main_Menu_Open) Apply_Xspace_Menu_State();
}

bool Merge_Stored_Profile(int k) {
  bool refused = false;
  vx::rt::Text<200> message;
  // The merge works on the stored profile itself through Convert_Profile. The refusal is only
  // noted inside, and its box is shown after the store call has ended.
  P::Convert_Profile(k, [&](Diffraction_Pattern& pat, P::Profile_Info& info) {
    Merge_Profile_Xspace(pat, info, refused, message);
  });
  if (refused) ORVL_GUI_Messages::Show_Error_Message(message.trimmed());
  return !refused;
}

// ---- axis labels and the x-space menu ------------------------------------------------------------------------------
void Set_Axis_Labels(std::string_view space, std::optional<std::string_view> source,
                     std::optional<std::string_view> xtext, std::optional<std::string_view> ytext) {
  Set_Axis_Label_State(space, source, xtext, ytext);
  // With the menu closed only the label state changes; the menu picks it up when
  // Apply_Xspace_Menu_State is next called.
  if (vanex_shared_state::State().Main_Menu_Open) Apply_Xspace_Menu_State();
}

void Apply_Xspace_Menu_State() {
  // The check marks of the five spaces and the enabled states of all but "2theta" and "Time (TOF)", which the main
  // window sets by the profiles' scattering variables.
  for (int k = 1; k <= 7; ++k) {
    // Entries 1 and 2 get a check mark only, 3 to 5 both states, 6 and 7 the enabled state only.
    // Widening the second test to 1 or 2 would overwrite what the main window sets.
    const Menu_Command_State& e = Xspace_Menu()(k);
    if (k <= 5) K::WMenuSetState(e.command, K::ItemChecked, e.checked ? 1 : 0);
    if (k >= 3) K::WMenuSetState(e.command, K::ItemEnabled, e.enabled ? 1 : 0);
  }
}

// ---- conversion of all profiles ------------------------------------------------------------------------------------
void Convert_Xspace(std::string_view target, bool& err, vx::rt::TextRef msg) {
  Xspace_Plan plan;
  // When planning returns false the command ends here, with err and msg as the planner left them.
  if (!Plan_Xspace_Conversion(target, plan, err, msg)) return;
  if (plan.ask == Constants_Asked::Wavelengths) Ask_Wavelengths(err, msg);
  if (plan.ask == Constants_Asked::Dtt) Ask_Dtt_Constants(err, msg);
  // ask_constants sets err afresh, so it is tested only if a question was put; otherwise it could
  // still hold an older value.
  if (plan.ask != Constants_Asked::None && err) return;
  std::vector<std::string> boxes;
  // All patterns and infos are handed over together, and the chain from the plan is applied to
  // them. The messages gather in boxes rather than interrupting the conversion.
  const bool converted =
      P::Convert_Profiles([&](std::span<Diffraction_Pattern> patterns, std::span<P::Profile_Info> infos) {
        return Convert_All_Profiles(patterns, infos, plan.chain, boxes, err, msg);
      });
  // After a failure neither the collected boxes nor new labels appear, so the axis keeps naming
  // the old space.
  if (!converted) return;
  show(boxes);
  Set_Axis_Labels(trim(target));
  err = false;
}

// ---- the wavelength and dtt dialogs ------------------------------------------------------------------------------
namespace {

// Dialog 129 or 135 over profiles 1..nperfiles. True after OK, with the constants of every row read back; a cell
// that holds no number keeps its constant and marks its row in invalid (1-based). False after Cancel or the close
// box, every constant as it was.
bool run_constants_dialog(bool tof, std::vector<bool>& invalid) {
  const int id = tof ? Dialog_Dtt_Constants : Dialog_Wavelengths;
  const int grid = tof ? Grid_Dtt_Constants : Grid_Wavelengths;
  const int n = P::Store().nperfiles;
  // One element more than there are profiles lets row i be marked at index i; element 0 stays
  // unused. With 3 profiles the size is 4.
  invalid.assign(static_cast<size_t>(n) + 1, false);
  if (!load_dialog(id)) return false;
  K::WGridRows(grid, n);
  for (int i = 1; i <= n; ++i) {
    const Diffraction_Pattern& p = P::Pattern(i);
    K::WGridPutCellString(grid, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellReal(grid, 2, i, p.x_conversion(1));
    K::WGridPutCellReal(grid, 3, i, p.x_conversion(2));
  }
  if (tof) {
    K::WDialogPutReal(Field_All_Dtt1, 0.0f);
    K::WDialogPutReal(Field_All_Dtt2, 0.0f);
  } else {
    K::WDialogPutReal(Field_All_Lambda, 0.0f);
  }
  // Semi-modeless showing leaves the message handling to the loop below, which must see Set all
  // without the dialog ending.
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != id) continue;  // other windows' messages are dropped while the dialog is open
    // The close box cancels: a dialog that waits on push buttons alone would wait for ever once it is closed.
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    // Set all fills grid cells only. The store is written at OK, so a Cancel after Set all still
    // leaves every constant as it was.
    if (m.value1 == Button_Set_All) {
      K::WDialogSelect(id);
      const int first = tof ? Field_All_Dtt1 : Field_All_Lambda;
      K::WInfoError();
      float v = 0.0f;
      K::WDialogGetReal(first, v);
      if (K::WInfoError() == K::ErrNone) {
        // Only column 2 is filled for wavelengths, so each row keeps its own second wavelength;
        // the dtt dialog fills column 3 from its second field below.
        for (int i = 1; i <= n; ++i) K::WGridPutCellReal(grid, 2, i, v);
      }
      if (tof) {
        float v2 = 0.0f;
        K::WDialogGetReal(Field_All_Dtt2, v2);
        if (K::WInfoError() == K::ErrNone) {
          for (int i = 1; i <= n; ++i) K::WGridPutCellReal(grid, 3, i, v2);
        }
      }
      continue;
    }
    if (m.value1 == K::IDOK) {
      K::WDialogSelect(id);
      for (int i = 1; i <= n; ++i) {
        // Works on a copy of the whole vector because the store takes it back as a whole; the
        // elements that the grid does not show return unchanged.
        vx::rt::FVec<float, 4> conversion = P::Pattern(i).x_conversion;
        for (int col = 2; col <= 3; ++col) {
          // Cleared for each cell, so that one bad cell does not condemn the next.
          K::WInfoError();
          // Grid column 1 is the file name, so columns 2 and 3 belong to constants 1 and 2. If row
          // 2 has a bad column 3, its constant 1 is still taken, constant 2 stays, and invalid[2]
          // is set.
          float v = conversion(col - 1);
          K::WGridGetCellReal(grid, col, i, v);
          if (K::WInfoError() == K::ErrNone) conversion(col - 1) = v;
          else invalid[static_cast<size_t>(i)] = true;
        }
        // Written row by row even if a cell was bad; the valid entries therefore remain in the
        // store when the caller's later check refuses the input.
        P::Set_X_Conversion(i, conversion);
      }
      K::WDialogUnload(id);
      return true;
    }
    if (m.value1 == K::IDCANCEL) break;
  }
  K::WDialogUnload(id);
  return false;
}

// Shared body of the two Ask functions. It returns with err false and no dialog when there are no
// profiles or no constant is unusable. After Cancel it sets err and the message itself; after OK
// the verdict on the typed values, including the rows marked invalid, is left to
// Check_Typed_Constants.
void ask_constants(bool tof, bool& err, vx::rt::TextRef msg) {
  err = false;
  if (P::Store().nperfiles < 1) return;
  if (!Some_Constant_Unusable(P::Loaded_Patterns())) return;
  std::vector<bool> invalid;
  if (!run_constants_dialog(tof, invalid)) {
    err = true;
    msg = "Conversion of xspace cancelled";
    return;
  }
  Check_Typed_Constants(P::Loaded_Patterns(), P::Loaded_Infos(), tof, invalid, err, msg);
}

}  // namespace

void Ask_Wavelengths(bool& err, vx::rt::TextRef msg) { ask_constants(false, err, msg); }
void Ask_Dtt_Constants(bool& err, vx::rt::TextRef msg) { ask_constants(true, err, msg); }

// Unlike Ask_Wavelengths, this opens the dialog without looking at the constants first and does
// not use the invalid marks: a cell without a number simply keeps its old value. err is also true
// when the dialog could not be loaded.
void Change_Wavelength(bool& err) {
  std::vector<bool> invalid;
  err = !run_constants_dialog(false, invalid);
}
void Change_Dtt(bool& err) {
  std::vector<bool> invalid;
  err = !run_constants_dialog(true, invalid);
}

// ---- the dialogs ---------------------------------------------------------------------------------------------------
namespace {
// The column order is relied on by run_constants_dialog, which addresses the name as column 1 and
// the constants as columns 2 and 3.
void add_grid(K::Dialog_Spec& d, int id, std::string_view second, std::string_view third) {
  d.add(id, K::Field_Kind::Grid).columns = {{K::Field_Kind::Text, "File name", ""},
                                             {K::Field_Kind::Real, std::string(second), ""},
                                             {K::Field_Kind::Real, std::string(third), ""}};
}
// The static texts carry numbers of their own, beside the fields they name.
constexpr int Label_File_Name = 1901, Label_Lambda = 1902, Label_Dtt1 = 1903, Label_Dtt2 = 1904;
}  // namespace

// Load_Dialog is bound to this function, so a dialog opened through load_dialog must have its
// specification here, with the same field numbers the code above reads and writes.
void Register_Xspace_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Set_Lambda, [](K::Dialog_Spec& d) {
    d.caption = "Set lambda to...";
    d.default_button = K::IDOK;
    d.add(Label_File_Name, FK::Label, "Filename :");
    d.add(Field_File_Name, FK::Text, "");
    d.add(Label_Lambda, FK::Label, "Lambda :");
    // The last text is a Fortran edit descriptor: width 10 with five decimals, so 1.5406 reads
    // 1.54060.
    d.add(Field_Lambda, FK::Real, "", "(F10.5)");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
  K::WDialogRegister(Dialog_Set_Dtt, [](K::Dialog_Spec& d) {
    d.caption = "Set dtt1/dtt2 to...";
    d.default_button = K::IDOK;
    d.add(Label_File_Name, FK::Label, "Filename :");
    d.add(Field_File_Name, FK::Text, "");
    d.add(Label_Dtt1, FK::Label, "dtt1 :");
    d.add(Field_Dtt1, FK::Real, "");
    d.add(Label_Dtt2, FK::Label, "dtt2 :");
    d.add(Field_Dtt2, FK::Real, "");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
  K::WDialogRegister(Dialog_Wavelengths, [](K::Dialog_Spec& d) {
    d.caption = "Convert Xspace";
    d.default_button = K::IDOK;
    d.add(Label_Set_Wavelength, FK::Label, "Set wavelength");
    add_grid(d, Grid_Wavelengths, "Lambda1", "Lambda2");
    d.add(Field_All_Lambda, FK::Real, "", "(F10.4)");
    // Both grid dialogs use the same button number, which lets the one loop in
    // run_constants_dialog serve them with a single test.
    d.add(Button_Set_All, FK::PushButton, "Set all");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
  K::WDialogRegister(Dialog_Dtt_Constants, [](K::Dialog_Spec& d) {
    d.caption = "Convert Xspace from TOF";
    d.default_button = K::IDOK;
    add_grid(d, Grid_Dtt_Constants, "dtt1", "dtt2");
    d.add(Label_Dtt1, FK::Label, "dtt1");
    d.add(Field_All_Dtt1, FK::Real, "");
    d.add(Label_Dtt2, FK::Label, "dtt2");
    d.add(Field_All_Dtt2, FK::Real, "");
    d.add(Button_Set_All, FK::PushButton, "Set all");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

}  // namespace vanex_xspace
