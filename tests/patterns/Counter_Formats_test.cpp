/*
 * Writes small texts in the layouts of several counters, reads them back as patterns and checks
 * points, variances, titles and error messages; the last test also runs the P83 writer and reads
 * its output again. A format word chooses the reader, and several words can share a layout. The
 * sigma array holds variances, so a standard deviation in a file arrives squared. The error state
 * is shared by reading and writing and reflects the latest call, so it has to be checked before
 * the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"

namespace DP = ORVL_Diffraction_Patterns;
using pattern_test::Lines;
using pattern_test::Write_File;

namespace {

// Trailing blanks are cut, but the leading blank many messages start with stays and is part of the
// expected texts.
std::string Err() { return DP::pattern_error_text.trimmed(); }

// The pattern is returned after a failed read too; the failure shows in the shared error state
// alone, so callers testing a refusal may drop the result.
DP::Diffraction_Pattern Read(const std::string& name, const std::string& text, const char* word) {
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(Write_File(name, text), p, word);
  return p;
}

// n values of the given width, ten to a line.
std::string Cells(int n, int width, const std::string& cell) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    // A cell shorter than the width is padded on the left, as fixed columns need; one of that
    // width or longer goes in unchanged and would shift the cells after it.
    std::string c = cell.size() < static_cast<std::size_t>(width) ? std::string(static_cast<std::size_t>(width) - cell.size(), ' ') + cell : cell;
    s += c;
    // One test covers both line ends, so 20 values end in a single line break and leave no empty
    // line, while 12 values give lines of ten and two.
    if (i % 10 == 0 || i == n) s += "\n";
  }
  return s;
}

TEST(CounterFormats, Nls) {
  std::string text = "10.0 0.05 11.2\n";
  // Each block is a line of counts followed by a line of their deviations, for 10, 10 and 5
  // points: from 10.0 to 11.2 in steps of 0.05 there are 25. The first block's deviations are 0.0
  // and nine times 2.0, so point 2 gets the variance 2 * 2 = 4. The zeros of the later blocks are
  // raised to 1, as point 11 shows.
  for (int b = 0; b < 3; ++b) text += Cells(b < 2 ? 10 : 5, 8, "100.0") + (b == 0 ? "     0.0" + Cells(9, 8, "2.0") : Cells(b < 2 ? 10 : 5, 8, "0.0"));
  DP::Diffraction_Pattern p = Read("nls.dat", text, "NLS");
  ASSERT_FALSE(DP::pattern_error) << Err();
  // With no comment line ahead of it, the range line serves as the title too.
  EXPECT_EQ(p.title.trimmed(), "10.0 0.05 11.2");
  ASSERT_EQ(p.npts, 25);
  EXPECT_FLOAT_EQ(p.sigma(1), 0.0f);  // no floor at point 1
  EXPECT_FLOAT_EQ(p.sigma(2), 4.0f);
  EXPECT_FLOAT_EQ(p.sigma(11), 1.0f);
  // The file ends after the counts of the first block, which gives the message ending in 1.
  // Deviations that cannot be read, as in the next file, give the one ending in 2.
  p = Read("nls_short.dat", "! t\n10.0 0.05 11.2\n" + Cells(10, 8, "1.0"), "NLS");
  EXPECT_EQ(Err(), " Error in (NLS) Intensity file, check your instr parameter!1");
  p = Read("nls_bad.dat", "! t\n10.0 0.05 10.45\n" + Cells(10, 8, "1.0") + Cells(10, 8, "x"), "NLS");
  EXPECT_EQ(Err(), " Error in (NLS) Intensity file, check your instr parameter!2");
  p = Read("nls_range.dat", "! t\n10.0 zero 11.2\n", "NLS");
  EXPECT_EQ(Err(), " Error in  Intensity file, check your instr parameter!");
  p = Read("nls_comments.dat", "! t\n! u\n", "NLS");
  EXPECT_TRUE(DP::pattern_error);
}

TEST(CounterFormats, OldK3m) {
  // Cells of eight characters, two for the number of counters and six for the count: first a blank
  // number with 100, then 4 with 100, then eight empty cells. The variance is the count over the
  // counters, 100 / 1 and 100 / 4.
  std::string pairs = "     100 4   100" + std::string(8 * 8, ' ') + "\n";
  DP::Diffraction_Pattern p = Read("old.dat", "10.0 0.1 11.1\n" + pairs + pairs, "K3MOLD");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.title.trimmed(), " No title: data format -> old K3M");
  // The number of points comes from the range, (11.1 - 10.0) / 0.1 + 1 = 12, and not from the
  // cells that are filled.
  ASSERT_EQ(p.npts, 12);
  EXPECT_FLOAT_EQ(p.sigma(1), 100.0f);  // blank count: 1
  EXPECT_FLOAT_EQ(p.sigma(2), 25.0f);
  Read("old_bad.dat", "10.0 0.1\n", "OLDH6R");
  EXPECT_EQ(Err(), " Error in Intensity file, check your instr parameter!");
  // The end lies below the start, so the count of points comes out negative.
  Read("old_neg.dat", "10.0 0.1 5.0\n", "H6ROLD");
  EXPECT_EQ(Err(), " Error in Intensity file, Number of points negative or zero!");
}

TEST(CounterFormats, Dmc) {
  const std::string head = "title\nsecond\n";
  // From 10.0 to 19.5 by 0.5 there are 20 points, the fewest accepted here: the next file stops at
  // 19.0, has 19 and is refused.
  DP::Diffraction_Pattern p = Read("dmc20.dat", head + "10.0 0.5 19.5\n" + Cells(20, 8, "-400.0"), "DMC");
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(p.npts, 20);
  EXPECT_FLOAT_EQ(p.sigma(20), 400.0f);  // variance of a count, by its size
  Read("dmc19.dat", head + "10.0 0.5 19.0\n" + Cells(19, 8, "400.0"), "DMC");
  EXPECT_EQ(Err(), " Number of points too low! check your instr parameter!");
  // Counts that run out early are no error: the points after the 15th stay zero, with a variance
  // of zero. A block of deviations that has begun must be complete, though, as the file with 10 of
  // 20 shows.
  p = Read("dmc15.dat", head + "10.0 0.5 19.5\n" + Cells(15, 8, "400.0"), "HRPT");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FLOAT_EQ(p.y(15), 400.0f);
  EXPECT_FLOAT_EQ(p.y(16), 0.0f);
  EXPECT_FLOAT_EQ(p.sigma(16), 0.0f);
  p = Read("dmc_sig.dat", head + "10.0 0.5 19.5\n" + Cells(20, 8, "400.0") + Cells(20, 8, "3.0"), "DMC");
  // Deviations that follow the counts replace the variance taken from the counts: 3 squared is 9,
  // not 400.
  EXPECT_FLOAT_EQ(p.sigma(20), 9.0f);
  Read("dmc_sig_short.dat", head + "10.0 0.5 19.5\n" + Cells(20, 8, "400.0") + Cells(10, 8, "3.0"), "DMC");
  EXPECT_EQ(Err(), " Error in Intensity file (sigmas), check your instr parameter!");
  Read("dmc_bad.dat", head + "10.0 0.5 19.5\n" + Cells(20, 8, "4x"), "DMC");
  EXPECT_EQ(Err(), " Error in Intensity file (intensities), check your instr parameter!");
  Read("dmc_one.dat", "title\n", "DMC");
  EXPECT_EQ(Err(), " Error in Intensity file (second line), check your instr parameter!");
  Read("dmc_range.dat", head + "10 x\n", "DMC");
  EXPECT_EQ(Err(), " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
}

// Builds the fixed-column fourth line. Each replacement is as long as the columns it covers, so
// the line keeps its 112 characters and no later field moves.
std::string P8t_Line4(const char* step) {
  std::string l(112, ' ');
  l.replace(0, 13, "        12345");
  l.replace(23, 8, "  10.000");
  const std::string s(step);
  // Right-aligns the step in the nine columns from offset 76, so its last digit is at offset 84
  // whatever its length. The text must not be longer than nine characters. "200" is read as a step
  // of 0.2, so the field is in thousandths.
  l.replace(76 + 9 - s.size(), s.size(), s);
  l.replace(85, 9, "  300.000");
  l.replace(103, 9, "  295.000");
  return l;
}

TEST(CounterFormats, P8t) {
  const std::string head = std::string("ignored\nFirst part   \nsecond part\n") + P8t_Line4("200") + "\n  12\n";
  // Cells of ten characters, two for the number of counters and eight for the count. Numbers of 0
  // and -1 are taken as one counter, giving variances of 100 and 200; the third cell has 2
  // counters, so 300 / 2 = 150.
  const std::string cells = " 0     100-1     200 2     300 1     400 1     500 1     600 1     700 1     800 1     900 1    1000\n"
                            " 1     100 1     200\n";
  DP::Diffraction_Pattern p = Read("p8t.dat", head + cells + "-1000\n", "P8T");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.title.trimmed(), "First part second part");
  EXPECT_FLOAT_EQ(p.step, 0.2f);
  EXPECT_FLOAT_EQ(p.monitor, 12345.0f);
  EXPECT_FLOAT_EQ(p.tsample, 295.0f);
  EXPECT_FLOAT_EQ(p.tsetting, 300.0f);
  ASSERT_EQ(p.npts, 12);
  EXPECT_FLOAT_EQ(p.sigma(1), 100.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 200.0f);
  EXPECT_FLOAT_EQ(p.sigma(3), 150.0f);
  // The end follows from start, step and number of points: 10 + 11 * 0.2 = 12.2.
  EXPECT_NEAR(p.xmax, 12.2f, 1e-5f);
  // The same data without the closing -1000: reaching the end of the file first is an error, even
  // with all 12 points present.
  Read("p8t_end.dat", head + cells, "P8T");
  EXPECT_EQ(Err(), " Error in Intensity file, check your instr parameter!");
  Read("p8t_zero.dat", std::string("a\nb\nc\n") + P8t_Line4("200") + "\n   0\n", "P8T");
  EXPECT_EQ(Err(), " Error in Intensity file, Number of points negative or zero!");
  Read("p8t_two.dat", "a\nb\n", "P8T");
  EXPECT_EQ(Err(), " Error in  Intensity file, check your instr parameter!");
}

TEST(CounterFormats, P83) {
  // The two lines after the title are passed over whatever they hold. From the fourth line on,
  // lines starting with "!" are skipped, also when indented.
  const std::string head = "Title\nnot a comment\nneither\n   ! comment\n";
  DP::Diffraction_Pattern p = Read("p83_s0.dat", head + "12 295 300 0 1000 500\n10.0 0.1 99.0\n" + Cells(12, 8, "-100"), "P83");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FLOAT_EQ(p.monitor, 1000.0f);
  // Without deviations in the file the variance is the size of the count scaled by the two
  // monitors: 100 * 1000 / 500 = 200.
  EXPECT_FLOAT_EQ(p.sigma(1), 200.0f);
  // The end is taken from the file as written, although the twelfth point is at 10 + 11 * 0.1 =
  // 11.1.
  EXPECT_FLOAT_EQ(p.xmax, 99.0f);
  EXPECT_NEAR(p.x(12), 11.1f, 1e-5f);
  p = Read("p83_b1.dat", head + "12 295 300 0 1000 1\n10.0 0.1 11.1\n" + Cells(12, 8, "100"), "P83");
  // With a second monitor of 1 the scaling is left out; it would have given 100000.
  EXPECT_FLOAT_EQ(p.sigma(1), 100.0f);
  // Here the fourth number is 1, so deviations follow the counts. 0.002 is squared to 4e-6, while
  // 0 and 0.0005 are too small to be used and give a variance of 1.
  p = Read("p83_s1.dat", head + "3 295 300 1 1000 1\n10.0 0.1 10.2\n100 200 300\n0 0.0005 0.002\n", "P83");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FLOAT_EQ(p.sigma(1), 1.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 1.0f);
  EXPECT_FLOAT_EQ(p.sigma(3), 4.0e-6f);
  Read("p83_zero.dat", head + "0 295 300 1 1000 1\n", "P83");
  EXPECT_EQ(Err(), " Error in Intensity file, Number of points negative or zero!");
  Read("p83_short.dat", head + "3 295 300 1 1000 1\n10.0 0.1 10.2\n100 200 300\n0 1\n", "P83");
  EXPECT_EQ(Err(), " Error in Intensity file, check your instr parameter!");
  Read("p83_comments.dat", head + "! only comments\n", "P83");
  EXPECT_EQ(Err(), " Error in Intensity file, check your instr parameter!");
}

// Builds the four header lines: title, step ending at column 24, start angle, and two monitors in
// columns of eight. The second monitor's text must fit in eight characters, since the padding is
// an unsigned difference.
std::string H6r_Head(const char* step, const char* m2) {
  std::string l2(24, ' ');
  const std::string s(step);
  l2.replace(24 - s.size(), s.size(), s);
  std::string l4 = "  2000.0" + std::string(8 - std::string(m2).size(), ' ') + m2;
  return "H6R title\n" + l2 + "\n  10.000\n" + l4 + "\n";
}

TEST(CounterFormats, H6r) {
  const std::string line = " 2   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n";
  const std::string stop = " 1 -1000\n";
  // Four lines of ten cells come before the terminator, but 30 points are kept: the last line
  // ahead of it is dropped. That is why a single line with a terminator, further down, counts as
  // no points at all.
  DP::Diffraction_Pattern p = Read("h6r.dat", H6r_Head("0.050", "1000.0") + line + line + line + line + stop, "H6R");
  ASSERT_FALSE(DP::pattern_error) << Err();
  // The array is sized from the step before the data is read, and npts is cut back afterwards.
  // Both sizes in this test fit 180 / step cut down to whole lines of ten: 3600 for 0.05, and 5142
  // cut to 5140 for 0.035.
  EXPECT_EQ(p.y.size(), 3600);
  ASSERT_EQ(p.npts, 30);
  EXPECT_FLOAT_EQ(p.monitor, 2000.0f);
  // The factor 2 is the ratio of the monitors, 2000 / 1000. With the second monitor at 0.5, in the
  // next file, no scaling is applied and the variance stays 100.
  EXPECT_FLOAT_EQ(p.sigma(1), 100.0f);  // 2 * 100 / 2 counters
  EXPECT_FLOAT_EQ(p.sigma(2), 200.0f);
  EXPECT_NEAR(p.xmax, 11.45f, 1e-4f);
  p = Read("h6r_m2.dat", H6r_Head("0.050", "0.5") + line + line + line + stop, "K3M");
  EXPECT_FLOAT_EQ(p.sigma(2), 100.0f);
  p = Read("h6r_035.dat", H6r_Head("0.035", "1000.0") + line + line + line + stop, "7K5");
  EXPECT_EQ(p.y.size(), 5140);
  Read("h6r_zero.dat", H6r_Head("0.000", "1000.0"), "H6R");
  EXPECT_EQ(Err(), " Error in Intensity file, Number of points negative or zero!");
  Read("h6r_first.dat", H6r_Head("0.050", "1000.0") + line + stop, "H6R");
  EXPECT_EQ(Err(), " Error in Intensity file, Number of points negative or zero!");
  Read("h6r_end.dat", H6r_Head("0.050", "1000.0") + line, "W16");
  EXPECT_EQ(Err(), " Error in Intensity file, check your instr parameter!");
  // Without a terminator in the t lines, all but the last line are kept.
  std::string all;
  // 360 lines of ten fill all 3600 places, so reading stops at the full array and not at the end
  // of the file, which would be an error as in the file just above.
  for (int k = 0; k < 360; ++k) all += line;
  p = Read("h6r_full.dat", H6r_Head("0.050", "1000.0") + all, "H6R");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.npts, 3590);
}

// A pattern ready for writing, with variances equal to the counts. The maximum is set by hand and
// has to be updated together with the counts, since the writer goes by it.
DP::Diffraction_Pattern Pattern(int n) {
  DP::Diffraction_Pattern p;
  DP::Allocate_Pattern(p, n);
  p.title = "P83 test";
  p.kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.x_conversion(1) = 2.52f;
  p.step = 0.1f;
  p.tsample = 1.5f;
  p.tsetting = 2.0f;
  p.norm_monitor = 50000.0f;
  p.monitor = 1234.0f;
  for (int i = 1; i <= n; ++i) {
    p.x(i) = 10.0f + 0.1f * static_cast<float>(i - 1);
    p.y(i) = 100.0f * static_cast<float>(i);
    p.sigma(i) = p.y(i);
  }
  p.ymax = p.y(n);
  return p;
}

TEST(CounterFormats, P83WriterLayoutWarningAndRoundTrip) {
  DP::Diffraction_Pattern p = Pattern(10);
  const std::string out = (pattern_test::Work_Dir() / "w.p83").string();
  DP::Write_P83_Pattern(out, p, nullptr, std::nullopt, std::nullopt, true);
  ASSERT_FALSE(DP::pattern_error) << Err();
  std::vector<std::string> l = Lines(out);
  // Five header lines, then ten counts and ten deviations in cells of 14 characters, eight to a
  // line, which takes two lines for each block.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], "P83 test");
  EXPECT_EQ(l[1], "neutrons_cw 2theta, Wavelength (angstroms):    2.52000");
  EXPECT_EQ(l[2], "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  EXPECT_EQ(l[3], "    10      1.500     2.000    1           50000.0            1234.0");
  EXPECT_EQ(l[4], "    10.00000     0.10000    10.90000");
  EXPECT_EQ(l[5].size(), 8u * 14u);
  EXPECT_EQ(l[6], "        900.00       1000.00");
  // The deviation is written and not the variance: the square root of 100.
  EXPECT_EQ(l[7].substr(0, 14), "         10.00");
  DP::Diffraction_Pattern q;
  DP::Read_Pattern(out, q, "P83");
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(q.npts, 10);
  // The reader takes the first of the two monitors, the norm monitor, so 1234 does not come back.
  EXPECT_FLOAT_EQ(q.monitor, 50000.0f);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_FLOAT_EQ(q.y(i), p.y(i));
    // The deviations are written with two decimals, so squaring them does not give back the exact
    // variance: 200 is written as 14.14 and read as 199.94.
    EXPECT_NEAR(q.sigma(i), p.sigma(i), 0.01f * p.sigma(i));
    EXPECT_NEAR(q.x(i), p.x(i), 1e-5f);
  }

  // Counts above 1e9: the warning line, the error state, and the whole file, which still reads back.
  p.y(10) = 1.5e9f;
  p.ymax = 1.5e9f;
  DP::Write_P83_Pattern(out, p);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(Err(), " Too high counts ... format error in the file: " + out + " at writing!");
  l = Lines(out);
  // The warning begins with "!" and sits where the reader skips comments, so the file can still be
  // read. It moves the lines after it down by one.
  EXPECT_EQ(l[3], "!  Warning! Maximum number of counts above the allowed format     1500000000.0");
  EXPECT_EQ(l[4], "    10      1.500     2.000    0           50000.0            1234.0");
  DP::Read_Pattern(out, q, "P83");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FLOAT_EQ(q.y(10), 1.5e9f);
  // The tenth count is still 1.5e9, so the lack of an error shows that the check looks at ymax and
  // not at the counts. It also shows that exactly 1e9 is still allowed.
  p.ymax = 1.0e9f;
  DP::Write_P83_Pattern(out, p);
  EXPECT_FALSE(DP::pattern_error);

  // An excluded point between 10 and 30 is written as 20; the pattern keeps its own value.
  DP::Diffraction_Pattern r = Pattern(5);
  r.y(2) = 10.0f;
  r.y(4) = 30.0f;
  vx::rt::Vec<int> excluded(5, 0);
  // A 1 marks a point as excluded. Point 3 has neighbours on both sides and is written as (10 +
  // 30) / 2 = 20; point 1 has none before it and is written with its own 100.
  excluded(3) = 1;
  excluded(1) = 1;
  DP::Write_P83_Pattern(out, r, &excluded);
  EXPECT_EQ(Lines(out)[5], "        100.00         10.00         20.00         30.00        500.00");
  EXPECT_FLOAT_EQ(r.y(3), 300.0f);
}

}  // namespace
