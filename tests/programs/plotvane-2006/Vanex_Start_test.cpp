// The plotting program starts, initialises the kit and ends with status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(PlotvaneStart, ProgramRunsOffscreenAndEndsWithZero) {
  const std::string command = std::string("\"") + VX_PROGRAM_PATH + "\" > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
