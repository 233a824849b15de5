// The calculator's answer at the prompt: once a line's values were taken, what its keyword runs at once.
#pragma once

#include <string_view>

namespace Tabrix_Executor {

// The keyword as typed (upper case, trailing blanks cut). The first group of forms that holds it acts when its
// condition holds; a keyword in no group does nothing. Operations this build does not carry are refused in one
// line; the unmet conditions that have a message say it between empty lines.
void run_keyword_interactive(std::string_view keyword);

// Whether a group of the table holds the keyword and its condition reads nothing that the keyword's own
// arguments would have stored (or those arguments are read by this build).
bool answers_without_arguments(std::string_view keyword);

// The Laue-class table and the reflection-condition texts, as LST_LAUE and LIST_EXTI write them.
void write_Laue_classes();
void list_exti_rule();
// " Press <Enter> key to continue." and one line from the keyboard, whatever it holds.
void pause_for_enter();

}  // namespace Tabrix_Executor
