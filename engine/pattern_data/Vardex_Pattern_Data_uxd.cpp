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

using Vardex_Constants::Listing_Unit;
using Line = vx::rt::Text<132>;

[[noreturn]] void uxd_error() {
  FE::Fatal_Stop(" Error on Socabim UXD Intensity file, check your instr parameter! ", 1);
  std::abort();
}

Line uxd_line() {
  std::string record;
  if (!Next_Data_Record(record)) uxd_error();
  return Line(record);
}

bool starts(const Line& line, std::string_view key) { return line.sub(1, static_cast<int>(key.size())) == key; }

// The value after the first equals sign; a line whose value is empty has no effect, one that does not read is
// not of this format.
template <typename T>
void value_of(const Line& line, T& v) {
  const int e = vx::rt::index(line.view(), "=");
  std::string text;
  if (e == 0) {
    text = vx::rt::trim(line.view());
  } else if (e < 132) {
    text = vx::rt::trim(line.sub(e + 1, 132));
  }
  if (text.empty()) return;
  T w = v;
  if (!vx::rt::read_list_from(text, w).ok()) uxd_error();
  v = w;
}

struct Keyword {
  bool angle = false;
  bool cps = false;
};

}  // namespace

void Read_Uxd_Data(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::write_line(Listing_Unit, "");
  vx::rt::write_line(Listing_Unit, " => Reading intensity in a UXD file, the heading of the file is written below:");
  vx::rt::write_line(Listing_Unit, "");
  Keyword key;
  float step_time = 0.0f;
  bool timed = false;
  Line line;
  for (;;) {
    line = uxd_line();
    Tsamp_Search(line.view(), n);
    vx::rt::write_line(Listing_Unit, std::string("    ").append(line.trimmed()));
    if (starts(line, "_COUNTS") || starts(line, "_CPS")) {
      break;
    } else if (starts(line, "_2THETACOUNTS")) {
      key.angle = true;
      break;
    } else if (starts(line, "_2THETACPS")) {
      key.angle = key.cps = true;
      break;
    } else if (starts(line, "2THETA ") || starts(line, "_START")) {
      value_of(line, p.Thmin);
    } else if (starts(line, "_STEPSIZE")) {
      value_of(line, p.Step);
    } else if (starts(line, "_STEPTIME")) {
      value_of(line, step_time);
      timed = true;
    } else if (starts(line, "_STEPCOUNT")) {
      int npts = p.NPTS;
      value_of(line, npts);
      Points_Check(npts);
      p.NPTS = npts;
    }
  }
  // Counts per second without the time they were counted for give no counts.
  if (key.cps && !timed) {
    FE::Write_Line(" => _2THETACPS data without a _STEPTIME line");
    uxd_error();
  }
  if (vx::rt::index(line.view(), "=") != 0) uxd_line();

  const Line first = uxd_line();
  char sep = ' ';
  for (char c : {'\t', ';', ','})
    if (vx::rt::index(first.view(), std::string_view(&c, 1)) != 0) {
      sep = c;
      break;
    }
  int nsep = 0;
  for (char c : first.view())
    if (sep != ' ' && c == sep) ++nsep;
  Back_One_Record();

  int got = 0;
  // Every value goes to the next point, after the check that the pattern has room for it and that a count can be
  // it (before a count per second is turned into counts).
  auto store = [&](float y) {
    Points_Check(got + 1);
    D::Y(++got, n) = Count_At_Line(n, "count", y);
  };
  std::string record;
  while (Next_Data_Record(record)) {
    const Line data(record);
    // The data end at the end of the file, at a blank line, or at a further keyword (_) or comment (;) line of
    // the layout; any other line that does not read is refused at its line, never taken as their end.
    const std::string first_item = vx::rt::trim(vx::rt::adjustl(data.view()));
    if (first_item.empty() || first_item[0] == '_' || first_item[0] == ';') break;
    if (sep == ' ') {
      int k = Count_Blank_Items(data.view());
      if (key.angle) --k;
      std::vector<float> v(static_cast<size_t>(k + (key.angle ? 1 : 0)));
      if (!vx::rt::read_list_from(data.view(), v).ok())
        Refuse_Bad_Item(n, At_Data_Line(), "count", data.view(), key.angle ? "angle" : "count");
      if (key.angle) Finite_At_Line(n, "angle", v[0]);
      for (size_t i = key.angle ? 1 : 0; i < v.size(); ++i) store(v[i]);
      continue;
    }
    std::string_view rest = data.view();
    const std::string_view s(&sep, 1);
    if (key.angle) {
      const size_t j = rest.find(sep);
      float a = 0.0f;
      if (!vx::rt::read_list_from(rest.substr(0, j), a).ok()) Bad_Field_Exit(n, "angle", rest.substr(0, j));
      Finite_At_Line(n, "angle", a);
      rest = j == std::string_view::npos ? std::string_view() : rest.substr(j + 1);
    }
    if (nsep > 1) {
      for (int c = 1; c <= nsep; ++c) {
        const size_t j = rest.find(s);
        if (j == std::string_view::npos) break;
        float y = 0.0f;
        if (!vx::rt::read_list_from(rest.substr(0, j), y).ok()) Bad_Field_Exit(n, "count", rest.substr(0, j));
        store(y);
        rest = rest.substr(j + 1);
      }
    }
    float y = 0.0f;
    if (!vx::rt::read_list_from(rest, y).ok()) Bad_Field_Exit(n, "count", rest);
    store(y);
  }

  Minimum_Points_Check(got);
  p.NPTS = got;
  p.Thmax = Grid_Point(p.Thmin, got, p.Step);
  for (int i = 1; i <= got; ++i) {
    if (key.cps) D::Y(i, n) = D::Y(i, n) * step_time;
    D::VAR(i, n) = D::Y(i, n) > 1.0e-5f ? D::Y(i, n) : 1.0f;
    D::TXV(i, n) = Grid_Point(p.Thmin, i, p.Step);
  }
}

}  // namespace Vardex_Pattern_Data::detail
