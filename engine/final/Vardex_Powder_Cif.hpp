// The powder-pattern CIF block of a pattern (_prof.cif): the profile points outside the excluded regions and the
// reflections, with the pattern's reliability factors.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Vardex_Powder_Cif {

struct Profile_Point {
  float X = 0.0f, Y = 0.0f, Variance = 0.0f, YC = 0.0f, Background = 0.0f;
};

struct Reflection {
  int H = 0, K = 0, L = 0;
  bool Has_Vector = false;  // the phase has propagation vectors and this reflection carries one
  float Kx = 0.0f, Ky = 0.0f, Kz = 0.0f;
  int Multiplicity = 0, Phase = 1;
  float Position = 0.0f, D = 0.0f, F2_Obs = 0.0f, F2_Calc = 0.0f, Phase_Radians = 0.0f;
};

struct Powder_Pattern {
  int Number = 1;
  std::string Code;  // the data-file code
  int Job = 0, Uni = 0;
  float Lambda1 = 0.0f, Thmin = 0.0f, Thmax = 0.0f, Step = 0.0f, Zero = 0.0f, Zero_Shift = 0.0f, Dtt1 = 1.0f;
  std::vector<std::pair<float, float>> Excluded;
  // Percent, as the listing gives them; chi2 of all points and of the Bragg points.
  float Rp = 0.0f, Rwp = 0.0f, Rexp = 0.0f, cRp = 0.0f, cRwp = 0.0f, cRexp = 0.0f, Chi2 = 0.0f, EChi2 = 0.0f;
  std::vector<Profile_Point> Points;
  std::vector<Reflection> Reflections;
};

// The lines of the block; block is its data block code (the data-file code made a CIF name, "profile" for none).
std::vector<std::string> Powder_Cif_Lines(const Powder_Pattern& p, const std::string& block);

}  // namespace Vardex_Powder_Cif
