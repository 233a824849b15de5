// The sequential mode: a series of NaCl patterns whose cell grows from file to file (tools/engine_fixtures/
// make_nacl_series.py), each refined from the result of the one before, and the mode's bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "cycle_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "driver/Vardex_Engine.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "rt/units.hpp"
#include "setup/Vardex_Pattern_Copies.hpp"

namespace {

namespace E = Vardex_Engine;
namespace FE = Vardex_Front_End;
namespace fs = std::filesystem;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::Scratch_Folder;

const std::string Series_Dir = Data_Dir + "sequential/";
const double Cells[] = {5.6402, 5.6452, 5.6502};

// The series' control file as job.pcr, and data files under the given names, file k of the series for each.
void lay_out(const std::vector<std::pair<std::string, int>>& files) {
  fs::copy_file(Series_Dir + "nacl_seq.pcr", "job.pcr");
  for (const auto& [name, k] : files) fs::copy_file(Series_Dir + "nacl_seq" + std::to_string(k) + ".dat", name);
}

// Runs the main program with the console's input from an empty file.
Main_Result run_series(const std::vector<std::string>& args) {
  engine_test::write_file("input.txt", "");
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(5, "input.txt", o);
  Main_Result r = engine_test::run_main_program(args);
  vx::rt::close(5);
  return r;
}

std::vector<std::string> starting_with(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

// The console lines below each job's line, up to the next job or the end of the series (its empty line).
std::vector<std::vector<std::string>> below_each_job(const std::vector<std::string>& console) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& l : console) {
    if (l.rfind("      ## Vardex processing ", 0) == 0)
      out.emplace_back();
    else if (l.empty() && !out.empty())
      break;
    else if (!out.empty())
      out.back().push_back(l);
  }
  return out;
}

struct Seq_Record {
  std::string name;
  std::string parval;
  double cell = 0.0;
};

// The records of the .seq file: the data file, the PARVAL line and the value of parameter 11 (the cell).
std::vector<Seq_Record> seq_records(const std::string& path) {
  std::vector<Seq_Record> out;
  for (const std::string& l : file_lines(path)) {
    if (l.rfind("NEW_REFINEMENT", 0) == 0) out.push_back({l.substr(21), "", 0.0});
    if (out.empty()) continue;
    if (l.rfind("PARVAL", 0) == 0) out.back().parval = l;
    if (l.size() > 26 && l.substr(0, 6) == "    11") out.back().cell = std::stod(l.substr(26, 18));
  }
  return out;
}

}  // namespace

TEST(Number_Format, DigitsOfTheNumber) {
  for (auto [n, format, k] : {std::tuple{1, "(a,i1)", 1}, {40, "(a,i2)", 2}, {99999999, "(a,i8)", 8},
                              {100000000, "(a,i9)", 9}, {0, "(a,i9)", 9}, {-3, "(a,i9)", 9}}) {
    vx::rt::Text<9> f;
    int digits = 0;
    E::Number_Format(n, f, digits);
    EXPECT_EQ(f.trimmed(), format) << n;
    EXPECT_EQ(digits, k) << n;
  }
}

TEST(Run_Sequential, MalformedCommandLineStopsBeforeAnyFile) {
  struct Case {
    std::vector<std::string> args;
    std::string rest;
  };
  for (const Case& c : {Case{{"seq", "job"}, ""}, Case{{"seq", "job", "yy"}, ""}, Case{{"SEQ", "job", "yy", "1"}, "1"},
                        Case{{"cyc", "job", "yy", "one", "two"}, "one two"}}) {
    SCOPED_TRACE(c.args.size());
    Scratch_Folder folder("seq_bad");
    const Main_Result r = run_series(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.console, (std::vector<std::string>{"  ==> Error in command line! cmd_line=" + c.rest}));
    EXPECT_FALSE(fs::exists("job.log"));
  }
}

TEST(Run_Sequential, NoNamingStyleFitsTheSmallestNumber) {
  Scratch_Folder folder("seq_none");
  lay_out({{"yy7.dat", 1}});
  const Main_Result r = run_series({"seq", "job", "yy", "1", "3"});
  // No job ran: the program's status says so.
  EXPECT_EQ(r.code, 1);
  ASSERT_GE(r.console.size(), 2u);
  EXPECT_EQ(r.console[r.console.size() - 2], " => Abnormal end... Illegal format of names of data files! ");
  EXPECT_EQ(r.console.back(), " => Press <Enter> to close this session ....");
  EXPECT_FALSE(fs::exists("job.out"));
}

// Files 1 to 3 with plain names: each job starts from the control file the one before rewrote, so the refined
// cell follows the generator's value file by file; the chosen copies are kept and the listings removed.
TEST(Run_Sequential, PlainSeriesFollowsTheCell) {
  Scratch_Folder folder("seq_plain");
  lay_out({{"yy1.dat", 1}, {"yy2.dat", 2}, {"yy3.dat", 3}});
  engine_test::write_file("job.log", "an earlier log\n");
  engine_test::write_file("temps.txt", "yy1.dat  TSAMP 100.0\nyy3.dat TSAMP  300.5\n");
  // Stand-ins for the files of a profile-matching phase, of a microstructure and of distances, which this job
  // does not write: the copies are made of whatever the job's names hold.
  const std::vector<std::string> kept = {"1.hkl", "1.mic", "_strain_1.str", "_size_1.siz", "_1.dis"};
  for (const std::string& k : kept) engine_test::write_file("job" + k, "file job" + k + "\n");
  const std::vector<std::string> copies = {"_1.hkl", "_1.mic", "_strain_1.str", "_size_1.siz", "_1.dis"};
  const Main_Result r = run_series({"seq", "job", "yy", "1", "3", "yyyyy", "n", "-temp", "temps.txt"});
  EXPECT_EQ(r.code, 0);

  const std::vector<std::string> jobs = starting_with(r.console, "      ## Vardex processing ");
  ASSERT_EQ(jobs.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const std::string& l = jobs[static_cast<size_t>(k - 1)];
    // (T6,A,T60,A,G12.3)
    EXPECT_EQ(l.substr(0, 34), "      ## Vardex processing yy" + std::to_string(k) + ".dat") << l;
    EXPECT_EQ(l.substr(34, 25), std::string(25, ' ')) << l;
    ASSERT_GE(l.size(), 59u + 9u + 12u) << l;
    EXPECT_EQ(l.substr(59, 9), ": Chi2 = ") << l;
    EXPECT_EQ(l.size(), 80u) << l;
  }
  EXPECT_EQ(starting_with(r.console, " => Number of processed files:"),
            (std::vector<std::string>{" => Number of processed files:     3"}));
  EXPECT_EQ(r.console.back(), " => Normal end...Details in job.log file");

  for (const char* gone : {"job.out", "job.sum"}) EXPECT_FALSE(fs::exists(gone)) << gone;
  for (int k = 1; k <= 3; ++k) {
    const std::string d = "yy" + std::to_string(k);
    EXPECT_TRUE(fs::exists(d + ".prf")) << d;
    for (const std::string& t : copies) EXPECT_TRUE(fs::exists(d + t)) << d << t;
    ASSERT_TRUE(fs::exists(d + ".calc")) << d;
    EXPECT_EQ(file_lines(d + ".calc").at(0), "! Calculated Pattern for " + d);
  }
  // The temperature of a file the temperature file names, and the data's own where it names none.
  EXPECT_NE(file_lines("yy1.calc").at(2).find("   TSAMP    100.000"), std::string::npos);
  EXPECT_NE(file_lines("yy2.calc").at(2).find("   TSAMP      0.000"), std::string::npos);
  EXPECT_NE(file_lines("yy3.calc").at(2).find("   TSAMP    300.500"), std::string::npos);

  const std::vector<std::string> log = file_lines("job.log");
  EXPECT_EQ(starting_with(log, "an earlier"), std::vector<std::string>{});
  EXPECT_EQ(starting_with(log, " => Analysis of data files of code: "),
            std::vector<std::string>{" => Analysis of data files of code: yy"});
  EXPECT_EQ(starting_with(log, "    between  numbers "),
            std::vector<std::string>{"    between  numbers    1 and    3"});
  EXPECT_EQ(starting_with(log, std::string(80, '-')).size(), 3u);
  EXPECT_EQ(log.back(), " => END");

  // Rpa -3 started the .seq file with the first data file; the later jobs added theirs.
  const std::vector<Seq_Record> seq = seq_records("job.seq");
  ASSERT_EQ(seq.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(seq[static_cast<size_t>(k)].name, "yy" + std::to_string(k + 1));
    EXPECT_NEAR(seq[static_cast<size_t>(k)].cell, Cells[k], 2.0e-4) << k;
  }
  // Each record numbers its own data file.
  EXPECT_EQ(seq[0].parval.substr(0, 12), "PARVAL     1");
  EXPECT_EQ(seq[2].parval.substr(0, 12), "PARVAL     3");
  // The control file carries the last file's cell and keeps appending to the .seq file.
  const std::vector<std::string> pcr = file_lines("job.pcr");
  EXPECT_EQ(engine_test::lines_after(pcr, "!Mat Pcr NLI Rpa Sym Sho", 1).at(0), "   0   1   0  -2   0   0");
}

// Zero-filled names found at width 3; downward; a missing file passed over; a number wider than the width keeps
// its digits (yy1000 after yy999).
TEST(Run_Sequential, ZeroFilledDownwardAndWiderNumbers) {
  {
    Scratch_Folder folder("seq_zero");
    lay_out({{"yy010.dat", 1}, {"yy008.dat", 2}});
    const Main_Result r = run_series({"seq", "job", "yy.dat", "10", "8", "nnnnn", "n"});
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> jobs = starting_with(r.console, "      ## Vardex processing ");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].substr(0, 36), "      ## Vardex processing yy010.dat");
    EXPECT_EQ(jobs[1].substr(0, 36), "      ## Vardex processing yy008.dat");
    EXPECT_EQ(starting_with(r.console, " => Number of processed files:"),
              (std::vector<std::string>{" => Number of processed files:     2"}));
    EXPECT_FALSE(fs::exists("yy010.prf"));
  }
  {
    Scratch_Folder folder("seq_wide");
    lay_out({{"yy098.dat", 1}, {"yy1000.dat", 2}});
    const Main_Result r = run_series({"seq", "job", "yy", "98", "1000", "nnnnn", "n"});
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> jobs = starting_with(r.console, "      ## Vardex processing ");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].substr(0, 37), "      ## Vardex processing yy1000.dat");
  }
}

// Equal numbers run one job; "2,2" is one word, so the word after it is skipped as the second number; the
// counter's start value comes from the line.
TEST(Run_Sequential, OneJobAndTheCounterStart) {
  Scratch_Folder folder("seq_one");
  lay_out({{"yy2.dat", 2}});
  // A copy that cannot be made is told in the log, and the series goes on.
  fs::create_symlink("/dev/full", "yy2.prf");
  engine_test::write_file("job.seq", "NEW_REFINEMENT       an earlier series\n");
  const Main_Result r = run_series({"seq", "job", "yy", "2,2", "x", "y", "n", "n", "n", "n", "n", "10"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(starting_with(r.console, "      ## Vardex processing ").size(), 1u);
  EXPECT_EQ(starting_with(r.console, " => Number of processed files:"),
            (std::vector<std::string>{" => Number of processed files:    11"}));
  EXPECT_EQ(starting_with(file_lines("job.log"), " => Unable to copy"),
            std::vector<std::string>{" => Unable to copy the file: job.prf to yy2.prf"});
  EXPECT_FALSE(fs::exists("yy2.calc"));
  // Rpa -3 starts the .seq file with the first data file, whatever the counter starts from.
  const std::vector<Seq_Record> seq = seq_records("job.seq");
  ASSERT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].name, "yy2");
  EXPECT_EQ(seq[0].parval.substr(0, 12), "PARVAL    11");
}

// Rpa -4 with Save_Calc: each data file of the series gets its structure CIF and its calculated pattern, named
// for it and holding its own refined cell; the job's .seq file collects a record of each.
TEST(Run_Sequential, EachDataFileGetsItsCifFile) {
  Scratch_Folder folder("seq_cif");
  lay_out({{"yy1.dat", 1}, {"yy2.dat", 2}});
  std::vector<std::string> pcr = file_lines("job.pcr");
  const auto rpa = std::find(pcr.begin(), pcr.end(), "   0   1   0  -3   0   0");
  ASSERT_NE(rpa, pcr.end());
  *rpa = "   0   1   0  -4   0   0";
  engine_test::write_file("job.pcr", engine_test::join_lines(pcr));
  const Main_Result r = run_series({"seq", "job", "yy", "1", "2", "nnnny", "n"});
  ASSERT_EQ(r.code, 0);
  for (int k = 1; k <= 2; ++k) {
    const std::string d = "yy" + std::to_string(k);
    EXPECT_TRUE(fs::exists(d + ".calc")) << d;
    ASSERT_TRUE(fs::exists(d + ".cif")) << d;
    double a = 0.0;
    for (const std::string& l : file_lines(d + ".cif"))
      if (l.rfind("_cell_length_a", 0) == 0) a = std::stod(l.substr(14));
    EXPECT_NEAR(a, Cells[k - 1], 2.0e-4) << d;
  }
  EXPECT_FALSE(fs::exists("job.cif"));
  EXPECT_EQ(seq_records("job.seq").size(), 2u);
  EXPECT_EQ(engine_test::lines_after(file_lines("job.pcr"), "!Mat Pcr NLI Rpa Sym Sho", 1).at(0), "   0   1   0  -4   0   0");
}

// A data file that stops its job ends the series there: no summary, the log closed, status 1.
TEST(Run_Sequential, AJobThatStopsEndsTheSeries) {
  Scratch_Folder folder("seq_stop");
  lay_out({{"yy1.dat", 1}, {"yy3.dat", 3}});
  engine_test::write_file("yy2.dat", "10.000 0.050 100.000  broken\n  12.0  abc\n");
  const Main_Result r = run_series({"seq", "job", "yy", "1", "3", "nnnnn", "n"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(starting_with(r.console, "      ## Vardex processing ").size(), 1u);
  EXPECT_EQ(starting_with(r.console, " => Number of processed files:").size(), 0u);
  const std::vector<std::string> log = file_lines("job.log");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back(), " => END");
}

// A file a job of the series cannot write is told on the console below that job's line (the job's own screen is the
// log), and the series does not end as normal: status 1, and no "Normal end". A log that cannot be written is named
// at the end, below the summary.
TEST(Run_Sequential, LostOutputIsToldOnTheConsole) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The profile file is written under its work name; the one a full disk cut short is removed, so the link that
  // stands for the full disk takes the first job's profile only.
  const std::string lost_prf = " => Error writing file 'job.prf.tmp' (unit 17): No space left on device";
  const std::string lost_log = " => Error writing file 'job.log' (unit 34): No space left on device";
  struct Case {
    const char* lost;
    std::vector<std::vector<std::string>> below_jobs;  // the lines below each job's
    std::vector<std::string> end;                      // the last lines
  } cases[] = {
      {"job.prf.tmp", {{lost_prf}, {}}, {" => Abnormal end... Output lost, details in job.log file"}},
      {"job.log", {{}, {}}, {" => Abnormal end... Output lost", lost_log}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    Scratch_Folder folder("seq_lost");
    lay_out({{"yy1.dat", 1}, {"yy2.dat", 2}});
    fs::create_symlink("/dev/full", c.lost);
    const Main_Result r = run_series({"seq", "job", "yy", "1", "2", "nnnnn", "n"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(below_each_job(r.console), c.below_jobs);
    EXPECT_EQ(starting_with(r.console, " => Number of processed files:"),
              (std::vector<std::string>{" => Number of processed files:     2"}));
    EXPECT_EQ(starting_with(r.console, " => Normal end"), std::vector<std::string>{});
    ASSERT_GE(r.console.size(), c.end.size());
    EXPECT_EQ(std::vector<std::string>(r.console.end() - static_cast<long>(c.end.size()), r.console.end()), c.end);
  }
  // The log keeps the job's own account.
  {
    Scratch_Folder folder("seq_lost_log");
    lay_out({{"yy1.dat", 1}});
    fs::create_symlink("/dev/full", "job.prf.tmp");
    EXPECT_EQ(run_series({"seq", "job", "yy", "1", "1", "nnnnn", "n"}).code, 1);
    EXPECT_EQ(starting_with(file_lines("job.log"), lost_prf).size(), 1u);
  }
  Vardex_Test_Access::values<FE::Front_End_Store>().Output_Lost = false;
}

// At the prompt: the questions, their answers and the series they start.
TEST(Run_Sequential, QuestionsOnTheConsole) {
  Scratch_Folder folder("seq_ask");
  lay_out({{"yy1.dat", 1}});
  engine_test::write_file("answers.txt", "seq\njob\nyy\n1\n1\ny\n\n\n\n\n");
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(5, "answers.txt", o);
  const Main_Result r = engine_test::run_main_program({});
  vx::rt::close(5);
  EXPECT_EQ(r.code, 0);
  ASSERT_FALSE(r.console.empty());
  const std::string all = engine_test::join_lines(r.console);
  for (const char* q : {"  ==> Code of the starting *.pcr file (xx for xx.pcr): ",
                        "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)",
                        "                               (<cr> =job              ): ",
                        "  ==> Number of the starting *.dat file: ", "  ==> Number of the     last *.dat file: ",
                        "  ==> Do you want to save PRF files (<cr>=n)?: "})
    EXPECT_NE(all.find(q), std::string::npos) << q;
  EXPECT_TRUE(fs::exists("yy1.prf"));
  EXPECT_EQ(r.console.back(), " => Press <Enter> to close this session ....");
}

// The multi-pattern variant: the control file names the data files, and each job's rewrite moves every name on
// to the next file of its sequence (s_12 -> s_13); the numbers of the line only count the jobs, and the records
// of each job carry that job's own names.
TEST(Run_Sequential, MultiPatternNamesMoveOn) {
  Scratch_Folder folder("seq_multi");
  std::string pcr = engine_test::read_text(Series_Dir + "nacl_seq.pcr");
  pcr.replace(pcr.find("\nnacl_seq1.dat") + 1, 13, "s_12.dat");
  engine_test::write_file("job.pcr", pcr);
  fs::copy_file(Series_Dir + "nacl_seq1.dat", "s_12.dat");
  fs::copy_file(Series_Dir + "nacl_seq2.dat", "s_13.dat");
  const Main_Result r = run_series({"seq", "job", "x", "1", "2", "multi_pattern"});
  EXPECT_EQ(r.code, 0);
  const std::vector<std::string> jobs = starting_with(r.console, "      ## Vardex processing sequential multi_pattern file number:");
  ASSERT_EQ(jobs.size(), 2u);
  // (T6,A,I3,T72,A,G12.3)
  EXPECT_EQ(jobs[0].substr(0, 68), "      ## Vardex processing sequential multi_pattern file number:   1");
  EXPECT_EQ(jobs[1].substr(0, 80), "      ## Vardex processing sequential multi_pattern file number:   2   : Chi2 = ");
  EXPECT_EQ(engine_test::lines_after(file_lines("job.pcr"), "!File names of data(patterns) files", 1).at(0), "s_14.dat");
  const std::vector<Seq_Record> seq = seq_records("job.seq");
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0].name, "s_12");
  EXPECT_EQ(seq[1].name, "s_13");
  EXPECT_NEAR(seq[1].cell, Cells[1], 2.0e-4);
}

// Two patterns of one NaCl model, the neutron and the electron pattern, in a multi-pattern series: both names
// move on after each job (n_12 -> n_13, e_12 -> e_13), and the profile of each pattern is kept under its own
// data file's name.
TEST(Run_Sequential, TwoPatternSeriesMovesBothNames) {
  namespace RDW = Vardex_Run_Data::Test_Writes;
  namespace D = Vardex_Dimensions;
  Scratch_Folder folder("seq_two");
  // The two-pattern control file: the job's own pattern copied and turned into the electron pattern.
  engine_test::write_job_files(engine_test::read_text(Data_Dir + "nacl_n.pcr"), "job");
  RDW::Run.Codes_Decoded = Vardex_Run_Data::L_False;
  ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
  ASSERT_TRUE(Vardex_Pattern_Copies::Duplicate_Pattern(1));
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 2;
  RDW::Run.NPATT = 2;
  RDW::Run.W_PAT(1) = RDW::Run.W_PAT(2) = 0.5f;
  RDW::Pattern(2).Job = 4;
  RDW::Phase_Pattern(1, 2).Jtyp = 4;
  RDW::Phase_Pattern(1, 2).Val(Vardex_Run_Data::slot::Scale) = 0.15f;
  RDW::Phase_Pattern(1, 2).Code(Vardex_Run_Data::slot::Scale) = 121.0f;
  RDW::Run.N_Refined = 12;
  FE::Set_Data_File(1, "n_12", ".dat");
  FE::Set_Data_File(2, "e_12", ".dat");
  for (const char* name : {"n_12.dat", "n_13.dat"}) fs::copy_file(Data_Dir + "nacl_n.dat", name);
  for (const char* name : {"e_12.dat", "e_13.dat"}) fs::copy_file(Data_Dir + "nacl_e.dat", name);
  FE::Init_Engine_Error();
  ASSERT_TRUE(Vardex_Control_Writer::Write_Control_File()) << FE::Error_Message.trimmed();
  engine_test::restore_standard_arrays();

  const Main_Result r = run_series({"seq", "job", "x", "1", "2", "ynnnn", "n", "multi_pattern"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(starting_with(r.console, "      ## Vardex processing sequential multi_pattern file number:").size(), 2u);
  EXPECT_EQ(engine_test::lines_after(file_lines("job.pcr"), "!File names of data(patterns) files", 2),
            (std::vector<std::string>{"n_14.dat", "e_14.dat"}));
  for (const char* kept : {"n_12.prf", "e_12.prf", "n_13.prf", "e_13.prf"}) EXPECT_TRUE(fs::exists(kept)) << kept;
  // The pattern suffix of a multi-pattern job holds for the rest of the process: the later cases run alone.
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
}
