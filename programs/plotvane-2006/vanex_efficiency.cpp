/*
 * Corrects stored profiles in two ways: by an efficiency file applied to the loaded profiles
 * together, or by an X shift and a Y multiplier typed for each profile in a grid. The grid dialog
 * is modeless and runs its own message loop, so the plot can be redrawn while it is open. Its
 * buttons mostly edit grid cells; the stored points change when Apply reads the ticked rows back.
 * Grid row i stands for profile i throughout, which ties the grid to the profile count taken when
 * the dialog opened.
 */
#include "vanex_efficiency.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "vanex_dialogs.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_efficiency {

namespace K = vx::kit;
namespace P = vanex_profile_store;
using vx::rt::trim;

namespace {

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Efficiency_Dialogs>;

}  // namespace

void Apply_Efficiency_Correction(int& status, vx::rt::Text<500>& msg) {
  int n = 0;
  // The profiles are checked before a file is asked for; when they do not qualify, the user never
  // sees the file dialog.
  if (!Efficiency_Points(P::Loaded_Patterns(), n, status, msg)) return;
  vx::rt::Text<256> name{};
  K::WSelectFile(Efficiency_Filter, 0, vx::rt::TextRef(name), "Select Eff files to open");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  // The correction works on the store's profiles through the span that Correct_Points hands to the
  // lambda, and status and msg come back through the captured references.
  P::Correct_Points([&](std::span<P::Diffraction_Pattern> profiles) {
    Correct_By_Efficiency_File(profiles, name.trimmed(), status, msg);
  });
}

namespace {

// A real field read back; false (value kept) when it holds no number.
bool read_real(int field, float& v) {
  // Clears any earlier error first, so that the code read after the get belongs to this field
  // alone.
  K::WInfoError();
  K::WDialogGetReal(field, v);
  return K::WInfoError() == K::ErrNone;
}

bool read_cell(int column, int row, float& v) {
  K::WInfoError();
  K::WGridGetCellReal(Grid_Multiply, column, row, v);
  return K::WInfoError() == K::ErrNone;
}

// Multipliers that bring each profile's maximum to the value of the field; a profile whose maximum gives no finite
// multiplier keeps its row, and the names of all such profiles come in one box.
void normalize_rows(int n) {
  float v = 0.0f;
  if (!read_real(Field_Maximum, v)) return;
  // The row count was taken when the dialog opened. Limiting it to the profiles now loaded keeps
  // first(rows) within its spans, and a negative n becomes 0.
  const size_t rows = std::min(static_cast<size_t>(std::max(n, 0)), P::Loaded_Patterns().size());
  const Normalized r = Normalizing_Multipliers(P::Loaded_Patterns().first(rows), P::Loaded_Infos().first(rows), v);
  for (size_t k = 0; k < rows; ++k) {
    // Profiles count from 0 here and grid rows from 1. An empty optional leaves the cell alone.
    // With a field of 1000, a maximum of 500 gives the multiplier 2.
    const std::optional<float>& m = r.multiplier[k];
    if (m) K::WGridPutCellReal(Grid_Multiply, 4, static_cast<int>(k) + 1, *m);
  }
  if (!r.message.empty()) ORVL_GUI_Messages::Show_Error_Message(r.message);
}

void apply_row(int i) {
  // Shift 0 and multiplier 1 are the neutral values, so a row with one unreadable cell still has
  // its other value applied.
  float s = 0.0f, m = 1.0f;
  // A cell that holds no number changes nothing of its kind.
  if (!read_cell(3, i, s)) s = 0.0f;
  if (!read_cell(4, i, m)) m = 1.0f;
  // Works on a copy that then replaces the stored points. Another Apply starts from those changed
  // points, so a shift of 0.5 applied twice moves the profile by 1.0 in total.
  P::Diffraction_Pattern profile = P::Pattern(i);
  Shift_Multiply_Profile(profile, i, s, m);
  P::Replace_Points(i, std::move(profile));
}

}  // namespace

void Multiply_Shift_Profiles(int& status, vx::rt::Text<500>& msg) {
  const int n = P::Store().nperfiles;
  status = -1;
  msg = "Cancelled";
  if (!load_dialog(Dialog_Multiply)) return;
  // Grid columns are 1 file name, 2 tick box, 3 shift and 4 multiplier; the cell calls in this
  // file rely on these numbers.
  K::WGridRows(Grid_Multiply, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridPutCellString(Grid_Multiply, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellCheckBox(Grid_Multiply, 2, i, 0);
    K::WGridPutCellReal(Grid_Multiply, 3, i, 0.0f);
    K::WGridPutCellReal(Grid_Multiply, 4, i, 1.0f);
  }
  K::WDialogPutReal(Field_Shift, 0.0f, "(F10.4)");
  K::WDialogPutReal(Field_Multiplier, 1.0f, "(F10.4)");
  K::WDialogPutReal(Field_Maximum, 0.0f, "(F10.4)");
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  status = 0;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // Of the messages from outside the dialogs, just the redraw of the main window (window 0) is
    // acted on. The others are dropped, so they start no other command while this loop runs.
    if (!m.dialog) {
      if (itype == K::Expose && m.win == 0) vanex_window_calls::Plot_Current_Mode();
      continue;
    }
    if (m.win != Dialog_Multiply) continue;
    if (itype == K::CloseRequest) {
      msg = "Cancelled";
      break;
    }
    if (itype != K::PushButton) continue;
    // The field calls below name no dialog, so this one is made current before they run.
    K::WDialogSelect(Dialog_Multiply);
    const int b = m.value1;
    if (b == Button_Select_All || b == Button_Deselect_All) {
      for (int i = 1; i <= n; ++i) K::WGridPutCellCheckBox(Grid_Multiply, 2, i, b == Button_Select_All ? 1 : 0);
    } else if (b == Button_Set_Shift || b == Button_Set_Multiplier) {
      float v = 0.0f;
      // A field without a number leaves the whole column unchanged.
      if (read_real(b == Button_Set_Shift ? Field_Shift : Field_Multiplier, v))
        for (int i = 1; i <= n; ++i) K::WGridPutCellReal(Grid_Multiply, b == Button_Set_Shift ? 3 : 4, i, v);
    } else if (b == Button_Normalize) {
      normalize_rows(n);
    } else if (b == Button_Apply) {
      status = 0;
      std::vector<int> ticked;
      for (int i = 1; i <= n; ++i) {
        int state = 0;
        K::WGridGetCheckBox(Grid_Multiply, 2, i, state);
        if (state != 0) ticked.push_back(i);
      }
      // Apply with nothing ticked closes the dialog, whereas a successful Apply keeps it open with
      // its ticks and values.
      if (ticked.empty()) {
        msg = "ERROR: No profile selected to multiply";
        break;
      }
      for (int i : ticked) apply_row(i);
      vanex_window_calls::Plot_Current_Mode();
    } else if (b == Button_Save) {
      // A failed save is reported in a box and the dialog stays open.
      if (!Save_Shift_Totals(n)) ORVL_GUI_Messages::Show_Error_Message(Unable_To_Write);
    } else if (b == Button_Close) {
      msg = "Cancelled";
      break;
    }
  }
  // Every way out of the loop ends here with -1, so msg is what tells a plain close from an Apply
  // without ticks.
  status = -1;
  K::WDialogUnload(Dialog_Multiply);
}

void Register_Efficiency_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Multiply, [](K::Dialog_Spec& d) {
    d.caption = "Multiply Y / Shift X";
    d.default_button = Button_Apply;
    d.add(Text_Multiply_Heading, FK::Label, "Multiply-Y / Shift-X patterns by user given values");
    K::Field_Spec& g = d.add(Grid_Multiply, FK::Grid);
    // The described size of the grid; the rows shown are set to the number of profiles each time
    // the dialog opens.
    g.rows = 999;
    g.columns = {{FK::Text, "File name", ""}, {FK::CheckBox, "Use", ""}, {FK::Real, "X-Shift", ""},
                 {FK::Real, "Y-Multiplier", ""}};
    d.add(Button_Select_All, FK::PushButton, "Selec. All");
    d.add(Button_Deselect_All, FK::PushButton, "Deselec. All");
    d.add(Field_Shift, FK::Real, "0.0000", "(F10.4)");
    d.add(Button_Set_Shift, FK::PushButton, "Set X-Shift");
    d.add(Field_Multiplier, FK::Real, "1.0000", "(F10.4)");
    d.add(Button_Set_Multiplier, FK::PushButton, "Set Y-Multiplier");
    d.add(Field_Maximum, FK::Real, "0.0000", "(F10.4)");
    d.add(Button_Normalize, FK::PushButton, "Set Y-Multipliers to normalize maxima to the given value");
    d.add(Button_Apply, FK::PushButton, "Apply");
    d.add(Button_Save, FK::PushButton, "Save Shifts/Mult");
    d.add(Button_Close, FK::PushButton, "Close");
  });
}

}  // namespace vanex_efficiency
