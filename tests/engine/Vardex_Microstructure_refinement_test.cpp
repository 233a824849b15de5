// The microstructure models end to end: rutile X-ray patterns that make_microstructure_pattern.py computed with the
// quartic strain of 4/mmm and the harmonic size broadening, with the quartic peak shifts of 4/mmm, and with two special
// reflections of their own widths and shifts, a neutron time-of-flight and an energy-dispersive pattern with all three models, refined from
// control files whose model parameters all start 20 % off, come back to the generator's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_main_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Direction_Files.hpp"
#include "support/listing_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace slot = Vardex_Run_Data::slot;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::file_lines;
using engine_test::replaced;
using engine_test::Scratch_Folder;

void copy_fixture(const std::string& name) {
  std::filesystem::copy_file(Data_Dir + name, name, std::filesystem::copy_options::overwrite_existing);
}

// The generator's true values by name.
std::map<std::string, double> reference(const std::string& file) {
  std::map<std::string, double> want;
  for (const std::string& l : file_lines(Data_Dir + file)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream f(l);
    std::string name;
    double v = 0.0;
    f >> name >> v;
    want[name] = v;
  }
  return want;
}

// Rwp (per cent) of the last cycle over all points, from the listing.
double last_rwp(const std::string& listing) {
  double rwp = -1.0;
  bool all_points = false;
  for (const std::string& l : file_lines(listing)) {
    if (l.find("RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS") != std::string::npos) all_points = true;
    if (l.find("RELIABILITY FACTORS FOR POINTS WITH BRAGG") != std::string::npos) all_points = false;
    const std::string head = " => Conventional Rietveld Rp,Rwp,Re and Chi2:";
    if (all_points && l.rfind(head, 0) == 0) {
      std::istringstream f(l.substr(head.size()));
      double rp = 0.0;
      f >> rp >> rwp;
    }
  }
  return rwp;
}

// The lines of `file` after the last line equal to `title`, at most n of them.
std::vector<std::string> after_last(const std::string& file, const std::string& title, size_t n) {
  const std::vector<std::string> lines = file_lines(file);
  const auto at = std::find(lines.rbegin(), lines.rend(), title);
  if (at == lines.rend()) return {};
  const auto from = at.base();
  return std::vector<std::string>(from, from + static_cast<long>(std::min<size_t>(n, lines.end() - from)));
}

// The numbers of a listing line.
std::vector<double> numbers(const std::string& line) {
  std::istringstream f(line);
  std::vector<double> v;
  for (double x; f >> x;) v.push_back(x);
  return v;
}

struct Slot {
  const char* name;
  int slot;
};

bool starts_with(const std::string& l, const std::string& head) { return l.rfind(head, 0) == 0; }

// The job's conditions report of its phase's profile codes and models, and the last cycle's listing of the models,
// against their golden files (tests/data/engine/microstructure/<code>_conditions.txt and _cycle.txt; the test
// writes new ones where VX_GOLDEN_OUT points).
void expect_listing_goldens(const std::string& code) {
  const std::vector<std::string> out = file_lines(code + ".out");
  std::vector<std::string> conditions, cycle;
  bool on = false;
  for (const std::string& l : out) {
    if (l == " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1") on = true;
    if (starts_with(l, " => Cell constraints according to Laue symmetry")) break;
    if (on) conditions.push_back(l);
  }
  size_t last_cycle = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (starts_with(out[i], " => CYCLE No.:")) last_cycle = i;
  on = false;
  for (size_t i = last_cycle; i < out.size(); ++i) {
    const std::string& l = out[i];
    if (l == " => Additional Shift Parameters" || l == " => Spherical Harmonics coeff.(size):" ||
        l == " => Generalized S_HKL strain parameters:" ||
        l == " => Parameters of special reflections selected by the user:")
      on = true;
    if (starts_with(l, " ==> GLOBAL PARAMETERS FOR PATTERN#")) break;
    if (on) cycle.push_back(l);
  }
  const std::pair<const char*, const std::vector<std::string>*> files[] = {{"_conditions.txt", &conditions},
                                                                          {"_cycle.txt", &cycle}};
  for (const auto& [suffix, lines] : files) {
    const std::string name = code + suffix;
    if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(dir) + "/" + name);
      f << (std::string(suffix) == "_conditions.txt" ? "Conditions report of the profile codes and models of job "
                                                     : "Last cycle's listing of the models of job ")
        << code << " (tests/engine/Vardex_Microstructure_refinement_test.cpp, from " << code << ".out)\n";
      for (const std::string& l : *lines) f << l << "\n";
    }
    EXPECT_FALSE(lines->empty()) << name;
    // the cycle's piece lists value, shift and su of each parameter
    vxtest::ExpectSameListing(*lines, vxtest::Fixture("engine/microstructure", name), name,
                              std::string(suffix) == "_cycle.txt" ? 3 : 0);
  }
}

// Runs job `code` and compares the refined values of the named slots with the generator's to 1e-3 relative.
void expect_refined_back(const std::string& code, const std::vector<Slot>& slots) {
  copy_fixture(code + ".pcr");
  copy_fixture(code + ".dat");
  const engine_test::Main_Result r = engine_test::run_main_program({code});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  const std::map<std::string, double> want = reference(code + "_reference.txt");
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  for (const Slot& m : slots) {
    const double w = want.at(m.name);
    EXPECT_NEAR(dbl(pp.Val(m.slot)), w, 1e-3 * std::fabs(w)) << code << " " << m.name;
  }
  EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(1)), want.at("a"), 1e-4 * want.at("a")) << code;
  EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(3)), want.at("c"), 1e-4 * want.at("c")) << code;
  const double rwp = last_rwp(code + ".out");
  EXPECT_GT(rwp, 0.0) << code;
  EXPECT_LT(rwp, 0.02) << code;
  expect_listing_goldens(code);
}

// The slots of the three models together: quartic strain, harmonic size and quartic shifts, with the scale.
std::vector<Slot> three_model_slots() {
  const int d = slot::Shift_Model_First;
  return {{"S400", slot::Strain_First}, {"S004", slot::Strain_First + 1}, {"S220", slot::Strain_First + 2},
          {"S202", slot::Strain_First + 3}, {"z1", slot::Size_First},       {"z2", slot::Size_First + 1},
          {"z3", slot::Size_First + 2},     {"z4", slot::Size_First + 3},   {"z6", slot::Size_First + 5},
          {"z7", slot::Size_First + 6},     {"D400", d + 6},                {"D004", d + 7},
          {"D220", d + 8},                  {"D202", d + 9},                {"Scale", slot::Scale}};
}

TEST(Microstructure_Refinement, RutileStrainAndHarmonicSizeComeBackFrom20PercentOff) {
  Scratch_Folder folder("ms_rutile_str");
  expect_refined_back("rutile_str", {{"S400", slot::Strain_First},    {"S004", slot::Strain_First + 1},
                        {"S220", slot::Strain_First + 2}, {"S202", slot::Strain_First + 3},
                        {"z1", slot::Size_First},         {"z2", slot::Size_First + 1},
                        {"z3", slot::Size_First + 2},     {"z4", slot::Size_First + 3},
                        {"z6", slot::Size_First + 5},     {"z7", slot::Size_First + 6},
                        {"Scale", slot::Scale}});
  // The sine harmonics of 4/m are held at 0: the functions of the pattern are those of 4/mmm.
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  EXPECT_EQ(pp.Val(slot::Size_First + 4), 0.0f);
  EXPECT_EQ(pp.Val(slot::Size_First + 7), 0.0f);

  // The last cycle's listing: value, shift and sigma of the nine size places, the strain class's header and places.
  const std::vector<std::string> size = after_last("rutile_str.out", " => Spherical Harmonics coeff.(size):", 4);
  ASSERT_EQ(size.size(), 4u);
  EXPECT_EQ(size[0], "");
  for (int r = 0; r < 3; ++r) {
    const std::vector<double> v = numbers(size[static_cast<size_t>(r + 1)]);
    ASSERT_EQ(v.size(), 9u) << size[static_cast<size_t>(r + 1)];
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(v[static_cast<size_t>(3 * c)], dbl(pp.Val(slot::Size_First + 3 * r + c)), 1e-6) << r << c;
  }
  const std::vector<std::string> strain = after_last("rutile_str.out", " => Generalized S_HKL strain parameters:", 3);
  ASSERT_EQ(strain.size(), 3u);
  EXPECT_EQ(strain[1], " =>             S_400                        S_004                        S_220                        "
                       "S_202");
  EXPECT_EQ(numbers(strain[2]).size(), 12u);
  const std::vector<std::string> sum = after_last("rutile_str.sum", " => Generalized S_HKL strain parameters ==>", 4);
  ASSERT_EQ(sum.size(), 4u);
  EXPECT_EQ(sum[1], " =>    S_400       S_004       S_220       S_202");
  EXPECT_EQ(sum[2], vx::rt::sformat("(4f12.6)", pp.Val(slot::Strain_First), pp.Val(slot::Strain_First + 1),
                                    pp.Val(slot::Strain_First + 2), pp.Val(slot::Strain_First + 3)));
  EXPECT_FALSE(after_last("rutile_str.out", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter", 1).empty());

  // The conditions report names the strain class and the size lattice.
  EXPECT_EQ(after_last("rutile_str.out", " => Generalized S_HKL Strain parameters and codes for Laue Class 4/mmm", 1),
            std::vector<std::string>{"        S_400         S_004         S_220         S_202"});
  EXPECT_EQ(after_last("rutile_str.out", " => Coefficients of Spherical Harmonics for anisotropic size ", 1),
            std::vector<std::string>{"    broadening for a tetragonal lattice "});
}

// The three models on a neutron bank, in its units: the quartic strain and the harmonic size in the widths, the
// quartic shifts (the quadratic ones held at 0) in the positions, and the cell.
TEST(Microstructure_Refinement, RutileTimeOfFlightModelsComeBackFrom20PercentOff) {
  Scratch_Folder folder("ms_rutile_tof");
  expect_refined_back("rutile_tof", three_model_slots());
  EXPECT_EQ(RD::Pattern(1).Uni, 1);
}

// The same three models on the energy scale with the TCH profile.
TEST(Microstructure_Refinement, RutileEnergyDispersiveModelsComeBackFrom20PercentOff) {
  Scratch_Folder folder("ms_rutile_edx");
  expect_refined_back("rutile_edx", three_model_slots());
  EXPECT_EQ(RD::Pattern(1).Uni, 2);
}

// The quadratic shift terms move the peaks as the cell does: the cell is held at the generator's values there.
TEST(Microstructure_Refinement, RutileQuarticShiftsComeBackFrom20PercentOff) {
  Scratch_Folder folder("ms_rutile_shift");
  const int d = slot::Shift_Model_First;
  expect_refined_back("rutile_shift", {{"D200", d},
                                       {"D002", d + 1},
                                       {"D400", d + 6},
                                       {"D004", d + 7},
                                       {"D220", d + 8},
                                       {"D202", d + 9},
                                       {"Scale", slot::Scale}});
  EXPECT_EQ(RD::Phase(1).ModS, 105);
  // The listing of the Laue-class terms: the second-order group, the fourth-order group, two empty lines.
  const std::vector<std::string> out = after_last("rutile_shift.out", " => Additional Shift Parameters", 7);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " =>        D2_200              D2_002");
  EXPECT_EQ(numbers(out[2]).size(), 6u);
  EXPECT_EQ(out[3], " =>        D4_400                   D4_004                   D4_220                     D4_202 ");
  EXPECT_EQ(numbers(out[4]).size(), 12u);
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], "");
}

// The special reflections' corrections follow the phase's fixed slots; their names count the reflections, and the
// rewritten control file carries their lines, which the run has read back before it replaced the file.
TEST(Microstructure_Refinement, RutileSpecialReflectionsComeBackFrom20PercentOff) {
  Scratch_Folder folder("ms_rutile_special");
  const int b = slot::Last_Fixed;
  expect_refined_back("rutile_special", {{"DHG2_1", b + 1},
                                         {"DHL_1", b + 2},
                                         {"Shift_1", b + 3},
                                         {"DHG2_2", b + 6},
                                         {"DHL_2", b + 7},
                                         {"Shift_2", b + 8},
                                         {"Scale", slot::Scale}});
  std::vector<std::string> names;
  for (int i = 1; i <= RD::Run.N_Refined; ++i) names.push_back(D::NAMPAR(i).trimmed());
  for (const char* name : {"DHG2_ref1_ph1_pat1", "DHLo_ref1_ph1_pat1", "Shft_ref1_ph1_pat1", "DHG2_ref2_ph1_pat1",
                           "DHLo_ref2_ph1_pat1", "Shft_ref2_ph1_pat1"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  const std::vector<std::string> pcr = file_lines("rutile_special.pcr");
  const auto at = std::find(pcr.begin(), pcr.end(), "! Special reflections: ");
  ASSERT_NE(at, pcr.end());
  ASSERT_GE(pcr.end() - at, 4);
  EXPECT_EQ(*(at + 1),
            "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1"
            "      Code     Del_Y/gam2     Code");
  EXPECT_EQ((at + 2)->substr(0, 17), "   1   1   0    0");
  EXPECT_EQ((at + 3)->substr(0, 17), "   1   0   1    0");
  EXPECT_EQ((at + 3)->substr(30, 12), "      51.000");  // the code of D-HG^2 after its g13.5 value

  // The last cycle's listing: values and sigmas of the five corrections of each reflection.
  const std::vector<std::string> out =
      after_last("rutile_special.out", " => Parameters of special reflections selected by the user:", 3);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma     Del_U/sig1"
                    "    Sigma     Del_Y/gam2    Sigma");
  const std::vector<double> first = numbers(out[1]);
  ASSERT_EQ(first.size(), 14u);
  EXPECT_EQ(out[1].substr(0, 17), "   1   1   0    0");
  EXPECT_NEAR(first[4], dbl(RD::Phase_Pattern(1, 1).Val(b + 1)), 1e-5);
  EXPECT_NEAR(first[8], dbl(RD::Phase_Pattern(1, 1).Val(b + 3)), 1e-5);
  EXPECT_EQ(out[2].substr(0, 17), "   1   0   1    0");
}

// The strain job with its instrument in a resolution file (Res 1, the control file's own U, V, W zeroed), with the
// further replacements given, run by the main program.
engine_test::Main_Result run_strain_job_with_instrument_file(
    const std::vector<std::pair<std::string, std::string>>& more = {}) {
  copy_fixture("rutile_str.dat");
  std::string pcr = engine_test::read_text(Data_Dir + "rutile_str.pcr") + "\n";
  pcr = replaced(pcr, "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
                 "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n");
  pcr = replaced(pcr, "rutile_str.dat\n", "rutile_str.dat\n!  Resolution file for Pattern#   1\nrutile_str.irf\n");
  pcr = replaced(pcr, "   0.004000  -0.002000   0.003000   0.000000", "   0.000000   0.000000   0.000000   0.000000");
  for (const auto& [from, to] : more) pcr = replaced(pcr, from, to);
  engine_test::write_file("rutile_str.pcr", pcr);
  engine_test::write_file("rutile_str.irf", "Instrument of the rutile pattern: its U, V, W, X, Y\n"
                                            "WAVE 1.54060 1.54060 0.0\nTHRG 15.000 0.020 140.000\n"
                                            "   0.00400  -0.00200   0.00300   0.00000   0.00000   0.00000\n");
  return engine_test::run_main_program({"rutile_str"});
}

// The micro-structure file of the strain job with its instrument in a resolution file (Res 1): the file's head, one
// line per listed reflection whose apparent size and maximum strain are those of the generator's models, and the
// averages. With the instrument's widths taken out, the size is 1000 / (the harmonic sum) angstroms and the strain
// (pi/180) 1.0644670 sqrt(S) 1e4 / 4 (a Lorentzian and a Gaussian sample breadth).
TEST(Microstructure_Refinement, RutileMicrostructureFileGivesTheGeneratorsSizesAndStrains) {
  Scratch_Folder folder("ms_rutile_mic");
  const engine_test::Main_Result r = run_strain_job_with_instrument_file();
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  const std::vector<std::string> mic = file_lines("rutile_str1.mic");
  ASSERT_GT(mic.size(), 60u);
  EXPECT_EQ(mic[0], "!  MICRO-STRUCTURAL ANALYSIS FROM VARDEX (still under development!)");
  EXPECT_EQ(mic[2], "!  Pattern No:  1 Phase No:   1 TiO2                          ");
  EXPECT_EQ(mic[20], "!  An apparent size equal to 99999 means no size broadening");
  size_t head = 0;
  while (head < mic.size() && !mic[head].empty() && mic[head][0] == '!') ++head;
  EXPECT_EQ(head, 51u);

  const std::map<std::string, double> want = reference("rutile_str_reference.txt");
  const double a = want.at("a"), c = want.at("c");
  int lines = 0;
  for (size_t i = head; i < mic.size() && !mic[i].empty(); ++i) {
    const std::vector<double> v = numbers(mic[i]);
    ASSERT_EQ(v.size(), 20u) << mic[i];
    const double h = v[11], k = v[12], l = v[13];
    const double q = (h * h + k * k) / (a * a) + l * l / (c * c);
    double x = h / a, y = k / a, zc = l / c;
    const double n = std::sqrt(x * x + y * y + zc * zc);
    x /= n, y /= n, zc /= n;
    const double z2 = zc * zc, c4 = x * x * x * x - 6.0 * x * x * y * y + y * y * y * y;
    const double p2 = (3.0 * z2 - 1.0) / 2.0, p4 = (35.0 * z2 * z2 - 30.0 * z2 + 3.0) / 8.0;
    const double p6 = (231.0 * z2 * z2 * z2 - 315.0 * z2 * z2 + 105.0 * z2 - 5.0) / 16.0;
    const double harmonic = want.at("z1") + want.at("z2") * p2 + want.at("z3") * p4 + want.at("z4") * c4 +
                            want.at("z6") * p6 + want.at("z7") * 0.81675 * c4 * (11.0 * z2 - 1.0);
    const double H2 = h * h, K2 = k * k, L2 = l * l;
    const double S = 8.0 * std::log(2.0) * std::pow(180.0 / 3.14159265358979, 2) * 1e-8 / (q * q) *
                     (want.at("S400") * (H2 * H2 + K2 * K2) + want.at("S004") * L2 * L2 +
                      want.at("S220") * H2 * K2 + want.at("S202") * (H2 + K2) * L2);
    const double size = 1000.0 / harmonic, strain = 3.14159265358979 / 180.0 * 1.0644670 * std::sqrt(S) * 1e4 / 4.0;
    EXPECT_NEAR(v[9], size, 5e-3 * size) << mic[i];
    EXPECT_NEAR(v[10], strain, 5e-3 * strain) << mic[i];
    ++lines;
  }
  EXPECT_GT(lines, 20);
  const std::string avg = "  Average apparent size   and standard deviation (anisotropy): ";
  bool averages = false;
  for (const std::string& l : mic) averages = averages || l.rfind(avg, 0) == 0;
  EXPECT_TRUE(averages);
  EXPECT_EQ(mic.back().rfind("  Average maximum strain and standard deviation (anisotropy): ", 0), 0u) << mic.back();
}

}  // namespace

// The micro-structure file's other forms: a phase of a profile that the listing gives no width layout (pseudo-Voigt,
// Npr 5) keeps the head alone, and a time-of-flight bank writes its one line and no averages.
TEST(Microstructure_Refinement, MicrostructureFileOfAPseudoVoigtPhaseAndOfABank) {
  struct Case {
    const char* job;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* instrument;
  };
  const std::string tof_line = "!   Microstructural analysis not available at present for T.O.F.";
  const Case cases[] = {
      {"rutile_shift",
       {{"   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
         "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n"},
        {"rutile_shift.dat\n", "rutile_shift.dat\n!  Resolution file for Pattern#   1\nrutile_shift.irf\n"},
        {"  40  0.01", "   1  0.01"},
        {"   0   7   0   0   0\n!     Pr1", "   0   5   0   0   0\n!     Pr1"}},
       "Instrument of the rutile pattern\nWAVE 1.54060 1.54060 0.0\nTHRG 15.000 0.020 140.000\n"
       "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"},
      {"rutile_tof",
       {{"  -1   7   0   0   0   0   0   0   0   0   1   0   0   0\n",
         "  -1   7   0   0   0   0   0   0   1   0   1   0   0   0\n"},
        {"rutile_tof.dat\n", "rutile_tof.dat\n!  Resolution file for Pattern#   1\nrutile_tof.irf\n"},
        {"  40  0.01", "   1  0.01"}},
       "Instrument of the rutile bank\nTOFRG 4000.0 4.0 24000.0\nTWOTH 90.0\nSIGMA 0.0 0.0 0.0\nGAMMA 0.0 0.0 0.0\nEND\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    Scratch_Folder folder(std::string("ms_mic_") + c.job);
    const std::string code = c.job;
    copy_fixture(code + ".dat");
    std::string pcr = engine_test::read_text(Data_Dir + code + ".pcr") + "\n";
    for (const auto& [from, to] : c.edits) {
      const size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    engine_test::write_file(code + ".pcr", pcr);
    engine_test::write_file(code + ".irf", c.instrument);
    const engine_test::Main_Result r = engine_test::run_main_program({code});
    ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
    const std::vector<std::string> mic = file_lines(code + "1.mic");
    if (RD::Pattern(1).Uni == 1) {
      EXPECT_EQ(mic, std::vector<std::string>{tof_line});
      continue;
    }
    ASSERT_EQ(mic.size(), 51u);
    EXPECT_EQ(mic[0], "!  MICRO-STRUCTURAL ANALYSIS FROM VARDEX (still under development!)");
    for (const std::string& l : mic) EXPECT_EQ(l.substr(0, 1), "!") << l;
  }
}

// The direction files of the strain job asked with Jvi 5: the size and strain text files, each with its head, the
// matrix R and 91 x 361 direction lines, and their diagram maps; a table of 1/1.05 everywhere (every size 99999)
// gives a sphere of radius 0.952 on the map's grid.
TEST(Microstructure_Refinement, DirectionFilesOfTheStrainJob) {
  Scratch_Folder folder("ms_rutile_jvi5");
  const engine_test::Main_Result r = run_strain_job_with_instrument_file({
      {"   2   0   0   0   0   1   0       0.0000   0   0\n!\n",
       "   2   0   0   0   0   1   0       0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter N_Domains\n"
       "   5   0   0   0   0   0   0\n!\n"},
      {"  40  0.01", "   2  0.01"},
  });
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);

  struct Kind {
    const char* base;
    const char* ext;
    std::vector<std::string> head;
    size_t parameters;
    const char* columns;
  };
  const Kind kinds[] = {
      {"rutile_str_size_1", ".siz",
       {"  FILE containing size/correlation length (Angstroms) along any direction in space",
        "  --------------------------------------------------------------------------------", "  "},
       9, "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc"},
      {"rutile_str_strain_1", ".str",
       {"  FILE containing strain along any direction in space",
        "  ---------------------------------------------------", "  "},
       15, "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.base);
    const std::vector<std::string> f = file_lines(std::string(k.base) + k.ext);
    ASSERT_GT(f.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 3), k.head);
    EXPECT_EQ(f[3].substr(0, 26), " => Unit cell parameters: ");
    const auto m = std::find(f.begin(), f.end(), "    Matrix converting Cartesian to Reciprocal components : ");
    ASSERT_NE(m, f.end());
    // The parameter lines, then R = GD . Orth_Cr_cel: for the tetragonal cell diag(a, a, c).
    const double a = dbl(RD::Phase(1).Cell->Lengths(1)), c = dbl(RD::Phase(1).Cell->Lengths(3));
    const std::vector<double> r1 = numbers(*(m + 1)), r3 = numbers(*(m + 3));
    ASSERT_EQ(r1.size(), 3u);
    EXPECT_NEAR(r1[0], a, 1e-5);
    EXPECT_NEAR(r3[2], c, 1e-5);
    EXPECT_EQ(std::count_if(f.begin(), m, [](const std::string& l) { return l.rfind("             P(", 0) == 0; }),
              static_cast<long>(k.parameters));
    ASSERT_GE(f.end() - m, 7);
    EXPECT_EQ(*(m + 5), k.columns);
    EXPECT_EQ(static_cast<size_t>(f.end() - (m + 7)), 91u * 361u);
    // theta 0, phi 0 is c*, theta 90, phi 0 is a*: (h k l) = R (0 0 1) and R (1 0 0).
    const std::vector<double> first = numbers(*(m + 7)), along_a = numbers(*(m + 7 + 90 * 361));
    ASSERT_EQ(first.size(), 10u);
    EXPECT_NEAR(first[6], c, 2e-3);
    EXPECT_NEAR(along_a[4], a, 2e-3);
    EXPECT_GT(first[2], 0.0);
    for (const char* ext : {".vts", ".ggrid"})
      EXPECT_TRUE(std::filesystem::exists(std::string(k.base) + ext)) << ext;
    std::ifstream bin(std::string(k.base) + ".bin", std::ios::binary);
    std::string title(80, ' '), version(5, ' ');
    bin.read(title.data(), 80);
    bin.read(version.data(), 5);
    EXPECT_EQ(title, std::string(k.ext) == ".siz" ? "Average-Size Diagram" + std::string(60, ' ')
                                                   : " Micro-Strain Diagram" + std::string(59, ' '));
    EXPECT_EQ(version, "04.06");
  }

  // The sphere: the map's last 61^3 reals are the grid, 20 inside the radius and 0 outside.
  vx::rt::Mat<float> table;
  table.allocate_range(0, 90, 0, 360, 1.0f / 1.05f);
  Vardex_Direction_Files::Write_Diagram_Map(1, table, "sphere", "size");
  std::ifstream bin("sphere.bin", std::ios::binary | std::ios::ate);
  const std::streamoff size = bin.tellg();
  constexpr int N = 61;
  ASSERT_GT(size, static_cast<std::streamoff>(4 * N * N * N));
  bin.seekg(size - 4 * N * N * N);
  std::vector<float> grid(static_cast<size_t>(N * N * N));
  bin.read(reinterpret_cast<char*>(grid.data()), static_cast<std::streamsize>(grid.size() * 4));
  int wrong = 0, inside = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      for (int k = 1; k <= N; ++k) {
        const double x = (i - 1) / 30.0 - 1.0, y = (j - 1) / 30.0 - 1.0, z = (k - 1) / 30.0 - 1.0;
        const double rr = std::sqrt(x * x + y * y + z * z);
        const float v = grid[static_cast<size_t>(((i - 1) * N + (j - 1)) * N + (k - 1))];
        if (v == 20.0f) ++inside;
        if (std::fabs(rr - 1.0 / 1.05) < 1e-5) continue;
        if (v != (rr <= 1.0 / 1.05 ? 20.0f : 0.0f)) ++wrong;
      }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(inside, 0);
  EXPECT_TRUE(std::filesystem::exists("sphere.ggrid"));
}
