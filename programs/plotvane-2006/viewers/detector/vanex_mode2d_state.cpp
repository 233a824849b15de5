#include "viewers/detector/vanex_mode2d.hpp"

namespace vanex_mode2d {

Mode2D_State& State() {
  static Mode2D_State value{};
  return value;
}

vx::rt::FVec<Graph_Settings_Record, 3>& Graph_Settings() {
  static vx::rt::FVec<Graph_Settings_Record, 3> value{};
  return value;
}

int& Clock_Year() {
  static int value = 0;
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

std::optional<vx::kit::Win_Message>& Zone_Passed_Close() {
  static std::optional<vx::kit::Win_Message> value{};
  return value;
}

}  // namespace vanex_mode2d
