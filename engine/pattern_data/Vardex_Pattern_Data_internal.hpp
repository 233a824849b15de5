// Shared steps of the observed-data formats: error exits, the points check, the DATT record and the TSAMP search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pattern_data/Vardex_Pattern_Data.hpp"

// The module's write key, for its sources.
struct Vardex_Pattern_Data::Pattern_Data_Access {
  static constexpr Pattern_Data_Variables& Values = Pattern_Data_Store::Values;
};

namespace Vardex_Pattern_Data::detail {

// " Error on Intensity file, check your instr parameter! " and the end of the program.
[[noreturn]] void Read_Error_Exit();
// The free-format line reader's stored error lines behind " Error reading a profile DATA file:", then the stop.
[[noreturn]] void Data_Line_Error_Exit();
// The largest magnitude of a count or a deviation a data file may give: the fit's sums square them, and the square
// of a larger one overflows a real.
inline constexpr float Largest_Count = 1.0e19f;
// Whether a count (or a deviation) of a data file is a finite number the fit can take.
inline bool Count_In_Range(float c) { return c >= -Largest_Count && c <= Largest_Count; }
// Whether an abscissa of a data file is a finite number.
inline bool Abscissa_In_Range(float x) { return x >= -3.0e38f && x <= 3.0e38f; }
// Ends the run in one line that names the data file of pattern n, where in it (" line 1005", " point 12") and the
// value: what ("count") is not a finite number, or is beyond what the fit can take.
[[noreturn]] void Bad_Value_Exit(int n, std::string_view where, std::string_view what, float value);
// Ends the run naming the line of the data file whose range (first, step, last) gives fewer than two points, and the
// line before it passed over as text (0: none), which may have been meant as the range.
[[noreturn]] void Bad_Range_Exit(int n, int line, std::string_view range, int text_line);
// The data file's records, counted on the free-format line reader's counter (started at 0 when the file is opened)
// so that a refused value is named by its line in the file, whichever layout reads it. False at the end of the file,
// which counts no line.
bool Next_Data_Record(std::string& record);
// Steps back over the last record counted.
void Back_One_Record();
// " line N": the line of the data file the last counted record was.
std::string At_Data_Line();
// The value v of the last counted line when a count (or deviation) can take it; otherwise the run ends naming the
// line and the value. Called as the value is read, before any rule of a layout replaces a value it does not like.
float Count_At_Line(int n, std::string_view what, float v);
// The same for a value that needs only to be finite (an abscissa, a time, a monitor).
float Finite_At_Line(int n, std::string_view what, float v);
// Ends the run in one line that names the data file, the last counted line and the field as written: the field
// does not read as a number.
[[noreturn]] void Bad_Field_Exit(int n, std::string_view what, std::string_view field);
// The same at the place named by where (" line 12").
[[noreturn]] void Bad_Field_Exit(int n, std::string_view where, std::string_view what, std::string_view field);
// Ends the run at the first blank- or comma-separated item of the text that does not read as a number, as the
// `what` of pattern n at where (first_what for the first item, when given); the text as a whole when every item
// reads on its own.
[[noreturn]] void Refuse_Bad_Item(int n, std::string_view where, std::string_view what, std::string_view text,
                                  std::string_view first_what = {});
// Back to the start of the data file, its line count with it.
void Rewind_Data_File();
// The values of v read list-directed from the next records of the data unit, as many records as the values take
// (values the read leaves unset, by a slash or a null value, keep what v held); each record is counted. A value that
// does not read ends the run naming its line and the field; a value no count can be, naming its line and the value
// as the `what` of pattern n. A file that ends before the values takes the read-error exit.
void Read_Free_Values(int n, std::vector<float>& v, std::string_view what);
// Stops the run, with the report on the listing and the screen, when npts exceeds MaxPOINT; returns otherwise.
void Points_Check(int npts);
// Stops the run through the read-error exit when the pattern would have fewer than two points.
void Minimum_Points_Check(int npts);
// The DATT record of pattern n on the .rpa file, when the run asks for it.
void Write_DATT_Record(int n);
// Number of points of a range, the integer part of (thmax - thmin)/step + add; values that no int holds are kept
// out of the conversion so that the points check, not the arithmetic, decides what happens.
int Points_Of_Range(float thmin, float step, float thmax, float add);
// Looks for "TSAMP" in the heading line; when present, reads the temperature that follows (0 when unreadable).
void Tsamp_Search(std::string_view line, int n);

// The formats.
void Read_Free_Format(int n);  // Ins 0
void Read_K3M(int n);          // Ins 1
void Read_P8T_400(int n);      // Ins 2
void Read_P8T(int n);          // Ins 3
void Read_Two_Axis(int n);     // Ins 5
void Read_K3M_Sum(int n);      // Ins 6
void Read_N7(int n);           // Ins 7
void Read_DMC(int n);          // Ins 8
void Read_XY_Sigma(int n);     // Ins 10
void Read_Variable_Time(int n);  // Ins 11 and -11
// Ins 14 and -14; the header is read when the file was opened for this pattern.
void Read_ISIS(int n, bool new_file);
// Ins 12: one GSAS bank; the heading is read when the file was opened for this pattern.
void Read_Gsas_Data(int n, bool new_file);

// The time-of-flight range of the pattern's resolution file, for patterns whose abscissa is the time of flight:
// whether the abscissa x lies outside it (a limit of 1 or below is no limit).
bool Outside_Tof_Range(int n, float x);
// Keeps points 1..NPTS of pattern n inside the range, when both limits are given, from the first kept point to
// the last before one beyond the upper limit; Thmin and Thmax become the first and last kept abscissae.
void Apply_Tof_Range(int n);

// The vendor and synchrotron layouts.
// Number of blank-separated items of the text, at least 1; commas and tabs belong to an item.
int Count_Blank_Items(std::string_view text);
// The points a file gave against those it declared: one warning line when it gave fewer, the read-error exit
// below two; returns the points read.
int Short_File_Points(int read, int declared);
void Read_Panalytical(int n);  // Ins 13: the reader chosen by the data file's extension
void Read_Udf_Data(int n);
void Read_Xrdml_Data(int n);
void Read_Csv_Data(int n);
void Read_Jcp_Data(int n);
void Read_Uxd_Data(int n);           // Ins 9
void Read_Synchrotron_Blocks(int n);  // Ins -4
void Read_Synchrotron_Pairs(int n);   // Ins 4

}  // namespace Vardex_Pattern_Data::detail
