// The simulator's job file: round trips through the writer and the reader, the template, the keywords and their fallbacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Diffsim_Calculation.hpp"
#include "Diffsim_Job_Dialog.hpp"
#include "core/Diffsim_Job.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/system.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace fs = std::filesystem;
namespace DC = Diffsim_Calculation;
namespace DD = Diffsim_Job_Dialog;
namespace DJ = Diffsim_Job;
namespace K = vx::kit;
namespace T = vx::kit::test;

// A file that can't be opened gives an empty list rather than an error, so a missing output shows
// up as a wrong line count. A newline at the end of the file adds no empty last entry.
std::vector<std::string> lines_of(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(name);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next call reads it. The text goes out by its string length, so a zero byte inside it is written
// too.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
// Binary mode and no splitting into lines: a comparison of two results also covers blanks, line
// ends and a missing last newline.
std::string bytes_of(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A cubic job's head without an atom. Cases put their keyword lines between it and Atom_Line,
// because the reader stops looking for keywords at the first atom.
const char* const Base_Job =
    "Title  Base job\n"
    "Cell   4.0 4.0 4.0 90 90 90\n"
    "Spgr  P m -3 m\n";
const char* const Atom_Line = "Atom   Ti   Ti   0.0 0.0 0.0 0.3 1.0\n";
// The session the cases share, owned here as the window owns it.
DC::Simulation sim;

// Gives each case a current folder of its own, named by process and test, so that relative file
// names can't meet those of another case or of a test run in parallel. The session is a global, so
// its job state has to be cleared for each case as well.
class DiffsimJob : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WindowOpen("diffsim", 300, 200);
    // The old folder must be noted before the change below, as TearDown returns to it.
    old_ = fs::current_path();
    dir_ = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_job_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    reset();
  }
  // The process leaves the scratch folder first and removes it afterwards, so that it never stands
  // in a deleted current folder.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    T::reset();
  }
  // Clears the settings, names, switches, state and atoms of the session. The cell, the space
  // group and the error message are not touched, so they carry over from an earlier read.
  static void reset() {
    sim.job = DC::Pattern_Job{};
    sim.supercell = DC::Supercell_Settings{};
    sim.names = DC::Simulator_Names{};
    sim.save_reflection_list = false;
    sim.program_state = 0;
    ORVL_Atoms::Release_Atom_List(sim.job_atoms);
  }
  // Returns nothing and checks nothing: the outcome is in sim.program_state, 0 for a job read and
  // 1 for a refused file, with the reason in sim.error_message. Callers look at it before they use
  // the job.
  static void read(const std::string& file) {
    sim.names.job_file = file;
    DJ::read_pattern_job(sim);
  }
  fs::path old_, dir_;
};

TEST_F(DiffsimJob, SavedJobReadsBackAsItWasSaved) {
  write_file("src.qvl", std::string(Base_Job) + "Atom   Sr   Sr   0.5 0.5 0.5 0.44 1.0\n"
                        "Atom   Oxygen_long_label   O   0.5 0.0 0.0 0.53 3.0\n");
  read("src.qvl");
  ASSERT_EQ(sim.program_state, 0);
  // Set again in memory, so that the writer gets the full 17 characters whatever the reader kept
  // of them; the last line of the saved file then shows the cut to "Oxygen_l".
  sim.job_atoms.Atoms(2).Label = "Oxygen_long_label";
  sim.job.title = "Round trip";
  sim.job.radiation = 0;
  sim.job.lambda = 1.54056f;
  sim.job.step = 0.025f;
  sim.job.Thmin = 5.0f;
  sim.job.Thmax = 120.0f;
  sim.job.U = 0.1f; sim.job.V = -0.05f; sim.job.W = 0.2f; sim.job.X = 0.003f;
  sim.job.bkg = 12.5f;
  sim.job.Ls = 1200.0f; sim.job.Gs = 800.0f;
  // In order: active, the three repeats, D and save_atoms. They come out as two lines, "SupCel 2 3
  // 4 Y" and "RandomB 0.250".
  sim.supercell = {true, 2, 3, 4, 0.25f, true};
  sim.save_reflection_list = true;
  sim.names.job_name = "saved";
  sim.names.output_data_file = "round.dat";
  DD::save_pattern_job(sim);
  ASSERT_EQ(sim.names.job_file.trimmed(), "saved.qvl");
  const std::vector<std::string> l = lines_of("saved.qvl");
  // Nine lines from Title to Size_LG, then POWfile, Reflist, SupCel and RandomB, then one line for
  // each of the two atoms. The fixed indexes below rest on this count and order.
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0], "Title  Round trip");
  EXPECT_EQ(l[1], "Cell     4.0000    4.0000    4.0000     90.00     90.00     90.00");
  EXPECT_EQ(l[3], "Jobtype   X-rays");
  EXPECT_EQ(l[4], "Lambda      1.54056");
  EXPECT_EQ(l[6], "Pattern         5.00       0.025      120.00") << "a step keeps the decimals it has";
  EXPECT_EQ(l[9], "POWfile round.dat");
  EXPECT_EQ(l[10], "Reflist");
  EXPECT_EQ(l[11], "SupCel    2   3   4    Y");
  EXPECT_EQ(l[12], "RandomB        0.250");
  EXPECT_EQ(l[13], "Atom Sr        Sr        0.5000        0.5000        0.5000      0.4400      1.0000");
  EXPECT_EQ(l[14], "Atom Oxygen_l   O        0.5000        0.0000        0.0000      0.5300      3.0000")
      << "labels are cut to 8 characters";

  // Without this the checks below would pass on the values still in memory; after it the settings
  // and atoms have to come from the saved file.
  reset();
  sim.names.job_name = "saved";
  read("saved.qvl");
  ASSERT_EQ(sim.program_state, 0);
  EXPECT_EQ(sim.job.title.trimmed(), "Round trip");
  EXPECT_EQ(sim.job.radiation, 0);
  EXPECT_FLOAT_EQ(sim.job.lambda, 1.54056f);
  // Compared exactly, where the neighbours allow a few units in the last place: 0.025 must not
  // come back as a rounded 0.03 or as a nearby float.
  EXPECT_EQ(sim.job.step, 0.025f);
  EXPECT_EQ(sim.names.output_data_file.trimmed(), "round.dat");
  EXPECT_FLOAT_EQ(sim.job.Thmin, 5.0f);
  EXPECT_FLOAT_EQ(sim.job.X, 0.003f);
  EXPECT_FLOAT_EQ(sim.job.bkg, 12.5f);
  EXPECT_FLOAT_EQ(sim.job.Gs, 800.0f);
  EXPECT_TRUE(sim.supercell.active);
  EXPECT_EQ(sim.supercell.N2, 3);
  EXPECT_TRUE(sim.supercell.save_atoms);
  EXPECT_FLOAT_EQ(sim.supercell.D, 0.25f);
  EXPECT_TRUE(sim.save_reflection_list);
  ASSERT_EQ(sim.job_atoms.Atom_Count, 2);
  EXPECT_FLOAT_EQ(sim.job_atoms.Atoms(2).Occupancy, 3.0f);
}

TEST_F(DiffsimJob, SavedNumbersOfAnySizeReadBackUnchanged) {
  write_file("src.qvl", std::string(Base_Job) + Atom_Line);
  read("src.qvl");
  ASSERT_EQ(sim.program_state, 0);
  sim.names.job_name = "sizes";
  // Runs from 1.0e-30 to 3.4e38, close to the largest float, so a fixed number of decimals could
  // not carry them all. 1.23456789e8f is stored as 123456792, and that is the value which must
  // return.
  for (const float x : {1.0e-7f, -0.00345f, 0.1f, 1.23456789e8f, 3.4e38f, 1.0e-30f}) {
    SCOPED_TRACE(x);
    // Only V takes the sign: for -0.00345 the others hold 0.00345 and V holds -0.00345.
    sim.job.U = sim.job.bkg = sim.job.Gs = std::abs(x);
    sim.job.V = x;
    DD::save_pattern_job(sim);
    const std::vector<std::string> l = lines_of("sizes.qvl");
    // Nine lines up to Size_LG and one atom; no output file, reflection list or supercell is set
    // here, so their lines are absent. That puts UVWX at index 5, Backgd at 7 and Size_LG at 8, as
    // the messages below use them.
    ASSERT_EQ(l.size(), 10u);
    // Clears just the settings, not the whole session, because the job name "sizes" is needed
    // again by the next save.
    sim.job = DC::Pattern_Job{};
    read("sizes.qvl");
    ASSERT_EQ(sim.program_state, 0) << sim.error_message;
    EXPECT_EQ(sim.job.U, std::abs(x)) << l[5];
    EXPECT_EQ(sim.job.V, x) << l[5];
    EXPECT_EQ(sim.job.bkg, std::abs(x)) << l[7];
    EXPECT_EQ(sim.job.Gs, std::abs(x)) << l[8];
  }
}

// Reading a saved job and saving it again, ten times over, leaves the file its first save wrote: no cell edge,
// position or instrument value wanders in its last digit.
TEST_F(DiffsimJob, TenReadSaveCyclesLeaveTheFirstSaveByteForByte) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain", std::string(Base_Job) + Atom_Line},
      {"awkward", "Title  Ho2BaNiO5 at 1.5 K\n"
                  "Cell   3.7640 262.8879 11.2860 90.0 90.0 90.0\n"
                  "Spgr  I m m m\n"
                  "Jobtype Neutrons\n"
                  "Lambda 1.54056\n"
                  "UVWX   0.02341 -0.01877 0.11119 0.00153\n"
                  "Pattern 4.75 0.05 139.95\n"
                  "Backgd 23.456\n"
                  "Size_LG 4321.09 987.65\n"
                  "SupCel 2 2 3 Y\n"
                  "RandomB 0.347\n"
                  "Atom   Ho   Ho   0.0000 0.0000 0.2025 0.3456 0.5\n"
                  "Atom   Ni   Ni   0.5 0.5 0.5 0.4321 0.25\n"
                  "Atom   O1   O    0.5000 0.2387 0.8766 0.7123 1.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    // The source has a name of its own, since the save goes to the job name plus ".qvl" and would
    // otherwise replace it.
    write_file(std::string(c.name) + "_source.qvl", c.text);
    read(std::string(c.name) + "_source.qvl");
    ASSERT_EQ(sim.program_state, 0);
    sim.names.job_name = c.name;
    DD::save_pattern_job(sim);
    const std::string saved = std::string(c.name) + ".qvl";
    ASSERT_EQ(sim.names.job_file.trimmed(), saved);
    // The reference is the first save and not the source text, as the writer lays out the columns
    // in its own way.
    const std::string first = bytes_of(saved);
    ASSERT_NE(first.find("Atom"), std::string::npos);
    // Each figure written reads back to the same figures: a long cell edge keeps its last digit.
    if (std::string(c.name) == "awkward") { EXPECT_NE(first.find("  262.8879"), std::string::npos) << first; }
    // Each cycle reads what the one before wrote, so a rounding loss too small to show once would
    // add up here. The reset makes the file the path by which the settings and atoms pass from one
    // cycle to the next.
    for (int cycle = 1; cycle <= 10; ++cycle) {
      reset();
      read(saved);
      ASSERT_EQ(sim.program_state, 0);
      // The reset emptied the job name, from which the save builds its file name, so it is set
      // again before saving.
      sim.names.job_name = c.name;
      DD::save_pattern_job(sim);
      ASSERT_EQ(bytes_of(saved), first) << "after cycle " << cycle;
    }
  }
}

TEST_F(DiffsimJob, SavedJobCalculatesThePatternOfTheJobBeforeSaving) {
  write_file("a.qvl", std::string(Base_Job) + "Pattern 10.0 0.05 60.0\n" + Atom_Line +
                      "Atom   O    O    0.5 0.0 0.0 0.5 3.0\n");
  read("a.qvl");
  sim.names.job_name = "a";
  sim.names.output_data_file = "a_dfsm.dat";
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  const std::vector<std::string> before = lines_of("a_dfsm.dat");
  sim.names.job_name = "b";
  DD::save_pattern_job(sim);
  reset();
  sim.names.job_name = "b";
  read("b.qvl");
  // Must follow the read: b.qvl was saved with a POWfile line naming a_dfsm.dat, and reading it
  // puts that name back into the session. Set earlier, the name would be lost and the second
  // pattern would go to the first one's file.
  sim.names.output_data_file = "b_dfsm.dat";
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  const std::vector<std::string> after = lines_of("b_dfsm.dat");
  ASSERT_EQ(before.size(), after.size());
  // Starts at the second line, so the first line of the pattern file is not compared. The size
  // check above keeps after[i] in range.
  for (size_t i = 1; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]) << "line " << i + 1;
}

TEST_F(DiffsimJob, TemplateHoldsItsThirteenLinesAndReadsBackAsSrTiO3) {
  // A value that differs from the template's fixed figures, to show that the Lambda line is taken
  // from the session: 2.4 is written as 2.40000.
  sim.job.lambda = 2.4f;
  // The answer is queued before the call that opens the dialog. The two dots in the name matter:
  // the file keeps its full name t.x.qvl, while the job name ends at the first dot, giving "t" and
  // the output name t_dfsm.dat.
  T::answer({T::Answer_Kind::File, 1, {(dir_ / "t.x.qvl").string()}});
  DD::write_job_template(sim);
  EXPECT_EQ(T::last_file_dialog().title, "Saving Template for Powder Pattern Calculation");
  EXPECT_EQ(T::last_file_dialog().name, "SrTiO3_Template.qvl");
  EXPECT_EQ(sim.names.job_name.trimmed(), "t");
  const std::vector<std::string> want{
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
      "Lambda      2.40000",
      "UVWX         0.02000       -0.02000        0.12000        0.00150",
      "Pattern         1.00        0.05      140.00",
      "Backgd       20.000",
      "Size_LG    4900.00   4900.00",
      "POWfile t_dfsm.dat",
      "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
      "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
      "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000"};
  EXPECT_EQ(lines_of("t.x.qvl"), want);
  // The case never calls read(): writing the template also loads it as the current job, which is
  // what the cell, group 221 and the three atoms show.
  ASSERT_EQ(sim.program_state, 0);
  EXPECT_FLOAT_EQ(sim.job_cell.Lengths(1), 3.9f);
  EXPECT_EQ(sim.job_group.Number, 221);
  ASSERT_EQ(sim.job_atoms.Atom_Count, 3);
  EXPECT_EQ(sim.job_atoms.Atoms(3).Label.trimmed(), "O");
  EXPECT_EQ(sim.job.radiation, 1);
  EXPECT_EQ(sim.names.output_data_file.trimmed(), "t_dfsm.dat");
}

TEST_F(DiffsimJob, CancelledTemplateWithoutAJobFileLeavesEverything) {
  sim.job.title = "kept";
  // Code 0 with no path is a cancelled dialog, as code 1 with a path is an accepted one.
  T::answer({T::Answer_Kind::File, 0, {}});
  DD::write_job_template(sim);
  EXPECT_EQ(sim.program_state, 0);
  EXPECT_EQ(sim.job.title.trimmed(), "kept");
  EXPECT_TRUE(sim.names.job_file.trimmed().empty());
}

TEST_F(DiffsimJob, UnwritableFilesAreReportedAndTheOldFileAndNameKept) {
  write_file("old.qvl", "old contents\n");
  fs::create_directory("saved.qvl");  // nothing can replace a folder
  sim.names.job_file = "old.qvl";
  sim.names.job_name = "saved";
  DD::save_pattern_job(sim);
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_EQ(sim.error_message, "Error writing the file saved.qvl");
  // The session moves to the new file name only when the write succeeds; after a failure it still
  // points to the last good file.
  EXPECT_EQ(sim.names.job_file.trimmed(), "old.qvl");
  EXPECT_EQ(lines_of("old.qvl"), std::vector<std::string>{"old contents"});
}

struct Keyword_Case {
  const char* what;
  std::string lines;
  float U, V, W, X, Thmin, step, Thmax, lambda;
  int radiation;
};

TEST_F(DiffsimJob, KeywordsAndTheirFallbacks) {
  const DC::Pattern_Job d;
  // How to read the numbers: 7 is the preset made in the loop and means the keyword left the value
  // alone, a member of d means the default stayed, and other figures were read or are fallbacks.
  // So "UVWX" with one blank leaves the sevens, while "uvwx a b c d" replaces them by 0.02, -0.02,
  // 0.12 and 0.0015. A step of 0 rejects the whole Pattern line: 5 0 90 becomes 1.0 0.05 140.0.
  const std::vector<Keyword_Case> cases{
      {"UVWX and three blanks", "UVWX   0.01 0.02 0.03 0.004\n", 0.01f, 0.02f, 0.03f, 0.004f, d.Thmin, d.step, d.Thmax, d.lambda, 1},
      {"UVWX and one blank is skipped", "UVWX 0.51 0.52 0.53 0.54\n", 7, 7, 7, 7, d.Thmin, d.step, d.Thmax, d.lambda, 1},
      {"UVWX unreadable", "uvwx   a b c d\n", 0.02f, -0.02f, 0.12f, 0.0015f, d.Thmin, d.step, d.Thmax, d.lambda, 1},
      {"PATTERN unreadable", "Pattern x y z\n", 7, 7, 7, 7, 1.0f, 0.05f, 140.0f, d.lambda, 1},
      {"PATTERN with a step of 0", "Pattern 5 0 90\n", 7, 7, 7, 7, 1.0f, 0.05f, 140.0f, d.lambda, 1},
      {"PATTERN read", "PATTERN 5 0.1 90\n", 7, 7, 7, 7, 5.0f, 0.1f, 90.0f, d.lambda, 1},
      {"LAMBDA unreadable", "Lambda abc\n", 7, 7, 7, 7, d.Thmin, d.step, d.Thmax, 1.56f, 1},
      {"LAMBDA negative", "Lambda -2\n", 7, 7, 7, 7, d.Thmin, d.step, d.Thmax, 1.56f, 1},
      {"JOBTYPE x", "Jobtype   xrays\n", 7, 7, 7, 7, d.Thmin, d.step, d.Thmax, d.lambda, 0},
      {"JOBTYPE blank", "Jobtype\n", 7, 7, 7, 7, d.Thmin, d.step, d.Thmax, d.lambda, 0},
      {"JOBTYPE n", "JOBTYPE   neutrons\n", 7, 7, 7, 7, d.Thmin, d.step, d.Thmax, d.lambda, 1},
      {"keywords after the first atom are not read", std::string(Atom_Line) + "Lambda 2.5\n", 7, 7, 7, 7, d.Thmin,
       d.step, d.Thmax, d.lambda, 1},
  };
  for (const Keyword_Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Presets that are neither defaults nor fallbacks, so an ignored line can be told from one
    // that fell back. Radiation starts at 1, so the rows expecting 0 need the reader to change it.
    sim.job.U = sim.job.V = sim.job.W = sim.job.X = 7.0f;
    sim.job.radiation = 1;
    // A row that begins with its own atom gets no second one appended; its Lambda line then stays
    // after the atom, where it must be ignored.
    const bool atoms_first = c.lines.rfind("Atom", 0) == 0;
    write_file("k.qvl", std::string(Base_Job) + c.lines + (atoms_first ? "" : Atom_Line));
    read("k.qvl");
    ASSERT_EQ(sim.program_state, 0) << sim.error_message;
    EXPECT_FLOAT_EQ(sim.job.U, c.U);
    EXPECT_FLOAT_EQ(sim.job.V, c.V);
    EXPECT_FLOAT_EQ(sim.job.W, c.W);
    EXPECT_FLOAT_EQ(sim.job.X, c.X);
    EXPECT_FLOAT_EQ(sim.job.Thmin, c.Thmin);
    EXPECT_FLOAT_EQ(sim.job.step, c.step);
    EXPECT_FLOAT_EQ(sim.job.Thmax, c.Thmax);
    EXPECT_FLOAT_EQ(sim.job.lambda, c.lambda);
    EXPECT_EQ(sim.job.radiation, c.radiation);
  }
}

TEST_F(DiffsimJob, SwitchesSupercellAndTheDerivedLimit) {
  write_file("r.qvl", std::string(Base_Job) + "Reflist\nSupCel    2   2   2    N\nLambda 2.0\nPattern 1 0.1 170\n" + Atom_Line);
  read("r.qvl");
  ASSERT_EQ(sim.program_state, 0);
  EXPECT_TRUE(sim.save_reflection_list);
  EXPECT_TRUE(sim.supercell.active);
  EXPECT_FALSE(sim.supercell.save_atoms);
  EXPECT_FLOAT_EQ(sim.job.sinthlmax, 0.5f) << "2theta max 170 gives 1/lambda";
  // A later job without REFLIST keeps the switch; an unreadable SUPCEL leaves the supercell as it was.
  write_file("s.qvl", std::string(Base_Job) + "SupCel    a   b   c    Y\nPattern 1 0.1 140\n" + Atom_Line);
  // No reset() before this read, on purpose of the case: the switch, the repeats and the
  // wavelength of r.qvl are still in the session.
  read("s.qvl");
  EXPECT_TRUE(sim.save_reflection_list);
  EXPECT_EQ(sim.supercell.N1, 2);
  EXPECT_FALSE(sim.supercell.save_atoms);
  // The wavelength is the 2.0 kept from the first job, as s.qvl has no Lambda line. Both limits
  // fit sin((Thmax + 10) / 2) / lambda: 140 gives sin 75 / 2, about 0.483, and 170 gives sin 90 /
  // 2 = 0.5.
  EXPECT_FLOAT_EQ(sim.job.sinthlmax, orvl_math_general::sind_sp(75.0f) / 2.0f);
}

TEST_F(DiffsimJob, FileKindsAndUnreadableFiles) {
  write_file("job.qvl", std::string(Base_Job) + Atom_Line);
  write_file("job.cif",
             "data_x\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n_cell_angle_alpha 90\n"
             "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m -3 m'\n"
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\nNa1 Na 0 0 0\n");
  // With no extension and both files present, the CIF is chosen over the QVL job; the cell edge of
  // 5.0 instead of 4.0 confirms which one was read.
  read("job");
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  EXPECT_EQ(sim.names.job_file.trimmed(), "job.cif");
  EXPECT_FLOAT_EQ(sim.job_cell.Lengths(1), 5.0f);

  read("job.txt");
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_EQ(sim.error_message, "Extention file unknown!");
  EXPECT_FLOAT_EQ(sim.job_cell.Lengths(1), 5.0f) << "the job is kept";

  // The explicit length of 4 is needed, as a string built from the bare literal would end at its
  // zero byte.
  write_file("bin.qvl", std::string("\x01\x02\x00\xff", 4) + std::string(10000, 'x') + "\n");
  read("bin.qvl");
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_FALSE(sim.error_message.empty());
  EXPECT_FLOAT_EQ(sim.job_cell.Lengths(1), 5.0f);
  EXPECT_EQ(sim.job_atoms.Atom_Count, 1);

  // The cell of 6.0 is readable but no atom follows. The edge must still be 5.0 afterwards: a
  // refused file must not leave its cell beside the atoms of the earlier job.
  write_file("empty.cif", "data_x\n_cell_length_a 6.0\n_cell_length_b 6.0\n_cell_length_c 6.0\n"
                          "_symmetry_space_group_name_H-M 'P 1'\n");
  read("empty.cif");
  EXPECT_EQ(sim.program_state, 1) << "a CIF without atoms";
  EXPECT_FLOAT_EQ(sim.job_cell.Lengths(1), 5.0f);

  sim.names.job_file = "";
  DJ::read_pattern_job(sim);
  EXPECT_EQ(sim.program_state, -1);
}

}  // namespace

namespace {

// The pattern's intensities of a job read from a file (a copy of the fixture in the current folder).
std::vector<double> pattern_of(const std::string& fixture, const std::string& name) {
  // The result is empty when the job can't be read, so callers check sim.program_state first. The
  // name up to its first dot becomes the job name and gives the output file, so two calls need
  // different stems to keep their patterns apart.
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/diffsim/" + fixture, name, fs::copy_options::overwrite_existing);
  sim.names.job_file = name;
  sim.names.job_name = name.substr(0, name.find('.'));
  sim.names.output_data_file = sim.names.job_name.trimmed() + "_dfsm.dat";
  // Set before the read, so a Pattern line in the job file would replace this range.
  sim.job.Thmin = 10.0f;
  sim.job.step = 0.05f;
  sim.job.Thmax = 90.0f;
  Diffsim_Job::read_pattern_job(sim);
  if (sim.program_state != 0) return {};
  DC::calculate_powder_pattern(sim);
  std::vector<double> y;
  std::ifstream in(sim.names.output_data_file.trimmed());
  std::string skip;
  // Two heading lines stand before the numbers; extraction then runs until the end or the first
  // text that is not a number.
  std::getline(in, skip);
  std::getline(in, skip);
  for (double v; in >> v;) y.push_back(v);
  return y;
}

TEST_F(DiffsimJob, CifWrittenByGemmiReadsAsTheQvlJobOfTheSameStructure) {
  const std::vector<double> qvl = pattern_of("barite.qvl", "barite.qvl");
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  // Copies, because the second pattern_of call overwrites the session's cell, group and atoms.
  // There is no reset between the calls, so a setting that the second file doesn't give stays as
  // the first job left it.
  const ORVL_Cell_Metrics::Cell_Type cell = sim.job_cell;
  const int group = sim.job_group.Number;
  const ORVL_Atoms::Atom_List atoms = sim.job_atoms;
  const std::vector<double> cif = pattern_of("barite_gemmi.cif", "baritecif.cif");
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  EXPECT_EQ(group, 62);
  EXPECT_EQ(sim.job_group.Number, group);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(sim.job_cell.Lengths(i), cell.Lengths(i));
  ASSERT_EQ(sim.job_atoms.Atom_Count, 5);
  ASSERT_EQ(atoms.Atom_Count, 5);
  for (int a = 1; a <= 5; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(sim.job_atoms.Atoms(a).Label.trimmed(), atoms.Atoms(a).Label.trimmed());
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(sim.job_atoms.Atoms(a).Position(k), atoms.Atoms(a).Position(k));
    EXPECT_NEAR(sim.job_atoms.Atoms(a).B_Iso, atoms.Atoms(a).B_Iso, 1e-4);
    EXPECT_FLOAT_EQ(sim.job_atoms.Atoms(a).Occupancy, atoms.Atoms(a).Occupancy);
  }
  ASSERT_EQ(cif.size(), qvl.size());
  // From 10 to 90 in steps of 0.05 makes 1600 intervals, hence 1601 points with both ends.
  ASSERT_EQ(cif.size(), 1601u);
  // The tolerance is relative to each point: an intensity of 2000 may differ by 0.2. ASSERT stops
  // at the first point that is off instead of reporting up to 1601 of them.
  for (size_t i = 0; i < cif.size(); ++i) ASSERT_NEAR(cif[i], qvl[i], 1e-4 * qvl[i]) << "point " << i + 1;
}

}  // namespace
