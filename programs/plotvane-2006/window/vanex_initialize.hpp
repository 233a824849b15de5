// The plotting program's start-up configuration: its About texts, the system's code and commands, the suite's program names, the folders and the files it starts from.
#pragma once

#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_initialize {

// The program name, version and date are vanex_configuration's Program_Name, Program_Version and Program_Date
// (the first three About texts, Program_Title_Lines); the rest of the About texts are here.
struct About_Record {
  vx::rt::Text<100> subtitle_1{};
  vx::rt::Text<100> subtitle_2{};
  vx::rt::Text<40> makers{};
  vx::rt::Text<100> web_site{};  // web_address; the navigator that opens it is Preferences.web_navigator
                                 // (browser_command)
  vx::rt::Text<100> download{};
  vx::rt::Text<100> contact{};
};

// The system code from the kit ("WIND", "LINU", "MACO"; "UNKN" otherwise).
const char* System_Code();
// The fixed texts, the system's code, separator and commands, the program names, the settings-file names and five
// empty recent entries. An unknown system stops the program after its error box.
void init_configure();
// The suite folder, the settings folder (made when missing), the last working folder and the control file last used
// by the refinement program's window, from "tvx.set", "plotvane.dir" and "vardex.dir".
void Init_Directories();

// The start-up configuration: About texts, the system's commands, the suite's program names and the last folders.
// Written by the start-up routines above; the engine's run changes the two current files through the operations
// below.
struct Start_Configuration {
  About_Record About_Texts{};
  // The system's code is vanex_configuration::State().OS_Tag (OS_Code, Operating_System_Code), the folder separator
  // vanex_shared_state::State().PathSep (Path_Separator), the folder the program started in
  // vanex_configuration::State().Start_Folder (Start_Directory), the preferences file's name
  // vanex_configuration::State().Preferences_File_Name (Settings_File_Name).
  vx::rt::Text<2> End_Of_Line{"\r\n"};
  vx::rt::Text<200> File_Explorer{};
  vx::rt::Text<200> Terminal_Program{};
  // The launch names of the suite's programs and of the indexing programs.
  vx::rt::FVec<vx::rt::Text<30>, 12> Viduv_Programs{};
  // The last working folder found at start, the control file the refinement commands offer first, and the data file
  // of the last engine run.
  vx::rt::Text<512> Last_Directory{};
  vx::rt::Text<512> Current_Control_File{};
  vx::rt::Text<512> Current_Data_File{};
};
struct Start_Access;  // this module's write key, defined in vanex_initialize.cpp
using Start_Configuration_Record = vx::rt::Owned_State<Start_Configuration, Start_Access, ::Vanex_Test_Access>;
inline const Start_Configuration& State() { return Start_Configuration_Record::View; }

// The control file the refinement commands offer next, and the data file of the engine's last run.
void Set_Current_Control_File(std::string_view name);
void Set_Current_Data_File(std::string_view name);

}  // namespace vanex_initialize
