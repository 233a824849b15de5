/*
 * Builds small run listings in memory, reads their blocks and checks the values, texts and
 * messages that come back. In most tests make_lines lays out the lines, scan fills the tables of
 * block counts and positions, and a block's first and last line go from those tables to the reader
 * for its kind; some tests pass the bounds by hand. The readers leave arrays, texts, the error
 * flag and the message in variables of the namespace, so expectations must follow the read they
 * concern, before another read. The fixture at the end works on real files in a folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

// Run_Lines counts from 1 and the vector from 0, hence the shift by one. The line numbers in the
// expectations are therefore positions in the braces, starting at 1.
IR::Run_Lines make_lines(const std::vector<std::string>& v) {
  IR::Run_Lines lines;
  lines.allocate(static_cast<int>(v.size()));
  for (int i = 1; i <= lines.size(); ++i) lines(i) = v[static_cast<size_t>(i - 1)];
  return lines;
}

// A mark line is one capital letter repeated over the full 80 columns.
std::string mark(char c) { return std::string(80, c); }

// Right-justifies each number in its field, so ints({7, 0, 3}) is 24 characters long. A number
// must not have more characters than the width, because the padding is an unsigned difference;
// 99999999 just fits in 8 with no blank before it.
std::string ints(std::initializer_list<int> v, int width = 8) {
  std::string s;
  for (int x : v) {
    std::string f = std::to_string(x);
    s += std::string(static_cast<size_t>(width) - f.size(), ' ') + f;
  }
  return s;
}

// Consecutive numbers in fixed fields: int_line(11, 10) holds 11 to 20 and fills 80 columns.
std::string int_line(int from, int count, int width = 8) {
  std::string s;
  for (int k = from; k < from + count; ++k) {
    std::string f = std::to_string(k);
    s += std::string(static_cast<size_t>(width) - f.size(), ' ') + f;
  }
  return s;
}

// Counting comes first, since the table of positions is as wide as the largest count.
void scan(const IR::Run_Lines& lines) {
  IR::Count_Block_Marks(lines, lines.size());
  IR::Locate_Blocks(lines, lines.size());
}

TEST(RunBlocks, FileWithoutMarksHasNoPositions) {
  // Near misses: ordinary text, too few capitals followed by words, and lower-case letters. None
  // may count as a mark.
  auto lines = make_lines({"plain text", "RRRRRRRRR short mark", "rrrrrrrrrr lower case"});
  scan(lines);
  for (int k = 1; k <= IR::Block_Kinds; ++k) EXPECT_EQ(IR::Block_Counts(k), 0) << k;
  EXPECT_FALSE(IR::Block_Positions.allocated());
  // Asking for a position is allowed while the table is unallocated, and gives 0.
  EXPECT_EQ(IR::Block_First(1, 1), 0);
}

TEST(RunBlocks, LastIBlockOfTwentyFiveValuesTakesFiveFromItsLastLine) {
  auto lines = make_lines({mark('R'), ints({7, 0, 3}), mark('I'), ints({25, 1}), "comment line", int_line(1, 10),
                           int_line(11, 10), int_line(21, 10)});
  scan(lines);
  ASSERT_EQ(IR::Block_First(5, 1), 3);
  ASSERT_EQ(IR::Block_Last(5, 1), 8);
  // A block ends on the line before the next mark, here 3 - 1 = 2.
  EXPECT_EQ(IR::Block_Last(1, 1), 2);
  IR::Read_I_Block(lines, IR::Block_First(5, 1), IR::Block_Last(5, 1));
  EXPECT_FALSE(IR::Instrm_Error);
  ASSERT_EQ(IR::Block_Integer_Count, 25);
  ASSERT_EQ(IR::Block_Integers.size(), 25);
  for (int k = 1; k <= 25; ++k) EXPECT_EQ(IR::Block_Integers(k), k) << k;
  ASSERT_EQ(IR::Block_Text_Count, 1);
  EXPECT_EQ(IR::Block_Text(1).trimmed(), "comment line");
  int numor = 0, third = 0;
  // The middle number of an R count line is the number of text lines, 0 here, so the two outputs
  // are the first and third numbers.
  IR::Read_R_Block(lines, IR::Block_First(1, 1), IR::Block_Last(1, 1), numor, third);
  EXPECT_EQ(numor, 7);
  EXPECT_EQ(third, 3);
}

TEST(RunBlocks, FBlockOfFiftyValuesAndImpliedDecimals) {
  // Real values stand five to a line in fields of 16 columns, so fifty values need ten lines.
  std::vector<std::string> v{mark('F'), ints({50, 0})};
  for (int l = 0; l < 10; ++l) {
    std::string s;
    for (int j = 1; j <= 5; ++j) {
      std::string f = std::to_string(5 * l + j) + ".25";
      s += std::string(16 - f.size(), ' ') + f;
    }
    v.push_back(s);
  }
  auto lines = make_lines(v);
  scan(lines);
  IR::Read_F_Block(lines, IR::Block_First(4, 1), IR::Block_Last(4, 1));
  ASSERT_EQ(IR::Block_Reals.size(), 50);
  // These five come from the tenth value line. Quarters are exact in binary, which is why plain
  // equality works.
  for (int k = 46; k <= 50; ++k) EXPECT_EQ(IR::Block_Reals(k), static_cast<float>(k) + 0.25f);

  // A field without a point carries eight implied decimals; a blank field reads as 0.
  auto f = make_lines({mark('F'), ints({3, 0}), "      1234567890                     -2.5E+01"});
  // 1234567890 times 10^-8 is 12.3456789, and the literal below is the nearest float. The third
  // field has its own point, so its exponent alone scales it: -2.5E+01 is -25.
  IR::Read_F_Block(f, 1, 3);
  ASSERT_EQ(IR::Block_Reals.size(), 3);
  EXPECT_EQ(IR::Block_Reals(1), 12.3456793f);
  EXPECT_EQ(IR::Block_Reals(2), 0.0f);
  EXPECT_EQ(IR::Block_Reals(3), -25.0f);
}

TEST(RunBlocks, KindTwiceAndTheEndOfTheFile) {
  auto lines = make_lines({mark('A'), ints({5, 0}), "first", mark('I'), ints({1, 0}), ints({9}), mark('A'),
                           ints({6, 0}), "second", "tail"});
  scan(lines);
  EXPECT_EQ(IR::Block_Counts(2), 2);
  EXPECT_EQ(IR::Block_First(2, 1), 1);
  EXPECT_EQ(IR::Block_Last(2, 1), 3);
  EXPECT_EQ(IR::Block_First(2, 2), 7);
  EXPECT_EQ(IR::Block_Last(2, 2), 10);
  EXPECT_EQ(IR::Block_First(5, 1), 4);
  EXPECT_EQ(IR::Block_Last(5, 1), 6);
  // The table is as wide as the largest count: the I kind's second occurrence does not exist.
  EXPECT_EQ(IR::Block_First(5, 2), 0);
  IR::Read_I_Block(lines, IR::Block_First(5, 2), IR::Block_Last(5, 2));
  EXPECT_TRUE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " A bad Block I-Type has been found");
}

TEST(RunBlocks, ABlockTextLines) {
  vx::rt::Text<80> t;
  int n = 0;
  auto one = make_lines({mark('A'), ints({80, 0}), std::string(40, 'x') + std::string(40, 'y')});
  IR::Read_A_Block(one, 1, 3, n, t);
  EXPECT_EQ(n, 80);
  EXPECT_EQ(t.str(), std::string(40, 'x') + std::string(40, 'y'));
  // Two character lines join, each whole and followed by a line feed, in a longer text of the caller.
  std::string two(200, ' ');
  // 90 characters need two lines of 80, after one comment line. With a line feed after each, the
  // result is 162 characters long and fits in the 200 of the caller's text.
  auto lines = make_lines({mark('A'), ints({90, 1}), "a comment", "first line", "second"});
  IR::Read_A_Block(lines, 1, 5, n, vx::rt::TextRef(two));
  // Trimming stops at the closing line feed, so the 74 blanks that pad "second" to 80 stay in the
  // comparison.
  EXPECT_EQ(vx::rt::trim(two), "first line" + std::string(70, ' ') + "\nsecond" + std::string(74, ' ') + "\n");
  ASSERT_EQ(IR::Block_Text_Count, 1);
  // Comment lines past the block's end: the message, and the lines there are stay.
  auto cut = make_lines({mark('A'), ints({10, 3}), "only one"});
  IR::Read_A_Block(cut, 1, 3, n, t);
  EXPECT_TRUE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Impossible to read a line for this block!");
  ASSERT_EQ(IR::Block_Text_Count, 1);
  EXPECT_EQ(IR::Block_Text(1).trimmed(), "only one");
  // The count line promises two text lines and the block has none.
  auto rcut = make_lines({mark('R'), ints({5, 2, 0})});
  int numor = 0, third = 0;
  IR::Read_R_Block(rcut, 1, 2, numor, third);
  EXPECT_TRUE(IR::Instrm_Error);
  // The leading blanks survive trimmed(): this message starts with two, that of the A block with
  // one.
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "  Impossible to read a line for this block!");
  // The first number is handed out before the text lines are looked for, so it survives the
  // failure.
  EXPECT_EQ(numor, 5);
}

TEST(RunBlocks, VBlockAndSBlock) {
  // The fifth number of an S count line is the number of comment lines. The five outputs are thus
  // 1, 2, 3, 4 and 6, which the expectation packs into 12346. A V block has no count line: what
  // follows its mark is text.
  auto lines = make_lines({mark('S'), ints({1, 2, 3, 4, 1, 6}), "s comment", mark('V'), "free 1", "free 2", mark('V')});
  scan(lines);
  int a, b, c, d, e;
  IR::Read_S_Block(lines, IR::Block_First(3, 1), IR::Block_Last(3, 1), a, b, c, d, e);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(a * 10000 + b * 1000 + c * 100 + d * 10 + e, 12346);
  EXPECT_EQ(IR::Block_Text_Count, 1);
  IR::Read_V_Block(lines, IR::Block_First(7, 1), IR::Block_Last(7, 1));
  ASSERT_EQ(IR::Block_Text_Count, 2);
  EXPECT_EQ(IR::Block_Text(2).trimmed(), "free 2");
  IR::Read_V_Block(lines, IR::Block_First(7, 2), IR::Block_Last(7, 2));
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(IR::Block_Text_Count, 0);
}

TEST(RunBlocks, WrongMarkOfEveryKind) {
  auto lines = make_lines({"not a mark", ints({1, 0}), ints({1})});
  const char letters[] = "RASFIJV";
  for (int k = 0; k < 7; ++k) {
    int i1 = 9, i2 = 9, i3 = 9, i4 = 9, i6 = 9;
    vx::rt::Text<80> t;
    switch (k) {
      case 0: IR::Read_R_Block(lines, 1, 3, i1, i2); break;
      case 1: IR::Read_A_Block(lines, 1, 3, i1, t); break;
      case 2: IR::Read_S_Block(lines, 1, 3, i1, i2, i3, i4, i6); break;
      case 3: IR::Read_F_Block(lines, 1, 3); break;
      case 4: IR::Read_I_Block(lines, 1, 3); break;
      case 5: IR::Read_J_Block(lines, 1, 3); break;
      default: IR::Read_V_Block(lines, 1, 3); break;
    }
    EXPECT_TRUE(IR::Instrm_Error) << letters[k];
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), std::string(" A bad Block ") + letters[k] + "-Type has been found");
    // The 9 set beforehand shows who wrote to i1. The R, A and S readers set it to 0 even when the
    // mark is wrong, while the other four have no such output and leave it at 9.
    EXPECT_EQ(i1, k == 3 || k == 4 || k == 5 || k == 6 ? 9 : 0) << letters[k];
    EXPECT_EQ(IR::Block_Text_Count, 0);
  }
}

TEST(RunBlocks, DamagedCountsAndValues) {
  struct Row {
    std::vector<std::string> lines;
    std::string message;
    // The expected Block_Integer_Count after the failure. It is the count that was announced, not
    // the number of values read: the damaged value row asks for 3, holds one good number, and
    // still leaves 3.
    int count;
  };
  const std::vector<Row> rows = {
      // A count line that holds no number reads as 0, with the block and line.
      {{mark('I'), "     abc       0", ints({1})}, " Bad number in the count line of the I block at line 2", 0},
      // A value that holds no number keeps what came before it.
      {{mark('I'), ints({3, 0}), ints({4}) + "     x.y"}, " Bad number in the I block at line 3", 3},
      // A count no file of this size can hold is refused before anything is allocated.
      {{mark('I'), ints({99999999, 0}), ints({1})}, " Too many values in the count line of the I block at line 2", 0},
      // The mark as the block's last line: no count line.
      {{mark('I')}, " Impossible to read the count line of the I block at line 2", 0},
  };
  for (const Row& r : rows) {
    auto lines = make_lines(r.lines);
    IR::Read_I_Block(lines, 1, lines.size());
    EXPECT_TRUE(IR::Instrm_Error) << r.message;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), r.message);
    EXPECT_EQ(IR::Block_Integer_Count, r.count) << r.message;
    // The refused count of 99999999 must leave an array of size 0, not one sized from the file.
    EXPECT_LE(IR::Block_Integers.size(), std::max(r.count, 0));
  }
  // More value lines than the count needs, and comments past the file: values beyond n are not stored.
  auto lines = make_lines({mark('J'), ints({3, 0}), ints({1, 2, 3, 4, 5, 6, 7, 8}, 10), ints({9}, 10)});
  IR::Read_J_Block(lines, 1, 4);
  ASSERT_EQ(IR::Block_Integers.size(), 3);
  EXPECT_EQ(IR::Block_Integers(3), 3);
  auto comments = make_lines({mark('F'), ints({2, 40})});
  IR::Read_F_Block(comments, 1, 2);
  EXPECT_EQ(IR::Block_Text_Count, 0);
  EXPECT_EQ(IR::Block_Reals.size(), 2);
}

// Gives a test a folder named after the process id, which keeps test programs running at the same
// time apart, and removes it with its contents afterwards.
class HeaderFrameLines : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vx_run_blocks_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The stream closes when the function returns, so the file is complete before the caller opens
  // it by the returned path.
  std::string write(const std::string& name, const std::vector<std::string>& lines) {
    std::string p = (dir_ / name).string();
    std::ofstream f(p);
    for (const auto& l : lines) f << l << '\n';
    return p;
  }
  std::filesystem::path dir_;
};

TEST_F(HeaderFrameLines, CountsAndMessages) {
  int h = -1, fl = -1;
  // The header is what comes before the first S mark, 3 lines. The frame size is the distance from
  // that mark to the next, also 3; the second frame is not added to it.
  std::string good = write("m84.dat", {mark('R'), "1", "2", mark('S'), "a", "b", mark('S'), "a", "b"});
  IR::Count_Header_Frame_Lines(good, h, fl);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(fl, 3);
  std::string no_header = write("noh.dat", {mark('S'), "a"});
  IR::Count_Header_Frame_Lines(no_header, h, fl);
  EXPECT_TRUE(IR::Instrm_Error);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " " + no_header + " has no header.");
  // An S mark with nothing after it does not count as a frame.
  std::string no_frame = write("nof.dat", {"header", mark('S')});
  IR::Count_Header_Frame_Lines(no_frame, h, fl);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " " + no_frame + " has no frame.");
  // Blanks after the file name are dropped, as the message shows.
  IR::Count_Header_Frame_Lines((dir_ / "absent").string() + "   ", h, fl);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " The file " + (dir_ / "absent").string() + " does not exist.");
  EXPECT_EQ(h, 0);
  EXPECT_EQ(fl, 1);
}

}  // namespace
