// Observed-data reader of the engine: opens a pattern's data file, reads its points by the data-format code and finishes them; owner of Pattern_Data_Store.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "rt/owned_state.hpp"
struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Pattern_Data {

// Point i (1-based) of a regular grid, first + (i - 1) * step, rounded as written: the product, then the sum. A
// contraction into a fused multiply-add would round once and move a point by a unit of its last bit, and with it the
// calculated counts on a steep flank by some 1e-5 of themselves; the product rounded on its own (exact in double)
// leaves nothing to contract, so every build reads the same grid. Any count a header gives is taken, the least int
// included.
inline float Grid_Point(float first, int i, float step) {
  const float offset = static_cast<float>((static_cast<double>(i) - 1.0) * static_cast<double>(step));
  return first + offset;
}

// Reader state kept from one pattern to the next for the life of the process.

struct Pattern_Data_Access;  // this module's write key, defined where it writes

struct Pattern_Data_Variables {
  // The data file is still open on unit 4, positioned after the previous pattern's data.
  bool Keep_Open = false;
  // Bank or set number of the last pattern that gave one; written into the DATT record.
  int Bank = 1;
  // Heading lines read since the data file was opened, as the formats that count them see it.
  int Line_Counter = 0;
  // Intensity multiplier and binning of the ISIS file open on the data unit, both set when its header is read.
  float ISIS_Fac_Y = 1000.0f;
  bool ISIS_Ralf = false;
};

// Written only by this module's files and by the tests' key.
using Pattern_Data_Store = vx::rt::Owned_State<Pattern_Data_Variables, Pattern_Data_Access, ::Vardex_Test_Access>;

inline constexpr const bool& Keep_Open = Pattern_Data_Store::View.Keep_Open;
inline constexpr const int& Bank = Pattern_Data_Store::View.Bank;
inline constexpr const int& Line_Counter = Pattern_Data_Store::View.Line_Counter;

// Restores the variables above to their defaults.
void Reset_Pattern_Data_Variables();

// Unit of the data file while it is read.
using Vardex_Constants::Data_Unit;


// Reads the observed points of pattern n (1..NPATT) into Y, VAR, TXV and IWW and the pattern's range values.
// Any input error ends the program through Fatal_Stop.
void Read_Profile_Data(int n);

// Sets the count of points of pattern n's profile arrays: the global searches hand their progress plot a profile of
// their own (the groups or points they score) and put the pattern's count back after it.
void Set_Point_Count(int n, int npts);

// The refusals of a file a pattern reads, in one form for the data file and the files beside it (a background
// file, an additional background profile): each ends the run in one line that names the file ("Background file
// x.bac"), where in it (" line 12") and the value. Refuse_Value: what ("value") is not a finite number, or is
// beyond what the fit can take.
[[noreturn]] void Refuse_Value(std::string_view file, std::string_view where, std::string_view what, float value);
// The part of that line after the place: "the value nan is not a finite number", for a reader that reports through
// its module's error state.
std::string Refused_Value_Text(std::string_view what, float value);
// Whether a count (or a background value, an intensity) of a file is a finite number the fit can take.
bool Count_Value(float v);
// v when a count (or a background value) can take it; otherwise Refuse_Value.
float Checked_Count(std::string_view file, std::string_view where, std::string_view what, float v);
// v when it is a finite number (an abscissa); otherwise Refuse_Value.
float Checked_Abscissa(std::string_view file, std::string_view where, std::string_view what, float v);
// The field as written does not read as a number.
[[noreturn]] void Refuse_Field(std::string_view file, std::string_view where, std::string_view what,
                               std::string_view field);
// The first blank- or comma-separated item of the text that does not read as a number, as what (first_what for the
// first item, when given); the text as a whole when every item reads on its own.
[[noreturn]] void Refuse_Item(std::string_view file, std::string_view where, std::string_view what,
                              std::string_view text, std::string_view first_what = {});
// The values of v read list-directed from the records next gives (each with its line in the file; false at the end
// of the file), as many records as the values take; values the read leaves unset keep what v held. A value that
// does not read, or that no count can be, ends the run naming its line (Refuse_Field, Refuse_Value). False when the
// file ends before the values or the read fails in a way no item shows: the caller's own exit.
bool Read_Free_Values(std::string_view file, const std::function<bool(std::string&, int&)>& next,
                      std::vector<float>& v, std::string_view what);
// The records of a file read beside the data through its unit, each counted for the line a refused value is named by:
// line is the last one read (at the start, the lines read before), ended set once a read found the end of the file.
// Given to Read_Free_Values through std::ref, so that the count goes on here.
struct Counted_Records {
  int unit = 0;
  int line = 0;
  bool ended = false;
  // The next record, and its line as at; false at the end of the file.
  bool operator()(std::string& record, int& at);
  bool operator()(std::string& record) {
    int at = 0;
    return (*this)(record, at);
  }
};

}  // namespace Vardex_Pattern_Data
