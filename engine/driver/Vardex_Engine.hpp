// The console engine's entry and job driver: command line, banner, job loop and the steps of one job.
#pragma once

#include <optional>
#include <string_view>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Engine {

using vx::rt::Text;

struct Engine_Access;  // this module's write key, defined where it writes

// The options of a sequential series, kept for the whole program run. What the jobs read lives below the
// driver: the counter of the processed files in the run record (File_Counter), the .calc flag in the end-of-run
// output (Vardex_Final_Results::Save_Calc) and the temperature file in the set-up.
struct Sequential_Options_Type {
  bool Save_Prf = false;             // copy the profile files after each job
  bool Save_Hkl = false;             // copy the reflection files of each phase
  bool Save_Microstructure = false;  // copy the microstructure, strain and size files of each phase
  bool Save_Dis = false;             // copy the distance files of each phase
  bool Final_Prompt = true;          // wait for Enter after the summary
  bool Temperature_Option = false;   // "-temp" was given
  Text<512> Temperature_File{};      // the file each job's set-up reads the sample temperatures from
};

struct Engine_Variables {
  // The program's command line, as it was given or as the sequential mode left it.
  Text<256> Command_Line{};
  // Set when the command line asks the console to wait for a key at the end.
  bool Wait_At_End = false;
  Sequential_Options_Type Sequential_Options{};
  // Set by Console_Main: the process ends when Engine_Main does.
  bool Process_Ends_With_Main = false;
};

// Written only by this module's files and by the tests' key.
using Engine_Store = vx::rt::Owned_State<Engine_Variables, Engine_Access, ::Vardex_Test_Access>;

inline constexpr const Text<256>& Command_Line = Engine_Store::View.Command_Line;
inline constexpr const bool& Wait_At_End = Engine_Store::View.Wait_At_End;
inline constexpr const Sequential_Options_Type& Sequential_Options = Engine_Store::View.Sequential_Options;

// The engine's main program; it always ends the program through Fatal_Stop.
void Engine_Main();
// The console program's main: Engine_Main in a process that ends with it, so that the job given on the command
// line reads its rewritten control file back in the process itself at its end, not in a copy of the process
// (Vardex_Control_Writer::Leave_Read_Back_To_End).
void Console_Main();
// Runs one job: mode 1 reads the control file from its ".new" version, any other value from its ".pcr" file.
void Run_Job(int mode, std::optional<int> reader_option = std::nullopt);
// The close of a job after its calculation: time spent, the end date on the listing and the summary, the end
// line on the screen, and the listing and the summary closed.
void Close_Job();
// The sequential mode over numbered data files: the text of the command line after "seq " (or "cyc "), or a
// blank text, when the questions are asked on the console. It runs the whole series and returns after its
// summary; a malformed text stops the program with status 1 before any file is opened, and a job that stops
// ends the series and the program there.
void Run_Sequential(std::string_view line);
// After each job of a sequential series, the console's and the window's alike: copies the job's files that o
// keeps (profile, reflections, microstructure, distances) to names made from the data files' (one per pattern
// when multi); a file the job did not write is passed over, a copy that fails is said on the screen.
void Keep_Sequential_Files(const Sequential_Options_Type& o, bool multi);
// The format "(a,iK)" that writes a text and n with n in exactly K columns, and K: the digits of n for
// 1 <= n <= 99,999,999, else 9.
void Number_Format(int n, Text<9>& format, int& k);
// The banner on the screen, through Write_Line.
void Write_Screen_Banner();
// The banner of the listing and the summary: two empty lines, six banner lines, two empty lines.
void Write_File_Banner(int unit);

}  // namespace Vardex_Engine
