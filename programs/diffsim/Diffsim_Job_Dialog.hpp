// The simulator's job as its main dialog holds it, and the saves that ask for a file name.
#pragma once

#include "core/Diffsim_Calculation.hpp"

namespace Diffsim_Job_Dialog {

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

// Writes the session's job as <job name>.qvl, or under the name a save dialog gives when the job has no name. A
// cancelled dialog writes nothing; a file that cannot be written leaves state 1 and its message, the file as it was.
// True when the file was written.
bool save_pattern_job(Diffsim_Calculation::Simulation& sim);

// Asks for the template's name, writes it and reads it back. A cancelled dialog while no job file is named leaves
// everything as it was.
void write_job_template(Diffsim_Calculation::Simulation& sim);

// Reads dialog 102 into the session's job, group by group; the first group that does not read leaves state 1 and
// its message, and ends the reading with what was read before it kept.
void read_job_from_dialog(Diffsim_Calculation::Simulation& sim);

}  // namespace Diffsim_Job_Dialog
