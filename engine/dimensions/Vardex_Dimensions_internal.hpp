// The dimension module's write key, shared by its sources.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

struct Vardex_Dimensions::Dimensions_Access {
  static constexpr Dimensions_Variables& Values = Dimensions_Store::Values;
  static constexpr Run_Arrays& Arrays = Array_Store::Arrays;
};
