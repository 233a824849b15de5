// The plotting program's automatic search of background points, peaks and satellites in a powder pattern, its settings and its files.
#pragma once

#include <string_view>
#include <utility>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_search {

using ORVL_Diffraction_Patterns::Diffraction_Pattern;

inline constexpr std::string_view Too_Few_Background =
    " The number of determined background points is too low, peak search impossible!";
inline constexpr std::string_view No_Peak = " ! No peak detected ! ";
inline constexpr std::string_view No_Calculated_Profile =
    " Satellite search needs a calculated profile (load a profile file) !";

// What a search found: background mode fills x and y (positions and intensities of the points); the peak and
// satellite modes fill all three (positions ascending, peak-top intensities, backgrounds under the peaks).
struct Search_Result {
  int n = 0;
  vx::rt::Vec<float> x;
  vx::rt::Vec<float> y;
  vx::rt::Vec<float> bg;
};

// Searches the points of pat with x_low <= x <= x_high. mode "background" or "satellites" (trailing blanks
// ignored); any other text searches peaks. On success the result is filled and background.xy or peak.aps is
// written in the current folder; on failure Search_Failed and Search_Message tell why and the result is empty.
void Automatic_Search(const Diffraction_Pattern& pat, float x_low, float x_high, std::string_view mode,
                      Search_Result& result);

namespace detail {
// The library's cubic spline (splint) of the table xa, ya, y2a (n points) at x(1..m) into y, and the library's
// first derivative (first_derivative) of the table x, y, y2 into d1y: the same values bit for bit. Where the table
// is non-decreasing the interval of each point is found by stepping from the last one instead of a bisection over
// the whole table, which on a long pattern was most of the search's time; otherwise the library routines run.
void Splint_At(const vx::rt::Vec<float>& xa, const vx::rt::Vec<float>& ya, const vx::rt::Vec<float>& y2a, int n,
               const vx::rt::Vec<float>& x, int m, vx::rt::Vec<float>& y);
void First_Derivative(const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y, int n, const vx::rt::Vec<float>& y2,
                      vx::rt::Vec<float>& d1y);
}  // namespace detail

// Sorts the first n entries by ascending x, moving y (and z when given) along; n is cut to the arrays.
template <typename A>
void Sort_Points_By_X(A& x, A& y, int n, A* z = nullptr) {
  if (n > x.size()) n = x.size();
  if (n > y.size()) n = y.size();
  if (z && n > z->size()) n = z->size();
  if (n < 2) return;
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (x(i) > x(j)) {
        std::swap(x(i), x(j));
        std::swap(y(i), y(j));
        if (z) std::swap((*z)(i), (*z)(j));
      }
}

// The search's thresholds, as dialog 109 sets them through the operations below, and the outcome of the last
// search, which only the search writes.
struct Search_State {
  // The settings that dialogs 148 and 149 and the fitting start edit; the peak type is
  // vanex_shared_state::State().Peak_Type. None is validated: Iterations of 0 or less smooths nothing, and the
  // thresholds are used whatever their sign.
  float peak_threshold = 0.02f;
  float shoulder_threshold = 2.0f;
  float bkg_threshold = 0.05f;
  int Iterations = 3;
  // Cleared by each search, set by each failure; read right after the call.
  bool Search_Failed = false;
  vx::rt::Text<120> Search_Message{};
};
struct Search_Access;  // this module's write key, defined in vanex_search.cpp
using Search_Record = vx::rt::Owned_State<Search_State, Search_Access, ::Vanex_Test_Access>;
inline const Search_State& State() { return Search_Record::View; }

// What the peak-detection dialog takes: the three thresholds and the smoothing's iterations.
void Set_Search_Thresholds(float peak_threshold, float shoulder_threshold, float bkg_threshold, int iterations);
// What the background-detection dialog takes: the background threshold and the iterations.
void Set_Background_Thresholds(float bkg_threshold, int iterations);

}  // namespace vanex_search
