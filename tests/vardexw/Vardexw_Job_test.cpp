// Whole runs of the window program: the stop-request file during a job, the mouse zoom, the command line's job and
// data file, Load through scripted dialogs, and the folder memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "vardexw/vardexw_test_support.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace M = Vardexw_Main;
namespace P = Vardexw_Plot;

K::Win_Message mouse(int button, float gx, float gy, int win = 2) {
  K::Win_Message m;
  m.win = win;
  m.value1 = button;
  m.gx = gx;
  m.gy = gy;
  return m;
}

bool pane_has(const Window_Run& w, const std::string& text) {
  for (const std::string& l : w.pane)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(Vardexw_Stop_File, FinishEndsTheCyclesStopAsksAndGoesOnOthersDoNothing) {
  struct Case {
    const char* what;
    int ls2;
    std::string line;
    bool forced;
  };
  const std::vector<Case> cases = {
      {"finish", -4, "  VARDEX FINISH REQUIRED  ", true},
      {"lower case", -4, "vardex finish required", false},
      {"not polled", 0, "VARDEX FINISH REQUIRED", false},
      {"not polled, plotted", 4, "VARDEX FINISH REQUIRED", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s(std::string("stop_") + std::to_string(&c - cases.data()));
    s.set_output_flag("nacl_n.pcr", 5, c.ls2);
    write_text(s.vardex("vardex.tmp"), c.line + "\n");
    const Window_Run w = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(pane_has(w, " Termination forced by user at cycle       1"), c.forced);
    EXPECT_TRUE(pane_has(w, "END   Date:"));
    EXPECT_TRUE(fs::exists(s.job("nacl_n.out")));
    EXPECT_TRUE(fs::exists(s.vardex("vardex.tmp")));
  }
}

// The boxes shown so far, at each cycle's progress hook: the poll of every earlier cycle has shown one.
TEST(Vardexw_Stop_File, StopShowsTheInterruptBoxAtEachPolledCycle) {
  Scratch s("stop_box");
  s.set_output_flag("nacl_n.pcr", 5, -4);
  write_text(s.vardex("vardex.tmp"), "VARDEX STOP REQUIRED\n");
  std::vector<int> boxes;
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&boxes] { boxes.push_back(K::test::unanswered()); };
  const Window_Run w = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  int cycles = 0;
  for (const std::string& l : w.pane)
    if (l.find("Writing results for cycle") != std::string::npos) ++cycles;
  EXPECT_GE(cycles, 2);
  ASSERT_EQ(boxes.size(), static_cast<size_t>(cycles));
  for (size_t k = 0; k < boxes.size(); ++k) EXPECT_EQ(boxes[k], static_cast<int>(k)) << "cycle " << k + 1;
  EXPECT_FALSE(pane_has(w, "Termination forced"));
}

// The close box or Exit during the cycles: the job finishes at the next cycle's hook as the finish request makes it,
// with its listing to the end and its control file rewritten line for line as the console rewrites it (the values
// differ, the lines and the comments that hold none do not), and the program ends with status 0.
TEST(Vardexw_During_The_Run, CloseBoxAndExitFinishTheJobAtTheNextCycle) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"close box", [] { K::test::close_window(0); }},
      {"Exit", [] { K::test::trigger_menu(M::Cmd_Exit); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s(std::string("during_") + std::to_string(&c - cases.data()));
    s.set_output_flag("nacl_n.pcr", 5, 4);
    ASSERT_EQ(run_console(s, "nacl_n").first, 0);
    int hooks = 0;
    Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&] {
      if (++hooks == 1) c.act();
    };
    const Window_Run w = run_window({"nacl_n"}, {});
    Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(hooks, 2);
    EXPECT_TRUE(pane_has(w, " Termination forced by user at cycle       2"));
    EXPECT_TRUE(pane_has(w, "END   Date:"));
    const auto out = lines_of(s.job("nacl_n.out")), want = lines_of(s.console("nacl_n.out"));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(masked(out.back()), masked(want.back()));
    const auto pcr = lines_of(s.job("nacl_n.pcr")), want_pcr = lines_of(s.console("nacl_n.pcr"));
    ASSERT_EQ(pcr.size(), want_pcr.size());
    for (size_t i = 0; i < pcr.size(); ++i) {
      if (want_pcr[i].rfind("!", 0) == 0 && want_pcr[i].find('=') == std::string::npos) {
        EXPECT_EQ(pcr[i], want_pcr[i]);
      }
    }
  }
}

TEST(Vardexw_Zoom, DragZoomsRightPressRestoresSmallDragAndEarlyMouseDoNothing) {
  Scratch s("zoom");
  s.set_output_flag("nacl_n.pcr", 5, 4);
  struct Limits {
    double x1, x2, y1, y2, m;
  };
  auto now = [] {
    return Limits{double(P::Plot_Xmin), double(P::Plot_Xmax), double(P::Plot_Ymin), double(P::Plot_Ymax),
                  double(P::Plot_Margin)};
  };
  std::vector<Limits> seen;
  Limits full{};
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&] { full = now(); };
  // Moves and releases reach the loop only while a press has switched them on: each message of the script goes in
  // once the one before it has been handled.
  std::vector<std::pair<int, K::Win_Message>> script = {{K::MouseMove, mouse(K::LeftButton, 0.45f, 0.6f)},
                                                        {K::MouseButUp, mouse(K::LeftButton, 0.6f, 0.9f)},
                                                        {K::MouseButDown, mouse(K::RightButton, 0.5f, 0.5f)},
                                                        {K::MouseButDown, mouse(K::LeftButton, 0.5f, 0.5f)},
                                                        {K::MouseButUp, mouse(K::LeftButton, 0.5005f, 0.5009f)},
                                                        {K::CommandRequested, command(M::Cmd_Exit)}};
  size_t next = 0;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&](int itype, const K::Win_Message&) {
    if (itype != K::MouseButUp && itype != K::MouseButDown && itype != K::MouseMove) return;
    seen.push_back(now());
    if (next < script.size()) {
      K::test::inject(script[next].first, script[next].second);
      ++next;
    }
  };
  const Window_Run w = run_window({"nacl_n"}, {{K::MouseButDown, mouse(K::LeftButton, 0.3f, 0.4f)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  ASSERT_EQ(w.code, 0);
  ASSERT_EQ(seen.size(), 6u);
  // The presentation area spans 0.15 to 0.85 of the window in both directions.
  auto px = [&](double g) { return full.x1 + (g - 0.15) / 0.7 * (full.x2 - full.x1); };
  auto py = [&](double g) {
    const double lo = full.y1 - 3.0 * full.m, hi = full.y2 + full.m;
    return lo + (g - 0.15) / 0.7 * (hi - lo);
  };
  const Limits& z = seen[2];
  const double tol = 1e-3 * (full.x2 - full.x1);
  EXPECT_NEAR(z.x1, px(0.3), tol);
  EXPECT_NEAR(z.x2, px(0.6), tol);
  EXPECT_NEAR(z.y1, py(0.4), 1e-3 * (full.y2 - full.y1));
  EXPECT_NEAR(z.y2, py(0.9), 1e-3 * (full.y2 - full.y1));
  EXPECT_FLOAT_EQ(float(z.m), 0.08f * (float(z.y2) - float(z.y1)));
  const Limits& r = seen[3];
  EXPECT_EQ(r.x1, full.x1);
  EXPECT_EQ(r.x2, full.x2);
  EXPECT_EQ(r.y2, full.y2);
  const Limits& small = seen[5];
  EXPECT_EQ(small.x1, full.x1);
  EXPECT_EQ(small.y2, full.y2);
}

TEST(Vardexw_Zoom, MouseBeforeTheFirstJobIsIgnored) {
  Scratch s("zoom_early");
  const Window_Run w = run_window({}, {{K::MouseButDown, mouse(K::LeftButton, 0.3f, 0.4f)},
                                      {K::MouseButUp, mouse(K::LeftButton, 0.6f, 0.9f)},
                                      {K::MouseButDown, mouse(K::RightButton, 0.3f, 0.4f)},
                                      {K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(P::Plot_Xmin, 0.0f);
  EXPECT_EQ(P::Plot_Xmax, 1.0f);
  EXPECT_FALSE(P::Plot_Started);
  EXPECT_TRUE(w.pane.empty());
}

}  // namespace

namespace {

TEST(Vardexw_Menu, RunWaitsForAJobEditPcrStartsTheEditorAndLoadShowsTheSeriesDialog) {
  Scratch s("menu");
  std::vector<int> run_state;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&run_state](int itype, const K::Win_Message& m) {
    if (itype == K::CommandRequested && m.value1 != M::Cmd_Exit) run_state.push_back(K::WMenuGetState(M::Cmd_Run, K::ItemEnabled));
  };
  K::test::reset();
  when_shown(101, [] { K::test::click_button(101, K::IDCANCEL); });
  const Window_Run w = run_window({}, {{K::CommandRequested, command(M::Cmd_Run)},
                                      {K::CommandRequested, command(M::Cmd_Edit_Pcr)},
                                      {K::CommandRequested, command(M::Cmd_Sequential)},
                                      {K::CommandRequested, command(M::Cmd_Load)},
                                      {K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  // Run and Edit PCR did nothing before a job; Load in the sequential mode shows the series dialog, and once it
  // has been shown Run is there for the next series.
  EXPECT_EQ(run_state, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(w.pane, (std::vector<std::string>{" =>   Sequential run of Vardex cancelled!"}));

  // After the command line's job: Run is enabled and Edit PCR starts ctlpad on the control file, without waiting.
  std::vector<K::test::Command_Record> started;
  std::string missing_editor;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&](int itype, const K::Win_Message& m) {
    if (itype == K::CommandRequested && m.value1 == M::Cmd_Normal) {
      run_state.push_back(K::WMenuGetState(M::Cmd_Run, K::ItemEnabled));
      K::test::record_commands(true, false);
    }
    if (itype == K::CommandRequested && m.value1 == M::Cmd_Edit_Pcr) {
      if (started.empty()) {
        started = K::test::commands();
        K::test::record_commands(false);
      } else {
        missing_editor = K::test::last_box().text;
      }
    }
  };
  // The second Edit PCR really starts the editor, which this machine does not have: the start failure's box.
  const Window_Run job = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Normal)},
                                                 {K::CommandRequested, command(M::Cmd_Edit_Pcr)},
                                                 {K::CommandRequested, command(M::Cmd_Edit_Pcr)},
                                                 {K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(job.code, 0);
  EXPECT_EQ(run_state.back(), 1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, "ctlpad");
  EXPECT_EQ(started[0].args, (std::vector<std::string>{"nacl_n.pcr"}));
  EXPECT_EQ(started[0].flags & K::ProcBlocked, 0);
  if (!vx::rt::file_exists("/usr/bin/ctlpad")) {
    EXPECT_EQ(missing_editor, "Cannot start the program ctlpad");
  }
}

// The NaCl series of three generated files (cells 5.6402, 5.6452, 5.6502) as job.pcr and run1..run3.dat.
void lay_out_series(const Scratch& s) {
  const std::string dir = std::string(VX_TEST_DATA_DIR) + "/engine/sequential/";
  fs::copy_file(dir + "nacl_seq.pcr", s.job("job.pcr"));
  for (int k = 1; k <= 3; ++k)
    fs::copy_file(dir + "nacl_seq" + std::to_string(k) + ".dat", s.job("run" + std::to_string(k) + ".dat"));
}

std::vector<std::string> pane_starting(const Window_Run& w, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& l : w.pane)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

TEST(Vardexw_Command_Line, SequentialSeriesRunsEachFileAndShowsItsChi2) {
  Scratch s("seq");
  lay_out_series(s);
  const std::string start = lines_of(s.job("job.pcr")).at(0);
  // The log as it stands while the window is still open, after the series.
  std::vector<std::string> log;
  bool log_open = true;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&](int, const K::Win_Message&) {
    log = lines_of(s.job("job.log"));
    log_open = vx::rt::is_open(34);
  };
  const Window_Run w = run_window({"seq", "job", "run", "1", "3", "y", "n", "n", "n", "n"},
                                  {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  // The result lines (T6,A,T60,A,G12.3) behind the pane's " => " rule.
  const std::vector<std::string> jobs = pane_starting(w, " =>       ## Vardex processing ");
  ASSERT_EQ(jobs.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const std::string& l = jobs[static_cast<size_t>(k - 1)];
    EXPECT_EQ(rtrim(l.substr(0, 63)), " =>       ## Vardex processing run" + std::to_string(k) + ".dat") << l;
    ASSERT_EQ(l.size(), 84u) << l;
    EXPECT_EQ(l.substr(63, 9), ": Chi2 = ") << l;
    EXPECT_GT(std::stod(l.substr(72)), 0.0) << l;
  }
  EXPECT_EQ(pane_starting(w, " =>  Number of processed files:"), (std::vector<std::string>{" =>  Number of processed files:       3"}));
  EXPECT_EQ(pane_starting(w, " => Normal end..."), (std::vector<std::string>{" => Normal end...Details in job.log file"}));
  // The jobs' own screen lines went to the log, not to the pane.
  EXPECT_FALSE(pane_has(w, "START Date:"));
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(log_open);
  EXPECT_EQ(log.back(), std::string(80, '-'));
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(80, '-')), 3);

  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(fs::exists(s.job("run" + std::to_string(k) + ".prf"))) << k;
  for (const char* gone : {"job.out", "job.sum"}) EXPECT_FALSE(fs::exists(s.job(gone))) << gone;
  // The starting control file is kept as it was; job.pcr now carries the last file's refinement.
  EXPECT_EQ(lines_of(s.job("job_init_save.pcr")), lines_of(std::string(VX_TEST_DATA_DIR) + "/engine/sequential/nacl_seq.pcr"));
  EXPECT_EQ(lines_of(s.job("job.pcr")).at(0), start);
  EXPECT_NE(lines_of(s.job("job.pcr")), lines_of(s.job("job_init_save.pcr")));
  EXPECT_FALSE(pane_has(w, "Press <Enter>"));
  EXPECT_EQ(M::State.Sequential_Command, "");
}

// The window's text has no closing-prompt letter: what follows the five flags is the counter's start.
TEST(Vardexw_Command_Line, SequentialCounterStartFollowsTheFlags) {
  Scratch s("seqcount");
  lay_out_series(s);
  const Window_Run w = run_window({"seq", "job", "run", "2", "3", "ynnnn", "5"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(pane_starting(w, " =>       ## Vardex processing ").size(), 2u);
  EXPECT_EQ(pane_starting(w, " =>  Number of processed files:"), (std::vector<std::string>{" =>  Number of processed files:       7"}));
  EXPECT_FALSE(pane_has(w, "Press <Enter>"));
  EXPECT_TRUE(fs::exists(s.job("run2.prf")));
  EXPECT_FALSE(fs::exists(s.job("run1.prf")));
  EXPECT_EQ(M::State.Sequential_Command, "5");
}

// Zero-filled names are found at their width, and a series may run downward.
TEST(Vardexw_Command_Line, SequentialNamingAndDirection) {
  struct Case {
    const char* first;
    const char* last;
    std::vector<std::string> names;  // the data files, file k of the series for each
    std::vector<std::string> order;  // the files in the order the pane shows them
  };
  const std::vector<Case> cases = {{"1", "3", {"run001", "run002", "run003"}, {"run001", "run002", "run003"}},
                                   {"3", "2", {"run1", "run2", "run3"}, {"run3", "run2"}}};
  const std::string dir = std::string(VX_TEST_DATA_DIR) + "/engine/sequential/";
  for (const Case& c : cases) {
    Scratch s("seqnames");
    fs::copy_file(dir + "nacl_seq.pcr", s.job("job.pcr"));
    for (size_t k = 0; k < c.names.size(); ++k)
      fs::copy_file(dir + "nacl_seq" + std::to_string(k + 1) + ".dat", s.job(c.names[k] + ".dat"));
    const Window_Run w = run_window({"seq", "job", "run", c.first, c.last, "y", "n", "n", "n", "n"},
                                    {{K::CommandRequested, command(M::Cmd_Exit)}});
    EXPECT_EQ(w.code, 0) << c.first;
    std::vector<std::string> shown;
    for (const std::string& l : pane_starting(w, " =>       ## Vardex processing ")) shown.push_back(l.substr(31, l.find(".dat") - 31));
    EXPECT_EQ(shown, c.order) << c.first;
    for (const std::string& n : c.order) EXPECT_TRUE(fs::exists(s.job(n + ".prf"))) << n;
  }
}

// A job that stops ends the program with status 1; the lines of the files done before it still reach the pane.
TEST(Vardexw_Command_Line, AJobThatStopsEndsTheSeriesWithItsLinesOnThePane) {
  Scratch s("seqstop");
  lay_out_series(s);
  write_text(s.job("run2.dat"), "10.000 0.050 100.000  broken\n  12.0  abc\n");
  const Window_Run w = run_window({"seq", "job", "run", "1", "3", "nnnnn"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 1);
  EXPECT_EQ(pane_starting(w, " =>       ## Vardex processing run1.dat").size(), 1u);
  EXPECT_EQ(pane_starting(w, " =>       ## Vardex processing ").size(), 1u);
  EXPECT_TRUE(pane_starting(w, " => Normal end").empty());
  EXPECT_FALSE(fs::exists(s.job("run3.prf")));
}

TEST(Vardexw_Command_Line, MalformedSequentialTextStopsWithStatusOne) {
  Scratch s("seqbad");
  lay_out_series(s);
  const Window_Run w = run_window({"seq", "job", "run", "one", "three"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 1);
  EXPECT_EQ(pane_starting(w, " =>   ==> Error in command line!"),
            (std::vector<std::string>{" =>   ==> Error in command line! cmd_line=job run one three"}));
  EXPECT_FALSE(fs::exists(s.job("job.log")));
  EXPECT_FALSE(fs::exists(s.job("run1.prf")));
}

TEST(Vardexw_Command_Line, AControlFileThatCannotBeOpenedStartsNoJob) {
  Scratch s("missing");
  std::string box;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&box](int, const K::Win_Message&) {
    if (box.empty()) box = K::test::last_box().text;
  };
  const Window_Run w = run_window({"absent"}, {{K::CommandRequested, command(M::Cmd_Normal)},
                                               {K::CommandRequested, command(M::Cmd_Run)},
                                               {K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(box, "! Error opening the absent.pcr file !");
  EXPECT_TRUE(w.pane.empty());
}

TEST(Vardexw_Command_Line, AFatalErrorOfTheJobEndsWithItsBoxAndStatusOne) {
  Scratch s("fatal");
  fs::remove(s.job("nacl_n.dat"));
  const Window_Run w = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 1);
  EXPECT_TRUE(pane_has(w, "START Date:"));
  EXPECT_FALSE(pane_has(w, "END   Date:"));
}

TEST(Vardexw_Plot_Limits, DegenerateLimitsDrawNothing) {
  K::test::reset();
  K::WindowOpen("Vardex Program", 300, 200);
  K::WindowOpenChild(Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Plot_Window, "Vardex Plot", 200, 150);
  struct Case {
    float x1, x2, y1, y2;
  };
  for (const Case& c : std::vector<Case>{{3.4e38f, -3.4e38f, 0.0f, -1e10f}, {10.0f, 10.0f, 0.0f, 5.0f}, {10.0f, 20.0f, 5.0f, 5.0f}}) {
    P::Reset_Plot_State();
    P::Zoom_To(c.x1, c.x2, c.y1, c.y2);
    EXPECT_TRUE(P::Plot_Limits_Degenerate());
    P::Set_Plot_Units();
    P::Draw_Progress_Plot();
    EXPECT_EQ(P::Plot_Bitmap, 0);
  }
  P::Reset_Plot_State();
  Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Plot_Window = 0;
  K::test::reset();
}

// The observed set drawn once per job and copied under each cycle's curves gives the picture a fresh drawing gives;
// new limits draw it again.
TEST(Vardexw_Plot_Limits, TheKeptObservedSetGivesTheFreshPicture) {
  Scratch s("layer");
  int compared = 0, differing = 0;
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&] {
    if (P::Plot_Bitmap <= 0) return;
    const QImage kept = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
    const float x0 = P::Plot_Xmin;
    Vardexw_Test_Access::values<P::Plot_Store>().Plot_Xmin = x0 + 0.5f * (P::Plot_Xmax - x0);
    P::Draw_Progress_Plot();
    const QImage zoomed = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
    Vardexw_Test_Access::values<P::Plot_Store>().Plot_Xmin = x0;
    P::Draw_Progress_Plot();
    const QImage fresh = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
    ++compared;
    if (kept != fresh || zoomed == fresh) ++differing;
  };
  const Window_Run w = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  EXPECT_GE(compared, 2);
  EXPECT_EQ(differing, 0);
}

}  // namespace
