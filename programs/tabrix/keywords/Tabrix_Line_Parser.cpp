// Cuts a keyword line once, so that every keyword reads its arguments the same way.
#include "keywords/Tabrix_Line_Parser.hpp"

#include <algorithm>

#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"

// Cuts a keyword line into keyword, argument text and upper-case argument words, and finds the
// typed spelling of a word again. cut_line works from the line it is given, whereas typed_spelling
// searches typed_line, the one piece of state here, so set_typed_line must have stored the same
// line before a spelling is asked for.
struct Tabrix_Line_Parser::Line_Parser_Access {
  static constexpr Line_Parser_Variables& Values = Line_Parser_Store::Values;
};

namespace {
auto& V = Tabrix_Line_Parser::Line_Parser_Access::Values;
}  // namespace

namespace Tabrix_Line_Parser {

std::string Parsed_Line::word(int i) const {
  if (i < 1 || static_cast<std::size_t>(i) > argument_word.size()) return {};
  return argument_word[static_cast<std::size_t>(i - 1)];
}

Parsed_Line cut_line(std::string_view given) {
  const std::string_view line = given.substr(0, std::min<std::size_t>(256, given.size()));
  Parsed_Line p;
  p.current_keyword = Tabrix_Keyword_Vocabulary::line_keyword(line);
  const std::size_t L = static_cast<std::size_t>(vx::rt::len_trim(p.current_keyword));
  // For "CELL= 5 6" the keyword is CELL, so L is 4 and the text starts at "= 5 6"; dropping the
  // leading "=" below then leaves "5 6".
  std::string text = vx::rt::adjustl(line.substr(std::min(L, line.size())));
  text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
  if (!text.empty() && text.front() == '=') text = vx::rt::adjustl(std::string_view(text).substr(1));
  p.argument_text = vx::rt::trim(text);
  p.argument_count = Tabrix_Screen::count_words(p.argument_text);
  // The pieces are cut at blanks only, so a quoted part counted as one word is still cut at its blanks.
  const std::string_view rest = p.argument_text;
  std::size_t at = 0;
  for (int n = 0; n < p.argument_count && p.argument_word.size() < Max_Words; ++n) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    std::size_t e = at;
    while (e < rest.size() && rest[e] != ' ') ++e;
    // Only the first 64 characters are kept, but the scan moves on to e, so the tail of a longer
    // word does not turn into the next word.
    std::string w(rest.substr(at, std::min(e - at, Word_Length)));
    p.argument_word.push_back(vx::rt::upper(w));
    at = e;
  }
  return p;
}

std::string typed_spelling(std::string_view upper_word) {
  const std::string word = vx::rt::trim(upper_word);
  const std::string_view typed = typed_line;
  std::size_t at = 0;
  while (at < typed.size()) {
    while (at < typed.size() && (typed[at] == ' ' || typed[at] == ',')) ++at;
    std::size_t e = at;
    while (e < typed.size() && typed[e] != ' ' && typed[e] != ',') ++e;
    std::string token(typed.substr(at, e - at));
    token.erase(std::remove(token.begin(), token.end(), '\''), token.end());
    // The first match from the left wins: with "open MyData.cif" typed, MYDATA.CIF gives back
    // MyData.cif.
    if (!token.empty() && vx::rt::upper(token) == word) return token;
    at = e;
  }
  return word;
}

}  // namespace Tabrix_Line_Parser

void Tabrix_Line_Parser::set_typed_line(const std::string& line) { V.typed_line = line; }
