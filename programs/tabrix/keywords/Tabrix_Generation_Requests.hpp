// What the reflection-generation keywords store: GEN_HKL with its scattering variable, range and options, and the
// powder-pattern shortcut PDP, which asks for the pattern over the X-ray profile's 2theta range.
#pragma once

#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Generation_Requests {

struct Hkl_Generation {
  // One switch per scattering variable; set by GEN_HKL and PDP, cleared only at RESET.
  bool two_theta = false, theta = false, stl = false, d = false, q = false;
  float minimum = 0.f, maximum = 0.f;
  bool out = false, pattern = false, pm2k = false;
  float particle_size = 0.f;  // Angstroms
  bool size_given = false;
};
struct Generation_Requests_Access;  // this module's write key, defined where it writes
struct Generation_Requests_Variables {
  Hkl_Generation hkl_generation;
};
// Written only by this module's files and by the tests' key.
using Generation_Requests_Store = vx::rt::Owned_State<Generation_Requests_Variables, Generation_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Hkl_Generation& hkl_generation = Generation_Requests_Store::View.hkl_generation;
// No pattern with the reflections generated: there are no atoms to compute it from.
void drop_pattern();
// The generation of a simulated pattern: listed, in 2theta from minimum to maximum.
void request_pattern(float minimum, float maximum);

// The start values, again at RESET.
void reset_generation_requests();

bool is_generation_keyword(std::string_view name);
// False for a keyword that is not read here.
bool take_generation_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line);
// PDP and its spellings: no argument is read.
void pdp_keyword();

}  // namespace Tabrix_Generation_Requests
