// Test support for CIF files: the CIF 1.1 rules a reader refuses a file for, checked on its own tokens (no
// library reader involved, so that a writer and a reader sharing a fault cannot hide it).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vxtest {

// The problems of a CIF text, one message each with its line; empty when the text keeps the rules:
// non-empty unique block names without blanks, every tag with a value, loops with rows and whole rows,
// closed quotes and text fields, tags and block codes of at most 75 characters, lines of at most 2048
// characters, printable ASCII only.
inline std::vector<std::string> CifProblems(const std::vector<std::string>& lines) {
  std::vector<std::string> problems;
  // Collects instead of stopping, so one pass can report several problems; line is 1-based.
  auto fault = [&](int line, const std::string& what) {
    problems.push_back("line " + std::to_string(line) + ": " + what);
  };
  // Other stands for the reserved words save_, global_ and stop_, which the second pass reports
  // wherever they occur.
  enum class Kind { Block, Loop, Tag, Value, Other };
  struct Token {
    Kind kind;
    std::string text;
    int line;
  };
  std::vector<Token> tokens;

  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };

  // First pass: cuts the lines into tokens. The order of the tokens is judged only afterwards,
  // because a tag's value or a loop's rows may stand on later lines.
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    const int line = static_cast<int>(n) + 1;
    if (l.size() > 2048) fault(line, "longer than 2048 characters");
    for (char c : l) {
      const auto u = static_cast<unsigned char>(c);
      if (!(u == '\t' || (u >= 32 && u < 127))) {
        fault(line, "a character outside printable ASCII");
        // One message per line is enough, however many such characters it holds.
        break;
      }
    }
    if (!l.empty() && l[0] == ';') {
      size_t m = n + 1;
      while (m < lines.size() && (lines[m].empty() || lines[m][0] != ';')) ++m;
      if (m >= lines.size()) {
        fault(line, "text field not closed");
        // Leaves the loop over the lines, since without a closing ';' the rest of the file belongs
        // to the field.
        break;
      }
      // The jump to line m skips the field's lines in the outer loop, so their lengths are
      // measured here.
      for (size_t k = n + 1; k <= m; ++k) {
        if (lines[k].size() > 2048) fault(static_cast<int>(k) + 1, "longer than 2048 characters");
      }
      tokens.push_back({Kind::Value, "<text>", line});
      // The closing line may go on with tokens after its ';'.
      n = m;
      // After the closing ';' only blanks or a comment pass.
      std::string rest = lines[m].substr(1);
      if (rest.find_first_not_of(" \t") != std::string::npos && rest[rest.find_first_not_of(" \t")] != '#')
        fault(static_cast<int>(m) + 1, "tokens after the closing ';' of a text field");
      continue;
    }
    size_t i = 0;
    while (i < l.size()) {
      if (l[i] == ' ' || l[i] == '\t') {
        ++i;
        continue;
      }
      // Reached only where a token would start, so the '#' in a#b stays part of the word.
      if (l[i] == '#') break;
      if (l[i] == '\'' || l[i] == '"') {
        const char q = l[i];
        // A quote closes only before a blank or the line's end: in 'it's' the second quote is
        // followed by s and is passed over, and the third closes.
        size_t j = i + 1;
        while (j < l.size() && !(l[j] == q && (j + 1 == l.size() || l[j + 1] == ' ' || l[j + 1] == '\t'))) ++j;
        if (j >= l.size()) {
          fault(line, "quote not closed");
          break;
        }
        // Quoted text is a Value whatever it spells, so '_x' or 'loop_' in quotes is never taken
        // for a tag or a loop.
        tokens.push_back({Kind::Value, l.substr(i, j + 1 - i), line});
        i = j + 1;
        continue;
      }
      size_t j = i;
      while (j < l.size() && l[j] != ' ' && l[j] != '\t') ++j;
      const std::string w = l.substr(i, j - i);
      const std::string lw = lower(w);
      Kind k = Kind::Value;
      if (lw.rfind("data_", 0) == 0)
        k = Kind::Block;
      else if (lw == "loop_")
        k = Kind::Loop;
      else if (w[0] == '_')
        k = Kind::Tag;
      else if (lw.rfind("save_", 0) == 0 || lw == "global_" || lw == "stop_")
        k = Kind::Other;
      else if (w[0] == '[' || w[0] == ']' || w[0] == '$')
        fault(line, "a value beginning with a reserved character: " + w);
      // A word with a reserved first character is still stored as a Value, which keeps its tag
      // from being reported as well.
      tokens.push_back({k, w, line});
      i = j;
    }
  }

  std::set<std::string> blocks;
  bool in_block = false;
  // Second pass: there is no step in the loop head, so every case must move t forward itself.
  for (size_t t = 0; t < tokens.size();) {
    const Token& tk = tokens[t];
    switch (tk.kind) {
      case Kind::Block: {
        const std::string code = tk.text.substr(5);
        if (code.empty()) fault(tk.line, "a block without a name");
        if (code.size() > 75) fault(tk.line, "a block code longer than 75 characters");
        // Names are compared in lower case, so data_A after data_a is a repeat.
        if (!blocks.insert(lower(code)).second) fault(tk.line, "a repeated block name: " + code);
        in_block = true;
        ++t;
        break;
      }
      case Kind::Tag:
        if (!in_block) fault(tk.line, "a tag outside data blocks");
        if (tk.text.size() > 75) fault(tk.line, "a tag longer than 75 characters");
        // When the value is missing, t moves by one only, so the token found in its place is
        // judged in its own right.
        if (t + 1 >= tokens.size() || tokens[t + 1].kind != Kind::Value)
          fault(tk.line, "a tag without a value: " + tk.text);
        else
          ++t;
        ++t;
        break;
      case Kind::Loop: {
        if (!in_block) fault(tk.line, "a loop outside data blocks");
        size_t u = t + 1;
        size_t tags = 0, values = 0;
        for (; u < tokens.size() && tokens[u].kind == Kind::Tag; ++u, ++tags)
          if (tokens[u].text.size() > 75) fault(tokens[u].line, "a tag longer than 75 characters");
        for (; u < tokens.size() && tokens[u].kind == Kind::Value; ++u) ++values;
        // Testing tags for zero first also protects the remainder below from a division by zero.
        // With 3 tags and 7 values, 7 % 3 leaves 1 and the rows are not whole.
        if (tags == 0)
          fault(tk.line, "a loop without tags");
        else if (values == 0)
          fault(tk.line, "a loop without rows");
        else if (values % tags != 0)
          fault(tk.line, "a loop whose values do not make whole rows");
        t = u;
        break;
      }
      case Kind::Value:
        // Tags and loops take their own values along, so only a surplus one gets here, such as the
        // 2 in "_a 1 2".
        fault(tk.line, "a value without a tag: " + tk.text);
        ++t;
        break;
      case Kind::Other:
        fault(tk.line, "a reserved word: " + tk.text);
        ++t;
        break;
    }
  }
  // An empty file ends here too, so it is never reported as valid.
  if (blocks.empty()) fault(1, "no data block");
  return problems;
}

inline std::vector<std::string> CifFileProblems(const std::string& path) {
  std::ifstream in(path);
  // A file that cannot be opened counts as a problem, so a caller cannot mistake it for one that
  // keeps the rules.
  if (!in) return {"cannot open " + path};
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return CifProblems(lines);
}

// ADD_FAILURE does not end the test, so all problems are listed in one run.
inline void ExpectValidCif(const std::string& path) {
  for (const std::string& p : CifFileProblems(path)) ADD_FAILURE() << path << " " << p;
}

}  // namespace vxtest
