/*
 * Checks the finders that search an array of lines between two indices for a keyword and decode
 * what follows it. The index of the first line goes in as the start of the search and comes out as
 * the line found, so the tests set it again before each new search. Number decoding reports
 * through the module's error flag and message, which outlive a call.
 */
#include <gtest/gtest.h>

#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;
using vx::rt::FVec;

// Builds the one-based line array the finders take; the index is raised before use, so the first
// text lands in v(1).
Vec<Text<256>> lines_of(std::initializer_list<const char*> ls) {
  Vec<Text<256>> v(static_cast<int>(ls.size()));
  int i = 0;
  for (const char* l : ls) v(++i) = l;
  return v;
}

TEST(KeywordFinders, NumbersSkipCommentsAndContinue) {
  auto lines = lines_of({"! cell 1.0 2.0 3.0", "Cell 5.0 6.0 7.0 90 90 90", "  CELL 1 1 1 90 90 90"});
  FVec<float, 8> v;
  FVec<int, 8> iv;
  int n = 0, first = 1;
  Find_Keyword_Numbers(lines, first, 3, "cell", v, iv, n);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(v(1), 5.0f);
  EXPECT_EQ(v(6), 90.0f);
  first = 3;
  Find_Keyword_Numbers(lines, first, 3, "cell", v, iv, n);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(v(1), 1.0f);
}

// A title is free text: the keywords its words hold are found on their own lines after it, and the title itself
// is still found by its keyword.
TEST(KeywordFinders, ATitleHoldsNoOtherKeyword) {
  auto lines = lines_of({"TITLE Unit cell of NaCl, wave 2.0", "Cell 5.64 5.64 5.64 90 90 90", "WAVE 1.54"});
  FVec<float, 8> v;
  FVec<int, 8> iv;
  int n = 0, first = 1;
  Find_Keyword_Numbers(lines, first, 3, "cell", v, iv, n);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(n, 6);
  first = 1;
  Find_Keyword_Numbers(lines, first, 3, "wave", v, iv, n);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(v(1), 1.54f);
  Text<60> rest;
  first = 1;
  Find_Keyword_Text(lines, first, 3, "title", rest);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(rest.trimmed(), "Unit cell of NaCl, wave 2.0");
}

TEST(KeywordFinders, RestCaseAndLongerWords) {
  auto lines = lines_of({"# Title Line", "cellsize 4 4 4", "TITLE My Phase  ", "Title Other"});
  Text<40> rest;
  int first = 1;
  Find_Keyword_Text(lines, first, 10, "title", rest, '#');  // last beyond the extent is cut
  EXPECT_EQ(first, 3);
  EXPECT_EQ(rest.trimmed(), "My Phase");

  FVec<float, 4> v;
  FVec<int, 4> iv;
  int n = 0;
  first = 1;
  Text<40> lowrest;
  // The keyword matches the start of the longer word "cellsize", and the rest begins after that
  // whole word, giving "4 4 4" and not "size 4 4 4".
  Find_Keyword_Numbers(lines, first, 4, "cell", v, iv, n, std::nullopt, TextRef(lowrest));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(lowrest.trimmed(), "4 4 4");
  first = 1;
  Find_Keyword_Numbers(lines, first, 4, "title", v, iv, n, '#', TextRef(lowrest));
  EXPECT_EQ(lowrest.trimmed(), "my phase");  // this finder works in lower case

  // First beyond last: nothing searched, first stays.
  first = 4;
  rest = "x";
  Find_Keyword_Text(lines, first, 2, "title", rest);
  EXPECT_EQ(first, 4);
  EXPECT_TRUE(rest.blank());
}

TEST(KeywordFinders, BadNumbersKeepFirstOnlyForTheLineFinder) {
  auto lines = lines_of({"! lambda 9", "lambda 1.54 2.0x 3"});
  FVec<float, 4> v;
  FVec<int, 4> iv;
  int n = 0, first = 1;
  Find_Keyword_Numbers(lines, first, 2, "lambda", v, iv, n);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(v(1), 1.54f);
  EXPECT_EQ(first, 1);
  Text<40> rest;
  Find_Keyword_Line(lines, first, 2, "lambda", rest, v, iv, n);
  // The same bad line moves first to 2 here, so a caller of this finder must look at the error
  // flag and not at first to notice bad numbers.
  EXPECT_EQ(first, 2);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(rest.trimmed(), "1.54 2.0x 3");

  // Absent keyword: the error state is left as it was.
  reset_err_text();
  first = 1;
  Find_Keyword_Numbers(lines, first, 2, "cell", v, iv, n);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(n, 0);
}

TEST(KeywordFinders, Sigma) {
  auto lines = lines_of({"cell 5.4310(2) 5.4310(2) 5.4310(2) 90 90 90 ! Si", "occ 0.5(x)"});
  FVec<float, 6> v, s;
  int n = 0, first = 1;
  Find_Keyword_Numbers_Sigma(lines, first, 2, "CELL", v, s, n);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(n, 6);
  EXPECT_FLOAT_EQ(v(1), 5.431f);
  // A sigma counts in units of the last decimal: 5.4310 has four decimals, so (2) means 0.0002.
  // The text after the exclamation mark is not decoded, which leaves six values.
  EXPECT_FLOAT_EQ(s(1), 0.0002f);
  first = 1;
  Find_Keyword_Numbers_Sigma(lines, first, 2, "occ", v, s, n);
  EXPECT_EQ(first, 1);  // error: first stays
  EXPECT_EQ(Text_Error_Message.trimmed(), "Bad format");
}
}  // namespace
