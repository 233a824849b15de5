// The keyword session's line filter: comments, left adjustment, upper case and the end words.
#include "app/keywords/Tabrix_Interactive.hpp"

#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TI = Tabrix_Interactive;
using vxtest::Lines;

namespace {

TEST(TabrixInteractive, CommentsAndEndWords) {
  using A = TI::Line_Action;
  struct Case {
    std::string typed;
    A action;
    std::string line;
  };
  // EXIT also counts with text after it (EXITS, EXIT NOW), while END must stand alone. One x, q or
  // 0 ends the session, two end the program, and xxx is an ordinary keyword. "!" starts a comment
  // anywhere, but "#" does so just in the first column. Lines are cut at 256 characters.
  const std::vector<Case> cases = {
      {"exit", A::End_Session, "EXIT"},       {"Quit", A::End_Session, "QUIT"},
      {"stop", A::End_Session, "STOP"},       {"EXITS", A::End_Session, "EXITS"},
      {"EXIT NOW", A::End_Session, "EXIT NOW"}, {"  end", A::End_Session, "END"},
      {"END 1", A::Keyword, "END 1"},          {"ENDS", A::Keyword, "ENDS"},
      {"x", A::End_Session, "X"},             {"q", A::End_Session, "Q"}, {"0", A::End_Session, "0"},
      {"xx", A::End_Program, "XX"},           {"Qq", A::End_Program, "QQ"}, {"00", A::End_Program, "00"},
      {"xxx", A::Keyword, "XXX"},             {"EXI", A::Keyword, "EXI"},
      {"  ! silicon", A::Skip, ""},           {"!CELL 1 2 3", A::Skip, ""}, {"#CELL", A::Skip, ""},
      {"  #CELL", A::Keyword, "#CELL"},       {"   ", A::Skip, ""},
      {"cell 5.43 5.43 5.43 90 90 90 ! silicon", A::Keyword, "CELL 5.43 5.43 5.43 90 90 90"},
      {"x ! leave", A::End_Session, "X"},     {std::string(300, 'a'), A::Keyword, std::string(256, 'A')},
  };
  for (const Case& c : cases) {
    std::string line;
    EXPECT_EQ(TI::filter_line(c.typed, line), c.action) << c.typed;
    // For a skipped line the action alone is checked, not what is left in the text.
    if (c.action != A::Skip) {
      EXPECT_EQ(line, c.line) << c.typed;
    }
  }
}

// Keyword lines can change the shell's global state, so it is reset after each test.
class TabrixInteractiveLines : public vxtest::UnitListingTest {
 protected:
  TabrixInteractiveLines() : UnitListingTest("tabrix_lines_") {}
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixInteractiveLines, JunkLinesAreAnsweredAndNeverCrash) {
  // The explicit length 9 keeps the NUL characters inside the first entry, which a plain literal
  // would cut at "CELL"; it also takes in the literal's own closing NUL.
  const std::vector<std::string> junk = {
      std::string("CELL\0\0 5", 9), std::string(1000, '('), "'unclosed", "\"", "CELL " + std::string(600, '9'),
      "CELL 1e40 1 1", "CELL 5 6 7 1e30 90 90", "=", ",,,", "/", "HKL" + std::string(400, ' ') + "1 2 3",
      "SG \xff\xfe", "CELL -5 -6 -7 -90 -90 -90",
      // the request keywords
      "FILE " + std::string(300, 'X'), "FILE X.HKL FMT=" + std::string(200, '('), "SHELL D 1E40 NAN",
      "SORT D OUT_X OUT_99999999999", "MAN " + std::string(200, '*'), "KEYS *", "LIST_SG LAUE_99 LAUE_",
      "MENDEL" + [] { std::string w; for (int i = 0; i < 130; ++i) w += " FE"; return w; }(), "OBV_REV 99999999999",
      "SET BROWSER " + std::string(250, 'B'), "HKL_DIFF A", "DATA_NEUTRONS PLOT_ALL GD_157 GD_157",
  };
  for (const std::string& typed : junk) {
    Lines out = Capture(6, [&] {
      std::string line;
      // Lines pass the filter first, and those it classes as keywords go on to be carried out.
      if (TI::filter_line(typed, line) == TI::Line_Action::Keyword) TI::take_keyword_line(line);
    });
    // Bounds the answer as well: the 1000 brackets, for one, must not come back as one line of
    // that length.
    for (const std::string& l : out) EXPECT_LE(l.size(), 600u) << typed.substr(0, 40);
  }
  // A line that opens a quote and never closes it is dropped without an echo.
  Lines out = Capture(6, [] { TI::take_keyword_line("'CELL 5 6 7"); });
  EXPECT_TRUE(out.empty());
}

}  // namespace
