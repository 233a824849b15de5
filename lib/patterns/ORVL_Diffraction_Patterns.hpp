// Diffraction-pattern module: the pattern record and its error state, the pattern-file readers and writers, backgrounds, widths, merging and noisy points.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Diffraction_Patterns {

using vx::rt::FVec;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::Vec;

// ---- The pattern record, its error state and its storage ----

// One powder pattern. sigma holds variances as every reader leaves it.
struct Diffraction_Pattern {
  Text<180> title;
  Text<20> kind;
  Text<20> scat_var;
  Text<40> x_label;
  Text<40> y_label;
  Text<20> instrument;
  Text<512> file_name;
  Text<512> file_path;
  float xmin = 0.0f;
  float xmax = 0.0f;
  float ymin = 0.0f;
  float ymax = 0.0f;
  float monitor = 0.0f;
  float norm_monitor = 0.0f;
  float count_time = 0.0f;
  float step = 0.0f;
  float tsample = 0.0f;
  float tsetting = 0.0f;
  int npts = 0;
  bool constant_step = false;
  bool sigma_is_variance = true;
  bool x_allocated = false;
  bool y_allocated = false;
  bool ycalc_allocated = false;
  bool bgr_allocated = false;
  bool sigma_allocated = false;
  bool status_allocated = false;
  FVec<float, 4> x_conversion{0.0f, 0.0f, 0.0f, 0.0f};
  Vec<float> x;
  Vec<float> y;
  Vec<float> sigma;
  Vec<int> status;
  Vec<float> ycalc;
  Vec<float> bgr;
  Vec<int> contributions;
};

// Error state of the module: set by the failing routines, cleared by reset_err_pattern.
inline bool pattern_error = false;
inline Text<150> pattern_error_text;

inline void reset_err_pattern() {
  pattern_error = false;
  pattern_error_text = "";
}

// The largest point count a pattern is given arrays for.
inline constexpr int Max_Pattern_Points = 10000000;

// Sizes the seven point arrays for npts points (n given: npts := n first), zero-filled with status 1.
// A count below 1 (or above Max_Pattern_Points) is an error and leaves the arrays as they were.
void Allocate_Pattern(Diffraction_Pattern& pat, std::optional<int> n = std::nullopt);
// Releases the arrays that the use ("DATA", "DATAS", "RIETV", "GRAPH") does not need; any other word releases nothing.
void Purge_Pattern(Diffraction_Pattern& pat, std::string_view use);

// ---- Reading a pattern file by format word ----

// Opens data_file, reads it with the reader of the format word (free format when absent or unknown), sets the
// texts that follow from the format and closes the file. want_std_dev: only its presence counts; sigma then
// holds standard deviations.
void Read_Pattern(std::string_view data_file, Diffraction_Pattern& pat, std::optional<std::string_view> instr = std::nullopt,
                  std::optional<TextRef> header_text = std::nullopt, std::optional<bool> want_std_dev = std::nullopt);

// ---- Free-format, XYSIGMA, GSAS, fixed-layout, multi-pattern and institute readers; their writers ----

// Every reader takes a unit open for reading at its first line and leaves it open; the caller closes it.
void Read_Free_Pattern(int unit, Diffraction_Pattern& pat);
// gr_layout: only its presence counts.
void Read_XYSigma_Pattern(int unit, Diffraction_Pattern& pat, std::optional<bool> gr_layout = std::nullopt,
                          std::optional<TextRef> header_text = std::nullopt);
// mode: "TOF" and an optional bank digit selects time-of-flight data; absent, constant-wavelength data of bank 1.
void Read_GSAS_Pattern(int unit, Diffraction_Pattern& pat, std::optional<std::string_view> mode = std::nullopt);
void Read_NLS_Pattern(int unit, Diffraction_Pattern& pat);
void Read_Old_K3M_Pattern(int unit, Diffraction_Pattern& pat);
void Read_DMC_Pattern(int unit, Diffraction_Pattern& pat);
void Read_P8T_Pattern(int unit, Diffraction_Pattern& pat);
void Read_P83_Pattern(int unit, Diffraction_Pattern& pat);
void Read_H6R_Pattern(int unit, Diffraction_Pattern& pat);

// Multi-bank files: names every element of patterns; mode "ISIS" reads the banks (n in: the banks accepted, out:
// the banks read), "XYSIGMA" and "GSAS" read nothing.
void Read_Multi_Patterns(std::string_view file_name, Vec<Diffraction_Pattern>& patterns, int& n,
                         std::optional<std::string_view> mode = std::nullopt);
void Read_ISIS_Patterns(int unit, Vec<Diffraction_Pattern>& patterns, int& n);

// The writers replace the file and leave the pattern as it is. excluded: one flag per point (nonzero: the point
// is left out, or interpolated where the layout has no gaps); x_low, x_high: the written range.
void Write_Free_Pattern(std::string_view file_name, const Diffraction_Pattern& pat, const Vec<int>* excluded = nullptr,
                        std::optional<float> x_low = std::nullopt, std::optional<float> x_high = std::nullopt);
void Write_XYSigma_Pattern(std::string_view file_name, const Diffraction_Pattern& pat, const Vec<int>* excluded = nullptr,
                           std::optional<float> x_low = std::nullopt, std::optional<float> x_high = std::nullopt);
// with_sigma: only its presence counts; the standard deviations are then written.
void Write_P83_Pattern(std::string_view file_name, const Diffraction_Pattern& pat, const Vec<int>* excluded = nullptr,
                       std::optional<float> x_low = std::nullopt, std::optional<float> x_high = std::nullopt,
                       std::optional<bool> with_sigma = std::nullopt);

// ---- UXD, CSV, UDF, JCP, XRDML and time-variable readers; backgrounds, widths, merging and noisy points ----

// UXD scan files (format word SOCABIM): the header's start, step, step count, counting time and wavelengths, then
// one block of counts or count rates, with or without an angle column.
void Read_UXD_Pattern(int unit, Diffraction_Pattern& pat);
// PANalytical exports: the keyed comma-separated scan, the UDF layout and the JCAMP-DX style layout.
void Read_CSV_Pattern(int unit, Diffraction_Pattern& pat);
void Read_UDF_Pattern(int unit, Diffraction_Pattern& pat);
void Read_JCP_Pattern(int unit, Diffraction_Pattern& pat);
// XRDML files: the first complete wavelength group, the first 2theta position list, every scan summed.
void Read_XRDML_Pattern(int unit, Diffraction_Pattern& pat);
// A counting time for every point: the counts are brought to the mean time of the scan.
void Read_Time_Variable_Pattern(int unit, Diffraction_Pattern& pat);

// Background of the points inside [xlo, xhi] (default xmin, xmax) by clipping and `cycles` passes of averaging over
// the 2n neighbours, never above the counts; bgr is 0 outside the range.
void Estimate_Background(Diffraction_Pattern& pat, int cycles, int n, std::optional<float> xlo = std::nullopt,
                         std::optional<float> xhi = std::nullopt);
// A background file of mode "POL" (coefficients of a polynomial about 50) or "INT" (points joined by lines).
void Read_Background_File(std::string_view bck_file, std::string_view mode, Diffraction_Pattern& pat);
// bgr by straight lines between the m points (bck_p(k), bck_v(k)), flat beyond the last one up to xmax; the
// lists are left as they are.
void Interpolate_Background(Diffraction_Pattern& pat, const Vec<float>& bck_v, const Vec<float>& bck_p, int m);
// bgr created anew as the sum of coeffs(k) * (x/origin - 1)**(k-1), k = 1..m.
void Polynomial_Background(Diffraction_Pattern& pat, float origin, const Vec<float>& coeffs, int m);

// Full width at half maximum of the peak at x0 of height h (background bg included) by linear interpolation on
// both flanks inside x0 +- window (default 0.5); -1 with the error state when a flank has no crossing.
float Pattern_FWHM(const Diffraction_Pattern& pat, float x0, float h, float bg,
                   std::optional<float> window = std::nullopt);

namespace detail {
void Merge_Pattern_List(const std::vector<const Diffraction_Pattern*>& list, const std::vector<bool>& flags,
                        Diffraction_Pattern& merged, std::optional<float> scale);
}  // namespace detail

// The flagged patterns among patterns(1..n) on one grid (smallest xmin to largest xmax by the smallest step),
// each by its cubic spline inside its own range, scaled to the common maximum (scale, or the largest ymax) and
// averaged; sigma holds the averaged variances, contributions the patterns counted at each point. The lists are
// 1-based arrays (Vec, FVec); n is cut to the shorter list.
template <typename Pattern_List, typename Flag_List>
void Merge_Patterns(const Pattern_List& patterns, int n, const Flag_List& flags, Diffraction_Pattern& merged,
                    std::optional<float> scale = std::nullopt) {
  n = std::min({n, static_cast<int>(patterns.size()), static_cast<int>(flags.size())});
  std::vector<const Diffraction_Pattern*> list;
  std::vector<bool> chosen;
  for (int k = 1; k <= n; ++k) {
    list.push_back(&patterns(k));
    chosen.push_back(static_cast<bool>(flags(k)));
  }
  detail::Merge_Pattern_List(list, chosen, merged, scale);
}

// Isolated noisy points (a five-point test) replaced by the mean of their neighbours; with report true the
// analysis is written to NoisyPoints.inf in the working folder.
void Remove_Noisy_Points(Diffraction_Pattern& pat, int& noisy, std::optional<bool> report = std::nullopt);

}  // namespace ORVL_Diffraction_Patterns
