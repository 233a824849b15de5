// XYSIGMA and G(r) files: the column reader with its re-gridding, and the XYDATA writer.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

using detail::Set_Pattern_Error;

// The same limit cuts the lines in the counting pass and in the reads after it, so both passes
// look for the "#L r(A)" mark and the keywords in the same columns.
constexpr std::size_t Line_Length = 180;
constexpr const char* Format_Error = " Error reading a profile DATA file of XYSigma format";

// The value of a keyword: the rest of the line after the keyword and skip characters, leading blanks removed.
std::string Key_Value(std::string_view line, std::size_t at, std::size_t key_len, std::size_t skip) {
  // For "TITLE: Alumina" with key_len 5 and skip 1, from is 6 and the result is "Alumina". A line
  // that ends with its keyword gives an empty value; without the size test substr would throw.
  const std::size_t from = at + key_len + skip;
  if (from >= line.size()) return {};
  return vx::rt::trim(vx::rt::adjustl(line.substr(from)));
}

// The keyword tests of a header line; first_only: the first hit takes the line. True when one hit.
bool Keyword_Tests(std::string_view line, Diffraction_Pattern& pat, bool first_only) {
  // The keys are searched anywhere in the line, not just at its start. With first_only the order
  // of the tests decides which field a line holding two keys sets; without it such a line sets
  // both.
  bool hit = false;
  std::size_t at = line.find("TITLE");
  if (at != std::string_view::npos) {
    // The x-y-sigma exports write "TITLE: ": the colon is the key's, or every open and save of such a file would
    // put one more before the title.
    const bool colon = at + 5 < line.size() && line[at + 5] == ':';
    pat.title = Key_Value(line, at, 5, colon ? 1 : 0);
    if (first_only) return true;
    hit = true;
  }
  at = line.find("Scattering variable:");
  if (at != std::string_view::npos) {
    pat.scat_var = Key_Value(line, at, 20, 0);
    if (first_only) return true;
    hit = true;
  }
  at = line.find("Legend_X");
  if (at != std::string_view::npos) {
    // Skip is 1 here, so the character after the key is dropped whatever it is: "Legend_X=Angle"
    // and "Legend_X Angle" both give "Angle".
    pat.x_label = Key_Value(line, at, 8, 1);
    if (first_only) return true;
    hit = true;
  }
  at = line.find("Legend_Y");
  if (at != std::string_view::npos) {
    pat.y_label = Key_Value(line, at, 8, 1);
    if (first_only) return true;
    hit = true;
  }
  return hit;
}

// Looks at the first character alone, so the caller has to strip leading blanks before the call.
bool Is_Comment(std::string_view adjusted) {
  return !adjusted.empty() && (adjusted[0] == '!' || adjusted[0] == '#');
}

// The header is one string in which a NUL ends every line. Read_XYSigma_Pattern finds the start of
// the last line by that NUL when it takes a line back. A null pointer means that the caller asked
// for no header.
void Append_Header(std::string* header, std::string_view line) {
  if (header == nullptr) return;
  header->append(vx::rt::trim(line));
  header->push_back('\0');
}

// The next data line: blank and comment lines skipped; up to four numbers separated by blanks or tabs
// (missing ones 0). 0 a line, -1 the end, 1 a field that is no number.
int Next_Data_Line(detail::Line_Source& src, float v[4]) {
  // A line "12.5 340" gives 12.5, 340, 0, 0. Fields after the fourth are not looked at, so
  // trailing text there does no harm, while text among the first four returns 1.
  std::string_view raw;
  for (;;) {
    if (!src.Next(raw, Line_Length)) return -1;
    const std::size_t lead = raw.find_first_not_of(' ');
    if (lead == std::string_view::npos || raw[lead] == '!' || raw[lead] == '#') continue;
    const std::string_view line = raw.substr(lead);
    v[0] = v[1] = v[2] = v[3] = 0.0f;
    std::size_t pos = 0;
    std::string_view f;
    for (int k = 0; k < 4 && detail::Next_Field(line, pos, f); ++k)
      if (!detail::Free_Real(f, v[k])) return 1;
    return 0;
  }
}

}  // namespace

// Counts the lines for an upper bound of the points, reads one of three header forms (G(r), XYDATA
// or free text), then reads the columns and, if asked, puts them on an even grid by spline.
// gr_layout acts by being present, not by its value: passing false selects the G(r) form too.
void Read_XYSigma_Pattern(int unit, Diffraction_Pattern& pat, std::optional<bool> gr_layout,
                          std::optional<TextRef> header_text) {
  reset_err_pattern();
  float x_mul = 1.0f, y_mul = 1.0f, step_wanted = 0.0f;
  int interpol = 0;
  int header_count = 1;
  pat.tsample = pat.tsetting = pat.monitor = 0.0f;
  pat.scat_var = "";
  std::string header;
  std::string* hdr = header_text ? &header : nullptr;
  // Each return up to the allocation calls this first, so the caller also gets the header lines
  // gathered before a failure.
  auto store_header = [&] {
    if (header_text) *header_text = header;
  };

  detail::Line_Source src;
  src.Load_Unit(unit);
  int count = 0;
  for (std::size_t i = 1; i <= src.Count(); ++i) {
    ++count;
    if (src.Line(i).substr(0, std::min<std::size_t>(src.Line(i).size(), Line_Length)).find("#L r(A)") !=
        std::string_view::npos) {
      header_count = count;
      count = 0;
    }
  }
  if (count <= 0) {
    Set_Pattern_Error(" Error in Intensity/Profile file, Number of points negative or zero!");
    store_header();
    return;
  }
  // Provisional upper bound; the number of points read or of grid points replaces it below.
  pat.npts = count;
  src.Rewind();
  std::string_view raw;

  if (gr_layout) {
    for (int k = 1; k <= header_count; ++k) {
      if (!src.Next(raw, Line_Length)) break;
      Append_Header(hdr, raw);
      const std::size_t at = raw.find("title=");
      if (at != std::string_view::npos) pat.title = Key_Value(raw, at, 6, 0);
    }
    pat.scat_var = "Distance";
    pat.x_label = "Distance R(Angstroms)";
    pat.y_label = "G(R)x1000";
  } else {
    if (!src.Next(raw, Line_Length)) {
      Set_Pattern_Error(Format_Error);
      store_header();
      return;
    }
    pat.title = raw;
    if (raw.substr(0, std::min<std::size_t>(raw.size(), 6)) == "XYDATA") {
      int counted = 0;
      // Five lines not starting with "#" make up the rest of this header, matching the TITLE,
      // COND, FILE, TEMP and INTER lines of Write_XYSigma_Pattern. Lines starting with "#" are
      // kept and searched for keywords but not counted.
      while (counted < 5) {
        if (!src.Next(raw, Line_Length)) {
          Set_Pattern_Error(Format_Error);
          store_header();
          return;
        }
        Append_Header(hdr, raw);
        ++header_count;
        Keyword_Tests(raw, pat, false);
        if (raw.substr(0, std::min<std::size_t>(raw.size(), 5)) == "INTER") {
          // INTER, x and y multipliers, interpolation flag, step wanted; missing trailing numbers are 0.
          header_count -= 2;
          float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
          const std::vector<std::string_view> f = detail::Free_Fields(raw.substr(5));
          bool ok = true;
          for (std::size_t k = 0; k < f.size() && k < 4 && ok; ++k) {
            if (k == 2) {
              int iv = 0;
              ok = detail::Free_Int(f[k], iv);
              v[k] = static_cast<float>(iv);
              interpol = iv;
            } else {
              ok = detail::Free_Real(f[k], v[k]);
            }
          }
          if (!ok) {
            Set_Pattern_Error(" Error reading");
            store_header();
            return;
          }
          // A missing, zero or negative multiplier becomes 1, since 0 would wipe out the column it
          // scales.
          x_mul = v[0] > 0.0f ? v[0] : 1.0f;
          y_mul = v[1] > 0.0f ? v[1] : 1.0f;
          step_wanted = v[3];
        } else if (raw.substr(0, std::min<std::size_t>(raw.size(), 4)) == "TEMP") {
          const std::string cols = detail::Columns(raw, 5, 80);
          const std::vector<std::string_view> f = detail::Free_Fields(cols);
          float t = 0.0f;
          // A temperature that is missing or does not read gives 0 and does not fail the read.
          if (f.empty() || !detail::Free_Real(f[0], t)) t = 0.0f;
          pat.tsample = pat.tsetting = t;
        }
        if (raw.empty() || raw[0] != '#') ++counted;
      }
    } else {
      for (;;) {
        if (!src.Next(raw, Line_Length)) {
          Set_Pattern_Error(Format_Error);
          store_header();
          return;
        }
        const std::string line = vx::rt::adjustl(raw);
        Append_Header(hdr, line);
        // Keywords are tested before comments, so a line such as "# TITLE: Alumina" still sets the
        // title.
        if (Keyword_Tests(line, pat, true)) continue;
        if (Is_Comment(line)) continue;
        float two[2] = {0.0f, 0.0f};
        if (!detail::Free_Reals_Of_Text(line, two, 2)) continue;
        // The line with the first two numbers is already data, so it is put back for
        // Next_Data_Line.
        src.Back();
        if (hdr != nullptr && !header.empty()) {
          // The data line was appended before it was known: cut back to the end of the line before it.
          const std::size_t last = header.rfind('\0', header.size() - 2);
          header.resize(last == std::string::npos ? 0 : last + 1);
        }
        break;
      }
    }
    if (interpol == 0) pat.constant_step = false;
    else if (interpol == 1 || interpol == 2) pat.constant_step = true;
  }
  store_header();

  Allocate_Pattern(pat);
  if (pattern_error) return;
  const int lines = count;
  int i = 0;
  double var_sum = 0.0;
  float step_sum = 0.0f;
  for (int k = 1; k <= lines; ++k) {
    float v[4];
    const int st = Next_Data_Line(src, v);
    if (st < 0) break;
    if (st > 0) {
      // The record claims only the points read before the bad line.
      pat.npts = i;
      Set_Pattern_Error(" Error reading X,Y, Sigma Ycalc in profile DATA file");
      return;
    }
    if (i >= lines) break;
    ++i;
    float xi = v[0], yi = v[1], si = v[2], ci = v[3];
    if (gr_layout) {
      // In the G(r) form the deviation stands in the fourth column; the third is not used.
      si = v[3];
      ci = 0.0f;
    }
    // After ten points, a row with x at zero and nothing above zero in y and sigma is taken as
    // filler that ends the data. The first ten are exempt, so a pattern may begin at x = 0.
    if (i > 10 && std::fabs(xi) < 1.0e-6f && yi < 1.0e-6f && si < 1.0e-6f) {
      --i;
      break;
    }
    pat.x(i) = xi * x_mul;
    pat.y(i) = yi * y_mul;
    pat.ycalc(i) = ci * y_mul;
    // sigma holds variances: a deviation of 3 with y_mul 2 is stored as 36. The scaling comes
    // before the squaring, and var_sum takes the value before a tiny variance is replaced by 1, so
    // the sum still shows whether the file gave deviations at all.
    const float sv = si * y_mul;
    const float var = sv * sv;
    var_sum += static_cast<double>(var);
    pat.sigma(i) = var < 1.0e-6f ? 1.0f : var;
    if (i > 1) step_sum += pat.x(i) - pat.x(i - 1);
  }
  const int n = i;
  // Limits and a step need two points.
  if (n < 2) {
    pat.npts = n;
    Set_Pattern_Error(" Error in Intensity/Profile file, less than two points read!");
    return;
  }
  pat.xmin = pat.x(1);
  pat.xmax = pat.x(n);
  // Without deviations in the file the variance is that of counting statistics, the intensity
  // itself, and overwrites the 1 set in the loop.
  if (var_sum < 1.0e-6)
    for (int k = 1; k <= n; ++k) pat.sigma(k) = std::fabs(pat.y(k));

  int m = 0;
  // From 10 to 20 with a wanted step of 0.02 the expression gives 501.05, hence 501 points; the
  // extra 0.05 leaves room for rounding. The grid must fit the arrays, which hold lines points.
  // Otherwise the mean step and n points are used, and the spline still runs.
  const bool regrid = !gr_layout && interpol != 0 && interpol != 2;
  if (regrid && step_wanted > 0.0f && detail::Int_Count((pat.xmax - pat.xmin) / step_wanted + 1.05f, m) &&
      m >= 1 && m <= lines) {
    pat.step = step_wanted;
  } else {
    pat.step = step_sum / static_cast<float>(n - 1);
    m = n;
  }
  pat.npts = m;
  if (regrid) {
    // The splines need the measured points until both columns are evaluated, so they work on
    // copies and pat is overwritten last.
    vx::rt::Vec<float> xs(n), ys(n), ss(n), y2(n), wy(m), ws(m);
    for (int k = 1; k <= n; ++k) {
      xs(k) = pat.x(k);
      ys(k) = pat.y(k);
      ss(k) = pat.sigma(k);
    }
    orvl_math_general::spline(xs, ys, n, 9.9e32f, 9.9e32f, y2);
    for (int k = 1; k <= m; ++k)
      orvl_math_general::splint(xs, ys, y2, n, pat.xmin + static_cast<float>(k - 1) * pat.step, wy(k));
    orvl_math_general::spline(xs, ss, n, 9.9e32f, 9.9e32f, y2);
    for (int k = 1; k <= m; ++k)
      orvl_math_general::splint(xs, ss, y2, n, pat.xmin + static_cast<float>(k - 1) * pat.step, ws(k));
    // The abscissae follow the grid of the values, so the three arrays describe the same points.
    for (int k = 1; k <= m; ++k) {
      pat.x(k) = pat.xmin + static_cast<float>(k - 1) * pat.step;
      pat.y(k) = wy(k);
      // A spline can swing below zero between points, and a variance must not be negative.
      pat.sigma(k) = std::fabs(ws(k));
    }
    pat.xmax = pat.xmin + static_cast<float>(m - 1) * pat.step;
  }
  detail::Intensity_Limits(pat, m);
}

// Builds all lines in memory and hands them over in one call at the end, so a value that is not
// finite returns before that call.
void Write_XYSigma_Pattern(std::string_view file_name, const Diffraction_Pattern& pat, const Vec<int>* excluded,
                           std::optional<float> x_low, std::optional<float> x_high) {
  reset_err_pattern();
  const std::string name = vx::rt::trim(file_name);
  int i1 = 1, i2 = 0;
  detail::Written_Range(pat, x_low, x_high, i1, i2);
  auto is_out = [&](int k) { return excluded != nullptr && k >= 1 && k <= excluded->size() && (*excluded)(k) != 0; };
  std::string list;
  if (excluded != nullptr)
    for (int k = 1; k <= excluded->size(); ++k)
      if ((*excluded)(k) != 0) list.append(vx::rt::sformat("(i6)", k));
  // Room for 42 indices of six characters and part of another. The list only informs the reader of
  // the file; is_out decides which points are written.
  if (list.size() > 256) list.resize(256);
  int written = 0;
  // Counted ahead of the loop that writes the points, because the number stands in the header.
  for (int k = i1; k <= i2; ++k)
    if (!is_out(k)) ++written;

  std::vector<std::string> lines;
  // Read_XYSigma_Pattern takes exactly five lines after this one as header, so a line added before
  // INTER would push INTER out of its reach unless it starts with "#".
  lines.emplace_back("XYDATA");
  lines.push_back(std::string("TITLE ").append(pat.title.trimmed()));
  lines.push_back(std::string("COND: ")
                      .append(pat.kind.trimmed())
                      .append("-")
                      .append(pat.scat_var.trimmed())
                      .append("-")
                      .append(pat.instrument.trimmed()));
  const std::string var = ORVL_Text_Tools::Upper_Case_Copy(pat.scat_var.view());
  if (var.find("THET") != std::string::npos)
    lines.push_back(std::string("FILE: ").append(name).append("   Wavelengths: ") +
                    vx::rt::sformat_fitted("(3f9.5)", pat.x_conversion(1), pat.x_conversion(2), pat.x_conversion(3)));
  else if (var.find("TOF") != std::string::npos)
    lines.push_back(std::string("FILE: ").append(name).append("   TOF Dtt1, Dtt2: ") +
                    vx::rt::sformat_fitted("(2f9.5)", pat.x_conversion(1), pat.x_conversion(2)));
  else
    lines.push_back(std::string("FILE: ").append(name));
  lines.push_back(vx::rt::sformat_fitted("(a,2f10.3)", "TEMP", pat.tsample, pat.tsetting));
  // A step too wide for its field widens it, so the file still reads back.
  lines.push_back(vx::rt::sformat_fitted("(a,2f8.4,i3,f8.5,a)", "INTER ", 1.0f, 1.0f, pat.constant_step ? 2 : 0,
                                         pat.constant_step ? pat.step : 0.0f,
                                         " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"));
  lines.push_back(vx::rt::sformat_fitted("(a,f12.2,i8)", "! MONITOR & N POINTS ", pat.monitor, written));
  lines.emplace_back("! Scatt. Var., Profile Intensity, Standard Deviation ");
  if (excluded != nullptr) lines.push_back(std::string("! Excluded points (absent in the file):").append(list));
  lines.push_back(std::string("!     ").append(vx::rt::fit(pat.scat_var.view(), 10)).append("        Y          Sigma "));
  for (int k = i1; k <= i2; ++k) {
    if (is_out(k)) continue;
    // The reader squares the third column, so a variance of 36 has to be written as 6. The root of
    // a negative variance is not a number and is caught by the test below.
    const float s = pat.sigma_is_variance ? std::sqrt(pat.sigma(k)) : pat.sigma(k);
    if (!std::isfinite(pat.x(k)) || !std::isfinite(pat.y(k)) || !std::isfinite(s)) {
      Set_Pattern_Error(std::string(" Error writing the file: ").append(name).append(", a value is not a finite number!"));
      return;
    }
    lines.push_back(vx::rt::sformat_fitted("(3f14.5)", pat.x(k), pat.y(k), s));
  }
  detail::Write_Pattern_Lines(name, lines);
}

}  // namespace ORVL_Diffraction_Patterns
