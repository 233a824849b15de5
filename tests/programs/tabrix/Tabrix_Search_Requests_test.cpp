// What the reflection-search keywords store: thresholds, the space-group search's system and lattice choice,
// single reflections, the selections with their output files, the extinction-rule request and MERGE.
#include "keywords/Tabrix_Search_Requests.hpp"

#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "tabrix_request_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace SR = Tabrix_Search_Requests::Test_Writes;
using vxtest::Lines;

namespace {

// Passes keyword lines to the request parser and checks what they leave in the request record, the
// settings and the crystal data. The fixture's take hands over the keyword and its line and
// returns the screen lines, so refusals can be checked by their text. The stores keep their values
// from one take to the next within a test, and several checks rest on the line before, so the
// order of the calls matters.
class TabrixSearchRequests : public vxtest::RequestKeywordTest {
 protected:
  TabrixSearchRequests() : RequestKeywordTest("tabrix_search_") {}
  Lines take(const std::string& name, const std::string& line) { return take_upper(name, line); }
};

TEST_F(TabrixSearchRequests, ExtinctionAndSpaceGroupSearches) {
  const SR::Search_Requests& r = SR::search_requests;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  // Kept to show that the 5 after ALL is not taken as a threshold here; ABSENT_HKL, in the next
  // test, does take it.
  const float i_sig = s.SEARCH_I_sig;
  take("SEARCH_EXTI", "SEARCH_EXTI ALL 5");
  EXPECT_TRUE(r.parameters.all_reflections);
  EXPECT_FLOAT_EQ(s.SEARCH_I_sig, i_sig);
  take("SEARCH_EXTI", "SEARCH_EXTI 2 0.02");
  EXPECT_FALSE(r.parameters.all_reflections);
  EXPECT_FLOAT_EQ(s.SEARCH_I_sig, 2.f);
  EXPECT_FLOAT_EQ(r.parameters.exti_threshold, 0.02f);
  take("SEARCH_EXTI", "SEARCH_EXTI");
  // The bare keyword goes back to 0.03 and does not keep the 0.02 of the line before.
  EXPECT_FLOAT_EQ(r.parameters.exti_threshold, 0.03f);

  take("SEARCH_SPGR", "SEARCH_SPGR MONO 3 0.05");
  EXPECT_EQ(r.space_group.crystal_system, "MONO");
  EXPECT_FLOAT_EQ(s.SEARCH_I_sig, 3.f);
  EXPECT_FLOAT_EQ(s.SEARCH_threshold, 0.05f);
  take("SEARCH_SPGR", "SEARCH_SPGR GET ORTHO 4 0.07");  // the second pass stops at GET
  EXPECT_TRUE(r.space_group.get);
  EXPECT_EQ(r.space_group.crystal_system, "ORTHO");
  EXPECT_FLOAT_EQ(s.SEARCH_I_sig, 4.f);
  // Still the value of the MONO line: the 4 was taken, but 0.07 was never reached.
  EXPECT_FLOAT_EQ(s.SEARCH_threshold, 0.05f);
  take("SEARCH_SPGR", "SEARCH_SPGR T P");
  EXPECT_EQ(r.space_group.crystal_system, "TETRA");
  EXPECT_FALSE(r.space_group.test_centred || r.space_group.only_centred);
  // Without arguments the search takes its lattice choice from this stored symbol: C asks for
  // centred lattices only.
  Tabrix_Crystal_Data::Test_Writes::crystal_data.P4P_lattice_symbol = "C";
  take("SEARCH_SPGR", "SEARCH_SPGR");
  EXPECT_TRUE(r.space_group.only_centred);
  EXPECT_TRUE(requested("SEARCH_SPGR"));

  take("SEARCH_TETRA", "SEARCH_TETRA 0.05 0.5 15");
  // The third number is a percentage: 15 is stored as 0.15.
  EXPECT_FLOAT_EQ(r.parameters.tetra_ratio_rint, 0.15f);
  take("MERGE", "MERGE ORTHO");
  EXPECT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol, "P 2 2 2");
  EXPECT_TRUE(requested("MERGE"));
}

TEST_F(TabrixSearchRequests, ReflectionsSelectionsAndRules) {
  const SR::Search_Requests& r = SR::search_requests;
  take("FIND_HKL", "FIND_HKL H 0 0");
  EXPECT_TRUE(r.query.letter_mode);
  take("FIND_HKL", "FIND_HKL 1 1 0 FRIEDEL");
  EXPECT_FALSE(r.query.letter_mode);
  EXPECT_TRUE(r.query.friedel);
  EXPECT_EQ(r.query.k, 1);
  EXPECT_TRUE(has(take("FIND_HKL", "FIND_HKL 1 1"), "    Warning: 3 arguments are mandatory for FIND_HKL keyword ..."));
  // A line with too few indices also withdraws the request, although a complete FIND_HKL came just
  // before.
  EXPECT_FALSE(requested("FIND_HKL"));
  take("FIND_HKL", "FIND_HKL 1 X 0");  // a bad index: read error, no request
  EXPECT_FALSE(requested("FIND_HKL"));

  // Output names are built from the part before the extension: X.HKL gives X_NEG.hkl and
  // X_exti_16.hkl.
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name = "X.HKL";
  take("HKL_NEG", "HKL_NEG WRITE");
  EXPECT_EQ(r.hkl_output_file_name, "X_NEG.hkl");
  take("ABSENT_HKL", "ABSENT_HKL ALL 5");
  EXPECT_FALSE(r.selection[0].all);  // a threshold after ALL clears it
  EXPECT_FLOAT_EQ(Tabrix_Settings::settings.SEARCH_I_sig, 5.f);

  struct Case {
    const char* line;
    int rule;
    const char* output;
    const char* suppress;
  };
  // A rule may be given by letter (A is 16), by number or with a # sign. A minus sign becomes m in
  // the file name, so -5 gives exti_m5. WRITE fills the output name and SUPPRESS the other one.
  for (const Case& c : {Case{"FIND_HKL_LIST A WRITE", 16, "X_exti_16.hkl", ""},
                        Case{"FIND_HKL_LIST -5 SUPPRESS", -5, "", "X_suppress_exti_m5.hkl"},
                        Case{"FIND_HKL_LIST #3 WRITE", 3, "X_exti_3.hkl", ""}}) {
    SCOPED_TRACE(c.line);
    // Both names are emptied so that one left by the case before cannot pass for a result of this
    // line.
    SR::search_requests.hkl_output_file_name.clear();
    SR::search_requests.hkl_suppress_file_name.clear();
    take("FIND_HKL_LIST", c.line);
    EXPECT_EQ(r.rule.rule, c.rule);
    EXPECT_EQ(r.hkl_output_file_name, c.output);
    EXPECT_EQ(r.hkl_suppress_file_name, c.suppress);
  }
  EXPECT_TRUE(has(take("FIND_HKL_LIST", "FIND_HKL_LIST 34"), "  ... Wrong selection rule number ..."));
  // The refused 34 leaves the rule of the last good line, #3, in place.
  EXPECT_EQ(r.rule.rule, 3);
  EXPECT_TRUE(has(take("FIND_HKL_LIST", "FIND_HKL_LIST 3 OUT_0"), "    ! Wrong step for OUT_0: at least 1 is needed !"));
}

}  // namespace
