// The moiety formula in the four markups: subscripts after element symbols only, plain multipliers and charges,
// the separator before every word but the first, and the bounds of a formula with their warnings.
#include "help/Tabrix_Moiety_Text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/listing_support.hpp"

namespace MT = Tabrix_Moiety_Text;
using vxtest::Lines;

namespace {

class TabrixMoiety : public vxtest::UnitListingTest {
 protected:
  TabrixMoiety() : UnitListingTest("tabrix_moiety_") {}
};

TEST_F(TabrixMoiety, FormulasInEachMarkup) {
  struct Case {
    std::string kind, formula, text;
  };
  const std::vector<Case> cases = {
      {"HTML", "C12 H22 O11", "C<sub>12</sub>&nbsp;H<sub>22</sub>&nbsp;O<sub>11</sub>"},
      {"LATEX", "C12 H22 O11", "C_{12}~H_{22}~O_{11}"},
      {"CIF", "C12 H22 O11", "C~12~H~22~O~11~"},
      {"LATEX_alltt", "C12 H22 O11", "C\\sb{12}H\\sb{22}O\\sb{11}"},
      {"CIF   ", "C12 H22 O11", "C~12~H~22~O~11~"},  // the kind without its trailing blanks
      // the comma closes the subscript, the multiplier stays plain, a piece ending in a subscript closes it
      {"HTML", "C10 N4 O2, 2(C2 O4)",
       "C<sub>10</sub>&nbsp;N<sub>4</sub>&nbsp;O<sub>2</sub>,&nbsp;2(C<sub>2</sub>&nbsp;O<sub>4</sub>)"},
      // charges standing alone are plain, behind the separator
      {"HTML", "C10 H16 N4 2+, 2(Cl -)",
       "C<sub>10</sub>&nbsp;H<sub>16</sub>&nbsp;N<sub>4</sub>&nbsp;2+,&nbsp;2(Cl&nbsp;-)"},
      {"CIF", "C10 H16 N4 2+, 2(Cl -)", "C~10~H~16~N~4~2+,2(Cl-)"},
      {"LATEX", "C10 H16 N4 2+, 2(Cl -)", "C_{10}~H_{16}~N_{4}~2+,~2(Cl~-)"},
      // a sign behind the symbol is part of the subscript
      {"HTML", "Na+", "Na<sub>+</sub>"},
      {"CIF", "Na+", "Na~+~"},
      {"HTML", "C2.5", "C<sub>2.5</sub>"},
      {"HTML", "C12  H22", "C<sub>12</sub>&nbsp;H<sub>22</sub>"},  // two blanks are one
      {"HTML", "", ""},
      {"HTML", "    ", ""},
      {"OTHER", "C12 H22", "C12H22"},
  };
  for (const Case& c : cases) {
    std::string got;
    const Lines screen = Capture(6, [&] { got = MT::transf_moiety_string(c.kind, c.formula); });
    EXPECT_EQ(got, c.text) << c.kind << " [" << c.formula << "]";
    EXPECT_TRUE(screen.empty()) << c.formula;
  }
}

// Beyond the bounds the text is cut where they stand, and the cut is said: the word of 9 characters keeps 8.
TEST_F(TabrixMoiety, BoundsCutWithAWarning) {
  std::string got;
  Lines screen = Capture(6, [&] { got = MT::transf_moiety_string("CIF", "C12H22O11"); });
  EXPECT_EQ(got, "C~12~H~22~O~1~");
  EXPECT_EQ(screen, (Lines{"   ", "    !! Moiety formula word longer than 8 characters cut: C12H22O11", "   "}));

  std::string many;
  for (int i = 1; i <= 33; ++i) many += "C" + std::to_string(i) + " ";
  screen = Capture(6, [&] { got = MT::transf_moiety_string("CIF", many); });
  EXPECT_TRUE(got.ends_with("C~31~C~32~")) << got;
  EXPECT_EQ(got.find("C~33~"), std::string::npos);
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_NE(screen[1].find("of more than 32 words cut"), std::string::npos);

  // 32 words of 8 characters in HTML: far beyond 512 characters of text.
  std::string wide;
  for (int i = 0; i < 32; ++i) wide += "C1H2O3N4 ";
  screen = Capture(6, [&] { got = MT::transf_moiety_string("HTML", wide); });
  EXPECT_EQ(got.size(), 512u);
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_NE(screen[1].find("text longer than 512 characters cut"), std::string::npos);
}

}  // namespace
