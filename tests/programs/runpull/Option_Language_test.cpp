// runpull's option language: the pieces of a line, the options' checks and messages, the values kept from line to
// line, the instruction file and the help text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runpull.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;

namespace {

using vxtest::program::Has;
using vxtest::program::Read;
using vxtest::program::Write;

fs::path Work(const std::string& name) { return vxtest::program::Work("runpull_options", name); }

// The status stays -1 until the parser has answered; in these tests 0 means the line was accepted
// and 1 that it was refused.
struct Parsed {
  int status = -1;
  std::string screen;
};

// One line through the parser, its console output caught in a file.
Parsed Parse(const std::string& line) {
  // The process number keeps test processes that run side by side from sharing a file. Within one
  // process the name is reused, as each call removes the file at its end.
  const fs::path screen = fs::temp_directory_path() / ("runpull_options_screen_" + std::to_string(getpid()) + ".txt");
  vx::rt::open(6, screen.string(), {"replace", "write", "asis", "formatted"});
  Parsed p;
  p.status = Runpull::parse_runpull_arguments(line, static_cast<int>(line.size()));
  // The unit is closed before the file is read, so that the whole message is there.
  vx::rt::close(6);
  p.screen = Read(screen);
  fs::remove(screen);
  return p;
}

// A read-only view of the program's own settings, not a copy: it shows what the last Parse left
// behind, and tests can change it only through the parser or reset_runpull.
const Runpull::Extractor_Settings& S = Runpull::Settings;

}  // namespace

TEST(RunpullOptions, LinesGoodAndBadWithTheirMessages) {
  struct Case {
    std::string line;
    int status;
    std::string message;  // the console text that must show; empty: no message at all
  };
  // One to three numbers after -num are read as first, last and step, more as pairs, which is why
  // five are refused. A line can also be refused without a message: -zer -0.5 gives status 1 and
  // an empty screen, although -num does take the negative -3.
  const std::vector<Case> cases = {
      {"-ins h6r -num 100 200 -3 -dir .", 0, ""},
      {"-ins P8T -num 1 2 3 4 5 -dir .", 1, " => Message Error: The number of blocks for Numors are wrong!"},
      {"-ins P8T -num 0 5 -dir .", 1, " => Message Error: Numors numbers are not valid!"},
      {"-ins P8T -num 100 200 0 -dir .", 1, " => Message Error:  Command line: step must be 1 or more"},
      {"-ins P8T -num 100 -dir . -zer -0.5", 1, ""},
      {"-INS P8T -NUM 7 -DIR .", 0, ""},
      {"-ins P8T -num 7 -dir . -label T", 1, " => Message Error:  Command line: -label T"},
      {"-ins P8T -num 7 -dir . -lab x", 1, " => Message Error: At the moment the only option is -label T"},
      {"-ins P8T -num 7 -dir . -fmt", 1, " => Message Error: Code not valid for Output Format!"},
      {"-ins P8T -num 7 -dir . -add X 3", 1,
       " => Message Error: The correct format for 'add' is: -add T dT  or -add N n"},
      {"-ins P8T -num 7 -dir . -add T", 1, " => Message Error: The correct format for 'add' is: -add T dT"},
      {"-ins P8T -num 7 -dir . -cod   ", 1, " => Message Error: The Codefile is empty!"},
      {"-ins P8T -num 7 -dir . -dex 0 5", 1, " => Message Error:  Command line: -dex 0 5"},
      {"-ins P8T -num 7 -dir . -dex 129 1", 1, " => Message Error:  Command line: -dex 129 1"},
      {"-ins P8T -num 7 -dir . -cex 6401", 1, " => Message Error:  Command line: -cex 6401"},
      {"-ins P8T -num 7 -dir . -xmin 5 -xmax 150.5", 0,
       " => Minimum Twotheta output:     5.00 degrees\n => Maximum Twotheta output:   150.50 degrees"},
      {"-ins P8T -num 7 -dir /no/such/folder", 1, " => Message Error:   The Directory /no/such/folder/  doesn't exist!"},
      {"-ins P8T -num 7 -dir . -cal /no/such.cal", 1,
       " => Message Error:   The calibration file is not found in /no/such.cal"},
      {"-ins P8T -num 7 -dir . -nor", 1, " => Message Error: A value for Monitor normalization should be given!"},
      {"-ins P8T -num 7 -dir . -det", 1, " => Message Error: Need the number of detector!"},
      {"ins P8T", 1, " => Message Error: Not valid arguments on the command line"},
      {"-num 1 -dir .", 1, " => Message Error: Instrument name was not provided!"},
      {"-ins P8T -dir .", 1, " => Message Error: No numors were written!"},
      {"-ins P8T -num 4", 1, " => Message Error: Directory Data for Numors for Windows System have to be written!"},
      {"-ins P8T -num 7 -dir . -yc 1972 1", 0, ""},
  };
  for (const Case& c : cases) {
    // Some settings survive from one line to the next, so without the reset a case could pass or
    // fail because of the one before it.
    Runpull::reset_runpull();
    const Parsed p = Parse(c.line);
    EXPECT_EQ(p.status, c.status) << c.line;
    if (c.message.empty()) {
      // An empty text is found in any string, so silence needs its own exact comparison.
      EXPECT_EQ(p.screen, "") << c.line;
    } else {
      EXPECT_TRUE(Has(p.screen, c.message)) << c.line << "\n" << p.screen;
    }
  }
}

TEST(RunpullOptions, BlocksStepsAndSkips) {
  Runpull::reset_runpull();
  // A negative third number is not a step but a skip value: -3 leaves out the runs divisible by 3,
  // and the step stays 1.
  ASSERT_EQ(Parse("-ins h6r -num 100 200 -3 -dir .").status, 0);
  EXPECT_EQ(S.nblocks, 1);
  EXPECT_EQ(S.block_first(1), 100);
  EXPECT_EQ(S.block_last(1), 200);
  EXPECT_EQ(S.step, 1);
  EXPECT_TRUE(S.skip_multiples);
  EXPECT_EQ(S.skip_value, 3);
  // The instrument name is a field of four characters filled up with blanks.
  EXPECT_EQ(S.instrument.str(), "h6r ");
  EXPECT_TRUE(S.powder);
  // Without -cod the code name is taken from the instrument.
  EXPECT_EQ(S.code.trimmed(), "h6r");
  EXPECT_EQ(S.data_directory.trimmed(), std::string(".") + vx::rt::path_separator());

  // No reset comes before this line: a positive third number sets the step to 10 and must also
  // clear the skip rule left by the line above.
  ASSERT_EQ(Parse("-ins M84 -num 1 5 10 -dir .").status, 0);
  EXPECT_FALSE(S.powder);
  EXPECT_EQ(S.block_first(1), 1);
  EXPECT_EQ(S.block_last(1), 5);
  EXPECT_EQ(S.step, 10);
  EXPECT_FALSE(S.skip_multiples);

  // Limits given in falling order are exchanged.
  ASSERT_EQ(Parse("-ins P8T -num 200 100 -dir .").status, 0);
  EXPECT_EQ(S.block_first(1), 100);
  EXPECT_EQ(S.block_last(1), 200);

  // Six numbers make three blocks. Each pair is put in order, 30 20 becoming 20 to 30, but the
  // blocks keep the order in which they were typed.
  ASSERT_EQ(Parse("-ins P8T -dir . -num 10 12 30 20 5 5").status, 0);
  EXPECT_EQ(S.nblocks, 3);
  EXPECT_EQ(S.block_first(2), 20);
  EXPECT_EQ(S.block_last(2), 30);
  EXPECT_EQ(S.block_first(3), 5);
  EXPECT_EQ(S.block_last(3), 5);

  // -num last on the line: no piece after it, no skip value.
  ASSERT_EQ(Parse("-ins P8T -dir . -num 100 200").status, 0);
  EXPECT_FALSE(S.skip_multiples);
}

TEST(RunpullOptions, OptionValues) {
  Runpull::reset_runpull();
  // Values that are too small are raised, not refused: N 0 becomes 1 here, and T 0.001 becomes
  // 0.01 below.
  ASSERT_EQ(Parse("-ins P8T -num 7 -dir . -add N 0").status, 0);
  EXPECT_TRUE(S.add_runs);
  EXPECT_EQ(S.add_n, 1);
  ASSERT_EQ(Parse("-ins P8T -num 7 -dir . -add T 0.001").status, 0);
  EXPECT_FLOAT_EQ(S.add_dt, 0.01f);
  // A year and cycle that do not fit leave the line accepted and only clear the flag.
  ASSERT_EQ(Parse("-ins P8T -num 7 -dir . -yc 1972 1").status, 0);
  EXPECT_FALSE(S.year_cycle_valid);
  ASSERT_EQ(Parse("-ins P8T -num 7 -dir . -yc 2014 5").status, 0);
  EXPECT_TRUE(S.year_cycle_valid);
  // The value given with -tor is kept twice, as 60 in norm_value and as -60 in norm_mode. The
  // label letter may be lower case, and the quotes around the code name are dropped.
  ASSERT_EQ(Parse("-ins P8T -num 7 -dir . -tor 60.0 -fmt 0 -cod \"Feoxal\" -per 31.25 -lab t -det 12").status, 0);
  EXPECT_FLOAT_EQ(S.norm_value, 60.0f);
  EXPECT_FLOAT_EQ(S.norm_mode, -60.0f);
  EXPECT_EQ(S.format_code, 0);
  EXPECT_EQ(S.code.trimmed(), "Feoxal");
  EXPECT_FLOAT_EQ(S.cell_percentage, 31.25f);
  EXPECT_TRUE(S.temperature_label);
  EXPECT_EQ(S.detector, 12);

  // A quoted folder keeps its blank and its "-", loses the quotes and ends with the separator.
  const fs::path d = Work("quoted") / "my data-set";
  fs::create_directories(d);
  ASSERT_EQ(Parse("-ins P8T -num 7 -dir \"" + d.string() + "\"").status, 0);
  EXPECT_EQ(S.data_directory.trimmed(), d.string() + vx::rt::path_separator());

  // 51 separators exceed the table: the line is refused.
  std::string many = "-ins P8T -num 7 -dir .";
  for (int i = 0; i < 48; ++i) many += " -ver";
  EXPECT_EQ(Parse(many).status, 1);
  // This cuts off one " -ver" of five characters. The 50 options left are accepted, so the limit
  // lies exactly between 50 and 51.
  many.resize(many.size() - 5);
  EXPECT_EQ(Parse(many).status, 0);
}

TEST(RunpullOptions, UbMatrixFile) {
  const fs::path d = Work("ub");
  // Three rows of the matrix come first, then the wavelength on a line of its own.
  Write(d / "ub.raf", "0.1 0 0\n0 0.2 0\n0 0 0.3\n1.25\n");
  Write(d / "short.raf", "0.1 0 0\n0 0.2 0\n");
  Runpull::reset_runpull();
  ASSERT_EQ(Parse("-ins M84 -num 7 -dir . -mat " + (d / "ub.raf").string()).status, 0);
  EXPECT_TRUE(S.ub_from_file);
  EXPECT_FLOAT_EQ(S.ub(2, 2), 0.2f);
  EXPECT_FLOAT_EQ(S.ub(3, 3), 0.3f);
  EXPECT_TRUE(S.lambda_from_file);
  EXPECT_FLOAT_EQ(S.lambda, 1.25f);
  // The third row is missing here. The line is still accepted, but the flag set by the good file
  // before must go back to false so that the matrix of the run is used.
  const Parsed bad = Parse("-ins M84 -num 7 -dir . -mat " + (d / "short.raf").string());
  EXPECT_EQ(bad.status, 0);
  EXPECT_FALSE(S.ub_from_file);
  EXPECT_TRUE(Has(bad.screen, "Error reading the UB-matrix!, Numor UB-matrix will be used ..."));
  const Parsed none = Parse("-ins M84 -num 7 -dir . -mat " + (d / "none.raf").string());
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(Has(none.screen, "  The UB-matrix file does not exist!, Numor UB-matrix will be used ..."));
}

// There is one reset at the start and none between the lines, since what carries over is the very
// thing tested.
TEST(RunpullOptions, EachLineAndKeptValuesOverThreeLines) {
  Runpull::reset_runpull();
  ASSERT_EQ(Parse("-ins P8T -num 1 -dir . -add N 4 -add T 2 -cex 5 -dex 1 2 -fmt 0 -zer 0.5 -lab T").status, 0);
  // A bare -add keeps N at 4 but puts dT back to 0. The output format and the label return to
  // their defaults, while the zero shift stays.
  ASSERT_EQ(Parse("-ins P8T -num 2 -dir . -add -dex 3 4").status, 0);
  EXPECT_EQ(S.add_n, 4);
  EXPECT_FLOAT_EQ(S.add_dt, 0.0f);
  EXPECT_EQ(S.format_code, 1);
  EXPECT_FALSE(S.temperature_label);
  EXPECT_FLOAT_EQ(S.zero_shift, 0.5f);
  // Without -add the runs are no longer added, though the number 4 is remembered.
  ASSERT_EQ(Parse("-ins K3M -num 3 -dir . -dex 2 7").status, 0);
  EXPECT_FALSE(S.add_runs);
  EXPECT_EQ(S.add_n, 4);
  EXPECT_TRUE(S.excluded_cell(5));
  EXPECT_EQ(S.nexcluded_cells, 1);
  for (int d : {1, 2, 3, 4, 7}) EXPECT_TRUE(S.excluded_detector(d)) << d;
  // Excluded detectors pile up over the lines: 1 2, then 3 4, then 2 7. The repeated 2 counts
  // once, which leaves five.
  EXPECT_EQ(S.nexcluded_detectors, 5);
}

TEST(RunpullOptions, InstructionFileLines) {
  struct Case {
    std::string file;
    Runpull::Instructions_End end;
    std::vector<std::string> commands;
    std::string closing;  // "" when the reading does not end with the closing lines
  };
  // A blank line, or one starting with # or !, ends the reading, and a command still waiting for
  // its continuation is then dropped. Pieces joined by & are trimmed and separated by one blank.
  // When the file itself ends after an &, the command is still handed over but not counted.
  const std::vector<Case> cases = {
      {"", Runpull::Instructions_End::Read_Problem, {}, ""},
      {"\n-ins P8T\n", Runpull::Instructions_End::No_More_Lines, {}, " => Number of processed lines:  1"},
      {"  -ins P8T -num 1 &\n -dir . -add N 2 &\n -fmt 0\n-ins K3M\n", Runpull::Instructions_End::No_More_Lines,
       {"-ins P8T -num 1 -dir . -add N 2 -fmt 0", "-ins K3M"}, " => Number of processed lines:  2"},
      {"-ins P8T &\n# a note\n-num 1\n", Runpull::Instructions_End::No_More_Lines, {},
       " => Number of processed lines:  0"},
      {"-ins P8T\n! stop here\n-ins K3M\n", Runpull::Instructions_End::No_More_Lines, {"-ins P8T"},
       " => Number of processed lines:  1"},
      {"-ins P8T\n-ins K3M &\n", Runpull::Instructions_End::No_More_Lines, {"-ins P8T", "-ins K3M"},
       " => Number of processed lines:  1"},
  };
  int k = 0;
  for (const Case& c : cases) {
    const fs::path d = Work("instructions_" + std::to_string(++k));
    Write(d / "run_v35", c.file);
    const int u = vx::rt::free_unit();
    // A failed assertion leaves the test at once, so this check stands before unit 6 is
    // redirected.
    ASSERT_TRUE(vx::rt::open(u, (d / "run_v35").string(), {"old", "read", "asis", "formatted"}).ok());
    std::vector<std::string> got;
    vx::rt::open(6, (d / "screen.txt").string(), {"replace", "write", "asis", "formatted"});
    const Runpull::Instructions_End end = Runpull::read_instruction_lines(u, "run_v35", [&](const std::string& l) {
      got.push_back(l);
      return true;
    });
    vx::rt::close(6);
    vx::rt::close(u);
    const std::string screen = Read(d / "screen.txt");
    EXPECT_EQ(end, c.end) << c.file;
    EXPECT_EQ(got, c.commands) << c.file;
    if (c.end == Runpull::Instructions_End::Read_Problem) {
      EXPECT_TRUE(Has(screen, " Problems reading the instructions to run the program!")) << screen;
    }
    if (!c.closing.empty()) {
      // The count and the closing line must follow each other directly, with nothing printed in
      // between.
      EXPECT_TRUE(Has(screen, c.closing + "\n => No more lines in run_v35 to process\n")) << c.file << screen;
    }
  }
}

TEST(RunpullProgram, HelpBadLinesAndInstructionFileFailures) {
  const fs::path d = Work("program");
  const std::string help = Read(std::string(VX_TEST_DATA_DIR) + "/programs/runpull/help.txt");
  // An unreadable reference file would give an empty text and weaken the comparisons below.
  ASSERT_FALSE(help.empty());

  const auto none = vxtest::program::Start(VX_PROGRAM_PATH, d, "");
  EXPECT_EQ(none.status, 0);
  // The whole screen is compared here, so any extra output fails the test.
  EXPECT_EQ(none.screen, help + "\n => Press <enter> to finish \n");

  const auto bad = vxtest::program::Start(VX_PROGRAM_PATH, d, "-ins P8T -num 7 -dir . -zer -0.5");
  EXPECT_EQ(bad.status, 1);
  // The parser itself prints nothing for this line, so the user gets the help text and the line as
  // it was typed.
  EXPECT_TRUE(Has(bad.screen, help + " => The input cmdline was: -ins P8T -num 7 -dir . -zer -0.5\n")) << bad.screen;

  const auto nofile = vxtest::program::Start(VX_PROGRAM_PATH, d, "-fil");
  EXPECT_EQ(nofile.status, 1);
  EXPECT_TRUE(Has(nofile.screen, " Need the name of the file for Instructions!!"));

  // The file name is the program's second argument.
  Write(d / "go.sh", "exec '" + std::string(VX_PROGRAM_PATH) + "' -fil \"$1\" < /dev/null > screen.txt 2>&1\n");
  auto with_file = [&](const std::string& name) {
    // The script changes into the test folder first, so the instruction file and screen.txt are
    // found by their bare names. The program replaces the shell through exec and its exit status
    // arrives here unchanged. The name stands in single quotes and must not contain one.
    const int s = std::system(("cd '" + d.string() + "' && sh go.sh '" + name + "'").c_str());
    // A program ended by a signal has no exit status and is reported as -1.
    return std::make_pair(WIFEXITED(s) ? WEXITSTATUS(s) : -1, Read(d / "screen.txt"));
  };
  const auto missing = with_file("nothing_here");
  EXPECT_EQ(missing.first, 1);
  EXPECT_TRUE(Has(missing.second, " File with instructions to run the program not found!"));
  Write(d / "empty", "");
  const auto empty = with_file("empty");
  EXPECT_EQ(empty.first, 1);
  EXPECT_TRUE(Has(empty.second, " Problems reading the instructions to run the program!"));
  // The blank first line ends the reading before the good line behind it, so no run is looked for
  // and the program ends with 0, unlike with the empty file.
  Write(d / "blank", "\n-ins P8T -num 1 -dir .\n");
  const auto blank = with_file("blank");
  EXPECT_EQ(blank.first, 0);
  EXPECT_TRUE(Has(blank.second, " => No more lines in blank to process"));

  // A good line goes to the extraction: a missing run is reported and skipped, and a line that extracted nothing
  // ends with errors.
  const auto good = vxtest::program::Start(VX_PROGRAM_PATH, d, "-ins P8T -num 7 -dir .");
  EXPECT_EQ(good.status, 1);
  // The file name is the folder with its separator followed by the run number in six digits.
  EXPECT_TRUE(Has(good.screen, " => Message Error: The Numor ./000007 doesn't exist")) << good.screen;
  EXPECT_TRUE(Has(good.screen, " => Program Runpull finished with errors, look at the file: runpull.log for details"));
}
