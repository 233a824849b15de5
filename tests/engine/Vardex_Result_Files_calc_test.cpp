// The calculated-pattern file of the sequential mode, written by direct calls on the finished NaCl calculation: the
// constant-step layout over the plot range with its decimals chosen by the largest intensity, the variable-step
// layout, the whole title, and a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"

namespace {

namespace fs = std::filesystem;
namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::file_lines;

// Beside the data file, named after it.
std::string calc_name() { return Vardex_Front_End::Data_File_Name(1).trimmed() + ".calc"; }

class Calc_File : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<engine_test::Scratch_Folder>("calc_file");
    engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
    ASSERT_EQ(engine_test::run_cycles().status, -1);
    RD::Run.Title = "COMM NaCl for the sequence";
    RD::Pattern(1).Tsamp = 295.5f;
  }
  void TearDown() override {
    engine_test::close_job();
    folder.reset();
  }
  std::unique_ptr<engine_test::Scratch_Folder> folder;
};

TEST_F(Calc_File, ConstantStepOverThePlotRange) {
  const RD::Pattern_Record& pat = Vardex_Run_Data::Pattern(1);
  const int npts = pat.NPTS;
  struct Case {
    float ymax;
    const char* format;
    size_t width;
  };
  for (const Case& c : {Case{99.0f, "(8(f7.4,1x))", 64}, Case{999.0f, "(8(f7.3,1x))", 64},
                        Case{9999.0f, "(8(f7.2,1x))", 64}, Case{99999.0f, "(8(f7.1,1x))", 64},
                        Case{250000.0f, "(8(f9.0,1x))", 80}}) {
    SCOPED_TRACE(c.ymax);
    // The plot range of the data range: every point, the 1.05 taking in the rounding of the last abscissa.
    RD::Pattern(1).Plot_Min = pat.Thmin;
    RD::Pattern(1).Plot_Max = pat.Thmin + pat.Step * static_cast<float>(npts - 1) - 0.01f * pat.Step;
    ASSERT_TRUE(Vardex_Result_Files::Write_Calc_File(1, c.ymax));
    const std::vector<std::string> l = file_lines(calc_name());
    ASSERT_EQ(l.size(), 3u + static_cast<size_t>((npts + 7) / 8));
    EXPECT_EQ(l[0], "! Calculated Pattern for nacl_n");
    EXPECT_EQ(l[1], "! TITLE: COMM NaCl for the sequence");
    EXPECT_EQ(l[2], vx::rt::sformat("(3F15.6,A,F10.3)", pat.Plot_Min, pat.Step, pat.Plot_Max, "   TSAMP ", 295.5f));
    // The blank after the last value of a line is not kept.
    EXPECT_EQ(l[3].size(), c.width - 1);
    std::vector<float> first;
    for (int i = 1; i <= 8; ++i) first.push_back(D::YC(i, 1));
    EXPECT_EQ(l[3], vx::rt::sformat(c.format, first));
    const int rest = npts % 8 == 0 ? 8 : npts % 8;
    EXPECT_EQ(l.back().size(), static_cast<size_t>(rest) * (c.width / 8) - 1) << l.back();
  }
  // A part of the pattern: from the point at 20 degrees to the one at 21.
  RD::Pattern(1).Plot_Min = 20.0f;
  RD::Pattern(1).Plot_Max = 21.0f;
  ASSERT_TRUE(Vardex_Result_Files::Write_Calc_File(1, 5000.0f));
  const std::vector<std::string> l = file_lines(calc_name());
  const int i1 = static_cast<int>((20.0f - pat.Thmin) / pat.Step + 1.05f);
  ASSERT_EQ(l.size(), 3u + 3u);  // 21 values, eight a line
  std::istringstream in(l[3]);
  float v = 0.0f;
  in >> v;
  EXPECT_NEAR(v, D::YC(i1, 1), 0.01f);
}

TEST_F(Calc_File, VariableStepWritesTheAbscissae) {
  RD::Pattern(1).Step_Constant = 0;
  RD::Pattern(1).Plot_Min = 1.0f;  // below the first abscissa: from point 1
  RD::Pattern(1).Plot_Max = 10.5f;
  ASSERT_TRUE(Vardex_Result_Files::Write_Calc_File(1, 5000.0f));
  const std::vector<std::string> l = file_lines(calc_name());
  ASSERT_EQ(l.size(), 6u + 10u);  // 10.00 .. 10.45, the last point below 10.5
  EXPECT_EQ(l[0], "XYDATA");
  EXPECT_EQ(l[1], "! Calculated pattern for data  file: nacl_n");
  EXPECT_EQ(l[2], "! Calculated pattern using PCR file: nacl_n_calc");
  EXPECT_EQ(l[3], "! Step size is not constant");
  EXPECT_EQ(l[4], "! TITLE: COMM NaCl for the sequence");
  EXPECT_EQ(l[5], "TEMP     295.500");
  EXPECT_EQ(l[6], vx::rt::sformat("(2F14.4)", D::TXV(1, 1), D::YC(1, 1)));
  EXPECT_EQ(l[15], vx::rt::sformat("(2F14.4)", D::TXV(10, 1), D::YC(10, 1)));
  RD::Pattern(1).Step_Constant = 1;
}

TEST_F(Calc_File, AFileThatCannotBeWrittenFails) {
  EXPECT_EQ(calc_name(), "nacl_n.calc");
  fs::create_directory(calc_name());
  EXPECT_FALSE(Vardex_Result_Files::Write_Calc_File(1, 5000.0f));
  EXPECT_FALSE(fs::exists(calc_name() + ".tmp"));
}

}  // namespace
