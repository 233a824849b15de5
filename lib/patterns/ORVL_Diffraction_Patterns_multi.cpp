// Multi-bank pattern files: the ISIS time-of-flight profile files.
#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

using detail::Set_Pattern_Error;

// Reads files that hold several banks, one Diffraction_Pattern for each bank. Read_Multi_Patterns
// opens the file, hands its unit to Read_ISIS_Patterns, then writes the axis texts and closes the
// unit. The reader goes through the lines twice: first to count the lines of each bank so that the
// arrays can be allocated, then to fill them. Failures are left in the module's error state.
bool Starts_Bank(std::string_view line) { return line.size() >= 4 && line.substr(0, 4) == "BANK"; }

}  // namespace

// On entry n is the number of patterns the caller allows. Once the count check has passed it
// becomes the number of banks found.
void Read_ISIS_Patterns(int unit, Vec<Diffraction_Pattern>& patterns, int& n) {
  reset_err_pattern();
  float factor = 1000.0f;
  detail::Line_Source src;
  src.Load_Unit(unit);
  std::vector<int> counts(static_cast<std::size_t>(n > 0 ? n : 0), 0);
  int k = 0;
  for (std::size_t i = 1; i <= src.Count(); ++i) {
    const std::string line = vx::rt::adjustl(src.Line(i));
    if (Starts_Bank(line)) {
      ++k;
    } else if (k >= 1 && k <= n) {
      // Blank and comment lines are counted too, so this is an upper bound for the points of the
      // bank. Lines before the first BANK line have k = 0 and are left out.
      ++counts[static_cast<std::size_t>(k - 1)];
    }
  }
  for (Diffraction_Pattern& p : patterns) {
    p.constant_step = false;
    p.tsample = p.tsetting = p.monitor = 0.0f;
  }
  if (n < 1 || n < k || n > patterns.size()) {
    Set_Pattern_Error(" Error in Intensity file, wrong number of patterns !");
    return;
  }
  n = k;
  for (int i = 1; i <= k; ++i) {
    Allocate_Pattern(patterns(i), counts[static_cast<std::size_t>(i - 1)]);
    if (pattern_error) return;
  }

  std::string_view line;
  bool ralf = false;
  bool first = true;
  while (src.Next(line, 120)) {
    if (first) patterns(1).title = line;
    first = false;
    if (Starts_Bank(line)) {
      // Looked for on the first BANK line alone and then applied to every bank: the intensities
      // are counts per bin.
      ralf = line.find("RALF") != std::string_view::npos;
      break;
    }
    const std::size_t at = line.find("fac_y");
    if (at != std::string_view::npos) {
      const std::vector<std::string_view> f = detail::Free_Fields(line.substr(at + 5));
      float v = 0.0f;
      if (!f.empty() && detail::Free_Real(f[0], v)) factor = v;
    }
  }

  for (int b = 1; b <= k; ++b) {
    Diffraction_Pattern& pat = patterns(b);
    pat.title = patterns(1).title;
    const int cap = counts[static_cast<std::size_t>(b - 1)];
    int p = 0, d = 0;
    float step_sum = 0.0f;
    double var_sum = 0.0;
    // When all cap lines have been read, the extra turn takes the BANK line that follows, so the
    // next bank starts at its data.
    for (int l = 1; l <= cap + 1; ++l) {
      if (!src.Next(line, 132)) break;
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      if (Starts_Bank(line)) break;
      if (ralf && vx::rt::len_trim(line) == 0) break;
      float v[3] = {0.0f, 0.0f, 0.0f};
      if (p >= cap || !detail::Free_Reals_Of_Text(line, v, 3)) {
        pat.npts = p;
        Set_Pattern_Error(" Error reading an ISIS profile DATA file");
        return;
      }
      ++p;
      // Three values near zero end the bank; the point just counted is taken back.
      if (std::fabs(v[0]) < 0.1f && v[1] < 0.1f && v[2] < 0.1f) {
        --p;
        break;
      }
      pat.x(p) = v[0];
      pat.y(p) = v[1] * factor;
      const float s = v[2] * factor;
      const float var = s * s;
      // Summed before the small values are replaced, so that a bank without errors can still be
      // recognised below.
      var_sum += static_cast<double>(var);
      // The third column is a standard deviation, stored as a variance: 0.02 with a factor of 1000
      // gives 20, hence 400.
      pat.sigma(p) = var < 0.1f ? factor : var;
      if (p >= 2) {
        step_sum += pat.x(p) - pat.x(p - 1);
        ++d;
      }
    }
    // A bank needs two points (three as counts per bin) for its limits and its step.
    if (p < (ralf ? 3 : 2)) {
      pat.npts = p;
      Set_Pattern_Error(std::string(" Error in Intensity file, too few points in bank ").append(std::to_string(b)).append(" !"));
      return;
    }
    if (ralf) {
      // Counts become a density: y is divided by the bin width and the variance by its square.
      for (int c = 1; c <= d; ++c) {
        const float w = pat.x(c + 1) - pat.x(c);
        if (w == 0.0f) {
          Set_Pattern_Error(std::string(" Error in Intensity file, bin of zero width in bank ").append(std::to_string(b)).append(" !"));
          return;
        }
        pat.y(c) /= w;
        pat.sigma(c) /= w * w;
      }
      // The last point only closes the last bin and is dropped: 10 points read leave 9.
      --d;
    }
    pat.npts = d + 1;
    pat.step = step_sum / static_cast<float>(d);
    pat.xmin = pat.x(1);
    pat.xmax = pat.x(pat.npts);
    // No errors in the file: the variance is taken as the absolute intensity.
    if (var_sum < 0.1)
      for (int c = 1; c <= pat.npts; ++c) pat.sigma(c) = std::fabs(pat.y(c));
    detail::Intensity_Limits(pat, pat.npts);
  }
}

void Read_Multi_Patterns(std::string_view file_name, Vec<Diffraction_Pattern>& patterns, int& n,
                         std::optional<std::string_view> mode) {
  reset_err_pattern();
  const std::string name = vx::rt::trim(file_name);
  int unit = -1;
  if (!detail::Open_Data_File(name, " Error opening the file ", unit)) return;
  for (Diffraction_Pattern& p : patterns) detail::Set_File_Place(p, name);
  if (mode) {
    const std::string word = ORVL_Text_Tools::Upper_Case_Copy(*mode);
    if (vx::rt::same(word, "ISIS")) {
      Read_ISIS_Patterns(unit, patterns, n);
      for (Diffraction_Pattern& p : patterns) {
        p.kind = "neutrons_tof";
        p.scat_var = "TOF";
        p.x_label = "TOF (micro-seconds)";
        p.y_label = "Intensity (arb. units)";
        p.instrument = std::string(" 14  - ").append(*mode);
      }
    } else if (!vx::rt::same(word, "XYSIGMA") && !vx::rt::same(word, "GSAS")) {
      Set_Pattern_Error("Invalid Mode");
    }
  }
  if (!vx::rt::close(unit).ok()) Set_Pattern_Error(" Problems closing data file");
}

}  // namespace ORVL_Diffraction_Patterns
