// Reflection files of a time-of-flight bank: the NaCl bank with the list of its own generated reflections
// refines as the generated job does, and a minimum d-spacing raises the first time of flight read.
#include <gtest/gtest.h>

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
  v.push_back(RD::Phase(1).Cell.Lengths(1));
  return v;
}

TEST_F(Reflection_File_Bank, OwnReflectionsRefineAsTheGeneratedList) {
  const std::string control = read_text(Data_Dir + "nacl_tof.pcr");
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  engine_test::set_up_job_text(control, "tof_gen", "nacl_tof.dat");
  const int count = RD::Phase_Pattern(1, 1).N_Refl;
  std::string hkl = "NaCl bank reflections\n   h   k   l mult\n";
  std::vector<float> positions;
  for (int j = 1; j <= count; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    hkl += vx::rt::sformat("(4i4)", dc.h, dc.k, dc.l, D::MLT(j, 1)) + "\n";
    positions.push_back(D::REFS(j, 2, 1));
  }
  const Cycle_Run g = run_cycles();
  ASSERT_EQ(g.status, -1) << (g.lines.empty() ? "" : g.lines.back());
  const std::vector<float> generated = bank_values();
  engine_test::close_job();
  ASSERT_GT(count, 10);

  const std::string from_file = replaced(control, "   0   9   0   0   0\n", "   1   9   0   0   0\n");
  engine_test::write_file("tof_file1.hkl", hkl);
  engine_test::set_up_job_text(from_file, "tof_file", "nacl_tof.dat");
  ASSERT_EQ(RD::Phase_Pattern(1, 1).N_Refl, count);
  for (int j = 1; j <= count; ++j) EXPECT_EQ(D::REFS(j, 2, 1), positions[static_cast<size_t>(j - 1)]) << j;
  const Cycle_Run r = run_cycles();
  ASSERT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  const std::vector<float> read = bank_values();
  engine_test::close_job();
  for (size_t j = 0; j < read.size(); ++j)
    EXPECT_NEAR(read[j], generated[j], 1e-5f * std::max(1.0f, std::fabs(generated[j]))) << j;

  // A minimum d-spacing: the listing states the first time of flight, and no shorter d is read.
  const std::string limited = replaced(from_file, "\nNaCl\n", "\nNaCl  DLIM 1 1.2\n");
  engine_test::write_file("tof_dlim1.hkl", hkl);
  engine_test::set_up_job_text(limited, "tof_dlim", "nacl_tof.dat");
  const int kept = RD::Phase_Pattern(1, 1).N_Refl;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, count);
  for (int j = 1; j <= kept; ++j) EXPECT_GE(D::REFS(j, 4, 1), 1.2f * (1.0f - 1e-6f)) << j;
  engine_test::close_job();
  const std::string out = read_text("tof_dlim.out");
  EXPECT_NE(out.find(" => Reading of reflections limited by user to d >       1.200000 Angtroms"), std::string::npos);
  EXPECT_NE(out.find("                                T.O.F.(min) = "), std::string::npos);
}

// The stop status of the set-up of a job (-1 when it returns).
int set_up_status(const std::string& control, const std::string& code) {
  engine_test::write_job_files(control, code, "nacl_tof.dat");
  return engine_test::stop_of([&] { engine_test::read_and_set_up_job(code); }).second;
}

struct Entry {
  int code, mult;
  float width, position, d;
};

std::vector<Entry> entries() {
  std::vector<Entry> e;
  for (int j = 1; j <= RD::Phase_Pattern(1, 1).N_Refl; ++j)
    e.push_back({D::IREFS(j, 1), D::MLT(j, 1), D::REFS(j, 1, 1), D::REFS(j, 2, 1), D::REFS(j, 4, 1)});
  return e;
}

// The NaCl bank as an energy-dispersive X-ray calculation (15 to 60 keV, 2 sin(theta) 0.2): its own generated list
// read back gives the same entries (positions, widths and d), and a minimum d-spacing lowers the last energy.
// (The cycles of energy patterns are not built: the set-up alone is compared.)
TEST_F(Reflection_File_Bank, EnergyDispersiveListReadAsGenerated) {
  std::string control = read_text(Data_Dir + "nacl_tof0.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n",
            "   2   7   0   0   0   0   0   0   0   0   2   0   0   0\n"},
           {"   0   9   0   0   0\n", "   0   7   0   0   0\n"},
           {"   4000.0000     4.000000  24000.0000", "     15.0000     0.010000     60.0000"},
           {"  5.00000  11.00 7000.000   0.00 -2.00000  21.00  90.0000   0.00   0\n",
            "  0.0  0.00  0.0  0.00  0.0  0.00  0.2000  0.00  0\n"},
           {"!    Gam-2     Gam-1      Gam-0      LStr      LSiz\n"
            "   0.000000   0.000000   0.000000   0.000000   0.000000\n"
            "      0.000      0.000      0.000      0.000      0.000\n",
            ""},
           {"  0.00000  0.00000  0.00000  0.03000  0.60000  0.00500\n"
            "     0.00     0.00     0.00   111.00   121.00   131.00\n"
            "!  Shp1   CShp1    Shp2   CShp2\n"
            "  0.00000  0.00  0.00000  0.00\n",
            "  0 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0 0\n"}})
    control = replaced(control, from, to);
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  EXPECT_EQ(set_up_status(control, "edx_gen"), -1);
  engine_test::close_job();
  const std::vector<Entry> generated = entries();
  ASSERT_GT(generated.size(), 5u);
  std::string hkl = "NaCl energy-dispersive reflections\n   h   k   l mult\n";
  for (const Entry& e : generated) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(e.code);
    hkl += vx::rt::sformat("(4i4)", dc.h, dc.k, dc.l, e.mult) + "\n";
  }
  const std::string from_file = replaced(control, "   0   7   0   0   0\n", "   1   7   0   0   0\n");
  engine_test::write_file("edx_file1.hkl", hkl);
  EXPECT_EQ(set_up_status(from_file, "edx_file"), -1);
  engine_test::close_job();
  const std::vector<Entry> read = entries();
  ASSERT_EQ(read.size(), generated.size());
  for (size_t j = 0; j < read.size(); ++j) {
    EXPECT_EQ(read[j].code, generated[j].code) << j;
    EXPECT_EQ(read[j].position, generated[j].position) << j;
    EXPECT_FLOAT_EQ(read[j].width, generated[j].width) << j;
    EXPECT_EQ(read[j].d, generated[j].d) << j;
  }

  const std::string limited = replaced(from_file, "\nNaCl\n", "\nNaCl  DLIM 1 1.2\n");
  engine_test::write_file("edx_dlim1.hkl", hkl);
  EXPECT_EQ(set_up_status(limited, "edx_dlim"), -1);
  engine_test::close_job();
  const std::vector<Entry> kept = entries();
  EXPECT_LT(kept.size(), generated.size());
  for (const Entry& e : kept) EXPECT_LE(e.position, RD::Pattern(1).Dtt1 / 1.2f * 1.0001f);
  const std::string out = read_text("edx_dlim.out");
  EXPECT_NE(out.find("                                Energy(max) = "), std::string::npos);
}

}  // namespace
