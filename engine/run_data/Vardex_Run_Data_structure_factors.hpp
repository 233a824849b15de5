// Run data written by the structure factors that each cycle calculates: the atoms that the rigid bodies, molecules and modulated phases place, and the rigid groups' constrained TLS values; none of the set-up's records.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records these kernels write.
struct Structure_Factor_Access {
  static constexpr auto& Atoms = Store::Atoms;
  static constexpr auto& Phase_Pattern = Store::Phase_Pattern;
};

// The files of the structure factors alias this namespace as RD: it reads as the module and writes the records
// above.
namespace Structure_Factor_Writes {
using namespace Vardex_Run_Data;
inline constexpr auto& Atoms = Structure_Factor_Access::Atoms;
inline constexpr auto& Phase_Pattern = Structure_Factor_Access::Phase_Pattern;
}  // namespace Structure_Factor_Writes

}  // namespace Vardex_Run_Data
