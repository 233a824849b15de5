// Run set-up, per pattern: the corrections of the observed data that files give (variances, intensities) and
// the sample temperature of an external list.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "setup/Vardex_Setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace {
auto& V = Vardex_Setup::detail::Setup_Access::Values;
}

namespace Vardex_Setup {

void Set_Sample_Temperature_File(std::string_view name) { V.Temperature_File = name; }

}  // namespace Vardex_Setup

namespace Vardex_Setup::detail {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Setup_Writes;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Two_Pi_F;

void out(std::string_view line) { vx::rt::write_line(Listing_Unit, line); }

void variances_not_used(std::string_view warning) {
  out("");
  out(warning);
  out(" => WARNING: corrected variances are not used!");
  out("");
}

int rows_of(const vx::rt::Mat<float>& a, int n) { return std::clamp(n, 0, std::min(D::MaxPOINT, a.extent(1))); }

// A text file of the set-up's own; a file that lost output is named on the screen by the closing.
int open_output(const std::string& name) {
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (!vx::rt::open(u, name, o).ok()) return 0;
  return u;
}

}  // namespace

void Correct_Variances(int n, int npts) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  npts = rows_of(D::VAR, npts);
  std::string name = FE::Data_File_Name(n).trimmed() + ".wgt";
  if (!vx::rt::file_exists(name)) name = "corr_var.wgt";
  if (!vx::rt::file_exists(name)) {
    variances_not_used(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    return;
  }
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  std::string header, record;
  int kind = 0;
  float factor = 0.0f;
  const std::string file = "Variance file " + name;
  if (!vx::rt::open(u, name, o).ok() || !vx::rt::read_line(u, header).ok() || !vx::rt::read_line(u, record).ok() ||
      !vx::rt::read_list_from(record, kind, factor).ok()) {
    vx::rt::close(u);
    // A kind written as a number that is no finite one (nan, inf, one beyond a real) is refused at its line, as the
    // factor is: it names no scattering variable, and the warning would leave the variances uncorrected unnoticed.
    float as_real = 0.0f, second = 0.0f;
    if (vx::rt::read_list_from(record, as_real, second).ok() && !std::isfinite(as_real))
      Vardex_Pattern_Data::Refuse_Value(file, " line 2", "kind", as_real);
    variances_not_used(" => WARNING: error reading file => " + name);
    return;
  }
  // The point lines up to the pattern's number of points, blank lines passed over, read before any is taken.
  std::vector<std::string> lines;
  for (int points = 0; points < npts && vx::rt::read_line(u, record).ok();) {
    lines.push_back(vx::rt::trim(vx::rt::adjustl(vx::rt::fit(record, 120))));
    if (!lines.back().empty()) ++points;
  }
  vx::rt::close(u);
  // A factor no number is would turn every variance into one.
  Vardex_Pattern_Data::Checked_Count(file, " line 2", "factor", factor);
  header = vx::rt::fit(header, 120);
  out("");
  out(" => File for modifying variances => " + name);
  out(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
  out("    Where corr is interpolated between the SQUARES of the given values ");
  out(" => Header: " + vx::rt::trim(header));
  vx::rt::write(Listing_Unit, "(a,f10.4)", "    Multiplier factor: ", factor);
  static const char* const Kinds[] = {"    Scattering variable: 2Theta ", "    Scattering variable: T.O.F. ",
                                      "    Scattering variable: s=1/d ", "    Scattering variable: Q= 2pi/d "};
  if (kind >= 0 && kind <= 3) out(Kinds[kind]);
  float e = 0.0f, k = 0.0f;
  if (kind == 2 || kind == 3) {
    e = 1.0f;
    k = kind == 2 ? 1.0f : Two_Pi_F;
  }

  // A point line that does not read as two numbers, or a value that is no finite number, stops the run at its line:
  // taken as the end of the table it would correct the variances from part of it without a word.
  std::vector<float> x, c2;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& text = lines[l];
    if (text.empty()) continue;
    const std::string at = " line " + std::to_string(l + 3);
    float a = 0.0f, b = 0.0f;
    if (!vx::rt::read_list_from(text, a, b).ok())
      Vardex_Pattern_Data::Refuse_Item(file, at, "correction", text, "abscissa");
    x.push_back(Vardex_Pattern_Data::Checked_Abscissa(file, at, "abscissa", a));
    b = Vardex_Pattern_Data::Checked_Count(file, at, "correction", b);
    c2.push_back(b * b);
  }
  const int m = static_cast<int>(x.size());
  if (m < 6) {
    variances_not_used(" => WARNING: too small number of points in file => " + name);
    return;
  }

  const float zero = p.Glb(RD::glb::Zero), lambda = p.Lambda1, dtt1 = p.Dtt1;
  std::vector<float> corr(static_cast<size_t>(npts), 0.0f);
  for (int j = 1; j <= npts; ++j) {
    const float t = D::TXV(j, n);
    float v = 0.0f;
    if (p.Uni == 0) {
      const float theta = (t - zero) / Vardex_Constants::Two_Deg_Per_Rad_F;
      v = (1.0f - e) * t + k * 2.0f * std::sin(theta) / lambda;
    } else if (p.Uni == 1) {
      v = (1.0f - e) * t + k * dtt1 / t;
    } else {
      continue;
    }
    if (!(v >= x.front() && v <= x.back())) continue;
    // The interval that holds v, over the whole table.
    const size_t hi = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin());
    const size_t i = std::min(hi == 0 ? 0 : hi - 1, static_cast<size_t>(m - 2));
    const float dx = x[i + 1] - x[i];
    corr[static_cast<size_t>(j - 1)] = dx != 0.0f ? c2[i] + (v - x[i]) * (c2[i + 1] - c2[i]) / dx : c2[i];
  }

  const int u2 = open_output("test_var2.xy");
  for (int j = 1; j <= npts && u2 != 0; ++j) {
    const float c = corr[static_cast<size_t>(j - 1)];
    const float d = factor * c;
    if (c > 0.0f && d != 0.0f) vx::rt::write(u2, "(3f20.5)", D::VAR(j, n) - d, D::TXV(j, n), D::VAR(j, n) / d);
  }
  if (u2 != 0) FE::Close_Output(u2);
  const int u1 = open_output("test_var.xy");
  int kept = 0;
  for (int j = 1; j <= npts; ++j) {
    const float c = corr[static_cast<size_t>(j - 1)];
    float var = D::VAR(j, n) - factor * c;
    // A variance of 0 or below would give the point an infinite or negative weight.
    if (!(var > 0.0f)) {
      var = D::VAR(j, n);
      ++kept;
    }
    if (u1 != 0) vx::rt::write(u1, "(4f20.5)", D::TXV(j, n), D::VAR(j, n), c, var);
    D::VAR(j, n) = var;
  }
  if (u1 != 0) FE::Close_Output(u1);
  if (kept > 0)
    vx::rt::write(Listing_Unit, "(a,i6,a)", " => WARNING:", kept,
                  " points keep their statistical variance: the corrected one would not be positive");
}

void Correct_Observed_Intensities(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(n);
  if (t.Type != 2 || (t.Kind != 1 && t.Kind != 2)) return;
  const int nc = std::clamp(t.N, 0, D::NPRC);
  const int npts = rows_of(D::Y, p.NPTS);
  auto a = [&](int j) { return t.X(j); };
  auto s2 = [&](int j) { return t.Y(j) * t.Y(j); };
  int kept = 0;
  for (int i = 1; i <= npts; ++i) {
    const float x = D::TXV(i, n), y = D::Y(i, n), v = D::VAR(i, n);
    float f = 0.0f, w = 0.0f;
    if (t.Kind == 1) {
      float xp = 1.0f;
      for (int j = 1; j <= nc; ++j) {
        f += a(j) * xp;
        w += s2(j) * xp * xp;  // the derivative of f with respect to a_j is x^(j-1)
        xp *= x;
      }
    } else {
      const float x2 = x * x;
      const float f0 = std::exp(-a(3) / x2) / (x2 * x2 * x);
      f = a(1) + a(2) * f0;
      const float d3 = -a(2) * f0 / x2;
      w = s2(1) + s2(2) * f0 * f0 + s2(3) * d3 * d3;
      for (int q = 1; q <= (nc - 2) / 2; ++q) {
        const float eq = std::exp(-a(2 * q + 3) * x2);
        f += a(2 * q + 2) * eq;
        const float dq = -a(2 * q + 2) * eq * x2;
        w += s2(2 * q + 2) * eq * eq + s2(2 * q + 3) * dq * dq;
      }
    }
    // Where the function is 0 (or cannot be evaluated) the point has nothing to be divided by.
    if (f == 0.0f || !std::isfinite(f) || !std::isfinite(w)) {
      ++kept;
      continue;
    }
    D::Y(i, n) = y / f;
    D::VAR(i, n) = v / (f * f) + y * y * w / (f * f * f * f);
  }
  if (kept > 0)
    vx::rt::write(Listing_Unit, "(a,i6,a)", " => WARNING:", kept,
                  " points keep their observed data: the correction function is 0 or undefined there");
}

void Read_Sample_Temperature(int n) {
  RD::Pattern_Record& p = RD::Pattern(n);
  const std::string file = V.Temperature_File.trimmed();
  out(" => Trying to read temperature in the external file: " + file);
  const std::string key = FE::Data_File_Name(n).trimmed() + FE::Data_File_Ext(n).trimmed();
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  bool found = false;
  if (vx::rt::open(u, file, o).ok()) {
    std::string record;
    while (vx::rt::read_line(u, record).ok()) {
      const vx::rt::Text<132> line(record);
      if (vx::rt::index(line.view(), key) == 0) continue;
      const int m = vx::rt::index(line.view(), "TSAMP");
      if (m == 0) continue;
      float t = 0.0f;
      // A temperature that is no finite number is as unreadable as a word.
      if (m + 5 <= 132 && vx::rt::read_list_from(line.sub(m + 5, 132), t).ok() && std::isfinite(t)) {
        p.Tsamp = t;
        found = true;
      }
      break;
    }
    vx::rt::close(u);
  }
  if (found) {
    vx::rt::write(Listing_Unit, "(a,i3,a,f8.2)", " => The temperature of pattern ", n, " is ", p.Tsamp);
  } else {
    out(vx::rt::sformat("(a,i3,a)", " => Unable to read the temperature of pattern ", n, ":  ") + file);
  }
}

}  // namespace Vardex_Setup::detail
