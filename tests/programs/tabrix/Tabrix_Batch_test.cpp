// The KEYS listing of the batch run.
#include "app/keywords/Tabrix_Batch.hpp"

#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "services/Tabrix_Screen.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace KV = Tabrix_Keyword_Vocabulary;
using vxtest::Lines;

namespace {

// Keyword selection and shell state are global, so this fixture puts both back after each test,
// before the base class does its own clean-up.
class TabrixKeys : public vxtest::UnitListingTest {
 protected:
  TabrixKeys() : UnitListingTest("tabrix_keys_") {}
  void TearDown() override {
    KV::set_keyword_table();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixKeys, TheSelectedKeywordsInTableOrder) {
  KV::set_keyword_table();
  Lines all = Capture(6, [] { Tabrix_Keyword_Vocabulary::keys_on_line(); });
  // Three heading lines come before 151 keywords, so set_keyword_table() leaves every keyword
  // selected. Row 3 therefore holds name[0] and the last row holds name[150].
  ASSERT_EQ(all.size(), 3u + 151u);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 3), (Lines{"   ", "     > TABRIX keywords list:", "   "}));
  EXPECT_EQ(all[3], "       . " + KV::keyword_table.name[0].trimmed());
  EXPECT_EQ(all.back(), "       . " + KV::keyword_table.name[150].trimmed());

  // WAVE and CELL asked for in that order come in table order.
  for (std::size_t k = 0; k < static_cast<std::size_t>(KV::Keyword_Count); ++k) KV::set_key_selected(k, false);
  // keyword_number() counts from one while set_key_selected() takes a zero-based index, hence the
  // "- 1" in both calls below.
  const int wave = KV::keyword_number("WAVE"), cell = KV::keyword_number("CELL");
  ASSERT_LT(cell, wave);
  // The later table entry is selected first, so a listing in order of selection would give WAVE
  // before CELL and fail.
  KV::set_key_selected(static_cast<std::size_t>(wave - 1), true);
  KV::set_key_selected(static_cast<std::size_t>(cell - 1), true);
  EXPECT_EQ(Capture(6, [] { Tabrix_Keyword_Vocabulary::keys_on_line(); }),
            (Lines{"   ", "     > TABRIX keywords list:", "   ", "       . CELL", "       . WAVE"}));

  // With nothing selected, the list heading is replaced by the message for an unknown argument.
  for (std::size_t k = 0; k < static_cast<std::size_t>(KV::Keyword_Count); ++k) KV::set_key_selected(k, false);
  EXPECT_EQ(Capture(6, [] { Tabrix_Keyword_Vocabulary::keys_on_line(); }),
            (Lines{"   ", "    ... unknown argument for keyword KEYS ...", "   "}));
}

}  // namespace

namespace {

TEST_F(TabrixKeys, AKeywordFileThatCannotBeReadSaysSoAndSkipsTheEndCheck) {
  // A unit that holds no readable file stands for a record the run time cannot read.
  Tabrix_Test_Access::values<Tabrix_Screen::Screen_Store>().path_refused = false;
  // Starts as true so that the false checked below must come from the call.
  bool read = true;
  const Lines out = Capture(6, [&] { read = Tabrix_Batch::read_qvl_input_file(97); });
  EXPECT_FALSE(read);
  EXPECT_EQ(out, (Lines{"   ", "  Error reading file", "   "}));
  EXPECT_TRUE(Tabrix_Screen::path_refused);  // the run ends with status 1
  // The flag is global and would stay set after this test.
  Tabrix_Test_Access::values<Tabrix_Screen::Screen_Store>().path_refused = false;
}

}  // namespace
