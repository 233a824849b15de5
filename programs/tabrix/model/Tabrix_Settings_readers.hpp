// The diffractometer settings as the readers write them: the files that name the device, its wavelength and temperature.
#pragma once

#include "model/Tabrix_Settings.hpp"

namespace Tabrix_Settings {

struct Device_Reader_Access {
  static constexpr Device_Settings& device = Device_Store::Values;
};

// The files of readers/ write the device through this namespace: it reads as the module and writes the device.
namespace Reader_Writes {
using namespace Tabrix_Settings;
inline constexpr Device_Settings& device = Device_Reader_Access::device;
}  // namespace Reader_Writes

}  // namespace Tabrix_Settings
