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

// The phases of a CIF file (one per data block, blocks named "global" skipped) or of a control file: their count,
// a name for each and the first and last line of each, the column's rows 1 and 2 of the ranges. The caller's
// arrays (names, and ranges of two rows) give the room; a file with more phases than that fails with a message.
// Locate_File_Phases chooses by the first three characters after the name's last ".": CIF or PCR, in any case.
namespace detail {

enum class Phase_File_Kind { By_Extension, CIF, PCR };

// What a locator found: the phase count and, for each located phase, its name and its lines (2 x Located).
struct Located_Phases {
  int Count = 0;
  int Located = 0;
  vx::rt::Vec<std::string> Names;
  vx::rt::Mat<int> Ranges;
  // Above 0: every column of the caller's ranges starts as (1, Preset_Last) before the located ones are stored.
  int Preset_Last = 0;
};

void Locate_Phases(std::string_view file_name, Phase_File_Kind kind, int room, Located_Phases& found);

template <typename Names, typename Ranges>
int Phase_Room(const Names& names, const Ranges& ranges) {
  if (ranges.rows() < 2) return 0;
  return names.size() < ranges.cols() ? names.size() : ranges.cols();
}

template <typename Names, typename Ranges>
void Store_Located_Phases(const Located_Phases& found, int& count, Names& names, Ranges& ranges) {
  count = found.Count;
  for (int i = names.lbound(); i <= names.ubound(); ++i) names(i) = "";
  ranges.fill(0);
  if (found.Preset_Last > 0 && ranges.rows() >= 2)
    for (int j = 1; j <= ranges.cols(); ++j) {
      ranges(1, j) = 1;
      ranges(2, j) = found.Preset_Last;
    }
  for (int k = 1; k <= found.Located; ++k) {
    names(names.lbound() + k - 1) = found.Names(k);
    ranges(1, k) = found.Ranges(1, k);
    ranges(2, k) = found.Ranges(2, k);
  }
}

template <typename Names, typename Ranges>
void Locate(std::string_view file_name, Phase_File_Kind kind, int& count, Names& names, Ranges& ranges) {
  Located_Phases found;
  Locate_Phases(file_name, kind, Phase_Room(names, ranges), found);
  Store_Located_Phases(found, count, names, ranges);
}

}  // namespace detail

template <typename Names, typename Ranges>
void Locate_File_Phases(std::string_view file_name, int& count, Names& names, Ranges& ranges) {
  detail::Locate(file_name, detail::Phase_File_Kind::By_Extension, count, names, ranges);
}

template <typename Names, typename Ranges>
void Locate_CIF_Phases(std::string_view file_name, int& count, Names& names, Ranges& ranges) {
  detail::Locate(file_name, detail::Phase_File_Kind::CIF, count, names, ranges);
}

template <typename Names, typename Ranges>
void Locate_PCR_Phases(std::string_view file_name, int& count, Names& names, Ranges& ranges) {
  detail::Locate(file_name, detail::Phase_File_Kind::PCR, count, names, ranges);
}

}  // namespace ORVL_Structure_Files
