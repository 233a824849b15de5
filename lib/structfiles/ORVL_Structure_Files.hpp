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

// One token of a CIF 1.1 text. Reserved words and tags keep the file's spelling; Text of a block or a save
// frame is its name (after "data_" or "save_", empty for the "save_" that closes a frame); of a quoted value
// what lies between the quotes; of a text field its lines between the semicolons, joined by line feeds.
enum class CIF_Token_Kind { Block, Loop, Save_Begin, Save_End, Global, Stop, Tag, Value, Quoted, Text_Field,
                            Unknown, Inapplicable };

struct CIF_Token {
  CIF_Token_Kind Kind = CIF_Token_Kind::Value;
  std::string Text;
  int Line = 0;  // the line the token starts on, counted as in the text given
};

// The tokens of a range of lines, numbered from 1. A failed reading keeps the tokens before the fault,
// with Failed set and Message ending in " (line N)".
struct CIF_Token_List {
  int Count = 0;
  vx::rt::Vec<CIF_Token> Tokens;
  bool Failed = false;
  std::string Message;
};

// Tokens of lines first to last (cut to the text). Sets no module error state: a reader that fails on
// a broken text copies the list's message.
void Read_CIF_Tokens(const Text_Lines& lines, int first, int last, CIF_Token_List& tokens);

// The item readers look at the tokens of lines first to last and find an item by its exact tag (any
// letter case) outside loops, the operators in a loop too; first becomes the item's line when found.
// A missing item, or one whose value is not exactly one number, keeps the default. They set no module
// error state.
void Read_CIF_Cell(const Text_Lines& lines, int& first, int last, vx::rt::FVec<float, 6>& cell,
                   vx::rt::FVec<float, 6>* sigmas = nullptr);
void Read_CIF_Chemical_Name(const Text_Lines& lines, int& first, int last, vx::rt::TextRef name);
// The species and their counts are allocated to the number of words of the formula.
void Read_CIF_Formula(const Text_Lines& lines, int& first, int last, int& count, vx::rt::Vec<std::string>& species,
                      vx::rt::Vec<float>* counts = nullptr);
void Read_CIF_Hall(const Text_Lines& lines, int& first, int last, vx::rt::TextRef symbol);
// The symbol with its setting suffix rewritten as the symmetry tables spell it ("R -3 R" -> "R -3:R",
// "F d -3 m S1" -> "F d -3 m:1"; "F d -3 m Z" -> "F d -3 m", origin choice 2).
void Read_CIF_HM(const Text_Lines& lines, int& first, int last, vx::rt::TextRef symbol);
void Read_CIF_Wavelength(const Text_Lines& lines, int& first, int last, float& wavelength);
// Kilopascal in the file, gigapascal returned.
void Read_CIF_Pressure(const Text_Lines& lines, int& first, int last, float& pressure, float& sigma);
void Read_CIF_Temperature(const Text_Lines& lines, int& first, int last, float& temperature, float& sigma);
// The operator texts are allocated to the count; first becomes the line after the last operator.
void Read_CIF_Symmetry(const Text_Lines& lines, int& first, int last, int& count,
                       vx::rt::Vec<std::string>& operators);
void Read_CIF_Title(const Text_Lines& lines, int& first, int last, vx::rt::TextRef title);
void Read_CIF_Z(const Text_Lines& lines, int& first, int last, int& z);

// The atom-site loop and the anisotropic loop of lines first to last; the U values as the file gives them.
// Failures set Format_Error.
void Read_CIF_Atoms(const Text_Lines& lines, int& first, int last, int& count, Atom_List& atoms);

// Cell, space group and atoms of the phase-th data block (blocks named "global" are not counted).
void Read_CIF_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt);

// ---- Control files ----

void Read_PCR_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt);

// ---- SHELX files ----

void Read_SHELX_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group,
                          Atom_List& atoms, std::optional<std::string_view> frame = std::nullopt);

// ---- Phase blocks of multi-phase files ----

}  // namespace ORVL_Structure_Files
