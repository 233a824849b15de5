/*
 * Checks the front end through its visible effects: the lines it writes, the status of a stop, the
 * files and units it opens, and the texts and numbers it returns. Screen output is gathered by a
 * Screen_Capture, and a stop is caught as a Stop_Request whose code is then compared. Most
 * settings live in one Front_End_Store shared by the whole program, so a test that changes it
 * through Vardex_Test_Access has to put it back. Units are shared in the same way and must be
 * closed before another case uses them.
 */
#include "front_end/Vardex_Front_End.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine_test_support.hpp"
#include "rt/random.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"

namespace FE = Vardex_Front_End;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

// Trailing blanks go first, and what is left decides the prefix. A blank text becomes two blanks,
// a text with "=" in column 1 or 2 is kept as it stands, and other texts get " => " in front. In "
// = third column" the sign comes one column too late, so the prefix is added and the two leading
// blanks stay behind it.
TEST(Write_Line, PrefixRule) {
  struct Case {
    std::string text;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"", "  "},
      {"     ", "  "},
      {"=> marked in column 1   ", "=> marked in column 1"},
      {" => marked in column 2", " => marked in column 2"},
      {"  = third column", " =>   = third column"},
      {"plain text  ", " => plain text"},
      {"=", "="},
      {"x", " => x"},
  };
  Scratch_Folder folder("wl");
  Screen_Capture cap;
  for (const Case& c : cases) FE::Write_Line(c.text);
  std::vector<std::string> lines = cap.lines();
  // Fatal on a mismatch, because the loop below indexes lines by the case number.
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].line) << "[" << cases[i].text << "]";
}

// The kind picks the numbers printed after the text: 1 the integer, 2 the real with four decimals,
// 3 both joined by "and", while 7 prints the text alone. The integer field is 8 wide, so the nine
// digits of 123456789 come out as eight asterisks. A text already marked in column 2 gains one
// blank in front, unlike in Write_Line.
TEST(Write_Message, KindsOfNumbers) {
  struct Case {
    std::string text;
    int ivalue;
    float rvalue;
    int kind;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"Shift", 0, 1.5f, 2, " => Shift          1.5000"},
      {" ===================>>> CYCLE:", 7, 0.0f, 1, "  ===================>>> CYCLE:       7"},
      {"Points", 12, 3.25f, 3, " => Points      12 and           3.2500"},
      {"Only text  ", 5, 5.0f, 7, " => Only text"},
      {"Big", 123456789, 0.0f, 1, " => Big********"},
  };
  Scratch_Folder folder("wm");
  Screen_Capture cap;
  for (const Case& c : cases) FE::Write_Message(c.text, c.ivalue, c.rvalue, c.kind);
  std::vector<std::string> lines = cap.lines();
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].line) << cases[i].text;
}

// With flag 1 the text itself decides the status: "END" stops with 0, another text with 1.
// Run_Given_Up turns the 0 of "END" into 1.
TEST(Fatal_Stop, StatusOfTheStop) {
  Scratch_Folder folder("fs");
  Screen_Capture cap;
  FE::Fatal_Stop("given up, going on", 0);  // flag 0: the line only
  // No expected status is -1, so a call that returns instead of throwing shows up in the checks
  // below.
  int end_code = -1, error_code = -1;
  try {
    FE::Fatal_Stop("END ", 1);
  } catch (const vx::rt::Stop_Request& s) {
    end_code = s.code();
  }
  try {
    FE::Fatal_Stop(" Program interrupted", 1);
  } catch (const vx::rt::Stop_Request& s) {
    error_code = s.code();
  }
  // A job that gave its refinement up still ends with "END", but tells the shell that it failed.
  int given_up_code = -1;
  Vardex_Test_Access::values<FE::Front_End_Store>().Run_Given_Up = true;
  try {
    FE::Fatal_Stop("END ", 1);
  } catch (const vx::rt::Stop_Request& s) {
    given_up_code = s.code();
  }
  // Left on, the flag would make each later normal end report status 1.
  Vardex_Test_Access::values<FE::Front_End_Store>().Run_Given_Up = false;
  EXPECT_EQ(end_code, 0);
  EXPECT_EQ(error_code, 1);
  EXPECT_EQ(given_up_code, 1);
  // Four calls, four lines: a stop with an error text does not add an "END" of its own. The second
  // blank before "Program" belongs to the text passed in.
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{" => given up, going on", " => END", " =>  Program interrupted", " => END"}));
}

TEST(Stop_Not_Available, OneLineAndStatusOne) {
  Scratch_Folder folder("gate");
  Screen_Capture cap;
  int code = -1;
  try {
    FE::Stop_Not_Available("the sequential mode");
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{" => Not available in this build: the sequential mode"}));
}

// A fixed clock makes the texts predictable. The date fills 8 of its 10 characters and is padded
// with two blanks, while the time, with its point and milliseconds, takes all 10.
TEST(Date_Time_Text, TextsOfAFixedInstant) {
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = [] {
    vx::rt::Date_Time t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.zone_minutes = 60;
    t.hour = 14;
    t.minute = 3;
    t.second = 7;
    t.millisecond = 250;
    return t;
  };
  vx::rt::Text<10> date, time;
  FE::Date_Time_Text(date, time);
  // Removes the fixed clock so that later tests do not get this instant.
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = nullptr;
  EXPECT_EQ(date.str(), "20240305  ");
  EXPECT_EQ(time.str(), "140307.250");
  EXPECT_EQ(FE::Date_Text.str(), vx::rt::fit("    Date: 05/03/2024  Time: 14:03:07.250", 70));
  // The values count from 1 and run in the order the lambda sets the fields, from the year to the
  // milliseconds.
  EXPECT_EQ(FE::Date_Time_Values(1), 2024);
  EXPECT_EQ(FE::Date_Time_Values(8), 250);
}

TEST(Cpu_Timer, OtherModesPrintNothing) {
  Scratch_Folder folder("timer");
  Screen_Capture cap;
  FE::Cpu_Timer(1);
  FE::Cpu_Timer(3);
  FE::Cpu_Timer(0);
  EXPECT_TRUE(cap.lines().empty());
}

namespace {

// One call of Open_Job_Files with its three arguments and the outcome. An empty opened switches
// the check from the file name and unit to the error message.
struct Job_Case {
  const char* what;
  int code, n, p;
  bool suffix;
  std::vector<std::string> existing;  // files made before the call
  std::string opened;                 // expected Current_File_Name on success, "" when the call must fail
  // Also the unit closed after the case; 0 marks the illegal codes, which have none.
  int unit;
  std::string message;                // expected Error_Message on failure
};

// Gives each case the same start: no error, no suffix, job code "abc" and data names for patterns
// 1, 2 and 12 only. The names are set after the loop, which would otherwise blank them again.
void reset_job_state() {
  FE::Init_Engine_Error();
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  FE::Set_Job_Code("abc");
  for (int i = 1; i <= FE::NPATT_FILES; ++i) {
    FE::Set_Data_File(i, "", "");
    Vardex_Test_Access::values<FE::Front_End_Store>().Integrated_Intensity_Flag(i) = false;
  }
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(1) = "run7";
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(2) = "run8";
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(12) = "run12";
}

}  // namespace

TEST(Open_Job_Files, NamesUnitsAndMessagesByCode) {
  // Where several names are possible the first that opens wins, so run7.dat is taken although
  // run7.uxd exists too. With the suffix on, pattern 2 gives "abc_2", and a negative phase adds
  // its digits: n = 2 with p = -3 gives "abc_23". The cluster file names its pattern only from 2
  // upwards. Code 12 needs an existing background file, whereas -12 makes one.
  const std::vector<Job_Case> cases = {
      {"control file", 1, 1, 1, false, {"abc.pcr"}, "abc.pcr", 1, ""},
      {"missing control file", 1, 1, 1, false, {}, "", 1, " => Error opening file: abc.pcr Unit: 1"},
      {"new control file", -1, 1, 1, false, {"abc.new"}, "abc.new", 1, ""},
      {"fourier without suffix", 7, 2, 1, false, {}, "abc.fou", 9, ""},
      {"profile without suffix", 11, 2, 1, false, {}, "abc.prf.tmp", 17, ""},
      {"fourier with suffix", 7, 2, 1, true, {}, "abc_2.fou", 9, ""},
      {"profile with suffix", 11, 12, 1, true, {}, "abc_12.prf.tmp", 17, ""},
      {"profile of a phase", 11, 2, -3, true, {}, "abc_23.prf.tmp", 17, ""},
      {"data file by first extension", 5, 1, 1, false, {"run7.dat", "run7.uxd"}, "run7.dat", 4, ""},
      {"data file by fallback", 5, 1, 1, false, {"run7.uxd"}, "run7.uxd", 4, ""},
      {"no data file", 5, 1, 1, false, {},
       "", 4, " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=run7 Unit: 4"},
      {"pattern outside the table", 5, 81, 1, false, {},
       "", 4, " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=  Unit: 4"},
      {"reflections of the phase", 6, 1, 1, false, {"abc1.hkl"}, "abc1.hkl", 15, ""},
      {"reflections by fallback", 6, 1, 2, false, {"run7.int"}, "run7.int", 15, ""},
      {"no reflections", 6, 1, 1, false, {},
       "", 15, " => Error opening a (hkl)-file: abc1.hkl,hkl1.hkl,run7.int Unit:15"},
      {"no background file", 12, 1, 1, false, {}, "", 12,
       " => Error opening a BAC-file: abc.bac   - or - run7.bac"},
      {"background of the data", 12, 1, 1, false, {"run7.bac"}, "run7.bac", 12, ""},
      {"background made", -12, 1, 1, false, {}, "abc.bac", 12, ""},
      {"shape file of the folder", 20, 1, 1, false, {"global.shp"}, "global.shp", 24, ""},
      {"cluster file of pattern 1", 22, 1, 4, true, {}, "abc4_cltr.int", 26, ""},
      {"cluster file of pattern 2", 22, 2, 4, true, {}, "abc4_2_cltr.int", 26, ""},
      {"instruction file", 17, 0, 1, true, {}, "abc.ins", 21, ""},
      {"input file", 17, 3, 1, true, {}, "abc_3.inp", 21, ""},
      {"resolution file missing", 13, 1, 1, false, {}, "", 13, "Error opening Instrumental Resolution File: res.irf"},
      {"illegal code 23", 23, 1, 1, false, {}, "", 0, " => Illegal option nopf:23"},
      {"illegal code 0", 0, 1, 1, false, {}, "", 0, " => Illegal option nopf:0"},
  };
  for (const Job_Case& c : cases) {
    // A new folder for each case keeps files of one case, such as run7.dat, from satisfying a
    // later case that must fail.
    Scratch_Folder folder("jobfiles");
    // Has to precede the settings below, since it turns the suffix off, and clears the error left
    // by a failing case.
    reset_job_state();
    // Not covered by reset_job_state. No case creates res.irf, which is what makes code 13 fail.
    Vardex_Test_Access::values<FE::Front_End_Store>().Resolution_File_Name(1) = "res.irf";
    Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = c.suffix;
    for (const std::string& f : c.existing) write_file(f, "x\n");
    FE::Open_Job_Files(c.code, c.n, c.p);
    if (c.opened.empty()) {
      EXPECT_TRUE(FE::Error_Flag) << c.what;
      EXPECT_EQ(FE::Error_Message.trimmed(), c.message) << c.what;
    } else {
      EXPECT_FALSE(FE::Error_Flag) << c.what << ": " << FE::Error_Message.trimmed();
      EXPECT_EQ(FE::Current_File_Name.trimmed(), c.opened) << c.what;
      EXPECT_EQ(FE::Current_Unit, c.unit) << c.what;
      EXPECT_TRUE(vx::rt::is_open(c.unit)) << c.what;
    }
    // An open unit would let the next case pass its is_open check without opening anything. Unit 0
    // is replaced by 1 for the illegal codes.
    vx::rt::close(c.unit == 0 ? 1 : c.unit);
  }
  reset_job_state();
}

// The control file (code 1, and -1 for its .new) is opened for reading only: a read-only file opens, and the unit
// refuses a write. (The administrator opens a read-only file for writing too; the refused write shows the open
// did not ask for it.)
TEST(Open_Job_Files, ControlFileIsOpenedForReadingOnly) {
  for (const auto& [code, name] : {std::pair{1, "abc.pcr"}, std::pair{-1, "abc.new"}}) {
    SCOPED_TRACE(name);
    Scratch_Folder folder("read_only");
    reset_job_state();
    write_file(name, "title\n");
    std::filesystem::permissions(name, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    FE::Open_Job_Files(code, 1, 1);
    EXPECT_FALSE(FE::Error_Flag) << FE::Error_Message.trimmed();
    ASSERT_TRUE(vx::rt::is_open(1));
    std::string line;
    EXPECT_TRUE(vx::rt::read_line(1, line).ok());
    EXPECT_EQ(line, "title");
    EXPECT_FALSE(vx::rt::write_line(1, "written").ok());
    vx::rt::close(1);
    // The refused write must not have reached the file either.
    EXPECT_EQ(file_lines(name), std::vector<std::string>{"title"});
  }
  reset_job_state();
}

TEST(Open_Job_Files, DataExtensionFollowsTheFileOpened) {
  Scratch_Folder folder("ext");
  reset_job_state();
  write_file("run7.csv", "x\n");
  // Only run7.csv exists, so .dat, .uxd and .acq are tried in vain before .csv, which is then
  // stored as the extension.
  FE::Open_Job_Files(5, 1, 1);
  EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), ".csv");
  vx::rt::close(4);
  // A given extension that fails is replaced by the next one tried; none left gives ".xrdml".
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Ext(1) = ".xy";
  std::filesystem::remove("run7.csv");
  FE::Open_Job_Files(5, 1, 1);
  EXPECT_TRUE(FE::Error_Flag);
  EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), ".xrdml");
  reset_job_state();
}

// Code 10 picks its output name from the file that code 6 opened last: abc1.hkl is written under
// its own name, but hkl1.hkl leads to hkl_out1.hkl. Each code 6 call must therefore come before
// its code 10 call.
TEST(Open_Job_Files, ReflectionOutputFollowsTheInput) {
  Scratch_Folder folder("hkl");
  reset_job_state();
  write_file("abc1.hkl", "x\n");
  FE::Open_Job_Files(6, 1, 1);
  // Input and output are the same file here, so unit 15 lets go of it before unit 16 opens it.
  vx::rt::close(15);
  FE::Open_Job_Files(10, 1, 1);
  EXPECT_EQ(FE::Current_File_Name.trimmed(), "abc1.hkl");
  vx::rt::close(16);
  // abc1.hkl is tried before hkl1.hkl, so it has to go for the fallback to be reached.
  std::filesystem::remove("abc1.hkl");
  write_file("hkl1.hkl", "x\n");
  FE::Open_Job_Files(6, 1, 1);
  vx::rt::close(15);
  FE::Open_Job_Files(10, 1, 1);
  EXPECT_EQ(FE::Current_File_Name.trimmed(), "hkl_out1.hkl");
  vx::rt::close(16);
  // Code 1000 opens nothing and turns the suffix on for good.
  FE::Open_Job_Files(1000, 0, 0);
  EXPECT_TRUE(FE::Suffix_Mode);
  // Pattern 0 adds no number, which leaves the bare underscore of the suffix.
  FE::Open_Job_Files(8, 0, 1);
  EXPECT_EQ(FE::Current_File_Name.trimmed(), "abc_.hkl");
  vx::rt::close(10);
  reset_job_state();
}

TEST(Open_Job_Files, ListingAndSummary) {
  Scratch_Folder folder("outsum");
  reset_job_state();
  // The summary of the run before stays until this one's is complete: it is written under a work name.
  write_file("abc.sum", "the summary before\n");
  // One call opens two units, the listing on 7 and the summary on 8. The current file name is that
  // of the summary, opened under its work name.
  FE::Open_Job_Files(2, 1, 1);
  EXPECT_FALSE(FE::Error_Flag);
  EXPECT_TRUE(vx::rt::is_open(7));
  EXPECT_TRUE(vx::rt::is_open(8));
  EXPECT_EQ(FE::Current_File_Name.trimmed(), "abc.sum.tmp");
  EXPECT_EQ(FE::Summary_File.trimmed(), "abc.sum");
  vx::rt::write_line(8, "the summary of this run");
  EXPECT_EQ(file_lines("abc.sum"), std::vector<std::string>{"the summary before"});
  vx::rt::close(7);
  // Closes unit 8, puts the work file in place of the old abc.sum and blanks Summary_File.
  FE::Close_Summary();
  EXPECT_FALSE(vx::rt::is_open(8));
  EXPECT_TRUE(FE::Summary_File.blank());
  EXPECT_EQ(file_lines("abc.sum"), std::vector<std::string>{"the summary of this run"});
  EXPECT_FALSE(std::filesystem::exists("abc.sum.tmp"));
  // A listing that cannot be made ends the run at once, naming the file.
  FE::Set_Job_Code("no_such_folder/abc");
  Screen_Capture cap;
  int code = -1;
  try {
    // Unlike the failures in the table above, which set Error_Flag and return, this one throws.
    FE::Open_Job_Files(2, 1, 1);
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{" => Error opening file: no_such_folder/abc.out Unit: 7"}));
  reset_job_state();
}

TEST(Read_Console_Line, PadsCutsAndStopsAtEndOfInput) {
  Scratch_Folder folder("console");
  write_file("input.txt", "short\n" + std::string(20, 'x') + "\n");
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(5, "input.txt", o);
  Screen_Capture cap;
  // Exactly 8 characters, so any part of the old value that survived "short" would be seen.
  vx::rt::Text<8> text = "old text";
  FE::Read_Console_Line(text);
  EXPECT_EQ(text.str(), "short   ");
  FE::Read_Console_Line(text);
  EXPECT_EQ(text.str(), "xxxxxxxx");
  int code = -1;
  try {
    // The file has two lines, so this third read meets the end of input and stops with status 1.
    FE::Read_Console_Line(text);
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  vx::rt::close(5);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{" => End of input while reading from the console"}));
}

// Mode 1 starts the measurement and mode 2 prints it. The time itself varies, so the checks cut
// around its 10 characters: on the screen it takes positions 27 to 36. The listing lacks the four
// characters of " => ", so there the same field starts at 23.
TEST(Cpu_Timer, ElapsedTimeOnScreenListingAndSummary) {
  Scratch_Folder folder("timer2");
  vx::rt::OpenOptions o;
  o.status = "replace";
  vx::rt::open(7, "t.out", o);
  vx::rt::open(8, "t.sum", o);
  std::vector<std::string> screen;
  {
    Screen_Capture cap;
    FE::Cpu_Timer(1);
    FE::Cpu_Timer(2);
    screen = cap.lines();
  }
  // Closed before the files are read back, so that everything written is in them.
  vx::rt::close(7);
  vx::rt::close(8);
  ASSERT_EQ(screen.size(), 4u);
  EXPECT_EQ(screen[0], "  ");
  EXPECT_EQ(screen[1], "  ");
  EXPECT_EQ(screen[2].substr(0, 27), " =>               CPU Time:");
  EXPECT_EQ(screen[2].substr(37), " seconds");
  EXPECT_EQ(screen[3].substr(0, 27), " =>                        ");
  EXPECT_EQ(screen[3].substr(37), " minutes");
  std::vector<std::string> listing = file_lines("t.out");
  ASSERT_EQ(listing.size(), 4u);
  EXPECT_EQ(listing[0], "");
  EXPECT_EQ(listing[1], " ");
  EXPECT_EQ(listing[2].substr(0, 23), "              CPU Time:");
  EXPECT_EQ(listing[3].substr(33), " minutes");
  EXPECT_EQ(file_lines("t.sum"), listing);
}

TEST(Set_Random_Seed, SameSeedSameSequence) {
  // Seeds anew before taking five numbers, so equal vectors show that the seed alone fixes the
  // sequence, whatever was drawn before.
  auto draw = [](const vx::rt::FVec<int, 8>& seed) {
    FE::Set_Random_Seed(seed);
    std::vector<float> v(5);
    for (float& x : v) vx::rt::random_number(x);
    return v;
  };
  const vx::rt::FVec<int, 8> fixed{17, 5, 0, 0, 0, 0, 0, 0};
  const vx::rt::FVec<int, 8> clock{0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(draw(fixed), draw(fixed));
  // The same argument is passed twice here too, yet the sequences must differ.
  EXPECT_NE(draw(clock), draw(clock));
}
