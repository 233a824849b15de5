// The star of a propagation vector, which magnetic and modulated structures are described with.
#include "symmetry/Tabrix_Star_K.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/io.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Star_K {

using Tabrix_Screen::write_info;

// Prints the distinct images of the modulation vector. Each operator's rotation is applied in list
// order, and an image is printed only when no earlier one matches it. The crystal data are read
// and not changed, and the result goes to the screen alone.
void star_K() {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "star_K");
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  const std::array<float, 3>& k = d.modulation_vector;
  write_info("");
  write_info(std::string(" * Qvect : ").append(vx::rt::sformat("(3f8.4)", k[0], k[1], k[2])));
  write_info("");
  write_info("  > K star:");
  write_info("");
  std::vector<std::array<float, 3>> seen;
  int j = 0;
  for (const Tabrix_Crystal_Data::Symmetry_Operator& op : d.symmetry_operators) {
    // Counted before the repeat test, so a skipped image still uses up its number: K1 may be
    // followed by K3.
    ++j;
    // A reciprocal vector transforms as a row: k' = k R.
    std::array<float, 3> kj{};
    // The sum runs down column i. With rows (0,-1,0), (1,-1,0), (0,0,1) and k = (1/3,0,0) it gives
    // (0,-1/3,0); summing along the rows would give (0,1/3,0).
    for (std::size_t i = 0; i < 3; ++i) {
      kj[i] = op.rotation[0][i] * k[0] + op.rotation[1][i] * k[1] + op.rotation[2][i] * k[2];
    }
    bool repeated = false;
    for (const auto& s : seen) {
      repeated = repeated || (std::fabs(s[0] - kj[0]) < 1e-4f && std::fabs(s[1] - kj[1]) < 1e-4f &&
                              std::fabs(s[2] - kj[2]) < 1e-4f);
    }
    seen.push_back(kj);
    if (repeated) continue;
    const std::string n = std::to_string(j);
    std::string line = std::string(10, ' ').append("K").append(n).append(std::string(j < 10 ? 2 : j < 100 ? 1 : 0, ' '))
                           .append(" = [");
    for (float c : kj) line.append(" ").append(vx::rt::sformat("(f8.5)", c));
    write_info(line.append("]"));
  }
  write_info("");
}

}  // namespace Tabrix_Star_K
