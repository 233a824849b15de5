// The window program's names and settings without a window: the series' number formats, paths and quotes, the window share.
#include "core/Vardexw_Names.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "rt/io.hpp"
#include "rt/text.hpp"

namespace {

namespace fs = std::filesystem;
namespace VN = Vardexw_Names;

// The width is the count of digits plus one for a minus sign, so -12345 needs 5 + 1 = 6 and gives
// "(a,i6)". Both functions must yield the same format for each number, with the width handed back
// only through the pointer argument.
TEST(Vardexw_Names, IntegerFormatWidth) {
  struct Case {
    int n;
    const char* format;
    int width;
  };
  // The pairs 9 and 10, and 99999999 and 100000000, sit on either side of a step in width. INT_MIN
  // is -2147483648, ten digits and a sign, and its magnitude does not fit an int.
  const std::vector<Case> cases = {{1, "(a,i1)", 1},           {9, "(a,i1)", 1},          {10, "(a,i2)", 2},
                                   {99999999, "(a,i8)", 8},    {100000000, "(a,i9)", 9},  {1234567890, "(a,i10)", 10},
                                   {0, "(a,i1)", 1},           {-1, "(a,i2)", 2},         {-12345, "(a,i6)", 6},
                                   {INT_MIN, "(a,i11)", 11}};
  for (const Case& c : cases) {
    vx::rt::Text<10> f, g;
    // No case expects -1, so a width that is never written shows up as a failure.
    int k = -1;
    VN::Integer_Format_Width(c.n, f, &k);
    VN::Integer_Format(c.n, g);
    EXPECT_EQ(f.trimmed(), c.format) << c.n;
    EXPECT_EQ(g.trimmed(), c.format) << c.n;
    EXPECT_EQ(k, c.width) << c.n;
    // The name written with it holds the number whole, without blanks.
    EXPECT_EQ(vx::rt::sformat(f.trimmed(), "run", c.n), "run" + std::to_string(c.n)) << c.n;
  }
}

TEST(Vardexw_Names, PathsAndQuotes) {
  std::string file, folder;
  // The blanks after the name fall away, and the folder keeps its closing slash.
  VN::Split_Path("/data/run/nacl.pcr  ", '/', file, folder);
  EXPECT_EQ(folder, "/data/run/");
  EXPECT_EQ(file, "nacl.pcr");
  // Both strings still hold the parts of the first path, so this call also shows that a path
  // without a folder empties the old one.
  VN::Split_Path("nacl.pcr", '/', file, folder);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(file, "nacl.pcr");
  // One enclosing pair of quotes is taken off and text without quotes passes unchanged. A pair
  // with nothing inside gives an empty string.
  EXPECT_EQ(VN::Unquoted("\"my job\""), "my job");
  EXPECT_EQ(VN::Unquoted("plain"), "plain");
  EXPECT_EQ(VN::Unquoted("\"\""), "");
  EXPECT_EQ(VN::Relative_To("/data/run/nacl.dat", "/data/"), "run/nacl.dat");
  EXPECT_EQ(VN::Relative_To("/other/nacl.dat", "/data/"), "/other/nacl.dat");
  EXPECT_EQ(VN::Relative_To("/data/", "/data/"), "/data/") << "the folder itself is no file below it";
}

TEST(Vardexw_Names, ShortenKeyOfTheDimensionFile) {
  // The process id in the name keeps runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("vardexw_names_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string dim = (dir / "vardex.dim").string();
  // "-" marks the case with no file at all, while "" is a file that exists but is empty. Both give
  // 0.7, as do a key without a number and one followed by a word. The 2.5 comes back as read,
  // because limiting the share is left to Window_Size_Share.
  const std::vector<std::pair<std::string, float>> cases = {
      {"-", 0.7f}, {"", 0.7f}, {"shorten\n", 0.7f}, {"shorten = 1\n", 1.0f}, {"x = 2\nshorten= 0.5, 3\n", 0.5f},
      {"shorten = abc\n", 0.7f}, {"shorten = 2.5\n", 2.5f}};
  for (const auto& [text, share] : cases) {
    // Without the removal, a case that wants no file would find the one of the case before.
    fs::remove(dim);
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read back.
    if (text != "-") std::ofstream(dim) << text;
    EXPECT_EQ(VN::Read_Window_Share(dim), share) << text;
  }
  // The share is held between 0.2 and 1.0: 2.5 comes down to 1.0, 0.0 goes up to 0.2 and 0.7
  // stays.
  EXPECT_EQ(VN::Window_Size_Share(2.5f), 1.0f);
  EXPECT_EQ(VN::Window_Size_Share(0.0f), 0.2f);
  EXPECT_EQ(VN::Window_Size_Share(0.7f), 0.7f);
  fs::remove_all(dir);
}

}  // namespace
