// Reflections contributing to each point: the packed first and last reflection of every point of a pattern; owner of Reflection_Order_Store.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Reflection_Order {

// The packed range first + MaxREFLX x last is 64-bit: with a large MaxREFLX the product would not fit 32 bits.
using KR_Code = std::int64_t;

// KR(i, n): range of the reflections whose window covers point i of pattern n; 0 none, MaxREFLX excluded region.
// The run-sized array of the dimensions, (re)allocated by Order_Reflections_Per_Point when it is missing or too small.
inline constexpr const vx::rt::Mat<KR_Code>& KR = Vardex_Dimensions::KR;

struct Reflection_Order_Access;  // this module's write key, defined where it writes

struct Reflection_Order_Variables {
  // Background at point i of pattern n for the point listing; the profile calculation sets it to its background
  // routine.
  std::function<float(int i, int n)> Point_Background;
  // Per pattern, every entry's window when its list was last ordered: its centre and its extents below and above.
  struct Window {
    float x = 0.0f, low = 0.0f, high = 0.0f;
  };
  std::vector<std::vector<Window>> Ordered_Windows;
  // Per pattern, what its last ordering found of the entries that each point walks. The entries inner_first ..
  // inner_end stand inside the points' abscissae; a point takes those of its range up to inner_last(i). The others,
  // beyond either end, whose windows near 2theta 180 or at a bank's far end may span the whole pattern, are kept
  // apart: point i takes those of apart[apart_start(i) .. apart_start(i + 1) - 1], each covering it.
  struct Coverage {
    int npts = 0, nref = 0, inner_first = 1, inner_end = 0;
    std::vector<int> inner_last, apart_start, apart;
    // The packed range the ordering gave each point: a point whose range has changed since walks it whole.
    std::vector<std::int64_t> range_code;
    // The entries kept apart, in the order of the list, with the points each covers.
    struct Span {
      int k = 0, i1 = 0, i2 = -1;
    };
    std::vector<Span> apart_spans;
  };
  std::vector<Coverage> Point_Coverage;
};

// Written only by this module's files and by the tests' key.
using Reflection_Order_Store = 
    vx::rt::Owned_State<Reflection_Order_Variables, Reflection_Order_Access, ::Vardex_Test_Access>;

inline constexpr const std::function<float(int i, int n)>& Point_Background =
    Reflection_Order_Store::View.Point_Background;

// Restores the variables above to their defaults.
void Reset_Reflection_Order_Variables();

// Installs the background routine of the point listing.
void Set_Point_Background(std::function<float(int i, int n)> background);

// The background at point i of pattern n: the hook's when it is set, the stored one otherwise.
inline float Background_At(int i, int n) {
  return Point_Background ? Point_Background(i, n) : Vardex_Dimensions::BK(i, n);
}

// The two halves of a packed range.
inline int First_Refl(KR_Code w, int max_reflx) { return static_cast<int>(w % max_reflx); }
inline int Last_Refl(KR_Code w, int max_reflx) { return static_cast<int>((w / max_reflx) % max_reflx); }
// Both halves at once, as the two routines above give them: a code that fits 31 bits (every code of a run whose
// ranges fit the standard dimensions) takes one 32-bit division and one remainder instead of 64-bit ones, which
// cost several times more at every point of a pass.
inline void Refl_Range(KR_Code w, int max_reflx, int& first, int& last) {
  if (w >= 0 && w <= KR_Code(0x7fffffff) && max_reflx > 0) {
    const auto u = static_cast<std::uint32_t>(w), m = static_cast<std::uint32_t>(max_reflx);
    const std::uint32_t q = u / m;
    first = static_cast<int>(u - q * m);
    last = static_cast<int>(q % m);
    return;
  }
  first = First_Refl(w, max_reflx);
  last = Last_Refl(w, max_reflx);
}

// The ranges of a whole pass, decoded as Refl_Range gives them: for a code that fits 31 bits the quotient by
// MaxREFLX is the high half of one 64 x 64-bit product with a constant made once (exact for every 32-bit dividend
// and divisor above 1), which costs a few cycles where a division costs tens at each of the pass's points.
class Range_Decoder {
 public:
  explicit Range_Decoder(int max_reflx) : m_(max_reflx) {
#if defined(__SIZEOF_INT128__)
    if (max_reflx > 1) c_ = ~std::uint64_t{0} / static_cast<std::uint64_t>(max_reflx) + 1;
#endif
  }
  void operator()(KR_Code w, int& first, int& last) const {
#if defined(__SIZEOF_INT128__)
    if (c_ != 0 && w >= 0 && w <= KR_Code(0x7fffffff)) {
      const auto u = static_cast<std::uint32_t>(w), m = static_cast<std::uint32_t>(m_);
      const std::uint32_t q = quotient(u);
      first = static_cast<int>(u - q * m);
      last = static_cast<int>(q - quotient(q) * m);
      return;
    }
#endif
    Refl_Range(w, m_, first, last);
  }

 private:
#if defined(__SIZEOF_INT128__)
  std::uint32_t quotient(std::uint32_t u) const {
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(c_) * u) >> 64);
  }
  std::uint64_t c_ = 0;
#endif
  int m_;
};

// Fills KR(1..npts, n) for pattern n (sorting the pattern's list first when the run has several phases) and stops
// the run when a point needs more reflections than the overlap ring holds, when no point is reached by a
// reflection, or when the asymmetry or preferred-orientation parameters are refined where they cannot act. With
// follow_generation, an entry takes points only where a list generated with the current cell, zero, widths and
// instrument would hold it: a refinement that moves the peaks then computes the reflections its refined cell
// generates, not those its start did.
void Order_Reflections_Per_Point(int n, int npts, bool follow_generation = false);

// The points [i1, i2] of pattern n that the abscissae lo .. hi reach, with equal steps rounded as the grid takes
// them; false when they reach none. Every user of an entry's points (the ordering, the agreement factors, the files
// of the end) takes them here.
bool Window_Points(int n, float lo, float hi, int& i1, int& i2);
// The points the window w of an entry of pattern n covers.
inline bool Entry_Points(int n, const Vardex_Reflections::Entry_Window& w, int& i1, int& i2) {
  return Window_Points(n, w.x - w.low, w.x + w.high, i1, i2);
}
// Whether the entry of pattern n with window w belongs to the pattern's range, for the cycle and the end of the run
// alike: its window reaches a point, and its peak lies in no excluded region (widened by its window where the run
// asks it).
bool Entry_In_Range(int n, const Vardex_Reflections::Entry_Window& w);

// What the last ordering of pattern n found of its points' entries, while it describes the pattern's present list
// and points; nullptr otherwise.
const Reflection_Order_Variables::Coverage* Coverage_Of(int n);
// Whether that coverage holds point i of pattern n with the range first .. last the ordering gave it.
inline bool Holds_Point(const Reflection_Order_Variables::Coverage& cov, int i, int first, int last) {
  return i >= 1 && i <= cov.npts &&
         cov.range_code[static_cast<size_t>(i)] == first + static_cast<std::int64_t>(Vardex_Dimensions::MaxREFLX) * last;
}

// The entries point i of pattern n walks, whose range is first .. last, in the order of the list: those of the range
// whose peaks stand inside the points' abscissae, and those beyond the ends whose windows reach the point. A point
// never walks the entries beyond the ends whose windows do not reach it. Without an ordering of the pattern's
// present list it walks its whole range.
class Point_Entries {
 public:
  Point_Entries(int n, int i, int first, int last);
  explicit operator bool() const { return k_ > 0; }
  int operator*() const { return k_; }
  Point_Entries& operator++() {
    advance();
    return *this;
  }

 private:
  void advance();
  const int* apart_ = nullptr;
  const int* apart_end_ = nullptr;
  int next_ = 0, range_end_ = -1, k_ = 0;
};

// The share of its width by which an entry's peak may move before the ordering of its pattern is taken again.
inline constexpr float Ordering_Tolerance = 0.01f;

// Whether the window of an entry of pattern n has moved, at its centre or at either end, by more than
// Ordering_Tolerance of its width since Order_Reflections_Per_Point last ordered the list (true when it never did):
// the ranges of points are then those of peaks that have moved or widened, and a refinement started elsewhere would
// end elsewhere.
bool Reflections_Moved(int n);

// Drops from the list of pattern n, at the end of a refinement that moved its peaks, the entries that a list
// generated with the final values would not hold, and renumbers the ranges of its points: the files of the run
// then list the reflections a run started from its results would list. Returns the number dropped.
int Keep_Generated_Reflections(int n);

}  // namespace Vardex_Reflection_Order
