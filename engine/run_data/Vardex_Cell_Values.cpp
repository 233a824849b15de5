// Engine run data: a cell with everything the engine derives from it, made together by one routine.
#include "run_data/Vardex_Cell_Values.hpp"

#include <cmath>
#include <optional>
#include <string_view>

#include "constants/Vardex_Constants.hpp"

namespace Vardex_Cell_Values {

namespace {
namespace CM = ORVL_Cell_Metrics;
using Vardex_Constants::Rad_Per_Deg_F;
}  // namespace

vx::rt::FVec<float, 3> Angle_Cosines(const vx::rt::FVec<float, 6>& constants) {
  vx::rt::FVec<float, 3> c{};
  for (int j = 1; j <= 3; ++j) c(j) = std::cos(constants(j + 3) * Rad_Per_Deg_F);
  return c;
}

Cell_Values Derive_Cell(const vx::rt::FVec<float, 6>& constants, Frame frame) {
  Cell_Values v;
  v.Constants = constants;
  v.Volume = Cell_Volume(constants);
  v.Angle_Cosines = Angle_Cosines(constants);
  const std::optional<std::string_view> code =
      frame == Frame::X_Along_A ? std::optional<std::string_view>("A") : std::nullopt;
  CM::Set_Cell_Metrics(vx::rt::V3<float>{constants(1), constants(2), constants(3)},
                       vx::rt::V3<float>{constants(4), constants(5), constants(6)}, v.Metrics, code);
  if (CM::Cell_Error) return v;
  v.Valid = true;
  const vx::rt::M3<float>& g = v.Metrics.GR;
  v.Metric = vx::rt::FVec<float, 6>{g(1, 1), g(2, 2), g(3, 3), 2.0f * g(2, 3), 2.0f * g(1, 3), 2.0f * g(1, 2)};
  return v;
}

}  // namespace Vardex_Cell_Values
