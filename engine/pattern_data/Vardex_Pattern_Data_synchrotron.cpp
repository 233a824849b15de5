#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_fixed_internal.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_input.hpp"

namespace Vardex_Pattern_Data::detail {

namespace D = Vardex_Dimensions::Input_Writes;
namespace DP = ORVL_Diffraction_Patterns::detail;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;

namespace {

using Vardex_Constants::Listing_Unit;

// Dead time of the counting chain, in the unit of the counting time.
constexpr float Dead_Time = 2.4621e-6f;

std::string required_record() {
  std::string record;
  if (!Next_Data_Record(record)) Read_Error_Exit();
  return record;
}

// A value of the line just read: one that does not read, or is no finite number, ends the run naming the line.
float fixed(int n, const std::string& record, int c1, int c2, std::string_view what, int d = 0) {
  return Field_Real(n, record, c1, c2, d, what, false);
}
// A count or a deviation of the line just read, checked before the layout's rules replace small ones.
float count(int n, const std::string& record, int c1, int c2, std::string_view what, int d = 0) {
  return Field_Real(n, record, c1, c2, d, what);
}

// One line on the screen saying why the file cannot give a pattern, then the read-error exit.
[[noreturn]] void refused(std::string_view why) {
  FE::Write_Line(std::string(" => ").append(why));
  Read_Error_Exit();
}

int points_of_range(float first, float step, float last) {
  if (!(step > 0.0f)) refused("The scan step is not above 0");
  return Points_Of_Range(first, step, last, 1.5f);
}

}  // namespace

void Read_Synchrotron_Blocks(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  const std::string line1 = required_record();
  const std::string date(DP::Columns(line1, 1, 5));
  vx::rt::write_line(Listing_Unit, DP::Columns(line1, 6, 61));
  const std::string line2 = required_record();
  int blocks = 0;
  if (!DP::Fixed_Int(line2, 1, 8, blocks)) Read_Error_Exit();
  const float a = fixed(n, line2, 9, 16, "scale");
  fixed(n, line2, 17, 26, "dead time");  // read, and replaced by the fixed dead time
  const bool first_layout = date == "OCT85" || date == "FEB86";
  if (!first_layout && date != "AUG86") {
    vx::rt::write_line(Listing_Unit, "     When was this data taken. OCT85,FEB86 or AUG86 ?");
    refused(std::string("Unknown date code of the scan file: ").append(date));
  }

  int npts = 0;
  float sum = 0.0f;
  for (int j = 1; j <= blocks; ++j) {
    const std::string head = required_record();
    static constexpr const char* names[6] = {"first angle", "step", "last angle", "counting time", "monitor offset",
                                             "background"};
    float h[6];
    for (int c = 0; c < 6; ++c) h[c] = fixed(n, head, 8 * c + 1, 8 * c + 8, names[c]);
    const float step = h[1], t = h[3], m0 = h[4], b = h[5];
    int m = points_of_range(h[0], step, h[2]);
    p.Step = step;
    if (j == 1) p.Thmin = h[0];
    if (j == blocks) p.Thmax = h[2];
    // The first point of a later block repeats the last of the block before.
    if (j > 1) {
      required_record();
      --m;
    }
    if (m < 0 || npts > INT_MAX - m) Read_Error_Exit();
    Points_Check(npts + m);
    if (!(t > 0.0f)) refused("The counting time of a scan block is not above 0");
    for (int k = npts + 1; k <= npts + m; ++k) {
      const std::string data = required_record();
      const float c = first_layout ? count(n, data, 25, 31, "count") : count(n, data, 63, 72, "count");
      const float mon = first_layout ? fixed(n, data, 33, 39, "monitor") : fixed(n, data, 52, 61, "monitor");
      const float r = c / t;
      const float d = 1.0f - Dead_Time * r;
      if (!(d > 0.0f)) refused("A count rate beyond the dead-time correction");
      if (mon == m0) refused("A monitor count equal to the monitor offset");
      D::TXV(k, n) = Grid_Point(p.Thmin, k, step);
      const float in = a * (r / d - b) / (mon - m0);
      const float e = (mon - m0) / a * t * d;
      D::VAR(k, n) = c / (e * e);
      D::Y(k, n) = std::fabs(in) < 0.01f ? 1.0f : in;
      sum += D::VAR(k, n) / D::Y(k, n);
    }
    npts += m;
  }
  Minimum_Points_Check(npts);
  p.NPTS = npts;
  p.Cnorm = sum / static_cast<float>(npts);
  Write_DATT_Record(n);
}

void Read_Synchrotron_Pairs(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  std::string record;
  for (;;) {
    record = required_record();
    const std::string l = vx::rt::adjustl(record);
    if (l.empty() || l[0] != '!') break;
  }
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  if (!vx::rt::read_list_from(record, thmin, step, thmax).ok()) Read_Error_Exit();
  const int npts = points_of_range(thmin, step, thmax);
  Points_Check(npts);
  Minimum_Points_Check(npts);
  p.Thmin = thmin;
  p.Step = step;
  p.Thmax = thmax;
  p.NPTS = npts;

  // Whole pairs of ten are read as the file lays them out; the values past the last point have no place.
  // Each line is checked as it is read, before the rules that replace small counts and deviations.
  std::vector<float> dev(static_cast<size_t>(npts));
  float y[10], s[10];
  for (int l = 1; l <= npts / 10 + 1; ++l) {
    const std::string counts = required_record();
    for (int c = 0; c < 10; ++c) y[c] = count(n, counts, 8 * c + 1, 8 * c + 8, "count");
    const std::string devs = required_record();
    for (int c = 0; c < 10; ++c) s[c] = count(n, devs, 8 * c + 1, 8 * c + 8, "deviation", 1);
    for (int c = 0; c < 10; ++c) {
      const int i = 10 * (l - 1) + c + 1;
      if (i > npts) continue;
      D::Y(i, n) = y[c];
      dev[static_cast<size_t>(i - 1)] = s[c];
    }
  }
  // A first count of 0 leaves the pattern without its variance-to-count ratio.
  if (D::Y(1, n) < 1.0e-5f) refused("The first count of the scan is 0");
  D::VAR(1, n) = dev[0] * dev[0];
  D::TXV(1, n) = thmin;
  float sum = D::VAR(1, n) / D::Y(1, n);
  for (int i = 2; i <= npts; ++i) {
    float& s = dev[static_cast<size_t>(i - 1)];
    if (s < 1.0e-5f) s = 1.0f;
    if (D::Y(i, n) < 1.0e-5f) D::Y(i, n) = D::Y(i - 1, n);
    D::VAR(i, n) = s * s;
    sum += D::VAR(i, n) / D::Y(i, n);
    D::TXV(i, n) = Grid_Point(thmin, i, step);
  }
  p.Cnorm = sum / static_cast<float>(npts);
  Write_DATT_Record(n);
}

}  // namespace Vardex_Pattern_Data::detail
