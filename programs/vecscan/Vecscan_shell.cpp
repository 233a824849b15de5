// The program shell: file names from the command line or two prompts, the run, the times and the finish prompt.
#include <string>

#include "Vecscan.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace Vecscan {

namespace {

void screen(const std::string& s) { vx::rt::write_line(6, s); }

// A typed line; the end of the input counts as an empty answer.
std::string ask(const std::string& prompt) {
  if (!prompt.empty()) vx::rt::write_partial(6, prompt);
  std::string line;
  if (!vx::rt::read_line(5, line).ok()) line.clear();
  return line;
}

}  // namespace

int vecscan_main() {
  std::string arg;
  if (vx::rt::command_argument_count() >= 1) arg = vx::rt::get_command_argument(1);
  if (arg.size() > 1024) arg.resize(1024);

  screen("");
  screen("");
  screen("   " + std::string(43, '*'));
  std::string box = "   *            PROGRAM VECSCAN";
  box.resize(45, ' ');
  screen(box + "*");
  screen("   " + std::string(43, '*'));
  screen("      (Version: December 2026)");
  screen("");

  std::string input_file, result_file;
  const std::string name = vx::rt::trim(arg);
  if (!name.empty()) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
      input_file = arg;
      result_file = name.substr(0, dot) + ".kup";
    } else {
      input_file = name + ".sat";
      result_file = name + ".kup";
    }
  } else {
    std::string in = vx::rt::trim(ask(" => Name of the  input file: "));
    input_file = in.empty() ? std::string("vecscan.sat") : in;
    std::string out = vx::rt::trim(ask(" => Name of the output file: "));
    result_file = out.empty() ? std::string("vecscan.kup") : out;
  }

  float start = 0.0f;
  vx::rt::cpu_time(start);
  int status = 0;
  const std::string result_name = vx::rt::trim(result_file);
  // The satellite file is read whole before the result file is opened: a start that fails leaves a result file
  // of that name as it was.
  bool error = false;
  Satellite_Input sat;
  read_satellite_file(vx::rt::trim(input_file), sat, error);
  vx::rt::OpenOptions opt;
  opt.status = "replace";
  opt.action = "write";
  if (error) {
    screen(" => Some errors have been found ");
    status = 1;
  } else if (!vx::rt::open(Result_Unit, result_name, opt).ok()) {
    screen(" => Error opening the file: " + result_name);
    status = 1;
  } else {
    write_satellite_echo(sat);
    search_propagation_vectors(sat);
    float end = 0.0f;
    vx::rt::cpu_time(end);
    const float sec = end - start, mins = sec / 60.0f, hours = mins / 60.0f;
    for (int unit : {6, Result_Unit}) {
      vx::rt::write_line(unit, "");
      vx::rt::write_line(unit, "                  Total CPU-Time ");
      vx::rt::write_line(unit, "");
      vx::rt::write_line(unit, vx::rt::sformat_fitted("(a,f14.2)", "             CPU-seconds: ", sec));
      vx::rt::write_line(unit, vx::rt::sformat_fitted("(a,f14.2)", "             CPU-minutes: ", mins));
      vx::rt::write_line(unit, vx::rt::sformat_fitted("(a,f14.2)", "             CPU-hours  : ", hours));
    }
    if (!vx::rt::close(Result_Unit).ok()) {
      screen(" => Error writing the file: " + result_name);
      status = 1;
    }
  }
  screen("");
  ask(" => Press <enter> to finish ");
  return status;
}

}  // namespace Vecscan
