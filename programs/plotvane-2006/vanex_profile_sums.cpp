#include "vanex_profile_sums.hpp"

#include <algorithm>
#include <string>

#include "core/vanex_profile_store.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "vanex_dialogs.hpp"

namespace vanex_profile_sums {

namespace K = vx::kit;
namespace P = vanex_profile_store;
using P::Diffraction_Pattern;
using vx::rt::trim;

namespace {

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Sum_Dialogs>;

// Profiles of the refinement and peak-fitting result files: their intensities are not to be combined.
bool is_result_profile(int i) {
  const std::string kind = P::Info(i).kind.trimmed();
  return kind == "PRF" || kind == "MONO";
}

void set_y_limits(Diffraction_Pattern& p) {
  const int n = p.y.size();
  if (n < 1) return;
  float lo = p.y(1), hi = p.y(1);
  for (int i = 2; i <= n; ++i) {
    lo = std::min(lo, p.y(i));
    hi = std::max(hi, p.y(i));
  }
  p.ymin = lo;
  p.ymax = hi;
}

// Appends a complete copy of profile source; false, with the loaders' message, when the store is full.
bool append_copy_of(int source, int& m, vx::rt::Text<500>& msg) {
  if (P::Store().nperfiles >= P::Max_Profiles) {
    msg = P::Max_Profiles_Message;
    return false;
  }
  m = ++P::Store().nperfiles;
  P::Copy_Pattern(P::Pattern(source), P::Pattern(m));
  P::Copy_Profile_Info(P::Info(source), P::Info(m));
  return true;
}

// Rows s1 < ... < sn ticked in column 4 of the grid; empty after Cancel (cancelled true).
std::vector<int> ask_rows(int mode, bool& cancelled) {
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
    if (is_result_profile(i)) K::WGridStateCell(Grid_Sum, 4, i, K::CellDisabled);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Dialog_Sum) continue;
    // The close box cancels: the loop waits on push buttons alone and would wait for ever.
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    K::WDialogSelect(Dialog_Sum);
    if (m.value1 == K::IDCANCEL) break;
    if (m.value1 == Button_Select_All || m.value1 == Button_Deselect_All) {
      for (int i = 1; i <= n; ++i)
        K::WGridPutCellCheckBox(Grid_Sum, 4, i, m.value1 == Button_Select_All && !is_result_profile(i) ? 1 : 0);
      continue;
    }
    if (m.value1 != K::IDOK) continue;
    cancelled = false;
    for (int i = 1; i <= n; ++i) {
      int state = 0;
      K::WGridGetCheckBox(Grid_Sum, 4, i, state);
      if (state != 0) rows.push_back(i);
    }
    break;
  }
  K::WDialogUnload(Dialog_Sum);
  return rows;
}

}  // namespace

void Sum_Intensities(int m, const std::vector<int>& rows, int mode) {
  Diffraction_Pattern& r = P::Pattern(m);
  const int n = r.y.size();
  float* __restrict y = r.y.data();
  // Four profiles to a pass over the result, in blocks that stay in the second-level cache while each profile is read
  // in long runs; each point still takes the profiles one by one in ascending store order.
  constexpr int Block = 32768;
  const size_t count = rows.size();
  std::vector<const float*> src(count);
  std::vector<int> len(count);
  for (size_t k = 1; k < count; ++k) {
    src[k] = P::Pattern(rows[k]).y.data();
    len[k] = std::min(n, P::Pattern(rows[k]).y.size());
  }
  for (int start = 0; start < n; start += Block) {
    const int end = std::min(n, start + Block);
    size_t k = 1;
    for (; k + 4 <= count; k += 4) {
      const int stop = std::min({end, len[k], len[k + 1], len[k + 2], len[k + 3]});
      const float* __restrict a = src[k];
      const float* __restrict b = src[k + 1];
      const float* __restrict c = src[k + 2];
      const float* __restrict d = src[k + 3];
      int i = start;
      for (; i < stop; ++i) y[i] = (((y[i] + a[i]) + b[i]) + c[i]) + d[i];
      // A profile shorter than the block: the four one by one for the rest.
      for (size_t q = k; q < k + 4; ++q)
        for (int j = i; j < std::min(end, len[q]); ++j) y[j] += src[q][j];
    }
    for (; k < count; ++k) {
      const float* __restrict a = src[k];
      const int stop = std::min(end, len[k]);
      for (int i = start; i < stop; ++i) y[i] += a[i];
    }
  }
  if (mode == 1) {
    const float div = static_cast<float>(count);
    for (int i = 0; i < n; ++i) y[i] /= div;
  }
  set_y_limits(r);
}

void Sum_Profiles(int mode, int& status, vx::rt::Text<500>& msg) {
  status = -1;
  bool cancelled = true;
  const std::vector<int> rows = ask_rows(mode, cancelled);
  if (cancelled) {
    msg = "Cancelled";
    return;
  }
  if (rows.empty()) {
    msg = "ERROR: No profile selected to make sum/average";
    return;
  }
  if (rows.size() == 1) {
    msg = "ERROR: Only one profile selected to make sum/average";
    return;
  }
  const Diffraction_Pattern& s1 = P::Pattern(rows[0]);
  for (size_t k = 1; k < rows.size(); ++k) {
    if (P::Pattern(rows[k]).x.size() != s1.x.size()) {
      msg = "ERROR: The X step size of selected profiles are not equal";
      return;
    }
  }
  for (size_t k = 1; k < rows.size(); ++k) {
    const Diffraction_Pattern& s = P::Pattern(rows[k]);
    for (int i = 1; i <= s1.x.size(); ++i) {
      if (!(s.x(i) == s1.x(i))) {
        msg = "ERROR: The points of selected profiles are at different positions ";
        return;
      }
    }
  }
  int m = 0;
  if (!append_copy_of(rows[0], m, msg)) return;
  Sum_Intensities(m, rows, mode);
  P::Info(m).kind = mode == 1 ? "AVER" : "SUMM";
  P::Pattern(m).title = mode == 1 ? "Average of profiles " : "Summation of profiles ";
  P::Info(m).file_name = mode == 1 ? "<Average>" : "<summation>";
  status = 0;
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
  if (!ok || a < 1 || a > n || b < 1 || b > n) {
    msg = "Cancelled";
    return;
  }
  if (is_result_profile(a) || is_result_profile(b)) {
    msg = "Difference operation in PRF file is not permitted";
    return;
  }
  const Diffraction_Pattern& pa = P::Pattern(a);
  const Diffraction_Pattern& pb = P::Pattern(b);
  if (pa.x.size() != pb.x.size()) {
    msg = "Size of selected profiles must be the same";
    return;
  }
  for (int i = 1; i <= pa.x.size(); ++i) {
    if (!(pa.x(i) == pb.x(i))) {
      msg = "X arrays of each profiles are diferents";
      return;
    }
  }
  int m = 0;
  if (!append_copy_of(a, m, msg)) return;
  Diffraction_Pattern& r = P::Pattern(m);
  const Diffraction_Pattern& sb = P::Pattern(b);
  const int np = std::min(r.y.size(), sb.y.size());
  for (int i = 1; i <= np; ++i) r.y(i) = r.y(i) - sb.y(i);
  set_y_limits(r);
  P::Info(m).kind = "DIFF";
  std::string title = "Difference of profiles: ";
  title.append(trim(P::Info(a).file_name.view())).append(" - ").append(trim(P::Info(b).file_name.view()));
  r.title = title;
  P::Info(m).file_name = "<difference>";
  status = 0;
}

void Register_Sum_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Sum, [](K::Dialog_Spec& d) {
    d.caption = "Summation/Average of profiles";
    d.default_button = K::IDOK;
    d.add(Text_Sum_Mode, FK::Label, "Label");
    K::Field_Spec& g = d.add(Grid_Sum, FK::Grid);
    g.rows = 50;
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
