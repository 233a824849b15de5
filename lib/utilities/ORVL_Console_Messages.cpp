// Console messages written record by record on the run time's units.
#include "utilities/ORVL_Console_Messages.hpp"

#include <string>

#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace ORVL_Console_Messages {

namespace {
constexpr int kStdout = 6;
constexpr int kStdin = 5;

void read_and_discard() {
  std::string answer;
  vx::rt::read_line(kStdin, answer);  // end of input counts as an empty answer
}
}  // namespace

void Print_Info_Line(std::string_view text, std::optional<int> unit) {
  vx::rt::write_line(unit.value_or(kStdout), " => " + std::string(text));
}

void Print_Console_Message(std::string_view text) {
  if (vx::rt::len_trim(text) == 0) {
    vx::rt::write_line(kStdout, "  ");
  } else if (text[0] == '=' || (text.size() > 1 && text[1] == '=')) {
    vx::rt::write_line(kStdout, vx::rt::trim(text));
  } else {
    vx::rt::write_line(kStdout, " =>" + vx::rt::trim(text));
  }
}

void Wait_For_Enter(std::optional<std::string_view> prompt) {
  vx::rt::write_line(kStdout, " ");
  if (prompt) vx::rt::write_partial(kStdout, *prompt);
  read_and_discard();
}

void Print_Console_Text(std::string_view text) { vx::rt::write_line(kStdout, vx::rt::trim(text)); }

void Print_Error_Report(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                        std::optional<bool> fatal) {
  if (Error_Sink) {
    Error_Sink(message, unit, routine, fatal);
    return;
  }
  const int u = unit.value_or(kStdout);
  if (routine) vx::rt::write_line(u, " => Error in Subroutine: " + vx::rt::trim(*routine));
  vx::rt::write_line(u, " => Message Error: " + vx::rt::trim(message));
  if (!fatal.value_or(false)) return;
  vx::rt::write_line(u, " => Fatal error: the program stops here.");
  vx::rt::write_line(kStdout, "");
  vx::rt::write_line(kStdout, " => Press <enter> to finish ");
  read_and_discard();
  // A fatal error must not look like success to a program that started this one.
  vx::rt::stop(1);
}

}  // namespace ORVL_Console_Messages
