// The plotting program's tests' key to its owned records: a test sets the store's counts, the PRF flags and the x-space, or any other record's fields, as a case needs them.
#pragma once

#include "core/vanex_profile_store.hpp"

struct Vanex_Test_Access {
  static vanex_profile_store::Profile_Store& store() { return vanex_profile_store::Store_Record::Values; }
  // The fields of any record held by a vx::rt::Owned_State with this key (vanex_data_readers::Format_Record, ...).
  template <class Record>
  static auto& values() {
    return Record::Values;
  }
};
