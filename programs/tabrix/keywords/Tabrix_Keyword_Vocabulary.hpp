// The calculator's keyword vocabulary: the 151 keywords in their fixed order with every other spelling, the words
// accepted outside the table, and the rule that takes a line's keyword.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Keyword_Vocabulary {

inline constexpr int Keyword_Count = 151;
inline constexpr std::size_t Keyword_Length = 32;  // the characters of a line's keyword that count

// Which identifier accepts a keyword: the keywords' (K), the crystal data's (D), both, or neither (UNIT).
enum class Identifier { K, D, DK, None };

struct Keyword_Entry {
  int number;
  std::string_view name;
  std::vector<std::string_view> spellings;
  Identifier identifier;
  int same_as;  // the entry whose keyword this one is too (LST_EXTI is LIST_EXTI), 0 for none
};

// The 151 entries in table order (entry k is number k + 1).
const std::vector<Keyword_Entry>& keyword_entries();

// Words that are keywords without a table entry.
enum class Outside_Kind {
  Expert_On, Expert_Off, Debug_1, Debug_2, Debug_3, Debug_Off, Acta_Off, Create_Pcr, Import_File, Space_Group_Search,
  Structure_Factor, Preset_Shells, Powder_Pattern, Gen_Sat, Dist_Multiple, Dist_Plus, Dir, Help_Expert, Write_Cell,
  Sir, Version
};
struct Outside_Word {
  std::string_view word;
  Outside_Kind kind;
  bool expert_only;  // the plain word needs expert mode; its "&" form never does
};
const std::vector<Outside_Word>& outside_words();
// The entry of the word, nullptr when it is none of them.
const Outside_Word* outside_word(std::string_view word);

struct Keyword_Table {
  std::array<vx::rt::Text<19>, Keyword_Count> name;
  std::array<vx::rt::Text<19>, Keyword_Count> requested_names;
  int requested_count = Keyword_Count;
  std::array<bool, Keyword_Count> keys_selected{};
};

struct Keyword_Vocabulary_Access;  // this module's write key, defined where it writes
struct Keyword_Vocabulary_Variables {
  Keyword_Table keyword_table{};
};
// Written only by this module's files and by the tests' key.
using Keyword_Vocabulary_Store = vx::rt::Owned_State<
    Keyword_Vocabulary_Variables, Keyword_Vocabulary_Access, ::Tabrix_Test_Access>;
inline constexpr const Keyword_Table& keyword_table = Keyword_Vocabulary_Store::View.keyword_table;

// The names in table order, every keyword requested and selected: the start values, again at RESET.
void set_keyword_table();
// The keywords that HELP and MAN describe (the first count requested names) and those that KEYS lists, as the
// keyword lines and the command line ask for them.
void set_requested_name(std::size_t k, std::string_view name);
void set_requested_count(int count);
void set_key_selected(std::size_t k, bool selected);

// The keyword of a line that is left-adjusted and upper-cased: its first item, ended by a blank, a comma or a slash,
// cut at 32 characters, without a last "="; args_start gets the 0-based position where the arguments begin. A
// keyword in apostrophes or quotes may hold blanks, commas and slashes; one whose quote is not closed cannot be
// read: readable (when given) is then false and the keyword blank.
std::string line_keyword(std::string_view line, std::size_t* args_start = nullptr, bool* readable = nullptr);
// The number (1 to 151) of the keyword that the word spells exactly, 0 when it spells none. A name that is also
// a spelling of an earlier entry (LST_SG of LIST_SG) gives that entry.
int keyword_number(std::string_view word);

// The KEYS listing: the selected keywords in table order, or the line that says none was.
void keys_on_line();

}  // namespace Tabrix_Keyword_Vocabulary
