// Helpers of the viewer's tests: a scratch folder with HOME and VARDEX of its own and the fixture jobs, the viewer
// run in this process under the kit's seam with the built fourier on PATH, and readers of what the window shows.
#pragma once

#include <unistd.h>

#include <QLabel>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "support/suite_folder_support.hpp"
#include "Densovue_Files.hpp"
#include "Densovue_Main.hpp"
#include "Densovue_Plot_Window.hpp"
#include "core/Densovue_State.hpp"
#include "Densovue_Window_Session.hpp"

// The built fourier (the header check compiles this header without the tests' definitions).
#ifndef VX_FOURIER_PATH
#define VX_FOURIER_PATH "fourier"
#endif

namespace densovue_test {

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace DS = Densovue_State;
namespace M = Densovue_Main;
namespace PW = Densovue_Plot_Window;

// The entries into the plot window of the last run_viewer, in order; without a plot script each entry leaves the
// plot window at once, so that the frame's tests go on in the main window.
inline std::vector<std::string> Plot_Calls{};

// The session the cases share, as the window owns one for its whole run; run_viewer hands it to the program.
inline Densovue_Window::Session& session() {
  static Densovue_Window::Session s;
  return s;
}
inline std::function<bool()> Plot_Script{};

using suite_folder_test::getenv_or;
using suite_folder_test::text_of;
using suite_folder_test::write_text;

// The test's own folders (home/, vardex/, job/ the current folder; HOME and VARDEX in them), with the folder of the
// built fourier leading PATH.
class Scratch : public suite_folder_test::Suite_Folders {
 public:
  explicit Scratch(const std::string& name) : Suite_Folders("densovue", name), old_path_(getenv_or("PATH")) {
    const std::string fourier_dir = fs::path(VX_FOURIER_PATH).parent_path().string();
    ::setenv("PATH", (fourier_dir + ":" + old_path_).c_str(), 1);
  }
  ~Scratch() { ::setenv("PATH", old_path_.c_str(), 1); }
  // A fixture job of tests/data/programs/densovue/ copied into job/ as <code>.inp and its reflection file.
  void copy_job(const std::string& fixture, const std::string& inp_name) const {
    const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/densovue/";
    fs::copy_file(data + fixture + ".inp", job(inp_name), fs::copy_options::overwrite_existing);
    fs::copy_file(data + fixture + ".fou", job(fixture + ".fou"), fs::copy_options::overwrite_existing);
  }

 private:
  std::string old_path_;
};

inline K::Win_Message command(int number) {
  K::Win_Message m;
  m.value1 = number;
  return m;
}

inline std::string status_text(int part) {
  auto* label = qobject_cast<QLabel*>(K::test::status_part(0, part));
  return label ? label->text().toStdString() : std::string("<no part>");
}

inline void answer_file(const std::string& path) {
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 1;
  a.paths = {path};
  K::test::answer(a);
}

inline void cancel_file() {
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 0;
  K::test::answer(a);
}

// Runs the viewer in this process with the arguments; the messages given are queued before it starts (a Quit
// ends it). The observer sees the state after each message; the program's exit status comes back.
inline int run_viewer(const std::vector<std::string>& args, const std::vector<std::pair<int, K::Win_Message>>& queued,
                      std::function<void(int, const K::Win_Message&)> observer = {},
                      std::function<void()> at_exit = {}) {
  for (const auto& [kind, m] : queued) K::test::inject(kind, m);
  std::vector<std::string> argv = {"densovue"};
  argv.insert(argv.end(), args.begin(), args.end());
  vx::rt::set_command_arguments(argv);
  Plot_Calls.clear();
  session().hooks.plot_entry = [] {
    Plot_Calls.emplace_back("plot_fourier_map");
    return Plot_Script ? Plot_Script() : true;
  };
  session().hooks.main_message = std::move(observer);
  session().hooks.at_exit = std::move(at_exit);
  const int code = M::densovue_main(session());
  session().hooks.main_message = nullptr;
  session().hooks.at_exit = nullptr;
  session().hooks.plot_entry = nullptr;
  for (int unit : {Densovue_Files::Input_Unit, Densovue_Files::Binary_Unit, Densovue_Files::Text_Map_Unit})
    vx::rt::close(unit);
  return code;
}

}  // namespace densovue_test
