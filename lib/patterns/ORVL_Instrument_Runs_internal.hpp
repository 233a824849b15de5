// Helpers shared by the sources of the instrument-run module: field reads of run-file lines and run-file loading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"

namespace ORVL_Instrument_Runs::detail {

// An integer field of a line; blanks are ignored and an all-blank or missing field is 0.
// A field that holds no integer reads as 0 and sets bad.
int int_field(std::string_view line, int col, int width, bool& bad);
// A real field; without a decimal point the value carries the given implied decimals.
float real_field(std::string_view line, int col, int width, int decimals, bool& bad);

// Sets the module error with the message (cut to the message's length).
void fail(std::string_view message);

// Loads a whole run file, 80 characters a line; false when it has no line (or does not exist).
bool load_run_file(std::string_view path, Run_Lines& lines, int& n);

// The most values a run's header may ask for. A run's values all stand in its lines, one character at the least
// each, so a header asking for more than its lines can hold is damaged too: it is refused before anything is
// allocated for it, and a small damaged file never makes a large array.
inline constexpr std::int64_t Max_Run_Values = 100000000;
inline bool run_text_holds(const Run_Lines& lines, std::int64_t values) {
  return values >= 0 && values <= Max_Run_Values && values <= std::int64_t{80} * lines.size();
}

// Whether the seven block counts equal the pattern (R, A, S, F, I, J, V).
bool counts_match(const int (&pattern)[7]);

// The values of the last I and F blocks read, by position: a position past the block's values reads as 0.
inline int I(int k) { return k >= 1 && k <= Block_Integers.size() ? Block_Integers(k) : 0; }
inline float F(int k) { return k >= 1 && k <= Block_Reals.size() ? Block_Reals(k) : 0.0f; }
// Whether the last I (F) block read gave any value.
inline bool integers_read() { return Block_Integer_Count > 0 && Block_Integers.size() > 0; }
inline bool reals_read() { return Block_Real_Count > 0 && Block_Reals.size() > 0; }

// The run number of the R block.
int read_numor(const Run_Lines& lines);
// The instrument (in capitals with upper) and the heading of a powder run from its first A block; both are left
// as they are when the block holds no line.
void instrument_and_header(const Run_Lines& lines, Powder_Numor& num, bool upper);

// Run number in six digits with leading zeros.
std::string numor_text(int numor);

// Free-format items of a text: words or quoted texts separated by blanks or commas.
std::vector<std::string> free_items(std::string_view s);
// A whole item as a finite real or as an integer; false when it is not one.
bool item_real(const std::string& t, float& v);
bool item_int(const std::string& t, int& v);

// The header of a single-crystal run (R block, both A blocks, the first I and F blocks) into the record; with
// point_test the header integer 2 must be 2, else the run is refused for that instrument and false returned.
bool read_sxtal_header(const Run_Lines& lines, SXtal_Numor& num, std::string_view point_test, bool blank_scan_q);

// The M84 reader of the single-crystal dispatcher: the selected frames (all without a selection) of the file.
void Read_Numor_M84(std::string_view file_name, SXtal_Numor& num, const Vec<int>* frames);

}  // namespace ORVL_Instrument_Runs::detail
