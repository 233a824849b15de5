#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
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

namespace Vardex_Pattern_Data::detail {

namespace D = Vardex_Dimensions::Input_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

// Longest line and scan text kept; the rest of a longer line is cut.
constexpr size_t Max_Line = 256000;
constexpr std::string_view Intensities_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Positions_Tag = "<positions axis=\"2Theta\" unit=\"deg\">";

[[noreturn]] void xrdml_error(std::string_view what) {
  FE::Write_Line(std::string(" Error reading a profile XRDML-DATA file: ").append(what));
  FE::Fatal_Stop(" Program interrupted", 1);
  std::abort();
}

bool next_line(std::string& line) {
  if (!Next_Data_Record(line)) return false;
  if (line.size() > Max_Line) line.resize(Max_Line);
  return true;
}

bool has(const std::string& line, std::string_view tag) { return line.find(tag) != std::string::npos; }

// Reads on to the first line holding the tag; false at the end of the file.
bool find_line(std::string& line, std::string_view tag) {
  while (next_line(line))
    if (has(line, tag)) return true;
  return false;
}

// The text between the end of the opening tag and the start of the closing one (the rest of the line without it).
std::string_view between(const std::string& line, std::string_view open, std::string_view close) {
  const size_t a = line.find(open) + open.size();
  const size_t b = line.find(close, a);
  return std::string_view(line).substr(a, b == std::string::npos ? std::string::npos : b - a);
}

float position(const std::string& line, std::string_view open, std::string_view close) {
  float v = 0.0f;
  // A position that is not a number leaves the scan without its range.
  if (!vx::rt::read_list_from(between(line, open, close), v).ok()) Read_Error_Exit();
  return v;
}

}  // namespace

void Read_Xrdml_Data(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  std::string line;
  line.reserve(4096);
  // A file kept open from the previous pattern is read again from its start, as a file just opened is.
  Rewind_Data_File();
  int scans = 0;
  while (next_line(line)) {
    if (has(line, "</xrdMeasurement>")) break;
    if (has(line, Intensities_Tag)) ++scans;
  }
  Rewind_Data_File();

  if (!find_line(line, Positions_Tag)) xrdml_error("end of file while trying to read Wavelength");
  if (!find_line(line, "<startPosition>")) xrdml_error("<startPosition> string not found!");
  const float thmin = position(line, "<startPosition>", "</startPosition>");
  if (!find_line(line, "<endPosition>")) xrdml_error("<endPosition> string not found!");
  const float thmax = position(line, "<endPosition>", "</endPosition>");

  std::vector<std::string> texts;
  std::vector<std::string> places;  // " line N" of each scan's intensities
  for (int s = 1; s <= std::max(scans, 1); ++s) {
    if (!find_line(line, Intensities_Tag)) xrdml_error(std::string(Intensities_Tag).append(" string not found!"));
    // Only the scans counted are kept.
    if (s > scans) xrdml_error(std::string(Intensities_Tag).append(" string not found!"));
    texts.emplace_back(vx::rt::adjustl(between(line, Intensities_Tag, "</intensities>")));
    places.push_back(At_Data_Line());
  }
  std::string().swap(line);

  const int npts = Count_Blank_Items(texts.front());
  Points_Check(npts);
  // One count gives the scan no step.
  Minimum_Points_Check(npts);
  p.Thmin = thmin;
  p.Thmax = thmax;
  p.NPTS = npts;
  p.Step = (thmax - thmin) / static_cast<float>(npts - 1);

  std::vector<float> counts(static_cast<size_t>(npts));
  for (int i = 1; i <= npts; ++i) D::Y(i, n) = 0.0f;
  for (size_t s = 0; s < texts.size(); ++s) {
    const std::string& t = texts[s];
    if (!vx::rt::read_list_from(t, counts).ok()) {
      // A scan with fewer counts than the first keeps the message of the layout; a word among them is named.
      if (Count_Blank_Items(t) >= npts) Refuse_Bad_Item(n, places[s], "count", t);
      xrdml_error("error reading the intensities");
    }
    // Each scan's counts are checked as they are read, before the sum and the floor of the variances.
    for (int i = 1; i <= npts; ++i) {
      const float c = counts[static_cast<size_t>(i - 1)];
      if (!Count_In_Range(c)) Bad_Value_Exit(n, places[s], "count", c);
      D::Y(i, n) += c;
    }
  }
  for (int i = 1; i <= npts; ++i) {
    D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
    D::VAR(i, n) = D::Y(i, n) > 1.0e-5f ? D::Y(i, n) : 1.0f;
  }
}

}  // namespace Vardex_Pattern_Data::detail
