// The set-up's own steps: the output files and run-parameter log, the refinement controls, the frozen
// background heights, the user scattering factors, the radiation index, the gates, and the early return
// of the sequence on numbering errors.
#include "dimensions_test_access.hpp"
#include "setup/Vardex_Setup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace TT = ORVL_Text_Tools;
namespace SU = Vardex_Setup::detail;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

namespace {

// One constant-wavelength neutron pattern, one phase, nothing that reaches a gate.
void fresh() {
  // The capacity goes in before VALX is allocated, because the upper bound of the range is read
  // from D::MaxPARAM.
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = D::Standard_MaxPARAM;
  D::VALX.allocate_range(0, D::MaxPARAM);
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  RD::Run.Nph = 1;
  RD::Run.Cry = 0;
  RD::Run.NLI = 0;
  RD::Run.Sym = 0;
  RD::Run.Rpa = 0;
  RD::Run.NCY = 20;
  // Every pattern slot is reset, not just the one that Run.NPATT counts. Tests raise NPATT after
  // calling fresh(), up to 43, and rely on the further records already having these values.
  for (int k = 1; k <= D::NPATT; ++k) {
    RD::Pattern_Record& p = RD::Pattern(k);
    p.Job = 1;
    p.Int = 0;
    p.Uni = 0;
    p.Res = 0;
    p.Nsc = 0;
    p.Nex = 0;
    p.Nba = 0;
    p.Nba_Sign = 0;
    p.Ls3 = 0;
  }
  // Both error records outlive a single test, so they are cleared here. Otherwise a numbering
  // error provoked on purpose in one test would still be standing when the next one starts.
  FE::Init_Engine_Error();
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
}

// The screen line of the stop that the call ends with, or "" when it returns.
template <typename F>
std::string stop_line(F&& call) {
  // Declared before the capture, so that the capture is destroyed first and the folder is still
  // there while it ends.
  Scratch_Folder folder("setup_screen");
  Screen_Capture screen;
  try {
    // Only a Stop_Request counts as a stop. Any other exception leaves the function and fails the
    // calling test.
    call();
  } catch (const vx::rt::Stop_Request&) {
    // The lines are read while the capture is still alive. A stop that printed nothing gets its
    // own marker text, because an empty string already means that the call returned normally.
    std::vector<std::string> l = screen.lines();
    return l.empty() ? std::string("(stop without a line)") : l.back();
  }
  return "";
}

}  // namespace

TEST(Setup_Radiation_Index, FirstAnodeShorterThanTheWavelengthPlusMargin) {
  struct Case {
    int job;
    float lambda;
    int index;
  };
  // The index grows as the wavelength shrinks: 2.5 gives 1, 1.9360 gives 2, 1.5406 gives 3, 0.7093
  // gives 4 and 0.5594 gives 5. Shorter values such as 0.5 and 0.0251 stay at 5, the last index.
  // Jobs 0, 2, 4 and -4 take an index from the wavelength, whereas jobs 1, 3 and -1 expect 0
  // whatever the wavelength is.
  const Case cases[] = {
      {0, 1.5406f, 3}, {0, 0.5594f, 5}, {0, 2.5f, 1}, {2, 1.9360f, 2}, {0, 0.7093f, 4}, {2, 0.5f, 5},
      {1, 1.54f, 0},   {3, 2.5f, 0},    {-1, 1.54f, 0}, {4, 0.0251f, 5}, {-4, 0.0251f, 5},
  };
  for (const Case& c : cases) {
    fresh();
    RD::Pattern(1).Job = c.job;
    RD::Pattern(1).Lambda1 = c.lambda;
    // No case expects 99, so a result of 0 shows that the routine wrote the zero and did not
    // merely leave the field alone.
    RD::Pattern(1).Radiation_Index = 99;
    SU::Radiation_Index(1);
    EXPECT_EQ(RD::Pattern(1).Radiation_Index, c.index) << "Job " << c.job << " lambda " << c.lambda;
  }
}

TEST(Setup_Global, PathsThisBuildDoesNotCarryStopTheRun) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. The change is
    // applied after fresh(), which would otherwise overwrite it with its own Cry value.
    void (*set)();
    std::string line;
  };
  const std::string pre = " => Not available in this build: ";
  const Case cases[] = {
      {"Cry 5", [] { RD::Run.Cry = 5; }, pre + "Cry 5 (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)"},
  };
  for (const Case& c : cases) {
    fresh();
    c.set();
    EXPECT_EQ(stop_line(SU::Global_Options_And_Controls), c.line) << c.what;
  }
}

TEST(Setup_Global, CyclesForcedToOneForCalculatedPatterns) {
  struct Case {
    std::vector<int> jobs;
    int ncy;
  };
  // fresh() leaves NCY at 20, so 20 here means untouched. A single pattern of Job 2 or 3 is enough
  // to force one cycle for the whole run, and its place does not matter: {1, 2} and {3, 1} both
  // give 1.
  const Case cases[] = {
      {{1}, 20}, {{0}, 20}, {{2}, 1}, {{3}, 1}, {{1, 0}, 20}, {{1, 2}, 1}, {{3, 1}, 1},
  };
  for (const Case& c : cases) {
    fresh();
    RD::Run.NPATT = static_cast<int>(c.jobs.size());
    for (int p = 1; p <= RD::Run.NPATT; ++p) RD::Pattern(p).Job = c.jobs[static_cast<size_t>(p - 1)];
    SU::Global_Options_And_Controls();
    EXPECT_EQ(RD::Run.NCY, c.ncy) << c.jobs.size() << " patterns, first Job " << c.jobs[0];
  }
}

TEST(Setup_Global, RefinedBackgroundHeightsInsideExcludedRegionsAreFixed) {
  struct Case {
    const char* what;
    int nba, sign;
    bool refined;
    std::vector<float> codes_after;  // codes of the heights at 20, 30, 40, 60
  };
  // Region 25..30 holds the point at 30 (on its upper limit); region 55..70 the point at 60.
  const Case cases[] = {
      {"linear interpolation, refined", 4, 1, true, {11.0f, 0.0f, 31.0f, 0.0f}},
      {"spline, refined", 6, -1, true, {11.0f, 0.0f, 31.0f, 0.0f}},
      {"not refined", 4, 1, false, {11.0f, 21.0f, 31.0f, 41.0f}},
      {"polynomial: coefficients, not heights", 0, 0, true, {11.0f, 21.0f, 31.0f, 41.0f}},
  };
  for (const Case& c : cases) {
    fresh();
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Nba = c.nba;
    p.Nba_Sign = c.sign;
    p.Background_Refined = c.refined ? RD::L_True : RD::L_False;
    // All six points are filled in for each case, though the linear cases declare only four. The
    // last two, at 80 and 90, lie outside both excluded regions and are not checked.
    const float pos[] = {20.0f, 30.0f, 40.0f, 60.0f, 80.0f, 90.0f};
    for (int k = 1; k <= 6; ++k) {
      p.Back_Pos(k) = pos[k - 1];
      // Background point k lives in global slot 13 + k, so the point at 20 is in slot 14 and the
      // one at 60 in slot 17. Its code is 10k + 1, that is parameter number k with multiplier 1,
      // which gives 11, 21, 31 and 41 for the checked points.
      p.Glb(13 + k) = 100.0f;
      p.Glb_Code(13 + k) = 10.0f * static_cast<float>(k) + 1.0f;
    }
    p.Nex = 2;
    p.Excl_Low(1) = 25.0f;
    p.Excl_High(1) = 30.0f;
    p.Excl_Low(2) = 55.0f;
    p.Excl_High(2) = 70.0f;
    SU::Global_Options_And_Controls();
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(p.Glb_Code(13 + k), c.codes_after[static_cast<size_t>(k - 1)]) << c.what << " point " << k;
    // Slot 15 is the point at 30, whose code is cleared in the refined cases. Fixing a height
    // means zeroing its code only; the value 100 must survive.
    EXPECT_FLOAT_EQ(p.Glb(15), 100.0f) << c.what << ": the height itself stays";
  }
}

TEST(Setup_Global, UserScatteringFactorsAndLengths) {
  // The kind 2 entry takes its factor from this table, so it has to be loaded before the set-up
  // runs.
  ORVL_Chemical_Tables::Load_Xray_FF_Table();
  // Fills an entry with recognisable values: coefficient i holds i, so kept, cleared and replaced
  // tables can be told apart afterwards.
  auto entry = [](int k, const char* name, int kind) {
    RD::Scattering_Entry& s = RD::Pattern(1).Scat(k);
    s.Symbol = name;
    s.Kind = kind;
    s.Value1 = 0.5f;
    s.Value2 = 0.25f;
    for (int i = 1; i <= 9; ++i) s.Table(i) = static_cast<float>(i);
  };
  struct Case {
    const char* what;
    int job;
    std::vector<int> kinds;
    std::vector<std::string> names_after;
    bool coefficients_kept;
  };
  // Names are given in capitals, so a lower-case result marks an entry treated as an X-ray factor.
  // The kind 2 case has to stay last, because the check after the loop reads the entry that it
  // leaves behind.
  const Case cases[] = {
      {"neutron lengths", 1, {0, 0}, {"NA", "CL"}, false},
      {"X-ray coefficients", 0, {0, 0}, {"na", "cl"}, true},
      {"neutron pattern with a factor from the table", 1, {0, 2}, {"NA", "cl"}, true},
  };
  for (const Case& c : cases) {
    fresh();
    RD::Pattern(1).Job = c.job;
    RD::Pattern(1).Nsc = static_cast<int>(c.kinds.size());
    entry(1, "NA", c.kinds[0]);
    entry(2, "CL", c.kinds[1]);
    SU::Global_Options_And_Controls();
    for (int k = 1; k <= 2; ++k) {
      const RD::Scattering_Entry& s = RD::Pattern(1).Scat(k);
      EXPECT_EQ(s.Symbol.trimmed(), c.names_after[static_cast<size_t>(k - 1)]) << c.what << " " << k;
      EXPECT_FLOAT_EQ(s.Value1, 0.5f) << c.what;
      EXPECT_FLOAT_EQ(s.Value2, 0.25f) << c.what;
      // Entries of kind 2 are left out because their coefficients are replaced from the table. In
      // the mixed case the kind 0 entry beside one keeps its coefficients, unlike in the pure
      // neutron case, where all nine are cleared.
      if (c.coefficients_kept && c.kinds[static_cast<size_t>(k - 1)] == 0) {
        EXPECT_FLOAT_EQ(s.Table(9), 9.0f) << c.what << " " << k;
      }
      if (!c.coefficients_kept) {
        for (int i = 1; i <= 9; ++i) EXPECT_FLOAT_EQ(s.Table(i), 0.0f) << c.what << " " << k << " " << i;
      }
    }
  }
  // The factor of kind 2 came from the table, not from what the control file held.
  EXPECT_NE(RD::Pattern(1).Scat(2).Table(1), 1.0f);
}

TEST(Setup_Global, MergedListNeedsTwoPhases) {
  for (int nph : {1, 2}) {
    fresh();
    RD::Run.Nph = nph;
    RD::Pattern(1).Ls3 = 1;
    SU::Global_Options_And_Controls();
    EXPECT_EQ(RD::Pattern(1).Ls3, nph == 1 ? 0 : 1) << nph;
  }
}

// The run-parameter file grows by one block per run; the block holds the codes as the control file gave
// them (a merged-list request of a one-phase run still shows 1), and the symmetry file gets the title.
TEST(Setup_Global, RunParameterBlocksAreAppendedAndSymmetryFileGetsTheTitle) {
  Scratch_Folder folder("setup_rpa");
  FE::Set_Job_Code("job");
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(1) = "nacl_n";
  Vardex_Test_Access::values<FE::Front_End_Store>().Date_Text = "Date: 19/12/2026  Time: 07:00:00.000";
  // File names are written in a field of 512 characters. The six of "nacl_n" are therefore
  // followed by 506 blanks, which count in the comparison.
  const std::string name(512 - 6, ' ');
  for (int run = 1; run <= 2; ++run) {
    // The reset belongs inside the loop: the set-up clears the merged-list request of a one-phase
    // run, so the second run must start from a full set of values again to write the same block.
    fresh();
    // The leading COMM is dropped but the blank after it stays, which is why the expected title
    // line has two blanks after TITL.
    RD::Run.Title = "COMM NaCl test";
    RD::Run.Rpa = 1;
    RD::Run.Sym = 1;
    RD::Run.Ias = 1;
    RD::Run.Mat = 1;
    RD::Run.Pcr = 1;
    RD::Pattern(1).Job = 1;
    RD::Pattern(1).Npr = 7;
    // The count and its sign are separate fields, and the block shows the bare 3. Nsc carries its
    // own sign and appears as -2.
    RD::Pattern(1).Nba = 3;
    RD::Pattern(1).Nba_Sign = -1;
    RD::Pattern(1).Nsc = -2;
    RD::Pattern(1).Ls3 = 1;
    RD::Pattern(1).Ipr = 2;
    RD::Pattern(1).Prf = 1;
    RD::Pattern(1).Ins = 0;
    SU::Global_Options_And_Controls();
    // The set-up leaves unit 2 (run parameters) and unit 3 (symmetry) open. They are closed here
    // so that each run opens them afresh and the files are complete when they are read back.
    vx::rt::close(2);
    vx::rt::close(3);
  }
  // The comparison is exact, trailing blanks included. The date text is 36 characters long and is
  // padded to 70.
  const std::vector<std::string> block = {
      "TITL  NaCl test",
      "FILES => PCR-file : job",
      "FILES => DAT-files: nacl_n" + name,
      "DATE & TIME Date: 19/12/2026  Time: 07:00:00.000" + std::string(70 - 36, ' '),
      "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ",
      "GLB1     1       0       1       0       0",
      "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI",
      "GLB1     1       7       3       0      -2       0",
      "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ",
      "GLB2     0       0       0       0       0       0",
      "REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF",
      "OUT1    2     0     1     1     1     0     0     1     0     1",
      "REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly",
      "OUT2    0     1     1     0     0     0     0",
      "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ",
      "OUT1    1     1     0     1     1     0",
      "REM    IOT   IPL   IPC  LST1  LST2  LST3  ",
      "OUT2    2     0     1     0     0     1",
      "REM  PL_PRF INSTR  JLKH JFOU  IANALY",
      "OUT3    1     0     0     0     0",
  };
  std::vector<std::string> both = block;
  both.insert(both.end(), block.begin(), block.end());
  EXPECT_EQ(file_lines("job.rpa"), both);
  // The symmetry file is replaced by each run.
  EXPECT_EQ(file_lines("job.sym"), std::vector<std::string>{"  NaCl test"});
}

TEST(Setup_Global, DataFileNamesTakeTwentyThenTwentyOnePerRecord) {
  Scratch_Folder folder("setup_rpa_names");
  FE::Set_Job_Code("many");
  Vardex_Test_Access::values<FE::Front_End_Store>().Date_Text = "";
  fresh();
  // 43 names fill a first record of 20, a second of 21 and a third with the remaining 2, so all
  // three record shapes occur.
  RD::Run.NPATT = 43;
  RD::Run.Rpa = 1;
  for (int p = 1; p <= RD::Run.NPATT; ++p) {
    Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(p) = "d" + std::to_string(p);
    RD::Pattern(p).Job = 1;
  }
  SU::Global_Options_And_Controls();
  vx::rt::close(2);
  std::vector<std::string> lines = file_lines("many.rpa");
  ASSERT_GE(lines.size(), 6u);
  // The heading "FILES => DAT-files: " takes 20 characters, followed by 20 name fields of 512. The
  // twentieth name therefore starts at 20 + 19 * 512 = 9748.
  EXPECT_EQ(lines[2].size(), 20u + 20u * 512u);
  EXPECT_EQ(lines[2].substr(0, 22), "FILES => DAT-files: d1");
  EXPECT_EQ(lines[2].substr(20 + 19 * 512, 3), "d20");
  // Continuation records have no heading, so the names start at column 0 and 21 of them fit.
  EXPECT_EQ(lines[3].size(), 21u * 512u);
  EXPECT_EQ(lines[3].substr(0, 3), "d21");
  EXPECT_EQ(lines[3].substr(20 * 512, 3), "d41");
  EXPECT_EQ(lines[4].size(), 2u * 512u);
  EXPECT_EQ(lines[4].substr(512, 3), "d43");
  EXPECT_EQ(lines[5].substr(0, 11), "DATE & TIME");
}

// Numbering errors end the set-up before any pattern is touched; the job driver reports them.
TEST(Setup_Sequence, NumberingErrorsReturnBeforeThePatternSteps) {
  fresh();
  for (int k = 1; k <= D::NPATT; ++k) RD::Run.Refine_Pattern(k) = 1;
  // A code is ten times the parameter number plus the multiplier. This one asks for the number
  // just past the capacity: with a capacity of 500 it would be 10 * 501 + 1 = 5011.
  RD::Pattern(1).Glb_Code(1) = 10.0f * static_cast<float>(D::MaxPARAM + 1) + 1.0f;
  RD::Pattern(1).Job = 99;  // would stop the run in the pattern conditions
  RD::Calc_Mode(1) = 5;     // left by an earlier job
  // An empty result means that the sequence returned by itself. The error is left in
  // Input_Error_Code for the caller, while the calculation mode of the earlier job has already
  // been reset to 0.
  EXPECT_EQ(stop_line(Vardex_Setup::Treat_Control_Content), "");
  EXPECT_EQ(RD::Calc_Mode(1), 0);
  EXPECT_GT(TT::Input_Error_Code, 0);
  EXPECT_EQ(RD::Pattern(1).NPTS, 0);
}

// A run file that cannot be opened stops the run with the opener's message, before anything is written.
TEST(Setup_Global, RunFilesThatCannotBeOpenedStopTheRun) {
  struct Case {
    int sym, rpa;
    const char* blocked;
    std::string line;
  };
  // In the last case both files are requested and only the run-parameter file is blocked, so the
  // message must name that file and unit 2.
  const Case cases[] = {
      {1, 0, "blk.sym", " => Error opening file: blk.sym Unit: 3"},
      {0, 1, "blk.rpa", " => Error opening file: blk.rpa Unit: 2"},
      {1, 1, "blk.rpa", " => Error opening file: blk.rpa Unit: 2"},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("setup_blocked");
    // A directory with the file's name makes the open fail.
    std::filesystem::create_directories(c.blocked);
    FE::Set_Job_Code("blk");
    fresh();
    RD::Run.Sym = c.sym;
    RD::Run.Rpa = c.rpa;
    // The stop is caught here and not through stop_line, which sets up a scratch folder of its
    // own, whereas the blocking directory has to be in the current one.
    Screen_Capture screen;
    bool stopped = false;
    try {
      SU::Global_Options_And_Controls();
    } catch (const vx::rt::Stop_Request&) {
      stopped = true;
    }
    EXPECT_TRUE(stopped) << c.blocked;
    std::vector<std::string> l = screen.lines();
    ASSERT_FALSE(l.empty()) << c.blocked;
    EXPECT_EQ(l.back(), c.line) << c.blocked;
    // A stop can leave the other unit open, so both are closed before the next case moves to a new
    // folder.
    vx::rt::close(2);
    vx::rt::close(3);
  }
}

// A later job of the same process opens the run-parameter file again while the earlier job left it open.
TEST(Setup_Global, LaterJobReopensTheRunParameterFile) {
  Scratch_Folder folder("setup_rpa_again");
  FE::Set_Job_Code("again");
  for (int job = 1; job <= 2; ++job) {
    fresh();
    RD::Run.Title = "T" + std::to_string(job);
    RD::Run.Rpa = 1;
    // Unit 2 is deliberately not closed between the jobs, so the second call meets it still open.
    // Both titles must be in the file at the end, which shows that reopening neither fails nor
    // discards the first block.
    SU::Global_Options_And_Controls();
  }
  vx::rt::close(2);
  std::vector<std::string> titles;
  for (const std::string& l : file_lines("again.rpa"))
    if (l.rfind("TITL", 0) == 0) titles.push_back(l);
  EXPECT_EQ(titles, (std::vector<std::string>{"TITL T1", "TITL T2"}));
}

// The job driver reports the numbering errors of the set-up and stops the run.
TEST(Setup_Job, NumberingErrorsOfTheSetUpStopTheJob) {
  Scratch_Folder folder("setup_job_error");
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/engine/";
  std::filesystem::copy_file(data + "nacl_n.dat", "nacl_n.dat");
  // The zero point's code asks for a parameter number far beyond the run's capacity.
  std::string text;
  bool changed = false;
  for (const std::string& l : file_lines(data + "nacl_n.pcr")) {
    // A prefix match picks out the line. Its first 16 characters, the zero point and its code
    // 11.00, are replaced, and the rest is kept from position 16 on. The new code 99991.00 stands
    // for parameter 9999 with multiplier 1.
    const bool zero_line = l.rfind("  0.00000  11.00  0.00000", 0) == 0;
    changed = changed || zero_line;
    text += (zero_line ? "  0.00000 99991.00" + l.substr(16) : l) + "\n";
  }
  // Without this check, a data file whose zero-point line looks different would run unmodified and
  // the failure would point to the wrong place.
  ASSERT_TRUE(changed);
  engine_test::write_file("nacl_n.pcr", text);
  engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 1);
  std::vector<std::string> tail;
  bool on = false;
  for (const std::string& l : r.console) {
    // Collecting comes before the switch is turned on, so the "Reading control file" line itself
    // stays out of the tail.
    if (on) tail.push_back(l);
    if (l == " => Reading control file *.PCR ...") on = true;
  }
  // Exactly four lines may follow: the heading, the two lines of the numbering error and the
  // closing message. Anything printed by a later set-up step would raise the count.
  ASSERT_EQ(tail.size(), 4u);
  EXPECT_EQ(tail[0], " =>  Error during treating the content of the PCR file:");
  EXPECT_NE(tail[1].find("Error in a code:"), std::string::npos) << tail[1];
  EXPECT_NE(tail[2].find("The maximum number of parameters is:"), std::string::npos) << tail[2];
  EXPECT_EQ(tail[3], " =>  Program interrupted");
}
