// The profile-file reader: the engine layouts with their phases, labels, shifts and ranges; the classic,
// single-crystal, pair-distribution and peak-fitting layouts; the failure messages; damaged files.
#include "core/vanex_prf_reader.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/vanex_prf_reader_fields.hpp"
#include "math/orvl_math_general.hpp"
#include "vanex_prf_fixtures.hpp"

namespace {

using namespace vanex_prf_fixtures;
namespace R = vanex_prf_reader;
namespace RD = vanex_prf_reader::detail;
using vanex_profile_store::Diffraction_Pattern;
using vanex_profile_store::Profile_Info;

// The outcome of one read, kept whole so that a test can examine a failure as well as a success.
// failed starts as true, so a reader that left it unset would not pass for a good read.
struct Result {
  Diffraction_Pattern pat;
  Profile_Info info;
  bool failed = true;
  std::string message;
};

// Makes no assertion itself: the tests of damaged files and of messages need the failed result
// returned.
Result read(const std::string& path) {
  Result r;
  vx::rt::Text<200> msg;
  R::Read_Prf_File(path, r.pat, r.info, r.failed, msg);
  r.message = msg.trimmed();
  return r;
}

// Writes the lines to the scratch folder and reads them back through the real file path. The
// folder is a function static, so it is set up at the first call and shared by the tests that
// follow.
Result read_lines(const std::string& name, const Lines& lines, const std::string& end = "\n") {
  static const std::string dir = scratch_folder("prf_reader");
  return read(write_lines(dir + "/" + name, lines, end));
}

TEST(VanexPrfReader, PlusThreeGivesPhasesLabelsShiftsAndRanges) {
  const std::vector<Refl> refl = {{12.0f, 1, 1, 0, 2, 0}, {13.0f, 2, 1, 1, 1, 0}, {14.0f, 3, 2, 0, 0, 0}};
  const Lines excl = {vx::rt::sformat("(2f14.5)", 10.05f, 10.15f)};
  // The arguments used here are 20 points, the reflections, 3 phases, the +3 layout, a first
  // intensity of 1600, a zero of 0.1, a blank as separator, no propagation vectors and one
  // excluded region. Line indices into the result count from 0: [1] is the header, [2] the counts,
  // [3] the column headings when no vectors or regions come between.
  Lines f = engine_file(20, refl, 3, false, 1600.0f, 0.1f, ' ', {}, {}, excl);
  const Result r = read_lines("plus3.prf", f);
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.title.trimmed(), " NaCl test  TEMP: 300");
  EXPECT_FLOAT_EQ(r.pat.tsample, 300.0f);
  EXPECT_EQ(r.pat.scat_var.trimmed(), "2Theta");
  EXPECT_EQ(r.info.kind.trimmed(), "PRF");
  EXPECT_EQ(r.pat.npts, 20);
  EXPECT_FALSE(r.pat.sigma_allocated);
  EXPECT_NEAR(r.pat.x(1), 10.0f, 1e-4f);  // 10.1 less the zero
  // The last point is written at 10 + 20 * 0.1 = 12.0 and loses the zero of 0.1.
  EXPECT_NEAR(r.pat.xmax, 11.9f, 1e-4f);
  EXPECT_EQ(r.pat.y(2), 102.0f);
  EXPECT_EQ(r.pat.ycalc(2), 101.0f);
  EXPECT_EQ(r.pat.bgr(2), 10.0f);
  ASSERT_EQ(r.info.n_refl, 3);
  EXPECT_EQ(r.info.refl_phase(1), 1);
  EXPECT_EQ(r.info.refl_phase(2), 2);
  EXPECT_EQ(r.info.refl_phase(3), 3);
  EXPECT_NEAR(r.info.refl_pos(1), 11.9f, 1e-4f);
  EXPECT_EQ(r.info.refl_label(1).trimmed(), " (  1  0  2) ph: 1  Lambda:  1");
  int p = 0, w = 0, h = 0, k = 0, l = 0;
  R::Decode_Reflection_Code(r.info.refl_code(2), p, w, h, k, l);
  // In order: phase 2, wavelength 1, then h k l = 1 1 1, as given for the second reflection.
  EXPECT_EQ(std::vector<int>({p, w, h, k, l}), std::vector<int>({2, 1, 1, 1, 1}));
  // The first point (y 1600) lies in the excluded region once shifted; the largest other is 120 / ycalc 119.
  EXPECT_NEAR(r.info.excl_min(1), 9.95f, 1e-4f);
  EXPECT_EQ(r.pat.ymax, 120.0f);
  // The lowest observed value outside the region is 102, so 101 shows that ycalc takes part in the
  // range as well.
  EXPECT_EQ(r.pat.ymin, 101.0f);
}

TEST(VanexPrfReader, MinusThreeWithTabsAndReflectionCounts) {
  std::vector<Refl> refl;
  // Phases alternate 1, 2, 1, 2 and positions run from 20 to 49, which gives the values checked
  // for reflections 2 and 30.
  for (int i = 0; i < 30; ++i) refl.push_back({20.0f + static_cast<float>(i), 1 + i % 2, i % 5, 1, 2, 0});
  Result r = read_lines("minus3.prf", engine_file(100, refl, 2, true, 1600.0f, 0.0f, '\t'));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.npts, 100);
  EXPECT_EQ(r.info.n_refl, 30);
  EXPECT_EQ(r.info.refl_phase(2), 2);
  EXPECT_NEAR(r.info.refl_pos(30), 49.0f, 1e-4f);
  EXPECT_EQ(r.pat.y(100), 200.0f);
  // More reflections than points: only those with a line are kept.
  refl.resize(30);
  r = read_lines("minus3_short.prf", engine_file(12, refl, 2, true));
  ASSERT_FALSE(r.failed) << r.message;
  // In the -3 layout a reflection shares its line with a point, so 12 points can carry 12 of the
  // 30 announced. The arrays are cut to the same length, so that their size and n_refl agree.
  EXPECT_EQ(r.info.n_refl, 12);
  EXPECT_EQ(r.info.refl_pos.size(), 12);
  EXPECT_EQ(r.info.refl_label.size(), 12);
}

TEST(VanexPrfReader, HeaderItemsChooseTheScatteringVariable) {
  struct Case {
    std::string line2, var;
    // The expected x_conversion pair: the two wavelengths for 2Theta, the two time-of-flight
    // factors for TOF.
    float c1, c2;
    std::string message;
  };
  // With eight items the values decide, and a factor of 20 is enough for TOF. A ninth item
  // overrides them: 0 keeps 2Theta with the same 20, and 1 gives TOF with a factor of just 2. A
  // second wavelength of 0 takes the value of the first. Seven items are refused, and the column
  // number in the read error is one less than the number of items.
  const std::vector<Case> cases = {
      {header_line(1, 5, 1.5406f, 0.0f, 20.0f, 3.0f), "TOF", 20.0f, 3.0f, ""},
      {header_line(1, 5, 1.5406f, 0.0f, 20.0f, 3.0f, 9, 0), "2Theta", 1.5406f, 1.5406f, ""},
      {header_line(1, 5, 1.5406f, 0.0f, 2.0f, 3.0f, 9, 1), "TOF", 2.0f, 3.0f, ""},
      {header_line(1, 5, 1.5406f, 0.0f, 20.0f, 3.0f, 7), "", 0, 0, "Error in number of columns"},
      {"  1      5     1.5406x     1.54060     0.00000     0.00000     0.00000    0", "", 0, 0,
       "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
      {header_line(1, 5, 1.5406f, 0.0f, 0.0f, 0.0f, 9).replace(70, 5, "    x"), "", 0, 0,
       "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ..."},
      {header_line(1, 0, 1.5406f, 0.0f, 0.0f, 0.0f), "", 0, 0, "ERROR Format Special: npts <= 0"},
      {header_line(17, 5, 1.5406f, 0.0f, 0.0f, 0.0f), "", 0, 0, "ERROR: more than 16 phases in the file"},
  };
  for (const Case& c : cases) {
    Lines f = engine_file(5, {{12.0f, 1, 1, 0, 0, 0}}, 1, false);
    // The header is replaced after the file is built, so the rest stays valid for five points and
    // the outcome depends on the header alone.
    f[1] = c.line2;
    const Result r = read_lines("header.prf", f);
    SCOPED_TRACE(c.line2);
    if (c.message.empty()) {
      ASSERT_FALSE(r.failed) << r.message;
      EXPECT_EQ(r.pat.scat_var.trimmed(), c.var);
      EXPECT_NEAR(r.pat.x_conversion(1), c.c1, 1e-5f);
      EXPECT_NEAR(r.pat.x_conversion(2), c.c2, 1e-5f);
    } else {
      EXPECT_TRUE(r.failed);
      EXPECT_EQ(r.message, c.message);
    }
  }
}

TEST(VanexPrfReader, TimeOfFlightLosesOnlyTheZero) {
  Lines f = engine_file(5, {{12.0f, 1, 1, 0, 0, 0}}, 1, false, 1600.0f, 0.0f, ' ', {}, {},
                        {vx::rt::sformat("(2f14.5)", 10.0f, 10.2f)});
  // The two values after the zero, 20 and 3, are conversion factors here and not angular terms.
  // Points, reflections and limits therefore lose 0.5 and nothing else: 10.1 becomes 9.6, 12.0
  // becomes 11.5 and 10.2 becomes 9.7.
  f[1] = header_line(1, 5, 1.5406f, 0.5f, 20.0f, 3.0f);
  const Result r = read_lines("tof.prf", f);
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_NEAR(r.pat.x(1), 9.6f, 1e-4f);
  EXPECT_NEAR(r.info.refl_pos(1), 11.5f, 1e-4f);
  EXPECT_NEAR(r.info.excl_max(1), 9.7f, 1e-4f);
}

TEST(VanexPrfReader, HeadingsAndTheirLengths) {
  Lines f = engine_file(5, {{12.0f, 1, 1, 0, 0, 0}}, 1, false);
  // The heading line supplies the axis names: r.l.u. replaces the scattering variable taken from
  // the header, and Log changes the y label.
  f[3] = heading(52, "  r.l.u.  Log   Yobs");
  Result r = read_lines("rlu.prf", f);
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.scat_var.trimmed(), "r.l.u.");
  EXPECT_EQ(r.pat.x_label.trimmed(), "Reciprocal Lattice Units (r.l.u.)");
  EXPECT_EQ(r.pat.y_label.trimmed(), "Log(Intensity)(arb. units)");
  // These lengths lie just outside the accepted ones: 52 passes above and 46 passes in the test of
  // excluded limits. The message repeats the offending line after a carriage return.
  for (int n : {45, 53}) {
    f[3] = heading(n);
    r = read_lines("heading.prf", f);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.message, "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + vx::rt::trim(heading(n)));
  }
  // Keeps the title, header and counts, so that the file ends where the headings are due.
  f.resize(3);
  r = read_lines("noheading.prf", f);
  EXPECT_EQ(r.message, "Error reading headings of columns");
}

TEST(VanexPrfReader, TickValuesAndCodesOfManyPhases) {
  // Ten phases: the counts split after phase 8; phase 9's code carries -1 times 2^27.
  std::vector<Refl> refl;
  for (int p = 1; p <= 10; ++p) refl.push_back({10.0f + static_cast<float>(p), p, p, 0, -1, 0});
  Result r = read_lines("ten.prf", engine_file(12, refl, 10, false));
  ASSERT_FALSE(r.failed) << r.message;
  ASSERT_EQ(r.info.n_phases, 10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(r.info.refl_phase(i), i);
  // Integer division truncates toward zero, so -1 means a code from -2^27 down to just above
  // -2^28. Decoding must still recover phase 9 from such a negative number.
  EXPECT_EQ(r.info.refl_code(9) / (1 << 27), -1);
  int p = 0, w = 0, h = 0, k = 0, l = 0;
  R::Decode_Reflection_Code(r.info.refl_code(9), p, w, h, k, l);
  EXPECT_EQ(std::vector<int>({p, w, h, k, l}), std::vector<int>({9, 1, 9, 0, -1}));
  // Largest intensity 15: s16 is 0 and every tick value 0 is phase 1; a tick matching no phase takes the nearest.
  r = read_lines("small.prf", engine_file(12, {{11.0f, 1, 1, 0, 0, 0}, {12.0f, 2, 1, 0, 0, 0}}, 2, false, 15.0f));
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.info.refl_phase(2), 1);
  Lines f = engine_file(12, {{11.0f, 1, 1, 0, 0, 0}, {12.0f, 2, 1, 0, 0, 0}, {13.0f, 3, 1, 0, 0, 0}}, 3, false);
  // With a largest intensity of 1600 the ticks of phases 1, 2 and 3 stand at 0, -100 and -200. The
  // value -140 is 40 from phase 2 and 60 from phase 3, so phase 2 is taken.
  f[f.size() - 1] = reflection_plus3(13.0f, -140, 1, 0, 0);
  r = read_lines("nearest.prf", f);
  EXPECT_EQ(r.info.refl_phase(3), 2);
  // Halfway between -100 and -200 the lower phase number wins.
  f[f.size() - 1] = reflection_plus3(13.0f, -150, 1, 0, 0);
  EXPECT_EQ(read_lines("tie.prf", f).info.refl_phase(3), 2);
}

TEST(VanexPrfReader, PropagationVectorsAndContributionLabels) {
  const Lines vec = {vx::rt::sformat("(3f10.5)", 0.5f, 0.0f, 0.25f)};
  // The last number of a reflection selects a propagation vector of its phase: 1 puts the
  // components of the first vector into the label, 0 leaves them out.
  Result r = read_lines("kvec.prf", engine_file(5, {{12.0f, 1, 1, 0, 2, 1}, {13.0f, 1, 1, 0, 2, 0}}, 1, false, 1600.0f,
                                                0.0f, ' ', vec, {1}));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.info.phase_nvk(1), 1);
  EXPECT_EQ(r.info.prop_vectors(3, 1, 1), 0.25f);
  EXPECT_EQ(r.info.refl_label(1).trimmed(), " (  1  0  2) ph: 1, nvk[ 0.5000 0.0000 0.2500]  Lambda:  1");
  EXPECT_EQ(r.info.refl_label(2).trimmed(), " (  1  0  2) ph: 1  Lambda:  1");
  // With no vectors in the phase the same number names a contribution instead: 1 is written as
  // Mag., while 7 has no name and leaves the bare arrow.
  r = read_lines("contrib.prf", engine_file(5, {{12.0f, 1, 1, 0, 2, 1}, {13.0f, 1, 1, 0, 2, 7}}, 1, false));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.info.refl_label(1).trimmed(), " (  1  0  2) ph: 1 ->    Mag.");
  EXPECT_EQ(r.info.refl_label(2).trimmed(), " (  1  0  2) ph: 1 ->");
}

TEST(VanexPrfReader, ExcludedLimitsAndNegativeCounts) {
  // x 10.1 .. 10.5; the region [10.1, 10.2] takes its limit points out; the rest are all negative: ymax 0.
  Lines f = {"t", header_line(1, 5, 1.5406f, 0, 0, 0), " 0 0 1", vx::rt::sformat("(2f14.5)", 10.1f, 10.2f),
             heading(46)};
  for (int i = 1; i <= 5; ++i)
    f.push_back(point(10.0f + 0.1f * static_cast<float>(i), i <= 2 ? 500.0f : -5.0f, i <= 2 ? 400.0f : -6.0f, 0));
  const Result r = read_lines("excl.prf", f);
  ASSERT_FALSE(r.failed) << r.message;
  // If either limit point were kept, this would be 500. The remaining values reach no higher than
  // -5, yet the maximum does not go below 0, while the minimum does follow ycalc down to -6.
  EXPECT_EQ(r.pat.ymax, 0.0f);
  EXPECT_EQ(r.pat.ymin, -6.0f);
  EXPECT_EQ(r.info.n_refl, 0);
}

TEST(VanexPrfReader, CommonStepsAndNames) {
  const std::string dir = scratch_folder("prf_common");
  EXPECT_EQ(read(dir + "/missing.prf").message, "ERROR 00: File not found");
  EXPECT_EQ(read(write_lines(dir + "/igor.prf", {"IGOR binary", "x"})).message, "ERROR: file type IGOR");
  EXPECT_EQ(read(write_lines(dir + "/empty.prf", {})).message, "ERROR: Reading line 1");
  EXPECT_EQ(read(write_lines(dir + "/one.prf", {"title"})).message, "ERROR: Reading line 2");
  // A folder exists, so it passes the test for a missing file and fails at opening, with a message
  // of its own.
  EXPECT_EQ(read(dir).message, "Error open file");
  const Lines f = engine_file(5, {{12.0f, 1, 1, 0, 0, 0}}, 1, false);
  Result r = read(write_lines(dir + "/named.prf", f));
  // The path is split at the last separator, and the folder keeps no trailing slash.
  EXPECT_EQ(r.info.folder.trimmed(), dir);
  EXPECT_EQ(r.info.file_name.trimmed(), "named.prf");
  // Windows line ends read alike.
  Result crlf = read(write_lines(dir + "/crlf.prf", f, "\r\n"));
  ASSERT_FALSE(crlf.failed) << crlf.message;
  EXPECT_EQ(crlf.pat.y(3), r.pat.y(3));
  EXPECT_EQ(crlf.info.refl_label(1), r.info.refl_label(1));
  Lines t = f;
  // A TEMP: entry that is not a number leaves the temperature at 0 and stays in the title as plain
  // text. The Title: prefix is removed, but the blank after it is kept.
  t[0] = "  Title: Fe2O3 TEMP: warm";
  r = read(write_lines(dir + "/temp.prf", t));
  EXPECT_EQ(r.pat.tsample, 0.0f);
  EXPECT_EQ(r.pat.title.trimmed(), " Fe2O3 TEMP: warm");
}

TEST(VanexPrfReader, CountsAndTablesThatDoNotFit) {
  struct Case {
    std::string counts, message;
  };
  // With one phase the counts are reflections, propagation vectors and excluded regions. Counts
  // over a limit are refused outright; 101 is the first number of regions too many. Counts that
  // can be read but promise more than the file holds fail later, in the part that runs short: five
  // regions run into the heading line, and three reflections find a single line.
  const std::vector<Case> cases = {
      {" 1 0 101", "ERROR: more than 100 excluded regions"},
      {" 2147483647 0 0", "ERROR: too many points or reflections"},
      {" -1 0 0", "Error reading: ic, nvk"},
      {" 1 x 0", "Error reading: ic, nvk"},
      {" 1 2147483647 0", "Error reading propagation vectors"},
      {" 1 0 5", "Error reading excluded regions"},
      {" 3 0 0", "Error reading reflections for Prf=+3"},
  };
  for (const Case& c : cases) {
    Lines f = engine_file(5, {{12.0f, 1, 1, 0, 0, 0}}, 1, false);
    f[2] = c.counts;
    EXPECT_EQ(read_lines("counts.prf", f).message, c.message) << c.counts;
  }
}

// Builds the classic layout with six points and one reflection per phase, in the order the reader
// expects: title, type, range, header, counts per phase, observed and calculated intensities,
// codes, positions, excluded region, propagation vector and vector numbers.
Lines classic(float thmin, int nph, float zero = 0.0f) {
  // The end, start and step must agree with the six points of the header: 0.25 / 0.05 + 1 = 6.
  Lines f = {"classic", "3111", vx::rt::sformat("(2f8.3,f8.5,i8)", thmin + 0.25f, thmin, 0.05f, 3),
             vx::rt::sformat("(i3,i7,5f10.5)", nph, 6, 1.5406f, 1.5444f, zero, 0.0f, 0.0f)};
  std::string c1, c2;
  for (int p = 1; p <= std::min(nph, 8); ++p) c1 += vx::rt::sformat("(i5)", 1);
  // The second set of counts gives one propagation vector to phase 1 and none to the others. The
  // field is five wide when both sets fit eight fields, that is up to four phases, and three wide
  // beyond that.
  for (int p = 1; p <= std::min(nph, 8); ++p)
    c1 += vx::rt::sformat(nph <= 8 && 2 * nph <= 8 ? "(i5)" : "(i3)", p == 1 ? 1 : 0);
  f.push_back(c1);
  // Counts of the phases after the eighth go on a second line, with both sets five wide.
  if (nph > 8) {
    for (int p = 9; p <= nph; ++p) c2 += vx::rt::sformat("(i5)", 1);
    for (int p = 9; p <= nph; ++p) c2 += vx::rt::sformat("(i5)", 0);
    c2 += vx::rt::sformat("(i5)", 0);
    f.push_back(c2);
  }
  f.push_back(vx::rt::sformat("(8(f7.0,1x))", 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f));
  f.push_back(vx::rt::sformat("(8(f7.0,1x))", 11.0f, 21.0f, 31.0f, 41.0f, 51.0f, 65.0f));
  std::string codes, pos;
  for (int p = 1; p <= nph; ++p) {
    codes += vx::rt::sformat("(i10)", R::Reflection_Code(p, 1, 1, 0, p));
    pos += vx::rt::sformat("(f8.3)", 10.0f + static_cast<float>(p) / 10.0f);
    // Codes are ten wide and go eight to a line, so a line is closed after every eighth phase and
    // after the last one.
    if (p % 8 == 0 || p == nph) {
      f.push_back(codes);
      codes.clear();
    }
  }
  // Positions are eight wide, so 80 characters hold ten of them; an eleventh phase would start a
  // second line.
  f.push_back(pos.substr(0, 80));
  if (nph > 10) f.push_back(pos.substr(80));
  f.push_back(vx::rt::sformat("(i8)", 1));
  f.push_back(vx::rt::sformat("(2f8.2)", 10.2f, 10.25f));
  f.push_back(vx::rt::sformat("(3f10.5)", 0.5f, 0.5f, 0.0f));
  // Just the first entry is 1, so the first reflection is labelled with the vector and the others
  // without it.
  std::string vk;
  for (int p = 1; p <= nph; ++p) vk += vx::rt::sformat("(i3)", p == 1 ? 1 : 0);
  f.push_back(vk);
  return f;
}

TEST(VanexPrfReader, ClassicLayout) {
  Result r = read_lines("classic.prf", classic(10.0f, 10, 0.02f));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.scat_var.trimmed(), "2Theta");
  // Points are computed, not read: the third is 10 + 2 * 0.05 = 10.1, less the zero.
  EXPECT_NEAR(r.pat.x(3), 10.1f - 0.02f, 1e-5f);
  EXPECT_NEAR(r.pat.x_conversion(2), 1.5444f, 1e-6f);
  EXPECT_EQ(r.pat.xmin, 10.0f);  // thmin as given: set before the shift
  ASSERT_EQ(r.info.n_refl, 10);
  // Phases 9 and 10 have their counts on the continuation line, so these two checks fail if that
  // line is missed.
  EXPECT_EQ(r.info.refl_phase(9), 9);
  EXPECT_EQ(r.info.refl_phase(10), 10);
  EXPECT_NEAR(r.info.refl_pos(2), 10.2f, 1e-5f);  // positions as written
  EXPECT_EQ(r.info.refl_label(1).trimmed(), " (  1  0  1) ph: 1, nvk[ 0.5000 0.5000 0.0000]    Lambda:  1");
  EXPECT_EQ(r.info.refl_label(10).trimmed(), " (  1  0 10) ph:10  Lambda:  1");
  EXPECT_NEAR(r.info.excl_min(1), 10.18f, 1e-5f);
  EXPECT_EQ(r.pat.ymax, 41.0f);  // points 5 and 6 (10.18, 10.23) lie in the shifted region 10.18 .. 10.23
  EXPECT_EQ(r.pat.ymin, 10.0f);
  // A start of 200 in place of 10 is what turns the scale into time of flight. The first
  // wavelength field still fills the first conversion value.
  r = read_lines("classic_tof.prf", classic(200.0f, 2));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.scat_var.trimmed(), "TOF");
  EXPECT_NEAR(r.pat.x_conversion(1), 1.5406f, 1e-6f);
  EXPECT_NEAR(r.pat.x(3), 200.1f, 1e-4f);
}

TEST(VanexPrfReader, SingleCrystalLayout) {
  // The beginning of the second line identifies this layout. A data line holds x, observed,
  // calculated, sigma, a difference and h k l, so one line gives both a point and a reflection,
  // and all of them belong to phase 1.
  Result r = read_lines("sx.prf", {"sx", " Sin(theta)/lambda Gobs Gcal Sigma DIF/Sigma h k l",
                                   "0.1234 100.0 98.0 5.0 0.4 1 0 2", "0.2 50 51 2 -0.5 2 2 0"});
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.scat_var.trimmed(), "mono");
  EXPECT_EQ(r.info.kind.trimmed(), "MONO");
  EXPECT_TRUE(r.pat.sigma_allocated);
  EXPECT_EQ(r.pat.sigma(1), 5.0f);
  EXPECT_EQ(r.info.refl_label(2).trimmed(), " (  2  2  0) ph: 1");
  EXPECT_EQ(r.pat.ymax, 100.0f);
  EXPECT_EQ(r.pat.xmin, 0.1234f);
  // No data lines is a valid empty read here, unlike in the pair-distribution layout.
  r = read_lines("sx_empty.prf", {"sx", " Sin"});
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.pat.npts, 0);
  EXPECT_EQ(r.info.n_refl, 0);
  EXPECT_EQ(r.pat.scat_var.trimmed(), "mono");
  // The largest and smallest int as indices must still be accepted and packed into a code without
  // failing the read.
  r = read_lines("sx_wide.prf", {"sx", " Sin", "0.1 1 1 1 1 2147483647 0 -2147483648"});
  EXPECT_FALSE(r.failed) << r.message;
  // The number in the message counts data lines, so the fourth line of the file is reported as 2.
  r = read_lines("sx_bad.prf", {"sx", " Sin", "0.1 1 1 1 1 1 0 0", "0.2 1 x 1 1 1 0 0"});
  EXPECT_EQ(r.message, "ERROR: Reading line #     2 in single-crystal file");
}

TEST(VanexPrfReader, PairDistributionLayout) {
  const std::string dir = scratch_folder("prf_pdf");
  // The fourth line of a distance file holds its count, the sixth the phase name, and the rows
  // start at the eighth with number, distance, a further value and multiplicity. Just the first
  // word of the name reaches the labels.
  const std::string a = write_lines(dir + "/a.dst", {"distances", "Phases: 1", "counts", "       2", "-",
                                                     "  NaCl  cubic", "-", "1 2.8200 0.0 6", "2 3.9880 0.0 12"});
  const std::string b =
      write_lines(dir + "/b.dst", {"distances", "Phases: 1", "counts", "       1", "-", "KCl", "-", "1 3.1400 0.0 6"});
  // Pairs announces 50 points, two lines are skipped after it, and the first line that is not
  // numeric ends the data. The arrays keep the announced length, which is why npts is 40 while the
  // ranges still see unused entries.
  Lines f = {"pdf", "# R G(r)", "Distance file: " + a, "Distance file: " + b, "Pairs: 50", "skip", "skip"};
  for (int i = 1; i <= 40; ++i) f.push_back(vx::rt::sformat("(4f10.4)", static_cast<float>(i), 0.25f, 0.01f, 0.2f));
  f.push_back("end of data");
  Result r = read(write_lines(dir + "/g.prf", f));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.npts, 40);
  // The file holds 0.25; intensities of this layout are multiplied by 1000.
  EXPECT_EQ(r.pat.y(1), 250.0f);
  EXPECT_EQ(r.pat.xmin, 0.0f);  // the ten entries past the data take part
  EXPECT_EQ(r.pat.ymin, 0.0f);
  EXPECT_EQ(r.pat.scat_var.trimmed(), "Distance");
  ASSERT_EQ(r.info.n_refl, 3);
  EXPECT_EQ(r.info.n_phases, 2);
  // Phases are numbered in the order of the distance files: the first gives reflections 1 and 2,
  // the second gives reflection 3.
  EXPECT_EQ(r.info.refl_phase(3), 2);
  EXPECT_EQ(r.info.refl_label(2).trimmed(), " d=  3.9880 NaCl mult=  12");
  EXPECT_EQ(r.info.refl_label(3).trimmed(), " d=  3.1400 KCl mult=   6");
  // A count beyond its file's lines: the file contributes nothing.
  write_lines(b, {"distances", "Phases: 1", "counts", " 5000000", "-", "KCl", "-", "1 3.1400 0.0 6"});
  r = read(dir + "/g.prf");
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.info.n_refl, 2);
  struct Case {
    Lines lines;
    std::string message;
  };
  Lines many = {"pdf", "# R "};
  // Seventeen is one more than the limit. The short form file: is enough for a line to be counted.
  for (int i = 0; i < 17; ++i) many.push_back("file: x.dst");
  many.push_back("Pairs: 3");
  const std::vector<Case> cases = {{{"pdf", "# R ", "Pairs 3", "s", "s", "1 1 1 1"}, "ERROR: 'Pairs' line without ':'"},
                                   {{"pdf", "# R ", "Pairs: 3", "s", "s", "x"}, "ERROR: no data point read"},
                                   {{"pdf", "# R ", "file: a"}, "ERROR: 'Pairs' line not found"},
                                   {many, "ERROR: more than 16 distance files"}};
  for (const Case& c : cases) EXPECT_EQ(read(write_lines(dir + "/bad.prf", c.lines)).message, c.message);
}

TEST(VanexPrfReader, PeakFittingLayout) {
  const std::string dir = scratch_folder("prf_pksv");
  Lines f = {"pksv", "anything", "Scattering Variable: Distance", "Number of points: 100", "Number of peaks: 3", "hdr"};
  for (int i = 1; i <= 100; ++i) {
    std::string l =
        vx::rt::sformat("(5f10.3)", static_cast<float>(i), 100.0f + static_cast<float>(i), 99.0f, 1.0f, 5.0f);
    // Peaks ride on the first data lines as five extra columns: position, a value not checked
    // here, intensity, width and eta. These lines have no indices, so the code stays 0.
    if (i <= 3) l += vx::rt::sformat("(5f10.3)", 10.5f, 0.0f, 1234.5f, 0.12f, 0.5f);
    f.push_back(l);
  }
  Result r = read(write_lines(dir + "/run.pksv", f));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.scat_var.trimmed(), "Distance");
  EXPECT_EQ(r.pat.x_label.trimmed(), "Distance (Pixels)");
  EXPECT_EQ(r.info.n_refl, 3);
  EXPECT_EQ(r.info.refl_code(1), 0);
  EXPECT_EQ(r.info.refl_label(1).trimmed(), " Intensity:    1234.5000  Fwhm:       0.1200  Eta:      0.5000");
  EXPECT_EQ(r.pat.ymax, 200.0f);
  EXPECT_EQ(r.pat.ymin, 99.0f);
  // By the second line only, or by the exact extension.
  f[1] = "pkvt";
  // The lower-case name is not recognised, so the x label stays empty; the comparison minds the
  // case.
  f[2] = "Scattering Variable: distance";
  r = read(write_lines(dir + "/run.PKSV", f));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.pat.x_label.trimmed(), "");
  f[1] = "other";
  // The upper-case extension does not count, so without pkvt on the second line the file is not
  // taken for this layout.
  EXPECT_TRUE(read(write_lines(dir + "/run2.PKSV", f)).failed);
  struct Case {
    int line;
    std::string text, message;
  };
  // Line indices count from 0 and the data begin at index 6, so index 8 is the third numeric line,
  // as the message says.
  const std::vector<Case> cases = {{3, "Number of points 100", "ERROR: Reading npts in PKSV file, ':' is missing!"},
                                   {3, "Number of points: 0", "ERROR: Reading npts in PKSV file"},
                                   {4, "Number of peaks 3", "ERROR: Reading npeaks in PKSV file, ':' is missing!"},
                                   {4, "Number of peaks: many", "ERROR: Reading npeaks in PKSV file"},
                                   {8, "1 2 x 4 5", "ERROR: Reading numeric line #     3 in PKSV file"}};
  for (const Case& c : cases) {
    Lines g = f;
    g[1] = "pkvt";
    g[static_cast<size_t>(c.line)] = c.text;
    EXPECT_EQ(read(write_lines(dir + "/bad.pksv", g)).message, c.message);
  }
  Lines g = f;
  g[4] = "Number of peaks: 400";
  // Six header lines and ten points remain. The first three points already carry a peak and the
  // loop adds one to the other seven, so the 400 announced are cut to the ten that have a line.
  g.resize(16);
  g[3] = "Number of points: 10";
  for (size_t i = 9; i < 16; ++i) g[i] += vx::rt::sformat("(5f10.3)", 10.5f, 0.0f, 1.0f, 0.1f, 0.5f);
  r = read(write_lines(dir + "/peaks.pksv", g));
  EXPECT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.info.n_refl, 10);
  EXPECT_EQ(read(write_lines(dir + "/short.pksv", {"a", "b"})).message, "ERROR: Reading line 3 in PKSV file");
}

TEST(VanexPrfReader, CountColumnsAndShifts) {
  EXPECT_EQ(R::Count_Columns(""), 0);
  // The result is one less than the number of words: three words give 2 and a single word gives 0.
  // This is why the header error for eight items speaks of column 7.
  EXPECT_EQ(R::Count_Columns("   a  b c "), 2);
  EXPECT_EQ(R::Count_Columns("a"), 0);
  // The angular terms use half the angle: at 60 the cosine and sine are those of 30 degrees, so
  // the sum is 0.1 + 0.8660 + 2 * 0.5 = 1.966.
  EXPECT_FLOAT_EQ(R::Systematic_Shift(60.0f, 0.1f, 1.0f, 2.0f),
                  0.1f + std::cos(static_cast<float>(M_PI) / 6.0f) + 2.0f * 0.5f);
  EXPECT_EQ(R::Systematic_Shift_Or_Zero(60.0f, 0.1f, 1.0f, 2.0f, false), 0.1f);
  // Without angular terms the shift keeps the very bits of the full sum, signed zeros included.
  auto bits = [](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (float zero : {0.0f, -0.0f, 0.1f, -0.25f, 1e-30f})
    for (float c : {0.0f, -0.0f})
      for (float s : {0.0f, -0.0f})
        for (float x : {0.0f, 60.0f, 200.0f, 370.0f, -90.0f, 1e7f}) {
          const float half = x / 2.0f;
          // The sign of a zero depends on the sum: a zero of -0.0 with c and s both 0.0 at x = 60
          // gives +0.0, so a shortcut that simply returned the zero would differ. The angles past
          // 180 and below 0 make a cosine or sine negative, which flips the sign of a zero
          // product.
          const float full = zero + c * orvl_math_general::cosd_sp(half) + s * orvl_math_general::sind_sp(half);
          EXPECT_EQ(bits(R::Systematic_Shift(x, zero, c, s)), bits(full)) << zero << " " << c << " " << s << " " << x;
        }
}

// Short fields take a quicker conversion than long ones: both give the nearest float, bit for bit, as the decimal
// text itself converted in full.
TEST(VanexPrfReader, FieldsConvertToTheNearestFloat) {
  // A fixed seed gives the same fields in every run, so a failing one can be reproduced.
  std::mt19937 gen(114);
  auto bits = [](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const int digits = 1 + static_cast<int>(gen() % 10);
    std::string all;
    for (int i = 0; i < digits; ++i) all += static_cast<char>('0' + gen() % 10);
    // The point may stand before the first digit or after the last one.
    const int point = static_cast<int>(gen() % static_cast<unsigned>(digits + 1));
    const bool negative = gen() % 2 == 0;
    const int exponent = trial % 3 == 0 ? static_cast<int>(gen() % 25) - 12 : 0;
    const bool with_point = trial % 5 != 0;
    // Implied decimals are tried on fields without a point, where they move the value down: 12345
    // with 3 implied is 12.345.
    const int implied = with_point ? 0 : static_cast<int>(gen() % 6);
    std::string field = std::string(negative ? "-" : "") + all.substr(0, static_cast<std::size_t>(point));
    if (with_point)
      field += "." + all.substr(static_cast<std::size_t>(point));
    else
      field += all.substr(static_cast<std::size_t>(point));
    if (exponent != 0) field += "E" + std::to_string(exponent);
    // The same value written plainly: digits, point, digits and the exponent with the implied decimals taken off.
    const std::string int_part = with_point ? all.substr(0, static_cast<std::size_t>(point)) : all;
    const std::string frac_part = with_point ? all.substr(static_cast<std::size_t>(point)) : "";
    // The reference has the implied decimals in its exponent: 12345 with 3 implied becomes
    // 12345.0e-3. The added 0 on each side gives the point a digit before and after it, even when
    // one part is empty.
    const std::string plain = std::string(negative ? "-" : "") + (int_part.empty() ? "0" : int_part) + "." + frac_part +
                              "0e" + std::to_string(exponent - implied);
    float expected = 0.0f;
    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    float got = 1.0f;
    ASSERT_TRUE(RD::Fixed_Real(field, 1, static_cast<int>(field.size()), implied, got)) << field;
    EXPECT_EQ(bits(got), bits(expected)) << field << " (" << implied << " implied)";
  }
  float v = 0.0f;
  // The columns count from 1 with both ends included. This text has nine characters, so the last
  // column may lie past its end, and the minus sign must survive on a zero.
  EXPECT_TRUE(RD::Fixed_Real("   -0.000", 1, 10, 0, v));
  EXPECT_TRUE(std::signbit(v));
  // 2^24 + 1 lies halfway between two floats, and the tie goes to the even one, 16777216.
  EXPECT_TRUE(RD::Fixed_Real("  16777217", 1, 10, 0, v));
  EXPECT_EQ(v, 16777216.0f);
  EXPECT_TRUE(RD::Fixed_Real("12345", 1, 5, 3, v));
  EXPECT_EQ(v, 12.345f);
}

// Damaged files: each truncation and each field turned into letters gives a message or a complete read, never a
// crash or a read past an array (the sanitizers watch).
TEST(VanexPrfReader, DamagedFilesFailCleanly) {
  const std::string dir = scratch_folder("prf_fuzz");
  std::vector<Lines> sources = {
      engine_file(6, {{12.0f, 1, 1, 0, 2, 1}, {13.0f, 2, 1, 1, 0, 0}}, 2, false, 1600.0f, 0.0f, ' ',
                  {vx::rt::sformat("(3f10.5)", 0.5f, 0.f, 0.f)}, {1, 0}, {vx::rt::sformat("(2f14.5)", 10.f, 10.2f)}),
      engine_file(6, {{12.0f, 1, 1, 0, 2, 0}, {13.0f, 2, 1, 1, 0, 0}}, 2, true, 1600.0f, 0.0f, '\t'),
      classic(10.0f, 10)};
  int cases = 0;
  for (const Lines& src : sources) {
    // Each source is cut before every one of its lines in turn, including the first, which leaves
    // an empty file. All of these must fail, since the sources end with a line the reader needs.
    for (size_t cut = 0; cut < src.size(); ++cut) {
      const Lines part(src.begin(), src.begin() + static_cast<long>(cut));
      const Result r = read(write_lines(dir + "/cut.prf", part));
      EXPECT_TRUE(r.failed) << cut;
      EXPECT_FALSE(r.message.empty());
      ++cases;
    }
    // Starts at the second line because the title is free text, where a letter damages nothing.
    for (size_t i = 1; i < src.size(); ++i)
      for (size_t c = 0; c < src[i].size(); ++c) {
        if (src[i][c] < '0' || src[i][c] > '9') continue;
        Lines bad = src;
        bad[i][c] = 'q';
        const Result r = read(write_lines(dir + "/letter.prf", bad));
        // Both outcomes are allowed, as not every digit is one the reader needs; a failure has to
        // say something.
        if (r.failed) {
          EXPECT_FALSE(r.message.empty());
        }
        ++cases;
      }
  }
  EXPECT_GT(cases, 100);
  std::string garbage;
  // The odd multiplier runs through all 256 byte values, so the garbage also holds null bytes and
  // line ends.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
  EXPECT_TRUE(read(write_lines(dir + "/garbage.prf", {garbage})).failed);
  // The title has 2 << 20 = 2097152 characters and is accepted, as the failure comes from the
  // absent second line. The same length as a header is a single word, which counts as 0 columns.
  EXPECT_EQ(read(write_lines(dir + "/long.prf", {std::string(2 << 20, '7')})).message, "ERROR: Reading line 2");
  EXPECT_EQ(read(write_lines(dir + "/long2.prf", {"t", std::string(2 << 20, '7')})).message,
            "Error in number of columns");
  // The pkvt line sends these files to the peak-fitting layout. Zero and negative counts are no
  // valid size, and the largest int is far beyond the single data line present.
  for (const std::string n : {"0", "-1", "2147483647"}) {
    const Result r =
        read(write_lines(dir + "/count.prf", {"t", "pkvt", "x", "npts: " + n, "npeaks: 0", "h", "1 1 1 1 1"}));
    EXPECT_TRUE(r.failed) << n;
  }
}

}  // namespace
