// The reflections of a SHELXL .fcf file with their R1 and wR2 and their plot, and the difference of two
// reflection files.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_FCF {

// R1 and wR2 of the last FCF file read; defined false when a sum they need is zero.
struct Fcf_Agreement {
  float R1 = 0.f, wR2 = 0.f;
  bool R1_defined = false, wR2_defined = false;
  int skipped_lines = 0;
};
struct FCF_Access;  // this module's write key, defined where it writes
struct FCF_Variables {
  Fcf_Agreement fcf_agreement;
};
// Written only by this module's files and by the tests' key.
using FCF_Store = vx::rt::Owned_State<FCF_Variables, FCF_Access, ::Tabrix_Test_Access>;
inline constexpr const Fcf_Agreement& fcf_agreement = FCF_Store::View.fcf_agreement;

// FCF_FILE: the store is refilled from the file of the keyword.
void READ_FCF_FILE();
// HKL_DIFF: HKL_diff.hkl in the current folder.
void create_HKL_diff_file();

// The lines "Error: capacity" of a store that cannot take another reflection.
void write_store_full_lines();

}  // namespace Tabrix_FCF
