// The plotting program's readers of observed data: pattern data files by format word, their banks, and the raw files of two-axis multi-detector diffractometers, into the profile store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_data_readers {

inline constexpr int N_Formats = 14;
inline constexpr int Multi_Pattern_Format = 14;  // "ISIS": one file, up to seven banks
inline constexpr int Max_Banks = 7;
// The points of one raw two-axis file: the instruments step a few thousand times; a file that holds more is
// refused before its counts are kept.
inline constexpr int Max_Raw_Points = 100000;

// Format index 1..14: its word, its field in the format dialog and the label of that field.
std::string_view Format_Word(int index);
int Format_Field(int index);
std::string_view Format_Label(int index);
// The format index of an extension (upper-cased, with its "."); 0 when the user decides.
int Format_From_Extension(std::string_view extension);

// The format index last chosen, shared by the data-file opener and the buffer loader; the opener sets it.
struct Format_Choice {
  int index = 1;
};
struct Format_Access;  // this module's write key, defined in vanex_data_readers.cpp
using Format_Record = vx::rt::Owned_State<Format_Choice, Format_Access, ::Vanex_Test_Access>;
inline int Format_Index() { return Format_Record::View.index; }
// The index the user chose or the extension gave (1..N_Formats).
void Set_Format_Index(int index);

// A selection of files: folder NUL name NUL name..., or one path (folder the current one when it names none).
struct Selection {
  std::string folder;
  std::vector<std::string> names;
  int format = 0;  // Format_From_Extension of the text's last extension
};
// The selection's text with its trailing NULs and blanks cut; empty names when it holds none.
Selection Split_Selection(std::string text, char separator);
void Trim_Nul_And_Blanks(std::string& s);

// Reads a single-pattern file into slot k of the store (the caller added it) and completes its info; on failure
// the message to show, the slot as the reader left it (the caller drops it).
std::string Read_Data_Profile(int k, const std::string& path, const std::string& file, const std::string& folder,
                              std::string_view word);
// The banks of a multi-pattern file into banks (n of them); the message to show when the file could not be read
// or holds no bank.
std::string Read_Banks(const std::string& path, const std::string& file,
                       vx::rt::Vec<ORVL_Diffraction_Patterns::Diffraction_Pattern>& banks, int& n);
// One bank into slot k (the caller added it) with its info; on failure the message (the caller drops the slot).
std::string Fill_Bank_Profile(int k, const ORVL_Diffraction_Patterns::Diffraction_Pattern& bank,
                              const std::string& file, const std::string& folder);

// The detectors of a raw file by its name: 70 for ".h07", 20 for ".7k5o", else 50.
int Raw_Detector_Count(std::string_view name);
// Appends one profile per detector of the raw file to the store; on failure err and the message, store unchanged.
// The efficiencies of line 4 divide the counts when the window's efficiency correction is on.
void Read_Two_Axis_Raw_Data(std::string_view file_name, int n_detectors, int& nperfiles, bool& err,
                            vx::rt::TextRef message);

}  // namespace vanex_data_readers
