// GSAS raw-data files: one bank of constant-wavelength or time-of-flight data.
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

// The cut applies to the title and the search for BANK lines; the data cells are read from uncut
// lines.
constexpr std::size_t Gsas_Line = 80;

// The word must start in column 1, and the length test keeps shorter lines from matching.
bool Is_Bank_Line(std::string_view line) { return line.size() >= 4 && line.substr(0, 4) == "BANK"; }

}  // namespace

void Read_GSAS_Pattern(int unit, Diffraction_Pattern& pat, std::optional<std::string_view> mode) {
  reset_err_pattern();
  pat.tsample = pat.tsetting = pat.monitor = 0.0f;
  const bool tof = mode.has_value();
  // Constant-wavelength files give angles in hundredths of a degree, so a coefficient of 500 means
  // 5.0 degrees. Time-of-flight coefficients are used as they are.
  const float divisor = tof ? 1.0f : 100.0f;
  int bank_wanted = 1;
  if (tof) {
    const std::string m = vx::rt::trim(*mode);
    // The first three characters of mode are skipped whatever they are: "TOF 3" selects bank 3. If
    // no readable number follows, bank 1 is kept. The mere presence of mode selects time-of-flight
    // reading.
    if (m.size() > 3) {
      const std::vector<std::string_view> f = detail::Free_Fields(std::string_view(m).substr(3));
      int b = 0;
      if (!f.empty() && detail::Free_Int(f[0], b)) bank_wanted = b;
    }
  }

  detail::Line_Source src;
  src.Load_Unit(unit);
  std::string_view line;
  bool found = false;
  for (int k = 1; k <= 7; ++k) {
    if (!src.Next(line, Gsas_Line)) break;
    if (k == 1) pat.title = line;
    if (Is_Bank_Line(line)) {
      found = true;
      break;
    }
  }
  if (!found) {
    Set_Pattern_Error(" => Error in the input GSAS-file: BANK not found!");
    return;
  }
  std::vector<std::string> words;
  // The search starts at the BANK line already found and moves only forward, passing the data of
  // other banks because those lines do not begin with BANK. On leaving the loop, src stands at the
  // first data line of the wanted bank.
  for (;;) {
    words = detail::Bank_Line_Words(line);
    int bank = 0;
    if (!words.empty() && detail::Free_Int(words[0], bank) && bank == bank_wanted) break;
    bool next = false;
    while (src.Next(line, Gsas_Line))
      if (Is_Bank_Line(line)) {
        next = true;
        break;
      }
    if (!next) {
      Set_Pattern_Error(std::string(" Error in Intensity file, BANK number: ")
                            .append(vx::rt::sformat("(i2)", bank_wanted))
                            .append(" not found!"));
      return;
    }
  }

  // Words 2 to 9; a word that is missing or is no number leaves its value 0 (a missing data type is STD).
  auto word = [&](std::size_t k) { return k <= words.size() ? std::string_view(words[k - 1]) : std::string_view(); };
  int n = 0;
  (void)detail::Free_Int(word(2), n);
  const std::string bintyp = std::string(word(4).substr(0, std::min<std::size_t>(word(4).size(), 8)));
  float bcoef1 = 0.0f, bcoef2 = 0.0f;
  (void)detail::Free_Real(word(5), bcoef1);
  (void)detail::Free_Real(word(6), bcoef2);
  // A line whose words are "1 5000 500 CONST 500.0 2.0 0 0 ESD" has the type as word 9; with eight
  // words or fewer the type is STD.
  const std::string datatype =
      words.size() >= 9 ? std::string(word(9).substr(0, std::min<std::size_t>(word(9).size(), 8))) : std::string("STD");

  // The count must be stored before Allocate_Pattern, which is called here without a count of its
  // own.
  pat.npts = n;
  if (n < 1) {
    Set_Pattern_Error(" Error in Intensity file, check your instr parameter!");
    return;
  }
  Allocate_Pattern(pat);
  if (pattern_error) return;
  std::vector<int> counters(static_cast<std::size_t>(n), 1);
  int got = 0;

  // The constant bins of the STD and ESD layouts: the positions from the bank line's coefficients.
  auto constant_bins = [&] {
    pat.constant_step = true;
    if (bintyp != "CONST") {
      Set_Pattern_Error(" => Only BINTYP=CONST is allowed for ESD data");
      return false;
    }
    // With coefficients 500 and 2, 5000 points and a divisor of 100, the scan starts at 5.0, steps
    // by 0.02 and ends at 104.98.
    pat.step = bcoef2 / divisor;
    pat.xmin = bcoef1 / divisor;
    pat.xmax = pat.xmin + pat.step * static_cast<float>(n - 1);
    return true;
  };
  if (datatype == "STD") {
    if (!constant_bins()) return;
    if (!tof) {
      // A constant-wavelength cell holds a two-column counter and a six-column intensity. The
      // time-of-flight branch gives all eight columns to the intensity, so its counters keep their
      // initial 1.
      detail::Read_Fixed_Cells(src, n, 10, 8, got, [&](std::string_view cell, int k) {
        return detail::Fixed_Int(cell, 1, 2, counters[static_cast<std::size_t>(k - 1)]) &&
               detail::Fixed_Real(cell, 3, 8, 0, pat.y(k));
      });
    } else {
      detail::Read_Fixed_Cells(src, n, 10, 8, got,
                               [&](std::string_view cell, int k) { return detail::Fixed_Real(cell, 1, 8, 0, pat.y(k)); });
    }
    for (int i = 1; i <= n; ++i) {
      int& c = counters[static_cast<std::size_t>(i - 1)];
      // A counter of 0 would make the variance a division by zero, so it counts as 1. An intensity
      // of 1500 with a counter of 2 gets the variance 750.
      if (c == 0) c = 1;
      pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
      pat.sigma(i) = std::fabs(pat.y(i)) / static_cast<float>(c);
    }
  } else if (datatype == "ESD") {
    if (!constant_bins()) return;
    // Cells in pairs: intensity, then its standard deviation.
    detail::Read_Fixed_Cells(src, 2 * n, 10, 8, got, [&](std::string_view cell, int k) {
      // Cells 1 and 2 belong to point 1, cells 3 and 4 to point 2; odd cells are intensities and
      // even ones deviations.
      const int i = (k + 1) / 2;
      return detail::Fixed_Real(cell, 1, 8, 0, k % 2 == 1 ? pat.y(i) : pat.sigma(i));
    });
    for (int i = 1; i <= n; ++i) {
      // The file gives standard deviations while sigma holds variances, so 12 becomes 144.
      pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
      pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
    }
  } else if (datatype == "ALT" && (bintyp == "RALF" || bintyp == "CONST")) {
    const bool ralf = bintyp == "RALF";
    pat.constant_step = !ralf;
    detail::Read_Fixed_Cells(src, n, 4, 20, got, [&](std::string_view cell, int k) {
      // A blank field would read as 0 and pass for a real position, so it has to stop the reading
      // before the numbers are taken.
      if (vx::rt::len_trim(cell.substr(0, 8)) == 0) return false;
      return detail::Fixed_Real(cell, 1, 8, 0, pat.x(k)) && detail::Fixed_Real(cell, 9, 15, 0, pat.y(k)) &&
             detail::Fixed_Real(cell, 16, 20, 0, pat.sigma(k));
    });
    // A cell without a position (blank, or not in the file) is no point: the bank ends before it.
    if (got < n) {
      // The bank line's count is only an upper bound here; the cells actually taken decide n and
      // npts.
      n = got;
      pat.npts = n;
    }
    // Positions are stored in units of 1/32, so 32000 becomes 1000. This has to come before the
    // RALF differences, which are taken in the divided unit.
    for (int i = 1; i <= n; ++i) pat.x(i) /= 32.0f;
    // RALF data need two points at least, because each intensity is divided by the distance to the
    // next position.
    if (n < 1 || (ralf && n < 2)) {
      pat.npts = 0;
      Set_Pattern_Error(" Error in Intensity file, Number of points negative or zero!");
      return;
    }
    if (ralf) {
      if (n < 2) {
        Set_Pattern_Error(" Error in Intensity file, Number of points negative or zero!");
        return;
      }
      for (int i = 1; i <= n - 1; ++i) {
        // The positions are not changed in this loop, so the intensities can be rescaled in place.
        // An intensity of 50 with d = 4 becomes 1000 * 50 / 4 = 12500; the deviation takes the
        // same factor before it is squared.
        const float d = pat.x(i + 1) - pat.x(i);
        // Counts per unit of position need two different positions.
        if (d == 0.0f) {
          Set_Pattern_Error(std::string(" Error in Intensity file, equal positions at points ")
                                .append(std::to_string(i))
                                .append(" and ")
                                .append(std::to_string(i + 1))
                                .append(" of RALF data!"));
          return;
        }
        pat.y(i) = 1000.0f * pat.y(i) / d;
        const float s = 1000.0f * pat.sigma(i) / d;
        pat.sigma(i) = s * s;
      }
      // The last point has no next position and so was not rescaled; it serves only as the end of
      // the bin before it and is left out of the count.
      pat.npts = n - 1;
      pat.xmin = bcoef1 / 32.0f;
      pat.step = bcoef2 / 32.0f;
      pat.xmax = n >= 2 ? pat.x(n - 1) : pat.xmin;
    } else {
      for (int i = 1; i <= n; ++i) pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
      pat.xmin = bcoef1;
      pat.step = bcoef2;
      pat.xmax = pat.x(n);
    }
  } else if (datatype == "ALT") {
    Set_Pattern_Error(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
  }
  // The count is npts and not n, because for RALF data n still includes the dropped last point,
  // whose unscaled intensity would distort the limits.
  detail::Intensity_Limits(pat, pat.npts);
}

}  // namespace ORVL_Diffraction_Patterns
