// Whole runs of the radiation, crystal-data and space-group writers: the session of
// tests/data/tabrix/physdata/session_features.txt typed at the prompt and run as a keyword file (the batch
// writes the features in its own order, WRITE_SG as the space-group report and WRITE_SUPERCELL not at all), and the
// parser's messages for what is not known yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;

namespace {

class TabrixFeaturesRunTest : public tabrix_test::RunTest {
 protected:
  TabrixFeaturesRunTest() : RunTest("tabrix_features_run_", true) {}
  static fs::path Session() { return fs::path(VX_TEST_DATA_DIR) / "tabrix/physdata/session_features.txt"; }
  static long count(const vxtest::Lines& out, const std::string& line) {
    return std::count(out.begin(), out.end(), line);
  }
};

TEST_F(TabrixFeaturesRunTest, TheSessionTypedAtThePrompt) {
  std::string keyboard;
  for (const std::string& line : vxtest::ReadLines(Session().string())) keyboard += line + "\n";
  const tabrix_test::Run r = Tabrix({}, keyboard + "xx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/physdata", "session_features_typed.log"));
  EXPECT_EQ(r.screen, r.log);
}

TEST_F(TabrixFeaturesRunTest, TheSessionAsAKeywordFile) {
  fs::copy_file(Session(), work_ / "session.cfl");
  const tabrix_test::Run r = Tabrix({"session.cfl"});
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture("tabrix/physdata", "session_features_file.log"));
  EXPECT_EQ(count(r.log, "    > SUPERCELL:  2a *  2b *  1c"), 1);  // the SUPERCELL line's own, no second one
}

TEST_F(TabrixFeaturesRunTest, WhatIsNotKnownYetIsSaidByTheParser) {
  const tabrix_test::Run r = Tabrix({}, "WRITE_QVEC\nWRITE_SUPERCELL\nWRITE_Z\nWRITE_SG\nxx\n");
  EXPECT_EQ(r.status, 0);
  for (const char* message : {"    QVEC has to be known for WRITE_QVEC keyword",
                              "    SUPERCELL has to be known for WRITE_SUPERCELL keyword",
                              "    ZUNIT has to be known for WRITE_ZUNIT keyword",
                              "    SPGR keyword is mandatory for WRITE_SG keyword"}) {
    EXPECT_EQ(count(r.log, message), 1) << message;
  }
  EXPECT_EQ(count(r.log, "    > Modulation wave vector Qvec =   0.00  0.00  0.00"), 0);
  EXPECT_EQ(count(r.log, "    > Space group:"), 0);
}

}  // namespace
