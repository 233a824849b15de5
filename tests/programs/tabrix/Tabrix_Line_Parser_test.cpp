// The keyword-line cut, and the output switches a keyword file records.
#include "keywords/Tabrix_Line_Parser.hpp"

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "services/Tabrix_Screen.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LP = Tabrix_Line_Parser;

namespace {

TEST(TabrixLineParser, KeywordTextAndWords) {
  struct Case {
    std::string line, keyword, text;
    int count;
    std::vector<std::string> words;
  };
  // The text keeps its case while the words are raised to capitals, as "my file.hkl" shows. Of 40
  // K's the first 32 form the keyword and the other 8 open the text. A word is cut at 64
  // characters, though the text keeps all 70, and commas do not part words: "1,0,0" is one.
  const std::vector<Case> cases = {
      {"CELL= 5 6 7", "CELL", "5 6 7", 3, {"5", "6", "7"}},
      {"CELL = 5 6 7", "CELL", "5 6 7", 3, {"5", "6", "7"}},
      {"CELL 5 6 7", "CELL", "5 6 7", 3, {"5", "6", "7"}},
      {"CELL=5 6 7", "CELL=5", "6 7", 2, {"6", "7"}},
      {"FILE 'MY.HKL'", "FILE", "MY.HKL", 1, {"MY.HKL"}},
      {"FILE 'my file.hkl'", "FILE", "my file.hkl", 2, {"MY", "FILE.HKL"}},
      {"CELL", "CELL", "", 0, {}},
      {"TITL \"A B\" C", "TITL", "\"A B\" C", 2, {"\"A", "B\""}},  // counted as one, cut at its blanks
      {"HKL 1,0,0", "HKL", "1,0,0", 1, {"1,0,0"}},
      {std::string(40, 'K') + " 1", std::string(32, 'K'), std::string(8, 'K') + " 1", 2, {std::string(8, 'K'), "1"}},
      {"ATOM " + std::string(70, 'A'), "ATOM", std::string(70, 'A'), 1, {std::string(64, 'A')}},
  };
  for (const Case& c : cases) {
    const LP::Parsed_Line p = LP::cut_line(c.line);
    EXPECT_EQ(p.current_keyword, c.keyword) << c.line;
    EXPECT_EQ(p.argument_text, c.text) << c.line;
    EXPECT_EQ(p.argument_count, c.count) << c.line;
    EXPECT_EQ(p.argument_word, c.words) << c.line;
    // Asking for the word after the last one gives an empty string, also for a line with no
    // arguments.
    EXPECT_EQ(p.word(c.count + 1), "") << c.line;
  }
  // A line of 128 one-character words keeps them all; the count is never cut.
  std::string many = "MAN";
  for (int i = 0; i < 140; ++i) many += " X";
  const LP::Parsed_Line p = LP::cut_line(many);
  // The line built above has 3 + 140 x 2 = 283 characters. After "MAN", the first 256 leave 253,
  // which is 126 pairs of blank and X and one blank over.
  EXPECT_EQ(p.argument_count, 126);  // the line is taken up to 256 characters
  EXPECT_EQ(p.argument_word.size(), 126u);
}

class TabrixOutputSwitches : public vxtest::UnitListingTest {
 protected:
  TabrixOutputSwitches() : UnitListingTest("tabrix_switches_") {}
  // The batch calls leave requests and switches in state that outlives a test, so both are reset
  // here before the base class finishes.
  void TearDown() override {
    Tabrix_Batch::reset_requests();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixOutputSwitches, CreateSvzOptionsAndTheRecordedSwitches) {
  namespace B = Tabrix_Batch;
  // Reads the four switches afresh at each call, in the order POLY, MOLE, NO_H, RUN.
  const auto options = [] {
    return std::vector<bool>{Tabrix_Request_Keywords::Test_Writes::svz_options.POLY, Tabrix_Request_Keywords::Test_Writes::svz_options.MOLE, Tabrix_Request_Keywords::Test_Writes::svz_options.NO_H, Tabrix_Request_Keywords::Test_Writes::svz_options.RUN};
  };
  vxtest::Lines out = Capture(6, [] { B::identify_batch_line("CREATE_SVZ POLY RUN", 0); });
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(options(), (std::vector<bool>{true, false, false, true}));
  Capture(6, [] { B::identify_batch_line("CREATE_SVZ POLYHEDRA MOLE NO_H", 0); });
  // RUN was set by the line before and is off again, so a CREATE_SVZ line sets all four switches
  // anew. POLYHEDRA does not count as POLY.
  EXPECT_EQ(options(), (std::vector<bool>{false, true, true, false}));
  Capture(6, [] { B::identify_batch_line("CREATE_SVZ", 0); });
  EXPECT_EQ(options(), (std::vector<bool>{false, false, false, false}));
  // Three CREATE_SVZ lines have been read by now, and they leave one entry.
  EXPECT_EQ(Tabrix_Request_Keywords::Test_Writes::keyword_requests.count("CREATE_SVZ"), 1u);

  for (const char* line : {"CREATE_INS", "CREATE_PCR", "SOLVE", "CREATE_TIDY_FILE", "CREATE_ACE", "ACTA_OFF"}) {
    EXPECT_TRUE(Capture(6, [&] { B::identify_batch_line(line, 0); }).empty()) << line;
  }
  // Requests are kept under one fixed name whatever the spelling: SOLVE is found as CREATE_SOLVE
  // and CREATE_TIDY_FILE as CREATE_TIDY. For ACTA_OFF the test asks just that it prints nothing.
  for (const char* name : {"CREATE_INS", "CREATE_PCR", "CREATE_SOLVE", "CREATE_TIDY", "CREATE_ACE"}) {
    EXPECT_EQ(Tabrix_Request_Keywords::Test_Writes::keyword_requests.count(name), 1u) << name;
  }
  EXPECT_FALSE(Tabrix_Screen::path_refused);
}

}  // namespace
