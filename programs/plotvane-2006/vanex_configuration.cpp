/*
 * Fills the shared program identity, settings file name and folder names at start-up, and finds or
 * creates the per-user settings folder. init_configure must run before the folder functions, which
 * join and trim paths with the separator it sets.
 */
#include "vanex_configuration.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "vanex_preferences.hpp"
#include "vanex_shared_state.hpp"

namespace vanex_configuration {

namespace W = vanex_shared_state;

// Takes one character before the last dot and up to two after it: "Version: 0.50" gives
// "vaneq050.set", and a version without a dot gives "vaneq.set".
std::string Preferences_Name_From_Version(std::string_view version) {
  const std::string v = vx::rt::trim(version);
  const size_t dot = v.rfind('.');
  std::string name = "vaneq";
  if (dot != std::string::npos) {
    if (dot > 0) name += v[dot - 1];
    name += v.substr(dot + 1, 2);
  }
  name += ".set";
  return name.substr(0, 20);
}

void init_configure() {
  Program_Name = "Plotvane-2006";
  Program_Version = "Version: 0.50";
  Program_Date = "December 2012";
  // The build runs on Linux; the other tags are the Windows and macOS builds'.
  OS_Tag = "LINU";
  W::PathSep = '/';
  Preferences_File_Name = Preferences_Name_From_Version(Program_Version.view());
  vanex_preferences::Set_Start_Up_Preferences();
  for (int i = 1; i <= 5; ++i) W::RecentFiles(i) = "-";
}

void Init_Directories() {
  const char* vardex = std::getenv("VARDEX");
  Suite_Folder = vardex ? vardex : "";
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  if (here.empty() || here.back() != W::PathSep) here += W::PathSep;
  W::Working_Folder = here;
}

std::string Settings_Folder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == W::PathSep) folder.pop_back();
  // A home of "/" is emptied so that the result is "/.vxsu", not "//.vxsu".
  if (folder == std::string(1, W::PathSep)) folder.clear();
  return folder + W::PathSep + ".vxsu";
}

bool Make_Settings_Folder() {
  const std::string folder = Settings_Folder();
  if (folder.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  // Only the user reads the settings: the commands of outside programs are kept there.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST also arises when a plain file has the name, so only a directory counts as success.
  return std::filesystem::is_directory(folder, ec);
}

}  // namespace vanex_configuration
