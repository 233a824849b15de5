// The crystal's volume and the radius of the sphere of the same volume, from the crystal size of the model.
#pragma once

#include <string_view>

namespace Tabrix_Crystal_Volume {

// Sets the volume and the radius; mode "out..." (any case) lists them.
void crystal_volume_calculation(std::string_view mode);

}  // namespace Tabrix_Crystal_Volume
