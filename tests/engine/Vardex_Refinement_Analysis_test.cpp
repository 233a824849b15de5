// The refinement analysis in the summary: the advice chosen by the reduced chi-square, the weighted R-Bragg,
// the warnings that raise the score, and the records of the NaCl refinement in .sum and .rpa.
#include "final/Vardex_Refinement_Analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;
using engine_test::has_line;
using engine_test::Main_Result;
using engine_test::run_main_program;
using Vardex_Refinement_Analysis::Advice_Inputs;
using Vardex_Refinement_Analysis::Advice_Records;

TEST(Refinement_Analysis, AdviceByChiSquareAndRBragg) {
  struct Case {
    const char* what;
    float chi2, rbw;
    int distinct = 0;
    bool po = false;
    float eclectic = 10.0f;
    std::vector<int> records;
  };
  const Case cases[] = {
      {"2/4 very good", 2.0f, 4.0f, 0, false, 10.0f, {60}},
      {"0.5/4 too low, one warning keeps 60 out", 0.5f, 4.0f, 0, false, 10.0f, {51}},
      {"3/4 could be improved", 3.0f, 4.0f, 0, false, 10.0f, {58}},
      {"4/4 rather good", 4.0f, 4.0f, 0, false, 10.0f, {59}},
      {"5/10 not high", 5.0f, 10.0f, 0, false, 10.0f, {61}},
      {"2/10 low chi2, high R-Bragg", 2.0f, 10.0f, 0, false, 10.0f, {62}},
      {"20/10 both too high", 20.0f, 10.0f, 0, false, 10.0f, {53}},
      {"20/6 systematic errors and the peak shape", 20.0f, 6.0f, 0, false, 10.0f, {54, 55}},
      {"20/4 systematic errors", 20.0f, 4.0f, 0, false, 10.0f, {54}},
      {"a parameter of two kinds", 2.0f, 4.0f, 1, false, 10.0f, {57}},
      {"eclectic ratio below 4", 2.0f, 4.0f, 0, false, 3.9f, {56}},
      {"preferred orientation on |Job| 1", 2.0f, 4.0f, 0, true, 10.0f, {52}},
      {"two warnings and a low ratio", 0.5f, 10.0f, 0, true, 3.0f, {51, 52, 56}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Advice_Inputs in;
    in.Chi2 = c.chi2;
    in.RBragg_Weighted = c.rbw;
    in.Distinct_Kind_Parameters = c.distinct;
    in.Preferred_Orientation_Job1 = c.po;
    in.Eclectic_Ratio = c.eclectic;
    EXPECT_EQ(Advice_Records(in), c.records);
  }
}

// ---------------------------------------------------------------- the NaCl refinement

std::string job_with(std::string text, const std::string& head, const std::string& values) {
  const size_t at = text.find(head + "\n");
  EXPECT_NE(at, std::string::npos) << head;
  if (at == std::string::npos) return text;
  const size_t line = at + head.size() + 1;
  text.replace(line, text.find('\n', line) - line, values);
  return text;
}

std::string nacl(int rpa) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  text = job_with(text, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana", "   0   0   1   0   0   0   0   0   0   0   1");
  return job_with(text, "!Mat Pcr NLI Rpa Sym Sho", "   0   0   0" + std::string(rpa == 1 ? "   1" : "   0") + "   0   0");
}

Main_Result run_job(const std::string& text) {
  engine_test::write_file("nacl_n.pcr", text);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  return run_main_program({"nacl_n"});
}

// The lines of the summary from the analysis's first dashed line on.
std::vector<std::string> analysis_of(const std::vector<std::string>& sum) {
  const auto at = std::find(sum.begin(), sum.end(), "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -");
  if (at == sum.end() || at == sum.begin()) return {};
  return std::vector<std::string>(at - 1, sum.end());
}

TEST(Refinement_Analysis, RecordsOfTheNaClRefinement) {
  engine_test::Scratch_Folder folder("refinement_analysis");
  ASSERT_EQ(run_job(nacl(1)).code, 0);
  const std::vector<std::string> a = analysis_of(file_lines("nacl_n.sum"));
  ASSERT_GT(a.size(), 80u);
  EXPECT_EQ(a[0], "       ----------------------------------------------------");
  EXPECT_EQ(a[2], a[0]);
  EXPECT_EQ(a[5], " => GLOBAL INDICATORS:");
  for (const char* l : {"    The first and last reflections appears at:",
                        " => PHASE DEPENDENT INDICATORS:",
                        "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)",
                        " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)",
                        " => ANALYSIS OF STANDARD DEVIATIONS",
                        " -> Application of modified Scott'S FORMULA",
                        " => ANALYSIS OF CORRELATED PARAMETERS ",
                        // The cubic cell's a, b and c hold one parameter: three slots of one kind, no warning.
                        "  -> The parameter:   11 appears   3 times",
                        "  -> The number of correlated parameters is :   1"})
    EXPECT_TRUE(has_line(a, l)) << l;
  // Eleven refined parameters: zero (global); scale, U, V, W, Y and the cell (profile); two B (intensity).
  EXPECT_TRUE(has_line(a, " =>             Number of global  refined parameters:      3"));
  EXPECT_TRUE(has_line(a, "                Number of profile refined parameters:      6"));
  EXPECT_TRUE(has_line(a, "    Number of intensity-affecting refined parameters:      2"));
  // One phase: all of the intensity, the sharpest reflection near 27 degrees; NaCl has 19 reflections up to 145 and
  // two beyond, (5 5 1) and (7 1 1) at 154.8, whose tails reach its last points.
  EXPECT_TRUE(has_line(a, " => Total number of \"independent\" reflections:     21"));
  const auto phase = std::find(a.begin(), a.end(), "                                         R:p=1  R:p=1/2  R:p=1/4");
  ASSERT_NE(phase, a.end());
  EXPECT_EQ((phase + 1)->substr(0, 14), "     1  100.00");

  const std::vector<std::string> rpa = file_lines("nacl_n.rpa");
  for (const char* key : {"EXRP ", "REFL ", "REFP ", "SOLV ", "SCOR ", "SCOR1  "})
    EXPECT_TRUE(std::any_of(rpa.begin(), rpa.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; })) << key;
  EXPECT_TRUE(has_line(rpa, "REFP     3    6    2"));
  EXPECT_FALSE(std::any_of(a.begin(), a.end(), [](const std::string& l) { return l.find("correlation of distinct kind") != std::string::npos; }));
}

// With Rpa 0 the analysis goes to the summary only.
TEST(Refinement_Analysis, NothingToRpaWithoutRpa) {
  engine_test::Scratch_Folder folder("refinement_analysis_norpa");
  ASSERT_EQ(run_job(nacl(0)).code, 0);
  EXPECT_FALSE(analysis_of(file_lines("nacl_n.sum")).empty());
  if (fs::exists("nacl_n.rpa")) {
    for (const std::string& l : file_lines("nacl_n.rpa")) EXPECT_NE(l.substr(0, 4), "EXRP") << l;
  }
}

// The cell refined with the code of the B of Cl: one parameter in phase (profile) and atom (intensity) slots.
TEST(Refinement_Analysis, AParameterInTwoKindsOfSlot) {
  engine_test::Scratch_Folder folder("refinement_analysis_shared");
  std::string text = nacl(0);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"    111.000      0.000", "     51.000      0.000"},
                                 {"   11    !Number of refined parameters", "   10    !Number of refined parameters"}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  ASSERT_EQ(run_job(text).code, 0);
  const std::vector<std::string> a = analysis_of(file_lines("nacl_n.sum"));
  EXPECT_TRUE(has_line(a, "  -> The parameter:    5 appears   4 times"));
  EXPECT_TRUE(has_line(a, "  -> The number of correlated parameters is :   1"));
  EXPECT_TRUE(has_line(a, " => WARNING!!!  Parameter:    5 -> correlation of distinct kind"));
  EXPECT_TRUE(has_line(a, " => Please, check carefully what are you doing!"));
}

}  // namespace
