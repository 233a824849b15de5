// The plotting program's preferences dialog: its tab pages, the working copy of the colours it edits, its loop and "Apply".
#pragma once

#include <optional>

#include "core/vanex_preferences.hpp"
#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_preferences {

// The main window's menu item that opens the dialog.
inline constexpr int Cmd_Preferences = 40033;
inline constexpr int Dialog_Preferences = 115;
inline constexpr int Tab_Pages = 1075;
inline constexpr int Button_Apply = 1;
inline constexpr int Button_Exit = 2;
inline constexpr int Button_Save_Global = 1076;
inline constexpr int Button_Save_Local = 1321;
inline constexpr int Button_Load_Local = 1393;

// The pages of the tab control, each known by its own resource number.
inline constexpr int Page_Profiles = 116;
inline constexpr int Page_PRF = 117;
inline constexpr int Page_Graph2D = 111;
inline constexpr int Page_Contour = 125;
inline constexpr int Page_Graph3D = 112;
inline constexpr int Page_Surface = 114;
inline constexpr int Page_QuickView = 113;
inline constexpr int Page_Environment = 118;

// Page 112.
inline constexpr int Field_Graph3D_Swatch = 1073;
inline constexpr int Button_Graph3D_Background = 1074;
inline constexpr int Field_Graph3D_Title = 1284;
inline constexpr int Field_Graph3D_Type = 1223;
// Page 125: the four colours (background, foreground, minimum and maximum Z) and the twenty levels' own.
inline constexpr int Field_Contour_Title = 1286;
inline constexpr int Field_Contour_Type = 1281;
inline constexpr int Field_Contour_Swatch_1 = 1273;
inline constexpr int Button_Contour_Colour_1 = 1277;
inline constexpr int Field_Contour_Levels = 1484;
inline constexpr int Field_Granularity = 1442;
inline constexpr int Field_Custom_Swatch_1 = 1444;  // level k: 1443 + k
inline constexpr int Button_Custom_Colour_1 = 1464;  // level k: 1463 + k
inline constexpr int Button_Palette_A = 1506;
// Page 114: the four colours' swatches and buttons, background, lattice, minimum and maximum Z.
inline constexpr int Field_Surface_Title = 1287;
inline constexpr int Field_Surface_Type = 1222;
inline constexpr int Field_Surface_Swatch_1 = 1061;
inline constexpr int Button_Surface_Colour_1 = 1065;
// Page 113.
inline constexpr int Field_QV_Background_Swatch = 1069;
inline constexpr int Field_QV_Foreground_Swatch = 1070;
inline constexpr int Button_QV_Background = 1071;
inline constexpr int Button_QV_Foreground = 1072;

// Page 116: the fields of the twelve style rows, and the All row's.
struct Profile_Row_Fields {
  int line_button, line_swatch, line_style, pitch, marker_button, marker_swatch, marker, size, match;
};
inline constexpr Profile_Row_Fields Profile_Rows[12] = {
    {1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114}, {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
    {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120}, {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
    {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128}, {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
    {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141}, {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
    {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159}, {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
    {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177}, {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186}};
inline constexpr int Button_All_Line_Colour = 1188;
inline constexpr int Field_All_Line_Style = 1189;
inline constexpr int Field_All_Pitch = 1190;
inline constexpr int Button_All_Marker_Colour = 1192;
inline constexpr int Field_All_Marker = 1193;
// Page 111.
inline constexpr int Button_Frame_Background = 1059;
inline constexpr int Button_Frame_Foreground = 1060;
inline constexpr int Field_Title_Single = 1301;
inline constexpr int Field_Title_Multi = 1283;
// Page 117.
inline constexpr int Field_PRF_Row = 1240;
inline constexpr int Field_PRF_File = 1241;
inline constexpr int Button_Ycalc_Colour = 1255;
inline constexpr int Field_Ycalc_Swatch = 1251;
inline constexpr int Field_Ycalc_Line = 1243;
inline constexpr int Field_Ycalc_Pitch = 1242;
inline constexpr int Field_Ycalc_Marker = 1244;
inline constexpr int Field_Ycalc_Size = 1194;
inline constexpr int Button_Ydif_Colour = 1254;
inline constexpr int Field_Ydif_Swatch = 1250;
inline constexpr int Field_Ydif_Line = 1249;
inline constexpr int Field_Ydif_Pitch = 1248;
inline constexpr int Field_Ydif_Marker = 1247;
inline constexpr int Field_Ydif_Size = 1245;
inline constexpr int Button_Refl_Colour = 1256;
inline constexpr int Field_Refl_Swatch = 1252;
inline constexpr int Field_Refl_Pitch = 1253;
inline constexpr int Box_Refl_Live = 1260;
inline constexpr int Box_Excl_Show = 1394;
inline constexpr int Button_Excl_Colour = 1398;
inline constexpr int Field_Excl_Swatch = 1399;
inline constexpr int Box_Excl_Match = 1396;
inline constexpr int Box_Excl_Ignore_Sides = 1395;
inline constexpr int Box_Hide_Negative = 1397;

// Page 118: the edit fields of the environment texts, their choosers and the two boxes.
inline constexpr int Field_Engine_Folder = 1232;
inline constexpr int Field_Engine_Exe = 1563;
inline constexpr int Field_Text_Editor = 1233;
inline constexpr int Field_Web_Navigator = 1234;
inline constexpr int Field_Pdf_Reader = 1387;
inline constexpr int Field_Cif_Viewer = 1389;
inline constexpr int Field_Ps_Viewer = 1391;
inline constexpr int Field_Compressor = 1645;
inline constexpr int Field_Console_Prefix = 1576;
inline constexpr int Box_Save_Context = 1235;
inline constexpr int Box_Internal_Editor = 1236;
inline constexpr int Button_Engine_Folder = 1237;
inline constexpr int Button_Engine_Exe = 1564;
inline constexpr int Button_Text_Editor = 1238;
inline constexpr int Button_Web_Navigator = 1239;
inline constexpr int Button_Pdf_Reader = 1388;
inline constexpr int Button_Cif_Viewer = 1390;
inline constexpr int Button_Ps_Viewer = 1392;
inline constexpr int Button_Compressor = 1646;

// The colours and choices the dialog edits before "Apply": the rest is read from the fields themselves. Only this
// dialog changes them.
struct Work_Copy {
  vx::rt::FVec<Profile_Style, 12> profile_styles{};
  int ycalc_colour = 0, ydiff_colour = 0, refl_colour = 0, excl_colour = 0;
  int ycalc_line_style = 0, ydiff_line_style = 0, ycalc_pitch = 1, ydiff_pitch = 1, refl_pitch = 1;
  bool refl_live = false;
  int frame_background = 0, frame_foreground = 0;
  int title_colour = 0, x_label_colour = 0, y_label_colour = 0, x_scale_colour = 0, y_scale_colour = 0;
  int graph3d_background = 0;
  int surface_background = 0, surface_lattice = 0, surface_min_colour = 0, surface_max_colour = 0, surface_kind = 1;
  int qv_background = 0, qv_foreground = 0;
  int contour_background = 0, contour_foreground = 0, contour_min_colour = 0, contour_max_colour = 0;
  int contour_kind = 1, contour_granularity = 20;
  vx::rt::FVec<int, 20> contour_custom{};
};
struct Work_Copy_Access;  // this dialog's write key, defined in vanex_preferences_dialog.cpp
using Work_Copy_Record = vx::rt::Owned_State<Work_Copy, Work_Copy_Access, ::Vanex_Test_Access>;
inline const Work_Copy& Preferences_Work_Copy() { return Work_Copy_Record::View; }

// Registers dialog 115 with the kit (done by Preferences_Dialog; tests call it to load the dialog themselves).
void Register_Preferences_Dialog();
// Opens dialog 115 (owned by the window given), runs it until "Exit" or its close box, and unloads it.
void Preferences_Dialog(std::optional<int> owner = std::nullopt);
// The opening half of Preferences_Dialog: load, fill, show, the page by the plot mode.
void Open_Preferences_Dialog(std::optional<int> owner = std::nullopt);
// Runs the open dialog's messages until it is closed, then unloads it.
void Preferences_Message_Loop();
// The working copy made again from the record and every page filled from them.
void Fill_Preference_Pages();
void Preference_Field_Changed(int field, int active);
void Preference_Buttons(int button);

void Set_Profile_Swatches();
void Fill_Profile_Rows();
void Apply_Profile_Page();
void Set_Graph2D_Swatches();
void Fill_Graph2D_Page();
void Apply_Graph2D_Page();
void Set_Graph3D_Swatch();
void Set_QuickView_Swatches();
void Fill_Graph3D_Title();
void Set_Surface_Swatches();
void Fill_Contour_Page();
void Set_Contour_Swatches();
// The first g working level colours from the built-in palette for g = 4, 8, 12, 16 or 20; other g change nothing.
void Contour_Palette_A(int granularity);
void Fill_Surface_Kind();
void Fill_Environment_Page();
void PutFieldSubD_Pref_PRF();
void Set_PRF_Swatches();
void Apply_PRF_Page();

}  // namespace vanex_preferences
