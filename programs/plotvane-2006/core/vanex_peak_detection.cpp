/*
 * Runs the automatic search over the plot's current x limits and turns its result into the shared
 * peak list or background points. Both entry points go through one helper that rejects a failed or
 * oversized result, then edit a copy of the list and hand it back in one call, so a failure leaves
 * the shared list as it was.
 */
#include "core/vanex_peak_detection.hpp"

#include <string_view>

#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"

namespace vanex_detection {

namespace S = vanex_search;
namespace W = vanex_shared_state;

// A single line is given as two equal wavelengths with ratio 1, so the caller gets a pair in
// either case.
Peak_Type_Lines Peak_Type_Wavelengths(int type, const vanex_profile_store::Diffraction_Pattern& pattern) {
  switch (type) {
    case 1: {
      const float lambda = pattern.x_conversion(1);
      return {lambda, lambda, 1.0f};
    }
    case 2: return {1.540599f, 1.54439f, 0.5f};
    case 3: return {0.70926f, 0.71354f, 0.5f};
    case 4: return {1.78892f, 1.79285f, 0.5f};
    default: return {1.540599f, 1.540599f, 1.0f};
  }
}

namespace {
// The search over the plot's x limits; false with message when it failed or found more than a list holds.
bool search(const vanex_profile_store::Diffraction_Pattern& pattern, std::string_view mode, std::string_view too_many,
            S::Search_Result& r, vx::rt::TextRef message) {
  S::Automatic_Search(pattern, W::State().Plot_Xmin, W::State().Plot_Xmax, mode, r);
  // The failure flag is tested before r.n, so the count of a failed search is never used.
  if (S::State().Search_Failed) {
    message = S::State().Search_Message.view();
    return false;
  }
  // This limit also bounds the copy loops of both callers, which index their lists up to r.n.
  if (r.n > W::Max_List_Points) {
    message = too_many;
    return false;
  }
  return true;
}
}  // namespace

void Detect_Peaks(const vanex_profile_store::Diffraction_Pattern& pattern, bool satellites, int& status,
                  vx::rt::TextRef message) {
  // Set before the search, so the early return already reports failure.
  status = -1;
  S::Search_Result r;
  if (!search(pattern, satellites ? "satellites" : " ", "Maximum number of peaks reached!", r, message)) return;
  // A copy by value: the shared list changes only at Edit_Peak_List, and whatever the loop does
  // not set keeps its former value.
  auto list = W::State().Peak_List;
  list.n = r.n;
  for (int i = 1; i <= r.n; ++i) {
    list.pos(i) = r.x(i);
    list.intensity(i) = r.y(i);
    list.background(i) = r.bg(i);
  }
  W::Edit_Peak_List(list);
  status = 0;
}

void Detect_Background(const vanex_profile_store::Diffraction_Pattern& pattern, int& status,
                       vx::rt::TextRef message) {
  status = -1;
  S::Search_Result r;
  if (!search(pattern, "background", "Max num. points for background", r, message)) return;
  // Position and height are all that is kept here; the result's own background values are not
  // used.
  auto points = W::State().Background_Points;
  points.n = r.n;
  for (int i = 1; i <= r.n; ++i) {
    points.x(i) = r.x(i);
    points.y(i) = r.y(i);
  }
  W::Edit_Background_Points(points);
  status = 0;
}

}  // namespace vanex_detection
