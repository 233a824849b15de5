// Whole NaCl jobs through the console engine to their end: the files a finished run writes, the second run
// from the rewritten control file, and the .new file of a run that made the fit worse.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
using engine_test::file_lines;
using engine_test::convergence_cycle;
using engine_test::has_line;
using engine_test::Main_Result;
using engine_test::run_main_program;

void copy_job(const std::string& pcr_text) {
  engine_test::write_file("nacl_n.pcr", pcr_text);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
}

// A finished refinement writes its listing, summary, profile file and control file and ends with END; run
// again from the rewritten file it starts at the converged point and reaches the true values.
TEST(Final_Results, NaClRunsToItsEndAndAgainFromTheRewrittenFile) {
  engine_test::Scratch_Folder folder("final_results_nacl");
  const std::string original = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  copy_job(original);
  const Main_Result first = run_main_program({"nacl_n"});
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.console.empty());
  EXPECT_EQ(first.console.back(), " => END");
  EXPECT_GE(convergence_cycle(first.console), 2);
  for (const char* f : {"nacl_n.out", "nacl_n.sum", "nacl_n.prf", "nacl_n.pcr"})
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_FALSE(std::filesystem::exists("nacl_n.new"));
  const std::string rewritten = engine_test::read_text("nacl_n.pcr");
  EXPECT_NE(rewritten, original);
  EXPECT_NE(rewritten.find("! Current global Chi2 (Bragg contrib.) ="), std::string::npos);
  const std::vector<std::string> out = file_lines("nacl_n.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().substr(0, 21), " => Run finished at: ");
  EXPECT_TRUE(has_line(out, "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"));

  const Main_Result second = run_main_program({"nacl_n"});
  EXPECT_EQ(second.code, 0);
  const int c = convergence_cycle(second.console);
  EXPECT_GE(c, 1);
  EXPECT_LE(c, 2);
  EXPECT_FALSE(std::filesystem::exists("nacl_n.new"));
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell.Lengths(1)), 5.6402, 2e-5);
  EXPECT_NEAR(static_cast<double>(RD::Pattern(1).Glb(1)), 0.02, 2e-4);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(4)), 1.6, 1e-3);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(2).Val(4)), 1.1, 1e-3);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  struct Rel {
    const char* name;
    float got;
    double want;
  };
  // The file carries occupancies with five decimals (1/48 becomes 0.02083): the scale takes up the
  // difference, so it is compared as scale x (48 occupancy)^2, the product the pattern determines.
  const float occ48 = 48.0f * RD::Atoms(1).Val(5);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(5)), 0.02083, 1e-7);
  const float scale = pp.Val(1) * occ48 * occ48;
  for (const Rel& r : {Rel{"Scale", scale, 2.5}, Rel{"U", pp.Val(3), 0.10}, Rel{"V", pp.Val(4), -0.15},
                       Rel{"W", pp.Val(5), 0.10}, Rel{"Y", pp.Val(16), 0.03}})
    EXPECT_NEAR(static_cast<double>(r.got), r.want, 1e-4 * std::fabs(r.want)) << r.name;
}

// Shifts over-relaxed threefold overshoot: the last cycle's Chi2 is above 1.2 times the first, so the refined
// values go to .new with the warning and the control file stays as it was.
TEST(Final_Results, WorseFitGoesToTheNewFile) {
  engine_test::Scratch_Folder folder("final_results_new");
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  const std::string ncy = "  20  0.10  1.00  1.00  1.00  1.00";
  const size_t at = text.find(ncy);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, ncy.size(), "   2  0.10  3.00  3.00  3.00  3.00");
  copy_job(text);
  const Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(has_line(r.console, " =>  W A R N I N G!"));
  EXPECT_TRUE(has_line(r.console,
                       " =>  Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)"));
  EXPECT_TRUE(has_line(r.console, " =>  Current parameters are saved in a file of extension NEW"));
  EXPECT_TRUE(std::filesystem::exists("nacl_n.new"));
  EXPECT_EQ(engine_test::read_text("nacl_n.pcr"), text);
  EXPECT_EQ(RD::Run.Pcr, 2);
}

}  // namespace
