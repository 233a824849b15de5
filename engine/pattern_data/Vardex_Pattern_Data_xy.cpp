#include <algorithm>
#include <cmath>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_input.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_fixed_internal.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "rt/array.hpp"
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
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Input_Writes;
namespace TT = ORVL_Text_Tools;

namespace {

using Vardex_Constants::Listing_Unit;

struct Heading {
  float fac_x = 1.0f;
  float fac_y = 1.0f;
  int mode = 0;
  float step = 0.0f;
};

// The free-format reader's counter follows every line of the file read here, so that a refused line is named by its
// number in the file, in every block.
vx::rt::Text<132> counted_line() { return Required_Line(); }
void push_back_counted_line() { Back_One_Record(); }

void read_inter_line(Heading& h) {
  push_back_counted_line();
  vx::rt::Text<132> line;
  vx::rt::Text<132> format;
  TT::Read_Next_Data_Line(Data_Unit, line, "5ffif", format);
  if (TT::Input_Error_Code != 0) Data_Line_Error_Exit();
  vx::rt::Text<5> word;
  if (!vx::rt::read_from(line.view(), format.trimmed(), word, h.fac_x, h.fac_y, h.mode, h.step).ok())
    Data_Line_Error_Exit();
  if (h.fac_x <= 0.0f) h.fac_x = 1.0f;
  if (h.fac_y <= 0.0f) h.fac_y = 1.0f;
  vx::rt::write(Listing_Unit, "(a,f12.4)", " -> Input X-values multiplied internally by ", h.fac_x);
  vx::rt::write(Listing_Unit, "(a,f12.4)", " -> Input Y & Sigma-values multiplied internally by ", h.fac_y);
}

void read_temp_line(int n, const vx::rt::Text<132>& line) {
  RD::Pattern_Record& p = RD::Pattern(n);
  float t = 0.0f;
  // An unreadable temperature (or one that is no finite number) is 0, as for TSAMP, and reading goes on.
  p.Tsamp = vx::rt::read_list_from(line.sub(5, 80), t).ok() && std::isfinite(t) ? t : 0.0f;
  V.Bank = 1;
  p.Numor = 1;
  Write_DATT_Record(n);
}

// The lines after the heading up to the first one that starts with two numbers, which is read again as data.
void skip_to_first_data_line() {
  for (;;) {
    vx::rt::Text<132> line = counted_line();
    line = vx::rt::adjustl(line.view());
    float a = 0.0f, b = 0.0f;
    if (vx::rt::read_list_from(line.view(), a, b).ok()) break;
  }
  push_back_counted_line();
}

Heading read_heading(int n) {
  Heading h;
  vx::rt::write_line(Listing_Unit, " => Heading of input data file X,Y,sigma");
  vx::rt::write_line(Listing_Unit, "");
  for (int k = 1; k <= 5; ++k) {
    vx::rt::Text<132> line = counted_line();
    Echo_Line(" -> ", line.view());
    ++V.Line_Counter;
    if (line.sub(1, 5) == "INTER") {
      read_inter_line(h);
    } else if (line.sub(1, 4) == "TEMP") {
      read_temp_line(n, line);
    }
  }
  skip_to_first_data_line();
  return h;
}

void read_comments(int n, const vx::rt::Text<132>& first) {
  vx::rt::write_line(Listing_Unit, " -> No recognizable heading in input data file X,Y,sigma");
  vx::rt::write_line(Listing_Unit, "    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
  Echo_Line(" -> COMMENT: ", first.view());
  for (int k = 2; k <= 6; ++k) {
    vx::rt::Text<132> line = counted_line();
    Tsamp_Search(line.view(), n);
    Echo_Line(" -> COMMENT: ", line.view());
  }
}

// Points on the constant step h from the splines through the points read, none below 1.0. The abscissae
// become the step's too, so that a pattern looked up point by point sees each value at its own abscissa.
void interpolate(int n, int k, float h) {
  RD::Pattern_Record& p = RD::Pattern(n);
  if (!(h > 0.0f) || !std::isfinite(h)) Read_Error_Exit();
  const float span = (D::TXV(k, n) - D::TXV(1, n)) / h + 1.05f;
  if (!std::isfinite(span) || span < 0.0f) Read_Error_Exit();
  const int npts = span >= 2147483520.0f ? 2147483647 : static_cast<int>(span);
  Points_Check(npts);
  Minimum_Points_Check(npts);

  vx::rt::Vec<float> x(k), y(k), v(k), y2(k);
  for (int i = 1; i <= k; ++i) {
    x(i) = D::TXV(i, n);
    y(i) = D::Y(i, n);
    v(i) = D::VAR(i, n);
  }
  p.NPTS = npts;
  p.Step = h;
  orvl_math_general::spline(x, y, k, 0.99e33f, 0.99e33f, y2);
  for (int i = 1; i <= npts; ++i) {
    float value = 0.0f;
    orvl_math_general::splint(x, y, y2, k, Grid_Point(p.Thmin, i, h), value);
    D::Y(i, n) = std::max(1.0f, value);
  }
  orvl_math_general::spline(x, v, k, 0.99e33f, 0.99e33f, y2);
  for (int i = 1; i <= npts; ++i) {
    float value = 0.0f;
    orvl_math_general::splint(x, v, y2, k, Grid_Point(p.Thmin, i, h), value);
    D::VAR(i, n) = std::max(1.0f, value);
    D::TXV(i, n) = Grid_Point(p.Thmin, i, h);
  }
  p.Thmax = Grid_Point(p.Thmin, npts, p.Step);
}

}  // namespace

void Read_XY_Sigma(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  vx::rt::Text<132> first = counted_line();
  V.Line_Counter = 1;
  p.Step_Constant = 0;

  Heading h;
  if (first.sub(1, 6) == "XYDATA")
    h = read_heading(n);
  else
    read_comments(n, first);

  if (h.mode == 1) {
    vx::rt::write(Listing_Unit, "(a,f9.5)", " -> Internal interpolation for constant STEP =", h.step);
    p.Step_Constant = 1;
  } else if (h.mode == 2) {
    vx::rt::write(Listing_Unit, "(a,f9.5)", " -> XY-DATA are supplied with constant STEP =", h.step);
    p.Step_Constant = 1;
  }

  float cnorm = 0.0f;
  float sum_var = 0.0f;
  int m = 0;
  for (;;) {
    vx::rt::Text<132> line;
    vx::rt::Text<132> format;
    TT::Read_Next_Data_Line(Data_Unit, line, "fff", format);
    if (TT::Input_Error_Code == -1) break;
    // The heading of a further block ends this one: the next pattern naming the file starts from it.
    if (TT::Input_Error_Code > 0 && line.sub(1, 6) == "XYDATA") {
      push_back_counted_line();
      TT::Input_Error_Code = 0;
      break;
    }
    if (TT::Input_Error_Code != 0) Data_Line_Error_Exit();
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (!vx::rt::read_from(line.view(), format.trimmed(), x, y, s).ok()) Data_Line_Error_Exit();
    Finite_At_Line(n, "abscissa", x);
    Count_At_Line(n, "count", y);
    Count_At_Line(n, "deviation", s);
    if (std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f) continue;
    if (Outside_Tof_Range(n, x)) continue;
    // Checked before the point is stored: no data line is dropped silently.
    Points_Check(m + 1);
    ++m;
    D::TXV(m, n) = x * h.fac_x;
    const float yy = y * h.fac_y;
    float v = (s * h.fac_y) * (s * h.fac_y);
    sum_var += v;
    if (v < 1.0e-5f) v = 1.0f;
    if (yy < 1.0e-5f) {
      D::Y(m, n) = 1.0e-5f;
      D::VAR(m, n) = 1.0f;
    } else {
      D::Y(m, n) = yy;
      D::VAR(m, n) = v;
    }
    cnorm += D::VAR(m, n) / std::max(D::Y(m, n), 0.001f);
  }
  // One point gives no spacing and no spline.
  Minimum_Points_Check(m);

  p.NPTS = m;
  p.Thmin = D::TXV(1, n);
  p.Thmax = D::TXV(m, n);
  if (sum_var < 1.0e-5f) {
    for (int i = 1; i <= m; ++i) D::VAR(i, n) = D::Y(i, n);
    p.Cnorm = 1.0f;
  } else {
    p.Cnorm = cnorm / static_cast<float>(m);
  }

  if (h.mode == 0) {
    p.Step = (p.Thmax - p.Thmin) / static_cast<float>(m - 1);
    return;
  }
  interpolate(n, m, h.step);
}

}  // namespace Vardex_Pattern_Data::detail
