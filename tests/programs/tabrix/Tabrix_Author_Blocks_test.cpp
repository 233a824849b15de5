// The author block and the publication texts of a deposited CIF: their golden forms, the defaults of a missing
// user, the address split at its commas, the hydrogen and SQUEEZE sentences, and the writing on a unit.
#include "help/Tabrix_Author_Blocks.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"

namespace AB = Tabrix_Author_Blocks;
using vxtest::Lines;

namespace {

// Checks the text blocks of a CIF in two ways: whole blocks written on a unit are compared with
// fixture files, and the functions that return lines are searched for single sentences. The blocks
// take their content from global settings, archive fields and CIF block values, so a test sets
// those and then calls the writer. The defaults are restored before and after a test; the test of
// the missing user depends on this, as it sets nothing itself.
class TabrixAuthorBlocks : public vxtest::UnitListingTest {
 protected:
  TabrixAuthorBlocks() : UnitListingTest("tabrix_author_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
  }
  void TearDown() override {
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixAuthorBlocks, AuthorBlockOfAUserOnAUnit) {
  // This is a reference to the global record, not a copy, so the assignments below reach the
  // writer; TearDown puts the defaults back.
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.USER_name = "Dupont";
  s.USER_first_name = "Marie";
  s.USER_email = "marie.dupont@example.org";
  s.USER_address = "ISCR, 263 av. du General Leclerc,   Rennes";
  // The unit captured and the unit handed to the writer must be the same number, or the captured
  // text would be empty.
  const Lines got = Capture(20, [] { AB::write_CIF_author(20); });
  vxtest::ExpectSameLines(got, vxtest::Fixture("tabrix/archive_parts", "author_block_user.cif"));
}

TEST_F(TabrixAuthorBlocks, DefaultUserIsQuestionMarks) {
  const Lines a = AB::CIF_author_lines();
  // Name and first name are joined by a comma inside quotes, so two unset values give '?, ?'. The
  // same text is expected once more, indented, in the list of authors.
  EXPECT_EQ(std::count(a.begin(), a.end(), "_publ_contact_author_name          '?, ?'"), 1);
  EXPECT_EQ(std::count(a.begin(), a.end(), "_publ_contact_author_email          ?"), 1);
  EXPECT_EQ(std::count(a.begin(), a.end(), "     '?, ?'"), 1);
  EXPECT_EQ(std::count(a.begin(), a.end(), "     ?"), 2);  // the address of both places
}

TEST_F(TabrixAuthorBlocks, AddressPartsOneALine) {
  struct Case {
    std::string address;
    Lines lines;
  };
  // Each part between commas loses its outer blanks and gets five blanks of indent, between two
  // semicolon lines. An empty part is kept as a line without the indent, also after a final comma,
  // so "Lab," gives two lines between the semicolons.
  const std::vector<Case> cases = {
      {"?", {";", "     ?", ";"}},
      {"Rennes", {";", "     Rennes", ";"}},
      {"  Lab,  City  ", {";", "     Lab", "     City", ";"}},
      {"Lab,,City", {";", "     Lab", "", "     City", ";"}},  // two commas in a row: an empty line
      {"Lab,", {";", "     Lab", "", ";"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AB::CIF_address_lines(c.address), c.lines) << c.address;
}

TEST_F(TabrixAuthorBlocks, TextBlockWithMoietyHydrogensAndSqueeze) {
  Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields;
  f.chemical_formula_moiety = "C10 H16 N4 2+, 2(Cl -)";
  f.hydrogen_treatment = "mixed";
  // A single stored line is enough to bring the SQUEEZE text into the block.
  Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.squeeze_lines = {"# SQUEEZE RESULTS"};
  vxtest::ExpectSameLines(Capture(21, [] { AB::write_CIF_text(21); }),
                          vxtest::Fixture("tabrix/archive_parts", "text_block_mixed_squeeze.cif"));
}

TEST_F(TabrixAuthorBlocks, TextBlockSentencesByHydrogenTreatment) {
  Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields;
  // The count has to be exactly one, so a sentence that is written twice does not satisfy a check
  // for its presence.
  const auto has = [](const Lines& l, const std::string& t) { return std::count(l.begin(), l.end(), t) == 1; };
  // The treatment is compared with its case: "mixed" brings in the exception sentence, while
  // "MIXED" is handled like "constr" and the unset mark.
  for (const auto& [treatment, except] : {std::pair{"mixed", true}, std::pair{"constr", false},
                                          std::pair{"?", false}, std::pair{"MIXED", false}}) {
    f.hydrogen_treatment = treatment;
    const Lines t = AB::CIF_text_lines();
    EXPECT_EQ(has(t, "Except XXX linked atoms there were introduced in the structural model"), except) << treatment;
    EXPECT_FALSE(has(t, "final refinement.")) << treatment;
  }
  // Without a moiety formula the abstract keeps the unset mark.
  EXPECT_TRUE(has(AB::CIF_text_lines(), "The molecule of the title compound ?"));
  // The refinement text closes right after the riding sentence.
  const Lines t = AB::CIF_text_lines();
  const auto riding = std::find(t.begin(), t.end(), "on their parent atom.");
  // The search returns the end of the list when the sentence is missing, and the next check reads
  // the line after it, so the test has to stop here in that case.
  ASSERT_NE(riding, t.end());
  EXPECT_EQ(*(riding + 1), ";");
}

}  // namespace
