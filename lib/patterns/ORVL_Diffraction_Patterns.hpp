// Diffraction-pattern module: the pattern record and its error state, the pattern-file readers and writers, backgrounds, widths, merging and noisy points.
#pragma once

#include <optional>
#include <string_view>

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
// (this section is kept by the authors of those readers and utilities)

void Read_UXD_Pattern(int unit, Diffraction_Pattern& pat);
void Read_CSV_Pattern(int unit, Diffraction_Pattern& pat);
void Read_UDF_Pattern(int unit, Diffraction_Pattern& pat);
void Read_JCP_Pattern(int unit, Diffraction_Pattern& pat);
void Read_XRDML_Pattern(int unit, Diffraction_Pattern& pat);
void Read_Time_Variable_Pattern(int unit, Diffraction_Pattern& pat);

}  // namespace ORVL_Diffraction_Patterns
