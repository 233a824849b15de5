#include <algorithm>
#include <cmath>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "rt/io.hpp"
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
namespace RD = Vardex_Run_Data::Input_Writes;
namespace TT = ORVL_Text_Tools;

namespace {

using Vardex_Constants::Listing_Unit;
using Line = vx::rt::Text<132>;

// The text after the keyword found at position k of the line (blank when the keyword ends the line).
std::string after(const Line& line, int k, int keyword_length) {
  const int from = k + keyword_length;
  return from > 132 ? std::string() : std::string(line.sub(from, 132));
}

int nearest(float v) {
  const float r = std::round(v);
  if (!(r < 2147483520.0f)) return 2147483647;
  if (!(r > -2147483520.0f)) return -2147483647;
  return static_cast<int>(r);
}

void read_title(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  std::string record;
  // A file without its title line is not of this format.
  if (!Next_Data_Record(record)) Read_Error_Exit();
  const Line title(record);
  float t = -1.0f;
  const int i = vx::rt::index(title.view(), "T=");
  const int j = vx::rt::index(title.view(), "K", true);
  if (i > 0 && j > i + 2) {
    const std::string text = vx::rt::fit("    " + std::string(title.sub(i + 2, j - 1)) + "   ", 18);
    float value = 0.0f;
    if (vx::rt::read_list_from(text, value).ok() && std::isfinite(value)) {
      t = value;
      p.Tsamp = t;
    }
  }
  vx::rt::write_line(Listing_Unit, " -> Format ISIS multi-bank ");
  vx::rt::write_line(Listing_Unit, std::string(" -> Title: ").append(title.trimmed()));
  if (t > 0.0f) vx::rt::write(Listing_Unit, "(a,f8.2)", " -> Temperature read in Kelvin:", p.Tsamp);
}

// Header lines up to the first BANK line, which decides the binning of every bank of the file.
void read_header(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  V.ISIS_Fac_Y = 1000.0f;
  V.ISIS_Ralf = false;
  std::string instrument;
  read_title(n);
  for (;;) {
    std::string record;
    // The first bank never comes: the file is not of this format.
    if (!Next_Data_Record(record)) Read_Error_Exit();
    const Line line(record);
    if (line.sub(1, 4) == "BANK") {
      V.ISIS_Ralf = vx::rt::index(line.view(), "RALF") > 0;
      return;
    }
    if (const int i = vx::rt::index(line.view(), "fac_y"); i > 0) {
      float f = V.ISIS_Fac_Y;
      if (vx::rt::read_list_from(after(line, i, 5), f).ok()) V.ISIS_Fac_Y = f;
    }
    if (const int i = vx::rt::index(line.view(), "Instrument:"); i > 0)
      instrument = vx::rt::trim(vx::rt::adjustl(after(line, i, 11)));
    if (vx::rt::index(line.view(), "Run number :") > 0 && !instrument.empty()) {
      const int k = vx::rt::index(line.view(), instrument);
      int numor = 0;
      if (k > 0 && vx::rt::read_list_from(after(line, k, static_cast<int>(instrument.size())), numor).ok())
        p.Numor = numor;
    }
    if (const int i = vx::rt::index(line.view(), "TEMP2"); i > 0) {
      float t = 0.0f;
      if (vx::rt::read_list_from(after(line, i, 5), t).ok() && std::isfinite(t)) p.Tsamp = t;
    } else {
      Tsamp_Search(line.view(), n);
    }
    vx::rt::write_line(Listing_Unit, std::string(" -> COMMENT: ").append(line.trimmed()));
  }
}

}  // namespace

void Read_ISIS(int n, bool new_file) {
  RD::Pattern_Record& p = RD::Pattern(n);
  if (new_file) read_header(n);
  const float fac_y = V.ISIS_Fac_Y;
  const bool ralf = V.ISIS_Ralf;
  p.Step_Constant = 0;
  p.Cnorm = 1.0f;

  if (ralf) {
    vx::rt::write_line(Listing_Unit, " => Input Data for RALF binning type are internally modified");
    vx::rt::write_line(Listing_Unit, "    Intensities and Standard deviations are trasformed as:");
    vx::rt::write_line(Listing_Unit, "          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    vx::rt::write_line(Listing_Unit,
                       "          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }

  int m = 0;
  float sum_var = 0.0f;
  for (;;) {
    std::string record;
    if (!Next_Data_Record(record)) break;
    Line line(record);
    if (line(1) == '!' || line(1) == '#') continue;
    if (line.sub(1, 4) == "BANK") break;
    if (line.blank()) continue;
    Line decoded = line;
    Line format;
    // The decoding counts the line again: it is already counted.
    TT::Advance_Line_Counter(-1);
    TT::Read_Next_Data_Line(0, decoded, "fff", format);
    if (TT::Input_Error_Code != 0) Data_Line_Error_Exit();
    float x = 0.0f, y = 0.0f, s = 0.0f;
    // A line the decoding took and the read does not is refused at its line, as the decoding refuses one.
    if (!vx::rt::read_list_from(line.view(), x, y, s).ok()) Refuse_Bad_Item(n, At_Data_Line(), "value", line.view());
    // Checked before the rules that replace small counts and variances can hide a value no count has.
    Finite_At_Line(n, "abscissa", x);
    Count_At_Line(n, "count", y);
    Count_At_Line(n, "deviation", s);
    if (std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f) break;
    if (Outside_Tof_Range(n, x)) continue;
    // Checked before the point is stored: no line of the bank is dropped silently.
    Points_Check(m + 1);
    ++m;
    D::TXV(m, n) = x;
    const float yy = y * fac_y;
    float v = (s * fac_y) * (s * fac_y);
    sum_var += v;
    if (ralf) {
      if (yy < 1.0e-5f) {
        D::Y(m, n) = 1.0e-5f;
        D::VAR(m, n) = fac_y;
      } else {
        D::Y(m, n) = yy;
        D::VAR(m, n) = v < 1.0e-5f ? fac_y : v;
      }
    } else {
      if (v < 1.0e-5f) v = fac_y;
      if (yy < 1.0e-5f) {
        D::Y(m, n) = 1.0e-5f;
        D::VAR(m, n) = fac_y;
      } else {
        D::Y(m, n) = yy;
        D::VAR(m, n) = v;
      }
      D::IWW(m, n) = std::max(1, nearest(D::Y(m, n) / D::VAR(m, n)));
    }
  }

  if (ralf) {
    // The last point has no following bin edge and is dropped.
    for (int i = 1; i < m; ++i) {
      const float d = D::TXV(i + 1, n) - D::TXV(i, n);
      // Bins of no width have no intensity per unit of time of flight.
      if (!(d > 0.0f)) Read_Error_Exit();
      D::Y(i, n) = D::Y(i, n) / d;
      D::VAR(i, n) = D::VAR(i, n) / (d * d);
      D::IWW(i, n) = std::max(1, nearest(D::Y(i, n) / D::VAR(i, n)));
    }
    m = std::max(m - 1, 0);
  }
  // A bank of fewer than two points gives no spacing.
  Minimum_Points_Check(m);

  p.NPTS = m;
  p.Thmin = D::TXV(1, n);
  p.Thmax = D::TXV(m, n);
  p.Step = (p.Thmax - p.Thmin) / static_cast<float>(m - 1);
  vx::rt::write(Listing_Unit, "(a,e14.6)", "    Sum of variances: ", sum_var);
  if (sum_var < 1.0e-5f) {
    for (int i = 1; i <= m; ++i) D::VAR(i, n) = D::Y(i, n);
    p.Cnorm = 1.0f;
    vx::rt::write_line(Listing_Unit,
                       "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
    return;
  }
  float q = 0.0f;
  for (int i = 1; i <= m; ++i) q += D::Y(i, n) * D::Y(i, n) / D::VAR(i, n);
  const float r = 100.0f * std::sqrt(static_cast<float>(m) / q);
  vx::rt::write(Listing_Unit, "(a,f12.4)", "    Maximum R-expected: ", r);
}

}  // namespace Vardex_Pattern_Data::detail
