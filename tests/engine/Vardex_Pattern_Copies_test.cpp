// Copies and removals of patterns and phases of a job in memory: every quantity moves with its pattern or phase,
// the run-sized arrays in step, and a refusal changes nothing.
#include "setup/Vardex_Pattern_Copies.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"

namespace {

namespace PC = Vardex_Pattern_Copies;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Screen_Capture;

void set_pattern_count(int n) {
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = n;
  RD::Run.NPATT = n;
}

// n patterns, pattern j marked with j in its record, its names, its phase-by-pattern records and its slices.
void mark_patterns(int n) {
  engine_test::allocate_small_arrays(20, n);
  set_pattern_count(n);
  auto& a = Vardex_Test_Access::arrays<D::Array_Store>();
  for (int j = 1; j <= n; ++j) {
    RD::Pattern(j).Thmin = static_cast<float>(j);
    RD::Pattern(j).Anm = j;
    RD::Run.W_PAT(j) = static_cast<float>(j);
    RD::Phase_Pattern(2, j).Brind = static_cast<float>(j);
    RD::Calc_Mode(j) = j;
    FE::Set_Data_File(j, "p" + std::to_string(j), ".dat");
    for (int i = 1; i <= 10; ++i) a.Y(i, j) = a.FOBS(i, j) = static_cast<float>(j);
  }
}

// The mark each of the first n pattern slots carries in every quantity marked above.
std::vector<int> pattern_marks(int n) {
  std::vector<int> out;
  for (int j = 1; j <= n; ++j) {
    const int m = static_cast<int>(Vardex_Run_Data::Pattern(j).Thmin);
    EXPECT_EQ(Vardex_Run_Data::Pattern(j).Anm, m) << j;
    EXPECT_EQ(Vardex_Run_Data::Run.W_PAT(j), static_cast<float>(m)) << j;
    EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(2, j).Brind, static_cast<float>(m)) << j;
    EXPECT_EQ(Vardex_Run_Data::Calc_Mode(j), m) << j;
    EXPECT_EQ(FE::Data_File_Name(j).trimmed(), "p" + std::to_string(m)) << j;
    out.push_back(m);
  }
  return out;
}

std::vector<int> slice_marks() {
  std::vector<int> out;
  for (int j = 1; j <= D::FOBS.extent(2); ++j) {
    EXPECT_EQ(D::Y(4, j), D::FOBS(4, j)) << j;
    out.push_back(static_cast<int>(D::FOBS(4, j)));
  }
  return out;
}

// Phases of the given atom counts, each atom labelled by its phase and its place in it.
void mark_phases(const std::vector<int>& nat) {
  RD::Run.Nph = static_cast<int>(nat.size());
  int row = 0;
  for (int p = 1; p <= static_cast<int>(nat.size()); ++p) {
    RD::Phase(p).Nat = nat[static_cast<size_t>(p - 1)];
    RD::Phase(p).Name = "phase " + std::to_string(p);
    RD::Phase_Pattern(p, 3).Brind = static_cast<float>(p);
    RD::Phase_Pattern_Hkl_File(p, 3) = "phase" + std::to_string(p) + ".hkl";
    for (int i = 1; i <= RD::Phase(p).Nat; ++i) {
      RD::Atoms(++row).Atom = std::to_string(p) + "_" + std::to_string(i);
      RD::Atom_Setup(row).Mult = 100 * p + i;
    }
  }
}

// The labels of the first rows; each row's set-up value moves with its atom.
std::vector<std::string> atom_labels(int count) {
  std::vector<std::string> out;
  for (int row = 1; row <= count; ++row) {
    const std::string label = Vardex_Run_Data::Atoms(row).Atom.trimmed();
    const size_t bar = label.find('_');
    if (bar != std::string::npos) {
      EXPECT_EQ(Vardex_Run_Data::Atom_Setup(row).Mult, 100 * std::stoi(label.substr(0, bar)) + std::stoi(label.substr(bar + 1)))
          << row;
    }
    out.push_back(label);
  }
  return out;
}

class Pattern_Copies : public ::testing::Test {
 protected:
  void SetUp() override { Vardex_Run_Data::Set_Control_Defaults(); }
  void TearDown() override {
    engine_test::restore_standard_arrays();
    set_pattern_count(1);
    for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
    Vardex_Run_Data::Set_Control_Defaults();
    Vardex_Resolution_File::Reset_Resolution_Variables();
    Vardex_Pattern_Statistics::Reset_Pattern_Statistics_Variables();
    Vardex_Background_Profiles::Reset_Background_Profiles();
  }
};

// job.pcr of the NaCl neutron pattern and its copy turned into the electron pattern of the same model, with a
// scale of its own (code 121), in the current folder.
void write_joint_job() {
  engine_test::write_job_files(engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr"), "job");
  engine_test::write_file("nacl_e.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_e.dat"));
  RD::Run.Codes_Decoded = Vardex_Run_Data::L_False;
  ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
  ASSERT_TRUE(PC::Duplicate_Pattern(1));
  set_pattern_count(2);
  FE::Set_Data_File(2, "nacl_e", ".dat");
  RD::Pattern(2).Job = 4;
  RD::Phase_Pattern(1, 2).Jtyp = 4;
  RD::Phase_Pattern(1, 2).Val(Vardex_Run_Data::slot::Scale) = 0.12f;
  RD::Phase_Pattern(1, 2).Code(Vardex_Run_Data::slot::Scale) = 121.0f;
  RD::Run.N_Refined = 12;
  // The reader takes the pattern weights normalised to a sum of 1.
  RD::Run.W_PAT(1) = RD::Run.W_PAT(2) = 0.5f;
  FE::Init_Engine_Error();
  ASSERT_TRUE(Vardex_Control_Writer::Write_Control_File()) << FE::Error_Message.trimmed();
  ASSERT_FALSE(std::filesystem::exists("job.new"));
  engine_test::restore_standard_arrays();
}

}  // namespace

TEST_F(Pattern_Copies, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<bool()> call;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"pattern 0", [] { mark_patterns(3); }, [] { return PC::Duplicate_Pattern(0); },
       " => Error copying the Pattern. There is no Pattern 0!"},
      {"pattern 4 of 3", [] { mark_patterns(3); }, [] { return PC::Delete_Pattern(4); },
       " => Error decreasing the number of Patterns. There is no Pattern 4!"},
      {"80 patterns", [] { mark_patterns(80); }, [] { return PC::Duplicate_Pattern(1); },
       " => Error copying the Pattern. You already have the maximum number of patterns allowed!"},
      {"one pattern", [] { mark_patterns(1); }, [] { return PC::Delete_Pattern(1); },
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
      {"16 phases", [] { mark_patterns(1); mark_phases(std::vector<int>(16, 1)); }, [] { return PC::Duplicate_Phase(1); },
       " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {"831 atoms", [] { mark_patterns(1); mark_phases({400, 31}); }, [] { return PC::Duplicate_Phase(1); },
       " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
      {"phase 3 of 2", [] { mark_patterns(1); mark_phases({1, 2}); }, [] { return PC::Delete_Phase(3); },
       " => Error deleting Phase. There is no Phase 3!"},
      {"no phase", [] { mark_patterns(1); mark_phases({}); }, [] { return PC::Delete_Phase(1); },
       " => Error deleting Phase. None phase is defined at the moment!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vardex_Run_Data::Set_Control_Defaults();
    c.prepare();
    const int npatt = D::N_PATT;
    const std::vector<int> patterns = pattern_marks(npatt), slices = slice_marks();
    const int atoms = Vardex_Run_Data::Atom_Offset(Vardex_Run_Data::Run.Nph + 1);
    const std::vector<std::string> labels = atom_labels(std::min(atoms + 1, D::NATS));
    Screen_Capture screen;
    EXPECT_FALSE(c.call());
    EXPECT_EQ(screen.lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(pattern_marks(npatt), patterns);
    EXPECT_EQ(slice_marks(), slices);
    EXPECT_EQ(atom_labels(std::min(atoms + 1, D::NATS)), labels);
  }
  // 830 atoms fit exactly.
  Vardex_Run_Data::Set_Control_Defaults();
  mark_phases({400, 30});
  EXPECT_TRUE(PC::Duplicate_Phase(1));
  EXPECT_EQ(Vardex_Run_Data::Atoms(830).Atom.trimmed(), "1_400");
}

TEST_F(Pattern_Copies, DeletePatternTwoOfFive) {
  mark_patterns(5);
  ASSERT_TRUE(PC::Delete_Pattern(2));
  // Slot 5 keeps its old content; the arrays hold the four kept patterns.
  EXPECT_EQ(pattern_marks(5), (std::vector<int>{1, 3, 4, 5, 5}));
  EXPECT_EQ(slice_marks(), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(D::N_PATT, 5);
}

// A copy of pattern 1 in slot 2, then the removal of pattern 1, gives pattern 1 back as it was.
TEST_F(Pattern_Copies, CopyThenDeleteGivesThePatternBack) {
  mark_patterns(1);
  RD::Pattern(1).VARY_Line = "vary zero";
  RD::Phase_Pattern(1, 1).Ph_Shift = 3;
  Vardex_Test_Access::tables<Vardex_Resolution_File::Resolution_Store>().Entry(1).Tof_Min = 5.0f;
  Vardex_Test_Access::values<Vardex_Pattern_Statistics::Pattern_Statistics_Store>().Pattern_Statistics(1).Chi2 = 4.0f;
  auto& profiles = Vardex_Test_Access::values<Vardex_Background_Profiles::Background_Profiles_Store>().Profiles;
  profiles.allocate(10, Vardex_Run_Data::N_BACK_FILES, 1, 0.0f);
  profiles(3, 2, 1) = 9.0f;
  RD::Phase_Pattern_Hkl_File(1, 1) = "own.hkl";
  RD::Pattern(2).Thmin = 99.0f;
  ASSERT_TRUE(PC::Duplicate_Pattern(1));
  EXPECT_EQ(D::N_PATT, 1);
  set_pattern_count(2);
  EXPECT_EQ(pattern_marks(2), (std::vector<int>{1, 1}));
  EXPECT_EQ(slice_marks(), (std::vector<int>{1, 1}));
  // Every quantity of the pattern moves with it, the command lines, phase shifts and reflection-file names included.
  EXPECT_EQ(Vardex_Run_Data::Pattern(2).VARY_Line.trimmed(), "vary zero");
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(1, 2).Ph_Shift, 3);
  EXPECT_EQ(Vardex_Resolution_File::Resolution_Of(2).Tof_Min, 5.0f);
  EXPECT_EQ(Vardex_Pattern_Statistics::Pattern_Statistics(2).Chi2, 4.0f);
  EXPECT_EQ(Vardex_Background_Profiles::Profile_At(3, 2, 2), 9.0f);
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern_Hkl_File(1, 2).trimmed(), "own.hkl");

  RD::Pattern(2).Thmin = 7.0f;  // the copy is changed, then the original removed
  ASSERT_TRUE(PC::Delete_Pattern(1));
  set_pattern_count(1);
  EXPECT_EQ(Vardex_Run_Data::Pattern(1).Thmin, 7.0f);
  EXPECT_EQ(Vardex_Run_Data::Pattern(1).VARY_Line.trimmed(), "vary zero");
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Ph_Shift, 3);
  EXPECT_EQ(slice_marks(), (std::vector<int>{1}));
}

TEST_F(Pattern_Copies, DeletePhaseTwoOfFour) {
  mark_patterns(3);
  mark_phases({3, 5, 2, 4});
  ASSERT_TRUE(PC::Delete_Phase(2));
  EXPECT_EQ(atom_labels(9), (std::vector<std::string>{"1_1", "1_2", "1_3", "3_1", "3_2", "4_1", "4_2", "4_3", "4_4"}));
  const std::vector<std::string> names = {"phase 1", "phase 3", "phase 4", "phase 4"};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(Vardex_Run_Data::Phase(p).Name.trimmed(), names[static_cast<size_t>(p - 1)]) << p;
    EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(p, 3).Brind, static_cast<float>(names[static_cast<size_t>(p - 1)].back() - '0'));
    EXPECT_EQ(Vardex_Run_Data::Phase_Pattern_Hkl_File(p, 3).trimmed(), std::string("phase") + names[static_cast<size_t>(p - 1)].back() + ".hkl");
  }
  EXPECT_EQ(Vardex_Run_Data::Run.Nph, 4);
}

TEST_F(Pattern_Copies, DuplicatePhaseAppendsItsAtoms) {
  mark_patterns(1);
  mark_phases({3, 5, 2});
  ASSERT_TRUE(PC::Duplicate_Phase(2));
  EXPECT_EQ(Vardex_Run_Data::Phase(4).Name.trimmed(), "phase 2");
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(4, 3).Brind, 2.0f);
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern_Hkl_File(4, 3).trimmed(), "phase2.hkl");
  const std::vector<std::string> labels = atom_labels(15);
  EXPECT_EQ(std::vector<std::string>(labels.begin() + 10, labels.end()),
            (std::vector<std::string>{"2_1", "2_2", "2_3", "2_4", "2_5"}));
}

// The control file of a job with a copied phase, once the count is raised, reads back as written.
TEST_F(Pattern_Copies, ControlFileOfACopiedPhaseReadsBack) {
  engine_test::Scratch_Folder folder("copied_phase");
  engine_test::write_job_files(engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr"), "job");
  RD::Run.Codes_Decoded = Vardex_Run_Data::L_False;
  ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
  ASSERT_TRUE(PC::Duplicate_Phase(1));
  RD::Run.Nph = 2;
  FE::Init_Engine_Error();
  ASSERT_TRUE(Vardex_Control_Writer::Write_Control_File()) << FE::Error_Message.trimmed();
  EXPECT_FALSE(std::filesystem::exists("job.new"));
  const std::vector<std::string> lines = engine_test::file_lines("job.pcr");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "NaCl"), 2);
}

// A copy of the neutron pattern of NaCl, turned into the electron pattern of the same model (tools/engine_fixtures/
// make_nacl_pattern.py), gives a joint refinement of the two: the structure and the widths shared, a scale of
// each pattern; the written two-pattern control file runs to the generator's values.
TEST_F(Pattern_Copies, ACopiedPatternMakesAJointRefinement) {
  engine_test::Scratch_Folder folder("joint");
  write_joint_job();

  const engine_test::Main_Result r = engine_test::run_main_program({"job"});
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(std::filesystem::exists("job_1.prf"));
  EXPECT_TRUE(std::filesystem::exists("job_2.prf"));
  // The rewritten two-pattern file reads back and starts where the run ended.
  const engine_test::Main_Result again = engine_test::run_main_program({"job"});
  ASSERT_EQ(again.code, 0);
  const int cycles = engine_test::convergence_cycle(again.console);
  EXPECT_GE(cycles, 1);
  EXPECT_LE(cycles, 2);
  // The file carries occupancies with five decimals: each scale is compared as scale x (48 occupancy)^2.
  const float occ48 = 48.0f * Vardex_Run_Data::Atoms(1).Val(5);
  EXPECT_NEAR(Vardex_Run_Data::Phase_Pattern(1, 1).Val(Vardex_Run_Data::slot::Scale) * occ48 * occ48, 2.5f, 1.0e-3f);
  EXPECT_NEAR(Vardex_Run_Data::Phase_Pattern(1, 2).Val(Vardex_Run_Data::slot::Scale) * occ48 * occ48, 0.15f, 1.0e-4f);
  EXPECT_NEAR(Vardex_Run_Data::Atoms(1).Val(4), 1.60f, 1.0e-3f);
  EXPECT_NEAR(Vardex_Run_Data::Atoms(2).Val(4), 1.10f, 1.0e-3f);
  // The pattern suffix of a multi-pattern job holds for the rest of the process: the later cases run alone.
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  const std::string listing = engine_test::read_text("job.out");
  EXPECT_NE(listing.find("Scale_ph1_pat2"), std::string::npos);
}

// Two copies of one pattern, weighted one half each, make the normal equations of the pattern alone: the copy
// refines to the original's values and its own scale to the original's.
TEST_F(Pattern_Copies, ADuplicatedPatternRefinesToTheSameValuesAsItsOriginal) {
  namespace V = Vardex_Run_Data;
  struct Refined {
    float scale1, scale2, b1, b2, a, zero, u;
  };
  const auto refined = [](float scale2) {
    const float occ48 = 48.0f * V::Atoms(1).Val(5);
    return Refined{V::Phase_Pattern(1, 1).Val(V::slot::Scale) * occ48 * occ48, scale2 * occ48 * occ48,
                   V::Atoms(1).Val(4), V::Atoms(2).Val(4), V::Phase_Pattern(1, 1).Cell(1),
                   V::Pattern(1).Glb(V::glb::Zero), V::Phase_Pattern(1, 1).Val(V::slot::U)};
  };
  Refined alone{};
  {
    engine_test::Scratch_Folder folder("alone");
    engine_test::write_job_files(engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr"), "job");
    ASSERT_EQ(engine_test::run_main_program({"job"}).code, 0);
    alone = refined(V::Phase_Pattern(1, 1).Val(V::slot::Scale));
  }
  // The pattern alone refines away from its start (B 1.0) towards the generator's values.
  ASSERT_NEAR(alone.b1, 1.60f, 2.0e-2f);
  ASSERT_NEAR(alone.b2, 1.10f, 2.0e-2f);
  engine_test::Scratch_Folder folder("twice");
  engine_test::write_job_files(engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr"), "job");
  RD::Run.Codes_Decoded = V::L_False;
  ASSERT_EQ(engine_test::read_job_control_file("job"), 0);
  ASSERT_TRUE(PC::Duplicate_Pattern(1));
  set_pattern_count(2);
  // Both patterns read the one data file, each from its start.
  FE::Set_Data_File(2, "nacl_n", ".dat");
  RD::Phase_Pattern(1, 2).Code(V::slot::Scale) = 121.0f;
  RD::Run.N_Refined = 12;
  RD::Run.W_PAT(1) = RD::Run.W_PAT(2) = 0.5f;
  FE::Init_Engine_Error();
  ASSERT_TRUE(Vardex_Control_Writer::Write_Control_File()) << FE::Error_Message.trimmed();
  engine_test::restore_standard_arrays();
  const engine_test::Main_Result r = engine_test::run_main_program({"job"});
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  ASSERT_EQ(r.code, 0);
  const Refined both = refined(V::Phase_Pattern(1, 2).Val(V::slot::Scale));
  EXPECT_NEAR(both.scale1, alone.scale1, 1.0e-4f * alone.scale1);
  EXPECT_NEAR(both.scale2, alone.scale1, 1.0e-4f * alone.scale1);
  EXPECT_NEAR(both.b1, alone.b1, 1.0e-4f);
  EXPECT_NEAR(both.b2, alone.b2, 1.0e-4f);
  EXPECT_NEAR(both.a, alone.a, 1.0e-5f);
  EXPECT_NEAR(both.zero, alone.zero, 1.0e-5f);
  EXPECT_NEAR(both.u, alone.u, 1.0e-4f);
}

// Refine flags "1 0": the second pattern is left out of the refinement, its scale stays where the file put it
// while the first pattern's refines.
TEST_F(Pattern_Copies, APatternFlaggedZeroIsNotRefined) {
  namespace V = Vardex_Run_Data;
  engine_test::Scratch_Folder folder("excluded");
  write_joint_job();
  if (HasFatalFailure()) return;
  std::string pcr = engine_test::read_text("job.pcr");
  const size_t at = pcr.find("NPATT");
  ASSERT_NE(at, std::string::npos);
  const size_t end = pcr.find('\n', at);
  pcr.replace(at, end - at, "NPATT      2  1 0");
  engine_test::write_file("job.pcr", pcr);
  const engine_test::Main_Result r = engine_test::run_main_program({"job"});
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(V::Run.Refine_Pattern(2), 0);
  EXPECT_FLOAT_EQ(V::Phase_Pattern(1, 2).Val(V::slot::Scale), 0.12f);
  EXPECT_NE(V::Phase_Pattern(1, 1).Val(V::slot::Scale), 2.0f);
  EXPECT_NEAR(V::Atoms(1).Val(4), 1.60f, 2.0e-2f);
  // Only the refined pattern gets its agreement factors; the rewritten file keeps the flags.
  const std::string listing = engine_test::read_text("job.out");
  EXPECT_NE(listing.find("NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
  EXPECT_EQ(listing.find("NON-EXCLUDED POINTS FOR PATTERN:  2"), std::string::npos);
  EXPECT_NE(engine_test::read_text("job.pcr").find("NPATT      2       1 0 <- Flags for patterns"), std::string::npos);
}
