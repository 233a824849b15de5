// The generated reflections of the Laue phases, the link of each observation and the wavelength histogram.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace LD = Vardex_Laue_Data;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions;

namespace {

const std::string Dir = std::string(VX_TEST_DATA_DIR) + "/engine/laue/";

struct Phase_Model {
  float a;
  const char* group;
};

// A Laue pattern of 0.8-3.2 A whose reflections are generated for 0.05 <= sin(theta)/lambda <= 0.5.
class Laue_Job {
 public:
  Laue_Job(const std::string& name, const std::vector<Phase_Model>& phases, bool multiphase) : folder_(name) {
    RD::Set_Control_Defaults();
    LD::Reset_Laue_Data_Variables();
    engine_test::allocate_small_arrays(20);
    RD::Run.NPATT = 1;
    RD::Run.Nph = static_cast<int>(phases.size());
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Uni = 10;
    p.Thmin = 0.05f;
    p.Thmax = 0.5f;
    p.Delta_SinT_Lamb = 0.01f;
    p.Spect_Min = 0.8f;
    p.Spect_Max = 3.2f;
    p.Multiphase = multiphase ? RD::L_True : RD::L_False;
    for (int ph = 1; ph <= RD::Run.Nph; ++ph) {
      const Phase_Model& m = phases[static_cast<std::size_t>(ph - 1)];
      RD::Phase_Pattern(ph, 1).Irf = 4;
      RD::Phase_Pattern(ph, 1).Contributes = 1;
      ORVL_Cell_Metrics::Set_Cell_Metrics({m.a, m.a, m.a}, {90.0f, 90.0f, 90.0f}, RD::Phase_Cell(ph));
      ORVL_Crystallographic_Symmetry::Set_SpaceGroup(m.group, RD::Phase(ph).SpG);
    }
    vx::rt::open(Vardex_Constants::Listing_Unit, "laue.out", vx::rt::OpenOptions{});
  }
  ~Laue_Job() {
    vx::rt::close(Vardex_Constants::Listing_Unit);
    engine_test::restore_standard_arrays();
    LD::Reset_Laue_Data_Variables();
  }
  // Reads the file for every phase, then generates and matches; the screen lines of the matching.
  std::vector<std::string> run(const std::string& file) {
    for (int ph = 1; ph <= RD::Run.Nph; ++ph) {
      const auto [last, status] = engine_test::stop_of([&] { LD::Read_Laue_Raw_Intensities(1, ph, {Dir + file}); });
      EXPECT_EQ(status, -1) << last;
    }
    engine_test::Screen_Capture screen;
    LD::Wavelength_Histogram();
    return screen.lines();
  }
  const std::string& path() const { return folder_.path(); }

 private:
  engine_test::Scratch_Folder folder_;
};

}  // namespace

TEST(Wavelength_Histogram, EquivalentsAreMatchedAndTheRestCounted) {
  Laue_Job job("laue_matching", {{5.0f, "I m -3 m"}}, false);
  const std::vector<std::string> screen = job.run("laue_matching_equivalents_unmatched.int");
  // 110 200 211 220 310 222 321 400 411 330 420 332 422: every allowed h k l with h^2 + k^2 + l^2 <= 25 (more
  // than the volume estimate of the list's size gives).
  ASSERT_EQ(LD::Generated_Count(1), 13);
  EXPECT_EQ(LD::Laue_Phase(1), 1);
  EXPECT_EQ(LD::Laue_Phase_Count, 1);
  for (int i = 2; i <= 13; ++i) EXPECT_LE(LD::Generated_Of(1, i - 1).S, LD::Generated_Of(1, i).S) << i;

  const int top = D::MaxREFLX;
  struct Row {
    const char* what;
    int link;
  };
  const Row rows[] = {
      {"1 1 0", 1}, {"0 1 1, its equivalent", 1}, {"2 0 0, outside the range, still matched", 2},
      {"1 0 0, absent: nothing generated", 0}, {"4 4 4, beyond sin(theta)/lambda max", 0},
      {"-1 -1 -2, Friedel equivalent of 2 1 1", 3},
  };
  for (int n = 0; n < 6; ++n) EXPECT_EQ(LD::Laue_Link_Of(top - n, 1), rows[n].link) << rows[n].what;
  EXPECT_EQ(LD::Generated_Of(1, 1).Matched, -1);
  EXPECT_EQ(LD::Generated_Of(1, 4).Matched, 0);
  EXPECT_EQ(LD::Generated_Of(1, 2).Ivk, 0);

  EXPECT_EQ(screen, (std::vector<std::string>{
                        " => Unasigned    reflections:     2",
                        " => Asigned      reflections:     4",
                        " => Non measured reflections:    10",  // 1 1 0 measured twice counts once
                        " => Non measured reflections%   76.923",
                    }));
  EXPECT_EQ(LD::Laue_Obs_Count, 6);
  ASSERT_EQ(LD::Laue_Record_Count(), 6);
  EXPECT_EQ(LD::Laue_Record_Of(1).Flux, 1.0f);
  EXPECT_EQ(LD::Laue_Record_Of(6).Extinction, 1.0f);

  // Lambda_min falls in bin 1, 3.3 (beyond Lambda_max) in bin 100, 1.0 twice in bin 9, 1.5 in 29, 2.0 in 50.
  const std::vector<std::string> file = engine_test::file_lines(job.path() + "/exp_wavelength_histogram.dat");
  ASSERT_EQ(file.size(), 11u);
  EXPECT_EQ(file[0], "     0.80000     0.02424     3.20000  !  Histogram of observed wavelengths");
  EXPECT_EQ(file[1], "       1       0       0       0       0       0       0       0       2       0");
  EXPECT_EQ(file[3], "       0       0       0       0       0       0       0       0       1       0");
  EXPECT_EQ(file[5], "       0       0       0       0       0       0       0       0       0       1");
  EXPECT_EQ(file[10], "       0       0       0       0       0       0       0       0       0       1");
}

// Each phase of a multiphase set takes the observations of its number from the shared range.
TEST(Wavelength_Histogram, MultiphasePatternsMatchEachPhaseOnItsOwn) {
  Laue_Job job("laue_matching_two", {{5.0f, "I m -3 m"}, {4.0f, "P m -3 m"}}, true);
  const std::vector<std::string> screen = job.run("laue_matching_two_phases.int");
  const int top = D::MaxREFLX;
  EXPECT_EQ(LD::Laue_Phase(2), 2);
  EXPECT_EQ(LD::Laue_Link_Of(top, 1), 1);  // 1 1 0 of phase 1
  // Phase 2's 1 0 0 and 1 1 1, among its own reflections (a = 4 A: sin(theta)/lambda 0.125 and 0.2165).
  const LD::Generated_Reflection& g100 = LD::Generated_Of(2, LD::Laue_Link_Of(top - 1, 1));
  const LD::Generated_Reflection& g111 = LD::Generated_Of(2, LD::Laue_Link_Of(top - 2, 1));
  EXPECT_NEAR(g100.S, 0.125f, 1e-5f);
  EXPECT_NEAR(g111.S, 0.2165064f, 1e-5f);
  EXPECT_EQ(std::abs(g111.h) + std::abs(g111.k) + std::abs(g111.l), 3);
  ASSERT_EQ(screen.size(), 8u);
  EXPECT_EQ(screen[1], " => Asigned      reflections:     1");
  EXPECT_EQ(screen[4], " => Unasigned    reflections:     0");
  EXPECT_EQ(screen[5], " => Asigned      reflections:     2");
}

TEST(Wavelength_Histogram, BinsFollowLocate) {
  vx::rt::FVec<float, 100> w{};
  for (int k = 1; k <= 100; ++k) w(k) = static_cast<float>(k);
  struct Case {
    float lambda;
    int bin;
  };
  const Case cases[] = {{0.5f, 1}, {1.0f, 1}, {1.5f, 1}, {2.0f, 1}, {2.01f, 2}, {99.5f, 99}, {100.0f, 100},
                        {250.0f, 100}};
  for (const Case& c : cases) EXPECT_EQ(LD::Locate_Bin(w, 100, c.lambda), c.bin) << c.lambda;
  // An empty wavelength range puts everything in bin 1 or 100.
  vx::rt::FVec<float, 100> flat{};
  EXPECT_EQ(LD::Locate_Bin(flat, 100, 0.0f), 1);
  EXPECT_EQ(LD::Locate_Bin(flat, 100, 1.0f), 100);
}

// A job without a Laue pattern keeps no Laue tables and writes no histogram.
TEST(Wavelength_Histogram, PowderJobsAreLeftAlone) {
  Laue_Job job("laue_matching_powder", {{5.0f, "I m -3 m"}}, false);
  RD::Pattern(1).Uni = 0;
  LD::Wavelength_Histogram();
  EXPECT_EQ(LD::Laue_Phase_Count, 0);
  EXPECT_FALSE(std::filesystem::exists(job.path() + "/exp_wavelength_histogram.dat"));
}
