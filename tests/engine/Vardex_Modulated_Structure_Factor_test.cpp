// Commensurately modulated phases: the atom lines with their wave terms and shift matrices (and the refused
// ones), the supercell, F^2 at every main and satellite reflection against cctbx's explicit tripled cell, the
// derivatives against central differences, the waves refined back from half their amplitudes, and the magnetic
// part following its moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "reader_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MW = Vardex_Modulated_Structure_Factor;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::read_text;
using engine_test::replaced;
using vx::rt::V3;

const std::string Job = "modulated_wave_n.pcr";
const std::string Data = "modulated_wave_n.dat";

// The Pb and O wave lines of the fixture, and their code lines.
const std::string Pb_Wave = "    0.12000   0.00000   0.05000   0.00000   0.08000   0.00000   0.10000   1   1\n";
const std::string O_Wave = "    0.00000   0.10000   0.00000   0.06000   0.00000   0.04000   0.00000   1   1\n";
const std::string Zero_Codes = "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";

std::string job_text() { return read_text(Data_Dir + Job); }

void write_job(const std::string& control) {
  engine_test::write_file("job.pcr", control);
  engine_test::write_file("job.dat", read_text(Data_Dir + Data));
  engine_test::write_file(Data, read_text(Data_Dir + Data));
}

int read_only(const std::string& control) {
  write_job(control);
  return engine_test::read_job_control_file("job", "reader.txt");
}

// The reader's error lines after a refused file, then its screen.
std::string reader_screen() {
  std::string s;
  for (int i = 1; i <= ORVL_Text_Tools::Input_Error_Lines.count; ++i)
    s += ORVL_Text_Tools::Input_Error_Lines.lines(i).trimmed() + "\n";
  return s + read_text("reader.txt");
}

// The scattering vector of entry k of pattern 1: its indices plus its propagation vector.
V3<float> scattering_vector(int k) {
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, 1));
  V3<float> x{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  const int iv = D::IHKL(k, 1);
  if (iv >= 1)
    for (int c = 1; c <= 3; ++c) x(c) += RD::Restraints(1).Kvec(iv).K(c);
  return x;
}

float s2_of(const V3<float>& x) {
  const auto& cell = RD::Phase_Pattern(1, 1).Cell;
  return 0.25f * (x(1) * x(1) / (cell(1) * cell(1)) + x(2) * x(2) / (cell(2) * cell(2)) +
                  x(3) * x(3) / (cell(3) * cell(3)));
}

double strf_at(int k, const V3<float>& x) {
  const RD::Phase_Record& ph = RD::Phase(1);
  float f2 = 0.0f;
  MW::Strf_Modulated(1, k, 1, ph.Nsym, ph.Nat, 0, ph.Cen, x, s2_of(x), f2);
  return dbl(f2);
}

double strf(int k) { return strf_at(k, scattering_vector(k)); }

// Pb's imaginary scattering length in the pattern (the cctbx table of the mates apart gives it 3 fm).
void set_pb_fpp(float fpp) { RD::Pattern(1).Scat(Vardex_Scattering_Data::Atom_Species(1, 1)).Value2 = fpp; }

// ------------------------------------------------------------------------------------------------ reading

TEST(Read_Modulated_Atoms, TermsShiftMatricesAndTheirNumbers) {
  engine_test::Scratch_Folder dir("mod_read");
  ASSERT_EQ(read_only(job_text()), 0) << reader_screen();
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.DepMat, 1);
  EXPECT_EQ(ph.MagMat, 1);
  EXPECT_EQ(ph.DepM(1, 1).Rot, 1);
  const RD::Control_Atom_Record& pb = RD::Atoms(1);
  EXPECT_EQ(pb.Atom.trimmed(), "Pb");
  EXPECT_EQ(pb.N_Terms, 1);
  EXPECT_EQ(pb.Dep(1), 1);
  EXPECT_EQ(pb.Dvek(1), 1);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Wave(1, 1)), 0.12f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Wave(1, 5)), 0.08f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Wave(1, 7)), 0.10f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(RD::atom::Wave(1, 2)), 0.10f);
}

TEST(Read_Modulated_Atoms, RefusesTermsTheTablesCannotHold) {
  engine_test::Scratch_Folder dir("mod_broken");
  const std::string pb_line = "Pb   PB     0   0   0.10000   0.20000   0.30000   0.50000   1.00000   0   1\n";
  struct Case {
    std::string from, to, message;
  };
  const std::vector<Case> cases = {
      {pb_line, replaced(pb_line, "0   1\n", "0   7\n"), "Number of modulation terms of atom Pb out of range 0 to 6"},
      {Pb_Wave, replaced(Pb_Wave, "1   1\n", "1   2\n"), "Propagation vector (Dvek) of term 1 of atom Pb out of range 1 to 1"},
      {Pb_Wave, replaced(Pb_Wave, "1   1\n", "2   1\n"), "Atomic shift matrix (Dep) of term 1 of atom Pb out of range 0 to 1"},
  };
  for (const Case& c : cases) {
    const int err = read_only(replaced(job_text(), c.from, c.to));
    EXPECT_EQ(err, 100) << c.message;
    EXPECT_NE(reader_screen().find(c.message), std::string::npos) << c.message << "\n" << reader_screen();
  }
}

// ------------------------------------------------------------------------------------------------ supercell

TEST(Modulated_Supercell, SmallestMultipleNearAnIntegerPerAxis) {
  engine_test::Scratch_Folder dir("mod_cell");
  ASSERT_EQ(read_only(job_text()), 0) << reader_screen();
  struct Case {
    std::vector<V3<float>> k;
    V3<int> n;
  };
  const std::vector<Case> cases = {
      {{{0.3333333f, 0.0f, 0.0f}}, {3, 1, 1}},
      {{{0.5f, 0.0f, 0.0f}}, {2, 1, 1}},
      {{{0.0125f, 0.0f, 0.0f}}, {80, 1, 1}},
      {{{0.6667f, 0.25f, 1.0f}}, {3, 4, 1}},
      {{{0.3333333f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.25f}}, {3, 1, 4}},
  };
  for (const Case& c : cases) {
    RD::Phase(1).Nvk = static_cast<int>(c.k.size());
    for (size_t i = 0; i < c.k.size(); ++i) {
      for (int j = 1; j <= 3; ++j) RD::Restraints(1).Kvec(static_cast<int>(i) + 1).K(j) = c.k[i](j);
      RD::Atoms(1 + static_cast<int>(i)).Dvek(1) = static_cast<int>(i) + 1;
    }
    V3<int> n{};
    ASSERT_TRUE(MW::Supercell(1, n)) << c.k[0](1);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(n(j), c.n(j)) << c.k[0](1) << " axis " << j;
  }
  // A vector only the moments follow does not enlarge it.
  RD::Atoms(1).Dvek(1) = 1;
  RD::Atoms(2).Dvek(1) = 1;
  RD::Atoms(1).Dep(1) = 0;
  RD::Atoms(2).Dep(1) = 0;
  V3<int> n{};
  ASSERT_TRUE(MW::Supercell(1, n));
  EXPECT_EQ(n(1) * n(2) * n(3), 1);
}

TEST(Modulated_Supercell, NoneUpToAThousandCellsStopsTheSetUp) {
  engine_test::Scratch_Folder dir("mod_nocell");
  // 1/997 and 1/991 need 997 and 991 cells: together 988027.
  std::string text = replaced(job_text(), "   2   0   0  15   1   0   0       0.0000   1   0",
                              "   2   0   0  15   1   0   0       0.0000   2   0");
  text = replaced(text, "   0.3333333   0.0000000   0.0000000          Propagation Vector  1\n      0.000000      0.000000      0.000000\n",
                  "   0.0010030   0.0000000   0.0000000          Propagation Vector  1\n      0.000000      0.000000      0.000000\n"
                  "   0.0010091   0.0000000   0.0000000          Propagation Vector  2\n      0.000000      0.000000      0.000000\n");
  text = replaced(text, O_Wave, replaced(O_Wave, "1   1\n", "1   2\n"));
  write_job(text);
  ASSERT_EQ(engine_test::read_job_control_file("job", "reader.txt"), 0) << reader_screen();
  const auto [line, status] = engine_test::stop_of([] { Vardex_Setup::Treat_Control_Content(); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(line.find("No commensurate supercell (up to 1000 cells along an axis) for axis 1 of phase 1"),
            std::string::npos)
      << line;
}

// ------------------------------------------------------------------------------------------------ values

std::map<std::tuple<int, int, int>, double> cctbx_table(const std::string& file = "modulated_wave_cctbx_f2.txt") {
  std::map<std::tuple<int, int, int>, double> t;
  std::ifstream in(Data_Dir + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int h = 0, k = 0, l = 0;
    double f2 = 0.0;
    s >> h >> k >> l >> f2;
    t[{h, k, l}] = f2;
  }
  return t;
}

// The same phase with Cen 2 and no magnetic matrices: each displaced atom and its image under the centre.
std::string centric_text() {
  const std::string s = "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n";
  const std::string m = "   1   0   0   0   1   0   0   0   1    0.000000\n";
  return replaced(replaced(job_text(), "   1   1   1   1   1\n", "   1   2   1   1   0\n"), s + m + m, s + m);
}

void compare_with_cctbx(const std::string& text, const std::string& table_file) {
  write_job(text);
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  const auto table = cctbx_table(table_file);
  ASSERT_GT(table.size(), 500u);
  int mains = 0, satellites = 0;
  for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl; ++k) {
    const V3<float> x = scattering_vector(k);
    const int H = static_cast<int>(std::lround(3.0 * dbl(x(1))));
    const int K = static_cast<int>(std::lround(dbl(x(2)))), L = static_cast<int>(std::lround(dbl(x(3))));
    auto it = table.find({H, K, L});
    if (it == table.end()) it = table.find({-H, -K, -L});
    ASSERT_NE(it, table.end()) << H << " " << K << " " << L;
    const double ours = strf(k), ref = it->second;
    EXPECT_NEAR(ours, ref, 1e-4 * ref + 1e-6) << "(" << H << "/3 " << K << " " << L << ")";
    (D::IHKL(k, 1) == 0 ? mains : satellites) += 1;
  }
  EXPECT_GT(mains, 50);
  EXPECT_GT(satellites, 100);
  engine_test::close_job();
}

TEST(Strf_Modulated, EveryMainAndSatelliteReflectionMatchesTheExplicitTripledCell) {
  engine_test::Scratch_Folder dir("mod_cctbx");
  compare_with_cctbx(job_text(), "modulated_wave_cctbx_f2.txt");
}

TEST(Strf_Modulated, CentricPhaseAddsTheImageOfEveryDisplacedAtomUnderTheCentre) {
  engine_test::Scratch_Folder dir("mod_centric");
  const std::string text = centric_text();
  ASSERT_NE(text, job_text());
  compare_with_cctbx(text, "modulated_wave_centric_cctbx_f2.txt");
  ASSERT_EQ(read_only(text), 0);
  EXPECT_EQ(RD::Phase(1).Cen, 2);
}

// Integrated intensities of the Friedel mates apart (|Irf| 4, |ipow| < 2) take |F(h)|^2 of the one reflection;
// otherwise the mean of the mates. Pb scatters with an imaginary part, so that the mates differ.
TEST(Strf_Modulated, FriedelMatesApartMatchTheTripledCellOneByOne) {
  engine_test::Scratch_Folder dir("mod_friedel");
  write_job(job_text());
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  set_pb_fpp(0.3f);
  const auto table = cctbx_table("modulated_wave_anomalous_cctbx_f2.txt");
  const auto ref = [&](const V3<float>& x) {
    const auto it = table.find({static_cast<int>(std::lround(3.0 * dbl(x(1)))), static_cast<int>(std::lround(dbl(x(2)))),
                                static_cast<int>(std::lround(dbl(x(3))))});
    return it == table.end() ? -1.0 : it->second;
  };
  struct Case {
    int irf, ipow;
    bool apart;
  };
  const std::vector<Case> cases = {{4, 0, true}, {-4, 1, true}, {4, 2, false}, {0, 0, false}};
  int differing = 0;
  for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl; ++k) {
    const V3<float> x = scattering_vector(k), mx{-x(1), -x(2), -x(3)};
    const double plus = ref(x), minus = ref(mx);
    ASSERT_GE(plus, 0.0) << x(1) << " " << x(2) << " " << x(3);
    ASSERT_GE(minus, 0.0);
    if (std::fabs(plus - minus) > 0.01 * plus) ++differing;
    for (const Case& c : cases) {
      RD::Phase_Pattern(1, 1).Irf = c.irf;
      RD::Run.ipow = c.ipow;
      // Irf -4 adds the structure factors read with the reflections: none here.
      D::ASFA(k, 1) = 0.0f;
      D::BSFA(k, 1) = 0.0f;
      const double a = strf_at(k, x), b = strf_at(k, mx);
      const double ea = c.apart ? plus : 0.5 * (plus + minus), eb = c.apart ? minus : ea;
      EXPECT_NEAR(a, ea, 1e-4 * ea + 1e-6) << "Irf " << c.irf << " ipow " << c.ipow << " reflection " << k;
      EXPECT_NEAR(b, eb, 1e-4 * eb + 1e-6) << "Irf " << c.irf << " ipow " << c.ipow << " mate of " << k;
    }
  }
  EXPECT_GT(differing, 100);
  RD::Phase_Pattern(1, 1).Irf = 0;
  RD::Run.ipow = 0;
  engine_test::close_job();
}

}  // namespace

namespace {

const std::string Pb_Line = "Pb   PB     0   0   0.10000   0.20000   0.30000   0.50000   1.00000   0   1\n";
const std::string Atom_Codes = "                 0.00      0.00      0.00      0.00      0.00\n";

std::string with_refined(std::string text, const std::string& count, const std::string& pb_codes,
                         const std::string& pb_wave, const std::string& pb_wave_codes, const std::string& o_wave,
                         const std::string& o_wave_codes) {
  text = replaced(text, "    0    !Number of refined parameters", count + "    !Number of refined parameters");
  text = replaced(text, Pb_Line + Atom_Codes, Pb_Line + pb_codes);
  text = replaced(text, Pb_Wave + Zero_Codes, pb_wave + pb_wave_codes);
  text = replaced(text, O_Wave + Zero_Codes, o_wave + o_wave_codes);
  return text;
}

// Main reflections and satellites (h + k and -h + k) off the axes.
std::vector<int> sample_reflections() {
  std::vector<int> picked;
  int mains = 0, satellites = 0;
  for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl && picked.size() < 9; ++k) {
    const V3<float> x = scattering_vector(k);
    if (std::fabs(x(2)) < 0.5f || std::fabs(x(3)) < 0.5f) continue;
    int& count = D::IHKL(k, 1) == 0 ? mains : satellites;
    if (count >= (D::IHKL(k, 1) == 0 ? 3 : 6)) continue;
    ++count;
    picked.push_back(k);
  }
  return picked;
}

TEST(Strf_Modulated, DerivativesEqualCentralDifferencesTimesTheMultiplier) {
  engine_test::Scratch_Folder dir("mod_deriv");
  // Pb's position, Biso, occupancy and every value of its wave (the phase at half its multiplier), O's wave.
  const std::string text = with_refined(
      job_text(), "   19", "                11.00     21.00     31.00     41.00     51.00\n", Pb_Wave,
      "      61.00     71.00     81.00     91.00    101.00    111.00    120.50\n", O_Wave,
      "     131.00    141.00    151.00    161.00    171.00    181.00    191.00\n");
  write_job(text);
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  ASSERT_EQ(RD::Run.N_Refined, 19);
  struct Slot {
    int row, col;
  };
  std::vector<Slot> slots(20, Slot{0, 0});
  for (int row = 1; row <= 2; ++row)
    for (int col = 1; col <= D::NAT_P; ++col)
      if (RD::Atoms(row).Num(col) > 0) slots[static_cast<size_t>(RD::Atoms(row).Num(col))] = {row, col};
  const std::vector<int> picked = sample_reflections();
  ASSERT_EQ(picked.size(), 9u);
  // Real scattering, Pb with an imaginary part, and the same with the Friedel mates apart.
  struct Setting {
    float fpp;
    int irf;
  };
  for (const Setting& setting : {Setting{0.0f, 0}, Setting{0.3f, 0}, Setting{0.3f, 4}}) {
    for (int k : picked) {
      set_pb_fpp(setting.fpp);
      RD::Phase_Pattern(1, 1).Irf = setting.irf;
      D::DERIV.fill_zero();
      const double f0 = strf(k);
      std::vector<double> analytic(20, 0.0);
      for (int p = 1; p <= 19; ++p) analytic[static_cast<size_t>(p)] = dbl(D::DERIV(p));
      double largest = 0.0;
      std::vector<double> numeric(20, 0.0);
      for (int p = 1; p <= 19; ++p) {
        const Slot s = slots[static_cast<size_t>(p)];
        ASSERT_GT(s.row, 0) << p;
        // Five points: a step wide enough to rise above the single-precision sums (the weak reflections of the
        // Friedel mates apart need 0.01). Each value is written through the rows' write access, as the kernels
        // that keep atom values need.
        const float v0 = RD::Atoms(s.row).Val(s.col), step = 1.0e-2f;
        const auto set = [s](float x) { RD::Atoms(s.row).Val(s.col) = x; };
        const auto at = [&](float x) {
          set(x);
          return strf(k);
        };
        const double d = (8.0 * (at(v0 + step) - at(v0 - step)) - (at(v0 + 2.0f * step) - at(v0 - 2.0f * step))) /
                         (12.0 * dbl(step));
        set(v0);
        const double m = p == 12 ? 0.5 : 1.0;
        numeric[static_cast<size_t>(p)] = m * d;
        largest = std::max(largest, std::fabs(numeric[static_cast<size_t>(p)]));
      }
      EXPECT_GT(f0, 0.0);
      for (int p = 1; p <= 19; ++p) {
        const double a = analytic[static_cast<size_t>(p)], n = numeric[static_cast<size_t>(p)];
        EXPECT_NEAR(a, n, 1e-3 * std::max(std::fabs(n), 0.05 * largest))
            << "f'' " << setting.fpp << " Irf " << setting.irf << " parameter " << p << " reflection " << k << " at "
            << scattering_vector(k)(1) << " " << scattering_vector(k)(2) << " " << scattering_vector(k)(3);
      }
    }
  }
  engine_test::close_job();
}

TEST(Strf_Modulated, WaveAmplitudesRefineBackFromHalfTheirValues) {
  engine_test::Scratch_Folder dir("mod_refine");
  const std::string pb_half = "    0.06000   0.00000   0.02500   0.00000   0.04000   0.00000   0.10000   1   1\n";
  const std::string o_half = "    0.00000   0.05000   0.00000   0.03000   0.00000   0.02000   0.00000   1   1\n";
  const std::string text = with_refined(
      job_text(), "    6", Atom_Codes, pb_half, "      11.00      0.00     21.00      0.00     31.00      0.00      0.00\n",
      o_half, "       0.00     41.00      0.00     51.00      0.00     61.00      0.00\n");
  write_job(text);
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  EXPECT_EQ(r.status, -1);
  const auto& pb = RD::Atoms(1).Val;
  const auto& o = RD::Atoms(2).Val;
  const std::vector<std::pair<float, double>> values = {
      {pb(RD::atom::Wave(1, 1)), 0.12}, {pb(RD::atom::Wave(1, 3)), 0.05}, {pb(RD::atom::Wave(1, 5)), 0.08},
      {o(RD::atom::Wave(1, 2)), 0.10},  {o(RD::atom::Wave(1, 4)), 0.06},  {o(RD::atom::Wave(1, 6)), 0.04}};
  for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(dbl(values[i].first), values[i].second, 2e-4) << i;
  engine_test::close_job();
}

// A magnetic Pb whose moment follows the vector of the wave: the satellites take a magnetic part, kept in BK, which
// follows the moment from one cycle to the next (each cycle clears both kernels' prepared flags).
TEST(Modulated_F2, MagneticPartFollowsTheRefinedMoment) {
  engine_test::Scratch_Folder dir("mod_magnetic");
  std::string text = replaced(job_text(), Pb_Line + Atom_Codes,
                              "Pb   MFE3   1   1   0.10000   0.20000   0.30000   0.50000   1.00000   1   1\n" +
                                  Atom_Codes +
                                  "    2.00000   0.00000   1.00000   0.00000   0.00000   0.00000   0.00000\n" +
                                  Zero_Codes);
  write_job(text);
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  int satellite = 0, main = 0;
  for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl && (satellite == 0 || main == 0); ++k)
    (D::IHKL(k, 1) != 0 ? satellite : main) = (D::IHKL(k, 1) != 0 ? (satellite == 0 ? k : satellite) : (main == 0 ? k : main));
  ASSERT_GT(satellite, 0);
  const auto calc = [&](int k, double& magnetic) {
    Vardex_Magnetic_Structure_Factor::Clear_Moments_Ready();
    MW::Clear_Modulated_Ready();
    const V3<float> x = scattering_vector(k);
    float f2 = 0.0f;
    const int row = D::MaxPOINT - D::MaxREFLX + k;
    D::BK(row, 1) = 0.0f;
    Vardex_Profile_Calculation::detail::Modulated_F2(1, k, 1, 0, D::IHKL(k, 1), x, s2_of(x), f2);
    magnetic = dbl(D::BK(row, 1));
    return dbl(f2);
  };
  double m1 = 0.0, m2 = 0.0, m0 = 0.0;
  const double f1 = calc(satellite, m1);
  EXPECT_GT(m1, 0.0);
  RD::Atoms(1).Val(RD::atom::Rx) = 4.0f;
  RD::Atoms(1).Val(RD::atom::Rz) = 2.0f;
  const double f2 = calc(satellite, m2);
  EXPECT_NEAR(m2, 4.0 * m1, 1e-5 * m2);
  EXPECT_NEAR(f2 - m2, f1 - m1, 1e-5 * f1);
  // A main reflection has no vector the moments follow: no magnetic part.
  calc(main, m0);
  EXPECT_EQ(m0, 0.0);
  engine_test::close_job();
}

// Pb and O both magnetic on the wave's vector, so that Pb's atom phase (column 12) moves the satellites. A refined
// phase keeps its fractional part, sign kept, from the first call of each cycle; the intensity is that of the
// reduced value. A fixed one is left as it is.
TEST(Strf_Modulated, RefinedAtomPhaseKeepsItsFractionalPartEachCycle) {
  engine_test::Scratch_Folder dir("mod_magph");
  const std::string o_line = "O    O      0   0   0.60000   0.55000   0.80000   0.80000   1.00000   0   1\n";
  const auto job = [&](const std::string& phase, bool refined) {
    std::string text = replaced(job_text(), Pb_Line + Atom_Codes,
                                "Pb   MFE3   1   1   0.10000   0.20000   0.30000   0.50000   1.00000   1   1\n" +
                                    Atom_Codes + "    2.00000   0.00000   1.00000   0.00000   0.00000   0.00000 " +
                                    phase + "\n" + (refined ? replaced(Zero_Codes, "   0.00\n", "  11.00\n") : Zero_Codes));
    text = replaced(text, o_line + Atom_Codes,
                    "O    MFE3   1   1   0.60000   0.55000   0.80000   0.80000   1.00000   1   1\n" + Atom_Codes +
                        "    1.00000   0.00000   1.50000   0.00000   0.00000   0.00000   0.00000\n" + Zero_Codes);
    if (refined) text = replaced(text, "    0    !Number of refined parameters", "    1    !Number of refined parameters");
    write_job(text);
    EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  };
  // The first satellite, with the whole intensity of the phase: nuclear and magnetic parts.
  const auto intensity = [](bool new_cycle) {
    int k = 1;
    while (k < RD::Phase_Pattern(1, 1).N_Refl && D::IHKL(k, 1) == 0) ++k;
    if (new_cycle) {
      Vardex_Magnetic_Structure_Factor::Clear_Moments_Ready();
      MW::Clear_Modulated_Ready();
    }
    const V3<float> x = scattering_vector(k);
    float f2 = 0.0f;
    Vardex_Profile_Calculation::detail::Modulated_F2(1, k, 1, 0, D::IHKL(k, 1), x, s2_of(x), f2);
    return dbl(f2);
  };
  struct Case {
    std::string given, reduced;
    bool refined;
    float stored;
  };
  const std::vector<Case> cases = {{"1.30000", "0.30000", true, 0.3f},
                                   {"-1.30000", "-0.30000", true, -0.3f},
                                   {"-0.70000", "-0.70000", true, -0.7f},
                                   {"2.75000", "0.75000", true, 0.75f},
                                   {"2.75000", "0.75000", false, 2.75f}};
  for (const Case& c : cases) {
    job(c.reduced, c.refined);
    const double expected = intensity(true);
    job(c.given, c.refined);
    const double got = intensity(true);
    EXPECT_NEAR(dbl(RD::Atoms(1).Val(RD::atom::MagPh)), dbl(c.stored), 1e-6) << c.given << " refined " << c.refined;
    EXPECT_NEAR(got, expected, 1e-5 * expected) << c.given << " refined " << c.refined;
    engine_test::close_job();
  }
  // The phase matters here, so the equality above is no accident.
  job("0.00000", true);
  const double at_zero = intensity(true);
  job("0.30000", true);
  EXPECT_GT(std::fabs(intensity(true) - at_zero), 1e-3 * at_zero);
  // Within a cycle the value is left alone; the next cycle reduces it again.
  RD::Atoms(1).Val(RD::atom::MagPh) = 1.5f;
  intensity(false);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::MagPh), 1.5f);
  intensity(true);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::MagPh), 0.5f);
  engine_test::close_job();
}

}  // namespace

namespace {

// The whole program on the job that refines the waves from half their values: the rewritten control file carries
// the modulated layout (the count line of five, the S, M and D headers, per operator S, D and M lines, the wave
// lines), the program's own read-back takes it (no .new file), and it reads back to the same run data.
TEST(Write_Modulated_Atoms, RewrittenFileKeepsTheLayoutAndReadsBack) {
  engine_test::Scratch_Folder dir("mod_write");
  const std::string pb_half = "    0.06000   0.00000   0.02500   0.00000   0.04000   0.00000   0.10000   1   1\n";
  const std::string text = with_refined(
      job_text(), "    3", Atom_Codes, pb_half, "      11.00      0.00     21.00      0.00     31.00      0.00      0.00\n",
      O_Wave, Zero_Codes);
  write_job(text);
  ASSERT_EQ(engine_test::run_main_program({"job"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists("job.new"));
  // The set-up's atom table lists each atom with its terms.
  const std::vector<std::string> out = engine_test::file_lines("job.out");
  const std::vector<std::string> table = {
      " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ",
      " Pb     PB        0   0    0.10000   0.20000   0.30000   0.50000   1.00000       0    1    1",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00",
      "                 depla:    0.06000   0.00000   0.02500   0.00000   0.04000   0.00000   0.10000   1   1",
      "                 Codes:      11.00      0.00     21.00      0.00     31.00      0.00      0.00",
  };
  auto row = std::find(out.begin(), out.end(), table[0]);
  ASSERT_NE(row, out.end());
  for (size_t i = 0; i < table.size() && row != out.end(); ++i, ++row) EXPECT_EQ(*row, table[i]) << i;
  // The refined wave values are listed under their own names, the value and the term: no form-factor names.
  for (const char* listed : {"      ->  Parameter number    1 : Rx1_Pb_ph1 ",
                             "      ->  Parameter number    2 : Rz1_Pb_ph1 ",
                             "      ->  Parameter number    3 : Iy1_Pb_ph1 "})
    EXPECT_NE(std::find_if(out.begin(), out.end(), [listed](const std::string& l) { return l.rfind(listed, 0) == 0; }),
              out.end())
        << listed;
  EXPECT_EQ(std::count_if(out.begin(), out.end(),
                          [](const std::string& l) { return l.find("FF1_Pb_ph1") != std::string::npos; }),
            0);
  const std::vector<std::string> pcr = engine_test::file_lines("job.pcr");
  const std::vector<std::string> expected = {
      "!Nsym Cen Laue DepMat MagMat",
      "   1   1   1   1   1",
      "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3",
      "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph",
      "!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph",
      "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000",
      "   1   0   0   0   1   0   0   0   1    0.000000",
      "   1   0   0   0   1   0   0   0   1    0.000000",
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki",
      "!Line below:Codes",
      "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  Dep  Dvek",
      "!Line below:Codes ",
      "!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes",
  };
  auto at = std::find(pcr.begin(), pcr.end(), expected[0]);
  ASSERT_NE(at, pcr.end());
  for (size_t i = 0; i < expected.size(); ++i, ++at) {
    ASSERT_NE(at, pcr.end());
    EXPECT_EQ(*at, expected[i]) << i;
  }
  EXPECT_EQ(*at, "Pb     PB        0  0    0.10000   0.20000   0.30000   0.50000   1.00000    0    1  ");
  ++at;
  EXPECT_EQ(*at, "                            0.00      0.00      0.00      0.00      0.00");
  ++at;
  EXPECT_EQ(at->substr(70), "    1    1 <-DepPar");
  // Read back: the values as written, every count and number as before.
  ASSERT_EQ(engine_test::read_job_control_file("job", "reader.txt"), 0) << reader_screen();
  EXPECT_EQ(RD::Phase(1).DepMat, 1);
  EXPECT_EQ(RD::Phase(1).DepM(1, 1).Rot, 1);
  const RD::Control_Atom_Record& pb = RD::Atoms(1);
  EXPECT_EQ(pb.N_Terms, 1);
  EXPECT_EQ(pb.Dep(1), 1);
  EXPECT_EQ(pb.Dvek(1), 1);
  EXPECT_NEAR(dbl(pb.Val(RD::atom::Wave(1, 1))), 0.12, 2e-4);
  EXPECT_NEAR(dbl(pb.Val(RD::atom::Wave(1, 3))), 0.05, 2e-4);
  EXPECT_NEAR(dbl(pb.Val(RD::atom::Wave(1, 5))), 0.08, 2e-4);
  EXPECT_FLOAT_EQ(pb.Code(RD::atom::Wave(1, 1)), 11.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(RD::atom::Wave(1, 4)), 0.06f);
  EXPECT_EQ(engine_test::run_main_program({"job"}).code, 0);
}

}  // namespace

namespace {

// The phase with its O atom as a shell of two oxygen atoms (a form-factor object), without terms: Pb keeps its wave.
const std::string O_Line = "O    O      0   0   0.60000   0.55000   0.80000   0.80000   1.00000   0   1\n";
const std::string Shell_Line = "O    SPHS   0   0   0.60000   0.55000   0.80000   0.80000   0.50000   4   0\n";
const std::string Shell_Values = "    1.2000    2.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n";
const std::string Zero_Values = "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n";

std::string object_text(const std::string& codes = Atom_Codes, const std::string& values = Shell_Values,
                        const std::string& value_codes = Zero_Codes) {
  return replaced(job_text(), O_Line + Atom_Codes + O_Wave + Zero_Codes,
                  Shell_Line + codes + values + value_codes + Zero_Values + Zero_Codes);
}

// The object's factor sin(QR)/(QR) times its count, at its average position in every cell, beside the displaced Pb:
// every reflection against the explicit sum of tools/engine_fixtures/make_modulated_object_reference.py.
TEST(Strf_Modulated, FormFactorObjectMatchesTheExplicitSupercell) {
  engine_test::Scratch_Folder dir("mod_object");
  compare_with_cctbx(object_text(), "modulated_object_f2.txt");
}

// The object's position, Biso, occupancy, radius and count, and Pb's wave, against central differences.
TEST(Strf_Modulated, ObjectDerivativesEqualCentralDifferences) {
  engine_test::Scratch_Folder dir("mod_object_deriv");
  std::string text = object_text("                11.00     21.00     31.00     41.00     51.00\n", Shell_Values,
                                 "     61.00     71.00      0.00      0.00      0.00      0.00      0.00\n");
  text = replaced(text, Pb_Wave + Zero_Codes, Pb_Wave + "      81.00      0.00      0.00      0.00      0.00      0.00      0.00\n");
  text = replaced(text, "    0    !Number of refined parameters", "    8    !Number of refined parameters");
  write_job(text);
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  ASSERT_EQ(RD::Run.N_Refined, 8);
  ASSERT_LT(Vardex_Scattering_Data::Atom_Species(2, 1), 0);
  const int columns[9] = {0, RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ,
                          RD::atom::Form_First, RD::atom::Form_First + 1, RD::atom::Wave(1, 1)};
  const std::vector<int> picked = sample_reflections();
  ASSERT_EQ(picked.size(), 9u);
  for (int k : picked) {
    D::DERIV.fill_zero();
    strf(k);
    double analytic[9] = {};
    for (int p = 1; p <= 8; ++p) analytic[p] = dbl(D::DERIV(p));
    for (int p = 1; p <= 8; ++p) {
      const int row = p == 8 ? 1 : 2, column = columns[p];
      const float v0 = RD::Atoms(row).Val(column), step = 1.0e-2f;
      // Written through the rows' write access each time, as the kernels that keep atom values need.
      const auto set = [row, column](float x) { RD::Atoms(row).Val(column) = x; };
      const auto at = [&](float x) {
        set(x);
        return strf(k);
      };
      const double numeric =
          (8.0 * (at(v0 + step) - at(v0 - step)) - (at(v0 + 2.0f * step) - at(v0 - 2.0f * step))) / (12.0 * dbl(step));
      set(v0);
      EXPECT_NEAR(analytic[p], numeric, 1e-3 * std::max(std::fabs(numeric), 1e-2)) << "parameter " << p << " reflection " << k;
    }
  }
  engine_test::close_job();
}

// The calculated counts of the job's blocked .prf file (after the five head lines, the observed counts of every
// point, then the calculated ones), as a pattern file of the fixture's range.
void pattern_from_profile(const std::string& code, const std::string& dat) {
  const std::vector<std::string> lines = engine_test::file_lines(code + ".prf");
  ASSERT_GT(lines.size(), 5u);
  std::istringstream head(lines[3]);
  int one = 0, npts = 0;
  head >> one >> npts;
  std::vector<double> v;
  for (size_t i = 5; i < lines.size() && static_cast<int>(v.size()) < 2 * npts; ++i) {
    std::istringstream in(lines[i]);
    double x = 0.0;
    while (in >> x) v.push_back(x);
  }
  ASSERT_EQ(static_cast<int>(v.size()), 2 * npts);
  std::string text = engine_test::file_lines(Data_Dir + Data)[0] + "\n";
  for (int i = 0; i < npts; ++i) {
    char item[32];
    std::snprintf(item, sizeof item, "%12.4f", v[static_cast<size_t>(npts + i)]);
    text += item;
    if (i % 10 == 9 || i == npts - 1) text += "\n";
  }
  engine_test::write_file(dat, text);
}

// The whole program on the object's job: from the pattern of its own model, the shell's radius and count and Pb's
// cosine amplitude come back from values moved off it, within their standard deviations.
TEST(Strf_Modulated, ObjectRefinesBackInTheProgram) {
  engine_test::Scratch_Folder dir("mod_object_run");
  write_job(replaced(object_text(), "  20  0.01", "   0  0.01"));
  ASSERT_EQ(engine_test::run_main_program({"job"}).code, 0);
  pattern_from_profile("job", Data);
  std::string text = object_text(Atom_Codes, "    1.3000    2.2000    0.0000    0.0000    0.0000    0.0000    0.0000\n",
                                 "     11.00     21.00      0.00      0.00      0.00      0.00      0.00\n");
  text = replaced(text, Pb_Wave + Zero_Codes,
                  replaced(Pb_Wave, "0.12000", "0.10000") + "      31.00      0.00      0.00      0.00      0.00      0.00      0.00\n");
  text = replaced(text, "    0    !Number of refined parameters", "    3    !Number of refined parameters");
  engine_test::write_file("job.pcr", text);
  const engine_test::Main_Result r = engine_test::run_main_program({"job"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.console.back(), " => END");
  const std::vector<std::pair<double, double>> values = {{dbl(RD::Atoms(2).Val(RD::atom::Form_First)), 1.2},
                                                         {dbl(RD::Atoms(2).Val(RD::atom::Form_First + 1)), 2.0},
                                                         {dbl(RD::Atoms(1).Val(RD::atom::Wave(1, 1))), 0.12}};
  for (int p = 1; p <= 3; ++p) {
    const double su = dbl(D::SVALX(p));
    EXPECT_GT(su, 0.0) << p;
    // The pattern carries its counts with four decimals: the values come back to that rounding.
    EXPECT_NEAR(values[static_cast<size_t>(p - 1)].first, values[static_cast<size_t>(p - 1)].second, std::max(su, 2e-4)) << p;
  }
}

// The phase as a single-crystal job (Irf 4) with k and -k, beside its integrated intensities: every reflection of the
// cctbx table of the tripled cell, the satellites of -k through the appended vector 2, sigma 1 % + 0.001.
std::string sxtal_job(int refined, const std::string& pb_wave, const std::string& pb_codes) {
  const std::string text = job_text();
  const std::string block = text.substr(text.find("P 1                  <--Space group symbol"),
                                        text.find("!-------> Profile") - text.find("P 1                  <--Space"));
  return "Pb O with a displacive wave k = (1/3 0 0), single-crystal F2 of the modulated phase\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n!\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n!\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  30  0.01  1.00  1.00  1.00  1.00\n!\n" +
         vx::rt::sformat("(i5)", refined) + "    !Number of refined parameters\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg:     0.00\nPb O modulated\n!\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   2   0   0 0.0 0.0 1.0  15   4   1   0   0       0.0000  -1   0   0\n!\n" +
         replaced(block, Pb_Wave + Zero_Codes, pb_wave + pb_codes) +
         "!-------> Profile Parameters for Pattern #  1\n! Scale factors\n  1.0000 0.0 0.0 0.0 0.0 0.0  0\n"
         "  0.00 0 0 0 0 0\n! Ext1 .. Ext7  Ext-Model\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0  0\n  0 0 0 0 0 0 0\n"
         "!     a          b         c        alpha      beta       gamma\n"
         "   4.000000   4.500000   5.000000  90.000000  90.000000  90.000000\n"
         "    0.000      0.000      0.000      0.000      0.000      0.000\n! x-Lambda/2\n  0.0 0.0 0.0 0.0 0.0\n"
         "  0 0 0 0 0\n! Propagation vectors:\n"
         "   0.3333333   0.0000000   0.0000000          Propagation Vector  1\n"
         "    0.000000    0.000000    0.000000\n";
}

void write_sxtal_set(const std::string& file) {
  std::string text = "Pb O modulated, F2 of the explicit tripled cell (cctbx)\n(3i4,i4,2f14.6,i4,3f8.4)\n 1.00000  0  0\n"
                     "   2\n  0.3333333  0.0000  0.0000\n -0.3333333  0.0000  0.0000\n";
  for (const auto& [hkl, f2] : cctbx_table()) {
    const auto [H, K, L] = hkl;
    const int n = ((H % 3) + 3) % 3;
    // H = 3h, 3h + 1 (h + k) or 3h - 1 (h - k, the appended vector 2).
    const int h = n == 0 ? H / 3 : n == 1 ? (H - 1) / 3 : (H + 1) / 3, v = n == 0 ? 0 : n;
    text += vx::rt::sformat("(4i4,2f14.6,i4,3f8.4)", h, K, L, v, static_cast<float>(f2),
                            static_cast<float>(0.01 * f2 + 0.001), 1, 0.0f, 0.0f, 0.0f) + "\n";
  }
  engine_test::write_file(file, text);
}

// Integrated intensities of a modulated phase: the main reflections and the satellites of k and -k take the
// modulated sum, equal to the intensities of the explicit supercell; Pb's wave comes back from values moved off it.
TEST(Strf_Modulated, IntegratedIntensitiesRefineTheWave) {
  engine_test::Scratch_Folder dir("mod_sxtal");
  write_sxtal_set("job.int");
  engine_test::write_file("job.pcr", sxtal_job(0, Pb_Wave, Zero_Codes));
  engine_test::Main_Result r = engine_test::run_main_program({"job"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  // The set's reflections fill the top of the arrays.
  int satellites = 0;
  const int count = Vardex_Sxtal_Data::Phase_Intensity_Count(1, 1);
  for (int k = Vardex_Dimensions::MaxREFLX - count + 1; k <= Vardex_Dimensions::MaxREFLX; ++k)
    satellites += D::IHKL(k, 1) != 0 ? 1 : 0;
  EXPECT_GT(satellites, 300);
  const std::vector<std::string> out = engine_test::file_lines("job.out");
  // The intensities are the reference's within its digits.
  const auto rf2 = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind(" =>    RF2 -factor :", 0) == 0; });
  ASSERT_NE(rf2, out.end());
  EXPECT_LT(std::stod(rf2->substr(21)), 1e-3) << *rf2;

  const std::string moved = "    0.09000   0.00000   0.07000   0.00000   0.06000   0.00000   0.10000   1   1\n";
  engine_test::write_file("job.pcr", sxtal_job(3, moved, "      11.00      0.00     21.00      0.00     31.00      0.00      0.00\n"));
  r = engine_test::run_main_program({"job"});
  ASSERT_EQ(r.code, 0);
  const auto& pb = RD::Atoms(1).Val;
  const double want[3] = {0.12, 0.05, 0.08};
  const int cols[3] = {RD::atom::Wave(1, 1), RD::atom::Wave(1, 3), RD::atom::Wave(1, 5)};
  for (int p = 1; p <= 3; ++p) {
    const double su = dbl(D::SVALX(p));
    EXPECT_GT(su, 0.0) << p;
    EXPECT_NEAR(dbl(pb(cols[p - 1])), want[p - 1], std::max(su, 1e-4)) << p;
  }
}

// A refined propagation vector: the supercell follows the vector, and the satellites bring it back to 1/3.
TEST(Strf_Modulated, PropagationVectorRefinesBack) {
  engine_test::Scratch_Folder dir("mod_kvec");
  std::string text = replaced(job_text(), "    0    !Number of refined parameters", "    1    !Number of refined parameters");
  text = replaced(text, "   0.3333333   0.0000000   0.0000000          Propagation Vector  1\n      0.000000",
                  "   0.3340000   0.0000000   0.0000000          Propagation Vector  1\n     11.000000");
  write_job(text);
  ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << reader_screen();
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  EXPECT_EQ(r.status, -1);
  const double k = dbl(RD::Restraints(1).Kvec(1).K(1)), su = dbl(D::SVALX(1));
  EXPECT_GT(su, 0.0);
  EXPECT_NEAR(k, 1.0 / 3.0, std::max(su, 1e-5));
  engine_test::close_job();
}

// The single-crystal job with a magnetic Pb whose moment (2 0 1) follows the wave's vector, two magnetic domains
// and the file of their contributions (Hkl 10). Each satellite's magnetic part is the populations' sum of the
// domains' values: the time-reversed domain gives the first one's value, the domain v,u,w (which turns the moment to
// (0 2 1) in lattice units) another; the main reflections have no magnetic part.
TEST(Strf_Modulated, MagneticDomainsOfASingleCrystalSet) {
  const struct {
    const char* second;
    bool same;
  } cases[] = {{"-u,-v,-w,0", true}, {"v,u,w,0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    engine_test::Scratch_Folder dir("mod_sxtal_domains");
    write_sxtal_set("job.int");
    std::string text = replaced(sxtal_job(0, Pb_Wave, Zero_Codes), Pb_Line + Atom_Codes,
                                "Pb   MFE3   1   1   0.10000   0.20000   0.30000   0.50000   1.00000   1   1\n" +
                                    Atom_Codes + "    2.00000   0.00000   1.00000   0.00000   0.00000   0.00000   0.00000\n" +
                                    Zero_Codes);
    text = replaced(text, "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n",
                    "   0   0   1   0   1   0   0   0   0   0   0   0   0  10   0   0   0\n");
    text = replaced(text, "Pb O modulated\n!\n", "Pb O modulated\nCOMMANDS\nMAGDOM u,v,w,0 : 0.6 0.0\nMAGDOM " +
                                                  std::string(c.second) + " : 0.4 0.0\nEND\n!\n");
    engine_test::write_file("job.pcr", text);
    const engine_test::Main_Result r = engine_test::run_main_program({"job"});
    ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
    EXPECT_EQ(r.console.back(), " => END");
    int satellites = 0, differ = 0;
    for (const std::string& l : engine_test::file_lines("job_mdom.hkl")) {
      std::istringstream in(l);
      double h = 0, k = 0, l3 = 0, fm = 0, f1 = 0, f2 = 0;
      if (!(in >> h >> k >> l3 >> fm)) continue;
      if (!(in >> f1 >> f2)) {
        EXPECT_EQ(fm, 0.0) << l;  // a main reflection
        continue;
      }
      ++satellites;
      EXPECT_NEAR(fm, 0.6 * f1 + 0.4 * f2, 2e-4) << l;
      if (c.same) {
        EXPECT_NEAR(f1, f2, 1e-4) << l;
      }
      if (std::fabs(f1 - f2) > 1e-3) ++differ;
    }
    EXPECT_GT(satellites, 300);
    EXPECT_EQ(differ > 0, !c.same);
  }
}

// An object's parameters take the columns of the waves: an object atom with terms is refused in one line, and the
// control file is left as it was.
TEST(Strf_Modulated, ObjectWithTermsIsRefused) {
  engine_test::Scratch_Folder dir("mod_object_terms");
  const std::string text = replaced(object_text(), Shell_Line, replaced(Shell_Line, "4   0\n", "4   1\n"));
  const std::string with_term = replaced(text, Zero_Values + Zero_Codes, Zero_Values + Zero_Codes + O_Wave + Zero_Codes);
  write_job(with_term);
  const engine_test::Main_Result r = engine_test::run_main_program({"job"});
  EXPECT_EQ(r.code, 1);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(),
            " => Atom O of phase 1: N_t 4 (form-factor object) cannot be used with displacement terms (Nki 1)");
  EXPECT_EQ(read_text("job.pcr"), with_term);
}

}  // namespace
