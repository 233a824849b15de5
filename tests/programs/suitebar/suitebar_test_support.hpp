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
#include "support/suite_folder_support.hpp"
#include "Suitebar_Commands.hpp"
#include "Suitebar_Launcher.hpp"
#include "Suitebar_Session.hpp"
#include "Suitebar_Window.hpp"

namespace suitebar_test {

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace SS = Suitebar_Settings;
namespace SL = Suitebar_Launcher;
namespace SW = Suitebar_Window;

using suite_folder_test::getenv_or;
using suite_folder_test::text_of;
using suite_folder_test::write_text;

// The test's own folders (home/, vardex/, job/ the current folder; HOME and VARDEX in them). The seam is reset,
// commands are recorded and not run, and the settings are the defaults of this system.
class Scratch : public suite_folder_test::Suite_Folders {
 public:
  explicit Scratch(const std::string& name) : Suite_Folders("suitebar", name) {
    K::test::reset();
    K::test::record_commands(true, false);
    SS::window_state().Editor_Window = -1;
    SS::window_state().Dialog_Shown = nullptr;
    SS::window_state().Message_Observer = nullptr;
    SS::set_default_settings();
    SS::session().job = SS::Current_Job{};
  }
  ~Scratch() {
    K::test::reset();
    SS::window_state().Dialog_Shown = nullptr;
    SS::window_state().Message_Observer = nullptr;
  }
  std::string settings_file() const { return home(".vxsu/tvx.set"); }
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
