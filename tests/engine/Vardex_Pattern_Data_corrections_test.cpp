// The corrections of the observed data that files give: variances (.wgt), intensities (.cor function) and the
// sample temperature of an external list; with the table form's record rule.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data_test_support.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SU = Vardex_Setup::detail;
using engine_test::file_lines;
using engine_test::write_file;

namespace {

using Job = engine_test::Pattern_Job;

// The one value var is used twice by pattern(): it becomes both the variance and the observed
// intensity of the point, as if the statistics were pure counting.
struct Point {
  float tth, var;
};

// A 2theta pattern with the given abscissae and variances, named pat.dat; the wavelength 1 and no zero shift.
void pattern(const std::vector<Point>& pts) {
  // Fills pattern 1 in the order of pts, with the one-based point index that the arrays use. Each
  // caller makes its Job first and then calls this. The stem pat set below is what ties the
  // pattern to pat.wgt. The angles may come unsorted, as they do in the first test, because each
  // point is corrected by itself there.
  RD::Pattern_Record& p = RD::Pattern(1);
  p.NPTS = static_cast<int>(pts.size());
  p.Uni = 0;
  p.Lambda1 = 1.0f;
  p.Glb(RD::glb::Zero) = 0.0f;
  FE::Set_Data_File(1, "pat", ".dat");
  for (size_t i = 0; i < pts.size(); ++i) {
    D::TXV(static_cast<int>(i) + 1, 1) = pts[i].tth;
    D::VAR(static_cast<int>(i) + 1, 1) = pts[i].var;
    D::Y(static_cast<int>(i) + 1, 1) = pts[i].var;
  }
}

bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// A table of s = 1/d against corrections whose squares are 100 s: the correction interpolated is 100 s itself.
const std::string Wgt_Kind2 = "Corrections against s\n2 0.5\n0.04 2\n0.09 3\n0.16 4\n0.25 5\n0.36 6\n0.49 7\n";

// With the wavelength 1 that pattern() sets, Bragg's law gives 1/d = 2 sin(theta). The argument is
// 2theta in degrees, hence the halving before the conversion to radians: 20 degrees gives 2 sin(10
// degrees) = 0.3473.
double s_of(double tth) { return 2.0 * std::sin(tth / 2.0 * 3.14159265358979 / 180.0); }

}  // namespace

// The points cover the cases of one table running from s = 0.04 to 0.49. At 5 degrees s = 0.0872,
// so the variance 100 becomes 100 - 0.5 * 8.72 = 95.64. The second point at 20 degrees has
// variance 10 and a reduction of 17.36, so it keeps its 10. The points at 40 degrees (s = 0.684)
// and 2 degrees (s = 0.035) lie on either side of the table.
TEST(Correct_Variances, KindTwoOnATwoThetaPattern) {
  Job job("wgt");
  const std::vector<Point> pts = {{5, 100}, {10, 100}, {20, 100}, {20, 10}, {28, 100}, {40, 100}, {2, 100}};
  pattern(pts);
  write_file("pat.wgt", Wgt_Kind2);
  // Both file names exist here, so the test also fixes the precedence: the file named after the
  // pattern wins, and corr_var.wgt is for a pattern that has none.
  write_file("corr_var.wgt", "not this one\n");
  SU::Correct_Variances(1, 7);
  for (size_t i = 0; i < pts.size(); ++i) {
    const double s = s_of(pts[i].tth);
    // Outside the table the correction is 0, with no extrapolation from the end intervals.
    const double corr = (s >= 0.04 && s <= 0.49) ? 100.0 * s : 0.0;
    double expect = static_cast<double>(pts[i].var) - 0.5 * corr;
    if (expect <= 0.0) expect = static_cast<double>(pts[i].var);  // kept, and counted
    EXPECT_NEAR(D::VAR(static_cast<int>(i) + 1, 1), expect, 2e-3) << "point " << i + 1;
  }
  const std::vector<std::string> listing = job.listing();
  const std::vector<std::string> report = {
      "",
      " => File for modifying variances => pat.wgt",
      " => Variances are modified according to Var= Var(statistics) - fact * corr ",
      "    Where corr is interpolated between the SQUARES of the given values ",
      " => Header: Corrections against s",
      "    Multiplier factor:     0.5000",
      "    Scattering variable: s=1/d ",
      " => WARNING:     1 points keep their statistical variance: the corrected one "
      "would not be positive"};
  // The report is the last thing written to the listing, so its eight lines are compared from the
  // end and whatever the set-up wrote earlier does not matter.
  EXPECT_EQ(std::vector<std::string>(listing.end() - 8, listing.end()), report);
  // Every point on test_var.xy, those with a correction on test_var2.xy.
  const std::vector<std::string> var = file_lines("test_var.xy"), var2 = file_lines("test_var2.xy");
  ASSERT_EQ(var.size(), 7u);
  // Five of the seven points lie inside the table. The one that keeps its variance is among them:
  // being listed here depends on having a correction, not on the correction being applied.
  EXPECT_EQ(var2.size(), 5u);
  // The four columns are 2theta, the variance before, the interpolated correction without the
  // factor 0.5, and the variance after.
  EXPECT_EQ(var[0], vx::rt::sformat("(4f20.5)", 5.0f, 100.0f, 100.0f * static_cast<float>(s_of(5)), D::VAR(1, 1)))
      << "close to the line written";
  EXPECT_EQ(var[5].substr(40, 20), vx::rt::sformat("(f20.5)", 0.0f));  // 40 degrees is beyond the table
}

TEST(Correct_Variances, WarningCases) {
  const std::string not_used = " => WARNING: corrected variances are not used!";
  struct Case {
    const char* what;
    const char* file;
    std::string content;
    std::string warning;
  };
  // In the contents below, the line after the heading holds the kind and the factor, so the case
  // named five points has six numeric lines. The case without a file names corr_var.wgt in its
  // warning because that name is the last one tried.
  const Case cases[] = {
      {"no file", nullptr, "", " => WARNING: File corr_var.wgt, for correcting variances, not found!"},
      {"unreadable second line", "corr_var.wgt", "head\nkind factor\n0.1 1\n",
       " => WARNING: error reading file => corr_var.wgt"},
      {"five points", "pat.wgt", "head\n0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n",
       " => WARNING: too small number of points in file => pat.wgt"},
      // The line that does not read ends the table: five points remain.
      {"a bad line", "pat.wgt", "head\n0 1\n1 1\n2 1\nx y\n3 1\n4 1\n5 1\n",
       " => WARNING: too small number of points in file => pat.wgt"},
  };
  for (const Case& c : cases) {
    Job job("wgt_warn");
    pattern({{5, 100}, {10, 100}, {20, 100}, {25, 100}, {30, 100}, {35, 100}, {40, 100}});
    if (c.file) write_file(c.file, c.content);
    SU::Correct_Variances(1, 7);
    const std::vector<std::string> l = job.listing();
    ASSERT_GE(l.size(), 4u) << c.what;
    EXPECT_EQ(std::vector<std::string>(l.end() - 4, l.end()), (std::vector<std::string>{"", c.warning, not_used, ""}))
        << c.what;
    // A refused file must leave all variances exactly as they were, so the comparison is without
    // tolerance: nothing may be corrected before the table is accepted.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(D::VAR(i, 1), 100.0f) << c.what;
  }
  // Six point lines are enough (the pattern's seven points bound how many are read), and every one of them is
  // used: 2theta 0..5 on a kind-0 table of corrections 1.
  Job job("wgt_six");
  pattern({{0.5f, 100}, {4.5f, 100}, {5.5f, 100}, {6, 100}, {7, 100}, {8, 100}, {9, 100}});
  // Kind 0 takes 2theta itself as abscissa. With the factor 2 and corrections of 1, a point inside
  // the table loses 2 * 1 squared, from 100 to 98. The point at 5.5 is beyond the last abscissa 5
  // and stays at 100.
  write_file("pat.wgt", "head\n0 2\n0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n");
  SU::Correct_Variances(1, 7);
  EXPECT_FLOAT_EQ(D::VAR(1, 1), 98.0f);
  EXPECT_FLOAT_EQ(D::VAR(2, 1), 98.0f);  // in the last interval of the table
  EXPECT_FLOAT_EQ(D::VAR(3, 1), 100.0f);
}

TEST(Correct_Observed_Intensities, KindsAgainstHandValues) {
  struct Case {
    const char* what;
    int kind;
    // The coefficients of the correction function and their standard deviations, pairwise; both
    // vectors must have the same length.
    std::vector<double> a, s;
  };
  const Case cases[] = {
      {"kind 1, n 1", 1, {2.0}, {0.1}},
      {"kind 1, n 3", 1, {2.0, 0.5, 0.01}, {0.1, 0.02, 0.001}},
      {"kind 2, n 3", 2, {1.0, 1000.0, 2.0}, {0.1, 5.0, 0.2}},
      {"kind 2, n 5", 2, {1.0, 1000.0, 2.0, 3.0, 0.5}, {0.1, 5.0, 0.2, 0.3, 0.01}},
  };
  for (const Case& c : cases) {
    Job job("cor");
    pattern({{2.0f, 100.0f}, {3.0f, 400.0f}});
    RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(1);
    t.Type = 2;
    t.Kind = c.kind;
    t.N = static_cast<int>(c.a.size());
    // For a type-2 function the record keeps the coefficients in X and their deviations in Y,
    // counted from 1.
    for (int j = 1; j <= t.N; ++j) {
      t.X(j) = static_cast<float>(c.a[static_cast<size_t>(j - 1)]);
      t.Y(j) = static_cast<float>(c.s[static_cast<size_t>(j - 1)]);
    }
    SU::Correct_Observed_Intensities(1);
    for (int i = 1; i <= 2; ++i) {
      const double x = i + 1.0, y = i == 1 ? 100.0 : 400.0;
      // The expected values come from error propagation written out here independently of the
      // engine. The corrected intensity is y / f. Its variance is the counting part y / f^2 plus
      // the part from the coefficients, y^2 * w / f^4, where w sums (deviation * derivative)^2
      // over the coefficients, taken as uncorrelated.
      std::vector<double> g;  // derivatives of f with respect to the coefficients
      double f = 0.0;
      const std::vector<double>& a = c.a;
      if (c.kind == 1) {
        for (size_t j = 0; j < a.size(); ++j) {
          g.push_back(std::pow(x, static_cast<double>(j)));
          f += a[j] * g.back();
        }
      } else {
        // Kind 2 is a constant plus a term exp(-a3/x^2)/x^5 with its own scale; five coefficients
        // add a Gaussian in x. For the three-term case at x = 2, f0 = exp(-0.5)/32 = 0.01895 and f
        // = 1 + 18.95 = 19.95.
        const double f0 = std::exp(-a[2] / (x * x)) / std::pow(x, 5);
        f = a[0] + a[1] * f0;
        g = {1.0, f0, -a[1] * f0 / (x * x)};
        if (a.size() == 5) {
          const double e = std::exp(-a[4] * x * x);
          f += a[3] * e;
          g.push_back(e);
          g.push_back(-a[3] * e * x * x);
        }
      }
      double w = 0.0;
      for (size_t j = 0; j < g.size(); ++j) w += c.s[j] * c.s[j] * g[j] * g[j];
      EXPECT_NEAR(D::Y(i, 1), y / f, 1e-5 * y / f) << c.what << " point " << i;
      EXPECT_NEAR(D::VAR(i, 1), y / (f * f) + y * y * w / std::pow(f, 4), 1e-4 * y / (f * f)) << c.what << " " << i;
    }
    // Plain numbers for the simplest case, so that a mistake shared by the loop above and the
    // engine would still show: 100 / 2 = 50, and 25 + 6.25 = 31.25 for the variance.
    if (c.kind == 1 && c.a.size() == 1) {
      EXPECT_FLOAT_EQ(D::Y(1, 1), 50.0f);
      EXPECT_FLOAT_EQ(D::VAR(1, 1), 25.0f + 100.0f * 100.0f * 0.01f / 16.0f);
    }
  }
  // A function of 0 at a point keeps the point's data, counted in one line; type 1 changes nothing.
  Job job("cor_zero");
  pattern({{2.0f, 100.0f}, {3.0f, 400.0f}});
  RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(1);
  t.Type = 2;
  t.Kind = 1;
  t.N = 2;
  // The function is x - 2: it is 0 at the first point, where a division is impossible, and 1 at
  // the second, where the corrected intensity is again 400. The count in the listing therefore has
  // to be 1.
  t.X(1) = -2.0f;
  t.X(2) = 1.0f;
  SU::Correct_Observed_Intensities(1);
  EXPECT_FLOAT_EQ(D::Y(1, 1), 100.0f);
  EXPECT_FLOAT_EQ(D::Y(2, 1), 400.0f);
  EXPECT_TRUE(
      has(job.listing(),
          " => WARNING:     1 points keep their observed data: the correction function is 0 or undefined there"));
  t.Type = 1;
  SU::Correct_Observed_Intensities(1);
  EXPECT_FLOAT_EQ(D::Y(2, 1), 400.0f);
}

namespace {

// The correction file of the job read as the conditions of pattern 1 do; the stop code when it ended the run.
std::optional<int> read_cor(Job& job, int cor, const std::string& content) {
  FE::Set_Job_Code("job");
  write_file("job.cor", content);
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(8, "job.sum", o);
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Job = 3;
  p.Npr = 7;
  p.Thmin = 10.0f;
  p.Step = 1.0f;
  p.Thmax = 20.0f;
  p.Cor = cor;
  std::optional<int> code;
  // A fatal input error arrives as a Stop_Request carrying the exit status. Catching it here lets
  // unit 8 be closed on both paths before the next case opens it again.
  try {
    SU::Pattern_Conditions(1);
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  vx::rt::close(8);
  (void)job;
  return code;
}

}  // namespace

TEST(Correction_File, FunctionFormAndTheTableRecordRule) {
  {
    Job job("cor_read");
    // The number pairs run on over the line end: (1.0, 0.1) and (1000, 5) stand on one line, (2,
    // 0.2) on the next.
    ASSERT_FALSE(read_cor(job, 2, "title\n2 2 3\n1.0 0.1 1000 5\n2 0.2\n").has_value()) << job.screen().back();
    const RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(1);
    EXPECT_EQ(t.Type, 2);
    EXPECT_EQ(t.Kind, 2);
    EXPECT_EQ(t.N, 3);
    EXPECT_EQ(t.Mode, 0);  // corrects the observed data, not the calculated intensities
    EXPECT_FLOAT_EQ(t.X(2), 1000.0f);
    EXPECT_FLOAT_EQ(t.Y(3), 0.2f);
  }
  {
    Job job("cor_poly");
    // A type-1 function lists its coefficients without deviations, and they are stored in Y, not
    // in X as for type 2. Mode 1 goes with this type.
    ASSERT_FALSE(read_cor(job, 2, "title\n1 1 2\n1.5 0.25\n").has_value());
    const RD::Intensity_Correction_Record& t = RD::Intensity_Correction_Table(1);
    EXPECT_EQ(t.Mode, 1);
    EXPECT_FLOAT_EQ(t.Y(1), 1.5f);
    EXPECT_FLOAT_EQ(t.Y(2), 0.25f);
  }
  // Kind 2 takes odd numbers of terms, as its three- and five-term forms show. In the third case
  // three terms need six numbers and the file has three. The last case holds no terms at all, so
  // the limit has to be checked before they are read.
  const std::pair<std::string, std::string> cases[] = {
      {"title\n2 2 4\n1 0 2 0 3 0 4 0\n", " => An even number of terms of kind 2 in the correction file "},
      {"title\n2 x 3\n", " => The type, kind and number of terms do not read in the correction file "},
      {"title\n2 1 3\n1 0 2\n", " => The terms do not read in the correction file "},
      {"title\n2 1 151\n", " => More than 150 terms in the correction file "},
  };
  for (const auto& [content, line] : cases) {
    Job job("cor_bad");
    const std::optional<int> code = read_cor(job, 2, content);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    ASSERT_FALSE(job.screen().empty());
    EXPECT_EQ(job.screen().back().rfind(line, 0), 0u) << job.screen().back();
    EXPECT_NE(job.screen().back().find("job.cor"), std::string::npos) << job.screen().back();
  }
  {
    Job job("cor_gate");
    ASSERT_EQ(read_cor(job, 2, "title\n1 2 3\n1 2 3\n"), std::optional<int>(1));
    EXPECT_EQ(job.screen().back(),
              " => Not available in this build: Cor 2 with a type-1 function of kind 2 (calculated intensities)");
  }
  // A table record that is not two numbers stops the set-up, naming the file and the record.
  Job job("cor_table");
  // Records are counted from the title line, which makes the bad one, 20 x, record 3.
  const std::optional<int> code = read_cor(job, 1, "title\n10 1.0\n20 x\n30 1.2\n");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(job.screen().back().rfind(" => Error reading record   3 of the file ", 0), 0u) << job.screen().back();
  Job good("cor_table_good");
  ASSERT_FALSE(read_cor(good, 1, "title\n10 1.0\n20 1.1\n30 1.2\n").has_value());
  EXPECT_EQ(RD::Intensity_Correction_Table(1).N, 3);
}

TEST(Read_Sample_Temperature, TheFirstMatchingLineDecides) {
  struct Case {
    const char* what;
    std::string list;
    float tsamp;
    std::string line;
  };
  const std::string unable = " => Unable to read the temperature of pattern   1:  temperatures.txt";
  // The list is searched for the pattern's data file name, run1.dat. The second case shows that
  // the name need not end where the match ends. A matching line with TSAMP but no number ends the
  // search, even though a good line follows.
  const Case cases[] = {
      {"first matching line", "run7.dat TSAMP 10\nrun1.dat TSAMP 295.5\nrun1.dat TSAMP 4\n", 295.5f,
       " => The temperature of pattern   1 is   295.50"},
      {"a longer code that comes first", "run1.dat2 TSAMP 77\nrun1.dat TSAMP 4\n", 77.0f,
       " => The temperature of pattern   1 is    77.00"},
      {"a matching line without TSAMP is passed", "run1.dat T=3\nrun1.dat TSAMP 5\n", 5.0f,
       " => The temperature of pattern   1 is     5.00"},
      {"no number after TSAMP stops", "run1.dat TSAMP\nrun1.dat TSAMP 5\n", -1.0f, unable},
      {"no matching line", "run2.dat TSAMP 5\n", -1.0f, unable},
  };
  for (const Case& c : cases) {
    Job job("tsamp");
    FE::Set_Data_File(1, "run1", ".dat");
    // A value that no list contains, so a search that fails can be seen to leave the old
    // temperature in place.
    RD::Pattern(1).Tsamp = -1.0f;
    write_file("temperatures.txt", c.list);
    Vardex_Setup::Set_Sample_Temperature_File("temperatures.txt");
    SU::Read_Sample_Temperature(1);
    EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, c.tsamp) << c.what;
    const std::vector<std::string> l = job.listing();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], " => Trying to read temperature in the external file: temperatures.txt") << c.what;
    EXPECT_EQ(l.back(), c.line) << c.what;
  }
  Job job("tsamp_missing");
  Vardex_Setup::Set_Sample_Temperature_File("none.txt");
  RD::Pattern(1).Tsamp = 3.0f;
  SU::Read_Sample_Temperature(1);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Tsamp, 3.0f);
  EXPECT_EQ(job.listing().back(), " => Unable to read the temperature of pattern   1:  none.txt");
  Vardex_Setup::Set_Sample_Temperature_File("");
}
