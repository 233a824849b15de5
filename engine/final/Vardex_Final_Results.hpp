// The end-of-run output of a job: final listing sections, the rewritten control file, reflection and profile files.
#pragma once

#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Final_Results {

struct Final_Access;  // this module's write key, defined where it writes

struct Final_Variables {
  // Set by the sequential mode for the program run: each job's end writes the calculated profile of every
  // pattern beside its data file (.calc).
  bool Save_Calc = false;
};

// Written only by this module's files and by the tests' key.
using Final_Store = vx::rt::Owned_State<Final_Variables, Final_Access, ::Vardex_Test_Access>;
inline constexpr const bool& Save_Calc = Final_Store::View.Save_Calc;
void Set_Save_Calc(bool save);

// Everything a job writes after its last cycle; nph is the largest number of phases (16).
void Write_Final_Results(int nph);

}  // namespace Vardex_Final_Results
