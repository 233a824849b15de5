// The control-file reader with instrumental resolution files: the file-name lines, the file's values standing over
// the control file's, the output of integrated intensities, the errors and the resets between jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reader_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace FE = Vardex_Front_End;
namespace RZ = Vardex_Resolution_File;
namespace TT = ORVL_Text_Tools;
using engine_test::Data_Dir;
using engine_test::read_text;
using engine_test::Scratch_Folder;
using engine_test::write_file;
using engine_test::replaced;

const std::string Flags_Res1 = "   1   7   0   0   0   0   0   0   1   0   0   0   0   0\n";
const std::string Output_Flags = "   0   0   1   0   0   0   1   0   0   0   0\n";

// The NaCl job with Res 1 and its resolution file named irf.irf, written with the given content (none when empty).
std::string job_with(const std::string& irf) {
  std::string text = replaced(read_text(Data_Dir + "nacl_n_irf1.pcr"), "nacl_n_irf_res1.irf", "irf.irf");
  if (!irf.empty()) write_file("irf.irf", irf);
  return text;
}

// Reads the control text as job.pcr; the reader's error code, or 1000 + the stop code.
int read_job(const std::string& text) {
  RD::Set_Control_Defaults();
  write_file("job.pcr", text);
  write_file("nacl_n.dat", "10.0 0.05 145.0\n");
  return engine_test::read_job_control_file("job");
}

std::string error_lines() {
  std::string s;
  for (int i = 1; i <= TT::Input_Error_Lines.count; ++i) s += TT::Input_Error_Lines.lines(i).trimmed() + "|";
  return s;
}

const std::string Widths = "  0.0200  -0.0300   0.0300   0.0100   0.0200   0.0000\n";

// What the file gives stands over the wavelength line; what it leaves out comes from the control file. The
// range takes the larger of the two values; a pattern with a file lists its integrated intensities.
TEST(Read_Control_File_Resolution, FileValuesStandOverTheControlFile) {
  Scratch_Folder folder("reader_irf_values");
  struct Case {
    const char* name;
    int job;
    std::string irf;
    float lambda1, lambda2, ratio, cthm, rpolarz, thmin, step, thmax;
  };
  const Case cases[] = {
      {"nothing but the widths", 1, "title\n" + Widths, 1.54f, 1.54f, 0.0f, 0.0f, 0.0f, 10.0f, 0.05f, 145.0f},
      {"WAVE with one value is ignored", 1, "title\nWAVE 1.54056\n" + Widths, 1.54f, 1.54f, 0.0f, 0.0f, 0.0f, 10.0f,
       0.05f, 145.0f},
      {"wavelengths, ratio, RKK, range", 1, "title\nWAVE 1.54056 1.54439 0.5\nRKK 0.3\nTHRG 12 0.02 150\n" + Widths,
       1.54056f, 1.54439f, 0.5f, 0.0f, 0.3f, 12.0f, 0.05f, 150.0f},
      {"CTHM of a neutron job is 0", 1, "title\nCTHM 0.8\n" + Widths, 1.54f, 1.54f, 0.0f, 0.0f, 0.0f, 10.0f, 0.05f,
       145.0f},
      {"CTHM of an X-ray job", 0, "title\nCTHM 0.8\n" + Widths, 1.54f, 1.54f, 0.0f, 0.8f, 0.0f, 10.0f, 0.05f, 145.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = replaced(job_with(c.irf), Output_Flags, "   0   0   0   0   0   0   1   0   0   0   0\n");
    if (c.job == 0) text = replaced(text, Flags_Res1, "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n");
    const int result = read_job(text);
    ASSERT_EQ(result, 0) << error_lines();
    const auto& p = RD::Pattern(1);
    EXPECT_EQ(FE::Resolution_File_Name(1).trimmed(), "irf.irf");
    EXPECT_FLOAT_EQ(p.Lambda1, c.lambda1);
    EXPECT_FLOAT_EQ(p.Lambda2, c.lambda2);
    EXPECT_FLOAT_EQ(p.Weights(2), c.ratio);
    EXPECT_FLOAT_EQ(p.Cthm, c.cthm);
    EXPECT_FLOAT_EQ(p.Rpolarz, c.rpolarz);
    EXPECT_FLOAT_EQ(p.Thmin, c.thmin);
    EXPECT_FLOAT_EQ(p.Step, c.step);
    EXPECT_FLOAT_EQ(p.Thmax, c.thmax);
    EXPECT_EQ(p.Ioc, 1);
    EXPECT_FLOAT_EQ(RZ::Resolution_Of(1).Instrument_UVWXYZ(2, 1), -0.03f);
    EXPECT_FLOAT_EQ(RZ::Resolution_Of(1).Instrument_UVWXYZ(5, 2), 0.02f);
  }
}

TEST(Read_Control_File_Resolution, BadNamesAndFilesAreInputErrors) {
  Scratch_Folder folder("reader_irf_errors");
  // The name missing, the file missing: the reader's error lines.
  std::string text = job_with("");
  const size_t cut = text.find("!  Resolution file");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(read_job(text.substr(0, cut)), 100);
  EXPECT_EQ(error_lines(), " Error reading the name of resolution file of pattern   1|");
  EXPECT_EQ(read_job(replaced(text, "irf.irf", "none.irf")), 100);
  EXPECT_EQ(error_lines(), " The IRF file: none.irf does not exist! -> Pattern#  1|");
  // A first parameter line that is not six numbers stops the run, naming the file.
  EXPECT_EQ(read_job(job_with("title\n 0.01 x 0.02\n")), 1001);
  const std::string stop = " => Error reading the instrumental resolution file irf.irf: the first line of U, V, W, X, Y, Z";
  const std::vector<std::string> screen = engine_test::file_lines("reader_screen.txt");
  EXPECT_NE(std::find(screen.begin(), screen.end(), stop), screen.end());
}

// Nothing of a job's instrument stays for the next job: a pattern without a file reads the control file's values
// and has no instrumental terms.
TEST(Read_Control_File_Resolution, NextJobStartsWithoutTheInstrument) {
  Scratch_Folder folder("reader_irf_reset");
  ASSERT_EQ(read_job(job_with("title\nWAVE 1.6 1.6 0.0\n" + Widths)), 0) << error_lines();
  ASSERT_TRUE(RZ::Resolution_Of(1).Wave_Given);
  ASSERT_FALSE(RZ::Resolution_Title.blank());
  ASSERT_EQ(read_job(read_text(Data_Dir + "nacl_n0.pcr")), 0) << error_lines();
  EXPECT_FALSE(RZ::Resolution_Of(1).Wave_Given);
  EXPECT_FLOAT_EQ(RZ::Resolution_Of(1).Instrument_UVWXYZ(3, 1), 0.0f);
  EXPECT_TRUE(RZ::Resolution_Title.blank());
  EXPECT_FLOAT_EQ(RD::Pattern(1).Lambda1, 1.54f);
}

}  // namespace
