// The routine pairs of the calculation modes against the general pair, point by point: the same calculated
// pattern and the same derivatives of every refined parameter for the jobs each pair admits, forced on whatever
// the selection gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
using engine_test::Data_Dir;
using engine_test::read_text;

// The text with the first occurrence of what replaced by by (which must be there).
std::string replaced(std::string text, const std::string& what, const std::string& by) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

// The number of refined parameters of the NaCl job below.
int nacl_refined(int npr, bool two_phases) { return (npr == 5 ? 14 : 16) + (two_phases ? 1 : 0); }

// The refinement code of parameter number m.
std::string code_of(int m) { return std::to_string(m) + "1.00"; }

// The NaCl job with the profile npr, its asymmetry below 60 degrees, the shape, X, Asy1 and the axial profiles'
// S_L and D_L refined too (on the asymmetry line for the TCH, on the additional shape line for profile 12), and
// one more phase (a cell of 5.70, its scale refined) when two_phases.
std::string nacl_job(int npr, int jtyp, bool two_phases) {
  std::string t = read_text(Data_Dir + "nacl_n.pcr");
  t = replaced(t, "   11    !Number of refined parameters",
               "   " + std::to_string(nacl_refined(npr, two_phases)) + "    !Number of refined parameters");
  t = replaced(t, "  80.000  8.0000  0.0000  0.0000   0.00 ", "  80.000  8.0000  0.0000  0.0000  60.00 ");
  t = replaced(t, "   0   7   0   0   0\n", "   0  " + std::to_string(npr) + "   " + std::to_string(jtyp) + "   0   0\n");
  t = replaced(t, "   2.0000       0.0000   0.00000", "   2.0000       0.3000   0.00000");
  t = replaced(t, "     61.000      0.000", "     61.000    121.000");
  t = replaced(t, "0.120000   0.000000   0.050000", "0.120000   0.010000   0.050000");
  const int x_number = npr == 5 ? 14 : 16;
  t = replaced(t, "91.000      0.000    101.000", "91.000    " + code_of(x_number) + "0    101.000");
  t = replaced(t, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00",
               "  0.00000  0.00000  0.05000  0.00000  0.00000  0.00000  0.02000  0.01000\n     0.00     0.00   131.00");
  if (npr == 7) t = replaced(t, "     0.00     0.00     0.00\n!  2Th1", "     0.00   141.00   151.00\n!  2Th1");
  if (npr == 12) t = replaced(t, "     0.00\n!  2Th1", "     0.00\n  0.02000   141.00  0.01000   151.00\n!  2Th1");
  if (two_phases) {
    const size_t from = t.find("!-------------------------------------------------------------------------------\n!  Data for PHASE");
    const size_t to = t.find("!  2Th1/TOF1");
    std::string second = t.substr(from, to - from);
    // Fixed but for its scale, which no other parameter shares.
    // Longer codes first: 141.00 holds 41.00.
    for (const char* code : {"131.00", "141.000", "151.000", "141.00", "151.00", "121.000", "161.000", "101.000", "111.000", "41.00",
                             "51.00", "71.000", "81.000", "91.000"}) {
      const std::string z = std::string(std::string(code).size() - 4, ' ') + "0.00";
      for (size_t at = second.find(code); at != std::string::npos; at = second.find(code)) second.replace(at, z.size(), z);
    }
    second = replaced(second, "     61.000", "    " + code_of(nacl_refined(npr, true)) + "0");
    second = replaced(second, "   5.635000   5.635000   5.635000", "   5.700000   5.700000   5.700000");
    second = replaced(second, "   2.0000 ", "   1.2000 ");
    t.insert(to, second);
    t = replaced(t, "   1   0   1   0   0   0   0\n", "   2   0   1   0   0   0   0\n");
  }
  return t;
}

// The PbSO4 job (X-rays, two wavelengths, 16 parameters with a position and Asy1) on a flat pattern of its range.
void write_pbso4_job(const std::string& code) {
  engine_test::write_file(code + ".pcr", read_text(Data_Dir + "pbso4_pnma.pcr"));
  std::string data = "  10.000   0.020 120.000  flat counts\n";
  for (int i = 1; i <= 5501; ++i) data += i % 10 == 0 ? "  100.0\n" : "  100.0";
  engine_test::write_file(code + ".dat", data + "\n");
}

struct Point_Run {
  std::vector<float> yc;                  // by point
  std::vector<std::vector<float>> deriv;  // by point, the refined parameters' entries
};

// The point loop of a refinement in calculation mode mode: each reflection prepared before its first point.
Point_Run point_loop(int mode) {
  RD::Calc_Mode(1) = mode;
  const int npts = RD::Pattern(1).NPTS, npar = RD::Run.N_Refined;
  Point_Run r;
  r.yc.assign(static_cast<size_t>(npts) + 1, 0.0f);
  r.deriv.assign(static_cast<size_t>(npts) + 1, std::vector<float>(static_cast<size_t>(npar) + 1, 0.0f));
  int prepared = 0, hg = 0, hl = 0;
  for (int i = 1; i <= npts; ++i) {
    D::YC(i, 1) = 0.0f;
    const VO::KR_Code w = D::KR(i, 1);
    if (w == D::MaxREFLX) continue;
    const int first = VO::First_Refl(w, D::MaxREFLX), last = VO::Last_Refl(w, D::MaxREFLX);
    if (first == 0 || last == 0) continue;
    PC::Set_Point_Reflections(1, first, last);
    while (prepared < last) PC::Reflections_Cw_Mode(++prepared, 1, hg, hl);
    PC::Calc_Yi_Cw_Mode(i, 1, D::TXV(i, 1));
    r.yc[static_cast<size_t>(i)] = D::YC(i, 1);
    for (int p = 1; p <= npar; ++p) r.deriv[static_cast<size_t>(i)][static_cast<size_t>(p)] = D::DERIV(p);
  }
  PC::Flush_Normal_Equations();
  RD::Calc_Mode(1) = 0;
  return r;
}

// Every point's value within 1e-5 of the general one relative to it (and to a thousandth of the peak: the pairs'
// structure factors take the group's closed forms, whose rounding differs from the operator sums' by a few units
// of the last place of the strongest reflections, so that the tails of the weakest differ in their fifth digit), every
// derivative within 1e-4 of the general one relative to the largest the parameter takes over the pattern; and
// the derivatives of all but the parameters the profile has no use for not zero, so that the comparison covers them.
void expect_same(const Point_Run& ours, const Point_Run& ref, const std::string& what, size_t idle = 1) {
  const float peak = *std::max_element(ref.yc.begin(), ref.yc.end());
  ASSERT_GT(peak, 0.0f) << what;
  int bad = 0;
  for (size_t i = 1; i < ref.yc.size() && bad < 5; ++i) {
    const float tol = 1.0e-5f * std::max(std::fabs(ref.yc[i]), 1.0e-3f * peak);
    if (std::fabs(ours.yc[i] - ref.yc[i]) > tol) {
      ++bad;
      ADD_FAILURE() << what << ": point " << i << " ours " << ours.yc[i] << " general " << ref.yc[i];
    }
  }
  const size_t npar = ref.deriv.empty() ? 0 : ref.deriv[0].size() - 1;
  size_t moving = 0;
  for (size_t p = 1; p <= npar; ++p) {
    float big = 0.0f;
    for (size_t i = 1; i < ref.deriv.size(); ++i) big = std::max(big, std::fabs(ref.deriv[i][p]));
    if (big > 0.0f) ++moving;
    for (size_t i = 1; i < ref.deriv.size() && bad < 5; ++i) {
      if (std::fabs(ours.deriv[i][p] - ref.deriv[i][p]) <= 1.0e-4f * big) continue;
      ++bad;
      ADD_FAILURE() << what << ": parameter " << p << " at point " << i << " ours " << ours.deriv[i][p]
                    << " general " << ref.deriv[i][p];
    }
  }
  // At most the shape or Y is idle (and whatever else a job's profile cannot use).
  EXPECT_GE(moving + idle, npar) << what;
}

// The modulated job with its scale, a Biso, the cell's a, U and a wave amplitude of Pb refined.
std::string modulated_refined(std::string t) {
  t = replaced(t, "    0    !Number of refined parameters", "    5    !Number of refined parameters");
  t = replaced(t, "   4.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n      0.000",
               "   4.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n     11.000");
  t = replaced(t, "0.30000   0.50000   1.00000   0   1\n                 0.00      0.00      0.00      0.00",
               "0.30000   0.50000   1.00000   0   1\n                 0.00      0.00      0.00     21.00");
  t = replaced(t, "90.000000  90.000000  90.000000\n      0.000", "90.000000  90.000000  90.000000\n     31.000");
  t = replaced(t, "    0\n      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n!     a",
               "    0\n     41.000      0.000      0.000      0.000      0.000      0.000      0.000\n!     a");
  t = replaced(t, "0.10000   1   1\n       0.00", "0.10000   1   1\n      51.00");
  return t;
}

class Mode_Pairs : public ::testing::Test {
 protected:
  void set_up(const std::string& control, const std::string& code, const std::string& data = "nacl_n.dat") {
    folder_ = std::make_unique<engine_test::Scratch_Folder>("modes_" + code);
    if (control.empty()) {
      write_pbso4_job(code);
      ASSERT_EQ(engine_test::read_and_set_up_job(code), 0);
    } else {
      engine_test::write_job_files(control, code, data);
      // Under the name the control file gives it.
      engine_test::write_file(std::filesystem::path(data).filename().string(), read_text(Data_Dir + data));
      ASSERT_EQ(engine_test::read_and_set_up_job(code), 0);
    }
    // The background refined with the profile: its derivatives are compared too.
    PC::Set_Pattern_Kind_Flags(1, false, true, false, false);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  }
  void TearDown() override {
    RD::Calc_Mode(1) = 0;
    engine_test::close_job();
    folder_.reset();
  }
  std::unique_ptr<engine_test::Scratch_Folder> folder_;
};

// The pair of modes 1 and 5 on every profile it takes, X-rays and neutrons, with the asymmetry of the two
// functions and axial divergence; with two phases; and PbSO4 with two wavelengths.
TEST_F(Mode_Pairs, ModesOneAndFiveGiveTheGeneralPattern) {
  struct Case {
    const char* what;
    int npr, jtyp, mode;
    bool two_phases;
  };
  const Case cases[] = {
      {"pseudo-Voigt, X-rays", 5, 0, 5, false},
      {"TCH, neutrons", 7, 1, 1, false},
      {"axial pseudo-Voigt, X-rays", 12, 0, 5, false},
      {"TCH, two phases", 7, 0, 5, true},
      {"pseudo-Voigt, two phases", 5, 1, 1, true},
  };
  for (const Case& c : cases) {
    set_up(nacl_job(c.npr, c.jtyp, c.two_phases), "nacl_mode");
    ASSERT_EQ(RD::Run.N_Refined, nacl_refined(c.npr, c.two_phases)) << c.what;
    const Point_Run ref = point_loop(0);
    const Point_Run ours = point_loop(c.mode);
    expect_same(ours, ref, c.what);
    TearDown();
  }
  set_up("", "pbso4_set2");
  ASSERT_EQ(RD::Run.N_Refined, 16);
  expect_same(point_loop(5), point_loop(0), "PbSO4, mode 5");
}

// The pseudo-Voigt pair of modes 10 and above on the TCH jobs: NaCl with axial divergence, alone and with a second
// phase, and PbSO4 with two wavelengths.
TEST_F(Mode_Pairs, ModesTenAndAboveGiveTheGeneralPattern) {
  struct Case {
    const char* what;
    int jtyp, mode;
    bool two_phases;
  };
  const Case cases[] = {
      {"NaCl, X-rays", 0, 15, false},
      {"NaCl, neutrons", 1, 11, false},
      {"NaCl, two phases", 0, 10, true},
  };
  for (const Case& c : cases) {
    set_up(nacl_job(7, c.jtyp, c.two_phases), "nacl_pv");
    const Point_Run ref = point_loop(0);
    expect_same(point_loop(c.mode), ref, c.what);
    TearDown();
  }
  set_up("", "pbso4_mode");
  ASSERT_EQ(RD::Run.N_Refined, 16);
  expect_same(point_loop(15), point_loop(0), "PbSO4, mode 15");
}

// The pair keeps the kernels of magnetic phases, by symmetry operators, with the satellites of a propagation
// vector, in the user's conical model and given by their magnetic group, and of rigid bodies, symmetry modes and
// modulated structures.
TEST_F(Mode_Pairs, ModesTenAndAboveKeepTheMagneticAndRigidBodyKernels) {
  struct Case {
    const char* what;
    const char* job;
    const char* data;
    size_t idle = 1;
    std::string (*refined)(std::string) = nullptr;  // the job's parameters to refine, where it refines none
  };
  // A refined propagation vector moves its satellites' positions and intensity factors, which the pair follows as
  // the general one does; those jobs' profiles leave two parameters idle.
  const Case cases[] = {
      {"magnetic phase by operators", "mnf2_m_ops.pcr", "mnf2_m.dat"},
      {"magnetic satellites", "satellite_m.pcr", "satellite_m.dat"},
      {"conical model", "cone_m.pcr", "cone_m.dat"},
      {"satellites with a refined propagation vector", "derivatives/satellite_k.pcr", "satellite_m.dat", 2},
      {"conical model with a refined propagation vector", "derivatives/cone_k.pcr", "cone_m.dat", 2},
      {"rigid body", "anglesite_rb_start.pcr", "anglesite_x.dat"},
      {"magnetic group", "mnf2_m_group.pcr", "mnf2_m.dat"},
      {"symmetry modes", "modes/perovskite_modes.pcr", "modes/perovskite_modes.dat"},
      {"modulated structure", "modulated_wave_n.pcr", "modulated_wave_n.dat", 1, modulated_refined},
  };
  for (const Case& c : cases) {
    const std::string job = read_text(Data_Dir + c.job);
    set_up(c.refined != nullptr ? c.refined(job) : job, "kernels", c.data);
    ASSERT_GT(RD::Run.N_Refined, 0) << c.what;
    const Point_Run ref = point_loop(0);
    expect_same(point_loop(10), ref, c.what, c.idle);
    TearDown();
  }
}

// Both pairs take the instrument's widths of a resolution file and the phase's own zero and displacement as the
// general pair does: NaCl with its resolution file and a refined phase shift, with the TCH and the pseudo-Voigt.
TEST_F(Mode_Pairs, ResolutionFileAndPhaseShiftAsGeneral) {
  struct Case {
    const char* what;
    int npr;
    std::vector<int> modes;
  };
  const Case cases[] = {{"TCH", 7, {5, 15}}, {"pseudo-Voigt", 5, {5}}};
  for (const Case& c : cases) {
    std::string t = read_text(Data_Dir + "nacl_n_irf1.pcr");
    t = replaced(t, "   12    !Number of refined parameters", "   14    !Number of refined parameters");
    t = replaced(t, "   0   7   0   0   0\n", "   0   " + std::to_string(c.npr) + "   0   0   1\n");
    // The phase's zero and cos-displacement follow its asymmetry line.
    t = replaced(t, "!  2Th1/TOF1", "  0.02000  0.01000  0.00000\n   131.00   141.00     0.00\n!  2Th1/TOF1");
    folder_ = std::make_unique<engine_test::Scratch_Folder>("modes_irf");
    engine_test::write_file("nacl_n_irf_res1.irf", read_text(Data_Dir + "nacl_n_irf_res1.irf"));
    engine_test::write_job_files(t, "nacl_irf");
    ASSERT_EQ(engine_test::read_and_set_up_job("nacl_irf"), 0) << c.what;
    ASSERT_EQ(RD::Run.N_Refined, 14) << c.what;
    ASSERT_GT(D::GGI(1, 1), 0.0f) << c.what;
    ASSERT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::Zero_Ph), 0.02f) << c.what;
    PC::Set_Pattern_Kind_Flags(1, false, true, false, false);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
    const Point_Run ref = point_loop(0);
    for (int mode : c.modes) expect_same(point_loop(mode), ref, std::string(c.what) + ", mode " + std::to_string(mode));
    TearDown();
  }
}

// A refinement in each mode (the NaCl job with the TCH profile and with the pseudo-Voigt of eta 0.5, on counts with
// noise) reaches the general mode's values within a tenth of their standard deviations.
TEST_F(Mode_Pairs, RefinementsInEachModeConvergeAlike) {
  struct Case {
    const char* what;
    const char* job;
    std::vector<int> modes;
  };
  const Case cases[] = {{"TCH", "nacl_n.pcr", {5, 15}}, {"pseudo-Voigt", "nacl_n_pv05.pcr", {1, 5}}};
  for (const Case& c : cases) {
    std::vector<float> value0, sigma0;
    for (int mode : std::vector<int>{0, c.modes[0], c.modes[1]}) {
      set_up(read_text(Data_Dir + c.job), "nacl_refine", "nacl_n_noisy.dat");
      RD::Calc_Mode(1) = mode;
      ASSERT_EQ(engine_test::run_cycles().status, -1) << c.what << " mode " << mode;
      const int npar = RD::Run.N_Refined;
      for (int j = 1; j <= npar; ++j) {
        if (mode == 0) {
          EXPECT_GT(D::SVALX(j), 0.0f) << c.what << " parameter " << j;
          value0.push_back(D::VALX(j));
          sigma0.push_back(D::SVALX(j));
          continue;
        }
        const size_t u = static_cast<size_t>(j - 1);
        EXPECT_LE(std::fabs(D::VALX(j) - value0[u]), 0.1f * sigma0[u])
            << c.what << " mode " << mode << " parameter " << j << ": " << D::VALX(j) << " against " << value0[u]
            << " (sigma " << sigma0[u] << ")";
      }
      TearDown();
    }
  }
}

// A profile the pair of modes 1 and 5 has no branch for stops the run, whichever routine of the pair meets it.
TEST_F(Mode_Pairs, AProfileWithoutBranchInModeFiveStops) {
  set_up(nacl_job(7, 0, false), "nacl_illegal");
  RD::Phase_Pattern(1, 1).Npr = 0;
  RD::Calc_Mode(1) = 5;
  const auto [line, status] = engine_test::stop_of([] {
    int hg = 0, hl = 0;
    PC::Reflections_Cw_Mode(1, 1, hg, hl);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, " =>  Illegal profile function request");
  RD::Phase_Pattern(1, 1).Npr = 7;
}

}  // namespace
