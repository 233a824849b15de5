// The simulator's job file: reading a .qvl or CIF job, saving the current job, the template job, and the job as the main dialog holds it.
#pragma once

#include <string>
#include <vector>

namespace Diffsim_Job {

// The main dialog and the fields the job is read from and shown in.
inline constexpr int Main_Dialog = 102;
inline constexpr int Field_Title = 1002;
inline constexpr int Field_Cell = 1004;
inline constexpr int Field_Group = 1013;
inline constexpr int Field_Xrays = 1014;
inline constexpr int Field_Neutrons = 1015;
inline constexpr int Field_Lambda = 1017;
inline constexpr int Field_Widths = 1018;
inline constexpr int Field_Range = 1019;
inline constexpr int Field_Background = 1023;
inline constexpr int Field_Supercell = 1028;
inline constexpr int Field_Box_Side = 1031;
inline constexpr int Field_Atom_Count = 1033;
inline constexpr int Field_Atoms = 1034;
inline constexpr int Field_Save_Atoms = 1036;
inline constexpr int Field_Supercell_On = 1037;
inline constexpr int Field_Lorentzian = 1038;
inline constexpr int Field_Gaussian = 1039;
inline constexpr int Field_Work_Dir = 1042;
inline constexpr int Field_Browse = 1044;
inline constexpr int Field_Output_File = 1045;
inline constexpr int Field_Save_Reflections = 1046;

// Reads the job file named in Diffsim_Calculation::names (in the current folder) into the module data. State 0
// after a read, 1 after a reported error (the job left as it was), -1 for a blank name (nothing read).
void read_pattern_job();

// The current job's lines as save_pattern_job writes them.
std::vector<std::string> job_file_lines();

// Writes the current job as <job name>.qvl, or under the name a save dialog gives when the job has no name.
// A cancelled dialog writes nothing; a file that cannot be written is reported (state 1) and left as it was.
void save_pattern_job();

// The 13 lines of the template job with the current job's instrument values.
std::vector<std::string> job_template_lines();

// Asks for the template's name, writes it and reads it back. A cancelled dialog while no job file is named leaves
// everything as it was.
void write_job_template();

// Reads dialog 102 into the job, group by group; the first group that does not read is reported (state 1) and
// ends the reading with what was read before it kept.
void read_job_from_dialog();

}  // namespace Diffsim_Job
