// The launcher's session as its window keeps it: the settings read at start and written at exit or on request.
#include "Suitebar_Session.hpp"

#include <string>

#include "Staged_Output.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace K = vx::kit;

// The members of this type can be named in this source file alone, because it is defined here and
// not in the header. Other modules get the writable references through session() and
// window_state().
struct Suitebar_Settings::Session_Access {
  static constexpr Session_Values& Values = Session_Store::Values;
  static constexpr Window_Values& Window = Window_Store::Values;
};

namespace Suitebar_Settings {

Session_Values& session() { return Session_Access::Values; }
Window_Values& window_state() { return Session_Access::Window; }

void set_default_settings() {
  System_Facts system;
  // A system that is neither Windows nor Linux ends up tagged "MACO", so the later tests need no
  // fourth case.
  if (K::WInfoOpSystem(1) == K::OsWindows) system.os_tag = "WIND";
  else if (K::WInfoOpSystem(2) == K::OsLinux) system.os_tag = "LINU";
  else system.os_tag = "MACO";
  system.separator = K::IOsSeparator();
  system.vardex = vx::rt::get_environment_variable("VARDEX");
  system.home = vx::rt::get_environment_variable("HOME");
  session().settings = default_settings(system);
}

void read_viduv_settings() {
  // The defaults come first because they supply the settings file's path and the separator used
  // while reading it. Keys the file lacks keep these values.
  set_default_settings();
  Viduv_Settings& s = session().settings;
  const std::string file = s.settings_file.trimmed();
  if (file.empty()) {
    vx::rt::write_line(6, " => HOME is not set: the toolbar settings are neither read nor saved");
  } else if (vx::rt::file_exists(file)) {
    read_settings_file(file, s, session().job);
  }
  derive_folders(s);
}

bool write_viduv_settings(std::string_view caller) {
  Viduv_Settings& s = session().settings;
  const std::string file = s.settings_file.trimmed();
  if (file.empty()) {
    vx::rt::write_line(6, " => HOME is not set: the toolbar settings are neither read nor saved");
    return false;
  }
  // On Windows the file lies in the suite folder itself. Elsewhere its own folder may not exist
  // yet: for "/home/u/.vxsu/tvx.set" the text before the last separator, "/home/u/.vxsu", is
  // created.
  if (s.os_tag != "WIND") {
    const std::string folder = file.substr(0, file.rfind(s.separator));
    if (!vx::rt::directory_exists(folder)) vx::rt::make_directory(folder);
  }
  // Must precede settings_lines(), which writes this field as the LastDirectory line.
  s.last_directory = vx::rt::current_folder();
  const vx::rt::IoStatus st = Staged_Output::Write_Lines(file, settings_lines(s));
  if (!st.ok()) {
    const std::string message = "The file " + file + " could not be written";
    vx::rt::write_line(6, " => " + message + ": " + Staged_Output::Cause(st));
    ORVL_GUI_Messages::Show_Error_Message(message);
    return false;
  }
  // The save at exit passes an empty caller and so closes without a box.
  if (caller.size() >= 10 && caller.substr(0, 10) == "dialog_box")
    ORVL_GUI_Messages::Show_Info_Message(" Preferences have been saved in " + file + " setting file");
  return true;
}

}  // namespace Suitebar_Settings
