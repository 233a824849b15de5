// READ_INS, CELL naming a SHELX file and READ_NREPORT in whole runs: typed at the prompt and from a keyword file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/listing_support.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

const fs::path Data = fs::path(VX_TEST_DATA_DIR) / "tabrix/shelx_reader";

// Counts the lines that contain the text, not its occurrences: a line holding it twice adds 1.
int count(const Lines& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

class TabrixSHELXGates : public tabrix_test::RunTest {
 protected:
  TabrixSHELXGates() : RunTest("tabrix_shelx_gates_", false) {}
  // The base class must be set up first, as the files are copied into its work directory. The
  // report is cut down to the one heading the tests look for.
  void SetUp() override {
    RunTest::SetUp();
    fs::copy_file(Data / "p21c_example.res", work_ / "p21c_example.res");
    fs::copy_file(Data / "fm3m_cctbx.ins", work_ / "fm3m_cctbx.ins");
    std::ofstream(work_ / "nreport.html") << "<H2>Crystal data</H2>\n";
  }
  // Shared by both ways of giving the keywords, so that the prompt and the keyword file are held
  // to the same result.
  static void Expect_Read(const Lines& log) {
    EXPECT_EQ(count(log, "Not available"), 0);
    EXPECT_EQ(count(log, "    . TITL: p21c_example in P2(1)/c"), 1);
    EXPECT_EQ(count(log, "       >> SPACE GROUP : P 1 21/c 1"), 1);
    EXPECT_EQ(count(log, "    *** Crystal data ***"), 1);
  }
};

TEST_F(TabrixSHELXGates, TypedAtThePrompt) {
  const tabrix_test::Run r = Tabrix({}, "READ_INS p21c_example.res\nCELL fm3m_cctbx.ins\nREAD_NREPORT\nxx\n");
  EXPECT_EQ(r.status, 0);
  Expect_Read(r.log);
  // The edge of 5.64 comes from the second file, which shows that CELL took its cell after
  // READ_INS had read another one.
  EXPECT_EQ(count(r.log, "    . CELL:     5.6400    5.6400    5.6400   90.0000   90.0000   90.0000"), 1);
}

TEST_F(TabrixSHELXGates, FromAKeywordFile) {
  // The report stands first here on purpose: only with the lines in this order can the test tell a
  // fixed order of steps from the order of the file.
  std::ofstream(work_ / "session.cfl") << "READ_NREPORT\nREAD_INS p21c_example.res\n";
  const tabrix_test::Run r = Tabrix({"session.cfl"});
  EXPECT_EQ(r.status, 0);
  Expect_Read(r.log);
  // The steps keep their order whatever the order of the lines: the structure file first.
  std::size_t ins = 0, report = 0;
  for (std::size_t i = 0; i < r.log.size(); ++i) {
    if (r.log[i].find(". TITL: p21c_example") != std::string::npos) ins = i;
    if (r.log[i].find("*** Crystal data ***") != std::string::npos) report = i;
  }
  // Both indices start at 0, which would also mean "not found"; Expect_Read has checked before
  // that each of the two lines occurs once.
  EXPECT_LT(ins, report);
}

}  // namespace
