// A whole X-ray refinement of a form-factor object: orientationally disordered C60 as one spherical shell of 60
// carbon atoms (the pattern of tools/engine_fixtures/make_c60_pattern.py) refines its radius and count back to the
// generator's values, the listing shows the object at every stage, the rewritten control file starts a second
// run at the converged point, and a runaway shift is refused with its warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::convergence_cycle;
using engine_test::has_line;
using engine_test::Main_Result;
using engine_test::run_main_program;

constexpr int Radius = RD::atom::Form_First;
constexpr int Count = RD::atom::Form_First + 1;

void copy_job() {
  engine_test::write_file("c60_x.pcr", engine_test::read_text(engine_test::Data_Dir + "c60_x.pcr"));
  engine_test::write_file("c60_x.dat", engine_test::read_text(engine_test::Data_Dir + "c60_x.dat"));
}

TEST(Form_Factor_Job, C60ShellRefinesItsRadiusAndCountBack) {
  engine_test::Scratch_Folder folder("form_factor_c60");
  copy_job();
  const Main_Result first = run_main_program({"c60_x"});
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.console.empty());
  EXPECT_EQ(first.console.back(), " => END");
  const int c = convergence_cycle(first.console);
  EXPECT_GE(c, 1);
  EXPECT_LE(c, 12);
  const RD::Control_Atom_Record& a = RD::Atoms(1);
  EXPECT_NEAR(a.Val(Radius), 3.55f, 5e-5f);
  EXPECT_NEAR(a.Val(Count), 60.0f, 0.1f);
  const int pr = a.Num(Radius);
  ASSERT_GT(pr, 0);
  EXPECT_LT(D::SVALX(pr), 5e-4f);
  EXPECT_GT(D::SVALX(pr), 0.0f);
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);

  const std::vector<std::string> out = engine_test::file_lines("c60_x.out");
  EXPECT_TRUE(has_line(out, " SPHS   Form-factor of an user-supplied object"));
  EXPECT_TRUE(has_line(out, " => X-ray chemical Species form-factor associated to the object:"));
  EXPECT_TRUE(has_line(out, "                 Formf:    3.40000  58.00000   0.00000   0.00000   0.00000   0.00000   0.00000"));
  EXPECT_TRUE(has_line(out, " Form-Factor Parameters and ADPs:"));
  EXPECT_TRUE(has_line(out, "      ->  Parameter number    3   -> Symbolic Name:            FF1_C_ph1     3.4000001    "));

  // The rewritten file: the object's lines as the reader takes them, and a second run that stays.
  const std::vector<std::string> pcr = engine_test::file_lines("c60_x.pcr");
  EXPECT_TRUE(has_line(pcr, "    3.5500   60.0001    0.0000    0.0000    0.0000    0.0000    0.0000"));
  EXPECT_TRUE(has_line(pcr, "     31.00     41.00      0.00      0.00      0.00      0.00      0.00"));
  const Main_Result second = run_main_program({"c60_x"});
  EXPECT_EQ(second.code, 0);
  const int c2 = convergence_cycle(second.console);
  EXPECT_GE(c2, 1);
  EXPECT_LE(c2, 2);
  EXPECT_EQ(RD::Atoms(1).Typ.view(), "SPHS");
  EXPECT_EQ(RD::Atoms(1).N_t, 4);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(Radius), 31.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(Count), 41.0f);
  EXPECT_NEAR(RD::Atoms(1).Val(Radius), 3.55f, 5e-5f);
  // The file carries the occupancy with five decimals: the count takes up the difference.
  EXPECT_NEAR(RD::Atoms(1).Val(Count), 60.0f, 0.1f);
}

TEST(Form_Factor_Job, ARunawayShiftKeepsTheValueAndWarns) {
  engine_test::Scratch_Folder folder("form_factor_runaway");
  copy_job();
  std::string text = engine_test::read_text("c60_x.pcr");
  const std::string start = "    3.4000   58.0000";
  ASSERT_NE(text.find(start), std::string::npos);
  text.replace(text.find(start), start.size(), "    3.5500   44.0000");
  text.replace(text.find("  20  0.10"), 10, "   1  0.10");
  engine_test::write_file("c60_x.pcr", text);
  const Main_Result r = run_main_program({"c60_x"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(has_line(r.console, " =>  Warning! A form-factor parameter is undergoing a crazy variation!"));
  EXPECT_TRUE(has_line(r.console, " =>  Program is fixing such parameter to its previous value!"));
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(Count), 44.0f);
  EXPECT_EQ(D::SVALX(RD::Atoms(1).Num(Count)), 0.0f);
  const std::vector<std::string> out = engine_test::file_lines("c60_x.out");
  EXPECT_TRUE(has_line(out, " ----> Warning! Some form-factor parameter is undergoing a crazy variation!"));
  EXPECT_TRUE(has_line(out, "       Program is fixing such parameter to its previous value (s.d. unreliable)"));
}

}  // namespace
