// A whole simulation job (Cry 4) of the anglesite crystal: the reflections generated in the window of the run,
// their F2 from the fast kernel with the Mo K-alpha f', f'' of the set's own wavelength, and the .int file that the
// engine's reader takes back, its F2 those of cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/units.hpp"
#include "sxtal_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace SX = Vardex_Sxtal_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;
using sxtal_test::final_value;

// The anglesite job as a simulation: the cctbx structure (the committed job holds offsets for refining), nothing
// refined, the window of the run up to sin(theta)/lambda 0.8 at Mo K-alpha1, and the simulation line.
std::string simulation_job() {
  std::string text = engine_test::read_text(Data_Dir + "anglesite_sx.pcr");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
       "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0"},
      {"  10  0.10  1.00  1.00  1.00  1.00", "   1  0.10  1.00  1.00  1.00  1.00   1.0000  0.0200  69.1460  0.000  0.000"},
      {"   33    !Number", "    0    !Number"},
      {"0.91000  0.25000  0.59530", "0.90790  0.25000  0.59530"},
      {"0.19340  0.25000  0.54000", "0.19340  0.25000  0.54270"},
      {"  11.00 0 0 0 0 0", "   0.00 0 0 0 0 0"},
      // nothing refined
      {"141.00     0.00   151.00   161.00", "  0.00     0.00     0.00     0.00"},
      {"201.00     0.00   211.00   221.00", "  0.00     0.00     0.00     0.00"},
      {"231.00     0.00   241.00   251.00", "  0.00     0.00     0.00     0.00"},
      {"261.00     0.00   271.00   281.00", "  0.00     0.00     0.00     0.00"},
      {"291.00   301.00   311.00   321.00", "  0.00     0.00     0.00     0.00"}};
  for (const auto& [from, to] : edits) text = engine_test::replaced(text, from, to);
  std::string out = text;
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n  0.70932       0       0   0.00000   0.00000    0\n";
  return out;
}

// h k l -> F2 of the committed cctbx set.
std::map<std::tuple<int, int, int>, float> cctbx_f2() {
  std::map<std::tuple<int, int, int>, float> f2;
  for (const std::string& l : engine_test::file_lines(Data_Dir + "sxtal/anglesite_mo.int")) {
    std::istringstream s(l);
    int h, k, m;
    float v;
    if (l.empty() || l[0] == '!' || l[0] == '(' || !(s >> h >> k >> m >> v) || l.size() < 40) continue;
    f2[{h, k, m}] = v;
  }
  return f2;
}

TEST(Sxtal_Simulation_Run, AnglesiteIntFileReadsBackWithTheF2OfCctbx) {
  engine_test::Scratch_Folder folder("sxtal_simulation_run");
  const std::string job = simulation_job();
  ASSERT_NE(job.find("   4   0   0   0   0\n"), std::string::npos);
  engine_test::write_file("sx.pcr", job);
  const auto r = engine_test::run_main_program({"sx"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  EXPECT_TRUE(engine_test::has_line(r.console, " =>  Simulation of single crystal intensities"));
  const Lines out = engine_test::file_lines("sx.out");
  EXPECT_TRUE(engine_test::has_line(out, " => The final number of reflections is:    742"));
  const Lines written = engine_test::file_lines("sx.int");
  ASSERT_GT(written.size(), 5u);
  EXPECT_EQ(written[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(written[3], "  0.7093       0       0");

  // The engine's own reader takes the file back as the observed set of the phase.
  RD::Set_Control_Defaults();
  SX::Reset_Sxtal_Data_Variables();
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 2000;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 2000;
  D::Allocate_Arrays();
  sxtal_test::anglesite_job(".int");
  vx::rt::open(Vardex_Constants::Listing_Unit, "back.out", vx::rt::OpenOptions{});
  const auto [last, status] = engine_test::stop_of([] { SX::Read_Integrated_Intensities(1, 1); });
  vx::rt::close(Vardex_Constants::Listing_Unit);
  ASSERT_EQ(status, -1) << last;

  const auto expected = cctbx_f2();
  ASSERT_EQ(expected.size(), 742u);
  float strongest = 0.0f;
  for (const auto& e : expected) strongest = std::max(strongest, e.second);
  ASSERT_EQ(SX::Phase_Intensity_Count(1, 1), 742);
  for (int g = 2000 - 742 + 1; g <= 2000; ++g) {
    const int u = std::abs(D::IREFS(g, 1));
    const std::tuple<int, int, int> hkl{(u / 65536) % 256 - 128, (u / 256) % 256 - 128, u % 256 - 128};
    const auto it = expected.find(hkl);
    ASSERT_NE(it, expected.end()) << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl);
    // Single-precision sums bound the weak reflections by the strongest one: F2 within 1e-5 of itself from 1 % of
    // the strongest F2 up, every F within 1e-6 of the strongest F.
    const float f2 = D::FOBS(g, 1), ref = it->second;
    if (ref > 0.01f * strongest) {
      EXPECT_NEAR(f2, ref, 1.0e-5f * ref) << std::get<0>(hkl) << std::get<1>(hkl) << std::get<2>(hkl);
    }
    EXPECT_NEAR(std::sqrt(f2), std::sqrt(ref), 1.0e-6f * std::sqrt(strongest))
        << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl);
    EXPECT_FLOAT_EQ(D::SIGM(g, 1), 0.1f);
    EXPECT_EQ(D::ICOD(g, 1), 1);
  }
  engine_test::restore_standard_arrays();
  SX::Reset_Sxtal_Data_Variables();
}

// The simulation's own .int as the observations of a refinement: from positions off by up to 0.02, B by 50 % and
// the scale by 30 %, the job comes back to the structure it simulated, and its F2cal to the simulated F2.
// With Fou 1 the simulated set writes its Fourier lines too: the phase line, then one line per reflection whose
// observed and calculated F are the same simulated value.
TEST(Sxtal_Simulation_Run, SimulatedSetWritesItsFourierLines) {
  engine_test::Scratch_Folder folder("sxtal_simulation_fourier");
  const std::string job = engine_test::replaced(simulation_job(), "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0",
                                                "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   1   0   0");
  engine_test::write_file("sx.pcr", job);
  const auto r = engine_test::run_main_program({"sx"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  const Lines fou = engine_test::file_lines("sx.fou");
  ASSERT_GT(fou.size(), 100u);
  EXPECT_NE(fou[0].find(" Phase no.:   1 PbSO4 anglesite"), std::string::npos) << fou[0];
  int lines = 0;
  for (size_t i = 1; i < fou.size(); ++i) {
    std::istringstream in(fou[i]);
    int h, k, l;
    float fo, phase, fc, sig;
    ASSERT_TRUE(static_cast<bool>(in >> h >> k >> l >> fo >> phase >> fc >> sig)) << fou[i];
    EXPECT_NEAR(fo, fc, 1e-3f * std::max(1.0f, fc)) << fou[i];
    ++lines;
  }
  EXPECT_GT(lines, 100);
}

TEST(Sxtal_Simulation_Run, SimulatedSetRefinesBackToItsStructure) {
  engine_test::Scratch_Folder folder("sxtal_simulation_refined");
  engine_test::write_file("sx.pcr", simulation_job());
  const auto simulated = engine_test::run_main_program({"sx"});
  ASSERT_EQ(simulated.code, 0) << engine_test::join_lines(simulated.console);
  ASSERT_TRUE(std::filesystem::exists("sx.int"));
  std::filesystem::copy_file(Data_Dir + "anglesite_sx_from_offsets.pcr", "sx.pcr",
                             std::filesystem::copy_options::overwrite_existing);
  const auto refined = engine_test::run_main_program({"sx"});
  ASSERT_EQ(refined.code, 0) << engine_test::join_lines(refined.console);

  struct Atom {
    std::string label;
    double x, y, z, b;
  };
  const std::vector<Atom> want = {{"Pb", 0.1879, 0.25, 0.1670, 1.2},
                                  {"S", 0.0633, 0.25, 0.6842, 0.6},
                                  {"O1", 0.9079, 0.25, 0.5953, 1.1},
                                  {"O2", 0.1934, 0.25, 0.5427, 1.3},
                                  {"O3", 0.0811, 0.0272, 0.8086, 1.2}};
  std::map<std::string, Atom> got;
  for (const std::string& l : engine_test::file_lines("sx.pcr")) {
    std::istringstream in(l);
    Atom a{};
    std::string type;
    if (in >> a.label >> type >> a.x >> a.y >> a.z >> a.b) got[a.label] = a;
  }
  for (const Atom& w : want) {
    ASSERT_EQ(got.count(w.label), 1u) << w.label;
    const Atom& g = got[w.label];
    EXPECT_NEAR(g.x, w.x, 1.0e-4) << w.label;
    EXPECT_NEAR(g.y, w.y, 1.0e-4) << w.label;
    EXPECT_NEAR(g.z, w.z, 1.0e-4) << w.label;
    EXPECT_NEAR(g.b, w.b, 1.0e-3) << w.label;
  }
  const Lines out = engine_test::file_lines("sx.out");
  const double scale = final_value(out, "Scale1");
  EXPECT_NEAR(scale > 0.0 ? scale : final_value(out, "Scale"), 1.0, 1.0e-4);

  // F2obs of the list are the simulated F2: every F2cal within 1e-5 of its own above 1 % of the strongest, within
  // 1e-5 of the strongest below.
  std::vector<std::pair<double, double>> rows;
  for (const std::string& line : engine_test::lines_after(out, " => F2cal= scale*Corr*F2", 100000)) {
    std::istringstream in(line);
    int h, k, l, ivk, cod;
    double obs, cal;
    if ((in >> h >> k >> l >> ivk >> cod >> obs >> cal) && cod == 1) rows.emplace_back(obs, cal);
  }
  ASSERT_EQ(rows.size(), 742u);
  double strongest = 0.0;
  for (const auto& [obs, cal] : rows) strongest = std::max(strongest, obs);
  for (const auto& [obs, cal] : rows)
    EXPECT_NEAR(cal, obs, obs >= 0.01 * strongest ? 1.0e-5 * obs : 1.0e-5 * strongest) << obs;
}

}  // namespace
