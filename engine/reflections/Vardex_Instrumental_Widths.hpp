// Instrumental widths of a reflection from the pattern's resolution file, and the breadth split of a pseudo-Voigt.
#pragma once

namespace Vardex_Instrumental_Widths {

// Gaussian and Lorentzian full widths of a pseudo-Voigt of full width H and mixing eta.
void Voigt_Breadth_Split(float H, float eta, float& HG, float& HL);

// The instrument's share of a reflection at position x of pattern n, wavelength k: the squared Gaussian width
// (GGI), the Lorentzian width (CCI) and the asymmetry S_L, D_L. t2, t1, c are tan^2, tan and cos of theta for an
// angle pattern, x^2, x and 1 for an energy-dispersive one.
struct Instrumental_Terms {
  bool widths = false;     // GGI and CCI are given
  bool asymmetry = false;  // SL_I and DL_I are given
  float ggi = 0.0f, cci = 0.0f, sl = 0.0f, dl = 0.0f;
};
Instrumental_Terms Terms_At_Reflection(int n, int k, float x, float t2, float t1, float c);

// The same stored for reflection r of pattern n in GGI, CCI, SL_I and DL_I; a resolution type that gives no
// widths writes nothing.
void Resolution_At_Reflection(int n, int k, int r, float x, float t2, float t1, float c);

// Time of flight: the tables of pattern n interpolated at d-spacing d into GGI and CCI (sigma squared, gamma),
// ALFI and BETI, and SL_I (shift), each from the table the pattern has. Each value's slope over d, that of the row
// interval d falls in (0 beyond the table, where the end rows hold), is what the peak's value gains as the refined
// cell moves its d: the cycles add them to the slopes of the position, the widths and the decay constants.
struct Tof_Terms {
  bool sig_gam = false, alf_bet = false, shift = false;
  float sig2 = 0.0f, gamma = 0.0f, alpha = 0.0f, beta = 0.0f, shift_us = 0.0f;
  float sig2_slope = 0.0f, gamma_slope = 0.0f, alpha_slope = 0.0f, beta_slope = 0.0f, shift_slope = 0.0f;
};
Tof_Terms Terms_At_D_Spacing(int n, float d);
// Stores the terms at d for reflection r and returns them (none outside the run arrays).
Tof_Terms Resolution_Lookup(int n, int r, float d);

}  // namespace Vardex_Instrumental_Widths
