// The calculator's radiation reports: the quantities derived from the wavelength, the incident beam, the
// diffractometer of the settings file and the characteristic wavelengths of the usual X-ray anodes.
#pragma once

namespace Tabrix_Radiation_Features {

// The wavelength with the neutron velocity, energy, temperature and wave vector, or the X-ray energy and wave vector,
// as the beam asks; nothing with the output switch off.
void write_wave_features();
// The kind of the incident beam, then the wavelength features; nothing with the output switch off.
void write_beam_features();
// The diffractometer and laboratory of the settings file (when given) and the wavelength; nothing with the output
// switch off.
void write_device_features();
// Ka1, Ka2, their weighted mean and Kb of every anode X_WAVE selected, whatever the output switch.
void write_xrays_wavelength();

}  // namespace Tabrix_Radiation_Features
