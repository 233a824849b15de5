// Every command state is set from the display state alone, never from the state it had: a view left in any way
// hands the next one its commands live.
#include "Densovue_View_States.hpp"

#include "Densovue_Plot_Commands.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_View_States {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace PW = Densovue_Plot_Window;

void show_view_commands(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  const bool sections = d.plot_kind != 4;
  // The section views' own commands: the iso-surface view has no layer, no overlay and no legend.
  for (int c : {PW::Cmd_Axis, PW::Cmd_Layer_Up, PW::Cmd_Layer_Down, PW::Cmd_Add_Layers, PW::Cmd_Animate, PW::Cmd_Atoms,
                PW::Cmd_Ascii, PW::Cmd_Legend, PW::Cmd_Plane, PW::Cmd_Foreground})
    K::WMenuSetState(c, K::ItemEnabled, sections ? 1 : 0);
  // The pointer reads a flat section; the 3-D contours draw no pointer and no overlay.
  K::WMenuSetState(PW::Cmd_Pointer, K::ItemEnabled, sections && d.plot_kind != 3 ? 1 : 0);
  K::WMenuSetState(PW::Cmd_Contour_3D, K::ItemEnabled, d.pointer || d.atoms ? 0 : 1);
  K::WMenuSetState(PW::Cmd_Perspective, K::ItemEnabled, 0);
  static constexpr int Items[4] = {PW::Cmd_Contour_2D, PW::Cmd_Filled_2D, PW::Cmd_Contour_3D, PW::Cmd_Iso_Surface};
  for (int k = 0; k < 4; ++k) K::WMenuSetState(Items[k], K::ItemChecked, k + 1 == d.plot_kind ? 1 : 0);
  K::WMenuSetState(PW::Cmd_Legend, K::ItemChecked, d.legends ? 1 : 0);
  K::WMenuSetState(PW::Cmd_Atoms, K::ItemChecked, d.atoms ? 1 : 0);
  K::WMenuSetState(PW::Cmd_Pointer, K::ItemChecked, d.pointer ? 1 : 0);
  // The 3-D views turn with the mouse; a flat one reads it only for the pointer.
  const int mouse = d.plot_kind == 3 || d.plot_kind == 4 || d.pointer ? 1 : 0;
  K::WMessageEnable(K::MouseButUp, mouse);
  K::WMessageEnable(K::MouseMove, mouse);
}

}  // namespace Densovue_View_States
