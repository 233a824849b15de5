// The console's screen lines, messages, fatal stop and console input; the window program links its own.
#include <string>

#include "front_end/Vardex_Front_End.hpp"
#include "front_end/Vardex_Front_End_internal.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace Vardex_Front_End {

using detail::V;

namespace {

bool marked(std::string_view text) {
  // A line that carries its own "=" marker in the first two columns is shown as it is.
  if (text.empty()) return false;
  if (text[0] == '=') return true;
  return text.size() > 1 && text[1] == '=';
}

std::string screen_line(std::string_view text) {
  std::string t = vx::rt::trim(text);
  if (t.empty()) return "  ";
  if (marked(text)) return t;
  return " => " + t;
}

}  // namespace

void Write_Line(std::string_view text) { vx::rt::write_line(Screen_Unit, screen_line(text)); }

void Write_Message(std::string_view text, int ivalue, float rvalue, int kind) {
  std::string line = marked(text) ? "" : " =>";
  line += " ";
  line += vx::rt::trim(text);
  switch (kind) {
    case 1: line += vx::rt::sformat("(i8)", ivalue); break;
    case 2: line += vx::rt::sformat("(f16.4)", rvalue); break;
    case 3: line += vx::rt::sformat("(i8,a,f16.4)", ivalue, " and ", rvalue); break;
    default: break;
  }
  vx::rt::write_line(Screen_Unit, line);
}

namespace {

// A lost screen line cannot be told on the screen: the log's failure goes to standard output, standard
// output's to standard error, and when that fails too there is nobody left to tell.
void check_screen() {
  const vx::rt::IoStatus st = vx::rt::flush(Screen_Unit);
  if (st.ok()) return;
  detail::Mark_Output_Lost();
  const std::string line = " => " + st.message;
  if (Screen_Unit != 6 && vx::rt::write_line(6, line).ok() && vx::rt::flush(6).ok()) return;
  vx::rt::write_line(0, line);
}

}  // namespace

void Fatal_Stop(std::string_view text, int stop_flag) {
  Write_Line(text);
  if (stop_flag == 0) return;
  check_screen();
  // Only the normal end is a success; every other stop tells the caller's shell that the run failed.
  vx::rt::stop(vx::rt::same(text, "END") && !Run_Given_Up && !Output_Lost ? 0 : 1);
}

void Read_Console_Line(TextRef text) {
  text = "";
  vx::rt::flush(Screen_Unit);
  std::string record;
  vx::rt::IoStatus st = vx::rt::read_line(5, record);
  if (!st.ok()) {
    Write_Line(st.end_of_file() ? " => End of input while reading from the console"
                                : " => Error reading from the console");
    vx::rt::stop(1);
  }
  text = record;
}

void Show_Progress(int& value) { (void)value; }

void Poll_Stop_Request(int& cycle) { (void)cycle; }

}  // namespace Vardex_Front_End
