// Reliability factors of a pattern: the derived factors against hand values, zero denominators, and the exact
// report lines on the listing, the summary, the screen and the .rpa file for the listing/summary combinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Normal_Equations.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle/Vardex_Reliability_Factors.hpp"
#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace PS = Vardex_Pattern_Statistics;
namespace RF = Vardex_Reliability_Factors;

namespace {

using Lines = std::vector<std::string>;

// Resets the shared run controls and the pattern statistics, then sets the two inputs from which P
// is formed. The resets come first so that they cannot overwrite these two values, and a test must
// load its record after this call, since the reset would clear it.
void fresh_run(int npatt, int refined) {
  RD::Set_Control_Defaults();
  PS::Reset_Pattern_Statistics_Variables();
  RD::Run.NPATT = npatt;
  RD::Run.N_Refined = refined;
}

// The fields the reliability step reads, as set by the statistics of a cycle.
struct Sums {
  // n counts all computed points and nb those with reflections. Cases fill this struct by
  // position, so reordering a field silently moves numbers into another one.
  int n, nb;
  float wyobs2, rwp, dev, dev_corr;
  float b_wyobs2, b_rwp, b_dev, b_dev_corr;
};

// Sets just the inputs of the derivation. Fields left out, such as Residual, keep their reset
// state, so the factors checked below must follow from these ten values alone.
void load(PS::Pattern_Statistics_Record& s, const Sums& v) {
  s.Points_Computed = v.n;
  s.Points_With_Reflections = v.nb;
  s.SumwYobsSQ = v.wyobs2;
  s.Rwp = v.rwp;
  s.Deviance = v.dev;
  s.Deviance_Corr = v.dev_corr;
  s.B_SumwYobsSQ = v.b_wyobs2;
  s.B_Rwp = v.b_rwp;
  s.B_Deviance = v.b_dev;
  s.B_Deviance_Corr = v.b_dev_corr;
}

}  // namespace

TEST(Reliability_Factors, DerivedFactorsAgainstHandValues) {
  // Expected factors for one point set. np is the magnitude of N - P, which is why the last case
  // expects 3 for the Bragg points although 0 - 3 is negative.
  struct Want {
    float rexp, dev_star, dw_exp, np, chi2, n_sigma;
  };
  struct Case {
    const char* what;
    int npatt, refined;
    Sums in;
    Want all, bragg;
  };
  // P is the integer quotient refined / npatt, so 7 / 2 gives 3. The second case checks by hand as
  // Rexp = 100 sqrt(96/9600) = 10, Dev* = 48/96 = 0.5 and Bragg N-sigma = (4 - 1) sqrt(46/2) =
  // 14.3875. In the third, Bragg Chi2 is undefined and N-sigma must be 0 too; putting Chi2 = 0
  // into the same formula would give -sqrt(3/2).
  const Case cases[] = {
      // Two patterns share 7 parameters: P = 3 for each. N - P = 100, N_b - P = 50.
      // Rexp = 100 sqrt(100/10000) = 10, Chi2 = (20/10)^2 = 4, N-sigma = 3 sqrt(50);
      // DW expected = 2 (102/100 - 3.0902/sqrt(105)). Bragg: Rexp 10, Chi2 1, N-sigma 0, Dev* 30/(10+50).
      {"two patterns, 7 parameters",
       2, 7,
       {103, 53, 10000.0f, 20.0f, 50.0f, 0.0f, 5000.0f, 10.0f, 30.0f, 10.0f},
       {10.0f, 0.5f, 1.4368547f, 100.0f, 4.0f, 21.213203f},
       {10.0f, 0.5f, 1.2466350f, 50.0f, 1.0f, 0.0f}},
      // One pattern keeps all 7 parameters: N - P = 96.
      {"one pattern, 7 parameters",
       1, 7,
       {103, 53, 9600.0f, 10.0f, 48.0f, 0.0f, 4600.0f, 20.0f, 0.0f, 0.0f},
       {10.0f, 0.5f, 1.5218547f, 96.0f, 1.0f, 0.0f},
       {10.0f, 0.0f, 1.4275046f, 46.0f, 4.0f, 14.387495f}},
      // Nothing to divide by: N = P, no weighted observations, no Bragg points. Every undefined factor is 0; the
      // Bragg DW expected still has its own denominator N_b - P = 3 (|0 - 3|): 2 (-1/3 - 3.0902/sqrt 2).
      {"zero denominators",
       2, 7,
       {3, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
       {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
       {0.0f, 0.0f, -5.0368694f, 3.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    fresh_run(c.npatt, c.refined);
    // A writable reference into the shared store. Derive_Pattern_Factors works on the same record,
    // so s supplies the inputs before the call and shows the results after it.
    PS::Pattern_Statistics_Record& s = Vardex_Test_Access::values<PS::Pattern_Statistics_Store>().Pattern_Statistics(1);
    load(s, c.in);
    RF::Derive_Pattern_Factors(1);
    const std::string w = c.what;
    // Actual and expected values are paired in the order of names below, whole pattern first and
    // Bragg points second. A new factor has to be added at the same position in both lists, or
    // failures are reported under the wrong name.
    const std::vector<std::pair<float, float>> got_want = {
        {s.Rexp, c.all.rexp},          {s.Dev_Star, c.all.dev_star},     {s.DW_Expected, c.all.dw_exp},
        {s.N_Minus_P, c.all.np},       {s.Chi2, c.all.chi2},             {s.N_Sigma, c.all.n_sigma},
        {s.B_Rexp, c.bragg.rexp},      {s.B_Dev_Star, c.bragg.dev_star}, {s.B_DW_Expected, c.bragg.dw_exp},
        {s.Nb_Minus_P, c.bragg.np},    {s.B_Chi2, c.bragg.chi2},         {s.B_N_Sigma, c.bragg.n_sigma}};
    const char* names[] = {"Rexp", "Dev*", "DW expected", "N-P", "Chi2", "N-sigma",
                           "Bragg Rexp", "Bragg Dev*", "Bragg DW expected", "Nb-P", "Bragg Chi2", "Bragg N-sigma"};
    for (size_t k = 0; k < got_want.size(); ++k) {
      EXPECT_TRUE(std::isfinite(got_want[k].first)) << w << " " << names[k];
      // The tolerance is relative above 1 and absolute below it: 1e-3 for an expected 100, but
      // 1e-5 for 0.5 or 0. A purely relative bound would demand exact equality when zero is
      // expected.
      EXPECT_NEAR(got_want[k].first, got_want[k].second, 1.0e-5f * std::max(1.0f, std::fabs(got_want[k].second)))
          << w << " " << names[k];
    }
  }
}

// Works on pattern 2 so that a derivation that ignores its argument and writes to pattern 1 is
// caught by the last check.
TEST(Reliability_Factors, PerfectFitHasChi2OneAndNoSigmaDistance) {
  fresh_run(2, 7);
  PS::Pattern_Statistics_Record& s = Vardex_Test_Access::values<PS::Pattern_Statistics_Store>().Pattern_Statistics(2);
  // Residual = N - P = 100 with SumwYobsSQ = 2500: Rwp = 100 sqrt(100/2500) = Rexp.
  s.Points_Computed = 103;
  // Backs the hand value of Rwp below. The table test gets its Chi2 without setting a residual, so
  // Chi2 comes from (Rwp / Rexp)^2, here (20/20)^2 = 1.
  s.Residual = 100.0f;
  s.SumwYobsSQ = 2500.0f;
  s.Rwp = 20.0f;
  RF::Derive_Pattern_Factors(2);
  EXPECT_FLOAT_EQ(s.Rexp, 20.0f);
  EXPECT_FLOAT_EQ(s.Chi2, 1.0f);
  EXPECT_FLOAT_EQ(s.N_Sigma, 0.0f);
  // Pattern 1 was not asked for.
  EXPECT_EQ(PS::Pattern_Statistics(1).Rexp, 0.0f);
}

namespace {

// A pattern 1 with round numbers whose layouts can be written by hand: N 103, N_b 53, P 3.
void load_report_record(int n_points) {
  // The derived factors are stored directly instead of being computed, which keeps the layout
  // checks independent of Derive_Pattern_Factors. P = 3 holds only after fresh_run(2, 7).
  // N_Minus_P is not set here, yet the report prints 100, so that count is formed from the points
  // and P while writing.
  PS::Pattern_Statistics_Record& s = Vardex_Test_Access::values<PS::Pattern_Statistics_Store>().Pattern_Statistics(1);
  s.Points_Computed = n_points;
  s.Points_With_Reflections = 53;
  s.SumYdif = 1250.0f;
  s.SumYobs = 10000.0f;
  s.SumYcal = 9800.0f;
  s.SumwYobsSQ = 10000.0f;
  s.Residual = 400.0f;
  s.Rp = 12.5f;
  s.Rwp = 20.0f;
  s.Chi2 = 4.0f;
  s.DW = 1.5f;
  s.Rexp = 10.0f;
  s.DW_Expected = 1.25f;
  s.Deviance = 50.0f;
  s.Dev_Star = 0.5f;
  s.SumYnet = 5000.0f;
  s.SumwYnetSQ = 2500.0f;  // conventional Rexp 100 sqrt(100/2500) = 20
  s.Rp_Conv = 25.0f;
  s.Rwp_Conv = 40.0f;      // conventional Chi2 (40/20)^2 = 4
  s.N_Sigma = 21.213f;
  s.B_SumYdif = 400.0f;
  s.B_SumYobs = 5000.0f;
  s.B_SumYcal = 4900.0f;
  s.B_SumwYobsSQ = 5000.0f;
  s.B_Residual = 50.0f;
  s.B_Rp = 8.0f;
  s.B_Rwp = 10.0f;
  s.B_Chi2 = 1.0f;
  s.B_DW = 2.25f;
  s.B_Rexp = 10.0f;
  s.B_DW_Expected = 1.0f;
  s.B_Deviance = 30.0f;
  // Deliberately not the derived value, which would be 30/50 = 0.6: finding 0.7500 in the report
  // shows that the stored field is printed.
  s.B_Dev_Star = 0.75f;
  s.B_SumYnet = 2000.0f;
  s.B_SumwYnetSQ = 1250.0f;  // conventional Bragg Rexp 100 sqrt(50/1250) = 20
  s.B_Rp_Conv = 20.0f;
  s.B_Rwp_Conv = 30.0f;      // conventional Bragg Chi2 2.25
  // Chi2 = 1 would derive to 0, so -0.500 in the report again proves that the stored field is
  // used, and it covers a negative sign.
  s.B_N_Sigma = -0.5f;
}

// What one report call left on each destination: unit 7 as out, unit 8 as sum, unit 2 as rpa, plus
// the captured screen.
struct Report {
  Lines out, sum, rpa, screen;
};

Report run_report(bool listing, bool summary, int cycle) {
  // The writer is handed no streams, so it relies on these unit numbers being open already. Status
  // "replace" starts each run with empty files; otherwise lines of an earlier case would remain in
  // the comparison.
  vx::rt::open(7, "job.out", {.status = "replace", .action = "write"});
  vx::rt::open(8, "job.sum", {.status = "replace", .action = "write"});
  vx::rt::open(2, "job.rpa", {.status = "replace", .action = "write"});
  Report r;
  {
    // The capture lives only in this block, so its lines have to be copied out before the closing
    // brace.
    engine_test::Screen_Capture screen;
    vx::rt::FVec<vx::rt::Text<4>, Vardex_Dimensions::NPATT> methods{};
    methods.fill(vx::rt::Text<4>("L.S."));
    // Pattern 1 differs from all the others, so "M.L. refinement" in the summary shows that the
    // method is looked up by pattern number.
    methods(1) = "M.L.";
    RF::Write_Reliability_Factors(1, listing, summary, cycle, methods);
    r.screen = screen.lines();
  }
  // The files are read back only after closing, when buffered output has reached them.
  vx::rt::close(7);
  vx::rt::close(8);
  vx::rt::close(2);
  r.out = engine_test::file_lines("job.out");
  r.sum = engine_test::file_lines("job.sum");
  r.rpa = engine_test::file_lines("job.rpa");
  return r;
}

// Expected for all four flag combinations, including the one that writes nothing to the files.
const Lines Screen_Lines = {
    " => R-Factors:   12.5      20.0     Chi2:  4.00     DW-Stat.:  1.5000   Patt#:  1",
    " => Expected :            10.0                                1.2500",
    " =>  Conventional Rietveld R-factors for Pattern:       1",
    " => Rp:  25.0     Rwp:  40.0     Rexp:   20.00                        Chi2:  4.00",
};

// The N-sigma line is left out because it follows this block only in summarised cycles. Sums are
// printed with four significant digits: 9800 still fits as "9800.", while 10000 needs a fifth
// digit and switches to 0.1000E+05.
Lines out_all_points() {
  return {"",
          " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1",
          "",
          " => R-Factors:   12.5      20.0     Chi2:  4.00     DW-Stat.:  1.5000   Patt#:  1",
          " => Expected :            10.0                                1.2500",
          " => Deviance :  50.0         Dev*:  0.5000    ",
          " => GoF-index:  2.0         Sqrt(Residual/N)",
          " => N-P+C:   100",
          "",
          " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition",
          "      1250.        0.1000E+05     9800.        0.1000E+05     400.0         2.500    ",
          "",
          "",
          " => Conventional Rietveld Rp,Rwp,Re and Chi2:   25.0      40.0      20.0      4.000    ",
          " => (Values obtained using Ynet, but true sigma(y))",
          " =>  SumYnet, Sum(w Ynet**2):      5000.         2500.    ",
          ""};
}

// The GoF-index divides by N and not by N - P: sqrt(50/53) = 0.97, where sqrt(50/50) would print
// 1.00. The block for all points cannot show this, since sqrt(400/103) = 1.97 also rounds to 2.0.
Lines out_bragg() {
  return {"",
          " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:  1",
          "",
          " => R-Factors:   8.00      10.0     Chi2:  1.00     DW-Stat.:  2.2500   Patt#:  1",
          " => Expected :            10.0                                1.0000",
          " => Deviance :  30.0         Dev*:  0.7500    ",
          " => GoF-index: 0.97         Sqrt(Residual/N)",
          " => N-P+C:    50",
          "",
          " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition",
          "      400.0         5000.         4900.         5000.         50.00         2.500    ",
          "",
          "",
          " => Conventional Rietveld Rp,Rwp,Re and Chi2:   20.0      30.0      20.0      2.250    ",
          " => (Values obtained using Ynet, but true sigma(y))",
          " =>  SumYnet, Sum(w Ynet**2):      2000.         1250.    ",
          ""};
}

// The cycle line appears here and not in the Bragg block, so it is written once per summarised
// pattern.
Lines sum_all_points() {
  return {"",
          " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1",
          "",
          "  => Cycle:  3 => MaxCycle:  3",
          " => N-P+C:   100",
          " =>  R-factors (not corrected for background) for Pattern:  1",
          " => Rp:  12.5     Rwp:  20.0     Rexp:   10.00 Chi2:  4.00      M.L. refinement",
          " => Conventional Rietveld R-factors for Pattern:  1",
          " => Rp:  25.0     Rwp:  40.0     Rexp:   20.00 Chi2:  4.00    ",
          " => Deviance:   50.0         Dev*  :  0.5000    ",
          " => DW-Stat.:    1.5000     DW-exp:     1.2500",
          " => N-sigma of the GoF:   21.213"};
}

Lines sum_bragg() {
  return {"",
          " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:  1",
          "",
          " => N-P+C:    50",
          " =>  R-factors (not corrected for background) for Pattern:  1",
          " => Rp:  8.00     Rwp:  10.0     Rexp:   10.00 Chi2:  1.00      M.L. refinement",
          " => Conventional Rietveld R-factors for Pattern:  1",
          " => Rp:  20.0     Rwp:  30.0     Rexp:   20.00 Chi2:  2.25    ",
          " => Deviance:   30.0         Dev*  :  0.7500    ",
          " => DW-Stat.:    2.2500     DW-exp:     1.0000",
          " => N-sigma of the GoF:       -0.500"};
}

// Three lines for all points, then the same three for the Bragg points. RFAR and RFBR hold Rp,
// Rwp, Rexp and Chi2; RFAC and RFBC hold their conventional counterparts and N - P; DEVA and DEVB
// hold Deviance, Dev*, DW and expected DW.
const Lines Rpa_Lines = {
    "RFAR   12.50      20.00      10.00      4.000    ",
    "RFAC   25.00      40.00      20.00      4.000         100",
    "DEVA   50.00     0.5000      1.500      1.250    ",
    "RFBR   8.000      10.00      10.00      1.000    ",
    "RFBC   20.00      30.00      20.00      2.250          50",
    "DEVB   30.00     0.7500      2.250      1.000    ",
};

Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

TEST(Reliability_Factors, ReportLinesForListingAndSummaryCombinations) {
  engine_test::Scratch_Folder folder("reliability_factors");
  struct Case {
    const char* what;
    bool listing, summary;
    int rpa, cycle;
    Lines out, sum, rpa_lines;
  };
  // The two lines use different field widths, 9 columns here and 13 for the Bragg value, so the
  // spacing must not be evened out.
  const Lines n_sigma_all = {" => N-sigma of the GoF:   21.213"};
  const Lines n_sigma_bragg = {" => N-sigma of the GoF:       -0.500"};
  // Together the cases separate the switches: listing without summary gives the .out blocks but no
  // N-sigma lines, and the .rpa lines need both the summary flag and Rpa 1. Without either flag
  // just the screen is written.
  const Case cases[] = {
      {"last cycle, summarised", true, true, 1, 3,
       concat({out_all_points(), n_sigma_all, out_bragg(), n_sigma_bragg}),
       concat({sum_all_points(), sum_bragg()}), Rpa_Lines},
      {"summarised with Rpa 0", true, true, 0, 3,
       concat({out_all_points(), n_sigma_all, out_bragg(), n_sigma_bragg}),
       concat({sum_all_points(), sum_bragg()}), {}},
      {"listed middle cycle (Sho 0)", true, false, 1, 2, concat({out_all_points(), out_bragg()}), {}, {}},
      {"middle cycle with Sho set", false, false, 1, 2, {}, {}, {}},
  };
  for (const Case& c : cases) {
    fresh_run(2, 7);
    RD::Run.NCY = 3;
    RD::Run.Rpa = c.rpa;
    // Printed as 2.500 in the Condition column of both .out blocks.
    Vardex_Test_Access::values<Vardex_Normal_Equations::Normal_Equations_Store>().Condition_Number = 2.5f;
    load_report_record(103);
    const Report r = run_report(c.listing, c.summary, c.cycle);
    vxtest::ExpectSameLines(r.screen, Screen_Lines, std::string(c.what) + " screen");
    vxtest::ExpectSameLines(r.out, c.out, std::string(c.what) + " .out");
    vxtest::ExpectSameLines(r.sum, c.sum, std::string(c.what) + " .sum");
    vxtest::ExpectSameLines(r.rpa, c.rpa_lines, std::string(c.what) + " .rpa");
    // Read after the report because writing it is what stores the conventional Rexp;
    // Derive_Pattern_Factors is not called in this test.
    EXPECT_FLOAT_EQ(RF::Conventional_Rexp(1), 20.0f) << c.what;
    EXPECT_FLOAT_EQ(RF::Conventional_Rexp_Bragg(1), 20.0f) << c.what;
  }
}

TEST(Reliability_Factors, CountsWidenAndZeroDenominatorsPrintZero) {
  engine_test::Scratch_Folder folder("reliability_factors_edges");
  fresh_run(2, 7);
  RD::Run.NCY = 1000;
  RD::Run.Rpa = 1;
  load_report_record(123456792);  // N - P = 123456789: nine digits in the eight-column field
  {
    const Report r = run_report(true, true, 1000);
    ASSERT_GE(r.out.size(), 8u);
    // A float cannot hold 123456789 and would round it to 123456792, so these digits also prove
    // that the count stays an integer up to the output.
    EXPECT_EQ(r.out[7], " => N-P+C: 123456789");
    ASSERT_GE(r.sum.size(), 4u);
    EXPECT_EQ(r.sum[3], "  => Cycle:1000 => MaxCycle:1000");
    ASSERT_EQ(r.rpa.size(), 6u);
    // The count follows the four values directly once it needs more than its eight columns.
    EXPECT_EQ(r.rpa[1].substr(0, 5), "RFAC ");
    // Skips the five-character tag and four values of eleven columns each.
    EXPECT_EQ(r.rpa[1].substr(5 + 44), "123456789");
  }

  // An empty pattern: no points, no sums. Nothing may print as NaN, Inf or asterisks.
  fresh_run(2, 7);
  RD::Run.Rpa = 1;
  // A stale non-zero value is planted so that the 0 expected below can come only from the report
  // overwriting it.
  Vardex_Test_Access::values<RF::Reliability_Factors_Store>().Conventional_Rexp(1) = 7.0f;
  RF::Derive_Pattern_Factors(1);
  const Report r = run_report(true, true, 1);
  EXPECT_EQ(RF::Conventional_Rexp(1), 0.0f);
  EXPECT_EQ(RF::Conventional_Rexp_Bragg(1), 0.0f);
  // Asterisks are what a Fortran-style numeric field shows when a value does not fit, so they are
  // searched for along with the non-finite spellings.
  for (const Lines* file : {&r.out, &r.sum, &r.rpa, &r.screen}) {
    for (const std::string& line : *file) {
      EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
      EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
      EXPECT_EQ(line.find("***"), std::string::npos) << line;
    }
  }
  ASSERT_GE(r.out.size(), 7u);
  EXPECT_EQ(r.out[6], " => GoF-index:  0.0         Sqrt(Residual/N)");
  // The printed count keeps its sign, 0 - 3 = -3, unlike the magnitude stored in the derived N -
  // P.
  EXPECT_EQ(r.out[7], " => N-P+C:    -3");
  ASSERT_GE(r.rpa.size(), 2u);
  EXPECT_EQ(r.rpa[1], "RFAC   0.000      0.000      0.000      0.000          -3");
}
