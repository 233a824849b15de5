#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "vanex_io_files.hpp"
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

constexpr int Grid_Capacity = 3000;

bool load(int id) {
  K::WInfoError();
  K::WDialogLoad(id);
  return K::WInfoError() == K::ErrNone;
}

// The next message for dialog id: its push button (the close box as button 2), 0 for anything else; the main
// window's repaint is served on the way.
int next_button(int id) {
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::Expose && !m.dialog && m.win == 0) {
      WC::Refresh_Plot_Window();
      continue;
    }
    if (!m.dialog || m.win != id) continue;
    if (kind == K::PushButton) return m.value1;
    if (kind == K::CloseRequest) return K::IDCANCEL;
  }
}

int checked(int grid, int column, int row) {
  int state = 0;
  K::WGridGetCheckBox(grid, column, row, state);
  return state;
}

// ---- show ----

constexpr int Show_Curve_Boxes[4] = {Check_Show_Ycalc, Check_Show_Difference, Check_Show_Reflexions,
                                     Check_Show_Background};
bool curve_flag(int k) {
  const bool flags[4] = {W::State().Show_Ycalc, W::State().Show_Difference, W::State().Show_Reflexions,
                         W::State().Show_Background};
  return flags[k];
}

void put_show_checks(bool on) {
  for (int i = 1; i <= P::Store().nperfiles; ++i) {
    W::Set_Profile_Shown(i, on);
    K::WGridPutCellCheckBox(Grid_Show, 3, i, on ? 1 : 0);
  }
}

// ---- delete ----

// Kept profiles to the front in their order; the slots behind them emptied.
void remove_flagged(const std::vector<int>& flag, int a) {
  const int n = P::Store().nperfiles;
  int w = 1;
  for (int l = 1; l <= n; ++l) {
    if (flag[static_cast<size_t>(l)] == 1) continue;
    if (w != l) {
      P::Exchange_Profiles(w, l);
    }
    ++w;
  }
  P::Set_Profile_Count(n - a);
  for (int l = P::Store().nperfiles + 1; l <= n; ++l) P::Clear_Profile(l);
}

}  // namespace

void Register_Profile_List_Dialogs() {
  K::WDialogRegister(Dialog_Show, [](K::Dialog_Spec& d) {
    d.caption = "GRAPH SHOW";
    d.add(Text_Show, FK::Label, "SHOW LOADED PROFILES");
    d.add(Group_Show_PRF, FK::Group, "File PRF loaded : <<< none >>> ");
    d.add(Check_Show_Ycalc, FK::CheckBox, "Y calc.");
    d.add(Check_Show_Difference, FK::CheckBox, "Y obs. - Y calc.");
    d.add(Check_Show_Reflexions, FK::CheckBox, "Reflexions");
    d.add(Check_Show_Background, FK::CheckBox, "Background");
    d.add(Group_Show_Files, FK::Group, "Files Loaded");
    K::Field_Spec& g = d.add(Grid_Show, FK::Grid);
    g.rows = 10;
    g.columns = {{FK::Text, "Filename", ""}, {FK::Text, "Type", ""}, {FK::CheckBox, "Show", ""},
                 {FK::Text, "Title", ""}};
    d.add(Button_Show_Select_All, FK::PushButton, "Select all");
    d.add(Button_Show_Deselect_All, FK::PushButton, "Deselect all");
    d.add(Button_Show_Save_Buffer, FK::PushButton, "Save Buffer file...");
    d.add(Button_Show_Apply, FK::PushButton, "Apply");
    d.add(Button_Show_Return, FK::PushButton, "Return");
  });
  K::WDialogRegister(Dialog_Sort, [](K::Dialog_Spec& d) {
    d.caption = "Sorting profiles";
    d.add(Group_Sort_By, FK::Group, "Sorting by");
    d.add(Radio_Sort_Filename, FK::Radio, "Filename");
    d.add(Radio_Sort_Title, FK::Radio, "Title").radio_group = Radio_Sort_Filename;
    d.add(Radio_Sort_Temperature, FK::Radio, "Temperature").radio_group = Radio_Sort_Filename;
    d.add(Radio_Sort_Custom, FK::Radio, "Custom field").radio_group = Radio_Sort_Filename;
    d.add(Group_Sort_Order, FK::Group, "Order");
    d.add(Radio_Sort_Ascending, FK::Radio, "Ascending");
    d.add(Radio_Sort_Descending, FK::Radio, "Descending").radio_group = Radio_Sort_Ascending;
    K::Field_Spec& g = d.add(Grid_Sort, FK::Grid);
    g.rows = 10;
    g.columns = {{FK::Text, "Filename", ""}, {FK::Text, "Title", ""}, {FK::Real, "Temp", "(F8.2)"},
                 {FK::Real, "Custom", "(F8.1)"}};
    d.add(Button_Sort_Apply, FK::PushButton, "Apply");
    d.add(Button_Sort_Return, FK::PushButton, "Return");
  });
  K::WDialogRegister(Dialog_Delete, [](K::Dialog_Spec& d) {
    d.caption = "Delete profiles";
    d.add(Group_Delete, FK::Group, "Select profiles to delete");
    K::Field_Spec& g = d.add(Grid_Delete, FK::Grid);
    g.rows = 10;
    g.columns = {{FK::Text, "Filename", ""}, {FK::CheckBox, "Del", ""}, {FK::Text, "Type", ""},
                 {FK::Text, "Scat Var", ""}, {FK::Text, "Title", ""}};
    d.add(Button_Delete_Select_All, FK::PushButton, "Select all");
    d.add(Button_Delete_Deselect_All, FK::PushButton, "Deselect all");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

void ShowProfile_Config() {
  // Reached without profiles after the 2-D viewer's "calculation" mode: nothing to list, so nothing is done.
  if (P::Store().nperfiles < 1) return;
  if (!load(Dialog_Show)) return;
  K::WDialogPutString(Group_Show_PRF, "File PRF loaded : <<< none >>> ");
  K::WDialogFieldState(Group_Show_PRF, K::FieldDisabled);
  for (int b : Show_Curve_Boxes) K::WDialogFieldState(b, K::FieldDisabled);
  const bool prf = P::Store().ProfilePRFpresent && P::Store().ProfilePRFactive >= 1;
  if (prf) {
    K::WDialogPutString(Group_Show_PRF, std::string("File PRF loaded : ")
                                            .append(trim(P::Info(P::Store().ProfilePRFactive).file_name.view()))
                                            .append(1, ' '));
    K::WDialogFieldState(Group_Show_PRF, K::FieldEnabled);
    for (int k = 0; k < 4; ++k) {
      K::WDialogFieldState(Show_Curve_Boxes[k], K::FieldEnabled);
      K::WDialogPutCheckBox(Show_Curve_Boxes[k], curve_flag(k) ? 1 : 0);
    }
  }
  const int n = std::min(P::Store().nperfiles, Grid_Capacity);
  K::WGridRows(Grid_Show, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridLabelRow(Grid_Show, i, std::to_string(i));
    K::WGridPutCellString(Grid_Show, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellString(Grid_Show, 2, i, trim(P::Info(i).kind.view()));
    K::WGridPutCellCheckBox(Grid_Show, 3, i, W::State().Profile_Shown(i) ? 1 : 0);
    K::WGridPutCellString(Grid_Show, 4, i, trim(P::Pattern(i).title.view()).substr(0, 135));
    for (int c : {1, 2, 4}) K::WGridStateCell(Grid_Show, c, i, K::CellReadOnly);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    const int button = next_button(Dialog_Show);
    K::WDialogSelect(Dialog_Show);
    if (button == Button_Show_Return) break;
    switch (button) {
      case Button_Show_Apply:
        if (prf) {
          bool shown[4] = {};
          for (int k = 0; k < 4; ++k) {
            int state = 0;
            K::WDialogGetCheckBox(Show_Curve_Boxes[k], state);
            shown[k] = state != 0;
          }
          W::Set_PRF_Curves(shown[0], shown[1], shown[2], shown[3]);
        }
        for (int i = 1; i <= n; ++i) W::Set_Profile_Shown(i, checked(Grid_Show, 3, i) != 0);
        WC::Plot_Current_Mode();
        break;
      case Button_Show_Select_All: put_show_checks(true); break;
      case Button_Show_Deselect_All: put_show_checks(false); break;
      case Button_Show_Save_Buffer:
        vanex_io_files::Save_Buffer_File();
        break;
      default: break;
    }
  }
  K::WDialogUnload(Dialog_Show);
}

void Fill_Sort_Grid(const std::vector<float>& custom) {
  K::WDialogSelect(Dialog_Sort);
  const int n = std::min(P::Store().nperfiles, Grid_Capacity);
  K::WGridRows(Grid_Sort, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridLabelRow(Grid_Sort, i, std::to_string(i));
    K::WGridPutCellString(Grid_Sort, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellString(Grid_Sort, 2, i, trim(P::Pattern(i).title.view()));
    K::WGridPutCellReal(Grid_Sort, 3, i, P::Pattern(i).tsample);
    K::WGridPutCellReal(Grid_Sort, 4, i, custom[static_cast<size_t>(i - 1)]);
    for (int c : {1, 2, 3}) K::WGridStateCell(Grid_Sort, c, i, K::CellReadOnly);
  }
}

void Sort_Profiles_Dialog() {
  if (P::Store().nperfiles < 1 || !load(Dialog_Sort)) return;
  const int n = std::min(P::Store().nperfiles, Grid_Capacity);
  auto counting = [n] {
    std::vector<float> c(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) c[static_cast<size_t>(i - 1)] = static_cast<float>(i);
    return c;
  };
  std::vector<float> custom = counting();
  K::WDialogFieldState(Radio_Sort_Filename, K::FieldDisabled);
  K::WDialogFieldState(Radio_Sort_Title, K::FieldDisabled);
  K::WDialogPutRadioButton(Radio_Sort_Temperature);
  K::WDialogPutRadioButton(Radio_Sort_Ascending);
  Fill_Sort_Grid(custom);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    const int button = next_button(Dialog_Sort);
    K::WDialogSelect(Dialog_Sort);
    if (button == Button_Sort_Return || button == K::IDCANCEL) break;
    if (button != Button_Sort_Apply) continue;
    int by = 0, order = 0;
    K::WDialogGetRadioButton(Radio_Sort_Filename, by);
    K::WDialogGetRadioButton(Radio_Sort_Ascending, order);
    const int column = by == 4 ? 4 : 3;
    vx::rt::Vec<float> key;
    key.allocate(n);
    for (int i = 1; i <= n; ++i) {
      // A cell that does not read as a number keeps its row's former key.
      float v = column == 4 ? custom[static_cast<size_t>(i - 1)] : P::Pattern(i).tsample;
      K::WInfoError();
      K::WGridGetCellReal(Grid_Sort, column, i, v);
      if (K::WInfoError() != K::ErrNone) v = column == 4 ? custom[static_cast<size_t>(i - 1)] : P::Pattern(i).tsample;
      key(i) = v;
    }
    P::Sort_Profiles_By_Key(order == 2 ? 2 : 1, key);
    custom = counting();
    Fill_Sort_Grid(custom);
    WC::Plot_Current_Mode();
  }
  K::WDialogUnload(Dialog_Sort);
}

void Delete_Profiles() {
  if (P::Store().nperfiles < 1 || !load(Dialog_Delete)) return;
  const int n = P::Store().nperfiles;
  K::WGridRows(Grid_Delete, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridLabelRow(Grid_Delete, i, std::to_string(i));
    K::WGridPutCellString(Grid_Delete, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellCheckBox(Grid_Delete, 2, i, 0);
    K::WGridPutCellString(Grid_Delete, 3, i, trim(P::Info(i).kind.view()));
    K::WGridPutCellString(Grid_Delete, 4, i, trim(P::Pattern(i).scat_var.view()));
    K::WGridPutCellString(Grid_Delete, 5, i, trim(P::Pattern(i).title.view()));
    for (int c : {1, 3, 4, 5}) K::WGridStateCell(Grid_Delete, c, i, K::CellReadOnly);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    const int button = next_button(Dialog_Delete);
    K::WDialogSelect(Dialog_Delete);
    if (button == K::IDCANCEL) break;
    if (button == Button_Delete_Select_All || button == Button_Delete_Deselect_All) {
      for (int i = 1; i <= n; ++i) K::WGridPutCellCheckBox(Grid_Delete, 2, i, button == Button_Delete_Select_All ? 1 : 0);
      continue;
    }
    if (button != K::IDOK) continue;
    std::vector<int> flag(static_cast<size_t>(n) + 1, 0);
    int a = 0;
    std::string list;
    for (int i = 1; i <= n; ++i) {
      flag[static_cast<size_t>(i)] = checked(Grid_Delete, 2, i) != 0 ? 1 : 0;
      if (flag[static_cast<size_t>(i)] == 0) continue;
      ++a;
      list.append(trim(P::Info(i).file_name.view())).append("\r");
    }
    if (a == 0) break;
    std::string text = "The following profiles will be delete:\r\r" + list + "\rAre you sure?";
    if (text.size() > 500) text.resize(500);
    K::WMessageBox(K::YesNo, K::ExclamationIcon, 2, text, "Warning");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) continue;
    if (a == n) {
      WC::Reset_Main_Window();
      WC::Set_Mode_None();
    } else {
      remove_flagged(flag, a);
    }
    break;
  }
  K::WDialogUnload(Dialog_Delete);
}

}  // namespace vanex_dialogs
