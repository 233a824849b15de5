#include "pattern_data/Vardex_Pattern_Data.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {
auto& V = Vardex_Pattern_Data::Pattern_Data_Access::Values;
}

namespace Vardex_Pattern_Data {

void Reset_Pattern_Data_Variables() { V = Pattern_Data_Variables{}; }


namespace D = Vardex_Dimensions::Input_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Rpa_Unit;

// Rows of a point array that exist for pattern columns: never more than the array holds.
template <typename A>
int rows_of(const A& a) {
  return std::min(D::MaxPOINT, a.extent(1));
}

// The passes below go over a 70,000-row column at each pattern; they take sixteen rows at a time in the compiler's
// vector lanes and write only the rows that need it, so that a page that holds only zeros is never written.
constexpr int Block_Rows = 16;
using F4 = float __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));

// Rows 1..rows of a column: every one whose bit pattern is not all zeros is made all zeros (+0 for a real, a
// counter of 1 for a point counter). The values are those of a row-by-row pass.
template <typename T>
void zero_rows(T* column, int rows) {
  static_assert(sizeof(T) == sizeof(std::uint32_t) && std::is_trivially_copyable_v<T>);
  auto clear_where_set = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      std::uint32_t bits;
      std::memcpy(&bits, column + k, sizeof bits);
      if (bits != 0) column[k] = T{};
    }
  };
  int i = 0;
  for (; i + Block_Rows <= rows; i += Block_Rows) {
    U4 v[4];
    std::memcpy(v, column + i, sizeof v);
    const U4 any = (v[0] | v[1]) | (v[2] | v[3]);
    if ((any[0] | any[1] | any[2] | any[3]) != 0) clear_where_set(i, i + Block_Rows);
  }
  clear_where_set(i, rows);
}

// The largest of rows 1..rows (rows >= 1) as the pass ymax = max(ymax, y(i)) from ymax = y(1) gives it. Each lane
// folds its own rows in order by the same rule; a NaN past the first row is passed by in a lane as in the pass, and a
// first row of NaN is in every lane and stays. The lanes' largest values then agree with the pass's but for the sign
// of a zero (a tie of +0 and -0 keeps whichever came first), so a zero is found again by the pass itself.
float largest_of(const float* column, int rows) {
  const float first = column[0];
  const F4 start = {first, first, first, first};
  F4 lanes[4] = {start, start, start, start};
  int i = 1;
  for (; i + Block_Rows <= rows; i += Block_Rows) {
    F4 v[4];
    std::memcpy(v, column + i, sizeof v);
    for (int l = 0; l < 4; ++l) lanes[l] = lanes[l] < v[l] ? v[l] : lanes[l];
  }
  float y = first;
  for (int l = 0; l < 4; ++l)
    for (int k = 0; k < 4; ++k) y = std::max(y, lanes[l][k]);
  for (; i < rows; ++i) y = std::max(y, column[i]);
  if (y == 0.0f) {
    y = first;
    for (int k = 1; k < rows; ++k) y = std::max(y, column[k]);
  }
  return y;
}

std::string joined_file_name(int n) {
  if (n < 1 || n > FE::NPATT_FILES) return std::string();
  return FE::Data_File_Name(n).trimmed() + FE::Data_File_Ext(n).trimmed();
}

void open_data_file(int n) {
  V.Line_Counter = 0;
  ORVL_Text_Tools::Start_FindFMT();
  FE::Open_Job_Files(5, n, 1);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.view(), 1);
}

// True when only blank lines are left on the data unit; the unit is left where it was.
bool nothing_left_to_read() {
  std::string record;
  int read = 0;
  for (;;) {
    const vx::rt::IoStatus st = vx::rt::read_line(Data_Unit, record);
    if (!st.ok()) return true;
    ++read;
    if (record.find_first_not_of(" \t\r") != std::string::npos) break;
  }
  for (int k = 0; k < read; ++k) vx::rt::backspace(Data_Unit);
  return false;
}

void finish_file(int n, bool new_file) {
  const int npatt = RD::Run.NPATT;
  // A file that held a single set, named again by the next pattern, gives that pattern the same set from its
  // start: reading on would find only its end. A file that held several sets reads on to its next one.
  if (npatt <= 1 || n >= npatt || joined_file_name(n + 1) != joined_file_name(n) ||
      (new_file && nothing_left_to_read())) {
    vx::rt::close(Data_Unit);
    V.Keep_Open = false;
  } else {
    V.Keep_Open = true;
  }
}

void reduce_points(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  const int s = p.Ste;
  if (s <= 1) return;
  p.NPTS = p.NPTS / s;
  p.Step = p.Step * static_cast<float>(s);
  p.Thmax = Grid_Point(p.Thmin, p.NPTS, p.Step);
  for (int k = 2; k <= p.NPTS; ++k) {
    const int from = 1 + (k - 1) * s;
    D::Y(k, n) = D::Y(from, n);
    D::VAR(k, n) = D::VAR(from, n);
    D::IWW(k, n) = D::IWW(from, n);
    D::TXV(k, n) = D::TXV(from, n);
  }
}

// Every point any layout stored is a finite abscissa, count and variance; the layouts that know a value's line
// refuse it there first.
void check_points(int n) {
  const int npts = std::min(RD::Pattern(n).NPTS, rows_of(D::Y));
  const auto where = [](int i) { return " point " + std::to_string(i); };
  for (int i = 1; i <= npts; ++i) {
    if (!detail::Abscissa_In_Range(D::TXV(i, n))) detail::Bad_Value_Exit(n, where(i), "abscissa", D::TXV(i, n));
    if (!detail::Count_In_Range(D::Y(i, n))) detail::Bad_Value_Exit(n, where(i), "count", D::Y(i, n));
    if (!(std::fabs(D::VAR(i, n)) <= 3.0e38f)) detail::Bad_Value_Exit(n, where(i), "variance", D::VAR(i, n));
  }
}

void common_finish(int n, bool new_file) {
  check_points(n);
  finish_file(n, new_file);
  reduce_points(n);
  RD::Pattern_Record& p = RD::Pattern(n);
  // A reduction can leave a single point, which no later step can give an abscissa spacing.
  detail::Minimum_Points_Check(p.NPTS);

  // The largest value and the clear of the calculated column run over all of the column's rows; the rows in pages
  // never touched hold +0 and are not read (each such page would be a page fault).
  const int ny = rows_of(D::Y);
  if (ny >= 1) {
    const int held = D::Rows_Possibly_Written(&D::Y(1, n), ny, sizeof(float));
    float ymax = held >= 1 ? largest_of(&D::Y(1, n), held) : 0.0f;
    if (held < ny) ymax = std::max(ymax, 0.0f);
    p.Ymax = ymax;
  } else {
    p.Ymax = 0.0f;
  }

  // Only values that are not already +0 are written: the rows past the points are in the job's fresh block, whose
  // pages are then neither read nor given a page of their own.
  if (const int nyc = rows_of(D::YC); nyc >= 1)
    zero_rows(&D::YC(1, n), D::Rows_Possibly_Written(&D::YC(1, n), nyc, sizeof(float)));

  // One abscissa beyond the last point for the look-ups of the profile calculation; it goes into the
  // pattern's spare row, and is left out only when the column was allocated without one.
  if (p.NPTS + 1 <= D::TXV.extent(1))
    D::TXV(p.NPTS + 1, n) = 2.0f * D::TXV(p.NPTS, n) - D::TXV(p.NPTS - 1, n);
}

}  // namespace


namespace detail {

void Read_Error_Exit() {
  FE::Fatal_Stop(" Error on Intensity file, check your instr parameter! ", 1);
  std::abort();  // Fatal_Stop with flag 1 never returns
}

void Data_Line_Error_Exit() {
  FE::Write_Line(" Error reading a profile DATA file:");
  const auto& e = ORVL_Text_Tools::Input_Error_Lines;
  const int count = std::clamp(e.count, 0, e.lines.size());
  for (int i = 1; i <= count; ++i) FE::Write_Line(e.lines(i).view());
  FE::Fatal_Stop(" Program interrupted", 1);
  std::abort();
}

void Bad_Value_Exit(int n, std::string_view where, std::string_view what, float value) {
  Refuse_Value("Data file " + joined_file_name(n), where, what, value);
}

void Bad_Range_Exit(int n, int line, std::string_view range, int text_line) {
  std::string why = "Data file " + joined_file_name(n) + ", line " + std::to_string(line) + ": the range \"" +
                    vx::rt::trim(vx::rt::adjustl(range)) + "\" (first, step, last) gives fewer than 2 points";
  if (text_line > 0)
    why.append("; line ").append(std::to_string(text_line)).append(" before it does not read as a range");
  FE::Fatal_Stop(why, 1);
  std::abort();  // Fatal_Stop with flag 1 never returns
}

bool Next_Data_Record(std::string& record) {
  if (!vx::rt::read_line(Data_Unit, record).ok()) return false;
  ORVL_Text_Tools::Advance_Line_Counter(1);
  return true;
}

void Back_One_Record() {
  vx::rt::backspace(Data_Unit);
  ORVL_Text_Tools::Advance_Line_Counter(-1);
}

std::string At_Data_Line() { return " line " + std::to_string(ORVL_Text_Tools::Input_Line_Number); }

float Count_At_Line(int n, std::string_view what, float v) {
  if (!Count_In_Range(v)) Bad_Value_Exit(n, At_Data_Line(), what, v);
  return v;
}

float Finite_At_Line(int n, std::string_view what, float v) {
  if (!Abscissa_In_Range(v)) Bad_Value_Exit(n, At_Data_Line(), what, v);
  return v;
}

void Bad_Field_Exit(int n, std::string_view what, std::string_view field) {
  Bad_Field_Exit(n, At_Data_Line(), what, field);
}

void Bad_Field_Exit(int n, std::string_view where, std::string_view what, std::string_view field) {
  Refuse_Field("Data file " + joined_file_name(n), where, what, field);
}

namespace {

// The first item of the text, split at blanks, tabs and commas, that does not read as a number on its own (its
// position among the items from 0), or -1 when every item reads.
int first_bad_item(std::string_view text, std::string_view& bad) {
  int k = 0;
  for (size_t i = 0; (i = text.find_first_not_of(" ,\t", i)) != std::string_view::npos; ++k) {
    const size_t j = std::min(text.find_first_of(" ,\t", i), text.size());
    const std::string_view item = text.substr(i, j - i);
    float v = 0.0f;
    if (!vx::rt::read_list_from(item, v).ok()) {
      bad = item;
      return k;
    }
    i = j;
  }
  return -1;
}

}  // namespace

void Refuse_Bad_Item(int n, std::string_view where, std::string_view what, std::string_view text,
                     std::string_view first_what) {
  Refuse_Item("Data file " + joined_file_name(n), where, what, text, first_what);
}

void Read_Free_Values(int n, std::vector<float>& v, std::string_view what) {
  const auto next = [](std::string& record, int& line) {
    if (!Next_Data_Record(record)) return false;
    line = ORVL_Text_Tools::Input_Line_Number;
    return true;
  };
  if (!Vardex_Pattern_Data::Read_Free_Values("Data file " + joined_file_name(n), next, v, what)) Read_Error_Exit();
}

void Rewind_Data_File() {
  vx::rt::rewind(Data_Unit);
  ORVL_Text_Tools::Advance_Line_Counter(-ORVL_Text_Tools::Input_Line_Number);
}

void Points_Check(int npts) {
  if (npts <= D::MaxPOINT) return;
  vx::rt::write(Listing_Unit, "(a,i5,a)", " => Program can handle", D::MaxPOINT, " points, ");
  vx::rt::write(Listing_Unit, "(22x,i5,a)", npts, " points were input");
  FE::Write_Line(vx::rt::sformat("(a,i5,a,i5,a)", " => Program can handle", D::MaxPOINT, " points, ", npts,
                                 " points were input"));
  FE::Fatal_Stop(" Too many points ", 1);
}

void Minimum_Points_Check(int npts) {
  if (npts < 2) Read_Error_Exit();
}

int Points_Of_Range(float thmin, float step, float thmax, float add) {
  const float r = (thmax - thmin) / step + add;
  if (std::isnan(r)) Read_Error_Exit();
  if (r >= 2147483520.0f) return INT_MAX;
  if (r <= -2147483520.0f) return INT_MIN;
  return static_cast<int>(r);
}

void Write_DATT_Record(int n) {
  if (RD::Run.Rpa <= 0) return;
  const RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write(Rpa_Unit, "(a,i8,i4,f12.2)", "DATT ", p.Numor, Bank, p.Tsamp);
}

namespace {

const Vardex_Resolution_File::Resolution_Entry* tof_range_of(int n) {
  if (RD::Pattern(n).Uni != 1 || n < 1 || n > Vardex_Resolution_File::Max_Resolution_Patterns) return nullptr;
  return &Vardex_Resolution_File::Resolution_Of(n);
}

}  // namespace

bool Outside_Tof_Range(int n, float x) {
  const Vardex_Resolution_File::Resolution_Entry* r = tof_range_of(n);
  if (r == nullptr) return false;
  return (r->Tof_Min > 1.0f && x < r->Tof_Min) || (r->Tof_Max > 1.0f && x > r->Tof_Max);
}

void Apply_Tof_Range(int n) {
  const Vardex_Resolution_File::Resolution_Entry* r = tof_range_of(n);
  if (r == nullptr || !(r->Tof_Min > 1.0f && r->Tof_Max > 1.0f)) return;
  RD::Pattern_Record& p = RD::Pattern(n);
  int k = 0;
  for (int i = 1; i <= p.NPTS; ++i) {
    if (D::TXV(i, n) < r->Tof_Min) continue;
    if (D::TXV(i, n) > r->Tof_Max) break;
    ++k;
    D::TXV(k, n) = D::TXV(i, n);
    D::Y(k, n) = D::Y(i, n);
    D::VAR(k, n) = D::VAR(i, n);
  }
  // A range that leaves fewer than two points gives no pattern.
  Minimum_Points_Check(k);
  p.NPTS = k;
  p.Thmin = D::TXV(1, n);
  p.Thmax = D::TXV(k, n);
}

void Tsamp_Search(std::string_view line, int n) {
  vx::rt::Text<132> text = line;
  const int k = vx::rt::index(text.view(), "TSAMP");
  if (k == 0) return;
  float t = 0.0f;
  const int from = k + 5;
  vx::rt::IoStatus st;
  if (from > 132) {
    st.code = vx::rt::IOSTAT_END;
  } else {
    st = vx::rt::read_list_from(text.sub(from, 132), t);
  }
  // A temperature that is no finite number is as unreadable as a word.
  RD::Pattern(n).Tsamp = st.ok() && std::isfinite(t) ? t : 0.0f;
}

}  // namespace detail

std::string Refused_Value_Text(std::string_view what, float value) {
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  const std::string shown(text, static_cast<size_t>(r.ptr - text));
  const bool finite = std::isfinite(value);
  return "the " + std::string(what) + " " + shown +
         (finite ? " is beyond the range of the fit" : " is not a finite number");
}

bool Count_Value(float v) { return detail::Count_In_Range(v); }

void Refuse_Value(std::string_view file, std::string_view where, std::string_view what, float value) {
  FE::Fatal_Stop(std::string(file) + "," + std::string(where) + ": " + Refused_Value_Text(what, value), 1);
  std::abort();  // Fatal_Stop with flag 1 never returns
}

float Checked_Count(std::string_view file, std::string_view where, std::string_view what, float v) {
  if (!detail::Count_In_Range(v)) Refuse_Value(file, where, what, v);
  return v;
}

float Checked_Abscissa(std::string_view file, std::string_view where, std::string_view what, float v) {
  if (!detail::Abscissa_In_Range(v)) Refuse_Value(file, where, what, v);
  return v;
}

void Refuse_Field(std::string_view file, std::string_view where, std::string_view what, std::string_view field) {
  FE::Fatal_Stop(std::string(file) + "," + std::string(where) + ": the " + std::string(what) + " \"" +
                     vx::rt::trim(vx::rt::adjustl(field)) + "\" is not a number",
                 1);
  std::abort();  // Fatal_Stop with flag 1 never returns
}

void Refuse_Item(std::string_view file, std::string_view where, std::string_view what, std::string_view text,
                 std::string_view first_what) {
  std::string_view bad;
  const int k = detail::first_bad_item(text, bad);
  if (k < 0) Refuse_Field(file, where, what, text);
  Refuse_Field(file, where, k == 0 && !first_what.empty() ? first_what : what, bad);
}

bool Read_Free_Values(std::string_view file, const std::function<bool(std::string&, int&)>& next,
                      std::vector<float>& v, std::string_view what) {
  // Each record is read once, as the list read asks for it; only the last one is kept, for the word a failed read
  // stopped at, and each value keeps the record it came from (a repeat count's values that of the repeat count).
  std::vector<int> lines;
  std::string last;
  const std::function<bool(std::string&)> records = [&](std::string& record) {
    int line = 0;
    if (!next(record, line)) return false;
    lines.push_back(line);
    last.assign(record);
    return true;
  };
  std::vector<int> record_of(v.size(), 0);
  const vx::rt::IoStatus st = vx::rt::read_list_records(records, v, record_of.data());
  const auto line_text = [&](int record) { return " line " + std::to_string(lines[static_cast<size_t>(record - 1)]); };
  if (!st.ok()) {
    // A word among the values is named at its line, also when the file ended before the values it would have given;
    // a read can only stop at a word in the record it was in, every record before it having read in full.
    std::string_view bad;
    if (st.code != vx::rt::IOSTAT_END && !lines.empty() && detail::first_bad_item(last, bad) >= 0)
      Refuse_Field(file, line_text(static_cast<int>(lines.size())), what, bad);
    return false;
  }
  // A value left unset (a null value or one after a slash) is named by the last line read.
  const int last_record = static_cast<int>(lines.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (detail::Count_In_Range(v[i])) continue;
    Refuse_Value(file, line_text(record_of[i] > 0 ? record_of[i] : last_record), what, v[i]);
  }
  return true;
}

bool Counted_Records::operator()(std::string& record, int& at) {
  ended = !vx::rt::read_line(unit, record).ok();
  if (ended) return false;
  at = ++line;
  return true;
}

void Set_Point_Count(int n, int npts) {
  if (n < 1 || n > Vardex_Dimensions::NPATT) return;
  RD::Pattern(n).NPTS = std::max(npts, 0);
}

void Read_Profile_Data(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  p.Step_Constant = 1;
  p.Cnorm = 1.0f;

  // A file that was closed behind the reader's back cannot be read on from; it is opened again.
  if (Keep_Open && !vx::rt::is_open(Data_Unit)) V.Keep_Open = false;
  const bool new_file = !Keep_Open;
  if (new_file) open_data_file(n);

  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " => Reading Intensity data  =>>");
  vx::rt::write_line(Listing_Unit, "");

  // Every counter starts at 1 (all bits zero as it is kept); only rows that hold another (an earlier reading's) are
  // written, and pages never touched are not read.
  if (const int niww = rows_of(D::IWW); niww >= 1)
    zero_rows(&D::IWW(1, n), D::Rows_Possibly_Written(&D::IWW(1, n), niww, sizeof(D::Point_Counter)));

  const int ins = p.Ins;
  if (ins == 0) {
    detail::Read_Free_Format(n);
  } else if (ins == 1) {
    detail::Read_K3M(n);
  } else if (ins == 2) {
    detail::Read_P8T_400(n);
  } else if (ins == 3) {
    detail::Read_P8T(n);
  } else if (ins == 4) {
    detail::Read_Synchrotron_Pairs(n);
  } else if (ins == -4) {
    detail::Read_Synchrotron_Blocks(n);
  } else if (ins == 5) {
    detail::Read_Two_Axis(n);
  } else if (ins == 6) {
    detail::Read_K3M_Sum(n);
  } else if (ins == 7) {
    detail::Read_N7(n);
  } else if (ins == 8) {
    detail::Read_DMC(n);
  } else if (ins == 9) {
    detail::Read_Uxd_Data(n);
  } else if (ins == 10) {
    detail::Read_XY_Sigma(n);
  } else if (std::abs(ins) == 11) {
    detail::Read_Variable_Time(n);
  } else if (ins == 12) {
    detail::Read_Gsas_Data(n, new_file);
  } else if (ins == 13) {
    detail::Read_Panalytical(n);
  } else if (std::abs(ins) == 14) {
    detail::Read_ISIS(n, new_file);
  } else {
    FE::Fatal_Stop(" Invalid INSTR parameter ", 1);
  }

  common_finish(n, new_file);
}

}  // namespace Vardex_Pattern_Data
