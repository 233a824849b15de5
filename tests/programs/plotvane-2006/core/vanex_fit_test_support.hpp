// Helpers of the plotting program's peak-fit tests of its core: the core tests' store, profiles and scratch folder, and a talk that records what a fit says and answers its question.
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

#include "vanex_data_fixtures.hpp"
#include "vanex_profile_test_support.hpp"
#include "vanex_search_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_fit_talk.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/text.hpp"

namespace vanex_fit_test {

namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace fs = std::filesystem;

// An empty store and window state as at start, profiles of given points, and a scratch folder: the core tests' own.
using vanex_data_fixtures::Scratch;
using vanex_test::add_profile;
inline void fresh_state() { vanex_test::fresh_store(); }

// The search's thresholds and an empty peak job, as a fit started from the plot finds them after a fresh start.
inline void fresh_start_job() {
  vanex_search_test::fresh_search();
  vanex_fit_setup::Reset_Fit_Job();
  auto& job = Vanex_Test_Access::fit_setup().Job;
  job.Lambda1 = job.Lambda2 = job.ratio = 9.0f;
}

// Profile 1 from 10 to 100 by 0.02 with the given lines, the plot showing x from lo to hi.
inline void start_profile(const std::vector<vanex_search_test::Line>& lines, const char* scat_var = "2theta",
                          float lo = 20.0f, float hi = 80.0f) {
  vanex_search_test::make_pattern(Vanex_Test_Access::pattern(1), 4501, 10.0, 0.02, lines);
  Vanex_Test_Access::pattern(1).scat_var = scat_var;
  Vanex_Test_Access::pattern(1).x_conversion(1) = 1.3f;
  Vanex_Test_Access::store().nperfiles = 1;
  Vanex_Test_Access::shared().Plot_Xmin = lo;
  Vanex_Test_Access::shared().Plot_Xmax = hi;
}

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
