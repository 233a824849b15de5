// Structure files: a text file held in memory, the module error state, the entry that reads a structure by file kind, and the readers and phase locators of .qvl, CIF, control-file and SHELX texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Molecular_Crystals {
struct Molecular_Crystal_Record;
}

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
// The unit the writers that take a file name write on, unless the file is open on another unit already (that unit
// is closed and used again) or this one holds another file of the caller's (a free unit is taken then).
inline constexpr int Writer_Unit = 61;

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


// The job description of a .qvl file. The per-pattern ranges hold (minimum, maximum) in the column of their
// pattern. The title holds zero bytes until a reading fills it.
struct Job_Record {
  vx::rt::Text<120> Title{std::string(120, '\0')};
  int Num_Phases = 0;
  int Num_Patterns = 0;
  int Num_Commands = 0;
  vx::rt::Vec<vx::rt::Text<16>> Pattern_Type;
  vx::rt::Vec<vx::rt::Text<128>> Phase_Name;
  vx::rt::Vec<vx::rt::Text<128>> Command_Line;
  vx::rt::Mat<float> Stl_Range;
  vx::rt::Mat<float> Q_Range;
  vx::rt::Mat<float> D_Range;
  vx::rt::Mat<float> Two_Theta_Range;
  vx::rt::Mat<float> Energy_Range;
  vx::rt::Mat<float> Tof_Range;
  vx::rt::Mat<float> Lambda;
  vx::rt::Vec<float> Lambda_Ratio;
  vx::rt::Vec<float> Dtt1;
  vx::rt::Vec<float> Dtt2;
};

// Largest phase number of a .qvl text, and the most PHASE_ lines and symmetry-operator lines of one phase
// that the readers take; more is refused with a message.
inline constexpr int QVL_Max_Phases = 20;
inline constexpr int QVL_Max_Phase_Lines = 21;
inline constexpr int QVL_Max_Operators = 192;

// The keyword items of a .qvl text. Each clears the module error state first, except the two atom scans,
// which leave it as their ATOM lines give it (untouched when the range has none). Ranges are i1 to i2, both
// included, never read past the text's last line.

// One CELL line: on return line holds what followed the keyword.
void Read_Cell_Line(vx::rt::TextRef line, vx::rt::FVec<float, 6>& cell_values);
void Read_QVL_Cell_Values(const Text_Lines& text, int i1, int i2, vx::rt::FVec<float, 6>& cell_values);
// The cell with its standard deviations; the frame code defaults to "A".
void Read_QVL_Cell(const Text_Lines& text, int i1, int i2, Cell_Type& cell,
                   std::optional<std::string_view> frame = std::nullopt);
// One ATOM line: on return line holds what followed the species word.
void Read_Atom_Line(vx::rt::TextRef line, ORVL_Atoms::Atom_Record& atom);
// The U_IJ, B_IJ or BETA line of an atom; kind is "u_ij", "b_ij" or "beta".
void Read_Aniso_Line(std::string_view line, ORVL_Atoms::Atom_Record& atom, std::string_view kind);
// Every ATOM line of the range (ATOM in the first column), each with its anisotropic line when the next line
// of the range is one, into the list's records from the first on; the list's count is set. The list must
// have room for every ATOM line. A failing line's atom is left out and the first failure is reported, with
// its line number.
void Read_QVL_Atoms(const Text_Lines& text, int i1, int i2, Atom_List& atoms);
// The same scan into points: the name, mark 0 and the coordinates of each atom read.
void Read_Atom_Points(const Text_Lines& text, int i1, int i2, ORVL_Geometry_Calculations::Point_List& points);
void Read_QVL_Wave(const Text_Lines& text, int i1, int i2, float& lambda1, float& lambda2, float& ratio);
void Read_QVL_Rngsl(const Text_Lines& text, int i1, int i2, float& minimum, float& maximum);
// The symbol or number after spgr (subg when subgroup is given, whatever its value), else after spaceg.
void Read_QVL_Spacegroup(const Text_Lines& text, int i1, int i2, vx::rt::TextRef symbol,
                         std::optional<bool> subgroup = std::nullopt);
// Twelve numbers (the matrix by rows, then the origin) or a symbolic transformation such as a+b,-a+b,c;0,0,1/2.
void Read_QVL_Transformation(const Text_Lines& text, int i1, int i2, vx::rt::M3<float>& matrix,
                             vx::rt::V3<float>& origin);

// The job of lines i1 to i2: title, patterns, phase names and command lines. A 2theta range that stays with
// its minimum at or above its maximum is refused, naming its line.
void Read_QVL_Job(const Text_Lines& text, int i1, int i2, Job_Record& job);

// Cell, space group and atoms of one phase (the first when phase is absent), and the job of that phase's lines
// when job is given.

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
// fault, when given, names the first cell item whose value is not a finite number, or the cell that the one
// check of a cell refuses (empty when the cell reads).
void Read_CIF_Cell(const Text_Lines& lines, int& first, int last, vx::rt::FVec<float, 6>& cell,
                   vx::rt::FVec<float, 6>* sigmas = nullptr, std::string* fault = nullptr);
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

// The data block a structure is read from when none is asked for: the first that holds a cell and an atom-site
// loop, a block named "global" included, so that a file whose reflections come first, or whose one block bears
// that name, gives its structure. Name is empty for a text without data_ lines; Count is the number of data
// blocks; First_Line and Last_Line bound the block. False with Format_Error set (" => No atom sites in block X",
// " => No cell parameters in this file ", or the tokenizer's fault).
struct CIF_Structure_Block {
  std::string Name;
  int Count = 0;
  int First_Line = 0;
  int Last_Line = 0;
};
bool Find_CIF_Structure_Block(const Text_Lines& lines, int first, int last, CIF_Structure_Block& block);

// The space group of lines first to last: the H-M symbol with its setting, else the Hall symbol with its change of
// basis ("-P 2ybc (x-z,y,z)"), else the operator loop; every one of them that the library builds must give the
// operators of the one taken. Source names the item taken ("H-M symbol 'P 1 21/n 1'", "Hall symbol '...'",
// "operator list"). False with Format_Error set when none builds or two disagree (disagree then set, when given).
bool Read_CIF_Space_Group(const Text_Lines& lines, int first, int last, Space_Group& group, std::string& source,
                          bool* disagree = nullptr);

// The block the last Read_CIF_Structure took when it was asked for none, and the number of blocks of its file.
inline CIF_Structure_Block CIF_Block_Read;

// Cell, space group (as Read_CIF_Space_Group takes it) and atoms of the phase-th data block (blocks named "global"
// are not counted), or, when no phase is given, of the block Find_CIF_Structure_Block picks.
void Read_CIF_Structure(const Text_Lines& lines, int count, Cell_Type& cell, Space_Group& group, Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> phase = std::nullopt);

// ---- Control files ----

// How the engine lays out the atoms of a phase of structure code Jbt: the integers (magnetic matrix set and
// propagation vector) between an atom's type and its x, the place of N_t among the numbers from x on (0: none), and
// the lines after an atom line for its N_t (PCR_Lines_After_Atom). Known is false for a code whose atoms carry
// lines this module does not read (rigid bodies, modulated phases, ...).
struct PCR_Atom_Layout {
  bool Known = false;
  bool Magnetic = false;
  int Leading_Integers = 0;
  int N_t_Place = 0;
};
PCR_Atom_Layout PCR_Atom_Layout_Of(int jbt);
// The lines that follow an atom line of N_t n_t (codes, moments, betas), or -1 for an N_t whose lines (form factors
// and the objects they name) this module does not read.
int PCR_Lines_After_Atom(const PCR_Atom_Layout& layout, int n_t);
// The structure code Jbt of the phase whose "!Nat" header is line header (words as the engine writes them) and
// whose values are the text of the line below it; 0 where the header names no Jbt.
int PCR_Jbt(std::string_view header, std::string_view values);

// The cell, space group and atoms of one phase (the first when none is given) of a control file in either
// layout, found through the comment headers and markers the engine writes; the atom count is the atoms read.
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

// Whether the text of one SYMM line reads as an operator; message says why not (the symmetry module's state is
// left clear).
bool SHELX_Operator_Reads(std::string_view text, std::string& message);

// The operator texts of the SYMM lines; i1 ends on the line after the last one read.
template <typename TextArray>
void Read_SHELX_Symm(const Text_Lines& text, int& i1, int i2, int& count, TextArray& operators) {
  Text_Lines texts;
  detail::read_shelx_symm(text, i1, i2, operators.size(), count, texts);
  for (int k = 1; k <= operators.size(); ++k) operators(operators.lbound() + k - 1) = texts(k);
}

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

// ---- .qvl writers ----

// Writes the structure as .qvl text on the open unit, which stays open: the title line when a title is given,
// the comment lines, the cell and space-group lines and the atom block of Write_QVL_Atoms with the cell. A group
// that its symbol does not build again (one made from operators alone) is written as one SYMM line per operator.
// A title that the reader would take for the cell or space-group line is written after the Spgr line instead.
// Success is Format_Error false after the call; a cell or atom value that is not a finite number is refused
// before anything is written, and a failed write of the unit sets the error with the run time's message.
void Write_QVL(int unit, const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms,
               std::optional<std::string_view> title = std::nullopt);
// The atom block alone (unit 6 when none is given): a column header and one ATOM line per atom, each value
// with its standard deviation written whole with a blank before it, then the tensor line of an anisotropic
// atom ("Beta", "U_ij" or "B_ij", as its displacement type) and, with a cell, the tensor converted in a
// comment line. An empty list writes the line "!  No atoms ...". Refusals and failures as for Write_QVL.
void Write_QVL_Atoms(const Atom_List& atoms, std::optional<int> unit = std::nullopt,
                     const std::optional<Cell_Type>& cell = std::nullopt);

// ---- Molecular crystals (declared here, built with the molecules) ----

// The molecules of a .qvl phase: one per line whose first word begins with MOLE, each read by
// Read_Molecule_Block and placed by the first XYZ_FRAME line after its block. A phase without molecules leaves
// the crystal's molecules as they were. A failed block keeps the molecules read before it; XYZ_FRAME points that
// fix no frame are refused. Sets the error state on failure, never clears it.
void Read_QVL_Molecules(const Text_Lines& text, int count, ORVL_Molecular_Crystals::Molecular_Crystal_Record& crystal,
                        std::optional<int> phase = std::nullopt);
// Cell, group and free atoms of any structure file, and the molecules of a .qvl file, into the crystal; with a
// cell, every molecule is marked as placed in it. Success is Format_Error false after the call.
void Read_Molecular_Crystal_File(std::string_view file_name, ORVL_Molecular_Crystals::Molecular_Crystal_Record& crystal,
                                 std::optional<std::string_view> file_kind = std::nullopt,
                                 std::optional<int> phase = std::nullopt, Job_Record* job = nullptr,
                                 File_Lines* lines = nullptr, std::optional<std::string_view> frame = std::nullopt);
// The crystal as .qvl text: the lines of the first form before the atoms, then the free atoms (nothing when
// there are none) and one MOLEX block per molecule. Refusals and failures as for the first form.
void Write_QVL(int unit, const ORVL_Molecular_Crystals::Molecular_Crystal_Record& crystal,
               std::optional<std::string_view> title = std::nullopt);
// The atom block of the free atoms with the crystal's cell, "!  No atoms ..." when there are none.
void Write_QVL_Free_Atoms(const ORVL_Molecular_Crystals::Molecular_Crystal_Record& crystal,
                          std::optional<int> unit = std::nullopt);
// The free atoms (nothing when there are none) and the MOLEX blocks.
void Write_QVL_Atoms_And_Molecules(const ORVL_Molecular_Crystals::Molecular_Crystal_Record& crystal,
                                   std::optional<int> unit = std::nullopt);

// ---- CIF writers ----

// Writes the structure as a CIF 1.1 file: mode 0 the submission form of a single-crystal study, 1 that of a powder
// study, 2 and above the structural data only, a negative mode the parts the two forms share. Every item the
// structure does not give is "?". Clears the module error state; a cell or atom value that is not a finite number
// is refused before anything is written, and a file that cannot be created or written sets the error state (a
// partly written file is removed).
void Write_Structure_Cif(std::string_view file_name, int mode, std::string_view code, const Cell_Type& cell,
                         const Space_Group& group, const Atom_List& atoms);

// Writes the 18-line template of a powder-profile CIF block with the block number (0 when none is known) and "?"
// for every value. Clears the module error state and sets it when the file cannot be created or written.
void Write_Powder_Profile_Cif(std::string_view file_name, int block);

// ---- SHELX writer ----

// A SHELX instruction file of the structure: title, cell and its deviations, lattice, symmetry, the distinct
// elements of the atoms (SFAC) with their contents of the cell (UNIT), the job block (0 PATT, 1 TREF, 2 least
// squares with the atoms, any other none), HKLF and END. A group whose inversion centre is off the origin is
// written as a non-centrosymmetric lattice with all its operators. Labels are cut to 4 characters; labels that
// become one are named in REM lines after the title. Non-finite values, an atom without a label, more elements
// than SHELX_Symbol_Capacity or a group without operators are refused before the file is touched; a file that
// cannot be opened or written fails with a message naming it, and a partly written file is removed. Success is
// Format_Error false after the call.
void Write_SHELX_Instruction_File(std::string_view file_name, int job, std::string_view title, float wavelength,
                                  int z, const Cell_Type& cell, const Space_Group& group, const Atom_List& atoms);

}  // namespace ORVL_Structure_Files
