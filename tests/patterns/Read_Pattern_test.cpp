/*
 * Drives the general pattern reader, which picks a reader from a format word or a file extension,
 * and checks both the points and the descriptive fields it sets around them. Generated fixtures
 * come with a file of expected points, and these are compared bank by bank. Other tests write
 * small files to a work folder to reach one rule at a time, such as the choice of bank or the
 * split of a path. Errors are reported through module-wide variables, so each check of them refers
 * to the latest read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"
#include "rt/units.hpp"

namespace DP = ORVL_Diffraction_Patterns;
namespace fs = std::filesystem;
using pattern_test::Data;
using pattern_test::Near;
using pattern_test::Write_File;

namespace {

// Leading blanks stay in the text, which is why the expected messages begin with one.
std::string Err() { return DP::pattern_error_text.trimmed(); }

// Every fixture of the shared generator, read by its format word, gives the generator's points.
TEST(ReadPattern, EveryGeneratedFixtureGivesTheGeneratorsPoints) {
  // Counts the fixtures really compared, so that an empty folder or a build that skips most
  // readers cannot pass unnoticed.
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(Data(""))) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".expect") continue;
    // Removes the seven characters of ".expect", so scan.dat.expect leads to scan.dat.
    const std::string file = path.substr(0, path.size() - 7);
    const pattern_test::Expected e = pattern_test::Read_Expected(path);
    SCOPED_TRACE(file + " read as " + e.format);
    std::vector<DP::Diffraction_Pattern> got;
    if (e.format == "ISIS") {
      vx::rt::Vec<DP::Diffraction_Pattern> pats(7);
      // Goes in as the room in the list, 7 patterns, and comes back as the number of banks read.
      int n = 7;
      DP::Read_Multi_Patterns(file, pats, n, "ISIS");
      ASSERT_FALSE(DP::pattern_error) << Err();
      ASSERT_EQ(n, static_cast<int>(e.banks.size()));
      // The library's list starts at 1, while the vector and the expected banks start at 0.
      for (int b = 1; b <= n; ++b) got.push_back(pats(b));
    } else {
      DP::Diffraction_Pattern p;
      if (e.format == "DEFAULT") DP::Read_Pattern(file, p);
      else DP::Read_Pattern(file, p, e.format);
      // A reader this build does not have is passed over without being counted; any other error
      // fails the test.
      if (DP::pattern_error && Err().find("Not available in this build") != std::string::npos) continue;
      ASSERT_FALSE(DP::pattern_error) << Err();
      got.push_back(p);
    }
    ASSERT_EQ(got.size(), e.banks.size());
    for (std::size_t b = 0; b < got.size(); ++b) {
      const DP::Diffraction_Pattern& p = got[b];
      // Has to stop the test on a mismatch, because the loop uses npts to index the expected
      // points.
      ASSERT_EQ(p.npts, static_cast<int>(e.banks[b].size()));
      for (int i = 1; i <= p.npts; ++i) {
        const pattern_test::Point& q = e.banks[b][static_cast<std::size_t>(i - 1)];
        // Sigma is compared with the expected variance, which is what the reader returns unless
        // told otherwise.
        EXPECT_TRUE(Near(p.x(i), q.x) && Near(p.y(i), q.y) && Near(p.sigma(i), q.var))
            << "bank " << b + 1 << " point " << i << ": ours " << p.x(i) << " " << p.y(i) << " " << p.sigma(i)
            << ", expected " << q.x << " " << q.y << " " << q.var;
      }
    }
    ++seen;
  }
  EXPECT_GE(seen, 15);
}

// One row per format word: the code text, kind and texts Read_Pattern sets after the reader.
TEST(ReadPattern, FormatTableRows) {
  struct Row {
    const char* word;
    const char* fixture;
    const char* instrument;
    const char* kind;
    const char* scat_var;
    const char* x_label;
  };
  const char* tt = "2theta";
  const char* tl = "2theta(degrees)";
  // The code text quotes the word as the caller typed it, so v35 stays in lower case. Words can
  // share a number and still differ in kind, as GSAS and GSASTOF3 do under 12. ISIS and P8TX are
  // not words this call knows, so they fall back to the free format.
  const Row rows[] = {
      {"P8T", "p8t_pattern.dat", "  3  - P8T", "neutrons_cw", tt, tl},
      {"v35", "p8t_pattern.dat", "  3  - v35", "neutrons_cw", tt, tl},
      {"nls", "nls_pattern.dat", "  4  - nls", "xrays_cw", tt, tl},
      {"P83", "p83_pattern.dat", "  5  - P83", "neutrons_cw", tt, tl},
      {"H6R", "h6r_pattern.dat", "  6  - H6R", "neutrons_cw", tt, tl},
      {"W16", "h6r_pattern.dat", "  6  - W16", "neutrons_cw", tt, tl},
      {"OLDK3M", "old_k3m.dat", "  1  - OLDK3M", "neutrons_cw", tt, tl},
      {"HRPT", "dmc_pattern.dat", "  8  - HRPT", "neutrons_cw", tt, tl},
      {"SOCABIM", "free_pattern.dat", "  9  - SOCABIM", "xrays_cw", tt, tl},
      {"XYSIGMA", "xydata.xys", " 10  - XYSIGMA", "unknown", tt, ""},
      {"GSAS", "gsas_std_const.gsa", " 12  - GSAS", "constant_wavelength", tt, tl},
      {"GSASTOF3", "gsas_tof_banks.gsa", " 12  - GSASTOF3", "neutrons_tof", "TOF", "TOF(micro-seconds)"},
      {"PANALYTICAL", "free_pattern.dat", " 13  - PANALYTICAL", "xrays_cw", tt, tl},
      {"TIMEVARIABLE", "free_pattern.dat", " 11  - TIMEVARIABLE", "xrays_cw", tt, tl},
      {"ISIS", "free_pattern.dat", "  0  - Free format", "unknown", tt, tl},
      {"P8TX", "free_pattern.dat", "  0  - Free format", "unknown", tt, tl},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    DP::Diffraction_Pattern p;
    // The error flag is not checked here: some rows use a fixture of another format, and the
    // fields under test are set even when the reader fails.
    DP::Read_Pattern(Data(r.fixture), p, std::string_view(r.word));
    EXPECT_EQ(p.instrument.trimmed(), r.instrument);
    EXPECT_EQ(p.kind.trimmed(), r.kind);
    EXPECT_EQ(p.scat_var.trimmed(), r.scat_var);
    // An empty label in the table means that the label is not checked for that row.
    if (*r.x_label) {
      EXPECT_EQ(p.x_label.trimmed(), r.x_label);
    }
    // The four-letter comparison leaves out GSASTOF3 along with GSAS, as the step is checked only
    // for the remaining rows of known kind.
    if (std::string_view(r.kind) != "unknown" && std::string_view(r.word).substr(0, 4) != "GSAS" &&
        std::string_view(r.word) != "PANALYTICAL" && std::string_view(r.word) != "TIMEVARIABLE") {
      EXPECT_TRUE(p.constant_step);
    }
    EXPECT_EQ(p.file_name.trimmed(), r.fixture);
  }
}

TEST(ReadPattern, DefaultIsTheFreeFormat) {
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(Data("free_pattern.dat"), p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.instrument.trimmed(), "  0  - Free format");
  EXPECT_EQ(p.y_label.trimmed(), "Intensity (arb. units)");
  EXPECT_EQ(p.x_label.trimmed(), "2theta(degrees)");
  EXPECT_EQ(p.npts, 201);
  EXPECT_FLOAT_EQ(p.tsample, 295.5f);
}

TEST(ReadPattern, GsasBankFromTheFormatWord) {
  DP::Diffraction_Pattern p;
  // The bank number is what follows GSASTOF. A suffix that is not a number, or none at all,
  // selects bank 1; the digit 3 selects the bank that starts at 3000, and letter case does not
  // matter.
  DP::Read_Pattern(Data("gsas_tof_banks.gsa"), p, "GSASTOFX");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.kind.trimmed(), "neutrons_tof");
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);  // bank 1
  DP::Read_Pattern(Data("gsas_tof_banks.gsa"), p, "GSASTOF");
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
  DP::Read_Pattern(Data("gsas_tof_banks.gsa"), p, "gsastof3");
  EXPECT_FLOAT_EQ(p.xmin, 3000.0f);
  // A bank the file does not have is an error that names it, not a fallback to bank 1.
  DP::Read_Pattern(Data("gsas_tof_banks.gsa"), p, "GSASTOF5");
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(Err(), " Error in Intensity file, BANK number:  5 not found!");
  DP::Read_Pattern(Data("gsas_std_const.gsa"), p, "GSAS");
  EXPECT_EQ(p.kind.trimmed(), "constant_wavelength");
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
}

TEST(ReadPattern, GrOnlyByTheLowerCaseExtension) {
  const std::string text = pattern_test::Read_File(Data("pdf_sample.gr"));
  const std::string lower = Write_File("nickel.gr", text);
  const std::string upper = Write_File("nickel.GR", text);
  DP::Diffraction_Pattern p;
  // These marks show that the .gr branch leaves kind and instrument alone, although the format
  // word would normally set both.
  p.kind = "kept";
  p.instrument = "kept too";
  DP::Read_Pattern(lower, p, "XYSIGMA");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.kind.trimmed(), "kept");
  EXPECT_EQ(p.instrument.trimmed(), "kept too");
  EXPECT_EQ(p.scat_var.trimmed(), "Distance");
  EXPECT_EQ(p.title.trimmed(), "Nickel PDF");
  EXPECT_EQ(p.npts, 12);
  DP::Diffraction_Pattern q;
  // The text is the same but the extension is in capitals, so the format word decides and its row
  // fills the fields.
  DP::Read_Pattern(upper, q, "XYSIGMA");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(q.kind.trimmed(), "unknown");
  EXPECT_EQ(q.instrument.trimmed(), " 10  - XYSIGMA");
  EXPECT_EQ(q.scat_var.trimmed(), "2theta");
}

TEST(ReadPattern, FreeFormatScatteringVariableFromTheLastX) {
  auto file = [](const char* name, float last) {
    std::string text = std::string("100.0 1.0 ") + std::to_string(last) + "\n";
    // A range from 100 to 200 in steps of 1 needs 101 values. Rounding keeps a small
    // floating-point error from dropping the last one.
    const int n = static_cast<int>(std::lround(last - 100.0f)) + 1;
    for (int i = 0; i < n; ++i) text += "10\n";
    return Write_File(name, text);
  };
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(file("tof.dat", 200.0f), p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.scat_var.trimmed(), "TOF");
  EXPECT_EQ(p.x_label.trimmed(), "TOF(micro-seconds)");
  DP::Diffraction_Pattern q;
  // Exactly 180 still counts as an angle, while the last x of 200 above is taken as time of
  // flight.
  DP::Read_Pattern(file("angle.dat", 180.0f), q);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(q.scat_var.trimmed(), "2theta");
  EXPECT_EQ(q.x_label.trimmed(), "2theta(degrees)");
}

TEST(ReadPattern, NameAndFolder) {
  const std::string dir = pattern_test::Work_Dir().string();
  // On this platform a backslash is an ordinary character in a file name, so this makes one file
  // in the work folder. The reader nevertheless splits the name at the last backslash.
  const std::string win = Write_File("C:\\data\\run1.dat", pattern_test::Read_File(Data("free_pattern.dat")));
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(win, p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.file_name.trimmed(), "run1.dat");
  EXPECT_EQ(p.file_path.trimmed(), dir + "/C:\\data\\");
  DP::Read_Pattern(Data("free_pattern.dat"), p);
  EXPECT_EQ(p.file_path.trimmed(), std::string(VX_TEST_DATA_DIR) + "/patterns/");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  Write_File("run1.dat", pattern_test::Read_File(Data("free_pattern.dat")));
  DP::Read_Pattern("run1.dat", p);
  // The current folder belongs to the whole process, so it is restored before the assertion, which
  // could leave the test early.
  fs::current_path(here);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.file_name.trimmed(), "run1.dat");
  EXPECT_EQ(p.file_path.trimmed(), "./");
}

TEST(ReadPattern, MissingFileAndFailedReaderLeaveTheFileClosed) {
  DP::Diffraction_Pattern p;
  p.title = "unchanged";
  // The trailing blanks are not part of the name, as the message shows. A missing file is noticed
  // before the record is touched, so the title stays.
  DP::Read_Pattern("no_such_pattern.dat   ", p, "P83");
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(Err(), " The file no_such_pattern.dat doesn't exist");
  EXPECT_EQ(p.title.trimmed(), "unchanged");

  const std::string bad = Write_File("broken.dat", "title\n10.0 0.05 10.45\n1 2 3 4 5 6 7 8 9 10\n");
  // The second pass would meet a file still open if the first had left it so. The loop over the
  // units checks directly that none is still connected to it.
  for (int pass = 0; pass < 2; ++pass) {
    DP::Read_Pattern(bad, p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(Err(), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
    for (int u = 1; u <= 499; ++u) EXPECT_NE(vx::rt::unit_file(u), bad) << "unit " << u;
  }
  // The row's fields are set after a failed reader of any other row.
  DP::Diffraction_Pattern q;
  DP::Read_Pattern(bad, q, "P83");
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(q.instrument.trimmed(), "  5  - P83");
  EXPECT_EQ(q.file_name.trimmed(), "broken.dat");
}

TEST(ReadPattern, StandardDeviationsOnRequest) {
  DP::Diffraction_Pattern p;
  // The last argument asks for standard deviations: sigma becomes the square root of 200, about
  // 14.14, and the flag in the record says so. Without it the variance 200 is returned.
  DP::Read_Pattern(Data("gsas_std_const.gsa"), p, "GSAS", std::nullopt, false);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FALSE(p.sigma_is_variance);
  EXPECT_FLOAT_EQ(p.sigma(2), std::sqrt(200.0f));
  DP::Diffraction_Pattern q;
  DP::Read_Pattern(Data("gsas_std_const.gsa"), q, "GSAS");
  EXPECT_TRUE(q.sigma_is_variance);
  EXPECT_FLOAT_EQ(q.sigma(2), 200.0f);
}

TEST(ReadPattern, XYSigmaHeaderText) {
  // Blanks give the reader a buffer of 400 characters to write the header into.
  std::string header(400, ' ');
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(Data("xysigma_plain.xy"), p, "XYSIGMA", vx::rt::TextRef(header));
  ASSERT_FALSE(DP::pattern_error) << Err();
  // Header lines are joined with a zero byte after each, including the last. It is appended
  // separately because a zero inside a literal would end the string there, and trim() removes the
  // blanks after it but not the byte itself.
  EXPECT_EQ(vx::rt::trim(header), std::string("! Legend_Y: Counts").append(1, '\0').append("Scattering variable: 2theta").append(1, '\0'));
  EXPECT_EQ(p.y_label.trimmed(), "Counts");
}

}  // namespace
