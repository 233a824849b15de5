// Whole runs of polarised-neutron flipping ratios: the P 1 Fe3+ set made by the engine's own kernel from <j0> 2.0
// and <j2> 0.3 (tools/engine_fixtures/make_flipping_ratio_set.py), refined back from 1.6 and 0.15; the same job
// simulated (Cry 4), its .int file read back and refined from; the spin-density grid of a job with Fou 4.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "sxtal_test_support.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace FR = Vardex_Flipping_Ratio;
namespace RU = ORVL_Reflection_Utilities;
using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;
using sxtal_test::final_value;
using sxtal_test::last_factor;

TEST(Flipping_Ratio_Run, FormFactorWeightsRefineBackFromOffsets) {
  engine_test::Scratch_Folder folder("flipping_ratio_run");
  std::filesystem::copy_file(Data_Dir + "fe3_p1_flip_from_offsets.pcr", "sx.pcr");
  std::filesystem::copy_file(Data_Dir + "sxtal/fe3_p1_flip.int", "sx.int");
  const auto result = engine_test::run_main_program({"sx"});
  ASSERT_EQ(result.code, 0) << (result.console.empty() ? std::string() : result.console.back());
  const Lines out = file_lines("sx.out");
  // The set's five decimals bound what comes back.
  EXPECT_NEAR(final_value(out, "FF1_Fe3"), 2.0, 1.0e-4);
  EXPECT_NEAR(final_value(out, "FF2_Fe3"), 0.3, 5.0e-4);
  const double rflip = last_factor(out, " =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ");
  EXPECT_GE(rflip, 0.0);
  EXPECT_LT(rflip, 0.01);
  EXPECT_LT(last_factor(out, " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = "), 1e-3);
  // Every listed ratio is the observed one, and the list carries the kernel's parts: a nucleus and a moment at work.
  const Lines list = engine_test::lines_after(out, " => Flipping Ratios (I+/I-):", 100000);
  int listed = 0;
  for (const std::string& l : list) {
    std::istringstream in(l);
    int h, k, lidx, ivk, cod;
    double obs, cal, dif, na, nb, ma, mb, y, s, q2;
    if (!(in >> h >> k >> lidx >> ivk >> cod >> obs >> cal >> dif >> na >> nb >> ma >> mb >> y >> s >> q2)) continue;
    ++listed;
    EXPECT_NEAR(cal, obs, 2.0e-4 * obs) << l;
    EXPECT_EQ(y, 1.0) << l;
    EXPECT_GT(ma * ma + mb * mb, 0.0) << l;
    EXPECT_GT(na * na + nb * nb, 0.0) << l;
  }
  EXPECT_EQ(listed, 42);
  // The rewritten control file holds the refined weights and reads back (it replaced the job's file).
  for (const std::string& l : result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  bool rewritten = false;
  for (const std::string& l : file_lines("sx.pcr")) rewritten = rewritten || l.find("     2.00000   0.3000") == 0;
  EXPECT_TRUE(rewritten);
}

// The true model with another flags line (the fixture's: Prf 1).
std::string true_model(const std::string& flags = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0") {
  return engine_test::replaced(engine_test::read_text(Data_Dir + "fe3_p1_flip_true.pcr"),
                               "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0", flags);
}

// The true model as a simulation (Cry 4) in the window up to 2 theta 60 at 0.84 A, beam polarisations 0.95 and 0.9,
// with or without an orientation matrix.
std::string simulation_job(bool ub) {
  std::string text = engine_test::replaced(
      true_model(), "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
      "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0");
  text = engine_test::replaced(text, "  20  0.01  1.00  1.00  1.00  1.00",
                               "   1  0.01  1.00  1.00  1.00  1.00   1.0000  0.0200  60.0000  0.000  0.000");
  text += "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n";
  if (!ub) return text + "  0.84000       2       0   0.95000   0.90000    0\n";
  return text + "  0.84000       2       0   0.95000   0.90000    1\n  0.2100  0.0500  0.0300\n"
                "  0.0000  0.2200  0.0700\n -0.0400  0.0000  0.2000\n";
}

struct Listed_Ratio {
  double obs, cal, q2;
};

std::vector<Listed_Ratio> listed_ratios(const Lines& out) {
  std::vector<Listed_Ratio> rows;
  for (const std::string& l : engine_test::lines_after(out, " => Flipping Ratios (I+/I-):", 100000)) {
    std::istringstream in(l);
    int h, k, lidx, ivk, cod;
    double obs, cal, dif, na, nb, ma, mb, y, s, q2;
    if (in >> h >> k >> lidx >> ivk >> cod >> obs >> cal >> dif >> na >> nb >> ma >> mb >> y >> s >> q2)
      rows.push_back({obs, cal, q2});
  }
  return rows;
}

// Cry 4 with flipping ratios: the .int file carries the kernel's ratios, pseudo-sigma 0.1 and code 1, and the
// polarisations in its header (with UB_mat 0 when there is no matrix, so that the reader does not take them as 1).
// The true model run against the file calculates every ratio back to the file's four decimals, with q from the file
// or from the matrix; the job started off by 20 % and 50 % refines the <j0> and <j2> weights back from it.
TEST(Flipping_Ratio_Run, SimulatedRatiosReadBackAndRefineBack) {
  struct Case {
    bool ub;
    std::vector<std::string> header;
  };
  const Case cases[] = {
      {false,
       {"!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ", "  0.8400       2       0   0.95000   0.90000    0"}},
      {true,
       {"!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ", "  0.8400       2       0   0.95000   0.90000    1",
        "   0.2100   0.0500   0.0300", "   0.0000   0.2200   0.0700", "  -0.0400   0.0000   0.2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ub ? "with an orientation matrix" : "without an orientation matrix");
    engine_test::Scratch_Folder folder(c.ub ? "flipping_simulation_ub" : "flipping_simulation");
    engine_test::write_file("sx.pcr", simulation_job(c.ub));
    const auto simulated = engine_test::run_main_program({"sx"});
    ASSERT_EQ(simulated.code, 0) << engine_test::join_lines(simulated.console);
    EXPECT_TRUE(engine_test::has_line(simulated.console, " =>  Simulation of flipping ratios"));
    const Lines written = file_lines("sx.int");
    ASSERT_GT(written.size(), 3 + c.header.size());
    EXPECT_EQ(written[1], "(3i4,2f13.4,i3,4f8.4)");
    for (size_t i = 0; i < c.header.size(); ++i) EXPECT_EQ(written[2 + i], c.header[i]);
    size_t data = 0;
    bool ratios_vary = false;
    for (size_t i = 3 + c.header.size(); i < written.size(); ++i) {
      std::istringstream in(written[i]);
      int h, k, l, cod;
      double r, sig, y, q;
      ASSERT_TRUE(in >> h >> k >> l >> r >> sig >> cod >> y >> q) << written[i];
      EXPECT_EQ(sig, 0.1);
      EXPECT_EQ(cod, 1);
      EXPECT_EQ(y, 1.0);
      EXPECT_TRUE(c.ub ? (q > 0.0 && q < 1.0) : q == 1.0) << written[i];
      ratios_vary = ratios_vary || std::fabs(r - 1.0) > 0.5;
      ++data;
    }
    EXPECT_GT(data, 100u);
    EXPECT_TRUE(ratios_vary);

    engine_test::write_file("sx.pcr", true_model());
    const auto back = engine_test::run_main_program({"sx"});
    ASSERT_EQ(back.code, 0) << engine_test::join_lines(back.console);
    const std::vector<Listed_Ratio> rows = listed_ratios(file_lines("sx.out"));
    ASSERT_EQ(rows.size(), data);
    bool q_varies = false;
    for (const Listed_Ratio& r : rows) {
      EXPECT_NEAR(r.cal, r.obs, 6.0e-5) << r.obs;
      q_varies = q_varies || r.q2 < 0.99;
    }
    EXPECT_EQ(q_varies, c.ub);

    std::filesystem::copy_file(Data_Dir + "fe3_p1_flip_from_offsets.pcr", "sx.pcr",
                               std::filesystem::copy_options::overwrite_existing);
    const auto refined = engine_test::run_main_program({"sx"});
    ASSERT_EQ(refined.code, 0) << engine_test::join_lines(refined.console);
    const Lines out = file_lines("sx.out");
    EXPECT_NEAR(final_value(out, "FF1_Fe3"), 2.0, 2.0e-4);
    EXPECT_NEAR(final_value(out, "FF2_Fe3"), 0.3, 1.0e-3);
  }
}

template <typename T>
T at(const std::string& bytes, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

// Fou 4 on a flipping-ratio job: the end of the run writes <code>_dens.pgrid, whose head names the map and the cell
// and whose values are the sum over the independent reflections up to sin(theta)/lambda 1 of the phase's magnetic
// structure factors (A + iB)/V exp(2 pi i h.x). Fou 0 writes none.
TEST(Flipping_Ratio_Run, FouFourWritesTheSpinDensityGrid) {
  engine_test::Scratch_Folder folder("flipping_spin_density");
  std::filesystem::copy_file(Data_Dir + "sxtal/fe3_p1_flip.int", "sx.int");
  engine_test::write_file("sx.pcr", true_model());
  const auto without = engine_test::run_main_program({"sx"});
  ASSERT_EQ(without.code, 0) << engine_test::join_lines(without.console);
  EXPECT_FALSE(std::filesystem::exists("sx_dens.pgrid"));

  engine_test::write_file("sx.pcr", true_model("   0   0   1   0   1   0   0   0   0   1   0   0   0   0   4   0   0"));
  const auto result = engine_test::run_main_program({"sx"});
  ASSERT_EQ(result.code, 0) << engine_test::join_lines(result.console);
  EXPECT_TRUE(engine_test::has_line(result.console, " => Generating binary file with calculated spin density ..."));
  std::ifstream in("sx_dens.pgrid", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 4.1 x 4.3 x 4.5 A at 0.2 A: 21, 22 and 23 points, each raised to the power of two 32.
  const int n = 32;
  ASSERT_EQ(bytes.size(), 152u + 4u * n * n * n);
  EXPECT_EQ(at<int32_t>(bytes, 0), 3);
  EXPECT_EQ(bytes.substr(16, 80), std::string("Spin Density Generated by Vardex") + std::string(47, ' ') + "\n");
  EXPECT_EQ(at<int32_t>(bytes, 96), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at<int32_t>(bytes, 112 + 4 * i), n);
  EXPECT_EQ(at<int32_t>(bytes, 124), n * n * n);
  EXPECT_FLOAT_EQ(at<float>(bytes, 128), 4.1f);
  EXPECT_FLOAT_EQ(at<float>(bytes, 136), 4.5f);
  EXPECT_FLOAT_EQ(at<float>(bytes, 140), 90.0f);

  // The direct sum, from the coefficients of the run's phase as the job left it.
  const RD::Phase_Record& ph = RD::Phase(1);
  vx::rt::Vec<RU::Reflection_Record> refl(20000);
  int nr = 0;
  RU::Sorted_Reflection_Records(ph.Cell, ph.SpG, true, 0.0f, 1.0f, "s", nr, refl);
  ASSERT_GT(nr, 100);
  ASSERT_LT(nr, Vardex_Dimensions::MaxREFLX);
  std::vector<std::complex<double>> F;
  double largest = 0.0;  // a map of nothing would agree with any sum
  for (int r = 1; r <= nr; ++r) {
    const vx::rt::V3<float> h{static_cast<float>(refl(r).H(1)), static_cast<float>(refl(r).H(2)),
                              static_cast<float>(refl(r).H(3))};
    vx::rt::FVec<float, 2> polar{}, ab{};
    FR::Spin_Density_Structure_Factor(1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, refl(r).S * refl(r).S, polar, &ab);
    F.emplace_back(ab(1) / ph.Cell->Volume, ab(2) / ph.Cell->Volume);
    largest = std::max(largest, std::abs(F.back()));
  }
  ASSERT_GT(largest, 0.0);
  const int points[][3] = {{0, 0, 0}, {1, 0, 0}, {3, 5, 7}, {16, 16, 16}, {31, 2, 20}};
  for (const auto& p : points) {
    double rho = 0.0;
    for (int r = 1; r <= nr; ++r) {
      const auto& H = refl(r).H;
      const double phi = 2.0 * Vardex_Constants::Pi *
                         (H(1) * p[0] / static_cast<double>(n) + H(2) * p[1] / static_cast<double>(n) +
                          H(3) * p[2] / static_cast<double>(n));
      rho += (F[static_cast<size_t>(r - 1)] * std::complex<double>(std::cos(phi), std::sin(phi))).real();
    }
    const float got = at<float>(bytes, 152 + 4 * static_cast<size_t>(p[0] + n * (p[1] + n * p[2])));
    EXPECT_NEAR(got, rho, 1.0e-6) << p[0] << " " << p[1] << " " << p[2];
  }
}

}  // namespace
