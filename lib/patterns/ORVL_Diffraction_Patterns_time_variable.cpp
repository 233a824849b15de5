// Scans counted for a time of their own at every point, brought to the mean counting time.
#include <string>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_scan_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {
// Reads a scan in which each point has its own counting time and scales every intensity to the
// mean time. The header gives a title, three skipped lines and the range, from which the number of
// points follows. The times are kept apart until all points are read, because the mean is needed
// before the first correction.
constexpr std::string_view Bad_File = " Error in  Intensity file, check your instr parameter!";
constexpr int Cells_Per_Line = 5;
constexpr int Cell_Width = 16;
}  // namespace

void Read_Time_Variable_Pattern(int unit, Diffraction_Pattern& pat) {
  detail::Line_Source src;
  detail::Start_Read(unit, pat, src);

  std::string_view line;
  if (!src.Next(line)) return detail::Set_Pattern_Error(Bad_File);
  pat.title = line;
  for (int k = 2; k <= 4; ++k)
    if (!src.Next(line)) return detail::Set_Pattern_Error(Bad_File);

  float range[3] = {0.0f, 0.0f, 0.0f};
  if (!detail::Read_Free_Values(src, range, 3)) return detail::Set_Pattern_Error(Bad_File);
  pat.xmin = range[0];
  pat.step = range[1];
  pat.xmax = range[2];

  // One is added for the end point and a half for rounding: 10 to 20 by 0.1 gives 101.5, hence 101
  // points.
  const int n = detail::Count_From((pat.xmax - pat.xmin) / pat.step + 1.5f);
  pat.npts = n;
  if (n <= 0) return detail::Set_Pattern_Error(Bad_File);

  const long long room = static_cast<long long>(src.Count() - src.Position()) * Cells_Per_Line;
  Allocate_Pattern(pat, detail::Array_Size(n, room));
  if (pattern_error) return;
  // The arrays may be smaller than the declared count, which is put back here; the lines then run
  // out before an index passes their end.
  pat.npts = n;
  vx::rt::Vec<float> times(pat.x.size(), 0.0f);

  for (int i = 1; i <= n; ++i) {
    const int cell = (i - 1) % Cells_Per_Line;
    if (cell == 0 && !src.Next(line)) {
      pat.npts = i - 1;
      return detail::Set_Pattern_Error(Bad_File);
    }
    float t = 0.0f, c = 0.0f;
    // Point 7 is in cell 1, columns 17 to 32: six for the time, ten for the counts.
    const std::string text = detail::Columns(line, cell * Cell_Width + 1, (cell + 1) * Cell_Width);
    if (!vx::rt::read_from(text, "(f6.0,f10.0)", t, c).ok()) {
      pat.npts = i - 1;
      return detail::Set_Pattern_Error(Bad_File);
    }
    times(i) = t;
    pat.y(i) = c;
  }

  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    // Checked for every point before the division by the time below.
    if (times(i) < 1.0e-6f) return detail::Set_Pattern_Error(" Zero time in *.DAT ");
    pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
    sum += times(i);
  }
  const float mean = sum / static_cast<float>(n);
  for (int i = 1; i <= n; ++i) {
    // With a mean of 20, 300 counts in a time of 30 become 200, which also serves as the variance.
    pat.y(i) = pat.y(i) * mean / times(i);
    pat.sigma(i) = pat.y(i);
  }
  detail::Intensity_Limits(pat, n);
}

}  // namespace ORVL_Diffraction_Patterns
