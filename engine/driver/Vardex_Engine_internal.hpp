// The job driver's write key, shared by its sources.
#pragma once

#include "driver/Vardex_Engine.hpp"

struct Vardex_Engine::Engine_Access {
  static constexpr Engine_Variables& Values = Engine_Store::Values;
};
