// A tetragonal perovskite described by two displacive modes, run from control files: the calculated pattern of
// the mode phase against the same structure given by its displaced positions, and the amplitudes refined back
// from half their values against the pattern of the displaced structure from cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "update/Vardex_Pattern_Globals.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

namespace {

Main_Result run_job(const std::string& code) {
  for (const std::string& f : {code + ".pcr", std::string("perovskite_modes.dat")})
    std::filesystem::copy_file(Data_Dir + "modes/" + f, f, std::filesystem::copy_options::overwrite_existing);
  return run_main_program({code});
}

// The calculated pattern (without background) of the job, computed in this process.
std::vector<double> calculated(const std::string& code) {
  namespace RD = Vardex_Run_Data;
  namespace D = Vardex_Dimensions::Test_Writes;
  // The point loop of the cycles: the job as a refinement of nothing.
  engine_test::write_file(code + ".pcr", engine_test::replaced(engine_test::read_text(Data_Dir + "modes/" + code + ".pcr"),
                                                               "\n   3   7   0", "\n   1   7   0"));
  std::filesystem::copy_file(Data_Dir + "modes/perovskite_modes.dat", "perovskite_modes.dat",
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<double> y;
  EXPECT_EQ(engine_test::read_and_set_up_job(code), 0) << engine_test::read_text("reader.txt");
  Vardex_Refinement_Cycles::Set_Pattern_Flags(1);
  Vardex_Profile_Calculation::Install_Background_Hook();
  Vardex_Reflection_Order::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  Vardex_Symmetry_Modes::Clear_Mode_Tables();
  Vardex_Pattern_Globals::Copy_Wavelengths(1);
  Vardex_Cycle_Background::Evaluate_Background(1);
  int hg = 0, hl = 0;
  Vardex_Refinement_Cycles::Point_Loop(1, false, hg, hl);
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) y.push_back(engine_test::dbl(D::YC(i, 1)));
  engine_test::close_job();
  return y;
}

// The value of a refined parameter in the listing's last list of parameters.
double refined_value(const std::vector<std::string>& out, const std::string& name) {
  double v = std::nan("");
  for (const std::string& line : out) {
    const size_t at = line.find(name);
    if (at == std::string::npos || line.find("Parameter number") == std::string::npos) continue;
    std::istringstream in(line.substr(at + name.size()));
    in >> v;
  }
  return v;
}

}  // namespace

// Amplitudes A on the parent positions give the pattern of the structure written with the displaced positions.
TEST(SymmetryModeRun, ModePhaseGivesThePatternOfTheDisplacedStructure) {
  Scratch_Folder folder("modes_equivalence");
  const std::vector<double> a = calculated("perovskite_displaced");
  const std::vector<double> b = calculated("perovskite_modes_calc");
  ASSERT_GT(a.size(), 2000u);
  ASSERT_EQ(a.size(), b.size());
  double peak = 0;
  for (const double y : a) peak = std::max(peak, y);
  ASSERT_GT(peak, 500.0);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(a[i], 1.0)) << i;
}

// From half their values the amplitudes come back to those of the cctbx pattern.
TEST(SymmetryModeRun, AmplitudesRefineBackFromHalfTheirValues) {
  Scratch_Folder folder("modes_refinement");
  ASSERT_EQ(run_job("perovskite_modes").code, 0);
  const std::vector<std::string> out = file_lines("perovskite_modes.out");
  EXPECT_NEAR(refined_value(out, "A1_GM4-_ph1_pat1"), 0.20, 1e-4);
  EXPECT_NEAR(refined_value(out, "A2_GM4-_ph1_pat1"), 0.15, 1e-4);
  // The rewritten file carries the mode blocks with the refined amplitudes, and the job runs from it again.
  const std::vector<std::string> pcr = file_lines("perovskite_modes.pcr");
  const auto amplitude = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.find("A1_GM4-") != std::string::npos; });
  ASSERT_NE(amplitude, pcr.end());
  EXPECT_EQ(amplitude->substr(0, 34), "      A1_GM4-             0.200000");
  EXPECT_NE(std::find(pcr.begin(), pcr.end(), "A_MODES    2     2"), pcr.end());
  ASSERT_EQ(run_main_program({"perovskite_modes"}).code, 0);
  EXPECT_NEAR(refined_value(file_lines("perovskite_modes.out"), "A1_GM4-_ph1_pat1"), 0.20, 1e-4);
}

// The set-up lists the vectors and amplitudes; a vector whose label is no atom of the phase (the case counts)
// would silently leave its mode out of the model: it is reported as not applied, on the listing and the screen,
// and once the whole report is listed the run ends with status 1.
TEST(SymmetryModeRun, ModeReportAndLabelCheck) {
  Scratch_Folder folder("modes_report");
  const Main_Result r = run_job("perovskite_modes_bad_label");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(std::count_if(r.console.begin(), r.console.end(),
                          [](const std::string& l) {
                            return l.find("  W A R N I N G! The atom label o1     is not in the asymmetric unit!") !=
                                   std::string::npos;
                          }),
            1);
  EXPECT_NE(std::find_if(r.console.begin(), r.console.end(),
                         [](const std::string& l) {
                           return l.find(" => Symmetry-mode vectors name atoms that are not in the asymmetric unit of "
                                         "phase 1") != std::string::npos;
                         }),
            r.console.end());
  const std::vector<std::string> out = file_lines("perovskite_modes_bad_label.out");
  const auto at = std::find(out.begin(), out.end(), " ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  ASSERT_NE(at, out.end());
  const std::vector<std::string> expected = {
      " ==>  Polarisation Vectors of Symmetry Modes for each atom ",
      "      Number of vector modes:    5",
      "",
      " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
      "       1        Ti            GM4-            0.000000  0.000000  1.000000    0.100000",
      "       1        O1            GM4-            0.000000  0.000000 -1.000000    0.100000",
      "       1        O2            GM4-            0.000000  0.000000 -1.000000    0.050000",
      "       2        o1            GM4-            0.000000  0.000000  1.000000    0.080000",
      "       2        O2            GM4-            0.000000  0.000000 -1.000000    0.040000",
      "",
      "  W A R N I N G! The following polarisation vector contribution not applied ",
      "       2        o1            GM4-            0.000000  0.000000  1.000000",
      "  The atom label o1     is not in the asymmetric unit! ",
      "",
      " ==>   Amplitudes of Symmetry Modes  ",
      "       Number of independent modes:    2",
      "",
      "   Amplitude_Name         Amplitude_value      Refinement_code     ",
      "      A1_GM4-                0.100000             11.0000",
      "      A2_GM4-                0.075000             21.0000",
  };
  ASSERT_GE(out.end() - at, static_cast<long>(expected.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
}

// MnF2 with the moment of Mn as the amplitude of one magnetic mode (Jbt -6): the amplitude refines from 3 to the
// moment of the pattern, 4.60 along c.
TEST(SymmetryModeRun, MagneticModeAmplitudeRefinesToTheMoment) {
  Scratch_Folder folder("modes_magnetic");
  std::filesystem::copy_file(Data_Dir + "modes/mnf2_modes.pcr", "mnf2_modes.pcr");
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat");
  ASSERT_EQ(run_main_program({"mnf2_modes"}).code, 0);
  const std::vector<std::string> out = file_lines("mnf2_modes.out");
  EXPECT_NEAR(refined_value(out, "MA1_mGM1+_ph1_pat1"), 4.600, 0.002);
  EXPECT_NEAR(refined_value(out, "X_F_ph1"), 0.305, 1e-4);
  // The moment the mode builds is listed with the moments, its deviation that of the amplitude.
  const std::vector<std::string> sum = file_lines("mnf2_modes.sum");
  const auto row = std::find_if(sum.begin(), sum.end(), [](const std::string& l) { return l.rfind(" Mn      ", 0) == 0 && l.find('(') == std::string::npos; });
  ASSERT_NE(row, sum.end());
  EXPECT_EQ(row->rfind(" Mn        0.0000  0.0000   0.0000  0.0000   4.6000  0.02", 0), 0u) << *row;
}

// The same job from the list of its generated reflections (Irf 1): the list carries no parts, the group's tests
// give each reflection its own, and the amplitude refines to the same moment.
TEST(SymmetryModeRun, MagneticModePhaseFromAReflectionList) {
  namespace D = Vardex_Dimensions::Test_Writes;
  Scratch_Folder folder("modes_magnetic_file");
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat");
  const std::string job = engine_test::read_text(Data_Dir + "modes/mnf2_modes.pcr");
  engine_test::write_file("mnf2_modes.pcr", engine_test::replaced(job, "  20  0.05", "   0  0.05"));
  ASSERT_EQ(run_main_program({"mnf2_modes"}).code, 0);
  // Each reflection's code and multiplicity with the parts kept in IHKL.
  const auto listed = [] {
    std::map<int, std::pair<int, int>> m;
    for (int r = 1; r <= Vardex_Run_Data::Phase_Pattern(1, 1).N_Refl; ++r)
      m[std::abs(D::IREFS(r, 1))] = {D::MLT(r, 1), D::IHKL(r, 1)};
    return m;
  };
  const auto parts = listed();
  std::string hkl = "MnF2 reflections\n h k l mult\n";
  for (const auto& [c, v] : parts)
    hkl += std::to_string((c / 65536) % 256 - 128) + " " + std::to_string((c / 256) % 256 - 128) + " " +
           std::to_string(c % 256 - 128) + " " + std::to_string(v.first) + "\n";
  ASSERT_GT(parts.size(), 20u);
  engine_test::write_file("mnf2_list1.hkl", hkl);
  engine_test::write_file("mnf2_list.pcr", engine_test::replaced(job, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0",
                                                                 "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   1"));
  const Main_Result r = run_main_program({"mnf2_list"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_EQ(listed(), parts);
  EXPECT_NEAR(refined_value(file_lines("mnf2_list.out"), "MA1_mGM1+_ph1_pat1"), 4.600, 0.002);
}

namespace {

// A MnF2 phase of the fixture as a single-crystal simulation (Cry 4) at 2.4 A, nothing refined: the group text,
// atoms and modes as they stand, behind the phase line of the single-crystal layout.
std::string simulation_of(const std::string& fixture, const std::string& phase_line) {
  std::string t = engine_test::read_text(Data_Dir + fixture);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"41.00     41.00", " 0.00      0.00"}, {"31.00", " 0.00"}})
    t = engine_test::replaced(t, from, to);
  const size_t a = t.find("P4_2'/mnm'"), b = t.find("!-------> Profile");
  return "MnF2 simulated single-crystal intensities\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0\n!\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n!\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
         "   1  0.10  1.00  1.00  1.00  1.00   1.0000  0.0200 150.0000  0.000  0.000\n!\n"
         "    0    !Number of refined parameters\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg:     0.00\nMnF2\n!\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" +
         phase_line + "\n!\n" + t.substr(a, b - a) +
         "!-------> Profile Parameters for Pattern #  1\n! Scale factors\n  1.0000 0.0 0.0 0.0 0.0 0.0  0\n"
         "  0.00 0 0 0 0 0\n! Ext1 .. Ext7  Ext-Model\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0  0\n  0 0 0 0 0 0 0\n"
         "!     a          b         c        alpha      beta       gamma\n"
         "   4.873400   4.873400   3.310300  90.000000  90.000000  90.000000\n"
         "    0.000      0.000      0.000      0.000      0.000      0.000\n! x-Lambda/2\n  0.0 0.0 0.0 0.0 0.0\n"
         "  0 0 0 0 0\n! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n"
         "  2.40000       0       0   0.00000   0.00000    0\n";
}

// h k l -> F2 of a simulated .int file.
std::map<std::tuple<int, int, int>, double> simulated_f2(const std::string& file) {
  std::map<std::tuple<int, int, int>, double> f2;
  const std::vector<std::string> lines = file_lines(file);
  for (size_t i = 4; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    int h = 0, k = 0, l = 0;
    double v = 0.0;
    if (in >> h >> k >> l >> v) f2[{h, k, l}] = v;
  }
  return f2;
}

}  // namespace

// The simulation of a magnetic mode phase gives both parts of every reflection: the intensities of the same
// structure given by its magnetic group with the moment the mode builds (3 along c), the purely magnetic (1 0 0)
// among them.
TEST(SymmetryModeRun, MagneticModePhaseSimulatesTheIntensitiesOfItsGroupForm) {
  Scratch_Folder folder("modes_magnetic_simulation");
  engine_test::write_file("mode.pcr", simulation_of("modes/mnf2_modes.pcr",
                                                    "   2   0   0 0.0 0.0 1.0  -6   0   2   0   2       0.0000   0   0   0"));
  Main_Result r = run_main_program({"mode"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  engine_test::write_file("group.pcr", simulation_of("mnf2_m_group.pcr",
                                                     "   2   0   0 0.0 0.0 1.0  10   0   2   0   0       0.0000   0   0   0"));
  r = run_main_program({"group"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  const auto mode = simulated_f2("mode.int"), group = simulated_f2("group.int");
  ASSERT_GT(mode.size(), 10u);
  ASSERT_EQ(mode.size(), group.size());
  for (const auto& [hkl, v] : group) {
    ASSERT_EQ(mode.count(hkl), 1u);
    EXPECT_NEAR(mode.at(hkl), v, 1e-4 * std::max(1.0, v)) << std::get<0>(hkl) << std::get<1>(hkl) << std::get<2>(hkl);
  }
  // By hand: Mn at 0 0 0 (moment +3 along c) and 1/2 1/2 1/2 (-3), F at +-(x x 0) and (1/2+-x 1/2-+x 1/2).
  const auto by_hand = [](int h, int k, int l) {
    const double pi = 3.14159265358979, a = 4.8734, c = 3.3103, x = 0.305;
    const double s2 = 0.25 * ((h * h + k * k) / (a * a) + l * l / (c * c));
    const double j0 = 0.422 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) +
                      0.0043 * std::exp(0.609 * s2) - 0.0219;
    const double tmn = std::exp(-0.3 * s2), tf = std::exp(-0.4 * s2);
    const double half = std::cos(pi * (h + k + l));  // the body centre's phase, real
    const double fn = -0.373 * tmn * (1.0 + half) +
                      0.5654 * tf * (2.0 * std::cos(2.0 * pi * x * (h + k)) +
                                     2.0 * half * std::cos(2.0 * pi * x * (h - k)));
    const double fm = 0.2695420 * 3.0 * j0 * tmn * (1.0 - half);
    return fn * fn + fm * fm * (1.0 - l * l / (c * c) / (4.0 * s2));
  };
  for (const auto& [hkl, v] : mode) {
    const auto [h, k, l] = hkl;
    EXPECT_NEAR(v, by_hand(h, k, l), 1e-3 * std::max(1.0, by_hand(h, k, l))) << h << " " << k << " " << l;
  }
  ASSERT_EQ(mode.count({1, 0, 0}), 1u);
  EXPECT_GT(mode.at({1, 0, 0}), 1.0);

  // The simulated set as observations (Irf 4): the amplitude refines back from 2 to the moment it simulated.
  std::string refine = simulation_of("modes/mnf2_modes.pcr",
                                     "   2   0   0 0.0 0.0 1.0  -6   4   2   0   2       0.0000   0   0   0");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"   1   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0",
            "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0"},
           {"   1  0.10  1.00  1.00  1.00  1.00   1.0000  0.0200 150.0000  0.000  0.000", "  20  0.05  1.00  1.00  1.00  1.00"},
           {"    0    !Number", "    1    !Number"},
           {"MA1_mGM1+      3.000000   0.00", "MA1_mGM1+      2.000000  11.00"}})
    refine = engine_test::replaced(refine, from, to);
  engine_test::write_file("mode.pcr", refine.substr(0, refine.find("! Lambda   itypd")));
  r = run_main_program({"mode"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? "" : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_NEAR(refined_value(file_lines("mode.out"), "MA1_mGM1+"), 3.000, 0.002);
}

namespace {

// The perovskite with Ti as a shell of two Ti atoms (a form-factor object) that the first mode moves; as a mode
// phase, or (plain) as the crystal structure at the positions the amplitudes 0.1 and 0.075 give.
std::string shell_job(bool plain, int ncy) {
  using engine_test::replaced;
  std::string s = engine_test::read_text(Data_Dir + "modes/perovskite_modes.pcr");
  s = replaced(s,
               "Ti     TI     0.50000  0.50000  0.50000  0.40000  0.125000   0   0   0    0\n"
               "                 0.00     0.00     0.00     0.00      0.00\n",
               "Ti     SPHS   0.50000  0.50000  0.50000  0.40000  0.125000   0   0   4    0\n"
               "                 0.00     0.00     0.00     0.00      0.00\n"
               "    0.3000    2.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
               "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
               "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
               "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n");
  s = replaced(s, "  20  0.10", (ncy == 0 ? "   0" : "  20") + std::string("  0.10"));
  if (!plain) return s;
  s = replaced(s, "   4   0   0   6   0   0   2       0.0000   0   0", "   4   0   0   0   0   0   0       0.0000   0   0");
  s = s.substr(0, s.find("V_MODES")) + s.substr(s.find("!-------> Profile"));
  s = replaced(s, "Ti     SPHS   0.50000  0.50000  0.50000", "Ti     SPHS   0.50000  0.50000  0.51000");
  s = replaced(s, "O1     O      0.50000  0.50000  0.00000", "O1     O      0.50000  0.50000 -0.00400");
  s = replaced(s, "O2     O      0.50000  0.00000  0.50000", "O2     O      0.50000  0.00000  0.49200");
  return replaced(s, "    2    !Number of refined parameters", "    0    !Number of refined parameters");
}

// The calculated counts of the job's .prf file (five head lines, the observed counts, then the calculated ones).
std::vector<double> profile_counts(const std::string& code) {
  const std::vector<std::string> lines = file_lines(code + ".prf");
  if (lines.size() < 6) return {};
  std::istringstream head(lines[3]);
  int one = 0, npts = 0;
  head >> one >> npts;
  std::vector<double> v;
  for (size_t i = 5; i < lines.size() && static_cast<int>(v.size()) < 2 * npts; ++i) {
    std::istringstream in(lines[i]);
    double x = 0.0;
    while (in >> x) v.push_back(x);
  }
  if (npts <= 0 || static_cast<int>(v.size()) < 2 * npts) return {};
  return std::vector<double>(v.begin() + npts, v.end());
}

}  // namespace

// A form-factor object in a mode phase scatters from the position the modes give it: the pattern is that of the
// crystal structure written at the displaced positions, and from there the amplitudes refine back through the
// object's coordinates.
TEST(SymmetryModeRun, FormFactorObjectMovesWithTheModes) {
  Scratch_Folder folder("modes_object");
  std::filesystem::copy_file(Data_Dir + "modes/perovskite_modes.dat", "perovskite_modes.dat",
                             std::filesystem::copy_options::overwrite_existing);
  engine_test::write_file("plain.pcr", shell_job(true, 0));
  ASSERT_EQ(run_main_program({"plain"}).code, 0);
  engine_test::write_file("modes.pcr", shell_job(false, 0));
  const Main_Result m = run_main_program({"modes"});
  ASSERT_EQ(m.code, 0);
  EXPECT_EQ(m.console.back(), " => END");
  const std::vector<double> a = profile_counts("plain"), b = profile_counts("modes");
  ASSERT_GT(a.size(), 2000u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(a[i], 1.0)) << i;

  // The displaced structure's counts as the observed pattern; the amplitudes start off their values.
  std::string dat = file_lines("perovskite_modes.dat")[0] + "\n";
  for (size_t i = 0; i < a.size(); ++i) {
    char item[32];
    std::snprintf(item, sizeof item, "%12.4f", a[i]);
    dat += item;
    if (i % 10 == 9 || i + 1 == a.size()) dat += "\n";
  }
  engine_test::write_file("perovskite_modes.dat", dat);
  std::string job = shell_job(false, 20);
  job = engine_test::replaced(job, "  A1_GM4-      0.100000   11.00", "  A1_GM4-      0.130000   11.00");
  job = engine_test::replaced(job, "  A2_GM4-      0.075000   21.00", "  A2_GM4-      0.050000   21.00");
  engine_test::write_file("modes.pcr", job);
  ASSERT_EQ(run_main_program({"modes"}).code, 0);
  const std::vector<std::string> out = file_lines("modes.out");
  namespace D = Vardex_Dimensions::Test_Writes;
  const double s1 = engine_test::dbl(D::SVALX(1)), s2 = engine_test::dbl(D::SVALX(2));
  EXPECT_GT(s1, 0.0);
  EXPECT_GT(s2, 0.0);
  EXPECT_NEAR(refined_value(out, "A1_GM4-_ph1_pat1"), 0.100, std::max(s1, 1e-4));
  EXPECT_NEAR(refined_value(out, "A2_GM4-_ph1_pat1"), 0.075, std::max(s2, 1e-4));
}
