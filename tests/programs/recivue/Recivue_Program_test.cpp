// The viewer as a program: until its main window is built it refuses to start in one line with status 1.
#include <gtest/gtest.h>

#include "support/program_run_support.hpp"

namespace {

TEST(RecivueProgram, RefusesTheMainWindowNotBuiltYet) {
  const auto dir = vxtest::program::Work("recivue_program", "start");
  const vxtest::program::Outcome r = vxtest::program::Start(VX_PROGRAM_PATH, dir, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.screen, " => Not available in this build: the main window of the reciprocal-space viewer\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
