// Counter files of fixed layout: the NLS, old K3M and DMC layouts and the institutes' P8T, P83 and H6R layouts;
// the P83 writer.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

using detail::Set_Pattern_Error;

constexpr const char* Instr_Error = " Error in Intensity file, check your instr parameter!";
constexpr const char* Instr_Error_2 = " Error in  Intensity file, check your instr parameter!";
constexpr const char* Count_Error = " Error in Intensity file, Number of points negative or zero!";

// The point count of the old layouts: integer part of (xmax - xmin)/step + c in single precision; 0 when it
// is no integer at all.
int Range_Count(const Diffraction_Pattern& pat, float c) {
  // With c = 1.5 the quotient is rounded to nearest and the first point added: 10 to 20 in steps
  // of 0.1 gives 100 + 1.5, cut to 101 points.
  int n = 0;
  if (!detail::Int_Count((pat.xmax - pat.xmin) / pat.step + c, n)) return 0;
  return n;
}

void Constant_Step_X(Diffraction_Pattern& pat, int n) {
  // Each position is computed from its index rather than by adding steps, so rounding errors do
  // not pile up.
  for (int i = 1; i <= n; ++i) pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
}

bool Read_Range(detail::Line_Source& src, Diffraction_Pattern& pat) {
  // The values arrive as start, step, end. They pass through a local array, so a failed read
  // leaves the pattern's range as it was.
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (!detail::Read_Free_Values(src, v, 3)) return false;
  pat.xmin = v[0];
  pat.step = v[1];
  pat.xmax = v[2];
  return true;
}

// Whether the rest of src has the lines that lines_per_block lines for each ten points need.
bool Has_Lines_For(const detail::Line_Source& src, int n, int lines_per_block) {
  // The division rounds up, so 101 points need 11 blocks; the wider type keeps the addition from
  // overflowing for a huge count.
  const long long blocks = (static_cast<long long>(n) + 9) / 10;
  return static_cast<long long>(src.Count() - src.Position()) >= blocks * lines_per_block;
}

// The cells of the counter layouts: ten a line, each the number of counters (two columns) and the intensity, for
// the pattern's npts points. False, with the error set, the record claiming only the cells read, on a failure.
bool Read_Counter_Cells(detail::Line_Source& src, Diffraction_Pattern& pat, int cell_width, const char* message,
                        std::vector<int>& counters) {
  if (pat.npts < 1) {
    Set_Pattern_Error(Count_Error);
    return false;
  }
  const int n = pat.npts;
  // The count comes from the file, so it is checked against the lines that remain before memory is
  // taken for it.
  if (!Has_Lines_For(src, n, 1)) {
    Set_Pattern_Error(message);
    return false;
  }
  Allocate_Pattern(pat);
  if (pattern_error) return false;
  counters.assign(static_cast<std::size_t>(n), 0);
  int got = 0;
  const bool ok = detail::Read_Fixed_Cells(src, n, 10, cell_width, got, [&](std::string_view cell, int k) {
    // Columns 1-2 hold the number of counters and the rest of the cell the intensity: columns 3-8
    // for a width of 8, 3-10 for a width of 10. Points count from 1, the counters list from 0.
    return detail::Fixed_Int(cell, 1, 2, counters[static_cast<std::size_t>(k - 1)]) &&
           detail::Fixed_Real(cell, 3, cell_width, 0, pat.y(k));
  });
  if (!ok) {
    pat.npts = got;
    Set_Pattern_Error(message);
  }
  return ok;
}

// The variance of a summed count: the count, scaled by f, over the number of counters; below_one_too says whether
// a negative number of counters is taken as one, as a zero always is.
void Counter_Variances(Diffraction_Pattern& pat, std::vector<int>& counters, int n, float f, bool below_one_too) {
  // A count of 400 summed over 4 counters, with f = 1, gets the variance 100. A replaced number of
  // counters is also written back to the caller's list.
  for (int i = 1; i <= n; ++i) {
    int& c = counters[static_cast<std::size_t>(i - 1)];
    if (c == 0 || (below_one_too && c < 1)) c = 1;
    pat.sigma(i) = std::fabs(pat.y(i)) * f / static_cast<float>(c);
  }
}

}  // namespace

// Reads leading lines that begin with "!", a range line, then blocks of two lines: up to ten
// intensities and, below them, their ten standard deviations. The deviations are squared at the
// end, so sigma leaves here as a variance.
void Read_NLS_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  pat.tsample = pat.tsetting = pat.monitor = 0.0f;
  detail::Line_Source src;
  src.Load_Unit(unit);
  std::string_view raw;
  bool first = true;
  for (;;) {
    if (!src.Next(raw, 132)) {
      Set_Pattern_Error(Instr_Error_2);
      return;
    }
    const std::string line = vx::rt::adjustl(raw);
    // The first line becomes the title whether or not it begins with "!". If it does not, the same
    // line is read again below as the range.
    if (first) pat.title = line;
    first = false;
    if (line.empty() || line[0] != '!') break;
  }
  // The line that ended the loop is the range line, so it is put back for Read_Range.
  src.Back();
  if (!Read_Range(src, pat)) {
    Set_Pattern_Error(Instr_Error_2);
    return;
  }
  pat.npts = Range_Count(pat, 1.5f);
  if (pat.npts <= 0) {
    Set_Pattern_Error(Count_Error);
    return;
  }
  const int n = pat.npts;
  // Each block takes two lines here, so 101 points need 22.
  if (!Has_Lines_For(src, n, 2)) {
    Set_Pattern_Error(" Error in (NLS) Intensity file, check your instr parameter!1");
    return;
  }
  Allocate_Pattern(pat);
  if (pattern_error) return;
  std::string_view line;
  for (int b = 0; 10 * b < n; ++b) {
    // The last block may be short: with 25 points the third one covers 21 to 25.
    const int first_point = 10 * b + 1, last_point = std::min(10 * b + 10, n);
    // On a failure the record claims only the blocks read whole.
    auto fail = [&](const char* message) {
      pat.npts = first_point - 1;
      Set_Pattern_Error(message);
    };
    if (!src.Next(line)) return fail(" Error in (NLS) Intensity file, check your instr parameter!1");
    // Fields are 8 columns wide: the third point of a block stands in columns 17-24.
    for (int i = first_point; i <= last_point; ++i)
      if (!detail::Fixed_Real(line, 8 * (i - first_point) + 1, 8 * (i - first_point) + 8, 0, pat.y(i)))
        return fail(" Error in (NLS) Intensity file, check your instr parameter!1");
    if (!src.Next(line)) return fail(" Error in (NLS) Intensity file, check your instr parameter!2");
    for (int i = first_point; i <= last_point; ++i)
      if (!detail::Fixed_Real(line, 8 * (i - first_point) + 1, 8 * (i - first_point) + 8, 0, pat.sigma(i)))
        return fail(" Error in (NLS) Intensity file, check your instr parameter!2");
  }
  pat.sigma(1) = pat.sigma(1) * pat.sigma(1);
  for (int i = 2; i <= n; ++i) {
    // A deviation that is practically zero becomes 1 before squaring, so these points do not get a
    // variance of zero.
    if (pat.sigma(i) < 1.0e-5f) pat.sigma(i) = 1.0f;
    pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
  }
  Constant_Step_X(pat, n);
  // The intensity limits come last, once all n intensities are in place.
  detail::Intensity_Limits(pat, n);
}

// This layout has no title line: it starts with the range, and counter cells 8 columns wide follow
// at once. The variances are derived from the counts and the numbers of counters, since the file
// gives none.
void Read_Old_K3M_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  detail::Line_Source src;
  src.Load_Unit(unit);
  if (!Read_Range(src, pat)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  pat.title = " No title: data format -> old K3M";
  pat.tsample = pat.tsetting = pat.monitor = 0.0f;
  pat.npts = Range_Count(pat, 1.5f);
  std::vector<int> counters;
  // The helper sets the error itself and has already cut npts where needed, so returning is
  // enough. It also refuses a count of zero, so none is tested here.
  if (!Read_Counter_Cells(src, pat, 8, Instr_Error, counters)) return;
  const int n = pat.npts;
  Counter_Variances(pat, counters, n, 1.0f, false);
  Constant_Step_X(pat, n);
  detail::Intensity_Limits(pat, n);
}

// Reads a title, a second header line, the range and the intensities, ten to a line in 8 columns.
// Standard deviations are optional: whether they exist is decided by trying the line after the
// intensities.
void Read_DMC_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  detail::Line_Source src;
  src.Load_Unit(unit);
  std::string_view line;
  if (!src.Next(line, 180)) {
    Set_Pattern_Error(" Error in Intensity file (first line), check your instr parameter!");
    return;
  }
  pat.title = line;
  pat.tsample = pat.tsetting = pat.monitor = 0.0f;
  // The second line has to exist, but its content is not used.
  if (!src.Next(line)) {
    Set_Pattern_Error(" Error in Intensity file (second line), check your instr parameter!");
    return;
  }
  if (!Read_Range(src, pat)) {
    Set_Pattern_Error(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
    return;
  }
  // The smaller addend cuts the quotient instead of rounding it: 100.6 gives 101 points here,
  // where 1.5 would give 102. The extra 0.005 still absorbs a quotient that falls just short of a
  // whole number, such as 99.998.
  pat.npts = Range_Count(pat, 1.005f);
  if (pat.npts < 20) {
    Set_Pattern_Error(" Number of points too low! check your instr parameter!");
    return;
  }
  const int n = pat.npts;
  Allocate_Pattern(pat);
  if (pattern_error) return;
  int got = 0;
  // The flag is raised only by a cell that does not convert, and it is what decides on the error
  // below.
  bool bad = false;
  detail::Read_Fixed_Cells(src, n, 10, 8, got, [&](std::string_view cell, int k) {
    if (detail::Fixed_Real(cell, 1, 8, 0, pat.y(k))) return true;
    bad = true;
    return false;
  });
  if (bad) {
    pat.npts = got;
    Set_Pattern_Error(" Error in Intensity file (intensities), check your instr parameter!");
    return;
  }
  // Standard deviations follow when the next line reads as ten of them.
  bool with_sigma = false;
  if (src.Next(line)) {
    with_sigma = true;
    float v = 0.0f;
    // One field that does not convert is enough to reject the line as deviations. The values are
    // only tried here and not kept.
    for (int c = 0; c < 10 && with_sigma; ++c) with_sigma = detail::Fixed_Real(line, 8 * c + 1, 8 * c + 8, 0, v);
    // The tried line goes back in either case, because the deviations must be read from its first
    // field.
    src.Back();
  }
  if (with_sigma) {
    const bool ok = detail::Read_Fixed_Cells(src, n, 10, 8, got, [&](std::string_view cell, int k) {
      return detail::Fixed_Real(cell, 1, 8, 0, pat.sigma(k));
    });
    // A failure here shortens the pattern to the points whose deviation was read, although all
    // intensities are already in.
    if (!ok) {
      pat.npts = got;
      Set_Pattern_Error(" Error in Intensity file (sigmas), check your instr parameter!");
      return;
    }
    for (int i = 1; i <= n; ++i) pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
  } else {
    // The variance of a count is the count; a negative value counts by its size.
    for (int i = 1; i <= n; ++i) pat.sigma(i) = std::fabs(pat.y(i));
  }
  Constant_Step_X(pat, n);
  detail::Intensity_Limits(pat, n);
}

// Reads three header lines, a line of settings in fixed columns, a count line and counter cells 10
// columns wide, and insists on a closing line after them. The title is made of the second and
// third lines.
void Read_P8T_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  detail::Line_Source src;
  src.Load_Unit(unit);
  std::string_view l1, l2, l3, line;
  if (!src.Next(l1, 180) || !src.Next(l2, 180) || !src.Next(l3, 180)) {
    Set_Pattern_Error(Instr_Error_2);
    return;
  }
  pat.title = vx::rt::trim(l2).append(" ").append(vx::rt::trim(l3));
  float unused = 0.0f;
  // The chain stops at the first field that fails, so the fields before it are already stored in
  // the pattern. Columns 95-103 must hold a number too, though it is dropped.
  if (!src.Next(line) || !detail::Fixed_Real(line, 1, 13, 0, pat.monitor) ||
      !detail::Fixed_Real(line, 24, 31, 3, pat.xmin) || !detail::Fixed_Real(line, 77, 85, 3, pat.step) ||
      !detail::Fixed_Real(line, 86, 94, 3, pat.tsetting) || !detail::Fixed_Real(line, 95, 103, 3, unused) ||
      !detail::Fixed_Real(line, 104, 112, 3, pat.tsample)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  if (!src.Next(line) || !detail::Fixed_Int(line, 1, 4, pat.npts)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  std::vector<int> counters;
  if (!Read_Counter_Cells(src, pat, 10, Instr_Error_2, counters)) return;
  const int n = pat.npts;
  // The file gives no end of range, so it follows from the count: start 5, step 0.05 and 101
  // points give 10.
  pat.xmax = pat.xmin + static_cast<float>(n - 1) * pat.step;
  // The data end with one more value, read and not kept.
  bool closing_value = false;
  // Blank lines are passed over, and the first line with content is accepted without being
  // converted. If none follows, the data count as incomplete and the read fails before the
  // variances are set.
  while (src.Next(line))
    if (vx::rt::len_trim(line) > 0) {
      closing_value = true;
      break;
    }
  if (!closing_value) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  // Here a negative number of counters is taken as one as well, unlike in the other two layouts
  // with counters.
  Counter_Variances(pat, counters, n, 1.0f, true);
  Constant_Step_X(pat, n);
  detail::Intensity_Limits(pat, n);
}

// Reads in free format what Write_P83_Pattern writes: title, two further header lines, "!" lines,
// six control values, range, intensities and, if the switch is not 0, standard deviations. A
// change to the order in one of the two routines needs the same change in the other.
void Read_P83_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  detail::Line_Source src;
  src.Load_Unit(unit);
  std::string_view line;
  if (!src.Next(line, 180)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  pat.title = line;
  // The writer puts the pattern kind with the wavelength and the column headings on these two
  // lines; neither is needed for reading.
  if (!src.Next(line) || !src.Next(line)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  for (;;) {
    // This passes over the writer's optional warning about high counts, which begins with "!".
    if (!src.Next(line, 180)) {
      Set_Pattern_Error(Instr_Error);
      return;
    }
    const std::string adjusted = vx::rt::adjustl(line);
    if (adjusted.empty() || adjusted[0] != '!') break;
  }
  // The line that ended the search holds the point count and must be read again.
  src.Back();
  // n, TSample, TSetting, the sigma switch, A and B, in free format from the count line on.
  float head[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  {
    std::vector<std::string_view> fields;
    int k = 0;
    bool ok = true;
    // The six values may be spread over several lines, so lines are taken until all are found or
    // one fails.
    while (k < 6 && ok) {
      if (!src.Next(line)) {
        ok = false;
        break;
      }
      for (std::string_view f : detail::Free_Fields(line)) {
        // The count and the switch must be whole numbers. The count goes to npts straight from the
        // integer, since a float cannot hold every large integer exactly.
        if (k == 0 || k == 3) {
          int iv = 0;
          ok = detail::Free_Int(f, iv);
          head[k] = static_cast<float>(iv);
          if (k == 0) pat.npts = iv;
        } else {
          ok = detail::Free_Real(f, head[k]);
        }
        // Fields after the sixth on the same line are ignored.
        if (!ok || ++k == 6) break;
      }
    }
    if (!ok) {
      Set_Pattern_Error(Instr_Error);
      return;
    }
  }
  pat.tsample = head[1];
  pat.tsetting = head[2];
  const int sigma_switch = static_cast<int>(head[3]);
  const float a = head[4], b = head[5];
  pat.monitor = a;
  if (pat.npts < 1) {
    Set_Pattern_Error(Count_Error);
    return;
  }
  const int n = pat.npts;
  // The count is tested against the text that remains before arrays are allocated for it.
  if (!detail::Could_Hold_Values(src, n)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  Allocate_Pattern(pat);
  if (pattern_error) return;
  // This stays 0 if the range line fails, so npts then becomes 0; if an intensity fails, npts
  // becomes the number stored before it.
  int stored = 0;
  // The range must be read before the intensities, because both take their values from the same
  // source in turn.
  if (!Read_Range(src, pat) ||
      !detail::Read_Free_Values(src, pat.y.data(), n, detail::Line_Source::Unbounded, &stored)) {
    pat.npts = stored;
    Set_Pattern_Error(Instr_Error);
    return;
  }
  if (sigma_switch != 0) {
    if (!detail::Read_Free_Values(src, pat.sigma.data(), n, detail::Line_Source::Unbounded, &stored)) {
      pat.npts = stored;
      Set_Pattern_Error(Instr_Error);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      const float v = pat.sigma(i) * pat.sigma(i);
      // The file holds deviations. One of 0.0005 squares to 2.5e-7, below the limit, and its
      // variance becomes 1.
      pat.sigma(i) = v < 1.0e-6f ? 1.0f : v;
    }
  } else {
    // The two monitor values scale the variance: A = 10000 and B = 20000 give 0.5, so a count of
    // 400 gets 200. If either is 1 or less, no scaling is applied.
    const float f = a > 1.0f && b > 1.0f ? a / b : 1.0f;
    // A variance is never negative: a negative count enters by its size.
    for (int i = 1; i <= n; ++i) pat.sigma(i) = f * std::fabs(pat.y(i));
  }
  Constant_Step_X(pat, n);
  detail::Intensity_Limits(pat, n);
}

// This layout states no number of points. The step gives an upper limit of lines, arrays are made
// for that many, and a line starting with the value -1000 ends the data earlier; npts is cut to
// the points kept afterwards.
void Read_H6R_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  detail::Line_Source src;
  src.Load_Unit(unit);
  std::string_view line;
  if (!src.Next(line, 180)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  pat.title = line;
  pat.tsample = pat.tsetting = pat.monitor = 0.0f;
  float m1 = 0.0f, m2 = 0.0f;
  // Each read moves to the next line before taking its columns, so the order of the conditions is
  // the order of the lines: step, start, then both monitor values.
  if (!src.Next(line) || !detail::Fixed_Real(line, 17, 24, 3, pat.step) || !src.Next(line) ||
      !detail::Fixed_Real(line, 1, 8, 3, pat.xmin) || !src.Next(line) || !detail::Fixed_Real(line, 1, 8, 0, m1) ||
      !detail::Fixed_Real(line, 9, 16, 0, m2)) {
    Set_Pattern_Error(Instr_Error);
    return;
  }
  pat.monitor = m1;
  // The quotient is formed only for a second monitor value of at least 1, which also rules out a
  // division by zero.
  const float f = m2 >= 1.0f ? m1 / m2 : 1.0f;
  int t = 0;
  // t is the number of ten-point lines: a step of 0.05 gives 360 lines, or 3600 points. The limit
  // on t is checked before it is multiplied by 10, and a step that gives no usable count ends in
  // the error below.
  if (pat.step <= 0.0f || !detail::Nint_Count(18.0f / pat.step, t) || t > Max_Pattern_Points / 10) t = 0;
  pat.npts = 10 * t;
  if (pat.npts <= 0) {
    Set_Pattern_Error(Count_Error);
    return;
  }
  Allocate_Pattern(pat);
  if (pattern_error) return;
  std::vector<int> counters(static_cast<std::size_t>(10 * t), 0);
  int lines_read = 0;
  bool stopped = false;
  for (int k = 1; k <= t; ++k) {
    if (!src.Next(line)) {
      // Only the lines read whole are claimed, ten points for each.
      pat.npts = 10 * (k - 1);
      Set_Pattern_Error(Instr_Error);
      return;
    }
    for (int c = 0; c < 10; ++c) {
      const int i = 10 * (k - 1) + c + 1;
      if (!detail::Fixed_Int(line, 8 * c + 1, 8 * c + 2, counters[static_cast<std::size_t>(i - 1)]) ||
          !detail::Fixed_Real(line, 8 * c + 3, 8 * c + 8, 0, pat.y(i))) {
        pat.npts = 10 * (k - 1);
        Set_Pattern_Error(Instr_Error);
        return;
      }
    }
    // The intensity was converted from text, so the end mark is recognised within a tolerance. The
    // line's other cells must still have converted, because the test comes after them.
    if (std::fabs(pat.y(10 * (k - 1) + 1) + 1000.0f) < 0.001f) {
      stopped = true;
      break;
    }
    lines_read = k;
  }
  const int n = stopped ? 10 * lines_read - 10 : 10 * t - 10;
  // A terminator on the first or second data line leaves no point to keep.
  if (n < 1) {
    pat.npts = 0;
    Set_Pattern_Error(Count_Error);
    return;
  }
  pat.npts = n;
  // The end of the range is taken from the points kept, not from the number first allocated.
  pat.xmax = pat.xmin + static_cast<float>(n - 1) * pat.step;
  // The variances carry the monitor ratio f, while the intensities stay as read.
  Counter_Variances(pat, counters, n, f, false);
  Constant_Step_X(pat, n);
  detail::Intensity_Limits(pat, n);
}

// Builds the whole file in memory and writes it in one go at the end, so a value that is not
// finite stops the routine before the file is written. The lines follow the order that
// Read_P83_Pattern expects.
void Write_P83_Pattern(std::string_view file_name, const Diffraction_Pattern& pat, const Vec<int>* excluded,
                       std::optional<float> x_low, std::optional<float> x_high, std::optional<bool> with_sigma) {
  reset_err_pattern();
  const std::string name = vx::rt::trim(file_name);
  int i1 = 1, i2 = 0;
  detail::Written_Range(pat, x_low, x_high, i1, i2);
  // An empty range gives a count of 0 and zeros for both ends, and x is then not accessed.
  const int m = i2 >= i1 ? i2 - i1 + 1 : 0;
  std::vector<std::string> lines;
  lines.push_back(pat.title.trimmed());
  lines.push_back(pat.kind.trimmed().append(" ").append(pat.scat_var.trimmed()).append(", Wavelength (angstroms): ") +
                  vx::rt::sformat("(f10.5)", pat.x_conversion(1)));
  lines.emplace_back("! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  // High counts do not stop the writing: a warning line goes into the file, and the error is set
  // once the file is written.
  const bool too_high = pat.ymax > 1.0e9f;
  if (too_high)
    lines.push_back(std::string("!  Warning! Maximum number of counts above the allowed format ") +
                    vx::rt::sformat("(f16.1)", pat.ymax));
  // The normalising monitor comes before the monitor; the reader takes them in that order as A and
  // B and scales its variances by A / B.
  lines.push_back(vx::rt::sformat_fitted("(i6,1x,2f10.3,i5,2f18.1)", m, pat.tsample, pat.tsetting, with_sigma ? 1 : 0,
                                  pat.norm_monitor, pat.monitor));
  const float xa = m > 0 ? pat.x(i1) : 0.0f, xb = m > 0 ? pat.x(i2) : 0.0f;
  lines.push_back(vx::rt::sformat_fitted("(3f12.5)", xa, pat.step, xb));
  // Values too wide for their 14 columns widen them, so the file still reads back.
  auto eight_a_line = [&](auto value_of) {
    std::string rec;
    int k = 0;
    // A record is closed after eight values or at the last point, so 12 values give lines of 8 and
    // 4.
    for (int i = i1; i <= i2; ++i) {
      rec.append(vx::rt::sformat_fitted("(f14.2)", value_of(i)));
      if (++k == 8 || i == i2) {
        lines.push_back(rec);
        rec.clear();
        k = 0;
      }
    }
  };
  // All values are tested before any is formatted. The root of a negative variance is not a number
  // and is caught here, but only when deviations are to be written.
  for (int i = i1; i <= i2; ++i) {
    const float s = pat.sigma_is_variance ? std::sqrt(pat.sigma(i)) : pat.sigma(i);
    if (!std::isfinite(pat.x(i)) || !std::isfinite(pat.y(i)) || (with_sigma && !std::isfinite(s))) {
      Set_Pattern_Error(std::string(" Error writing the file: ").append(name).append(", a value is not a finite number!"));
      return;
    }
  }
  eight_a_line([&](int i) { return detail::Written_Intensity(pat, excluded, i, i1, i2); });
  // Variances go out as deviations, since the reader squares what it finds.
  if (with_sigma)
    eight_a_line([&](int i) { return pat.sigma_is_variance ? std::sqrt(pat.sigma(i)) : pat.sigma(i); });
  if (!detail::Write_Pattern_Lines(name, lines)) return;
  if (too_high)
    Set_Pattern_Error(std::string(" Too high counts ... format error in the file: ").append(name).append(" at writing!"));
}

}  // namespace ORVL_Diffraction_Patterns
