// MENDEL: the blocks of an element as a golden listing (a symbol, an atomic number and deuterium), the words that
// end the listing (0, an atomic number outside the table, a word that is no element), the sign that is no charge,
// the ion that selects its own form factor, element 103 that the library spells otherwise, the refusal for a
// radius this build lacks, and the f0 plot file whose first point is f(0).
#include "physdata/Tabrix_Element_Features.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Dispatch.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "services/Tabrix_Screen.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tabrix_request_support.hpp"
#include "tabrix_text_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

using tabrix_test::count_containing;
using vxtest::Lines;
namespace EF = Tabrix_Element_Features;
namespace RK = Tabrix_Request_Keywords;

namespace {

class TabrixElementFeatures : public vxtest::RequestDataFolderTest {
 protected:
  TabrixElementFeatures() : RequestDataFolderTest("tabrix_element_features_") {}
  // The keyword's arguments as the reader stores them, then the handler.
  Lines mendel(const std::string& arguments) {
    return Capture(6, [&] {
      Tabrix_Request_Dispatch::take_request_keyword("MENDEL", Tabrix_Line_Parser::cut_line("MENDEL " + arguments), false);
      EF::write_atomic_features();
    });
  }
};

TEST_F(TabrixElementFeatures, GoldenBlocksOfASymbolANumberAndDeuterium) {
  vxtest::ExpectSameLines(mendel("FE 59 201"), vxtest::Fixture("tabrix/physdata", "mendel_fe_59_201.txt"));
}

TEST_F(TabrixElementFeatures, WordsThatEndTheListing) {
  struct Case {
    const char* arguments;
    int blocks;
    const char* last;  // the last line written, or "" for nothing at all
  } cases[] = {
      {"0 FE", 0, ""},
      {"120 FE", 0, "     !!! 120: incorrect atomic number !!"},
      {"XX FE", 0, "     !!! XX: incorrect atomic number !!"},
      {"FE 99 C", 1, "     !!! 99: incorrect atomic number !!"},
      {"TI C", 2, nullptr},
  };
  for (const Case& c : cases) {
    const Lines out = mendel(c.arguments);
    EXPECT_EQ(count_containing(out, "   . Neutron data:"), c.blocks) << c.arguments;
    if (c.last == nullptr) continue;
    if (std::string(c.last).empty()) {
      EXPECT_TRUE(out.empty()) << c.arguments;
    } else {
      ASSERT_FALSE(out.empty()) << c.arguments;
      EXPECT_EQ(out.back(), c.last) << c.arguments;
    }
  }
  const Lines two = mendel("TI C");
  EXPECT_EQ(count_containing(two, "    >> Ti:"), 1);
  EXPECT_EQ(count_containing(two, "    >> C:"), 1);
}

TEST_F(TabrixElementFeatures, SignsIonsAndOddElements) {
  // "+2" is no charge: the word reads as atomic number 2.
  Lines out = mendel("+2");
  EXPECT_EQ(count_containing(out, "    >> He:"), 1);
  EXPECT_EQ(count_containing(out, "      . Name                     : Helium"), 1);
  // The ion's heading and form factor, the element's other data.
  out = mendel("CU+2");
  EXPECT_EQ(count_containing(out, "    >> Cu+2:"), 1);
  EXPECT_EQ(count_containing(out, "     Element: Cu+2"), 1);
  EXPECT_EQ(count_containing(out, "     Element: Cu"), 2);  // the form factor's Cu+2 and the dispersion terms' Cu
  EXPECT_EQ(count_containing(out, "      . Atomic number            :  29"), 1);
  // Element 103: this table's LW has no library row (LR): that block is left out, the rest is written.
  out = mendel("LW");
  EXPECT_EQ(count_containing(out, "    >> Lw:"), 1);
  EXPECT_EQ(count_containing(out, "   . Atomic features:"), 0);
  EXPECT_EQ(count_containing(out, "   . Neutron data:"), 1);
  EXPECT_EQ(count_containing(out, "  . Values of Delta_Fp and Delta_Fpp not tabulated for: LW"), 1);
  // An element whose radius this build does not carry says so in one line; one that has it, nothing.
  out = mendel("CL");
  EXPECT_EQ(count_containing(out, " => Not available in this build: the atomic radius of Cl"), 1);
  EXPECT_TRUE(Tabrix_Screen::path_refused);
  Tabrix_Shell::reset_shell();
  out = mendel("FE");
  EXPECT_EQ(count_containing(out, "Not available in this build"), 0);
}

TEST_F(TabrixElementFeatures, FormFactorPlotStartsAtFZero) {
  Tabrix_Test_Access::settings.Plotvane_exe.clear();
  const Lines out = mendel("CU+2 PLOT");
  EXPECT_EQ(count_containing(out, " Warning: Plotvane is not installed"), 1);
  const Lines plot = vxtest::ReadLines((dir_ / "CU+2_X_scat_fact_versus_stl.pgf").string());
  ASSERT_FALSE(plot.empty());
  EXPECT_EQ(count_containing(plot, "#  NUMBER OF POINTS :       76"), 1);
  const auto first = std::find(plot.begin(), plot.end(), "#   DATA: X Y COMM") + 1;
  ASSERT_TRUE(first < plot.end());
  const std::string f0 = out[static_cast<std::size_t>(std::find_if(out.begin(), out.end(), [](const std::string& l) {
                                                          return l.find("at s = 0 : f(O) =") != std::string::npos;
                                                        }) - out.begin())];
  // The printed f(O) and the first point, stl 0.00.
  EXPECT_EQ(f0, "       at s = 0 : f(O) =   27.000");
  EXPECT_EQ(first->substr(0, 10), "  0.000000");
  EXPECT_NEAR(std::stof(first->substr(11, 15)), 27.0f, 5e-4f);
  EXPECT_NE(first->find("stl (A-1) =   0.00  f0 = 27.000"), std::string::npos);
  EXPECT_EQ(count_containing(plot, "stl (A-1) =   1.50"), 1);
}

}  // namespace
