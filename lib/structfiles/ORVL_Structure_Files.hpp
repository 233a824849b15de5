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

void Read_PCR_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt);

// ---- SHELX files ----

// Cell (frame "A" unless one is given), space group from LATT and SYMM, and atoms of a SHELX instruction text;
// multiplicities, Biso and the betas of anisotropic atoms are worked out. Success is Format_Error false.
void Read_SHELX_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group,
                          Atom_List& atoms, std::optional<std::string_view> frame = std::nullopt);

// Tables of the SHELX structure reader; a file that needs more fails with a message naming the line.
inline constexpr int SHELX_Operator_Capacity = 192;
inline constexpr int SHELX_Symbol_Capacity = 15;
inline constexpr int SHELX_Free_Variable_Capacity = 10;
// The SFAC element symbols, numbered as the atoms' scattering-factor numbers.
using SHELX_Symbols = vx::rt::FVec<vx::rt::Text<2>, SHELX_Symbol_Capacity>;

namespace detail {
void read_shelx_atoms(const Text_Lines& lines, int first, int last, const vx::rt::Vec<float>& free_variables,
                      const Text_Lines& symbols, const Cell_Type& cell, Atom_List& atoms);
void read_shelx_content(const Text_Lines& text, int& i1, int i2, int capacity, int& count, Text_Lines& symbols,
                        vx::rt::Vec<float>* units);
void read_shelx_fvar(const Text_Lines& text, int& i1, int i2, int& count, vx::rt::Vec<float>& values);
void read_shelx_symm(const Text_Lines& text, int& i1, int i2, int capacity, int& count, Text_Lines& operators);
}  // namespace detail

// The atoms of the lines first to last (instruction lines are passed over, HKLF or END ends the list) with the
// first free_count free variables (the first being the overall scale) and the SFAC symbols by scattering-factor
// number; the cell gives the equivalent isotropic U of anisotropic atoms, which keep their U tensor here. A bad
// SFAC number, an undefined free variable or a continued line without its continuation leaves the list empty
// with Format_Error set.
template <typename RealArray, typename SymbolArray>
void Read_SHELX_Atoms(const Text_Lines& lines, int first, int last, int free_count, const RealArray& free_variables,
                      const SymbolArray& symbols, const Cell_Type& cell, Atom_List& atoms) {
  const int n = free_count < free_variables.size() ? free_count : free_variables.size();
  vx::rt::Vec<float> fv(n > 0 ? n : 0);
  for (int k = 1; k <= n; ++k) fv(k) = free_variables(free_variables.lbound() + k - 1);
  Text_Lines sf(symbols.size());
  for (int k = 1; k <= symbols.size(); ++k) sf(k) = std::string(std::string_view(symbols(symbols.lbound() + k - 1)));
  detail::read_shelx_atoms(lines, first, last, fv, sf, cell, atoms);
}

// Single instructions of a SHELX text, searched from line i1 to line i2 as the keyword finders search; each
// reader leaves i1 on the line it read. They report nothing of their own, except a table too small for what the
// line holds: Format_Error is then set (never cleared here) and the table keeps what fits.

// Cell values a, b, c, alpha, beta, gamma of CELL (with its wavelength) and Z with the six deviations of ZERR;
// zero where the instruction is missing or does not hold seven numbers.
void Read_SHELX_Cell(const Text_Lines& text, int& i1, int i2, vx::rt::FVec<float, 6>& cell,
                     vx::rt::FVec<float, 6>* sigmas = nullptr, float* wavelength = nullptr, int* z = nullptr);
// The lattice number of LATT, 1 unless the instruction holds exactly one number.
void Read_SHELX_Latt(const Text_Lines& text, int& i1, int i2, int& lattice);
// The items of TITL, blank when there is none.
void Read_SHELX_Title(const Text_Lines& text, int& i1, int i2, vx::rt::TextRef title);

// The words of SFAC as symbols and, when asked for, the numbers of UNIT (0 after the last one).
template <typename SymbolArray>
void Read_SHELX_Content(const Text_Lines& text, int& i1, int i2, int& count, SymbolArray& symbols) {
  Text_Lines words;
  detail::read_shelx_content(text, i1, i2, symbols.size(), count, words, nullptr);
  for (int k = 1; k <= symbols.size(); ++k) symbols(symbols.lbound() + k - 1) = words(k);
}
template <typename SymbolArray, typename RealArray>
void Read_SHELX_Content(const Text_Lines& text, int& i1, int i2, int& count, SymbolArray& symbols, RealArray& units) {
  Text_Lines words;
  vx::rt::Vec<float> u(units.size());
  detail::read_shelx_content(text, i1, i2, symbols.size(), count, words, &u);
  for (int k = 1; k <= symbols.size(); ++k) symbols(symbols.lbound() + k - 1) = words(k);
  for (int k = 1; k <= units.size(); ++k) units(units.lbound() + k - 1) = u(k);
}

// The numbers of FVAR (0 after the last one); count 1 and every entry 1.0 without an FVAR line.
template <typename RealArray>
void Read_SHELX_Fvar(const Text_Lines& text, int& i1, int i2, int& count, RealArray& free_variables) {
  vx::rt::Vec<float> v(free_variables.size());
  detail::read_shelx_fvar(text, i1, i2, count, v);
  for (int k = 1; k <= free_variables.size(); ++k) free_variables(free_variables.lbound() + k - 1) = v(k);
}

// The operator texts of the SYMM lines; i1 ends on the line after the last one read.
template <typename TextArray>
void Read_SHELX_Symm(const Text_Lines& text, int& i1, int i2, int& count, TextArray& operators) {
  Text_Lines texts;
  detail::read_shelx_symm(text, i1, i2, operators.size(), count, texts);
  for (int k = 1; k <= operators.size(); ++k) operators(operators.lbound() + k - 1) = texts(k);
}

// ---- Phase blocks of multi-phase files ----

}  // namespace ORVL_Structure_Files
