// The plotting program's configuration fixed at start: its texts, the system tag, the folders and the files it keeps.
#pragma once

#include <string>

#include "rt/text.hpp"

namespace vanex_configuration {

inline vx::rt::Text<30> Program_Name{};
inline vx::rt::Text<30> Program_Version{};
inline vx::rt::Text<30> Program_Date{};
// "WIND", "LINU" or "MACO" (OS_Code).
inline vx::rt::Text<4> OS_Tag{};
// The preferences file's name, formed from the version text ("Version: 0.50" gives "vaneq050.set").
inline vx::rt::Text<20> Preferences_File_Name{};
inline constexpr const char* Recent_Files_Name = "plotvane.mlf";
// The suite folder (engine_folder) is vanex_preferences::Preferences.vardex_path.
// The folder current when the program started, before the working folder was chosen (Start_Directory).
inline vx::rt::Text<512> Start_Folder{};

// The start-up routines that fill these are vanex_initialize's.
// The program's settings folder, $HOME/.vxsu, without a final separator; blank when HOME is not set.
std::string Settings_Folder();
// The settings folder, made (mode 0700) when missing; false when HOME is not set or the folder cannot be made.
bool Make_Settings_Folder();
// "vaneq" + the character before the last "." of the version + the two after it + ".set".
std::string Preferences_Name_From_Version(std::string_view version);

}  // namespace vanex_configuration
