#include "window/vanex_plot_pending.hpp"

#include <map>
#include <string>

#include "kit/kit.hpp"
#include "vanex_profile_store.hpp"
#include "vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_plot_pending {
namespace {
std::map<std::string, int, std::less<>>& counts() {
  static std::map<std::string, int, std::less<>>& c = *new std::map<std::string, int, std::less<>>;
  return c;
}
void note(std::string_view routine) { ++counts()[std::string(routine)]; }
}  // namespace

int Calls(std::string_view routine) {
  const auto it = counts().find(routine);
  return it == counts().end() ? 0 : it->second;
}
void Clear_Calls() { counts().clear(); }

}  // namespace vanex_plot_pending

namespace vanex_window_calls {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
using vanex_plot_pending::note;

// The store decides the mode as the plots will: one profile "single" with the tools off, several "multi".
void Plot_ReMake() {
  note("Plot_ReMake");
  P::Recompute_PRF_State();
  if (P::nperfiles <= 0) {
    Draw_Start_Screen();
  } else if (P::nperfiles == 1) {
    Set_Tool_Menu_State(0);
    Set_Mode_Single();
  } else {
    Set_Mode_Multi();
  }
}
void Plot_Current_Mode() {
  note("Plot_Current_Mode");
  if (P::nperfiles <= 0) Draw_Start_Screen();
}
void Refresh_Plot_Window() {
  note("Refresh_Plot_Window");
  if (W::Main_Window_Bitmap == 0) return;
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(W::Main_Window_Bitmap);
}
void plot_graph2d(int, float, float, float, float) { note("plot_graph2d"); }
void MouseMovement_graph2d() { note("MouseMovement_graph2d"); }
void MouseMovement_DragPlot() { note("MouseMovement_DragPlot"); }
void MouseMovement_SelExclReg() { note("MouseMovement_SelExclReg"); }
void MouseMovement_OffsetAlign() { note("MouseMovement_OffsetAlign"); }
void MouseMovement_ScalingY() { note("MouseMovement_ScalingY"); }
void MouseMovement_ScalingX() { note("MouseMovement_ScalingX"); }
void MouseMovement_graph2dcontour() { note("MouseMovement_graph2dcontour"); }
void MouseMovement_graph3d() { note("MouseMovement_graph3d"); }
void ihand_winqvprf() { note("ihand_winqvprf"); }

}  // namespace vanex_window_calls
