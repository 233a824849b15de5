// Structure files: the CIF 1.1 tokenizer.
#include <string>
#include <string_view>
#include <vector>

#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"

namespace ORVL_Structure_Files {

namespace {

// Splits text lines into CIF tokens, each with its kind, its text and the line it began on.
// Read_CIF_Tokens scans each line from left to right, taking text fields, comments and quoted
// values itself and handing bare words to classify. The first fault ends the scan with Failed and
// a message set, and the tokens found before it are still delivered.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// For a word shorter than the prefix substr gives just the word, so the comparison fails without
// an exception.
bool starts_with_word(std::string_view lower_word, std::string_view prefix) {
  return lower_word.substr(0, prefix.size()) == prefix;
}

// The kind of a bare word: a reserved word, a tag, or a value.
CIF_Token classify(std::string_view word, int line) {
  // Reserved words match in any case while Text keeps the file's spelling: "DATA_Quartz" is a
  // block named "Quartz". The word must not be empty, since its first character is read below.
  const std::string w = lower(word);
  CIF_Token t;
  t.Line = line;
  if (starts_with_word(w, "data_")) {
    t.Kind = CIF_Token_Kind::Block;
    t.Text = word.substr(5);
  } else if (w == "loop_") {
    t.Kind = CIF_Token_Kind::Loop;
  } else if (starts_with_word(w, "save_")) {
    // The bare five characters "save_" close a frame; anything after them opens one.
    t.Kind = w.size() == 5 ? CIF_Token_Kind::Save_End : CIF_Token_Kind::Save_Begin;
    t.Text = word.substr(5);
  } else if (w == "global_") {
    t.Kind = CIF_Token_Kind::Global;
  } else if (w == "stop_") {
    t.Kind = CIF_Token_Kind::Stop;
  } else if (word.front() == '_') {
    t.Kind = CIF_Token_Kind::Tag;
    t.Text = word;
  } else if (word == "?") {
    t.Kind = CIF_Token_Kind::Unknown;
    t.Text = word;
  } else if (word == ".") {
    t.Kind = CIF_Token_Kind::Inapplicable;
    t.Text = word;
  } else {
    t.Kind = CIF_Token_Kind::Value;
    t.Text = word;
  }
  return t;
}

std::string line_suffix(int line) { return detail::Line_Tag(line); }

}  // namespace

void Read_CIF_Tokens(const Text_Lines& lines, int first, int last, CIF_Token_List& tokens) {
  tokens.Tokens.deallocate();
  tokens.Count = 0;
  tokens.Failed = false;
  tokens.Message.clear();
  std::vector<CIF_Token> found;
  auto fail = [&](std::string_view what, int line) {
    tokens.Failed = true;
    tokens.Message = std::string(what).append(line_suffix(line));
  };

  const int top = last < lines.ubound() ? last : lines.ubound();
  int i = first < lines.lbound() ? lines.lbound() : first;
  while (i <= top && !tokens.Failed) {
    const std::string_view line = lines(i);
    std::size_t p = 0;
    // A semicolon in the first column opens a text field that the next such line closes.
    if (!line.empty() && line.front() == ';') {
      const int opened = i;
      // Text behind the opening semicolon is the field's first line.
      std::string text(line.substr(1));
      bool closed = false;
      while (++i <= top) {
        const std::string_view next = lines(i);
        if (!next.empty() && next.front() == ';') {
          closed = true;
          break;
        }
        // The line breaks are kept because value_text later splits the field at them.
        text.append("\n").append(next);
      }
      if (!closed) {
        fail(" => Unterminated text field", opened);
        break;
      }
      found.push_back(CIF_Token{CIF_Token_Kind::Text_Field, std::move(text), opened});
      p = 1;  // the rest of the closing line holds further tokens
    }
    // Fetched again because after a text field i stands on the closing line, where p = 1 passes
    // the semicolon.
    const std::string_view here = lines(i);
    const std::size_t n = here.size();
    while (p < n) {
      if (is_blank(here[p])) {
        ++p;
        continue;
      }
      const char c = here[p];
      if (c == '#') break;  // a comment runs to the end of the line
      if (c == '\'' || c == '"') {
        // A quote closes only where white space or the end of the line follows it.
        std::size_t q = p + 1;
        while (q < n && !(here[q] == c && (q + 1 == n || is_blank(here[q + 1])))) ++q;
        if (q >= n) {
          fail(" => Unterminated quoted value", i);
          // Leaves only the inner loop; the outer one ends on Failed.
          break;
        }
        // The quotes are dropped but the kind stays Quoted, so a quoted '?' is not taken for an
        // unknown value.
        found.push_back(CIF_Token{CIF_Token_Kind::Quoted, std::string(here.substr(p + 1, q - p - 1)), i});
        p = q + 1;
        continue;
      }
      // The word runs to the next blank, so a '#' or a quote inside it belongs to it.
      std::size_t q = p;
      while (q < n && !is_blank(here[q])) ++q;
      found.push_back(classify(here.substr(p, q - p), i));
      p = q;
    }
    ++i;
  }

  tokens.Count = static_cast<int>(found.size());
  if (tokens.Count > 0) {
    tokens.Tokens.allocate(tokens.Count);
    // Moves the zero-based vector into the list, whose indices begin at 1.
    for (int k = 1; k <= tokens.Count; ++k) tokens.Tokens(k) = std::move(found[static_cast<std::size_t>(k - 1)]);
  }
}

}  // namespace ORVL_Structure_Files
