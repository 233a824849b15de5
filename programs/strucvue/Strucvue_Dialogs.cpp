// The dialogs and the scene are kept in step in both directions here: the refresh copies the scene into every
// dialog, OK and a field change copy one dialog or one field back into the scene.
#include "Strucvue_Dialogs.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "draw/Scene_Cell.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Main_Dialog.hpp"
#include "Strucvue_Numbers.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Strucvue_Dialogs {

namespace AB = Strucvue_Atom_Bond_Dialogs;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace M = Strucvue_Main;
namespace MD = Strucvue_Magnetic_Dialogs;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;

namespace {

// A fraction as a trackbar shows it: the integer part of f x 100, in the precision the fraction is kept in.
int percent(float f) { return static_cast<int>(f * 100.0f); }
// The overload follows the argument's type, so a value held in double is multiplied in double and
// not narrowed first. It also cuts rather than rounds: 0.257 gives 25.
int percent(double f) { return static_cast<int>(f * 100.0); }
// The way back from a trackbar: 25 gives 0.25. The digits that percent() cut off are not
// recovered.
float fraction(int v) { return static_cast<float>(v) / 100.0f; }

// Reads from the dialog selected last, so the caller must have selected the one that holds the
// bar.
int trackbar_value(int field) {
  int v = 0;
  K::WDialogGetTrackbar(field, v);
  return v;
}

// A field that holds no number keeps the value given; the kit's error says why, and it is not carried on.
void read_real(int field, float& value) {
  K::WDialogGetReal(field, value);
  K::init_err_kit();
}

// Enables either the symbol field or the generators grid, according to the radio button, and
// disables the other. The group is read through its first button, so position 1 means the symbol.
void symmetry_field_states() {
  K::WDialogSelect(M::Symmetry_Dialog);
  int position = 1;
  K::WDialogGetRadioButton(Symbol_Radio, position);
  const int symbol = position == 1 ? K::FieldEnabled : K::FieldDisabled;
  const int generators = position == 1 ? K::FieldDisabled : K::FieldEnabled;
  K::WDialogFieldState(Symbol_Label, symbol);
  K::WDialogFieldState(Symbol_Field, symbol);
  K::WDialogFieldState(Generators_Group, generators);
  K::WDialogFieldState(Generators_Grid, generators);
}

void symmetry_ok(Session& session) {
  K::WDialogSelect(M::Symmetry_Dialog);
  int position = 1;
  K::WDialogGetRadioButton(Symbol_Radio, position);
  K::WDialogFieldState(Symbol_Field, position == 1 ? K::FieldEnabled : K::FieldDisabled);
  K::WDialogFieldState(Generators_Group, position == 1 ? K::FieldDisabled : K::FieldEnabled);
  vx::rt::Text<80> symbol;
  K::WDialogGetString(Symbol_Field, symbol);
  // A blank symbol leaves the scene's group as it is.
  if (symbol.trimmed().empty()) return;
  Scene_Box::set_scene_space_group(session.scene, symbol.trimmed());
  // A symbol the setter cannot use shows as such in the dialog; the library's error goes no further.
  CS::Reset_Symmetry_Error();
  fill_symmetry_fields(session);
  // The atom pages are shown again because an atom's multiplicity depends on the space group.
  AB::show_atom_pages(session);
}

// Runs on OK and also on a change of a box field. Fields without a number fall back on the scene's
// box, or on Default_Box when the scene has none, so the six limits are complete before the cells
// are counted.
void apply_box(Session& session) {
  K::WDialogSelect(M::Box_Dialog);
  SM::Box limits = session.scene.box ? *session.scene.box : SM::Default_Box;
  for (int k = 0; k < 6; ++k) read_real(M::Box_Fields[k], limits(k + 1));
  // Every copy of the scene is placed cell by cell: a box beyond the bound would grow the program without limit.
  const double count = Scene_Box::box_cells(limits(1), limits(2), limits(3), limits(4), limits(5), limits(6));
  // A count equal to the bound is still accepted. Above it the scene keeps its box and the user
  // gets a message; the typed numbers stay in the fields.
  if (count <= Scene_Box::Max_Box_Cells) {
    Scene_Box::set_scene_box(session.scene, limits(1), limits(2), limits(3), limits(4), limits(5), limits(6));
  } else {
    char cells[32];
    // With %.6g a large count stays short: 125000 prints as it is, 12500000 as 1.25e+07.
    std::snprintf(cells, sizeof cells, "%.6g", count);
    K::WMessageBox(K::OkOnly, K::StopIcon, 1,
                   std::string("A box of ") + cells + " cells is more than " +
                       std::to_string(static_cast<long>(Scene_Box::Max_Box_Cells)) + ": the box stays as it was",
                   "Error Message");
  }
}

// Starts from the scene's cell, or from zeros when there is none, and overwrites what the fields
// supply. The six values go to the scene in one call, so it never sees new lengths with old
// angles.
void cell_ok(Session& session) {
  K::WDialogSelect(M::Lattice_Dialog);
  vx::rt::V3<float> lengths{0.0f, 0.0f, 0.0f}, angles{0.0f, 0.0f, 0.0f};
  if (session.scene.cell) {
    lengths = session.scene.cell->lengths;
    angles = session.scene.cell->angles;
  }
  for (int k = 0; k < 3; ++k) {
    read_real(Cell_Fields[k], lengths(k + 1));
    // Cell_Fields holds the three lengths first and the three angles after them, hence k + 3.
    read_real(Cell_Fields[k + 3], angles(k + 1));
  }
  Scene_Polyhedra_Groups::change_scene_cell(session.scene, lengths, angles);
}

// The coordinates are read straight into the lighting, so one without a number keeps its present
// value.
void lamp_position(Session& session) {
  K::WDialogSelect(M::Lamp_Dialog);
  for (int k = 0; k < 3; ++k) read_real(Lamp_Position_Fields[k], session.display.lighting.light_position(k + 1));
}

// Takes over the one control that changed. The slice count goes through a setter that is given the
// scene as well, while shininess and specular colour are plain display values. Fields not listed
// fall through without effect.
void graphics_changed(Session& session, int field) {
  K::WDialogSelect(M::Graphics_Dialog);
  if (field == Quality_Bar) {
    GY::set_glyph_slices(session.scene, session.display, trackbar_value(field));
  } else if (field == Shininess_Bar) {
    session.display.lighting.material_shininess = trackbar_value(field);
  } else {
    for (int k = 0; k < 3; ++k) {
      if (field == Specular_Bars[k]) {
        session.display.lighting.material_specular(k + 1) = fraction(trackbar_value(field));
      }
    }
  }
}

// A position is typed as a number and a colour part comes from a bar in percent, so the two kinds
// are read differently. At most one of the six tests matches.
void lamp_changed(Session& session, int field) {
  K::WDialogSelect(M::Lamp_Dialog);
  for (int k = 0; k < 3; ++k) {
    if (field == Lamp_Position_Fields[k]) read_real(field, session.display.lighting.light_position(k + 1));
    if (field == Lamp_Colour_Bars[k]) session.display.lighting.light_diffuse(k + 1) = fraction(trackbar_value(field));
  }
}

// The setters take the bars' whole percents as they stand, without fraction(). undo_dialog has to
// pass them the same unit.
void moment_changed(Session& session, int field) {
  K::WDialogSelect(M::Moment_Dialog);
  if (field == Arrow_Length_Bar) GY::set_arrow_head_length(session.scene, session.display, trackbar_value(field));
  if (field == Arrow_Width_Bar) GY::set_arrow_head_radius(session.scene, session.display, trackbar_value(field));
  if (field == Moment_Radius_Bar) GY::set_arrow_shaft_radius(session.scene, session.display, trackbar_value(field));
}

}  // namespace

// Sets the fields as they stand before a scene fills them. The scene itself is not touched.
void put_initial_values() {
  K::WDialogSelect(M::Symmetry_Dialog);
  K::WDialogPutString(Symbol_Field, "P 1");
  K::WDialogPutRadioButton(Symbol_Radio);
  for (int f : {HM_Field, Hall_Field, System_Field}) K::WDialogFieldState(f, K::FieldDisabled);
  // Must come after the radio button is set, because it reads that button to decide which fields
  // to enable.
  symmetry_field_states();
  K::WDialogSelect(M::Box_Dialog);
  // The limits alternate between lower and upper, so the fields get 0, 1, 0, 1, 0, 1: one unit
  // cell.
  for (int k = 0; k < 6; ++k) K::WDialogPutReal(M::Box_Fields[k], k % 2 == 0 ? 0.0f : 1.0f);
  K::WDialogSelect(M::Lattice_Dialog);
  for (int f : Cell_Fields) K::WDialogPutReal(f, 0.0f);
  K::WDialogSelect(M::Axes_Dialog);
  for (int f : Axes_Position_Fields) K::WDialogPutReal(f, -0.3f);
  K::WDialogSelect(M::Lamp_Dialog);
  for (int f : Lamp_Position_Fields) K::WDialogPutReal(f, 0.0f);
  AB::put_initial_values();
  K::WDialogSelect(M::Main_Dialog);
}

// The scene must have a space group, since the pointer is followed without a test; refresh_dialogs
// and undo_dialog check for one before they call.
void fill_symmetry_fields(Session& session) {
  K::WDialogSelect(M::Symmetry_Dialog);
  const CS::Space_Group& g = *session.scene.space_group;
  const int n = g.Multiplicity;
  // A multiplicity of 0 or less marks a group that could not be built. The dialog then says so,
  // shows the identity as the only operator and skips the rest.
  if (n <= 0) {
    K::WDialogPutString(Symbol_Field, "--Non valid--");
    for (int f : {HM_Field, Hall_Field, System_Field}) K::WDialogPutString(f, "-NA-");
    K::WGridRows(Generators_Grid, 1);
    K::WGridPutCellString(Generators_Grid, 1, 1, "X,Y,Z");
    return;
  }
  // The grid gets its rows before any cell is written. There is one row per operator, and a row
  // beyond the stored texts is left blank.
  K::WGridRows(Generators_Grid, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridLabelRow(Generators_Grid, i, vx::rt::sformat("(i3)", i));
    K::WGridPutCellString(Generators_Grid, 1, i,
                          i <= g.Operator_Texts.size() ? g.Operator_Texts(i).trimmed() : std::string());
  }
  // The operators listed here are for reading: the symbol is made the active choice, and the grid
  // is disabled to match it.
  K::WDialogFieldState(Generators_Grid, K::FieldDisabled);
  K::WDialogPutRadioButton(Symbol_Radio);
  const std::string hm = g.HM_Symbol.trimmed();
  // A group known only by its operators may have no Hermann-Mauguin symbol; the Hall symbol then
  // takes its place in the input field.
  K::WDialogPutString(Symbol_Field, hm.empty() ? g.Hall_Symbol.trimmed() : hm);
  K::WDialogPutString(HM_Field, hm);
  K::WDialogPutString(Hall_Field, g.Hall_Symbol.trimmed());
  K::WDialogPutString(System_Field, g.Crystal_System.trimmed());
}

// Copies one way, from the scene and display into the dialogs, so typed values that were not taken
// over are lost. The blocks select their own dialog because the fill calls in between change the
// selection.
void refresh_dialogs(Session& session) {
  K::WDialogSelect(M::Main_Dialog);
  K::WDialogPutString(M::Status_Field, session.state.scene_file_name.trimmed());

  if (session.scene.space_group) {
    fill_symmetry_fields(session);
  } else {
    K::WDialogSelect(M::Symmetry_Dialog);
    K::WGridRows(Generators_Grid, 0);
  }

  // Without a cell the lattice fields keep what they showed, and the same holds for the box below.
  if (session.scene.cell) {
    K::WDialogSelect(M::Lattice_Dialog);
    for (int k = 0; k < 3; ++k) {
      K::WDialogPutReal(Cell_Fields[k], session.scene.cell->lengths(k + 1));
      K::WDialogPutReal(Cell_Fields[k + 3], session.scene.cell->angles(k + 1));
    }
  }

  if (session.scene.box) {
    K::WDialogSelect(M::Box_Dialog);
    for (int k = 0; k < 6; ++k) K::WDialogPutReal(M::Box_Fields[k], (*session.scene.box)(k + 1));
  }

  AB::fill_atom_dialog(session);
  AB::fill_bond_dialog(session);
  MD::fill_magnetic_dialog(session);

  K::WDialogSelect(M::Graphics_Dialog);
  K::WDialogPutTrackbar(Quality_Bar, session.display.glyphs.sphere_slices);
  K::WDialogPutTrackbar(Shininess_Bar, session.display.lighting.material_shininess);
  for (int k = 0; k < 3; ++k) {
    K::WDialogPutTrackbar(Specular_Bars[k], percent(session.display.lighting.material_specular(k + 1)));
  }

  K::WDialogSelect(M::Lamp_Dialog);
  for (int k = 0; k < 3; ++k) {
    K::WDialogPutReal(Lamp_Position_Fields[k], session.display.lighting.light_position(k + 1));
    K::WDialogPutTrackbar(Lamp_Colour_Bars[k], percent(session.display.lighting.light_diffuse(k + 1)));
  }

  K::WDialogSelect(M::Moment_Dialog);
  K::WDialogPutTrackbar(Arrow_Width_Bar, percent(session.display.glyphs.head_radius));
  // The head takes up what the shaft leaves of the arrow's length: a shaft of 0.75 sets the bar to
  // 25.
  K::WDialogPutTrackbar(Arrow_Length_Bar, percent(1.0 - session.display.glyphs.shaft_length));
  K::WDialogPutTrackbar(Moment_Radius_Bar, percent(session.display.glyphs.shaft_radius));
  K::WDialogSelect(M::Main_Dialog);
}

void dialog_ok(Session& session, int dialog, int value, bool& continuous_read) {
  (void)value;
  // Dialogs without a case, such as Graphics_Dialog and Moment_Dialog, have nothing left to do at
  // OK: their changes went in through dialog_field_changed as they were made.
  switch (dialog) {
    case M::Main_Dialog: M::apply_main_dialog(session, continuous_read); break;
    case M::Symmetry_Dialog: symmetry_ok(session); break;
    case M::Box_Dialog: apply_box(session); break;
    case M::Lattice_Dialog: cell_ok(session); break;
    case M::Lamp_Dialog: lamp_position(session); break;
    case M::Atoms_Dialog: AB::atom_ok(session); break;
    case M::Bonds_Dialog: AB::bond_ok(session); break;
    case M::K_Vectors_Dialog: MD::k_vector_ok(session); break;
    default: break;
  }
  K::WDialogSelect(M::Main_Dialog);
}

// Keeps what Cancel needs, one entry per dialog number. reads_done is stored as a stamp of the
// scene, so undo_dialog can tell whether another file has been read since.
void remember_for_cancel(Session& session, int dialog) {
  std::map<int, M::Dialog_Undo>& undo = session.state.dialog_undo;
  // A dialog asked for again while it stands keeps what it found when it came up: its Cancel goes back that far.
  if (const auto kept = undo.find(dialog); kept != undo.end() && kept->second.reads_done == session.scene.reads_done) {
    return;
  }
  M::Dialog_Undo u;
  u.reads_done = session.scene.reads_done;
  if (session.scene.cell) u.cell = std::make_pair(session.scene.cell->lengths, session.scene.cell->angles);
  u.box = session.scene.box;
  if (session.scene.space_group) {
    const CS::Space_Group& g = *session.scene.space_group;
    const std::string hm = g.HM_Symbol.trimmed();
    // A symbol that is empty or reads "unknown" cannot rebuild the group, so the operator texts
    // are kept instead. Exactly one of the two forms is filled, and undo_dialog tries the symbol
    // first.
    if (!hm.empty() && hm != "unknown" && hm != "Unknown") {
      u.group_symbol = hm;
    } else {
      // The loop stops at the multiplicity or at the end of the stored texts, whichever comes
      // first, and does not run when no texts are allocated.
      for (int i = 1; i <= g.Multiplicity && g.Operator_Texts.allocated() && i <= g.Operator_Texts.ubound(); ++i) {
        u.group_operators.push_back(g.Operator_Texts(i).trimmed());
      }
    }
  }
  u.lighting = session.display.lighting;
  u.glyphs = session.display.glyphs;
  // The lists only for the dialog that edits them: a scene of thousands of atoms is not copied for every dialog.
  if (dialog == M::Atoms_Dialog) u.atoms = Scene_Atoms::scene_atom_values(session.scene);
  if (dialog == M::Bonds_Dialog) u.bonds = Scene_Bonds::bond_group_values(session.scene);
  if (dialog == M::K_Vectors_Dialog) u.k_vectors = session.scene.magnetic_symmetry.mag_k_vectors;
  // Assigning through the index also replaces an entry left over from an earlier scene, which the
  // test at the top did not accept.
  undo[dialog] = std::move(u);
}

// Once the entry is gone, the next remember_for_cancel takes a fresh copy, so a later Cancel goes
// back to the state at that time. Erasing an entry that does not exist does nothing.
void forget_for_cancel(Session& session, int dialog) { session.state.dialog_undo.erase(dialog); }

void undo_dialog(Session& session, int dialog) {
  const auto kept = session.state.dialog_undo.find(dialog);
  // With nothing remembered there is nothing to put back, and not even the fields are refreshed.
  if (kept == session.state.dialog_undo.end()) {
    K::WDialogSelect(M::Main_Dialog);
    return;
  }
  // The values are moved out before the erase, which destroys the map entry and makes the iterator
  // invalid.
  const M::Dialog_Undo u = std::move(kept->second);
  session.state.dialog_undo.erase(kept);
  SM::Scene& scene = session.scene;
  // A file read since the dialog came up gave the scene its cell, group and lists: the dialog's changes went with
  // the scene they were made in, and the values kept belong to that scene, not to this one.
  const bool same_scene = u.reads_done == scene.reads_done;
  switch (dialog) {
    case M::Lattice_Dialog:
      // The cell is set again only if a length or an angle differs, which spares the scene a
      // rebuild when the dialog changed nothing.
      if (same_scene && u.cell && scene.cell &&
          (scene.cell->lengths != u.cell->first || scene.cell->angles != u.cell->second)) {
        Scene_Polyhedra_Groups::change_scene_cell(scene, u.cell->first, u.cell->second);
      }
      break;
    case M::Box_Dialog:
      // The box is the exception among the scene's values: it goes back even after another file
      // was read. If no box was kept, the present one stays.
      if (u.box) {
        const SM::Box& b = *u.box;
        if (!scene.box || *scene.box != b) Scene_Box::set_scene_box(scene, b(1), b(2), b(3), b(4), b(5), b(6));
      }
      break;
    case M::Symmetry_Dialog:
      if (!same_scene) break;
      if (!u.group_symbol.empty()) {
        Scene_Box::set_scene_space_group(scene, u.group_symbol);
      } else if (!u.group_operators.empty()) {
        // Without a usable symbol the group is rebuilt from the kept operator texts, with a blank
        // symbol in its place.
        Scene_Box::set_scene_space_group(scene, "  ", &u.group_operators,
                                         static_cast<int>(u.group_operators.size()), false);
      }
      CS::Reset_Symmetry_Error();
      if (scene.space_group) fill_symmetry_fields(session);
      AB::show_atom_pages(session);
      break;
    case M::Atoms_Dialog:
      if (same_scene) Scene_Atoms::restore_scene_atoms(scene, u.atoms);
      break;
    case M::Bonds_Dialog:
      if (same_scene) Scene_Bonds::restore_bond_groups(scene, u.bonds);
      break;
    case M::K_Vectors_Dialog:
      if (same_scene) scene.magnetic_symmetry.mag_k_vectors = u.k_vectors;
      break;
    case M::Lamp_Dialog: session.display.lighting = u.lighting; break;
    case M::Graphics_Dialog:
      session.display.lighting = u.lighting;
      // The slice count goes back through the setter, as in graphics_changed, and not by copying
      // the glyph values into the display.
      GY::set_glyph_slices(scene, session.display, u.glyphs.sphere_slices);
      break;
    case M::Moment_Dialog:
      // The kept sizes are fractions and the setters expect percents, so they are converted
      // exactly as refresh_dialogs does for the bars.
      GY::set_arrow_head_length(scene, session.display, percent(1.0 - u.glyphs.shaft_length));
      GY::set_arrow_head_radius(scene, session.display, percent(u.glyphs.head_radius));
      GY::set_arrow_shaft_radius(scene, session.display, percent(u.glyphs.shaft_radius));
      break;
    default: break;
  }
  // The dialog's fields show what was put back when it is shown again.
  refresh_dialogs(session);
  K::WDialogSelect(M::Main_Dialog);
}

// Some dialogs act at once and others wait. Lattice_Dialog has no case here, so a cell that is
// only partly typed does not reach the scene before OK.
void dialog_field_changed(Session& session, int dialog, int field, bool& continuous_read) {
  switch (dialog) {
    case M::Main_Dialog: M::apply_main_dialog(session, continuous_read); break;
    case M::Symmetry_Dialog: symmetry_field_states(); break;
    case M::Box_Dialog: apply_box(session); break;
    // The fields of a tab page come with the dialog that holds the page.
    case M::Atoms_Dialog:
    case AB::Display_Page:
      // Choosing another entry reloads the pages. Label, symbol and position fail both tests and
      // wait for Insert or OK.
      if (field == AB::Atom_List) {
        AB::show_atom_pages(session);
      } else if (AB::is_atom_display_field(field)) {
        AB::atom_display_changed(session, field);
      }
      break;
    case M::Bonds_Dialog:
      // Only a new selection matters here; the other bond fields are read together by Insert or
      // OK.
      if (field == AB::Bond_List) AB::show_bond_pages(session);
      break;
    case M::K_Vectors_Dialog:
      if (field == MD::K_List) MD::k_vector_selected(session);
      break;
    case M::Graphics_Dialog: graphics_changed(session, field); break;
    case M::Lamp_Dialog: lamp_changed(session, field); break;
    case M::Moment_Dialog: moment_changed(session, field); break;
    default: break;
  }
  // Whichever branch ran, the caller finds Main_Dialog selected again.
  K::WDialogSelect(M::Main_Dialog);
}

}  // namespace Strucvue_Dialogs
