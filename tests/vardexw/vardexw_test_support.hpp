// Helpers of the window program's tests: a scratch copy of the examples, the program run in this process under the
// kit's seam, the console engine run beside it, and masks for the clock's traces.
#pragma once

#include <unistd.h>

#include <QPlainTextEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_main_support.hpp"
#include "engine/test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Console_Messages.hpp"
#include "engine/run_data_test_access.hpp"
#include "Vardexw_Main.hpp"
#include "Vardexw_Plot.hpp"
#include "Vardexw_Window.hpp"
#include "vardexw/vardexw_test_access.hpp"

// The console engine built beside the tests (the header check compiles this header without the tests' definitions).
#ifndef VX_VARDEXC_PATH
#define VX_VARDEXC_PATH "vardexc"
#endif

namespace vardexw_test {

namespace fs = std::filesystem;
namespace FE = Vardex_Front_End;
namespace K = vx::kit;

inline std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The clock's traces in a line (dates, times, CPU times) as '#'.
inline std::string masked(const std::string& line) {
  static const std::regex clock_line("Date|Time|time|CPU|minutes|finished");
  if (!std::regex_search(line, clock_line)) return line;
  std::string s = line;
  for (char& c : s)
    if (c >= '0' && c <= '9') c = '#';
  return s;
}

// A folder of the test's own under the temporary folder with HOME and VARDEX in it, the examples copied into job/.
class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    old_ = vx::rt::current_folder();
    root_ = vx::rt::temp_folder() + "/vx_vardexw_" + name + "_" + std::to_string(::getpid());
    fs::remove_all(root_);
    for (const char* d : {"/home", "/vardex", "/job", "/console"}) fs::create_directories(root_ + d);
    for (const auto& e : fs::directory_iterator(std::string(VX_SHARE_DIR) + "/../examples")) {
      fs::copy_file(e.path(), root_ + "/job/" + e.path().filename().string());
      fs::copy_file(e.path(), root_ + "/console/" + e.path().filename().string());
    }
    old_home_ = getenv_or("HOME");
    old_vardex_ = getenv_or("VARDEX");
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::setenv("VARDEX", (root_ + "/vardex").c_str(), 1);
    vx::rt::set_current_folder(root_ + "/job");
  }
  ~Scratch() {
    vx::rt::set_current_folder(old_);
    ::setenv("HOME", old_home_.c_str(), 1);
    if (old_vardex_.empty()) ::unsetenv("VARDEX");
    else ::setenv("VARDEX", old_vardex_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string job(const std::string& f = "") const { return root_ + "/job/" + f; }
  std::string console(const std::string& f = "") const { return root_ + "/console/" + f; }
  std::string home(const std::string& f = "") const { return root_ + "/home/" + f; }
  std::string vardex(const std::string& f = "") const { return root_ + "/vardex/" + f; }
  // Sets a field of the control file's output-flag line (after its "!Ipr" comment) in both copies.
  void set_output_flag(const std::string& file, int field, int value) const {
    for (const std::string& path : {job(file), console(file)}) {
      std::vector<std::string> l = lines_of(path);
      std::string out;
      for (size_t i = 0; i < l.size(); ++i) {
        std::string line = l[i];
        if (i > 0 && l[i - 1].rfind("!Ipr", 0) == 0) {
          std::istringstream in(line);
          std::vector<int> v;
          for (int x; in >> x;) v.push_back(x);
          v[static_cast<size_t>(field - 1)] = value;
          line.clear();
          for (int x : v) line += vx::rt::sformat("(i4)", x);
        }
        out += line + "\n";
      }
      write_text(path, out);
    }
  }

 private:
  static std::string getenv_or(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }
  std::string old_, root_, old_home_, old_vardex_;
};

// The console engine's run of a job in the scratch folder's console copy: its screen lines and exit status.
inline std::pair<int, std::vector<std::string>> run_console(const Scratch& s, const std::string& code) {
  const std::string cmd = "cd '" + s.console() + "' && '" + VX_VARDEXC_PATH + "' " + code + " </dev/null >screen.txt 2>&1";
  const int st = std::system(cmd.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, lines_of(s.console("screen.txt"))};
}

struct Window_Run {
  int code = -1;
  std::vector<std::string> pane;  // the text pane's lines when the program ended
};

inline std::vector<std::string> pane_lines() {
  QWidget* w = K::test::window_widget(Vardexw_Window::Text_Window);
  auto* e = w ? (qobject_cast<QPlainTextEdit*>(w) ? qobject_cast<QPlainTextEdit*>(w) : w->findChild<QPlainTextEdit*>())
              : nullptr;
  std::vector<std::string> out;
  if (!e) return out;
  std::istringstream in(e->toPlainText().toStdString());
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Runs the window program in this process with the arguments; the messages given are queued before it starts
// (an Exit ends it after the command-line job). A fixed clock stands in for the system's.
inline Window_Run run_window(const std::vector<std::string>& args, const std::vector<std::pair<int, K::Win_Message>>& queued) {
  K::test::reset();
  for (const auto& [kind, m] : queued) K::test::inject(kind, m);
  std::vector<std::string> argv = {"vardexw"};
  argv.insert(argv.end(), args.begin(), args.end());
  vx::rt::set_command_arguments(argv);
  Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
  Vardex_Run_Data::Test_Writes::Run.Multi_Pattern_Sequential = false;
  FE::Init_Engine_Error();
  FE::Set_Job_Code("");  // as a fresh process has it
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = engine_test::fixed_instant;
  Vardexw_Plot::Reset_Plot_State();
  Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Text_Window = 0;
  Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Plot_Window = 0;
  Window_Run r;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Exit_Observer = [&r] { r.pane = pane_lines(); };
  try {
    r.code = Vardexw_Main::vardexw_main();
  } catch (const vx::rt::Stop_Request& s) {
    r.code = s.code();
    if (r.pane.empty()) r.pane = pane_lines();
  }
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Exit_Observer = nullptr;
  ORVL_Console_Messages::Error_Sink = nullptr;
  for (int unit : {1, 7, 8, 33, 34}) vx::rt::close(unit);
  FE::Set_Screen_Unit(6);
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = nullptr;
  Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Text_Window = 0;
  Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Plot_Window = 0;
  K::test::reset();
  return r;
}

inline K::Win_Message command(int number) {
  K::Win_Message m;
  m.value1 = number;
  return m;
}

// Lines from the first that holds key (empty when none).
inline std::vector<std::string> from_line(const std::vector<std::string>& lines, const std::string& key) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos) return {lines.begin() + static_cast<long>(i), lines.end()};
  return {};
}

// Runs act once the dialog shows (the program waits in it meanwhile); gives up after a few seconds.
inline void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  K::WInitialise();
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = K::test::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(dialog, act, tries - 1);
  });
}

// A pattern made from the NaCl one: the same profile scaled so that its background stands at 200 counts and its
// highest peak at 2000 (<code>.dat), refined by the NaCl control file with ncy cycles and the relaxation factor given
// to every kind of shift (<code>.pcr); a factor below 1 keeps the cycles from converging early. In both copies.
inline void write_generated_job(const Scratch& s, const std::string& code, int ncy, double relaxation) {
  const std::vector<std::string> dat = lines_of(s.job("nacl_n.dat"));
  std::vector<double> y;
  for (size_t i = 1; i < dat.size(); ++i) {
    std::istringstream in(dat[i]);
    for (double v; in >> v;) y.push_back(v);
  }
  const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
  const double low = *lo, k = 1800.0 / (*hi - *lo);
  std::string out = "10.000 0.050 145.000  generated: background 200, peaks 2000\n";
  for (size_t i = 0; i < y.size(); ++i) {
    out += vx::rt::sformat("(f12.4)", 200.0 + (y[i] - low) * k);
    if (i % 10 == 9 || i + 1 == y.size()) out += "\n";
  }
  std::string pcr;
  for (std::string line : lines_of(s.job("nacl_n.pcr"))) {
    if (line == "nacl_n.dat") line = code + ".dat";
    if (line.rfind("  20  0.10", 0) == 0) line = vx::rt::sformat("(i4,f6.2,4f6.2)", ncy, 0.1, relaxation, relaxation,
                                                                  relaxation, relaxation);
    pcr += line + "\n";
  }
  for (const std::string& path : {s.job(), s.console()}) {
    write_text(path + code + ".dat", out);
    write_text(path + code + ".pcr", pcr);
  }
}

// The profile file's points: the abscissae from its range and step, the observed and calculated intensities, and
// the reflections' positions.
struct Profile_File {
  std::vector<double> x, yobs, ycalc, positions;
};
inline Profile_File read_profile_file(const std::string& path) {
  const std::vector<std::string> l = lines_of(path);
  Profile_File f;
  if (l.size() < 6) return f;
  double thmax = 0, thmin = 0, step = 0;
  std::istringstream(l[2]) >> thmax >> thmin >> step;
  int nph = 0, npts = 0;
  std::istringstream(l[3]) >> nph >> npts;
  size_t row = 4 + (nph > 8 ? 2 : 1);
  auto block = [&](std::vector<double>& v, size_t n, size_t per_row) {
    const size_t count = (n + per_row - 1) / per_row;
    for (size_t r = 0; r < count && row < l.size(); ++r, ++row) {
      std::istringstream in(l[row]);
      for (double d; in >> d;) v.push_back(d);
    }
  };
  block(f.yobs, static_cast<size_t>(npts), 8);
  block(f.ycalc, static_cast<size_t>(npts), 8);
  for (int i = 0; i < npts; ++i) f.x.push_back(thmin + step * i);
  // The reflections' codes (8 a line), then their positions (10 a line), as many as the counts' sum.
  int nref = 0;
  {
    std::istringstream in(l[4]);
    for (int c; in >> c;) nref += c;
  }
  std::vector<double> codes;
  block(codes, static_cast<size_t>(nref), 8);
  block(f.positions, static_cast<size_t>(nref), 10);
  return f;
}

}  // namespace vardexw_test
