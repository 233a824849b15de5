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
  const auto again = run_main_program({"helix"});
  EXPECT_EQ(again.code, 0) << last_line(again);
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

}  // namespace
