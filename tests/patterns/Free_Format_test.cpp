/*
 * Writes small text files, reads them as diffraction patterns without naming a format, and checks
 * points, titles and keyword values; then it checks what the writers produce and that it reads
 * back. Reader and writers report through the shared pattern_error and pattern_error_text, so a
 * check must follow its call before the next call replaces them. Points count from 1, and a range
 * line gives (end - start) / step + 1 of them: 10.0 0.05 20.0 gives 201.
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

std::string Err() { return DP::pattern_error_text.trimmed(); }

// Ten consecutive integers to a line: Counts(201) runs from 10 to 210, which are the ymin and ymax
// expected below.
std::string Counts(int n, int value = 10) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(value + i) + (i % 10 == 9 ? "\n" : " ");
  return s + "\n";
}

// The record comes back whether or not the read succeeded, so a failure has to be looked up in the
// shared error state.
DP::Diffraction_Pattern Read(const std::string& name, const std::string& text) {
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(Write_File(name, text), p);
  return p;
}

TEST(FreeFormat, RangeLineAndPoints) {
  const DP::Diffraction_Pattern p = Read("plain.dat", "10.0 0.05 20.0\n" + Counts(201));
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.npts, 201);
  EXPECT_FLOAT_EQ(p.x(1), 10.0f);
  EXPECT_NEAR(p.x(201), 20.0f, 1e-4f);
  // With no errors in the file, sigma is the count itself, a variance: 16 for the seventh value.
  EXPECT_FLOAT_EQ(p.sigma(7), p.y(7));
  EXPECT_FLOAT_EQ(p.ymin, 10.0f);
  EXPECT_FLOAT_EQ(p.ymax, 210.0f);
  EXPECT_EQ(p.scat_var.trimmed(), "2theta");
  EXPECT_TRUE(p.title.blank());
}

TEST(FreeFormat, Failures) {
  struct Row {
    const char* name;
    std::string text;
    const char* message;
  };
  const std::string problems = " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";
  const std::string eight = "a\nb\nc\nd\ne\nf\ng\nh\n10.0 0.05 20.0\n" + Counts(201);
  // From 10.0 to 10.45 there are ten points, which is refused, while the eleven up to 10.5 are
  // accepted further down. The range -20 to -10 is refused although it rises. An unreadable x
  // among the values gives the same message as a file one value short.
  const Row rows[] = {
      {"ten_points", "10.0 0.05 10.45\n" + Counts(10), problems.c_str()},
      {"reversed", "20.0 0.05 10.0\n" + Counts(201), problems.c_str()},
      {"negative_upper", "-20.0 0.05 -10.0\n" + Counts(201), problems.c_str()},
      {"zero_step", "10.0 0.0 20.0\n" + Counts(201), " Error in Intensity file, Step value was zero!"},
      {"eight_lines", eight, " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"},
      {"no_range", "title\n! comment\n", " End of file *.dat"},
      {"empty", "", " End of file *.dat"},
      {"short", "10.0 0.05 20.0\n" + Counts(200), " Error in Intensity file, Number of intensities values is wrong!!"},
      {"bad_bank", "t\nBANK one two\n", problems.c_str()},
      {"bad_value", "10.0 0.05 10.5\n1 2 3 x 5 6 7 8 9 10 11\n",
       " Error in Intensity file, Number of intensities values is wrong!!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Read(std::string(r.name) + ".dat", r.text);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(Err(), r.message);
  }
  // A short file leaves the record claiming only the points it gave.
  EXPECT_EQ(Read("short_again.dat", "10.0 0.05 20.0\n" + Counts(200)).npts, 200);
  // Seven plain lines among any number of comments, eleven points, extra numbers ignored.
  const DP::Diffraction_Pattern p =
      Read("seven.dat", "a\n!x\nb\nc\n#y\nd\ne\nf\ng\n10.0 0.05 10.5\n" + Counts(11) + "99 98\n");
  // Passes only if the reader clears the error that the short file left.
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.npts, 11);
  EXPECT_EQ(p.title.trimmed(), "a");
}

TEST(FreeFormat, Titles) {
  struct Row {
    const char* name;
    std::string head;
    std::string title;
  };
  // Text after the three numbers is the title if no line came before it, less one separating
  // blank. An earlier first line wins over it, even a blank one, and numbers with commas between
  // them count as such a line. A TITLE key in a comment replaces a blank first line; "TITLE:"
  // keeps the blank after its colon, "Title:" does not.
  const Row rows[] = {
      {"one_blank", "10.0 0.05 20.0 My scan\n", "My scan"},
      {"two_blanks", "10.0 0.05 20.0  My scan\n", " My scan"},
      {"commas", "10.0, 0.05, 20.0,\n10.0 0.05 20.0 later\n", "10.0, 0.05, 20.0,"},
      {"key_colon", "! TITLE: Quartz\n10.0 0.05 20.0 later\n", " Quartz"},
      {"key_blank", "! TITLE Quartz\n10.0 0.05 20.0 later\n", "Quartz"},
      {"title_colon", "# Title: Quartz\n10.0 0.05 20.0 later\n", "Quartz"},
      {"blank_line", "\nplain\n10.0 0.05 20.0 later\n", ""},
      {"blank_then_key", "\n! TITLE Quartz\n10.0 0.05 20.0 later\n", "Quartz"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DP::Diffraction_Pattern p = Read(std::string(r.name) + ".dat", r.head + Counts(201));
    ASSERT_FALSE(DP::pattern_error) << Err();
    EXPECT_EQ(vx::rt::trim(p.title.view()), r.title);
  }
}

TEST(FreeFormat, CommentKeysAndBankLine) {
  DP::Diffraction_Pattern p = Read("keys.dat",
                                   "! Legend_X: Angle\n! Legend_Y=Counts\n! TSAMP 295.5\n10.0 0.05 20.0\n" + Counts(201));
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.x_label.trimmed(), "Angle");
  EXPECT_EQ(p.y_label.trimmed(), "Counts");
  EXPECT_FLOAT_EQ(p.tsample, 295.5f);
  p = Read("tsamp_word.dat", "! TSAMP warm\n10.0 0.05 20.0\n" + Counts(201));
  EXPECT_FLOAT_EQ(p.tsample, 0.0f);
  // No variable is named here: the range 100 to 250 gives TOF, where 10 to 20 gave 2theta. In the
  // next file the given name wins.
  p = Read("tof_range.dat", "100.0 1.0 250.0\n" + Counts(151));
  EXPECT_EQ(p.scat_var.trimmed(), "TOF");
  p = Read("named_var.dat", "! Scattering variable: Q\n! Legend_X: Q(1/A)\n100.0 1.0 250.0\n" + Counts(151));
  EXPECT_EQ(p.scat_var.trimmed(), "Q");

  // The fields are placed by offset. Each replacement is as long as the stretch it covers (4, 9
  // and 12 characters), so the later offsets do not shift.
  std::string bank(100, ' ');
  bank.replace(0, 4, "BANK");
  bank.replace(5, 9, "1    2000");
  bank.replace(46, 12, "1000.0   5.0");
  p = Read("bank.dat", "title\n" + bank + "\n" + Counts(2000));
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.npts, 2000);
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.step, 5.0f);
  // 1000 + 1999 * 5 = 10995, the position of the last point.
  EXPECT_FLOAT_EQ(p.xmax, 10995.0f);
}

DP::Diffraction_Pattern Pattern(int n, float xmin, float step) {
  DP::Diffraction_Pattern p;
  DP::Allocate_Pattern(p, n);
  p.step = step;
  p.title = "Test";
  for (int i = 1; i <= n; ++i) {
    p.x(i) = xmin + static_cast<float>(i - 1) * step;
    p.y(i) = static_cast<float>(100 + i);
    p.sigma(i) = p.y(i);
  }
  return p;
}

TEST(FreeFormat, WriterLayout) {
  // Ten cells of eight characters to a line put 23 points on lines of 10, 10 and 3 below the
  // header, which ends at 10 + 22 * 0.05 = 11.1.
  DP::Diffraction_Pattern p = Pattern(23, 10.0f, 0.05f);
  // Halves are rounded away from zero, to 13 and -13.
  p.y(2) = 12.5f;
  p.y(3) = -12.5f;
  const std::string out = (pattern_test::Work_Dir() / "written.dat").string();
  DP::Write_Free_Pattern(out, p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  const std::vector<std::string> l = Lines(out);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "      10.000000       0.050000      11.100000  Test");
  EXPECT_EQ(l[1].substr(0, 24), "     101      13     -13");
  EXPECT_EQ(l[2].size(), 80u);
  EXPECT_EQ(l[3], "     121     122     123");

  // A range and an excluded point: interpolated in the file only.
  vx::rt::Vec<int> excluded(23, 0);
  // The range 10.2 to 10.4 covers points 5 to 9. Point 6 lies midway between its kept neighbours
  // and is written as (10 + 30) / 2 = 20.
  p.y(5) = 10.0f;
  p.y(7) = 30.0f;
  excluded(6) = 1;
  DP::Write_Free_Pattern(out, p, &excluded, 10.2f, 10.4f);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(Lines(out)[1], "      10      20      30     108     109");
  EXPECT_FLOAT_EQ(p.y(6), 106.0f);
  // Only the point below is kept: it takes that one; the range ends are written as they are.
  excluded(7) = 1;
  // Now the range ends at point 8. Points 6 and 7 take the 10 of point 5, while point 8, excluded
  // but the upper end, keeps its 108.
  excluded(8) = 1;
  DP::Write_Free_Pattern(out, p, &excluded, 10.2f, 10.35f);
  EXPECT_EQ(Lines(out)[1], "      10      10      10     108");
  // A lower limit above the upper one counts as no range, so the header covers the whole pattern
  // again.
  DP::Write_Free_Pattern(out, p, nullptr, 99.0f, 1.0f);
  EXPECT_EQ(Lines(out)[0].substr(0, 45), "      10.000000       0.050000      11.100000");
}

TEST(FreeFormat, WriterRoundTripAlsoForWideCounts) {
  DP::Diffraction_Pattern p = Pattern(30, 5.0f, 0.02f);
  // Nine digits do not fit an eight-character cell, and -3.0e9 lies outside a 32-bit integer; both
  // must still come back whole.
  p.y(4) = 2.0e8f;
  p.y(5) = -3.0e9f;
  const std::string out = (pattern_test::Work_Dir() / "round.dat").string();
  DP::Write_Free_Pattern(out, p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  DP::Diffraction_Pattern q;
  DP::Read_Pattern(out, q);
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(q.npts, 30);
  // The writer puts two blanks before the title and the reader drops one.
  EXPECT_EQ(q.title.trimmed(), " Test");
  for (int i = 1; i <= 30; ++i) {
    EXPECT_NEAR(q.x(i), p.x(i), 1e-5f) << i;
    EXPECT_FLOAT_EQ(q.y(i), std::round(p.y(i))) << i;
  }
  DP::Write_Free_Pattern("/no/such/folder/x.dat", p);
  EXPECT_EQ(Err(), " Error opening the file: /no/such/folder/x.dat for writing!");
  // A value that is not a finite number is refused by every writer, and the file stays as it was.
  const std::string before = pattern_test::Read_File(out);
  p.y(7) = std::nanf("");
  DP::Write_Free_Pattern(out, p);
  EXPECT_EQ(Err(), " Error writing the file: " + out + ", a value is not a finite number!");
  DP::Write_XYSigma_Pattern(out, p);
  EXPECT_EQ(Err(), " Error writing the file: " + out + ", a value is not a finite number!");
  DP::Write_P83_Pattern(out, p);
  EXPECT_EQ(Err(), " Error writing the file: " + out + ", a value is not a finite number!");
  EXPECT_EQ(pattern_test::Read_File(out), before);
}

}  // namespace
