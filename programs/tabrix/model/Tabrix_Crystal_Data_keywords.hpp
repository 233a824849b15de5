// The crystal data as the keywords write them: the crystal-data keywords and the requests that change the crystal.
#pragma once

#include "model/Tabrix_Crystal_Data.hpp"

namespace Tabrix_Crystal_Data {

struct Keyword_Access {
  static constexpr Crystal_Data& crystal_data = Store::Values;
};

// The files of keywords/ alias this namespace as CD: it reads as the module and writes the crystal.
namespace Keyword_Writes {
using namespace Tabrix_Crystal_Data;
inline constexpr Crystal_Data& crystal_data = Keyword_Access::crystal_data;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Crystal_Data
