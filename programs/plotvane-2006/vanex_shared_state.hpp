// The plotting program's main-window state that the data layer and the tools read and write and the main window draws.
#pragma once

#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_shared_state {

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_List_Points = 300;

// "none", "single", "multi", "calculation", "graph2dcontour", "graph3d", "graph3dsurf".
inline vx::rt::Text<20> Plot_Mode{"none"};
// Limits of the drawn window, x in the window's x-space.
inline float Plot_Xmin = 0.0f;
inline float Plot_Xmax = 0.0f;
inline float Plot_Ymin = 0.0f;
inline float Plot_Ymax = 0.0f;
// Written by Set_Axis_Labels, drawn by the plots.
inline vx::rt::Text<40> X_Axis_Title{};
inline vx::rt::Text<40> Y_Axis_Title{};
// Some loaded profile has a scattering variable other than profile 1's.
inline bool Different_Scat_Var = false;
// Per-profile display: the 2-D plot draws the calculated curve of slot i when Show_Calculated(i) is true.
inline vx::rt::FVec<bool, Max_Profiles> Show_Calculated{};
inline vx::rt::Text<50> Multi_Plot_Title{"Plot multi file"};
// The store holds runs of one instrument: monitor normalisation is allowed.
inline bool Uniform_Profiles = false;
// The raw-data opener corrects the detector efficiencies.
inline bool Efficiency_Correction = false;
// 1 single peaks, 2 Cu-K alpha, 3 Mo-K alpha, 4 Co-K alpha doublets.
inline int Peak_Type = 1;

// The selected peaks, in ascending x, in the window's x-space.
struct Peak_List_Record {
  int n = 0;
  vx::rt::FVec<float, Max_List_Points> pos{};
  vx::rt::FVec<float, Max_List_Points> intensity{};
  vx::rt::FVec<float, Max_List_Points> background{};
};
inline Peak_List_Record Peak_List{};
// The background points of profile 1, in ascending x.
struct Background_List_Record {
  int n = 0;
  vx::rt::FVec<float, Max_List_Points> x{};
  vx::rt::FVec<float, Max_List_Points> y{};
};
inline Background_List_Record Background_Points{};
// The reflection marks of the HKL generation tool.
struct HKL_Mark {
  float pos = 0.0f;
  float intensity = 0.0f;
  vx::rt::Text<30> label{};
};
inline int N_HKL_Marks = 0;
inline vx::rt::Vec<HKL_Mark> HKL_Marks{};

// 0 none, 1 profile fitting, 2 peak detection, 3 background detection, 4 HKL generation.
inline int Tool_State = 0;
inline int Mouse_Mode = 0;
inline bool Fresh_Peaks = false;
inline bool Job_Prepared = false;
inline bool Fitted_State = false;

// The PRF display switches of the "GRAPH SHOW" dialog and the PRF plot's layout.
inline bool Show_Ycalc = true;
inline bool Show_Difference = true;
inline bool Show_Reflexions = true;
inline bool Show_Background = false;
inline float PRF_Difference_Base = 0.0f;   // lowest observed or calculated value minus 0.14 of the range
inline float PRF_Difference_Range = 0.0f;  // 0.14 of the range
inline constexpr int Max_Mark_Phases = 16;
inline int N_Reflection_Phases = 1;
inline vx::rt::FVec<float, Max_Mark_Phases> Reflection_Mark_Base{};    // per phase: 0.14 x range x 18/28 for 1
inline vx::rt::FVec<float, Max_Mark_Phases> Reflection_Mark_Height{};  // per phase: 0.14 x range x 11/28 for 1

// Most recent first, "-" for an empty entry.
inline vx::rt::FVec<vx::rt::Text<200>, 5> RecentFiles{vx::rt::Text<200>{"-"}, vx::rt::Text<200>{"-"},
                                                       vx::rt::Text<200>{"-"}, vx::rt::Text<200>{"-"},
                                                       vx::rt::Text<200>{"-"}};
inline char PathSep = '/';
// Ends with PathSep.
inline vx::rt::Text<512> Working_Folder{};

// The main window's menu is open: its command states may be set through the kit.
inline bool Main_Menu_Open = false;
// The message the loop took last (its window, or the number of a modeless dialog), read by the handlers.
inline int Message_Type = 0;
inline vx::kit::Win_Message Message{};
// Handles of the Quick View PRF window and of the child window that Close_Child_On_Request serves.
inline int Quick_View_Window = 40;
inline int Child_Window = 41;

// ---- data layer 2: the file commands ----
// The "shown" marks of the profile list (dialog 119 "GRAPH SHOW"): the exports take the lowest marked profile.
inline vx::rt::FVec<bool, Max_Profiles> Profile_Shown{};

// ---- data layer 8: sums, efficiency correction, shifts and multipliers, smoothing ----
// The running totals of the multiply dialog by store position (1..2000), kept for the whole run: the sum of the x
// shifts and the product of the y multipliers applied there.
inline vx::rt::FVec<float, Max_Profiles> xshift_total{};
inline vx::rt::FVec<float, Max_Profiles> ymult_total = [] {
  vx::rt::FVec<float, Max_Profiles> t{};
  for (int i = 1; i <= Max_Profiles; ++i) t(i) = 1.0f;
  return t;
}();
// The kit's bitmap of the main window's picture, kept by the main window (0 while it keeps none); the smoothing
// dialog puts it back at each repaint request.
inline int Main_Window_Bitmap = 0;

}  // namespace vanex_shared_state
