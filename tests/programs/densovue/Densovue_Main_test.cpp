// The viewer's frame: the start without a file (title picture, menu states, date), the command-line file and its
// kinds, a real run of fourier and a failed one after it, the listing window, Open of every kind, and the exit.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "rt/clock.hpp"
#include "programs/densovue/densovue_map_support.hpp"

namespace {

using namespace densovue_test;

// One fixture serves a whole test, so the tests that loop over cases call the same reset again at
// the top of each round; otherwise recorded boxes, commands and queued answers of one case would
// reach the next.
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override { K::test::reset(); }
  void TearDown() override { K::test::reset(); }
};

// Both lists are read one after the other into one vector, and the expected state then follows
// from the index alone: the six ids here must give 0, the seven of the next list 1.
const std::vector<int> Start_Disabled = {M::Menu_Edit, M::Menu_Calculations, M::Cmd_Plot, M::Cmd_Save,
                                         M::Cmd_Fourier_Program, M::Cmd_Output_Fourier};
const std::vector<int> Start_Enabled = {M::Cmd_New, M::Cmd_Open, M::Cmd_Print_File, M::Cmd_Exit,
                                        M::Cmd_Help, M::Cmd_About, M::Cmd_Quit};

TEST_F(Viewer, StartWithoutFileShowsTheTitlePictureTheStartMenuStatesAndTheDate) {
  Scratch s("start");
  std::vector<K::test::Primitive_Record> texts;
  std::vector<std::pair<int, int>> states;
  std::string date, folder;
  int width = 0, height = 0;
  // The closing callback copies what it needs out of the running viewer; the checks after the
  // return work only on these copies.
  const int code = run_viewer({}, {{K::CommandRequested, command(M::Cmd_Quit)}}, {}, [&] {
    for (const auto& p : K::test::primitives(K::TargetWindow, 0))
      if (p.kind == "text") texts.push_back(p);
    for (int c : Start_Disabled) states.emplace_back(c, K::WMenuGetState(c, K::ItemEnabled));
    for (int c : Start_Enabled) states.emplace_back(c, K::WMenuGetState(c, K::ItemEnabled));
    date = status_text(3);
    folder = vx::rt::current_folder();
  });
  EXPECT_EQ(code, 0);
  struct Want {
    const char* text;
    double x, y, char_width, char_height;
    int style;
  };
  const std::vector<Want> want = {{"Densovue Program 04.06", 0.5, 0.6, 0.04, 0.1, K::TextItalic | K::TextBold},
                                  {"A graphical tool for Fourier Maps", 0.5, 0.5, 0.018, 0.05, K::TextBold},
                                  {"(X-ray & Neutron Data)", 0.5, 0.45, 0.018, 0.05, K::TextBold}};
  // An assertion that stops the test, because texts[0] is used right below to work back to the
  // window size.
  ASSERT_EQ(texts.size(), want.size());
  // The area as it was when the picture was drawn, from the first text's cell (a tenth of the height, 4 % of the
  // width); the other places and sizes follow from it.
  height = static_cast<int>(std::lround(texts[0].text_height / 0.1));
  // With a window 800 wide the first text's cell is 32, and 32 / 0.04 gives 800 again; rounding
  // absorbs the floating point error of the division.
  width = static_cast<int>(std::lround(texts[0].text_width / 0.04));
  ASSERT_GT(height, 100);
  ASSERT_GT(width, 100);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(texts[i].text, want[i].text);
    EXPECT_EQ(texts[i].family, K::FontMono);
    EXPECT_EQ(texts[i].text_style, want[i].style);
    EXPECT_EQ(texts[i].colour, 255 * 65536);  // blue
    ASSERT_GE(texts[i].points.size(), 2u);
    EXPECT_NEAR(texts[i].points[0], want[i].x * width, 2.0);
    // The wanted y runs from the bottom edge, the recorded points from the top: 0.6 in a height of
    // 500 is expected at (1 - 0.6) * 500 = 200.
    EXPECT_NEAR(texts[i].points[1], (1.0 - want[i].y) * height, 2.0);
    EXPECT_NEAR(texts[i].text_height, want[i].char_height * height, 1.0);
    EXPECT_NEAR(texts[i].text_width, want[i].char_width * width, 1.0);
  }
  for (size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i].second, i < Start_Disabled.size() ? 0 : 1) << "command " << states[i].first;
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  char expected[32];
  std::snprintf(expected, sizeof expected, "Date: %2d-%2d-%4d", now.day, now.month, now.year);
  EXPECT_EQ(date, expected);
  // Six characters of "Date: " and ten of day, month and year. The numbers are padded with blanks,
  // so the length is the same for one-digit and two-digit days.
  EXPECT_EQ(date.size(), 16u);
  EXPECT_EQ(M::date_text(5, 3, 2007), "Date:  5- 3-2007");
  // No last-folder file: the start folder stays.
  EXPECT_EQ(folder, s.job().substr(0, s.job().size() - 1));
}

TEST_F(Viewer, CommandLineFileByKind) {
  Scratch s("args");
  s.copy_job("cubic", "job.inp");
  // A second copy under a name in capitals: "job" has to gain its ".inp", while "JOB.INP" has to
  // reach fourier with its case untouched.
  s.copy_job("cubic", "JOB.INP");
  write_text(s.job("job.xyz"), "x\n");
  // This file exists although it is refused, so the box must come from the kind of the name, here
  // one with two dots, and not from a missing file.
  write_text(s.job("a.b.inp"), "x\n");
  struct Case {
    std::string arg;
    std::string box;               // blank: none
    std::string run;               // the one argument fourier is given; blank: not run
    std::vector<std::string> calls;
  };
  // A name of 151 characters that no file has; it must end in the same "not found" box as a short
  // one. Only its first 20 characters go into the trace.
  const std::string long_name(151, 'x');
  const std::vector<Case> cases = {
      {"job", "", "job.inp", {"plot_fourier_map"}},
      {"JOB.INP", "", "JOB.INP", {"plot_fourier_map"}},
      {"job.xyz", "Input file type is unknown", "", {}},
      {"a.b.inp", "Input file type is unknown", "", {}},
      {"nothing", "Input Control File Not Found", "", {}},
      {long_name, "Input Control File Not Found", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg.substr(0, 20));
    K::test::reset();
    // The commands are recorded, yet the map file is looked for on disk below, so in this test the
    // recorded fourier also has to do its work.
    K::test::record_commands(true, true);
    std::vector<std::string> calls;
    bool error = false;
    run_viewer({c.arg}, {{K::CommandRequested, command(M::Cmd_Quit)}}, {}, [&] {
      calls = Plot_Calls;
      error = session().state.error_flag;
    });
    EXPECT_EQ(calls, c.calls);
    // The error flag must be up in exactly the cases that show a box, and down after a good run.
    EXPECT_EQ(error, !c.box.empty());
    if (!c.box.empty()) {
      EXPECT_EQ(K::test::last_box().text, c.box);
      EXPECT_EQ(K::test::last_box().title, "Error Message");
    }
    const auto& runs = K::test::commands();
    if (c.run.empty()) {
      EXPECT_TRUE(runs.empty());
    } else {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(fs::path(runs[0].program).filename(), "fourier");
      EXPECT_EQ(runs[0].args, std::vector<std::string>{c.run});
      // The map takes the name of the input with the part after the last dot replaced: job.inp
      // gives job.bin, JOB.INP gives JOB.bin.
      EXPECT_TRUE(fs::exists(s.job(Densovue_Files::after_last_dot(c.run, "bin"))));
    }
  }
}

// The state after each handled message, as the tests look at it.
struct Seen {
  // The menu states start at -1 so that a state never read cannot pass for 0 (disabled) or 1
  // (enabled).
  bool run_ok = false, error = false, modified = false;
  int plot = -1, fourier = -1, edit = -1, calculations = -1, output = -1;
  std::string part2, box;
  std::vector<std::string> calls;
  int nx = 0;
  size_t values = 0;
};
// Copies the session, the menu states, the second status field and the plot calls at one moment.
// It reads the live session, so it is called from the callbacks of run_viewer and not after its
// return. The box is the last one shown, which need not belong to the message just handled.
Seen seen_now() {
  Seen v;
  v.run_ok = session().state.run_ok;
  v.error = session().state.error_flag;
  v.modified = session().state.modified;
  v.plot = K::WMenuGetState(M::Cmd_Plot, K::ItemEnabled);
  v.fourier = K::WMenuGetState(M::Cmd_Fourier_Program, K::ItemEnabled);
  v.output = K::WMenuGetState(M::Cmd_Output_Fourier, K::ItemEnabled);
  v.edit = K::WMenuGetState(M::Menu_Edit, K::ItemEnabled);
  v.calculations = K::WMenuGetState(M::Menu_Calculations, K::ItemEnabled);
  v.part2 = status_text(2);
  v.box = K::test::last_box().text;
  v.calls = Plot_Calls;
  v.nx = session().instructions.grid[0];
  v.values = session().map.rho.size();
  return v;
}

// A map named on the command line is named in the status as one opened from the menu is, whatever names it holds.
TEST_F(Viewer, CommandLineMapIsNamedInTheStatus) {
  Scratch s("args_map");
  // make_map leaves job.bin in the scratch folder and also returns its bytes. The same bytes are
  // written as other.bin, so the two files differ in name only and the status can be right for
  // both only if it follows the file name.
  const std::string map = make_map(s, "cubic", "job");
  ASSERT_FALSE(map.empty());
  write_text(s.job("other.bin"), map);
  for (const std::string file : {"job.bin", "other.bin"}) {
    SCOPED_TRACE(file);
    K::test::reset();
    std::string part2;
    run_viewer({file}, {{K::CommandRequested, command(M::Cmd_Quit)}}, {}, [&] { part2 = status_text(2); });
    EXPECT_EQ(part2, "File: " + file);
  }
}

TEST_F(Viewer, RealRunThenAFailedRunLeavesTheOldMapAndSaysSo) {
  Scratch s("run");
  s.copy_job("monoclinic", "job.inp");
  // Queues one answer for the file dialog; the script holds a single Open, and the Fourier
  // commands work on the file it loaded.
  answer_file(s.job("job.inp"));
  std::vector<Seen> after;
  std::string first_map, first_listing;
  // Optional because only the callback for the second command sets it. The later assertion that
  // three commands were seen guarantees it holds a value before it is dereferenced.
  std::optional<fs::file_time_type> first_time;
  int handled = 0;
  run_viewer({},
             {{K::CommandRequested, command(M::Cmd_Open)},
              {K::CommandRequested, command(M::Cmd_Fourier_Program)},
              {K::CommandRequested, command(M::Cmd_Fourier_Program)},
              {K::CommandRequested, command(M::Cmd_Quit)}},
             [&](int itype, const K::Win_Message& m) {
               // Other messages pass through here too; counting them would shift the step numbers
               // that the branches below rely on.
               if (itype != K::CommandRequested || m.value1 == M::Cmd_Quit) return;
               ++handled;
               // Set before the snapshot, so after[0] shows a modified job; only then does the
               // cleared flag in after[1] prove that the good run reset it.
               if (handled == 1) session().state.modified = true;  // as an accepted dialog leaves it
               after.push_back(seen_now());
               if (handled == 2) {
                 // The good run's map; then the reflection file goes, and the next run can make none.
                 first_map = text_of(s.job("job.bin"));
                 first_listing = text_of(s.job("job.fout"));
                 first_time = fs::last_write_time(s.job("job.bin"));
                 // The removal comes after the snapshot and after the good files were read, so it
                 // touches only the third command. The instruction file stays, and fourier
                 // therefore starts but finds no reflections.
                 fs::remove(s.job("monoclinic.fou"));
               }
             });
  // One snapshot for the Open and one for each of the two Fourier commands; the indexes below need
  // all three.
  ASSERT_EQ(after.size(), 3u);
  // Open of the instruction file: Fourier Program enabled, Plot not.
  EXPECT_EQ(after[0].fourier, 1);
  EXPECT_EQ(after[0].plot, 0);
  EXPECT_EQ(after[0].output, 0) << "no listing before the first run";
  // The good run.
  EXPECT_TRUE(after[1].run_ok);
  EXPECT_FALSE(after[1].error);
  EXPECT_FALSE(after[1].modified);
  EXPECT_EQ(after[1].plot, 1);
  EXPECT_EQ(after[1].part2, "File: job.inp");
  EXPECT_EQ(after[1].output, 1) << "its listing can be shown";
  EXPECT_NE(first_listing.find("Fourier Program finished OK"), std::string::npos);
  EXPECT_FALSE(first_map.empty());
  // The run without reflections: its own words, nothing read or drawn, the old map as it was.
  EXPECT_FALSE(after[2].run_ok);
  EXPECT_TRUE(after[2].error);
  EXPECT_EQ(after[2].box, "Fourier Program finished in Error: see the listing");
  // The list of plot calls has not grown since the good run, so the failed run drew nothing.
  EXPECT_EQ(after[2].calls, after[1].calls);
  EXPECT_EQ(text_of(s.job("job.bin")), first_map);
  // The time is compared as well as the content, because a rewrite with identical bytes would pass
  // the comparison above.
  EXPECT_EQ(fs::last_write_time(s.job("job.bin")), *first_time);
  // The listing, unlike the map, does change: the failed run writes its own over the good one.
  EXPECT_NE(text_of(s.job("job.fout")).find("Fourier Program finished in Error"), std::string::npos);
}

TEST_F(Viewer, FourierThatCannotStartIsSaid) {
  Scratch s("nostart");
  s.copy_job("cubic", "job.inp");
  ::setenv("PATH", "/nonexistent", 1);  // the scratch folder puts PATH back
  answer_file(s.job("job.inp"));
  Seen v;
  run_viewer({}, {{K::CommandRequested, command(M::Cmd_Open)}, {K::CommandRequested, command(M::Cmd_Fourier_Program)},
                  {K::CommandRequested, command(M::Cmd_Quit)}},
             {}, [&] { v = seen_now(); });
  // A program that never started has a different message from one that ran and ended in error,
  // which points to the listing.
  EXPECT_EQ(v.box, "Error executing Fourier Calculations");
  EXPECT_TRUE(v.error);
  EXPECT_FALSE(v.run_ok);
  // With no run there is no map, so Plot stays as the Open of the instruction file left it.
  EXPECT_EQ(v.plot, 0);
}

TEST_F(Viewer, OutputFourierShowsTheListingInOneChildWindow) {
  Scratch s("listing");
  write_text(s.job("job.inp"), "titl x\n");
  // Three listings with different names set the order to be tested: job.fout first, job.out when
  // that is gone, and a file chosen in the dialog when neither is there.
  write_text(s.job("job.fout"), "the fout listing\n");
  write_text(s.job("job.out"), "the out listing\n");
  write_text(s.job("other.out"), "the chosen listing\n");
  answer_file(s.job("job.inp"));
  std::vector<std::pair<int, std::string>> shown;  // the listing window and its title, after each 40008
  auto editor_text = [](int handle) {
    QWidget* w = K::test::window_widget(handle);
    return w ? w->windowTitle().toStdString() : std::string("<none>");
  };
  // Step counter for the callback: 1 is the Open, 2 to 4 are the three listing commands, and 5 is
  // the close request that step 4 causes.
  int handled = 0;
  bool open_at_end = false;
  run_viewer({},
             {{K::CommandRequested, command(M::Cmd_Open)},
              {K::CommandRequested, command(M::Cmd_Output_Fourier)},
              {K::CommandRequested, command(M::Cmd_Output_Fourier)},
              {K::CommandRequested, command(M::Cmd_Output_Fourier)}},
             [&](int itype, const K::Win_Message& m) {
               if (itype != K::CommandRequested && itype != K::CloseRequest) return;
               if (m.value1 == M::Cmd_Quit) return;
               ++handled;
               // Only steps 2 to 4 go on to the listing checks; the Open and the close request
               // leave here.
               if (itype != K::CommandRequested || handled == 1) {
                 if (handled == 5) {
                   // The close box of the listing: the window goes, the program goes on.
                   open_at_end = K::test::window_widget(0) != nullptr;
                   EXPECT_EQ(session().state.listing_window, -1);
                   // The script has no Quit of its own. It is sent from here, so the program ends
                   // only after the close request has been handled and checked.
                   K::test::inject(K::CommandRequested, command(M::Cmd_Quit));
                 }
                 return;
               }
               shown.emplace_back(session().state.listing_window, session().state.output_file);
               EXPECT_EQ(editor_text(session().state.listing_window), "View of calculations");
               // Each step prepares the next one: with job.fout gone, the following command must
               // fall back to job.out.
               if (handled == 2) fs::remove(s.job("job.fout"));
               if (handled == 3) {
                 fs::remove(s.job("job.out"));
                 // Now neither default listing exists, so the last command has to ask, and this is
                 // the answer it gets.
                 answer_file(s.job("other.out"));
               }
               if (handled == 4) K::test::close_window(session().state.listing_window);
             });
  ASSERT_EQ(shown.size(), 3u);
  // A real child window has a handle above 0, since 0 is the main window and -1 means no listing
  // is open. The next two checks want this same handle, so the window is reused and not opened
  // again.
  EXPECT_GT(shown[0].first, 0);
  EXPECT_EQ(shown[1].first, shown[0].first);
  EXPECT_EQ(shown[2].first, shown[0].first);
  EXPECT_EQ(shown[0].second, "job.fout");
  EXPECT_EQ(shown[1].second, "job.out");
  // Only the file name is compared here, as the dialog was answered with a full path; the two
  // defaults above are held as bare names.
  EXPECT_EQ(fs::path(shown[2].second).filename(), "other.out");
  EXPECT_EQ(K::test::last_file_dialog().title, "Load Output Fourier File");
  EXPECT_TRUE(open_at_end);
}

TEST_F(Viewer, OpenOfEachKindLoadsItsMapAndSetsTheMenus) {
  Scratch s("open");
  // A map of fourier's for the binary and the section input; a text map of its own values.
  const std::string map = make_map(s, "cubic", "job");
  ASSERT_FALSE(map.empty());
  write_text(s.job("sec.asc"), "x\n");
  // The text of sec.asc holds no map at all, so the grid and density expected for it can come only
  // from this file of the same name beside it.
  write_text(s.job("sec.bin"), map);
  // A grid of 4 by 4 by 4 needs exactly 64 values; its size differs from the 16 of the other map,
  // which shows that this file was the one read.
  write_text(s.job("tmap.map"), text_map("text map", 4, 4, 4, std::vector<float>(64, 1.5f)));
  struct Case {
    const char* file;
    std::vector<std::string> calls;
    int fourier, plot;
    const char* part2;
    int nx;          // the grid's first dimension after the open
    size_t values;   // the loaded density's size (0: none loaded)
  };
  // An instruction file enables the Fourier run and draws nothing; the three map kinds do the
  // reverse, with one draw each. The grid of 16 in each direction gives 16 * 16 * 16 = 4096
  // values.
  const std::vector<Case> cases = {
      {"job.inp", {}, 1, 0, "File: job.inp", 16, 0},
      {"job.bin", {"plot_fourier_map"}, 0, 1, "File: job.bin", 16, 4096},
      {"sec.asc", {"plot_fourier_map"}, 0, 1, "File: sec.asc", 16, 4096},
      {"tmap.map", {"plot_fourier_map"}, 0, 1, "File: tmap.map", 4, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    K::test::reset();
    answer_file(s.job(c.file));
    Seen v;
    run_viewer({}, {{K::CommandRequested, command(M::Cmd_Open)}, {K::CommandRequested, command(M::Cmd_Quit)}}, {},
               [&] { v = seen_now(); });
    EXPECT_EQ(v.calls, c.calls);
    EXPECT_EQ(v.fourier, c.fourier);
    EXPECT_EQ(v.plot, c.plot);
    EXPECT_EQ(v.edit, 1);
    EXPECT_EQ(v.calculations, 1);
    EXPECT_EQ(v.part2, c.part2);
    EXPECT_FALSE(v.error) << v.box;
    EXPECT_EQ(v.nx, c.nx);
    // A row with 0 leaves the density size unchecked; this applies to job.inp only.
    if (c.values > 0) { EXPECT_EQ(v.values, c.values); }
  }
}

TEST_F(Viewer, CancelledOpenBlanksTheFolderKeepsTheJobAndShowsAMapAgain) {
  Scratch s("cancel");
  ASSERT_FALSE(make_map(s, "cubic", "job").empty());
  answer_file(s.job("job.bin"));
  // The answers are used in the order they are queued: the first Open gets job.bin, the second is
  // cancelled.
  cancel_file();
  std::vector<Seen> after;
  std::vector<std::string> work_dirs, binaries;
  run_viewer({},
             {{K::CommandRequested, command(M::Cmd_Open)},
              {K::CommandRequested, command(M::Cmd_Open)},
              {K::CommandRequested, command(M::Cmd_Quit)}},
             [&](int itype, const K::Win_Message& m) {
               if (itype != K::CommandRequested || m.value1 == M::Cmd_Quit) return;
               after.push_back(seen_now());
               work_dirs.push_back(session().state.work_dir);
               binaries.push_back(session().state.binary_file);
             });
  ASSERT_EQ(after.size(), 2u);
  EXPECT_FALSE(work_dirs[0].empty());
  // The cancel empties the folder but leaves the name of the binary file and the status text, so
  // the job remains loaded.
  EXPECT_EQ(work_dirs[1], "");
  EXPECT_EQ(binaries[1], "job.bin");
  EXPECT_EQ(after[1].part2, "File: job.bin");
  // The calls add up over the run: one draw from the Open and one more after the cancel.
  EXPECT_EQ(std::count(after[1].calls.begin(), after[1].calls.end(), "plot_fourier_map"), 2);
}

TEST_F(Viewer, ExitAsksAboutModificationsThenSettingsAndWritesTheLastFolder) {
  Scratch s("exit");
  struct Case {
    const char* what;
    bool close_box;
    int first, second;  // answers: 1 Yes, 2 No
    bool wrote_instructions, wrote_settings;
  };
  const std::vector<Case> cases = {{"No to both", false, 2, 2, false, false},
                                   {"Yes, then No", false, 1, 2, true, false},
                                   {"No, then Yes", false, 2, 1, false, true},
                                   {"the close box", true, 1, 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings and the last-folder file of the previous round must go, as their presence after
    // the run is taken as proof that this round wrote them.
    fs::remove_all(s.home(".vxsu"));
    fs::remove(s.home(".densovue_dir"));
    K::test::reset();
    fs::remove(s.job("exit.inp"));
    K::test::answer_box(c.first);
    // The answers are queued in the order of the questions. A Yes to saving the modifications
    // brings two file dialogs, for the .inp and the .fou file, before the question about the
    // settings; a No brings none.
    if (c.wrote_instructions) {
      answer_file(s.job("exit.inp"));
      answer_file(s.job("exit.fou"));
    }
    K::test::answer_box(c.second);
    std::vector<std::string> calls;
    std::string last_question;
    int code = run_viewer({}, {{K::Expose, K::Win_Message{}}},
                          [&](int itype, const K::Win_Message&) {
                            // The first repaint serves as the hook: by then the viewer is up, so
                            // the two flags can be set in its live session before the exit is
                            // asked for.
                            if (itype != K::Expose) return;
                            session().state.modified = true;
                            session().state.settings_changed = true;
                            // The close box must lead through the same questions as the Exit
                            // command, which is why its row expects the same files as "Yes, then
                            // No".
                            if (c.close_box) K::test::close_window(0);
                            else K::test::inject(K::CommandRequested, command(M::Cmd_Exit));
                          },
                          [&] {
                            calls = Plot_Calls;
                            last_question = K::test::last_box().text;
                          });
    EXPECT_EQ(code, 0);
    // Every queued answer was used, so neither question was skipped and no file dialog was left
    // out.
    EXPECT_EQ(K::test::unanswered(), 0);
    EXPECT_EQ(last_question, "Do you want to save the present settings?");
    EXPECT_EQ(fs::exists(s.job("exit.inp")), c.wrote_instructions);
    EXPECT_EQ(fs::exists(s.home(".vxsu/densovue.set")), c.wrote_settings);
    ASSERT_TRUE(fs::exists(s.home(".densovue_dir")));
    // The folder is written without its closing separator and with a line end, and this holds for
    // every combination of answers, not just when something was saved.
    EXPECT_EQ(text_of(s.home(".densovue_dir")), s.job().substr(0, s.job().size() - 1) + "\n");
  }
}

TEST_F(Viewer, HelpFromTheMenuAndFromAnyDialogsHelpButtonAndTheTitleRedrawn) {
  Scratch s("help");
  fs::create_directories(s.vardex("Html"));
  write_text(s.vardex("Html/fourier.html"), "<html></html>\n");
  // Here it is enough to record the command; the checks look only at the argument it was given.
  K::test::record_commands(true, false);
  K::Win_Message help_button;
  // The message is built by hand and no dialog is opened by the script, so the help must depend on
  // the button's id and not on a particular dialog being present.
  help_button.win = 107;
  help_button.dialog = true;
  help_button.value1 = M::Help_Button;
  K::Win_Message resize;
  resize.nx = 400;
  resize.ny = 300;
  std::vector<size_t> texts_after;
  run_viewer({},
             {{K::CommandRequested, command(M::Cmd_Help)},
              {K::PushButton, help_button},
              {K::Resize, resize},
              {K::Expose, K::Win_Message{}},
              {K::CommandRequested, command(M::Cmd_Quit)}},
             [&](int itype, const K::Win_Message&) {
               // Counted after a resize or a repaint only, the two messages that must redraw the
               // title.
               if (itype != K::Resize && itype != K::Expose) return;
               size_t n = 0;
               for (const auto& p : K::test::primitives(K::TargetWindow, 0)) n += p.kind == "text" ? 1 : 0;
               texts_after.push_back(n);
             });
  const auto& runs = K::test::commands();
  ASSERT_EQ(runs.size(), 2u);
  // The menu command and the dialog button must both lead to the same page.
  for (const auto& r : runs) EXPECT_EQ(r.args, std::vector<std::string>{s.vardex("Html/fourier.html")});
  // Each repaint and resize draws the picture anew: three texts, not three more each time.
  ASSERT_GE(texts_after.size(), 2u);
  for (size_t n : texts_after) EXPECT_EQ(n, 3u);
}

TEST_F(Viewer, PrintFileAsksForTheFileAndThePrintOptions) {
  Scratch s("print");
  write_text(s.job("job.fout"), " the listing to print\n");
  // The value is the answer to the print options box: 1 prints, 0 gives up and must leave no file.
  for (int options : {1, 0}) {
    SCOPED_TRACE(options);
    K::test::reset();
    // A file left from the round with 1 would make the round with 0 fail, so it is removed first.
    fs::remove(s.job("printed.pdf"));
    K::test::printer_file(s.job("printed.pdf"));
    answer_file(s.job("job.fout"));
    K::test::answer_box(options);
    run_viewer({}, {{K::CommandRequested, command(M::Cmd_Print_File)}, {K::CommandRequested, command(M::Cmd_Quit)}});
    EXPECT_EQ(K::test::last_file_dialog().title, "Print Fourier Files");
    EXPECT_EQ(K::test::unanswered(), 0);
    // The size is asked for only if the file exists, since file_size throws on a missing one; an
    // empty file counts as not printed.
    EXPECT_EQ(fs::exists(s.job("printed.pdf")) && fs::file_size(s.job("printed.pdf")) > 0, options == 1);
    K::test::printer_file("");
  }
}

TEST_F(Viewer, OpenOfAFileThatCannotBeTakenSaysSoAndKeepsTheLoadedJob) {
  Scratch s("badopen");
  ASSERT_FALSE(make_map(s, "cubic", "good").empty());
  write_text(s.job("odd.xyz"), "x\n");
  write_text(s.job("a.b.inp"), "x\n");
  // Names that exist but cannot be opened as files (even by root): sockets.
  for (const char* d : {"bad.inp", "bad.bin", "bad.asc", "bad.map"}) {
    // Binding a socket to a path creates an entry in the folder that stays after the descriptor is
    // closed, so the name is found but opening it as a file fails.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = s.job(d);
    // The path must be shorter than the fixed array of the address, not equal to it, because the
    // copy below takes the closing zero too.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  struct Case {
    const char* file;
    const char* box;
  };
  const std::vector<Case> cases = {{"odd.xyz", "Input file type is unknown"},
                                   {"a.b.inp", "Input file type is unknown"},
                                   {"bad.inp", "Error opening the input file"},
                                   {"bad.bin", "Error opening the binary file"},
                                   {"bad.asc", "Error opening the ASC file"},
                                   {"bad.map", "Error opening the MAP file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    K::test::reset();
    // The good map is opened first and the bad file second, so each case starts with a loaded job
    // that the failure could damage.
    answer_file(s.job("good.bin"));
    answer_file(s.job(c.file));
    std::vector<Seen> after;
    std::vector<std::string> binaries;
    run_viewer({}, {{K::CommandRequested, command(M::Cmd_Open)}, {K::CommandRequested, command(M::Cmd_Open)},
                    {K::CommandRequested, command(M::Cmd_Quit)}},
               [&](int itype, const K::Win_Message& m) {
                 if (itype != K::CommandRequested || m.value1 == M::Cmd_Quit) return;
                 after.push_back(seen_now());
                 binaries.push_back(session().state.binary_file);
               });
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].box, c.box);
    EXPECT_TRUE(after[1].error);
    // The failed Open reports its error but must not put its own name in place of the loaded one,
    // neither in the session nor in the status, and Plot stays enabled for the old map.
    EXPECT_EQ(binaries[1], "good.bin");
    EXPECT_EQ(after[1].part2, "File: good.bin");
    EXPECT_EQ(after[1].plot, 1);
    // Nothing of the failed file was read or drawn.
    EXPECT_EQ(after[1].calls, after[0].calls);
  }
}

}  // namespace
