// The suite's free-format pattern files: reader and writer.
#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/io.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

// This cut applies to the header lines; the intensities are read with Unbounded, so long data
// lines are taken whole.
constexpr std::size_t Line_Length = 180;

// The text from offset skip after the first occurrence of key, leading blanks removed.
std::string After_Key(std::string_view line, std::size_t at, std::size_t key_len, std::size_t skip) {
  // The skip steps over the sign between key and text: "Legend_X Angle" with a key length of 8 and
  // a skip of 1 gives "Angle". A key at the end of the line gives an empty text, and the size test
  // keeps substr within its range.
  const std::size_t from = at + key_len + skip;
  if (from >= line.size()) return {};
  return vx::rt::trim(vx::rt::adjustl(line.substr(from)));
}

// The first field after the key is the value, so "TSAMP 300.0 K" gives 300. Nothing after the key,
// or a field that is no number, gives 0. The key must have been found at position at, which keeps
// the substr offset inside the line.
float Number_After(std::string_view line, std::size_t at, std::size_t key_len) {
  const std::vector<std::string_view> f = detail::Free_Fields(line.substr(at + key_len));
  float v = 0.0f;
  if (f.empty() || !detail::Free_Real(f[0], v)) return 0.0f;
  return v;
}

// Keys are looked for anywhere in the line and each search runs, so one comment line can set
// several fields.
void Comment_Keys(std::string_view line, Diffraction_Pattern& pat, bool& title_set) {
  std::size_t at = line.find("Legend_X");
  if (at != std::string_view::npos) pat.x_label = After_Key(line, at, 8, 1);
  at = line.find("Legend_Y");
  if (at != std::string_view::npos) pat.y_label = After_Key(line, at, 8, 1);
  at = line.find("Scattering variable:");
  if (at != std::string_view::npos) pat.scat_var = After_Key(line, at, 20, 0);
  at = line.find("TSAMP");
  if (at != std::string_view::npos) pat.tsample = Number_After(line, at, 5);
  // The title keeps its leading blanks.
  for (std::string_view key : {std::string_view("TITLE"), std::string_view("Title:")}) {
    at = line.find(key);
    if (at == std::string_view::npos) continue;
    // One character after the key is skipped. A key with nothing behind it stores an empty title
    // and still sets title_set, so no later line replaces it as the title.
    const std::size_t from = at + key.size() + 1;
    pat.title = from < line.size() ? vx::rt::trim(line.substr(from)) : std::string();
    title_set = true;
  }
}

}  // namespace

void Read_Free_Pattern(int unit, Diffraction_Pattern& pat) {
  reset_err_pattern();
  pat.scat_var = "2theta";
  pat.tsample = 0.0f;
  pat.tsetting = 0.0f;
  pat.monitor = 0.0f;
  pat.xmin = 0.0f;
  pat.xmax = 0.0f;
  pat.step = 0.0f;
  bool title_set = false;
  int plain_lines = 0;
  int n = 0;

  detail::Line_Source src;
  const bool loaded = src.Load_Unit(unit);
  std::string_view raw;
  for (;;) {
    // When loading broke off at an unreadable record, taking the last line held counts as the end
    // as well, so that line is never used as header.
    if (!src.Next(raw, Line_Length) || (!loaded && src.At_End())) {
      detail::Set_Pattern_Error(" End of file *.dat");
      return;
    }
    const std::string line = vx::rt::trim(vx::rt::adjustl(raw));
    // Comment lines do not count towards the limit of seven plain lines.
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      Comment_Keys(line, pat, title_set);
      continue;
    }
    if (line.compare(0, 4, "BANK") == 0) {
      float count[2] = {0.0f, 0.0f}, range[2] = {0.0f, 0.0f};
      const std::string_view lv(line);
      // The point count is the second number in columns 5 to 41, and start and step come from
      // columns 47 to 90. The size tests are needed because substr throws when its offset lies
      // beyond the end.
      const bool ok_count = detail::Free_Reals_Of_Text(lv.size() > 4 ? lv.substr(4, 37) : std::string_view(), count, 2);
      const bool ok_range = detail::Free_Reals_Of_Text(lv.size() > 46 ? lv.substr(46, 44) : std::string_view(), range, 2);
      if (!ok_count || !ok_range || !detail::Int_Count(count[1], n)) {
        detail::Set_Pattern_Error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
        return;
      }
      pat.xmin = range[0];
      pat.step = range[1];
      // The upper limit is derived, since this form gives a count instead: a start of 5, a step of
      // 0.05 and 2001 points end at 105.
      pat.xmax = pat.xmin + static_cast<float>(n - 1) * pat.step;
      break;
    }
    vx::rt::Vec<vx::rt::Text<180>> words(10);
    int nw = 0;
    ORVL_Text_Tools::Split_Words(line, words, nw);
    // A line is taken as the range only if its first three words give three numbers, in the order
    // start, step, end. Any other text goes on as a title or plain comment line.
    if (nw > 2) {
      const std::string joined =
          words(1).trimmed().append(" ").append(words(2).trimmed()).append(" ").append(words(3).trimmed());
      vx::rt::Vec<float> v(3);
      vx::rt::Vec<int> iv(3);
      int nv = 0;
      ORVL_Text_Tools::GETNUM(joined, v, iv, nv);
      if (nv == 3) {
        pat.xmin = v(1);
        pat.step = v(2);
        pat.xmax = v(3);
        // The test comes before the division below and also turns away negative steps.
        if (pat.step <= 1.0e-6f) {
          detail::Set_Pattern_Error(" Error in Intensity file, Step value was zero!");
          return;
        }
        // For 10, 0.05 and 110 the count is 100 / 0.05 + 1 = 2001, rounded because the quotient is
        // seldom exact in single precision. A count that does not fit an int becomes 0, which the
        // check after the loop refuses.
        if (!detail::Nint_Count((pat.xmax - pat.xmin) / pat.step + 1.0f, n)) n = 0;
        if (!title_set) {
          const std::string w3 = words(3).trimmed();
          const std::size_t at = line.find(w3);
          const std::size_t from = at == std::string::npos ? line.size() : at + w3.size() + 1;
          if (from < line.size() && vx::rt::len_trim(std::string_view(line).substr(from)) > 0) {
            pat.title = vx::rt::trim(std::string_view(line).substr(from));
            title_set = true;
          }
        }
        break;
      }
      const std::size_t at = line.find("TSAMP");
      if (at != std::string::npos) pat.tsample = Number_After(line, at, 5);
    }
    // The first plain line serves as the title unless a comment line already gave one.
    if (!title_set) {
      pat.title = line;
      title_set = true;
    }
    // Seven plain lines are accepted; the eighth ends the read.
    if (++plain_lines > 7) {
      detail::Set_Pattern_Error(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
      return;
    }
  }

  // Both header forms meet here. At least 11 points are required, and n = 0 from a failed
  // conversion is caught as well.
  if (n <= 10 || pat.xmin > pat.xmax || pat.step > pat.xmax) {
    detail::Set_Pattern_Error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
    return;
  }
  if (!detail::Could_Hold_Values(src, n)) {
    detail::Set_Pattern_Error(" Error in Intensity file, Number of intensities values is wrong!!");
    return;
  }
  Allocate_Pattern(pat, n);
  if (pattern_error) return;
  int stored = 0;
  if (!detail::Read_Free_Values(src, pat.y.data(), n, detail::Line_Source::Unbounded, &stored) || (!loaded && src.At_End())) {
    // The record claims only the points the file gave.
    pat.npts = stored;
    detail::Set_Pattern_Error(" Error in Intensity file, Number of intensities values is wrong!!");
    return;
  }
  for (int i = 1; i <= n; ++i) {
    pat.sigma(i) = pat.y(i);
    pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
  }
  detail::Intensity_Limits(pat, n);
  // An upper limit above 180 cannot be a scattering angle in degrees, so the variable is changed
  // to time of flight. A different variable named in a comment line is kept.
  if (pat.scat_var.trimmed() == "2theta" && pat.xmax > 180.0f) pat.scat_var = "TOF";
}

void Write_Free_Pattern(std::string_view file_name, const Diffraction_Pattern& pat, const Vec<int>* excluded,
                        std::optional<float> x_low, std::optional<float> x_high) {
  reset_err_pattern();
  const std::string name = vx::rt::trim(file_name);
  int i1 = 1, i2 = 0;
  detail::Written_Range(pat, x_low, x_high, i1, i2);
  // All records are built in memory and written at the very end, so a value that cannot be written
  // returns before the file is touched.
  std::vector<std::string> lines;
  // An empty pattern gives i2 = 0: the header then holds zeros for both limits, since there is no
  // x to index, and the loop over the points does not run.
  if (i2 >= 1) {
    lines.push_back(vx::rt::sformat_fitted("(3(1x,f14.6),2x,a)", pat.x(i1), pat.step, pat.x(i2),
                                           pat.title.trimmed()));
  } else {
    lines.push_back(vx::rt::sformat_fitted("(3(1x,f14.6),2x,a)", 0.0f, pat.step, 0.0f, pat.title.trimmed()));
  }
  std::vector<long long> counts;
  for (int i = i1; i <= i2; ++i) {
    const float v = detail::Written_Intensity(pat, excluded, i, i1, i2);
    // std::llround has no defined result for values outside long long, which ends near 9.22e18;
    // the bound stays below that, and NaN and infinities fail the first test.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e18f) {
      detail::Set_Pattern_Error(std::string(" Error writing the file: ").append(name).append(", a value is not a finite number!"));
      return;
    }
    counts.push_back(std::llround(v));
    // A record closes after ten counts or at the last point, so 23 points give lines of 10, 10 and
    // 3.
    if (counts.size() == 10 || i == i2) {
      // A count too wide for its eight columns widens its field, so the file still reads back.
      std::string rec;
      for (long long c : counts) rec.append(vx::rt::sformat_fitted("(i8)", c).size() > 8 ? " " : "").append(vx::rt::sformat_fitted("(i8)", c));
      lines.push_back(rec);
      counts.clear();
    }
  }
  detail::Write_Pattern_Lines(name, lines);
}

}  // namespace ORVL_Diffraction_Patterns
