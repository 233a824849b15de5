/*
 * Keeps state that the viewer's code shares. The function-local statics are built at the first
 * call and returned by reference, so callers change one common object. A close message handed over
 * by the zone view waits in a single slot: a second one overwrites the first, and taking it
 * empties the slot.
 */
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

#include <utility>

struct vanex_mode2d::Clock_Access {
  static constexpr Clock_Setting& Values = Clock_Record::Values;
};
struct vanex_mode2d::Passed_Close_Access {
  static constexpr Passed_Close& Values = Passed_Close_Record::Values;
};

namespace vanex_mode2d {

vx::rt::FVec<Graph_Settings_Record, 3>& Graph_Settings() {
  static vx::rt::FVec<Graph_Settings_Record, 3> value{};
  return value;
}

vx::rt::V3<float>& Last_HKL() {
  static vx::rt::V3<float> value{};
  return value;
}

std::function<void()>& Zone_View_Idle() {
  static std::function<void()> value{};
  return value;
}

void Pass_Zone_Close(const vx::kit::Win_Message& m) { Passed_Close_Access::Values.message = m; }

std::optional<vx::kit::Win_Message> Take_Zone_Passed_Close() {
  return std::exchange(Passed_Close_Access::Values.message, std::nullopt);
}

}  // namespace vanex_mode2d
