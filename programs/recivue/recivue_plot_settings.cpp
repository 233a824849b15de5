// The viewer's settings dialogs: cells, space group, resolution, 3-D limits, zone axis and resolution circles.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "recivue_init.hpp"
#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RCVU_PLOT {

namespace P = RCVU_PARAM;
namespace K = vx::kit;
namespace C = ORVL_Cell_Metrics;
namespace S = ORVL_Crystallographic_Symmetry;

namespace {

using K::Field_Kind;

// Just below the largest float, about 3.40282e38, so the upper limit of the field still fits a
// float.
constexpr double Real_Max = 3.4028e38;
constexpr const char* D_Range_Message = "D_Min must be positive and smaller than D_Max";

// Adds OK and Cancel as the last two fields, in that order. The circles' dialog finds them by
// position to place them, so this must be the last call that adds fields there.
void ok_cancel(K::Dialog_Spec& d) {
  d.add(K::IDOK, Field_Kind::PushButton, "OK");
  d.add(K::IDCANCEL, Field_Kind::PushButton, "Cancel");
  d.default_button = K::IDOK;
}

// Describes all six settings dialogs at once. Each routine that opens one calls it before
// WDialogLoad, which needs the dialog's number to be registered.
void register_settings_dialogs() {
  K::WDialogRegister(Zone_Axis_Dialog, [](K::Dialog_Spec& d) {
    d.id = Zone_Axis_Dialog;
    d.caption = "Zone Axis Direction";
    d.add(1215, Field_Kind::Label, "Direction [uvw]:");
    d.add(1034, Field_Kind::Text);
    ok_cancel(d);
  });
  K::WDialogRegister(Space_Group_Dialog, [](K::Dialog_Spec& d) {
    d.id = Space_Group_Dialog;
    d.caption = "Space Group";
    d.add(1215, Field_Kind::Label, "Space Group Symbol or number");
    d.add(1039, Field_Kind::Text);
    ok_cancel(d);
  });
  K::WDialogRegister(Dmin_Dialog, [](K::Dialog_Spec& d) {
    d.id = Dmin_Dialog;
    d.caption = "Resolution and Wavelength";
    d.add(1215, Field_Kind::Label, "D_Min (Angstroms)");
    d.add(1040, Field_Kind::Real, "", "(F10.4)");
    d.add(1004, Field_Kind::Label, "D_Max (Angstroms)");
    d.add(1065, Field_Kind::Real, "", "(F10.4)");
    d.add(1216, Field_Kind::Label, "Wavelength");
    d.add(1041, Field_Kind::Real, "", "(F10.5)");
    ok_cancel(d);
  });
  K::WDialogRegister(Cell_Dialog, [](K::Dialog_Spec& d) {
    d.id = Cell_Dialog;
    d.caption = "Unit Cell Parameters";
    d.add(1215, Field_Kind::Label, "Cell Parameters (1)");
    d.add(1042, Field_Kind::Text);
    d.add(1216, Field_Kind::Label, "Cell Parameters (2)");
    // Field numbers are unique only inside a dialog: 1043 is a text here and a grid in dialog 112,
    // so the selected dialog decides which one is meant.
    d.add(1043, Field_Kind::Text);
    d.add(1004, Field_Kind::Label, "Cell Parameters (3)");
    d.add(1045, Field_Kind::Text);
    d.add(1044, Field_Kind::CheckBox,
          "Use multiple unit cells for 3d representations. If not checked only the first cell parameters are read.");
    ok_cancel(d);
  });
  K::WDialogRegister(Limits_Dialog, [](K::Dialog_Spec& d) {
    d.id = Limits_Dialog;
    d.caption = "XYZ Limits";
    d.add(1215, Field_Kind::Label,
          "Limits in reciprocal Angstroms along Cartesian XYZ axes.                Default values:( -1/dmin, +1/dmin)");
    // The grid has a row per axis and the minimum and maximum as columns 1 and 2, matching the
    // second index of XYZ_Lim.
    auto& g = d.add(1063, Field_Kind::Grid);
    g.rows = 3;
    g.columns = {{Field_Kind::Real, "Minimum", "(F10.4)"}, {Field_Kind::Real, "Maximum", "(F10.4)"}};
    d.add(1064, Field_Kind::CheckBox, "Default Values");
    ok_cancel(d);
  });
  K::WDialogRegister(Res_Circles_Dialog, [](K::Dialog_Spec& d) {
    d.id = Res_Circles_Dialog;
    d.caption = "Resolution Circles Plot";
    // Wide enough for the grid's ten columns side by side, so that both halves show without scrolling.
    d.width = 700;
    d.height = 168;
    d.add(1215, Field_Kind::Label, "Resolution d_min:").at(7, 9, 70, 10);
    auto& r = d.add(1005, Field_Kind::Real, "", "(F6.2)").at(80, 7, 50, 14);
    r.min = 0.0;
    r.max = Real_Max;
    auto& g = d.add(1009, Field_Kind::Grid).at(7, 27, 686, 114);
    g.rows = 5;
    // Two identical halves of five columns put ten positions into five rows; place_of depends on
    // this order.
    for (int half = 0; half < 2; ++half) {
      g.columns.push_back({Field_Kind::Text, "N", ""});
      g.columns.push_back({Field_Kind::CheckBox, "", ""});
      g.columns.push_back({Field_Kind::Real, "D", "(F6.2)"});
      g.columns.push_back({Field_Kind::Text, "Color", ""});
      g.columns.push_back({Field_Kind::CheckBox, "", ""});
    }
    ok_cancel(d);
    // The second last and last fields are the OK and Cancel buttons just added by ok_cancel.
    d.fields[d.fields.size() - 2].at(570, 148, 56, 14);
    d.fields.back().at(634, 148, 56, 14);
  });
}

// Both the common exit value and the button itself must stand for OK; with anything else the
// callers leave the typed values unread.
bool left_with_ok() { return K::WInfoDialog(K::ExitButtonCommon) == 1 && K::WInfoDialog(K::ExitButton) == K::IDOK; }

// Takes up to 80 characters of the selected dialog's field. A field of blanks comes back empty,
// which the callers treat as nothing typed.
std::string text_of(int field) {
  vx::rt::Text<80> t;
  K::WDialogGetString(field, t);
  return std::string(vx::rt::trim(t.view()));
}

// Three lengths of 11 characters and three angles of 10 make 63 characters, so a line written here
// fits the 80 that text_of reads back.
std::string cell_line(const C::Cell_Type& c) {
  return vx::rt::sformat("(3F11.5,3F10.3)", c.Lengths(1), c.Lengths(2), c.Lengths(3), c.Angles(1), c.Angles(2),
                         c.Angles(3));
}

// A cell built by the library, or its message in an error box; false when refused.
bool build_cell(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles, C::Cell_Type& cell) {
  // The library reports through a shared flag; a failure left from an earlier call would otherwise
  // make a good cell look refused.
  C::Reset_Cell_Error();
  C::Set_Cell_Metrics(lengths, angles, cell);
  if (!C::Cell_Error) return true;
  ORVL_GUI_Messages::Show_Error_Message(C::Cell_Error_Message.view());
  return false;
}

// A second or third cell line: six numbers by a free-format read, nothing when they cannot be read.
void read_extra_cell(int field, int k, const C::Cell_Type& fallback) {
  // An empty or unreadable line returns before the cell and the count are touched. Numbers that
  // are readable but refused by the library still fill cell k, with the fallback in place of the
  // typed cell.
  const std::string line = text_of(field);
  if (line.empty()) return;
  float a = 0, b = 0, c = 0, al = 0, be = 0, ga = 0;
  if (!vx::rt::read_list_from(line, a, b, c, al, be, ga).ok()) return;
  C::Cell_Type cell;
  if (!build_cell({a, b, c}, {al, be, ga}, cell)) cell = fallback;
  RCVU_PROC::Set_Cell(k, cell);
  // The caller reads cell 2 before cell 3, so when both lines are readable the count ends at 3.
  RCVU_PROC::Set_Cell_Count(k);
}

void default_limits() { RCVU_PROC::Default_XYZ_Limits(); }

// The comparisons are false for a value that is not a number, so such input is refused along with
// zero and negative ones. Dmin 0.8 with Dmax 20 passes; 0.8 with 0.8 does not.
bool d_range_sound(float d_min, float d_max) { return d_min > 0.0f && std::isfinite(d_min) && d_max > d_min; }

}  // namespace

void DIALOG_CELL(bool& cancelled) {
  register_settings_dialogs();
  K::WDialogLoad(Cell_Dialog);
  // Number 1044 is the check box for multiple cells, so the three cell lines do not have
  // consecutive numbers.
  constexpr std::array<int, 3> fields{1042, 1043, 1045};
  for (int k = 1; k <= 3; ++k)
    if (k == 1 || k <= P::NCells) K::WDialogPutString(fields[static_cast<std::size_t>(k - 1)], cell_line(P::Cells(k)));
  // Cell 1 as it was on opening, kept because cell 1 may be replaced below before the other two
  // lines need a substitute.
  const C::Cell_Type fallback = P::Cells(1);
  cancelled = true;
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (left_with_ok()) {
    // Tells only that the user left with OK; it stays false even when a typed line is turned down
    // afterwards.
    cancelled = false;
    int multiple = 0;
    K::WDialogGetCheckBox(1044, multiple);
    const std::string first = text_of(1042);
    if (!first.empty()) {
      vx::rt::FVec<float, 20> v;
      vx::rt::FVec<int, 20> iv;
      int n = 0;
      ORVL_Text_Tools::GETNUM(first, v, iv, n);
      // Too few numbers leave cell 1 alone, but the other two lines are still read when the box is
      // checked.
      if (n < 6) {
        ORVL_GUI_Messages::Show_Error_Message("6 real numbers should be given for the cell parameters");
      } else {
        C::Cell_Type cell;
        // build_cell runs before either operand is chosen, so the cell is already filled when it
        // is taken. A refusal has shown its message and puts the cell from the opening back.
        RCVU_PROC::Set_Cell(1, build_cell({v(1), v(2), v(3)}, {v(4), v(5), v(6)}, cell) ? cell : fallback);
      }
    }
    if (multiple != 0) {
      read_extra_cell(1043, 2, fallback);
      read_extra_cell(1045, 3, fallback);
    }
  }
  RCVU_PROC::RECIP_CELL_3D();
  RCVU_INIT::WRITE_CELL_STATUSBAR(P::Cells(1));
  K::WDialogUnload(Cell_Dialog);
}

void DIALOG_SPACEGROUP(bool& cancelled) {
  register_settings_dialogs();
  // Kept from before the dialog, to be set again if the library refuses the symbol.
  const S::Space_Group fallback = P::SpG;
  K::WDialogLoad(Space_Group_Dialog);
  K::WDialogPutString(1039, P::SpG.HM_Symbol.view());
  cancelled = true;
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (left_with_ok()) {
    vx::rt::Text<30> typed;
    K::WDialogGetString(1039, typed);
    cancelled = false;
    const std::string symbol(vx::rt::trim(typed.view()));
    // An empty field leaves the group as it is, though the dialog still counts as accepted.
    if (!symbol.empty()) {
      S::Reset_Symmetry_Error();
      // The symbol is worked out on a copy; the group in force changes only through
      // Set_Space_Group, once the error flag has been looked at.
      S::Space_Group group = P::SpG;
      S::Set_SpaceGroup(symbol, group);
      if (S::Symmetry_Error) {
        ORVL_GUI_Messages::Show_Error_Message(S::Symmetry_Error_Message.view());
        RCVU_PROC::Set_Space_Group(fallback);
      } else {
        RCVU_PROC::Set_Space_Group(group);
      }
    }
  }
  RCVU_INIT::WRITE_SPGR_STATUSBAR(P::SpG);
  K::WDialogUnload(Space_Group_Dialog);
}

void DIALOG_DMIN(bool& cancelled) {
  register_settings_dialogs();
  K::WDialogLoad(Dmin_Dialog);
  K::WDialogPutReal(1040, P::Dmin);
  K::WDialogPutReal(1065, P::Dmax);
  K::WDialogPutReal(1041, P::Lambda);
  // Remembered because Set_Resolution below overwrites Dmin, and the test for wider limits needs
  // both values.
  const float old_dmin = P::Dmin;
  cancelled = true;
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (left_with_ok()) {
    float d_min = P::Dmin, d_max = P::Dmax, lambda = P::Lambda;
    // A field that holds no number keeps its value.
    K::WInfoError();
    // Each read is followed at once by its own error query, so a bad number in one field does not
    // count against the next.
    K::WDialogGetReal(1040, d_min);
    if (K::WInfoError() != 0) d_min = P::Dmin;
    K::WDialogGetReal(1065, d_max);
    if (K::WInfoError() != 0) d_max = P::Dmax;
    K::WDialogGetReal(1041, lambda);
    if (K::WInfoError() != 0) lambda = P::Lambda;
    // Every view divides by Dmin and stops at Dmax: a range that is no range is refused whole.
    if (!d_range_sound(d_min, d_max)) {
      ORVL_GUI_Messages::Show_Error_Message(D_Range_Message);
    } else {
      cancelled = false;
      RCVU_PROC::Set_Resolution(d_min, d_max);
      // The wavelength goes in only together with a sound range; a refused range leaves it
      // unchanged too.
      RCVU_PROC::Set_Lambda(lambda);
      // A smaller Dmin reaches further out in reciprocal space: from 1.0 to 0.8 the default limit
      // 1/dmin grows from 1.0 to 1.25, and the former box would cut off the new outer part. A
      // larger Dmin leaves the limits alone.
      if (P::Dmin < old_dmin) default_limits();
    }
  }
  K::WDialogUnload(Dmin_Dialog);
}

void DIALOG_LIMITS_XYZ(bool& cancelled) {
  register_settings_dialogs();
  K::WDialogLoad(Limits_Dialog);
  constexpr std::array<const char*, 3> rows{"X", "Y", "Z"};
  for (int i = 1; i <= 3; ++i) {
    K::WGridLabelRow(1063, i, rows[static_cast<std::size_t>(i - 1)]);
    // The grid call takes column then row while XYZ_Lim takes axis then bound, so the two indices
    // change places.
    K::WGridPutCellReal(1063, 1, i, P::XYZ_Lim(i, 1));
    K::WGridPutCellReal(1063, 2, i, P::XYZ_Lim(i, 2));
  }
  cancelled = true;
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (left_with_ok()) {
    cancelled = false;
    int defaults = 0;
    K::WDialogGetCheckBox(1064, defaults);
    // The check box wins over the table: when it is set, numbers typed into the grid are not read.
    if (defaults != 0) {
      default_limits();
    } else {
      K::WInfoError();
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) {
          // A cell left empty keeps its limit.
          float v = P::XYZ_Lim(i, j);
          K::WGridGetCellReal(1063, j, i, v);
          if (K::WInfoError() == 0) RCVU_PROC::Set_XYZ_Limit(i, j, v);
        }
    }
  }
  K::WDialogUnload(Limits_Dialog);
}

void VIEW_ZONE_AXIS(int& status) {
  register_settings_dialogs();
  // Stays -1 on every path that yields no usable direction; only a direction handed to
  // Zone_Axis_Basis changes it.
  status = -1;
  K::WDialogLoad(Zone_Axis_Dialog);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  bool have_axis = false;
  vx::rt::V3<int> uvw{};
  if (left_with_ok()) {
    vx::rt::Text<40> typed;
    K::WDialogGetString(1034, typed);
    const std::string text(vx::rt::trim(typed.view()));
    if (!text.empty()) {
      vx::rt::FVec<float, 10> v;
      vx::rt::FVec<int, 10> iv;
      int n = 0;
      ORVL_Text_Tools::GETNUM(text, v, iv, n);
      // The direction [0 0 0] has no plane: as unusable as too few numbers.
      if (n >= 3 && (iv(1) != 0 || iv(2) != 0 || iv(3) != 0)) {
        // The direction is taken from the integer readings; numbers after the third are ignored.
        uvw = {iv(1), iv(2), iv(3)};
        have_axis = true;
      }
    }
  }
  if (have_axis) {
    bool found = false;
    C::Zone_Plane_Basis zone = P::Zone;
    // The basis is sought in cell 1 with the current Dmin as its limit, and found tells whether
    // there is one.
    C::Zone_Axis_Basis(P::Dmin, uvw, P::Cells(1), zone, found);
    RCVU_PROC::Set_Zone(zone);
    if (found) {
      status = 0;
      // The view switches only when a basis exists; with status 1 the user stays in the view shown
      // before.
      P::V().View_Mode = 4;
    } else {
      status = 1;
    }
  }
  K::WDialogUnload(Zone_Axis_Dialog);
}

namespace {

constexpr int Circles_Grid = 1009;

// Where a circle position sits in the grid: its row, then the columns of its on box, d value,
// colour swatch and colour box.
struct Grid_Place {
  int row, on, d, swatch, button;
};
// Positions 1 to 5 fill the left half and 6 to 10 the right. Position 7 gives row 2 and base 5,
// hence columns 7, 8, 9 and 10.
Grid_Place place_of(int p) {
  const int base = p <= 5 ? 0 : 5;
  return {p <= 5 ? p : p - 5, base + 2, base + 3, base + 4, base + 5};
}

// Starting from 0 makes a box that returns nothing count as clear.
int grid_box(int column, int row) {
  int s = 0;
  K::WGridGetCheckBox(Circles_Grid, column, row, s);
  return s;
}

}  // namespace

void DIALOG_RESOLUTION_CIRCLES() {
  register_settings_dialogs();
  // Working colours for all positions, also those without a circle. Choices go here first, so
  // leaving with Cancel does not touch the stored circles.
  std::array<int, P::Max_Res_Circles> colour{};
  for (int p = 1; p <= P::Max_Res_Circles; ++p) colour[static_cast<std::size_t>(p - 1)] = P::V().Res_Circle(p).Colour;
  K::WDialogLoad(Res_Circles_Dialog);
  K::WDialogPutReal(1005, P::Dmin, "(F6.2)");
  for (int r = 1; r <= 5; ++r) {
    K::WGridPutCellString(Circles_Grid, 1, r, vx::rt::sformat("(i2)", r));
    K::WGridPutCellString(Circles_Grid, 6, r, vx::rt::sformat("(i2)", r + 5));
    // The kit shows a box only in a cell that holds one: every position starts with its two boxes clear.
    for (const int c : {1, 6}) K::WGridStateCell(Circles_Grid, c, r, K::CellReadOnly);
    for (const int c : {2, 5, 7, 10}) K::WGridPutCellCheckBox(Circles_Grid, c, r, 0);
  }
  for (int j = 1; j <= std::min(P::V().NRes_Circles, P::Max_Res_Circles); ++j) {
    const Grid_Place g = place_of(j);
    K::WGridPutCellCheckBox(Circles_Grid, g.on, g.row, 1);
    K::WGridPutCellReal(Circles_Grid, g.d, g.row, P::V().Res_Circle(j).D);
    K::WGridColourCell(Circles_Grid, g.swatch, g.row, P::V().Res_Circle(j).Colour);
  }
  // The kit's change message names the grid, not its cell: the boxes as last seen tell which one the user clicked.
  std::array<int, P::Max_Res_Circles> seen{};
  // Taken after the circles in use were ticked, so that their boxes are not mistaken for clicks at
  // the first change message.
  for (int p = 1; p <= P::Max_Res_Circles; ++p) seen[static_cast<std::size_t>(p - 1)] = grid_box(place_of(p).on, place_of(p).row);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    // The loop receives the messages of other windows too and passes over them; only this dialog's
    // own are acted on.
    if (!m.dialog || m.win != Res_Circles_Dialog) continue;
    K::WDialogSelect(Res_Circles_Dialog);
    // Leaves before anything is written back, so both the resolution and the circles stay as they
    // were.
    if (kind == K::CloseRequest || (kind == K::PushButton && m.value1 == K::IDCANCEL)) break;
    if (kind == K::PushButton && m.value1 == K::IDOK) {
      float d_min = P::Dmin;
      K::WInfoError();
      K::WDialogGetReal(1005, d_min);
      // An unreadable field keeps the limit; one that is no limit is refused, and the dialog with it, as Cancel.
      if (K::WInfoError() != 0) d_min = P::Dmin;
      if (!d_range_sound(d_min, P::Dmax)) {
        ORVL_GUI_Messages::Show_Error_Message(D_Range_Message);
        break;
      }
      RCVU_PROC::Set_Resolution(d_min, P::Dmax);
      // The list is rebuilt without gaps: ticked positions 1, 4 and 7 become circles 1, 2 and 3
      // and appear in the first three positions at the next opening. Colours come from the working
      // array, so overwriting the stored circles on the way loses none.
      P::V().NRes_Circles = 0;
      for (int p = 1; p <= P::Max_Res_Circles; ++p) {
        const Grid_Place g = place_of(p);
        if (grid_box(g.on, g.row) == 0) continue;
        float d = 0.0f;
        K::WInfoError();
        K::WGridGetCellReal(Circles_Grid, g.d, g.row, d);
        // A ticked position without a readable d is left out. The negated comparison also drops a
        // value that is not a number.
        if (K::WInfoError() != 0 || !(d >= 0.0f)) continue;
        ++P::V().NRes_Circles;
        P::V().Res_Circle(P::V().NRes_Circles).D = d;
        P::V().Res_Circle(P::V().NRes_Circles).Colour = colour[static_cast<std::size_t>(p - 1)];
      }
      break;
    }
    // Only a change within the grid is of interest, and that carries the grid's number in both
    // values.
    if (kind != K::FieldChanged || m.value1 != Circles_Grid || m.value2 != Circles_Grid) continue;
    for (int p = 1; p <= P::Max_Res_Circles; ++p) {
      const Grid_Place g = place_of(p);
      const std::size_t i = static_cast<std::size_t>(p - 1);
      const int on = grid_box(g.on, g.row);
      if (on != seen[i]) {
        seen[i] = on;
        // Ticking shows the position's working colour and clearing passes -1 instead; the colour
        // itself is kept, so ticking again brings it back.
        K::WGridColourCell(Circles_Grid, g.swatch, g.row, on != 0 ? colour[i] : -1);
      }
      if (grid_box(g.button, g.row) != 0) {
        // The box serves as a button: it is cleared at once so that the next click sets it again
        // and is noticed.
        K::WGridPutCellCheckBox(Circles_Grid, g.button, g.row, 0);
        int chosen = colour[i];
        K::WSelectColour(chosen);
        // The colour chooser is a dialog of its own, so this one is selected again before its grid
        // is written.
        K::WDialogSelect(Res_Circles_Dialog);
        // A cancelled chooser leaves the position's colour as it was.
        if (K::WInfoDialog(K::ExitButtonCommon) == 1) colour[i] = chosen;
        K::WGridColourCell(Circles_Grid, g.swatch, g.row, colour[i]);
      }
    }
  }
  K::WDialogUnload(Res_Circles_Dialog);
}

}  // namespace RCVU_PLOT
