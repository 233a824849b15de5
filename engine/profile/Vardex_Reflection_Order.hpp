// Reflections contributing to each point: the packed first and last reflection of every point of a pattern; owner of Reflection_Order_Store.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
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
