// Helpers of the plotting program's peak-fit tests of its core: an empty store and state, a scratch folder, a talk that records what a fit says and answers its question.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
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
  Vanex_Test_Access::store().xspace = "----";
  W::State().Different_Scat_Var = false;
  W::State().Main_Menu_Open = false;
  W::State().X_Axis_Title = "";
  W::State().Y_Axis_Title = "";
}

// Appends a profile of the given points to the store: y 10, 20, ...; variances 1.5 y; background 1, 2, ...; no
// calculated profile; its limits those of its points.
inline int add_profile(std::string_view scat_var, const std::vector<float>& x, float c1 = 0.0f, float c2 = 0.0f,
                       std::string_view name = "profile.dat") {
  const int at = ++Vanex_Test_Access::store().nperfiles;
  P::Diffraction_Pattern& pat = P::Pattern(at);
  P::Profile_Info& info = P::Info(at);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  const int n = static_cast<int>(x.size());
  pat.scat_var = scat_var;
  pat.npts = n;
  pat.x.allocate(n);
  pat.y.allocate(n);
  pat.sigma.allocate(n);
  pat.bgr.allocate(n);
  pat.status.allocate(n);
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = x[static_cast<size_t>(i - 1)];
    pat.y(i) = 10.0f * static_cast<float>(i);
    pat.sigma(i) = 15.0f * static_cast<float>(i);
    pat.bgr(i) = static_cast<float>(i);
    pat.status(i) = i;
  }
  pat.x_allocated = pat.y_allocated = pat.sigma_allocated = pat.bgr_allocated = pat.status_allocated = true;
  pat.x_conversion(1) = c1;
  pat.x_conversion(2) = c2;
  if (n > 0) {
    pat.xmin = *std::min_element(pat.x.data(), pat.x.data() + n);
    pat.xmax = *std::max_element(pat.x.data(), pat.x.data() + n);
    pat.ymin = *std::min_element(pat.y.data(), pat.y.data() + n);
    pat.ymax = *std::max_element(pat.y.data(), pat.y.data() + n);
  }
  info.file_name = name;
  info.kind = "DATA";
  return at;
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

// What a fit told, in order, as the window would show it: the information window's lines and the boxes ("error",
// "info" or "question" with their texts), trailing blanks dropped as the window and the boxes drop them, and the
// plots. Every box
// takes the next queued answer as the kit's scripted boxes do (a question is answered yes by 1); a box with none
// left is counted unanswered, a question then answered no.
struct Talk_Record {
  struct Box {
    std::string kind, text;
  };
  std::vector<std::string> lines;
  std::vector<Box> boxes;
  std::deque<int> answers;
  int unanswered = 0;
  int plots = 0;

  int take(std::string kind, std::string_view text) {
    boxes.push_back({std::move(kind), vx::rt::trim(text)});
    if (answers.empty()) {
      ++unanswered;
      return 0;
    }
    const int code = answers.front();
    answers.pop_front();
    return code;
  }
  vanex_fit_talk::Fit_Talk talk() {
    vanex_fit_talk::Fit_Talk t;
    t.on_line = [this](std::string_view s) { lines.push_back(vx::rt::trim(s)); };
    t.on_error = [this](std::string_view s) { take("error", s); };
    t.on_info = [this](std::string_view s) { take("info", s); };
    t.on_question = [this](std::string_view s) { return take("question", s) == 1; };
    t.on_plot = [this](int, float, float, float, float) { ++plots; };
    return t;
  }
  std::string last_box() const { return boxes.empty() ? std::string() : boxes.back().text; }
  // The information window's text, a line each.
  std::string text() const {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i == 0 ? "" : "\n") + lines[i];
    return s;
  }
};

}  // namespace vanex_fit_test
