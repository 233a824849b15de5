// The calculator's keyword vocabulary: every spelling names its keyword, nothing else does, and a line's keyword.
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace KV = Tabrix_Keyword_Vocabulary;

namespace {

// Gathers the names and their other spellings in one set, where repeats collapse. The near-miss
// test needs it to tell a wrong word from one that happens to be a spelling in its own right.
std::set<std::string> all_spellings() {
  std::set<std::string> s;
  for (const KV::Keyword_Entry& e : KV::keyword_entries()) {
    s.insert(std::string(e.name));
    for (std::string_view w : e.spellings) s.insert(std::string(w));
  }
  return s;
}

TEST(TabrixKeywordVocabulary, TheTableHoldsTheKeywordsInTheirFixedOrder) {
  const auto& entries = KV::keyword_entries();
  ASSERT_EQ(entries.size(), 151u);
  // The numbers run from 1 without gaps, which is what allows entry n to be fetched at index n - 1
  // here and in the checks below.
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].number, static_cast<int>(i) + 1);
  const std::vector<std::pair<int, std::string>> fixed = {
      {1, "ABSENT_HKL"}, {10, "CELL"}, {24, "DATA_ATOMIC_DENSITY"}, {65, "OBV_REV"}, {66, "MENDEL"},
      {131, "USER_MAT"}, {132, "TRICLINIC"}, {133, "TWIN_HEXA"}, {136, "UNIT"}, {150, "ZUNIT"}, {151, "WRITE_SG"},
  };
  for (const auto& [n, name] : fixed) EXPECT_EQ(entries[static_cast<std::size_t>(n - 1)].name, name) << n;
  std::size_t longest = 0;
  for (const auto& e : entries) longest = std::max(longest, e.name.size());
  // The longest name is DATA_ATOMIC_DENSITY, keyword 24. A longer one would also have to fit the
  // fields that store the names, whose 19 characters are checked in the last test.
  EXPECT_EQ(longest, 19u);
  // Index 135 is keyword 136, UNIT.
  EXPECT_EQ(entries[135].identifier, KV::Identifier::None);
}

TEST(TabrixKeywordVocabulary, EverySpellingNamesItsKeywordAndNothingElse) {
  const auto& entries = KV::keyword_entries();
  int spellings = 0;
  for (const KV::Keyword_Entry& e : entries) {
    // An entry with a nonzero same_as is a second name of another keyword, and looking it up must
    // give that keyword's number instead of its own.
    const int target = e.same_as != 0 ? e.same_as : e.number;
    EXPECT_EQ(KV::keyword_number(e.name), target) << e.name;
    for (std::string_view w : e.spellings) {
      EXPECT_EQ(KV::keyword_number(w), target) << w << " of " << e.name;
      ++spellings;
    }
  }
  EXPECT_EQ(spellings, 289);  // the other spellings of the table, the pairs' second entries holding none
  // The pairs are one keyword each, under both names.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"LIST_EXTI", "LST_EXTI"}, {"LIST_KEYS", "LST_KEYS"}, {"LIST_LAUE", "LST_LAUE"}, {"LIST_MATR", "LST_MATR"},
           {"LIST_SG", "LST_SG"}, {"LIST_SG", "LIST_SPACE_GROUPS"}}) {
    EXPECT_EQ(KV::keyword_number(a), KV::keyword_number(b)) << a << " " << b;
  }
  // Near misses: a letter more or less, another case, a prefix of a word, are no keyword unless spelled so.
  const std::set<std::string> known = all_spellings();
  for (const std::string& w : known) {
    // For CELL the three misses are CELLS, CEL and XCELL. A miss that is itself in the set is
    // passed over, because it rightly has a number.
    for (const std::string& miss : {w + "S", w.substr(0, w.size() - 1), std::string("X") + w}) {
      if (known.count(miss) == 0) {
        EXPECT_EQ(KV::keyword_number(miss), 0) << miss;
      }
    }
  }
  // The lookup minds case, and a part of a spelling such as SINTHETA is not enough. WC is a word
  // too, but it is found through outside_word.
  for (const char* none : {"cell", "CELLS", "SINTHETA", "", "EXPERT", "LSPGR", "S_G", "WC"}) {
    EXPECT_EQ(KV::keyword_number(none), 0) << none;
  }
}

TEST(TabrixKeywordVocabulary, ALinesKeywordEndsAtABlankACommaOrASlash) {
  struct Case {
    std::string line, keyword;
    std::size_t args;
  };
  // The offset points just past the separator that ended the keyword. In "CELL= 5 6 7" the '=' is
  // dropped from the keyword yet still counted, giving 6, whereas "CELL=5" has no blank after the
  // sign and stays whole. Forty letters are cut to 32, but the offset passes all 40. Quotes let a
  // keyword keep its slash.
  const std::vector<Case> cases = {
      {"CELL 5 6 7", "CELL", 5},   {"CELL= 5 6 7", "CELL", 6},   {"CELL=5 6 7", "CELL=5", 7},
      {"CELL,5,6,7", "CELL", 5},   {"SINTHETA/WAVE", "SINTHETA", 9}, {"DEBUG 2 ON", "DEBUG", 6},
      {"  SG P 21/c", "SG", 5},    {"XX", "XX", 2},              {"", "", 0},
      {std::string(40, 'A'), std::string(32, 'A'), 40}, {"'SINTHETA/WAVE' 1 0 0", "SINTHETA/WAVE", 16},
      {",CELL", "", 1},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a call that left the offset unwritten would fail.
    std::size_t args = 99;
    EXPECT_EQ(KV::line_keyword(c.line, &args), c.keyword) << c.line;
    EXPECT_EQ(args, c.args) << c.line;
  }
  // Starts as true so that the false expected below must come from the call. An opening quote
  // without its partner gives an empty keyword and clears the flag.
  bool readable = true;
  EXPECT_EQ(KV::line_keyword("'CELL 5 6 7", nullptr, &readable), "");
  EXPECT_FALSE(readable);
}

TEST(TabrixKeywordVocabulary, WordsOutsideTheTableAndTheirExpertForms) {
  struct Case {
    std::string word;
    KV::Outside_Kind kind;
    bool expert_only;
  };
  using K = KV::Outside_Kind;
  // SVZ and PATTERN_CU are expert words when bare and open to all with a leading '&', the kind
  // being the same. USER, DIST_+ and VERSION need no such mark.
  const std::vector<Case> cases = {
      {"SVZ", K::Import_File, true},          {"&SVZ", K::Import_File, false},
      {"PATTERN_CU", K::Powder_Pattern, true}, {"&PATTERN_CU", K::Powder_Pattern, false},
      {"DEBUG_2", K::Debug_2, true},          {"&DEBUG_OFF", K::Debug_Off, false},
      {"USER", K::Expert_Off, false},         {"WC", K::Write_Cell, true},
      {"DIST_+", K::Dist_Plus, false},        {"VERSION", K::Version, false},
  };
  for (const Case& c : cases) {
    const KV::Outside_Word* o = KV::outside_word(c.word);
    ASSERT_NE(o, nullptr) << c.word;
    EXPECT_EQ(o->kind, c.kind) << c.word;
    EXPECT_EQ(o->expert_only, c.expert_only) << c.word;
  }
  EXPECT_EQ(KV::outside_word("UNIT"), nullptr);
  // No word is both a table spelling and a word outside the table.
  for (const KV::Outside_Word& o : KV::outside_words()) EXPECT_EQ(KV::keyword_number(o.word), 0) << o.word;
}

TEST(TabrixKeywordVocabulary, TheTableStartsWithEveryKeywordRequestedAndSelected) {
  // Spoils the count and the selections first, so that the checks below can pass only if
  // set_keyword_table really restores them.
  KV::set_requested_count(2);
  for (std::size_t k = 0; k < static_cast<std::size_t>(KV::Keyword_Count); ++k) KV::set_key_selected(k, false);
  KV::set_keyword_table();
  EXPECT_EQ(KV::keyword_table.requested_count, 151);
  EXPECT_EQ(KV::keyword_table.name[0].trimmed(), "ABSENT_HKL");
  EXPECT_EQ(KV::keyword_table.requested_names[150].trimmed(), "WRITE_SG");
  EXPECT_EQ(KV::keyword_table.name[23].trimmed().size(), 19u);
  for (bool s : KV::keyword_table.keys_selected) EXPECT_TRUE(s);
}

}  // namespace
