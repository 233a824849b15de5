// The window's sequential series: the number formats of the names, the options dialog driven as a user drives it,
// the window's own lines, the names of a series (zero-filled, downward, from 0) and a multi-pattern series.
#include <gtest/gtest.h>

#include <QWidget>

#include <climits>

#include "vardexw/vardexw_test_support.hpp"
#include "Vardexw_Sequential.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace M = Vardexw_Main;
namespace S = Vardexw_Sequential;
namespace T = vx::kit::test;

const std::string Series_Dir = std::string(VX_TEST_DATA_DIR) + "/engine/sequential/";

std::vector<std::string> pane_starting(const Window_Run& w, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& l : w.pane)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

// The job's control file and the data files, the NaCl series' three files taken in turn.
void lay_out(const Scratch& s, const std::vector<std::string>& names) {
  fs::copy_file(Series_Dir + "nacl_seq.pcr", s.job("job.pcr"));
  for (size_t k = 0; k < names.size(); ++k)
    fs::copy_file(Series_Dir + "nacl_seq" + std::to_string(k % 3 + 1) + ".dat", s.job(names[k] + ".dat"));
}

// Load in the sequential mode: Browse fills the control file's field, the fields are filled and OK starts the
// series; a blank extension is read as ".dat".
TEST(Vardexw_Sequential_Dialog, BrowseFieldsAndOkRunTheSeries) {
  Scratch s("seqdlg");
  lay_out(s, {"run1", "run2", "run3"});
  std::string title, field_after_browse, browse_title;
  when_shown(S::Options_Dialog, [&]() {
    title = T::dialog_widget(S::Options_Dialog)->windowTitle().toStdString();
    T::answer({T::Answer_Kind::File, 1, {s.job("job.pcr")}, 1, 0});
    T::click_button(S::Options_Dialog, S::Field_Browse);
    when_shown(S::Options_Dialog, [&]() {
      vx::rt::Text<512> f;
      K::WDialogSelect(S::Options_Dialog);
      K::WDialogGetString(S::Field_Control_File, f);
      field_after_browse = f.trimmed();
      browse_title = T::last_file_dialog().title;
      EXPECT_TRUE(T::type_into(S::Options_Dialog, S::Field_Data_Root, "run"));
      K::WDialogPutInteger(S::Field_First, 1);
      K::WDialogPutInteger(S::Field_Last, 3);
      K::WDialogPutCheckBox(S::Field_Keep_Prf, 1);
      T::click_button(S::Options_Dialog, K::IDOK);
    });
  });
  std::vector<int> run_state;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&run_state](int itype, const K::Win_Message& m) {
    if (itype == K::CommandRequested && m.value1 == M::Cmd_Load) run_state.push_back(K::WMenuGetState(M::Cmd_Run, K::ItemEnabled));
  };
  const Window_Run w = run_window({}, {{K::CommandRequested, command(M::Cmd_Sequential)},
                                      {K::CommandRequested, command(M::Cmd_Load)},
                                      {K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(title, "Vardex Sequential Options");
  EXPECT_EQ(browse_title, "Select PCR file");
  EXPECT_EQ(field_after_browse, s.job("job")) << "the chosen name without its extension";
  EXPECT_EQ(run_state, (std::vector<int>{1}));
  const std::vector<std::string> jobs = pane_starting(w, " =>       ## Vardex processing ");
  ASSERT_EQ(jobs.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(rtrim(jobs[static_cast<size_t>(k - 1)].substr(0, 63)), " =>       ## Vardex processing run" + std::to_string(k) + ".dat");
    EXPECT_TRUE(fs::exists(s.job("run" + std::to_string(k) + ".prf"))) << k;
  }
  // No command text: the pane shows none.
  EXPECT_TRUE(pane_starting(w, " =>   Command line:").empty());
  EXPECT_TRUE(fs::exists(s.job("job_init_save.pcr")));
  EXPECT_EQ(pane_starting(w, " =>  Number of processed files:"), (std::vector<std::string>{" =>  Number of processed files:       3"}));
}

// Fields typed as a user types them, the extension without its dot.
TEST(Vardexw_Sequential_Dialog, TypedFieldsAndAnExtensionWithoutItsDot) {
  Scratch s("seqdlg2");
  lay_out(s, {"run1", "run2"});
  when_shown(S::Options_Dialog, [] {
    T::type_into(S::Options_Dialog, S::Field_Control_File, "job");
    T::type_into(S::Options_Dialog, S::Field_Data_Root, "run");
    T::type_into(S::Options_Dialog, S::Field_Extension, "dat");
    K::WDialogSelect(S::Options_Dialog);
    K::WDialogPutInteger(S::Field_First, 2);
    K::WDialogPutInteger(S::Field_Last, 2);
    T::click_button(S::Options_Dialog, K::IDOK);
  });
  const Window_Run w = run_window({}, {{K::CommandRequested, command(M::Cmd_Sequential)},
                                      {K::CommandRequested, command(M::Cmd_Load)},
                                      {K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 0);
  const std::vector<std::string> jobs = pane_starting(w, " =>       ## Vardex processing ");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(rtrim(jobs[0].substr(0, 63)), " =>       ## Vardex processing run2.dat");
  EXPECT_FALSE(fs::exists(s.job("run2.prf"))) << "no box checked";
  EXPECT_EQ(w.pane.back(), " => Normal end...Details in job.log file");
}

// Cancel, and the dialog's close box, start nothing: one line on the pane, no log.
TEST(Vardexw_Sequential_Dialog, CancelAndCloseBoxRunNothing) {
  for (bool close_box : {false, true}) {
    Scratch s("seqcancel");
    lay_out(s, {"run1"});
    when_shown(S::Options_Dialog, [close_box]() {
      T::type_into(S::Options_Dialog, S::Field_Control_File, "job");
      if (close_box) T::close_dialog(S::Options_Dialog);
      else T::click_button(S::Options_Dialog, K::IDCANCEL);
    });
    const Window_Run w = run_window({}, {{K::CommandRequested, command(M::Cmd_Sequential)},
                                        {K::CommandRequested, command(M::Cmd_Load)},
                                        {K::CommandRequested, command(M::Cmd_Exit)}});
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(w.pane, (std::vector<std::string>{" =>   Sequential run of Vardex cancelled!"})) << close_box;
    EXPECT_FALSE(fs::exists(s.job("job.log")));
    EXPECT_FALSE(fs::exists(s.job("job_init_save.pcr")));
  }
}

// The window's own lines around the result lines: its banner, the run's head with the command text, the count
// through the message writer; the log's head.
TEST(Vardexw_Sequential_Lines, BannerHeadCountAndLog) {
  Scratch s("seqlines");
  lay_out(s, {"run1"});
  const Window_Run w = run_window({"seq", "job", "run", "1", "1", "n", "n", "n", "n", "n"},
                                  {{K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 0);
  const std::string frame = " => " + std::string(8, ' ') + std::string(58, '*');
  std::vector<std::string> head(w.pane.begin(), w.pane.begin() + std::min<long>(20, static_cast<long>(w.pane.size())));
  const std::vector<std::string> want = {
      "",
      frame,
      " =>         ** PROGRAM Vardex.2k (Version 5.90 - Dec2016)           **",
      frame,
      " =>                        M U L T I -- P A T T E R N",
      " =>             Rietveld, Profile Matching & Integrated Intensity",
      " =>                  Refinement of X-ray and/or Neutron Data",
      " =>                            Sequential Mode",
      "",
      "",
      " =>     " + std::string(76, '-'),
      " =>     -- Running Vardex (Version 5.90 - Dec2016) in sequential mode ...",
      " =>     " + std::string(76, '-'),
      "",
      " =>   Command line: job run 1 1 n n n n n",
      "",
  };
  ASSERT_GE(head.size(), want.size());
  head.resize(want.size());
  EXPECT_EQ(head, want);
  EXPECT_EQ(pane_starting(w, " =>  Number of processed files:"), (std::vector<std::string>{" =>  Number of processed files:       1"}));
  EXPECT_EQ(w.pane.back(), " => Normal end...Details in job.log file");
  const std::vector<std::string> log = lines_of(s.job("job.log"));
  ASSERT_GE(log.size(), 16u);
  EXPECT_EQ(log[2], "        " + std::string(58, '*'));
  EXPECT_EQ(log[3], "        ** PROGRAM Vardex.2k (Version 5.90 - Dec2016)           **");
  EXPECT_EQ(log[7], "             (Multi_Pattern: Windows-version - Sequential mode)");
  EXPECT_EQ(log[9], "                     L O G   F I L E");
  EXPECT_EQ(log[12], " => Analysis of data files of code: run");
  EXPECT_EQ(log[13], "    between  numbers    1 and    1");
  EXPECT_EQ(log[14], " => The code of the starting *.pcr file is:job");
  EXPECT_EQ(log.back(), std::string(80, '-'));
  EXPECT_FALSE(fs::exists(s.job("run1.prf"))) << "no PRF copy asked for";
}

// A series whose jobs could not write a file: the window names the file below each job's line and the series does
// not end as normal.
TEST(Vardexw_Sequential_Lines, LostOutputIsNamedInTheWindow) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Scratch s("seqlost");
  lay_out(s, {"run1", "run2"});
  // The profile is written under its work name; the one a full disk cut short is removed, so the link that stands
  // for the full disk takes the first job's profile only.
  fs::create_symlink("/dev/full", s.job("job.prf.tmp"));
  const Window_Run w = run_window({"seq", "job", "run", "1", "2", "n", "n", "n", "n", "n"},
                                  {{K::CommandRequested, command(M::Cmd_Exit)}});
  const std::string lost = " => Error writing file 'job.prf.tmp' (unit 17): No space left on device";
  std::vector<std::string> below;
  for (size_t k = 0; k + 1 < w.pane.size(); ++k)
    if (w.pane[k].rfind(" =>       ## Vardex processing", 0) == 0) below.push_back(w.pane[k + 1]);
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(below[0], lost);
  EXPECT_NE(below[1], lost);
  EXPECT_TRUE(pane_starting(w, " => Normal end").empty());
  EXPECT_EQ(w.pane.back(), " => Abnormal end... Output lost, details in job.log file");
}

// The log of a series takes the old one's place only when it is whole: a log that cannot be begun (its work file
// cannot be made) is said in a box, runs nothing and leaves the old log byte for byte.
TEST(Vardexw_Sequential_Lines, ALogThatCannotBeWrittenKeepsTheOldOne) {
  Scratch s("seqoldlog");
  lay_out(s, {"run1"});
  write_text(s.job("job.log"), "the log of the series before\n");
  fs::create_directory(s.job("job.log.part"));
  std::string box;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&box](int, const K::Win_Message&) {
    if (box.empty()) box = T::last_box().text;
  };
  const Window_Run w = run_window({"seq", "job", "run", "1", "1", "n", "n", "n", "n", "n"},
                                  {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(box, "! Error opening the log file job.log !");
  EXPECT_EQ(lines_of(s.job("job.log")), (std::vector<std::string>{"the log of the series before"}));
  EXPECT_TRUE(pane_starting(w, " =>       ## Vardex processing").empty());
  EXPECT_FALSE(fs::exists(s.job("run1.sum")));
}

// A range whose first name fits no naming: the command and the first name on the pane, the box, nothing run.
TEST(Vardexw_Sequential_Lines, NoNamingFitsShowsTheBox) {
  Scratch s("seqnoname");
  lay_out(s, {"run1"});
  std::string box;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&box](int, const K::Win_Message&) {
    if (box.empty()) box = T::last_box().text;
  };
  const Window_Run w = run_window({"seq", "job", "nope", "1", "3", "ynnnn"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(box, "Abnormal end... Illegal format of data files' names!: nope01");
  EXPECT_EQ(pane_starting(w, " =>   Command line:"), (std::vector<std::string>{" =>   Command line: job nope 1 3 ynnnn"}));
  EXPECT_EQ(pane_starting(w, " =>   Initial file name:"), (std::vector<std::string>{" =>   Initial file name: nope1.dat"}));
  EXPECT_TRUE(pane_starting(w, " =>       ## Vardex processing").empty());
  EXPECT_TRUE(pane_starting(w, " =>  Number of processed").empty());
}

// Zero-filled names found at their width (the file after the gap keeps it), a downward series, a series from 0.
TEST(Vardexw_Sequential_Names, ZeroFilledDownwardAndFromZero) {
  struct Case {
    const char* first;
    const char* last;
    std::vector<std::string> names;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"1", "10", {"run001", "run002", "run010"}, {"run001", "run002", "run010"}},
      {"5", "2", {"run2", "run3", "run4", "run5"}, {"run5", "run4", "run3", "run2"}},
      {"0", "2", {"run0", "run1", "run2"}, {"run0", "run1", "run2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.last);
    Scratch s("seqnames2");
    lay_out(s, c.names);
    const Window_Run w = run_window({"seq", "job", "run", c.first, c.last, "y", "n", "n", "n", "n"},
                                    {{K::CommandRequested, command(M::Cmd_Exit)}});
    EXPECT_EQ(w.code, 0);
    std::vector<std::string> shown;
    for (const std::string& l : pane_starting(w, " =>       ## Vardex processing ")) shown.push_back(l.substr(31, l.find(".dat") - 31));
    EXPECT_EQ(shown, c.order);
    for (const std::string& n : c.order) EXPECT_TRUE(fs::exists(s.job(n + ".prf"))) << n;
  }
}

// The multi-pattern series: the control file names its data file, each job moves the name on, and the result
// lines count the files.
TEST(Vardexw_Sequential_Multi, MultiPatternSeriesInTheWindow) {
  Scratch s("seqmulti");
  std::string pcr;
  {
    std::ifstream in(Series_Dir + "nacl_seq.pcr", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    pcr = all.str();
  }
  pcr.replace(pcr.find("\nnacl_seq1.dat") + 1, 13, "s_12.dat");
  write_text(s.job("job.pcr"), pcr);
  fs::copy_file(Series_Dir + "nacl_seq1.dat", s.job("s_12.dat"));
  fs::copy_file(Series_Dir + "nacl_seq2.dat", s.job("s_13.dat"));
  const Window_Run w = run_window({"seq", "job", "x", "1", "2", "multi_pattern"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 0);
  const std::vector<std::string> jobs = pane_starting(w, " =>       ## Vardex processing sequential multi_pattern file number:");
  ASSERT_EQ(jobs.size(), 2u);
  // (T6,A,I3,T72,A,G12.3) behind the pane's rule
  EXPECT_EQ(jobs[0].substr(0, 72), " =>       ## Vardex processing sequential multi_pattern file number:   1");
  EXPECT_EQ(jobs[1].substr(0, 84), " =>       ## Vardex processing sequential multi_pattern file number:   2   : Chi2 = ");
  bool moved = false;
  for (const std::string& l : lines_of(s.job("job.pcr"))) moved = moved || l == "s_14.dat";
  EXPECT_TRUE(moved);
  EXPECT_EQ(pane_starting(w, " =>  Number of processed files:"), (std::vector<std::string>{" =>  Number of processed files:       2"}));
}

}  // namespace
