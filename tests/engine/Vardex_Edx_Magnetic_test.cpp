// Magnetic phases with propagation vectors on an energy-dispersive pattern, end to end: the MnO antiferromagnet
// (k = 1/2 1/2 1/2) of tools/engine_fixtures/make_mno_edx_pattern.py is reproduced at the generator's values and
// refined back to its moment from a perturbed start; and the options that no energy-dispersive cycle takes are
// refused before any file is written.
#include <gtest/gtest.h>

#include <algorithm>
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

engine_test::Main_Result run_mno(const std::string& code, const std::string& text) {
  engine_test::write_file(code + ".pcr", text);
  engine_test::write_file("mno_edx.dat", read_text(Data_Dir + "mno_edx.dat"));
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

// Options that no energy-dispersive cycle takes: the run stops at the set-up with one line naming both, exit status
// 1, and the control file as it was.
TEST(Edx_Magnetic, OptionsWithoutAnEnergyCycleAreRefusedNamingBoth) {
  const std::string job = read_text(Data_Dir + "mno_edx0.pcr");
  const std::string phase1_line = "   0   7   1   0   0\n";
  const std::string separator = "!-------------------------------------------------------------------------------\n"
                                "!  Data for PHASE number:   2";
  const std::string special = "! Special reflections:\n"
                              "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    "
                              "Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code\n"
                              "   1   1   1    0   0.10000E-02       0.000     0.00000       0.000     0.00000"
                              "       0.000     0.00000       0.000     0.00000       0.000\n";
  const struct {
    const char* name;
    std::string text, line;
  } cases[] = {
      {"special reflections", replaced(replaced(job, phase1_line, "   0   7   1   1   0\n"), separator, special + separator),
       " => Not available in this build: special reflections (Nsp_Ref 1) on energy patterns (Uni 2)"},
      {"Lorentzian size with the pseudo-Voigt",
       replaced(replaced(job, phase1_line, "   0   5   1   0   0\n"), "   0.000000   0.000000    0\n",
                "   0.000000   0.000000    2\n"),
       " => Not available in this build: size models (Size-Model 2, Str 0) on energy patterns (Uni 2) with the "
       "profile Npr 5"},
  };
  for (const auto& c : cases) {
    Scratch_Folder folder("edx_refused");
    const engine_test::Main_Result r = run_mno("refused", c.text);
    EXPECT_EQ(r.code, 1) << c.name;
    ASSERT_FALSE(r.console.empty()) << c.name;
    EXPECT_EQ(r.console.back(), c.line) << c.name;
    EXPECT_EQ(read_text("refused.pcr"), c.text) << c.name;
  }
}
