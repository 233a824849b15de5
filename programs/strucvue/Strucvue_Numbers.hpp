// The numbers of the viewer's commands, dialogs and fields that the main program's tables, its dialogs and the tests use.
#pragma once

namespace Strucvue_Main {

// ---- commands of menu 30001 and the two toolbars ------------------------------------------------------------
inline constexpr int Cmd_New = 40002, Cmd_New_Button = 40115;
// Where a line has two numbers, the File menu sends the first and the file toolbar the second, so
// code that handles the command has to accept both.
inline constexpr int Cmd_Open = 40003, Cmd_Open_Button = 40117;
inline constexpr int Cmd_Save = 40004, Cmd_Save_Button = 40119;
inline constexpr int Cmd_Save_As = 40005, Cmd_Save_As_Button = 40120;
// Close and Exit stand in the File menu only and have no toolbar number.
inline constexpr int Cmd_Close = 40006;
inline constexpr int Cmd_Exit = 40007;
inline constexpr int Cmd_About = 40009;
inline constexpr int Cmd_K_Vectors = 40012;
inline constexpr int Cmd_Symmetry = 40013;
inline constexpr int Cmd_Moment = 40014;
inline constexpr int Cmd_Atoms = 40015;
inline constexpr int Cmd_Bonds = 40016;
inline constexpr int Cmd_List_Moments = 40017;
inline constexpr int Cmd_Polyhedra = 40018;
inline constexpr int Cmd_Magnetic_Operators = 40019;
inline constexpr int Cmd_Magnetic_Atoms = 40020;
inline constexpr int Cmd_Lattice = 40021;
inline constexpr int Cmd_Axes = 40023;
inline constexpr int Cmd_Manual = 40024;
inline constexpr int Cmd_Box = 40025;
inline constexpr int Cmd_Lamp = 40026;
inline constexpr int Cmd_Export = 40028;
inline constexpr int Cmd_Graphics = 40029;
// From here to Cmd_Edit the numbers belong to the toolbars. Strucvue_Resources.cpp repeats them as
// plain literals in its tool tips and button lists, so a number changed here must be changed there
// too.
inline constexpr int Cmd_Cell_Colour = 40101;
inline constexpr int Cmd_Multiple_Cells = 40102;
inline constexpr int Cmd_Hide_Cell = 40103;
inline constexpr int Cmd_Single_Cell = 40104;
inline constexpr int Cmd_Show_Axes = 40105;
inline constexpr int Cmd_Hide_Atoms = 40106;
inline constexpr int Cmd_Hide_Axes = 40107;
inline constexpr int Cmd_Background = 40108;
inline constexpr int Cmd_Hide_Bonds = 40109;
inline constexpr int Cmd_Show_Atoms = 40110;
inline constexpr int Cmd_Hide_H = 40111;
inline constexpr int Cmd_Show_Bonds = 40112;
inline constexpr int Cmd_Show_Moments = 40113;
inline constexpr int Cmd_Hide_Moments = 40114;
inline constexpr int Cmd_Show_H = 40116;
// Reload and Edit are on the file toolbar but in no menu, so each has a single number.
inline constexpr int Cmd_Reload = 40118;
inline constexpr int Cmd_Edit = 40121;

// ---- dialogs and their fields --------------------------------------------------------------------------------
inline constexpr int Main_Dialog = 101;
inline constexpr int Drawing_Field = 1001;
// The three buttons form one radio group: apply_main_dialog asks for its position through
// Mouse_Turn alone and stores the answer as the mouse mode.
inline constexpr int Mouse_Turn = 1002, Mouse_Zoom = 1003, Mouse_Shift = 1004;
inline constexpr int Pan_Reset_Button = 1005;
// The scene-file name and the READ CONTINUOUS notice share this field, each replacing the other.
inline constexpr int Status_Field = 1006;
inline constexpr int Continuous_Box = 1208;
inline constexpr int Symmetry_Dialog = 102;
inline constexpr int Space_Group_Field = 1008;
inline constexpr int Box_Dialog = 103;
// Axis a (0 to 2) has its lower limit at index 2a and its upper at 2a + 1: z, axis 2, uses indices
// 4 and 5, fields 1023 and 1025.
inline constexpr int Box_Fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};  // x from, x to, y from, ... z to
inline constexpr int Lattice_Dialog = 105;
inline constexpr int Axes_Dialog = 106;
inline constexpr int Atoms_Dialog = 107;
inline constexpr int Atom_Radius_Field = 1103;  // on page 114
inline constexpr int Insert_Atom_Button = 1070, Delete_Atom_Button = 1071;
// Its picture goes into field 1054, which is written as a literal in Strucvue_Resources.cpp.
inline constexpr int About_Dialog = 108;
inline constexpr int K_Vectors_Dialog = 110;
// Insert has the higher number here and for bonds, but the lower one for atoms, so neither can be
// derived from the other.
inline constexpr int Insert_K_Button = 1120, Delete_K_Button = 1112;
inline constexpr int Magnetic_Operators_Dialog = 111;
inline constexpr int Bonds_Dialog = 112;
inline constexpr int Bond_Radius_Field = 1156;  // on page 116
inline constexpr int Insert_Bond_Button = 1142, Delete_Bond_Button = 1140;
inline constexpr int Graphics_Dialog = 117;
inline constexpr int Lamp_Dialog = 118;
inline constexpr int Splash_Dialog = 119;
// A field of dialog 119, which has to be selected before the picture is drawn into it.
inline constexpr int Splash_Picture = 1199;
inline constexpr int Moment_Dialog = 120;
inline constexpr int Help_Button = 9;

// The continuous re-read's timer: in that mode the loop wakes at least this often and reads the file again.
inline constexpr int Reread_Timer = 127;
// At 100 ms the timer alone gives up to ten wakes a second; a smaller value means more reads of
// the file.
inline constexpr int Reread_Milliseconds = 100;

}  // namespace Strucvue_Main
