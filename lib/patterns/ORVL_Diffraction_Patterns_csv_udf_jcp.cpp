// Text exports of PANalytical diffractometer software: the keyed comma-separated scan, the UDF layout and the JCAMP-DX style layout.
#include <cmath>
#include <string>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_scan_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

using detail::Columns_To_End;
using detail::Free_Int;
using detail::Free_Real;
using detail::Starts_With;
using detail::Value_Columns;

// Arrays for n points, the remaining lines holding at most per_line points each.
void Allocate_For(Diffraction_Pattern& pat, int n, const detail::Line_Source& src, long long per_line) {
  // The line count is widened to long long before the product, so a file of many lines times
  // per_line cannot overflow int.
  const long long room = static_cast<long long>(src.Count() - src.Position()) * per_line;
  // A count of zero or less goes to Allocate_Pattern unchanged, without a call to Array_Size. The
  // point count npts is set to the declared n only when no error came back, so callers must test
  // pattern_error before they store anything.
  Allocate_Pattern(pat, n > 0 ? detail::Array_Size(n, room) : n);
  if (!pattern_error) pat.npts = n;
}

// An angle and an intensity in free format from the whole line.
bool Read_Pair(std::string_view line, float& x, float& y) {
  // Both numbers go to a local array first, so x and y keep their old values when the line holds
  // fewer than two numbers.
  float v[2] = {0.0f, 0.0f};
  if (!detail::Free_Reals_Of_Text(line, v, 2)) return false;
  x = v[0];
  y = v[1];
  return true;
}

// Sigma holds a variance here, not a standard deviation: for counted data the variance equals the
// count, so 400 counts give 400. The absolute value keeps it from going negative, and n = 0
// changes nothing.
void Absolute_Variances(Diffraction_Pattern& pat, int n) {
  for (int i = 1; i <= n; ++i) pat.sigma(i) = std::fabs(pat.y(i));
}

}  // namespace

void Read_CSV_Pattern(int unit, Diffraction_Pattern& pat) {
  constexpr std::size_t Line_Length = 180;
  constexpr std::string_view End_Error = " Error reading a profile CSV-DATA file: end of file";
  detail::Line_Source src;
  detail::Start_Read(unit, pat, src);
  // Each point brings its own position in this layout, so the spacing is not taken as constant
  // even though the header may give a step.
  pat.constant_step = false;

  // Without a "No. of points" line n stays 0, and the check after the header refuses the file.
  int n = 0;
  std::string_view line;
  // Header keys may come in any order, and lines that match none are passed over. The loop has two
  // ways out: the "[Scan points]" line or the end of the lines, which is an error.
  for (;;) {
    if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(End_Error);
    if (Starts_With(line, "[Scan points]")) break;
    if (Starts_With(line, "Title 1")) {
      pat.title = Value_Columns(line, 8, 180);
    } else if (Starts_With(line, "K-Alpha1 wavelength")) {
      (void)Free_Real(Columns_To_End(line, 21), pat.x_conversion(1));
    } else if (Starts_With(line, "K-Alpha2 wavelength")) {
      (void)Free_Real(Columns_To_End(line, 21), pat.x_conversion(2));
    } else if (Starts_With(line, "Ratio K-Alpha2/K-Alpha1")) {
      (void)Free_Real(Columns_To_End(line, 25), pat.x_conversion(3));
    } else if (Starts_With(line, "Data angle range")) {
      // The two limits are stored together or not at all: a line with one readable number leaves
      // both xmin and xmax as they were.
      float both[2] = {0.0f, 0.0f};
      if (detail::Free_Reals_Of_Text(Columns_To_End(line, 18), both, 2)) {
        pat.xmin = both[0];
        pat.xmax = both[1];
      }
    } else if (Starts_With(line, "Scan step size")) {
      (void)Free_Real(Columns_To_End(line, 16), pat.step);
    } else if (Starts_With(line, "No. of points")) {
      (void)Free_Int(Columns_To_End(line, 15), n);
    }
  }
  if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(End_Error);  // the column headings

  if (n <= 0) return detail::Set_Pattern_Error(" Error in (Csv)Intensity file, Number of points negative or zero!");
  Allocate_For(pat, n, src, 1);
  if (pattern_error) return;

  // A point is stored only after its line was read, so a declared count larger than the file ends
  // at the first missing line.
  for (int i = 1; i <= n; ++i) {
    bool ok = src.Next(line, Line_Length);
    float x = 0.0f, y = 0.0f;
    if (ok) {
      // With a comma the line is cut at the first one, so "10.01,253" gives x = 10.01 and y = 253.
      // Without a comma the two values are taken as free-format fields, as in "10.01 253".
      const std::size_t comma = line.find(',');
      ok = comma == std::string_view::npos
               ? Read_Pair(line, x, y)
               : Free_Real(line.substr(0, comma), x) && Free_Real(line.substr(comma + 1), y);
    }
    // One exit serves both a missing line and an unreadable one. A failure at point 1 leaves npts
    // at 0.
    if (!ok) {
      // The points read stand; the count says what the file did not give.
      pat.npts = i - 1;
      Absolute_Variances(pat, i - 1);
      return detail::Set_Pattern_Error(std::string(" Error reading a profile CSV-DATA file: point ")
                                           .append(std::to_string(i))
                                           .append(" of ")
                                           .append(std::to_string(n))
                                           .append(" cannot be read"));
    }
    pat.x(i) = x;
    pat.y(i) = y;
    pat.sigma(i) = std::fabs(y);
  }
  detail::Intensity_Limits(pat, n);
}

void Read_UDF_Pattern(int unit, Diffraction_Pattern& pat) {
  constexpr std::size_t Line_Length = 132;
  constexpr std::string_view End_Error = " Error reading a profile UDF-DATA file: end of file";
  detail::Line_Source src;
  detail::Start_Read(unit, pat, src);
  // This layout lists intensities alone; positions are computed after the data from xmin and step,
  // which makes the spacing constant by construction.
  pat.constant_step = true;

  // Header values end two characters before the last non-blank one: the line end ",/" is not part of them.
  auto value_text = [](std::string_view line, int first) {
    // For "ScanStepSize,0.020,/" the trimmed length is 20, so the value runs from column 14 to
    // column 18 and reads "0.020".
    return Value_Columns(line, first, vx::rt::len_trim(line) - 2);
  };
  int n = 0;
  std::string_view line;
  // The first line becomes the title and is still compared with the keys, so a file that opens
  // directly with a key loses no value.
  for (bool first = true;; first = false) {
    if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(End_Error);
    if (first) pat.title = line;
    if (Starts_With(line, "RawScan")) break;
    if (Starts_With(line, "LabdaAlpha1,")) {
      (void)Free_Real(value_text(line, 23), pat.x_conversion(1));
    } else if (Starts_With(line, "LabdaAlpha2,")) {
      (void)Free_Real(value_text(line, 23), pat.x_conversion(2));
    } else if (Starts_With(line, "RatioAlpha21,")) {
      (void)Free_Real(value_text(line, 14), pat.x_conversion(3));
    } else if (Starts_With(line, "DataAngleRange,")) {
      const std::string text = value_text(line, 16);
      // The range is one text with two numbers. If the comma between them is missing, the text is
      // read as the lower limit and xmax keeps its value.
      const std::size_t comma = text.find(',');
      float lo = pat.xmin, hi = pat.xmax;
      if (comma != std::string::npos) {
        (void)Free_Real(std::string_view(text).substr(0, comma), lo);
        (void)Free_Real(std::string_view(text).substr(comma + 1), hi);
      } else {
        (void)Free_Real(text, lo);
      }
      pat.xmin = lo;
      pat.xmax = hi;
    } else if (Starts_With(line, "ScanStepSize,")) {
      (void)Free_Real(value_text(line, 14), pat.step);
      // 1.2 rather than 1 or 0.5: a step written with few digits must still reach the point at the upper limit.
      n = detail::Count_From((pat.xmax - pat.xmin) / pat.step + 1.2f);
      // The count is made from the limits as they stand at this line, so DataAngleRange has to
      // come before ScanStepSize. For 5 to 80 in steps of 0.02 the expression gives about 3751.2,
      // and that grid has 3751 points. A count of zero or less ends the read with the end-of-file
      // message.
      if (n <= 0) return detail::Set_Pattern_Error(End_Error);
    }
  }

  Allocate_For(pat, n, src, 8);
  if (pattern_error) return;

  int i = 0;
  while (i < n) {
    // The last line may be needed only in part: with 3751 points, 468 full lines give 3744 and the
    // final one gives 7.
    const int take = n - i < 8 ? n - i : 8;
    vx::rt::FVec<float, 8> v{};
    // The format takes eight fields of eight columns with one column between them, 71 columns in
    // all. All eight are read on each line, and those beyond take are dropped.
    if (!src.Next(line, Line_Length) || !vx::rt::read_from(line, "(7(f8.0,1x),f8.0)", v).ok()) {
      // The last, partly filled line must read as the full ones do: a scan that stops short is no scan.
      pat.npts = i;
      return detail::Set_Pattern_Error(End_Error);
    }
    for (int k = 1; k <= take; ++k) pat.y(i + k) = v(k);
    i += take;
  }
  // Positions come from the index times the step, not from a running sum, so rounding does not
  // build up along the scan.
  for (int k = 1; k <= n; ++k) {
    pat.x(k) = pat.xmin + static_cast<float>(k - 1) * pat.step;
    pat.sigma(k) = std::fabs(pat.y(k));
  }
  detail::Intensity_Limits(pat, n);
}

void Read_JCP_Pattern(int unit, Diffraction_Pattern& pat) {
  constexpr std::size_t Line_Length = 132;
  constexpr std::string_view End_Error = " Error reading a profile JCP-DATA file: end of file";
  // The messages of the other values name another format; users' scripts know them as they are.
  constexpr std::string_view Value_Error = " Error reading a profile XRDML-DATA file: end of file";
  detail::Line_Source src;
  detail::Start_Read(unit, pat, src);
  pat.constant_step = false;

  int n = 0;
  // The value -1 keeps "no data block yet" apart from any real count, which the "## END=" branch
  // relies on.
  int stored = -1;  // points of the data block read, -1 before it
  std::string_view line;
  for (bool first = true;; first = false) {
    if (!src.Next(line, Line_Length)) return detail::Set_Pattern_Error(End_Error);
    if (first) pat.title = line;
    if (Starts_With(line, "##$WAVELENGTH ALPHA1=")) {
      // Unlike the CSV and UDF readers, which pass over a bad header number, this one stops at the
      // first value it cannot read.
      if (!Free_Real(Columns_To_End(line, 22), pat.x_conversion(1)))
        return detail::Set_Pattern_Error(" Error reading a profile  file: end of file");
    } else if (Starts_With(line, "##$WAVELENGTH ALPHA2=")) {
      if (!Free_Real(Columns_To_End(line, 22), pat.x_conversion(2))) return detail::Set_Pattern_Error(Value_Error);
    } else if (Starts_With(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      if (!Free_Real(Columns_To_End(line, 34), pat.x_conversion(3))) return detail::Set_Pattern_Error(Value_Error);
    } else if (Starts_With(line, "## FIRSTX=")) {
      if (!Free_Real(Columns_To_End(line, 11), pat.xmin)) return detail::Set_Pattern_Error(Value_Error);
    } else if (Starts_With(line, "## LASTX= ")) {
      // The trailing blank belongs to the key and brings it to ten characters, so the value starts
      // in column 11 as it does for FIRSTX and DELTAX.
      if (!Free_Real(Columns_To_End(line, 11), pat.xmax)) return detail::Set_Pattern_Error(Value_Error);
    } else if (Starts_With(line, "## DELTAX=")) {
      if (!Free_Real(Columns_To_End(line, 11), pat.step)) return detail::Set_Pattern_Error(Value_Error);
    } else if (Starts_With(line, "## NPOINTS=")) {
      if (!Free_Int(Columns_To_End(line, 12), n) || n <= 0) return detail::Set_Pattern_Error(Value_Error);
    } else if (Starts_With(line, "## XYDATA= X++<Y..Y>")) {
      // The block uses n and pat.step as they stand now, so the NPOINTS and DELTAX lines have to
      // come before it.
      Allocate_For(pat, n, src, 5);
      if (pattern_error) return;
      // Here j is the number of the first point on a line. With n = 12 it takes 1, 6 and 11, and
      // the third line fills points 11 and 12.
      for (int j = 1; j <= n; j += 5) {
        float x = 0.0f;
        vx::rt::FVec<float, 5> v{};
        if (!src.Next(line, Line_Length)) {
          // Only whole lines count as read: if the line for j = 11 is missing, npts becomes 10.
          pat.npts = j - 1;
          return detail::Set_Pattern_Error(End_Error);
        }
        if (!vx::rt::read_from(line, "(f9.3,1x,5f11.3)", x, v).ok()) {
          pat.npts = j - 1;
          return detail::Set_Pattern_Error(Value_Error);
        }
        // The last line may hold more values than points remain: only the declared points are kept.
        for (int k = 0; k < 5 && j + k <= n; ++k) {
          // A line gives just the position of its first point. With x = 10.000 and a step of 0.02,
          // its five points lie at 10.00, 10.02, 10.04, 10.06 and 10.08.
          pat.x(j + k) = x + static_cast<float>(k) * pat.step;
          pat.y(j + k) = v(k + 1);
        }
      }
      stored = n;
    } else if (Starts_With(line, "## END=")) {
      if (stored < 0) return detail::Set_Pattern_Error(" Error reading a profile JCP-DATA file: no ## XYDATA= block");
      // A point count given after the block does not change the points it held.
      pat.npts = stored;
      // Variances and intensity limits are set only here, so the read succeeds only with an "##
      // END=" line after the block; without one the loop runs into the end-of-file error.
      Absolute_Variances(pat, stored);
      detail::Intensity_Limits(pat, stored);
      return;
    }
  }
}

}  // namespace ORVL_Diffraction_Patterns
