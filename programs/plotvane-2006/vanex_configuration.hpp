// The plotting program's configuration fixed at start: its texts, the system tag, the folders and the files it keeps.
#pragma once

#include <string>

#include "rt/text.hpp"

namespace vanex_configuration {

inline vx::rt::Text<30> Program_Name{};
inline vx::rt::Text<30> Program_Version{};
inline vx::rt::Text<30> Program_Date{};
// "WIND", "LINU" or "MACO".
inline vx::rt::Text<4> OS_Tag{};
// The preferences file's name, formed from the version text ("Version: 0.50" gives "vaneq050.set").
inline vx::rt::Text<20> Preferences_File_Name{};
inline constexpr const char* Recent_Files_Name = "plotvane.mlf";
// The suite folder (environment variable VARDEX).
inline vx::rt::Text<512> Suite_Folder{};
// The folder current when the program started, before the working folder was chosen.
inline vx::rt::Text<512> Start_Folder{};

// The program texts, the system tag, the path separator, the preferences-file name, the preferred window size
// and five empty recent-file entries.
void init_configure();
// The suite folder from VARDEX; the working folder (the current folder, ending with the separator).
void Init_Directories();
// The program's settings folder, $HOME/.vxsu, without a final separator; blank when HOME is not set.
std::string Settings_Folder();
// The settings folder, made (mode 0700) when missing; false when HOME is not set or the folder cannot be made.
bool Make_Settings_Folder();
// "vaneq" + the character before the last "." of the version + the two after it + ".set".
std::string Preferences_Name_From_Version(std::string_view version);

}  // namespace vanex_configuration
