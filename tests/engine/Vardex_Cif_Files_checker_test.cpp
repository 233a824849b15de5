/*
 * Pins down both sides of vxtest::CifProblems, which takes a file's lines and returns the problems
 * found: none for a well-formed CIF, at least one for each malformed sample.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cif_check_support.hpp"

namespace {

using Lines = std::vector<std::string>;

TEST(CifChecker, AcceptsAWellFormedFile) {
  // Legal forms that are easy to refuse by mistake: a comment after a value, a text field between
  // semicolons in column one, an apostrophe inside double quotes, and a loop whose four values
  // fill two rows of two tags.
  const Lines good = {"# comment", "data_global", "_journal_year  ?", "_publ_section_title", "; 'A title'", ";",
                      "data_Fe2O3", "_symmetry_space_group_name_H-M  'R -3 c'",
                      "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site",
                      "loop_", "    _atom_site_label", "    _atom_site_fract_x", " Fe1  0.35530(2)", " O1 0.30560",
                      "_note \"it's quoted\""};
  EXPECT_TRUE(vxtest::CifProblems(good).empty());
}

TEST(CifChecker, FindsWhatCifReadersRefuse) {
  // Block names clash regardless of case (data_x, data_X), and three values cannot fill rows of
  // two tags. The tag sample has 76 characters with its underscore, one over the limit.
  struct Case {
    const char* what;
    Lines lines;
  } cases[] = {
      {"a blank in a block name", {"data_Fe2O3 hematite", "_a 1"}},
      {"a bare data_", {"data_", "_a 1"}},
      {"a repeated block name", {"data_x", "_a 1", "data_X", "_a 2"}},
      {"a quote not closed", {"data_x", "_diffrn_radiation_type  '?  # Put here the beam-line"}},
      {"a loop without rows", {"data_x", "loop_", "_atom_type_symbol", "_b 1"}},
      {"a partial row", {"data_x", "loop_", "_a", "_b", "1 2 3"}},
      {"a tag without value", {"data_x", "_pd_proc_d_spacing", "_b 1"}},
      {"a text field not closed", {"data_x", "_a", "; text"}},
      {"a block code over 75 characters", {"data_" + std::string(76, 'a'), "_a 1"}},
      {"a tag over 75 characters", {"data_x", "_" + std::string(75, 'a') + " 1"}},
      {"a line over 2048 characters", {"data_x", "_a " + std::string(2050, 'b')}},
      {"a character outside ASCII", {"data_x", "_a \xc3\xa9"}},
      {"a value before any block", {"_a 1", "data_x", "_b 2"}},
      {"no block at all", {"# nothing"}},
  };
  // Only the presence of a problem is tested, not its wording, so a new sample should break one
  // rule alone.
  for (const Case& c : cases) EXPECT_FALSE(vxtest::CifProblems(c.lines).empty()) << c.what;
}

}  // namespace
