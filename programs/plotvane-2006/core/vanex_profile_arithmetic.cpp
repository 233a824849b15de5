#include "core/vanex_profile_arithmetic.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/io.hpp"

namespace vanex_profile_sums {

namespace P = vanex_profile_store;
using P::Diffraction_Pattern;
using vx::rt::trim;

// Profiles of the refinement and peak-fitting result files: their intensities are not to be combined.
bool Is_Result_Profile(int i) {
  const std::string kind = P::Info(i).kind.trimmed();
  return kind == "PRF" || kind == "MONO";
}

namespace {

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

// Appends a complete copy of profile source; false, with the loaders' message, when the store is full.
bool append_copy_of(int source, int& m, vx::rt::Text<500>& msg) {
  if (P::Store().nperfiles >= P::Max_Profiles) {
    msg = P::Max_Profiles_Message;
    return false;
  }
  m = ++P::Store().nperfiles;
  P::Copy_Pattern(P::Pattern(source), P::Pattern(m));
  P::Copy_Profile_Info(P::Info(source), P::Info(m));
  return true;
}

}  // namespace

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
      const int stop = std::min({end, len[k], len[k + 1], len[k + 2], len[k + 3]});
      const float* __restrict a = src[k];
      const float* __restrict b = src[k + 1];
      const float* __restrict c = src[k + 2];
      const float* __restrict d = src[k + 3];
      int i = start;
      for (; i < stop; ++i) y[i] = (((y[i] + a[i]) + b[i]) + c[i]) + d[i];
      // A profile shorter than the block: the four one by one for the rest.
      for (size_t q = k; q < k + 4; ++q)
        for (int j = i; j < std::min(end, len[q]); ++j) y[j] += src[q][j];
    }
    for (; k < count; ++k) {
      const float* __restrict a = src[k];
      const int stop = std::min(end, len[k]);
      for (int i = start; i < stop; ++i) y[i] += a[i];
    }
  }
  if (mode == 1) {
    const float div = static_cast<float>(count);
    for (int i = 0; i < n; ++i) y[i] /= div;
  }
  set_y_limits(r);
}

void Sum_Rows(const std::vector<int>& rows, int mode, int& status, vx::rt::Text<500>& msg) {
  status = -1;
  if (rows.empty()) {
    msg = "ERROR: No profile selected to make sum/average";
    return;
  }
  if (rows.size() == 1) {
    msg = "ERROR: Only one profile selected to make sum/average";
    return;
  }
  const Diffraction_Pattern& s1 = P::Pattern(rows[0]);
  for (size_t k = 1; k < rows.size(); ++k) {
    if (P::Pattern(rows[k]).x.size() != s1.x.size()) {
      msg = "ERROR: The X step size of selected profiles are not equal";
      return;
    }
  }
  for (size_t k = 1; k < rows.size(); ++k) {
    const Diffraction_Pattern& s = P::Pattern(rows[k]);
    for (int i = 1; i <= s1.x.size(); ++i) {
      if (!(s.x(i) == s1.x(i))) {
        msg = "ERROR: The points of selected profiles are at different positions ";
        return;
      }
    }
  }
  int m = 0;
  if (!append_copy_of(rows[0], m, msg)) return;
  std::vector<const Diffraction_Pattern*> sources;
  sources.reserve(rows.size());
  for (int row : rows) sources.push_back(&P::Pattern(row));
  Sum_Intensities(P::Pattern(m), sources, mode);
  P::Info(m).kind = mode == 1 ? "AVER" : "SUMM";
  P::Pattern(m).title = mode == 1 ? "Average of profiles " : "Summation of profiles ";
  P::Info(m).file_name = mode == 1 ? "<Average>" : "<summation>";
  status = 0;
}

void Subtract_Profiles(int a, int b, int& status, vx::rt::Text<500>& msg) {
  status = -1;
  if (Is_Result_Profile(a) || Is_Result_Profile(b)) {
    msg = "Difference operation in PRF file is not permitted";
    return;
  }
  const Diffraction_Pattern& pa = P::Pattern(a);
  const Diffraction_Pattern& pb = P::Pattern(b);
  if (pa.x.size() != pb.x.size()) {
    msg = "Size of selected profiles must be the same";
    return;
  }
  for (int i = 1; i <= pa.x.size(); ++i) {
    if (!(pa.x(i) == pb.x(i))) {
      msg = "X arrays of each profiles are diferents";
      return;
    }
  }
  int m = 0;
  if (!append_copy_of(a, m, msg)) return;
  Diffraction_Pattern& r = P::Pattern(m);
  const Diffraction_Pattern& sb = P::Pattern(b);
  const int np = std::min(r.y.size(), sb.y.size());
  for (int i = 1; i <= np; ++i) r.y(i) = r.y(i) - sb.y(i);
  set_y_limits(r);
  P::Info(m).kind = "DIFF";
  std::string title = "Difference of profiles: ";
  title.append(trim(P::Info(a).file_name.view())).append(" - ").append(trim(P::Info(b).file_name.view()));
  r.title = title;
  P::Info(m).file_name = "<difference>";
  status = 0;
}

}  // namespace vanex_profile_sums
