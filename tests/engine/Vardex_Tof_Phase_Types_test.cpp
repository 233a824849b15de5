// Every phase type on time-of-flight banks, end to end: magnetic phases (by operators, basis functions, time
// inversion, symbol, magnetic group, modes, helix and the user's cone), symmetry modes, fixed relative intensities
// and a modulated phase, with and without propagation vectors. Each job refines from a perturbed start back to the
// values of its generator (tools/engine_fixtures/make_bank_satellite_patterns.py, explicit supercells), the
// satellites are listed at the bank's times of flight, and a profile that no bank has is refused before anything is
// computed.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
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

// Runs the job of the committed control file with its data file (and any other files it reads) in the scratch
// folder: it must reach its end.
engine_test::Main_Result run_job(const std::string& code, const std::vector<std::string>& files) {
  engine_test::write_file(code + ".pcr", read_text(Data_Dir + code + ".pcr"));
  for (const std::string& f : files) engine_test::write_file(f, read_text(Data_Dir + f));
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
TEST(Tof_Phase_Types, MnoMomentOnABackscatteringBank) {
  Scratch_Folder folder("tof_phase_types_mno");
  run_job("mno_tof", {"mno_tof.dat"});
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
                  {"a", 6, dbl(RD::Phase(1).Cell->Lengths(1)), 4.445, 2e-5}});
  // The listing's moment table gives the whole moment of each site.
  bool listed = false;
  for (const std::string& l : engine_test::file_lines("mno_tof.out"))
    if (l.rfind(" Mn1 ", 0) == 0 && l.find("4.5800") != std::string::npos) listed = true;
  EXPECT_TRUE(listed);
  const double a = dbl(RD::Phase(2).Cell->Lengths(1)), d = 2.0 * a / std::sqrt(3.0);
  const double tof = dbl(p.Glb(RD::glb::Zero)) + 6000.0 * d - 1.5 * d * d;
  EXPECT_NEAR(prf_position("mno_tof.prf", "  0  0  0", 1), tof, 0.02);
}

// The jobs of the other phase types, each with the generator's values of its refined parameters (numbered as its
// codes) and how close they must come.
struct Generator_Value {
  int parameter;
  double value, tol;
};
struct Bank_Job {
  const char* code;
  std::vector<std::string> files;
  std::vector<Generator_Value> values;
};
// Scale, b0, the moment (or its coefficient or mode amplitude), x of F and b1 of the MnF2 jobs.
const std::vector<Generator_Value> Mnf2_Values = {{1, 5.0, 1e-3}, {2, 60.0, 1e-3}, {3, 4.6, 1e-3}, {4, 0.305, 1e-5},
                                                  {5, -5.0, 1e-3}};
const Bank_Job Bank_Jobs[] = {
    // Crystal and magnetic structure in one phase, by its symbol with "Mag" and by its magnetic group; the
    // magnetic phase beside the nuclear one by operator texts, by time-inversion operators, by basis functions and
    // as the amplitude of a magnetic mode.
    {"mnf2_tof", {"mnf2_tof.dat"}, Mnf2_Values},
    {"mnf2_tof_group", {"mnf2_tof.dat"}, Mnf2_Values},
    {"mnf2_tof_ops", {"mnf2_tof.dat"}, Mnf2_Values},
    {"mnf2_tof_tinv", {"mnf2_tof.dat"}, Mnf2_Values},
    {"mnf2_tof_basis", {"mnf2_tof.dat"}, Mnf2_Values},
    {"mnf2_tof_modes", {"mnf2_tof.dat"}, Mnf2_Values},
    // The helix of amplitudes and angles with its propagation vector, started at 0.29995: scale, b0, Mr = Mi,
    // kz, b1.
    {"helix_tof", {"helix_tof.dat"}, {{1, 5.0, 1e-3}, {2, 60.0, 1e-3}, {3, 2.5, 1e-3}, {4, 0.3, 1e-5}, {5, -5.0, 1e-3}}},
    // The user's conical model: scale, b0, the moment, the cone's half-angle, b1.
    {"cone_tof", {"cone_tof.dat"}, {{1, 5.0, 1e-3}, {2, 60.0, 1e-3}, {3, 3.0, 1e-3}, {4, 40.0, 0.01}, {5, -5.0, 1e-3}}},
    // Two displacive symmetry modes from half their amplitudes.
    {"perovskite_tof", {"perovskite_tof.dat"}, {{1, 0.20, 1e-4}, {2, 0.15, 1e-4}}},
    // Fixed relative intensities (Jbt -3) from a file of |F|: Zero, b0, b1, the scale and the cell.
    {"nacl_tof_jbt3", {"nacl_tof.dat", "nacl_tof_jbt3.hkl"},
     {{1, 5.0, 0.01}, {2, 50.0, 1e-3}, {3, -5.0, 1e-3}, {4, 0.8, 1e-4}, {5, 5.6402, 2e-5}}},
    // The same from the families' integrated intensities (Jbt 3), which the bank's Lorentz factor divides.
    {"nacl_tof_jbt3_i", {"nacl_tof.dat", "nacl_tof_jbt3_i.hkl"},
     {{1, 5.0, 0.01}, {2, 50.0, 1e-3}, {3, -5.0, 1e-3}, {4, 0.8, 1e-4}, {5, 5.6402, 2e-5}}},
    // The displacive wave of Pb and O (k = 1/3 0 0), its three amplitudes started 20-50 % off: Rx of Pb, Iy of Pb,
    // Ix of O, the scale and b0.
    {"modulated_tof", {"modulated_tof.dat"},
     {{1, 0.12, 1e-3}, {2, 0.08, 1e-3}, {3, 0.06, 1e-3}, {4, 4000.0, 0.5}, {5, 100000.0, 0.1}}},
};

class Bank_Phase_Types : public ::testing::TestWithParam<int> {};

TEST_P(Bank_Phase_Types, RefineToTheGeneratorValues) {
  const Bank_Job& job = Bank_Jobs[GetParam()];
  Scratch_Folder folder(std::string("tof_phase_types_") + job.code);
  run_job(job.code, job.files);
  for (const Generator_Value& v : job.values) {
    const double refined = dbl(D::VALX(v.parameter)), sigma = dbl(D::SVALX(v.parameter));
    EXPECT_GT(sigma, 0.0) << job.code << " parameter " << v.parameter;
    EXPECT_LE(std::fabs(refined - v.value), sigma) << job.code << " parameter " << v.parameter << ": " << refined;
    EXPECT_NEAR(refined, v.value, v.tol) << job.code << " parameter " << v.parameter;
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, Bank_Phase_Types,
                         ::testing::Range(0, static_cast<int>(std::size(Bank_Jobs))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(Bank_Jobs[i.param].code); });

// A bank has peak shapes for the profiles 7, 9, 10 and 13 only: another stops the set-up in one line that names the
// profile and the kind of data, with exit status 1, and leaves the control file as it was.
TEST(Tof_Phase_Types, ProfileWithoutABankShapeIsRefused) {
  Scratch_Folder folder("tof_phase_types_profile");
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
