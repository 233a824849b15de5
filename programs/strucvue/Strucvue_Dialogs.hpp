// The viewer's view-option dialogs: their resources, the refresh from the scene, OK and the change of one field.
#pragma once

#include "Strucvue_Session.hpp"

namespace Strucvue_Dialogs {

using Strucvue_Main::Session;

// ---- dialog 102, symmetry ------------------------------------------------------------------------------------
inline constexpr int Symbol_Label = 1007, Symbol_Field = 1008;
inline constexpr int Symbol_Radio = 1009, Generators_Radio = 1010;
inline constexpr int Generators_Group = 1011, Generators_Grid = 1012;
inline constexpr int Max_Generator_Rows = 192;
inline constexpr int Info_Group = 1055, Hall_Field = 1057, System_Field = 1059, HM_Field = 1061;
// ---- dialog 105, cell: a, b, c, alpha, beta, gamma -----------------------------------------------------------
inline constexpr int Cell_Fields[6] = {1029, 1031, 1033, 1035, 1037, 1039};
// ---- dialog 106, axes (shown, never read) ------------------------------------------------------------------
inline constexpr int Axes_Position_Fields[3] = {1041, 1043, 1062};
inline constexpr int Axes_Labels_Box = 1064, Axes_RGB_Radio = 1066, Axes_Single_Radio = 1067, Axes_Change = 1068;
// ---- dialog 117, graphics ------------------------------------------------------------------------------------
inline constexpr int Quality_Bar = 1171, Shininess_Bar = 1175;
inline constexpr int Specular_Bars[3] = {1181, 1182, 1183};
// ---- dialog 118, lamp ------------------------------------------------------------------------------------------
inline constexpr int Lamp_Position_Fields[3] = {1189, 1190, 1191};
inline constexpr int Lamp_Colour_Bars[3] = {1196, 1197, 1198};
// ---- dialog 120, moment arrows ---------------------------------------------------------------------------------
inline constexpr int Arrow_Length_Bar = 1202, Arrow_Width_Bar = 1203, Moment_Radius_Bar = 1207;
// ---- dialogs among the resources that no command opens -------------------------------------------------------
inline constexpr int Operators_Dialog = 104, Operator_Field = 1013;
inline constexpr int Format_Dialog = 122;
inline constexpr int Format_Radios[6] = {1221, 1222, 1223, 1224, 1225, 1226};

// Registers the main dialog 101 and the dialogs 102 to 106, 108, 117 to 120 and 122.
void register_dialogs();
// The values the dialogs hold at start that their resources cannot give: the symbol "P 1" and the field states.
void put_initial_values();

// Copies the scene into every dialog, in eight steps (the atom, bond and magnetic dialogs among them).
void refresh_dialogs(Session& session);
// The symmetry fields of dialog 102 from the scene's group, which exists.
void fill_symmetry_fields(Session& session);
// OK (button value) of a dialog; continuous_read follows check box 1208 of dialog 101. Ends with dialog 101 selected.
void dialog_ok(Session& session, int dialog, int value, bool& continuous_read);
// A modeless dialog about to be shown: what it can change is remembered for its Cancel (once while it stands).
void remember_for_cancel(Session& session, int dialog);
// OK of a modeless dialog: what it applied stays, nothing is kept for a Cancel.
void forget_for_cancel(Session& session, int dialog);
// Cancel (or Escape, or the close box) of a modeless dialog: what the dialog applied since it was shown is put back.
// The same ending.
void undo_dialog(Session& session, int dialog);
// One field of a dialog changed; the same ending.
void dialog_field_changed(Session& session, int dialog, int field, bool& continuous_read);

}  // namespace Strucvue_Dialogs
