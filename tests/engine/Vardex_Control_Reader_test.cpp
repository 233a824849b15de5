/*
 * Feeds complete or shortened control files to Read_Control_File and checks the run data, error
 * lines and screen lines it leaves. A case takes a head or a built file, swaps lines with
 * with_line, and hands the text to read_pcr, which writes job.pcr into the scratch folder, reads
 * it and returns an Outcome. Many texts end after their pattern blocks, so for them a good read
 * ends in the error about the phase name, which reached_phases tests for. Run data, file names and
 * weighting tables are global and outlive a read; several tests read twice to show that nothing is
 * carried over.
 */
#include "dimensions_test_access.hpp"
#include "reader/Vardex_Control_Reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

// The head of the NaCl job in the multi-pattern layout; the reader stops after it in this build.
const std::string Multi_Head =
    "NaCl neutron, one wavelength 1.54 A\n"
    "! Current global Chi2 (Bragg contrib.) =      12.345\n"
    "NPATT      1       1\n"
    "W_PAT  1.0\n"
    "!Nph Dum Ias Nre Cry Opt Aut\n"
    "   1   0   1   0   0   0   0\n"
    "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
    "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
    "!File names of data(patterns) files\n"
    "nacl_n.dat\n"
    "!Mat Pcr NLI Rpa Sym Sho\n"
    "   0   1   0   0   0   0\n"
    "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
    "   0   0   1   0   0   0   1   0   0   0   0\n"
    "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
    " 1.540000 1.540000  0.00000   60.000  8.0000  0.0000  0.0000   0.00    0.0000  0.0000\n"
    "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
    " 20  0.10  1.00  1.00  1.00  1.00\n"
    "!   Thmin       Step       Thmax    PSD    Sent0\n"
    "  10.0000    0.050000  145.0000   0.000  0.000\n"
    "!Number of refined parameters\n"
    "  11\n"
    "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
    "  0.0000  11.00  0.0000   0.00  0.0000   0.00  0.000000  0.00   0\n"
    "!   Background coefficients/codes\n"
    "  100.0  0.0 0.0 0.0 0.0 0.0\n"
    "  21.00 31.00 0.00 0.00 0.00 0.00\n";

// The same job in the single-pattern layout.
const std::string Single_Head =
    "NaCl neutron, one wavelength 1.54 A\n"
    "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
    "   1   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   1\n"
    "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
    "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
    "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
    " 1.540000 1.540000  0.00000   60.000  8.0000  0.0000  0.0000   0.00    0.0000  0.0000\n"
    "!NCY  Eps  R_at  R_an  R_pr  R_gl    Thmin       Step       Thmax    PSD    Sent0\n"
    " 20  0.10  1.00  1.00  1.00  1.00  10.0000    0.050000  145.0000   0.000  0.000\n"
    "!Number of refined parameters\n"
    "  11\n"
    "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
    "  0.0000  11.00  0.0000   0.00  0.0000   0.00  0.000000  0.00   0\n"
    "!   Background coefficients/codes\n"
    "  100.0  0.0 0.0 0.0 0.0 0.0\n"
    "  21.00 31.00 0.00 0.00 0.00 0.00\n";

// These files end after their pattern blocks: the reader goes on to the first phase and finds no name.
const std::string No_Phase_Name = " Error reading the phase name in PCR file. Phase:   1";
// The shortest pattern block: the count of refined parameters, the instrument line with code 11
// for its first value, then background coefficients and their codes. The count stands once in a
// file, so a second pattern takes this text from its fourth character on, without the count.
const std::string Block = "11\n0 11 0 0 0 0 0 0 0\n100 0 0 0 0 0\n21 31 0 0 0 0\n";

// A stop raised by the reader and an input error are separate results: stop holds the code of the
// first, while error and errors describe a reader that returned.
struct Outcome {
  int stop = -1;  // -1: the reader returned
  int error = 0;
  std::vector<std::string> errors;
  std::vector<std::string> screen;
};

// Reads the text as the control file of job "job" in a folder holding nacl_n.dat.
Outcome read_pcr(const std::string& content, const std::string& data_file_of_command_line = "",
                 const std::string& data_ext_of_command_line = ".dat") {
  // The data file has to exist beside the control file, because the reader checks for it and
  // reports an absent one as an input error.
  write_file("job.pcr", content);
  write_file("nacl_n.dat", "10.0 0.05 145.0\n");
  FE::Set_Job_Code("job");
  // The file names live in the front end and survive a job, so they are emptied for each pattern
  // first. With no name left and none in the file, the single-pattern layout asks at the console.
  for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
  if (!data_file_of_command_line.empty()) {
    FE::Set_Data_File(1, data_file_of_command_line, data_ext_of_command_line);
  }
  RD::Run.Sequential_Flag = 0;
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  vx::rt::open(CR::PCR_Unit, "job.pcr", o);
  Outcome r;
  {
    // The inner block bounds the capture: its lines are copied out before it ends, and closing the
    // unit happens outside it.
    Screen_Capture screen;
    try {
      CR::Read_Control_File();
    } catch (const vx::rt::Stop_Request& s) {
      r.stop = s.code();
    }
    r.screen = screen.lines();
  }
  vx::rt::close(CR::PCR_Unit);
  r.error = TT::Input_Error_Code;
  // The text tools count their lines from 1. They are gathered when the reader returned; after a
  // stop the message is looked for on the screen instead.
  if (r.stop < 0)
    for (int i = 1; i <= TT::Input_Error_Lines.count; ++i)
      r.errors.push_back(TT::Input_Error_Lines.lines(i).trimmed());
  return r;
}

// The reader read everything before the phases and stopped at the missing phase name.
::testing::AssertionResult reached_phases(const Outcome& r) {
  // The error list must be exactly the one line about the phase name and the screen must be empty,
  // so an additional warning fails the check too.
  if (r.stop == -1 && r.error == 100 && r.errors == std::vector<std::string>{No_Phase_Name} && r.screen.empty())
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult f = ::testing::AssertionFailure();
  f << "stop " << r.stop << ", error " << r.error;
  for (const std::string& l : r.errors) f << "\n  error line: " << l;
  for (const std::string& l : r.screen) f << "\n  screen: " << l;
  return f;
}

// The head with one line replaced.
std::string with_line(const std::string& text, const std::string& old_line, const std::string& new_line) {
  // Replaces the first place where the old text occurs, which may be part of a line. An empty new
  // text deletes it. If the old text is not found the test is marked as failed but goes on with
  // the unchanged text, so later failures of that case may follow from this one.
  std::string t = text;
  size_t at = t.find(old_line);
  EXPECT_NE(at, std::string::npos) << old_line;
  if (at != std::string::npos) t.replace(at, old_line.size(), new_line);
  return t;
}

// These two must match the flag lines in the heads character for character, since with_line looks
// them up as text.
const std::string Multi_Pattern_Flags = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
const std::string Single_Flags = "   1   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   1\n";

}  // namespace

TEST(Read_Control_File, BothLayoutsOfTheHeadGiveTheSameJob) {
  Scratch_Folder folder("reader_layouts");
  struct Case {
    const char* name;
    std::string text;
    std::string command_line_file;
    bool single;
  };
  // The single-pattern layout has no line for the data file, so its name comes from the command
  // line with the extension .dat, while the multi-pattern file names nacl_n.dat itself. Both must
  // end as the same name and extension.
  const Case cases[] = {
      {"multi-pattern", Multi_Head, "", false},
      {"single-pattern", Single_Head, "nacl_n", true},
  };
  for (const Case& c : cases) {
    Outcome r = read_pcr(c.text, c.command_line_file);
    EXPECT_TRUE(reached_phases(r)) << c.name;
    EXPECT_EQ(RD::is_true(RD::Run.Single_Pattern_Form), c.single) << c.name;
    EXPECT_EQ(RD::Run.Title.trimmed(), "NaCl neutron, one wavelength 1.54 A") << c.name;
    EXPECT_EQ(RD::Run.NPATT, 1) << c.name;
    EXPECT_EQ(RD::Run.W_PAT(1), 1.0f) << c.name;
    EXPECT_EQ(RD::Run.Nph, 1) << c.name;
    EXPECT_EQ(RD::Run.Ias, 1) << c.name;
    EXPECT_EQ(RD::Run.Pcr, 1) << c.name;
    EXPECT_EQ(RD::Run.End_Of_Cycles, 1) << c.name;
    EXPECT_EQ(RD::Pattern(1).Job, 1) << c.name;
    EXPECT_EQ(RD::Pattern(1).Npr, 7) << c.name;
    EXPECT_EQ(RD::Pattern(1).Prf, 1) << c.name;
    EXPECT_EQ(RD::Pattern(1).Ioc, 1) << c.name;
    // A background count of 0 takes the positive sign.
    EXPECT_EQ(RD::Pattern(1).Nba_Sign, 1) << c.name;
    // Job 1 (neutrons) takes the displacement and transparency pair as perpendicular and parallel shifts.
    EXPECT_TRUE(RD::is_true(RD::Pattern(1).Shift_Model)) << c.name;
    EXPECT_EQ(FE::Data_File_Name(1).trimmed(), "nacl_n") << c.name;
    EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), ".dat") << c.name;
    EXPECT_EQ(RD::Pattern(1).Lambda1, 1.54f) << c.name;
    // The first weight is that of the first wavelength, 1, and the second is the Ratio of the
    // wavelength line, here 0.
    EXPECT_EQ(RD::Pattern(1).Weights(1), 1.0f) << c.name;
    EXPECT_EQ(RD::Pattern(1).Weights(2), 0.0f) << c.name;
    EXPECT_EQ(RD::Run.NCY, 20) << c.name;
    EXPECT_EQ(RD::Pattern(1).Thmin, 10.0f) << c.name;
    EXPECT_EQ(RD::Pattern(1).Step, 0.05f) << c.name;
    EXPECT_EQ(RD::Pattern(1).Thmax, 145.0f) << c.name;
    EXPECT_EQ(RD::Pattern(1).Bkpos, 60.0f) << c.name;
    EXPECT_TRUE(D::VALX.allocated()) << c.name;
  }
  // The single-pattern file has Aut 1, the multi-pattern one a chi-square comment.
  EXPECT_TRUE(RD::is_true(RD::Run.Aut));
  // The loop ended on the single-pattern job, so Aut was still 1. Reading the other layout again
  // shows Aut 0 taking its place and the chi-square picked out of the comment on the second line.
  read_pcr(Multi_Head);
  EXPECT_FALSE(RD::is_true(RD::Run.Aut));
  EXPECT_EQ(RD::Run.Previous_Chi2, 12.345f);
}

TEST(Read_Control_File, KeywordLinesAndWeights) {
  Scratch_Folder folder("reader_npatt");
  // What two patterns share stands once, such as the cycle line; what belongs to a pattern stands
  // twice in a row, first pattern 1 and then pattern 2: flags, data file, output flags,
  // wavelengths and range.
  const std::string two_patterns_tail =
      "   1   0   1   0   0   0   0\n" + Multi_Pattern_Flags + Multi_Pattern_Flags +
      "nacl_n.dat\nnacl_n.dat\n   0   1   0   0   0   0\n"
      "   0   0   1   0   0   0   1   0   0   0   0\n   0   0   1   0   0   0   1   0   0   0   0\n"
      " 1.54 1.54 0 60 8 0 0 0 0 0\n 1.54 1.54 0 60 8 0 0 0 0 0\n 20 0.1 1 1 1 1\n 10 0.05 145\n 10 0.05 145\n" +
      Block + Block.substr(3);
  struct Case {
    const char* name;
    std::string head;  // title to the W_PAT line
    std::vector<int> flags;
    std::vector<float> weights;
  };
  // Weights are divided by the sum over the patterns whose flag is 1. For 2 and 6 the sum is 8,
  // giving 0.25 and 0.75; with the second pattern excluded the sum is 2, giving 1 and 3. With both
  // excluded the sum is 0 and no division takes place. A flag list that is too short sets both
  // flags to 1. A comment where the weights should stand is used up as that line and leaves equal
  // weights.
  const Case cases[] = {
      {"weights 2 and 6", "t\nNPATT   2       1 1\nW_PAT 2 6\n", {1, 1}, {0.25f, 0.75f}},
      {"excluded pattern keeps its share of the sum", "t\nNPATT   2       1 0\nW_PAT 2 6\n", {1, 0}, {1.0f, 3.0f}},
      {"one flag for two patterns", "t\nNPATT   2       0\nW_PAT 2 6\n", {1, 1}, {0.25f, 0.75f}},
      {"comment taken as the W_PAT line", "t\nnpatt   2       1 1\n! weights\n", {1, 1}, {0.5f, 0.5f}},
      {"weights that sum to zero stay as read", "t\nNPATT   2       0 0\nW_PAT 2 6\n", {0, 0}, {2.0f, 6.0f}},
  };
  for (const Case& c : cases) {
    Outcome r = read_pcr(c.head + two_patterns_tail);
    EXPECT_TRUE(reached_phases(r)) << c.name;
    // An assertion, since the loop below looks at pattern 2.
    ASSERT_EQ(RD::Run.NPATT, 2) << c.name;
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(RD::Run.Refine_Pattern(j), c.flags[j - 1]) << c.name << " pattern " << j;
      EXPECT_FLOAT_EQ(RD::Run.W_PAT(j), c.weights[j - 1]) << c.name << " pattern " << j;
    }
  }
}

TEST(Read_Control_File, MisspelledKeywordMeansTheSinglePatternLayout) {
  Scratch_Folder folder("reader_keyword");
  // NPATT and npatt in the first column are recognised; mixed case or a leading blank is not. The
  // line is then taken for the flag line of the single-pattern layout, where its first word is no
  // number, so the error report names that line.
  for (const char* keyword : {"Npatt 1 1", " NPATT 1 1"}) {
    Outcome r = read_pcr(std::string("t\n") + keyword + "\n" + Single_Flags, "nacl_n");
    EXPECT_EQ(r.stop, -1) << keyword;
    EXPECT_NE(r.error, 0) << keyword;
    ASSERT_GE(r.errors.size(), 1u) << keyword;
    EXPECT_NE(r.errors.back().find("line:"), std::string::npos) << keyword;
    EXPECT_TRUE(RD::is_true(RD::Run.Single_Pattern_Form)) << keyword;
  }
}

TEST(Read_Control_File, NegativeBackgroundCountKeepsItsSign) {
  Scratch_Folder folder("reader_nba");
  // Six points with the negative sign have no coefficient lines in the pattern block.
  const std::string without_coefficients =
      with_line(Multi_Head, "  100.0  0.0 0.0 0.0 0.0 0.0\n  21.00 31.00 0.00 0.00 0.00 0.00\n", "");
  // The points take the place of a comment line that stands just where they are due, after the
  // range line and before the count of refined parameters.
  Outcome r = read_pcr(with_line(with_line(without_coefficients, Multi_Pattern_Flags,
                                           "   1   7  -6   0   0   0   0   0   0   0   0   0   0   0\n"),
                                 "!Number of refined parameters\n",
                                 "10 100 0\n20 110 0\n30 120 0\n40 130 0\n50 140 0\n60 150 21\n"));
  EXPECT_TRUE(reached_phases(r));
  EXPECT_EQ(RD::Pattern(1).Nba, 6);
  EXPECT_EQ(RD::Pattern(1).Nba_Sign, -1);
  // A point is a position, a value and a code. The value and code of point j go to slot 13 + j, so
  // the sixth point, 60 150 21, fills slot 19 with 150 and code 21.
  EXPECT_EQ(RD::Pattern(1).Back_Pos(6), 60.0f);
  EXPECT_EQ(RD::Pattern(1).Glb(19), 150.0f);
  EXPECT_EQ(RD::Pattern(1).Glb_Code(19), 21.0f);
  // One nonzero code among the points is enough to mark the background as refined.
  EXPECT_TRUE(RD::is_true(RD::Pattern(1).Background_Refined));
  // Five points with the negative sign are not read here.
  for (const char* nba : {"  -5", "   1", "   0"}) {
    // The read before left position 10 in the first point, so the 0 expected here also shows that
    // an earlier job's points are cleared.
    r = read_pcr(with_line(Multi_Head, Multi_Pattern_Flags,
                           std::string("   1   7") + nba + "   0   0   0   0   0   0   0   0   0   0   0\n"));
    EXPECT_EQ(RD::Pattern(1).Back_Pos(1), 0.0f) << nba;
  }
}

TEST(Read_Control_File, WeightingLines) {
  Scratch_Folder folder("reader_wght");
  // The flag line of the single-pattern head with Iwg 3, its ninth field. The weighting lines
  // follow it directly.
  const std::string flags_iwg3 = "   1   7   1   0   0   0   0   0   3   0   1   0   0   0   0   0   0   0   0\n";
  struct Case {
    const char* name;
    std::string lines;
    bool refine;
    float a, f;
  };
  // The first number after the keyword becomes a, the sixth f, and the last word decides whether
  // the scheme is refined. A line without that word is not taken in part: a and f keep 0.1 and one
  // third, although the line gives 0.05 and 0.5.
  const Case cases[] = {
      {"refined", "WGHT 0.05 0.0 0.0 0.0 0.0 0.5 refine\n", true, 0.05f, 0.5f},
      {"fixed", "wght 0.05 0.0 0.0 0.0 0.0 0.5 fixed\n", false, 0.05f, 0.5f},
      {"last line wins, comments skipped", "WGHT 0.3 0 0 0 0 0.2 refine\n!x\nWght 0.07 0 0 0 0 0.4 no\n", false,
       0.07f, 0.4f},
      {"without the final word", "WGHT 0.05 0.0 0.0 0.0 0.0 0.5\n", false, 0.1f, 0.33333334f},
  };
  for (const Case& c : cases) {
    Outcome r = read_pcr(with_line(Single_Head, Single_Flags, flags_iwg3 + c.lines), "nacl_n");
    EXPECT_TRUE(reached_phases(r)) << c.name;
    EXPECT_EQ(D::WGHT(1).refine, c.refine) << c.name;
    EXPECT_EQ(D::WGHT(1).a, c.a) << c.name;
    EXPECT_EQ(D::WGHT(1).f, c.f) << c.name;
  }
}

TEST(Read_Control_File, BrokenHeadsGiveTheirErrorLines) {
  Scratch_Folder folder("reader_broken");
  struct Case {
    const char* name;
    std::string text;
    int code;
    std::vector<std::string> lines;
  };
  // The end of the file is reported with the logical unit, and its code is -1; an empty file,
  // where even the title cannot be read, has -2.
  const std::string eof = " => Non FATAL End of file !,  logical unit:    1";
  // The counts lie one past their limits: 81 patterns for 80, 278 points for 277, 31 regions for
  // 30 and 17 factors for 16, while NPATT 0 lies just below the lower end. The -17 shows that the
  // limit applies to the size of the count and not its sign. In folder.v2/absent the dot belongs
  // to the folder, so the name has no extension and the message shows it with .int.
  const Case cases[] = {
      {"empty file", "", -2, {"Error reading the *.PCR at the first line"}},
      {"title only", "title\n", -1, {eof}},
      {"cut after NPATT", "title\nNPATT 1 1\n", -1, {eof}},
      {"NPATT 0", with_line(Multi_Head, "NPATT      1", "NPATT      0"), 100,
       {"=> NPATT out of range (1 to 80):       0"}},
      {"NPATT 81", with_line(Multi_Head, "NPATT      1", "NPATT     81"), 100,
       {"=> NPATT out of range (1 to 80):      81"}},
      {"missing data file", with_line(Multi_Head, "nacl_n.dat", "folder.v2/absent"), 100,
       {"The data file: folder.v2/absent.int does not exist! -> Pattern#  1"}},
      {"missing data file with extension", with_line(Multi_Head, "nacl_n.dat", "nacl_n.xy"), 100,
       {"The data file: nacl_n.xy does not exist! -> Pattern#  1"}},
      {"278 background points",
       with_line(Multi_Head, Multi_Pattern_Flags, "   1   7 278   0   0   0   0   0   0   0   0   0   0   0\n"), 100,
       {"Number of backg. points/pattern: 278", "Maximum Number of backg. points/pattern: 277",
        "Too many background points"}},
      {"31 excluded regions",
       with_line(Multi_Head, Multi_Pattern_Flags, "   1   7   0  31   0   0   0   0   0   0   0   0   0   0\n"), 100,
       {"Number of excl. regions/pattern:   31", "Maximum number of excl. regions/pattern:   30",
        "Too many excluded regions"}},
      {"17 scattering factors",
       with_line(Multi_Head, Multi_Pattern_Flags, "   1   7   0   0 -17   0   0   0   0   0   0   0   0   0\n"), 100,
       {"=> Too many additional scattering factors (maximum 16):  17 -> Pattern#  1"}},
  };
  for (const Case& c : cases) {
    Outcome r = read_pcr(c.text);
    EXPECT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, c.code) << c.name;
    std::vector<std::string> got;
    // Both sides lose their outer blanks here, so this loop checks the wording; the columns of the
    // background lines are checked after it.
    for (const std::string& l : r.errors) got.push_back(vx::rt::adjustl(l).substr(0, vx::rt::len_trim(l)));
    std::vector<std::string> want;
    for (const std::string& l : c.lines) want.push_back(vx::rt::trim(vx::rt::adjustl(l)));
    for (std::string& g : got) g = vx::rt::trim(g);
    EXPECT_EQ(got, want) << c.name;
  }
  // The exact columns of the three background lines.
  read_pcr(with_line(Multi_Head, Multi_Pattern_Flags, "   1   7 278   0   0   0   0   0   0   0   0   0   0   0\n"));
  ASSERT_EQ(TT::Input_Error_Lines.count, 3);
  EXPECT_EQ(TT::Input_Error_Lines.lines(1).trimmed(), "         Number of backg. points/pattern: 278");
  EXPECT_EQ(TT::Input_Error_Lines.lines(2).trimmed(), " Maximum Number of backg. points/pattern: 277");
  // The 28 characters include the blank after the last word, which a trimmed comparison would
  // hide.
  EXPECT_EQ(TT::Input_Error_Lines.lines(3).view().substr(0, 28), " Too many background points ");
}

TEST(Read_Control_File, MalformedFlagLineNamesItsLine) {
  Scratch_Folder folder("reader_malformed");
  // The x stands in the third field of the sixth line. The title and the comment lines count too:
  // title, chi-square comment, NPATT, W_PAT, heading, flags, so the report must say 6.
  Outcome r = read_pcr(with_line(Multi_Head, "   1   0   1   0   0   0   0\n", "   1   0   x   0   0   0   0\n"));
  EXPECT_EQ(r.stop, -1);
  EXPECT_NE(r.error, 0);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors.back().find(" => Please check your input file at line: "), std::string::npos);
  EXPECT_NE(r.errors.back().find(" 6"), std::string::npos) << r.errors.back();
}

// A number beyond the range of its type (a real that would be infinite, an integer beyond 32 bits) is an input
// error of its line: the run time's overflow number, the line, a mark under the item and the line number.
TEST(Read_Control_File, NumbersOutOfRangeNameTheirLine) {
  const std::string nacl = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    int line;
    std::vector<std::string> errors;  // the first lines of the report, then the line number
  };
  const std::string check = " => Please check your input file at line: ";
  // The same overflow is put into real and integer fields at several depths of a full job: the
  // wavelength and cycle lines, an atom, the scale and the pattern weights. W_PAT has a message of
  // its own but ends with the same error code as the others.
  const Case cases[] = {
      {"Eps", "  20  0.10  1.00", "  20  1e39  1.00", 17,
       {" FindFMT: data line FORTRAN read error nber:5011", " '20  1e39  1.00  1.00  1.00  1.00'", " --------^"}},
      {"Wdt", "  80.000  8.0000", "  80.000  1.0E+39", 15, {" FindFMT: data line FORTRAN read error nber:5011"}},
      {"NCY", "  20  0.10  1.00", "  99999999999  0.10  1.00", 17,
       {" FindFMT: data line FORTRAN read error nber:5011", " '99999999999  0.10  1.00  1.00  1.00  1.00'"}},
      {"B of Cl", "0.50000  1.00000", "0.50000  9.9e99", 45, {" FindFMT: data line FORTRAN read error nber:5011"}},
      {"scale", "   2.0000       0.0000", "   2e38999      0.0000", 49, {" FindFMT: data line FORTRAN read error nber:5011"}},
      {"W_PAT", "W_PAT  1.000", "W_PAT  1.0e40", 3,
       {" => W_PAT: a weight is not a finite number", " 'W_PAT  1.0e40'"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scratch_Folder folder("reader_overflow");
    const Outcome r = read_pcr(with_line(nacl, k.from, k.to));
    EXPECT_EQ(r.stop, -1);
    EXPECT_EQ(r.error, -100 - vx::rt::IOERR_OVERFLOW);
    // The report may hold more lines than a case lists. The listed ones are compared from the top
    // and the line number is looked for at the very end, so lines between the two are not
    // compared.
    ASSERT_GE(r.errors.size(), k.errors.size() + 1);
    for (size_t i = 0; i < k.errors.size(); ++i) EXPECT_EQ(r.errors[i], k.errors[i]) << i;
    EXPECT_EQ(r.errors.back(), check + vx::rt::sformat("(i6)", k.line) + " !");
  }
  // The largest reals and integers that fit are read as they are.
  Scratch_Folder folder("reader_overflow_fits");
  // 2147483647 is the largest 32-bit integer, and the largest finite float is about 3.4028e38, so
  // 3.4E+38 still fits where the 1e39 above does not.
  std::string fits = with_line(nacl, "  20  0.10  1.00", "  2147483647  3.0e38  1.00");
  fits = with_line(fits, "  80.000  8.0000", "  80.000  3.4E+38");
  read_pcr(fits);
  EXPECT_EQ(RD::Run.NCY, 2147483647);
  EXPECT_FLOAT_EQ(RD::Run.Eps, 3.0e38f);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Wdt, 3.4e38f);
}

// Wdt is a positive multiple of the peak width: none or a negative one ends the reading with a line naming the value,
// the line and the file; one below 3 is raised to 3 and the screen says so.
TEST(Read_Control_File, WdtIsAPositiveMultipleOfTheWidth) {
  const std::string nacl = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  struct Case {
    const char* wdt;
    float read;                  // the value kept, 0 where the reading ends
    std::vector<std::string> screen;
  };
  // The limit 3 itself passes without a word, while 2.999 is raised to 3 with a line on the
  // screen. Zero and negative values are not raised; they end the reading.
  const Case cases[] = {
      {"0", 0.0f, {}},
      {"-8", 0.0f, {}},
      {"0.1", 3.0f, {" => Wdt of pattern#   1 raised from 0.1000 to 3.0, the narrowest window the engine takes"}},
      {"2.999", 3.0f, {" => Wdt of pattern#   1 raised from 2.999 to 3.0, the narrowest window the engine takes"}},
      {"3", 3.0f, {}},
      {"8", 8.0f, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wdt);
    Scratch_Folder folder("reader_wdt");
    const Outcome r = read_pcr(with_line(nacl, "  80.000  8.0000", std::string("  80.000  ") + k.wdt));
    EXPECT_EQ(r.stop, -1);
    // The 0 in the table marks the cases where reading ends. Their message repeats the value
    // through the format g12.4 with the blanks removed, so the expected text is built by the same
    // format.
    if (k.read == 0.0f) {
      EXPECT_EQ(r.error, 100);
      EXPECT_EQ(r.errors, std::vector<std::string>{" => Wdt = " + vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(g12.4)", std::stof(k.wdt)))) +
                                                   " of pattern#   1 is not a positive multiple of the peak width: "
                                                   "line 15 of job.pcr"});
      continue;
    }
    // The base text is a full job with its phase, so a good read ends with error 0 here and not
    // with the phase-name error of the shortened heads.
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(RD::Pattern(1).Wdt, k.read);
    EXPECT_EQ(r.screen, k.screen);
  }
}

TEST(Read_Control_File, PathsNotBuiltAreGated) {
  Scratch_Folder folder("reader_gates");
  // Builds a flag line of 14 fields with Job 1, Npr 7 and zeros, then overwrites one field. The
  // index counts from 0, so 1 is Npr.
  auto multi_flags = [](int field, const std::string& value) {
    std::vector<std::string> f(14, "0");
    f[0] = "1";
    f[1] = "7";
    f[static_cast<size_t>(field)] = value;
    std::string s;
    for (const std::string& x : f) s += " " + x;
    return s + "\n";
  };
  struct Case {
    const char* name;
    std::string text;
    std::string line;
  };
  const std::string prefix = " => Not available in this build: ";
  const Case cases[] = {
      {"Cry 5", with_line(Multi_Head, "   1   0   1   0   0   0   0\n", "   1   0   1   0   5   0   0\n"),
       "Cry 5 (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)"},
      {"Cry -4", with_line(Multi_Head, "   1   0   1   0   0   0   0\n", "   1   0   1   0  -4   0   0\n"),
       "Cry -4 (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)"},
      {"Npr 9", with_line(Multi_Head, Multi_Pattern_Flags, multi_flags(1, "9")), "Npr 9 (peak shape)"},
      {"Npr 13", with_line(Multi_Head, Multi_Pattern_Flags, multi_flags(1, "13")), "Npr 13 (peak shape)"},
  };
  for (const Case& c : cases) {
    Outcome r = read_pcr(c.text);
    // These cases raise a stop with code 1 and print one line on the screen, unlike wrong input,
    // which returns with an error code and error lines.
    EXPECT_EQ(r.stop, 1) << c.name;
    EXPECT_EQ(r.screen, std::vector<std::string>{prefix + c.line}) << c.name;
  }
}

// Ipr -2 names the profile-points file on the line after the output flags, comment lines passed over; Ipr -1
// takes the job code. Both layouts read on to the phases.
TEST(Read_Control_File, ProfilePointsFileNames) {
  Scratch_Folder folder("reader_spr_names");
  // Copies of the output-flag lines of the two heads. Ipr fills the first four columns, so a case
  // puts its own four characters before the rest of the line, taken from the fifth character on.
  const std::string multi_flags = "   0   0   1   0   0   0   1   0   0   0   0\n";
  const std::string single_flags = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n";
  struct Case {
    const char* name;
    std::string text;
    std::string points_file;
  };
  const Case cases[] = {
      {"multi, Ipr -2", with_line(Multi_Head, multi_flags, "  -2" + multi_flags.substr(4) + "   groups.spr  \n"),
       "groups.spr"},
      {"multi, Ipr -2 after a comment",
       with_line(Multi_Head, multi_flags, "  -2" + multi_flags.substr(4) + "!  File name of the *.spr file\ngroups\n"),
       "groups"},
      {"multi, Ipr -1", with_line(Multi_Head, multi_flags, "  -1" + multi_flags.substr(4)), "job"},
      {"single, Ipr -2",
       with_line(Single_Head, single_flags,
                 "  -2" + single_flags.substr(4) + "!  File name (or filecode) of the *.spr file\nsingle.spr\n"),
       "single.spr"},
  };
  for (const Case& c : cases) {
    // Emptied before each read, so that a name left by the case before cannot satisfy the check.
    RD::Pattern(1).Points_File = "";
    // The start of the case name decides whether a data file is given: a single-pattern file has
    // no line for it and would ask at the console. A new single-pattern case must therefore have a
    // name that begins with single.
    const Outcome r = read_pcr(c.text, std::string(c.name).rfind("single", 0) == 0 ? "nacl_n" : "");
    EXPECT_TRUE(reached_phases(r)) << c.name;
    EXPECT_EQ(RD::Pattern(1).Points_File.trimmed(), c.points_file) << c.name;
  }
  // The file ends where the name should be.
  const std::string head = Multi_Head.substr(0, Multi_Head.find(multi_flags));
  // The head is cut just before its output flags. After the new flag line there is just a comment,
  // which is passed over, and then the file ends.
  Outcome r = read_pcr(head + "  -2" + multi_flags.substr(4) + "! only a comment\n");
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Error reading the name of *.spr file of pattern   1"});
}

TEST(Read_Control_File, DataFileNameAskedAtTheConsole) {
  Scratch_Folder folder("reader_console");
  struct Case {
    const char* answer;
    const char* name;
    const char* ext;
  };
  // An empty answer takes the job code with no extension; a full file name is split at its dot.
  const Case cases[] = {{"\n", "job", ""}, {"nacl_n.dat\n", "nacl_n", ".dat"}};
  for (const Case& c : cases) {
    write_file("answer.txt", c.answer);
    vx::rt::OpenOptions o;
    o.status = "old";
    o.action = "read";
    // Unit 5 is the console input, so opening a file on it supplies the typed answer. It is closed
    // again after each read so that the next answer can be opened.
    vx::rt::open(5, "answer.txt", o);
    Outcome r = read_pcr(Single_Head);
    vx::rt::close(5);
    ASSERT_GE(r.screen.size(), 3u) << c.answer;
    EXPECT_EQ(r.screen[0], "==> Give the name of data file (yy for yy.dat)");
    EXPECT_EQ(r.screen[2], " =>                  (<cr> =job):");
    EXPECT_EQ(FE::Data_File_Name(1).trimmed(), c.name);
    EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), c.ext);
  }
}

// The extension starts at the first dot after the last slash or backslash: a.b.c splits into a and
// .b.c, while the dot in run.v2/nacl belongs to the folder. The result holds six characters, so
// .verylongext is cut to .veryl. The return value says whether there was a dot.
TEST(Split_File_Name, DotOfTheFileNameProper) {
  struct Case {
    const char* text;
    const char* name;
    const char* ext;
    bool dot;
  };
  const Case cases[] = {
      {"nacl_n.dat", "nacl_n", ".dat", true},
      {"nacl_n", "nacl_n", "", false},
      {"a.b.c", "a", ".b.c", true},
      {"run.v2/nacl", "run.v2/nacl", "", false},
      {"run.v2/nacl.xy", "run.v2/nacl", ".xy", true},
      {"c:\\data.1\\x.uxd", "c:\\data.1\\x", ".uxd", true},
      {"x.verylongext", "x", ".veryl", true},
  };
  for (const Case& c : cases) {
    vx::rt::Text<512> name;
    vx::rt::Text<6> ext;
    EXPECT_EQ(CR::Split_File_Name(c.text, name, ext), c.dot) << c.text;
    EXPECT_EQ(name.trimmed(), c.name) << c.text;
    EXPECT_EQ(ext.trimmed(), c.ext) << c.text;
  }
}

namespace {

// A single-pattern file up to the pattern blocks, with the given flag values, wavelength line, look-ahead
// lines, cycle line and the lines that follow it.
std::string single_file(int nba, int nex, int nsc, int job, const std::string& wavelength, const std::string& vary_fix,
                        const std::string& cycle, const std::string& after) {
  // Nineteen fields in the order of the single-pattern heading: Job, Npr 7, Nph 1, Nba, Nex, Nsc
  // and so on, with Ias 1 as the eleventh.
  std::string flags = vx::rt::sformat("(19i4)", job, 7, 1, nba, nex, nsc, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  // The wavelength and cycle lines get their line break here, but the look-ahead lines and the
  // lines after the cycle line must bring their own, as either may be empty.
  return "title\n" + flags + "\n" + "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n" +
         wavelength + "\n" + vary_fix + cycle + "\n" + after + Block;
}

const std::string Plain_Wavelength = " 1.54 1.54 0 60 8 0 0 0 0 0";
const std::string Plain_Cycle = " 20 0.1 1 1 1 1 10 0.05 145 0 0";

}  // namespace

TEST(Read_Control_File, WavelengthAndCycleLinesDeriveTheirValues) {
  Scratch_Folder folder("reader_wavelength");
  struct Case {
    const char* name;
    std::string wavelength, cycle;
    float ratio, wdt, mur, mur2, eps;
    int negative, iabscor, ncy;
  };
  // A ratio of -0.5 is stored as 0.5 with the sign kept in a flag. A muR of -0.4 is stored as 0.4
  // and changes Iabscor from 2 to 4. A second muR of 0 takes the first one's value, 0.3, while 0.2
  // is kept. NCY 0 becomes 1 and Eps 0 becomes 0.01.
  const Case cases[] = {
      {"negative ratio", " 1.54 1.544 -0.5 60 3 0 0.3 0 0 0", " 0 0 1 1 1 1 10 0.05 145 0 0", 0.5f, 3.0f, 0.3f, 0.3f,
       0.01f, 1, 2, 1},
      {"negative muR, second muR kept", " 1.54 1.544 0.5 60 8 0 -0.4 0 0 0.2", Plain_Cycle, 0.5f, 8.0f, 0.4f, 0.2f,
       0.1f, 0, 4, 20},
      {"plain", Plain_Wavelength, Plain_Cycle, 0.0f, 8.0f, 0.0f, 0.0f, 0.1f, 0, 2, 20},
  };
  for (const Case& c : cases) {
    Outcome r = read_pcr(single_file(0, 0, 0, 1, c.wavelength, "", c.cycle, ""), "nacl_n");
    EXPECT_TRUE(reached_phases(r)) << c.name;
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(p.Weights(2), c.ratio) << c.name;
    EXPECT_EQ(p.Wdt, c.wdt) << c.name;
    EXPECT_EQ(p.muR(1), c.mur) << c.name;
    EXPECT_EQ(p.muR2(1), c.mur2) << c.name;
    EXPECT_EQ(RD::Run.Eps, c.eps) << c.name;
    EXPECT_EQ(p.Negative_Ratio, c.negative) << c.name;
    EXPECT_EQ(p.Iabscor, c.iabscor) << c.name;
    EXPECT_EQ(RD::Run.NCY, c.ncy) << c.name;
  }
}

TEST(Read_Vary_Fix_Lines, KeywordsActOnTheBackgroundAndRatio) {
  Scratch_Folder folder("reader_varyfix");
  // The three codes are chosen to differ: 0 can be freed by a keyword, while 0.02 and -31 are
  // already set and must survive VARY.
  const std::string points = "10 100 0\n20 110 0.02\n30 120 -31\n";
  const std::string excluded = "15 25\n";
  struct Case {
    const char* name;
    std::string lines;
    bool vary, fix;
    float ratio_code;
    std::vector<float> codes;
    bool refined;
  };
  // VARY gives code 1 to what has code 0 and leaves other codes, so 0, 0.02, -31 become 1, 0.02,
  // -31. FIX sets the codes to 0 whatever they were, even after a VARY, and the background then no
  // longer counts as refined. FIX backgd does not touch the ratio, which keeps its 1. Names in the
  // wrong case still mark the VARY line as present but free nothing.
  const Case cases[] = {
      {"neither", "", false, false, 0.0f, {0.0f, 0.02f, -31.0f}, true},
      {"VARY after blanks, comments skipped", "! VARY backgd\n   VARY ratio backgd\n", true, false, 1.0f,
       {1.0f, 0.02f, -31.0f}, true},
      {"names are case-sensitive", "VARY Ratio BACKGD\n", true, false, 0.0f, {0.0f, 0.02f, -31.0f}, true},
      {"FIX right after the data line", "FIX backgd\n", false, true, 0.0f, {0.0f, 0.0f, 0.0f}, false},
      {"VARY then FIX", "VARY backgd ratio\n!\nFIX backgd\n", true, true, 1.0f, {0.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    // Background points: the pattern block has no coefficient lines.
    std::string text = with_line(single_file(3, 1, 0, 1, " 1.54 1.544 0.5 60 8 0 0 0 0 0", c.lines, Plain_Cycle,
                                             points + excluded),
                                 "100 0 0 0 0 0\n21 31 0 0 0 0\n", "");
    Outcome r = read_pcr(text, "nacl_n");
    EXPECT_TRUE(reached_phases(r)) << c.name;
    const RD::Pattern_Record& p = RD::Pattern(1);
    EXPECT_EQ(RD::is_true(p.VARY_Present), c.vary) << c.name;
    EXPECT_EQ(RD::is_true(p.FIX_Present), c.fix) << c.name;
    // Slot 13 is the ratio and the points follow from slot 14.
    EXPECT_EQ(p.Glb_Code(13), c.ratio_code) << c.name;
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(p.Glb_Code(13 + j), c.codes[j - 1]) << c.name << " point " << j;
    EXPECT_EQ(RD::is_true(p.Background_Refined), c.refined) << c.name;
  }
  // A job without the lines does not keep the previous job's texts.
  read_pcr(single_file(0, 0, 0, 1, Plain_Wavelength, "VARY backgd\n", Plain_Cycle, ""), "nacl_n");
  read_pcr(single_file(0, 0, 0, 1, Plain_Wavelength, "", Plain_Cycle, ""), "nacl_n");
  EXPECT_FALSE(RD::is_true(RD::Pattern(1).VARY_Present));
  EXPECT_TRUE(RD::Pattern(1).VARY_Line.blank());
  // The file ending during the look-ahead is the end-of-file error.
  std::string cut = single_file(0, 0, 0, 1, Plain_Wavelength, "! only a comment\n", "", "");
  // The comment with its line break is 17 characters long, so the file ends right behind it, while
  // the reader is still looking for the cycle line.
  Outcome r = read_pcr(cut.substr(0, cut.find("! only a comment\n") + 17), "nacl_n");
  EXPECT_EQ(r.error, -1);
}

TEST(Read_Control_File, AdditionalScatteringFactors) {
  Scratch_Folder folder("reader_scat");
  // Negative Nsc: own tables ended by the -100 mark.
  Outcome r = read_pcr(single_file(0, 0, -2, 1, Plain_Wavelength, "", Plain_Cycle,
                                   "Vx 0.1 0.2 1\n0 1.0\n0.1 0.9\n0.2 0.8\n-100 0\nFe 1 2 2\n"),
                       "nacl_n");
  EXPECT_TRUE(reached_phases(r));
  // A reference to the live record, so after the next read it shows the values of that job.
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.Scat(1).Symbol.trimmed(), "Vx");
  // The table has three rows; the -100 that ends it is not counted. The second factor, with 2 as
  // its last number, is followed by no table.
  EXPECT_EQ(p.Scat(1).N_Table, 3);
  EXPECT_EQ(p.Scat(1).Abscissa(3), 0.2f);
  EXPECT_EQ(p.Scat(1).Table(3), 0.8f);
  EXPECT_EQ(p.Scat(2).Kind, 2);

  // Positive Nsc of an X-ray pattern: kind 0 lower-cases the symbol; rows, then the coefficient line.
  r = read_pcr(single_file(0, 0, 1, 0, Plain_Wavelength, "", Plain_Cycle,
                           "FE 0 0 0\n0.1 5 0\n0.2 4 0\n1 2 3 4 5 6 7 8 9\n"),
               "nacl_n");
  EXPECT_TRUE(reached_phases(r));
  EXPECT_EQ(p.Scat(1).Symbol.trimmed(), "fe");
  EXPECT_EQ(p.Scat_X(2), 0.2f);
  EXPECT_EQ(p.Scat_Y(2), 4.0f);
  EXPECT_EQ(p.Scat(1).Table(9), 9.0f);

  // A sixtieth row is refused.
  std::string rows;
  for (int i = 1; i <= 60; ++i) rows += "0.1 1 0\n";
  r = read_pcr(single_file(0, 0, 1, 0, Plain_Wavelength, "", Plain_Cycle, "FE 0 0 0\n" + rows), "nacl_n");
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Too many scattering factor entries"});
}

namespace {

// A single-pattern file whose pattern block is given whole.
std::string file_with_block(int job, int nba, const std::string& vary_fix, const std::string& block) {
  // Differs from single_file in that the block is passed in full, the refined count included, and
  // that there are no excluded regions or scattering factors.
  std::string flags = vx::rt::sformat("(19i4)", job, 7, 1, nba, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  return "title\n" + flags + "\n" + "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n" +
         Plain_Wavelength + "\n" + vary_fix + Plain_Cycle + "\n" + block;
}

}  // namespace

TEST(Read_Pattern_Blocks, InstrumentAndBackgroundLines) {
  Scratch_Folder folder("reader_block");
  // Six values and six codes. The first pair fills slots 14 to 19, so its last code, -21, lands in
  // slot 19; with Nba -4 a second pair fills 20 to 25 and a third 26 to 31.
  const std::string pair = "1 2 3 4 5 6\n0 0 0 0 0 -21\n";
  struct Case {
    const char* name;
    int job, nba;
    std::string vary_fix, block;
    std::vector<std::pair<int, float>> values;  // slot, value
    std::vector<std::pair<int, float>> codes;   // slot, code
    // The count kept by the run. It is the file's own number, 11 or 5, except under Job 2, where
    // the file says 11 and the run keeps 0.
    int refined;
  };
  // back_6 frees the first six coefficients and back_3 then fixes the first three: slots 14 and 16
  // end at 0, slot 17 at 1, and slot 19 keeps its -21. The last number of the instrument line
  // chooses further lines: 1 the microabsorption line, 2 the background profiles, 3 both, and 4
  // neither. Some zeros are replaced by 1: the first coefficient when the Nba 1 line is all zero,
  // and the leading 0 of the last values under Nba -1, slot 32, beside the 0.5 in slot 33.
  const Case cases[] = {
      {"back_6 freed, back_3 fixed, a set code kept", 1, 0, "VARY back_6 zero\nFIX back_3\n",
       "11\n0.01 0 0 0 0 0 0 0 0\n" + pair,
       {{1, 0.01f}, {19, 6.0f}},
       {{1, 1.0f}, {14, 0.0f}, {16, 0.0f}, {17, 1.0f}, {19, -21.0f}},
       11},
      {"X-ray pattern-matching job", 2, 0, "", "11\n0 0 0 0 0 0 1.54 0 0\n" + pair, {{9, 1.54f}}, {{19, -21.0f}}, 0},
      {"keywords are case-sensitive substrings", 1, 0, "VARY ZERO dtt1t\n", "5\n0 0 0 0 0 0 0 0 0\n" + pair, {},
       {{1, 0.0f}, {2, 1.0f}, {3, 0.0f}}, 5},
      {"Nba -4 without the third pair", 1, -4, "", "5\n0 0 0 0 0 0 0 0 0\n" + pair + pair + "! no third\n",
       {{20, 1.0f}, {26, 0.0f}}, {{25, -21.0f}}, 5},
      {"Nba -4 with the third pair", 1, -4, "", "5\n0 0 0 0 0 0 0 0 0\n" + pair + pair + "7 8 9 10 11 12\n0 0 0 0 0 0\n",
       {{26, 7.0f}, {31, 12.0f}}, {}, 5},
      {"Nba -5 with its third pair only", 1, -5, "",
       "5\n0 0 0 0 0 0 0 0 0\n" + pair + pair + "7 8 9 10 11 12\n0 0 0 0 0 0\n!\n", {{26, 7.0f}, {32, 0.0f}}, {}, 5},
      {"Nba -1: Debye terms", 1, -1, "", "5\n0 0 0 0 0 0 0 0 0\n" + pair + pair + "0 0.5 0 0 0 0\n0 0 0 0 0 0\n",
       {{26, 1.0f}, {32, 1.0f}, {33, 0.5f}}, {}, 5},
      {"Nba 1 with zero coefficients", 1, 1, "", "5\n0 0 0 0 0 0 0 0 0\n0 0 0 0\n0 0 0 0\n", {{14, 1.0f}}, {}, 5},
      {"Nba -2 Fourier window", 1, -2, "", "5\n0 0 0 0 0 0 0 0 0\n 0.5\n", {}, {}, 5},
      {"microabsorption, fixed", 1, 0, "VARY P0\nFIX Microabs\n", "5\n0 0 0 0 0 0 0 0 1\n0.1 11 0.2 0 0.3 0\n" + pair,
       {{10, 0.1f}, {12, 0.3f}}, {{10, 0.0f}, {11, 0.0f}}, 5},
      {"More 4 adds no line", 1, 0, "", "5\n0 0 0 0 0 0 0 0 4\n" + pair, {{14, 1.0f}}, {}, 5},
      {"two background profiles with their file codes", 1, 0, "",
       "5\n0 0 0 0 0 0 0 0 2\n   2   0.7000  1.3000\n  41.00  51.00\n"
       "! Codes of files containing additional background profiles\n    bp_a  bp_b\n" + pair,
       {{291, 0.7f}, {292, 1.3f}, {14, 1.0f}}, {{291, 41.0f}, {292, 51.0f}}, 5},
      {"a background profile freed by add_back, no file codes", 1, 0, "VARY add_back\n",
       "5\n0 0 0 0 0 0 0 0 3\n0.1 0 0.2 0 0.3 0\n 1 0.5\n 0\n" + pair, {{291, 0.5f}, {12, 0.3f}}, {{291, 1.0f}}, 5},
  };
  // Reaching the phases is a check in itself: a block read with one line too many or too few would
  // not end in the phase-name error.
  for (const Case& c : cases) {
    Outcome r = read_pcr(file_with_block(c.job, c.nba, c.vary_fix, c.block), "nacl_n");
    EXPECT_TRUE(reached_phases(r)) << c.name;
    const RD::Pattern_Record& p = RD::Pattern(1);
    for (auto [slot, v] : c.values) EXPECT_EQ(p.Glb(slot), v) << c.name << " slot " << slot;
    for (auto [slot, v] : c.codes) EXPECT_EQ(p.Glb_Code(slot), v) << c.name << " code " << slot;
    EXPECT_EQ(RD::Run.N_Refined, c.refined) << c.name;
  }
  // The window is a field of the pattern and not one of the numbered slots, so the table above
  // could just show that its line is read.
  read_pcr(file_with_block(1, -2, "", "5\n0 0 0 0 0 0 0 0 0\n 0.5\n"), "nacl_n");
  EXPECT_EQ(RD::Pattern(1).Fourier_Window, 0.5f);
}

// The file codes of the profiles; more than ten profiles are an input error, storing none past the slots.
TEST(Read_Pattern_Blocks, BackgroundProfileLines) {
  Scratch_Folder folder("reader_block_profiles");
  const std::string pair = "1 2 3 4 5 6\n0 0 0 0 0 0\n";
  // Two fractions, two codes and then the names. With codes of zero the file codes are still read,
  // after the comment line is passed over.
  Outcome r = read_pcr(file_with_block(1, 0, "", "5\n0 0 0 0 0 0 0 0 2\n2 0.7 1.3\n0 0\n! Codes\n bp_a bp_b\n" + pair),
                       "nacl_n");
  EXPECT_TRUE(reached_phases(r));
  EXPECT_EQ(RD::Pattern(1).N_Back_Profiles, 2);
  EXPECT_EQ(RD::Pattern(1).Back_File_Codes(1).trimmed(), "bp_a");
  EXPECT_EQ(RD::Pattern(1).Back_File_Codes(2).trimmed(), "bp_b");
  // The line announces 11 profiles and holds ten fractions, so the refusal has to come from the
  // count.
  r = read_pcr(file_with_block(1, 0, "", "5\n0 0 0 0 0 0 0 0 2\n11 1 2 3 4 5 6 7 8 9 10\n0\n" + pair), "nacl_n");
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Too many profiles contributing to background of pattern#   1"});
}

TEST(Read_Pattern_Blocks, AnEarlierJobsIntegratedIntensityFlagIsNotKept) {
  Scratch_Folder folder("reader_int_flag");
  // This read is there to raise the flag, the last of the 14 fields, so its outcome is left
  // unchecked.
  Outcome r = read_pcr(with_line(Multi_Head, Multi_Pattern_Flags,
                                 "   1   7   0   0   0   0   0   0   0   0   0   0   0   1\n"));
  EXPECT_TRUE(Vardex_Front_End::Integrated_Intensity_Flag(1));
  r = read_pcr(Multi_Head);
  EXPECT_TRUE(reached_phases(r));
  // The 100 and the code 31 come from the background lines of the head, and the 11 from its
  // instrument line. Finding them shows that the second job read its pattern block in the usual
  // way after the flag was dropped.
  EXPECT_EQ(RD::Pattern(1).Glb(14), 100.0f);
  EXPECT_EQ(RD::Pattern(1).Glb_Code(1), 11.0f);
  EXPECT_EQ(RD::Pattern(1).Glb_Code(15), 31.0f);
  EXPECT_EQ(RD::Run.N_Refined, 11);
}
