// Run data written by the global searches (the model values they vary and the counts they settle), and no other module.
#pragma once

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Run_Data {

// The records the searches write: the varied atom, phase and domain values, and the run's search counts.
struct Search_Access {
  static constexpr auto& Run = Store::Run;
  static constexpr auto& Phase = Store::Phase;
  static constexpr auto& Phase_Pattern = Store::Phase_Pattern;
  static constexpr auto& Atoms = Store::Atoms;
};

// The files of the owner alias this namespace as RD: it reads as the module and writes the records above.
namespace Search_Writes {
using namespace Vardex_Run_Data;
inline constexpr auto& Run = Search_Access::Run;
inline constexpr auto& Phase = Search_Access::Phase;
inline constexpr auto& Phase_Pattern = Search_Access::Phase_Pattern;
inline constexpr auto& Atoms = Search_Access::Atoms;
}  // namespace Search_Writes

}  // namespace Vardex_Run_Data
