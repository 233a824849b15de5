// Steps of the input-file reader shared by its sources: the side files it names.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "rt/array.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"

namespace RCVU_PROC::detail {

// The message to the failure sink, then Input_Error.
void Fail(std::string_view message);

// The one message of a refused row of a file the input file names: "Line N of FILE " what ": " and the row as it
// stands, on one line; then as Fail.
void Refuse_Row(const std::string& name, int line, std::string_view what, std::string_view text);
// What a row is refused for when one of the numbers it holds is beyond a float or not a number.
inline constexpr const char* Not_Finite_Row = "holds a value that is not a finite number";

// The radiation code of the structure factors: "NUC" for a Radiation holding "neu", "ELE" for one holding
// "elec", else "XRA".
std::string Radiation_Code();

// The reflection file and the calculated values, then the spot file; false when the read must stop.
bool Read_Reflection_And_Spot_Files(const ORVL_Structure_Files::File_Lines& text);
// The angle file; false when the read must stop.
bool Read_Angle_File(const ORVL_Structure_Files::File_Lines& text);

}  // namespace RCVU_PROC::detail

namespace RCVU_PROC::detail {

// A side file is taken only when it is a regular file: a folder or a device under the name counts as missing.
bool File_Exists(std::string_view name);
// Whether the file is there to be read; false after the message that names it as the kind of file it is ("Input file",
// "Reflection file") and says whether it is missing or a folder.
bool File_Is_There(std::string_view kind, const std::string& name);
// The number of lines of an existing file; false after the message when it has none.
bool Count_Lines(const std::string& name, int& n);

}  // namespace RCVU_PROC::detail

namespace RCVU_PROC::detail {

// The most nodes a list builder allocates; a finer resolution is refused before anything is allocated.
inline constexpr long long Max_List_Nodes = 5000000;
// The most lines a side file (reflections, spots, angles) may hold.
inline constexpr int Max_Side_Lines = 5000000;
inline constexpr const char* Too_Many_Nodes = "Too many reflections for this resolution: increase d_min";

// Rounding to the nearest integer, halves away from zero, held within the 32-bit range (a non-number gives 0).
int Nint_Clamped(float x);

// The node bound along a basis vector of reciprocal length len: nint(s_max / len) + 1, or -1 when none exists
// (a limit or a length that is not positive or not finite) or when it would exceed the list's capacity.
long long Node_Bound(float s_max, float len);

}  // namespace RCVU_PROC::detail

namespace RCVU_PROC::detail {

// A direction group of the cell search: its averaged vector, the number of vectors averaged and their mean length.
struct Search_Group {
  vx::rt::V3<float> g;
  int count;
  float mean;
};

// A trial cell: its direct volume and parameters, and the numbers (from 1) of its three group vectors.
struct Trial_Cell {
  float volume;
  vx::rt::FVec<float, 6> cell;
  int i, j, k;
};

// The mean over the groups of the distance of their indices under a from the nearest integers.
float Search_R_Factor(const vx::rt::M3<float>& a, const std::vector<Search_Group>& groups);

// The trial cells among triples of the groups, at most fifty: volumes 40 to 8000 apart by 5 % at least, R <= 0.2.
std::vector<Trial_Cell> Search_Trial_Cells(const std::vector<Search_Group>& groups);

}  // namespace RCVU_PROC::detail
