#include "rt/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace vx::rt;

TEST(Text, AssignmentCutsAndPads) {
  Text<5> t = "ab";
  EXPECT_EQ(t.str(), "ab   ");
  t = "abcdefg";
  EXPECT_EQ(t.str(), "abcde");
  EXPECT_EQ(t(5), 'e');
  EXPECT_EQ(t.sub(2, 3), "bc");
  EXPECT_EQ(t.sub(3, 2), "");
  t.put(2, 4, "X");
  EXPECT_EQ(t.str(), "aX  e");
  EXPECT_EQ(t.trimmed(), "aX  e");
  Text<4> blank;
  EXPECT_TRUE(blank.blank());
  EXPECT_EQ(blank.len_trim(), 0);
  // A default view has no pointer: assigning it blanks the text (the sanitizer build checks the copy).
  t = std::string_view();
  EXPECT_TRUE(t.blank());
  std::string s(3, '*');
  TextRef ref(s);
  ref = std::string_view();
  EXPECT_EQ(s, "   ");
}

TEST(Text, RefKeepsTheDeclaredLength) {
  std::string s(6, '*');
  TextRef r(s);
  r = "abc";
  EXPECT_EQ(s, "abc   ");
  r = "abcdefghij";
  EXPECT_EQ(s, "abcdef");
  Text<3> t;
  TextRef rt(t);
  rt = "xy";
  EXPECT_EQ(t.str(), "xy ");
  EXPECT_EQ(rt.size(), 3);
}

TEST(Text, IntrinsicsWithFortranMeanings) {
  struct Case { const char* s; int len_trim; const char* adjustl; const char* adjustr; } cases[] = {
      {"", 0, "", ""},
      {"   ", 0, "   ", "   "},
      {"  ab ", 4, "ab   ", "   ab"},
      {"ab", 2, "ab", "ab"},
      {"a\t ", 2, "a\t ", " a\t"},  // a tab is an ordinary character
  };
  for (auto& c : cases) {
    EXPECT_EQ(len_trim(c.s), c.len_trim) << '[' << c.s << ']';
    EXPECT_EQ(adjustl(c.s), c.adjustl) << '[' << c.s << ']';
    EXPECT_EQ(adjustr(c.s), c.adjustr) << '[' << c.s << ']';
  }
  // Texts of every length to 40 with their last character anywhere (or none), and a blank before it: the trailing
  // blanks go eight at a time, so every remainder and every place within a group is met.
  for (int size = 0; size <= 40; ++size)
    for (int last = 0; last <= size; ++last) {
      std::string s(static_cast<size_t>(size), ' ');
      if (last > 0) s[static_cast<size_t>(last - 1)] = 'x';
      if (last > 1) s[static_cast<size_t>(last - 2)] = ' ';
      EXPECT_EQ(len_trim(s), last) << "size " << size << ", last " << last;
    }
  EXPECT_EQ(index("hello world", "o"), 5);
  EXPECT_EQ(index("hello world", "o", true), 8);
  EXPECT_EQ(index("hello", "z"), 0);
  EXPECT_EQ(scan("a,b;c", ";,"), 2);
  EXPECT_EQ(scan("a,b;c", ";,", true), 4);
  EXPECT_EQ(verify("   x ", " "), 4);
  EXPECT_EQ(verify("   x ", " ", true), 4);
  EXPECT_EQ(verify("   ", " "), 0);
  EXPECT_TRUE(same("abc", "abc   "));
  EXPECT_FALSE(same(" abc", "abc"));
  EXPECT_EQ(upper("aZ9_\xe9q"), "AZ9_\xe9Q");
  EXPECT_EQ(lower("AbC"), "abc");
  EXPECT_EQ(fit("abc", 5), "abc  ");
  EXPECT_EQ(fit("abcdef", 2), "ab");
  EXPECT_EQ(trim("ab  "), "ab");
}
}  // namespace
