// Running the refinement engine and the pair-distribution program from the plotting program's window and loading the profile file each run writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

namespace vanex_dialogs {

// A program and its arguments as IOsCommand takes them: no shell ever reads them.
struct Program_Line {
  std::string program;
  std::vector<std::string> args;
};

// What the first lines of a control file tell about the data-file argument of the engine's command line.
enum class Control_Data_Need {
  Unreadable,  // the file cannot be opened
  None,        // "NPATT" in lines 1-4, or a Job of -3, -2, 2 or 3: the file names its data itself or needs none
  Search,      // code.dat, else code.int, else the data-file dialog
};
Control_Data_Need Control_File_Data_Need(std::string_view control_file);

// The engine's line: the GUI build (engine_exe beginning "vardexw") as engine_exe, base, data; the console build
// behind the words of console_prefix, with "lprompt" last. Blank parts are left out.
Program_Line Engine_Command(std::string_view engine_exe, std::string_view console_prefix, std::string_view base,
                            std::string_view data);
// The pair-distribution program's line: console_prefix's words, engine_folder + separator + program (the bare
// program when the folder is blank), the file and "calcp".
Program_Line Pdf_Command(std::string_view console_prefix, std::string_view engine_folder, char separator,
                         std::string_view program, std::string_view file);

// Asks for a control file (.pcr or .new), decides the data-file argument, runs the engine waiting for it and reads
// code.prf, else code_1.prf, into a store emptied after the run. ierr 0 when a profile written by this run was read,
// -1 when the run's profile could not be read, 1 when nothing ran (a dialog cancelled, a control file that does not
// read, an engine that does not start: every box said), the store as it was.
// Called by the main window's command 40135 "Run Vardex".
void Run_Engine_Job(int& ierr);

// Runs the pair-distribution program (entry 12 of the suite's programs) with "calcp" on the .qvl file, waiting, and
// reads the .prf of the same stem into a new profile slot, setting the axis labels from it. file comes back without
// its folder. ierr 0 when a profile written by this run was read, else -1. Called by the commands 40207 "Run Pairgen" and 40213.
void Run_Pdf_Calculation(vx::rt::TextRef file, int& ierr);

}  // namespace vanex_dialogs
