// The simulator's help and print commands and its radiation buttons, driven from outside on a real display: each
// command answers with a box, and a title that names its radiation follows the radiation chosen.
#include <gtest/gtest.h>

#include <QPoint>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "rt/system.hpp"

namespace {

namespace fs = std::filesystem;
using kit_screen::tool_exists;

// The plotting programs a calculation started live on after the simulator: they are ended, and their windows are
// awaited gone.
void end_plots() {
  for (const auto& w : kit_screen::windows_on_screen()) {
    const std::string pid = kit_screen::output_of("xdotool getwindowpid " + w.first + " 2>/dev/null");
    if (std::atol(pid.c_str()) > 0 && std::atol(pid.c_str()) != ::getpid()) ::kill(std::atol(pid.c_str()), SIGTERM);
  }
  kit_screen::wait_until([] { return kit_screen::windows_on_screen().empty(); }, 30);
}

// Help > About, Help > Manual and File > Print each answer with a box (the manual's page and the listing are not
// there yet); a job titled for neutrons, set to X-Rays by its radio button, is calculated with its title naming
// X-rays in the pattern file the plot shows.
TEST(DiffsimWindowX11, HelpAndPrintAnswerAndTheTitleFollowsTheRadiation) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_help_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "sr.qvl") << "Title  Default Powder Pattern (neutrons)\n"
                                   "Jobtype   Neutrons\n"
                                   "Cell     3.905   3.905  3.905   90.0  90.0  90.0\n"
                                   "Spgr  P m -3 m\n"
                                   "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
                                   "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
                                   "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n";
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Diffsim$");
    ASSERT_FALSE(id.empty()) << "no window Diffsim";
    p.menu(id, "alt+f", "Down Down Return");  // File > Open
    const std::string chooser = p.await_window("^Powder Pattern Calculation$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (dir / "sr.qvl").string())) << "the file dialog stayed";
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Powder Pattern Calculation$"); }, 20));
    struct Command {
      const char* what;
      const char* alt;
      const char* arrows;
      const char* box;  // the title of the box that answers
    };
    const Command commands[] = {{"Help > About", "alt+h", "Return", "^About Diffsim$"},
                                {"Help > Manual", "alt+h", "Down Return", "^Error Message$"},
                                {"File > Print", "alt+f", "Up Up Return", "^Information Message$"}};
    for (const Command& c : commands) {
      SCOPED_TRACE(c.what);
      p.menu(id, c.alt, c.arrows);
      const std::string box = p.await_window(c.box, 20);
      ASSERT_FALSE(box.empty()) << c.what << " says nothing";
      p.keys(box, "Return");
      ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows(c.box); }, 20));
    }
    // The X-Rays button, left of its caption below the space group, as the window lays its rows out.
    p.click(id, QPoint(17, 149));
    p.menu(id, "alt+f", "Right Return");  // Pattern Calculation
    std::string first_line;
    EXPECT_TRUE(kit_screen::wait_until([&] {
      std::ifstream in(dir / "sr_dfsm.dat");
      return std::getline(in, first_line) && !first_line.empty();
    })) << "no pattern written";
    EXPECT_NE(first_line.find("Default Powder Pattern (X-rays)"), std::string::npos) << first_line;
    EXPECT_EQ(first_line.find("neutrons"), std::string::npos) << first_line;
    // The job was edited (its radiation) and not saved: Exit asks, and No ends the program. The plot is ended
    // first, so that its window stands over none of the simulator's.
    const long own = static_cast<long>(p.run.processId());
    const auto plot_pids = [own] {
      std::vector<long> pids;
      for (const auto& w : kit_screen::windows_on_screen()) {
        const long pid = std::atol(kit_screen::output_of("xdotool getwindowpid " + w.first + " 2>/dev/null").c_str());
        if (pid > 0 && pid != own && pid != ::getpid()) pids.push_back(pid);
      }
      return pids;
    };
    for (const long pid : plot_pids()) ::kill(static_cast<pid_t>(pid), SIGTERM);
    kit_screen::wait_until([&] { return plot_pids().empty(); }, 30);
    p.menu(id, "alt+f", "Up Return");  // File > Exit
    const std::string question = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(question.empty()) << "Exit asked nothing of the edited job";
    EXPECT_TRUE(p.answer(question, "alt+n", "^Unsaved Modifications$")) << "No left the question up";
    EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  }
  end_plots();
  // The pointer goes back to the middle of the screen, where the server starts it.
  kit_screen::xdo("mousemove 640 512");
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
