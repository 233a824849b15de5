// The keyword actions that a line of either session takes as it is read, shared by the prompt and the batch.
#include "app/keywords/Tabrix_Session_Keywords.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "model/Tabrix_Debug_Settings.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Session_Keywords {

// The next line is consumed even when it is not a UNIT line. A unit of 0 or less, a failed read
// and a line of another kind all end in the same message and status 1.
std::string unit_line_of_file(int unit) {
  std::string next;
  if (unit > 0 && vx::rt::read_line(unit, next).code == 0) {
    next = vx::rt::trim(vx::rt::upper(vx::rt::adjustl(next.substr(0, std::min<std::size_t>(256, next.size())))));
    if (next.substr(0, 4) == "UNIT") {
      Tabrix_Screen::write_info(std::string("  > ").append(next));
      Tabrix_Screen::write_info("");
      // The blank after the word stays: "unit 4 8" gives " 4 8".
      return next.substr(4);
    }
  }
  constexpr std::string_view missing = "  ! UNIT string is missing ! ";
  Tabrix_Screen::write_info(missing, static_cast<int>(missing.size()));
  Tabrix_Screen::end_program(1);
}

void debug_keyword(Tabrix_Keyword_Vocabulary::Outside_Kind kind, const std::vector<std::string>& words) {
  using K = Tabrix_Keyword_Vocabulary::Outside_Kind;
  // Only a plain DEBUG looks at its first word, so DEBUG 3 becomes Debug_3, while DEBUG ON or
  // DEBUG alone stays at level 1.
  if (kind == K::Debug_1 && !words.empty()) {
    if (words[0] == "OFF") kind = K::Debug_Off;
    if (words[0] == "2") kind = K::Debug_2;
    if (words[0] == "3") kind = K::Debug_3;
  }
  std::string said;
  if (kind == K::Debug_Off) {
    Tabrix_Debug::set_debug_switches(Tabrix_Debug::Debug_Switches{});
    Tabrix_Debug::close_debug_file();
    said = " > Debug mode OFF.";
  } else {
    // The opening switches debug off when it fails; the keyword turns it on all the same.
    if (!Tabrix_Debug::switches.debug_mode) Tabrix_Debug::open_debug_file();
    // Copied after the opening, so that what the opening did to the switches is kept.
    Tabrix_Debug::Debug_Switches s = Tabrix_Debug::switches;
    s.debug_mode = true;
    // Level 3 is assigned, while levels 1 and 2 are only ever added: DEBUG, then DEBUG 3, sets all
    // three, and a following DEBUG 2 clears level 3 alone.
    s.debug_level_3 = kind == K::Debug_3;
    if (kind == K::Debug_1) s.debug_level_1 = true;
    if (kind != K::Debug_1) s.debug_level_2 = true;
    Tabrix_Debug::set_debug_switches(s);
    said = kind == K::Debug_1   ? " > Debug mode activated."
           : kind == K::Debug_2 ? " > Debug mode (level 2) activated."
                                : " > Debug mode (level 3) activated.";
  }
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(said);
  Tabrix_Screen::write_info("");
  // Tests the kind as changed by the words, so DEBUG 2 writes no settings.
  if (kind == K::Debug_1) Tabrix_Debug_Settings::write_debug_settings();
}

}  // namespace Tabrix_Session_Keywords
