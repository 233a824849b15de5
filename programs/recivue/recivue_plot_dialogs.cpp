// The viewer's modeless dialogs beside the 3-D view: the planes' angles, the reciprocal cells and the dynamic cell.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "recivue_init.hpp"
#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace RCVU_PLOT {

namespace P = RCVU_PARAM;
namespace K = vx::kit;

namespace {

using K::Field_Kind;

// Field numbers of dialog 115, one table per kind of field, reached through at(p). The tables do
// not run in step: p = 3 has fine box 1510 and p = 4 has 1509, and the right labels count
// downwards. A number must therefore be looked up here, not worked out from that of a neighbouring
// field.
constexpr std::array<int, 6> Real_Fields{1051, 1052, 1053, 1054, 1055, 1056};
constexpr std::array<int, 6> Trackbars{1057, 1058, 1059, 1060, 1061, 1062};
constexpr std::array<int, 6> Fine_Boxes{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Left_Labels{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Right_Labels{1524, 1523, 1522, 1521, 1520, 1519};
// The parameters' own labels carry no number in the resource; these stand outside the numbered fields.
constexpr std::array<int, 6> Name_Labels{1601, 1602, 1603, 1604, 1605, 1606};
constexpr std::array<const char*, 6> Names{"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};

// Turns a parameter 1..6 into a table slot 0..5. The clamp keeps the table access in bounds for
// other values: p = 0 gives slot 0, p = 9 gives slot 5.
std::size_t at(int p) { return static_cast<std::size_t>(std::clamp(p, 1, 6) - 1); }

void register_ed_angles() {
  K::WDialogRegister(ED_Angles_Dialog, [](K::Dialog_Spec& d) {
    d.id = ED_Angles_Dialog;
    d.caption = "Angles between ED reciprocal planes";
    d.add(1215, Field_Kind::Label, "Check box for visualize the plane. Change the angle at your will.");
    auto& grid = d.add(1043, Field_Kind::Grid);
    grid.rows = P::Max_ED_Planes;
    // The order of the columns fixes the numbers used in the grid calls: DIALOG_ED_ANGLES fills
    // columns 1 to 4, and READ_DIALOG_ED_ANGLES takes the box from 3 and the angle from 4. A
    // column put in between means changing both.
    grid.columns = {{Field_Kind::Text, "Label of the Reciprocal Plane", ""},
                    {Field_Kind::Text, "Basis Vectors", ""},
                    {Field_Kind::CheckBox, "", ""},
                    {Field_Kind::Real, "Angle", "(F8.2)"},
                    {Field_Kind::Text, "Indices of basis vectors", ""},
                    {Field_Kind::Text, "Zone Axis", ""}};
    d.add(1047, Field_Kind::CheckBox, "Check All");
    d.add(1048, Field_Kind::CheckBox, "UnCheck all except plane #");
    auto& spin = d.add(1049, Field_Kind::IntSpinner);
    spin.min = 1.0;
    spin.max = 2147483647.0;
    d.add(1216, Field_Kind::Label, "Calculate unit cell and index all the planes");
    d.add(1066, Field_Kind::PushButton, "Calculate Cell");
    d.add(1037, Field_Kind::PushButton, "Exit");
    d.default_button = 1037;
  });
}

void register_recip_cells() {
  K::WDialogRegister(Recip_Cells_Dialog, [](K::Dialog_Spec& d) {
    d.id = Recip_Cells_Dialog;
    d.caption = "Reciprocal Cells Settings";
    // Builds a one-row grid of check boxes in which the cell number is the column, so the box of
    // cell c is addressed as (grid, c, 1).
    const auto flags = [&](int group, const char* title, int id) {
      d.add(group, Field_Kind::Group, title);
      auto& g = d.add(id, Field_Kind::Grid);
      g.rows = 1;
      for (int c = 1; c <= 6; ++c) g.columns.push_back({Field_Kind::CheckBox, std::to_string(c), ""});
    };
    flags(1006, "Plotting Units Cells", 1035);
    flags(1007, "Movement Selection", 1036);
    auto& ranges = d.add(1046, Field_Kind::Grid);
    // Two rows for each of three cells, the minimum above the maximum, with one column per index
    // direction.
    ranges.rows = 6;
    ranges.columns = {{Field_Kind::Integer, "X", ""}, {Field_Kind::Integer, "Y", ""}, {Field_Kind::Integer, "Z", ""}};
    d.add(1037, Field_Kind::PushButton, "Exit");
    d.default_button = 1037;
  });
}

void register_dynamic_cell() {
  K::WDialogRegister(Dynamic_Cell_Dialog, [](K::Dialog_Spec& d) {
    d.id = Dynamic_Cell_Dialog;
    d.caption = "Dynamic Change of Unit Cell";
    d.add(1030, Field_Kind::Label, "Space group :");
    d.add(1050, Field_Kind::Text);
    d.add(1014, Field_Kind::Group, "Cell parameters");
    d.add(1018, Field_Kind::Label, "0%");
    d.add(1219, Field_Kind::Label, "Fine");
    for (int p = 1; p <= 6; ++p) {
      const std::size_t i = at(p);
      d.add(Name_Labels[i], Field_Kind::Label, Names[i]);
      auto& r = d.add(Real_Fields[i], Field_Kind::Real, "", p <= 3 ? "(F12.4)" : "(F10.3)");
      // The field limits depend on the parameter: lengths end at 1000, and angles stay within 1 to
      // 179, short of 0 and 180 where a cell has no volume.
      r.min = p <= 2 ? 0.5 : p == 3 ? 1.0e-5 : 1.0;
      r.max = p <= 3 ? 1000.0 : 179.0;
      // This text and its partner on the right last only until DYNAMICCELL_INITVALUES writes the
      // coarse range over them.
      d.add(Left_Labels[i], Field_Kind::Label, "-40%");
      auto& t = d.add(Trackbars[i], Field_Kind::Trackbar);
      t.min = -50.0;
      t.max = 50.0;
      d.add(Right_Labels[i], Field_Kind::Label, "+40%");
      d.add(Fine_Boxes[i], Field_Kind::CheckBox);
    }
    d.add(2, Field_Kind::PushButton, "Close");
  });
}

// Two lengths of eight characters with four decimals, then the angle with two: 0.25, 0.3125 and 90
// give "  0.2500  0.3125   90.00".
std::string basis_text(const P::ED_Plane_Type& e) {
  return vx::rt::sformat("(2F8.4,F8.2)", e.U1_Module, e.U2_Module, e.U1U2_Angle);
}

// Puts the sign directly before the text, so one unsigned range text such as "40%" serves both
// ends as "-40%" and "+40%".
std::string label(char sign, std::string_view text) { return std::string(1, sign).append(vx::rt::trim(text)); }

void set_range_labels(int p, std::string_view text) {
  K::WDialogPutString(Left_Labels[at(p)], label('-', text));
  K::WDialogPutString(Right_Labels[at(p)], label('+', text));
}

// Trimmed because the system names are compared exactly; a trailing blank would match no branch.
std::string crystal_system() { return std::string(vx::rt::trim(P::SpG.Crystal_System.view())); }

// The values the crystal system forces; the fields are left as they show.
void constrain(const std::string& system, vx::rt::FVec<float, 6>& v) {
  // The parameters overwritten here are the ones DYNAMICCELL_CONFIGDIALOG lists as fixed, so the
  // two must change together. A name that matches no branch, Triclinic among them, leaves all six
  // values alone.
  if (system == "Monoclinic") {
    v(4) = v(6) = 90.0f;
  } else if (system == "Orthorhombic") {
    v(4) = v(5) = v(6) = 90.0f;
  } else if (system == "Tetragonal") {
    v(2) = v(1);
    v(4) = v(5) = v(6) = 90.0f;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    // Trigonal cells are held in hexagonal axes: (5, 6, 8, 80, 80, 100) becomes (5, 5, 8, 90, 90,
    // 120).
    v(2) = v(1);
    v(4) = v(5) = 90.0f;
    v(6) = 120.0f;
  } else if (system == "Cubic") {
    v(2) = v(3) = v(1);
    v(4) = v(5) = v(6) = 90.0f;
  }
}

}  // namespace

// These lookups give code outside this file the field numbers, since the tables themselves are
// local to it. They share the clamp of at(), so a wrong p yields the field of the nearest
// parameter.
int DynCell_Real_Field(int p) { return Real_Fields[at(p)]; }
int DynCell_Trackbar(int p) { return Trackbars[at(p)]; }
int DynCell_Fine_Box(int p) { return Fine_Boxes[at(p)]; }
int DynCell_Left_Label(int p) { return Left_Labels[at(p)]; }
int DynCell_Right_Label(int p) { return Right_Labels[at(p)]; }

void DIALOG_ED_ANGLES() {
  register_ed_angles();
  K::WDialogLoad(ED_Angles_Dialog);
  for (int r = 1; r <= P::Max_ED_Planes; ++r) K::WGridLabelRow(1043, r, std::to_string(r));
  K::WDialogPutInteger(1049, 1);
  // Bounded by the grid's rows as well as by the planes in use. The grid calls take the column
  // before the row, so plane i is the last index.
  for (int i = 1; i <= std::min(P::N_ED_Planes, P::Max_ED_Planes); ++i) {
    const auto& e = P::ED_Plane(i);
    K::WGridPutCellString(1043, 1, i, vx::rt::trim(P::ED_Plane_Label(i).view()));
    K::WGridPutCellString(1043, 2, i, basis_text(e));
    K::WGridPutCellCheckBox(1043, 3, i, e.Shown ? 1 : 0);
    K::WGridPutCellReal(1043, 4, i, e.Ref_Angle);
  }
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
}

// Counterpart of DIALOG_ED_ANGLES: it selects the dialog first because the grid calls carry only a
// field number, and 1043 also occurs in the cell dialog.
void READ_DIALOG_ED_ANGLES() {
  K::WDialogSelect(ED_Angles_Dialog);
  K::WInfoError();
  for (int i = 1; i <= std::min(P::N_ED_Planes, P::Max_ED_Planes); ++i) {
    int shown = 0;
    K::WGridGetCheckBox(1043, 3, i, shown);
    // A plane that is switched off is passed on without an angle, and its angle cell is not read
    // at all.
    if (shown == 0) {
      RCVU_PROC::Show_ED_Plane(i, false);
      continue;
    }
    float angle = P::ED_Plane(i).Ref_Angle;
    K::WGridGetCellReal(1043, 4, i, angle);
    // The error is asked for directly after the read, so it speaks for this cell; an unreadable
    // angle is passed as no angle instead of as a number.
    RCVU_PROC::Show_ED_Plane(i, true, K::WInfoError() == 0 ? std::optional<float>(angle) : std::nullopt);
  }
  // Rot_Mat has to be renewed first, as the spots are generated with it.
  GET_ROTMAT();
  RCVU_PROC::GEN_CARTESIAN_ED(P::V().Rot_Mat);
}

void DIALOG_RECIP_CELLS() {
  register_recip_cells();
  K::WDialogLoad(Recip_Cells_Dialog);
  for (int c = 1; c <= std::min(P::NCells, 3); ++c) {
    K::WGridPutCellCheckBox(1035, c, 1, P::V().Plot_Cell(c) ? 1 : 0);
    K::WGridPutCellCheckBox(1036, c, 1, P::V().Move_Cell(c) ? 1 : 0);
  }
  for (int r = 1; r <= 6; ++r) {
    // Rows pair up by cell: r = 3 gives (3 + 1) / 2 = 2 and is odd, "Cell-2 Min"; r = 4 gives 5 /
    // 2 = 2 and is even, "Cell-2 Max". READ_DIALOG_RECIP_CELLS uses the same arithmetic.
    K::WGridLabelRow(1046, r, std::string("Cell-").append(std::to_string((r + 1) / 2)).append(r % 2 ? " Min" : " Max"));
    for (int j = 1; j <= 3; ++j) K::WGridPutCellInteger(1046, j, r, P::Cell_Range(r % 2 ? 1 : 2, j, (r + 1) / 2));
  }
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
}

void READ_DIALOG_RECIP_CELLS() {
  K::WDialogSelect(Recip_Cells_Dialog);
  K::WInfoError();
  for (int j = 1; j <= 3; ++j)
    for (int r = 1; r <= 2 * std::min(P::NCells, 3); ++r) {
      // Starts from the range in force, and the setter is called only when the read raised no
      // error, so an unreadable cell leaves its limit unchanged.
      int v = P::Cell_Range(r % 2 ? 1 : 2, j, (r + 1) / 2);
      K::WGridGetCellInteger(1046, j, r, v);
      if (K::WInfoError() == 0) RCVU_PROC::Set_Cell_Range(r % 2 ? 1 : 2, j, (r + 1) / 2, v);
    }
}

void DIALOG_DYNAMIC_CELL() {
  register_dynamic_cell();
  K::WDialogLoad(Dynamic_Cell_Dialog);
  // The values come before the configuration, because DYNAMICCELL_CONFIGDIALOG applies the
  // system's constraints to DynCell_Value, which is filled here.
  DYNAMICCELL_INITVALUES();
  DYNAMICCELL_CONFIGDIALOG();
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
}

void DYNAMICCELL_INITVALUES() {
  K::WDialogSelect(Dynamic_Cell_Dialog);
  for (int p = 1; p <= 6; ++p) {
    set_range_labels(p, p <= 3 ? P::DynCell_Coarse_Length_Text : P::DynCell_Coarse_Angle_Text);
    K::WDialogPutCheckBox(Fine_Boxes[at(p)], 0);
    P::V().DynCell_Step(p) = 100.0f;
  }
  P::V().DynCell_System = crystal_system();
  // May run before DynCell_Value is filled, since it takes its numbers from cell 1 itself.
  DYNAMICCELL_PUTDIALOGVALUES();
  const auto& cell = P::Cells(1);
  for (int p = 1; p <= 3; ++p) {
    P::V().DynCell_Value(p) = cell.Lengths(p);
    P::V().DynCell_Value(p + 3) = cell.Angles(p);
  }
  // The base is taken here, ahead of the constraints that DYNAMICCELL_CONFIGDIALOG puts on
  // DynCell_Value.
  P::V().DynCell_Base = P::V().DynCell_Value;
}

void DYNAMICCELL_PUTDIALOGVALUES() {
  K::WDialogSelect(Dynamic_Cell_Dialog);
  K::WDialogPutString(1050, P::SpG.HM_Symbol.view());
  const auto& cell = P::Cells(1);
  for (int p = 1; p <= 3; ++p) {
    K::WDialogPutReal(Real_Fields[at(p)], cell.Lengths(p), "(F12.4)");
    K::WDialogPutReal(Real_Fields[at(p + 3)], cell.Angles(p), "(F10.3)");
  }
}

// Sets the field states from the group now in force. All trackbars and fine boxes are disabled
// first and only the free parameters enabled again, so nothing stays movable from an earlier
// system.
void DYNAMICCELL_CONFIGDIALOG() {
  K::WDialogSelect(Dynamic_Cell_Dialog);
  K::WDialogPutString(1050, P::SpG.HM_Symbol.view());
  P::V().DynCell_System = crystal_system();
  for (int p = 1; p <= 6; ++p) {
    K::WDialogFieldState(Trackbars[at(p)], K::FieldDisabled);
    // Read-only is for typed fields; a box that may not change is disabled.
    K::WDialogFieldState(Fine_Boxes[at(p)], K::FieldDisabled);
  }
  const std::string system(vx::rt::trim(P::V().DynCell_System.view()));
  // By system: the parameters that move (their real field, trackbar and box enabled) and those read-only.
  std::vector<int> moving, fixed;
  // With a system name outside this chain both lists stay empty: the trackbars and boxes remain
  // disabled and the number fields keep their state.
  if (system == "Triclinic") {
    moving = {1, 2, 3, 4, 5, 6};
  } else if (system == "Monoclinic") {
    moving = {1, 2, 3, 5};
    fixed = {4, 6};
  } else if (system == "Orthorhombic") {
    moving = {1, 2, 3};
    fixed = {4, 5, 6};
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    moving = {1, 3};
    fixed = {2, 4, 5, 6};
  } else if (system == "Cubic") {
    moving = {1};
    fixed = {2, 3, 4, 5, 6};
  }
  constrain(system, P::V().DynCell_Value);
  for (const int p : moving) {
    K::WDialogFieldState(Real_Fields[at(p)], K::FieldEnabled);
    K::WDialogFieldState(Trackbars[at(p)], K::FieldEnabled);
    K::WDialogFieldState(Fine_Boxes[at(p)], K::FieldEnabled);
  }
  // The forced parameters stay visible but cannot be typed over.
  for (const int p : fixed) K::WDialogFieldState(Real_Fields[at(p)], K::FieldReadOnly);
}

void DYNAMICCELL_GETDIALOGVALUES() {
  K::WDialogSelect(Dynamic_Cell_Dialog);
  vx::rt::Text<80> typed;
  K::WDialogGetString(1050, typed);
  const std::string symbol(vx::rt::trim(typed.view()));
  // A blank symbol, or the one already in force, skips the construction of the group.
  if (!symbol.empty() && symbol != vx::rt::trim(P::SpG.HM_Symbol.view())) {
    const ORVL_Crystallographic_Symmetry::Space_Group before = P::SpG;
    // The library works on a copy, so the group in force is replaced only through Set_Space_Group.
    ORVL_Crystallographic_Symmetry::Space_Group group = P::SpG;
    // The error flag is shared state of the library; without the reset an earlier failure would be
    // taken for one of this symbol.
    ORVL_Crystallographic_Symmetry::Reset_Symmetry_Error();
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, group);
    if (ORVL_Crystallographic_Symmetry::Symmetry_Error) {
      ORVL_GUI_Messages::Show_Error_Message(ORVL_Crystallographic_Symmetry::Symmetry_Error_Message.view());
      RCVU_PROC::Set_Space_Group(before);
    } else {
      RCVU_PROC::Set_Space_Group(group);
    }
  }
  // Read again after the group is settled, so that the constraints below follow the new group and
  // not the old one.
  P::V().DynCell_System = crystal_system();
  // A message box may have been shown since the first selection, so the dialog is selected again
  // before its fields are read.
  K::WDialogSelect(Dynamic_Cell_Dialog);
  K::WInfoError();
  for (int p = 1; p <= 6; ++p) {
    float v = P::V().DynCell_Value(p);
    K::WDialogGetReal(Real_Fields[at(p)], v);
    // A field that holds no number keeps the value before.
    if (K::WInfoError() == 0) P::V().DynCell_Value(p) = v;
  }
  // Forced values win over typed ones: in a cubic group a = 5.4 with b = 9 typed gives 5.4 for all
  // three lengths and 90 for the angles.
  constrain(crystal_system(), P::V().DynCell_Value);
  // A cell the setter refuses changes nothing: its message, and the cell and the picture stay as they were.
  ORVL_Cell_Metrics::Cell_Type cell = P::Cells(1);
  ORVL_Cell_Metrics::Reset_Cell_Error();
  ORVL_Cell_Metrics::Set_Cell_Metrics({P::V().DynCell_Value(1), P::V().DynCell_Value(2), P::V().DynCell_Value(3)},
                                      {P::V().DynCell_Value(4), P::V().DynCell_Value(5), P::V().DynCell_Value(6)}, cell);
  if (ORVL_Cell_Metrics::Cell_Error) {
    ORVL_GUI_Messages::Show_Error_Message(ORVL_Cell_Metrics::Cell_Error_Message.view());
    return;
  }
  RCVU_PROC::Set_Cell(1, cell);
  // The reciprocal cells must follow the new cell before the first one is oriented; orienting
  // earlier would act on the frame of the old cell.
  RCVU_PROC::RECIP_CELL_3D();
  // The drawn first cell keeps the orientation and the zoom of the picture last shown.
  RCVU_PROC::Orient_First_Cell(P::V().Cell_Rot);
  RCVU_INIT::WRITE_CELL_STATUSBAR(P::Cells(1));
}

}  // namespace RCVU_PLOT
