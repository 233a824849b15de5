/*
 * Checks the counting and reading of text file lines and the search for a free unit number. The
 * file tests share one five-line data file, and results come back through output arguments, while
 * reading also sets the module's error flag and message. The unit test works on the process-wide
 * unit table, so it has to close what it opens.
 */
#include <gtest/gtest.h>

#include <string>

#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;

const std::string kFile = std::string(VX_TEST_DATA_DIR) + "/utilities/five_lines_stop_at_end.txt";

TEST(FileLines, CountWithAndWithoutStopText) {
  struct Case { std::optional<std::string_view> stop; int count; } cases[] = {
      {std::nullopt, 5},   // blank and comment lines count too
      {"end", 3},          // any case, after leading blanks
      {"END of", 3},
      {"nothing", 5},
  };
  for (auto& c : cases) {
    // Starts at -1, so a call that leaves the count unset cannot pass.
    int n = -1;
    Count_File_Lines(kFile, n, c.stop);
    EXPECT_EQ(n, c.count) << (c.stop ? *c.stop : "none");
  }
  int n = -1;
  Count_File_Lines("no/such/file.txt", n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(vx::rt::free_unit(), 1);  // the file was closed again
}

TEST(FileLines, ReadLines) {
  Vec<Text<256>> lines(5);
  Read_File_Lines(kFile, 5, lines);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(lines(1).trimmed(), "line one");
  EXPECT_EQ(lines(2).trimmed(), "  ! a comment line");  // records are kept as they stand
  // Reading does not stop at the "end" line, unlike a count with that stop text, which gives 3.
  EXPECT_EQ(lines(5).trimmed(), "after end");

  Vec<Text<256>> untouched(2, Text<256>("keep"));
  Read_File_Lines("missing.dat", 2, untouched);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(Text_Error_Message.trimmed(), "The file missing.dat does not exist");
  EXPECT_EQ(untouched(1).trimmed(), "keep");
}

TEST(FileLines, ReadingIsBoundedByTheArrayAndTheFile) {
  Vec<Text<256>> three(3);
  Read_File_Lines(kFile, 5, three);  // more lines asked for than the array holds
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(three(2).trimmed(), "  ! a comment line");
  EXPECT_TRUE(three(3).blank());

  Vec<Text<256>> many(8);
  Read_File_Lines(kFile, 8, many);  // more lines asked for than the file holds
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(many(5).trimmed(), "after end");
  EXPECT_TRUE(many(6).blank());
}
}  // namespace

namespace {
TEST(FileLines, FreeUnitSkipsConnectedUnits) {
  using ORVL_Text_Tools::Get_Free_Unit;
  for (int u = 1; u <= 3; ++u) ASSERT_TRUE(vx::rt::open(u, "", {.status = "scratch", .action = "readwrite"}).ok());
  int unit = 0;
  Get_Free_Unit(unit);
  EXPECT_EQ(unit, 4);
  Get_Free_Unit(unit);
  EXPECT_EQ(unit, 4);  // nothing is connected by asking
  // Units already open are passed over, since opening them again would disturb them; afterwards 1
  // to 499 are all taken.
  for (int u = 4; u <= 499; ++u) {
    if (!vx::rt::is_open(u)) {
      ASSERT_TRUE(vx::rt::open(u, "", {.status = "scratch", .action = "readwrite"}).ok()) << u;
    }
  }
  Get_Free_Unit(unit);
  EXPECT_EQ(unit, -1);
  // Units 5 and 6 are by convention the standard input and output, so they stay open for later
  // tests.
  for (int u = 1; u <= 499; ++u)
    if (u != 5 && u != 6) vx::rt::close(u);
}
}  // namespace
