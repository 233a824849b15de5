// The engine's screen lines, messages, stops, console input and stop hook in the window: these definitions take the
// place of the console's at link time, under the same names.
#include <chrono>
#include <string>

#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "Vardexw_Main.hpp"
#include "Vardexw_Plot.hpp"
#include "Vardexw_Window.hpp"

namespace {

bool marked(std::string_view text) {
  // A line that carries its own "=" marker in the first two columns is shown as it is.
  if (text.empty()) return false;
  if (text[0] == '=') return true;
  return text.size() > 1 && text[1] == '=';
}

// One screen line on the pane, or on the screen unit once the sequential mode has sent it to its log.
void screen_record(const std::string& line, bool blank_line) {
  const int unit = Vardex_Front_End::Screen_Unit;
  if (unit == 6 && Vardexw_Window::Text_Window > 0) {
    Vardexw_Window::Text_Window_Append(blank_line ? std::string() : line);
  } else {
    vx::rt::write_line(unit, blank_line ? std::string("  ") : line);
  }
}

}  // namespace

namespace Vardexw_Window {

void Text_Window_Append(std::string_view text) {
  vx::kit::WindowSelect(Text_Window);
  const int position = vx::kit::WEditGetLength() + 1;
  std::string line = vx::rt::trim(text);
  line += "\r\n";
  vx::kit::WEditPutTextPart(line, position);
  // A job writes its lines faster than anyone reads them: the window is served a few dozen times a second, which
  // costs the job nothing that shows.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last{};
  const Clock::time_point now = Clock::now();
  if (Job_Running && now - last >= std::chrono::milliseconds(40)) {
    last = now;
    Vardexw_Main::Serve_Job_Messages();
  }
}

void Show_Error_Box(std::string_view message, std::string_view title) {
  std::string t = vx::rt::trim(title).empty() ? std::string("Error Message") : vx::rt::trim(title);
  if (t.size() > 80) t.resize(80);
  vx::kit::WMessageBox(vx::kit::OkOnly, vx::kit::ExclamationIcon, 1, vx::rt::trim(message), t);
}

std::string Stop_File_Name() {
  const std::string folder = vx::rt::trim(vx::rt::get_environment_variable("VARDEX"));
  if (folder.empty()) return "vardex.tmp";
  // The separator is added even after one that ends the value: the system takes the doubled one.
  return folder + vx::rt::path_separator() + "vardex.tmp";
}

}  // namespace Vardexw_Window

namespace Vardex_Front_End {

void Write_Line(std::string_view text) {
  const std::string t = vx::rt::trim(text);
  if (t.empty()) {
    screen_record("", true);
  } else {
    screen_record(marked(text) ? t : " => " + t, false);
  }
}

void Write_Message(std::string_view text, int ivalue, float rvalue, int kind) {
  // The engine's message texts do not all begin with a blank: the prefix keeps its blank before the text, as on
  // the console, so the pane shows the console's words; the values take the window's fields.
  std::string line = marked(text) ? " " : " => ";
  line += vx::rt::trim(text);
  switch (kind) {
    case 1: line += vx::rt::sformat("(i8)", ivalue); break;
    case 2: line += vx::rt::sformat("(g14.6)", rvalue); break;
    case 3: line += vx::rt::sformat("(i8,a,g14.6)", ivalue, "and ", rvalue); break;
    default: break;
  }
  if (line.size() > 132) line.resize(132);
  screen_record(vx::rt::trim(line), false);
}

void Read_Console_Line(TextRef text) { text = ""; }

void Fatal_Stop(std::string_view text, int stop_flag) {
  vx::kit::WMessageBox(vx::kit::OkOnly, vx::kit::StopIcon, 1, vx::rt::trim(text), "Stop/Warning Box");
  if (stop_flag == 0) return;
  // Every stop asked for here is a failure of the job, which ends it: the window's job runner takes the stop and the
  // window stays; the window program's normal end is its Exit.
  vx::rt::flush_all();
  vx::rt::stop(1);
}

void Show_Progress(int& value) {
  namespace P = Vardexw_Plot;
  P::Take_Progress_Picture();
  P::Settle_Progress_Frame();
  if (value > 0) Vardexw_Main::Draw_Plot_Under_Zoom_Box();
  // The picture reaches the screen now, while the next cycle is computed.
  Vardexw_Main::Serve_Job_Messages();
  if (P::Progress_Observer) P::Progress_Observer();
  // Exit during the cycles ends them as the finish request does: the job goes on to its final calculations and
  // writes its files. Only the cycles' own counter is moved, never another caller's count.
  if (Vardexw_Window::Exit_Requested && &value == &Vardex_Refinement_Cycles::Cycle_Counter)
    value = Vardex_Run_Data::Run.NCY + 1;
}

void Poll_Stop_Request(int& cycle) {
  if (Vardexw_Window::Exit_Requested) {
    cycle = Vardex_Run_Data::Run.NCY + 1;
    return;
  }
  const std::string name = Vardexw_Window::Stop_File_Name();
  if (!vx::rt::file_exists(name)) return;
  const int unit = vx::rt::free_unit();
  if (unit < 0) return;
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (!vx::rt::open(unit, name, o).ok()) return;
  std::string line;
  const bool got = vx::rt::read_line(unit, line).ok();
  vx::rt::close(unit);
  if (!got) return;
  if (line.size() > 256) line.resize(256);
  // Only printable text is a request: a binary file is none.
  const std::string request = vx::rt::trim(vx::rt::adjustl(line));
  if (request.empty()) return;
  if (request == "VARDEX STOP REQUIRED") {
    Fatal_Stop("VARDEX INTERRUPTED", 0);
  } else if (request == "VARDEX FINISH REQUIRED") {
    cycle = Vardex_Run_Data::Run.NCY + 1;
  }
}

}  // namespace Vardex_Front_End
