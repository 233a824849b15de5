// Joint refinements of two patterns built from copies of a one-pattern job: anglesite seen by X-rays and by
// neutrons, refined together against patterns the engine calculated from the true model, and a magnetic helix
// whose propagation vector two patterns share.
#include "setup/Vardex_Pattern_Copies.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "cycle_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"

namespace {

namespace PC = Vardex_Pattern_Copies;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace V = Vardex_Run_Data;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::replaced;
using engine_test::write_file;

void set_pattern_count(int n) {
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = n;
  RD::Run.NPATT = n;
}

class Joint_Refinement : public ::testing::Test {
 protected:
  void SetUp() override { Vardex_Run_Data::Set_Control_Defaults(); }
  void TearDown() override {
    // The pattern suffix of a multi-pattern job holds for the rest of the process: the later cases run alone.
    Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
    engine_test::restore_standard_arrays();
    set_pattern_count(1);
    for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
    Vardex_Run_Data::Set_Control_Defaults();
  }
};

// Writes the job read last, once its second pattern is set, and gives the run-sized arrays back.
void write_two_pattern_job(int n_refined) {
  set_pattern_count(2);
  RD::Run.N_Refined = n_refined;
  // The reader takes the pattern weights normalised to a sum of 1.
  RD::Run.W_PAT(1) = RD::Run.W_PAT(2) = 0.5f;
  FE::Init_Engine_Error();
  ASSERT_TRUE(Vardex_Control_Writer::Write_Control_File()) << FE::Error_Message.trimmed();
  ASSERT_FALSE(std::filesystem::exists(FE::Job_Code.trimmed() + ".new"));
  engine_test::restore_standard_arrays();
}

// ---------------------------------------------------------------- anglesite, X-rays and neutrons

// The model: anglesite (PbSO4, P n m a) of the X-ray job in tests/data/engine, atoms in the order of the file.
struct Site {
  const char* label;
  float x, y, z;
};
const Site True_Sites[] = {{"Pb", 0.18790f, 0.25000f, 0.16700f},
                           {"S", 0.06330f, 0.25000f, 0.68420f},
                           {"O1", 0.90790f, 0.25000f, 0.59530f},
                           {"O2", 0.19340f, 0.25000f, 0.54270f},
                           {"O3", 0.08110f, 0.02720f, 0.80860f}};
constexpr int Background_Terms = 6;

const std::string Job_Line = "   0   7   1   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0";
const std::string Xray_Lambda = " 1.540560 1.544390  0.50000   70.000  6.0000  0.8000  0.0000  40.00    0.0000  0.0000";
const std::string Neutron_Lambda = " 1.594000 1.594000  0.00000   70.000  6.0000  0.0000  0.0000  40.00    0.0000  0.0000";
const std::string Xray_Zero = " -0.01200  11.00";
const std::string Xray_Background = "    38.83     -3.100      1.025      0.375     -0.200      0.075";
const std::string Neutron_Background = "   150.00    -10.000      2.000      0.500     -0.300      0.100";

// The X-ray job of the noisy anglesite tests on a shorter range, its two moved oxygen coordinates put back.
std::string anglesite_job() {
  std::string t = read_text(Data_Dir + "anglesite_x.pcr");
  t = replaced(t, "  15  0.20  1.00  1.00  1.00  1.00   10.0000   0.020000   130.0000",
               "  20  0.20  1.00  1.00  1.00  1.00   10.0000   0.025000   110.0000");
  t = replaced(t, "O1     O      0.91000", "O1     O      0.90790");
  t = replaced(t, "0.19340  0.25000  0.54000", "0.19340  0.25000  0.54270");
  return t;
}

// What a calculation of the true model gave, on the scale that made its largest peak a million counts: the
// values of the scale, the zero and the background that go with the counts.
struct Calculated {
  std::vector<float> counts;
  float scale = 0.0f, zero = 0.0f;
  std::vector<float> background;
};

// Runs the one-pattern calculation (Job 2 X-rays, Job 3 neutrons) of the true model in this process and writes
// its counts, with Gaussian deviates of a tenth of their counting statistics (fixed seed), as the free-format data
// file name.dat: weights of counts, and a noise far above the rounding of single precision.
Calculated calculate_pattern(const std::string& name, bool neutrons, std::uint32_t seed) {
  std::string t = anglesite_job();
  t = replaced(t, Job_Line, (neutrons ? "   3" : "   2") + Job_Line.substr(4));
  t = replaced(t, "   33    !Number of refined parameters", "    0    !Number of refined parameters");
  if (neutrons) {
    t = replaced(t, Xray_Lambda, Neutron_Lambda);
    t = replaced(t, Xray_Zero, "  0.03000  11.00");
    t = replaced(t, Xray_Background, Neutron_Background);
  }
  write_file(name + "_calc.pcr", t);
  std::string flat = "10.0 0.025 110.0\n";
  for (int i = 1; i <= 4001; ++i) flat += i % 10 == 0 ? " 1\n" : " 1";
  write_file(name + "_calc.dat", flat + "\n");
  Calculated c;
  if (engine_test::read_and_set_up_job(name + "_calc") != 0) {
    ADD_FAILURE() << "the calculation job of " << name << " is not read";
    return c;
  }
  const engine_test::Cycle_Run run = engine_test::run_cycles();
  EXPECT_EQ(run.status, -1) << name;
  const int npts = V::Pattern(1).NPTS;
  EXPECT_EQ(npts, 4001);
  float peak = 0.0f;
  for (int i = 1; i <= npts; ++i) peak = std::max(peak, D::YC(i, 1));
  const float f = 1.0e6f / peak;
  std::mt19937 rnd(seed);
  const auto uniform = [&rnd] { return (static_cast<double>(rnd()) + 0.5) / 4294967296.0; };
  for (int i = 1; i <= npts; ++i) {
    const double y = static_cast<double>(f) * (static_cast<double>(D::YC(i, 1)) + static_cast<double>(D::BK(i, 1)));
    const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    c.counts.push_back(static_cast<float>(y + 0.1 * std::sqrt(y) * g));
  }
  c.scale = f * V::Phase_Pattern(1, 1).Val(V::slot::Scale);
  c.zero = V::Pattern(1).Glb(V::glb::Zero);
  for (int m = 1; m <= Background_Terms; ++m) c.background.push_back(f * V::Pattern(1).Glb(V::glb::Back(m)));
  engine_test::close_job();
  engine_test::restore_standard_arrays();

  std::string data = "10.0 0.025 110.0  anglesite " + name + ", calculated by the engine from the true model\n";
  char b[32];
  for (int i = 1; i <= npts; ++i) {
    std::snprintf(b, sizeof b, "%14.3f", static_cast<double>(c.counts[static_cast<size_t>(i - 1)]));
    data += b;
    if (i % 10 == 0 || i == npts) data += "\n";
  }
  write_file(name + ".dat", data);
  return c;
}

// Scale, zero and background of pattern n start off the calculation's values; the codes of a second pattern are
// its own.
void set_pattern_start(int n, const Calculated& c, int first_code) {
  RD::Phase_Pattern(1, n).Val(V::slot::Scale) = 1.05f * c.scale;
  RD::Pattern(n).Glb(V::glb::Zero) = 0.0f;
  for (int m = 1; m <= Background_Terms; ++m)
    RD::Pattern(n).Glb(V::glb::Back(m)) = (m == 1 ? 0.97f : 1.0f) * c.background[static_cast<size_t>(m - 1)];
  if (first_code == 0) return;
  RD::Phase_Pattern(1, n).Code(V::slot::Scale) = static_cast<float>(10 * first_code + 1);
  RD::Pattern(n).Glb_Code(V::glb::Zero) = static_cast<float>(10 * (first_code + 1) + 1);
  for (int m = 1; m <= Background_Terms; ++m)
    RD::Pattern(n).Glb_Code(V::glb::Back(m)) = static_cast<float>(10 * (first_code + 1 + m) + 1);
}

// The values of pattern n that the refinement of both patterns has to give back.
struct Pattern_Values {
  float scale, zero;
  std::vector<float> background;
};
Pattern_Values pattern_values(int n) {
  Pattern_Values v{V::Phase_Pattern(1, n).Val(V::slot::Scale), V::Pattern(n).Glb(V::glb::Zero), {}};
  for (int m = 1; m <= Background_Terms; ++m) v.background.push_back(V::Pattern(n).Glb(V::glb::Back(m)));
  return v;
}

// The polynomial background of the job at 2theta (Bkpos 70 degrees).
float background_at(const std::vector<float>& terms, float tth) {
  const float t = tth / 70.0f - 1.0f;
  float sum = 0.0f, power = 1.0f;
  for (const float b : terms) {
    sum += b * power;
    power *= t;
  }
  return sum;
}

void expect_recovered(int n, const Calculated& c) {
  SCOPED_TRACE("pattern " + std::to_string(n));
  const Pattern_Values v = pattern_values(n);
  EXPECT_NEAR(v.scale, c.scale, 1.0e-3f * c.scale);
  EXPECT_NEAR(v.zero, c.zero, 1.0e-3f);
  // The terms of high order are correlated: the background is compared as the curve over the pattern's range.
  for (float tth = 10.0f; tth <= 110.0f; tth += 5.0f)
    EXPECT_NEAR(background_at(v.background, tth), background_at(c.background, tth), 1.0e-3f * c.background[0])
        << tth << " degrees";
}

void expect_true_positions() {
  for (int row = 1; row <= 5; ++row) {
    const Site& s = True_Sites[row - 1];
    SCOPED_TRACE(s.label);
    EXPECT_EQ(V::Atoms(row).Atom.trimmed(), s.label);
    EXPECT_NEAR(V::Atoms(row).Val(V::atom::X), s.x, 1.0e-4f);
    EXPECT_NEAR(V::Atoms(row).Val(V::atom::Y), s.y, 1.0e-4f);
    EXPECT_NEAR(V::Atoms(row).Val(V::atom::Z), s.z, 1.0e-4f);
  }
}

// An X-ray pattern (Cu Ka1 and Ka2 of ratio 0.5 behind a monochromator) and a neutron pattern, each calculated by
// the engine from the true model, refined together from the true cell and the positions rounded to two decimals:
// the structure, the cell and the widths shared, a scale, a zero and a background of each pattern.
TEST_F(Joint_Refinement, AnglesiteFromXraysAndNeutronsTogether) {
  engine_test::Scratch_Folder folder("anglesite_xn");
  const Calculated xray = calculate_pattern("ax", false, 5201);
  const Calculated neutron = calculate_pattern("an", true, 5202);
  if (HasFailure()) return;

  write_file("joint.pcr", anglesite_job());
  RD::Run.Codes_Decoded = V::L_False;
  ASSERT_EQ(engine_test::read_job_control_file("joint"), 0);
  for (int row = 1; row <= 5; ++row)
    for (int c = V::atom::X; c <= V::atom::Z; ++c)
      RD::Atoms(row).Val(c) = std::round(100.0f * V::Atoms(row).Val(c)) / 100.0f;
  set_pattern_start(1, xray, 0);
  ASSERT_TRUE(PC::Duplicate_Pattern(1));
  FE::Set_Data_File(1, "ax", ".dat");
  FE::Set_Data_File(2, "an", ".dat");
  RD::Pattern(2).Job = 1;
  RD::Phase_Pattern(1, 2).Jtyp = 1;
  RD::Pattern(2).Lambda1 = RD::Pattern(2).Lambda2 = RD::Pattern(2).Glb(V::glb::Lambda) = 1.594f;
  RD::Pattern(2).Weights(2) = 0.0f;
  RD::Pattern(2).Glb(V::glb::Ratio) = 0.0f;
  RD::Pattern(2).Cthm = 0.0f;
  set_pattern_start(2, neutron, 34);
  write_two_pattern_job(33 + 8);
  if (HasFatalFailure()) return;

  const engine_test::Main_Result r = engine_test::run_main_program({"joint"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  expect_true_positions();
  expect_recovered(1, xray);
  expect_recovered(2, neutron);
  EXPECT_TRUE(std::filesystem::exists("joint_1.prf"));
  EXPECT_TRUE(std::filesystem::exists("joint_2.prf"));
  const std::string listing = read_text("joint.out");
  EXPECT_NE(listing.find("Scale_ph1_pat2"), std::string::npos);
  EXPECT_NE(listing.find("NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
  EXPECT_NE(listing.find("NON-EXCLUDED POINTS FOR PATTERN:  2"), std::string::npos);

  // The rewritten two-pattern file reads back and starts where the run ended.
  const engine_test::Main_Result again = engine_test::run_main_program({"joint"});
  ASSERT_EQ(again.code, 0);
  const int cycles = engine_test::convergence_cycle(again.console);
  EXPECT_GE(cycles, 1);
  EXPECT_LE(cycles, 2);
  expect_true_positions();

  // Refine flags "1 0": the neutron pattern is left out, its values stay as the file gives them.
  std::string pcr = read_text("joint.pcr");
  const size_t at = pcr.find("NPATT");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, pcr.find('\n', at) - at, "NPATT      2  1 0");
  write_file("joint.pcr", pcr);
  ASSERT_EQ(engine_test::read_job_control_file("joint"), 0);
  const Pattern_Values kept = pattern_values(2);
  engine_test::restore_standard_arrays();
  const engine_test::Main_Result x_only = engine_test::run_main_program({"joint"});
  ASSERT_EQ(x_only.code, 0);
  EXPECT_EQ(V::Run.Refine_Pattern(2), 0);
  const Pattern_Values after = pattern_values(2);
  EXPECT_EQ(after.scale, kept.scale);
  EXPECT_EQ(after.zero, kept.zero);
  EXPECT_EQ(after.background, kept.background);
  expect_recovered(1, xray);
  const std::string x_listing = read_text("joint.out");
  EXPECT_NE(x_listing.find("NON-EXCLUDED POINTS FOR PATTERN:  1"), std::string::npos);
  EXPECT_EQ(x_listing.find("NON-EXCLUDED POINTS FOR PATTERN:  2"), std::string::npos);
}

// ---------------------------------------------------------------- a magnetic phase in two patterns

// The helix job with its vector started 0.0005 off and the given number of cycles.
std::string helix_job(int cycles) {
  std::string t = read_text(Data_Dir + "helix_m.pcr");
  t = replaced(t, "   0.0000000   0.0000000   0.2999500          Propagation Vector  1",
               "   0.0000000   0.0000000   0.2995000          Propagation Vector  1");
  char ncy[8];
  std::snprintf(ncy, sizeof ncy, "%4d", cycles);
  return replaced(t, "  20  0.05  1.00  1.00  1.00  1.00", std::string(ncy) + "  0.05  1.00  1.00  1.00  1.00");
}

// kz of the magnetic phase after a run of the helix job alone, or of the job with its pattern copied, both
// copies weighted one half and reading the same data file, a scale of its own for the copy.
float helix_vector(int cycles, bool two_patterns) {
  write_file("helix.pcr", helix_job(cycles));
  write_file("helix_m.dat", read_text(Data_Dir + "helix_m.dat"));
  if (two_patterns) {
    RD::Run.Codes_Decoded = V::L_False;
    EXPECT_EQ(engine_test::read_job_control_file("helix"), 0);
    EXPECT_TRUE(PC::Duplicate_Pattern(1));
    FE::Set_Data_File(1, "helix_m", ".dat");
    FE::Set_Data_File(2, "helix_m", ".dat");
    RD::Phase_Pattern(1, 2).Code(V::slot::Scale) = 61.0f;
    RD::Phase_Pattern(2, 2).Code(V::slot::Scale) = 61.0f;
    write_two_pattern_job(6);
  }
  const engine_test::Main_Result r = engine_test::run_main_program({"helix"});
  EXPECT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  return V::Restraints(2).Kvec(1).K(3);
}

// The propagation vector belongs to the phase: a cycle of two copies of one pattern moves it as far as a cycle
// of the pattern alone, not once for each pattern, and the two refine it to the generator's value.
TEST_F(Joint_Refinement, APropagationVectorSharedByTwoPatternsMovesOnceACycle) {
  float alone = 0.0f, both = 0.0f;
  {
    engine_test::Scratch_Folder folder("helix_alone");
    alone = helix_vector(1, false);
  }
  ASSERT_GT(std::fabs(alone - 0.2995f), 1.0e-4f);  // the cycle moves it
  {
    engine_test::Scratch_Folder folder("helix_two");
    both = helix_vector(1, true);
  }
  EXPECT_NEAR(both, alone, 1.0e-6f);
  engine_test::Scratch_Folder folder("helix_two_all");
  EXPECT_NEAR(helix_vector(20, true), 0.3f, 1.0e-4f);
}

}  // namespace
