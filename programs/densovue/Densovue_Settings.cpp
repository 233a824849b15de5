// The settings file is read as far as it is readable and never fails the start: whatever it does not give keeps
// its start value. Both files are written whole beside their names and renamed, so a failed write leaves the old one.
#include "Densovue_Settings.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "core/Densovue_Commands.hpp"
#include "Densovue_Level_Styles.hpp"
#include "core/Densovue_Settings_File.hpp"
#include "core/Densovue_State.hpp"
#include "Staged_Output.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Settings {

namespace K = vx::kit;
namespace DS = Densovue_State;


namespace {


// The value is fetched into a 512-character blank buffer and stripped at both ends, so a buffer
// that stays blank comes back as an empty string, which the callers test for.
std::string variable(std::string_view name) {
  std::string value(512, ' ');
  K::IOsVariable(name, value);
  return vx::rt::trim(vx::rt::adjustl(value));
}

// The separator goes in only between a non-empty folder and the name, and only when the folder
// does not end with it already. An empty folder therefore gives the bare name, a path relative to
// the current folder.
std::string joined(Densovue_Window::Session& session, std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != session.state.path_sep) out += session.state.path_sep;
  return out.append(name);
}

void write_failed(const std::string& file, const vx::rt::IoStatus& status) {
  ORVL_GUI_Messages::Show_Error_Message("Error writing the file " + file + ": " + Staged_Output::Cause(status));
}

// Unlike joined, a missing HOME gives an empty path and not a relative one; load_last_directory
// stops on that.
std::string home_file(Densovue_Window::Session& session, std::string_view tail) {
  const std::string home = variable("HOME");
  return home.empty() ? std::string() : joined(session, home, tail);
}

}  // namespace

// Version and date are registered without text because show_about_box fills them on each showing.
// The field numbers are what ties the two functions together.
void register_dialogs() {
  K::WDialogRegister(About_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Densovue Program";
    d.add(About_Label, K::Field_Kind::Label, "Densovue Program");
    d.add(About_Version, K::Field_Kind::Text);
    d.add(About_Date, K::Field_Kind::Text);
    d.add(About_Authors, K::Field_Kind::Group, "Authors");
    d.add(About_Authors_Text, K::Field_Kind::Label, "The Vardex Viduv developers");
    K::Field_Spec& ok = d.add(About_OK, K::Field_Kind::PushButton, "OK");
    ok.answer = K::IDOK;
    d.default_button = About_OK;
  });
}


// Besides giving the path, this sets state.settings_dir, which loading and saving read straight
// afterwards, so they must call it first. The variable named by var counts only under "WIND";
// elsewhere the folder is .vxsu under HOME, whatever var says.
std::string settings_file(Densovue_Window::Session& session, std::string_view var) {
  DS::Viewer_State& s = session.state;
  if (s.os_tag == "WIND") {
    s.settings_dir = variable(var);
    return s.settings_dir.empty() ? std::string("densovue.set") : joined(session, s.settings_dir, "densovue.set");
  }
  const std::string home = variable("HOME");
  s.settings_dir = home.empty() ? std::string(".vxsu") : joined(session, home, ".vxsu");
  return joined(session, s.settings_dir, "densovue.set");
}

void load_densovue_settings(Densovue_Window::Session& session, std::string_view var) {
  DS::Viewer_State& s = session.state;
  DS::Viewer_Settings& v = session.settings;
  const std::string file = settings_file(session, var);
  // The suite folder is set before the early returns below, since show_help_file needs it even
  // when there is no settings file.
  s.viduv_dir = s.os_tag == "WIND" ? s.settings_dir : variable("VARDEX");
  if (!vx::rt::file_exists(file)) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  parse_settings(in, v, s.os_tag == "UNIX");
  // A colour is one integer with its first component in the lowest byte: 0xFF8040 is handed over
  // as 64, 128, 255.
  K::IGrPaletteRGB(DS::Background_Index, v.background_colour & 0xFF, (v.background_colour >> 8) & 0xFF,
                   (v.background_colour >> 16) & 0xFF);
  K::IGrPaletteRGB(DS::Foreground_Index, v.foreground_colour & 0xFF, (v.foreground_colour >> 8) & 0xFF,
                   (v.foreground_colour >> 16) & 0xFF);
  // Only sets 2 and 3 replace the level styles; with another number the styles stay as they are
  // after parsing.
  if (v.colour_set == 2 || v.colour_set == 3) Densovue_Level_Styles::apply_colour_set(session, v.colour_set);
}

std::vector<std::string> settings_lines(Densovue_Window::Session& session) {
  // The two arguments pick the overload that works on plain settings, so this is no call of
  // itself.
  return Densovue_Settings::settings_lines(session.settings, session.state.os_tag == "UNIX");
}

void save_densovue_settings(Densovue_Window::Session& session, std::string_view var) {
  const std::string file = settings_file(session, var);
  // The folder may not exist on a first save. A kit error from making it is cleared, and the write
  // below is what tells the user of trouble.
  if (session.state.os_tag == "UNIX" && !K::IOsDirExists(session.state.settings_dir)) {
    K::IOsDirMake(session.state.settings_dir);
    K::init_err_kit();
  }
  const vx::rt::IoStatus st = Staged_Output::Write_Lines(file, settings_lines(session));
  if (!st.ok()) write_failed(file, st);
}

void load_last_directory(Densovue_Window::Session& session, std::string_view mode) {
  DS::Viewer_State& s = session.state;
  std::string folder_file, suite_file;
  if (s.os_tag == "WIND") {
    std::string dir = variable("VARDEX");
    // DENSOVUE is asked only when VARDEX gives nothing; with neither, no state is changed and
    // nothing is read or written.
    if (dir.empty()) dir = variable("DENSOVUE");
    if (dir.empty()) return;
    s.last_folder_dir = dir;
    folder_file = joined(session, dir, "densovue.dir");
    suite_file = joined(session, dir, "tvx.set");
  } else {
    folder_file = home_file(session, ".densovue_dir");
    suite_file = home_file(session, ".vxsu/tvx.set");
    if (folder_file.empty()) return;
    s.last_folder_dir = variable("HOME");
  }
  // Only the first letter after leading blanks matters, in either case, so "W" and " write" both
  // save. The default empty mode reads.
  const std::string m = vx::rt::lower(vx::rt::adjustl(mode));
  if (!m.empty() && m.front() == 'w') {
    const vx::rt::IoStatus st = Staged_Output::Write_Lines(folder_file, {vx::rt::trim(vx::rt::current_folder())});
    if (!st.ok()) write_failed(folder_file, st);
    return;
  }
  // The kit's error is cleared after the change, so a folder that no longer exists passes silently
  // and leaves no error for a later test of Err_Kit.
  auto go_to = [&s](const std::string& folder) {
    s.work_dir = folder;
    K::IOsDirChange(folder);
    K::init_err_kit();
  };
  // The suite's file has precedence: once it exists, the viewer's own folder file is not
  // consulted, even if no usable LastD line is found.
  if (vx::rt::file_exists(suite_file)) {
    std::ifstream in(suite_file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      // The file is opened in binary mode, so lines ended with CR LF keep their CR, which would
      // otherwise become part of the folder name.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("LastD") == std::string::npos) continue;
      const size_t eq = line.find('=');
      // From "LastDir = /data/run1" this takes "/data/run1". A line with nothing after the sign is
      // passed over and the search goes on; the first folder found ends it.
      const std::string folder = vx::rt::trim(vx::rt::adjustl(eq == std::string::npos ? line : line.substr(eq + 1)));
      if (folder.empty()) continue;
      go_to(folder);
      break;
    }
    return;
  }
  if (!vx::rt::file_exists(folder_file)) return;
  std::ifstream in(folder_file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Only the first line counts. A blank one leaves work_dir empty and the current folder
  // unchanged.
  s.work_dir = vx::rt::trim(line);
  if (!s.work_dir.empty()) go_to(s.work_dir);
}

void show_about_box() {
  // The dialog has to be loaded before its fields are filled, and it is unloaded once the modal
  // showing returns.
  K::WDialogLoad(About_Dialog);
  K::WDialogPutString(About_Version, Densovue_Main::Version);
  K::WDialogPutString(About_Date, About_Date_Text);
  K::WDialogFieldState(About_Version, K::FieldReadOnly);
  K::WDialogFieldState(About_Date, K::FieldReadOnly);
  K::WDialogShow(-1, -1, About_OK, K::DialogModal);
  K::WDialogUnload(About_Dialog);
}

void show_help_file(Densovue_Window::Session& session, bool check_blank) {
  const DS::Viewer_State& s = session.state;
  if (check_blank && vx::rt::trim(s.viduv_dir).empty()) return;
  // With check_blank false and a blank suite folder, joined yields a relative path, such as Html
  // and fourier.html joined by the separator.
  std::string file = s.os_tag == "WIND" ? joined(session, joined(session, s.viduv_dir, "Help"), "fourier.chm")
                                        : joined(session, joined(session, s.viduv_dir, "Html"), "fourier.html");
  if (file.size() > 512) file.resize(512);
  // Clearing first makes sure that an error found after the call belongs to this page; clearing
  // again at the end keeps it from being reported twice.
  K::init_err_kit();
  K::WHelpFile(file, session.settings.browser);
  // A page that cannot be shown is said: a help command that does nothing looks broken.
  if (K::Err_Kit) ORVL_GUI_Messages::Show_Error_Message(K::Err_Kit_Mess.trimmed());
  K::init_err_kit();
}

}  // namespace Densovue_Settings
