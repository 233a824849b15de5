/*
 * Combines stored diffraction profiles point by point into a new profile, either as a sum or
 * average of several or as the difference of two. Sum_Of and Difference_Of first check their
 * inputs and return false with a message before the output is touched. They then copy the first
 * profile whole, change its intensities in place and overwrite the copied kind, title and file
 * name. The positions are never interpolated, so profiles must agree in x exactly, with no
 * tolerance. Because the y limits come over with the copy, both paths recompute them once the new
 * intensities are in place.
 */
#include "core/vanex_profile_arithmetic.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/io.hpp"

namespace vanex_profile_sums {

namespace P = vanex_profile_store;
using P::Diffraction_Pattern;
using P::Profile_Info;
using vx::rt::trim;

bool Is_Result_Profile(const Profile_Info& info) {
  const std::string kind = info.kind.trimmed();
  return kind == "PRF" || kind == "MONO";
}

namespace {

// An empty pattern keeps the limits it already had.
void set_y_limits(Diffraction_Pattern& p) {
  const int n = p.y.size();
  if (n < 1) return;
  float lo = p.y(1), hi = p.y(1);
  for (int i = 2; i <= n; ++i) {
    lo = std::min(lo, p.y(i));
    hi = std::max(hi, p.y(i));
  }
  p.ymin = lo;
  p.ymax = hi;
}

}  // namespace

// The result must already hold the first source's intensities, so adding starts at index 1 and
// entry 0 of src and len is never read. The result must not share its y storage with the later
// sources, since __restrict promises the compiler that they do not overlap.
void Sum_Intensities(Diffraction_Pattern& r, std::span<const Diffraction_Pattern* const> sources, int mode) {
  const int n = r.y.size();
  float* __restrict y = r.y.data();
  // Four profiles to a pass over the result, in blocks that stay in the second-level cache while each profile is read
  // in long runs; each point still takes the profiles one by one in ascending store order.
  constexpr int Block = 32768;
  const size_t count = sources.size();
  std::vector<const float*> src(count);
  std::vector<int> len(count);
  for (size_t k = 1; k < count; ++k) {
    src[k] = sources[k]->y.data();
    len[k] = std::min(n, sources[k]->y.size());
  }
  for (int start = 0; start < n; start += Block) {
    const int end = std::min(n, start + Block);
    size_t k = 1;
    for (; k + 4 <= count; k += 4) {
      // The shortest of the four ends the joint loop. With n = 40000 and one profile of 30000
      // points, the second block starts at 32768 and stop is 30000: the joint loop does nothing, i
      // stays 32768, and the loop below adds just the longer profiles.
      const int stop = std::min({end, len[k], len[k + 1], len[k + 2], len[k + 3]});
      const float* __restrict a = src[k];
      const float* __restrict b = src[k + 1];
      const float* __restrict c = src[k + 2];
      const float* __restrict d = src[k + 3];
      int i = start;
      // The brackets fix the order of the float additions, so rounding matches adding the profiles
      // one at a time.
      for (; i < stop; ++i) y[i] = (((y[i] + a[i]) + b[i]) + c[i]) + d[i];
      // A profile shorter than the block: the four one by one for the rest.
      for (size_t q = k; q < k + 4; ++q)
        for (int j = i; j < std::min(end, len[q]); ++j) y[j] += src[q][j];
    }
    // Takes the one to three profiles left over from the groups of four: with 6 sources, 1 to 4 go
    // together and 5 comes here.
    for (; k < count; ++k) {
      const float* __restrict a = src[k];
      const int stop = std::min(end, len[k]);
      for (int i = start; i < stop; ++i) y[i] += a[i];
    }
  }
  if (mode == 1) {
    // The count includes the first source, already in y: three profiles with 2, 4 and 6 at a point
    // give 12 / 3 = 4.
    const float div = static_cast<float>(count);
    for (int i = 0; i < n; ++i) y[i] /= div;
  }
  set_y_limits(r);
}

bool Sum_Of(std::span<const Diffraction_Pattern* const> patterns, const Profile_Info& first_info, int mode,
            Diffraction_Pattern& sum, Profile_Info& sum_info, vx::rt::Text<500>& msg) {
  if (patterns.empty()) {
    msg = "ERROR: No profile selected to make sum/average";
    return false;
  }
  if (patterns.size() == 1) {
    msg = "ERROR: Only one profile selected to make sum/average";
    return false;
  }
  const Diffraction_Pattern& s1 = *patterns[0];
  for (size_t k = 1; k < patterns.size(); ++k) {
    if (patterns[k]->x.size() != s1.x.size()) {
      msg = "ERROR: The X step size of selected profiles are not equal";
      return false;
    }
  }
  for (size_t k = 1; k < patterns.size(); ++k) {
    const Diffraction_Pattern& s = *patterns[k];
    for (int i = 1; i <= s1.x.size(); ++i) {
      // Written as a negated equality so that a NaN position also counts as a mismatch.
      if (!(s.x(i) == s1.x(i))) {
        msg = "ERROR: The points of selected profiles are at different positions ";
        return false;
      }
    }
  }
  P::Copy_Pattern(s1, sum);
  P::Copy_Profile_Info(first_info, sum_info);
  Sum_Intensities(sum, patterns, mode);
  sum_info.kind = mode == 1 ? "AVER" : "SUMM";
  sum.title = mode == 1 ? "Average of profiles " : "Summation of profiles ";
  sum_info.file_name = mode == 1 ? "<Average>" : "<summation>";
  return true;
}

bool Difference_Of(const Diffraction_Pattern& a, const Profile_Info& a_info, const Diffraction_Pattern& b,
                   const Profile_Info& b_info, Diffraction_Pattern& diff, Profile_Info& diff_info,
                   vx::rt::Text<500>& msg) {
  if (Is_Result_Profile(a_info) || Is_Result_Profile(b_info)) {
    msg = "Difference operation in PRF file is not permitted";
    return false;
  }
  if (a.x.size() != b.x.size()) {
    msg = "Size of selected profiles must be the same";
    return false;
  }
  for (int i = 1; i <= a.x.size(); ++i) {
    if (!(a.x(i) == b.x(i))) {
      msg = "X arrays of each profiles are diferents";
      return false;
    }
  }
  P::Copy_Pattern(a, diff);
  P::Copy_Profile_Info(a_info, diff_info);
  // Just the x sizes were compared above, so the y lengths are bounded here; points past the end
  // of b's intensities keep a's value.
  const int np = std::min(diff.y.size(), b.y.size());
  for (int i = 1; i <= np; ++i) diff.y(i) = diff.y(i) - b.y(i);
  set_y_limits(diff);
  diff_info.kind = "DIFF";
  std::string title = "Difference of profiles: ";
  title.append(trim(a_info.file_name.view())).append(" - ").append(trim(b_info.file_name.view()));
  diff.title = title;
  diff_info.file_name = "<difference>";
  return true;
}

}  // namespace vanex_profile_sums
