// The comparison of listings as numbers: each planted fault of the golden NaCl listing and summary is found, with its
// line, column and both texts, while the same job with its normal equations summed in the reverse order passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "support/listing_compare_support.hpp"

namespace {

using vxtest::Lines;

const std::string Golden = engine_test::Data_Dir + "golden/";

// The golden file with line `line` (1-based) given as `text`, which must differ from the golden line.
Lines planted(const Lines& golden, size_t line, const std::string& from, const std::string& to) {
  Lines l = golden;
  const size_t at = l[line - 1].find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) l[line - 1].replace(at, from.size(), to);
  return l;
}

// Each planted fault fails, at its place; the moves that rounding makes, and what is not compared, pass.
TEST(Listing_Compare, FindsEachPlantedFaultAndPassesRounding) {
  // Fixed samples of the NaCl job's files, which the faults below are planted in at their lines: the goldens move
  // with the engine, the samples do not.
  const std::string sample = engine_test::Data_Dir + "listing_compare/nacl_n_sample";
  const Lines out = engine_test::file_lines(sample + ".out");
  const Lines sum = engine_test::file_lines(sample + ".sum");
  const Lines seq = engine_test::file_lines(engine_test::Data_Dir + "result_files/nacl_n.seq");
  const Lines pl1 = engine_test::file_lines(sample + ".pl1");
  ASSERT_EQ(pl1[1], "   10.0500002       108.743797       108.743713       8.39233398E-05");
  ASSERT_EQ(pl1[1867], "   103.349998       98.2530975       98.2530975       0.00000000    ");
  ASSERT_EQ(seq[12], "     4Biso_Na_ph1              1.6000042        0.16710257E-01");
  // The listing to the end of the first cycle, whose last Chi2 is a real misfit (the whole run's data are
  // calculated: it ends on an exact fit).
  const Lines first_cycle(out.begin(), out.begin() + 390);
  ASSERT_EQ(out[1305], " => R-Factors:  0.121E-02 0.238E-02 Chi2: 0.134E-06 DW-Stat.:  0.7108   Patt#:  1");
  ASSERT_EQ(out[1352].substr(0, 35), "      1   1      1   1   1     8  0");
  ASSERT_EQ(sum[47].substr(0, 59), " Na      0.00000(   0)  0.00000(   0)  0.00000(   0)  1.600");
  struct Case {
    const char* what;
    const Lines& golden;
    size_t line;
    const char* from;
    const char* to;
    int off;  // where in `from` the difference is reported; -1: it passes
    const char* why;
  };
  const Case cases[] = {
      // faults
      {"refined value moved by 1 su", sum, 48, "1.600( 16)", "1.616( 16)", 0,
       "refined value beyond a tenth of its su"},
      {"refined value with its su in a unit", sum, 132, "179.425( 0.001)", "179.426( 0.001)", 0,
       "refined value beyond a tenth of its su"},
      {"hkl changed", out, 1353, "1   1   1     8", "1   1   3     8", 8, "integers differ"},
      {"column shifted", out, 1306, "DW-Stat.:  0.7108   Patt#", "DW-Stat.: 0.7108    Patt#", 11, "columns moved"},
      {"Chi2 moved by 1 %", first_cycle, 343, "Chi2:  37.6", "Chi2:  38.0", 7,
       "agreement factor beyond 1e-4 of itself"},
      {"Chi2 of calculated data by 1 %", out, 343, "Chi2:  37.6", "Chi2:  38.0", 7,
       "figure of the fit beyond 1e-3 of itself"},
      {"Chi2 of the conventional factors by 1 %", first_cycle, 353, "37.57", "37.95", 0,
       "agreement factor beyond 1e-4 of itself"},
      {"a word changed", out, 1306, "Patt#", "Path#", 3, "text differs"},
      {"a sequential file's refined value moved by 1 su", seq, 13, "1.6000042", "1.6167042", 0,
       "refined value beyond a tenth of its su"},
      {"a value beyond two units", sum, 133, "233.767", "233.764", 0,
       "value beyond two units of its last digit and 1e-5 of itself"},
      {"a difference column beyond its two values", pl1, 2, "8.39233398E-05", "3.08392334E-03", 0,
       "difference beyond what its two values allow"},
      {"a number that grew a digit and shifted the line", out, 1306, "0.7108   Patt", "10.7108   Patt", 0,
       "columns moved"},
      // rounding
      {"plain value by two units", sum, 133, "233.767", "233.769", -1, ""},
      {"a long value by 1e-5 of itself", out, 1253, "2.500007153", "2.500032153", -1, ""},
      {"refined value by a tenth of its su", sum, 48, "1.600( 16)", "1.601( 16)", -1, ""},
      {"su by two units", sum, 48, "1.600( 16)", "1.600( 18)", -1, ""},
      {"a sequential file's refined value by a tenth of its su", seq, 13, "1.6000042", "1.6016042", -1, ""},
      {"a number that takes the blank before it", sum, 48, "  1.600( 16)", " -1.600( 16)", 2,
       "refined value beyond a tenth of its su"},
      {"Chi2 by a unit of its last digit", first_cycle, 353, "37.57", "37.58", -1, ""},
      {"a figure of an exact fit (rounding alone)", out, 1306, "0.134E-06 DW-Stat.:  0.7108",
       "0.234E-06 DW-Stat.:  0.7119", -1, ""},
      {"a difference column by a unit of the last place of a count", pl1, 2, "8.39233398E-05", "7.62939453E-05", -1,
       ""},
      {"a G field's zero against the E form of a unit of the last place", pl1, 1868,
       "98.2530975       0.00000000    ", "98.2530899       7.62939453E-06", -1, ""},
      {"the date", out, 11, "05/03/2024  Time: 14:03:07.250", "31/12/2026  Time: 23:59:59.999", -1, ""},
  };
  for (const Case& c : cases) {
    const Lines got = planted(c.golden, c.line, c.from, c.to);
    ASSERT_NE(got, c.golden) << c.what;
    const vxtest::Listing_Difference d = vxtest::First_Listing_Difference(c.golden, got);
    EXPECT_EQ(d.found, c.off >= 0) << c.what << ": " << d.describe();
    if (!d.found || c.off < 0) continue;
    EXPECT_EQ(d.line, c.line) << c.what;
    EXPECT_EQ(d.column, c.golden[c.line - 1].find(c.from) + static_cast<size_t>(c.off) + 1)
        << c.what << ": " << d.describe();
    EXPECT_EQ(d.why, c.why) << c.what << ": " << d.describe();
    EXPECT_NE(d.describe().find(c.to), std::string::npos) << c.what << ": " << d.describe();
  }
  // A line more, or a CPU time however long, and the report of a whole line.
  Lines longer = out;
  longer.push_back("");
  EXPECT_EQ(vxtest::First_Listing_Difference(out, longer).line, out.size() + 1);
  Lines cpu = out;
  for (std::string& l : cpu)
    if (l == "<CPU time>") l = "              CPU Time:  1234.567 seconds";
  EXPECT_FALSE(vxtest::First_Listing_Difference(out, cpu).found);
}

// The NaCl job with every normal-equation sum over the points taken last point first: its listing and summary
// move in their last digits, and compare equal to the golden ones.
TEST(Listing_Compare, TheJobSummedInReverseOrderPasses) {
  engine_test::Scratch_Folder folder("listing_compare_reversed");
  engine_test::write_file("nacl_n.pcr", engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr"));
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  Vardex_Profile_Calculation::detail::Set_Reversed_Sums(true);
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
  Vardex_Profile_Calculation::detail::Set_Reversed_Sums(false);
  ASSERT_EQ(r.code, 0);
  size_t moved = 0;
  for (const char* ext : {".out", ".sum"}) {
    const Lines got = engine_test::file_lines(std::string("nacl_n") + ext);
    const Lines want = engine_test::file_lines(Golden + "nacl_n" + ext);
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
      moved += got[i] != want[i] && !vxtest::listing_compare::cpu_time_line(want[i]);
    vxtest::ExpectSameListing(got, want, std::string("nacl_n") + ext);
  }
  EXPECT_GT(moved, 0u) << "the reverse order left every line as it was";
}

}  // namespace
