// Control-file reader: the block of a Laue pattern (intensity files, incident spectrum, absorption and detector
// efficiency) and the VARY/FIX keywords of its groups.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/listio.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Reader {

namespace {

namespace glb = Vardex_Run_Data::glb;
using namespace detail;

// The lists are the reader's own: only this file changes them.
std::array<std::vector<std::string>, Vardex_Dimensions::NPATT + 1>& laue_files() {
  // Built on first use and kept for the whole run. The extra element lets patterns be indexed from
  // 1 to NPATT directly, leaving element 0 without a pattern.
  static std::array<std::vector<std::string>, Vardex_Dimensions::NPATT + 1> files;
  return files;
}

// The number is three wide, so pattern 2 gives " -> Pattern#  2".
std::string pattern_tag(int k) { return " -> Pattern#" + i3(k); }

// Sets error 100 with one line and returns false, so a bool reader can refuse and leave in a
// single return.
bool refuse(int k, std::string text) {
  set_error(100, {std::move(text) + pattern_tag(k)});
  return false;
}

// Takes one name per record for Laue_Sets records, passing over lines that begin with "!" or "#".
// The list is emptied first; on a failure the names accepted so far stay in it, so the error state
// decides whether the list is complete.
bool read_file_names(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  std::vector<std::string>& names = laue_files()[static_cast<std::size_t>(k)];
  names.clear();
  int counted = 0;
  for (int s = 1; s <= p.Laue_Sets; ++s) {
    std::string text;
    if (!read_raw_skipping_comments(text, counted, "!#")) {
      // Raw reads count only into the local counter, so every way out has to hand over the total,
      // comment lines included, or later line numbers would lag behind the file.
      TT::Advance_Line_Counter(counted);
      set_error(100, {" Error reading the names of Laue reflections files of pattern " + i3(k)});
      return false;
    }
    std::string name = vx::rt::trim(text);
    if (!file_exists(name)) {
      TT::Advance_Line_Counter(counted);
      return refuse(k, " The LAUE reflection file: " + name + " does not exist!");
    }
    names.push_back(std::move(name));
  }
  TT::Advance_Line_Counter(counted);
  return true;
}

// Passes over records until one contains W_HISTOGRAM, then takes the rest of that record as the
// file name. Without the keyword the search runs to the end of the file and ends in error 100.
bool read_histogram_file_name(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  constexpr std::string_view key = "W_HISTOGRAM";
  int counted = 0;
  std::string text;
  for (;;) {
    if (!read_raw_skipping_comments(text, counted, "!#")) {
      TT::Advance_Line_Counter(counted);
      set_error(100, {" Error reading the name of Flux vs. wavelength histogram file of pattern " + i3(k)});
      return false;
    }
    if (vx::rt::index(text, key) > 0) break;
  }
  TT::Advance_Line_Counter(counted);
  // The index is 1-based, hence the minus 1. With the keyword in column 1, at is 0 + 11, and
  // "W_HISTOGRAM flux.dat" leaves "flux.dat" once the blanks are removed.
  const std::size_t at = static_cast<std::size_t>(vx::rt::index(text, key) - 1) + key.size();
  const std::string name = vx::rt::trim(vx::rt::adjustl(std::string_view(text).substr(at)));
  // The name is kept in 80 characters: a longer one would name another file.
  if (name.size() > 80) return refuse(k, " The F(L) histogram file name is longer than 80 characters:");
  if (!file_exists(name)) return refuse(k, " The F(L) histogram file: " + name + " does not exist!");
  p.Histogram_File = name;
  return true;
}

// Inc_Spect selects the layout: 0 reads nothing, 1 a range with Chebyshev coefficients, 2 a
// histogram file name, and from 3 upwards it is itself the number of points listed in the control
// file.
bool read_spectrum(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  p.Spect_Min = p.Spect_Max = 0.0f;
  if (p.Inc_Spect == 0) return true;
  if (p.Inc_Spect == 1) {
    if (!read_data_line("fff", p.Spect_Min, p.Spect_Max, p.Spect_Norm)) return false;
    // The Chebyshev variable is built from the range: an empty range, or a normalising wavelength outside it,
    // has no spectrum.
    if (!(p.Spect_Min < p.Spect_Max))
      return refuse(k, " The incident-spectrum range needs Lambda_min < Lambda_max:");
    // Both ends of the range are accepted.
    if (p.Spect_Norm < p.Spect_Min || p.Spect_Norm > p.Spect_Max)
      return refuse(k, " Lambda_norm lies outside [Lambda_min, Lambda_max]:");
    // Each line fills six consecutive slots, so the loop relies on a coefficient count that is a
    // multiple of six.
    for (int first = 1; first <= glb::Flux_Cheb_Count; first += 6) {
      auto& g = p.Glb;
      if (!read_data_line("ffffff", g(glb::Flux(first)), g(glb::Flux(first + 1)), g(glb::Flux(first + 2)),
                          g(glb::Flux(first + 3)), g(glb::Flux(first + 4)), g(glb::Flux(first + 5))))
        return false;
    }
    return true;
  }
  if (p.Inc_Spect == 2) return read_histogram_file_name(k);
  const int n = p.Inc_Spect;
  for (int j = 1; j <= n; ++j)
    if (!read_data_line("fff", p.Back_Pos(j), p.Glb(glb::Flux(j)), p.Glb_Code(glb::Flux(j)))) return false;
  // The range is taken from the first and last points as listed, without sorting or searching for
  // the extremes.
  p.Spect_Min = p.Back_Pos(1);
  p.Spect_Max = p.Back_Pos(n);
  return true;
}

// Model 1 reads four values, their four codes, then the Chebyshev coefficients, whose horizontal
// and vertical slots must be contiguous for the single loop. Those coefficients have no code
// lines; the abs_ keyword sets their codes. Model 2 reads six values and six codes, and other
// models read no line.
bool read_absorption(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  auto& g = p.Glb;
  auto& c = p.Glb_Code;
  if (p.Abs_Model == 1) {
    if (!read_data_line("ffff", g(glb::Abs(1)), g(glb::Abs(2)), g(glb::Abs(3)), g(glb::Abs(4)))) return false;
    if (!read_data_line("ffff", c(glb::Abs(1)), c(glb::Abs(2)), c(glb::Abs(3)), c(glb::Abs(4)))) return false;
    // The horizontal then the vertical coefficients, six to a line.
    for (int first = glb::Abs_Cheb_H(1); first <= glb::Abs_Cheb_V(glb::Abs_Cheb_Count); first += 6)
      if (!read_data_line("ffffff", g(first), g(first + 1), g(first + 2), g(first + 3), g(first + 4), g(first + 5)))
        return false;
    return true;
  }
  if (p.Abs_Model == 2) {
    if (!read_data_line("ffffff", g(glb::Abs(1)), g(glb::Abs(2)), g(glb::Abs(3)), g(glb::Abs(4)), g(glb::Abs(5)),
                        g(glb::Abs(6))))
      return false;
    return read_data_line("ffffff", c(glb::Abs(1)), c(glb::Abs(2)), c(glb::Abs(3)), c(glb::Abs(4)), c(glb::Abs(5)),
                          c(glb::Abs(6)));
  }
  return true;
}

// Only values are read here; the codes can be freed through eff_ on the VARY line.
bool read_efficiency(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  if (p.Det_Eff != 1) return true;
  auto& g = p.Glb;
  for (int first = 1; first <= glb::Eff_Count; first += 6)
    if (!read_data_line("ffffff", g(glb::Eff(first)), g(glb::Eff(first + 1)), g(glb::Eff(first + 2)),
                        g(glb::Eff(first + 3)), g(glb::Eff(first + 4)), g(glb::Eff(first + 5))))
      return false;
  return true;
}

// Counts outside the tables would free or fix codes of other groups: they are refused.
bool counts_in_range(int k, const vx::rt::Text<512>& text) {
  // An absent keyword or an unreadable count gives no value and passes. The count of eff_ is not
  // tested here because its loop is capped instead.
  if (const auto n = keyword_count(text, "flux_"); n && (*n < 1 || *n > glb::Flux_Max))
    return refuse(k, " The count after flux_ must lie in 1..260:");
  if (const auto n = keyword_count(text, "abs_"); n && (*n < 1 || *n > glb::Abs_Cheb_Count))
    return refuse(k, " The count after abs_ must lie in 1..12:");
  return true;
}

// VARY is applied before FIX, so where both name a coefficient FIX wins.
bool apply_vary_fix(int k) {
  RD::Pattern_Record& p = RD::Pattern(k);
  auto& c = p.Glb_Code;
  const auto free_small = [&](int slot) {
    // A code already set, such as 21.0, is kept; only one that is practically zero becomes 1.
    if (std::abs(c(slot)) < 0.001f) c(slot) = 1.0f;
  };
  if (RD::is_true(p.VARY_Present)) {
    if (!counts_in_range(k, p.VARY_Line)) return false;
    if (const auto n = keyword_count(p.VARY_Line, "eff_"))
      for (int j = 1; j <= std::min(*n, glb::Eff_Count - 1); ++j) free_small(glb::Eff(j));
    if (const auto n = keyword_count(p.VARY_Line, "flux_"))
      for (int j = 1; j <= *n; ++j) free_small(glb::Flux(j));
    // Unlike the flux codes, these are overwritten even when already set.
    if (const auto n = keyword_count(p.VARY_Line, "abs_"))
      for (int j = 1; j <= *n; ++j) c(glb::Abs_Cheb_H(j)) = c(glb::Abs_Cheb_V(j)) = 1.0f;
    if (vx::rt::index(p.VARY_Line.view(), "multiphase") > 0) p.Multiphase = RD::L_True;
  }
  if (RD::is_true(p.FIX_Present)) {
    if (!counts_in_range(k, p.FIX_Line)) return false;
    // The count is where fixing starts, not how many are fixed: after VARY flux_8, FIX flux_5
    // leaves 1 to 4 free and zeroes 5 up to the last slot.
    if (const auto n = keyword_count(p.FIX_Line, "flux_"))
      for (int j = *n; j <= glb::Flux_Max; ++j) c(glb::Flux(j)) = 0.0f;
    if (const auto n = keyword_count(p.FIX_Line, "abs_"))
      for (int j = *n; j <= glb::Abs_Cheb_Count; ++j) c(glb::Abs_Cheb_H(j)) = c(glb::Abs_Cheb_V(j)) = 0.0f;
  }
  return true;
}

}  // namespace

namespace detail {
void Clear_Laue_File_Names() {
  for (auto& names : laue_files()) names.clear();
}
}  // namespace detail

// A pattern number out of range gets a shared empty list, so the returned reference is always
// valid. The contents change when the pattern is read again or the lists are cleared.
const std::vector<std::string>& Laue_File_Names(int pattern) {
  static const std::vector<std::string> none;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT) return none;
  return laue_files()[static_cast<std::size_t>(pattern)];
}

// Returns nothing: the caller learns of a failure from the reader's error state.
void Read_Laue_Block(int pattern) {
  const int k = pattern;
  RD::Pattern_Record& p = RD::Pattern(k);
  laue_files()[static_cast<std::size_t>(k)].clear();
  if (!read_data_line("iiiifff", p.Laue_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax,
                      p.Delta_SinT_Lamb))
    return;
  // A zero, negative or tiny step is replaced by 0.01.
  if (p.Delta_SinT_Lamb <= 1.0e-6f) p.Delta_SinT_Lamb = 0.01f;
  // The counts size the file list and the flux table: outside them nothing sensible can be read.
  if (p.Laue_Sets < 1) {
    refuse(k, " The number of Laue reflection files must be at least 1:");
    return;
  }
  if (p.Inc_Spect < 0) {
    refuse(k, " The incident-spectrum model (Inc_Spect) cannot be negative:");
    return;
  }
  // Above 2 this number is a count of points, one flux slot each, so it must fit the table.
  if (p.Inc_Spect > glb::Flux_Max) {
    refuse(k, " A flux histogram holds at most 260 points:");
    return;
  }
  if (!read_file_names(k)) return;
  Read_Vary_Fix_Lines(k);
  if (failed()) return;
  if (!read_spectrum(k) || !read_absorption(k) || !read_efficiency(k)) return;
  // Applied last because the spectrum and absorption lines write codes that would otherwise
  // overwrite the keywords' effect. The result can be dropped, since a refusal has already set the
  // error state.
  apply_vary_fix(k);
}

}  // namespace Vardex_Control_Reader
