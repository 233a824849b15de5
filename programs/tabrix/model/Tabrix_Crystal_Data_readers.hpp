// The crystal data as the readers write them: a structure or experiment file read becomes the current crystal.
#pragma once

#include "model/Tabrix_Crystal_Data.hpp"

namespace Tabrix_Crystal_Data {

struct Reader_Access {
  static constexpr Crystal_Data& crystal_data = Store::Values;
};

// The files of readers/ alias this namespace as CD: it reads as the module and writes the crystal.
namespace Reader_Writes {
using namespace Tabrix_Crystal_Data;
inline constexpr Crystal_Data& crystal_data = Reader_Access::crystal_data;
}  // namespace Reader_Writes

}  // namespace Tabrix_Crystal_Data
