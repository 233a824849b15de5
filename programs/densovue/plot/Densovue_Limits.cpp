// A field that does not read as a number brings the dialog back with what was read so far, so that the map is
// resampled only over six numbers the user has seen.
#include "Densovue_Limits.hpp"

#include <cmath>
#include <cstddef>
#include <string>

#include "Densovue_Map.hpp"
#include "Densovue_Sections.hpp"
#include "Densovue_State.hpp"
#include "kit/kit.hpp"

namespace Densovue_Limits {

namespace K = vx::kit;
namespace DS = Densovue_State;

namespace {

void put_limits() {
  const auto& lim = DS::Map.map_limits;
  for (std::size_t a = 0; a < 3; ++a) {
    K::WDialogPutReal(Min_Fields[a], lim[a][0], "(f8.3)");
    K::WDialogPutReal(Max_Fields[a], lim[a][1], "(f8.3)");
  }
}

// The fields in the order x min, x max, y min, ...; false at the first one the kit cannot read, the limits read
// before it kept.
bool read_limits() {
  auto& lim = DS::Map.map_limits;
  (void)K::WInfoError();
  for (std::size_t a = 0; a < 3; ++a) {
    for (int end = 0; end < 2; ++end) {
      float v = lim[a][static_cast<std::size_t>(end)];
      K::WDialogGetReal(end == 0 ? Min_Fields[a] : Max_Fields[a], v);
      if (K::WInfoError() != 0) return false;
      lim[a][static_cast<std::size_t>(end)] = v;
    }
  }
  return true;
}

}  // namespace

void register_dialog() {
  K::WDialogRegister(Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Limits of Fourier Map";
    static constexpr const char* Axis[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) d.add(Min_Fields[a], K::Field_Kind::Real, std::string("Minimum: ") + Axis[a]).format = "(f8.3)";
    for (int a = 0; a < 3; ++a) d.add(Max_Fields[a], K::Field_Kind::Real, std::string("Maximum: ") + Axis[a]).format = "(f8.3)";
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.default_button = K::IDOK;
  });
}

void set_map_steps() {
  DS::Density_Map& m = DS::Map;
  const auto& n = DS::Instructions.grid;
  for (std::size_t a = 0; a < 3; ++a) {
    const float divisions = n[a] > 0 ? static_cast<float>(n[a]) : 1.0f;
    const float step = std::fabs(m.map_limits[a][1] - m.map_limits[a][0]) / divisions;
    m.grid_step[a] = step <= 1.0e-4f ? 1.0f : step;
  }
}

void set_map_limits() {
  DS::Display_State& d = DS::Display;
  d.section_layer = {1, 1, 1};
  d.slab_mode = false;
  d.sum_interval_count = 1;
  register_dialog();
  K::WDialogLoad(Dialog);
  put_limits();
  bool accepted = false;
  for (;;) {
    K::WDialogShow(-1, -1, 0, K::DialogModal);
    K::WDialogSelect(Dialog);
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) break;
    if (read_limits()) {
      accepted = true;
      break;
    }
    put_limits();
  }
  if (accepted) {
    set_map_steps();
    Densovue_Map::extend_density_grid();
  }
  K::WDialogHide();
  K::WDialogUnload(Dialog);
  Densovue_Sections::draw_density_section();
}

}  // namespace Densovue_Limits
