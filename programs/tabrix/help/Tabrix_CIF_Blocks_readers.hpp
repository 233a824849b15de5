// The block values as the readers write them: what the collection, P4P, SADABS, SQUEEZE and archive files give
// the CIF blocks.
#pragma once

#include "help/Tabrix_CIF_Blocks.hpp"

namespace Tabrix_CIF_Blocks {

struct CIF_Blocks_Access {
  static constexpr CIF_Blocks_Variables& Values = CIF_Blocks_Store::Values;
};

// The files of readers/ write the block values through this namespace: it reads as the module and writes them.
namespace Reader_Writes {
using namespace Tabrix_CIF_Blocks;
inline constexpr CIF_Block_Values& CIF_block_values = CIF_Blocks_Access::Values.CIF_block_values;
}  // namespace Reader_Writes

}  // namespace Tabrix_CIF_Blocks
