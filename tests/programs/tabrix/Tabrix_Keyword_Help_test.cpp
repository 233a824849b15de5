// The keyword help: the names that lead to the help topics, the entries of the table, MAN / HELP with its heading
// and its unknown names, and the list of the expert keywords.
#include "help/Tabrix_Keyword_Help.hpp"

#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "services/Tabrix_Screen.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace KH = Tabrix_Keyword_Help;
namespace KV = Tabrix_Keyword_Vocabulary;
using vxtest::Lines;

namespace {

class TabrixKeywordHelp : public vxtest::UnitListingTest {
 protected:
  TabrixKeywordHelp() : UnitListingTest("tabrix_help_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    KV::set_keyword_table();
  }
  void TearDown() override {
    KV::set_keyword_table();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // The screen lines of a call without the two leading blanks of write_info and their trailing blanks.
  Lines shown(const std::function<void()>& call) {
    Lines out;
    for (const std::string& l : Capture(6, call)) out.push_back(vx::rt::trim(l.size() >= 2 ? l.substr(2) : ""));
    return out;
  }
  Lines help(const std::vector<std::string>& names) {
    KV::set_requested_count(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) KV::set_requested_name(i, names[i]);
    return shown([] { KH::write_keywords_help(); });
  }
};

TEST_F(TabrixKeywordHelp, EveryNameLeadsToOneTopic) {
  EXPECT_EQ(KH::help_synonym_count(), 395);
  // Each name of the keyword table finds its topic, cut to the 19 characters a request holds.
  for (const auto& name : KV::keyword_table.name) EXPECT_GT(KH::help_topic(name.trimmed()), 0) << name.trimmed();
  struct Case {
    std::string name;
    int topic;
  };
  const std::vector<Case> cases = {
      {"HELP", 57}, {"MAN", 57}, {"X", 37}, {"Z", 147}, {"CEL", 0}, {"CELLS", 0}, {"cell", 0}, {"CELL   ", 10},
      {"LIST_EXTINCTIONS", 105}, {"LIST_SPACE_GROUP_EXINCTIONS", 105}, {"REF_DENZO", 85}, {"REF_EVAL", 86},
      {"CREATE_PCR", 19}, {"DIST_DHA", 34}, {"OBV_REV", 66}, {"WRITE_SG", 141}, {"WRITE_SYMMETRY_OPER", 0},
      {"LST_EXTI", 51}, {"LIST_EXTI_RULE", 51},
  };
  for (const Case& c : cases) EXPECT_EQ(KH::help_topic(c.name), c.topic) << c.name;
}

TEST_F(TabrixKeywordHelp, TheTableHoldsItsEntriesAndNothingBeyond) {
  KH::fill_keyword_help();
  const KH::Help_Keyword_Lines first = KH::HELP_keyword_lines;
  KH::fill_keyword_help();
  EXPECT_EQ(KH::HELP_keyword_lines.line_count, first.line_count);
  EXPECT_EQ(KH::HELP_keyword_lines.count(1), 17);
  EXPECT_EQ(KH::HELP_keyword_lines.count(2), 10);
  EXPECT_EQ(KH::HELP_keyword_lines.count(4), 24);
  EXPECT_EQ(KH::HELP_keyword_lines.count(34), 0);
  // Every entry this build holds has its topic's size; the others are empty (and refused when asked for).
  const int sizes[KH::Help_Topic_Count] = {17, 10, 9, 24, 11, 20, 16, 17, 18, 22, 16, 51, 11, 14, 14, 14, 22, 14, 14, 18, 13, 11, 12, 12, 11, 11, 11, 28, 15, 13, 21, 14, 56, 0, 10, 16, 9, 19, 39, 22, 61, 11, 44, 8, 10, 13, 17, 15, 17, 10, 8, 16, 10, 11, 34, 12, 16, 11, 9, 38, 23, 11, 12, 9, 10, 17, 13, 9, 13, 11, 12, 13, 11, 11, 15, 12, 12, 11, 12, 13, 10, 10, 9, 9, 9, 10, 9, 9, 9, 9, 9, 9, 12, 10, 21, 22, 28, 25, 10, 8, 21, 14, 14, 11, 11, 14, 10, 16, 34, 13, 20, 12, 30, 12, 12, 14, 24, 9, 24, 24, 11, 9, 14, 9, 13, 13, 13, 11, 13, 21, 10, 24, 18, 11, 11, 10, 11, 10, 10, 9, 9, 9, 18, 9, 9, 10, 9};
  int written = 0;
  for (int t = 1; t <= KH::Help_Topic_Count; ++t) {
    if (!KH::help_topic_written(t)) {
      EXPECT_EQ(KH::HELP_keyword_lines.count(t), 0) << t;
      continue;
    }
    ++written;
    EXPECT_EQ(KH::HELP_keyword_lines.count(t), sizes[t - 1]) << t;
    const std::string title = KH::HELP_keyword_lines.line(t, 2).trimmed();
    EXPECT_TRUE(title.rfind("  > ", 0) == 0 || title.rfind(" > ", 0) == 0) << title;
  }
  EXPECT_EQ(written, 146);  // all but DIST_DHA, whose help is the last section of DIST
  for (int t = 148; t <= 151; ++t) EXPECT_EQ(KH::HELP_keyword_lines.count(t), 0);
  for (int t = 1; t <= KH::Help_Entry_Count; ++t) {
    const int n = KH::HELP_keyword_lines.count(t);
    for (int i = n + 1; i <= KH::Help_Entry_Lines; ++i) ASSERT_EQ(KH::HELP_keyword_lines.line(t, i).trimmed(), "");
    for (int i = 1; i <= n; ++i) EXPECT_LE(KH::HELP_keyword_lines.line(t, i).trimmed().size(), 90u);
    if (n > 0) {
      EXPECT_EQ(KH::HELP_keyword_lines.line(t, 3).trimmed(), "") << t;  // the body begins at line 4
    }
  }

  const Lines absent = shown([] { KH::write_keyword_help_lines(1); });
  ASSERT_EQ(absent.size(), 17u);
  EXPECT_EQ(absent.front(), "");
  EXPECT_EQ(absent[1], "  > ABSENT_HKL:");
  EXPECT_EQ(absent.back(), "");
  const Lines ang = Capture(6, [] { KH::write_keyword_help_lines(4); });
  ASSERT_EQ(ang.size(), 24u);
  EXPECT_EQ(ang[4], "      . arguments:           3 character strings");  // its stored trailing blank is dropped
  EXPECT_EQ(ang[9], "    or");
  EXPECT_TRUE(shown([] { KH::write_keyword_help_lines(34); }).empty());

  // DIST holds its four sections in order; DATA_XRAYS ends with its references, its names and a blank.
  const Lines dist = shown([] { KH::write_keyword_help_lines(33); });
  ASSERT_EQ(dist.size(), 56u);
  EXPECT_EQ(dist[1], "  > DIST:");
  EXPECT_EQ(dist[21], "  > DIST_MULT:");
  EXPECT_EQ(dist[29], "    . example:             DIST_X C8 C10 1.2");
  EXPECT_EQ(dist[32], "  > DIST_PLUS:");
  EXPECT_EQ(dist[43], "  > DIST_DHA:");
  EXPECT_EQ(dist[55], "");
  const Lines xrays = shown([] { KH::write_keyword_help_lines(29); });
  ASSERT_EQ(xrays.size(), 15u);
  EXPECT_EQ(xrays[12].rfind("     . see:", 0), 0u);
  EXPECT_EQ(xrays[13].rfind("     . identical keywords: DATA_XRAYS", 0), 0u);
  EXPECT_EQ(xrays[14], "");
  // Entries that end with their last field line, and entries that end with a blank.
  for (int t : {22, 81, 82, 83, 84, 86, 87, 88, 89, 90, 91, 92, 131}) {
    EXPECT_NE(KH::HELP_keyword_lines.line(t, KH::HELP_keyword_lines.count(t)).trimmed(), "") << t;
  }
  for (int t : {12, 39, 41, 43, 55, 60, 101, 109, 113, 117, 130, 132}) {
    const int n = KH::HELP_keyword_lines.count(t);
    EXPECT_EQ(KH::HELP_keyword_lines.line(t, n).trimmed(), "") << t;
    EXPECT_NE(KH::HELP_keyword_lines.line(t, n - 1).trimmed(), "") << t;  // one closing blank, no padding
  }
}

TEST_F(TabrixKeywordHelp, ManWritesTheRequestedTopicsInOrder) {
  EXPECT_TRUE(help({}).empty());  // nothing requested: not even the heading
  Lines out = help({"ANG", "CEL", "MU", ""});
  ASSERT_EQ(out.size(), 24u + 3u + 10u + 3u);
  EXPECT_EQ(out[1], "  > ANG:");
  EXPECT_EQ(out[25], " ... unknown CEL keyword ...");
  EXPECT_EQ(out[28], "  > ABSORPTION:");
  EXPECT_EQ(out[38], " ... unknown  keyword ...");  // a blank name
  out = help({"CONN", "DHA"});  // DIST_DHA's own topic writes nothing
  ASSERT_EQ(out.size(), 51u);
  EXPECT_EQ(out[1], "  > CONN:");
  EXPECT_FALSE(Tabrix_Screen::path_refused);

  // 128 names, as many as a line holds: each is answered, none is lost.
  out = help(std::vector<std::string>(128, "XYZ_NOT_A_KEYWORD_1"));
  EXPECT_EQ(std::count(out.begin(), out.end(), " ... unknown XYZ_NOT_A_KEYWORD_1 keyword ..."), 128);

  // MAN *HKL asks for the twelve names of the keyword table that hold HKL, in the table's order.
  std::vector<std::string> hkl;
  for (const auto& name : KV::keyword_table.name) {
    if (name.trimmed().find("HKL") != std::string::npos) hkl.push_back(name.trimmed());
  }
  ASSERT_EQ(hkl.size(), 12u);
  out = help(hkl);
  Lines titles;
  for (const std::string& l : out) {
    if (l.rfind("  > ", 0) == 0) titles.push_back(l);
  }
  EXPECT_EQ(titles, (Lines{"  > ABSENT_HKL:", "  > D_HKL:", "  > EQUIV:", "  > FIND_HKL:", "  > FIND_HKL_LIST:",
                           "  > GEN_HKL:", "  > HKL:", "  > HKL_DIFF:", "  > HKL_NEG:", "  > HKL_POS:", "  > QHKL:",
                           "  > SF_HKL:"}));

  // All the keywords bring the heading; one fewer does not.
  KV::set_keyword_table();
  out = shown([] { KH::write_keywords_help(); });
  ASSERT_GT(out.size(), 4u);
  EXPECT_EQ(out[1], "  >>> LIST OF TABRIX KEYWORDS:");
  EXPECT_EQ(out[2], "      " + std::string(25, '-'));
  int unknown = 0;
  for (const std::string& l : out) unknown += l.find("unknown") != std::string::npos ? 1 : 0;
  EXPECT_EQ(unknown, 0);
  KV::set_requested_count(KV::Keyword_Count - 1);
  out = shown([] { KH::write_keywords_help(); });
  EXPECT_NE(out[1], "  >>> LIST OF TABRIX KEYWORDS:");
}

TEST_F(TabrixKeywordHelp, TheExpertList) {
  const Lines out = shown([] { KH::write_expert_keywords(); });
  ASSERT_EQ(out.size(), 23u);
  EXPECT_EQ(out[1], " > List of specific keywords (for experts only) :");
  EXPECT_EQ(out[15], "  . WC                 =          WRITE_CELL");
  EXPECT_EQ(out[21], "  . debug_level_3 =               1/0");
  EXPECT_EQ(out[22], "");
}

}  // namespace
