// The pictures are the screen's drawing made again inside the kit's hard copy, so that paper and files show what
// the window shows. Off Windows the vector picture file is the kit's SVG, in place of a Windows metafile.
#include "Densovue_Export.hpp"

#include <algorithm>
#include <cmath>

#include "Densovue_Redraw.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "core/Densovue_Text_Maps.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "Densovue_Window_Session.hpp"
#include "Staged_Output.hpp"

namespace Densovue_Export {

namespace K = vx::kit;
namespace DS = Densovue_State;

namespace {

constexpr int Select_Flags = 3;
// The packed colour (red + 256 green + 65536 blue) up to which a background counts as dark and is printed.
constexpr int Dark_Background = 4013372;

// The device, the picture's size (the window's shape, as large as the page or a file allows) and the page's colour,
// all set before any file dialog.
void set_up(Densovue_Window::Session& session, int device) {
  K::IGrHardcopySelect(1, device);
  const int w = K::WInfoGrTarget(1), h = K::WInfoGrTarget(2);
  if (w > 0 && h > 0) {
    double s = 0.0;
    if (device == K::HardcopyPrinter) {
      const double page = std::min(K::InfoGrHardcopy(91), K::InfoGrHardcopy(92));
      s = std::min(page / w, page / h);
    } else {
      s = std::min(K::InfoGrHardcopy(101) / double(w), K::InfoGrHardcopy(102) / double(h));
    }
    K::IGrHardcopyOptions(1, static_cast<int>(std::lround(w * s)));
    K::IGrHardcopyOptions(2, static_cast<int>(std::lround(h * s)));
  }
  // A dark screen's white frame, labels and light contours would vanish on white paper.
  if (session.display.background_rgb <= Dark_Background) K::IGrHardcopyOptions(6, 2);
}

// The file dialog with the proposed name; blank when it was not ended with OK, else the name with its extension.
std::string choose_file(Densovue_Window::Session& session, std::string_view extension) {
  std::string file = proposed_name(session, extension);
  file.resize(DS::Name_Width, ' ');
  const std::string filter = std::string("Fourier Graphic File|*.").append(extension).append("|");
  K::WSelectFile(filter, Select_Flags, file, File_Title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return {};
  const std::size_t end = file.find_last_not_of(' ');
  if (end == std::string::npos) return {};
  return with_extension(file.substr(0, end + 1), extension);
}

// The view drawn again between the hard copy's start and its end.
void draw_into_hardcopy(Densovue_Window::Session& session, const std::string& name) {
  K::IGrHardcopy(name);
  session.picture.hardcopy_drawing = true;
  Densovue_Plot_Window::redraw(session);
  session.picture.hardcopy_drawing = false;
  K::IGrHardcopy("S");
}

// A picture file is drawn under its work name and renamed over its name only when whole: a failed export leaves
// the old file as it was, and says why.
void export_to_file(Densovue_Window::Session& session, const std::string& name) {
  const std::string work = Staged_Output::Work_Name(name);
  K::init_err_kit();
  draw_into_hardcopy(session, work);
  const bool written = !K::Err_Kit && vx::rt::file_exists(work);
  const std::string why = K::Err_Kit ? std::string(K::Err_Kit_Mess.trimmed()) : std::string("nothing was written");
  K::init_err_kit();
  if (written && (work == name || vx::rt::rename_file(work, name))) return;
  if (work != name) vx::rt::remove_file(work);
  ORVL_GUI_Messages::Show_Error_Message("Error writing the file " + name + ": " + (written ? "it cannot be renamed" : why));
}

}  // namespace

std::string proposed_name(Densovue_Window::Session& session, std::string_view extension) {
  const std::string& code = session.state.code;
  const std::size_t first = code.find_first_not_of(' ');
  const std::string stem = first == std::string::npos ? std::string("densovue")
                                                       : code.substr(first, code.find_last_not_of(' ') - first + 1);
  return std::string(stem).append(".").append(extension);
}

std::string with_extension(std::string_view name, std::string_view extension) {
  std::string out(name.substr(0, name.find_last_not_of(' ') + 1));
  const std::size_t slash = out.find_last_of("/\\");
  const std::size_t dot = out.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.resize(dot + 1);
  else out.append(".");
  return out.append(extension);
}

void print_view(Densovue_Window::Session& session) {
  set_up(session, K::HardcopyPrinter);
  draw_into_hardcopy(session, "");
}

void export_metafile(Densovue_Window::Session& session) {
  set_up(session, K::HardcopySvg);
  const std::string name = choose_file(session, "svg");
  if (!name.empty()) export_to_file(session, name);
}

void export_postscript(Densovue_Window::Session& session) {
  set_up(session, K::HardcopyPostScript);
  const std::string name = choose_file(session, "ps");
  if (!name.empty()) export_to_file(session, name);
}

void export_section_ascii(Densovue_Window::Session& session) {
  const std::string name = choose_file(session, "asc");
  if (name.empty()) return;
  // The writer opens the text-map name; the input's own text map name is given back after it.
  std::string& target = session.state.text_map_file;
  const std::string kept = target;
  target = name;
  Densovue_Window::show_failure(Densovue_Text_Maps::write_section_text_file(session));
  target = kept;
}

}  // namespace Densovue_Export
