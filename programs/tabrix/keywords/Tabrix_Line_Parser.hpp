// The calculator's keyword-line cut: the keyword, the argument text and the argument words every keyword reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Line_Parser {

inline constexpr std::size_t Max_Words = 128;  // the most a line of 256 characters holds
inline constexpr std::size_t Word_Length = 64;

struct Parsed_Line {
  std::string current_keyword;  // without a last "=", at most 32 characters
  std::string argument_text;    // after the keyword, single quotes and a leading "=" removed, left-adjusted
  int argument_count = 0;       // as count_words counts the argument text
  std::vector<std::string> argument_word;  // the first argument_count blank-separated pieces, upper case

  // Word i (1-based); blank beyond the words, so that a handler may test word 1 without the count.
  std::string word(int i) const;
};

// The line is left-adjusted and upper-cased by the callers; it is taken up to 256 characters.
Parsed_Line cut_line(std::string_view line);

struct Line_Parser_Access;  // this module's write key, defined where it writes
struct Line_Parser_Variables {
  // The line as it was typed or read, before the upper case, kept by the readers of lines so that file names keep
  // their spelling on a case-sensitive system.
  std::string typed_line;
};
// Written only by this module's files and by the tests' key.
using Line_Parser_Store = vx::rt::Owned_State<Line_Parser_Variables, Line_Parser_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& typed_line = Line_Parser_Store::View.typed_line;
// The line as it was typed, before the words are taken from it.
void set_typed_line(const std::string& line);
// The word of typed_line that the upper-cased word stands for; the word itself when none does.
std::string typed_spelling(std::string_view upper_word);

}  // namespace Tabrix_Line_Parser
