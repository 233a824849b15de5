// The phase angle of a reflection's structure factor, which the structure-factor kernels keep for the Fourier files,
// the outputs that list phases and the shift model that reads them.
#pragma once

namespace Vardex_Structure_Factors {

// Stores in FHASEN(refl, pattern) the angle of A + iB in radians, 0 to 2 pi, when the pattern writes Fourier files
// (Fou not 0) or the run writes phases (Rpa -1, -4 or -5). A phase whose angles came with its reflections (Irf 1
// and Sol 1) keeps those: they are the model's, and the shift model reads them.
void Keep_Phase_Angle(int refl, int pattern, int phase, float A, float B);

}  // namespace Vardex_Structure_Factors
