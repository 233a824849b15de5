// The atom and bond dialogs: their resources, the lists and pages of the selected entry, Insert, Delete and the
// atom display page.
#pragma once

#include "Strucvue_Session.hpp"

namespace Strucvue_Atom_Bond_Dialogs {

using Strucvue_Main::Session;

// ---- dialog 107, atoms -----------------------------------------------------------------------------------------
inline constexpr int Atom_List = 1069, Atom_Tabs = 1072;
inline constexpr int General_Page = 109, Display_Page = 114, Thermal_Page = 113;
inline constexpr int Label_Field = 1080, Symbol_Field = 1081;
inline constexpr int Position_Fields[3] = {1082, 1083, 1084};
inline constexpr int Multiplicity_Field = 1085;
inline constexpr int Show_Atom_Box = 1101, Radius_Field = 1103;
inline constexpr int From_Table_Radio = 1107, User_Colour_Radio = 1108;
inline constexpr int Colour_Bars[4] = {1124, 1125, 1126, 1105};         // red, green, blue, transparency (alpha)
inline constexpr int Colour_Captions[4] = {1121, 1122, 1123, 1104};
inline constexpr int Thermal_Fields[8] = {1086, 1087, 1090, 1092, 1094, 1096, 1098, 1100};
inline constexpr const char* New_Atom = "-New atom-";
// ---- dialog 112, bonds -----------------------------------------------------------------------------------------
inline constexpr int Bond_List = 1139, Bond_Tabs = 1141;
inline constexpr int Bond_General_Page = 115, Bond_Display_Page = 116;
inline constexpr int By_Symbol_Radio = 1144, By_Label_Radio = 1145;
inline constexpr int First_Name_Field = 1168, Second_Name_Field = 1169;
inline constexpr int Min_Distance_Field = 1149, Max_Distance_Field = 1150;
inline constexpr int Show_Bond_Box = 1154, Bond_Radius_Field = 1156;
inline constexpr int From_Atoms_Radio = 1157, Bond_User_Radio = 1158;
inline constexpr int Bond_Colour_Bars[4] = {1163, 1164, 1165, 1166};
inline constexpr int Bond_Colour_Captions[4] = {1159, 1160, 1161, 1162};
inline constexpr const char* New_Bond = "-New bond-";

// Registers dialogs 107 and 112 with their pages.
void register_dialogs();
// The disabled fields of the pages at start.
void put_initial_values();

// Each ends with dialog 101 selected.
void fill_atom_dialog(Session& session);
void show_atom_pages(Session& session);
void insert_atom(Session& session);
void delete_atom(Session& session);
// OK: the fields of the pages into the atom selected (the new entry is made by Insert alone); the dialog then shows
// what the scene holds.
void atom_ok(Session& session);
// A field of the atom display page changed (1101, 1103, 1105, 1107, 1108, 1124, 1125, 1126; others do nothing).
void atom_display_changed(Session& session, int field);
bool is_atom_display_field(int field);
void fill_bond_dialog(Session& session);
void show_bond_pages(Session& session);
void insert_bond(Session& session);
void delete_bond(Session& session);
// OK: every field of the pages (how the ends are chosen, their names, the range, the display, the colour) into the
// group selected, whose bonds are searched again (the new entry is made by Insert alone); the dialog then shows what
// the scene holds.
void bond_ok(Session& session);

}  // namespace Strucvue_Atom_Bond_Dialogs
