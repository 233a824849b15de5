// Scan files of X-ray diffractometer control software (UXD): a keyed header and one block of counts or count rates.
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_scan_internal.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

constexpr std::string_view Mode_Error = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view Instr_Error = " Error on Socabim UXD Intensity file, check your instr parameter!";
constexpr std::size_t Line_Length = 132;
constexpr int Max_Words = 30;

enum class Layout { Counts, Rates, Angle_Counts, Angle_Rates };

bool Has_Angle(Layout l) { return l == Layout::Angle_Counts || l == Layout::Angle_Rates; }
bool Is_Rate(Layout l) { return l == Layout::Rates || l == Layout::Angle_Rates; }

// The value of a header line: the text after its first "=" up to its last non-blank character, as one number.
// A line without "=", with nothing after it or with a value that does not read leaves the field as it was.
template <typename T>
void Header_Value(std::string_view line, T& field) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string value = detail::Columns_To_End(line, static_cast<int>(eq) + 2);
  if (detail::Is_Blank(value)) return;
  if constexpr (std::is_same_v<T, int>) (void)detail::Free_Int(value, field);
  else (void)detail::Free_Real(value, field);
}

// The intensities that one data line gives, in order. ends: the data end at this line (what it gave before the
// field that did not read is kept). no_word: a blank-separated line without a word.
void Line_Values(std::string_view line, char sep, int first_separators, bool angle, std::vector<float>& out,
                 bool& ends, bool& no_word) {
  out.clear();
  ends = false;
  no_word = false;
  if (sep == ' ') {
    vx::rt::Vec<Text<132>> words(Max_Words);
    int count = 0;
    ORVL_Text_Tools::Split_Words(line, words, count);
    if (count > Max_Words) count = Max_Words;
    if (count < 1) {
      no_word = ends = true;
      return;
    }
    const int values = angle ? count - 1 : count;
    float a = 0.0f;
    std::vector<float> v(static_cast<std::size_t>(values > 0 ? values : 0), 0.0f);
    const vx::rt::IoStatus st = angle ? vx::rt::read_list_from(line, a, v) : vx::rt::read_list_from(line, v);
    // A line that does not read gives nothing: the values of the lines before it are all kept.
    if (!st.ok()) ends = true;
    else out = std::move(v);
    return;
  }
  std::string_view rest = line;
  if (angle) {
    const std::size_t k = rest.find(sep);
    float a = 0.0f;
    if (k == std::string_view::npos || !detail::Free_Real(rest.substr(0, k), a)) {
      ends = true;
      return;
    }
    rest = rest.substr(k + 1);
  }
  for (int s = 0; s < first_separators; ++s) {
    const std::size_t k = rest.find(sep);
    if (k == std::string_view::npos) break;
    float v = 0.0f;
    if (!detail::Free_Real(rest.substr(0, k), v)) break;
    out.push_back(v);
    rest = rest.substr(k + 1);
  }
  // The last field is counted only when it reads.
  float v = 0.0f;
  if (detail::Free_Real(rest, v)) out.push_back(v);
  else ends = true;
}

}  // namespace

void Read_UXD_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  pat.tsample = 0.0f;
  pat.tsetting = 0.0f;
  pat.monitor = 0.0f;
  // A count, step or start of an earlier pattern must never size or place this one.
  pat.npts = 0;
  pat.step = 0.0f;
  pat.xmin = 0.0f;
  detail::Line_Source src;
  (void)src.Load_Unit(unit);  // a record that cannot be read ends the file there

  float step_time = 0.0f;
  int declared = 0;  // the step count, the point count the arrays are sized for
  Layout layout = Layout::Counts;
  std::string_view line;
  for (;;) {
    if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(Mode_Error);
    if (detail::Is_Blank(line)) continue;
    using detail::Starts_With;
    if (Starts_With(line, "_COUNTS")) { layout = Layout::Counts; break; }
    if (Starts_With(line, "_CPS")) { layout = Layout::Rates; break; }
    if (Starts_With(line, "_2THETACOUNTS")) { layout = Layout::Angle_Counts; break; }
    if (Starts_With(line, "_2THETACPS")) { layout = Layout::Angle_Rates; break; }
    if (Starts_With(line, "_2THETA") || Starts_With(line, "_START")) Header_Value(line, pat.xmin);
    else if (Starts_With(line, "_STEPSIZE")) Header_Value(line, pat.step);
    else if (Starts_With(line, "_STEPTIME")) Header_Value(line, step_time);
    else if (Starts_With(line, "_STEPCOUNT")) Header_Value(line, declared);
    else if (Starts_With(line, "_WL1")) Header_Value(line, pat.x_conversion(1));
    else if (Starts_With(line, "_WL2")) Header_Value(line, pat.x_conversion(2));
    else if (Starts_With(line, "_WLRATIO")) Header_Value(line, pat.x_conversion(3));
  }
  if (detail::Holds(line, "=") && !src.Next(line, Line_Length)) return detail::Set_Pattern_Error(Mode_Error);

  if (declared <= 0) {
    // Without a step count the arrays reach 160 degrees; a scan starting beyond that has no such size.
    if (pat.step <= 1.0e-6f || !detail::Nint_Count((160.0f - pat.xmin) / pat.step + 1.0f, declared) ||
        declared < 1)
      return detail::Set_Pattern_Error(" Error in Intensity file, Number of points negative or zero!");
  }
  // Count rates are turned into variances by the counting time of a step.
  if (Is_Rate(layout) && !(step_time > 0.0f))
    return detail::Set_Pattern_Error(" Error on Socabim UXD Intensity file, count rates without a positive _STEPTIME!");

  while (detail::Is_Blank(line))
    if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(Instr_Error);
  if (layout != Layout::Rates && detail::Holds(line, "=")) {
    do {
      if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(Instr_Error);
    } while (detail::Is_Blank(line));
  }

  // Every value takes at least a digit and a separator.
  const long long room = static_cast<long long>(src.Text_Held().size()) / 2 + 1;
  Allocate_Pattern(pat, detail::Array_Size(declared, room));
  if (pattern_error) return;
  pat.npts = 0;  // no point is stored yet

  do {
    if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(Instr_Error);
  } while (detail::Is_Blank(line));
  const char sep = detail::Uxd_Separator(line);
  int first_separators = 0;
  if (sep == ' ') {
    vx::rt::Vec<Text<132>> words(Max_Words);
    int count = 0;
    ORVL_Text_Tools::Split_Words(line, words, count);
    if (count < 1) return detail::Set_Pattern_Error(Instr_Error);
  } else {
    // Every line is taken for as many fields as the first has separators (a line holding fewer stops at its
    // last one); one separator without an angle column gives two points a line.
    for (const char c : line)
      if (c == sep) ++first_separators;
  }
  src.Back();

  const int capacity = pat.x.size();
  int n = 0;
  long long found = 0;
  std::vector<float> values;
  while (src.Next(line, Line_Length)) {
    if (detail::Is_Blank(line)) continue;
    bool ends = false, no_word = false;
    Line_Values(line, sep, first_separators, Has_Angle(layout), values, ends, no_word);
    if (no_word) {
      pat.npts = n;
      return detail::Set_Pattern_Error(Instr_Error);
    }
    for (const float v : values) {
      ++found;
      if (n < capacity && n < declared) pat.y(++n) = v;
    }
    if (ends) break;
  }
  if (found > n) {
    pat.npts = n;
    return detail::Set_Pattern_Error(std::string(" Error on Socabim UXD Intensity file: ")
                                         .append(std::to_string(found))
                                         .append(" intensities for ")
                                         .append(std::to_string(declared))
                                         .append(" points"));
  }

  pat.npts = n;
  pat.xmax = pat.xmin + static_cast<float>(n - 1) * pat.step;
  for (int i = 1; i <= n; ++i) {
    pat.sigma(i) = Is_Rate(layout) ? std::fabs(pat.y(i)) / step_time : pat.y(i);
    pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
  }
  detail::Intensity_Limits(pat, n);
}

}  // namespace ORVL_Diffraction_Patterns
