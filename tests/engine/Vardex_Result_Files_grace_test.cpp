// Prf 7: the Grace project file of the NaCl refinement against a golden file (the clock fixed; checked by hand
// once against the project layout), its literal lines, the marks of each phase and the name in a multi-pattern job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "rt/io.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;
using engine_test::has_line;

std::string job() {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  const std::string head = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  const size_t at = text.find(head);
  EXPECT_NE(at, std::string::npos);
  const size_t line = at + head.size();
  text.replace(line, text.find('\n', line) - line, "   0   0   1   0   0   0   7   0   0   0   0");
  return text;
}

TEST(Grace_File, ProjectOfTheRefinement) {
  engine_test::Scratch_Folder folder("grace_file");
  engine_test::write_file("nacl_n.pcr", job());
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  ASSERT_TRUE(fs::exists("nacl_n.agr"));
  EXPECT_FALSE(fs::exists("nacl_n.prf"));
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file("nacl_n.agr", std::string(dir) + "/nacl_n_prf7.agr", fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text("nacl_n.agr"),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/nacl_n_prf7.agr"),
                                "nacl_n.agr");
  const std::vector<std::string> l = file_lines("nacl_n.agr");
  ASSERT_GT(l.size(), 3u * 2701u);
  EXPECT_EQ(l[0], "# Grace project file");
  EXPECT_EQ(l[2], "@version 50110");
  for (const char* s : {"@timestamp def  \"    Date: 05/03/2024  Time: 14:03:07.250\" ",
                        "@    title \" NaCl neutron, one wavelength, multi-pattern layout \" ",
                        "@    xaxis  label \"2Theta (degrees)\"", "@    xaxis  tick major      10",
                        "@    world xmin       10.00000", "@    s3 symbol char 124", "@target G0.S3"})
    EXPECT_TRUE(has_line(l, s)) << s;
  // One phase: every mark on row 0, the last line of the file a mark.
  EXPECT_EQ(l.back().substr(12), "         0");
  EXPECT_EQ(l.back().size(), 22u);
}

// Called on the finished calculation: a = 999.9 writes four intensity decimals and 1000 three; a title of
// "COMM" and words loses the four letters and keeps the blank after them.
TEST(Grace_File, IntensityDecimalsAndTheCommTitle) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  engine_test::Scratch_Folder folder("grace_file_direct");
  engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  RD::Run.Title = "COMM Cubic phase";
  for (const auto& [a, decimals] : {std::pair<float, int>{999.9f, 4}, {1000.0f, 3}}) {
    SCOPED_TRACE(a);
    ASSERT_TRUE(Vardex_Result_Files::Write_Grace_File(1, 19, a));
    const std::vector<std::string> l = file_lines("nacl_n_calc.agr");
    EXPECT_TRUE(has_line(l, "@    title \"  Cubic phase \" "));
    size_t at = 0;
    while (at < l.size() && l[at] != "@target G0.S0") ++at;
    ASSERT_LT(at + 2, l.size());
    const std::string& point = l[at + 2];
    ASSERT_EQ(point.size(), 24u) << point;
    EXPECT_EQ(point.size() - point.find('.', 12) - 1, static_cast<size_t>(decimals)) << point;
  }
  engine_test::close_job();
}

// The abscissa's label follows the pattern's unit: Q and 1/d are not energies.
TEST(Grace_File, TheAxisLabelNamesThePatternsUnit) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  engine_test::Scratch_Folder folder("grace_file_units");
  engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  for (const auto& [uni, label] : {std::pair<int, const char*>{0, "@    xaxis  label \"2Theta (degrees)\""},
                                   {1, "@    xaxis  label \"T.O.F.(micro-seconds)\""},
                                   {2, "@    xaxis  label \"Energy(KeV)\"  "},
                                   {3, "@    xaxis  label \"Q (1/Angstroms)\""},
                                   {4, "@    xaxis  label \"1/d (1/Angstroms)\""}}) {
    SCOPED_TRACE(uni);
    RD::Pattern(1).Uni = uni;
    ASSERT_TRUE(Vardex_Result_Files::Write_Grace_File(1, 19, 1000.0f));
    EXPECT_TRUE(has_line(file_lines("nacl_n_calc.agr"), label));
  }
  RD::Pattern(1).Uni = 0;
  engine_test::close_job();
}

}  // namespace
