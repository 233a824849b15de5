// Rpa -2 and -3: the sequential-results file of the NaCl refinement against a golden file (checked by hand once
// against the record formats), started by -3 and added to by -2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;

std::string job(int rpa) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  const std::string head = "!Mat Pcr NLI Rpa Sym Sho\n";
  const size_t at = text.find(head);
  EXPECT_NE(at, std::string::npos);
  const size_t line = at + head.size();
  text.replace(line, text.find('\n', line) - line, "   0   0   0" + vx::rt::sformat("(I4)", rpa) + "   0   0");
  return text;
}

int run(int rpa) {
  engine_test::write_file("nacl_n.pcr", job(rpa));
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  return engine_test::run_main_program({"nacl_n"}).code;
}

TEST(Sequential_Results, StartedByMinusThreeAddedToByMinusTwo) {
  engine_test::Scratch_Folder folder("seq_file");
  ASSERT_EQ(run(-3), 0);
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file("nacl_n.seq", std::string(dir) + "/nacl_n.seq", fs::copy_options::overwrite_existing);
  EXPECT_EQ(engine_test::read_text("nacl_n.seq"), engine_test::read_text(engine_test::Data_Dir + "result_files/nacl_n.seq"));
  const std::vector<std::string> once = file_lines("nacl_n.seq");
  ASSERT_EQ(once.size(), 6u + 3u + 11u);
  EXPECT_EQ(once[0], "NEW_REFINEMENT       nacl_n");
  EXPECT_EQ(once[1], "NUMPAR    11");
  EXPECT_EQ(once[2], "N_PATT     1");
  EXPECT_EQ(once[3], "NPHASE     1");
  // Outside the sequential mode the record carries data file 0, then the temperature and run number.
  EXPECT_EQ(once[4], "PARVAL     0      0.0000        0");
  EXPECT_EQ(once[5].substr(0, 13), "GLOBAL_CHI_2 ");
  EXPECT_EQ(once[6].substr(0, 26), "     1         R_Bragg(%):");
  EXPECT_EQ(once[7].substr(0, 26), "     1   Unit_Cell_Volume:");
  EXPECT_EQ(once[8].substr(0, 26), "     1    Weight_Fraction:");

  ASSERT_EQ(run(-2), 0);
  const std::vector<std::string> twice = file_lines("nacl_n.seq");
  ASSERT_EQ(twice.size(), 2 * once.size());
  EXPECT_EQ(std::vector<std::string>(twice.begin(), twice.begin() + static_cast<long>(once.size())), once);
  // -3 starts the file again.
  ASSERT_EQ(run(-3), 0);
  EXPECT_EQ(file_lines("nacl_n.seq"), once);
}

}  // namespace
