// An incommensurate helix, k = (0 0 0.3) given with Nvk -1, on one Fe3+ of a primitive tetragonal cell, refined
// against the generator's pattern made from its Fourier components: described by helix amplitudes and angles
// (Hel 2) and by the spherical components of a Jbt -1 phase held perpendicular (Hel 1), both bring the amplitudes
// back from a start 30 % below them and keep the vector; a cone of the same atom in the user's conical model (Jbt 5)
// brings its moment and half-angle back. The rewritten files run again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

constexpr double True_Amplitude = 2.5;

std::string last_line(const engine_test::Main_Result& r) { return r.console.empty() ? std::string() : r.console.back(); }

std::string text_of(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// The fixture with each (from, to) line pair replaced.
std::string fixture(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> lines = file_lines(Data_Dir + "helix_m.pcr");
  for (const auto& [from, to] : changes) {
    const auto at = std::find(lines.begin(), lines.end(), from);
    EXPECT_NE(at, lines.end()) << from;
    if (at != lines.end()) *at = to;
  }
  return text_of(lines);
}

engine_test::Main_Result run_job(const std::string& code, const std::string& control) {
  engine_test::write_file(code + ".pcr", control);
  std::filesystem::copy_file(Data_Dir + "helix_m.dat", "helix_m.dat", std::filesystem::copy_options::overwrite_existing);
  return run_main_program({code});
}

// kz of the rewritten control file.
double vector_z(const std::vector<std::string>& pcr) {
  for (const std::string& l : pcr)
    if (l.find("Propagation Vector  1") != std::string::npos) return std::stod(l.substr(24, 12));
  return -1.0;
}

TEST(Magnetic_Helix_Run, HelixAmplitudesAndAnglesRefine) {
  Scratch_Folder folder("helix_hel2");
  const auto r = run_job("helix", fixture({}));
  ASSERT_EQ(r.code, 0) << last_line(r);
  ASSERT_FALSE(std::filesystem::exists("helix.new"));
  // The summary row: Mr, Mi, Chi, Phi, Theta, Phase.
  const std::regex row(R"(^ Fe\s+([0-9.]+)\s+([0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)$)");
  double mr = -1.0, mi = -1.0;
  for (const std::string& l : file_lines("helix.sum")) {
    std::smatch m;
    if (std::regex_search(l, m, row)) {
      mr = std::stod(m[1]);
      mi = std::stod(m[2]);
    }
  }
  EXPECT_NEAR(mr, True_Amplitude, 1e-3);
  EXPECT_NEAR(mi, True_Amplitude, 1e-3);
  EXPECT_NEAR(vector_z(file_lines("helix.pcr")), 0.3, 1e-4);
  const std::vector<std::string> out = file_lines("helix.out");
  const auto at = std::find(out.begin(), out.end(), " => Multi Helical structure described in real space");
  ASSERT_NE(at, out.end());
  ASSERT_LT(at + 4, out.end());
  EXPECT_EQ(*(at + 1),
            "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)");
  EXPECT_EQ(*(at + 2), "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}");
  EXPECT_EQ(*(at + 3), "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)");
  EXPECT_EQ(*(at + 4), "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
  EXPECT_TRUE(engine_test::has_line(out, "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi"));
  // The line after the vectors holds no "Chiral": it is read again as the plot range, and no fraction is written.
  for (const std::string& l : file_lines("helix.pcr")) EXPECT_EQ(l.find("Chiral"), std::string::npos) << l;
  const auto again = run_main_program({"helix"});
  EXPECT_EQ(again.code, 0) << last_line(again);
}

// A vector started 0.0005 off moves its satellites across a good part of their width: their intensity factor
// has to follow them, or the amplitudes make up for the factor of the starting place and end low.
TEST(Magnetic_Helix_Run, AmplitudesComeBackWhenTheVectorStartsOff) {
  Scratch_Folder folder("helix_k_off");
  const auto r = run_job("helix_k", fixture({{"   0.0000000   0.0000000   0.2999500          Propagation Vector  1",
                                              "   0.0000000   0.0000000   0.2995000          Propagation Vector  1"}}));
  ASSERT_EQ(r.code, 0) << last_line(r);
  const std::regex row(R"(^ Fe\s+([0-9.]+)\s+([0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)$)");
  double mr = -1.0, mi = -1.0;
  for (const std::string& l : file_lines("helix_k.sum")) {
    std::smatch m;
    if (std::regex_search(l, m, row)) {
      mr = std::stod(m[1]);
      mi = std::stod(m[2]);
    }
  }
  EXPECT_NEAR(mr, True_Amplitude, 1e-3);
  EXPECT_NEAR(mi, True_Amplitude, 1e-3);
  EXPECT_NEAR(vector_z(file_lines("helix_k.pcr")), 0.3, 1e-4);
}

const std::string Vector_Codes = "    0.000000    0.000000   41.000000";

// The fixture with the given lines put after the codes of the propagation vector.
std::string with_lines_after_vector(const std::vector<std::string>& extra) {
  std::vector<std::string> lines = file_lines(Data_Dir + "helix_m.pcr");
  auto at = std::find(lines.begin(), lines.end(), Vector_Codes);
  EXPECT_NE(at, lines.end());
  if (at != lines.end()) lines.insert(at + 1, extra.begin(), extra.end());
  return text_of(lines);
}

// k = (0 0 0.3) is not equivalent to -k: the line after the vectors may hold the chiral fraction of each pattern.
TEST(Magnetic_Helix_Run, ChiralFractionIsReadAndWrittenBack) {
  Scratch_Folder folder("helix_chiral");
  const auto r = run_job("helix_c", with_lines_after_vector({"! Chiral fraction + code", "     0.25000       0.00"}));
  ASSERT_EQ(r.code, 0) << last_line(r);
  const std::vector<std::string> pcr = file_lines("helix_c.pcr");
  const auto at = std::find(pcr.begin(), pcr.end(), "! Chiral fraction + code");
  ASSERT_NE(at, pcr.end());
  ASSERT_LT(at + 1, pcr.end());
  EXPECT_EQ(*(at - 1), Vector_Codes);
  EXPECT_EQ(*(at + 1), "       0.25000       0.00000");
  EXPECT_EQ(run_main_program({"helix_c"}).code, 0);
  const std::vector<std::string> again = file_lines("helix_c.pcr");
  const auto at2 = std::find(again.begin(), again.end(), "! Chiral fraction + code");
  ASSERT_NE(at2, again.end());
  ASSERT_LT(at2 + 1, again.end());
  EXPECT_EQ(*(at2 + 1), "       0.25000       0.00000");
}

// A "Chiral" line whose fraction line is missing (the file ends) or is not a number stops the reading.
TEST(Magnetic_Helix_Run, ChiralLineWithoutItsNumberStopsTheReading) {
  struct Case {
    const char* name;
    std::string control;
    std::string line;
  };
  std::string ended;
  for (const std::string& l : file_lines(Data_Dir + "helix_m.pcr")) {
    ended += l + "\n";
    if (l == Vector_Codes) break;
  }
  ended += "! Chiral fraction + code\n";
  const Case cases[] = {
      {"file ends", ended, " => Non FATAL End of file !,  logical unit:    1"},
      {"word", with_lines_after_vector({"! Chiral fraction + code", "   fraction"}), " =>  'fraction'"},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder(std::string("helix_chiral_bad_") + (c.name[0] == 'f' ? "eof" : "word"));
    const auto r = run_job("helix_b", c.control);
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_TRUE(engine_test::has_line(r.console, " =>  Error reading the PCR file:")) << c.name << ": " << last_line(r);
    EXPECT_TRUE(engine_test::has_line(r.console, c.line)) << c.name << ": " << last_line(r);
  }
}

TEST(Magnetic_Helix_Run, SphericalComponentsHeldPerpendicularRefine) {
  Scratch_Folder folder("helix_hel1");
  const auto r = run_job(
      "helix_s",
      fixture({{"   0   0   2   0   0   0   0", "   0   0   1   0   0   0   0"},
               {"Fe     MFE3   1 -1  0.00000 0.00000 0.00000 0.50000 1.00000 1.75000 1.75000 0.00000",
                "Fe     MFE3   1 -1  0.00000 0.00000 0.00000 0.50000 1.00000 1.75000 0.00000 90.00000"},
               {"    0.00     0.00     0.00     0.00     0.00    31.00    31.00     0.00",
                "    0.00     0.00     0.00     0.00     0.00    31.00     0.00     0.00"},
               {"    0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
                "    1.75000 90.00000 90.00000  0.00000  0.00000  0.00000  0.00000"},
               {"    0.00     0.00     0.00     0.00     0.00     0.00     0.00",
                "   31.00     0.00     0.00     0.00     0.00     0.00     0.00"}}));
  ASSERT_EQ(r.code, 0) << last_line(r);
  // The imaginary modulus shares the code of the real one.
  double rm = -1.0;
  const std::regex row(R"(^ Fe\s+([0-9.]+)\()");
  for (const std::string& l : file_lines("helix_s.sum")) {
    std::smatch m;
    if (std::regex_search(l, m, row)) rm = std::stod(m[1]);
  }
  EXPECT_NEAR(rm, True_Amplitude, 1e-3);
  EXPECT_NEAR(vector_z(file_lines("helix_s.pcr")), 0.3, 1e-4);
  EXPECT_EQ(run_main_program({"helix_s"}).code, 0);
}

TEST(Magnetic_Helix_Run, ConicalModelRefinesMomentAndHalfAngle) {
  Scratch_Folder folder("cone_jbt5");
  const std::string code = "cone";
  engine_test::write_file(code + ".pcr", text_of(file_lines(Data_Dir + "cone_m.pcr")));
  std::filesystem::copy_file(Data_Dir + "cone_m.dat", "cone_m.dat", std::filesystem::copy_options::overwrite_existing);
  const auto r = run_main_program({code});
  ASSERT_EQ(r.code, 0) << last_line(r);
  ASSERT_FALSE(std::filesystem::exists("cone.new"));
  // The summary row of P6..P11: Mom, Phic, Phase, the axis angles.
  const std::vector<std::string> sum = file_lines("cone.sum");
  const auto head = std::find(sum.begin(), sum.end(), " ==>  User-defined Magnetic Parameters");
  ASSERT_NE(head, sum.end());
  ASSERT_LT(head + 7, sum.end());
  const std::string row = *(head + 7);
  ASSERT_EQ(row.substr(0, 4), " Fe ") << row;
  EXPECT_NEAR(std::stod(row.substr(7, 10)), 3.0, 1e-3) << row;
  EXPECT_NEAR(std::stod(row.substr(17, 10)), 40.0, 1e-2) << row;
  const std::vector<std::string> out = file_lines("cone.out");
  const auto model = std::find(out.begin(), out.end(), " => Magnetic model provided by user");
  ASSERT_NE(model, out.end());
  ASSERT_LT(model + 1, out.end());
  EXPECT_EQ(*(model + 1), " ==> Comments on Magnetic Refinement of phase:  2");
  // The phase is generated from P -1 (one operator, centric): named once per cycle, beside nothing else.
  const auto count = [&](const std::string& l) { return std::count(out.begin(), out.end(), l); };
  EXPECT_GE(count(" Warning! ICENT should be equal to 1"), 1);
  EXPECT_EQ(count(" Warning! ICENT should be equal to 1"), count(" Warning! NSYM should be equal to 0"));
  EXPECT_EQ(run_main_program({code}).code, 0);
}

// A cone started 0.0005 off in k: the satellites' intensity follows the angle of their scattering vectors to the
// cone axis as the vector refines, and the moment, the half-angle and the vector come back together.
TEST(Magnetic_Helix_Run, ConeComesBackWhenTheVectorStartsOff) {
  Scratch_Folder folder("cone_k_off");
  std::vector<std::string> lines = file_lines(Data_Dir + "cone_m.pcr");
  const std::pair<std::string, std::string> changes[] = {
      {"    5    !Number of refined parameters", "    6    !Number of refined parameters"},
      {"   0.0000000   0.0000000   0.3000000          Propagation Vector  1",
       "   0.0000000   0.0000000   0.2995000          Propagation Vector  1"},
      {"    0.000000    0.000000    0.000000", "    0.000000    0.000000   61.000000"}};
  for (const auto& [from, to] : changes) {
    const auto at = std::find(lines.begin(), lines.end(), from);
    ASSERT_NE(at, lines.end()) << from;
    *at = to;
  }
  engine_test::write_file("cone_k.pcr", text_of(lines));
  std::filesystem::copy_file(Data_Dir + "cone_m.dat", "cone_m.dat", std::filesystem::copy_options::overwrite_existing);
  const auto r = run_main_program({"cone_k"});
  ASSERT_EQ(r.code, 0) << last_line(r);
  const std::vector<std::string> sum = file_lines("cone_k.sum");
  const auto head = std::find(sum.begin(), sum.end(), " ==>  User-defined Magnetic Parameters");
  ASSERT_NE(head, sum.end());
  ASSERT_LT(head + 7, sum.end());
  const std::string row = *(head + 7);
  EXPECT_NEAR(std::stod(row.substr(7, 10)), 3.0, 1e-3) << row;
  EXPECT_NEAR(std::stod(row.substr(17, 10)), 40.0, 1e-2) << row;
  EXPECT_NEAR(vector_z(file_lines("cone_k.pcr")), 0.3, 1e-4);
}

// The fixture's cone axis line is all zeros: Phi 0, Theta 0 is the axis along c, where the generator put the cone.
// Along c the azimuth means nothing, so Phi 57 with Theta 0 refines to the same cone; Theta 90 does not fit it.
TEST(Magnetic_Helix_Run, ConeAxisOfZerosIsTheAxisAlongC) {
  struct Case {
    const char* angles;
    bool along_c;
  };
  const Case cases[] = {{"   57.00000  0.00000", true}, {"    0.00000 90.00000", false}};
  for (const Case& c : cases) {
    Scratch_Folder folder(std::string("cone_axis_") + (c.along_c ? "c" : "a"));
    std::vector<std::string> lines = file_lines(Data_Dir + "cone_m.pcr");
    const auto atom = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Fe     MFE3", 0) == 0; });
    ASSERT_NE(atom, lines.end());
    ASSERT_LT(atom + 2, lines.end());
    ASSERT_EQ((atom + 2)->substr(0, 20), "    0.00000  0.00000");
    (atom + 2)->replace(0, 20, c.angles);
    engine_test::write_file("cone.pcr", text_of(lines));
    std::filesystem::copy_file(Data_Dir + "cone_m.dat", "cone_m.dat", std::filesystem::copy_options::overwrite_existing);
    const auto r = run_main_program({"cone"});
    ASSERT_EQ(r.code, 0) << last_line(r);
    const std::vector<std::string> sum = file_lines("cone.sum");
    const auto head = std::find(sum.begin(), sum.end(), " ==>  User-defined Magnetic Parameters");
    ASSERT_NE(head, sum.end());
    ASSERT_LT(head + 7, sum.end());
    const std::string row = *(head + 7);
    const bool back = std::fabs(std::stod(row.substr(7, 10)) - 3.0) < 1e-3 && std::fabs(std::stod(row.substr(17, 10)) - 40.0) < 1e-2;
    EXPECT_EQ(back, c.along_c) << c.angles << ": " << row;
  }
}

}  // namespace

// The same helix as one crystal-and-magnetic phase (Jbt -10, Hel 2) of the operator list, its Fe with moments and
// betas (N_t 3): the pattern's Biso of 0.5 as the betas B / 4a^2 and B / 4c^2, started half as large again, comes
// back within its deviations beside the amplitudes, the satellites taking the anisotropic factor's slopes.
TEST(Magnetic_Helix_Run, BetasOfACombinedHelixPhaseComeBack) {
  Scratch_Folder folder("helix_combined_betas");
  const double b11 = 0.5 / (4.0 * 16.0), b33 = 0.5 / (4.0 * 9.0);
  std::vector<std::string> lines = file_lines(Data_Dir + "helix_m.pcr");
  std::vector<std::string> job;
  size_t i = 0;
  // The header up to the first phase, with one phase and two more parameters.
  for (; i < lines.size() && lines[i].rfind("!  Data for PHASE number:   1", 0) != 0; ++i) {
    std::string l = lines[i];
    if (l == "   2   0   1   0   0   0   0") l = "   1   0   1   0   0   0   0";
    if (l.rfind("    5    !Number", 0) == 0) l = "    7" + l.substr(5);
    job.push_back(l);
  }
  const std::vector<std::string> phase = {
      "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
      "!-------------------------------------------------------------------------------",
      "Fe helix",
      "!",
      "!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More",
      "   1   0   0 -10   3   0   0       0.0000  -1   1",
      "!Jvi Jdi Hel Sol Mom Ter MagDom",
      "   0   0   2   0   0   0   0",
      "!",
      "!Contributions (0/1) of this phase to the  1 patterns",
      " 1",
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
      "   0   7   0   0   0",
      "!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
      "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000",
      "P -1                      <--Space group symbol",
      "!Nsym Cen Laue MagMat",
      "   1   1   1   1",
      "SYMM x,y,z",
      "MSYM u,v,w,0.0",
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc",
      "Fe     MFE3     1  -1   0.00000   0.00000   0.00000   0.00000   1.00000   3   0",
      "                 0.00      0.00      0.00      0.00      0.00",
      "                 1.75000   1.75000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 31.00     31.00      0.00      0.00      0.00      0.00      0.00",
      "   0.0117000   0.0117000   0.0208000   0.0000000   0.0000000   0.0000000",
      "     61.00     61.00     71.00      0.00      0.00      0.00"};
  for (const std::string& l : phase) job.push_back(l);
  // The magnetic phase's profile lines and what follows them.
  size_t profile = lines.size();
  for (size_t j = lines.size(); j-- > 0;)
    if (lines[j].rfind("!-------> Profile Parameters for Pattern #  1", 0) == 0) {
      profile = j;
      break;
    }
  ASSERT_LT(profile, lines.size());
  for (size_t j = profile; j < lines.size(); ++j) job.push_back(lines[j]);
  const auto r = run_job("helix", text_of(job));
  ASSERT_EQ(r.code, 0) << last_line(r);
  EXPECT_EQ(r.console.back(), " => END");
  std::vector<double> listed;
  const std::vector<std::string> out = file_lines("helix.out");
  for (size_t j = 0; j + 2 < out.size(); ++j)
    if (out[j].rfind(" Atom         B11      DB11      SB11", 0) == 0 && out[j + 2].rfind(" Fe ", 0) == 0) {
      listed.clear();
      std::istringstream s(out[j + 2].substr(4));
      double x = 0.0;
      while (s >> x) listed.push_back(x);
    }
  ASSERT_EQ(listed.size(), 9u);
  EXPECT_GT(listed[2], 0.0);
  EXPECT_GT(listed[8], 0.0);
  EXPECT_LE(std::fabs(listed[0] - b11), 3.0 * listed[2]);
  EXPECT_LE(std::fabs(listed[6] - b33), 3.0 * listed[8]);
  // The generator's pattern, written to a few digits, leaves them within 0.1% of the true values.
  EXPECT_NEAR(listed[0], b11, 1.0e-3 * b11);
  EXPECT_NEAR(listed[6], b33, 1.0e-3 * b33);
  EXPECT_NEAR(vector_z(file_lines("helix.pcr")), 0.3, 1e-4);
}
