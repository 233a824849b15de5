// The diffractometer settings and the beam as the readers write them: the files that name the device, its source,
// wavelength and temperature.
#pragma once

namespace Tabrix_Settings {

// Only named here: the module's header defines them, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Device_Settings;
struct Beam_State;

struct Reader_Access {
  static Device_Settings& device();
  static Beam_State& beam();
};

// The files of readers/ write the device and the beam through this namespace: it reads as the module and writes
// those two.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_Settings;
}  // namespace Reader_Writes

}  // namespace Tabrix_Settings
