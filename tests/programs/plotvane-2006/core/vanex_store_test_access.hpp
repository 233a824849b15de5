// The plotting program's tests' key to the profile store's record: a test sets the counts, the PRF flags and the x-space as a case needs them.
#pragma once

#include "core/vanex_profile_store.hpp"

struct Vanex_Test_Access {
  static vanex_profile_store::Profile_Store& store() { return vanex_profile_store::Store_Record::Values; }
};
