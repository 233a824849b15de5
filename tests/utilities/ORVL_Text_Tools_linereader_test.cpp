/*
 * Checks the reader that takes the next data line, matches it against a descriptor of expected
 * items and builds a Fortran format to read them with. Start_FindFMT comes first and restarts the
 * line count; Read_Next_Data_Line then fills the line and the format and leaves its outcome in the
 * module's error code, report lines and line number. Most tests hand over a line directly with
 * unit 0, the others read records from a file. Some apply the built format to the returned line,
 * since the two only fit together as a pair.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;

// What one decoding leaves behind, copied out of the module state so that a later call cannot
// change it.
struct Decoded {
  int code;
  std::string format;
  std::string line;
};

// Decodes one line without a file: with unit 0 the reader works on the text already in the line.
// The line and format are blank-padded to fixed lengths, 512 and 120, because the reader fills the
// room it is given. Restarting the count each time makes the reported line number 1.
Decoded decode(const std::string& line_text, const char* descriptor) {
  std::string line = vx::rt::fit(line_text, 512);
  std::string fmt(120, ' ');
  Start_FindFMT();
  Read_Next_Data_Line(0, line, descriptor, fmt);
  return {Input_Error_Code, vx::rt::trim(fmt), vx::rt::trim(line)};
}

TEST(LineReader, FormatsTileTheLine) {
  struct Case { const char* line; const char* descriptor; const char* format; } cases[] = {
      {"12 3.5 abc", "IF3", "(i2,f4.0,tr1,a3)"},
      {"12 3.5 abc", "if3", "(i2,f4.0,tr1,a3)"},
      {"1.5-2.0", "FF", "(f3.0,f4.0)"},
      {"3 4", "IIIF", "(i1,i2,i1,f1.0)"},
      {"1.0E-5 2", "FI", "(f6.0,i2)"},
      {"abcdef", "5", "(a5)"},
      {"x 1", "3I", "(a1,i2)"},
      {"name", "1E", "(a1,a3)"},        // a word cut in column 1 needs no separator after it
      {"7 8 9 10", "II", "(i1,i2)"},     // extra items are ignored
      {"-3 +4", "II", "(i2,i3)"},
      {"long_label_of_more 3", "A", "(a10)"},  // a cut last word is no error
  };
  for (auto& c : cases) {
    Decoded d = decode(c.line, c.descriptor);
    EXPECT_EQ(d.code, 0) << c.line << " / " << c.descriptor;
    EXPECT_EQ(d.format, c.format) << c.line << " / " << c.descriptor;
  }
}

TEST(LineReader, DecodingErrors) {
  struct Case { const char* line; const char* descriptor; int code; } cases[] = {
      {"1.5-2.0", "F3", 10},
      {"1.0E- 5", "F", 12},
      {"1..5", "F", 4},
      {"2.5", "I", 3},
      {"1.0EE5", "F", 4},
      {"abcdef 3", "5I", 10},
      {"1 2 3", "I0I", 6},
      {"1 2 3", "I I", 6},
      {"1 2", "IX", 6},
      {"e5", "I", 5},
      {"e5", "F", 11},
      {"1a", "I", 7},
      {"- 5", "I", 12},
      {"\t5", "I", 8},
      {"1 2", "   ", 1},
  };
  for (auto& c : cases) {
    Decoded d = decode(c.line, c.descriptor);
    EXPECT_EQ(d.code, c.code) << c.line << " / " << c.descriptor;
    // A failed decoding also leaves at least three report lines for the user.
    EXPECT_GE(Input_Error_Lines.count, 3) << c.line;
  }
}

TEST(LineReader, ValuesReadBackWithTheBuiltFormat) {
  Decoded d = decode("1.5-2.0", "FF");
  float a = 0, b = 0;
  // The fields say f3.0 and f4.0, yet the decimals survive, because a point written in the input
  // overrides the format's decimal count.
  ASSERT_TRUE(vx::rt::read_from(d.line, d.format, a, b).ok());
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, -2.0f);

  d = decode("3 4", "IIIF");
  // The third integer and the real start at 9, so the zeros show that they were read from the
  // blanks after the line's end and not left alone.
  int i = 0, j = 0, k = 9;
  float x = 9.0f;
  ASSERT_TRUE(vx::rt::read_from(d.line, d.format, i, j, k, x).ok());
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 4);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(x, 0.0f);
}

TEST(LineReader, ReportLinesWithCaret) {
  decode("1 2.5 x", "IIF");
  ASSERT_EQ(Input_Error_Code, 3);
  ASSERT_EQ(Input_Error_Lines.count, 4);
  EXPECT_EQ(Input_Error_Lines.lines(1).trimmed(), " FindFMT: integer field found real !");
  EXPECT_EQ(Input_Error_Lines.lines(2).trimmed(), " '1 2.5 x'");
  // The quoted line starts with a blank and a quote, so character n stands in column n + 2. The
  // point in 2.5 is character 4, hence the caret in column 6, after one blank and four dashes.
  EXPECT_EQ(Input_Error_Lines.lines(3).trimmed(), " ----^");
  EXPECT_EQ(Input_Error_Lines.lines(4).trimmed(), " => Please check your input file at line:      1 !");

  // An error in column 1 keeps its caret line as the reader has always written it.
  decode("x", "I");
  EXPECT_EQ(Input_Error_Lines.lines(3).trimmed(), "   ^----");

  // A long line is shown without quotes; the caret still stands under the character reached.
  std::string longline = std::string(140, '1') + "x";
  decode(longline, "I");
  ASSERT_EQ(Input_Error_Code, 7);
  // Without quotes one blank goes in front, so 131 characters fill the 132 columns; the x is
  // character 141 and would have its caret in column 142.
  EXPECT_EQ(Input_Error_Lines.lines(2).str(), std::string(" ").append(longline, 0, 131));
  std::string caret = Input_Error_Lines.lines(3).trimmed();
  EXPECT_EQ(caret, " " + std::string(131, '-'));  // the caret at 142 is cut at 132 columns
}

TEST(LineReader, ReadsAFileWithCommentsTabsAndABadLine) {
  const std::string path = std::string(VX_TEST_DATA_DIR) + "/utilities/data_lines_comments_tabs_bad_real.txt";
  int u = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(u, path, {.status = "old", .action = "read"}).ok());
  std::string line(512, ' ');
  std::string fmt(120, ' ');
  Start_FindFMT();
  // The first data line is number 4: the lines passed over before it still count, so that a report
  // names the line as an editor shows it.
  struct Step { const char* descriptor; int code; int line_number; const char* format; } steps[] = {
      {"59", 0, 4, "(a5,tr2,a4)"},
      {"IF3", 0, 5, "(i2,f4.0,tr1,a3)"},
      {"IIIF", 0, 6, "(i1,i2,i1,f1.0)"},
      {"FF", 0, 7, "(f3.0,f4.0)"},
      {"IF4", 0, 8, "(i1,f4.0,tr1,a4)"},
      {"III", 0, 9, "(i1,i3,i2)"},  // a blank then a tab is one separator
      {"IIF", 3, 10, ""},
  };
  for (auto& s : steps) {
    Read_Next_Data_Line(u, line, s.descriptor, fmt);
    EXPECT_EQ(Input_Error_Code, s.code) << s.descriptor;
    EXPECT_EQ(Input_Line_Number, s.line_number) << s.descriptor;
    if (s.code == 0) {
      EXPECT_EQ(vx::rt::trim(fmt), s.format) << s.descriptor;
    }
  }
  EXPECT_EQ(Input_Error_Lines.count, 4);
  EXPECT_EQ(Input_Error_Lines.lines(4).trimmed(), " => Please check your input file at line:     10 !");

  // Reaching the end of the file gives code -1 and adds its line to the four of the failed
  // decoding before it, making five.
  Read_Next_Data_Line(u, line, "I", fmt);
  EXPECT_EQ(Input_Error_Code, -1);
  EXPECT_EQ(Input_Error_Lines.count, 5);
  EXPECT_EQ(Input_Error_Lines.lines(5).trimmed(),
            " => Non FATAL End of file !,  logical unit: " + vx::rt::sformat("(i4)", u));
  vx::rt::close(u);
}

// A record longer than the line's room is cut to the room before its leading blanks are moved to the end: the
// characters past the room never come into the line.
TEST(LineReader, RecordCutToTheRoomThenShiftedLeft) {
  const std::string path = (std::filesystem::temp_directory_path() / "vx_linereader_cut.txt").string();
  {
    std::ofstream f(path);
    f << "   123456789\n" << std::string(20, ' ') << "\n  4 5\n";
  }
  int u = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(u, path, {.status = "old", .action = "read"}).ok());
  std::string line(8, ' ');
  std::string fmt(40, ' ');
  Start_FindFMT();
  // With room for 8 characters the first record is cut to three blanks and 12345, then shifted
  // left, so the format is (i5) and 6789 is lost.
  Read_Next_Data_Line(u, line, "I", fmt);
  EXPECT_EQ(Input_Error_Code, 0);
  EXPECT_EQ(line, "12345   ");
  EXPECT_EQ(vx::rt::trim(fmt), "(i5)");
  Read_Next_Data_Line(u, line, "II", fmt);  // the blank record is passed over
  EXPECT_EQ(Input_Error_Code, 0);
  EXPECT_EQ(Input_Line_Number, 3);
  EXPECT_EQ(line, "4 5     ");
  EXPECT_EQ(vx::rt::trim(fmt), "(i1,i2)");
  vx::rt::close(u);
  std::filesystem::remove(path);
}

TEST(LineReader, TabInFrontOfANumberBecomesABlank) {
  // Only the tab before 2.5 is replaced, as it falls inside the field f4.0; the tab before the
  // word stays, since tr1 steps over it.
  Decoded d = decode("7\t2.5\tword", "IF4");
  EXPECT_EQ(d.format, "(i1,f4.0,tr1,a4)");
  EXPECT_EQ(d.line, "7 2.5\tword");
  int i = 0;
  float x = 0;
  std::string w(4, ' ');
  ASSERT_TRUE(vx::rt::read_from(d.line, d.format, i, x, w).ok());
  EXPECT_EQ(i, 7);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(w, "word");
}
}  // namespace
