// Propagation vectors of phases without moments: crystal structures (Jbt 0), profile matching (Jbt 2), rigid bodies
// (Jbt 4) and symmetry modes (Jbt 6) list the satellites h + k and -h + k and take their kernels at the satellite's
// own scattering vector; a profile-matching phase refines its vector back from a moved start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::read_text;
using engine_test::replaced;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

const std::string Nacl_Phase_Line = "   2   0   0   0   0   0   0       0.0000   0   0\n";

// The phase's propagation-vector lines (a vector and its codes), after its last pattern's lines: before the plot
// range of the file's end, or at the end of a file without one.
std::string with_vector(std::string text, const std::string& k, const std::string& codes = "0.00 0.00 0.00") {
  const std::string block = "! Propagation vectors:\n" + k + "          Propagation Vector  1\n" + codes + "\n";
  const size_t at = text.find("!  2Th1/TOF1");
  if (at == std::string::npos) return text + block;
  return text.insert(at, block);
}

struct Kind_Case {
  const char* name;
  std::string pcr;                  // the control file, with its vector
  std::string data, data_name;      // the data file and the name the control file (or the job) reads it by
};

// A rigid-body and a symmetry-mode phase with a propagation vector, refused before, run to the end, and their
// rewritten files again (the crystal and profile-matching phases run in the table of formerly refused options).
TEST(Satellites_Crystal, PhaseKindsWithVectorsRunToTheEnd) {
  std::vector<Kind_Case> cases;
  cases.push_back({"Jbt 4",
                   with_vector(replaced(read_text(Data_Dir + "anglesite_rb.pcr"), "   4   0   0   0   0    1213.0000   0   7",
                                        "   4   0   0   0   0    1213.0000   1   7"),
                               "   0.5000000   0.0000000   0.0000000"),
                   std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat", "sat.dat"});
  cases.push_back({"Jbt 6",
                   with_vector(replaced(read_text(Data_Dir + "modes/perovskite_modes.pcr"),
                                        "   4   0   0   6   0   0   2       0.0000   0   0",
                                        "   4   0   0   6   0   0   2       0.0000   1   0"),
                               "   0.0000000   0.0000000   0.5000000"),
                   Data_Dir + "modes/perovskite_modes.dat", "perovskite_modes.dat"});
  for (const Kind_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder folder("satellites_crystal_kinds");
    [&] {
      engine_test::write_file("sat.pcr", c.pcr);
      fs::copy_file(c.data, c.data_name, fs::copy_options::overwrite_existing);
      const Main_Result r = run_main_program({"sat"});
      ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
      ASSERT_FALSE(r.console.empty());
      EXPECT_EQ(r.console.back(), " => END");
      const std::vector<std::string> out = file_lines("sat.out");
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back().substr(0, 21), " => Run finished at: ");
      const Main_Result again = run_main_program({"sat"});
      EXPECT_EQ(again.code, 0) << engine_test::join_lines(again.console);
    }();
  }
}

// The satellites of a crystal phase take the nuclear kernel at H = h + k: a CsCl-type cell (P m -3 m, Na at the
// origin, Cl at the centre, B 1, k = (0.3 0 0)) against the sum over every operator of the group.
TEST(Satellites_Crystal, SatelliteFactorsAreTheKernelsAtHPlusK) {
  Scratch_Folder folder("satellites_crystal_f2");
  std::string text = read_text(Data_Dir + "nacl_n.pcr");
  text = replaced(text, "F m -3 m", "P m -3 m");
  text = replaced(text, Nacl_Phase_Line, "   2   0   0   0   0   0   0       0.0000   1   0\n");
  text = with_vector(text, "   0.3000000   0.0000000   0.0000000");
  engine_test::set_up_job_text(text, "csk");
  // The squared structure factors computed with numpy over the 48 operators of P m -3 m that cctbx lists, with
  // cctbx's neutron lengths (Na 0.363, Cl 0.9577 in 1e-12 cm):
  // |sum_atoms sum_ops Occ b exp(-B s2) exp(2 pi i H.(R r + t))|^2, s2 = |H|^2 / 4a^2, a = 5.635.
  struct Expected {
    float h, k, l, f2;
  };
  const std::vector<Expected> expected = {
      {1.0f, 1.0f, 0.0f, 1.690173f},   // a main reflection: (b_Na + b_Cl)^2 exp(-2 s2)
      {1.3f, 0.0f, 0.0f, 0.038919f},   // (1 0 0) + k
      {-0.7f, 0.0f, 0.0f, 0.039662f},  // -(1 0 0) + k
      {1.3f, 1.0f, 1.0f, 0.037713f},   // (1 1 1) + k
  };
  std::vector<int> found(expected.size(), 0);
  const int total = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(total, 0);
  int satellites = 0;
  for (int j = 1; j <= total; ++j) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    const int iv = D::IHKL(j, 1);
    if (iv != 0) ++satellites;
    const float H = static_cast<float>(dc.h) + (iv != 0 ? 0.3f : 0.0f);
    int hg = 0, hl = 0;
    for (size_t e = 0; e < expected.size(); ++e) {
      const Expected& x = expected[e];
      // Any operator of the cube gives the same F^2: the entry is found by its indices up to their order and signs.
      std::vector<float> a{std::fabs(H), std::fabs(static_cast<float>(dc.k)), std::fabs(static_cast<float>(dc.l))};
      std::vector<float> b{std::fabs(x.h), std::fabs(x.k), std::fabs(x.l)};
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      if (std::fabs(a[0] - b[0]) > 1e-4f || std::fabs(a[1] - b[1]) > 1e-4f || std::fabs(a[2] - b[2]) > 1e-4f) continue;
      if ((iv != 0) != (std::fabs(x.h - std::round(x.h)) > 1e-4f)) continue;
      Vardex_Profile_Calculation::Reflections_Cw(j, 1, hg, hl);
      EXPECT_NEAR(D::FF(j, 1), x.f2, 2e-3f * x.f2) << dc.h << " " << dc.k << " " << dc.l << " ivk " << iv;
      ++found[e];
    }
  }
  engine_test::close_job();
  EXPECT_GT(satellites, 0);
  for (size_t e = 0; e < expected.size(); ++e) EXPECT_GE(found[e], 1) << e;
}

// The satellites of the Fe antiferromagnet (k = (0 0 1/2)) fitted by a profile-matching phase without atoms that
// lists only its satellites (Irf -1): its vector, started at kz = 0.497, comes back to 1/2 within its sigma.
TEST(Satellites_Crystal, ProfileMatchingVectorRefinesBack) {
  Scratch_Folder folder("satellites_crystal_refined");
  const std::string sat = read_text(Data_Dir + "satellite_m.pcr");
  const size_t second = sat.find("Fe magnetic\n");
  ASSERT_NE(second, std::string::npos);
  std::string text = sat.substr(0, second);
  text += "Fe satellites\n!\n!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More\n"
          "   0   0   0   2   0   0   0       0.0000   1   0\n!\n!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
          "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n  -1   7   0   0   0\n"
          "!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
          "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\nP 4/m m m                 <--Space group symbol\n"
          "!-------> Profile Parameters for Pattern #  1\n"
          "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
          "   1.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
          "      0.000      0.000     0.000     0.000     0.000     0.000\n"
          "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
          "   0.100000  -0.150000   0.100000   0.000000   0.030000   0.000000   0.000000    0\n"
          "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
          "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
          "   4.000000   4.000000   3.000000  90.000000  90.000000  90.000000\n"
          "      0.000      0.000      0.000      0.000      0.000      0.000\n"
          "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
          "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
          "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  text = with_vector(text, "   0.0000000   0.0000000   0.4970000", "    0.000000    0.000000   31.000000");
  text += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     150.000       1\n";
  // The nuclear phase's scale (1), the background (2, 4) and kz (3): the magnetic phase's moment is gone.
  engine_test::write_file("satellite_m.dat", read_text(Data_Dir + "satellite_m.dat"));
  engine_test::set_up_job_text(text, "kref", "satellite_m.dat");
  ASSERT_EQ(RD::Run.N_Refined, 4);
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  ASSERT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  const double kz = engine_test::dbl(RD::Restraints(2).Kvec(1).K(3)), su = engine_test::dbl(D::SVALX(3));
  EXPECT_GT(su, 0.0);
  EXPECT_GT(0.003, 4.0 * su);  // the start lay well outside the sigma
  EXPECT_NEAR(kz, 0.5, 2.0 * su);
}

}  // namespace
