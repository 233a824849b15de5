// The news: the year selection, the three modes, the sizes of the blocks and the expert-only items.
#include "help/Tabrix_News.hpp"

#include "app/shell/Tabrix_Shell.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TN = Tabrix_News;
using vxtest::Lines;

namespace {

class TabrixNews : public vxtest::UnitListingTest {
 protected:
  TabrixNews() : UnitListingTest("tabrix_news_") {}
  void TearDown() override {
    Tabrix_Settings::set_expert_mode(false);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // The screen lines of the news without the two leading blanks of write_info.
  Lines shown(const std::string& mode, const std::string& year) {
    Lines out;
    for (const std::string& l : Capture(6, [&] { TN::write_tabrix_news(mode, year); })) {
      out.push_back(vx::rt::trim(l.size() >= 2 ? l.substr(2) : ""));
    }
    return out;
  }
};

TEST_F(TabrixNews, TheYearsAndTheirBlocks) {
  EXPECT_EQ(TN::news_line_count("all ", true), 784);
  EXPECT_EQ(TN::news_line_count("all ", false), 759);
  EXPECT_EQ(TN::news_line_count("ALL", true), 784);  // the keyword's upper-cased argument asks for every year too
  struct Case {
    std::string year;
    int lines;  // with the six lines of the header
  };
  const std::vector<Case> cases = {
      {"2016", 50}, {"16", 50}, {"16ab", 50}, {"2015", 97}, {"14", 109}, {"2013", 109}, {"2012", 108}, {"11", 123},
      {"2010", 85}, {"09", 44}, {"2008", 47}, {"07", 55}, {"06", 17}, {"2005", 6}, {"9", 6}, {"20", 6}, {"2", 6},
      {"", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(TN::news_line_count(c.year, true), c.lines) << c.year;
  // The expert-only items: 5 lines in 2013, 20 in 2012.
  EXPECT_EQ(TN::news_line_count("2013", false), 104);
  EXPECT_EQ(TN::news_line_count("2012", false), 88);
}

TEST_F(TabrixNews, TheScreenModeAndItsLines) {
  Lines out = shown("screen", "2009");
  ASSERT_EQ(out.size(), 44u);
  EXPECT_EQ(out[1], "     Main new features implemented in TABRIX:");
  EXPECT_EQ(out[6], "   . Nov. 09:");  // the 2009 block begins with its heading
  out = shown("Screen", "07");
  ASSERT_EQ(out.size(), 55u);
  EXPECT_EQ(out[out.size() - 6], "   . nov. 06:");  // the November 2006 period closes the 2007 block
  out = shown("SCREEN", "2015");
  EXPECT_EQ(out[8], "     # minor cosmetic changes in import.cif");  // its stored trailing blank is dropped
  // The expert items follow the switch at the moment of writing.
  out = shown("screen", "2012");
  int expert = 0;
  for (const std::string& l : out) expert += l == "       [only in EXPERT mode]" ? 1 : 0;
  EXPECT_EQ(expert, 0);
  Tabrix_Settings::set_expert_mode(true);
  out = shown("screen", "2012");
  expert = 0;
  for (const std::string& l : out) expert += l == "       [only in EXPERT mode]" ? 1 : 0;
  EXPECT_EQ(expert, 2);
  EXPECT_EQ(out.size(), 108u);
  // Modes that are none of the three write nothing, not even the header; "text" writes to the log alone.
  EXPECT_TRUE(shown("txt", "all ").empty());
  EXPECT_TRUE(shown("htm", "all ").empty());
  EXPECT_TRUE(shown("text", "all ").empty());
  EXPECT_TRUE(shown("HTML", "all ").empty());  // no guide is open
}

}  // namespace
