// Whole control files through the console engine: the shipped NaCl and anglesite jobs run to their end,
// and every broken file gives its own error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "reader_test_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup.hpp"
#include "test_access.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace FE = Vardex_Front_End;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

namespace {

void copy_fixture(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(Data_Dir + from, to, std::filesystem::copy_options::overwrite_existing);
}

// The console lines after " => Reading control file *.PCR ...".
std::vector<std::string> reader_lines(const Main_Result& r) {
  std::vector<std::string> tail;
  bool on = false;
  for (const std::string& l : r.console) {
    if (on) tail.push_back(l);
    if (l == " => Reading control file *.PCR ...") on = true;
  }
  return tail;
}

const std::string Run_End = " => END";

// The NaCl job's set-up reads its data file and generates its reflections before the run goes on to its end.
const std::vector<std::string> NaCl_Setup_Lines = {" => Reading intensity file of pattern  1  nacl_n.dat",
                                                   " => Generating reflections for pattern:       1",
                                                   " =>                       Phase number:       1"};

// The screen lines after the reader begin with the given ones and end with the end of the run.
void expect_run_end(const std::vector<std::string>& lines, const std::vector<std::string>& first) {
  ASSERT_GT(lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(first.size())), first);
  EXPECT_EQ(lines.back(), Run_End);
}

void expect_near_rel(float got, float want, const std::string& what) {
  EXPECT_NEAR(got, want, 1.0e-6f * std::max(1.0f, std::fabs(want))) << what;
}

// The set-up has turned the code word into a parameter number and a multiplier.
void expect_code(float code, int num, float word, const std::string& what) {
  const int n = static_cast<int>(word / 10.0f);
  EXPECT_EQ(num, n) << what;
  EXPECT_FLOAT_EQ(code, word - 10.0f * static_cast<float>(n)) << what;
}

// The job read and set up once more in this process, as the main program had it before its cycles refined it.
void read_and_set_up_again(const std::string& code) {
  copy_fixture(code + ".pcr", code + ".pcr");  // the run has rewritten the job's own copy
  ASSERT_EQ(engine_test::read_job_control_file(code, "again_reader.txt"), 0);
  Vardex_Test_Access::values<FE::Front_End_Store>().Data_File_Name(1) = "nacl_n";
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, "again.out", out);
  vx::rt::open(8, "again.sum", out);
  {
    engine_test::Screen_Capture screen("again_setup.txt");
    Vardex_Setup::Treat_Control_Content();
  }
  vx::rt::close(7);
  vx::rt::close(8);
}

// Checks the NaCl job as both layouts must leave it.
void expect_nacl_run_data() {
  const RD::Run_Record& run = RD::Run;
  EXPECT_EQ(run.NPATT, 1);
  EXPECT_EQ(run.Nph, 1);
  EXPECT_EQ(run.Ias, 1);
  EXPECT_EQ(run.NCY, 20);
  EXPECT_EQ(run.N_Refined, 11);
  const RD::Pattern_Record& p = RD::Pattern(1);
  EXPECT_EQ(p.Job, 1);
  EXPECT_EQ(p.Npr, 7);
  EXPECT_FLOAT_EQ(p.Lambda1, 1.54f);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Step, 0.05f);
  EXPECT_FLOAT_EQ(p.Thmax, 145.0f);
  expect_code(p.Glb_Code(1), p.Glb_Num(1), 11.0f, "Zero");
  EXPECT_FLOAT_EQ(p.Glb(14), 100.0f);      // first background coefficient
  expect_code(p.Glb_Code(14), p.Glb_Num(14), 21.0f, "B1");
  expect_code(p.Glb_Code(15), p.Glb_Num(15), 31.0f, "B2");
  // plot range after the scan
  EXPECT_EQ(run.Pattern_To_Plot, 1);
  EXPECT_FLOAT_EQ(p.Plot_Min, 10.0f);
  EXPECT_FLOAT_EQ(p.Plot_Max, 145.0f);
  EXPECT_EQ(p.Ls2, 4);

  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Name.trimmed(), "NaCl");
  EXPECT_EQ(ph.Nat, 2);
  EXPECT_EQ(ph.SpaceGroup_Symbol.trimmed(), "F m -3 m");
  EXPECT_EQ(ph.Laue, 14);
  EXPECT_EQ(ph.Nsym, 24);
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_FLOAT_EQ(ph.Multiplicity_R, 8.0f);
  EXPECT_EQ(ph.Multiplicity, 64);

  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  EXPECT_EQ(pp.Contributes, 1);
  EXPECT_EQ(pp.Npr, 7);
  const float a_star2 = 1.0f / (5.635f * 5.635f);
  for (int k = 6; k <= 8; ++k) expect_near_rel(pp.Val(k), a_star2, "slot " + std::to_string(k));
  EXPECT_NEAR(pp.Val(6), 0.0314929f, 5.0e-8f);
  for (int k = 9; k <= 11; ++k) EXPECT_NEAR(pp.Val(k), 0.0f, 1.0e-9f) << "slot " << k;
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(pp.Cell(k), 5.635f) << k;
  for (int k = 4; k <= 6; ++k) EXPECT_FLOAT_EQ(pp.Cell(k), 90.0f) << k;
  // refinement codes: scale, U, V, W, Y, and a tied to b and c by the cubic metric
  const std::vector<std::pair<int, float>> codes = {{1, 61.0f}, {3, 71.0f},  {4, 81.0f},  {5, 91.0f},
                                                    {16, 101.0f}, {6, 111.0f}, {7, 111.0f}, {8, 111.0f},
                                                    {9, 0.0f},  {10, 0.0f}, {11, 0.0f}, {17, 0.0f}};
  for (auto [slot, code] : codes) expect_code(pp.Code(slot), pp.Num(slot), code, "code of slot " + std::to_string(slot));
  EXPECT_FLOAT_EQ(pp.Val(1), 2.0f);
  EXPECT_FLOAT_EQ(pp.Val(3), 0.15f);
  EXPECT_FLOAT_EQ(pp.Val(4), -0.20f);
  EXPECT_FLOAT_EQ(pp.Val(5), 0.12f);
  EXPECT_FLOAT_EQ(pp.Val(16), 0.05f);

  struct Atom_Row {
    const char* label;
    const char* typ;
    float xyz;
    float b_code;
  };
  const Atom_Row rows[] = {{"Na", "NA", 0.0f, 41.0f}, {"Cl", "CL", 0.5f, 51.0f}};
  for (int i = 1; i <= 2; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(i);
    const Atom_Row& w = rows[i - 1];
    EXPECT_EQ(a.Atom.trimmed(), w.label);
    EXPECT_EQ(a.Typ.trimmed(), w.typ);
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(a.Val(k), w.xyz) << w.label << k;
    EXPECT_FLOAT_EQ(a.Val(4), 1.0f) << w.label;
    EXPECT_FLOAT_EQ(a.Val(5), 0.0208333f) << w.label;
    expect_code(a.Code(4), a.Num(4), w.b_code, w.label);
    for (int k : {1, 2, 3, 5}) EXPECT_FLOAT_EQ(a.Code(k), 0.0f) << w.label << k;
  }
}

}  // namespace

TEST(Control_Files, NaClMultiPatternLayoutRunsToTheEnd) {
  Scratch_Folder folder("nacl_multi");
  copy_fixture("nacl_n.pcr", "nacl_n.pcr");
  copy_fixture("nacl_n.dat", "nacl_n.dat");
  Vardex_Test_Access::values<Vardex_Axial_Divergence::Axial_Divergence_Store>().GL_Tables_Filled = 0;
  Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 0);
  expect_run_end(reader_lines(r), NaCl_Setup_Lines);
  // Without axial divergence (S_L and D_L 0) the Gauss-Legendre rules are never needed, so never filled.
  EXPECT_EQ(Vardex_Axial_Divergence::GL_Tables_Filled, 0);
  read_and_set_up_again("nacl_n");
  EXPECT_EQ(RD::Run.Single_Pattern_Form, RD::L_False);
  expect_nacl_run_data();
  // The listing and the summary hold the banner, the date and the code lines.
  for (const char* f : {"nacl_n.out", "nacl_n.sum"}) {
    std::vector<std::string> lines = file_lines(f);
    ASSERT_GE(lines.size(), 13u) << f;
    EXPECT_EQ(lines[12], " => PCR file code: nacl_n") << f;
  }
}

TEST(Control_Files, NaClSinglePatternTwinGivesTheSameJob) {
  Scratch_Folder folder("nacl_single");
  copy_fixture("nacl_n_single.pcr", "nacl_n_single.pcr");
  copy_fixture("nacl_n.dat", "nacl_n.dat");
  Main_Result r = run_main_program({"nacl_n_single", "nacl_n.dat"});
  EXPECT_EQ(r.code, 0);
  expect_run_end(reader_lines(r), NaCl_Setup_Lines);
  read_and_set_up_again("nacl_n_single");
  EXPECT_EQ(RD::Run.Single_Pattern_Form, RD::L_True);
  expect_nacl_run_data();
}

TEST(Control_Files, AnglesitePnma) {
  Scratch_Folder folder("pbso4");
  copy_fixture("pbso4_pnma.pcr", "pbso4_pnma.pcr");
  Main_Result r = run_main_program({"pbso4_pnma", "pbso4.dat"});
  EXPECT_EQ(r.code, 1);
  // The job ships no data file: the set-up stops where it reads the pattern, after the reader has filled
  // the run data.
  EXPECT_EQ(reader_lines(r), (std::vector<std::string>{
                                 " => Reading intensity file of pattern  1  pbso4.dat",
                                 " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=pbso4 Unit: 4"}));
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Nat, 5);
  EXPECT_EQ(ph.Nsym, 4);
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_EQ(ph.Laue, 3);
  EXPECT_FLOAT_EQ(ph.Multiplicity_R, 2.0f);
  EXPECT_EQ(ph.Multiplicity, 4);
  EXPECT_FLOAT_EQ(ph.ATZ, 1213.0f);
  EXPECT_EQ(ph.Cell_Info.trimmed(), "#anglesite, room temperature");
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  expect_near_rel(pp.Val(6), 1.0f / (8.48f * 8.48f), "A");
  expect_near_rel(pp.Val(7), 1.0f / (5.40f * 5.40f), "B");
  expect_near_rel(pp.Val(8), 1.0f / (6.96f * 6.96f), "C");
  for (int k = 9; k <= 11; ++k) EXPECT_NEAR(pp.Val(k), 0.0f, 1.0e-9f) << k;
  for (auto [slot, code] : std::vector<std::pair<int, float>>{{6, 101.0f}, {7, 111.0f}, {8, 121.0f}, {14, 131.0f}})
    EXPECT_FLOAT_EQ(pp.Code(slot), code) << slot;
  const char* labels[] = {"Pb", "S", "O1", "O2", "O3"};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(RD::Atoms(i).Atom.trimmed(), labels[i - 1]);
  EXPECT_EQ(RD::Atoms(1).Comment.trimmed(), "# Wyckoff 4c");
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(1), 141.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(3), 151.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(4), 161.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(5).Val(2), 0.0272f);
  EXPECT_FLOAT_EQ(RD::Atoms(5).Val(5), 1.0f);
  // The file has no plot request: pattern 1 over its own range.
  EXPECT_FLOAT_EQ(RD::Pattern(1).Plot_Min, 10.0f);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Plot_Max, 120.0f);
  EXPECT_EQ(RD::Pattern(1).Ls2, 4);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Excl_Low(1), 0.0f);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Excl_High(1), 10.0f);
}

// Every broken file stops the job with its own lines after " Error reading the PCR file:".
TEST(Control_Files, BrokenFilesGiveTheirErrorLines) {
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // after " => Reading control file *.PCR ..."
  };
  const std::vector<Case> cases = {
      {"background_points_278.pcr",
          {" =>  Error reading the PCR file:",
           " =>          Number of backg. points/pattern: 278",
           " =>  Maximum Number of backg. points/pattern: 277",
           " =>  Too many background points",
           " =>  Program interrupted"}},
      {"bad_coordinate.pcr",
          {" =>  Error reading the PCR file:",
           " =>  FindFMT: invalid character in a numeric field !",
           " =>  'Na     NA     0.00000  0.0x000  0.00000  1.00000  0.0208333   0   0   0    0'",
           " =>  ---------------------------^",
           " => Please check your input file at line:     43 !",
           " =>  Program interrupted"}},
      {"commands_21.pcr",
          {" =>  Error reading the PCR file:",
           " =>  Too many command lines for Phase:   1 # limited to:  20",
           " =>  Program interrupted"}},
      {"commands_without_end.pcr",
          {" =>  Error reading the PCR file:",
           " => Non FATAL End of file !,  logical unit:    1",
           " =>  Program interrupted"}},
      {"cut_in_operator_block.pcr",
          {" =>  Error reading the PCR file:",
           " =>  Error reading the symmetry operators of phase  1: the block ends early",
           " =>  Program interrupted"}},
      {"cut_in_phase_block.pcr",
          {" =>  Error reading the PCR file:",
           " => Non FATAL End of file !,  logical unit:    1",
           " =>  Program interrupted"}},
      {"decimal_point_in_flag.pcr",
          {" =>  Error reading the PCR file:",
           " =>  FindFMT: integer field found real !",
           " =>  '1   7.0 0   0   0   0   0   0   0   0   0   0   0   0'",
           " =>  ------^",
           " => Please check your input file at line:      7 !",
           " =>  Program interrupted"}},
      {"empty_file.pcr",
          {" =>  Error reading the PCR file:",
           " =>   Error reading the *.PCR at the first line",
           " =>  Program interrupted"}},
      {"excluded_regions_31.pcr",
          {" =>  Error reading the PCR file:",
           " =>           Number of excl. regions/pattern:   31",
           " =>   Maximum number of excl. regions/pattern:   30",
           " =>  Too many excluded regions",
           " =>  Program interrupted"}},
      {"missing_data_file.pcr",
          {" =>  Error reading the PCR file:",
           " =>  The data file: no_such_pattern.dat does not exist! -> Pattern#  1",
           " =>  Program interrupted"}},
      {"mistyped_symbol.pcr",
          {" =>  Error reading the PCR file:",
           " =>  The symbol: Q is not allowed",
           " =>  Program interrupted"}},
      {"npatt_81.pcr",
          {" =>  Error reading the PCR file:",
           " => NPATT out of range (1 to 80):      81",
           " =>  Program interrupted"}},
      {"shubnikov_five_words.pcr",
          {" =>  Error reading the PCR file:",
           " =>  Error in Shubnikov operator: SHUB x,y,z +1 two words, for phase:  1",
           " =>  Program interrupted"}},
      {"shubnikov_one_word.pcr",
          {" =>  Error reading the PCR file:",
           " =>  Error in Shubnikov operator: SHUB, for phase:  1",
           " =>  Program interrupted"}},
      {"six_orientation_axes.pcr",
          {" =>  Error reading the PCR file:",
           " =>   Maximum 5 preferred orientation directions",
           " =>  Program interrupted"}},
      {"time_reversal_zero.pcr",
          {" =>  Error reading the PCR file:",
           " =>  Error Reading time reversal symbols! ...please provide +1 or -1 for the first 25 symmetry operators",
           " =>  Program interrupted"}},
      {"zero_widths.pcr",
          {" =>  Error reading the PCR file:",
           " =>  Zero half-width parameters for phase  1 and NO resolution-file provided!",
           " =>  Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..",
           " =>  Program interrupted"}},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("broken");
    copy_fixture(std::string("broken/") + c.file, "job.pcr");
    copy_fixture("nacl_n.dat", "nacl_n.dat");
    Main_Result r = run_main_program({"job"});
    EXPECT_EQ(r.code, 1) << c.file;
    EXPECT_EQ(reader_lines(r), c.lines) << c.file;
  }
}

// The reader takes the opposite of these counts and switches; -2147483648 has none among the
// integers and is refused as a bad field of its line, in both layouts.
TEST(Control_Files, MostNegativeIntegerIsABadField) {
  struct Case {
    const char* file;
    int line;    // in the file
    int field;   // among its blank-separated fields
    int column;  // of the field's last character once the fields are one blank apart
  };
  const Case cases[] = {
      {"nacl_n.pcr", 7, 1, 11},         {"nacl_n.pcr", 7, 3, 15},         {"nacl_n.pcr", 7, 5, 19},
      {"nacl_n.pcr", 13, 5, 19},        {"nacl_n.pcr", 13, 7, 23},        {"nacl_n.pcr", 33, 9, 32},
      {"nacl_n.pcr", 38, 1, 11},        {"nacl_n_single.pcr", 3, 1, 11},  {"nacl_n_single.pcr", 3, 4, 17},
      {"nacl_n_single.pcr", 3, 6, 21},  {"nacl_n_single.pcr", 6, 7, 23},  {"nacl_n_single.pcr", 6, 10, 29},
      {"nacl_n_single.pcr", 27, 8, 31}, {"nacl_n_single.pcr", 27, 13, 46},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("most_negative");
    copy_fixture("nacl_n.dat", "nacl_n.dat");
    std::vector<std::string> lines = file_lines(Data_Dir + c.file);
    std::istringstream fields(lines[static_cast<size_t>(c.line - 1)]);
    std::string edited, f;
    for (int k = 1; fields >> f; ++k) edited += (k > 1 ? " " : "") + (k == c.field ? "-2147483648" : f);
    lines[static_cast<size_t>(c.line - 1)] = edited;
    engine_test::write_file("job.pcr", engine_test::join_lines(lines));
    Main_Result r = run_main_program({"job"});
    const std::string label = std::string(c.file) + " line " + std::to_string(c.line) + " field " + std::to_string(c.field);
    EXPECT_EQ(r.code, 1) << label;
    const std::vector<std::string> expected = {
        " =>  Error reading the PCR file:",
        " =>  FindFMT: data string, read error !",
        " =>  '" + edited + "'",
        " =>  " + std::string(static_cast<size_t>(c.column), '-') + "^",
        " => Please check your input file at line: " + vx::rt::sformat("(i6)", c.line) + " !",
        " =>  Program interrupted"};
    EXPECT_EQ(reader_lines(r), expected) << label;
  }
}

// After the data part the reader applies what the phase names ask for (here a d-spacing limit); with
// automatic numbering the codes of NaCl, already those of its cubic cell and m-3m sites, refine as before.
TEST(Control_Files, PhaseNameItemsAndAutomaticConstraints) {
  Scratch_Folder folder("nacl_dlim");
  copy_fixture("nacl_n.dat", "nacl_n.dat");
  std::vector<std::string> lines = file_lines(Data_Dir + "nacl_n.pcr");
  std::string text;
  for (const std::string& l : lines) text += (l == "NaCl" ? "NaCl  DLIM 1 1.25" : l) + "\n";
  engine_test::write_file("nacl_n.pcr", text);
  Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 0);
  std::vector<std::string> first = {" =>  Values of n_pat and dlim:   1   1.250"};
  first.insert(first.end(), NaCl_Setup_Lines.begin(), NaCl_Setup_Lines.end());
  expect_run_end(reader_lines(r), first);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).DLIM, 1.25f);

  engine_test::write_file("nacl_n.pcr", engine_test::join_lines(lines));
  r = run_main_program({"nacl_n"});
  ASSERT_EQ(r.code, 0);
  const std::vector<std::string> by_hand = reader_lines(r);
  ASSERT_GT(by_hand.size(), 100u);
  text.clear();
  for (const std::string& l : lines) text += (l == "   1   0   1   0   0   0   0" ? "   1   0   1   0   0   0   1" : l) + "\n";
  engine_test::write_file("nacl_n.pcr", text);
  r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 0);
  // Same run but for the clock lines.
  auto untimed = [](std::vector<std::string> l) {
    std::erase_if(l, [](const std::string& x) {
      return x.find("CPU Time:") != std::string::npos || x.find(" minutes") != std::string::npos;
    });
    return l;
  };
  EXPECT_EQ(untimed(reader_lines(r)), untimed(by_hand));
}

// Biso given with N_t -2 on the m-3m sites of NaCl becomes one beta per atom (b11 = b22 = b33, no off-diagonal
// term): the same model, so the refinement ends where the isotropic one does, 4 b11 / a*^2 = Biso, and the
// principal-axis analysis gives that Bequiv. The rewritten control file holds the betas and their tied codes
// and refines to the same values.
TEST(Control_Files, NaClIsotropicStartsRefineAsBetas) {
  Scratch_Folder folder("nacl_betas");
  copy_fixture("nacl_n.dat", "nacl_n.dat");
  copy_fixture("nacl_n.pcr", "nacl_n.pcr");
  // The isotropic job and its rewritten file, refined once more.
  float iso[2][2];
  Main_Result r;
  for (int pass = 0; pass < 2; ++pass) {
    r = run_main_program({"nacl_n"});
    ASSERT_EQ(r.code, 0);
    iso[pass][0] = RD::Atoms(1).Val(4);
    iso[pass][1] = RD::Atoms(2).Val(4);
  }

  std::string text;
  for (std::string l : file_lines(Data_Dir + "nacl_n.pcr")) {
    if (l == "   1   0   1   0   0   0   0") l = "   1   0   1   0   0   0   1";
    if (l.rfind("Na     NA", 0) == 0 || l.rfind("Cl     CL", 0) == 0) l.replace(l.size() - 9, 4, "  -2");
    text += l + "\n";
  }
  engine_test::write_file("nacl_n.pcr", text);
  std::string rewritten;
  float tied[2] = {0.0f, 0.0f};
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass == 1 ? "from Biso" : "rewritten file");
    const float* biso = iso[pass - 1];
    r = run_main_program({"nacl_n"});
    ASSERT_EQ(r.code, 0) << engine_test::join_lines(reader_lines(r));
    if (pass == 1) rewritten = engine_test::read_text("nacl_n.pcr");
    if (pass == 2) tied[0] = RD::Atoms(1).Val(13), tied[1] = RD::Atoms(2).Val(13);
    const float a_star2 = RD::Phase_Pattern(1, 1).Val(6);
    for (int i = 1; i <= 2; ++i) {
      const RD::Control_Atom_Record& a = RD::Atoms(i);
      EXPECT_EQ(a.N_t, 2);
      EXPECT_EQ(a.Val(4), 0.0f);
      EXPECT_FLOAT_EQ(a.Val(14), a.Val(13));
      EXPECT_FLOAT_EQ(a.Val(15), a.Val(13));
      for (int s = 16; s <= 18; ++s) EXPECT_EQ(a.Val(s), 0.0f) << s;
      EXPECT_NE(a.Num(13), 0);
      EXPECT_EQ(a.Num(14), a.Num(13));
      EXPECT_EQ(a.Num(15), a.Num(13));
      for (int s = 16; s <= 18; ++s) EXPECT_EQ(a.Num(s), 0) << s;
      EXPECT_NEAR(4.0f * a.Val(13) / a_star2, biso[i - 1], 2.0e-3f) << i;
    }
    std::vector<float> bequiv;
    for (const std::string& l : file_lines("nacl_n.out"))
      if (l.rfind("    Isotropic temperature factor Bequiv(A**2): ", 0) == 0) bequiv.push_back(std::stof(l.substr(47)));
    ASSERT_GE(bequiv.size(), 2u);
    EXPECT_NEAR(bequiv[bequiv.size() - 2], biso[0], 2.0e-3f);
    EXPECT_NEAR(bequiv[bequiv.size() - 1], biso[1], 2.0e-3f);
  }

  // The rewritten file with automatic numbering off: its codes, written as the constraints left them, give the
  // same refinement.
  const std::string aut_line = "   1   0   1   0   0   0   1\n";
  const size_t at = rewritten.find(aut_line);
  ASSERT_NE(at, std::string::npos);
  rewritten.replace(at, aut_line.size(), "   1   0   1   0   0   0   0\n");
  engine_test::write_file("nacl_n.pcr", rewritten);
  r = run_main_program({"nacl_n"});
  ASSERT_EQ(r.code, 0);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(13), tied[0]);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(13), tied[1]);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(15), tied[0]);
}

// Anglesite with automatic constraints: O3 in the general position, given with N_t -2, has six free betas; Pb
// on the mirror keeps its y fixed although its code asks for it.
TEST(Control_Files, AnglesiteGeneralPositionHasSixFreeBetas) {
  Scratch_Folder folder("pbso4_betas");
  std::string text;
  bool o3_codes = false;
  for (std::string l : file_lines(Data_Dir + "pbso4_pnma.pcr")) {
    if (o3_codes) l = "                 0.00     0.00     0.00   171.00     0.00";
    o3_codes = l.rfind("O3     O", 0) == 0;
    if (l == "   0   7   1   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0") l.back() = '1';
    if (l == "               141.00     0.00   151.00   161.00     0.00") l = "               141.00     1.00   151.00   161.00     0.00";
    if (l.rfind("O3     O", 0) == 0) l.replace(l.find("   0    0   # 8d"), 16, "  -2    0   # 8d");
    text += l + "\n";
  }
  engine_test::write_file("pbso4_pnma.pcr", text);
  ASSERT_NE(text.find("  -2    0   # 8d"), std::string::npos);
  Main_Result r = run_main_program({"pbso4_pnma", "pbso4.dat"});
  EXPECT_EQ(r.code, 1);  // no data file: the run data are those the reader and the numbering left
  EXPECT_EQ(RD::Atoms(1).Code(2), 0.0f);
  EXPECT_EQ(RD::Atoms(1).Code(1), 141.0f);
  const RD::Control_Atom_Record& o3 = RD::Atoms(5);
  EXPECT_EQ(o3.N_t, 2);
  EXPECT_EQ(o3.Code(4), 0.0f);
  EXPECT_EQ(o3.Code(13), 171.0f);  // Biso's own number goes to b11
  std::vector<int> numbers;
  for (int s = 13; s <= 18; ++s) {
    const int n = static_cast<int>(o3.Code(s) / 10.0f);
    EXPECT_GT(n, 0) << s;
    EXPECT_FLOAT_EQ(o3.Code(s) - 10.0f * static_cast<float>(n), 1.0f) << s;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

// Wurtzite ZnO (both atoms on 2b, site 3m) from a pattern that cctbx computed with anisotropic U, refined with
// automatic constraints from isotropic starts (N_t -2): b11 = b22 = 2 b12 and b13 = b23 = 0 hold, the betas
// come back, the ellipsoid listing gives cctbx's Uequiv and the .sym file shows the constrained codes.
TEST(Control_Files, ZnOAnisotropicFromIsotropicStarts) {
  Scratch_Folder folder("zno");
  copy_fixture("zno_n.pcr", "zno_n.pcr");
  copy_fixture("zno_n.dat", "zno_n.dat");
  Main_Result r = run_main_program({"zno_n"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(reader_lines(r));
  std::map<std::string, std::vector<float>> want;
  for (const std::string& l : file_lines(Data_Dir + "zno_reference.txt")) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream f(l);
    std::string label;
    f >> label;
    std::vector<float> v(7);
    for (float& x : v) f >> x;
    want[label] = v;
  }
  std::vector<std::string> uequiv;
  for (const std::string& l : file_lines("zno_n.out"))
    if (l.rfind("    Isotropic temperature factor Uequiv(A**2): ", 0) == 0) uequiv.push_back(l.substr(47));
  ASSERT_GE(uequiv.size(), 2u);
  for (int i = 1; i <= 2; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(i);
    SCOPED_TRACE(a.Atom.trimmed());
    const std::vector<float>& w = want.at(a.Atom.trimmed());
    EXPECT_EQ(a.N_t, 2);
    EXPECT_FLOAT_EQ(a.Val(14), a.Val(13));
    EXPECT_FLOAT_EQ(a.Val(16), 0.5f * a.Val(13));
    EXPECT_EQ(a.Val(17), 0.0f);
    EXPECT_EQ(a.Val(18), 0.0f);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.Val(13 + k), w[static_cast<size_t>(k)], 1.0e-5f) << k;
    EXPECT_EQ(uequiv[uequiv.size() - 3 + static_cast<size_t>(i)], vx::rt::sformat("(f8.4)", w[6]));
  }
  // The site block of the .sym file carries the codes the constraints gave: b22 on b11's number, b12 on it with
  // multiplier 0.5, b13 and b23 fixed.
  const std::string head = "     Codes for anisotropic betas (Automatic Constraints): ";
  int blocks = 0;
  for (const std::string& l : file_lines("zno_n.sym")) {
    if (l.rfind(head, 0) != 0) continue;
    ++blocks;
    std::istringstream f(l.substr(head.size()));
    std::vector<float> c(6);
    for (float& x : c) f >> x;
    EXPECT_EQ(c[1], c[0]) << l;
    EXPECT_FLOAT_EQ(c[3], c[0] - 0.5f) << l;
    EXPECT_EQ(c[4], 0.0f) << l;
    EXPECT_EQ(c[5], 0.0f) << l;
    EXPECT_GT(c[2], 10.0f) << l;
  }
  EXPECT_EQ(blocks, 2);

  // The same job with Aut 0, N_t 2 and the betas and codes written by hand refines to the same values.
  float refined[2][6];
  for (int i = 1; i <= 2; ++i)
    for (int k = 0; k < 6; ++k) refined[i - 1][k] = RD::Atoms(i).Val(13 + k);
  const float a = 3.2498f, c = 5.2066f;
  const float g11 = 4.0f / (3.0f * a * a), g33 = 1.0f / (c * c);
  std::string text;
  bool codes = false;
  int atom = 0;
  const float biso[2] = {0.4f, 0.6f};
  for (std::string l : file_lines(Data_Dir + "zno_n.pcr")) {
    if (l == "   1   0   1   0   0   0   1") l.back() = '0';
    if (l == "    3    !Number of refined parameters") l[4] = '5';
    if (codes) {
      const int n = atom == 1 ? 2 : 3;
      const float b11 = 0.25f * biso[atom - 1] * g11, b33 = 0.25f * biso[atom - 1] * g33;
      text += "                 0.00     0.00     0.00     0.00      0.00\n";
      text += vx::rt::sformat("(4x,5f9.5,f10.5)", b11, b11, b33, 0.5f * b11, 0.0f, 0.0f) + "\n";
      l = vx::rt::sformat("(4x,5f9.2,f10.2)", 10.0f * n + 1.0f, 10.0f * n + 1.0f, 10.0f * (n + 2) + 1.0f,
                          10.0f * n + 0.5f, 0.0f, 0.0f);
    }
    codes = l.rfind("Zn     ZN", 0) == 0 || l.rfind("O      O ", 0) == 0;
    if (codes) {
      ++atom;
      l.replace(l.find("  -2    0"), 9, "   2    0");
      l.replace(l.find(atom == 1 ? "0.40000" : "0.60000"), 7, "0.00000");  // the betas hold the whole factor
    }
    text += l + "\n";
  }
  engine_test::write_file("zno_n.pcr", text);
  r = run_main_program({"zno_n"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(reader_lines(r));
  for (int i = 1; i <= 2; ++i)
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(RD::Atoms(i).Val(13 + k), refined[i - 1][k], 1.0e-6f) << i << " " << k;
}
