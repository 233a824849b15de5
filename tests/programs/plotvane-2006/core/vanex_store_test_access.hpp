// The plotting program's tests' key to its owned records: a test sets the counts, the PRF flags and the x-space as a case needs them, builds the tables' entries in place, and sets any other record through values<Record>().
#pragma once

#include <span>

#include "core/vanex_fit_setup.hpp"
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
  // The fitting job with its conditions and vector, as a case or a benchmark sets them up.
  static vanex_fit_setup::Fit_Setup_State& fit_setup() { return values<vanex_fit_setup::Fit_Setup_Record>(); }
  // Entry i of the pattern and information tables, written in place by a case that builds its profiles.
  static vanex_profile_store::Diffraction_Pattern& pattern(int i) {
    return vanex_profile_store::Table_Entries::pattern(i);
  }
  static vanex_profile_store::Profile_Info& info(int i) { return vanex_profile_store::Table_Entries::info(i); }
  // Profiles 1..nperfiles, writable, for a case that hands them to a routine converting them in place.
  static std::span<vanex_profile_store::Diffraction_Pattern> loaded_patterns() {
    return vanex_profile_store::Table_Entries::loaded_patterns();
  }
  static std::span<vanex_profile_store::Profile_Info> loaded_infos() {
    return vanex_profile_store::Table_Entries::loaded_infos();
  }
};
