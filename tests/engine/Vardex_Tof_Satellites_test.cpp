// Magnetic and modulated phases with propagation vectors on time-of-flight banks, end to end: each job refines from a
// perturbed start back to the values of its generator (tools/engine_fixtures/make_bank_satellite_patterns.py, explicit
// supercells), its satellites are listed at the bank's times of flight, and a profile that no bank has is refused
// before anything is computed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::read_text;
using engine_test::Scratch_Folder;

// Runs the job of the committed control file and data file in the scratch folder: it must reach its end.
engine_test::Main_Result run_job(const std::string& code) {
  engine_test::write_file(code + ".pcr", read_text(Data_Dir + code + ".pcr"));
  engine_test::write_file(code + ".dat", read_text(Data_Dir + code + ".dat"));
  engine_test::Main_Result r = engine_test::run_main_program({code});
  EXPECT_EQ(r.code, 0) << code;
  EXPECT_FALSE(r.console.empty());
  if (!r.console.empty()) {
    EXPECT_EQ(r.console.back(), " => END") << code;
  }
  return r;
}

// A refined value against its generator's: within its standard deviation, and within tol of it.
struct Refined {
  const char* name;
  int parameter;
  double refined, value, tol;
};
void expect_refined(const std::vector<Refined>& cases) {
  for (const Refined& c : cases) {
    const double sigma = dbl(D::SVALX(c.parameter));
    EXPECT_GT(sigma, 0.0) << c.name;
    EXPECT_LE(std::fabs(c.refined - c.value), sigma) << c.name << ": " << c.refined << " against " << c.value;
    EXPECT_NEAR(c.refined, c.value, c.tol) << c.name;
  }
}

// The position the tabbed profile file gives the first tick of the satellite (h k l) of vector ivk.
double prf_position(const std::string& file, const std::string& hkl, int ivk) {
  for (const std::string& l : engine_test::file_lines(file)) {
    const size_t at = l.find("\t(" + hkl + ")\t");
    if (at != std::string::npos && std::stoi(l.substr(at + hkl.size() + 4)) == ivk) return std::stod(l.substr(0, 12));
  }
  ADD_FAILURE() << hkl << " not in " << file;
  return 0.0;
}

}  // namespace

// The MnO-type antiferromagnet on a backscattering bank (2theta 145 degrees): the moments of the magnetic phase
// (given by operators, satellites only) refine from 2.8 x sqrt(2) to their 4.58 Bohr magnetons, the shared scale,
// the zero and the background to the generator's values; the magnetic satellite (1/2 1/2 1/2) is listed at its time
// of flight, Zero + Dtt1 d + Dtt2 d^2 with d = 2a / sqrt(3).
TEST(Tof_Satellites, MnoMomentOnABackscatteringBank) {
  Scratch_Folder folder("tof_satellites_mno");
  run_job("mno_tof");
  const RD::Control_Atom_Record& mn = RD::Atoms(3);
  const double rx = dbl(mn.Val(RD::atom::Rx)), ry = dbl(mn.Val(RD::atom::Ry));
  EXPECT_NEAR(ry, -rx, 1e-6);
  const double moment = std::sqrt(rx * rx + ry * ry);
  EXPECT_NEAR(moment, 4.58, 1e-3);
  EXPECT_LE(std::fabs(moment - 4.58), std::sqrt(2.0) * dbl(D::SVALX(5)));
  const RD::Pattern_Record& p = RD::Pattern(1);
  expect_refined({{"Zero", 1, dbl(p.Glb(RD::glb::Zero)), 3.0, 0.01},
                  {"b0", 2, dbl(p.Glb(RD::glb::Back(1))), 40.0, 1e-3},
                  {"b1", 3, dbl(p.Glb(RD::glb::Back(2))), -4.0, 1e-3},
                  {"Scale", 4, dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale)), 2.0, 1e-3},
                  {"a", 6, dbl(RD::Phase(1).Cell.Lengths(1)), 4.445, 2e-5}});
  // The listing's moment table gives the whole moment of each site.
  bool listed = false;
  for (const std::string& l : engine_test::file_lines("mno_tof.out"))
    if (l.rfind(" Mn1 ", 0) == 0 && l.find("4.5800") != std::string::npos) listed = true;
  EXPECT_TRUE(listed);
  const double a = dbl(RD::Phase(2).Cell.Lengths(1)), d = 2.0 * a / std::sqrt(3.0);
  const double tof = dbl(p.Glb(RD::glb::Zero)) + 6000.0 * d - 1.5 * d * d;
  EXPECT_NEAR(prf_position("mno_tof.prf", "  0  0  0", 1), tof, 0.02);
}

// The Fe3+ helix of amplitudes and angles on a bank at 90 degrees: its amplitudes, its propagation vector (started
// at 0.29995) and the scale that both phases share refine to the generator's values.
TEST(Tof_Satellites, HelixAndItsVectorOnABank) {
  Scratch_Folder folder("tof_satellites_helix");
  run_job("helix_tof");
  const RD::Control_Atom_Record& fe = RD::Atoms(2);
  expect_refined({{"Scale", 1, dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale)), 5.0, 1e-3},
                  {"b0", 2, dbl(RD::Pattern(1).Glb(RD::glb::Back(1))), 60.0, 1e-3},
                  {"Mr", 3, dbl(fe.Val(RD::atom::Rx)), 2.5, 1e-3},
                  {"kz", 4, dbl(RD::Restraints(2).Kvec(1).K(3)), 0.3, 1e-5}});
}

// The displacive wave of Pb and O (k = 1/3 0 0) on a bank: the three wave amplitudes started 20-50 % off, the scale
// and the background refine to the values of the supercell the generator sums.
TEST(Tof_Satellites, ModulatedWavesOnABank) {
  Scratch_Folder folder("tof_satellites_modulated");
  run_job("modulated_tof");
  using RD::atom::Wave;
  expect_refined({{"Rx of Pb", 1, dbl(RD::Atoms(1).Val(Wave(1, 1))), 0.12, 1e-3},
                  {"Iy of Pb", 2, dbl(RD::Atoms(1).Val(Wave(1, 5))), 0.08, 1e-3},
                  {"Ix of O", 3, dbl(RD::Atoms(2).Val(Wave(1, 4))), 0.06, 1e-3},
                  {"Scale", 4, dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale)), 4000.0, 0.5},
                  {"b0", 5, dbl(RD::Pattern(1).Glb(RD::glb::Back(1))), 100000.0, 0.1}});
}

// A bank has peak shapes for the profiles 7, 9, 10 and 13 only: another stops the set-up in one line that names the
// profile and the kind of data, with exit status 1, and leaves the control file as it was.
TEST(Tof_Satellites, ProfileWithoutABankShapeIsRefused) {
  Scratch_Folder folder("tof_satellites_profile");
  std::string job = read_text(Data_Dir + "nacl_tof0.pcr");
  const std::string phase_line = "\n   0   9   0   0   0\n";
  ASSERT_NE(job.find(phase_line), std::string::npos);
  job.replace(job.find(phase_line), phase_line.size(), "\n   0   5   0   0   0\n");
  engine_test::write_file("nacl_tof.pcr", job);
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_tof"});
  EXPECT_EQ(r.code, 1);
  int lines = 0;
  for (const std::string& l : r.console)
    if (l == " => Profile function Npr 5 cannot be used with time-of-flight data") ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(read_text("nacl_tof.pcr"), job);
}
