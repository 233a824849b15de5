// The plotting program's configuration fixed at start: its texts, the system tag, the folders and the files it keeps.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_configuration {

inline constexpr const char* Recent_Files_Name = "plotvane.mlf";

// The start-up routines that fill these are vanex_initialize's.
// The program's settings folder, $HOME/.vxsu, without a final separator; blank when HOME is not set.
std::string Settings_Folder();
// The settings folder, made (mode 0700) when missing; false when HOME is not set or the folder cannot be made.
bool Make_Settings_Folder();
// "vaneq" + the character before the last "." of the version + the two after it + ".set".
std::string Preferences_Name_From_Version(std::string_view version);

// The program's names and the system's and start folder's facts, set at start through the operations below.
struct Configuration_State {
  vx::rt::Text<30> Program_Name{};
  vx::rt::Text<30> Program_Version{};
  vx::rt::Text<30> Program_Date{};
  // "WIND", "LINU" or "MACO" (OS_Code).
  vx::rt::Text<4> OS_Tag{};
  // The preferences file's name, formed from the version text ("Version: 0.50" gives "vaneq050.set").
  vx::rt::Text<20> Preferences_File_Name{};
  // The suite folder (engine_folder) is vanex_preferences::Preferences.vardex_path.
  // The folder current when the program started, before the working folder was chosen (Start_Directory).
  vx::rt::Text<512> Start_Folder{};
};
struct Configuration_Access;  // this module's write key, defined in vanex_configuration.cpp
using Configuration_Record = vx::rt::Owned_State<Configuration_State, Configuration_Access, ::Vanex_Test_Access>;
inline const Configuration_State& State() { return Configuration_Record::View; }

// The program's name, version text and date, shown by the title, the start screens and the About box.
void Set_Program_Identity(std::string_view name, std::string_view version, std::string_view date);
void Set_OS_Tag(std::string_view tag);
void Set_Start_Folder(std::string_view folder);
void Set_Preferences_File_Name(std::string_view name);

}  // namespace vanex_configuration
