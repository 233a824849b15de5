// The results of PLATON's SQUEEZE beside a job, kept for the SQUEEZE block of the CIF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Squeeze_Results {

inline constexpr std::size_t Max_Squeeze_Lines = 500;

struct Squeeze_Results_Access;  // this module's write key, defined where it writes
struct Squeeze_Results_Variables {
  std::string squeeze_file_name = "platon.sqf";  // the file read last
  bool squeeze_found = false;  // the last call read a results file
};
// Written only by this module's files and by the tests' key.
using Squeeze_Results_Store = vx::rt::Owned_State<
    Squeeze_Results_Variables, Squeeze_Results_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& squeeze_file_name = Squeeze_Results_Store::View.squeeze_file_name;
inline constexpr const bool& squeeze_found = Squeeze_Results_Store::View.squeeze_found;

// The first of the current name, platon_sqr.sqf and base_name.sqz that exists is read (when the SQUEEZE results
// are to be included) into the block's lines, which it replaces, and written as the SQUEEZE block.
void READ_SQUEEZE_FILE(std::string_view base_name);

}  // namespace Tabrix_Squeeze_Results
