/*
 * Checks unformatted transfer through unit 70 against real files in a scratch directory. Depending
 * on the test, the bytes come from the unit or are laid down directly, and then either the raw
 * file contents or the values and status codes of a read are compared. The helpers share that one
 * unit number, so it is closed before a file is inspected or opened again.
 */
#include "rt/binary.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {
using namespace vx::rt;
namespace fs = std::filesystem;

class Binary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("vx_binary_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Tests may end with the unit still open, so it is closed before its file is removed.
    vx::rt::close(70);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& n) const { return (dir_ / n).string(); }
  void open_new(const std::string& n) {
    ASSERT_TRUE(open(70, path(n), OpenOptions{"replace", "", "asis", "unformatted"}).ok());
  }
  void reopen(const std::string& n) {
    vx::rt::close(70);
    ASSERT_TRUE(open(70, path(n), OpenOptions{"old", "read", "asis", "unformatted"}).ok());
  }
  std::vector<unsigned char> bytes(const std::string& n) {
    std::ifstream in(path(n), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

using B = std::vector<unsigned char>;

// Numbers are stored low byte first with no record marks or padding between items: 258, false and
// "z" give 2 1 0 0, then 0 0 0 0, then 'z', nine bytes in all.
TEST_F(Binary, ByteLayouts) {
  struct Case {
    const char* what;
    std::function<IoStatus()> write;
    B expected;
  } cases[] = {
      {"int 1", [] { return write_binary(70, 1); }, {1, 0, 0, 0}},
      {"int -2", [] { return write_binary(70, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float 1", [] { return write_binary(70, 1.0f); }, {0, 0, 0x80, 0x3F}},
      {"double -2", [] { return write_binary(70, -2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"true", [] { return write_binary(70, true); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"false", [] { return write_binary(70, false); }, {0, 0, 0, 0}},
      {"text padded", [] { return write_binary(70, bin_text("ab", 4)); }, {'a', 'b', ' ', ' '}},
      {"text cut", [] { return write_binary(70, bin_text("abcdef", 3)); }, {'a', 'b', 'c'}},
      {"Text<3>", [] { return write_binary(70, Text<3>("x")); }, {'x', ' ', ' '}},
      {"Mat column by column", [] {
         Mat<int> m(2, 2);
         m(1, 1) = 1; m(2, 1) = 2; m(1, 2) = 3; m(2, 2) = 4;
         return write_binary(70, m);
       }, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
      {"mixed", [] { return write_binary(70, 258, false, bin_text("z", 1)); }, {2, 1, 0, 0, 0, 0, 0, 0, 'z'}},
  };
  // The table holds callables, so nothing is written until the unit is open on an empty file;
  // "replace" discards the bytes of the previous case.
  for (const Case& c : cases) {
    open_new("l.bin");
    ASSERT_TRUE(c.write().ok()) << c.what;
    vx::rt::close(70);
    EXPECT_EQ(bytes("l.bin"), c.expected) << c.what;
  }
}

TEST_F(Binary, RoundTrips) {
  open_new("rt.bin");
  // Negative zero and the smallest denormal show that bits survive: -0.0 equals 0.0 in a
  // comparison, hence the signbit check below.
  Vec<float> v{1.5f, -0.0f, std::numeric_limits<float>::denorm_min()};
  FVec<double, 2> f{1e300, -1e-300};
  M3<float> m{1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f};
  Text<6> name = "cell";
  ASSERT_TRUE(write_binary(70, 7, 2.5f, 0.1, true, false, name, v, f, m).ok());
  reopen("rt.bin");
  int i = 0;
  float x = 0.f;
  double d = 0.0;
  // The logicals start as the opposite of what is expected, so a read that stores nothing would
  // fail.
  bool t = false, ff = true;
  Text<6> name2;
  Vec<float> v2(3, 9.f);
  FVec<double, 2> f2{};
  M3<float> m2{};
  ASSERT_TRUE(read_binary(70, i, x, d, t, ff, name2, v2, f2, m2).ok());
  EXPECT_EQ(i, 7);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(d, 0.1);
  EXPECT_TRUE(t);
  EXPECT_FALSE(ff);
  EXPECT_EQ(name2.str(), "cell  ");
  EXPECT_EQ(v2(3), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(std::signbit(v2(2)));
  EXPECT_EQ(f2(2), -1e-300);
  // Stored column by column, element (2, 3) is number 2 + (3 - 1) * 3 = 8.
  EXPECT_EQ(m2(2, 3), 8.f);
  int more = 5;
  EXPECT_EQ(read_binary(70, more).code, IOSTAT_END);
  EXPECT_EQ(more, 5);
}

// Being nonzero is not enough for true: 2 and a word with just its top bit set read as false,
// while 3 reads as true.
TEST_F(Binary, LogicalReadTakesTheLowestBit) {
  struct Case {
    B raw;
    bool value;
  } cases[] = {{{0xFF, 0xFF, 0xFF, 0xFF}, true}, {{1, 0, 0, 0}, true}, {{2, 0, 0, 0}, false},
               {{0, 0, 0, 0x80}, false}, {{0x03, 0, 0, 0}, true}};
  for (const Case& c : cases) {
    {
      // The enclosing block destroys the stream, which flushes and closes the file before the unit
      // opens it.
      std::ofstream out(path("b.bin"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.raw.data()), static_cast<std::streamsize>(c.raw.size()));
    }
    reopen("b.bin");
    bool b = !c.value;
    ASSERT_TRUE(read_binary(70, b).ok());
    EXPECT_EQ(b, c.value) << int(c.raw[0]) << " " << int(c.raw[3]);
  }
}

// A read is all or nothing across its whole list: the file has bytes for a and b, yet both keep -1
// because c cannot be filled.
TEST_F(Binary, ShortReadIsEndOfFileAndChangesNothing) {
  open_new("s.bin");
  ASSERT_TRUE(write_binary(70, 1, 2).ok());
  ASSERT_TRUE(write_bytes(70, "ab", 2).ok());
  reopen("s.bin");
  int a = -1, b = -1, c = -1;
  EXPECT_EQ(read_binary(70, a, b, c).code, IOSTAT_END);  // 10 bytes for 12
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, -1);
  reopen("s.bin");
  Text<4> t = "zzzz";
  std::string s(3, '-');
  // Taking two integers uses 8 of the 10 bytes, which leaves 2 for a text of 4.
  ASSERT_TRUE(read_binary(70, a, b).ok());
  EXPECT_EQ(read_binary(70, t).code, IOSTAT_END);
  EXPECT_EQ(t.str(), "zzzz");
  reopen("s.bin");
  std::string two(2, '-');
  ASSERT_TRUE(read_binary(70, a, b, TextRef(two)).ok());
  EXPECT_EQ(two, "ab");
  EXPECT_EQ(read_binary(70, TextRef(s)).code, IOSTAT_END);
  EXPECT_EQ(s, "---");
}

TEST_F(Binary, UnitsThatCannotTransfer) {
  int i = 0;
  EXPECT_EQ(read_binary(71, i).code, IOERR_BAD_UNIT);
  EXPECT_EQ(write_binary(71, i).code, IOERR_BAD_UNIT);
}

}  // namespace
