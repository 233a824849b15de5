// The efficiency files and their correction of every profile, and dialog 159 with its shifts, multipliers and totals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_efficiency.hpp"
#include "vanex_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_test;
namespace E = vanex_efficiency;
namespace fs = std::filesystem;

// Runs the efficiency correction and the multiply-and-shift dialog against scripted answers, then
// checks profiles, totals, messages and the saved file. Answers and dialog steps are queued before
// the call that consumes them, since that call does not return until its dialog has ended. Files
// are written under relative names, so each test first moves into a temporary folder, which is
// left and deleted when the test ends. The shift and multiplier totals are shared state that
// outlives closing the profiles, so tests that need neutral totals must reset them.
struct Working_Folder {
  fs::path before = fs::current_path();
  std::string dir;
  Working_Folder() {
    std::string t = (fs::temp_directory_path() / "vanex_efficiency_XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of t
    // rather than a constant path.
    dir = ::mkdtemp(t.data());
    fs::current_path(dir);
  }
  ~Working_Folder() {
    // The process leaves the folder before deleting it, so that later tests do not start in a
    // removed directory.
    fs::current_path(before);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    fs::remove_all(dir, ec);
  }
  std::string put(const std::string& name, const std::string& text) const {
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before its path is handed out.
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  }
};

// Newlines are dropped and a final newline adds no extra element. A missing file gives an empty
// vector, so callers check the size before indexing.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> v;
  for (std::string s; std::getline(f, s);) v.push_back(s);
  return v;
}

void reset_totals() {
  for (int i = 1; i <= W::Max_Profiles; ++i) {
    // Shift 0 and multiplier 1 are the neutral totals: sums start from the one, products from the
    // other.
    Vanex_Test_Access::shared().xshift_total(i) = 0.0f;
    Vanex_Test_Access::shared().ymult_total(i) = 1.0f;
  }
}

// Profiles of four points, y 10, 20, 30, 40.
void store_of(int profiles, int points = 4) {
  // With points = 0 the profiles exist but hold no points, which is what the refusal test needs.
  // The names p1.dat, p2.dat and so on reappear in the message about a zero maximum.
  for (int k = 1; k <= profiles; ++k) {
    std::vector<float> x;
    for (int i = 1; i <= points; ++i) x.push_back(static_cast<float>(i));
    add_profile("2theta", x, 1.54f, 0.0f, "p" + std::to_string(k) + ".dat");
  }
}

int apply_file(const std::string& path, vx::rt::Text<500>& msg) {
  // The answer must be queued first, because the correction asks for its file during the call.
  K::test::answer({K::test::Answer_Kind::File, 1, {path}});
  int status = 0;
  E::Apply_Efficiency_Correction(status, msg);
  return status;
}

TEST(VanexEfficiency, CorrectionDialogAndRefusals) {
  Working_Folder wf;
  fresh_window();
  vx::rt::Text<500> msg;
  // Nothing loaded: the file is still asked for and read.
  EXPECT_EQ(apply_file(wf.put("e.eff", "1 0 2\n"), msg), 0);
  EXPECT_EQ(K::test::last_file_dialog().title, "Select Eff files to open");
  EXPECT_EQ(K::test::last_file_dialog().filters, K::test::qt_filters(E::Efficiency_Filter));
  EXPECT_EQ(K::test::unanswered(), 0);

  store_of(1);
  // Taken before the failing calls and compared after the last of them, so a change made by a
  // missing file, a pipe or a cancel would show.
  const std::string print = fingerprint(1);
  EXPECT_EQ(apply_file(wf.dir + "/missing.eff", msg), -1);
  EXPECT_EQ(msg.trimmed(), "ERROR opening the file " + wf.dir + "/missing.eff");
  ::mkfifo((wf.dir + "/pipe.eff").c_str(), 0600);
  // The pipe has no writer, so an ordinary blocking open for reading would wait forever; the
  // refusal has to come without one.
  EXPECT_EQ(apply_file(wf.dir + "/pipe.eff", msg), -1) << "a pipe is no efficiency file";
  EXPECT_EQ(msg.trimmed(), "ERROR opening the file " + wf.dir + "/pipe.eff");
  K::test::answer({K::test::Answer_Kind::File, 0, {}});
  int status = 0;
  E::Apply_Efficiency_Correction(status, msg);
  EXPECT_EQ(status, 0) << "the dialog cancelled";
  EXPECT_EQ(fingerprint(1), print);

  fresh_window();
  store_of(2, 0);
  status = 0;
  // No answer is queued here: the empty profiles must be refused before the file dialog.
  E::Apply_Efficiency_Correction(status, msg);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(msg.trimmed(), "ERROR zero points in profiles!");
  EXPECT_EQ(K::test::unanswered(), 0) << "no file asked for";
}

// Runs dialog 159 with the steps given, each after the loop has served the one before; the last one ends the dialog,
// so no step is left waiting once it has returned.
struct Steps {
  std::vector<std::function<void()>> acts;
  void run(size_t k) {
    // The K::WDialog calls act on the selected dialog, so it is selected again before each step in
    // case serving the previous one changed the selection.
    K::WDialogSelect(E::Dialog_Multiply);
    acts[k]();
    // The timer returns control to the dialog's loop, so a click is handled before the next step
    // runs. It holds a plain pointer to this object, which must therefore outlive the dialog.
    if (k + 1 < acts.size()) QTimer::singleShot(10, [this, k] { run(k + 1); });
  }
};
int run_multiply(std::vector<std::function<void()>> acts, vx::rt::Text<500>& msg) {
  Steps steps{std::move(acts)};
  // Capturing steps by reference works because Multiply_Shift_Profiles returns after the dialog
  // has closed, while steps is still in scope.
  when_shown(E::Dialog_Multiply, [&steps] { steps.run(0); });
  int status = 0;
  E::Multiply_Shift_Profiles(status, msg);
  return status;
}
auto press(int button) {
  // The button is captured by value, since the click happens long after press has returned.
  return [button] { K::test::click_button(E::Dialog_Multiply, button); };
}

TEST(VanexEfficiency, MultiplyShiftApplyTwiceSaveAndTotals) {
  Working_Folder wf;
  fresh_window();
  reset_totals();
  store_of(3);
  Vanex_Test_Access::info(3).kind = "MONO";
  // A separate copy is needed because Apply changes the stored pattern in place, and a reference
  // would compare the result with itself.
  const P::Diffraction_Pattern p2 = [] {
    P::Diffraction_Pattern c;
    P::Copy_Pattern(P::Pattern(2), c);
    return c;
  }();
  vx::rt::Text<500> msg;
  vanex_window_record::clear();
  const int status = run_multiply(
      {[] {
         // Row 2 stands for profile 2; column 2 is its tick, column 3 the shift and column 4 the
         // multiplier.
         K::WGridPutCellCheckBox(E::Grid_Multiply, 2, 2, 1);
         K::WGridPutCellReal(E::Grid_Multiply, 3, 2, 0.5f);
         K::WGridPutCellReal(E::Grid_Multiply, 4, 2, 2.0f);
       },
       press(E::Button_Apply), press(E::Button_Apply), press(E::Button_Save), press(E::Button_Close)},
      msg);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(msg.trimmed(), "Cancelled");
  EXPECT_EQ(vanex_window_record::count("Plot_Current_Mode"), 2) << "one redraw per Apply";
  const P::Diffraction_Pattern& q = P::Pattern(2);
  for (int i = 1; i <= 4; ++i) {
    // Two Applies accumulate: the shift is 0.5 + 0.5 = 1 and the multiplier 2 * 2 = 4. Sigma
    // scales with the square of the multiplier, 4 per Apply and so 16 in all.
    EXPECT_FLOAT_EQ(q.x(i), p2.x(i) + 1.0f);
    EXPECT_FLOAT_EQ(q.y(i), p2.y(i) * 4.0f);
    EXPECT_FLOAT_EQ(q.sigma(i), p2.sigma(i) * 16.0f);
  }
  EXPECT_FLOAT_EQ(q.ymax, p2.ymax * 4.0f);
  EXPECT_FLOAT_EQ(q.ymin, p2.ymin * 4.0f);
  EXPECT_EQ(q.xmax, p2.xmax) << "x limits as they were";
  EXPECT_FLOAT_EQ(W::State().xshift_total(2), 1.0f);
  EXPECT_FLOAT_EQ(W::State().ymult_total(2), 4.0f);
  const std::vector<std::string> saved = lines_of("plotvane-2006.eff");
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0], "    1       0.00000       1.00000");
  // The file holds the reciprocal of the multiplier total, 1 / 4 = 0.25, next to the summed shift.
  EXPECT_EQ(saved[1], "    2       1.00000       0.25000");

  // The totals belong to the positions: closing every profile and loading others keeps them.
  fresh_window();
  // reset_totals is deliberately not called here, and two profiles now give two records.
  store_of(2);
  run_multiply({press(E::Button_Save), press(E::Button_Close)}, msg);
  const std::vector<std::string> again = lines_of("plotvane-2006.eff");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1], "    2       1.00000       0.25000");

  // Applied as an efficiency file, record i acts on point i of every profile as position i's totals.
  fresh_window();
  store_of(1);
  const std::string path = "plotvane-2006.eff";
  EXPECT_EQ(apply_file(path, msg), 0);
  EXPECT_FLOAT_EQ(P::Pattern(1).y(1), 10.0f);
  // Dividing by the efficiency 0.25 multiplies y by 4, so 20 becomes 80, and the shift moves x
  // from 2 to 3. Point 1 has the neutral record and keeps its 10.
  EXPECT_FLOAT_EQ(P::Pattern(1).y(2), 20.0f * 4.0f);
  EXPECT_FLOAT_EQ(P::Pattern(1).x(2), 2.0f + 1.0f);
}

TEST(VanexEfficiency, MultiplyDialogCases) {
  Working_Folder wf;
  vx::rt::Text<500> msg;
  // acts are the dialog steps, msg the message expected on return, and check looks at the state
  // left behind. An Apply with nothing ticked ends the dialog itself, so those cases have no Close
  // step.
  struct Case {
    std::string name;
    std::vector<std::function<void()>> acts;
    std::string msg;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"nothing ticked",
       {press(E::Button_Apply)},
       "ERROR: No profile selected to multiply",
       [] { EXPECT_EQ(vanex_window_record::count("Plot_Current_Mode"), 0); }},
      {"nothing applied, three lines",
       {press(E::Button_Save), press(E::Button_Close)},
       "Cancelled",
       [] {
         EXPECT_EQ(lines_of("plotvane-2006.eff"),
                   (std::vector<std::string>{"    1       0.00000       1.00000", "    2       0.00000       1.00000",
                                             "    3       0.00000       1.00000"}));
       }},
      {"select all takes the PRF profile too",
       {press(E::Button_Select_All),
        [] {
          // The two fields change nothing by themselves; the Set buttons that follow carry their
          // values to the ticked rows.
          K::WDialogPutReal(E::Field_Multiplier, 3.0f);
          K::WDialogPutReal(E::Field_Shift, 0.5f);
        },
        press(E::Button_Set_Multiplier), press(E::Button_Set_Shift), press(E::Button_Apply), press(E::Button_Close)},
       "Cancelled",
       [] {
         for (int i = 1; i <= 3; ++i) {
           EXPECT_FLOAT_EQ(P::Pattern(i).y(1), 30.0f) << i;
           EXPECT_FLOAT_EQ(P::Pattern(i).x(1), 1.5f) << i;
           EXPECT_FLOAT_EQ(W::State().xshift_total(i), 0.5f) << i;
           EXPECT_FLOAT_EQ(W::State().ymult_total(i), 3.0f) << i;
         }
       }},
      {"deselect all, then apply",
       {press(E::Button_Select_All), press(E::Button_Deselect_All), press(E::Button_Apply)},
       "ERROR: No profile selected to multiply",
       [] { EXPECT_FLOAT_EQ(P::Pattern(1).y(1), 10.0f); }},
      {"normalisation 100 over 50, and a maximum of 0",
       {[] { K::WDialogPutReal(E::Field_Maximum, 100.0f); }, press(E::Button_Normalize),
        [] {
          // Profile 1 has maximum 50, so its multiplier becomes 100 / 50 = 2. Profile 3 has
          // maximum 0, which cannot be divided by, and keeps 1.
          float m1 = 0.0f, m3 = 0.0f;
          K::WGridGetCellReal(E::Grid_Multiply, 4, 1, m1);
          K::WGridGetCellReal(E::Grid_Multiply, 4, 3, m3);
          EXPECT_FLOAT_EQ(m1, 2.0f);
          EXPECT_FLOAT_EQ(m3, 1.0f) << "kept";
          EXPECT_EQ(K::test::last_box().text, "The maximum of these profiles is zero: their multipliers are kept\np3.dat");
        },
        press(E::Button_Close)},
       "Cancelled",
       [] {}},
      {"letters in the cells and the fields",
       {[] {
          K::WGridPutCellCheckBox(E::Grid_Multiply, 2, 1, 1);
          K::WGridPutCellString(E::Grid_Multiply, 3, 1, "abc");
          K::WGridPutCellReal(E::Grid_Multiply, 4, 1, 2.0f);
          K::WGridPutCellCheckBox(E::Grid_Multiply, 2, 3, 1);
          K::WGridPutCellReal(E::Grid_Multiply, 3, 3, 0.25f);
          K::WGridPutCellString(E::Grid_Multiply, 4, 3, "zz");
          K::WDialogPutString(E::Field_Shift, "x1");
        },
        press(E::Button_Set_Shift), press(E::Button_Apply), press(E::Button_Close)},
       "Cancelled",
       [] {
         // An unreadable shift counts as 0 and an unreadable multiplier as 1, while the other cell
         // of the row still applies. Profile 3 keeps its shift of 0.25, so Set Shift with letters
         // in its field left the cells alone.
         EXPECT_FLOAT_EQ(P::Pattern(1).x(1), 1.0f);
         EXPECT_FLOAT_EQ(P::Pattern(1).y(1), 20.0f);
         EXPECT_FLOAT_EQ(W::State().xshift_total(1), 0.0f);
         EXPECT_FLOAT_EQ(W::State().ymult_total(1), 2.0f);
         EXPECT_FLOAT_EQ(P::Pattern(3).x(1), 1.25f);
         EXPECT_FLOAT_EQ(P::Pattern(3).y(1), 10.0f);
         EXPECT_FLOAT_EQ(P::Pattern(3).sigma(1), 15.0f);
         EXPECT_FLOAT_EQ(W::State().xshift_total(3), 0.25f);
         EXPECT_FLOAT_EQ(W::State().ymult_total(3), 1.0f);
       }},
      {"a multiplier of 0 saved as efficiency 0",
       {[] {
          K::WGridPutCellCheckBox(E::Grid_Multiply, 2, 1, 1);
          // A multiplier of 0 has no reciprocal, so the file gets 0 in its place.
          K::WGridPutCellReal(E::Grid_Multiply, 4, 1, 0.0f);
        },
        press(E::Button_Apply), press(E::Button_Save), press(E::Button_Close)},
       "Cancelled",
       [] { EXPECT_EQ(lines_of("plotvane-2006.eff")[0], "    1       0.00000       0.00000"); }},
      {"a file that cannot be replaced",
       {[] {
          // A directory that is not empty occupies the file's name, so neither writing nor a plain
          // replacement can succeed. The dialog stays open after the error, as the later Close
          // shows.
          fs::create_directories("plotvane-2006.eff/keep");
          K::test::answer_box(1);
        },
        press(E::Button_Save),
        [] { EXPECT_EQ(K::test::last_box().text, "Unable to write the file plotvane-2006.eff"); },
        press(E::Button_Close)},
       "Cancelled",
       [] { EXPECT_TRUE(fs::is_directory("plotvane-2006.eff/keep")); }},
      {"exposures redraw",
       {[] {
          K::Win_Message m;
          m.win = 0;
          K::test::inject(K::Expose, m);
          K::test::inject(K::Expose, m);
        },
        press(E::Button_Close)},
       "Cancelled",
       [] { EXPECT_EQ(vanex_window_record::count("Plot_Current_Mode"), 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // The cases share one folder, so a file or directory left by the previous case is removed
    // first.
    fs::remove_all("plotvane-2006.eff", ec);
    fresh_window();
    reset_totals();
    store_of(3);
    Vanex_Test_Access::info(2).kind = "PRF";
    Vanex_Test_Access::pattern(3).ymax = 0.0f;
    // The case name selects this setup, so renaming the case without changing the search text
    // would lose the maximum of 50 and the answer to the box.
    if (c.name.find("normalisation") != std::string::npos) {
      Vanex_Test_Access::pattern(1).ymax = 50.0f;
      K::test::answer_box(1);
    }
    // Cleared after the setup, so that the redraw counts cover the dialog alone.
    vanex_window_record::clear();
    EXPECT_EQ(run_multiply(c.acts, msg), -1);
    EXPECT_EQ(msg.trimmed(), c.msg);
    c.check();
    // An answer left over would be taken by the next case.
    EXPECT_EQ(K::test::unanswered(), 0);
  }
}

}  // namespace
