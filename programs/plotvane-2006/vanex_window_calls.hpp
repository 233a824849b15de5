// The main-window routines that the plotting program's data layer and tools call; the main window defines them at link time.
#pragma once

#include <optional>

#include "core/vanex_profile_store.hpp"

namespace vanex_window_calls {

// Recomputes the PRF state, the different-variables flag and the plot limits from the store, then redraws.
void Plot_ReMake();
// Redraws in the present plot mode within the present limits.
void Plot_Current_Mode();
// Puts the last picture back with the marks of the active tool; nothing is recomputed.
void Refresh_Plot_Window();
// The 2-D plot of the given profiles 1..n within the given limits (vanex_profile_store::Loaded() at the callers).
void plot_graph2d(const vanex_profile_store::Loaded_Profiles& profiles, int n, float xmin, float xmax, float ymin,
                  float ymax);
// The five recent-file items of the File menu from vanex_shared_state::State().RecentFiles.
void Update_Recent_Files_Menu();
// Plot mode "single" and its menu states; without an argument the fitting tool is reset as well.
void Set_Mode_Single(std::optional<int> keep_fit = std::nullopt);
void Set_Mode_Multi();
void Set_Mode_Graph2dContour();
void Set_Mode_Graph3d();
void Set_Mode_Graph3dSurf();
// The empty window: menu states, mouse mode 0, no profiles, xspace "----", plot mode "none", blank titles.
void Set_Mode_None();
// The tools off and the window in mode "calculation": Set_Tool_Menu_State(0).
void Set_Mode_Calculation();
// Stores the tool state (0..4), sets the menu states for it and leaves the window in mode "calculation".
void Set_Tool_Menu_State(int state);
// The work data of the profile-fitting tool cleared (30 cycles, no range, no peaks, not started, not done).
void Reset_Fitting_State();
void Draw_Start_Screen();
// Clears every profile of the store and the per-profile display tables, the marks and the tool state.
void Reset_Main_Window();

// The mouse routines of the plot area, by plot mode and mouse mode; each reads the message's kind itself.
void MouseMovement_graph2d();
void MouseMovement_DragPlot();
void MouseMovement_SelExclReg();
void MouseMovement_OffsetAlign();
void MouseMovement_ScalingY();
void MouseMovement_ScalingX();
void MouseMovement_graph2dcontour();
void MouseMovement_graph3d();

// The message handlers of the loop; each reads the message from vanex_loop_message::State().Message_Type and Message.
void Ihand_WinRoot();
void ihand_winqvprf();
void Close_Child_On_Request();
void Clipboard_Dialog_Handler();

}  // namespace vanex_window_calls
