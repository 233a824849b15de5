// The main window's dialogs on the loaded profiles: their excluded regions, normalisation by monitor and exact view limits.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

inline constexpr int Cmd_Normalize = 40026;
inline constexpr int Cmd_Admin_Regions = 40034;
inline constexpr int Cmd_Focus = 40036;
inline constexpr int Cmd_Insert_Regions = 40151;

// What each item of tree 1319 stands for, by the kit's item number (entry 0 unused): the profile and the region,
// region 0 the profile's own item and -1 its "No excluded regions" placeholder. Rebuilt with the tree, so that
// every profile keeps all its 100 regions distinct from the next profile's item.
inline std::vector<std::pair<int, int>> Region_Tree_Items{};

// Registers the dialogs of this module with the kit; the main window does it once before it opens.
void Register_Profile_Dialogs();

// The tree of dialog 110 rebuilt from the store.
void Fill_Excluded_Regions_Tree();
// Dialog 110 until "Return" or its close box; each change is redrawn at once.
void Admin_Excluded_Regions();
// Dialog 121 with the limits proposed in either order. ierr 0 when OK stored the range in the ticked profiles
// (a full profile refused in its own box), -1 with "Cancelled" or the refusal in message.
void Insert_Excluded_Region(float x1, float x2, int& ierr, std::string& message);

// Every profile's intensities and variances brought to one monitor through dialog 146.
void Normalize_By_Monitor(bool& error, std::string& message);
// The view limits typed in dialog 193.
void Focus_Exact_Limits(bool& error, std::string& message);

// The menu commands of these dialogs, with their messages and redraw; false for a command of none of them.
bool Profile_Dialog_Command(int command);

}  // namespace vanex_dialogs
