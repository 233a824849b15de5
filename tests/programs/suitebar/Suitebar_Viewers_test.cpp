// The result viewers: the first existing file of each viewer's list, the numbered Fourier inputs, the "_new" rules of
// the plotting program and VESTA, and what interactive and non-interactive calls do without a file.
#include <gtest/gtest.h>

#include "Suitebar_Viewers.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"

namespace {

using namespace suitebar_test;
namespace SV = Suitebar_Viewers;

// Each test lays out a job folder with fresh_job, calls the viewer functions and compares the
// recorded commands with the expected ones. A recorded command reads "program|file", or the
// program's name alone when no file was passed. The choice of file rests on which names exist, so
// the files are created empty. The calls' bool argument separates interactive use from the run
// after a refinement, and the recorded boxes show which calls complained.
class SuitebarViewers : public ::testing::Test {};

void fresh_job(const Scratch& s, const std::string& code, const std::vector<std::string>& files) {
  // The folder is emptied first because a file left from the case before could come earlier in a
  // viewer's list and be chosen. fs::remove throws on a folder that is not empty, so the job
  // folder may hold only files and empty folders.
  for (const auto& f : fs::directory_iterator(s.job())) fs::remove(f.path());
  for (const std::string& f : files) write_text(s.job(f), "");
  SS::session().job.code = code;
  // A new record starts here, so recorded() afterwards gives only the commands of this job.
  K::test::record_commands(true, false);
}

TEST_F(SuitebarViewers, EachViewerTakesTheFirstFileOfItsList) {
  Scratch s("lists");
  // The program's name in the expected "VESTA|..." commands comes from this setting.
  SS::session().settings.vesta = "VESTA";
  struct Case {
    const char* what;
    std::string code;
    std::vector<std::string> files;
    // A plain function pointer, so the lambdas in the table can capture nothing; each one only
    // fixes the interactive argument of its viewer.
    void (*open)();
    std::vector<std::string> want;
  };
  // A code ending in "_new" also looks at its base: "abc_new" finds abc_NP01.prf, but abc.prf wins
  // when both exist. VESTA takes the base's abc.vesta only with abc.cif beside it; with abc.vesta
  // alone it is given abc_new.vesta, which is not in the folder. The last code has 205 characters,
  // among them a semicolon, a dollar sign and brackets, and has to arrive whole and unchanged.
  const std::vector<Case> cases = {
      {"plotvane-2006: .prf before _1.prf", "abc", {"abc.prf", "abc_1.prf"}, [] { SV::open_results_in_plotvane_2006(false); },
       {"plotvane-2006|abc.prf"}},
      {"plotvane: .prf before _1.prf", "abc", {"abc.prf", "abc_1.prf"}, [] { SV::open_results_in_plotvane(false); },
       {"plotvane|abc.prf"}},
      {"plotvane-2006: 1.prf last", "abc", {"abc1.prf", "abc.xy"}, [] { SV::open_results_in_plotvane_2006(false); },
       {"plotvane-2006|abc.xy"}},
      {"plotvane-2006: _NP01 of the base of _new", "abc_new", {"abc_NP01.prf"},
       [] { SV::open_results_in_plotvane_2006(false); }, {"plotvane-2006|abc_NP01.prf"}},
      {"plotvane-2006: the base's .prf first", "abc_new", {"abc_NP01.prf", "abc.prf"},
       [] { SV::open_results_in_plotvane_2006(false); }, {"plotvane-2006|abc.prf"}},
      {"plotvane-2006: _NP01 of the code", "abc", {"abc_NP01.prf"}, [] { SV::open_results_in_plotvane_2006(false); },
       {"plotvane-2006|abc_NP01.prf"}},
      {"strucvue: 1.svz before .qvl", "abc", {"abc.qvl", "abc1.svz"}, [] { SV::open_results_in_strucvue(false); },
       {"strucvue|abc1.svz"}},
      {"VESTA: _new with the base's .vesta and .cif", "abc_new", {"abc.vesta", "abc.cif"},
       [] { SV::open_results_in_vesta(false); }, {"VESTA|abc.vesta"}},
      {"VESTA: _new with the base's .vesta alone", "abc_new", {"abc.vesta"}, [] { SV::open_results_in_vesta(false); },
       {"VESTA|abc_new.vesta"}},
      {"VESTA: the code's .vesta", "abc", {"abc.vesta", "abc.cif"}, [] { SV::open_results_in_vesta(false); },
       {"VESTA|abc.vesta"}},
      {"VESTA: the numbered magnetic CIF", "abc", {"abc3.mcif", "abc2.mcif"}, [] { SV::open_results_in_vesta(false); },
       {"VESTA|abc2.mcif"}},
      {"densovue: .bin without .inp", "abc", {"abc.bin"}, [] { SV::open_map_in_densovue(true); }, {"densovue|abc.bin"}},
      {"densovue: .inp first", "abc", {"abc.bin", "abc.inp"}, [] { SV::open_map_in_densovue(true); },
       {"densovue|abc.inp"}},
      {"a long code with a shell's characters", std::string(200, 'x') + ";$(y)", {std::string(200, 'x') + ";$(y).svz"},
       [] { SV::open_results_in_strucvue(false); }, {"strucvue|" + std::string(200, 'x') + ";$(y).svz"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_job(s, c.code, c.files);
    c.open();
    EXPECT_EQ(recorded(), c.want);
  }
  EXPECT_TRUE(K::test::boxes().empty());
}

TEST_F(SuitebarViewers, TheNumberedFourierInputsRunInOrderUpToTheFirstMissing) {
  Scratch s("fourier");
  // Counting starts at 1, so abc_2.inp without abc_1.inp runs nothing.
  fresh_job(s, "abc", {"abc_2.inp"});
  SV::run_fourier_on_job();
  EXPECT_TRUE(recorded().empty());
  // Number 3 is missing, so the run stops after 2 and abc_4.inp is never reached.
  fresh_job(s, "abc", {"abc_1.inp", "abc_2.inp", "abc_4.inp"});
  SV::run_fourier_on_job();
  EXPECT_EQ(recorded(), (std::vector<std::string>{"fourier|abc_1.inp", "fourier|abc_2.inp"}));
  // The comparison is for equality, so a command that lacks one of the two flags or carries
  // another one fails.
  for (const K::test::Command_Record& c : K::test::commands()) EXPECT_EQ(c.flags, K::ProcHidden | K::ProcBlocked);
  // The plain abc.inp takes precedence: when it exists, the numbered inputs are not run at all.
  fresh_job(s, "abc", {"abc.inp", "abc_1.inp"});
  SV::run_fourier_on_job();
  EXPECT_EQ(recorded(), std::vector<std::string>{"fourier|abc.inp"});
}

TEST_F(SuitebarViewers, WithoutAFileOnlyTheInteractiveCallsStartTheirViewers) {
  Scratch s("nofile");
  SS::session().settings.vesta = "VESTA";
  fresh_job(s, "abc", {});
  SS::Viduv_Settings& st = SS::session().settings;
  // All five flags are on, so the empty record below is due to the missing files and not to a
  // viewer switched off.
  st.r_fourier = st.r_p2006 = st.r_pvan = st.r_svz = st.r_vesta = true;
  SV::run_viewers_after_refinement();
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(K::test::boxes().empty());
  // Two answers for five calls: only the two plotting programs report a missing file, and the
  // other three start without a word.
  K::test::answer_box(1);
  K::test::answer_box(1);
  SV::open_results_in_plotvane_2006(true);
  SV::open_results_in_plotvane(true);
  SV::open_results_in_strucvue(true);
  SV::open_results_in_vesta(true);
  SV::open_map_in_densovue(true);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"plotvane-2006", "plotvane", "strucvue", "VESTA", "densovue"}));
  ASSERT_EQ(K::test::boxes().size(), 2u);
  EXPECT_EQ(K::test::boxes()[0].title, "Error Message");
  EXPECT_EQ(K::test::boxes()[0].text, "Sorry, good file for Plotvane-2006 not found!");
  EXPECT_EQ(K::test::boxes()[1].text, "Sorry, good file for Plotvane not found!");
  // A blank VESTA setting starts nothing, whatever files exist; a blank code runs no viewer after a run.
  st.vesta = "";
  // This also clears the five commands recorded above, which would otherwise spoil the check for
  // an empty record at the end.
  fresh_job(s, "abc", {"abc.cif"});
  SV::open_results_in_vesta(true);
  SS::session().job.code = "";
  // A blank code followed by ".prf" gives just this name, so a viewer that did not check for a
  // blank code would find a file to open. The flags set above are still on.
  write_text(s.job(".prf"), "");
  SV::run_viewers_after_refinement();
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
