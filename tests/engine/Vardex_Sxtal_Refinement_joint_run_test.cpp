// A single-crystal set inside a joint job: anglesite's noisy Cu powder pattern and cctbx's Mo F2 set refine one
// structure together, each pattern with its own radiation, scale, lists and files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_support.hpp"
#include "sxtal_test_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;
using sxtal_test::Anglesite;
using sxtal_test::Atom_Values;
using sxtal_test::factor;
using sxtal_test::final_value;
using sxtal_test::has;
using sxtal_test::slice;

struct Joint_Run {
  engine_test::Main_Result result;
  Lines pcr, out, sum;
  std::map<std::string, bool> files;  // which of the pattern files were written
};

// Runs the joint control file with the powder pattern and the set beside it, in a scratch folder of its own.
Joint_Run run_joint(const std::string& control, const std::string& set = "anglesite_mo.int") {
  engine_test::Scratch_Folder folder("sxtal_joint_" + control);
  std::filesystem::copy_file(Data_Dir + control, "joint.pcr");
  std::filesystem::copy_file(Data_Dir + "anglesite_x.dat", "anglesite_x.dat");
  std::filesystem::copy_file(Data_Dir + "sxtal/" + set, set);
  Joint_Run r;
  r.result = engine_test::run_main_program({"joint"});
  r.pcr = file_lines("joint.pcr");
  r.out = file_lines("joint.out");
  r.sum = file_lines("joint.sum");
  for (const char* f : {"joint_1.prf", "joint_2.prf", "joint_1.fou", "joint_2.fou", "joint.new"})
    r.files[f] = std::filesystem::exists(f);
  return r;
}

// The line that follows head in lines, empty when head is not there or is the last line.
std::string after(const Lines& lines, const std::string& head) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == head) return lines[i + 1];
  return std::string();
}

// b_tolerance: how far the powder pattern may pull B from the set's structure.
void expect_refined_together(const Joint_Run& r, double b_tolerance) {
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  // The rewritten control file read back as the run's data, so it replaced the job's file.
  EXPECT_FALSE(r.files.at("joint.new"));
  for (const std::string& l : r.result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;

  // The set fixes the positions; the noisy powder pattern pulls B and the set's scale by a fraction of their sigmas.
  size_t atoms = 0;
  for (const std::string& l : r.pcr) {
    std::istringstream in(l);
    std::string label, type;
    Atom_Values v{};
    if (!(in >> label >> type >> v.x >> v.y >> v.z >> v.b) || Anglesite.count(label) == 0) continue;
    ++atoms;
    const Atom_Values& w = Anglesite.at(label);
    EXPECT_NEAR(v.x, w.x, 1.0e-4) << label;
    EXPECT_NEAR(v.y, w.y, 1.0e-4) << label;
    EXPECT_NEAR(v.z, w.z, 1.0e-4) << label;
    EXPECT_NEAR(v.b, w.b, b_tolerance) << label;
  }
  EXPECT_EQ(atoms, Anglesite.size());

  // Both patterns' agreement falls from the offsets: the powder's Rwp to its expected 8 %, the set's RF2 below
  // 0.02 %.
  const Lines& screen = r.result.console;
  const double rwp0 = factor(screen, "Rwp:", true), rwp = factor(screen, "Rwp:", false);
  const double rf20 = factor(screen, "RF2 -factor :", true), rf2 = factor(screen, "RF2 -factor :", false);
  EXPECT_GT(rwp0, 25.0);
  EXPECT_LT(rwp, 8.1);
  EXPECT_GT(rf20, 50.0);
  EXPECT_LT(rf2, 0.02);
}

}  // namespace

// The powder pattern first, the set second: the structure comes back, both patterns' agreement falls, and each
// pattern has its own blocks in the listing, its own radiation and its own files.
TEST(Sxtal_Refinement_Joint_Run, PowderAndSetRefineOneStructure) {
  const Joint_Run r = run_joint("anglesite_joint_x_sx.pcr");
  // Equal weights: the powder pulls O2's B by 1.3e-3 (its sigma 1.4e-2) and the scale by 2.5e-4 (sigma 1.5e-3).
  expect_refined_together(r, 2.0e-3);
  EXPECT_NEAR(final_value(r.out, "Scale1_ph1_pat2"), 1.0, 5.0e-4);

  // The pattern's conditions, its phase lines and its scale block are those of a set; the powder pattern keeps its
  // profile block.
  EXPECT_EQ(after(r.out, " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  2"), "");
  const Lines conditions = slice(r.out, " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  2", 3);
  ASSERT_EQ(conditions.size(), 3u);
  EXPECT_EQ(conditions[2].substr(0, conditions[2].find_last_not_of(' ') + 1),
            " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)");
  EXPECT_EQ(after(r.out, " =>-------> Pattern#  2"),
            " => Integrated intensities or Flipping Ratios as observations for phase: 1");
  EXPECT_TRUE(has(r.out, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1"));
  EXPECT_FALSE(has(r.out, " =>-------> PROFILE PARAMETERS FOR PATTERN:  2"));
  // The Cu pattern and the Mo set take lead's dispersion terms from their own wavelengths.
  const std::string lead_cu = " PB     31.0617   0.6902  13.0637   2.3576  18.4420   8.6180   5.9696  47.2579  13.4118  "
                              "81.9488  82.0000  -4.8180   8.5050";
  const std::string lead_mo = " PB     31.0617   0.6902  13.0637   2.3576  18.4420   8.6180   5.9696  47.2579  13.4118  "
                              "81.9488  82.0000  -4.1330  10.1020";
  EXPECT_TRUE(has(r.out, lead_cu));
  EXPECT_TRUE(has(r.out, lead_mo));

  // The end: the powder's Bragg table and profile file, the set's list, factors and Fourier lines, nothing crossed.
  EXPECT_TRUE(has(r.out, "     BRAGG R-Factors and weight fractions for Pattern #  1"));
  EXPECT_FALSE(has(r.out, "     BRAGG R-Factors and weight fractions for Pattern #  2"));
  EXPECT_TRUE(has(r.sum, "     R-Factors and Chi2 for Integrated Intensity Pattern #  2"));
  EXPECT_TRUE(r.files.at("joint_1.prf"));
  EXPECT_FALSE(r.files.at("joint_2.prf"));
  EXPECT_TRUE(r.files.at("joint_2.fou"));
  EXPECT_FALSE(r.files.at("joint_1.fou"));

  // The set's scale block of the set-up and the head of its final list against their golden files
  // (tests/data/engine/golden/sxtal_joint_*.txt; the test writes new ones where VX_GOLDEN_OUT points).
  const struct {
    const char* name;
    Lines got;
  } files[] = {{"sxtal_joint_scale_block.txt",
                slice(r.out, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  2", 13)},
               {"sxtal_joint_list.txt", slice(r.out, " => F2cal= scale*Corr*F2", 8)}};
  for (const auto& f : files) {
    if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream o(std::string(dir) + "/" + f.name);
      o << "Refined joint anglesite job anglesite_joint_x_sx.pcr (tests/engine/Vardex_Sxtal_Refinement_joint_run_test.cpp)\n";
      for (const std::string& l : f.got) o << l << "\n";
    }
    EXPECT_FALSE(f.got.empty()) << f.name;
    vxtest::ExpectSameListing(f.got, vxtest::Fixture("engine/golden", f.name), f.name);
  }
}

// The set first and the powder pattern second: the same structure, scales and agreement as in the other order.
TEST(Sxtal_Refinement_Joint_Run, SetFirstRefinesTheSame) {
  const Joint_Run r = run_joint("anglesite_joint_sx_x.pcr");
  expect_refined_together(r, 2.0e-3);
  EXPECT_NEAR(final_value(r.out, "Scale1_ph1_pat1"), 1.0, 5.0e-4);
  EXPECT_NEAR(final_value(r.out, "Scale_ph1_pat2"), 0.26211e-3, 1.0e-8);
  EXPECT_TRUE(has(r.out, "     BRAGG R-Factors and weight fractions for Pattern #  2"));
  EXPECT_FALSE(has(r.out, "     BRAGG R-Factors and weight fractions for Pattern #  1"));
  EXPECT_TRUE(r.files.at("joint_2.prf"));
  EXPECT_TRUE(r.files.at("joint_1.fou"));
}

// The Cu powder pattern with the neutron set of the same structure: each pattern takes its own radiation (the
// powder X-ray form factors with Cu f', f'', the set scattering lengths), and the weighted set brings the structure
// back.
TEST(Sxtal_Refinement_Joint_Run, XrayPowderAndNeutronSetRefineOneStructure) {
  const Joint_Run r = run_joint("anglesite_joint_x_n.pcr", "anglesite_n.int");
  expect_refined_together(r, 1.0e-3);
  EXPECT_NEAR(final_value(r.out, "Scale1_ph1_pat2"), 1.0, 1.0e-3);
  const Lines conditions = slice(r.out, " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  2", 3);
  ASSERT_EQ(conditions.size(), 3u);
  EXPECT_EQ(conditions[2].substr(0, conditions[2].find_last_not_of(' ') + 1),
            " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping Ratios");
  const Lines lengths = slice(r.out, " => Scattering lengths:", 5);
  ASSERT_EQ(lengths.size(), 5u);
  EXPECT_EQ(lengths[2], " PB     0.9405");
  EXPECT_TRUE(has(r.out, " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)"));
}
