// The output text of the small symmetry programs: one buffer of listing lines joined by CR LF, shown whole in their dialog.
#include "Listing_Text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace LT = Listing_Text;

namespace {

TEST(ListingText, StartAddAndShowJoinLinesByCrLfWithoutTheirTrailingBlanks) {
  LT::start("\r\n Title   \r\n");
  LT::add(" rule   ");
  LT::add("");
  LT::add("  x  ");
  EXPECT_EQ(LT::shown(), "\r\n Title   \r\n rule\r\n\r\n  x\r\n");
  // A blank start gives an empty buffer; the joined form puts the line end in front, never first.
  LT::start("   ");
  LT::add_joined("one  ");
  LT::add_joined("two");
  EXPECT_EQ(LT::shown(), "one\r\ntwo");
  // A start without a line end runs into the first added line.
  LT::start("Head   ");
  LT::add("next");
  EXPECT_EQ(LT::shown(), "Headnext\r\n");
}

TEST(ListingText, AListingPastTheCapacityStopsAtTheLastWholeLineWithTheCutNotice) {
  const std::string line(99, 'x');  // 101 characters a line with its CR LF
  for (auto add : {&LT::add, &LT::add_joined}) {
    LT::start("");
    for (int i = 0; i < 1000; ++i) add(line);
    const std::string shown = LT::shown();
    EXPECT_TRUE(LT::was_cut());
    EXPECT_LE(shown.size(), static_cast<size_t>(LT::Capacity));
    const std::string tail = std::string("\r\n").append(LT::Cut_Notice).append("\r\n");
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    // Only whole lines stand before the notice.
    const std::string body = shown.substr(0, shown.size() - tail.size());
    EXPECT_EQ(body.size() % 101, 99u);
    EXPECT_EQ(body.find_first_not_of("x\r\n"), std::string::npos);
    // Later lines are dropped; the next start begins a listing of its own.
    add("more");
    EXPECT_EQ(LT::shown(), shown);
    LT::start("fresh");
    EXPECT_FALSE(LT::was_cut());
    EXPECT_EQ(LT::shown(), "fresh");
  }
  // A listing that fills the buffer exactly is not cut.
  LT::start(std::string(LT::Capacity - 2, 'y'));
  LT::add("");
  EXPECT_FALSE(LT::was_cut());
  EXPECT_EQ(LT::shown().size(), static_cast<size_t>(LT::Capacity));
  // A start text beyond the capacity is cut too.
  LT::start(std::string(LT::Capacity + 10, 'z'));
  EXPECT_TRUE(LT::was_cut());
  EXPECT_LE(LT::shown().size(), static_cast<size_t>(LT::Capacity));
}

}  // namespace
