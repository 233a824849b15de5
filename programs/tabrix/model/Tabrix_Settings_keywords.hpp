// The settings as the keyword language and the application write them: the requests and the command line's words.
#pragma once

#include <array>

namespace Tabrix_Settings {

// Only named here: the module's header defines them, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Settings_Record;
struct Command_Line_Switches;
struct Anode_Row;
struct Beam_State;

struct Keyword_Access {
  static Settings_Record& settings();
  static Command_Line_Switches& switches();
  static std::array<Anode_Row, 7>& X_anode_table();
  static Beam_State& beam();
};

// The files of keywords/ and app/ write the settings through this namespace: it reads as the module and writes
// the settings, the switches, the anodes and the beam.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Keyword_Writes {
using namespace Tabrix_Settings;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Settings
