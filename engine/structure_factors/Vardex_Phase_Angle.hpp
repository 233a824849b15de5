// The phase angle of a reflection's structure factor, which the structure-factor kernels keep for the Fourier files,
// the outputs that list phases and the shift model that reads them.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Structure_Factors {

// Whether the angles are kept at all: the pattern writes Fourier files (Fou not 0) or the run writes phases (Rpa
// -1, -4 or -5).
inline bool Phase_Angles_Kept(int pattern) {
  const int rpa = Vardex_Run_Data::Run.Rpa;
  return Vardex_Run_Data::Pattern(pattern).Fou != 0 || rpa == -1 || rpa == -4 || rpa == -5;
}

// Stores in FHASEN(refl, pattern) the angle of A + iB in radians, 0 to 2 pi. A phase whose angles came with its
// reflections (Irf 1 and Sol 1) keeps those: they are the model's, and the shift model reads them.
void Store_Phase_Angle(int refl, int pattern, int phase, float A, float B);

// Store_Phase_Angle where Phase_Angles_Kept holds. The test is made in line: most runs keep no angles, and every
// reflection asks.
inline void Keep_Phase_Angle(int refl, int pattern, int phase, float A, float B) {
  if (Phase_Angles_Kept(pattern)) Store_Phase_Angle(refl, pattern, phase, A, B);
}

}  // namespace Vardex_Structure_Factors
