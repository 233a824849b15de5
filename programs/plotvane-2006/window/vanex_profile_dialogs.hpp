// The main window's dialogs on the loaded profiles: excluded regions, show, sort and delete, offset, scaling and shift, normalisation by monitor, exact view limits, playing and the wavelengths of the spectral lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_dialogs {

// Dialog 110 "Admin. Excluded Regions".
inline constexpr int Dialog_Admin_Regions = 110;
inline constexpr int Tree_Regions = 1319;
inline constexpr int Button_Region_Return = 1;
inline constexpr int Button_Region_Insert = 1324;
inline constexpr int Button_Region_Delete = 1322;
inline constexpr int Button_Region_Delete_All = 1323;
// Dialog 121 "Add exclude region".
inline constexpr int Dialog_Add_Region = 121;
inline constexpr int Grid_Add_Region = 1228;
inline constexpr int Text_Region_From = 1008;
inline constexpr int Field_Region_Lower = 1225;
inline constexpr int Text_Region_To = 1031;
inline constexpr int Field_Region_Upper = 1224;
inline constexpr int Group_Region_Profiles = 1001;
inline constexpr int Button_Region_Select_All = 1332;
inline constexpr int Button_Region_Deselect_All = 1333;
// Dialog 146 "Normalize Profiles (Same Monitor)".
inline constexpr int Dialog_Normalize = 146;
inline constexpr int Field_Average_Monitor = 1345;
inline constexpr int Field_Normal_Monitor = 1346;
// Dialog 193 "Focus".
inline constexpr int Dialog_Focus = 193;
inline constexpr int Field_Focus_Xmin = 1716;
inline constexpr int Field_Focus_Xmax = 1717;
inline constexpr int Field_Focus_Ymin = 1714;
inline constexpr int Field_Focus_Ymax = 1715;
inline constexpr int Text_Focus = 1011;

// Dialog 119 "GRAPH SHOW".
inline constexpr int Dialog_Show = 119;
inline constexpr int Grid_Show = 1033;
inline constexpr int Group_Show_PRF = 1032;
inline constexpr int Check_Show_Ycalc = 1040;
inline constexpr int Check_Show_Difference = 1042;
inline constexpr int Check_Show_Reflexions = 1044;
inline constexpr int Check_Show_Background = 1739;
inline constexpr int Group_Show_Files = 1034;
inline constexpr int Text_Show = 1013;
inline constexpr int Button_Show_Apply = 1;
inline constexpr int Button_Show_Return = 2;
inline constexpr int Button_Show_Select_All = 1043;
inline constexpr int Button_Show_Deselect_All = 1408;
inline constexpr int Button_Show_Save_Buffer = 40009;  // the main window's "Save Buffer file..."
// Dialog 142 "Sorting profiles".
inline constexpr int Dialog_Sort = 142;
inline constexpr int Grid_Sort = 1290;
inline constexpr int Group_Sort_By = 1001;
inline constexpr int Radio_Sort_Filename = 1020;
inline constexpr int Radio_Sort_Title = 1021;
inline constexpr int Radio_Sort_Temperature = 1022;
inline constexpr int Radio_Sort_Custom = 1023;
inline constexpr int Group_Sort_Order = 1019;
inline constexpr int Radio_Sort_Ascending = 1229;
inline constexpr int Radio_Sort_Descending = 1291;
inline constexpr int Button_Sort_Apply = 1320;
inline constexpr int Button_Sort_Return = 1;
// Dialog 138 "Delete profiles".
inline constexpr int Dialog_Delete = 138;
inline constexpr int Grid_Delete = 1220;
inline constexpr int Group_Delete = 1001;
inline constexpr int Button_Delete_Select_All = 1409;
inline constexpr int Button_Delete_Deselect_All = 1410;

// The selection family: offset/align (105), scaling X (154), scaling Y (152); their common buttons are those of
// dialog 121 (1, 2, 1332 "Select all", 1333 "Deselect all").
inline constexpr int Dialog_Offset = 105;
inline constexpr int Grid_Offset = 1340;
inline constexpr int Field_Offset_X = 1341;
inline constexpr int Field_Offset_Y = 1342;
inline constexpr int Check_Offset_Manual = 1343;
inline constexpr int Dialog_Scaling_X = 154;
inline constexpr int Grid_Scaling_X = 1416;
inline constexpr int Field_Scaling_X_Reference = 1418;
inline constexpr int Field_Scaling_X_Present = 1419;
inline constexpr int Field_Scaling_X_New = 1420;
inline constexpr int Check_Scaling_X_Manual = 1417;
inline constexpr int Dialog_Scaling_Y = 152;
inline constexpr int Grid_Scaling_Y = 1412;
inline constexpr int Field_Scaling_Y_Reference = 1413;
inline constexpr int Field_Scaling_Y_Present = 1414;
inline constexpr int Field_Scaling_Y_New = 1415;
inline constexpr int Check_Scaling_Y_Manual = 1411;
inline constexpr int Text_Select_Heading = 1008;
inline constexpr int Text_Select_Note = 1031;
// Dialog 143 "Shift profiles".
inline constexpr int Dialog_Shift = 143;
inline constexpr int Field_Shift_X = 1334;
inline constexpr int Field_Shift_Y = 1335;
inline constexpr int Field_Shift_Last_X = 1336;
inline constexpr int Field_Shift_Last_Y = 1337;

// Dialog 147 "Playing control".
inline constexpr int Dialog_Play = 147;
inline constexpr int Button_Play = 1348;
inline constexpr int Button_Pause = 1349;
inline constexpr int Button_Stop = 1350;
inline constexpr int Button_Step = 1354;
inline constexpr int Button_Play_Exit = 1351;
inline constexpr int Trackbar_Speed = 1347;
inline constexpr int Check_Auto_Repeat = 1353;
inline constexpr int Check_Reverse = 1355;
inline constexpr int Check_Keep = 1734;
inline constexpr int Progress_Play = 1221;
inline constexpr int Text_Play_File = 1315;
inline constexpr int Text_Play_Title = 1352;
inline constexpr int Text_Play_Temperature = 1735;
inline constexpr int Play_Timer = 1;

// Dialog 191 "Wavelengths for Spectral Lines".
inline constexpr int Dialog_Spectral = 191;
inline constexpr int Combo_Anode = 1712;
inline constexpr int Grid_Lambda = 1713;
inline constexpr int Text_Wavelength = 1008;

// The anode's K-alpha1, K-alpha2 and K-beta wavelengths (angstrom), rows 1 to 7 of the table.
struct Anode_Line {
  const char* symbol;
  float k_alpha1, k_alpha2, k_beta;
};
inline constexpr Anode_Line Anode_Lines[7] = {
    {"CR", 2.28988f, 2.29428f, 2.08480f}, {"FE", 1.93631f, 1.94043f, 1.75650f}, {"CU", 1.54059f, 1.54431f, 1.39220f},
    {"MO", 0.70932f, 0.71360f, 0.63225f}, {"AG", 0.55942f, 0.56380f, 0.49708f}, {"CO", 1.78919f, 1.79321f, 1.62083f},
    {"NI", 1.65805f, 1.66199f, 1.50017f}};
inline constexpr float Tungsten_L_Alpha1 = 1.4763f;

inline constexpr int Cmd_Spectral_Settings = 40222;
inline constexpr int Cmd_Spectral_Enable = 40220;
inline constexpr int Cmd_Spectral_Disable = 40221;
inline constexpr int Menu_Spectral_Lines = 40215;  // the popup, checked while the lines are on
inline constexpr int Cmd_Spectral_First_Line = 40216;  // K-alpha1; K-alpha2, K-beta and L-alpha1 (W) follow
inline constexpr int Cmd_Play = 40158;
inline constexpr int Cmd_Shift = 40141;
inline constexpr int Cmd_Offset = 40149;
inline constexpr int Cmd_Scaling_X = 40124;
inline constexpr int Cmd_Scaling_Y = 40115;
inline constexpr int Cmd_Show = 40023;
inline constexpr int Cmd_Sort = 40025;
inline constexpr int Cmd_Delete = 40037;
inline constexpr int Cmd_Normalize = 40026;
inline constexpr int Cmd_Admin_Regions = 40034;
inline constexpr int Cmd_Focus = 40036;
inline constexpr int Cmd_Insert_Regions = 40151;

// What each item of tree 1319 stands for, by the kit's item number (entry 0 unused): the profile and the region,
// region 0 the profile's own item and -1 its "No excluded regions" placeholder. Rebuilt with the tree, so that
// every profile keeps all its 100 regions distinct from the next profile's item.
std::vector<std::pair<int, int>>& Region_Tree_Items();

// Registers the dialogs of this module with the kit; the main window does it once before it opens.
void Register_Profile_Dialogs();
void Register_Profile_List_Dialogs();
void Register_Profile_Move_Dialogs();
void Register_Play_Dialog();
void Register_Spectral_Dialog();

// The tree of dialog 110 rebuilt from the store.
void Fill_Excluded_Regions_Tree();
// Dialog 110 until "Return" or its close box; each change is redrawn at once.
void Admin_Excluded_Regions();
// Dialog 121 with the limits proposed in either order. ierr 0 when OK stored the range in the ticked profiles
// (a full profile refused in its own box), -1 with "Cancelled" or the refusal in message.
void Insert_Excluded_Region(float x1, float x2, int& ierr, std::string& message);

// Dialog 119: which profiles and which curves of the PRF profile the 2-D plot draws; nothing without profiles.
void ShowProfile_Config();
// Dialog 142: the store reordered by temperature or by typed numbers at each "Apply".
void Sort_Profiles_Dialog();
// Grid 1290 of the open dialog 142 refilled from the store, custom(i) in the "Custom" column.
void Fill_Sort_Grid(const std::vector<float>& custom);
// Dialog 138: the ticked profiles removed after a confirmation, the store closed up behind the kept ones.
void Delete_Profiles();

// The selection family. manual true: the user keeps the mouse work, the ticks are left in selection for it;
// otherwise the typed values were applied to the ticked profiles. error with "Cancelled" or the refusal.
void Select_Offset_Align(bool& manual, vx::rt::Vec<int>& selection, bool& error, std::string& message);
void Select_Scaling_X(bool& manual, vx::rt::Vec<int>& selection, bool& error, std::string& message);
void Select_Scaling_Y(bool& manual, vx::rt::Vec<int>& selection, bool& error, std::string& message);
// The Y scaling's work once its values are read: y' = s y + c on the points and the limits of each profile i with
// selection(i) 1 (its first n entries) that has points.
void Scale_Selected_Y(const vx::rt::Vec<int>& selection, int n, float s, float c);
// Dialog 143: profile i moved by (i - 1) steps, the last shift undone first.
void Shift_Profiles(bool& error, std::string& message);

// Dialog 147: the loaded profiles shown one after another, by hand or by timer 1; the shown profiles and the
// twelve profile styles as they were when it closes.
void Play_Profiles();

// Dialog 191: profile 1's K-alpha1, K-alpha2 and K-beta wavelengths from the anode table or as typed; written
// only when all three pass their checks.
void Spectral_Line_Settings();

// Every profile's intensities and variances brought to one monitor through dialog 146.
void Normalize_By_Monitor(bool& error, std::string& message);
// Its work once the monitor is read: each profile's intensities scaled by norm / its monitor with their new span,
// the variances by the square of that factor; the monitors are left as they were.
void Normalize_To_Monitor(float norm);
// The view limits typed in dialog 193.
void Focus_Exact_Limits(bool& error, std::string& message);

// The menu commands of these dialogs, with their messages and redraw; false for a command of none of them.
bool Profile_Dialog_Command(int command);

}  // namespace vanex_dialogs
