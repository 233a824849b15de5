// The supercell program: the last folder from the settings file, the names, the run, the times and the closing wait.
#include <cstdlib>
#include <fstream>
#include <string>

#include "Supercell.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace window_module {

// Trailing text is dropped after trimming: the limit of 132 characters counts the trimmed line,
// not the text as passed.
void mess(std::string_view text) {
  std::string t = vx::rt::trim(text);
  if (t.size() > 132) t.resize(132);
  vx::rt::write_line(6, t);
}

// A failed read gives an empty string, so an ended input counts as a bare Enter and cannot hold up
// the closing wait. An answer longer than 128 characters is cut there.
std::string wait_line() {
  std::string line;
  if (!vx::rt::read_line(5, line).ok()) line.clear();
  if (line.size() > 128) line.resize(128);
  return line;
}

// Splits at the last slash of either kind and leaves the separator on the folder, so folder + name
// gives the trimmed path back: "data/run.sat" becomes "data/" and "run.sat". Without a separator
// the folder comes back empty.
void get_name_directory(std::string_view path, std::string& folder, std::string& name) {
  const std::string p = vx::rt::trim(path);
  const std::size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos) {
    folder.clear();
    name = p;
  } else {
    folder = p.substr(0, cut + 1);
    name = p.substr(cut + 1);
  }
}

}  // namespace window_module

namespace supercell_main {

namespace {

using window_module::mess;

bool ends_with_separator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

int close_run(int status) {
  window_module::wait_line();
  return status;
}

}  // namespace

// VARDEX takes precedence over HOME; a blank VARDEX counts as unset. With neither variable, no
// readable file or no matching line the result is empty, which the caller takes as no folder to
// offer.
std::string last_directory() {
  std::string settings;
  const char* vardex = std::getenv("VARDEX");
  std::string v = vardex ? vx::rt::trim(vardex) : std::string();
  if (!v.empty()) {
    if (!ends_with_separator(v)) v += '/';
    settings = v + "tvx.set";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    settings = std::string(home) + "/.vxsu/tvx.set";
  }
  std::string last;
  if (settings.empty()) return last;
  std::ifstream in(settings);
  if (!in) return last;
  std::string line;
  // The search covers the first 40 lines and ends at the first one that holds the key, even if
  // that line has no "=" and so gives no value.
  for (int n = 0; n < 40 && std::getline(in, line); ++n) {
    if (line.size() > 80) line.resize(80);
    if (line.find("LastDirectory") == std::string::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) last = vx::rt::trim(vx::rt::adjustl(line.substr(eq + 1)));
    break;
  }
  // Values of three characters or fewer stay as they are; a longer one gets its separator, so that
  // a file name can be appended directly: "/home/a" becomes "/home/a/".
  if (last.size() > 3 && !ends_with_separator(last)) last += '/';
  return last;
}

// Settles the two file names, lets the job read its input, runs the search that Kvt selects and
// writes the times. The status is 0 on success and 1 on failure, and each return goes through
// close_run, so the last message stays on the screen until Enter.
int supercell_program() {
  using namespace supercell_var;
  std::string command;
  for (int i = 1; i <= vx::rt::command_argument_count(); ++i) {
    if (i > 1) command += ' ';
    command += vx::rt::get_command_argument(i);
  }
  if (command.size() > 80) command.resize(80);
  command = vx::rt::trim(command);

  mess("   *******************************************");
  mess("   *            PROGRAM SUPERCELL            *");
  mess("   *******************************************");
  mess("      Superlattice and propagation-vector search");
  mess("      (Version: December 2026)");

  std::string folder = last_directory();
  std::string input, result;
  auto ends = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (!command.empty()) {
    if (ends(command, ".pic")) {
      // A .pic file is the input as named; its result takes the name before the extension.
      input = command;
      result = command.substr(0, command.size() - 4) + ".sup";
    } else if (command.find(".sat") != std::string::npos) {
      input = command;
      // The last ".sat" is where the name is cut, and whatever follows it is dropped as well:
      // "run.sat" gives "run.sup".
      result = command.substr(0, command.rfind(".sat")) + ".sup";
    } else {
      input = command + ".sat";
      result = command + ".sup";
    }
  } else {
    mess("Select input Supercell file:");
    vx::rt::write_partial(6, std::string(" Input Supercell files (*.sat; *.pic)") +
                                 (folder.empty() ? std::string() : " in " + folder) + ": ");
    // A blank answer leaves the input name empty, which the test before opening reports in the
    // same way as a file that cannot be opened.
    const std::string chosen = vx::rt::trim(vx::rt::adjustl(window_module::wait_line()));
    if (!chosen.empty()) {
      std::string dir, name;
      window_module::get_name_directory(chosen, dir, name);
      // A folder typed with the name replaces the one from the settings; a bare name keeps it.
      // With "/d/" remembered, "x.pic" is read as "/d/x.pic" and its result is "/d/x.sup".
      if (!dir.empty()) folder = dir;
      // The dialog leaves the chosen folder current: the names are taken in it.
      const std::string base = name.substr(0, name.find('.'));
      input = folder + name;
      result = folder + base + ".sup";
    }
  }

  vx::rt::OpenOptions in_opt;
  in_opt.status = "old";
  in_opt.action = "read";
  if (input.empty() || !vx::rt::open(Input_Unit, input, in_opt).ok()) {
    mess(" => Warning! ... File: " + input + " not found! ... press <enter> to close");
    return close_run(1);
  }
  // The clock starts before the input is read, so the reported times include the reading and
  // checking.
  float t0 = 0.0f;
  vx::rt::cpu_time(t0);
  int status = 0;
  Supercell_Job job;
  job.File = input;
  // The input is read and checked whole before the result file is opened: a start it refuses creates or empties no
  // result file.
  if (!job.read_input()) {
    vx::rt::close(Input_Unit);
    return close_run(1);
  }
  vx::rt::OpenOptions out_opt;
  out_opt.status = "replace";
  out_opt.action = "write";
  if (!vx::rt::open(Result_Unit, result, out_opt).ok()) {
    mess(" => Error opening the file: " + result + " ... press <enter> to close");
    vx::rt::close(Input_Unit);
    return close_run(1);
  }
  job.write_head();
  if (job.Kvt == 0) {
    if (!job.superlattice()) {
      vx::rt::close(Input_Unit);
      vx::rt::close(Result_Unit);
      return close_run(1);
    }
  } else if (job.Kvt == 1) {
    if (!job.vecscan()) {
      vx::rt::close(Input_Unit);
      vx::rt::close(Result_Unit);
      return close_run(1);
    }
  } else {
    // An unknown Kvt does not return early: the times are still written and both units closed, and
    // the status carries the failure.
    mess(" => Invalid KV parameter!");
    status = 1;
  }
  float t1 = 0.0f;
  vx::rt::cpu_time(t1);
  const float t = t1 - t0;
  mess("                  Total CPU-Time ");
  mess(vx::rt::sformat_fitted("(a,f14.2)", "             CPU-seconds: ", t));
  mess(vx::rt::sformat_fitted("(a,f14.2)", "             CPU-minutes: ", t / 60.0f));
  mess(vx::rt::sformat_fitted("(a,f14.2)", "             CPU-hours  : ", t / 3600.0f));
  mess("");
  vx::rt::close(Input_Unit);
  // The result of this close is tested because buffered output may fail only when it is flushed;
  // such a failure turns the status to 1.
  if (!vx::rt::close(Result_Unit).ok()) {
    mess(" => Error writing the file: " + result);
    status = 1;
  }
  mess(" ==> Results stored in the " + result + " file ... press <enter> to close");
  return close_run(status);
}

}  // namespace supercell_main
