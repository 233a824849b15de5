#include "window/vanex_initialize.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/stop.hpp"

struct vanex_initialize::Start_Access {
  static constexpr Start_Configuration& Values = Start_Configuration_Record::Values;
};

namespace vanex_initialize {

namespace K = vx::kit;
namespace C = vanex_configuration;
namespace W = vanex_shared_state;
using vanex_preferences::Preferences;

namespace {

Start_Configuration& V = Start_Access::Values;

// One line of a settings file cut to width: a binary file, a long line or a missing last line feed cannot overrun
// or end the reading early. False at the end of the file.
bool read_line(std::istream& in, std::string& s, size_t width) {
  if (!std::getline(in, s)) return false;
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (s.size() > width) s.resize(width);
  return true;
}

bool is_folder(std::string_view f) { return !vx::rt::trim(f).empty() && K::IOsDirExists(vx::rt::trim(f)); }

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

void change_to(std::string_view folder) {
  const std::string f = vx::rt::trim(folder);
  if (f.empty()) return;
  // A value that is not a folder leaves the start folder; the kit keeps the failure.
  K::IOsDirChange(f);
}

void drop_last_separator(vx::rt::TextRef folder) {
  std::string f = vx::rt::trim(folder.view());
  if (f.size() > 1 && f.back() == W::State().PathSep) {
    f.pop_back();
    folder = f;
  }
}

// "tvx.set": the first key line whose first five letters read "LASTD" in capitals names the folder after its "=".
// False when a file that is there cannot be opened: the start-up reads no further settings.
bool read_last_directory(const std::string& settings) {
  const std::string tvx = settings + W::State().PathSep + "tvx.set";
  const std::string dir = settings + W::State().PathSep + "plotvane.dir";
  if (is_file(tvx)) {
    std::ifstream in(tvx, std::ios::binary);
    if (!in.is_open()) return false;
    std::string s;
    while (read_line(in, s, 132)) {
      if (s.empty() || s[0] == '!' || s[0] == ' ') continue;
      if (vx::rt::upper(s.substr(0, 5)) != "LASTD") continue;
      const size_t eq = s.find('=');
      V.Last_Directory = eq == std::string::npos ? s : s.substr(eq + 1);
      if (!V.Last_Directory.blank()) change_to(V.Last_Directory.view());
      break;
    }
  } else if (is_file(dir)) {
    std::ifstream in(dir, std::ios::binary);
    if (!in.is_open()) return false;
    std::string s;
    if (read_line(in, s, 512)) {
      V.Last_Directory = s;
      if (!V.Last_Directory.blank()) change_to(V.Last_Directory.view());
    }
  }
  return true;
}

// "vardex.dir": line 1 a folder, line 2 a control file, bare or with its folder.
void read_control_file(const std::string& settings) {
  const std::string path = settings + W::State().PathSep + "vardex.dir";
  if (!is_file(path)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return;
  std::string line1, line2;
  if (!read_line(in, line1, 512)) line1.clear();
  V.Current_Control_File = line1;
  const bool has_line2 = read_line(in, line2, 132);
  const std::string second = vx::rt::trim(line2);
  if (!has_line2 || second.empty())
    V.Current_Control_File = "";
  else if (second.find(W::State().PathSep) != std::string::npos)
    V.Current_Control_File = second;
  else
    V.Current_Control_File = vx::rt::trim(line1) + second;
}

}  // namespace

const char* System_Code() {
  const int kind = K::WInfoOpSystem(1);
  if (kind == K::OsWindows) return "WIND";
  if (kind == K::OsUnix) return K::WInfoOpSystem(2) == K::OsLinux ? "LINU" : "MACO";
  return "UNKN";
}

void init_configure() {
  C::Set_Program_Identity("Plotvane-2006", "Version: 0.50", "June 2013");
  V.About_Texts.subtitle_1 = "a Powder Diffraction graphic tool";
  V.About_Texts.subtitle_2 = "for Windows, Linux and MacOS";
  V.About_Texts.makers = "The Vardex Viduv developers";
  V.About_Texts.web_site = "https://vardex-viduv.org";
  V.About_Texts.download = "https://vardex-viduv.org/download";
  V.About_Texts.contact = "developers@vardex-viduv.org";
  // The window size and start-screen colours, and the outside programs' commands of this system below.
  vanex_preferences::Set_Start_Up_Preferences();

  C::Set_OS_Tag(System_Code());
  if (C::State().OS_Tag == "UNKN") {
    ORVL_GUI_Messages::Show_Error_Message("Fault: Unknown Operating System ");
    vx::rt::stop(0);
  }
  const bool windows = C::State().OS_Tag == "WIND";
  const bool mac = C::State().OS_Tag == "MACO";
  W::Set_Path_Separator(windows ? '\\' : '/');
  V.End_Of_Line = "\r\n";
  V.File_Explorer = windows ? "explorer.exe" : mac ? "open ." : "gnome-open";
  V.Terminal_Program = windows ? "cmd.exe" : "xterm";
  vanex_preferences::Outside_Commands commands;
  commands.web_navigator = windows ? "C:\\Program Files\\Internet Explorer\\iexplore.exe"
                           : mac   ? "open -a firefox"
                                   : "firefox";
  commands.pdf_reader = windows ? "" : mac ? "open -a acroread" : "acroread";
  commands.cif_viewer = "";
  commands.ps_viewer = "";
  commands.console_prefix = windows ? "cmd /t:0e /c" : "xterm -e";
  commands.text_editor = windows ? "notepad.exe" : mac ? "bbedit" : "gedit";
  commands.archive_command = windows ? "7zFM" : mac ? "" : "gzip";
  vanex_preferences::Set_Outside_Commands(commands);
  static constexpr const char* windows_names[12] = {
      "vardexw.exe", "ctlpad.exe", "strucvue.exe", "gdistangle.exe", "gmodefind.exe", "densovue.exe",
      "wdicvol06.exe", "vecscan.exe", "wtreor90.exe", "Runpull", "wito15.exe", "Quorpel"};
  static constexpr const char* unix_names[12] = {"vardexw",  "ctlpad",   "strucvue", "gdistangle",
                                                 "gmodefind", "densovue", "dicvol06", "vecscan",
                                                 "treor90",  "Runpull",  "ito15",    "Quorpel"};
  for (int i = 1; i <= 12; ++i) V.Viduv_Programs(i) = windows ? windows_names[i - 1] : unix_names[i - 1];
  // The environment page shows entry 1 as the engine's program.
  vanex_preferences::Set_Engine_Program(V.Viduv_Programs(1).view());
  W::Set_Clipboard_Loaded(false);

  vx::rt::Text<512> here;
  K::IOsDirName(here);
  C::Set_Start_Folder(here.view());
  const std::string version(C::State().Program_Version.view());
  const size_t dot = version.rfind('.');
  if (dot == std::string::npos || dot == 0) vx::rt::stop("Fault: /vanex_initialize/init_configure/03 bad setfilename");
  C::Set_Preferences_File_Name(C::Preferences_Name_From_Version(version));
  auto recent = W::State().RecentFiles;
  for (int i = 1; i <= 5; ++i) recent(i) = "-";
  W::Take_Recent_Files(recent);
}

void Init_Directories() {
  vx::rt::Text<512> engine_folder = Preferences().vardex_path;
  if (!is_folder(engine_folder.view())) {
    K::IOsVariable("VARDEX", engine_folder);
    if (!is_folder(engine_folder.view())) engine_folder = "";
  }
  vanex_preferences::Set_Suite_Folder(engine_folder.view());
  // The settings folder: the suite folder on Windows, $HOME/.vxsu elsewhere, made before any file is read there.
  // Without HOME there is none: no folder is made at the root, nothing is read, the defaults stay.
  std::string settings;
  if (C::State().OS_Tag == "WIND") {
    settings = engine_folder.trimmed();
  } else if (C::Make_Settings_Folder()) {
    settings = C::Settings_Folder();
  }
  V.Current_Control_File = "";
  V.Current_Data_File = "";
  V.Last_Directory = "";
  if (!engine_folder.blank()) {
    drop_last_separator(engine_folder);
    vanex_preferences::Set_Suite_Folder(engine_folder.view());
    if (settings.size() > 1 && settings.back() == W::State().PathSep) settings.pop_back();
    if (!settings.empty()) {
      if (read_last_directory(settings)) read_control_file(settings);
    }
  }
  // The working folder the data layer writes its work files in, ending with the separator.
  vx::rt::Text<512> here;
  K::IOsDirName(here);
  std::string w = here.trimmed();
  if (w.empty() || w.back() != W::State().PathSep) w += W::State().PathSep;
  W::Set_Working_Folder(w);
}

void Set_Current_Control_File(std::string_view name) { V.Current_Control_File = name; }

void Set_Current_Data_File(std::string_view name) { V.Current_Data_File = name; }

}  // namespace vanex_initialize
