// The diffractometer settings and the beam as the readers write them: the files that name the device, its source,
// wavelength and temperature.
#pragma once

#include "model/Tabrix_Settings.hpp"

namespace Tabrix_Settings {

struct Reader_Access {
  static constexpr Device_Settings& device = Device_Store::Values;
  static constexpr Beam_State& beam = Beam_Store::Values;
};

// The files of readers/ write the device and the beam through this namespace: it reads as the module and writes
// those two.
namespace Reader_Writes {
using namespace Tabrix_Settings;
inline constexpr Device_Settings& device = Reader_Access::device;
inline constexpr Beam_State& beam = Reader_Access::beam;
}  // namespace Reader_Writes

}  // namespace Tabrix_Settings
