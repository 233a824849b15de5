#include <cmath>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_profile_dialogs.hpp"

namespace vanex_dialogs {

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
using FK = K::Field_Kind;
using vx::rt::trim;

constexpr std::string_view Undefined_Values = "Some values were undefined";

// One dialog of the selection family.
struct Selection_Dialog {
  int id;
  const char* caption;
  int grid;
  int capacity;
  std::vector<std::pair<int, const char*>> values;
  int manual;
  const char* manual_text;
  const char* heading;
  const char* note;  // blank: none
  const char* none_selected;
};

const Selection_Dialog Offset{Dialog_Offset, "Offset/Align profiles", Grid_Offset, 300,
                              {{Field_Offset_X, "Offset X"}, {Field_Offset_Y, "Offset Y"}}, Check_Offset_Manual,
                              "Align manually from graphic", "Select profiles to offset/align", "",
                              "No files have been selected for offset/align. Operation cancelled"};
const Selection_Dialog Scaling_X{Dialog_Scaling_X, "Scaling X profiles", Grid_Scaling_X, 3000,
                                 {{Field_Scaling_X_Reference, "X reference (fixe) :"},
                                  {Field_Scaling_X_Present, "Present X value :"},
                                  {Field_Scaling_X_New, "New X value :"}},
                                 Check_Scaling_X_Manual, "Scaling X manually from graphic",
                                 "Select profiles to scaling X axe", "PRF type profiles can't be selected",
                                 "No files have been selected for scaling X. Operation cancelled"};
const Selection_Dialog Scaling_Y{Dialog_Scaling_Y, "Scaling Y profiles", Grid_Scaling_Y, 3000,
                                 {{Field_Scaling_Y_Reference, "Y reference (fixe) :"},
                                  {Field_Scaling_Y_Present, "Present Y value :"},
                                  {Field_Scaling_Y_New, "New Y value :"}},
                                 Check_Scaling_Y_Manual, "Scaling Y manually from graphic",
                                 "Select profiles to scaling Y axe", "PRF type profiles can't be selected",
                                 "No files have been selected for scaling Y. Operation cancelled"};

bool load(int id) {
  K::WInfoError();
  K::WDialogLoad(id);
  return K::WInfoError() == K::ErrNone;
}

bool result_profile(int i) {
  const std::string kind = P::Info(i).kind.trimmed();
  return kind == "PRF" || kind == "MONO";
}

void value_fields_state(const Selection_Dialog& d, bool manual) {
  for (const auto& [field, label] : d.values) K::WDialogFieldState(field, manual ? K::FieldDisabled : K::FieldEnabled);
}

enum class Outcome { Stay, Leave };

// OK: the ticks into selection, then the typed values applied unless the mouse is to do the work.
Outcome accept(const Selection_Dialog& d, bool manual, vx::rt::Vec<int>& selection, bool& error,
               std::string& message) {
  error = false;
  const int n = std::min(P::Store().nperfiles, d.capacity);
  if (selection.size() < n) selection.allocate(n, 0);
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    int state = 0;
    K::WGridGetCheckBox(d.grid, 3, i, state);
    // A result profile's cell is read-only; a tick there from anywhere else still does not select it.
    selection(i) = state != 0 && !result_profile(i) ? 1 : 0;
    count += selection(i);
  }
  if (count == 0) {
    error = true;
    message = d.none_selected;
    return Outcome::Leave;
  }
  if (manual) return Outcome::Leave;
  std::vector<float> v(d.values.size(), 0.0f);
  K::WInfoError();
  for (size_t k = 0; k < v.size(); ++k) K::WDialogGetReal(d.values[k].first, v[k]);
  bool numbers = K::WInfoError() == K::ErrNone;
  for (float x : v) numbers = numbers && std::isfinite(x);
  if (!numbers) {
    ORVL_GUI_Messages::Show_Error_Message(Undefined_Values);
    return Outcome::Stay;
  }
  float s = 1.0f, c = 0.0f;
  if (d.id != Dialog_Offset) {
    const float r = v[0], pr = v[1], nw = v[2];
    if (pr == r) {
      error = true;
      message = "Present and reference values are equal. Operation cancelled";
      return Outcome::Leave;
    }
    s = (nw - r) / (pr - r);
    c = r * (pr - nw) / (pr - r);
  }
  if (d.id == Dialog_Scaling_Y) {
    Scale_Selected_Y(selection, n, s, c);
    return Outcome::Leave;
  }
  for (int i = 1; i <= n; ++i) {
    if (selection(i) != 1 || P::Pattern(i).x.size() < 1) continue;
    if (d.id == Dialog_Offset) {
      P::Map_Profile_X(i, 1.0f, v[0], true);
      P::Map_Profile_Y(i, 1.0f, v[1]);
    } else {
      P::Map_Profile_X(i, s, c, true);
    }
  }
  return Outcome::Leave;
}

void run_selection(const Selection_Dialog& d, bool& manual, vx::rt::Vec<int>& selection, bool& error,
                   std::string& message) {
  manual = true;
  error = true;
  message = "Cancelled";
  if (!load(d.id)) return;
  const int n = std::min(P::Store().nperfiles, d.capacity);
  K::WGridRows(d.grid, n);
  value_fields_state(d, true);
  K::WDialogPutCheckBox(d.manual, 1);
  for (int i = 1; i <= n; ++i) {
    K::WGridLabelRow(d.grid, i, std::to_string(i));
    K::WGridPutCellString(d.grid, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellString(d.grid, 2, i, trim(P::Info(i).kind.view()));
    K::WGridPutCellCheckBox(d.grid, 3, i, 0);
    K::WGridStateCell(d.grid, 1, i, K::CellReadOnly);
    K::WGridStateCell(d.grid, 2, i, K::CellReadOnly);
    if (result_profile(i)) K::WGridStateCell(d.grid, 3, i, K::CellReadOnly);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::Expose && !m.dialog && m.win == 0) {
      WC::Refresh_Plot_Window();
      continue;
    }
    if (!m.dialog || m.win != d.id) continue;
    K::WDialogSelect(d.id);
    if (kind == K::FieldChanged) {
      if (m.value1 != d.manual) continue;
      int state = 0;
      K::WDialogGetCheckBox(d.manual, state);
      manual = state != 0;
      value_fields_state(d, manual);
      continue;
    }
    const int button = kind == K::CloseRequest ? K::IDCANCEL : kind == K::PushButton ? m.value1 : 0;
    if (button == K::IDCANCEL) break;
    if (button == Button_Region_Select_All || button == Button_Region_Deselect_All) {
      // A result profile's cell is left alone: putting a state into it would make it checkable again.
      for (int i = 1; i <= n; ++i)
        if (!result_profile(i)) K::WGridPutCellCheckBox(d.grid, 3, i, button == Button_Region_Select_All ? 1 : 0);
    } else if (button == K::IDOK) {
      // The box is read again here, so that the choice holds even when its change was not reported.
      int state = 0;
      K::WDialogGetCheckBox(d.manual, state);
      manual = state != 0;
      if (accept(d, manual, selection, error, message) == Outcome::Leave) break;
    }
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(d.id);
}

void register_selection(const Selection_Dialog& sd) {
  K::WDialogRegister(sd.id, [&sd](K::Dialog_Spec& d) {
    d.caption = sd.caption;
    d.add(Text_Select_Heading, FK::Label, sd.heading);
    if (*sd.note != '\0') d.add(Text_Select_Note, FK::Label, sd.note);
    K::Field_Spec& g = d.add(sd.grid, FK::Grid);
    g.rows = 10;
    g.columns = {{FK::Text, "Filename", ""}, {FK::Text, "Type", ""}, {FK::CheckBox, "Sel", ""}};
    for (const auto& [field, label] : sd.values) d.add(field, FK::Real, label, "(F12.1)");
    d.add(sd.manual, FK::CheckBox, sd.manual_text);
    d.add(Button_Region_Select_All, FK::PushButton, "Select all");
    d.add(Button_Region_Deselect_All, FK::PushButton, "Deselect all");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

}  // namespace

void Register_Profile_Move_Dialogs() {
  register_selection(Offset);
  register_selection(Scaling_X);
  register_selection(Scaling_Y);
  K::WDialogRegister(Dialog_Shift, [](K::Dialog_Spec& d) {
    d.caption = "Shift profiles";
    d.default_button = K::IDOK;
    d.add(1001, FK::Label, "New value");
    d.add(Text_Select_Heading, FK::Label, "Shift X :");
    d.add(Field_Shift_X, FK::Real, "", "(G14.6)");
    d.add(Text_Select_Note, FK::Label, "Shift Y :");
    d.add(Field_Shift_Y, FK::Real, "", "(G14.6)");
    d.add(1002, FK::Label, "Last value");
    d.add(Field_Shift_Last_X, FK::Real, "", "(G14.6)");
    d.add(Field_Shift_Last_Y, FK::Real, "", "(G14.6)");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

void Scale_Selected_Y(const vx::rt::Vec<int>& selection, int n, float s, float c) {
  for (int i = 1; i <= n; ++i)
    if (selection(i) == 1 && P::Pattern(i).x.size() >= 1) P::Map_Profile_Y(i, s, c);
}

void Select_Offset_Align(bool& manual, vx::rt::Vec<int>& selection, bool& error, std::string& message) {
  run_selection(Offset, manual, selection, error, message);
}
void Select_Scaling_X(bool& manual, vx::rt::Vec<int>& selection, bool& error, std::string& message) {
  run_selection(Scaling_X, manual, selection, error, message);
}
void Select_Scaling_Y(bool& manual, vx::rt::Vec<int>& selection, bool& error, std::string& message) {
  run_selection(Scaling_Y, manual, selection, error, message);
}

void Shift_Profiles(bool& error, std::string& message) {
  error = true;
  if (P::Store().ProfilePRFpresent) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  message = "Cancelled";
  if (!load(Dialog_Shift)) return;
  K::WDialogPutReal(Field_Shift_X, W::State().Shift_Last_X, "(G14.6)");
  K::WDialogPutReal(Field_Shift_Last_X, W::State().Shift_Last_X, "(G14.6)");
  K::WDialogPutReal(Field_Shift_Y, W::State().Shift_Last_Y, "(G14.6)");
  K::WDialogPutReal(Field_Shift_Last_Y, W::State().Shift_Last_Y, "(G14.6)");
  K::WDialogFieldState(Field_Shift_Last_X, K::FieldReadOnly);
  K::WDialogFieldState(Field_Shift_Last_Y, K::FieldReadOnly);
  float x = 0.0f, y = 0.0f;
  for (;;) {
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
      K::WDialogUnload(Dialog_Shift);
      return;
    }
    K::WDialogSelect(Dialog_Shift);
    K::WInfoError();
    K::WDialogGetReal(Field_Shift_X, x);
    K::WDialogGetReal(Field_Shift_Y, y);
    if (K::WInfoError() == K::ErrNone && std::isfinite(x) && std::isfinite(y)) break;
    ORVL_GUI_Messages::Show_Error_Message(Undefined_Values);
  }
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    if (P::Pattern(i).x.size() < 1) continue;
    const float dx = (x - W::State().Shift_Last_X) * static_cast<float>(i - 1);
    const float dy = (y - W::State().Shift_Last_Y) * static_cast<float>(i - 1);
    P::Map_Profile_X(i, 1.0f, dx, true);
    P::Map_Profile_Y(i, 1.0f, dy);
    P::Fit_Limits_To_Points(i);
  }
  W::Set_Last_Shift(x, y);
  K::WDialogUnload(Dialog_Shift);
  error = false;
  message.clear();
}

}  // namespace vanex_dialogs
