// Reflection files of a time-of-flight bank and of an energy-dispersive pattern: the NaCl jobs with the lists of
// their own generated reflections refine as the generated jobs do, and a minimum d-spacing raises the first time
// of flight, or lowers the last energy, read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Cycle_Run;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::run_cycles;
using engine_test::replaced;

class Reflection_File_Bank : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflection_file_banks"};
};

std::vector<float> bank_values() {
  std::vector<float> v;
  for (int j = 1; j <= 30; ++j) v.push_back(RD::Pattern(1).Glb(j));
  for (int j = 1; j <= 48; ++j) v.push_back(RD::Phase_Pattern(1, 1).Val(j));
  for (int i = 1; i <= 2; ++i) v.push_back(RD::Atoms(i).Val(4));
  v.push_back(RD::Phase(1).Cell->Lengths(1));
  return v;
}

// The job of the control text refined from its generated list and from that list written as a reflection file
// (the Irf line changed as given): the same positions and the same refined values. Returns the file's text.
std::string own_list_refines_as_generated(const std::string& control, const std::string& data,
                                          const std::string& code, const std::string& irf0, const std::string& irf1) {
  engine_test::write_file(data, read_text(Data_Dir + data));
  engine_test::set_up_job_text(control, code + "_gen", data);
  const int count = RD::Phase_Pattern(1, 1).N_Refl;
  std::string hkl = "NaCl bank reflections\n   h   k   l mult\n";
  std::vector<float> positions;
  for (int j = 1; j <= count; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    hkl += vx::rt::sformat("(4i4)", dc.h, dc.k, dc.l, D::MLT(j, 1)) + "\n";
    positions.push_back(D::REFS(j, 2, 1));
  }
  const Cycle_Run g = run_cycles();
  EXPECT_EQ(g.status, -1) << (g.lines.empty() ? "" : g.lines.back());
  const std::vector<float> generated = bank_values();
  engine_test::close_job();
  EXPECT_GT(count, 10);

  engine_test::write_file(code + "_file1.hkl", hkl);
  engine_test::set_up_job_text(replaced(control, irf0, irf1), code + "_file", data);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, count);
  for (int j = 1; j <= std::min(count, RD::Phase_Pattern(1, 1).N_Refl); ++j)
    EXPECT_EQ(D::REFS(j, 2, 1), positions[static_cast<size_t>(j - 1)]) << j;
  const Cycle_Run r = run_cycles();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  const std::vector<float> read = bank_values();
  engine_test::close_job();
  for (size_t j = 0; j < read.size(); ++j)
    EXPECT_NEAR(read[j], generated[j], 1e-5f * std::max(1.0f, std::fabs(generated[j]))) << j;
  return hkl;
}

TEST_F(Reflection_File_Bank, OwnReflectionsRefineAsTheGeneratedList) {
  const std::string control = read_text(Data_Dir + "nacl_tof.pcr");
  const std::string hkl =
      own_list_refines_as_generated(control, "nacl_tof.dat", "tof", "   0   9   0   0   0\n", "   1   9   0   0   0\n");

  // A minimum d-spacing: the listing states the first time of flight, and no shorter d is read.
  const std::string from_file = replaced(control, "   0   9   0   0   0\n", "   1   9   0   0   0\n");
  const std::string limited = replaced(from_file, "\nNaCl\n", "\nNaCl  DLIM 1 1.2\n");
  engine_test::write_file("tof_dlim1.hkl", hkl);
  engine_test::set_up_job_text(limited, "tof_dlim", "nacl_tof.dat");
  const int kept = RD::Phase_Pattern(1, 1).N_Refl;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, static_cast<int>(std::count(hkl.begin(), hkl.end(), '\n')) - 2);
  for (int j = 1; j <= kept; ++j) EXPECT_GE(D::REFS(j, 4, 1), 1.2f * (1.0f - 1e-6f)) << j;
  engine_test::close_job();
  const std::string out = read_text("tof_dlim.out");
  EXPECT_NE(out.find(" => Reading of reflections limited by user to d >       1.200000 Angtroms"), std::string::npos);
  EXPECT_NE(out.find("                                T.O.F.(min) = "), std::string::npos);
}

// The crossover profile (Npr 10): a file entry takes the position and decay constants of both branches.
TEST_F(Reflection_File_Bank, CrossoverListRefinesAsGenerated) {
  own_list_refines_as_generated(read_text(Data_Dir + "nacl_tof_cross0.pcr"), "nacl_tof_cross.dat", "cross",
                                "   0  10   0   0   0\n", "   1  10   0   0   0\n");
}

// A shift tabulated over d in the bank's resolution file: a file entry stands where a generated one does, the table's
// shift in its position.
TEST_F(Reflection_File_Bank, ShiftTableListRefinesAsGenerated) {
  engine_test::write_file("shift.irf", "NaCl bank with a peak shift tabulated over d\nTWOTH 90.0\nLIST_SHIFT 2\n"
                                       " 0.5  2.0\n 3.5  6.0\nEND\n");
  const std::string control =
      replaced(replaced(read_text(Data_Dir + "nacl_tof.pcr"), "\n  -1   9   0   0   0   0   0   0   0",
                        "\n  -1   9   0   0   0   0   0   0   5"),
               "nacl_tof.dat\n", "nacl_tof.dat\n!  Resolution file for Pattern#   1\nshift.irf\n");
  own_list_refines_as_generated(control, "nacl_tof.dat", "shift", "   0   9   0   0   0\n", "   1   9   0   0   0\n");
}

// The stop status of the set-up of a job (-1 when it returns).
int set_up_status(const std::string& control, const std::string& code, const std::string& data) {
  engine_test::write_job_files(control, code, data);
  return engine_test::stop_of([&] { engine_test::read_and_set_up_job(code); }).second;
}


// The energy-dispersive NaCl job: its own generated list read back refines as the generated job does, and a
// minimum d-spacing lowers the last energy read.
TEST_F(Reflection_File_Bank, EnergyDispersiveListRefinesAsGenerated) {
  const std::string control = read_text(Data_Dir + "nacl_edx0.pcr");
  const std::string irf0 = "   0   7   0   0   0\n", irf1 = "   1   7   0   0   0\n";
  const std::string hkl = own_list_refines_as_generated(control, "nacl_edx.dat", "edx", irf0, irf1);
  const size_t all = static_cast<size_t>(std::count(hkl.begin(), hkl.end(), '\n')) - 2;

  const std::string limited = replaced(replaced(control, irf0, irf1), "\nNaCl\n", "\nNaCl  DLIM 1 1.2\n");
  engine_test::write_file("edx_dlim1.hkl", hkl);
  EXPECT_EQ(set_up_status(limited, "edx_dlim", "nacl_edx.dat"), -1);
  engine_test::close_job();
  const int kept = RD::Phase_Pattern(1, 1).N_Refl;
  EXPECT_GT(kept, 0);
  EXPECT_LT(static_cast<size_t>(kept), all);
  for (int j = 1; j <= kept; ++j) EXPECT_LE(D::REFS(j, 2, 1), RD::Pattern(1).Dtt1 / 1.2f * 1.0001f) << j;
  const std::string out = read_text("edx_dlim.out");
  EXPECT_NE(out.find("                                Energy(max) = "), std::string::npos);
}

}  // namespace
