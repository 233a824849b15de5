// The start values are the viewer's own; the listing window alone outlives an Open.
#include "Densovue_Frame.hpp"

#include <string>

#include "kit/kit.hpp"
#include "rt/text.hpp"
#include "core/Densovue_Commands.hpp"

namespace Densovue_Main {

namespace K = vx::kit;
namespace DS = Densovue_State;

void show_current_file(std::string_view name) {
  K::WindowSelect(0);
  K::WindowOutStatusBar(2, std::string("File: ").append(vx::rt::trim(name)));
}

void init_viewer_state(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  const int listing = s.listing_window;
  s = DS::Viewer_State{};
  // The listing window outlives an Open: it is the program's, not the job's.
  s.listing_window = listing;
  s.os_tag = K::WInfoOpSystem(1) == K::OsWindows ? "WIND" : "UNIX";
  s.path_sep = K::IOsSeparator();
  session.instructions = DS::Fourier_Instructions{};
  session.instructions.title = "****---- Densovue Program ----****";
  session.map.map_limits = {};
  session.map.grid_step = {};
}

void init_display_state(Densovue_Window::Session& session) {
  session.display = DS::Display_State{};
  reset_graphics_area();
}

void reset_graphics_area() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
}

void draw_title_picture() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  K::IGrColour("Blue");
  // Centred on their places: the first line is wider than the half of the window it would have from the left.
  K::IGrCharJustify("C");
  K::WGrTextFont(K::FontMono, K::TextItalic | K::TextBold, 0.04, 0.1);
  K::WGrTextString(0.5, 0.6, std::string(Main_Title).append(" ").append(Version));
  K::WGrTextFont(K::FontMono, K::TextBold, 0.018, 0.05);
  K::WGrTextString(0.5, 0.5, "A graphical tool for Fourier Maps");
  K::WGrTextString(0.5, 0.45, "(X-ray & Neutron Data)");
  K::IGrCharJustify("L");
  K::WGrTextFont(K::FontSans, 0, 0.013333, 0.04);
  K::IGrColour("Black");
}

}  // namespace Densovue_Main
