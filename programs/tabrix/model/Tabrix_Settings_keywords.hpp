// The settings as the keyword language and the application write them: the requests and the command line's words.
#pragma once

#include <array>

#include "model/Tabrix_Settings.hpp"

namespace Tabrix_Settings {

struct Keyword_Access {
  static constexpr Settings_Record& settings = Settings_Store::Values;
  static constexpr Command_Line_Switches& switches = Switch_Store::Values;
  static constexpr std::array<Anode_Row, 7>& X_anode_table = Anode_Store::Values;
  static constexpr Beam_State& beam = Beam_Store::Values;
};

// The files of keywords/ and app/ write the settings through this namespace: it reads as the module and writes
// the settings, the switches, the anodes and the beam.
namespace Keyword_Writes {
using namespace Tabrix_Settings;
inline constexpr Settings_Record& settings = Keyword_Access::settings;
inline constexpr Command_Line_Switches& switches = Keyword_Access::switches;
inline constexpr std::array<Anode_Row, 7>& X_anode_table = Keyword_Access::X_anode_table;
inline constexpr Beam_State& beam = Keyword_Access::beam;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Settings
