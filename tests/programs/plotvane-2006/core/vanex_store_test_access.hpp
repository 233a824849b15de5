// The plotting program's tests' key to its owned records: a test sets the counts, the PRF flags and the x-space as a case needs them, and any other record through values<Record>().
#pragma once

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"

struct Vanex_Test_Access {
  static vanex_profile_store::Profile_Store& store() { return vanex_profile_store::Store_Record::Values; }
  // The variables of any owned record whose test key this is (`Record` is its `vx::rt::Owned_State`).
  template <class Record>
  static auto& values() {
    return Record::Values;
  }
  // The main window's shared state, as a case sets its limits, modes, lists and flags.
  static vanex_shared_state::Shared_State& shared() { return values<vanex_shared_state::Shared_Record>(); }
};
