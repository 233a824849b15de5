// Whole single-crystal refinements against cctbx's F2 (the committed anglesite set): from offset positions, B and
// scale the job refines back to the structure the set was made from, and its lists agree with the observations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;

struct Atom_Values {
  double x, y, z, b;
};

// The atoms of the generator's structure (tools/engine_fixtures/make_sxtal_intensities.py).
const std::map<std::string, Atom_Values> Anglesite = {{"Pb", {0.1879, 0.25, 0.1670, 1.2}},
                                                     {"S", {0.0633, 0.25, 0.6842, 0.6}},
                                                     {"O1", {0.9079, 0.25, 0.5953, 1.1}},
                                                     {"O2", {0.1934, 0.25, 0.5427, 1.3}},
                                                     {"O3", {0.0811, 0.0272, 0.8086, 1.2}}};

// The atom lines of a control file: label, type, x, y, z, B.
std::map<std::string, Atom_Values> atoms_of(const Lines& pcr) {
  std::map<std::string, Atom_Values> out;
  for (const std::string& l : pcr) {
    std::istringstream in(l);
    std::string label, type;
    Atom_Values v{};
    if (!(in >> label >> type >> v.x >> v.y >> v.z >> v.b)) continue;
    if (Anglesite.count(label) != 0) out[label] = v;
  }
  return out;
}

// The first value after a line that starts with head.
double value_after(const Lines& lines, const std::string& head) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) return std::atof(lines[i + 1].c_str());
  return -1.0;
}

// The factor printed after text on the last line that holds it.
double last_factor(const Lines& lines, const std::string& text) {
  double v = -1.0;
  for (const std::string& l : lines)
    if (const size_t at = l.find(text); at != std::string::npos) v = std::atof(l.c_str() + at + text.size());
  return v;
}

struct Anglesite_Run : ::testing::Test {
  static void SetUpTestSuite() {
    folder = new engine_test::Scratch_Folder("sxtal_refinement");
    std::filesystem::copy_file(Data_Dir + "anglesite_sx_from_offsets.pcr", "sx.pcr",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int",
                               std::filesystem::copy_options::overwrite_existing);
    result = engine_test::run_main_program({"sx"});
    pcr = file_lines("sx.pcr");
    out = file_lines("sx.out");
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static engine_test::Scratch_Folder* folder;
  static engine_test::Main_Result result;
  static Lines pcr, out;
};
engine_test::Scratch_Folder* Anglesite_Run::folder = nullptr;
engine_test::Main_Result Anglesite_Run::result;
Lines Anglesite_Run::pcr, Anglesite_Run::out;

TEST_F(Anglesite_Run, RefinesBackToTheGeneratorsStructure) {
  ASSERT_EQ(result.code, 0) << (result.console.empty() ? std::string() : result.console.back());
  const auto refined = atoms_of(pcr);
  ASSERT_EQ(refined.size(), Anglesite.size());
  for (const auto& [label, want] : Anglesite) {
    const Atom_Values& got = refined.at(label);
    EXPECT_NEAR(got.x, want.x, 1.0e-4) << label;
    EXPECT_NEAR(got.y, want.y, 1.0e-4) << label;
    EXPECT_NEAR(got.z, want.z, 1.0e-4) << label;
    EXPECT_NEAR(got.b, want.b, 1.0e-3) << label;
  }
  EXPECT_NEAR(value_after(pcr, "! Scale factors"), 1.0, 1.0e-4);
  const double rf2 = last_factor(out, " =>    RF2 -factor : ");
  EXPECT_GE(rf2, 0.0);
  EXPECT_LT(rf2, 0.01);
}

// The final list's F2cal against the observations, which are cctbx's F2.
TEST_F(Anglesite_Run, LastCycleF2AgreesWithCctbx) {
  ASSERT_EQ(result.code, 0);
  const Lines list = engine_test::lines_after(out, " => F2cal= scale*Corr*F2", 2000);
  int compared = 0;
  for (const std::string& l : list) {
    if (l.size() < 50 || l.find_first_not_of(" -0123456789.") < 44) continue;
    std::istringstream in(l);
    int h, k, lx, ivk, cod;
    double obs, cal;
    if (!(in >> h >> k >> lx >> ivk >> cod >> obs >> cal) || cod != 1) continue;
    EXPECT_NEAR(cal, obs, 1.0e-5 * obs + 2.0e-4) << h << " " << k << " " << lx;
    ++compared;
  }
  EXPECT_EQ(compared, 742);
}

}  // namespace
