// Rpa -2 and -3: the sequential-results file of the NaCl refinement against a golden file (checked by hand once
// against the record formats), started by -3 and added to by -2.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "rt/io.hpp"
#include "support/listing_compare_support.hpp"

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
  vxtest::ExpectSameListingText(engine_test::read_text("nacl_n.seq"),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/nacl_n.seq"),
                                "nacl_n.seq");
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

// A .seq file to add to that is not a regular file (a link to a device that never ends, a pipe that never gives
// anything) is not read back: one line says so, it is left as it is, and the job's other files close normally.
TEST(Sequential_Results, ATargetThatIsNotARegularFileIsRefused) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* what;
    void (*make)();
  } cases[] = {
      {"a link to /dev/full", [] { fs::create_symlink("/dev/full", "nacl_n.seq"); }},
      {"a pipe", [] { ASSERT_EQ(::mkfifo("nacl_n.seq", 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_test::Scratch_Folder folder("seq_file_not_regular");
    engine_test::write_file("nacl_n.pcr", job(-2));
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    c.make();
    const fs::file_status before = fs::symlink_status("nacl_n.seq");
    const engine_test::Child_Result r = engine_test::run_main_program_in_child({"nacl_n"}, "screen.txt");
    EXPECT_TRUE(r.ended) << r.why;
    if (!r.ended) continue;
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> screen = file_lines("screen.txt");
    EXPECT_EQ(std::count(screen.begin(), screen.end(),
                         " => Error reading file: nacl_n.seq: not a regular file (not replaced, the lines of this run not "
                         "added)"),
              1);
    EXPECT_EQ(fs::symlink_status("nacl_n.seq").type(), before.type());
    EXPECT_FALSE(fs::exists("nacl_n.seq.tmp"));
    for (const char* name : {"nacl_n.out", "nacl_n.sum"}) {
      const std::vector<std::string> lines = file_lines(name);
      ASSERT_FALSE(lines.empty()) << name;
      EXPECT_EQ(lines.back().substr(0, 21), " => Run finished at: ") << name;
    }
  }
}

// A value lost in its deviation: 0.001 with a deviation of 0.01 is written as 0 with the deviation 0.001.
TEST(Sequential_Results, AValueWithinItsDeviationIsWrittenAsZero) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  namespace D = Vardex_Dimensions::Test_Writes;
  engine_test::Scratch_Folder folder("seq_file_direct");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  RD::Run.Rpa = -3;
  D::VALX(1) = 0.001f;
  D::SVALX(1) = 0.01f;
  D::VALX(2) = 100.0f;
  D::SVALX(2) = 0.5f;
  ASSERT_TRUE(Vardex_Result_Files::Write_Sequential_Results(Vardex_Bragg_Factors::Phase_Values{}, Vardex_Bragg_Factors::Phase_Values{}));
  const std::vector<std::string> l = file_lines("nacl_n.seq");
  ASSERT_EQ(l.size(), 6u + 3u + 11u);
  auto values = [](const std::string& line) {
    std::istringstream in(line.substr(26));
    double v = -1.0, s = -1.0;
    in >> v >> s;
    return std::pair<double, double>{v, s};
  };
  EXPECT_EQ(l[9].substr(0, 6), "     1");
  EXPECT_EQ(values(l[9]).first, 0.0) << l[9];
  EXPECT_NEAR(values(l[9]).second, 0.001, 1.0e-9) << l[9];
  EXPECT_NEAR(values(l[10]).first, 100.0, 1.0e-4) << l[10];
  EXPECT_NEAR(values(l[10]).second, 0.5, 1.0e-7) << l[10];
  engine_test::close_job();
}

// 25 temperature and run-number pairs fill a PARVAL record; the pairs of the 26th pattern on go to a line of their
// own, without the record's name.
TEST(Sequential_Results, ParvalRecordContinuedPast25Patterns) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  engine_test::Scratch_Folder folder("seq_file_parval");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  RD::Run.Rpa = -3;
  RD::Run.NPATT = 27;
  for (int n = 1; n <= 27; ++n) {
    RD::Pattern(n).Tsamp = 10.0f * static_cast<float>(n);
    RD::Pattern(n).Numor = 1000 + n;
  }
  const bool ok = Vardex_Result_Files::Write_Sequential_Results(Vardex_Bragg_Factors::Phase_Values{},
                                                                Vardex_Bragg_Factors::Phase_Values{});
  RD::Run.NPATT = 1;
  ASSERT_TRUE(ok);
  const std::vector<std::string> l = file_lines("nacl_n.seq");
  ASSERT_EQ(l.size(), 7u + 3u + 11u);
  EXPECT_EQ(l[2], "N_PATT    27");
  std::string first = "PARVAL     0  ";
  for (int n = 1; n <= 25; ++n) first += vx::rt::sformat("(F10.4,I9)", 10.0f * static_cast<float>(n), 1000 + n);
  EXPECT_EQ(l[4], first);
  EXPECT_EQ(l[5], "  260.0000     1026  270.0000     1027");
  EXPECT_EQ(l[6].substr(0, 13), "GLOBAL_CHI_2 ");
  engine_test::close_job();
}

}  // namespace
