// Elementary operations on blank-padded texts: case, blanks, words, separators, substrings, paths.
#include <algorithm>
#include <string>
#include <vector>

#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {

using vx::rt::len_trim;

namespace {

void upper_range(char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 32);
}
void lower_range(char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] + 32);
}

std::string_view trimmed_view(std::string_view s) { return s.substr(0, static_cast<size_t>(len_trim(s))); }

// Text shifted left to its first non-blank character, length kept.
void shift_left(std::string& s) {
  size_t k = s.find_first_not_of(' ');
  if (k == std::string::npos) {
    std::fill(s.begin(), s.end(), ' ');
    return;
  }
  if (k == 0) return;
  s.erase(0, k);
  s.append(k, ' ');
}

}  // namespace

std::string Upper_Case_Copy(std::string_view text) {
  std::string r(text);
  upper_range(r.data(), len_trim(r));
  return r;
}

std::string Lower_Case_Copy(std::string_view text) {
  std::string r(text);
  lower_range(r.data(), len_trim(r));
  return r;
}

void Upper_Case_In_Place(TextRef text) { upper_range(text.data(), text.len_trim()); }
void Lower_Case_In_Place(TextRef text) { lower_range(text.data(), text.len_trim()); }

std::string Remove_Blanks(std::string_view text) {
  std::string r(static_cast<size_t>(len_trim(text)), ' ');
  size_t k = 0;
  for (char c : text)
    if (c != ' ' && k < r.size()) r[k++] = c;
  return r;
}

int Count_Substring(std::string_view text, std::string_view sought) {
  std::string_view t = trimmed_view(text);
  std::string_view s = trimmed_view(sought);
  if (t.empty() || s.empty()) return 0;  // a blank sought text would never advance
  int n = 0;
  size_t from = 0;
  for (;;) {
    size_t p = t.find(s, from);
    if (p == std::string_view::npos) break;
    ++n;
    from = p + s.size();
  }
  return n;
}

std::string Text_Before_Last(std::string_view text, std::string_view sought) {
  std::string r(trimmed_view(text));
  std::string_view s = trimmed_view(sought);
  if (s.empty()) return r;
  size_t p = text.rfind(s);
  if (p == std::string_view::npos) return r;
  // The result keeps the declared length of the trimmed text.
  std::string head(text.substr(0, p));
  return vx::rt::fit(head, static_cast<int>(r.size()));
}

void Text_After_Last(std::string_view text, std::string_view sought, TextRef part) {
  std::string_view s = trimmed_view(sought);
  if (s.empty()) {
    part = "";
    return;
  }
  size_t p = text.rfind(s);
  if (p == std::string_view::npos) {
    part = text;
    return;
  }
  part = text.substr(p + 1);
}

void Get_Path_Directory(std::string_view path, TextRef directory) {
  // Both separators count, so that paths written on either system are split alike.
  size_t p = path.find_last_of("\\/");
  if (p == std::string_view::npos) {
    directory = path;
    return;
  }
  directory = path.substr(0, p);
}

void Get_File_Extension(std::string_view path, TextRef extension, std::optional<bool> with_dot) {
  size_t p = path.rfind('.');
  if (p == std::string_view::npos) {
    extension = "";
    return;
  }
  bool dot = with_dot.value_or(true);
  extension = dot ? path.substr(p) : path.substr(p + 1);
}

void Cut_First_Word(TextRef text, int* rest_length, std::optional<TextRef> word, int* word_length) {
  if (rest_length) *rest_length = 0;
  if (word) *word = "";
  if (word_length) *word_length = 0;

  std::string t = text.str();
  shift_left(t);
  if (len_trim(t) == 0) {
    text = t;
    return;
  }
  size_t b = t.find(' ');
  std::string w;
  int wl;
  if (t.size() == 1 || b == std::string::npos) {
    w = t;
    wl = len_trim(t);
    t.assign(t.size(), ' ');
  } else {
    w = t.substr(0, b);
    wl = static_cast<int>(b);
    std::string rest = t.substr(b);
    rest.resize(t.size(), ' ');
    shift_left(rest);
    t = rest;
  }
  text = t;
  if (rest_length) *rest_length = len_trim(t);
  if (word) *word = w;
  if (word_length) *word_length = wl;
}

namespace detail {

bool next_split_word(std::string& work, std::string& word, bool& unbalanced) {
  unbalanced = false;
  shift_left(work);
  if (!work.empty() && work[0] == '"') {
    size_t q = work.find('"', 1);
    if (q == std::string::npos) {
      unbalanced = true;
      return false;
    }
    word = vx::rt::trim(std::string_view(work).substr(1, q - 1));
    std::string rest = work.substr(q + 1);
    rest.resize(work.size(), ' ');
    work = rest;
    return !word.empty();
  }
  int wl = 0;
  std::string w(work.size(), ' ');
  Cut_First_Word(TextRef(work), nullptr, TextRef(w), &wl);
  if (wl == 0) return false;
  word = w.substr(0, static_cast<size_t>(std::min<int>(wl, static_cast<int>(w.size()))));
  return true;
}

}  // namespace detail

void Replace_Substring(TextRef text, std::string_view old_text, std::string_view new_text, TextRef message) {
  message = "";
  if (len_trim(old_text) == 0) return;  // nothing to look for: nothing changes
  const int declared = text.size();

  if (new_text.find(old_text) == std::string_view::npos) {
    // One occurrence at a time. Joins can form new occurrences; the text is bounded, so a
    // generous bound on the rounds guards against a cycle without changing any ending case.
    const int max_rounds = 4 * declared + 16;
    for (int round = 0; round < max_rounds; ++round) {
      std::string t = text.str();
      size_t p = t.find(old_text);
      if (p == std::string::npos) break;
      std::string rest = vx::rt::trim(std::string_view(t).substr(std::min(t.size(), p + old_text.size())));
      text = t.substr(0, p) + std::string(new_text) + rest;
    }
    return;
  }

  // The new text holds the old one: cut at the occurrences first, then rebuild.
  constexpr size_t piece_max = 1024;
  std::string t = text.str();
  std::string_view tt = trimmed_view(t);
  std::string_view old_trim = trimmed_view(old_text);
  std::vector<size_t> starts;
  for (size_t from = 0;;) {
    size_t p = tt.find(old_trim, from);
    if (p == std::string_view::npos) break;
    starts.push_back(p);
    from = p + old_trim.size();
  }
  auto piece = [&](size_t a, size_t b) {  // characters a..b-1 of the text, cut at the limit
    if (b <= a || a >= t.size()) return std::string();
    b = std::min(b, t.size());
    return t.substr(a, std::min(b - a, piece_max));
  };
  std::vector<std::string> pieces;
  if (starts.empty()) {
    pieces.push_back(piece(0, t.size()));
  } else {
    pieces.push_back(piece(0, starts[0]));
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      if (starts[i + 1] - starts[i] > piece_max)
        message = " => Warning! ... string too long to be fetch into the splitted_string";
      pieces.push_back(piece(starts[i] + old_text.size(), starts[i + 1]));
    }
    pieces.push_back(piece(starts.back() + old_text.size(), t.size()));
  }
  std::string r;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    r = vx::rt::trim(r) + vx::rt::trim(pieces[i]) + std::string(new_text);
  }
  r = vx::rt::trim(r) + vx::rt::trim(pieces.back());
  text = r;
}

}  // namespace ORVL_Text_Tools
