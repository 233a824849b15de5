/*
 * Keeps the facts fixed at program start and works out where the settings live. The setters write
 * through V, while other code reads the same record through State(). The folder routines build
 * their path afresh from HOME and the shared path separator on each call, so that separator must
 * be set before them.
 */
#include "core/vanex_configuration.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/vanex_shared_state.hpp"

struct vanex_configuration::Configuration_Access {
  static constexpr Configuration_State& Values = Configuration_Record::Values;
};

namespace vanex_configuration {

namespace {
Configuration_State& V = Configuration_Access::Values;
}  // namespace

namespace W = vanex_shared_state;

std::string Preferences_Name_From_Version(std::string_view version) {
  const std::string v = vx::rt::trim(version);
  const size_t dot = v.rfind('.');
  std::string name = "vaneq";
  // Without a dot the name is plain "vaneq.set". Only one character before the dot counts, so
  // "10.25" gives "vaneq025.set".
  if (dot != std::string::npos) {
    if (dot > 0) name += v[dot - 1];
    name += v.substr(dot + 1, 2);
  }
  name += ".set";
  return name.substr(0, 20);
}

std::string Settings_Folder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == W::State().PathSep) folder.pop_back();
  // The loop above leaves a lone separator standing; clearing it gives "/.vxsu" rather than
  // "//.vxsu".
  if (folder == std::string(1, W::State().PathSep)) folder.clear();
  return folder + W::State().PathSep + ".vxsu";
}

bool Make_Settings_Folder() {
  const std::string folder = Settings_Folder();
  if (folder.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  // Only the user reads the settings: the commands of outside programs are kept there.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST can also mean an ordinary file of that name, so the folder is checked once more.
  return std::filesystem::is_directory(folder, ec);
}

void Set_Program_Identity(std::string_view name, std::string_view version, std::string_view date) {
  V.Program_Name = name;
  V.Program_Version = version;
  V.Program_Date = date;
}

void Set_OS_Tag(std::string_view tag) { V.OS_Tag = tag; }

void Set_Start_Folder(std::string_view folder) { V.Start_Folder = folder; }

void Set_Preferences_File_Name(std::string_view name) { V.Preferences_File_Name = name; }

}  // namespace vanex_configuration
