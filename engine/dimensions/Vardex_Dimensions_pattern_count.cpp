// One pattern slice more or less in the per-pattern run-sized arrays.
#include <algorithm>
#include <new>
#include <type_traits>
#include <string>
#include <utility>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_internal.hpp"
#include "dimensions/Vardex_Dimensions_patterns.hpp"
#include "front_end/Vardex_Front_End.hpp"

namespace Vardex_Dimensions {

namespace {

auto& V = Dimensions_Access::Values;
auto& A = Dimensions_Access::Arrays;

// The pattern arrays of two sets side by side: the thirty reflection and point arrays of the pattern slices,
// and WGHT, one record per pattern, which has to follow its pattern as well. The flag tells the point arrays;
// Y and VAR (the second flag) keep at least two slices.
template <typename F>
void each_pattern_array(Run_Arrays& a, Run_Arrays& b, F&& f) {
  f(a.SPEC_REF, b.SPEC_REF, false, false);
  f(a.IREFS, b.IREFS, false, false);
  f(a.extraSXinfo, b.extraSXinfo, false, false);
  f(a.MLT, b.MLT, false, false);
  f(a.ICOD, b.ICOD, false, false);
  f(a.IHKL, b.IHKL, false, false);
  f(a.FF, b.FF, false, false);
  f(a.FHASEN, b.FHASEN, false, false);
  f(a.HALFL, b.HALFL, false, false);
  f(a.HALFG, b.HALFG, false, false);
  f(a.GAM, b.GAM, false, false);
  f(a.GGI, b.GGI, false, false);
  f(a.CCI, b.CCI, false, false);
  f(a.ALFI, b.ALFI, false, false);
  f(a.BETI, b.BETI, false, false);
  f(a.SL_I, b.SL_I, false, false);
  f(a.DL_I, b.DL_I, false, false);
  f(a.ASFA, b.ASFA, false, false);
  f(a.BSFA, b.BSFA, false, false);
  f(a.FOBS, b.FOBS, false, false);
  f(a.SIGM, b.SIGM, false, false);
  f(a.CORR, b.CORR, false, false);
  f(a.REFS, b.REFS, false, false);
  f(a.TXV, b.TXV, true, false);
  f(a.Y, b.Y, true, true);
  f(a.VAR, b.VAR, true, true);
  f(a.YC, b.YC, true, false);
  f(a.BK, b.BK, true, false);
  f(a.KR, b.KR, true, false);
  f(a.IWW, b.IWW, true, false);
  f(a.WGHT, b.WGHT, false, false);
}

template <typename T>
int slice_count(const Mat<T>& m) { return m.allocated() ? m.extent(2) : 0; }
template <typename T>
int slice_count(const vx::rt::Arr3<T>& a) { return a.allocated() ? a.extent(3) : 0; }
template <typename T>
int slice_count(const Vec<T>& v) { return v.allocated() ? v.size() : 0; }

// The same array with `slices` pattern slices, slice j taken whole from the old slice source(j); a slice with
// no old one keeps the value a new array starts with.
template <typename T, typename Source>
void resized(const Mat<T>& old, Mat<T>& fresh, int slices, const Source& source, int rows) {
  const int n1 = old.allocated() ? old.extent(1) : rows;
  fresh.allocate(n1, slices);
  const std::size_t len = static_cast<std::size_t>(n1);
  for (int j = 1; j <= slices; ++j)
    if (const int s = source(j); s > 0 && s <= slice_count(old))
      std::copy_n(old.data() + len * static_cast<std::size_t>(s - 1), len, fresh.data() + len * static_cast<std::size_t>(j - 1));
}

template <typename T, typename Source>
void resized(const vx::rt::Arr3<T>& old, vx::rt::Arr3<T>& fresh, int slices, const Source& source, int rows) {
  const int n1 = old.allocated() ? old.extent(1) : rows;
  const int n2 = old.allocated() ? old.extent(2) : 6;
  fresh.allocate(n1, n2, slices);
  const std::size_t len = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2);
  for (int j = 1; j <= slices; ++j)
    if (const int s = source(j); s > 0 && s <= slice_count(old))
      std::copy_n(old.data() + len * static_cast<std::size_t>(s - 1), len, fresh.data() + len * static_cast<std::size_t>(j - 1));
}

template <typename T, typename Source>
void resized(const Vec<T>& old, Vec<T>& fresh, int slices, const Source& source, int) {
  fresh.allocate(slices);
  for (int j = 1; j <= slices; ++j)
    if (const int s = source(j); s > 0 && s <= slice_count(old)) fresh(j) = old(old.lbound() + s - 1);
}

// Makes every pattern array anew with n_new slices (Y and VAR at least two) from the old ones, then swaps them
// in: a failure to obtain any of them leaves all as they were.
template <typename Source>
bool remake(int n_new, const Source& source, const char* failure) {
  Run_Arrays fresh;
  const int rows_r = std::max(MaxREFLX, 0), rows_p = std::max(MaxPOINT, 0);
  try {
    each_pattern_array(A, fresh, [&](const auto& old, auto& f, bool point, bool two) {
      resized(old, f, two ? std::max(n_new, 2) : n_new, source, point ? rows_p : rows_r);
    });
  } catch (const std::bad_alloc&) {
    Vardex_Front_End::Write_Line(failure);
    return false;
  }
  each_pattern_array(A, fresh, [](auto& old, auto& f, bool, bool) { std::swap(old, f); });
  return true;
}

template <typename T>
void copy_slice(Mat<T>& m, int from, int to) {
  const std::size_t len = static_cast<std::size_t>(m.extent(1));
  std::copy_n(m.data() + len * static_cast<std::size_t>(from - 1), len, m.data() + len * static_cast<std::size_t>(to - 1));
}
template <typename T>
void copy_slice(vx::rt::Arr3<T>& a, int from, int to) {
  const std::size_t len = static_cast<std::size_t>(a.extent(1)) * static_cast<std::size_t>(a.extent(2));
  std::copy_n(a.data() + len * static_cast<std::size_t>(from - 1), len, a.data() + len * static_cast<std::size_t>(to - 1));
}
template <typename T>
void copy_slice(Vec<T>& v, int from, int to) { v(v.lbound() + to - 1) = v(v.lbound() + from - 1); }

std::int64_t slice_bytes() {
  return 121LL * std::max(MaxREFLX, 0) + 24LL * std::max(MaxPOINT, 0);
}

}  // namespace

bool Grow_Pattern_Arrays() {
  const int n = N_PATT;
  if (n > NPATT - 1) {
    Vardex_Front_End::Write_Line(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  if (!remake(n + 1, [](int j) { return j; }, " => Error Allocating the incremented Pattern Arrays")) return false;
  V.Allocated_Bytes += slice_bytes() + (n > 1 ? 4LL * std::max(MaxPOINT, 0) : 0);
  return true;
}

bool Shrink_Pattern_Arrays(int k) {
  const int n = N_PATT;
  if (n <= 1) {
    Vardex_Front_End::Write_Line(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (k < 1 || k > n) {
    Vardex_Front_End::Write_Line(std::string(" => Error decreasing the number of Patterns. There is no Pattern ").append(std::to_string(k)).append("!"));
    return false;
  }
  // Slice j takes the old slice j + 1 from k on; Y and VAR, which keep two slices, keep their old slice 2 when
  // no slice 3 exists to move down.
  if (!remake(n - 1, [k, n](int j) { return j < k ? j : (j + 1 <= n ? j + 1 : j); },
              " => Error Allocating the incremented Pattern Arrays"))
    return false;
  V.Allocated_Bytes -= slice_bytes() + (n > 2 ? 4LL * std::max(MaxPOINT, 0) : 0);
  return true;
}

bool Copy_Pattern_Slices(int from, int to) {
  Run_Arrays none;
  bool inside = from >= 1 && to >= 1;
  each_pattern_array(A, none, [&](const auto& a, auto&, bool, bool) {
    inside = inside && from <= slice_count(a) && to <= slice_count(a);
  });
  if (!inside) return false;
  each_pattern_array(A, none, [&](auto& a, auto&, bool, bool) { copy_slice(a, from, to); });
  return true;
}

}  // namespace Vardex_Dimensions
