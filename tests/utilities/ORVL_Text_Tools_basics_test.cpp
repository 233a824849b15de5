/*
 * Pins down the edge behaviour of the basic text routines: case, blanks, searching, path parts,
 * word splitting and replacement. Many tests run a table of cases through one routine, and the
 * expected values fix what happens to blanks, overlaps, quotes and full arrays. Positions count
 * from 1, and fixed-length texts are padded with blanks, so str() shows the padding where
 * trimmed() hides it.
 */
#include <gtest/gtest.h>

#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;
using vx::rt::FVec;

TEST(TextBasics, CaseConversionTouchesOnlyAsciiLetters) {
  EXPECT_EQ(Upper_Case_Copy("abc 1z"), "ABC 1Z");
  // Bytes outside ASCII pass through unchanged, and trailing blanks stay.
  EXPECT_EQ(Upper_Case_Copy("\xe9t\xe9  "), "\xe9T\xe9  ");
  EXPECT_EQ(Lower_Case_Copy("AbC_Z "), "abc_z ");
  Text<8> t = "MiXed";
  Upper_Case_In_Place(t);
  EXPECT_EQ(t.str(), "MIXED   ");
  Lower_Case_In_Place(t);
  EXPECT_EQ(t.str(), "mixed   ");
}

TEST(TextBasics, RemoveBlanksKeepsTrimmedLength) {
  // The result is as long as the input without its trailing blanks: " a b" has 4 characters, so
  // "ab" is padded to 4. A tab is not a blank here and stays.
  EXPECT_EQ(Remove_Blanks(" a b  "), "ab  ");
  EXPECT_EQ(Remove_Blanks("a\t b"), "a\tb ");
  EXPECT_EQ(Remove_Blanks("   "), "");
}

TEST(TextBasics, SameTextSetIsOneSided) {
  Vec<Text<4>> aa{"A", "A"}, ab{"A", "B"}, abc{"A", "B", "C"};
  Vec<Text<5>> ab5{"A", "B"};
  // Each text of the first list must occur in the second, not the reverse: both "A" entries are
  // found in {A, B}, but "B" is missing from {A, A}. Unequal counts or element lengths give false,
  // and two empty lists match.
  EXPECT_TRUE(Same_Text_Set(aa, 2, ab, 2));
  EXPECT_FALSE(Same_Text_Set(ab, 2, aa, 2));
  EXPECT_FALSE(Same_Text_Set(aa, 2, abc, 3));
  EXPECT_FALSE(Same_Text_Set(ab, 2, ab5, 2));
  EXPECT_TRUE(Same_Text_Set(ab, 0, abc, 0));
  // A count beyond the list's extent is refused rather than read past the end.
  EXPECT_FALSE(Same_Text_Set(ab, 3, abc, 3));
}

TEST(TextBasics, SubstringCountsAndParts) {
  // Counting does not overlap, so "aba" is found once in "ababa"; the text before the last
  // occurrence does allow for overlap and ends ahead of position 3, giving "ab". Without an
  // occurrence the whole text comes back.
  struct Case { const char* text; const char* sought; int count; const char* before; } cases[] = {
      {"ababa", "aba", 1, "ab"},
      {"a,b,c", ",", 2, "a,b"},
      {"    ", ",", 0, ""},
      {"data\\run.dat  ", ".", 1, "data\\run"},
      {"abc", "z", 0, "abc"},
      {"abc", "  ", 0, "abc"},  // a blank sought text finds nothing
  };
  for (auto& c : cases) {
    EXPECT_EQ(Count_Substring(c.text, c.sought), c.count) << c.text;
    EXPECT_EQ(vx::rt::trim(Text_Before_Last(c.text, c.sought)), c.before) << c.text;
  }
  // The result keeps the trimmed length of the input, 12, with blanks after the 8 characters of
  // "data\run".
  EXPECT_EQ(Text_Before_Last("data\\run.dat  ", ".").size(), 12u);

  Text<6> part;
  // The tail starts one character after the start of the last occurrence, so the second colon
  // remains.
  Text_After_Last("a::b", "::", part);
  EXPECT_EQ(part.trimmed(), ":b");
  Text_After_Last("x=1=2", "=", part);
  EXPECT_EQ(part.trimmed(), "2");
  // With no occurrence the whole text is taken, cut to the 6 characters of the target; a blank
  // sought text gives a blank result.
  Text_After_Last("abcdefgh", "z", part);
  EXPECT_EQ(part.str(), "abcdef");
  Text_After_Last("abc", " ", part);
  EXPECT_EQ(part.trimmed(), "");
}

TEST(TextBasics, PathParts) {
  // A path without a separator comes back whole as its directory. The extension runs from the last
  // dot, even when that dot stands in a folder name.
  struct Case { const char* path; const char* dir; const char* ext; const char* ext_nodot; } cases[] = {
      {"C:\\data\\run.dat", "C:\\data", ".dat", "dat"},
      {"run.dat", "run.dat", ".dat", "dat"},
      {"run", "run", "", ""},
      {"file.", "file.", ".", ""},
      {"C:\\dir.x\\file", "C:\\dir.x", ".x\\file", "x\\file"},
      {"/home/u/run.pcr", "/home/u", ".pcr", "pcr"},  // forward slashes separate as well
  };
  for (auto& c : cases) {
    Text<40> dir, ext;
    Get_Path_Directory(c.path, dir);
    EXPECT_EQ(dir.trimmed(), c.dir) << c.path;
    Get_File_Extension(c.path, ext);
    EXPECT_EQ(ext.trimmed(), c.ext) << c.path;
    Get_File_Extension(c.path, ext, false);
    EXPECT_EQ(ext.trimmed(), c.ext_nodot) << c.path;
  }
}

TEST(TextBasics, LocateSeparatorsSkipsQuotedGroups) {
  FVec<int, 9> pos{};
  int n = -1;
  // The comma at 5 is inside the quotes, which leaves those at 2 and 8.
  Locate_Separators("a,\"b,c\",d", ",", pos, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos(1), 2);
  EXPECT_EQ(pos(2), 8);
  Locate_Separators("a,\"b,c,d", ",", pos, n);  // open quote hides the rest
  EXPECT_EQ(n, 1);
  Locate_Separators("   ", ",", pos, n);
  EXPECT_EQ(n, 0);
  // More separators than positions: stored up to the capacity, never past it.
  FVec<int, 2> small{};
  Locate_Separators("a,b,c,d", ",", small, n);
  // The count is capped as well: the third comma, at 6, is neither stored nor counted.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(small(2), 4);
}

TEST(TextBasics, LocateSubstringsOverlaps) {
  FVec<int, 5> pos{};
  int n = 0;
  // Matches may overlap here, unlike in Count_Substring.
  Locate_Substrings("aaa", "aa", pos, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos(1), 1);
  EXPECT_EQ(pos(2), 2);
  Locate_Substrings("abc", "abcd", pos, n);
  EXPECT_EQ(n, 0);
  FVec<int, 1> one{};
  Locate_Substrings("aaaa", "a", one, n);
  EXPECT_EQ(n, 1);
}

TEST(TextBasics, CutFirstWord) {
  Text<14> t = "  alpha beta  ";
  Text<10> w;
  int rest = -1, wl = -1;
  Cut_First_Word(t, &rest, TextRef(w), &wl);
  EXPECT_EQ(w.trimmed(), "alpha");
  EXPECT_EQ(wl, 5);
  EXPECT_EQ(t.trimmed(), "beta");
  // The length of what is left in the text once the word is cut off, here "beta".
  EXPECT_EQ(rest, 4);

  Text<1> x = "x";
  Cut_First_Word(x, &rest, TextRef(w), &wl);
  EXPECT_EQ(w.trimmed(), "x");
  EXPECT_EQ(wl, 1);
  EXPECT_EQ(x.str(), " ");
  EXPECT_EQ(rest, 0);

  // The word length is the word's, also when the word argument is shorter.
  Text<20> long_word = "crystallography x";
  Text<4> shortw;
  Cut_First_Word(long_word, &rest, TextRef(shortw), &wl);
  EXPECT_EQ(shortw.str(), "crys");
  EXPECT_EQ(wl, 15);

  Text<5> blank;
  Cut_First_Word(blank, &rest, TextRef(w), &wl);
  EXPECT_EQ(wl, 0);
  EXPECT_TRUE(w.blank());
}

TEST(TextBasics, SplitWords) {
  // The count can exceed the capacity: "a b c" with room for 2 stores two words, reports 3 and
  // sets the error. A quote opens a group only at the start of a word, so x"y stays one word, and
  // an empty pair of quotes ends the splitting.
  struct Case {
    const char* text;
    int capacity;
    int count;
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {"one \"two three\" four", 5, 3, {"one", "two three", "four"}, ""},
      {"a \"\" b", 5, 1, {"a"}, ""},
      {"a \"b", 5, 1, {"a"}, "Non balanced quotes!"},
      {"a b c", 2, 3, {"a", "b"}, "Dimension of DIRE exceeded"},
      {"x\"y z", 5, 2, {"x\"y", "z"}, ""},
      {"\"  lead\"tail", 5, 2, {"  lead", "tail"}, ""},
  };
  for (auto& c : cases) {
    Vec<Text<12>> words(c.capacity);
    int n = -1;
    // Cleared for each row so that an earlier row's error is not taken for this one's.
    Text_Error_Flag = false;
    Split_Words(c.text, words, n);
    EXPECT_EQ(n, c.count) << c.text;
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(words(static_cast<int>(i) + 1).trimmed(), c.words[i]) << c.text;
    EXPECT_EQ(Text_Error_Flag, *c.error != '\0') << c.text;
    EXPECT_EQ(Text_Error_Message.trimmed(), c.error) << c.text;
  }
}

TEST(TextBasics, ReplaceSubstringBothMethods) {
  // The last row has a new text that contains the old one: inserted text is not searched again, so
  // two occurrences become four copies and no more.
  struct Case { const char* text; const char* old_t; const char* new_t; const char* result; } cases[] = {
      {"x=1", "=", "==", "x==1"},
      {"x=1", "=", ":", "x:1"},
      {"a b", "b", "bb", "abb"},    // rebuilding drops the blank before an occurrence
      {"a b", "b", "c", "a c"},     // one at a time keeps it
      {"a=b=c", "=", " = ", "a =b =c"},  // trailing blanks of the new text are lost too
      {"abc", "  ", "x", "abc"},    // a blank old text changes nothing
      {"abcabc", "abc", "abcabc", "abcabcabcabc"},
  };
  for (auto& c : cases) {
    std::string t = vx::rt::fit(c.text, 16);
    // Filled with stars so that a blank message afterwards shows that the call cleared it.
    std::string msg(80, '*');
    Replace_Substring(t, c.old_t, c.new_t, msg);
    EXPECT_EQ(vx::rt::trim(t), c.result) << c.text << " / " << c.old_t << " / " << c.new_t;
    EXPECT_EQ(vx::rt::trim(msg), "");
  }
  // The result is cut to the text's declared length.
  std::string t = "a=b=c=d";
  std::string msg(10, ' ');
  // The full result "a==b==c==d" needs 10 characters, but the text holds 7.
  Replace_Substring(t, "=", "==", msg);
  EXPECT_EQ(t, "a==b==c");
}
}  // namespace
