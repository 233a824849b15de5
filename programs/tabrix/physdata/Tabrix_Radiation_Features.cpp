// The quantities a wavelength implies, for planning an experiment before any data exist.
#include "physdata/Tabrix_Radiation_Features.hpp"

#include <string>
#include <string_view>

#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Radiation_Features {

namespace {

using Tabrix_Screen::write_info;

using Tabrix_Debug::trace_routine_in_debug_mode;

// Ten blanks, the label, the value in F10.5 and the unit.
void value_line(std::string_view label, float value, std::string_view unit) {
  write_info(std::string(10, ' ').append(label).append(vx::rt::sformat("(f10.5)", value)).append(unit));
}

void wavelength_line(float lambda) {
  write_info(std::string("  > WAVELENGTH (A):").append(vx::rt::sformat("(f10.5)", lambda)));
}

// Shared by write_wave_features and write_beam_features. The beam state chooses the lines: the
// neutron quantities, the X-ray quantities, or both sets while no beam is defined.
void wave_lines() {
  const float lambda = Tabrix_Crystal_Data::crystal_data.wavelength;
  // The constants are the ones users compare with their own tables, in single precision as they are printed.
  const float v = 3.956f / lambda;
  // For a wavelength of 2 A the results are v = 1.978, E = 4.5225 squared = 20.453, T = 15.405
  // squared = 237.314, k = 3.14159 and Ex = 6.199.
  const float E = (9.045f / lambda) * (9.045f / lambda);
  const float T = (30.81f / lambda) * (30.81f / lambda);
  const float k = 6.2831855f / lambda;
  const float Ex = 12.398f / lambda;
  if (!Tabrix_Settings::switches.results_output) return;
  const Tabrix_Settings::Beam_State& beam = Tabrix_Settings::beam;
  write_info("");
  wavelength_line(lambda);
  // The negated test catches a NaN wavelength as well as 0 and negative ones. The quotients above
  // are already computed by then, but this branch prints none of them.
  if (!(lambda > 0.f)) {
    // Quantities divided by a wavelength of 0 or less would be infinite or negative.
    write_info("  !! No wavelength features for a wavelength of 0 or less !!");
  } else if (beam.beam_defined && beam.beam_is_neutrons) {
    value_line(". neutron velocity    [3.956/lambda]      : ", v, " Km/s");
    value_line(". neutron energy      [(9.045/lambda)**2] : ", E, " meV");
    value_line(". neutron temperature [(30.81/lambda)**2] : ", T, " K");
    value_line(". neutron wave vector [2pi/lambda]        : ", k, " A-1");
  } else if (beam.beam_defined) {
    value_line(". X-rays energy      [12.398/lambda]      : ", Ex, " KeV");
    value_line(". X-rays wave vector [2pi/lambda]         : ", k, " A-1");
  } else {
    // With no beam defined the wave vector, which holds for either radiation, is given once and
    // the quantities of both radiations follow.
    value_line(". wave vector         [2pi/lambda]        : ", k, " A-1");
    value_line(". neutron velocity    [3.956/lambda]      : ", v, " Km/s");
    value_line(". neutron energy      [(9.045/lambda)**2] : ", E, " meV");
    value_line(". neutron temperature [(30.81/lambda)**2] : ", T, " K");
    value_line(". X-rays energy       [12.398/lambda]     : ", Ex, " KeV");
  }
  write_info("");
}

}  // namespace

// The output switch is not tested here because wave_lines tests it before it writes anything.
void write_wave_features() {
  trace_routine_in_debug_mode("write_wave_features");
  wave_lines();
}

void write_beam_features() {
  trace_routine_in_debug_mode("write_beam_features");
  if (!Tabrix_Settings::switches.results_output) return;
  const std::string& kind = Tabrix_Settings::beam.beam_text;
  write_info("");
  // Only the leading characters are compared, so trailing blanks do not matter. A text that starts
  // with neither word, an empty one included, is reported as X-rays.
  if (kind.substr(0, 8) == "neutrons") {
    write_info(" > Incident radiation beam : neutrons");
  } else if (kind.substr(0, 9) == "electrons") {
    write_info(" > Incident radiation beam : electrons");
  } else {
    write_info(" > Incident radiation beam : X-rays");
  }
  wave_lines();
}

void write_device_features() {
  trace_routine_in_debug_mode("write_device_features");
  if (!Tabrix_Settings::switches.results_output) return;
  const Tabrix_Settings::Device_Settings& device = Tabrix_Settings::device;
  // A leading question mark stands for an entry that was not given. The diffractometer and the
  // laboratory are tested separately, so either can appear without the other.
  if (device.DEVICE_diffractometer.substr(0, 1) != "?") {
    write_info("");
    write_info(std::string("  > DIFFRACTOMETER: ").append(vx::rt::trim(device.DEVICE_diffractometer)));
  }
  if (device.DEVICE_lab.substr(0, 1) != "?") {
    write_info("");
    write_info(std::string("  > Laboratory    : ").append(vx::rt::trim(device.DEVICE_lab)));
  }
  write_info("");
  wavelength_line(Tabrix_Crystal_Data::crystal_data.wavelength);
  write_info("");
}

void write_xrays_wavelength() {
  trace_routine_in_debug_mode("write_xrays_wavelength");
  write_info("");
  write_info("  >> Main Xrays wavelength (A):");
  write_info("");
  write_info("             Ka1         Ka2        <Ka>       <Kb1>");
  write_info("");
  for (const Tabrix_Settings::Anode_Row& row : Tabrix_Settings::X_anode_table) {
    if (!row.listed) continue;
    // Ka1 counts twice in the mean: 1.54056 and 1.54439 give (3.08112 + 1.54439) / 3 = 1.54184.
    const float mean = (2.f * row.Ka1 + row.Ka2) / 3.f;
    write_info(std::string("  ").append(vx::rt::fit(row.symbol, 2))
                   .append(vx::rt::sformat("(4(2x,f10.5))", row.Ka1, row.Ka2, mean, row.Kb)));
  }
  write_info("");
}

}  // namespace Tabrix_Radiation_Features
