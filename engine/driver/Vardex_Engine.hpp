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

struct Engine_Variables {
  // The program's command line, as it was given or as the sequential mode left it.
  Text<256> Command_Line{};
  // Set when the command line asks the console to wait for a key at the end.
  bool Wait_At_End = false;
};

// Written only by this module's files and by the tests' key.
using Engine_Store = vx::rt::Owned_State<Engine_Variables, Engine_Access, ::Vardex_Test_Access>;

inline constexpr const Text<256>& Command_Line = Engine_Store::View.Command_Line;
inline constexpr const bool& Wait_At_End = Engine_Store::View.Wait_At_End;

// The engine's main program; it always ends the program through Fatal_Stop.
void Engine_Main();
// Runs one job: mode 1 reads the control file from its ".new" version, any other value from its ".pcr" file.
void Run_Job(int mode, std::optional<int> reader_option = std::nullopt);
// The close of a job after its calculation: time spent, the end date on the listing and the summary, the end
// line on the screen, and the listing and the summary closed.
void Close_Job();
// The sequential mode over numbered data files.
void Run_Sequential(std::string_view line);
// The banner on the screen, through Write_Line.
void Write_Screen_Banner();
// The banner of the listing and the summary: two empty lines, six banner lines, two empty lines.
void Write_File_Banner(int unit);

}  // namespace Vardex_Engine
