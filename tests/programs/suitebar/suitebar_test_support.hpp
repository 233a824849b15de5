// Helpers of the toolbar's tests: a scratch folder with HOME and VARDEX of its own, the settings at their Linux
// defaults, the seam recording commands without running them, and readers of files and of the status bar.
#pragma once

#include <unistd.h>

#include <QLabel>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "Suitebar_Commands.hpp"
#include "Suitebar_Launcher.hpp"
#include "Suitebar_Settings.hpp"
#include "Suitebar_Window.hpp"

namespace suitebar_test {

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace SS = Suitebar_Settings;
namespace SL = Suitebar_Launcher;
namespace SW = Suitebar_Window;

inline std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string getenv_or(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A folder of the test's own with home/, vardex/ and job/ (the current folder); HOME and VARDEX point into it. The
// seam is reset, commands are recorded and not run, and the settings are the defaults of this system.
class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    old_ = vx::rt::current_folder();
    root_ = vx::rt::temp_folder() + "/vx_suitebar_" + name + "_" + std::to_string(::getpid());
    fs::remove_all(root_);
    for (const char* d : {"/home", "/vardex", "/job"}) fs::create_directories(root_ + d);
    old_home_ = getenv_or("HOME");
    old_vardex_ = getenv_or("VARDEX");
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::setenv("VARDEX", (root_ + "/vardex").c_str(), 1);
    vx::rt::set_current_folder(root_ + "/job");
    K::test::reset();
    K::test::record_commands(true, false);
    SL::Editor_Window = -1;
    SL::Dialog_Shown = nullptr;
    SW::Message_Observer = nullptr;
    SS::set_default_settings();
    SS::job = SS::Current_Job{};
  }
  ~Scratch() {
    K::test::reset();
    SL::Dialog_Shown = nullptr;
    SW::Message_Observer = nullptr;
    vx::rt::set_current_folder(old_);
    ::setenv("HOME", old_home_.c_str(), 1);
    if (old_vardex_.empty()) ::unsetenv("VARDEX");
    else ::setenv("VARDEX", old_vardex_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string root(const std::string& f = "") const { return root_ + "/" + f; }
  std::string job(const std::string& f = "") const { return root_ + "/job/" + f; }
  std::string home(const std::string& f = "") const { return root_ + "/home/" + f; }
  std::string vardex(const std::string& f = "") const { return root_ + "/vardex/" + f; }
  std::string settings_file() const { return home(".vxsu/tvx.set"); }

 private:
  std::string old_, root_, old_home_, old_vardex_;
};

inline K::Win_Message command(int number) {
  K::Win_Message m;
  m.value1 = number;
  return m;
}

inline K::Win_Message button(int dialog, int field) {
  K::Win_Message m;
  m.dialog = true;
  m.win = dialog;
  m.value1 = field;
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

inline void answer_dir(const std::string& path) {
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::Dir;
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

// The recorded commands as "program|arg|arg..." texts.
inline std::vector<std::string> recorded() {
  std::vector<std::string> out;
  for (const K::test::Command_Record& c : K::test::commands()) {
    std::string t = c.program;
    for (const std::string& a : c.args) t.append("|").append(a);
    out.push_back(t);
  }
  return out;
}

}  // namespace suitebar_test
