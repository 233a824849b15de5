// The vendor and synchrotron data files of the engine's pattern reader: PANalytical, UXD and the scan layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Final_Results.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "pattern_data/Vardex_Pattern_Data_internal.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "pattern_data_test_support.hpp"
#include "reader/Vardex_Profile_Points.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PD = Vardex_Pattern_Data;
namespace PP = Vardex_Profile_Points;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::file_lines;
using engine_test::write_file;

using engine_test::Expected;
using engine_test::expected_of;
using engine_test::formats_dir;
using engine_test::join_lines;
using engine_test::Read_Error;

namespace {

using Job = engine_test::Pattern_Job;

// Splits a name at its last dot, so "blocks_ins-4.dat" gives the stem "blocks_ins-4" and, from
// ext_of, the extension ".dat". A name must hold a dot: without one this returns the whole name,
// but ext_of throws std::out_of_range.
std::string stem_of(const std::string& file) { return file.substr(0, file.rfind('.')); }
std::string ext_of(const std::string& file) { return file.substr(file.rfind('.')); }

// Reads the named file as pattern 1 of its own job; the stop code, when the reader ended the run.
std::optional<int> read_text(Job& job, const std::string& file, const std::string& content, int ins) {
  // The file is written under the same name that is then handed over in two parts, so the reader
  // has to join stem and extension again to find it: "pat.csv" goes in as "pat" and ".csv".
  write_file(file, content);
  job.name(1, stem_of(file), ext_of(file), ins);
  return job.read(1);
}

// A data file of the formats folder with the format code it is read under. Code 13 leaves the
// layout to the extension, 9 is UXD, and -4 and 4 are the two scan layouts, dated blocks and pairs
// of counts and deviations.
struct Fixture {
  const char* file;
  int ins;
};

const Fixture Fixtures[] = {{"scan_10_80.udf", 13},   {"two_scans.xrdml", 13}, {"scan.csv", 13},
                            {"scan.jcp", 13},         {"cps.uxd", 9},          {"counts_tabs.uxd", 9},
                            {"blocks_ins-4.dat", -4}, {"pairs_ins4.dat", 4},   {"nacl_n_xrdml.xrdml", 13}};

}  // namespace

// Reads each fixture in a job of its own and compares the stored pattern with the values that
// expected_of gives for the same file name. Header values are compared as floats within rounding,
// the points themselves exactly.
TEST(Read_Profile_Data, VendorAndScanFixturesGiveTheGeneratorsValues) {
  for (const Fixture& f : Fixtures) {
    const Expected e = expected_of(f.file);
    ASSERT_FALSE(e.x.empty()) << f.file;
    Job job("files");
    job.name(1, formats_dir() + stem_of(f.file), ext_of(f.file), f.ins);
    // A value no fixture should give: where the expected values have no tsamp, finding -7 after
    // the read shows that the reader left the field alone.
    RD::Pattern(1).Tsamp = -7.0f;
    // The flag and unit 2 belong together: the DATT record counted at the end goes to this unit,
    // so the file has to be open before the pattern is read.
    RD::Run.Rpa = 1;
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(2, "job.rpa", o);
    ASSERT_FALSE(job.read(1).has_value()) << f.file << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    ASSERT_EQ(p.NPTS, e.integer("npts")) << f.file;
    EXPECT_FLOAT_EQ(p.Thmin, e.real("thmin")) << f.file;
    EXPECT_FLOAT_EQ(p.Thmax, e.real("thmax")) << f.file;
    // The keys step, step_constant, tsamp, cnorm and txv102 are optional in the expected values.
    // Step and the two below are simply not checked when absent, while Cnorm must then be 1 and
    // Tsamp must be untouched.
    if (e.has("step")) {
      EXPECT_FLOAT_EQ(p.Step, e.real("step")) << f.file;
    }
    if (e.has("step_constant")) {
      EXPECT_EQ(p.Step_Constant, e.integer("step_constant")) << f.file;
    }
    EXPECT_FLOAT_EQ(p.Cnorm, e.has("cnorm") ? e.real("cnorm") : 1.0f) << f.file;
    EXPECT_FLOAT_EQ(p.Tsamp, e.has("tsamp") ? e.real("tsamp") : -7.0f) << f.file;
    if (e.has("txv102")) {
      EXPECT_FLOAT_EQ(D::TXV(102, 1), e.real("txv102")) << f.file;
    }
    // Checked before the loop, which indexes the expected vectors by point number: points count
    // from 1 in the arrays and from 0 in the vectors.
    ASSERT_EQ(static_cast<int>(e.x.size()), p.NPTS) << f.file;
    for (int i = 1; i <= p.NPTS; ++i) {
      const size_t k = static_cast<size_t>(i - 1);
      ASSERT_EQ(D::TXV(i, 1), e.x[k]) << f.file << " point " << i;
      ASSERT_EQ(D::Y(i, 1), e.y[k]) << f.file << " point " << i;
      ASSERT_EQ(D::VAR(i, 1), e.var[k]) << f.file << " point " << i;
      ASSERT_EQ(D::IWW(i, 1), 1) << f.file << " point " << i;
    }
    // The reader sets one position past the last point, by repeating the last step: with 10.00 and
    // 10.02 at the end it is 2 * 10.02 - 10.00 = 10.04. The arrays therefore need room for NPTS +
    // 1 positions, and the formula here needs two points.
    EXPECT_FLOAT_EQ(D::TXV(p.NPTS + 1, 1), 2.0f * e.x.back() - e.x[e.x.size() - 2]) << f.file;
    // Closed before the file is read back, so that what was written to the unit is in the file
    // when its lines are counted.
    vx::rt::close(2);
    // Only the scan layouts write the DATT record.
    const std::vector<std::string> rpa = file_lines("job.rpa");
    EXPECT_EQ(rpa.size(), std::abs(f.ins) == 4 ? 1u : 0u) << f.file;
  }
}

// Only blanks separate items: "1,2,3" is one item, and the tab in "1\t2 3" joins 1 and 2 into one,
// giving 2. Runs of blanks and blanks at either end add nothing, yet an empty text still counts as
// 1.
TEST(Read_Panalytical, CountBlankItems) {
  const std::pair<const char*, int> cases[] = {{"   1.0 2.0  3.0", 3}, {"", 1},      {"1,2,3", 1}, {"x", 1},
                                               {"1\t2 3", 2},          {" a  b ", 2}};
  for (const auto& [text, count] : cases) EXPECT_EQ(PD::detail::Count_Blank_Items(text), count) << text;
}

TEST(Read_Panalytical, TheExtensionChoosesTheReader) {
  // Two points, one line split by a comma and one by blanks, with no angle range in the heading.
  // The same text serves the refused extensions below, so there the extension alone makes the
  // difference.
  const std::string csv = "No. of points,2\n[Scan points]\nAngle,Intensity\n20.02,153\n20.04  0\n";
  for (const char* ext : {".csv", ".CSV", ".Csv", ".CSv"}) {
    Job job("ext");
    ASSERT_FALSE(read_text(job, std::string("pat") + ext, csv, 13).has_value()) << ext;
    EXPECT_EQ(RD::Pattern(1).NPTS, 2) << ext;
    EXPECT_FLOAT_EQ(D::TXV(1, 1), 20.02f);
    EXPECT_FLOAT_EQ(D::Y(1, 1), 153.0f);
    // The variance of a count is the count itself, but never below 1: 153 gives 153, and the count
    // of 0 in the second point gives 1.
    EXPECT_FLOAT_EQ(D::VAR(1, 1), 153.0f);
    EXPECT_FLOAT_EQ(D::TXV(2, 1), 20.04f);  // blank-separated as well
    EXPECT_FLOAT_EQ(D::Y(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(D::VAR(2, 1), 1.0f);
    EXPECT_EQ(RD::Pattern(1).Step_Constant, 0);
    const std::vector<std::string> listing = job.listing();
    // Guards the fixed indexes below; a shorter listing would be read past its end.
    ASSERT_GE(listing.size(), 7u);
    EXPECT_EQ(listing[3], "      Data from PANalytical formats");
    EXPECT_EQ(listing[4], std::string("      Extension:  ") + ext + "  ");
  }
  // Any other mixture of case names no format: nothing is read, and the run stops instead of going on.
  for (const char* ext : {".cSV", ".xRDML", ".dat"}) {
    Job job("ext_bad");
    const std::optional<int> code = read_text(job, std::string("pat") + ext, csv, 13);
    ASSERT_TRUE(code.has_value()) << ext;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), (std::vector<std::string>{
                                " => No PANalytical format has the extension: " + std::string(ext), Read_Error}))
        << ext;
    // The arrays still hold zeros, so the refusal came before a point was stored.
    EXPECT_EQ(D::Y(1, 1), 0.0f);
  }
}

TEST(Read_Udf_Data, PointsOfTheRangeAndTheListing) {
  const Expected e = expected_of("scan_10_80.udf");
  EXPECT_EQ(e.integer("npts"), 3501);
  // At eight counts a line, 3501 counts fill 437 lines with 3496 of them and leave five for one
  // more line; the nine are the heading lines.
  EXPECT_EQ(file_lines(formats_dir() + "scan_10_80.udf").size(), 9u + 437u + 1u);
  // 0.03 gives 2333.33 + 1.2 points: 2334.
  std::string udf = "DataAngleRange,  10.0000,  80.0000,/\nScanStepSize,    0.030,/\nRawScan\n";
  // Writes eight counts of width 8 a line, each followed by a comma. 2334 is 291 * 8 + 6, so the
  // inner limit ends the last line after six. The counts run from 100 to 106 in a cycle, so a
  // shift by one point shows.
  for (int k = 0; k < 2334; k += 8) {
    for (int c = k; c < std::min(k + 8, 2334); ++c) udf += vx::rt::sformat("(i8)", 100 + c % 7) + ",";
    udf += "\n";
  }
  Job job("udf");
  ASSERT_FALSE(read_text(job, "pat.udf", "SampleIdent,NaCl ,/\nLabdaAlpha1,  1.54060,/\n" + udf, 13).has_value())
      << join_lines(job.screen());
  EXPECT_EQ(RD::Pattern(1).NPTS, 2334);
  // 2333 % 7 is 2, so the last point must hold 102; an error in the number of points or in the
  // line breaks would bring another value here.
  EXPECT_FLOAT_EQ(D::Y(2334, 1), static_cast<float>(100 + 2333 % 7));
  EXPECT_FLOAT_EQ(D::TXV(2334, 1), 10.0f + 2333.0f * 0.03f);
  const std::vector<std::string> listing = job.listing();
  // Takes the seven lines after the first five of the listing. The sample line keeps its trailing
  // " ,/" as it stands in the file, while the wavelength, the range and the step are read as
  // numbers and printed again.
  const std::vector<std::string> head(listing.begin() + 5, listing.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::string>{"", " => Reading a profile DATA file in format: PANalytical-UDF",
                                            " -> Sample Identification: NaCl ,/", " -> K-Alpha1 wavelength:    1.54060",
                                            " -> Data angle range:   10.00000  80.00000",
                                            " -> Scan step size:   0.030000", " -> No. of points:  2334"}));
}

TEST(Read_Udf_Data, ShortAndBadFiles) {
  // The range of 0.45 at a step of 0.05 gives 9 + 1.2, cut to 10 points, which is the second count
  // in the warning below.
  const std::string head = "DataAngleRange,  10.0000,  10.4500,/\nScanStepSize,    0.050,/\nRawScan\n";
  {
    // Ten points declared, a file of nine: the points read, with both counts on the listing.
    Job job("udf_short");
    ASSERT_FALSE(read_text(job, "pat.udf", head + "1,2,3,4,5,6,7,8,\n       9,/\n", 13).has_value());
    // The second line owes two counts and holds one before its slash. That 9 is not kept, so the
    // pattern ends with the first full line.
    EXPECT_EQ(RD::Pattern(1).NPTS, 8);
    const std::vector<std::string> l = job.listing();
    EXPECT_NE(std::find(l.begin(), l.end(), " => Warning: the file holds       8 of its      10 points"), l.end());
  }
  // In order: no RawScan line before the end of the file, a step of 0, counts without a range or
  // step before them, and a range from 10 to 10. The last one gives 0 + 1.2, cut to a single
  // point, and a pattern needs at least two.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"SampleIdent,x ,/\n", {" =>  Error reading a profile UDF-DATA file: end of file!", " =>  Program interrupted"}},
      {"DataAngleRange,  10.0,  20.0,/\nScanStepSize,  0.0,/\nRawScan\n", {Read_Error}},
      {"RawScan\n1,2\n", {Read_Error}},
      {"DataAngleRange,  10.0,  10.0,/\nScanStepSize,  0.05,/\nRawScan\n       1,/\n", {Read_Error}},
  };
  for (const auto& [content, screen] : cases) {
    Job job("udf_bad");
    const std::optional<int> code = read_text(job, "pat.udf", content, 13);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), screen) << content;
  }
  // Room for 100 points against 201 from the heading (10 / 0.05 + 1.2, cut). The file holds no
  // counts, so the stop must come from the heading, before a count is stored.
  Job job("udf_many", 100);
  const std::optional<int> code =
      read_text(job, "pat.udf", "DataAngleRange,  10.0,  20.0,/\nScanStepSize,  0.05,/\nRawScan\n", 13);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(job.screen().back(), " =>  Too many points");
}

// Both patterns name the same file. The reader leaves it open after the first, and the second must
// still get the counts from the beginning, not from where the first read stopped.
TEST(Read_Xrdml_Data, KeptOpenTheFileIsReadAgainFromItsStart) {
  const Expected e = expected_of("two_scans.xrdml");
  // The job has room for 7000 points in each of two patterns; the shorter forms elsewhere use one
  // pattern.
  Job job("xrdml_twice", 7000, 2);
  job.name(1, formats_dir() + "two_scans", ".xrdml", 13);
  job.name(2, formats_dir() + "two_scans", ".xrdml", 13);
  ASSERT_FALSE(job.read(1).has_value()) << join_lines(job.screen());
  // Keep_Open is set while the next pattern uses the same file. Once the second and last pattern
  // is read the unit must be closed, as the check after it shows.
  EXPECT_TRUE(PD::Keep_Open);
  ASSERT_FALSE(job.read(2).has_value()) << join_lines(job.screen());
  EXPECT_FALSE(vx::rt::is_open(PD::Data_Unit));
  // Pattern 1 is compared again after the second read, so this also shows that reading pattern 2
  // did not disturb the columns of pattern 1.
  for (int n : {1, 2}) {
    ASSERT_EQ(RD::Pattern(n).NPTS, e.integer("npts"));
    for (int i = 1; i <= RD::Pattern(n).NPTS; ++i)
      ASSERT_EQ(D::Y(i, n), e.y[static_cast<size_t>(i - 1)]) << n << " " << i;
  }
}

TEST(Read_Xrdml_Data, RangeAndBadFiles) {
  const std::string pos = "<positions axis=\"2Theta\" unit=\"deg\">\n";
  auto scan = [](const std::string& counts) { return "<intensities unit=\"counts\">" + counts + "</intensities>\n"; };
  {
    std::string counts;
    // Builds 4001 counts running 0 to 8 over and over, with a blank between them but none before
    // the first. The number of points is not written in the file, so it has to come from counting
    // these items.
    for (int i = 0; i < 4001; ++i) counts.append(i ? " " : "").append(std::to_string(i % 9));
    Job job("xrdml_step");
    ASSERT_FALSE(read_text(job, "pat.xrdml",
                           pos + "<startPosition>5</startPosition>\n<endPosition>85</endPosition>\n" + scan(counts), 13)
                     .has_value())
        << join_lines(job.screen());
    EXPECT_EQ(RD::Pattern(1).NPTS, 4001);
    // The step is derived from the two positions and the number of counts: (85 - 5) / (4001 - 1) =
    // 0.02.
    EXPECT_FLOAT_EQ(RD::Pattern(1).Step, 0.02f);
    EXPECT_FLOAT_EQ(D::VAR(1, 1), 1.0f);  // a count of 0
  }
  const std::string range = pos + "<startPosition>10</startPosition>\n<endPosition>10.1</endPosition>\n";
  const std::string interrupted = " =>  Program interrupted";
  // The first cases add one element at a time, and the message names the first one that is
  // missing. Two scans are added point by point, so "4 5" after "1 2 3" stops the run. A scan of a
  // single count is refused, and so is a start position that is not a number.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"<xml/>\n",
       {" =>  Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength", interrupted}},
      {pos, {" =>  Error reading a profile XRDML-DATA file: <startPosition> string not found!", interrupted}},
      {pos + "<startPosition>1</startPosition>\n",
       {" =>  Error reading a profile XRDML-DATA file: <endPosition> string not found!", interrupted}},
      {range,
       {" =>  Error reading a profile XRDML-DATA file: <intensities unit=\"counts\"> string not found!", interrupted}},
      // A scan after the end of the measurement is not counted, and so not stored.
      {range + "</xrdMeasurement>\n" + scan("1 2 3"),
       {" =>  Error reading a profile XRDML-DATA file: <intensities unit=\"counts\"> string not found!", interrupted}},
      {range + scan("1 2 3") + scan("4 5"),
       {" =>  Error reading a profile XRDML-DATA file: error reading the intensities", interrupted}},
      {range + scan("7"), {Read_Error}},
      {pos + "<startPosition>x</startPosition>\n", {Read_Error}},
  };
  for (const auto& [content, screen] : cases) {
    Job job("xrdml_bad");
    const std::optional<int> code = read_text(job, "pat.xrdml", content, 13);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), screen) << content;
  }
  // Room for two points and a scan of three. The start and end positions are valid, so only the
  // number of counts can cause the stop.
  Job job("xrdml_many", 2);
  ASSERT_TRUE(read_text(job, "pat.xrdml", range + scan("1 2 3"), 13).has_value());
  EXPECT_EQ(job.screen().back(), " =>  Too many points");
}

TEST(Read_Csv_Data, ShortAndBadFiles) {
  const std::string head = "Data angle range,10.0,10.2\nNo. of points,5\n[Scan points]\nAngle,Intensity\n";
  {
    // A file that ends before its points keeps those read; the listing gives both counts.
    Job job("csv_short");
    ASSERT_FALSE(read_text(job, "pat.csv", head + "10.0,1\n10.05,2\n10.1,3\n", 13).has_value());
    EXPECT_EQ(RD::Pattern(1).NPTS, 3);
    // The last angle is that of the last point read, 10.1, and not the 10.2 of the heading, so the
    // range agrees with the points kept.
    EXPECT_FLOAT_EQ(RD::Pattern(1).Thmax, 10.1f);
    const std::vector<std::string> l = job.listing();
    EXPECT_NE(std::find(l.begin(), l.end(), " => Warning: the file holds       3 of its       5 points"), l.end());
  }
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"Title 1,x\nNo. of points,5\n",
       {" =>  Error reading a profile CSV-DATA file: end of file!", " =>  Program interrupted"}},
      {"Data angle range,ten,20\n", {Read_Error}},
      {head + "10.0,1\n", {Read_Error}},
      {"No. of points,0\n[Scan points]\n", {Read_Error}},
      // A count that does not read is refused at its line, never taken as the end of the data.
      {head + "10.0,1\n10.05,2\n10.1,3\n10.15,x\n", {" => Data file pat.csv, line 8: the count \"x\" is not a number"}},
  };
  for (const auto& [content, screen] : cases) {
    Job job("csv_bad");
    const std::optional<int> code = read_text(job, "pat.csv", content, 13);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), screen) << content;
  }
  // The heading announces five points and there is room for four. No point follows it, so the
  // announced number alone must stop the run.
  Job job("csv_many", 4);
  ASSERT_TRUE(read_text(job, "pat.csv", head, 13).has_value());
  EXPECT_EQ(job.screen().back(), " =>  Too many points");
}

TEST(Read_Jcp_Data, RecordsAndTheirCount) {
  // Writes one record: the angle of its first intensity in nine columns and a blank, then the
  // intensities in eleven columns each. The other angles of a record are not in the file and
  // follow from DELTAX.
  auto record = [](float x, std::vector<float> y) {
    std::string s = vx::rt::sformat("(f9.3,1x)", x);
    for (float v : y) s += vx::rt::sformat("(f11.3)", v);
    return s + "\n";
  };
  const std::string head = "## DELTAX= 0.02\n## FIRSTX= 10\n## LASTX=10.16\n";
  {
    // Eight points: the second record holds three of them and two spare fields.
    Job job("jcp");
    // A mark to find again after the read: it stays because the LASTX line, written without a
    // blank after its equals sign, is not recognised.
    RD::Pattern(1).Thmax = -1.0f;
    ASSERT_FALSE(read_text(job, "pat.jcp",
                           head + "## NPOINTS= 8\n## XYDATA= X++<Y..Y>\n" + record(10.0f, {1, 2, 3, 4, 5}) +
                               record(10.1f, {6, 7, 0, 99, 99}) + "## END=\n",
                           13)
                     .has_value())
        << join_lines(job.screen());
    EXPECT_EQ(RD::Pattern(1).NPTS, 8);
    EXPECT_FLOAT_EQ(RD::Pattern(1).Thmax, -1.0f);  // "LASTX=" without its blank is not the last angle
    // Record two starts at 10 + 5 * 0.02 = 10.1, so its third intensity, point 8, lies at 10.14.
    // The announced number of points ends the reading there, in the middle of the record.
    const float x[] = {10.0f, 10.02f, 10.04f, 10.06f, 10.08f, 10.1f, 10.12f, 10.14f};
    for (int i = 1; i <= 8; ++i) EXPECT_FLOAT_EQ(D::TXV(i, 1), x[i - 1]) << i;
    EXPECT_FLOAT_EQ(D::Y(8, 1), 0.0f);
    EXPECT_FLOAT_EQ(D::VAR(8, 1), 1.0f);
    // The 99 in the next field must not reach the arrays, so the place after the last point is
    // still 0.
    EXPECT_FLOAT_EQ(D::Y(9, 1), 0.0f);  // the spare fields have no point
  }
  {
    // A block that ends before its count: the end keyword is read as a heading line.
    Job job("jcp_short");
    ASSERT_FALSE(
        read_text(job, "pat.jcp",
                  head + "## NPOINTS= 12\n## XYDATA= X++<Y..Y>\n" + record(10.0f, {1, 2, 3, 4, 5}) + "## END=\n", 13)
            .has_value());
    EXPECT_EQ(RD::Pattern(1).NPTS, 5);
    const std::vector<std::string> l = job.listing();
    EXPECT_NE(std::find(l.begin(), l.end(), " => Warning: the file holds       5 of its      12 points"), l.end());
  }
  // The END line is required: a file whose five points are complete but which lacks it is an
  // end-of-file error. An END line before the data leaves no points and is refused with the
  // general message.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {head + "## NPOINTS= 5\n## XYDATA= X++<Y..Y>\n" + record(10.0f, {1, 2, 3, 4, 5}),
       {" =>  Error reading a profile JCP-DATA file: end of file!", " =>  Program interrupted"}},
      {head + "## END=\n", {Read_Error}},
  };
  for (const auto& [content, screen] : cases) {
    Job job("jcp_bad");
    const std::optional<int> code = read_text(job, "pat.jcp", content, 13);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), screen) << content;
  }
}

TEST(Read_Uxd_Data, KeywordsAndSeparators) {
  // One keyword or separator rule: y holds the intensities expected after any scaling, and its
  // length is also the number of points expected.
  struct Case {
    const char* what;
    std::string content;
    std::vector<float> y;
    float thmin;
  };
  const std::string head = "_START = 10.0\n_STEPSIZE = 0.02\n_STEPTIME = 2.0\n";
  // The first case gives 150.5 * 2.0 = 301, as _2THETACPS is multiplied by _STEPTIME; _CPS is not.
  // With 2THETA keywords the first item of a line is an angle and no intensity. The first data
  // line sets how many items are taken from a line, so the 7 in "4,5,6,7" after "1,2,3" is left
  // out.
  const Case cases[] = {
      {"counts per second with the angle", head + "_2THETACPS\n10.00 150.5\n10.02 0\n", {301.0f, 0.0f}, 10.0f},
      {"_CPS takes the counts as they stand", head + "_CPS\n150.5 3\n", {150.5f, 3.0f}, 10.0f},
      {"semicolons with the angle", head + "_2THETACOUNTS\n10.0;5;6\n10.04;7;8\n", {5, 6, 7, 8}, 10.0f},
      {"commas without the angle", head + "_COUNTS\n1,2,3\n4,5,6,7\n", {1, 2, 3, 4, 5, 6}, 10.0f},
      {"a key with = drops one line", head + "_COUNTS = 3\n; counts\n7 8 9\n", {7, 8, 9}, 10.0f},
      {"2THETA and a blank is the start", "2THETA = 20\n_STEPSIZE = 0.1\n_COUNTS\n1 2\n", {1, 2}, 20.0f},
      {"2THETA= is not", "_START = 5\n2THETA= 20\n_STEPSIZE = 0.1\n_COUNTS\n1 2\n", {1, 2}, 5.0f},
      {"a blank line ends the data", head + "_COUNTS\n1 2 3\n\n5 6\n", {1, 2, 3}, 10.0f},
      {"a keyword line ends the data", head + "_COUNTS\n1 2 3\n_END\n5 6\n", {1, 2, 3}, 10.0f},
  };
  for (const Case& c : cases) {
    Job job("uxd");
    ASSERT_FALSE(read_text(job, "pat.uxd", c.content, 9).has_value()) << c.what << "\n" << join_lines(job.screen());
    const RD::Pattern_Record& p = RD::Pattern(1);
    ASSERT_EQ(p.NPTS, static_cast<int>(c.y.size())) << c.what;
    EXPECT_FLOAT_EQ(p.Thmin, c.thmin) << c.what;
    // The end angle follows from the start, the step and the number of points found; the angles
    // written on the data lines play no part.
    EXPECT_FLOAT_EQ(p.Thmax, p.Thmin + static_cast<float>(p.NPTS - 1) * p.Step) << c.what;
    for (int i = 1; i <= p.NPTS; ++i) {
      EXPECT_FLOAT_EQ(D::Y(i, 1), c.y[static_cast<size_t>(i - 1)]) << c.what << " " << i;
      // The variance is the stored intensity, after scaling, with 1 as its least value: 301 stays
      // 301, and 0 becomes 1.
      EXPECT_FLOAT_EQ(D::VAR(i, 1), std::max(c.y[static_cast<size_t>(i - 1)], 1.0f)) << c.what << " " << i;
    }
  }
}

TEST(Read_Uxd_Data, BadFilesStopWithTheirMessage) {
  const std::string uxd_error = " =>  Error on Socabim UXD Intensity file, check your instr parameter!";
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"_START = 10\n", {uxd_error}},
      {"_START = 10\n_COUNTS = 1\n", {uxd_error}},
      {"_START = 10\n_COUNTS\n", {uxd_error}},
      {"_START = ten\n", {uxd_error}},
      {"_START = 10\n_STEPSIZE = 1\n_2THETACPS\n1 2\n2 3\n",
       {" => _2THETACPS data without a _STEPTIME line", uxd_error}},
      {"_START = 10\n_STEPSIZE = 1\n_COUNTS\n5\n", {Read_Error}},
      // A data line that does not read is refused at its line, never taken as the end of the data.
      {"_START = 10\n_STEPSIZE = 1\n_COUNTS\n1 2 3\n4 x\n5 6\n",
       {" => Data file pat.uxd, line 5: the count \"x\" is not a number"}},
      {"_START = 10\n_STEPSIZE = 1\n_2THETACOUNTS\n10;5\n11;?\n",
       {" => Data file pat.uxd, line 5: the count \"?\" is not a number"}},
  };
  for (const auto& [content, screen] : cases) {
    Job job("uxd_bad");
    const std::optional<int> code = read_text(job, "pat.uxd", content, 9);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), screen) << content;
  }
  // The step count is checked as soon as it is read, and so is every point beyond the room.
  for (const std::string content : {"_STEPCOUNT = 5\n_COUNTS\n1 2 3\n", "_STEPCOUNT = 3\n_COUNTS\n1 2 3 4 5\n"}) {
    Job job("uxd_many", 4);
    ASSERT_TRUE(read_text(job, "pat.uxd", content, 9).has_value()) << content;
    EXPECT_EQ(job.screen().back(), " =>  Too many points") << content;
    EXPECT_EQ(D::Y(4, 1), content[13] == '5' ? 0.0f : 4.0f) << content;
  }
}

TEST(Read_Synchrotron, DatedBlocks) {
  // Two column layouts: OCT85 and FEB86 have the count and then the monitor after 24 columns,
  // while AUG86 has the monitor first and then the count after 51. Mixing them up would divide the
  // wrong way round.
  auto data = [](float c, float m) { return std::string(24, ' ') + vx::rt::sformat("(f7.0,1x,f7.0)", c, m) + "\n"; };
  auto aug = [](float c, float m) { return std::string(51, ' ') + vx::rt::sformat("(f10.0,1x,f10.0)", m, c) + "\n"; };
  // The first number of this line is the number of blocks. The block line then gives start, step,
  // end, counting time and monitor offset: from 10 to 10.1 in steps of 0.1 makes two points.
  const std::string line2 = vx::rt::sformat("(i8,f8.0,f10.0)", 1, 1.0f, 0.0f) + "\n";
  const std::string block = vx::rt::sformat("(6f8.3)", 10.0f, 0.1f, 10.1f, 1.0f, 0.0f, 0.0f) + "\n";
  for (const std::string date : {"OCT85", "FEB86", "AUG86"}) {
    Job job("blocks");
    const bool aug86 = date == "AUG86";
    const std::string lines = aug86 ? aug(1000, 1) + aug(0, 1) : data(1000, 1) + data(0, 1);
    ASSERT_FALSE(read_text(job, "pat.dat", date + "title\n" + line2 + block + lines, -4).has_value())
        << date << join_lines(job.screen());
    // 1000 counts in a counting time of 1: the rate corrected for the dead time.
    EXPECT_NEAR(D::Y(1, 1), 1002.468f, 1e-3f) << date;
    EXPECT_FLOAT_EQ(D::Y(2, 1), 1.0f) << date;  // an intensity below 0.01
    EXPECT_EQ(RD::Pattern(1).NPTS, 2);
  }
  // Each case spoils one thing: the date code, the monitor (2 against an offset of 2, a difference
  // of 0), the step and the counting time. The last two files end after the block line, so those
  // values must be checked before the data are read.
  const std::pair<std::string, std::string> cases[] = {
      {"JAN87title\n" + line2 + block + data(1, 2) + data(1, 2), " => Unknown date code of the scan file: JAN87"},
      {"OCT85title\n" + line2 + vx::rt::sformat("(6f8.3)", 10.0f, 0.1f, 10.1f, 1.0f, 2.0f, 0.0f) + "\n" + data(1, 2) +
           data(1, 3),
       " => A monitor count equal to the monitor offset"},
      {"OCT85title\n" + line2 + vx::rt::sformat("(6f8.3)", 10.0f, 0.0f, 10.1f, 1.0f, 0.0f, 0.0f) + "\n",
       " => The scan step is not above 0"},
      {"OCT85title\n" + line2 + vx::rt::sformat("(6f8.3)", 10.0f, 0.1f, 10.1f, 0.0f, 0.0f, 0.0f) + "\n",
       " => The counting time of a scan block is not above 0"},
  };
  for (const auto& [content, why] : cases) {
    Job job("blocks_bad");
    const std::optional<int> code = read_text(job, "pat.dat", content, -4);
    ASSERT_TRUE(code.has_value()) << content;
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(job.screen(), (std::vector<std::string>{why, Read_Error})) << content;
  }
  // A file of 0 blocks leaves no points and gets only the general message, with no reason before
  // it.
  Job job("blocks_none");
  ASSERT_TRUE(read_text(job, "pat.dat", "OCT85t\n" + vx::rt::sformat("(i8,f8.0,f10.0)", 0, 1.0f, 0.0f) + "\n", -4));
  EXPECT_EQ(job.screen(), std::vector<std::string>{Read_Error});
  // Room for one point and a block of two. No data lines follow, so the range of the block is what
  // stops the run.
  Job many("blocks_many", 1);
  ASSERT_TRUE(read_text(many, "pat.dat", "OCT85t\n" + line2 + block, -4).has_value());
  EXPECT_EQ(many.screen().back(), " =>  Too many points");
}

TEST(Read_Synchrotron, CountAndDeviationPairs) {
  // Writes one line of values in eight columns each: a line of counts without decimals is followed
  // by its line of deviations with one decimal.
  auto tens = [](std::vector<float> v, const char* f) {
    std::string s;
    for (float x : v) s += vx::rt::sformat(f, x);
    return s + "\n";
  };
  {
    Job job("pairs");
    // Lines starting with an exclamation mark are skipped, also with blanks before it. The range
    // line holds start, step and end: 10, 10.5, 11 and 11.5 are four points, so six fields of each
    // line are left over.
    const std::string content = "! comment\n  ! another\n10 0.5 11.5\n" +
                                tens({5, 0, 0, 7, 0, 0, 0, 0, 0, 0}, "(f8.0)") +
                                tens({2, 0, 3, 4, 0, 0, 0, 0, 0, 0}, "(f8.1)");
    ASSERT_FALSE(read_text(job, "pat.dat", content, 4).has_value()) << join_lines(job.screen());
    EXPECT_EQ(RD::Pattern(1).NPTS, 4);
    // A count of 0 takes over the count before it, so 5 0 0 7 becomes 5 5 5 7. The variance is the
    // deviation squared, and a deviation of 0 gives 1: 2 0 3 4 becomes 4 1 9 16.
    const float y[] = {5, 5, 5, 7}, var[] = {4, 1, 9, 16};
    for (int i = 1; i <= 4; ++i) {
      EXPECT_FLOAT_EQ(D::Y(i, 1), y[i - 1]) << i;
      EXPECT_FLOAT_EQ(D::VAR(i, 1), var[i - 1]) << i;
    }
    // Cnorm is the mean of variance over intensity, taken after the zeros are replaced: (0.8 + 0.2
    // + 1.8 + 2.286) / 4, about 1.271.
    EXPECT_FLOAT_EQ(RD::Pattern(1).Cnorm, (4.0f / 5 + 1.0f / 5 + 9.0f / 5 + 16.0f / 7) / 4);
    EXPECT_FLOAT_EQ(D::Y(5, 1), 0.0f);
  }
  // 100 points need eleven pairs of lines, 95 ten.
  const std::vector<float> ones(10, 1.0f);
  std::string ten_pairs;
  for (int l = 0; l < 10; ++l) ten_pairs += tens(ones, "(f8.0)") + tens(ones, "(f8.1)");
  // The number of pairs needed is n / 10 + 1 in whole numbers: 95 gives 10 and 100 gives 11. Ten
  // pairs hold exactly 100 values, yet the reader asks for one more pair and the run stops.
  for (const auto& [range, reads] : {std::pair<std::string, bool>{"1 1 95\n", true}, {"1 1 100\n", false}}) {
    Job job("pairs_count");
    const std::optional<int> code = read_text(job, "pat.dat", range + ten_pairs, 4);
    EXPECT_EQ(code.has_value(), !reads) << range;
    if (reads) {
      EXPECT_EQ(RD::Pattern(1).NPTS, 95);
    }
  }
  // A first count of 0 has no count before it to take over, so it is refused instead of replaced.
  Job job("pairs_zero");
  ASSERT_TRUE(read_text(job, "pat.dat", "1 1 3\n" + tens({0, 1, 1}, "(f8.0)") + tens({1, 1, 1}, "(f8.1)"), 4));
  EXPECT_EQ(job.screen(), (std::vector<std::string>{" => The first count of the scan is 0", Read_Error}));
}

// Every fixture cut at every line boundary, and inside its last line kept: a clean stop with status 1, or a
// pattern whose points are the whole file's first points. The fixtures run in parts side by side, fixture n in part
// n mod Cut_Slices.
constexpr int Cut_Slices = 4;
// The parameter is the remainder that picks the fixtures of a part, from 0 to Cut_Slices - 1.
class Read_Profile_Data_Cuts : public ::testing::TestWithParam<int> {};

TEST_P(Read_Profile_Data_Cuts, TruncatedVendorFilesStopCleanlyOrKeepTheFirstPoints) {
  int index = 0;
  for (const Fixture& f : Fixtures) {
    // The index rises before a fixture can be passed over, so each fixture falls to exactly one
    // part: part 0 takes fixtures 0, 4 and 8, part 1 takes 1 and 5.
    if (index++ % Cut_Slices != GetParam()) continue;
    const std::string file = f.file;
    if (file.rfind("nacl_n", 0) == 0) continue;  // the same layout as a smaller fixture
    // Cut XRDML files can lose a scan of the sum: only the clean outcome is checked.
    const bool derived = ext_of(file) == ".xrdml";
    const std::vector<std::string> lines = file_lines(formats_dir() + file);
    const std::string cut_name = "cut" + ext_of(file);
    std::vector<float> x_full, y_full, var_full;
    {
      // The uncut file goes through the same reader under the same name as the cuts, so the points
      // can be compared exactly, with no rounding between two sources.
      Job job("sweep_full");
      ASSERT_FALSE(read_text(job, cut_name, join_lines(lines), f.ins).has_value()) << file;
      for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
        x_full.push_back(D::TXV(i, 1));
        y_full.push_back(D::Y(i, 1));
        var_full.push_back(D::VAR(i, 1));
      }
    }
    // One job serves the cuts of a fixture, so state left by one cut has to be put back by hand
    // before the next.
    Job job("sweep");
    size_t screen_lines = 0;
    // k is the number of lines kept, from 0, an empty file, to the whole file.
    for (size_t k = 0; k <= lines.size(); ++k) {
      for (bool inside : {false, true}) {
        // A line can only be halved when there is one and it has two characters or more; half of a
        // single character would leave an empty line.
        if (inside && (k == 0 || lines[k - 1].size() < 2)) continue;
        std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k));
        if (inside) cut.back() = cut.back().substr(0, cut.back().size() / 2);
        // A stopped read may leave its file open and its error pending, and a good one leaves its
        // points. Without these steps the next cut could read the old file, or pass on points that
        // the cut before it stored.
        vx::rt::close(PD::Data_Unit);
        PD::Reset_Pattern_Data_Variables();
        FE::Init_Engine_Error();
        D::Clear_Run_Arrays();
        // The listing unit may have been closed by a stopped run; it is opened again only then, so
        // that a listing still open is not replaced.
        if (!vx::rt::is_open(7)) {
          vx::rt::OpenOptions o;
          o.status = "replace";
          o.action = "write";
          vx::rt::open(7, "job.out", o);
        }
        const std::optional<int> code = read_text(job, cut_name, join_lines(cut), f.ins);
        const std::string what = file + " cut after " + std::to_string(k) + (inside ? " lines and half" : " lines");
        if (code.has_value()) {
          EXPECT_EQ(*code, 1) << what;
          // The screen text gathers over the cuts of the job, so a stop is known to have given a
          // message only if there are more lines than after the stop before it.
          const size_t now = job.screen().size();
          EXPECT_GT(now, screen_lines) << what;
          screen_lines = now;
          continue;
        }
        const int npts = RD::Pattern(1).NPTS;
        // A read that goes through never leaves fewer than two points, whatever the cut.
        ASSERT_GE(npts, 2) << what;
        // A cut inside a line can leave part of a number, such as 15 of 153, which reads as a
        // valid but different count; so points are compared only for cuts between lines.
        if (derived || inside) continue;
        ASSERT_LE(static_cast<size_t>(npts), x_full.size()) << what;
        for (int i = 1; i <= npts; ++i) {
          const size_t j = static_cast<size_t>(i - 1);
          ASSERT_EQ(D::TXV(i, 1), x_full[j]) << what << " point " << i;
          ASSERT_EQ(D::Y(i, 1), y_full[j]) << what << " point " << i;
          ASSERT_EQ(D::VAR(i, 1), var_full[j]) << what << " point " << i;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, Read_Profile_Data_Cuts, ::testing::Range(0, Cut_Slices),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Names the parts part1 to part4, one above the parameter, which starts
                           // at 0.
                           return "part" + std::to_string(info.param + 1);
                         });

TEST(Read_Profile_Data, NaClAsGsasEsdConverges) {
  engine_test::expect_nacl_converges("gsas_convergence", 12, "nacl_n_gsas", "nacl_n_gsas.gsa");
}

TEST(Read_Profile_Data, NaClAsXrdmlConverges) {
  engine_test::expect_nacl_converges("xrdml_convergence", 13, "nacl_n_xrdml", "nacl_n_xrdml.xrdml");
}

// The time-of-flight range of the resolution file keeps the points inside it, only for a time-of-flight pattern.
TEST(Read_Profile_Data, TimeOfFlightRangeOfTheResolutionFile) {
  // The limits are written straight into the first entry of the resolution store, without a
  // resolution file being read. The store outlives the jobs, so it is reset at the end.
  auto& entry = Vardex_Test_Access::tables<Vardex_Resolution_File::Resolution_Store>().Entry(1);
  // Six heading lines, then ten points at 1000, 1010 and so on to 1090, each with intensity 5 and
  // sigma 1.
  std::string xy = "XYDATA\nt\nt\nt\nt\nt\n";
  for (int i = 0; i < 10; ++i) xy += std::to_string(1000 + 10 * i) + " 5 1\n";
  // Times of flight as written: the bank's Job is -1.
  std::string esd = "title\nBANK 1 10 2 CONST 1000 10 0 0 ESD\n";
  // Pairs of intensity and deviation, five a line, so the line ends after points 5 and 10: the ten
  // points and two lines that the BANK line announces.
  for (int i = 0; i < 10; ++i) esd += vx::rt::sformat("(2f8.2)", 5.0f, 1.0f) + (i % 5 == 4 ? "\n" : "");
  struct Case {
    const char* what;
    std::string file, content;
    int ins, uni;
    float lo, hi;
    int npts;
    float first, last;
  };
  // From 1025 to 1065 the points 1030 to 1060 remain, four of ten. An upper limit of 0 means none
  // for the X Y sigma reader, which keeps seven, whereas the GSAS reader then leaves the range out
  // and keeps ten. With Uni 0 the limits are not applied.
  const Case cases[] = {
      {"X Y sigma", "pat.dat", xy, 10, 1, 1025, 1065, 4, 1030, 1060},
      {"X Y sigma, lower limit only", "pat.dat", xy, 10, 1, 1025, 0, 7, 1030, 1090},
      {"X Y sigma on 2theta", "pat.dat", xy, 10, 0, 1025, 1065, 10, 1000, 1090},
      {"GSAS ESD", "pat.gsa", esd, 12, 1, 1025, 1065, 4, 1030, 1060},
      {"GSAS ESD, one limit", "pat.gsa", esd, 12, 1, 1025, 0, 10, 1000, 1090},
  };
  for (const Case& c : cases) {
    Job job("tof_range");
    RD::Pattern(1).Uni = c.uni;
    RD::Pattern(1).Job = -1;
    entry.Tof_Min = c.lo;
    entry.Tof_Max = c.hi;
    ASSERT_FALSE(read_text(job, c.file, c.content, c.ins).has_value()) << c.what << join_lines(job.screen());
    EXPECT_EQ(RD::Pattern(1).NPTS, c.npts) << c.what;
    EXPECT_FLOAT_EQ(D::TXV(1, 1), c.first) << c.what;
    EXPECT_FLOAT_EQ(D::TXV(c.npts, 1), c.last) << c.what;
    // The limits of the pattern follow the first and last points kept, 1030 and 1060, and not the
    // limits 1025 and 1065 that were asked for.
    EXPECT_FLOAT_EQ(RD::Pattern(1).Thmin, c.first) << c.what;
    EXPECT_FLOAT_EQ(RD::Pattern(1).Thmax, c.last) << c.what;
  }
  Vardex_Resolution_File::Reset_Resolution_Variables();
}

namespace {

// A group line and its intensities: 24 columns passed over, then up to eight fields of 12 columns a line.
std::string spr_group(int first, int last, const std::vector<float>& v, const std::vector<float>& y) {
  std::string s = "1 2 " + std::to_string(first) + " " + std::to_string(last);
  for (float x : v) s.append(" ").append(vx::rt::sformat("(f8.3)", x));
  s += "\n";
  for (size_t k = 0; k < y.size(); k += 8) {
    s += std::string(24, ' ');
    // The inner limit ends a short last line: three intensities give one line of three fields.
    for (size_t c = k; c < std::min(k + 8, y.size()); ++c) s += vx::rt::sformat("(f12.4)", y[c]);
    s += "\n";
  }
  return s;
}

std::vector<float> ramp(int n) {
  std::vector<float> y;
  for (int i = 1; i <= n; ++i) y.push_back(10.0f * static_cast<float>(i));
  return y;
}

}  // namespace

TEST(Read_Profile_Points_File, ThreeGroups) {
  {
    Job job("spr");
    // Groups of 20, 2 and 18 intensities (10, 20, ... each), the first two values 1.5 2, 2.5 4 and 3.5 6.
    write_file("three_groups.spr", engine_test::read_text(formats_dir() + "three_groups.spr"));
    ORVL_Text_Tools::Input_Error_Code = 0;  // as the control-file reader calls it: no error pending
    // The number goes both ways: 0 asks for the whole file and comes back as its count of
    // reflections, while a number above 0 limits the groups taken.
    int num_ref = 0;
    PP::Read_Profile_Points_File(1, "three_groups", num_ref);
    ASSERT_EQ(ORVL_Text_Tools::Input_Error_Code, 0);
    EXPECT_EQ(num_ref, 40);  // the file's count
    ASSERT_EQ(PP::Groups, 3);
    EXPECT_EQ(PP::Group[0].Count, 20);
    // Twenty intensities at eight a line need lines of 8, 8 and 4, so the last one, 20 * 10 = 200,
    // proves that the reading went on over the line ends.
    EXPECT_FLOAT_EQ(PP::Group[0].Intensities[19], 200.0f);  // the third line of the group
    EXPECT_FLOAT_EQ(PP::Group[2].Intensities[17], 180.0f);
    // The last reflection of the group, 20, counted from the end of arrays of MaxREFLX places,
    // with the final place as 1.
    EXPECT_EQ(PP::Group[0].Last_From_End, Vardex_Dimensions::MaxREFLX - 20 + 1);
    // 1.5 + 2.5 + 3.5 = 7.5 is a plain sum, while the second values are averaged: (2 + 4 + 6) / 3
    // = 4.
    EXPECT_FLOAT_EQ(PP::Sum_Value1, 7.5f);
    EXPECT_FLOAT_EQ(PP::Mean_Value2, 4.0f);
    // Fewer reflections taken into account: the groups beyond them are left out, and the mean of the second
    // value still divides by the file's count of groups.
    num_ref = 22;
    PP::Read_Profile_Points_File(1, "three_groups.spr", num_ref);
    EXPECT_EQ(PP::Groups, 2);
    EXPECT_FLOAT_EQ(PP::Sum_Value1, 4.0f);
    EXPECT_FLOAT_EQ(PP::Mean_Value2, 12.0f / 3.0f);
  }
  const std::string failed = " Error reading the profile intensity file: bad.spr";
  // An error in the heading names only the file, one in a group also names the group. Refused are
  // 0 groups, a group running from 5 to 4, nine intensities announced with one given, and values
  // that are not finite or too large.
  const std::pair<std::string, std::string> cases[] = {
      {"t\n0 10\n3\n4\n", failed},
      {"t\nx\n", failed},
      {"t\n1 10\n3\n4\n1 2 5 4 1 1 1 1 1\n", failed + ", group     1"},
      {"t\n2 10\n3\n4\n" + spr_group(1, 3, {1, 1, 1, 1, 1}, ramp(3)) + "1 2 x\n", failed + ", group     2"},
      {"t\n1 10\n3\n4\n1 2 1 9 1 1 1 1 1\n" + std::string(24, ' ') + "1.0\n", failed + ", group     1"},
      // A value or an intensity that is no finite number or beyond the fit (four implied decimals: -1e30 is -1e26).
      {"t\n1 10\n3\n4\n1 2 1 3 1 nan 1 1 1\n", failed + ", group     1: the value nan is not a finite number"},
      {"t\n2 10\n3\n4\n" + spr_group(1, 3, {1, 1, 1, 1, 1}, ramp(3)) + "1 2 4 5 1 1 1 1 -1e30\n",
       failed + ", group     2: the value -1e+30 is beyond the range of the fit"},
      {"t\n1 10\n3\n4\n1 2 1 2 1 1 1 1 1\n" + std::string(24, ' ') + "      1.0000       -1e30\n",
       failed + ", group     1: the intensity -1e+26 is beyond the range of the fit"},
  };
  for (const auto& [content, line] : cases) {
    Job job("spr_bad");
    write_file("bad.spr", content);
    int num_ref = 0;
    PP::Read_Profile_Points_File(1, "bad", num_ref);
    // This reader does not stop the run: it leaves code 100 and the text in the shared error lines
    // for its caller to act on. The groups read before the bad one are dropped too, so no partial
    // set remains.
    EXPECT_EQ(ORVL_Text_Tools::Input_Error_Code, 100) << content;
    EXPECT_EQ(ORVL_Text_Tools::Input_Error_Lines.lines(1).trimmed(), vx::rt::trim(line)) << content;
    EXPECT_EQ(PP::Groups, 0) << content;
  }
  // Only .spr counts as the extension, so "none.txt" is looked for as "none.txt.spr", and the
  // message gives the name that was tried.
  Job job("spr_missing");
  int num_ref = 0;
  PP::Read_Profile_Points_File(1, "none.txt", num_ref);
  EXPECT_EQ(ORVL_Text_Tools::Input_Error_Lines.lines(1).trimmed(),
            " Error reading the profile intensity file: none.txt.spr");
  // The code is shared by the whole program; left at 100 it would look like a pending error to
  // whatever runs next.
  ORVL_Text_Tools::Input_Error_Code = 0;
}

// A job with Ipr -2 names its profile-points file and runs, the file read as the annealing run will read it;
// with Ipr -1 the file is the job's own, which the run writes at its end.
TEST(Read_Profile_Points_File, NamedByTheControlFile) {
  struct Case {
    const char* ipr;
    const char* name_line;
    bool own;
  };
  // The file name line follows the flags only with -2. With -1 no line is added, and the name must
  // come from the job itself.
  for (const Case& c : {Case{"  -2", "!  File name of the *.spr file\nthree_groups\n", false}, Case{"  -1", "", true}}) {
    engine_test::Scratch_Folder folder{"spr_job"};
    std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n0.pcr");
    // The flag line is found by its exact text and its first four columns are swapped for the new
    // Ipr value; substr(4) keeps the other ten flags, and the name line goes in right after.
    const std::string flags = "   0   0   1   0   0   0   1   0   0   0   0\n";
    const size_t at = text.find(flags);
    // Without this stop, a control file whose flags differ would make replace throw on a position
    // that does not exist.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, flags.size(), c.ipr + flags.substr(4) + c.name_line);
    write_file("three_groups.spr", engine_test::read_text(formats_dir() + "three_groups.spr"));
    engine_test::set_up_job_text(text, "nacl_n0");
    EXPECT_EQ(RD::Pattern(1).Points_File.trimmed(), c.own ? "nacl_n0" : "three_groups") << c.ipr;
    engine_test::close_job();
    // Here the job is only set up and not run to its end, so its own file has not been written and
    // there is nothing to read.
    if (c.own) continue;
    int num_ref = 0;
    PP::Read_Profile_Points_File(1, RD::Pattern(1).Points_File.trimmed(), num_ref);
    EXPECT_EQ(ORVL_Text_Tools::Input_Error_Code, 0);
    EXPECT_EQ(PP::Groups, 3);
  }
}

// Codes outside the format table are the pattern reader's to refuse.
TEST(Read_Profile_Data, ACodeOutsideTheFormatTableIsInvalid) {
  // Code 15 stops the run with its own message alone, without the general read error that follows
  // other refusals, although the content would suit a simple format.
  Job job("invalid_code");
  EXPECT_EQ(read_text(job, "pat.dat", "10 1 12\n1 2 3\n", 15), std::optional<int>(1));
  EXPECT_EQ(job.screen(), std::vector<std::string>{" =>  Invalid INSTR parameter"});
}
