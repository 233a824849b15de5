// The view's kind picks its drawing; both draw into the plot bitmap and put it on the window.
#include "Densovue_Redraw.hpp"

#include "Densovue_Iso.hpp"
#include "Densovue_Sections.hpp"

namespace Densovue_Plot_Window {

void redraw(Densovue_Window::Session& session) {
  if (session.display.plot_kind == 4) Densovue_Iso::draw_iso_surface(session);
  else Densovue_Sections::draw_density_section(session);
}

}  // namespace Densovue_Plot_Window
