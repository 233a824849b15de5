// Magnetic phases with propagation vectors on an energy-dispersive pattern, end to end: the MnO antiferromagnet
// (k = 1/2 1/2 1/2) of tools/engine_fixtures/make_mno_edx_pattern.py is reproduced at the generator's values and
// refined back to its moment from a perturbed start, with TCH, Pearson VII and numerical-profile peaks; every
// magnetic, mode and modulated phase type takes its kernel there; and the options that no energy-dispersive cycle
// takes are refused before any file is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace PC = Vardex_Profile_Calculation;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::replaced;
using engine_test::Scratch_Folder;

// The generator's values: 4.58 muB along [1 -1 0], whose components along a and b the moment's one code drives.
constexpr double Moment = 4.58;
constexpr double Scale = 2.0;

double listed_value(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines)
    if (l.rfind(label, 0) == 0) return std::stod(l.substr(label.size()));
  ADD_FAILURE() << "no line " << label;
  return 1e30;
}

engine_test::Main_Result run_mno(const std::string& code, const std::string& text,
                                 const std::string& data = "mno_edx.dat") {
  engine_test::write_file(code + ".pcr", text);
  engine_test::write_file(data, read_text(Data_Dir + data));
  return engine_test::run_main_program({code});
}

// The moment of the first Mn: its components along a and -b times sqrt 2.
double moment_of_mn1() {
  const int mn1 = RD::Atom_Offset(2) + 1;
  return std::hypot(dbl(RD::Atoms(mn1).Val(RD::atom::Rx)), dbl(RD::Atoms(mn1).Val(RD::atom::Ry)));
}

}  // namespace

// At the generator's values the satellites (the vector itself, 1/2 1/2 1/2, first) and the nuclear reflections
// stand where the generator put them: Rwp below 0.01 % and both R-factors below 0.01 %.
TEST(Edx_Magnetic, MnoAtTheGeneratorValuesReproducesThePattern) {
  Scratch_Folder folder("edx_mno_true");
  const engine_test::Main_Result r = run_mno("mno_edx0", read_text(Data_Dir + "mno_edx0.pcr"));
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");
  const std::vector<std::string> out = file_lines("mno_edx0.out");
  EXPECT_LT(listed_value(out, " =>    Bragg R-factor:"), 0.01);
  EXPECT_LT(listed_value(out, " => Magnetic R-factor:"), 0.01);
  // The strongest magnetic reflection, the vector alone (d = a / sqrt(3/4)), a satellite at E = StE1 / d; no
  // entry of the pattern has a longer spacing.
  const int total = RD::Phase_Pattern(1, 1).N_Refl + RD::Phase_Pattern(2, 1).N_Refl;
  int longest = 1;
  for (int k = 2; k <= total; ++k)
    if (D::REFS(k, 4, 1) > D::REFS(longest, 4, 1)) longest = k;
  EXPECT_EQ(D::IHKL(longest, 1), 1);
  EXPECT_NEAR(dbl(D::REFS(longest, 4, 1)), 4.445 / std::sqrt(0.75), 1e-4);
  EXPECT_NEAR(dbl(D::REFS(longest, 2, 1)), 62.0 * std::sqrt(0.75) / 4.445, 1e-3);
  EXPECT_NEAR(moment_of_mn1(), Moment, 2e-3);
}

// From a moment of 4.0 and scale and background 5-10 % off, the moment comes back to 4.58 muB within its standard
// deviation, and the scale that the nuclear and magnetic phases share to 2.0.
TEST(Edx_Magnetic, MnoMomentRefinesBackFromAPerturbedStart) {
  Scratch_Folder folder("edx_mno_start");
  const engine_test::Main_Result r = run_mno("mno_edx", read_text(Data_Dir + "mno_edx.pcr"));
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  const int mn1 = RD::Atom_Offset(2) + 1;
  const int num = RD::Atoms(mn1).Num(RD::atom::Rx);
  ASSERT_GE(num, 1);
  const double su = std::sqrt(2.0) * dbl(D::SVALX(num));
  EXPECT_GT(su, 0.0);
  EXPECT_NEAR(moment_of_mn1(), Moment, std::max(su, 1e-3));
  EXPECT_NEAR(dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale)), Scale, 1e-3);
  EXPECT_NEAR(dbl(RD::Phase_Pattern(2, 1).Val(RD::slot::Scale)), Scale, 1e-3);
  EXPECT_NEAR(dbl(RD::Pattern(1).Glb(RD::glb::Back(1))), 50.0, 0.05);
}

// The same antiferromagnet with Pearson VII peaks whose exponent follows the energy, m = Shape1 + X E: at the
// generator's values the pattern is reproduced, and from a moment of 4.0 and an exponent 0.2 low the moment and
// Shape1 come back within their standard deviations.
TEST(Edx_Magnetic, MnoWithPearsonViiPeaksRefinesMomentAndExponentBack) {
  {
    Scratch_Folder folder("edx_mno_pvii_true");
    const engine_test::Main_Result r = run_mno("mno_edx_pvii0", read_text(Data_Dir + "mno_edx_pvii0.pcr"),
                                               "mno_edx_pvii.dat");
    ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
    EXPECT_EQ(r.console.back(), " => END");
    // The engine's Pearson VII norm interpolates its Gamma ratios in steps of 0.02 in m, the generator's is exact.
    const std::vector<std::string> out = file_lines("mno_edx_pvii0.out");
    EXPECT_LT(listed_value(out, " =>    Bragg R-factor:"), 0.05);
    EXPECT_LT(listed_value(out, " => Magnetic R-factor:"), 0.05);
  }
  Scratch_Folder folder("edx_mno_pvii_start");
  const engine_test::Main_Result r = run_mno("mno_edx_pvii", read_text(Data_Dir + "mno_edx_pvii.pcr"),
                                             "mno_edx_pvii.dat");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  const int mn1 = RD::Atom_Offset(2) + 1;
  const int num = RD::Atoms(mn1).Num(RD::atom::Rx);
  ASSERT_GE(num, 1);
  EXPECT_NEAR(moment_of_mn1(), Moment, std::max(std::sqrt(2.0) * dbl(D::SVALX(num)), 1e-3));
  const int shape = RD::Phase_Pattern(1, 1).Num(RD::slot::Shape1);
  ASSERT_GE(shape, 1);
  EXPECT_NEAR(dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Shape1)), 1.2, std::max(dbl(D::SVALX(shape)), 1e-4));
  EXPECT_NEAR(dbl(RD::Phase_Pattern(2, 1).Val(RD::slot::Shape1)), 1.2, std::max(dbl(D::SVALX(shape)), 1e-4));
  EXPECT_NEAR(dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale)), Scale, 1e-3);
}

// The same antiferromagnet with the numerical profile of tests/data/engine/profile/pv_eta05.shp, a pseudo-Voigt of
// mixing 0.5 tabulated in units of the FWHM, against the generator's analytic pseudo-Voigt: the table's straight
// segments between offsets 0.08 FWHM apart leave R-factors below a tenth of a percent at the generator's values, and
// take the same share off every peak, so that the moment from 4.0 comes back to its value within its su.
TEST(Edx_Magnetic, MnoWithTheNumericalProfileRefinesTheMomentBack) {
  const std::string table = read_text(Data_Dir + "profile/pv_eta05.shp");
  {
    Scratch_Folder folder("edx_mno_num_true");
    engine_test::write_file("mno_edx_num0.shp", table);
    const engine_test::Main_Result r = run_mno("mno_edx_num0", read_text(Data_Dir + "mno_edx_num0.pcr"),
                                               "mno_edx_num.dat");
    ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
    EXPECT_EQ(r.console.back(), " => END");
    const std::vector<std::string> out = file_lines("mno_edx_num0.out");
    EXPECT_LT(listed_value(out, " =>    Bragg R-factor:"), 0.1);
    EXPECT_LT(listed_value(out, " => Magnetic R-factor:"), 0.1);
  }
  Scratch_Folder folder("edx_mno_num_start");
  engine_test::write_file("mno_edx_num.shp", table);
  const engine_test::Main_Result r = run_mno("mno_edx_num", read_text(Data_Dir + "mno_edx_num.pcr"),
                                             "mno_edx_num.dat");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  const int num = RD::Atoms(RD::Atom_Offset(2) + 1).Num(RD::atom::Rx);
  ASSERT_GE(num, 1);
  EXPECT_NEAR(moment_of_mn1(), Moment, std::max(std::sqrt(2.0) * dbl(D::SVALX(num)), 1e-3));
}

namespace {

// The energy twin of a 2theta neutron job: the same phases on an energy-dispersive pattern of StE1 62 keV A whose
// range covers the same spacings (E = StE1 2 sin(theta) / lambda), flat counts, Job as given.
struct Twin {
  std::string control, counts;
};
Twin energy_twin(const std::string& cw, double lambda, int job, const std::string& data) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < cw.size();) {
    const size_t end = cw.find('\n', at);
    lines.push_back(cw.substr(at, end - at));
    at = end == std::string::npos ? cw.size() : end + 1;
  }
  constexpr double ste1 = 62.0, step = 0.02;
  const auto energy = [&](double two_theta) { return ste1 * 2.0 * std::sin(two_theta * 3.14159265358979 / 360.0) / lambda; };
  double emin = 0.0, emax = 0.0;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("!Job Npr", 0) == 0) {
      char buf[80];
      std::snprintf(buf, sizeof buf, "%4d   7   0   0   0   0   0   0   0   0   2   0   0   0", job);
      out += l + "\n" + buf + "\n";
      ++i;
    } else if (l.rfind("!File names of data", 0) == 0) {
      out += l + "\n" + data + "\n";
      ++i;
    } else if (l.rfind("! lambda1", 0) == 0) {
      out += "!  Bkpos        Wdt    Iabscor for Pattern#  1\n      20.000    8.00     0\n";
      ++i;
    } else if (l.rfind("!    Thmin", 0) == 0) {
      double t1 = 0.0, st = 0.0, t2 = 0.0;
      std::sscanf(lines[i + 1].c_str(), "%lf %lf %lf", &t1, &st, &t2);
      emin = std::floor(energy(t1)), emax = std::ceil(energy(t2));
      char buf[120];
      std::snprintf(buf, sizeof buf, "   %9.4f     %8.6f  %10.4f", emin, step, emax);
      out += "!    Emin         <Step>       Emax     -> Patt#: 1\n" + std::string(buf) + "\n";
      ++i;
    } else if (l.rfind("!       U         V          W", 0) == 0) {
      // Widths of an energy pattern (keV): the 2theta ones, read in keV, would make every peak's window cover the
      // range, and the peaks beyond its ends that reach it would crowd each point beyond what a point can sum.
      std::istringstream v(lines[i + 1]);
      std::vector<std::string> items{std::istream_iterator<std::string>(v), std::istream_iterator<std::string>()};
      std::string widths = "   0.000000   0.000000   0.040000   0.000000   0.020000";
      for (size_t j = 5; j < items.size(); ++j) widths += "   " + items[j];
      out += l + "\n" + widths + "\n";
      ++i;
    } else if (l.rfind("!  Zero    Code    SyCos", 0) == 0) {
      const std::string& v = lines[i + 1];
      const std::string more = v.substr(v.find_last_not_of(' '));
      out += "!  Zero    Code    StE1    Code    StE2    Code 2ThetaBank Code MORE ->Patt# 1\n"
             "   0.00000   0.00  62.0000   0.00  0.00000   0.00  11.4783   0.00   " + more + "\n";
      ++i;
    } else {
      out += l + "\n";
    }
  }
  Twin t{out, ""};
  char head[80];
  std::snprintf(head, sizeof head, "%.3f %.3f %.3f  flat counts\n", emin, step, emax);
  t.counts = head;
  const int n = static_cast<int>(std::lround((emax - emin) / step)) + 1;
  for (int i = 0; i < n; ++i) t.counts += (i % 10 == 9 || i == n - 1) ? "100.0\n" : "100.0 ";
  return t;
}

// The entries of pattern 1 by their code and vector number, with their F^2 from the pattern's reflection routine.
// An entry's F^2 with the d-spacing and multiplicity that tell an equivalent index of its reflection.
struct Entry_F2 {
  double f2, d;
  int mult;
};

// With inside_only, only the entries whose peaks lie inside the pattern's range: those beyond it, whose tails alone
// reach its ends, may stand beyond the sphere a 2theta list can hold.
std::map<std::pair<int, int>, Entry_F2> f2_by_entry(void (*routine)(int, int, int&, int&), bool inside_only = false) {
  std::map<std::pair<int, int>, Entry_F2> f2;
  int total = 0;
  for (int ph = 1; ph <= RD::Run.Nph; ++ph) total += RD::Phase_Pattern(ph, 1).N_Refl;
  int hg = 0, hl = 0;
  for (int k = 1; k <= total; ++k) {
    routine(k, 1, hg, hl);
    const float x = Vardex_Reflections::Peak_Position(1, k);
    if (inside_only && (x < RD::Pattern(1).Thmin || x > RD::Pattern(1).Thmax)) continue;
    f2[{D::IREFS(k, 1), D::IHKL(k, 1)}] = {dbl(D::FF(k, 1)), dbl(D::REFS(k, 4, 1)), D::MLT(k, 1)};
  }
  return f2;
}

// The 2theta entry of the energy entry: the same code and vector, or else (two lists of a magnetic group may take
// different indices of one reflection) an entry of the same vector, spacing and multiplicity.
const Entry_F2* twin_entry(const std::map<std::pair<int, int>, Entry_F2>& cw, const std::pair<int, int>& key,
                           const Entry_F2& e) {
  if (const auto at = cw.find(key); at != cw.end()) return &at->second;
  for (const auto& [k, c] : cw)
    if (k.second == key.second && c.mult == e.mult && std::fabs(c.d - e.d) <= 1e-5 * e.d) return &c;
  return nullptr;
}

}  // namespace

// Every magnetic, mode and modulated phase type on an energy-dispersive pattern: the energy twin of each
// constant-wavelength job gives every reflection and satellite that both windows hold the F^2 of the 2theta job,
// whose kernels their own tests prove against independent calculations, and each entry the energy pattern's
// intensity factor, multiplicity x d^2; the twin as a calculation runs to its end.
TEST(Edx_Magnetic, EveryPhaseTypeTakesItsKernelOnAnEnergyPattern) {
  const struct {
    const char* pcr;
    const char* data;
    double lambda;
  } jobs[] = {{"cone_m.pcr", "cone_m.dat", 2.4},           {"helix_m.pcr", "helix_m.dat", 2.4},
              {"mnf2_m.pcr", "mnf2_m.dat", 2.4},           {"mnf2_m_group.pcr", "mnf2_m.dat", 2.4},
              {"modulated_wave_n.pcr", "modulated_wave_n.dat", 2.4},
              {"modes/perovskite_modes.pcr", "modes/perovskite_modes.dat", 1.54},
              {"modes/mnf2_modes.pcr", "mnf2_m.dat", 2.4}};
  for (const auto& j : jobs) {
    SCOPED_TRACE(j.pcr);
    Scratch_Folder folder("edx_phase_types");
    const std::string cw = read_text(Data_Dir + j.pcr);
    engine_test::write_file("cw.pcr", cw);
    const std::string data = j.data;
    engine_test::write_file(data.substr(data.rfind('/') + 1), read_text(Data_Dir + data));
    ASSERT_EQ(engine_test::read_and_set_up_job("cw"), 0);
    const auto cw_f2 = f2_by_entry(PC::Reflections_Cw_Mode);
    engine_test::close_job();

    const Twin twin = energy_twin(cw, j.lambda, 1, "edx.dat");
    engine_test::write_file("edx.pcr", twin.control);
    engine_test::write_file("edx.dat", twin.counts);
    ASSERT_EQ(engine_test::read_and_set_up_job("edx"), 0);
    const int jbt = RD::Phase(RD::Run.Nph).Jbt;
    const auto edx_f2 = f2_by_entry(PC::Reflections_Edx, true);
    int matched = 0, satellites = 0;
    double worst = 0.0;
    for (const auto& [key, e] : edx_f2) {
      const Entry_F2* c = twin_entry(cw_f2, key, e);
      if (c == nullptr) continue;
      ++matched;
      if (key.second != 0) ++satellites;
      worst = std::max(worst, std::fabs(e.f2 - c->f2) / std::max(1.0, std::fabs(c->f2)));
    }
    int total = 0;
    for (int ph = 1; ph <= RD::Run.Nph; ++ph) total += RD::Phase_Pattern(ph, 1).N_Refl;
    for (int k = 1; k <= total; ++k) {
      const double d = dbl(D::REFS(k, 4, 1));
      const int ph = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, 1)).phase;
      const double weight = D::IHKL(k, 1) != 0 ? dbl(Vardex_Reflections::Satellite_Moment_Weight(ph)) : 1.0;
      EXPECT_NEAR(dbl(D::REFS(k, 3, 1)), weight * D::MLT(k, 1) * d * d, 1e-5 * weight * D::MLT(k, 1) * d * d)
          << "entry " << k;
    }
    engine_test::close_job();
    EXPECT_GT(matched, static_cast<int>(0.8 * static_cast<double>(edx_f2.size()))) << "Jbt " << jbt;
    if (RD::Phase(RD::Run.Nph).Nvk != 0) {
      EXPECT_GT(satellites, 0) << "Jbt " << jbt;
    }
    EXPECT_LT(worst, 1e-5) << "Jbt " << jbt;

    const Twin calc = energy_twin(cw, j.lambda, 3, "calc.dat");
    engine_test::write_file("calc.pcr", calc.control);
    engine_test::write_file("calc.dat", calc.counts);
    const engine_test::Main_Result r = engine_test::run_main_program({"calc"});
    EXPECT_EQ(r.code, 0);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), " => END");
  }
}
