// The viewer's handlers of its modeless dialogs: their push buttons, their fields, the dynamic cell's trackbars.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "recivue_gene.hpp"
#include "recivue_gene_internal.hpp"
#include "recivue_init.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace RCVU_GEN {

namespace P = RCVU_PARAM;
namespace K = vx::kit;
namespace PL = RCVU_PLOT;

namespace {

std::string system_now() { return std::string(vx::rt::trim(P::V().DynCell_System.view())); }

// Whether parameter p moves with its trackbar in the system, and the parameters that follow it.
bool moves(int p, const std::string& s) {
  // A system name outside these seven, blank included, moves nothing, since parameters 1 and 3
  // test this flag and the others name their systems.
  const bool known = s == "Triclinic" || s == "Monoclinic" || s == "Orthorhombic" || s == "Tetragonal" ||
                     s == "Trigonal" || s == "Hexagonal" || s == "Cubic";
  // Parameters 1 to 3 are the cell lengths and 4 to 6 the angles. In Hexagonal, for instance, only
  // 1 and 3 answer to their own trackbars; 2 is carried along by 1.
  switch (p) {
    case 1: return known;
    case 2: return s == "Triclinic" || s == "Monoclinic" || s == "Orthorhombic";
    case 3: return known && s != "Cubic";
    case 4: return s == "Triclinic";
    case 5: return s == "Triclinic" || s == "Monoclinic";
    case 6: return s == "Triclinic";
    default: return false;
  }
}
// Only parameter 1 leads others. The lists must agree with moves(): a parameter named here for a
// system is one that moves() refuses there.
std::vector<int> followers(int p, const std::string& s) {
  if (p != 1) return {};
  if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") return {2};
  if (s == "Cubic") return {2, 3};
  return {};
}

// Writes into the dialog selected at the time, so the callers select the dynamic cell's dialog
// first.
void put_value(int p, float v) {
  K::WDialogPutReal(PL::DynCell_Real_Field(p), v, p <= 3 ? "(F12.4)" : "(F10.3)");
}

void trackbar_moved(int p) {
  K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  const std::string s = system_now();
  if (moves(p, s)) {
    int t = 0;
    K::WDialogGetTrackbar(PL::DynCell_Trackbar(p), t);
    // The value is reckoned from the base and not from the present value, so repeated moves do not
    // add up. With base 10 and step 100, position 5 gives 10.5; with step 1000 it gives 10.05.
    const float v = P::V().DynCell_Base(p) * (1.0f + static_cast<float>(t) / P::V().DynCell_Step(p));
    P::V().DynCell_Value(p) = v;
    put_value(p, v);
    // Followers take the leader's value and trackbar position as they are; their own base and step
    // play no part.
    for (const int f : followers(p, s)) {
      K::WDialogPutTrackbar(PL::DynCell_Trackbar(f), t);
      P::V().DynCell_Value(f) = v;
      put_value(f, v);
    }
  }
  // Called after the fields hold the new values, and also when the system holds the parameter
  // fixed.
  PL::DYNAMICCELL_GETDIALOGVALUES();
}

// The present value becomes the new base and the trackbar returns to 0, so a change of step leaves
// the value as it is. Without this, base 10 at position 50 would jump from 15 to 10.5 on going
// from step 100 to 1000.
void fine_box_changed(int p) {
  K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  P::V().DynCell_Base(p) = P::V().DynCell_Value(p);
  K::WDialogPutTrackbar(PL::DynCell_Trackbar(p), 0);
  int fine = 0;
  K::WDialogGetCheckBox(PL::DynCell_Fine_Box(p), fine);
  const bool length = p <= 3;
  std::string_view text;
  if (fine != 0) {
    // One trackbar unit is 0.1 % of the base for a fine length, 0.5 % for a fine angle and 1 % for
    // either when coarse.
    P::V().DynCell_Step(p) = length ? 1000.0f : 200.0f;
    text = length ? P::DynCell_Fine_Length_Text : P::DynCell_Fine_Angle_Text;
  } else {
    P::V().DynCell_Step(p) = 100.0f;
    text = length ? P::DynCell_Coarse_Length_Text : P::DynCell_Coarse_Angle_Text;
  }
  K::WDialogPutString(PL::DynCell_Left_Label(p), std::string(1, '-').append(text));
  K::WDialogPutString(PL::DynCell_Right_Label(p), std::string(1, '+').append(text));
}

int checked_box(int field) {
  int state = 0;
  K::WDialogGetCheckBox(field, state);
  return state;
}

void calculate_cell() {
  bool ok = false;
  RCVU_PROC::SEARCH_SHORTEST_VECTORS(ok);
  if (!ok) {
    ORVL_GUI_Messages::Show_Error_Message(" Problem! The unit cell has not been determined! ");
    return;
  }
  K::WDialogSelect(PL::ED_Angles_Dialog);
  // A list not yet allocated counts as empty, and the loop then skips each plane.
  const int selected = P::Spot_Selected.allocated() ? P::Spot_Selected.size() : 0;
  for (int i = 1; i <= std::min(P::N_ED_Planes, P::Max_ED_Planes); ++i) {
    const auto& e = P::ED_Plane(i);
    // The range tests come before the lookup, because Spot_U2 is used as an index from 1. A plane
    // skipped here keeps the text its grid row had.
    if (e.Spot_U2 < 1 || e.Spot_U2 > selected || P::Spot_Selected(e.Spot_U2) == 0) continue;
    // Row i belongs to plane i. Indices 1 0 0 and 0 1 0 are shown as (   1   0   0)  (   0   1
    // 0).
    K::WGridPutCellString(1043, 5, i,
                          vx::rt::sformat("(2(a,3i4),a)", "(", e.HKL_U1(1), e.HKL_U1(2), e.HKL_U1(3), ")  (",
                                          e.HKL_U2(1), e.HKL_U2(2), e.HKL_U2(3), ")"));
    K::WGridPutCellString(1043, 6, i,
                          vx::rt::sformat("(a,3i4,a)", "[", P::ED_Zone_Axis(1, i), P::ED_Zone_Axis(2, i),
                                          P::ED_Zone_Axis(3, i), "]"));
  }
}

}  // namespace

void Close_Modeless_Dialog(int dialog) {
  K::WDialogUnload(dialog);
  if (dialog == PL::ED_Angles_Dialog) P::V().ED_Dialog_Open = false;
  if (dialog == PL::Recip_Cells_Dialog) {
    P::V().RecCell_Dialog_Open = false;
    K::WMenuSetState(RCVU_INIT::Cmd_Plot_Cell, K::ItemChecked, 0);
    P::V().Plot_RecCell = false;
    // With the dialog gone its boxes can no longer be changed, so the cells return to the reset
    // state, in which each one turns with the scene. At most three cells are handled.
    for (int c = 1; c <= std::min(P::NCells, 3); ++c) P::V().Move_Cell(c) = true;
  }
}

void EVENTO_PUSHBUTTON() {
  const int button = Loop().Msg.value1;
  // These three buttons all close the dialog that sent the message, with the same clean-up as its
  // close box.
  if (button == 1037 || button == K::IDOK || button == K::IDCANCEL) {
    Close_Modeless_Dialog(Loop().Msg.win);
  } else if (button == 1066 && Loop().Msg.win == PL::ED_Angles_Dialog) {
    calculate_cell();
  }
}

void EVENTO_FIELDCHANGED() {
  if (Loop().Msg.value1 != Loop().Msg.value2) return;
  const int field = Loop().Msg.value1;
  const int dialog = Loop().Msg.win;
  if (dialog == PL::Recip_Cells_Dialog && (field == 1035 || field == 1036)) {
    K::WDialogSelect(PL::Recip_Cells_Dialog);
    // All the columns are read again, one for each cell, whichever box was changed. Field 1035
    // sets which cells are drawn and 1036 which are turned.
    for (int c = 1; c <= std::min(P::NCells, 3); ++c) {
      int state = 0;
      K::WGridGetCheckBox(field, c, 1, state);
      (field == 1035 ? P::V().Plot_Cell(c) : P::V().Move_Cell(c)) = state != 0;
    }
  } else if (dialog == PL::Recip_Cells_Dialog && field == 1046) {
    PL::READ_DIALOG_RECIP_CELLS();
  } else if (dialog == PL::ED_Angles_Dialog && field == 1043) {
    PL::READ_DIALOG_ED_ANGLES();
  } else if (dialog == PL::ED_Angles_Dialog && field == 1047) {
    K::WDialogSelect(PL::ED_Angles_Dialog);
    // Boxes 1047 and 1048 exclude each other: ticking one clears the other. This one ticks column
    // 3 for every plane; clearing it leaves the grid's ticks alone.
    if (checked_box(1047) != 0) {
      K::WDialogPutCheckBox(1048, 0);
      for (int i = 1; i <= std::min(P::N_ED_Planes, P::Max_ED_Planes); ++i) K::WGridPutCellCheckBox(1043, 3, i, 1);
    }
    PL::READ_DIALOG_ED_ANGLES();
  } else if (dialog == PL::ED_Angles_Dialog && field == 1048) {
    K::WDialogSelect(PL::ED_Angles_Dialog);
    if (checked_box(1048) != 0) {
      K::WDialogPutCheckBox(1047, 0);
      const int n = std::min(P::N_ED_Planes, P::Max_ED_Planes);
      for (int i = 1; i <= n; ++i) K::WGridPutCellCheckBox(1043, 3, i, 0);
      int plane = 0;
      K::WDialogGetInteger(1049, plane);
      // A number outside the list leaves no plane ticked: with 4 planes, 7 clears them all.
      if (plane >= 1 && plane <= n) K::WGridPutCellCheckBox(1043, 3, plane, 1);
    }
    // The grid is read only after its ticks are set, so that the new choice is the one taken.
    PL::READ_DIALOG_ED_ANGLES();
  } else if (dialog == PL::Dynamic_Cell_Dialog && field == 1050) {
    // The typed symbol is applied first, so that the field states follow the group it gives.
    PL::DYNAMICCELL_GETDIALOGVALUES();
    PL::DYNAMICCELL_CONFIGDIALOG();
  } else if (dialog == PL::Dynamic_Cell_Dialog && field >= 1057 && field <= 1062) {
    // Trackbar fields 1057 to 1062 stand for parameters 1 to 6, so 1060 gives parameter 4.
    trackbar_moved(field - 1056);
  } else if (dialog == PL::Dynamic_Cell_Dialog && field >= 1507 && field <= 1512) {
    // The parameter is found by comparing ids, so nothing here relies on the fine boxes being
    // numbered in parameter order.
    for (int p = 1; p <= 6; ++p)
      if (PL::DynCell_Fine_Box(p) == field) fine_box_changed(p);
  }
  // The 3-D picture is not drawn over the plane view.
  if (P::V().Mode_3D) PL::DRAW_PLOT_3D();
}

}  // namespace RCVU_GEN
