// The absences program's search: the space-group settings of a crystal system that the observed absences allow, ranked.
#pragma once

#include <string>
#include <vector>

#include "core/Absenta_Input.hpp"

namespace Absenta_Search {

// How a search ended: listed its candidates; stopped at the reading (its message shown); or stopped for too few
// good reflections (its box shown, its listing written whole). None ends the program: the user mends the file or
// the settings and runs again.
enum class Outcome { Listed, Not_Read, Too_Few_Good };

// One accepted setting: its entry of the setting table, its count (confirmed absences or distinct positions) and,
// for powder data, its merit.
struct Candidate {
  int Entry = 0;
  int Count = 0;
  float Merit = 0.0f;
};

// The crystal system's range of the setting table and its printed name; false for a letter outside "MOTRHC".
bool system_range(char letter, int& first, int& last, std::string& name);

// The candidate symbol as listed: blanks at the left removed, every character after the first in lower case.
std::string listed_symbol(const std::string& hm_symbol);

// The search on the settings: the listing file, the lines of the "Info Window" and the messages through report, and
// the candidates in the order they were listed into listed (emptied first). The listing replaces the file of its
// name only once it is whole; a listing that cannot be finished leaves that file as it was.
Outcome search_groups_by_absences(Absenta_Input::Absence_Settings& s, Absenta_Input::Reporter& report,
                                  std::vector<Candidate>& listed);

}  // namespace Absenta_Search
