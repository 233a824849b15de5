// The console engine's entry and job driver: command line, banner, job loop and the steps of one job.
#pragma once

#include <optional>
#include <string_view>

#include "rt/text.hpp"

namespace Vardex_Engine {

using vx::rt::Text;

inline Text<256> Command_Line;
inline bool Wait_At_End = false;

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
