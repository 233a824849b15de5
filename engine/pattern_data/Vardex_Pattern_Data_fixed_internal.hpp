// Line and fixed-column reads shared by the layouts of the observed-data reader.
#pragma once

#include <string>
#include <string_view>

#include "constants/Vardex_Constants.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"

namespace Vardex_Pattern_Data::detail {

// A heading or parameter line the layout requires; a file that ends before it is not of this layout.
inline vx::rt::Text<132> Required_Line() {
  std::string record;
  if (!Next_Data_Record(record)) Read_Error_Exit();
  return vx::rt::Text<132>(record);
}

// The line behind its prefix on the listing.
inline void Echo_Line(std::string_view prefix, std::string_view line) {
  vx::rt::write_line(Vardex_Constants::Listing_Unit, std::string(prefix).append(vx::rt::trim(line)));
}

// The range line thmin, step, thmax of the layouts that give one, kept on the pattern; a file without it is not of
// the layout.
// The three values may run over lines, as a list read takes them; the lines are counted one by one.
inline void Read_Range(Vardex_Run_Data::Input_Writes::Pattern_Record& p) {
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  std::string text, record;
  for (;;) {
    if (!Next_Data_Record(record)) Read_Error_Exit();
    text.append(record).push_back(' ');
    const vx::rt::IoStatus st = vx::rt::read_list_from(text, thmin, step, thmax);
    if (st.ok()) break;
    if (st.code != vx::rt::IOSTAT_END) Read_Error_Exit();
  }
  p.Thmin = thmin;
  p.Step = step;
  p.Thmax = thmax;
}

enum class Cells_End { Complete, End_Of_File };

struct Cells_Read {
  int got = 0;  // cells read in full
  Cells_End end = Cells_End::Complete;
};

// ncells fixed cells of width columns, per_line a record, from the data unit; each group of cells starts on a new
// record. take(cell, k) reads cell k (1-based), and ends the run at a cell that does not read. A record shorter than
// a cell's first column reads that cell as blanks when padded is true, and otherwise ends the cells there as the end
// of the file does (a file cut inside a line gives no made-up points).
template <typename Take>
Cells_Read Read_Cells(int ncells, int per_line, int width, bool padded, Take take) {
  Cells_Read r;
  std::string record;
  while (r.got < ncells) {
    if (!Next_Data_Record(record)) {
      r.end = Cells_End::End_Of_File;
      return r;
    }
    if (!record.empty() && record.back() == '\r') record.pop_back();
    for (int c = 0; c < per_line && r.got < ncells; ++c) {
      if (!padded && static_cast<int>(record.size()) <= c * width) {
        r.end = Cells_End::End_Of_File;
        return r;
      }
      const std::string cell = ORVL_Diffraction_Patterns::detail::Columns(record, c * width + 1, (c + 1) * width);
      take(std::string_view(cell), r.got + 1);
      ++r.got;
    }
  }
  return r;
}

// A real of columns c1..c2 of the last counted record (or of a cell of it) with d implied decimals, as the `what`
// of pattern n: a field that does not read, or a value no count (no finite number, when count is false) has, ends
// the run naming the line, before any rule of the layout can replace it.
inline float Field_Real(int n, std::string_view record, int c1, int c2, int d, std::string_view what,
                        bool count = true) {
  const std::string field = ORVL_Diffraction_Patterns::detail::Columns(record, c1, c2);
  float v = 0.0f;
  const std::string fmt = "(f" + std::to_string(c2 - c1 + 1) + "." + std::to_string(d) + ")";
  if (!vx::rt::read_from(field, fmt, v).ok()) Bad_Field_Exit(n, what, field);
  return count ? Count_At_Line(n, what, v) : Finite_At_Line(n, what, v);
}

// An integer of columns c1..c2 of the last counted record; a field that does not read ends the run naming the line.
inline int Field_Int(int n, std::string_view record, int c1, int c2, std::string_view what) {
  int v = 0;
  if (!ORVL_Diffraction_Patterns::detail::Fixed_Int(record, c1, c2, v))
    Bad_Field_Exit(n, what, ORVL_Diffraction_Patterns::detail::Columns(record, c1, c2));
  return v;
}

}  // namespace Vardex_Pattern_Data::detail
