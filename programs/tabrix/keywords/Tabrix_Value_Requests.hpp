// What the value keywords store: the reciprocal-space value lists, the system command of SYST and DIR, the
// displacement parameters of THERM, TRANSMISSION, the space-group output switches, WRITE_SYM_OP, SITE_INFO and
// the 2theta shift.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Value_Requests {

inline constexpr std::size_t Max_Values = 20, Max_ADP = 100, Max_Site_Labels = 500;

struct ADP_Kind {
  bool U_iso = false, B_iso = false, U_ij = false, B_ij = false, beta_ij = false, anisotropic = false,
       SHELX_convention = false;
};

struct Value_Requests {
  // STL, D_HKL, D_STAR, Q_HKL, THETA, TWO_THETA, in that order; each replaced whole by its keyword's line.
  std::array<std::vector<float>, 6> values;
  std::string system_command;  // as typed
  bool dir_listing = false;    // the command came from DIR: the folder is listed, nothing runs
  std::string dir_argument;    // the folder or pattern of DIR, as typed
  ADP_Kind ADP_kind;
  std::vector<float> ADP_values;
  std::vector<float> transmission_values;  // mm
  bool SG_INFO_full = false;
  bool SHELX_form = false, one_line_form = false;  // WRITE_SYM_OP
  std::vector<std::string> site_info_labels;
  bool site_all_atoms = false, site_PCR = false, site_PCR_MAG = false;
  std::array<float, 3> shift_2theta{};  // degrees: zero, cos(theta) and sin(theta) terms
};
struct Value_Requests_Access;  // this module's write key, defined where it writes
struct Value_Requests_Variables {
  Value_Requests value_requests;
};
// Written only by this module's files and by the tests' key.
using Value_Requests_Store = vx::rt::Owned_State<Value_Requests_Variables, Value_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Value_Requests& value_requests = Value_Requests_Store::View.value_requests;

void reset_value_requests();

bool is_value_keyword(std::string_view name);
// False for a keyword that is not read here.
bool take_value_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line);
// DIR (a word outside the keyword table): the folder or pattern after it.
void dir_keyword(const Tabrix_Line_Parser::Parsed_Line& line);
// The number of values a list keyword (STL ... TWO_THETA) holds; -1 for another keyword.
int value_count(std::string_view name);
// Carries out the SYST request: the user's command line through the command interpreter, or DIR's listing of
// the folder itself, without a shell.
void run_system_request();

}  // namespace Tabrix_Value_Requests
