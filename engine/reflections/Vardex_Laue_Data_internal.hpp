// Laue integrated intensities: the write key that the module's sources share.
#pragma once

#include "reflections/Vardex_Laue_Data.hpp"

struct Vardex_Laue_Data::Laue_Data_Access {
  static constexpr Laue_Data_Variables& Values = Laue_Data_Store::Values;
};
