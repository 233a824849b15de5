// Structure files: a text file held in memory, the module error state, the entry that reads a structure by file kind, and the readers and phase locators of .qvl, CIF, control-file and SHELX texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Structure_Files {

using ORVL_Atoms::Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;

// Lines of a text, numbered from 1. Each line is kept whole: the fixed-layout readers get copies cut to
// Reader_Line_Width, the CIF readers read whole lines.
using Text_Lines = vx::rt::Vec<std::string>;

// Width of the lines handed to the readers of fixed layouts (.qvl, control file, SHELX).
inline constexpr int Reader_Line_Width = 132;
// Longest line any reader accepts; a longer one is an error naming its line.
inline constexpr int Longest_Line = 2048;

// A text file held in memory; the record owns its lines.
struct File_Lines {
  int Count = 0;
  Text_Lines Lines;
};

// ---- Module error state, shared by every reader of the module ----

inline bool Format_Error = false;
inline vx::rt::Text<150> Format_Error_Message;

inline void Init_Format_Error() {
  Format_Error = false;
  Format_Error_Message = "";
}

// Sets the error state with the message (cut to the message's length).
inline void Set_Format_Error(std::string_view message) {
  Format_Error = true;
  Format_Error_Message = message;
}

// Readers' failures that belong to one line end with " (line N)", N counted from 1 in the reader's text;
// the entry then adds " in " and the file's name, unless the message names it already.
void Name_File_In_Message(std::string_view file_name);

// ---- Loading and the entry by file kind ----

// Reads the whole file into text; an empty or missing file leaves text empty with "The file ... contains
// nothing", a line longer than Longest_Line leaves it empty with a message naming the line.
void Load_Text_File(std::string_view file_name, File_Lines& text);

// Copies of the first count lines cut to width characters (trailing blanks dropped).
Text_Lines Cut_Lines(const Text_Lines& lines, int count, int width);

struct Job_Record;

// Reads cell, space group and atoms (and the job of a .qvl file) from the file, or from lines when they hold
// any; the file kind "cif", "pcr" or "shx" (any letter case) chooses the reader, any other kind or none the
// .qvl reader. Success is Format_Error false after the call.
void Read_Structure_File(std::string_view file_name, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                         std::optional<std::string_view> file_kind = std::nullopt,
                         std::optional<int> phase = std::nullopt, Job_Record* job = nullptr,
                         File_Lines* lines = nullptr, std::optional<std::string_view> frame = std::nullopt);

// ---- .qvl files ----

// The job description of a .qvl file.
struct Job_Record {
};

void Read_QVL_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt,
                        Job_Record* job = nullptr);

// ---- CIF files ----

void Read_CIF_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt);

// ---- Control files ----

// The cell, space group and atoms of one phase (the first when none is given) of a control file in either
// layout, found through the comment headers and markers the engine writes; the atom count is the atoms read.
void Read_PCR_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt);

// ---- SHELX files ----

void Read_SHELX_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group,
                          Atom_List& atoms, std::optional<std::string_view> frame = std::nullopt);

// ---- Phase blocks of multi-phase files ----

}  // namespace ORVL_Structure_Files
