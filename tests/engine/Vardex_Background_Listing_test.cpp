// Background section of the cycle report: the rows of each kind of background in .out, .sum and .rpa, the
// files each flag reaches, and the limits of the transforming coefficients.
//
// The expected lines of the kinds table were checked by hand once against the layouts of the section (title
// texts blank for blank, the repeated row groups 5X,3G15.6 / 29X,2G15.6 / 5X,3G12.5 / 29X,2G12.5, the Debye rows
// 3F10.4,2X,3F10.4 with Bc of slot 26+i beside d of slot 32+i, the transforming rows 10X,3F16.6 and 4F14.5, the
// .rpa records A,6G12.4 and A,12G12.4, the single-blank closing lines of .sum) and against the G editing of each
// number (fixed form with four trailing blanks from 0.1 up, exponent form below).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "update/Vardex_Pattern_Globals.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace PG = Vardex_Pattern_Globals;

namespace {

using Lines = std::vector<std::string>;

// The lines of the three files of one report, read back after the files are closed, so a test can
// compare texts or only count them.
struct Files {
  // The order matters: report() fills the three by position in its return braces, and since they
  // share one type, a swap would compile and only show as failing comparisons.
  Lines out, sum, rpa;
};

// Pattern 1 with background kind nba (signed, as in the control file); every global slot from 14 on refined,
// with a value, shift and sigma that tell the slots apart.
void background_pattern(int nba, int more = 0, int profiles = 0, bool points_flag = false, int rpa = 1) {
  // Comes first, so that the settings below stand whatever the defaults hold, and a case does not
  // inherit the control values of the case before it.
  RD::Set_Control_Defaults();
  RD::Run.Rpa = rpa;
  RD::Pattern_Record& g = RD::Pattern(1);
  // Size and sign are stored apart, so 4 and -4 give the same Nba and differ in Nba_Sign alone:
  // the first is a background of four points, the second the cosine series. An nba of 0 gets the
  // sign +1.
  g.Nba = std::abs(nba);
  g.Nba_Sign = nba < 0 ? -1 : 1;
  g.More = more;
  g.N_Back_Profiles = profiles;
  // This flag is separate from the refinement numbers set below, which are nonzero in every call.
  // The point heights are listed by the flag; the coefficient kinds are listed with the flag false
  // as well.
  g.Background_Refined = points_flag ? RD::L_True : RD::L_False;
  // The loop below starts at slot 14, so without the two resets the lower slots would keep the
  // shifts and sigmas of earlier tests.
  Vardex_Test_Access::values<PG::Pattern_Globals_Store>().Global_Shift = {};
  Vardex_Test_Access::values<PG::Pattern_Globals_Store>().Global_Sigma = {};
  for (int s = 14; s <= 300; ++s) {
    // With n = s - 13 the value is 100 + 1.5n, the shift 0.25n and the sigma 0.125n, so a printed
    // number leads back to its slot: 517 gives n = 278, slot 291, with shift 69.5 and sigma 34.75.
    // The shift is twice the sigma, so swapped columns would show. All of these are exact in a
    // float, which keeps rounding of the input out of the expected digits.
    g.Glb(s) = 100.0f + 1.5f * static_cast<float>(s - 13);
    g.Glb_Code(s) = 1.0f;
    // A nonzero number marks the slot as refined. Tests that need a fixed coefficient set it back
    // to 0 afterwards.
    g.Glb_Num(s) = s;
    Vardex_Test_Access::values<PG::Pattern_Globals_Store>().Global_Shift(s) = 0.25f * static_cast<float>(s - 13);
    Vardex_Test_Access::values<PG::Pattern_Globals_Store>().Global_Sigma(s) = 0.125f * static_cast<float>(s - 13);
  }
}

// a, b, c refined and d fixed, with c beyond its limit and d beyond the limit it would have if refined.
void transforming_pattern() {
  // Must run after background_pattern(), which writes these same slots and would undo the values.
  // Shifts and sigmas are left as they were set there, so a, b, c and d keep the sigmas 0.125,
  // 0.25, 0.375 and 0.5 until the limits are applied.
  RD::Pattern_Record& g = RD::Pattern(1);
  g.Glb(14) = 1.0f;
  g.Glb(15) = 0.05f;
  // Beyond the limit of 0.1 and refined, so Limit_Transforming_Coefficients() turns it into 0 with
  // sigma 0.9999.
  g.Glb(16) = 0.25f;
  g.Glb(17) = 3.5f;
  // Only the number is cleared; the code stays 1.0. That is enough to fix d, so its 3.5 passes the
  // limit of 3 untouched and is printed with its sigma of 0.5.
  g.Glb_Num(17) = 0;
}

// Writes the section for pattern 1 and returns what reached each file. It reads the state left by
// background_pattern(), so that has to be called first, followed by any change of single slots and
// by the limits where a test wants them.
Files report(bool listing, bool summary) {
  // The writer is given no unit numbers, so the files have to be open under the numbers it writes
  // to: 7 for .out, 8 for .sum and 2 for .rpa. The status "replace" starts each file empty;
  // without it, lines of the previous case in the same folder could be counted again.
  vx::rt::open(7, "job.out", {.status = "replace", .action = "write"});
  vx::rt::open(8, "job.sum", {.status = "replace", .action = "write"});
  vx::rt::open(2, "job.rpa", {.status = "replace", .action = "write"});
  PG::Write_Background_Report(1, listing, summary);
  // All three units are closed before the files are read, so that no line is still waiting in a
  // buffer and the units are free for the next call.
  vx::rt::close(7);
  vx::rt::close(8);
  vx::rt::close(2);
  // A file that got no lines comes back as an empty list, which is what the cases without .rpa
  // records expect.
  return {engine_test::file_lines("job.out"), engine_test::file_lines("job.sum"), engine_test::file_lines("job.rpa")};
}

}  // namespace

// Runs one pattern of each kind through report() and compares all three files line by line, blanks
// included. Both flags and the .rpa switch are on in every case, so an empty expected list means
// that the kind itself writes nothing there, as with the points in .rpa.
TEST(Background_Listing, LinesOfEachKindOfBackground) {
  // Made before the first report(), whose job.* names are relative, and kept to the end of the
  // test because each case writes and reads the files again.
  engine_test::Scratch_Folder folder("background_kinds");
  struct Case {
    const char* what;
    // The cases are filled by position. These three are plain integers next to each other, so a
    // wrong order compiles; in the profile case "0, 2, 3" means nba 0, more 2 and three profiles.
    int nba, more, profiles;
    bool points_flag, listing, summary;
    int rpa;
    Lines out, sum, rpa_lines;
  };
  // The number of rows follows from the kind: 4 points use slots 14 to 17; nba 0 and -1 list six
  // polynomial coefficients, -3 twelve, -4 eighteen and -5 twenty-four, from slot 14 on. The Debye
  // rows start with 119.5 (n = 13, slot 26) beside 128.5 (n = 19, slot 32), so slots 20 to 25 are
  // passed over. The user profiles start at slot 291. For -4 and -5 the .rpa records stop after
  // twelve coefficients, at slot 25.
  const Case cases[] = {
      {"points", 4, 0, 0, true, true, true, 1,
       // .out
       {
        " => Background Parameters (linear interpolation)  ==>",
        "         101.500       0.250000       0.125000    ",
        "         103.000       0.500000       0.250000    ",
        "         104.500       0.750000       0.375000    ",
        "         106.000        1.00000       0.500000    "},
       // .sum
       {
        " => Background Parameters (linear interpolation)  ==>",
        "                                 101.500       0.125000    ",
        "                                 103.000       0.250000    ",
        "                                 104.500       0.375000    ",
        "                                 106.000       0.500000    "},
       // .rpa
       {},
      },
      {"twelve polynomial coefficients", -3, 0, 0, false, true, true, 1,
       // .out
       {
        " => Background Polynomial Parameters ==>",
        "       101.50     0.25000     0.12500    ",
        "       103.00     0.50000     0.25000    ",
        "       104.50     0.75000     0.37500    ",
        "       106.00      1.0000     0.50000    ",
        "       107.50      1.2500     0.62500    ",
        "       109.00      1.5000     0.75000    ",
        "       110.50      1.7500     0.87500    ",
        "       112.00      2.0000      1.0000    ",
        "       113.50      2.2500      1.1250    ",
        "       115.00      2.5000      1.2500    ",
        "       116.50      2.7500      1.3750    ",
        "       118.00      3.0000      1.5000    "},
       // .sum
       {
        " => Background Polynomial Parameters ==>",
        "                               101.50     0.12500    ",
        "                               103.00     0.25000    ",
        "                               104.50     0.37500    ",
        "                               106.00     0.50000    ",
        "                               107.50     0.62500    ",
        "                               109.00     0.75000    ",
        "                               110.50     0.87500    ",
        "                               112.00      1.0000    ",
        "                               113.50      1.1250    ",
        "                               115.00      1.2500    ",
        "                               116.50      1.3750    ",
        "                               118.00      1.5000    ",
        " "},
       // .rpa
       {
        "BACK    101.5       103.0       104.5       106.0       107.5       109.0    ",
        "SIGM   0.1250      0.2500      0.3750      0.5000      0.6250      0.7500    ",
        "BACK    110.5      0.8750       112.0       1.000       113.5       1.125       115.0       1.250       116.5       1.375       118.0       1.500    ",
        "SIGM    110.5      0.8750       112.0       1.000       113.5       1.125       115.0       1.250       116.5       1.375       118.0       1.500    "},
      },
      {"polynomial and Debye terms", -1, 0, 0, false, true, true, 1,
       // .out
       {
        " => Background Polynomial Parameters ==>",
        "       101.50     0.25000     0.12500    ",
        "       103.00     0.50000     0.25000    ",
        "       104.50     0.75000     0.37500    ",
        "       106.00      1.0000     0.50000    ",
        "       107.50      1.2500     0.62500    ",
        "       109.00      1.5000     0.75000    ",
        "",
        " => Background Debye-Parameters ==>",
        "",
        "     Bc       DBc       SBc           d       Dd        Sd",
        "",
        "  119.5000    3.2500    1.6250    128.5000    4.7500    2.3750",
        "  121.0000    3.5000    1.7500    130.0000    5.0000    2.5000",
        "  122.5000    3.7500    1.8750    131.5000    5.2500    2.6250",
        "  124.0000    4.0000    2.0000    133.0000    5.5000    2.7500",
        "  125.5000    4.2500    2.1250    134.5000    5.7500    2.8750",
        "  127.0000    4.5000    2.2500    136.0000    6.0000    3.0000"},
       // .sum
       {
        " => Background Polynomial Parameters ==>",
        "                               101.50     0.12500    ",
        "                               103.00     0.25000    ",
        "                               104.50     0.37500    ",
        "                               106.00     0.50000    ",
        "                               107.50     0.62500    ",
        "                               109.00     0.75000    ",
        " ",
        "",
        " => Background Debye-Parameters ==>",
        "",
        "      Bc        SBc            d       Sd",
        "",
        "  119.5000    1.6250    128.5000    2.3750",
        "  121.0000    1.7500    130.0000    2.5000",
        "  122.5000    1.8750    131.5000    2.6250",
        "  124.0000    2.0000    133.0000    2.7500",
        "  125.5000    2.1250    134.5000    2.8750",
        "  127.0000    2.2500    136.0000    3.0000",
        " "},
       // .rpa
       {
        "BACK    101.5       103.0       104.5       106.0       107.5       109.0    ",
        "SIGM   0.1250      0.2500      0.3750      0.5000      0.6250      0.7500    ",
        "BACQ    119.5       121.0       122.5       124.0       125.5       127.0    ",
        "SIGM    1.625       1.750       1.875       2.000       2.125       2.250    ",
        "BACD    128.5       130.0       131.5       133.0       134.5       136.0    ",
        "SIGM    2.375       2.500       2.625       2.750       2.875       3.000    "},
      },
      {"cosine Fourier series", -4, 0, 0, false, true, true, 1,
       // .out
       {
        " =>  Cosine Fourier Background Parameters ==>",
        "       101.50     0.25000     0.12500    ",
        "       103.00     0.50000     0.25000    ",
        "       104.50     0.75000     0.37500    ",
        "       106.00      1.0000     0.50000    ",
        "       107.50      1.2500     0.62500    ",
        "       109.00      1.5000     0.75000    ",
        "       110.50      1.7500     0.87500    ",
        "       112.00      2.0000      1.0000    ",
        "       113.50      2.2500      1.1250    ",
        "       115.00      2.5000      1.2500    ",
        "       116.50      2.7500      1.3750    ",
        "       118.00      3.0000      1.5000    ",
        "       119.50      3.2500      1.6250    ",
        "       121.00      3.5000      1.7500    ",
        "       122.50      3.7500      1.8750    ",
        "       124.00      4.0000      2.0000    ",
        "       125.50      4.2500      2.1250    ",
        "       127.00      4.5000      2.2500    "},
       // .sum
       {
        " => Cosine Fourier Background Parameters ==>",
        "                               101.50     0.12500    ",
        "                               103.00     0.25000    ",
        "                               104.50     0.37500    ",
        "                               106.00     0.50000    ",
        "                               107.50     0.62500    ",
        "                               109.00     0.75000    ",
        "                               110.50     0.87500    ",
        "                               112.00      1.0000    ",
        "                               113.50      1.1250    ",
        "                               115.00      1.2500    ",
        "                               116.50      1.3750    ",
        "                               118.00      1.5000    ",
        "                               119.50      1.6250    ",
        "                               121.00      1.7500    ",
        "                               122.50      1.8750    ",
        "                               124.00      2.0000    ",
        "                               125.50      2.1250    ",
        "                               127.00      2.2500    ",
        " "},
       // .rpa
       {
        "BACK    101.5       103.0       104.5       106.0       107.5       109.0    ",
        "SIGM   0.1250      0.2500      0.3750      0.5000      0.6250      0.7500    ",
        "BACK    110.5       112.0       113.5       115.0       116.5       118.0    ",
        "SIGM   0.8750       1.000       1.125       1.250       1.375       1.500    "},
      },
      {"Chebychev polynomials", -5, 0, 0, false, true, true, 1,
       // .out
       {
        " =>  Chebychev Polynomials Background Parameters ==>",
        "       101.50     0.25000     0.12500    ",
        "       103.00     0.50000     0.25000    ",
        "       104.50     0.75000     0.37500    ",
        "       106.00      1.0000     0.50000    ",
        "       107.50      1.2500     0.62500    ",
        "       109.00      1.5000     0.75000    ",
        "       110.50      1.7500     0.87500    ",
        "       112.00      2.0000      1.0000    ",
        "       113.50      2.2500      1.1250    ",
        "       115.00      2.5000      1.2500    ",
        "       116.50      2.7500      1.3750    ",
        "       118.00      3.0000      1.5000    ",
        "       119.50      3.2500      1.6250    ",
        "       121.00      3.5000      1.7500    ",
        "       122.50      3.7500      1.8750    ",
        "       124.00      4.0000      2.0000    ",
        "       125.50      4.2500      2.1250    ",
        "       127.00      4.5000      2.2500    ",
        "       128.50      4.7500      2.3750    ",
        "       130.00      5.0000      2.5000    ",
        "       131.50      5.2500      2.6250    ",
        "       133.00      5.5000      2.7500    ",
        "       134.50      5.7500      2.8750    ",
        "       136.00      6.0000      3.0000    "},
       // .sum
       {
        " => Chebychev Polynomials Background Parameters ==>",
        "                               101.50     0.12500    ",
        "                               103.00     0.25000    ",
        "                               104.50     0.37500    ",
        "                               106.00     0.50000    ",
        "                               107.50     0.62500    ",
        "                               109.00     0.75000    ",
        "                               110.50     0.87500    ",
        "                               112.00      1.0000    ",
        "                               113.50      1.1250    ",
        "                               115.00      1.2500    ",
        "                               116.50      1.3750    ",
        "                               118.00      1.5000    ",
        "                               119.50      1.6250    ",
        "                               121.00      1.7500    ",
        "                               122.50      1.8750    ",
        "                               124.00      2.0000    ",
        "                               125.50      2.1250    ",
        "                               127.00      2.2500    ",
        "                               128.50      2.3750    ",
        "                               130.00      2.5000    ",
        "                               131.50      2.6250    ",
        "                               133.00      2.7500    ",
        "                               134.50      2.8750    ",
        "                               136.00      3.0000    ",
        " "},
       // .rpa
       {
        "BACK    101.5       103.0       104.5       106.0       107.5       109.0    ",
        "SIGM   0.1250      0.2500      0.3750      0.5000      0.6250      0.7500    ",
        "BACK    110.5       112.0       113.5       115.0       116.5       118.0    ",
        "SIGM   0.8750       1.000       1.125       1.250       1.375       1.500    "},
      },
      {"user profiles after the polynomial", 0, 2, 3, false, true, true, 1,
       // .out
       {
        " => Background Polynomial Parameters ==>",
        "       101.50     0.25000     0.12500    ",
        "       103.00     0.50000     0.25000    ",
        "       104.50     0.75000     0.37500    ",
        "       106.00      1.0000     0.50000    ",
        "       107.50      1.2500     0.62500    ",
        "       109.00      1.5000     0.75000    ",
        " => Additional background coefficients (linear combination of user-given profiles)",
        "          517.000000      69.500000      34.750000",
        "          518.500000      69.750000      34.875000",
        "          520.000000      70.000000      35.000000"},
       // .sum
       {
        " => Background Polynomial Parameters ==>",
        "                               101.50     0.12500    ",
        "                               103.00     0.25000    ",
        "                               104.50     0.37500    ",
        "                               106.00     0.50000    ",
        "                               107.50     0.62500    ",
        "                               109.00     0.75000    ",
        " ",
        " => Additional background coefficients (linear combination of user-given profiles)",
        "                                  517.000000      34.750000",
        "                                  518.500000      34.875000",
        "                                  520.000000      35.000000"},
       // .rpa
       {
        "BACK    101.5       103.0       104.5       106.0       107.5       109.0    ",
        "SIGM   0.1250      0.2500      0.3750      0.5000      0.6250      0.7500    "},
      },
      {"transforming coefficients", 1, 0, 0, false, true, true, 1,
       // .out
       {
        "",
        " => Background transforming coefficients ==>",
        "                  1.000000        0.250000        0.125000",
        "                  0.050000        0.500000        0.250000",
        "                  0.000000        0.750000        0.999900",
        "                  3.500000        1.000000        0.500000"},
       // .sum
       {
        "",
        " => Background transforming coefficients  ==>",
        "",
        "         a/Sa          b/Sb          c/Sc          d/Sd ",
        "",
        "       1.00000       0.05000       0.00000       3.50000",
        "       0.12500       0.25000       0.99990       0.50000",
        " "},
       // .rpa
       {
        "BACT    1.000      0.5000E-01   0.000       3.500    ",
        "SIGM   0.1250      0.2500      0.9999      0.5000    "},
      },
  };
  for (const Case& c : cases) {
    // Every case writes all the slots anew. This also removes the 0 and the sigma 0.9999 that the
    // limits put into slot 16, should another case follow the transforming one.
    background_pattern(c.nba, c.more, c.profiles, c.points_flag, c.rpa);
    // The plain value 1 is the transforming kind and not a background of one point. Its order is
    // fixed: general slot values, then the four special ones, then the limits, then the report.
    // The row of c therefore shows 0 and 0.9999 but still its old shift of 0.75, as the limits
    // leave the shift alone.
    if (c.nba == 1) {
      transforming_pattern();
      PG::Limit_Transforming_Coefficients(1);
    }
    const Files f = report(c.listing, c.summary);
    // The file name is added to the case name, because the three comparisons of a case would
    // otherwise give the same message.
    vxtest::ExpectSameLines(f.out, c.out, std::string(c.what) + " .out");
    vxtest::ExpectSameLines(f.sum, c.sum, std::string(c.what) + " .sum");
    vxtest::ExpectSameLines(f.rpa, c.rpa_lines, std::string(c.what) + " .rpa");
  }
}

// Only line counts are compared here, as the texts are covered by the test of the kinds. The
// listing flag governs .out and the summary flag .sum; the .rpa records need the summary flag and
// a nonzero Rpa together.
TEST(Background_Listing, EachFlagReachesItsOwnFiles) {
  engine_test::Scratch_Folder folder("background_flags");
  struct Case {
    const char* what;
    int nba;
    bool listing, summary;
    int rpa;
    // For the twelve coefficients of nba -3, .out has 1 title + 12 rows = 13 lines, .sum has one
    // more for its closing single-blank line, and .rpa has two BACK and SIGM pairs = 4. The
    // closing line counts because it holds a blank.
    size_t out, sum, rpa_lines;  // numbers of lines
  };
  // The first case keeps Rpa at 1 and still expects no .rpa lines, which shows that the listing
  // flag alone does not produce them. In the last case both flags are on, yet not even a title may
  // appear.
  const Case cases[] = {
      {"listed only", -3, true, false, 1, 13, 0, 0},
      {"summarised only", -3, false, true, 1, 0, 14, 4},
      {"summarised without .rpa records", -3, false, true, 0, 0, 14, 0},
      {"neither", -3, false, false, 1, 0, 0, 0},
      {"filtered background: nothing to list", -2, true, true, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    background_pattern(c.nba, 0, 0, false, c.rpa);
    const Files f = report(c.listing, c.summary);
    EXPECT_EQ(f.out.size(), c.out) << c.what;
    EXPECT_EQ(f.sum.size(), c.sum) << c.what;
    EXPECT_EQ(f.rpa.size(), c.rpa_lines) << c.what;
  }
}

// Separates the two conditions for the point rows: the kind must be one given as points, and
// Background_Refined must be set. One case lacks the flag, two have the flag but an analytic kind.
TEST(Background_Listing, PointHeightsOnlyForABackgroundGivenAsPoints) {
  engine_test::Scratch_Folder folder("background_points");
  const std::string title = " => Background Parameters (linear interpolation)  ==>";
  struct Case {
    const char* what;
    int nba;
    bool points_flag;
    // Equals the absolute value of nba where points are listed: 12 for 12 and 6 for -6.
    size_t rows;  // point rows after the title; 0: no title
  };
  // In the third case the flag is off while background_pattern() still gives every slot a nonzero
  // number, so it is the flag that suppresses the rows, not the numbers.
  const Case cases[] = {
      {"twelve refined points", 12, true, 12},
      {"points of the negative kinds", -6, true, 6},
      {"points none of which is refined", 12, false, 0},
      // A VARY of the background raises the reader's flag for the analytic kinds too: their coefficients are not
      // heights of points.
      {"polynomial under a VARY of the background", 0, true, 0},
      {"twelve coefficients under a VARY of the background", -3, true, 0},
  };
  for (const Case& c : cases) {
    background_pattern(c.nba, 0, 0, c.points_flag);
    const Files f = report(true, true);
    // The check for an empty list comes first, since f.out[0] does not exist when nothing was
    // written. Only the first line is compared, so an analytic kind is free to list its
    // coefficients under its own title.
    const bool titled = !f.out.empty() && f.out[0] == title;
    EXPECT_EQ(titled, c.rows != 0) << c.what;
    if (c.rows == 0) continue;
    // ASSERT rather than EXPECT: a wrong count ends the test here, before back() could be called
    // on an empty list. The remaining cases are then not run.
    ASSERT_EQ(f.out.size(), c.rows + 1) << c.what << ": no polynomial rows follow the points";
    // The last row belongs to slot 13 + rows. Twelve points end at slot 25 with 118, 3 and 1.5;
    // six end at slot 19 with 109, 1.5 and 0.75.
    EXPECT_EQ(f.out.back(), c.nba == 12 ? "         118.000        3.00000        1.50000    "
                                        : "         109.000        1.50000       0.750000    ")
        << c.what;
    // Title and rows only: unlike the polynomial kinds, the points have no closing single-blank
    // line in .sum.
    EXPECT_EQ(f.sum.size(), c.rows + 1) << c.what;
    // background_pattern() was called with its default Rpa of 1 and the summary flag is on, so the
    // records are missing because of the kind and not because they were switched off.
    EXPECT_TRUE(f.rpa.empty()) << c.what;
  }
}

// Sets one coefficient at a time to a value beyond, at or within reach of its limit and checks
// value, sigma and multiplier afterwards. The limits are inclusive, hold for both signs and apply
// only to refined coefficients.
TEST(Background_Listing, LimitsOfTheTransformingCoefficients) {
  engine_test::Scratch_Folder folder("background_limits");
  struct Case {
    const char* what;
    int slot;
    float value;
    bool refined;
    // An untouched coefficient keeps the sigma of its slot, 0.125 * 3 = 0.375 for c in slot 16 and
    // 0.125 * 4 = 0.5 for d in slot 17. One that is beyond its limit goes to 0, not to the limit,
    // and gets 0.9999.
    float new_value, new_sigma;
  };
  // For c, 0.1 itself is kept while 0.25 and -0.2 are reset; for d, -3 is kept and 3.5 is reset.
  // The same 0.25 and 3.5 remain when the coefficient is fixed.
  const Case cases[] = {
      {"c beyond 0.1", 16, 0.25f, true, 0.0f, 0.9999f},
      {"c below -0.1", 16, -0.2f, true, 0.0f, 0.9999f},
      {"c at 0.1", 16, 0.1f, true, 0.1f, 0.375f},
      {"c fixed beyond 0.1", 16, 0.25f, false, 0.25f, 0.375f},
      {"d beyond 3", 17, 3.5f, true, 0.0f, 0.9999f},
      {"d at -3", 17, -3.0f, true, -3.0f, 0.5f},
      {"d fixed beyond 3", 17, 3.5f, false, 3.5f, 0.5f},
  };
  for (const Case& c : cases) {
    background_pattern(1);
    RD::Pattern_Record& g = RD::Pattern(1);
    // The other three coefficients keep the large values of background_pattern(), but only the
    // slot of the case is checked.
    g.Glb(c.slot) = c.value;
    // Differs from the 1.0 that background_pattern() writes, so both a cleared multiplier and one
    // set back to 1 would be noticed.
    g.Glb_Code(c.slot) = 0.5f;
    // The multiplier stays at 0.5 for a fixed coefficient too, so it is the number 0 that exempts
    // it from the limit.
    if (!c.refined) g.Glb_Num(c.slot) = 0;
    // The limits hold on every cycle, listed or not.
    PG::Limit_Transforming_Coefficients(1);
    (void)report(false, false);
    // Exact comparison is right here: the value is either the stored float itself or 0, with no
    // arithmetic in between.
    EXPECT_EQ(g.Glb(c.slot), c.new_value) << c.what;
    EXPECT_EQ(PG::Global_Sigma(c.slot), c.new_sigma) << c.what;
    EXPECT_EQ(g.Glb_Code(c.slot), 0.5f) << c.what << ": the multiplier is kept";
  }
  // Only the transforming kind has them: slot 16 of a polynomial is a coefficient like the others.
  background_pattern(0);
  // The value lies beyond the 0.1 that bounds slot 16 in the transforming kind.
  RD::Pattern(1).Glb(16) = 0.25f;
  (void)report(false, false);
  EXPECT_EQ(RD::Pattern(1).Glb(16), 0.25f);
}
