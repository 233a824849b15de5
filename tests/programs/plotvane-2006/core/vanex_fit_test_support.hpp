// Helpers of the plotting program's peak-fit tests of its core: an empty store and state, a scratch folder, a talk that records what a fit says and answers its question.
#pragma once

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/vanex_fit_talk.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/text.hpp"

namespace vanex_fit_test {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace fs = std::filesystem;

// An empty store and window state as at start.
inline void fresh_state() {
  P::Clear_All_Profiles();
  P::Store().xspace = "----";
  W::State().Different_Scat_Var = false;
  W::State().Main_Menu_Open = false;
  W::State().X_Axis_Title = "";
  W::State().Y_Axis_Title = "";
}

// A folder of its own for each test, removed afterwards.
struct Scratch {
  std::string dir;
  Scratch() {
    std::string t = (fs::temp_directory_path() / "vanex_fit_XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string put(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
};

// What a fit told, in order, as the window would show it: the information window's lines, the boxes ("error",
// "info" or "question" with their texts, trailing blanks dropped as the boxes drop them) and the plots. The
// questions take the queued answers (true for yes), "no" once none is left.
struct Talk_Record {
  struct Box {
    std::string kind, text;
  };
  std::vector<std::string> lines;
  std::vector<Box> boxes;
  std::deque<bool> answers;
  int unanswered = 0;
  int plots = 0;

  vanex_fit_talk::Fit_Talk talk() {
    vanex_fit_talk::Fit_Talk t;
    t.on_line = [this](std::string_view s) { lines.emplace_back(s); };
    t.on_error = [this](std::string_view s) { boxes.push_back({"error", vx::rt::trim(s)}); };
    t.on_info = [this](std::string_view s) { boxes.push_back({"info", vx::rt::trim(s)}); };
    t.on_question = [this](std::string_view s) {
      boxes.push_back({"question", vx::rt::trim(s)});
      if (answers.empty()) {
        ++unanswered;
        return false;
      }
      const bool yes = answers.front();
      answers.pop_front();
      return yes;
    };
    t.on_plot = [this](int, float, float, float, float) { ++plots; };
    return t;
  }
  std::string last_box() const { return boxes.empty() ? std::string() : boxes.back().text; }
  // The information window's text, a line each.
  std::string text() const {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }
};

}  // namespace vanex_fit_test
