// Limits on refined parameters read from the control file: what the reader keeps, a NaCl run whose cell length
// stops at its limit, the rewritten file, and the inputs the reader refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::lines_after;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;

const std::string Head_Line = "   1   0   1   0   0   0   0";

// The NaCl job with `nre` on its head line and the limit lines before the plot range; the cell starts at `a`.
std::string limited_job(int nre, const std::string& lines, const std::string& a = "5.635000") {
  std::string text;
  for (std::string l : file_lines(Data_Dir + "nacl_n.pcr")) {
    if (l == Head_Line) l = "   1   0   1" + vx::rt::sformat("(i4)", nre) + "   0   0   0";
    if (l.rfind("   5.635000   5.635000   5.635000", 0) == 0) l.replace(0, 33, "   " + a + "   " + a + "   " + a);
    if (l.rfind("!  2Th1/TOF1", 0) == 0) text += "! Limits for selected parameters :\n" + lines;
    text += l + "\n";
  }
  return text;
}

float cell_a_of(const std::vector<std::string>& lines) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind("!     a          b         c", 0) == 0) return std::stof(lines[i + 1]);
  ADD_FAILURE() << "no cell line";
  return NAN;
}

size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : lines)
    if (l == line) ++n;
  return n;
}


}  // namespace

// Limits by parameter number, steps and conditions by line: a later line on the same parameter replaces its
// box and name, a negative step is kept as its size with the line's mark.
TEST(Parameter_Limits_Read, LinesKeepTheirStepsAndParametersTheirLastLimits) {
  Scratch_Folder folder("limits_read");
  engine_test::write_file("nacl_n.pcr", limited_job(3,
                                                    "   4      0.1000      2.0000     -0.5000   1  BNa\n"
                                                    "   5      0.2000      3.0000      0.2500   0  BCl\n"
                                                    "   4      0.3000      1.5000      0.1000   2  Biso_Na\n"));
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  ASSERT_EQ(engine_test::read_job_control_file("nacl_n"), 0);
  const RD::Run_Record& run = RD::Run;
  ASSERT_EQ(run.Nre, 3);
  EXPECT_EQ(D::ILI(1), 4);
  EXPECT_EQ(D::ILI(2), 5);
  EXPECT_EQ(D::ILI(3), 4);
  EXPECT_EQ(D::NUMPAR(4), 1);
  EXPECT_EQ(D::NUMPAR(5), 1);
  EXPECT_EQ(D::NUMPAR(6), 0);
  EXPECT_FLOAT_EQ(D::VLIM1(4), 0.3f);
  EXPECT_FLOAT_EQ(D::VLIM2(4), 1.5f);
  EXPECT_FLOAT_EQ(D::VLIM1(5), 0.2f);
  EXPECT_FLOAT_EQ(D::VLIM2(5), 3.0f);
  EXPECT_EQ(std::string(D::NAMPAR(4).trimmed()), "Biso_Na");
  ASSERT_EQ(run.Limit_Lines.ubound(), 3);
  const float steps[] = {0.5f, 0.25f, 0.1f}, marks[] = {1.0f, 0.0f, 0.0f};
  const int bounds[] = {1, 0, 2};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(run.Limit_Lines(i).Step, steps[i - 1]) << i;
    EXPECT_FLOAT_EQ(run.Limit_Lines(i).Step_Negative, marks[i - 1]) << i;
    EXPECT_EQ(run.Limit_Lines(i).BoundCond, bounds[i - 1]) << i;
  }
}

// The cell of the data is a = 5.6402: limited to [5.63, 5.64] the refined length stops at 5.64, each listed cycle
// says so, the set-up lists the converted limit, and the rewritten file gives the length limits back.
TEST(Parameter_Limits_Run, CellLengthStopsAtItsLimitAndTheFileKeepsTheGivenLimits) {
  Scratch_Folder folder("limits_run");
  const std::string limit = "  11      5.6300      5.6400      0.0000   0  Cell_A\n";
  // A limit that holds nothing back, with the step and condition of a search, which the file keeps.
  const std::string biso = "   4      0.1000      3.0000     -0.5000   1  Biso_Na\n";
  engine_test::write_file("nacl_n.pcr", limited_job(2, limit + biso));
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const Main_Result r = run_main_program({"nacl_n"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");

  const std::vector<std::string> out = file_lines("nacl_n.out");
  const std::vector<std::string> read = lines_after(out, " => The following parameter limits have been read:", 3);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1], "  -> Parameter no.:   11 Limits:     5.6300    5.6400 Step for SA & BoundaryCond:     0.0000    0");
  // Cubic: a, b and c carry parameter 11, each listed.
  const std::string converted = "  -> Modified internal limit for cell parameter no.:   11 Limits:      0.03144     0.03155";
  EXPECT_EQ(count_of(out, converted), 3u);
  EXPECT_GE(count_of(out, "  -> Parameter no.:  11 Fixed to:     0.0314"), 1u);
  EXPECT_GE(count_of(out, " => WARNING!! the following parameters have gone out of limits!"), 1u);

  const std::vector<std::string> pcr = file_lines("nacl_n.pcr");
  EXPECT_NEAR(cell_a_of(pcr), 5.64f, 2e-5f);
  const std::vector<std::string> block = lines_after(pcr, "! Limits for selected parameters :", 2);
  ASSERT_EQ(block.size(), 2u);
  EXPECT_EQ(block[0].substr(0, 48), limit.substr(0, 48));
  EXPECT_EQ(block[1].substr(0, 48), biso.substr(0, 48));

  // The rewritten file reads back to the same limits, steps and conditions and runs again to the same end.
  const Main_Result again = run_main_program({"nacl_n"});
  EXPECT_EQ(again.code, 0);
  const std::vector<std::string> second = file_lines("nacl_n.pcr");
  EXPECT_EQ(lines_after(second, "! Limits for selected parameters :", 2), block);
  EXPECT_NEAR(cell_a_of(second), 5.64f, 2e-5f);
}

TEST(Parameter_Limits_Run, BrokenLimitLinesStopTheReadWithTheirLine) {
  struct Case {
    const char* name;
    int nre;
    std::string lines;
    std::string line;  // on the console, after " => "
  };
  const Case cases[] = {
      {"parameter 0", 1, "   0      0.1000      2.0000      0.0000   0  BNa\n",
       " Limit line   1: parameter number     0 outside 1 to   500"},
      {"parameter beyond the arrays", 2,
       "   4      0.1000      2.0000      0.0000   0  BNa\n 501      0.1000      2.0000      0.0000   0  X\n",
       " Limit line   2: parameter number   501 outside 1 to   500"},
      {"more lines than the arrays hold", 501, "", " Too many parameter limits:   501, maximum:   500"},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("limits_broken");
    engine_test::write_file("nacl_n.pcr", limited_job(c.nre, c.lines));
    std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
    const Main_Result r = run_main_program({"nacl_n"});
    EXPECT_EQ(r.code, 1) << c.name;
    bool found = false;
    for (const std::string& l : r.console)
      if (l.substr(0, l.find_last_not_of(' ') + 1) == " => " + c.line) found = true;
    EXPECT_TRUE(found) << c.name;
  }
  // A block cut short ends the file inside it: the line reader's end-of-file line, and no run.
  Scratch_Folder folder("limits_cut");
  std::string text = limited_job(2, "   4      0.1000      2.0000      0.0000   0  BNa\n");
  text = text.substr(0, text.find("!  2Th1/TOF1"));
  engine_test::write_file("nacl_n.pcr", text);
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const Main_Result r = run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 1);
  std::ostringstream console;
  for (const std::string& l : r.console) console << l << "\n";
  EXPECT_NE(console.str().find("End of file"), std::string::npos) << console.str();
}
