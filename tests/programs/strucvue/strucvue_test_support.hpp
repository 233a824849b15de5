// Helpers of the viewer's tests: the program run in process from a script of steps, user messages, a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/session_support.hpp"
#include "rt/system.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Reader.hpp"
#include "Strucvue_Main.hpp"
#include "Strucvue_Pending.hpp"

namespace strucvue_test {

namespace K = vx::kit;
namespace M = Strucvue_Main;
namespace T = vx::kit::test;

inline K::Win_Message command(int number) {
  K::Win_Message m;
  m.value1 = number;
  return m;
}
inline K::Win_Message button(int dialog, int field) {
  K::Win_Message m;
  m.win = dialog;
  m.dialog = true;
  m.value1 = field;
  return m;
}
// A pointer message of the drawing field 1001.
inline K::Win_Message pointer(int x, int y, int b = K::LeftButton) {
  K::Win_Message m;
  m.win = M::Main_Dialog;
  m.dialog = true;
  m.value1 = b;
  m.value2 = M::Drawing_Field;
  m.x = x;
  m.y = y;
  return m;
}

// A folder of the case's own, the current folder while it lives.
struct Scratch {
  std::filesystem::path dir, kept;
  explicit Scratch(const std::string& name) {
    kept = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() / ("strucvue_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Scratch() {
    std::filesystem::current_path(kept);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& f) const { return (dir / f).string(); }
};

// A step of the script: it runs inside the loop (the dialogs and windows are there) and injects what it wants
// handled next.
using Step = std::function<void()>;

// The kick that starts the next step: a command that no table holds.
constexpr int Kick = 49999;
// A step that sets this waits for its watcher to inject the kick (a condition that later messages bring).
inline bool Hold_Kick = false;
inline void kick() { T::inject(K::CommandRequested, K::Win_Message{0, false, Kick}); }

struct Run_Result {
  int code = -1;
  std::vector<std::string> calls;
  long reads = 0;  // scene files the run opened and read
};

// Runs the viewer in this process with the arguments and the steps, one after the other, each once the messages
// of the one before are handled; after the last one the program exits through its menu, what the steps changed not
// saved.
inline Run_Result run_viewer(const std::vector<std::string>& args, std::vector<Step> steps,
                             std::function<void(int, const K::Win_Message&)> watch = nullptr) {
  T::reset();
  std::vector<std::string> argv = {"strucvue"};
  argv.insert(argv.end(), args.begin(), args.end());
  vx::rt::set_command_arguments(argv);
  strucvue_test::session().splash_milliseconds = 0;
  // The viewer starts with no scene, as a new process does: a file that does not open keeps the scene before it,
  // which here would be an earlier case's.
  Scene_Reader::reset_before_open(strucvue_test::session().scene);
  Scene_Reader::reset_after_open(strucvue_test::session().scene, true);
  strucvue_test::session().scene.cell.reset();
  strucvue_test::session().scene.axes.reset();
  strucvue_test::session().calls.clear();
  strucvue_test::session().display.glyphs = Strucvue_Glyphs::Glyph_Settings{};
  strucvue_test::session().display.view = Strucvue_View::View_State{};
  strucvue_test::session().scene.view_quaternion = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
  strucvue_test::session().scene.background = Scene_Model::Colour{0.9f, 0.9f, 0.9f, 1.0f};
  size_t next = 0;
  T::inject(K::CommandRequested, command(Kick));
  strucvue_test::session().message_observer = [&](int itype, const K::Win_Message& msg) {
    if (watch) watch(itype, msg);
    if (itype != K::CommandRequested || msg.value1 != Kick) return;
    if (next < steps.size()) {
      Hold_Kick = false;
      steps[next++]();
      if (!Hold_Kick) T::inject(K::CommandRequested, command(Kick));
    } else {
      // A scene the steps changed is left without saving it: the question the exit asks then is answered No.
      T::answer({T::Answer_Kind::Box, 2, {}, 1, 0});
      T::inject(K::CommandRequested, command(M::Cmd_Exit));
    }
  };
  Run_Result r;
  const long reads_before = strucvue_test::session().scene.reads_done;
  r.code = M::strucvue_main(strucvue_test::session());
  r.reads = strucvue_test::session().scene.reads_done - reads_before;
  strucvue_test::session().message_observer = nullptr;
  strucvue_test::session().exit_observer = nullptr;
  strucvue_test::session().splash_milliseconds = 2000;
  r.calls = strucvue_test::session().calls;
  T::reset();
  return r;
}

inline std::string status_text() {
  auto* e = qobject_cast<QLineEdit*>(T::field_widget(M::Main_Dialog, M::Status_Field));
  return e ? e->text().toStdString() : std::string("(no status field)");
}

inline bool dialog_visible(int id) {
  QWidget* w = T::dialog_widget(id);
  return w && w->isVisible();
}

}  // namespace strucvue_test
