/*
 * Builds a new profile from loaded ones and appends it to the profile store. A sum or average
 * takes its rows from a grid dialog served by its own message loop; a difference takes two entries
 * from a modal dialog. The core's Sum_Of and Difference_Of do the arithmetic into local objects,
 * which are moved into the store only when they succeed. Status starts at -1 and becomes 0 only
 * after the append, so every early return reports that nothing was added.
 */
#include "vanex_profile_sums.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "vanex_dialogs.hpp"

namespace vanex_profile_sums {

namespace K = vx::kit;
namespace P = vanex_profile_store;
using vx::rt::trim;

namespace {

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Sum_Dialogs>;

// The new profile appended to the store; false, with the loaders' message, when the store is full.
bool append(P::Diffraction_Pattern&& pattern, P::Profile_Info&& info, vx::rt::Text<500>& msg) {
  // The limit is tested before anything is moved or counted, so a refused append leaves the store
  // as it was.
  if (P::Store().nperfiles >= P::Max_Profiles) {
    msg = P::Max_Profiles_Message;
    return false;
  }
  // The count grows first and its new value is the slot to fill: with 4 profiles loaded it becomes
  // 5 and the pattern goes to slot 5.
  P::Set_Profile_Count(P::Store().nperfiles + 1);
  const int m = P::Store().nperfiles;
  P::Store_Profile(m, std::move(pattern), std::move(info));
  return true;
}

// Rows s1 < ... < sn ticked in column 4 of the grid; empty after Cancel (cancelled true).
std::vector<int> ask_rows(int mode, bool& cancelled) {
  // Set before the dialog is loaded, so a failed load, the close box and Cancel all look the same
  // to the caller; only OK clears it.
  cancelled = true;
  std::vector<int> rows;
  if (!load_dialog(Dialog_Sum)) return rows;
  const int n = P::Store().nperfiles;
  K::WDialogPutString(Text_Sum_Mode, mode == 1 ? "Average of profiles" : "Sum of profiles");
  K::WGridRows(Grid_Sum, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridPutCellString(Grid_Sum, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellString(Grid_Sum, 2, i, trim(P::Info(i).kind.view()));
    K::WGridPutCellInteger(Grid_Sum, 3, i, P::Pattern(i).x.size());
    K::WGridPutCellCheckBox(Grid_Sum, 4, i, 0);
    // A result profile cannot be ticked by hand; Select All below leaves it out by the same test.
    if (Is_Result_Profile(P::Info(i))) K::WGridStateCell(Grid_Sum, 4, i, K::CellDisabled);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // This loop takes the messages of the whole program while the dialog is up; those of other
    // windows are dropped here.
    if (!m.dialog || m.win != Dialog_Sum) continue;
    // The close box cancels: the loop waits on push buttons alone and would wait for ever.
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    K::WDialogSelect(Dialog_Sum);
    if (m.value1 == K::IDCANCEL) break;
    if (m.value1 == Button_Select_All || m.value1 == Button_Deselect_All) {
      for (int i = 1; i <= n; ++i)
        K::WGridPutCellCheckBox(Grid_Sum, 4, i, m.value1 == Button_Select_All && !Is_Result_Profile(P::Info(i)) ? 1 : 0);
      continue;
    }
    if (m.value1 != K::IDOK) continue;
    cancelled = false;
    for (int i = 1; i <= n; ++i) {
      int state = 0;
      K::WGridGetCheckBox(Grid_Sum, 4, i, state);
      // Grid row i is store position i, so the rows come out ascending and without duplicates. OK
      // with nothing ticked gives an empty list that is not a cancel.
      if (state != 0) rows.push_back(i);
    }
    break;
  }
  K::WDialogUnload(Dialog_Sum);
  return rows;
}

}  // namespace

void Sum_Profiles(int mode, int& status, vx::rt::Text<500>& msg) {
  status = -1;
  bool cancelled = true;
  const std::vector<int> rows = ask_rows(mode, cancelled);
  if (cancelled) {
    msg = "Cancelled";
    return;
  }
  // Pointers into the store, not copies: they must not outlive the append below, which changes the
  // store.
  std::vector<const P::Diffraction_Pattern*> chosen;
  for (int row : rows) chosen.push_back(&P::Pattern(row));
  P::Diffraction_Pattern sum;
  P::Profile_Info sum_info;
  // A named object, because first is a reference and needs something to refer to when no row was
  // ticked.
  const P::Profile_Info none{};
  const P::Profile_Info& first = rows.empty() ? none : P::Info(rows[0]);
  if (!Sum_Of(chosen, first, mode, sum, sum_info, msg)) return;
  if (append(std::move(sum), std::move(sum_info), msg)) status = 0;
}

void Difference_Profiles(int& status, vx::rt::Text<500>& msg) {
  status = -1;
  const int n = P::Store().nperfiles;
  // With nothing loaded the lists would be empty and no entry chosen.
  if (n < 1 || !load_dialog(Dialog_Difference)) {
    msg = "Cancelled";
    return;
  }
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    std::string e = vx::rt::sformat("(i5)", i);
    e.append(". ").append(trim(P::Info(i).file_name.view()));
    // The number takes five places and the point and blank two more, so 13 characters of the file
    // name remain in an entry.
    entries.push_back(e.substr(0, 20));
  }
  K::WDialogPutMenu(List_Profile_A, entries, n, 1);
  K::WDialogPutMenu(List_Profile_B, entries, n, 1);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  int a = 1, b = 1;
  const bool ok = K::WInfoDialog(K::ExitButton) == K::IDOK;
  if (ok) {
    K::WDialogSelect(Dialog_Difference);
    K::WDialogGetMenu(List_Profile_A, a);
    K::WDialogGetMenu(List_Profile_B, b);
  }
  K::WDialogUnload(Dialog_Difference);
  // Positions in the lists are store positions; one outside 1 to n would index no loaded profile,
  // so it ends like a cancel.
  if (!ok || a < 1 || a > n || b < 1 || b > n) {
    msg = "Cancelled";
    return;
  }
  P::Diffraction_Pattern diff;
  P::Profile_Info diff_info;
  if (!Difference_Of(P::Pattern(a), P::Info(a), P::Pattern(b), P::Info(b), diff, diff_info, msg)) return;
  if (append(std::move(diff), std::move(diff_info), msg)) status = 0;
}

void Register_Sum_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Sum, [](K::Dialog_Spec& d) {
    d.caption = "Summation/Average of profiles";
    d.default_button = K::IDOK;
    d.add(Text_Sum_Mode, FK::Label, "Label");
    K::Field_Spec& g = d.add(Grid_Sum, FK::Grid);
    g.rows = 50;
    // The order here is the column numbering ask_rows uses: 1 name, 2 kind, 3 points, 4 the tick
    // box.
    g.columns = {{FK::Text, "File name", ""}, {FK::Text, "Kind", ""}, {FK::Integer, "Points", ""},
                 {FK::CheckBox, "Use", ""}};
    d.add(Button_Select_All, FK::PushButton, "Selec. All");
    d.add(Button_Deselect_All, FK::PushButton, "Deselec. All");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
  K::WDialogRegister(Dialog_Difference, [](K::Dialog_Spec& d) {
    d.caption = "Difference of profiles";
    d.default_button = K::IDOK;
    d.add(Text_Profile_A, FK::Label, "Profile A");
    d.add(List_Profile_A, FK::Menu, "");
    d.add(Text_Profile_B, FK::Label, "Profile B");
    d.add(List_Profile_B, FK::Menu, "");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

}  // namespace vanex_profile_sums
