// The side files of the input file: observed reflections with the calculated values, measured spots, angles.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc_internal.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RCVU_PROC::detail {

namespace P = RCVU_PARAM;
namespace TT = ORVL_Text_Tools;
namespace RU = ORVL_Reflection_Utilities;
namespace SF = ORVL_Structure_Factors;

void Refuse_Row(const std::string& name, int line, std::string_view what, std::string_view text) {
  std::string row(text);
  // The message is one line of text whatever bytes the row holds.
  for (char& c : row)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  row = vx::rt::trim(row);
  Fail("Line " + std::to_string(line) + " of " + name + " " + std::string(what) + ": " +
       (row.empty() ? std::string("(a blank line)") : row));
}

namespace {

// Lines of a side file count up to 80 characters.
using Side_Lines = vx::rt::Vec<vx::rt::Text<80>>;
// Room for more numbers than any side-file line may hold, so that a line with too many is seen as such.
using Numbers = vx::rt::FVec<float, 12>;
using Integers = vx::rt::FVec<int, 12>;

struct Line_Numbers {
  Numbers v{};
  Integers iv{};
  int n = 0;
};

Line_Numbers numbers_of(std::string_view line) {
  Line_Numbers k;
  TT::GETNUM(line, k.v, k.iv, k.n);
  return k;
}

// A row whose numbers read is taken only when each is finite: a value beyond a float would reach the drawing's sizes
// and the lists as such. False after the message naming the file, the line and the row.
bool finite_row(const Line_Numbers& k, const std::string& name, int line, std::string_view text) {
  for (int i = 1; i <= std::min(k.n, k.v.size()); ++i) {
    if (std::isfinite(k.v(i))) continue;
    Refuse_Row(name, line, Not_Finite_Row, text);
    return false;
  }
  return true;
}

// A line that holds nothing to read: blank, or a comment after "!" or "#".
bool nothing_to_read(std::string_view line) {
  const std::string row = vx::rt::trim(line);
  return row.empty() || row.front() == '!' || row.front() == '#';
}

// Whether the line's words all read as numbers, as many as one of the counts asks for. A row that does not read is
// refused at its line rather than taken as an empty record or passed over: a text, a "?" or a row cut short would
// otherwise leave the list without the reflection and without a word.
bool row_reads(const Line_Numbers& k, std::initializer_list<int> counts) {
  if (TT::Text_Error_Flag) return false;
  return std::find(counts.begin(), counts.end(), k.n) != counts.end();
}

std::string keyword_value(const ORVL_Structure_Files::File_Lines& text, std::string_view keyword) {
  vx::rt::Text<80> value;
  int first = 1;
  TT::Find_Keyword_Text(text.Lines, first, text.Count, keyword, value);
  return value.trimmed();
}

// The lines of a named side file, or false after its message, which names the file as the kind it is.
bool read_side_file(std::string_view kind, const std::string& name, Side_Lines& lines) {
  if (!File_Is_There(kind, name)) return false;
  int n = 0;
  if (!Count_Lines(name, n)) return false;
  // Each line takes a record of its own below: a file of millions of empty lines is refused before they are made.
  if (n > Max_Side_Lines) {
    Fail("Too many lines in " + name + ": " + std::to_string(n) + " (at most " + std::to_string(Max_Side_Lines) +
         ")");
    return false;
  }
  lines.allocate(n);
  TT::Read_File_Lines(name, n, lines);
  return true;
}

}  // namespace

std::string Radiation_Code() {
  const std::string r(P::D().Radiation.view());
  if (r.find("neu") != std::string::npos) return "NUC";
  if (r.find("elec") != std::string::npos) return "ELE";
  return "XRA";
}

bool Read_Reflection_And_Spot_Files(const ORVL_Structure_Files::File_Lines& text) {
  // 1. Observed reflections, one record a line.
  bool file_read = false;
  int last_count = 0;
  if (const std::string name = keyword_value(text, "HKLFIL"); !name.empty()) {
    P::D().Hkl_File = name;
    Side_Lines lines;
    if (!read_side_file("Reflection file", name, lines)) return false;
    const int n = lines.size();
    // The list is built beside the loaded one and takes its place only whole, so that a refused file leaves the
    // reflections of the one before.
    RU::Reflection_List read;
    RU::Allocate_Reflection_List(read, n);
    for (int j = 1; j <= n; ++j) {
      const bool empty = nothing_to_read(lines(j).view());
      const Line_Numbers k = empty ? Line_Numbers{} : numbers_of(lines(j).view());
      if (!empty && !row_reads(k, {5, 6})) {
        Refuse_Row(name, j, "does not read as a reflection (h k l Fobs sigma, or h k l Fobs Fcalc sigma)",
                   lines(j).view());
        return false;
      }
      if (!finite_row(k, name, j, lines(j).view())) return false;
      RU::Reflection_Record& r = read.Ref(j);
      if (k.n == 5 || k.n == 6) {
        r.H = {k.iv(1), k.iv(2), k.iv(3)};
        r.Fo = k.v(4);
        r.Fc = k.n == 6 ? k.v(5) : 0.0f;
        r.SFo = k.n == 6 ? k.v(6) : k.v(5);
      }
      r.S = RU::Sin_Theta_Over_Lambda(vx::rt::V3<int>{k.iv(1), k.iv(2), k.iv(3)}, P::D().Cells(1));
      last_count = k.n;
    }
    std::swap(P::D().Ref_Obs, read);
    file_read = true;
  }
  // 2. Calculated values when there are atoms.
  if (P::D().Atoms.Atom_Count >= 1) {
    const std::string code = Radiation_Code();
    if (file_read && last_count == 5) {
      if (code == "XRA")
        SF::Init_SF_Single(P::D().Atoms, code, P::D().Lambda);
      else
        SF::Init_SF_Single(P::D().Atoms, code);
      const std::string letter = code.substr(0, 1);
      for (int j = 1; j <= P::D().Ref_Obs.NRef; ++j) {
        RU::Reflection_Record& r = P::D().Ref_Obs.Ref(j);
        SF::Structure_Factor_Hkl("S", letter, r.H, r.S * r.S, P::D().Atoms, P::D().SpG, r.Fc);
      }
    } else {
      int n = 0;
      RU::Reflections_In_Box(P::D().Cells(1), P::D().SpG, 0.0001f, 1.0f / P::D().Dmin, n, P::D().Ref_Obs);
      SF::Init_SF_Tables(P::D().Ref_Obs, P::D().Atoms, P::D().SpG, code);
      SF::Structure_Factors_List(P::D().Atoms, P::D().SpG, P::D().Ref_Obs, code);
    }
  }
  // 3. Spots: only the lines of four numbers are spots, counted before their array is made.
  if (const std::string name = keyword_value(text, "REFFIL"); !name.empty()) {
    P::D().Ref_File = name;
    Side_Lines lines;
    if (!read_side_file("Spot file", name, lines)) return false;
    const int n = lines.size();
    int spots = 0;
    for (int j = 1; j <= n; ++j) {
      if (nothing_to_read(lines(j).view())) continue;
      const Line_Numbers m = numbers_of(lines(j).view());
      if (!row_reads(m, {4})) {
        Refuse_Row(name, j, "does not read as a spot (h k l intensity)", lines(j).view());
        return false;
      }
      if (!finite_row(m, name, j, lines(j).view())) return false;
      ++spots;
    }
    P::D().NData = spots;
    if (spots < 1) {
      Fail("No valid reflections information could be read for " + name);
      return false;
    }
    P::D().Ref_Points.deallocate();
    P::D().Ref_Points.allocate(spots);
    P::D().N_Ref_Points = spots;
    int k = 0;
    for (int j = 1; j <= n && k < spots; ++j) {
      if (nothing_to_read(lines(j).view())) continue;
      const Line_Numbers m = numbers_of(lines(j).view());
      P::Spot_Record& s = P::D().Ref_Points(++k);
      s.H = {m.v(1), m.v(2), m.v(3)};
      s.Intensity = m.v(4);
    }
  }
  return true;
}

bool Read_Angle_File(const ORVL_Structure_Files::File_Lines& text) {
  struct Geometry_Layout {
    const char* name;
    int count;
    int slots[6];
  };
  static const Geometry_Layout layouts[] = {
      {"bisecting geometry", 3, {3, 4, 5, 0, 0, 0}}, {"4C+0D", 4, {1, 3, 4, 5, 0, 0}},
      {"4C+2D", 6, {1, 3, 4, 5, 6, 7}},              {"NB+0D", 3, {1, 2, 3, 0, 0, 0}},
      {"NB+2D", 5, {1, 2, 3, 6, 7, 0}}};
  const std::string name = keyword_value(text, "ANGFIL");
  if (name.empty()) return true;
  P::D().Hkl_File = name;
  Side_Lines lines;
  if (!read_side_file("Angle file", name, lines)) return false;
  // The geometry is known before the records are made, so that a refused file leaves the earlier ones.
  if (P::D().Geometry < 0 || P::D().Geometry > 5) {
    Fail("Diffractometer Geometry not known!");
    return false;
  }
  const int n = lines.size();
  P::D().Ang_Data.deallocate();
  P::D().Ang_Data.allocate(n);
  P::D().N_Ang_Data = n;
  P::D().NData = n;
  if (P::D().Geometry <= 4) {
    const Geometry_Layout& g = layouts[P::D().Geometry];
    for (int j = 1; j <= n; ++j) {
      const Line_Numbers k = numbers_of(lines(j).view());
      if (!row_reads(k, {g.count})) {
        Refuse_Row(name, j, std::string("does not read as the angles for (").append(g.name).append(")"),
                   lines(j).view());
        return false;
      }
      if (!finite_row(k, name, j, lines(j).view())) return false;
      for (int s = 0; s < g.count; ++s) P::D().Ang_Data(j).Slot(g.slots[s]) = k.v(s + 1);
    }
  }
  P::D().Ang_Loaded = true;
  return true;
}

}  // namespace RCVU_PROC::detail
