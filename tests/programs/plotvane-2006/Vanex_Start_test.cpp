// The plotting program starts without a display of its own (offscreen), opens its window and waits in its message
// loop until it is stopped; a bad command line does not end it either.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int run_for_a_while(const std::string& args) {
  std::string home = (std::filesystem::temp_directory_path() / "vanex_start_XXXXXX").string();
  home = ::mkdtemp(home.data());
  // timeout's status 124: still running when the time was up.
  const std::string command = "HOME='" + home + "' timeout -s TERM 3 \"" + VX_PROGRAM_PATH + "\" " + args +
                              " > /dev/null 2>&1";
  const int rc = std::system(command.c_str());
  std::filesystem::remove_all(home);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(PlotvaneStart, ProgramWaitsInItsLoop) {
  EXPECT_EQ(run_for_a_while(""), 124);
  EXPECT_EQ(run_for_a_while("'\"missing.xy\"' 100x 200"), 124);
}

}  // namespace
