// What the absences program's tests share: a scratch folder as the current one, the window open, files and the
// "Info Window" read back as lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Absenta_Dialog.hpp"
#include "core/Absenta_Input.hpp"
#include "core/Absenta_Search.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace absenta_test {

// The window's reporter, which the cases hand to the reading and the search in its place: their boxes as the seam
// records them.
inline Absenta_Dialog::Box_Reporter& Boxes() {
  static Absenta_Dialog::Box_Reporter boxes;
  return boxes;
}

namespace fs = std::filesystem;

inline std::string Data(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/absenta/" + name;
}

inline std::vector<std::string> File_Lines(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline void Write_File(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The lines of the "Info Window" as the kit's text window holds them; empty while it is not open.
inline std::vector<std::string> Info_Lines() {
  std::vector<std::string> out;
  if (!ORVL_GUI_Messages::Info_Window_Open) return out;
  QWidget* w = vx::kit::test::window_widget(ORVL_GUI_Messages::Info_Window_Handle);
  auto* e = w ? w->findChild<QPlainTextEdit*>() : nullptr;
  if (!e) return out;
  std::istringstream in(e->toPlainText().toStdString());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The session the cases share, owned here as the program's main owns it; each case starts with a fresh one.
inline Absenta_Dialog::Session& session() {
  static Absenta_Dialog::Session s;
  return s;
}

inline Absenta_Input::Absence_Settings& settings() { return session().settings; }
// The search on the session's settings, its messages in boxes, its candidates into the session.
inline Absenta_Search::Outcome search() {
  return Absenta_Search::search_groups_by_absences(session().settings, Boxes(), session().candidates);
}

// Each case in a folder of its own, the settings at their defaults, the kit open and the seam's records empty; the
// dialog's cases open the program's window too.
class Absenta_Case : public ::testing::Test {
 protected:
  fs::path old_folder = fs::current_path();
  fs::path folder;
  bool with_window = false;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "absenta_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    vx::kit::test::reset();
    ORVL_GUI_Messages::Close_Info_Window();
    session() = Absenta_Dialog::Session{};
    Absenta_Input::set_defaults(session().settings);
    session().settings.Separator = '/';
    vx::kit::WInitialise();
    if (with_window) Absenta_Dialog::open_main_window(session());
  }
  void TearDown() override {
    ORVL_GUI_Messages::Close_Info_Window();
    vx::kit::test::reset();
    fs::current_path(old_folder);
    fs::remove_all(folder);
  }
};

}  // namespace absenta_test
