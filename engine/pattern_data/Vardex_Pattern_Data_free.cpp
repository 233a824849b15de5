#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {
auto& V = Vardex_Pattern_Data::Pattern_Data_Access::Values;
}

namespace Vardex_Pattern_Data::detail {

namespace D = Vardex_Dimensions::Input_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

// Plain-text lines tolerated before the range header; the next one means the file is not of this format.
constexpr int Max_Unreadable_Lines = 7;

enum class Header { Range, Bank };

// The line that gave the range, and the first line passed over as text before it (0 where none was), so that a range
// that makes no pattern names both: a header that does not read is taken for a line of text.
struct Header_Lines {
  int range = 0;
  int first_text = 0;
};

Header find_header(int n, vx::rt::Text<132>& line, Header_Lines& at) {
  RD::Pattern_Record& p = RD::Pattern(n);
  int unreadable = 0;
  for (;;) {
    std::string record;
    if (!Next_Data_Record(record)) FE::Fatal_Stop(" End of file *.DAT ", 1);
    line = record;
    if (line(1) == '!' || line(1) == '#') continue;
    if (line.sub(1, 4) == "BANK") return Header::Bank;
    float thmin = p.Thmin, step = p.Step, thmax = p.Thmax;
    if (vx::rt::read_list_from(line.view(), thmin, step, thmax).ok()) {
      at.range = ORVL_Text_Tools::Input_Line_Number;
      p.Thmin = Finite_At_Line(n, "first angle", thmin);
      p.Step = Finite_At_Line(n, "step", step);
      p.Thmax = Finite_At_Line(n, "last angle", thmax);
      return Header::Range;
    }
    if (at.first_text == 0) at.first_text = ORVL_Text_Tools::Input_Line_Number;
    if (++unreadable > Max_Unreadable_Lines) Read_Error_Exit();
  }
}

void read_bank_header(int n, const vx::rt::Text<132>& line) {
  RD::Pattern_Record& p = RD::Pattern(n);
  int bank = 0, npts = 0;
  float thmin = 0.0f, step = 0.0f;
  if (!vx::rt::read_list_from(line.sub(5, 41), bank, npts).ok()) Read_Error_Exit();
  if (!vx::rt::read_list_from(line.sub(47, 90), thmin, step).ok()) Read_Error_Exit();
  V.Bank = bank;
  p.NPTS = npts;
  p.Thmin = thmin;
  p.Step = step;
  // In reals: a count read as the most negative integer has no predecessor.
  p.Thmax = Grid_Point(thmin, npts, step);
}

}  // namespace

void Read_Free_Format(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::Text<132> line;
  Header_Lines at;
  if (find_header(n, line, at) == Header::Range) {
    Tsamp_Search(line.view(), n);
    p.NPTS = Points_Of_Range(p.Thmin, p.Step, p.Thmax, 1.5f);
    if (p.NPTS < 2) Bad_Range_Exit(n, at.range, line.view(), at.first_text);
  } else {
    read_bank_header(n, line);
  }
  // Both checks come before any point is stored.
  Points_Check(p.NPTS);
  Minimum_Points_Check(p.NPTS);

  const int npts = p.NPTS;
  // Values that the read leaves unset (a slash or null values) keep what the column held.
  std::vector<float> counts(static_cast<size_t>(npts));
  for (int i = 1; i <= npts; ++i) counts[static_cast<size_t>(i - 1)] = D::Y(i, n);
  // Checked at their lines before the rule that turns counts below 1 into 1 can hide a value no count has.
  Read_Free_Values(n, counts, "count");
  for (int i = 1; i <= npts; ++i) {
    const float c = counts[static_cast<size_t>(i - 1)];
    D::Y(i, n) = c;
    D::VAR(i, n) = c;
    D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
  }
  Write_DATT_Record(n);
}

}  // namespace Vardex_Pattern_Data::detail
