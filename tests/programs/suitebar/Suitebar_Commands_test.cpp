// The program commands: every row of the Programs table with a blank code, with its job file and without it; the
// special rows (cifconv's two kinds, nctlpad, plotvane on Linux, terminal, file manager, web pages); and the
// refinement run with its engine, data file, control-file test, dialog, wait and viewers, with stand-in programs
// where the run must really happen.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Suitebar_Commands.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"

namespace {

using namespace suitebar_test;
namespace SC = Suitebar_Commands;

// The fixture holds no state. Each case makes its own Scratch first, and those that send toolbar
// commands also read the settings and open the main window before the first one.
class SuitebarCommands : public ::testing::Test {};

// The terminal call that console programs are started through, its words joined by bars as in the
// record. It ends in a bar, so the folder and the program name can be added directly as the next
// word.
const std::string Prefix_Words = "xterm|-geometry|140|-bg|black|-fg|green|-e|";

struct Record {
  std::string command;  // program|arg|...
  int flags = 0;
};
// Pairs the joined words of each start with its flags. The two lists are matched by index, so both
// have to come from the same recording.
std::vector<Record> records() {
  std::vector<Record> out;
  const std::vector<std::string> texts = recorded();
  for (size_t i = 0; i < texts.size(); ++i) out.push_back({texts[i], K::test::commands()[i].flags});
  return out;
}
// EXPECT_EQ on vectors of Record needs this comparison, and the output operator below makes a
// mismatch readable. Both stand in the namespace of Record, where the lookup from inside the test
// library finds them.
bool operator==(const Record& a, const Record& b) { return a.command == b.command && a.flags == b.flags; }
std::ostream& operator<<(std::ostream& o, const Record& r) { return o << r.command << " (flags " << r.flags << ")"; }

// A program of the scratch's bin folder: a shell script that does what it is told.
void stand_in(const Scratch& s, const std::string& name, const std::string& body) {
  fs::create_directories(s.root("bin"));
  write_text(s.root("bin/" + name), "#!/bin/sh\n" + body + "\n");
  // Without the execute permission the script could not be started as a program.
  fs::permissions(s.root("bin/" + name), fs::perms::owner_all);
}

// Puts a folder at the front of PATH while it lives, so that scripts there are found before
// installed programs of the same name. The destructor restores the old value even when an ASSERT
// leaves the case early. It has to be a named object: a temporary would restore PATH at the end of
// its own statement.
class Path_With {
 public:
  explicit Path_With(const std::string& folder) : old_(getenv_or("PATH")) {
    ::setenv("PATH", (folder + ":" + old_).c_str(), 1);
  }
  ~Path_With() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// Runs 19 rows with 3 codes in 3 states, 171 starts in all, and compares each one on its own.
TEST_F(SuitebarCommands, EveryProgramRowStartsAloneOrOnItsJobFile) {
  Scratch s("rows");
  SS::read_viduv_settings();
  SW::open_main_window();
  const std::string v = s.vardex();
  struct Row {
    int command;
    const char* program;
    // True for a program started through the terminal with its full path, false for one started by
    // its bare name.
    bool console;
    const char* extension;  // "": no job file
  };
  const std::vector<Row> rows = {
      {40006, "ghkltrim", false, ".red"},  {40007, "absenta", false, ""},     {40102, "dicvol06", true, ".dic"},
      {40109, "treor90", true, ".inp"},    {40118, "vecscan", true, ".sat"},  {40067, "tabrix", true, ".qvl"},
      {40069, "tabrixtty", true, ".qvl"},  {40120, "Torvisk", true, ".qvl"},  {40132, "cifconv", true, ".cif"},
      {40123, "mcifconv", true, ".mcif"},  {40124, "Quenvert", true, ".qvl"}, {40125, "Spintell", true, ""},
      {40115, "3dview", false, ""},        {40103, "ctlpad", false, ".pcr"},  {40053, "Faults", true, ".flts"},
      {40133, "Quorpel", true, ".qvl"},    {40101, "gdistangle", false, ".qvl"},
      {40110, "gmodefind", false, ".smb"}, {40113, "plinthor", false, ""}};
  // Codes with blanks and a shell's characters reach the program as one argument.
  for (const std::string code : {"abc", "my job;rm -rf x", "q\"uo'te"}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::to_string(r.command) + " " + code);
      const std::string alone = r.console ? Prefix_Words + v + r.program : std::string(r.program);
      const std::string file = code + r.extension;
      for (int state = 0; state < 3; ++state) {  // blank code, file present, file missing
        // State 0 blanks the code, state 1 has the code and its file, state 2 the code without the
        // file. Only state 1 may add an argument, and only for a row with an extension.
        SS::session().job.code = state == 0 ? "" : code;
        if (*r.extension) {
          if (state == 1) write_text(s.job(file), "");
          else fs::remove(s.job(file));
        }
        // Begins a new record for this start. The second argument is false, so the command is
        // noted but not run; the cases that need a real process pass true.
        K::test::record_commands(true, false);
        Suitebar_Commands::toolbar_menu(r.command);
        // The bar separates arguments, so a code that was split would show. For row 40006 and the
        // second code the start must read "ghkltrim|my job;rm -rf x.red", one bar and one argument
        // with its blanks and semicolon intact.
        const std::string want = state == 1 && *r.extension ? alone + "|" + file : alone;
        EXPECT_EQ(records(), (std::vector<Record>{{want, 0}})) << "state " << state;
      }
      if (*r.extension) fs::remove(s.job(file));
    }
  }
  // A missing job file is no error for these rows: the program starts alone and no message box
  // appears.
  EXPECT_TRUE(K::test::boxes().empty());
}

TEST_F(SuitebarCommands, TheSpecialRowsFollowTheirOwnRules) {
  Scratch s("special");
  SS::read_viduv_settings();
  SW::open_main_window();
  const std::string v = s.vardex();
  SS::session().job.code = "abc";
  SS::session().job.file_name = "abc.pcr";
  // cifconv takes the structure list before the CIF file.
  write_text(s.job("abc.cif"), "");
  Suitebar_Commands::toolbar_menu(40132);
  write_text(s.job("abc.buf"), "");
  Suitebar_Commands::toolbar_menu(40132);
  // The .cif file is still there at the second start, so the second entry shows that .buf is
  // preferred and not merely used for want of the other.
  EXPECT_EQ(recorded(), (std::vector<std::string>{Prefix_Words + v + "cifconv|abc.cif", Prefix_Words + v + "cifconv|abc.buf"}));
  // nctlpad only where the suite folder holds it.
  K::test::record_commands(true, false);
  // The answer is laid ready beforehand, since the box opens while the command is still running.
  K::test::answer_box(1);
  Suitebar_Commands::toolbar_menu(40119);
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::boxes()[0].text, "Sorry, this version of Ctlpad is not implemented yet!");
  EXPECT_TRUE(recorded().empty());
  // The file in the suite folder only decides whether the row may start; the start itself uses the
  // bare name, as the record below shows.
  write_text(s.vardex("nctlpad"), "");
  write_text(s.job("abc.pcr"), "");
  Suitebar_Commands::toolbar_menu(40119);
  EXPECT_EQ(recorded(), std::vector<std::string>{"nctlpad|abc.pcr"});
  // The older plotting program does not run here.
  K::test::record_commands(true, false);
  K::test::answer_box(1);
  Suitebar_Commands::toolbar_menu(40108);
  // A new record of commands does not empty the list of boxes, so the one from nctlpad still
  // counts and the new one has index 1.
  ASSERT_EQ(K::test::boxes().size(), 2u);
  EXPECT_EQ(K::test::boxes()[1].title, "Information Message");
  EXPECT_EQ(K::test::boxes()[1].text, "Sorry, this version of Plotvane is not running under Linux/MacOS!");
  // The editor on the current file, the file manager on the folder, the web pages in the browser.
  SS::session().settings.editor = "gedit";
  SS::session().job.working_folder = s.job();
  // No new record is begun after the Plotvane row. The five entries expected below therefore also
  // show that Plotvane started nothing.
  Suitebar_Commands::toolbar_menu(40003);
  Suitebar_Commands::toolbar_menu(40122);
  Suitebar_Commands::toolbar_menu(40013);
  Suitebar_Commands::toolbar_menu(40016);
  Suitebar_Commands::toolbar_menu(40106);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"gedit|abc.pcr", "gnome-open|" + s.job(),
                                                  "firefox|" + s.vardex("Html/vardex_web.html"),
                                                  "firefox|" + s.vardex("Html/vardex_news.html"),
                                                  "firefox|" + s.vardex("Html/Tabrix/tabrix.html")}));
  // The pages are the suite's own, shipped in its folder.
  for (const char* page : {SC::Download_Page, SC::News_Page, SC::Tabrix_Page})
    EXPECT_TRUE(fs::is_regular_file(std::string(VX_SHARE_DIR) + "/" + page)) << page;
  // The rows marked so list the kinds again after the start, the others do not.
  SW::file_type_list();
  // The file appears after the kinds were listed, so its menu item stays disabled until a row
  // lists them again. Row 40007 has to come first: after 40006 the item would be enabled already
  // and the check on 40007 would say nothing.
  write_text(s.job("late.red"), "");
  Suitebar_Commands::toolbar_menu(40007);
  EXPECT_EQ(K::WMenuGetState(40037, K::ItemEnabled), 0);
  Suitebar_Commands::toolbar_menu(40006);
  EXPECT_EQ(K::WMenuGetState(40037, K::ItemEnabled), 1);
  // A popup's number does nothing.
  K::test::record_commands(true, false);
  Suitebar_Commands::toolbar_menu(SW::Cmd_External_Programs);
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(K::test::boxes().size(), 2u);
}

TEST_F(SuitebarCommands, TheTerminalStartsInTheWorkingFolder) {
  Scratch s("terminal");
  SS::read_viduv_settings();
  SW::open_main_window();
  fs::create_directories(s.root("work folder"));
  // The script writes its current folder to a file beside itself. The place comes from $0 and not
  // from the folder it runs in, so the case knows where to look even when the folder is wrong.
  stand_in(s, "term", "pwd > \"$(dirname \"$0\")/term.out\"");
  SS::session().settings.terminal = s.root("bin/term");
  // The folder is given with a blank and a closing slash; pwd prints it without the slash, which
  // is the form compared at the end.
  SS::session().job.working_folder = s.root("work folder/");
  K::test::record_commands(true, true);
  Suitebar_Commands::toolbar_menu(40011);
  EXPECT_EQ(vx::rt::current_folder(), s.root("job")) << "the toolbar stays where it was";
  // The terminal runs beside the toolbar: wait for what it writes.
  for (int i = 0; i < 600 && !fs::exists(s.root("bin/term.out")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The shell creates the output file before pwd writes to it, so a file that exists may still be
  // empty. The first wait lasts up to 30 seconds (600 times 50 ms), this one up to 5; if both run
  // out, the comparison below fails.
  for (int i = 0; i < 100 && text_of(s.root("bin/term.out")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(text_of(s.root("bin/term.out")), s.root("work folder") + "\n");
}

TEST_F(SuitebarCommands, TheControlFileTestReadsFiveRecordsAndNeverPastTheEnd) {
  Scratch s("control");
  struct Case {
    const char* what;
    std::string text;
    bool names_data;
  };
  // A record is one line. NPATT counts within the first five records and the first 20 characters:
  // after 20 blanks it begins at character 21 and is missed. After a !Job line the number opening
  // the next record decides: 2 and -2 count, while 1, 0, -1, words or no next record do not. The
  // binary text is built with its length, 11, because a plain C string would end at its first zero
  // byte.
  const std::vector<Case> cases = {
      {"NPATT in record 3", "COMM x\n! Files\nNPATT 2 1 1\n", true},
      {"NPATT beyond 20 characters", "COMM x\n" + std::string(20, ' ') + "NPATT\n", false},
      {"NPATT in record 6", "1\n2\n3\n4\n5\nNPATT 2\n", false},
      {"!Job then 2", "COMM\n!Job Npr Nph\n2 0 1\n", true},
      {"!Job then -2", "COMM\n!Job Npr Nph\n  -2 0 1\n", true},
      {"!Job then 1", "COMM\n!Job Npr Nph\n1 0 1\n", false},
      {"!Job then 0", "COMM\n!Job Npr Nph\n0 0 1\n", false},
      {"!Job then -1", "COMM\n!Job Npr Nph\n-1 0 1\n", false},
      {"!Job then words", "COMM\n!Job Npr Nph\nabc 0 1\n", false},
      {"!Job last", "COMM\n!Job Npr Nph\n", false},
      {"two records", "COMM\nNothing\n", false},
      {"empty", "", false},
      {"binary", std::string("\0\xff\x01NPA\0TT\n", 11), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(s.job("abc.pcr"), c.text);
    EXPECT_EQ(SC::control_file_names_its_data("abc.pcr"), c.names_data);
    // Get_Free_Unit gives 1 only while unit 1 is not in use, so a file left open by the call would
    // change the number. The cases that find their answer before the last record are checked as
    // well.
    int unit = 0;
    ORVL_Text_Tools::Get_Free_Unit(unit);
    EXPECT_EQ(unit, 1) << "the file is closed";
  }
}

TEST_F(SuitebarCommands, TheRefinementRunTakesItsEngineArgumentsAndWait) {
  Scratch s("run");
  SS::read_viduv_settings();
  SW::open_main_window();
  const std::string v = s.vardex();
  struct Case {
    const char* what;
    bool console;
    std::string code;
    std::vector<std::string> files;  // name, then content
    std::vector<Record> want;
    // False where a code was set but its control file is missing: the run then starts the engine
    // without arguments and blanks the code.
    bool code_kept;
  };
  // The flags tell the two kinds of start apart: an engine started alone has 0, one started on a
  // job has ProcBlocked, so that the toolbar waits for it. The console engine gets the code, the
  // data name and lprompt, the GUI engine just the code. NPATT in the control file makes up for a
  // missing data file.
  const std::vector<Case> cases = {
      {"blank code, GUI engine", false, "", {}, {{"vardexw", 0}}, true},
      {"blank code, console engine", true, "", {}, {{Prefix_Words + v + "vardexc", 0}}, true},
      {"control file missing", false, "abc", {}, {{"vardexw", 0}}, false},
      {"control file missing, console engine started by name", true, "abc", {}, {{"vardexc", 0}}, false},
      {"data file, GUI engine", false, "abc", {"abc.pcr", "", "abc.dat", ""}, {{"vardexw|abc", K::ProcBlocked}}, true},
      {"data file, console engine", true, "abc", {"abc.pcr", "", "abc.xrdml", ""},
       {{Prefix_Words + v + "vardexc|abc|abc|lprompt", K::ProcBlocked}}, true},
      {"NPATT in record 3", false, "abc", {"abc.pcr", "COMM\n!\nNPATT 1\n"}, {{"vardexw|abc", K::ProcBlocked}}, true},
      {"a code with blanks", false, "my job", {"my job.pcr", "", "my job.int", ""},
       {{"vardexw|my job", K::ProcBlocked}}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one job folder, so a control or data file left by the one before would
    // change which start is expected.
    for (const auto& f : fs::directory_iterator(s.job())) fs::remove(f.path());
    // Names and contents alternate, hence the step of two: four entries give two files, at i = 0
    // and 2. Adding to i instead of subtracting from the unsigned size keeps an empty list from
    // wrapping round.
    for (size_t i = 0; i + 1 < c.files.size(); i += 2) write_text(s.job(c.files[i]), c.files[i + 1]);
    SS::session().settings.r_vardexc = c.console;
    SS::session().job.code = c.code;
    K::test::record_commands(true, false);
    Suitebar_Commands::toolbar_menu(SC::Cmd_Refinement);
    EXPECT_EQ(records(), c.want);
    EXPECT_EQ(SS::session().job.code.trimmed(), c.code_kept ? c.code : "");
    EXPECT_TRUE(K::test::last_file_dialog().title.empty()) << "no data dialog";
  }
}

TEST_F(SuitebarCommands, WithoutADataFileTheDialogAsksForOne) {
  Scratch s("data_dialog");
  SS::read_viduv_settings();
  SW::open_main_window();
  SW::file_type_list();
  fs::create_directories(s.job("other"));
  write_text(s.job("other/run.xy"), "");
  // Two records without NPATT or !Job: the control file exists but names no data, and no data file
  // bears the code, so the run has to ask.
  write_text(s.job("abc.pcr"), "COMM two records\nNothing\n");
  SS::session().job.code = "abc";
  // Cancelled: nothing starts and the kinds are not listed again.
  write_text(s.job("late.sat"), "");
  cancel_file();
  Suitebar_Commands::toolbar_menu(SC::Cmd_Refinement);
  EXPECT_EQ(K::test::last_file_dialog().title, "Select data file");
  EXPECT_EQ(K::test::last_file_dialog().filters,
            K::test::qt_filters("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|"));
  EXPECT_TRUE(recorded().empty());
  // late.sat is there, but its menu item stays disabled because the cancelled run never reached
  // the listing.
  EXPECT_EQ(K::WMenuGetState(40065, K::ItemEnabled), 0);
  // Chosen: its folder becomes the current one, its name the second argument of each engine.
  answer_file(s.job("other/run.xy"));
  Suitebar_Commands::toolbar_menu(SC::Cmd_Refinement);
  EXPECT_EQ(vx::rt::current_folder(), s.job("other"));
  EXPECT_EQ(SS::session().job.data_file.trimmed(), "run.xy");
  EXPECT_EQ(records(), (std::vector<Record>{{"vardexw|abc|run.xy", K::ProcBlocked}}));
  // The first run moved the current folder to the one of the chosen file, while abc.pcr lies in
  // the job folder. The second run has to begin there again to find its control file.
  vx::rt::set_current_folder(s.job());
  SS::session().settings.r_vardexc = true;
  K::test::record_commands(true, false);
  answer_file(s.job("other/run.xy"));
  Suitebar_Commands::toolbar_menu(SC::Cmd_Refinement);
  EXPECT_EQ(records(), (std::vector<Record>{{Prefix_Words + s.vardex() + "vardexc|abc|run.xy|lprompt", K::ProcBlocked}}));
}

TEST_F(SuitebarCommands, AfterARealRunTheChosenViewersFollowInTheirOrder) {
  Scratch s("viewers");
  SS::read_viduv_settings();
  SW::open_main_window();
  // The engine's stand-in writes the profile file of its job, as the engine does, and ends.
  stand_in(s, "vardexw", "echo profile > \"$1.prf\"");
  // The viewers only need to start and end; what they are given is read from the record. VESTA is
  // named by its full path in the settings, the others are found through PATH.
  for (const char* viewer : {"fourier", "plotvane-2006", "plotvane", "strucvue", "VESTA"}) stand_in(s, viewer, "exit 0");
  const Path_With path(s.root("bin"));
  SS::session().settings.vesta = s.root("bin/VESTA");
  // The .dat file keeps the data dialog from opening; .inp, .svz and .cif are the files that
  // fourier, strucvue and VESTA are expected to get.
  for (const char* f : {"abc.pcr", "abc.dat", "abc.inp", "abc.svz", "abc.cif"}) write_text(s.job(f), "");
  SS::session().job.code = "abc";
  for (bool flags : {true, false}) {
    SCOPED_TRACE(flags ? "every flag" : "no flag");
    // Removed before each turn, so that the check at its end sees the file this run wrote and not
    // the one before.
    fs::remove(s.job("abc.prf"));
    SS::Viduv_Settings& st = SS::session().settings;
    st.r_fourier = st.r_p2006 = st.r_pvan = st.r_svz = st.r_vesta = flags;
    K::test::record_commands(true, true);
    Suitebar_Commands::toolbar_menu(SC::Cmd_Refinement);
    // The engine is blocked on because the viewers after it use what it writes. Fourier is waited
    // for too, and hidden; the other four run beside the toolbar with flags 0.
    std::vector<Record> want = {{"vardexw|abc", K::ProcBlocked}};
    if (flags)
      want.insert(want.end(), {{"fourier|abc.inp", K::ProcHidden | K::ProcBlocked},
                               {"plotvane-2006|abc.prf", 0},
                               {"plotvane|abc.prf", 0},
                               {"strucvue|abc.svz", 0},
                               {s.root("bin/VESTA") + "|abc.cif", 0}});
    EXPECT_EQ(records(), want);
    EXPECT_TRUE(fs::exists(s.job("abc.prf")));
  }
  // An engine that cannot be started is said, and no viewer follows.
  fs::remove(s.root("bin/vardexw"));
  // The last turn cleared every flag, so one viewer is asked for again. Its abc.prf is still there
  // from that turn, which leaves the failed start as the reason that it does not follow.
  SS::session().settings.r_p2006 = true;
  // PATH is cut down to the scratch's bin folder, so that a vardexw installed elsewhere cannot be
  // found. Path_With only adds a folder in front, so the value is saved and put back by hand,
  // before the checks that could leave the case.
  const std::string old_path = getenv_or("PATH");
  ::setenv("PATH", s.root("bin").c_str(), 1);
  K::test::record_commands(true, true);
  K::test::answer_box(1);
  Suitebar_Commands::toolbar_menu(SC::Cmd_Refinement);
  ::setenv("PATH", old_path.c_str(), 1);
  // The attempt is recorded even though the start failed, and it is the only entry.
  EXPECT_EQ(records(), (std::vector<Record>{{"vardexw|abc", K::ProcBlocked}}));
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::boxes()[0].text, "The program vardexw could not be started");
}

}  // namespace
