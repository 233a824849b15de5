// A structure file as the calculator's input: READ_CIF at the prompt and in a batch, and a CIF (later a SHELX or
// control file) named on the command line or at the start menu, with the files written from it on request.
#pragma once

#include <string_view>

namespace Tabrix_Structure_Inputs {

// The archive check of a CIF input (Tabrix_CIF_Output::check_CIF_input_file) with the author block that follows
// the banner of a tabrix.cif it begins.
void check_CIF_input(std::string_view name);
// The structure of the CIF, then its archive items; the archive check first when asked. False when the file was
// not taken (a file that cannot be read changes nothing).
bool read_CIF_with_archive_fields(std::string_view name, bool archive_check);
// READ_CIF at the prompt and in a batch: the reading, the chemistry of its formula, the symmetry report and, at the
// prompt with PYMOL, the PyMOL file.
void read_CIF_keyword(std::string_view name, bool at_prompt);
// A CIF given as the input file: the reading, the files its settings ask for in their order, then the end of the
// run when one of the conversions of [COMMAND LINE ARGUMENTS] is on. The archive check is the caller's. False when
// the file was not read (the reader has said why).
bool CIF_input_file(std::string_view name);
// A SHELX file (kind "ins" or "res") and a control file given as the input file, in the same way; a control file
// gives only the keyword, scene and cell files and never ends the run. False when the file was not read.
bool SHELX_input_file(std::string_view name, std::string_view kind);
bool PCR_input_file(std::string_view name);
// The files written from a structure just read, in their order; cif is true for a CIF (the SHELX and control
// files then come earlier), kind is the file's kind as the names of the written files take it.
void output_steps(std::string_view name, std::string_view kind, bool cif);
// The end of a run that converted a structure file: true when a conversion switch of the settings is on.
bool conversion_stops_run();

}  // namespace Tabrix_Structure_Inputs
