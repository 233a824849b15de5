#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_profile_dialogs.hpp"

namespace vanex_dialogs {

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
using FK = K::Field_Kind;

const std::vector<std::string> Anode_Entries = {"User define", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"};

// Rows 1-3 from entry (1 "User define": empty), row 4 the tungsten line, read-only.
void put_entry(int entry) {
  for (int r = 1; r <= 3; ++r) {
    if (entry > 1) {
      const Anode_Line& a = Anode_Lines[entry - 2];
      const float v[3] = {a.k_alpha1, a.k_alpha2, a.k_beta};
      K::WGridPutCellReal(Grid_Lambda, 1, r, v[r - 1]);
    } else {
      K::WGridPutCellString(Grid_Lambda, 1, r, "");
    }
  }
  K::WGridPutCellReal(Grid_Lambda, 1, 4, Tungsten_L_Alpha1);
  K::WGridStateCell(Grid_Lambda, 1, 4, K::CellReadOnly);
}

// OK: true when the three values were written into profile 1.
bool accept() {
  vx::rt::FVec<float, 4> conversion = P::Pattern(1).x_conversion;
  float* const fields[3] = {&conversion(1), &conversion(2), &conversion(4)};
  float v[3] = {*fields[0], *fields[1], *fields[2]};
  K::WInfoError();
  for (int r = 1; r <= 3; ++r) {
    vx::rt::Text<40> cell;
    K::WGridGetCellString(Grid_Lambda, 1, r, cell);
    if (cell.trimmed().empty()) continue;
    K::WGridGetCellReal(Grid_Lambda, 1, r, v[r - 1]);
  }
  bool numbers = K::WInfoError() == K::ErrNone;
  for (float x : v) numbers = numbers && !std::isnan(x);
  if (!numbers) {
    ORVL_GUI_Messages::Show_Error_Message("Some values were undefined");
    return false;
  }
  for (float x : v) {
    if (!(x > FLT_MIN)) {
      ORVL_GUI_Messages::Show_Error_Message("One or more values were zeros!");
      return false;
    }
  }
  for (int k = 0; k < 3; ++k) *fields[k] = v[k];
  P::Set_X_Conversion(1, conversion);
  return true;
}

}  // namespace

void Register_Spectral_Dialog() {
  K::WDialogRegister(Dialog_Spectral, [](K::Dialog_Spec& d) {
    d.caption = "Wavelengths for Spectral Lines";
    d.default_button = K::IDOK;
    d.add(Text_Wavelength, FK::Label, "Wavelength:");
    d.add(Combo_Anode, FK::Menu);
    K::Field_Spec& g = d.add(Grid_Lambda, FK::Grid);
    g.rows = 4;
    g.columns = {{FK::Real, "Lambda", "(F8.5)"}};
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
  });
}

void Spectral_Line_Settings() {
  if (P::Store().nperfiles < 1) return;
  K::WInfoError();
  K::WDialogLoad(Dialog_Spectral);
  if (K::WInfoError() != K::ErrNone) return;
  const char* labels[4] = {"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"};
  K::WGridRows(Grid_Lambda, 4);
  for (int r = 1; r <= 4; ++r) K::WGridLabelRow(Grid_Lambda, r, labels[r - 1]);
  const float lambda1 = P::Pattern(1).x_conversion(1);
  int entry = 1;
  if (lambda1 > 0.05f) {
    for (int k = 1; k <= 7 && entry == 1; ++k)
      if (std::fabs(Anode_Lines[k - 1].k_alpha1 - lambda1) <= 0.01f) entry = k + 1;
  }
  K::WDialogPutMenu(Combo_Anode, Anode_Entries, static_cast<int>(Anode_Entries.size()), entry);
  put_entry(entry);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  K::WMessageEnable(K::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::Expose && !m.dialog && m.win == 0) {
      vanex_window_calls::Refresh_Plot_Window();
      continue;
    }
    if (!m.dialog || m.win != Dialog_Spectral) continue;
    K::WDialogSelect(Dialog_Spectral);
    if (kind == K::FieldChanged) {
      if (m.value1 != Combo_Anode) continue;
      int chosen = 1;
      K::WDialogGetMenu(Combo_Anode, chosen);
      put_entry(chosen);
      continue;
    }
    const int button = kind == K::CloseRequest ? K::IDCANCEL : kind == K::PushButton ? m.value1 : 0;
    if (button == K::IDCANCEL) break;
    if (button == K::IDOK && accept()) break;
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog_Spectral);
}

}  // namespace vanex_dialogs
