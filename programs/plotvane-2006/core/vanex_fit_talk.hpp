// The plotting program's peak fits' words to their user: the lines, boxes and question a run hands to the window above it.
#pragma once

#include <functional>
#include <string_view>

namespace vanex_fit_talk {

// What a fit says and asks while it runs. The core never shows anything itself: the window layer fills these with
// its information window, its boxes and its plot, a test with a recorder. A member left empty drops what it is
// handed; an empty question is answered "no".
struct Fit_Talk {
  // One line at the end of the information window.
  std::function<void(std::string_view)> on_line;
  // An error box: the reason something failed.
  std::function<void(std::string_view)> on_error;
  // An information box.
  std::function<void(std::string_view)> on_info;
  // A yes/no question: true for yes.
  std::function<bool(std::string_view)> on_question;
  // The 2-D plot of profiles 1..n within the given limits, redrawn.
  std::function<void(int, float, float, float, float)> on_plot;

  void line(std::string_view s) const {
    if (on_line) on_line(s);
  }
  void error(std::string_view s) const {
    if (on_error) on_error(s);
  }
  void info(std::string_view s) const {
    if (on_info) on_info(s);
  }
  bool question(std::string_view s) const { return on_question ? on_question(s) : false; }
  void plot(int n, float xmin, float xmax, float ymin, float ymax) const {
    if (on_plot) on_plot(n, xmin, xmax, ymin, ymax);
  }
};

}  // namespace vanex_fit_talk
