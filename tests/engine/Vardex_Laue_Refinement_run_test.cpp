// Whole Laue jobs: the anglesite sets of the generator refine positions, B and the spectrum back from their offsets,
// the listing gives the factors, and the rewritten control file runs again; the other kinds (MnF2 as a magnetic
// phase, the sulfate as a rigid body, two crystals in one multiphase set) refine back too, and the end-of-run files
// and the cycle report of the anglesite job match their golden files; in the domain-fraction variant the magnetic
// observations that the nuclear group forbids are fitted too, and the jobs that ask for what no Laue calculation
// gives stop on one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "support/listing_support.hpp"
#include "sxtal_test_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

using engine_test::file_lines;
using sxtal_test::final_value;
using Lines = std::vector<std::string>;
namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;

const std::string Dir = std::string(VX_TEST_DATA_DIR) + "/engine/laue/";

bool has(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// The values of the line after the one that starts with the given text.
std::vector<float> values_after(const Lines& lines, const std::string& start, int skip = 0) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0 && i + 1 + static_cast<std::size_t>(skip) < lines.size()) {
      std::istringstream in(lines[i + 1 + static_cast<std::size_t>(skip)]);
      std::vector<float> v;
      for (float x; in >> x;) v.push_back(x);
      return v;
    }
  return {};
}

// x, y, z and B of an atom line.
std::vector<float> atom(const Lines& pcr, const std::string& label) {
  for (const std::string& l : pcr)
    if (l.rfind(label + " ", 0) == 0) {
      std::istringstream in(l);
      std::string name, typ;
      float x = 0, y = 0, z = 0, b = 0;
      in >> name >> typ >> x >> y >> z >> b;
      return {x, y, z, b};
    }
  return {};
}

TEST(Laue_Refinement_Run, AnglesiteRefinesStructureAndSpectrumBack) {
  engine_test::Scratch_Folder folder("laue_run");
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) std::filesystem::copy_file(Dir + f, f);
  std::filesystem::copy_file(Dir + "anglesite_laue_start.pcr", "laue.pcr");
  const auto r = engine_test::run_main_program({"laue"});
  ASSERT_EQ(r.code, 0);
  for (const std::string& l : r.console) EXPECT_EQ(l.find("Not available"), std::string::npos) << l;
  EXPECT_TRUE(has(r.console, " => Unasigned    reflections:     0"));
  EXPECT_TRUE(has(r.console, " => Asigned      reflections:  1656"));

  const Lines pcr = file_lines("laue.pcr");
  struct Truth {
    const char* label;
    float x, y, z, b;
  };
  const Truth truth[] = {{"Pb", 0.1879f, 0.25f, 0.1670f, 1.2f}, {"S", 0.0633f, 0.25f, 0.6842f, 0.6f},
                         {"O1", 0.9079f, 0.25f, 0.5953f, 1.1f}, {"O2", 0.1934f, 0.25f, 0.5427f, 1.3f},
                         {"O3", 0.0811f, 0.0272f, 0.8086f, 1.2f}};
  for (const Truth& t : truth) {
    const std::vector<float> a = atom(pcr, t.label);
    ASSERT_EQ(a.size(), 4u) << t.label;
    EXPECT_NEAR(a[0], t.x, 1e-4f) << t.label;
    EXPECT_NEAR(a[1], t.y, 1e-4f) << t.label;
    EXPECT_NEAR(a[2], t.z, 1e-4f) << t.label;
    EXPECT_NEAR(a[3], t.b, 1e-3f) << t.label;
  }
  // The four Chebyshev coefficients of the spectrum, from 20 % off.
  const std::vector<float> flux = values_after(pcr, "!   Lambda_min", 2);
  ASSERT_GE(flux.size(), 4u);
  const float c[4] = {0.30f, -0.20f, 0.10f, 0.05f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(flux[static_cast<std::size_t>(i)], c[i], 1e-4f * std::fabs(c[i]) + 1e-5f) << i;

  const Lines out = file_lines("laue.out");
  EXPECT_TRUE(has(out, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"));
  EXPECT_TRUE(has(out, "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"));
  // RF2 of the final factors, in percent, below 0.01.
  const auto title = std::find(out.begin(), out.end(), "     R-Factors and Chi2 for Integrated Intensity Pattern #  1");
  const auto rf2 = std::find_if(title, out.end(), [](const std::string& l) { return l.rfind(" =>    RF2 -factor :", 0) == 0; });
  ASSERT_NE(rf2, out.end());
  EXPECT_LT(std::stof(rf2->substr(21)), 0.01f) << *rf2;
  EXPECT_EQ(file_lines("exp_wavelength_histogram.dat").size(), 11u);

  // The rewritten control file reads back and starts converged.
  const auto again = engine_test::run_main_program({"laue"});
  EXPECT_EQ(again.code, 0);
}

// The histogram form of the spectrum (Inc_Spect 12): its twelve fluxes, 20 % off, come back.
TEST(Laue_Refinement_Run, TwelvePointSpectrumRefinesBack) {
  engine_test::Scratch_Folder folder("laue_run_hist");
  std::filesystem::copy_file(Dir + "anglesite_laue_hist.int", "anglesite_laue_hist.int");
  std::filesystem::copy_file(Dir + "anglesite_laue_hist_start.pcr", "hist.pcr");
  const auto r = engine_test::run_main_program({"hist"});
  ASSERT_EQ(r.code, 0);
  // The generator's twelve points: the Chebyshev spectrum of the other sets at W_j.
  const float truth[12] = {2.22554f, 1.77779f, 1.43541f, 1.20416f, 1.06759f, 1.00691f,
                           1.00630f, 1.05041f, 1.11700f, 1.16800f, 1.14706f, 1.00000f};
  const Lines pcr = file_lines("hist.pcr");
  const auto head = std::find(pcr.begin(), pcr.end(), "!    Wavelength         Flux             Code");
  ASSERT_NE(head, pcr.end());
  for (int j = 0; j < 12; ++j) {
    std::istringstream in(*(head + 1 + j));
    float w = 0, f = 0;
    in >> w >> f;
    EXPECT_NEAR(f, truth[j], 1e-4f * truth[j]) << "point " << j + 1;
  }
}

// The control file with the line of output flags (the one after "!Ipr ...") replaced.
void set_flags(const std::string& control, const std::string& flags) {
  const Lines l = file_lines(control);
  std::string text;
  for (std::size_t i = 0; i < l.size(); ++i) text += (i > 0 && l[i - 1].rfind("!Ipr", 0) == 0 ? flags : l[i]) + "\n";
  engine_test::write_file(control, text);
}

// The lines from the last one that starts with the given text on, at most n.
Lines last_block(const Lines& lines, const std::string& start, std::size_t n) {
  auto it = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  if (it == lines.rend()) return {};
  const auto first = it.base() - 1;
  return Lines(first, first + static_cast<long>(std::min<std::size_t>(n, static_cast<std::size_t>(lines.end() - first))));
}

Lines head_of(const Lines& lines, std::size_t n) {
  return Lines(lines.begin(), lines.begin() + static_cast<long>(std::min(n, lines.size())));
}

// The refined anglesite job with the profile file, the Fourier records (Fou 1) and the progress curve (Ls2 4): its
// end-of-run Laue files and the Laue coefficients of its last cycle report against their golden files
// (tests/data/engine/golden/laue_anglesite_*.txt; the test writes new ones where VX_GOLDEN_OUT points), each also
// holding the literal lines of its layout. The sets are the generator's, fitted to their rounding: the list of bad
// reflections (Dif/sig above 0.6 of the largest) picks observations by that rounding alone, which another order of a
// sum changes, so its golden file holds the list's head, and each of its rows is an observation in the list's layout
// fitted to its rounding.
TEST(Laue_Refinement_Run, AnglesiteFilesMatchTheirGoldenFiles) {
  engine_test::Scratch_Folder folder("laue_golden");
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) std::filesystem::copy_file(Dir + f, f);
  std::filesystem::copy_file(Dir + "anglesite_laue_start.pcr", "laue.pcr");
  set_flags("laue.pcr", "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   1   0   0");
  // A fit to calculated data ends on the exact fit only with a convergence test tighter than the job's.
  engine_test::write_file("laue.pcr", engine_test::replaced(engine_test::read_text("laue.pcr"), "\n  10  0.10  1.00",
                                                             "\n  30  0.01  1.00"));
  const auto r = engine_test::run_main_program({"laue"});
  ASSERT_EQ(r.code, 0);
  const Lines out = file_lines("laue.out"), sum = file_lines("laue.sum");
  const std::string globals = " => Global parameters of Laue pattern";
  const struct {
    const char* name;
    Lines got;
  } files[] = {{"laue_anglesite_bad_refl.txt", head_of(file_lines("laue_bad_refl.hkl"), 5)},
               {"laue_anglesite_prf.txt", head_of(file_lines("laue.prf"), 12)},
               {"laue_anglesite_fou.txt", head_of(file_lines("laue.fou"), 12)},
               {"laue_anglesite_correction.txt", head_of(file_lines("correction_file.inf"), 12)},
               {"laue_anglesite_globals_out.txt", last_block(out, globals, 12)},
               {"laue_anglesite_globals_sum.txt", last_block(sum, globals, 12)}};
  for (const auto& f : files) {
    if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream o(std::string(dir) + "/" + f.name);
      o << "Refined anglesite Laue job anglesite_laue_start.pcr with Prf 1, Fou 1, Ls2 4 "
           "(tests/engine/Vardex_Laue_Refinement_run_test.cpp)\n";
      for (const std::string& l : f.got) o << l << "\n";
    }
    EXPECT_FALSE(f.got.empty()) << f.name;
    vxtest::ExpectSameListing(f.got, vxtest::Fixture("engine/golden", f.name), f.name);
  }
  const Lines bad = file_lines("laue_bad_refl.hkl");
  ASSERT_GE(bad.size(), 6u);
  EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  EXPECT_EQ(bad[3], "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  // (4i4,i6,2f13.4,f14.4): h, k, l, ivk, code, Iobs, Ical, Dif/sig; Ical within 1e-4 of Iobs, Dif/sig below 0.01.
  const std::regex integer(R"( *-?\d+)"), fixed4(R"( *-?\d+\.\d{4})");
  for (std::size_t i = 5; i < bad.size(); ++i) {
    const std::string& l = bad[i];
    ASSERT_EQ(l.size(), 62u) << l;
    for (std::size_t at = 0; at < 22; at += at < 16 ? 4 : 6)
      EXPECT_TRUE(std::regex_match(l.substr(at, at < 16 ? 4 : 6), integer)) << l;
    for (std::size_t at : {22u, 35u, 48u})
      EXPECT_TRUE(std::regex_match(l.substr(at, at < 48 ? 13 : 14), fixed4)) << l;
    const double iobs = std::stod(l.substr(22, 13)), ical = std::stod(l.substr(35, 13)), dif = std::stod(l.substr(48));
    EXPECT_LE(std::fabs(ical - iobs), 1.0e-4 * std::fabs(iobs) + 1.0e-4) << l;
    EXPECT_LT(std::fabs(dif), 0.01) << l;
  }
  EXPECT_TRUE(has(out, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"));
  EXPECT_TRUE(has(out, globals));
  EXPECT_TRUE(has(sum, " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) "));
  EXPECT_EQ(file_lines("laue.fou").front().rfind(" Phase no.:   1 PbSO4 anglesite", 0), 0u);
  // The table of corrections holds every observation of the last cycle, in increasing wavelength.
  const Lines corr = file_lines("correction_file.inf");
  EXPECT_EQ(corr.size(), 1u + 1656u);
  EXPECT_EQ(corr.front(), "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  // The profile file: every counted observation, sorted by s.
  const Lines prf = file_lines("laue.prf");
  ASSERT_EQ(prf.size(), 2u + 1656u);
  for (std::size_t i = 3; i < prf.size(); ++i)
    ASSERT_LE(std::stof(prf[i - 1].substr(0, 12)), std::stof(prf[i].substr(0, 12))) << prf[i];
  // The progress curve of the final listing stands in the pattern's points, where the window's plot reads it: one
  // point (s, Fo, the group's calculated sum) per counted observation, the points of the profile file.
  using Point = std::array<long, 3>;  // s, Fo and Ical as the profile file prints them
  const auto printed = [](double s, double fo, double calc) {
    return Point{std::lround(s * 1e5), std::lround(fo * 100.0), std::lround(calc * 100.0)};
  };
  const int n = RD::Pattern(1).NPTS;
  ASSERT_EQ(n, 1656);
  std::vector<Point> curve, listed;
  for (int i = 1; i <= n; ++i) curve.push_back(printed(D::TXV(i, 1), D::Y(i, 1), D::YC(i, 1)));
  for (std::size_t i = 2; i < prf.size(); ++i) {
    std::istringstream in(prf[i]);
    double s = 0, fo = 0, calc = 0;
    in >> s >> fo >> calc;
    listed.push_back(printed(s, fo, calc));
  }
  std::sort(curve.begin(), curve.end());
  std::sort(listed.begin(), listed.end());
  ASSERT_EQ(curve.size(), listed.size());
  for (std::size_t i = 0; i < curve.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) ASSERT_LE(std::labs(curve[i][k] - listed[i][k]), 1) << "point " << i << " " << k;
}

// MnF2 as a magnetic phase given by its symbol (Jbt 10): the moment comes back from 3.0 to 4.600, with F x and the
// scale; the magnetic reflections that the nuclear group forbids have no generated reflection and stay out (the
// reflections are generated in the nuclear group, which drops its absences).
TEST(Laue_Refinement_Run, MagneticMnF2RefinesTheMoment) {
  engine_test::Scratch_Folder folder("laue_mnf2");
  std::filesystem::copy_file(Dir + "mnf2_laue.int", "mnf2_laue.int");
  std::filesystem::copy_file(Dir + "mnf2_laue_start.pcr", "mn.pcr");
  const auto r = engine_test::run_main_program({"mn"});
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(has(r.console, " => Asigned      reflections:   191"));
  const Lines out = file_lines("mn.out");
  EXPECT_NEAR(final_value(out, "Rz_Mn"), 4.600, 0.002);
  EXPECT_NEAR(final_value(out, "X_F"), 0.305, 1.0e-4);
  EXPECT_NEAR(final_value(out, "Scale1"), 1.0, 1.0e-4);
  EXPECT_LT(sxtal_test::last_factor(out, " =>    RF2 -factor : "), 0.01);

  // After one cycle the phase's RF2 (percent) stands as its R_Bragg in the rewritten control file.
  std::filesystem::copy_file(Dir + "mnf2_laue_start.pcr", "mn.pcr", std::filesystem::copy_options::overwrite_existing);
  engine_test::write_file("mn.pcr", engine_test::replaced(engine_test::read_text("mn.pcr"), "  30  0.01", "   1  0.01"));
  ASSERT_EQ(engine_test::run_main_program({"mn"}).code, 0);
  const double rf2 = sxtal_test::last_factor(file_lines("mn.out"), " =>    RF2 -factor : ");
  EXPECT_GT(rf2, 1.0);
  bool banner = false;
  for (const std::string& l : file_lines("mn.pcr")) {
    const std::size_t at = l.find("==> Current R_Bragg");
    if (at == std::string::npos) continue;
    banner = true;
    EXPECT_NEAR(std::stod(l.substr(l.rfind(':') + 1)), rf2, 0.01 * rf2) << l;
  }
  EXPECT_TRUE(banner);
}

// An upper sin(theta)/lambda of 2147483648 asks for more reflections than any list holds: the run stops on that
// one line, status 1, before anything is generated.
TEST(Laue_Refinement_Run, UpperLimitBeyondAnyListStops) {
  engine_test::Scratch_Folder folder("laue_stl_max");
  std::filesystem::copy_file(Dir + "mnf2_laue.int", "mnf2_laue.int");
  std::filesystem::copy_file(Dir + "../broken/laue_stl_max_2147483648.pcr", "mn.pcr");
  const auto r = engine_test::run_main_program({"mn"});
  EXPECT_EQ(r.code, 1);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => Too many reflections up to sin(theta)/lambda =  2.1475E+09 for a reflection list: "
                              "check SinTheta/L(max)");
}

// Two twin domains (MagDom 2): every Laue observation is of domain 1, whose fraction Dom_x1 0.7 scales it, so the
// scale refines from 1.0 to 1/0.7 and the final factors agree with the fit.
TEST(Laue_Refinement_Run, DomainFractionScalesTheSet) {
  engine_test::Scratch_Folder folder("laue_domains");
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) std::filesystem::copy_file(Dir + f, f);
  std::filesystem::copy_file(Dir + "anglesite_laue_domains.pcr", "dom.pcr");
  const auto r = engine_test::run_main_program({"dom"});
  ASSERT_EQ(r.code, 0);
  for (const std::string& l : r.console) EXPECT_EQ(l.find("Not available"), std::string::npos) << l;
  const Lines out = file_lines("dom.out");
  EXPECT_NEAR(final_value(out, "Scale"), 1.0 / 0.7, 1.0e-4);
  EXPECT_LT(sxtal_test::last_factor(out, " =>    RF2 -factor : "), 0.01);
}

// The sulfate as one rigid body (option 1): origin 0.005 and angles 1 degree off come back (1e-4, 0.01 degree; the
// listing gives the angles in radians); Fou 5 merges the Fourier records after the last phase.
TEST(Laue_Refinement_Run, RigidSulfateRefinesOriginAndAngles) {
  engine_test::Scratch_Folder folder("laue_rigid");
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) std::filesystem::copy_file(Dir + f, f);
  std::filesystem::copy_file(Dir + "anglesite_laue_rigid.pcr", "rb.pcr");
  set_flags("rb.pcr", "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   5   0   0");
  const auto r = engine_test::run_main_program({"rb"});
  ASSERT_EQ(r.code, 0);
  const Lines out = file_lines("rb.out");
  EXPECT_NEAR(final_value(out, "X_RGB_S1"), 0.0633, 1.0e-4);
  EXPECT_NEAR(final_value(out, "Z_RGB_S1"), 0.6842, 1.0e-4);
  const double deg = 180.0 / 3.14159265358979323846;
  EXPECT_NEAR(final_value(out, "ThRGB_S1") * deg, 50.0, 0.01);
  EXPECT_NEAR(final_value(out, "PhRGB_S1") * deg, 20.0, 0.01);
  EXPECT_NEAR(final_value(out, "ChRGB_S1") * deg, -35.0, 0.01);
  EXPECT_LT(sxtal_test::last_factor(out, " =>    RF2 -factor : "), 0.01);
  // The merged data-reduction report, and the unit rewritten with one record per unique reflection.
  EXPECT_TRUE(std::filesystem::exists("rb.mrg"));
  const Lines fou = file_lines("rb.fou");
  ASSERT_FALSE(fou.empty());
  EXPECT_LT(fou.size(), 1656u);
}

// Two crystals in one multiphase file: each phase's observations are matched, refined and listed under their own
// phase, with their own scale; each phase has its own profile file.
TEST(Laue_Refinement_Run, TwoPhasesOfOneMultiphaseSet) {
  engine_test::Scratch_Folder folder("laue_two_phase");
  std::filesystem::copy_file(Dir + "laue_two_phase.int", "laue_two_phase.int");
  std::filesystem::copy_file(Dir + "laue_two_phase_start.pcr", "tp.pcr");
  set_flags("tp.pcr", "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0");
  const auto r = engine_test::run_main_program({"tp"});
  ASSERT_EQ(r.code, 0);
  const Lines assigned = {" => Asigned      reflections:   801", " => Asigned      reflections:   196"};
  for (const std::string& a : assigned) EXPECT_TRUE(has(r.console, a)) << a;
  const Lines out = file_lines("tp.out");
  EXPECT_NEAR(final_value(out, "Scale1"), 1.0, 1.0e-4);
  EXPECT_NEAR(final_value(out, "X_Pb"), 0.1879, 1.0e-4);
  EXPECT_NEAR(final_value(out, "Scale1_ph2_pat1"), 0.5, 1.0e-4);
  EXPECT_NEAR(final_value(out, "Rz_Mn_ph2"), 4.600, 0.002);
  EXPECT_NEAR(final_value(out, "X_F_ph2"), 0.305, 1.0e-4);
  // Each phase lists its own observations: 801 counted ones in phase 1's profile file, 196 in phase 2's.
  EXPECT_EQ(file_lines("tp.prf").size(), 2u + 801u);
  EXPECT_EQ(file_lines("tp2.prf").size(), 2u + 196u);
  for (const char* phase : {" => Phase:  1", " => Phase:  2"}) EXPECT_TRUE(has(out, phase)) << phase;
  // The table of corrections holds the last phase's observations.
  EXPECT_EQ(file_lines("correction_file.inf").size(), 1u + 196u);
  // Each phase's RF2 is its R_Bragg in the rewritten control file.
  const Lines pcr = file_lines("tp.pcr");
  int banners = 0;
  for (const std::string& l : pcr) banners += l.find("==> Current R_Bragg for Pattern#  1:") != std::string::npos;
  EXPECT_EQ(banners, 2);
}

// The MnF2 set in the domain-fraction variant (one domain, its fraction 1): every observation is calculated at its
// own indices, so the 30 that the nuclear group forbids (the reader's code -1: 0kl and h0l with odd k + l, h + l)
// enter the fit beside the 191 others, each its magnetic part alone, and every one agrees with the generator's
// intensity (make_laue_set.py) within a hundredth of its sigma; the moment, F x and the scale come back as before.
TEST(Laue_Refinement_Run, ForbiddenMagneticObservationsFitInTheDomainVariant) {
  engine_test::Scratch_Folder folder("laue_mnf2_domain");
  std::filesystem::copy_file(Dir + "mnf2_laue.int", "mnf2_laue.int");
  engine_test::write_file(
      "mn.pcr",
      engine_test::replaced(engine_test::read_text(Dir + "mnf2_laue_start.pcr"),
                            "   2   0   0 0.0 0.0 1.0  10   4   0   0   0       0.0000   0   0   0\n",
                            "   2   0   0 0.0 0.0 1.0  10   4   0   0   0       0.0000   0   0   1\n"
                            "!Jvi Jdi Hel Sol Mom Ter  Brind   Rmua    Rmub    Rmuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                            "   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    1      0      0      1\n"));
  const auto r = engine_test::run_main_program({"mn"});
  ASSERT_EQ(r.code, 0);
  const Lines out = file_lines("mn.out");
  EXPECT_NEAR(final_value(out, "Rz_Mn"), 4.600, 0.002);
  EXPECT_NEAR(final_value(out, "X_F"), 0.305, 1.0e-4);
  EXPECT_NEAR(final_value(out, "Scale"), 1.0, 1.0e-4);
  EXPECT_TRUE(has(out, " -> Nobserv (I>n*sigma):    221 -> Total Number of reflections:        221"));

  // The observed/calculated list: h k l ivk cod Iobs Ical Ical(mag) Dif/sig ...
  std::size_t head = out.size();
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].rfind("   h   k   l ivk   cod      Iobs", 0) == 0) head = i;
  ASSERT_LT(head, out.size());
  int rows = 0, forbidden = 0;
  for (std::size_t i = head + 1; i < out.size(); ++i) {
    std::istringstream in(out[i]);
    int h = 0, k = 0, l = 0, ivk = 0, cod = 0;
    float iobs = 0, ical = 0, imag = 0, dif = 0;
    if (!(in >> h >> k >> l >> ivk >> cod >> iobs >> ical >> imag >> dif)) break;
    ++rows;
    EXPECT_LT(std::fabs(dif), 0.01f) << out[i];
    const bool absent = (h == 0 && (k + l) % 2 != 0) || (k == 0 && (h + l) % 2 != 0);
    EXPECT_EQ(cod, absent ? -1 : 1) << out[i];
    if (!absent) continue;
    ++forbidden;
    EXPECT_GT(ical, 0.0f) << out[i];
    EXPECT_EQ(imag, ical) << out[i];
  }
  EXPECT_EQ(rows, 221);
  EXPECT_EQ(forbidden, 30);
}

// Laue jobs with a phase kind that has no Laue structure factor (modulated, profile matching) stop at the set-up on
// one line naming both options, status 1, the control file as it was. An absorption model is read and kept, but the
// Laue intensities take a transmission of 1 whatever its coefficients: the moment comes back as without a model.
TEST(Laue_Refinement_Run, KindsWithoutLaueCalculationStopAndAbsorptionIsTransmissionOne) {
  engine_test::Scratch_Folder folder("laue_refused");
  std::filesystem::copy_file(Dir + "mnf2_laue.int", "mnf2_laue.int");
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) std::filesystem::copy_file(Dir + f, f);
  const std::string mnf2 = engine_test::read_text(Dir + "mnf2_laue_start.pcr");
  const std::string phase_line = "   2   0   0 0.0 0.0 1.0  10   4";
  // A profile-matching phase has no atoms: the anglesite phase without its atom lines.
  const auto profile_matching = [](const std::string& jbt) {
    std::string s = engine_test::read_text(Dir + "anglesite_laue_start.pcr");
    const std::size_t atoms = s.find("!Atom"), end = s.find("!------->");
    if (atoms == std::string::npos || end == std::string::npos) return std::string();
    s.erase(atoms, end - atoms);
    s = engine_test::replaced(s, "   5   0   0 0.0 0.0 1.0   0   4", "   0   0   0 0.0 0.0 1.0 " + jbt + "   4");
    return engine_test::replaced(s, "   21    !Number of refined", "    0    !Number of refined");
  };
  const auto with_absorption = [&](const std::string& model, const std::string& lines, const std::string& vary) {
    std::string s = engine_test::replaced(mnf2, "         1         1         0         0          0.05000",
                                          "         1         1" + model + "         0          0.05000");
    if (!vary.empty()) s = engine_test::replaced(s, "     mnf2_laue.int\n", "     mnf2_laue.int\n" + vary + "\n");
    const std::size_t ncy = s.find("!NCY");
    if (ncy != std::string::npos) s.insert(ncy, lines);
    return s;
  };
  const std::string zero4 = "     0.00000     0.00000     0.00000     0.00000\n", codes4 = "        0.00        0.00        0.00        0.00\n";
  std::string zero6 = "", cheb;
  for (int i = 0; i < 6; ++i) zero6 += "     0.00000";
  zero6 += "\n";
  for (int i = 0; i < 4; ++i) cheb += zero6;
  const std::string na = " => Not available in this build: ";
  struct Case {
    std::string job, pcr, line;
  };
  const std::vector<Case> cases = {
      {"mn", engine_test::replaced(mnf2, phase_line, "   2   0   0 0.0 0.0 1.0  15   4"),
       na + "Jbt 15 with Laue data (no Laue structure factor of this kind)"},
      {"mn", engine_test::replaced(mnf2, phase_line, "   2   0   0 0.0 0.0 1.0 -15   4"),
       na + "Jbt -15 with Laue data (no Laue structure factor of this kind)"},
      {"an", profile_matching("  3"), na + "Jbt 3 with Laue data (no Laue structure factor of this kind)"},
      {"an", profile_matching(" -3"), na + "Jbt -3 with Laue data (no Laue structure factor of this kind)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_FALSE(c.pcr.empty());
    engine_test::write_file(c.job + ".pcr", c.pcr);
    const auto r = engine_test::run_main_program({c.job});
    EXPECT_EQ(r.code, 1);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), c.line);
    EXPECT_EQ(engine_test::read_text(c.job + ".pcr"), c.pcr);
  }
  // Both models, with every coefficient zero and with coefficients given.
  for (const std::string& pcr :
       {with_absorption("         1", zero4 + codes4 + cheb, ""), with_absorption("         2", zero6 + zero6, ""),
        with_absorption("         1", "     0.50000     0.10000     0.00000     0.00000\n" + codes4 + cheb, ""),
        with_absorption("         2", "     0.00000     0.00000     0.00000     0.00000     0.00000     0.02000\n" +
                                        zero6, "")}) {
    engine_test::write_file("mn.pcr", pcr);
    const auto r = engine_test::run_main_program({"mn"});
    ASSERT_EQ(r.code, 0);
    EXPECT_NEAR(final_value(file_lines("mn.out"), "Rz_Mn"), 4.600, 0.002);
  }
}

}  // namespace
